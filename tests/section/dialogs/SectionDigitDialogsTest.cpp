// Digitising outlines on sections and saving them: what a capture proposes,
// what Add, Modify and Delete refuse and what they do to the page's layers,
// the right button's choices, and which outlines the save dialogs write.
#include "SecDialogTestPage.h"

#include "TestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapContextMenu.h"
#include "map/view/MapMenuPopup.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSecCreateOutline.h"
#include "section/dialogs/CDlgSecSaveOutline.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionDigitItems.h"
#include "section/layers/SectionLayerTypes.h"
#include "section/layers/SectionOutlineExport.h"
#include "section/layers/SectionOutlineFiles.h"
#include "section/view/CDlgSecView.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPoint>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace section_digit_dialog_tests {

using namespace zr;
using model::D2DBox;
using model::D2DPoint;
using section::CSectionPolygon;
using section::SectionOutlineKind;

// An empty section over distances 0..100 and values 10..60 in `plot`, its
// line running east from (500000, 3000000).
section::CSectionNull* AddSection(model::ZrSecBasemap& page, int viewId, const D2DBox& plot)
{
    // Builds the layer in full before the page gets it: frame, stations and one polygon along the
    // plot's edge, so the section already has an extent when AddGroup takes it over.
    auto layer = std::make_unique<section::CSectionNull>();
    layer->Frame.PlotRect = plot;
    layer->Frame.DataXMin = layer->Frame.HorzStart = 0.0;
    layer->Frame.DataXMax = layer->Frame.HorzEnd = 100.0;
    layer->Frame.DataYMin = 10.0;
    layer->Frame.DataYMax = 60.0;
    // A scale of 0.1 gives page units per data unit: 100 of distance times 0.1 fills the 10 wide
    // plots used here, while the 50 of value takes 5 of their 6 units of height. A page point
    // converts back as (x - xmin) / 0.1 and 10 + (y - ymin) / 0.1.
    layer->Frame.ScaleX = layer->Frame.HorzFactor = 0.1;
    layer->Frame.ScaleY = 0.1;
    // Each station is map x, map y and distance along the line. The two are 100 apart in x and in
    // distance, so distance d lies at x = 500000 + d with y unchanged; the save test counts on
    // this.
    layer->Geometry.Stations = {{500000.0, 3000000.0, 0.0}, {500100.0, 3000000.0, 100.0}};
    // The section's extent is that of what it draws: its plot's outline.
    auto outline = std::make_unique<model::D2Polyline>();
    // The four corners run from the lower left through the lower right, upper right and upper
    // left; the first is not repeated at the end.
    for (const D2DPoint& p : {D2DPoint{plot.xmin, plot.ymin}, D2DPoint{plot.xmax, plot.ymin},
                              D2DPoint{plot.xmax, plot.ymax}, D2DPoint{plot.xmin, plot.ymax}})
        outline->AddPoint(p.x, p.y);
    auto border = std::make_unique<model::D2PolygonFeature>();
    border->pageUnits = true;
    border->AddPart(std::move(outline));
    layer->AddPolygon(std::move(border));
    // The page takes ownership of the layer, and the pointer returned is only borrowed from it.
    // The cast holds because the group added is the CSectionNull built above.
    return static_cast<section::CSectionNull*>(page.AddGroup(QStringLiteral("Section"), std::move(layer),
                                                            page.GetViewById(viewId)->strName, viewId, false));
}

// Base 2 wide with the tip 2 above its middle: Triangle(5, 4) is (5, 4), (7, 4), (6, 6), which
// lies inside A1's plot, and Triangle(20, 4) lies inside B1's.
std::vector<D2DPoint> Triangle(double x, double y) { return {{x, y}, {x + 2, y}, {x + 1, y + 2}}; }

// Sections in A1 and B1; B2 has none.
class SectionDigitDialog : public test::SecDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the page and the view ids in s are used right below.
        test::SecDialogTest::SetUp();
        // The history copies a layer it records through its type's class.
        section::RegisterSectionLayerGroupTypes();
        // The box takes xmin, xmax, ymin, ymax. A1's plot spans x 3 to 13 and B1's x 16 to 26,
        // both y 3 to 9, so the x of a point inside a plot tells which section a test aims at.
        sectionA1 = AddSection(*s.page, s.a1, D2DBox(3, 13, 3, 9));
        sectionB1 = AddSection(*s.page, s.b1, D2DBox(16, 26, 3, 9));
    }

    // A dialog of `kind` over the page, started.
    template <class Dialog>
    std::unique_ptr<Dialog> Open()
    {
        // The page must be set before OnInitDialog, because that call fills the dialog's list from
        // the outlines already in the page's layers.
        auto dialog = std::make_unique<Dialog>();
        dialog->m_pSecMap = s.page;
        dialog->OnInitDialog();
        return dialog;
    }

    // A capture completed with `points`, the first deciding the section.
    static void Capture(CDlgSecCreateOutline& dialog, const std::vector<D2DPoint>& points)
    {
        // Only the first point is put to the dialog as a capture would do it; the others arrive
        // with the completed list. A failed ASSERT leaves just this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(dialog.AcceptCapturePoint(points.front(), true));
        dialog.OnCaptureCompleted(points);
    }

    // Both layers belong to the page; these pointers serve for comparison and must not be deleted.
    section::CSectionNull* sectionA1 = nullptr;
    section::CSectionNull* sectionB1 = nullptr;
};

// The first point picks the section and is refused outside every plot. Of the refused points,
// (2.5, 2.5) is below and left of A1's plot, (14.5, 5) lies in the gap between x 13 and 16, and
// (20, 12) is above B1's plot, which ends at y 9.
TEST_F(SectionDigitDialog, FirstPointMustFallInALineSection)
{
    auto dialog = Open<CDlgSecCreateLine>();
    // The views' frames and the page outside the sections are not taken.
    for (const D2DPoint p : {D2DPoint{2.5, 2.5}, D2DPoint{14.5, 5.0}, D2DPoint{20.0, 12.0}})
        EXPECT_FALSE(dialog->AcceptCapturePoint(p, true)) << p.x << "," << p.y;
    // A refused first point leaves no section chosen.
    EXPECT_EQ(dialog->m_pRefLayer, nullptr);
    EXPECT_TRUE(dialog->AcceptCapturePoint({20, 5}, true));
    // x 20 falls within 16 to 26, so the accepted point makes B1's layer the reference.
    EXPECT_EQ(dialog->m_pRefLayer, sectionB1);
    // The later points may go anywhere.
    EXPECT_TRUE(dialog->AcceptCapturePoint({0.5, 0.5}, false));

    // A completed capture proposes the section of its first point.
    dialog->OnCaptureCompleted({{5, 4}, {25, 4}});
    // The last accepted first point was on B1, yet the proposal is A1: the completed list's own
    // first point (5, 4) decides, and the second point at x 25, over B1, does not matter.
    EXPECT_EQ(dialog->m_nViewId, s.a1);
    EXPECT_EQ(dialog->SectionMapEdit()->text(), QStringLiteral("A->A1"));
    EXPECT_EQ(dialog->NodeCountEdit()->text(), QStringLiteral("2"));
}

TEST_F(SectionDigitDialog, NameProposalSkipsTakenNumbers)
{
    // The two outlines go straight into B1's layer without a dialog, with the numbers 1 and 3
    // taken and the second name in lower case. The group is set to the name so that the two differ
    // in group too.
    for (const char* name : {"Section Polyline_1", "section polyline_3"}) {
        section::SectionDigitItem item;
        item.name = QString::fromLatin1(name);
        item.group = item.name;
        item.points = {{20, 4}, {22, 5}};
        ASSERT_EQ(section::AddSectionOutline(*s.page, s.b1, SectionOutlineKind::Polyline, item),
                  section::SectionDigitCheck::Ok);
    }
    auto lines = Open<CDlgSecCreateLine>();
    // The dialog opened afterwards finds both outlines in the page, which is what sets the start
    // of its number search.
    ASSERT_EQ(lines->m_vecItems.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(Capture(*lines, {{5, 4}, {6, 5}}));
    // The search starts at 3 (two items), which is taken in another case.
    EXPECT_EQ(lines->NameEdit()->text(), QStringLiteral("Section Polyline_4"));

    // Polygons are counted and named apart from polylines: with two polylines on the page and no
    // polygon, the first number is still 1.
    auto polygons = Open<CDlgSecCreatePolygon>();
    ASSERT_NO_FATAL_FAILURE(Capture(*polygons, Triangle(5, 4)));
    EXPECT_EQ(polygons->NameEdit()->text(), QStringLiteral("Polygon_1"));
}

TEST_F(SectionDigitDialog, GroupProposalsFollowTheGroupsListThenNumberTheRest)
{
    auto dialog = Open<CDlgSecCreateLine>();
    // Two groups known from section B1.
    for (const char* group : {"Top", "Base"}) {
        // Both captures use the same points, and both are accepted: equal geometry is no ground
        // for refusal, only names and groups are. The name is left as proposed, so it differs each
        // time.
        ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{20, 4}, {22, 5}}));
        dialog->GroupCombo()->setEditText(QString::fromLatin1(group));
        ASSERT_TRUE(dialog->OnBnClickedAdd());
    }
    // Each typed group joined the combo box once, in the order of the Adds; that order drives the
    // proposals below.
    ASSERT_EQ(dialog->GroupCombo()->count(), 2);

    // Three outlines on A1: the first group, the second, then "Group_3".
    QStringList proposed;
    // No group is typed here. A1 has none at first, so it is offered Top; with Top used, Base;
    // with both used, the number after the two known groups, hence Group_3.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{5, 4}, {6, 5}}));
        proposed << dialog->GroupCombo()->currentText();
        ASSERT_TRUE(dialog->OnBnClickedAdd());
    }
    EXPECT_EQ(proposed, (QStringList{QStringLiteral("Top"), QStringLiteral("Base"), QStringLiteral("Group_3")}));
    // Each went into A1's "Section Curve" layer at once.
    const CSectionPolygon* layer = section::FindSectionDigitLayer(*s.page, s.a1, SectionOutlineKind::Polyline);
    ASSERT_NE(layer, nullptr);
    // All three outlines share one layer, since a section has one layer for each kind of outline.
    EXPECT_EQ(layer->PolylineEntryCount(), 3);
    EXPECT_EQ(layer->LayerKind, CSectionPolygon::kPolylineLayer);
}

// One polygon is stored first, and each case then breaks a single rule against it. Names are
// compared over the whole page and groups within one section, both without regard to case.
TEST_F(SectionDigitDialog, AddRefusesTakenNamesTakenGroupsAndCommas)
{
    auto dialog = Open<CDlgSecCreatePolygon>();
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, Triangle(5, 4)));
    dialog->NameEdit()->setText(QStringLiteral("Clay"));
    dialog->GroupCombo()->setEditText(QStringLiteral("Unit"));
    ASSERT_TRUE(dialog->OnBnClickedAdd());

    // CLAY is refused from B1 although Clay is on A1, as a name counts for the whole page. The
    // group unit is refused at (6, 4) because that point is on A1 too, where Unit is in use.
    const struct {
        const char* name;
        const char* group;
        D2DPoint at;
        const char* message;
    } cases[] = {
        {"CLAY", "Other", {20, 4}, "Polygon(CLAY) already exists!"},
        {"Sand", "unit", {6, 4}, "A section can only create one polygon of group(unit)."},
        {"Sand,1", "Other", {20, 4}, "The name and the group name must not contain \",\"!"},
        {"Sand", "Unit,2", {20, 4}, "The name and the group name must not contain \",\"!"},
    };
    for (const auto& c : cases) {
        // Clearing the records lets the comparison below demand exactly one message for each
        // refusal.
        ZrUiScript::ClearRecords();
        ASSERT_NO_FATAL_FAILURE(Capture(*dialog, Triangle(c.at.x, c.at.y)));
        dialog->NameEdit()->setText(QString::fromLatin1(c.name));
        dialog->GroupCombo()->setEditText(QString::fromLatin1(c.group));
        EXPECT_FALSE(dialog->OnBnClickedAdd()) << c.name;
        EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_EQ(dialog->m_vecItems.size(), 1u) << c.name;
    }
    // The page kept the one polygon; a group with a comma never became known.
    EXPECT_EQ(section::LoadSectionDigitItems(*s.page, SectionOutlineKind::Polygon).size(), 1u);
    // Unit,2 is refused before it can enter the list of known groups, so looking it up gives -1.
    EXPECT_EQ(section::FindDigitGroup(dialog->m_vecGroups, QStringLiteral("Unit,2")), -1);
    // A group typed in another case is the known group: not added again.
    EXPECT_EQ(section::FindDigitGroup(dialog->m_vecGroups, QStringLiteral("Other")), 1);
    // The list holds Unit and Other. Other is known even though both Adds that named it were
    // refused, so a refused outline can still leave its group behind.
    EXPECT_EQ(dialog->m_vecGroups.size(), 2u);
}

// Adding to a known group with a different colour brings up a question. Yes gives the group the
// new colour, No gives the outline the group's colour, so in both cases the two end up equal.
TEST_F(SectionDigitDialog, ColourQuestionYesKeepsTheNewColoursNoTakesTheGroups)
{
    // Colours are held with red in the lowest byte: QColor(255, 0, 0) becomes 0x0000FF. Green is
    // 0x00FF00 in either order.
    const struct {
        QMessageBox::StandardButton answer;
        std::int32_t groupFill;
        std::int32_t itemFill;
    } cases[] = {
        {QMessageBox::Yes, 0x0000FF, 0x0000FF},
        {QMessageBox::No, 0x00FF00, 0x00FF00},
    };
    for (const auto& c : cases) {
        auto dialog = std::make_unique<CDlgSecCreatePolygon>();
        dialog->m_pSecMap = s.page;
        dialog->OnInitDialog();
        ASSERT_NO_FATAL_FAILURE(Capture(*dialog, Triangle(5, 4)));
        // Both rounds work on the same page, so the answer's number goes into the names and groups
        // to keep the second round from meeting the first one's outlines.
        dialog->NameEdit()->setText(QStringLiteral("First %1").arg(int(c.answer)));
        dialog->GroupCombo()->setEditText(QStringLiteral("Group %1").arg(int(c.answer)));
        ZrUiScript::PushColorAnswer(QColor(0, 255, 0));
        dialog->OnBnClickedFillColor();
        ASSERT_TRUE(dialog->OnBnClickedAdd());

        // The same group on B1 with a red fill.
        ASSERT_NO_FATAL_FAILURE(Capture(*dialog, Triangle(20, 4)));
        dialog->NameEdit()->setText(QStringLiteral("Second %1").arg(int(c.answer)));
        // The group is typed in lower case and still matches, so its green fill replaces the
        // current one at once, before Add.
        dialog->GroupCombo()->setEditText(QStringLiteral("group %1").arg(int(c.answer)));
        EXPECT_EQ(dialog->m_clrFill, 0x00FF00) << "a known group brings its colours";
        ZrUiScript::PushColorAnswer(QColor(255, 0, 0));
        dialog->OnBnClickedFillColor();
        ZrUiScript::ClearRecords();
        // The answer has to be waiting before Add is called, as the question is asked inside it.
        ZrUiScript::PushMessageAnswer(c.answer);
        ASSERT_TRUE(dialog->OnBnClickedAdd());
        EXPECT_EQ(ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Tip!")});
        EXPECT_EQ(dialog->m_vecGroups.back().fillColor, c.groupFill);
        EXPECT_EQ(dialog->m_vecItems.back().fillColor, c.itemFill);
        const CSectionPolygon* layer = section::FindSectionDigitLayer(*s.page, s.b1, SectionOutlineKind::Polygon);
        ASSERT_NE(layer, nullptr);
        // The layer must hold the colour settled by the answer, not the red picked before the
        // question. The last entry is read because B1's layer still has the first round's polygon
        // in the second round.
        EXPECT_EQ(layer->PolygonFillColors.back(), c.itemFill);
    }
}

// Modify acts on the row clicked but stores the newest capture, so a capture on B1 takes the
// outline out of A1's layer and puts it into B1's.
TEST_F(SectionDigitDialog, ModifyAfterACaptureOnAnotherSectionMovesTheOutline)
{
    auto dialog = Open<CDlgSecCreateLine>();
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{5, 4}, {6, 5}}));
    ASSERT_TRUE(dialog->OnBnClickedAdd());
    const QString name = dialog->NameEdit()->text();

    dialog->OnClickItemList(0);
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{20, 4}, {21, 5}, {22, 4}}));
    // The capture has just put a newly proposed name in the box; writing the old one back makes
    // this a move without a rename. The row's own name does not count as taken.
    dialog->NameEdit()->setText(name);
    ASSERT_TRUE(dialog->OnBnClickedModify());

    ASSERT_EQ(dialog->m_vecItems.size(), 1u);
    EXPECT_EQ(dialog->m_vecItems[0].viewId, s.b1);
    EXPECT_EQ(dialog->m_vecItems[0].sectionMapName, QStringLiteral("B->B1"));
    // A1's layer stays on the page with no entries: emptying a layer does not remove it, so the
    // lookup still finds it.
    EXPECT_EQ(section::FindSectionDigitLayer(*s.page, s.a1, SectionOutlineKind::Polyline)->PolylineEntryCount(), 0);
    const CSectionPolygon* moved = section::FindSectionDigitLayer(*s.page, s.b1, SectionOutlineKind::Polyline);
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->PolylineEntryCount(), 1);
    EXPECT_EQ(moved->PolylineNames[0], name);
    // Three vertices show that the new capture replaced the two points of the first one.
    EXPECT_EQ(moved->PolylineItems()[0].vertices->GetCount(), 3);

    // Reopened, the dialog lists what the page holds.
    auto again = Open<CDlgSecCreateLine>();
    ASSERT_EQ(again->m_vecItems.size(), 1u);
    EXPECT_EQ(again->m_vecItems[0].viewId, s.b1);
    // Column 3 of the list shows the number of points.
    EXPECT_EQ(again->ItemList()->topLevelItem(0)->text(3), QStringLiteral("3"));
}

// The outlines in the layers of each section, as "view:name" in page order.
QStringList Outlines(const model::ZrSecBasemap& page, SectionOutlineKind kind)
{
    QStringList out;
    for (const section::SectionDigitItem& item : section::LoadSectionDigitItems(page, kind))
        out << QStringLiteral("%1:%2").arg(page.GetViewById(item.viewId)->strName, item.name);
    return out;
}

// Undo has to return the page to the state before each button press, whether the press made a
// layer, changed one or touched two.
TEST_F(SectionDigitDialog, EachChangeIsOneUndoStep)
{
    model::CSecHTYStack* history = s.page->GetHistory();
    ASSERT_NE(history, nullptr);
    auto dialog = Open<CDlgSecCreateLine>();
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{5, 4}, {6, 5}}));
    ASSERT_TRUE(dialog->OnBnClickedAdd()); // the layer made
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{7, 4}, {8, 5}}));
    ASSERT_TRUE(dialog->OnBnClickedAdd()); // the layer changed
    dialog->OnClickItemList(0);
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{20, 4}, {21, 5}}));
    // Without this the outline would take the name proposed by the capture, and the lists below
    // look for Section Polyline_1 on B1.
    dialog->NameEdit()->setText(QStringLiteral("Section Polyline_1"));
    ASSERT_TRUE(dialog->OnBnClickedModify()); // from A1 to B1
    // Row 1 is Section Polyline_2: the modified outline kept its place at row 0.
    dialog->OnClickItemList(1);
    ASSERT_TRUE(dialog->OnBnClickedDelete());
    const QStringList end{QStringLiteral("B1:Section Polyline_1")};
    ASSERT_EQ(Outlines(*s.page, SectionOutlineKind::Polyline), end);

    // Each entry is the page after one more undo: the delete, the move, the second Add, the first
    // Add. The move changes two layers, yet a single undo takes the outline back from B1 to A1.
    const QStringList steps[] = {
        {QStringLiteral("A1:Section Polyline_2"), QStringLiteral("B1:Section Polyline_1")},
        {QStringLiteral("A1:Section Polyline_1"), QStringLiteral("A1:Section Polyline_2")},
        {QStringLiteral("A1:Section Polyline_1")},
        {},
    };
    for (const QStringList& want : steps) {
        ASSERT_TRUE(history->CanUndo());
        history->Undo();
        EXPECT_EQ(Outlines(*s.page, SectionOutlineKind::Polyline), want);
    }
    // Redoing everything must lead to the same outlines as before the undos.
    while (history->CanRedo())
        history->Redo();
    EXPECT_EQ(Outlines(*s.page, SectionOutlineKind::Polyline), end);
}

// Delete goes by the section stored with the chosen row, not by the dialog's current section,
// which a later capture may have changed.
TEST_F(SectionDigitDialog, DeleteActsOnTheRowsOwnSection)
{
    auto dialog = Open<CDlgSecCreateLine>();
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{5, 4}, {6, 5}}));
    ASSERT_TRUE(dialog->OnBnClickedAdd());
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{20, 4}, {21, 5}}));
    ASSERT_TRUE(dialog->OnBnClickedAdd());

    // The A1 row chosen, then a capture on B1 changes the current section.
    dialog->OnClickItemList(0);
    ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{22, 4}, {23, 5}}));
    // Confirms that the current section really differs from the row's; otherwise the deletion
    // below would prove nothing.
    ASSERT_EQ(dialog->m_nViewId, s.b1);
    ASSERT_TRUE(dialog->OnBnClickedDelete());

    EXPECT_EQ(section::FindSectionDigitLayer(*s.page, s.a1, SectionOutlineKind::Polyline)->PolylineEntryCount(), 0);
    EXPECT_EQ(section::FindSectionDigitLayer(*s.page, s.b1, SectionOutlineKind::Polyline)->PolylineEntryCount(), 1);
    ASSERT_EQ(dialog->m_vecItems.size(), 1u);
    EXPECT_EQ(dialog->ItemList()->topLevelItemCount(), 1);
}

TEST_F(SectionDigitDialog, LineSizeReadsItsLeadingNumberAndShowsWithoutTrailingZeros)
{
    auto dialog = Open<CDlgSecCreateLine>();
    // Text after the number and blanks before it are ignored, and text without a number reads as
    // 0, which Add accepts. When shown, 2.0 becomes 2 with no decimal point.
    const struct {
        const char* typed;
        double size;
        const char* shown;
    } cases[] = {{"0.25 mm", 0.25, "0.25"}, {" 2", 2.0, "2"}, {"thin", 0.0, "0"}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Capture(*dialog, {{5, 4}, {6, 5}}));
        // The typed text doubles as name and group, which gives each round's outline its own on
        // A1.
        dialog->NameEdit()->setText(QString::fromLatin1(c.typed));
        dialog->GroupCombo()->setEditText(QString::fromLatin1(c.typed));
        dialog->LineSizeEdit()->setText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dialog->OnBnClickedAdd()) << c.typed;
        EXPECT_DOUBLE_EQ(dialog->m_vecItems.back().lineSize, c.size) << c.typed;
        // The box is emptied first, so the text compared below can only come from clicking the
        // row.
        dialog->LineSizeEdit()->clear();
        dialog->OnClickItemList(int(dialog->m_vecItems.size()) - 1);
        EXPECT_EQ(dialog->LineSizeEdit()->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(SectionDigitDialog, RightButtonMenuOffersFourChoices)
{
    // Starting from three points, Complete keeps them, Back drops the last one, and Cancel and
    // Clear All Points both leave none. The id 0 stands for a menu closed without a choice and
    // changes nothing.
    const struct {
        int menuId;
        SectionCaptureChoice choice;
        std::size_t pointsLeft;
    } cases[] = {
        {CDlgSecView::kMenuDigitiseComplete, SectionCaptureChoice::Complete, 3},
        {CDlgSecView::kMenuDigitiseCancel, SectionCaptureChoice::Cancel, 0},
        {CDlgSecView::kMenuDigitiseBack, SectionCaptureChoice::Back, 2},
        {CDlgSecView::kMenuDigitiseClear, SectionCaptureChoice::ClearAll, 0},
        {0, SectionCaptureChoice::None, 3},
    };
    for (const auto& c : cases) {
        auto dialog = Open<CDlgSecCreatePolygon>();
        dialog->m_vecPoints = Triangle(5, 4);
        QStringList offered;
        // The runner takes the place of the popup: it notes the texts offered and returns the id
        // as if the user had picked that entry.
        SetMapMenuRunner([&](const MapMenu& menu, QPoint) {
            for (const MapMenuItem& item : menu)
                offered << item.text;
            return c.menuId;
        });
        EXPECT_EQ(dialog->OnCaptureRightButton(QPoint(10, 10)), c.choice);
        EXPECT_EQ(dialog->m_vecPoints.size(), c.pointsLeft) << c.menuId;
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Complete"), QStringLiteral("Cancel"), QStringLiteral("Back"),
                                        QStringLiteral("Clear All Points")}));
    }
    // The runner refers to locals of the loop by reference, so it must not stay set once they are
    // gone.
    SetMapMenuRunner({});
}

TEST_F(SectionDigitDialog, OutlinesAddedWithoutADialogFollowTheDialogsRules)
{
    using section::SectionDigitCheck;
    // Neither name nor group is set, so AddSectionOutline has to propose both, just as a capture
    // in the dialog does.
    section::SectionDigitItem first;
    first.points = Triangle(5, 4);
    // Name and group proposed as a capture would propose them.
    ASSERT_EQ(section::AddSectionOutline(*s.page, s.a1, SectionOutlineKind::Polygon, first), SectionDigitCheck::Ok);
    const std::vector<section::SectionDigitItem> items =
        section::LoadSectionDigitItems(*s.page, SectionOutlineKind::Polygon);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, QStringLiteral("Polygon_1"));
    EXPECT_EQ(items[0].group, QStringLiteral("Group_1"));
    EXPECT_EQ(items[0].sectionMapName, QStringLiteral("A->A1"));

    // A view of 0 stands for A1 and -7 is an id the page does not have. Each row breaks one rule
    // only, and the names and groups differ from the stored Polygon_1 and Group_1 in case alone.
    const struct {
        int view;
        const char* name;
        const char* group;
        std::size_t points;
        SectionDigitCheck outcome;
    } cases[] = {
        {-7, "P", "G", 3, SectionDigitCheck::NoView},
        {0, "P", "G", 0, SectionDigitCheck::NoPoints},
        {0, "polygon_1", "G", 3, SectionDigitCheck::NameTaken},
        {0, "P", "group_1", 3, SectionDigitCheck::GroupTaken},
        {0, "P,1", "G", 3, SectionDigitCheck::Comma},
        {0, "P", "G,1", 3, SectionDigitCheck::Comma},
    };
    for (const auto& c : cases) {
        section::SectionDigitItem item;
        item.name = QString::fromLatin1(c.name);
        item.group = QString::fromLatin1(c.group);
        item.points = Triangle(6, 4);
        // Cuts the triangle to no points for the NoPoints case; at 3 it stays whole.
        item.points.resize(c.points);
        EXPECT_EQ(section::AddSectionOutline(*s.page, c.view == 0 ? s.a1 : c.view, SectionOutlineKind::Polygon, item),
                  c.outcome)
            << c.name << " " << c.group;
    }
    // Still one polygon: a refused outline leaves nothing in the layer.
    EXPECT_EQ(section::LoadSectionDigitItems(*s.page, SectionOutlineKind::Polygon).size(), 1u);
    // The polygons' layer holds no polylines.
    EXPECT_TRUE(section::LoadSectionDigitItems(*s.page, SectionOutlineKind::Polyline).empty());
}

// ---- saving --------------------------------------------------------------------

class SectionOutlineSave : public SectionDigitDialog {
protected:
    void SetUp() override
    {
        SectionDigitDialog::SetUp();
        folder = std::make_unique<zrtest::ScratchDir>();
    }

    template <class Dialog>
    std::unique_ptr<Dialog> OpenSave()
    {
        // The folder is set after OnInitDialog, so the scratch folder replaces whatever that call
        // left there and the files land in it.
        auto dialog = std::make_unique<Dialog>();
        dialog->m_pSecMap = s.page;
        dialog->OnInitDialog();
        dialog->m_strFolder = folder->Path();
        return dialog;
    }

    void AddPolygon(int viewId, const QString& name, const QString& group, std::vector<D2DPoint> points)
    {
        section::SectionDigitItem item;
        item.name = name;
        item.group = group;
        item.points = std::move(points);
        // As in Capture, a failure here ends only the helper, and callers check for it with
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(section::AddSectionOutline(*s.page, viewId, SectionOutlineKind::Polygon, item),
                  section::SectionDigitCheck::Ok);
    }

    std::unique_ptr<zrtest::ScratchDir> folder;
};

// Outlines are gathered into bodies by group without regard to case: Clay on A1 and CLAY on B1
// become one body with two sections.
TEST_F(SectionOutlineSave, PolygonOfOneGroupOnTwoSectionsReadsBackAsOneBody)
{
    ASSERT_NO_FATAL_FAILURE(AddPolygon(s.a1, QStringLiteral("Clay A"), QStringLiteral("Clay"), Triangle(5, 4)));
    ASSERT_NO_FATAL_FAILURE(AddPolygon(s.b1, QStringLiteral("Clay B"), QStringLiteral("CLAY"), Triangle(20, 4)));
    auto dialog = OpenSave<CDlgSecSaveSelPolygon>();
    ASSERT_EQ(dialog->Tree()->topLevelItemCount(), 2);
    // The tree goes from parent view to view to outline, and an outline's row shows its name and
    // group.
    EXPECT_EQ(dialog->Tree()->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Clay A  |  Clay"));
    // The upper case extension counts as present, so nothing is added and the file is found under
    // exactly this name below.
    dialog->FileEdit()->setText(QStringLiteral("Bodies.SPLY"));
    ZrUiScript::ClearRecords();
    ASSERT_TRUE(dialog->OnBnClickedOk());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1); // "Save complete!"

    const section::SectionOutlineReadResult read =
        section::ReadSectionOutlineFile(QDir(folder->Path()).filePath(QStringLiteral("Bodies.SPLY")),
                                        SectionOutlineKind::Polygon);
    ASSERT_EQ(read.Status, section::SectionOutlineReadStatus::Ok);
    ASSERT_EQ(read.Bodies.size(), 1u);
    ASSERT_EQ(read.Bodies[0].Sections.size(), 2u);
    EXPECT_EQ(read.Bodies[0].Sections[0].ViewName, QStringLiteral("A1"));
    EXPECT_EQ(read.Bodies[0].Sections[1].ParentViewName, QStringLiteral("B"));
    // Page (5, 4) is distance 20 along the line running east, value 20.
    ASSERT_EQ(read.Bodies[0].Sections[0].Vertices.size(), 3u);
    // (5 - 3) / 0.1 is distance 20, and the line starts at x 500000, which gives 500020.
    EXPECT_NEAR(read.Bodies[0].Sections[0].Vertices[0].X, 500020.0, 1e-6);
    EXPECT_NEAR(read.Bodies[0].Sections[0].Vertices[0].Y, 3000000.0, 1e-6);
}

TEST_F(SectionOutlineSave, LeftOutOutlinesAreToldAndNothingIsWrittenWhenAllAre)
{
    // Two polygons on B2 (no section to convert through) and one of two
    // points on A1 (listed, never written).
    ASSERT_NO_FATAL_FAILURE(AddPolygon(s.b2, QStringLiteral("P1"), QStringLiteral("G1"), Triangle(20, 12)));
    ASSERT_NO_FATAL_FAILURE(AddPolygon(s.b2, QStringLiteral("P2"), QStringLiteral("G2"), Triangle(22, 12)));
    ASSERT_NO_FATAL_FAILURE(AddPolygon(s.a1, QStringLiteral("P3"), QStringLiteral("G1"), {{5, 4}, {6, 5}}));
    auto dialog = OpenSave<CDlgSecSaveSelPolygon>();
    EXPECT_EQ(section::ListSectionOutlines(*s.page, SectionOutlineKind::Polygon).size(), 3u);
    EXPECT_EQ(dialog->CheckedOutlines().size(), 3u);
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(dialog->OnBnClickedOk());
    const QStringList shown = ZrUiScript::ShownMessages();
    // Each of the two B2 outlines brings its own message, the two-point one on A1 brings none, and
    // the last message covers the file as a whole.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("There is no section map in B->B2"));
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], QStringLiteral("No polygon can be written: the file was not written."));
    EXPECT_FALSE(QFile::exists(dialog->FullPath()));
}

TEST_F(SectionOutlineSave, ViewCheckBoxCarriesItsOutlinesAndOnlyOutlinesCount)
{
    ASSERT_NO_FATAL_FAILURE(AddPolygon(s.b1, QStringLiteral("P1"), QStringLiteral("G1"), Triangle(20, 4)));
    ASSERT_NO_FATAL_FAILURE(AddPolygon(s.b1, QStringLiteral("P2"), QStringLiteral("G2"), Triangle(22, 4)));
    auto dialog = OpenSave<CDlgSecSaveSelPolygon>();
    dialog->OnBnClickedUnselectAll();
    EXPECT_TRUE(dialog->CheckedOutlines().empty());
    // Both polygons are on B1, and the first branch is B: a view without outlines gets no place in
    // the tree.
    QTreeWidgetItem* view = dialog->Tree()->topLevelItem(0)->child(0);
    ASSERT_EQ(view->childCount(), 2);

    // The view's box alone, set without its outlines: nothing to write.
    {
        // With the tree's signals blocked the dialog does not hear of the change, so the view's
        // box is checked while its outlines stay unchecked.
        const QSignalBlocker quiet(dialog->Tree());
        view->setCheckState(0, Qt::Checked);
    }
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(dialog->OnBnClickedOk());
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No output polygon selected!")});

    // The user's click on it checks its outlines.
    view->setCheckState(0, Qt::Unchecked);
    // The box was still checked from the quiet change, and setting a state it already has raises
    // no signal; hence it is unchecked first, and this change reaches the dialog.
    view->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog->CheckedOutlines().size(), 2u);
    view->child(1)->setCheckState(0, Qt::Unchecked);
    ASSERT_EQ(dialog->CheckedOutlines().size(), 1u);
    // Unchecking the second child leaves P1, the first polygon in its layer, so its feature index
    // is 0.
    EXPECT_EQ(dialog->CheckedOutlines()[0].feature, 0);

    // The extension is added unless the name ends in it, in any case.
    dialog->FileEdit()->setText(QStringLiteral("a.sply.txt"));
    // The name contains .sply but ends in .txt, so the extension is added once more.
    EXPECT_TRUE(dialog->FullPath().endsWith(QStringLiteral("a.sply.txt.sply")));
}

} // namespace section_digit_dialog_tests
