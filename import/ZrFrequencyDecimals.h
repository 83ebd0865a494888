#pragma once
// Decimal places of imported frequency (or period) columns: enough that
// their smallest value shows four significant digits.

namespace zr {

// Places that show four significant digits of `smallest` (0.0101 -> 5,
// 1.5 -> 3), at least 2 and at most `maximum`. A value that is not positive
// and finite has no digits to show and gives 2.
int FourDigitDecimals(double smallest, int maximum);

} // namespace zr
