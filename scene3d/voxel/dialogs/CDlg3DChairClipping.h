#pragma once
// "Chair Clipping": makes or edits a chair-clipping layer, a voxel layer's
// file drawn with boxes cut out of it (or with only what the boxes hold).
// Six sliders (or the edits beside them, or fifteen preset buttons) set a
// box as fractions of the voxel's extent; boxes are collected in a list; a
// preview shows the list plus the slider box at the end of every change. On
// OK the layer is built apart from the scene and only a complete build
// changes it: a new layer then goes in (replacing a layer of its name when
// the user agreed) and the source voxel layer is hidden; an edited layer
// takes the rebuild in place. Inputs of new layers are remembered in the
// "ChairClip" section of the project's 3-D settings.
//
// Every handler is public so tests drive the dialog without exec().
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QSlider;
class QTableWidget;
class QToolButton;
class QWidget;

namespace zr::scene3d {
class CChart3DPreview;
class Zr3DBase;
} // namespace zr::scene3d
namespace zr::scene3d::voxel {
class C3DChairClipping;
class C3DVoxel;
class VoxelModel;
} // namespace zr::scene3d::voxel

class CDlg3DChairClipping : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kVoxelMap = 2455;
    static constexpr int kBoxList = 2711;
    static constexpr int kFiducial = 2417;
    static constexpr int kRetain = 2544;
    static constexpr int kAdd = 2265;
    static constexpr int kModify = 2266;
    static constexpr int kDelete = 2267;
    static constexpr int kPreview = 2547;
    // Sliders and edits in box order: X min, X max, Y min, Y max, Z min, Z max.
    static constexpr std::array<int, 6> kSliderIds = {2509, 2510, 2513, 2515, 2517, 2519};
    static constexpr std::array<int, 6> kEditIds = {2511, 2512, 2514, 2516, 2518, 2520};
    static constexpr int kSliderRange = 1000;
    static constexpr int kPresetCount = 15;
    static constexpr const char* kSettingsSection = "ChairClip";

    // A preset: its button id, slider positions (X min, X max, Y min, Y max,
    // Z min, Z max) and tooltip.
    struct Preset {
        int id;
        std::array<int, 6> positions;
        const char* tip;
    };
    static const std::array<Preset, kPresetCount>& Presets();

    explicit CDlg3DChairClipping(QWidget* parent = nullptr);
    ~CDlg3DChairClipping() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for a new one.
    void SetLayer(zr::scene3d::voxel::C3DChairClipping* layer) { m_layer = layer; }

    void OnInitDialog();
    void OnVoxelChanged();
    // A slider moved by the user (`which` in box order) while scrolling; the
    // end of the scroll runs the preview.
    void OnSliderScroll(int which);
    void OnSliderEndScroll();
    // An edit's text changed (`which` in box order).
    void OnEditChanged(int which);
    void OnPreset(int index);
    void OnRetainClicked();
    void OnListClicked(int row);
    void OnAdd();
    void OnModify();
    void OnDelete();
    // Builds and places the layer; true when the dialog closed with OK.
    bool OnOK();
    // Builds the preview layer from the saved boxes and the slider box.
    void RunPreview();

    // The box of the six sliders over the voxel extent.
    zr::scene3d::D3DBox SliderBox() const;
    // A slider position's value on its axis, and the position a value puts
    // the slider at (0 below the axis, 1000 above, 0 on an axis of no length).
    double SliderValue(int which, int position) const;
    int SliderPosition(int which, double value) const;
    void SetSliderPositions(const std::array<int, 6>& positions);
    std::array<int, 6> SliderPositions() const;

    const std::vector<zr::scene3d::D3DBox>& SavedBoxes() const { return m_saved; }
    int CurrentSavedBox() const { return m_current; }
    const zr::scene3d::D3DBox& VoxelExtent() const { return m_extent; }
    // The layer the last OK made or edited.
    zr::scene3d::voxel::C3DChairClipping* ResultLayer() const { return m_result; }
    // The chair layer the preview shows (null when none).
    zr::scene3d::voxel::C3DChairClipping* PreviewChair() const;
    // Previews built so far, and voxel files read for them.
    int PreviewBuilds() const { return m_previewBuilds; }
    int PreviewLoads() const { return m_previewLoads; }

    // "%lf" without trailing zeros and without a trailing ".".
    static QString StrippedNumber(double value);
    // "Chair Clipping" and the voxel file's name without folder and extension.
    static QString LayerNameFor(const QString& voxelPath);

    QComboBox* m_voxel = nullptr;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_fiducial = nullptr;
    std::array<QSlider*, 6> m_sliders{};
    std::array<QLineEdit*, 6> m_edits{};
    std::array<QToolButton*, kPresetCount> m_presets{};
    QCheckBox* m_retain = nullptr;
    zr::scene3d::CChart3DPreview* m_preview = nullptr;

private:
    void LoadSettings();
    void SaveSettings();
    void FillList();
    // Writes the six edits from the sliders (previews off meanwhile).
    void WriteEditsFromSliders();
    // Writes a box's six values into the edits, which moves the sliders.
    void WriteEditsFromBox(const zr::scene3d::D3DBox& box);
    // The voxel layer of the combo's selection; null when none.
    zr::scene3d::voxel::C3DVoxel* SelectedVoxel() const;
    bool CheckEdits();
    // Gives `layer` the boxes, flag, path and the voxel layer's display settings.
    void Fill(zr::scene3d::voxel::C3DChairClipping& layer, const std::vector<zr::scene3d::D3DBox>& boxes,
              const zr::scene3d::voxel::C3DVoxel& voxel) const;
    // Empties the preview's chair layer: the preview then shows nothing.
    void DropPreviewLayer();

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::C3DChairClipping* m_layer = nullptr;
    zr::scene3d::voxel::C3DChairClipping* m_result = nullptr;
    zr::scene3d::D3DBox m_extent;
    std::vector<zr::scene3d::D3DBox> m_saved;
    int m_current = -1;
    bool m_previewOn = true;
    // The edits are being written from the sliders: the sliders stay put.
    bool m_writingFromSliders = false;
    // The sliders are being set by the dialog, not moved by the user.
    bool m_settingSliders = false;
    bool m_previewLive = false;
    std::unique_ptr<zr::scene3d::voxel::VoxelModel> m_model;
    int m_previewBuilds = 0;
    int m_previewLoads = 0;
};

namespace zr::scene3d::voxel {

// Command 33390 "3D Chair Clipping" (edit == null) and the properties of a
// chair-clipping layer: the dialog over the scene with the main frame's 3-D
// settings file. True when the scene changed.
bool Run3DChairClippingDialog(QWidget* parent, Zr3DBase& scene, C3DChairClipping* edit);

} // namespace zr::scene3d::voxel
