#pragma once
// CDlgSummaryStat: "Summary Statistics". Fourteen descriptive figures of one
// column over every selected line, optionally counting only the points where
// a mask column holds a value; the figures are shown by CDlgStatisticsMore.
// Changes nothing in the database.
#include <QString>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class CDlgStatisticsMore;
class QComboBox;
class ZrDataBase;

namespace zrtool {
class ZrStepper;
}

// The figures of one run. `valid` 0 means there was nothing to count.
struct ZrSummaryStatistics {
    long long valid = 0;
    long long invalid = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double stdDev = 0.0;
    double variance = 0.0;
    double stdError = 0.0;
    double sum = 0.0;
    double sumSquares = 0.0;
    // The null value when they do not exist (no value, or all values equal).
    double skewness = 0.0;
    double kurtosis = 0.0;
};

class CDlgSummaryStat : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSummaryStat(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgSummaryStat(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // "Statistical Results": checks the choices (a failure is told and the
    // dialog stays open: false), remembers them, computes and runs the result
    // dialog; then closes this one with OK. A cancelled run closes it without
    // results (true, WasCancelled).
    bool OnStatisticalResults();
    bool WasCancelled() const { return m_cancelled; }

    // The figures of column `column` over the selected lines of `db`, a point
    // counting only where the column and (mask >= 0) the mask hold a value.
    // False when the stepper was cancelled or the column is out of range.
    static bool Compute(ZrDataBase& db, int column, int mask, zrtool::ZrStepper& stepper, ZrSummaryStatistics& out);

    QComboBox* ColumnCombo() const { return m_column; }
    QComboBox* MaskCombo() const { return m_mask; }
    // The figures of the last run (for tests).
    const ZrSummaryStatistics& LastResult() const { return m_last; }

private:
    void build();
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_column = nullptr;
    QComboBox* m_mask = nullptr;
    ZrSummaryStatistics m_last;
};
