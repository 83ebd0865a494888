// The group record every group class begins its archive with.
#include "CBaseGroup.h"

#include "ArchiveBlocks.h"
#include "BaseGroupOwner.h"
#include "MapProgress.h"
#include "MaskPolygons.h"

#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"

#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zr::model {

namespace {

const char* const kGroupTagName = "BaseGroup";

// Features are stepped every 500 points or annotations and every 200 curves
// or polygons: often enough to stay responsive, rarely enough to cost nothing.
constexpr int kGroupArchiveEveryPoint = 500;
constexpr int kGroupArchiveEveryCurve = 200;

// The smallest record each kind can have in any layout: points and
// annotations hold at least x and y, curves and polygons at least their type.
constexpr qint64 kGroupMinPointBytes = 16;
constexpr qint64 kGroupMinCurveBytes = 4;
constexpr qint64 kGroupMinPolygonBytes = 4;
constexpr qint64 kGroupMinAnnoteBytes = 16;

[[noreturn]] void GroupThrowBadSchema(const QString& english, const QString& chinese)
{
    throw CArchiveException(CArchiveException::badSchema, english + QStringLiteral(" / ") + chinese);
}

// Steps the display by the archive's position in its file; a cancel fails
// the load like a foreign record would.
void GroupLoadProgress(CArchive& ar)
{
    const QIODevice* file = ar.GetFile();
    const qint64 pos = file ? file->pos() : 0;
    const qint64 size = file ? file->size() : 0;
    if (!StepGlobalProgress(pos, size))
        GroupThrowBadSchema(QStringLiteral("loading the layer was cancelled"), QStringLiteral("图层读取已取消"));
}

template <class T>
void GroupReadFeatures(CArchive& ar, int version, qint64 minBytes, int every,
                       std::vector<std::unique_ptr<T>>& out)
{
    const std::int32_t count = ar.ReadCount(std::numeric_limits<std::int32_t>::max(), minBytes);
    // The count is bounded by the bytes left, so reserving it is bounded too.
    out.reserve(static_cast<size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto feature = std::make_unique<T>();
        feature->SerializeVersion(ar, version);
        out.push_back(std::move(feature));
        if (i % every == 0)
            GroupLoadProgress(ar);
    }
}

// Curves and polygons of the current layout are copied out of the archive
// record by record and read on several threads (see ArchiveBlocks.h): a
// layer of 10^6 cell polygons loads in a fraction of the time. The features
// come out in the order they were stored.
template <class T>
void GroupReadShapes(CArchive& ar, int version, int featureType, qint64 minBytes, int every,
                     std::vector<std::unique_ptr<T>>& out)
{
    if (version < kFeatureVersionCurrent || ar.BytesLeft() < 0) {
        GroupReadFeatures(ar, version, minBytes, every, out);
        return;
    }
    const std::int32_t count = ar.ReadCount(std::numeric_limits<std::int32_t>::max(), minBytes);
    // The count is bounded by the bytes left, so these slots are bounded too.
    std::vector<std::unique_ptr<T>> read(static_cast<size_t>(count));
    ReadRecordsInBlocks(
        ar, read.size(),
        [version, featureType](CArchive& from, QByteArray& to) { CopyShapeRecord(from, featureType, version, to); },
        [version, &read](CArchive& from, std::size_t i) {
            auto feature = std::make_unique<T>();
            feature->SerializeVersion(from, version);
            read[i] = std::move(feature);
        },
        [&ar, every](std::size_t copied) {
            if ((copied - 1) % std::size_t(every) == 0)
                GroupLoadProgress(ar);
        });
    out.reserve(out.size() + read.size());
    for (std::unique_ptr<T>& feature : read)
        out.push_back(std::move(feature));
}

template <class T>
void GroupWriteFeatures(CArchive& ar, const std::vector<std::unique_ptr<T>>& features, int every, qint64& n,
                        qint64 total)
{
    ar << static_cast<std::int32_t>(features.size());
    for (const std::unique_ptr<T>& f : features) {
        f->SerializeVersion(ar, kFeatureVersionCurrent);
        ++n;
        if (n % every == 0)
            StepGlobalProgress(n, total); // saving cannot be cancelled here
    }
}

// Curves and polygons only read their own fields when stored, so long lists
// of them are written on several threads (same bytes, see ArchiveBlocks.h).
template <class T>
void GroupWriteShapes(CArchive& ar, const std::vector<std::unique_ptr<T>>& features, int every, qint64& n,
                      qint64 total)
{
    ar << static_cast<std::int32_t>(features.size());
    const qint64 before = n;
    WriteRecordsInBlocks(
        ar, features.size(),
        [&features](CArchive& part, std::size_t i) { features[i]->SerializeVersion(part, kFeatureVersionCurrent); },
        [&](std::size_t written) {
            const qint64 now = before + static_cast<qint64>(written);
            if (now / every != n / every)
                StepGlobalProgress(now, total); // saving cannot be cancelled here
            n = now;
        });
}

void GroupWriteBox(CArchive& ar, const D2DBox& box)
{
    ar << box.xmin << box.xmax << box.ymin << box.ymax;
}

D2DBox GroupReadBox(CArchive& ar)
{
    D2DBox box;
    ar >> box.xmin >> box.xmax >> box.ymin >> box.ymax;
    return box;
}

} // namespace

void CBaseGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << QStringLiteral("BaseGroup_2.0.3");
        SetGlobalProgressTitle(QStringLiteral("Save") + name + QStringLiteral("Layer..."));
        ar << name;
        GroupWriteBox(ar, pageExtent);
        ar << static_cast<std::int32_t>(m_coordKind);
        ar << m_viewName;
        ar << static_cast<std::int32_t>(m_viewId);
        ar << static_cast<std::int32_t>(drawOrder);
        ar << static_cast<std::uint8_t>(m_opacity);
        GroupWriteBox(ar, m_dataExtent);
        if (m_mask) {
            ar << std::int32_t(1);
            m_mask->Serialize(ar);
        } else {
            ar << std::int32_t(0);
        }
        // Null entries cannot be in the vectors: every add ignores null.
        const std::size_t own = OwnPolygonCount();
        const qint64 total = static_cast<qint64>(m_points.size()) + static_cast<qint64>(m_curves.size())
                             + static_cast<qint64>(own) + static_cast<qint64>(m_polygons.size())
                             + static_cast<qint64>(m_annotes.size());
        qint64 n = 0;
        GroupWriteFeatures(ar, m_points, kGroupArchiveEveryPoint, n, total);
        GroupWriteShapes(ar, m_curves, kGroupArchiveEveryCurve, n, total);
        if (own == 0) {
            GroupWriteShapes(ar, m_polygons, kGroupArchiveEveryCurve, n, total);
        } else {
            // The subclass's own areas first, then the polygon features, as one list.
            const std::size_t count = own + m_polygons.size();
            if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
                GroupThrowBadSchema(QStringLiteral("the layer has too many areas to be saved"),
                                    QStringLiteral("图层的面要素过多，无法保存"));
            ar << static_cast<std::int32_t>(count);
            const qint64 before = n;
            WriteRecordsInBlocks(
                ar, count,
                [this, own](CArchive& part, std::size_t i) {
                    if (i < own)
                        WriteOwnPolygon(part, i);
                    else
                        m_polygons[i - own]->SerializeVersion(part, kFeatureVersionCurrent);
                },
                [&](std::size_t written) {
                    const qint64 now = before + static_cast<qint64>(written);
                    if (now / kGroupArchiveEveryCurve != n / kGroupArchiveEveryCurve)
                        StepGlobalProgress(now, total); // saving cannot be cancelled here
                    n = now;
                });
        }
        GroupWriteFeatures(ar, m_annotes, kGroupArchiveEveryPoint, n, total);
        ar << static_cast<std::uint8_t>(visible ? 1 : 0);
        ar << static_cast<std::uint8_t>(editable ? 1 : 0);
        ar << static_cast<std::uint8_t>(movable ? 1 : 0);
        EndGlobalProgress();
        return;
    }

    QString tag;
    ar >> tag;
    QString tagName;
    int version = 0;
    ParseVersionTag(tag, tagName, version);
    if (tagName.compare(QLatin1String(kGroupTagName), Qt::CaseInsensitive) != 0)
        GroupThrowBadSchema(QStringLiteral("found \"%1\" where a map layer was expected").arg(tag),
                            QStringLiteral("此处应为地图图层，实际为 \"%1\"").arg(tag));
    if (version > kBaseGroupVersion)
        GroupThrowBadSchema(QStringLiteral("the map layer \"%1\" was written by a newer version").arg(tag),
                            QStringLiteral("地图图层 \"%1\" 由更新的版本写入").arg(tag));

    // Everything is read into locals and only then put into the group, so a
    // damaged record or a cancel leaves the group as it was.
    QString readName;
    ar >> readName;
    const D2DBox readPageExtent = GroupReadBox(ar);
    std::int32_t coordKind = 0, viewId = 0, order = 0;
    QString viewName;
    ar >> coordKind >> viewName >> viewId >> order;
    int opacity = m_opacity;
    if (version >= kBaseGroupVersionOpacity) {
        std::uint8_t b = 0;
        ar >> b;
        opacity = b;
    }
    const D2DBox readDataExtent = GroupReadBox(ar);
    GroupLoadProgress(ar);

    std::int32_t maskFlag = 0;
    ar >> maskFlag;
    std::unique_ptr<MaskPolygons> mask;
    if (maskFlag == 1 && version >= kBaseGroupVersionMask) {
        mask = std::make_unique<MaskPolygons>();
        mask->Serialize(ar);
    }

    std::vector<std::unique_ptr<D2PointFeature>> points;
    std::vector<std::unique_ptr<D2CurveFeature>> curves;
    std::vector<std::unique_ptr<D2PolygonFeature>> polygons;
    std::vector<std::unique_ptr<D2AnnoteFeature>> annotes;
    GroupReadFeatures(ar, version, kGroupMinPointBytes, kGroupArchiveEveryPoint, points);
    GroupReadShapes(ar, version, kFeatureCurve, kGroupMinCurveBytes, kGroupArchiveEveryCurve, curves);
    GroupReadShapes(ar, version, kFeaturePolygon, kGroupMinPolygonBytes, kGroupArchiveEveryCurve, polygons);
    GroupReadFeatures(ar, version, kGroupMinAnnoteBytes, kGroupArchiveEveryPoint, annotes);
    std::uint8_t flags[3] = {0, 0, 0};
    ar >> flags[0] >> flags[1] >> flags[2];

    name = readName;
    pageExtent = readPageExtent;
    m_coordKind = coordKind;
    m_viewName = viewName;
    m_viewId = viewId;
    drawOrder = order;
    m_opacity = opacity;
    m_dataExtent = readDataExtent;
    if (mask)
        m_mask = std::move(mask);
    // Loading appends, as it is meant for a freshly made group.
    const auto append = [](auto& to, auto& from) {
        to.reserve(to.size() + from.size());
        for (auto& f : from)
            to.push_back(std::move(f));
    };
    append(m_points, points);
    append(m_curves, curves);
    append(m_polygons, polygons);
    append(m_annotes, annotes);
    FeaturesChanged();
    visible = flags[0] != 0;
    editable = flags[1] != 0;
    movable = flags[2] != 0;
    OwnerShowVisibility(m_owner, *this);
}

} // namespace zr::model
