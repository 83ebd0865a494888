#pragma once
// A regular grid of values as the grid kernels take and give it: node (i, j)
// at (x0 + i·dx, y0 + j·dy), values row by row with i fastest (index
// j·nx + i); nulls (IsNullValue) are holes.
#include <cstdint>
#include <vector>

namespace zr::proc {

struct RegularGrid {
    double x0 = 0, y0 = 0, dx = 1, dy = 1;
    std::int64_t nx = 0, ny = 0;
    std::vector<double> values;

    // Whether the sizes and spacings make a grid the kernels can work on:
    // nx, ny ≥ 1, values.size() == nx·ny, dx, dy positive and finite.
    bool IsWellFormed() const;
    // Same nodes as `other` (sizes, origin and spacing within 1e-9 of a cell).
    bool SameGeometry(const RegularGrid& other) const;
};

} // namespace zr::proc
