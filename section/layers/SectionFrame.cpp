#include "section/layers/SectionFrame.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionLineGeometry.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace zr::section {

using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace {

// The "no range" sentinels of the page's range search.
constexpr double kRangeSentinel = 3.4e38;

bool UsableValue(double v) { return std::isfinite(v) && std::fabs(v) < kRangeSentinel; }

void RemapPolylineX(zr::model::D2Polyline& line, const HorizontalRemap& remap)
{
    const int count = line.GetCount();
    for (int i = 0; i < count; ++i)
        if (D2DPoint* v = line.GetPoint(i))
            v->x = remap.Map(v->x);
    line.MarkDirty();
}

} // namespace

// ---- moving and scaling ----

void ScaleFrameRect(D2DBox& rect, double sx, double sy, double cx, double cy, double nx, double ny)
{
    if (rect.IsEmpty())
        return;
    rect.xmin = (rect.xmin - cx) * sx + nx;
    rect.xmax = (rect.xmax - cx) * sx + nx;
    rect.ymin = (rect.ymin - cy) * sy + ny;
    rect.ymax = (rect.ymax - cy) * sy + ny;
}

void OffsetFrameRect(D2DBox& rect, double dx, double dy)
{
    if (rect.IsEmpty())
        return;
    rect.xmin += dx;
    rect.xmax += dx;
    rect.ymin += dy;
    rect.ymax += dy;
}

void ScaleFrame(SectionFrame& frame, double sx, double sy, double cx, double cy, double nx, double ny)
{
    ScaleFrameRect(frame.PlotRect, sx, sy, cx, cy, nx, ny);
    frame.ScaleY *= sy;
    frame.HorzFactor *= sx;
    frame.ScaleX *= sx;
}

void OffsetFrame(SectionFrame& frame, double dx, double dy) { OffsetFrameRect(frame.PlotRect, dx, dy); }

// ---- the horizontal range ----

bool IsUsableHorizontalRange(double end, double start)
{
    return UsableValue(end) && UsableValue(start) && end != start && std::isfinite(end - start);
}

bool MakeHorizontalRemap(double xmin, double xmax, double oldEnd, double oldStart, double newEnd,
                         double newStart, HorizontalRemap& remap)
{
    if (!IsUsableHorizontalRange(oldEnd, oldStart) || !IsUsableHorizontalRange(newEnd, newStart))
        return false;
    const double width = xmax - xmin;
    if (!std::isfinite(xmin) || !std::isfinite(width) || width == 0.0)
        return false;
    const double f0 = width / (oldEnd - oldStart);
    const double f1 = width / (newEnd - newStart);
    // A width or interval so far out of scale that a factor underflows or
    // overflows would send every x to zero width or to infinity.
    if (!std::isfinite(f0) || !std::isfinite(f1) || f0 == 0.0 || f1 == 0.0)
        return false;
    remap.xmin = xmin;
    remap.f0 = f0;
    remap.s0 = oldStart;
    remap.start = newStart;
    remap.f1 = f1;
    return true;
}

double RemapHorizontalX(double x, double xmin, double xmax, double oldEnd, double oldStart, double newEnd,
                        double newStart)
{
    HorizontalRemap remap;
    if (!MakeHorizontalRemap(xmin, xmax, oldEnd, oldStart, newEnd, newStart, remap))
        return x;
    return remap.Map(x);
}

bool SetFrameHorizontalRange(SectionFrame& frame, double end, double start, HorizontalRemap& remap)
{
    if (end == frame.HorzEnd && start == frame.HorzStart)
        return false;
    if (frame.PlotRect.IsEmpty())
        return false;
    HorizontalRemap made;
    if (!MakeHorizontalRemap(frame.PlotRect.xmin, frame.PlotRect.xmax, frame.HorzEnd, frame.HorzStart, end, start,
                             made))
        return false;
    frame.HorzEnd = end;
    frame.HorzStart = start;
    frame.HorzFactor = made.f1;
    remap = made;
    return true;
}

void RemapGroupFeaturesX(zr::model::CBaseGroup& group, const HorizontalRemap& remap)
{
    group.FeaturesChanged();
    for (int i = 0; i < group.GetPointCount(); ++i) {
        if (zr::model::D2PointFeature* p = group.GetPoint(i)) {
            p->x = remap.Map(p->x);
            p->ResetBoundRect();
        }
    }
    for (int i = 0; i < group.GetAnnoteCount(); ++i) {
        if (zr::model::D2AnnoteFeature* a = group.GetAnnote(i)) {
            a->x = remap.Map(a->x);
            a->ResetBoundRect(); // measured again when next drawn
        }
    }
    for (int i = 0; i < group.GetCurveCount(); ++i) {
        zr::model::D2CurveFeature* c = group.GetCurve(i);
        if (!c)
            continue;
        for (int k = 0; k < c->GetPartCount(); ++k)
            if (zr::model::D2Polyline* part = c->GetPart(k))
                RemapPolylineX(*part, remap);
        c->ResetBoundRect();
    }
    for (int i = 0; i < group.GetPolygonCount(); ++i) {
        zr::model::D2PolygonFeature* g = group.GetPolygon(i);
        if (!g)
            continue;
        for (int k = 0; k < g->GetPartCount(); ++k)
            if (zr::model::D2Polyline* ring = g->GetPart(k))
                RemapPolylineX(*ring, remap);
        g->ResetBoundRect();
    }
}

void RemapFlaggedCurvesX(zr::model::CBaseGroup& group, const std::vector<bool>& curveFlags,
                         const HorizontalRemap& remap, bool movePoints)
{
    group.FeaturesChanged();
    if (movePoints) {
        for (int i = 0; i < group.GetPointCount(); ++i) {
            if (zr::model::D2PointFeature* p = group.GetPoint(i)) {
                p->x = remap.Map(p->x);
                p->ResetBoundRect();
            }
        }
    }
    const int flagged = int(std::min<std::size_t>(curveFlags.size(), std::size_t(group.GetCurveCount())));
    for (int i = 0; i < flagged; ++i) {
        zr::model::D2CurveFeature* c = curveFlags[std::size_t(i)] ? group.GetCurve(i) : nullptr;
        if (!c)
            continue;
        for (int k = 0; k < c->GetPartCount(); ++k)
            if (zr::model::D2Polyline* part = c->GetPart(k))
                RemapPolylineX(*part, remap);
        c->ResetBoundRect();
    }
}

// ---- point mappings ----

bool PtInFrame(const SectionFrame& frame, double x, double y)
{
    const D2DBox& r = frame.PlotRect;
    return r.xmin < x && x < r.xmax && r.ymin < y && y < r.ymax;
}

D2DPoint SectionToPage(const SectionFrame& frame, double d, double v)
{
    const D2DBox& r = frame.PlotRect;
    D2DPoint p;
    if (frame.DataXMin <= d && d <= frame.DataXMax)
        p.x = (d - frame.HorzStart) * frame.HorzFactor + r.xmin;
    else
        p.x = d < frame.DataXMin ? frame.DataXMin : frame.DataXMax;
    if (frame.DataYMin <= v && v <= frame.DataYMax)
        p.y = r.ymax - (v - frame.DataYMin) * frame.ScaleY;
    else
        p.y = v < frame.DataYMin ? frame.DataYMin : frame.DataYMax;
    return p;
}

D2DPoint PageToSection(const SectionFrame& frame, double px, double py)
{
    const D2DBox& r = frame.PlotRect;
    D2DPoint s;
    if (r.xmin <= px && px <= r.xmax)
        s.x = (px - r.xmin) / frame.HorzFactor + frame.HorzStart;
    else
        s.x = px < r.xmin ? r.xmin : r.xmax;
    if (r.ymin <= py && py <= r.ymax)
        s.y = (r.ymax - py) / frame.ScaleY + frame.DataYMin;
    else
        s.y = py < r.ymin ? r.ymin : r.ymax;
    return s;
}

void WorldToPage(const SectionFrame& frame, const SectionLineGeometry& geometry, double x, double y, double v,
                 double& px, double& py)
{
    const double d = std::sin(geometry.AxisAngle) * (y - geometry.CentreY) +
                     std::cos(geometry.AxisAngle) * (x - geometry.CentreX) + geometry.DistanceOffset;
    px = (d - frame.HorzStart) * frame.HorzFactor + frame.PlotRect.xmin;
    py = frame.PlotRect.ymax - (v - frame.DataYMin) * frame.ScaleY;
}

void PageToWorld(const SectionFrame& frame, const SectionLineGeometry& geometry, double px, double py, double& x,
                 double& y, double& v)
{
    v = (frame.PlotRect.ymax - py) / frame.ScaleY + frame.DataYMin;
    const double d = (px - frame.PlotRect.xmin) / frame.HorzFactor + frame.HorzStart - geometry.DistanceOffset;
    InterpolateXYAtStation(geometry.Stations, d, x, y);
}

// ---- archives ----

namespace {
constexpr std::size_t kFrameValues = 13;
constexpr std::size_t kFrameValuesWithoutRange = 10;
} // namespace

void WriteSectionRect(CArchive& ar, const D2DBox& r) { ar << r.xmin << r.xmax << r.ymin << r.ymax; }

void ReadSectionRect(CArchive& ar, D2DBox& r) { ar >> r.xmin >> r.xmax >> r.ymin >> r.ymax; }

void WriteSectionFrame(CArchive& ar, const SectionFrame& frame)
{
    ar << frame.PlotRect.xmin << frame.PlotRect.xmax << frame.PlotRect.ymin << frame.PlotRect.ymax;
    ar << frame.DataXMin << frame.DataXMax << frame.DataYMin << frame.DataYMax;
    ar << frame.ScaleX << frame.ScaleY;
    ar << frame.HorzEnd << frame.HorzStart << frame.HorzFactor;
}

void ReadSectionFrame(CArchive& ar, SectionFrame& frame, bool withHorizontalRange)
{
    // Everything is read before the frame takes any of it, so a truncated
    // record leaves the frame as it was.
    std::array<double, kFrameValues> v{};
    const std::size_t count = withHorizontalRange ? kFrameValues : kFrameValuesWithoutRange;
    for (std::size_t i = 0; i < count; ++i)
        ar >> v[i];
    frame.PlotRect = D2DBox(v[0], v[1], v[2], v[3]);
    frame.DataXMin = v[4];
    frame.DataXMax = v[5];
    frame.DataYMin = v[6];
    frame.DataYMax = v[7];
    frame.ScaleX = v[8];
    frame.ScaleY = v[9];
    if (withHorizontalRange) {
        frame.HorzEnd = v[10];
        frame.HorzStart = v[11];
        frame.HorzFactor = v[12];
    }
}

void WriteSectionLineGeometry(CArchive& ar, const SectionLineGeometry& geometry)
{
    ar << geometry.CentreX << geometry.CentreY << geometry.DistanceOffset << geometry.AxisAngle;
    // The record counts stations in an int; a list that does not fit is
    // refused rather than written with a count its reader would misread.
    if (geometry.Stations.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("Too many stations to store"));
    ar << static_cast<std::int32_t>(geometry.Stations.size());
    for (const StationPoint& s : geometry.Stations)
        ar << s.x << s.y << s.distance;
}

void ReadSectionLineGeometry(CArchive& ar, SectionLineGeometry& geometry)
{
    SectionLineGeometry read;
    ar >> read.CentreX >> read.CentreY >> read.DistanceOffset >> read.AxisAngle;
    constexpr qint64 kStationBytes = 3 * sizeof(double);
    const std::int32_t count = ar.ReadCount(std::numeric_limits<std::int32_t>::max(), kStationBytes);
    read.Stations.resize(static_cast<std::size_t>(count));
    for (StationPoint& s : read.Stations)
        ar >> s.x >> s.y >> s.distance;
    geometry = std::move(read);
}

} // namespace zr::section
