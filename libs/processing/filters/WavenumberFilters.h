#pragma once
// The wavenumber-domain profile filters: each one a response H(k) multiplied
// into the spectrum of a line by the wavenumber frame (WavenumberFrame.h).
//
// Wavenumbers k are angular (radians per metre) along the line; a cut-off is
// given as a wavelength λ, k = 2π/λ. The spectrum convention is the frame's:
// F(k) = Σ f(s)·e^(−iks), so d/ds is ik and the field's vertical derivative
// (downward positive) is |k|.
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/filters/WavenumberFrame.h"

#include <span>

namespace zr::proc {

enum class WavenumberFilterKind {
    LowPass,              // ideal / cosine roll-off, or Butterworth of an order
    HighPass,             // 1 − the low-pass of the same cut-off
    BandPass,             // low-pass at the short wavelength × high-pass at the long one
    Continuation,         // upward e^(−|k|h); downward regularised
    ReductionToPole,      // 2-D sources of a strike, induced magnetisation
    HorizontalDerivative, // ik
    VerticalDerivative,   // |k|^n
    PseudoGravity,        // Poisson's relation for 2-D sources
    HorizontalComponent,  // the anomalous field's component along the profile
    VerticalComponent,    // the anomalous field's vertical component
    Blackman,             // Blackman-window low-pass
};

struct WavenumberFilterParams {
    WavenumberFilterKind kind = WavenumberFilterKind::Continuation;
    // Low-pass, high-pass, Blackman: the cut-off wavelength, m.
    double cutoffWavelength = 1000.0;
    // Band-pass: wavelengths kept lie between these, m (long > short).
    double longWavelength = 2000.0;
    double shortWavelength = 200.0;
    // Ideal and cosine roll-off passes: the width of the cosine transition as
    // a fraction of the cut-off wavenumber, centred on it (0: ideal).
    double rolloff = 0.0;
    // Butterworth order of the low-pass (0: ideal / cosine) and of the
    // regularising low-pass of downward continuation (≥ 1).
    int butterworthOrder = 0;
    // Continuation: height change, m; positive upward, negative downward.
    double height = 100.0;
    // Downward continuation: the regularising low-pass's cut-off wavelength, m.
    double downwardCutoffWavelength = 0.0;
    // Vertical derivative: order n of |k|^n (0 < n ≤ 4).
    double derivativeOrder = 1.0;
    // The geomagnetic field (and induced magnetisation): degrees, inclination
    // down positive, declination east of north.
    double inclination = 90.0;
    double declination = 0.0;
    // Strike of the 2-D sources and the profile's direction, both azimuths in
    // degrees clockwise from north (+Y).
    double strike = 0.0;
    double profileAzimuth = 90.0;
    // Pseudogravity: density contrast over susceptibility (kg/m³ per SI unit)
    // and the field's intensity, nT.
    double densityPerSusceptibility = 10000.0;
    double fieldIntensity = 50000.0;

    bool operator==(const WavenumberFilterParams&) const = default;
};

// Why parameters cannot make a response.
enum class WavenumberFilterProblem {
    None,
    BadWavelength,      // a wavelength not above 0 (or band-pass long ≤ short)
    BadRolloff,         // roll-off outside [0, 1]
    BadOrder,           // Butterworth order outside 1..16 where one is needed
    BadHeight,          // not finite
    BadDerivativeOrder, // outside (0, 4]
    BadAngle,           // inclination outside [−90, 90], angles not finite
    FieldAlongStrike,   // field horizontal and along the strike: no 2-D response
    BadPseudoGravity,   // ratio or intensity not above 0
};

WavenumberFilterProblem CheckWavenumberFilterParams(const WavenumberFilterParams& params);

// The response of `params` (empty when CheckWavenumberFilterParams finds a
// problem). Responses with H(0) = 1 pass the line's linear trend unchanged.
WavenumberResponse MakeWavenumberResponse(const WavenumberFilterParams& params);

// How the removed linear trend comes back: unchanged through filters that
// pass the mean (passes, continuation, reduction to the pole, the vertical
// component), as its slope through the horizontal derivative, not at all
// through the others.
TrendRestore TrendRestoreOf(WavenumberFilterKind kind);

// The default cut-off wavelength of the low-pass that regularises downward
// continuation by `depth` (> 0) of samples `spacing` apart: the wavelength at
// which the continuation's gain e^(k·depth) reaches 100 (40 dB), and no
// shorter than four samples.
double DefaultDownwardCutoff(double spacing, double depth);

// Filters one line: `distance` along it (empty: samples evenly spaced by
// options.defaultSpacing), `in` its values, `out` (same size) the filtered
// values, null where no run of valid samples covers them. False when the
// parameters cannot make a response, the sizes differ, the distance goes
// back within a run, or the run was cancelled.
bool FilterProfileWavenumber(std::span<const double> distance, std::span<const double> in,
                             const WavenumberFilterParams& params, const WavenumberFrameOptions& options,
                             std::span<double> out, const ProcessingFeedback& feedback = {});

} // namespace zr::proc
