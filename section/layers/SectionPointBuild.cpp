/*
 * Gathers the values of chosen records of one database line into an X and a Y matrix for a chart,
 * with the value range of each axis and optional labels. A request is first copied out of a stored
 * layer; collecting then checks it, sizes the matrices and fills them one channel at a time, so
 * progress can be reported and cancelled between channels. Both matrices are row-major: a row per
 * sounding, a column per channel. The page variant wraps the same collection in the global
 * progress display, and a status that comes back can be turned into a message for the user.
 */
#include "section/layers/SectionPointBuild.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

namespace {

// An empty callback counts as "go on"; only a callback that returns false stops the collection.
bool PointStep(const SectionPointProgress& progress, int done, int all) { return !progress || progress(done, all); }

// Deliberately inverted start values: the first value stored replaces both, and if none is stored
// the minimum stays above the maximum, which is how CollectSectionPoints recognises an axis
// without values.
constexpr double kNoMin = 3.4e38, kNoMax = -3.4e38;

// Values of the soundings' records, read the cheaper way: one sounding asks
// each channel for its one value; several read each channel whole once.
class SoundingReader {
public:
    // m_cache is built from m_rows, so m_rows must stay declared before it. The line and the point
    // list are held by reference and must outlive the reader.
    SoundingReader(ZrLine& line, const std::vector<int>& points)
        : m_line(line), m_points(points), m_rows(std::max(0, line.GetPointCount())), m_cache(line, m_rows)
    {
    }

    // The channel's value at each sounding's record into out[k * stride + j]
    // in axis units; the null value where there is none.
    void Column(int channel, const SectionAxisTransform& axis, std::vector<double>& out, std::size_t stride,
                std::size_t j, double& lo, double& hi)
    {
        const ZrChannel* c = channel >= 0 ? m_line.GetChannel(channel) : nullptr;
        if (!c)
            return;
        const double* column = m_points.size() > 1 ? m_cache.Get(channel) : nullptr;
        for (std::size_t k = 0; k < m_points.size(); ++k) {
            const int r = m_points[k];
            // Record numbers may lie outside the line; such a cell keeps the null value the caller
            // filled in.
            if (r < 0 || r >= m_rows)
                continue;
            double v = column ? column[r] : c->GetValue(r);
            // Apply changes v in place. When it refuses the value, the cell stays null and the
            // range is not touched.
            if (!axis.Apply(v))
                continue;
            // With a stride of 3 channels, sounding 2 and channel 1 land at 2 * 3 + 1 = 7.
            out[k * stride + j] = v;
            // lo and hi are carried from call to call, so the range ends up covering all channels
            // of the axis in transformed units.
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }

private:
    ZrLine& m_line;
    const std::vector<int>& m_points;
    int m_rows = 0;
    SectionChannelCache m_cache;
};

} // namespace

// This layer holds a single point, so the request gets a one-element list; the label settings keep
// their defaults.
SectionPointRequest SectionPointRequest::FromLayer(const CSectionPoint& layer)
{
    const SectionPointParam& p = layer.m_Param;
    SectionPointRequest r;
    r.Line = p.nLine;
    r.Points = {p.nPoint};
    r.XChannels = layer.m_arrXChannel;
    r.YChannels = layer.m_arrYChannel;
    r.XLog = p.nXLog;
    r.XLogBase = p.dXLogBase;
    r.XAbs = p.nXAbs;
    r.YLog = p.nYLog;
    r.YLogBase = p.dYLogBase;
    r.YAbs = p.nYAbs;
    return r;
}

SectionPointRequest SectionPointRequest::FromLayer(const CSectionPointContrast& layer)
{
    SectionPointRequest r;
    r.Line = layer.m_nLine;
    r.Points = layer.m_arrPoint;
    r.XChannels = layer.m_arrXChannel;
    r.YChannels = layer.m_arrYChannel;
    r.XLog = layer.m_bIsXLog;
    r.XLogBase = layer.m_dXLog;
    r.XAbs = layer.m_bXAbs;
    r.YLog = layer.m_bIsYLog;
    r.YLogBase = layer.m_dYLog;
    r.YAbs = layer.m_bYAbs;
    r.SlotLabels = layer.m_nShowPointId != 0;
    r.LabelChannel = layer.m_nPointIdChannel;
    return r;
}

// The result is reset first, so no earlier values survive a failure. After a cancel the matrices
// may be only partly filled, with the range flags not yet set.
SectionPointStatus CollectSectionPoints(ZrDataBase* db, const SectionPointRequest& request, SectionPointData& data,
                                        const SectionPointProgress& progress)
{
    data = SectionPointData();
    if (!db)
        return SectionPointStatus::NoDatabase;
    ZrLine* line = request.Line >= 0 && request.Line < db->GetLineCount() ? db->GetLine(request.Line) : nullptr;
    if (!line)
        return SectionPointStatus::NoLine;
    data.LineFullName = line->GetLineFullName();
    if (request.Points.empty())
        return SectionPointStatus::NoPoints;
    // Every list comes from a stored layer: the matrices are checked before
    // they are allocated.
    const std::size_t soundings = request.Points.size();
    const std::size_t nx = request.XChannels.size(), ny = request.YChannels.size();
    const std::size_t widest = std::max<std::size_t>({nx, ny, 1});
    // Dividing the limit instead of multiplying the sizes avoids overflow, and widest is at least
    // 1, so the division is defined. With a limit of 100 and 3 channels, 100 / 3 = 33: 33
    // soundings pass (99 values), 34 do not (102). The limit applies to each matrix separately.
    if (soundings > std::size_t(std::numeric_limits<int>::max()) || widest > std::size_t(std::numeric_limits<int>::max()) ||
        soundings > kMaxSectionPointValues / widest)
        return SectionPointStatus::TooManyValues;
    data.PointCount = int(soundings);
    data.XCount = int(nx);
    data.YCount = int(ny);
    // Prefilled with nulls because Column writes only the cells that have a usable value.
    data.X.assign(soundings * nx, ZR_NULL_VALUE);
    data.Y.assign(soundings * ny, ZR_NULL_VALUE);

    SoundingReader reader(*line, request.Points);
    const SectionAxisTransform xAxis(request.XLog, request.XLogBase, request.XAbs != 0);
    const SectionAxisTransform yAxis(request.YLog, request.YLogBase, request.YAbs != 0);
    // One step per channel plus a closing one. For 2 X and 3 Y channels that is 6: the loops
    // report 0 to 4 and the end reports 6 of 6.
    const int steps = int(std::min<std::size_t>(nx + ny + 1, std::size_t(std::numeric_limits<int>::max())));
    double xlo = kNoMin, xhi = kNoMax, ylo = kNoMin, yhi = kNoMax;
    for (std::size_t j = 0; j < nx; ++j) {
        if (!PointStep(progress, int(j), steps))
            return SectionPointStatus::Cancelled;
        reader.Column(request.XChannels[j], xAxis, data.X, nx, j, xlo, xhi);
    }
    for (std::size_t j = 0; j < ny; ++j) {
        if (!PointStep(progress, int(nx + j), steps))
            return SectionPointStatus::Cancelled;
        reader.Column(request.YChannels[j], yAxis, data.Y, ny, j, ylo, yhi);
    }
    if (xlo <= xhi) {
        data.XMin = xlo;
        data.XMax = xhi;
        data.HasX = true;
    }
    if (ylo <= yhi) {
        data.YMin = ylo;
        data.YMax = yhi;
        data.HasY = true;
    }

    if (request.SlotLabels) {
        // A label channel the line no longer has labels as if there were none.
        const ZrChannel* label = request.LabelChannel >= 0 ? line->GetChannel(request.LabelChannel) : nullptr;
        // Labels run parallel to the matrix rows: label k belongs to request.Points[k]. Without a
        // label channel the record number itself is used.
        data.Labels.reserve(soundings);
        for (int r : request.Points)
            data.Labels.push_back(label ? SectionSlotLabel(label->GetData(r, false)) : QString::number(r));
    }
    // A cancel at this last report still counts, even though all the data has been collected.
    if (!PointStep(progress, steps, steps))
        return SectionPointStatus::Cancelled;
    return SectionPointStatus::Ok;
}

SectionPointStatus CollectSectionPointsOnPage(const zr::model::CBaseGroup& layer, ZrDataBase& db,
                                              const SectionPointRequest& request, const QString& progressTitle,
                                              SectionPointData& data)
{
    // A layer without an owner gives a null cast as well, so it is also reported as not on a page.
    if (!dynamic_cast<const zr::model::ZrSecBasemap*>(layer.GetOwner()))
        return SectionPointStatus::NotOnPage;
    zr::model::ScopedGlobalProgress progress(500);
    zr::model::SetGlobalProgressTitle(progressTitle);
    return CollectSectionPoints(&db, request, data,
                                [](int done, int all) { return zr::model::StepGlobalProgress(done, all); });
}

QString SectionPointStatusText(SectionPointStatus status, const QString& lineName)
{
    const bool en = zr::IsEnglish();
    QString text;
    switch (status) {
    case SectionPointStatus::Ok:
        return QString();
    case SectionPointStatus::NoDatabase:
        text = en ? QStringLiteral("Line %1: the database is not open.") : QStringLiteral("测线 %1：数据库未打开。");
        break;
    case SectionPointStatus::NoLine:
        text = en ? QStringLiteral("Line %1 does not exist in the database.")
                  : QStringLiteral("数据库中不存在测线 %1。");
        break;
    case SectionPointStatus::NoPoints:
        text = en ? QStringLiteral("Line %1: no measuring points are chosen.")
                  : QStringLiteral("测线 %1：未选择测点。");
        break;
    case SectionPointStatus::TooManyValues:
        text = en ? QStringLiteral("Line %1: too many points and elements for one chart.")
                  : QStringLiteral("测线 %1：一幅图的测点与元素过多。");
        break;
    case SectionPointStatus::NotOnPage:
        text = en ? QStringLiteral("Line %1: the chart is not on a section map.")
                  : QStringLiteral("测线 %1：该图不在剖面图上。");
        break;
    case SectionPointStatus::Cancelled:
        text = en ? QStringLiteral("The chart of line %1 was cancelled.") : QStringLiteral("测线 %1 的图已取消。");
        break;
    }
    return text.arg(lineName);
}

// Shortens a decimal label: "12.500" becomes "12.5" and "3.000" becomes "3".
QString SectionSlotLabel(const QString& text)
{
    // Only a fraction's zeros go: "150" and "1500" keep theirs.
    if (!text.contains(QLatin1Char('.')))
        return text;
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char('0'))
        --n;
    // Runs after the zeros are gone and removes only the point, so "100.00" becomes "100." and
    // then "100", keeping the zeros of the whole part.
    while (n > 0 && text[n - 1] == QLatin1Char('.'))
        --n;
    return text.left(n);
}

} // namespace zr::section
