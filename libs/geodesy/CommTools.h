#pragma once
// Small text helpers of the coordinate dialogs: "key=value" and list splitting,
// number checks, and the coupling of a UTM zone with its central meridian.
#include <QString>
#include <QStringList>

class CommTools {
public:
    // Splits at the first `separator`: head and tail, each without surrounding
    // blanks. Without a separator the head is the whole (trimmed) text, the tail
    // empty, and the result false.
    static bool splitStringByChar(const QString& text, QChar separator, QString& head, QString& tail);
    // Splits at every `separator`; items are trimmed and empty items are kept,
    // so "1,,2" gives three items. An empty or blank text gives no item.
    static QStringList splitStringByChar(const QString& text, QChar separator);
    // A finite decimal number in the C locale: optional blanks around it, an
    // optional sign, digits with at most one point (".5" and "5." count), an
    // optional exponent ("1e-3"). Not: empty text, "inf", "nan", hex, commas.
    static bool isNumber(const QString& text);
    // The number of a text that isNumber accepts; `ok` false otherwise.
    static double toNumber(const QString& text, bool* ok = nullptr);

    // The integer at the start of a text (after blanks, with an optional
    // sign); 0 when the text does not start with one.
    static int leadingInteger(const QString& text);
    // UTM: central meridian 6 * zone - 183 for a zone in 1..60; false outside.
    static bool utmCentralMeridian(int zone, int& meridian);
    // UTM: the zone of a central meridian in -179..180, (2m + 366) / 12 with the
    // fraction dropped; false outside. -179 and -178 give zone 0, which
    // isUtmZone refuses.
    static bool utmZoneOfMeridian(int meridian, int& zone);
    static bool isUtmZone(int zone) { return zone >= 1 && zone <= 60; }

    // A number as the shortest text that reads back as the same double.
    static QString exactText(double value);
};
