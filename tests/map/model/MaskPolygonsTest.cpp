// Mask polygons: their archive record (current, old and damaged) and the clip
// paths they build, checked pixel by pixel.
#include "map/model/MapDrawContext.h"
#include "map/model/MaskPolygons.h"

#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <memory>

using namespace zr::model;

// Named, not anonymous: the test files are compiled together in one unit.
namespace mask_test {

namespace {

// Stores into memory, so that records can be written by hand, field by field. Bytes ends the
// writing: it destroys the archive, and nothing may be streamed in afterwards.
struct Writer {
    QBuffer buffer;
    std::unique_ptr<CArchive> ar;
    Writer()
    {
        buffer.open(QIODevice::WriteOnly);
        ar = std::make_unique<CArchive>(&buffer, CArchive::store);
    }
    template <class T>
    Writer& operator<<(const T& v)
    {
        *ar << v;
        return *this;
    }
    QByteArray Bytes()
    {
        // The archive goes before the buffer is read, so no data can still be waiting in it.
        ar.reset();
        return buffer.data();
    }
};

QByteArray Store(MaskPolygons& mask)
{
    Writer w;
    mask.Serialize(*w.ar);
    return w.Bytes();
}

// Loads and returns the bytes left after the record.
qint64 Load(MaskPolygons& mask, const QByteArray& bytes)
{
    // QBuffer works on a byte array it does not own, so the copy has to outlive it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    mask.Serialize(ar);
    return ar.BytesLeft();
}

// Map (x, y) lands on device (x, 100 - y).
struct MapView {
    MapDrawContext ctx;
    D2DBox mapRect{0, 100, 0, 100};
    D2DBox pageRect{0, 10, 0, 10};
    double scale = 10.0;
    MapView()
    {
        // At 10 pixels per centimetre the 10 cm page box is 100 pixels, so one map unit is one
        // pixel. The context gets the addresses of this object's own members, so a MapView is used
        // where it was built and not copied.
        ctx.SetPixelsPerCm(10.0, 10.0);
        ctx.SetDeviceRect(ZrRect{0, 0, 100, 100});
        ctx.SetMapRect(&mapRect);
        ctx.SetPageRect(&pageRect);
        ctx.SetScalePointers(&scale, &scale);
    }
};

// Fills the whole image through clip; true where the fill landed.
QImage FillThrough(const QPainterPath& clip)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setClipPath(clip);
    p.fillRect(image.rect(), Qt::black);
    p.end();
    return image;
}

// The fill has red 0 and the ground 255, so 128 parts the two.
bool Filled(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)) < 128; }

// Stands for an unclipped picture, as it reaches far past the 100 x 100 image on all sides.
QPainterPath Everything()
{
    QPainterPath path;
    path.addRect(QRectF(-1000, -1000, 2000, 2000));
    return path;
}

// Two squares overlapping on map 40..60 x 40..60.
MaskPolygons Overlapping(int mode)
{
    MaskPolygons mask;
    mask.SetMode(mode);
    mask.polygons.push_back({{20, 20}, {60, 20}, {60, 60}, {20, 60}});
    mask.polygons.push_back({{40, 40}, {80, 40}, {80, 80}, {40, 80}});
    return mask;
}

} // namespace

TEST(MaskPolygons, RoundTripAndTagLetterCase)
{
    MaskPolygons mask;
    mask.SetMode(1);
    mask.polygons.push_back({{1.5, 2.5}, {3, 4}, {5, -6}});
    // A polygon without points must come back as an empty entry and not be dropped.
    mask.polygons.push_back({});
    const QByteArray bytes = Store(mask);

    MaskPolygons back;
    EXPECT_EQ(Load(back, bytes), 0);
    EXPECT_EQ(back.GetMode(), 1);
    ASSERT_EQ(back.polygons.size(), 2u);
    ASSERT_EQ(back.polygons[0].size(), 3u);
    EXPECT_DOUBLE_EQ(back.polygons[0][2].y, -6);
    EXPECT_TRUE(back.polygons[1].empty());
    EXPECT_EQ(Store(back), bytes);

    // The tag is matched whatever its letter case. After it come the mode, the polygon count, and
    // for each polygon its point count and the points as pairs of doubles.
    Writer w;
    w << QStringLiteral("MASKPOLYGONS_2.0.0") << std::int32_t(0) << std::int32_t(1) << std::int32_t(1) << 7.0 << 8.0;
    MaskPolygons upper;
    EXPECT_EQ(Load(upper, w.Bytes()), 0);
    ASSERT_EQ(upper.polygons.size(), 1u);
    EXPECT_DOUBLE_EQ(upper.polygons[0][0].x, 7.0);
}

TEST(MaskPolygons, ForeignNamesAndVersionsAreBadSchema)
{
    // Wrong names fail in the same way as versions newer (2.0.1) or older (0.9.9) than those
    // accepted. The catch is written out so that the cause can be compared, and the mode set
    // beforehand shows that a refused record leaves the mask alone.
    for (const char* tag : {"MaskPolygon_2.0.0", "MaskPolygons_2.0.1", "MaskPolygons_0.9.9", "Mask_2.0.0"}) {
        Writer w;
        w << QString::fromLatin1(tag) << std::int32_t(0) << std::int32_t(0);
        MaskPolygons mask;
        mask.SetMode(1);
        try {
            Load(mask, w.Bytes());
            ADD_FAILURE() << tag << " loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << tag;
        }
        EXPECT_EQ(mask.GetMode(), 1) << tag;
    }
}

TEST(MaskPolygons, OldLayoutIsConsumedAndDropped)
{
    // This old record holds a count of 3 with 3 pairs of doubles, a 0, then a count of 5 with 5
    // integers. Loading has to read past all of it, though none is kept, or the next record would
    // start in the wrong place.
    Writer w;
    w << QStringLiteral("MaskPolygons_1.2.0");
    w << std::int32_t(3);
    for (int i = 0; i < 6; ++i)
        w << double(i);
    w << std::int32_t(0);
    w << std::int32_t(5);
    for (int i = 0; i < 5; ++i)
        w << std::int32_t(i);
    w << std::int32_t(0x5A5A5A5A); // the next record's first field, untouched
    const QByteArray bytes = w.Bytes();
    MaskPolygons mask;
    mask.SetMode(1);
    EXPECT_EQ(Load(mask, bytes), 4) << "4 + 48 + 4 + 4 + 20 bytes after the tag";
    EXPECT_EQ(mask.GetMode(), 1);
    EXPECT_TRUE(mask.polygons.empty());
}

TEST(MaskPolygons, DamagedRecordsThrowAndChangeNothing)
{
    MaskPolygons full;
    full.SetMode(1);
    full.polygons.push_back({{1, 1}, {2, 2}, {3, 1}});
    const QByteArray bytes = Store(full);
    // Every proper prefix of a good record must throw, wherever the cut falls, and leave behind
    // none of what was read before it.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        MaskPolygons mask;
        EXPECT_THROW(Load(mask, bytes.left(n)), CArchiveException) << n;
        EXPECT_TRUE(mask.polygons.empty()) << n;
        EXPECT_EQ(mask.GetMode(), 0) << n;
    }
    // The counts are negative or promise far more data than the two doubles that follow. They must
    // end in an archive exception, not in a huge allocation.
    struct Case {
        const char* tag;
        std::int32_t first, second;
    } cases[] = {
        {"MaskPolygons_2.0.0", 2000000000, 0}, // polygon count
        {"MaskPolygons_2.0.0", 1, 1000000000}, // point count
        {"MaskPolygons_2.0.0", -1, 0},
        {"MaskPolygons_1.0.0", 1000000000, 0}, // old pairs
    };
    for (const Case& c : cases) {
        Writer w;
        w << QString::fromLatin1(c.tag);
        // The current layout has a mode in front of the counts; in the old one the first number is
        // already the count of pairs.
        if (QByteArray(c.tag).endsWith("2.0.0"))
            w << std::int32_t(0);
        w << c.first << c.second << 1.0 << 2.0;
        MaskPolygons mask;
        EXPECT_THROW(Load(mask, w.Bytes()), CArchiveException) << c.first << " " << c.second;
        EXPECT_TRUE(mask.polygons.empty());
    }
}

TEST(MaskPolygons, RegionIsWindingAndClipIsAlternate)
{
    MapView view;
    // Overlap at map (50, 50) = device (50, 50); only the first square at
    // map (30, 30) = device (30, 70); neither at device (10, 10).
    const MaskPolygons show = Overlapping(MaskPolygons::kShowInside);
    QPainterPath region;
    // Both squares run the same way round, so the winding number in the overlap is 2, which is not
    // zero and counts as inside.
    ASSERT_TRUE(show.MakeRegion(&view.ctx, region));
    const QImage winding = FillThrough(region);
    EXPECT_TRUE(Filled(winding, 50, 50)) << "winding counts the overlap as inside";
    EXPECT_TRUE(Filled(winding, 30, 70));
    EXPECT_FALSE(Filled(winding, 10, 10));

    QPainterPath clip = Everything();
    ASSERT_TRUE(show.ApplyToRegion(&view.ctx, clip));
    const QImage kept = FillThrough(clip);
    EXPECT_FALSE(Filled(kept, 50, 50)) << "alternate counts the overlap as outside";
    EXPECT_TRUE(Filled(kept, 30, 70));
    EXPECT_FALSE(Filled(kept, 10, 10));

    // Hiding takes away the same alternate area, so the overlap, which lies outside that area,
    // stays drawn while the rest of both squares goes.
    const MaskPolygons hide = Overlapping(MaskPolygons::kHideInside);
    QPainterPath rest = Everything();
    ASSERT_TRUE(hide.ApplyToRegion(&view.ctx, rest));
    const QImage hidden = FillThrough(rest);
    EXPECT_TRUE(Filled(hidden, 50, 50));
    EXPECT_FALSE(Filled(hidden, 30, 70));
    EXPECT_TRUE(Filled(hidden, 10, 10));

    // Without a context there is no transform from map to device, so both calls report failure.
    EXPECT_FALSE(show.MakeRegion(nullptr, region));
    EXPECT_FALSE(show.ApplyToRegion(nullptr, clip));
}

TEST(MaskPolygons, EmptyMaskHidesAllOrNothingByMode)
{
    MapView view;
    struct Case {
        int mode;
        bool drawn;
    } cases[] = {{MaskPolygons::kShowInside, false}, {MaskPolygons::kHideInside, true}};
    // With no polygons the inside is empty, so showing only the inside draws nothing and hiding it
    // draws everything. The second pixel, near a corner, shows that this holds away from the
    // middle too.
    for (const Case& c : cases) {
        MaskPolygons mask;
        mask.SetMode(c.mode);
        QPainterPath clip = Everything();
        mask.ApplyToRegion(&view.ctx, clip);
        const QImage img = FillThrough(clip);
        EXPECT_EQ(Filled(img, 50, 50), c.drawn) << c.mode;
        EXPECT_EQ(Filled(img, 1, 98), c.drawn) << c.mode;
    }
}

} // namespace mask_test
