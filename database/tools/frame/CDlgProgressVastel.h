#pragma once
// The small modeless progress dialog of tools whose work runs on a worker
// thread: a bar, the percentage to its right and a Cancel button. Cancel
// sets the dialog's cancelled flag and the database's cancel flag (which the
// worker reads between units); the dialog stays open until the tool closes
// it, after the worker has said it finished.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class ZrDataBase;

class CDlgProgressVastel : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProgressVastel(QWidget* parent = nullptr, ZrDataBase* db = nullptr);
    ~CDlgProgressVastel() override;

    // Creates, shows and returns a new dialog over `parent` with the range
    // 0..range and the position; resets the database's cancel and finished
    // flags when a database is given. A range below 1 is taken as 100.
    static CDlgProgressVastel* Open(QWidget* parent, ZrDataBase* db, int range = 100, int pos = 0);
    // As Open for work already started (its flags reset before it began):
    // the database's cancel and finished flags are left as they are, so a
    // work that ended meanwhile is seen to have ended.
    static CDlgProgressVastel* OpenOverRunningWork(QWidget* parent, ZrDataBase* db, int range = 100, int pos = 0);
    // Closes and deletes a dialog made by Open (null: nothing). A shown
    // dialog over a window stays `waitMs` longer so the full bar is seen,
    // without holding up the caller: it no longer touches the database, its
    // Cancel is disabled, and it closes and deletes itself when the time is
    // up (or with its window). Any other closes at once.
    static void Close(CDlgProgressVastel* dialog, int waitMs = 100);

    // Sets the bar (clamped to its range), writes "%d%%" when it changed and
    // lets pending events through (so Cancel can be pressed).
    void SetPos(int percent);
    bool IsCancelled() const { return m_cancelled; }
    // The percentage text shown now ("" before the first SetPos).
    QString PercentText() const;
    int Position() const;
    int Range() const;

public slots:
    // The Cancel button: cancelled flag, and ProgressCancel(1) on the database.
    void OnCancel();

    // Escape and the close button of the title bar are a Cancel press; the
    // dialog stays open.
    void reject() override;

private:
    ZrDataBase* m_db = nullptr;
    bool m_cancelled = false;
    QProgressBar* m_bar = nullptr;
    QLabel* m_percent = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_lastText;
};
