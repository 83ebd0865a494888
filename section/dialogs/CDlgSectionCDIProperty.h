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

class CDlgSectionCDIProperty : public SectionCdiForm {
    Q_OBJECT
public:
    explicit CDlgSectionCDIProperty(QWidget* parent = nullptr);
    ~CDlgSectionCDIProperty() override;

    // The document of the layer's page (may stay null: no edit scope, no
    // modified flag).
    void SetDocument(zr::ZrPageDocument* doc) { m_doc = doc; }
    // How Apply runs its reading half (see SectionLayerProperty::SetRunner).
    void SetRunner(SectionLayerProperty::Runner runner) { m_runner = std::move(runner); }
    void SetBusyKey(const void* key) { m_busyKey = key; }

    void OnInitDialog();
    // Refills the lists from the chosen database.
    void OnSelchangeDatabase();
    void OnXLog() override;
    void OnYLog() override;
    bool CheckInputs();
    void OnApply();

    // How the last Apply ended (Gone before any).
    SectionPropertyResult LastResult() const { return m_result; }

    CSectionCDI* m_pGroup = nullptr;
    int m_bXLog = 0;
    int m_bYLog = 0;

    QPushButton* m_applyButton = nullptr;

private:
    // The controls from the layer's fields.
    void RestoreFromLayer();

    zr::ZrPageDocument* m_doc = nullptr;
    SectionLayerProperty::Runner m_runner;
    const void* m_busyKey = nullptr;
    SectionPropertyResult m_result = SectionPropertyResult::Gone;
};

} // namespace zr::section
