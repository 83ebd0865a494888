#pragma once
// The discrete Fourier transforms the wavenumber-domain filters of lines and
// grids share, over FFTW3. Plans are made once per length (and flags) for the
// whole program and reused by every line, grid and run; each transform object
// owns aligned buffers, so any number of threads may transform at once, each
// with its own object. Results depend only on the data and the lengths, never
// on the thread count.
//
// Conventions: Forward is the unnormalised e^(−i·2π·jk/n) sum; Inverse divides
// by the length, so Forward then Inverse returns the data to rounding. Grids
// are row by row with x fastest: value (i, j) at j·nx + i; their spectrum has
// ny rows of nx/2 + 1 (the non-negative x wavenumbers).
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zr::proc::fft {

// The smallest 2·3·5-smooth integer ≥ n (1 for n ≤ 1); 0 when none fits in
// std::size_t's range of usable lengths.
std::size_t SmoothLength(std::size_t n);

// The padded length for m samples: SmoothLength of at least ceil(1.25·m) and
// of at least m + 2 (room for a taper on either side of the wrap).
std::size_t PaddedLength(std::size_t m);

// Angular wavenumber (radians per unit length) of spectrum index k of a
// transform of length n over samples `spacing` apart. Indices above n/2 are
// the negative wavenumbers (k − n), as in a complex transform's second half.
double Wavenumber(std::size_t k, std::size_t n, double spacing);

// A real transform of one length, with its own buffers.
class RealFft1D {
public:
    // n ≥ 1; throws std::invalid_argument for 0 and std::bad_alloc when the
    // buffers cannot be had.
    explicit RealFft1D(std::size_t n);
    ~RealFft1D();
    RealFft1D(const RealFft1D&) = delete;
    RealFft1D& operator=(const RealFft1D&) = delete;

    std::size_t Size() const { return m_n; }
    // n real samples.
    std::span<double> Data() { return {m_real, m_n}; }
    // n/2 + 1 coefficients, index k at wavenumber Wavenumber(k, n, spacing).
    std::span<std::complex<double>> Spectrum() { return {m_spectrum, m_n / 2 + 1}; }
    // Data → Spectrum (Data is kept).
    void Forward();
    // Spectrum → Data, divided by n (Spectrum is overwritten).
    void Inverse();

private:
    std::size_t m_n = 0;
    double* m_real = nullptr;
    std::complex<double>* m_spectrum = nullptr;
    const void* m_forward = nullptr; // cached plans, owned by the cache
    const void* m_inverse = nullptr;
};

// A real transform of an nx × ny grid, with its own buffers. Rows, then
// columns, are transformed as independent 1-D transforms shared out over
// `threads` threads (0: one per hardware thread); every row and column is
// transformed by the same plan whichever thread takes it.
class RealFft2D {
public:
    // nx, ny ≥ 1 with nx·ny addressable; throws std::invalid_argument or
    // std::bad_alloc.
    RealFft2D(std::size_t nx, std::size_t ny, int threads = 0);
    ~RealFft2D();
    RealFft2D(const RealFft2D&) = delete;
    RealFft2D& operator=(const RealFft2D&) = delete;

    std::size_t Nx() const { return m_nx; }
    std::size_t Ny() const { return m_ny; }
    std::size_t SpectrumNx() const { return m_nx / 2 + 1; }
    std::span<double> Data() { return {m_real, m_nx * m_ny}; }
    // ny rows of nx/2 + 1: coefficient (kx, ky) at ky·(nx/2 + 1) + kx, kx at
    // Wavenumber(kx, nx, dx) ≥ 0, ky at Wavenumber(ky, ny, dy).
    std::span<std::complex<double>> Spectrum() { return {m_spectrum, (m_nx / 2 + 1) * m_ny}; }
    void Forward();
    void Inverse();

private:
    std::size_t m_nx = 0, m_ny = 0;
    int m_threads = 0;
    double* m_real = nullptr;
    std::complex<double>* m_spectrum = nullptr;
};

// Writes `data` (m values) into out[0, m) and fills out[m, n) so the periodic
// sequence of length n = out.size() runs on smoothly: the first half of the
// pad mirrors the end of the data about its last sample, the second half the
// start about its first, each weighted by a cosine taper falling to zero
// where the two meet. n ≥ m ≥ 1.
void MirrorExtend(std::span<const double> data, std::span<double> out);

// The same over a grid: `data` is nx × ny (x fastest), `out` NX × NY with
// NX ≥ nx, NY ≥ ny; the data sits at the lower-left (indices below nx, ny),
// rows are extended along x, then columns along y.
void MirrorExtendGrid(std::span<const double> data, std::size_t nx, std::size_t ny, std::span<double> out,
                      std::size_t NX, std::size_t NY);

// Asks the kernel for huge pages over [p, p + bytes) before the memory is
// first touched: for the buffers of large grids a page fault per 4 KiB costs
// more than their transform. A hint: ignored for small ranges and where
// unsupported.
void AdviseHugePages(void* p, std::size_t bytes);

} // namespace zr::proc::fft
