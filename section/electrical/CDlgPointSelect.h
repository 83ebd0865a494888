#pragma once
// "Select Calculation Point": the soundings of one line in two lists, "Not
// Calculate" and "Calculate"; OK gives the chosen soundings' record indices
// in ascending order. The soundings are labelled by their record number or
// by their value in a channel of the line. Nothing in the database changes.
//
// The caller constructs it on its database, presets m_arrPointIndex,
// m_nFiducialChannel (its own "ID, channels..." list position) and
// m_nLineIndex, calls OnInitDialog() and runs it; on Accepted it takes
// m_arrPointIndex. Every handler is public, so that it is driven without
// exec().
#include "libs/dialogex/CZoralDialogEx.h"

#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class ZrDataBase;

namespace zr::section {

class CDlgPointSelect : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kFiducialChannel = 2309;
    static constexpr int kNotCalculate = 1637;
    static constexpr int kCalculate = 1633;
    static constexpr int kMoveRight = 2149;
    static constexpr int kMoveLeft = 1670;
    static constexpr int kMoveAllRight = 1578;
    static constexpr int kMoveAllLeft = 1673;

    explicit CDlgPointSelect(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgPointSelect() override;

    // Fills the labelling list and both point lists; false (everything
    // empty) when the database has no line m_nLineIndex.
    bool OnInitDialog();
    // Refills both lists from the preset choice, labelled as the list says
    // (moves made since the dialog opened are dropped).
    void OnSelchangeFiducialChannel();
    // ">" and "<": the highlighted items to the end of the other list, in
    // their order; ">>" and "<<": every item.
    void OnMoveRight();
    void OnMoveLeft();
    void OnMoveAllRight();
    void OnMoveAllLeft();
    // OK: refuses an empty "Calculate" list (the dialog stays open, the
    // preset kept); else m_arrPointIndex := its soundings, ascending.
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* m_cmbFiducialChannel = nullptr;
    QListWidget* m_lstNotCalculate = nullptr;
    QListWidget* m_lstCalculate = nullptr;
    std::vector<int> m_arrPointIndex;
    int m_nFiducialChannel = 0;
    int m_nLineIndex = -1;
    ZrDataBase* m_pDataBase = nullptr;
};

} // namespace zr::section
