/*
 * Turns a section's station by level matrix into scattered points and a grid frame, then has them
 * gridded into a file. ArGridingInter runs the two steps in order and stops at the first that
 * fails, folding the detailed status into a plain result code while the message stays in a
 * per-thread record that GridingLastError reads. The options editor is separate from that path:
 * one process-wide callback behind a mutex, run on the caller's own record.
 */
#include "libs/gridding/GridingApi.h"

#include <cmath>
#include <mutex>

#include "libs/gridding/Gridder.h"
#include "libs/gridding/SectionGridding.h"

namespace zr::gridding {

namespace {

// One record per thread, so GridingLastError must be asked on the thread that ran the gridding;
// another thread sees only its own messages.
thread_local GridError t_lastError;

std::mutex& editorMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(GridingParam&)>& editor()
{
    static std::function<void(GridingParam&)> e;
    return e;
}

// Base 1 has logarithm 0, which would make logOf divide by zero.
bool usableBase(double base) { return std::isfinite(base) && base > 0.0 && base != 1.0; }

// The same pair of logarithms the section axes use.
bool logOf(double& v, double base, int axisType)
{
    if (!usableBase(base))
        return false;
    // Keeps the sign and passes through 0: with base 10, -99 gives -log(100) / log(10) = -2, and 0
    // stays 0.
    if (axisType == 1) {
        const double l = std::log1p(std::fabs(v)) / std::log(base);
        v = v < 0.0 ? -l : l;
        return true;
    }
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(v > 0.0))
        return false;
    v = std::log(v) / std::log(base);
    return true;
}

bool fail(GridError* error, const QString& en, const QString& zh)
{
    if (error) {
        error->english = en;
        error->chinese = zh;
    }
    return false;
}

// Nodes needed to cover [lo, hi] with spacing d from lo; 0 when too many.
std::int64_t nodesFor(double lo, double hi, double d)
{
    // An extent of 10 with spacing 3 gives ceil(3.33) + 1 = 5 nodes, the last at 12, past the
    // data. The 1e-9 absorbs rounding: a quotient of 3.0000000000000004 still gives 4 nodes, not
    // 5.
    const double n = std::ceil((hi - lo) / d - 1e-9) + 1.0;
    // Tested while still a double, because converting an out-of-range value to an integer is
    // undefined.
    if (!std::isfinite(n) || n > double(kMaxGridNodes))
        return 0;
    return std::max<std::int64_t>(1, std::int64_t(n));
}

} // namespace

bool BuildSectionPoints(const SectionGridInput& in, std::vector<DataPoint>& points, GridGeometry& geometry,
                        GridError* error)
{
    points.clear();
    // The shape checks come first because the loops below index Values and Topography by station
    // and level without further tests.
    if (in.Values.size() != in.Positions.size())
        return fail(error, QStringLiteral("The section has %1 stations but %2 rows of values.")
                               .arg(in.Positions.size()).arg(in.Values.size()),
                    QStringLiteral("剖面有 %1 个测点，但数值有 %2 行。").arg(in.Positions.size()).arg(in.Values.size()));
    if (in.HasTopography && in.Topography.size() != in.Positions.size())
        return fail(error, QStringLiteral("The section has %1 stations but %2 topography values.")
                               .arg(in.Positions.size()).arg(in.Topography.size()),
                    QStringLiteral("剖面有 %1 个测点，但地形值有 %2 个。")
                        .arg(in.Positions.size()).arg(in.Topography.size()));
    for (const std::vector<double>& row : in.Values)
        if (row.size() != in.Levels.size())
            return fail(error, QStringLiteral("A station of the section does not have one value per level."),
                        QStringLiteral("剖面的某个测点的数值个数与深度层数不一致。"));
    if (!std::isfinite(in.XCellSize) || !std::isfinite(in.YCellSize) || !(in.XCellSize > 0.0) ||
        !(in.YCellSize > 0.0))
        return fail(error, QStringLiteral("The cell sizes of the section grid must be positive."),
                    QStringLiteral("剖面网格的网格间距必须为正数。"));
    for (std::size_t i = 0; i < in.Positions.size(); ++i) {
        const double x = in.Positions[i];
        if (!std::isfinite(x) || x == kSystemNull)
            continue;
        double topo = 0.0;
        if (in.HasTopography) {
            topo = in.Topography[i];
            if (!std::isfinite(topo) || topo == kSystemNull)
                continue;
        }
        for (std::size_t j = 0; j < in.Levels.size(); ++j) {
            const double z = in.Values[i][j];
            if (!std::isfinite(z) || z == kSystemNull || !std::isfinite(in.Levels[j]) || in.Levels[j] == kSystemNull)
                continue;
            // Topography goes in before the logarithm, since log(level + topo) differs from
            // log(level) + topo.
            double y = in.Levels[j] + topo;
            if (in.YLog && !logOf(y, in.YLogBase, in.YAxisType))
                continue;
            if (!std::isfinite(y))
                continue;
            points.push_back({x, y, z});
        }
    }
    if (points.empty())
        return fail(error, QStringLiteral("The section has no values to grid."),
                    QStringLiteral("剖面没有可网格化的数值。"));
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const DataPoint& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const std::int64_t cols = nodesFor(x0, x1, in.XCellSize), rows = nodesFor(y0, y1, in.YCellSize);
    // Each count is at most 2^26 here, so the product stays within 2^52 and cannot overflow; 0 is
    // nodesFor's sign for too many.
    if (cols == 0 || rows == 0 || cols * rows > kMaxGridNodes) {
        points.clear();
        return fail(error, QStringLiteral("The cell sizes are too small for the extent of the section "
                                          "(the grid would exceed %1 nodes).").arg(kMaxGridNodes),
                    QStringLiteral("网格间距相对剖面范围过小（网格将超过 %1 个节点）。").arg(kMaxGridNodes));
    }
    geometry = GridGeometry{int(cols), int(rows), x0, y0, in.XCellSize, in.YCellSize, kGridNull};
    return true;
}

} // namespace zr::gridding

using namespace zr::gridding;

int ArGridingInter(const SectionGridInput& input, const GridingParam& param, const QString& gridPath)
{
    return ArGridingInter(input, param, gridPath, GridRunOptions{});
}

int ArGridingInter(const SectionGridInput& input, const GridingParam& param, const QString& gridPath,
                   const GridRunOptions& options)
{
    t_lastError = {};
    std::vector<DataPoint> points;
    GridGeometry geometry;
    if (!BuildSectionPoints(input, points, geometry, &t_lastError))
        return GRIDING_FAILED;
    const GridStatus status = GridPointsToFile(points, geometry, param, options, gridPath, &t_lastError);
    return status == GridStatus::Ok ? GRIDING_DONE : GRIDING_FAILED;
}

void SetGridingAdvanceEditor(std::function<void(GridingParam&)> e)
{
    std::lock_guard<std::mutex> lock(editorMutex());
    editor() = std::move(e);
}

void ArGridingAdvance(GridingParam* param)
{
    if (!param)
        return;
    std::function<void(GridingParam&)> e;
    {
        std::lock_guard<std::mutex> lock(editorMutex());
        // Copied under the lock but called after it is released, so an editor that stays open
        // blocks nobody and may itself install another one without deadlock.
        e = editor();
    }
    if (e)
        e(*param);
}

QString GridingLastError(bool chinese) { return chinese ? t_lastError.chinese : t_lastError.english; }
