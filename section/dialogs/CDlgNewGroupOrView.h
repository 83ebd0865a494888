#pragma once
// "New Layer": an empty layer in a view, or a new top-level view (a plan
// map view or a section group). A name already taken is replaced only
// after the user agrees; either way the change is one undo step.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

class CDlgNewGroupOrView : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kTypeList = 2223;
    static constexpr int kNameEdit = 2224;
    static constexpr int kParentList = 2226;
    static constexpr int kParentLabel = 2227;

    explicit CDlgNewGroupOrView(QWidget* parent = nullptr);
    ~CDlgNewGroupOrView() override;

    // "Sublayer" chosen, the name empty, the parent list filled.
    void OnInitDialog();
    // "View": the two view kinds; "Sublayer": the views that take layers.
    void OnSelchangeType();
    // Checks and makes the layer or view; false keeps the dialog open.
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* TypeList() const { return m_cmbType; }
    QLineEdit* NameEdit() const { return m_editName; }
    QComboBox* ParentList() const { return m_cmbParent; }
    QLabel* ParentLabel() const { return m_parentLabel; }

    int m_nType = 0; // 0 sublayer, 1 view
    zr::model::ZrSecBasemap* m_pSecMap = nullptr;
    // The document of the map (may stay null): the change runs in its edit
    // scope and marks it modified.
    zr::ZrPageDocument* m_pDoc = nullptr;

private:
    QComboBox* m_cmbType = nullptr;
    QLineEdit* m_editName = nullptr;
    QComboBox* m_cmbParent = nullptr;
    QLabel* m_parentLabel = nullptr;
};

namespace zr::section {

enum class NewLayerOutcome {
    Made,
    Replaced,
    Exists,   // the name is taken and the user kept it: nothing changed
    NoTarget, // the parent view is gone, or the map is missing
};

// A new top-level view of `kind` (2 plan map, 3 section group) over the
// page rectangle. A top-level view of that name (any letter case) is
// replaced, with everything in it, only when `replace` says so.
NewLayerOutcome NewTopLevelView(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, const QString& name,
                                int kind, bool replace);
// A new empty plain layer (page units) at the top of view `viewId`. A layer
// of that name in the view is emptied instead, only when `replace` says so.
NewLayerOutcome NewSublayer(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, const QString& name,
                            int viewId, bool replace);

// Pane command "New Layer": runs the dialog modally on the page; -1 when it
// was cancelled, else the type made (0 sublayer, 1 view). The document is
// then modified; the caller starts layer editing for 0, ends any drawing
// tool and redraws.
int RunNewGroupOrView(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, QWidget* parent = nullptr);

} // namespace zr::section
