#include "scene3d/view/View3DIcons.h"

#include "scene3d/view/C3DView.h"

#include <QString>

// The resource file is compiled into this static library; a function outside
// any namespace registers it (Q_INIT_RESOURCE must not be namespaced).
static void InitScene3DViewResources()
{
    Q_INIT_RESOURCE(scene3d_view);
}

namespace zr::scene3d {

QIcon View3DIcon(int commandId)
{
    static const bool registered = (InitScene3DViewResources(), true);
    (void)registered;
    const char* name = nullptr;
    switch (commandId) {
    case C3DView::kCmdRotate: name = "rotate"; break;
    case C3DView::kCmdZoom: name = "zoom"; break;
    case C3DView::kCmdPan: name = "pan"; break;
    case C3DView::kCmdFullPage: name = "full_page"; break;
    case C3DView::kCmdDisplayPanel:
    case C3DView::kCmdDisplaySetting: name = "display_settings"; break;
    default: return QIcon();
    }
    return QIcon(QStringLiteral(":/scene3d/view/icons/%1.svg").arg(QLatin1String(name)));
}

} // namespace zr::scene3d
