#pragma once
// "3D Line": the selected lines of a line database as a line-path layer of a
// 3-D map, through an X, a Y and a Z column (or a typed constant height),
// with colour, width, smoothing and optional line labels. The same dialog
// edits an existing line-path layer. Inputs are remembered in the
// "3DLinePath" section of the project's 3-D settings file.
//
// The layer is built before the scene changes: a layer of the same name is
// replaced only once the new one is built, and a cancelled build leaves the
// scene (and an edited layer) as it was and the dialog open. Every handler
// is public so tests drive the dialog without exec().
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
class C3DLinePath;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DLinePathPlot : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kXColumn = 2031;
    static constexpr int kYColumn = 2053;
    static constexpr int kZColumn = 1376;
    static constexpr int kLineWidth = 1717;
    static constexpr int kLineColor = 1732;
    static constexpr int kSmooth = 2017;
    static constexpr int kDrawLabel = 2018;
    static constexpr int kLabelFormat = 2019;
    static constexpr int kLabelLocation = 2020;
    static constexpr int kFontSize = 2112;
    static constexpr const char* kSettingsSection = "3DLinePath";

    explicit CDlg3DLinePathPlot(QWidget* parent = nullptr);
    ~CDlg3DLinePathPlot() override;

    // ---- set by the opener before OnInitDialog ----
    void SetDatabase(ZrDataBase* db) { m_db = db; }
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null makes a new one.
    void SetLayer(zr::scene3d::C3DLinePath* layer) { m_layer = layer; }

    void OnInitDialog();
    void OnLineColor();
    // Checks, builds and swaps; true when the dialog closed with OK.
    bool OnOK();
    void LoadSettings();
    void SaveSettings();

    std::uint32_t LineColor() const { return m_color; }
    void SetLineColor(std::uint32_t color);
    // The layer added or rebuilt by the last successful OK.
    zr::scene3d::C3DLinePath* ResultLayer() const { return m_result; }
    // "Line_" and the database's file name less its last four characters.
    static QString LayerNameFor(const QString& dbFileName);

    QComboBox* m_xColumn = nullptr;
    QComboBox* m_yColumn = nullptr;
    QComboBox* m_zColumn = nullptr;   // editable: a number is a constant height
    QLineEdit* m_lineWidth = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QComboBox* m_smooth = nullptr;
    QComboBox* m_drawLabel = nullptr;
    QComboBox* m_labelFormat = nullptr;
    QComboBox* m_labelLocation = nullptr;
    QLineEdit* m_fontSize = nullptr;

private:
    // Writes the inputs into a layer (channels, constant height, style).
    void ApplyInputs(zr::scene3d::C3DLinePath& layer) const;

    ZrDataBase* m_db = nullptr;
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::C3DLinePath* m_layer = nullptr;
    zr::scene3d::C3DLinePath* m_result = nullptr;
    std::uint32_t m_color = 0;
};
