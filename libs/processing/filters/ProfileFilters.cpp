#include "libs/processing/filters/ProfileFilters.h"

#include <cmath>

namespace zr::proc {

bool IsNullValue(double value)
{
    return value == kNullValue || !std::isfinite(value);
}

std::vector<std::pair<std::size_t, std::size_t>> ValidRuns(std::span<const double>) { return {}; }
bool MovingAverage(std::span<const double>, int, std::span<double>) { return false; }
bool MovingAverageByDistance(std::span<const double>, std::span<const double>, double, std::span<double>) { return false; }
double EvenSpacing(std::span<const double>, double) { return 0; }
std::vector<double> SavitzkyGolayWeights(int, int) { return {}; }
bool SavitzkyGolay(std::span<const double>, int, int, int, std::span<double>) { return false; }
bool SmoothingSpline(std::span<const double>, std::span<const double>, double, std::span<double>) { return false; }
bool RegionalPolynomial(std::span<const double>, std::span<const double>, int, std::span<double>) { return false; }
std::vector<double> DistanceAlongLine(std::span<const double>, std::span<const double>, bool) { return {}; }

} // namespace zr::proc
