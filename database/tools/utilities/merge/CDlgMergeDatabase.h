#pragma once
// CDlgMergeDatabase: "Merge Databases". Copies the lines and columns of one
// or more databases (the merge list) into the raw database: a database open
// in a window (changed in memory and shown) or a file (read, merged and
// saved back). See ZrMergeDatabaseRun.h for the run.
#include <QStringList>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CMainFrame;
class QComboBox;
class ZrDataBase;

class CDlgMergeDatabase : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the spreadsheet view of the active database window; `frame`
    // gives the open database windows (null: none).
    CDlgMergeDatabase(CDlgGridView* view, ZrDataBase* db, CMainFrame* frame, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: the checks (a failure is told and the dialog stays: false), the
    // merge, the remembered inputs, and the end with OK (true) whatever the
    // merge gave.
    bool OnOK();

    QComboBox* RawCombo() const { return m_raw; }
    QComboBox* MergeCombo() const { return m_merge; }
    QComboBox* LineCombo() const { return m_line; }
    QComboBox* ColumnCombo() const { return m_column; }
    QComboBox* ModeCombo() const { return m_mode; }
    QStringList OpenPaths() const { return m_openPaths; }
    QStringList MergeList() const { return m_mergeList; }
    void SetMergeList(const QStringList& paths) { m_mergeList = paths; }
    QString RawFolder() const { return m_rawDir; }
    void SetRawFolder(const QString& folder);
    // The raw path the OK would use: the folder and the combo's name with
    // ".zdb" when it lacks it.
    QString RawPath() const;

public slots:
    void OnRawChosen(int entry);
    void OnMergeChosen(int entry);
    void OnBrowse();
    void OnList();

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    CMainFrame* m_frame = nullptr;
    const void* m_busyKey = nullptr;
    zr::ZrToolProgress m_progress;
    QStringList m_openPaths;
    QStringList m_mergeList;
    QString m_rawDir;
    QComboBox* m_raw = nullptr;
    QComboBox* m_merge = nullptr;
    QComboBox* m_line = nullptr;
    QComboBox* m_column = nullptr;
    QComboBox* m_mode = nullptr;
};
