#pragma once
// CDlgNeatenLineChannel: "Collate Line by Reference Column". Moves the points
// of one line into the lines its reference column names, creating the lines
// that do not exist yet, and keeps or removes the line's own points. The
// collation runs as one tool run: a cancel, or a new line the database
// refuses, returns the database to its state before the run.
#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class ZoralComboBox;
class ZrDataBase;

class CDlgNeatenLineChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the database window's spreadsheet view, which it refreshes after
    // the run.
    explicit CDlgNeatenLineChannel(CDlgGridView* view, QWidget* parent = nullptr);
    // Over a database without a view (nothing is refreshed).
    explicit CDlgNeatenLineChannel(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: checks the choices (a failure is told and the dialog stays open:
    // false), collates, refreshes the window and closes with OK (true), also
    // after a cancel or a refused line (the database then restored).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    ZoralComboBox* LineCombo() const { return m_line; }
    QComboBox* ColumnCombo() const { return m_column; }
    // "Yes" (0) keeps the line's points, "No" (1) removes them.
    QComboBox* RetainCombo() const { return m_retain; }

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
    std::vector<int> m_order; // line index of each entry (display order)
    ZoralComboBox* m_line = nullptr;
    QComboBox* m_column = nullptr;
    QComboBox* m_retain = nullptr;
};
