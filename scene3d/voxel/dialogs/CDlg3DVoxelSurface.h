#pragma once
// "Voxel Topographic Relief": a new voxel file made from the file of a voxel
// layer, either carrying a topographic relief surface ("Topo Relief") or with
// the cells above, below, between or outside one or two surface grids
// cleared ("Clip"). The file is shown at once as a voxel layer. Inputs are
// remembered in the "3DVoxelSurface" section of the project's 3-D settings.
//
// The new file is written beside the target and renamed over it only when
// complete; its layer replaces a voxel layer of the same name only once it
// loaded. Every handler is public so tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zr::scene3d {
class Zr3DBase;
}

class CDlg3DVoxelSurface : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kVoxelLayer = 1001;
    static constexpr int kMode = 1002;
    static constexpr int kTop = 1003;
    static constexpr int kTopBrowse = 1004;
    static constexpr int kBottom = 1005;
    static constexpr int kBottomBrowse = 1006;
    static constexpr int kKeep = 1007;
    static constexpr int kOutput = 1008;
    static constexpr int kOutputBrowse = 1009;
    static constexpr const char* kSettingsSection = "3DVoxelSurface";

    explicit CDlg3DVoxelSurface(QWidget* parent = nullptr);
    ~CDlg3DVoxelSurface() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // Where the result layer goes; without one, into the dialog's scene.
    void SetTarget(const zr::scene3d::voxel::Voxel3DTarget& target) { m_target = target; }

    void OnInitDialog();
    void OnVoxelChanged();
    void OnModeChanged();
    void OnTopChanged();
    void OnBottomChanged();
    void UpdateKeepChoices();
    void OnBrowseTop();
    void OnBrowseBottom();
    void OnBrowseOutput();
    // Checks, makes and writes the new file, then shows it; true when the
    // dialog closed with OK.
    bool OnOK();

    QString OutputPath() const { return m_outputPath; }
    // The layer the last OK added (null when it could not be shown).
    zr::scene3d::voxel::C3DVoxel* ResultLayer() const { return m_result; }

    QComboBox* m_voxelLayer = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_top = nullptr;
    QComboBox* m_bottom = nullptr;
    QComboBox* m_keep = nullptr;
    QLineEdit* m_output = nullptr;
    QPushButton* m_bottomBrowse = nullptr;

    // Folders the names are joined to, each ending with '/'.
    QString m_topDir;
    QString m_bottomDir;
    QString m_outputDir;

private:
    void LoadSettings();
    void SaveSettings();
    // The folder of the open grid a surface box names; false when none.
    bool FolderOfListedGrid(const QComboBox* box, QString& folder) const;

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::Voxel3DTarget m_target;
    zr::scene3d::voxel::C3DVoxel* m_result = nullptr;
    QString m_outputPath;
};

namespace zr::scene3d::voxel {

// Command 33412 "3D Voxel Relief": the dialog over the scene (the result
// layer goes into the same map) with the main frame's open grids and 3-D
// settings file. True when the scene changed.
bool Run3DVoxelSurfaceDialog(QWidget* parent, Zr3DBase& scene, C3DView* view);

} // namespace zr::scene3d::voxel
