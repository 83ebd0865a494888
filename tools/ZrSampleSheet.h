#pragma once
// What turns the sample map into a finished sheet: the map frame and its
// reference grid and graticule, title, title block, north arrow, scale bar,
// the grid's colour legend, the survey drawn over the grid (line paths, a
// posting of its total field and a stacked profile of it), the transmitter
// loops of an EM survey over its lines, and the contours masked to the
// survey's extent.
#include <QString>

#include "map/model/Geometry.h"

class ZrDataBase;

namespace zr {

namespace model {
class ZrBasemap;
}
namespace mapdlg {
class MapLayerBuild;
}

// Every `pointStep`-th reading of every `lineStep`-th line of the survey (its
// X, Y and Mag columns), in a database of its own kept in memory under the
// survey's file name in `folder`, every line selected: a posting of every
// reading would be a black band at a sheet's scale.
bool ThinnedSurvey(ZrDataBase& survey, const QString& folder, int lineStep, int pointStep, ZrDataBase& thin,
                   QString& error);
// The total field of every 500 m of every other line of the survey posted
// through `builder` (a posting of every reading would be a black band at a
// sheet's scale): characters `size` mm high in `color` (0xBBGGRR), `offset`
// mm above their points.
bool PostSampleTotalField(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, double size, int color,
                          double offset, QString& error);
// The rectangle around every reading of the survey (map units), as the mask
// dialogs take a database's extent; empty when no line holds one.
model::D2DBox SurveyExtent(ZrDataBase& survey);

struct SampleSheetInput {
    QString surveyPath; // the survey database the lines and postings come from
    QString gridLayer;  // the name of the grid layer the legend shows
    QString title;      // the sheet's title
};

// Adds the sheet's items to a page laid out for the sample map (the grid and
// contour layers already on it). False, with `error`, when one of them
// cannot be built.
bool FinishSampleSheet(model::ZrBasemap& page, const SampleSheetInput& input, QString& error);

} // namespace zr
