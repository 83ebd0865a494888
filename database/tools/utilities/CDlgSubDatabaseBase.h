#pragma once
// What the two sub-database tools share ("Create Sub-database" and "Mask
// Column to Create Sub-database"): the file name with "Browse", the
// reference mask column, the checks of the target and the writing of the
// new file on a worker thread.
//
// The new file is written beside the target under a name of its own and
// renamed over the target only when complete (ZrNewDatabaseFile); a window
// showing the old file is closed just before that rename, so a cancel or a
// failure leaves the old file and its window as they were. The active
// database is only read: a cancel resumes nothing.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgProgressVastel;
class CMainFrame;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ZrDataBase;

// The sub-database worker: writes the lines and channels of `db` to `path`
// (ZrDataBase::SaveSubFile), then sets the progress to 100. Runs on the
// worker thread and touches no widget. False (the database's last error
// says why) when nothing complete was written, a cancel included.
bool WriteSubDatabase(ZrDataBase& db, const QString& path, const std::vector<int>& lines,
                      const std::vector<int>& channels, int maskChannel, int nullMode);

class CDlgSubDatabaseBase : public CZoralDialogEx {
    Q_OBJECT
public:
    // The window list the target is looked up in (windows showing it are
    // closed when it is replaced); null: no windows.
    void SetMainFrame(CMainFrame* frame) { m_frame = frame; }
    // The active database window's document, busy while the file is written.
    void SetBusyKey(const void* key) { m_busyKey = key; }
    // Called on every poll of the progress dialog while the worker writes
    // (tests press Cancel there).
    void SetProgressPoll(std::function<void(CDlgProgressVastel&)> poll) { m_poll = std::move(poll); }

    ZrDataBase* DataBase() const { return m_db; }
    // The folder the name goes into (ending with '/').
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder);
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* MaskCombo() const { return m_maskCombo; }
    // After OK: the file written, to be opened by the launcher; "" otherwise.
    QString OpenAfter() const { return m_openAfter; }

    // The shared target steps: the name completed with ".zdb" and checked,
    // the target refused when it is the database's own file, and the
    // replace question when it exists. Null (a message shown, or No) when
    // the run must not go on.
    std::unique_ptr<zrtool::ZrNewDatabaseFile> PrepareTarget();

public slots:
    void OnBrowse();

protected:
    CDlgSubDatabaseBase(ZrDataBase* db, const QString& caption, QWidget* parent);
    // Builds the rows of the name and its "Browse" button.
    void AddNameRow();
    // Builds the mask column row.
    void AddMaskRow();
    // Adds the OK / Cancel / Help buttons below the rows.
    void FinishLayout();
    QGridLayout* Grid() const { return m_grid; }
    int NextRow() { return m_rows++; }

    enum class WriteEnd { Written, Cancelled, Failed };
    // Writes the sub-database to the prepared target on the worker thread
    // and, when complete, swaps it in. Written: OpenAfter() is set.
    WriteEnd WriteTarget(zrtool::ZrNewDatabaseFile& file, const std::vector<int>& lines,
                         const std::vector<int>& channels, int maskChannel, int nullMode);

    ZrDataBase* m_db = nullptr;
    CMainFrame* m_frame = nullptr;
    const void* m_busyKey = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_maskCombo = nullptr;
    QString m_folder;
    QString m_fileName;
    QString m_openAfter;

private:
    std::function<void(CDlgProgressVastel&)> m_poll;
    QGridLayout* m_grid = nullptr;
    int m_rows = 0;
};
