#pragma once
// Cell sizes of a section grid proposed from the data of one survey line,
// and the node count and cell size kept in step while the user types. Pure
// computations on values already read from the line: the section gridding
// dialogs feed them and write the texts they return into their edits.
#include <QString>

#include <optional>
#include <vector>

struct GridingParam;

namespace zr::section {

// The line database's null value.
inline constexpr double kSpacingNullValue = 4294967295.0;

// Without a typed node count the horizontal direction gets a third of the
// stations, never fewer than this many nodes; the vertical always this many.
inline constexpr int kDefaultNodeCount = 50;

// What a computation writes: the extent it found, the node count it used
// and the texts of the spacing ("%0.6f") and count ("%d") edits.
struct AxisSpacing {
    double range = 0.0;
    int count = 0;
    QString spacingText;
    QString countText;
};

// A station of a line in survey coordinates.
struct SpacingStation {
    double x = 0.0;
    double y = 0.0;
};

// The stations of a line in row order: rows whose x or y is null are
// skipped and a station that repeats an earlier (x, y) exactly counts once.
// ys empty: every station has the y fixedY. A row without y (ys shorter
// than xs) is skipped.
std::vector<SpacingStation> CollectSpacingStations(const std::vector<double>& xs, const std::vector<double>& ys,
                                                   double fixedY);

// The stations' positions along the line where the section grid places
// them: each distance on the line's axis plus the start offset, which is the
// negated distance of the start station for start option 0 (the line begins
// at 0) and the centre's x for options 1 and 2. A start index outside the
// distances counts as offset 0 for option 0.
std::vector<double> HorizontalPositions(const std::vector<double>& distances, int startIndex, double centreX,
                                        int startOption);

// The node count a typed count gives: the leading integer of a number of at
// least 2 (a grid needs two nodes to have a cell); nullopt otherwise.
std::optional<int> TypedNodeCount(const QString& countText);

// Horizontal computation over the stations' positions along the line (their
// distances on the line's axis plus the start offset). With log the
// logarithm to base replaces each position and positions without one are
// dropped. The node count is the typed one, else a third of the positions
// kept (at least kDefaultNodeCount). No position kept: the extent is 1.
AxisSpacing ComputeHorizontalSpacing(const std::vector<double>& positions, bool log, double base,
                                     const QString& countText);

// The vertical channels of a line for the vertical computation: each depth
// channel's values by row, and the topographic channel's (empty: none).
struct VerticalSpacingInput {
    std::vector<std::vector<double>> depthChannels;
    std::vector<double> topography;
    bool log = false;
    double base = 10.0;
    // 0 a regular array (plain logarithm), 1 a depth array (signed one).
    int axisType = 0;
};

// Vertical computation: every non-null depth value, raised by the
// topography of its row when there is one (rows with a null topography
// skipped), optionally replaced by its logarithm. nullopt when no value is
// left: the caller tells the user and shows a spacing of "0".
std::optional<AxisSpacing> ComputeVerticalSpacing(const VerticalSpacingInput& input, const QString& countText);

// The text the partner edit gets when the spacing edit loses the focus: the
// node count that spacing gives over range. nullopt (the partner keeps its
// text) before the direction was computed (range not positive), for a text
// that is not a number, for a spacing that is not positive, or for a count
// beyond the int range.
std::optional<QString> CountTextForSpacing(double range, const QString& spacingText);

// The same for the count edit: the spacing that count gives over range.
// nullopt for a count below 2 (no cell between the nodes).
std::optional<QString> SpacingTextForCount(double range, const QString& countText);

// Default search radius of the gridding: the diagonal of the two extents,
// rounded up to a whole number when it exceeds 1.
double DefaultSearchRadius(double xRange, double yRange);

// After a computation of one direction: when either radius is still unset
// (0) and the other direction's extent is known (positive), both radii get
// the default. True when they were set.
bool ApplyDefaultRadii(GridingParam& param, double xRange, double yRange, bool horizontalComputed);

} // namespace zr::section
