#pragma once
// The document window of one file document (plan map, section or integrated
// map, 3-D map): the life of its file while the window is open. It keeps the file's
// name, path and backup path, holds the file for the window's life (the
// document's lock file), writes the backup every ten minutes, and carries
// out closing, cloning, renaming, deleting and saving. Its close box only
// hides it. A kind of window adds its view, its tree category and image and
// its texts through the hooks. The document is a ZrFileDocument.
#include <QPointer>
#include <QString>

#include "platform/ui/ZrChildFrame.h"

class CMainFrame;
class QTimer;

namespace zr {

class ZrFileDocument;

class ZrFileFrame : public ZrChildFrame {
    Q_OBJECT
public:
    // The backup of a document window is written this often.
    static constexpr int kBackupIntervalMs = 600000;

    // The file window behind a document window; null for other windows.
    static ZrFileFrame* From(ZrChildFrame* frame);
    static const ZrFileFrame* From(const ZrChildFrame* frame);

    ~ZrFileFrame() override;

    ZrFileDocument* GetFileDoc() const;
    // The window's file.
    QString GetFilePath() const override { return m_path; }
    CMainFrame& MainFrame() const { return *m_main; }

    // False for windows that show another file through a page (grid
    // windows): those are never saved, locked nor backed up.
    bool HasOwnFile() const { return m_hasOwnFile; }
    // Whether Save writes the window's document to its file.
    virtual bool IsSavable() const { return m_hasOwnFile; }

    // File name with extension: the window's title and tree label.
    QString MapName() const { return m_name; }
    QString MapPath() const { return m_path; }
    QString MapBackupPath() const { return m_backupPath; }
    // Sets name, path and backup path (the path with its last character
    // replaced by "~"), the window title and the tree label.
    void SetMapFile(const QString& name, const QString& path);

    // The document holds the file through its lock file. Windows without a
    // file of their own never lock. False when the file is held elsewhere or is
    // missing.
    bool LockMapFile(const QString& path);
    void UnlockMapFile();
    bool IsMapFileLocked() const;

    // Close: a modified document asks whether to save it. Yes saves (a save that
    // fails keeps the window open and says why), No discards the changes and
    // the backup, Cancel keeps the window as it was. False when the window
    // stays open.
    bool CloseMap();
    // Closes without asking: the changes and the backup are dropped.
    bool CloseWithoutSaving();
    // Sends the file to the trash (then the backup is deleted) and closes
    // the window. False, with a message, when the file could not be removed.
    bool DeleteMapFile();
    // Copies the file to the first free "name_N.ext" beside it and opens the
    // copy as a window of the same kind. A modified document is offered a save
    // first. Returns the copy's path, empty when nothing was copied.
    QString CloneMap();
    // Renames the file (and its backup) to `newName` in its folder; a name
    // that is taken is offered as the first free "name(N).ext". `newName`
    // becomes the final name. False, with the old name, path and lock kept,
    // when refused or when the file could not be renamed.
    bool RenameMap(QString& newName);
    // Save: writes the document to the window's path. False (with a
    // message) when the save failed or the window is not savable.
    bool SaveMap();
    // Save as: writes the document to `path`; the window then shows that file.
    // False (with a message) when the save failed or the file is held by
    // another window or program.
    bool SaveMapAs(const QString& path);

    // Timer 0: writes the backup (skipped while the document is busy).
    void OnBackupTimer();
    bool BackupTimerActive() const;
    int BackupTimerInterval() const;

    // The first free name beside an existing file: "base_N.ext" (clone) and
    // "base(N).ext" (rename, `ext` being the last four characters). `name`
    // itself when nothing of that name is in `folder`.
    static QString FreeCloneName(const QString& folder, const QString& name);
    static QString FreeRenameName(const QString& folder, const QString& name);
    // The same with the extension taken at the last dot: "base(N).ext".
    static QString FreeRenameNameAtDot(const QString& folder, const QString& name);
    // True when a file name contains a character no file name may hold.
    static bool HasForbiddenCharacter(const QString& name);

protected:
    ZrFileFrame(CMainFrame& main, ZrDocKind kind, bool hasOwnFile);

    // ---- hooks of a kind of window ----
    // Opens the copy CloneMap made (the opener of the window's kind).
    virtual void OpenCopy(const QString& path) = 0;
    // The question Close asks of a modified document (%1: the window's name).
    virtual QString SaveQuestion() const;
    // The question CloneMap asks of a modified document.
    virtual QString CopyQuestion() const;
    // The name RenameMap proposes for a taken `name` in `folder`; by
    // default FreeRenameName.
    virtual QString ProposedRename(const QString& folder, const QString& name) const;

    // The close box hides the window (its document stays open) and brings
    // the next shown window forward.
    void closeEvent(QCloseEvent* event) override;

    void StartBackupTimer();
    // Tells the user why a window opened read-only (it cannot save).
    void ShowReadOnlyNotice();
    // Selects the window's tree item and gives it `image` while shown.
    void ActivateTreeItem(int image);
    // The window to activate once this one is gone.
    ZrChildFrame* NextToActivate() const;
    void ShowError(const QString& text, const QString& caption) const;

    CMainFrame* m_main;

private:
    bool m_hasOwnFile;
    QString m_name;
    QString m_path;
    QString m_backupPath;
    QTimer* m_backupTimer = nullptr;
};


} // namespace zr
