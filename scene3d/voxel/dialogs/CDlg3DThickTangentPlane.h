#pragma once
// "3D Thick Slice": makes a thick-slice layer from a voxel layer of the
// scene, or edits one: the X, Y and Z series of slabs (on or off, one slab
// only, positions, step and thickness) with a preview of its own. Inputs
// are remembered in the "ThickTangentPlane" section of the project's 3-D
// settings file.
//
// The layer is computed apart from the scene; only a result that is
// complete changes the scene (a new layer added, a layer of the name or the
// edited layer taking the new faces). While it computes the dialog is
// hidden; a failure or a cancel shows it again with its inputs. Every
// handler is public so tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace zr::scene3d {
class CChart3DPreview;
class Zr3DBase;
} // namespace zr::scene3d
namespace zr::scene3d::voxel {
class C3DThickTangentPlane;
class C3DVoxel;
class VoxelModel;
struct ThickSliceSeries;
} // namespace zr::scene3d::voxel

class CDlg3DThickTangentPlane : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kVoxelList = 2455;
    static constexpr int kDirection[3] = {2437, 2438, 2439};
    static constexpr int kSingle[3] = {2440, 2441, 2442};
    static constexpr int kStart[3] = {2311, 2313, 2315};
    static constexpr int kEnd[3] = {2312, 2314, 2316};
    static constexpr int kStep[3] = {2459, 2460, 2463};
    static constexpr int kThickness[3] = {2466, 2468, 2469};
    static constexpr int kPreviewButton = 2278;
    static constexpr int kDefaultButton = 2467;
    static constexpr int kPreviewFrame = 2547;
    static constexpr const char* kSettingsSection = "ThickTangentPlane";

    explicit CDlg3DThickTangentPlane(QWidget* parent = nullptr);
    ~CDlg3DThickTangentPlane() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for a new one.
    void SetLayer(zr::scene3d::voxel::C3DThickTangentPlane* layer) { m_layer = layer; }

    void OnInitDialog();
    // Positions from the selected voxel layer (the check boxes stay).
    void FillDefaults();
    void OnDefault() { FillDefaults(); }
    void UpdateControlStates();
    void UpdatePreview();
    // Checks, computes and swaps; true when the dialog closed with OK.
    bool OnOK();
    void LoadSettings();
    void SaveSettings();

    // "Thick-Slice_" and the voxel file's name without folder and last extension.
    static QString LayerNameFor(const QString& voxelPath);

    zr::scene3d::voxel::C3DThickTangentPlane* ResultLayer() const { return m_result; }
    zr::scene3d::voxel::C3DThickTangentPlane* PreviewLayer() const;
    // Voxel files read for the preview since the dialog was made.
    int PreviewLoads() const { return m_previewLoads; }

    QComboBox* m_voxelList = nullptr;
    std::array<QCheckBox*, 3> m_direction{};
    std::array<QCheckBox*, 3> m_single{};
    std::array<QLineEdit*, 3> m_start{};
    std::array<QLineEdit*, 3> m_end{};
    std::array<QLineEdit*, 3> m_step{};
    std::array<QLineEdit*, 3> m_thickness{};
    zr::scene3d::CChart3DPreview* m_preview = nullptr;

private:
    // The checks and numbers of both Preview and OK; null when they failed
    // (the user has been told).
    zr::scene3d::voxel::C3DVoxel* ReadInputs(std::array<zr::scene3d::voxel::ThickSliceSeries, 3>& series);
    zr::scene3d::voxel::C3DVoxel* SelectedVoxel() const;
    // The voxel layer's settings and the series into a thick-slice layer.
    static void Configure(zr::scene3d::voxel::C3DThickTangentPlane& layer, const zr::scene3d::voxel::C3DVoxel& voxel,
                          const std::array<zr::scene3d::voxel::ThickSliceSeries, 3>& series);

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::C3DThickTangentPlane* m_layer = nullptr;
    zr::scene3d::voxel::C3DThickTangentPlane* m_result = nullptr;
    std::unique_ptr<zr::scene3d::voxel::VoxelModel> m_previewModel;
    QString m_previewModelPath;
    int m_previewLoads = 0;
};

namespace zr::scene3d::voxel {

// Command 33441 "3D Thick-Slice" (edit == null) and the properties of a
// thick-slice layer: the dialog over the scene with the main frame's 3-D
// settings file. True when the scene changed.
bool Run3DThickSliceDialog(QWidget* parent, Zr3DBase& scene, C3DThickTangentPlane* edit);

} // namespace zr::scene3d::voxel
