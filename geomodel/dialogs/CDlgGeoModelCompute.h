#pragma once
// The compute: the grid (nx, ny, nz over the box), the covariance range (0:
// the box diagonal) and the nugget; OK computes with the global progress
// display and its Cancel. A refusal shows the kernel's message and a cancel
// keeps the previous result; the dialog then stays open.
#include "libs/dialogex/CZoralDialogEx.h"

class QLabel;
class QLineEdit;

namespace zr::strata {
class ZrGeoModelBase;
}

namespace zr::geomodel {

class CDlgGeoModelCompute : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelCompute(strata::ZrGeoModelBase& model, QWidget* parent = nullptr);
    ~CDlgGeoModelCompute() override;

    QLineEdit* Edit(int index) const { return m_edits[index]; } // nx, ny, nz, range, nugget
    QLabel* FiniteFaultNote() const { return m_finiteNote; }
    // The OK step: true (accepted) when a new result replaced the old one.
    bool TryAccept();

private:
    strata::ZrGeoModelBase& m_model;
    QLineEdit* m_edits[5] = {};
    QString m_names[5];
    QLabel* m_finiteNote = nullptr;
};

} // namespace zr::geomodel
