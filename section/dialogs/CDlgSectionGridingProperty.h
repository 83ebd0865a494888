#pragma once
// "Section Grid Properties": the inputs of an existing section grid layer,
// taken from the layer, edited with the same controls and handlers as
// "Draw Section Grid", and on "Apply" written back and built again in place
// as one step of the page's history. The database is chosen among the open
// ones. Nothing is remembered in any settings file.
//
// "Apply" reads and grids the line on a worker before the page changes, so
// a failed or cancelled gridding leaves the layer as it was; a failed
// placing takes its history step back at once and says why. Either way the
// dialog stays open.
//
// The caller gives the open databases and the section document, sets
// m_pGroup, calls OnInitDialog() and runs the dialog. Every handler is
// public so that the dialog is driven without exec().
#include "section/dialogs/SectionGridDialogBase.h"
#include "section/dialogs/SectionLayerProperty.h"

#include <QString>

#include <utility>
#include <vector>

class QComboBox;
class QPushButton;
class QWidget;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}

namespace zr::section {

class CSectionGrid;

class CDlgSectionGridingProperty : public CSectionGridDialogBase {
    Q_OBJECT
public:
    static constexpr int kDatabase = 1406;
    static constexpr int kAddContours = 2239;

    explicit CDlgSectionGridingProperty(QWidget* parent = nullptr);
    ~CDlgSectionGridingProperty() override;

    // The databases the "Database" list offers (not owned), in list order.
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }
    // The layer's document: the edit scope of "Apply" and its modified flag
    // (may stay null).
    void SetDocument(zr::ZrPageDocument* doc) { m_doc = doc; }
    // How "Apply" runs its reading half (see SectionLayerProperty::SetRunner);
    // the default reads on a worker thread with progress and Cancel.
    void SetRunner(SectionLayerProperty::Runner runner) { m_runner = std::move(runner); }

    void OnInitDialog();
    void OnSelchangeDatabase();
    void OnSelchangeLine() override;
    bool CheckInputs();
    void OnBnClickedOk();

    // The item data of the chosen "Lines" entry; -1 without a choice.
    int WorkingLine() const override;
    // The channel named in "X Column" (of the chosen database); -1 for none.
    int XChannelIndex() const override;

    CSectionGrid* m_pGroup = nullptr;

    QComboBox* m_database = nullptr;
    QPushButton* m_applyButton = nullptr;

private:
    void BuildControls();
    // Fills the controls from the layer (steps 5 to 8 of the opening).
    void TakeLayer(const CSectionGrid& layer);

    std::vector<ZrDataBase*> m_openDatabases;
    zr::ZrPageDocument* m_doc = nullptr;
    SectionLayerProperty::Runner m_runner;
};

} // namespace zr::section
