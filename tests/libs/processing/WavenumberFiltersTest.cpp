// The wavenumber-domain profile filters against closed forms of a 2-D line
// source, and the identities each must keep.
#include "libs/processing/NullValue.h"
#include "libs/processing/filters/WavenumberFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

using namespace zr::proc;
using K = WavenumberFilterKind;

// Sampling every 10 m makes 20 m the shortest wavelength a profile can hold, and several cut-offs
// below are placed with that in mind.
constexpr double kWftSpacing = 10.0;

// The vertical field of a horizontal line source at depth z0 below the line
// and its companions: z0/(x² + z0²); its horizontal component −x/(x² + z0²);
// its vertical derivative (down positive) (z0² − x²)/(x² + z0²)².
double WftLine(double x, double z0) { return z0 / (x * x + z0 * z0); }
// Odd in x and falling off only as 1/x, where the vertical field falls as 1/x². Profiles
// containing this part therefore need much longer tails.
double WftLineHorizontal(double x, double z0) { return -x / (x * x + z0 * z0); }
double WftLineDerivative(double x, double z0)
{
    // Moving down shortens the depth to the source, so this is minus the derivative of the line
    // field by z0. It is 1/z0² above the source and changes sign at |x| = z0.
    const double r2 = x * x + z0 * z0;
    return (z0 * z0 - x * x) / (r2 * r2);
}

// The three columns run in parallel. The filters are given distance, which starts at 0, while x is
// centred on the source and serves to evaluate the expected field.
struct WftProfile {
    std::vector<double> x, distance, values;
};

// `half` metres either side of the source.
template <class F>
WftProfile WftMake(F f, double half = 5000.0)
{
    WftProfile p;
    // The extra sample includes both ends: 5000 m either side gives 1001 samples, with the source
    // exactly at index 500.
    const auto samples = static_cast<std::size_t>(2 * half / kWftSpacing) + 1;
    for (std::size_t i = 0; i < samples; ++i) {
        const double x = -half + kWftSpacing * double(i);
        p.x.push_back(x);
        p.distance.push_back(kWftSpacing * double(i));
        p.values.push_back(f(x));
    }
    return p;
}

std::vector<double> WftFilter(const WftProfile& p, const WavenumberFilterParams& params,
                              const WavenumberFrameOptions& options = {})
{
    std::vector<double> out(p.values.size());
    // A refusal is recorded but does not stop the helper, since the ASSERT macros cannot be used
    // in a function that returns a value. The caller then compares whatever the output holds.
    EXPECT_TRUE(FilterProfileWavenumber(p.distance, p.values, params, options, out));
    return out;
}

// Largest difference from `expected` over the middle samples (|x| ≤ 2 km),
// relative to the expected peak.
template <class F>
double WftRelativeError(const WftProfile& p, const std::vector<double>& got, F expected)
{
    // The ends are left out because the profile is cut off there while the closed forms describe
    // an endless one. The expected field must not be zero throughout the middle, or the division
    // has no meaning.
    double worst = 0, peak = 0;
    for (std::size_t i = 0; i < p.x.size(); ++i) {
        if (std::abs(p.x[i]) > 2000)
            continue;
        peak = std::max(peak, std::abs(expected(p.x[i])));
        worst = std::max(worst, std::abs(got[i] - expected(p.x[i])));
    }
    return worst / peak;
}

WavenumberFilterParams WftParams(K kind)
{
    // Everything but the kind keeps its default, so a test sets just the values it depends on.
    WavenumberFilterParams p;
    p.kind = kind;
    return p;
}

struct WftUpwardCase {
    double z0, h;
};

TEST(WavenumberFilters, UpwardContinuationOfALineSourceRaisesItsDepth)
{
    for (const WftUpwardCase c : {WftUpwardCase{100, 50}, {100, 100}, {200, 300}, {50, 20}}) {
        SCOPED_TRACE(testing::Message() << "z0 " << c.z0 << " h " << c.h);
        const WftProfile p = WftMake([&](double x) { return WftLine(x, c.z0); });
        WavenumberFilterParams params = WftParams(K::Continuation);
        // A positive height moves away from the source: depth 100 continued by 50 must look like
        // depth 150, with its peak down from 1/100 to 1/150.
        params.height = c.h;
        const std::vector<double> up = WftFilter(p, params);
        EXPECT_LT(WftRelativeError(p, up, [&](double x) { return WftLine(x, c.z0 + c.h); }), 0.005);
    }
}

TEST(WavenumberFilters, DownwardContinuationUndoesUpwardWithinItsLowPass)
{
    const WftProfile p = WftMake([](double x) { return WftLine(x, 300); });
    WavenumberFilterParams params = WftParams(K::Continuation);
    // A negative height continues downward, so a source at 300 must come out as one at 200.
    params.height = -100;
    params.butterworthOrder = 8;
    params.downwardCutoffWavelength = DefaultDownwardCutoff(kWftSpacing, 100);
    // This is the wavelength, about 136.4 m, at which continuing down by 100 m amplifies a
    // hundredfold: e^(2π·100/136.4) = 100. The bound on the response further down is the same 100.
    EXPECT_NEAR(params.downwardCutoffWavelength, 2 * std::numbers::pi * 100 / std::log(100.0), 1e-9);
    const std::vector<double> down = WftFilter(p, params);
    EXPECT_LT(WftRelativeError(p, down, [](double x) { return WftLine(x, 200); }), 0.01);
    // The response is bounded at every wavenumber.
    const WavenumberResponse h = MakeWavenumberResponse(params);
    // At k = 1000 the bare growth would be e^100000, far beyond a double. The comparison also
    // fails on a NaN, so an infinity multiplied by zero would not slip through.
    for (double k : {0.01, 0.1, 1.0, 10.0, 1000.0})
        EXPECT_LE(std::abs(h(k)), 100.0 + 1e-9) << k;
    // Without its low-pass there is no downward continuation.
    params.butterworthOrder = 0;
    // The check names the reason for a refusal, while building the response reports it only by an
    // empty result that tests false.
    EXPECT_EQ(CheckWavenumberFilterParams(params), WavenumberFilterProblem::BadOrder);
    EXPECT_FALSE(MakeWavenumberResponse(params));
}

TEST(WavenumberFilters, DerivativesOfALineSourceAreTheAnalyticOnes)
{
    for (double z0 : {100.0, 250.0}) {
        SCOPED_TRACE(z0);
        const WftProfile p = WftMake([&](double x) { return WftLine(x, z0); });
        // The derivative order is left at its default, which this comparison requires to be the
        // first.
        const std::vector<double> vd = WftFilter(p, WftParams(K::VerticalDerivative));
        EXPECT_LT(WftRelativeError(p, vd, [&](double x) { return WftLineDerivative(x, z0); }), 0.01);
        // d/dx of z0/(x² + z0²) = −2·x·z0/(x² + z0²)².
        const std::vector<double> hd = WftFilter(p, WftParams(K::HorizontalDerivative));
        EXPECT_LT(WftRelativeError(p, hd,
                                   [&](double x) {
                                       const double r2 = x * x + z0 * z0;
                                       return -2 * x * z0 / (r2 * r2);
                                   }),
                  0.01);
        // The second vertical derivative: ∂²/∂z0² of the source, 2z0(z0² − 3x²)/(x² + z0²)³.
        WavenumberFilterParams second = WftParams(K::VerticalDerivative);
        second.derivativeOrder = 2;
        const std::vector<double> vd2 = WftFilter(p, second);
        EXPECT_LT(WftRelativeError(p, vd2,
                                   [&](double x) {
                                       const double r2 = x * x + z0 * z0;
                                       return 2 * z0 * (z0 * z0 - 3 * x * x) / (r2 * r2 * r2);
                                   }),
                  0.02);
    }
}

TEST(WavenumberFilters, HorizontalDerivativeOfATrendIsItsSlope)
{
    const WftProfile p = WftMake([](double x) { return 40 + 0.03 * x; });
    // A ramp does not join up at its ends, so a plain periodic transform would ring there. The
    // slope is demanded at every sample, ends included, and the constant 40 must vanish.
    for (double v : WftFilter(p, WftParams(K::HorizontalDerivative)))
        EXPECT_NEAR(v, 0.03, 1e-9);
}

// Filters that must give back their input: a line with a trend and short
// and long wavelengths.
TEST(WavenumberFilters, NeutralSettingsAreIdentities)
{
    // The sine has a wavelength of 2π·37, about 232 m, so offset, trend, a mid-length wave and a
    // localised anomaly all have to survive.
    const WftProfile p = WftMake([](double x) { return 5 + 1e-3 * x + std::sin(x / 37.0) + 30 * WftLine(x, 150); });
    struct Case {
        const char* name;
        WavenumberFilterParams params;
    };
    std::vector<Case> cases;
    WavenumberFilterParams zero = WftParams(K::Continuation);
    zero.height = 0;
    cases.push_back({"continuation by 0", zero});
    // Nyquist of 10 m samples is 20 m.
    WavenumberFilterParams ideal = WftParams(K::LowPass);
    // The cut lies at 19 m, shorter than any wavelength present, so nothing is removed.
    ideal.cutoffWavelength = 19;
    cases.push_back({"ideal low-pass above Nyquist", ideal});
    WavenumberFilterParams cosine = ideal;
    // The taper also reaches towards wavelengths longer than the cut-off, so it is placed further
    // below 20 m than the ideal cut. A taper that began above 20 m would weaken real samples and
    // end the identity.
    cosine.cutoffWavelength = 15;
    cosine.rolloff = 0.5;
    cases.push_back({"cosine low-pass above Nyquist", cosine});
    for (double d : {0.0, 35.0, -120.0}) {
        WavenumberFilterParams pole = WftParams(K::ReductionToPole);
        // A vertical field has no horizontal part, so neither declination nor strike may influence
        // the result; the loop varies the declination to show it.
        pole.inclination = 90;
        pole.declination = d;
        pole.strike = 20;
        cases.push_back({"reduction to the pole at 90°", pole});
        WavenumberFilterParams vertical = pole;
        vertical.kind = K::VerticalComponent;
        cases.push_back({"vertical component at 90°", vertical});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> out = WftFilter(p, c.params);
        // Every sample is compared, ends included, unlike in the tests that look only at the
        // middle of the profile.
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], p.values[i], 1e-9) << i;
    }
}

TEST(WavenumberFilters, HighAndBandPassesRemoveAConstantAndATrend)
{
    // The level lies between 47000 and 49000, so a residue of 1e-8 is about 2·10⁻¹³ of it.
    // Removing the trend before the transform has to be nearly exact.
    const WftProfile p = WftMake([](double x) { return 48000 + 0.2 * x; });
    WavenumberFilterParams high = WftParams(K::HighPass);
    high.cutoffWavelength = 500;
    WavenumberFilterParams band = WftParams(K::BandPass);
    band.rolloff = 0.3;
    WavenumberFilterParams smooth = high;
    // A roll-off of 1 is the widest taper tried here; even then nothing of the constant or the
    // slope may leak through.
    smooth.rolloff = 1;
    for (const WavenumberFilterParams& params : {high, band, smooth})
        for (double v : WftFilter(p, params))
            ASSERT_NEAR(v, 0, 1e-8);
}

TEST(WavenumberFilters, PassesSeparateWavelengths)
{
    // 40 m and 1000 m sines: the low-pass at 200 m keeps the long one, the
    // high-pass the short one, the band-pass 100–400 m neither.
    const auto longWave = [](double x) { return std::sin(2 * std::numbers::pi * x / 1000); };
    const auto shortWave = [](double x) { return 0.5 * std::sin(2 * std::numbers::pi * x / 40); };
    const WftProfile p = WftMake([&](double x) { return longWave(x) + shortWave(x); });
    WavenumberFilterParams low = WftParams(K::LowPass);
    low.cutoffWavelength = 200;
    WavenumberFilterParams butterworth = low;
    butterworth.butterworthOrder = 8;
    WavenumberFilterParams blackman = WftParams(K::Blackman);
    // At 1000 m the wavenumber is 50/1000 = 0.05 of the cut-off, where the window is 0.42 +
    // 0.5·cos(0.05π) + 0.08·cos(0.1π) ≈ 0.99. The wider tolerance of this case covers that loss of
    // one per cent.
    blackman.cutoffWavelength = 50;
    WavenumberFilterParams high = WftParams(K::HighPass);
    high.cutoffWavelength = 200;
    high.rolloff = 0.5;
    WavenumberFilterParams band = WftParams(K::BandPass);
    band.longWavelength = 400;
    band.shortWavelength = 100;
    struct Case {
        WavenumberFilterParams params;
        // A plain function pointer accepts only lambdas without captures, so the expected waves
        // are written out with their numbers.
        double (*expected)(double);
        double tolerance;
    };
    const Case cases[] = {
        {low, [](double x) { return std::sin(2 * std::numbers::pi * x / 1000); }, 0.02},
        {butterworth, [](double x) { return std::sin(2 * std::numbers::pi * x / 1000); }, 0.02},
        // The Blackman window passes 1000 m at 0.99, nothing from 50 m down.
        {blackman, [](double x) { return std::sin(2 * std::numbers::pi * x / 1000); }, 0.03},
        {high, [](double x) { return 0.5 * std::sin(2 * std::numbers::pi * x / 40); }, 0.03},
        {band, [](double) { return 0.0; }, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.params.kind));
        const std::vector<double> out = WftFilter(p, c.params);
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::abs(p.x[i]) < 2000)
                ASSERT_NEAR(out[i], c.expected(p.x[i]), c.tolerance) << p.x[i];
    }
}

// The induced anomaly of a line source across the strike at inclination I,
// declination D: with t_z = sin I, t_u = cos I·cos(D − γ),
// ΔT = (t_z² − t_u²)·z0/r² − 2·t_z·t_u·x/r² (the pole field z0/r²).
TEST(WavenumberFilters, TwoDimensionalResponsesRecoverThePoleFieldAndItsComponents)
{
    struct Case {
        double inclination, declination, strike, profileAzimuth;
    };
    const double z0 = 100;
    for (const Case c : {Case{30, 20, 0, 90}, Case{60, -10, 30, 120}, Case{-45, 5, 90, 180}, Case{10, 80, 0, 270}}) {
        SCOPED_TRACE(testing::Message() << "I " << c.inclination << " D " << c.declination << " strike "
                                        << c.strike << " profile " << c.profileAzimuth);
        const double deg = std::numbers::pi / 180;
        // Across the strike, on the profile's side: cos(α − γ) = 1 in every case.
        const double gamma = c.profileAzimuth;
        const double tz = std::sin(c.inclination * deg);
        // For inclination 30, declination 20 and azimuth 90, tz is 0.5 and tu is 0.866·cos(−70°) ≈
        // 0.296. The anomaly then has tz² + tu² ≈ 0.34 of the pole field's amplitude, which the
        // reduction has to restore along with the shape.
        const double tu = std::cos(c.inclination * deg) * std::cos((c.declination - gamma) * deg);
        // The x/r² parts fall off slowly: a long profile keeps their cut-off
        // tails small.
        const WftProfile p = WftMake(
            [&](double x) { return (tz * tz - tu * tu) * WftLine(x, z0) - 2 * tz * tu * -WftLineHorizontal(x, z0); },
            40000.0);
        WavenumberFilterParams params = WftParams(K::ReductionToPole);
        params.inclination = c.inclination;
        params.declination = c.declination;
        params.strike = c.strike;
        params.profileAzimuth = c.profileAzimuth;
        const auto pole = [&](double x) { return WftLine(x, z0); };
        EXPECT_LT(WftRelativeError(p, WftFilter(p, params), pole), 0.01);
        // The components of the induced field: Θ times the pole field, and
        // i·sgn(k)·Θ times it.
        params.kind = K::VerticalComponent;
        const std::vector<double> vertical = WftFilter(p, params);
        const auto expectedVertical = [&](double x) {
            return tz * WftLine(x, z0) + tu * WftLineHorizontal(x, z0);
        };
        EXPECT_LT(WftRelativeError(p, vertical, expectedVertical), 0.01);
        params.kind = K::HorizontalComponent;
        const std::vector<double> horizontal = WftFilter(p, params);
        // This is the vertical component with each part replaced by its conjugate: z0/r² becomes
        // −x/r², and −x/r² becomes −z0/r². That is where the minus sign before tu comes from.
        const auto expectedHorizontal = [&](double x) {
            return tz * WftLineHorizontal(x, z0) - tu * WftLine(x, z0);
        };
        EXPECT_LT(WftRelativeError(p, horizontal, expectedHorizontal), 0.02);
    }
}

TEST(WavenumberFilters, HorizontalComponentAtThePoleIsTheConjugateField)
{
    const WftProfile p = WftMake([](double x) { return WftLine(x, 120); });
    WavenumberFilterParams params = WftParams(K::HorizontalComponent);
    // With a vertical field tz is 1 and tu is 0, so only the −x/r² part is left, whatever the
    // strike.
    params.inclination = 90;
    EXPECT_LT(WftRelativeError(p, WftFilter(p, params), [](double x) { return WftLineHorizontal(x, 120); }), 0.02);
}

TEST(WavenumberFilters, PseudoGravityOfTheVerticalDerivativeIsTheScaledField)
{
    // At the pole Poisson's relation turns |k|·g back into g times
    // 10⁵·4πG·(ρ/χ)/F.
    const WftProfile p = WftMake([](double x) { return WftLineDerivative(x, 200); });
    WavenumberFilterParams params = WftParams(K::PseudoGravity);
    params.inclination = 90;
    params.densityPerSusceptibility = 20000;
    params.fieldIntensity = 55000;
    // The scale is about 3.05·10⁻⁵, so the expected peak above a source at 200 m is scale/200,
    // about 1.5·10⁻⁷. The final error is divided by that peak, since an absolute limit would mean
    // little at this size.
    const double scale = 1e5 * 4 * std::numbers::pi * 6.6743e-11 * 20000 / 55000;
    const std::vector<double> out = WftFilter(p, params);
    // The field's mean is not in the derivative: compare about the middle's mean.
    double meanOut = 0, meanExpected = 0;
    int n = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (std::abs(p.x[i]) <= 2000) {
            meanOut += out[i];
            meanExpected += scale * WftLine(p.x[i], 200);
            ++n;
        }
    meanOut /= n;
    meanExpected /= n;
    double worst = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (std::abs(p.x[i]) <= 2000)
            worst = std::max(worst, std::abs((out[i] - meanOut) - (scale * WftLine(p.x[i], 200) - meanExpected)));
    EXPECT_LT(worst / (scale / 200), 0.02);
}

TEST(WavenumberFilters, NullGapsAreBridgedOnlyUpToTheGapSetting)
{
    WftProfile p = WftMake([](double x) { return WftLine(x, 100); });
    // Two separate gaps, one of two samples and one of four, let a single setting bridge one and
    // leave the other.
    for (std::size_t i : {300u, 301u, 600u, 601u, 602u, 603u})
        p.values[i] = kNullValue;
    WavenumberFilterParams params = WftParams(K::Continuation);
    params.height = 50;
    // Settings 2 and 3 fill the short gap and leave the long one. A gap is bridged whole or not at
    // all, so at 3 no sample of the four may gain a value.
    const std::vector<int> gaps = {0, 2, 3, 4};
    for (int gap : gaps) {
        SCOPED_TRACE(gap);
        WavenumberFrameOptions options;
        options.gapSamples = gap;
        const std::vector<double> out = WftFilter(p, params, options);
        EXPECT_EQ(IsNullValue(out[300]) && IsNullValue(out[301]), gap < 2);
        for (std::size_t i : {600u, 601u, 602u, 603u})
            EXPECT_EQ(IsNullValue(out[i]), gap < 4) << i;
        // The samples beside a gap stay valid at every setting: an unbridged gap costs only its
        // own samples.
        EXPECT_FALSE(IsNullValue(out[299]));
        EXPECT_FALSE(IsNullValue(out[604]));
    }
}

TEST(WavenumberFilters, BadParametersMakeNoResponse)
{
    using P = WavenumberFilterProblem;
    struct Case {
        WavenumberFilterParams params;
        P problem;
    };
    std::vector<Case> cases;
    // The variable is assigned afresh before each later case, so a bad value from one does not
    // hide the problem expected of the next.
    WavenumberFilterParams p = WftParams(K::LowPass);
    p.cutoffWavelength = 0;
    cases.push_back({p, P::BadWavelength});
    p = WftParams(K::BandPass);
    // The two limits are the wrong way round: the long wavelength is shorter than the short one.
    p.longWavelength = 100;
    p.shortWavelength = 200;
    cases.push_back({p, P::BadWavelength});
    p = WftParams(K::HighPass);
    p.rolloff = 1.5;
    cases.push_back({p, P::BadRolloff});
    p = WftParams(K::Continuation);
    p.height = std::nan("");
    cases.push_back({p, P::BadHeight});
    p = WftParams(K::VerticalDerivative);
    p.derivativeOrder = 0;
    cases.push_back({p, P::BadDerivativeOrder});
    p = WftParams(K::ReductionToPole);
    p.inclination = 95;
    cases.push_back({p, P::BadAngle});
    // A horizontal field along the strike.
    p = WftParams(K::ReductionToPole);
    // Inclination 0 leaves no vertical part, and declination equal to strike leaves none across
    // the strike. Both tz and tu are then 0, and reduction to the pole would divide by zero.
    p.inclination = 0;
    p.declination = 30;
    p.strike = 30;
    cases.push_back({p, P::FieldAlongStrike});
    p = WftParams(K::PseudoGravity);
    p.fieldIntensity = 0;
    cases.push_back({p, P::BadPseudoGravity});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.problem));
        EXPECT_EQ(CheckWavenumberFilterParams(c.params), c.problem);
        EXPECT_FALSE(MakeWavenumberResponse(c.params));
        // The output starts at 7, unlike the input of ones, so both a zeroed result and a plain
        // copy of the input would be noticed.
        std::vector<double> in(50, 1.0), out(50, 7.0);
        EXPECT_FALSE(FilterProfileWavenumber({}, in, c.params, {}, out));
        EXPECT_EQ(out[0], 7.0);
    }
}

// The filter keeps its last response between lines: a change of any
// parameter is a new response, and going back gives the first results again.
TEST(WavenumberFilters, ResponseKeptBetweenLinesFollowsEveryParameterChange)
{
    std::vector<double> distance(400), in(400);
    for (std::size_t i = 0; i < in.size(); ++i) {
        distance[i] = kWftSpacing * double(i);
        // The source sits at 2000 m, near the middle of the 4 km line, and the added slope
        // exercises the trend handling as well.
        in[i] = WftLine(distance[i] - 2000.0, 80.0) + 1e-4 * distance[i];
    }
    WavenumberFilterParams up;
    up.kind = K::Continuation;
    up.height = 100.0;
    WavenumberFilterParams higher = up;
    higher.height = 250.0;
    WavenumberFilterParams down = up;
    down.height = -20.0;
    down.downwardCutoffWavelength = 80.0;
    down.butterworthOrder = 4;
    // This differs from the setting before it in the Butterworth order alone, so a comparison of
    // kept parameters that overlooked the order would return the old response.
    WavenumberFilterParams sharper = down;
    sharper.butterworthOrder = 8;
    // The sequence both returns to earlier settings and steps between neighbours that differ in
    // few parameters, so a stale response would show at the next line.
    for (const WavenumberFilterParams& p : {up, higher, up, down, sharper, down, up}) {
        std::vector<double> got(in.size()), expected(in.size());
        ASSERT_TRUE(FilterProfileWavenumber(distance, in, p, {}, got));
        // The reference builds its response anew each time and passes the trend rule explicitly.
        // Both routes should do the same arithmetic, so the samples are compared for equality.
        ASSERT_TRUE(ApplyWavenumberResponse(distance, in, MakeWavenumberResponse(p), TrendRestoreOf(p.kind), {},
                                            expected));
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << p.height << " order " << p.butterworthOrder << " sample " << i;
    }
}

} // namespace
