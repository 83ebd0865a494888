#pragma once
// "Color Bar": makes a colour legend of a surface or voxel layer of the 3-D
// map, or edits one. The legend copies the layer's colours and class
// boundaries; the dialog sets its texts, sizes, annotation and the place of
// its lower-left corner, as fractions of the view's client area (sliders 0 to
// 10000). "Location" hides the dialog and lets the user click that corner on
// the 3-D view through the program's pick session; Esc brings the dialog
// back unchanged. The dialog is opened with open(), never exec(), so the
// view stays live while it is hidden. Inputs are remembered in section
// "3DLegend".
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QPointer>
#include <QSize>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QSlider;
class QWidget;

namespace zr::scene3d {
class C3DLayer;
class C3DLegend;
class C3DView;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DLegend : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kSliderRange = 10000;
    static constexpr const char* kSettingsSection = "3DLegend";

    explicit CDlg3DLegend(QWidget* parent = nullptr);

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    void SetView(zr::scene3d::C3DView* view);
    // The legend to edit; null for a new one.
    void SetLegend(zr::scene3d::C3DLegend* legend) { m_legend = legend; }

    void OnInitDialog();
    // Writes the readout of both sliders again.
    void OnSliderMoved();
    // Starts the corner pick on the view (the dialog hides meanwhile).
    void OnLocation();
    // A click at `client` on a view area of `size` pixels: both sliders, held
    // within 0 .. 10000; the lowest row and the leftmost column give 0, the
    // top row and the rightmost column 10000.
    void OnPickPoint(QPoint client, QSize size);
    // Checks, builds and adds (or rebuilds); true when the dialog closed with OK.
    bool OnOK();

    // The legend made or edited by the last successful OK.
    zr::scene3d::C3DLegend* ResultLegend() const { return m_result; }
    // The widget the corner is picked on: the view's GL widget or its no-GL panel.
    QWidget* PickTarget() const;

    QComboBox* m_reference = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_fontSize = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_width = nullptr;
    QSlider* m_x = nullptr;
    QSlider* m_y = nullptr;
    QLabel* m_xReadout = nullptr;
    QLabel* m_yReadout = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_round = nullptr;
    QLineEdit* m_annoteSpace = nullptr;
    QComboBox* m_drawBorder = nullptr;
    QLineEdit* m_start = nullptr;
    QComboBox* m_reverse = nullptr;

private:
    void LoadSettings();
    void SaveSettings();
    // Copies the inputs and the source's classes into `legend`.
    void FillLegend(zr::scene3d::C3DLegend& legend, const zr::scene3d::C3DLayer& source) const;

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    QPointer<zr::scene3d::C3DView> m_view;
    zr::scene3d::C3DLegend* m_legend = nullptr;
    zr::scene3d::C3DLegend* m_result = nullptr;
};

namespace zr::scene3d {

// Command 33410 (edit == null) and the layer pane's properties of a legend:
// opens the dialog with open() over the scene and the view, and waits for
// it while the program stays live. True when the scene changed.
bool Run3DLegendDialog(QWidget* parent, Zr3DBase& scene, C3DView* view, C3DLegend* edit);

} // namespace zr::scene3d
