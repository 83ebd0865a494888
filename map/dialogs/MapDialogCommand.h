#pragma once
// How a map command runs its dialogs. A command finds its map window (and
// the database its dialog reads), then hands its dialogs to one
// MapDialogCommand, which opens each without a modal loop of its own and
// runs the step after it in its `finished` handler. When the map window, its
// document or view, or the database window goes while a dialog is open or
// hidden, the dialog is rejected and no step after it runs. A chain of
// dialogs (one opened from another's end) is one command; the command and
// its dialogs are deleted once no dialog of it is open any more.
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class CMainFrame;
class QDialog;
class ZrDataBase;

namespace zr {
class CChildFrameMap;
class CDlgMapView;
class CMapDoc;
class ZrChildFrame;
} // namespace zr

namespace zr::mapdlg {

// Which map window a command works on.
enum class MapKind {
    // The first visible map or grid window; without one, "Open Map" runs
    // once and the search goes again; still none: nothing, silently.
    AnyMap,
    // The first visible map window; none: "There is no map in the current
    // project, please create or open a map!".
    MapDocument,
    // The first visible map window, else the first visible grid window; else
    // "Open Map" once and a map window again.
    MapOrGrid,
};

struct MapDialogTarget {
    QPointer<zr::CChildFrameMap> window;
    QPointer<zr::CMapDoc> doc;
    QPointer<zr::CDlgMapView> view;
    // The window of `database`, when the command reads one.
    QPointer<zr::ZrChildFrame> databaseWindow;
    ZrDataBase* database = nullptr;
};

// Finds (and activates) the command's map window, then, with
// `needDatabase`, the active database (offering to open one). False when
// either is missing or the window has no page; `target` is then partly
// filled at most.
bool FindMapDialogTarget(CMainFrame& frame, MapKind kind, bool needDatabase, MapDialogTarget& target);

class MapDialogCommand : public QObject {
public:
    // A new command over `target`, parented to the main frame.
    static MapDialogCommand* Start(CMainFrame& frame, const MapDialogTarget& target);

    // Opens `dialog`, which the command takes over. `finished` runs with the
    // dialog's result when it ends, unless the target has gone meanwhile
    // (the dialog was rejected for it): then nothing runs. A dialog opened
    // from `finished` continues the command.
    void Open(QDialog* dialog, std::function<void(int result)> finished);

    // True while every object the target named is there.
    bool TargetAlive() const;
    const MapDialogTarget& Target() const { return m_target; }
    CMainFrame& Frame() const { return m_frame; }

    // The steps after a dialog changed the map: the map window in front
    // again, CAD editing left, the view rendered anew, the document marked
    // modified.
    void FinishOnMap();

private:
    MapDialogCommand(CMainFrame& frame, const MapDialogTarget& target);
    void EndWhenIdle();

    CMainFrame& m_frame;
    MapDialogTarget m_target;
    bool m_hadWindow = false;
    bool m_hadDoc = false;
    bool m_hadView = false;
    bool m_hadDatabaseWindow = false;
    bool m_gone = false;
    int m_openDialogs = 0;
    std::vector<QPointer<QDialog>> m_dialogs;
};

} // namespace zr::mapdlg
