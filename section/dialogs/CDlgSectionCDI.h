#pragma once
// "Draw Resistivity Depth Map(CDI)": one line of a line database drawn as a
// resistivity-depth section in its own view of a section map, all inputs
// remembered in the database's settings.
//
// The caller constructs the dialog on a database, sets the add-to-view
// members when it adds to one view, installs how the dialog reaches its
// section map (SetTargets), calls OnInitDialog() and runs it.
#include "section/dialogs/SectionCdiForm.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <utility>

class QPushButton;
class ZrDataBase;

namespace zr::section {

class CDlgSectionCDI : public SectionCdiForm, public SectionBuildHooks {
    Q_OBJECT
public:
    static constexpr int kNewMap = 2290;
    static constexpr int kCurrentMap = 1001;

    explicit CDlgSectionCDI(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionCDI() override;

    void OnInitDialog();
    void LoadSettings();
    void SaveSettings();
    bool CheckInputs();
    void OnCurrentMap();
    void OnNewMap();

    int m_bAddToView = 0;
    int m_nViewId = -1;

    QPushButton* m_newMapButton = nullptr;
    QPushButton* m_currentMapButton = nullptr;

private:
    void Build(SectionTarget target);
};

} // namespace zr::section
