// One-dimensional MT modelling: the layered-earth recursion against closed
// forms, the field-unit conversions against the tensor arithmetic the EDI
// import uses, rotation, the Bostick transform and the Occam inversion.
#include <gtest/gtest.h>

#include "libs/processing/NullValue.h"
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/em/MtModel.h"
#include "libs/processing/em/MtTensor.h"

#include <QString>

#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using zr::proc::em::kMu0;
using zr::proc::em::LayeredModel;
using Cx = std::complex<double>;

// Spaces count frequencies evenly in log scale, both ends included, in ascending order. For 25
// points from 1e-4 to 1e4 the exponent step is 1/24 of eight decades, so three points fall in each
// decade. count must be at least 2, because the exponent divides by count - 1.
std::vector<double> MtTestFrequencies(int count, double low, double high)
{
    std::vector<double> f(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        f[static_cast<std::size_t>(i)] = low * std::pow(high / low, static_cast<double>(i) / (count - 1));
    return f;
}

// Closed form in SI units, sqrt(iωμ0ρ). The principal root of a positive imaginary number has
// equal real and imaginary parts, which is why a half-space shows a phase of 45 degrees at every
// frequency.
Cx HalfSpaceImpedance(double rho, double frequency)
{
    const double omega = 2 * std::numbers::pi * frequency;
    return std::sqrt(Cx(0, omega * kMu0 * rho));
}

// Closed form for one layer over a half-space, in SI units. The limits help when checking a
// change: with h = 0 the tanh is 0 and the result is z2, and with a very thick top layer the tanh
// tends to 1, the sums cancel and the result is z1.
Cx TwoLayerImpedance(double rho1, double h, double rho2, double frequency)
{
    const double omega = 2 * std::numbers::pi * frequency;
    const Cx z1 = std::sqrt(Cx(0, omega * kMu0 * rho1));
    const Cx z2 = std::sqrt(Cx(0, omega * kMu0 * rho2));
    const Cx t = std::tanh(std::sqrt(Cx(0, omega * kMu0 / rho1)) * h);
    return z1 * (z2 + z1 * t) / (z1 + z2 * t);
}

TEST(MtModel, HalfSpaceAndTwoLayersMatchClosedForms)
{
    struct Case {
        double rho1, h, rho2;
    };
    // Resistive over conductive, conductive over resistive, a thin and a very
    // thick top layer (the recursion must not overflow).
    const Case cases[] = {{100, 500, 10}, {10, 200, 1000}, {1000, 1, 1}, {1, 1e6, 100}};
    for (double f : MtTestFrequencies(25, 1e-4, 1e4)) {
        // A model holds one thickness fewer than resistivities, since the last layer reaches down
        // without end. A half-space is therefore one resistivity and an empty thickness list.
        const LayeredModel half{{37.0}, {}};
        const Cx expected = HalfSpaceImpedance(37.0, f);
        // The tolerance is relative because |Z| grows with the square root of frequency and so
        // spans four decades over this sweep.
        EXPECT_LT(std::abs(zr::proc::em::MtImpedance1D(half, f) - expected), 1e-9 * std::abs(expected));
        for (const Case& c : cases) {
            const LayeredModel two{{c.rho1, c.rho2}, {c.h}};
            const Cx want = TwoLayerImpedance(c.rho1, c.h, c.rho2, f);
            // The hardest case is 1 ohm-m with h = 1e6 at 1e4 Hz: the real part of the tanh
            // argument is about 2e5, while exp overflows a double near 710. A recursion written
            // with growing exponentials would give NaN here.
            EXPECT_LT(std::abs(zr::proc::em::MtImpedance1D(two, f) - want), 1e-9 * std::abs(want))
                << "f=" << f << " rho1=" << c.rho1 << " h=" << c.h;
        }
    }
}

// Interfaces without a resistivity contrast must leave no trace in the response, whatever the
// thicknesses, including the zero-thickness layer in the list.
TEST(MtModel, HalfSpaceGivesItsResistivityAnd45Degrees)
{
    const std::vector<double> f = MtTestFrequencies(40, 1e-3, 1e3);
    std::vector<double> rhoa(f.size()), phase(f.size());
    // Ten layers of one resistivity are the half-space.
    const LayeredModel layered{std::vector<double>(10, 250.0), {5, 50, 0, 300, 1e3, 2e3, 1e4, 7, 1e5}};
    ASSERT_TRUE(zr::proc::em::MtForward1D(layered, f, rhoa, phase));
    for (std::size_t i = 0; i < f.size(); ++i) {
        EXPECT_NEAR(rhoa[i], 250.0, 1e-9 * 250.0);
        EXPECT_NEAR(phase[i], 45.0, 1e-9);
        const Cx half = HalfSpaceImpedance(250.0, f[i]);
        EXPECT_LT(std::abs(zr::proc::em::MtImpedance1D(layered, f[i]) - half), 1e-9 * std::abs(half));
    }
}

// Each refusal breaks one rule: resistivities are positive, thicknesses number one fewer than
// layers, outputs are as long as the frequency list, and frequencies are above zero.
TEST(MtModel, ForwardRefusesUnusableModels)
{
    const std::vector<double> f{1.0, 10.0};
    std::vector<double> rhoa(2), phase(2), shortOut(1);
    EXPECT_FALSE(zr::proc::em::MtForward1D(LayeredModel{{10, -1}, {5}}, f, rhoa, phase));
    EXPECT_FALSE(zr::proc::em::MtForward1D(LayeredModel{{10, 10}, {}}, f, rhoa, phase));
    EXPECT_FALSE(zr::proc::em::MtForward1D(LayeredModel{{10}, {}}, f, shortOut, phase));
    // One unusable frequency refuses the whole call, even though the second one is fine.
    EXPECT_FALSE(zr::proc::em::MtForward1D(LayeredModel{{10}, {}}, std::vector<double>{0.0, 1.0}, rhoa, phase));
    // MtImpedance1D has no success flag, so a model without layers is reported as NaN.
    EXPECT_TRUE(std::isnan(zr::proc::em::MtImpedance1D(LayeredModel{}, 1.0).real()));
}

TEST(MtModel, RhoPhaseRoundTripsAndAgreesWithTensorArithmetic)
{
    struct Case {
        double f, rho, phase;
    };
    // The -135 degree case lies in the third quadrant, where real and imaginary parts are both
    // negative. A phase taken from their ratio alone would come back as 45.
    const Case cases[] = {{1e-3, 1.0, 45.0}, {0.1, 250.0, 30.0}, {300.0, 12.5, 70.0}, {8.0, 4000.0, -135.0}};
    for (const Case& c : cases) {
        const Cx z = zr::proc::em::ImpedanceFromRhoPhase(c.f, c.rho, c.phase);
        double rho = 0, phase = 0;
        zr::proc::em::RhoPhaseFromImpedance(c.f, z, rho, phase);
        EXPECT_NEAR(rho, c.rho, 1e-12 * c.rho);
        EXPECT_NEAR(phase, c.phase, 1e-10);
        const EdiResistivityPhase landed = ApparentResistivityPhase(c.f, z, 0.0);
        EXPECT_NEAR(landed.rho, c.rho, 1e-12 * c.rho);
        EXPECT_NEAR(landed.phase, c.phase, 1e-10);
    }
    // The SI impedance of a half-space in field units carries its resistivity.
    const double f = 2.0;
    // The factor 1e-3 / μ0, about 796, turns SI impedance into field units, where |Z|² = 5fρ. Here
    // that is 5 * 2 * 80 = 800, so |Z| is about 28.3, and the conversion back must return 80.
    const Cx zField = HalfSpaceImpedance(80.0, f) * (1e-3 / kMu0);
    double rho = 0, phase = 0;
    zr::proc::em::RhoPhaseFromImpedance(f, zField, rho, phase);
    EXPECT_NEAR(rho, 80.0, 1e-9);
    EXPECT_NEAR(phase, 45.0, 1e-9);
}

TEST(MtModel, ErrorsFromVarianceMatchTensorBounds)
{
    const double f = 3.0;
    const Cx z = zr::proc::em::ImpedanceFromRhoPhase(f, 120.0, 52.0);
    const double variance = 0.0004 * std::norm(z); // δ = 2 %
    double rel = 0, phaseErr = 0;
    zr::proc::em::RhoPhaseErrorsFromVariance(z, variance, rel, phaseErr);
    // Apparent resistivity goes with |Z|², so a relative impedance error of 2 % doubles to 0.04.
    EXPECT_NEAR(rel, 0.04, 1e-12);
    const EdiResistivityPhase bounds = ApparentResistivityPhase(f, z, variance);
    EXPECT_NEAR(phaseErr, bounds.phaseMax - bounds.phase, 1e-9);
    // To first order the ρa bounds lie 2δ either side.
    EXPECT_NEAR((bounds.rhoMax - bounds.rhoMin) / (2 * bounds.rho), rel, 1e-3);
    // A null variance means the error is unknown, and the result must be null rather than a number
    // computed from the null marker.
    zr::proc::em::RhoPhaseErrorsFromVariance(z, zr::proc::kNullValue, rel, phaseErr);
    EXPECT_EQ(rel, zr::proc::kNullValue);
    // A zero impedance has no relative error, as the division by |Z| is undefined, so the answer
    // is null too.
    zr::proc::em::RhoPhaseErrorsFromVariance(Cx(0, 0), 1.0, rel, phaseErr);
    EXPECT_EQ(phaseErr, zr::proc::kNullValue);
}

TEST(MtModel, RotationReturnsAndKeepsOneDimensionalTensor)
{
    // The elements are ordered xx, xy, yx, yy. All four differ, so a swapped index or a wrong sign
    // shows up.
    const std::array<Cx, 4> z{Cx(0.3, -0.2), Cx(5.0, 4.0), Cx(-3.0, -2.5), Cx(0.1, 0.7)};
    for (double theta : {17.0, -60.0, 90.0, 233.0}) {
        const auto back = zr::proc::em::RotateImpedance(zr::proc::em::RotateImpedance(z, theta), -theta);
        for (int k = 0; k < 4; ++k)
            EXPECT_LT(std::abs(back[static_cast<std::size_t>(k)] - z[static_cast<std::size_t>(k)]), 1e-12);
        // A layered earth has a zero diagonal and xy = -yx. Such an antisymmetric 2x2 tensor
        // commutes with a rotation, so no angle may change it.
        const std::array<Cx, 4> oneD{Cx(0, 0), Cx(2.0, 1.5), Cx(-2.0, -1.5), Cx(0, 0)};
        const auto turned = zr::proc::em::RotateImpedance(oneD, theta);
        for (int k = 0; k < 4; ++k)
            EXPECT_LT(std::abs(turned[static_cast<std::size_t>(k)] - oneD[static_cast<std::size_t>(k)]), 1e-12);
    }
    // A quarter turn makes x the old y and y the old −x.
    const auto quarter = zr::proc::em::RotateImpedance(z, 90.0);
    // The sum vanishes when the new xy is the negated old yx: yx is -3 - 2.5i, so xy becomes 3 +
    // 2.5i. The next check expects the old yy in the xx place.
    EXPECT_LT(std::abs(quarter[1] + z[2]), 1e-12);
    EXPECT_LT(std::abs(quarter[0] - z[3]), 1e-12);
}

TEST(MtModel, BostickOfHalfSpaceAndSkippedSamples)
{
    const std::vector<double> f{0.01, 0.1, 1.0, 10.0, 100.0};
    const double null = zr::proc::kNullValue;
    const std::vector<double> rhoa{50, 50, null, 50, 50};
    // The -135 is a yx-style phase that counts as 45 after adding 180 degrees, so that sample is
    // kept. The 95 stays outside the range.
    const std::vector<double> phase{45, 45, 45, -135, 95};
    const auto points = zr::proc::em::NiblettBostick(f, rhoa, phase);
    ASSERT_EQ(points.size(), 3u); // the null and the phase outside 0..90° are skipped
    // Points come out from high to low frequency, that is from shallow to deep, although the input
    // ascends. 1 Hz and 100 Hz are the ones dropped.
    const double expectedFreq[] = {10.0, 0.1, 0.01};
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].resistivity, 50.0, 1e-9);
        // Depth is sqrt(ρ / (ωμ0)): for 50 ohm-m about 796 m at 10 Hz and about 25 km at 0.01 Hz.
        const double depth = std::sqrt(50.0 / expectedFreq[i] / (2 * std::numbers::pi * kMu0));
        EXPECT_NEAR(points[i].depth, depth, 1e-9 * depth);
    }
}

// Parallel arrays: one index is one frequency in all three, so reordering or extending one means
// doing the same to the others.
struct ThreeLayerData {
    std::vector<double> f, rhoa, phase;
};

// Makes noise-free data by forward modelling. The check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
ThreeLayerData MtThreeLayerSounding(const LayeredModel& model)
{
    ThreeLayerData d;
    d.f = MtTestFrequencies(40, 1e-3, 1e3);
    // MtForward1D fills the outputs but does not grow them, and it refuses ones that are too
    // short.
    d.rhoa.resize(d.f.size());
    d.phase.resize(d.f.size());
    EXPECT_TRUE(zr::proc::em::MtForward1D(model, d.f, d.rhoa, d.phase));
    return d;
}

// Walks down the interfaces until the depth lies above one. A depth exactly on an interface
// belongs to the layer below. With thicknesses 1000 and 9000, depth 3162 passes the first
// interface and is below 10000, so the second resistivity is returned.
double MtResistivityAt(const LayeredModel& model, double depth)
{
    double top = 0;
    for (std::size_t j = 0; j < model.thickness.size(); ++j) {
        if (depth < top + model.thickness[j])
            return model.resistivity[j];
        top += model.thickness[j];
    }
    // Anything below the deepest interface is in the half-space. The model needs at least one
    // resistivity for this to be valid.
    return model.resistivity.back();
}

TEST(MtModel, OccamRecoversThreeLayers)
{
    // Thick layers so that a smooth model can meet them at mid-depth.
    const LayeredModel truth{{100.0, 10.0, 100.0}, {1000.0, 9000.0}};
    const ThreeLayerData d = MtThreeLayerSounding(truth);
    zr::proc::em::OccamOptions options;
    options.layers = 30;
    options.firstDepth = 20;
    options.lastDepth = 100000;
    options.errorPercent = 2.0;
    zr::proc::em::OccamResult result;
    QString error;
    ASSERT_TRUE(zr::proc::em::OccamInvert1D(d.f, d.rhoa, d.phase, {}, {}, options, result, &error))
        << error.toStdString();
    EXPECT_TRUE(result.converged);
    // The small factor allows a misfit that meets the target only to within numerical tolerance.
    EXPECT_LE(result.misfit, options.targetMisfit * 1.0001);
    ASSERT_EQ(result.model.resistivity.size(), 30u);
    ASSERT_EQ(result.rhoaFit.size(), d.f.size());
    // Mid-depths on the logarithmic depth axis the layers are spaced on (the
    // half-space down to the deepest interface).
    for (double depth : {141.0, 3162.0, 31623.0}) {
        // The probes are geometric means of the bounding depths: sqrt(20 * 1000) is 141, sqrt(1000
        // * 10000) is 3162 and sqrt(10000 * 100000) is 31623. The wanted values are thus 100, 10
        // and 100, far from the interfaces that a smooth model blurs.
        const double want = MtResistivityAt(truth, depth);
        EXPECT_NEAR(MtResistivityAt(result.model, depth), want, 0.1 * want) << "depth " << depth;
    }
    // The fitted response is the model's response.
    std::vector<double> rhoa(d.f.size()), phase(d.f.size());
    ASSERT_TRUE(zr::proc::em::MtForward1D(result.model, d.f, rhoa, phase));
    // Near bit equality holds only if the stored fit belongs to the returned model and not to an
    // earlier iteration.
    EXPECT_DOUBLE_EQ(rhoa[7], result.rhoaFit[7]);
    EXPECT_DOUBLE_EQ(phase[7], result.phaseFit[7]);
}

TEST(MtModel, OccamUsesErrorArraysAndSkipsNulls)
{
    const LayeredModel truth{{100.0, 10.0, 300.0}, {1500.0, 6000.0}};
    ThreeLayerData d = MtThreeLayerSounding(truth);
    // The nulls sit at different indices, so each of the two samples lacks one quantity and still
    // has the other.
    d.rhoa[3] = zr::proc::kNullValue;
    d.phase[9] = zr::proc::kNullValue;
    // A wild ρa with a huge error barely counts.
    std::vector<double> rhoErr(d.f.size(), 0.02), phaseErr(d.f.size(), 0.6);
    // The value is off by 49 times itself, which is about 0.005 of an error of 1e4 but 2450 times
    // the 0.02 given to the other samples. If the error array were ignored, this sample would
    // dominate the fit.
    d.rhoa[20] *= 50.0;
    rhoErr[20] = 1e4;
    zr::proc::em::OccamOptions options;
    options.firstDepth = 20;
    options.lastDepth = 40000;
    zr::proc::em::OccamResult result;
    QString error;
    ASSERT_TRUE(zr::proc::em::OccamInvert1D(d.f, d.rhoa, d.phase, rhoErr, phaseErr, options, result, &error))
        << error.toStdString();
    EXPECT_TRUE(result.converged);
    // 4500 is the middle of the conductive layer, which runs from 1500 to 7500.
    EXPECT_NEAR(MtResistivityAt(result.model, 4500.0), 10.0, 1.5);
}

TEST(MtModel, OccamTakesFrequenciesHighToLowAndNullFrequencies)
{
    // As a sounding file lists them, in an array wider than the sounding.
    const LayeredModel truth{{100.0, 10.0, 100.0}, {1000.0, 9000.0}};
    const ThreeLayerData up = MtThreeLayerSounding(truth);
    // All three arrays are reversed together, so each value stays with its frequency.
    ThreeLayerData down{{up.f.rbegin(), up.f.rend()}, {up.rhoa.rbegin(), up.rhoa.rend()},
                        {up.phase.rbegin(), up.phase.rend()}};
    const double null = zr::proc::kNullValue;
    down.f.push_back(null);
    down.rhoa.push_back(null);
    down.phase.push_back(null);
    zr::proc::em::OccamOptions options;
    options.lastDepth = 100000;
    zr::proc::em::OccamResult forward, backward;
    QString error;
    ASSERT_TRUE(zr::proc::em::OccamInvert1D(up.f, up.rhoa, up.phase, {}, {}, options, forward, &error));
    ASSERT_TRUE(zr::proc::em::OccamInvert1D(down.f, down.rhoa, down.phase, {}, {}, options, backward, &error))
        << error.toStdString();
    ASSERT_EQ(backward.rhoaFit.size(), down.f.size());
    // Fit arrays keep the length and order of the input, with null where the frequency is null.
    EXPECT_EQ(backward.rhoaFit.back(), null);
    EXPECT_EQ(backward.phaseFit.back(), null);
    EXPECT_NEAR(backward.misfit, forward.misfit, 1e-9);
    // Compared with a tolerance because reversing the data changes the order of summation and
    // hence the rounding.
    for (std::size_t j = 0; j < forward.model.resistivity.size(); ++j)
        EXPECT_NEAR(backward.model.resistivity[j], forward.model.resistivity[j], 1e-6 * forward.model.resistivity[j]);
    // Index 0 of the reversed run is the highest frequency, which is the last one of the ascending
    // run.
    EXPECT_NEAR(backward.rhoaFit[0], forward.rhoaFit.back(), 1e-9 * forward.rhoaFit.back());
}

TEST(MtModel, OccamRefusesBadInput)
{
    const std::vector<double> f{1.0, 10.0, 100.0};
    const std::vector<double> rho{10.0, 10.0, 10.0}, phase{45.0, 45.0, 45.0};
    const double null = zr::proc::kNullValue;
    zr::proc::em::OccamOptions options;
    zr::proc::em::OccamResult result;
    QString error;
    // 1, 100, 10 is neither ascending nor descending. Either direction is accepted, but not a mix.
    EXPECT_FALSE(zr::proc::em::OccamInvert1D(std::vector<double>{1.0, 100.0, 10.0}, rho, phase, {}, {}, options,
                                             result, &error));
    // The test looks for a word of the message, so rewording that text in the inversion can break
    // it.
    EXPECT_TRUE(error.contains(QStringLiteral("increasing")));
    // Cleared before each further call, since a message left from the previous refusal would
    // satisfy the next check.
    error.clear();
    // A repeated frequency is refused as well: the order must be strict.
    EXPECT_FALSE(zr::proc::em::OccamInvert1D(std::vector<double>{1.0, 1.0, 10.0}, rho, phase, {}, {}, options,
                                             result, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    const std::vector<double> nulls{null, null, null};
    EXPECT_FALSE(zr::proc::em::OccamInvert1D(f, nulls, nulls, {}, {}, options, result, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("valid")));
    error.clear();
    // One phase for three frequencies: the arrays must match in length.
    EXPECT_FALSE(zr::proc::em::OccamInvert1D(f, rho, std::vector<double>{45.0}, {}, {}, options, result, &error));
    EXPECT_FALSE(error.isEmpty());
    zr::proc::em::OccamOptions bad;
    // The layer depths must run downwards, so a last depth above the first is refused.
    bad.firstDepth = 100;
    bad.lastDepth = 10;
    error.clear();
    EXPECT_FALSE(zr::proc::em::OccamInvert1D(f, rho, phase, {}, {}, bad, result, &error));
    EXPECT_FALSE(error.isEmpty());
    // A cancel set before the run stops it.
    std::atomic<bool> cancel{true};
    zr::proc::ProcessingFeedback feedback;
    // The feedback holds only a pointer to the flag, so the flag must outlive the run.
    feedback.cancel = &cancel;
    error.clear();
    // Cancelling is reported like a failure, with false and a message, so a caller that must tell
    // them apart has to look at its own flag.
    EXPECT_FALSE(zr::proc::em::OccamInvert1D(f, rho, phase, {}, {}, options, result, &error, feedback));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
