// The database window's commands for the date-and-time tools, with the
// dialogs answered by the test.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>

#include "database/CDlgGridView.h"
#include "database/datetime/CDlgDateTimeTools.h"
#include "database/datetime/ZrDateTimeCommands.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/datetime/DateTimeTestSupport.h"

using namespace dttest;

namespace {

// Runs each command on a real grid view over a file in a scratch folder. A modal runner fills in
// the dialog's controls and calls its handlers, and the checks then read the view's own database.
class DateTimeCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The format store is a static shared by the whole program, so it is pointed into the
        // scratch folder to keep the test away from other stored formats.
        ProcessTools::m_zrDataFormat.SetStoragePath(m_dir.File(QStringLiteral("formats.xml")));
        m_path = m_dir.File(QStringLiteral("survey.zdb"));
        // The sources come before X and Y, so deleting them moves X and Y.
        {
            // Each inner list is one column with two rows: H is 1 and 2, and M is 30 and N. The
            // second row thus has no usable minute.
            Build(m_path, {"H", "M", "S", "X", "Y"},
                  {{{1, 2}, {30, N}, {0, 0}, {500, 501}, {900, 901}}});
            // X and Y are saved to the file through a separate database, which is gone before the
            // view reads that file.
            ZrDataBase db;
            ASSERT_TRUE(db.ReadFile(m_path));
            db.SetXIndex(3);
            db.SetYIndex(4);
            ASSERT_TRUE(db.SaveFile());
        }
        m_view = std::make_unique<CDlgGridView>();
        // The file is named first and loaded by `OnInitialUpdate`; the check after it stops the
        // test if no database came out of that.
        m_view->SetDatabaseFile(m_path, QStringLiteral("survey.zdb"), false);
        m_view->OnInitialUpdate();
        ASSERT_NE(m_view->GetDataBase(), nullptr);
    }
    void TearDown() override
    {
        // The runners capture locals of the test by reference, so the runner is dropped before
        // anything else can open a dialog.
        zr::ZrModalDialog::SetRunner({});
        m_view.reset();
        ProcessTools::m_zrDataFormat.SetStoragePath(m_dir.File(QStringLiteral("formats-after.xml")));
    }
    ZrDataBase& Db() { return *m_view->GetDataBase(); }

    ScriptedUi m_ui;
    zrtest::ScratchDir m_dir;
    QString m_path;
    // Declared last, so that it would also be destroyed before the scratch folder that holds its
    // file.
    std::unique_ptr<CDlgGridView> m_view;
};

TEST_F(DateTimeCommands, MergeCommandDeletesSourcesAndKeepsTheCoordinateColumns)
{
    int dialogs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        ++dialogs;
        auto* merge = dynamic_cast<CDlgDateTimeMerge*>(&d);
        // Any other dialog is cancelled but still counted, so the check for exactly one dialog
        // also catches an unexpected extra one.
        if (!merge)
            return int(QDialog::Rejected);
        merge->SetProgress({});
        merge->ModeCombo()->setCurrentIndex(1);
        merge->FirstCombo()->setCurrentIndex(0);
        merge->SecondCombo()->setCurrentIndex(1);
        merge->ThirdCombo()->setCurrentIndex(2);
        merge->TargetCombo()->setCurrentText(QStringLiteral("Time"));
        EXPECT_TRUE(merge->OnOK());
        return d.result();
    });
    zr::RunDateTimeMerge(*m_view);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Names(Db()), QStringList({"X", "Y", "Time"}));
    // Compared by name because the indices must move: removing H, M and S takes X from 3 to 0 and
    // Y from 4 to 1, and Time lands at 2.
    EXPECT_EQ(Db().GetChannelName(Db().GetXIndex()), QStringLiteral("X"));
    EXPECT_EQ(Db().GetChannelName(Db().GetYIndex()), QStringLiteral("Y"));
    // Hour 1 with minute 30 and second 0 gives 1.5 hours. In the second row the minute is N, so
    // the merged value is N as well.
    EXPECT_EQ(Column(Db(), 0, 2), std::vector<double>({1.5, N}));
}

TEST_F(DateTimeCommands, ExtractCommandOffersTheOpenDatabaseAndFillsTheColumn)
{
    // Without a main frame the view's own database is the only choice; here
    // it is its own reference: X by time from itself.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* get = dynamic_cast<CDlgDateTimeGetChannel*>(&d);
        if (!get)
            return int(QDialog::Rejected);
        get->SetProgress({});
        EXPECT_EQ(get->ReferenceCombo()->count(), 1);
        get->ReferenceCombo()->setCurrentIndex(0);
        // Called directly because a combo box sends no change signal when it is set to the index
        // it already has.
        get->OnReferenceSelected(0);
        get->TargetDateCombo()->setCurrentIndex(2); // S: zero days
        // S is 0 in both rows, so H alone makes the times 1 and 2 hours. The reference uses the
        // same columns, so each row meets itself.
        get->TargetTimeCombo()->setCurrentIndex(0);
        get->ReferenceDateCombo()->setCurrentIndex(2);
        get->ReferenceTimeCombo()->setCurrentIndex(0);
        get->ExtractCombo()->setCurrentIndex(3);
        EXPECT_TRUE(get->OnExtract());
        return d.result();
    });
    zr::RunDateTimeGetChannel(*m_view);
    EXPECT_EQ(Names(Db()), QStringList({"H", "M", "S", "X", "Y", "survey_X"}));
    // Column 3 of the reference is X, so the new column at index 5 repeats its values, 500 and
    // 501.
    EXPECT_EQ(Column(Db(), 0, 5), std::vector<double>({500, 501}));
}

} // namespace
