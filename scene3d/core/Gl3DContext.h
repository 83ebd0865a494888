#pragma once
// One OpenGL share group for the whole program: every 3-D view, preview and
// the hidden offscreen context share textures, buffers, display lists and
// programs. Whoever builds, draws or deletes GL objects outside a view's own
// paint opens a Gl3DContextScope: the scene's view context when the view
// lives, else the shared offscreen context (made on first need, only when
// the probe found GL). Without GL the scope has no context and callers skip
// uploads and deletes. GL work runs on the UI thread only.
#include <QPointer>

#include <optional>

class QOpenGLContext;
class QSurface;

namespace zr::scene3d {

class Zr3DBase;

// Once per process: creates a context in the global share group; the result
// is cached. False without a QGuiApplication, off the UI thread, and on the
// offscreen and minimal platforms (which cannot show a GL widget even when
// a display lets them make a context).
bool Probe3DGl();
// The cached probe result: false before the probe ran.
bool Is3DGlAvailable();
// Test seam: forces the answer of Is3DGlAvailable (nullopt: the probe's).
void Set3DGlAvailableForTest(std::optional<bool> available);

// Deletes a display list in the scene's context (else the shared one) and
// zeroes the name; without GL the name is only forgotten. Null lists are
// left alone.
void Release3DDisplayList(const Zr3DBase* scene, unsigned& list);

// A 2-D texture of width x height RGBA bytes (rows of 4-byte aligned
// texels, clamped at the edges, nearest or linear filtering) in the current
// context; the binding in force is kept. 0 when no name could be had or the
// upload failed (the texture is then deleted).
unsigned MakeRgbaTexture2D(int width, int height, const void* rgba, bool nearest);

class Gl3DContextScope {
public:
    // scene may be null: then only the shared offscreen context is tried.
    explicit Gl3DContextScope(const Zr3DBase* scene);
    ~Gl3DContextScope();
    Gl3DContextScope(Gl3DContextScope&& other) noexcept;
    Gl3DContextScope& operator=(Gl3DContextScope&&) = delete;
    Gl3DContextScope(const Gl3DContextScope&) = delete;
    Gl3DContextScope& operator=(const Gl3DContextScope&) = delete;

    // A context is current inside the scope.
    bool HasGl() const { return m_hasGl; }
    // The context made current (null without GL).
    QOpenGLContext* Context() const;

private:
    bool m_hasGl = false;
    bool m_restore = false;       // this scope switched contexts and restores on exit
    QPointer<QOpenGLContext> m_context;
    QPointer<QOpenGLContext> m_previous;
    QSurface* m_previousSurface = nullptr;
};

} // namespace zr::scene3d
