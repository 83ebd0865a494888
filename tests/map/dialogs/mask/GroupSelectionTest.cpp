// The layer chooser of the mask dialogs: layers offered in map order (only
// masked ones when asked, the pre-chosen ones on the right whatever the
// flag), moves that keep the lists' order and append at the end, OK that
// refuses an empty choice and returns the right list top to bottom; and the
// mask dialogs' "Select" that starts it on their list and takes its choice.
#include "map/dialogs/mask/CDlgGroupSelection.h"
#include "map/dialogs/mask/LayerMaskDialogs.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::model::CBaseGroup;
namespace mask = zr::mask;

namespace {

// A page with four layers, A to D in that order, that the tests mask and choose from. The page
// owns the layers, so pointers from layer() stay good as long as the layer is on the page.
class GroupSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed because one test compares the message word for word.
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        // Records are shared between tests, and the test of the empty choice compares the complete
        // list of messages.
        zr::ZrUiScript::ClearRecords();
        page.SetMapDataRect(zr::model::D2DBox(0, 100, 0, 50));
        for (const char* name : {"A", "B", "C", "D"}) {
            auto g = std::make_unique<CBaseGroup>();
            g->SetViewName(zr::model::kViewData);
            page.AddGroupToView(QString::fromLatin1(name), std::move(g), true);
        }
    }
    // The runner is dropped first because its lambda holds references to local variables of the
    // finished test. Waiting for the clearing happens here, while `page` still exists; members are
    // destroyed after TearDown().
    void TearDown() override
    {
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        CBaseGroup::WaitForClearing();
    }
    const CBaseGroup* layer(const char* name) const { return page.FindGroup(QString::fromLatin1(name)); }
    // An empty MaskPolygons is enough: having a mask object is what makes a layer count as masked,
    // and SetMask(nullptr) takes that away again.
    void giveMask(const char* name)
    {
        page.FindGroup(QString::fromLatin1(name))->SetMask(std::make_unique<zr::model::MaskPolygons>());
    }
    // The layer names of a list, top to bottom (entries are "view/name").
    static QStringList names(const QListWidget* list)
    {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->text().section(QLatin1Char('/'), -1);
        return out;
    }
    // Sets the state of every row, so rows highlighted by an earlier step are cleared when they
    // are not wanted now.
    static void highlight(QListWidget* list, const QStringList& wanted)
    {
        for (int r = 0; r < list->count(); ++r)
            list->item(r)->setSelected(wanted.contains(list->item(r)->text().section(QLatin1Char('/'), -1)));
    }

    zr::model::ZrBasemap page;
};

TEST_F(GroupSelection, MovesKeepTheOrderAndAppendAtTheEnd)
{
    mask::CDlgGroupSelection dlg;
    dlg.SetMap(&page);
    // The map and the choice have to be set before Initialize(), which builds both lists from
    // them.
    dlg.SetChosen({layer("C")});
    dlg.Initialize();
    EXPECT_EQ(dlg.UnselectedList()->item(0)->text(), QStringLiteral("%1/A").arg(layer("A")->GetViewName()));
    // One move and the lists expected after it. `move` is null for the starting state, and `from`
    // is null where no highlight is needed because the whole list moves.
    struct Step {
        const char* what;
        void (mask::CDlgGroupSelection::*move)();
        QListWidget* from;
        QStringList highlighted;
        QStringList left;
        QStringList right;
    };
    const QStringList none;
    // The steps share one dialog, so each expectation builds on the one before. Removing C from C,
    // B, D puts it behind A on the left, and ">>" then appends A, C to B, D. The lists keep the
    // order of the moves and don't return to map order: "<<" leaves A, B, D, C on the left.
    const Step steps[] = {
        {"start", nullptr, nullptr, none, {"A", "B", "D"}, {"C"}},
        {"> B and D", &mask::CDlgGroupSelection::OnAdd, dlg.UnselectedList(), {"B", "D"}, {"A"}, {"C", "B", "D"}},
        {"< C", &mask::CDlgGroupSelection::OnRemove, dlg.SelectedList(), {"C"}, {"A", "C"}, {"B", "D"}},
        {">>", &mask::CDlgGroupSelection::OnAddAll, nullptr, none, none, {"B", "D", "A", "C"}},
        {"< A", &mask::CDlgGroupSelection::OnRemove, dlg.SelectedList(), {"A"}, {"A"}, {"B", "D", "C"}},
        {"<<", &mask::CDlgGroupSelection::OnRemoveAll, nullptr, none, {"A", "B", "D", "C"}, none},
        {">> again", &mask::CDlgGroupSelection::OnAddAll, nullptr, none, none, {"A", "B", "D", "C"}},
        {"< B", &mask::CDlgGroupSelection::OnRemove, dlg.SelectedList(), {"B"}, {"B"}, {"A", "D", "C"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.from)
            highlight(s.from, s.highlighted);
        if (s.move)
            (dlg.*s.move)();
        EXPECT_EQ(names(dlg.UnselectedList()), s.left);
        EXPECT_EQ(names(dlg.SelectedList()), s.right);
    }
    ASSERT_TRUE(dlg.OnOK());
    // The result follows the right list, so D comes before C although the map has C first. B was
    // moved back and is missing.
    EXPECT_EQ(dlg.Chosen(), (std::vector<const CBaseGroup*>{layer("A"), layer("D"), layer("C")}));
}

TEST_F(GroupSelection, MaskedOnlyOffersMaskedLayersAndStillShowsThePreChosen)
{
    struct Case {
        const char* what;
        std::vector<const char*> masked;
        std::vector<const char*> preChosen;
        QStringList left;
        QStringList right;
    };
    // In the last case A has no mask but is pre-chosen, so it shows on the right. D is masked and
    // pre-chosen and appears on the right alone, not in both lists. C is neither and appears
    // nowhere, which leaves B on the left.
    const Case cases[] = {
        {"no masked layer", {}, {}, {}, {}},
        {"two masked", {"B", "D"}, {}, {"B", "D"}, {}},
        {"pre-chosen without mask", {"B", "D"}, {"A", "D"}, {"B"}, {"A", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the page, so masks given by the previous one are removed first.
        for (const char* name : {"A", "B", "C", "D"})
            page.FindGroup(QString::fromLatin1(name))->SetMask(nullptr);
        for (const char* name : c.masked)
            giveMask(name);
        std::vector<const CBaseGroup*> pre;
        for (const char* name : c.preChosen)
            pre.push_back(layer(name));
        mask::CDlgGroupSelection dlg;
        dlg.SetMap(&page);
        dlg.SetMaskedOnly(1);
        dlg.SetChosen(pre);
        dlg.Initialize();
        EXPECT_EQ(names(dlg.UnselectedList()), c.left);
        EXPECT_EQ(names(dlg.SelectedList()), c.right);
    }
}

TEST_F(GroupSelection, OkWithNothingChosenSaysSoAndStays)
{
    mask::CDlgGroupSelection dlg;
    dlg.SetMap(&page);
    dlg.SetChosen({layer("B")});
    dlg.Initialize();
    dlg.OnRemoveAll();
    // Accepted is 1 and Rejected is 0, so -1 is a value that closing the dialog would overwrite.
    // Finding it afterwards shows that accept() did not close.
    dlg.setResult(-1);
    dlg.accept();
    EXPECT_EQ(dlg.result(), -1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Please select at least one column of data!")});
    // The right list is empty by now, but Chosen() still gives the layer set at the start: a
    // refused OK doesn't replace the choice.
    EXPECT_EQ(dlg.Chosen(), (std::vector<const CBaseGroup*>{layer("B")}));
}

// B has no mask and is not offered. The runner stands in for the modal loop and works the chooser
// twice, first accepting and then cancelling.
TEST_F(GroupSelection, MaskDialogSelectStartsOnItsListAndTakesTheChoice)
{
    giveMask("A");
    giveMask("C");
    giveMask("D");
    mask::CDlgGroupMaskClear clear(&page);
    clear.LayerList()->setCurrentIndex(2);
    ASSERT_TRUE(clear.SelectButton()->isEnabled());

    // First "Select": nothing chosen yet; C and A go right, in that order.
    QStringList offered, preChosen;
    // The runner captures this by reference, so changing it later switches the same lambda from
    // accepting to cancelling.
    bool ok = true;
    zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
        auto* chooser = qobject_cast<mask::CDlgGroupSelection*>(&d);
        ASSERT_NE(chooser, nullptr);
        offered = names(chooser->UnselectedList());
        preChosen = names(chooser->SelectedList());
        if (!ok) {
            // The right list is emptied before cancelling, so a dialog that took over the lists in
            // spite of Cancel would lose C and A.
            chooser->OnRemoveAll();
            chooser->reject();
            return;
        }
        // Added one at a time to get C before A. Highlighting both at once would move them in list
        // order, A then C.
        for (const char* name : {"C", "A"}) {
            highlight(chooser->UnselectedList(), {QString::fromLatin1(name)});
            chooser->OnAdd();
        }
        chooser->accept();
    });
    clear.SelectButton()->click();
    EXPECT_EQ(offered, (QStringList{"A", "C", "D"}));
    EXPECT_TRUE(preChosen.isEmpty());
    EXPECT_EQ(clear.Selection(), (QStringList{"C", "A"}));
    EXPECT_EQ(clear.LayerList()->currentIndex(), 0); // back to "List Selection"

    // Again: it starts on that list; Cancel keeps it.
    ok = false;
    // Moved off entry 0 so that the check below can tell Cancel, which leaves the entry alone,
    // from an accepted choice, which goes back to 0.
    clear.LayerList()->setCurrentIndex(1);
    clear.SelectButton()->click();
    // C and A start on the right this time, so D is the one masked layer left to offer.
    EXPECT_EQ(offered, QStringList{"D"});
    EXPECT_EQ(preChosen, (QStringList{"C", "A"}));
    EXPECT_EQ(clear.Selection(), (QStringList{"C", "A"}));
    EXPECT_EQ(clear.LayerList()->currentIndex(), 1);

    // Entry 0 makes the selected list the target, and OnOK() hands it over in the order chosen, C
    // before A.
    clear.LayerList()->setCurrentIndex(0);
    ASSERT_TRUE(clear.OnOK());
    EXPECT_EQ(clear.Targets(), (QStringList{"C", "A"}));
}

} // namespace
