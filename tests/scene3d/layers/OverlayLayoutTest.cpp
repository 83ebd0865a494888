// The colour bar's layout without GL (which boundaries get labels, their
// texts, lines, cells and the corner) and the records of the bar and the
// north arrow.
#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLegend.h"
#include "scene3d/layers/Layers3D.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

using namespace zr::scene3d;

namespace {

// Five colours need six values, as colour i fills the cell between values i and i + 1. The label
// tests count boundaries 0 to 5 because of this, and a legend that breaks the rule is refused on
// loading.
void FillFiveColours(C3DLegend& legend)
{
    legend.Colors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    legend.Values = {0, 10, 20, 30, 40, 50};
}

// The layer is taken by non-const reference because the one Serialize both stores and loads, the
// archive's mode deciding which.
QByteArray StoreOverlay(C3DLayer& layer)
{
    QBuffer buffer;
    // The inner scope destroys the archive before the buffer is read, so bytes it still holds
    // until then are not missing from the result.
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return buffer.data();
}

// The result of Serialize is dropped here: the tests that use this helper compare fields
// afterwards or expect an exception, which passes straight through.
void LoadOverlay(C3DLayer& layer, const QByteArray& bytes)
{
    QBuffer buffer;
    // The data has to be set before opening, since QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    layer.Serialize(ar);
}

} // namespace

// The labelled indices begin at Start and advance by AnnoteSpace + 1 while they stay within the
// six boundaries. With start 0 and space 2 the step is 3, giving 0 and 3; the next, 6, is past the
// last index 5. With the largest int as space, that + 1 would overflow in int arithmetic.
TEST(LegendLabels, BoundariesLabelledFromStartEveryAnnoteSpacePlusOne)
{
    struct Case {
        int start;
        int space;
        std::vector<int> expected;
    } cases[] = {
        {0, 2, {0, 3}},
        {0, 0, {0, 1, 2, 3, 4, 5}},
        {1, 1, {1, 3, 5}},
        {5, 0, {5}},
        {6, 0, {}},
        {9, 2, {}},
        // Below 0 counts as 0: every boundary, no division by zero.
        {0, -1, {0, 1, 2, 3, 4, 5}},
        {2, -7, {2, 3, 4, 5}},
        // Extremes read from a file: counted without overflow.
        {0, std::numeric_limits<int>::max(), {0}},
        {std::numeric_limits<int>::min(), 1, {0, 2, 4}},
    };
    for (const Case& c : cases) {
        C3DLegend legend;
    FillFiveColours(legend);
        legend.Start = c.start;
        legend.AnnoteSpace = c.space;
        EXPECT_EQ(legend.LabelledBoundaries(), c.expected) << c.start << " " << c.space;
        // The layout has to carry one label for each boundary listed, so a start past the end
        // gives a layout without labels instead of a failure.
        EXPECT_EQ(legend.Layout(400, 300).labels.size(), c.expected.size());
    }
}

// Round counts digits from the units place: 1 rounds to units, 2 to tens, 3 to hundreds, 4 to
// thousands, and 0 leaves the value alone. Decimals then only sets how many places are printed, so
// 1234.5 with Round 2 becomes 1230 and is shown as "1230.0". Halves go away from zero here: 1250
// to hundreds gives 1300, where rounding to even would give 1200.
TEST(LegendLabels, RoundingAndDecimals)
{
    struct Case {
        int round;
        int decimals;
        double value;
        const char* text;
    } cases[] = {
        {2, 1, 1234.5, "1230.0"}, {0, 1, 1234.5, "1234.5"}, {1, 2, 1234.5, "1235.00"},
        {3, 0, 1250.0, "1300"},   {0, 2, -0.5, "-0.50"},  {4, 1, 1234.5, "1000.0"},
    };
    for (const Case& c : cases) {
        C3DLegend legend;
        legend.Round = c.round;
        legend.Decimals = c.decimals;
        EXPECT_EQ(legend.LabelText(c.value), QString::fromLatin1(c.text)) << c.round << " " << c.value;
    }
}

// DrawBorder picks two independent things: 0 draws border and spacing lines, 1 the border alone, 2
// neither, 3 the lines alone. Six lines match the six boundaries of five colours.
TEST(LegendLayout, BorderAndSpacingLinesByDrawBorder)
{
    struct Case {
        int drawBorder;
        bool border;
        size_t spacing;
    } cases[] = {{0, true, 6}, {1, true, 0}, {2, false, 0}, {3, false, 6}};
    for (const Case& c : cases) {
        C3DLegend legend;
    FillFiveColours(legend);
        legend.DrawBorder = c.drawBorder;
        const LegendLayout layout = legend.Layout(400, 300);
        EXPECT_EQ(layout.hasBorder, c.border) << c.drawBorder;
        EXPECT_EQ(layout.spacing.size(), c.spacing) << c.drawBorder;
    }
}

TEST(LegendLayout, CornerAtFractionsOfTheClientAreaAndOrderBySequence)
{
    C3DLegend legend;
    FillFiveColours(legend);
    // The corner is a fraction of the view, 0.25 * 400 = 100 and 0.5 * 300 = 150, while Width and
    // Height are pixels of a single cell and not of the whole bar.
    legend.XLocation = 0.25;
    legend.YLocation = 0.5;
    legend.Width = 20;
    legend.Height = 10;
    // With no boundary skipped, the first and last labels belong to the two ends of the bar, which
    // the checks below rely on.
    legend.AnnoteSpace = 0;
    legend.FontSize = 12;

    // Vertical, positive sequence: the first colour in the top cell, the
    // first value at the top boundary.
    LegendLayout v = legend.Layout(400, 300);
    ASSERT_EQ(v.cells.size(), 5u);
    EXPECT_EQ(v.cells.front(), QRectF(100, 150, 20, 10));
    // Cells run away from the corner, but in a vertical bar the colours run the other way, so the
    // last cell holds the first colour and the last label the first value.
    EXPECT_EQ(v.cellColours.back(), 0x0000FFu);
    EXPECT_EQ(v.border, QRectF(100, 150, 20, 50));
    EXPECT_EQ(v.labels.back().text, QStringLiteral("0.0"));
    // The label's y is the far end of the bar, 150 + 50 = 200, less half the font size of 12,
    // which gives 194.
    EXPECT_EQ(v.labels.back().at, QPointF(130, 150 + 5 * 10 - 6));

    // Horizontal, positive sequence: the first colour at the left, labels
    // above the bar starting at their boundary.
    legend.Style = 1;
    LegendLayout h = legend.Layout(400, 300);
    EXPECT_EQ(h.cells.front(), QRectF(100, 150, 20, 10));
    EXPECT_EQ(h.cellColours.front(), 0x0000FFu);
    // Turned horizontal, the five cells of width 20 lie side by side, so the bar is 100 wide and
    // keeps the height of one cell.
    EXPECT_EQ(h.border, QRectF(100, 150, 100, 10));
    EXPECT_EQ(h.labels.front().at, QPointF(100, 150 + 10 + 12));
    EXPECT_EQ(h.labels.front().text, QStringLiteral("0.0"));
    // Reverse swaps the order of the colours over the cells, so the last colour of the list now
    // comes first.
    legend.Reverse = 1;
    EXPECT_EQ(legend.Layout(400, 300).cellColours.front(), 0xFF00FFu);

    // The title: none when empty, else centred over a horizontal bar.
    EXPECT_TRUE(h.title.isEmpty());
    legend.Title = QStringLiteral("Depth");
    const LegendLayout titled = legend.Layout(400, 300);
    EXPECT_EQ(titled.title, QStringLiteral("Depth"));
    // The title's width is reckoned as characters times font size, 5 * 12 = 60, and half of it is
    // taken from the bar's middle at 150, so the text starts at x = 120.
    EXPECT_EQ(titled.titleAt, QPointF(100 + 5 * 20 / 2.0 - 5 * 12 / 2.0, 150 - 10));
}

// The size has to be limited while it is still a double, since converting 1e300, infinity or NaN
// to int is undefined. NaN also needs its own handling: comparisons with it are false, so a plain
// clamp would let it through.
TEST(LegendLayout, FontPixelsStayBetweenOneAndTheViewHeight)
{
    C3DLegend legend;
    FillFiveColours(legend);
    const struct {
        double size;
        int pixels;
    } cases[] = {{12, 12}, {0.2, 1}, {-5, 1}, {1e300, 300}, {std::numeric_limits<double>::quiet_NaN(), 1},
                 {std::numeric_limits<double>::infinity(), 300}};
    for (const auto& c : cases) {
        legend.FontSize = c.size;
        EXPECT_EQ(legend.Layout(400, 300).fontPixels, c.pixels) << c.size;
    }
}

TEST(OverlayRecords, LegendAndArrowRoundTripAndBadRecordsAreRefused)
{
    RegisterBuiltin3DLayers();
    C3DLegend legend;
    FillFiveColours(legend);
    legend.SetName(QStringLiteral("Legend_dem"));
    legend.LayerType = layer3d::kVoxelLegend;
    legend.SourceLayer = QStringLiteral("dem");
    legend.Title = QStringLiteral("Depth");
    legend.Round = 2;
    legend.AnnoteSpace = 3;
    legend.XLocation = 0.125;
    const QByteArray bytes = StoreOverlay(legend);
    C3DLegend back;
    LoadOverlay(back, bytes);
    EXPECT_EQ(back.SourceLayer, legend.SourceLayer);
    EXPECT_EQ(back.Title, legend.Title);
    EXPECT_EQ(back.Round, 2);
    EXPECT_EQ(back.AnnoteSpace, 3);
    EXPECT_DOUBLE_EQ(back.XLocation, 0.125);
    EXPECT_EQ(back.Colors, legend.Colors);
    EXPECT_EQ(back.Values, legend.Values);
    // Storing the loaded legend again and comparing the bytes also covers what the record holds
    // beyond the fields checked one by one.
    EXPECT_EQ(StoreOverlay(back), bytes);

    // One value short of colours + 1: the map is not opened.
    C3DLegend uneven;
    FillFiveColours(uneven);
    // This leaves five values for five colours. Storing still succeeds, as StoreOverlay expects,
    // so the refusal comes from the reading side.
    uneven.Values.pop_back();
    C3DLegend refused;
    EXPECT_THROW(LoadOverlay(refused, StoreOverlay(uneven)), C3DMapReadError);

    C3DNorthArrow arrow;
    arrow.ReferenceLayer = QStringLiteral("voxel");
    arrow.X = 512000.5;
    arrow.Y = 3504000.25;
    arrow.Azimuth = 12.5f;
    arrow.ArrowStyle = 2;
    const QByteArray arrowBytes = StoreOverlay(arrow);
    C3DNorthArrow arrowBack;
    LoadOverlay(arrowBack, arrowBytes);
    EXPECT_EQ(arrowBack.ReferenceLayer, arrow.ReferenceLayer);
    EXPECT_DOUBLE_EQ(arrowBack.X, arrow.X);
    EXPECT_DOUBLE_EQ(arrowBack.Y, arrow.Y);
    EXPECT_EQ(arrowBack.Azimuth, arrow.Azimuth);
    EXPECT_EQ(arrowBack.ArrowStyle, 2);
    QByteArray newer = arrowBytes;
    // The new version has the same six characters in length, so nothing else in the record moves
    // and only the version can cause the refusal. The arrow throws here, whereas C3DStrataSurface
    // answers a newer version with false.
    newer.replace(newer.indexOf("_1.0.0"), 6, "_1.0.1");
    C3DNorthArrow newerBack;
    EXPECT_THROW(LoadOverlay(newerBack, newer), CArchiveException);

    // The factory: 9 and 10 are legends keeping their code, 20 the arrow.
    for (int code : {layer3d::kSurfaceLegend, layer3d::kVoxelLegend}) {
        const std::unique_ptr<C3DLayer> made = Zr3DBase::CreateLayerForType(code);
        ASSERT_NE(dynamic_cast<C3DLegend*>(made.get()), nullptr);
        // Both codes make the same class, so only the stored LayerType tells the two kinds of
        // legend apart.
        EXPECT_EQ(made->LayerType, code);
    }
    EXPECT_NE(dynamic_cast<C3DNorthArrow*>(Zr3DBase::CreateLayerForType(layer3d::kNorthArrow).get()), nullptr);
}

TEST(NorthArrow, OnlyStyleZeroHasTriangles)
{
    std::vector<QPointF> points;
    std::vector<std::uint32_t> colours;
    // Three points make a triangle and each triangle has one colour, hence six points and two
    // colours.
    C3DNorthArrow::ArrowTriangles(0, points, colours);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[1], QPointF(300, 800));
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0x0000FF, 0x00FF00}));
    for (int style : {1, 2, 3, -1}) {
        // The vectors still hold the triangles of style 0 on the first pass, so a style without
        // triangles has to clear them and not merely add nothing.
        C3DNorthArrow::ArrowTriangles(style, points, colours);
        EXPECT_TRUE(points.empty()) << style;
    }
}
