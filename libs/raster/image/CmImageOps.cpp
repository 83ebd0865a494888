// The grid tools of CmImage: clipping by a rectangle or by polygons, making
// an image from a grid, expanding and filling null nodes.
#include "libs/raster/image/CmImage.h"

#include "libs/linedb/CZoralMath.h" // Point2d only (a plain struct); no link needed

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Coordinates beyond this are no map coordinates (grid values beyond it are
// nulls); refusing them keeps the crossing arithmetic finite.
constexpr double kMaxCoordinate = 1e15;

bool opFinite(double v)
{
    return std::isfinite(v);
}

// A grid the tools can work on: values present and a usable geometry.
bool opUsableGrid(const CGrdData& g)
{
    return g.GetCols() > 0 && g.GetRows() > 0 && g.GetOrigData() && qsizetype(g.Values().size()) == g.Geometry().NodeCount()
           && opFinite(g.GetXCellSize()) && opFinite(g.GetYCellSize()) && g.GetXCellSize() > 0.0 && g.GetYCellSize() > 0.0
           && opFinite(g.GetXllCorner()) && opFinite(g.GetYllCorner());
}

// Node count of a columns x rows grid, or -1 when it is negative, does not fit
// an int per side or exceeds the tools' limit.
qint64 opCheckedNodes(qint64 columns, qint64 rows)
{
    if (columns < 0 || rows < 0 || columns > INT_MAX || rows > INT_MAX)
        return -1;
    if (columns != 0 && rows > CmImage::kMaxResultNodes / columns)
        return -1;
    return columns * rows;
}

// ceil / floor of a node position, clamped into [lo, hi] before the
// conversion so that any double gives a defined int.
int opCeil(double v, int lo, int hi)
{
    if (!(v > double(lo)))
        return lo;
    if (v > double(hi))
        return hi;
    return int(std::ceil(v));
}
int opFloor(double v, int lo, int hi)
{
    if (!(v > double(lo)))
        return lo;
    if (v > double(hi))
        return hi;
    return int(std::floor(v));
}

// The grid holding rows [k0, k1] (from the south) and columns [c0, c1] of
// `src`, with `keep` (same layout as the source, null = keep all) deciding
// which nodes keep their values; the others become null.
CGrdData opSubGrid(const CGrdData& src, int c0, int c1, int k0, int k1, const std::vector<unsigned char>* keep)
{
    CGrdData out;
    out.SetNodataValue(src.GetNodataValue());
    out.SetXCellSize(src.GetXCellSize());
    out.SetYCellSize(src.GetYCellSize());
    out.SetXllCorner(src.GetXllCorner() + c0 * src.GetXCellSize());
    out.SetYllCorner(src.GetYllCorner() + k0 * src.GetYCellSize());
    const int cols = c1 - c0 + 1;
    const int rows = k1 - k0 + 1;
    out.SetCols(cols);
    out.SetRows(rows);
    std::vector<double> values(size_t(cols) * size_t(rows), src.GetNodataValue());
    const int srcCols = src.GetCols();
    const double* in = src.GetOrigData();
    for (int j = 0; j < rows; ++j) {
        const int srcRow = src.GetRows() - 1 - (k1 - j); // northernmost first
        const size_t from = size_t(srcRow) * size_t(srcCols) + size_t(c0);
        double* to = values.data() + size_t(j) * size_t(cols);
        for (int c = 0; c < cols; ++c)
            if (!keep || (*keep)[from + size_t(c)])
                to[c] = in[from + size_t(c)];
    }
    out.SetGrdData(std::move(values));
    return out;
}

CGrdData opEmptyLike(const CGrdData& src)
{
    CGrdData out;
    out.SetNodataValue(src.GetNodataValue());
    out.SetXCellSize(src.GetXCellSize());
    out.SetYCellSize(src.GetYCellSize());
    out.SetXllCorner(src.GetXllCorner());
    out.SetYllCorner(src.GetYllCorner());
    return out;
}

struct OpEdge {
    double x1, y1, x2, y2;
    double ymin() const { return std::min(y1, y2); }
    double ymax() const { return std::max(y1, y2); }
};

// Per node (northernmost row first) 1 when it lies inside the even-odd
// region of all polygons. Rows are swept south to north with an active-edge
// list, so each row only visits the edges that cross it.
std::vector<unsigned char> opInsideMask(const CGrdData& g, const std::vector<std::vector<Point2d>>& polygons)
{
    const int cols = g.GetCols();
    const int rows = g.GetRows();
    std::vector<unsigned char> mask(size_t(cols) * size_t(rows), 0);
    std::vector<OpEdge> edges;
    for (const auto& ring : polygons) {
        if (ring.size() < 3)
            continue;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Point2d& a = ring[i];
            const Point2d& b = ring[(i + 1) % ring.size()];
            if (a.y != b.y) // a level edge never crosses a row
                edges.push_back({a.x, a.y, b.x, b.y});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const OpEdge& l, const OpEdge& r) { return l.ymin() < r.ymin(); });

    const double xll = g.GetXllCorner(), yll = g.GetYllCorner();
    const double dx = g.GetXCellSize(), dy = g.GetYCellSize();
    std::vector<const OpEdge*> active;
    std::vector<double> crossings;
    size_t next = 0;
    for (int k = 0; k < rows; ++k) {
        const double y = yll + k * dy;
        while (next < edges.size() && edges[next].ymin() <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const OpEdge* e) { return e->ymax() <= y; });
        if (active.empty())
            continue;
        crossings.clear();
        for (const OpEdge* e : active) {
            // y lies within the edge's span, so t is in [0, 1) and, with the
            // vertices bounded, the crossing is a finite number.
            const double t = (y - e->y1) / (e->y2 - e->y1);
            crossings.push_back(e->x1 + t * (e->x2 - e->x1));
        }
        std::sort(crossings.begin(), crossings.end());
        unsigned char* row = mask.data() + size_t(rows - 1 - k) * size_t(cols);
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Nodes with crossings[i] <= x < crossings[i + 1].
            const double a = (crossings[i] - xll) / dx;
            const double b = (crossings[i + 1] - xll) / dx;
            const int c0 = opCeil(a, 0, cols);
            int c1 = opCeil(b, 0, cols); // first column past the span
            for (int c = c0; c < c1; ++c)
                row[c] = 1;
        }
    }
    return mask;
}

// Per node 1 when a valid node lies within `reach` columns and rows (the
// square the ring search covers): a running count along each row, then along
// each column, so the cost does not grow with the reach.
std::vector<unsigned char> opNearValid(const std::vector<unsigned char>& valid, int cols, int rows, int reach)
{
    std::vector<unsigned char> across(valid.size(), 0);
    for (int r = 0; r < rows; ++r) {
        const unsigned char* in = valid.data() + size_t(r) * size_t(cols);
        unsigned char* out = across.data() + size_t(r) * size_t(cols);
        int count = 0;
        for (int c = 0; c < std::min(reach, cols); ++c)
            count += in[c];
        for (int c = 0; c < cols; ++c) {
            if (c + reach < cols)
                count += in[c + reach];
            if (c - reach - 1 >= 0)
                count -= in[c - reach - 1];
            out[c] = count > 0;
        }
    }
    std::vector<unsigned char> near(valid.size(), 0);
    for (int c = 0; c < cols; ++c) {
        int count = 0;
        for (int r = 0; r < std::min(reach, rows); ++r)
            count += across[size_t(r) * size_t(cols) + size_t(c)];
        for (int r = 0; r < rows; ++r) {
            if (r + reach < rows)
                count += across[size_t(r + reach) * size_t(cols) + size_t(c)];
            if (r - reach - 1 >= 0)
                count -= across[size_t(r - reach - 1) * size_t(cols) + size_t(c)];
            near[size_t(r) * size_t(cols) + size_t(c)] = count > 0;
        }
    }
    return near;
}

} // namespace

void CmImage::takeResult(const CmImage& source, CGrdData&& grid)
{
    if (this != &source) {
        m_nTransform = source.m_nTransform;
        m_strCoordName = source.m_strCoordName;
        m_strProjParam = source.m_strProjParam;
        m_strProjParam2 = source.m_strProjParam2;
        m_templatePath = source.m_templatePath;
        m_colours = source.m_colours;
        refreshTemplateBytes();
    }
    m_lastError.clear();
    SetGrid(std::move(grid));
}

int CmImage::CreateMaskImg(const CmImage* source, CmImage* result, const MASKGRID& mask)
{
    if (!result)
        return 0;
    if (!source || !source->m_isGrid || !opUsableGrid(source->m_grid)) {
        result->setError(QStringLiteral("There is no grid to clip."), QStringLiteral("没有可裁剪的网格。"));
        return 0;
    }
    if (!opFinite(mask.minX) || !opFinite(mask.maxX) || !opFinite(mask.minY) || !opFinite(mask.maxY)) {
        result->setError(QStringLiteral("The clipping rectangle is not valid."), QStringLiteral("裁剪矩形无效。"));
        return 0;
    }
    const CGrdData& g = source->m_grid;
    const double x0 = std::min(mask.minX, mask.maxX), x1 = std::max(mask.minX, mask.maxX);
    const double y0 = std::min(mask.minY, mask.maxY), y1 = std::max(mask.minY, mask.maxY);
    // A node on the rectangle's edge is inside; the small allowance keeps a
    // bound typed as a node's coordinate from losing it to rounding.
    constexpr double kEdge = 1e-9;
    const double ca = (x0 - g.GetXllCorner()) / g.GetXCellSize() - kEdge;
    const double cb = (x1 - g.GetXllCorner()) / g.GetXCellSize() + kEdge;
    const double ka = (y0 - g.GetYllCorner()) / g.GetYCellSize() - kEdge;
    const double kb = (y1 - g.GetYllCorner()) / g.GetYCellSize() + kEdge;
    const bool none = cb < 0.0 || kb < 0.0 || ca > double(g.GetCols() - 1) || ka > double(g.GetRows() - 1);
    const int c0 = opCeil(ca, 0, g.GetCols() - 1), c1 = opFloor(cb, 0, g.GetCols() - 1);
    const int k0 = opCeil(ka, 0, g.GetRows() - 1), k1 = opFloor(kb, 0, g.GetRows() - 1);
    if (none || c1 < c0 || k1 < k0) {
        result->takeResult(*source, opEmptyLike(g));
        return 1;
    }
    result->takeResult(*source, opSubGrid(g, c0, c1, k0, k1, nullptr));
    return 1;
}

int CmImage::CreateMaskImgFromPolygon(const CmImage* source, CmImage* result,
                                      const std::vector<std::vector<Point2d>>& polygons, int clipMode)
{
    if (!result)
        return 0;
    if (!source || !source->m_isGrid || !opUsableGrid(source->m_grid)) {
        result->setError(QStringLiteral("There is no grid to clip."), QStringLiteral("没有可裁剪的网格。"));
        return 0;
    }
    if (clipMode != kClipInside && clipMode != kClipOutside) {
        result->setError(QStringLiteral("Unknown clipping mode."), QStringLiteral("未知的裁剪方式。"));
        return 0;
    }
    for (const auto& ring : polygons)
        for (const Point2d& p : ring)
            if (!(std::fabs(p.x) <= kMaxCoordinate) || !(std::fabs(p.y) <= kMaxCoordinate)) {
                result->setError(QStringLiteral("The polygon holds a point that is not a valid coordinate."),
                                 QStringLiteral("多边形含有无效坐标点。"));
                return 0;
            }
    const CGrdData& g = source->m_grid;
    std::vector<unsigned char> keep = opInsideMask(g, polygons);
    if (clipMode == kClipOutside)
        for (unsigned char& k : keep)
            k = k ? 0 : 1;
    // Bounding rectangle of the kept nodes.
    const int cols = g.GetCols(), rows = g.GetRows();
    int c0 = cols, c1 = -1, r0 = rows, r1 = -1; // r: rows from the north
    for (int r = 0; r < rows; ++r) {
        const unsigned char* row = keep.data() + size_t(r) * size_t(cols);
        for (int c = 0; c < cols; ++c)
            if (row[c]) {
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
            }
    }
    if (c1 < 0) {
        result->takeResult(*source, opEmptyLike(g));
        return 1;
    }
    result->takeResult(*source, opSubGrid(g, c0, c1, rows - 1 - r1, rows - 1 - r0, &keep));
    return 1;
}

int CmImage::CreateImage(const CGrdData& grid, const std::vector<CLRRGB>& colours, int width, int height)
{
    if (!opUsableGrid(grid) || width != grid.GetCols() || height != grid.GetRows()) {
        setError(QStringLiteral("The grid does not match the image size."), QStringLiteral("网格与图像大小不符。"));
        return 0;
    }
    std::vector<zr::ColorRef> refs;
    refs.reserve(colours.size());
    for (const CLRRGB& c : colours)
        refs.push_back(zr::MakeColorRef(c.red, c.green, c.blue));
    m_colours = std::move(refs);
    refreshTemplateBytes();
    m_lastError.clear();
    SetGrid(grid);
    return 1;
}

int CmImage::Expand(int left, int right, int top, int bottom, const QString& outputPath, int differs)
{
    (void)differs;
    if (!m_isGrid || !opUsableGrid(m_grid)) {
        setError(QStringLiteral("There is no grid to expand."), QStringLiteral("没有可扩展的网格。"));
        return 0;
    }
    if (outputPath.isEmpty()) {
        setError(QStringLiteral("No output file was given."), QStringLiteral("未指定输出文件。"));
        return 0;
    }
    if (left < 0 || right < 0 || top < 0 || bottom < 0) {
        setError(QStringLiteral("The expansion cannot be negative."), QStringLiteral("扩展量不能为负。"));
        return 0;
    }
    const qint64 cols = qint64(m_grid.GetCols()) + left + right;
    const qint64 rows = qint64(m_grid.GetRows()) + top + bottom;
    if (opCheckedNodes(cols, rows) < 0) {
        setError(QStringLiteral("The expanded grid would be too large."), QStringLiteral("扩展后的网格过大。"));
        return 0;
    }
    const CGrdData& g = m_grid;
    zr::GridGeometry geo = g.Geometry();
    geo.columns = int(cols);
    geo.rows = int(rows);
    geo.originX = g.GetXllCorner() - left * g.GetXCellSize();
    geo.originY = g.GetYllCorner() - bottom * g.GetYCellSize();
    std::vector<double> values(size_t(cols) * size_t(rows), g.GetNodataValue());
    for (int r = 0; r < g.GetRows(); ++r) {
        const std::span<const double> from = g.GetRow(r);
        std::copy(from.begin(), from.end(), values.begin() + qsizetype(r + top) * cols + left);
    }
    QString error;
    if (!zr::WriteNativeGrid(outputPath, geo, values, &error)) {
        setError(error.isEmpty() ? QStringLiteral("Failed to write to the file") : error,
                 error.isEmpty() ? QStringLiteral("写入文件失败") : error);
        return 0;
    }
    CGrdData out = opEmptyLike(g);
    out.SetXllCorner(geo.originX);
    out.SetYllCorner(geo.originY);
    out.SetCols(geo.columns);
    out.SetRows(geo.rows);
    out.SetGrdData(std::move(values));
    m_lastError.clear();
    SetGrid(std::move(out));
    m_filePath = outputPath;
    return 1;
}

int CmImage::FillDummy(const CmImage* source, CmImage* result)
{
    if (!result)
        return 0;
    if (!source || !source->m_isGrid || !opUsableGrid(source->m_grid)) {
        result->setError(QStringLiteral("There is no grid to fill."), QStringLiteral("没有可填充的网格。"));
        return 0;
    }
    const CGrdData& g = source->m_grid;
    const int cols = g.GetCols(), rows = g.GetRows();
    // Only the ratio of the cell sides matters to the weights; bounding it
    // keeps every weight finite and non-zero for any geometry a file holds.
    const double aspect = std::clamp(g.GetYCellSize() / g.GetXCellSize(), 1e-6, 1e6);
    const size_t n = size_t(cols) * size_t(rows);
    std::vector<double> values(g.Values());
    std::vector<unsigned char> valid(n);
    size_t nulls = 0;
    for (size_t i = 0; i < n; ++i) {
        valid[i] = g.IsValidateData(values[i]) ? 1 : 0;
        if (!valid[i]) {
            values[i] = g.GetNodataValue();
            ++nulls;
        }
    }
    const bool anyValid = nulls < n;
    std::vector<double> next;
    std::vector<unsigned char> nextValid;
    std::vector<unsigned char> near;
    // Each pass fills every null node within kFillRadius rings of a valid
    // node, reading only the nodes valid before the pass so the order of the
    // nodes does not matter. A pass fills at least the nodes next to valid
    // ones, so the passes end.
    while (anyValid && nulls > 0) {
        next = values;
        nextValid = valid;
        near = opNearValid(valid, cols, rows, kFillRadius);
        size_t filled = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const size_t at = size_t(r) * size_t(cols) + size_t(c);
                if (valid[at] || !near[at])
                    continue; // valid, or no valid node within reach this pass
                double sumW = 0.0, sumV = 0.0;
                double lo = INFINITY, hi = -INFINITY;
                int lastRing = kFillRadius;
                for (int ring = 1; ring <= lastRing; ++ring) {
                    const auto take = [&](int rr, int cc) {
                        const size_t j = size_t(rr) * size_t(cols) + size_t(cc);
                        if (!valid[j])
                            return;
                        const double ex = cc - c, ey = (rr - r) * aspect;
                        const double w = 1.0 / (ex * ex + ey * ey);
                        sumW += w;
                        sumV += w * values[j];
                        lo = std::min(lo, values[j]);
                        hi = std::max(hi, values[j]);
                    };
                    const int ca = std::max(c - ring, 0), cb = std::min(c + ring, cols - 1);
                    for (int rr = std::max(r - ring, 0); rr <= std::min(r + ring, rows - 1); ++rr) {
                        if (rr == r - ring || rr == r + ring) {
                            for (int cc = ca; cc <= cb; ++cc)
                                take(rr, cc);
                        } else {
                            if (c - ring >= 0)
                                take(rr, c - ring);
                            if (c + ring < cols)
                                take(rr, c + ring);
                        }
                    }
                    if (sumW > 0.0 && lastRing == kFillRadius)
                        lastRing = std::min(ring + 1, kFillRadius);
                }
                if (sumW > 0.0) {
                    // A weighted mean lies between its values; rounding must
                    // not push a fill past them.
                    next[at] = std::clamp(sumV / sumW, lo, hi);
                    nextValid[at] = 1;
                    ++filled;
                }
            }
        }
        values.swap(next);
        valid.swap(nextValid);
        nulls -= filled;
        if (filled == 0)
            break; // cannot happen with a valid node present; guards the loop
    }
    CGrdData out = opEmptyLike(g);
    out.SetCols(cols);
    out.SetRows(rows);
    out.SetGrdData(std::move(values));
    result->takeResult(*source, std::move(out));
    return 1;
}
