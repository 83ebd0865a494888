// The extraction-by-coordinates command on a database window: refused
// without coordinate columns; with them, the window's own database may be
// the reference.
#include <QComboBox>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/utilities/xy/CDlgXYGetChannel.h"
#include "database/tools/utilities/xy/ZrXyGridTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace xycommand_test {

// Runs the command through RunDatabaseCommand on a window opened over survey.zdb, with a modal
// runner playing the user. The runner counts its calls, which tells a refusal before the dialog
// from a run that reached it. The test first takes the X column away, then sets both coordinate
// columns and repeats the command.
class XyCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::InstallDatabaseXyGridTools();
        window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
        ASSERT_NE(window, nullptr);
        db = window->GetDataBase();
    }
    void TearDown() override
    {
        // The hooks, runner and scripted flag are shared by the whole process, so they are undone
        // here; the runner also refers to locals of a finished test.
        zr::SetDatabaseTool(zr::kCmdExtractByCoordinates, {});
        zr::SetFrameTool(zr::kCmdGridSaveAsData, {});
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
    }
    CChildFrame* window = nullptr;
    ZrDataBase* db = nullptr;
};

TEST_F(XyCommandTest, RefusedWithoutCoordinatesAndRunsOnItsOwnDatabase)
{
    const int columns = db->GetChannelCount();
    ASSERT_GE(columns, 2);
    db->SetXIndex(-1);
    int dialogs = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        ++dialogs;
        // The cast is unchecked: it holds only while this command opens no other kind of dialog
        // through the runner.
        auto& dlg = static_cast<CDlgXYGetChannel&>(d);
        const int own = dlg.ReferenceCombo()->findText(QStringLiteral("survey.zdb"));
        EXPECT_GE(own, 0);
        dlg.ReferenceCombo()->setCurrentIndex(own);
        dlg.OnReferencePicked(own);
        dlg.XCombo()->setCurrentIndex(0);
        dlg.YCombo()->setCurrentIndex(1);
        dlg.ValueCombo()->setCurrentIndex(0);
        return dlg.OnOK() ? QDialog::Accepted : QDialog::Rejected;
    });
    // With old records gone, value(0) below is this command's first message, or an empty string if
    // none was shown.
    zr::ZrUiScript::ClearRecords();
    // True here does not mean that a column was extracted: the refused command returns it too.
    EXPECT_TRUE(zr::RunDatabaseCommand(*frame, zr::kCmdExtractByCoordinates));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), zr::SetXYColumnText());
    EXPECT_EQ(db->GetChannelCount(), columns);

    db->SetXIndex(0);
    db->SetYIndex(1);
    EXPECT_TRUE(zr::RunDatabaseCommand(*frame, zr::kCmdExtractByCoordinates));
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(db->GetChannelCount(), columns + 1);
    // The new column is appended, so its index equals the old column count.
    EXPECT_EQ(db->GetChannelName(columns), QStringLiteral("survey_") + db->GetChannelName(0));
}

} // namespace xycommand_test
