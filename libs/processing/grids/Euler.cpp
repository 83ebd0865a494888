#include "libs/processing/grids/Euler.h"

#include "libs/processing/NullValue.h"
#include "libs/processing/Parallel.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zr::proc {

namespace {

void EulerSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString EulerText(const char* text) { return QCoreApplication::translate("Euler", text); }

// The sums over a window's column (the band's w rows) that the normal
// equations are made of; v is the row's offset from the window's centre.
enum EulerColumnSum : int {
    kEcXX, // Tx²
    kEcXY, // Tx·Ty
    kEcXZ, // Tx·Tz
    kEcX,  // Tx
    kEcYY, // Ty²
    kEcYZ, // Ty·Tz
    kEcY,  // Ty
    kEcZZ, // Tz²
    kEcZ,  // Tz
    kEcTX, // T·Tx
    kEcTY, // T·Ty
    kEcTZ, // T·Tz
    kEcT,  // T
    kEcTT, // T²
    kEcvXY,  // v·Tx·Ty
    kEcvYY,  // v·Ty²
    kEcvYZ,  // v·Ty·Tz
    kEcvY,   // v·Ty
    kEcvTY,  // v·T·Ty
    kEcvvYY, // v²·Ty²
    kEcCount
};

// The same sums over the whole window, and those weighted by u (the
// column's offset from the window's centre).
struct EulerWindowSums {
    std::array<double, kEcCount> s{};
    double uXX = 0, uXY = 0, uXZ = 0, uX = 0, uTX = 0, uvXY = 0, uuXX = 0;
};

// The solution of one window from its sums: unknowns (x0 − xc, y0 − yc,
// N·B, z0). False when the normal equations are singular (a flat window).
bool EulerSolveWindow(const EulerWindowSums& w, double n, double N, double (&p)[4], double& depthVariance)
{
    const auto& s = w.s;
    // Normal matrix of the rows (Tx, Ty, 1, Tz), right side Σ row·b with
    // b = u·Tx + v·Ty + N·T, and Σb².
    const double m[4][4] = {{s[kEcXX], s[kEcXY], s[kEcX], s[kEcXZ]},
                            {s[kEcXY], s[kEcYY], s[kEcY], s[kEcYZ]},
                            {s[kEcX], s[kEcY], n, s[kEcZ]},
                            {s[kEcXZ], s[kEcYZ], s[kEcZ], s[kEcZZ]}};
    const double r[4] = {w.uXX + s[kEcvXY] + N * s[kEcTX], w.uXY + s[kEcvYY] + N * s[kEcTY],
                         w.uX + s[kEcvY] + N * s[kEcT], w.uXZ + s[kEcvYZ] + N * s[kEcTZ]};
    const double bb = w.uuXX + s[kEcvvYY] + N * N * s[kEcTT] + 2 * w.uvXY + 2 * N * w.uTX + 2 * N * s[kEcvTY];
    // Cholesky of the matrix scaled to a unit diagonal: the pivots then say
    // directly how far from singular it is.
    double d[4];
    for (int k = 0; k < 4; ++k) {
        if (!(m[k][k] > 0) || !std::isfinite(m[k][k]))
            return false;
        d[k] = std::sqrt(m[k][k]);
    }
    double l[4][4] = {};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = m[i][j] / (d[i] * d[j]);
            for (int k = 0; k < j; ++k)
                sum -= l[i][k] * l[j][k];
            if (i == j) {
                if (!(sum > 1e-12))
                    return false;
                l[i][i] = std::sqrt(sum);
            } else {
                l[i][j] = sum / l[j][j];
            }
        }
    }
    double y[4];
    for (int i = 0; i < 4; ++i) {
        double sum = r[i] / d[i];
        for (int k = 0; k < i; ++k)
            sum -= l[i][k] * y[k];
        y[i] = sum / l[i][i];
    }
    double q[4];
    for (int i = 3; i >= 0; --i) {
        double sum = y[i];
        for (int k = i + 1; k < 4; ++k)
            sum -= l[k][i] * q[k];
        q[i] = sum / l[i][i];
    }
    double fitted = 0;
    for (int k = 0; k < 4; ++k) {
        p[k] = q[k] / d[k];
        fitted += p[k] * r[k];
    }
    // Residual sum of squares of the least-squares solution; its variance
    // per degree of freedom times the depth's element of the inverse matrix
    // (the last unknown: 1 / L₃₃² in the scaled factor).
    const double rss = std::max(0.0, bb - fitted);
    const double sigma2 = rss / (n - 4);
    depthVariance = sigma2 / (l[3][3] * l[3][3] * m[3][3]);
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]);
}

bool EulerCheck(const RegularGrid& field, const RegularGrid& dx, const RegularGrid& dy, const RegularGrid& dz,
                const EulerOptions& options, QString* error)
{
    const RegularGrid* grids[4] = {&field, &dx, &dy, &dz};
    const char* names[4] = {QT_TRANSLATE_NOOP("Euler", "The field grid is malformed."),
                            QT_TRANSLATE_NOOP("Euler", "The x-derivative grid is malformed."),
                            QT_TRANSLATE_NOOP("Euler", "The y-derivative grid is malformed."),
                            QT_TRANSLATE_NOOP("Euler", "The vertical-derivative grid is malformed.")};
    const char* differ[4] = {nullptr, QT_TRANSLATE_NOOP("Euler", "The x-derivative grid differs in geometry from the field grid."),
                             QT_TRANSLATE_NOOP("Euler", "The y-derivative grid differs in geometry from the field grid."),
                             QT_TRANSLATE_NOOP("Euler", "The vertical-derivative grid differs in geometry from the field grid.")};
    for (int g = 0; g < 4; ++g) {
        if (!grids[g]->IsWellFormed()) {
            EulerSetError(error, EulerText(names[g]));
            return false;
        }
        if (g > 0 && !grids[g]->SameGeometry(field)) {
            EulerSetError(error, EulerText(differ[g]));
            return false;
        }
    }
    if (!(options.structuralIndex >= 0 && options.structuralIndex <= 3)) {
        EulerSetError(error, EulerText("The structural index must lie between 0 and 3."));
        return false;
    }
    if (options.window < 3 || options.window > 100) {
        EulerSetError(error, EulerText("The window must be 3 to 100 nodes wide."));
        return false;
    }
    if (options.step < 1 || options.step > 1000) {
        EulerSetError(error, EulerText("The window step must be 1 to 1000 nodes."));
        return false;
    }
    if (!(options.maxUncertainty >= 0) || !(options.maxDistance > 0)) {
        EulerSetError(error, EulerText("The uncertainty limit must not be negative and the distance limit must be positive."));
        return false;
    }
    if (field.nx < options.window || field.ny < options.window) {
        EulerSetError(error, EulerText("The window of %1 × %1 nodes is larger than the grid (%2 × %3 nodes).")
                                 .arg(options.window)
                                 .arg(field.nx)
                                 .arg(field.ny));
        return false;
    }
    return true;
}

// The mean of the field's valid nodes (row sums added in row order: the same
// for any thread count). It is taken off the field before the sums, so a
// survey's 50,000 nT do not swamp the residual in rounding; the background
// gets it back.
double EulerFieldOffset(const RegularGrid& field, int threads)
{
    std::vector<double> sums(std::size_t(field.ny)), counts(std::size_t(field.ny));
    ParallelFor(field.ny, threads, {}, [&](std::int64_t j) {
        const double* row = field.values.data() + j * field.nx;
        double sum = 0, count = 0;
        for (std::int64_t i = 0; i < field.nx; ++i)
            if (!IsNullValue(row[i])) {
                sum += row[i];
                count += 1;
            }
        sums[std::size_t(j)] = sum;
        counts[std::size_t(j)] = count;
    });
    double sum = 0, count = 0;
    for (std::size_t j = 0; j < sums.size(); ++j) {
        sum += sums[j];
        count += counts[j];
    }
    return count > 0 ? sum / count : 0.0;
}

} // namespace

bool EulerDeconvolution(const RegularGrid& field, const RegularGrid& dx, const RegularGrid& dy,
                        const RegularGrid& dz, const EulerOptions& options, std::vector<EulerSolution>& out,
                        QString* error, const ProcessingFeedback& feedback)
{
    out.clear();
    if (!EulerCheck(field, dx, dy, dz, options, error))
        return false;
    const std::int64_t nx = field.nx;
    const int w = options.window, step = options.step;
    const std::int64_t windowsX = (nx - w) / step + 1;
    const std::int64_t windowsY = (field.ny - w) / step + 1;
    const double N = options.structuralIndex;
    const double n = double(w) * double(w);
    const double half = 0.5 * double(w - 1);
    // Plain copies for the workers (a captured grid would be copied whole).
    const double gridX0 = field.x0, gridY0 = field.y0, stepX = field.dx, stepY = field.dy;
    const double maxUncertainty = options.maxUncertainty, maxDistance = options.maxDistance;
    const double widthX = double(w) * stepX, widthY = double(w) * stepY;
    const double offset = EulerFieldOffset(field, options.threads);
    const double* T = field.values.data();
    const double* Tx = dx.values.data();
    const double* Ty = dy.values.data();
    const double* Tz = dz.values.data();

    // One band of windows (a row of window origins) per task: the column
    // sums over its w rows, then each window's sums from w columns. Each
    // band's solutions go to its own list; the lists are joined in band
    // order, so the result is the same for any thread count.
    std::vector<std::vector<EulerSolution>> bands(static_cast<std::size_t>(windowsY));
    try {
        const bool done = ParallelForWithScratch(windowsY, options.threads, feedback, [&] {
            auto columns = std::make_shared<std::vector<double>>(std::size_t(nx) * kEcCount);
            auto holes = std::make_shared<std::vector<int>>(std::size_t(nx));
            return std::function<void(std::int64_t)>([=, &bands](std::int64_t band) {
                std::vector<double>& c = *columns;
                std::vector<int>& h = *holes;
                std::fill(c.begin(), c.end(), 0.0);
                std::fill(h.begin(), h.end(), 0);
                const std::int64_t j0 = band * step;
                for (int r = 0; r < w; ++r) {
                    const double v = (double(r) - half) * stepY;
                    const std::int64_t off = (j0 + r) * nx;
                    for (std::int64_t i = 0; i < nx; ++i) {
                        const double x = Tx[off + i], y = Ty[off + i], z = Tz[off + i];
                        if (IsNullValue(T[off + i]) || IsNullValue(x) || IsNullValue(y) || IsNullValue(z)) {
                            ++h[std::size_t(i)];
                            continue;
                        }
                        const double t = T[off + i] - offset;
                        double* a = c.data() + std::size_t(i) * kEcCount;
                        a[kEcXX] += x * x;
                        a[kEcXY] += x * y;
                        a[kEcXZ] += x * z;
                        a[kEcX] += x;
                        a[kEcYY] += y * y;
                        a[kEcYZ] += y * z;
                        a[kEcY] += y;
                        a[kEcZZ] += z * z;
                        a[kEcZ] += z;
                        a[kEcTX] += t * x;
                        a[kEcTY] += t * y;
                        a[kEcTZ] += t * z;
                        a[kEcT] += t;
                        a[kEcTT] += t * t;
                        a[kEcvXY] += v * x * y;
                        a[kEcvYY] += v * y * y;
                        a[kEcvYZ] += v * y * z;
                        a[kEcvY] += v * y;
                        a[kEcvTY] += v * t * y;
                        a[kEcvvYY] += v * v * y * y;
                    }
                }
                std::vector<EulerSolution>& found = bands[std::size_t(band)];
                const double yc = gridY0 + (double(j0) + half) * stepY;
                for (std::int64_t win = 0; win < windowsX; ++win) {
                    const std::int64_t i0 = win * step;
                    int holeCount = 0;
                    for (int k = 0; k < w; ++k)
                        holeCount += h[std::size_t(i0 + k)];
                    if (holeCount)
                        continue;
                    EulerWindowSums s;
                    for (int k = 0; k < w; ++k) {
                        const double u = (double(k) - half) * stepX;
                        const double* a = c.data() + std::size_t(i0 + k) * kEcCount;
                        for (int q = 0; q < kEcCount; ++q)
                            s.s[std::size_t(q)] += a[q];
                        s.uXX += u * a[kEcXX];
                        s.uXY += u * a[kEcXY];
                        s.uXZ += u * a[kEcXZ];
                        s.uX += u * a[kEcX];
                        s.uTX += u * a[kEcTX];
                        s.uvXY += u * a[kEcvXY];
                        s.uuXX += u * u * a[kEcXX];
                    }
                    double p[4];
                    double depthVariance = 0;
                    if (!EulerSolveWindow(s, n, N, p, depthVariance))
                        continue;
                    const double depth = p[3];
                    if (!(depth > 0))
                        continue;
                    const double uncertainty = 100.0 * std::sqrt(depthVariance) / depth;
                    if (!(uncertainty <= maxUncertainty))
                        continue;
                    if (std::hypot(p[0] / widthX, p[1] / widthY) > maxDistance)
                        continue;
                    EulerSolution sol;
                    sol.x = gridX0 + (double(i0) + half) * stepX + p[0];
                    sol.y = yc + p[1];
                    sol.depth = depth;
                    sol.background = N > 0 ? p[2] / N + offset : 0.0;
                    sol.index = N;
                    sol.uncertainty = uncertainty;
                    found.push_back(sol);
                }
            });
        });
        if (!done) {
            EulerSetError(error, EulerText("The Euler deconvolution was cancelled."));
            return false;
        }
        std::size_t total = 0;
        for (const auto& b : bands)
            total += b.size();
        out.reserve(total);
        for (auto& b : bands) {
            out.insert(out.end(), b.begin(), b.end());
            std::vector<EulerSolution>().swap(b);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        EulerSetError(error, EulerText("Not enough memory for the Euler solutions."));
        return false;
    }
    return true;
}

std::vector<EulerSolution> FilterEulerSolutions(const std::vector<EulerSolution>& solutions, const EulerFilter& filter)
{
    std::vector<EulerSolution> kept;
    for (const EulerSolution& s : solutions) {
        if (s.uncertainty > filter.maxUncertainty)
            continue;
        if (filter.minDepth > 0 && s.depth < filter.minDepth)
            continue;
        if (filter.maxDepth > 0 && s.depth > filter.maxDepth)
            continue;
        kept.push_back(s);
    }
    return kept;
}

} // namespace zr::proc
