#pragma once
// The main frame's 3-D maps: New 3D Map (33056) and Open 3D Map (33057),
// opening by path with the offer to restore a backup, the guard of the 3-D
// layer commands (a 3-D map is activated, or the user is offered to open
// one), the workspace tree's "3D Map" entries (10500-10510, rename) and the
// project's opener. Installed once per main frame, before any project opens.
#include <QString>

#include <memory>
#include <vector>

class CMainFrame;

namespace zr::scene3d {

class C3DLayer;
class C3DView;
class CChildFrame3D;
struct C3DPaneContext;

// Recovery modes of Open3DMapFile when a backup lies beside the map.
inline constexpr int k3DRecoveryAsk = -1;    // ask, once per batch of opens
inline constexpr int k3DRecoveryKeep = 0;    // leave both files alone
inline constexpr int k3DRecoveryRestore = 1; // restore without asking

inline constexpr int kCmdNew3DMap = 33056;
inline constexpr int kCmdOpen3DMap = 33057;

void Install3DWindows(CMainFrame& frame);

// The 3-D windows (hidden ones too unless `visibleOnly`), the active first,
// then from the most recently activated.
std::vector<CChildFrame3D*> Windows3D(const CMainFrame& frame, bool visibleOnly = false);
// The 3-D window showing `path` (the same file on disk, or equal ignoring
// case when a path does not exist), or null.
CChildFrame3D* Find3DWindowByPath(const CMainFrame& frame, const QString& path, bool visibleOnly = false);
// The view of the first visible 3-D window from the active one, or null.
C3DView* FindActive3DView(const CMainFrame& frame);
// Copies the camera and display values the last file read carried into
// that view.
void ApplyLoaded3DViewState(const CMainFrame& frame);
// What the 3-D layer pane acts on: the first visible 3-D window's document,
// view and layer properties; empty without one.
C3DPaneContext ActivePaneContext(const CMainFrame& frame);

// New 3D Map: the dialog, then Create3DMap. False when cancelled or refused.
bool New3DMap(CMainFrame& frame);
// Makes an empty 3-D map at `path`, shows it and saves it at once. An open
// window of the file is offered to be closed first, an existing file to be
// replaced (it stays as it was until the new map is renamed over it). Null
// when refused or when nothing could be made. `firstLayer`, when given, is
// in the map from its first save.
CChildFrame3D* Create3DMap(CMainFrame& frame, const QString& path, std::unique_ptr<C3DLayer> firstLayer = nullptr);
// Opens a 3-D map in a new window; a window showing it is brought forward
// instead (false). With a backup beside the file, `recoveryMode` decides
// whether it replaces the map first (one rename, asked once per batch); the
// backup of a map another program holds is left alone. An empty, damaged,
// foreign or newer file opens no window and changes nothing on disk. After
// the window exists, every layer is built; each one that fails is named.
bool Open3DMapFile(CMainFrame& frame, const QString& path, int recoveryMode = k3DRecoveryAsk);
// Open 3D Map: several files at once, in order; the number opened.
int OnOpen3DMaps(CMainFrame& frame);
// The one-file open question, then Open3DMapFile.
bool PromptOpen3DMap(CMainFrame& frame);
// True when a visible 3-D window is active afterwards (one is activated, or
// the user opened one).
bool Ensure3DFrame(CMainFrame& frame);
// The 3-D layer commands from any window: Ensure3DFrame, then the command
// on the active 3-D document. False when nothing ran.
bool Require3DMap(CMainFrame& frame, int commandId);

// The tree's operations on all 3-D windows.
bool CloseAll3DMaps(CMainFrame& frame);
bool DeleteAll3DMapFiles(CMainFrame& frame);
void HideAll3DMaps(CMainFrame& frame);
void ShowAll3DMaps(CMainFrame& frame);
// Hides a window (tree image 5) and brings the next shown one forward.
void Hide3DMap(CMainFrame& frame, CChildFrame3D* window);
// Renames from the tree: ".zr3d" added when missing; nothing when the name
// is the same ignoring case. `finalName` is the name the file got.
bool Rename3DMap(CChildFrame3D* window, const QString& typed, QString& finalName);

} // namespace zr::scene3d
