// Merging section groups, "New Layer", and the two pickers of a paste: what
// the dialogs offer, what their OK changes, and that one Undo takes it back.
#include "section/dialogs/CDlgMergeSection.h"
#include "section/dialogs/CDlgNewGroupOrView.h"
#include "section/dialogs/CDlgSelectView.h"

#include "SecDialogTestPage.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;
using zr::test::AddPointLayer;
using zr::test::Children;
using zr::test::LayerNames;

namespace {

// Works on the shared test page s by driving dialogs without an event loop. Each test sets the
// dialog's fields, calls OnInitDialog, fills the widgets, calls OnBnClickedOk itself and then
// reads the page and its history. OnInitDialog must come after the fields are set, because the
// lists are filled from the page given there.
class SecMergeNewLayer : public zr::test::SecDialogTest {
protected:
    // Names come in the order Children gives the ids. The tests compare whole vectors, so a wrong
    // order, a duplicate or a leftover section fails as surely as a missing one.
    std::vector<QString> ChildNames(int viewId) const
    {
        std::vector<QString> names;
        for (int id : Children(*s.page, viewId))
            names.push_back(s.page->GetViewById(id)->strName);
        return names;
    }
    // Top-level views of that name (exactly).
    int TopLevelCount(const QString& name) const
    {
        int n = 0;
        // The comparison adds 0 or 1. QString's == is case-sensitive, so "Plan" and "plan" are
        // counted apart, which the replace test relies on.
        for (const ParentName& v : s.page->Views())
            n += v.nParentId == -1 && v.strName == name;
        return n;
    }
    static int Select(QComboBox* list, const QString& text)
    {
        // findText matches the whole text including case and gives -1 if there is none. Setting
        // index -1 then clears the choice instead of leaving the previous one.
        const int index = list->findText(text);
        list->setCurrentIndex(index);
        return index;
    }

};

// Keeps the order of the box, so comparing with a literal list also checks the order in which
// entries are offered.
QStringList Texts(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The texts of the items under a view's item (-1: the top of the tree), sorted.
QStringList TreeTexts(const zr::model::ZrLayerTree& tree, int viewId, ZrSecBasemap& page)
{
    zr::model::ZrTreeItem item = nullptr;
    if (viewId >= 0) {
        // The item is looked up by the view's present name together with its id, so the helper
        // still works after a rename or an undo.
        item = page.FindViewTreeItem(page.GetViewById(viewId)->strName, viewId);
        // A missing item gives a marker text instead of an empty list; otherwise a view absent
        // from the tree would look like one without children.
        if (!item)
            return {QStringLiteral("<no item>")};
    }
    QStringList texts;
    // A null item means the top of the tree, where the walk starts at the root item and its
    // siblings instead of a view's children.
    for (zr::model::ZrTreeItem child = item ? tree.GetChildItem(item) : tree.GetRootItem(); child;
         child = tree.GetNextSiblingItem(child)) {
        texts << tree.GetItemText(child);
        // The top of a section page is its main view's item; the top-level
        // views sit beside or under it.
        if (!item)
            for (zr::model::ZrTreeItem inner = tree.GetChildItem(child); inner; inner = tree.GetNextSiblingItem(inner))
                texts << tree.GetItemText(inner);
    }
    // Sorting makes the comparison about which items are there, not about where a move or an undo
    // inserted them.
    texts.sort();
    return texts;
}

// Same for a list box. Order matters here too: the picker tests expect moved items at the end of
// the list that receives them.
QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Follows one merge through the views, their layers, the counts, the history and the attached
// tree, then checks the same things after Undo and, more briefly, after Redo.
TEST_F(SecMergeNewLayer, MergingBIntoAMovesItsSectionsAndUndoBringsBBack)
{
    zr::model::ZrMemoryLayerTree tree;
    // The tree is given to the document before AttachLayerTree, so that the changes below show up
    // in it.
    s.doc->SetLayerTree(&tree);
    s.doc->AttachLayerTree();
    AddPointLayer(*s.page, s.groupB, QStringLiteral("Title"));
    // A section of A already named like one of B's: the copy gets a free name.
    s.page->RenameView(QStringLiteral("A1"), s.a1, QStringLiteral("B1"));
    // The counts are taken after the setup, so the added "Title" layer and the rename do not enter
    // the differences checked below.
    const int views = s.page->GetViewCount();
    const int layers = s.page->GetGroupCount();
    const int records = s.page->GetHistory()->GetCount();

    CDlgMergeSection dialog;
    dialog.m_pSecMap = s.page;
    dialog.m_pDoc = s.doc.get();
    ASSERT_TRUE(dialog.OnInitDialog());
    // "List Selection" is offered as a source only, since a merge has a single target. The target
    // starts with nothing chosen.
    EXPECT_EQ(Texts(dialog.TargetList()), (QStringList{"A", "B"}));
    EXPECT_EQ(Texts(dialog.SourceList()), (QStringList{"List Selection", "A", "B"}));
    EXPECT_EQ(dialog.TargetList()->currentIndex(), -1);
    Select(dialog.TargetList(), QStringLiteral("A"));
    Select(dialog.SourceList(), QStringLiteral("B"));
    ASSERT_TRUE(dialog.OnBnClickedOk());

    EXPECT_EQ(s.page->GetViewById(s.groupB), nullptr);
    EXPECT_EQ(s.page->GetViewById(s.b1), nullptr);
    EXPECT_EQ(s.page->GetViewById(s.b2), nullptr);
    // A's own section, renamed to B1 above, keeps its name. The incoming B1 finds it taken and
    // becomes B1_1, while B2 is free and stays B2.
    EXPECT_EQ(ChildNames(s.groupA), (std::vector<QString>{"B1", "B1_1", "B2"}));
    for (int id : Children(*s.page, s.groupA)) {
        if (id != s.a1)
            EXPECT_GT(id, s.plan); // new ids past every old one
        // Exactly one "Grid" per section: the layers travelled with their sections and none was
        // doubled.
        EXPECT_EQ(LayerNames(*s.page, id), std::vector<QString>{QStringLiteral("Grid")});
        const CBaseGroup* grid = s.page->FindGroupInView(QStringLiteral("Grid"), id);
        ASSERT_NE(grid, nullptr);
        // A layer carries the name of its view, so the layer of the renamed copy has to say B1_1
        // as well. A stale name here would separate the layer from its section.
        EXPECT_EQ(grid->GetViewName(), s.page->GetViewById(id)->strName);
        EXPECT_EQ(grid->GetPointCount(), 1);
    }
    // The group's own layer left with it.
    EXPECT_EQ(s.page->GetGroupCount(), layers - 1);
    // B goes, and its two sections are removed and added again under A, so the balance is one view
    // fewer. The two grids likewise cancel out in the layer count, leaving just "Title" missing.
    EXPECT_EQ(s.page->GetViewCount(), views - 1);
    EXPECT_TRUE(s.doc->IsModified());
    // Adding, moving and deleting several views still counts as one record, which is what lets the
    // single Undo below take back the whole merge.
    EXPECT_EQ(s.page->GetHistory()->GetCount(), records + 1);
    // The pane's tree shows the moved sections under A and B no more.
    EXPECT_EQ(TreeTexts(tree, s.groupA, *s.page), (QStringList{"B1", "B1_1", "B2"}));
    EXPECT_FALSE(TreeTexts(tree, -1, *s.page).contains(QStringLiteral("B")));

    s.page->GetHistory()->Undo();
    // Undo has to update the tree as well as the page: B's item is back with both sections and its
    // own layer.
    EXPECT_EQ(TreeTexts(tree, s.groupB, *s.page), (QStringList{"B1", "B2", "Title"}));
    EXPECT_EQ(s.page->GetViewCount(), views);
    EXPECT_EQ(s.page->GetGroupCount(), layers);
    EXPECT_EQ(ChildNames(s.groupA), std::vector<QString>{QStringLiteral("B1")});
    // Looked up by the old id: Undo restores B and its sections under the ids they had, so ids
    // held elsewhere stay usable.
    ASSERT_NE(s.page->GetViewById(s.groupB), nullptr);
    EXPECT_EQ(ChildNames(s.groupB), (std::vector<QString>{"B1", "B2"}));
    EXPECT_NE(s.page->FindGroupInView(QStringLiteral("Title"), s.groupB), nullptr);
    EXPECT_NE(s.page->FindGroupInView(QStringLiteral("Grid"), s.b2), nullptr);

    s.page->GetHistory()->Redo();
    EXPECT_EQ(s.page->GetViewById(s.groupB), nullptr);
    EXPECT_EQ(ChildNames(s.groupA).size(), 3u);
    // The tree is a local of this test while the document belongs to the fixture, so it is
    // detached before the tree goes out of scope.
    zr::model::ZrLayerTree* none = nullptr;
    s.doc->SetLayerTree(none);
}

// The source is chosen in a second dialog. The test runs OK twice on the same merge dialog, first
// with that picker cancelled and then with it accepted.
TEST_F(SecMergeNewLayer, ListSelectionMergesSeveralGroupsInOneStep)
{
    const int c = s.page->FindOrAddView(QStringLiteral("C"), -1, zr::model::D2DBox(2, 8, 12, 18),
                                        zr::model::kViewKindSectionSet, zr::model::kSecTreeImageSectionSet);
    const int c1 = s.page->FindOrAddView(QStringLiteral("C1"), c, zr::model::D2DBox(2, 8, 12, 18),
                                         zr::model::kViewKindSection, zr::model::kSecTreeImageSection);
    AddPointLayer(*s.page, c1, QStringLiteral("Grid"));
    // Taken after C and C1 are added, so the baseline leaves out whatever adding them did to the
    // history.
    const int records = s.page->GetHistory()->GetCount();

    CDlgMergeSection dialog;
    dialog.m_pSecMap = s.page;
    ASSERT_TRUE(dialog.OnInitDialog());
    Select(dialog.TargetList(), QStringLiteral("A"));
    // Entry 0 is "List Selection", which makes OK open the picker instead of taking one named
    // group.
    dialog.SourceList()->setCurrentIndex(0);
    QStringList offered;
    bool answer = false;
    // The runner stands in for showing the picker. It captures answer by reference, so changing
    // the flag later alters what the second OK gets without installing a new runner.
    dialog.SetPickerRunner([&](CDlgSelectSection& picker) {
        offered = Texts(picker.UnselectedList());
        if (!answer)
            return int(QDialog::Rejected);
        // C first, then B: the sections go in that order.
        picker.UnselectedList()->item(1)->setSelected(true);
        // OnAdd moves the highlighted C and OnAddAll then appends the rest, here B, so the chosen
        // order is C, B although the list offered B, C.
        picker.OnAdd();
        picker.OnAddAll();
        return picker.OnBnClickedOk() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // The picker cancelled: the dialog stays open and nothing changes.
    EXPECT_FALSE(dialog.OnBnClickedOk());
    // The target A is left out of the offer, so a group cannot be picked for merging into itself.
    EXPECT_EQ(offered, (QStringList{"B", "C"}));
    EXPECT_EQ(s.page->GetHistory()->GetCount(), records);

    answer = true;
    ASSERT_TRUE(dialog.OnBnClickedOk());
    // A1 stays in front and the sections follow in the picker's order: C1 from C, then B1 and B2
    // from B. None of the names clash, so none gets a suffix.
    EXPECT_EQ(ChildNames(s.groupA), (std::vector<QString>{"A1", "C1", "B1", "B2"}));
    EXPECT_EQ(s.page->GetViewById(c), nullptr);
    EXPECT_EQ(s.page->GetViewById(s.groupB), nullptr);
    // Two groups were merged, yet one record is added; the Undo that follows must give C and B
    // their sections back together.
    EXPECT_EQ(s.page->GetHistory()->GetCount(), records + 1);
    s.page->GetHistory()->Undo();
    EXPECT_EQ(ChildNames(s.groupA), std::vector<QString>{QStringLiteral("A1")});
    EXPECT_EQ(ChildNames(c), std::vector<QString>{QStringLiteral("C1")});
    EXPECT_EQ(ChildNames(s.groupB), (std::vector<QString>{"B1", "B2"}));
}

// Runs the picker by itself and traces both lists through add, add all, remove and remove all.
TEST_F(SecMergeNewLayer, SectionPickerMovesHighlightedItemsInOrder)
{
    for (const char* name : {"C", "D"})
        s.page->FindOrAddView(QString::fromLatin1(name), -1, zr::model::D2DBox(2, 8, 12, 18),
                              zr::model::kViewKindSectionSet, zr::model::kSecTreeImageSectionSet);
    CDlgSelectSection picker;
    picker.m_pSecMap = s.page;
    // The excluded view must be set before OnInitDialog fills the list. B is then missing from the
    // offer, as are the plan and the sections, which are not section groups.
    picker.m_nExcludeViewId = s.groupB;
    ASSERT_TRUE(picker.OnInitDialog());
    EXPECT_EQ(Texts(picker.UnselectedList()), (QStringList{"A", "C", "D"}));
    // Adding with no highlight moves nothing, so the chosen list stays empty and OK is refused
    // with a message.
    picker.OnAdd(); // nothing highlighted
    EXPECT_EQ(picker.SelectedList()->count(), 0);
    EXPECT_FALSE(picker.OnBnClickedOk());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Please select a profile data!"));
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions().last(), QStringLiteral("Select Section"));

    // Two items that are not neighbours are highlighted. Both must move, in list order, and C
    // between them must stay.
    picker.UnselectedList()->item(0)->setSelected(true);
    picker.UnselectedList()->item(2)->setSelected(true);
    picker.OnAdd();
    EXPECT_EQ(Texts(picker.UnselectedList()), QStringList{QStringLiteral("C")});
    EXPECT_EQ(Texts(picker.SelectedList()), (QStringList{"A", "D"}));
    // Add all appends C behind A and D. Removing the first item, A, then leaves D, C.
    picker.OnAddAll();
    picker.SelectedList()->item(0)->setSelected(true);
    picker.OnRemove();
    EXPECT_EQ(Texts(picker.SelectedList()), (QStringList{"D", "C"}));
    ASSERT_TRUE(picker.OnBnClickedOk());
    // OK fills m_arrViewId in the order of the chosen list, so its first id is D's although C was
    // created earlier.
    EXPECT_EQ(picker.m_arrViewId.size(), 2u);
    EXPECT_EQ(s.page->GetViewById(picker.m_arrViewId[0])->strName, QStringLiteral("D"));
    // Returned items go to the end and the original order is not restored: A came back earlier,
    // then D and C follow as they stood, giving A, D, C.
    picker.OnRemoveAll();
    EXPECT_EQ(Texts(picker.UnselectedList()), (QStringList{"A", "D", "C"}));

    CDlgSelectSection mapless;
    EXPECT_FALSE(mapless.OnInitDialog());
}

TEST_F(SecMergeNewLayer, OneGroupCannotMergeWithItself)
{
    // With B gone, A is the one section group left, so it is both the only target and the only
    // named source.
    s.page->DeleteView(s.groupB);
    const int records = s.page->GetHistory()->GetCount();
    CDlgMergeSection dialog;
    dialog.m_pSecMap = s.page;
    ASSERT_TRUE(dialog.OnInitDialog());
    Select(dialog.TargetList(), QStringLiteral("A"));
    Select(dialog.SourceList(), QStringLiteral("A"));
    EXPECT_FALSE(dialog.OnBnClickedOk());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Cannot merge with itself!"));
    // "List Selection" offers nothing to choose.
    dialog.SourceList()->setCurrentIndex(0);
    // Starts at -1 so that a runner that was never called can be told from one that was offered
    // zero groups.
    int offered = -1;
    dialog.SetPickerRunner([&offered](CDlgSelectSection& picker) {
        offered = picker.UnselectedList()->count();
        return picker.OnBnClickedOk() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // The empty picker refuses its own OK, so the runner reports a rejection and the merge dialog
    // stays open without touching the history.
    EXPECT_FALSE(dialog.OnBnClickedOk());
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(s.page->GetHistory()->GetCount(), records);
    EXPECT_EQ(ChildNames(s.groupA), std::vector<QString>{QStringLiteral("A1")});

    // Without a page both steps report failure, so OK must not rely on OnInitDialog having
    // succeeded.
    CDlgMergeSection mapless;
    EXPECT_FALSE(mapless.OnInitDialog());
    EXPECT_FALSE(mapless.OnBnClickedOk());
}

// The second list changes its meaning with the type: parent views for a sublayer, kinds of view
// for a new view.
TEST_F(SecMergeNewLayer, NewLayerListsTheViewsThatTakeLayers)
{
    CDlgNewGroupOrView dialog;
    dialog.m_pSecMap = s.page;
    dialog.OnInitDialog();
    EXPECT_EQ(Texts(dialog.TypeList()), (QStringList{"Sublayer", "View"}));
    EXPECT_EQ(dialog.ParentLabel()->text(), QStringLiteral("Layer belongs to Map"));
    // Neither the main view nor a section group, each view before its children.
    EXPECT_EQ(Texts(dialog.ParentList()), (QStringList{"A1", "B1", "B2", "Plan"}));
    EXPECT_EQ(dialog.ParentList()->currentIndex(), 0);
    dialog.TypeList()->setCurrentIndex(1);
    // The handler is called directly, so the check does not depend on which signal the box is
    // connected to.
    dialog.OnSelchangeType();
    EXPECT_EQ(dialog.ParentLabel()->text(), QStringLiteral("View Type"));
    EXPECT_EQ(Texts(dialog.ParentList()), (QStringList{"Map", "Section Map"}));
    // The entry's data holds the view kind, so code reads the kind from there and not from the
    // displayed text.
    EXPECT_EQ(dialog.ParentList()->currentData().toInt(), zr::model::kViewKindPlan);
    // No name: the check stops OK.
    EXPECT_FALSE(dialog.OnBnClickedOk());
}

// Runs a refused and an accepted replacement on one page, then steps back and forth through the
// history to see that the old view returns with its kind and its layer.
TEST_F(SecMergeNewLayer, NewViewReplacingOneLeavesOneEmptyViewAndOneUndoRestores)
{
    const int records = s.page->GetHistory()->GetCount();
    const int views = s.page->GetViewCount();
    // The refused case has to come first: both rows share the page, and it needs "Plan" and its
    // "Roads" layer still in place.
    struct Case {
        QMessageBox::StandardButton answer;
        const char* name;
        bool replaced;
    } cases[] = {
        {QMessageBox::No, "Plan", false},
        {QMessageBox::Yes, "plan", true}, // any letter case names the same view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgNewGroupOrView dialog;
        dialog.m_pSecMap = s.page;
        dialog.m_pDoc = s.doc.get();
        dialog.OnInitDialog();
        dialog.TypeList()->setCurrentIndex(1);
        dialog.OnSelchangeType();
        dialog.ParentList()->setCurrentIndex(1); // a section group
        dialog.NameEdit()->setText(QString::fromLatin1(c.name));
        // The answer is queued before OK because the question is asked and answered inside that
        // call.
        zr::ZrUiScript::PushMessageAnswer(c.answer);
        EXPECT_EQ(dialog.OnBnClickedOk(), c.replaced);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(),
                  QStringLiteral("The layer already exists, whether to replace it!"));
        if (!c.replaced) {
            EXPECT_EQ(s.page->GetHistory()->GetCount(), records);
            EXPECT_NE(s.page->FindGroupInView(QStringLiteral("Roads"), s.plan), nullptr);
            continue;
        }
        EXPECT_EQ(dialog.m_nType, 1);
    }
    // The new view takes the typed spelling. Counting both spellings shows that the old view was
    // removed and not kept beside the new one.
    EXPECT_EQ(TopLevelCount(QStringLiteral("plan")), 1);
    EXPECT_EQ(TopLevelCount(QStringLiteral("Plan")), 0);
    const ParentName* made = s.page->FindView(QStringLiteral("plan"), -1);
    ASSERT_NE(made, nullptr);
    const int madeId = made->nId;
    // The kind comes from the dialog, not from the view being replaced: a plan named "Plan" gives
    // way to a section group named "plan".
    EXPECT_EQ(made->nKind, zr::model::kViewKindSectionSet);
    EXPECT_EQ(made->nImage, zr::model::kSecTreeImageSectionSet);
    EXPECT_TRUE(LayerNames(*s.page, madeId).empty());
    // Asking by the old id as well shows that "Roads" was not left behind without its view.
    EXPECT_TRUE(LayerNames(*s.page, s.plan).empty());
    // One view removed and one added leave the count unchanged, and both changes share the single
    // record checked next.
    EXPECT_EQ(s.page->GetViewCount(), views);
    EXPECT_EQ(s.page->GetHistory()->GetCount(), records + 1);
    EXPECT_TRUE(s.doc->IsModified());

    // The old view is found by name, then checked for kind, layers and count. It runs after each
    // of the two Undo calls, so a record that works just once would fail the second time.
    auto expectOldPlan = [&] {
        EXPECT_EQ(TopLevelCount(QStringLiteral("Plan")), 1);
        EXPECT_EQ(TopLevelCount(QStringLiteral("plan")), 0);
        const ParentName* plan = s.page->FindView(QStringLiteral("Plan"), -1);
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->nKind, zr::model::kViewKindPlan);
        EXPECT_EQ(LayerNames(*s.page, plan->nId), std::vector<QString>{QStringLiteral("Roads")});
        EXPECT_EQ(s.page->GetViewCount(), views);
    };
    s.page->GetHistory()->Undo();
    expectOldPlan();
    s.page->GetHistory()->Redo();
    EXPECT_EQ(TopLevelCount(QStringLiteral("plan")), 1);
    EXPECT_EQ(TopLevelCount(QStringLiteral("Plan")), 0);
    s.page->GetHistory()->Undo();
    expectOldPlan();

    // A free name adds a view, undone on its own.
    ASSERT_EQ(zr::section::NewTopLevelView(*s.page, nullptr, QStringLiteral("Wells"), zr::model::kViewKindPlan, false),
              zr::section::NewLayerOutcome::Made);
    const ParentName* wells = s.page->FindView(QStringLiteral("Wells"), -1);
    ASSERT_NE(wells, nullptr);
    EXPECT_EQ(wells->nImage, zr::model::kSecTreeImagePlan);
    s.page->GetHistory()->Undo();
    EXPECT_EQ(s.page->FindView(QStringLiteral("Wells"), -1), nullptr);
}

// Goes through the three outcomes for one parent view: a free name, a taken name kept and a taken
// name emptied.
TEST_F(SecMergeNewLayer, NewSublayerIsEmptyAndAReplacedOneIsEmptied)
{
    CDlgNewGroupOrView dialog;
    dialog.m_pSecMap = s.page;
    dialog.m_pDoc = s.doc.get();
    dialog.OnInitDialog();
    // The type is left on its first entry, "Sublayer", so this list names the parent view and OK
    // sets m_nType to 0.
    Select(dialog.ParentList(), QStringLiteral("B2"));
    dialog.NameEdit()->setText(QStringLiteral("Notes"));
    ASSERT_TRUE(dialog.OnBnClickedOk());
    EXPECT_EQ(dialog.m_nType, 0);
    // A free name must be accepted without a question; the replace prompt is for names already
    // used in that view.
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    const CBaseGroup* notes = s.page->FindGroupInView(QStringLiteral("Notes"), s.b2);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->type, 0);
    EXPECT_EQ(notes->GetCoordKind(), 16);
    EXPECT_EQ(notes->GetPointCount(), 0);
    // The new layer has to carry its parent view's name, as the layers of moved and renamed
    // sections do.
    EXPECT_EQ(notes->GetViewName(), QStringLiteral("B2"));
    EXPECT_TRUE(s.doc->IsModified());
    s.page->GetHistory()->Undo();
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Notes"), s.b2), nullptr);

    // "Grid" is taken in B2: No keeps it, Yes empties it in place.
    dialog.NameEdit()->setText(QStringLiteral("Grid"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dialog.OnBnClickedOk());
    // Answering No leaves the dialog open and the layer with its one point, so the same dialog can
    // be used again for the Yes case.
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Grid"), s.b2)->GetPointCount(), 1);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(dialog.OnBnClickedOk());
    // The layer itself stays and just its contents go: one point becomes none, and Undo brings the
    // point back.
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Grid"), s.b2)->GetPointCount(), 0);
    s.page->GetHistory()->Undo();
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Grid"), s.b2)->GetPointCount(), 1);
    // Only B2's layer was touched.
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Grid"), s.b1)->GetPointCount(), 1);
}

TEST_F(SecMergeNewLayer, PickersOfAPaste)
{
    std::vector<QStringList> shown;
    int choice = 0;
    // Replaces the modal loop: it notes what the dialog's combo box offers, sets the index held in
    // choice and accepts. As choice is captured by reference, each call below can pick another
    // entry.
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>();
        shown.push_back(Texts(list));
        list->setCurrentIndex(choice);
        dialog.accept();
        return dialog.result();
    });
    const int other = s.page->FindOrAddView(QStringLiteral("Wells"), -1, zr::model::D2DBox(1, 2, 1, 2),
                                            zr::model::kViewKindPlan, zr::model::kSecTreeImagePlan);
    // 999 is no view and is dropped from the offer. Entry 2 must therefore give Wells: with "No
    // Basis" at 0, the entries are Plan at 1 and Wells at 2, not positions in this vector.
    const std::vector<int> plans{s.plan, 999, other};
    choice = 0;
    // Entry 0 means no view, reported as -1 because the result is an id.
    EXPECT_EQ(zr::section::PickScaleBarView(*s.page, plans), -1);
    choice = 2;
    EXPECT_EQ(zr::section::PickScaleBarView(*s.page, plans), other);
    EXPECT_EQ(shown.back(), (QStringList{"No Basis", "Plan", "Wells"}));

    // Both layers are called "Grid", so the entries put the view's name in front to tell them
    // apart.
    std::vector<CBaseGroup*> grids{s.page->FindGroupInView(QStringLiteral("Grid"), s.b1),
                                   s.page->FindGroupInView(QStringLiteral("Grid"), s.b2)};
    choice = 2;
    // "None" takes entry 0, so entry 2 stands for grids[1]. Entry 0 itself gives a null pointer.
    EXPECT_EQ(zr::section::PickLegendGrid(grids), grids[1]);
    EXPECT_EQ(shown.back(), (QStringList{"None", "B1-Grid", "B2-Grid"}));
    choice = 0;
    EXPECT_EQ(zr::section::PickLegendGrid(grids), nullptr);

    // Without a page the list stays empty and OK is refused, as there is nothing to choose.
    CDlgSelectView mapless;
    mapless.OnInitDialog();
    EXPECT_EQ(mapless.ViewList()->count(), 0);
    EXPECT_FALSE(mapless.OnBnClickedOk());
}

} // namespace
