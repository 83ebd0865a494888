// The "Standard Contour" dialog from its controls to the layer on the page:
// the levels and line styles chosen reach the traced lines, "Fill" colours
// the bands from the template, and every refusal or failure leaves the page
// and its undo history as they were.
#include "map/dialogs/contour/CDlgContour.h"
#include "map/dialogs/contour/CDlgContourLineSet.h"
#include "map/dialogs/contour/ContourLayerPlacement.h"
#include "map/dialogs/contour/ContourLevelSuggest.h"
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/items/ContourTracer.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using zr::items::CContour;
using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2Polyline;

namespace {

// A cone of height 9.5 (floored at 1) over a 21 x 21 grid of cell 1.
void writeConeGridAt(const QString& path)
{
    // The header gives 21 columns and rows, x and y from 0 to 20, and z from 0 to 10. The values
    // themselves run only from 1 to 9.5: the centre node (10, 10) is 9.5, while a corner would be
    // 9.5 - 14.14 and is raised to 1. The tests that expect a minimum of 1 rely on this gap
    // between header and values.
    QByteArray text = "DSAA\n21 21\n0 20\n0 20\n0 10\n";
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            text += QByteArray::number(std::max(1.0, 9.5 - std::hypot(c - 10.0, r - 10.0)), 'g', 12)
                    + (c == 20 ? "\n" : " ");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Blue, green, yellow, red: lowest values first.
const std::vector<std::int32_t> kRamp = {0xFF0000, 0x00FF00, 0x00FFFF, 0x0000FF};

// Gives each test its own scratch folder with a cone grid and a colour template, and a document
// with an empty page. Dialogs made here work on that document, so tests read the result from the
// page and its history.
class StandardContour : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests compare English captions and messages, so the language is set before a dialog is
        // built.
        zr::SetLanguage(1);
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        cone = dir.File(QStringLiteral("cone.grd"));
        writeConeGridAt(cone);
        QFile t(dir.File(QStringLiteral("ramp.tbl")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // The rows are red, green, blue triples in the same order as kRamp, which keeps blue in
        // the high byte: "0 0 255" is 0xFF0000 there.
        t.write("red green blue\n0 0 255\n0 255 0\n255 255 0\n255 0 0\n");
        t.close();
        doc.SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        // Starts from an unmodified document, so a set flag later means that the dialog changed
        // it.
        doc.SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // The runner and the scripted mode are static, so they would carry over into the next test
        // if they were left set.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        CBaseGroup::WaitForClearing();
    }

    zr::model::ZrBasemap& page() { return *doc.GetBasemap(); }
    zr::model::ZrHtyStack& history() { return *page().GetHistory(); }
    // The document, the grids and the template folder are all given before Initialize, which fills
    // the controls from them. The dialog gets a plain pointer to the fixture's document, which
    // outlives it.
    std::unique_ptr<CDlgContour> dialog()
    {
        auto dlg = std::make_unique<CDlgContour>();
        dlg->SetMapDocument(&doc);
        dlg->SetOpenGrids({cone}, 0);
        dlg->SetTemplateFolder(dir.Path(), QStringLiteral("ramp.tbl"));
        dlg->Initialize();
        return dlg;
    }
    // Levels 2, 4, 6, 8 over the cone, every second one major.
    static void chooseEvenLevels(CDlgContour& dlg)
    {
        // The minimum serves as the base the levels are counted from, not as the first line. Base
        // 0 lies below the grid's lowest value 1, so the first level traced is 2, and the last one
        // not above 9.5 is 8. Counted from 0, every second level is 4 and 8.
        dlg.MinimumEdit()->setText(QStringLiteral("0"));
        dlg.SpacingEdit()->setText(QStringLiteral("2"));
        dlg.MajorSpacingBox()->setValue(2);
    }
    // Null means either that no group has the name or that the group is not a contour layer; tests
    // that must tell these apart ask FindGroup directly.
    CContour* contourLayer(const QString& name) const
    {
        return dynamic_cast<CContour*>(doc.GetBasemap()->FindGroup(name));
    }

    zrtest::ScratchDir dir;
    QString cone;
    zr::CMapDoc doc;
};

TEST(ContourSuggestions, RangeAndSpacingFollowTheRoundSteps)
{
    using zr::contour::TrimmedNumber;
    struct Case {
        double zMin, zMax;
        const char* minimum;
        const char* maximum;
        const char* spacing; // suggested for minimum..maximum
    };
    // Counting both ends, the expected spacings give 19, 11, 19 and 15 levels. For 0 to 1000 a
    // spacing of 50 would already give 21.
    const Case cases[] = {
        {3.2, 87.5, "0", "90", "5"},     // step 10; then 19 levels of 5
        {0.0, 1000.0, "0", "1000", "100"}, // 100 would give 11 levels: 200
        {1.0, 9.5, "1", "10", "0.5"},
        {-0.3, 0.4, "-0.3", "0.4", "0.05"},
    };
    for (const Case& c : cases) {
        const auto range = zr::contour::SuggestRange(c.zMin, c.zMax);
        ASSERT_TRUE(range) << c.zMin << " " << c.zMax;
        // Numbers are compared as text in the form the user sees, so values such as -0.3 or 0.05,
        // which a double cannot hold exactly, cause no false mismatch.
        EXPECT_EQ(TrimmedNumber(range->minimum, 16), QString::fromLatin1(c.minimum)) << c.zMax;
        EXPECT_EQ(TrimmedNumber(range->maximum, 16), QString::fromLatin1(c.maximum)) << c.zMax;
        const auto spacing = zr::contour::SuggestSpacing(range->minimum, range->maximum);
        ASSERT_TRUE(spacing);
        EXPECT_EQ(TrimmedNumber(*spacing, 6), QString::fromLatin1(c.spacing)) << c.zMax;
    }
    // The step that rounds the range is not the suggested spacing: for the same 0 to 1000 the step
    // is 200 and the spacing 100.
    EXPECT_EQ(zr::contour::SuggestRange(0.0, 1000.0)->step, 200.0);
    // Nothing to suggest for an empty, reversed or unbounded range.
    EXPECT_FALSE(zr::contour::SuggestRange(5.0, 5.0));
    EXPECT_FALSE(zr::contour::SuggestRange(9999999999.0, -9999999999.0));
    EXPECT_FALSE(zr::contour::SuggestSpacing(0.0, INFINITY));
}

TEST(ContourLevels, CountOverTheGridValuesAsTheTracerMakesThem)
{
    struct Case {
        int method;
        double base, interval, zMin, zMax;
        // A double, because the count can be infinite when the levels never advance.
        double count;
    };
    const double inf = INFINITY;
    // Both ends of the value range count: with base 0.5 and interval 1, the base lies below 1 and
    // is skipped, while 9.5 is included, which gives 9. For method 1 the interval is the base of
    // the powers, and they start at 1: over 0.1 to 0.9 the count is 0, although 0.1 is itself a
    // power of ten. A reversed range means that the grid has no values and gives 0, not infinity.
    const Case cases[] = {
        {0, 0.0, 2.0, 1.0, 9.5, 4},        // 2 4 6 8
        {0, 0.5, 1.0, 1.0, 9.5, 9},        // 1.5 .. 9.5
        {0, 0.0, 1e-3, 0.0, 1e4, 1e7 + 1}, // the silly spacing
        {0, 0.0, 0.0, 1.0, 9.5, inf},
        {0, 0.0, -1.0, 1.0, 9.5, inf},
        {1, 0.0, 10.0, 0.5, 999.0, 3},     // 1 10 100
        {1, 0.0, 10.0, 0.5, 10001.0, 5},   // 1 .. 10000
        {1, 0.0, 10.0, 0.1, 0.9, 0},
        {1, 0.0, 1.0, 1.0, 9.5, inf},      // base 1 never grows
        {0, 0.0, 2.0, 9.5, 1.0, 0},        // no valid value
    };
    for (const Case& c : cases) {
        CContour layer;
        layer.LevelMethod = c.method;
        layer.MinimumLevel = c.base;
        layer.ContourInterval = c.interval;
        EXPECT_EQ(layer.LevelCount(c.zMin, c.zMax), c.count) << c.method << " " << c.interval << " " << c.zMax;
    }
    CContour custom;
    custom.LevelMethod = 2;
    custom.LevelValues = {1, 2, 3};
    // With method 2 the listed values are counted as they are. The range 0 to 0 holds none of 1, 2
    // and 3, yet the count is still 3.
    EXPECT_EQ(custom.LevelCount(0, 0), 3);
}

TEST_F(StandardContour, OpensWithTheGridsRangeAndTheDefaults)
{
    auto dlg = dialog();
    EXPECT_EQ(dlg->GridCombo()->currentText(), QStringLiteral("cone.grd"));
    EXPECT_EQ(dlg->MinimumEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->MaximumEdit()->text(), QStringLiteral("10"));
    // This is the spacing suggested for the rounded range 1 to 10, not for the raw values 1 to
    // 9.5.
    EXPECT_EQ(dlg->SpacingEdit()->text(), QStringLiteral("0.5"));
    EXPECT_EQ(dlg->MajorSpacingBox()->value(), 4);
    EXPECT_EQ(dlg->FillList()->currentText(), QStringLiteral("Don't Fill"));
    EXPECT_FALSE(dlg->FillTransformList()->isEnabled());
    EXPECT_EQ(dlg->LineTransformList()->currentText(), QStringLiteral("Single Color"));
    EXPECT_TRUE(dlg->LabelSettingsButton()->isEnabled());

    dlg->FillList()->setCurrentIndex(0);
    EXPECT_TRUE(dlg->FillTransformList()->isEnabled());
    dlg->MethodList()->setCurrentIndex(1);
    // The handler is called directly, so the checks below hold whether or not a change of index
    // made in code triggers it.
    dlg->OnMethodChanged();
    EXPECT_EQ(dlg->SpacingLabel()->text(), QStringLiteral("Base of Logarithm"));
    EXPECT_EQ(dlg->SpacingEdit()->text(), QStringLiteral("10"));
    dlg->MethodList()->setCurrentIndex(0);
    dlg->OnMethodChanged();
    EXPECT_EQ(dlg->SpacingLabel()->text(), QStringLiteral("Contour Spacing"));
    // Going back to the first method brings back its own spacing; the 10 shown for the logarithm's
    // base is not carried over.
    EXPECT_EQ(dlg->SpacingEdit()->text(), QStringLiteral("0.5"));

    // Typed names: ".grd" is added unless the name has it, in any case.
    const QString folder = dlg->GridFolder();
    EXPECT_EQ(dlg->GridPathFor(QStringLiteral("cone")), QDir(folder).filePath(QStringLiteral("cone.grd")));
    EXPECT_EQ(dlg->GridPathFor(QStringLiteral("CONE.GRD")), QDir(folder).filePath(QStringLiteral("CONE.GRD")));
}

TEST_F(StandardContour, LinesOfTheCone_CarryTheLevelsAndStylesOfTheDialog)
{
    auto dlg = dialog();
    chooseEvenLevels(*dlg);
    // Answers are used up in the order they are pushed, so red goes to the major lines and green
    // to the minor ones, matching the two OnPickColor calls in the runner.
    zr::ZrUiScript::PushColorAnswer(QColor(255, 0, 0));
    zr::ZrUiScript::PushColorAnswer(QColor(0, 128, 0));
    // Stands in for the user while the modal dialog is open. Any other dialog is rejected, so an
    // unexpected one cannot pass as accepted.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* lines = qobject_cast<CDlgContourLineSet*>(&d);
        if (!lines)
            return int(QDialog::Rejected);
        lines->WidthEdit(true)->setText(QStringLiteral("0.5"));
        lines->TypeList(true)->setCurrentIndex(2); // "Dash Dot"
        lines->OnPickColor(true);
        lines->WidthEdit(false)->setText(QStringLiteral("0.25"));
        lines->TypeList(false)->setCurrentIndex(1); // "Long Dashes"
        lines->OnPickColor(false);
        lines->accept();
        return lines->result();
    });
    // The styles must be chosen before OnOK, which puts them on the lines it traces.
    dlg->OnLineSettings();
    ASSERT_TRUE(dlg->OnOK()) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();

    CContour* layer = contourLayer(QStringLiteral("Contour_cone"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(page().GetGroupCount(), 1);
    std::set<double> levels;
    for (int i = 0; i < layer->GetCurveCount(); ++i) {
        const D2CurveFeature* curve = layer->GetCurve(i);
        levels.insert(curve->value);
        const D2Polyline* ring = curve->GetPart(0);
        ASSERT_GT(ring->GetCount(), 3);
        // The rings must close exactly. Even the lowest level, 2, lies 7.5 from the centre, well
        // inside the grid's half width of 10, so no line runs off the edge.
        EXPECT_EQ(ring->GetPoint(0)->x, ring->GetPoint(ring->GetCount() - 1)->x) << curve->value;
        EXPECT_EQ(ring->GetPoint(0)->y, ring->GetPoint(ring->GetCount() - 1)->y) << curve->value;
        // Dividing by the spacing gives the level's place from base 0: 2, 4, 6 and 8 become 1, 2,
        // 3 and 4, and the even ones are major.
        const bool major = static_cast<int>(curve->value / 2.0) % 2 == 0; // 4 and 8
        EXPECT_DOUBLE_EQ(curve->lineWidth, major ? 0.5 : 0.25) << curve->value;
        // The line type is the list index plus one, negated: index 2 gives -3 and index 1 gives
        // -2.
        EXPECT_EQ(curve->lineType, major ? -3 : -2) << curve->value;
        // Colours are kept with red in the low byte, so QColor(255, 0, 0) becomes 0x0000FF.
        EXPECT_EQ(curve->color, major ? 0x0000FF : 0x008000) << curve->value;
    }
    EXPECT_EQ(levels, (std::set<double>{2.0, 4.0, 6.0, 8.0}));
    EXPECT_EQ(layer->GetPolygonCount(), 0);
    EXPECT_EQ(history().GetCount(), 1);
    EXPECT_EQ(history().GetRecord(0)->action, zr::model::kHtyAddGroup);
    EXPECT_TRUE(doc.IsModified());

    // A second OK on the same grid rebuilds that layer, with no new record.
    dlg->SpacingEdit()->setText(QStringLiteral("4"));
    ASSERT_TRUE(dlg->OnOK());
    // The same address shows that the layer was refilled in place, so pointers to it stay valid
    // and the single "add" record still describes it.
    EXPECT_EQ(contourLayer(QStringLiteral("Contour_cone")), layer);
    EXPECT_EQ(page().GetGroupCount(), 1);
    EXPECT_EQ(history().GetCount(), 1);
    EXPECT_EQ(layer->ContourInterval, 4.0);
    // Base 0 with spacing 4 leaves 4 and 8 within 1 to 9.5, with one ring each.
    EXPECT_EQ(layer->GetCurveCount(), 2); // 4 and 8
}

TEST_F(StandardContour, FilledBandsTakeTheTemplatesColoursInOrder)
{
    auto dlg = dialog();
    chooseEvenLevels(*dlg);
    dlg->FillList()->setCurrentIndex(0);       // "Fill"
    dlg->LineTransformList()->setCurrentIndex(0); // no lines
    dlg->TemplateEdit()->setText(QStringLiteral("ramp")); // ".tbl" added
    ASSERT_TRUE(dlg->OnOK()) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();

    // With bands but no lines the layer gets another name than "Contour_cone". The space before
    // the underscore belongs to it.
    CContour* layer = contourLayer(QStringLiteral("Polygon Symbol _cone"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCurveCount(), 0);
    ASSERT_GT(layer->GetPolygonCount(), 2);
    EXPECT_EQ(layer->FillBandColors, kRamp);

    // Bands from low to high values step along the template, first colour
    // at the foot of the cone, last at its top.
    std::vector<std::pair<double, int>> bands;
    for (int i = 0; i < layer->GetPolygonCount(); ++i) {
        const auto* band = layer->GetPolygon(i);
        // Turns the band's colour into its place in the template, so that order can be checked
        // with plain numbers. A colour outside the template fails here.
        const auto at = std::find(kRamp.begin(), kRamp.end(), band->fillColor);
        ASSERT_NE(at, kRamp.end()) << band->value;
        bands.emplace_back(band->value, int(at - kRamp.begin()));
    }
    // Polygons may come in any order, so they are sorted by value first. Equal places are accepted
    // in the loop below, because several bands can share a colour when there are more bands than
    // colours.
    std::sort(bands.begin(), bands.end());
    for (size_t i = 1; i < bands.size(); ++i)
        EXPECT_LE(bands[i - 1].second, bands[i].second) << bands[i].first;
    EXPECT_EQ(bands.front().second, 0);
    EXPECT_EQ(bands.back().second, 3);
}

TEST_F(StandardContour, AFailedRebuildKeepsTheLayerTheSettingsAndTheUndoHistory)
{
    struct Case {
        const char* what;
        bool damageGrid;
        const char* spacing;
        bool answerYes; // to the many-levels question
    };
    const Case cases[] = {
        {"grid unreadable", true, "4", false},
        {"levels the tracer refuses", false, "0.00005", true},
    };
    // Every round writes the grid again and starts with a new page, because the first case ruins
    // the file and both leave a layer behind.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        writeConeGridAt(cone);
        doc.SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        auto dlg = dialog();
        chooseEvenLevels(*dlg);
        ASSERT_TRUE(dlg->OnOK());
        CContour* layer = contourLayer(QStringLiteral("Contour_cone"));
        ASSERT_NE(layer, nullptr);
        const int curves = layer->GetCurveCount();
        // Kept only to compare addresses: if the curves were traced again, even to the same count,
        // the first one would normally be a different object.
        const D2CurveFeature* first = layer->GetCurve(0);
        doc.SetModifiedFlag(false);
        // Drops the messages of the successful first build, so the checks below see only those of
        // the rebuild.
        zr::ZrUiScript::ClearRecords();

        if (k.damageGrid) {
            // The file object lives only in this block, so the bad text is flushed and the file
            // closed before OnOK reads it.
            QFile f(cone);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a grid at all");
        }
        // In the second case 0.00005 over 1 to 9.5 makes 170,001 levels. The dialog asks about so
        // many first, and the queued Yes lets the build go on to the tracer, which refuses.
        dlg->SpacingEdit()->setText(QString::fromLatin1(k.spacing));
        if (k.answerYes)
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        EXPECT_FALSE(dlg->OnOK());
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        // The last message is checked, not the first, because the question about many levels comes
        // before the failure in the second case.
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), QStringLiteral("Failed to create contour!"));
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions().back(), QStringLiteral("Zoral"));
        EXPECT_EQ(contourLayer(QStringLiteral("Contour_cone")), layer);
        EXPECT_EQ(layer->GetCurveCount(), curves);
        EXPECT_EQ(layer->GetCurve(0), first);
        // The new spacing must not stay on the layer after a failure: it still has the 2 it was
        // built with, in step with the curves it still holds.
        EXPECT_EQ(layer->ContourInterval, 2.0);
        EXPECT_EQ(history().GetCount(), 1);
        // The position is checked as well as the count, since a history that was stepped back
        // would keep its record but stand at 0.
        EXPECT_EQ(history().GetPosition(), 1);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(StandardContour, ALayerOfAnotherKindUnderTheNameIsReplacedOnlyWhenTheUserAgrees)
{
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "Yes" : "No");
        doc.SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        // A plain group under the very name the dialog will use. The page owns it, and the pointer
        // is kept to prove that "No" leaves the same object in place.
        CBaseGroup* drawing =
            page().AddGroupToView(QStringLiteral("Contour_cone"), std::make_unique<CBaseGroup>(), true);
        auto dlg = dialog();
        chooseEvenLevels(*dlg);
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::PushMessageAnswer(agree ? QMessageBox::Yes : QMessageBox::No);

        EXPECT_EQ(dlg->OnOK(), agree);
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("\"Contour_cone\"")));
        // One group either way: on "Yes" the contours take the drawing's place and do not join it
        // under a second name.
        EXPECT_EQ(page().GetGroupCount(), 1);
        if (!agree) {
            EXPECT_EQ(page().FindGroup(QStringLiteral("Contour_cone")), drawing);
            EXPECT_EQ(history().GetCount(), 0);
            EXPECT_FALSE(doc.IsModified());
            continue;
        }
        CContour* layer = contourLayer(QStringLiteral("Contour_cone"));
        ASSERT_NE(layer, nullptr);
        EXPECT_GT(layer->GetCurveCount(), 0);
        // Undo takes the contours away and then brings the drawing back.
        history().Undo();
        // Replacing takes two records, a removal and an addition, so the first undo leaves the
        // name unused and only the second restores the drawing.
        EXPECT_EQ(page().FindGroup(QStringLiteral("Contour_cone")), nullptr);
        history().Undo();
        const CBaseGroup* back = page().FindGroup(QStringLiteral("Contour_cone"));
        ASSERT_NE(back, nullptr);
        // The restored group is recognised by name and type, not by its address, so undo is free
        // to bring it back as a new object.
        EXPECT_EQ(back->type, zr::model::kGroupTypeBase);
    }
}

TEST_F(StandardContour, VeryManyLevelsAskFirstAndNoBuildsNothing)
{
    auto dlg = dialog();
    dlg->MinimumEdit()->setText(QStringLiteral("0"));
    // The count goes by the grid's values and not by the maximum of 10 in the dialog, which would
    // give 18,001.
    dlg->SpacingEdit()->setText(QStringLiteral("0.0005")); // 17,001 levels over 1 .. 9.5
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg->OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << "the question only, no failure";
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral(" 17001 ")));
    EXPECT_EQ(page().GetGroupCount(), 0);
    EXPECT_EQ(history().GetCount(), 0);
    EXPECT_FALSE(doc.IsModified());
    // 0 is QDialog::Rejected and also the value a dialog starts with, so the refusal has not
    // accepted the dialog and the user can correct the spacing.
    EXPECT_EQ(dlg->result(), 0);
}

TEST_F(StandardContour, RefusedInputsSayWhyAndLeaveThePageAlone)
{
    struct Case {
        const char* what;
        const char* grid;
        int fill;      // 0 "Fill", 1 "Don't Fill"
        int lines;     // Contour Transform index
        const char* templ;
        const char* spacing;
        QString message; // empty: the input check's own message
    };
    // The typed name "missing" has no extension, so the message must show the path with ".tbl"
    // added, just as the missing grid is reported with ".grd".
    const QString missingTemplate =
        QStringLiteral("Color template file does not exist!\n") + QDir(dir.Path()).filePath("missing.tbl");
    // The template matters only when something is coloured from it: bands need it even without
    // lines, and so do lines with transform index 2. Each row has just one thing wrong, so the
    // message can be tied to its cause.
    const Case cases[] = {
        {"no fill, no lines", "cone.grd", 1, 0, "ramp.tbl", "2", QStringLiteral("No contours are created!\n")},
        {"grid missing", "nothere", 1, 1, "ramp.tbl", "2",
         QStringLiteral("Grid file does not exist!\n") + QDir(dir.Path()).filePath("nothere.grd")},
        {"template missing for bands", "cone.grd", 0, 0, "missing", "2", missingTemplate},
        {"template missing for linear lines", "cone.grd", 1, 2, "missing", "2", missingTemplate},
        {"spacing not positive", "cone.grd", 1, 1, "ramp.tbl", "0", QString()},
        {"spacing not a number", "cone.grd", 1, 1, "ramp.tbl", "x", QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto dlg = dialog();
        dlg->GridCombo()->setCurrentText(QString::fromLatin1(k.grid));
        dlg->FillList()->setCurrentIndex(k.fill);
        dlg->LineTransformList()->setCurrentIndex(k.lines);
        dlg->TemplateEdit()->setText(QString::fromLatin1(k.templ));
        dlg->SpacingEdit()->setText(QString::fromLatin1(k.spacing));
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg->OnOK());
        // Exactly one message: the dialog stops at the first problem and adds no general failure
        // text after it.
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        // The shown path may use the platform's separators, so it is turned back to forward
        // slashes before comparing. The two spacing cases leave the text open and check only that
        // something was said.
        if (!k.message.isEmpty())
            EXPECT_EQ(QDir::fromNativeSeparators(zr::ZrUiScript::ShownMessages().front()), k.message);
        EXPECT_EQ(page().GetGroupCount(), 0);
        EXPECT_EQ(history().GetCount(), 0);
    }
}

TEST_F(StandardContour, TheProjectRemembersTheChoicesForTheNextTime)
{
    zrtest::ScratchDir project;
    ASSERT_TRUE(QDir(project.Path()).mkpath(QStringLiteral("grids")));
    // The grid lies in a subfolder of the project so that the stored folder can be checked as a
    // relative path.
    const QString grid = QDir(project.Path()).filePath(QStringLiteral("grids/cone.grd"));
    writeConeGridAt(grid);
    const QString ini = QDir(project.Path()).filePath(QStringLiteral("ZrMap_p.ini"));
    {
        // The block ends this dialog before the second one is made, so whatever the second shows
        // must come from the settings file or the grid.
        CDlgContour dlg;
        dlg.SetMapDocument(&doc);
        dlg.SetOpenGrids({grid}, 0);
        // The settings file and project folder come before Initialize, so that remembered choices
        // are there when the controls are filled.
        dlg.SetSettingsFile(ini, project.Path() + QLatin1Char('/'));
        dlg.SetTemplateFolder(dir.Path(), QStringLiteral("ramp.tbl"));
        dlg.Initialize();
        chooseEvenLevels(dlg);
        dlg.SmoothingList()->setCurrentIndex(2);
        zr::ZrModalDialog::SetRunner([](QDialog& d) {
            auto* lines = qobject_cast<CDlgContourLineSet*>(&d);
            lines->WidthEdit(false)->setText(QStringLiteral("0.3"));
            lines->LabelList(false)->setCurrentIndex(1);
            lines->accept();
            return lines->result();
        });
        dlg.OnLineSettings();
        ASSERT_TRUE(dlg.OnOK());
    }
    // The folder is stored relative to the project, as "grids" and not as a full path, so the
    // project can be moved with its grids.
    EXPECT_EQ(zr::ZrIniFile(ini).GetString(QStringLiteral("MapContour"), QStringLiteral("GridDir")),
              QStringLiteral("grids"));

    // Opened again with no grid window: the folder and name come back.
    CDlgContour again;
    again.SetMapDocument(&doc);
    again.SetSettingsFile(ini, project.Path() + QLatin1Char('/'));
    again.SetTemplateFolder(dir.Path(), QStringLiteral("ramp.tbl"));
    again.Initialize();
    EXPECT_EQ(again.GridCombo()->currentText(), QStringLiteral("cone.grd"));
    // The relative folder is joined to the project folder again and gives the full path of the
    // grid used before.
    EXPECT_EQ(again.GridPathFor(again.GridCombo()->currentText()), grid);
    EXPECT_EQ(again.SpacingEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(again.MajorSpacingBox()->value(), 2);
    EXPECT_EQ(again.SmoothingList()->currentIndex(), 2);
    // The 0 typed the first time does not come back: the minimum is suggested anew from the grid's
    // values 1 to 9.5, while spacing and major spacing are remembered.
    EXPECT_EQ(again.MinimumEdit()->text(), QStringLiteral("1")) << "the range comes from the grid";
    // The checks on line styles run inside the runner, so without this flag the test would pass
    // even if the dialog never opened.
    bool seen = false;
    zr::ZrModalDialog::SetRunner([&seen](QDialog& d) {
        auto* lines = qobject_cast<CDlgContourLineSet*>(&d);
        seen = true;
        EXPECT_EQ(lines->WidthEdit(false)->text(), QStringLiteral("0.3"));
        EXPECT_EQ(lines->LabelList(false)->currentIndex(), 1);
        // The major width was not touched the first time, so it comes back as 0.2, which shows
        // that the minor line's settings did not spill over.
        EXPECT_EQ(lines->WidthEdit(true)->text(), QStringLiteral("0.2"));
        return int(QDialog::Rejected);
    });
    again.OnLineSettings();
    EXPECT_TRUE(seen);
}

TEST(ContourLineSettings, ShowsAndTakesBackTheStyles)
{
    zr::SetLanguage(1);
    zr::ZrScriptedUi scripted;
    CDlgContourLineSet dlg;
    // Each style gives width, line type, colour and label, the major line first. Types are negated
    // list places, so -3 selects the third entry.
    dlg.SetStyles({0.2, -3, 0x0000FF, true}, {0.1, -6, 0x00FF00, false});
    EXPECT_EQ(dlg.WidthEdit(true)->text(), QStringLiteral("0.2"));
    EXPECT_EQ(dlg.TypeList(true)->currentText(), QStringLiteral("Dash Dot"));
    EXPECT_EQ(dlg.TypeList(false)->currentText(), QStringLiteral("Long Dash Dot"));
    EXPECT_EQ(dlg.LabelList(true)->currentText(), QStringLiteral("Label"));
    EXPECT_EQ(dlg.LabelList(false)->currentText(), QStringLiteral("No Label"));

    // A cancelled colour question keeps the colour.
    zr::ZrUiScript::PushColorAnswer(QColor());
    // An invalid QColor stands for a cancelled question; the major colour is checked after OnOK,
    // further down.
    dlg.OnPickColor(true);
    // A width must be a number above zero, and an empty field is refused too. The same dialog is
    // used throughout, so a refusal must leave it open to correction.
    for (const char* width : {"0", "-1", "abc", ""}) {
        dlg.WidthEdit(false)->setText(QString::fromLatin1(width));
        EXPECT_FALSE(dlg.OnOK()) << width;
    }
    dlg.WidthEdit(false)->setText(QStringLiteral("0.35"));
    dlg.TypeList(false)->setCurrentIndex(0);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.Major().color, 0x0000FF);
    EXPECT_EQ(dlg.Major().lineType, -3);
    EXPECT_EQ(dlg.Minor().width, 0.35);
    // Index 0 comes back as -1, the reverse of the mapping that showed the types above.
    EXPECT_EQ(dlg.Minor().lineType, -1);
    EXPECT_FALSE(dlg.Minor().label);
}

} // namespace
