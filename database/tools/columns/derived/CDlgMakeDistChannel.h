#pragma once
// CDlgMakeDistChannel: "New Distance Column". From an X and a Y column it
// writes, on every selected line, the distance walked along the line or the
// distance from each located point to the one before it, into a column of
// the user's naming. A cancel during the run returns the database to its
// state before the tool (earlier unsaved edits kept).
#include <QStringList>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class ZrDataBase;

class CDlgMakeDistChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the database window's spreadsheet view (its database is used and
    // the window is refreshed after the run).
    explicit CDlgMakeDistChannel(CDlgGridView* view, QWidget* parent = nullptr);
    // Over a database without a view.
    explicit CDlgMakeDistChannel(ZrDataBase* db, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: a failed check is told and keeps the dialog open (false);
    // otherwise the column is written and the dialog closes with OK, also
    // after a cancel (WasCancelled), which restores the database.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* TypeCombo() const { return m_type; }
    QComboBox* OutputCombo() const { return m_output; }

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_output = nullptr;
};
