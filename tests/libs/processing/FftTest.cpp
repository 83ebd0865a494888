/*
 * Checks the building blocks of the spectral filters: transform lengths, wavenumbers, real
 * transforms in one and two dimensions, mirrored padding and the parallel loop. A transform object
 * is driven in a fixed order: samples go into its Data(), Forward() fills Spectrum(), and
 * Inverse() brings the samples back into Data() at their original scale. Results from several
 * threads are compared exactly with those from one, so how the work is divided must not affect
 * rounding.
 */
#include "libs/processing/Fft.h"
#include "libs/processing/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

using namespace zr::proc;

TEST(FftLengths, SmoothAndPaddedLengths)
{
    // The expected lengths have no prime factor but 2, 3 and 5: 1001 goes to 1024, passing over
    // 1008 = 16 * 9 * 7, and 20001 goes to 20250 = 2 * 81 * 125. Zero is raised to 1.
    struct Case {
        std::size_t n, smooth;
    } cases[] = {{0, 1}, {1, 1}, {7, 8}, {11, 12}, {13, 15}, {97, 100}, {1001, 1024}, {20001, 20250}};
    for (const Case& c : cases)
        EXPECT_EQ(fft::SmoothLength(c.n), c.smooth) << c.n;
    // At least a quarter more, and room for the taper on short runs.
    EXPECT_EQ(fft::PaddedLength(20000), 25000u);
    EXPECT_GE(fft::PaddedLength(1), 3u);
    // 2^40 is already a power of two, so the 0 here reports a length beyond the supported range,
    // not a failed search.
    EXPECT_EQ(fft::SmoothLength(std::size_t(1) << 40), 0u);
}

TEST(FftWavenumber, NegativeHalfAndSpacing)
{
    const double step = 2 * std::numbers::pi / (10 * 2.0);
    EXPECT_DOUBLE_EQ(fft::Wavenumber(1, 10, 2.0), step);
    // For even n the middle index keeps its positive sign; the next one wraps, 6 - 10 = -4.
    EXPECT_DOUBLE_EQ(fft::Wavenumber(5, 10, 2.0), 5 * step);
    EXPECT_DOUBLE_EQ(fft::Wavenumber(6, 10, 2.0), -4 * step);
    // A zero spacing must give 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(fft::Wavenumber(3, 10, 0.0), 0.0);
}

TEST(RealFft1D, SineLandsInItsBinAndRoundTrips)
{
    for (std::size_t n : {std::size_t(1), std::size_t(15), std::size_t(64), std::size_t(1000)}) {
        fft::RealFft1D t(n);
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = 3.0 + std::sin(2 * std::numbers::pi * 2.0 * double(i) / double(n)) + 0.1 * double(i % 7);
        std::copy(x.begin(), x.end(), t.Data().begin());
        t.Forward();
        double sum = 0;
        for (double v : x)
            sum += v;
        // Bin 0 equals the plain sum, so Forward() applies no scaling and the division by n falls
        // to Inverse().
        EXPECT_NEAR(t.Spectrum()[0].real(), sum, 1e-9 * double(n)) << n;
        t.Inverse();
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(t.Data()[i], x[i], 1e-12 * 10) << n << " " << i;
    }
    fft::RealFft1D t(64);
    for (std::size_t i = 0; i < 64; ++i)
        t.Data()[i] = std::cos(2 * std::numbers::pi * 5.0 * double(i) / 64.0);
    t.Forward();
    // Five whole cycles fit in 64 samples, so half the length, 64 / 2 = 32, lands in bin 5 and
    // nothing leaks into bin 4.
    EXPECT_NEAR(t.Spectrum()[5].real(), 32.0, 1e-9);
    EXPECT_NEAR(std::abs(t.Spectrum()[4]), 0.0, 1e-9);
    EXPECT_THROW(fft::RealFft1D(0), std::invalid_argument);
}

TEST(RealFft2D, PlaneWaveAndRoundTripSameForAnyThreadCount)
{
    const std::size_t nx = 45, ny = 33; // odd lengths: column slots off the plan's alignment
    std::vector<double> g(nx * ny);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i)
            g[j * nx + i] = std::cos(2 * std::numbers::pi * (3.0 * double(i) / double(nx) + 2.0 * double(j) / double(ny))) +
                            0.01 * double((i * 7 + j * 3) % 11);
    // Filled by the single-thread pass, which must therefore stay first in the list; later passes
    // have to match it exactly, without a tolerance.
    std::vector<std::complex<double>> reference;
    for (int threads : {1, 3, 8}) {
        fft::RealFft2D t(nx, ny, threads);
        std::copy(g.begin(), g.end(), t.Data().begin());
        t.Forward();
        std::vector<std::complex<double>> spectrum(t.Spectrum().begin(), t.Spectrum().end());
        // Rows of the spectrum are SpectrumNx() long, so wave (3, 2) sits at 2 * SpectrumNx() + 3.
        // Its expected size is 45 * 33 / 2 = 742.5, and the tolerance of 1 leaves room for the
        // small ripple added to the grid.
        if (reference.empty()) {
            reference = spectrum;
            // The plane wave (3, 2) holds half the energy of the cosine.
            EXPECT_NEAR(std::abs(spectrum[2 * t.SpectrumNx() + 3]), double(nx * ny) / 2, 1.0);
        } else {
            ASSERT_EQ(spectrum.size(), reference.size());
            for (std::size_t k = 0; k < spectrum.size(); ++k)
                ASSERT_EQ(spectrum[k], reference[k]) << threads << " " << k;
        }
        t.Inverse();
        for (std::size_t k = 0; k < g.size(); ++k)
            ASSERT_NEAR(t.Data()[k], g[k], 1e-12) << threads << " " << k;
    }
}

TEST(MirrorExtend, ContinuesSmoothlyAndTapersToZero)
{
    // Five samples leave seven to pad. The denominators 5 and 4 expected below fit four samples
    // fading out and three fading in; the first is 7 * 0.905, about 6.33.
    std::vector<double> data{1, 2, 4, 7, 11};
    std::vector<double> out(12);
    fft::MirrorExtend(data, out);
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(out[i], data[i]);
    // The first pad sample mirrors the one before the end, slightly tapered;
    // the last mirrors the second sample, so the wrap into out[0] is smooth.
    EXPECT_NEAR(out[5], 7 * 0.5 * (1 + std::cos(std::numbers::pi / 5)), 1e-12);
    EXPECT_NEAR(out[11], 2 * 0.5 * (1 + std::cos(std::numbers::pi / 4)), 1e-12);
    for (double v : out)
        EXPECT_TRUE(std::isfinite(v));

    // A grid: rows extended, then whole columns; the data stays in place.
    const std::size_t nx = 3, ny = 2, NX = 6, NY = 5;
    std::vector<double> grid{1, 2, 3, 4, 5, 6};
    // The fill of -1 cannot result from tapering positive data, so any left at the end marks a
    // cell that was never written.
    std::vector<double> ext(NX * NY, -1);
    fft::MirrorExtendGrid(grid, nx, ny, ext, NX, NY);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i)
            EXPECT_EQ(ext[j * NX + i], grid[j * nx + i]);
    std::vector<double> row(NX);
    // The grid's second row must equal the same samples extended as a line.
    fft::MirrorExtend(std::vector<double>{4, 5, 6}, row);
    for (std::size_t i = 0; i < NX; ++i)
        EXPECT_DOUBLE_EQ(ext[NX + i], row[i]);
    for (double v : ext)
        EXPECT_NE(v, -1);
}

// Lines of one length share their pad; a line of another length (or another
// padded length) gets its own, to the bit as a grid's single row gets it.
TEST(MirrorExtend, PadFollowsEveryChangeOfLength)
{
    struct Case {
        std::size_t m, n;
    };
    // The order matters: a repeat, a change of padded length alone, of data length alone, then a
    // return to the first pair, so a stale pad would show. The last two cover a single sample and
    // a line with no padding.
    for (const Case& c : {Case{40, 64}, Case{40, 64}, Case{40, 50}, Case{33, 50}, Case{40, 64}, Case{1, 3}, Case{7, 7}}) {
        std::vector<double> data(c.m);
        for (std::size_t i = 0; i < c.m; ++i)
            data[i] = std::sin(0.37 * double(i)) + double(c.n);
        std::vector<double> line(c.n, -1), row(c.n, -1);
        fft::MirrorExtend(data, line);
        fft::MirrorExtendGrid(data, c.m, 1, row, c.n, 1);
        for (std::size_t i = 0; i < c.n; ++i)
            ASSERT_EQ(line[i], row[i]) << c.m << " " << c.n << " " << i;
    }
}

TEST(ParallelFor, EveryIndexOnceAndExceptionsReachTheCaller)
{
    // Atomic because workers increment concurrently; counts expose both skipped and repeated
    // indices.
    std::vector<std::atomic<int>> hits(1000);
    EXPECT_TRUE(ParallelFor(1000, 4, {}, [&](std::int64_t i) { hits[std::size_t(i)]++; }));
    for (auto& h : hits)
        ASSERT_EQ(h.load(), 1);
    EXPECT_THROW(ParallelFor(100, 3, {}, [](std::int64_t i) {
                     if (i == 42)
                         throw std::runtime_error("stop");
                 }),
                 std::runtime_error);
    // The flag is set before the loop starts, and the false return tells a cancelled run from a
    // finished one.
    std::atomic<bool> cancel{true};
    ProcessingFeedback feedback;
    feedback.cancel = &cancel;
    EXPECT_FALSE(ParallelFor(10, 2, feedback, [](std::int64_t) {}));
}

} // namespace
