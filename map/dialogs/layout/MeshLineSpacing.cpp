#include "map/dialogs/layout/MeshLineSpacing.h"

#include "map/model/Geometry.h"
#include "map/model/ZrBase.h"

#include <array>
#include <cmath>

namespace zr::layout {

namespace {

// Page centimetres between two plane mesh lines.
constexpr double kMeshPaperCm = 3.0;
// The most graticule lines the automatic step puts across a range.
constexpr double kMaxGraticuleLines = 10.0;
// The step multipliers tried, smallest first.
constexpr std::array<double, 18> kStepFactors = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,   2.5,
                                                  5,    10,   20,   25,  50,  100, 200, 250, 500};

// The page's data range, only read (the page hands it out for change only).
const model::D2DBox& DataRange(const model::ZrBase& page)
{
    return *const_cast<model::ZrBase&>(page).GetDataRange();
}

} // namespace

double RoundedMeshInterval(double length)
{
    if (!std::isfinite(length) || length <= 1.0)
        return length;
    // The leading power of ten of the integer part, found by multiplying so
    // that exact powers are not misjudged by a logarithm.
    const double whole = std::floor(length);
    double lead = 1.0;
    while (lead * 10.0 <= whole)
        lead *= 10.0;
    const double half = 0.5 * lead;
    return std::floor(std::floor(10.0 * length) / std::floor(10.0 * half)) * half;
}

double CalcDefaultMeshInterval(const model::ZrBase& page)
{
    return RoundedMeshInterval(kMeshPaperCm * page.GetScaleX());
}

double GraticuleInterval(double range)
{
    // The logarithm below has no value for an empty or reversed range.
    if (!std::isfinite(range) || range <= 0.0)
        return 1.0;
    const double unit = std::pow(10.0, std::trunc(std::log10(range)) - 1.0);
    for (const double factor : kStepFactors) {
        const double step = unit * factor;
        const double lines = range / step;
        // A range that is a whole number of steps must count as exactly that
        // many, not one less through the rounding of the division.
        if (std::floor(lines + lines * 1e-12) + 1.0 <= kMaxGraticuleLines)
            return step;
    }
    return unit * kStepFactors.back();
}

double CalcDefaultLonInterval(const model::ZrBase& page)
{
    if (!page.GetRangeNeedsTransform())
        return 1.0;
    const model::D2DBox& range = DataRange(page);
    return GraticuleInterval(range.xmax - range.xmin);
}

double CalcDefaultLatInterval(const model::ZrBase& page)
{
    if (!page.GetRangeNeedsTransform())
        return 1.0;
    const model::D2DBox& range = DataRange(page);
    return GraticuleInterval(range.ymax - range.ymin);
}

} // namespace zr::layout
