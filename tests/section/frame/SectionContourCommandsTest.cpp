// The ways into the section contour dialogs: "Section Contours" (33251) on
// the first visible section window, the layer pane's "Add Contours" on a
// section grid and its "Properties" on a contour layer.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionContour.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/SectionContourCommands.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionGrid.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QString>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zr;

// Opens the section contour dialogs by their three routes: the frame command 33251, the layer
// pane's add command and its properties command. Each test builds a map with one grid layer,
// installs a modal runner that notes what the dialog was given, and then sends the command. SetUp
// needs the section panes in place before it installs the contour tools, and TearDown takes the
// command and the pane hooks away again.
class SectionContourCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns only from that helper; this wrapper makes SetUp
        // stop too.
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes(/*databaseCommands=*/true));
        InstallSectionContourTools();
    }
    void TearDown() override
    {
        SetFrameTool(33251, {});
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }

    // A new section map with a section grid layer in a view of its own.
    ZrPageDocument* NewMapWithGrid(model::CBaseGroup*& grid)
    {
        return NewSectionMapWithLayer("Contours.zsec", "Res", std::make_unique<section::CSectionGrid>(), &grid);
    }
};

TEST_F(SectionContourCommands, SectionContoursOpensOnTheSectionWindowsMapAndMarksItModifiedOnOk)
{
    EXPECT_TRUE(HasFrameTool(33251));
    // Has to come before the map is created, because it needs a frame with no section window.
    ExpectNoDialogWithoutSectionWindow(33251);

    model::CBaseGroup* grid = nullptr;
    ZrPageDocument* doc = NewMapWithGrid(grid);
    ASSERT_NE(doc, nullptr);
    // Cancel is tried first: it must leave the document unmodified. After OK the flag is set, so
    // in the other order the Cancel check would fail.
    for (const bool ok : {false, true}) {
        section::CDlgSectionContour* seen = nullptr;
        model::ZrSecBasemap* seenPage = nullptr;
        ZrModalDialog::SetRunner([&](QDialog& d) {
            seen = dynamic_cast<section::CDlgSectionContour*>(&d);
            if (seen) {
                seenPage = seen->m_pSecMap;
                EXPECT_EQ(seen->m_pDoc, doc);
                EXPECT_EQ(seen->m_gridList->count(), 1);
            }
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
        frame->OnCommand(33251);
        // Only compared with null, never followed, as the dialog may no longer exist; the page was
        // copied out while it was open.
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seenPage, doc->GetPage());
        EXPECT_EQ(doc->IsModified(), ok);
    }
}

TEST_F(SectionContourCommands, ThePaneAddsContoursToTheCurrentGridAndEditsAContourLayer)
{
    model::CBaseGroup* grid = nullptr;
    ZrPageDocument* doc = NewMapWithGrid(grid);
    ASSERT_NE(doc, nullptr);
    CSectionGroupTools* pane = SectionPaneOf(frame->Pane(32775));
    ASSERT_NE(pane, nullptr);
    CDlgSecView* view = pane->GetActiveView();
    ASSERT_NE(view, nullptr);
    // The add command takes its grid from the view's current group, so this decides which grid the
    // dialog starts with.
    view->SetCurrentGroup(grid);

    model::CBaseGroup* preselected = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* c = dynamic_cast<section::CDlgSectionContour*>(&d))
            preselected = c->m_pGridGroup;
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdAddContours);
    EXPECT_EQ(preselected, grid);

    auto* page = dynamic_cast<model::ZrSecBasemap*>(doc->GetPage());
    auto* contours = static_cast<section::CSectionContour*>(page->AddGroup(
        "Section Contours", std::make_unique<section::CSectionContour>(), "A1", grid->GetViewId(), true));
    // The contour layer refers to its grid by name. "Res" is the name the grid was added under,
    // which lets the property dialog find it again.
    contours->GridName = "Res";
    // The new layer needs its tree item before the pane can select it, so the tree is rebuilt
    // first. The assertion after the selection confirms that the pane followed it.
    page->RebuildLayerTree(false);
    pane->Tree()->setCurrentItem(pane->ItemOf(contours->treeItem));
    ASSERT_EQ(pane->GetSelectedLayer(), contours);
    section::CSectionContour* edited = nullptr;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* p = dynamic_cast<section::CDlgSectionContourProperty*>(&d)) {
            edited = p->m_pGroup;
            EXPECT_EQ(p->SelectedGrid(), grid);
        }
        return int(QDialog::Rejected);
    });
    pane->OnCommand(CSectionGroupTools::kCmdLayerProperties);
    EXPECT_EQ(edited, contours);
}

} // namespace
