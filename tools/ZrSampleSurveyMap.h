#pragma once
// The sample plan map of the survey, "Survey.map": a new map made by X/Y
// over the survey's range on the "Portrait A4" template at the scale the
// template proposes, with the survey drawn on it as a user draws it: the
// line paths with their labels, a symbol at every station and a posting of
// the total field.
#include <QString>

#include "map/model/Geometry.h"

namespace zr {

namespace model {
class ZrBasemap;
}

// Lays an empty page out as the new-map wizard does by X/Y: `range` in
// metres on the template `templateName` of the installed template table, at
// the scale the template proposes, rounded to hundredths as the wizard's
// page shows it. False, with `error`, when the template or its paper is
// missing or no scale fits.
bool LayOutSurveyPage(model::ZrBasemap& page, const model::D2DBox& range, const QString& templateName,
                      QString& error);

// Writes the map at `mapPath` over the survey database at `surveyPath`
// (every line). Needs the map item types registered
// (zr::items::RegisterMapItemGroupTypes).
bool WriteSampleSurveyMap(const QString& surveyPath, const QString& mapPath, QString& error);

} // namespace zr
