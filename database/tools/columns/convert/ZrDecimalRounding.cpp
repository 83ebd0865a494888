/*
 * Rounds single values for a column's format type. Plain numbers are scaled, rounded and scaled
 * back, while times and angles are split into parts, have their seconds rounded and are rebuilt
 * from text by the shared format parser. All paths end in RoundScaled, so the modes act alike on
 * each type.
 */
#include "database/tools/columns/convert/ZrDecimalRounding.h"

#include <cmath>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrRecords.h"

namespace zrdecimal {

namespace {

// Format positions of the shared list that read the texts built here.
constexpr int kDecimalTimeFormat = 2;    // "hh:mm:ss"
constexpr int kDecimalAngleFormat = 10;  // "ddd.mm.ss"

double DecimalScale(int places)
{
    static constexpr double scales[kMaxDecimalPlaces + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // Places outside 0 to 9 are clamped, which keeps the index inside the table.
    return scales[places < 0 ? 0 : (places > kMaxDecimalPlaces ? kMaxDecimalPlaces : places)];
}

double DecimalRoundSeconds(double seconds, int places, int mode)
{
    const double scale = DecimalScale(places);
    return RoundScaled(seconds * scale, mode) / scale;
}

// "%f" of the seconds: six decimals.
QString DecimalSecondsText(double seconds)
{
    return QString::number(seconds, 'f', 6);
}

} // namespace

// Works on the magnitude and restores the sign: -2.5 becomes -3 by rounding or up, and -2 by down.
double RoundScaled(double x, int mode)
{
    const double a = std::fabs(x);
    double r;
    switch (mode) {
    case kRoundUp:
        r = std::ceil(a);
        break;
    case kRoundDown:
        r = std::floor(a);
        break;
    default:
        r = std::floor(a + 0.5);
        break;
    }
    return x < 0 ? -r : r;
}

QString RoundedTimeText(double value, int places, int mode)
{
    int hour = 0, minute = 0;
    double second = 0;
    if (!ProcessTools::GetHHMMSS(value, hour, minute, second))
        return {};
    second = DecimalRoundSeconds(second, places, mode);
    // The exact comparison holds because a whole number is divided by the scale: 59.996 at 2
    // places gives 6000 / 100 = 60. So 10:59:59.996 becomes 11:0:0.000000.
    if (second == 60.0) {
        second = 0;
        ++minute;
        if (minute == 60) {
            minute = 0;
            ++hour;
        }
    }
    if (hour > 24)
        hour = 0;
    return QString::number(hour) + QLatin1Char(':') + QString::number(minute) + QLatin1Char(':') +
           DecimalSecondsText(second);
}

QString RoundedAngleText(double value, int places, int mode)
{
    int degree = 0, minute = 0;
    double second = 0;
    if (!ProcessTools::GetDEGMMSS(value, degree, minute, second))
        return {};
    second = DecimalRoundSeconds(second, places, mode);
    return QString::number(degree) + QLatin1Char('.') + QString::number(minute) + QLatin1Char('.') +
           DecimalSecondsText(second);
}

double RoundDecimalValue(double value, int places, int mode, int formatType)
{
    // Tested first, since scaling could alter the null marker.
    if (value == ZR_NULL_VALUE)
        return value;
    switch (formatType) {
    case ZR_FMT_NORMAL: {
        const double scale = DecimalScale(places);
        return RoundScaled(value * scale, mode) / scale;
    }
    case ZR_FMT_TIME: {
        const QString text = RoundedTimeText(value, places, mode);
        // An empty text means the value could not be split, so it is kept unrounded.
        return text.isEmpty() ? value : ProcessTools::FormatStr2Val(kDecimalTimeFormat, text);
    }
    case ZR_FMT_LONLAT: {
        const QString text = RoundedAngleText(value, places, mode);
        return text.isEmpty() ? value : ProcessTools::FormatStr2Val(kDecimalAngleFormat, text);
    }
    default:
        return value;
    }
}

} // namespace zrdecimal
