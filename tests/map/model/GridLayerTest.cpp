/*
 * Checks how a map layer showing a raster, either a computed grid or a picture file, is drawn,
 * clipped, scaled, copied and archived. Most drawing tests build a 4 x 2 raster whose nodes have
 * distinct colours, hand it to a layer, paint that onto a white 60 x 40 canvas and probe single
 * pixels, so a wrong offset shows up as a wrong colour. The fixture fixes the map, page and pixel
 * scales so that expected positions can be worked out by hand. The archive tests store a layer to
 * a file in a temporary folder, or assemble record bytes themselves, then load them into another
 * layer and compare the state, or check that a bad record throws and leaves the layer as it was.
 */
#include "map/model/ZrGrid.h"

#include "map/model/MapGroupType.h"
#include "map/model/MaskPolygons.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBase.h"

#include "libs/raster/image/CmImage.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

using namespace zr::model;

namespace {

// The colour lists in the two image helpers and the eight-character pattern strings of the
// clipping test are laid out for 4 x 2 nodes, so changing either number means changing those too.
constexpr int kGridCols = 4;
constexpr int kGridRows = 2;

// A 4 x 2 grid of 10-unit cells, every node its own colour.
std::unique_ptr<CmImage> GridTestImage(int cols = kGridCols, int rows = kGridRows)
{
    CGrdData grid;
    grid.SetCols(cols);
    grid.SetRows(rows);
    grid.SetXCellSize(10.0);
    grid.SetYCellSize(10.0);
    // Far outside the node values 0 to 7, so none of the nodes counts as blank.
    grid.SetNodataValue(-99999.0);
    std::vector<double> values(static_cast<std::size_t>(cols * rows));
    // Node values run 0, 1, 2 ... 7, as many as there are entries in the colour template set
    // below.
    std::iota(values.begin(), values.end(), 0.0);
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(grid.SetGrdData(std::move(values)));
    auto image = std::make_unique<CmImage>();
    image->SetGrid(std::move(grid));
    image->SetColorTemplate({0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080, 0x000080});
    return image;
}

// A picture read from a PNG file of the given pixels.
std::unique_ptr<CmImage> GridTestPicture(const QString& folder, const QImage& pixels)
{
    // The name is fixed, so a second call with the same folder overwrites the earlier picture.
    // Tests that loop over cases depend on the image having been loaded before that happens.
    const QString path = folder + QStringLiteral("/picture.png");
    EXPECT_TRUE(pixels.save(path));
    auto image = std::make_unique<CmImage>();
    EXPECT_NE(image->LoadImage(path), 0);
    // Makes sure the file came in as a plain picture, since the layer treats grids and pictures
    // differently when clipping, scaling and applying opacity.
    EXPECT_EQ(image->IsGrdImg(), 0);
    return image;
}

// Eight opaque colours, none of them white, so a white canvas pixel means that nothing was drawn
// there. Pixel (0, 0) is pure red, which the opacity test relies on.
QImage GridTestPixels()
{
    QImage pixels(kGridCols, kGridRows, QImage::Format_ARGB32);
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                            0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFF800000};
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridCols; ++c)
            pixels.setPixel(c, r, colours[r * kGridCols + c]);
    return pixels;
}

// Map (0..40, 0..20) on the page rectangle (1..5, 1..3) cm at 10 map units
// per centimetre and 10 pixels per centimetre: map x lands on device 10 + x
// and map y on device 30 - y, so a 10-unit cell is a 10 x 10 pixel block
// and node (c, r) (row 0 northernmost) covers device x from 10 + 10 c and y
// from 10 + 10 r.
class GridLayer : public ::testing::Test {
protected:
    // The context receives the addresses of the fixture's boxes and scale, so a test can change
    // m_scale afterwards and the next drawing uses the new value. The device rectangle has the
    // size of the canvas in RenderWith, which leaves a 10-pixel margin around the 40 x 20 pixel
    // map.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_ctx.SetPixelsPerCm(10.0, 10.0);
        m_ctx.SetMapRect(&m_map);
        m_ctx.SetPageRect(&m_page);
        m_ctx.SetScalePointers(&m_scale, &m_scale);
        m_ctx.SetDeviceRect(ZrRect{0, 0, 60, 40});
        SetMapProgramFolder(m_dir.path() + QStringLiteral("/program"));
    }
    // The program folder is set through a free function and not kept in the fixture, so it is
    // cleared here to keep one test's temporary folder from leaking into the next.
    void TearDown() override { SetMapProgramFolder(QString()); }

    // Node (0, 0) gives (15, 15) and node (3, 1) gives (45, 25). Valid only for the fixture's
    // default scale, zoom and origin and a layer covering the whole map rectangle.
    static QPoint NodeCentre(int c, int r) { return QPoint(15 + 10 * c, 15 + 10 * r); }

    QImage Render(ZrGrid& layer, bool inOutline = false, bool* result = nullptr)
    {
        return RenderWith(layer, m_ctx, inOutline, result);
    }
    // Takes the context as a parameter so that tests with their own page can draw through that
    // page's context. The painter is a local, so it is detached from the context before returning;
    // otherwise the context would keep a dangling pointer.
    static QImage RenderWith(ZrGrid& layer, MapDrawContext& ctx, bool inOutline = false, bool* result = nullptr)
    {
        QImage canvas(60, 40, QImage::Format_ARGB32);
        // White is the "not drawn" colour that the probes compare against.
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        ctx.AttachDC(&painter);
        const bool ok = inOutline ? layer.DrawImageInOutline(&painter, &ctx) : layer.DrawImage(&painter, &ctx);
        painter.end();
        ctx.AttachDC(nullptr);
        if (result)
            *result = ok;
        return canvas;
    }
    // The layer takes over the image, so callers reach it afterwards through GetImage(). The
    // default extent is the whole map rectangle of the fixture.
    static std::unique_ptr<ZrGrid> Layer(std::unique_ptr<CmImage> image, const D2DBox& extent = D2DBox(0, 40, 0, 20))
    {
        auto layer = std::make_unique<ZrGrid>();
        layer->SetImage(std::move(image));
        layer->SetDataExtent(extent);
        return layer;
    }

    // Removed with its contents when the fixture is destroyed, so files written by a test last
    // only as long as that test.
    QTemporaryDir m_dir;
    // Box arguments run xmin, xmax, ymin, ymax. The boxes and the scale are declared before m_ctx,
    // so they are destroyed after the context that points to them.
    D2DBox m_map{0, 40, 0, 20};
    D2DBox m_page{1, 5, 1, 3};
    double m_scale = 10.0;
    MapDrawContext m_ctx;
};

// Stores the layer and returns the bytes as they stand in the file, or an empty array if the file
// cannot be opened, which callers test for. The path is more than a destination: files below its
// folder are expected to be recorded relative to it.
QByteArray GridStore(ZrGrid& layer, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        // The inner block ends the archive before the file is closed, so anything it still holds
        // is written while the file is open.
        CArchive ar(&file, CArchive::store);
        layer.Serialize(ar);
    }
    file.close();
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// An exception from Serialize passes straight through to the caller, which the damaged-record
// tests depend on. A failed ASSERT, however, leaves only this helper, and the calling test
// continues. For a section grid the caller must set the layer's type first.
void GridLoad(ZrGrid& layer, const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CArchive ar(&file, CArchive::load);
    layer.Serialize(ar);
}

// The base group record as a fresh group writes it, for building the layer
// records of older versions by hand.
QByteArray GridBaseRecord()
{
    // The qualified call below bypasses the override in ZrGrid, so just the base part is written.
    // Tests append a hand-made layer part to these bytes, and the damage test uses their length as
    // the offset at which the layer's own part begins.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ZrGrid fresh;
    fresh.CBaseGroup::Serialize(ar);
    return bytes;
}

// Opening for writing truncates, so a shorter record replaces a longer one from an earlier loop
// pass without leaving old bytes at the end.
void GridWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST_F(GridLayer, ConstructionDefaults)
{
    ZrGrid layer;
    EXPECT_EQ(layer.type, 22);
    EXPECT_FALSE(layer.editable);
    EXPECT_EQ(layer.GetCoordKind(), kCoordData);
    EXPECT_EQ(layer.GetViewName(), "Data");
    EXPECT_EQ(layer.GetImage(), nullptr);
    EXPECT_TRUE(layer.Outline().empty());
    EXPECT_TRUE(layer.GetDataExtent().IsEmpty());
    // Starts as true so that the false expected below can only have come from the drawing call.
    bool drawn = true;
    Render(layer, false, &drawn);
    EXPECT_FALSE(drawn); // no image: the page stops drawing
}

// Covers the conversion from a layer box to device pixels in both coordinate kinds. Zoom
// multiplies the pixel position first and the origin is added afterwards.
TEST_F(GridLayer, ExtentToDevice)
{
    struct Case {
        const char* what;
        int kind;
        D2DBox extent;
        double zoom;
        QPoint origin;
        ZrRect expected;
    };
    // Map y points up, so ymax becomes the top: the inner box with y 2 to 8 gives 30 - 8 = 22 and
    // 30 - 2 = 28. Zoomed by 2 with origin (-30, 5), left is 10 * 2 - 30 = -10 and top is 10 * 2 +
    // 5 = 25. Page y points down, so there ymin is the top: 0.5 cm at zoom 0.5 and origin 4 is 2.5
    // + 4 = 6.5, cut to 6.
    const Case cases[] = {
        {"map: whole data", kCoordData, D2DBox(0, 40, 0, 20), 1.0, QPoint(), {10, 10, 50, 30}},
        {"map: inner box", kCoordData, D2DBox(5, 15, 2, 8), 1.0, QPoint(), {15, 22, 25, 28}},
        {"map: zoomed and panned", kCoordData, D2DBox(0, 40, 0, 20), 2.0, QPoint(-30, 5), {-10, 25, 70, 65}},
        // Truncated toward zero, not rounded: -0.5 gives 0 and 59.5 gives 59.
        {"map: fractions", kCoordData, D2DBox(-10.5, 49.5, 0.5, 19.5), 1.0, QPoint(), {0, 10, 59, 29}},
        {"page: box", kCoordPageUnits, D2DBox(1, 3, 0.5, 2), 1.0, QPoint(), {10, 5, 30, 20}},
        {"page: zoomed", kCoordPageUnits, D2DBox(1, 3, 0.5, 2), 0.5, QPoint(4, 4), {9, 6, 19, 14}},
    };
    for (const Case& c : cases) {
        ZrGrid layer;
        layer.SetCoordKind(c.kind);
        // The context is shared by all cases, so zoom and origin are both set on each pass and
        // nothing carries over from the case before.
        m_ctx.SetZoom(c.zoom);
        m_ctx.GetDeviceOrigin() = c.origin;
        const ZrRect r = layer.ExtentToDevice(c.extent, m_ctx);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right, c.expected.right) << c.what;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
    }
}

TEST_F(GridLayer, EveryNodeLandsOnItsDeviceBlock)
{
    auto layer = Layer(GridTestImage());
    const QImage& colored = layer->GetImage()->ColoredImage();
    ASSERT_EQ(colored.size(), QSize(kGridCols, kGridRows));
    bool drawn = false;
    const QImage canvas = Render(*layer, false, &drawn);
    EXPECT_TRUE(drawn);
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridCols; ++c) {
            const QColor expected = colored.pixelColor(c, r);
            // Guards the probes below: if a node were coloured white, they would pass even with
            // nothing drawn.
            EXPECT_NE(expected, QColor(Qt::white));
            // Centre and both inner corners of the node's block.
            for (QPoint p : {NodeCentre(c, r), NodeCentre(c, r) - QPoint(5, 5), NodeCentre(c, r) + QPoint(4, 4)})
                EXPECT_EQ(canvas.pixelColor(p), expected) << c << "," << r << " at " << p.x() << "," << p.y();
        }
    }
    // One pixel beyond each side of the image, which covers x 10 to 49 and y 10 to 29. An image
    // drawn a pixel too large would colour one of these.
    for (QPoint outside : {QPoint(9, 15), QPoint(50, 15), QPoint(15, 9), QPoint(15, 30)})
        EXPECT_EQ(canvas.pixelColor(outside), QColor(Qt::white)) << outside.x() << "," << outside.y();
}

TEST_F(GridLayer, PageUnitGridFillsItsRectangle)
{
    // This is the fixture's page rectangle in centimetres, so it lands on the same device pixels
    // as the full map extent and NodeCentre still applies. Row 0 must stay on top although page y
    // points the other way from map y.
    auto layer = Layer(GridTestImage(), D2DBox(1, 5, 1, 3));
    layer->SetCoordKind(kCoordPageUnits);
    const QImage canvas = Render(*layer);
    const QImage& colored = layer->GetImage()->ColoredImage();
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridCols; ++c)
            EXPECT_EQ(canvas.pixelColor(NodeCentre(c, r)), colored.pixelColor(c, r)) << c << "," << r;
}

// Guards against shifting or rescaling the raster when only part of it has to be drawn.
TEST_F(GridLayer, PartlyVisibleImageKeepsNodesInPlace)
{
    struct Case {
        ZrRect visible;
        std::vector<std::pair<QPoint, QPoint>> probes; // device pixel, node
    };
    // The visible edges cut through nodes on purpose. With the left edge at 25, inside node column
    // 1 (x 20 to 29), pixel 27 must still show column 1 and pixel 45 column 3. In the second case
    // the corner (33, 22) lies inside node (2, 1), and x 41 is already column 3.
    const Case cases[] = {
        {{25, 0, 60, 40}, {{QPoint(27, 15), QPoint(1, 0)}, {QPoint(45, 25), QPoint(3, 1)}}},
        {{33, 22, 60, 40}, {{QPoint(35, 25), QPoint(2, 1)}, {QPoint(41, 22), QPoint(3, 1)}}},
        {{0, 0, 12, 12}, {{QPoint(11, 11), QPoint(0, 0)}}},
    };
    for (const Case& c : cases) {
        auto layer = Layer(GridTestImage());
        m_ctx.SetDeviceRect(c.visible);
        const QImage canvas = Render(*layer);
        for (const auto& [pixel, node] : c.probes)
            EXPECT_EQ(canvas.pixelColor(pixel), layer->GetImage()->ColoredImage().pixelColor(node))
                << "visible from " << c.visible.left << "," << c.visible.top << ", pixel " << pixel.x() << ","
                << pixel.y();
    }
}

TEST_F(GridLayer, NodesLargerThanTheViewStillDraw)
{
    // At 2^-10 map units per centimetre a 10-unit cell is 102400 pixels
    // wide. The view sits where node (1, 0) meets node (2, 0), at device x 30.
    struct Case {
        const char* what;
        double scale;
        QPoint origin;
        QPoint west;
        QPoint east;
    };
    // The origins place the boundary at map x 20 on pixel 30. At 1/1024 a map unit is 10240
    // pixels, so 10 + 20 * 10240 - 204780 = 30; at 0.5 it is 20 pixels, so 10 + 20 * 20 - 380 =
    // 30. The y offsets put the whole canvas inside row 0: in the second case that row spans 330 -
    // 400 = -70 to 330 - 200 = 130.
    const Case cases[] = {
        {"102400 pixels per node", 1.0 / 1024, QPoint(-204780, 150000), QPoint(1, 0), QPoint(2, 0)},
        {"200 pixels per node", 0.5, QPoint(-380, 300), QPoint(1, 0), QPoint(2, 0)},
    };
    for (const Case& c : cases) {
        // Enough to change the drawing scale, because the context holds a pointer to this member.
        m_scale = c.scale;
        m_ctx.GetDeviceOrigin() = c.origin;
        auto layer = Layer(GridTestImage());
        const QImage canvas = Render(*layer);
        const QImage& colored = layer->GetImage()->ColoredImage();
        EXPECT_EQ(canvas.pixelColor(15, 20), colored.pixelColor(c.west)) << c.what;
        // Pixels 29 and 30 are the last of the western node and the first of the eastern one, so
        // an error of a single pixel at this magnification is caught.
        EXPECT_EQ(canvas.pixelColor(29, 39), colored.pixelColor(c.west)) << c.what;
        EXPECT_EQ(canvas.pixelColor(30, 0), colored.pixelColor(c.east)) << c.what;
        EXPECT_EQ(canvas.pixelColor(59, 20), colored.pixelColor(c.east)) << c.what;
    }
}

TEST_F(GridLayer, ImageOutsideTheVisibleAreaDrawsNothing)
{
    auto layer = Layer(GridTestImage());
    m_ctx.SetDeviceRect(ZrRect{100, 100, 200, 200});
    bool drawn = false;
    const QImage canvas = Render(*layer, false, &drawn);
    // The result tells whether drawing may go on, not whether any pixel was painted: an image out
    // of view gives true, while a layer without an image gives false.
    EXPECT_TRUE(drawn);
    QImage white(canvas.size(), canvas.format());
    white.fill(Qt::white);
    EXPECT_EQ(canvas, white);
}

// An outline clips grids but not pictures, whereas a mask clips both. When a grid has both, a node
// must pass the two of them to be drawn.
TEST_F(GridLayer, OutlineAndMaskClip)
{
    // Polygons are in map units with y pointing up, so the northern row 0 is y 10 to 20 and
    // northWestNode covers exactly node (0, 0).
    const std::vector<D2DPoint> westHalf{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    const std::vector<D2DPoint> northWestNode{{0, 10}, {10, 10}, {10, 20}, {0, 20}};
    const std::vector<D2DPoint> northRow{{0, 10}, {40, 10}, {40, 20}, {0, 20}};
    struct Case {
        const char* what;
        bool picture;
        std::vector<D2DPoint> outline;
        int maskMode; // -1: no mask
        std::vector<D2DPoint> mask;
        const char* drawn; // nodes row by row, '#' drawn, '.' left white
    };
    // Each pattern is two adjacent literals joined into eight characters and read at r * 4 + col.
    // For the outline with the showing mask, the western half and the northern row have nodes (0,
    // 0) and (1, 0) in common, hence "##.." over "....".
    const Case cases[] = {
        {"grid, nothing clips", false, {}, -1, {}, "####" "####"},
        {"grid, outline", false, westHalf, -1, {}, "##.." "##.."},
        {"grid, mask shows its inside", false, {}, MaskPolygons::kShowInside, northWestNode, "#..." "...."},
        {"grid, mask hides its inside", false, {}, MaskPolygons::kHideInside, northWestNode, ".###" "####"},
        {"grid, outline and showing mask", false, westHalf, MaskPolygons::kShowInside, northRow, "##.." "...."},
        {"grid, outline and hiding mask", false, westHalf, MaskPolygons::kHideInside, northWestNode, ".#.." "##.."},
        {"picture ignores the outline", true, westHalf, -1, {}, "####" "####"},
        {"picture, mask shows its inside", true, westHalf, MaskPolygons::kShowInside, northRow, "####" "...."},
        {"picture, mask hides its inside", true, {}, MaskPolygons::kHideInside, northWestNode, ".###" "####"},
    };
    for (const Case& c : cases) {
        // The picture is 4 x 2 pixels, the same 2:1 shape as its rectangle, so keeping its aspect
        // still fills the rectangle and NodeCentre works for pictures too.
        auto layer = Layer(c.picture ? GridTestPicture(m_dir.path(), GridTestPixels()) : GridTestImage());
        layer->Outline() = c.outline;
        if (c.maskMode >= 0) {
            auto mask = std::make_unique<MaskPolygons>();
            mask->SetMode(c.maskMode);
            mask->polygons.push_back(c.mask);
            layer->SetMask(std::move(mask));
        }
        const QImage canvas = Render(*layer);
        const QImage& colored = layer->GetImage()->ColoredImage();
        for (int r = 0; r < kGridRows; ++r) {
            for (int col = 0; col < kGridCols; ++col) {
                const bool expectDrawn = c.drawn[r * kGridCols + col] == '#';
                const QColor expected = expectDrawn ? colored.pixelColor(col, r) : QColor(Qt::white);
                EXPECT_EQ(canvas.pixelColor(NodeCentre(col, r)), expected) << c.what << ": node " << col << "," << r;
            }
        }
    }
}

TEST_F(GridLayer, PlanGridTakesThePageOutlineAtItsFirstDrawing)
{
    // A page whose data area shows only the western half of the grid.
    struct Page : ZrBase {
        // At 10 map units per centimetre the 2 cm wide page rectangle matches the 20-unit wide
        // data rectangle. The page brings its own draw context, so its pixel scale and device
        // rectangle have to be set as the fixture does for m_ctx.
        Page()
        {
            m_scaleX = m_scaleY = 10.0;
            SetPageRect(D2DBox(1, 3, 1, 3));
            SetMapDataRect(D2DBox(0, 20, 0, 20));
            GetDrawContext()->SetPixelsPerCm(10.0, 10.0);
            GetDrawContext()->SetDeviceRect(ZrRect{0, 0, 60, 40});
        }
    } page;
    auto layer = Layer(GridTestImage());
    layer->SetOwner(&page);
    // The layer has no outline yet. This drawing gives it the four corners of the page's map data
    // rectangle, x 0 to 20, so node (1, 0) is drawn and node (2, 0), which starts at x 20, is
    // clipped.
    const QImage canvas = RenderWith(*layer, *page.GetDrawContext());
    const QImage& colored = layer->GetImage()->ColoredImage();
    EXPECT_EQ(canvas.pixelColor(NodeCentre(1, 0)), colored.pixelColor(1, 0));
    EXPECT_EQ(canvas.pixelColor(NodeCentre(2, 0)), QColor(Qt::white));
    ASSERT_EQ(layer->Outline().size(), 4u);
    // Kept: a later change of the page's rectangle does not move it.
    page.SetPageRect(D2DBox(1, 5, 1, 3));
    RenderWith(*layer, *page.GetDrawContext());
    // An outline that is not empty is left alone by later drawings, so its eastern side stays at
    // 20 although the page rectangle is now 4 cm wide.
    EXPECT_NEAR(layer->Outline()[2].x, 20.0, 1e-9);
}

TEST_F(GridLayer, PictureOpacityBecomesTransparency)
{
    struct Case {
        int opacity;
        double transparency;
        bool white;
        bool full;
    };
    // Opacity runs from 0 to 255 and becomes 1 - opacity / 255, so 128 gives about 0.498. Red over
    // the white canvas is then a blend, neither pure white nor pure red, which is why both flags
    // are false.
    const Case cases[] = {{255, 0.0, false, true}, {0, 1.0, true, false}, {128, 1.0 - 128.0 / 255.0, false, false}};
    for (const Case& c : cases) {
        auto layer = Layer(GridTestPicture(m_dir.path(), GridTestPixels()));
        layer->SetOpacity(c.opacity);
        const QImage canvas = Render(*layer);
        EXPECT_DOUBLE_EQ(layer->GetImage()->m_fTransparency, c.transparency) << c.opacity;
        const QColor pixel = canvas.pixelColor(NodeCentre(0, 0)); // pure red in the picture
        EXPECT_EQ(pixel == QColor(Qt::white), c.white) << c.opacity;
        EXPECT_EQ(pixel == QColor(Qt::red), c.full) << c.opacity;
    }
}

TEST_F(GridLayer, PictureKeepsItsAspectButIsStretchedInOutline)
{
    QImage square(2, 2, QImage::Format_ARGB32);
    square.fill(Qt::blue);
    square.setPixel(1, 0, 0xFFFF0000);
    // The 40 x 20 pixel rectangle is twice as wide as tall: the height limits.
    auto layer = Layer(GridTestPicture(m_dir.path(), square));
    QImage canvas = Render(*layer);
    EXPECT_EQ(canvas.pixelColor(25, 15), QColor(Qt::red));  // pixel (1, 0) at 10 x 10 per pixel
    EXPECT_EQ(canvas.pixelColor(35, 15), QColor(Qt::white));
    // Drawing in outline fills the full 40 x 20 rectangle, so picture pixel (1, 0) moves to x 30
    // to 49 and the colours at x 25 and x 35 change.
    canvas = Render(*layer, true);
    EXPECT_EQ(canvas.pixelColor(35, 15), QColor(Qt::red)); // 20 x 10 per pixel
    EXPECT_EQ(canvas.pixelColor(25, 15), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(45, 25), QColor(Qt::blue));
}

TEST_F(GridLayer, DrawInOutlineIgnoresTheMaskAndStretchesGrids)
{
    auto layer = Layer(GridTestImage(), D2DBox(0, 20, 0, 20)); // 4 x 2 nodes squeezed into 20 x 20 pixels
    auto mask = std::make_unique<MaskPolygons>();
    // A triangle far away from the grid. Were it applied as a mask showing its inside, nothing of
    // the grid would be left.
    mask->polygons.push_back({{100, 100}, {101, 100}, {101, 101}});
    layer->SetMask(std::move(mask));
    const QImage canvas = Render(*layer, true);
    const QImage& colored = layer->GetImage()->ColoredImage();
    EXPECT_EQ(canvas.pixelColor(12, 12), colored.pixelColor(0, 0)); // 5 x 10 pixels per node
    // The rectangle covers device x 10 to 29 and y 10 to 29, so x 27 is column (27 - 10) / 5 = 3
    // and y 25 is row 1.
    EXPECT_EQ(canvas.pixelColor(27, 25), colored.pixelColor(3, 1));
    EXPECT_EQ(canvas.pixelColor(31, 15), QColor(Qt::white));
}

// The map extent is given in page units. A page-unit layer returns its data extent as it is, while
// a map-data layer has to convert through its page and returns null if it has none.
TEST_F(GridLayer, MapExtentFollowsTheKind)
{
    ZrGrid layer;
    layer.SetDataExtent(D2DBox(0, 40, 0, 20));
    EXPECT_EQ(layer.GetMapExtent(), nullptr); // no page, no draw context
    layer.SetCoordKind(kCoordPageUnits);
    const D2DBox* page = layer.GetMapExtent();
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->xmax, 40.0);
    EXPECT_DOUBLE_EQ(page->ymax, 20.0);

    struct Page : ZrBase {
        Page()
        {
            m_scaleX = m_scaleY = 10.0;
            SetPageRect(D2DBox(1, 5, 1, 3));
            SetMapDataRect(D2DBox(0, 40, 0, 20));
        }
    } owner;
    ZrGrid plan;
    plan.SetOwner(&owner);
    // The call also has a side effect: a layer with an empty data extent takes over the page's map
    // data rectangle before converting it. The check of GetDataExtent below therefore has to come
    // after it.
    const D2DBox* extent = plan.GetMapExtent();
    ASSERT_NE(extent, nullptr);
    // The empty data extent became the page's map data rectangle and stays.
    EXPECT_DOUBLE_EQ(plan.GetDataExtent().xmax, 40.0);
    EXPECT_DOUBLE_EQ(extent->xmin, 1.0);
    EXPECT_DOUBLE_EQ(extent->xmax, 5.0);
    EXPECT_DOUBLE_EQ(extent->ymin, 1.0);
    EXPECT_DOUBLE_EQ(extent->ymax, 3.0);
    D2DBox out;
    // With an argument the extent is copied into the caller's box, and the same pointer is
    // returned.
    EXPECT_EQ(plan.GetDataExtent(&out), &out);
    EXPECT_DOUBLE_EQ(out.ymax, 20.0);
}

// A handle number selects which sides move; the opposite side stays fixed. Numbers outside the
// handles, here 8 and -1, must leave the box unchanged.
TEST_F(GridLayer, ScaleByHandle)
{
    struct Case {
        bool picture;
        int kind;
        int handle;
        D2DBox expected; // from (0, 10, 0, 20) with factor 2
    };
    // Grid handle 0 moves ymin from 0 to -20 and also doubles the width about its middle, 5,
    // giving -5 to 15. A picture's handles 0 and 6 leave the other dimension alone. For pictures
    // the coordinate kind decides the vertical side: handle 0 moves ymax to 40 in map units but
    // ymin to -20 in page units, since page y points down, and both are the upper side on screen.
    const Case cases[] = {
        {false, kCoordData, 0, D2DBox(-5, 15, -20, 20)},
        {false, kCoordData, 2, D2DBox(0, 20, -10, 30)}, // right side out, height doubled about the middle
        {false, kCoordPageUnits, 3, D2DBox(0, 20, 0, 40)},
        {false, kCoordData, 5, D2DBox(-10, 10, 0, 40)},
        {false, kCoordData, 7, D2DBox(-10, 10, -20, 20)},
        {false, kCoordData, 8, D2DBox(0, 10, 0, 20)},
        {true, kCoordData, 0, D2DBox(0, 10, 0, 40)},
        {true, kCoordPageUnits, 0, D2DBox(0, 10, -20, 20)},
        {true, kCoordData, 3, D2DBox(0, 20, -20, 20)},
        {true, kCoordPageUnits, 3, D2DBox(0, 20, 0, 40)},
        {true, kCoordData, 6, D2DBox(-10, 10, 0, 20)},
        {true, kCoordPageUnits, 7, D2DBox(-10, 10, -20, 20)},
        {true, kCoordData, -1, D2DBox(0, 10, 0, 20)},
    };
    for (const Case& c : cases) {
        auto image = c.picture ? GridTestPicture(m_dir.path(), GridTestPixels()) : GridTestImage();
        auto layer = Layer(std::move(image), D2DBox(0, 10, 0, 20));
        // Has to be set before scaling, because for pictures the kind decides which of ymin and
        // ymax moves.
        layer->SetCoordKind(c.kind);
        layer->ScaleByHandle(2.0, c.handle);
        const D2DBox e = layer->GetDataExtent();
        const std::string what = std::string(c.picture ? "picture" : "grid") + " kind " + std::to_string(c.kind) +
                                 " handle " + std::to_string(c.handle);
        EXPECT_DOUBLE_EQ(e.xmin, c.expected.xmin) << what;
        EXPECT_DOUBLE_EQ(e.xmax, c.expected.xmax) << what;
        EXPECT_DOUBLE_EQ(e.ymin, c.expected.ymin) << what;
        EXPECT_DOUBLE_EQ(e.ymax, c.expected.ymax) << what;
    }
}

TEST_F(GridLayer, AssignmentCopiesIntoANewImage)
{
    auto source = Layer(GridTestImage());
    source->SetGridPath("/data/a.grd");
    source->SetColorTemplatePath("/data/a.tbl");
    source->Outline() = {{0, 0}, {40, 0}, {40, 20}};
    source->name = "Magnetics";
    ZrGrid copy;
    // A point already in the target shows that assignment replaces the outline: the result must
    // have three points, not four.
    copy.Outline() = {{9, 9}};
    copy = *source;
    ASSERT_NE(copy.GetImage(), nullptr);
    EXPECT_NE(copy.GetImage(), source->GetImage());
    EXPECT_EQ(copy.GetGridPath(), "/data/a.grd");
    EXPECT_EQ(copy.GetColorTemplatePath(), "/data/a.tbl");
    ASSERT_EQ(copy.Outline().size(), 3u);
    EXPECT_DOUBLE_EQ(copy.Outline()[2].y, 20.0);
    EXPECT_EQ(copy.name, "Magnetics");
    // Destroying the source before drawing shows that the copy uses nothing the source owned.
    source.reset();
    const QImage canvas = Render(copy);
    EXPECT_EQ(canvas.pixelColor(NodeCentre(3, 1)), copy.GetImage()->ColoredImage().pixelColor(3, 1));
}

TEST_F(GridLayer, CloneThroughTheTypeTable)
{
    auto source = Layer(GridTestImage());
    source->SetGridPath("/data/a.grd");
    std::unique_ptr<CBaseGroup> clone = CloneGroup(source.get());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->type, 22);
    // The type number alone would not prove that a full layer was made, so the cast checks the
    // real class behind the base pointer.
    auto* grid = dynamic_cast<ZrGrid*>(clone.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetGridPath(), "/data/a.grd");
    ASSERT_NE(grid->GetImage(), nullptr);
    EXPECT_NE(grid->GetImage(), source->GetImage());
}

// Cloning to a page turns a map-data layer into a page-unit one: outline and extent are converted,
// the source is left as it was, and both cover the same place on the page.
TEST_F(GridLayer, CloneToPageConvertsTheOutline)
{
    struct Page : ZrBase {
        Page()
        {
            m_scaleX = m_scaleY = 10.0;
            SetPageRect(D2DBox(1, 5, 1, 3));
            SetMapDataRect(D2DBox(0, 40, 0, 20));
        }
    } owner;
    auto source = Layer(GridTestImage());
    source->SetOwner(&owner);
    source->Outline() = {{0, 0}, {40, 0}, {40, 20}};
    std::unique_ptr<CBaseGroup> clone = CloneGroupToPage(source.get());
    ASSERT_NE(clone, nullptr);
    auto* grid = dynamic_cast<ZrGrid*>(clone.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCoordKind(), kCoordPageUnits);
    ASSERT_EQ(grid->Outline().size(), 3u);
    // Map (40, 20) is the page's top right corner (5, 1).
    EXPECT_DOUBLE_EQ(grid->Outline()[2].x, 5.0);
    // Page x is 1 + 40 / 10 = 5 and page y is 3 - 20 / 10 = 1, because map y points up and page y
    // points down.
    EXPECT_DOUBLE_EQ(grid->Outline()[2].y, 1.0);
    EXPECT_DOUBLE_EQ(grid->GetDataExtent().xmin, 1.0);
    EXPECT_DOUBLE_EQ(grid->GetDataExtent().ymax, 3.0);
    EXPECT_DOUBLE_EQ(source->Outline()[2].x, 40.0); // the source keeps its own
    // The page-unit clone draws where the source drew.
    owner.GetDrawContext()->SetPixelsPerCm(10.0, 10.0);
    owner.GetDrawContext()->SetDeviceRect(ZrRect{0, 0, 60, 40});
    const QImage canvas = RenderWith(*grid, *owner.GetDrawContext());
    EXPECT_EQ(canvas.pixelColor(NodeCentre(3, 1)), grid->GetImage()->ColoredImage().pixelColor(3, 1));
}

TEST_F(GridLayer, ArchiveRoundTripsByteForByte)
{
    const QString folder = m_dir.path() + QStringLiteral("/maps");
    // The folder must exist before the raster is saved into it. The raster has to be a real file,
    // because loading the layer reads it again.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/grids")));
    auto image = GridTestImage();
    ASSERT_TRUE(image->SaveGrdDataFile(folder + QStringLiteral("/grids/mag.grd")));
    image->SetPropertyPath(folder + QStringLiteral("/imgasst/map_Magnetics.pro"));
    auto layer = Layer(std::move(image));
    layer->name = "Magnetics";
    layer->SetGridPath(folder + QStringLiteral("/grids/mag.grd"));
    // The template lies under the program folder set in SetUp, not beside the map file, and is
    // stored relative to that folder as "tbl/Default.tbl".
    layer->SetColorTemplatePath(m_dir.path() + QStringLiteral("/program/tbl/Default.tbl"));
    layer->Outline() = {{0, 0}, {40, 0}, {40, 20}, {0.5, 19.25}};

    const QByteArray first = GridStore(*layer, folder + QStringLiteral("/one.map"));
    ASSERT_FALSE(first.isEmpty());
    // Paths are kept relative: a project moved elsewhere still finds its files.
    EXPECT_TRUE(first.contains("grids/mag.grd"));
    EXPECT_TRUE(first.contains("imgasst/map_Magnetics.pro"));
    EXPECT_TRUE(first.contains("tbl/Default.tbl"));
    // No absolute path may remain in the record, be it for the raster, the property file or the
    // template.
    EXPECT_FALSE(first.contains(m_dir.path().toUtf8()));

    ZrGrid back;
    GridLoad(back, folder + QStringLiteral("/one.map"));
    EXPECT_EQ(back.name, "Magnetics");
    EXPECT_EQ(back.GetGridPath(), folder + QStringLiteral("/grids/mag.grd"));
    EXPECT_EQ(back.GetColorTemplatePath(), m_dir.path() + QStringLiteral("/program/tbl/Default.tbl"));
    ASSERT_NE(back.GetImage(), nullptr);
    EXPECT_EQ(back.GetImage()->GetPropertyPath(), folder + QStringLiteral("/imgasst/map_Magnetics.pro"));
    EXPECT_EQ(back.GetImage()->GetColorTemplatePath(), back.GetColorTemplatePath());
    EXPECT_EQ(back.GetImage()->GetRealWidth(), kGridCols); // the raster was loaded again
    // Neither the property file nor the template was ever created, so their absence must not be
    // reported as a load error; the raster does exist.
    EXPECT_TRUE(back.GetLoadError().isEmpty()) << back.GetLoadError().toStdString();
    ASSERT_EQ(back.Outline().size(), 4u);
    EXPECT_DOUBLE_EQ(back.Outline()[3].y, 19.25);

    // Written to the same folder under another name, so the relative paths come out alike and the
    // bytes must match exactly. A field lost or altered by loading would show up here.
    const QByteArray second = GridStore(back, folder + QStringLiteral("/two.map"));
    EXPECT_EQ(second, first);
}

TEST_F(GridLayer, SectionGridCarriesTheImageRecord)
{
    for (bool withImage : {true, false}) {
        ZrGrid layer;
        // The type selects the longer record that includes the image's own data, so it must be set
        // on the writing and the reading layer alike before either serializes.
        layer.type = kGroupTypeSectionGrid;
        if (withImage) {
            layer.SetImage(GridTestImage());
            layer.GetImage()->m_strCoordName = "Local";
        }
        const QByteArray first = GridStore(layer, m_dir.path() + QStringLiteral("/section.sec"));
        ASSERT_FALSE(first.isEmpty());
        ZrGrid back;
        back.type = kGroupTypeSectionGrid;
        GridLoad(back, m_dir.path() + QStringLiteral("/section.sec"));
        // Holds without an image too: loading then creates one with an empty coordinate name, and
        // storing that again must give the same bytes as storing the layer that had none.
        ASSERT_NE(back.GetImage(), nullptr);
        EXPECT_EQ(back.GetImage()->m_strCoordName, withImage ? "Local" : "") << withImage;
        EXPECT_EQ(GridStore(back, m_dir.path() + QStringLiteral("/again.sec")), first) << withImage;
    }
}

// Builds records by hand in two earlier layouts: 1.0.0 has the grid path and the template name,
// and 1.1.0 adds the property path. Neither carries an outline, so it must come out empty.
TEST_F(GridLayer, OlderRecordsRead)
{
    struct Case {
        const char* tag;
        bool propertyPath;
        const char* templateName;
        QString templatePath;
    };
    const QString program = m_dir.path() + QStringLiteral("/program/");
    // The template is a bare file name looked up in the program folder's tbl folder. The
    // lower-case tag checks that the class name is matched without regard to case.
    const Case cases[] = {
        {"ZrGrid_1.0.0", false, "Rainbow.tbl", program + QStringLiteral("tbl/Rainbow.tbl")},
        {"zrgrid_1.1.0", true, "Rainbow.tbl", program + QStringLiteral("tbl/Rainbow.tbl")},
        {"ZrGrid_1.1.0", true, "", QString()}, // no template named: none, not the template folder
    };
    for (const Case& c : cases) {
        QByteArray bytes = GridBaseRecord();
        {
            QBuffer buffer(&bytes);
            // Append places the layer's part straight after the base record already in the bytes.
            buffer.open(QIODevice::Append);
            CArchive ar(&buffer, CArchive::store);
            // The backslashes check that stored separators are turned into forward slashes before
            // the path is joined to the folder of the map file.
            ar << QString::fromLatin1(c.tag) << QStringLiteral("grids\\old.grd") << QString::fromLatin1(c.templateName);
            if (c.propertyPath)
                ar << QStringLiteral("imgasst\\old.pro");
        }
        const QString path = m_dir.path() + QStringLiteral("/old.map");
        GridWriteFile(path, bytes);
        ZrGrid layer;
        GridLoad(layer, path);
        EXPECT_EQ(layer.GetGridPath(), m_dir.path() + QStringLiteral("/grids/old.grd")) << c.tag;
        EXPECT_EQ(layer.GetColorTemplatePath(), c.templatePath) << c.tag;
        EXPECT_EQ(layer.GetImage()->GetPropertyPath(),
                  c.propertyPath ? m_dir.path() + QStringLiteral("/imgasst/old.pro") : QString())
            << c.tag;
        EXPECT_TRUE(layer.Outline().empty()) << c.tag;
        // The grid file is missing: an empty image that draws nothing, and
        // a message naming the file.
        EXPECT_EQ(layer.GetImage()->GetRealWidth(), 0);
        EXPECT_TRUE(layer.GetLoadError().contains(QStringLiteral("old.grd"))) << layer.GetLoadError().toStdString();
        // These records leave the extent unset, so one covering the map is given here. A blank
        // canvas then comes from the empty image and not from an empty rectangle.
        layer.SetDataExtent(D2DBox(0, 40, 0, 20));
        bool drawn = false;
        const QImage canvas = Render(layer, false, &drawn);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(canvas.pixelColor(NodeCentre(0, 0)), QColor(Qt::white));
    }
}

// Loading must read and check the whole layer part before assigning anything, so that a failure
// part-way leaves the path, outline and image of the existing layer in place.
TEST_F(GridLayer, DamagedRecordsFailAndChangeNothing)
{
    struct Case {
        const char* what;
        QString tag;
        // The width matters: the count is streamed with this type, and the record holds it as four
        // bytes.
        std::int32_t outlineCount;
        int outlinePointsWritten;
        CArchiveException::Cause cause;
    };
    // The cause expected is a bad schema even where the bytes run out, so a count must be checked
    // against what remains before points are read. At 16 bytes a point, 100000000 points need 1.6
    // billion bytes, which still fits a signed 32-bit size, while 0x7FFFFFFF points need about 34
    // billion and would overflow it.
    const Case cases[] = {
        {"other class", QStringLiteral("ZrGrids_1.2.0"), 0, 0, CArchiveException::badSchema},
        {"newer version", QStringLiteral("ZrGrid_1.2.1"), 0, 0, CArchiveException::badSchema},
        {"negative count", QStringLiteral("ZrGrid_1.2.0"), -1, 0, CArchiveException::badSchema},
        {"count beyond the bytes", QStringLiteral("ZrGrid_1.2.0"), 100000000, 1, CArchiveException::badSchema},
        {"count beyond any outline", QStringLiteral("ZrGrid_1.2.0"), 0x7FFFFFFF, 0, CArchiveException::badSchema},
    };
    for (const Case& c : cases) {
        QByteArray bytes = GridBaseRecord();
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::Append);
            CArchive ar(&buffer, CArchive::store);
            // Field order of version 1.2.0: tag, grid path, template name, property path, outline
            // count, then x and y of the points.
            ar << c.tag << QStringLiteral("a.grd") << QStringLiteral("a.tbl") << QString() << c.outlineCount;
            for (int i = 0; i < c.outlinePointsWritten; ++i)
                ar << 1.0 << 2.0;
        }
        const QString path = m_dir.path() + QStringLiteral("/bad.map");
        GridWriteFile(path, bytes);
        auto layer = Layer(GridTestImage());
        layer->SetGridPath("/keep/me.grd");
        layer->Outline() = {{1, 1}};
        // Kept to compare addresses: the very same image object must still be in the layer after
        // the failed load.
        CmImage* before = layer->GetImage();
        try {
            GridLoad(*layer, path);
            // Reached only if the load returned normally, so a record accepted by mistake fails
            // the test.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
        EXPECT_EQ(layer->GetGridPath(), "/keep/me.grd") << c.what;
        EXPECT_EQ(layer->Outline().size(), 1u) << c.what;
        EXPECT_EQ(layer->GetImage(), before) << c.what;
    }
}

TEST_F(GridLayer, CutShortRecordFails)
{
    auto layer = Layer(GridTestImage());
    layer->Outline() = {{0, 0}, {40, 0}, {40, 20}};
    const QString path = m_dir.path() + QStringLiteral("/whole.map");
    const QByteArray whole = GridStore(*layer, path);
    ASSERT_GT(whole.size(), 20);
    const QString cut = m_dir.path() + QStringLiteral("/cut.map");
    // The record ends with a 4-byte count and three points of 16 bytes, 52 bytes together. The
    // cuts fall inside the last coordinate, just before the last point, and just before the count.
    for (qsizetype keep : {whole.size() - 1, whole.size() - 16, whole.size() - 52}) {
        GridWriteFile(cut, whole.left(keep));
        ZrGrid back;
        EXPECT_THROW(GridLoad(back, cut), CArchiveException) << keep;
        // Points read before the end was hit must not be left in the layer.
        EXPECT_TRUE(back.Outline().empty()) << keep;
    }
}

// Overwrites one byte at a time, and two outcomes are allowed: the load succeeds with no more
// points than were stored, or it throws CArchiveException and leaves the outline empty. Another
// kind of exception escapes the catch and fails the test.
TEST_F(GridLayer, AnyDamagedByteFailsCleanlyOrReads)
{
    auto layer = Layer(GridTestImage());
    layer->type = kGroupTypeSectionGrid; // the longest record: it carries the image's own
    layer->SetGridPath(m_dir.path() + QStringLiteral("/a.grd"));
    layer->Outline() = {{0, 0}, {40, 0}, {40, 20}};
    const QByteArray whole = GridStore(*layer, m_dir.path() + QStringLiteral("/whole.sec"));
    // Valid as an offset because the layer's name and other base fields were left at their
    // defaults, so its base part is as long as that of a fresh group.
    const qsizetype own = GridBaseRecord().size(); // the layer's part starts here
    ASSERT_GT(whole.size(), own);
    const QString path = m_dir.path() + QStringLiteral("/damaged.sec");
    for (qsizetype i = own; i < whole.size(); ++i) {
        // In the top byte of a count, 0xFF makes it negative and 0x7F makes it huge, while 0x00
        // can shorten a length or count.
        for (char value : {'\xFF', '\x7F', '\x00'}) {
            QByteArray damaged = whole;
            // The byte already has this value, so the record would be undamaged and the pass would
            // test nothing.
            if (damaged[i] == value)
                continue;
            damaged[i] = value;
            GridWriteFile(path, damaged);
            ZrGrid back;
            back.type = kGroupTypeSectionGrid;
            try {
                GridLoad(back, path);
                EXPECT_LE(back.Outline().size(), 3u) << i;
            } catch (const CArchiveException&) {
                EXPECT_TRUE(back.Outline().empty()) << i;
            }
        }
    }
}
