// The layer-wide symbol editors and the region symbol of one polygon: what
// they show from a layer's first feature, what OK refuses (the dialog stays
// and nothing is recorded), what they write into every feature of the layer
// (through its undo clone, so one undo brings the old styles back) and the
// progress display's stop.
#include "map/dialogs/symboledit/CDlgLineAllEdit.h"
#include "map/dialogs/symboledit/CDlgPointAllEdit.h"
#include "map/dialogs/symboledit/CDlgRegionSymbolEdit.h"
#include "map/dialogs/symboledit/CDlgSymbolEdit.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2PointFeature;
using zr::model::D2PolygonFeature;
using zr::symboledit::CDlgSymbolEdit;
using OkResult = CDlgSymbolEdit::OkResult;

namespace symbol_edit_dialog_tests {

// Every lookup in these tests goes by this name. An accepted edit puts a clone under the same
// name, so the name leads to whichever group the page holds at that moment.
const QString kSymbolEditLayer = QStringLiteral("Stations");

// A page of 100 map units to the centimetre with one data layer.
struct SymbolEditPage {
    // The two boxes fit the scale: 1000 map units at 100 to the centimetre fill the 10 cm from 1
    // to 11, and 800 fill the 8 cm from 1 to 9.
    std::unique_ptr<zr::model::ZrBasemap> page =
        zr::test::MakeTestPage(zr::model::D2DBox(0, 1000, 0, 800), zr::model::D2DBox(1, 11, 1, 9), 100);
    // Not owned: the constructor moves the group into the page. After an accepted edit this still
    // points at the original layer, which the undo record then holds, and not at the group on the
    // page.
    CBaseGroup* layer = nullptr;

    SymbolEditPage()
    {
        auto g = std::make_unique<CBaseGroup>();
        g->SetViewName(QStringLiteral("Data"));
        layer = page->AddGroupToView(kSymbolEditLayer, std::move(g), true);
    }
    // Looks the layer up anew on each call, because both an edit and its undo change which group
    // the page holds. Compare the result with `layer` to tell whether a clone has taken its place.
    CBaseGroup* Current() const { return page->FindGroup(kSymbolEditLayer); }
    zr::model::ZrHtyStack* History() const { return page->GetHistory(); }
    // Adds n points whose styles run through cycles of different lengths (15, 4, 7, 5 and 9), so
    // neighbours differ and an undo that mixed up features or fields would show.
    void AddPoints(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<D2PointFeature>();
            // Fills rows of 90 points, 10 units apart, and starts over after 70 rows. Point 95
            // lies at x = 10 * 5 = 50 and y = 10 * 1 = 10, and the largest values, 890 and 690,
            // stay inside the map box.
            p->SetPoint(10.0 * (i % 90), 10.0 * (i / 90 % 70));
            // Runs from -1 to -15 and round again, so each code has a row in the point editor's
            // list. Point 16 gets -1 - 1 = -2.
            p->symbolCode = -1 - i % 15;
            p->size = 1.0f + static_cast<float>(i % 4);
            p->angle = 0.1f * static_cast<float>(i % 7);
            p->lineColor = 0x010203 * (i % 5);
            p->fillColor = 0xFFFFFF - i % 9;
            layer->AddPoint(std::move(p), page.get());
        }
    }
    // Takes the two widths of a curve apart: `width` goes to lineWidth and `second` to
    // decorationScale. Which of them the line editor shows depends on lineType.
    void AddCurve(int lineType, double width, double second)
    {
        auto c = std::make_unique<D2CurveFeature>();
        auto part = std::make_unique<zr::model::D2Polyline>();
        part->AddPoint(0, 0);
        part->AddPoint(100, 50);
        c->AddPart(std::move(part));
        c->lineType = lineType;
        c->lineWidth = width;
        c->decorationScale = second;
        layer->AddCurve(std::move(c));
    }
    // Adds a filled triangle and returns it for direct access; the layer owns it. Border, line and
    // fill each get a colour of their own, so a button showing the wrong one is noticed.
    D2PolygonFeature* AddPolygon(int borderStyle)
    {
        auto g = std::make_unique<D2PolygonFeature>();
        auto ring = std::make_unique<zr::model::D2Polyline>();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 80.0}})
            ring->AddPoint(x, y);
        g->AddPart(std::move(ring));
        g->borderStyle = borderStyle;
        g->borderColor = 0x00AA00;
        g->lineColor = 0x0000AA;
        g->fillColor = 0xAA0000;
        // Taken before the move, since the unique_ptr is null afterwards.
        D2PolygonFeature* raw = g.get();
        layer->AddPolygon(std::move(g));
        return raw;
    }
};

// Runs each test with scripted message and colour answers, so no real box waits for a user and the
// messages shown can be read back as a list.
class SymbolEditDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Titles, list entries and messages are compared as literal text, so the language has to
        // be fixed before a dialog is built.
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        // Several tests compare the whole list of shown messages or its size; one left over from
        // an earlier test would make them fail.
        zr::ZrUiScript::ClearRecords();
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        // TearDown runs after the test body has returned, so the pages and dialogs local to the
        // test are already destroyed when this waits.
        CBaseGroup::WaitForClearing();
    }
};

// Gives -1 when nothing is selected, so one comparison covers both a row and no row.
// selectedRows() counts a row only if all its columns are selected.
int SelectedSymbolRow(const QTableWidget* list)
{
    const auto rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

TEST_F(SymbolEditDialogs, PointEditorRestylesEveryPointAndOneUndoRestoresThem)
{
    SymbolEditPage s;
    s.AddPoints(40);
    D2PointFeature* first = s.layer->GetPoint(0);
    // Sets the first point apart from the generated ones, as the dialog must load from it. Codes
    // map to rows as row = -code - 1, so -7 opens on row 6.
    first->symbolCode = -7;
    first->size = 2.5f;
    // The feature holds radians and the dialog shows degrees: pi / 2 has to appear as "90".
    first->angle = static_cast<float>(std::numbers::pi / 2);
    first->lineColor = 0x0000FF;
    first->fillColor = 0x00FF00;
    // Copies by value, taken after the first point's changes and before the edit, so they stay
    // independent of what happens to the layer.
    std::vector<D2PointFeature> before;
    for (int i = 0; i < s.layer->GetPointCount(); ++i)
        before.push_back(*s.layer->GetPoint(i));

    CDlgPointAllEdit dlg;
    dlg.SetLayer(s.layer, s.page.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Point Symbol Editing"));
    ASSERT_EQ(dlg.SymbolList()->rowCount(), 15);
    EXPECT_EQ(SelectedSymbolRow(dlg.SymbolList()), 6); // "Inverted Triangle"
    EXPECT_EQ(dlg.SizeEdit()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg.AngleEdit()->text(), QStringLiteral("90"));
    EXPECT_EQ(dlg.EdgeButton()->ShownColor(), 0x0000FFu);
    EXPECT_EQ(dlg.FillButton()->ShownColor(), 0x00FF00u);

    QString progressText;
    // The three callbacks are the text, the step and the end of the progress display. With the
    // last two left empty the edit still runs through all 40 points.
    dlg.SetProgress({[&](const QString& text) { progressText = text; }, {}, {}});
    // Row 2 stands for code -(2 + 1) = -3, which each point is expected to carry afterwards.
    dlg.SymbolList()->selectRow(2); // "Cross"
    // This size also decides the drawn half size checked below: 4 / 20 = 0.2 cm, times 100 map
    // units to the centimetre, gives 20.
    dlg.SizeEdit()->setText(QStringLiteral("4"));
    dlg.AngleEdit()->setText(QStringLiteral("90"));
    ASSERT_EQ(dlg.OnOK(), OkResult::Accepted);
    EXPECT_EQ(progressText, QStringLiteral("Edit Symbol Point..."));
    EXPECT_EQ(dlg.RestyledCount(), 40);

    // The page holds a restyled clone; the layer given is the history's.
    CBaseGroup* edited = s.Current();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited, dlg.EditedLayer());
    EXPECT_NE(edited, s.layer);
    // Forty changed points make a single record, which is what lets one undo bring all of them
    // back.
    EXPECT_EQ(s.History()->GetCount(), 1);
    const float quarterTurn = static_cast<float>(std::numbers::pi / 2);
    for (int i = 0; i < edited->GetPointCount(); ++i) {
        SCOPED_TRACE(i);
        const D2PointFeature* p = edited->GetPoint(i);
        EXPECT_EQ(p->symbolCode, -3);
        EXPECT_EQ(p->size, 4.0f);
        EXPECT_EQ(p->angle, quarterTurn); // exactly the float of pi / 2
        EXPECT_EQ(p->lineColor, 0x0000FF);
        EXPECT_EQ(p->fillColor, 0x00FF00);
        // Drawn as a point of that size added to the layer: size / 20 cm
        // at 100 map units to the centimetre.
        EXPECT_FLOAT_EQ(p->halfSize, 20.0f);
        // Restyling must leave the position alone, so x is compared with the copy taken before the
        // edit.
        EXPECT_EQ(p->x, before[i].x);
    }

    s.History()->Undo();
    // Has to be fetched again: the undo puts another group on the page than the one `edited` was
    // read from.
    CBaseGroup* restored = s.Current();
    ASSERT_EQ(restored->GetPointCount(), 40);
    for (int i = 0; i < restored->GetPointCount(); ++i) {
        SCOPED_TRACE(i);
        const D2PointFeature* p = restored->GetPoint(i);
        EXPECT_EQ(p->symbolCode, before[i].symbolCode);
        EXPECT_EQ(p->size, before[i].size);
        EXPECT_EQ(p->angle, before[i].angle);
        EXPECT_EQ(p->lineColor, before[i].lineColor);
        EXPECT_EQ(p->fillColor, before[i].fillColor);
        EXPECT_EQ(p->halfSize, before[i].halfSize);
    }
}

// A code without a row leaves the list unselected, and OK must not fall back to some default
// symbol. The refusal also has to leave the same dialog usable for a second try.
TEST_F(SymbolEditDialogs, UnknownSymbolCodeOpensWithoutARowAndOkAsksForOne)
{
    SymbolEditPage s;
    s.AddPoints(3);
    s.layer->GetPoint(0)->symbolCode = 99; // not in the table
    CDlgPointAllEdit dlg;
    dlg.SetLayer(s.layer, s.page.get());
    EXPECT_EQ(SelectedSymbolRow(dlg.SymbolList()), -1);

    EXPECT_EQ(dlg.OnOK(), OkResult::Stay);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No symbol selected")});
    // The refusal comes before the layer is cloned or recorded, so the history stays empty and the
    // page still holds the very same group.
    EXPECT_EQ(s.History()->GetCount(), 0);
    EXPECT_EQ(s.Current(), s.layer);
    EXPECT_EQ(s.layer->GetPoint(0)->symbolCode, 99);

    // Only the row is supplied here; size and angle are still those loaded from the first point.
    // Row 0 then stores code -1.
    dlg.SymbolList()->selectRow(0);
    EXPECT_EQ(dlg.OnOK(), OkResult::Accepted);
    EXPECT_EQ(s.Current()->GetPoint(0)->symbolCode, -1);
}

// Runs each bad number through a fresh page and dialog. One message naming the field, no history
// record and an unreplaced layer together show that OK checks before it edits.
TEST_F(SymbolEditDialogs, RefusedNumbersKeepTheDialogOpenAndChangeNothing)
{
    struct Case {
        bool line;
        int field; // point: 0 size, 1 angle; line: 0 size, 1 spacing, 2 length, 3 internal spacing
        const char* text;
        const char* named; // part of the message
    };
    const Case cases[] = {
        {false, 0, "0", "Point Symbol Size"},      {false, 0, "-2", "Point Symbol Size"},
        {false, 0, "abc", "Point Symbol Size"},    {false, 1, "", "Point Symbol Angle"},
        {false, 1, "ten", "Point Symbol Angle"},   {true, 0, "0", "Line Size"},
        {true, 1, "-1", "Symbol Spacing"},         {true, 2, "", "Symbol Length"},
        {true, 3, "0", "Symbol Internal Spacing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named) + " = '" + c.text + "'");
        // Cleared for each case, because the check below expects exactly one message.
        zr::ZrUiScript::ClearRecords();
        SymbolEditPage s;
        // The page holds both kinds, so it serves either editor. Point 0 has code -1 and the curve
        // type -1, which both have a row, so the refusal can only come from the number typed.
        s.AddPoints(2);
        s.AddCurve(-1, 0.3, 0.1);
        // Declared after the page, so it is destroyed first and the dialog never outlives the
        // layer it was given. The base type lets both editors share the OnOK call below.
        std::unique_ptr<CDlgSymbolEdit> dlg;
        QLineEdit* edit = nullptr;
        if (c.line) {
            // The concrete pointer is kept only to reach the edit fields; `dlg` takes ownership at
            // once.
            auto* d = new CDlgLineAllEdit;
            dlg.reset(d);
            // The order must match Case::field: 0 size, 1 spacing, 2 length, 3 internal spacing.
            const std::vector<QLineEdit*> edits{d->SizeEdit(), d->SpacingEdit(), d->LengthEdit(), d->InternalEdit()};
            d->SetLayer(s.layer, s.page.get());
            edit = edits[c.field];
        } else {
            auto* d = new CDlgPointAllEdit;
            dlg.reset(d);
            d->SetLayer(s.layer, s.page.get());
            edit = c.field == 0 ? d->SizeEdit() : d->AngleEdit();
        }
        // Typed after SetLayer, which loads the size from the first feature and would otherwise
        // replace the bad text.
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dlg->OnOK(), OkResult::Stay);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        // An ASSERT, since first() below must not be called on an empty list. A failure here ends
        // the whole test and not just this case.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains(QString::fromUtf8(c.named))) << shown.first().toStdString();
        EXPECT_EQ(s.History()->GetCount(), 0);
        EXPECT_EQ(s.Current(), s.layer);
    }
}

TEST_F(SymbolEditDialogs, LineEditorShowsTheWidthOfItsTypeAndSetsBothWidths)
{
    struct Case {
        int lineType;
        const char* shown;
        int row; // -1: no row of its own
    };
    // A dash style shows its width; any other type its second width.
    const Case cases[] = {{-3, "0.3", 2}, {-1, "0.3", 0}, {2, "0.05", -1}, {5, "0.05", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineType);
        SymbolEditPage s;
        s.AddCurve(c.lineType, 0.3, 0.05);
        // A second curve with other widths, to show that the dialog takes its values from the
        // first curve alone.
        s.AddCurve(-2, 1.0, 1.0);
        CDlgLineAllEdit dlg;
        dlg.SetLayer(s.layer, s.page.get());
        EXPECT_EQ(dlg.SizeEdit()->text(), QString::fromUtf8(c.shown));
        // AddCurve sets none of these three lengths, so the same texts are expected for every line
        // type.
        EXPECT_EQ(dlg.SpacingEdit()->text(), QStringLiteral("100"));
        EXPECT_EQ(dlg.LengthEdit()->text(), QStringLiteral("13"));
        EXPECT_EQ(dlg.InternalEdit()->text(), QStringLiteral("25"));
        // Dash types map to rows like point codes: -3 gives row 2 and -1 gives row 0. The types 2
        // and 5 are not in the list and leave it unselected.
        EXPECT_EQ(SelectedSymbolRow(dlg.SymbolList()), c.row);
    }

    SymbolEditPage s;
    // Type 2 has no row, so the dialog opens without a selection and OK depends on the selectRow
    // call below.
    s.AddCurve(2, 0.3, 0.05);
    s.AddCurve(-2, 1.0, 1.0);
    CDlgLineAllEdit dlg;
    dlg.SetLayer(s.layer, s.page.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Line Symbols Editing"));
    ASSERT_EQ(dlg.SymbolList()->rowCount(), 6);
    EXPECT_EQ(dlg.SymbolList()->item(5, 0)->text(), QStringLiteral("Long Dash Dot"));
    QString progressText;
    dlg.SetProgress({[&](const QString& text) { progressText = text; }, {}, {}});
    dlg.SymbolList()->selectRow(5);
    dlg.SizeEdit()->setText(QStringLiteral("0.7"));
    dlg.LengthEdit()->setText(QStringLiteral("9"));
    ASSERT_EQ(dlg.OnOK(), OkResult::Accepted);
    EXPECT_EQ(progressText, QStringLiteral("Edit Line Symbol..."));
    // Both curves must end up alike although they began with different types and widths. The one
    // size typed, 0.7, goes into lineWidth and decorationScale alike, and the spacing left at 100
    // is written as shown.
    for (int i = 0; i < 2; ++i) {
        const D2CurveFeature* c = s.Current()->GetCurve(i);
        EXPECT_EQ(c->lineType, -6);
        EXPECT_EQ(c->lineWidth, 0.7);
        EXPECT_EQ(c->decorationScale, 0.7);
        EXPECT_EQ(c->symbolLength, 9.0);
        EXPECT_EQ(c->symbolSpacing, 100.0);
    }
}

TEST_F(SymbolEditDialogs, RegionEditorStoresMinusTheBorderListIndex)
{
    // The list: "None", then the six line types; stored is minus the index.
    struct Case {
        int index;
        int stored;
    };
    const Case cases[] = {{0, 0}, {1, -1}, {3, -3}, {6, -6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SymbolEditPage s;
        // The first polygon's -2 must open the box at index 2. The second has style 0, which would
        // open it at "None" if the wrong polygon were read.
        s.AddPolygon(-2);
        s.AddPolygon(0);
        CDlgPolygonAllEdit dlg;
        dlg.SetLayer(s.layer, s.page.get());
        QComboBox* box = dlg.BorderStyleBox();
        ASSERT_EQ(box->count(), 7);
        EXPECT_EQ(box->itemText(0), QStringLiteral("None"));
        EXPECT_EQ(box->itemText(6), QStringLiteral("Long Dash Dot"));
        EXPECT_EQ(box->currentIndex(), 2) << "from the first polygon";
        EXPECT_EQ(dlg.LineButton()->ShownColor(), 0x0000AAu);
        EXPECT_EQ(dlg.FillButton()->ShownColor(), 0xAA0000u);
        EXPECT_EQ(dlg.BorderButton()->ShownColor(), 0x00AA00u);
        EXPECT_EQ(SelectedSymbolRow(dlg.SymbolList()), 0); // "Polygon", solid fill
        // Only the border changes. The symbol list already stands on row 0, so OK has nothing else
        // to ask for.
        box->setCurrentIndex(c.index);
        ASSERT_EQ(dlg.OnOK(), OkResult::Accepted);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(s.Current()->GetPolygon(i)->borderStyle, c.stored);
        EXPECT_EQ(s.History()->GetCount(), 1);
    }

    // Without a polygon the list starts on "Solid"; a border style the list
    // lacks leaves it without a choice, which OK refuses.
    SymbolEditPage empty;
    CDlgPolygonAllEdit fresh;
    fresh.SetLayer(empty.layer, empty.page.get());
    EXPECT_EQ(fresh.BorderStyleBox()->currentIndex(), 1);
    SymbolEditPage odd;
    // A list index i is stored as -i, so a positive style such as 4 matches no entry.
    odd.AddPolygon(4);
    CDlgPolygonAllEdit dlg;
    dlg.SetLayer(odd.layer, odd.page.get());
    EXPECT_EQ(dlg.BorderStyleBox()->currentIndex(), -1);
    EXPECT_EQ(dlg.OnOK(), OkResult::Stay);
    // The records are not cleared within this test, so a count of one also says that the accepted
    // cases above showed no message.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(odd.History()->GetCount(), 0);
}

TEST_F(SymbolEditDialogs, NoLayerOrNoFeatureOfTheKindOnlyTakesTheValues)
{
    SymbolEditPage s;
    s.AddCurve(-1, 0.3, 0.1); // curves only: nothing for the point editor
    // The cast gives both list elements the same type; a bare nullptr next to a CBaseGroup* would
    // keep the loop's list from being deduced.
    for (CBaseGroup* layer : {static_cast<CBaseGroup*>(nullptr), s.layer}) {
        SCOPED_TRACE(layer ? "layer without points" : "no layer");
        CDlgPointAllEdit dlg;
        dlg.SetLayer(layer, s.page.get());
        EXPECT_TRUE(dlg.SizeEdit()->text().isEmpty());
        EXPECT_TRUE(dlg.AngleEdit()->text().isEmpty());
        EXPECT_EQ(SelectedSymbolRow(dlg.SymbolList()), -1);
        dlg.SymbolList()->selectRow(4);
        dlg.SizeEdit()->setText(QStringLiteral("3"));
        dlg.AngleEdit()->setText(QStringLiteral("0"));
        EXPECT_EQ(dlg.OnOK(), OkResult::Accepted);
        // OK is accepted although no feature was touched, so a caller has to ask LayerChanged() to
        // learn whether the layer was edited. The values are still there to read: row 4 gives code
        // -5.
        EXPECT_FALSE(dlg.LayerChanged());
        EXPECT_EQ(dlg.SymbolCode(), -5);
        EXPECT_EQ(s.History()->GetCount(), 0);
        EXPECT_EQ(s.Current(), s.layer);
    }
}

TEST_F(SymbolEditDialogs, StoppedProgressKeepsTheDoneFeaturesUndoableAsOneStep)
{
    SymbolEditPage s;
    // Two full blocks and a part of a third, so that a stop after the first leaves plenty of
    // points that must keep their style.
    const int n = zr::symboledit::kSymbolEditBlock * 2 + 500;
    s.AddPoints(n);
    CDlgPointAllEdit dlg;
    dlg.SetLayer(s.layer, s.page.get());
    std::vector<std::pair<int, int>> steps;
    bool ended = false;
    // The user stops once the first block is done.
    dlg.SetProgress({{},
                     [&](int i, int total) {
                         // Each call is recorded before it is answered. At i = 0 the answer is
                         // true and the work goes on; at i = kSymbolEditBlock it is false and the
                         // edit stops.
                         steps.emplace_back(i, total);
                         return i < zr::symboledit::kSymbolEditBlock;
                     },
                     [&] { ended = true; }});
    dlg.SymbolList()->selectRow(14);
    dlg.SizeEdit()->setText(QStringLiteral("9"));
    dlg.AngleEdit()->setText(QStringLiteral("0"));
    // A stop is not a cancel: OK still accepts, and the points done so far stay changed.
    ASSERT_EQ(dlg.OnOK(), OkResult::Accepted);
    EXPECT_TRUE(ended);
    const int block = zr::symboledit::kSymbolEditBlock;
    // The first call comes before any work, with a total of 100; the next one reports the finished
    // block against the real number of points. No call follows the refusal.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 100}, {block, n}}));
    EXPECT_EQ(dlg.RestyledCount(), block);
    CBaseGroup* edited = s.Current();
    // The boundary lies exactly at the block: index block - 1 is the last restyled point and index
    // block the first one left as it was.
    EXPECT_EQ(edited->GetPoint(block - 1)->symbolCode, -15);
    EXPECT_EQ(edited->GetPoint(block)->symbolCode, s.layer->GetPoint(block)->symbolCode);
    // Makes sure the comparison above means something: if the original code were -15 as well, a
    // restyled point could not be told from an untouched one.
    EXPECT_NE(s.layer->GetPoint(block)->symbolCode, -15);
    EXPECT_EQ(s.History()->GetCount(), 1);
    s.History()->Undo();
    EXPECT_EQ(s.Current(), s.layer);
    EXPECT_EQ(s.layer->GetPoint(0)->symbolCode, -1);
}

// The recorder stands between OK and the layer: whatever group it returns is the one edited, and
// null calls the edit off.
TEST_F(SymbolEditDialogs, RecordingSeamDecidesWhatIsEdited)
{
    SymbolEditPage s;
    s.AddPolygon(-1);
    // A recorder that refuses: nothing changes and the dialog says Cancel.
    CDlgPolygonAllEdit refused;
    refused.SetLayer(s.layer, s.page.get());
    int asked = 0;
    refused.SetEditRecorder([&](CBaseGroup& layer) -> CBaseGroup* {
        EXPECT_EQ(&layer, s.layer);
        ++asked;
        return nullptr;
    });
    refused.BorderStyleBox()->setCurrentIndex(4);
    EXPECT_EQ(refused.OnOK(), OkResult::Rejected);
    // One question per OK; a second call could record the same edit twice.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.layer->GetPolygon(0)->borderStyle, -1);

    // A recorder of its own (a section map's) gives the layer to edit.
    CBaseGroup own;
    // The group starts with one polygon of its own, so the edit has something to restyle and can
    // be told apart from the page's polygon.
    own.AddPolygon(std::make_unique<D2PolygonFeature>());
    CDlgPolygonAllEdit dlg;
    dlg.SetLayer(s.layer, s.page.get());
    // Returns a group declared before the dialog, which therefore outlives it. With this recorder
    // in place the page's own history gets no record.
    dlg.SetEditRecorder([&](CBaseGroup&) { return &own; });
    dlg.BorderStyleBox()->setCurrentIndex(4);
    ASSERT_EQ(dlg.OnOK(), OkResult::Accepted);
    EXPECT_EQ(own.GetPolygon(0)->borderStyle, -4);
    EXPECT_EQ(s.layer->GetPolygon(0)->borderStyle, -1);
    EXPECT_EQ(s.History()->GetCount(), 0);
}

TEST_F(SymbolEditDialogs, ColorsOfPointAndRegionMayBeClearedLineColorIsTakenAsChosen)
{
    // A chosen white asks "white or clear" in the point and region editors
    // (No: no colour); the line editor takes it as chosen, asking nothing.
    zr::ZrUiScript::PushColorAnswer(QColor(255, 255, 255));
    // Both answers must be queued before the pick: the colour is asked for first, and the white or
    // clear question follows from it.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    CDlgPointAllEdit points;
    points.OnPickColor(true);
    // 0x1000000 is one above white, 0xFFFFFF, so the mark for no colour can't collide with a real
    // 24-bit colour.
    EXPECT_EQ(points.EdgeColor(), 0x1000000);
    EXPECT_EQ(points.EdgeButton()->ShownColor(), 0x1000000u);

    zr::ZrUiScript::PushColorAnswer(QColor(255, 255, 255));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    CDlgPolygonAllEdit regions;
    // The region editor has three colours and picks by number; 2 reaches the border colour.
    regions.OnPickColor(2);
    EXPECT_EQ(regions.Symbol().borderColor, 0x1000000);

    // Drops the messages of the two picks above, so the empty list further down speaks for the
    // line editor alone.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushColorAnswer(QColor(255, 255, 255));
    CDlgLineAllEdit lines;
    lines.OnPickColor();
    EXPECT_EQ(lines.LineColor(), 0xFFFFFF);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    // Cancel keeps the colour held.
    zr::ZrUiScript::PushColorAnswer(QColor());
    // A default QColor is invalid, which is also how Qt's colour dialog reports Cancel. It must
    // not be stored as a colour.
    lines.OnPickColor();
    EXPECT_EQ(lines.LineColor(), 0xFFFFFF);
}

// This dialog works on values and not on a layer: LoadFromFeature copies them in, OnOK checks
// them, and ApplyToFeature writes them to whichever polygon it is given.
TEST_F(SymbolEditDialogs, PolygonPropertyCopiesFromAndToOnePolygon)
{
    D2PolygonFeature polygon;
    polygon.borderStyle = -5;
    polygon.borderColor = 0x123456;
    polygon.lineColor = 0x1000000;
    polygon.fillColor = 0x00FFFF;
    CDlgPolygonProperty dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Regions Symbol Properties"));
    dlg.LoadFromFeature(polygon);
    EXPECT_EQ(SelectedSymbolRow(dlg.SymbolList()), 0);
    EXPECT_EQ(dlg.SymbolList()->item(0, 0)->text(), QStringLiteral("Polygon"));
    EXPECT_EQ(dlg.BorderStyleBox()->currentIndex(), 5);
    EXPECT_EQ(dlg.LineButton()->ShownColor(), 0x1000000u);

    // Only the border is changed after loading, so the three colours found in the target must have
    // come through the dialog from the first polygon.
    dlg.BorderStyleBox()->setCurrentIndex(0);
    ASSERT_EQ(dlg.OnOK(), OkResult::Accepted);
    D2PolygonFeature target;
    // Starts at -2 so that the 0 expected below proves a write and isn't just a default.
    target.borderStyle = -2;
    dlg.ApplyToFeature(target);
    EXPECT_EQ(target.borderStyle, 0);
    EXPECT_EQ(target.borderColor, 0x123456);
    EXPECT_EQ(target.lineColor, 0x1000000);
    EXPECT_EQ(target.fillColor, 0x00FFFF);
    EXPECT_EQ(target.fillStyle, -1);
    // An ellipse stays an ellipse.
    D2PolygonFeature ellipse;
    ellipse.MarkEllipse();
    dlg.ApplyToFeature(ellipse);
    EXPECT_EQ(ellipse.fillStyle, -2);

    // A pattern fill has no row: OK asks for one.
    polygon.SetFillStyle(3);
    // Loading again into the same dialog must also clear the row selected by the first load;
    // otherwise OK would accept the earlier symbol for the pattern fill.
    dlg.LoadFromFeature(polygon);
    EXPECT_EQ(SelectedSymbolRow(dlg.SymbolList()), -1);
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(dlg.OnOK(), OkResult::Stay);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No symbol selected")});
}

} // namespace symbol_edit_dialog_tests
