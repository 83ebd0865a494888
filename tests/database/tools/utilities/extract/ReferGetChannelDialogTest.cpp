// The "Extract Data Column by Reference Column" dialog, driven without
// running it: its checks and messages, and the matcher each choice runs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "database/tools/utilities/extract/CDlgReferGetChannel.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/common/TestSupport.h"

namespace refergetdlg_test {

// Stands for a missing number. The tests expect it wherever a matcher finds nothing, so it has to
// equal the value the workers write for a gap.
constexpr double kNull = 4294967295.0;

// Each test gets a fresh pair of databases. The active keys 2, 3.4 and 9 are chosen against the
// reference keys 1 to 4: one equal, one only near, one out of reach.
class ReferGetChannelDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // Must point at the folder of Survey2.zdb before a dialog is used, because the tests type
        // only the bare file name into the reference box.
        ProcessTools::m_strProjectDir = dir.Path() + QStringLiteral("/");
        // The reference file: K 1..4, Mag 10..40, Name n1..n4 on one line.
        ZrDataBase ref;
        ref.SetDbPath(dir.Path() + QStringLiteral("/Survey2.zdb"));
        ref.AddChannel(QStringLiteral("K"), 0);
        ref.AddChannel(QStringLiteral("Mag"), 0);
        ref.AddChannel(QStringLiteral("Name"), 1);
        ref.AddLine(4, QStringLiteral("L"), QStringLiteral("1"));
        const double k[] = {1, 2, 3, 4}, mag[] = {10, 20, 30, 40};
        ref.GetLine(0)->GetChannel(0)->SetChannelData(k, 4);
        ref.GetLine(0)->GetChannel(1)->SetChannelData(mag, 4);
        ref.GetLine(0)->GetChannel(2)->SetChannelTexts({"n1", "n2", "n3", "n4"});
        ref.SelectLine(0, true);
        ref.SetIndex(0);
        // The dialog reads the reference from disk, so a failed save would make the later checks
        // meaningless; a fatal failure here keeps the test body from running.
        ASSERT_TRUE(ref.SaveFile());
        active.SetDbPath(dir.Path() + QStringLiteral("/active.zdb"));
        active.AddChannel(QStringLiteral("K"), 0);
        active.AddLine(3, QStringLiteral("L"), QStringLiteral("1"));
        const double ak[] = {2, 3.4, 9};
        active.GetLine(0)->GetChannel(0)->SetChannelData(ak, 3);
        active.SelectLine(0, true);
        active.SetIndex(0);
        ASSERT_TRUE(active.SaveFile());
    }
    // The project folder is static and would otherwise carry this test's scratch path into the
    // next one.
    void TearDown() override { ProcessTools::m_strProjectDir.clear(); }
    // Chooses the reference file and the first pair K - K.
    static void ChooseReference(CDlgReferGetChannel& dlg)
    {
        dlg.ReferenceCombo()->setEditText(QStringLiteral("Survey2.zdb"));
        // Fills the column lists, so it has to come before an index is chosen in them. A failed
        // assertion ends only this helper, not the calling test.
        ASSERT_TRUE(dlg.FillReferenceColumns(dlg.ReferencePath()));
        // Entry 0 means that no column is chosen, so column n of the file sits at entry n + 1: K
        // at 1, Mag at 2, Name at 3.
        dlg.RawOneCombo()->setCurrentIndex(1);
        dlg.NewOneCombo()->setCurrentIndex(1);
    }
    // Looks the column up by name, since its index depends on what the dialog added. A column that
    // does not exist gives an empty vector, which fails the comparison instead of reading channel
    // -1.
    std::vector<double> Output(const QString& name)
    {
        const int c = active.GetChannelIndex(name);
        return c < 0 ? std::vector<double>() : active.GetLine(0)->GetChannel(c)->GetChannelValues();
    }

    // Members are destroyed in reverse order, so the active database goes before the folder that
    // holds its file.
    frametest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir dir;
    ZrDataBase active;
};

TEST_F(ReferGetChannelDialogTest, ChecksKeepTheDialogOpenWithTheirMessage)
{
    // Every row leaves the second new column at 0. In the third row the second raw column
    // therefore has no partner; in the last row the pair is complete and just the file name is
    // wrong.
    const struct {
        int rawOne, newOne, rawTwo;
        const char* file;
        const char* message;
    } cases[] = {
        {0, 1, 0, "Survey2.zdb", "Please select at least one set of reference columns "},
        {1, 0, 0, "Survey2.zdb", "The new reference column 1 is not selected"},
        {0, 1, 1, "Survey2.zdb", "The new reference column 2 is not selected"},
        {1, 1, 0, "Missing.zdb", "The reference database was not found!"},
    };
    for (const auto& c : cases) {
        CDlgReferGetChannel dlg(&active, nullptr, nullptr);
        ChooseReference(dlg);
        dlg.RawOneCombo()->setCurrentIndex(c.rawOne);
        dlg.NewOneCombo()->setCurrentIndex(c.newOne);
        dlg.RawTwoCombo()->setCurrentIndex(c.rawTwo);
        dlg.NewTwoCombo()->setCurrentIndex(0);
        // Mag is chosen in every case, so the missing extraction column cannot be the reason for
        // the refusal.
        dlg.ExtractCombo()->setCurrentIndex(2);
        // Changed last, after the column lists were filled from the file that exists.
        dlg.ReferenceCombo()->setEditText(QString::fromLatin1(c.file));
        // Drops earlier messages so that entry 0 is the first one OnOK shows. With no message,
        // value(0) gives an empty string and the comparison fails.
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg.OnOK()) << c.message;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QString::fromLatin1(c.message));
        // Output columns are named after the reference file without its extension, then the
        // column: Survey2.zdb and Mag give Survey2_Mag. A refused run must not have added it.
        EXPECT_EQ(active.GetChannelIndex(QStringLiteral("Survey2_Mag")), -1);
    }
    // "List Selection" with an empty list.
    CDlgReferGetChannel dlg(&active, nullptr, nullptr);
    ChooseReference(dlg);
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("The extracted column is not selected "));
}

TEST_F(ReferGetChannelDialogTest, OnePairAndOneColumnTakeTheNearestValueElseTheExactMatch)
{
    {
        CDlgReferGetChannel dlg(&active, nullptr, nullptr);
        ChooseReference(dlg);
        dlg.ExtractCombo()->setCurrentIndex(2); // Mag
        // 3.4 is 0.4 from key 3 and takes 30, while key 4 is 0.6 away. 9 is 5 away from its
        // nearest key and stays missing.
        dlg.ErrorRangeEdit()->setText(QStringLiteral("0.5"));
        ASSERT_TRUE(dlg.OnOK());
    }
    EXPECT_EQ(Output(QStringLiteral("Survey2_Mag")), (std::vector<double>{20, 30, kNull}));
    // Removed so that the values read after the second run cannot be left over from this one.
    active.DeleteChannel(active.GetChannelIndex(QStringLiteral("Survey2_Mag")));
    {
        // Two columns from the list: the exact matcher (3.4 finds nothing).
        CDlgReferGetChannel dlg(&active, nullptr, nullptr);
        ChooseReference(dlg);
        dlg.ExtractCombo()->setCurrentIndex(0);
        // These are column indices counted from 0, Mag and Name, unlike the entries of the box,
        // where 0 is the list itself.
        dlg.SetExtractList({1, 2});
        ASSERT_TRUE(dlg.OnOK());
    }
    EXPECT_EQ(Output(QStringLiteral("Survey2_Mag")), (std::vector<double>{20, kNull, kNull}));
    const int name = active.GetChannelIndex(QStringLiteral("Survey2_Name"));
    ASSERT_GE(name, 0);
    // A text column marks a gap with an empty string, not with the null number.
    EXPECT_EQ(active.GetLine(0)->GetChannel(name)->GetChannelTexts(), (std::vector<QString>{"n2", "", ""}));
    // The inputs are remembered, the reference columns included.
    CDlgReferGetChannel again(&active, nullptr, nullptr);
    // Nothing is chosen in this dialog, so what it shows comes from the settings the last accepted
    // run stored.
    EXPECT_EQ(again.ReferenceCombo()->currentText(), QStringLiteral("Survey2.zdb"));
    EXPECT_EQ(again.RawOneCombo()->currentIndex(), 1);
    EXPECT_EQ(again.NewOneCombo()->currentIndex(), 1);
    EXPECT_EQ(again.ExtractCombo()->currentIndex(), 0);
}

TEST_F(ReferGetChannelDialogTest, CancelAndAnInvalidReferenceLeaveTheDatabaseAsItWas)
{
    {
        // The user cancels in the progress window.
        CDlgReferGetChannel dlg(&active, nullptr, nullptr);
        zr::ZrToolProgress progress;
        // Lets the run go on while nothing is done and stops it at the first report of progress.
        progress.step = [](long long done, long long) { return done == 0; };
        dlg.SetProgress(progress);
        ChooseReference(dlg);
        dlg.ExtractCombo()->setCurrentIndex(0);
        dlg.SetExtractList({1, 2});
        // OnOK returns true although the run was stopped, unlike a failed check; WasCancelled
        // tells the two endings apart.
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_TRUE(dlg.WasCancelled());
        EXPECT_EQ(active.GetChannelIndex(QStringLiteral("Survey2_Mag")), -1);
        EXPECT_EQ(active.GetChannelIndex(QStringLiteral("Survey2_Name")), -1);
    }
    {
        // Nearest value against a reference column without a valid value
        // (the text column Name read as numbers).
        CDlgReferGetChannel dlg(&active, nullptr, nullptr);
        ChooseReference(dlg);
        // Entry 3 is Name, whose n1 to n4 give no number, so the index has no key to build on.
        dlg.NewOneCombo()->setCurrentIndex(3);
        dlg.ExtractCombo()->setCurrentIndex(2);
        zr::ZrUiScript::ClearRecords();
        // The bad column is noticed during the run, after the checks have passed, so OnOK returns
        // true and the message alone reports it.
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("The reference column data is invalid!"));
        EXPECT_EQ(active.GetChannelIndex(QStringLiteral("Survey2_Mag")), -1);
    }
}

} // namespace refergetdlg_test
