#pragma once
// "3D Slice": cuts a voxel layer by planes stepped along X, Y and Z and by
// custom planes, previews the slices, and adds them to the scene as one
// slice layer ("Whole Display") or one layer per slice ("Layered Display");
// it can also write every slice sample into a new line database. Inputs are
// remembered in the "TangentPlane" section of the 3-D settings file.
//
// OK computes every new layer before the scene changes: a layer of the
// name is replaced (or, being a slice layer, takes the new slices) only once
// its successor is complete. Handlers are public so tests drive the dialog
// without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"

#include <QString>

#include <memory>
#include <vector>

class CMainFrame;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace zr::scene3d {
class CChart3DPreview;
class Zr3DBase;
} // namespace zr::scene3d
namespace zr::scene3d::voxel {
class C3DVoxel;
class VoxelModel;
} // namespace zr::scene3d::voxel

class CDlg3DTangentPlane : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "TangentPlane";
    static constexpr int kWarnAbove = 30;

    explicit CDlg3DTangentPlane(QWidget* parent = nullptr);
    ~CDlg3DTangentPlane() override;

    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    void SetLayer(zr::scene3d::voxel::C3DTangentPlane* layer) { m_layer = layer; }
    void SetFrame(CMainFrame* frame) { m_frame = frame; }

    void OnInitDialog();
    void OnSelChangeVoxel();
    void OnDefault();
    void OnDirectionClicked();
    void OnSaveChanged();
    void OnBrowse();
    void OnCustomSlice();
    void OnPreview();
    bool OnOK();

    // The database written by the last OK ("" when none).
    QString ResultPath() const { return m_resultPath; }
    QString DatabaseFolder() const { return m_folder; }
    void SetDatabaseFolder(const QString& folder) { m_folder = folder; }
    zr::scene3d::voxel::C3DTangentPlane* PreviewLayer() const;
    std::vector<zr::scene3d::voxel::SlicePlane> CustomPlanes;

    QComboBox* m_voxel = nullptr;
    QComboBox* m_layered = nullptr;
    QCheckBox* m_on[3] = {};
    // Per direction: start, end, step, strike, dip.
    QLineEdit* m_edit[3][5] = {};
    QComboBox* m_save = nullptr;
    QLineEdit* m_name = nullptr;
    zr::scene3d::CChart3DPreview* m_preview = nullptr;

private:
    zr::scene3d::voxel::C3DVoxel* ChosenVoxel() const;
    void RegisterChecks(bool forOk);
    bool ReadDirections(bool forOk, zr::scene3d::voxel::SliceFamily families[3]);
    void Fill(zr::scene3d::voxel::C3DTangentPlane& layer, const zr::scene3d::voxel::C3DVoxel& source,
              const zr::scene3d::voxel::SliceFamily families[3]) const;
    void EnableEdits();
    void LoadSettings();
    void SaveSettings();
    bool WriteDatabase(const zr::scene3d::voxel::C3DTangentPlane& layer, const QString& path);
    void Tell(const QString& text);

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::C3DTangentPlane* m_layer = nullptr;
    CMainFrame* m_frame = nullptr;
    QString m_folder;
    QString m_resultPath;
    std::unique_ptr<zr::scene3d::voxel::VoxelModel> m_model;
    QString m_modelPath;
};

namespace zr::scene3d::voxel {

// "Slice_" and the voxel file's title (name without folder and last extension).
QString SliceLayerBaseName(const QString& voxelPath);
// Command 33374 (edit == null) and the properties of a slice layer; a
// database written opens in a database window of `frame`. True when the
// scene changed.
bool Run3DSliceDialog(QWidget* parent, Zr3DBase& scene, C3DTangentPlane* edit, CMainFrame* frame);

} // namespace zr::scene3d::voxel
