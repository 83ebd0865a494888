#include "libs/processing/grids/GridDerivatives.h"

#include "libs/processing/Fft.h"
#include "libs/processing/NullValue.h"
#include "libs/processing/Parallel.h"

#include <Eigen/Dense>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zr::proc {

namespace {

void GridDerivSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString GridDerivText(const char* text) { return QCoreApplication::translate("GridDerivatives", text); }

bool GridDerivCancelled(QString* error)
{
    GridDerivSetError(error, GridDerivText("The derivatives were cancelled."));
    return false;
}

// Sizes a result's buffer, asking for huge pages before it is first touched.
template <class T>
void GridDerivSizeBuffer(std::vector<T>& values, std::size_t count)
{
    values.reserve(count);
    fft::AdviseHugePages(values.data(), count * sizeof(T));
    values.resize(count);
}

// The plane a + b·(i − ci) + c·(j − cj) fitted to the valid nodes (node
// indices centred on the grid), and whether the grid has holes.
struct GridDerivPlane {
    double a = 0, b = 0, c = 0, ci = 0, cj = 0;
    std::int64_t valid = 0;
};

// Least-squares plane through the valid nodes. Per-row sums are formed in
// parallel and added in row order, so the plane is the same for any thread
// count. A grid whose valid nodes lie on one row or column gets the slope
// that is determined (the least-norm solution), one valid node its value.
GridDerivPlane GridDerivFitPlane(const RegularGrid& grid, int threads)
{
    const std::int64_t nx = grid.nx, ny = grid.ny;
    GridDerivPlane plane;
    plane.ci = 0.5 * double(nx - 1);
    plane.cj = 0.5 * double(ny - 1);
    // Per row: count, Σi', Σi'², Σv, Σi'v (i' = i − ci).
    std::vector<double> rows(std::size_t(ny) * 5, 0.0);
    ParallelFor(ny, threads, {}, [&](std::int64_t j) {
        const double* v = grid.values.data() + j * nx;
        double n = 0, si = 0, sii = 0, sv = 0, siv = 0;
        for (std::int64_t i = 0; i < nx; ++i) {
            if (IsNullValue(v[i]))
                continue;
            const double x = double(i) - plane.ci;
            n += 1;
            si += x;
            sii += x * x;
            sv += v[i];
            siv += x * v[i];
        }
        double* r = rows.data() + j * 5;
        r[0] = n, r[1] = si, r[2] = sii, r[3] = sv, r[4] = siv;
    });
    double n = 0, si = 0, sj = 0, sii = 0, sjj = 0, sij = 0, sv = 0, siv = 0, sjv = 0;
    for (std::int64_t j = 0; j < ny; ++j) {
        const double* r = rows.data() + j * 5;
        const double y = double(j) - plane.cj;
        n += r[0];
        si += r[1];
        sj += y * r[0];
        sii += r[2];
        sjj += y * y * r[0];
        sij += y * r[1];
        sv += r[3];
        siv += r[4];
        sjv += y * r[3];
    }
    plane.valid = std::int64_t(n);
    if (n <= 0)
        return plane;
    Eigen::Matrix3d m;
    m << n, si, sj, si, sii, sij, sj, sij, sjj;
    const Eigen::Vector3d rhs(sv, siv, sjv);
    const Eigen::Vector3d p = m.completeOrthogonalDecomposition().solve(rhs);
    plane.a = p[0];
    plane.b = p[1];
    plane.c = p[2];
    return plane;
}

// Every hole takes the value of its nearest valid node (in steps between
// 4-neighbours; ties go to the neighbour reached first in a fixed order), so
// the transform sees no jump where a hole was. `data` holds row j at j·stride.
void GridDerivFillHoles(double* data, std::size_t stride, const std::vector<std::uint8_t>& hole, std::int64_t nx,
                        std::int64_t ny)
{
    std::vector<std::uint8_t> reached(hole.size());
    std::vector<std::int64_t> queue;
    queue.reserve(hole.size());
    for (std::size_t k = 0; k < hole.size(); ++k) {
        reached[k] = hole[k] ? 0 : 1;
        if (!hole[k])
            queue.push_back(std::int64_t(k));
    }
    const auto at = [&](std::int64_t k) -> double& { return data[std::size_t(k / nx) * stride + std::size_t(k % nx)]; };
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::int64_t k = queue[head];
        const std::int64_t i = k % nx, j = k / nx;
        const auto visit = [&](std::int64_t t) {
            if (!reached[std::size_t(t)]) {
                reached[std::size_t(t)] = 1;
                at(t) = at(k);
                queue.push_back(t);
            }
        };
        if (i > 0)
            visit(k - 1);
        if (i + 1 < nx)
            visit(k + 1);
        if (j > 0)
            visit(k - nx);
        if (j + 1 < ny)
            visit(k + nx);
    }
}

// How m samples are extended to a period of n: pad value q is
// weight·(2·x[edge] − x[mirror]), the data continued by point symmetry about
// its end sample (the first half of the pad) or its first sample (the second
// half, which wraps round to the start), tapered by a cosine to zero where
// the two halves meet. Point symmetry keeps the slope at the edges, so the
// derivatives near them are not bent towards zero as with a plain mirror.
struct GridDerivPadding {
    std::vector<std::size_t> edge, mirror;
    std::vector<double> weight;
};

std::size_t GridDerivReflect(std::int64_t i, std::size_t m)
{
    if (m <= 1)
        return 0;
    const auto period = std::int64_t(2 * (m - 1));
    std::int64_t r = i % period;
    if (r < 0)
        r += period;
    if (r > std::int64_t(m - 1))
        r = period - r;
    return std::size_t(r);
}

GridDerivPadding GridDerivPad(std::size_t m, std::size_t n)
{
    GridDerivPadding pad;
    const std::size_t p = n - m, endHalf = (p + 1) / 2, startHalf = p - endHalf;
    pad.edge.resize(p);
    pad.mirror.resize(p);
    pad.weight.resize(p);
    const auto taper = [](std::size_t t, std::size_t width) {
        return 0.5 * (1.0 + std::cos(std::numbers::pi * double(t + 1) / double(width + 1)));
    };
    for (std::size_t t = 0; t < endHalf; ++t) {
        pad.edge[t] = m - 1;
        pad.mirror[t] = GridDerivReflect(std::int64_t(m) - 2 - std::int64_t(t), m);
        pad.weight[t] = taper(t, endHalf);
    }
    for (std::size_t t = 0; t < startHalf; ++t) {
        const std::size_t q = p - 1 - t;
        pad.edge[q] = 0;
        pad.mirror[q] = GridDerivReflect(std::int64_t(t) + 1, m);
        pad.weight[q] = taper(t, startHalf);
    }
    return pad;
}

// The transform of the whole grid, ready for the derivative multipliers.
struct GridDerivSpectrum {
    std::unique_ptr<fft::RealFft2D> fft;
    std::vector<double> kx, ky; // angular wavenumbers of the spectrum's columns and rows
    GridDerivPlane plane;
    std::vector<std::uint8_t> hole; // empty when the grid has none
};

bool GridDerivCheck(const RegularGrid& grid, QString* error)
{
    if (!grid.IsWellFormed()) {
        GridDerivSetError(error, GridDerivText("The grid is malformed (its sizes, spacing or values do not agree)."));
        return false;
    }
    if (grid.nx < 2 || grid.ny < 2) {
        GridDerivSetError(error, GridDerivText("The grid needs at least 2 × 2 nodes for derivatives."));
        return false;
    }
    return true;
}

// Detrends, fills, extends and transforms `grid`. False with `error` when the
// grid has no valid node, memory runs out or the run is cancelled.
bool GridDerivTransform(const RegularGrid& grid, const GridDerivativeOptions& options, GridDerivSpectrum& s,
                        QString* error, const ProcessingFeedback& feedback)
{
    const std::int64_t nx = grid.nx, ny = grid.ny;
    const int threads = options.threads;
    s.plane = GridDerivFitPlane(grid, threads);
    if (s.plane.valid == 0) {
        GridDerivSetError(error, GridDerivText("The grid has no valid node."));
        return false;
    }
    if (feedback.Cancelled())
        return GridDerivCancelled(error);
    const std::size_t NX = fft::PaddedLength(std::size_t(nx));
    const std::size_t NY = fft::PaddedLength(std::size_t(ny));
    if (NX == 0 || NY == 0)
        throw std::bad_alloc();
    s.fft = std::make_unique<fft::RealFft2D>(NX, NY, threads);
    // The detrended grid straight into the transform's buffer (rows NX
    // apart), holes filled, then extended in place: rows first, then the
    // padding rows from the extended rows.
    double* data = s.fft->Data().data();
    const bool holes = s.plane.valid < nx * ny;
    if (holes)
        s.hole.assign(std::size_t(nx * ny), 0);
    const GridDerivPlane& p = s.plane;
    const GridDerivPadding padX = GridDerivPad(std::size_t(nx), NX);
    const GridDerivPadding padY = GridDerivPad(std::size_t(ny), NY);
    ParallelFor(ny, threads, {}, [&](std::int64_t j) {
        const double* in = grid.values.data() + j * nx;
        double* w = data + std::size_t(j) * NX;
        const double rowBase = p.a + p.c * (double(j) - p.cj) - p.b * p.ci;
        for (std::int64_t i = 0; i < nx; ++i) {
            if (IsNullValue(in[i])) {
                w[i] = 0;
                s.hole[std::size_t(j * nx + i)] = 1;
            } else {
                w[i] = in[i] - (rowBase + p.b * double(i));
            }
        }
    });
    if (holes)
        GridDerivFillHoles(data, NX, s.hole, nx, ny);
    if (feedback.Cancelled())
        return GridDerivCancelled(error);
    ParallelFor(ny, threads, {}, [&](std::int64_t j) {
        double* w = data + std::size_t(j) * NX;
        for (std::size_t q = 0; q < padX.weight.size(); ++q)
            w[std::size_t(nx) + q] = padX.weight[q] * (2 * w[padX.edge[q]] - w[padX.mirror[q]]);
    });
    ParallelFor(std::int64_t(padY.weight.size()), threads, {}, [&](std::int64_t q) {
        const double* e = data + padY.edge[std::size_t(q)] * NX;
        const double* m = data + padY.mirror[std::size_t(q)] * NX;
        const double wq = padY.weight[std::size_t(q)];
        double* row = data + (std::size_t(ny) + std::size_t(q)) * NX;
        for (std::size_t i = 0; i < NX; ++i)
            row[i] = wq * (2 * e[i] - m[i]);
    });
    feedback.Progress(0.15);
    s.fft->Forward();
    s.kx.resize(NX / 2 + 1);
    for (std::size_t k = 0; k < s.kx.size(); ++k)
        s.kx[k] = fft::Wavenumber(k, NX, grid.dx);
    s.ky.resize(NY);
    for (std::size_t k = 0; k < NY; ++k)
        s.ky[k] = fft::Wavenumber(k, NY, grid.dy);
    feedback.Progress(0.35);
    return feedback.Cancelled() ? GridDerivCancelled(error) : true;
}

// Spectrum rows in parallel: spectrum[ky][kx] = source[ky][kx] · factor(kx, ky).
template <class Factor>
void GridDerivMultiply(GridDerivSpectrum& s, const std::complex<double>* source, int threads, const Factor& factor)
{
    const std::size_t nxc = s.kx.size();
    std::complex<double>* spectrum = s.fft->Spectrum().data();
    ParallelFor(std::int64_t(s.ky.size()), threads, {}, [&](std::int64_t row) {
        const std::size_t off = std::size_t(row) * nxc;
        const double ky = s.ky[std::size_t(row)];
        for (std::size_t k = 0; k < nxc; ++k)
            spectrum[off + k] = source[off + k] * factor(k, s.kx[k], ky, std::size_t(row));
    });
}

// The transform's result back onto the grid's nodes plus the removed plane's
// own derivative (`slopeX` + `slopeY`, a constant), holes as null.
void GridDerivExtract(GridDerivSpectrum& s, const RegularGrid& grid, RegularGrid& out, int threads, double slopeX,
                      double slopeY)
{
    const std::int64_t nx = grid.nx, ny = grid.ny;
    const std::size_t NX = s.fft->Nx();
    out.x0 = grid.x0;
    out.y0 = grid.y0;
    out.dx = grid.dx;
    out.dy = grid.dy;
    out.nx = nx;
    out.ny = ny;
    GridDerivSizeBuffer(out.values, std::size_t(nx * ny));
    const double* data = s.fft->Data().data();
    const double plane = slopeX + slopeY;
    ParallelFor(ny, threads, {}, [&](std::int64_t j) {
        const double* from = data + std::size_t(j) * NX;
        double* to = out.values.data() + j * nx;
        for (std::int64_t i = 0; i < nx; ++i)
            to[i] = from[i] + plane;
        if (!s.hole.empty()) {
            const std::uint8_t* h = s.hole.data() + j * nx;
            for (std::int64_t i = 0; i < nx; ++i)
                if (h[i])
                    to[i] = kNullValue;
        }
    });
}

} // namespace

bool VerticalDerivative(const RegularGrid& grid, double order, RegularGrid& out, const GridDerivativeOptions& options,
                        QString* error, const ProcessingFeedback& feedback)
{
    if (!GridDerivCheck(grid, error))
        return false;
    if (!(order > 0) || !std::isfinite(order) || order > 10) {
        GridDerivSetError(error, GridDerivText("The order of the vertical derivative must be above 0 and at most 10."));
        return false;
    }
    try {
        GridDerivSpectrum s;
        if (!GridDerivTransform(grid, options, s, error, feedback))
            return false;
        // |k|^n; the mean (k = 0) has no vertical derivative.
        std::complex<double>* spectrum = s.fft->Spectrum().data();
        if (order == 1)
            GridDerivMultiply(s, spectrum, options.threads,
                              [](std::size_t, double kx, double ky, std::size_t) { return std::sqrt(kx * kx + ky * ky); });
        else
            GridDerivMultiply(s, spectrum, options.threads, [order](std::size_t, double kx, double ky, std::size_t) {
                return std::pow(kx * kx + ky * ky, 0.5 * order);
            });
        feedback.Progress(0.5);
        s.fft->Inverse();
        if (feedback.Cancelled())
            return GridDerivCancelled(error);
        RegularGrid result;
        GridDerivExtract(s, grid, result, options.threads, 0, 0);
        out = std::move(result);
        feedback.Progress(1.0);
        return true;
    } catch (const std::bad_alloc&) {
        GridDerivSetError(error, GridDerivText("Not enough memory for the transform of this grid."));
        return false;
    } catch (const std::invalid_argument&) {
        GridDerivSetError(error, GridDerivText("The grid is too large for the transform."));
        return false;
    }
}

bool ComputeGridDerivatives(const RegularGrid& grid, GridDerivativeSet& out, const GridDerivativeOptions& options,
                            QString* error, const ProcessingFeedback& feedback)
{
    if (!GridDerivCheck(grid, error))
        return false;
    try {
        GridDerivSpectrum s;
        if (!GridDerivTransform(grid, options, s, error, feedback))
            return false;
        const std::size_t NX = s.fft->Nx(), NY = s.fft->Ny();
        const std::span<std::complex<double>> spectrum = s.fft->Spectrum();
        std::vector<std::complex<double>> saved;
        GridDerivSizeBuffer(saved, spectrum.size());
        std::copy(spectrum.begin(), spectrum.end(), saved.begin());
        GridDerivativeSet result;
        const int threads = options.threads;
        // ∂/∂x ↔ i·kx under the forward transform's e^(−i·k·x). At an even
        // length's Nyquist the two signs of k meet: the odd derivative is
        // set to zero there, which keeps the result real.
        const std::size_t nyquistX = NX % 2 == 0 ? NX / 2 : std::size_t(-1);
        const std::size_t nyquistY = NY % 2 == 0 ? NY / 2 : std::size_t(-1);
        const std::complex<double> I(0, 1);
        GridDerivMultiply(s, saved.data(), threads, [&](std::size_t k, double kx, double, std::size_t) {
            return k == nyquistX ? std::complex<double>() : I * kx;
        });
        s.fft->Inverse();
        GridDerivExtract(s, grid, result.dx, threads, s.plane.b / grid.dx, 0);
        feedback.Progress(0.55);
        if (feedback.Cancelled())
            return GridDerivCancelled(error);
        GridDerivMultiply(s, saved.data(), threads, [&](std::size_t, double, double ky, std::size_t row) {
            return row == nyquistY ? std::complex<double>() : I * ky;
        });
        s.fft->Inverse();
        GridDerivExtract(s, grid, result.dy, threads, 0, s.plane.c / grid.dy);
        feedback.Progress(0.75);
        if (feedback.Cancelled())
            return GridDerivCancelled(error);
        GridDerivMultiply(s, saved.data(), threads,
                          [](std::size_t, double kx, double ky, std::size_t) { return std::sqrt(kx * kx + ky * ky); });
        s.fft->Inverse();
        GridDerivExtract(s, grid, result.dz, threads, 0, 0);
        feedback.Progress(0.95);
        if (feedback.Cancelled())
            return GridDerivCancelled(error);
        GridDerivSizeBuffer(result.total.values, result.dz.values.size());
        result.total.x0 = grid.x0;
        result.total.y0 = grid.y0;
        result.total.dx = grid.dx;
        result.total.dy = grid.dy;
        result.total.nx = grid.nx;
        result.total.ny = grid.ny;
        const std::int64_t count = grid.nx * grid.ny;
        ParallelFor(grid.ny, threads, {}, [&](std::int64_t j) {
            for (std::int64_t k = j * grid.nx; k < (j + 1) * grid.nx && k < count; ++k) {
                const double z = result.dz.values[std::size_t(k)];
                if (IsNullValue(z)) {
                    result.total.values[std::size_t(k)] = kNullValue;
                    continue;
                }
                const double x = result.dx.values[std::size_t(k)], y = result.dy.values[std::size_t(k)];
                result.total.values[std::size_t(k)] = std::sqrt(x * x + y * y + z * z);
            }
        });
        out = std::move(result);
        feedback.Progress(1.0);
        return true;
    } catch (const std::bad_alloc&) {
        GridDerivSetError(error, GridDerivText("Not enough memory for the transform of this grid."));
        return false;
    } catch (const std::invalid_argument&) {
        GridDerivSetError(error, GridDerivText("The grid is too large for the transform."));
        return false;
    }
}

} // namespace zr::proc
