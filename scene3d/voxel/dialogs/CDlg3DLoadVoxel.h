#pragma once
// "Load Voxel": puts a voxel file (regular, lithology or inversion model)
// into a 3-D map as a voxel layer, or changes the file and colours of an
// existing voxel layer. Inputs are remembered in the "LoadVoxel-3D" section
// of the project's 3-D settings file.
//
// The layer is loaded apart from the scene; only a load that succeeded
// changes the scene (a new layer added, or the edited layer taking the new
// contents). While it loads the dialog is hidden; when the load fails it
// shows again, with the message and its inputs. Every handler is public so
// tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zr::scene3d {
class Zr3DBase;
}
namespace zr::scene3d::voxel {
class C3DVoxel;
}

class CDlg3DLoadVoxel : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kFileKind = 2437;
    static constexpr int kVoxelLabel = 2752;
    static constexpr int kVoxelName = 2431;
    static constexpr int kVoxelBrowse = 2433;
    static constexpr int kTransform = 2434;
    static constexpr int kColorLabel = 2751;
    static constexpr int kColorName = 2432;
    static constexpr int kColorBrowse = 1512;
    static constexpr int kSmoothing = 2436;
    static constexpr const char* kSettingsSection = "LoadVoxel-3D";

    explicit CDlg3DLoadVoxel(QWidget* parent = nullptr);
    ~CDlg3DLoadVoxel() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for a new one.
    void SetLayer(zr::scene3d::voxel::C3DVoxel* layer) { m_layer = layer; }
    // The colour template offered first (its folder and name).
    void SetDefaultColorTable(const QString& path) { m_defaultTable = path; }

    void OnInitDialog();
    void OnSelchangeFileType();
    void OnBrowseVoxelFile();
    void OnBrowseColorFile();
    // Checks, loads and swaps; true when the dialog closed with OK.
    bool OnOK();

    // The full paths OK would load (folder + name + extension when missing).
    QString VoxelPath() const;
    QString ColorPath() const;
    // The layer made or edited by the last successful OK.
    zr::scene3d::voxel::C3DVoxel* ResultLayer() const { return m_result; }

    QComboBox* m_fileKind = nullptr;
    QLabel* m_voxelLabel = nullptr;
    QLineEdit* m_voxelName = nullptr;
    QComboBox* m_transform = nullptr;
    QLabel* m_colorLabel = nullptr;
    QLineEdit* m_colorName = nullptr;
    QComboBox* m_smoothing = nullptr;

    // The names remembered per file kind, and the folders names are joined to.
    std::array<QString, 3> m_names;
    QString m_voxelDir;
    QString m_templateName;
    QString m_templateDir;
    QString m_legendName;
    QString m_legendDir;

private:
    void LoadSettings();
    void SaveSettings();
    // The kind the edit boxes show now (their texts belong to it).
    int m_shownKind = -1;

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::C3DVoxel* m_layer = nullptr;
    zr::scene3d::voxel::C3DVoxel* m_result = nullptr;
    QString m_defaultTable;
};

namespace zr::scene3d::voxel {

// Command 33350 "Load 3D Voxel" (edit == null) and the properties of a voxel
// layer: the dialog over the scene with the main frame's 3-D settings file
// and default template. True when the scene changed.
bool Run3DLoadVoxelDialog(QWidget* parent, Zr3DBase& scene, C3DVoxel* edit);

} // namespace zr::scene3d::voxel
