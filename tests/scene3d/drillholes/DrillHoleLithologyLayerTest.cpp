// The lithology layer without GL: intervals read from a table and placed,
// the tube geometry, the pattern repeat, and the map record.
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "tests/scene3d/core/Scene3DTestSupport.h"
#include "tests/scene3d/drillholes/DrillIntervalTestSupport.h"

#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lithology_layer_test {

using namespace zr::scene3d::drillholes;
using drill_interval_test::Cell;
using drill_interval_test::kNull;
using drill_interval_test::MakeTable;
using drill_interval_test::MakeTrace;
using drill_interval_test::TableLine;
using drill_interval_test::VerticalTrace;
using zr::scene3d::D3Point;

// The id is what interval codes are matched with. The index goes into VeinVeinID and is separate
// from the entry's position in Patterns, and draw = 0 makes an entry that is known but not drawn.
DHLithyPattern Pattern(const char* id, int index, int draw = 1)
{
    DHLithyPattern p;
    p.VeinID = QString::fromUtf8(id);
    p.VeinstrDraw = draw;
    p.VeinstrCode = QStringLiteral("name of ") + p.VeinID;
    p.VeinVeinID = index;
    p.VeinVeinClr = 0x112233;
    p.VeinBackClr = 0x445566;
    return p;
}

// A layer over two holes, the deeper 400 deep, with the table's columns
// ID, From, To, Code.
void SetUpLayer(C3DDrillHoleLithology& layer)
{
    // The diameter is a percentage of the deepest trace: 2.5 % of 400 is 10, so tubes have radius
    // 5. DH1 bends at depth 10, from vertical to a stretch where x grows by 1 and z falls by 1 per
    // unit of depth. The entry "SH" has its draw flag off.
    layer.LithyID = 0;
    layer.LithyFrom = 1;
    layer.LithyTo = 2;
    layer.LithyGeoID = 3;
    layer.LithyDiameter = 2.5;
    layer.Traces = {MakeTrace("DH1", {{1000, 2000, 300, 0}, {1000, 2000, 290, 10}, {1040, 2000, 250, 50}}),
                    VerticalTrace("DH2", 3000, 4000, 400)};
    layer.Patterns = {Pattern("SST", 1), Pattern("3", 0), Pattern("SH", 5, 0)};
}

const QStringList kColumns = {QStringLiteral("ID"), QStringLiteral("From"), QStringLiteral("To"),
                              QStringLiteral("Code")};

TEST(DrillHoleLithologyLayerTest, CreateIntervalsReadsPlacesAndSetsTheExtent)
{
    // Three of the nine rows are expected to remain: the first two and the "SH" row of the second
    // line. Every other row fails for one reason of its own, so a missing check would show up as
    // an extra interval.
    auto db = MakeTable(kColumns, {TableLine{{{"dh1 ", 5.0, 20.0, " SST"},   // lower case, blanks: DH1
                                              {"DH1", 30.0, 10.0, "3"},      // exchanged: 10 - 30
                                              {"DH1", 60.0, 70.0, "SST"},    // below the trace: dropped
                                              {"", 1.0, 2.0, "SST"},         // no hole
                                              {"DH1", kNull, 2.0, "SST"},    // no top
                                              {"DH1", 1.0, 2.0, ""},         // no code
                                              {"DH9", 1.0, 2.0, "SST"}}},    // no trace
                                   TableLine{{{"DH2", 100.0, 150.0, "SH"}}, true},
                                   TableLine{{{"DH2", 0.0, 10.0, "3"}}, false}}); // not selected
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    ASSERT_TRUE(layer.CreateIntervals(db.get())) << layer.LastError().toStdString();
    EXPECT_TRUE(layer.LastError().isEmpty());

    ASSERT_EQ(layer.Intervals.size(), 3u);
    // Depths 5 to 20 run across the bend at 10, so the trace point there is inserted between the
    // two ends and the tube can follow the bend.
    const LithologyInterval& first = layer.Intervals[0];
    EXPECT_EQ(first.Code, QStringLiteral("SST"));
    ASSERT_EQ(first.Points.size(), 3u);
    EXPECT_DOUBLE_EQ(first.Points[0].depth, 5);
    // Halfway between z 300 at depth 0 and z 290 at depth 10.
    EXPECT_DOUBLE_EQ(first.Points[0].z, 295);
    EXPECT_DOUBLE_EQ(first.Points[1].depth, 10);
    EXPECT_DOUBLE_EQ(first.Points[2].depth, 20);
    // Depth 20 is a quarter of the way from 10 to 50, so x = 1000 + 40 / 4 = 1010.
    EXPECT_DOUBLE_EQ(first.Points[2].x, 1010);
    const LithologyInterval& second = layer.Intervals[1];
    EXPECT_EQ(second.Code, QStringLiteral("3"));
    ASSERT_EQ(second.Points.size(), 2u); // 10 is a trace point: the top of the second segment
    EXPECT_DOUBLE_EQ(second.Points.front().depth, 10);
    EXPECT_DOUBLE_EQ(second.Points.back().depth, 30);
    // An interval whose pattern is not drawn is still read and placed; the draw flag matters when
    // the geometry is built.
    EXPECT_EQ(layer.Intervals[2].Code, QStringLiteral("SH"));

    // The extent spans the placed points only.
    EXPECT_DOUBLE_EQ(layer.Extent.minX, 1000);
    EXPECT_DOUBLE_EQ(layer.Extent.maxX, 3000);
    EXPECT_DOUBLE_EQ(layer.Extent.minZ, -150);
    EXPECT_DOUBLE_EQ(layer.Extent.maxZ, 295);
    EXPECT_FALSE(layer.Extent.IsInvalid());
    // Built without GL: the arrays are there.
    EXPECT_GT(layer.GeometryGeneration(), 0u);
    EXPECT_GT(layer.Geometry().VertexCount(), 0u);
}

TEST(DrillHoleLithologyLayerTest, NoUsableRowLeavesAnInvalidExtent)
{
    auto db = MakeTable(kColumns, {TableLine{{{"DH9", 1.0, 2.0, "SST"}}}});
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    // Finding nothing to place is a success: the call returns true and leaves an empty layer,
    // unlike a missing column.
    ASSERT_TRUE(layer.CreateIntervals(db.get()));
    EXPECT_TRUE(layer.Intervals.empty());
    EXPECT_TRUE(layer.Extent.IsInvalid());
    EXPECT_TRUE(layer.Geometry().mesh.IsEmpty());
}

TEST(DrillHoleLithologyLayerTest, ATableWithoutTheChosenColumnIsRefusedAndChangesNothing)
{
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 5.0, 20.0, "SST"}}}});
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    ASSERT_TRUE(layer.CreateIntervals(db.get()));
    ASSERT_EQ(layer.Intervals.size(), 1u);
    // Remembered to show that the refused calls below do not rebuild anything.
    const std::uint64_t generation = layer.GeometryGeneration();

    layer.LithyGeoID = 7; // the table has four columns
    EXPECT_FALSE(layer.CreateIntervals(db.get()));
    EXPECT_FALSE(layer.LastError().isEmpty());
    // The interval of the successful call is still there, so the columns are checked before the
    // old contents are given up.
    EXPECT_EQ(layer.Intervals.size(), 1u);
    EXPECT_EQ(layer.GeometryGeneration(), generation);

    // A null table is refused the same way, with a message and without touching the intervals.
    EXPECT_FALSE(layer.CreateIntervals(nullptr));
    EXPECT_FALSE(layer.LastError().isEmpty());
    EXPECT_EQ(layer.Intervals.size(), 1u);
}

// Adds the anchor back to the vertex and measures horizontally from (x, y). z is ignored, so the
// result equals the tube's radius for vertical tubes only.
double DistanceFromAxis(const TubeVertex& v, const D3Point& anchor, double x, double y)
{
    return std::hypot(v.x + anchor.x - x, v.y + anchor.y - y);
}

TEST(DrillHoleLithologyLayerTest, TubesAreTenAcrossOnHoles400DeepAtTwoAndAHalfPercent)
{
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    // Set directly, without a table. The interval is 50 long, from depth 100 to 150, which gives
    // the pattern repeat checked below.
    layer.Intervals = {{QStringLiteral("SST"), {{3000, 4000, -100, 100}, {3000, 4000, -150, 150}},
                        {{0, 0, -50}, {0, 0, -50}}}};
    layer.BuildGeometry();
    const LithologyGeometry& g = layer.Geometry();
    // 400 × 2.5 / 100 = 10 across. DH1, only 50 deep, would give a radius of 0.625 if the deepest
    // trace were not the one that counts.
    EXPECT_FLOAT_EQ(layer.TubeRadius(), 5.0f);
    EXPECT_FLOAT_EQ(g.radius, 5.0f);
    ASSERT_EQ(g.intervalCount.size(), 1u);
    // Two caps of 12, two rings of 13.
    ASSERT_EQ(g.intervalCount[0], 2u * 12 + 2u * 13);
    for (std::uint32_t v = g.intervalFirst[0]; v < g.intervalFirst[0] + g.intervalCount[0]; ++v)
        EXPECT_NEAR(DistanceFromAxis(g.mesh.vertices[v], g.anchor, 3000, 4000), 5.0, 1e-4);
    // The caps face up the hole at the top and down it at the bottom.
    EXPECT_FLOAT_EQ(g.mesh.vertices[0].nz, -1.0f);
    EXPECT_FLOAT_EQ(g.mesh.vertices[12].nz, 1.0f);
    // The pattern goes once around and repeats every circumference along the hole.
    const size_t ring0 = 24, ring1 = 24 + 13;
    // Vertex 12 of the ring lies where vertex 0 does but has s = 1, which lets the pattern close
    // without running backwards over the last side.
    EXPECT_FLOAT_EQ(g.mesh.vertices[ring0 + 12].s, 1.0f);
    EXPECT_FLOAT_EQ(g.mesh.vertices[ring0].t, 0.0f);
    // The circumference is 31.416, so over 50 units the pattern repeats about 1.59 times.
    EXPECT_NEAR(g.mesh.vertices[ring1].t, 50.0 / (5.0 * 2.0 * 3.141592653589793), 1e-5);
    // One run: the entry of "SST"; 2 caps of 10 triangles, one segment of 24.
    ASSERT_EQ(g.mesh.runs.size(), 1u);
    // A run names the position in Patterns, here 0, and not the VeinVeinID of that entry, which is
    // 1.
    EXPECT_EQ(g.mesh.runs[0].pattern, 0);
    // 20 cap triangles and 24 side triangles, 132 indices.
    EXPECT_EQ(g.mesh.runs[0].indexCount, (2u * 10 + 24u) * 3);
    EXPECT_EQ(g.mesh.indices.size(), size_t(g.mesh.runs[0].indexCount));
}

TEST(DrillHoleLithologyLayerTest, TrianglesAreGroupedByTheEntryThatDrawsThem)
{
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    // Becomes entry 3, after the three of SetUpLayer.
    layer.Patterns.push_back(Pattern("X", 11)); // no such picture: drawn untextured
    // A vertical interval 5 long whose top is at z; the different z keep the six tubes apart.
    auto interval = [](const char* code, double z) {
        return LithologyInterval{QString::fromUtf8(code), {{0, 0, z, 0}, {0, 0, z - 5, 5}}, {{0, 0, -5}, {0, 0, -5}}};
    };
    // The codes are spelled differently from the entries on purpose: "3.0" has to find "3", and
    // "sst" and "x" have to find "SST" and "X".
    layer.Intervals = {interval("3.0", 0), interval("sst", -10), interval("SH", -20), interval("3", -30),
                       interval("none", -40), interval("x", -50)};
    layer.BuildGeometry();
    const LithologyGeometry& g = layer.Geometry();
    // "SH" is not drawn (VeinstrDraw 0) and "none" has no entry.
    const std::vector<std::uint32_t> counts = {50, 50, 0, 50, 0, 50};
    // Intervals that are not drawn keep an entry with 0 vertices, so positions here still match
    // those in Intervals.
    EXPECT_EQ(g.intervalCount, counts);
    const std::vector<TubeRun>& runs = g.mesh.runs;
    // Runs follow the order of the entries, not of the intervals: "3.0" comes first in the layer,
    // yet SST has the first run. Entry 2, "SH", gets no run at all.
    ASSERT_EQ(runs.size(), 3u);
    const std::uint32_t perInterval = (2 * 10 + 24) * 3;
    EXPECT_EQ(runs[0].pattern, 0); // SST
    EXPECT_EQ(runs[0].indexCount, perInterval);
    EXPECT_EQ(runs[1].pattern, 1); // 3, twice
    EXPECT_EQ(runs[1].indexCount, 2 * perInterval);
    EXPECT_EQ(runs[2].pattern, 3); // X
    // Runs lie end to end in the index array, so together they cover its 4 × 132 indices.
    EXPECT_EQ(runs[1].firstIndex, runs[0].firstIndex + runs[0].indexCount);
    EXPECT_EQ(g.mesh.indices.size(), size_t(4 * perInterval));
    // Every index of a run names a vertex of an interval of that entry.
    for (std::uint32_t i = runs[1].firstIndex; i < runs[1].firstIndex + runs[1].indexCount; ++i) {
        const std::uint32_t v = g.mesh.indices[i];
        const bool inFirst = v >= g.intervalFirst[0] && v < g.intervalFirst[0] + 50;
        const bool inFourth = v >= g.intervalFirst[3] && v < g.intervalFirst[3] + 50;
        ASSERT_TRUE(inFirst || inFourth) << v;
    }
}

// Enough intervals that the arrays are filled by several threads into
// memory touched by several: every interval still gets exactly its own tube.
TEST(DrillHoleLithologyLayerTest, ManyIntervalsBuildTheSameTubeEach)
{
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    const int count = 12000; // 600,000 vertices, 21 MB
    for (int i = 0; i < count; ++i) {
        // Axes lie on a grid one unit apart, 100 to a row, and the top cycles through 0 to 6.
        // Interval 250, for example, stands at x 3050, y 4002 with its top at depth 5. A tube
        // written into a neighbour's place would be off by a whole unit, far more than the
        // tolerance below.
        const double x = 3000 + i % 100, y = 4000 + i / 100, top = i % 7;
        layer.Intervals.push_back({QStringLiteral("SST"), {{x, y, -top, top}, {x, y, -top - 5, top + 5}},
                                   {{0, 0, -5}, {0, 0, -5}}});
    }
    layer.BuildGeometry();
    const LithologyGeometry& g = layer.Geometry();
    ASSERT_EQ(g.VertexCount(), size_t(count) * 50);
    ASSERT_EQ(g.mesh.indices.size(), size_t(count) * (2 * 10 + 24) * 3);
    for (int i = 0; i < count; ++i) {
        const double x = 3000 + i % 100, y = 4000 + i / 100;
        // Offsets must follow the order of the intervals, whichever thread fills which part.
        ASSERT_EQ(g.intervalFirst[size_t(i)], std::uint32_t(i) * 50);
        for (std::uint32_t v = g.intervalFirst[size_t(i)]; v < g.intervalFirst[size_t(i)] + 50; ++v)
            ASSERT_NEAR(DistanceFromAxis(g.mesh.vertices[v], g.anchor, x, y), 5.0, 1e-3) << i;
    }
    // The triangles of interval i name its own vertices only.
    const std::uint32_t perInterval = (2 * 10 + 24) * 3;
    // All intervals use one entry, so their triangles stay in interval order. Index k belongs to
    // interval k / 132 and a vertex v to interval v / 50; index 132, for instance, has to name one
    // of the vertices 50 to 99.
    for (size_t k = 0; k < g.mesh.indices.size(); ++k)
        ASSERT_EQ(g.mesh.indices[k] / 50, std::uint32_t(k / perInterval)) << k;
}

TEST(DrillHoleLithologyLayerTest, PatternRepeatFollowsTheZoomInHalves)
{
    // repeat is what the zoom gives; used is what is left after the lower limit of 1.
    struct ZoomCase {
        float zoom, repeat, used;
    };
    // The zoom is rounded down to a multiple of 0.5, so 1.3 gives 1.0 and 2.2 gives 2.0, while 2.5
    // stays as it is. Results below 1, such as 0.5 and 0, are then raised to 1, which also keeps a
    // repeat of zero from being used.
    const ZoomCase cases[] = {{0.55f, 0.5f, 1.0f}, {1.3f, 1.0f, 1.0f}, {2.2f, 2.0f, 2.0f}, {2.5f, 2.5f, 2.5f},
                              {0.2f, 0.0f, 1.0f}};
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_FLOAT_EQ(C3DDrillHoleLithology::PatternRepeatForZoom(c.zoom), c.repeat);
        EXPECT_FLOAT_EQ(C3DDrillHoleLithology::EffectivePatternRepeat(c.repeat), c.used);
    }
}

// ---- the map record ----

QByteArray Store(zr::scene3d::C3DLayer& layer)
{
    // Declared before the buffer that writes into it through a pointer, so it outlives both the
    // buffer and the archive.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    layer.Serialize(ar);
    return bytes;
}

void Load(zr::scene3d::C3DLayer& layer, QByteArray bytes)
{
    // Reads from the by-value copy, so the caller's record can be loaded again.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // A failure here ends the helper alone and is recorded for the test that called it. No byte
    // may remain, or the reader and the record disagree on the layout.
    ASSERT_TRUE(layer.Serialize(ar));
    EXPECT_EQ(ar.BytesLeft(), 0);
}

TEST(DrillHoleLithologyLayerTest, RecordRoundTrips)
{
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 5.0, 20.0, "SST"}, {"DH2", 100.0, 150.0, "3"}}}});
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    layer.Name = QStringLiteral("litho_Drillhole Lithology");
    // Coordinates that floats could not keep.
    layer.Traces[1] = VerticalTrace("DH2", 512345.125, 4123456.375, 400);
    ASSERT_TRUE(layer.CreateIntervals(db.get()));
    ASSERT_EQ(layer.Intervals.size(), 2u);

    C3DDrillHoleLithology read;
    Load(read, Store(layer));
    EXPECT_EQ(read.Name, layer.Name);
    EXPECT_EQ(read.LayerType, 14);
    EXPECT_EQ(read.LithyID, 0);
    EXPECT_EQ(read.LithyFrom, 1);
    EXPECT_EQ(read.LithyTo, 2);
    EXPECT_EQ(read.LithyGeoID, 3);
    EXPECT_EQ(read.LithyDiameter, 2.5);
    EXPECT_EQ(read.Extent, layer.Extent);
    EXPECT_EQ(read.Patterns, layer.Patterns);
    ASSERT_EQ(read.Traces.size(), layer.Traces.size());
    // Compared for exact equality, since doubles written and read whole must come back bit for
    // bit.
    for (size_t t = 0; t < read.Traces.size(); ++t) {
        EXPECT_EQ(read.Traces[t].HoleID, layer.Traces[t].HoleID);
        ASSERT_EQ(read.Traces[t].Points.size(), layer.Traces[t].Points.size());
        for (size_t j = 0; j < read.Traces[t].Points.size(); ++j) {
            EXPECT_EQ(read.Traces[t].Points[j].y, layer.Traces[t].Points[j].y);
            EXPECT_EQ(read.Traces[t].Points[j].depth, layer.Traces[t].Points[j].depth);
        }
    }
    ASSERT_EQ(read.Intervals.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.Intervals[i].Code, layer.Intervals[i].Code);
        ASSERT_EQ(read.Intervals[i].Points.size(), layer.Intervals[i].Points.size());
        for (size_t j = 0; j < read.Intervals[i].Points.size(); ++j) {
            EXPECT_EQ(read.Intervals[i].Points[j].x, layer.Intervals[i].Points[j].x);
            EXPECT_EQ(read.Intervals[i].Points[j].y, layer.Intervals[i].Points[j].y);
            EXPECT_EQ(read.Intervals[i].Directions[j].z, layer.Intervals[i].Directions[j].z);
        }
    }
    // Read from a file: nothing built until the first draw, which builds the same.
    EXPECT_EQ(read.GeometryGeneration(), 0u);
    // Stands in for the first draw. The inputs are identical after the round trip, so the vertices
    // must match exactly and not merely within a tolerance.
    read.BuildGeometry();
    ASSERT_EQ(read.Geometry().VertexCount(), layer.Geometry().VertexCount());
    for (size_t v = 0; v < read.Geometry().VertexCount(); ++v) {
        ASSERT_EQ(read.Geometry().mesh.vertices[v].x, layer.Geometry().mesh.vertices[v].x);
        ASSERT_EQ(read.Geometry().mesh.vertices[v].t, layer.Geometry().mesh.vertices[v].t);
    }
    EXPECT_EQ(read.Geometry().mesh.indices, layer.Geometry().mesh.indices);
    // Written again, the same bytes.
    EXPECT_EQ(Store(read), Store(layer));
}

// Versions 1.0.0 (floats, no draw flag) and 1.1.0 (floats, the flag) as
// the older program wrote them.
QByteArray OldRecord(std::int32_t traceCount = 1, bool withDrawFlag = false)
{
    // Written field by field, so it does not depend on the present writer. traceCount is just the
    // number claimed: one trace follows whatever it says, which the test of damaged records makes
    // use of.
    scene3d_test::RawBytes raw;
    raw.LayerRecord("3DLayer_1.0.0", "old", 14, 1.0f, 1, false);
    raw.Str(withDrawFlag ? "3DDrillHoleLithology_1.1.0" : "3DDrillHoleLithology_1.0.0");
    // The three depth and hole columns come first, then the diameter as a double, then the code
    // column.
    raw.Str("litho.zdb").I32(0).I32(1).I32(2).F64(2.5).I32(3);
    raw.I32(traceCount);
    // Each trace point is four floats: x, y, z and depth.
    raw.Str("DH1").I32(2).F32(512345.13f).F32(20.0f).F32(300.0f).F32(0.0f);
    raw.F32(512345.13f).F32(20.0f).F32(200.0f).F32(100.0f);
    // Two patterns, each with its id, the draw flag in 1.1.0 only, the name, the index and two
    // colours. The flag sits between other fields, so a reader that mistakes the version loses its
    // place from there on.
    raw.I32(2);
    raw.Str("SST");
    if (withDrawFlag)
        raw.I32(1);
    raw.Str("Sandstone").I32(1).I32(0x8080FF).I32(0xDCF0F0);
    raw.Str("GR");
    if (withDrawFlag)
        raw.I32(0);
    raw.Str("Granite").I32(0).I32(0xA6A6A6).I32(0xCED9DD);
    raw.I32(1);
    // One interval: the code, the number of points, and for each point the position, the depth and
    // the direction.
    raw.Str("SST").I32(2);
    raw.F32(512345.13f).F32(20.0f).F32(290.0f).F32(10.0f).F32(0.0f).F32(0.0f).F32(-100.0f);
    raw.F32(512345.13f).F32(20.0f).F32(280.0f).F32(20.0f).F32(0.0f).F32(0.0f).F32(-100.0f);
    return raw.Bytes();
}

TEST(DrillHoleLithologyLayerTest, OlderRecordsReadWithFloatsAndEveryPatternDrawn)
{
    C3DDrillHoleLithology read;
    Load(read, OldRecord());
    ASSERT_EQ(read.Patterns.size(), 2u);
    // Version 1.0.0 has no flag to read, so both entries must come out as drawn.
    EXPECT_EQ(read.Patterns[0].VeinstrDraw, 1);
    EXPECT_EQ(read.Patterns[1].VeinstrDraw, 1);
    EXPECT_EQ(read.Patterns[1].VeinstrCode, QStringLiteral("Granite"));
    EXPECT_EQ(read.Patterns[0].VeinVeinClr, 0x8080FFu);
    ASSERT_EQ(read.Traces.size(), 1u);
    // Compared with the widened float, because the decimal value itself is not representable in 32
    // bits.
    EXPECT_EQ(read.Traces[0].Points[0].x, double(512345.13f));
    ASSERT_EQ(read.Intervals.size(), 1u);
    EXPECT_EQ(read.Intervals[0].Points[1].depth, 20.0);
    EXPECT_EQ(read.Intervals[0].Directions[1].z, -100.0);

    // Written back as the newest version, which reads the same.
    C3DDrillHoleLithology again;
    // The second reading goes through the newest layout, so the values supplied for the missing
    // flag are now stored ones.
    Load(again, Store(read));
    EXPECT_EQ(again.Patterns, read.Patterns);
    EXPECT_EQ(again.Traces[0].Points[0].x, read.Traces[0].Points[0].x);

    // 1.1.0 carries the flag: Granite is not drawn.
    C3DDrillHoleLithology flagged;
    Load(flagged, OldRecord(1, true));
    ASSERT_EQ(flagged.Patterns.size(), 2u);
    EXPECT_EQ(flagged.Patterns[0].VeinstrDraw, 1);
    EXPECT_EQ(flagged.Patterns[1].VeinstrDraw, 0);
    // The last field of the last pattern: it comes out right only if the flag was read for both
    // entries.
    EXPECT_EQ(flagged.Patterns[1].VeinBackClr, 0xCED9DDu);
    EXPECT_EQ(flagged.Intervals.size(), 1u);
}

TEST(DrillHoleLithologyLayerTest, DamagedRecordsAreRefusedBeforeAllocating)
{
    C3DDrillHoleLithology good;
    SetUpLayer(good);
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 5.0, 20.0, "SST"}}}});
    ASSERT_TRUE(good.CreateIntervals(db.get()));
    // A record of the newest version, so that the truncated case covers that layout and the other
    // cases the oldest.
    const QByteArray stored = Store(good);

    QByteArray otherName = OldRecord();
    // The replacement changes one letter and keeps the length, so the rest of the record stays
    // intact and the name alone is wrong.
    otherName.replace("3DDrillHoleLithology_1.0.0", "3DDrillHoleLithologX_1.0.0");
    QByteArray newer = OldRecord();
    newer.replace("3DDrillHoleLithology_1.0.0", "3DDrillHoleLithology_1.3.0");
    // The record contains one trace. A claim of 2147483647 has to be checked against the bytes
    // left before any memory is reserved, and -1 must not turn into a huge unsigned size. The
    // truncated record loses its last 9 bytes, more than one double.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a count far beyond the bytes", OldRecord(std::numeric_limits<std::int32_t>::max())},
        {"a negative count", OldRecord(-1)},
        {"another class", otherName},
        {"a newer version", newer},
        {"cut short", stored.left(stored.size() - 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C3DDrillHoleLithology read;
        // Put in before reading, so that a layer changed halfway through a failed read can be told
        // from an untouched one.
        read.Patterns = {Pattern("KEEP", 2)};
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        try {
            read.Serialize(ar);
            // Even a return value of false counts as a failure here: the refusal has to arrive as
            // an exception.
            ADD_FAILURE() << "read without complaint";
        } catch (const CArchiveException& e) {
            // Which of the two is thrown depends on whether the damage is noticed as a wrong value
            // or as missing bytes.
            EXPECT_TRUE(e.m_cause == CArchiveException::badSchema || e.m_cause == CArchiveException::endOfFile);
        }
        // Nothing of the record was kept.
        ASSERT_EQ(read.Patterns.size(), 1u);
        EXPECT_EQ(read.Patterns[0].VeinID, QStringLiteral("KEEP"));
        EXPECT_TRUE(read.Intervals.empty());
    }
}

TEST(DrillHoleLithologyLayerTest, ReplaceContentsKeepsTheLayersOwnPlace)
{
    auto db = MakeTable(kColumns, {TableLine{{{"DH1", 5.0, 20.0, "SST"}, {"DH2", 100.0, 150.0, "3"}}}});
    C3DDrillHoleLithology layer;
    SetUpLayer(layer);
    layer.Name = QStringLiteral("shown");
    // Opacity, zScale and the name are set here and left alone in built, so the checks below can
    // tell whose values survived.
    layer.Opacity = 0.5f;
    layer.zScale = 3.0f;
    ASSERT_TRUE(layer.CreateIntervals(db.get()));
    const std::uint64_t generation = layer.GeometryGeneration();

    C3DDrillHoleLithology built;
    SetUpLayer(built);
    // A different diameter and one pattern fewer mark the contents that should arrive: 5.0 and two
    // entries.
    built.LithyDiameter = 5.0;
    built.Patterns.pop_back();
    ASSERT_TRUE(built.CreateIntervals(db.get()));
    // Taken before the move, because the arrays of built must not be relied on afterwards.
    const size_t vertices = built.Geometry().VertexCount();
    const float firstX = built.Geometry().mesh.vertices.at(0).x;

    layer.ReplaceContents(std::move(built));
    EXPECT_EQ(layer.Name, QStringLiteral("shown"));
    EXPECT_EQ(layer.Opacity, 0.5f);
    EXPECT_EQ(layer.zScale, 3.0f);
    EXPECT_EQ(layer.LithyDiameter, 5.0);
    EXPECT_EQ(layer.Patterns.size(), 2u);
    EXPECT_EQ(layer.Intervals.size(), 2u);
    // The count has to rise above the layer's own earlier value. Copying it from built would not
    // do, as built has been through a single build too and could show the same number.
    EXPECT_GT(layer.GeometryGeneration(), generation);
    EXPECT_EQ(layer.Geometry().VertexCount(), vertices);
    // The arrays come from built: its 5 % diameter gives radius 10 instead of 5, so the first
    // vertex tells the new tubes from the old.
    EXPECT_EQ(layer.Geometry().mesh.vertices.at(0).x, firstX);
}

} // namespace lithology_layer_test
