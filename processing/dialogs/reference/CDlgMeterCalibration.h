/*
 * Declares the dialog as a set of raw pointers to its boxes, with getters that let a caller reach
 * the widgets directly and Params() to take all the entries at once.
 */
#pragma once
// CDlgMeterCalibration: the calibration table (an open database and its
// reading and milligal columns), the survey's reading column, the output
// column and the lines.
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/reference/CalibrationJob.h"

class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgMeterCalibration : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgMeterCalibration(ZrDataBase* db, std::vector<ZrDataBase*> tables, const zr::proc::CalibrationParams& proposed,
                         QWidget* parent = nullptr);

    bool OnOK();
    zr::proc::CalibrationParams Params() const;

    QComboBox* TableCombo() const { return m_table; }
    QComboBox* TableReadingCombo() const { return m_tableReading; }
    QComboBox* TableValueCombo() const { return m_tableValue; }
    QComboBox* ReadingCombo() const { return m_reading; }
    QLineEdit* OutputEdit() const { return m_output; }

protected:
    void accept() override;

private:
    void fillTableColumns();

    ZrDataBase* m_db = nullptr;
    // In the order of the table box's items. The dialog uses these databases while it is open and
    // does not delete them, so they must outlive it.
    std::vector<ZrDataBase*> m_tables;
    // True while the output name is derived from the reading column; the first typed character
    // ends it.
    bool m_autoOutput = true;
    QComboBox* m_table = nullptr;
    QComboBox* m_tableReading = nullptr;
    QComboBox* m_tableValue = nullptr;
    QComboBox* m_reading = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
};
