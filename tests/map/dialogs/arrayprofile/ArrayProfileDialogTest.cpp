// The array profile map: the arrays of the current line (labels that differ
// in case are one array), the two estimates, the template colours fitted to
// the elements and the templates refused, the vertical scale of 0, the
// rebuild of the curves and its undo, the scale bar's labels, the legend's
// boxes and rectangle, the remembered inputs and the replace question.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/arrayprofile/ArrayProfileLayers.h"
#include "map/dialogs/arrayprofile/CDlgSoundingProfilePlot.h"
#include "map/items/CSoundingProfilePlot.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace {

using ArrayColors = std::vector<std::int32_t>;

// Packs the same value i * 20 into the three colour bytes, so i = 1 gives 0x141414 and i = 9 gives
// 0xB4B4B4. Keep i at 12 or below: 13 * 20 = 260 no longer fits in a byte and would spill into the
// next one.
std::int32_t ArrayTestGrey(int i)
{
    return static_cast<std::int32_t>(i * 20 | (i * 20) << 8 | (i * 20) << 16);
}

// Averages two colours byte by byte, rounding down. For the greys 1 and 2 each byte is (20 + 40)
// >> 1 = 30, so the result is 0x1E1E1E.
std::int32_t ArrayTestMean(std::int32_t a, std::int32_t b)
{
    std::int32_t out = 0;
    // Each byte is masked out before the addition, so a sum above 255 is halved back into its own
    // byte and never carries into its neighbour.
    for (int shift : {0, 8, 16})
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) >> 1) << shift;
    return out;
}

// A survey with an array "Sensor" of two elements (the second written
// "SENSOR" by another tool) and a one-element array "Other".
struct ArrayProfileSurvey {
    surveytest::SurveyDb s;
    // Column indexes as AddChannel returned them; the constructor fills them, and the tests
    // compare them with the columns found by label.
    int first = -1, second = -1, other = -1;
    explicit ArrayProfileSurvey(const QString& folder) : s(folder)
    {
        // "Other" is added between the two elements of the sensor array, so a search that took
        // only neighbouring columns, or stopped at the first foreign label, would miss the second
        // element.
        first = s.db.AddChannel(QStringLiteral("Sensor[1]"), ZR_STYLE_NUMERIC);
        other = s.db.AddChannel(QStringLiteral("Other"), ZR_STYLE_NUMERIC);
        second = s.db.AddChannel(QStringLiteral("Sensor[2]"), ZR_STYLE_NUMERIC);
        s.db.SetChannelArrayLabel(first, QStringLiteral("Sensor"));
        s.db.SetChannelArrayLabel(other, QStringLiteral("Other"));
        s.db.SetChannelArrayLabel(second, QStringLiteral("SENSOR"));
    }
    // Values in a go to the first element and those in b to the second; "Other" receives none.
    // Either list may be shorter than xs, which the estimate test uses to leave a station without
    // a value. The returned index is the one GetLine and SelectLine take.
    int AddLine(const QString& number, const std::vector<double>& xs, const std::vector<double>& ys,
                const std::vector<double>& a, const std::vector<double>& b, bool selected = true)
    {
        const int e = s.AddLine(number, xs, ys);
        ZrLine* line = s.db.GetLine(e);
        line->GetChannel(first)->SetChannelData(a.data(), int(a.size()));
        line->GetChannel(second)->SetChannelData(b.data(), int(b.size()));
        s.db.SelectLine(e, selected);
        s.db.SetIndex(0);
        return e;
    }
};

// Holds one survey and one page per test. The dialogs of a test share both, along with the
// settings file in the scratch folder, so a later dialog meets the layers and remembered inputs an
// earlier one left.
class ArrayProfileDialog : public surveytest::SurveyItemTest {
protected:
    void SetUp() override
    {
        SurveyItemTest::SetUp();
        // Scripted mode lets a test queue the answers to questions and read back the messages. The
        // flag is static and outlives the fixture, so TearDown has to switch it off again.
        zr::ZrUiScript::SetScripted(true);
        // Records are static too; a message left by an earlier test could otherwise satisfy a
        // check on ShownMessages.
        zr::ZrUiScript::ClearRecords();
        surveytest::SetUpPage(page);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        SurveyItemTest::TearDown();
    }
    // Add the survey lines before calling this. The dialog is given pointers to the fixture's
    // database and page, so it must not outlive the test body; the unique_ptr in each test sees to
    // that.
    std::unique_ptr<CDlgSoundingProfilePlot> Dialog()
    {
        auto dlg = std::make_unique<CDlgSoundingProfilePlot>();
        dlg->SetDatabase(&survey.s.db);
        dlg->SetPage(&page);
        dlg->SetSettingsFile(dir.File(QStringLiteral("map.ini")), dir.Path());
        dlg->SetDefaultTemplate(dir.File(QStringLiteral("default.tbl")));
        // Comes after the setters because the arrays, the remembered inputs and the default
        // template name are expected in the fields as soon as this returns.
        dlg->Initialize();
        return dlg;
    }
    // Two east-west lines, element values around 10.
    void TwoLines()
    {
        // The last station of the second element holds 14; the undo test follows that point, first
        // 4 above a base of 10 and then 9 above a base of 5.
        survey.AddLine(QStringLiteral("10"), {0, 10, 20}, {0, 0, 0}, {10, 11, 12}, {12, 13, 14});
        survey.AddLine(QStringLiteral("20"), {0, 10, 20}, {50, 50, 50}, {10, 10, 10}, {11, 11, 11});
    }
    // Writes into the folder the dialog was given, which is why the tests enter only the bare file
    // name. The file is closed when f goes out of scope, so its text is complete before a dialog
    // reads it.
    QString WriteTemplate(const QString& name, const QByteArray& text)
    {
        const QString path = dir.File(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // The curves of the layer as (colour, points).
    std::vector<std::vector<D2DPoint>> Curves()
    {
        // Gives one list of points per curve, in layer order. A missing layer gives an empty
        // result, and a curve without a part gives an empty list, so the indexes still match those
        // of the layer.
        std::vector<std::vector<D2DPoint>> out;
        CBaseGroup* g = page.FindGroup(zr::arrayprofile::kArrayProfileLayer);
        for (int i = 0; g && i < g->GetCurveCount(); ++i) {
            std::vector<D2DPoint> points;
            const zr::model::D2Polyline* part = g->GetCurve(i)->GetPart(0);
            for (int k = 0; part && k < part->GetCount(); ++k)
                points.push_back(*part->GetPoint(k));
            out.push_back(points);
        }
        return out;
    }
    // Keeps the order of the annotations, so comparing the result with a list checks the order as
    // well as the wording.
    static QStringList Texts(const CBaseGroup& g)
    {
        QStringList out;
        for (int i = 0; i < g.GetAnnoteCount(); ++i)
            out << g.GetAnnote(i)->GetText();
        return out;
    }

    // Takes its folder from dir, which belongs to the base fixture and therefore exists before
    // this member is initialised.
    ArrayProfileSurvey survey{dir.Path()};
    zr::model::ZrBasemap page;
};

} // namespace

TEST_F(ArrayProfileDialog, LabelsDifferingInCaseAreOneArrayOfTheirElements)
{
    TwoLines();
    auto dlg = Dialog();
    // Three channels give two entries: the labels "Sensor" and "SENSOR" fall together, and the
    // spelling met first is the one displayed.
    ASSERT_EQ(dlg->ArrayList()->count(), 2);
    EXPECT_EQ(dlg->ArrayList()->itemText(0), QStringLiteral("Sensor"));
    EXPECT_EQ(dlg->ArrayList()->itemText(1), QStringLiteral("Other"));
    // The lookup must ignore case in the label it is asked for as well as in the stored ones,
    // return the elements in column order, and give an empty list for an unknown label.
    const struct {
        const char* label;
        std::vector<int> columns;
    } cases[] = {{"sensor", {survey.first, survey.second}}, {"SENSOR", {survey.first, survey.second}},
                 {"other", {survey.other}}, {"none", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(zr::arrayprofile::ArrayElementColumns(survey.s.db, QString::fromLatin1(c.label)), c.columns)
            << c.label;
    // Both elements are drawn, one curve per element on each line.
    dlg->ScaleEdit()->setText(QStringLiteral("10"));
    dlg->OffsetEdit()->setText(QStringLiteral("10"));
    ASSERT_TRUE(dlg->OnOK());
    // Two lines with two elements each make 2 * 2 = 4 curves.
    EXPECT_EQ(Curves().size(), 4u);
    // The parentheses matter: ArrayColors(2, 0) is two elements of colour 0, one per array
    // element, which is the single colour of an untouched dialog.
    EXPECT_EQ(dlg->LastColors(), ArrayColors(2, 0));
}

TEST_F(ArrayProfileDialog, EstimatesWriteTenTimesTheMeanDeviationAndTheSmallestValue)
{
    // Every value lies 1 from its line's mean (the mean of the element means).
    survey.AddLine(QStringLiteral("10"), {0, 1, 2, 3}, {0, 0, 0, 0}, {12.5, 14.5, 12.5, 14.5}, {14.5, 12.5, 14.5, 12.5});
    survey.AddLine(QStringLiteral("20"), {0, 1, 2}, {5, 5, 5}, {99, 101, surveytest::N}, {101, 99});
    // An unselected line with smaller values and a larger spread counts for nothing.
    survey.AddLine(QStringLiteral("30"), {0, 1}, {9, 9}, {-50, 50}, {-50, 50}, false);
    auto dlg = Dialog();
    // All deviations on the two selected lines are 1, so the scale is 10 * 1, written with six
    // decimals. The offset is the smallest selected value, 12.5, and not the -50 of the unselected
    // line.
    dlg->OnEstimateScale();
    dlg->OnEstimateOffset();
    EXPECT_EQ(dlg->ScaleEdit()->text(), QStringLiteral("10.000000"));
    EXPECT_EQ(dlg->OffsetEdit()->text(), QStringLiteral("12.5"));
    ZrLine* line = survey.s.db.GetLine(0);
    const std::vector<double> three{3, 4, 5, 6};
    line->GetChannel(survey.second)->SetChannelData(three.data(), 4);
    dlg->OnEstimateOffset();
    EXPECT_EQ(dlg->OffsetEdit()->text(), QStringLiteral("3"));

    // Cancelled on the progress display, or no values: the fields stay.
    {
        surveytest::CancellingSink cancel(1);
        dlg->OnEstimateScale();
        dlg->OnEstimateOffset();
    }
    EXPECT_EQ(dlg->ScaleEdit()->text(), QStringLiteral("10.000000"));
    EXPECT_EQ(dlg->OffsetEdit()->text(), QStringLiteral("3"));
    // With no line selected there is no value to estimate from, and the fields must keep their
    // text rather than receive a zero or a null.
    for (int e = 0; e < survey.s.db.GetLineCount(); ++e)
        survey.s.db.SelectLine(e, false);
    dlg->OnEstimateScale();
    dlg->OnEstimateOffset();
    EXPECT_EQ(dlg->ScaleEdit()->text(), QStringLiteral("10.000000"));
    EXPECT_EQ(dlg->OffsetEdit()->text(), QStringLiteral("3"));
}

TEST_F(ArrayProfileDialog, TemplateColoursAreFittedToTheElements)
{
    // Template colours go in unsigned while the fitted ones come back signed, hence the cast; the
    // bits are the same.
    const auto grey = [](int n) {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<std::uint32_t>(ArrayTestGrey(i)));
        return out;
    };
    const auto c = ArrayTestGrey;
    // Shrinking picks from the given colours and keeps both ends. Growing inserts means: five
    // greys 0, 20, 40, 60, 80 stretched to seven become 0, 20, 30, 40, 60, 70, 80. Equal counts
    // pass through unchanged, and a lone colour is repeated.
    const struct {
        int from, to;
        ArrayColors want;
    } cases[] = {
        {10, 6, {c(0), c(1), c(2), c(4), c(8), c(9)}},
        {5, 7, {c(0), c(1), ArrayTestMean(c(1), c(2)), c(2), c(3), ArrayTestMean(c(3), c(4)), c(4)}},
        {4, 4, {c(0), c(1), c(2), c(3)}},
        {1, 3, {c(0), c(0), c(0)}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(zr::arrayprofile::FitArrayColors(grey(k.from), k.to), k.want) << k.from << " -> " << k.to;

    // Through the dialog: a template of red rows and one of black rows.
    TwoLines();
    auto dlg = Dialog();
    // Index 1 selects the template scheme, which swaps the enabled controls: the template field
    // opens and the single colour button is locked.
    dlg->SchemeList()->setCurrentIndex(1);
    EXPECT_TRUE(dlg->TemplateEdit()->isEnabled());
    EXPECT_FALSE(dlg->ColorButton()->isEnabled());
    // Three rows for two elements: the first and last are kept and the blue one between them drops
    // out. Red is the low byte of a colour, so 255 0 0 becomes 0x0000FF.
    WriteTemplate(QStringLiteral("rgb.tbl"), "RED GREEN BLUE\n255 0 0\n0 0 255\n0 255 0\n");
    dlg->TemplateEdit()->setText(QStringLiteral("rgb.tbl"));
    ArrayColors colors;
    ASSERT_TRUE(dlg->ElementColors(2, colors));
    EXPECT_EQ(colors, (ArrayColors{0x0000FF, 0x00FF00}));
    // No ink in any of the four columns means white paper, so the single row becomes 0xFFFFFF and
    // serves both elements.
    WriteTemplate(QStringLiteral("k.tbl"), "K C M Y blk\n0 0 0 0\n");
    dlg->TemplateEdit()->setText(QStringLiteral("k.tbl"));
    ASSERT_TRUE(dlg->ElementColors(2, colors));
    EXPECT_EQ(colors, (ArrayColors{0xFFFFFF, 0xFFFFFF})) << "one colour repeats";
    // Single colour: every element the same.
    dlg->SchemeList()->setCurrentIndex(0);
    // Back on index 0 the template name still in its field is ignored, and the colour set here is
    // handed to as many elements as are asked for.
    dlg->SetCurveColor(0x123456);
    ASSERT_TRUE(dlg->ElementColors(3, colors));
    EXPECT_EQ(colors, ArrayColors(3, 0x123456));
}

TEST_F(ArrayProfileDialog, TemplatesWithoutColoursAndAScaleOfZeroAreRefused)
{
    TwoLines();
    // A valid header with no rows below it, against an unknown header that does have a row: the
    // two must be told apart by different messages.
    WriteTemplate(QStringLiteral("empty.tbl"), "red green blue\n");
    WriteTemplate(QStringLiteral("odd.tbl"), "hue saturation\n1 2 3\n");
    // The "0.0" row shows that the number is tested and not its text. A null message asks only
    // that something was shown, leaving the wording open, and "missing.tbl" is never written.
    const struct {
        const char* scale;
        const char* templateName; // null: single colour
        const char* message;      // null: refused by the field check
    } cases[] = {
        {"0", nullptr, "The vertical scale must be a number other than 0."},
        {"0.0", nullptr, "The vertical scale must be a number other than 0."},
        {"abc", nullptr, nullptr},
        {"10", "empty.tbl", "The color template holds no color!"},
        {"10", "odd.tbl",
         "The color format is not currently supported. If you need support, please contact the developer!"},
        {"10", "missing.tbl", "The color template does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale + std::string(" ") + (c.templateName ? c.templateName : ""));
        // Cleared per case, so a message found below was caused by this case and not by the one
        // before.
        zr::ZrUiScript::ClearRecords();
        auto dlg = Dialog();
        dlg->ScaleEdit()->setText(QString::fromLatin1(c.scale));
        dlg->OffsetEdit()->setText(QStringLiteral("10"));
        if (c.templateName) {
            dlg->SchemeList()->setCurrentIndex(1);
            dlg->TemplateEdit()->setText(QString::fromLatin1(c.templateName));
        }
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(page.FindGroup(zr::arrayprofile::kArrayProfileLayer), nullptr);
        // The settings file must not appear after a refusal, because a remembered bad input would
        // come back in the next dialog.
        EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("map.ini")))) << "nothing remembered";
        if (c.message)
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QString::fromLatin1(c.message)))
                << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
        else
            EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    }
    // Without X and Y columns the build says so and the dialog stays open.
    survey.s.db.SetXIndex(-1);
    // The fields are valid this time, so the refusal comes from the layer build; its text is read
    // through LastMessage instead of the recorded message boxes.
    auto dlg = Dialog();
    dlg->ScaleEdit()->setText(QStringLiteral("10"));
    dlg->OffsetEdit()->setText(QStringLiteral("10"));
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("The X and Y columns of the database are not specified!"));
    EXPECT_EQ(page.FindGroup(zr::arrayprofile::kArrayProfileLayer), nullptr);
}

TEST_F(ArrayProfileDialog, ASecondOkReusesTheLayerAndUndoBringsTheFirstCurvesBack)
{
    TwoLines();
    auto dlg = Dialog();
    dlg->ScaleEdit()->setText(QStringLiteral("10")); // 10 units per cm = 1 per map unit
    dlg->OffsetEdit()->setText(QStringLiteral("10"));
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_DOUBLE_EQ(dlg->LastParam().Scale, 1.0);
    const auto first = Curves();
    ASSERT_EQ(first.size(), 4u);
    // Values above the base lie north of the east-west line.
    EXPECT_DOUBLE_EQ(first[1][2].y, 4.0);

    // Counted after the first OK, since that one adds the layer; from here on the number must not
    // change.
    const int groups = page.GetGroupCount();
    dlg->OffsetEdit()->setText(QStringLiteral("5"));
    ASSERT_TRUE(dlg->OnOK());
    const auto second = Curves();
    ASSERT_EQ(second.size(), 4u);
    // The same point against the new base: (14 - 5) / 1 = 9.
    EXPECT_DOUBLE_EQ(second[1][2].y, 9.0);
    EXPECT_EQ(page.GetGroupCount(), groups) << "the one layer is reused";

    // One undo step has to take back the whole rebuild, so all four curves are compared point by
    // point with those of the first OK.
    page.GetHistory()->Undo();
    const auto undone = Curves();
    ASSERT_EQ(undone.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(undone[i].size(), first[i].size());
        for (size_t k = 0; k < first[i].size(); ++k) {
            EXPECT_DOUBLE_EQ(undone[i][k].x, first[i][k].x);
            EXPECT_DOUBLE_EQ(undone[i][k].y, first[i][k].y);
        }
    }
}

TEST_F(ArrayProfileDialog, TheScaleBarLabelsTheValueOfOneCentimetreAndTheBaseline)
{
    TwoLines();
    // The first text is the offset plus the scale, the value one centimetre above the baseline:
    // 12.5 + 200 = 212.5, and -3 + 0.125 = -2.875, which reads -2.88.
    const struct {
        const char* scale;
        const char* offset;
        QStringList texts;
    } cases[] = {
        {"200", "0", {"200", "Baseline Value:0", "0", "1.0cm"}},
        {"200", "12.5", {"212.5", "Baseline Value:12.5", "0", "1.0cm"}},
        {"0.125", "-3", {"-2.88", "Baseline Value:-3", "0", "1.0cm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        auto dlg = Dialog();
        dlg->ScaleEdit()->setText(QString::fromLatin1(c.scale));
        dlg->OffsetEdit()->setText(QString::fromLatin1(c.offset));
        dlg->ScaleBarBox()->setChecked(true);
        // The refused OK leaves the dialog usable: the same one is given its place below and then
        // succeeds.
        EXPECT_FALSE(dlg->OnOK()) << "ticked without a place";
        // The point picked at page (5, 8) cm.
        const zr::model::MapDrawContext& dc = *page.GetDrawContext();
        // The handler takes map coordinates, so the page point is converted first; the field shows
        // it converted back to page centimetres.
        dlg->OnScaleBarPicked({dc.PageToMap(D2DPoint(5, 8))}, dc);
        EXPECT_EQ(dlg->ScaleBarEdit()->text(), QStringLiteral("(5.000,8.000)"));
        ASSERT_TRUE(dlg->OnOK());
        CBaseGroup* bar = page.FindGroup(zr::arrayprofile::kArrayScaleBarLayer);
        ASSERT_NE(bar, nullptr);
        // Stored in page units, the bar keeps its centimetre on paper whatever the scale of the
        // map.
        EXPECT_EQ(bar->GetCoordKind(), zr::model::kCoordPageUnits);
        EXPECT_EQ(bar->GetViewName(), zr::model::kViewBaseMap);
        EXPECT_EQ(Texts(*bar), c.texts);
        // The page carries over from case to case, so exactly four texts and two curves also prove
        // that the bar is rebuilt and not appended to the previous one.
        ASSERT_EQ(bar->GetAnnoteCount(), 4);
        // Each row is x, y and anchor. Page y grows downward, so the labels at y = 7 stand one
        // centimetre above the picked point at y = 8.
        const double want[4][3] = {{5.5, 7, 4}, {6.1, 8, 6}, {5, 8, 2}, {4.9, 7, 2}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(bar->GetAnnote(i)->x, want[i][0]) << i;
            EXPECT_DOUBLE_EQ(bar->GetAnnote(i)->y, want[i][1]) << i;
            EXPECT_EQ(bar->GetAnnote(i)->anchor, int(want[i][2])) << i;
        }
        ASSERT_EQ(bar->GetCurveCount(), 2);
        const zr::model::D2Polyline* stick = bar->GetCurve(1)->GetPart(0);
        ASSERT_EQ(stick->GetCount(), 3);
        EXPECT_DOUBLE_EQ(stick->GetPoint(1)->x, 5.0);
        EXPECT_DOUBLE_EQ(stick->GetPoint(1)->y, 7.0);
        // The bow runs from the point through its smoothed top back to it.
        const zr::model::D2Polyline* bow = bar->GetCurve(0)->GetPart(0);
        ASSERT_GT(bow->GetCount(), 6);
        // Both ends must fall on the picked point, which makes the bow a closed loop.
        for (int end : {0, bow->GetCount() - 1}) {
            EXPECT_DOUBLE_EQ(bow->GetPoint(end)->x, 5.0);
            EXPECT_DOUBLE_EQ(bow->GetPoint(end)->y, 8.0);
        }
    }
}

TEST_F(ArrayProfileDialog, TheLegendHasOneBoxPerColourInTheRectangleDraggedEitherWay)
{
    TwoLines();
    auto dlg = Dialog();
    const zr::model::MapDrawContext& dc = *page.GetDrawContext();
    const D2DPoint a = dc.PageToMap(D2DPoint(2, 3));
    const D2DPoint b = dc.PageToMap(D2DPoint(4, 7));
    // Dragged from the far corner to the near one. The result is copied before the second pick
    // overwrites it, and both drags must give the same ordered rectangle.
    dlg->OnLegendPicked({b, a}, dc);
    const std::optional<D2DBox> up = dlg->LegendRect();
    const QString upText = dlg->LegendEdit()->text();
    dlg->OnLegendPicked({a, b}, dc);
    ASSERT_TRUE(up && dlg->LegendRect());
    EXPECT_EQ(upText, dlg->LegendEdit()->text());
    EXPECT_EQ(upText, QStringLiteral("(2.000,3.000)-(4.000,7.000)"));
    const D2DBox rect = *dlg->LegendRect();
    EXPECT_DOUBLE_EQ(up->xmin, rect.xmin);
    EXPECT_DOUBLE_EQ(up->ymax, rect.ymax);

    // Eight colours in 4 cm: boxes 0.5 cm high, colour 0 on top, 1.4 cm wide.
    ArrayColors eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(ArrayTestGrey(i));
    CBaseGroup legend;
    // Called directly, without a page, so the number of colours can be chosen freely; through the
    // dialog it would follow the elements of the array.
    zr::arrayprofile::BuildArrayLegend(legend, rect, true, eight, QStringLiteral("Sensor"));
    ASSERT_EQ(legend.GetPolygonCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const zr::model::D2PolygonFeature* box = legend.GetPolygon(i);
        EXPECT_EQ(box->fillColor, eight[size_t(i)]);
        EXPECT_EQ(box->borderColor, zr::model::kNoColor);
        const D2DBox r = box->GetPart(0)->GetBoundRect();
        // Eight boxes share the height 7 - 3 = 4, so box i starts at 3 + 0.5 * i. Their width of
        // 1.4 is 0.7 of the 2 cm rectangle.
        EXPECT_DOUBLE_EQ(r.ymin, 3 + 0.5 * i);
        EXPECT_DOUBLE_EQ(r.ymax - r.ymin, 0.5);
        EXPECT_DOUBLE_EQ(r.xmax - r.xmin, 1.4);
    }
    ASSERT_EQ(legend.GetAnnoteCount(), 1);
    EXPECT_EQ(legend.GetAnnote(0)->GetText(), QStringLiteral("Sensor"));
    // The title starts at the right edge of the boxes, 2 + 1.4 = 3.4, at half height, (3 + 7) / 2
    // = 5.
    EXPECT_DOUBLE_EQ(legend.GetAnnote(0)->x, 3.4);
    EXPECT_DOUBLE_EQ(legend.GetAnnote(0)->y, 5.0);
    EXPECT_EQ(legend.GetAnnote(0)->anchor, 6);
    EXPECT_DOUBLE_EQ(legend.GetAnnote(0)->size, 3.5);

    // A single colour fills one box over the whole height; OK puts it on the page.
    dlg->ScaleEdit()->setText(QStringLiteral("10"));
    dlg->OffsetEdit()->setText(QStringLiteral("10"));
    dlg->SetCurveColor(0x00AA00);
    // The rectangle picked earlier still stands, so ticking the box is enough for OK to succeed.
    dlg->LegendBox()->setChecked(true);
    ASSERT_TRUE(dlg->OnOK());
    CBaseGroup* placed = page.FindGroup(zr::arrayprofile::kArrayLegendLayer);
    ASSERT_NE(placed, nullptr);
    // The array has two elements, but they share one colour and so need only one box.
    ASSERT_EQ(placed->GetPolygonCount(), 1);
    EXPECT_EQ(placed->GetPolygon(0)->fillColor, 0x00AA00);
    const D2DBox whole = placed->GetPolygon(0)->GetPart(0)->GetBoundRect();
    EXPECT_DOUBLE_EQ(whole.ymin, 3.0);
    EXPECT_DOUBLE_EQ(whole.ymax, 7.0);
}

TEST_F(ArrayProfileDialog, InputsAreRememberedOnOkOnly)
{
    TwoLines();
    {
        auto dlg = Dialog();
        // No settings file exists yet, so these are the built-in defaults and the template passed
        // in by the fixture.
        EXPECT_EQ(dlg->LineSizeEdit()->text(), QStringLiteral("0.01"));
        EXPECT_EQ(dlg->TemplateEdit()->text(), QStringLiteral("default.tbl"));
        EXPECT_FALSE(dlg->ScaleBarLocation()->isEnabled());
        dlg->ArrayList()->setCurrentIndex(1);
        dlg->ScaleEdit()->setText(QStringLiteral("25"));
        dlg->OffsetEdit()->setText(QStringLiteral("-4"));
        dlg->SmoothList()->setCurrentIndex(1);
        dlg->LineTypeList()->setCurrentIndex(2);
        dlg->SetCurveColor(0x0000FF);
        dlg->PitchEdit()->setText(QStringLiteral("2"));
        dlg->GapEdit()->setText(QStringLiteral("30"));
        // Rejecting writes nothing, yet the inputs stay in the dialog, so the OK that follows
        // builds from the same fields.
        dlg->reject();
        EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("map.ini"))));
        ASSERT_TRUE(dlg->OnOK());
        // The line type is passed on as a negative code, -3 for list index 2, while the smoothing
        // index goes through as it is.
        EXPECT_EQ(dlg->LastParam().LineType, -3);
        EXPECT_EQ(dlg->LastParam().Smooth, 1);
        EXPECT_DOUBLE_EQ(dlg->LastParam().GapDistance, 30.0);
        EXPECT_DOUBLE_EQ(dlg->LastParam().DashUnit, 2.0);
    }
    // The first dialog is gone by now, so these values can only have come back through the
    // settings file.
    auto again = Dialog();
    EXPECT_EQ(again->ArrayList()->currentIndex(), 1);
    EXPECT_EQ(again->ScaleEdit()->text(), QStringLiteral("25"));
    EXPECT_EQ(again->OffsetEdit()->text(), QStringLiteral("-4"));
    EXPECT_EQ(again->SmoothList()->currentIndex(), 1);
    EXPECT_EQ(again->LineTypeList()->currentIndex(), 2);
    EXPECT_EQ(again->CurveColor(), 0x0000FFu);
    EXPECT_EQ(again->PitchEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(again->GapEdit()->text(), QStringLiteral("30"));
    EXPECT_FALSE(again->ScaleBarBox()->isChecked()) << "places are picked afresh";
}

TEST_F(ArrayProfileDialog, ALayerOfAnotherKindIsReplacedOnlyWhenTheUserAgrees)
{
    TwoLines();
    // A plain group carrying the name of the profile layer; the curve gives it content the user
    // would lose.
    auto cad = std::make_unique<CBaseGroup>();
    cad->AddCurve(std::make_unique<zr::model::D2CurveFeature>());
    cad->name = zr::arrayprofile::kArrayProfileLayer;
    page.AddGroup(std::move(cad));
    // Refusal has to come first: once the user agrees, the foreign layer is gone and the question
    // would not arise again.
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        auto dlg = Dialog();
        dlg->ScaleEdit()->setText(QStringLiteral("10"));
        dlg->OffsetEdit()->setText(QStringLiteral("10"));
        // Queued before OnOK, because the question is asked inside that call.
        zr::ZrUiScript::PushMessageAnswer(agree ? QMessageBox::Yes : QMessageBox::No);
        EXPECT_EQ(dlg->OnOK(), agree);
        // Looked up again by name, since a replacement may have destroyed the group that was added
        // above.
        CBaseGroup* g = page.FindGroup(zr::arrayprofile::kArrayProfileLayer);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->type, agree ? zr::model::kGroupTypeSoundingProfilePlot : zr::model::kGroupTypeBase);
    }
}
