#pragma once
// The two pickers a layer pasted into a section page asks: "Select View"
// (the plan view a pasted scale bar is based on) and the grid layer whose
// colours a pasted legend shows. Neither changes anything.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <vector>

class QComboBox;

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

class CDlgSelectView : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kViewList = 2236;

    explicit CDlgSelectView(QWidget* parent = nullptr);
    ~CDlgSelectView() override;

    // "No Basis", then the name of each id of m_arrViewId that has a record.
    void OnInitDialog();
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* ViewList() const { return m_cmbView; }

    QString m_strTitle;
    int m_nSelViewId = -1; // -1: "No Basis"
    std::vector<int> m_arrViewId;
    zr::model::ZrSecBasemap* m_pSecMap = nullptr;

private:
    QComboBox* m_cmbView = nullptr;
};

class CDlgSelectGroup : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kGroupList = 2117;

    explicit CDlgSelectGroup(QWidget* parent = nullptr);
    ~CDlgSelectGroup() override;

    // "None", then "<view name>-<layer name>" of each layer of m_arrGroup.
    void OnInitDialog();
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* GroupList() const { return m_cmbGroup; }

    QString m_strTitle;
    zr::model::CBaseGroup* m_pSelGroup = nullptr; // null: "None"
    std::vector<zr::model::CBaseGroup*> m_arrGroup; // not owned

private:
    QComboBox* m_cmbGroup = nullptr;
};

namespace zr::section {

// Runs "Select View" over the views (ZrModalDialog); the chosen id, -1 for
// "No Basis" or Cancel.
int PickScaleBarView(zr::model::ZrSecBasemap& page, const std::vector<int>& viewIds, QWidget* parent = nullptr);
// Runs the grid-layer picker over the layers; the chosen one, null for
// "None" or Cancel.
zr::model::CBaseGroup* PickLegendGrid(const std::vector<zr::model::CBaseGroup*>& grids, QWidget* parent = nullptr);

} // namespace zr::section
