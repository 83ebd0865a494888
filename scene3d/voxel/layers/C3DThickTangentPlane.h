#pragma once
// A voxel file shown as thick slices: series of slabs cut across the model
// along X, Y and Z, each drawn as the coloured skin of its valid cells with
// the colour-table shader of the voxel layers. The layer takes the voxel
// path, colours and class breaks of a voxel layer, computes its faces once
// and keeps them (in the 3-D map file too), so it draws with the voxel file
// gone; the file is read again only to recompute.
//
// Computing builds the new faces apart and takes them only when every slab
// is done: a cancel or a file that cannot be read leaves the layer as it
// was. Build and Draw make the texture, the program and the vertex buffer
// from the kept faces; every new set of faces bumps a generation and Draw
// uploads again when what GL holds is older.
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxelFaceLayer.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d::voxel {

// One series of slabs along an axis, in world units: slab centres from
// Start by Step up to End (Z: from End down to Start), each Thickness wide.
struct ThickSliceSeries {
    std::int32_t Enabled = 0; // used when exactly 1
    std::int32_t Single = 0;  // only the first slab
    double Start = 0, End = 0, Step = 0, Thickness = 0;
};

// Most positions one series may take (inside the model or not): each slab
// is a pass over its cells.
inline constexpr std::size_t kMaxSlabsPerSeries = 100000;

class C3DThickTangentPlane : public C3DVoxelFaceLayer {
public:
    C3DThickTangentPlane();

    // "3DThickTangentPlane_1.1.0" after the layer base; 1.0.0 is read with
    // the single flags cleared. Another name or a newer version, and counts
    // that break what drawing relies on, throw the bad-schema exception.
    bool Serialize(CArchive& ar) override;
    // As the face layer's; outside a scene the dialog's preview builds in
    // whichever context is current.
    bool Build() override;

    // The slabs of the three series over `model`, in fractional cell
    // indices and in drawing order. Empty when a series would make more than
    // kMaxSlabsPerSeries positions (`tooMany` then names it: 'X', 'Y' or 'Z').
    std::vector<VoxelSlab> MakeSlabs(const VoxelModel& model, char* tooMany = nullptr) const;
    // Computes the faces of every slab from a loaded model (its classes are
    // overwritten with the layer's), takes the model's geometry and extent
    // and builds. 1 when done; 0 when cancelled or refused (message in
    // LastError(), empty after a cancel), the layer then unchanged.
    int CreateFromModel(VoxelModel& model);
    // Reads VoxelPath and runs CreateFromModel; 0 with "The voxel file not
    // found\n%1" (or the damaged-file text) in LastError() when it cannot.
    int CreateFromFile();

    // Settings and faces of another thick-slice layer (as a new
    // generation); name, visibility, opacity, order and vertical placement
    // stay this layer's.
    void ReplaceContents(C3DThickTangentPlane&& built);

    std::uint64_t FaceGeneration() const { return SkinGeneration(); }

    // RenderMethod and ColorPath are the source voxel layer's; kept, not used.
    std::int32_t Smoothing = 0; // nonzero: vertex values interpolated; not stored
    ThickSliceSeries XSeries, YSeries, ZSeries;
};

// Reserves room in the three lists for the faces of all `slabs`.
void ReserveForSlabs(const VoxelModel& model, const std::vector<VoxelSlab>& slabs, std::vector<VoxelFaceVertex>& z,
                     std::vector<VoxelFaceVertex>& y, std::vector<VoxelFaceVertex>& x);

// The layer factory's entry for code 12; calling it again changes nothing.
void RegisterThickSlice3DLayer();

} // namespace zr::scene3d::voxel
