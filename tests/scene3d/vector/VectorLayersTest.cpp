// The vector body and vector surface layers without GL: what CreateBodies
// and CreateSurfaces build with and without interpolation, the empty
// extent, the archives of every version (and the refused ones), damaged
// counts, labels sharing textures, and the draw arrays at survey
// coordinates.
#include "scene3d/vector/C3DVectorBody.h"
#include "scene3d/vector/C3DVectorPlane.h"
#include "scene3d/vector/VectorBodyAlg.h"

#include "../../common/ArchiveBytes.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace zr::scene3d;

namespace {

// A square section of side 10 in the plane y = y, shifted by (dx, dz).
VectorBodySection LayerSquareSection(const QString& id, double y, double dx = 0, double dz = 0)
{
    // The corners run once round the square and the first is not repeated at the end, so the ring
    // closes by implication and a section has exactly four vertices. With y = 50, dx = 2 and dz =
    // 1 the section covers x from 2 to 12 and z from 1 to 11, which is what the extent checks
    // count on.
    VectorBodySection s;
    s.SectionId = id;
    s.SectionMap = QStringLiteral("Map");
    s.Source = QStringLiteral("Sec_") + id;
    s.Vertices = {{dx, y, dz}, {dx + 10, y, dz}, {dx + 10, y, dz + 10}, {dx, y, dz + 10}};
    return s;
}

// Taking the sections by value lets a test pass a braced list or a vector it goes on using; only
// the parameter is moved from.
VectorBody LayerBodyOf(const QString& name, int color, std::vector<VectorBodySection> sections)
{
    return VectorBody{name, color, std::move(sections)};
}

// The triangles CreateBodies makes for one section's cap.
std::size_t LayerCapTriangles(const VectorBodySection& s)
{
    // Runs the algorithm class directly on the section's vertices, first flattening them to a
    // plane and then splitting the outline into index triples, three indices to a triangle. Tests
    // compare layers with this count instead of a fixed number, so they still hold if the
    // triangulation comes to cut a polygon differently.
    const CVectorBodyAlg alg;
    std::vector<VectorPoint2D> projected;
    std::vector<std::int32_t> triples;
    alg.ProjectToDominantPlane(s.Vertices, projected);
    alg.Triangulate(projected, triples);
    return triples.size() / 3;
}

// Gives the number of point pairs the joining step makes between two sections. A closed polygon
// join yields one wall quad for each pair, since the last pair connects back to the first; an open
// polyline join yields one quad fewer than pairs, so 2 pairs make 1 quad.
std::size_t LayerJoinedLength(const VectorBodySection& a, const VectorBodySection& b, bool polygons)
{
    const CVectorBodyAlg alg;
    std::vector<D3Point> pa, pb;
    if (polygons)
        alg.JoinPolygons(a.Vertices, b.Vertices, pa, pb);
    else
        alg.JoinPolylines(a.Vertices, b.Vertices, pa, pb);
    return pa.size();
}

// Exact comparison without a tolerance: it suits coordinates that are copied or stored as doubles,
// not results of arithmetic that may round.
bool LayerSamePoint(const D3Point& a, const D3Point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Writes the layer base and then the vector record of an older (or newer)
// version by hand, as older programs wrote it.
QByteArray LayerHandWrittenRecord(int layerType, const QString& tag, bool discarded, bool outlines)
{
    // The field order here is the file format itself, so a change in it breaks the byte offsets
    // worked out in RefusedAndDamagedRecords as well as the values the version checks expect.
    return zrtest::StoreBytes([&](CArchive& ar) {
        C3DLayer base(layerType);
        base.Name = QStringLiteral("Old");
        base.Extent = D3DBox(10, 0, 10, 0, 10, 0);
        base.Serialize(ar);
        // The tag names both the layer kind and the version, and the two integers after it take 8
        // bytes before the body count.
        ar << tag << std::int32_t(0) << std::int32_t(0);
        // One body: the count, its name, its colour and then its section count. The section
        // follows with three strings and its vertex count.
        ar << std::int32_t(1) << QStringLiteral("Body") << std::int32_t(255) << std::int32_t(1);
        ar << QStringLiteral("P1") << QStringLiteral("Map") << QStringLiteral("Sec") << std::int32_t(3);
        for (int v = 0; v < 3; ++v) {
            // Some versions hold two more doubles ahead of each vertex, which the reader has to
            // skip. The values are negative so that a reader which fails to skip them gets
            // coordinates that cannot pass for the expected ones.
            if (discarded)
                ar << -1.0 << -2.0;
            // Vertex v is (v, 2v, 3v), so the last one, v = 2, must come back as (2, 4, 6).
            ar << double(v) << double(v * 2) << double(v * 3);
        }
        // One triangle: its count, its colour and twelve doubles counting up from 0. The first
        // nine are the corners and the last three, 9, 10 and 11, the normal.
        ar << std::int32_t(1) << std::int32_t(255);
        for (int d = 0; d < 12; ++d)
            ar << double(d);
        ar << std::int32_t(0); // quads
        if (outlines) {
            // One outline of colour 7 with two vertices, (100, 101, 102) and (103, 104, 105). With
            // its three integers and six doubles this block is 60 bytes long and ends the record.
            ar << std::int32_t(1) << std::int32_t(7) << std::int32_t(2);
            for (int d = 0; d < 6; ++d)
                ar << double(d + 100);
        }
    });
}

} // namespace

TEST(VectorLayers, NewLayersAreEmptyAndReportNoVolume)
{
    C3DVectorBody body;
    C3DVectorPlane plane;
    EXPECT_EQ(body.LayerType, 16);
    EXPECT_EQ(plane.LayerType, 17);
    // The plane is a kind of body, so one loop can check both through the base pointer. The build
    // call is chosen by address, because each class has its own method for it.
    for (C3DVectorBody* layer : {&body, static_cast<C3DVectorBody*>(&plane)}) {
        EXPECT_EQ(layer->ShowLabels, 0);
        EXPECT_EQ(layer->EstimateVolume(), 4294967295.0);
        layer->Interpolate = 1;
        if (layer == &body)
            body.CreateBodies();
        else
            plane.CreateSurfaces();
        // D3DBox takes the maximum before the minimum on each axis. With no bodies the maximum
        // stays at -3.4e38 and the minimum at 3.4e38, an inverted box that the first real point
        // would replace on both sides.
        EXPECT_EQ(layer->Extent, D3DBox(-3.4e38, 3.4e38, -3.4e38, 3.4e38, -3.4e38, 3.4e38));
        EXPECT_TRUE(layer->Triangles.empty() && layer->Quads.empty() && layer->Outlines.empty());
    }
}

TEST(VectorLayers, BodiesWithAndWithoutInterpolation)
{
    const std::vector<VectorBodySection> three{LayerSquareSection(QStringLiteral("A"), 0),
                                               LayerSquareSection(QStringLiteral("B"), 50, 2, 1),
                                               LayerSquareSection(QStringLiteral("C"), 100, -3, 4)};
    {
        // One section: capped once, no walls.
        C3DVectorBody layer;
        layer.Interpolate = 1;
        layer.Bodies = {LayerBodyOf(QStringLiteral("One"), 0x0000ff, {three[0]})};
        EXPECT_EQ(layer.CreateBodies(), 1);
        EXPECT_EQ(layer.Triangles.size(), LayerCapTriangles(three[0]));
        EXPECT_GT(layer.Triangles.size(), 0u);
        EXPECT_TRUE(layer.Quads.empty());
        EXPECT_TRUE(layer.Outlines.empty());
    }
    {
        // Three sections: caps on the first and last, two closed rings.
        C3DVectorBody layer;
        layer.Interpolate = 1;
        layer.Bodies = {LayerBodyOf(QStringLiteral("Three"), 0x00ff00, three)};
        layer.CreateBodies();
        EXPECT_EQ(layer.Triangles.size(), LayerCapTriangles(three[0]) + LayerCapTriangles(three[2]));
        // Only neighbouring sections are joined, A with B and B with C, so the walls number n1 +
        // n2 and the middle section gets no cap.
        const std::size_t n1 = LayerJoinedLength(three[0], three[1], true), n2 = LayerJoinedLength(three[1], three[2], true);
        ASSERT_GT(n1, 0u);
        ASSERT_EQ(layer.Quads.size(), n1 + n2);
        // The comma expression moves first on before ring is incremented, so it still adds the
        // length of the ring just finished: after ring 0, first is n1, the index of the second
        // ring's first quad.
        for (std::size_t ring = 0, first = 0; ring < 2; first += ring == 0 ? n1 : n2, ++ring) {
            const std::size_t n = ring == 0 ? n1 : n2;
            for (std::size_t i = 0; i < n; ++i) {
                const VectorQuad& q = layer.Quads[first + i];
                // Quad 0 is compared with the last quad of its own ring, which is where the
                // closing is tested. In a quad P[0] and P[3] lie on the nearer section, P[1] and
                // P[2] on the next one.
                const VectorQuad& before = layer.Quads[first + (i == 0 ? n - 1 : i - 1)];
                // Each quad starts where the one before ended: the ring closes.
                EXPECT_TRUE(LayerSamePoint(q.P[0], before.P[3]) && LayerSamePoint(q.P[1], before.P[2]));
                EXPECT_EQ(q.Color, 0x00ff00);
            }
        }
        EXPECT_TRUE(layer.Outlines.empty());
        // Each limit comes from a different section: x reaches 12 in B and -3 in C, z reaches 14
        // in C and 0 in A, and y runs from A at 0 to C at 100.
        EXPECT_EQ(layer.Extent, D3DBox(12, -3, 100, 0, 14, 0));
    }
    {
        // Off: every section capped and outlined, no walls.
        C3DVectorBody layer;
        layer.Interpolate = 0;
        layer.Bodies = {LayerBodyOf(QStringLiteral("Off"), 0xff0000, three)};
        layer.CreateBodies();
        EXPECT_EQ(layer.Triangles.size(),
                  LayerCapTriangles(three[0]) + LayerCapTriangles(three[1]) + LayerCapTriangles(three[2]));
        EXPECT_TRUE(layer.Quads.empty());
        ASSERT_EQ(layer.Outlines.size(), 3u);
        // An outline keeps the section's four corners without repeating the first.
        EXPECT_EQ(layer.Outlines[1].Vertices.size(), 4u);
        EXPECT_EQ(layer.Outlines[1].Color, 0xff0000);
    }
}

TEST(VectorLayers, SurfacesWithAndWithoutInterpolation)
{
    // Open polylines of two vertices, with the map and source strings left empty, since the
    // surface build under test depends on the vertices.
    VectorBodySection a{QStringLiteral("L1"), {}, {}, {{0, 0, 0}, {10, 0, 0}}};
    VectorBodySection b{QStringLiteral("L2"), {}, {}, {{0, 50, 5}, {10, 50, 5}}};
    {
        C3DVectorPlane layer;
        layer.Interpolate = 1;
        layer.Bodies = {LayerBodyOf(QStringLiteral("One"), 1, {a})};
        layer.CreateSurfaces();
        // A lone polyline has nothing to be joined to and, unlike a body's single section, gets no
        // cap. With interpolation on it gets no outline either, so the layer has nothing to draw.
        EXPECT_TRUE(layer.Quads.empty() && layer.Outlines.empty() && layer.Triangles.empty());
    }
    {
        // Two polylines of two vertices each: one quad from the end pairs.
        C3DVectorPlane layer;
        layer.Interpolate = 1;
        layer.Bodies = {LayerBodyOf(QStringLiteral("Two"), 2, {a, b})};
        layer.CreateSurfaces();
        ASSERT_EQ(LayerJoinedLength(a, b, false), 2u);
        ASSERT_EQ(layer.Quads.size(), 1u);
        EXPECT_TRUE(layer.Triangles.empty());
        // The corners go out along the first pair and back along the second: start of a, start of
        // b, end of b, end of a. Swapping two of them would twist the quad.
        EXPECT_TRUE(LayerSamePoint(layer.Quads[0].P[0], a.Vertices[0]));
        EXPECT_TRUE(LayerSamePoint(layer.Quads[0].P[1], b.Vertices[0]));
        EXPECT_TRUE(LayerSamePoint(layer.Quads[0].P[2], b.Vertices[1]));
        EXPECT_TRUE(LayerSamePoint(layer.Quads[0].P[3], a.Vertices[1]));
    }
    {
        C3DVectorPlane layer;
        layer.Interpolate = 0;
        layer.Bodies = {LayerBodyOf(QStringLiteral("Off"), 3, {a, b})};
        layer.CreateSurfaces();
        EXPECT_TRUE(layer.Quads.empty());
        ASSERT_EQ(layer.Outlines.size(), 2u);
        EXPECT_EQ(layer.Outlines[0].Color, 3);
    }
}

TEST(VectorLayers, ArchiveRoundTripAndEveryReadVersion)
{
    C3DVectorBody written;
    written.Name = QStringLiteral("Vector Body_A");
    written.Interpolate = 1;
    written.Smoothing = 0;
    written.Bodies = {LayerBodyOf(QStringLiteral("Ore"), 0x123456,
                             {LayerSquareSection(QStringLiteral("A"), 0), LayerSquareSection(QStringLiteral("B"), 30, 1, 1)})};
    written.CreateBodies();
    const QByteArray bytes = zrtest::StoreBytes([&](CArchive& ar) { written.Serialize(ar); });
    C3DVectorBody read;
    // Set to 1 beforehand so that the 0 expected after loading has to come from Serialize and not
    // from the value a new layer starts with.
    read.ShowLabels = 1;
    zrtest::LoadBytes(bytes, [&](CArchive& ar) { EXPECT_TRUE(read.Serialize(ar)); });
    EXPECT_EQ(read.Name, written.Name);
    EXPECT_EQ(read.Interpolate, 1);
    EXPECT_EQ(read.Smoothing, 0);
    EXPECT_EQ(read.ShowLabels, 0);
    ASSERT_EQ(read.Bodies.size(), 1u);
    ASSERT_EQ(read.Bodies[0].Sections.size(), 2u);
    EXPECT_EQ(read.Bodies[0].Sections[1].Source, QStringLiteral("Sec_B"));
    EXPECT_TRUE(LayerSamePoint(read.Bodies[0].Sections[1].Vertices[2], written.Bodies[0].Sections[1].Vertices[2]));
    ASSERT_EQ(read.Triangles.size(), written.Triangles.size());
    ASSERT_EQ(read.Quads.size(), written.Quads.size());
    // Compared as raw bytes, which is stricter than ==: a coordinate that came back as -0.0
    // instead of 0.0 would count as a difference.
    for (std::size_t i = 0; i < read.Quads.size(); ++i)
        EXPECT_EQ(std::memcmp(&read.Quads[i].P, &written.Quads[i].P, sizeof(D3Point) * 8), 0);
    // Written again, the same bytes.
    EXPECT_EQ(zrtest::StoreBytes([&](CArchive& ar) { read.Serialize(ar); }), bytes);

    // Each version is described by two switches of the record: 1.0.0 has the extra doubles and no
    // outlines, 1.1.0 has both, and 1.2.0 has outlines alone. The last tag is in lower case
    // because the reader must accept it without regard to case.
    const struct {
        const char* what;
        QString tag;
        bool discarded, outlines;
        std::size_t outlineCount;
    } versions[] = {
        {"1.0.0", QStringLiteral("3DVectorBody_1.0.0"), true, false, 0},
        {"1.1.0", QStringLiteral("3DVectorBody_1.1.0"), true, true, 1},
        {"1.2.0", QStringLiteral("3dvectorbody_1.2.0"), false, true, 1},
    };
    for (const auto& v : versions) {
        C3DVectorBody layer;
        zrtest::LoadBytes(LayerHandWrittenRecord(16, v.tag, v.discarded, v.outlines),
                          [&](CArchive& ar) { EXPECT_TRUE(layer.Serialize(ar)) << v.what; });
        ASSERT_EQ(layer.Bodies.size(), 1u) << v.what;
        ASSERT_EQ(layer.Bodies[0].Sections[0].Vertices.size(), 3u) << v.what;
        EXPECT_TRUE(LayerSamePoint(layer.Bodies[0].Sections[0].Vertices[2], D3Point{2, 4, 6})) << v.what;
        ASSERT_EQ(layer.Triangles.size(), 1u) << v.what;
        EXPECT_TRUE(LayerSamePoint(layer.Triangles[0].Normal, D3Point{9, 10, 11})) << v.what;
        ASSERT_EQ(layer.Outlines.size(), v.outlineCount) << v.what;
        if (v.outlineCount)
            EXPECT_TRUE(LayerSamePoint(layer.Outlines[0].Vertices[1], D3Point{103, 104, 105})) << v.what;
    }
}

TEST(VectorLayers, RefusedAndDamagedRecords)
{
    // Returns what Serialize returned and lets an exception pass through to the caller, so a test
    // can tell the two kinds of refusal apart. It takes the base class, and a plane passed in
    // still reads its own tags.
    const auto loadBody = [](const QByteArray& bytes, C3DVectorBody& layer) {
        bool result = true;
        zrtest::LoadBytes(bytes, [&](CArchive& ar) { result = layer.Serialize(ar); });
        return result;
    };
    C3DVectorBody body;
    // These records are refused by returning false without an exception: the old graph tag in a
    // body, and a version newer than 1.2.0 in either layer. The plane then reads a 1.1.0 record
    // although it has just refused one.
    EXPECT_FALSE(loadBody(LayerHandWrittenRecord(16, QStringLiteral("3DVectorgraph_1.0.0"), true, false), body));
    EXPECT_FALSE(loadBody(LayerHandWrittenRecord(16, QStringLiteral("3DVectorBody_1.3.0"), false, true), body));
    C3DVectorPlane plane;
    EXPECT_FALSE(loadBody(LayerHandWrittenRecord(17, QStringLiteral("3DVectorPlane_1.3.0"), false, true), plane));
    EXPECT_TRUE(loadBody(LayerHandWrittenRecord(17, QStringLiteral("3DVectorPlane_1.1.0"), true, true), plane));

    // A tag that belongs to the other kind of layer throws badSchema instead of returning false.
    // The old graph tag is in both groups: a body turns it down quietly, a plane throws.
    const struct {
        const char* what;
        bool plane;
        QString tag;
    } wrong[] = {
        {"a plane's tag in a body", false, QStringLiteral("3DVectorPlane_1.2.0")},
        {"a body's tag in a plane", true, QStringLiteral("3DVectorBody_1.2.0")},
        {"the old name in a plane", true, QStringLiteral("3DVectorgraph_1.0.0")},
    };
    for (const auto& w : wrong) {
        C3DVectorBody b;
        C3DVectorPlane p;
        C3DVectorBody& layer = w.plane ? static_cast<C3DVectorBody&>(p) : b;
        try {
            // The layer type in the base record matches the layer being loaded, so the tag is the
            // one thing wrong and must be what causes the exception.
            loadBody(LayerHandWrittenRecord(w.plane ? 17 : 16, w.tag, false, true), layer);
            ADD_FAILURE() << w.what << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << w.what;
        }
    }

    // Counts beyond the bytes left throw before anything is allocated, and
    // the layer keeps what it held; so does a record cut short.
    C3DVectorBody kept;
    kept.Interpolate = 0;
    kept.Bodies = {LayerBodyOf(QStringLiteral("Kept"), 1, {LayerSquareSection(QStringLiteral("K"), 0)})};
    kept.CreateBodies();
    const QByteArray good = LayerHandWrittenRecord(16, QStringLiteral("3DVectorBody_1.2.0"), false, true);
    // The tag is 18 characters long and is followed by two 4-byte integers, so the body count
    // starts 26 bytes after the tag does.
    const int bodyCountAt = good.indexOf(QByteArray("3DVectorBody_1.2.0")) + 18 + 8;
    // A short string is stored as one length byte and its characters. From the body count it is 4
    // + 5 + 4 = 13 bytes to the section count, past the count, Body and the colour, and another 4
    // + 3 + 4 + 4 = 15 to the vertex count, past the section count, P1, Map and Sec. Fifty million
    // vertices of 24 bytes would need 1.2 GB.
    const struct {
        const char* what;
        int at;            // byte offset of an int32 to overwrite, -1: cut
        std::int32_t value;
    } damaged[] = {
        {"huge body count", bodyCountAt, 0x7fffffff},
        {"negative body count", bodyCountAt, -1},
        {"huge section count", bodyCountAt + 4 + 5 + 4, 100000000},
        {"huge vertex count", bodyCountAt + 4 + 5 + 4 + 4 + 3 + 4 + 4, 50000000},
        {"cut short", -1, 0},
    };
    for (const auto& d : damaged) {
        // Changing the copy detaches it from good, so each case starts again from the undamaged
        // record.
        QByteArray bytes = good;
        // Thirty bytes reach back into the six doubles of the final outline. The bodies, triangles
        // and quads before it are whole, so this load fails late and shows that nothing is handed
        // to the layer until the record has been read to its end.
        if (d.at < 0)
            bytes.chop(30);
        else
            std::memcpy(bytes.data() + d.at, &d.value, 4);
        try {
            loadBody(bytes, kept);
            ADD_FAILURE() << d.what << ": no exception";
        } catch (const CArchiveException&) {
        }
        ASSERT_EQ(kept.Bodies.size(), 1u) << d.what;
        EXPECT_EQ(kept.Bodies[0].Name, QStringLiteral("Kept")) << d.what;
        EXPECT_EQ(kept.Outlines.size(), 1u) << d.what;
        EXPECT_EQ(kept.Interpolate, 0) << d.what;
    }
}

TEST(VectorLayers, LabelsShareATexturePerExactText)
{
    // Two sections share the id P1 and the third differs in case alone. The text is the body's
    // name, a bar and the section id, so the first two need one texture and Ore|p1 needs its own.
    C3DVectorBody layer;
    layer.Interpolate = 0;
    layer.ShowLabels = 1;
    layer.Bodies = {LayerBodyOf(QStringLiteral("Ore"), 1,
                           {LayerSquareSection(QStringLiteral("P1"), 0), LayerSquareSection(QStringLiteral("P1"), 10),
                            LayerSquareSection(QStringLiteral("p1"), 20)})};
    layer.CreateBodies();
    ASSERT_EQ(layer.Labels.size(), 3u);
    EXPECT_EQ(layer.Labels[0].Text, QStringLiteral("Ore|P1"));
    EXPECT_EQ(layer.Labels[2].Text, QStringLiteral("Ore|p1"));
    // Centre of the x and y ranges, lowest z.
    EXPECT_EQ(layer.LabelAnchors()[1].x, 5.0);
    EXPECT_EQ(layer.LabelAnchors()[1].y, 10.0);
    EXPECT_EQ(layer.LabelAnchors()[1].z, 0.0);
    // Texture in a label is an index into LabelTextures, not an OpenGL name, so the sharing can be
    // checked without a context.
    ASSERT_EQ(layer.LabelTextures.size(), 2u);
    EXPECT_EQ(layer.Labels[0].Texture, 0);
    EXPECT_EQ(layer.Labels[1].Texture, 0);
    EXPECT_EQ(layer.Labels[2].Texture, 1);

    // Layers of a map show no labels.
    layer.ShowLabels = 0;
    // Labels change when the bodies are built again; the rebuild must also drop the three labels
    // left from the first build.
    layer.CreateBodies();
    EXPECT_TRUE(layer.Labels.empty());
}

TEST(VectorLayers, DrawArraysAreRelativeToTheLayerCorner)
{
    // The same body near the origin and at survey coordinates gives the
    // same float arrays: nothing is rounded at the size of the coordinates.
    const auto build = [](double ox, double oy, double oz) {
        auto layer = std::make_unique<C3DVectorBody>();
        layer->Interpolate = 1;
        std::vector<VectorBodySection> sections;
        for (int k = 0; k < 3; ++k) {
            // Steps of 0.37 and 0.11 have no exact binary form, so rounding would show. A float
            // near 512345 moves in steps of 0.03125, so 512345.37 would become 512345.375, an
            // error far above the 1e-5 allowed below.
            VectorBodySection s = LayerSquareSection(QString::number(k), oy + 20.0 * k, ox + 0.37 * k, oz + 0.11 * k);
            sections.push_back(s);
        }
        layer->Bodies = {LayerBodyOf(QStringLiteral("B"), 5, sections)};
        layer->CreateBodies();
        return layer;
    };
    const auto near = build(0, 0, 0);
    const auto far = build(512345, 4123456, 1000);
    const VectorDrawArrays& a = near->DrawArrays();
    const VectorDrawArrays& b = far->DrawArrays();
    // The anchor is the lowest corner of the extent. The sections shift towards larger x and y, so
    // the first one sets it, and the arrays hold offsets of at most a few tens from there.
    EXPECT_EQ(b.anchor.x, 512345.0);
    EXPECT_EQ(b.anchor.y, 4123456.0);
    ASSERT_EQ(a.quadVertices.size(), b.quadVertices.size());
    ASSERT_FALSE(a.quadVertices.empty());
    for (std::size_t i = 0; i < a.quadVertices.size(); ++i)
        EXPECT_NEAR(a.quadVertices[i], b.quadVertices[i], 1e-5) << i;
    ASSERT_EQ(a.triangleVertices.size(), b.triangleVertices.size());
}

TEST(VectorLayers, SceneReadsBothTypesBack)
{
    // Registration comes before the scene is loaded, because the scene has to turn the archived
    // records back into these two classes.
    RegisterVector3DLayers();
    Zr3DBase scene;
    auto body = std::make_unique<C3DVectorBody>();
    body->Name = QStringLiteral("Vector Body_S");
    body->Interpolate = 1;
    body->Bodies = {LayerBodyOf(QStringLiteral("Ore"), 1, {LayerSquareSection(QStringLiteral("A"), 0)})};
    body->CreateBodies();
    auto plane = std::make_unique<C3DVectorPlane>();
    plane->Name = QStringLiteral("Vector Surface_S");
    plane->Interpolate = 0;
    plane->Bodies = {LayerBodyOf(QStringLiteral("F"), 2, {VectorBodySection{QStringLiteral("L"), {}, {}, {{0, 0, 0}, {1, 1, 1}}}})};
    plane->CreateSurfaces();
    scene.AddLayer(std::move(body));
    scene.AddLayer(std::move(plane));
    const QByteArray bytes = zrtest::StoreBytes([&](CArchive& ar) { scene.Serialize(ar); });
    Zr3DBase read;
    zrtest::LoadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetLayerCount(), 2);
    // The lower-case name checks that FindLayer ignores case.
    auto* b = dynamic_cast<C3DVectorBody*>(read.FindLayer(QStringLiteral("vector body_s")));
    auto* p = dynamic_cast<C3DVectorPlane*>(read.FindLayer(QStringLiteral("Vector Surface_S")));
    ASSERT_TRUE(b && p);
    // The cast alone would also accept a plane, which derives from C3DVectorBody; the layer type
    // settles that this one is a body.
    EXPECT_EQ(b->LayerType, 16);
    // Nothing is built after loading, so the triangles and the outline counted here came out of
    // the archive.
    EXPECT_EQ(b->Triangles.size(), LayerCapTriangles(b->Bodies[0].Sections[0]));
    EXPECT_EQ(p->Outlines.size(), 1u);
}
