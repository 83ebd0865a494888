/*
 * Computes a grid at a new square spacing by sampling the source at every new node.
 * ResampledGeometry() settles the size and rejects unusable spacings before any memory is taken;
 * ResampleGrid() then fills the rows, reporting after each. Results go to the caller's geometry
 * and values only once the last row is accepted.
 */
#include "map/dialogs/GridResample.h"

#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"

#include <cmath>
#include <limits>
#include <new>

namespace zr {

namespace {

// Count of spacings over an extent, or -1 when it does not fit an int.
long long SpacingCount(int nodes, double cell, double spacing)
{
    // 10 nodes of size 1 at spacing 3 give trunc(3.83) = 3. At spacing 25 they give trunc(0.9) =
    // 0, which the caller reports as Empty.
    const double n = std::trunc(double(nodes) * cell / spacing + 0.5);
    // Checked before the cast, because converting a double that is out of range to an integer is
    // undefined.
    if (!std::isfinite(n) || n > double(std::numeric_limits<int>::max()))
        return -1;
    return n < 0 ? 0 : static_cast<long long>(n);
}

} // namespace

ResampleStatus ResampledGeometry(const GridGeometry& source, double spacing, GridGeometry& out)
{
    // The finite test is needed as well: NaN would pass the comparison with zero.
    if (!std::isfinite(spacing) || spacing <= 0.0)
        return ResampleStatus::BadSpacing;
    if (source.IsEmpty())
        return ResampleStatus::Empty;
    const long long columns = SpacingCount(source.columns, source.cellWidth, spacing);
    const long long rows = SpacingCount(source.rows, source.cellHeight, spacing);
    if (columns < 0 || rows < 0)
        return ResampleStatus::TooLarge;
    if (columns == 0 || rows == 0)
        return ResampleStatus::Empty;
    // Both are below 2^31, so the product fits a 64-bit count.
    if (columns * rows > kMaxResampledNodes)
        return ResampleStatus::TooLarge;
    // Filled apart and assigned last, so a failure leaves `out` untouched.
    GridGeometry g;
    g.columns = int(columns);
    g.rows = int(rows);
    g.originX = source.originX;
    g.originY = source.originY;
    g.cellWidth = spacing;
    g.cellHeight = spacing;
    g.nullValue = source.nullValue;
    out = g;
    return ResampleStatus::Done;
}

ResampleStatus ResampleGrid(const CGrdData& source, double spacing, ResampleMethod method,
                            const ResampleStep& step, GridGeometry& geometry, std::vector<double>& values)
{
    values.clear();
    GridGeometry g;
    const ResampleStatus sized = ResampledGeometry(source.Geometry(), spacing, g);
    if (sized != ResampleStatus::Done)
        return sized;
    std::vector<double> out;
    try {
        out.assign(size_t(g.NodeCount()), g.nullValue);
    } catch (const std::bad_alloc&) {
        return ResampleStatus::OutOfMemory;
    }
    for (int i = 0; i < g.rows; ++i) {
        // Row 0 is the northernmost while the origin is in the south, so y falls as i grows: with
        // 4 rows, spacing 10 and origin 0, row 0 lies at 30 and row 3 at 0.
        const double y = g.originY + double(g.rows - 1 - i) * spacing;
        double* row = out.data() + qsizetype(i) * g.columns;
        for (int k = 0; k < g.columns; ++k) {
            const double x = g.originX + double(k) * spacing;
            switch (method) {
            case ResampleMethod::InverseDistance:
                row[k] = source.Interpolation_IDW(x, y, 2.0);
                break;
            case ResampleMethod::Bilinear:
                row[k] = source.Interpolation_BiLine(x, y);
                break;
            case ResampleMethod::Nearest:
                row[k] = source.Interpolation_Near(x, y);
                break;
            }
        }
        // An empty function means no progress reports. It is also asked after the last row, so
        // false there still discards a finished grid.
        if (step && !step(i, g.rows))
            return ResampleStatus::Cancelled;
    }
    geometry = g;
    values = std::move(out);
    return ResampleStatus::Done;
}

QString WithGridExtension(const QString& name)
{
    // "Map.GRD" stays as it is, while "map.asc" becomes "map.asc.grd".
    if (name.endsWith(QStringLiteral(".grd"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".grd");
}

QString ResampleStatusMessage(ResampleStatus status)
{
    const bool en = IsEnglish();
    switch (status) {
    case ResampleStatus::BadSpacing:
        return en ? QStringLiteral("The resampling grid spacing must be greater than zero!")
                  : QString::fromUtf8("重采样网格间距必须大于零！");
    case ResampleStatus::Empty:
        return en ? QStringLiteral("The resampling grid spacing is larger than the grid: no node would be left!")
                  : QString::fromUtf8("重采样网格间距大于网格范围，结果没有节点！");
    case ResampleStatus::TooLarge:
        return en ? QStringLiteral("The resampling grid spacing is too small: the grid would be too large!")
                  : QString::fromUtf8("重采样网格间距太小，结果网格过大！");
    case ResampleStatus::OutOfMemory:
        return en ? QStringLiteral("Not enough memory for the resampled grid!")
                  : QString::fromUtf8("内存不足，无法生成重采样网格！");
    // Neither needs a message, so both give an empty string.
    case ResampleStatus::Done:
    case ResampleStatus::Cancelled:
        break;
    }
    return {};
}

} // namespace zr
