#pragma once
// "Slice along Line": curtains of a voxel layer under the lines of an open
// line database, as a new slice-along-line layer or by editing one. The user
// picks the voxel layer, the database, its X and Y columns and its lines,
// how each line's trace is formed, and whether the sampled values also go
// into a new line database. "Preview" shows the curtains in the dialog (the
// voxel file is read once per file while the dialog is open).
//
// OK builds the layer apart from the scene and writes the database only
// after the voxel file was read and the curtains computed; the scene changes
// only once the build succeeded (a layer of the name replaced, or the edited
// layer taking the new curtains). Inputs are remembered in the
// "LineTangentPlane" section of the project's 3-D settings file. Handlers are
// public so that tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <memory>
#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;

namespace zr::scene3d {
class CChart3DPreview;
class Zr3DBase;
} // namespace zr::scene3d
namespace zr::scene3d::voxel {
class C3DLineTangentPlane;
class C3DVoxel;
class VoxelModel;
struct LineSliceTrace;
} // namespace zr::scene3d::voxel

class CDlg3DLineTangentPlane : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "LineTangentPlane";

    explicit CDlg3DLineTangentPlane(QWidget* parent = nullptr);
    ~CDlg3DLineTangentPlane() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for a new one.
    void SetLayer(zr::scene3d::voxel::C3DLineTangentPlane* layer) { m_layer = layer; }
    // The open databases in the main frame's order.
    void SetOpenDatabases(const std::vector<ZrDataBase*>& databases) { m_databases = databases; }
    // The main frame whose database window may show the written database.
    void SetFrame(CMainFrame* frame) { m_frame = frame; }

    void OnInitDialog();
    void OnDatabaseChanged();
    void OnLineSelectChanged();
    void OnSaveChanged();
    void OnLineSelection();
    void OnBrowseDatabase();
    void OnPreview();
    // Builds, writes and swaps; true when the dialog closed with OK.
    bool OnOK();

    // The line indices chosen with "Line Selection".
    std::vector<int>& LineList() { return m_lineList; }
    // The database written by the last OK ("" when none).
    QString OutputPath() const { return m_outputPath; }
    QString DatabaseFolder() const { return m_folder; }
    void SetDatabaseFolder(const QString& folder) { m_folder = folder; }
    int PreviewLoads() const { return m_previewLoads; }
    zr::scene3d::voxel::C3DLineTangentPlane* PreviewLayer() const;
    // The layer made or edited by the last successful OK.
    zr::scene3d::voxel::C3DLineTangentPlane* ResultLayer() const { return m_result; }

    QComboBox* m_voxel = nullptr;
    QComboBox* m_database = nullptr;
    QComboBox* m_xChannel = nullptr;
    QComboBox* m_yChannel = nullptr;
    QComboBox* m_lineSelect = nullptr;
    QPushButton* m_lineSelection = nullptr;
    QComboBox* m_baseLine = nullptr;
    QComboBox* m_extension = nullptr;
    QComboBox* m_save = nullptr;
    QLineEdit* m_databaseName = nullptr;
    QPushButton* m_browse = nullptr;
    zr::scene3d::CChart3DPreview* m_preview = nullptr;

private:
    void LoadSettings();
    void SaveSettings();
    // Registers the checks of "Preview" (and, with `forOk`, of OK).
    bool ChecksPass(bool forOk);
    zr::scene3d::voxel::C3DVoxel* ChosenVoxel() const;
    ZrDataBase* ChosenDatabase() const;
    // Writes the voxel layer's fields and the inputs into `layer`.
    void FillLayer(zr::scene3d::voxel::C3DLineTangentPlane& layer, const zr::scene3d::voxel::C3DVoxel& source,
                   ZrDataBase& database) const;
    // False (after saying so) for "List Selection" without lines.
    bool HasLines();

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::C3DLineTangentPlane* m_layer = nullptr;
    zr::scene3d::voxel::C3DLineTangentPlane* m_result = nullptr;
    std::vector<ZrDataBase*> m_databases;
    CMainFrame* m_frame = nullptr;
    std::vector<int> m_lineList;
    QString m_folder;
    QString m_outputPath;
    std::unique_ptr<zr::scene3d::voxel::VoxelModel> m_model;
    QString m_modelPath;
    int m_previewLoads = 0;
};

namespace zr::scene3d::voxel {

// The database of a computation's traces at `target`: channels "X", "Y",
// "Z" and "Properties", one line per trace named as its source line, one row
// per trace point and cell level with a value. Written beside the target
// and renamed over it when complete, so a failure or a cancel leaves no
// file. False when nothing was written (on failure `message` says why).
bool WriteLineSliceDatabase(CMainFrame* frame, const QString& target, const VoxelModel& model,
                            const std::vector<LineSliceTrace>& traces, bool& cancelled, QString& message);

// Command 33442 "3D Slice Along Line" (edit == null) and the properties of a
// slice-along-line layer: the dialog over the scene with the main frame's
// open databases and 3-D settings file; the written database opens in a
// database window. True when the scene changed.
bool Run3DLineSliceDialog(QWidget* parent, Zr3DBase& scene, C3DLineTangentPlane* edit);

} // namespace zr::scene3d::voxel
