// The region-symbol legend: the distinct symbols of a layer, the row and
// column walk of the boxes, the group it builds, "Region Symbol Selection"
// (rows, "Draw", descriptions, the symbol samples), the main dialog's checks
// and remembered inputs, and the command on a main frame.
#include "map/dialogs/edit/SymbolList.h"
#include "map/dialogs/layout/CDlgPolygonLegend.h"
#include "map/dialogs/layout/CDlgPolygonLegendSelect.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/dialogs/layout/RegionLegend.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zr::edit::PolygonSymbol;
using zr::layout::PolygonParam;

// Only style and fill colour are set; the line and border fields keep the defaults of
// PolygonSymbol, so two symbols made here differ in nothing else.
PolygonSymbol Fill(std::int32_t color, int style = -1)
{
    PolygonSymbol s;
    s.fillStyle = style;
    s.fillColor = color;
    return s;
}

// A unit square at (i, i) with the symbol's five attributes.
std::unique_ptr<zr::model::D2PolygonFeature> Square(const PolygonSymbol& s, double at = 0.0)
{
    auto polygon = std::make_unique<zr::model::D2PolygonFeature>();
    polygon->SetFillStyle(s.fillStyle);
    polygon->fillColor = s.fillColor;
    polygon->lineColor = s.lineColor;
    polygon->borderColor = s.borderColor;
    polygon->borderStyle = s.borderStyle;
    // The ring has four points and does not repeat the first one at its end.
    auto ring = std::make_unique<zr::model::D2Polyline>();
    ring->AddPoint(at, at);
    ring->AddPoint(at + 1, at);
    ring->AddPoint(at + 1, at + 1);
    ring->AddPoint(at, at + 1);
    polygon->AddPart(std::move(ring));
    return polygon;
}

// A layer of `name` holding one square per symbol, in order.
zr::model::CBaseGroup* AddRegionLayer(zr::model::ZrBasemap& page, const QString& name,
                                      const std::vector<PolygonSymbol>& symbols)
{
    // The page takes the group over, and the returned pointer is only a view of it. The view name
    // set here becomes the first half of the "Geology/Rocks" entries in the dialog's layer list.
    auto group = std::make_unique<zr::model::CBaseGroup>();
    group->SetViewName(QStringLiteral("Geology"));
    for (size_t i = 0; i < symbols.size(); ++i)
        group->AddPolygon(Square(symbols[i], double(i)));
    return page.AddGroupToView(name, std::move(group), false);
}

// Colours are written as 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue. The three symbols
// differ in fill style as well as in colour.
const PolygonSymbol kRed = Fill(0x0000FF);
const PolygonSymbol kGreen = Fill(0x00FF00, 3);
const PolygonSymbol kBlue = Fill(0xFF0000, 7);

// The row number serves as the fill colour, which keeps every symbol distinct. The draw flag is
// not touched, and the tests below count on its default of 1.
std::vector<PolygonParam> Entries(int count)
{
    std::vector<PolygonParam> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries[size_t(i)].symbol = Fill(i);
        entries[size_t(i)].description = QStringLiteral("E%1").arg(i);
    }
    return entries;
}

} // namespace

TEST(LayoutRegionSymbols, DistinctSymbolsComeInTheOrderOfTheirFirstUse)
{
    zr::model::CBaseGroup layer;
    // Six polygons with three symbols: green, red and blue are first met at positions 0, 1 and 3,
    // and the repeats between and after them must add no entry and change no order.
    for (const PolygonSymbol& s : {kGreen, kRed, kGreen, kBlue, kRed, kBlue})
        layer.AddPolygon(Square(s));
    const std::vector<PolygonParam> entries = zr::layout::CollectPolygonSymbols(layer);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].symbol, kGreen);
    EXPECT_EQ(entries[1].symbol, kRed);
    EXPECT_EQ(entries[2].symbol, kBlue);
    for (const PolygonParam& e : entries) {
        EXPECT_EQ(e.draw, 1);
        EXPECT_EQ(e.description, QStringLiteral("Describe..."));
    }

    // Any one of the five fields makes another symbol.
    const auto vary = [](auto change) {
        PolygonSymbol s = kRed;
        change(s);
        return s;
    };
    // Each variant starts as a copy of kRed with one field changed, so a comparison that left out
    // that field would take it for red.
    const PolygonSymbol variants[] = {
        vary([](PolygonSymbol& s) { s.fillStyle = 2; }),     vary([](PolygonSymbol& s) { s.lineColor = 5; }),
        vary([](PolygonSymbol& s) { s.fillColor = 6; }),     vary([](PolygonSymbol& s) { s.borderColor = 7; }),
        vary([](PolygonSymbol& s) { s.borderStyle = 8; }),
    };
    // The variant stands between two reds. The count of 2 therefore shows both that the variant is
    // told apart and that the second red is matched with the first across it.
    for (const PolygonSymbol& v : variants) {
        zr::model::CBaseGroup pair;
        pair.AddPolygon(Square(kRed));
        pair.AddPolygon(Square(v));
        pair.AddPolygon(Square(kRed));
        EXPECT_EQ(zr::layout::CollectPolygonSymbols(pair).size(), 2u);
    }
}

TEST(LayoutRegionLegendWalk, EntriesFillRowsOrColumnsOfN)
{
    // Box plus spacing gives the step from one entry to the next: 1.0 + 1.0 = 2 across and 0.5 +
    // 0.5 = 1 down. All corners expected below are (2, 3) plus multiples of these steps.
    zr::layout::RegionLegendLayout layout;
    layout.boxWidth = 1.0;
    layout.boxHeight = 0.5;
    layout.columnSpacing = 1.0;
    layout.rowSpacing = 0.5;
    layout.x = 2.0;
    layout.y = 3.0;
    struct Case {
        const char* name;
        int n;
        int direction;
        std::vector<zr::model::D2DPoint> corners;
    };
    const Case cases[] = {
        // Four to a row: the fifth starts the second row at X0.
        {"horizontal n=4", 4, zr::layout::kRegionHorizontal, {{2, 3}, {4, 3}, {6, 3}, {8, 3}, {2, 4}, {4, 4}}},
        // The first entry never ends a row: entries 0 and 1 share one.
        {"horizontal n=1", 1, zr::layout::kRegionHorizontal, {{2, 3}, {4, 3}, {2, 4}, {2, 5}}},
        // Three to a column: entry 3 starts the second column at Y0.
        {"vertical n=3", 3, zr::layout::kRegionVertical, {{2, 3}, {2, 4}, {2, 5}, {4, 3}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.perLine = c.n;
        layout.direction = c.direction;
        // The number of entries laid out is the length of the expected list, so a case is extended
        // just by adding corners to it.
        const std::vector<zr::model::D2DPoint> corners = zr::layout::RegionLegendCorners(c.corners.size(), layout);
        ASSERT_EQ(corners.size(), c.corners.size());
        for (size_t j = 0; j < corners.size(); ++j) {
            EXPECT_DOUBLE_EQ(corners[j].x, c.corners[j].x) << j;
            EXPECT_DOUBLE_EQ(corners[j].y, c.corners[j].y) << j;
        }
    }
    // No n below 1 lays anything out (the dialog refuses it before).
    for (int n : {0, -2}) {
        layout.perLine = n;
        EXPECT_TRUE(zr::layout::RegionLegendCorners(3, layout).empty()) << n;
    }
}

TEST(LayoutRegionLegendWalk, TheGroupHoldsABoxAndALabelPerDrawnEntry)
{
    // Entry 0 gets a value of its own in the line and border fields, so that each one can be
    // followed into the box. Entry 1 is switched off to leave a gap in the list.
    std::vector<PolygonParam> entries = Entries(3);
    entries[0].symbol = kGreen;
    entries[0].symbol.lineColor = 0x123456;
    entries[0].symbol.borderColor = 0x654321;
    entries[0].symbol.borderStyle = 4;
    entries[1].draw = 0;
    zr::layout::RegionLegendLayout layout;
    // Four to a row is more than the two drawn entries need, so both share the first row and the
    // row spacing, which is left at its default, has no effect on the positions.
    layout.perLine = 4;
    layout.labelSize = 3.0;
    layout.boxWidth = 1.0;
    layout.boxHeight = 0.5;
    layout.columnSpacing = 2.0;
    layout.x = 5.0;
    layout.y = 6.0;
    zr::model::CBaseGroup group;
    zr::layout::BuildRegionLegend(group, entries, layout);
    EXPECT_EQ(group.GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(group.GetViewName(), QStringLiteral("Base Map"));
    EXPECT_TRUE(group.movable);
    // The undrawn entry takes no place: the third entry is second.
    ASSERT_EQ(group.GetPolygonCount(), 2);
    ASSERT_EQ(group.GetAnnoteCount(), 2);
    const zr::model::D2PolygonFeature* box = group.GetPolygon(0);
    EXPECT_EQ(box->fillStyle, kGreen.fillStyle);
    EXPECT_EQ(box->fillColor, kGreen.fillColor);
    EXPECT_EQ(box->lineColor, 0x123456);
    EXPECT_EQ(box->borderColor, 0x654321);
    EXPECT_EQ(box->borderStyle, 4);
    // The line width is not one of the symbol's five attributes, so the box keeps the width of a
    // newly made polygon.
    EXPECT_DOUBLE_EQ(box->lineWidth, zr::model::D2PolygonFeature().lineWidth);
    ASSERT_EQ(box->GetPartCount(), 1);
    const zr::model::D2Polyline* ring = box->GetPart(0);
    ASSERT_EQ(ring->GetCount(), 4);
    // The ring starts at the legend's corner (5, 6), goes one box width across and half a unit
    // towards greater y, then back. Page y grows from row to row.
    const double expected[4][2] = {{5, 6}, {6, 6}, {6, 6.5}, {5, 6.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ring->GetPoint(i)->x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(ring->GetPoint(i)->y, expected[i][1]) << i;
    }
    const zr::model::D2AnnoteFeature* label = group.GetAnnote(0);
    EXPECT_EQ(label->GetText(), QStringLiteral("E0"));
    // The label sits at the middle of the box's right edge: x is 5 + 1 = 6 and y is 6 + 0.5 / 2 =
    // 6.25.
    EXPECT_DOUBLE_EQ(label->x, 6.0);
    EXPECT_DOUBLE_EQ(label->y, 6.25);
    EXPECT_EQ(label->anchor, 6);
    EXPECT_DOUBLE_EQ(label->size, 3.0);
    EXPECT_EQ(group.GetAnnote(1)->GetText(), QStringLiteral("E2"));
    // The second box stands one step to the right, 5 + 1 + 2 = 8. Had the undrawn entry kept its
    // place, it would be at 11.
    EXPECT_DOUBLE_EQ(group.GetPolygon(1)->GetPart(0)->GetPoint(0)->x, 8.0);
    EXPECT_EQ(zr::layout::RegionLegendName(QStringLiteral("Rocks")), QStringLiteral("Rocks_Polygon Symbol Legend"));
}

// ---- "Region Symbol Selection" ------------------------------------------

namespace {

// Scripted mode lets the tests read message texts back through ShownMessages. It is a global
// switch, so TearDown turns it off again for the tests that follow.
class LayoutRegionSelection : public ::testing::Test {
protected:
    void SetUp() override { zr::ZrUiScript::SetScripted(true); }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }
};

} // namespace

TEST_F(LayoutRegionSelection, DrawAndDescriptionEditTheCurrentRow)
{
    CDlgPolygonLegendSelect dlg;
    std::vector<PolygonParam> entries = Entries(3);
    // An entry that is not drawn shows a "* " before its description in the list, which is why row
    // 2 is expected as "* E2" from the start.
    entries[2].draw = 0;
    dlg.SetEntries(entries);
    ASSERT_EQ(dlg.List()->rowCount(), 3);
    EXPECT_EQ(dlg.List()->horizontalHeaderItem(0)->text().isEmpty(), false);
    EXPECT_EQ(dlg.List()->item(0, 0)->text(), QStringLiteral("E0"));
    EXPECT_EQ(dlg.List()->item(2, 0)->text(), QStringLiteral("* E2"));
    EXPECT_EQ(dlg.CurrentRow(), 0);
    EXPECT_TRUE(dlg.DrawCheck()->isChecked());
    EXPECT_EQ(dlg.DescriptionEdit()->text(), QStringLiteral("E0"));

    // A click on a row shows its fields; "Draw" off marks the row.
    dlg.List()->setCurrentCell(1, 0);
    EXPECT_EQ(dlg.CurrentRow(), 1);
    EXPECT_EQ(dlg.DescriptionEdit()->text(), QStringLiteral("E1"));
    // The box was ticked, as Entries leaves each draw flag at 1, so a single click clears the flag
    // of row 1 and of no other row.
    dlg.DrawCheck()->click();
    EXPECT_EQ(dlg.Entries()[1].draw, 0);
    EXPECT_EQ(dlg.List()->item(1, 0)->text(), QStringLiteral("* E1"));
    // A typed description is taken when the field is left.
    dlg.DescriptionEdit()->setText(QStringLiteral("Granite"));
    // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand to stand for
    // the user leaving the field.
    emit dlg.DescriptionEdit()->editingFinished();
    EXPECT_EQ(dlg.Entries()[1].description, QStringLiteral("Granite"));
    // The new text keeps its mark, because the row is still switched off when the description
    // changes.
    EXPECT_EQ(dlg.List()->item(1, 0)->text(), QStringLiteral("* Granite"));

    // Each row carries its whole symbol for the "Legend" column.
    zr::edit::SymbolEntry row;
    ASSERT_TRUE(zr::edit::SymbolRowEntry(dlg.List(), 2, row));
    EXPECT_EQ(row.kind, zr::edit::kSymbolPolygon);
    EXPECT_EQ(row.polygon, entries[2].symbol);

    // With every entry off, OK is refused.
    dlg.List()->setCurrentCell(0, 0);
    dlg.DrawCheck()->click();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("There is no drawing legend!")});
    // A description typed into the field counts at OK even while it has the focus.
    dlg.DrawCheck()->click();
    dlg.DescriptionEdit()->setText(QStringLiteral("Basalt"));
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.Entries()[0].description, QStringLiteral("Basalt"));
}

TEST_F(LayoutRegionSelection, TheLegendSampleIsDrawnWithTheSymbolsColours)
{
    QImage image(150, 50, QImage::Format_ARGB32);
    // A QImage made from a size holds undefined pixels, so it is filled first; the white corner
    // checked at the end means something only because of this.
    image.fill(Qt::white);
    zr::edit::SymbolEntry entry;
    entry.kind = zr::edit::kSymbolPolygon;
    entry.polygon = Fill(0x0000FF); // red, as 0x00BBGGRR
    // In the same byte order this is blue. The outline thus differs from the red fill, and a
    // sample that mixed up the two colours would fail at the centre pixel.
    entry.polygon.lineColor = 0xFF0000;
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        ASSERT_TRUE(zr::edit::SymbolSampleDelegate::DrawSample(&painter, entry, image.rect()));
    }
    // The middle of the image must show the fill, while the pixel near the corner must keep the
    // background: the sample leaves a margin inside the rectangle it is given.
    EXPECT_EQ(image.pixelColor(75, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
}

// ---- "Create Legend for Region Symbol" ----------------------------------

namespace {

const QString kRocks = QStringLiteral("Rocks");
const QString kSoils = QStringLiteral("Soils");

// The page holds a layer without polygons, "Rocks" with five squares but three distinct symbols,
// and "Soils" with one. The entry counts and layer indexes in the tests depend on this set.
class LayoutRegionLegend : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        surveytest::SetUpPage(page);
        page.AddGroupToView(QStringLiteral("Lines"), std::make_unique<zr::model::CBaseGroup>(), false);
        AddRegionLayer(page, kRocks, {kRed, kGreen, kRed, kBlue, kGreen});
        AddRegionLayer(page, kSoils, {kBlue});
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        // TearDown runs before the fixture's members are destroyed, so the wait happens while the
        // page still exists.
        zr::model::CBaseGroup::WaitForClearing();
    }
    // The page and the settings file have to be set before Initialize, which fills the fields from
    // them. The records are cleared last, so a test sees only the messages that its own actions
    // cause.
    std::unique_ptr<CDlgPolygonLegend> Dialog()
    {
        auto dlg = std::make_unique<CDlgPolygonLegend>();
        dlg->SetPage(&page);
        dlg->SetSettingsFile(Ini(), dir.path());
        dlg->Initialize();
        zr::ZrUiScript::ClearRecords();
        return dlg;
    }
    // The file lies in the fixture's temporary directory, which is new for each test. Inputs are
    // therefore remembered between dialogs of one test but not from one test to the next.
    QString Ini() const { return dir.filePath(QStringLiteral("map.ini")); }
    // A first dialog opens without a position, and OK refuses to build a legend without one, so
    // tests that want OK to get further call this first.
    static void Place(CDlgPolygonLegend& dlg, const char* x, const char* y)
    {
        dlg.XEdit()->setText(QString::fromUtf8(x));
        dlg.YEdit()->setText(QString::fromUtf8(y));
    }

    QTemporaryDir dir;
    zr::model::ZrBasemap page;
};

} // namespace

TEST_F(LayoutRegionLegend, OpensOnTheLayersWithPolygonsAndTheirSymbols)
{
    auto dlg = Dialog();
    ASSERT_EQ(dlg->LayerList()->count(), 2);
    // "view/name" in the page's key order; "Lines" has no polygons.
    EXPECT_EQ(dlg->LayerList()->itemText(0), QStringLiteral("Geology/Rocks"));
    EXPECT_EQ(dlg->LayerList()->itemText(1), QStringLiteral("Geology/Soils"));
    EXPECT_EQ(dlg->LayerList()->currentIndex(), 0);
    // No settings file exists yet, so the values from here on are the built-in defaults. The count
    // is that of distinct symbols, 3, and not of the five polygons.
    EXPECT_EQ(dlg->CountEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg->MaxNumberEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg->FontSizeEdit()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg->WidthEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg->HeightEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(dlg->ColumnSpacingEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg->RowSpacingEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(dlg->DirectionList()->currentIndex(), 0);
    EXPECT_TRUE(dlg->XEdit()->text().isEmpty());

    // Another layer: its own symbols; what was typed for the first is gone.
    const int rocks = dlg->LayerList()->findText(QStringLiteral("Geology/Rocks"));
    ASSERT_GE(rocks, 0);
    dlg->LayerList()->setCurrentIndex(rocks);
    ASSERT_EQ(dlg->Entries().size(), 3u);
    std::vector<PolygonParam> edited = dlg->Entries();
    edited[0].description = QStringLiteral("Granite");
    edited[1].draw = 0;
    // The count field shows the entries that will be drawn: one of three is switched off, which
    // leaves 2.
    dlg->TakeSelection(edited);
    EXPECT_EQ(dlg->CountEdit()->text(), QStringLiteral("2"));
    // With two layers in the list, 1 - rocks is the index of the other one. Leaving and coming
    // back is needed because a combo box reports no change when its current index is set again.
    dlg->LayerList()->setCurrentIndex(1 - rocks);
    dlg->LayerList()->setCurrentIndex(rocks);
    EXPECT_EQ(dlg->Entries()[0].description, QStringLiteral("Describe..."));
    EXPECT_EQ(dlg->CountEdit()->text(), QStringLiteral("3"));

    // A layer that lost its polygons meanwhile has nothing to show.
    page.FindGroup(kRocks)->ClearFeatures();
    dlg->CollectSymbols();
    EXPECT_EQ(dlg->CountEdit()->text(), QStringLiteral("0"));
    // The list must hold exactly this message, which also shows that the changes of layer before
    // it raised none.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No region symbol found in layer")});
}

TEST_F(LayoutRegionLegend, MaxRowsAndColumnsBelowOneIsRefused)
{
    auto dlg = Dialog();
    Place(*dlg, "2", "3");
    // Taken before the first attempt, so that a refused OK which still added a group would show
    // up.
    const int groups = page.GetGroupCount();
    for (const char* n : {"0", "-3"}) {
        SCOPED_TRACE(n);
        dlg->MaxNumberEdit()->setText(QString::fromUtf8(n));
        // Cleared on each pass, since the comparison is with the whole list of messages and the
        // text from "0" would otherwise still be there for "-3".
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
                  QStringList{QStringLiteral("The max rows and columns of legend must be at least 1!")});
        EXPECT_EQ(page.GetGroupCount(), groups);
    }
    // Other refusals: a size that is not a number, no position.
    dlg->MaxNumberEdit()->setText(QStringLiteral("2"));
    dlg->WidthEdit()->setText(QStringLiteral("wide"));
    EXPECT_FALSE(dlg->OnOK());
    dlg->WidthEdit()->setText(QStringLiteral("10"));
    dlg->XEdit()->clear();
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(page.GetGroupCount(), groups);
    // The inputs are remembered only by an OK that succeeds: after all these refusals no settings
    // file has been written.
    EXPECT_FALSE(QFile::exists(Ini()));
}

TEST_F(LayoutRegionLegend, OkBuildsTheLegendReplacesItAndRemembersTheInputs)
{
    auto dlg = Dialog();
    dlg->LayerList()->setCurrentIndex(dlg->LayerList()->findText(QStringLiteral("Geology/Rocks")));
    // Kept as a number because the settings store the layer by its index in the list and not by
    // its name.
    const int rocksIndex = dlg->LayerList()->currentIndex();
    dlg->MaxNumberEdit()->setText(QStringLiteral("2"));
    dlg->DirectionList()->setCurrentIndex(zr::layout::kRegionVertical);
    dlg->WidthEdit()->setText(QStringLiteral("20"));
    Place(*dlg, "4.5", "7");
    const int groups = page.GetGroupCount();
    ASSERT_TRUE(dlg->OnOK());
    zr::model::CBaseGroup* legend = page.FindGroup(QStringLiteral("Rocks_Polygon Symbol Legend"));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend, dlg->PlacedLegend());
    EXPECT_EQ(page.GetGroupCount(), groups + 1);
    EXPECT_EQ(legend->GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(legend->GetViewName(), QStringLiteral("Base Map"));
    // Vertical, two to a column, 2 cm wide boxes 1 cm apart.
    ASSERT_EQ(legend->GetPolygonCount(), 3);
    // The fields are in millimetres and the page in centimetres. The second box is at 7 + 0.5 +
    // 0.5 = 8; the third starts a new column at 4.5 + 2 + 1 = 7.5, back at the top.
    EXPECT_DOUBLE_EQ(legend->GetPolygon(1)->GetPart(0)->GetPoint(0)->y, 8.0);
    EXPECT_DOUBLE_EQ(legend->GetPolygon(2)->GetPart(0)->GetPoint(0)->x, 7.5);
    EXPECT_DOUBLE_EQ(legend->GetPolygon(2)->GetPart(0)->GetPoint(0)->y, 7.0);
    EXPECT_EQ(legend->GetPolygon(1)->fillColor, kGreen.fillColor);

    // Opened only after OK, so that it reads what the dialog has written.
    const zr::ZrIniFile ini(Ini());
    const QString section = QStringLiteral("PolygonLegend");
    EXPECT_EQ(ini.GetString(section, QStringLiteral("Group")), QString::number(rocksIndex));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("MaxNumber")), QStringLiteral("2"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("PolygonWidth")), QStringLiteral("20"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("DrawDirection")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("XLocation")), QStringLiteral("4.5"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("YLocation")), QStringLiteral("7"));

    // The next run starts from them; a legend for the same layer replaces
    // the earlier one, another layer's legend stands beside it.
    auto again = Dialog();
    EXPECT_EQ(again->LayerList()->currentIndex(), rocksIndex);
    EXPECT_EQ(again->DirectionList()->currentIndex(), 1);
    EXPECT_EQ(again->WidthEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(again->YEdit()->text(), QStringLiteral("7"));
    // Only the middle entry stays drawn. The legend must then hold one box, which tells a rebuilt
    // group from the old one with three, while the number of groups stays the same.
    std::vector<PolygonParam> one = again->Entries();
    one[0].draw = 0;
    one[2].draw = 0;
    again->TakeSelection(one);
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(page.GetGroupCount(), groups + 1);
    EXPECT_EQ(page.FindGroup(QStringLiteral("Rocks_Polygon Symbol Legend"))->GetPolygonCount(), 1);
    // The legend's boxes make it a layer with polygons as well.
    EXPECT_EQ(again->LayerList()->count(), 3);
    // Looked up by its text, because the new legend has joined the list and fixed positions can no
    // longer be relied on.
    again->LayerList()->setCurrentIndex(again->LayerList()->findText(QStringLiteral("Geology/Soils")));
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(page.GetGroupCount(), groups + 2);
    EXPECT_NE(page.FindGroup(QStringLiteral("Soils_Polygon Symbol Legend")), nullptr);

    // Every entry off: OK does nothing.
    auto none = Dialog();
    std::vector<PolygonParam> off = none->Entries();
    for (PolygonParam& e : off)
        e.draw = 0;
    none->TakeSelection(off);
    EXPECT_FALSE(none->OnOK());
    EXPECT_EQ(page.GetGroupCount(), groups + 2);
}

TEST_F(LayoutRegionLegend, SelectHandsTheEditedEntriesBackOnlyOnOk)
{
    auto dlg = Dialog();
    const size_t count = dlg->Entries().size();
    // Cancel goes first because it must leave the entries untouched, so the accepted pass starts
    // from the same state and its changes can be checked against it.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QPointer<CDlgPolygonLegendSelect> select;
        // The runner only notes the dialog and returns, so OnSelect comes back with the dialog
        // still open and the test can work its controls. The QPointer turns null by itself once
        // the dialog is deleted.
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) { select = dynamic_cast<CDlgPolygonLegendSelect*>(&d); });
        dlg->OnSelect();
        // The runner holds a reference to the local pointer of this pass, so it must be removed
        // before that pointer goes out of scope.
        zr::ZrOpenDialog::SetRunner({});
        ASSERT_FALSE(select.isNull());
        ASSERT_EQ(select->List()->rowCount(), int(count));
        // A newly opened selection has row 0 as its current row, so the click and the text below
        // both change the first entry.
        select->DrawCheck()->click();
        select->DescriptionEdit()->setText(QStringLiteral("Clay"));
        if (accept)
            select->accept();
        else
            select->reject();
        // Objects given to deleteLater are normally deleted by the event loop, which does not run
        // here, so the pending deletions are carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(select.isNull());
        EXPECT_EQ(dlg->Entries()[0].draw, accept ? 0 : 1);
        EXPECT_EQ(dlg->Entries()[0].description, accept ? QStringLiteral("Clay") : QStringLiteral("Describe..."));
    }
    // After the accepted pass one of the three entries is off, and the main dialog's count has
    // followed: 3 - 1 = 2.
    EXPECT_EQ(dlg->CountEdit()->text(), QString::number(count - 1));
}

// ---- the command ----------------------------------------------------------

namespace {

class LayoutRegionLegendCommand : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the commands are installed on the frame it provides;
        // the map window is opened after that.
        MapCommandTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::layout::InstallRegionLegendCommands(*frame);
        // A fatal failure inside a helper leaves only the helper. The wrapper ends SetUp too, so
        // the next line does not use a document that was never opened.
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        // The document starts unmodified, so a set flag later on can only come from what the test
        // does.
        doc->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // The pick session is a single shared object. A pick that a failed test left running is
        // cancelled before the base fixture takes down its part.
        zr::MapPickSession::Instance().Cancel();
        MapCommandTest::TearDown();
    }
};

} // namespace

TEST_F(LayoutRegionLegendCommand, OfferedForAPolygonLayerAndPlacedWhereTheUserClicked)
{
    using zr::document::kCmdRegionSymbolLegend;
    EXPECT_FALSE(Enabled(kCmdRegionSymbolLegend)) << "no layer with polygons";
    AddRegionLayer(*doc->GetBasemap(), kRocks, {kRed, kGreen});
    // The layer was added straight to the page, so the window is activated once more before the
    // state of the command is asked for.
    frame->ActivateChildFrame(window);
    ASSERT_TRUE(Enabled(kCmdRegionSymbolLegend));

    // Cancel changes nothing.
    QPointer<CDlgPolygonLegend> dlg = dynamic_cast<CDlgPolygonLegend*>(OpenByCommand(kCmdRegionSymbolLegend));
    ASSERT_FALSE(dlg.isNull());
    // Counted while the dialog is open, so a group left behind by the cancelled dialog would be
    // noticed.
    const int groups = doc->GetBasemap()->GetGroupCount();
    dlg->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->GetBasemap()->GetGroupCount(), groups);
    EXPECT_FALSE(doc->IsModified());

    dlg = dynamic_cast<CDlgPolygonLegend*>(
        CatchDialog([&] { return frame->OnCommand(kCmdRegionSymbolLegend); }, true));
    ASSERT_FALSE(dlg.isNull());
    EXPECT_EQ(dlg->CountEdit()->text(), QStringLiteral("2"));
    // "Location" hides the dialog until the corner is clicked on the map;
    // the click's page position fills X and Y with three decimals.
    zr::CDlgMapView* view = window->GetMapView();
    ASSERT_NE(view, nullptr);
    zr::model::MapDrawContext* dc = doc->GetBasemap()->GetDrawContext();
    zr::ZrUiScript::ClearRecords();
    QTest::mouseClick(dlg->LocationButton(), Qt::LeftButton);
    // value(0) gives an empty string when no message was shown, so the check fails in the normal
    // way where indexing an empty list would be an error.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0),
              QStringLiteral("Please use the mouse to locate the upper left corner of the text box"));
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_TRUE(zr::MapPickSession::Instance().Targets(view));
    const QPoint click(120, 90);
    // The expected position takes the same point from device to map and then to page coordinates,
    // before the click can change anything in the view.
    const zr::model::D2DPoint at = dc->MapToPage(dc->DeviceToMap(click));
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->XEdit()->text(), QString::asprintf("%0.3f", at.x));
    EXPECT_EQ(dlg->YEdit()->text(), QString::asprintf("%0.3f", at.y));
    // Esc during a second pick: the dialog back with its position unchanged.
    dlg->XEdit()->setText(QStringLiteral("4.25"));
    const QString y = dlg->YEdit()->text();
    QTest::mouseClick(dlg->LocationButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->XEdit()->text(), QStringLiteral("4.25"));
    EXPECT_EQ(dlg->YEdit()->text(), y);
    dlg->accept();
    // Carries out the dialog's pending deletion before its result and the page are looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    const zr::model::CBaseGroup* legend = doc->GetBasemap()->FindGroup(QStringLiteral("Rocks_Polygon Symbol Legend"));
    ASSERT_NE(legend, nullptr);
    // The first box starts at the X typed after the pick: the fields as they stand at OK decide
    // the place, not the last click.
    EXPECT_DOUBLE_EQ(legend->GetPolygon(0)->GetPart(0)->GetPoint(0)->x, 4.25);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(LayoutRegionLegendCommand, ClosingTheMapWindowRejectsTheDialog)
{
    AddRegionLayer(*doc->GetBasemap(), kRocks, {kRed});
    frame->ActivateChildFrame(window);
    // The helper is handed a dialog that is still open over the map window and checks that closing
    // the window rejects it.
    ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(OpenByCommand(zr::document::kCmdRegionSymbolLegend)));
}

TEST(LayoutRegionLegendDialogs, TextsFitInBothLanguages)
{
    // The dialog is shown because only then does its layout give the children their final widths.
    // A label or button narrower than its size hint would cut off its text.
    const auto check = [](QDialog& d) {
        d.adjustSize();
        d.show();
        for (QLabel* label : d.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QAbstractButton* button : d.findChildren<QAbstractButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        d.hide();
    };
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        // The language is set before the dialogs are constructed, so each pass builds them anew
        // with their texts in that language.
        zr::SetLanguage(language);
        CDlgPolygonLegend legend;
        legend.Initialize();
        check(legend);
        CDlgPolygonLegendSelect select;
        // The list is given rows so that its columns are measured with contents; the check after
        // this allows two pixels of difference.
        select.SetEntries(Entries(3));
        check(select);
        // Both columns of the symbol list are in view.
        EXPECT_GE(select.List()->viewport()->width(),
                  select.List()->columnWidth(0) + select.List()->columnWidth(1) - 2);
    }
    // The language is a global setting, so it is put back to 1 for the tests that run later.
    zr::SetLanguage(1);
}
