#pragma once
// "Decay Curve": the transient decay of chosen soundings of one line drawn
// as a chart in its own view of a section map, every input remembered in
// the database's settings after a build.
//
// The caller constructs the dialog on a database, sets the add-to-view
// members when it adds to one view, installs how the dialog reaches its
// section map (SetTargets), calls OnInitDialog() and runs it.
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionDecayForm.h"

#include <cstdint>

class QPushButton;
class ZrDataBase;

namespace zr::section {

class CDlgSectionDecayCurve : public SectionDecayForm, public SectionChartBuildHooks {
    Q_OBJECT
public:
    static constexpr int kNewMap = 2290;
    static constexpr int kCurrentMap = 1001;

    explicit CDlgSectionDecayCurve(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionDecayCurve() override;

    // False when the dialog opens empty: no database, or in add-to-view mode
    // no section map or view to add to.
    bool OnInitDialog();
    void LoadSettings();
    void SaveSettings();
    void OnReferGridColor();
    void OnCurrentMap();
    void OnNewMap();

    std::uint32_t m_clrReferGrid = 0xFFFF14;
    int m_bAddToView = 0;
    int m_nViewId = -1;

    QPushButton* m_newMapButton = nullptr;
    QPushButton* m_currentMapButton = nullptr;

private:
    void Build(SectionTarget target);
};

} // namespace zr::section
