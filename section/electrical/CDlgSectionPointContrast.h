#pragma once
// "Section Comparison Map": the curves of several points of one line, each
// through the value pairs of two arrays, drawn as a chart in its own view of
// the current or of a new section map; every remembered input kept in the
// database's settings after a build.
//
// The caller constructs the dialog on a database, installs how the dialog
// reaches its section maps (SetTargets), calls OnInitDialog() and runs it.
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionPointContrastForm.h"

class QPushButton;
class ZrDataBase;

namespace zr::section {

class CDlgSectionPointContrast : public SectionPointContrastForm, public SectionChartBuildHooks {
    Q_OBJECT
public:
    static constexpr int kNewView = 2290;
    static constexpr int kCurrentView = 1001;

    explicit CDlgSectionPointContrast(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionPointContrast() override;

    // False when the dialog opens without lists to choose from: no database,
    // or a database without a current line.
    bool OnInitDialog();
    void LoadSettings();
    void SaveSettings();
    void OnCurrentView();
    void OnNewView();

    QPushButton* m_newViewButton = nullptr;
    QPushButton* m_currentViewButton = nullptr;

private:
    void Build(SectionTarget target);
};

} // namespace zr::section
