#pragma once
// What turns the sample map into a finished sheet: the map frame and its
// reference grid and graticule, title, title block, north arrow, scale bar,
// the grid's colour legend, the survey drawn over the grid (line paths, a
// posting of its total field and a stacked profile of it), and the contours
// masked to the survey's extent.
#include <QString>

namespace zr {

namespace model {
class ZrBasemap;
}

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
