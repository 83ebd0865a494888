#pragma once
// One-dimensional magnetotelluric modelling: the surface impedance of a
// layered earth, apparent resistivity and phase in field units, tensor
// rotation, the Niblett–Bostick resistivity–depth transform and an Occam
// inversion on fixed layers. Pure double-precision code, reentrant: stations
// can be worked in parallel by the caller.
#include "libs/processing/ProcessingFeedback.h"

#include <QString>

#include <array>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

namespace zr::proc::em {

// n resistivities (ohm·m) and n-1 thicknesses (m); the last layer is the
// half-space below.
struct LayeredModel {
    std::vector<double> resistivity;
    std::vector<double> thickness;
};

constexpr double kMu0 = 4e-7 * std::numbers::pi;

// SI impedance E/H (ohm) at the surface of `model`, Wait's recursion, stable
// for any thickness and frequency (Hz).
std::complex<double> MtImpedance1D(const LayeredModel& model, double frequency);

// ρa = |Z|²/(ωμ0) and φ = arg Z in degrees, per frequency (out spans sized as
// frequencies). False when the model or a frequency is not usable.
bool MtForward1D(const LayeredModel& model, std::span<const double> frequencies, std::span<double> rhoa,
                 std::span<double> phaseDeg);

// Field units (mV/km)/nT ↔ SI ohm: E in mV/km is 1e-6 V/m, B in nT is 1e-9 T
// and H = B/μ0, so Z_field = Z_SI · 1e-3/μ0 (≈ 795.8 Z_SI) and
// ρa = 0.2 T |Z_field|² (T the period in s).
std::complex<double> ImpedanceFromRhoPhase(double frequency, double rhoa, double phaseDeg); // field units
void RhoPhaseFromImpedance(double frequency, std::complex<double> zField, double& rhoa, double& phaseDeg);

// The errors OccamInvert1D takes, from the variance of an impedance in field
// units (what the MT database's error arrays hold): δ = √variance / |Z|,
// relative ρa error 2δ and phase error atan δ in degrees (the bounds the
// tensor arithmetic gives). Null for a null, negative or non-finite variance
// or a zero impedance.
void RhoPhaseErrorsFromVariance(std::complex<double> zField, double variance, double& rhoaRelative,
                                double& phaseDeg);

// Rotation Z' = R Z Rᵀ by θ degrees clockwise from north (as the import's
// rotations); elements in the order xx, xy, yx, yy.
std::array<std::complex<double>, 4> RotateImpedance(const std::array<std::complex<double>, 4>& zxxXyYxYy,
                                                    double thetaDeg);

struct BostickPoint {
    double depth = 0, resistivity = 0;
};

// Niblett–Bostick: depth √(ρa T/(2πμ0)), ρ = ρa (π/(2φ) − 1) (φ in radians);
// nulls and invalid samples are skipped.
std::vector<BostickPoint> NiblettBostick(std::span<const double> frequencies, std::span<const double> rhoa,
                                         std::span<const double> phaseDeg);

struct OccamOptions {
    int layers = 30;
    double firstDepth = 10, lastDepth = 10000;
    double targetMisfit = 1.0;
    double errorPercent = 5.0;
    int maxIterations = 30;
    double startResistivity = 100;
};

struct OccamResult {
    LayeredModel model;
    std::vector<double> rhoaFit, phaseFit;
    double misfit = 0;
    int iterations = 0;
    bool converged = false;
};

// Occam (Constable, Parker & Constable 1987) on fixed log-spaced layer tops
// firstDepth..lastDepth, log10 ρ, first-difference roughness, μ by line search
// to reach the target RMS misfit (else the smallest misfit); data: log10 ρa
// and φ with errors from rhoaErr/phaseErr (relative / degrees; empty →
// errorPercent), Jacobian by finite differences. Frequencies may run either
// way (sounding files list them high to low); a null frequency holds no
// sample and gets null fits. A phase below 0 (the yx element's third
// quadrant) is taken plus 180°. False with `error` for frequencies neither
// increasing nor decreasing, arrays of other lengths, bad settings, no valid
// sample or a cancel.
bool OccamInvert1D(std::span<const double> frequencies, std::span<const double> rhoa,
                   std::span<const double> phaseDeg, std::span<const double> rhoaErr,
                   std::span<const double> phaseErr, const OccamOptions& options, OccamResult& out,
                   QString* error = nullptr, const ProcessingFeedback& feedback = {});

} // namespace zr::proc::em
