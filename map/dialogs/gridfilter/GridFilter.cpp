/*
 * Filters a grid held in memory into a filtered and a remainder grid, and writes such a pair to
 * disk. FilterGrid checks the input, then hands it to a separable smoothing pass (moving average
 * or Gaussian) or to the five-point Laplacian. Both work row by row, report to the step callback
 * after each row, and leave null wherever the input node is null. WriteGridPair first writes both
 * grids to temporary files beside their targets and renames them only once both are complete.
 */
#include "map/dialogs/gridfilter/GridFilter.h"

#include "platform/text/ZrLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

namespace zr {

namespace {

bool FilterNodeValid(double v, double nullValue)
{
    // Written as a negated comparison because NaN fails any comparison: `fabs(v) > limit` would
    // let it through as valid.
    if (!(std::fabs(v) <= kGridNullMagnitude))  // NaN included
        return false;
    return !(std::fabs(v - nullValue) < kGridNullTolerance);
}

// The weights are not normalized, since the smoothing divides by the sum of the weights used. A
// moving average keeps them all at 1; a Gaussian with window 3 and sigma 1 gets about 0.607, 1,
// 0.607.
std::vector<double> KernelWeights(const GridFilterParams& p)
{
    const int radius = p.window / 2;
    std::vector<double> w(size_t(2 * radius + 1), 1.0);
    if (p.kind == GridFilterKind::Gaussian) {
        const double twoSigma2 = 2.0 * p.sigma * p.sigma;
        for (int k = -radius; k <= radius; ++k)
            w[size_t(k + radius)] = std::exp(-double(k) * k / twoSigma2);
    }
    return w;
}

// Weighted mean over the valid nodes of each node's window, computed as two
// one-dimensional passes over the numerator (weight * value) and the
// denominator (weight of the valid nodes). The row pass keeps only the rows
// the column pass still needs (a ring of window-height rows), so the work
// memory is a few rows whatever the grid's size. Fills the remainder too.
GridFilterStatus SmoothSeparable(const GridGeometry& g, std::span<const double> values, const GridFilterParams& p,
                                 const GridFilterStep& step, std::vector<double>& out, std::vector<double>& rest)
{
    const int cols = g.columns;
    const int rows = g.rows;
    const std::vector<double> w = KernelWeights(p);
    const int radius = p.window / 2;
    // Row r lives in slot r % ring. With window 3 on a tall grid, row 5 needs rows 4 to 6, which
    // lie in slots 1, 2 and 0. The rows of one window are consecutive and no more than `ring`, so
    // they never share a slot.
    const int ring = std::min(2 * radius + 1, rows);
    const size_t width = static_cast<size_t>(cols);
    std::vector<double> ringNum(size_t(ring) * width), ringDen(size_t(ring) * width);
    std::vector<double> rowValue(width), rowMask(width), sn(width), sd(width);
    // Both outputs start as null, so the nodes skipped below need no handling of their own.
    out.assign(size_t(g.NodeCount()), g.nullValue);
    rest.assign(size_t(g.NodeCount()), g.nullValue);

    // Makes the horizontal sums of one row. An invalid node gives 0 to both numerator and
    // denominator, so it drops out of the mean instead of pulling it towards zero.
    const auto rowPass = [&](int r) {
        const double* in = values.data() + size_t(r) * width;
        for (int c = 0; c < cols; ++c) {
            const bool ok = FilterNodeValid(in[c], g.nullValue);
            rowValue[size_t(c)] = ok ? in[c] : 0.0;
            rowMask[size_t(c)] = ok ? 1.0 : 0.0;
        }
        double* hn = ringNum.data() + size_t(r % ring) * width;
        double* hd = ringDen.data() + size_t(r % ring) * width;
        for (int c = 0; c < cols; ++c) {
            // Cuts the window off at the grid's edges: with radius 2, column 0 uses offsets 0 to
            // 2. The denominator shrinks along with it, so edge nodes still get a true weighted
            // mean.
            const int from = std::max(-radius, -c);
            const int to = std::min(radius, cols - 1 - c);
            double n = 0.0, d = 0.0;
            for (int k = from; k <= to; ++k) {
                const double wk = w[size_t(k + radius)];
                n += wk * rowValue[size_t(c + k)];
                d += wk * rowMask[size_t(c + k)];
            }
            hn[c] = n;
            hd[c] = d;
        }
    };

    int next = 0;  // the next row the row pass makes
    for (int r = 0; r < rows; ++r) {
        const int from = std::max(0, r - radius);
        const int to = std::min(rows - 1, r + radius);
        // `next` carries over between output rows, so each row is summed horizontally once. With
        // radius 1, row 0 makes rows 0 and 1, and row 1 adds only row 2. The slot being
        // overwritten belonged to row r - radius - 1 at the latest, which no later window needs.
        for (; next <= to; ++next)
            rowPass(next);
        std::fill(sn.begin(), sn.end(), 0.0);
        std::fill(sd.begin(), sd.end(), 0.0);
        for (int rr = from; rr <= to; ++rr) {
            // Shifts the row offset from -radius..radius to an index from 0 to 2 * radius.
            const double wk = w[size_t(rr - r + radius)];
            const double* hn = ringNum.data() + size_t(rr % ring) * width;
            const double* hd = ringDen.data() + size_t(rr % ring) * width;
            for (int c = 0; c < cols; ++c) {
                sn[size_t(c)] += wk * hn[c];
                sd[size_t(c)] += wk * hd[c];
            }
        }
        const double* in = values.data() + size_t(r) * width;
        double* o = out.data() + size_t(r) * width;
        double* m = rest.data() + size_t(r) * width;
        for (int c = 0; c < cols; ++c) {
            // Null nodes stay null even with valid neighbours: the filter does not fill gaps. For
            // the row 1, 2, null and window 3, the middle node gets (1 + 2) / 2 = 1.5 and the
            // remainder 0.5.
            if (!FilterNodeValid(in[c], g.nullValue))
                continue;
            // The node itself is in its window, so the weight sum is above 0.
            o[c] = sn[size_t(c)] / sd[size_t(c)];
            m[c] = in[c] - o[c];
        }
        // Called after a finished row with the count of rows done, so the last call reports rows
        // of rows. Returning false stops the run.
        if (step && !step(r + 1, rows))
            return GridFilterStatus::Cancelled;
    }
    return GridFilterStatus::Done;
}

// The five-point Laplacian over the valid neighbours: sum of
// (neighbour - node); null without a valid neighbour.
GridFilterStatus Laplacian(const GridGeometry& g, std::span<const double> values, const GridFilterStep& step,
                           std::vector<double>& out, std::vector<double>& rest)
{
    const int cols = g.columns;
    const int rows = g.rows;
    out.assign(size_t(g.NodeCount()), g.nullValue);
    rest.assign(size_t(g.NodeCount()), g.nullValue);
    const auto at = [&](int c, int r) { return values[size_t(r) * size_t(cols) + size_t(c)]; };
    // The offsets are read in pairs: left, right, the row before and the row after.
    static constexpr int kDc[4] = {-1, 1, 0, 0};
    static constexpr int kDr[4] = {0, 0, -1, 1};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double v = at(c, r);
            if (!FilterNodeValid(v, g.nullValue))
                continue;
            double sum = 0.0;
            int used = 0;
            for (int k = 0; k < 4; ++k) {
                const int cc = c + kDc[k];
                const int rr = r + kDr[k];
                // Neighbours outside the grid are left out, just like null ones, so a corner node
                // uses two at most.
                if (cc < 0 || rr < 0 || cc >= cols || rr >= rows)
                    continue;
                const double nv = at(cc, rr);
                if (!FilterNodeValid(nv, g.nullValue))
                    continue;
                sum += nv - v;
                ++used;
            }
            // For a node of 5 with valid neighbours 6, 7 and 4 the sum is 1 + 2 - 1 = 2 and the
            // remainder 5 - 2 = 3. The sum is not scaled up for missing neighbours. `used` tells a
            // true result of 0 from a node without neighbours, which stays null.
            if (used > 0) {
                out[size_t(r) * size_t(cols) + size_t(c)] = sum;
                rest[size_t(r) * size_t(cols) + size_t(c)] = v - sum;
            }
        }
        if (step && !step(r + 1, rows))
            return GridFilterStatus::Cancelled;
    }
    return GridFilterStatus::Done;
}

} // namespace

// `values` must not view either output vector, since both are cleared before the input is read. On
// any status other than Done both outputs come back empty.
GridFilterStatus FilterGrid(const GridGeometry& geometry, std::span<const double> values,
                            const GridFilterParams& params, const GridFilterStep& step,
                            std::vector<double>& filtered, std::vector<double>& remainder)
{
    filtered.clear();
    remainder.clear();
    // The kernels index `values` by columns and rows without bounds checks, so the sizes must
    // agree before they run.
    if (geometry.IsEmpty() || qsizetype(values.size()) != geometry.NodeCount())
        return GridFilterStatus::Empty;
    // An odd size gives the window a centre node with the same reach on both sides. The Laplacian
    // has a fixed shape and ignores both window and sigma.
    if (params.kind != GridFilterKind::Laplacian
        && (params.window < 3 || params.window > kMaxFilterWindow || params.window % 2 == 0))
        return GridFilterStatus::BadWindow;
    // Comparing for greater than zero and negating also turns away NaN.
    if (params.kind == GridFilterKind::Gaussian && !(params.sigma > 0.0 && std::isfinite(params.sigma)))
        return GridFilterStatus::BadSigma;
    GridFilterStatus status = GridFilterStatus::Done;
    // The outputs and row buffers grow with the grid, so a failed allocation becomes a status the
    // dialog can show.
    try {
        status = params.kind == GridFilterKind::Laplacian
                     ? Laplacian(geometry, values, step, filtered, remainder)
                     : SmoothSeparable(geometry, values, params, step, filtered, remainder);
    } catch (const std::bad_alloc&) {
        status = GridFilterStatus::OutOfMemory;
    }
    // Drops the rows finished before a cancel or failure, so callers cannot take them for a
    // complete grid.
    if (status != GridFilterStatus::Done) {
        filtered = {};
        remainder = {};
    }
    return status;
}

QString GridFilterStatusMessage(GridFilterStatus status)
{
    const bool en = IsEnglish();
    switch (status) {
    case GridFilterStatus::BadWindow:
        return en ? QStringLiteral("The filter window must be an odd number of nodes from 3 to %1!").arg(kMaxFilterWindow)
                  : QString::fromUtf8("滤波窗口必须是3到%1之间的奇数个节点！").arg(kMaxFilterWindow);
    case GridFilterStatus::BadSigma:
        return en ? QStringLiteral("The Gaussian standard deviation must be greater than zero!")
                  : QString::fromUtf8("高斯标准差必须大于零！");
    case GridFilterStatus::Empty:
        return en ? QStringLiteral("The grid holds no nodes!") : QString::fromUtf8("网格没有节点！");
    case GridFilterStatus::OutOfMemory:
        return en ? QStringLiteral("Not enough memory to filter the grid!")
                  : QString::fromUtf8("内存不足，无法滤波！");
    // These two need no message and give an empty string.
    case GridFilterStatus::Done:
    case GridFilterStatus::Cancelled:
        break;
    }
    return {};
}

namespace {

// The temporary file sits in the target's own folder, so the rename stays within one file system.
// "/data/a.grd" gets "/data/.a.grd.part".
QString PartPathBeside(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".part"));
}

QString WriteFailedText(const QString& path)
{
    return IsEnglish() ? QStringLiteral("Failed to write to the file %1").arg(QDir::toNativeSeparators(path))
                       : QString::fromUtf8("写入文件失败：%1").arg(QDir::toNativeSeparators(path));
}

// std::filesystem::rename replaces an existing target, whereas QFile::rename refuses to. The
// overload with an error code reports failure without throwing.
bool RenameOver(const QString& from, const QString& to)
{
    std::error_code ec;
    // The file system's own encoding of the names, as Qt opens them.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    return !ec;
}

} // namespace

// The two paths must differ, as equal ones would share a temporary file; the dialog checks this
// beforehand.
bool WriteGridPair(const QString& firstPath, std::span<const double> first, const QString& secondPath,
                   std::span<const double> second, const GridGeometry& geometry, QString* error)
{
    const QString firstPart = PartPathBeside(firstPath);
    const QString secondPart = PartPathBeside(secondPath);
    // Removes both temporary files, whichever of them exist, and names the target in the message
    // rather than the temporary file.
    const auto fail = [&](const QString& path) {
        QFile::remove(firstPart);
        QFile::remove(secondPart);
        if (error)
            *error = WriteFailedText(path);
        return false;
    };
    // Both grids are written out in full before the first rename, so a failed write leaves
    // existing target files as they were.
    if (!WriteNativeGrid(firstPart, geometry, first))
        return fail(firstPath);
    if (!WriteNativeGrid(secondPart, geometry, second))
        return fail(secondPath);
    if (!RenameOver(firstPart, firstPath))
        return fail(firstPath);
    if (!RenameOver(secondPart, secondPath)) {
        QFile::remove(secondPart);
        if (error)
            *error = WriteFailedText(secondPath);
        return false;
    }
    return true;
}

} // namespace zr
