#pragma once
// The work behind the Euler commands, without widgets: grids read through the
// grid library into the kernels' RegularGrid and written back as native
// grids; the settings file of the project ("ZrEuler_<project>.ini"); the
// derivative grids of a field grid; the Euler solutions of a field grid and
// its derivatives; the solutions database and its result filter.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/grids/Euler.h"
#include "libs/processing/grids/RegularGrid.h"

class ZrDataBase;

namespace zr {
struct GridGeometry;
struct GridRaster;
} // namespace zr

namespace zr::proc {

// ---- grids -----------------------------------------------------------------

// A grid as read (rows northernmost first, the file's null value) as the
// kernels take it (rows from the south, nulls kNullValue).
RegularGrid EulerGridFromRaster(const zr::GridRaster& raster);
// The native grid's geometry and rows (northernmost first, its null value)
// of a kernel grid.
void EulerRasterOfGrid(const RegularGrid& grid, zr::GridGeometry& geometry, std::vector<double>& values);
// Reads any grid file the grid library knows. False with a message naming
// the file when it cannot be read or holds no valid node.
bool ReadEulerGrid(const QString& path, RegularGrid& out, QString& error);
// Writes `grid` as a native grid at `path`, whole or not at all.
bool WriteEulerGrid(const QString& path, const RegularGrid& grid, QString& error);

// ---- settings --------------------------------------------------------------

// The four derivative grids, in the order of the derivative flow: x, y, z
// (up) and the total gradient.
inline constexpr int kEulerDerivativeCount = 4;
using EulerGridPaths = std::array<QString, kEulerDerivativeCount>;

struct EulerDerivativeParams {
    QString input;          // the field grid
    EulerGridPaths outputs; // where the derivative grids go
};

struct EulerSolutionParams {
    QString field;          // the field grid
    QString dx, dy, dz;     // its derivative grids (same geometry)
    double structuralIndex = 1;
    int window = 10;
    int step = 1;
    double maxUncertainty = 15; // percent
    double maxDistance = 1;     // window widths
    QString output;             // the solutions database
};

struct EulerFilterParams {
    double maxUncertainty = 15; // percent
    double minDepth = 0;        // 0: no lower bound
    double maxDepth = 0;        // 0: no upper bound
};

struct EulerSettings {
    EulerDerivativeParams derivative;
    EulerSolutionParams solution;
    EulerFilterParams filter;
};

// The settings in `iniPath`; a missing file, key or a value out of range
// gives the default of that value.
EulerSettings LoadEulerSettings(const QString& iniPath);
// Writes every value; false when the file cannot be written.
bool SaveEulerSettings(const QString& iniPath, const EulerSettings& settings);

// The derivative grids' names beside `field`: <name>_Dx.grd, <name>_Dy.grd,
// <name>_Dz.grd, <name>_TotalGradient.grd (empty for an empty field).
EulerGridPaths EulerDerivativePaths(const QString& field);
// The solutions database beside `field`: <name>_Euler.zdb.
QString EulerSolutionPath(const QString& field);

// ---- work --------------------------------------------------------------------

// Reads `input`, computes its derivatives and writes the four grids: each to
// a temporary file beside its target, all renamed only when all are whole.
// False with `error` (and no file of the run left) on failure or cancel.
bool WriteEulerDerivativeGrids(const QString& input, const EulerGridPaths& outputs, QString& error,
                               const ProcessingFeedback& feedback = {});

// Reads the field grid and its three derivatives, refuses grids of different
// geometry (naming them) and a window larger than the grid, and solves.
// False with `error`; true with `out` (possibly empty).
bool ComputeEulerSolutions(const EulerSolutionParams& params, std::vector<EulerSolution>& out, QString& error,
                           const ProcessingFeedback& feedback = {});

// The solutions database's columns, in order.
inline constexpr const char* kEulerColumns[] = {"X", "Y", "Depth", "Background", "Index", "Uncertainty"};
inline constexpr int kEulerColumnCount = 6;

// Writes the solutions as a database of one line (columns kEulerColumns, X
// and Y its coordinate columns) at `path`. False with `error`.
bool WriteEulerSolutionsDatabase(const QString& path, const std::vector<EulerSolution>& solutions, QString& error,
                                 const QString& projName = {}, const QString& projParam = {});

// The result filter on a database holding the columns "Depth" and
// "Uncertainty": every row of every line whose solution the filter drops
// (a null depth or uncertainty included) is deleted. False with `error`
// naming a missing column (nothing changed).
struct EulerFilterCount {
    std::int64_t before = 0;
    std::int64_t kept = 0;
};
bool FilterEulerDatabase(ZrDataBase& db, const EulerFilterParams& params, EulerFilterCount& count, QString& error);

// Runs derivatives and Euler on the field grid `field` with the default
// settings (structural index 3) and writes the solutions database `output`
// in the coordinate system given (the sample survey's).
bool MakeEulerSolutionsOfGrid(const QString& field, const QString& output, QString& error,
                              const QString& projName = {}, const QString& projParam = {});

} // namespace zr::proc
