#pragma once
// The frame of reference around a 3-D scene: the axis box (the extent
// widened by the expansion percentage), its tick values and their labels.
// The values are computed apart from GL (AxisLayout) and drawn by the view
// (DrawAxes) in model space with the scene origin subtracted.
#include "scene3d/core/Scene3DTypes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace zr::scene3d {

class C3DCamera;
struct C3DDisplaySettings;

// More ticks than this on one axis draw none: a custom interval tiny against
// the range would otherwise make millions of ticks every frame.
inline constexpr int kMaxAxisTicks = 1000;

// A step of the form candidate x 10^e giving at most maxCount ticks over the
// range between a and b (equal ends work on a +- 0.5), and the first
// multiple of it at or above the lower end. False, writing nothing, when
// no candidate fits or the ends are not finite.
bool ChooseAxisTickStep(double a, double b, int maxCount, double& first, double& step);

// Every origin + k * step (k integer) with lo <= value <= hi, ascending,
// found without stepping from far outside the range. Empty for a step that
// is not positive and when there would be more than kMaxAxisTicks.
void CollectAxisTicks(double lo, double hi, double origin, double step, std::vector<double>& out);

// A tick value as its label: `decimals` places (clamped to 0..15), no
// minus sign on a value that prints as zero.
QString AxisTickLabel(double value, int decimals);

// The axis box: every axis widened on both ends by percent / 100 of its
// extent.
D3DBox ExpandedAxisBox(const D3DBox& extent, double percent);

// Label and title pixel heights: the label size clamped to 1..30 and
// truncated, titles 1.2 times that, truncated.
int AxisLabelPixels(double axisLabelSize);
int AxisTitlePixels(double axisLabelSize);

// What the axis pass draws, for the given scene extent (already chosen by
// LockMaxRange). Without custom labels, the automatic starts and intervals
// are written back into `display` (the settings dialog shows them).
struct AxisLayout {
    D3DBox box;                                   // widened, world coordinates
    std::array<std::vector<double>, 3> ticks;     // collected (ends included)
    std::array<std::vector<double>, 3> drawn;     // strictly inside the box: marked and labelled
    std::array<QStringList, 3> labels;            // the labels of `drawn`
    int labelPixels = 1, titlePixels = 1;
};
AxisLayout ComputeAxisLayout(const D3DBox& extent, C3DDisplaySettings& display);

// The model-space directions a tick label of axis 0 (X), 1 (Y) or 2 (Z)
// lies along (baseline `right`, upright `up`) and its anchor, from the
// camera's inclination, declination and axis scales: X and Y labels lie
// in the ground plane turned to be read from the camera's side, Z labels
// stand upright facing the camera's declination.
struct AxisLabelFrame {
    double right[3] = {1, 0, 0};
    double up[3] = {0, 1, 0};
    int anchor = 3;
};
AxisLabelFrame AxisLabelFrameFor(int axis, const C3DCamera& camera);

} // namespace zr::scene3d
