#pragma once
// "Voxel Cutting": the model behind a voxel layer cut by the polygons of a
// polygon file (whole columns of cells), by a range of elevations (whole
// layers of cells) or by both; the cut cells become null and the grid keeps
// its size. The cut model goes to a new voxel file, shown at once as a voxel
// layer. Inputs are remembered in the "3DVoxelCutting" section of the
// project's 3-D settings.
//
// The file is written beside the target and renamed over it only when
// complete, so a failed write leaves an earlier file of the name whole; its
// layer replaces a voxel layer of the same name only once it loaded. Every
// handler is public so tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zr::scene3d {
class Zr3DBase;
}

class CDlg3DVoxelCutting : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kVoxelLayer = 2455;
    static constexpr int kPlaneCutting = 1495;
    static constexpr int kPolygon = 2583;
    static constexpr int kPolygonBrowse = 2582;
    static constexpr int kRetain = 2170;
    static constexpr int kDepthCutting = 1496;
    static constexpr int kDepthMin = 2315;
    static constexpr int kDepthMax = 2316;
    static constexpr int kOutput = 2432;
    static constexpr int kOutputBrowse = 2434;
    static constexpr const char* kSettingsSection = "3DVoxelCutting";

    explicit CDlg3DVoxelCutting(QWidget* parent = nullptr);
    ~CDlg3DVoxelCutting() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // Where the result layer goes; without one, into the dialog's scene.
    void SetTarget(const zr::scene3d::voxel::Voxel3DTarget& target) { m_target = target; }

    void OnInitDialog();
    // Output name and depth range from the selected layer.
    void OnVoxelChanged();
    void OnPlaneCuttingClicked();
    void OnDepthCuttingClicked();
    void OnBrowsePolygon();
    void OnBrowseOutput();
    // Checks, cuts and writes the new file, then shows it; true when the
    // dialog closed with OK.
    bool OnOK();

    QString OutputPath() const { return m_outputPath; }
    // The layer the last OK added (null when it could not be shown).
    zr::scene3d::voxel::C3DVoxel* ResultLayer() const { return m_result; }

    QComboBox* m_voxelLayer = nullptr;
    QCheckBox* m_planeCutting = nullptr;
    QLineEdit* m_polygon = nullptr;
    QPushButton* m_polygonBrowse = nullptr;
    QComboBox* m_retain = nullptr;
    QCheckBox* m_depthCutting = nullptr;
    QLineEdit* m_depthMin = nullptr;
    QLineEdit* m_depthMax = nullptr;
    QLineEdit* m_output = nullptr;

    // Folders the names are joined to, each ending with '/'.
    QString m_polygonDir;
    QString m_outputDir;

private:
    void LoadSettings();
    void SaveSettings();

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::Voxel3DTarget m_target;
    zr::scene3d::voxel::C3DVoxel* m_result = nullptr;
    QString m_outputPath;
};

namespace zr::scene3d::voxel {

// The messages of the cut's refusals.
QString NoClippingRegionText();
QString DepthRangeWrongText();
// "%1 The file does not exist!" with the full polygon path.
QString PolygonMissingText(const QString& path);
// The polygon file cannot be read or holds no polygon.
QString PolygonDamagedText(const QString& path);

} // namespace zr::scene3d::voxel
