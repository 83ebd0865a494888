#pragma once
// "3D Image": drapes a georeferenced picture in the 3-D map as an image
// layer, or gives an image layer another picture and registration file.
// The picture and its registration file (".gcp") are chosen by name, each
// beside a folder kept from the last browse; a registration file named as
// the picture is found by itself. Inputs are remembered in the
// "3DLoadImage" section of the project's 3-D settings file.
//
// Every handler is public so tests drive the dialog without exec(). The
// layer is built before anything in the scene changes: a failed build tells
// the user which file is at fault and leaves the scene as it was and the
// dialog open.
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace zr::scene3d {
class C3DLoadImage;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DLoadImage : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 532;
    static constexpr int kLayerName = 1003;
    static constexpr int kImage = 1004;
    static constexpr int kImageBrowse = 1005;
    static constexpr int kRegistration = 1006;
    static constexpr int kRegistrationBrowse = 1007;
    static constexpr int kImageRegistration = 1008;
    static constexpr const char* kSettingsSection = "3DLoadImage";

    // The georeferencing dialog: takes the picture and registration paths
    // (full paths of existing files, or empty) and gives them back; -1 when
    // the user cancelled. Unset: "Image Registration" is disabled.
    using GeoreferenceRunner = std::function<int(QString& imagePath, QString& gcpPath, QWidget* parent)>;
    static void SetGeoreferenceRunner(GeoreferenceRunner runner);

    explicit CDlg3DLoadImage(QWidget* parent = nullptr);
    ~CDlg3DLoadImage() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for a new one.
    void SetLayer(zr::scene3d::C3DLoadImage* layer) { m_layer = layer; }

    void OnInitDialog();
    void OnBrowseImage();
    void OnBrowseRegistration();
    void OnImageRegistration();
    // Checks, builds and swaps; true when the dialog closed with OK.
    bool OnOK();
    // What a chosen picture fills in: its folder and name, a proposed layer
    // name for a new layer, and the registration file named as the picture
    // when that exists (Browse calls it with the chosen path).
    void TakeImagePath(const QString& path);

    // The full paths the inputs name (folder + text).
    QString ImagePath() const;
    QString RegistrationPath() const;
    // The layer made or edited by the last successful OK.
    zr::scene3d::C3DLoadImage* ResultLayer() const { return m_result; }

    QLineEdit* m_name = nullptr;
    QLineEdit* m_image = nullptr;
    QLineEdit* m_registration = nullptr;
    QPushButton* m_imageBrowse = nullptr;
    QPushButton* m_registrationBrowse = nullptr;
    QPushButton* m_imageRegistration = nullptr;

    // Folders the names are joined to, each ending with '/'.
    QString m_imageDir;
    QString m_registrationDir;

private:
    void LoadSettings();
    void SaveSettings();

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::C3DLoadImage* m_layer = nullptr;
    zr::scene3d::C3DLoadImage* m_result = nullptr;
};

namespace zr::scene3d {

// Command 33443 ("3D Image", edit == null) and the layer pane's properties
// of an image layer: runs the dialog over the scene with the main frame's
// 3-D settings file. True when the dialog closed with OK.
bool Run3DLoadImageDialog(QWidget* parent, Zr3DBase& scene, C3DLoadImage* edit);

} // namespace zr::scene3d
