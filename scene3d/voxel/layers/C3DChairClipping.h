#pragma once
// A voxel file shown with boxes cut out of it, or with only what lies in the
// boxes: every valid cell whose centre lies in one of the clip boxes (ends
// included) is kept when the retain flag is set and dropped when it is not;
// the kept cells are drawn as their closed skin, coloured through the classes
// of the voxel layer the user made it from.
//
// As the voxel layer: CreateFromModel / CreateFromFile turn a model into the
// skin arrays without GL (tests, saving and reading maps run without it);
// Build and Draw make the colour texture, the program and the vertex buffer
// from those arrays, and Draw uploads again when the skin is newer than what
// GL holds. A build that fails or is cancelled leaves the layer as it was.
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxelFaceLayer.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d::voxel {

// The cells the layer shows: kFaceAll for a valid cell (min - 1e-6 < v <
// max + 1e-6, as the voxel layer) whose "centre lies in some box" equals
// `retain`, 0 for every other cell. Centres follow the model's coordinates
// (its nodes on a rectilinear grid). Steps the global progress to 10 over the
// z-levels; false when the user cancelled.
bool MakeChairCellFlags(const VoxelModel& model, const std::vector<D3DBox>& boxes, bool retain,
                        VoxelFaceFlags& flags);

class C3DChairClipping : public C3DVoxelFaceLayer {
public:
    C3DChairClipping();

    // "3DChairClipping_2.3.0" after the layer base. 2.0.x to 2.2.x are read
    // as they were written (one box without a count from 2.1.0, the retain
    // flag after 2.2.0, cell values as colour coordinates before 2.2.0);
    // below 2.0.0 gives false; another name, a newer version or counts that
    // drawing cannot rely on throw the bad schema exception.
    bool Serialize(CArchive& ar) override;

    // Takes the model's grid and extent and the skin of the cells the boxes
    // and the retain flag keep, coloured by the layer's classes (which
    // replace the model's), then builds. False when the user cancelled: the
    // layer then stays as it was.
    bool CreateFromModel(VoxelModel& model);
    // Reads VoxelPath and creates from it. False when the file cannot be read
    // ("The voxel file not found\n%1" or the damaged-file message in
    // LastError()) or the user cancelled (LastError() empty); the layer keeps
    // its previous skin either way.
    bool CreateFromFile();
    // The volume of the cells the layer keeps, counted over the voxel file:
    // kVoxelNull when the file cannot be read (the message in LastError()).
    double EstimateVolume();

    // Takes over another chair layer's boxes, flag, paths, settings, grid,
    // classes and skin (as a new generation); name, visibility, opacity and
    // vertical placement stay this layer's: an edited layer changes only
    // once its rebuild succeeded.
    void ReplaceContents(C3DChairClipping&& built);

    // World boxes; a cell is inside when its centre lies in one of them.
    std::vector<D3DBox> ClipBoxes;
    // 1: keep the cells inside the boxes; 0: keep the cells outside them all.
    std::int32_t Retain = 0;
    // RenderMethod and ColorPath are the source voxel layer's, kept and stored.
    std::int32_t Smoothing = 1; // not stored: taken from the source layer before each build
    std::int32_t nx = 0, ny = 0, nz = 0;
};

// The layer factory's entry for code 7. Calling it again changes nothing.
void RegisterChairClipping3DLayer();

} // namespace zr::scene3d::voxel
