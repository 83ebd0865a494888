/*
 * Saves and loads a clipping mask and turns its map polygons into painter paths in device pixels.
 * Serialize writes or reads one tagged record, depending on the archive's direction. MakeRegion
 * and ApplyToRegion both build their path from the current polygons through MaskDevicePath, which
 * takes the fill rule from its caller; of the two, only ApplyToRegion looks at the mode.
 */
#include "MaskPolygons.h"

#include "MapDrawContext.h"

#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cstdint>
#include <limits>

namespace zr::model {

namespace {

constexpr int kMaskRecordVersion = 20000;
constexpr int kMaskRecordVersionOldest = 10000;
const char* const kMaskRecordName = "MaskPolygons";

[[noreturn]] void ThrowBadMask(const QString& english, const QString& chinese)
{
    throw CArchiveException(CArchiveException::badSchema, english + QStringLiteral(" / ") + chinese);
}

// Reads and drops count records of recordBytes each, without allocating
// more than a small fixed buffer.
void MaskSkipRecords(CArchive& ar, std::int32_t count, qint64 recordBytes)
{
    // The product is taken in 64 bits because a 32-bit count times 16 can overflow. 300 records of
    // 16 bytes make 4800, read as 4096 and then 704.
    qint64 left = static_cast<qint64>(count) * recordBytes;
    char buffer[4096];
    while (left > 0) {
        const qint64 n = left < static_cast<qint64>(sizeof buffer) ? left : static_cast<qint64>(sizeof buffer);
        ar.Read(buffer, n);
        left -= n;
    }
}

QPainterPath MaskDevicePath(const MapDrawContext& ctx, const std::vector<std::vector<D2DPoint>>& polygons,
                        Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    for (const std::vector<D2DPoint>& polygon : polygons) {
        if (polygon.empty())
            continue;
        QPolygonF device;
        device.reserve(static_cast<qsizetype>(polygon.size()) + 1);
        for (const D2DPoint& p : polygon)
            device.append(QPointF(ctx.MapToDevice(p)));
        // Repeats the first point to close the ring, which is why one extra place was reserved;
        // the empty check above keeps first() valid.
        device.append(device.first());
        path.addPolygon(device);
        path.closeSubpath();
    }
    return path;
}

} // namespace

void MaskPolygons::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << QStringLiteral("MaskPolygons_2.0.0");
        ar << static_cast<std::int32_t>(m_mode);
        ar << static_cast<std::int32_t>(polygons.size());
        for (const std::vector<D2DPoint>& polygon : polygons) {
            ar << static_cast<std::int32_t>(polygon.size());
            for (const D2DPoint& p : polygon)
                ar << p.x << p.y;
        }
        return;
    }

    QString tag;
    ar >> tag;
    QString tagName;
    int version = 0;
    ParseVersionTag(tag, tagName, version);
    if (tagName.compare(QLatin1String(kMaskRecordName), Qt::CaseInsensitive) != 0)
        ThrowBadMask(QStringLiteral("found \"%1\" where a mask record was expected").arg(tag),
                     QStringLiteral("此处应为掩膜多边形记录，实际为 \"%1\"").arg(tag));
    if (version > kMaskRecordVersion || version < kMaskRecordVersionOldest)
        ThrowBadMask(QStringLiteral("the mask record \"%1\" has an unknown version").arg(tag),
                     QStringLiteral("掩膜多边形记录 \"%1\" 的版本无法识别").arg(tag));

    constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();
    if (version < kMaskRecordVersion) {
        // The 1.x layout is read past and dropped: its polygons were kept in
        // another form that nothing uses any more.
        const std::int32_t pairs = ar.ReadCount(kMaxCount, 16);
        // The bytes must still be consumed so that the archive stands at whatever follows this
        // record.
        MaskSkipRecords(ar, pairs, 16);
        const std::int32_t firstValues = ar.ReadCount(kMaxCount, 4);
        MaskSkipRecords(ar, firstValues, 4);
        const std::int32_t secondValues = ar.ReadCount(kMaxCount, 4);
        MaskSkipRecords(ar, secondValues, 4);
        return;
    }

    // Read into locals first so a damaged record leaves the mask untouched.
    std::int32_t mode = 0;
    ar >> mode;
    // The second argument is the least size of one element: a polygon takes at least the 4 bytes
    // of its own point count, a point the 16 bytes of two doubles.
    const std::int32_t count = ar.ReadCount(kMaxCount, 4);
    std::vector<std::vector<D2DPoint>> read;
    read.reserve(static_cast<size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t points = ar.ReadCount(kMaxCount, 16);
        std::vector<D2DPoint> polygon;
        polygon.reserve(static_cast<size_t>(points));
        for (std::int32_t k = 0; k < points; ++k) {
            D2DPoint p;
            ar >> p.x >> p.y;
            polygon.push_back(p);
        }
        read.push_back(std::move(polygon));
    }
    // Nothing below reads the archive any more. The mode is replaced, while the polygons are added
    // to those already held; call RemoveAll before loading to end up with the record's polygons
    // alone.
    m_mode = mode;
    for (std::vector<D2DPoint>& polygon : read)
        polygons.push_back(std::move(polygon));
}

bool MaskPolygons::MakeRegion(const MapDrawContext* ctx, QPainterPath& region) const
{
    if (!ctx)
        return false;
    region = MaskDevicePath(*ctx, polygons, Qt::WindingFill);
    return true;
}

bool MaskPolygons::ApplyToRegion(const MapDrawContext* ctx, QPainterPath& region) const
{
    if (!ctx)
        return false;
    // Odd-even filling makes a polygon nested in another a hole. With no polygons the path is
    // empty, so mode 0 leaves nothing of region and any other mode leaves it whole.
    const QPainterPath path = MaskDevicePath(*ctx, polygons, Qt::OddEvenFill);
    region = m_mode == kShowInside ? region.intersected(path) : region.subtracted(path);
    return true;
}

} // namespace zr::model
