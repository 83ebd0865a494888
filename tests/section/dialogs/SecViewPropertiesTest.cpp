// "Section Map Properties", "Section Group Properties" and "Section View
// Properties": what they show, what OK accepts, and what the page holds
// after the step that follows OK.
#include "section/dialogs/CDlgSecItemSet.h"
#include "section/dialogs/CDlgSecProperty.h"
#include "section/dialogs/CDlgViewSet.h"
#include "section/dialogs/SectionViewProperties.h"

#include "SecDialogTestPage.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrLayerTree;
using zr::model::ZrMemoryLayerTree;
using zr::model::ZrTreeItem;
using zr::test::AddPointLayer;

namespace {

using SecViewProperties = zr::test::SecDialogTest;

// Takes the sides in the order of D2DBox's constructor, both x values before both y values.
// Swapping the middle two arguments would still compile.
void ExpectBox(const D2DBox& box, double xmin, double xmax, double ymin, double ymax)
{
    EXPECT_DOUBLE_EQ(box.xmin, xmin);
    EXPECT_DOUBLE_EQ(box.xmax, xmax);
    EXPECT_DOUBLE_EQ(box.ymin, ymin);
    EXPECT_DOUBLE_EQ(box.ymax, ymax);
}

// The names of the items under item, in order.
QStringList ChildTexts(const ZrLayerTree& tree, ZrTreeItem item)
{
    // Lists one level, in tree order and unsorted; a null item stands for the top of the tree.
    QStringList texts;
    for (ZrTreeItem child = item ? tree.GetChildItem(item) : tree.GetRootItem(); child;
         child = tree.GetNextSiblingItem(child))
        texts << tree.GetItemText(child);
    return texts;
}

// Looks at one level only and returns the first item whose text matches exactly, or null. Callers
// that do not know the level have to ask once for each.
ZrTreeItem FindChild(const ZrLayerTree& tree, ZrTreeItem parent, const QString& text)
{
    for (ZrTreeItem child = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); child;
         child = tree.GetNextSiblingItem(child)) {
        if (tree.GetItemText(child) == text)
            return child;
    }
    return nullptr;
}

// The page keeps its paper size in centimetres, so 29.7 by 21.05 is shown as 297 X 210.5. A
// decimal appears only where there is one, and a zero height is written as 0, not left blank.
TEST_F(SecViewProperties, MapPropertiesShowThePaperInMillimetres)
{
    struct Case {
        double width, height;
        const char* shown;
    } cases[] = {
        {29.7, 21.0, "297 X 210"},
        {29.7, 21.05, "297 X 210.5"},
        {21.0, 29.7, "210 X 297"},
        {10.0, 0.0, "100 X 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The current setup is copied and just the two lengths are changed, so the paper name
        // stays "A4" for the check below.
        zr::model::PageSetupParam paper = s.page->GetPageSetup();
        paper.dWidth = c.width;
        paper.dHeight = c.height;
        s.page->SetPageSetup(paper);
        CDlgSecProperty dialog;
        dialog.m_pDoc = s.doc.get();
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.PaperSizeEdit()->text().toStdString(), c.shown);
        // The member and the edit box must hold the same text, since either may be read after
        // opening.
        EXPECT_EQ(dialog.m_strPaperSize.toStdString(), c.shown);
        EXPECT_EQ(dialog.PathEdit()->text(), QStringLiteral("/maps/Survey.zsec"));
        EXPECT_EQ(dialog.PaperEdit()->text(), QStringLiteral("A4"));
        EXPECT_EQ(dialog.CreateTimeEdit()->text(), s.doc->GetCreationTime());
        EXPECT_FALSE(dialog.CreateTimeEdit()->text().isEmpty());
        EXPECT_TRUE(dialog.PathEdit()->isReadOnly());
    }

    // Without a document the dialog still opens, with its fields blank.
    CDlgSecProperty empty;
    empty.OnInitDialog();
    for (QLineEdit* edit : {empty.PathEdit(), empty.CreateTimeEdit(), empty.PaperEdit(), empty.PaperSizeEdit()})
        EXPECT_TRUE(edit->text().isEmpty());
}

// The four sides as typed, whether OK takes them, and the rectangle the
// group view then has.
TEST_F(SecViewProperties, GroupRangeIsOrderedAndMustHaveArea)
{
    // Opposite sides may be typed in either order. In the first row Left 10 and Right 2 become x
    // from 2 to 10, while Up 3 and Down 9 are already in order. The smallest accepted width lies
    // above 0.0001 and at or below 0.001.
    struct Case {
        const char* up;
        const char* left;
        const char* down;
        const char* right;
        bool accepted;
        bool rangeMessage; // refused with "The set range is NULL!" (else by the input check)
        D2DBox stored;
    } cases[] = {
        {"3", "10", "9", "2", true, false, D2DBox(2, 10, 3, 9)}, // Left above Right
        {"9", "2", "3", "10", true, false, D2DBox(2, 10, 3, 9)}, // Up below Down
        {"4", "2", "4", "10", false, true, D2DBox()},           // Up equal to Down
        {"3", "5", "9", "5", false, true, D2DBox()},            // Left equal to Right
        {"3", "5", "9", "5.0001", false, true, D2DBox()},       // 1e-4 wide is no width
        {"3", "5", "9", "5.001", true, false, D2DBox(5, 5.001, 3, 9)},
        {"3", "5", "nine", "8", false, false, D2DBox()},        // not a number
        {"3", "5", "9", "", false, false, D2DBox()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.up) + " " + c.left + " " + c.down + " " + c.right);
        // A fresh page for each row, because accepted rows change the group's rectangle and the
        // next row would start from that.
        zr::test::SecDialogPage page = zr::test::MakeSecDialogPage();
        const D2DBox before = page.page->GetViewById(page.groupA)->rcView;
        // Forgets the messages of earlier rows, so the count of one checked below belongs to this
        // row.
        zr::ZrUiScript::ClearRecords();
        CDlgViewSet dialog;
        // The view's values go into the dialog's fields first; OnInitDialog then shows them. Text
        // typed before that call would be overwritten.
        zr::section::LoadViewSet(dialog, *page.page->GetViewById(page.groupA));
        dialog.OnInitDialog();
        dialog.UpEdit()->setText(QString::fromLatin1(c.up));
        dialog.LeftEdit()->setText(QString::fromLatin1(c.left));
        dialog.DownEdit()->setText(QString::fromLatin1(c.down));
        dialog.RightEdit()->setText(QString::fromLatin1(c.right));
        // An assertion that stops the test, since the two branches below make sense only if OK
        // answered as expected.
        ASSERT_EQ(dialog.OnBnClickedOk(), c.accepted);
        if (!c.accepted) {
            const QStringList shown = zr::ZrUiScript::ShownMessages();
            ASSERT_EQ(shown.size(), 1);
            // Compares two truth values, so one line covers both refusals: the range message must
            // appear when expected and must be absent when the input check refused. The input
            // check's own wording is left open.
            EXPECT_EQ(shown.front() == QStringLiteral("The set range is NULL!"), c.rangeMessage);
            // A refused OK leaves the page's rectangle as it was.
            const D2DBox now = page.page->GetViewById(page.groupA)->rcView;
            ExpectBox(now, before.xmin, before.xmax, before.ymin, before.ymax);
            continue;
        }
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
        // OK only fills the dialog's fields. The page changes here, in the separate step that
        // takes the values out of the dialog.
        ASSERT_TRUE(zr::section::ApplyViewSet(*page.page, page.doc.get(), page.groupA,
                                              zr::section::ViewSetFromDialog(dialog)));
        ExpectBox(page.page->GetViewById(page.groupA)->rcView, c.stored.xmin, c.stored.xmax, c.stored.ymin,
                  c.stored.ymax);
        EXPECT_TRUE(page.doc->IsModified());
    }
}

TEST_F(SecViewProperties, GroupOrderOutsideTheButtonsOpensUnchosenAndIsStoredVertical)
{
    ParentName* group = s.page->GetViewById(s.groupA);
    // The buttons stand for 0 to 2, so 5 matches none of them and the dialog opens with no order
    // chosen.
    group->nLayout = 5;
    CDlgViewSet dialog;
    zr::section::LoadViewSet(dialog, *group);
    dialog.OnInitDialog();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dialog.LayoutRadio(i)->isChecked()) << i;
    EXPECT_TRUE(dialog.CoaxialCheck()->isEnabled());
    ASSERT_TRUE(dialog.OnBnClickedOk());
    // OK with no button chosen turns the unknown 5 into 1, and the step after OK writes that 1 to
    // the view. A value outside the range therefore does not survive the dialog.
    EXPECT_EQ(dialog.m_nLayout, 1);
    ASSERT_TRUE(zr::section::ApplyViewSet(*s.page, s.doc.get(), s.groupA, zr::section::ViewSetFromDialog(dialog)));
    EXPECT_EQ(s.page->GetViewById(s.groupA)->nLayout, 1);

    // A chosen order is stored; "Coaxial" is offered to section groups only.
    CDlgViewSet grid;
    zr::section::LoadViewSet(grid, *group);
    // Overrides the loaded kind before OnInitDialog, which decides there whether "Coaxial" can be
    // used.
    grid.m_nKind = zr::model::kViewKindPlan;
    grid.OnInitDialog();
    EXPECT_TRUE(grid.LayoutRadio(1)->isChecked());
    EXPECT_FALSE(grid.CoaxialCheck()->isEnabled());
    // Choosing another button must win over the loaded value: the view holds 1, and after OK the
    // dialog holds 2.
    grid.LayoutRadio(2)->setChecked(true);
    ASSERT_TRUE(grid.OnBnClickedOk());
    EXPECT_EQ(grid.m_nLayout, 2);
}

// A rename touches three places: the view, the view name held by its layers and the tree item. The
// test compares them after the rename and after Undo.
TEST_F(SecViewProperties, GroupRenamedThroughPropertiesKeepsTreeAndLayersAfterRebuild)
{
    ZrMemoryLayerTree tree;
    s.doc->SetLayerTree(&tree);
    s.doc->AttachLayerTree();
    // A layer directly in the group, beside section A1, so that both kinds of child can be looked
    // for under the renamed item.
    AddPointLayer(*s.page, s.groupA, QStringLiteral("Axis"));
    s.page->RebuildLayerTree(false);

    CDlgViewSet dialog;
    zr::section::LoadViewSet(dialog, *s.page->GetViewById(s.groupA));
    dialog.OnInitDialog();
    dialog.NameEdit()->setText(QStringLiteral("North"));
    ASSERT_TRUE(dialog.OnBnClickedOk());
    ASSERT_TRUE(zr::section::ApplyViewSet(*s.page, s.doc.get(), s.groupA, zr::section::ViewSetFromDialog(dialog)));

    // Called first without and then with a rebuild. The order matters: a rebuild makes the tree
    // afresh from the page and would hide an item that the rename had left stale.
    auto expectConsistent = [&](const QString& name, const QString& other, bool rebuild) {
        SCOPED_TRACE(rebuild ? "after a rebuild" : "as left");
        if (rebuild)
            s.page->RebuildLayerTree(false);
        const QStringList top = ChildTexts(tree, nullptr);
        ZrTreeItem mainItem = FindChild(tree, nullptr, QStringLiteral("Survey"));
        // The group may sit under the "Survey" item or beside it, so both levels are joined before
        // counting. The new name must occur once and the old one not at all.
        const QStringList views = mainItem ? ChildTexts(tree, mainItem) + top : top;
        EXPECT_EQ(views.count(name), 1) << views.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(views.count(other), 0) << views.join(QLatin1Char(',')).toStdString();
        ZrTreeItem groupItem = FindChild(tree, nullptr, name);
        // The second level is searched only if the top has no such item, for the same reason.
        if (!groupItem && mainItem)
            groupItem = FindChild(tree, mainItem, name);
        ASSERT_NE(groupItem, nullptr);
        EXPECT_TRUE(ChildTexts(tree, groupItem).contains(QStringLiteral("Axis")));
        EXPECT_TRUE(ChildTexts(tree, groupItem).contains(QStringLiteral("A1")));
        zr::model::CBaseGroup* axis = s.page->FindGroupInView(QStringLiteral("Axis"), s.groupA);
        ASSERT_NE(axis, nullptr);
        // If the layer kept the old view name, a rebuild could no longer place it under the
        // renamed group.
        EXPECT_EQ(axis->GetViewName(), name);
        EXPECT_EQ(s.page->GetViewById(s.groupA)->strName, name);
    };
    expectConsistent(QStringLiteral("North"), QStringLiteral("A"), false);
    expectConsistent(QStringLiteral("North"), QStringLiteral("A"), true);
    s.page->GetHistory()->Undo();
    expectConsistent(QStringLiteral("A"), QStringLiteral("North"), false);
    expectConsistent(QStringLiteral("A"), QStringLiteral("North"), true);
    // Detaches the local tree from the document, which outlives this test.
    ZrLayerTree* none = nullptr;
    s.doc->SetLayerTree(none);
}

// Builds the result by hand instead of going through the dialog, so the step after OK is tested
// alone.
TEST_F(SecViewProperties, GroupPropertiesAreOneUndoStep)
{
    const int records = s.page->GetHistory()->GetCount();
    const D2DBox a1Before = s.page->GetViewById(s.a1)->rcView;
    zr::section::ViewSetResult result;
    result.name = QStringLiteral("A");
    result.coaxial = true;
    result.rect = D2DBox(3, 13, 4, 9);
    result.layout = 0;
    ASSERT_TRUE(zr::section::ApplyViewSet(*s.page, s.doc.get(), s.groupA, result));
    // The group's rectangle and flag and its section's rectangle all change, yet the history grows
    // by one record.
    EXPECT_EQ(s.page->GetHistory()->GetCount(), records + 1);
    // The single section fills the new rectangle.
    ExpectBox(s.page->GetViewById(s.a1)->rcView, 3, 13, 4, 9);
    EXPECT_TRUE(s.page->GetViewById(s.groupA)->bCoaxial);
    s.page->GetHistory()->Undo();
    // One Undo has to restore the group and its section together; restoring just the group would
    // leave A1 outside the old layout.
    ExpectBox(s.page->GetViewById(s.groupA)->rcView, 2, 14, 2, 10);
    ExpectBox(s.page->GetViewById(s.a1)->rcView, a1Before.xmin, a1Before.xmax, a1Before.ymin, a1Before.ymax);
    EXPECT_FALSE(s.page->GetViewById(s.groupA)->bCoaxial);
    // An id without a view is reported as a failure.
    EXPECT_FALSE(zr::section::ApplyViewSet(*s.page, s.doc.get(), 999, result));
}

// Margins typed into a view 10 cm wide and 8 cm high: whether OK takes them,
// the message, and the margins the dialog then holds.
TEST_F(SecViewProperties, InnerMarginsMustLeaveHalfTheView)
{
    const char* lr = "The left and right boundary range is set too large!";
    const char* ud = "The upper and lower boundary range is set too large!";
    // Opposite margins must add up to less than half the side: 5 across and 4 down. Across, 2 +
    // 2.9 = 4.9 passes and 2 + 3 = 5 fails; down, 1 + 2.9 = 3.9 passes and 1 + 3 = 4 fails.
    // Negative input counts as 0, so -4 and 1 add up to 1.
    struct Case {
        const char* up;
        const char* left;
        const char* down;
        const char* right;
        const char* message; // null: accepted
        double held[4];      // up, left, down, right after OK
    } cases[] = {
        {"0", "2", "0", "2.9", nullptr, {0, 2, 0, 2.9}},
        {"0", "2", "0", "3", lr, {0, 2, 0, 3}},
        {"1", "-4", "1", "1", nullptr, {1, 0, 1, 1}},
        {"-1", "-4", "4", "6", lr, {0, 0, 4, 6}},
        {"1", "1", "2.9", "1", nullptr, {1, 1, 2.9, 1}},
        {"1", "1", "3", "1", ud, {1, 1, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.up) + " " + c.left + " " + c.down + " " + c.right);
        // Each row expects either one message or none, so those of the previous row must be gone.
        zr::ZrUiScript::ClearRecords();
        CDlgSecItemSet dialog;
        dialog.m_rcView = D2DBox(5, 15, 2, 10);
        dialog.OnInitDialog();
        dialog.MarginEdit(0)->setText(QString::fromLatin1(c.up));
        dialog.MarginEdit(1)->setText(QString::fromLatin1(c.left));
        dialog.MarginEdit(2)->setText(QString::fromLatin1(c.down));
        dialog.MarginEdit(3)->setText(QString::fromLatin1(c.right));
        EXPECT_EQ(dialog.OnBnClickedOk(), c.message == nullptr);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        // The whole list is compared. In the row with 4 down and 6 right both directions are too
        // large, but just the left and right message appears: that check comes first and ends OK.
        if (c.message)
            EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.message)});
        else
            EXPECT_TRUE(shown.isEmpty());
        // Holds for refused rows too: the typed values, with negatives already set to 0, are in
        // the fields before the limits are checked.
        EXPECT_DOUBLE_EQ(dialog.m_dMarginUp, c.held[0]);
        EXPECT_DOUBLE_EQ(dialog.m_dMarginLeft, c.held[1]);
        EXPECT_DOUBLE_EQ(dialog.m_dMarginDown, c.held[2]);
        EXPECT_DOUBLE_EQ(dialog.m_dMarginRight, c.held[3]);
    }
}

TEST_F(SecViewProperties, DisplayEnablesBorderColourAndKeepsTheColour)
{
    CDlgSecItemSet dialog;
    zr::section::LoadSecItemSet(dialog, *s.page->GetViewById(s.plan));
    // Set after loading and before OnInitDialog, so the button starts with this colour instead of
    // the view's own.
    dialog.m_clrFrame = 0x00FF00;
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.FrameColorButton()->isEnabled());
    // The indices run up, left, down, right as for the margins. The plan spans 2 to 14 and 11 to
    // 19, so Left shows 2 and Down shows 19, the larger y: y grows down the page.
    EXPECT_EQ(dialog.RangeEdit(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.RangeEdit(2)->text(), QStringLiteral("19"));
    EXPECT_TRUE(dialog.RangeEdit(0)->isReadOnly());
    // click() toggles the box and emits its signals as a user's click would, so the enabling of
    // the button is tested through the dialog's own wiring.
    dialog.ShowFrameCheck()->click();
    EXPECT_FALSE(dialog.FrameColorButton()->isEnabled());
    EXPECT_EQ(dialog.m_bShowFrame, 0);
    // Switching the frame off disables the button but keeps the colour in the field and on the
    // button, so switching it on again loses nothing.
    EXPECT_EQ(dialog.m_clrFrame, 0x00FF00u);
    EXPECT_EQ(dialog.FrameColorButton()->ShownColor(), 0x00FF00u);
    dialog.ShowFrameCheck()->click();
    EXPECT_TRUE(dialog.FrameColorButton()->isEnabled());

    zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 255));
    dialog.OnFrameColor();
    // Pure blue becomes 0xFF0000: colours are stored with blue in the high byte and red in the low
    // one. The green used above reads the same either way and could not show this.
    EXPECT_EQ(dialog.m_clrFrame, 0xFF0000u);
}

TEST_F(SecViewProperties, ViewPropertiesRenameAndRescaleTheLayers)
{
    zr::model::CBaseGroup* roads = s.page->FindGroupInView(QStringLiteral("Roads"), s.plan);
    ASSERT_NE(roads, nullptr);
    // The point is put at the middle of the plan, x halfway from 2 to 14 and y halfway from 11 to
    // 19, so the later results are easy to work out.
    roads->GetPoint(0)->x = 8.0;
    roads->GetPoint(0)->y = 15.0;

    // Only the name: the layer stays where it is.
    zr::section::SecItemSetResult result;
    result.name = QStringLiteral("Roads map");
    result.showFrame = false;
    result.frameColor = 0x123456;
    result.margins = D2DBox(0, 0, 0, 0);
    ASSERT_TRUE(zr::section::ApplySecItemSet(*s.page, s.doc.get(), s.plan, result));
    const ParentName* plan = s.page->GetViewById(s.plan);
    EXPECT_EQ(plan->strName, QStringLiteral("Roads map"));
    EXPECT_FALSE(plan->bShowFrame);
    EXPECT_EQ(plan->clrFrame, 0x123456);
    // The layer is looked up again after each change or Undo, so the test does not depend on the
    // old pointer staying valid.
    roads = s.page->FindGroupInView(QStringLiteral("Roads"), s.plan);
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->GetViewName(), QStringLiteral("Roads map"));
    EXPECT_DOUBLE_EQ(roads->GetPoint(0)->x, 8.0);
    EXPECT_DOUBLE_EQ(roads->GetPoint(0)->y, 15.0);
    EXPECT_TRUE(s.doc->IsModified());

    // Margins of 1 cm left and 2 cm up on the 12 x 8 view (2..14, 11..19):
    // the point at the middle goes to the middle of the inner frame.
    result.margins = D2DBox(1, 0, 2, 0);
    ASSERT_TRUE(zr::section::ApplySecItemSet(*s.page, s.doc.get(), s.plan, result));
    roads = s.page->FindGroupInView(QStringLiteral("Roads"), s.plan);
    EXPECT_DOUBLE_EQ(roads->GetPoint(0)->x, 8.5);
    EXPECT_DOUBLE_EQ(roads->GetPoint(0)->y, 16.0);
    // Steps back over the margins alone, since each apply is its own record. The points must
    // return along with the margin values.
    s.page->GetHistory()->Undo();
    roads = s.page->FindGroupInView(QStringLiteral("Roads"), s.plan);
    EXPECT_DOUBLE_EQ(roads->GetPoint(0)->x, 8.0);
    EXPECT_DOUBLE_EQ(roads->GetPoint(0)->y, 15.0);
    EXPECT_DOUBLE_EQ(s.page->GetViewById(s.plan)->dLeftMargin, 0.0);
}

// Which dialog opens depends on the view: a section group gets one, a section and a plan share
// another, and the main view has none here.
TEST_F(SecViewProperties, PropertiesByKind)
{
    std::vector<QString> titles;
    // Notes the title of each dialog shown and cancels it, so the titles prove which dialog opened
    // and in what order.
    zr::ZrModalDialog::SetRunner([&titles](QDialog& dialog) {
        titles.push_back(dialog.windowTitle());
        return int(QDialog::Rejected);
    });
    using zr::section::ViewPropertiesOutcome;
    EXPECT_EQ(zr::section::RunViewProperties(*s.page, s.doc.get(), s.mainId), ViewPropertiesOutcome::NotHandled);
    EXPECT_EQ(zr::section::RunViewProperties(*s.page, s.doc.get(), s.groupB), ViewPropertiesOutcome::Cancelled);
    EXPECT_EQ(zr::section::RunViewProperties(*s.page, s.doc.get(), s.b1), ViewPropertiesOutcome::Cancelled);
    EXPECT_EQ(zr::section::RunViewProperties(*s.page, s.doc.get(), s.plan), ViewPropertiesOutcome::Cancelled);
    // An unknown id is answered like the main view. Neither opens a dialog, which is why five
    // calls leave three titles.
    EXPECT_EQ(zr::section::RunViewProperties(*s.page, s.doc.get(), 999), ViewPropertiesOutcome::NotHandled);
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Section Group Properties"),
                                            QStringLiteral("Section View Properties"),
                                            QStringLiteral("Section View Properties")}));
    // Cancelling must leave the document unmarked, so merely looking at properties does not make
    // it count as changed.
    EXPECT_FALSE(s.doc->IsModified());
}

} // namespace
