/*
 * Holds the constant tables behind the registry's lookups and hands them out as spans. A command
 * row leads by name to a function row, and that row names the kernel family and the preset the
 * family is to run.
 */
#include "processing/launch/ProcessingRegistryData.h"

namespace zr::proc {

namespace {

using S = CallShape;
using K = Kernel;

// Names must be unique, as the lookup stops at the first match. These rows share one kernel and
// one call shape, so the variant is what tells them apart: the artifact spline row carries 100 + 4
// = 104, the plain one 4. The empty reason counts as none.
const ProcessingFunction kFunctions[] = {
    {"MovingAverageDlg", "Profile filters", S::Single, K::ProfileFilters, kMovingAverage, ""},
    {"CurveSmoothDlg", "Profile filters", S::Single, K::ProfileFilters, kCurveSmoothing, ""},
    {"ArMovingAverageDlg", "Profile filters", S::Single, K::ProfileFilters, kArrayMovingAverage, ""},
    {"ArCurveSmoothDlg", "Profile filters", S::Single, K::ProfileFilters, kArrayCurveSmoothing, ""},
    {"SplineFilterDlg", "Profile filters", S::Single, K::ProfileFilters, kSplineFilter, ""},
    {"RegiAnomalyDlg", "Profile filters", S::Single, K::ProfileFilters, kRegionalField, ""},
    {"HumanMadeSlidingAverageFilterDlg", "Artifact detection", S::Single, K::ProfileFilters,
     kArtifactPreset + kMovingAverage, ""},
    {"HumanMadeCurveSmoothFilterDlg", "Artifact detection", S::Single, K::ProfileFilters,
     kArtifactPreset + kCurveSmoothing, ""},
    {"HumanMadeSplineFilteringDlg", "Artifact detection", S::Single, K::ProfileFilters,
     kArtifactPreset + kSplineFilter, ""},
    {"MarineTrackFittingDlg", "Marine survey", S::Single, K::ProfileFilters, kTrackFitting, ""},
};

// The name must match a function row exactly, including case, or the id resolves to no function.
// Ids need no sorting, since the search is linear.
const ProcessingCommand kCommands[] = {
    {33173, "MovingAverageDlg", 0},
    {33308, "CurveSmoothDlg", 0},
    {33309, "ArMovingAverageDlg", 0},
    {33310, "ArCurveSmoothDlg", 0},
    {33372, "SplineFilterDlg", 0},
    {33388, "RegiAnomalyDlg", 0},
    {33655, "HumanMadeSlidingAverageFilterDlg", 0},
    {33656, "HumanMadeCurveSmoothFilterDlg", 0},
    {33641, "HumanMadeSplineFilteringDlg", 0},
    {33199, "MarineTrackFittingDlg", 0},
};

} // namespace

// The arrays have static storage, so row pointers taken from the spans stay valid while the
// program runs. The span takes its length from the array, so a new row needs no count.
std::span<const ProcessingFunction> ProcessingFunctionRows() { return kFunctions; }
std::span<const ProcessingCommand> ProcessingCommandRows() { return kCommands; }

} // namespace zr::proc
