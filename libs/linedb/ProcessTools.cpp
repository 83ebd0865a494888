/*
 * Converts plain numbers, dates, times of day and angles between text and double, and adds helpers
 * for axis ticks, logarithms, line directions, output paths and user messages. Writing looks a
 * format up in the shared list, reduces it to its visible parts and joins their texts; reading
 * splits the text by those same parts, then range-checks and combines them. Dates are held as a
 * year plus a slot in 366ths, so arithmetic on days goes through a separate count of days from
 * 1970-01-01. ZR_NULL_VALUE stands for a missing or refused value in the conversions. The message
 * sink is shared by threads and is copied under a mutex before it is called.
 */
#include "libs/linedb/ProcessTools.h"

#include "libs/linedb/ZrRecords.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

QString ProcessTools::m_strExePATH;
// Base folder of GetRelativePathForProj and GetAbsolutePathForProj when the caller passes an empty
// one. While this is empty too, both return the path with only its separators normalized.
QString ProcessTools::m_strProjectDir;
QString ProcessTools::m_strProjectName;
// The int `format` taken by FormatVal2Str and FormatStr2Val is looked up here, and
// IsSpecialDataFmt returns a position in this list.
ZrDataFormat ProcessTools::m_zrDataFormat;

namespace zr_processtools {

// Indexed by a number of decimals, which SexagesimalTexts therefore clamps to 0-9.
constexpr long long kPow10[10] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL,
                                  1000000LL, 10000000LL, 100000000LL, 1000000000LL};

// Slots before each month in the 366-slot year of the date encoding.
constexpr int kSlotsBefore[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
// February has 29 slots in every year, so the slot of a day does not depend on leap years;
// DaysInMonth corrects this to 28. The starts above are the running sums of these lengths: 31, 31
// + 29 = 60, 60 + 31 = 91.
constexpr int kSlotsInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// English whatever the program language. PartText prints the first three letters, and
// MonthFromName accepts those or the full name.
const char* const kMonthNames[12] = {"January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November", "December"};

// 2024 and 2000 are leap, 1900 is not; year 0 counts as leap because 0 % 400 is 0.
bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1-12 because it indexes the table unchecked; SetYYMMDD tests it earlier in the
// same condition.
int DaysInMonth(int year, int month)
{
    return month == 2 ? (IsLeap(year) ? 29 : 28) : kSlotsInMonth[month - 1];
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar. Counts
// whole 400-year cycles (146097 days) from 0000-03-01, so that the leap day
// is the last day of its counting year.
long long DaysFromCivil(long long year, int month, int day)
{
    // January and February count to the previous year, which puts February 29 at the end of the
    // counting year.
    year -= month <= 2 ? 1 : 0;
    // Integer division truncates towards zero, so negative years are shifted to get a floor: year
    // -1 gives (-1 - 399) / 400 = -1, and yearOfCycle becomes 399.
    const long long cycle = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfCycle = year - cycle * 400;                            // 0-399
    // (153 * m + 2) / 5 is the number of days before month m counted from March: April (1) gives
    // 31, May (2) gives 61, January (10) gives 306.
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1; // 0-365
    const long long dayOfCycle = yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfYear;
    // 719468 is the count from 0000-03-01 to 1970-01-01. That day has year 1969, cycle 4,
    // yearOfCycle 369 and dayOfYear 306, so 584388 + 135080 - 719468 = 0.
    return cycle * 146097 + dayOfCycle - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(long long days, long long& year, int& month, int& day)
{
    days += 719468;
    // A floor division again, so that dayOfCycle is not negative for days before 0000-03-01.
    const long long cycle = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfCycle = days - cycle * 146097;                                           // 0-146096
    // The leap days are taken out before dividing by 365, or the last days of a cycle would fall
    // into a year 400. For day 146096: 146096 - 100 + 4 - 1 = 145999, and 145999 / 365 = 399.
    const long long yearOfCycle = (dayOfCycle - dayOfCycle / 1460 + dayOfCycle / 36524 - dayOfCycle / 146096) / 365; // 0-399
    const long long dayOfYear = dayOfCycle - (365 * yearOfCycle + yearOfCycle / 4 - yearOfCycle / 100); // 0-365
    // Inverts the month formula: day 30 gives 152 / 153 = 0 (March), day 31 gives 157 / 153 = 1
    // (April).
    const long long mp = (5 * dayOfYear + 2) / 153;                                                // 0-11, from March
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the civil year that follows their counting year.
    year = yearOfCycle + cycle * 400 + (month <= 2 ? 1 : 0);
}

// Day numbers of the first and the last day a date value can hold.
constexpr long long kFirstDayKey = -719528; // 0000-01-01
// The two limits match the years 0-9999 that SetYYMMDD accepts. The lower one lies 60 days (31 +
// 29, year 0 being leap) before 0000-03-01: -719468 - 60 = -719528.
constexpr long long kLastDayKey = 2932896;  // 9999-12-31

// QChar::isDigit would also accept the digits of other scripts, which the number parsing here is
// not meant to take.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// NaN and the infinities count as null along with the marker, so callers that pass this test can
// do arithmetic on the value.
bool IsNull(double value)
{
    return value == ZR_NULL_VALUE || !std::isfinite(value);
}

// How far a text follows the decimal number grammar atof reads completely:
// blanks, [sign] digits [. digits] [e [sign] digits], blanks. Complete: the
// whole text is a number; Prefix: it ran out where more typing can still
// make one (a sign, a point, an "e" without digits); Invalid: neither.
enum class NumberScan { Complete, Prefix, Invalid };
// One pass with a single cursor `i`. Examples: "1.", ".5" and "1e5 " are Complete; "", "-", "."
// and "1e" are Prefix; "e5", "1e " and "12x" are Invalid.
NumberScan ScanDecimalNumber(QStringView t)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    // Moves the cursor and returns how many digits it passed, so that "." (no digit on either
    // side) can be told from "1." and ".5".
    auto digitsFrom = [&] {
        int count = 0;
        while (i < n && IsAsciiDigit(t[i])) {
            ++i;
            ++count;
        }
        return count;
    };
    auto sign = [&] {
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
    };
    while (i < n && t[i].isSpace())
        ++i;
    sign();
    int digits = digitsFrom();
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        digits += digitsFrom();
    }
    if (i == n)
        return digits ? NumberScan::Complete : NumberScan::Prefix;
    if (digits == 0)
        return NumberScan::Invalid;  // an exponent or a trailing blank needs a mantissa digit first
    if (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E')) {
        ++i;
        sign();
        const int expDigits = digitsFrom();
        if (i == n)
            return expDigits ? NumberScan::Complete : NumberScan::Prefix;
        if (expDigits == 0)
            return NumberScan::Invalid;
    }
    // Only blanks may follow a complete number.
    while (i < n && t[i].isSpace())
        ++i;
    return i == n ? NumberScan::Complete : NumberScan::Invalid;
}

// Whole-text decimal number in the form atof reads completely.
bool IsDecimalNumber(QStringView text) { return ScanDecimalNumber(text) == NumberScan::Complete; }

// An empty text passes when minCount is 0, which lets ReadUnsignedReal accept "12." with nothing
// after the point.
bool AllDigits(QStringView s, int minCount, int maxCount)
{
    if (s.size() < minCount || s.size() > maxCount)
        return false;
    for (QChar c : s)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

// Unsigned decimal with `intMin`..`intMax` digits before an optional fraction.
bool ReadUnsignedReal(QStringView s, int intMin, int intMax, double& value)
{
    // Takes no sign and no exponent. With intMin 1, "5." is accepted and ".5" is refused.
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    const QStringView ip = dot < 0 ? s : s.left(dot);
    if (!AllDigits(ip, intMin, intMax))
        return false;
    if (dot >= 0 && !AllDigits(s.mid(dot + 1), 0, 30))
        return false;
    return zr::ParseDouble(s.toString(), value);
}

// ---------------------------------------------------------------- parts

struct Slot {
    int code;
    // Empty when the next part follows directly; Tokenize then cuts by width instead of searching.
    // The last part may still carry a separator, which the writer and the reader ignore.
    QString sepAfter;
};

// The parts a format shows, in text order, each with the separator that
// follows it ("None" parts dropped with their separator).
int PresentParts(const DataFormat& f, Slot out[3])
{
    const int codes[3] = {f.part1, f.part2, f.part3};
    const QString seps[3] = {f.sep1, f.sep2, QString()};
    int n = 0;
    // With year, None, day and the separators "-" and "/", the result is the year followed by "-",
    // then the day: a dropped part takes its own separator with it. `out` needs room for three.
    for (int i = 0; i < 3; ++i)
        if (codes[i] != ZR_PART_NONE)
            out[n++] = {codes[i], seps[i]};
    return n;
}

// Seconds in one unit of a time or angle part.
int PartUnit(int code)
{
    switch (code) {
    case ZR_PART_HOUR:
    case ZR_PART_DEGREE: return 3600;
    case ZR_PART_MINUTE:
    case ZR_PART_ARC_MINUTE: return 60;
    default: return 1;
    }
}

// Digits a part takes when no separator follows it.
int FixedWidth(int code)
{
    switch (code) {
    case ZR_PART_YEAR4: return 4;
    case ZR_PART_DEGREE: return 3;
    case ZR_PART_MONTH_NAME: return 0; // a run of letters
    default: return 2;
    }
}

int PrintWidth(int code)
{
    return code == ZR_PART_DEGREE ? 3 : (code == ZR_PART_YEAR4 ? 4 : 2);
}

// The width is a minimum: 125 with width 2 stays "125". A minus sign would land behind the zeros
// (-5 with width 4 gives "00-5"), so signs are split off before.
QString PadNumber(long long v, int width)
{
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

// Texts of the parts of a time or angle (`value` in hours or degrees), the
// smallest part carrying `decimals` decimals, rounding carried upward. The
// largest part takes whatever is left above the others.
bool SexagesimalTexts(double value, const int codes[], int n, int decimals, QString out[], bool& negative)
{
    if (IsNull(value) || n <= 0)
        return false;
    const int d = std::clamp(decimals, 0, 9);
    int uMin = 3600;
    for (int i = 0; i < n; ++i)
        uMin = std::min(uMin, PartUnit(codes[i]));
    // Rounding happens once, on whole ticks of the smallest part, so it carries by itself: 1.99999
    // h in seconds is 7199.964, rounds to 7200 ticks and shows as 02:00:00, not 01:59:60.
    const double scaled = std::fabs(value) * 3600.0 / uMin * static_cast<double>(kPow10[d]);
    // Keeps the ticks below 2^53, where a double still holds whole numbers exactly and llround
    // cannot overflow. Written as a negation so that a NaN would be refused too.
    if (!(scaled < 9.0e15))
        return false;
    long long ticks = std::llround(scaled);
    // A negative value that rounds to zero loses its sign, so "-00:00:00" does not appear.
    negative = value < 0 && ticks != 0;
    // Units present, largest first.
    int order[3] = {0, 1, 2};
    // Sorts indices, not the parts: the amounts must be taken from the largest unit down, while
    // out[i] has to stay in the text order of the format.
    for (int a = 1; a < n; ++a)
        for (int b = a; b > 0 && PartUnit(codes[order[b]]) > PartUnit(codes[order[b - 1]]); --b)
            std::swap(order[b], order[b - 1]);
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        const int code = codes[i];
        // The smallest unit comes last and takes what is left, split into whole units and a
        // fraction with leading zeros kept.
        if (k == n - 1) {
            const long long ip = ticks / kPow10[d];
            const long long fp = ticks % kPow10[d];
            out[i] = PadNumber(ip, PrintWidth(code));
            if (d > 0)
                out[i] += QLatin1Char('.') + PadNumber(fp, d);
        } else {
            // Ticks in one unit of this part. For hours above seconds with one decimal that is
            // 3600 / 1 * 10 = 36000.
            const long long factor = static_cast<long long>(PartUnit(code) / uMin) * kPow10[d];
            const long long q = ticks / factor;
            ticks -= q * factor;
            out[i] = PadNumber(q, PrintWidth(code));
        }
    }
    return true;
}

QString PartText(int code, int year, int month, int day)
{
    // The month must be 1-12, as it indexes the names. ZR_PART_YEAR2 drops the century: 1924 and
    // 2024 both print "24", and ReadDate takes that as 2024, so only 1950-2049 survive a round
    // trip.
    switch (code) {
    case ZR_PART_YEAR2: return PadNumber(((year % 100) + 100) % 100, 2);
    case ZR_PART_YEAR4: return PadNumber(year, 4);
    case ZR_PART_MONTH2: return PadNumber(month, 2);
    case ZR_PART_MONTH_NAME: return QString::fromLatin1(kMonthNames[month - 1], 3);
    case ZR_PART_DAY2: return PadNumber(day, 2);
    default: return QString();
    }
}

QString PlainNumber(int decimals, double value)
{
    // Negative decimals ask for the shortest general form with up to 15 significant digits.
    if (decimals < 0)
        return zr::Format("%.15g", value);
    return zr::FormatFixed(value, std::min(decimals, 30));
}

// Returns false, with `text` untouched, when the value is null or cannot be shown in the format;
// FormatVal2Str then falls back to a plain number.
bool FormatWith(const DataFormat& f, int decimals, double value, QString& text)
{
    if (IsNull(value))
        return false;
    switch (f.type) {
    case ZR_FMT_NORMAL: text = PlainNumber(decimals, value); return true;
    case ZR_FMT_EXP: text = zr::Format("%.*e", decimals < 0 ? 6 : std::min(decimals, 30), value); return true;
    default: break;
    }
    Slot items[3];
    const int n = PresentParts(f, items);
    QString parts[3];
    bool negative = false;
    // `decimals` has no effect on dates; in the other branch it applies to the smallest part.
    if (f.type == ZR_FMT_DATE) {
        int y = 0, m = 0, d = 0;
        if (!ProcessTools::GetYYMMDD(value, y, m, d))
            return false;
        for (int i = 0; i < n; ++i)
            parts[i] = PartText(items[i].code, y, m, d);
    } else {
        const int codes[3] = {items[0].code, items[1].code, items[2].code};
        if (!SexagesimalTexts(value, codes, n, decimals, parts, negative))
            return false;
    }
    text.clear();
    if (negative)
        text += QLatin1Char('-');
    // Separators stand only between parts, so one attached to the last part is not printed.
    for (int i = 0; i < n; ++i) {
        text += parts[i];
        if (i + 1 < n)
            text += items[i].sepAfter;
    }
    return true;
}

// Returns 1-12, or 0 for no match. Only the full name or exactly three letters count: "Sep" is 9,
// "Sept" is 0.
int MonthFromName(QStringView s)
{
    if (s.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QString full = QString::fromLatin1(kMonthNames[m]);
        if (s.compare(full, Qt::CaseInsensitive) == 0 || s.compare(full.left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// Splits `text` into the tokens of the present parts. False when a separator
// is missing or a fixed-width part is short.
bool Tokenize(QStringView text, const Slot items[], int n, QStringView tokens[])
{
    qsizetype pos = 0;
    for (int k = 0; k < n; ++k) {
        // The last part takes the whole rest of the text; stray characters in it are caught by the
        // digit checks of ReadDate and ReadSexagesimal.
        if (k == n - 1) {
            tokens[k] = text.mid(pos).trimmed();
            break;
        }
        const QString& sep = items[k].sepAfter;
        if (!sep.isEmpty()) {
            const qsizetype at = text.indexOf(sep, pos);
            if (at < 0)
                return false;
            tokens[k] = text.mid(pos, at - pos).trimmed();
            pos = at + sep.size();
            // A blank separator takes any run of blanks, so "10  20" splits into "10" and "20"
            // rather than leaving an empty part between the two blanks.
            if (sep.trimmed().isEmpty())
                while (pos < text.size() && text[pos].isSpace())
                    ++pos;
        } else {
            // Cuts run-on parts by width: with a four-digit year, month and day, "20240105"
            // becomes "2024", "01" and "05".
            const int width = FixedWidth(items[k].code);
            qsizetype end = pos;
            if (width == 0) {
                while (end < text.size() && text[end].isLetter())
                    ++end;
            } else {
                // The minus of an angle does not count towards the width. This relies on the part
                // codes from ZR_PART_DEGREE upward being the ones that may carry a sign.
                if (end < text.size() && text[end] == QLatin1Char('-') && items[k].code >= ZR_PART_DEGREE)
                    ++end;
                const qsizetype digitsStart = end;
                while (end < text.size() && end - digitsStart < width && IsAsciiDigit(text[end]))
                    ++end;
                if (end - digitsStart != width)
                    return false;
            }
            tokens[k] = text.mid(pos, end - pos);
            pos = end;
        }
    }
    for (int k = 0; k < n; ++k)
        if (tokens[k].isEmpty())
            return false;
    // A last part that no separator sets off has its fixed width too
    // ("hhmmss": "12300" is not 12:30:00).
    if (n > 1 && items[n - 2].sepAfter.isEmpty() && FixedWidth(items[n - 1].code) > 0) {
        QStringView last = tokens[n - 1];
        if (last.startsWith(QLatin1Char('-')) && items[n - 1].code >= ZR_PART_DEGREE)
            last = last.mid(1);
        // Only the digits before the point are counted, so "123045.5" still reads with "45.5" as
        // the last part.
        const qsizetype dot = last.indexOf(QLatin1Char('.'));
        if ((dot < 0 ? last.size() : dot) != FixedWidth(items[n - 1].code))
            return false;
    }
    return true;
}

bool ReadDate(const Slot items[], int n, const QStringView tokens[], double& value)
{
    // -1 marks a part the format does not show; it is replaced by a default after the loop.
    int year = -1, month = -1, day = -1;
    for (int k = 0; k < n; ++k) {
        const QStringView t = tokens[k];
        switch (items[k].code) {
        case ZR_PART_YEAR4:
            if (!AllDigits(t, 4, 4))
                return false;
            year = t.toInt();
            break;
        case ZR_PART_YEAR2: {
            if (!AllDigits(t, 2, 2))
                return false;
            // Two-digit years: 00-49 are 2000-2049, 50-99 are 1950-1999.
            const int yy = t.toInt();
            year = yy < 50 ? 2000 + yy : 1900 + yy;
            break;
        }
        case ZR_PART_MONTH2:
            // One digit is enough where a separator ends the part ("2024-1-5"); in run-on formats
            // Tokenize has already required two.
            if (!AllDigits(t, 1, 2))
                return false;
            month = t.toInt();
            break;
        case ZR_PART_MONTH_NAME:
            month = MonthFromName(t);
            if (month == 0)
                return false;
            break;
        case ZR_PART_DAY2:
            if (!AllDigits(t, 1, 2))
                return false;
            day = t.toInt();
            break;
        default: return false;
        }
    }
    // A format without year reads into year 0 (a leap year, so 02/29 is
    // accepted); one without month or day reads the first.
    if (year < 0)
        year = 0;
    if (month < 0)
        month = 1;
    if (day < 0)
        day = 1;
    // The check of the day against its month is left to SetYYMMDD, since the parts can come in any
    // order: 2023-02-29 is refused there.
    return ProcessTools::SetYYMMDD(year, month, day, value);
}

bool ReadSexagesimal(int type, const Slot items[], int n, const QStringView tokens[], double& value)
{
    // The largest unit shown has nothing above it to carry into, so it may exceed its usual range:
    // "90:30" in minutes and seconds is 5430 seconds, or about 1.5083 hours.
    int largest = 0;
    for (int k = 0; k < n; ++k)
        largest = std::max(largest, PartUnit(items[k].code));
    const bool angle = type == ZR_FMT_LONLAT;
    bool negative = false;
    double seconds = 0.0;
    for (int k = 0; k < n; ++k) {
        QStringView t = tokens[k];
        const int unit = PartUnit(items[k].code);
        const bool isLargest = unit == largest;
        // In a time format the minus stays in the token and fails the digit checks below, so
        // negative times are refused.
        if (angle && t.startsWith(QLatin1Char('-'))) {
            // A negative angle carries its sign on one part (the first
            // non-zero one): "-30.20.10", "0.-20.10".
            negative = true;
            t = t.mid(1);
        }
        double v = 0.0;
        if (unit == 1) {
            if (!ReadUnsignedReal(t, 1, isLargest ? 7 : 2, v))
                return false;
            // Seconds of an angle may be exactly 60; seconds of a time must stay below it.
            if (!isLargest && (angle ? v > 60.0 : v >= 60.0))
                return false;
        } else {
            if (!AllDigits(t, 1, isLargest ? 7 : (unit == 3600 ? 3 : 2)))
                return false;
            v = t.toInt();
            if (!isLargest && v >= 60.0)
                return false;
        }
        seconds += v * unit;
    }
    // A time of day runs to 24:00:00; an angle to 360 degrees.
    const double limit = angle ? 360.0 * 3600.0 : 24.0 * 3600.0;
    // The limit is inclusive: 24:00:00 is accepted, 24:00:01 is not.
    if (seconds > limit)
        return false;
    value = seconds / 3600.0;
    if (negative)
        value = -value;
    return true;
}

// Reads a text strictly in a date, time or angle format.
bool ReadFormatted(const DataFormat& f, QStringView text, double& value)
{
    // Plain and exponential formats are refused here so that IsSpecialDataFmt does not match
    // ordinary numbers; FormatStr2Val reads those by its own number path.
    if (f.type != ZR_FMT_DATE && f.type != ZR_FMT_TIME && f.type != ZR_FMT_LONLAT)
        return false;
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    Slot items[3];
    const int n = PresentParts(f, items);
    if (n == 0)
        return false;
    QStringView tokens[3];
    if (!Tokenize(text, items, n, tokens))
        return false;
    if (f.type == ZR_FMT_DATE)
        return ReadDate(items, n, tokens, value);
    return ReadSexagesimal(f.type, items, n, tokens, value);
}

// Leaves the three results untouched when it returns false.
bool SplitSexagesimal(double value, int& first, int& minute, double& second)
{
    if (value == ZR_NULL_VALUE || !std::isfinite(value))
        return false;
    const double a = std::fabs(value);
    // Keeps the whole hours or degrees within the range of int for the casts below.
    if (a > 2.0e9)
        return false;
    const double total = a * 3600.0;
    double h = std::floor(total / 3600.0);
    double rem = total - h * 3600.0;
    double m = std::floor(rem / 60.0);
    double s = rem - m * 60.0;
    // Sub-microsecond noise of the double arithmetic is not a part of its own.
    if (s > 60.0 - 1e-7) {
        // Seconds within 1e-7 of 60 roll over into the minute, and from there into the hour below,
        // so a value a hair under 3 splits into 3, 0, 0 and not 2, 59, 59.99999999.
        s = 0.0;
        m += 1.0;
    }
    if (s < 1e-7)
        s = 0.0;
    if (m >= 60.0) {
        m -= 60.0;
        h += 1.0;
    }
    first = static_cast<int>(h);
    minute = static_cast<int>(m);
    second = s;
    // Only the first non-zero part carries the sign: -1.5 gives -1, 30, 0 and -0.5 gives 0, -30,
    // 0. A caller that tests `first` alone misses the sign of values between -1 and 0.
    if (value < 0) {
        if (first != 0)
            first = -first;
        else if (minute != 0)
            minute = -minute;
        else
            second = -second;
    }
    return true;
}

// Guards g_sink, which SetMessageSink may replace while another thread shows a message.
std::mutex g_sinkMutex;
ProcessTools::MessageSink g_sink;

QString Tr(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace zr_processtools


int ProcessTools::GetLanguage()
{
    return zr::GetLanguage();
}

// ------------------------------------------------------------ number tests

int ProcessTools::IsNumber(const QString& text)
{
    using namespace zr_processtools;
    return IsDecimalNumber(text) ? 1 : 0;
}

// True for an empty text as well, so a field can be cleared while typing.
bool ProcessTools::CanBecomeNumber(const QString& typedSoFar)
{
    using namespace zr_processtools;
    // Running out of text anywhere in the grammar is fine (more can be typed);
    // a character the grammar cannot take there is not.
    return ScanDecimalNumber(typedSoFar) != NumberScan::Invalid;
}

// Gives the same answer as IsNumber.
int ProcessTools::IsAllNumber(const QString& text)
{
    using namespace zr_processtools;
    return IsDecimalNumber(text) ? 1 : 0;
}

// Accepts texts that fit a 32-bit int, with an optional sign and surrounding blanks.
int ProcessTools::IsInteger(const QString& text)
{
    using namespace zr_processtools;
    QStringView t = QStringView(text).trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    if (t.isEmpty())
        return 0;
    long long v = 0;
    for (QChar c : t) {
        if (!IsAsciiDigit(c))
            return 0;
        v = v * 10 + (c.unicode() - '0');
        // Checked after each digit, so `v` cannot overflow however long the text is. 2147483648
        // must still pass here because -2147483648 is a valid int; the positive case is refused
        // after the loop.
        if (v > 2147483648LL)
            return 0;
    }
    if (!negative && v > 2147483647LL)
        return 0;
    return 1;
}

bool ProcessTools::IsNumberWithSplit(const QString& text)
{
    using namespace zr_processtools;
    const QStringView t = QStringView(text).trimmed();
    // A plain number does not count as split, even where a run-on date format could read it, as
    // with "20240105".
    if (IsDecimalNumber(t) || std::none_of(t.begin(), t.end(), IsAsciiDigit))
        return false;
    return IsSpecialDataFmt(text) > 0;
}

// Returns the position of the first format that reads the whole text, or 0 for none. The order of
// the list decides ambiguous texts such as "01/02/03". Positions below kHiddenCount are not tried.
int ProcessTools::IsSpecialDataFmt(const QString& text)
{
    using namespace zr_processtools;
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return 0;
    // One copy of the list: the position returned is the one the format had
    // when the text was read, whatever the format manager does meanwhile.
    const std::vector<DataFormat> formats = m_zrDataFormat.GetAllFormats();
    double v = 0.0;
    for (size_t pos = ZrDataFormat::kHiddenCount; pos < formats.size(); ++pos) {
        if (ReadFormatted(formats[pos], t, v))
            return static_cast<int>(pos);
    }
    return 0;
}

// ------------------------------------------------------------ formats

QString ProcessTools::FormatVal2Str(int format, int decimals, double value)
{
    // Stays empty for a null value, because the overload below does not touch its text then.
    QString text;
    FormatVal2Str(format, decimals, value, text);
    return text;
}

void ProcessTools::FormatVal2Str(int format, int decimals, double value, QString& text)
{
    using namespace zr_processtools;
    // The caller's text is kept as it was, not cleared.
    if (IsNull(value))
        return;
    const std::optional<DataFormat> f = m_zrDataFormat.GetDataFormat(format);
    QString out;
    if (f && FormatWith(*f, decimals, value, out)) {
        text = out;
        return;
    }
    // Out-of-range positions, and values a date or angle cannot show (a date
    // before year 0, a value too large to split), show as plain numbers.
    text = PlainNumber(decimals, value);
}

double ProcessTools::FormatStr2Val(int format, const QString& text)
{
    using namespace zr_processtools;
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return ZR_NULL_VALUE;
    const std::optional<DataFormat> f = m_zrDataFormat.GetDataFormat(format);
    double v = 0.0;
    // The format goes before the plain number: where hours and minutes follow each other without a
    // separator, "1230" is 12.5 and not the number 1230.
    if (f && ReadFormatted(*f, t, v))
        return v;
    if (!IsDecimalNumber(t) || !zr::ParseDouble(t.toString(), v))
        return ZR_NULL_VALUE;
    // A plain number counts when it is a value of the format's kind.
    switch (f ? f->type : ZR_FMT_NORMAL) {
    // The number is taken as the stored form of a date, so "2024" is accepted and means
    // 2024-01-01. An unknown format position is treated as a plain number.
    case ZR_FMT_DATE: {
        int y = 0, m = 0, d = 0;
        return ProcessTools::GetYYMMDD(v, y, m, d) ? v : ZR_NULL_VALUE;
    }
    case ZR_FMT_TIME: return v >= 0.0 && v <= 24.0 ? v : ZR_NULL_VALUE;
    case ZR_FMT_LONLAT: return std::fabs(v) <= 360.0 ? v : ZR_NULL_VALUE;
    default: return v;
    }
}

// ------------------------------------------------------------ date, time, angle

bool ProcessTools::SetYYMMDD(int year, int month, int day, double& value)
{
    using namespace zr_processtools;
    // The order matters: DaysInMonth indexes a table by the month, so the month has to be tested
    // before the call.
    if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        value = ZR_NULL_VALUE;
        return false;
    }
    // Year times 366 plus the slot of the day: 2024-03-01 is 740784 + 60 = 740844, stored as about
    // 2024.1639. In a common year slot 59 (February 29) stays unused, so differences of dates are
    // not day counts; use GetDateDayKey for those.
    const long long k = static_cast<long long>(year) * 366 + kSlotsBefore[month - 1] + (day - 1);
    double v = static_cast<double>(k) / 366.0;
    // The slot is taken back as floor(date * 366): make sure the rounding of
    // the division never puts it one slot early.
    if (v * 366.0 < static_cast<double>(k))
        v = std::nextafter(v, HUGE_VAL);
    value = v;
    return true;
}

bool ProcessTools::GetYYMMDD(double value, int& year, int& month, int& day)
{
    using namespace zr_processtools;
    // 10000.0 itself passes and gives the year 10000, which is why GetDateDayKey tests the year
    // again.
    if (IsNull(value) || value < 0.0 || value > 10000.0)
        return false;
    // The small addition keeps a value that rounding left just under its slot from reading as the
    // day before. Any fraction of a day is dropped.
    const long long k = static_cast<long long>(std::floor(value * 366.0 + 1e-6));
    year = static_cast<int>(k / 366);
    const int slot = static_cast<int>(k % 366);
    int m = 11;
    // Steps back from December to the last month that starts at or before the slot: slot 59 stops
    // at February (31), and 59 - 31 + 1 is day 29.
    while (m > 0 && kSlotsBefore[m] > slot)
        --m;
    month = m + 1;
    day = slot - kSlotsBefore[m] + 1;
    // The slot of February 29 in a common year is not a day: it reads as
    // March 1, the day that follows February 28.
    if (month == 2 && day == 29 && !IsLeap(year)) {
        month = 3;
        day = 1;
    }
    return true;
}

// Day keys are consecutive: 2023-02-28 and 2023-03-01 differ by 1 here, though their slots differ
// by 2.
bool ProcessTools::GetDateDayKey(double date, long long& dayKey)
{
    using namespace zr_processtools;
    int year = 0, month = 0, day = 0;
    if (!GetYYMMDD(date, year, month, day) || year > 9999)
        return false;
    dayKey = DaysFromCivil(year, month, day);
    return true;
}

bool ProcessTools::SetDateDayKey(long long dayKey, double& date)
{
    using namespace zr_processtools;
    // This check also ensures that the year fits the cast to int and the range of SetYYMMDD.
    if (dayKey < kFirstDayKey || dayKey > kLastDayKey) {
        date = ZR_NULL_VALUE;
        return false;
    }
    long long year = 0;
    int month = 0, day = 0;
    CivilFromDays(dayKey, year, month, day);
    return SetYYMMDD(static_cast<int>(year), month, day, date);
}

// The result is seconds from 1970-01-01 00:00, with no time zone involved: 1970-01-02 at 6.5 hours
// is 86400 + 23400 = 109800. `hours` is not limited to a day, so 25 runs into the next one.
bool ProcessTools::GetDateTimeKey(double date, double hours, double& seconds)
{
    using namespace zr_processtools;
    long long dayKey = 0;
    if (IsNull(hours) || !GetDateDayKey(date, dayKey)) {
        seconds = ZR_NULL_VALUE;
        return false;
    }
    seconds = static_cast<double>(dayKey) * 86400.0 + hours * 3600.0;
    return true;
}

bool ProcessTools::SplitDateTimeKey(double seconds, double& date, double& hours)
{
    using namespace zr_processtools;
    // Set first, so that a false return leaves both results null.
    date = ZR_NULL_VALUE;
    hours = ZR_NULL_VALUE;
    if (!std::isfinite(seconds))
        return false;
    // Floor, not truncation, so keys before 1970 keep a non-negative time of day: -1 is day -1
    // with 86399 seconds, or 1969-12-31 at about 23.9997 hours.
    const double days = std::floor(seconds / 86400.0);
    // Compared as doubles, before a cast that a huge key would overflow.
    if (days < static_cast<double>(kFirstDayKey) || days > static_cast<double>(kLastDayKey))
        return false;
    long long dayKey = static_cast<long long>(days);
    double rest = seconds - static_cast<double>(dayKey) * 86400.0;
    // The division may round a key just below midnight up to the next day.
    if (rest < 0.0) {
        --dayKey;
        rest += 86400.0;
    } else if (rest >= 86400.0) {
        ++dayKey;
        rest -= 86400.0;
    }
    // The correction above can move the day past either limit, so the range is tested once more
    // here.
    if (!SetDateDayKey(dayKey, date))
        return false;
    hours = rest / 3600.0;
    return true;
}

bool ProcessTools::SetHHMMSS(int hour, int minute, int second, double& value)
{
    // Hour 24 and second 60 are allowed, so 23:59:60 is accepted and gives 24 up to rounding.
    if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || second < 0 || second > 60) {
        value = ZR_NULL_VALUE;
        return false;
    }
    value = hour + minute / 60.0 + second / 3600.0;
    return true;
}

bool ProcessTools::GetHHMMSS(double value, int& hour, int& minute, double& second)
{
    using namespace zr_processtools;
    // The value is not limited to one day, and a negative one has its sign on the first non-zero
    // part.
    return SplitSexagesimal(value, hour, minute, second);
}

bool ProcessTools::GetDEGMMSS(double value, int& degree, int& minute, double& second)
{
    using namespace zr_processtools;
    return SplitSexagesimal(value, degree, minute, second);
}

// Reads decimal degrees or up to three parts for degrees, minutes and seconds, with a sign or a
// hemisphere letter. Returns ZR_NULL_VALUE when the text does not fit; the size of the degrees is
// not limited.
double ProcessTools::StringToGeoValue(const QString& text)
{
    using namespace zr_processtools;
    QString t = text.trimmed();
    if (t.isEmpty())
        return ZR_NULL_VALUE;
    double v = 0.0;
    if (IsDecimalNumber(t) && zr::ParseDouble(t, v))
        return v;
    bool negative = false;
    // Hemisphere letter before or after the number.
    // Capitals only: a trailing lower-case 's' marks seconds ("10s").
    auto takeHemisphere = [&](QChar u) {
        if (u == QLatin1Char('N') || u == QLatin1Char('E'))
            return true;
        if (u == QLatin1Char('S') || u == QLatin1Char('W')) {
            negative = true;
            return true;
        }
        return false;
    };
    // Only one end is stripped, the front having priority. `t` is not empty here, which front()
    // and back() require.
    if (takeHemisphere(t.front()))
        t = t.mid(1).trimmed();
    else if (takeHemisphere(t.back())) {
        t.chop(1);
        t = t.trimmed();
    }
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        // A minus and a southern or western letter cancel each other: "-30S" gives 30.
        negative = negative != (t.front() == QLatin1Char('-'));
        t = t.mid(1).trimmed();
    }
    if (t.isEmpty())
        return ZR_NULL_VALUE;
    QStringList parts;
    if (IsDecimalNumber(t)) {
        parts << t;
    } else if (t.count(QLatin1Char('.')) >= 2 && std::all_of(t.begin(), t.end(), [](QChar c) {
                   return IsAsciiDigit(c) || c == QLatin1Char('.');
               })) {
        // "d.m.s" with an optional fraction of the seconds.
        const qsizetype a = t.indexOf(QLatin1Char('.'));
        const qsizetype b = t.indexOf(QLatin1Char('.'), a + 1);
        parts << t.left(a) << t.mid(a + 1, b - a - 1) << t.mid(b + 1);
    } else {
        QString cleaned;
        // Unit marks act only as separators: the position of a part decides its unit, not the mark
        // beside it.
        for (QChar c : t) {
            const bool sep = c.isSpace() || c == QChar(0x00B0) || c == QChar(0x00BA) || c == QLatin1Char('\'')
                             || c == QLatin1Char('"') || c == QChar(0x2032) || c == QChar(0x2033)
                             || c == QLatin1Char(':') || QStringLiteral("dDmMsS").contains(c);
            cleaned += sep ? QLatin1Char(' ') : c;
        }
        parts = cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    if (parts.isEmpty() || parts.size() > 3)
        return ZR_NULL_VALUE;
    double total = 0.0;
    const double scale[3] = {1.0, 60.0, 3600.0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        double p = 0.0;
        // The sign was taken off the front already, so one inside the text ("30 -20") makes it
        // invalid. An empty middle part, as in "1..2", fails the number test.
        if (parts[i].startsWith(QLatin1Char('-')) || parts[i].startsWith(QLatin1Char('+'))
            || !IsDecimalNumber(parts[i]) || !zr::ParseDouble(parts[i], p))
            return ZR_NULL_VALUE;
        if (i > 0 && p > 60.0)
            return ZR_NULL_VALUE;
        total += p / scale[i];
    }
    return negative ? -total : total;
}

void ProcessTools::FmtGeoVal(int decimals, double value, QString& text)
{
    text = FmtGeoVal(decimals, value);
}

QString ProcessTools::FmtGeoVal(int decimals, double value)
{
    using namespace zr_processtools;
    const int codes[3] = {ZR_PART_DEGREE, ZR_PART_ARC_MINUTE, ZR_PART_ARC_SECOND};
    QString parts[3];
    bool negative = false;
    // Null values, and values too large to split, give an empty text.
    if (!SexagesimalTexts(value, codes, 3, decimals, parts, negative))
        return QString();
    // Degrees without leading zeros here: labels read "5°03'00"".
    while (parts[0].size() > 1 && parts[0].front() == QLatin1Char('0'))
        parts[0].remove(0, 1);
    return (negative ? QStringLiteral("-") : QString()) + parts[0] + GetDegreeSymbol() + parts[1]
           + QLatin1Char('\'') + parts[2] + QLatin1Char('"');
}

QString ProcessTools::GetDegreeSymbol()
{
    return QString(QChar(0x00B0));
}

// ------------------------------------------------------------ axes, logarithms

void ProcessTools::FormatAsix(double& min, double& max, std::vector<double>& ticks, QString& format, int count)
{
    // A range that is not finite leaves `ticks` empty, and min, max and `format` as they were.
    ticks.clear();
    if (!std::isfinite(min) || !std::isfinite(max))
        return;
    if (min > max)
        std::swap(min, max);
    // The count is a target for choosing the step; the number of ticks follows from the rounded
    // limits.
    if (count <= 0)
        count = 5;
    double lo = min, hi = max;
    // A single value gets room on both sides, or the step would be 0: 50 becomes 45 to 55, and 0
    // becomes -1 to 1.
    if (hi - lo <= 0.0) {
        const double pad = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / count;
    if (!std::isfinite(raw) || raw <= 0.0)
        return;
    const double e = std::floor(std::log10(raw));
    const double base = std::pow(10.0, e);
    const double f = raw / base;
    // Rounds the step up to 1, 2, 5 or 10 times a power of ten. For 0 to 97 and count 5: raw 19.4,
    // base 10, f 1.94, so the step is 20 and the ticks run from 0 to 100.
    const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0;
    const double step = nice * base;
    // The 1e-9 keeps a limit that already lies on a tick from being pushed one step outward by
    // rounding in the division.
    const double first = std::floor(lo / step + 1e-9) * step;
    const double last = std::ceil(hi / step - 1e-9) * step;
    const long long n = std::llround((last - first) / step);
    if (n < 0 || n > 100000)
        return;
    ticks.reserve(static_cast<size_t>(n + 1));
    for (long long i = 0; i <= n; ++i) {
        // Multiplied from the index rather than summed, so errors do not build up along the axis.
        double t = first + static_cast<double>(i) * step;
        // Rounding can leave a tiny remainder where zero is meant, which would print as "-0.0" or
        // the like.
        if (std::fabs(t) < step * 1e-9)
            t = 0.0;
        ticks.push_back(t);
    }
    // The caller's limits are widened to the outer ticks.
    min = ticks.front();
    max = ticks.back();
    // Decimals follow from the size of the step: 0.2 gives exponent -1 and "%.1lf", 20 gives
    // "%.0lf". The 1e-9 guards steps that are exact powers of ten, whose logarithm may come out
    // slightly low.
    const int exponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const int decimals = std::clamp(-exponent, 0, 15);
    format = QStringLiteral("%.%1lf").arg(decimals);
}

namespace zr_processtools {
// Base 1 is excluded because its logarithm, the divisor in the functions below, is 0. Bases
// between 0 and 1 are allowed and reverse the order of the values.
bool UsableBase(double base)
{
    return std::isfinite(base) && base > 0.0 && base != 1.0;
}
} // namespace zr_processtools

// Changes the value in place and returns 1; returns 0 and leaves it alone when there is no
// logarithm.
int ProcessTools::GetLogVal(double& value, double base)
{
    using namespace zr_processtools;
    if (IsNull(value) || value <= 0.0 || !UsableBase(base))
        return 0;
    value = std::log(value) / std::log(base);
    return 1;
}

// Takes log(1 + value), so that 0 is allowed and maps to 0: in base 10, 99 gives 2.
int ProcessTools::GetLogVal2(double& value, double base)
{
    using namespace zr_processtools;
    if (IsNull(value) || value < 0.0 || !UsableBase(base))
        return 0;
    value = std::log1p(value) / std::log(base);
    return 1;
}

// Mirrors log(1 + |value|) around zero so negative values work too: in base 10, 99 gives 2 and -99
// gives -2.
int ProcessTools::GetDepthLogVal(double& value, double base)
{
    using namespace zr_processtools;
    if (IsNull(value) || !UsableBase(base))
        return 0;
    const double l = std::log1p(std::fabs(value)) / std::log(base);
    value = value < 0.0 ? -l : l;
    return 1;
}

// ------------------------------------------------------------ lines

QString ProcessTools::GetLineStyle(const QString& text)
{
    const QString t = text.trimmed();
    for (int i = 0; i < ZR_LINE_TYPE_COUNT; ++i)
        if (t.compare(QLatin1String(ZR_LINE_TYPES[i]), Qt::CaseInsensitive) == 0)
            return QLatin1String(ZR_LINE_TYPES[i]);
    // A letter counts alone or before a non-letter such as a digit or a blank; a longer word has
    // to match a full name above.
    if (!t.isEmpty() && (t.size() == 1 || !t[1].isLetter())) {
        const QChar c = t[0].toUpper();
        for (int i = 0; i < ZR_LINE_TYPE_COUNT; ++i)
            if (c == QLatin1Char(ZR_LINE_TYPE_LETTERS[i]))
                return QLatin1String(ZR_LINE_TYPES[i]);
    }
    return QStringLiteral("Defined");
}

// Stricter than GetLineStyle: a letter counts only when it is the whole token. On success the
// token is replaced by the listed spelling; otherwise it stays as it was.
bool ProcessTools::TestLineType(QString& token)
{
    const QString t = token.trimmed();
    for (int i = 0; i < ZR_LINE_TYPE_COUNT; ++i) {
        if (t.compare(QLatin1String(ZR_LINE_TYPES[i]), Qt::CaseInsensitive) == 0
            || (t.size() == 1 && t[0].toUpper() == QLatin1Char(ZR_LINE_TYPE_LETTERS[i]))) {
            token = QLatin1String(ZR_LINE_TYPES[i]);
            return true;
        }
    }
    return false;
}

double ProcessTools::GetLineAveAngle(const std::vector<double>& x, const std::vector<double>& y)
{
    return GetLineAveAngle(x.data(), y.data(), static_cast<int>(std::min(x.size(), y.size())));
}

double ProcessTools::GetLineAveAngle(const double* x, const double* y, int count)
{
    using namespace zr_processtools;
    // 0.0 also is the answer for a line due +y, so a caller cannot tell the two apart by the
    // result.
    if (!x || !y || count < 2)
        return 0.0;
    auto valid = [&](int i) { return !IsNull(x[i]) && !IsNull(y[i]); };
    int n = 0, firstIdx = -1, lastIdx = -1;
    double mx = 0.0, my = 0.0;
    for (int i = 0; i < count; ++i) {
        if (!valid(i))
            continue;
        if (firstIdx < 0)
            firstIdx = i;
        lastIdx = i;
        mx += x[i];
        my += y[i];
        ++n;
    }
    if (n < 2)
        return 0.0;
    mx /= n;
    my /= n;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int i = 0; i < count; ++i) {
        if (!valid(i))
            continue;
        // Offsets from the centre of the valid points; their sums describe how the points spread
        // along x, along y and jointly.
        const double dx = x[i] - mx, dy = y[i] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    if (sxx + syy <= 0.0)
        return 0.0;
    // Principal axis of the points (the direction of least squared distance).
    const double theta = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    // For (0,0), (1,1), (2,2) all three sums are 2, so theta is half of atan2(4, 0), or 45
    // degrees. The axis has no sense of direction yet, as theta and theta + 180 fit equally well.
    double ux = std::cos(theta), uy = std::sin(theta);
    // Point it the way the line runs: from the first towards the last point,
    // or, for a line that ends where it began, from its first half to its second.
    double along = (x[lastIdx] - x[firstIdx]) * ux + (y[lastIdx] - y[firstIdx]) * uy;
    if (along == 0.0) {
        double a = 0.0;
        int k = 0;
        for (int i = 0; i < count; ++i) {
            if (!valid(i))
                continue;
            const double p = (x[i] - mx) * ux + (y[i] - my) * uy;
            // `k` counts valid points only. Projections of the first half are subtracted and those
            // of the second added, so the sum is positive when the line moves along (ux, uy).
            a += (2 * k < n) ? -p : p;
            ++k;
        }
        along = a;
    }
    if (along < 0.0) {
        ux = -ux;
        uy = -uy;
    }
    // The swapped arguments measure the angle clockwise from +y: a line towards +x gives 90, one
    // towards -x gives -90 and then 270.
    double az = std::atan2(ux, uy) * 180.0 / M_PI;
    if (az < 0.0)
        az += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360, which has to read as 0.
    if (az >= 360.0)
        az -= 360.0;
    return az;
}

// ------------------------------------------------------------ files and paths

int ProcessTools::CheckFileCreate(QString& path, int /*mode*/)
{
    using namespace zr_processtools;
    // The caller's path is trimmed and normalized in place, even when a check below fails.
    path = zr::NormalizeSeparators(path.trimmed());
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        ShowMessage(Tr("Please give a file name!", "请输入文件名！"));
        return 0;
    }
    const QFileInfo file(path);
    if (file.isDir()) {
        ShowMessage(Tr("A folder of that name exists: %1", "同名文件夹已存在：%1").arg(path));
        return 0;
    }
    // The parent folder; a relative path is resolved against the current directory.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        ShowMessage(Tr("The folder does not exist: %1", "文件夹不存在：%1").arg(folder.filePath()));
        return 0;
    }
    if (!folder.isWritable()) {
        ShowMessage(Tr("The folder is not writable: %1", "文件夹不可写：%1").arg(folder.filePath()));
        return 0;
    }
    if (file.exists()) {
        if (!file.isWritable()) {
            ShowMessage(Tr("The file is read-only: %1", "文件为只读：%1").arg(path));
            return 0;
        }
        // Asked only for an existing file, which another window of this program or another process
        // may hold open.
        if (zr::ZrDocumentLock::IsOpenInProcess(path) || zr::ZrDocumentLock::IsLockedByOtherProcess(path)) {
            ShowMessage(Tr("The file is open in another window or program: %1", "文件正被其他窗口或程序使用：%1").arg(path));
            return 0;
        }
    }
    // Nothing has been created or locked, so the caller must still handle a failure to open the
    // file.
    return 1;
}

QString ProcessTools::GetRelativePathForProj(const QString& path, const QString& base)
{
    const QString p = zr::NormalizeSeparators(path);
    const QString b = base.isEmpty() ? m_strProjectDir : base;
    // Without a path or a base there is nothing to relate, and the normalized path is returned.
    if (p.isEmpty() || b.isEmpty())
        return p;
    return zr::RelativeToFolder(p, zr::NormalizeSeparators(b));
}

// The counterpart of GetRelativePathForProj; both must be given the same base for a stored path to
// lead back to its file.
QString ProcessTools::GetAbsolutePathForProj(const QString& stored, const QString& base)
{
    const QString p = zr::NormalizeSeparators(stored);
    const QString b = base.isEmpty() ? m_strProjectDir : base;
    if (p.isEmpty() || b.isEmpty())
        return p;
    return zr::AbsoluteFromFolder(p, zr::NormalizeSeparators(b));
}

// An empty sink sends messages back to the debug log.
void ProcessTools::SetMessageSink(MessageSink sink)
{
    using namespace zr_processtools;
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void ProcessTools::ShowMessage(const QString& text)
{
    using namespace zr_processtools;
    MessageSink sink;
    {
        // Copied under the lock and called after it is released: std::mutex is not recursive, so a
        // sink that calls ShowMessage or SetMessageSink itself would otherwise deadlock. A sink
        // just replaced may therefore still receive a message already under way.
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink)
        sink(text);
    else
        qWarning().noquote() << text;
}
