#pragma once
// A regular voxel model interpolated from the soundings of a line database.
//
// Every point of a selected line gives one X and one Y and any number of
// (Z, property) pairs (array columns: one pair per element), so one point
// can give a whole vertical column of data points. Every cell receives the
// inverse-distance average of its K nearest data points, found exactly in a
// 3-D k-d tree and filtered by optional per-axis distance limits.
//
// Cells are evaluated at their centres, x0 + (k + 0.5) * dx, where the voxel
// files and every other voxel tool put a cell's value.
//
// Threads: Run reads the database on the thread that calls it (the dialog's
// worker, while the user interface leaves the database alone) and then deals
// the rows of cells out to a pool of threads. The progress callback and the
// cancel flag are looked at on the calling thread only; nothing here touches
// the user interface or the application's progress display. The result does
// not depend on the number of threads.
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "scene3d/voxel/VoxelModel.h"

class ZrDataBase;

namespace zr::scene3d::voxel {

// Cells an interpolated model may have at most (8 bytes each in the model).
inline constexpr std::int64_t kMaxInterpolatedCells = std::int64_t(1) << 30;

// The data points of a run: positions in double, property values narrowed
// to 32-bit floats (half the memory of the value list).
struct VoxelDataPoints {
    std::vector<std::array<double, 3>> positions;
    std::vector<float> values;

    std::size_t size() const { return values.size(); }
    void clear()
    {
        positions.clear();
        values.clear();
    }
    void push_back(double x, double y, double z, float v)
    {
        positions.push_back({x, y, z});
        values.push_back(v);
    }
};

// The inverse-distance options of a run.
struct VoxelIdwSettings {
    // K, the data points sought for every cell (0 or less: none, every cell null).
    int maxSearchPoints = 50;
    // Per-axis limits of |cell centre - neighbour|; kVoxelNull means no limit.
    // They only filter the K found: they neither widen nor repeat the search.
    double maxXDistance = kVoxelNull;
    double maxYDistance = kVoxelNull;
    double maxZDistance = kVoxelNull;
    // Exponent applied to the squared distance: t = (d^2)^power.
    double power = 2.0;
};

enum class VoxelInterpStage {
    CollateData, // reading the lines: done/total count lines
    Interpolate  // computing the cells: done/total count rows of cells (ny * nz)
};

// Progress of a run, called on the thread that runs it (never from the pool's
// threads), at most about once per line or row of cells; answering false
// cancels the run.
using VoxelInterpProgress = std::function<bool(VoxelInterpStage stage, std::int64_t done, std::int64_t total)>;

struct VoxelInterpRunOptions {
    VoxelInterpProgress progress;
    // Set from any thread to cancel; looked at once per line and row of cells.
    const std::atomic<bool>* cancel = nullptr;
    // Threads computing cells; 0: one per hardware thread.
    int threads = 0;
};

enum class VoxelInterpStatus { Done, Cancelled, Failed };

// The normalised weights of the kept neighbours of one cell from their
// t = (d^2)^power, in 32-bit floats: w = 1 / (0.01 tmax + 0.99 tmin + t),
// divided by their sum. Every t = 0 (all on the cell's centre) gives equal
// weights (their mean). Where the floats overflow or underflow (far or very
// near neighbours, a high power), the weights come from t taken relative to
// the largest (the same weights in exact arithmetic) instead of turning into
// infinities or NaN. `t` and `d2` (the squared distances the t came from)
// have the same length; `weights` receives one weight per entry.
void VoxelIdwWeights(std::span<const float> t, std::span<const double> d2, double power,
                     std::vector<float>& weights);

// Interpolates `data` into every cell of `model`, whose header the caller has
// set (nx, ny, nz, x0, y0, z0, dx, dy, dz; regular grid). On Done the model's
// Values hold nz * ny * nx values, x fastest, kVoxelNull where a cell kept no
// neighbour, and its Min/Max are computed; on Cancelled or Failed its Values
// are left empty. `error` receives the reason of a failure.
VoxelInterpStatus InterpolateVoxelCells(const VoxelDataPoints& data, const VoxelIdwSettings& settings,
                                        VoxelModel& model, const VoxelInterpRunOptions& options,
                                        QString* error = nullptr);

// The job the voxel interpolation dialog fills, runs and saves.
class VoxelInterpolator {
public:
    VoxelInterpolator() = default;

    // The database whose selected lines are read; not owned.
    ZrDataBase* Database = nullptr;
    // Channel indices inside every line (ZrLine::GetChannel).
    int XChannel = -1;
    int YChannel = -1;
    // Entry h of ZChannels pairs with entry h of PropertyChannels; a run with
    // lists of different lengths uses the shorter length.
    std::vector<int> ZChannels;
    std::vector<int> PropertyChannels;
    // Non-zero: the values of that axis are turned into logarithms to the base
    // before use (X, Y, Z: ProcessTools::GetLogVal2; property: GetLogVal). A
    // value the conversion rejects is dropped as a null would be.
    int XLog = 0, YLog = 0, ZLog = 0, PropertyLog = 0;
    double XLogBase = 10.0, YLogBase = 10.0, ZLogBase = 10.0, PropertyLogBase = 10.0;
    // Inclusive bounds of the accepted data (after the conversions). The grid's
    // origin is the model's x0, y0, z0 (the caller sets them to the minima).
    double XMin = -1.0e308, YMin = -1.0e308, ZMin = -1.0e308, PropertyMin = -1.0e308;
    double XMax = 1.0e308, YMax = 1.0e308, ZMax = 1.0e308, PropertyMax = 1.0e308;
    // Inverse-distance options (see VoxelIdwSettings).
    int MaxSearchPoints = 50;
    double MaxXDistance = kVoxelNull;
    double MaxYDistance = kVoxelNull;
    double MaxZDistance = kVoxelNull;
    double Power = 2.0;
    // The result; the caller sets its header (surface mode 0, nx, ny, nz,
    // x0 = X min, y0 = Y min, z0 = Z min, dx, dy, dz) before Run.
    VoxelModel OutputModel;

    // How a run reports and is cancelled (not part of the saved job).
    VoxelInterpRunOptions RunOptions;

    // Reads the data points of the selected lines (phase 1 of Run): 1 done,
    // 0 cancelled (`out` then empty), -1 failed (no database, see LastError).
    int CollectData(VoxelDataPoints& out);
    // Collects the data and fills every cell: 1 when every cell was computed,
    // 0 when cancelled (the model's values are then empty and must not be
    // saved), -1 when the run could not be done (a bad grid, no database, not
    // enough memory; LastError tells why). No selected line or no usable
    // point is not a failure: every cell is null and Run returns 1.
    int Run();
    // Writes the model as a regular voxel file. The file is written beside
    // the target and renamed over it only when complete, so a failed save
    // leaves an older file of that name as it was. False (and nothing
    // written) when the model holds no complete run or the write failed.
    bool SaveVoxel(const QString& path);

    // Why the last Run, CollectData or SaveVoxel failed ("" after success).
    const QString& LastError() const { return m_error; }

private:
    QString m_error;
};

} // namespace zr::scene3d::voxel
