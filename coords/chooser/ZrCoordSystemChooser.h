#pragma once
// The one call every part of the program uses to let the user pick a
// coordinate system. A coordinate system travels as a pair of texts: a system
// name and a proj4 text (an empty proj4 text means "no system").
//
//     zr::CoordSystemChoice current{db->GetProjName(), db->GetProjParam()};
//     zr::CoordSystemChooserOptions options;
//     options.xName = "X";  options.yName = "Y";
//     options.projectedOnly = true;            // only X/Y systems may be chosen
//     if (auto chosen = zr::ChooseCoordinateSystem(current, options, parent))
//         store(chosen->name, chosen->proj4);  // nothing changes on cancel
//
// The chooser opens on `current` (its kind, ellipsoid, regional datum, system
// and unit) and runs modally through zr::ZrModalDialog, so tests drive it
// with a runner. It reads and may change the user rows of the shared table
// CProjectionTable::instance() (new or deleted user datums and systems stay
// changed even when the chooser is cancelled).
//
// What OK returns:
//   - geographic: name "Longitude and Latitude" and a "+proj=longlat" text
//     that carries the chosen ellipsoid and regional datum shift;
//   - projected: the chosen system's description and its parameters with the
//     chosen ellipsoid, regional datum shift and unit (+to_meter);
//   - undefined: an empty name and a "+proj=Unknown" text with the unit.
// UI thread only.
#include <QString>

#include <optional>

class QWidget;
class CProjectionTable;

namespace zr {

struct CoordSystemChoice {
    QString name;
    QString proj4;
};

struct CoordSystemChooserOptions {
    // Column names shown in the chooser's heading ("X(lon), Y(lat) :   X,Y").
    QString xName = QStringLiteral("X");
    QString yName = QStringLiteral("Y");
    // True: the geographic and undefined kinds are not offered.
    bool projectedOnly = false;
    // The tables to read; null takes CProjectionTable::instance().
    CProjectionTable* table = nullptr;
};

// Runs the chooser on `current`. The chosen system after OK; nothing after
// Cancel (or where no window can be shown and no test runner is installed).
std::optional<CoordSystemChoice> ChooseCoordinateSystem(const CoordSystemChoice& current,
                                                       const CoordSystemChooserOptions& options = {},
                                                       QWidget* parent = nullptr);

} // namespace zr
