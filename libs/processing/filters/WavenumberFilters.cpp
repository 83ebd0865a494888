#include "libs/processing/filters/WavenumberFilters.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace zr::proc {

// The 2-D responses (reduction to the pole, pseudogravity, components).
//
// A 2-D source varies only across its strike. Let γ be the azimuth across the
// strike taken on the side the profile runs (cos(α − γ) ≥ 0 for a profile of
// azimuth α), u the distance across the strike and z depth (down positive).
// A unit vector of inclination I and declination D has, in the (u, z) plane,
//     t_u = cos I · cos(D − γ),   t_z = sin I,
// the effective inclination of the 2-D problem being tan I' = t_z / t_u
// = tan I / cos(D − γ), with amplitude A = √(t_z² + t_u²) (Gunn 1975; Blakely
// 1995, ch. 12). With the spectrum convention F(k) = Σ f·e^(−iku), a field
// B = −∇V of a potential V harmonic above its sources has
//     B_u(k) = i·sgn(k)·B_z(k),
// so the total-field anomaly ΔT = f̂·B of a source of induced magnetisation
// (m̂ = f̂) is
//     ΔT(k) = Θ(k)² · B_z,pole(k),   Θ(k) = t_z + i·t_u·sgn(k),
// and in terms of ΔT:
//     reduction to the pole     H = 1 / Θ²
//     vertical component        H = 1 / Θ          (B_z)
//     horizontal component      H = i·sgn(k) / Θ   (B_u, along the profile)
// Θ depends on k only through its sign, so these hold along a profile that
// crosses the strike obliquely too. Pseudogravity (Poisson's relation,
// Baranov 1957; Blakely 1995, ch. 12, in the 2-D form) is
//     Δg(k) = ΔT(k) · G·ρ / (C_m·M) / (|k_u|·Θ²),
// with C_m·M = χ·F for induced magnetisation (F in the field's unit, the nT
// of ΔT cancelling), k_u = k / cos(α − γ) the wavenumber across the strike,
// and Δg turned from m/s² into mGal (× 10⁵):
//     H = 10⁵ · 4π·G·(ρ/χ) / F · |cos(α − γ)| / (|k|·Θ²).
// The DC term of each (Θ(0) = t_z) is set to pass the trend (H(0) = 1) where
// the result keeps the input's level (pole, vertical component) and to 0
// where it has none (horizontal component, pseudogravity).

namespace {

constexpr double kWnfPi = std::numbers::pi;
constexpr double kWnfDegree = kWnfPi / 180.0;
constexpr double kWnfGravitationalConstant = 6.6743e-11; // m³/(kg·s²)
constexpr double kWnfMetresPerSecondSquaredInMgal = 1e5;
// Below this squared amplitude of Θ the field lies along the strike.
constexpr double kWnfMinimumTheta2 = 1e-6;
constexpr int kWnfMaxButterworthOrder = 16;
// The continuation's gain at the default regularising cut-off.
constexpr double kWnfDownwardGain = 100.0;

using WnfComplex = std::complex<double>;

bool WnfPositive(double v)
{
    return std::isfinite(v) && v > 0;
}

// 1 below the transition, 0 above; a raised cosine across
// [kc(1 − r/2), kc(1 + r/2)]; r = 0 passes k ≤ kc.
double WnfCosineLowPass(double k, double kc, double r)
{
    if (r <= 0)
        return k <= kc ? 1.0 : 0.0;
    const double k1 = kc * (1.0 - 0.5 * r), k2 = kc * (1.0 + 0.5 * r);
    if (k <= k1)
        return 1.0;
    if (k >= k2)
        return 0.0;
    return 0.5 * (1.0 + std::cos(kWnfPi * (k - k1) / (k2 - k1)));
}

double WnfButterworth(double k, double kc, int order)
{
    return 1.0 / std::sqrt(1.0 + std::pow(k / kc, 2.0 * order));
}

double WnfLowPass(double k, double kc, const WavenumberFilterParams& p)
{
    return p.butterworthOrder > 0 ? WnfButterworth(k, kc, p.butterworthOrder) : WnfCosineLowPass(k, kc, p.rolloff);
}

// The 2-D geometry of the field direction: Θ for k > 0 and |cos(α − γ)|.
struct WnfGeometry {
    WnfComplex theta;
    double obliquity = 1.0;
};

WnfGeometry WnfGeometryOf(const WavenumberFilterParams& p)
{
    // Across the strike, on the side the profile runs.
    double gamma = p.strike + 90.0;
    if (std::cos((p.profileAzimuth - gamma) * kWnfDegree) < 0)
        gamma -= 180.0;
    const double inc = p.inclination * kWnfDegree;
    const double tu = std::cos(inc) * std::cos((p.declination - gamma) * kWnfDegree);
    const double tz = std::sin(inc);
    WnfGeometry g;
    g.theta = WnfComplex(tz, tu);
    g.obliquity = std::abs(std::cos((p.profileAzimuth - gamma) * kWnfDegree));
    return g;
}

} // namespace

WavenumberFilterProblem CheckWavenumberFilterParams(const WavenumberFilterParams& p)
{
    using K = WavenumberFilterKind;
    using P = WavenumberFilterProblem;
    switch (p.kind) {
    case K::LowPass:
    case K::HighPass:
    case K::Blackman:
        if (!WnfPositive(p.cutoffWavelength))
            return P::BadWavelength;
        break;
    case K::BandPass:
        if (!WnfPositive(p.longWavelength) || !WnfPositive(p.shortWavelength) || p.longWavelength <= p.shortWavelength)
            return P::BadWavelength;
        break;
    case K::Continuation:
        if (!std::isfinite(p.height))
            return P::BadHeight;
        if (p.height < 0) {
            if (!WnfPositive(p.downwardCutoffWavelength))
                return P::BadWavelength;
            if (p.butterworthOrder < 1 || p.butterworthOrder > kWnfMaxButterworthOrder)
                return P::BadOrder;
        }
        break;
    case K::VerticalDerivative:
        if (!std::isfinite(p.derivativeOrder) || p.derivativeOrder <= 0 || p.derivativeOrder > 4)
            return P::BadDerivativeOrder;
        break;
    default:
        break;
    }
    if ((p.kind == K::LowPass || p.kind == K::HighPass || p.kind == K::BandPass) &&
        (!std::isfinite(p.rolloff) || p.rolloff < 0 || p.rolloff > 1))
        return P::BadRolloff;
    if (p.kind == K::LowPass && (p.butterworthOrder < 0 || p.butterworthOrder > kWnfMaxButterworthOrder))
        return P::BadOrder;
    const bool twoD = p.kind == K::ReductionToPole || p.kind == K::PseudoGravity ||
                      p.kind == K::HorizontalComponent || p.kind == K::VerticalComponent;
    if (twoD) {
        if (!std::isfinite(p.inclination) || !std::isfinite(p.declination) || !std::isfinite(p.strike) ||
            !std::isfinite(p.profileAzimuth) || p.inclination < -90 || p.inclination > 90)
            return P::BadAngle;
        if (std::norm(WnfGeometryOf(p).theta) < kWnfMinimumTheta2)
            return P::FieldAlongStrike;
    }
    if (p.kind == K::PseudoGravity && (!WnfPositive(p.densityPerSusceptibility) || !WnfPositive(p.fieldIntensity)))
        return P::BadPseudoGravity;
    return P::None;
}

double DefaultDownwardCutoff(double spacing, double depth)
{
    const double samples = WnfPositive(spacing) ? 4.0 * spacing : 0.0;
    const double gain = WnfPositive(depth) ? 2.0 * kWnfPi * depth / std::log(kWnfDownwardGain) : 0.0;
    const double cutoff = std::max(samples, gain);
    return cutoff > 0 ? cutoff : 1.0;
}

WavenumberResponse MakeWavenumberResponse(const WavenumberFilterParams& params)
{
    using K = WavenumberFilterKind;
    if (CheckWavenumberFilterParams(params) != WavenumberFilterProblem::None)
        return {};
    const WavenumberFilterParams p = params;
    switch (p.kind) {
    case K::LowPass: {
        const double kc = 2 * kWnfPi / p.cutoffWavelength;
        return [p, kc](double k) { return WnfComplex(WnfLowPass(k, kc, p)); };
    }
    case K::HighPass: {
        const double kc = 2 * kWnfPi / p.cutoffWavelength;
        return [p, kc](double k) { return WnfComplex(1.0 - WnfLowPass(k, kc, p)); };
    }
    case K::BandPass: {
        const double kLow = 2 * kWnfPi / p.longWavelength, kHigh = 2 * kWnfPi / p.shortWavelength;
        return [p, kLow, kHigh](double k) {
            return WnfComplex(WnfLowPass(k, kHigh, p) * (1.0 - WnfLowPass(k, kLow, p)));
        };
    }
    case K::Continuation: {
        const double h = p.height;
        if (h >= 0)
            return [h](double k) { return WnfComplex(std::exp(-k * h)); };
        // Downward: the gain e^(k·|h|) stops growing at the cut-off of the
        // regularising Butterworth low-pass, which then takes it to zero, so
        // the response stays bounded by e^(kc·|h|) at every wavenumber.
        const double kc = 2 * kWnfPi / p.downwardCutoffWavelength;
        const int order = p.butterworthOrder;
        return [h, kc, order](double k) {
            return WnfComplex(std::exp(std::min(k, kc) * -h) * WnfButterworth(k, kc, order));
        };
    }
    case K::HorizontalDerivative:
        return [](double k) { return WnfComplex(0.0, k); };
    case K::VerticalDerivative: {
        const double n = p.derivativeOrder;
        return [n](double k) { return WnfComplex(k > 0 ? std::pow(k, n) : 0.0); };
    }
    case K::Blackman: {
        const double kc = 2 * kWnfPi / p.cutoffWavelength;
        return [kc](double k) {
            if (k >= kc)
                return WnfComplex(0.0);
            const double t = kWnfPi * k / kc;
            return WnfComplex(0.42 + 0.5 * std::cos(t) + 0.08 * std::cos(2 * t));
        };
    }
    case K::ReductionToPole: {
        const WnfComplex inv = 1.0 / (WnfGeometryOf(p).theta * WnfGeometryOf(p).theta);
        return [inv](double k) { return k > 0 ? inv : WnfComplex(1.0); };
    }
    case K::VerticalComponent: {
        const WnfComplex inv = 1.0 / WnfGeometryOf(p).theta;
        return [inv](double k) { return k > 0 ? inv : WnfComplex(1.0); };
    }
    case K::HorizontalComponent: {
        const WnfComplex h = WnfComplex(0.0, 1.0) / WnfGeometryOf(p).theta;
        return [h](double k) { return k > 0 ? h : WnfComplex(0.0); };
    }
    case K::PseudoGravity: {
        const WnfGeometry g = WnfGeometryOf(p);
        const double scale = kWnfMetresPerSecondSquaredInMgal * 4 * kWnfPi * kWnfGravitationalConstant *
                             p.densityPerSusceptibility / p.fieldIntensity * g.obliquity;
        const WnfComplex h = scale / (g.theta * g.theta);
        return [h](double k) { return k > 0 ? h / k : WnfComplex(0.0); };
    }
    }
    return {};
}

TrendRestore TrendRestoreOf(WavenumberFilterKind kind)
{
    using K = WavenumberFilterKind;
    switch (kind) {
    case K::LowPass:
    case K::Continuation:
    case K::ReductionToPole:
    case K::VerticalComponent:
    case K::Blackman:
        return TrendRestore::WhenPassed;
    case K::HorizontalDerivative:
        return TrendRestore::Slope;
    default:
        return TrendRestore::None;
    }
}

bool FilterProfileWavenumber(std::span<const double> distance, std::span<const double> in,
                             const WavenumberFilterParams& params, const WavenumberFrameOptions& options,
                             std::span<double> out, const ProcessingFeedback& feedback)
{
    // The thread's last response and its values: the lines of one run share
    // their parameters, length and spacing, so the response is evaluated once.
    struct WnfKept {
        bool valid = false;
        WavenumberFilterParams params;
        WavenumberResponseTable table;
    };
    thread_local WnfKept kept;
    if (!kept.valid || !(kept.params == params)) {
        kept.valid = false;
        WavenumberResponse response = MakeWavenumberResponse(params);
        if (!response)
            return false;
        kept.table = WavenumberResponseTable(std::move(response));
        kept.params = params;
        kept.valid = true;
    }
    const bool done = ApplyWavenumberResponse(distance, in, kept.table, TrendRestoreOf(params.kind), options, out,
                                              feedback);
    // A very long line's table is not held by the thread for good.
    constexpr std::size_t kWnfKeepTableValues = std::size_t(1) << 20;
    if (kept.table.Held() > kWnfKeepTableValues)
        kept = WnfKept();
    return done;
}

} // namespace zr::proc
