#pragma once
// "Section Comparison Map Properties": edits a section comparison map on its
// page and rebuilds it in place, keeping its view's rectangle, as one undo
// step. It opens with the chart's own points, array elements and name, so
// that Apply without changes builds the same chart again.
//
// The caller sets m_pGroup (a layer on its page), gives the open databases
// (SetOpenDatabases) and the page's document (SetDocument), calls
// OnInitDialog() and runs the dialog. It remembers nothing in settings.
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/SectionPointContrastForm.h"

#include <utility>
#include <vector>

class QPushButton;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}

namespace zr::section {

class CSectionPointContrast;

class CDlgSectionPointContrastProperty : public SectionPointContrastForm, public SectionPropertyHooks {
    Q_OBJECT
public:
    explicit CDlgSectionPointContrastProperty(QWidget* parent = nullptr);
    ~CDlgSectionPointContrastProperty() override;

    // Databases offered by "Database".
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }
    // False without a layer.
    bool OnInitDialog();
    // Switches to the chosen database: its lines (the first chosen), the
    // channel lists of its current line, all points of the line and all
    // elements of any chosen array. Nothing when it is the one already used.
    void OnSelchangeDatabase();
    void OnApply();

    CSectionPointContrast* m_pGroup = nullptr;
    QPushButton* m_applyButton = nullptr;

private:
    void RestoreFromLayer();

    std::vector<ZrDataBase*> m_openDatabases;
};

} // namespace zr::section
