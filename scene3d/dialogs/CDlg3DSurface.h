#pragma once
// "3D Surface": makes or edits a surface layer of a 3-D map from a surface
// grid, coloured by a colour grid through a colour template or by a relief
// picture, with its vertical placement and clipping. Inputs are remembered
// in the "3DSurface" section of the project's 3-D settings file.
//
// The opener sets the scene (and the layer, to edit one), the open grids,
// the settings file and the default template, then runs the dialog. Every
// handler is public so tests drive it without exec(). The layer is built
// before anything in the scene changes: a build that fails leaves the scene
// as it was and the dialog open.
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zr::scene3d {
class C3DSurface;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DSurface : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kSurfaceGrid = 1971;
    static constexpr int kSurfaceBrowse = 2501;
    static constexpr int kRadioGrid = 2015;
    static constexpr int kColorGrid = 1972;
    static constexpr int kColorBrowse = 2692;
    static constexpr int kTemplate = 2432;
    static constexpr int kTemplateBrowse = 2161;
    static constexpr int kTransform = 2434;
    static constexpr int kRadioImage = 2691;
    static constexpr int kImage = 1631;
    static constexpr int kImageBrowse = 1978;
    static constexpr int kHeight = 1630;
    static constexpr int kBase = 1617;
    static constexpr int kScale = 1176;
    static constexpr int kClipMinimum = 1620;
    static constexpr int kClipMaximum = 1062;
    static constexpr int kCompute = 1623;
    static constexpr const char* kSettingsSection = "3DSurface";

    explicit CDlg3DSurface(QWidget* parent = nullptr);
    ~CDlg3DSurface() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for a new one.
    void SetLayer(zr::scene3d::C3DSurface* layer) { m_layer = layer; }
    void SetDefaultColorTable(const QString& path) { m_defaultTable = path; }

    void OnInitDialog();
    void OnRadioGrid();
    void OnRadioImage();
    // A grid chosen from a combo's list: its folder becomes the folder of
    // that input (typing a name keeps the folder).
    void OnSurfaceGridChosen(int index);
    void OnColorGridChosen(int index);
    void OnBrowseSurfaceGrid();
    void OnBrowseColorGrid();
    void OnBrowseTemplate();
    void OnBrowseImage();
    // Fills the base, vertical scale and clip values from the surface grid.
    void OnCompute();
    // Checks, builds and swaps; true when the dialog closed with OK.
    bool OnOK();

    // The full paths the inputs name (folder + text).
    QString SurfaceGridPath() const;
    QString ColorGridPath() const;
    QString TemplatePath() const;
    QString ImagePath() const;
    // The layer made or edited by the last successful OK.
    zr::scene3d::C3DSurface* ResultLayer() const { return m_result; }

    QComboBox* m_surfaceGrid = nullptr;
    QRadioButton* m_radioGrid = nullptr;
    QComboBox* m_colorGrid = nullptr;
    QLineEdit* m_template = nullptr;
    QComboBox* m_transform = nullptr;
    QRadioButton* m_radioImage = nullptr;
    QLineEdit* m_image = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_clipMinimum = nullptr;
    QLineEdit* m_clipMaximum = nullptr;
    QPushButton* m_colorBrowse = nullptr;
    QPushButton* m_templateBrowse = nullptr;
    QPushButton* m_imageBrowse = nullptr;

    // Folders the names are joined to, each ending with '/'.
    QString m_surfaceDir;
    QString m_colorDir;
    QString m_templateDir;
    QString m_imageDir;

private:
    void EnableColourControls();
    void LoadSettings();
    void SaveSettings();
    // Fills a new surface from the inputs; false with the user told when a
    // file is missing or the grids do not overlap.
    bool CheckInputs();
    void FillLayer(zr::scene3d::C3DSurface& layer) const;
    void Tell(const QString& english, const QString& chinese);

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::C3DSurface* m_layer = nullptr;
    zr::scene3d::C3DSurface* m_result = nullptr;
    QString m_defaultTable;
};

namespace zr::scene3d {

// Command 33058 ("3D Surface", edit == null) and the layer manager's
// properties of a surface layer: runs the dialog over the scene with the
// main frame's open grids, 3-D settings file and default template. True
// when the scene changed (the caller refits the camera, redraws and marks
// the document modified).
bool Run3DSurfaceDialog(QWidget* parent, Zr3DBase& scene, C3DSurface* edit);

} // namespace zr::scene3d
