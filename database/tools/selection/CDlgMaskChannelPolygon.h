#pragma once
// CDlgMaskChannelPolygon: "Apply Polygon File to Mask Data Column". Blanks a
// data column on the selected lines where the points lie inside the polygons
// of a polygon file ("Inside") or outside all of them ("Outside"); points
// without both coordinates are always blanked. The polygon file is read
// before the work starts; the work runs on a worker thread, and a cancel
// returns the database to where it was.
#include "database/tools/selection/CDlgMaskToolBase.h"

class CDlgMaskChannelPolygon : public CDlgMaskToolBase {
    Q_OBJECT
public:
    explicit CDlgMaskChannelPolygon(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr);

    bool OnOK() override;
    // The work's code of the last run (zrmask::ZrMaskCode).
    int LastResult() const { return m_result; }

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* MaskCombo() const { return m_mask; }
    QComboBox* ModeCombo() const { return m_mode; }

private:
    void saveSettings();
    void finish();

    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_mask = nullptr;
    QComboBox* m_mode = nullptr;
    int m_result = 0;
};
