// The draped picture layer without GL: which control points it keeps, how
// it triangulates them, how it completes them with the picture's corners,
// how it reads registration files and pictures, and its record.
#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "scene3d/layers/Layers3D.h"
#include "scene3d/layers/ZrGCP.h"
#include "tests/scene3d/layers/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace loadimage_tests {

using zr::scene3d::C3DLoadImage;
using zr::scene3d::C3DMapReadError;
using zr::scene3d::DrapedImageMesh;
using zr::scene3d::GCPParam;
using zr::scene3d::GcpPixelRect;
using zr::scene3d::ImageVertex;
using zr::scene3d::TriangulateControlPoints;
using zr::scene3d::ZrGCP;

// Map position of a pixel: 10 m pixels, north up, the picture's top-left
// corner at (500000, 3500000).
GCPParam Tie(double column, double row, double z = 0)
{
    // Rows grow downwards while northing grows upwards, so y is subtracted: pixel (20, 10) lands
    // at x 500200, y 3499900. Because the mapping is exactly affine, tests can use Tie itself to
    // state where a fitted corner must fall.
    return {column, row, 500000 + 10 * column, 3500000 - 10 * row, z};
}

// A picture of four quadrants: red top left, green top right, blue bottom
// left, yellow bottom right.
QString WriteQuadrants(const QString& path, int w, int h)
{
    // The halves come from integer division, so a 4 x 2 picture has two columns on each side and
    // one row per colour band. With odd sizes the right and bottom parts would be the larger ones.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            image.setPixelColor(x, y, !bottom ? (right ? Qt::green : Qt::red) : (right ? Qt::yellow : Qt::blue));
        }
    // EXPECT is used because a gtest ASSERT can't return from a function with a value; the path is
    // therefore returned even when saving failed, and the caller's own checks then fail as well.
    EXPECT_TRUE(image.save(path));
    return path;
}

// Four bytes per pixel, all 255. The sizes are widened to size_t before multiplying, so the
// product isn't computed in int; 100 x 50 gives 20000 bytes.
std::vector<std::uint8_t> BlankPixels(int w, int h) { return std::vector<std::uint8_t>(size_t(w) * size_t(h) * 4, 255); }

TEST(LoadImageTriangulation, KeepsPointsOnTheRectangleAndDropsThoseBeyond)
{
    const int w = 200, h = 100;
    const GcpPixelRect rect{0, 0, w, h};
    struct Case {
        const char* what;
        GCPParam point;
        bool kept;
    } cases[] = {
        {"right edge", Tie(200, 50), true},
        {"bottom edge", Tie(100, 100), true},
        {"bottom right corner", Tie(200, 100), true},
        {"top left corner", Tie(0, 0), true},
        {"a pixel right of the picture", Tie(201, 50), false},
        {"a pixel below the picture", Tie(100, 101), false},
        {"a pixel left of the picture", Tie(-1, 50), false},
        {"a pixel above the picture", Tie(100, -1), false},
    };
    // Three points well inside come first and the probed one last, so a kept probe has vertex
    // index 3 and a dropped one leaves just three vertices. The far edges count as inside: column
    // 200 of a 200 pixel picture is kept, column 201 is not.
    for (const Case& c : cases) {
        const std::vector<GCPParam> points{Tie(10, 10), Tie(150, 20), Tie(60, 80), c.point};
        const DrapedImageMesh mesh = TriangulateControlPoints(points, rect, w, h);
        // ASSERT rather than EXPECT, since the checks below take the last vertex for the probed
        // point, which holds only when the count is right.
        ASSERT_EQ(mesh.vertices.size(), c.kept ? 4u : 3u) << c.what;
        if (c.kept) {
            const ImageVertex& v = mesh.vertices.back();
            // Texture coordinates are the pixel position divided by the picture size, so column
            // 200 of 200 gives u = 1. Row 0 gives v = 0; v isn't flipped.
            EXPECT_DOUBLE_EQ(v.u, c.point.column / w) << c.what;
            EXPECT_DOUBLE_EQ(v.v, c.point.row / h) << c.what;
            EXPECT_DOUBLE_EQ(v.y, c.point.y) << c.what;
            EXPECT_EQ(mesh.indices.size() % 3, 0u) << c.what;
            EXPECT_NE(std::find(mesh.indices.begin(), mesh.indices.end(), 3), mesh.indices.end())
                << c.what << ": the point is a corner of a triangle";
        }
    }
}

TEST(LoadImageTriangulation, CollinearPointsGiveNoTriangleButTheLayerIsBuilt)
{
    // The three points share the slope of one row per two columns, so they span no area although
    // they are distinct and all lie within the rectangle.
    const std::vector<GCPParam> line{Tie(0, 0), Tie(50, 25), Tie(100, 50)};
    const DrapedImageMesh mesh = TriangulateControlPoints(line, {0, 0, 100, 50}, 100, 50);
    EXPECT_EQ(mesh.vertices.size(), 3u);
    EXPECT_TRUE(mesh.indices.empty());

    C3DLoadImage layer;
    // Building from points succeeds even with no triangle to draw; only the index list stays
    // empty. BuildFromGCP is stricter: it fails for points on a line.
    ASSERT_TRUE(layer.BuildFromPoints(line, {0, 0, 100, 50}, 100, 50, BlankPixels(100, 50)));
    EXPECT_TRUE(layer.Indices.empty());
    EXPECT_EQ(layer.Pixels.size(), 100u * 50u * 4u) << "the picture is kept for its texture";
    // The extent comes from the points and not from triangles: column 0 gives 500000, and column
    // 100 gives 500000 + 10 * 100 = 501000.
    EXPECT_EQ(layer.Extent.minX, 500000);
    EXPECT_EQ(layer.Extent.maxX, 501000);
}

TEST(LoadImageTriangulation, PointsOnOnePixelMakeOneVertexAndTheFirstStandsForThem)
{
    // The second point repeats the first's pixel with another height.
    const std::vector<GCPParam> points{Tie(10, 10, 5), Tie(10, 10, 99), Tie(90, 10), Tie(50, 60)};
    const DrapedImageMesh mesh = TriangulateControlPoints(points, {0, 0, 100, 100}, 100, 100);
    EXPECT_EQ(mesh.vertices.size(), 4u) << "every kept point stays in the vertex list";
    // Two counts differ on purpose here: vertices holds all four kept points, while
    // triangulatedPoints counts the three distinct pixel positions.
    EXPECT_EQ(mesh.triangulatedPoints, 3);
    ASSERT_EQ(mesh.indices.size(), 3u);
    const std::set<std::int32_t> used(mesh.indices.begin(), mesh.indices.end());
    // Index 1, the repeated pixel with height 99, is missing, so the triangle takes height 5 from
    // the first point. Indices still refer to the full vertex list, which is why 2 and 3 aren't
    // renumbered.
    EXPECT_EQ(used, (std::set<std::int32_t>{0, 2, 3}));

    // Fewer than three distinct positions: no triangle.
    const std::vector<GCPParam> two{Tie(10, 10), Tie(10, 10), Tie(40, 40)};
    EXPECT_TRUE(TriangulateControlPoints(two, {0, 0, 100, 100}, 100, 100).indices.empty());
}

TEST(LoadImageTriangulation, NoPointInsideLeavesTheExtentInvalid)
{
    // The first point is left of and above the rectangle, the second is far beyond its right edge,
    // so nothing is left to give the extent a value.
    const DrapedImageMesh mesh = TriangulateControlPoints({Tie(-5, -5), Tie(500, 5)}, {0, 0, 100, 100}, 100, 100);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.extent.IsInvalid());
}

TEST(LoadImageBorder, CornersFollowTheAffineFitAndTheHeightsNearThem)
{
    ZrGCP gcp;
    // An exact affine map: the fit gives the corners exactly.
    std::vector<GCPParam> points{Tie(20, 10, 100), Tie(180, 15, 100), Tie(100, 90, 100), Tie(40, 70, 100)};
    // The list is extended in place: the given points keep indices 0 to 3 and the corners follow
    // as 4 to 7.
    ASSERT_TRUE(gcp.AddBorder_3D(points, {0, 0, 200, 100}));
    ASSERT_EQ(points.size(), 8u);
    // Corners are appended clockwise from the top left: top left, top right, bottom right, bottom
    // left. The checks below depend on this order.
    const GCPParam expected[4] = {Tie(0, 0, 100), Tie(200, 0, 100), Tie(200, 100, 100), Tie(0, 100, 100)};
    for (int i = 0; i < 4; ++i) {
        const GCPParam& corner = points[size_t(4 + i)];
        EXPECT_DOUBLE_EQ(corner.column, expected[i].column) << i;
        EXPECT_DOUBLE_EQ(corner.row, expected[i].row) << i;
        // Pixel positions are compared as doubles without an explicit tolerance, but map positions
        // come out of a fit on coordinates in the millions, so they get a small absolute
        // tolerance.
        EXPECT_NEAR(corner.x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(corner.y, expected[i].y, 1e-6) << i;
        EXPECT_NEAR(corner.z, 100.0, 1e-9) << i << ": every point is at 100 m";
    }

    // Heights by inverse distance: the corner next to a high point is high.
    std::vector<GCPParam> hill{Tie(5, 5, 500), Tie(195, 5, 0), Tie(100, 95, 0)};
    ASSERT_TRUE(gcp.AddBorder_3D(hill, {0, 0, 200, 100}));
    // With three given points the corners start at index 3. The top left corner is about 7 pixels
    // from the 500 m point and the others are over 130 away; plain 1/d weights would give about
    // 460 m there and about 17 m at the top right. Squared weights would pull the two further
    // apart, so the bounds hold for either.
    EXPECT_GT(hill[3].z, 400.0);
    EXPECT_LT(hill[4].z, 100.0);

    // A point already on a corner keeps it: that corner is not added again.
    std::vector<GCPParam> withCorner{Tie(0, 0, 7), Tie(180, 15), Tie(100, 90)};
    ASSERT_TRUE(gcp.AddBorder_3D(withCorner, {0, 0, 200, 100}));
    // Three given points plus the three corners that were missing. The given corner stays first
    // with its own height of 7.
    EXPECT_EQ(withCorner.size(), 6u);
    EXPECT_EQ(withCorner[0].z, 7.0);
}

TEST(LoadImageBorder, RefusesPointsThatCannotPlaceThePicture)
{
    ZrGCP gcp;
    struct Case {
        const char* what;
        std::vector<GCPParam> points;
        GcpPixelRect rect;
    } cases[] = {
        {"no point", {}, {0, 0, 100, 100}},
        {"two points", {Tie(0, 0), Tie(50, 50)}, {0, 0, 100, 100}},
        {"three on a line", {Tie(0, 0), Tie(50, 50), Tie(100, 100)}, {0, 0, 100, 100}},
        {"four on one pixel", {Tie(5, 5), Tie(5, 5), Tie(5, 5), Tie(5, 5)}, {0, 0, 100, 100}},
        {"an empty rectangle", {Tie(0, 0), Tie(50, 0), Tie(0, 50)}, {0, 0, 0, 100}},
        {"a point that is not a number", {Tie(0, 0), Tie(50, 0), {NAN, 5, 1, 1, 1}}, {0, 0, 100, 100}},
    };
    // The loop variable is a non-const reference because AddBorder_3D edits the list it is handed.
    // The point count alone doesn't decide: four points on one pixel are refused just like two
    // points, since neither fixes an affine map.
    for (Case& c : cases) {
        const std::vector<GCPParam> before = c.points;
        EXPECT_FALSE(gcp.AddBorder_3D(c.points, c.rect)) << c.what;
        // Only the sizes are compared. A NaN is unequal to itself, so a memberwise comparison
        // would fail for the last case even if the list were untouched.
        EXPECT_EQ(c.points.size(), before.size()) << c.what << ": the list is unchanged";
    }
}

// A registration file as a georeferencing tool writes it: CRLF lines, a
// comment, the picture's name in quotes, corner keys, an ordinary point with
// blanks and a tab after its commas, a lower-case key and a point without
// its height.
const QByteArray kToolGcp = "/ registration of quad.png\r\n"
                            "\"quad.png\"\r\n"
                            "\r\n"
                            "GCPLT=0,0,500000,3500000,120\r\n"
                            "GCPRT=40,0,500400,3500000,120\r\n"
                            "GCPRB=40,20,500400,3499800,80\r\n"
                            "GCPLB=0,20,500000,3499800,80\r\n"
                            "GCP1= 20,\t10, 500200, 3499900, 100\r\n"
                            "gcp2=10,5,500100,3499950\r\n";

TEST(LoadImageFiles, RegistrationFileOfAnotherToolLoadsUnchanged)
{
    zrtest::ScratchDir dir;
    const QString gcpPath = surfacetest::WriteText(dir.File(QStringLiteral("quad.gcp")), kToolGcp);
    ZrGCP gcp;
    ASSERT_TRUE(gcp.LoadGCP(gcpPath));
    // Points are expected in file order, corner keys and numbered keys alike. The lower-case key
    // is read like the others, and its missing fifth value becomes height 0.
    const std::vector<GCPParam> expected{{0, 0, 500000, 3500000, 120},  {40, 0, 500400, 3500000, 120},
                                         {40, 20, 500400, 3499800, 80}, {0, 20, 500000, 3499800, 80},
                                         {20, 10, 500200, 3499900, 100}, {10, 5, 500100, 3499950, 0}};
    EXPECT_EQ(gcp.ControlPoints, expected);

    C3DLoadImage layer;
    layer.GcpPath = gcpPath;
    layer.ImagePath = WriteQuadrants(dir.File(QStringLiteral("quad.png")), 40, 20);
    ASSERT_EQ(layer.BuildFromGCP(), 1) << layer.LastError().toStdString();
    EXPECT_TRUE(layer.LastError().isEmpty());
    // Four corner keys and two ordinary points make six vertices; corners added a second time
    // would make ten.
    EXPECT_EQ(layer.Vertices.size(), 6u) << "the corners are in the file: none is added";
    EXPECT_FALSE(layer.Indices.empty());
    EXPECT_EQ(layer.Indices.size() % 3, 0u);
    EXPECT_EQ(layer.ImageWidth, 40);
    EXPECT_EQ(layer.ImageHeight, 20);
    // The lowest height is the 0 of the point that has no height in the file, not the 80 of the
    // bottom corners.
    EXPECT_DOUBLE_EQ(layer.Extent.minZ, 0.0);
    EXPECT_DOUBLE_EQ(layer.Extent.maxY, 3500000.0);
}

TEST(LoadImageFiles, PicturePixelsAreBlueGreenRedAlphaTopRowFirst)
{
    zrtest::ScratchDir dir;
    ZrGCP gcp;
    ASSERT_TRUE(gcp.LoadImage(WriteQuadrants(dir.File(QStringLiteral("q.png")), 4, 2)));
    ASSERT_EQ(gcp.ImageWidth, 4);
    ASSERT_EQ(gcp.ImageHeight, 2);
    ASSERT_EQ(gcp.Pixels.size(), 32u);
    const auto at = [&](int x, int y) {
        // The first 4 is the picture's width, the second the bytes per pixel: pixel (3, 1) starts
        // at byte (1 * 4 + 3) * 4 = 28. Rows are packed without padding, as the size of 32 shows.
        const std::uint8_t* p = &gcp.Pixels[size_t(y * 4 + x) * 4];
        // QColor takes red, green, blue, alpha, so bytes 2, 1, 0, 3 are passed to undo the stored
        // order.
        return QColor(p[2], p[1], p[0], p[3]);
    };
    EXPECT_EQ(at(0, 0), QColor(Qt::red)) << "row 0 is the top row";
    EXPECT_EQ(at(3, 0), QColor(Qt::green));
    EXPECT_EQ(at(0, 1), QColor(Qt::blue));
    EXPECT_EQ(at(3, 1), QColor(Qt::yellow));
}

TEST(LoadImageFiles, FailedBuildNamesTheFileAndKeepsTheLayer)
{
    zrtest::ScratchDir dir;
    const QString picture = WriteQuadrants(dir.File(QStringLiteral("quad.png")), 40, 20);
    const QString good = surfacetest::WriteText(dir.File(QStringLiteral("quad.gcp")), kToolGcp);
    // Column and row are equal in each point, so all three lie on the diagonal. The picture of
    // this case is good, so the error has to name the registration file.
    const QString line = surfacetest::WriteText(dir.File(QStringLiteral("line.gcp")),
                                                "GCP1=0,0,0,0,0\nGCP2=10,10,10,10,0\nGCP3=20,20,20,20,0\n");
    const QString notPicture = surfacetest::WriteText(dir.File(QStringLiteral("text.png")), "not a picture");
    struct Case {
        const char* what;
        QString image, gcp, named;
    } cases[] = {
        {"missing registration file", picture, dir.File(QStringLiteral("none.gcp")), dir.File(QStringLiteral("none.gcp"))},
        {"missing picture", dir.File(QStringLiteral("none.png")), good, dir.File(QStringLiteral("none.png"))},
        {"damaged picture", notPicture, good, notPicture},
        {"points on a line", picture, line, line},
    };
    // Each case first builds a good layer and then fails on the same object; without that first
    // build there would be nothing to show that old data survives.
    for (const Case& c : cases) {
        C3DLoadImage layer;
        layer.ImagePath = picture;
        layer.GcpPath = good;
        ASSERT_EQ(layer.BuildFromGCP(), 1);
        const std::vector<ImageVertex> vertices = layer.Vertices;
        const std::vector<std::int32_t> indices = layer.Indices;
        layer.ImagePath = c.image;
        layer.GcpPath = c.gcp;
        EXPECT_EQ(layer.BuildFromGCP(), 0) << c.what;
        EXPECT_TRUE(layer.LastError().contains(c.named)) << c.what << ": " << layer.LastError().toStdString();
        EXPECT_EQ(layer.Vertices, vertices) << c.what << ": the old picture stays";
        EXPECT_EQ(layer.Indices, indices) << c.what;
        EXPECT_EQ(layer.Pixels.size(), 40u * 20u * 4u) << c.what;
    }
}

TEST(LoadImageFiles, FarAwayLayerCompilesTheSameRelativeVertices)
{
    const std::vector<GCPParam> near{{0, 0, 0, 1000, 5}, {100, 0, 1000, 1000, 5}, {100, 100, 1000, 0, 0},
                                     {0, 100, 0, 0, 0}, {50, 50, 500, 500, 9}};
    // The copy is moved by whole numbers small enough for a double to hold exactly, so the shift
    // brings in no rounding and the compiled vertices can be compared for equality.
    std::vector<GCPParam> far = near;
    for (GCPParam& p : far) {
        p.x += 512345;
        p.y += 3500000;
        p.z += 1000;
    }
    C3DLoadImage a, b;
    ASSERT_TRUE(a.BuildFromPoints(near, {0, 0, 100, 100}, 100, 100, BlankPixels(100, 100)));
    ASSERT_TRUE(b.BuildFromPoints(far, {0, 0, 100, 100}, 100, 100, BlankPixels(100, 100)));
    EXPECT_EQ(a.Indices, b.Indices);
    // Drawing vertices are relative to the layer's anchor, so a shift of the whole layer must
    // vanish from them. The anchor takes it up: its y of 3500000 is the southern edge of the moved
    // points.
    EXPECT_EQ(a.TriangleVertices(), b.TriangleVertices());
    EXPECT_DOUBLE_EQ(b.Anchor().y, 3500000.0);
}

// ---- the record ----

QByteArray Saved(C3DLoadImage& layer)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    CArchive ar(&bytes, CArchive::store);
    EXPECT_TRUE(layer.Serialize(ar));
    // The archive is still alive when the bytes are returned, so what it holds must be pushed into
    // the buffer first, or the copy could end early.
    ar.Flush();
    return bytes.data();
}

bool Load(C3DLoadImage& layer, const QByteArray& data)
{
    QBuffer bytes;
    // The data must be set before opening, because QBuffer ignores setData while it is open.
    bytes.setData(data);
    bytes.open(QIODevice::ReadOnly);
    CArchive ar(&bytes, CArchive::load);
    // There are two ways to fail, and callers tell them apart: false for a record of a newer
    // version, and a CArchiveException, passed on from here, for a damaged one.
    return layer.Serialize(ar);
}

// A record written field by field after the layer base: version tag, path,
// vertices, the stored index count and indices, then (1.1.0) the picture.
struct RawRecord {
    QString tag = QStringLiteral("3DLoadImage_1.1.0");
    std::vector<ImageVertex> vertices{{0, 0, 10, 20, 30}, {1, 0, 11, 20, 30}, {0, 1, 10, 21, 31}};
    // Kept apart from the index list so that a test can store a count that doesn't match the
    // indices that follow.
    std::int32_t storedIndexCount = 3;
    std::vector<std::int32_t> indices{0, 1, 2};
    // The defaults agree with each other: 2 x 1 pixels of 4 bytes are 8 bytes. Whoever changes one
    // of them makes a damaged record.
    std::int32_t width = 2, height = 1, pixelCount = 8;
    bool pixels = true;

    QByteArray Bytes() const
    {
        C3DLoadImage base;
        base.SetName(QStringLiteral("photo"));
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        CArchive ar(&bytes, CArchive::store);
        // The qualified call bypasses the override and writes the layer base alone; the layer's
        // own fields are then written by hand below.
        base.zr::scene3d::C3DLayer::Serialize(ar);
        // The cast fixes the count at 32 bits in the stream, where size() would have the width of
        // size_t.
        ar << tag << QStringLiteral("photo.png") << std::int32_t(vertices.size());
        for (const ImageVertex& v : vertices)
            ar << v.u << v.v << v.x << v.y << v.z;
        ar << storedIndexCount;
        for (std::int32_t i : indices)
            ar << i;
        if (pixels) {
            ar << width << height << pixelCount;
            // The loop runs to pixelCount, so the stored count matches the bytes written even when
            // it contradicts width and height.
            for (std::int32_t i = 0; i < pixelCount; ++i)
                ar << std::uint8_t(i);
        }
        ar.Flush();
        return bytes.data();
    }
};

TEST(LoadImageRecord, SavedLayerReadsBackWhole)
{
    zrtest::ScratchDir dir;
    C3DLoadImage layer;
    layer.SetName(QStringLiteral("Image_geology"));
    // The heights and the pixel bytes all differ, so swapped vertices or shifted bytes would show
    // up in the comparison.
    ASSERT_TRUE(layer.BuildFromPoints({Tie(0, 0, 1), Tie(2, 0, 2), Tie(2, 1, 3), Tie(0, 1, 4)}, {0, 0, 2, 1}, 2, 1,
                                      {1, 2, 3, 4, 5, 6, 7, 8}));
    // No picture is written to this path, so the pixels that come back can only have come from the
    // record.
    layer.ImagePath = dir.File(QStringLiteral("geology.png"));
    C3DLoadImage read;
    ASSERT_TRUE(Load(read, Saved(layer)));
    EXPECT_EQ(read.GetName(), layer.GetName());
    EXPECT_EQ(read.Vertices, layer.Vertices);
    EXPECT_EQ(read.Indices, layer.Indices);
    EXPECT_EQ(read.ImageWidth, 2);
    EXPECT_EQ(read.ImageHeight, 1);
    EXPECT_EQ(read.Pixels, layer.Pixels);
    EXPECT_EQ(read.ImagePath, layer.ImagePath);
    EXPECT_EQ(read.Extent, layer.Extent);
}

TEST(LoadImageRecord, FirstVersionTakesTheVertexCountAsIndexCount)
{
    RawRecord raw;
    raw.tag = QStringLiteral("3DLoadImage_1.0.0");
    raw.storedIndexCount = 0; // what the first writer stored is not what follows
    raw.pixels = false;
    C3DLoadImage read;
    ASSERT_TRUE(Load(read, raw.Bytes()));
    // The stored count is 0, yet three indices are read because there are three vertices. Trusting
    // the stored count would leave the list empty.
    EXPECT_EQ(read.Indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(read.Vertices, raw.vertices);
    EXPECT_TRUE(read.Pixels.empty());
}

TEST(LoadImageRecord, NewerVersionIsNotReadAndThrowsNothing)
{
    RawRecord raw;
    raw.tag = QStringLiteral("3DLoadImage_1.2.0");
    C3DLoadImage read;
    // Starts as true so that the check below passes only if Load really returned false; after a
    // throw it would still be true.
    bool result = true;
    EXPECT_NO_THROW(result = Load(read, raw.Bytes()));
    EXPECT_FALSE(result);
    EXPECT_TRUE(read.Vertices.empty());
}

TEST(LoadImageRecord, DamagedRecordIsRefusedAndChangesNothing)
{
    struct Case {
        const char* what;
        RawRecord raw;
    };
    std::vector<Case> cases;
    {
        RawRecord r;
        r.pixelCount = 4; // 2 x 1 pixels need 8 bytes
        cases.push_back({"pixel count below width x height x 4", r});
    }
    {
        RawRecord r;
        r.width = 1000;
        r.height = 1000; // 8 bytes follow
        cases.push_back({"picture larger than its bytes", r});
    }
    {
        RawRecord r;
        // Two negatives multiply to a plausible size: -2 * -1 * 4 = 8, just the stored pixel
        // count. Comparing the product alone would accept this record, so the signs have to be
        // checked too.
        r.width = -2;
        r.height = -1;
        cases.push_back({"negative size", r});
    }
    {
        RawRecord r;
        // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
        r.indices = {0, 1, 3};
        cases.push_back({"index past the vertices", r});
    }
    {
        RawRecord r;
        r.indices = {0, -1, 2};
        cases.push_back({"negative index", r});
    }
    {
        RawRecord r;
        // At 4 bytes each this count claims 4 GiB of indices, while the record holds three. It has
        // to be refused by error, not by trying to read them all.
        r.storedIndexCount = 1 << 30;
        cases.push_back({"index count beyond the file", r});
    }
    for (const Case& c : cases) {
        C3DLoadImage read;
        // One vertex is put in beforehand because the record carries three: a reader that filled
        // the layer before checking the whole record would leave a different count behind.
        read.Vertices = {{0.5, 0.5, 1, 2, 3}};
        EXPECT_THROW(Load(read, c.raw.Bytes()), CArchiveException) << c.what << ": bad schema";
        EXPECT_EQ(read.Vertices.size(), 1u) << c.what;
    }
    const QByteArray whole = RawRecord().Bytes();
    // The cuts end the record in different sections. The last 8 bytes are the pixels; 40 also
    // takes the picture's sizes, the indices and their count, 36 bytes in all, and bites into the
    // last vertex; 120 goes further back still.
    for (int cut : {8, 40, 120}) {
        C3DLoadImage read;
        EXPECT_THROW(Load(read, whole.left(whole.size() - cut)), CArchiveException) << "cut " << cut;
    }
}

TEST(LoadImageRecord, FactoryMakesTheLayerOfCode11)
{
    // Registration comes before the lookup, so the test doesn't depend on another test having
    // registered the layers.
    zr::scene3d::RegisterBuiltin3DLayers();
    const std::unique_ptr<zr::scene3d::C3DLayer> layer = zr::scene3d::Zr3DBase::CreateLayerForType(11);
    ASSERT_NE(layer, nullptr);
    // The factory returns a base pointer, so the cast is what proves the concrete class; the type
    // code alone could be set on another layer.
    EXPECT_NE(dynamic_cast<C3DLoadImage*>(layer.get()), nullptr);
    EXPECT_EQ(layer->LayerType, 11);
}

} // namespace loadimage_tests
