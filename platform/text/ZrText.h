#pragma once
// Text encodings and C-locale number text. The one place for both: no other
// code converts GBK, tests UTF-8 or parses/prints numbers on its own.
#include <QByteArray>
#include <QString>

namespace zr {

// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool IsUtf8(const QByteArray& bytes);
// GBK (code page 936) <-> Unicode, through iconv. Undecodable bytes become U+FFFD.
QString GbkToUnicode(const QByteArray& gbk);
QByteArray UnicodeToGbk(const QString& text);
// Bytes of a file or archive written by either program: UTF-8 when valid, GBK otherwise.
QString DecodeLocalText(const QByteArray& bytes);

// printf-style formatting in the C locale ("%f", "%.3f", "%g", "%d", "%s" with
// a UTF-8 const char*). Always '.' as decimal separator.
QString Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Same as Format("%.*f", decimals, value).
QString FormatFixed(double value, int decimals);
// Same as Format("%.*g", precision, value).
QString FormatGeneral(double value, int precision = 6);
// The shortest text that reads back as exactly the same double ("0.1", "1e+20").
QString FormatShortest(double value);
// A number as dialogs and lists show it: "%.*f" (six decimals, as "%f", by
// default), then trailing zeros and a trailing point removed: 2.5 -> "2.5",
// 25 -> "25", 0.0000001 -> "0". A value that rounds to "-0" reads "0";
// infinities and NaN read as printf writes them.
QString FormatTrimmed(double value, int decimals = 6);

// The C library's atof/atoi/atol rules: leading white space skipped, the
// longest leading number taken, 0 when there is none; atoi saturates like strtol
// clamped to int.
double Atof(const QString& text);
double Atof(const char* text);
int Atoi(const QString& text);
int Atoi(const char* text);

// Whole-text parses: surrounding white space allowed, anything else fails.
bool ParseDouble(const QString& text, double& value);
bool ParseInt(const QString& text, int& value);

} // namespace zr
