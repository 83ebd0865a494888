#pragma once
// CDlgInteractiveSplit: the current line's profile on the marking chart,
// where the user places the positions to cut the line at. A click (in the
// chart's select mode) puts a cut before the nearest point; Delete removes
// the cut nearest to the last click; OK cuts the line there, each piece a new
// line in place of the raw one.
#include <vector>

#include "database/marking/CMarkingChart.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class QLabel;
class ZrDataBase;

namespace zr::proc {

// The profile chart with the cut positions drawn over it.
class CSplitProfileChart : public CMarkingChart {
    Q_OBJECT
public:
    explicit CSplitProfileChart(QWidget* parent = nullptr);

    // Cut before the point nearest to abscissa `x` (the 1-based point
    // number); false when that is the first point or no point is shown, or
    // the cut is there already.
    bool AddCutAt(double x);
    // Removes the cut nearest to abscissa `x`; false when there is none.
    bool RemoveCutNear(double x);
    // Point indices the line is cut before, ascending.
    const std::vector<int>& Cuts() const { return m_cuts; }
    void ClearCuts();

signals:
    void CutsChanged();

protected:
    void DrawOverlay(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<int> m_cuts;
    double m_lastX = 0;
};

class CDlgInteractiveSplit : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over line `line` of `db`, profile of column `profile` (-1: the first
    // numeric column).
    CDlgInteractiveSplit(ZrDataBase* db, int line, int profile, QWidget* parent = nullptr);

    CSplitProfileChart* Chart() const { return m_chart; }
    QComboBox* ProfileCombo() const { return m_profile; }
    int Line() const { return m_line; }
    // Loads the chosen column's profile (the cuts stay).
    void LoadProfile();

private:
    void showCount();

    ZrDataBase* m_db = nullptr;
    int m_line = -1;
    CSplitProfileChart* m_chart = nullptr;
    QComboBox* m_profile = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace zr::proc
