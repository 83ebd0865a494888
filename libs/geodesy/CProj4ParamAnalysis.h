#pragma once
// Reads and prints proj4 texts ("+proj=utm +zone=50 +ellps=WGS84 ...").
//
// A text is split into: the method key (+proj), the method's own parameters
// in their order (the (key, value) list), the ellipsoid (+ellps, or the axes
// +a/+b, +rf/+f/+R being turned into +b), the datum (+datum), the shift to
// WGS 84 (+towgs84, kept verbatim), other terms of the datum frame (+nadgrids,
// +pm, ...), and the unit (+to_meter or +units). "+no_defs", "+type" and
// "+wktext" are dropped on reading; "+no_defs" is always printed.
//
// Printed form: " +proj=<method> <parameters> <ellipsoid> <datum> <towgs84>
// <other terms> <unit> +no_defs", each term as " +key=value" (" +key" for a
// flag). The leading blank is part of it, so the system's own literal
// " +proj=longlat +no_defs" prints back unchanged. Ellipsoid: the axes when
// both are set (PROJ does not know every ellipsoid name, the axes it always
// takes), else "+ellps=<name>". A geographic text keeps its ellipsoid, datum
// and shift. An emptied towgs84 entry prints nothing. The unit: "+to_meter"
// with the factor's full precision (a "%lf" factor that is one of CUnitList's
// units within its six-decimal rounding is replaced by that unit's exact
// factor), else "+units"; geographic texts print no unit.
#include <QString>
#include <utility>
#include <vector>

class CProj4ParamAnalysis {
public:
    using Param = std::pair<QString, QString>;

    CProj4ParamAnalysis() = default;

    void SetProj4String(const QString& text);
    QString GetProj4String() const;

    // 0 no method (empty text, no "+proj", method "Unknown"), 1 geographic
    // (longlat, latlong, lonlat, latlon), 2 every other method.
    int GetProjMethod() const;
    const QString& projMethod() const { return m_projMethod; }

    void setMethod(const QString& method) { m_projMethod = method.trimmed(); }
    // Setting an ellipsoid term (or the shift) drops a "+datum" of the text:
    // the caller now says what the datum term said.
    void setEllipsoidName(const QString& name);
    void setEllipsoidA(const QString& a);
    void setEllipsoidB(const QString& b);
    void setToWgs84(const QString& values);
    // A readable positive factor replaces any "+units"; an empty or
    // unreadable text removes the unit term.
    void setto_meter(const QString& metresPerUnit);

    // The ellipsoid key: "+ellps", else the ellipsoid of a known "+datum".
    QString EllipsoidName() const;
    const QString& EllipsoidA() const { return m_ellipsoidA; }
    const QString& EllipsoidB() const { return m_ellipsoidB; }
    const QString& ToWgs84() const { return m_strToWgs84; }
    const QString& to_meter() const { return m_toMeter; }
    const QString& Datum() const { return m_datum; }
    // The unit name: "+units", else the CUnitList name of "+to_meter" (empty
    // when it matches none); "m" for a projected text without unit terms and
    // "Degree" for a geographic one; empty for a text without a method.
    QString Units() const;
    // Metres per unit: "+to_meter", else the factor of "+units", else 1.
    double calto_meters() const;

    // The value of a parameter of the (key, value) list; empty when absent.
    QString findparamValue(const QString& key) const;
    // The value a new system starts with for a parameter key.
    static QString findDefaultparamValue(const QString& key);

    // The method's parameters, in the text's order; callers replace it.
    std::vector<Param> m_paramList;
    // The shift values without "towgs84="; callers may empty it.
    QString m_strToWgs84;

private:
    QString m_projMethod;
    QString m_ellipsoidName;
    QString m_ellipsoidA;
    QString m_ellipsoidB;
    QString m_datum;
    std::vector<Param> m_frameTerms;
    QString m_toMeter;
    QString m_units;
};
