#pragma once
// The work behind the coordinate dialogs of the database window, free of any
// window so that it can be run and checked on its own:
//   - conversion of an X/Y column pair between a projected system and
//     longitude/latitude (and the storage entries it leaves);
//   - conversion between longitude/latitude and a local plane system;
//   - filling the missing values of coordinate columns along each line.
// Every run works on the selected lines, in blocks, with progress; a cancel
// returns the database to where the run started (the columns as they were).
#include <QString>

#include "app/progress/ZrToolProgress.h"

class ZrDataBase;
class ProjStorage;

namespace zr::coords {

enum class RunResult {
    Done,
    Cancelled,     // the database is as it was before the run
    NoColumn,      // an output column could not be had
    NotProjected,  // the system is no projection (none, or geographic)
};

// Points converted per call of the library: keeps the buffers small whatever
// the length of a line.
inline constexpr int kBlockPoints = 1 << 16;

// ---- projected <-> longitude/latitude ---------------------------------------
struct ConversionRequest {
    int method = 0;  // 0: X/Y -> lon/lat; 1: lon/lat -> X/Y
    QString inX, inY, outX, outY;  // column names
    QString projName, projParam;   // the projected system
};
// Obtains the output columns (kept even when the system is refused),
// converts every selected line and records the pairs in `storage`: the
// projected pair's entry becomes LastTrans and that pair, with the system,
// the database's current coordinates. Points with a null input, and points
// the library does not convert, get null outputs.
RunResult RunConversion(ZrDataBase& db, ProjStorage& storage, const ConversionRequest& request,
                        const ZrToolProgress& progress);

// ---- longitude/latitude <-> local plane ------------------------------------
struct LocalRequest {
    bool geoToLocal = true;
    QString inX, inY, outX, outY;  // names; outputs are used without surrounding blanks
    double refLongitude = 0, refLatitude = 0, refX = 0, refY = 0, azimuth = 0;
    double unitFactor = 1;  // metres per local unit
};
// Output columns are added unless a column of that name (case ignored)
// exists. Longitude/latitude count only inside [-180, 180) x [-90, 90);
// anything else gives null outputs. Current columns, system and storage are
// not touched.
RunResult RunLocalConversion(ZrDataBase& db, const LocalRequest& request, const ZrToolProgress& progress);

// Checks of the reference values: an empty text when they are fine, else the
// message to show (latitude, then longitude, then azimuth).
QString CheckLocalReference(double longitude, double latitude, double azimuth);

// ---- gap filling -------------------------------------------------------------
// Method positions: 0 linear, 1 cubic spline, 2 nearest ("Adjacent"), 3 Akima.
struct GapFillRequest {
    QString xName, yName;
    int method = 0;
    bool fillEdges = true;
};
// Fills the X column, then the Y column, of every selected line.
RunResult RunGapFill(ZrDataBase& db, const GapFillRequest& request, const ZrToolProgress& progress);

} // namespace zr::coords
