#pragma once
// CDlgLevelling: the parameters of a crossover or levelling tool, laid out
// by the tool: the X, Y and value columns; the levelled column and the
// lines; the trend and the datum line (system levelling), the passes
// (statistical levelling), the control values (point levelling), the
// repeats of a line (accuracy of repeated lines) and the result database's
// file. OK checks the entries and closes; the caller runs the tool with
// Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/levelling/LevellingJob.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class ZrDataBase;

class CDlgLevelling : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLevelling(ZrDataBase* db, zr::proc::LevelTool tool, const zr::proc::LevelParams& proposed,
                  QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::LevelParams Params() const;

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* ValueCombo() const { return m_value; }
    QLineEdit* OutputEdit() const { return m_output; }
    QComboBox* TrendCombo() const { return m_trend; }
    QComboBox* DatumCombo() const { return m_datum; }
    QSpinBox* PassesSpin() const { return m_passes; }
    QComboBox* ControlSourceCombo() const { return m_controlSource; }
    QComboBox* ControlCombo() const { return m_control; }
    QListWidget* RepeatList() const { return m_repeats; }
    QLineEdit* ResultEdit() const { return m_result; }
    // Whether the row of `field` belongs to this tool's layout now.
    bool HasRow(const QWidget* field) const;

protected:
    void accept() override;

private:
    void build(const zr::proc::LevelParams& proposed);
    void showRow(QWidget* field, bool shown);
    void updateRows();

    ZrDataBase* m_db = nullptr;
    zr::proc::LevelTool m_tool;
    bool m_autoOutput = true;

    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_value = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
    QComboBox* m_trend = nullptr;
    QComboBox* m_time = nullptr;
    QComboBox* m_date = nullptr;
    QComboBox* m_datum = nullptr;
    QSpinBox* m_passes = nullptr;
    QComboBox* m_controlSource = nullptr;
    QComboBox* m_control = nullptr;
    QLineEdit* m_controlValue = nullptr;
    QLineEdit* m_controlDistance = nullptr;
    QListWidget* m_repeats = nullptr;
    QLineEdit* m_result = nullptr;
};
