/*
 * Builds the OpenGL surface format from fixed buffer sizes and one multisampling setting, and
 * installs it as Qt's default.
 */
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include "platform/ini/ZrIni.h"

#include <QCoreApplication>

namespace zr::scene3d {

QSurfaceFormat Make3DSurfaceFormat(const QString& iniPath)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    // An empty path skips the lookup; a missing key reads as 1, so both give 4 samples.
    const bool multisample =
        iniPath.isEmpty() || GetPrivateProfileInt(QStringLiteral("MSAA"), QStringLiteral("MSAA"), 1, iniPath) != 0;
    format.setSamples(multisample ? 4 : 0);
    return format;
}

void Install3DSurfaceFormat(const QString& iniPath)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(Make3DSurfaceFormat(iniPath));
}

} // namespace zr::scene3d
