#pragma once
// "Section Curve Map Properties": edits a section curve map layer on its
// page and rebuilds it in place, as one undo step. It opens with what the
// layer holds (its element choice included), so that Apply without changes
// builds the same map again.
//
// The caller sets m_pGroup (a layer on its page), gives the open databases
// (SetOpenDatabases) and the page's document (SetDocument), calls
// OnInitDialog() and runs the dialog. It remembers nothing in settings.
#include "section/dialogs/SectionLayerProperty.h"
#include "section/electrical/SectionLineForm.h"

#include <utility>

class QPushButton;

namespace zr {
class ZrPageDocument;
}

namespace zr::section {

class CSectionLine;

class CDlgSectionLineProperty : public SectionLineForm {
    Q_OBJECT
public:
    explicit CDlgSectionLineProperty(QWidget* parent = nullptr);
    ~CDlgSectionLineProperty() override;

    // The document of the layer's page (may stay null: no edit scope, no
    // modified flag).
    void SetDocument(zr::ZrPageDocument* doc) { m_doc = doc; }
    // How Apply runs its reading half (see SectionLayerProperty::SetRunner).
    void SetRunner(SectionLayerProperty::Runner runner) { m_runner = std::move(runner); }
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // False without a layer.
    bool OnInitDialog();
    // Refills the lines and columns from the chosen database.
    void OnSelchangeDatabase();
    void OnBnClickedOk();

    // How the last Apply ended (Gone before any).
    SectionPropertyResult LastResult() const { return m_result; }

    CSectionLine* m_pGroup = nullptr;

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
