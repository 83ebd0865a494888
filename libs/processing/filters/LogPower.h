#pragma once
// The log power spectrum of profiles, depths from straight-line segments of
// it (Spector & Grant 1970), and the matched filter that splits a profile
// into the parts of two source ensembles (Syberg 1972).
//
// A spectrum is made per run of valid samples through the wavenumber frame's
// runs (even resampling along distance, linear trend removed), each run
// tapered by a cosine at both ends and padded with zeros, transformed, its
// periodogram |F(k)|²·spacing/N collected into wavenumber bins shared by
// every run and line, and the mean power of each bin taken as ln P. For an
// ensemble of sources at depth z the power falls as e^(−2zk) (k in radians
// per metre), so a segment's slope s gives z = −s/2.
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/filters/WavenumberFrame.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zr::proc {

// Collects the periodograms of runs into common bins and gives ln P.
class PowerSpectrumAccumulator {
public:
    // Bins of width `binWidth` (radians per metre): bin b holds the
    // wavenumbers in [b·w, (b + 1)·w). 0 (or less): the width is taken from
    // the first run added, SpectrumBinWidth of its spacing and of the
    // longest run of its line, so lines added in the same order always give
    // the same bins.
    explicit PowerSpectrumAccumulator(double binWidth = 0);

    // Adds the runs of one line (`distance` in metres, empty: `options`'
    // default spacing by index). False when the sizes differ or the distance
    // goes back within a run (nothing added then).
    bool AddLine(std::span<const double> distance, std::span<const double> values,
                 const WavenumberFrameOptions& options = {});
    // Adds one run's detrended, evenly spaced samples.
    void AddRun(std::span<const double> even, double spacing);

    int Runs() const { return m_runs; }
    double BinWidth() const { return m_width; }
    std::size_t BinCount() const { return m_sum.size(); }

    // The bins holding at least one wavenumber other than 0: their mean
    // wavenumber and the natural log of their mean power.
    struct Point {
        double k = 0;
        double lnP = 0;
    };
    std::vector<Point> Spectrum() const;

private:
    double m_width = 0;
    std::vector<double> m_sum, m_kSum;
    std::vector<std::size_t> m_count;
    int m_runs = 0;
};

// The bin width for a run of `samples` samples `spacing` metres apart: its
// own resolution 2π/(samples·spacing), so each bin of it holds about one
// wavenumber of the padded transform.
double SpectrumBinWidth(double spacing, std::size_t samples);

// A straight line fitted to ln P over kMin ≤ k ≤ kMax (radians per metre).
struct SpectrumSegment {
    double kMin = 0;
    double kMax = 0;
    // The fit: ln P ≈ intercept + slope·k.
    double intercept = 0;
    double slope = 0;
    // −slope / 2, metres.
    double depth = 0;
    int points = 0;
    bool valid = false; // at least two points at different k
};

SpectrumSegment FitSpectrumSegment(std::span<const PowerSpectrumAccumulator::Point> spectrum, double kMin,
                                   double kMax);

// The two-ensemble model of a matched filter: power A·e^(−2zk) for each, A
// and z from the deep and shallow segments (A = e^intercept).
struct MatchedFilterModel {
    double deepDepth = 0, deepLnA = 0;
    double shallowDepth = 0, shallowLnA = 0;
};

// The model of two fitted segments; false when either is not valid, a depth
// is not above 0 or the deep depth is not the greater.
bool MakeMatchedFilterModel(const SpectrumSegment& deep, const SpectrumSegment& shallow, MatchedFilterModel& model);

// The deep part's response in amplitude form:
//   H(k) = a_d·e^(−z_d·k) / (a_d·e^(−z_d·k) + a_s·e^(−z_s·k)),  a = √A,
// which passes exactly the deep part of two superposed sources whose
// amplitude spectra are those of the model; the shallow response is 1 − H.
// H(0) is taken as 1, so the regional keeps the line's mean and trend.
double MatchedDeepResponse(const MatchedFilterModel& model, double k);

// Splits `in` along `distance` into the regional (deep) part and the
// residual (in − regional); outputs null where no run covers a sample. False
// (outputs untouched) as ApplyWavenumberResponse.
bool MatchedFilter(std::span<const double> distance, std::span<const double> in, const MatchedFilterModel& model,
                   const WavenumberFrameOptions& options, std::span<double> regional, std::span<double> residual,
                   const ProcessingFeedback& feedback = {});

} // namespace zr::proc
