/*
 * Builds a reference grid over a map page as ordinary curves and annotations: the frame line, a
 * plane mesh, a graticule of meridians and parallels, and corner values. BuildMeshLines first has
 * PlanBuild gather the limits and line positions into a Plan, and replaces the old features once
 * that has worked. The mesh, graticule and corner steps then read the Plan or the frame edges and
 * add their results through AddLine and AddLabel. The frame must be in m_frame before these steps
 * run, as the graticule is clipped against it. Param holds the settings, which Serialize writes
 * and reads back.
 */
#include "map/items/CRefGridLine.h"

#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/archive/CArchive.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace zr::items {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2Polyline;

namespace {

const char* const kRefGridArchiveName = "RefGridLine";
// Half a character of a 2.8 mm label, in page cm per map unit of scale.
constexpr double kCornerCharWidth = 2.4499999999999997 * 0.05;
// Half of 2.8 mm in page cm, 0.14. Label distances below are multiples of it.
constexpr double kLabelHeight = 2.8 * 0.05;
// Geographic corner labels are pushed sideways by this much of the page.
constexpr double kCornerShiftCm = 1.2;

// An exact comparison with the marker value; transformed coordinates are tested with it before
// they are used.
bool IsNull(double v) { return v == ZR_GEO_NULL_VALUE; }

// Letters after plane labels by azimuth labeling: vertical lines first /
// second end, horizontal lines first / second end.
const char* const kAzimuthLetters[5][4] = {
    {"", "", "", ""}, {"W", "E", "S", "N"}, {"E", "W", "N", "S"}, {"N", "S", "E", "W"}, {"S", "N", "W", "E"}};

// Anything outside 0 to 4 gives no letter, as does 0 itself through the table's empty row.
// Labeling 1 at the second end of a horizontal line reads column 2 + 1 = 3, "N".
QString AzimuthLetter(int labeling, bool vertical, bool second)
{
    if (labeling < 0 || labeling > 4)
        return QString();
    return QString::fromLatin1(kAzimuthLetters[labeling][(vertical ? 0 : 2) + (second ? 1 : 0)]);
}

// Line type and width of a drawn mesh line by style; false for the styles
// that draw no curve. Dotted lines of the graticule keep the solid width.
bool CurveStyle(int style, double weight, bool graticule, int& lineType, double& width)
{
    // Style 3 is ten times as wide as style 2 for the same weight: 100 gives 0.1 against 0.01. For
    // the default case the outputs keep the caller's values, so callers set them beforehand.
    switch (style) {
    case 2: lineType = -1; width = weight / 10000.0; return true;
    case 3: lineType = -3; width = weight * 0.001; return true;
    case 5: lineType = -6; width = graticule ? weight / 10000.0 : weight * 0.001; return true;
    case 6: lineType = -2; width = weight / 10000.0; return true;
    default: return false;
    }
}

// The points met walking `length` along `pts` from `start`, the first vertex
// visited being `next` and the walk stepping by `step`; the last point lies
// where the length runs out (or is the line's end). `start` is not included.
std::vector<D2DPoint> FollowLine(const std::vector<D2DPoint>& pts, D2DPoint start, int next, int step, double length)
{
    std::vector<D2DPoint> out;
    // On a line with vertices at 0, 3 and 10, a walk of 5 from 0 passes 3 with 2 left, then goes
    // 2/7 of the next stretch and ends at 5. A length of zero or less gives no points.
    double remaining = length;
    D2DPoint cur = start;
    for (int i = next; remaining > 0.0 && i >= 0 && i < static_cast<int>(pts.size()); i += step) {
        const double d = zr::model::GetDistance(cur, pts[i]);
        // remaining is above zero here, so d is too and the division below holds. A repeated
        // vertex has distance 0 and uses up none of the length.
        if (d >= remaining) {
            const double f = remaining / d;
            out.emplace_back(cur.x + (pts[i].x - cur.x) * f, cur.y + (pts[i].y - cur.y) * f);
            return out;
        }
        out.push_back(pts[i]);
        remaining -= d;
        cur = pts[i];
    }
    return out;
}

// A decimals setting outside 0 to 7 falls back to 3. Label type 0 goes through FmtGeoVal; the
// others print a plain decimal number.
QString GeoLabelText(const MeshLineParam& p, double value)
{
    const int decimals = (p.Decimals >= 0 && p.Decimals <= 7) ? p.Decimals : 3;
    if (p.LonLatLabelType == 0)
        return ProcessTools::FmtGeoVal(decimals, value);
    return QString::asprintf("%.*f", decimals, value);
}

// Values v0, v0 + step, ... below `end` with v0 the first multiple of step
// strictly above `start`; false when there would be more than `limit`.
bool MeshPositions(double start, double end, double step, int limit, std::vector<double>& out)
{
    // From 120 to 300 by 50 this gives 150, 200 and 250. A start of exactly 100 also begins at
    // 150, so no line falls on the lower edge.
    out.clear();
    for (double v = (std::floor(start / step) + 1.0) * step; v < end; v += step) {
        // The limit also ends the loop when the step is too small to change v. On false, out still
        // holds the values found so far.
        if (static_cast<int>(out.size()) >= limit)
            return false;
        out.push_back(v);
    }
    return true;
}

// Both position builders divide by the spacing, so zero, negative, infinite and NaN values have to
// be turned away first.
bool ValidSpacing(double s) { return std::isfinite(s) && s > 0.0; }

} // namespace

// What a build needs, worked out before the item's features are cleared.
struct CRefGridLine::Plan {
    // Not owned; the plan lives only for the duration of one BuildMeshLines call.
    zr::model::ZrBase* page = nullptr;
    FrameOutline outline;
    // The joined frame polygon (left, top, right, bottom) with side codes.
    std::vector<D2DPoint> polygon;
    // One code for each polygon point, at the same index; PlanBuild fills the two together and the
    // crossing search takes both.
    std::vector<int> sides;
    std::vector<double> xs, ys;
    // Set as the last step of PlanBuild, so when it is true the limits and both lists below are
    // complete.
    bool graticule = false;
    double lonMin = 0, lonMax = 0, latMin = 0, latMax = 0;
    std::vector<double> lons, lats;
    double scaleX = 1.0;    // the page's map units per page cm in x
    double ctxScaleY = 1.0; // the draw context's, in y
};

CRefGridLine::CRefGridLine()
{
    type = zr::model::kGroupTypeRefGridLine;
    SetCoordKind(zr::model::kCoordData);
    SetViewName(zr::model::kViewData);
    editable = true;
    movable = false;
}

CRefGridLine::~CRefGridLine() = default;

// Copy takes over the base part, then the settings and the frame follow. The message of the last
// build is not copied.
CRefGridLine& CRefGridLine::operator=(const CRefGridLine& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    Param = other.Param;
    m_frame = other.m_frame;
    m_frameIsLonLat = other.m_frameIsLonLat;
    return *this;
}

void CRefGridLine::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        const MeshLineParam& p = Param;
        // The text before the underscore has to match the archive name that reading passes to
        // ReadVersionTag.
        ar << QStringLiteral("RefGridLine_1.1.2");
        // The order of these values is the file format. It must match the newer branch of the
        // reading code value by value; a new setting goes at the end, with a new version to guard
        // its reading.
        ar << p.PlaneStyle << p.PlaneLabelSize << p.PlaneSpacing << p.PlaneWeight << p.PlaneColor
           << p.YLabelPosition << p.AzimuthLabeling << p.LonLatStyle << p.LonLatLabelSize << p.LonSpacing
           << p.LatSpacing << p.LonLatWeight << p.LonLatColor << p.VertexLabeling << p.CrossLabeling;
        return;
    }

    const int version =
        ar.ReadVersionTag(QLatin1String(kRefGridArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a record cut short leaves the settings as they were.
    MeshLineParam p;
    if (version >= kVersionLayout11) {
        ar >> p.PlaneStyle >> p.PlaneLabelSize >> p.PlaneSpacing >> p.PlaneWeight >> p.PlaneColor >>
            p.YLabelPosition >> p.AzimuthLabeling >> p.LonLatStyle >> p.LonLatLabelSize >> p.LonSpacing >>
            p.LatSpacing >> p.LonLatWeight >> p.LonLatColor;
        // Later values were appended to the record, so each is read only from the version that has
        // it. For older records the default in p stays.
        if (version >= kVersionVertexLabels)
            ar >> p.VertexLabeling;
        if (version >= kVersionCrossLabels)
            ar >> p.CrossLabeling;
    } else {
        // The older layout has another order and fewer values: the graticule's style, weight and
        // colour are not in it and keep their defaults.
        ar >> p.PlaneStyle >> p.PlaneSpacing >> p.PlaneWeight >> p.AzimuthLabeling >> p.PlaneColor >>
            p.LonSpacing >> p.LatSpacing >> p.YLabelPosition;
        if (version >= kVersionLabelSizes)
            ar >> p.PlaneLabelSize >> p.LonLatLabelSize;
    }
    // The whole structure is replaced, so a setting that is not in the record returns to its
    // default.
    Param = p;
}

// An owner already set is kept, and the build then runs on that owner rather than on the page
// passed in.
void CRefGridLine::Build(zr::model::ZrBasemap& page)
{
    if (!GetOwner())
        SetOwner(&page);
    BuildMeshLines();
}

bool CRefGridLine::PlanBuild(zr::model::ZrBase& page, Plan& plan)
{
    const MeshLineParam& p = Param;
    plan.page = &page;
    zr::model::MapDrawContext* ctx = page.GetDrawContext();
    // A copy, as the bounds are widened below and the page's own rectangle must not change.
    D2DBox pageRect = *page.GetPageRect();
    // The template's margin is added on each side: 0 to 20 with an extend of 1 becomes -1 to 21.
    if (const zr::model::ZrTemplate* t = page.GetTemplate()) {
        pageRect.xmin -= t->DataExtend;
        pageRect.xmax += t->DataExtend;
        pageRect.ymin -= t->DataExtend;
        pageRect.ymax += t->DataExtend;
    }
    if (!ctx || !BuildFrameOutline(page, pageRect, plan.outline)) {
        m_message = QStringLiteral("The reference grid cannot be built: the page has no drawing context.");
        return false;
    }
    plan.scaleX = page.GetScaleX();
    plan.ctxScaleY = ctx->GetScaleY();

    const FrameOutline& o = plan.outline;
    // The sides are joined in order round the frame, and each point carries the code of its side,
    // so that a crossing can later tell which side it lies on.
    const std::pair<const std::vector<D2DPoint>*, int> sides[4] = {
        {&o.left, kFrameLeft}, {&o.top, kFrameTop}, {&o.right, kFrameRight}, {&o.bottom, kFrameBottom}};
    D2DBox box;
    for (const auto& [edge, code] : sides) {
        for (const D2DPoint& q : *edge) {
            plan.polygon.push_back(q);
            plan.sides.push_back(code);
            box.AddPoint(q.x, q.y);
        }
    }

    // Returns false so that callers can set the message and refuse in one statement.
    const auto tooMany = [this](const QString& what, double spacing) {
        m_message = QStringLiteral("The %1 %2 gives more than %3 lines across the map frame; choose a larger "
                                   "spacing.")
                        .arg(what)
                        .arg(spacing)
                        .arg(kMaxLinesPerDirection);
        return false;
    };
    // The positions span the bounding box of the whole frame. Where the frame does not fill that
    // box, BuildPlaneMesh drops the pieces outside it.
    if (p.PlaneStyle != 0 && ValidSpacing(p.PlaneSpacing) && !box.IsEmpty()) {
        if (!MeshPositions(box.xmin, box.xmax, p.PlaneSpacing, kMaxLinesPerDirection, plan.xs) ||
            !MeshPositions(box.ymin, box.ymax, p.PlaneSpacing, kMaxLinesPerDirection, plan.ys))
            return tooMany(QStringLiteral("mesh line spacing"), p.PlaneSpacing);
    }

    CProj4ParamAnalysis system;
    system.SetProj4String(page.GetProj4String());
    // When GetProjMethod gives anything but 2 the plan ends here, and the plane mesh is still
    // built.
    if (p.LonLatStyle == 0 || system.GetProjMethod() != 2)
        return true;
    // A curved frame's rectangle already holds longitude and latitude, so it gives the limits
    // directly.
    if (o.curved) {
        plan.lonMin = o.rect.xmin;
        plan.lonMax = o.rect.xmax;
        plan.latMin = o.rect.ymin;
        plan.latMax = o.rect.ymax;
    } else {
        // The extremes of the frame's sides in longitude and latitude.
        const D2DBox& r = o.rect;
        const int n = kFrameEdgePoints;
        std::vector<double> xs, ys;
        xs.reserve(4 * n);
        ys.reserve(4 * n);
        // Walks all four sides at once, n points on each, with f running from 0 to 1 so that both
        // ends are included.
        for (int i = 0; i < n; ++i) {
            const double f = i / double(n - 1);
            const double x = r.xmin + (r.xmax - r.xmin) * f;
            const double y = r.ymin + (r.ymax - r.ymin) * f;
            xs.insert(xs.end(), {r.xmin, x, r.xmax, x});
            ys.insert(ys.end(), {y, r.ymax, y, r.ymin});
        }
        ZrTransform toGeo;
        // The last argument sets the direction: 0 for map to geographic coordinates, 1 for the way
        // back, as BuildGraticule uses it.
        if (!toGeo.SetProjSingle(page.GetProj4String(), 0))
            return true;
        toGeo.ExecTransform(xs.data(), ys.data(), nullptr, static_cast<int>(xs.size()));
        D2DBox range;
        // Points that could not be converted are left out; one marker value among the extremes
        // would spoil the whole range.
        for (size_t i = 0; i < xs.size(); ++i)
            if (!IsNull(xs[i]) && !IsNull(ys[i]))
                range.AddPoint(xs[i], ys[i]);
        if (range.IsEmpty())
            return true;
        // The poles themselves are avoided: -90 becomes -89.99 and 90 becomes 89.99.
        plan.latMin = range.ymin <= -90.0 ? -89.99 : range.ymin;
        plan.latMax = range.ymax >= 90.0 ? 89.99 : range.ymax;
        // A fifth of the width is added on each side, so 100 to 110 becomes 98 to 112, and the
        // result is held within 179.99 either way. Lines this brings in outside the frame vanish
        // when BuildGraticule clips them.
        const double width = range.xmax - range.xmin;
        plan.lonMin = range.xmin - 0.2 * width;
        plan.lonMax = range.xmax + 0.2 * width;
        if (plan.lonMin <= -180.0)
            plan.lonMin = -179.99;
        if (plan.lonMax >= 180.0)
            plan.lonMax = 179.99;
    }
    const auto values = [&](double lo, double hi, double step, std::vector<double>& out) {
        out.clear();
        if (!ValidSpacing(step))
            return true;
        // Unlike MeshPositions this includes both limits. From 98 to 112 by 5 the first value is
        // 100 and the count trunc(12 / 5 + 1) = 3: 100, 105 and 110.
        const double first = std::ceil(lo / step) * step;
        const double count = std::trunc((hi - first) / step + 1.0);
        // Tested while still a double, so that a huge count never reaches the cast to int; the
        // negated form refuses NaN too.
        if (!(count <= kMaxLinesPerDirection))
            return false;
        // Multiplying instead of adding up keeps rounding errors from growing along the list.
        for (int k = 0; k < static_cast<int>(count); ++k)
            out.push_back(first + k * step);
        return true;
    };
    if (!values(plan.lonMin, plan.lonMax, p.LonSpacing, plan.lons))
        return tooMany(QStringLiteral("longitude spacing"), p.LonSpacing);
    if (!values(plan.latMin, plan.latMax, p.LatSpacing, plan.lats))
        return tooMany(QStringLiteral("latitude spacing"), p.LatSpacing);
    plan.graticule = true;
    return true;
}

// Rebuilds all features from Param. Without an owner the item ends up empty; when the plan is
// refused, the earlier grid stays and m_message tells why.
bool CRefGridLine::BuildMeshLines()
{
    m_message.clear();
    zr::model::ZrBase* page = GetOwner();
    if (!page) {
        ClearFeatures();
        return false;
    }
    Plan plan;
    if (!PlanBuild(*page, plan))
        return false;

    // Comes after the plan has succeeded; clearing any earlier would lose the old grid on a
    // refusal.
    ClearFeatures();
    // Set before the steps below, because BuildGraticule clips its lines against m_frame.
    m_frame = plan.outline.rect;
    m_frameIsLonLat = plan.outline.curved;
    AddLine(plan.outline.ring, -1, (plan.outline.curved ? Param.LonLatWeight : Param.PlaneWeight) / 10000.0, 0);
    BuildPlaneMesh(plan);
    BuildGraticule(plan);
    LabelFrameCorners(plan.outline.left, plan.outline.bottom, plan.outline.right, plan.outline.top);
    return true;
}

// Fewer than two points make no line and are dropped, so callers may pass whatever is left after
// clipping or a walk. The group takes ownership of the new curve.
void CRefGridLine::AddLine(const std::vector<D2DPoint>& points, int lineType, double width, std::int32_t color)
{
    if (points.size() < 2)
        return;
    auto curve = std::make_unique<D2CurveFeature>();
    curve->lineType = lineType;
    curve->lineWidth = width;
    curve->color = color;
    auto part = std::make_unique<D2Polyline>();
    part->Reserve(static_cast<int>(points.size()));
    for (const D2DPoint& q : points)
        part->AddPoint(q.x, q.y);
    curve->AddPart(std::move(part));
    AddCurve(std::move(curve));
}

// The position is in map units and the angle in tenths of a degree, so 900 is a quarter turn.
void CRefGridLine::AddLabel(const QString& text, const D2DPoint& at, double size, int anchor, int angleTenths)
{
    auto annote = std::make_unique<D2AnnoteFeature>();
    annote->SetText(text);
    annote->x = at.x;
    annote->y = at.y;
    annote->size = size;
    annote->anchor = anchor;
    annote->font.escapement = angleTenths;
    AddAnnote(std::move(annote));
}

void CRefGridLine::AddBorderTicks(const D2DPoint& first, const D2DPoint& second, bool vertical)
{
    // The tick length is given on the page, so it is scaled along the direction the line runs: y
    // for a vertical line, x for a horizontal one. Without a context the factor is 1.
    const zr::model::MapDrawContext* ctx = GetOwner() ? GetOwner()->GetDrawContext() : nullptr;
    const double scale = ctx ? (vertical ? ctx->GetScaleY() : ctx->GetScaleX()) : 1.0;
    for (const auto& [from, to] : BorderTicks(first, second, vertical, Param.PlaneStyleSize * scale))
        AddLine({from, to}, -1, Param.PlaneWeight / 10000.0, Param.PlaneColor);
}

void CRefGridLine::AddCrossSymbols(const std::vector<double>& xs, double y)
{
    const zr::model::MapDrawContext* ctx = GetOwner() ? GetOwner()->GetDrawContext() : nullptr;
    // Half the cross in map units, worked out separately for x and y so that both arms look
    // equally long on the page when the two scales differ.
    const double h = (ctx ? ctx->GetScaleX() : 1.0) * Param.PlaneStyleSize * 0.5;
    const double v = (ctx ? ctx->GetScaleY() : 1.0) * Param.PlaneStyleSize * 0.5;
    const D2DBox& f = m_frame;
    for (double x : xs) {
        AddLine({D2DPoint(std::max(f.xmin, x - h), y), D2DPoint(std::min(f.xmax, x + h), y)}, -1,
                Param.PlaneWeight / 10000.0, Param.PlaneColor);
        AddLine({D2DPoint(x, std::max(f.ymin, y - v)), D2DPoint(x, std::min(f.ymax, y + v))}, -1, 0.1,
                Param.PlaneColor);
    }
}

void CRefGridLine::BuildPlaneMesh(const Plan& plan)
{
    const MeshLineParam& p = Param;
    if (p.PlaneStyle == 0 || !ValidSpacing(p.PlaneSpacing))
        return;
    // Distance of a label from the frame in map units. With a scale of 1000 and no offset it is
    // 1000 * 0.14 * 1.5 = 210.
    const double t = plan.scaleX * kLabelHeight * (p.PlaneLabelOffset + 1.5);
    int lineType = -1;
    double width = 0.0;
    // False for styles 1 and 4, which draw crosses and border ticks instead; their labels are
    // placed all the same.
    const bool curves = CurveStyle(p.PlaneStyle, p.PlaneWeight, false, lineType, width);
    const bool everySide = p.CrossLabeling == 1;
    const auto text = [&](double v, bool vertical, bool second) {
        return QString::asprintf("%.0f", v) + AzimuthLetter(p.AzimuthLabeling, vertical, second);
    };
    const auto rad = [](double deg) { return deg * kRadPerDeg; };

    // Each piece of a mesh line between two crossings of the frame that
    // differ and hold the frame's inside between them is drawn and labelled.
    std::vector<double> crossXs;
    const auto pieces = [&](bool vertical, double v) {
        const std::vector<LineCrossing> c = vertical ? CrossVerticalLine(plan.polygon, plan.sides, v)
                                                     : CrossHorizontalLine(plan.polygon, plan.sides, v);
        for (size_t k = 1; k < c.size(); ++k) {
            const LineCrossing& a = c[k - 1];
            const LineCrossing& b = c[k];
            // A line through a point shared by two sides meets it twice, which leaves a piece
            // without length.
            if (a.point.x == b.point.x && a.point.y == b.point.y)
                continue;
            // Two neighbouring crossings may also enclose a gap outside a frame with a bent side;
            // the midpoint tells the two cases apart.
            const D2DPoint mid((a.point.x + b.point.x) / 2, (a.point.y + b.point.y) / 2);
            if (!IsPointInPointArray(plan.polygon, mid))
                continue;
            if (curves)
                AddLine({a.point, b.point}, lineType, width, p.PlaneColor);
            else if (p.PlaneStyle == 4)
                AddBorderTicks(a.point, b.point, vertical);
            else if (p.PlaneStyle == 1 && vertical) {
                // Once a line, however many pieces the frame cuts it into.
                if (crossXs.empty() || crossXs.back() != v)
                    crossXs.push_back(v);
            } else if (p.PlaneStyle == 1) {
                // Crosses only where this piece of the horizontal line runs.
                const double lo = std::min(a.point.x, b.point.x);
                // The crossings may come in either order along x, hence the min and max.
                const double hi = std::max(a.point.x, b.point.x);
                std::vector<double> here;
                for (const double x : crossXs)
                    if (x >= lo && x <= hi)
                        here.push_back(x);
                AddCrossSymbols(here, v);
            }
            for (const LineCrossing* end : {&a, &b}) {
                const bool second = end == &b;
                // Vertical lines are labelled on the top and bottom sides and horizontal ones on
                // the left and right, unless CrossLabeling is 1, which admits all sides.
                const bool usual = vertical ? (end->id == kFrameTop || end->id == kFrameBottom)
                                            : (end->id == kFrameLeft || end->id == kFrameRight);
                if (!(everySide || usual))
                    continue;
                const QString label = text(v, vertical, second);
                const double d = end->direction;
                if (vertical) {
                    // Below the first end turned back, above the second.
                    const double s = second ? -std::sin(rad(d - 180.0)) : std::sin(rad(d));
                    // Both forms come to the same move by t along (-sin d, cos d); only the text
                    // angle differs. A first end with d = 180 puts its label at y - t, a second
                    // end with d = 0 at y + t, and both texts have angle 0.
                    const double c2 = second ? -std::cos(rad(d - 180.0)) : std::cos(rad(d));
                    AddLabel(label, D2DPoint(end->point.x - s * t, end->point.y + c2 * t), p.PlaneLabelSize, 8,
                             static_cast<int>((second ? d : d - 180.0) * 10.0));
                } else if (p.YLabelPosition == 2) {
                    // The label sits right on the crossing, unturned, and its anchor depends on
                    // the end.
                    AddLabel(label, end->point, p.PlaneLabelSize, second ? 6 : 2, 0);
                } else {
                    // With d = 90 the label moves to x - t and is turned by 900 tenths;
                    // YLabelPosition 1 turns it half round, to 2700.
                    const D2DPoint at(end->point.x - std::sin(rad(d)) * t, end->point.y + std::cos(rad(d)) * t);
                    AddLabel(label, at, p.PlaneLabelSize, 8,
                             static_cast<int>(d * 10.0) + (p.YLabelPosition == 1 ? 1800 : 0));
                }
            }
        }
    };
    // Vertical lines have to come first: they collect crossXs, which the horizontal lines then use
    // to set the crosses.
    for (double x : plan.xs)
        pieces(true, x);
    for (double y : plan.ys)
        pieces(false, y);
}

void CRefGridLine::BuildGraticule(const Plan& plan)
{
    const MeshLineParam& p = Param;
    if (!plan.graticule)
        return;
    const QString proj4 = plan.page->GetProj4String();
    ZrTransform toMap;
    if (!toMap.SetProjSingle(proj4, 1))
        return;
    // A frame that follows the graticule has the longitude and latitude limits as its border, so
    // the lines end on it by themselves. A rectangular frame cuts them.
    const bool clipped = !plan.outline.curved;
    const bool crosses = p.LonLatStyle == 1;
    // The way back is needed only for crosses in a rectangular frame, where clipping changes the
    // points and their running coordinate has to be found again.
    ZrTransform toGeo;
    if (clipped && crosses && !toGeo.SetProjSingle(proj4, 0))
        return;

    // The same measure as in the plane mesh, but farther out: a scale of 1000 and no offset give
    // 1000 * 0.14 * 4 = 560.
    const double t = plan.scaleX * kLabelHeight * (p.LonLatLabelOffset + 4.0);
    const double halfTick = plan.ctxScaleY * p.LonLatStyleSize * 0.5;
    int lineType = -1;
    double width = 0.0;
    const bool curves = CurveStyle(p.LonLatStyle, p.LonLatWeight, true, lineType, width);
    const double plainWidth = p.LonLatWeight / 10000.0;
    const bool everySide = p.CrossLabeling == 1;
    const int n = kFrameEdgePoints;

    // One pass draws the meridians (meridian true: fixed longitude, the
    // latitude running) or the parallels.
    const auto pass = [&](bool meridian) {
        const std::vector<double>& lines = meridian ? plan.lons : plan.lats;
        const std::vector<double>& across = meridian ? plan.lats : plan.lons;
        const double runFrom = meridian ? plan.latMin : plan.lonMin;
        const double runTo = meridian ? plan.latMax : plan.lonMax;
        // Dividing by n - 1 puts the last sample on runTo, so that both ends of the line are
        // covered.
        const double step = (runTo - runFrom) / (n - 1);
        const double spacing = meridian ? p.LonSpacing : p.LatSpacing;
        // (fixed, running) to (lon, lat).
        const auto geo = [meridian](double fixed, double run) {
            return meridian ? D2DPoint(fixed, run) : D2DPoint(run, fixed);
        };
        std::vector<double> xs, ys;
        for (double v : lines) {
            xs.clear();
            ys.clear();
            for (int i = 0; i < n; ++i) {
                const D2DPoint g = geo(v, runFrom + i * step);
                xs.push_back(g.x);
                ys.push_back(g.y);
            }
            // The label directions of a frame that follows the graticule.
            const size_t labelAt = xs.size();
            if (!clipped) {
                // The ends of the neighbouring line, one spacing further on; the direction towards
                // them turns the labels.
                for (double run : {runFrom, runTo}) {
                    const D2DPoint g = geo(v + spacing, run);
                    xs.push_back(g.x);
                    ys.push_back(g.y);
                }
            }
            const size_t crossAt = xs.size();
            if (crosses) {
                for (double w : across) {
                    const D2DPoint g = geo(v, w);
                    xs.push_back(g.x);
                    ys.push_back(g.y);
                }
            }
            // Converts the blocks in place in a single call, so from here on xs and ys hold map
            // coordinates.
            toMap.ExecTransform(xs.data(), ys.data(), nullptr, static_cast<int>(xs.size()));

            std::vector<D2DPoint> pts;
            std::vector<double> runs; // the running coordinate of each kept point
            // Samples that cannot be converted are left out of pts and runs alike, so the two stay
            // matched index by index.
            for (int i = 0; i < n; ++i) {
                if (IsNull(xs[i]) || IsNull(ys[i]))
                    continue;
                pts.emplace_back(xs[i], ys[i]);
                runs.push_back(runFrom + i * step);
            }
            std::vector<RectCrossing> cuts;
            if (clipped) {
                // Clipping changes pts itself and returns the places where the line meets the
                // frame, which the labels below use. From here runs no longer belongs to pts.
                cuts = ClipPolylineToRect(pts, m_frame);
                if (pts.empty())
                    continue;
                if (crosses) {
                    // Converts the clipped points back and takes latitude for a meridian or
                    // longitude for a parallel, so that runs matches pts again.
                    std::vector<double> gx(pts.size()), gy(pts.size());
                    for (size_t i = 0; i < pts.size(); ++i) {
                        gx[i] = pts[i].x;
                        gy[i] = pts[i].y;
                    }
                    toGeo.ExecTransform(gx.data(), gy.data(), nullptr, static_cast<int>(gx.size()));
                    runs = meridian ? gy : gx;
                }
            }
            if (pts.empty())
                continue;

            if (curves) {
                // Each fifth point is enough for the drawn curve, and the last is added when the
                // count misses it: 12 points give 0, 5, 10 and 11, while 11 points give 0, 5 and
                // 10.
                std::vector<D2DPoint> drawn;
                for (size_t i = 0; i < pts.size(); i += 5)
                    drawn.push_back(pts[i]);
                if ((pts.size() - 1) % 5 != 0)
                    drawn.push_back(pts.back());
                AddLine(drawn, lineType, width, p.LonLatColor);
            } else if (p.LonLatStyle == 4) {
                // Only a short tick is drawn inwards from each end, following the line's bend. A
                // line shorter than the tick is used up to its end.
                const int last = static_cast<int>(pts.size()) - 1;
                std::vector<D2DPoint> head{pts.front()};
                for (const D2DPoint& q : FollowLine(pts, pts.front(), 1, 1, halfTick))
                    head.push_back(q);
                std::vector<D2DPoint> tail{pts.back()};
                for (const D2DPoint& q : FollowLine(pts, pts.back(), last - 1, -1, halfTick))
                    tail.push_back(q);
                AddLine(head, -1, plainWidth, p.LonLatColor);
                AddLine(tail, -1, plainWidth, p.LonLatColor);
            } else if (crosses) {
                for (size_t j = 0; j < across.size(); ++j) {
                    const double w = across[j];
                    // The crossing point was converted along with the line, so it lies at the
                    // exact place rather than on the nearest sample.
                    const double cx = xs[crossAt + j];
                    const double cy = ys[crossAt + j];
                    if (IsNull(cx) || IsNull(cy))
                        continue;
                    // Looks for the stretch whose running coordinate holds w. When clipping has
                    // removed that part, none matches and the cross is left out.
                    for (size_t i = 1; i < pts.size() && i < runs.size(); ++i) {
                        if (IsNull(runs[i - 1]) || IsNull(runs[i]))
                            continue;
                        if (!(std::min(runs[i - 1], runs[i]) <= w && w <= std::max(runs[i - 1], runs[i])))
                            continue;
                        const D2DPoint c(cx, cy);
                        // The arm is put together as the walk back reversed, the crossing itself
                        // and the walk forward, so it bends with the line. This pass draws one
                        // arm; the pass over the other direction adds the second.
                        std::vector<D2DPoint> back = FollowLine(pts, c, static_cast<int>(i) - 1, -1, halfTick);
                        std::vector<D2DPoint> arm(back.rbegin(), back.rend());
                        arm.push_back(c);
                        for (const D2DPoint& q : FollowLine(pts, c, static_cast<int>(i), 1, halfTick))
                            arm.push_back(q);
                        AddLine(arm, -1, plainWidth, p.LonLatColor);
                        // Both limits count in the test, so a value right on a vertex fits two
                        // stretches; stopping here keeps the arm from being drawn twice.
                        break;
                    }
                }
            }

            const QString label = GeoLabelText(p, v);
            if (clipped) {
                for (const RectCrossing& c : cuts) {
                    const bool usual = meridian ? (c.side == kSideTop || c.side == kSideBottom)
                                                : (c.side == kSideLeft || c.side == kSideRight);
                    if (!(usual || everySide))
                        continue;
                    // The label moves straight out from its side by t. On the left it is turned by
                    // 90 degrees and on the right by 270; top and bottom stay level.
                    D2DPoint at = c.point;
                    int angle = 0;
                    switch (c.side) {
                    case kSideLeft: at.x -= t; angle = 900; break;
                    case kSideTop: at.y += t; break;
                    case kSideRight: at.x += t; angle = 2700; break;
                    default: at.y -= t; break;
                    }
                    AddLabel(label, at, p.LonLatLabelSize, 8, angle);
                }
                continue;
            }
            // A frame along the graticule: labels at both ends, turned with
            // the neighbouring line.
            const D2DPoint ends[2] = {D2DPoint(xs[0], ys[0]), D2DPoint(xs[n - 1], ys[n - 1])};
            // In the same order as ends: first the neighbour at runFrom, then the one at runTo.
            const D2DPoint next[2] = {D2DPoint(xs[labelAt], ys[labelAt]), D2DPoint(xs[labelAt + 1], ys[labelAt + 1])};
            for (int e = 0; e < 2; ++e) {
                if (IsNull(ends[e].x) || IsNull(ends[e].y) || IsNull(next[e].x) || IsNull(next[e].y))
                    continue;
                double d = 0.0;
                double turn = 0.0;
                if (meridian) {
                    // The label goes out at right angles to the direction of the next meridian, at
                    // the first end on the opposite side through the half turn. With d = 0 that is
                    // y - t for the first end and y + t for the second, both with level text.
                    d = zr::model::GetLineAngle(ends[e], next[e]) * kDegPerRad;
                    turn = e == 0 ? d + 180.0 : d;
                } else {
                    // The direction is reversed at the second end, so the two labels go opposite
                    // ways: with d = 90 the first moves to x - t, with d = 270 the second to x +
                    // t.
                    d = (e == 0 ? zr::model::GetLineAngle(ends[e], next[e]) : zr::model::GetLineAngle(next[e], ends[e])) *
                        kDegPerRad;
                    turn = d;
                }
                const D2DPoint at(ends[e].x - std::sin(turn * kRadPerDeg) * t, ends[e].y + std::cos(turn * kRadPerDeg) * t);
                AddLabel(label, at, p.LonLatLabelSize, 8, static_cast<int>(d * 10.0));
            }
        }
    };
    // The passes are independent in their data; with cross style each adds the arms along its own
    // lines.
    pass(true);
    pass(false);
}

void CRefGridLine::LabelFrameCorners(const std::vector<D2DPoint>& left, const std::vector<D2DPoint>& bottom,
                                     const std::vector<D2DPoint>& right, const std::vector<D2DPoint>& top)
{
    const MeshLineParam& p = Param;
    zr::model::ZrBase* page = GetOwner();
    if (p.VertexLabeling == 0 || !page)
        return;
    // cornerPoint takes the front and back of each edge, which an empty edge does not have.
    if (left.size() < 2 || bottom.size() < 2 || right.size() < 2 || top.size() < 2)
        return;
    // With a scale of 1000 and no offset, h is 140, c 122.5, b 210 and a 560. Plane values are
    // thus placed at a smaller offset than geographic ones, which keeps them apart when both are
    // shown.
    const double s = page->GetScaleX();
    const double h = s * kLabelHeight;
    const double c = s * kCornerCharWidth;
    const double b = 1.5 * h;
    const double a = h * p.LonLatLabelOffset + 4.0 * h;

    struct Corner {
        // Points to the caller's edges, so a Corner must not outlive this call.
        const std::vector<D2DPoint>* edge;
        FrameEdge side;
        bool atEnd;
        bool latitude; // the value is the latitude / y, else the longitude / x
        double shift;  // geographic labels only, in page cm
    };
    // Each edge is listed at both of its ends, with y or latitude on the left and right and x or
    // longitude on the bottom and top.
    const Corner corners[8] = {
        {&left, FrameEdge::Left, false, true, kCornerShiftCm},
        {&left, FrameEdge::Left, true, true, kCornerShiftCm},
        {&bottom, FrameEdge::Bottom, false, false, kCornerShiftCm},
        {&bottom, FrameEdge::Bottom, true, false, -kCornerShiftCm},
        {&right, FrameEdge::Right, false, true, -kCornerShiftCm},
        {&right, FrameEdge::Right, true, true, -kCornerShiftCm},
        {&top, FrameEdge::Top, false, false, -kCornerShiftCm},
        {&top, FrameEdge::Top, true, false, kCornerShiftCm},
    };
    const auto cornerPoint = [](const Corner& k) { return k.atEnd ? k.edge->back() : k.edge->front(); };
    const auto add = [&](const Corner& k, const QString& text, double offset, double shift) {
        // The number of characters goes in together with the width of half a character, so the
        // text's length can count in the placement.
        CornerLabelPlace place =
            PlaceCornerLabel(*k.edge, k.side, k.atEnd, static_cast<int>(text.size()), offset, c, a);
        place.point.x += shift;
        AddLabel(text, place.point, p.LonLatLabelSize, 8, place.angleTenths);
    };

    CProj4ParamAnalysis system;
    system.SetProj4String(page->GetProj4String());
    // 1 shows geographic values, 2 plane ones and 3 both. The geographic ones also need a
    // projection for which GetProjMethod gives 2.
    if ((p.VertexLabeling == 1 || p.VertexLabeling == 3) && system.GetProjMethod() == 2) {
        double xs[8], ys[8];
        for (int i = 0; i < 8; ++i) {
            const D2DPoint q = cornerPoint(corners[i]);
            xs[i] = q.x;
            ys[i] = q.y;
        }
        ZrTransform toGeo;
        if (toGeo.SetProjSingle(page->GetProj4String(), 0)) {
            toGeo.ExecTransform(xs, ys, nullptr, 8);
            for (int i = 0; i < 8; ++i) {
                if (IsNull(xs[i]) || IsNull(ys[i]))
                    continue;
                const double v = corners[i].latitude ? ys[i] : xs[i];
                const QString text =
                    p.LonLatLabelType == 0 ? ProcessTools::FmtGeoVal(0, v) : QString::asprintf("%.0lf", v);
                // The table's shift is in page cm, so 1.2 at a scale of 1000 is 1200 map units.
                add(corners[i], text, a, corners[i].shift * s);
            }
        }
    }
    if (p.VertexLabeling == 2 || p.VertexLabeling == 3) {
        for (const Corner& k : corners) {
            const D2DPoint q = cornerPoint(k);
            add(k, QString::asprintf("%.0f", k.latitude ? q.y : q.x), b, 0.0);
        }
    }
}

// The offset is in map units, so a frame held in longitude and latitude stays as it is, and so
// does an empty one.
void CRefGridLine::OffsetOwnGeometry(double dx, double dy)
{
    if (m_frame.IsEmpty() || m_frameIsLonLat)
        return;
    m_frame = D2DBox(m_frame.xmin + dx, m_frame.xmax + dx, m_frame.ymin + dy, m_frame.ymax + dy);
}

void CRefGridLine::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    if (m_frame.IsEmpty() || m_frameIsLonLat)
        return;
    // Each bound is scaled about (x0, y0), which itself lands on (x1, y1).
    const double ax = (m_frame.xmin - x0) * sx + x1;
    const double bx = (m_frame.xmax - x0) * sx + x1;
    const double ay = (m_frame.ymin - y0) * sy + y1;
    const double by = (m_frame.ymax - y0) * sy + y1;
    // A negative factor swaps the bounds: 10 to 20 with sx = -1 and both x origins at 0 gives -10
    // and -20, put back in order as -20 to -10.
    m_frame = D2DBox(std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by));
}

} // namespace zr::items
