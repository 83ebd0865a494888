#include "database/tools/columns/resample/ZrResampleGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/tools/interp/ZrNullFill.h"

namespace zrresample {

void PlanGridRows(const std::vector<double>& ref, long long start, double increment, int64_t limit, int64_t& total,
                  std::vector<GridRun>* runs)
{
    total = 0;
    if (runs)
        runs->clear();
    if (!(std::isfinite(increment) && increment != 0.0))
        return;
    const int64_t n = static_cast<int64_t>(ref.size());
    const double sign = increment > 0 ? 1.0 : -1.0;
    const double tolerance = 1e-9 * std::fabs(increment);
    bool started = false;
    double base = 0.0;
    int64_t next = 1; // grid index of the next grid value not yet covered
    // v lies beyond grid value k in the direction of the increment.
    const auto beyond = [&](double v, int64_t k) {
        return sign * (v - (base + static_cast<double>(k) * increment)) > tolerance;
    };
    for (int64_t j = std::max<long long>(start, 0); j < n; ++j) {
        const double v = ref[static_cast<size_t>(j)];
        if (!zrfill::IsValid(v))
            continue;
        if (!started) {
            started = true;
            base = v;
            continue;
        }
        if (beyond(v, next)) {
            // The grid values it passes, from the division, then set right
            // against the very comparison above (it is monotone in k).
            const double steps = (v - base) / increment;
            if (!(steps - static_cast<double>(next) < static_cast<double>(limit) + 2.0)) {
                total = std::numeric_limits<int64_t>::max();
                return;
            }
            int64_t end = std::max<int64_t>(next + 1, static_cast<int64_t>(std::ceil(steps)));
            while (end > next + 1 && !beyond(v, end - 1))
                --end;
            while (beyond(v, end))
                ++end;
            total += end - next;
            if (runs)
                runs->push_back(GridRun{static_cast<int>(j), next, end, base, increment});
            next = end;
            if (total > limit)
                return;
        }
        // A sample on the grid covers its grid value.
        if (std::fabs(v - (base + static_cast<double>(next) * increment)) <= tolerance)
            ++next;
    }
}

int64_t& HeldValuesBudget()
{
    static int64_t budget = int64_t(1) << 27;
    return budget;
}

int64_t RowsAddedTo(const std::vector<GridRun>& runs, int64_t count)
{
    int64_t added = 0;
    for (const GridRun& r : runs) {
        if (r.before > count)
            break;
        added += r.Count();
    }
    return added;
}

} // namespace zrresample
