/*
 * Turns dialog and definition text into trimmed parts and numbers, converts between UTM zones and
 * central meridians, and writes doubles back as text. The functions keep no state. Number parsing
 * and exactText do not depend on the locale, so a value written by exactText can be read again by
 * toNumber.
 */
#include "libs/geodesy/CommTools.h"

#include <charconv>
#include <cmath>
#include <string>

// Later separators stay in the tail: "a=b=c" splits into "a" and "b=c". The head is assigned
// before the tail is cut from the text, so `head` must not be the same string as `text`.
bool CommTools::splitStringByChar(const QString& text, QChar separator, QString& head, QString& tail)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        head = text.trimmed();
        tail.clear();
        return false;
    }
    head = text.left(at).trimmed();
    tail = text.mid(at + 1).trimmed();
    return true;
}

QStringList CommTools::splitStringByChar(const QString& text, QChar separator)
{
    QStringList items;
    if (text.trimmed().isEmpty())
        return items;
    for (const QString& item : text.split(separator))
        items.append(item.trimmed());
    return items;
}

bool CommTools::isNumber(const QString& text)
{
    bool ok = false;
    toNumber(text, &ok);
    return ok;
}

// First walks the text against the accepted grammar, then lets from_chars compute the value. A
// refused text gives 0.0, which is also a valid number, so callers that must tell the two apart
// need `ok`.
double CommTools::toNumber(const QString& text, bool* ok)
{
    if (ok)
        *ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 512)
        return 0.0;
    // The grammar is checked by hand: from_chars alone would take "inf",
    // "nan" and hexadecimal forms, and no leading "+".
    qsizetype i = 0;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && points == 0)
            ++points;
        else
            break;
    }
    if (digits == 0)
        return 0.0;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        int expDigits = 0;
        for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i)
            ++expDigits;
        if (expDigits == 0)
            return 0.0;
    }
    if (i != t.size())
        return 0.0;
    std::string s = t.toStdString();
    const char* begin = s.data();
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    // An exponent can pass the grammar and still overflow, as "1e400" does; the error code catches
    // that.
    const auto res = std::from_chars(begin, s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value))
        return 0.0;
    if (ok)
        *ok = true;
    return value;
}

// Reading stops at the first character that is not a digit, so "33N" gives 33 and "-75.5" gives
// -75. A result of 0 can mean either the number zero or no number.
int CommTools::leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        any = true;
        // The limit is tested after each digit, which keeps `value` far from overflowing however
        // long the text is.
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 2147483647LL)
            return 0;  // too long to be a zone or a meridian: treated as no number
    }
    if (!any)
        return 0;
    return static_cast<int>(negative ? -value : value);
}

bool CommTools::utmCentralMeridian(int zone, int& meridian)
{
    if (!isUtmZone(zone))
        return false;
    // Zone 33 gives (396 - 366) / 2 = 15. The numerator is even for every zone, so the division is
    // exact.
    meridian = (12 * zone - 366) / 2;
    return true;
}

bool CommTools::utmZoneOfMeridian(int meridian, int& zone)
{
    if (meridian < -179 || meridian > 180)
        return false;
    // Meridian 15 gives 396 / 12 = 33 and 180 gives 726 / 12 = 60. The lower bound of -179 keeps
    // the numerator positive, so integer division rounds down.
    zone = (2 * meridian + 366) / 12;
    return true;
}

QString CommTools::exactText(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buf, res.ptr - buf);
}
