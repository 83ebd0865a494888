#pragma once
// Geological bodies modelled from section polygons: each body is a named,
// coloured, ordered list of polygons digitised on sections. With
// interpolation on, consecutive polygons are joined into a closed side wall
// of quadrilaterals and the first and last polygon are capped; with it off,
// every polygon is capped and outlined by itself. The layer stores its
// bodies and the geometry built from them, so a saved map reloads without
// joining again.
//
// Two halves, as every 3-D layer: CreateBodies builds the geometry records
// (doubles, world units) without GL, and the draw arrays made from them
// (floats relative to the layer's minimum corner, computed in double) are
// compiled into one display list in the drawing context when the records or
// the opacity changed since the last compile. Labels are texture text from
// the 3-D text cache, one texture per distinct text.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/vector/VectorRecords.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d {

// The draw arrays of a vector layer: three floats per vertex relative to
// `anchor`, one normal per vertex, one COLORREF per vertex (triangles and
// quads) or per outline.
struct VectorDrawArrays {
    D3Point anchor;
    std::vector<float> triangleVertices, triangleNormals;
    std::vector<std::uint32_t> triangleColors;
    std::vector<float> quadVertices, quadNormals;
    std::vector<std::uint32_t> quadColors;
    std::vector<float> outlineVertices;
    std::vector<std::int32_t> outlineFirst, outlineCount; // in vertices
    std::vector<std::uint32_t> outlineColors;
};

class C3DVectorBody : public C3DLayer {
public:
    // The value EstimateVolume returns: no volume is reported for a body.
    static constexpr double kNoVolume = 4294967295.0;
    // The extent of a layer without vertices.
    static constexpr double kEmptyMax = -3.4e38, kEmptyMin = 3.4e38;

    C3DVectorBody();
    // Drops the display list in a context scope of the scene (the shared
    // context outside one). Label textures belong to the text cache.
    ~C3DVectorBody() override;

    // "3DVectorBody_1.2.0" after the layer base; 1.0.0 (two discarded
    // doubles before every vertex, no outlines) and 1.1.0 (the discarded
    // doubles, outlines) are read. Loading returns false for the old name
    // "3DVectorgraph" and for versions above 1.2.0; another name, a count
    // beyond the bytes left or a record cut short throws the archive
    // exception (bad schema or end of file) and leaves the bodies and
    // geometry as they were.
    bool Serialize(CArchive& ar) override;
    // Makes the label textures: one per distinct text (compared exactly),
    // from the text cache in "Arial" at 20 pixels. False when the face
    // cannot be opened: no texture, no label drawn. Without GL the entries
    // hold their texts and sizes and no texture name.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Builds extent, caps, side walls or outlines and labels from Bodies
    // and the flags, then Build; returns 1.
    int CreateBodies();
    // Takes over what another layer of the kind was built from and into:
    // flags, bodies, extent, geometry and labels. Name, visibility,
    // opacity, vertical placement and the show-labels flag stay this
    // layer's, so an edited layer changes only once its new build is done.
    void TakeBuilt(C3DVectorBody&& built);
    // The pane's volume estimate: always kNoVolume.
    double EstimateVolume() const { return kNoVolume; }

    // The arrays Draw compiles, made from the records on demand.
    const VectorDrawArrays& DrawArrays() const;
    // Bumped whenever the records change (CreateBodies, loading).
    std::uint64_t GeometryGeneration() const { return m_generation; }
    // Where the vertices are relative to: the minimum corner of Extent.
    D3Point Anchor() const { return {Extent.minX, Extent.minY, Extent.minZ}; }
    // The label anchors in double (the Labels' floats round at survey
    // coordinates).
    const std::vector<D3Point>& LabelAnchors() const { return m_labelAnchors; }

    // Runtime only (0 after construction and loading): the dialog's
    // preview sets it.
    std::int32_t ShowLabels = 0;
    // 1 joins consecutive sections; any other value shows them one by one.
    std::int32_t Interpolate = 1;
    // Stored and shown by the dialog; building and drawing do not read it.
    std::int32_t Smoothing = 1;
    std::vector<VectorBody> Bodies;
    std::vector<VectorOutline> Outlines;
    std::vector<VectorTriangle> Triangles;
    std::vector<VectorQuad> Quads;
    std::vector<VectorLabel> Labels;
    std::vector<C3DTextTexture> LabelTextures;

protected:
    explicit C3DVectorBody(int layerType);

    // The record after the layer base with the tag name `name`; a loaded
    // name other than it throws bad schema, except `oldName` (when given),
    // which returns false.
    bool SerializeVector(CArchive& ar, const char* name, const char* oldName);
    // Step 1 of both builds: the extent over every vertex of every section.
    void ComputeExtent();
    // The labels of both builds: "%s|%s" at the centre of each section's x
    // and y ranges and its lowest z, when ShowLabels is set.
    void MakeLabels();
    // The records changed: the arrays and the compiled list are stale.
    void GeometryChanged();
    // Both layers' drawing; the surface leaves multisampling alone and
    // strokes its outlines as coloured open strips.
    void DrawVector(const D3Point& origin, bool surface);

private:
    void MakeDrawArrays(VectorDrawArrays& out) const;
    void CompileList(bool surface);
    void DrawLabels();

    std::vector<D3Point> m_labelAnchors;
    std::uint64_t m_generation = 1;
    mutable VectorDrawArrays m_arrays;
    mutable std::uint64_t m_arraysGeneration = 0;
    unsigned m_list = 0;
    std::uint64_t m_listGeneration = 0;
    float m_listOpacity = -1.0f;
};

// The layer factory's entries for codes 16 and 17. Again changes nothing.
void RegisterVector3DLayers();

} // namespace zr::scene3d
