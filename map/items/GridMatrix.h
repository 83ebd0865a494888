#pragma once
// The plain in-memory grid that contouring and colour levelling work on: a
// short-lived value that one caller fills from one file (or from values made
// in memory), uses and lets go.
//
// Values live in one buffer of rows × columns doubles, row 0 the
// northernmost, column 0 the westernmost; Row() gives a row's view. The node
// in row r, column c lies at (originX + c·cellWidth,
// originY + (rows − 1 − r)·cellHeight).
#include "map/items/ColorTemplate.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace zr {
struct GridRaster;
}

namespace zr::items {

class GridMatrix {
public:
    static constexpr double kNoMaximum = -9999999999.0;
    static constexpr double kNoMinimum = 9999999999.0;

    GridMatrix() = default;

    // Frees the values; columns and rows become 0, the extremes stay.
    void Free();

    // Reads a grid file of any supported kind (1 success, 0 failure). With
    // endProgress 1 the global progress display is ended afterwards, 0 leaves
    // it open for the caller. A file that cannot be opened leaves the grid as
    // it was; any other failure or a cancel leaves it empty. `title` is the
    // progress caption ("Load Grd File..." when empty).
    int LoadGridFile(const QString& path, int endProgress, const QString& title = QString());

    // Takes values made in memory (rows × columns, northernmost row first)
    // under the same rules as a read: a value within 1e-7 of the null value
    // stays as it is and is no valid value, a value beyond ±1e15 (or NaN)
    // becomes the null value, every other value moves the extremes. False
    // (and the grid unchanged) when the sizes do not match the values.
    bool Assign(int columns, int rows, double originX, double originY, double cellWidth, double cellHeight,
                double nullValue, std::vector<double> values);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    double OriginX() const { return m_originX; }
    double OriginY() const { return m_originY; }
    double CellWidth() const { return m_cellWidth; }
    double CellHeight() const { return m_cellHeight; }
    double NullValue() const { return m_nullValue; }
    double ZMaximum() const { return m_zMax; }
    double ZMinimum() const { return m_zMin; }
    bool IsEmpty() const { return m_values.empty(); }

    // What the header of a native grid states about its values (0 for the
    // other kinds, whose headers carry no such figures): the count of valid
    // nodes, their mean and sample standard deviation.
    long long HeaderValidCount() const { return m_headerValidCount; }
    double HeaderMean() const { return m_headerMean; }
    double HeaderStdDev() const { return m_headerStdDev; }
    // True when the grid holds null nodes: from the native header's null
    // count, from the values read for the Arc ASCII and Encom kinds; the
    // Surfer kinds never set it.
    bool HasBlank() const { return m_hasBlank; }

    // True when the areas of the two grids do not overlap. Each grid covers
    // one full cell beyond its last node ([originX, originX + columns ×
    // cellWidth] and likewise in Y); areas that only touch overlap.
    bool IsDisjoint(const GridMatrix& other) const;

    std::span<const double> Row(int r) const;
    std::span<double> Row(int r);
    const double* Data() const { return m_values.data(); }

    // False for the null value itself and for magnitudes beyond 1e15 (NaN
    // is no value either, whatever put it there). Inline: whole-grid passes
    // ask it for every node.
    bool IsValidValue(double v) const { return v != m_nullValue && std::fabs(v) <= 1e15; }

    // Inverse-distance (power 2) value at a map point from the valid nodes of
    // the window of `radius` nodes around the cell holding the point; the
    // value of a node hit exactly; the null value outside the grid or when
    // the window holds no valid node.
    double SampleIdw(double x, double y, int radius) const;

    // Reads the template into `colours` and makes one class per colour:
    // mode 0 linear over the extremes, mode 1 quantiles of the values that
    // are not null. Other modes leave both lists as they are. Always true.
    bool MakeColorLevels(int mode, const QString& templatePath, std::vector<ColorRef>& colours,
                         std::vector<double>& levels) const;

private:
    // The value rule of a read, over the whole buffer.
    void adoptValues();
    // The header's figures of a file just read (cleared for other kinds).
    void adoptHeaderFigures(const zr::GridRaster& raster);

    int m_columns = 0;
    int m_rows = 0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    double m_nullValue = 0.0;
    double m_zMax = kNoMaximum;
    double m_zMin = kNoMinimum;
    long long m_headerValidCount = 0;
    double m_headerMean = 0.0;
    double m_headerStdDev = 0.0;
    bool m_hasBlank = false;
    std::vector<double> m_values;
};

} // namespace zr::items
