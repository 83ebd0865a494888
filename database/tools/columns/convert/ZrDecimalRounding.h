#pragma once
// The rounding of "Decimal Places Setting": plain numbers, times of day and
// degree-minute-second angles rounded to a number of decimal places.
#include <QString>

namespace zrdecimal {

// The most decimal places a value is rounded to: 10^9 is the largest power
// of ten the scale may be.
inline constexpr int kMaxDecimalPlaces = 9;

enum RoundMode : int {
    kRounding = 0,   // half away from zero
    kRoundUp = 1,    // away from zero
    kRoundDown = 2,  // toward zero
};

// A scaled value rounded by `mode`, the sign kept: floor(|x| + 0.5),
// ceil(|x|) or floor(|x|). Any other mode rounds half away from zero.
double RoundScaled(double x, int mode);

// `value` rounded to `places` (0..kMaxDecimalPlaces) decimals by `mode`, for
// a column whose data format type is `formatType` (ZR_FMT_*):
//   - plain numbers: R(value * 10^places) / 10^places;
//   - times of day: the seconds are rounded; seconds reaching 60 carry into
//     the minutes and 60 minutes into the hours; hours above 24 become 0.
//     The result is the time text "h:m:s" read back in the "hh:mm:ss" form;
//   - angles: the seconds are rounded without a carry and the text "d.m.s"
//     is read back in the "ddd.mm.ss" form;
//   - other types (exponent form, dates): the value unchanged.
// The null value stays null.
double RoundDecimalValue(double value, int places, int mode, int formatType);

// The texts the time and angle cases build (exposed for the tests).
QString RoundedTimeText(double value, int places, int mode);
QString RoundedAngleText(double value, int places, int mode);

} // namespace zrdecimal
