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

class CDlgSectionCDI : public SectionCdiForm {
    Q_OBJECT
public:
    static constexpr int kNewMap = 2290;
    static constexpr int kCurrentMap = 1001;

    explicit CDlgSectionCDI(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionCDI() override;

    void SetTargets(SectionBuildTargets targets) { m_targets = std::move(targets); }
    // How the build runs its reading half (see SectionLayerBuild::SetRunner).
    void SetRunner(SectionLayerBuild::Runner runner) { m_runner = std::move(runner); }
    // The database window kept busy while the line is read.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    void OnInitDialog();
    void LoadSettings();
    void SaveSettings();
    bool CheckInputs();
    void OnCurrentMap();
    void OnNewMap();

    const SectionBuildOutcome& LastOutcome() const { return m_outcome; }

    int m_bAddToView = 0;
    int m_nViewId = -1;

    QPushButton* m_newMapButton = nullptr;
    QPushButton* m_currentMapButton = nullptr;

private:
    void Build(SectionTarget target);

    SectionBuildTargets m_targets;
    SectionLayerBuild::Runner m_runner;
    const void* m_busyKey = nullptr;
    SectionBuildOutcome m_outcome;
};

} // namespace zr::section
