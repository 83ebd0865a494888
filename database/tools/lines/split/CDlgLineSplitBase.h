#pragma once
// CDlgLineSplitBase: the dialog frame every line split tool is built on. It
// lays out rows of labelled controls with OK, Cancel and Help, and runs the
// OK sequence the split tools share:
//
//   1. the tool's checks and validations (Validate); on failure the dialog
//      stays open with nothing changed;
//   2. a checkpoint; the dialog hides while the progress display (the tool's
//      progress text, shown after 500 ms) runs the work (RunWork);
//   3. when the work did not run to its end (cancelled, or a new line the
//      database refused) the database returns to the checkpoint, so neither
//      half-made lines nor earlier unsaved edits are lost; a refusal is told
//      with the database's reason;
//   4. the database window shows the current line and the lines list again,
//      the remembered inputs are written (after a cancel too), and the
//      dialog closes with OK.
//
// A derived dialog builds its rows in its constructor, calls FinishLayout,
// and implements Validate, RunWork and SaveSettings. The azimuth and polygon
// tools derive from it as well.
#include <QString>

#include "app/progress/ZrToolProgress.h"
#include "database/tools/lines/split/ZrLineSplit.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class DatabaseProcessor;
class QComboBox;
class QGridLayout;
class QLineEdit;
class ZoralComboBox;
class ZrDataBase;

class CDlgLineSplitBase : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the database window's spreadsheet view (its database is used).
    CDlgLineSplitBase(CDlgGridView* view, ZrDataBase* db, QWidget* parent);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // The OK sequence above. False when a check or validation failed (the
    // dialog stays open); true when the work ran, whatever its outcome.
    bool OnOK();
    // Outcome of the last work run (kSplitInvalid before any).
    zrsplit::ZrSplitResult LastResult() const { return m_result; }
    bool WasCancelled() const { return m_result == zrsplit::kSplitCancelled; }

    ZrDataBase* DataBase() const { return m_db; }

protected:
    void accept() override;
    // Puts `extra` beside `control` on the row of the grid holding it
    // (nothing when `control` is not in the grid).
    void AddBeside(QWidget* control, QWidget* extra);

    // Checks and the tool's own validations, telling the user on failure.
    virtual bool Validate() = 0;
    // The work, on the processor's database with its stepper.
    virtual zrsplit::ZrSplitResult RunWork(DatabaseProcessor& processor) = 0;
    // Writes the remembered inputs (CXMLSetting).
    virtual void SaveSettings() = 0;
    // Shown while the work runs.
    virtual QString ProgressText() const = 0;
    // The window refresh after the work (the current line and the lines list).
    virtual void Refresh();

    // ---- layout helpers --------------------------------------------------------
    // A row "label: combo" (drop-down list) with a control id and a tooltip.
    QComboBox* AddComboRow(const QString& label, int id, const QString& tip);
    // A row with a line combo (ZoralComboBox), with or without an edit field.
    ZoralComboBox* AddLineComboRow(const QString& label, int id, const QString& tip, bool withEdit);
    QLineEdit* AddEditRow(const QString& label, int id, const QString& tip);
    // The OK / Cancel / Help buttons below the rows; `okTip` says what OK does.
    void FinishLayout(const QString& okTip);

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;

private:
    void addRow(const QString& label, QWidget* control, int id, const QString& tip);

    zr::ZrToolProgress m_progress;
    zrsplit::ZrSplitResult m_result = zrsplit::kSplitInvalid;
    QGridLayout* m_grid = nullptr;
    int m_rows = 0;
};
