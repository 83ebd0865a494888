#pragma once
// CDlgCopyChannel: "Copy Column". Copies one column of every line into a new
// or existing column, keeping every n-th point and placing the kept points
// from a new start with a new increment. One tool run: a cancel returns the
// database to where it was, earlier unsaved edits kept.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgCopyChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over a database; the view, when given, counts as busy during the run
    // and is refreshed after it.
    explicit CDlgCopyChannel(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the global one.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open, nothing changed) on a refused input; else runs
    // the copy and closes with OK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* ColumnCombo() const { return m_column; }
    QComboBox* NewColumnCombo() const { return m_newColumn; }
    QLineEdit* FactorEdit() const { return m_factor; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* IncrementEdit() const { return m_increment; }

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    CDlgGridView* m_view = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_column = nullptr;
    QComboBox* m_newColumn = nullptr;
    QLineEdit* m_factor = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_increment = nullptr;
};
