/*
 * Interpolates a regular voxel grid from scattered database points by inverse-distance weights.
 * Run checks the grid, CollectData gathers the usable points of the selected lines, and
 * InterpolateVoxelCells builds a search tree and deals rows of cells to threads. The threads share
 * the tree, points and settings read-only, and each row writes only its own stretch of the output.
 * The values move into the model after the last row, so a cancelled or failed run leaves it
 * without values and SaveVoxel refuses it. CollectData and Run return 1 for done, 0 for cancelled
 * and -1 for failed.
 */
#include "scene3d/voxel/interp/VoxelInterpolator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "libs/gridding/KdNeighbours.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace zr::scene3d::voxel {

namespace {

using Search = zr::gridding::KdSearch3;
using Point3 = Search::Point;

constexpr float kFloatMax = std::numeric_limits<float>::max();

QString notEnoughMemory() { return QStringLiteral("Not enough memory to interpolate the voxel model."); }

// A value the run can use: present (not the null value) and finite. Text
// files read into a database can hold "nan" or "inf"; such values would
// break the tree's ordering and every average they touch.
bool usable(double v) { return v != kVoxelNull && std::isfinite(v); }

// Checks the header the caller set; false with the reason when the grid
// cannot be interpolated.
bool checkGrid(const VoxelModel& m, QString& why)
{
    // Must come first: the division below needs a plane of at least one cell.
    if (m.nx < 1 || m.ny < 1 || m.nz < 1) {
        why = QStringLiteral("The voxel model needs at least one cell along each axis (%1 x %2 x %3).")
                  .arg(m.nx)
                  .arg(m.ny)
                  .arg(m.nz);
        return false;
    }
    const std::int64_t plane = std::int64_t(m.nx) * std::int64_t(m.ny);  // both below 2^31: no overflow
    // Divides instead of multiplying by nz, since the product of three ints can overflow 64 bits.
    // With a limit of 1000 and a plane of 300 the quotient is 3: 3 layers (900 cells) pass, 4
    // (1200) do not.
    if (plane > kMaxInterpolatedCells || std::int64_t(m.nz) > kMaxInterpolatedCells / plane) {
        why = QStringLiteral("The voxel model of %1 x %2 x %3 cells is too large (at most %4 cells).")
                  .arg(m.nx)
                  .arg(m.ny)
                  .arg(m.nz)
                  .arg(kMaxInterpolatedCells);
        return false;
    }
    for (double v : {m.x0, m.y0, m.z0})
        if (!std::isfinite(v)) {
            why = QStringLiteral("The origin of the voxel model is not a number.");
            return false;
        }
    for (double v : {m.dx, m.dy, m.dz})
        if (!std::isfinite(v) || !(v > 0.0)) {
            why = QStringLiteral("The cell sizes of the voxel model must be positive numbers.");
            return false;
        }
    return true;
}

// The power applies to the squared distance: distance 3 with power 2 gives 9 * 9 = 81. A result
// too large for a float is dealt with in weightsInto.
float toT(double d2, double power)
{
    // d^4 for the usual power 2 without a call to pow (d2 * d2 is the
    // correctly rounded square).
    if (power == 2.0)
        return float(d2 * d2);
    if (power == 1.0)
        return float(d2);
    return float(std::pow(d2, power));
}

void rangeOf(const float* t, std::size_t n, float& tmin, float& tmax)
{
    // Needs at least one value; both callers' arrays have been checked for that.
    tmin = tmax = t[0];
    for (std::size_t i = 1; i < n; ++i) {
        tmin = std::min(tmin, t[i]);
        tmax = std::max(tmax, t[i]);
    }
}

// w = 1 / (0.01 tmax + 0.99 tmin + t), normalised, in floats; false when
// the floats overflow or underflow on the way (a sum that is not a positive
// finite number).
bool plainWeights(const float* t, std::size_t n, float tmin, float tmax, float* w)
{
    // The offset keeps a neighbour on the centre from dividing by zero. For t = 0 and 100 it is 1,
    // the raw weights are 1 and 1/101, and normalised they are about 0.990 and 0.010.
    const float offset = 0.01f * tmax + 0.99f * tmin;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = 1.0f / (offset + t[i]);
        sum += w[i];
    }
    // Written as a negated range so that a NaN sum, for which every comparison is false, is
    // refused as well.
    if (!(sum > 0.0f && sum <= kFloatMax))
        return false;
    for (std::size_t i = 0; i < n; ++i)
        w[i] /= sum;
    return true;
}

// The weights of one cell's kept neighbours into w (same length as t).
// Returns false when every t is 0 (all neighbours on the centre).
bool weightsInto(const float* t, const double* d2, std::size_t n, double power, float* w, float* scaled)
{
    float tmin = 0.0f, tmax = 0.0f;
    rangeOf(t, n, tmin, tmax);
    // The caller then gives all neighbours the same weight.
    if (tmax == 0.0f)
        return false;
    // An infinite tmax skips the plain way; a failed attempt may leave w half made, which the
    // second attempt overwrites.
    if (tmax <= kFloatMax && plainWeights(t, n, tmin, tmax, w))
        return true;
    // (d^2)^power beyond a float (far neighbours, a high power) or so small
    // that the offset vanishes: the weights only depend on the ratios of the
    // t, so take them relative to the largest squared distance instead of
    // ending in infinities or NaN.
    double d2max = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        d2max = std::max(d2max, d2[i]);
    // Without a positive finite maximum there is nothing to divide by, and the caller falls back
    // to equal weights.
    if (!(d2max > 0.0 && d2max <= std::numeric_limits<double>::max()))
        return false;
    // A common factor in all t also scales the offset and cancels in the normalising. Squared
    // distances 1e20 and 4e20 with power 2 would give t beyond a float; relative to the largest
    // they are 0.0625 and 1, with weights of about 0.889 and 0.111.
    for (std::size_t i = 0; i < n; ++i)
        scaled[i] = float(std::pow(d2[i] / d2max, power));
    rangeOf(scaled, n, tmin, tmax);
    return tmax > 0.0f && plainWeights(scaled, n, tmin, tmax, w);
}

// The cells of one run: the tree over the data and the settings, shared
// read-only by the threads.
struct CellJob {
    // The references are not owned: InterpolateVoxelCells keeps their objects alive until all rows
    // have been dealt.
    const VoxelDataPoints& data;
    const std::vector<Point3>& points;
    const Search::Tree& tree;
    const VoxelIdwSettings& settings;
    const VoxelModel& model;
    // Neighbours searched per cell, already capped at the number of points; 0 makes every cell
    // null.
    unsigned k = 0;
    bool limitX = false, limitY = false, limitZ = false;
};

// One thread's scratch and the computation of one row of cells.
class RowComputer {
public:
    // A cell keeps at most k neighbours, so the reserved arrays do not grow later. w_ and scaled_
    // are resized instead because they are written by index.
    explicit RowComputer(const CellJob& job) : job_(job), distance_(Search::MakeDistance(job.points))
    {
        const std::size_t k = job.k;
        d2_.reserve(k);
        t_.reserve(k);
        v_.reserve(k);
        w_.resize(k);
        scaled_.resize(k);
    }

    // Computes the nx cells of row r into out, which points at the row's first cell.
    void row(std::int64_t r, double* out, const std::atomic<bool>& stop)
    {
        const VoxelModel& m = job_.model;
        // Rows count through y first, then z: with ny = 4, row 9 is j = 1 in layer 2.
        const std::int64_t j = r % m.ny;
        const std::int64_t kz = r / m.ny;
        // The half puts the point at the cell's centre: origin 100 and cell size 10 give 105 for
        // the first cell.
        const double y = m.y0 + (double(j) + 0.5) * m.dy;
        const double z = m.z0 + (double(kz) + 0.5) * m.dz;
        for (int i = 0; i < m.nx; ++i) {
            // The flag is read at every 64th cell only, to keep it out of the inner work. Cells
            // after a stop keep their null value, and the run's output is then dropped.
            if ((i & 63) == 0 && stop.load(std::memory_order_relaxed))
                return;
            out[i] = cell(Point3(m.x0 + (double(i) + 0.5) * m.dx, y, z));
        }
    }

private:
    // Returns the weighted mean of the kept neighbours, or the null value when there are none.
    double cell(const Point3& q)
    {
        if (job_.k == 0)
            return kVoxelNull;
        d2_.clear();
        t_.clear();
        v_.clear();
        const VoxelIdwSettings& s = job_.settings;
        Search::KSearch search(job_.tree, q, job_.k, 0.0, true, distance_, true);
        for (const auto& [index, d2] : search) {
            // The limits thin out the k nearest points after the search and no farther ones
            // replace them: with k = 8 and three beyond a limit, five are used.
            if (job_.limitX || job_.limitY || job_.limitZ) {
                const std::array<double, 3>& p = job_.data.positions[index];
                if ((job_.limitX && std::fabs(q.x() - p[0]) > s.maxXDistance)
                    || (job_.limitY && std::fabs(q.y() - p[1]) > s.maxYDistance)
                    || (job_.limitZ && std::fabs(q.z() - p[2]) > s.maxZDistance))
                    continue;
            }
            d2_.push_back(d2);
            t_.push_back(toT(d2, s.power));
            v_.push_back(job_.data.values[index]);
        }
        const std::size_t n = v_.size();
        if (n == 0)
            return kVoxelNull;
        if (!weightsInto(t_.data(), d2_.data(), n, s.power, w_.data(), scaled_.data())) {
            // Every kept neighbour lies on the centre: their mean.
            double sum = 0.0;
            for (float v : v_)
                sum += double(v);
            return sum / double(n);
        }
        float value = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            value += w_[i] * v_[i];
        return double(value);
    }

    const CellJob& job_;
    Search::Distance distance_;
    // d2_, t_ and v_ run in parallel, one entry per kept neighbour of the current cell; of w_ and
    // scaled_ only as many leading entries are in use.
    std::vector<double> d2_;
    std::vector<float> t_, v_, w_, scaled_;
};

} // namespace

// Offers the cells' weighting by itself. Extra entries of the longer input are ignored, and empty
// input gives no weights.
void VoxelIdwWeights(std::span<const float> t, std::span<const double> d2, double power, std::vector<float>& weights)
{
    const std::size_t n = std::min(t.size(), d2.size());
    weights.assign(n, 0.0f);
    if (n == 0)
        return;
    std::vector<float> scaled(n);
    if (!weightsInto(t.data(), d2.data(), n, power, weights.data(), scaled.data()))
        std::fill(weights.begin(), weights.end(), 1.0f / float(n));
}

// Checks everything that could upset the tree before building it, then computes into a local
// array, so the model gets either all the values or none.
VoxelInterpStatus InterpolateVoxelCells(const VoxelDataPoints& data, const VoxelIdwSettings& settings,
                                        VoxelModel& model, const VoxelInterpRunOptions& options, QString* error)
{
    model.Values.clear();
    QString why;
    auto fail = [&](const QString& text) {
        model.Values.clear();
        // Gives the memory back too, as clear alone keeps the capacity.
        model.Values.shrink_to_fit();
        if (error)
            *error = text;
        return VoxelInterpStatus::Failed;
    };
    if (!checkGrid(model, why))
        return fail(why);
    // A point's index addresses both arrays, so they have to be equally long.
    if (data.positions.size() != data.values.size())
        return fail(QStringLiteral("The data points of the voxel interpolation are inconsistent."));
    // A coordinate that is no number would break the tree's ordering.
    for (const std::array<double, 3>& p : data.positions)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return fail(QStringLiteral("The data points of the voxel interpolation hold a coordinate that is no number."));
    if (options.cancel && options.cancel->load())
        return VoxelInterpStatus::Cancelled;
    try {
        // Starts as null everywhere, so a cell that is not computed reads as having no value.
        std::vector<double> out(model.CellCount(), kVoxelNull);
        std::vector<Point3> points;
        // Keeps the order of the data, because the index a search returns is used on
        // data.positions and data.values.
        points.reserve(data.size());
        for (const std::array<double, 3>& p : data.positions)
            points.emplace_back(p[0], p[1], p[2]);
        const std::unique_ptr<Search::Tree> tree = Search::MakeTree(points);
        CellJob job{data, points, *tree, settings, model};
        // The minimum is taken before narrowing: 16 wanted of 10 points gives 10. No points, or a
        // setting of 0 or less, gives 0, and the run still ends as Done with a model of nulls.
        job.k = settings.maxSearchPoints > 0 ? unsigned(std::min<std::size_t>(std::size_t(settings.maxSearchPoints),
                                                                               points.size()))
                                             : 0u;
        // The null value as a distance means no limit along that axis.
        job.limitX = settings.maxXDistance != kVoxelNull;
        job.limitY = settings.maxYDistance != kVoxelNull;
        job.limitZ = settings.maxZDistance != kVoxelNull;

        const std::int64_t rows = std::int64_t(model.ny) * std::int64_t(model.nz);
        zr::gridding::RowDealOptions deal;
        deal.cancel = options.cancel;
        deal.threads = options.threads;
        if (options.progress)
            deal.progress = [&](std::int64_t done, std::int64_t total) {
                return options.progress(VoxelInterpStage::Interpolate, done, total);
            };
        const std::size_t nx = std::size_t(model.nx);
        // Each call of the factory makes a separate RowComputer, so two work functions do not
        // share scratch; the shared_ptr lets copies of one function keep the same one.
        const zr::gridding::RowDealStatus status =
            zr::gridding::DealRowsToThreads(rows, deal, [&]() -> zr::gridding::RowWork {
                auto computer = std::make_shared<RowComputer>(job);
                return [computer, &out, nx](std::int64_t r, const std::atomic<bool>& stop) {
                    // Rows do not overlap in the output, so they are written without a lock. The
                    // offset is computed in size_t because it can pass the int range.
                    computer->row(r, out.data() + std::size_t(r) * nx, stop);
                };
            });
        if (status == zr::gridding::RowDealStatus::Failed)
            return fail(notEnoughMemory());
        if (status == zr::gridding::RowDealStatus::Cancelled)
            return VoxelInterpStatus::Cancelled;
        // All cells are done, so the answer to this last report is ignored and cannot cancel the
        // run.
        if (options.progress)
            options.progress(VoxelInterpStage::Interpolate, rows, rows);
        // Swaps the array in without copying; the range and extent are updated afterwards, once
        // the new values are in place.
        model.Values.swap(out);
        model.ComputeRange();
        model.UpdateExtent();
        return VoxelInterpStatus::Done;
    } catch (const std::bad_alloc&) {
        // The output array and the tree are already freed by the unwinding, which leaves memory
        // for making the message.
        return fail(notEnoughMemory());
    }
}

// Reads the chosen channels line by line into out. A value that cannot be used drops its point,
// not the run; only a missing database or lack of memory gives -1.
int VoxelInterpolator::CollectData(VoxelDataPoints& out)
{
    out.clear();
    m_error.clear();
    if (!Database) {
        m_error = QStringLiteral("No database to interpolate from.");
        return -1;
    }
    const VoxelInterpRunOptions& o = RunOptions;
    auto cancelled = [&](std::int64_t done, std::int64_t total) {
        return (o.cancel && o.cancel->load())
               || (o.progress && !o.progress(VoxelInterpStage::CollateData, done, total));
    };
    // A value at slot m of a column read in one piece; slots past its end
    // are missing.
    auto at = [](const std::vector<double>& column, int m) {
        return std::size_t(m) < column.size() ? column[std::size_t(m)] : kVoxelNull;
    };
    // A surplus channel in the longer list has no partner and is ignored.
    const std::size_t pairs = std::min(ZChannels.size(), PropertyChannels.size());
    try {
        const int lines = Database->GetLineCount();
        std::vector<std::vector<double>> zs(pairs), vs(pairs);
        for (int l = 0; l < lines; ++l) {
            // Checked once per line, so a cancel waits for the current line; the points gathered
            // so far are dropped.
            if (cancelled(l, lines)) {
                out.clear();
                return 0;
            }
            if (!Database->GetLineSelect(l))
                continue;
            ZrLine* line = Database->GetLine(l);
            ZrChannel* xc = line ? line->GetChannel(XChannel) : nullptr;
            ZrChannel* yc = line ? line->GetChannel(YChannel) : nullptr;
            // A line without an X or Y channel is passed over; the other lines still count.
            if (!xc || !yc)
                continue;
            const int count = line->GetPointCount();
            if (count <= 0)
                continue;
            // One read per column (per array element) of the line.
            const std::vector<double> xs = xc->GetChannelValues();
            const std::vector<double> ys = yc->GetChannelValues();
            for (std::size_t h = 0; h < pairs; ++h) {
                ZrChannel* zc = line->GetChannel(ZChannels[h]);
                ZrChannel* vc = line->GetChannel(PropertyChannels[h]);
                // Assigned for every line, also when the channel is missing, so values of the
                // previous line cannot be left over. An empty column reads as null in every slot
                // and drops only this pair's points.
                zs[h] = zc ? zc->GetChannelValues() : std::vector<double>();
                vs[h] = vc ? vc->GetChannelValues() : std::vector<double>();
            }
            for (int m = 0; m < count; ++m) {
                double x = at(xs, m);
                double y = at(ys, m);
                if (!usable(x) || !usable(y))
                    continue;
                // A 0 from the log helper drops the point; for X and Y this ends the slot for all
                // pairs.
                if (XLog && ProcessTools::GetLogVal2(x, XLogBase) == 0)
                    continue;
                if (YLog && ProcessTools::GetLogVal2(y, YLogBase) == 0)
                    continue;
                // The bounds are inclusive, and the negated form also drops the point when a bound
                // is NaN.
                if (!(x >= XMin && x <= XMax && y >= YMin && y <= YMax))
                    continue;
                // One X, Y position can give a point for each pair: 100 slots with 3 pairs yield
                // up to 300 points.
                for (std::size_t h = 0; h < pairs; ++h) {
                    double z = at(zs[h], m);
                    double v = at(vs[h], m);
                    if (!usable(z) || !usable(v))
                        continue;
                    if (ZLog && ProcessTools::GetLogVal2(z, ZLogBase) == 0)
                        continue;
                    if (PropertyLog && ProcessTools::GetLogVal(v, PropertyLogBase) == 0)
                        continue;
                    // A value beyond a float cannot be held as one.
                    if (!(z >= ZMin && z <= ZMax && v >= PropertyMin && v <= PropertyMax) || !(std::fabs(v) <= kFloatMax))
                        continue;
                    out.push_back(x, y, z, float(v));
                }
            }
        }
        // Reports the full count and catches a cancel made while the last line was read.
        if (cancelled(lines, lines)) {
            out.clear();
            return 0;
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        m_error = notEnoughMemory();
        return -1;
    }
    return 1;
}

int VoxelInterpolator::Run()
{
    m_error.clear();
    // Dropped before any check, so that a run that stops early does not leave an older result for
    // SaveVoxel.
    OutputModel.Values.clear();
    OutputModel.GridType = kRegularGrid;
    // The grid is checked here as well, before the database is read, so a bad header costs no
    // reading.
    if (!checkGrid(OutputModel, m_error))
        return -1;
    VoxelDataPoints data;
    const int collected = CollectData(data);
    // Passes on 0 or -1 with the error CollectData set. Collecting no points at all still returns
    // 1.
    if (collected != 1)
        return collected;
    VoxelIdwSettings settings;
    settings.maxSearchPoints = MaxSearchPoints;
    settings.maxXDistance = MaxXDistance;
    settings.maxYDistance = MaxYDistance;
    settings.maxZDistance = MaxZDistance;
    settings.power = Power;
    switch (InterpolateVoxelCells(data, settings, OutputModel, RunOptions, &m_error)) {
    case VoxelInterpStatus::Done:
        return 1;
    case VoxelInterpStatus::Cancelled:
        return 0;
    case VoxelInterpStatus::Failed:
        break;
    }
    return -1;
}

// Returns false with the error set when there is nothing complete to write or the file cannot be
// written.
bool VoxelInterpolator::SaveVoxel(const QString& path)
{
    m_error.clear();
    // A run that was cancelled or failed leaves the header with its cell count but no values,
    // which the second test catches.
    if (OutputModel.CellCount() == 0 || OutputModel.Values.size() != OutputModel.CellCount()) {
        m_error = QStringLiteral("The voxel model holds no finished interpolation to save.");
        return false;
    }
    OutputModel.GridType = kRegularGrid;
    if (!OutputModel.SaveFile(path)) {
        m_error = VoxelWriteMessage(path);
        return false;
    }
    return true;
}

} // namespace zr::scene3d::voxel
