#pragma once
// The document window of a plan map, or of a grid shown as a one-layer map.
// It keeps the file's name, path and backup path, holds a map file for the
// window's life (the document's lock file), writes the map's backup every ten
// minutes, keeps its workspace-tree item and the main frame's status panes up
// to date, and carries out closing, cloning, renaming, deleting and saving.
//
// A grid window is never saved as a map, never locked and never backed up.
#include <QPointer>
#include <QString>

#include <memory>

#include "platform/ui/ZrChildFrame.h"

class CMainFrame;
class CGrdData;
class QTimer;

namespace zr {

class CMapDoc;
class CDlgMapView;

class CChildFrameMap : public ZrChildFrame {
    Q_OBJECT
public:
    // The backup of a map window is written this often.
    static constexpr int kBackupIntervalMs = 600000;

    // Makes the window for `doc` (kMapFrameMap or kMapFrameGrid): its view,
    // its item in the workspace tree under "Map" or "Grid", shown and
    // activated. The window takes its name and path from the document's
    // path. A map the document could not lock (held by another program) is
    // shown read-only and the user is told so. Null for a null document.
    static CChildFrameMap* Create(CMainFrame& main, std::unique_ptr<CMapDoc> doc, int mapFrameKind);
    // The map window behind a document window; null for other windows.
    static CChildFrameMap* From(ZrChildFrame* frame);
    static const CChildFrameMap* From(const ZrChildFrame* frame);

    ~CChildFrameMap() override;

    CMapDoc* GetMapDoc() const;
    CDlgMapView* GetMapView() const;
    // Grid windows: the grid of their grid layer; null for map windows.
    CGrdData* GetGridData() const override;
    // The view's marker moves to the point.
    void MarkMapPoint(double x, double y) override;
    // The window's file (the map or grid file it shows).
    QString GetFilePath() const override { return m_path; }
    CMainFrame& MainFrame() const { return *m_main; }

    bool IsGridWindow() const { return MapFrameKind() == kMapFrameGrid; }
    // File name with extension: the window's title and tree label.
    QString MapName() const { return m_name; }
    QString MapPath() const { return m_path; }
    QString MapBackupPath() const { return m_backupPath; }
    // Sets name, path and backup path (the path with its last character
    // replaced by "~"), the window title and the tree label.
    void SetMapFile(const QString& name, const QString& path);

    // The document holds the map file through its lock file. Grid windows
    // never lock. False when the file is held elsewhere or is missing.
    bool LockMapFile(const QString& path);
    void UnlockMapFile();
    bool IsMapFileLocked() const;

    // "Close Map": a modified map asks whether to save it. Yes saves (a save
    // that fails keeps the window open and says why), No discards the changes
    // and the backup, Cancel keeps the window as it was. False when the
    // window stays open.
    bool CloseMap();
    // Closes without asking: the changes and the backup are dropped.
    bool CloseWithoutSaving();
    // Sends the file to the trash (a map's backup is deleted) and closes the
    // window. False, with a message, when the file could not be removed.
    bool DeleteMapFile();
    // "Clone Map": copies the file to the first free "name_N.ext" beside it
    // and opens the copy. A modified map is offered a save first. Returns the
    // copy's path, empty when nothing was copied.
    QString CloneMap();
    // Renames the file (and a map's backup) to `newName` in its folder; a
    // name that is taken is offered as the first free "name(N).ext".
    // `newName` becomes the final name. False, with the old name and path
    // kept, when refused or when the file could not be renamed.
    bool RenameMap(QString& newName);
    // "Save": writes a map window's document to the window's path; grid
    // windows are not saved. False (with a message) when the save failed.
    bool SaveMap();
    // "Save as": writes the map to `path`; the window then shows that file.
    // False (with a message) when the save failed or the file is held by
    // another window or program.
    bool SaveMapAs(const QString& path);

    // Timer 0: writes a map's backup (skipped while the document is busy).
    // Nothing for grid windows.
    void OnBackupTimer();
    bool BackupTimerActive() const;
    int BackupTimerInterval() const;

    // The window became the active one: tree item, layer tree, status panes.
    void OnChildActivate();
    // Status-bar panes 1 (coordinate system) and 3 (map scale).
    void UpdateStatusPanes();
    // The text of the scale pane: "Scale 1:25000".
    static QString ScalePaneText(double denominator);

    // The first free name beside an existing file: "base_N.ext" (clone) and
    // "base(N).ext" (rename, `ext` being the last four characters). `name`
    // itself when nothing of that name is in `folder`.
    static QString FreeCloneName(const QString& folder, const QString& name);
    static QString FreeRenameName(const QString& folder, const QString& name);
    // True when a file name contains a character no file name may hold.
    static bool HasForbiddenCharacter(const QString& name);

protected:
    // The close box hides the window (its document stays open) and brings
    // the next shown window forward.
    void closeEvent(QCloseEvent* event) override;

private:
    CChildFrameMap(CMainFrame& main, int mapFrameKind);
    // The window to activate once this one is gone.
    ZrChildFrame* NextToActivate() const;
    void ShowError(const QString& text, const QString& caption) const;
    void ConnectView();

    CMainFrame* m_main;
    QString m_name;
    QString m_path;
    QString m_backupPath;
    QTimer* m_backupTimer = nullptr;
};

} // namespace zr
