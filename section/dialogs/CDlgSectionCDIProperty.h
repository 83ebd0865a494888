#pragma once
// "Resistivity Depth Map Properties(CDI)": edits a resistivity-depth section
// layer on its page and rebuilds it in place, as one undo step.
//
// The caller sets m_pGroup (a layer on its page), gives the open databases
// (SetOpenDatabases) and the page's document (SetDocument), calls
// OnInitDialog() and runs the dialog. It remembers nothing in settings.
#include "section/dialogs/SectionCdiForm.h"
#include "section/dialogs/SectionLayerProperty.h"

#include <utility>

class QPushButton;

namespace zr {
class ZrPageDocument;
}

namespace zr::section {

class CSectionCDI;

class CDlgSectionCDIProperty : public SectionCdiForm, public SectionPropertyHooks {
    Q_OBJECT
public:
    explicit CDlgSectionCDIProperty(QWidget* parent = nullptr);
    ~CDlgSectionCDIProperty() override;

    void OnInitDialog();
    // Refills the lists from the chosen database.
    void OnSelchangeDatabase();
    void OnXLog() override;
    void OnYLog() override;
    bool CheckInputs();
    void OnApply();

    CSectionCDI* m_pGroup = nullptr;
    int m_bXLog = 0;
    int m_bYLog = 0;

    QPushButton* m_applyButton = nullptr;

private:
    // The controls from the layer's fields.
    void RestoreFromLayer();

};

} // namespace zr::section
