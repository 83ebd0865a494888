#pragma once
// Levelling from crossovers: corrections per track that make lines and ties
// agree where they cross, and the figures that judge a survey's levels.
//
// A correction is added to a track's values: corrected = value + constant
// (+ slope * s, s the time or distance along the track for a trend). A
// crossover's difference is line - tie, so after levelling it becomes
// difference + c_line(at the crossing) - c_tie(at the crossing).
#include "libs/processing/ProcessingFeedback.h"
#include "libs/processing/levelling/Crossovers.h"

#include <QString>

#include <span>
#include <vector>

namespace zr::proc {

// The track list levelling reports on: every track, crossed or not.
struct LevelTrackInfo {
    int id = 0;
    bool tie = false;
};

enum class LevelTrend {
    None,     // one constant per track
    Time,     // constant + slope * time (seconds) at the crossing
    Distance, // constant + slope * distance along the track at the crossing
};

struct TrackCorrection {
    int id = 0;
    bool tie = false;
    double constant = 0;
    // Per second or per distance unit; 0 without a trend.
    double slope = 0;
    // Crossings that entered the solution.
    int crossings = 0;
    // False for a track without crossings (left unchanged) or held (the
    // datum, or ties in median levelling's first pass).
    bool adjusted = false;
    // The correction at time or distance s.
    double At(double s) const { return constant + slope * s; }
};

// Median levelling: each line's constant is minus the median of its
// crossover differences with ties, so one wild crossing cannot move a line.
// The ties are held. With `iterations` > 1 every further iteration moves
// the ties by the median of their corrected differences (their mean move
// taken out, so the tie network keeps its level), then the lines again.
// Crossings between two lines or two ties are not used. One row per entry of
// `tracks`, in its order. False with `error` for a crossover naming an
// unknown track, no usable crossing at all or a non-positive iteration
// count.
bool MedianLevelling(std::span<const LevelTrackInfo> tracks, std::span<const Crossover> crossovers, int iterations,
                     std::vector<TrackCorrection>& out, QString* error = nullptr);

// How the solution's free level is fixed.
enum class LevelDatum {
    // The datum track's correction is zero.
    Track,
    // After solving with the datum track held, the constants are shifted by
    // their mean over the crossed tracks so that they sum to zero: the level
    // a least-squares fit of offsets with no track held reports (its offsets
    // are these constants with the sign turned).
    ZeroSum,
};

struct SystemLevellingOptions {
    LevelTrend trend = LevelTrend::None;
    // With a trend, ties get one too; by default they keep a constant, since
    // trends on both lines and ties of a grid leave a tilt of the whole
    // survey undetermined (a plane fits every crossing).
    bool tieTrends = false;
    int datumId = 0;
    LevelDatum datum = LevelDatum::Track;
    // One weight per crossover (positive), or empty for equal weights.
    std::span<const double> weights;
};

// System levelling: the weighted least squares of one constant (and a
// slope) per track minimising Σ w (c_line − c_tie + difference)², the
// datum track held. Sparse normal equations by a sparse Cholesky
// factorisation. A track without crossings is left unchanged (adjusted
// false, crossings 0); a trend needs two crossings at different times or
// distances, else that track gets a constant only (ties get constants
// unless `tieTrends`). False with `error` when no track crosses another,
// the datum is unknown or has no crossings, a crossover names an unknown
// track, a weight is not positive, a crossing lacks the time or distance its
// trend needs, or some crossed tracks are not linked to the datum through
// crossings (their level would be arbitrary).
bool SystemLevelling(std::span<const LevelTrackInfo> tracks, std::span<const Crossover> crossovers,
                     const SystemLevellingOptions& options, std::vector<TrackCorrection>& out,
                     QString* error = nullptr, const ProcessingFeedback* feedback = nullptr);

// The root mean square of the crossover differences, before levelling
// (empty corrections) or after it (each difference + c_line − c_tie, a
// trend's s taken as the options' trend says). Nulls are skipped; 0 when
// nothing is left.
double CrossoverRms(std::span<const Crossover> crossovers);
double CrossoverRms(std::span<const Crossover> crossovers, std::span<const TrackCorrection> corrections,
                    LevelTrend trend = LevelTrend::None);

// Adds a correction to a track: out = value + correction.At(s), s being the
// track's time or distance (ignored without a slope); null where value (or a
// needed s) is null. False when sizes differ (`s` may be empty without a
// slope). `out` may be `value`.
bool ApplyCorrection(std::span<const double> value, std::span<const double> s, const TrackCorrection& correction,
                     std::span<double> out);

// A control point on a line: its distance along the line and the value the
// line must read there.
struct ControlPoint {
    double distance = 0;
    double value = 0;
};

// Point levelling: the line is brought to its control values. With one
// control point the whole line moves by a constant; with several the
// correction is linear in distance between neighbouring control points and
// constant beyond the first and the last. The line's value at a control
// point is linear between its bracketing valid samples. Control points at
// the same distance (readings taken while standing still) count as one, at
// the mean of their values. False with `error` when sizes differ, there is
// no control point, or a control point lies outside the line's valid
// samples or in a gap. Near linear in samples plus control points, so every
// sample may be a control.
bool PointLevelling(std::span<const double> distance, std::span<const double> value,
                    std::span<const ControlPoint> controls, std::span<double> out, QString* error = nullptr);

// Repeat-line accuracy ε = √(Σδ²/(m(n − 1))): n repeats of the same m
// points, δ each repeat's difference from the mean of the repeats at a
// point. Points where any repeat is null are left out (m counts the others).
// False with `error` for fewer than two repeats, repeats of different
// lengths or no point read by every repeat.
bool RepeatLineAccuracy(std::span<const std::span<const double>> repeats, double& epsilon, int* points = nullptr,
                        QString* error = nullptr);

} // namespace zr::proc
