#pragma once
// "Load Stratigraphic Interface": loads a ".zrface" file into the 3-D map,
// either as one layer named after the file with all its interfaces, or as
// one layer per interface ("<file>_<interface>"). The file is read before
// the scene changes: a file that cannot be read whole says so and changes
// nothing. Inputs are remembered in section "LoadStrataSurface-3D".
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr::scene3d {
class Zr3DBase;
}

class CDlg3DLoadStrataSurface : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kFile = 2744;
    static constexpr int kBrowse = 2745;
    static constexpr int kMethod = 2746;
    static constexpr const char* kSettingsSection = "LoadStrataSurface-3D";

    explicit CDlg3DLoadStrataSurface(QWidget* parent = nullptr);

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }

    void OnInitDialog();
    void OnBrowse();
    // Checks, reads and adds; true when the dialog closed with OK.
    bool OnOK();
    // The layers added by the last OK.
    int AddedLayers() const { return m_added; }

    QLineEdit* m_file = nullptr;
    QComboBox* m_method = nullptr;
    // The folder the file name is joined to, ending with '/'.
    QString m_folder;

private:
    void LoadSettings();
    void SaveSettings();
    bool AskReplace(const QString& name);
    void Tell(const QString& text);

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    int m_added = 0;
};

namespace zr::scene3d {

// Command 33666: runs the dialog over the scene with the main frame's
// project folder and 3-D settings file. True when layers were added.
bool Run3DLoadStrataSurfaceDialog(QWidget* parent, Zr3DBase& scene);

} // namespace zr::scene3d
