#pragma once
// "Decay Curve Properties": edits a decay-curve chart on its page and
// rebuilds it in place, keeping its view's rectangle, as one undo step. It
// opens with the chart's own line, soundings, array elements and units, so
// that Apply without changes builds the same chart again.
//
// The caller sets m_pGroup (a layer on its page), gives the open databases
// (SetOpenDatabases) and the page's document (SetDocument), calls
// OnInitDialog() and runs the dialog. It remembers nothing in settings.
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/SectionDecayForm.h"

#include <utility>
#include <vector>

class QPushButton;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}

namespace zr::section {

class CSectionDecayCurve;

class CDlgSectionDecayCurveProperty : public SectionDecayForm, public SectionPropertyHooks {
    Q_OBJECT
public:
    explicit CDlgSectionDecayCurveProperty(QWidget* parent = nullptr);
    ~CDlgSectionDecayCurveProperty() override;

    // Databases offered by "Database".
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }
    // False without a layer.
    bool OnInitDialog();
    // Switches to the chosen database and refills its lists (no line
    // chosen); nothing when it is the one already used.
    void OnSelchangeDatabase();
    void OnApply();

    CSectionDecayCurve* m_pGroup = nullptr;
    QPushButton* m_applyButton = nullptr;

private:
    void RestoreFromLayer();

    std::vector<ZrDataBase*> m_openDatabases;
};

} // namespace zr::section
