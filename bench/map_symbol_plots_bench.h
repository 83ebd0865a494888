#pragma once
// The parts of the profile and symbol-map benchmark. Each returns its ratio
// (our time over the peer's), or -1 when it could not be measured (it then
// says why on stderr); `folder` is the benchmark's scratch folder. Every part
// writes its databases with the engine.
#include <QString>

namespace symbolbench {

// (a) On a freshly opened database of 500 lines x 20,000 points, the stacked
// profile dialog's scale and baseline estimates, then the colour-symbol
// dialog's histogram-equalised class boundaries over the same column, over a
// bulk read of that column from a freshly opened copy.
double StatsVsRead(const QString& folder);
// (b) "Color Grading Scale Symbols" (12 grades, both kinds) over 200 lines x
// 5,000 points, over Point Position Symbol Drawing of the same points, both
// through the layer builder.
double GradedVsPoints(const QString& folder);
// (c) The array profile-curve layer built over 200 lines x 5,000 points with a
// 20-element array, over the engine's bulk read of those 22 columns.
double ArrayProfileVsRead(const QString& folder);

} // namespace symbolbench
