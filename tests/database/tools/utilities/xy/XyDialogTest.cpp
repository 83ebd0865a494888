// The "Extract Data Column by Coordinate Column" dialog on a database in
// memory and a reference file: the columns offered after "Browse", the
// refusals that keep it open, and the column a run adds.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "database/tools/utilities/xy/CDlgXYGetChannel.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace xydialog_test {

// Drives the dialog by setting its controls and calling its handlers directly. The fixture saves a
// three-column reference to a temporary folder and keeps a two-column target in memory; the test
// browses to the reference, provokes two refusals, then lets a run succeed and checks the values.
// This helper appends one selected line to a database whose columns must already exist. The point
// count comes from x, so y, and v unless empty, must hold at least as many values. A separate test
// covers installing the command hooks.
void XyDialogLine(ZrDataBase& db, std::vector<double> x, std::vector<double> y, std::vector<double> v)
{
    const int n = static_cast<int>(x.size());
    const int l = db.AddLine(n, QStringLiteral("Line"), QString::number(db.GetLineCount() + 1));
    db.GetLine(l)->GetChannel(0)->SetChannelData(x.data(), n);
    db.GetLine(l)->GetChannel(1)->SetChannelData(y.data(), n);
    // The target passes no values because it has only X and Y, hence no channel 2 to fill.
    if (!v.empty())
        db.GetLine(l)->GetChannel(2)->SetChannelData(v.data(), n);
    db.SelectLine(l, true);
    db.SetIndex(0);
}

class XyDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        savedProject = ProcessTools::m_strProjectDir;
        // This static setting outlives the test, so TearDown puts the saved value back.
        // QTemporaryDir's path has no trailing slash, so one is added.
        ProcessTools::m_strProjectDir = dir.path() + QLatin1Char('/');
        refPath = dir.filePath(QStringLiteral("ref.zdb"));
        {
            // The inner scope destroys this database after saving, so the dialog meets the
            // reference only as a file.
            ZrDataBase ref;
            ref.SetDbPath(refPath);
            ref.AddChannel(QStringLiteral("E"), ZR_STYLE_NUMERIC);
            ref.AddChannel(QStringLiteral("N"), ZR_STYLE_NUMERIC);
            ref.AddChannel(QStringLiteral("Grav"), ZR_STYLE_NUMERIC);
            ref.SetXIndex(0);
            ref.SetYIndex(1);
            XyDialogLine(ref, {0, 10, 20}, {0, 0, 0}, {1, 2, 3});
            ASSERT_TRUE(ref.SaveFile());
        }
        target.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        target.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        target.SetXIndex(0);
        target.SetYIndex(1);
        XyDialogLine(target, {1, 9, 40}, {0, 1, 0}, {});
    }
    void TearDown() override
    {
        ProcessTools::m_strProjectDir = savedProject;
        zr::ZrUiScript::SetScripted(false);
    }
    QTemporaryDir dir;
    QString refPath, savedProject;
    ZrDataBase target;
};

TEST_F(XyDialog, BrowseOffersTheReferenceColumnsAndOkFillsTheNewColumn)
{
    CDlgXYGetChannel dlg(&target, nullptr);
    EXPECT_FALSE(dlg.MethodCombo()->isEnabled());
    dlg.NullCombo()->setCurrentIndex(1);
    EXPECT_TRUE(dlg.MethodCombo()->isEnabled());
    // Back to the first choice, so that the point without a match stays null in the final check.
    dlg.NullCombo()->setCurrentIndex(0);
    // The answer must be queued before OnBrowse, which takes it in place of a user's choice.
    zr::ZrUiScript::PushFileAnswer(refPath);
    dlg.OnBrowse();
    EXPECT_EQ(dlg.ReferenceCombo()->currentText(), QStringLiteral("ref.zdb"));
    ASSERT_EQ(dlg.XCombo()->count(), 3);
    // E and N are the columns the reference file was saved with as its X and Y.
    EXPECT_EQ(dlg.XCombo()->currentText(), QStringLiteral("E"));
    EXPECT_EQ(dlg.YCombo()->currentText(), QStringLiteral("N"));
    dlg.ValueCombo()->setCurrentIndex(2);

    dlg.RangeEdit()->setText(QStringLiteral("-1"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("The search range cannot be a negative number!")});
    dlg.ReferenceCombo()->setEditText(QStringLiteral("missing.zdb"));
    // A valid range leaves the missing file as the only reason to refuse.
    dlg.RangeEdit()->setText(QStringLiteral("5"));
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("The reference database was not found!"));
    // Neither refusal may leave a half-made column behind.
    EXPECT_EQ(target.GetChannelCount(), 2);

    dlg.ReferenceCombo()->setEditText(QStringLiteral("ref.zdb"));
    ASSERT_TRUE(dlg.OnOK());
    ASSERT_EQ(dlg.OutputColumn(), 2);
    EXPECT_EQ(target.GetChannelName(2), QStringLiteral("ref_Grav"));
    // With range 5, (1, 0) is 1 from (0, 0) and gets 1; (9, 1) is about 1.41 from (10, 0) and gets
    // 2; (40, 0) is 20 from its nearest point and stays null.
    EXPECT_EQ(target.GetLine(0)->GetChannel(2)->GetChannelValues(), (std::vector<double>{1, 2, ZR_NULL_VALUE}));
}

} // namespace xydialog_test

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/utilities/xy/ZrXyGridTools.h"

namespace xydialog_test {

TEST(XyGridInstaller, HooksBothCommands)
{
    zr::InstallDatabaseXyGridTools();
    EXPECT_TRUE(zr::HasDatabaseTool(zr::kCmdExtractByCoordinates));
    EXPECT_TRUE(zr::HasFrameTool(zr::kCmdGridSaveAsData));
    // Empty functions clear the process-wide hooks, so later tests do not find them installed.
    zr::SetDatabaseTool(zr::kCmdExtractByCoordinates, {});
    zr::SetFrameTool(zr::kCmdGridSaveAsData, {});
}

} // namespace xydialog_test
