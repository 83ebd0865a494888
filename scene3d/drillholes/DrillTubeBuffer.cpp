/*
 * Moves a finished tube mesh into GL buffers and draws it from there. Upload fills one vertex and
 * one index buffer and keeps the non-empty runs on the CPU side; Draw binds the buffers and walks
 * those runs, so it shows nothing until an Upload has succeeded. Release returns the object to its
 * initial state, after which Upload can start again with new names.
 */
#include "scene3d/drillholes/DrillTubeBuffer.h"

#include "scene3d/core/Gl3DContext.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <cstddef>

namespace zr::scene3d::drillholes {

bool TubeMeshBuffer::Upload(const TubeMesh& mesh, std::uint64_t generation)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    QOpenGLFunctions* f = context->functions();
    // The names are made once and reused: a later Upload replaces the contents of the same
    // buffers.
    if (!m_vertexBuffer)
        f->glGenBuffers(1, &m_vertexBuffer);
    if (!m_indexBuffer)
        f->glGenBuffers(1, &m_indexBuffer);
    // Failing here leaves the runs and the generation as they were, and a name already made is
    // kept for the next attempt.
    if (!m_vertexBuffer || !m_indexBuffer)
        return false;
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, qsizetype(mesh.vertices.size() * sizeof(TubeVertex)),
                    mesh.vertices.empty() ? nullptr : mesh.vertices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, qsizetype(mesh.indices.size() * sizeof(std::uint32_t)),
                    mesh.indices.empty() ? nullptr : mesh.indices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_runs.clear();
    // Empty runs are dropped, so a mesh without triangles leaves the list empty and Draw returns
    // early.
    for (const TubeRun& run : mesh.runs)
        if (run.indexCount > 0)
            m_runs.push_back(run);
    m_generation = generation;
    return true;
}

void TubeMeshBuffer::Draw(const std::function<void(int pattern)>& bindPattern) const
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || m_runs.empty())
        return;
    QOpenGLFunctions* f = context->functions();
    f->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // The fixed-function array calls come from gl.h, as QOpenGLFunctions covers just the OpenGL ES
    // 2.0 set.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    constexpr GLsizei stride = sizeof(TubeVertex);
    // With a buffer bound to GL_ARRAY_BUFFER these pointers are byte offsets into it, so the
    // binding must come first. Texture coordinates start at byte 24, the colour at byte 32.
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TubeVertex, x)));
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TubeVertex, nx)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TubeVertex, s)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(TubeVertex, r)));
    for (const TubeRun& run : m_runs) {
        if (bindPattern)
            bindPattern(run.pattern);
        // The offset is in bytes: a run starting at index 300 begins at byte 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(run.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(run.firstIndex) * sizeof(std::uint32_t)));
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Unbinding matters to later code that draws from client memory: its pointers would otherwise
    // be read as offsets.
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TubeMeshBuffer::Release(const Zr3DBase* scene)
{
    // A second call finds no names and opens no context scope.
    if (m_vertexBuffer || m_indexBuffer) {
        Gl3DContextScope scope(scene);
        if (scope.HasGl()) {
            QOpenGLFunctions* f = scope.Context()->functions();
            if (m_vertexBuffer)
                f->glDeleteBuffers(1, &m_vertexBuffer);
            if (m_indexBuffer)
                f->glDeleteBuffers(1, &m_indexBuffer);
        }
    }
    m_vertexBuffer = m_indexBuffer = 0;
    m_runs.clear();
    m_generation = 0;
}

} // namespace zr::scene3d::drillholes
