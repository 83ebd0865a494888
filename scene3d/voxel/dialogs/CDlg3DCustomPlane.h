#pragma once
// "Custom Slice": edits the list of custom slice planes of "3D Slice", each
// a point of the plane with a strike azimuth and a dip. A small 3-D preview
// shows the voxel layer's box with the section of each listed plane (green)
// and of the plane being edited (red), with the strike and dip lines of the
// latter. Nothing is computed from the voxel here; nothing is remembered.
// Handlers are public so tests drive the dialog without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/view/CChart3DPreview.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLineEdit;
class QSlider;
class QTableWidget;
class QWidget;

namespace zr::scene3d::voxel {

// One custom plane (the leading integer is carried along unchanged).
struct CustomSliceParam {
    std::int32_t kind = 0;
    double x = 0, y = 0, z = 0, strike = 0, dip = 0;
    bool operator==(const CustomSliceParam&) const = default;
};

// The section polygons of the box cut by planes, in world coordinates.
struct CustomSliceSections {
    std::vector<std::uint32_t> colors; // per polygon, COLORREF
    std::vector<std::array<double, 3>> normals;
    std::vector<std::vector<std::array<double, 3>>> polygons; // triangles, three points each
    std::array<std::array<double, 3>, 4> cross{};             // dip line, then strike line
};

// Each listed plane in green, then `current` in red; a plane that misses the
// box gives no polygon. The box is treated as one marching-cubes cell.
CustomSliceSections ComputeCustomSliceSections(const D3DBox& box, const std::vector<CustomSliceParam>& planes,
                                               const CustomSliceParam& current);

// "%lf" (or "%f") without trailing zeros and then without a trailing point.
QString CustomSliceNumberText(double v);

} // namespace zr::scene3d::voxel

// The preview of the dialog: the box, the sections and the cross.
class CChart3DCustomPlane : public zr::scene3d::CChart3DPreview {
    Q_OBJECT
public:
    explicit CChart3DCustomPlane(QWidget* parent = nullptr) : CChart3DPreview(parent) {}

    void SetBox(const zr::scene3d::D3DBox& box) { m_box = box; }
    void ComputeSections();

    zr::scene3d::voxel::CustomSliceParam Current;
    std::vector<zr::scene3d::voxel::CustomSliceParam> Planes;
    int Selected = -1;
    const zr::scene3d::voxel::CustomSliceSections& Sections() const { return m_sections; }

protected:
    void DrawExtra(const zr::scene3d::CVector3f& origin) override;

private:
    zr::scene3d::D3DBox m_box{1, 0, 1, 0, 1, 0};
    zr::scene3d::voxel::CustomSliceSections m_sections;
};

class CDlg3DCustomPlane : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kSliderSteps = 1000;

    explicit CDlg3DCustomPlane(QWidget* parent = nullptr);

    // ---- set by the caller before OnInitDialog, read after OK ----
    zr::scene3d::D3DBox Box{1, 0, 1, 0, 1, 0};
    std::vector<zr::scene3d::voxel::CustomSliceParam> Slices;
    int Current = -1;

    void OnInitDialog();
    void OnSliceListClick(int row);
    void OnSliderMoved();
    void OnOriginKillFocus();
    void OnRefreshPreview();
    void OnStrikeSpin(int delta);
    void OnDipSpin(int delta);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void FillSliceList();
    void UpdatePreview();
    void SlidersToOrigin();
    void OriginToSliders();

    QTableWidget* m_list = nullptr;
    QLineEdit* m_fiducial = nullptr;
    QLineEdit* m_origin[3] = {};
    QSlider* m_slider[3] = {};
    QLineEdit* m_strike = nullptr;
    QLineEdit* m_dip = nullptr;
    QCheckBox* m_displayAll = nullptr;
    CChart3DCustomPlane* m_preview = nullptr;

private:
    bool RegisterChecks();
    bool ReadBoxes(zr::scene3d::voxel::CustomSliceParam& p) const;
    void ShowPlane(const zr::scene3d::voxel::CustomSliceParam& p);
    void Spin(QLineEdit* edit, int delta);
    double AxisMin(int axis) const;
    double AxisMax(int axis) const;
};
