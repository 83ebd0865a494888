#pragma once
// "New 3D Layer": which kind of layer to create. The list holds the kinds a
// user makes through a dialog (legends, lithology and assay layers and the
// north arrow have their own commands); the last position chosen is kept in
// the 3-D settings file ("New3DLayers", "LayerType") and selected again.
#include <QString>

#include <functional>

#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;

namespace zr::scene3d {

class CDlgNew3DLayers : public CZoralDialogEx {
    Q_OBJECT
public:
    // `settingsIni`: the 3-D settings file; empty: the installed source's.
    explicit CDlgNew3DLayers(QWidget* parent = nullptr, const QString& settingsIni = QString());

    // Fills the list and selects the remembered position.
    void OnInitDialog();
    QComboBox* List() const { return m_list; }
    // After OK: the chosen layer type code.
    int LayerType() const { return m_layerType; }

    // Where the 3-D settings file is (the main frame's); unset: nowhere.
    static void SetSettingsPathSource(std::function<QString()> source);

public slots:
    // Requires a selection; stores its position and closes with OK.
    bool OnOK();

private:
    QComboBox* m_list = nullptr;
    QString m_ini;
    int m_layerType = -1;
};

} // namespace zr::scene3d
