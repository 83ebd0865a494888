#pragma once
// The rock types logged down drill holes: each interval of a lithology
// table (hole, top, bottom, code) becomes a tube along the hole's trace,
// textured with the pattern and the two colours chosen for its code. The
// layer keeps a copy of the drill traces, the style of every code and the
// placed intervals, and the map file stores all three, so a saved map shows
// its lithology without its databases.
//
// Two halves, as every 3-D layer: CreateIntervals places the intervals, and
// BuildGeometry turns them into CPU arrays (no GL: tests, the benchmark and
// saving run without it). Build makes the geometry and, when the layer sits
// in a scene whose context can be made current, uploads it: one vertex
// buffer, one index buffer and one texture per drawn pattern, made once per
// upload and kept until the next. Draw uploads again when the arrays are
// newer than what GL holds, and draws one call per pattern.
//
// Vertices are floats relative to the anchor (the minimum corner of the
// intervals' points), computed in double; Draw places the anchor in double.
// Texture coordinates are stored for a repeat of 1; the zoom-dependent
// repeat is applied through the texture matrix, which gives the same
// coordinates without rebuilding the tubes.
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

// One placed interval: the top, every trace point strictly inside it, the
// bottom; one direction per point.
struct LithologyInterval {
    QString Code; // stripped
    std::vector<TracePoint> Points;
    std::vector<D3Point> Directions;
};

// The entry of Patterns that draws a code: for an all-numeric code, the
// first entry whose VeinID is all-numeric with the same value ("3" finds
// "3.0", never "3a"); otherwise the first whose VeinID equals the code
// ignoring case ("gr" finds "GR"). -1 when none.
int FindLithologyPattern(const std::vector<DHLithyPattern>& patterns, const QString& code);

// The tubes of a lithology layer as CPU arrays: one mesh whose runs are
// the triangles of one pattern entry each (TubeRun::pattern indexes
// Patterns), so each run draws with one texture.
struct LithologyGeometry {
    D3Point anchor;   // vertices are relative to it
    float radius = 0; // tube radius
    TubeMesh mesh;    // texture coordinates for a repeat of 1
    // Per interval (same order as Intervals): its first vertex and its
    // vertex count; 0 vertices when the interval is not drawn.
    std::vector<std::uint32_t> intervalFirst, intervalCount;

    void Clear();
    std::size_t VertexCount() const { return mesh.vertices.size(); }
};

class C3DDrillHoleLithology : public C3DLayer {
public:
    C3DDrillHoleLithology();
    // Deletes the buffers and textures inside a context scope of the scene.
    ~C3DDrillHoleLithology() override;

    // "3DDrillHoleLithology_1.2.0" after the layer base; 1.0.0 and 1.1.0 are
    // read (floats; 1.0.0 without VeinstrDraw). Every count is checked
    // against the bytes left before anything is allocated; another name, a
    // newer version or a damaged record throws the bad-schema exception and
    // leaves the layer as it was.
    bool Serialize(CArchive& ar) override;
    // In a scene: BuildGeometry, then the upload when GL is at hand (else at
    // the first Draw). Outside one the geometry is only marked stale and
    // made when first asked for. True.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // Reads the selected lines of the lithology table (each column once per
    // line), places every usable row on Traces, sets Extent and builds.
    // Rows without hole ID or code or with a null depth, and intervals that
    // find no trace or cannot be placed, are dropped. False, with the layer
    // as it was and LastError() saying why, for a null database or a table
    // that lacks one of the chosen columns.
    bool CreateIntervals(ZrDataBase* database);
    // Why the last CreateIntervals returned false (empty after a success).
    QString LastError() const { return m_lastError; }

    // Takes over what another layer was built from and into: its inputs
    // (LithyDB .. Patterns), traces, intervals, extent and geometry (as a new
    // generation, uploaded at once when GL is at hand). Name, visibility,
    // opacity, order and vertical placement stay this layer's. An edited
    // layer thus changes only once its new build succeeded.
    void ReplaceContents(C3DDrillHoleLithology&& built);

    // The geometry of Intervals, Patterns and Traces, without GL, as a new
    // generation.
    void BuildGeometry();
    // The arrays of the current generation. Once GL holds them the layer
    // lets its own copy go; asking for them makes them again.
    const LithologyGeometry& Geometry() const;
    // The generation of the arrays (0: never built) and the one GL holds.
    std::uint64_t GeometryGeneration() const { return m_generation; }
    std::uint64_t UploadedGeneration() const { return m_buffer.Generation(); }

    // The repeat a view zoom asks for: the zoom rounded down to a multiple
    // of 0.5. The tubes use it only above 1.
    static float PatternRepeatForZoom(float zoom);
    static float EffectivePatternRepeat(float repeat) { return repeat > 1.0f ? repeat : 1.0f; }
    // The tube radius for Traces and LithyDiameter.
    float TubeRadius() const;
    // The lit grey the patterns are modulated by: light × 0.5 + 0.3.
    static float LithologyGrey(float light) { return light * 0.5f + 0.3f; }

    // Inputs (the names of the settings keys).
    QString LithyDB; // absolute in memory, project-relative in the file
    int LithyID = -1, LithyFrom = -1, LithyTo = -1;
    double LithyDiameter = 2.5; // percent of the deepest trace depth
    int LithyGeoID = -1;
    std::vector<DrillHoleTrace> Traces;
    std::vector<DHLithyPattern> Patterns;
    std::vector<LithologyInterval> Intervals;
    // The repeat the last Draw was for (1 on construction; not stored).
    float PatternRepeat = 1.0f;

private:
    bool Upload();
    void ReleaseGl();
    void AdoptGeometry();
    void MakeGeometry(LithologyGeometry& out) const;

    QString m_lastError;

    mutable LithologyGeometry m_geometry;
    mutable bool m_geometryHeld = true; // false: let go after the upload (anchor kept)
    std::uint64_t m_generation = 0;
    TubeMeshBuffer m_buffer;
    std::vector<unsigned> m_textures; // per entry of Patterns as uploaded; 0: none
};

} // namespace zr::scene3d::drillholes
