#pragma once
// A grid in memory: a regular raster of doubles with its geometry, null value
// and statistics. The values live in one contiguous buffer, northernmost row
// first (GetOrigData, GetRow); node (column c, row-from-south k) lies at
// (GetXllCorner + c * GetXCellSize, GetYllCorner + k * GetYCellSize).
//
// A value has no data when it is within 1e-7 of the grid's null value, its
// magnitude exceeds 1e15, or it is not a number (IsValidateData).
//
// Loading. ReadGrdData reads any of the grid file kinds, reporting progress
// through the callback (count, index) and ending with index == count - 1 on
// success. SetCancel(1), typically from the callback or from the progress
// window's cancel handler, stops a running load: it then fails and leaves the
// grid empty. Any other failure (unknown kind, damaged or cut-short file)
// leaves the grid as it was, with the reason in GetLastError.
#include "libs/raster/GridFile.h"
#include <QString>
#include <span>
#include <vector>

class CGrdData {
public:
    CGrdData();

    // Geometry.
    int GetCols() const { return m_geo.columns; }
    int GetRows() const { return m_geo.rows; }
    double GetXCellSize() const { return m_geo.cellWidth; }
    double GetYCellSize() const { return m_geo.cellHeight; }
    double GetXllCorner() const { return m_geo.originX; }
    double GetYllCorner() const { return m_geo.originY; }
    double GetNodataValue() const { return m_geo.nullValue; }
    const zr::GridGeometry& Geometry() const { return m_geo; }

    // Statistics of the valid values (0 when there is none).
    double GetMinData() const { return m_min; }
    double GetMaxData() const { return m_max; }
    double GetMean() const { return m_mean; }
    double GetStdDev() const { return m_stdDev; }
    int GetValidDataCount() const { return m_validCount; }

    // The values, columns * rows doubles, northernmost row first; null when
    // the grid holds no values.
    const double* GetOrigData() const { return m_values.empty() ? nullptr : m_values.data(); }
    double* GetOrigData() { return m_values.empty() ? nullptr : m_values.data(); }
    // Row r (0 = northernmost); empty for a row outside the grid.
    std::span<const double> GetRow(int row) const;
    std::span<double> GetRow(int row);
    const std::vector<double>& Values() const { return m_values; }

    // Value at a map point; the null value where there is none (outside the
    // grid or with no valid node to use).
    double Interpolation_IDW(double x, double y, double power = 2.0) const;
    double Interpolation_BiLine(double x, double y) const;
    double Interpolation_Near(double x, double y) const;

    // True when the grid holds no valid value (0 x 0, or every node null).
    bool IsNullGrd() const;
    // 0 when `value` has no data in this grid, else 1.
    int IsValidateData(double value) const;

    // Reads a grid file of any kind.
    bool ReadGrdData(const QString& path, zr::GridProgressCallback progress = {});
    // Asks a running ReadGrdData to stop; a new load clears the request.
    void SetCancel(int cancel) { m_cancel = cancel != 0; }
    bool IsCancelled() const { return m_cancel; }

    // Building a grid: set the size and geometry, then hand over the values.
    void SetCols(int columns);
    void SetRows(int rows);
    void SetNodataValue(double value) { m_geo.nullValue = value; }
    void SetXCellSize(double size) { m_geo.cellWidth = size; }
    void SetYCellSize(double size) { m_geo.cellHeight = size; }
    void SetXllCorner(double x) { m_geo.originX = x; }
    void SetYllCorner(double y) { m_geo.originY = y; }
    // Copies GetCols() * GetRows() values (northernmost row first); `count`
    // must equal that product. The statistics are recomputed. `copy` is kept
    // for callers that pass 1; the values are always copied.
    bool SetGrdData(const double* values, qsizetype count, int copy = 1);
    // Takes the values over (same size rule).
    bool SetGrdData(std::vector<double>&& values);
    // Takes a whole grid read by zr::ReadGridFile.
    void SetGrid(zr::GridRaster&& raster);

    // Writes the grid as a native grid file. `kind` 1 (the only kind written)
    // is kept for callers that pass it. Progress is reported as for reading.
    bool SaveGrdData(const QString& path, int kind = 1, zr::GridProgressCallback progress = {}) const;

    // Empties the grid (0 x 0, no values); the null value and cell sizes stay.
    void Clear();
    // Recomputes minimum, maximum, mean, deviation and valid count.
    void UpdateStatistics();

    QString GetLastError() const { return m_lastError; }

private:
    void setError(const QString& english, const QString& chinese) const;
    bool isValid(double v) const;

    zr::GridGeometry m_geo;
    std::vector<double> m_values;
    double m_min = 0.0;
    double m_max = 0.0;
    double m_mean = 0.0;
    double m_stdDev = 0.0;
    int m_validCount = 0;
    bool m_cancel = false;
    mutable QString m_lastError;
};
