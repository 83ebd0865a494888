#pragma once
// The "Compute" aids of the section grid dialog: the node spacing a node
// count gives over one line's horizontal and vertical extent. Display aids
// only; nothing they compute is stored. Pure computations on columns
// already read from the line.
#include <QString>

#include <optional>
#include <vector>

namespace zr::pseudo3d {

// Horizontal: the running plan distance from the first valid point (rows
// with a null X or Y skipped; `ys` empty: every row has `fixedY`), with
// `log` the logarithm of each distance to `base` (distances without one
// skipped). The text "%0.6f" of (largest - smallest) / count; nullopt when
// no distance counts or the count is not positive.
std::optional<QString> HorizontalSpacingText(const std::vector<double>& xs, const std::vector<double>& ys,
                                             double fixedY, bool log, double base, int count);

// Vertical: the first non-null value of each depth channel, raised by the
// topography of the same row when `topography` is given (a null one skips
// the channel), with `log` its logarithm to `base` (failures skipped). The
// text of (largest - smallest) / count; nullopt when no channel counts or
// the count is not positive.
std::optional<QString> VerticalSpacingText(const std::vector<std::vector<double>>& depthChannels,
                                           const std::vector<double>* topography, bool log, double base, int count);

} // namespace zr::pseudo3d
