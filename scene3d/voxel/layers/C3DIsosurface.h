#pragma once
// Isosurfaces of a voxel file: for each of a list of values the surface on
// which the voxel takes that value, drawn as lit triangles in one colour per
// value. The layer keeps the voxel file's path, the values and colours, the
// grid's corner and cell sizes at the last computation and the finished
// meshes, so a saved map draws it with the voxel file gone.
//
// Two halves: CreateFromModel / CreateFromFile compute the meshes without
// GL (tests, saving and reading maps run without it); Build and Draw compile
// them into one display list, compiled again when the meshes or the opacity
// change. Mesh positions are small floats in index units of the regular
// lattice: Draw places the grid's corner relative to the scene origin in
// double and scales by the cell sizes.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/Tangent3DAlg.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d::voxel {

class VoxelModel;

// The colour a mesh of COLORREF `color` is drawn in: each byte / 255 × 0.4,
// the layer's opacity as alpha.
std::array<float, 4> IsosurfaceDrawColor(std::uint32_t color, float opacity);

class C3DIsosurface : public C3DLayer {
public:
    C3DIsosurface();
    // Deletes the display list inside a context scope of the scene.
    ~C3DIsosurface() override;

    // "3DIsosurface_2.0.0" after the layer base. 1.1.x records (values and
    // colours, meshes in groups) and 1.0.x records (no values and colours)
    // are read too; another name, a newer version or counts that break what
    // drawing relies on throw the bad schema exception.
    bool Serialize(CArchive& ar) override;
    // Compiles the display list when GL is at hand (the current context, or
    // the scene's); true without GL or outside a scene (Draw compiles
    // later). False when no list can be generated.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Computes the surfaces of Values from a loaded model and builds. A
    // cancel keeps the surfaces of the layers of cells finished so far;
    // always true.
    bool CreateFromModel(const VoxelModel& model);
    // Reads VoxelPath, then CreateFromModel. False when the file cannot be
    // read ("The voxel file not found\n%1" or the damaged-file message in
    // LastError(); empty after a cancelled read): the layer is unchanged.
    bool CreateFromFile();

    QString LastError() const { return m_lastError; }

    // Takes over another isosurface layer's path, grid, values, colours and
    // meshes (as a new generation); name, visibility, opacity, order and
    // vertical placement stay this layer's, so an edited layer changes only
    // once its successor is complete.
    void ReplaceContents(C3DIsosurface&& built);

    // The generation of the meshes (0: none yet).
    std::uint64_t MeshGeneration() const { return m_generation; }
    // Display lists compiled so far (tests).
    int Compiles() const { return m_compiles; }

    QString VoxelPath;
    double x0 = 0, y0 = 0, z0 = 0, dx = 1, dy = 1, dz = 1;
    std::vector<double> Values;
    std::vector<std::uint32_t> Colors; // COLORREF, one per value
    // One mesh per value, in the order of the values; positions in index
    // units of the regular lattice (world = corner + index × cell size).
    std::vector<IsoSurfaceMesh> Meshes;

private:
    bool Compile();

    QString m_lastError;
    std::uint64_t m_generation = 0;
    std::uint64_t m_builtGeneration = 0;
    float m_builtOpacity = -1.0f; // below 0: nothing built
    unsigned m_list = 0;
    int m_compiles = 0;
};

// The layer factory's entry for code 4; calling it again changes nothing.
void RegisterIsosurface3DLayer();

} // namespace zr::scene3d::voxel
