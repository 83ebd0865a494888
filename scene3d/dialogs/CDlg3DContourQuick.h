#pragma once
// "Quickly Contours": contour lines of one grid draped over a surface grid
// in a 3-D map. It suggests the value range and a spacing from the contour
// grid, takes the line and label style, and on OK builds one contour layer.
// A surface layer of the same surface grid lends its vertical placement and
// label range, so that the lines lie on it. Inputs are remembered in the
// "3DContourQuick" section of the project's 3-D settings file.
//
// The layer is built before the scene changes: a layer of the same name is
// replaced only once the new one is built, and a failed or refused build
// leaves the scene as it was and the dialog open. Every handler is public so
// tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr {
class ZrColorButton;
}
namespace zr::scene3d {
class C3DContour;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DContourQuick : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kSurfaceGrid = 1971;
    static constexpr int kSurfaceBrowse = 2501;
    static constexpr int kContourGrid = 2005;
    static constexpr int kContourBrowse = 2500;
    static constexpr int kMinimum = 2470;
    static constexpr int kMaximum = 1111;
    static constexpr int kSpacing = 2012;
    static constexpr int kDefaultSpacing = 2013;
    static constexpr int kThickness = 1717;
    static constexpr int kColor = 1732;
    static constexpr int kLabel = 2017;
    static constexpr int kLabelSize = 2112;
    static constexpr const char* kSettingsSection = "3DContourQuick";

    explicit CDlg3DContourQuick(QWidget* parent = nullptr);
    ~CDlg3DContourQuick() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }

    void OnInitDialog();
    // A grid chosen from a list: the contour list also fills the range.
    void OnContourGridChosen(int index);
    void OnSurfaceGridChosen(int index);
    // Browsing fills the range from the chosen grid (either one).
    void OnBrowseContourGrid();
    void OnBrowseSurfaceGrid();
    // Minimum, maximum and the suggested spacing from a grid file; false
    // with the user told when it is missing or unreadable.
    bool FillRange(const QString& path);
    // The suggested spacing for the Minimum and Maximum texts.
    void OnDefaultSpacing();
    void OnPickColor();
    // Checks, builds and swaps; true when the dialog closed with OK.
    bool OnOK();

    QString ContourGridPath() const;
    QString SurfaceGridPath() const;
    std::uint32_t LineColor() const { return m_color; }
    void SetLineColor(std::uint32_t color);
    // The layer added by the last successful OK.
    zr::scene3d::C3DContour* ResultLayer() const { return m_result; }

    QComboBox* m_surfaceGrid = nullptr;
    QComboBox* m_contourGrid = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_thickness = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QComboBox* m_label = nullptr;
    QLineEdit* m_labelSize = nullptr;

    // Folders the names are joined to, each ending with '/'.
    QString m_surfaceDir;
    QString m_contourDir;

private:
    void LoadSettings();
    void SaveSettings();
    void Tell(const QString& english, const QString& chinese);

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::C3DContour* m_result = nullptr;
    std::uint32_t m_color = 0;
};

namespace zr::scene3d {

// Command 33060 ("3D Contour"): runs the dialog over the scene with the main
// frame's open grids and 3-D settings file. True when a layer was added
// (the caller refits the camera, redraws and marks the document modified).
bool Run3DContourDialog(QWidget* parent, Zr3DBase& scene);

} // namespace zr::scene3d
