#pragma once
// CDlgHistogram: "Histogram Analysis". The distribution of one column over
// every selected line as 1 to 512 equal bins, drawn as adjacent bars of
// alternating grey with a count axis (linear or logarithmic) on the left and
// the share of all collected values on the right; ten summary statistics;
// the bin under a mouse press read out; the chart saved as an image. Changes
// nothing in the database.
#include <QString>

#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QCheckBox;
class QComboBox;
class QCPBars;
class QCPItemRect;
class QCPItemText;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zrtool {
class ZrStepper;
}

class CDlgHistogram : public CZoralDialogEx {
    Q_OBJECT
public:
    // The statistics texts in the order of the dialog.
    enum Stat : int {
        kItems, kMinimum, kMaximum, kMean, kMode, kMedian, kStdDev, kStdError, kSkewness, kKurtosis, kStatCount
    };

    explicit CDlgHistogram(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgHistogram(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgHistogram() override;

    // Without a progress display (tests, the benchmark) steps go on.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // Collects, shows the statistics and draws the automatic range, then the
    // picture of DrawRange (the dialog's opening work; the constructor does
    // not run it so that a progress can be set first).
    void OnInitDialog();

    // ---- work methods ---------------------------------------------------------
    // The chosen column's values over the selected lines (nulls included) and
    // the ten statistics. 1 done; 0 without a column, or cancelled.
    int CollectValues();
    // The range from the values' extremes (floor of the minimum, ceil of the
    // maximum + 1) binned with the accepted count. 1 when drawn.
    int DrawAutoRange();
    // Bins the accepted range with the count in the count edit and scales the
    // count axis to the highest bar.
    void DrawRange();

    // ---- handlers -------------------------------------------------------------
    void OnRedraw();
    void OnColumnChanged();
    void OnLogScale();
    // "Output Histogram": asks for a file and saves the chart in the format
    // its extension names. False when cancelled or not written.
    bool OnOutputHistogram();
    // A press on the chart at bin-axis position `key`.
    void OnChartPress(double key);
    // The focus-loss checks of the three edits.
    void OnStartKillFocus();
    void OnEndKillFocus();
    void OnCountKillFocus();

    // ---- what tests and the benchmark look at -----------------------------------
    const std::vector<double>& Values() const { return m_values; }
    const std::vector<int>& BinCounts() const { return m_counts; }
    QString StatText(Stat s) const;
    QString StartText() const { return m_startText; }
    QString EndText() const { return m_endText; }
    QString CountText() const { return m_countText; }
    QString RangeReadout() const;
    QString PercentReadout() const;
    int Highlighted() const { return m_highlight; }
    QComboBox* ColumnCombo() const { return m_column; }
    QCheckBox* LogCheck() const { return m_log; }
    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* EndEdit() const { return m_endEdit; }
    QLineEdit* CountEdit() const { return m_countEdit; }
    QCustomPlot* Chart() const { return m_plot; }
    QCPBars* Series(int i) const { return i == 0 ? m_even : m_odd; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void resetChart();
    // Fills the two series from m_counts.
    void addBars();
    // Clears the highlight and the pointer texts, then redraws.
    void finishDrawing();
    void setStatTexts(const QString& items, const QString& rest);
    // The bin count of `text` (trimmed), or 0 after telling why it is refused.
    int acceptedBinCount(const QString& text);
    // Runs `work` inside the progress frame.
    template <typename F>
    void withProgress(F work);

    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    zrtool::ZrStepper* m_stepper = nullptr;

    int m_chosen = -1;
    std::vector<double> m_values;
    std::vector<int> m_counts;
    QString m_startText;
    QString m_endText;
    QString m_countText = QStringLiteral("50");
    bool m_startChanged = false;
    bool m_endChanged = false;
    bool m_countChanged = false;
    // The bin painted over, -1 for none.
    int m_highlight = -1;
    double m_drawnStart = 0.0;
    double m_drawnEnd = 0.0;

    QComboBox* m_column = nullptr;
    QPushButton* m_redraw = nullptr;
    QCheckBox* m_log = nullptr;
    QPushButton* m_output = nullptr;
    QCustomPlot* m_plot = nullptr;
    QCPBars* m_even = nullptr;
    QCPBars* m_odd = nullptr;
    QCPItemText* m_startItem = nullptr;
    QCPItemText* m_endItem = nullptr;
    QCPItemRect* m_rect = nullptr;
    QLabel* m_stats[kStatCount] = {};
    QLabel* m_range = nullptr;
    QLabel* m_percent = nullptr;
    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_countEdit = nullptr;
    QLineEdit* m_endEdit = nullptr;
};
