#pragma once
// The ways a map or a grid reaches a window: the "Open Map" and "Open Grid"
// commands, opening a map file (with the offer to restore its backup), a new
// map laid out for imported data, a grid image or grid file shown in a grid
// window, a grid placed as a layer on the current map ("Load Grid"), and the
// two window walks the map commands use to find their target.
//
// Every window made here is a CChildFrameMap created through
// CChildFrameMap::Create, which lists it in the workspace tree under "Map" or
// "Grid" and activates it.
#include <QString>
#include <functional>
#include <memory>

#include "map/model/Geometry.h"

class CMainFrame;
class CmImage;

namespace zr::model {
class CBaseGroup;
}

namespace zr {

class CChildFrameMap;
class CDlgMapView;
class CMapDoc;

// Recovery modes of OpenMapFile when the map's backup ("a.ma~") exists.
inline constexpr int kMapRecoveryAsk = -1;  // ask (once per batch of opens)
inline constexpr int kMapRecoveryKeep = 0;  // leave both files alone
inline constexpr int kMapRecoveryRestore = 1;  // restore without asking

// Command ids of the ways in.
inline constexpr int kMapCmdOpenMap = 2321;
inline constexpr int kMapCmdOpenGrid = 33322;
inline constexpr int kMapCmdLoadGrid = 32998;
inline constexpr int kMapTreeNewMap = 10400;
inline constexpr int kMapTreeOpenMap = 10401;
inline constexpr int kMapTreeOpenGrid = 10451;

// Opens a map file in a new map window. When a window already shows the file
// (the same file on disk; a path that names no file matches ignoring case)
// it is activated and false is returned. With a backup beside the file,
// `recoveryMode` decides whether it replaces the map first (one rename); the
// backup of a map another program holds is that program's and is left alone.
// An empty or unreadable file opens no window; a map another program holds
// opens read-only, with a message. True when a new window shows the map.
bool OpenMapFile(CMainFrame& frame, const QString& path, int recoveryMode = kMapRecoveryAsk);

// The "Open Map" command: a multiple-selection file question in the project
// folder; each chosen file goes to OpenMapFile in order, then the batch
// answer about backups is forgotten. The number of windows opened.
int OnOpenMap(CMainFrame& frame);
// The "Open Grid" command: each chosen ".grd" file (extension in any case)
// activates its open grid window or opens a new one; other files are skipped.
int OnOpenGrid(CMainFrame& frame);

// Opens a grid file in a new grid window (one grid layer, never saved). The
// coordinate system given replaces the grid's own only when both texts are
// non-empty. Null when the grid cannot be loaded (nothing is shown then).
CChildFrameMap* OpenGridAsMap(CMainFrame& frame, const QString& gridPath, const QString& csName = {},
                              const QString& proj4 = {});

// Closes the grid window of `gridPath` (without asking), optionally deletes
// the grid's cache and property files in the image-assist folder, and opens
// it again. Null for an empty path or when the grid cannot be loaded.
CChildFrameMap* ReopenGridMap(CMainFrame& frame, const QString& gridPath, bool deleteCache,
                              const QString& csName = {}, const QString& proj4 = {});

// Shows a grid image held in memory (a grid tool's result) in a grid window;
// an open grid window of the same path is closed first. False (the image
// dropped) for a null image or when no page template fits.
bool OpenGridImageAsMap(CMainFrame& frame, std::unique_ptr<CmImage> image);

// A new, unsaved map window for imported data at `path`: the page laid out on
// "Portrait A4" for `extent`, at the scale in `scaleText` (a number) or, when
// empty, the scale at which the extent fills the page. Null when the
// template is missing or no window could be made.
CMapDoc* NewMapForImport(CMainFrame& frame, const QString& path, const zr::model::D2DBox& extent,
                         const QString& scaleText);

// Adds a grid file as a grid layer to `target`, else to the first visible
// map window. `rect` (page centimetres) places it there keeping the grid's
// aspect ratio; null places it at its own map coordinates. An existing layer
// of that name is replaced only after the user agrees, and only once the new
// grid loaded. 1 when the layer was added, 0 otherwise.
int PlaceGridOnMap(CMainFrame& frame, const QString& gridPath, const zr::model::D2DBox* rect,
                   const QString& templatePath, int renderModeIndex, CChildFrameMap* target = nullptr);

// Puts `layer` on the map of `doc` under `name`, last in its view, replacing
// a layer of that name. In one edit scope (whose end renders every view of
// the map): the replaced layer's removal and the addition are recorded for
// undo, the layer's view is shown when the page had no flag for it yet, and
// the map is marked modified, so a close asks before the layer is lost. The
// layer as placed; null (nothing changed) when the document has no page.
model::CBaseGroup* AddLayerToMap(CMapDoc& doc, const QString& name, std::unique_ptr<model::CBaseGroup> layer);

// The "Load Grid" command: opens the dialog (it stays up while the user
// picks a rectangle on a map) and returns; when it ends with OK the grid is
// placed with PlaceGridOnMap, on the map picked on for "Specify Location".
// `ended` then learns whether the dialog was accepted.
void LoadGridOnMap(CMainFrame& frame, std::function<void(bool accepted)> ended = {});

// The first visible map window of either kind, activated; when there is none,
// "Open Map" runs once and the walk is repeated. Null when still none.
CChildFrameMap* FindAnyMapWindow(CMainFrame& frame);
// The first visible map window, else the first visible grid window (each
// activated); when neither, "Open Map" once and a map window again. Null when
// none, or when the window has no document.
CChildFrameMap* FindMapOrGridWindow(CMainFrame& frame);

// The active view of the first visible map-class window (a map window or a
// grid window), looked for from the active document window on through the
// visible ones; null when there is none. Map commands redraw through it.
CDlgMapView* GetActiveMapView(CMainFrame& frame);

// Registers the commands above, the project openers of maps and grids (which
// dropped files use as well) and the map properties dialog. Once at start-up,
// after InstallMapWindows.
void InstallMapOpenCommands(CMainFrame& frame);

} // namespace zr
