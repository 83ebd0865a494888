// Building resistivity-depth sections from small lines written by the test.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "SectionGridTestSupport.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/ColorTemplate.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/SectionCdiBuild.h"
#include "section/layers/SectionFrame.h"

using namespace zr::section;
using namespace secgridtest;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2PolygonFeature;
using zr::model::ZrSecBasemap;

namespace {

// The collected value matrix as a plain list.
std::vector<double> MatrixOf(const SectionCdiData& data) { return {data.Values.begin(), data.Values.end()}; }

// Expected fills. White stands for a cell that has no value or a value outside the draw range; the
// other two are the class colours that AddLayer gives the layer, lower class first.
constexpr std::int32_t kCdiWhite = 0xFFFFFF;
constexpr std::int32_t kCdiLow = 0x0000FF;
constexpr std::int32_t kCdiHigh = 0xFF0000;

// Fills in only the line and the channels of `c`. Topography, logarithm and constant Y keep the
// request's defaults, so a test that needs them sets them on the returned copy.
SectionCdiRequest CdiRequestFor(const Columns& c)
{
    SectionCdiRequest r;
    r.Line = 0;
    r.XChannel = c.x;
    r.YChannel = c.y;
    r.DepthChannels.assign(c.depth.begin(), c.depth.end());
    r.ColorChannels.assign(c.value.begin(), c.value.end());
    return r;
}

// A cell read back in section units: horizontal extent, vertical extent
// (lower, upper), fill colour and value.
struct CdiCell {
    // h is the distance along the section and v the level, both with the frame's scale and offset
    // taken out again, so tests can compare them with the station positions and levels they wrote.
    double h0, h1, v0, v1;
    std::int32_t color;
    double value;
};

// Turns a cell's page polygon back into section units by inverting the layer's frame. The layer
// must have been built first, because the scales and the plot rectangle come from its Frame.
CdiCell ReadCdiCell(const CSectionCDI& layer, int index)
{
    const std::unique_ptr<D2PolygonFeature> p = layer.MakeCellPolygon(index);
    // ASSERT_TRUE does a bare return and cannot be used in a function that returns a value, hence
    // the EXPECT followed by a return of an all-zero cell.
    EXPECT_TRUE(p);
    if (!p)
        return CdiCell{};
    // The ring belongs to the polygon, so `p` has to stay alive until the points have been read.
    const zr::model::D2Polyline* ring = p->GetPart(0);
    const SectionFrame& f = layer.Frame;
    const auto h = [&](double x) { return (x - f.PlotRect.xmin) / f.ScaleX + f.DataXMin; };
    // The vertical axis is flipped: DataYMin lies at the top edge of the plot and larger levels
    // lie further down the page. With ymax 9.5, a point at page y 9.5 reads back as DataYMin.
    const auto v = [&](double y) { return (f.PlotRect.ymax - y) / f.ScaleY + f.DataYMin; };
    EXPECT_EQ(ring->GetCount(), 4);
    // Vertex order: lower left, lower right, upper right, upper left.
    return CdiCell{h(ring->GetPoint(0)->x), h(ring->GetPoint(1)->x), v(ring->GetPoint(0)->y), v(ring->GetPoint(2)->y),
            p->fillColor, p->value};
}

// Progress that cancels at its n-th report.
class CdiCancellingSink : public zr::model::ProgressSink {
public:
    // With cancelAt 4 the first three calls of Step return true and the fourth returns false. The
    // count only grows and Begin does not reset it, so the sink stays cancelled and counts across
    // all phases of a build.
    explicit CdiCancellingSink(int cancelAt) : m_cancelAt(cancelAt) {}
    void Begin(int) override {}
    bool Step(qint64, qint64) override { return ++m_steps < m_cancelAt; }
    bool Cancelled() const override { return m_steps >= m_cancelAt; }
    void End() override {}

private:
    int m_cancelAt;
    int m_steps = 0;
};

// The framework makes a new fixture for each test, so every test starts with an empty page. Cases
// looped inside one test share the page, and each AddLayer call puts another layer on it.
class CdiBuild : public ::testing::Test {
protected:
    // The sinks are locals of the test body and are gone when TearDown runs. Without this reset
    // the global pointer would dangle into the next test's build.
    void TearDown() override { zr::model::SetGlobalProgressSink(nullptr); }

    // A layer on a section page reading a line of `rows`, laid out on
    // 0..20 x 0..10, two colours, no draw-range limit.
    CSectionCDI* AddLayer(const std::vector<Row>& rows, int elements, Columns& c)
    {
        // Replaces the database of an earlier call, so anything still pointing at the old one is
        // invalid from here on. It also fills `c`, which the channel assignments below read; it
        // must therefore come first.
        m_db = MakeLineDatabase(rows, elements, c);
        auto layer = std::make_unique<CSectionCDI>();
        layer->Line = 0;
        layer->XChannel = c.x;
        layer->YChannel = c.y;
        layer->DepthChannels.assign(c.depth.begin(), c.depth.end());
        layer->ColorChannels.assign(c.value.begin(), c.value.end());
        layer->DepthArrayName = QStringLiteral("Depth");
        // The number of colours sets the number of classes: two colours give two classes and three
        // boundaries, such as 0, 10 and 20 for values from 0 to 20.
        layer->Colors = {kCdiLow, kCdiHigh};
        // The arguments run xmin, xmax, ymin, ymax.
        layer->LayoutRect = D2DBox(0, 20, 0, 10);
        // With 1 the title is the line's name, L10; LayoutCompanionsAndRebuild sets it to 0 to see
        // a title of its own survive a rebuild.
        layer->FirstBuild = 1;
        return static_cast<CSectionCDI*>(
            m_page.AddGroup(QStringLiteral("CDI_L10"), std::move(layer), QStringLiteral("Section_1"), 2, false));
    }

    // The layer is moved into the page, and tests hold only the plain pointer that AddLayer
    // returns. That pointer must not be deleted or used beyond the fixture.
    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
};

} // namespace

// A later row overwrites only where it has a value. Station (0, 0) gets 1 and 2 from row 0, then 9
// at level 10 from row 2, whose null leaves the 2 alone, then 11 from row 4. Level 30 exists
// although its only value is null, and row 3's values of 100 go nowhere.
TEST(SectionCdiCollect, StationsByExactCoordinatesAndTheLaterRowWins)
{
    // Rows 0, 2 and 4 are one station ((-0.0, 0) is (0, 0)); row 3 has no X
    // but brings level 40.
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10, 20}, {1, 2}},
        {10.0, 0.0, 0.0, {10, 20}, {3, 4}},
        {0.0, 0.0, 0.0, {10, 20}, {9, kNull}},
        {kNull, 0.0, 0.0, {10, 40}, {100, 100}},
        {-0.0, 0.0, 0.0, {10, 30}, {11, kNull}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 2, c);
    SectionCdiData data;
    ASSERT_EQ(CollectSectionCdi(db.get(), CdiRequestFor(c), data), SectionCdiStatus::Ok);
    ASSERT_EQ(data.Geometry.Stations.size(), 2u);
    EXPECT_EQ(data.Positions, (std::vector<double>{0.0, 10.0}));
    EXPECT_EQ(data.Levels, (std::vector<double>{10, 20, 30, 40}));
    // The matrix runs station by station, so a value sits at station * level count + level: the 3
    // at index 4 is station 1, level 10. Comparing with == works because kNull is an ordinary
    // number and not a NaN.
    EXPECT_EQ(MatrixOf(data), (std::vector<double>{11, 2, kNull, kNull, 3, 4, kNull, kNull}));
    EXPECT_EQ(data.LineFullName, QStringLiteral("L10"));
    EXPECT_EQ(data.XChannelName, QStringLiteral("X"));
}

// A pair needs both its depth and its value. In row 0 level 10 gets 1 and then 2; the 6 in row 1
// and the 7 in row 2 have no depth and are dropped. Level 20 in row 2 has a null value and stays
// null.
TEST(SectionCdiCollect, OneRowPerStationTheLaterPairWinsAtASharedDepth)
{
    // Every station has one row (the matrix is filled pair by pair); in the
    // first row both depth elements name level 10, the second's value wins.
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10, 10, 30}, {1, 2, 5}},
        {10.0, 0.0, 0.0, {10, 20, kNull}, {3, 4, 6}},
        {20.0, 0.0, 0.0, {kNull, 20, 30}, {7, kNull, 9}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 3, c);
    SectionCdiData data;
    ASSERT_EQ(CollectSectionCdi(db.get(), CdiRequestFor(c), data), SectionCdiStatus::Ok);
    EXPECT_EQ(data.Levels, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(MatrixOf(data), (std::vector<double>{2, kNull, 5, 3, 4, kNull, kNull, kNull, 9}));
}

// The Y column holds 1, 2 and 3, but with the constant in use it must not be read. Rows 0 and 1
// both become (0, 5) and merge, and the later value 2 replaces the 1.
TEST(SectionCdiCollect, ConstantYTellsStationsApartByXAlone)
{
    const std::vector<Row> rows = {
        {0.0, 1.0, 0.0, {10}, {1}},
        {0.0, 2.0, 0.0, {10}, {2}},
        {10.0, 3.0, 0.0, {10}, {3}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 1, c);
    SectionCdiRequest request = CdiRequestFor(c);
    request.YChannel = -1;
    request.YConstant = 5.0;
    SectionCdiData data;
    ASSERT_EQ(CollectSectionCdi(db.get(), request, data), SectionCdiStatus::Ok);
    ASSERT_EQ(data.Geometry.Stations.size(), 2u);
    EXPECT_EQ(data.Geometry.Stations[0].y, 5.0);
    EXPECT_EQ(data.Geometry.Stations[1].y, 5.0);
    EXPECT_EQ(MatrixOf(data), (std::vector<double>{2, 3}));
}

// Channels pair by index, first depth with first value, up to the end of the shorter list. Both
// cases read the same database; only the channel lists in the request differ.
TEST(SectionCdiCollect, ChannelListsOfDifferentLengthPairByTheShorter)
{
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10, 20}, {1, 2}},
        {10.0, 0.0, 0.0, {10, 20}, {3, 4}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 2, c);
    struct Case {
        const char* name;
        std::vector<int> depth, value;
        std::vector<double> levels, values;
    };
    const Case cases[] = {
        // The second value channel has no depth channel: it gives nothing.
        {"more values", {c.depth[0]}, {c.value[0], c.value[1]}, {10}, {1, 3}},
        // Every depth channel gives levels; only paired ones give values.
        {"more depths", {c.depth[0], c.depth[1]}, {c.value[0]}, {10, 20}, {1, kNull, 3, kNull}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SectionCdiRequest request = CdiRequestFor(c);
        request.DepthChannels = k.depth;
        request.ColorChannels = k.value;
        SectionCdiData data;
        ASSERT_EQ(CollectSectionCdi(db.get(), request, data), SectionCdiStatus::Ok);
        EXPECT_EQ(data.Levels, k.levels);
        EXPECT_EQ(MatrixOf(data), k.values);
    }
}

// Positions are 30, 0, 100 and 10 before the logarithm. Zero goes, and the rest sort to log 10 =
// 1, log 30 = 1.477 and log 100 = 2. Topography repeats each row's value, so a column that missed
// the removal or the reordering would show up as a different sequence.
TEST(SectionCdiCollect, StationsWithoutALogarithmGoBeforeSorting)
{
    // Positions start at 0 at the smallest distance: that station has no
    // logarithm and goes with its values; the rest are sorted.
    const std::vector<Row> rows = {
        {30.0, 0.0, 3.0, {10}, {3}},
        {0.0, 0.0, 9.0, {10}, {9}},
        {100.0, 0.0, 4.0, {10}, {4}},
        {10.0, 0.0, 1.0, {10}, {1}},
    };
    Columns c;
    auto db = MakeLineDatabase(rows, 1, c);
    SectionCdiRequest request = CdiRequestFor(c);
    request.XLog = 1;
    request.XLogBase = 10.0;
    request.TopoChannel = c.topography;
    SectionCdiData data;
    ASSERT_EQ(CollectSectionCdi(db.get(), request, data), SectionCdiStatus::Ok);
    ASSERT_EQ(data.Positions.size(), 3u);
    EXPECT_NEAR(data.Positions[0], 1.0, 1e-12);
    EXPECT_NEAR(data.Positions[1], std::log10(30.0), 1e-12);
    EXPECT_NEAR(data.Positions[2], 2.0, 1e-12);
    EXPECT_EQ(MatrixOf(data), (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(data.Topography, (std::vector<double>{1, 3, 4}));
    // The station list must be cut and sorted together with the positions: its first entry is now
    // the row with X 10, not the removed one at 0.
    EXPECT_EQ(data.Geometry.Stations[0].x, 10.0);
}

// Each refusal has its own status. The request is rebuilt before each new fault, so that one
// setting at a time is wrong and the status can be tied to it.
TEST(SectionCdiCollect, MissingLineOrColumnsAndALineWithoutStations)
{
    const std::vector<Row> rows = {{kNull, 0.0, 0.0, {10}, {1}}, {kNull, 1.0, 0.0, {20}, {2}}};
    Columns c;
    auto db = MakeLineDatabase(rows, 1, c);
    // One result object serves all calls, the refused ones included, so the last checks also show
    // that a successful call leaves nothing in it from before.
    SectionCdiData data;
    SectionCdiRequest request = CdiRequestFor(c);
    EXPECT_EQ(CollectSectionCdi(nullptr, request, data), SectionCdiStatus::NoDatabase);
    request.Line = 5;
    EXPECT_EQ(CollectSectionCdi(db.get(), request, data), SectionCdiStatus::NoLine);
    request = CdiRequestFor(c);
    request.XChannel = 99;
    EXPECT_EQ(CollectSectionCdi(db.get(), request, data), SectionCdiStatus::NoXChannel);
    request = CdiRequestFor(c);
    // One empty list is enough for the refusal; the depth channels are still set here.
    request.ColorChannels.clear();
    EXPECT_EQ(CollectSectionCdi(db.get(), request, data), SectionCdiStatus::NoChannels);
    // No row has an X: no station, but the levels are there.
    ASSERT_EQ(CollectSectionCdi(db.get(), CdiRequestFor(c), data), SectionCdiStatus::Ok);
    EXPECT_TRUE(data.Geometry.Stations.empty());
    EXPECT_TRUE(data.Values.empty());
    EXPECT_EQ(data.Levels, (std::vector<double>{10, 20}));
}

// The order of tied stations is part of the result, because it decides which column of the matrix
// belongs to which station. The function is therefore held to the exact permutation of the
// exchange sort, not merely to sorted distances.
TEST(SectionCdiStationOrder, TiedDistancesKeepTheExchangeSortsOrder)
{
    // Only the third member, the distance, differs between these points; both coordinates stay 0.
    const auto stations = [](const std::vector<double>& d) {
        std::vector<StationPoint> s;
        for (double v : d)
            s.push_back({0.0, 0.0, v});
        return s;
    };
    // The exchange sort itself, as the order is defined.
    const auto exchange = [](std::vector<double> d) {
        // Index i of the result tells which input station ends up in place i. `d` is taken by
        // value because the sort rearranges it.
        std::vector<int> order(d.size());
        for (std::size_t i = 0; i < d.size(); ++i)
            order[i] = int(i);
        for (std::size_t i = 0; i < d.size(); ++i)
            for (std::size_t j = i + 1; j < d.size(); ++j)
                if (d[i] > d[j]) {
                    // Distances and indexes move together. The strict comparison never swaps
                    // equals directly, yet a longer swap can carry one past the other. For 2 1 1 0
                    // the order goes 1 0 2 3, then 3 0 2 1, 3 2 0 1 and 3 2 1 0, so the two ties
                    // end up reversed.
                    std::swap(d[i], d[j]);
                    std::swap(order[i], order[j]);
                }
        return order;
    };
    // A stable sort would give 3 1 2 0.
    EXPECT_EQ(SectionCdiStationOrder(stations({2, 1, 1, 0})), (std::vector<int>{3, 2, 1, 0}));
    // Both zeros compare equal, so they count as a tie: swapping -1 to the front sends -0.0 to the
    // end, and the order is 2 1 0. A sort that put -0.0 before 0.0 would give 2 0 1.
    EXPECT_EQ(SectionCdiStationOrder(stations({-0.0, 0.0, -1})), exchange({-0.0, 0.0, -1}));
    EXPECT_TRUE(SectionCdiStationOrder(stations({})).empty());
    // Stations already in order along the line, ties among them.
    for (const std::vector<double>& d : {std::vector<double>{0, 1, 1, 2, 2, 5}, std::vector<double>{-0.0, 0.0, 0.0}})
        EXPECT_EQ(SectionCdiStationOrder(stations(d)), exchange(d));

    // A fixed seed makes the generator give the same sequence on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (const bool ties : {false, true}) {
        SCOPED_TRACE(ties ? "with ties" : "distinct");
        std::vector<double> d(500);
        // 500 values drawn from 40 numbers must repeat. In the other run, whole numbers plus i /
        // 1000 have a different fraction for every i below 500, so no two are equal.
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = ties ? double(random() % 40) : double(random()) + double(i) / 1000.0;
        EXPECT_EQ(SectionCdiStationOrder(stations(d)), exchange(d));
    }
}

// The null value at level 20 of station 1 still gets a cell, so 3 levels times 2 stations give 6.
// Cells are ordered level by level, index = level * 2 + station, unlike the collected matrix,
// which runs station by station.
TEST_F(CdiBuild, CellsCoverTheirLevelsAndColumns)
{
    // Two stations 10 apart, levels 10, 20 and 40.
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10, 20, 40}, {0, 5, 10}},
        {10.0, 0.0, 0.0, {10, 20, 40}, {10, kNull, 20}},
    };
    struct Case {
        int mode;
        std::vector<double> lower, upper;  // per level
    };
    const Case cases[] = {
        // Half-way to the neighbours; the first and last levels get half cells.
        {0, {10, 15, 30}, {15, 30, 40}},
        // From the level to the next; the last level has no height.
        {1, {10, 20, 40}, {20, 40, 40}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        Columns c;
        CSectionCDI* layer = AddLayer(rows, 3, c);
        // The mode has to be set before the build, which lays out the cells.
        layer->RenderMode = k.mode;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get())) << layer->GetBuildMessage().toStdString();
        ASSERT_EQ(layer->GetCellCount(), 6);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                SCOPED_TRACE(testing::Message() << "level " << i << " station " << j);
                const CdiCell cell = ReadCdiCell(*layer, i * 2 + j);
                EXPECT_NEAR(cell.v0, k.lower[i], 1e-9);
                EXPECT_NEAR(cell.v1, k.upper[i], 1e-9);
                // Columns meet half-way between the stations.
                EXPECT_NEAR(cell.h0, j == 0 ? 0.0 : 5.0, 1e-9);
                EXPECT_NEAR(cell.h1, j == 0 ? 5.0 : 10.0, 1e-9);
                // The fill alone shows a cell; an outline would draw the grid over the section.
                EXPECT_TRUE(zr::model::IsNoColor(layer->MakeCellPolygon(i * 2 + j)->lineColor));
            }
    }
}

// Cells in order hold 0 and 10 at level 10, 5 and null at level 20, 10 and 20 at level 40. With
// the range 1 to 15 the 0 and the 20 turn white, while 5 and 10 keep the low colour.
TEST_F(CdiBuild, ClassesDrawRangeAndEmptyCells)
{
    // Values 0 .. 20: two linear classes 0-10 and 10-20.
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10, 20, 40}, {0, 5, 10}},
        {10.0, 0.0, 0.0, {10, 20, 40}, {10, kNull, 20}},
    };
    struct Case {
        const char* name;
        double minVal, maxVal;
        std::vector<std::int32_t> colors;  // level-major, as the cells are made
    };
    const Case cases[] = {
        // 10 lies on the boundary: the lower class holds it. The missing cell is white.
        {"no limit", -3.4e38, 3.4e38, {kCdiLow, kCdiLow, kCdiLow, kCdiWhite, kCdiLow, kCdiHigh}},
        {"draw range 1..15", 1.0, 15.0, {kCdiWhite, kCdiLow, kCdiLow, kCdiWhite, kCdiLow, kCdiWhite}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Columns c;
        CSectionCDI* layer = AddLayer(rows, 3, c);
        layer->MinVal = k.minVal;
        layer->MaxVal = k.maxVal;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        // The boundaries are the same in both cases: the draw range hides cells but does not
        // narrow the values from which the classes are made.
        EXPECT_EQ(layer->ClassValues, (std::vector<double>{0, 10, 20}));
        ASSERT_EQ(layer->GetCellCount(), 6);
        std::vector<std::int32_t> colors;
        for (int i = 0; i < 6; ++i)
            colors.push_back(layer->GetCell(i).Color);
        EXPECT_EQ(colors, k.colors);
        // Every cell keeps its value, the missing one the null value.
        EXPECT_EQ(layer->GetCell(3).Value, kNull);
        EXPECT_EQ(layer->GetCell(5).Value, 20.0);
    }
}

// Both cases have no extent along the line, which would leave the horizontal scale dividing by
// zero. The build has to supply a range of its own and still succeed.
TEST_F(CdiBuild, OneStationAndNoStation)
{
    {
        SCOPED_TRACE("one station");
        Columns c;
        CSectionCDI* layer = AddLayer({{5.0, 5.0, 0.0, {10, 20}, {1, 2}}}, 2, c);
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        // The only station sits at position 0, whatever its X of 5, and the range is opened by
        // 0.05 to each side.
        EXPECT_NEAR(layer->Frame.DataXMin, -0.05, 1e-12);
        EXPECT_NEAR(layer->Frame.DataXMax, 0.05, 1e-12);
        ASSERT_EQ(layer->GetCellCount(), 2);
        const CdiCell cell = ReadCdiCell(*layer, 0);
        // With no neighbour to meet half-way, the cell has no width. Exact equality holds because
        // both vertices have the same page x and go through the same arithmetic.
        EXPECT_EQ(cell.h0, cell.h1);
        EXPECT_EQ(layer->Geometry.Stations.size(), 1u);
    }
    {
        SCOPED_TRACE("no usable station");
        Columns c;
        CSectionCDI* layer = AddLayer({{kNull, 5.0, 0.0, {10, 20}, {1, 2}}}, 2, c);
        // Depth lines are switched on so that the curve count of 0 below comes from the lack of
        // stations and not from the setting.
        layer->ShowDepthLine = 1;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        // Levels 10 and 20 were read, yet without a station the frame falls back to 0 to 1 on both
        // axes.
        EXPECT_EQ(layer->Frame.DataXMin, 0.0);
        EXPECT_EQ(layer->Frame.DataXMax, 1.0);
        EXPECT_EQ(layer->Frame.DataYMin, 0.0);
        EXPECT_EQ(layer->Frame.DataYMax, 1.0);
        EXPECT_EQ(layer->GetCellCount(), 0);
        EXPECT_EQ(layer->GetCurveCount(), 0);
        EXPECT_TRUE(std::isfinite(layer->Frame.ScaleX));
        EXPECT_EQ(layer->GetAnnoteCount(), 1);  // the title
    }
}

// The first build creates the legend, both axes and the strike group beside the layer; the second
// must find and reuse them. Styles are changed in between to tell reuse from replacement.
TEST_F(CdiBuild, LayoutCompanionsAndRebuild)
{
    const std::vector<Row> rows = {
        {0.0, 0.0, 100.0, {10, 20}, {1, 2}},
        {10.0, 0.0, 101.0, {10, 20}, {3, 4}},
        {20.0, 0.0, 102.0, {10, 20}, {5, 6}},
    };
    Columns c;
    CSectionCDI* layer = AddLayer(rows, 2, c);
    layer->Legend = 1;
    layer->ShowDepthLine = 1;
    layer->TopoChannel = c.topography;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    const D2DBox& R = layer->Frame.PlotRect;
    // Of the layout 0 to 20 by 0 to 10, the plot gives up 1 on the left, 2 on the right and 0.5 at
    // the top and bottom. The strip from 18 to 20 is where the legend goes.
    EXPECT_DOUBLE_EQ(R.xmin, 1.0);
    EXPECT_DOUBLE_EQ(R.xmax, 18.0);
    EXPECT_DOUBLE_EQ(R.ymin, 0.5);
    EXPECT_DOUBLE_EQ(R.ymax, 9.5);
    // Topography lifts every level: 110 .. 122 before the ticks widen it.
    EXPECT_LE(layer->Frame.DataYMin, 110.0);
    EXPECT_GE(layer->Frame.DataYMax, 122.0);
    EXPECT_EQ(layer->GetCurveCount(), 2);
    EXPECT_EQ(layer->GetAnnote(0)->GetText(), QStringLiteral("L10"));

    // Companions are looked up by name in the view that AddLayer used, 2. The cast gives null both
    // for a missing group and for one of another type, and the assertion below stops the test in
    // either case.
    auto* legend = dynamic_cast<CSectionLegend*>(m_page.FindGroupInView(QStringLiteral("Legend"), 2));
    auto* xAxis = dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QStringLiteral("X Axis"), 2));
    auto* yAxis = dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QStringLiteral("Y Axis"), 2));
    CBaseGroup* strike = m_page.FindGroupInView(QStringLiteral("Section Strike"), 2);
    ASSERT_TRUE(legend && xAxis && yAxis && strike);
    // The legend lists the top class first.
    EXPECT_EQ(legend->Colors, (std::vector<std::int32_t>{kCdiHigh, kCdiLow}));
    // Linear boundaries over the values 1 to 6: the middle one is (1 + 6) / 2 = 3.5. There is one
    // more boundary than colours, and they run downwards like the colours.
    EXPECT_EQ(legend->Values, (std::vector<double>{6, 3.5, 1}));
    EXPECT_DOUBLE_EQ(legend->LegendRect.xmin, 18.0);
    EXPECT_DOUBLE_EQ(legend->LegendRect.xmax, 20.0);
    EXPECT_EQ(xAxis->Title, QStringLiteral("X"));
    EXPECT_EQ(yAxis->Title, QStringLiteral("Depth"));
    EXPECT_EQ(strike->GetPolygonCount(), 2);
    ASSERT_EQ(strike->GetAnnoteCount(), 1);
    // The line runs along +X. Its direction reads 90 and not 0 because the angle is counted from
    // +Y.
    EXPECT_TRUE(strike->GetAnnote(0)->GetText().startsWith(QStringLiteral("90.000")));

    // A rebuild keeps the companions and the styles the user gave them.
    legend->LabelSize = 7.5;
    xAxis->TitleSize = 4.25;
    // MapName counts only when this is not the first build; with FirstBuild left at 1 the title
    // would be the line's name again.
    layer->FirstBuild = 0;
    layer->MapName = QStringLiteral("Mine");
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // The same pointer means the group was updated in place, so pointers to companions stay usable
    // across a rebuild.
    EXPECT_EQ(m_page.FindGroupInView(QStringLiteral("Legend"), 2), legend);
    EXPECT_EQ(m_page.FindGroupInView(QStringLiteral("X Axis"), 2), xAxis);
    EXPECT_EQ(legend->LabelSize, 7.5);
    EXPECT_EQ(xAxis->TitleSize, 4.25);
    EXPECT_EQ(layer->GetAnnote(0)->GetText(), QStringLiteral("Mine"));
    // Still 3 stations times 2 levels: the old cells are cleared before new ones are added,
    // otherwise there would be 12.
    EXPECT_EQ(layer->GetCellCount(), 6);
}

// A failed build leaves different things behind depending on how far it came. Settings are checked
// before anything is cleared, so those refusals keep the old cells; once reading begins, the old
// features are gone. The steps share one layer, and each puts back what it changed.
TEST_F(CdiBuild, RefusalsAndCancel)
{
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {10, 20}, {1, 2}},
        {10.0, 0.0, 0.0, {10, 20}, {3, 4}},
    };
    Columns c;
    CSectionCDI* layer = AddLayer(rows, 2, c);
    // A good build comes first, so that there are 4 cells and a strike group to be kept or lost.
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    ASSERT_EQ(layer->GetCellCount(), 4);

    // No depth channels: nothing changes.
    layer->DepthChannels.clear();
    EXPECT_FALSE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(layer->GetCellCount(), 4);
    layer->DepthChannels.assign(c.depth.begin(), c.depth.end());

    // Not on a page: nothing changes either.
    CSectionCDI loose;
    // The channel lists are copied so that the refusal can only come from the missing page, not
    // from empty lists.
    loose.DepthChannels = layer->DepthChannels;
    loose.ColorChannels = layer->ColorChannels;
    EXPECT_FALSE(loose.CreateFromDatabase(m_db.get()));

    // A missing line: the features are gone, the companions stay.
    CBaseGroup* strike = m_page.FindGroupInView(QStringLiteral("Section Strike"), 2);
    ASSERT_NE(strike, nullptr);
    layer->Line = 3;
    EXPECT_FALSE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(layer->GetCellCount(), 0);
    EXPECT_FALSE(layer->GetBuildMessage().isEmpty());
    EXPECT_EQ(strike->GetPolygonCount(), 2);
    layer->Line = 0;

    // Cancelled while reading: empty layer, companions untouched.
    CdiCancellingSink early(2);
    zr::model::SetGlobalProgressSink(&early);
    EXPECT_FALSE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(layer->GetCellCount(), 0);
    EXPECT_EQ(strike->GetPolygonCount(), 2);

    // Cancelled after the first level of cells: those stay.
    CdiCancellingSink late(4);
    zr::model::SetGlobalProgressSink(&late);
    EXPECT_FALSE(layer->CreateFromDatabase(m_db.get()));
    // One level across 2 stations: the fourth report comes when the first level is done, and the
    // cells made up to then are kept although the build returns false.
    EXPECT_EQ(layer->GetCellCount(), 2);
}

// In mode 1 a cell reaches from its own level to the next, here after conversion. Plain gives 1 to
// 2 for level 10 and no height for level 100. The depth-array form gives 0 to 1.041, 1.041 to
// 2.004 and no height for the last.
TEST_F(CdiBuild, VerticalLogarithm)
{
    // Levels 0, 10 and 100; 0 has no plain logarithm, the depth-array one
    // maps it to 0 (sign(v) log(|v| + 1)).
    const std::vector<Row> rows = {
        {0.0, 0.0, 0.0, {0, 10, 100}, {1, 2, 3}},
        {10.0, 0.0, 0.0, {0, 10, 100}, {4, 5, 6}},
    };
    struct Case {
        const char* name;
        int depthKind;
        std::vector<double> lower, upper;  // per drawn level, cell mode 1
    };
    const Case cases[] = {
        // The level-0 cells fail to convert and are left out.
        {"plain", 0, {1, 2}, {2, 2}},
        {"depth array", 1, {0, std::log10(11.0), std::log10(101.0)},
         {std::log10(11.0), std::log10(101.0), std::log10(101.0)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Columns c;
        CSectionCDI* layer = AddLayer(rows, 3, c);
        layer->RenderMode = 1;
        layer->YLog = 1;
        layer->YLogBase = 10.0;
        layer->YAxisType = k.depthKind;
        layer->ShowDepthLine = 1;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        // The length of the expected list says how many levels are drawn: 2 for the plain
        // logarithm, so 4 cells, and 3 for the other, so 6.
        const int drawnLevels = int(k.lower.size());
        ASSERT_EQ(layer->GetCellCount(), 2 * drawnLevels);
        for (int i = 0; i < drawnLevels; ++i) {
            // Index 2 * i is the first station's cell of drawn level i. Levels left out take no
            // index, so with the plain logarithm cell 0 belongs to level 10.
            const CdiCell cell = ReadCdiCell(*layer, 2 * i);
            EXPECT_NEAR(cell.v0, k.lower[i], 1e-9) << i;
            EXPECT_NEAR(cell.v1, k.upper[i], 1e-9) << i;
        }
        // A depth line per level; the plain logarithm leaves level 0's empty, so it goes.
        EXPECT_EQ(layer->GetCurveCount(), k.depthKind == 1 ? 3 : 2);
        auto* yAxis = dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QStringLiteral("Y Axis"), 2));
        ASSERT_NE(yAxis, nullptr);
        EXPECT_TRUE(yAxis->Title.endsWith(QStringLiteral("(log)")));
    }
}

// MakeQuantileLevels is the reference, and the result must equal it exactly, without tolerance.
// The sizes cover a single value, no classes at all and more classes than values, such as 2000
// classes for 1000 values.
TEST(SectionCdiQuantiles, TheLevelMakersBoundariesBySelection)
{
    std::mt19937 random(5);
    for (const std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(1000)})
        for (const int count : {0, 1, 2, 3, 16, 2000}) {
            SCOPED_TRACE(testing::Message() << n << " values, " << count << " classes");
            std::vector<double> values(n);
            for (double& v : values)
                v = double(random() % 50) - 10.0;  // many repeats
            // Each function gets its own copy, so that neither sees an order the other may have
            // left behind.
            std::vector<double> a = values, b = values;
            // Both outputs start with the same marker, so a call that leaves its output untouched,
            // or adds to it, must do so in both functions alike.
            std::vector<double> expected{-99.0}, got{-99.0};
            zr::MakeQuantileLevels(a, count, expected);
            SectionCdiQuantileLevels(b, count, got);
            EXPECT_EQ(got, expected);
        }
    // With no values there are no boundaries to give, and the caller's list stays as it was.
    std::vector<double> none, kept{1.0};
    SectionCdiQuantileLevels(none, 4, kept);
    EXPECT_EQ(kept, (std::vector<double>{1.0}));
}

// Larger and less even data than the test above: 60000 values per run, and 5 values with up to 255
// classes.
TEST(SectionCdiQuantiles, SpreadsClustersSignsAndZeros)
{
    // Values spread over many decades, all in one narrow cluster, of both
    // signs with zeros of both signs: the level maker's boundaries each time.
    std::mt19937 random(9);
    // All the generators that draw share this distribution and `random` by reference. Every case
    // continues the same sequence, so reordering or adding cases changes the data of those after
    // it.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const struct Case {
        const char* name;
        // The lambdas differ in type and capture, and std::function lets them stand in one array.
        std::function<double()> make;
    } cases[] = {
        {"eight decades", [&] { return std::pow(10.0, 8.0 * unit(random) - 2.0); }},
        {"one narrow cluster", [&] { return 100.0 + 1e-9 * unit(random); }},
        {"one value", [] { return 42.5; }},
        {"signs and zeros",
         [&] {
             // One draw decides both kind and size: below 0.1 gives 0.0, up to 0.2 gives -0.0, and
             // the rest gives -400 to 400, so about a fifth of the values are zeros. The final
             // comparison treats both zeros as equal and does not check the sign of a zero
             // boundary.
             const double u = unit(random);
             return u < 0.1 ? 0.0 : u < 0.2 ? -0.0 : (u - 0.6) * 1e3;
         }},
    };
    for (const Case& k : cases)
        for (const std::size_t n : {std::size_t(5), std::size_t(60000)})
            for (const int count : {2, 16, 255}) {
                SCOPED_TRACE(testing::Message() << k.name << ", " << n << " values, " << count << " classes");
                std::vector<double> values(n);
                for (double& v : values)
                    v = k.make();
                // The copy is taken before either function runs, so both start from the same
                // values in the same order.
                std::vector<double> sorted = values;
                std::vector<double> expected, got;
                zr::MakeQuantileLevels(sorted, count, expected);
                SectionCdiQuantileLevels(values, count, got);
                EXPECT_EQ(got, expected);
            }
}
