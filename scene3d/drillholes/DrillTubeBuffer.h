#pragma once
// A tube mesh held by GL: one vertex buffer of the interleaved vertices and
// one index buffer, drawn with one call per run. The names live in the
// program's share group; uploads and draws need a current context, the
// release opens a context scope of the scene (or drops the names when
// there is no GL at all).
#include "scene3d/drillholes/DrillTubeGeometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zr::scene3d {
class Zr3DBase;
}

namespace zr::scene3d::drillholes {

class TubeMeshBuffer {
public:
    TubeMeshBuffer() = default;
    // The owner releases the names (Release) while its scene is known.
    ~TubeMeshBuffer() = default;
    TubeMeshBuffer(const TubeMeshBuffer&) = delete;
    TubeMeshBuffer& operator=(const TubeMeshBuffer&) = delete;

    // Sends the mesh; false without a current context or when no buffer
    // could be made. Remembers `generation` on success.
    bool Upload(const TubeMesh& mesh, std::uint64_t generation);
    // The generation of the mesh GL holds (0: none).
    std::uint64_t Generation() const { return m_generation; }
    bool HasTriangles() const { return !m_runs.empty(); }

    // Draws every run with the vertex, normal, colour and texture
    // coordinate arrays of the buffer. Runs of a pattern call
    // `bindPattern(pattern)` first (null: drawn untextured); the caller sets
    // lighting, matrices and texturing around it.
    void Draw(const std::function<void(int pattern)>& bindPattern = {}) const;

    // Deletes the buffers inside a context scope of `scene` (null: the
    // shared context); without GL the names are forgotten.
    void Release(const Zr3DBase* scene);

private:
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    std::vector<TubeRun> m_runs;
    std::uint64_t m_generation = 0;
};

} // namespace zr::scene3d::drillholes
