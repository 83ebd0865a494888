// Drawing a grid image at different zooms and clips, the display-image
// cache, and the lifecycle: empty images, cancelled loads, copies, archives
// and pictures.
#include "ImageTestFiles.h"
#include "libs/raster/image/CSetHandler.h"
#include "libs/raster/image/CmImage.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace imagetest;

namespace imgdraw {

constexpr double kNullNode = -9999.0;
const QRgb kBackground = qRgb(7, 7, 7);

struct CmImageDraw : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // 3 x 2 grid, one colour per node (six colours, values 0..5), the
    // south-east node null.
    void Load(CmImage& image)
    {
        image.SetColorTemplatePath(WriteTemplate(
            path("t.tbl"), {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}, {{255, 255, 0}}, {{0, 255, 255}}, {{255, 0, 255}}}));
        ASSERT_TRUE(image.LoadImage(WriteGrid(path("g.asc"), {{0, 1, 2}, {3, 5, kNullNode}})));
    }
    // Colour of node (col, row) as drawn above; background for the null node.
    static QRgb NodeColour(int col, int row)
    {
        static const QRgb colours[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                           {qRgb(255, 255, 0), qRgb(255, 0, 255), kBackground}};
        return colours[row][col];
    }
};

QImage Canvas(int w, int h)
{
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kBackground);
    return canvas;
}

} // namespace imgdraw
using namespace imgdraw;

// Every device pixel of a node's block shows that node's colour, at zoom 1
// and at zoom 5 with an offset, and the null node lets the background through.
TEST_F(CmImageDraw, NodesAreBlocksOfTheirColourAtAnyZoom)
{
    CmImage image;
    Load(image);
    struct Case {
        double zoom;
        QPointF origin;
    } cases[] = {{1, {0, 0}}, {5, {3, 2}}, {2, {-2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        QImage canvas = Canvas(20, 12);
        const double inf = std::numeric_limits<double>::infinity();
        {
            QPainter painter(&canvas); // absurd placements draw nothing
            image.Draw(painter, QRectF(std::nan(""), 0, 10, 10));
            image.Draw(painter, QRectF(0, 0, inf, 10));
        }
        ASSERT_EQ(canvas, Canvas(20, 12));
        {
            QPainter painter(&canvas);
            image.Draw(painter, QRectF(c.origin, QSizeF(3 * c.zoom, 2 * c.zoom)));
        }
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const int col = int(std::floor((x - c.origin.x()) / c.zoom));
                const int row = int(std::floor((y - c.origin.y()) / c.zoom));
                const QRgb want = (col < 0 || col > 2 || row < 0 || row > 1) ? kBackground : NodeColour(col, row);
                ASSERT_EQ(canvas.pixel(x, y), want) << "pixel " << x << "," << y;
            }
    }
}

// A clipped draw builds only the visible part and gives the same pixels there.
TEST_F(CmImageDraw, ClippedDrawShowsOnlyTheVisiblePart)
{
    CmImage image;
    Load(image);
    QImage canvas = Canvas(30, 20);
    {
        QPainter painter(&canvas);
        painter.setClipRect(QRect(10, 0, 20, 20)); // nodes from column 1 at zoom 10
        image.Draw(painter, QRectF(0, 0, 30, 20));
    }
    ASSERT_NE(image.GetShowImage(), nullptr);
    EXPECT_EQ(image.GetShowImage()->size(), QSize(20, 20));
    EXPECT_EQ(canvas.pixel(5, 5), kBackground);             // outside the clip
    EXPECT_EQ(canvas.pixel(15, 5), NodeColour(1, 0));
    EXPECT_EQ(canvas.pixel(25, 15), kBackground);           // null node
    EXPECT_EQ(canvas.pixel(15, 15), NodeColour(1, 1));
}

// The display image is kept while the part and zoom stay, and rebuilt when
// they or the colours change.
TEST_F(CmImageDraw, DisplayImageIsCachedUntilSomethingChanges)
{
    CmImage image;
    Load(image);
    image.SetZoomFactor(4, 4);
    ASSERT_TRUE(image.CreateShowImage(0, 0, 12, 8));
    const qint64 first = image.GetShowImage()->cacheKey();
    ASSERT_TRUE(image.CreateShowImage(0, 0, 12, 8));
    EXPECT_EQ(image.GetShowImage()->cacheKey(), first);

    image.SetZoomFactor(2, 2);
    ASSERT_TRUE(image.CreateShowImage(0, 0, 12, 8));
    const qint64 second = image.GetShowImage()->cacheKey();
    EXPECT_NE(second, first);

    image.SetColorTemplate({zr::MakeColorRef(1, 2, 3)});
    ASSERT_TRUE(image.CreateShowImage(0, 0, 12, 8));
    EXPECT_NE(image.GetShowImage()->cacheKey(), second);
    EXPECT_EQ(image.GetShowImage()->pixel(0, 0), qRgb(1, 2, 3));

    // Parts outside the image, empty or absurd sizes build nothing.
    struct Case {
        int sx, sy, w, h;
    } bad[] = {{3, 0, 4, 4}, {0, 2, 4, 4}, {-1, 0, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, -3}, {0, 0, 1 << 20, 1 << 20}};
    for (const Case& c : bad) {
        EXPECT_FALSE(image.CreateShowImage(c.sx, c.sy, c.w, c.h));
        EXPECT_EQ(image.GetShowImage(), nullptr);
    }
}

TEST_F(CmImageDraw, EmptyImageAnswersEverythingHarmlessly)
{
    CmImage image;
    EXPECT_EQ(image.IsGrdImg(), 0);
    EXPECT_EQ(image.GetGrdData().GetCols(), 0);
    EXPECT_EQ(image.GetGrdData().GetOrigData(), nullptr);
    EXPECT_FALSE(image.CreateShowImage(0, 0, 10, 10));
    EXPECT_EQ(image.GetShowImage(), nullptr);
    EXPECT_EQ(image.GetGrdZFromXY_Distance(0, 0), CmImage::kNoValue);
    double lo = 1, hi = 1;
    image.GetGrdRangeForClrIndex(0, lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    QImage canvas = Canvas(4, 4);
    QPainter painter(&canvas);
    image.Draw(painter, QRectF(0, 0, 4, 4));
    image.TransparentDraw(painter, QRectF(0, 0, 4, 4));
    painter.end();
    EXPECT_EQ(canvas.pixel(1, 1), kBackground);

    EXPECT_EQ(image.LoadImage(path("missing.grd")), 0);
    EXPECT_FALSE(image.GetLastError().isEmpty());
}

// A load stopped from the progress callback or through SetCancel fails and
// leaves an empty image, even where a grid was shown before.
TEST_F(CmImageDraw, CancelledLoadLeavesAnEmptyImage)
{
    std::vector<std::vector<double>> rows(300, std::vector<double>(50, 1.0));
    const QString big = WriteGrid(path("big.asc"), rows);
    enum Mode { ReturnZero, SetCancelFirst, SetCancelAtLastStep };
    struct Case {
        const char* name;
        Mode mode;
    } cases[] = {{"callback returns 0", ReturnZero},
                 {"SetCancel during the load", SetCancelFirst},
                 {"SetCancel at the last step", SetCancelAtLastStep}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmImage image;
        Load(image);
        int calls = 0;
        const int ok = image.LoadImage(big, [&](int count, int index) {
            ++calls;
            switch (c.mode) {
            case ReturnZero:
                return 0;
            case SetCancelFirst:
                image.SetCancel(1);
                break;
            case SetCancelAtLastStep:
                if (index == count - 1)
                    image.SetCancel(1);
                break;
            }
            return 1;
        });
        EXPECT_EQ(ok, 0);
        EXPECT_GE(calls, 1);
        EXPECT_EQ(image.IsGrdImg(), 0);
        EXPECT_EQ(image.GetGrdData().GetOrigData(), nullptr);
        EXPECT_EQ(image.GetShowImage(), nullptr);
        // The next load is not stopped by the earlier request.
        EXPECT_EQ(image.LoadImage(big), 1);
        EXPECT_EQ(image.GetRealWidth(), 50);
        EXPECT_EQ(image.GetRealHeight(), 300);
    }
}

// A damaged grid file is refused and leaves the image as it was.
TEST_F(CmImageDraw, DamagedGridLeavesTheImageAsItWas)
{
    CmImage image;
    Load(image);
    const QImage before = image.ColoredImage().copy();
    const QString bad = WriteFile(path("bad.asc"), "ncols 2000000\nnrows 2000000\nxllcorner 0\nyllcorner 0\n"
                                                   "cellsize 1\nNODATA_value -9999\n1 2 3\n");
    EXPECT_EQ(image.LoadImage(bad), 0);
    EXPECT_FALSE(image.GetLastError().isEmpty());
    EXPECT_EQ(image.ColoredImage(), before);
    EXPECT_EQ(image.GetRealWidth(), 3);
    EXPECT_EQ(image.GetFilePath(), path("g.asc"));
}

// A copy keeps everything when its source goes.
TEST_F(CmImageDraw, CopyOutlivesItsSource)
{
    auto source = std::make_unique<CmImage>();
    Load(*source);
    source->m_strCoordName = QStringLiteral("c");
    source->SetPropertyPath(path("p.pro"));
    CmImage copy;
    copy = *source;
    source.reset();
    EXPECT_EQ(copy.GetRealWidth(), 3);
    EXPECT_EQ(copy.GetGrdData().GetOrigData()[4], 5.0);
    EXPECT_EQ(copy.GetColorCount(), 6);
    EXPECT_EQ(copy.m_strCoordName, QStringLiteral("c"));
    EXPECT_EQ(copy.GetPropertyPath(), path("p.pro"));
    EXPECT_EQ(copy.GetFilePath(), path("g.asc"));
    EXPECT_EQ(copy.GetGrdZFromXY_Distance(110, 210), 1.0); // node (1, north row)
    EXPECT_EQ(copy.GetGrdZFromXY_Distance(120, 200), CmImage::kNoValue);
}

TEST_F(CmImageDraw, ArchiveReadsBackAndReloadsTheGrid)
{
    CmImage image;
    Load(image);
    image.m_nTransform = CmImage::kTransformEqualize;
    image.SetColorTemplate({zr::MakeColorRef(10, 20, 30), zr::MakeColorRef(40, 50, 60)});
    image.m_strProjParam = QStringLiteral("+proj=utm +zone=50");
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        image.Serialize(out, true);
    }
    CmImage back;
    {
        QDataStream in(bytes);
        back.Serialize(in, false);
        EXPECT_EQ(in.status(), QDataStream::Ok);
    }
    EXPECT_EQ(back.IsGrdImg(), 1);
    EXPECT_EQ(back.Colours(), image.Colours());
    EXPECT_EQ(back.m_nTransform, CmImage::kTransformEqualize);
    EXPECT_EQ(back.m_strProjParam, image.m_strProjParam);
    EXPECT_EQ(back.ColoredImage(), image.ColoredImage());

    // Cut or damaged records are refused and change nothing.
    for (qsizetype cut : {qsizetype(0), qsizetype(6), bytes.size() / 2, bytes.size() - 2}) {
        SCOPED_TRACE(cut);
        CmImage other;
        Load(other);
        const auto colours = other.Colours();
        QDataStream in(bytes.left(cut));
        other.Serialize(in, false);
        EXPECT_NE(in.status(), QDataStream::Ok);
        EXPECT_EQ(other.Colours(), colours);
        EXPECT_EQ(other.m_nTransform, CmImage::kTransformLinear);
    }
    // A grid file that is gone leaves an empty image that keeps its settings.
    QFile::remove(path("g.asc"));
    CmImage orphan;
    QDataStream in(bytes);
    orphan.Serialize(in, false);
    EXPECT_EQ(orphan.IsGrdImg(), 0);
    EXPECT_EQ(orphan.GetFilePath(), path("g.asc"));
    EXPECT_EQ(orphan.GetColorCount(), 2);
}

TEST_F(CmImageDraw, PicturesLoadAndDrawWithTheirTransparency)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 0));
    ASSERT_TRUE(picture.save(path("pic.png")));
    CmImage image;
    ASSERT_EQ(image.LoadImage(path("pic.png")), 1);
    EXPECT_EQ(image.IsGrdImg(), 0);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetGrdData().GetOrigData(), nullptr);

    struct Case {
        double transparency;
        QRgb expected;
    } cases[] = {{0.0, qRgb(200, 100, 0)}, {1.0, qRgb(0, 0, 0)}};
    for (const Case& c : cases) {
        image.m_fTransparency = c.transparency;
        QImage canvas(8, 4, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        image.Draw(painter, QRectF(0, 0, 8, 4));
        painter.end();
        EXPECT_EQ(canvas.pixel(5, 3), c.expected);
    }
    // A file that is neither a grid nor a picture fails.
    EXPECT_EQ(image.LoadImage(WriteFile(path("junk.png"), "not a picture")), 0);
    EXPECT_EQ(image.GetWidth(), 4);
}

TEST(CSetHandler, LendsTheImageTheHandlerFinds)
{
    CmImage open;
    CSetHandler::SetSelectDocHandler(
        [&](const QString& name) { return name.compare(QStringLiteral("MAG.GRD"), Qt::CaseInsensitive) == 0 ? &open : nullptr; });
    EXPECT_EQ(CSetHandler::SelectDoc(QStringLiteral("mag.grd")), &open);
    EXPECT_EQ(CSetHandler::SelectDoc(QStringLiteral("other.grd")), nullptr);
    CSetHandler::SetSelectDocHandler({});
    EXPECT_EQ(CSetHandler::SelectDoc(QStringLiteral("mag.grd")), nullptr);
}
