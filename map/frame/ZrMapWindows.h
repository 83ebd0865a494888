#pragma once
// The main frame's map and grid window commands: Save and Save as, Clone,
// Close, Close All, Delete and Delete All with their questions, the
// workspace tree's entries for maps and grids (rename included), the status
// panes that follow the active map window, and the view's navigation
// commands. Installed once per main frame, before any project opens.
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class CMainFrame;

namespace zr {

class CChildFrameMap;

class ZrMapWindows : public QObject {
    Q_OBJECT
public:
    explicit ZrMapWindows(CMainFrame& frame);
    ~ZrMapWindows() override;

    CMainFrame& Frame() const { return *m_frame; }

    // The active document window when it is a map window of `kind`
    // (-1: either kind), else null.
    CChildFrameMap* ActiveMapWindow(int kind = -1) const;
    // The tree's selected window when it is a map window, else the active one.
    CChildFrameMap* SelectedMapWindow() const;
    // "Save as": the file question, then CChildFrameMap::SaveMapAs.
    bool SaveActiveMapAs();

    // Gives the workspace tree the map and grid renamers once it exists.
    void EnsureWorkspaceHooks();

private:
    void RegisterCommands();
    void OnSubWindowActivated();

    CMainFrame* m_frame;
    bool m_workspaceHooked = false;
};

// Installs the map window commands into `frame`; the object lives as long as
// the frame. Installing twice returns the first.
ZrMapWindows* InstallMapWindows(CMainFrame& frame);
ZrMapWindows* MapWindowsOf(const CMainFrame& frame);

// The map-class windows of `frame` (kind kMapFrameMap or kMapFrameGrid; -1
// both), the active first, then from the most recently activated.
std::vector<CChildFrameMap*> MapWindows(const CMainFrame& frame, int kind = -1);
// The map or grid window showing `path` (compared as files), or null.
CChildFrameMap* FindMapWindowByPath(CMainFrame& frame, const QString& path);
// "Close All Map": CloseMap on every window of `kind`, the active first;
// stops at the first that stays open (false then).
bool CloseAllMapFrames(CMainFrame& frame, int kind);
// Deletes the files of every window of `kind` and closes them (the tree asks
// first). False when one of them could not be deleted.
bool DeleteAllMapFiles(CMainFrame& frame, int kind);

// The tree's "Properties" of a map window (the map properties dialog,
// installed by the map dialogs). Without one the entry is disabled.
void SetMapPropertiesHandler(std::function<void(CChildFrameMap*)> handler);
// The same for a grid window (the grid properties dialog).
void SetGridPropertiesHandler(std::function<void(CChildFrameMap*)> handler);

} // namespace zr
