#pragma once
// "Data Renumbering": renumbers every line of the database on a column of
// sample numbers (DatabaseProcessor::RefidDatabase). One tool run: every line
// is checked before anything changes, and a cancel returns the database to
// where it was before the tool.
#include <QString>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgRefidDatabase : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgRefidDatabase(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // OK: false (dialog open) on a failed input check, or a refused run
    // (told, nothing changed). A protected column closes the dialog as
    // cancelled. Else renumbers, remembers the inputs and closes with OK
    // (also after a cancel, which restores the database).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* ReferenceCombo() const { return m_reference; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* IncrementEdit() const { return m_increment; }
    QLineEdit* MaxGapEdit() const { return m_maxGap; }
    QComboBox* MethodCombo() const { return m_method; }

protected:
    void accept() override { OnOK(); }

private:
    ZrDataBase* m_db = nullptr;
    CDlgGridView* m_view = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_reference = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_increment = nullptr;
    QLineEdit* m_maxGap = nullptr;
    QComboBox* m_method = nullptr;
};
