#pragma once
// "Single Point Array Section Properties": edits a single-sounding chart on
// its page and rebuilds it in place, keeping its view's rectangle, as one
// undo step. It opens with the chart's own sounding, element channels and
// name, so that Apply without changes builds the same chart again.
//
// The caller sets m_pGroup (a layer on its page), gives the open databases
// (SetOpenDatabases) and the page's document (SetDocument), calls
// OnInitDialog() and runs the dialog. It remembers nothing in settings.
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/SectionPointForm.h"

#include <utility>
#include <vector>

class QPushButton;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}

namespace zr::section {

class CSectionPoint;

class CDlgSectionPointEditProperty : public SectionPointForm, public SectionPropertyHooks {
    Q_OBJECT
public:
    static constexpr int kApply = 2298;

    explicit CDlgSectionPointEditProperty(QWidget* parent = nullptr);
    ~CDlgSectionPointEditProperty() override;

    // Databases offered by "Database".
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }
    // False without a layer.
    bool OnInitDialog();
    // Switches to the chosen database and refills its lists (the first line,
    // the first two arrays); nothing when it is the one already used.
    void OnSelchangeDatabase();
    void OnApply();

    CSectionPoint* m_pGroup = nullptr;
    QPushButton* m_applyButton = nullptr;

private:
    void RestoreFromLayer();
    bool CheckApply();

    std::vector<ZrDataBase*> m_openDatabases;
};

} // namespace zr::section
