#pragma once
// The rows that come with the library, read once per process from PROJ's
// own database through its C interface: ellipsoids, datum shifts to WGS 84,
// projection methods and coordinate systems, and each method's parameter
// dictionary.
#include "libs/geodesy/GeoRecords.h"

#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace zrgeo {

using ParamDictionary = std::vector<std::pair<QString, QString>>;  // (key, label)

struct LibraryCatalog {
    std::vector<Ellipsoid> ellipsoids;
    std::vector<Datum> datums;
    std::vector<Projection> projections;
    std::vector<Srs> systems;
    std::map<QString, ParamDictionary> dictionaries;  // by method acronym
    int largestCode = 0;  // the largest identifier of any library row
    QString error;        // why rows are missing (PROJ's database unreadable)
};

// Built on first use (about a second), then shared read-only.
const LibraryCatalog& Catalog();

// The axes of an ellipsoid row: a, and the inverse flattening (infinite for
// a sphere). False when the row's texts do not hold them.
bool EllipsoidAxes(const Ellipsoid& row, double& a, double& rf);
// The row of `rows` nearest to (a, rf) within what six-decimal axes can
// blur, -1 when none: a within 0.1 mm, rf within 1e-7 (WGS 84 and GRS 80
// differ by 1.5e-6).
int FindEllipsoidByAxes(const std::vector<Ellipsoid>& rows, double a, double rf);
// The label a dictionary key is shown with.
QString ParamLabel(const QString& key);

} // namespace zrgeo
