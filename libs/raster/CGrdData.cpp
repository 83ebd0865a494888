/*
 * Holds a grid of doubles with its geometry, loads and saves it, and answers point queries by
 * nearest node, bilinear or inverse-distance interpolation. Values are stored row by row from the
 * north, while the queries count nodes from the origin in the south-west, so each lookup flips the
 * row. Functions that replace or drop the values refresh the statistics as their last step on the
 * grid. To hand over bare values, set the columns and rows first, since SetGrdData checks the
 * count against them.
 */
#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"
#include <QFileInfo>
#include <cmath>
#include <limits>

CGrdData::CGrdData() = default;

std::span<const double> CGrdData::GetRow(int row) const
{
    if (row < 0 || row >= m_geo.rows || m_values.empty())
        return {};
    // The row is widened before the multiplication so that a large grid does not overflow int. The
    // span points into m_values and dies when the values are replaced.
    return {m_values.data() + qsizetype(row) * m_geo.columns, size_t(m_geo.columns)};
}

// Writing through this span does not refresh the minimum, maximum, mean or valid count.
std::span<double> CGrdData::GetRow(int row)
{
    if (row < 0 || row >= m_geo.rows || m_values.empty())
        return {};
    return {m_values.data() + qsizetype(row) * m_geo.columns, size_t(m_geo.columns)};
}

bool CGrdData::isValid(double v) const
{
    if (!(std::fabs(v) <= zr::kGridNullMagnitude))  // NaN included
        return false;
    // Null is matched within a tolerance, not exactly. If the null value is itself NaN the
    // comparison is false and the number stays valid.
    return !(std::fabs(v - m_geo.nullValue) < zr::kGridNullTolerance);
}

bool CGrdData::IsNullGrd() const
{
    // A grid whose nodes are all null counts as null too, going by the count from the last
    // UpdateStatistics.
    return m_values.empty() || m_validCount == 0;
}

int CGrdData::IsValidateData(double value) const
{
    return isValid(value) ? 1 : 0;
}

namespace {

// Position of (x, y) in node units, column from the west and row from the
// south; false without values or usable cell sizes.
bool NodeCoordinates(const zr::GridGeometry& g, bool hasValues, double x, double y, double& fx, double& fy)
{
    if (!hasValues || !(g.cellWidth != 0.0) || !(g.cellHeight != 0.0) || !std::isfinite(g.cellWidth)
        || !std::isfinite(g.cellHeight))
        return false;
    // With origin 100 and cell width 10, x = 125 lies at 2.5, halfway between columns 2 and 3.
    fx = (x - g.originX) / g.cellWidth;
    fy = (y - g.originY) / g.cellHeight;
    return std::isfinite(fx) && std::isfinite(fy);
}

// Tolerance on the grid's outer edge, in node units: points on the edge
// computed with rounding error still count as inside.
constexpr double kEdgeSlack = 1e-9;

} // namespace

double CGrdData::Interpolation_Near(double x, double y) const
{
    double fx, fy;
    if (!NodeCoordinates(m_geo, !m_values.empty(), x, y, fx, fy))
        return m_geo.nullValue;
    // Rounds to the closest node, halves upward, so a point up to half a cell outside the edge
    // still gets the edge node: -0.4 becomes 0. The range is tested on doubles, before a huge
    // coordinate could overflow an integer.
    const double c = std::floor(fx + 0.5);
    const double k = std::floor(fy + 0.5);
    if (c < 0 || k < 0 || c > m_geo.columns - 1 || k > m_geo.rows - 1)
        return m_geo.nullValue;
    // In a grid of 5 rows, k = 0 (the southern row) is stored row 4.
    const double v = m_values[size_t((m_geo.rows - 1 - qsizetype(k)) * m_geo.columns + qsizetype(c))];
    return isValid(v) ? v : m_geo.nullValue;
}

double CGrdData::Interpolation_BiLine(double x, double y) const
{
    double fx, fy;
    if (!NodeCoordinates(m_geo, !m_values.empty(), x, y, fx, fy))
        return m_geo.nullValue;
    const int cols = m_geo.columns;
    const int rows = m_geo.rows;
    if (fx < -kEdgeSlack || fy < -kEdgeSlack || fx > cols - 1 + kEdgeSlack || fy > rows - 1 + kEdgeSlack)
        return m_geo.nullValue;
    // Points let in by the edge slack are pulled back onto the edge, which keeps the weights
    // between 0 and 1.
    fx = std::clamp(fx, 0.0, double(cols - 1));
    fy = std::clamp(fy, 0.0, double(rows - 1));
    // The cell's first column stops at cols - 2 so that its neighbour exists. With 5 columns, fx =
    // 4 gives c0 = 3 and tx = 1, and the last column takes the whole weight.
    const int c0 = std::min(int(fx), std::max(cols - 2, 0));
    const int k0 = std::min(int(fy), std::max(rows - 2, 0));
    const double tx = fx - c0;
    const double ty = fy - k0;
    double sum = 0.0;
    for (int dk = 0; dk <= 1; ++dk) {
        const double wy = dk ? ty : 1.0 - ty;
        for (int dc = 0; dc <= 1; ++dc) {
            const double w = (dc ? tx : 1.0 - tx) * wy;
            // A node without weight is not looked at, so a null neighbour does not blank a point
            // lying exactly on a valid node.
            if (w == 0.0)
                continue;  // also keeps a single row or column inside the grid
            const double v = m_values[size_t(qsizetype(rows - 1 - (k0 + dk)) * cols + c0 + dc)];
            // One null node that carries weight makes the result null; the weights are not
            // rescaled over the others.
            if (!isValid(v))
                return m_geo.nullValue;
            sum += w * v;
        }
    }
    return sum;
}

double CGrdData::Interpolation_IDW(double x, double y, double power) const
{
    double fx, fy;
    if (!NodeCoordinates(m_geo, !m_values.empty(), x, y, fx, fy))
        return m_geo.nullValue;
    const int cols = m_geo.columns;
    const int rows = m_geo.rows;
    if (fx < -kEdgeSlack || fy < -kEdgeSlack || fx > cols - 1 + kEdgeSlack || fy > rows - 1 + kEdgeSlack)
        return m_geo.nullValue;
    // The corners of the cell holding the point, weighted by inverse distance
    // in map units; a point on a node takes its value.
    const int c0 = std::clamp(int(std::floor(fx)), 0, std::max(cols - 2, 0));
    const int k0 = std::clamp(int(std::floor(fy)), 0, std::max(rows - 2, 0));
    double sum = 0.0;
    double weights = 0.0;
    for (int k = k0; k <= std::min(k0 + 1, rows - 1); ++k) {
        for (int c = c0; c <= std::min(c0 + 1, cols - 1); ++c) {
            const double v = m_values[size_t(qsizetype(rows - 1 - k) * cols + c)];
            // Unlike the bilinear case, null corners are left out and the valid ones share the
            // weight, so a point beside a null still gets a value.
            if (!isValid(v))
                continue;
            const double dx = (fx - c) * m_geo.cellWidth;
            const double dy = (fy - k) * m_geo.cellHeight;
            const double d = std::hypot(dx, dy);
            // Returning here also avoids dividing by a zero distance.
            if (d == 0.0)
                return v;
            // With power 2, a value 10 at distance 1 and a value 20 at distance 2 weigh 1 and
            // 0.25, giving 15 / 1.25 = 12.
            const double w = 1.0 / std::pow(d, power);
            sum += w * v;
            weights += w;
        }
    }
    return weights > 0.0 ? sum / weights : m_geo.nullValue;
}

bool CGrdData::ReadGrdData(const QString& path, zr::GridProgressCallback progress)
{
    // Cleared first so that an earlier cancel does not stop this read; the callback below looks at
    // the flag while the file is read.
    m_cancel = false;
    zr::GridReadOptions options;
    options.progress = std::move(progress);
    options.cancelled = [this] { return m_cancel; };
    // Reading into a local raster leaves the current grid in place on an ordinary failure; a
    // cancelled read empties it.
    zr::GridRaster raster;
    const zr::GridReadResult r = zr::ReadGridFile(path, raster, options);
    if (r.status == zr::GridReadStatus::Cancelled) {
        Clear();
        m_cancel = false;
    }
    if (!r.Ok()) {
        setError(r.english, r.chinese);
        return false;
    }
    SetGrid(std::move(raster));
    m_lastError.clear();
    return true;
}

void CGrdData::SetCols(int columns)
{
    columns = std::max(columns, 0);
    if (columns != m_geo.columns && !m_values.empty())
        m_values = {};  // the values no longer fit; the caller hands new ones over
    m_geo.columns = columns;
    // If values remain, the size did not change and their statistics still hold.
    if (m_values.empty())
        UpdateStatistics();
}

void CGrdData::SetRows(int rows)
{
    rows = std::max(rows, 0);
    if (rows != m_geo.rows && !m_values.empty())
        m_values = {};
    m_geo.rows = rows;
    if (m_values.empty())
        UpdateStatistics();
}

bool CGrdData::SetGrdData(const double* values, qsizetype count, int copy)
{
    (void)copy;
    if (!values || count <= 0 || count != m_geo.NodeCount()) {
        setError(QStringLiteral("The values do not match the grid's size."),
                 QStringLiteral("数值个数与网格大小不符。"));
        return false;
    }
    // The values are copied, so the caller keeps its own buffer.
    m_values.assign(values, values + count);
    UpdateStatistics();
    return true;
}

bool CGrdData::SetGrdData(std::vector<double>&& values)
{
    // The check comes before the move, so after a refusal the caller still has its values.
    if (values.empty() || qsizetype(values.size()) != m_geo.NodeCount()) {
        setError(QStringLiteral("The values do not match the grid's size."),
                 QStringLiteral("数值个数与网格大小不符。"));
        return false;
    }
    m_values = std::move(values);
    UpdateStatistics();
    return true;
}

void CGrdData::SetGrid(zr::GridRaster&& raster)
{
    m_geo = raster.geometry;
    m_values = std::move(raster.values);
    // Rows and lookups index by the geometry alone, so values that do not fit it are dropped and
    // the size set to 0 by 0.
    if (qsizetype(m_values.size()) != m_geo.NodeCount()) {
        m_values = {};
        m_geo.columns = 0;
        m_geo.rows = 0;
    }
    raster.Clear();
    UpdateStatistics();
}

bool CGrdData::SaveGrdData(const QString& path, int kind, zr::GridProgressCallback progress) const
{
    (void)kind;
    if (m_values.empty()) {
        setError(QStringLiteral("The grid is empty."), QStringLiteral("网格为空。"));
        return false;
    }
    QString error;
    if (!zr::WriteNativeGrid(path, m_geo, m_values, &error)) {
        // The writer supplies a single text, so it is stored directly, without setError's choice
        // of language.
        m_lastError = error;
        return false;
    }
    if (progress)
        progress(1, 0);
    return true;
}

void CGrdData::Clear()
{
    // Origin, cell size and null value stay as they were; only the values and the size go.
    m_values = {};
    m_geo.columns = 0;
    m_geo.rows = 0;
    UpdateStatistics();
}

void CGrdData::UpdateStatistics()
{
    // Zeroed first, so a grid without valid nodes reports zeros and not the infinities the search
    // starts from.
    m_min = m_max = m_mean = m_stdDev = 0.0;
    m_validCount = 0;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    double sum = 0.0;
    qsizetype n = 0;
    for (double v : m_values) {
        if (!isValid(v))
            continue;
        ++n;
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (n == 0)
        return;
    m_min = lo;
    m_max = hi;
    m_mean = sum / double(n);
    if (n > 1) {
        double squares = 0.0;
        for (double v : m_values)
            if (isValid(v))
                squares += (v - m_mean) * (v - m_mean);
        // The sample deviation, divided by n - 1: for 2, 4, 6 the mean is 4, the squares sum to 8
        // and the result is sqrt(8 / 2) = 2. A single value keeps 0.
        m_stdDev = std::sqrt(squares / double(n - 1));
    }
    // The count is capped at the largest int, so a huge grid cannot wrap to a negative count.
    m_validCount = int(std::min<qsizetype>(n, std::numeric_limits<int>::max()));
}

void CGrdData::setError(const QString& english, const QString& chinese) const
{
    // The language is chosen when the error is set; a later switch does not translate the stored
    // text.
    m_lastError = zr::IsEnglish() ? english : chinese;
}
