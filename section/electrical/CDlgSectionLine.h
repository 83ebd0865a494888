#pragma once
// "Section Curve Map": one channel, or the elements of one array channel, of
// one line of a line database drawn as curves along the line in a view of a
// section map, all inputs remembered in the database's settings.
//
// The caller constructs the dialog on a database, sets the add-to-view
// members when it adds to one view, installs how the dialog reaches its
// section map (SetTargets), calls OnInitDialog() and runs it.
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/SectionLineForm.h"

class QPushButton;
class ZrDataBase;

namespace zr::section {

class CDlgSectionLine : public SectionLineForm, public SectionBuildHooks {
    Q_OBJECT
public:
    static constexpr int kNewMap = 2290;
    static constexpr int kCurrentMap = 1001;

    explicit CDlgSectionLine(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionLine() override;

    // False when the view to add to cannot be found (the dialog then stays
    // without lists, and its checks refuse "OK").
    bool OnInitDialog();
    void LoadSettings();
    void SaveSettings();
    void OnCurrentMap();
    void OnNewMap();

    int m_bAddToView = 0;
    int m_nViewId = 0;

    QPushButton* m_newMapButton = nullptr;
    QPushButton* m_currentMapButton = nullptr;

private:
    void Build(SectionTarget target);
};

} // namespace zr::section
