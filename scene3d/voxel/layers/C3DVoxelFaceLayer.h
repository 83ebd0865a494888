#pragma once
// What the layers that draw the skins of voxel cells have in common: the
// voxel file and colour settings they came from, the grid corner and cell
// sizes, the colour classes and the three face arrays (z, y and x faces,
// four vertices each, in index units of a regular lattice), and the GL side
// made from them — the one-dimensional colour texture, the colour-table
// program and one vertex buffer holding the three arrays one after another.
//
// Every new set of faces bumps a generation; Draw uploads again when what
// GL holds is older. The record helpers write and read the parts every such
// layer stores the same way, and refuse counts that drawing cannot rely on
// with a message naming the layer.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d::voxel {

// Moves every vertex of a rectilinear model's faces to where the regular
// lattice of the face layers' Draw puts its true position; a regular model
// leaves them as they are.
void MoveToRegularLattice(const VoxelModel& model, std::vector<VoxelFaceVertex>& z, std::vector<VoxelFaceVertex>& y,
                          std::vector<VoxelFaceVertex>& x);

class C3DVoxelFaceLayer : public C3DLayer {
public:
    // Deletes the texture and the buffer inside a context scope of the scene.
    ~C3DVoxelFaceLayer() override;

    // The texture, the program and the vertex buffer, when GL is at hand;
    // true without GL or outside a scene (Draw makes them later). False
    // when the shader does not compile ("Shader initialization failed!" in
    // LastError()).
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Makes the colour texture from ClassColors; needs a current context.
    // Always true.
    bool BuildColorTexture();
    // The RGB bytes of the colour texture, one texel per class.
    std::vector<std::uint8_t> ColorTexels() const;

    // The message of the last failed build, load or volume estimate.
    QString LastError() const { return m_lastError; }
    // The generation of the faces and classes (0: none yet) and the one GL holds.
    std::uint64_t SkinGeneration() const { return m_generation; }
    std::uint64_t UploadedGeneration() const { return m_uploaded; }

    QString VoxelPath;
    std::int32_t RenderMethod = 0; // 0 histogram equalisation, 1 linear
    QString ColorPath;             // colour template (".tbl") or lithology legend (".lith")
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    std::vector<std::uint32_t> ClassColors; // 0x00BBGGRR
    std::vector<double> ClassBreaks;
    // Four vertices per face, in index units of a regular lattice (world =
    // corner + index × cell size), t the colour coordinate or -1.
    std::vector<VoxelFaceVertex> ZFaces, YFaces, XFaces;

protected:
    // `englishKind` / `chineseKind` name the layer's kind in the messages of
    // a refused record (UTF-8); `shade` scales the shader's lightness.
    C3DVoxelFaceLayer(int layerType, const char* englishKind, const char* chineseKind, float shade);

    // The classes and faces of a record, read apart before the layer takes them.
    struct FaceRecord {
        std::vector<std::uint32_t> colours;
        std::vector<double> breaks;
        std::vector<VoxelFaceVertex> z, y, x;
    };
    // The voxel path, render method and colour path a record starts with.
    struct SourcePaths {
        QString voxel, color;
        std::int32_t method = 0;
    };

    // A record whose counts break what drawing relies on: the map is not
    // opened, and the user learns which layer.
    [[noreturn]] void RefuseRecord(const QString& english, const QString& chinese) const;

    void WriteSourcePaths(CArchive& ar) const;
    static SourcePaths ReadSourcePaths(CArchive& ar);
    void TakeSourcePaths(SourcePaths&& paths);
    // The grid corner and cell sizes as WriteGrid wrote them, read apart
    // before the layer takes them.
    struct GridRecord {
        double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    };
    void WriteGrid(CArchive& ar) const;
    static GridRecord ReadGrid(CArchive& ar);
    void TakeGrid(const GridRecord& grid);
    // The colour classes, then the z, y and x faces.
    void WriteClassesAndFaces(CArchive& ar) const;
    // Reads what WriteClassesAndFaces wrote; refuses fewer breaks than a
    // class each needs and faces that are not whole quads. With
    // `valuesAsT` each vertex's t holds its cell value (older records) and
    // becomes the colour coordinate of its class.
    FaceRecord ReadClassesAndFaces(CArchive& ar, bool valuesAsT) const;
    // The classes and faces of a record become the layer's, as a new
    // generation (built later).
    void TakeClassesAndFaces(FaceRecord&& record);

    // Takes what every face layer holds from another one built apart:
    // paths, render method, grid corner and sizes, extent, classes and faces
    // (`built` keeps no faces). The caller adds its own fields and adopts.
    void TakeFaceContents(C3DVoxelFaceLayer&& built);

    // Reads VoxelPath (by its tag) into `model`; false with the message in
    // LastError() when it cannot be read, or with none after a cancel.
    bool ReadVoxelFile(VoxelModel& model);

    // A new set of faces: a new generation, built at once.
    void AdoptNewSkin();
    void BumpGeneration() { ++m_generation; }

    // Texture and buffer when GL holds an older generation, the program when
    // there is none; needs a current context.
    bool Upload();
    void ReleaseGl();

    QString m_lastError;

private:
    const char* m_englishKind;
    const char* m_chineseKind;
    float m_shade;
    std::uint64_t m_generation = 0;
    std::uint64_t m_uploaded = 0;
    unsigned m_texture = 0;
    unsigned m_buffer = 0;
};

} // namespace zr::scene3d::voxel
