// The section map dialogs behind the pane and the workspace tree: a group's
// "Properties" opens "Section Group Properties" and renames it in page and
// pane, "New Layer" makes the layer, the roots' "Properties" shows the map,
// the view's "Merge Section" merges and marks the document modified, and
// its aspect-ratio command opens the axis scale dialog on the section map.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgMergeSection.h"
#include "section/dialogs/CDlgNewGroupOrView.h"
#include "section/dialogs/CDlgPageSetup.h"
#include "section/dialogs/CDlgSecProperty.h"
#include "section/dialogs/CDlgSectionScale.h"
#include "section/dialogs/CDlgViewSet.h"
#include "section/frame/ZrSectionDialogHooks.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/CSectionNull.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace section_dialog_hooks_tests {

using namespace zr;

// Sends commands to the pane, the main frame and the section view, and fills in the dialogs they
// open from a scripted runner. After a command the tests compare three places that must agree: the
// view records in the page, the items in the pane's tree, and the document's modified flag. The
// tests build their views directly on the page, so they rebuild the tree and clear the flag
// themselves before the step whose effect they measure.
class SectionDialogHooks : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        // If this fails, SetUp returns at once and googletest skips the test body, so the hooks
        // are never used without the panes.
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
        section::InstallSectionDialogHooks();
    }
    void TearDown() override
    {
        // The base fixture is taken down while the handlers are still set; they are removed
        // afterwards.
        sectionframetest::SectionFrameTest::TearDown();
        SetSectionMapPropertiesHandler({});
        SetSectionPasteChoosers({}, {});
        CSectionGroupTools::ClearHooks();
    }

    // Walks the tree depth first, comparing the first column, and returns the first match or null.
    // Null is also used below to show that a name has gone.
    static QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == text)
                return *it;
        }
        return nullptr;
    }
};

TEST_F(SectionDialogHooks, PaneAndWorkspaceReachTheSectionDialogs)
{
    CSectionGroupTools* pane = nullptr;
    CDlgSecView* view = nullptr;
    model::ZrSecBasemap* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewSectionMap(QStringLiteral("Hooks.zsec"), pane, view, page));
    const int group = page->FindOrAddView(QStringLiteral("Line 1"), -1, model::D2DBox(2, 10, 2, 8),
                                          model::kViewKindSectionSet, model::kSecTreeImageSectionSet);
    // The group's id as parent places the section under it; both ids stay valid as keys when names
    // change later.
    const int section = page->FindOrAddView(QStringLiteral("Line 1 grid"), group, model::D2DBox(2, 10, 2, 8),
                                            model::kViewKindSection, model::kSecTreeImageSection);
    page->RebuildLayerTree(false);

    // The group's properties: renamed in the record and in the pane.
    ZrModalDialog::SetRunner([](QDialog& d) {
        // Another dialog is cancelled instead of filled in, so opening the wrong one shows up as a
        // missing rename.
        auto* dlg = dynamic_cast<CDlgViewSet*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->NameEdit()->setText(QStringLiteral("North line"));
        // Goes through the dialog's own accept, so its handling of the entered name is part of the
        // test; result() then reports what came of it.
        dlg->accept();
        return dlg->result();
    });
    QTreeWidgetItem* groupItem = ItemNamed(pane->Tree(), QStringLiteral("Line 1"));
    ASSERT_NE(groupItem, nullptr);
    // kCmdViewProperties acts on the selected item, so the selection has to precede the command.
    pane->Tree()->setCurrentItem(groupItem);
    EXPECT_TRUE(pane->OnCommand(CSectionGroupTools::kCmdViewProperties));
    // Looked up by id, since the name is what changes.
    EXPECT_EQ(page->GetViewById(group)->strName, QStringLiteral("North line"));
    EXPECT_NE(ItemNamed(pane->Tree(), QStringLiteral("North line")), nullptr);
    // The old text must be gone too: the item was renamed, not joined by a second one.
    EXPECT_EQ(ItemNamed(pane->Tree(), QStringLiteral("Line 1")), nullptr);

    // "New Layer": an empty layer in the section.
    ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgNewGroupOrView*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->NameEdit()->setText(QStringLiteral("Notes"));
        // findText gives -1 when the section is not offered, which would clear the selection and
        // leave the layer without this parent.
        dlg->ParentList()->setCurrentIndex(dlg->ParentList()->findText(QStringLiteral("Line 1 grid")));
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(pane->OnCommand(CSectionGroupTools::kCmdNewLayer));
    // Searched in that one view, so a layer made under another parent would not count.
    EXPECT_NE(page->FindGroupInView(QStringLiteral("Notes"), section), nullptr);

    // The workspace entry's "Properties" shows the map's file.
    QString shownPath;
    ZrModalDialog::SetRunner([&shownPath](QDialog& d) {
        // The path stays empty unless this dialog type is opened, and the dialog is cancelled
        // after reading.
        if (auto* dlg = dynamic_cast<CDlgSecProperty*>(&d))
            shownPath = dlg->PathEdit()->text();
        return int(QDialog::Rejected);
    });
    // Sent to the main frame, not the pane, as this is the workspace tree's way in.
    EXPECT_TRUE(frame->OnCommand(10492));
    EXPECT_EQ(shownPath, QDir(dir.Path()).filePath(QStringLiteral("Hooks.zsec")));

    // "Merge Section": a second group merged into the renamed one.
    const int other = page->FindOrAddView(QStringLiteral("Line 2"), -1, model::D2DBox(12, 20, 2, 8),
                                          model::kViewKindSectionSet, model::kSecTreeImageSectionSet);
    // Gives the source group a child, so that there is something to carry over in the merge.
    page->FindOrAddView(QStringLiteral("Line 2 grid"), other, model::D2DBox(12, 20, 2, 8), model::kViewKindSection,
                        model::kSecTreeImageSection);
    page->RebuildLayerTree(false);
    // The preparation may have marked the document; cleared here, the flag checked below can only
    // come from the merge.
    view->GetSecDoc()->SetModifiedFlag(false);
    ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgMergeSection*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        // The target is picked by its new name, so the list must be built from the current records
        // and not from the names at creation.
        dlg->TargetList()->setCurrentIndex(dlg->TargetList()->findText(QStringLiteral("North line")));
        dlg->SourceList()->setCurrentIndex(dlg->SourceList()->findText(QStringLiteral("Line 2")));
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdMergeSection));
    // The emptied source group is removed from the page.
    EXPECT_EQ(page->GetViewById(other), nullptr);
    std::vector<int> children;
    page->GetChildViews(group, children);
    EXPECT_EQ(children.size(), 2u);
    EXPECT_TRUE(view->GetSecDoc()->IsModified());
    // The test does not rebuild the tree after the merge, so the command has to bring the pane up
    // to date.
    EXPECT_NE(ItemNamed(pane->Tree(), QStringLiteral("Line 2 grid")), nullptr);
    EXPECT_EQ(ItemNamed(pane->Tree(), QStringLiteral("Line 2")), nullptr);
}

TEST_F(SectionDialogHooks, AspectRatioCommandOpensTheScaleDialogOnTheSectionMap)
{
    CSectionGroupTools* pane = nullptr;
    CDlgSecView* view = nullptr;
    model::ZrSecBasemap* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewSectionMap(QStringLiteral("Aspect.zsec"), pane, view, page));
    const int group = page->FindOrAddView(QStringLiteral("Line 1"), -1, model::D2DBox(2, 10, 2, 12),
                                          model::kViewKindSectionSet, model::kSecTreeImageSectionSet);
    const int section = page->FindOrAddView(QStringLiteral("Line 1 CDI"), group, model::D2DBox(2, 10, 2, 12),
                                            model::kViewKindSection, model::kSecTreeImageSection);
    // The view's rectangle is the quantity the dialog changes, so it is set explicitly to the same
    // box as the plot, 10 high from 2 to 12.
    page->GetViewById(section)->rcView = model::D2DBox(2, 10, 2, 12);
    // Vertical scale 0.1 against horizontal 0.1: ratio 1.
    auto layer = std::make_unique<section::CSectionNull>();
    layer->Frame.PlotRect = model::D2DBox(2, 10, 2, 12);
    layer->Frame.DataYMin = 0.0;
    layer->Frame.DataYMax = 100.0;
    // Fits the plot rectangle: 100 data units at 0.1 give a height of 10, which is 12 - 2.
    layer->Frame.ScaleY = 0.1;
    layer->Frame.ScaleX = layer->Frame.HorzFactor = 0.1;
    page->AddGroup(QStringLiteral("CDI"), std::move(layer), QStringLiteral("Line 1 CDI"), section, false);
    page->RebuildLayerTree(false);
    view->GetSecDoc()->SetModifiedFlag(false);

    ZrCommandState state;
    // The return value says that the view knows the command; whether it can be used now is
    // reported separately in state.
    ASSERT_TRUE(view->OnUpdateCommand(CDlgSecView::kCmdAspectRatio, state));
    EXPECT_TRUE(state.enabled);

    QStringList listed;
    ZrModalDialog::SetRunner([&listed](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgSectionScale*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        for (int i = 0; i < dlg->SectionList()->count(); ++i)
            listed << dlg->SectionList()->itemText(i);
        // The one listed section. The list is copied out first, so its contents can be checked
        // after the dialog has closed.
        dlg->SectionList()->setCurrentIndex(0);
        dlg->RatioEdit()->setText(QStringLiteral("1.5"));
        dlg->accept();
        return dlg->result();
    });
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdAspectRatio));
    EXPECT_EQ(listed, QStringList{QStringLiteral("Line 1 CDI")});
    // Going from ratio 1 to 1.5 at an unchanged horizontal scale stretches the height from 10 to
    // 15, so the top moves from 12 to 2 + 15 = 17.
    EXPECT_NEAR(page->GetViewById(section)->rcView.ymax, 17.0, 1e-9);
    EXPECT_TRUE(view->GetSecDoc()->IsModified());

    // Cancel leaves the page and the document as they are.
    view->GetSecDoc()->SetModifiedFlag(false);
    ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // Still true on Cancel, since the command was handled.
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdAspectRatio));
    // The value from the accepted run: a second opening must not apply the ratio again.
    EXPECT_NEAR(page->GetViewById(section)->rcView.ymax, 17.0, 1e-9);
    EXPECT_FALSE(view->GetSecDoc()->IsModified());
}

} // namespace section_dialog_hooks_tests
