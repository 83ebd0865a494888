// Building section curve maps from small lines written by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QIODevice>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "SectionGridTestSupport.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/ColorTemplate.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ParallelChunks.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLineBuild.h"

using namespace zr::section;
using namespace secgridtest;
using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2Polyline;
using zr::model::ZrSecBasemap;

namespace {

// A colour template of the given colours (0x00BBGGRR), first row first.
void WriteTemplate(const QString& path, const std::vector<std::int32_t>& colors)
{
    // WriteOnly truncates an existing file, so a test can write one path several times and keep no
    // rows of the earlier template. The ASSERT leaves this helper alone: when the file cannot be
    // opened, the calling test still runs on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The heading goes out even for an empty colour list, which gives a template with a heading
    // and no rows. The rows below hold decimals, red first: 0xFF0000 becomes "0 0 255".
    file.write("red green blue\n");
    for (std::int32_t c : colors)
        file.write(QString::asprintf("%d %d %d\n", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).toLatin1());
}

// The mean of two colours channel by channel, each rounded down. For 0x00FF00 and 0xFF0000 green
// and blue each give (0 + 255) / 2 = 127, so the result is 0x7F7F00.
std::int32_t Average(std::int32_t a, std::int32_t b)
{
    // The division binds tighter than the shift, so a channel is halved as a number from 0 to 255
    // and then put back in its place. Halving after the shift would let the lost half bit run into
    // the channel below.
    const auto half = [&](int shift) { return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2 << shift; };
    return half(0) | half(8) | half(16);
}

// Rows along the X axis (y = 0) with the given X and element values.
std::vector<Row> RowsAlongX(const std::vector<double>& x, const std::vector<std::vector<double>>& values)
{
    // One row for each X, its elements taken from the same index of `values`; `values` must
    // therefore be at least as long as `x`, for nothing checks it.
    std::vector<Row> rows;
    for (std::size_t i = 0; i < x.size(); ++i)
        rows.push_back(Row{x[i], 0.0, 0.0, {}, values[i]});
    return rows;
}

// A curve's vertices in section units (horizontal position, value) read
// back through the layer's frame.
std::vector<std::pair<double, double>> SectionVertices(const CSectionLine& layer, int curve)
{
    // An empty part gives an empty list, which the tests use to tell a curve without vertices from
    // a missing curve. On a logarithmic axis the numbers returned are decades, not the values of
    // the database.
    std::vector<std::pair<double, double>> out;
    const D2Polyline* part = layer.GetCurve(curve)->GetPart(0);
    const SectionFrame& f = layer.Frame;
    const bool invert = layer.Param.Invert == 1;
    for (int i = 0; i < part->GetCount(); ++i) {
        const double x = part->GetPoint(i)->x, y = part->GetPoint(i)->y;
        // Undoes the scaling of the frame. Page y grows downwards, so a normal plot measures from
        // its bottom edge and an inverted one from its top. With a plot from y = 0.5 to 9.5 and
        // decades 1 to 3, ScaleY is 4.5; an inverted point at y = 9.5 reads back as 9 / 4.5 + 1 =
        // 3.
        const double v = invert ? (y - f.PlotRect.ymin) / f.ScaleY + f.DataYMin
                                : (f.PlotRect.ymax - y) / f.ScaleY + f.DataYMin;
        out.emplace_back((x - f.PlotRect.xmin) / f.ScaleX + f.DataXMin, v);
    }
    return out;
}

// Holds one page, one database and the channel numbers of that database. AddLayer replaces the
// database and the channel numbers, so a test that adds several layers must build each one before
// it adds the next.
class LineBuild : public ::testing::Test {
protected:
    // A layer on a section page plotting the "Res" elements of line 0 of
    // `rows`, laid out on 0..20 x 0..10, no legend, linear axes.
    CSectionLine* AddLayer(const std::vector<Row>& rows, int elements)
    {
        // Comes first because it fills m_columns, from which the channel numbers below are taken.
        m_db = MakeLineDatabase(rows, elements, m_columns);
        auto layer = std::make_unique<CSectionLine>();
        SectionLineParam& p = layer->Param;
        p.Line = 0;
        p.XChannel = m_columns.x;
        p.YChannel = m_columns.y;
        p.YConstant = kNull;
        // Plots every channel of ArrayChannels, one curve each. With 0 the layer plots the channel
        // in Param.Single instead.
        p.Radio = 1;
        p.Array = QStringLiteral("Res");
        p.SecLineType = -1;
        p.SecLineWidth = 0.1;
        p.GridColor = 0xFFFF14;
        p.GridWidth = 0.1;
        // The size of one decade on the page, 2 wide and 1.5 high. It takes effect when ReferGrid
        // is set and an axis is logarithmic; the other tests keep the layout given below.
        p.XReferGridSize = 2.0;
        p.YReferGridSize = 1.5;
        layer->ArrayChannels.assign(m_columns.value.begin(), m_columns.value.end());
        layer->LayoutRect = D2DBox(0, 20, 0, 10);
        // Marks the next build as the first, which may resize LayoutRect. Building does not count
        // as a reason for a test to drop it: one that wants a rebuild sets it to 0 itself.
        layer->FirstBuild = 1;
        // The page takes over the layer with the move, so the pointer handed back is a borrowed
        // one. The cast holds because the group just added is a CSectionLine.
        return static_cast<CSectionLine*>(
            m_page.AddGroup(QStringLiteral("Curves"), std::move(layer), QStringLiteral("Section_1"), 2, false));
    }

    template <class T>
    T* Companion(const char* name) const
    {
        // Gives null both when the view has no group of that name and when the group is of another
        // type, so callers check the pointer before they use it.
        return dynamic_cast<T*>(m_page.FindGroupInView(QString::fromLatin1(name), 2));
    }

    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
    Columns m_columns;
    // Removed with its files when the fixture goes, and each test gets a fixture of its own, so
    // templates never pass from one test to the next.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LineBuild, HorizontalOriginFirstStationOrCentroid)
{
    // Along X, so a station's distance is its X less the mean X (113.33).
    const std::vector<Row> rows = RowsAlongX({110, 100, 130}, {{1}, {2}, {3}});
    // The distances from the mean are -3.33, -13.33 and 16.67. With 0 the smallest is taken off,
    // which gives 10, 0 and 30; with 1 and 2 the mean X is added back, which gives 110, 100 and
    // 130. The stations are deliberately out of order: vertices must stay in row order and not be
    // sorted by position.
    const struct {
        int axisSet;
        std::vector<double> positions;
    } cases[] = {
        {0, {10, 0, 30}},      // the station of smallest distance at 0
        {1, {110, 100, 130}},  // the centroid's X plus the distance
        {2, {110, 100, 130}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axisSet);
        CSectionLine* layer = AddLayer(rows, 1);
        layer->Param.XAxisSet = c.axisSet;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        const auto v = SectionVertices(*layer, 0);
        ASSERT_EQ(v.size(), 3u);
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].first, c.positions[i], 1e-9);
            EXPECT_NEAR(v[i].second, double(i + 1), 1e-9);
        }
        EXPECT_NEAR(layer->Geometry.CentreX, 340.0 / 3.0, 1e-9);
        EXPECT_EQ(layer->Geometry.Stations.size(), 3u);
    }
}

TEST_F(LineBuild, MissingCoordinatesAndLogarithmsDropStationsFromEveryCurve)
{
    // Row 1 has no X, row 3 no Y: neither is a station. With a logarithmic
    // horizontal axis the station at position 0 has no logarithm.
    const std::vector<Row> rows = {
        {0, 0, 0, {}, {1, 10}},
        {kNull, 0, 0, {}, {2, 20}},
        {10, 0, 0, {}, {3, 30}},
        {20, kNull, 0, {}, {4, 40}},
        {100, 0, 0, {}, {5, 50}},
    };
    // `first` holds the values of curve 0; those of curve 1 are ten times as large, so a mix-up of
    // the two columns shows. The logarithms of positions 10 and 100 are 1 and 2, and dropping
    // position 0 takes its value out of both curves.
    const struct {
        int xLog;
        std::vector<double> positions;
        std::vector<double> first;
    } cases[] = {
        {0, {0, 10, 100}, {1, 3, 5}},
        {1, {1, 2}, {3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xLog);
        CSectionLine* layer = AddLayer(rows, 2);
        layer->Param.XLog = c.xLog;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        EXPECT_EQ(layer->Geometry.Stations.size(), 3u) << "the stations with X and Y, logarithm or not";
        ASSERT_EQ(layer->GetCurveCount(), 2);
        for (int curve = 0; curve < 2; ++curve) {
            const auto v = SectionVertices(*layer, curve);
            ASSERT_EQ(v.size(), c.positions.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                EXPECT_NEAR(v[i].first, c.positions[i], 1e-9);
                EXPECT_NEAR(v[i].second, c.first[i] * (curve == 0 ? 1 : 10), 1e-9);
            }
        }
    }
}

TEST_F(LineBuild, ValuesWithoutALogarithmAreSkippedOneByOne)
{
    // The logarithms of 10 and 1000 are 1 and 3. The 0 has no logarithm and the third value is
    // missing, so the vertices at positions 1 and 2 go while their neighbours stay.
    const std::vector<Row> rows = RowsAlongX({0, 1, 2, 3}, {{10}, {0}, {kNull}, {1000}});
    CSectionLine* layer = AddLayer(rows, 1);
    layer->Param.YLog = 1;
    layer->Param.Invert = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    const auto v = SectionVertices(*layer, 0);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].first, 0.0, 1e-9);
    EXPECT_NEAR(v[0].second, 1.0, 1e-9);
    EXPECT_NEAR(v[1].first, 3.0, 1e-9);
    EXPECT_NEAR(v[1].second, 3.0, 1e-9);
    EXPECT_EQ(layer->Frame.DataYMin, 1.0);
    // A quotient of logarithms need not come out as exactly 3, so this end of the range is
    // compared with a small tolerance.
    EXPECT_DOUBLE_EQ(layer->Frame.DataYMax, 3.0);
    // Inverted: the smallest value at the top of the plot.
    EXPECT_NEAR(layer->GetCurve(0)->GetPart(0)->GetPoint(0)->y, layer->Frame.PlotRect.ymin, 1e-9);
}

// Each curve closes up over its own missing values: one that starts,
// breaks and ends without a value, one without any, one whole; the third
// row has no usable X, so no curve has a vertex there.
TEST_F(LineBuild, EachCurveClosesUpOverItsOwnMissingValues)
{
    std::vector<Row> rows =
        RowsAlongX({0, 1, 2, 3, 4, 5}, {{kNull, kNull, 1}, {2, kNull, 2}, {3, kNull, 3}, {kNull, kNull, 4},
                                        {5, kNull, 5}, {kNull, kNull, 6}});
    // Takes the station itself away, unlike a missing element: curves 0 and 2 both have a value of
    // 3 in this row and both must lose it.
    rows[2].x = kNull;
    CSectionLine* layer = AddLayer(rows, 3);
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    ASSERT_EQ(layer->GetCurveCount(), 3);
    // Curve 0 has values in rows 1, 2 and 4; row 2 is no station, which leaves two vertices. Curve
    // 1 has none but is still a curve, so the curve count stays 3 and later curves keep their
    // index.
    const std::vector<std::vector<std::pair<double, double>>> expected = {
        {{1, 2}, {4, 5}},
        {},
        {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 6}},
    };
    for (int curve = 0; curve < 3; ++curve) {
        const auto v = SectionVertices(*layer, curve);
        ASSERT_EQ(v.size(), expected[std::size_t(curve)].size()) << "curve " << curve;
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].first, expected[std::size_t(curve)][i].first, 1e-9) << "curve " << curve;
            EXPECT_NEAR(v[i].second, expected[std::size_t(curve)][i].second, 1e-9) << "curve " << curve;
        }
    }
}

TEST(SectionLineColors, TheTemplateReversedAndFittedToTheCurves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tbl"));
    const std::int32_t c0 = 0x0000FF, c1 = 0x00FF00, c2 = 0xFF0000;
    // Written last colour first, so that after the reversal c0 leads.
    WriteTemplate(path, {c2, c1, c0});
    const std::int32_t a12 = Average(c1, c2);
    // Too few colours are filled up by putting the average of the last two before the last, again
    // and again. c0, c1, c2 becomes c0, c1, 0x7F7F00, c2 and then c0, c1, 0x7F7F00, 0xBF3F00, c2.
    // The first and last colours keep their places.
    EXPECT_EQ(SectionLineArrayColors(path, 5), (std::vector<std::int32_t>{c0, c1, a12, Average(a12, c2), c2}));
    EXPECT_EQ(SectionLineArrayColors(path, 3), (std::vector<std::int32_t>{c0, c1, c2}));

    // Greys from 75 down to 5 in steps of 10, which the reversal turns into 5, 15, ... 75. Fitting
    // eight colours to three curves keeps 5, 15 and 75: the surplus goes from before the last
    // colour, so both ends of the template survive.
    std::vector<std::int32_t> eight;
    for (int k = 7; k >= 0; --k)
        eight.push_back(0x010101 * (10 * k + 5));
    WriteTemplate(path, eight);
    EXPECT_EQ(SectionLineArrayColors(path, 3), (std::vector<std::int32_t>{eight[7], eight[6], eight[0]}));

    // A template with a heading but no rows and a file that does not exist both give an empty list
    // and no error; the choice of a colour is then left to the layer.
    WriteTemplate(path, {});
    EXPECT_TRUE(SectionLineArrayColors(path, 4).empty());
    EXPECT_TRUE(SectionLineArrayColors(dir.filePath(QStringLiteral("none.tbl")), 4).empty());
}

TEST_F(LineBuild, CurvesTakeTheTemplateColoursOrBlackWithoutAny)
{
    const std::vector<Row> rows = RowsAlongX({0, 1}, {{1, 2, 3}, {4, 5, 6}});
    const QString path = m_dir.filePath(QStringLiteral("t.tbl"));
    const struct {
        const char* name;
        std::vector<std::int32_t> file;
        std::vector<std::int32_t> curves;
    } cases[] = {
        {"three colours", {0xFF0000, 0x00FF00, 0x0000FF}, {0x0000FF, 0x00FF00, 0xFF0000}},
        {"one colour repeats", {0x00FF00}, {0x00FF00, 0x00FF00, 0x00FF00}},
        {"no colour draws black", {}, {0, 0, 0}},
    };
    // Each round writes the same path anew, so the layer has to read the template during the build
    // and may not keep the colours of an earlier round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTemplate(path, c.file);
        CSectionLine* layer = AddLayer(rows, 3);
        layer->Param.ArrayColorTbl = path;
        // Asks for the legend, whose pointer is checked below.
        layer->Param.Legend = 1;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        ASSERT_EQ(layer->GetCurveCount(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(layer->GetCurve(k)->color, c.curves[std::size_t(k)]);
        // The colour is held in three places: on the curve feature, in CurveColors and in the
        // legend. They must agree, or the legend would name a curve by a colour that is not on the
        // plot.
        EXPECT_EQ(layer->CurveColors, c.curves);
        EXPECT_EQ(layer->CurveFlags, (std::vector<bool>{true, true, true}));
        const auto* legend = Companion<CSectionLegend>("Legend");
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->Colors, c.curves);
        EXPECT_EQ(legend->Texts, layer->CurveNames);
        EXPECT_EQ(legend->Mode, CSectionLegend::kClassMode);
    }
}

TEST_F(LineBuild, AChannelTheLineNoLongerHasIsSkipped)
{
    const std::vector<Row> rows = RowsAlongX({0, 1}, {{1, 2}, {3, 4}});
    const QString path = m_dir.filePath(QStringLiteral("t.tbl"));
    WriteTemplate(path, {0x0000FF, 0x00FF00, 0xFF0000});
    CSectionLine* layer = AddLayer(rows, 2);
    layer->Param.ArrayColorTbl = path;
    // The middle channel, 999, does not exist in the database. Colours are fitted to the three
    // channels asked for, not to the two found: the reversed template is 0xFF0000, 0x00FF00,
    // 0x0000FF, and the middle colour goes unused with its channel.
    layer->ArrayChannels = {m_columns.value[0], 999, m_columns.value[1]};
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    ASSERT_EQ(layer->GetCurveCount(), 2);
    EXPECT_EQ(layer->CurveNames.size(), 2u);
    // Each element keeps its place's colour in the template.
    EXPECT_EQ(layer->CurveColors, (std::vector<std::int32_t>{0xFF0000, 0x0000FF}));

    // In single mode a missing channel gives an empty map, not a crash.
    layer->Param.Radio = 0;
    // A missing channel is no failure, so the build still returns true, unlike a missing line.
    layer->Param.Single = 999;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(layer->GetCurveCount(), 0);
    // With no values there is no least or greatest one, so the range falls back to 0 to 1. A range
    // of no height would leave the vertical scale without a finite value.
    EXPECT_EQ(layer->Frame.DataYMin, 0.0);
    EXPECT_EQ(layer->Frame.DataYMax, 1.0);
}

TEST_F(LineBuild, AMissingLineLeavesNoFeatures)
{
    CSectionLine* layer = AddLayer(RowsAlongX({0, 1}, {{1}, {2}}), 1);
    // Builds real features first, so that the empty counts below show that the failed build
    // removed them and not that there never were any.
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_GT(layer->GetCurveCount(), 0);
    layer->Param.Line = 5;
    EXPECT_FALSE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(layer->GetCurveCount(), 0);
    EXPECT_EQ(layer->GetAnnoteCount(), 0);
    EXPECT_TRUE(layer->CurveFlags.empty());
    EXPECT_TRUE(layer->Geometry.Stations.empty());
    EXPECT_FALSE(layer->CreateFromDatabase(nullptr));
}

TEST_F(LineBuild, AFirstBuildSizesDecadeAxesAndTheFrameARebuildKeepsThem)
{
    // Positions 10, 100, 1000 (decades 1 to 3) and values 0.5 to 50
    // (decades -1 to 2).
    const std::vector<Row> rows = RowsAlongX({10, 100, 1000}, {{0.5}, {5}, {50}});
    CSectionLine* layer = AddLayer(rows, 1);
    SectionLineParam& p = layer->Param;
    // Uses the X values themselves as positions. Measured from the first station they would be 0,
    // 90 and 990, and the first would have no logarithm.
    p.XAxisSet = 1;
    p.XLog = 1;
    p.YLog = 1;
    p.ReferGrid = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // A reference, so after the rebuild at the end of the test `f` shows the new frame. What has
    // to be compared across the two builds is copied into `plot` and `firstTitle`.
    const SectionFrame& f = layer->Frame;
    EXPECT_EQ(f.DataXMin, 1.0);
    EXPECT_EQ(f.DataXMax, 3.0);
    // The ends are rounded outwards to whole decades: the logarithm of 0.5 is about -0.3 and goes
    // down to -1, that of 50 is about 1.7 and goes up to 2.
    EXPECT_EQ(f.DataYMin, -1.0);
    EXPECT_EQ(f.DataYMax, 2.0);
    // Plot: 2 decades x 2 wide, 3 decades x 1.5 high; the area's right and
    // bottom edges moved so that its proportions (5 % left, 10 % right,
    // 5 % top and bottom) hold the plot.
    const double width = 4.0 / 0.85, height = 4.5 / 0.9;
    // The plot takes 85 % of the width and 90 % of the height, so the area becomes about 4.71 wide
    // and 5 high. The left and top edges stay at 0, which puts the plot's left edge at about 0.24
    // and its top at 0.25.
    EXPECT_DOUBLE_EQ(layer->LayoutRect.xmax, width);
    EXPECT_DOUBLE_EQ(layer->LayoutRect.ymax, height);
    EXPECT_EQ(layer->LayoutRect.xmin, 0.0);
    EXPECT_EQ(layer->LayoutRect.ymin, 0.0);
    EXPECT_DOUBLE_EQ(f.PlotRect.xmin, 0.05 * width);
    EXPECT_DOUBLE_EQ(f.PlotRect.xmax - f.PlotRect.xmin, 4.0);
    EXPECT_DOUBLE_EQ(f.PlotRect.ymin, 0.05 * height);
    EXPECT_DOUBLE_EQ(f.PlotRect.ymax - f.PlotRect.ymin, 4.5);
    const D2DBox plot = f.PlotRect;
    const double firstTitle = layer->GetAnnote(0)->size;

    const auto* yAxis = Companion<CSectionAxis>("Y Axis");
    const auto* xAxis = Companion<CSectionAxis>("X Axis");
    ASSERT_NE(yAxis, nullptr);
    ASSERT_NE(xAxis, nullptr);
    EXPECT_EQ(yAxis->AutoTicks, 0);
    // Ticks stand at the decades, while their labels give the values: decade -1 is labelled 0.1
    // and decade 2 is labelled 100.
    EXPECT_EQ(yAxis->TickValues, (std::vector<double>{-1, 0, 1, 2}));
    EXPECT_EQ(yAxis->TickLabels,
              (std::vector<QString>{QStringLiteral("0.1"), QStringLiteral("1"), QStringLiteral("10"),
                                    QStringLiteral("100")}));
    EXPECT_EQ(yAxis->MeshDisplay, 1);
    EXPECT_EQ(yAxis->MeshModuleLength, 1.5);
    EXPECT_EQ(yAxis->MeshColor, 0xFFFF14);
    // Nine minor lines between every two decades, below 0 as well.
    ASSERT_EQ(yAxis->MeshPositions.size(), 27u);
    // Between decades 0 and 1 the values 1.9, 2.8, ... (evenly spaced).
    EXPECT_NEAR(yAxis->MeshPositions[9], plot.ymax - (std::log10(1.9) + 1.0) * 1.5, 1e-9);
    // Two decades of nine lines each. The first decade runs from 10 to 100 in steps of 9, so its
    // first line is at 19; the logarithm is about 1.279, which at 2 per decade lies about 0.56
    // right of the plot's left edge.
    ASSERT_EQ(xAxis->MeshPositions.size(), 18u);
    EXPECT_NEAR(xAxis->MeshPositions[0], plot.xmin + (std::log10(19.0) - 1.0) * 2.0, 1e-9);
    EXPECT_EQ(xAxis->Title, QStringLiteral("X(log)"));
    EXPECT_EQ(yAxis->Title, QStringLiteral("Res(log)"));

    // A rebuild lays the plot out by the area's proportions and leaves the
    // area: the same plot and title as the first build.
    layer->FirstBuild = 0;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_DOUBLE_EQ(layer->LayoutRect.xmax, width);
    EXPECT_DOUBLE_EQ(layer->LayoutRect.ymax, height);
    EXPECT_DOUBLE_EQ(f.PlotRect.xmin, plot.xmin);
    EXPECT_DOUBLE_EQ(f.PlotRect.xmax, plot.xmax);
    EXPECT_DOUBLE_EQ(f.PlotRect.ymin, plot.ymin);
    EXPECT_DOUBLE_EQ(f.PlotRect.ymax, plot.ymax);
    EXPECT_DOUBLE_EQ(layer->GetAnnote(0)->size, firstTitle);
}

TEST_F(LineBuild, LinearAxesLeaveTheFrameOnAFirstBuild)
{
    CSectionLine* layer = AddLayer(RowsAlongX({0, 5, 10}, {{1}, {2}, {3}}), 1);
    layer->Param.ReferGrid = 1;  // no logarithmic axis: no decade sizing
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_DOUBLE_EQ(layer->LayoutRect.xmax, 20.0);
    EXPECT_DOUBLE_EQ(layer->LayoutRect.ymax, 10.0);
    // The layout is 20 wide and 10 % stays free on the right, so the plot ends at 18.
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmax, 18.0);
    const auto* yAxis = Companion<CSectionAxis>("Y Axis");
    ASSERT_NE(yAxis, nullptr);
    EXPECT_EQ(yAxis->AutoTicks, 1);
    EXPECT_TRUE(yAxis->MeshPositions.empty());
}

TEST_F(LineBuild, EqualValuesOnADecadeAxisSpanOneDecade)
{
    // Every value 10: floor and ceil of its logarithm are both 1.
    CSectionLine* layer = AddLayer(RowsAlongX({0, 1, 2}, {{10}, {10}, {10}}), 1);
    layer->Param.YLog = 1;
    layer->Param.ReferGrid = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // The upper end is raised to 2, which keeps one full decade of height 1.5. Left at 1 to 1 the
    // range would be zero and the scale would divide by it. The values stay at decade 1, on the
    // bottom edge of the plot.
    EXPECT_EQ(layer->Frame.DataYMin, 1.0);
    EXPECT_EQ(layer->Frame.DataYMax, 2.0);
    EXPECT_TRUE(std::isfinite(layer->Frame.ScaleY));
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymax - layer->Frame.PlotRect.ymin, 1.5);
    const auto v = SectionVertices(*layer, 0);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].second, 1.0, 1e-9);
}

TEST_F(LineBuild, ARebuildKeepsTheCompanionsStylesAndReplacesTheirContent)
{
    CSectionLine* layer = AddLayer(RowsAlongX({0, 1}, {{1, 2}, {3, 4}}), 2);
    layer->Param.Legend = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // These pointers are used again after the rebuild, which works because the build reuses the
    // companions it finds; the comparison of the group lists below checks just that.
    auto* yAxis = Companion<CSectionAxis>("Y Axis");
    auto* legend = Companion<CSectionLegend>("Legend");
    ASSERT_NE(yAxis, nullptr);
    ASSERT_NE(legend, nullptr);
    // The default text size follows the height of the plot: 90 % of 10 is 9, and 9 / 3.5 gives
    // about 2.57.
    const double t = (layer->Frame.PlotRect.ymax - layer->Frame.PlotRect.ymin) / 3.5;
    EXPECT_DOUBLE_EQ(yAxis->LabelSize, t);
    EXPECT_DOUBLE_EQ(legend->LabelSize, t);
    EXPECT_EQ(legend->LabelSpacing, 1);
    std::vector<CBaseGroup*> before;
    m_page.GetViewGroups(2, before);

    // Stands for styles set by hand. The values differ from the defaults checked above, so a
    // rebuild that set the defaults again would be noticed.
    yAxis->TitleSize = 9.0;
    yAxis->LabelColor = 0x123456;
    yAxis->TickMode = CSectionAxis::kTicksOutside;
    legend->LabelSize = 7.0;
    legend->LabelSpacing = 3;
    legend->Reverse = 1;
    layer->FirstBuild = 0;
    // One channel in place of two, so the legend's content has to change while its style stays:
    // one text and one colour are expected afterwards.
    layer->ArrayChannels = {m_columns.value[1]};
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    std::vector<CBaseGroup*> after;
    m_page.GetViewGroups(2, after);
    EXPECT_EQ(after, before) << "the same companions, no new ones";
    EXPECT_EQ(yAxis->TitleSize, 9.0);
    EXPECT_EQ(yAxis->LabelColor, 0x123456);
    EXPECT_EQ(yAxis->TickMode, CSectionAxis::kTicksOutside);
    EXPECT_EQ(legend->LabelSize, 7.0);
    EXPECT_EQ(legend->LabelSpacing, 3);
    EXPECT_EQ(legend->Reverse, 1);
    EXPECT_EQ(legend->Texts, layer->CurveNames);
    EXPECT_EQ(legend->Colors.size(), 1u);
    EXPECT_GT(yAxis->GetCurveCount(), 0) << "rebuilt";
}

TEST_F(LineBuild, TheTitleIsTheMapNameOrTheLinesFullName)
{
    const struct {
        const char* mapName;
        const char* title;
    } cases[] = {{"", "L10"}, {"Mine", "Mine"}};
    // An empty map name falls back to the full name of the line, which the test database gives as
    // L10. The title sits at the top edge of the layout in both cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapName);
        CSectionLine* layer = AddLayer(RowsAlongX({0, 1}, {{1}, {2}}), 1);
        layer->Param.MapName = QString::fromLatin1(c.mapName);
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        ASSERT_EQ(layer->GetAnnoteCount(), 1);
        EXPECT_EQ(layer->GetAnnote(0)->GetText(), QString::fromLatin1(c.title));
        EXPECT_DOUBLE_EQ(layer->GetAnnote(0)->y, layer->LayoutRect.ymin);
    }
}

TEST_F(LineBuild, ANewHorizontalRangeMovesCurvesAndMarkersNotTheTitle)
{
    CSectionLine* layer = AddLayer(RowsAlongX({0, 5, 10}, {{1}, {2}, {3}}), 1);
    // Turns the station markers on, so that the test has points to move along with the curve.
    layer->Param.ShowPoint = -1;
    layer->Param.PointSize = 1.0;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    ASSERT_EQ(layer->GetPointCount(), 3);
    const double titleX = layer->GetAnnote(0)->x;
    // Kept from before the change, so the expected places do not depend on what the call does to
    // the frame. The plot runs from 1 to 18, and its middle is 9.5.
    const double left = layer->Frame.PlotRect.xmin, width = layer->Frame.PlotRect.xmax - left;
    // [0, 10] onto [0, 20]: position 10 moves to the middle of the plot.
    layer->SetHorizontalRange(20.0, 0.0);
    EXPECT_NEAR(layer->GetCurve(0)->GetPart(0)->GetPoint(2)->x, left + width / 2, 1e-9);
    EXPECT_NEAR(layer->GetPoint(2)->x, left + width / 2, 1e-9);
    EXPECT_EQ(layer->GetAnnote(0)->x, titleX);
    // A curve without a flag stays.
    layer->CurveFlags = {false};
    // The greatest position comes first in the call. Going back to 0 to 10 would carry a flagged
    // curve's last vertex to the right edge at 18; with its flag off it has to stay at 9.5.
    const double x = layer->GetCurve(0)->GetPart(0)->GetPoint(2)->x;
    layer->SetHorizontalRange(10.0, 0.0);
    EXPECT_EQ(layer->GetCurve(0)->GetPart(0)->GetPoint(2)->x, x);
}

TEST_F(LineBuild, SmoothingKeepsTheEndsAndAddsSamples)
{
    CSectionLine* layer = AddLayer(RowsAlongX({0, 1, 2, 3, 4}, {{1}, {3}, {2}, {4}, {1}}), 1);
    layer->Param.Smooth = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    const D2Polyline* part = layer->GetCurve(0)->GetPart(0);
    // Five stations go in, and the test asks for more vertices than that without fixing how many.
    // The first and last stations set the horizontal range, so the smoothed curve must still start
    // and end on the plot's edges.
    EXPECT_GT(part->GetCount(), 5);
    EXPECT_NEAR(part->GetPoint(0)->x, layer->Frame.PlotRect.xmin, 1e-9);
    EXPECT_NEAR(part->GetPoint(part->GetCount() - 1)->x, layer->Frame.PlotRect.xmax, 1e-9);
}

TEST_F(LineBuild, ThePointLocationStripAndTheStrikeArrowSitAboveThePlot)
{
    CSectionLine* layer = AddLayer(RowsAlongX({0, 1}, {{1}, {2}}), 1);
    layer->ShowPointPosition = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // Without the strip the plot would start at 5 % of the height, 0.5; the strip takes as much
    // again above it.
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymin, 1.0);
    auto* strike = Companion<CBaseGroup>("Section Strike");
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->GetPolygonCount(), 2);
    ASSERT_EQ(strike->GetAnnoteCount(), 1);
    // The stations run along the X axis, for which the strike text begins with 90.
    EXPECT_TRUE(strike->GetAnnote(0)->GetText().startsWith(QStringLiteral("90.000")));
    EXPECT_NE(m_page.FindGroupInView(QStringLiteral("Point Location"), 2), nullptr);
}

TEST(SectionLineCollect, ALongLineIsReadWholeAndInOrder)
{
    // Long enough (5,000 stations x 24 elements) that the columns are
    // turned into values while the next ones are read; every fifth station
    // of element e lacks its value, and element 7's channel is gone.
    constexpr int kStations = 5000, kElements = 24;
    std::vector<Row> rows;
    // Values rise by 1 per station and by 1000 per element, so a swapped station or a neighbouring
    // element would give a wrong number. All are above 0, so the logarithm drops none of them.
    for (int i = 0; i < kStations; ++i) {
        Row r{double(i), 0.0, 0.0, {}, {}};
        for (int e = 0; e < kElements; ++e)
            r.value.push_back((i + e) % 5 == 0 ? kNull : 1.0 + i + 1000.0 * e);
        rows.push_back(r);
    }
    Columns c;
    const std::unique_ptr<ZrDataBase> db = MakeLineDatabase(rows, kElements, c);
    SectionLineRequest request;
    request.Param.Line = 0;
    request.Param.XChannel = c.x;
    request.Param.YChannel = c.y;
    request.Param.Radio = 1;
    request.Param.YLog = 1;
    request.ArrayChannels.assign(c.value.begin(), c.value.end());
    request.ArrayChannels[7] = 9999;
    int reports = 0;
    SectionLineData data;
    // The callback gets the progress and returns whether to go on. This one counts and returns
    // true each time, so the read runs to its end.
    ASSERT_EQ(CollectSectionLine(db.get(), request, data, [&](int, int) { return ++reports > 0; }),
              SectionLineStatus::Ok);
    EXPECT_GT(reports, kElements);
    ASSERT_EQ(data.Curves.size(), std::size_t(kElements - 1));
    // All curves share one list of positions. A missing value stays in its curve as kNull, so that
    // index i means the same station everywhere; the gaps are closed later, when the layer makes
    // its vertices.
    ASSERT_EQ(data.Positions.size(), std::size_t(kStations));
    for (std::size_t k = 0; k < data.Curves.size(); ++k) {
        // Turns the curve index into the element number past the dropped channel: curve 6 is
        // element 6, curve 7 is element 8.
        const int e = int(k < 7 ? k : k + 1);
        const SectionLineCurve& curve = data.Curves[k];
        EXPECT_EQ(curve.Channel, c.value[std::size_t(e)]);
        ASSERT_EQ(curve.Values.size(), std::size_t(kStations));
        for (int i = 0; i < kStations; ++i) {
            // The comparison below is exact, so the expected value is worked out as a quotient of
            // natural logarithms. std::log10 may differ from it in the last bit.
            double expected = 1.0 + i + 1000.0 * e;
            expected = (i + e) % 5 == 0 ? kNull : std::log(expected) / std::log(10.0);
            ASSERT_EQ(curve.Values[std::size_t(i)], expected) << "element " << e << " station " << i;
        }
    }
    // Element 0 lacks station 0's value (1), so the least is station 1's 2.
    EXPECT_EQ(data.YMin, std::log(2.0) / std::log(10.0));
    // The greatest value belongs to the last station of the last element: 1 + 4999 + 23000 =
    // 28000. It is present, since 4999 + 23 is no multiple of 5.
    EXPECT_EQ(data.YMax, std::log(28000.0) / std::log(10.0));
}

TEST_F(LineBuild, ALongLineGivesTheSameCurvesOnOneThreadAsOnMany)
{
    // 5,000 stations x 24 elements: long enough that the columns are turned
    // and the curves filled on helper threads. Every fifth value of each
    // element is missing and element 3 has none; a station without its X
    // makes the columns close up in place.
    constexpr int kStations = 5000, kElements = 24;
    // The number of threads is a setting outside the fixture, so it is kept here and put back
    // after the two builds; otherwise later tests would run with 8.
    const int threads = zr::model::ParallelChunkThreads();
    for (const bool stationWithoutX : {false, true}) {
        SCOPED_TRACE(stationWithoutX ? "a station without X" : "every station kept");
        std::vector<Row> rows;
        for (int i = 0; i < kStations; ++i) {
            Row r{stationWithoutX && i == 17 ? kNull : double(i), 0.0, 0.0, {}, {}};
            for (int e = 0; e < kElements; ++e)
                r.value.push_back((i + e) % 5 == 0 || e == 3 ? kNull : 1.0 + i + 1000.0 * e);
            rows.push_back(r);
        }
        CSectionLine* layer = AddLayer(rows, kElements);
        layer->Param.YLog = 1;
        layer->Param.ReferGrid = 1;
        const D2DBox area = layer->LayoutRect;
        const auto build = [&](int useThreads) {
            zr::model::SetParallelChunkThreads(useThreads);
            // A first build with decade axes moves the right and bottom edges of the layout. Both
            // builds must start from the same area, or their coordinates could differ for a reason
            // that has nothing to do with threads.
            layer->LayoutRect = area;
            layer->FirstBuild = 1;
            // An ASSERT would not compile here, because it returns without a value and this lambda
            // returns the curves and their boxes.
            EXPECT_TRUE(layer->CreateFromDatabase(m_db.get()));
            std::vector<std::vector<std::pair<double, double>>> curves;
            std::vector<D2DBox> boxes;
            // Copies the coordinates out, since the next build replaces the curves of the same
            // layer.
            for (int k = 0; k < layer->GetCurveCount(); ++k) {
                const D2Polyline* part = layer->GetCurve(k)->GetPart(0);
                std::vector<std::pair<double, double>> v;
                for (int i = 0; i < part->GetCount(); ++i)
                    v.emplace_back(part->GetPoint(i)->x, part->GetPoint(i)->y);
                curves.push_back(std::move(v));
                boxes.push_back(part->GetBoundRect());
            }
            return std::make_pair(curves, boxes);
        };
        const auto one = build(1);
        const auto many = build(8);
        zr::model::SetParallelChunkThreads(threads);
        ASSERT_EQ(one.first.size(), std::size_t(kElements));
        ASSERT_EQ(many.first.size(), one.first.size());
        for (std::size_t k = 0; k < one.first.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "element " << k);
            // A fifth of the values are missing; the station without X
            // takes one more vertex where it had a value.
            const bool lostValue = stationWithoutX && (17 + k) % 5 != 0;
            // Of 5000 stations 1000 lack their value, which leaves 4000. Station 17 costs element
            // 0 one more, so 3999 remain; element 8 already lacks its value there, since 17 + 8 is
            // a multiple of 5, and keeps 4000. Element 3 has none in either round.
            EXPECT_EQ(one.first[k].size(), k == 3 ? 0 : std::size_t(kStations - kStations / 5 - (lostValue ? 1 : 0)));
            EXPECT_EQ(many.first[k], one.first[k]);
            // Coordinates and boxes are compared without tolerance: the number of threads may
            // change who does the work, but no bit of the result.
            EXPECT_EQ(many.second[k].xmin, one.second[k].xmin);
            EXPECT_EQ(many.second[k].xmax, one.second[k].xmax);
            EXPECT_EQ(many.second[k].ymin, one.second[k].ymin);
            EXPECT_EQ(many.second[k].ymax, one.second[k].ymax);
        }
    }
}

TEST_F(LineBuild, ARebuildWithNothingChangedLaysOutTheSameMap)
{
    const struct {
        int invert;
        int strip;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "invert " << c.invert << " strip " << c.strip);
        // The logarithms lie between about 1.7 and 2.95, so the vertical axis covers decades 1 to
        // 3 in every case.
        CSectionLine* layer = AddLayer(RowsAlongX({0, 10, 20}, {{50, 500}, {60, 600}, {90, 900}}), 2);
        layer->LayoutRect = D2DBox(0, 21, 0, 29.7);
        layer->Param.YLog = 1;
        layer->Param.ReferGrid = 1;
        layer->Param.Invert = c.invert;
        layer->ShowPointPosition = c.strip;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        // A copy, because the second build writes to the same frame.
        const D2DBox plot = layer->Frame.PlotRect;
        const auto first = SectionVertices(*layer, 1);
        const double title = layer->GetAnnote(0)->size;
        layer->FirstBuild = 0;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        EXPECT_NEAR(layer->Frame.PlotRect.xmin, plot.xmin, 1e-12);
        EXPECT_NEAR(layer->Frame.PlotRect.xmax, plot.xmax, 1e-12);
        EXPECT_NEAR(layer->Frame.PlotRect.ymin, plot.ymin, 1e-12);
        EXPECT_NEAR(layer->Frame.PlotRect.ymax, plot.ymax, 1e-12);
        EXPECT_NEAR(layer->GetAnnote(0)->size, title, 1e-12);
        const auto again = SectionVertices(*layer, 1);
        ASSERT_EQ(again.size(), first.size());
        // The height is worked out from the first build's plot and from decades 1 to 3, so a frame
        // and vertices that were both shifted by the rebuild would not pass. For 500, at 2.699,
        // the vertex lies 15 % of the height below the top, or 85 % when inverted.
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_NEAR(layer->GetCurve(1)->GetPart(0)->GetPoint(int(i))->y, plot.ymin + (plot.ymax - plot.ymin) *
                        (c.invert ? (first[i].second - 1.0) / 2.0 : (3.0 - first[i].second) / 2.0), 1e-9);
    }
}

TEST_F(LineBuild, ALineWithoutValuesGivesEmptyCurvesThatStillMeasureAndDraw)
{
    CSectionLine* layer = AddLayer(RowsAlongX({0, 1, 2}, {{kNull}, {kNull}, {kNull}}), 1);
    layer->Param.YLog = 1;
    layer->Param.ReferGrid = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    ASSERT_EQ(layer->GetCurveCount(), 1);
    EXPECT_EQ(layer->GetCurve(0)->GetPart(0)->GetCount(), 0);
    // Without a single value no decade can be found, so the range is again 0 to 1, even with a
    // logarithmic axis and ReferGrid set.
    EXPECT_EQ(layer->Frame.DataYMin, 0.0);
    EXPECT_EQ(layer->Frame.DataYMax, 1.0);
    const D2DBox* extent = layer->GetMapExtent();
    ASSERT_NE(extent, nullptr);
    EXPECT_LE(extent->xmin, extent->xmax) << "the title still has a place";
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Declared after the image, so it is destroyed before it; a QPainter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    zr::model::MapDrawContext* dc = m_page.GetDrawContext();
    // Scale and device area are set before the page is prepared and drawn. At 10 pixels per cm the
    // image covers 20 x 10 cm, the size of the layout.
    dc->SetPixelsPerCm(10, 10);
    dc->SetDeviceRect(zr::model::ZrRect{0, 0, 200, 100});
    m_page.PrepareForDraw();
    EXPECT_TRUE(m_page.Draw(&painter, dc));
}

TEST_F(LineBuild, TheStrikeArrowKeepsClearOfALongTitle)
{
    const struct {
        const char* mapName;
        bool moved;
    } cases[] = {{"L", false}, {"A curve map whose name runs far across the plot", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapName);
        CSectionLine* layer = AddLayer(RowsAlongX({0, 1}, {{1}, {2}}), 1);
        // Narrower than the usual 20, so that the long name reaches the place of the arrow while
        // the short one does not.
        layer->LayoutRect = D2DBox(0, 8, 0, 10);
        layer->Param.MapName = QString::fromLatin1(c.mapName);
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        const D2DBox title = layer->GetAnnote(0)->GetTextExtent(1.0);
        auto* strike = Companion<CBaseGroup>("Section Strike");
        ASSERT_NE(strike, nullptr);
        const D2DBox arrow = strike->GetPolygon(1)->GetPart(0)->GetBoundRect();
        const SectionFrame& f = layer->Frame;
        // The right edge of the arrow normally stands at 80 % of the plot's width. Here the plot
        // runs from 0.4 to 7.2, which gives 5.84.
        const double usual = f.PlotRect.xmin + 0.8 * (f.PlotRect.xmax - f.PlotRect.xmin);
        // The comparison is exact: an arrow that has not moved must stand at just this place.
        // Whether moved or not, its left edge has to lie right of the title's end.
        EXPECT_EQ(arrow.xmax != usual, c.moved);
        EXPECT_GT(arrow.xmin, title.xmax);
    }
}

TEST(SectionLineCollect, CancellingStopsTheReadAtAnyPoint)
{
    // Short and long lines: the long one reads on helper threads.
    for (const int stations : {10, 6000}) {
        std::vector<Row> rows;
        for (int i = 0; i < stations; ++i)
            rows.push_back(Row{double(i), 0.0, 0.0, {}, std::vector<double>(20, 1.0 + i)});
        Columns c;
        const std::unique_ptr<ZrDataBase> db = MakeLineDatabase(rows, 20, c);
        SectionLineRequest request;
        request.Param.Line = 0;
        request.Param.XChannel = c.x;
        request.Param.YChannel = c.y;
        request.Param.Radio = 1;
        request.ArrayChannels.assign(c.value.begin(), c.value.end());
        // With 20 elements these cover the first report, the next one, the middle of the read and
        // a report after as many as there are columns. Each read must therefore make at least 21
        // reports when it is let run.
        for (const int cancelAt : {1, 2, 11, 21}) {
            SCOPED_TRACE(testing::Message() << stations << " stations, cancelled at report " << cancelAt);
            int reports = 0;
            SectionLineData data;
            EXPECT_EQ(CollectSectionLine(db.get(), request, data, [&](int, int) { return ++reports < cancelAt; }),
                      SectionLineStatus::Cancelled);
            // The callback returns false at report number cancelAt, and no further report may
            // follow, not even from a long line whose columns are being read on helper threads.
            EXPECT_EQ(reports, cancelAt);
        }
        SectionLineData data;
        // The callback may be left out. A missing database and a negative line number give
        // different states, so a caller can tell them apart.
        EXPECT_EQ(CollectSectionLine(nullptr, request, data), SectionLineStatus::NoDatabase);
        request.Param.Line = -1;
        EXPECT_EQ(CollectSectionLine(db.get(), request, data), SectionLineStatus::NoLine);
        EXPECT_FALSE(data.HasLine);
    }
}
