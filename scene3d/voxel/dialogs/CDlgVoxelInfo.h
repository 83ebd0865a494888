#pragma once
// "Voxel Information": the grid of a voxel layer, read-only: its file, the
// cell counts, cell sizes and lower corner, and the value range.
#include "libs/dialogex/CZoralDialogEx.h"

#include <array>

class QLineEdit;
class QWidget;

namespace zr::scene3d::voxel {
class C3DVoxel;
}

class CDlgVoxelInfo : public CZoralDialogEx {
    Q_OBJECT
public:
    // The boxes in the order of the dialog.
    enum Field : int {
        kPath, kCountX, kCountY, kCountZ, kSizeX, kSizeY, kSizeZ, kOriginX, kOriginY, kOriginZ, kMinimum, kMaximum,
        kFieldCount
    };

    explicit CDlgVoxelInfo(QWidget* parent = nullptr);
    ~CDlgVoxelInfo() override;

    void SetLayer(const zr::scene3d::voxel::C3DVoxel* layer) { m_layer = layer; }
    // Fills the boxes from the layer (nothing without one).
    void OnInitDialog();
    QString FieldText(Field field) const;

    std::array<QLineEdit*, kFieldCount> m_fields{};

private:
    const zr::scene3d::voxel::C3DVoxel* m_layer = nullptr;
};
