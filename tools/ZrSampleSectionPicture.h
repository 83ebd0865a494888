#pragma once
// A picture of one line's section of the EM sample (SampleEM.zdb) for the
// section image import: a drawn interpretation of the ground below the line
// (the layered earth's three layers as coloured bands, the conductive body
// as an ellipse, depth ticks every 50 m down the left edge), and its
// registration file tying the picture's edges to the line: the top edge
// follows the ground surface (the soundings' elevations), the bottom edge
// lies 300 m below it.
#include <QString>

namespace zr::model {
class ZrSecBasemap;
}

namespace zr {

// Writes the picture (PNG) of line `lineIndex` (0-based; 2 is "L3") of the
// EM database at `emDatabasePath` to `picturePath` and its registration
// file to `gcpPath` (both replaced). The control points' vertical values
// are elevations (the "Elev" column plus the negative depth), as a section
// built with the elevation as its topography shows them; with
// `withTopography` false they are the depths themselves (0 at the top,
// -300 at the bottom), as a section without topography shows them.
bool WriteSampleSectionPicture(const QString& emDatabasePath, const QString& picturePath, const QString& gcpPath,
                               QString& error, int lineIndex = 2, bool withTopography = true);

// Imports the picture into the section layer `sectionName` of the view
// `viewName` of `page` (see zr::section::ImportSectionImage): a section
// grid layer named after the picture file joins that view.
bool ImportSampleSectionPicture(model::ZrSecBasemap& page, const QString& viewName, const QString& sectionName,
                                const QString& picturePath, const QString& gcpPath, QString& error);

} // namespace zr
