#pragma once
// What the coordinate-system chooser starts from: which kind of system is
// meant and which rows of the coordinate tables it refers to.
#include <QString>

class CProjectionTable;
struct Ellipsoid;

struct CoordSystemParam {
    enum Kind : int { kProjected = 0, kGeographic = 1, kUndefined = 2 };

    int m_nSystemKind = kUndefined;
    QString m_strUnitName;          // "Degree" for a geographic system
    QString m_strEllipsoidAcronym;  // a row of the ellipsoid table
    QString m_strDatumDefinition;   // "towgs84=..." or empty
    QString m_strSystemName;        // a system's description; empty unless projected

    // Derives the record from a system name and its proj4 text. Never fails:
    // rows the tables do not hold leave their texts empty, and the chooser
    // then shows its first entries. An empty text, or a projected text
    // without a name, gives the undefined kind.
    void SetFromProj4(const CProjectionTable& table, const QString& name, const QString& proj4);
};

namespace zr::chooser {

// The ellipsoid terms of a proj4 text for an ellipsoid row: its acronym, and
// the two axes (six decimals) unless PROJ knows the ellipsoid by its acronym
// (marker "1"), when they are empty. An unreadable axis gives empty axes.
struct EllipsoidTerms {
    QString name;
    QString a;
    QString b;
};
EllipsoidTerms EllipsoidTermsOf(const Ellipsoid& row);

} // namespace zr::chooser
