// Building the sounding charts (one sounding; several side by side) from
// small lines written by the test.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionPointBuild.h"

using namespace zr::section;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::ZrSecBasemap;

namespace {

// Stands for a missing value. MakeDatabase stores it in every element that a sounding leaves out,
// and the charts must leave such elements without a vertex.
constexpr double kPtNull = ZR_NULL_VALUE;
constexpr int kPtElements = 8;

// One sounding: a number and a text per record, and its two arrays.
struct PtSounding {
    double number = 0.0;
    QString text;
    std::vector<double> x;
    std::vector<double> y;
};

// Channel indices handed out by the database, -1 or empty until MakeDatabase fills them. The lists
// x and y hold one channel per array element, so shortening a layer's copy of them makes the chart
// read fewer elements.
struct PtColumns {
    int number = -1;
    int text = -1;
    std::vector<int> x;
    std::vector<int> y;
};

// Line "L10" of the soundings, eight elements per array.
std::unique_ptr<ZrDataBase> MakeDatabase(const std::vector<PtSounding>& rows, PtColumns& c)
{
    auto db = std::make_unique<ZrDataBase>();
    c.number = db->AddChannel(QStringLiteral("Station"), ZR_STYLE_NUMERIC);
    c.text = db->AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
    db->AddArrayChannel(QStringLiteral("Freq"), kPtElements, 0, c.x, true);
    db->AddArrayChannel(QStringLiteral("Rho"), kPtElements, 0, c.y, true);
    const int n = int(rows.size());
    ZrLine* line = db->GetLine(db->AddLine(n, QStringLiteral("Line"), QStringLiteral("10")));
    for (int i = 0; i < n; ++i) {
        const PtSounding& r = rows[std::size_t(i)];
        line->GetChannel(c.number)->SetValue(i, r.number);
        line->GetChannel(c.text)->SetData(i, r.text);
        for (int e = 0; e < kPtElements; ++e) {
            // Elements past the end of a sounding's list become null: one with three values fills
            // elements 0 to 2 and leaves 3 to 7 empty. Values beyond the eighth would be ignored.
            line->GetChannel(c.x[std::size_t(e)])->SetValue(i, e < int(r.x.size()) ? r.x[std::size_t(e)] : kPtNull);
            line->GetChannel(c.y[std::size_t(e)])->SetValue(i, e < int(r.y.size()) ? r.y[std::size_t(e)] : kPtNull);
        }
    }
    db->SetIndex(0);
    return db;
}

// Elements 1, 2, ... , 8 on both axes.
PtSounding Ramp(double number = 0.0)
{
    PtSounding s{number, QString(), {}, {}};
    for (int e = 0; e < kPtElements; ++e) {
        s.x.push_back(1.0 + e);
        s.y.push_back(1.0 + e);
    }
    return s;
}

// The page owns the layers, and the tests keep plain pointers to them. Every AddPoint or
// AddContrast replaces m_db and m_columns, so a test should build the layer it added last, whose
// channel lists match the current database.
class PointBuild : public ::testing::Test {
protected:
    void SetUp() override { m_page.SetScale(1.0, 1.0); }

    // A single-sounding chart of record `point` on 0..20 x 0..10 with linear
    // axes, all eight elements on both axes, no symbols, no mesh.
    CSectionPoint* AddPoint(const std::vector<PtSounding>& rows, int point)
    {
        m_db = MakeDatabase(rows, m_columns);
        auto layer = std::make_unique<CSectionPoint>();
        layer->m_rcFrame = D2DBox(0, 20, 0, 10);
        layer->m_arrXChannel = m_columns.x;
        layer->m_arrYChannel = m_columns.y;
        SectionPointParam& p = layer->m_Param;
        p.nLine = 0;
        p.nPoint = point;
        p.strXLabel = QStringLiteral("Freq");
        p.strYLabel = QStringLiteral("Rho");
        p.nPointType = 0;
        p.nReferGrid = 0;
        // The layer moves into the page and comes back as a plain pointer to its base, so the cast
        // only restores the type made above. It goes into view 2, where the tests then look for
        // its axes; comparisons use view 3.
        return static_cast<CSectionPoint*>(
            m_page.AddGroup(QStringLiteral("Point_L10"), std::move(layer), QStringLiteral("Point_1"), 2, false));
    }

    // A comparison of the records on 0..30 x 0..10, linear axes, slot labels
    // by record, no symbols.
    CSectionPointContrast* AddContrast(const std::vector<PtSounding>& rows, std::vector<int> points)
    {
        m_db = MakeDatabase(rows, m_columns);
        auto layer = std::make_unique<CSectionPointContrast>();
        layer->m_rcFrame = D2DBox(0, 30, 0, 10);
        layer->m_arrXChannel = m_columns.x;
        layer->m_arrYChannel = m_columns.y;
        layer->m_nLine = 0;
        layer->m_arrPoint = std::move(points);
        // No label channel by default, so with the slot labels switched on each slot shows its
        // record number.
        layer->m_nPointIdChannel = -1;
        layer->m_nShowPointId = 1;
        layer->m_nSymbolStyle = 0;
        return static_cast<CSectionPointContrast*>(m_page.AddGroup(
            QStringLiteral("Contrast_L10"), std::move(layer), QStringLiteral("Contrast_1"), 3, false));
    }

    // Returns null both when the view has no such group and when the group is not an axis, so
    // tests check the pointer before they use it.
    CSectionAxis* Axis(const char* name, int view) const
    {
        return dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QString::fromLatin1(name), view));
    }
    // Searches the whole page and not one view, so an axis left behind by an earlier build would
    // be counted too.
    int GroupsNamed(const QString& name) const
    {
        int n = 0;
        for (int i = 0; i < m_page.GetGroupCount(); ++i)
            n += m_page.GetGroupAt(i)->name == name ? 1 : 0;
        return n;
    }

    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
    PtColumns m_columns;
};

// A curve's vertices back in axis units; slot is the curve's slot in a
// comparison (0 for a single sounding).
std::vector<D2DPoint> InAxisUnits(const CSecBaseGroup& layer, int index, double slotWidth = 0.0)
{
    std::vector<D2DPoint> out;
    const zr::model::D2Polyline* part = layer.GetCurve(index)->GetPart(0);
    const SectionFrame& f = layer.Frame;
    const double left = f.PlotRect.xmin + index * slotWidth;
    for (int i = 0; i < part->GetCount(); ++i) {
        const D2DPoint* p = part->GetPoint(i);
        // Undoes the placing: x is measured from the left edge of the curve's slot, and y upward
        // from the bottom of the plot, because page y grows downward. On a logarithmic axis the
        // result is still the logarithm. It does not fit an inverted chart, whose values are
        // measured from the top edge.
        out.push_back({(p->x - left) / f.ScaleX + f.DataXMin, (f.PlotRect.ymax - p->y) / f.ScaleY + f.DataYMin});
    }
    return out;
}

} // namespace

// ---- one sounding -------------------------------------------------------------

TEST_F(PointBuild, PairsGoAsFarAsTheShorterListAndTheAxesSpanExactlyTheValues)
{
    // Horizontal elements 8 (the last one unpaired) reach out to 20; the
    // two vertical elements left out would reach 100.
    PtSounding s{0.0, QString(), {3, 4, 5, 6, 7, 8, 9, 20}, {2, 3, 4, 5, 6, 7, 100, 100}};
    // Record 1 is charted while record 0 holds a ramp with other values, so reading the wrong
    // record would show in the curve and in the axis range.
    CSectionPoint* layer = AddPoint({Ramp(), s}, 1);
    // Six vertical channels against eight horizontal ones give six pairs. Both values of 100 sit
    // in the two channels cut off here, so they must not stretch the vertical axis, while the
    // unpaired 20 still sets the horizontal maximum.
    layer->m_arrYChannel.resize(6);
    ASSERT_TRUE(layer->CreateFromDatabase(*m_db)) << layer->GetBuildMessage().toStdString();
    ASSERT_EQ(layer->GetCurveCount(), 1);
    EXPECT_EQ(layer->Flags, std::vector<bool>{true});
    const auto curve = InAxisUnits(*layer, 0);
    ASSERT_EQ(curve.size(), 6u);
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_NEAR(curve[j].x, s.x[j], 1e-9);
        EXPECT_NEAR(curve[j].y, s.y[j], 1e-9);
    }
    // No margin: the usable values' extent, unpaired ones included.
    EXPECT_EQ(layer->Frame.DataXMin, 3.0);
    EXPECT_EQ(layer->Frame.DataXMax, 20.0);
    EXPECT_EQ(layer->Frame.DataYMin, 2.0);
    EXPECT_EQ(layer->Frame.DataYMax, 7.0);
    // The plot inside the rectangle, the title (the line's name) above it;
    // without a decade axis the first build keeps the rectangle.
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmin, 1.0);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmax, 19.0);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymin, 0.5);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymax, 9.5);
    ASSERT_EQ(layer->GetAnnoteCount(), 1);
    EXPECT_EQ(layer->GetAnnote(0)->GetText(), QStringLiteral("L10"));
    EXPECT_DOUBLE_EQ(layer->m_rcFrame.xmax, 20.0);
    EXPECT_DOUBLE_EQ(layer->m_rcFrame.ymax, 10.0);
    ASSERT_NE(Axis("X Axis", 2), nullptr);
    ASSERT_NE(Axis("Y Axis", 2), nullptr);
    EXPECT_EQ(Axis("X Axis", 2)->Title, QStringLiteral("Freq"));
    EXPECT_EQ(Axis("Y Axis", 2)->Reversed, 0);
}

TEST_F(PointBuild, SymbolCodesDecideTheSymbols)
{
    // The code is passed on unchanged to each symbol, and only 0 means none. Negative codes select
    // built-in symbols, so a test for "greater than zero" would lose them.
    const struct {
        const char* name;
        int code;
        int symbols;
    } cases[] = {
        {"code 0: none", 0, 0},
        {"a built-in symbol", -1, kPtElements},
        {"another built-in symbol", -7, kPtElements},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionPoint* layer = AddPoint({Ramp()}, 0);
        layer->m_Param.nPointType = c.code;
        layer->m_Param.clrPoint = 0x0000FF;
        ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
        ASSERT_EQ(layer->GetPointCount(), c.symbols);
        const zr::model::D2Polyline* part = layer->GetCurve(0)->GetPart(0);
        for (int i = 0; i < c.symbols; ++i) {
            const zr::model::D2PointFeature* p = layer->GetPoint(i);
            EXPECT_EQ(p->symbolCode, c.code);
            EXPECT_EQ(p->fillColor, 0x0000FF);
            EXPECT_EQ(p->lineColor, zr::model::kNoColor);
            // The symbols sit on the curve's vertices exactly, without a tolerance, so both must
            // come from the same placed coordinates.
            EXPECT_EQ(p->x, part->GetPoint(i)->x);
            EXPECT_EQ(p->y, part->GetPoint(i)->y);
        }
    }
}

TEST_F(PointBuild, DecadeAxesSizeThePlotOnTheFirstBuildOnly)
{
    // The logarithms of 0.02 and 300 are about -1.7 and 2.48, which widen to the whole decades -2
    // and 3. The vertical list holds the same values in reverse, so both axes get the same range.
    PtSounding s{0.0, QString(), {0.02, 1, 300}, {300, 1, 0.02}};
    CSectionPoint* layer = AddPoint({s}, 0);
    layer->m_arrXChannel.resize(3);
    layer->m_arrYChannel.resize(3);
    SectionPointParam& p = layer->m_Param;
    p.nXLog = p.nYLog = 1;
    p.nReferGrid = 1;
    p.dGridXLength = 2.0;
    p.dGridYLength = 1.5;
    ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
    // Decades -2 .. 3 on both axes: five decades of 2 and 1.5 page units.
    EXPECT_EQ(layer->Frame.DataXMin, -2.0);
    EXPECT_EQ(layer->Frame.DataXMax, 3.0);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmax - layer->Frame.PlotRect.xmin, 10.0);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymax - layer->Frame.PlotRect.ymin, 7.5);
    // The rectangle fitted so that its own proportions hold that plot.
    EXPECT_DOUBLE_EQ(layer->m_rcFrame.xmax, layer->m_rcFrame.xmin + 10.0 / 0.9);
    EXPECT_DOUBLE_EQ(layer->m_rcFrame.ymax, layer->m_rcFrame.ymin + 7.5 / 0.9);
    CSectionAxis* x = Axis("X Axis", 2);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->AutoTicks, 0);
    // The labels show the values and not their logarithms: one for each decade bound from -2 to 3,
    // six in all.
    EXPECT_EQ(x->TickLabels, (std::vector<QString>{QStringLiteral("0.01"), QStringLiteral("0.1"), QStringLiteral("1"),
                                                   QStringLiteral("10"), QStringLiteral("100"),
                                                   QStringLiteral("1000")}));
    EXPECT_EQ(x->Title, QStringLiteral("Freq(log)"));
    EXPECT_EQ(x->MeshDisplay, 1);
    // Six bounds enclose five decades, and each decade contributes nine mesh positions, 45
    // together.
    EXPECT_EQ(x->MeshPositions.size(), 5u * 9u);

    // A rebuild from the properties with nothing changed keeps the
    // rectangle, the plot and every vertex, and the same axes.
    const D2DBox kept = layer->m_rcFrame;
    const D2DBox plot = layer->Frame.PlotRect;
    // This part belongs to the curve that the next build replaces, so its vertices are copied out
    // first; reading them through the pointer afterwards would not be valid.
    const zr::model::D2Polyline* firstPart = layer->GetCurve(0)->GetPart(0);
    std::vector<D2DPoint> first;
    for (int i = 0; i < firstPart->GetCount(); ++i)
        first.push_back(*firstPart->GetPoint(i));
    // Zero tells the next build to keep the current layout. The first build ran with the default
    // and fitted the rectangle to the decades.
    layer->m_bNewLayout = 0;
    ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
    EXPECT_EQ(layer->m_rcFrame.xmax, kept.xmax);
    EXPECT_EQ(layer->m_rcFrame.ymax, kept.ymax);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmin, plot.xmin);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmax, plot.xmax);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymin, plot.ymin);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymax, plot.ymax);
    const zr::model::D2Polyline* again = layer->GetCurve(0)->GetPart(0);
    ASSERT_EQ(again->GetCount(), int(first.size()));
    for (int i = 0; i < again->GetCount(); ++i) {
        EXPECT_DOUBLE_EQ(again->GetPoint(i)->x, first[std::size_t(i)].x);
        EXPECT_DOUBLE_EQ(again->GetPoint(i)->y, first[std::size_t(i)].y);
    }
    // After two builds there is still one axis of each name, so a rebuild replaces its axes and
    // does not add a second pair.
    EXPECT_EQ(GroupsNamed(QStringLiteral("X Axis")), 1);
    EXPECT_EQ(GroupsNamed(QStringLiteral("Y Axis")), 1);
}

TEST_F(PointBuild, MagnitudesWhenAskedAndNoVertexWithoutALogarithm)
{
    // As they stand, -10 and 0 have no logarithm, which leaves the vertices at x = 2 and 4 with
    // logarithms 2 and 3. With magnitudes, -10 counts as 10 and adds x = 1 with logarithm 1, but 0
    // still drops out. The value 500 never gets a vertex, as its horizontal partner is null.
    PtSounding s{0.0, QString(), {1, 2, 3, 4, kPtNull}, {-10, 100, 0, 1000, 500}};
    const struct {
        const char* name;
        int yAbs;
        std::vector<double> x;  // vertices' horizontal values
        double ymin;
    } cases[] = {
        {"as they stand", 0, {2, 4}, 2.0},
        {"magnitudes", 1, {1, 2, 4}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionPoint* layer = AddPoint({s}, 0);
        layer->m_Param.nYLog = 1;
        layer->m_Param.nYAbs = c.yAbs;
        ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
        const auto curve = InAxisUnits(*layer, 0);
        ASSERT_EQ(curve.size(), c.x.size());
        for (std::size_t i = 0; i < curve.size(); ++i)
            EXPECT_NEAR(curve[i].x, c.x[i], 1e-9);
        // The range covers only values that have a logarithm, so its lower end falls from 2 to 1
        // once -10 counts as 10.
        EXPECT_DOUBLE_EQ(layer->Frame.DataYMin, c.ymin);
        EXPECT_DOUBLE_EQ(layer->Frame.DataYMax, 3.0);
    }
}

TEST_F(PointBuild, NoLineOrNoPageBuildsNothing)
{
    CSectionPoint* layer = AddPoint({Ramp()}, 0);
    // A successful build comes first, so the checks after the failed one show that the old curve,
    // title and flags are cleared and not left standing.
    ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
    // The database holds a single line, at index 0, so index 4 refers to nothing.
    layer->m_Param.nLine = 4;
    EXPECT_FALSE(layer->CreateFromDatabase(*m_db));
    EXPECT_FALSE(layer->GetBuildMessage().isEmpty());
    EXPECT_EQ(layer->GetCurveCount(), 0);
    EXPECT_EQ(layer->GetAnnoteCount(), 0);
    EXPECT_TRUE(layer->Flags.empty());
    // The plot where the (refitted) rectangle puts it.
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmax, 0.95 * layer->m_rcFrame.xmax);

    // This layer was never added to a page, so it has nowhere to put its axes. The build must
    // return false even though a database is passed in.
    CSectionPoint loose;
    loose.m_rcFrame = D2DBox(0, 20, 0, 10);
    EXPECT_FALSE(loose.CreateFromDatabase(*m_db));
    EXPECT_EQ(loose.GetCurveCount(), 0);
}

// ---- several soundings ----------------------------------------------------------

TEST_F(PointBuild, ThreeSoundingsShareTheChartInEqualSlots)
{
    // Values 1 .. 11 on both axes, over the three soundings.
    std::vector<PtSounding> rows(3);
    rows[0] = {0.0, QString(), {1, 2, 3}, {1, 2, 3}};
    rows[1] = {0.0, QString(), {5, 6, 7}, {11, 6, 4}};
    rows[2] = {0.0, QString(), {11, 9, 10}, {5, 7, 9}};
    // The slots follow the order of this list and not that of the records, so record 2 takes the
    // leftmost slot.
    CSectionPointContrast* layer = AddContrast(rows, {2, 0, 1});
    layer->m_arrXChannel.resize(3);
    layer->m_arrYChannel.resize(3);
    ASSERT_TRUE(layer->CreateFromDatabase(*m_db)) << layer->GetBuildMessage().toStdString();

    // 10% of the width each side horizontally, 5% vertically.
    const SectionFrame& f = layer->Frame;
    // The values run from 1 to 11, a width of 10. Horizontally 1 is added on each side, giving 0
    // and 12; vertically 0.5, giving 0.5 and 11.5.
    EXPECT_DOUBLE_EQ(f.DataXMin, 0.0);
    EXPECT_DOUBLE_EQ(f.DataXMax, 12.0);
    EXPECT_DOUBLE_EQ(f.DataYMin, 0.5);
    EXPECT_DOUBLE_EQ(f.DataYMax, 11.5);
    // Each slot is a third of the plot and shows the whole horizontal range of 12, so the scale
    // comes from the slot's width and not from the plot's.
    const double S = (f.PlotRect.xmax - f.PlotRect.xmin) / 3.0;
    EXPECT_DOUBLE_EQ(f.ScaleX, S / 12.0);

    ASSERT_EQ(layer->GetCurveCount(), 3);
    EXPECT_EQ(layer->Flags, (std::vector<bool>{true, true, true}));
    const int order[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PtSounding& s = rows[std::size_t(order[i])];
        const auto curve = InAxisUnits(*layer, i, S);
        ASSERT_EQ(curve.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(curve[j].x, s.x[j], 1e-9);
            EXPECT_NEAR(curve[j].y, s.y[j], 1e-9);
        }
        // Every vertex inside its own slot.
        const zr::model::D2Polyline* part = layer->GetCurve(i)->GetPart(0);
        for (int k = 0; k < part->GetCount(); ++k) {
            // The comparisons can be strict because the values 1 to 11 lie inside the range 0 to
            // 12, so a margin keeps every curve off the borders of its slot.
            EXPECT_GT(part->GetPoint(k)->x, f.PlotRect.xmin + i * S);
            EXPECT_LT(part->GetPoint(k)->x, f.PlotRect.xmin + (i + 1) * S);
        }
    }

    // One tick at the middle of each slot, labelled with its record.
    CSectionAxis* x = Axis("X Axis", 3);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->AutoTicks, 0);
    ASSERT_EQ(x->TickValues.size(), 3u);
    // The axis runs through all three slots at the scale of one, so tick values go past DataXMax:
    // the slot middles lie at 6, 18 and 30 when each slot spans 12. The check turns them back into
    // page positions.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(f.PlotRect.xmin + (x->TickValues[std::size_t(i)] - f.DataXMin) * f.ScaleX,
                    f.PlotRect.xmin + (i + 0.5) * S, 1e-9);
    EXPECT_EQ(x->TickLabels, (std::vector<QString>{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")}));
    ASSERT_NE(Axis("Y Axis", 3), nullptr);
    EXPECT_EQ(Axis("Y Axis", 3)->AutoTicks, 1);
    // The comparison never moves its rectangle.
    EXPECT_EQ(layer->m_rcFrame.xmax, 30.0);
    EXPECT_EQ(layer->m_rcFrame.ymax, 10.0);
}

TEST_F(PointBuild, SlotLabelsComeFromTheRecordOrTheLabelChannelsText)
{
    // The number and the text of the two records are set crosswise: record 7 has 150 and
    // "150.500", record 3 has 150.5 and "150". Reading the wrong column would swap the labels, so
    // the test would notice.
    std::vector<PtSounding> rows(8, Ramp());
    rows[7].number = 150.0;
    rows[7].text = QStringLiteral("150.500");
    rows[3].number = 150.5;
    rows[3].text = QStringLiteral("150");
    const struct {
        const char* name;
        int channel;  // -2: the number column, -3: the text column
        int show;
        std::vector<QString> labels;
    } cases[] = {
        {"the record", -1, 1, {QStringLiteral("7"), QStringLiteral("3")}},
        {"numbers as the database writes them", -2, 1, {QStringLiteral("150"), QStringLiteral("150.5")}},
        {"texts without a fraction's zeros", -3, 1, {QStringLiteral("150.5"), QStringLiteral("150")}},
        {"a channel the line no longer has", 99, 1, {QStringLiteral("7"), QStringLiteral("3")}},
        {"slot labels off", -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionPointContrast* layer = AddContrast(rows, {7, 3});
        // The codes -2 and -3 are resolved here because the channel indices exist only after
        // AddContrast has made the database. The value 99 passes through as an index that no
        // channel has, and the labels then fall back to the record numbers.
        layer->m_nPointIdChannel =
            c.channel == -2 ? m_columns.number : c.channel == -3 ? m_columns.text : c.channel;
        layer->m_nShowPointId = c.show;
        ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
        CSectionAxis* x = Axis("X Axis", 3);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->AutoTicks, 0) << "no automatic ticks even without labels";
        EXPECT_EQ(x->TickLabels, c.labels);
        // Ticks and labels go together, so switching the labels off removes the ticks as well.
        EXPECT_EQ(x->TickValues.size(), c.labels.size());
    }
}

TEST(SectionSlotLabel, OnlyAFractionLosesItsTrailingZeros)
{
    // Zeros are cut only after a decimal point, so 1500 and A100 stay whole. When nothing of the
    // fraction is left the point goes too, which turns 150.000 into 150. An empty text stays
    // empty.
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"150.500", "150.5"}, {"150", "150"},   {"1500", "1500"}, {"150.000", "150"},
        {"-0.50", "-0.5"},    {"A100", "A100"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SectionSlotLabel(QString::fromLatin1(c.text)), QString::fromLatin1(c.label)) << c.text;
}

TEST_F(PointBuild, AComparisonWithoutSoundingsBuildsNothing)
{
    // Two curves are built first, so that the empty comparison afterwards has something to clear
    // away.
    CSectionPointContrast* layer = AddContrast({Ramp(), Ramp()}, {0, 1});
    ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
    ASSERT_EQ(layer->GetCurveCount(), 2);
    layer->m_arrPoint.clear();
    EXPECT_FALSE(layer->CreateFromDatabase(*m_db));
    EXPECT_FALSE(layer->GetBuildMessage().isEmpty());
    EXPECT_EQ(layer->GetCurveCount(), 0);
    EXPECT_EQ(layer->GetAnnoteCount(), 0);
    EXPECT_TRUE(layer->Flags.empty());
    // The page half refuses data without a sounding too, and data shorter
    // than its counts say.
    EXPECT_FALSE(layer->PlaceSectionPointContrast(SectionPointData()));
    EXPECT_EQ(layer->GetCurveCount(), 0);
    // Without a sounding there are no slots, and dividing the plot by zero slots would leave an
    // infinite or undefined scale in the frame.
    EXPECT_TRUE(std::isfinite(layer->Frame.ScaleX));
    SectionPointData shortData;
    // Two soundings of three elements need 6 values per array. Y has them but X has only 3, so
    // placing the second sounding would read past the end of X.
    shortData.PointCount = 2;
    shortData.XCount = shortData.YCount = 3;
    shortData.X.assign(3, 1.0);
    shortData.Y.assign(6, 1.0);
    EXPECT_FALSE(layer->PlaceSectionPointContrast(shortData));
    EXPECT_EQ(layer->GetCurveCount(), 0);

    layer->m_arrPoint = {0};
    layer->m_nLine = 3;
    EXPECT_FALSE(layer->CreateFromDatabase(*m_db));
    EXPECT_EQ(layer->GetCurveCount(), 0);
}

TEST_F(PointBuild, AnInvertedComparisonGrowsDownward)
{
    CSectionPointContrast* layer = AddContrast({Ramp()}, {0});
    layer->m_nYInvert = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(*m_db));
    const SectionFrame& f = layer->Frame;
    EXPECT_DOUBLE_EQ(f.PlotRect.ymin, 0.9);
    const zr::model::D2Polyline* part = layer->GetCurve(0)->GetPart(0);
    ASSERT_EQ(part->GetCount(), kPtElements);
    // On an inverted chart the distance is taken from the top edge of the plot, so the value 1
    // lies near the top and the value 8 further down the page. InAxisUnits assumes the upright
    // direction and is not used here.
    EXPECT_NEAR(part->GetPoint(0)->y, f.PlotRect.ymin + (1.0 - f.DataYMin) * f.ScaleY, 1e-9);
    EXPECT_LT(part->GetPoint(0)->y, part->GetPoint(kPtElements - 1)->y);
    EXPECT_EQ(Axis("Y Axis", 3)->Reversed, 1);
    // The horizontal axis is marked as reversed along with the vertical one, although only the
    // vertical setting was changed.
    EXPECT_EQ(Axis("X Axis", 3)->Reversed, 1);
}

// A long line read whole per channel gives each sounding the values one
// sounding read alone gets.
TEST_F(PointBuild, ManySoundingsReadWholeColumnsToTheSameValues)
{
    // The data mixes the cases that matter: nulls scattered over the horizontal elements, and
    // every fifth record with negative vertical values only, which have no logarithm on the axis
    // chosen below.
    std::vector<PtSounding> rows;
    for (int i = 0; i < 300; ++i) {
        PtSounding s{double(i), QString(), {}, {}};
        for (int e = 0; e < kPtElements; ++e) {
            s.x.push_back((i * 7 + e) % 13 == 0 ? kPtNull : 0.5 * i + e);
            s.y.push_back(i % 5 == 0 ? -1.0 - e : 1.0 + i * e);
        }
        rows.push_back(std::move(s));
    }
    // Every third record from 299 down to 2 gives 100 soundings. Record 4 and the absent record
    // 300 make 102, so the list is neither ascending nor free of gaps.
    std::vector<int> points;
    for (int i = 299; i >= 0; i -= 3)
        points.push_back(i);
    points.push_back(4);
    points.push_back(300);  // beyond the line: an empty slot
    CSectionPointContrast* layer = AddContrast(rows, points);
    layer->m_bIsYLog = 1;
    SectionPointData all;
    // Collecting only reads the database, and placing the result on the page is a separate step
    // further down. That lets the values be compared before anything is drawn.
    ASSERT_EQ(CollectSectionPoints(m_db.get(), SectionPointRequest::FromLayer(*layer), all), SectionPointStatus::Ok);
    ASSERT_EQ(all.PointCount, int(points.size()));
    for (std::size_t k = 0; k < points.size(); ++k) {
        SectionPointRequest one = SectionPointRequest::FromLayer(*layer);
        one.Points = {points[k]};
        SectionPointData alone;
        ASSERT_EQ(CollectSectionPoints(m_db.get(), one, alone), SectionPointStatus::Ok);
        for (int j = 0; j < kPtElements; ++j) {
            // Values lie sounding after sounding, so element j of slot k is at k * 8 + j; slot 2,
            // element 3 is at 19. The comparison is exact, since both ways of reading must give
            // the same double, nulls included.
            EXPECT_EQ(all.X[k * kPtElements + std::size_t(j)], alone.X[std::size_t(j)]) << points[k] << " " << j;
            EXPECT_EQ(all.Y[k * kPtElements + std::size_t(j)], alone.Y[std::size_t(j)]) << points[k] << " " << j;
        }
    }
    // The record beyond the line still gets its label, so the labels stay in step with the slots.
    EXPECT_EQ(all.Labels.back(), QStringLiteral("300"));
    ASSERT_TRUE(layer->PlaceSectionPointContrast(all));
    // The absent record keeps a curve with an empty part. Leaving the curve out would break the
    // match between curve index and slot.
    EXPECT_EQ(layer->GetCurve(int(points.size()) - 1)->GetPart(0)->GetCount(), 0);
}

TEST_F(PointBuild, SoundingsTimesElementsBeyondTheLimitAreRefusedBeforeAllocating)
{
    CSectionPointContrast* layer = AddContrast({Ramp()}, {0});
    SectionPointRequest r = SectionPointRequest::FromLayer(*layer);
    // 16384 soundings times 1024 elements ask for 16,777,216 horizontal values. Every entry names
    // a valid record and channel, so only the product can be the reason to refuse, and the request
    // itself stays small.
    r.Points.assign(std::size_t(1) << 14, 0);
    r.XChannels.assign(std::size_t(1) << 10, m_columns.x[0]);
    SectionPointData data;
    EXPECT_EQ(CollectSectionPoints(m_db.get(), r, data), SectionPointStatus::TooManyValues);
    // The refusal comes from the counts alone, before any room is made for values.
    EXPECT_TRUE(data.X.empty());
}
