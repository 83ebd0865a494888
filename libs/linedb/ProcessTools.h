#pragma once
// Process-wide state and helpers of the line database library: program and
// project folders, the shared data-format list, value <-> text conversion in
// those formats, number tests, line types, logarithms for log axes, path and
// file checks. All static.
//
// Value encodings (values are stored as plain doubles):
//   date          year + slot / 366, slot = day of year counted from 0 in a
//                 calendar where every year has 366 days (February always 29
//                 slots): 2018/12/31 is 2018 + 365/366 = 2018.9972677595629.
//                 floor(date * 366) is that slot number: it keeps the order
//                 of days and never collides between years, but it is no day
//                 count, as it skips the February 29 slot of common years
//                 (28 February to 1 March is 2 slots there). Day numbers and
//                 time keys come from GetDateDayKey and GetDateTimeKey, which
//                 step by exactly one per calendar day.
//   time of day   decimal hours (23:59:01 is 23.98361111...)
//   lon/lat       decimal degrees (30 deg 20' 10" is 30.336111...)
#include <QString>
#include <functional>
#include <vector>

#include "libs/linedb/ZrDataFormat.h"

class ProcessTools {
public:
    // Program folder and project folder, each ending with '/'; the project
    // file name with its extension. Plain statics set by the main frame.
    static QString m_strExePATH;
    static QString m_strProjectDir;
    static QString m_strProjectName;
    // The shared list of named data formats.
    static ZrDataFormat m_zrDataFormat;

    // 1 English, any other value Chinese (zr::GetLanguage()).
    static int GetLanguage();

    // ---- number tests -------------------------------------------------
    // Non-zero when the text (surrounding white space allowed) is a whole
    // decimal number as atof reads it: optional sign, digits with at most one
    // decimal point (at least one digit), optional exponent. No hex, inf, nan.
    static int IsNumber(const QString& text);
    // The typing rule of numeric cells, checked after each typed character:
    // true when the text typed so far is the beginning of some text IsNumber
    // accepts, so that typing on can still give a number. "", "-", ".", "-."
    // and "1e-" can; "1e+3x", "--1", "1..2" and "1,0" cannot. Every text
    // IsNumber accepts passes, and so does every beginning of one.
    static bool CanBecomeNumber(const QString& typedSoFar);
    // Same test; exactly 1 for a number, 0 otherwise.
    static int IsAllNumber(const QString& text);
    // 1 for an optionally signed run of digits that fits a 32-bit int.
    static int IsInteger(const QString& text);
    // True when the text is not a plain number but one of the date, time or
    // lon/lat formats of the shared list reads it ("2018/12/31", "12:30:05").
    static bool IsNumberWithSplit(const QString& text);
    // Position of the first data format (from 2 on, in list order) that reads
    // the text completely; 0 when none does.
    static int IsSpecialDataFmt(const QString& text);

    // ---- formats --------------------------------------------------------
    // Text of a value in the format at `format`. `decimals` are the decimal
    // places of a plain number, of the exponent form's mantissa, and of the
    // smallest part of a time or angle (seconds, or the last part shown);
    // negative decimals print a plain number in full. Dates ignore them.
    // A position out of range prints a plain number. The null value and
    // non-finite values give "".
    static QString FormatVal2Str(int format, int decimals, double value);
    // The same, setting `text`; left unchanged when the value has no text
    // (the null value, non-finite values).
    static void FormatVal2Str(int format, int decimals, double value, QString& text);
    // Value of a text in the format at `format`. The text is read by the
    // format first; when that fails and the text is a plain number that is a
    // value of the format's kind (a date value, hours 0-24, degrees up to
    // 360), the number itself is the value (a stored value typed into a date
    // column). The null value when neither reads it. Position 0 (and out of
    // range) reads plain numbers only.
    static double FormatStr2Val(int format, const QString& text);

    // ---- date, time, angle ----------------------------------------------
    // Date value of a real calendar day (year 0-9999, month 1-12, day valid
    // for that month and year). False, and the null value, otherwise.
    static bool SetYYMMDD(int year, int month, int day, double& value);
    // Calendar day of a date value. False for the null value, negative or
    // non-finite values.
    static bool GetYYMMDD(double value, int& year, int& month, int& day);
    // Day number of a date value: days since 1970-01-01 in the proleptic
    // Gregorian calendar (negative before), so consecutive calendar days
    // always differ by exactly one, across month, leap-day and year ends.
    // False for values GetYYMMDD refuses and for years beyond 9999.
    static bool GetDateDayKey(double date, long long& dayKey);
    // Date value of a day number; false, and the null value, outside the
    // years 0-9999. GetDateDayKey gives the number back.
    static bool SetDateDayKey(long long dayKey, double& date);
    // Time key in seconds of a date and a time of day (decimal hours):
    // GetDateTimeKey(date) * 86400 + hours * 3600. Sorting and differencing
    // samples by it is correct across days. False, and the null value, when
    // the date has no day key or the hours are null or not finite.
    static bool GetDateTimeKey(double date, double hours, double& seconds);
    // Date and time of day (0 <= hours < 24) of a time key. False, and both
    // null, when the key is not finite or its day has no date value.
    static bool SplitDateTimeKey(double seconds, double& date, double& hours);
    // Time value of hour 0-24, minute 0-59, second 0-60. False, and the null
    // value, otherwise.
    static bool SetHHMMSS(int hour, int minute, int second, double& value);
    // Hours, minutes and seconds of a time value. Seconds are in [0, 60); a
    // negative value carries its sign on the first non-zero part. False for
    // the null value and non-finite values.
    static bool GetHHMMSS(double value, int& hour, int& minute, double& second);
    // Degrees, minutes and seconds of an angle, as GetHHMMSS.
    static bool GetDEGMMSS(double value, int& degree, int& minute, double& second);
    // Degrees of a coordinate text: a plain number, or degrees, minutes and
    // seconds written with any of ° ' " : d m s or blanks between them, or as
    // "d.m.s"; a leading '-' or a capital hemisphere letter (S and W
    // negative, N and E positive, before or after). The null value when
    // unreadable.
    static double StringToGeoValue(const QString& text);
    // An angle as degrees, minutes and seconds with `decimals` decimals on the
    // seconds: 30°20'10.50". The null value gives "".
    static void FmtGeoVal(int decimals, double value, QString& text);
    static QString FmtGeoVal(int decimals, double value);
    // The degree sign.
    static QString GetDegreeSymbol();

    // ---- axes and logarithms ---------------------------------------------
    // About `count` round ticks (1, 2 or 5 times a power of ten apart) from
    // the range; min and max are widened outward to whole steps and the ticks
    // run from the new min to the new max. `format` receives a printf format
    // for one tick ("%.2lf"). Equal bounds are widened around their value; a
    // non-finite range leaves everything unchanged and the ticks empty.
    static void FormatAsix(double& min, double& max, std::vector<double>& ticks, QString& format, int count);
    // log_base(value) for value > 0. 0 (value unchanged) otherwise, for the
    // null value, or for a base that is not positive and different from 1.
    static int GetLogVal(double& value, double base);
    // Non-negative data: log_base(value + 1) for value >= 0 (0 stays 0).
    static int GetLogVal2(double& value, double base);
    // Depth arrays, whose values may lie on both sides of 0: the signed
    // sign(value) * log_base(|value| + 1), defined for every finite value.
    static int GetDepthLogVal(double& value, double base);

    // ---- lines ---------------------------------------------------------
    // Type of a typed line name: the type whose letter (L, B, T, S, R, P, D;
    // either case) begins the text when the next character is not a letter
    // ("L12", "T", "S-3"), or the type whose full name the text is ("line").
    // "Defined" otherwise ("Site3", "Tie5", "").
    static QString GetLineStyle(const QString& text);
    // True for a type name or type letter (either case); the token is
    // rewritten to the stored type name ("l", "LINE" -> "Line").
    static bool TestLineType(QString& token);
    // Mean direction of a line as an azimuth in degrees, clockwise from +Y,
    // in [0, 360): the principal axis of the points, pointing from the first
    // towards the last point. Null values are skipped; 0 for fewer than two
    // distinct points.
    static double GetLineAveAngle(const std::vector<double>& x, const std::vector<double>& y);
    static double GetLineAveAngle(const double* x, const double* y, int count);

    // ---- files and paths -------------------------------------------------
    // Non-zero when a file may be written at `path`: a file name is given, the
    // folder exists and is writable, an existing file is writable and is not
    // held open by a window of this or another process. Otherwise 0, and the
    // reason goes to the message sink. `path` is given back with '/'
    // separators. Both modes (0 documents, 1 text files) check the same.
    static int CheckFileCreate(QString& path, int mode);
    // `path` relative to `base` (the project folder when `base` is empty) when
    // it lies inside it, else unchanged. GetAbsolutePathForProj with the same
    // base gives the path back.
    static QString GetRelativePathForProj(const QString& path, const QString& base);
    static QString GetAbsolutePathForProj(const QString& stored, const QString& base);

    // Where the library's messages to the user go. The UI layer installs a
    // sink that shows a message box; without one they go to the Qt log.
    using MessageSink = std::function<void(const QString& text)>;
    static void SetMessageSink(MessageSink sink);
    static void ShowMessage(const QString& text);
};
