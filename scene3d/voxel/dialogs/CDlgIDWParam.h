#pragma once
// "Inverse Distance Parameter": the five inverse-distance options of a voxel
// interpolation (search points, the three per-axis search ranges, the
// weighting power). The caller sets the values, runs the dialog and reads
// them back after OK; Cancel leaves them as they were. An empty range means
// no limit on that axis.
#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;
class QWidget;

class CDlgIDWParam : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kSearchPoints = 2506;
    static constexpr int kXRange = 1111;
    static constexpr int kYRange = 1113;
    static constexpr int kZRange = 1114;
    static constexpr int kWeight = 1112;

    explicit CDlgIDWParam(QWidget* parent = nullptr);
    ~CDlgIDWParam() override;

    // ---- the values, set before OnInitDialog and read after OK ----
    int m_searchPoints = 200;
    double m_xRange = 4294967295.0;
    double m_yRange = 4294967295.0;
    double m_zRange = 4294967295.0;
    double m_weight = 2.0;

    // Shows the values in the edits.
    void OnInitDialog();
    // Checks and takes the edits; true when the dialog closed with OK.
    bool OnOK();

    QLineEdit* m_pointsEdit = nullptr;
    QLineEdit* m_xEdit = nullptr;
    QLineEdit* m_yEdit = nullptr;
    QLineEdit* m_zEdit = nullptr;
    QLineEdit* m_weightEdit = nullptr;
};
