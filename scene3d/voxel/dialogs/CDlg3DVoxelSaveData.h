#pragma once
// "Save as Database": every cell of the voxel model behind one voxel layer
// written into a new line database, one line per layer of cells, the cell
// centre in "X", "Y", "Z" and its value in "Properties". The database is
// written beside its target and renamed over it only when complete; the
// caller opens it afterwards. Every handler is public so tests drive the
// dialog without exec().
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QWidget;

namespace zr::scene3d {
class Zr3DBase;
}

class CDlg3DVoxelSaveData : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kVoxelLayer = 2455;
    static constexpr int kName = 1100;
    static constexpr int kBrowse = 1511;

    explicit CDlg3DVoxelSaveData(QWidget* parent = nullptr);
    ~CDlg3DVoxelSaveData() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The main frame whose database window may show the target (may be null).
    void SetFrame(CMainFrame* frame) { m_frame = frame; }

    void OnInitDialog();
    void OnBrowse();
    // Checks, reads the voxel file and writes the database; true when the
    // dialog closed with OK.
    bool OnOK();

    // The database written; empty until one was.
    QString ResultPath() const { return m_resultPath; }

    QComboBox* m_voxelLayer = nullptr;
    QLineEdit* m_name = nullptr;
    // The folder the name goes into, ending with '/'.
    QString m_folder;

protected:
    void accept() override { OnOK(); }

private:
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    CMainFrame* m_frame = nullptr;
    QString m_resultPath;
};

namespace zr::scene3d::voxel {

// "3D voxel map is not loaded, please add a 3D voxel map first!"
QString NoVoxelLayerText();
// The name typed with ".zdb" added unless it ends in it (in any case), as
// every new database of the program is named.
QString WithZdbExtension(const QString& name);

} // namespace zr::scene3d::voxel
