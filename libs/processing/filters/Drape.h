#pragma once
// Drape correction: a potential-field profile observed on an uneven track,
// reduced to a level line through equivalent sources (Dampney 1969).
//
// Per run of valid samples (value, height and distance valid), one 2-D line
// source sits under each sample, `sourceDepth` below the lower of the track
// and the level line there, so the level line always passes above the
// sources. A source at (x_j, z_j) adds m_j·(z − z_j)/((x − x_j)² + (z − z_j)²)
// at (x, z): a line mass's attraction, the Poisson kernel of the half-plane
// above it, whose sums represent any field harmonic above the sources. With a
// straight line a + b·x (harmonic, the same on any level) for the regional
// part, the amplitudes are fitted to the observations at their heights by
// damped least squares: (AᵀA + μI)m = Aᵀd, μ = damping · trace(AᵀA)/n,
// the trend terms undamped; the fitted sources then give the field on the
// level line.
//
// Long runs are solved in overlapping blocks, so the cost grows linearly
// with the run: the run is split evenly into cores of about `blockSamples`
// samples, each solved with `marginSamples` more on either side. A block's
// results count fully over its core and fade linearly to nothing over the
// first third of each margin; the rest of the margin, bent by the sources
// missing beyond the block, is fitted but not used. Blocks are solved in
// parallel; the result does not depend on the thread count. A line that
// stops where the field is still strong has no sources beyond its ends:
// the reduction is exact only where the line runs on well past the anomaly.
#include "libs/processing/ProcessingFeedback.h"

#include <cstddef>
#include <span>

namespace zr::proc {

struct DrapeOptions {
    // Metres below the track (or the level line, whichever is lower) of the
    // equivalent sources. 0 or less: twice the run's mean spacing.
    double sourceDepth = 0;
    // The height of the level line, in the units of the heights.
    double levelHeight = 0;
    // μ relative to the mean diagonal of AᵀA: larger values fit less and
    // smooth more.
    double damping = 1e-3;
    int blockSamples = 200;
    int marginSamples = 100;
    // Runs with fewer valid samples are left null.
    int minimumSamples = 3;
    // Null gaps of at most this many samples between two valid samples are
    // bridged (position, height and value interpolated linearly by index),
    // joining the runs on either side; the bridged samples get levelled
    // values. 0: every null splits the line.
    int gapSamples = 0;
    int threads = 0;
};

struct DrapeStatistics {
    // Samples fitted and the root mean square of (fitted − observed) over them.
    std::size_t samples = 0;
    double sumSquares = 0;
    double Rms() const;
};

// Reduces `values` observed at `heights` along `distance` to the level line;
// `out` (same size) is null where no run covers a sample. Adds to `stats`
// when given. False (out untouched) when the sizes differ, the distance goes
// back within a run, or the run was cancelled.
bool DrapeToLevel(std::span<const double> distance, std::span<const double> heights, std::span<const double> values,
                  const DrapeOptions& options, std::span<double> out, DrapeStatistics* stats = nullptr,
                  const ProcessingFeedback& feedback = {});

} // namespace zr::proc
