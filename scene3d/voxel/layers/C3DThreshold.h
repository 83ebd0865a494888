#pragma once
// The body of a voxel file between two values: the closed skin of the cells
// whose value lies in [Low, High] (both ends shown), coloured through the
// colour classes of the voxel layer it was made from by the colour-table
// shader. The layer keeps the path of its voxel file, the grid geometry, the
// classes and the finished skin, so a saved map draws it with the voxel file
// gone; the file is needed only to build again or to estimate the volume.
//
// As the voxel layer: CreateFromFile / CreateFromModel compute the skin
// without GL; Build and Draw make the texture, the program and the vertex
// buffer from it, and Draw uploads again when the skin is newer than what GL
// holds. A build that fails or is cancelled leaves the layer as it was.
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxelFaceLayer.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d::voxel {

class C3DVoxel;

// The cells a threshold layer shows: 0x3F for low <= v <= high, 0 for the
// others. The null value is a value like any other here: it is selected
// only when high reaches it. Steps the global progress to 10 over the
// z-levels; false when the user cancelled.
bool MakeThresholdFlags(const VoxelModel& model, double low, double high, VoxelFaceFlags& flags);

// The skin of a threshold body in the layer's index units.
struct ThresholdFaces {
    std::vector<VoxelFaceVertex> z, y, x;
};

// Everything the layer does to make its skin from a loaded model: the flags
// above, the boundary faces coloured through the model's own classes, and
// on a rectilinear model each vertex moved to where the regular lattice of
// Draw puts its node. The caller has begun the global progress; false when
// the user cancelled (`out` is then incomplete).
bool ComputeThresholdFaces(const VoxelModel& model, double low, double high, bool smoothing, ThresholdFaces& out);

class C3DThreshold : public C3DVoxelFaceLayer {
public:
    C3DThreshold();

    // "3DThreshold_2.1.0" after the layer base. A 2.0.0 record's vertices
    // carry cell values that become colour coordinates; below 2.0.0 gives
    // false; another name, a newer version or counts that break what
    // drawing relies on throw the bad schema exception.
    bool Serialize(CArchive& ar) override;

    // The voxel file, render method, colour path, smoothing and colour
    // classes of the voxel layer a threshold is made from.
    void TakeSource(const C3DVoxel& source);
    // Reads VoxelPath and builds the skin from it. False when the file cannot
    // be read (the message in LastError()) or the user cancelled (no
    // message); the layer then keeps its earlier skin.
    bool CreateFromFile();
    // Takes the geometry of a loaded model and the skin of the cells between
    // the thresholds, coloured by the layer's classes (which replace the
    // model's), then builds. False when the user cancelled: the layer stays
    // as it was.
    bool CreateFromModel(VoxelModel& model);
    // The volume of the cells the layer shows (Low <= v <= High, null cells
    // excepted) over the layer's grid, never beyond the file's: their count
    // times dx · dy · dz of the layer; on a rectilinear model the sum of each
    // cell's own size. kVoxelNull when the file cannot be read, with the
    // message in LastError().
    double EstimateVolume();

    // Takes over what another threshold layer was built into: paths,
    // settings, geometry, thresholds, classes and skin (as a new
    // generation). Name, visibility, opacity, order and vertical placement
    // stay this layer's: an edited layer changes only once its new build
    // succeeded.
    void ReplaceContents(C3DThreshold&& built);

    // RenderMethod and ColorPath are the source layer's, kept and stored.
    std::int32_t Smoothing = 1; // taken from the source before each build; not stored
    std::int32_t nx = 0, ny = 0, nz = 0;
    double Low = 0, High = 0;
};

// The layer factory's entry for code 6; calling it again changes nothing.
void RegisterThreshold3DLayer();

} // namespace zr::scene3d::voxel
