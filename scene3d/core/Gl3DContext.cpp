/*
 * Decides whether OpenGL can be used and makes a fitting context current for a stretch of code.
 * Probe3DGl stores its answer in a process-wide state that Is3DGlAvailable reads, so unless an
 * answer is forced, the probe must run before a scope without a live view can get the offscreen
 * context. Gl3DContextScope switches on construction and switches back on destruction.
 * MakeRgbaTexture2D works in whatever context is current, while Release3DDisplayList opens a scope
 * of its own.
 */
#include "scene3d/core/Gl3DContext.h"

#include "scene3d/core/Zr3DBase.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>
#include <QSurface>
#include <QSurfaceFormat>
#include <QThread>

#include <GL/gl.h>

namespace zr::scene3d {

namespace {

// An empty probed means the probe has not run, which differs from a stored false. While forced
// holds a value it outranks probed, which stays untouched.
struct GlState {
    std::optional<bool> probed;
    std::optional<bool> forced;
    // The hidden context of the share group and its surface, children of
    // the application so that they go before it does.
    QPointer<QOpenGLContext> offscreenContext;
    QPointer<QOffscreenSurface> offscreenSurface;
    bool offscreenFailed = false;
};

GlState& State()
{
    static GlState state;
    return state;
}

bool OnUiThread()
{
    return qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

// The shared offscreen context, made on first need; null when it cannot be.
QOpenGLContext* OffscreenContext(QSurface*& surface)
{
    GlState& s = State();
    // Both pointers turn null when Qt destroys the objects; a new pair is then built.
    if (s.offscreenContext && s.offscreenSurface) {
        surface = s.offscreenSurface;
        return s.offscreenContext;
    }
    if (s.offscreenFailed)
        return nullptr;
    auto* context = new QOpenGLContext(qGuiApp);
    context->setShareContext(QOpenGLContext::globalShareContext());
    context->setFormat(QSurfaceFormat::defaultFormat());
    auto* offscreen = new QOffscreenSurface(nullptr, qGuiApp);
    offscreen->setFormat(QSurfaceFormat::defaultFormat());
    offscreen->create();
    if (!context->create() || !offscreen->isValid()) {
        delete context;
        delete offscreen;
        // Remembered so that later scopes do not retry a failed creation.
        s.offscreenFailed = true;
        return nullptr;
    }
    s.offscreenContext = context;
    s.offscreenSurface = offscreen;
    surface = offscreen;
    return context;
}

} // namespace

bool Probe3DGl()
{
    GlState& s = State();
    if (s.forced)
        return *s.forced;
    if (s.probed)
        return *s.probed;
    // Returned without caching, so a later call on the UI thread can still probe.
    if (!OnUiThread())
        return false;
    // The offscreen and minimal platforms can make a context when a display
    // happens to be at hand, but cannot show a GL widget: no GL there.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        s.probed = false;
        return false;
    }
    QOpenGLContext probe;
    probe.setShareContext(QOpenGLContext::globalShareContext());
    probe.setFormat(QSurfaceFormat::defaultFormat());
    s.probed = probe.create();
    return *s.probed;
}

bool Is3DGlAvailable()
{
    const GlState& s = State();
    if (s.forced)
        return *s.forced;
    return s.probed.value_or(false);
}

void Set3DGlAvailableForTest(std::optional<bool> available)
{
    State().forced = available;
}

Gl3DContextScope::Gl3DContextScope(const Zr3DBase* scene)
{
    if (!OnUiThread())
        return;
    QOpenGLContext* target = nullptr;
    QSurface* surface = nullptr;
    if (scene && scene->ViewContext() && scene->ViewSurface()) {
        target = scene->ViewContext();
        surface = scene->ViewSurface();
    } else if (Is3DGlAvailable()) {
        target = OffscreenContext(surface);
    }
    if (!target)
        return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // The surface counts too: the same context current on another surface still has to be
    // switched.
    if (current == target && current->surface() == surface) {
        // Already current (a view's own paint): leave it, and whatever it
        // has bound, as it is.
        m_context = target;
        m_hasGl = true;
        return;
    }
    // Recorded before makeCurrent is tried, so the destructor restores the earlier state even when
    // the switch fails.
    m_previous = current;
    m_previousSurface = current ? current->surface() : nullptr;
    m_restore = true;
    if (target->makeCurrent(surface)) {
        m_context = target;
        m_hasGl = true;
    }
}

// With no earlier context, or one destroyed meanwhile, whatever is current is released instead.
Gl3DContextScope::~Gl3DContextScope()
{
    if (!m_restore)
        return;
    if (m_previous && m_previousSurface)
        m_previous->makeCurrent(m_previousSurface);
    else if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
}

Gl3DContextScope::Gl3DContextScope(Gl3DContextScope&& other) noexcept
    : m_hasGl(other.m_hasGl), m_restore(other.m_restore), m_context(other.m_context), m_previous(other.m_previous),
      m_previousSurface(other.m_previousSurface)
{
    // The moved-from scope must not restore, or the context would switch back while the new scope
    // is still in use.
    other.m_restore = false;
    other.m_hasGl = false;
    other.m_context = nullptr;
}

QOpenGLContext* Gl3DContextScope::Context() const
{
    return m_context;
}

unsigned MakeRgbaTexture2D(int width, int height, const void* rgba, bool nearest)
{
    if (width < 1 || height < 1 || !rgba)
        return 0;
    // Errors left by others would be taken for this upload's.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return 0;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Unpack settings left by other code would make GL misread the rows; the push and pop preserve
    // them. Alignment 4 adds no padding: width 3 gives 12 bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    // The error queue was drained above, so an error here belongs to this upload. That drain is
    // bounded because glGetError may keep reporting errors without a current context.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

void Release3DDisplayList(const Zr3DBase* scene, unsigned& list)
{
    if (!list)
        return;
    Gl3DContextScope scope(scene);
    if (scope.HasGl())
        glDeleteLists(list, 1);
    // Zeroed with or without GL, so a second call returns at once.
    list = 0;
}

} // namespace zr::scene3d
