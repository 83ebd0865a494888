#pragma once
// "Isosurface": isosurfaces of a voxel layer, new or edited. The user picks
// the voxel layer, builds a list of values, each with a colour (typed, or
// set with a slider over the voxel's value range, the colour following the
// voxel's classes), and watches them in a small 3-D preview. OK adds one
// layer holding every value ("Whole Display") or one layer per value
// ("Layered Display"), or recomputes the edited layer. Inputs are remembered
// in the "Isosurface" section of the project's 3-D settings file.
//
// Every layer is computed apart from the scene; only a complete layer
// replaces its namesake (or the edited layer's surfaces). Every handler is
// public so tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QSlider;
class QTreeWidget;
class QWidget;

namespace zr {
class ZrColorButton;
}
namespace zr::scene3d {
class CChart3DPreview;
class Zr3DBase;
} // namespace zr::scene3d
namespace zr::scene3d::voxel {
class C3DIsosurface;
class C3DVoxel;
class VoxelModel;
} // namespace zr::scene3d::voxel

namespace zr::scene3d::voxel {

// The class colour of `value`: colour i of the first class with breaks[i]
// <= value <= breaks[i + 1]; below the first break the first colour, else
// the last. `fallback` without classes.
std::uint32_t IsosurfaceClassColor(double value, const std::vector<double>& breaks,
                                   const std::vector<std::uint32_t>& colors, std::uint32_t fallback);
// "Isosurface_<title>" and "Isosurface_<title>_<value>" ("%f" without its
// trailing zeros and point), the title being the voxel file's name without
// its folder and its last extension.
QString IsosurfaceTitle(const QString& voxelPath);
QString IsosurfaceLayerName(const QString& voxelPath);
QString IsosurfaceLayerName(const QString& voxelPath, double value);

} // namespace zr::scene3d::voxel

class CDlgIsosurface : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kVoxel = 2455;
    static constexpr int kDisplay = 2475;
    static constexpr int kList = 2454;
    static constexpr int kFiducial = 2417;
    static constexpr int kSlider = 2527;
    static constexpr int kValue = 2456;
    static constexpr int kColor = 2241;
    static constexpr int kAdd = 2265, kModify = 2266, kDelete = 2267;
    static constexpr int kPreview = 2547;
    static constexpr const char* kSettingsSection = "Isosurface";
    static constexpr std::uint32_t kStartColor = 0xFFFF80;

    explicit CDlgIsosurface(QWidget* parent = nullptr);
    ~CDlgIsosurface() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for new isosurfaces.
    void SetLayer(zr::scene3d::voxel::C3DIsosurface* layer) { m_layer = layer; }

    void OnInitDialog();
    void OnSelChangeVoxel();
    // The slider moved to `position`; `ended` at the end of a drag (or a
    // step by keys or clicks): only then the colour and the preview follow.
    void OnSliderScroll(int position, bool ended);
    // The value edit lost the focus.
    void OnValueEdited();
    // A click on row `row` of the value list.
    void OnClickRow(int row);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnColor();
    // Shows the listed values and a typed one not yet listed.
    void Preview();
    // Builds and swaps; true when the dialog closed with OK.
    bool OnOK();

    const std::vector<double>& Values() const { return m_values; }
    const std::vector<std::uint32_t>& Colors() const { return m_colors; }
    std::uint32_t CurrentColor() const { return m_currentColor; }
    int SelectedEntry() const { return m_selected; }
    int VoxelIndex() const { return m_voxelIndex; }
    double RangeMin() const { return m_rangeMin; }
    double RangeMax() const { return m_rangeMax; }
    zr::scene3d::voxel::C3DIsosurface* PreviewLayer() const;
    int PreviewLoads() const { return m_previewLoads; }
    // The layers made or edited by the last successful OK, in value order.
    const std::vector<zr::scene3d::voxel::C3DIsosurface*>& ResultLayers() const { return m_results; }

    QComboBox* m_voxel = nullptr;
    QComboBox* m_display = nullptr;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_fiducial = nullptr;
    QSlider* m_slider = nullptr;
    QLineEdit* m_value = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    zr::scene3d::CChart3DPreview* m_preview = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    zr::scene3d::voxel::C3DVoxel* ChosenVoxel() const;
    void LoadSettings();
    void SaveSettings();
    void RefreshList();
    void ColorFromValue(double value);
    void ShowCurrentColor();
    void PlaceSlider(int position);
    // The value edit as a number (ProcessTools::IsAllNumber), or false.
    bool TypedValue(double& value) const;
    // Checks the value edit as a real number (with the library's message).
    bool CheckedValue(double& value);
    bool Listed(double value, int except = -1) const;
    // A complete layer takes the place of its namesake: an isosurface layer
    // of the name takes the new surfaces, another kind is removed.
    zr::scene3d::voxel::C3DIsosurface* Install(std::unique_ptr<zr::scene3d::voxel::C3DIsosurface> built);
    bool Fail(const QString& message, bool wasVisible);

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::C3DIsosurface* m_layer = nullptr;
    std::vector<zr::scene3d::voxel::C3DIsosurface*> m_results;
    std::vector<double> m_values;
    std::vector<std::uint32_t> m_colors;
    std::uint32_t m_currentColor = kStartColor;
    int m_selected = -1;
    int m_voxelIndex = -1;
    // Until a voxel layer is chosen: a range without width, which puts
    // every value at the slider's start.
    double m_rangeMin = 0.0;
    double m_rangeMax = 0.0;
    std::unique_ptr<zr::scene3d::voxel::VoxelModel> m_model;
    QString m_modelPath;
    int m_previewLoads = 0;
};

namespace zr::scene3d::voxel {

// Command 33373 "3D Isosurface" (edit == null) and the properties of an
// isosurface layer: the dialog over the scene with the main frame's 3-D
// settings file. True when the scene changed.
bool RunIsosurfaceDialog(QWidget* parent, Zr3DBase& scene, C3DIsosurface* edit);

} // namespace zr::scene3d::voxel
