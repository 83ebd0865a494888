#pragma once
// The arithmetic and file reading behind placing a grid on a map, kept apart
// from the windows so it can be checked on its own.
#include <QString>

#include "map/model/Geometry.h"

class CmImage;

namespace zr::model {
class PaperTemplateTable;
struct ZrTemplate;
} // namespace zr::model

namespace zr::gridplace {

using model::D2DBox;

// The map extent a grid layer covers: from the lower-left node, the cell
// sizes times the full column and row counts (no half-cell adjustment).
D2DBox GridExtent(const CmImage& image);

// Where a grid goes inside a picked page rectangle: from the rectangle's
// minimum corner, shrunk in height or width so the grid keeps its aspect
// ratio. A degenerate rectangle or extent is returned unchanged.
D2DBox FitGridInRect(const D2DBox& rect, const D2DBox& extent);

// The template "Portrait A4" (name ignoring case); failing that, as tables
// name it by language, the first template laying paper "A4" upright.
const model::ZrTemplate* PortraitA4Template(const model::PaperTemplateTable& table);

// The page template of a grid window: "Portrait A4" (ignoring case); failing
// that the fourth template of the table, or its first when it holds fewer;
// null for an empty table.
const model::ZrTemplate* GridWindowTemplate(const model::PaperTemplateTable& table);

// True when two paths name one file: the same file on disk (links and
// case-insensitive volumes included) when both exist; otherwise, as the
// paths a project written elsewhere may carry, equal ignoring case. Two
// existing files that differ only in case are two files.
bool SameFile(const QString& a, const QString& b);

// "D:/survey/mag.grd" -> "mag_GRD".
QString GridLayerName(const QString& gridPath);
// The map a grid's "New Map" makes: the grid name without a final ".grd"
// (any case) followed by ".map".
QString MapNameForGrid(const QString& gridName);
// The name typed for a grid with ".grd" added unless it ends so (any case).
QString WithGridSuffix(const QString& name);
// The same for a colour template and ".tbl".
QString WithTemplateSuffix(const QString& name);

// Remembered folders: a folder inside the project is written relative to it
// (the project folder is cut only when it is the leading part), and a
// relative folder read back gets the project folder put in front.
QString FolderForSettings(const QString& folder, const QString& projectDir);
QString FolderFromSettings(const QString& stored, const QString& projectDir);

// The extent of a grid read from its file header alone. False, with the
// message for the user in `message` ("Unsupported Format!", "Failed to open
// the grid!"; empty when the header itself is damaged).
bool ReadGridExtent(const QString& gridPath, D2DBox& extent, QString& message);

// The node extent of a grid from its file header alone: xmin = origin X,
// xmax = origin X + (columns - 1) * cell width, likewise for y; the same
// range as loading every node. The header's counts are checked against what
// the file holds, so a cut-short or lying header is refused with the
// reader's message in `message` and nothing is allocated.
bool ReadGridNodeExtent(const QString& gridPath, D2DBox& extent, QString& message);

// The coordinate system kept in a grid's property file; false (both texts
// empty) when there is none or it cannot be read.
bool ReadGridCoordinateSystem(const QString& gridPath, QString& name, QString& proj4);

// A range in the coordinate system `sourceProj4` carried into `mapProj4`:
// only from geographic to projected, by converting 101 points on each edge
// and taking the box around those that converted. Unchanged otherwise, and
// when no point converts.
D2DBox MapRangeFromSource(const D2DBox& range, const QString& sourceProj4, const QString& mapProj4);

// A longitude/latitude rectangle carried into the projected system
// `mapProj4`: the box around those of the 404 points sampled on its edges
// (101 on each, corners twice) that convert. False (and `out` empty) when
// the system cannot be set up or no point converts.
bool LonLatRangeToMap(const D2DBox& range, const QString& mapProj4, D2DBox& out);

// Projection method of a proj4 text: 0 undefined, 1 geographic, 2 projected.
int ProjMethodOf(const QString& proj4);

} // namespace zr::gridplace
