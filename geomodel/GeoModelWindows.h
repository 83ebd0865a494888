#pragma once
// The main frame's geological models: New Geological Model (33543), Open
// Geological Model (33544), opening by path with the offer to restore a
// backup, the workspace tree's "Implicit 3D Model" entries (10600-10610,
// rename) and the project's opener. Installed once per main frame, before
// any project opens.
#include <QString>

#include <functional>
#include <vector>

class CMainFrame;
class QWidget;

namespace zr::strata {
struct Box3D;
}

namespace zr::geomodel {

class CChildFrameGeoModel;

// Recovery modes of OpenGeoModelFile when a backup lies beside the model.
inline constexpr int kGeoRecoveryAsk = -1;    // ask, once per batch of opens
inline constexpr int kGeoRecoveryKeep = 0;    // leave both files alone
inline constexpr int kGeoRecoveryRestore = 1; // restore without asking

inline constexpr int kCmdNewGeoModel = 33543;
inline constexpr int kCmdOpenGeoModel = 33544;
inline constexpr int kCmdCloseGeoModel = 33545;

void InstallGeoModelWindows(CMainFrame& frame);

// The new-model dialog (model path, surface grid path, box; 1 on OK). The
// model dialogs' own unless replaced; an empty one puts it back.
using GeoModelNewFileDialog = std::function<int(QString&, QString&, strata::Box3D&, QWidget*)>;
void SetGeoModelNewFileDialog(GeoModelNewFileDialog dialog);

// The model windows (hidden ones too unless `visibleOnly`), the active
// first, then from the most recently activated.
std::vector<CChildFrameGeoModel*> GeoModelWindows(const CMainFrame& frame, bool visibleOnly = false);
// The model window showing `path` (the same file on disk, or equal ignoring
// case when a path does not exist), or null.
CChildFrameGeoModel* FindGeoModelWindowByPath(const CMainFrame& frame, const QString& path,
                                              bool visibleOnly = false);

// New Geological Model: the dialog, then CreateGeoModel. False when
// cancelled or refused.
bool NewGeoModel(CMainFrame& frame);
// Makes a model at `path` over `box` with the topography grid, shows it and
// saves it at once. An open window of the file is offered to be closed
// first, an existing file to be replaced (it stays as it was until the new
// model is written over it). Null when refused or nothing could be made.
CChildFrameGeoModel* CreateGeoModel(CMainFrame& frame, const QString& path, const QString& surfaceGridPath,
                                    const strata::Box3D& box);
// Opens a model in a new window; a window showing it is brought forward
// instead (false). With a backup beside the file, `recoveryMode` decides
// whether it replaces the model first (one rename, asked once per batch).
// An empty, damaged or foreign file opens no window and changes nothing.
bool OpenGeoModelFile(CMainFrame& frame, const QString& path, int recoveryMode = kGeoRecoveryAsk);
// Open Geological Model: the file question, then OpenGeoModelFile.
bool OnOpenGeoModel(CMainFrame& frame);

// The tree's operations on all model windows.
bool CloseAllGeoModelFrames(CMainFrame& frame);
bool DeleteAllGeoModelFrames(CMainFrame& frame);
void HideAllGeoModels(CMainFrame& frame);
void ShowAllGeoModels(CMainFrame& frame);
// Hides a window (tree image 5) and brings the next shown one forward.
void HideGeoModel(CMainFrame& frame, CChildFrameGeoModel* window);
// Renames from the tree: ".zrGModel" added when missing; nothing when the
// name is the same ignoring case. `finalName` is the name the file got.
bool RenameGeoModel(CChildFrameGeoModel* window, const QString& typed, QString& finalName);

} // namespace zr::geomodel
