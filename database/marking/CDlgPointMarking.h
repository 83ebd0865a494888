#pragma once
// CDlgPointMarking: "Interactively Mark Points". The user walks through the
// lines of a database in their display order, sees each line's profile of a
// reference column in a working chart and an overview chart, marks bad
// points with the mouse or by value limits, and finally writes a mask
// column: 1.0 for kept points, the null value for marked ones, on every
// line. Nothing reaches the database before Save Complete.
//
// The mask column is the column whose name equals the box's text exactly;
// a name that differs only in letter case is another column's and is not
// used (the database would not take it as a new name either).
#include <QString>

#include <map>
#include <vector>

#include "database/marking/ZrMarkProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CMarkingChart;
class ZrDataBase;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

// What is remembered of a visited line.
struct LineMarkState {
    double max = 0.0;
    double min = 0.0;
    std::vector<int> keep; // one per point: 1 kept, 0 marked
};

class CDlgPointMarking : public CZoralDialogEx {
    Q_OBJECT
public:
    enum Status { kStatusReset = 0, kStatusNull = 1, kStatusAppend = 2 };

    explicit CDlgPointMarking(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::MarkProgress progress) { m_progress = std::move(progress); }

    // ---- handlers (the controls call them; tests may too) ------------------
    void OnReferenceColumnChanged(int index);
    void OnDisplayChanged();
    void OnStatusChanged(int status);
    void OnApplyLimits();
    void OnReturnAll();
    void OnPreviousLine();
    void OnNextLine();
    // Writes the mask column and closes with OK; false when the dialog stays
    // open (empty name, an existing column not to be overwritten, a cancelled
    // write: the database is then as it was before).
    bool OnSaveComplete();

    // Column of the mask box's name (exact), -1 when there is none.
    int FindMaskColumn() const;
    // `name` without a trailing "_digits" (or "_"), then with the first
    // "_1", "_2", ... that no column has.
    QString MakeUniqueColumnName(const QString& name) const;

    // ---- state -------------------------------------------------------------
    int CurrentLine() const;
    const std::vector<int>& LineOrder() const { return m_order; }
    const std::map<int, LineMarkState>& States() const { return m_states; }
    const std::vector<int>& Keep() const { return m_keep; }
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    bool WasCancelled() const { return m_cancelled; }

    CMarkingChart* Chart() const { return m_chart; }
    CMarkingChart* Overview() const { return m_overview; }
    QComboBox* HorizontalCombo() const { return m_horizontal; }
    QComboBox* ReferenceCombo() const { return m_reference; }
    QComboBox* MaskCombo() const { return m_mask; }
    QComboBox* StatusCombo() const { return m_status; }
    QLineEdit* MinEdit() const { return m_minEdit; }
    QLineEdit* MaxEdit() const { return m_maxEdit; }
    QLabel* LineLabel() const { return m_lineLabel; }
    QToolBar* ToolBar() const { return m_toolBar; }

private:
    // Enter and the framework's OK close the dialog as Cancel does.
    void accept() override;
    void readValues();
    void showLimits();
    void refreshLineLabel();
    bool referenceRange(int line, double& min, double& max) const;
    std::vector<int> keepFromStatus(int line, int status, bool& found) const;
    void initKeepFromStatus();
    void loadChartsWithKeep();
    void loadChartsWithLimits();
    void storeCurrentLine();
    void move(int step);
    bool writeMaskColumn(int column);
    void loadSettings();
    void saveSettings();
    int horizontalSelection() const;
    int pointCount(int line) const;

    ZrDataBase* m_db;
    zr::MarkProgress m_progress;
    QComboBox* m_horizontal = nullptr;
    QComboBox* m_reference = nullptr;
    QComboBox* m_mask = nullptr;
    QComboBox* m_status = nullptr;
    QLineEdit* m_minEdit = nullptr;
    QLineEdit* m_maxEdit = nullptr;
    QLabel* m_lineLabel = nullptr;
    QToolBar* m_toolBar = nullptr;
    CMarkingChart* m_chart = nullptr;
    CMarkingChart* m_overview = nullptr;
    int m_pos = -1;
    std::vector<int> m_order;
    std::vector<int> m_keep;
    std::map<int, LineMarkState> m_states;
    double m_min = 0.0;
    double m_max = 0.0;
    bool m_overwriteConfirmed = false;
    int m_refIndex = -1;
    // The line the charts show now (-1: none), so that a chart without the
    // line's records is never read as "every point marked".
    int m_chartLine = -1;
    bool m_cancelled = false;
};
