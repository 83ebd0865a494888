#pragma once
// What the new-map wizard decides, kept apart from its pages so the sample
// tool, the benchmark and Map Parameters call the same code: the data range
// of the selected lines, the range page's checks, the map range of a
// longitude/latitude rectangle, the scale test, the laid-out page and the
// map file's name.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "map/model/Geometry.h"

class QWidget;
class ZrDataBase;

namespace zr::model {
class ZrBasemap;
} // namespace zr::model

namespace zr::newmap {

using model::D2DBox;

// ---- the data range of the selected lines --------------------------------------

struct RangeScan {
    // The bounds; 0 where no value counted.
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    bool anyX = false;
    bool anyY = false;
    // Points (both coordinates present) the conversion could not carry; they
    // are left out of the bounds.
    std::int64_t unconverted = 0;
    // Whether the points went through a conversion to longitude/latitude.
    bool converted = false;
    // The step function asked to stop; the bounds are then incomplete.
    bool cancelled = false;
};

// Called before each line with its index and the line count; false stops.
using ScanStep = std::function<bool(int line, int lineCount)>;

// The bounds of the X and Y columns (the database's current pair) over its
// selected lines, read a whole column at a time. With `lonLat` and a
// database in a projected system, every point is converted to
// longitude/latitude first: a point missing X or Y is skipped, one that does
// not convert is left out and counted. Otherwise X and Y count separately,
// so a point missing its Y still extends the X bounds.
RangeScan ScanDatabaseRange(ZrDataBase& db, bool lonLat, const ScanStep& step = {});

// ---- the range page's checks ---------------------------------------------------

// Rows: 0..3 the range edits (xmin, ymin, xmax, ymax as the page lists
// them), 4 the unit / central-location list, 5 the projection.
struct RangeMarks {
    bool row[6] = {false, false, false, false, false, false};
    bool Any() const;
};
// Every check runs: each text a number (in lon/lat mode a longitude in
// [-180, 180] in rows 0 and 2, a latitude in [-90, 90] in rows 1 and 3);
// where both of a pair passed, the minimum below the maximum (else both
// rows are marked); a chosen list entry; a projection text.
RangeMarks ValidateRangeTexts(const QString texts[4], bool lonLat, bool listChosen, bool projectionShown);

// ---- the scale ------------------------------------------------------------------

enum class ScaleFit { Fits, TooSmall, NoTemplate, NoPaper };

// Whether `range` (map units of `unitName`) fits the paper of the template
// at 1:`scale`, with 20 % to spare either way (the paper turned when the
// template's rotation is not 0). The "Adaptive" templates fit any scale.
ScaleFit TestTemplateScale(const D2DBox& range, const QString& templateName, double scale, const QString& unitName);
// The same, telling the user why a scale cannot be used: too small, or a
// template whose paper is gone ("The paper %s of template %s does not
// exist!"); a missing template stops silently. True when it fits.
bool CheckTemplateScale(const D2DBox& range, const QString& templateName, double scale, const QString& unitName,
                        QWidget* parent);
// The scale at which `range` fills the template's paper; 0 when the
// template or its paper is missing.
double ProposeScale(const D2DBox& range, const QString& templateName, const QString& unitName);

// ---- the laid-out page ------------------------------------------------------------

struct NewMapLayout {
    D2DBox typedRange;   // as typed (degrees in lon/lat mode)
    D2DBox mapRange;     // in map coordinates
    bool lonLat = false;
    QString templateName;
    double scale = 0.0;  // the N of 1:N
    QString unitName;    // unit of length of the map coordinates
};
// Lays `page` out: the range kept as typed, the template's paper at the
// scale, the unit. False (the page untouched) when the template or its
// paper is missing or the scale is no positive number.
bool LayOutNewMap(model::ZrBasemap& page, const NewMapLayout& layout);

// The map range of a new map: the typed range in X/Y mode; in lon/lat mode
// the box around the converted edge points. False when none converts.
bool NewMapRange(const D2DBox& typed, bool lonLat, const QString& mapProj4, D2DBox& mapRange);

// ---- the map file's name ------------------------------------------------------------

enum class MapNameCheck { Ok, Empty, Forbidden };
// The typed name trimmed, with ".map" appended unless it ends so (any case).
// Empty: nothing before its last '.'; Forbidden: a character no file name
// may hold.
MapNameCheck CheckNewMapName(const QString& typed, QString& name);
QString NoMapNameText();

// A free name for `name` ("survey-3.map" -> "survey-1.map" when that is
// free): a numeric "-N" ending is replaced, and the first "-1", "-2", ...
// that names neither a file in `folder` nor one of `mapNames` (exactly) is
// taken. Empty when none is free.
QString FreeMapName(const QString& name, const QString& folder, const QStringList& mapNames);

} // namespace zr::newmap
