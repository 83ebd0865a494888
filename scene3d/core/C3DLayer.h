#pragma once
// The base of every layer of a 3-D map. It holds what the scene, the layer
// panes and the map file need of any layer: name, type code, opacity,
// visibility, draw order, extent and vertical placement, and an optional
// GLSL program that shader-based layers compile through the base. The type
// code is written before each layer in the scene record and decides which
// class reads it (Zr3DBase::RegisterLayerType).
#include "scene3d/core/Scene3DTypes.h"

#include <QString>

#include <memory>

class CArchive;
class QOpenGLShaderProgram;
class QStandardItem;

namespace zr::scene3d {

namespace layer3d {
constexpr int kSurface = 0, kSymbolPlots = 1, kContour = 2, kVoxel = 3, kIsosurface = 4, kSlice = 5,
              kThreshold = 6, kChairClipping = 7, kLinePath = 8, kSurfaceLegend = 9, kVoxelLegend = 10,
              kImage = 11, kThickSlice = 12, kDrillTrace = 13, kLithology = 14, kAssay = 15,
              kVectorBody = 16, kVectorPlane = 17, kLineSlice = 18, kXYZLabel = 19, kNorthArrow = 20,
              kStrataSurface = 21;
constexpr int kFirstCode = 0, kLastCode = 21;
} // namespace layer3d

// The layer-tree group a code is filed under: "3D Surface", "3D Symbol",
// "3D Voxel", "3D Drillhole" or "3D Vector"; empty outside 0..21.
QString Layer3DGroupName(int code);
// Words for messages ("surface", "symbol plot", ...), in the program's
// language; "unknown" outside 0..21.
QString Layer3DKindName(int code);
// Legends (9, 10) and the north arrow (20): drawn in window pixels.
bool Layer3DIsOverlay(int code);

class Zr3DBase;

class C3DLayer {
public:
    explicit C3DLayer(int layerType);
    // Releases the shader program inside a context scope of its scene (or the
    // shared offscreen context); without GL the program is simply dropped.
    virtual ~C3DLayer();
    C3DLayer(const C3DLayer&) = delete;
    C3DLayer& operator=(const C3DLayer&) = delete;

    // The base record every layer writes first, "3DLayer_1.1.0" (1.0.0 read: no
    // vertical fields). Throws CArchiveException (bad schema: other name or
    // newer version; end of file). Subclasses call it first.
    virtual bool Serialize(CArchive& ar);
    // Makes the layer's GL objects from its data. Base: true.
    virtual bool Build();
    // Draws relative to the scene origin (world layers) or in window pixels
    // (overlays). Base: nothing.
    virtual void Draw(const D3Point& origin);
    // The box the scene unites. Base: a plain copy of Extent (overlays);
    // world layers return MappedExtent().
    virtual D3DBox GetExtent() const;

    // Extent with z mapped through MapZ; x and y unchanged.
    D3DBox MappedExtent() const;
    // (z - zBase + zShift) * zScale, in double.
    double MapZ(double z) const;
    // Build(), returning 1 whatever it returned.
    int Rebuild();

    // Compiles and links VertexSource / FragmentSource. Needs a current
    // context. A program already linked returns true at once; a failed
    // compile or link leaves no program, so a later call tries again.
    // Compile and link logs go to qDebug.
    bool InitShaders();
    // Drops the program (the caller has a context current, or none exists).
    void DeleteShaders();
    // The linked program, or null.
    QOpenGLShaderProgram* Program() const { return m_program.get(); }

    void SetName(const QString& n) { Name = n; }
    QString GetName() const { return Name; }
    // The scene that holds the layer; null before Zr3DBase::AddLayer.
    Zr3DBase* Scene() const { return m_scene; }

    // Fields, public as every dialog and pane reads them.
    QStandardItem* TreeItem = nullptr;
    QString Name;
    int LayerType;
    float Opacity = 1.0f;
    int Visible = 1;
    int DrawOrder = -1;
    D3DBox Extent;
    float zShift = 0, zBase = 0, zScale = 1.0f;
    double RangeMin = -1.0, RangeMax = -1.0;
    const char* VertexSource = nullptr;
    const char* FragmentSource = nullptr;

protected:
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    Zr3DBase* m_scene = nullptr;

private:
    friend class Zr3DBase;
};

} // namespace zr::scene3d
