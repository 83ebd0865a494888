#pragma once
// "3D Label": the value of a label column written at the X, Y, Z position of
// every valid row of the selected lines, as an XYZ label layer of a 3-D map;
// a mask column leaves out the rows where it is empty. The same dialog edits
// an existing label layer. Inputs are remembered in the "3DXYZLabel"
// section of the project's 3-D settings file.
//
// Built before the scene changes, as the other 3-D layer dialogs: a
// cancelled build leaves the scene and an edited layer as they were and the
// dialog open. Every handler is public so tests drive it without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QWidget;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}
namespace zr::scene3d {
class C3DXYZLabel;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DXYZLabel : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kXColumn = 2031;
    static constexpr int kYColumn = 2053;
    static constexpr int kZColumn = 1376;
    static constexpr int kMaskColumn = 2744;
    static constexpr int kLabelColumn = 1377;
    static constexpr int kLabelColor = 2487;
    static constexpr int kLabelSize = 2112;
    static constexpr const char* kSettingsSection = "3DXYZLabel";

    explicit CDlg3DXYZLabel(QWidget* parent = nullptr);
    ~CDlg3DXYZLabel() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null makes a new one.
    void SetLayer(zr::scene3d::C3DXYZLabel* layer) { m_layer = layer; }

    void OnInitDialog();
    void OnLabelColor();
    // Checks, builds and swaps; true when the dialog closed with OK.
    bool OnOK();
    void LoadSettings();
    void SaveSettings();

    std::uint32_t LabelColor() const { return m_color; }
    void SetLabelColor(std::uint32_t color);
    zr::scene3d::C3DXYZLabel* ResultLayer() const { return m_result; }

    QComboBox* m_xColumn = nullptr;
    QComboBox* m_yColumn = nullptr;
    QComboBox* m_zColumn = nullptr;
    QComboBox* m_maskColumn = nullptr;  // "None", then the columns
    QComboBox* m_labelColumn = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QLineEdit* m_labelSize = nullptr;

private:
    void ApplyInputs(zr::scene3d::C3DXYZLabel& layer) const;

    ZrDataBase* m_db = nullptr;
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::C3DXYZLabel* m_layer = nullptr;
    zr::scene3d::C3DXYZLabel* m_result = nullptr;
    std::uint32_t m_color = 0;
};
