#pragma once
// The four vector imports (DXF, shapefile, MapGIS, MapInfo) from the dialogs
// to the map. Every file becomes one layer named after the file (its name
// with extension); a layer of that name already on the map is replaced.
// "New Map" lays a new map out around the data; "Current Map" adds the
// layers to the map window in front, which is then marked modified and
// drawn anew.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "map/dialogs/vectorimport/CDlgImportVector.h"

class CMainFrame;

namespace zr {
class CChildFrameMap;
class CMapDoc;
} // namespace zr

namespace zr::model {
class CBaseGroup;
class ZrBase;
} // namespace zr::model

namespace zr::vectorimport {

inline constexpr int kCmdImportDxf = 33002;
inline constexpr int kCmdImportShp = 33003;
inline constexpr int kCmdImportMapGis = 2324;
inline constexpr int kCmdImportMapInfo = 33005;

// The readers leave annotation sizes in map units; the page draws them in
// millimetres: size x 10 / s, s the page's y scale (map units per page
// centimetre). The annotations' boxes follow.
void ScaleImportedText(model::CBaseGroup& layer, const model::ZrBase& page);

// What an import dialog chose.
struct VectorImportFiles {
    VectorImportKind kind = VectorImportKind::Dxf;
    QString folder; // with its final separator
    QStringList names;
};

// A new map at `mapPath` (scale from `scaleText`, empty: the scale at which
// the data fill the page) with a layer per file read. False when nothing
// could be read (the readers said why) or the map could not be made.
bool ImportIntoNewMap(CMainFrame& frame, const VectorImportFiles& files, const QString& mapPath,
                      const QString& scaleText);

// The map window "Current Map" imports into: the active document window when
// it is a map or grid window, or, when that one is hidden, the next visible
// map window after it. Null when the window in front is no map window.
CChildFrameMap* FindImportTargetWindow(CMainFrame& frame);

// The layers of the files added to the map window in front. False, after
// "There is currently no active map! Please open or create a new one!", when
// there is none, or when its map is busy with other work.
bool ImportIntoCurrentMap(CMainFrame& frame, const VectorImportFiles& files);

// The command: the import dialog of `kind`, then for "New Map" the map name
// (whose "Back" returns to the import dialog), then the import. Returns at
// once; `ended` learns whether the import reached its end.
void RunVectorImport(CMainFrame& frame, VectorImportKind kind, std::function<void(bool imported)> ended = {});

} // namespace zr::vectorimport
