/*
 * Decides whether a grid's sizes, origin and spacing can be worked with and whether two grids
 * share their nodes.
 */
#include "libs/processing/grids/RegularGrid.h"

#include <cmath>
#include <limits>

namespace zr::proc {

bool RegularGrid::IsWellFormed() const
{
    if (nx < 1 || ny < 1 || !(dx > 0) || !(dy > 0) || !std::isfinite(dx) || !std::isfinite(dy) ||
        !std::isfinite(x0) || !std::isfinite(y0))
        return false;
    // Tested by division, so the product nx * ny below cannot overflow.
    if (nx > std::numeric_limits<std::int64_t>::max() / ny)
        return false;
    return values.size() == std::uint64_t(nx * ny);
}

bool RegularGrid::SameGeometry(const RegularGrid& other) const
{
    // The origin's tolerance is widened by nx + 1 or ny + 1.
    const double tx = 1e-9 * dx, ty = 1e-9 * dy;
    return nx == other.nx && ny == other.ny && std::fabs(dx - other.dx) <= tx && std::fabs(dy - other.dy) <= ty &&
           std::fabs(x0 - other.x0) <= tx * double(nx + 1) && std::fabs(y0 - other.y0) <= ty * double(ny + 1);
}

} // namespace zr::proc
