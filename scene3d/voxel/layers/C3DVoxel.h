#pragma once
// A voxel file shown in a 3-D map: the outer skin of its valid cells, every
// face coloured by the value class of its cell through a one-dimensional
// colour texture and the colour-table shader. The layer keeps the paths of
// its voxel file and colour template (or lithology legend), its render
// settings, the grid geometry, the colour classes and the finished skin;
// never the model itself.
//
// Two halves, as every 3-D layer: LoadVoxel / BuildMesh turn a file into the
// classes and the skin arrays (no GL needed: saving, reading maps and the
// tests run without it); Build and Draw make the texture, the program and
// the vertex buffer from those arrays. Every new skin bumps a generation and
// Draw uploads again when what GL holds is older.
//
// The skin's vertices are small floats in cell-index units; Draw places the
// grid's corner relative to the scene origin in double and scales by the
// cell sizes, so a voxel at UTM coordinates draws as one at the origin.
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxelFaceLayer.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d::voxel {

// The colour-table shader (GLSL 1.20 on the compatibility built-ins) of the
// layers that draw voxel faces: attribute "vertexAttribute" (the colour
// coordinate t; below 0 not drawn), uniforms "colortable" (1-D sampler),
// "a" (opacity; 0 draws nothing) and "lightness".
extern const char* const kColorTableVertexShader;
extern const char* const kColorTableFragmentShader;
// The shader's "lightness" for a view light of 0.2 .. 0.8.
inline float ColorTableLightness(float viewLight) { return 1.5f * viewLight + 0.5f; }

// The colour classes of a voxel: class c covers [Breaks[c], Breaks[c + 1]]
// and is drawn in Colors[c] (0x00BBGGRR).
struct VoxelClasses {
    std::vector<std::uint32_t> Colors;
    std::vector<double> Breaks;
};

// What making the classes of a model gave.
enum class VoxelClassResult {
    Ok,
    LegendUnreadable,   // a lithology voxel whose legend cannot be read
    TemplateUnreadable, // a value voxel whose template cannot be read: no colours
};

// Makes the classes of a loaded model. A lithology model (grid type 1)
// takes the legend's colours in the legend's order and the breaks 0.5,
// 1.5, ..., n + 0.5, so that code c + 1 shows entry c. Any other model
// takes the template's colours (at most the first 1024) and breaks over its
// values: linear for renderMethod != 0, else histogram-equalised over the
// values that are not kVoxelNull; always one more break than colours. A
// legend or template that cannot be read leaves `classes` as they were and
// puts the message to show in `message` (when given).
VoxelClassResult MakeVoxelClasses(const VoxelModel& model, const QString& colorPath, int renderMethod,
                                  VoxelClasses& classes, QString* message = nullptr);

// The cells a voxel layer shows: 0x3F for min - 1e-6 < v < max + 1e-6 (the
// tolerance a single-precision 1e-6), 0 for the others (nulls among them),
// over the model's own range. Steps the global progress to 10 over the
// z-levels; false when the user cancelled.
bool MakeValidCellFlags(const VoxelModel& model, VoxelFaceFlags& flags);

class C3DVoxel : public C3DVoxelFaceLayer {
public:
    C3DVoxel();

    // "3DVoxel_2.2.0" after the layer base. 2.0.x and 2.1.x are read with
    // their colour coordinates made from the stored cell values; below
    // 2.0.0 gives false; a newer version or another name throws the bad
    // schema exception, and so does a record whose counts break what
    // drawing relies on (C3DMapReadError naming the layer).
    bool Serialize(CArchive& ar) override;

    // Reads VoxelPath, makes the classes from ColorPath and builds the
    // skin. 1 on success; 0 on failure or cancel, with the message for the
    // caller to show in LastError() (empty after a cancel). A failed load
    // changes nothing of the layer: an edited layer keeps its skin.
    int LoadVoxel();
    // Takes the geometry and the skin of a loaded model, coloured by the
    // layer's classes (copied into the model), then builds. 1 on success, 0
    // when the user cancelled (the layer then stays as it was).
    int BuildMesh(VoxelModel& model);
    // The volume of the valid cells of the voxel file, over the layer's grid
    // (never beyond the file's): their count times dx · dy · dz of the
    // layer; on a rectilinear model the sum of each cell's own size.
    // kVoxelNull when the file cannot be read, with the message in
    // LastError().
    double EstimateVolume();

    // Takes over what another voxel layer was loaded into: paths, settings,
    // geometry, classes and skin (as a new generation). Name, visibility,
    // opacity, order and vertical placement stay this layer's: the way an
    // edited layer changes only once its new load succeeded.
    void ReplaceContents(C3DVoxel&& built);

    // 0 regular voxel file, 1 lithology voxel file, 2 inversion model file;
    // set by whoever creates the layer, not stored.
    std::int32_t FileKind = 0;
    std::int32_t Reserved = 1;
    std::int32_t Smoothing = 1;
    std::int32_t nx = 0, ny = 0, nz = 0;
    double Min = 0, Max = 0;
    // VoxelPath, RenderMethod, ColorPath, the grid corner and cell sizes,
    // the classes and the skin (ZFaces, YFaces, XFaces) are the face
    // layer's.
};

// The layer factory's entries for the voxel layers (code 3) and what is cut
// from voxels: isosurfaces 4, slices 5, threshold bodies 6, chair clipping
// 7, thick slices 12 and slices along lines 18. Called once with the other
// layer kinds before any 3-D map is read; again changes nothing.
void RegisterVoxel3DLayers();

} // namespace zr::scene3d::voxel
