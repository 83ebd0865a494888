#pragma once
// CDlgReportStatistic: "Statistical Tool". Shows count, nulls, extremes,
// mean, standard deviation and sum of one column (or of every element of an
// array) over the current line, the selected lines or all lines, and saves
// them as a text file. It reads the database and changes nothing.
//
// The figures are computed once, by OnInitDialog(), before the dialog shows;
// RunReportStatistic() does both (a cancel during the computation closes the
// tool with OK and shows nothing).
#include "app/progress/ZrToolProgress.h"
#include "database/tools/stats/ZrReportStatistics.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgReportStatistic : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    enum : int {
        kIdLabel = 2064,
        kIdColumnName = 1163,
        kIdLineNumber = 2252,
        kIdPointNumber = 2253,
        kIdTotal = 2254,
        kIdNulls = 2255,
        kIdMinimum = 2256,
        kIdMaximum = 2257,
        kIdMean = 2258,
        kIdStdDev = 2259,
        kIdSum = 2262,
        kIdOk = 1,
        kIdSave = 32786,
    };

    explicit CDlgReportStatistic(QWidget* parent = nullptr);

    // The launcher's inputs.
    void SetInput(const zr::ZrReportStatInput& input) { m_input = input; }
    void SetDataBase(ZrDataBase* db) { m_db = db; }
    const zr::ZrReportStatInput& Input() const { return m_input; }
    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // Computes and fills the fields. False when the user cancelled the
    // computation: the dialog is then closed with OK and its fields stay
    // unset.
    bool OnInitDialog();
    // "Save": asks for a text file and writes the report into it; false when
    // cancelled or the file could not be written (the user is told).
    bool OnSave();

    const zr::ZrReportStatResult& Result() const { return m_result; }
    // The text shown by the control of an id ("" for an unknown id).
    QString FieldText(int id) const;

private:
    QLineEdit* addField(class QGridLayout* grid, int row, const QString& label, int id, QLabel** labelOut = nullptr);

    ZrDataBase* m_db = nullptr;
    zr::ZrReportStatInput m_input;
    zr::ZrToolProgress m_progress;
    zr::ZrReportStatResult m_result;
    QLabel* m_nameLabel = nullptr;
};

namespace zr {
// Computes the figures and, unless the user cancelled, shows the dialog
// modally; the dialog's result.
int RunReportStatistic(CDlgReportStatistic& dialog);
} // namespace zr
