#pragma once
// "3D North Arrow": makes a north arrow for a voxel layer of the 3-D map
// ("North Arrow_<layer>") or edits one. Only voxel layers are offered: in a
// scene without one the list stays empty and no arrow can be made.
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr::scene3d {
class C3DNorthArrow;
class C3DView;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DNorthArrow : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kReference = 2546;
    static constexpr int kAzimuth = 2080;
    static constexpr int kStyle = 2024;
    static constexpr int kX = 1187;
    static constexpr int kY = 1188;
    static constexpr int kLocate = 2081;

    explicit CDlg3DNorthArrow(QWidget* parent = nullptr);

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    void SetView(zr::scene3d::C3DView* view) { m_view = view; }
    // The arrow to edit; null for a new one.
    void SetArrow(zr::scene3d::C3DNorthArrow* arrow) { m_arrow = arrow; }

    void OnInitDialog();
    // Checks, builds and adds (or edits); true when the dialog closed with OK.
    bool OnOK();
    zr::scene3d::C3DNorthArrow* ResultArrow() const { return m_result; }

    QComboBox* m_reference = nullptr;
    QLineEdit* m_azimuth = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;

private:
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::C3DView* m_view = nullptr;
    zr::scene3d::C3DNorthArrow* m_arrow = nullptr;
    zr::scene3d::C3DNorthArrow* m_result = nullptr;
};

namespace zr::scene3d {

// Command 33663 (edit == null) and the layer pane's properties of an arrow.
// True when the scene changed.
bool Run3DNorthArrowDialog(QWidget* parent, Zr3DBase& scene, C3DView* view, C3DNorthArrow* edit);

} // namespace zr::scene3d
