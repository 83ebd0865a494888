#pragma once
// CDlgMaskToolBase: the frame of the polygon and reference mask dialogs:
// rows of labelled controls, OK / Cancel / Help, and the polygon file row
// ("Browse" keeps the picked file's folder apart; the box shows the name).
#include <QString>

#include <functional>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CDlgProgressVastel;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgMaskToolBase : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgMaskToolBase(CDlgGridView* view, ZrDataBase* db, QWidget* parent);

    ZrDataBase* DataBase() const { return m_db; }

    // OK's sequence; false when a check failed and the dialog stays open.
    virtual bool OnOK() = 0;

    // The polygon file row (dialogs with one).
    QLineEdit* FileEdit() const { return m_file; }
    QPushButton* BrowseButton() const { return m_browse; }
    // The folder the file name is taken from ("" or ending in "/").
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder);
    // "Browse": an existing ".ply" file under `title`, starting in
    // `startFolder`; the box gets the name, the folder the rest.
    void OnBrowse();

    // Replaces the progress display of the UI-thread works (tests).
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // Called on every poll of a worker run's progress dialog (tests).
    void SetWorkerPoll(std::function<void(CDlgProgressVastel&)> poll) { m_poll = std::move(poll); }
    // The database window's document, busy while the work runs (set from
    // the view; dialogs without a view get it here).
    void SetBusyKey(const void* key) { m_busyKey = key; }
    // Whether the last run was cancelled by the user.
    bool WasCancelled() const { return m_cancelled; }

protected:
    void accept() override;

    QComboBox* AddComboRow(const QString& label, int id, const QString& tip);
    QLineEdit* AddEditRow(const QString& label, int id, const QString& tip);
    // The polygon file row with its "Browse" (control 1511).
    void AddFileRow(const QString& label, int id, const QString& tip, const QString& browseTitle,
                    bool browseFromProject);
    void FinishLayout(const QString& okTip);

    // The file name of the box with ".ply" appended when its last four
    // characters are not ".ply" (compared exactly, or ignoring case), and the
    // full path it stands for (a full path typed in stands for itself).
    QString PolygonName(bool ignoreCase) const;
    QString PolygonPath(const QString& name, const QString& folder) const;

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    std::function<void(CDlgProgressVastel&)> m_poll;
    const void* m_busyKey = nullptr;
    bool m_cancelled = false;

private:
    void addRow(const QString& label, QWidget* control, int id, const QString& tip);

    QGridLayout* m_grid = nullptr;
    int m_rows = 0;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QString m_folder;
    QString m_browseTitle;
    bool m_browseFromProject = false;
};
