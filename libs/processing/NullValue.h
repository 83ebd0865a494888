#pragma once
// The null of the processing kernels: the database's null value, and any
// value that is not a finite number, marks a missing sample.
#include <cmath>

namespace zr::proc {

// The database's null value.
inline constexpr double kNullValue = 4294967295.0;
// Null or not a finite number.
inline bool IsNullValue(double value)
{
    return value == kNullValue || !std::isfinite(value);
}

} // namespace zr::proc
