// The assay layer without GL: radii scaled from the values, intervals read
// and placed, the sector geometry, the opacity baked into the colours, and
// the map record.
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "tests/scene3d/core/Scene3DTestSupport.h"
#include "tests/scene3d/drillholes/DrillIntervalTestSupport.h"

#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace assay_layer_test {

using namespace zr::scene3d::drillholes;
using drill_interval_test::kNull;
using drill_interval_test::MakeTable;
using drill_interval_test::MakeTrace;
using drill_interval_test::TableLine;
using drill_interval_test::VerticalTrace;
using zr::scene3d::D3Point;

// Used to turn a sector number into the angle at which its first arc vertex is expected.
constexpr double kPi = 3.141592653589793;

TEST(DrillHoleAssayLayerTest, SectorStepsAreAtMostFifteenDegrees)
{
    // Pairs of element count and expected steps per sector. A sector spans 360 / n degrees and is
    // cut into 24 / n steps, rounded up: 5 elements give 72 degrees and 4.8, so 5 steps of 14.4
    // degrees; 7 give 3.43, so 4. From 24 elements on one step is enough, and 0 elements give 0
    // rather than a division by zero.
    const int steps[][2] = {{1, 24}, {2, 12}, {3, 8}, {4, 6}, {5, 5}, {6, 4}, {7, 4}, {8, 3}, {24, 1}, {30, 1},
                            {0, 0}};
    for (const auto& s : steps)
        EXPECT_EQ(AssaySectorSteps(s[0]), s[1]) << s[0] << " elements";
}

TEST(DrillHoleAssayLayerTest, RadiiSpanHalfTheSmallestToHalfTheLargestDiameter)
{
    // The deepest trace ends at 500: 2 % and 7 % give h = 10 and H = 35.
    const double h = 500.0 / 100 * 2, H = 500.0 / 100 * 7;
    // h and H are diameters while the expected results are radii, so the scale below runs from 10
    // / 2 = 5 to 35 / 2 = 17.5.
    ASSERT_EQ(h, 10);
    ASSERT_EQ(H, 35);
    struct RadiusCase {
        const char* what;
        bool isLog;
        std::vector<double> values, radii;
    };
    // Linear example: 3 lies halfway between 1 and 5, so its radius is 5 + 0.5 × 12.5 = 11.25.
    // Nulls, zeros, negatives and NaN get the smallest radius and stay out of the range: with 0 or
    // -4 counted, the 2 of the third case would no longer map to 5. When the valid values span no
    // range there is nothing to divide by, and the middle (5 + 17.5) / 2 = 11.25 is used.
    const RadiusCase cases[] = {
        {"linear", false, {1, 5, 3}, {5, 17.5, 11.25}},
        {"logarithms 0, 1, 2", true, {1, 10, 100}, {5, 11.25, 17.5}},
        {"null, zero and negative values", false, {2, kNull, 0, -4, 6}, {5, 5, 5, 5, 17.5}},
        {"all valid values equal: the middle diameter", false, {4, kNull, 4, -1}, {11.25, 5, 11.25, 5}},
        {"one valid value", true, {kNull, 7}, {5, 11.25}},
        {"no valid value", true, {kNull, 0}, {5, 5}},
        {"not a number", false, {std::nan(""), 1, 2}, {5, 5, 17.5}},
        {"nothing", false, {}, {}},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(c.what);
        // ScaleAssayRadii replaces the values by radii in place, so it works on a copy of the
        // constant case.
        std::vector<double> values = c.values;
        ScaleAssayRadii(values, h, H, c.isLog);
        // Fatal on a mismatch, because the loop below indexes both vectors with the same i.
        ASSERT_EQ(values.size(), c.radii.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.radii[i]) << i;
    }
}

// The position in this list is the column index that SetUpLayer stores: 0 to 2 for the hole and
// its depths, 3 and 4 for the elements.
const QStringList kColumns = {QStringLiteral("Hole"), QStringLiteral("From"), QStringLiteral("To"),
                              QStringLiteral("Cu"), QStringLiteral("Au")};

void SetUpLayer(C3DDrillHoleAssay& layer)
{
    // The deepest trace, 500, sets the scale for both holes: 2 % and 7 % of it are diameters of 10
    // and 35, so radii run from 5 to 17.5. DH2 ends at 80, which lets a row at 90 fall off its
    // trace. Colours hold red in the low byte, so 0x0000FF is red and 0x00FFFF yellow.
    layer.AssayID = 0;
    layer.AssayFrom = 1;
    layer.AssayTo = 2;
    layer.AssayMinDiameter = 2;
    layer.AssayMaxDiameter = 7;
    layer.Elements = {{QStringLiteral("Cu"), 3, 0x0000FF}, {QStringLiteral("Au"), 4, 0x00FFFF}};
    layer.Traces = {VerticalTrace("DH1", 100, 200, 500), VerticalTrace("DH2", 300, 200, 80)};
}

TEST(DrillHoleAssayLayerTest, CreateIntervalsScalesOverEveryUsableRowAndPlacesThem)
{
    // The Cu value 100 in the row without a top acts as a probe: if that row counted towards the
    // range, the 5 of the second row would shrink to about 5.5 instead of reaching 17.5.
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 10.0, 20.0, 1.0, 0.5},
                                              {"dh1", 30.0, 20.0, 5.0, kNull},    // exchanged; Au missing
                                              {"DH2", 90.0, 100.0, 3.0, 1.5},    // below DH2: dropped, still scaled
                                              {"DH1", kNull, 20.0, 100.0, 9.0},  // no top: not used at all
                                              {"DH7", 1.0, 2.0, 2.0, 2.0}}}});   // no trace: dropped
    C3DDrillHoleAssay layer;
    SetUpLayer(layer);
    ASSERT_TRUE(layer.CreateIntervals(db.get())) << layer.LastError().toStdString();
    // Two of the five rows are placed, in table order: the DH1 row and the "dh1" row, whose hole
    // name matches regardless of case.
    ASSERT_EQ(layer.Intervals.size(), 2u);
    // Cu over the usable rows 1, 5, 3, 2: 1 -> 5, 5 -> 17.5. Au over 0.5, 1.5, 2: 0.5 -> 5, missing -> 5.
    EXPECT_DOUBLE_EQ(layer.Intervals[0].Radii[0], 5);
    EXPECT_DOUBLE_EQ(layer.Intervals[0].Radii[1], 5);
    EXPECT_DOUBLE_EQ(layer.Intervals[1].Radii[0], 17.5);
    EXPECT_DOUBLE_EQ(layer.Intervals[1].Radii[1], 5);
    // From 30 and To 20 were exchanged on reading, so the points still run down the hole.
    EXPECT_DOUBLE_EQ(layer.Intervals[1].Points.front().depth, 20);
    EXPECT_DOUBLE_EQ(layer.Intervals[1].Points.back().depth, 30);
    // The trace starts at z = 0 and goes straight down, so depths 10 to 30 become z -10 to -30.
    // The extent follows the placed intervals, not the whole trace down to -500.
    EXPECT_DOUBLE_EQ(layer.Extent.maxZ, -10);
    EXPECT_DOUBLE_EQ(layer.Extent.minZ, -30);
    EXPECT_GT(layer.Geometry().VertexCount(), 0u);

    // Logarithms: Cu 1, 5, 3, 2 -> 0 .. log10 5.
    layer.AssayIsLog = 1;
    // A second call replaces the intervals of the first. The smallest and largest value sit at the
    // ends of the scale with logarithms too, so 1 and 5 keep the radii 5 and 17.5.
    ASSERT_TRUE(layer.CreateIntervals(db.get()));
    EXPECT_DOUBLE_EQ(layer.Intervals[0].Radii[0], 5);
    EXPECT_DOUBLE_EQ(layer.Intervals[1].Radii[0], 17.5);

    // Column 9 does not exist in a table of five columns. The call has to fail with a message and
    // leave the two intervals of the previous call in place.
    layer.Elements[1].ElementIndex = 9;
    EXPECT_FALSE(layer.CreateIntervals(db.get()));
    EXPECT_FALSE(layer.LastError().isEmpty());
    EXPECT_EQ(layer.Intervals.size(), 2u);
}

TEST(DrillHoleAssayLayerTest, FourElementsGiveFourClosedQuarterTubes)
{
    C3DDrillHoleAssay layer;
    layer.Elements = {{QStringLiteral("A"), 0, 0x0000FF}, {QStringLiteral("B"), 1, 0x00FF00},
                      {QStringLiteral("C"), 2, 0xFF0000}, {QStringLiteral("D"), 3, 0xFFFFFF}};
    // Straight down from (0, 0, 0): the frame is a = (0, -1, 0), b = (-1, 0, 0).
    layer.Intervals = {{{{0, 0, -10, 10}, {0, 0, -20, 20}}, {{0, 0, -10}, {0, 0, -10}}, {1, 2, 3, 4}}};
    // Builds from Elements and Intervals alone, which is why this layer needs neither traces nor a
    // table.
    layer.BuildGeometry();
    const AssayGeometry& g = layer.Geometry();
    // Four sectors of 90 degrees at 15 degrees a step.
    const std::uint32_t s = 6;
    // Per sector: two caps of (centre + 7) and per point 7 arc vertices + 1 on the axis.
    const std::uint32_t perSector = 2 * (s + 2) + 2 * (s + 1 + 1);
    // With s = 6 a sector has 2 × 8 cap vertices and 2 × 8 body vertices, 32 in all, so the
    // interval has 128.
    ASSERT_EQ(g.intervalCount[0], 4 * perSector);
    // Per sector: two caps of 6 triangles, one segment of 6 + 2 flat sides.
    ASSERT_EQ(g.mesh.indices.size(), size_t(4 * (2 * s + 2 * (s + 2)) * 3));
    // The colour is carried by the vertices, so a change of element does not need a run of its
    // own.
    ASSERT_EQ(g.mesh.runs.size(), 1u); // one draw call
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Sectors are stored one after the other, and each begins with the centre of its top cap;
        // the + 1 below steps over that centre to the first arc vertex.
        const std::uint32_t first = g.intervalFirst[0] + k * perSector;
        // The top cap's first arc vertex lies at angle k × 90 degrees at radius k + 1.
        const TubeVertex& arc0 = g.mesh.vertices[first + 1];
        // The direction is cos(angle) × a + sin(angle) × b with the frame given above. For k = 1
        // that is (-1, 0, 0), and with radius 2 the vertex is expected at (-2, 0, -10).
        const double angle = k * kPi / 2;
        const D3Point expected{-std::sin(angle), -std::cos(angle), 0};
        // Vertices are stored relative to the anchor, so it is added back before comparing with
        // world coordinates.
        EXPECT_NEAR(arc0.x + g.anchor.x, expected.x * (k + 1), 1e-5);
        EXPECT_NEAR(arc0.y + g.anchor.y, expected.y * (k + 1), 1e-5);
        EXPECT_NEAR(arc0.z + g.anchor.z, -10, 1e-5);
        // Every vertex of the sector in its element's colour.
        const std::uint32_t c = layer.Elements[k].clrElement;
        for (std::uint32_t v = first; v < first + perSector; ++v) {
            const TubeVertex& vertex = g.mesh.vertices[v];
            // The low byte of clrElement is red, then green, then blue. Alpha is 255 because the
            // layer is at its default opacity of 1.
            ASSERT_EQ(vertex.r, c & 0xFF);
            ASSERT_EQ(vertex.g, (c >> 8) & 0xFF);
            ASSERT_EQ(vertex.b, (c >> 16) & 0xFF);
            ASSERT_EQ(vertex.a, 255);
        }
    }
}

TEST(DrillHoleAssayLayerTest, OneElementIsAFullTubeOf24Steps)
{
    C3DDrillHoleAssay layer;
    layer.Elements = {{QStringLiteral("Cu"), 0, 0x00FF00}};
    // The first two points lie on the vertical axis through the origin. The third is shifted to x
    // = 5 and has a slanted direction, so the radius check below, which measures horizontally from
    // the origin, stops after the second ring.
    layer.Intervals = {{{{0, 0, -10, 10}, {0, 0, -20, 20}, {5, 0, -30, 30}},
                        {{0, 0, -10}, {0, 0, -10}, {5, 0, -10}},
                        {2}}};
    layer.BuildGeometry();
    const AssayGeometry& g = layer.Geometry();
    // Two caps of 26 and three points of 25 arc vertices; no axis vertices.
    ASSERT_EQ(g.intervalCount[0], 2u * 26 + 3u * 25);
    // 48 cap triangles and two segments of 24 quads make 144 triangles, 432 indices. A full tube
    // has no flat sides, so no triangles lead to the axis.
    ASSERT_EQ(g.mesh.indices.size(), size_t((2 * 24 + 2 * 24 * 2) * 3));
    // The body: every arc vertex at radius 2 from its point.
    const std::uint32_t body = 2 * 26;
    for (std::uint32_t j = 0; j < 2; ++j)
        for (std::uint32_t c = 0; c <= 24; ++c) {
            // The body follows the 52 cap vertices, 25 to a ring: 24 steps plus the first position
            // repeated to close it. The last vertex checked is 52 + 25 + 24 = 101 of 127.
            const TubeVertex& v = g.mesh.vertices[body + j * 25 + c];
            EXPECT_NEAR(std::hypot(v.x + g.anchor.x, v.y + g.anchor.y), 2.0, 1e-5);
        }
}

TEST(DrillHoleAssayLayerTest, IntervalsWhoseRadiiDoNotMatchTheElementsAreNotDrawn)
{
    C3DDrillHoleAssay layer;
    layer.Elements = {{QStringLiteral("Cu"), 0, 0x00FF00}};
    // The first interval carries two radii for one element, the second exactly one; otherwise they
    // are alike.
    layer.Intervals = {{{{0, 0, -10, 10}, {0, 0, -20, 20}}, {{0, 0, -10}, {0, 0, -10}}, {2, 3}},
                       {{{0, 0, -10, 10}, {0, 0, -20, 20}}, {{0, 0, -10}, {0, 0, -10}}, {2}}};
    layer.BuildGeometry();
    // The skipped interval keeps an entry with count 0, so the positions in intervalCount still
    // match those in Intervals.
    EXPECT_EQ(layer.Geometry().intervalCount[0], 0u);
    EXPECT_GT(layer.Geometry().intervalCount[1], 0u);
}

TEST(DrillHoleAssayLayerTest, AnOpacityChangeRebuildsTheColours)
{
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 10.0, 20.0, 1.0, 0.5}}}});
    C3DDrillHoleAssay layer;
    SetUpLayer(layer);
    ASSERT_TRUE(layer.CreateIntervals(db.get()));
    // CreateIntervals has already built the geometry, at the default opacity.
    EXPECT_EQ(layer.BuiltOpacity, 1.0f);
    const std::uint64_t generation = layer.GeometryGeneration();

    // Drawing without GL still brings the arrays to the new opacity.
    layer.Opacity = 0.5f;
    // Opacity is a plain field, so setting it rebuilds nothing by itself; Draw compares it with
    // BuiltOpacity and rebuilds when they differ.
    layer.Draw({});
    EXPECT_EQ(layer.BuiltOpacity, 0.5f);
    EXPECT_GT(layer.GeometryGeneration(), generation);
    const AssayGeometry& g = layer.Geometry();
    ASSERT_GT(g.VertexCount(), 0u);
    // 0.5 × 255 = 127.5, rounded up to 128.
    for (const TubeVertex& v : g.mesh.vertices)
        ASSERT_EQ(v.a, 128);

    // The same opacity again: nothing is rebuilt.
    const std::uint64_t rebuilt = layer.GeometryGeneration();
    layer.Draw({});
    EXPECT_EQ(layer.GeometryGeneration(), rebuilt);
    // Opacity 0 draws nothing and builds nothing.
    layer.Opacity = 0.0f;
    layer.Draw({});
    EXPECT_EQ(layer.GeometryGeneration(), rebuilt);
}

// ---- the map record ----

QByteArray Store(zr::scene3d::C3DLayer& layer)
{
    // The QBuffer writes through a pointer to this array, so the array is declared first and is
    // destroyed after the buffer and the archive.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    layer.Serialize(ar);
    return bytes;
}

void Load(zr::scene3d::C3DLayer& layer, QByteArray bytes)
{
    // QBuffer wants a pointer to a modifiable array; taking the bytes by value gives it one
    // without touching the caller's.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // A failed ASSERT leaves this helper but not the calling test. The check for remaining bytes
    // catches a reader that skips a field at the end of the record.
    ASSERT_TRUE(layer.Serialize(ar));
    EXPECT_EQ(ar.BytesLeft(), 0);
}

TEST(DrillHoleAssayLayerTest, RecordRoundTrips)
{
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 10.0, 20.0, 1.0, 0.5}, {"DH2", 30.0, 60.0, 3.0, kNull}}}});
    C3DDrillHoleAssay layer;
    SetUpLayer(layer);
    // Large coordinates with fractions, to show whether the record keeps doubles.
    layer.Traces[1] = VerticalTrace("DH2", 512345.125, 4123456.375, 80);
    layer.AssayIsLog = 1;
    layer.Name = QStringLiteral("assays_Drillhole Assay");
    ASSERT_TRUE(layer.CreateIntervals(db.get()));
    ASSERT_EQ(layer.Intervals.size(), 2u);

    C3DDrillHoleAssay read;
    Load(read, Store(layer));
    EXPECT_EQ(read.LayerType, 15);
    EXPECT_EQ(read.Name, layer.Name);
    EXPECT_EQ(read.AssayID, 0);
    EXPECT_EQ(read.AssayFrom, 1);
    EXPECT_EQ(read.AssayTo, 2);
    EXPECT_EQ(read.AssayMinDiameter, 2);
    EXPECT_EQ(read.AssayMaxDiameter, 7);
    EXPECT_EQ(read.AssayIsLog, 1);
    EXPECT_EQ(read.Elements, layer.Elements);
    EXPECT_EQ(read.Extent, layer.Extent);
    ASSERT_EQ(read.Traces.size(), 2u);
    // Near four million, floats are 0.25 apart, so .375 would not survive being stored as a float.
    // The exact comparison therefore holds for doubles only.
    EXPECT_EQ(read.Traces[1].Points[0].y, 4123456.375);
    ASSERT_EQ(read.Intervals.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.Intervals[i].Radii, layer.Intervals[i].Radii);
        ASSERT_EQ(read.Intervals[i].Points.size(), layer.Intervals[i].Points.size());
        EXPECT_EQ(read.Intervals[i].Points[0].x, layer.Intervals[i].Points[0].x);
        EXPECT_EQ(read.Intervals[i].Directions[0].z, layer.Intervals[i].Directions[0].z);
    }
    EXPECT_EQ(read.BuiltOpacity, 0.0f); // the first draw builds it
    // Storing the layer that was read must give identical bytes, which also covers fields not
    // compared one by one above.
    EXPECT_EQ(Store(read), Store(layer));
}

// Version 1.0.0: traces and points as floats, radii as doubles.
QByteArray OldRecord(std::int32_t radii = 2, std::int32_t intervals = 1)
{
    // The record is put together by hand, so the old layout is tested independently of what
    // Serialize writes today. Both parameters are counts written into the record, and they can be
    // made to disagree with the data that follows.
    scene3d_test::RawBytes raw;
    raw.LayerRecord("3DLayer_1.1.0", "old assays", 15, 0.8f, 1, true);
    raw.Str("3DDrillHoleAssay_1.0.0").Str("assays.zdb").I32(0).I32(1).I32(2).F64(2).F64(7).I32(0);
    // Two elements, each as name, column index and colour.
    raw.I32(2).Str("Cu").I32(3).I32(0x0000FF).Str("Au").I32(4).I32(0x00FFFF);
    // One trace of two points, each as x, y, z and depth.
    raw.I32(1).Str("DH1").I32(2).F32(512345.13f).F32(10).F32(0).F32(0).F32(512345.13f).F32(10).F32(-100).F32(100);
    // Whatever count is claimed here, the data of a single interval follows.
    raw.I32(intervals);
    raw.I32(2);
    // Seven floats per point: position and depth, then the direction.
    raw.F32(512345.13f).F32(10).F32(-10).F32(10).F32(0).F32(0).F32(-100);
    raw.F32(512345.13f).F32(10).F32(-20).F32(20).F32(0).F32(0).F32(-100);
    raw.I32(radii);
    // The claimed number of radii is written out, up to four, so OldRecord(3) is complete in
    // itself and wrong only against the two elements. The default gives 5.0 and 5.123456789.
    for (int r = 0; r < radii && r < 4; ++r)
        raw.F64(5.0 + r * 0.123456789);
    return raw.Bytes();
}

TEST(DrillHoleAssayLayerTest, VersionOneReadsFloatsAndKeepsTheRadii)
{
    C3DDrillHoleAssay read;
    Load(read, OldRecord());
    ASSERT_EQ(read.Elements.size(), 2u);
    EXPECT_EQ(read.Elements[1].ElementName, QStringLiteral("Au"));
    EXPECT_EQ(read.Elements[1].ElementIndex, 4);
    EXPECT_EQ(read.Elements[1].clrElement, 0x00FFFFu);
    // The expected value goes through float as well: 512345.13f is really 512345.125, and the
    // double 512345.13 would not be equal.
    EXPECT_EQ(read.Traces[0].Points[1].x, double(512345.13f));
    ASSERT_EQ(read.Intervals.size(), 1u);
    // Ten significant digits are more than a float holds, so equality shows that the radii were
    // read as doubles.
    EXPECT_EQ(read.Intervals[0].Radii, (std::vector<double>{5.0, 5.123456789}));
    EXPECT_EQ(read.Intervals[0].Points[1].depth, 20.0);

    // Writing an old record back and reading it again must not change the radii.
    C3DDrillHoleAssay again;
    Load(again, Store(read));
    EXPECT_EQ(again.Intervals[0].Radii, read.Intervals[0].Radii);
}

TEST(DrillHoleAssayLayerTest, DamagedRecordsAreRefusedBeforeAllocating)
{
    QByteArray newer = OldRecord();
    // Both names have the same length, so nothing else in the record moves and the version is the
    // sole difference.
    newer.replace("3DDrillHoleAssay_1.0.0", "3DDrillHoleAssay_1.2.0");
    // The default record holds two elements and one interval, so 3 or 1 radii contradict it. The
    // huge count claims 2147483647 intervals, and reserving memory for them before comparing with
    // the bytes left would exhaust it. The last case loses 3 bytes of the final double.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"radii and elements differ", OldRecord(3)},
        {"fewer radii than elements", OldRecord(1)},
        {"an interval count far beyond the bytes", OldRecord(2, std::numeric_limits<std::int32_t>::max())},
        {"a negative interval count", OldRecord(2, -5)},
        {"a newer version", newer},
        {"cut short", OldRecord().left(OldRecord().size() - 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C3DDrillHoleAssay read;
        // A marker: a reader that filled the layer's own fields while still reading would have
        // overwritten it by the time the damage is found.
        read.Elements = {{QStringLiteral("KEEP"), 1, 0}};
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        try {
            read.Serialize(ar);
            // Reached when Serialize returns at all, with true or false; a damaged record has to
            // be reported by an exception.
            ADD_FAILURE() << "read without complaint";
        } catch (const CArchiveException& e) {
            // Either cause is accepted, as a wrong count can be rejected as such or by running out
            // of bytes.
            EXPECT_TRUE(e.m_cause == CArchiveException::badSchema || e.m_cause == CArchiveException::endOfFile);
        }
        ASSERT_EQ(read.Elements.size(), 1u);
        EXPECT_EQ(read.Elements[0].ElementName, QStringLiteral("KEEP"));
        EXPECT_TRUE(read.Intervals.empty());
    }
}

TEST(DrillHoleAssayLayerTest, ReplaceContentsKeepsTheLayersOwnPlaceAndOpacity)
{
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 10.0, 20.0, 1.0, 0.5}, {"DH1", 30.0, 60.0, 3.0, 2.0}}}});
    C3DDrillHoleAssay layer;
    SetUpLayer(layer);
    layer.Name = QStringLiteral("shown");
    // Opacity, name and zShift differ from the defaults in the second layer, so a field taken over
    // by mistake would show.
    layer.Opacity = 0.25f;
    layer.zShift = 7.0f;
    ASSERT_TRUE(layer.CreateIntervals(db.get()));

    C3DDrillHoleAssay built; // opacity 1
    SetUpLayer(built);
    // One element fewer makes the new contents distinguishable from the old: one radius per
    // interval instead of two.
    built.Elements.pop_back();
    ASSERT_TRUE(built.CreateIntervals(db.get()));
    // The contents are moved out, so built is not used after this.
    layer.ReplaceContents(std::move(built));
    EXPECT_EQ(layer.Name, QStringLiteral("shown"));
    EXPECT_EQ(layer.zShift, 7.0f);
    EXPECT_EQ(layer.Elements.size(), 1u);
    ASSERT_EQ(layer.Intervals.size(), 2u);
    EXPECT_EQ(layer.Intervals[0].Radii.size(), 1u);
    // The colours carry the layer's own opacity.
    EXPECT_EQ(layer.BuiltOpacity, 0.25f);
    const AssayGeometry& g = layer.Geometry();
    ASSERT_GT(g.VertexCount(), 0u);
    // 0.25 × 255 = 63.75, rounded to 64.
    EXPECT_EQ(g.mesh.vertices[0].a, 64);
}

} // namespace assay_layer_test
