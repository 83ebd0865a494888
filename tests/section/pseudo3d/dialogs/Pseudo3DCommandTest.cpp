// "Pseudo3D Map" (33354) from the main frame: the dialog on the page of the
// first visible section window, a new section map first when none is open.
#include "../../frame/SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/pseudo3d/dialogs/CDlgPseudo3D.h"
#include "section/pseudo3d/dialogs/Pseudo3DCommands.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

using namespace zr;

// Runs command 33354 through the main frame and catches the dialog it opens with a modal runner,
// so nothing waits for a user. Each test gets fresh section panes with the pseudo-3-D tools
// installed on them.
class Pseudo3DCommandTest : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the helper would only return from the helper; the wrapper also stops
        // SetUp before the tools are installed.
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes(/*databaseCommands=*/true));
        pseudo3d::InstallPseudo3DTools();
    }
    void TearDown() override
    {
        // Puts an empty handler in place of the command before the base class takes the frame
        // down.
        SetFrameTool(33354, {});
        sectionframetest::SectionFrameTest::TearDown();
    }
};

TEST_F(Pseudo3DCommandTest, OpensOnTheFirstSectionWindowsPage)
{
    EXPECT_TRUE(HasFrameTool(33354));
    ZrPageDocument* doc = NewSectionMapWithLayer("Oblique.zsec", "Null", std::make_unique<model::CBaseGroup>());
    ASSERT_NE(doc, nullptr);
    pseudo3d::CDlgPseudo3D* seen = nullptr;
    model::ZrSecBasemap* seenPage = nullptr;
    // The page is read while the dialog is running. Afterwards the dialog pointer is only compared
    // with null.
    ZrModalDialog::SetRunner([&](QDialog& d) {
        seen = dynamic_cast<pseudo3d::CDlgPseudo3D*>(&d);
        if (seen)
            seenPage = seen->Page;
        return int(QDialog::Rejected);
    });
    frame->OnCommand(33354);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seenPage, doc->GetPage());
}

TEST_F(Pseudo3DCommandTest, WithoutASectionWindowANewMapIsAskedForAndACancelEndsIt)
{
    ZrUiScript::SetScripted(true);
    // The empty list is the file picker's answer for a cancel.
    ZrUiScript::PushFileAnswer(QStringList());
    int dialogs = 0;
    // Counts only pseudo-3-D dialogs, so another modal dialog on the way would not disturb the
    // result.
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (dynamic_cast<pseudo3d::CDlgPseudo3D*>(&d))
            ++dialogs;
        return int(QDialog::Rejected);
    });
    frame->OnCommand(33354);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(ZrUiScript::AskedPickers().size(), 1) << "the new section map's file was asked for";
    ZrUiScript::SetScripted(false);
}

} // namespace
