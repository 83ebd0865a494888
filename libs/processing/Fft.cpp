#include "libs/processing/Fft.h"

#include "libs/processing/Parallel.h"

#include <fftw3.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zr::proc::fft {

namespace {

enum class PlanKind { RealToComplex, ComplexToReal, ComplexForward, ComplexBackward };

// The program's plans, one per kind and length, made on first use and kept
// for the life of the program. FFTW's planner is not reentrant; the mutex
// keeps planning to one thread at a time (and FFTW is told so as well, for
// any other caller), while executing a finished plan on new arrays is safe
// from any thread.
class PlanCache {
public:
    static PlanCache& Instance()
    {
        static PlanCache cache;
        return cache;
    }

    fftw_plan Get(PlanKind kind, std::size_t n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto key = std::make_pair(int(kind), n);
        if (auto it = m_plans.find(key); it != m_plans.end())
            return it->second;
        if (n > std::size_t(std::numeric_limits<int>::max()))
            throw std::invalid_argument("transform length out of range");
        // Plans are made on buffers of FFTW's own alignment: every buffer the
        // transforms execute on comes from fftw_malloc, so the plans fit them.
        const int len = int(n);
        auto* real = static_cast<double*>(fftw_malloc(sizeof(double) * n));
        auto* cplx = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
        auto* cplx2 = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
        fftw_plan plan = nullptr;
        if (real && cplx && cplx2) {
            // Estimated plans: made in microseconds and the same on every run.
            switch (kind) {
            case PlanKind::RealToComplex:
                plan = fftw_plan_dft_r2c_1d(len, real, cplx, FFTW_ESTIMATE);
                break;
            case PlanKind::ComplexToReal:
                plan = fftw_plan_dft_c2r_1d(len, cplx, real, FFTW_ESTIMATE);
                break;
            case PlanKind::ComplexForward:
                plan = fftw_plan_dft_1d(len, cplx, cplx2, FFTW_FORWARD, FFTW_ESTIMATE);
                break;
            case PlanKind::ComplexBackward:
                plan = fftw_plan_dft_1d(len, cplx, cplx2, FFTW_BACKWARD, FFTW_ESTIMATE);
                break;
            }
        }
        fftw_free(real);
        fftw_free(cplx);
        fftw_free(cplx2);
        if (!plan)
            throw std::bad_alloc();
        m_plans.emplace(key, plan);
        return plan;
    }

    ~PlanCache()
    {
        // At exit: the plans and FFTW's own planning memory go back.
        for (auto& [key, plan] : m_plans)
            fftw_destroy_plan(plan);
        fftw_cleanup();
    }

private:
    PlanCache() { fftw_make_planner_thread_safe(); }
    std::mutex m_mutex;
    std::map<std::pair<int, std::size_t>, fftw_plan> m_plans;
};

template <class T>
T* AllocateAligned(std::size_t count)
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        throw std::bad_alloc();
    auto* p = static_cast<T*>(fftw_malloc(sizeof(T) * std::max<std::size_t>(count, 1)));
    if (!p)
        throw std::bad_alloc();
    AdviseHugePages(p, sizeof(T) * count);
    return p;
}

fftw_complex* AsFftw(std::complex<double>* p) { return reinterpret_cast<fftw_complex*>(p); }

// Index into the even-symmetric extension of m samples (period 2(m − 1)).
std::size_t Reflect(std::ptrdiff_t i, std::size_t m)
{
    if (m <= 1)
        return 0;
    const auto period = std::ptrdiff_t(2 * (m - 1));
    std::ptrdiff_t r = i % period;
    if (r < 0)
        r += period;
    if (r > std::ptrdiff_t(m - 1))
        r = period - r;
    return std::size_t(r);
}

double Taper(std::size_t t, std::size_t width)
{
    return 0.5 * (1.0 + std::cos(std::numbers::pi * double(t + 1) / double(width + 1)));
}

// For each pad position q of a length-n extension of m samples: the data
// index it mirrors and its taper weight.
void PadSources(std::size_t m, std::size_t n, std::vector<std::size_t>& source, std::vector<double>& weight)
{
    const std::size_t p = n - m;
    const std::size_t endHalf = (p + 1) / 2;
    const std::size_t startHalf = p - endHalf;
    source.assign(p, 0);
    weight.assign(p, 0.0);
    for (std::size_t t = 0; t < endHalf; ++t) {
        source[t] = Reflect(std::ptrdiff_t(m - 1 + t + 1), m);
        weight[t] = Taper(t, endHalf);
    }
    for (std::size_t s = 0; s < startHalf; ++s) {
        const std::size_t q = p - 1 - s;
        source[q] = Reflect(-std::ptrdiff_t(s + 1), m);
        weight[q] = Taper(s, startHalf);
    }
}

} // namespace

std::size_t SmoothLength(std::size_t n)
{
    if (n <= 1)
        return 1;
    constexpr std::size_t kLimit = std::size_t(std::numeric_limits<int>::max());
    if (n > kLimit)
        return 0;
    std::size_t best = 0;
    for (std::size_t a = 1; a <= kLimit; a *= 2) {
        for (std::size_t b = a; b <= kLimit; b *= 3) {
            std::size_t c = b;
            while (c < n)
                c *= 5;
            if (c <= kLimit && (best == 0 || c < best))
                best = c;
            if (b > kLimit / 3)
                break;
        }
        if (a > kLimit / 2)
            break;
    }
    return best;
}

std::size_t PaddedLength(std::size_t m)
{
    if (m > std::numeric_limits<std::size_t>::max() / 5)
        return 0;
    const std::size_t wanted = std::max((m * 5 + 3) / 4, m + 2);
    return SmoothLength(wanted);
}

double Wavenumber(std::size_t k, std::size_t n, double spacing)
{
    if (n == 0 || !(spacing > 0))
        return 0;
    const double kk = k <= n / 2 ? double(k) : double(k) - double(n);
    return 2.0 * std::numbers::pi * kk / (double(n) * spacing);
}

// ---- 1-D ---------------------------------------------------------------------

RealFft1D::RealFft1D(std::size_t n) : m_n(n)
{
    if (n == 0)
        throw std::invalid_argument("transform length 0");
    m_forward = PlanCache::Instance().Get(PlanKind::RealToComplex, n);
    m_inverse = PlanCache::Instance().Get(PlanKind::ComplexToReal, n);
    m_real = AllocateAligned<double>(n);
    try {
        m_spectrum = AllocateAligned<std::complex<double>>(n / 2 + 1);
    } catch (...) {
        fftw_free(m_real);
        throw;
    }
    std::fill_n(m_real, n, 0.0);
    std::fill_n(m_spectrum, n / 2 + 1, std::complex<double>());
}

RealFft1D::~RealFft1D()
{
    fftw_free(m_real);
    fftw_free(m_spectrum);
}

void RealFft1D::Forward()
{
    fftw_execute_dft_r2c(static_cast<fftw_plan>(const_cast<void*>(m_forward)), m_real, AsFftw(m_spectrum));
}

void RealFft1D::Inverse()
{
    fftw_execute_dft_c2r(static_cast<fftw_plan>(const_cast<void*>(m_inverse)), AsFftw(m_spectrum), m_real);
    const double scale = 1.0 / double(m_n);
    for (std::size_t i = 0; i < m_n; ++i)
        m_real[i] *= scale;
}

// ---- 2-D ---------------------------------------------------------------------

namespace {

// Columns are gathered a few at a time, so each row of the spectrum is read
// in whole cache lines.
constexpr std::size_t kColumnBlock = 8;
static_assert(kColumnBlock % 2 == 0, "the spare slot must start an even number of values in");

// Transforms every column of the nxc × ny complex array `data` (row by row)
// with `plan` (length ny), blocks of columns over threads.
void TransformColumns(std::complex<double>* data, std::size_t nxc, std::size_t ny, fftw_plan plan, int threads)
{
    const std::size_t blocks = (nxc + kColumnBlock - 1) / kColumnBlock;
    ParallelForWithScratch(std::int64_t(blocks), threads, {}, [&]() -> std::function<void(std::int64_t)> {
        // One slot more than the block: the aligned scratch of odd lengths.
        auto in = std::shared_ptr<std::complex<double>>(AllocateAligned<std::complex<double>>(ny * (kColumnBlock + 1)),
                                                        [](std::complex<double>* p) { fftw_free(p); });
        auto out = std::shared_ptr<std::complex<double>>(AllocateAligned<std::complex<double>>(ny * (kColumnBlock + 1)),
                                                         [](std::complex<double>* p) { fftw_free(p); });
        return [=](std::int64_t b) {
            const std::size_t c0 = std::size_t(b) * kColumnBlock;
            const std::size_t width = std::min(kColumnBlock, nxc - c0);
            std::complex<double>* gin = in.get();
            std::complex<double>* gout = out.get();
            for (std::size_t j = 0; j < ny; ++j) {
                const std::complex<double>* row = data + j * nxc + c0;
                for (std::size_t c = 0; c < width; ++c)
                    gin[c * ny + j] = row[c];
            }
            for (std::size_t c = 0; c < width; ++c) {
                // A column's slot starts c·ny values in; with ny odd that may
                // break the alignment the plan was made for (32 bytes with
                // AVX), so such a column goes through the spare slot, which
                // starts an even number of values in.
                if (ny % 2 == 0 || c % 2 == 0) {
                    fftw_execute_dft(plan, AsFftw(gin + c * ny), AsFftw(gout + c * ny));
                } else {
                    std::complex<double>* spareIn = gin + kColumnBlock * ny;
                    std::complex<double>* spareOut = gout + kColumnBlock * ny;
                    std::copy_n(gin + c * ny, ny, spareIn);
                    fftw_execute_dft(plan, AsFftw(spareIn), AsFftw(spareOut));
                    std::copy_n(spareOut, ny, gout + c * ny);
                }
            }
            for (std::size_t j = 0; j < ny; ++j) {
                std::complex<double>* row = data + j * nxc + c0;
                for (std::size_t c = 0; c < width; ++c)
                    row[c] = gout[c * ny + j];
            }
        };
    });
}

} // namespace

RealFft2D::RealFft2D(std::size_t nx, std::size_t ny, int threads) : m_nx(nx), m_ny(ny), m_threads(threads)
{
    if (nx == 0 || ny == 0)
        throw std::invalid_argument("grid transform size 0");
    if (nx > std::numeric_limits<std::size_t>::max() / ny / 2)
        throw std::bad_alloc();
    PlanCache& cache = PlanCache::Instance();
    cache.Get(PlanKind::RealToComplex, nx);
    cache.Get(PlanKind::ComplexToReal, nx);
    cache.Get(PlanKind::ComplexForward, ny);
    cache.Get(PlanKind::ComplexBackward, ny);
    m_real = AllocateAligned<double>(nx * ny);
    try {
        m_spectrum = AllocateAligned<std::complex<double>>((nx / 2 + 1) * ny);
    } catch (...) {
        fftw_free(m_real);
        throw;
    }
    std::fill_n(m_real, nx * ny, 0.0);
}

RealFft2D::~RealFft2D()
{
    fftw_free(m_real);
    fftw_free(m_spectrum);
}

void RealFft2D::Forward()
{
    const std::size_t nx = m_nx, ny = m_ny, nxc = nx / 2 + 1;
    fftw_plan rowPlan = PlanCache::Instance().Get(PlanKind::RealToComplex, nx);
    double* real = m_real;
    std::complex<double>* spectrum = m_spectrum;
    // Rows through aligned scratch: a row inside the grid need not share the
    // plan's alignment.
    ParallelForWithScratch(std::int64_t(ny), m_threads, {}, [&]() -> std::function<void(std::int64_t)> {
        auto in = std::shared_ptr<double>(AllocateAligned<double>(nx), [](double* p) { fftw_free(p); });
        auto out = std::shared_ptr<std::complex<double>>(AllocateAligned<std::complex<double>>(nxc),
                                                         [](std::complex<double>* p) { fftw_free(p); });
        return [=](std::int64_t j) {
            std::copy_n(real + std::size_t(j) * nx, nx, in.get());
            fftw_execute_dft_r2c(rowPlan, in.get(), AsFftw(out.get()));
            std::copy_n(out.get(), nxc, spectrum + std::size_t(j) * nxc);
        };
    });
    TransformColumns(m_spectrum, nxc, ny, PlanCache::Instance().Get(PlanKind::ComplexForward, ny), m_threads);
}

void RealFft2D::Inverse()
{
    const std::size_t nx = m_nx, ny = m_ny, nxc = nx / 2 + 1;
    TransformColumns(m_spectrum, nxc, ny, PlanCache::Instance().Get(PlanKind::ComplexBackward, ny), m_threads);
    fftw_plan rowPlan = PlanCache::Instance().Get(PlanKind::ComplexToReal, nx);
    double* real = m_real;
    std::complex<double>* spectrum = m_spectrum;
    const double scale = 1.0 / (double(nx) * double(ny));
    ParallelForWithScratch(std::int64_t(ny), m_threads, {}, [&]() -> std::function<void(std::int64_t)> {
        auto in = std::shared_ptr<std::complex<double>>(AllocateAligned<std::complex<double>>(nxc),
                                                        [](std::complex<double>* p) { fftw_free(p); });
        auto out = std::shared_ptr<double>(AllocateAligned<double>(nx), [](double* p) { fftw_free(p); });
        return [=](std::int64_t j) {
            std::copy_n(spectrum + std::size_t(j) * nxc, nxc, in.get());
            fftw_execute_dft_c2r(rowPlan, AsFftw(in.get()), out.get());
            double* row = real + std::size_t(j) * nx;
            for (std::size_t i = 0; i < nx; ++i)
                row[i] = out.get()[i] * scale;
        };
    });
}

// ---- extension -------------------------------------------------------------

void MirrorExtend(std::span<const double> data, std::span<double> out)
{
    const std::size_t m = data.size(), n = out.size();
    if (m == 0 || n < m)
        return;
    std::copy(data.begin(), data.end(), out.begin());
    // Lines of one length share their pad: its sources and taper weights (a
    // cosine each) are kept by the thread for the next line, up to a size.
    struct KeptPad {
        std::size_t m = 0, n = 0;
        std::vector<std::size_t> source;
        std::vector<double> weight;
    };
    constexpr std::size_t kKeptPadValues = std::size_t(1) << 18;
    thread_local KeptPad kept;
    KeptPad local;
    KeptPad& pad = n - m <= kKeptPadValues ? kept : local;
    if (pad.m != m || pad.n != n) {
        pad.m = pad.n = 0;
        PadSources(m, n, pad.source, pad.weight);
        pad.m = m;
        pad.n = n;
    }
    for (std::size_t q = 0; q < pad.source.size(); ++q)
        out[m + q] = pad.weight[q] * data[pad.source[q]];
}

void MirrorExtendGrid(std::span<const double> data, std::size_t nx, std::size_t ny, std::span<double> out,
                      std::size_t NX, std::size_t NY)
{
    if (nx == 0 || ny == 0 || NX < nx || NY < ny || data.size() < nx * ny || out.size() < NX * NY)
        return;
    std::vector<std::size_t> source;
    std::vector<double> weight;
    PadSources(nx, NX, source, weight);
    for (std::size_t j = 0; j < ny; ++j) {
        const double* in = data.data() + j * nx;
        double* row = out.data() + j * NX;
        std::copy_n(in, nx, row);
        for (std::size_t q = 0; q < source.size(); ++q)
            row[nx + q] = weight[q] * in[source[q]];
    }
    // Along y every column is extended with the same sources and weights, so
    // whole rows are built at once.
    PadSources(ny, NY, source, weight);
    for (std::size_t q = 0; q < source.size(); ++q) {
        const double* from = out.data() + source[q] * NX;
        double* row = out.data() + (ny + q) * NX;
        for (std::size_t i = 0; i < NX; ++i)
            row[i] = weight[q] * from[i];
    }
}

void AdviseHugePages(void* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (!p || bytes < 2 * kHuge)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (first + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (first + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // failure is harmless
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace zr::proc::fft
