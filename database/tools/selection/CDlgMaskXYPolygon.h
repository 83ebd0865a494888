#pragma once
// CDlgMaskXYPolygon: "Apply Polygon File to Mask Coordinate Column". Saves
// the X and Y columns into their copies ("_X", "_Y") and blanks the
// coordinates of the selected lines inside the polygons of a polygon file
// ("Inside ") or outside all of them ("Outside"). Runs on the UI thread with
// the frame's progress; a cancel returns the database to where it was.
#include "database/tools/selection/CDlgMaskToolBase.h"

class CDlgMaskXYPolygon : public CDlgMaskToolBase {
    Q_OBJECT
public:
    explicit CDlgMaskXYPolygon(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr);

    bool OnOK() override;
    // What the work answered on the last run.
    bool LastResult() const { return m_result; }

    QComboBox* ModeCombo() const { return m_mode; }

private:
    void saveSettings();

    QComboBox* m_mode = nullptr;
    bool m_result = false;
};
