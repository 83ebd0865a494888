#pragma once
// Planar slices through a voxel: families of parallel planes stepped along
// world X, Y and Z, and custom planes given by a point, a strike azimuth and
// a dip. Each slice is a triangle mesh whose vertices carry the voxel value
// and the class colour of the voxel layer the slices were made from. The
// layer keeps the voxel file's path, the inputs of the last computation and
// the meshes, so a saved map draws its slices without the voxel file.
//
// Geometry apart from GL: CreateFromModel computes the meshes (vertices in
// regular-lattice index units: world x0 + p·dx, y0 + q·dy, z0 + r·dz);
// Build and Draw compile them into one display list, compiled again when
// the meshes or the opacity change.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/Tangent3DAlg.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CArchive;

namespace zr::scene3d {
class Zr3DBase;
}

namespace zr::scene3d::voxel {

class C3DVoxel;
class VoxelModel;

enum SliceKind : std::int32_t { kSliceCustom = 0, kSliceX = 1, kSliceY = 2, kSliceZ = 3 };

// One slice: its kind, a point of its plane (world) and its orientation.
struct SlicePlane {
    std::int32_t kind = kSliceCustom;
    double x = 0, y = 0, z = 0;
    double strike = 0; // degrees clockwise from north (+Y)
    double dip = 0;    // degrees from the horizontal
    bool operator==(const SlicePlane&) const = default;
};

// Planes stepped along one world axis, all of one strike and dip.
struct SliceFamily {
    std::int32_t on = 0;
    double start = 0, end = 0, step = 0, strike = 0, dip = 0;
    bool operator==(const SliceFamily&) const = default;
};

// More positions than this in one family are refused: each one is a plane
// the pass visits and a mesh the layer keeps.
inline constexpr std::size_t kMaxSlicePositions = 100000;

// start, start + step, ... by repeated addition while the value is at or
// below end; none when end < start. False (and `out` empty) when the step
// is not positive, a value is not finite, the addition stops growing or
// the count passes kMaxSlicePositions.
bool SlicePositions(const SliceFamily& family, std::vector<double>& out);

// "%0.3f" without its trailing zeros and then without a trailing point.
QString SliceCoordinateText(double v);

class C3DTangentPlane : public C3DLayer {
public:
    C3DTangentPlane();
    // Deletes the display list inside a context scope of the scene.
    ~C3DTangentPlane() override;

    // "3DTangentPlane_2.0.0" after the layer base. A 1.x record gives the
    // paths and families and no slices; another name, a newer version or
    // counts that break what drawing relies on throw the bad schema
    // exception.
    bool Serialize(CArchive& ar) override;
    // Compiles the display list when GL is at hand (else the first Draw
    // does); false when no list can be made.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Voxel path, render method, colour path and classes of a voxel layer.
    void TakeSource(const C3DVoxel& source);
    // The slices of a loaded model with this layer's families and custom
    // planes, coloured by the layer's classes (which replace the model's).
    // False when the user cancelled (the slice list and meshes are then
    // empty) or the families ask for too many planes (LastError()).
    bool CreateFromModel(VoxelModel& model);
    // Reads VoxelPath, then CreateFromModel. False when the file cannot be
    // read (the message in LastError(); the layer is unchanged) or as above.
    bool CreateFromFile();

    // Asked once, with the first name that the scene already holds, before
    // any layer is added; true to replace.
    using ReplaceQuestion = std::function<bool(const QString& name)>;
    // Computes every slice of this (temporary) layer and gives each slice
    // with vertices a layer of its own in `scene`, named after this layer's
    // name. No to the question, an unreadable file (LastError()) or a
    // cancel return false with the scene unchanged. A slice layer of the
    // name takes the new slice in its place; another kind is replaced.
    bool SplitIntoLayers(Zr3DBase* scene, const ReplaceQuestion& askReplace);
    // The name SplitIntoLayers gives slice `index` (custom: the running
    // custom number, counted among the slices that make a layer).
    QString SplitLayerName(const SlicePlane& plane, int customNumber) const;

    // Takes what another slice layer was built into; name, visibility,
    // opacity, order and vertical placement stay this layer's.
    void ReplaceContents(C3DTangentPlane&& built);

    QString LastError() const { return m_lastError; }
    // Bumped whenever the meshes change; the display list is compiled again
    // when it holds an older one or another opacity.
    std::uint64_t Generation() const { return m_generation; }
    int CompileCount() const { return m_compiles; }

    QString VoxelPath;
    std::int32_t RenderMethod = 0; // the source layer's; kept and stored, not used
    QString ColorPath;
    std::vector<std::uint32_t> ClassColors; // not stored
    std::vector<double> ClassBreaks;        // not stored
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    SliceFamily Families[3]; // X, Y, Z
    std::vector<SlicePlane> CustomPlanes;
    // One descriptor per computed slice, parallel to Meshes.
    std::vector<SlicePlane> Slices;
    std::vector<SliceMesh> Meshes;

private:
    bool Compile();

    QString m_lastError;
    std::uint64_t m_generation = 0;
    std::uint64_t m_compiledGeneration = 0;
    float m_builtOpacity = -1.0f; // none built
    unsigned m_list = 0;
    int m_compiles = 0;
};

// The layer factory's entry for the slice code; calling it again changes nothing.
void RegisterSlice3DLayer();

} // namespace zr::scene3d::voxel
