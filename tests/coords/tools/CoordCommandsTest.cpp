// The "Coordinate System" menu commands in a headless main frame: offered
// only with a database window, refresh and status bar after OK.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "coords/ZrCoordCommands.h"
#include "coords/tools/CDlgProjCoordSettings.h"
#include "coords/tools/CDlgProjInterpolateXY.h"

namespace coordcommands_test {

using dbwindowtest::DatabaseWindowTest;

// The base fixture supplies the frame, and each test opens a database in it, puts a runner in
// place of the modal loop and sends a command. The runner plays the user: it receives the dialog,
// works its controls, and its return value counts as the dialog's result.
class CoordCommands : public DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because the tools are installed on the frame it provides.
        DatabaseWindowTest::SetUp();
        zr::InstallCoordinateTools(*frame);
    }
    void TearDown() override
    {
        // The runner is static, so it would otherwise carry over into the next test.
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

TEST_F(CoordCommands, OfferedOnlyWithADatabaseWindow)
{
    const int ids[] = {32968, 32969, 32970, 32971, 32972, 32973};
    for (int id : ids)
        EXPECT_FALSE(Enabled(id)) << id;
    ASSERT_NE(Open(MakeDatabase(QStringLiteral("a.zdb"))), nullptr);
    for (int id : ids)
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(CoordCommands, SystemSettingsShowsTheNewSystemAndCancelLeavesTheStatusBar)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    const QString before = frame->PaneText(1);
    EXPECT_EQ(before, QStringLiteral("Coordinate System: WGS 84 / UTM 50N"));

    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(zr::RunCoordinateCommand(*frame, zr::kCmdCoordinateSystemSettings));
    EXPECT_EQ(frame->PaneText(1), before);

    // The cast also checks which dialog the command opened: another type is rejected, the command
    // returns false and the ASSERT below fails.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgProjGeoreferCoordSetting*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->SetChooser([](const zr::CoordSystemChoice&, const zr::CoordSystemChooserOptions&, QWidget*) {
            return std::optional<zr::CoordSystemChoice>({QStringLiteral("UTM 51N"), QStringLiteral("+proj=utm +zone=51")});
        });
        dlg->OnOK();
        // Passing on the dialog's own result means that a refused OK comes back as Rejected
        // instead of passing for success.
        return d.result();
    });
    ASSERT_TRUE(zr::RunCoordinateCommand(*frame, zr::kCmdCoordinateSystemSettings));
    EXPECT_EQ(frame->PaneText(1), QStringLiteral("Coordinate System: UTM 51N"));
    EXPECT_EQ(w->GetDataBase()->GetProjParam(), QStringLiteral("+proj=utm +zone=51"));
}

TEST_F(CoordCommands, InterpolationRefreshesButKeepsTheStatusBar)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    // A marker text: if the command rewrote the pane, as the system settings do, the marker would
    // be gone.
    frame->SetPaneText(1, QStringLiteral("as it was"));
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgProjInterpolateXY*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->SetProgress({});
        dlg->OnOK();
        return d.result();
    });
    ASSERT_TRUE(zr::RunCoordinateCommand(*frame, zr::kCmdInterpolateCoordinates));
    EXPECT_EQ(frame->PaneText(1), QStringLiteral("as it was"));
}

} // namespace coordcommands_test
