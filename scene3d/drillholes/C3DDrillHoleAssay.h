#pragma once
// Assays down drill holes: each interval of an assay table becomes a tube
// along the hole's trace split into one sector per element, each sector's
// radius growing with the element's value in that interval (linearly or by
// its logarithm) between the smallest and the largest diameter. The layer
// keeps a copy of the drill traces, the elements and the placed intervals,
// and the map file stores them.
//
// Two halves, as every 3-D layer: CreateIntervals places the intervals and
// scales the radii, BuildGeometry turns them into CPU arrays (no GL). Build
// makes the geometry and uploads it when the layer sits in a scene whose
// context can be made current: one vertex buffer and one index buffer,
// drawn with one call. The sector colours carry the layer's opacity, so a
// Draw at another opacity than the arrays were built for builds them again.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/drillholes/DrillTubeBuffer.h"
#include "scene3d/drillholes/DrillTubeGeometry.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;
class ZrDataBase;

namespace zr::scene3d::drillholes {

// One placed interval: points and directions as a lithology interval, and
// one sector radius per element, in the order of Elements.
struct AssayInterval {
    std::vector<TracePoint> Points;
    std::vector<D3Point> Directions;
    std::vector<double> Radii;
};

// The steps of one sector for n elements: the smallest s >= 1 with
// 360 / n / s <= 15 (1, 2, 3, 5, 7 elements: 24, 12, 8, 5, 4). 0 for n <= 0.
int AssaySectorSteps(int elements);

// Replaces the values of one element by their sector radii. h and H are
// the smallest and largest diameter. A valid value (not null, above 0) is
// taken as is or as its base-10 logarithm; the valid values span the radii
// h / 2 .. H / 2 linearly over their range. When they are all equal they
// get the middle radius (h + H) / 4; null and non-positive values get h / 2.
void ScaleAssayRadii(std::vector<double>& values, double h, double H, bool isLog);

// The tubes of an assay layer as CPU arrays: one mesh of one untextured
// run, its vertex colours carrying the layer's opacity.
struct AssayGeometry {
    D3Point anchor;       // vertices are relative to it
    float opacity = 1.0f; // the alpha of every colour
    TubeMesh mesh;
    // Per interval (same order as Intervals): its first vertex and count.
    std::vector<std::uint32_t> intervalFirst, intervalCount;

    void Clear();
    std::size_t VertexCount() const { return mesh.vertices.size(); }
};

class C3DDrillHoleAssay : public C3DLayer {
public:
    C3DDrillHoleAssay();
    // Deletes the buffers inside a context scope of the scene.
    ~C3DDrillHoleAssay() override;

    // "3DDrillHoleAssay_1.1.0" after the layer base; 1.0.0 is read (floats).
    // Every count is checked against the bytes left before anything is
    // allocated; another name, a newer version, a damaged record or an
    // interval whose radii do not match the elements throws the bad-schema
    // exception and leaves the layer as it was.
    bool Serialize(CArchive& ar) override;
    // In a scene: BuildGeometry at the layer's opacity, then the upload when
    // GL is at hand (else at the first Draw). Outside one the geometry is
    // only marked stale and made when first asked for. True.
    bool Build() override;
    // Builds again first when Opacity differs from BuiltOpacity (also
    // without GL, so the arrays always carry the opacity drawn).
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Reads the selected lines of the assay table (each column once per
    // line), scales the radii over every usable row, places the rows on
    // Traces, sets Extent and builds. Rows without hole ID or with a null
    // depth, and intervals that find no trace or cannot be placed, are
    // dropped. False, with the layer as it was and LastError() saying why,
    // for a null database or a table that lacks one of the chosen columns.
    bool CreateIntervals(ZrDataBase* database);
    // Why the last CreateIntervals returned false (empty after a success).
    QString LastError() const { return m_lastError; }

    // Takes over what another layer was built from and into: its inputs
    // (AssayDB .. Elements), traces, intervals, extent and geometry (as a new
    // generation, uploaded at once when GL is at hand). Name, visibility,
    // opacity, order and vertical placement stay this layer's. An edited
    // layer thus changes only once its new build succeeded.
    void ReplaceContents(C3DDrillHoleAssay&& built);

    // The geometry of Intervals and Elements at the layer's opacity, without GL.
    void BuildGeometry();
    // The arrays of the current generation. Once GL holds them the layer
    // lets its own copy go; asking for them makes them again.
    const AssayGeometry& Geometry() const;
    std::uint64_t GeometryGeneration() const { return m_generation; }
    std::uint64_t UploadedGeneration() const { return m_buffer.Generation(); }

    // Inputs (the names of the settings keys).
    QString AssayDB; // absolute in memory, project-relative in the file
    int AssayID = -1, AssayFrom = -1, AssayTo = -1;
    double AssayMinDiameter = 2.0, AssayMaxDiameter = 7.0; // percent of the deepest trace depth
    int AssayIsLog = 0;
    std::vector<DHAssayElement> Elements;
    std::vector<DrillHoleTrace> Traces;
    std::vector<AssayInterval> Intervals;
    // The opacity the arrays were last built for (0 on construction; not stored).
    float BuiltOpacity = 0.0f;

private:
    bool Upload();
    void ReleaseGl();
    void AdoptGeometry();
    void MakeGeometry(AssayGeometry& out, float opacity) const;

    QString m_lastError;

    mutable AssayGeometry m_geometry;
    mutable bool m_geometryHeld = true; // false: let go after the upload (anchor, opacity kept)
    std::uint64_t m_generation = 0;
    TubeMeshBuffer m_buffer;
};

} // namespace zr::scene3d::drillholes
