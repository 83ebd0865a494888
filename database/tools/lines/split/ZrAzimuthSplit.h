#pragma once
// How "Split by Azimuth" reads a line: the direction of a step, the azimuth
// entry it matches, the turn-back rule and the cut points of one line. Pure
// functions over coordinate arrays; the dialog and the database work build
// on them.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One azimuth entry: azimuth and allowable error in degrees, then four closed
// direction intervals (lower, upper) filled by FillAzimuthIntervals.
struct saLineAngle {
    double azimuth = 0.0;
    double error = 0.0;
    double interval[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

namespace zrazimuth {

// "%f" without its trailing zeros and then without a trailing point:
// 30.5, 45, 0.
QString NumberText(double value);
// The opposite direction of v as the list dialog shows it: v - 180 above 180,
// else v + 180; 360 shows as 0.
double OppositeDirection(double v);
// An entered azimuth as the list keeps it: 360 becomes 0, 180 and more lose 180.
double ReduceEnteredAzimuth(double a);
// The list's text in the tool dialog: "(30-210),(100-280)"; "" for none.
QString AzimuthListText(const std::vector<saLineAngle>& list);

// Fills the four intervals of every entry from its azimuth (reduced by 180
// when it is 180 or more) and error: [a-e, a+e], [a+180-e, a+180+e],
// [a-180-e, a-180+e], [a+360-e, a+360+e].
void FillAzimuthIntervals(std::vector<saLineAngle>& list);

// Direction in degrees, clockwise from +Y, of the vector from point q back
// to point p. False (no direction) for two points at the very same place
// after the 1e-13 nudge of dx, and for a point without coordinates (X or Y
// missing) or with coordinates that are not finite.
bool StepDirection(double xp, double yp, double xq, double yq, double& direction);

// The index of the entry whose intervals hold `direction` (bounds included);
// several: the one whose azimuth folded into (0, 180] is nearest to the
// folded direction, the earlier on a tie; -1 when none.
int ClassifyAzimuth(const std::vector<saLineAngle>& list, double direction);

// The turn-back rule over a segment: `reference` is the direction of the
// segment's last matching step. A matching step within 45 degrees of the
// reverse of the reference gets class F + N and leaves the reference; any
// other matching step gets F and becomes the reference; a step matching
// nothing gets -1.
class AzimuthClassifier {
public:
    explicit AzimuthClassifier(const std::vector<saLineAngle>& list) : m_list(list) {}
    // Opens a segment: its reference becomes `direction`.
    void Open(double direction) { m_reference = direction; }
    int Classify(double direction);
    double Reference() const { return m_reference; }

private:
    const std::vector<saLineAngle>& m_list;
    double m_reference = 0.0;
};

// A run of consecutive points [first, last] that becomes a new line.
struct AzimuthPiece {
    int first = 0;
    int last = 0;
    bool operator==(const AzimuthPiece&) const = default;
};

// The pieces of one line of `count` points with coordinates x, y (the list's
// intervals filled), coarse steps over `decimate` points (at least 1).
// `dropDeviating`: segments of class -1 are not kept. A line on which no step
// is evaluated is one piece. `step` (optional) is called with the point
// reached every 65,536 points; when it answers false the search stops and
// nothing is returned.
std::optional<std::vector<AzimuthPiece>> FindAzimuthPieces(const double* x, const double* y, int count,
                                                            int decimate, const std::vector<saLineAngle>& list,
                                                            bool dropDeviating,
                                                            const std::function<bool(int)>& step = {});

} // namespace zrazimuth
