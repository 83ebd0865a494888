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

class CDlgSectionLineProperty : public SectionLineForm, public SectionPropertyHooks {
    Q_OBJECT
public:
    explicit CDlgSectionLineProperty(QWidget* parent = nullptr);
    ~CDlgSectionLineProperty() override;

    // False without a layer.
    bool OnInitDialog();
    // Refills the lines and columns from the chosen database.
    void OnSelchangeDatabase();
    void OnBnClickedOk();

    CSectionLine* m_pGroup = nullptr;

    QPushButton* m_applyButton = nullptr;

private:
    // The controls from the layer's fields.
    void RestoreFromLayer();

};

} // namespace zr::section
