/*
 * Gathers points from a line database, derives grid defaults and a grid geometry from their
 * extent, and does node-by-node arithmetic on grids. In the gridding path, CollectGridPoints fills
 * a point list, PointExtent bounds it, DefaultCellSize and DefaultSearchRadius suggest parameters,
 * and MakeGridGeometry turns extent and cell into node counts. The arithmetic path checks that the
 * inputs hold their nodes before touching values, and sends nulls and unusable results through one
 * null value. Nothing is kept between calls: results go to the return value or the caller's
 * references.
 */
#include "database/gridding/ZrGridWork.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"

namespace zr::griddlg {

using zr::gridding::DataPoint;

QString Message::Text() const
{
    return zr::IsEnglish() ? english : chinese;
}

namespace {

bool IsSample(double v)
{
    // The database marks missing samples with its null; anything of that
    // magnitude or beyond is no measurement either.
    return std::isfinite(v) && std::fabs(v) < ZR_NULL_VALUE * 0.999999;
}

// Returns line indices in database order. Current gives one index, or none when the database has
// no valid current line, so an empty result is normal and simply yields no points.
std::vector<int> LinesInScope(ZrDataBase& db, LineScope scope)
{
    std::vector<int> lines;
    const int count = db.GetLineCount();
    if (scope == LineScope::Current) {
        const int index = db.GetIndex();
        if (index >= 0 && index < count)
            lines.push_back(index);
        return lines;
    }
    for (int i = 0; i < count; ++i)
        if (scope == LineScope::All || db.GetLineSelect(i))
            lines.push_back(i);
    return lines;
}

} // namespace

CollectStatus CollectGridPoints(ZrDataBase& db, int xColumn, int yColumn, int zColumn, LineScope scope,
                                std::vector<DataPoint>& out, const PointProgress& progress)
{
    const int columns = db.GetChannelCount();
    for (int c : {xColumn, yColumn, zColumn})
        if (c < 0 || c >= columns)
            return CollectStatus::BadColumn;

    // The lines are walked twice: first to add up the total for the progress calls, then to read.
    // Both passes clamp a negative point count to 0 so that done and total are counted alike.
    const std::vector<int> lines = LinesInScope(db, scope);
    long long total = 0;
    for (int l : lines) {
        ZrLine* line = db.GetLine(l);
        if (line)
            total += std::max(0, line->GetPointCount());
    }
    long long done = 0;
    // Asked once before reading starts, with done at 0, so a caller can cancel before a point is
    // added.
    if (progress && !progress(done, total))
        return CollectStatus::Cancelled;

    std::vector<double> xs(kPointBlock), ys(kPointBlock), zs(kPointBlock);
    for (int l : lines) {
        ZrLine* line = db.GetLine(l);
        if (!line)
            continue;
        ZrChannel* cx = line->GetChannel(xColumn);
        ZrChannel* cy = line->GetChannel(yColumn);
        ZrChannel* cz = line->GetChannel(zColumn);
        const int points = std::max(0, line->GetPointCount());
        if (!cx || !cy || !cz) {
            // A line lacking one of the three channels gives no points, but its count still goes
            // to done, as it is already part of total.
            done += points;
            continue;
        }
        // A line of 150000 points is read as 65536, 65536 and 18928; the three buffers are reused
        // for each block.
        for (int first = 0; first < points; first += kPointBlock) {
            const int n = std::min(kPointBlock, points - first);
            // x, y and z must come from the same rows. If one channel returns fewer values than
            // asked, the block is dropped as a whole, since the buffers may still hold values of
            // an earlier block.
            if (cx->GetValueRange(first, n, xs.data()) != n || cy->GetValueRange(first, n, ys.data()) != n ||
                cz->GetValueRange(first, n, zs.data()) != n) {
                done += n;
                continue;
            }
            for (int i = 0; i < n; ++i)
                if (IsSample(xs[i]) && IsSample(ys[i]) && IsSample(zs[i]))
                    out.push_back({xs[i], ys[i], zs[i]});
            done += n;
            // Cancelling does not take back what was appended: the caller finds the points of the
            // finished blocks in out.
            if (progress && !progress(done, total))
                return CollectStatus::Cancelled;
        }
    }
    return CollectStatus::Ok;
}

Extent PointExtent(const std::vector<DataPoint>& points)
{
    Extent e;
    for (const DataPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        // The first finite point seeds both ends. Starting from the zeros of Extent would pull the
        // origin into data lying far from it.
        if (!e.valid) {
            e.minX = e.maxX = p.x;
            e.minY = e.maxY = p.y;
            e.valid = true;
            continue;
        }
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

double DefaultCellSize(const Extent& extent)
{
    if (!extent.valid)
        return 1.0;
    const double side = std::max(extent.maxX - extent.minX, extent.maxY - extent.minY);
    // Written as a negated comparison so that a NaN side also falls back to 1.
    if (!(side > 0.0) || !std::isfinite(side))
        return 1.0;
    return side / 100.0;
}

double DefaultSearchRadius(const Extent& extent)
{
    if (!extent.valid)
        return 0.0;
    const double dx = extent.maxX - extent.minX;
    const double dy = extent.maxY - extent.minY;
    double r = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(r))
        return 0.0;
    // Sides of 300 and 400 give 500. Sides of 0.3 and 0.4 give 0.5, which is kept, as rounding it
    // up would double the radius.
    if (r > 1.0)
        r = std::ceil(r);
    return r;
}

bool MakeGridGeometry(const Extent& extent, double cell, zr::GridGeometry& geometry, Message* error)
{
    auto fail = [error](const char* en, const char* zh) {
        if (error)
            *error = {QString::fromUtf8(en), QString::fromUtf8(zh)};
        return false;
    };
    if (!(cell > 0.0) || !std::isfinite(cell))
        return fail("The cell size must be a positive number.", "网格间距必须为正数。");
    if (!extent.valid || !std::isfinite(extent.minX) || !std::isfinite(extent.maxX) ||
        !std::isfinite(extent.minY) || !std::isfinite(extent.maxY) || extent.maxX < extent.minX ||
        extent.maxY < extent.minY)
        return fail("The grid extent is not valid.", "网格范围无效。");
    // Counted in double first: a tiny cell over a wide extent must not
    // overflow the integer node counts. The last node reaches the far edge.
    const double cols = std::ceil((extent.maxX - extent.minX) / cell - 1e-9) + 1.0;
    // The small subtraction keeps rounding noise from adding a node when the cell divides the
    // side. A side of 10 with cell 3 gives ceil(3.33) + 1 = 5 nodes, the last at 12, beyond the
    // edge.
    const double rows = std::ceil((extent.maxY - extent.minY) / cell - 1e-9) + 1.0;
    if (!std::isfinite(cols) || !std::isfinite(rows))
        return fail("The grid would be too large: choose a larger cell size.", "网格过大，请增大网格间距。");
    // A side of length zero comes out as one node, which spans no cell.
    if (cols < 2.0 || rows < 2.0)
        return fail("The grid extent has no width or no height.", "网格范围的宽度或高度为零。");
    if (cols > double(std::numeric_limits<int>::max()) || rows > double(std::numeric_limits<int>::max()) ||
        cols * rows > double(zr::gridding::kMaxGridNodes))
        return fail("The grid would be too large: choose a larger cell size.", "网格过大，请增大网格间距。");
    // The caller's geometry is written only here, after the checks, so a failed call leaves it
    // unchanged.
    geometry = zr::GridGeometry();
    geometry.columns = int(cols);
    geometry.rows = int(rows);
    geometry.originX = extent.minX;
    geometry.originY = extent.minY;
    geometry.cellWidth = cell;
    geometry.cellHeight = cell;
    geometry.nullValue = zr::gridding::kGridNull;
    return true;
}

bool SameGeometry(const zr::GridGeometry& a, const zr::GridGeometry& b)
{
    if (a.columns != b.columns || a.rows != b.rows)
        return false;
    // Origins are compared on the scale of a's cell, not of the coordinates: with a cell of 50, a
    // shift up to 0.00005 passes even if the coordinates run into millions.
    auto near = [](double u, double v, double scale) {
        return std::fabs(u - v) <= 1e-6 * std::max(std::fabs(scale), 1e-300);
    };
    return near(a.cellWidth, b.cellWidth, a.cellWidth) && near(a.cellHeight, b.cellHeight, a.cellHeight) &&
           near(a.originX, b.originX, a.cellWidth) && near(a.originY, b.originY, a.cellHeight);
}

bool IsGridNull(double value, const zr::GridGeometry& geometry)
{
    return !std::isfinite(value) || std::fabs(value) > zr::kGridNullMagnitude ||
           std::fabs(value - geometry.nullValue) <= zr::kGridNullTolerance;
}

namespace {

double Apply(double u, double v, GridMathOp op, double null)
{
    double r = null;
    switch (op) {
    case GridMathOp::Add: r = u + v; break;
    case GridMathOp::Subtract: r = u - v; break;
    case GridMathOp::Multiply: r = u * v; break;
    case GridMathOp::Divide:
        if (v == 0.0)
            return null;
        r = u / v;
        break;
    }
    // A result beyond the magnitude would be read back as missing by IsGridNull, so it is stored
    // as the proper null at once.
    if (!std::isfinite(r) || std::fabs(r) > zr::kGridNullMagnitude)
        return null;
    return r;
}

// The loops below index values by node, so a raster whose value count differs from its node count
// is refused beforehand.
bool HoldsNodes(const zr::GridRaster& g)
{
    return !g.geometry.IsEmpty() && qsizetype(g.values.size()) == g.geometry.NodeCount();
}

} // namespace

std::vector<double> CombineGrids(const zr::GridRaster& a, const zr::GridRaster& b, GridMathOp op)
{
    std::vector<double> out;
    if (!HoldsNodes(a) || !HoldsNodes(b) || !SameGeometry(a.geometry, b.geometry))
        return out;
    const double null = a.geometry.nullValue;
    out.resize(a.values.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = a.values[i];
        const double v = b.values[i];
        // Each value is tested against its own grid's null, since the two geometries may carry
        // different null values; SameGeometry does not compare them.
        out[i] = IsGridNull(u, a.geometry) || IsGridNull(v, b.geometry) ? null : Apply(u, v, op, null);
    }
    return out;
}

std::vector<double> CombineWithConstant(const zr::GridRaster& a, double constant, GridMathOp op, bool constantFirst)
{
    std::vector<double> out;
    if (!HoldsNodes(a))
        return out;
    const double null = a.geometry.nullValue;
    out.resize(a.values.size());
    // An infinite or NaN constant gives a grid of full size holding nulls, unlike a raster without
    // its nodes, which gives an empty result.
    if (!std::isfinite(constant)) {
        std::fill(out.begin(), out.end(), null);
        return out;
    }
    // The order matters for Subtract and Divide: node 3 with constant 10 gives -7, or 7 when
    // constantFirst is set.
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = a.values[i];
        if (IsGridNull(u, a.geometry))
            out[i] = null;
        else
            out[i] = constantFirst ? Apply(constant, u, op, null) : Apply(u, constant, op, null);
    }
    return out;
}

} // namespace zr::griddlg
