#pragma once
// "Create a New Layer": the view and the name of a new, empty layer. A name
// the page already uses is offered for replacing; refusing keeps the dialog
// open. The last view and name accepted are remembered in the project's map
// settings file.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

class QComboBox;
class QLineEdit;

namespace zr::model {
class ZrBase;
}

class CDlgNewGroup : public CZoralDialogEx {
    Q_OBJECT
public:
    // The page is borrowed: names are checked against it.
    explicit CDlgNewGroup(const zr::model::ZrBase* page, QWidget* parent = nullptr);

    // Where the last inputs are remembered; an empty path remembers nothing.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // Fills the controls from the remembered inputs.
    void Initialize();

    QString GetViewName() const { return m_viewName; }
    QString GetLayerName() const { return m_layerName; }
    // True when OK was given for a name already on the page (to be replaced).
    bool ReplacesLayer() const { return m_replaces; }

    bool OnOK();
    void accept() override;

    QComboBox* ViewList() const { return m_viewList; }
    QLineEdit* NameEdit() const { return m_nameEdit; }

private:
    const zr::model::ZrBase* m_page;
    zr::mapdlg::MapDialogSettings m_settings;
    QString m_viewName;
    QString m_layerName;
    bool m_replaces = false;
    QComboBox* m_viewList = nullptr;
    QLineEdit* m_nameEdit = nullptr;
};
