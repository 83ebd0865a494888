#pragma once
// CDlgMaskXYbyZ: "Apply Reference Column to Mask Coordinates" (caption
// "Reference Column Coordinate Filter"). Blanks X and Y on the selected
// lines where a reference column is null or outside [minimum, maximum]; the
// first run saves the coordinates into "_X" and "_Y", which later runs leave
// alone. The copies are added on the UI thread, the blanking runs on a
// worker thread; a cancel returns the database to where it was.
#include "database/tools/selection/CDlgMaskToolBase.h"

class CDlgMaskXYbyZ : public CDlgMaskToolBase {
    Q_OBJECT
public:
    explicit CDlgMaskXYbyZ(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr);

    bool OnOK() override;
    // The work's code of the last run (zrmask::ZrMaskCode).
    int LastResult() const { return m_result; }

    QComboBox* ReferenceCombo() const { return m_reference; }
    QLineEdit* MinimumEdit() const { return m_minimum; }
    QLineEdit* MaximumEdit() const { return m_maximum; }

private:
    void saveSettings();

    QComboBox* m_reference = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    int m_result = 0;
};
