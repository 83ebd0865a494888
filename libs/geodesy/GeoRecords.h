#pragma once
// Records of the coordinate tables and the values shared with every caller.
// Every field is text, numbers included, as the callers exchange them.
#include <QString>

#include <cmath>

// The missing value of numeric columns. A transformed point holding it (or a
// magnitude at least as large, or NaN) did not convert.
inline constexpr double ZR_GEO_NULL_VALUE = 4294967295.0;

// A coordinate that can go into (or came out of) a conversion.
inline bool ZrGeoIsUsable(double v)
{
    return std::isfinite(v) && std::fabs(v) < ZR_GEO_NULL_VALUE;
}

// Projection-method codes of CProj4ParamAnalysis::GetProjMethod.
inline constexpr int ZR_PROJ_METHOD_NONE = 0;
inline constexpr int ZR_PROJ_METHOD_GEOGRAPHIC = 1;
inline constexpr int ZR_PROJ_METHOD_PROJECTED = 2;

// Directions of ZrTransform::SetProjSingle.
inline constexpr int ZR_TRANSFORM_XY_TO_LONLAT = 0;
inline constexpr int ZR_TRANSFORM_LONLAT_TO_XY = 1;

// System markers: rows that come with the library carry "1", the user's "0".
inline const QString ZR_GEO_LIBRARY_ROW = QStringLiteral("1");
inline const QString ZR_GEO_USER_ROW = QStringLiteral("0");

struct Ellipsoid {
    QString acronym;   // key; a datum names its ellipsoid by it
    QString name;      // shown
    QString radius;    // "a=<semi-major axis>"
    QString second;    // "rf=<inverse flattening>" or "b=<semi-minor axis>"
    QString marker;    // "1": PROJ knows it by its acronym; "0": it must be given by its axes
};

struct Datum {
    QString ellipse;     // ellipsoid acronym
    QString definition;  // "towgs84=" and 3 or 7 comma-separated values
    QString datumname;   // shown; key of the lookups by name
    QString datumid;     // copied, never interpreted
    QString marker;      // "1" library row, anything else a user row
};

struct Projection {
    QString acronym;     // method key as in a proj4 text
    QString name;        // shown
    QString notes;       // copied
    QString parameters;  // copied (the keys of the method's dictionary)
};

struct Srs {
    QString srs_id;
    QString description;         // system name; key of the lookups by name
    QString projection_acronym;
    QString ellipse_acronym;
    QString parameters;          // the system's proj4 text
    QString srid;
    QString auth_name;
    QString auth_id;
    QString is_geo;              // "0" projected
    QString deprecated;
    QString marker;              // "1" library row, "0" user row
};

// The column names of the four tables, in their fixed order (built once).
namespace ZrGeoColumns {
inline const QString Names[22] = {
    QStringLiteral("ellipse"),   QStringLiteral("definition"), QStringLiteral("datumname"),
    QStringLiteral("datumid"),   QStringLiteral("acronym"),    QStringLiteral("name"),
    QStringLiteral("radius"),    QStringLiteral("datumid"),    QStringLiteral("acronym"),
    QStringLiteral("name"),      QStringLiteral("notes"),      QStringLiteral("parameters"),
    QStringLiteral("srs_id"),    QStringLiteral("description"), QStringLiteral("projection_acronym"),
    QStringLiteral("ellipse_acronym"), QStringLiteral("parameters"), QStringLiteral("srid"),
    QStringLiteral("auth_name"), QStringLiteral("auth_id"),    QStringLiteral("is_geo"),
    QStringLiteral("deprecated")};
} // namespace ZrGeoColumns
