/*
 * Cuts a voxel model along survey lines and shows the cuts as upright strips of coloured
 * triangles. Each chosen line becomes a trace in grid index units (MakeLineSliceTrace), split
 * where it crosses cell borders; each pair of neighbouring trace points becomes one strip
 * (MakeLineSliceStrip). CreateFromModel gathers strips and traces in local variables, lets an
 * optional writer use the traces, and only then changes the layer, raises m_generation and calls
 * Build. Compile compares generation and opacity with those of its display list, so Draw can call
 * it each time. Serialize stores the finished strips, which need no voxel model to be drawn.
 */
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/layers/VoxelLayerGl.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

// Belongs to the 1.0.0 in LineSliceTag: Serialize writes that tag and passes this number when
// reading it back.
constexpr int kLineSliceVersion = 10000;
constexpr std::int32_t kLineSliceMaxCount = std::numeric_limits<std::int32_t>::max();

QString LineSliceTag() { return QStringLiteral("3DLineTangentPlane_1.0.0"); }

// Thrown while Serialize still holds the record in local variables, so the strips and settings of
// the layer stay as they were.
[[noreturn]] void RefuseLineSliceRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The slice along line layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("沿线切片图层“%1”无法读取：%2。").arg(layer, chinese));
}

bool LineSliceUsable(double x, double y)
{
    return x != kVoxelNull && y != kVoxelNull && std::isfinite(x) && std::isfinite(y);
}

// The whole values t strictly between a and b (and a itself when whole),
// walked from a towards b, kept within [low, high].
template <typename Take>
void LineSliceWholeValues(double a, double b, double low, double high, Take take)
{
    // The end b is left out because the caller adds it itself: from 1.2 to 4 gives 2 and 3, from 4
    // to 1.2 gives 4, 3 and 2. The stop at high + 1 still lets `high` through.
    if (b > a) {
        double t = std::max(std::ceil(a), low);
        const double stop = std::min(b, high + 1.0);
        for (; t < stop; t += 1.0)
            take(t);
    } else {
        // Equal ends come here too and give nothing, as floor(a) is not above b. The callers can
        // therefore divide by the difference of the ends.
        double t = std::min(std::floor(a), high);
        const double stop = std::max(b, low - 1.0);
        for (; t > stop; t -= 1.0)
            take(t);
    }
}

// The progress display of one computation, ended however it ends.
class LineSliceProgress {
public:
    LineSliceProgress()
    {
        zr::model::SetGlobalProgressTitle(QStringLiteral("Slice"));
        zr::model::BeginGlobalProgress(500);
    }
    ~LineSliceProgress() { zr::model::EndGlobalProgress(); }
    // A copy would end the progress a second time for one begin.
    LineSliceProgress(const LineSliceProgress&) = delete;
    LineSliceProgress& operator=(const LineSliceProgress&) = delete;
};

void WriteLineSliceStrip(CArchive& ar, const SliceMesh& strip)
{
    // ReadLineSliceStrip takes the parts in this same order, colours before vertices, each list
    // led by its count.
    ar << strip.normal[0] << strip.normal[1] << strip.normal[2];
    ar << std::int32_t(strip.colors.size());
    for (std::uint32_t c : strip.colors)
        ar << c;
    ar << std::int32_t(strip.vertices.size());
    for (const SliceVertex& v : strip.vertices)
        ar << v.x << v.y << v.z << v.value;
}

SliceMesh ReadLineSliceStrip(CArchive& ar, const QString& layer, std::int32_t index)
{
    SliceMesh strip;
    ar >> strip.normal[0] >> strip.normal[1] >> strip.normal[2];
    const std::int32_t colours = ar.ReadCount(kLineSliceMaxCount, 4);
    strip.colors.resize(std::size_t(colours));
    for (std::uint32_t& c : strip.colors)
        ar >> c;
    const std::int32_t vertices = ar.ReadCount(kLineSliceMaxCount, 4 * qint64(sizeof(double)));
    // Compile looks up a vertex's colour by the vertex's own index, so the two counts have to
    // agree. The test comes before the vertices are allocated and read.
    if (vertices != colours)
        RefuseLineSliceRecord(layer,
                              QStringLiteral("strip %1 has %2 colours for %3 vertices").arg(index).arg(colours).arg(vertices),
                              QStringLiteral("条带 %1 有 %3 个顶点却有 %2 种颜色").arg(index).arg(colours).arg(vertices));
    // Drawing takes the vertices three at a time. A strip with none passes; it arises where each
    // cell along it has a null corner.
    if (vertices % 3 != 0)
        RefuseLineSliceRecord(layer,
                              QStringLiteral("strip %1 holds %2 vertices, not whole triangles").arg(index).arg(vertices),
                              QStringLiteral("条带 %1 有 %2 个顶点，不成三角形").arg(index).arg(vertices));
    strip.vertices.resize(std::size_t(vertices));
    for (SliceVertex& v : strip.vertices)
        ar >> v.x >> v.y >> v.z >> v.value;
    return strip;
}

} // namespace

// ---- the trace ---------------------------------------------------------------

int C3DLineTangentPlane::SimplifyPolyline(std::vector<LineSlicePoint>& points, double tolerance)
{
    // Douglas-Peucker thinning in place: a span between two kept points is split at the point
    // farthest from its chord, until no point lies farther off than the tolerance. The tolerance
    // must not be negative, or a straight span would be split at its own start without end.
    if (points.empty())
        return 1;
    const std::size_t n = points.size();
    const LineSlicePoint first = points.front();
    // The far end is the last point that differs from the first. For A B C A that is C, and points
    // 0, 2 and 3 are sure to be kept; a chord from A to A would have no direction to measure from.
    std::size_t last = n - 1;
    while (last > 0 && points[last] == first)
        --last;
    // A single point, or points that all equal the first: there is nothing to thin, and the list
    // stays as it is.
    if (last == 0)
        return 0;
    std::vector<char> keep(n, 0);
    keep[0] = 1;
    keep[last] = 1; // a closed line keeps its far end: the loop stays a loop
    keep[n - 1] = 1;
    // Spans still to split; the left part of a split is handled first, which
    // keeps the same points as splitting recursively.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, last}};
    while (!spans.empty()) {
        const auto [s, e] = spans.back();
        spans.pop_back();
        const LineSlicePoint a = points[s], b = points[e];
        const double ex = b.p - a.p, ey = b.q - a.q;
        const double length = std::hypot(ex, ey);
        double farthest = 0.0;
        std::size_t at = s;
        // A span whose ends coincide has no chord. It is not split, and the points between its
        // ends are dropped.
        if (length > 0.0)
            for (std::size_t i = s; i < e; ++i) {
                // The cross product is twice the area of the triangle with the chord as base, so
                // dividing by the chord length gives the distance. For a chord from (0, 0) to (4,
                // 0) and the point (2, 1) that is 4 / 4 = 1.
                const double twiceArea = std::fabs(ex * (points[i].q - a.q) - ey * (points[i].p - a.p));
                const double d = twiceArea / length;
                if (d > farthest) {
                    farthest = d;
                    at = i;
                }
            }
        // A point exactly at the tolerance is dropped too. When a split does follow, `at` lies
        // strictly inside the span, since the distance at s is 0 and e is not tested; both parts
        // are shorter and the loop ends.
        if (!(farthest > tolerance))
            continue;
        keep[at] = 1;
        // The right part goes on the stack first, so the left part is taken off first.
        spans.emplace_back(at, e);
        spans.emplace_back(s, at);
    }
    std::size_t out = 0;
    // `out` never runs ahead of i, so no point is overwritten before it has been read.
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            points[out++] = points[i];
    points.resize(out);
    return 1;
}

void ExtendLineSlicePolyline(std::vector<LineSlicePoint>& points, int nx, int ny)
{
    if (points.size() < 2)
        return;
    // The box spans the grid in index units, 0 to nx and 0 to ny. Each end of the line is
    // prolonged in the direction of its last segment until it meets the border.
    const double px = double(nx), py = double(ny);
    const auto inBox = [px, py](const LineSlicePoint& v) { return v.p >= 0 && v.p <= px && v.q >= 0 && v.q <= py; };
    // Where the line from b through a leaves the box beyond a.
    const auto crossing = [&](const LineSlicePoint& a, const LineSlicePoint& b, LineSlicePoint& out) {
        // An end that already lies outside, or whose neighbour does, is not prolonged.
        if (!inBox(a) || !inBox(b))
            return false;
        if (a.p != b.p) {
            // Going from b through a leads away from b: with b to the right, the line leaves on
            // the left side, p = 0. For a = (2, 3) and b = (4, 4) the formula gives q = 3 - 1 = 2,
            // so the line is extended to (0, 2).
            const double side = b.p > a.p ? 0.0 : px;
            const double q = a.q - (a.p - side) / (a.p - b.p) * (a.q - b.q);
            if (q >= 0 && q <= py) {
                out = {side, q};
                return true;
            }
        }
        // Reached when the line runs along q or meets the p side outside the box. For a = (2, 1)
        // and b = (4, 4) the side p = 0 is met at q = -2, so the border q = 0 is used, at p =
        // 1.33.
        if (a.q != b.q) {
            const double side = b.q > a.q ? 0.0 : py;
            const double p = a.p - (a.q - side) / (a.q - b.q) * (a.p - b.p);
            if (p >= 0 && p <= px) {
                out = {p, side};
                return true;
            }
        }
        return false;
    };
    LineSlicePoint c;
    if (crossing(points[0], points[1], c))
        points.insert(points.begin(), c);
    // Counted again, because a point inserted at the front has shifted the indexes.
    const std::size_t n = points.size();
    if (crossing(points[n - 1], points[n - 2], c))
        points.push_back(c);
}

void InsertLineSliceCrossings(std::vector<LineSlicePoint>& points, int nx, int ny)
{
    if (points.size() < 2)
        return;
    std::vector<LineSlicePoint> out;
    // Along p, then along q over the result.
    for (int axis = 0; axis < 2; ++axis) {
        // Cuts are made from -1 to one past the grid, for nx = 10 from -1 to 11. A line that runs
        // far outside does not produce a point for each whole number on its way.
        const double high = double(axis == 0 ? nx : ny) + 1.0;
        out.clear();
        out.reserve(points.size());
        out.push_back(points[0]);
        for (std::size_t k = 1; k < points.size(); ++k) {
            // Both P and Q are copies of points from the previous pass; P is already in `out`, so
            // the crossings and then Q follow it.
            const LineSlicePoint P = points[k - 1], Q = points[k];
            if (axis == 0)
                LineSliceWholeValues(P.p, Q.p, -1.0, high, [&](double t) {
                    // Linear interpolation measured back from Q. From (0.5, 0) to (2.5, 4) the
                    // cuts at 1 and 2 give (1, 1) and (2, 3).
                    out.push_back({t, Q.q - (Q.p - t) / (Q.p - P.p) * (Q.q - P.q)});
                });
            else
                LineSliceWholeValues(P.q, Q.q, -1.0, high, [&](double t) {
                    out.push_back({Q.p - (Q.q - t) / (Q.q - P.q) * (Q.p - P.p), t});
                });
            out.push_back(Q);
        }
        // The second pass then cuts the pieces of the first, so inside the grid a piece stays
        // within one column of cells. MakeLineSliceStrip relies on that when it makes one
        // rectangle per level.
        points.swap(out);
    }
}

std::vector<LineSlicePoint> MakeLineSliceTrace(const VoxelModel& model, const LineSliceSourceLine& line, int baseLine,
                                               bool extend)
{
    // A missing coordinate column arrives as an empty list, which makes n 0 and the trace empty.
    const std::size_t n = std::min(line.x.size(), line.y.size());
    std::vector<LineSlicePoint> trace;
    const auto at = [&](std::size_t i) { return LineSlicePoint{model.XToIndex(line.x[i]), model.YToIndex(line.y[i])}; };
    // A point the grid cannot place (a grid without cell size) is no point.
    const auto placed = [](const LineSlicePoint& v) {
        return std::isfinite(v.p) && std::isfinite(v.q) && v.p != kVoxelNull && v.q != kVoxelNull;
    };
    // With kLineSliceFlightLine the trace follows the recorded points; otherwise it is the
    // straight line from the first usable point to the last.
    if (baseLine == kLineSliceFlightLine) {
        trace.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            if (LineSliceUsable(line.x[i], line.y[i]))
                trace.push_back(at(i));
        // Done before thinning, as a coordinate that is not finite would spoil the distances
        // there.
        std::erase_if(trace, [&](const LineSlicePoint& v) { return !placed(v); });
        C3DLineTangentPlane::SimplifyPolyline(trace, kLineSliceTolerance);
    } else {
        std::size_t first = 0;
        while (first < n && !LineSliceUsable(line.x[first], line.y[first]))
            ++first;
        if (first < n) {
            std::size_t last = n - 1;
            // Needs no lower bound: the point at `first` is usable, so the search stops there at
            // the latest.
            while (!LineSliceUsable(line.x[last], line.y[last]))
                --last;
            // A single usable point stands twice.
            trace = {at(first), at(last)};
            if (!placed(trace[0]) || !placed(trace[1]))
                trace.clear();
        }
    }
    // Callers recognise a line without a trace by its having fewer than two points.
    if (trace.size() < 2)
        return {};
    // Extension comes before the cutting, so the added end pieces are split at the cell borders as
    // well.
    if (extend)
        ExtendLineSlicePolyline(trace, model.nx, model.ny);
    InsertLineSliceCrossings(trace, model.nx, model.ny);
    return trace;
}

SliceMesh MakeLineSliceStrip(const VoxelModel& model, const LineSlicePoint& from, const LineSlicePoint& to)
{
    SliceMesh strip;
    const double ex = to.p - from.p, ey = to.q - from.q;
    const double length = std::hypot(ex, ey);
    // The horizontal direction turned by a quarter: a piece running along +q, (0, 2), gets the
    // normal (-1, 0). The third component is not set here, and two equal points leave the normal
    // as it was created.
    if (length > 0.0) {
        strip.normal[0] = -ey / length;
        strip.normal[1] = ex / length;
    }
    if (model.nz <= 0)
        return strip;
    // The values along both edges, level by level, each taken once.
    std::vector<double> a(std::size_t(model.nz) + 1), b(a.size());
    // nz cells have nz + 1 levels, and neighbouring cells share the level between them.
    for (int r = 0; r <= model.nz; ++r) {
        a[std::size_t(r)] = model.InterpolateAt(from.p, from.q, r);
        b[std::size_t(r)] = model.InterpolateAt(to.p, to.q, r);
    }
    for (int r = 1; r <= model.nz; ++r) {
        // Named around the rectangle: va and vb below at `from` and `to`, vc and vd above at `to`
        // and `from`.
        const double va = a[std::size_t(r) - 1], vb = b[std::size_t(r) - 1], vc = b[std::size_t(r)],
                     vd = a[std::size_t(r)];
        // One null corner leaves out this level alone; the strip then has a gap there and goes on
        // above it.
        if (va == kVoxelNull || vb == kVoxelNull || vc == kVoxelNull || vd == kVoxelNull)
            continue;
        const double lo = r - 1, hi = r;
        // Two triangles that share the diagonal from va to vc. Six vertices per level, each pushed
        // with its colour, keep the counts as ReadLineSliceStrip demands them: 10 full levels give
        // 60 of each.
        const SliceVertex corners[6] = {{from.p, from.q, lo, va}, {to.p, to.q, lo, vb}, {to.p, to.q, hi, vc},
                                        {to.p, to.q, hi, vc},     {from.p, from.q, hi, vd}, {from.p, from.q, lo, va}};
        for (const SliceVertex& v : corners) {
            strip.vertices.push_back(v);
            // The colour comes from the classes set in the model, so these must be in place before
            // the strip is made.
            strip.colors.push_back(model.GetClassColor(v.value));
        }
    }
    return strip;
}

void MakeLineSliceRows(const VoxelModel& model, const std::vector<LineSlicePoint>& trace, std::vector<double>& x,
                       std::vector<double>& y, std::vector<double>& z, std::vector<double>& value)
{
    // Emptied before the test of nz, so a model without levels gives no rows instead of old ones.
    // The four lists grow together and stay equally long.
    x.clear();
    y.clear();
    z.clear();
    value.clear();
    if (model.nz <= 0)
        return;
    // The centre elevations are the same for every point.
    std::vector<double> levels(std::size_t(model.nz));
    for (int r = 0; r < model.nz; ++r)
        levels[std::size_t(r)] = model.IndexToZ(r + 0.5);
    for (const LineSlicePoint& pt : trace) {
        // The trace must be in the model's own cell indexes, because IndexToX and InterpolateAt
        // are both asked with them.
        const double wx = model.IndexToX(pt.p), wy = model.IndexToY(pt.q);
        for (int r = 0; r < model.nz; ++r) {
            // Values are taken at cell centres, while the strips use the cell borders: with nz = 3
            // at 0.5, 1.5 and 2.5. A null gives no row, so a point can have fewer than nz.
            const double v = model.InterpolateAt(pt.p, pt.q, r + 0.5);
            if (v == kVoxelNull)
                continue;
            x.push_back(wx);
            y.push_back(wy);
            z.push_back(levels[std::size_t(r)]);
            value.push_back(v);
        }
    }
}

// ---- the layer ---------------------------------------------------------------

C3DLineTangentPlane::C3DLineTangentPlane() : C3DLayer(layer3d::kLineSlice) {}

C3DLineTangentPlane::~C3DLineTangentPlane() { Release3DDisplayList(m_scene, m_list); }

void C3DLineTangentPlane::TakeSource(const C3DVoxel& source)
{
    // CreateFromFile reads VoxelPath, and CreateFromModel colours with ClassColors and
    // ClassBreaks, so this has to come before them if the slice is to match `source`.
    VoxelPath = source.VoxelPath;
    RenderMethod = source.RenderMethod;
    ColorPath = source.ColorPath;
    ClassColors = source.ClassColors;
    ClassBreaks = source.ClassBreaks;
}

std::vector<int> C3DLineTangentPlane::ChosenLines(int lineCount, const std::function<bool(int)>& selected) const
{
    // Line indexes in the order they will be cut. An unknown LineSelect gives none.
    std::vector<int> lines;
    switch (LineSelect) {
    case kLineSliceAllLines:
        for (int i = 0; i < lineCount; ++i)
            lines.push_back(i);
        break;
    case kLineSliceSelectedLines:
        for (int i = 0; i < lineCount; ++i)
            if (selected && selected(i))
                lines.push_back(i);
        break;
    case kLineSliceListedLines:
        // Order and repeats of the list are kept and indexes out of range dropped: with 5 lines,
        // the list 3, 7, 3 gives 3, 3.
        for (std::int32_t i : LineList)
            if (i >= 0 && i < lineCount)
                lines.push_back(i);
        break;
    default:
        break;
    }
    return lines;
}

bool C3DLineTangentPlane::CreateFromModel(int lineCount, const std::function<bool(int)>& selected,
                                          const LineSliceLineReader& read, VoxelModel& model,
                                          const LineSliceWriter& write)
{
    m_lastError.clear();
    // Set before the first strip, because MakeLineSliceStrip asks the model for its colours.
    model.ClassColors = ClassColors;
    model.ClassBreaks = ClassBreaks;
    // Results are gathered here, so a cancel or a failing writer leaves the layer's grid and
    // strips as they were.
    std::vector<SliceMesh> strips;
    std::vector<LineSliceTrace> traces;
    {
        LineSliceProgress progress;
        if (!zr::model::StepGlobalProgress(0, 100))
            return false;
        const std::vector<int> chosen = ChosenLines(lineCount, selected);
        LineSliceSourceLine line;
        for (std::size_t c = 0; c < chosen.size(); ++c) {
            // A false step means the run was cancelled; the return also ends the progress display
            // through the destructor of `progress`.
            if (!zr::model::StepGlobalProgress(qint64(c), qint64(chosen.size())))
                return false;
            // `line` is reused for each source line; clearing keeps the points of the previous one
            // out.
            line.x.clear();
            line.y.clear();
            // A line that cannot be read is passed over and does not stop the others.
            if (!read || !read(chosen[c], line))
                continue;
            std::vector<LineSlicePoint> trace = MakeLineSliceTrace(model, line, BaseLine, Extension == 1);
            if (trace.size() < 2)
                continue;
            // A trace of N points gives N - 1 strips, also when some of them stay empty.
            for (std::size_t k = 1; k < trace.size(); ++k)
                strips.push_back(MakeLineSliceStrip(model, trace[k - 1], trace[k]));
            // Traces are kept for the writer alone. The move has to follow the loop above, which
            // still reads the trace.
            if (write)
                traces.push_back({line.type, line.number, std::move(trace)});
        }
        zr::model::StepGlobalProgress(100, 100);
    }
    // Rectilinear cells: each vertex moves to where the regular lattice of
    // Draw puts its place.
    if (model.IsRectilinear())
        for (SliceMesh& strip : strips)
            for (SliceVertex& v : strip.vertices) {
                // Only the strips are converted. The traces keep the model's own indexes, which
                // MakeLineSliceRows needs.
                v.x = model.RegularIndexX(v.x);
                v.y = model.RegularIndexY(v.y);
                v.z = model.RegularIndexZ(v.z);
            }
    // The writer has the last say: it runs before the first field of the grid changes, and false
    // from it ends the call with the old slice still shown.
    if (write && !write(model, traces))
        return false;

    x0 = model.x0;
    y0 = model.y0;
    z0 = model.z0;
    dx = model.dx;
    dy = model.dy;
    dz = model.dz;
    Extent = model.Extent;
    Strips = std::move(strips);
    // Raised before Build, since Compile skips its work when the generation is the one it compiled
    // last.
    ++m_generation;
    Build();
    return true;
}

bool C3DLineTangentPlane::CreateFromModel(ZrDataBase& source, VoxelModel& model, const LineSliceWriter& write)
{
    // Copied so that the lambda captures plain numbers and not the layer.
    const int xChannel = XChannel, yChannel = YChannel;
    const LineSliceLineReader read = [&source, xChannel, yChannel](int index, LineSliceSourceLine& line) {
        ZrLine* l = source.GetLine(index);
        // A missing line is reported as unread, and the loop in the other CreateFromModel goes on
        // with the next.
        if (!l)
            return false;
        line.type = l->GetLineStyle();
        line.number = l->GetLineNo();
        const ZrChannel* xc = l->GetChannel(xChannel);
        const ZrChannel* yc = l->GetChannel(yChannel);
        // A missing column gives no usable point.
        line.x = xc ? xc->GetChannelValues() : std::vector<double>{};
        line.y = yc ? yc->GetChannelValues() : std::vector<double>{};
        return true;
    };
    return CreateFromModel(source.GetLineCount(), [&source](int i) { return source.GetLineSelect(i); }, read, model,
                           write);
}

bool C3DLineTangentPlane::CreateFromFile(ZrDataBase& source, const LineSliceWriter& write)
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        const VoxelReadResult why = model.LastReadResult();
        // A cancelled read also returns false but leaves the message empty, which lets the caller
        // tell it from a failure.
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return false;
    }
    return CreateFromModel(source, model, write);
}

void C3DLineTangentPlane::ReplaceContents(C3DLineTangentPlane&& built)
{
    // Inputs, grid and strips are taken over together, since they describe one computation.
    VoxelPath = std::move(built.VoxelPath);
    RenderMethod = built.RenderMethod;
    ColorPath = std::move(built.ColorPath);
    ClassColors = std::move(built.ClassColors);
    ClassBreaks = std::move(built.ClassBreaks);
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    SourcePath = std::move(built.SourcePath);
    XChannel = built.XChannel;
    YChannel = built.YChannel;
    LineSelect = built.LineSelect;
    BaseLine = built.BaseLine;
    Extension = built.Extension;
    LineList = std::move(built.LineList);
    Extent = built.Extent;
    Strips = std::move(built.Strips);
    built.Strips.clear();
    // The display list of `built` stays with it. The new generation makes Compile fill this
    // layer's own list from the strips just moved in.
    ++m_generation;
    Build();
}

// ---- GL ------------------------------------------------------------------------

bool C3DLineTangentPlane::Build()
{
    // Without a scene or GL the list is compiled at the first draw.
    return CompileInSceneContext(m_scene, [this] { return Compile(); });
}

bool C3DLineTangentPlane::Compile()
{
    if (!QOpenGLContext::currentContext())
        return false;
    // Makes the call in Draw cheap as long as neither the strips nor the opacity have changed.
    if (m_list && m_compiledGeneration == m_generation && m_compiledOpacity == Opacity)
        return true;
    // An existing name is used again: glNewList replaces the content of the list.
    if (!m_list)
        m_list = glGenLists(1);
    if (!m_list)
        return false;
    m_compiledOpacity = Opacity;
    m_compiledGeneration = m_generation;
    glNewList(m_list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const SliceMesh& strip : Strips) {
        // One normal serves the whole strip, as the strip is flat; GL keeps it current until the
        // next one is set.
        glNormal3f(float(strip.normal[0]), float(strip.normal[1]), float(strip.normal[2]));
        for (std::size_t v = 0; v < strip.vertices.size(); ++v) {
            // A vertex without a colour of its own is drawn white.
            const std::uint32_t c = v < strip.colors.size() ? strip.colors[v] : 0xFFFFFFu;
            glColor4f(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f,
                      Opacity);
            const SliceVertex& p = strip.vertices[v];
            // The vertices are in index units, small enough for float; the matrix set in Draw
            // moves and scales them into the scene.
            glVertex3f(float(p.x), float(p.y), float(p.z));
        }
    }
    glEnd();
    glEndList();
    return true;
}

void C3DLineTangentPlane::Draw(const D3Point& origin)
{
    if (!QOpenGLContext::currentContext())
        return;
    glPushMatrix();
    // Compiled before the attributes are pushed, so on failure the matrix is all there is to
    // restore.
    if (!Compile()) {
        glPopMatrix();
        return;
    }
    // Lighting and the depth mask are this layer's alone: the layers drawn
    // after it find them as they were.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    MultLatticeMatrix(*this, origin, x0, y0, z0, dx, dy, dz);
    glCallList(m_list);
    glPopAttrib();
    glPopMatrix();
}

// ---- record --------------------------------------------------------------------

bool C3DLineTangentPlane::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << LineSliceTag();
        // Each path must be read back against the base it was written with: ColorPath uses
        // m_strExePATH, the other two an empty base.
        ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString()) << RenderMethod
           << ProcessTools::GetRelativePathForProj(ColorPath, ProcessTools::m_strExePATH);
        ar << x0 << y0 << z0 << dx << dy << dz;
        ar << ProcessTools::GetRelativePathForProj(SourcePath, QString());
        ar << XChannel << YChannel << LineSelect << BaseLine << Extension;
        ar << std::int32_t(LineList.size());
        for (std::int32_t i : LineList)
            ar << i;
        ar << std::int32_t(Strips.size());
        // The strips carry a colour for each vertex, so drawing a layer that was read back does
        // not depend on ClassColors or ClassBreaks, which are not written here.
        for (const SliceMesh& strip : Strips)
            WriteLineSliceStrip(ar, strip);
        return true;
    }

    Read3DRecordTag(ar, QStringLiteral("3DLineTangentPlane"), kLineSliceVersion);
    // Read into local variables first: an exception from a bad strip further down leaves the
    // fields of this class unchanged.
    QString voxelPath, colorPath, sourcePath;
    std::int32_t method = 0;
    ar >> voxelPath >> method >> colorPath;
    double gx = 0, gy = 0, gz = 0, sx = 0, sy = 0, sz = 0;
    ar >> gx >> gy >> gz >> sx >> sy >> sz;
    ar >> sourcePath;
    std::int32_t xChannel = 0, yChannel = 0, select = 0, base = 0, extension = 0;
    ar >> xChannel >> yChannel >> select >> base >> extension;
    const std::int32_t listed = ar.ReadCount(kLineSliceMaxCount, 4);
    std::vector<std::int32_t> list(static_cast<std::size_t>(listed));
    for (std::int32_t& i : list)
        ar >> i;
    // The smallest strip is its normal and two counts.
    const std::int32_t stripCount = ar.ReadCount(kLineSliceMaxCount, 3 * qint64(sizeof(double)) + 8);
    std::vector<SliceMesh> strips;
    strips.reserve(std::size_t(stripCount));
    // Unlike the isosurface messages, the number given in an error here counts from 0.
    for (std::int32_t s = 0; s < stripCount; ++s)
        strips.push_back(ReadLineSliceStrip(ar, Name, s));

    VoxelPath = ProcessTools::GetAbsolutePathForProj(voxelPath, QString());
    ColorPath = ProcessTools::GetAbsolutePathForProj(colorPath, ProcessTools::m_strExePATH);
    SourcePath = ProcessTools::GetAbsolutePathForProj(sourcePath, QString());
    RenderMethod = method;
    x0 = gx;
    y0 = gy;
    z0 = gz;
    dx = sx;
    dy = sy;
    dz = sz;
    XChannel = xChannel;
    YChannel = yChannel;
    LineSelect = select;
    BaseLine = base;
    Extension = extension;
    LineList = std::move(list);
    Strips = std::move(strips);
    // No list is compiled while reading; the new generation makes Compile do it at the next draw.
    ++m_generation;
    return true;
}

void RegisterLineSlice3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kLineSlice, [](int) { return std::make_unique<C3DLineTangentPlane>(); });
}

} // namespace zr::scene3d::voxel
