/*
 * Keeps a regular grid of node values and derives rows, extents, interpolated values and colour
 * levels from it. Values come from a grid file or from an array the caller hands over, and both
 * ways end in adoptValues, which turns unusable values into the null value and updates the range
 * that linear colour levels are built on. Rows are stored from north to south, while sampling
 * counts them northward from the origin. An empty grid is a valid state: its rows are empty spans
 * and its samples are the null value.
 */
#include "map/items/GridMatrix.h"

#include "libs/raster/GridFile.h"
#include "map/items/ItemsFeedback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr::items {

// Swapping with a temporary gives the memory back, which clear() need not do. The counts drop to
// zero as well, so Row cannot form a span over released storage.
void GridMatrix::Free()
{
    std::vector<double>().swap(m_values);
    m_columns = 0;
    m_rows = 0;
}

// Returns 1 when new values were taken over, else 0. An unsupported or unopenable file leaves the
// old contents in place; a cancelled or damaged one empties the grid. Unless endProgress is 1, the
// progress display stays open for the caller.
int GridMatrix::LoadGridFile(const QString& path, int endProgress, const QString& title)
{
    SetProgressTitle(title.isEmpty() ? QStringLiteral("Load Grd File...") : title);
    BeginProgress(500);
    StepProgress(0, 100);

    zr::GridRaster raster;
    zr::GridReadOptions options;
    bool cancelled = false;
    // The reader gives the count first, StepProgress takes the index first. Once a step returns
    // false the flag stays set, and the second callback hands it to the reader.
    options.progress = [&cancelled](int count, int index) {
        if (!cancelled && !StepProgress(index, count))
            cancelled = true;
    };
    options.cancelled = [&cancelled] { return cancelled; };
    const zr::GridReadResult result = zr::ReadGridFile(path, raster, options);

    int ok = 0;
    switch (result.status) {
    case zr::GridReadStatus::Ok:
        Free();
        m_columns = raster.geometry.columns;
        m_rows = raster.geometry.rows;
        m_originX = raster.geometry.originX;
        m_originY = raster.geometry.originY;
        m_cellWidth = raster.geometry.cellWidth;
        m_cellHeight = raster.geometry.cellHeight;
        m_nullValue = raster.geometry.nullValue;
        m_values = std::move(raster.values);
        if (m_values.size() != size_t(std::max(m_columns, 0)) * size_t(std::max(m_rows, 0))) {
            Free(); // a reader that broke its promise leaves nothing half-made
            break;
        }
        adoptValues();
        adoptHeaderFigures(raster);
        ok = 1;
        break;
    case zr::GridReadStatus::Unsupported:
        ShowMessage(QStringLiteral("Unsupported Format!"), QStringLiteral("不支持的格式！"));
        break;
    case zr::GridReadStatus::OpenFailed:
        ShowMessage(QStringLiteral("Failed to open the grid!"), QStringLiteral("打开网格失败！"));
        break;
    case zr::GridReadStatus::Cancelled:
        Free();
        break;
    case zr::GridReadStatus::BadHeader:
    case zr::GridReadStatus::BadData:
        // A damaged file empties the grid and says what is wrong with it.
        Free();
        if (!result.english.isEmpty() || !result.chinese.isEmpty())
            ShowMessage(result.english, result.chinese);
        break;
    }
    if (endProgress == 1)
        EndProgress();
    return ok;
}

bool GridMatrix::Assign(int columns, int rows, double originX, double originY, double cellWidth, double cellHeight,
                        double nullValue, std::vector<double> values)
{
    // The counts must be zero together: 0 by 0 is an empty grid, 0 by 5 is refused. Both checks
    // run before any member is written, so a refusal leaves the grid as it was.
    if (columns < 0 || rows < 0 || (columns == 0) != (rows == 0))
        return false;
    if (size_t(columns) * size_t(rows) != values.size())
        return false;
    m_columns = columns;
    m_rows = rows;
    m_originX = originX;
    m_originY = originY;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_nullValue = nullValue;
    m_values = std::move(values);
    adoptValues();
    // A default raster replaces the figures an earlier file load may have left.
    adoptHeaderFigures(zr::GridRaster());
    return true;
}

void GridMatrix::adoptHeaderFigures(const zr::GridRaster& raster)
{
    m_headerValidCount = 0;
    m_headerMean = 0.0;
    m_headerStdDev = 0.0;
    m_hasBlank = false;
    switch (raster.kind) {
    case zr::GridFileNative:
        m_headerValidCount = raster.header.validCount;
        m_headerMean = raster.header.mean;
        m_headerStdDev = raster.header.stdDev;
        m_hasBlank = raster.header.nullCount != 0;
        break;
    case zr::GridFileArcAscii:
    case zr::GridFileEncom:
        // Blanks are inferred from the counts here: 95 valid values among 100 nodes set the flag.
        m_hasBlank = raster.validCount < raster.geometry.NodeCount();
        break;
    default:
        break;
    }
}

// The comparisons are strict, so extents that only touch are not disjoint: 10 columns of width 5
// from x = 0 end at 50, and a grid starting at 50 still meets them.
bool GridMatrix::IsDisjoint(const GridMatrix& other) const
{
    const double xEnd = m_originX + m_columns * m_cellWidth;
    const double yEnd = m_originY + m_rows * m_cellHeight;
    const double otherXEnd = other.m_originX + other.m_columns * other.m_cellWidth;
    const double otherYEnd = other.m_originY + other.m_rows * other.m_cellHeight;
    return std::max(m_originX, other.m_originX) > std::min(xEnd, otherXEnd) ||
           std::max(m_originY, other.m_originY) > std::min(yEnd, otherYEnd);
}

void GridMatrix::adoptValues()
{
    const double nullValue = m_nullValue;
    double zMax = m_zMax;
    double zMin = m_zMin;
    for (double& v : m_values) {
        if (std::fabs(v - nullValue) < 1e-7)
            continue;
        // Also catches huge null markers that differ slightly from m_nullValue, since near 1e38
        // neighbouring doubles lie much further apart than 1e-7.
        if (!(std::fabs(v) <= 1e15)) { // NaN too: it has no place among values
            v = nullValue;
            continue;
        }
        zMax = std::max(zMax, v);
        zMin = std::min(zMin, v);
    }
    m_zMax = zMax;
    m_zMin = zMin;
}

std::span<const double> GridMatrix::Row(int r) const
{
    if (r < 0 || r >= m_rows)
        return {};
    return {m_values.data() + size_t(r) * size_t(m_columns), size_t(m_columns)};
}

std::span<double> GridMatrix::Row(int r)
{
    if (r < 0 || r >= m_rows)
        return {};
    return {m_values.data() + size_t(r) * size_t(m_columns), size_t(m_columns)};
}

// Weights each valid node in the window by the inverse square of its distance: values 10 at
// distance 1 and 20 at distance 2 give (10 + 5) / 1.25 = 12.
double GridMatrix::SampleIdw(double x, double y, int radius) const
{
    if (m_values.empty())
        return m_nullValue;
    // Truncation toward zero, done in doubles so that a point far outside
    // (or a zero spacing) gives no out-of-range conversion.
    const double fc = std::trunc((x - m_originX) / m_cellWidth);
    const double fk = std::trunc((y - m_originY) / m_cellHeight);
    // Written as a negation so that NaN fails too. A point half a cell west of the origin
    // truncates to column 0 and is still sampled.
    if (!(fc >= 0.0 && fc <= m_columns - 1.0 && fk >= 0.0 && fk <= m_rows - 1.0))
        return m_nullValue;
    const long long c = (long long)fc;
    const long long k = (long long)fk;
    const long long rad = radius;
    const long long c0 = std::max(c - rad, 0LL);
    const long long c1 = std::min(c + rad, (long long)m_columns - 1);
    const long long k0 = std::max(k - rad, 0LL);
    const long long k1 = std::min(k + rad, (long long)m_rows - 1);
    double weighted = 0.0;
    double total = 0.0;
    bool used = false;
    for (long long i = c0; i <= c1; ++i) {
        for (long long j = k0; j <= k1; ++j) {
            // Turns the northward row j into a stored row: with 4 rows, j = 0 reads row 3.
            const double t = m_values[size_t(m_rows - 1 - j) * size_t(m_columns) + size_t(i)];
            if (!IsValidValue(t))
                continue;
            const double dx = x - (m_originX + double(i) * m_cellWidth);
            const double dy = y - (m_originY + double(j) * m_cellHeight);
            const double d2 = dx * dx + dy * dy;
            // On a node the weight would divide by zero, so its own value is the answer.
            if (d2 == 0.0)
                return t;
            weighted += t / d2;
            total += 1.0 / d2;
            used = true;
        }
    }
    return used ? weighted / total : m_nullValue;
}

// The template is read first because its number of colours sets how many levels are requested.
// Modes other than 0 and 1 leave both lists untouched.
bool GridMatrix::MakeColorLevels(int mode, const QString& templatePath, std::vector<ColorRef>& colours,
                                 std::vector<double>& levels) const
{
    if (mode == 0) {
        ReadColorTemplate(templatePath, colours);
        MakeLinearLevels(m_zMin, m_zMax, int(colours.size()), levels);
    } else if (mode == 1) {
        ReadColorTemplate(templatePath, colours);
        // Null nodes are left out, as they would shift the quantiles.
        std::vector<double> values;
        values.reserve(m_values.size());
        for (double v : m_values)
            if (!(std::fabs(v - m_nullValue) < 1e-7))
                values.push_back(v);
        MakeQuantileLevels(values, int(colours.size()), levels);
    }
    return true;
}

} // namespace zr::items
