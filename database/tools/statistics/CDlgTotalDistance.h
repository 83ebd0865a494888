#pragma once
// CDlgTotalDistance: "Calculation of Total Distance of Line". Sums the track
// length of the selected lines through a chosen X and Y column
// (DatabaseProcessor::TotalDistance), offering to project geographic
// coordinates first.
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLabel;
class ZrDataBase;

class CDlgTotalDistance : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgTotalDistance(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgTotalDistance(ZrDataBase* db, QWidget* parent = nullptr);

    // "Compute": checks the choices (told: false), computes and shows the
    // total and its unit.
    bool OnCompute();

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QLabel* TotalLabel() const { return m_total; }
    QLabel* UnitLabel() const { return m_unit; }

private:
    void build();

    ZrDataBase* m_db = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_unit = nullptr;
};
