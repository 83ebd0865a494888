#pragma once
// Gridding of scattered (x, y, z) points onto a regular grid: inverse distance
// and ordinary kriging. Neighbours come from a k-d tree; rows are shared out
// between threads, each node computed independently, so the result does not
// depend on the thread count.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "libs/gridding/GridingParam.h"
#include "libs/raster/GridFile.h"

namespace zr::gridding {

// Null written into grids made here (the geometry's default): large enough
// that every reader also takes it as missing by magnitude.
inline constexpr double kGridNull = zr::kSurferNullValue;
// Grids beyond this many nodes are refused rather than allocated.
inline constexpr std::int64_t kMaxGridNodes = 8192 * 8192;

struct DataPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Where the nodes sit: the raster library's geometry, whose null value marks
// nodes that get no value.
using zr::GridGeometry;

struct GridRunOptions {
    // Called on the calling thread while the workers run: (rows done, rows in
    // all); returning false cancels.
    std::function<bool(int, int)> progress;
    // Set from anywhere to cancel.
    const std::atomic<bool>* cancel = nullptr;
    // Worker threads; 0 = one per hardware thread.
    int threads = 0;
};

enum class GridStatus { Ok, Cancelled, NoData, BadGeometry, BadParameters, WriteFailed, OutOfMemory };

struct GridError {
    QString english;
    QString chinese;
};

struct Variogram {
    int model = VARIOGRAM_SPHERICAL;
    double nugget = 0.0;
    double sill = 1.0;  // total sill, nugget included
    double range = 1.0;
};

// Semivariance of the model at distance h (0 at h = 0, nugget just beyond).
double VariogramValue(const Variogram& v, double h);

struct ExperimentalVariogram {
    std::vector<double> distance;  // mean pair distance of each lag
    std::vector<double> gamma;     // semivariance
    std::vector<double> pairs;     // pair count
};

// Lags of equal width up to maxLag. Larger sets are thinned to a fixed stride
// (at most a few thousand points), so the pair count stays bounded.
ExperimentalVariogram ComputeExperimentalVariogram(const std::vector<DataPoint>& points, int lags, double maxLag);

// Fits the nugget, sill and range of `model` to the lags by weighted least
// squares. Fields of `fixed` that are not the null are kept as given.
Variogram FitVariogram(const ExperimentalVariogram& ev, int model, double maxLag, double fixedNugget = kSystemNull,
                       double fixedSill = kSystemNull, double fixedRange = kSystemNull);

// The variogram a kriging run of `param` would use on `points` (fitted where
// the record leaves nugget, sill or range at the null), measured in the search
// frame of the record; `ev` (optional) receives the experimental lags.
Variogram EstimateVariogram(const std::vector<DataPoint>& points, const GridingParam& param,
                            ExperimentalVariogram* ev = nullptr);

// The points the gridder keeps: finite coordinates, a value that is neither
// the system null nor infinite.
std::vector<DataPoint> UsablePoints(const std::vector<DataPoint>& points);

// Checks the search and method settings; false with a message when unusable.
bool CheckParam(const GridingParam& param, GridError* error);

// Grids `points` onto `geometry` with the method of `param`. `values` receives
// rows * cols values, northernmost row first, the geometry's null value where a
// node has no value. On anything but Ok, `values` is left empty. `used` (optional) receives
// the variogram a kriging run used.
GridStatus GridPoints(const std::vector<DataPoint>& points, const GridGeometry& geometry, const GridingParam& param,
                      const GridRunOptions& options, std::vector<double>& values, GridError* error,
                      Variogram* used = nullptr);

// Grids and writes a native grid at `path`. The grid is written to a temporary
// file in the same folder and renamed over `path` only when complete, so a
// cancelled or failed run leaves no file (and an existing file untouched).
GridStatus GridPointsToFile(const std::vector<DataPoint>& points, const GridGeometry& geometry,
                            const GridingParam& param, const GridRunOptions& options, const QString& path,
                            GridError* error);

} // namespace zr::gridding
