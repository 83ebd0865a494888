#pragma once
// What the 3-D benchmarks share: a document owning a scene, showing a
// window until the display has it, the samples of a GL widget's buffer, the
// best-of-runs frame time of two ways of drawing taken in turns, and the
// view set against a bare "floor" widget drawing the same thing.
#include "bench/map_view_bench.h"

#include "platform/ui/ZrDocument.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/view/C3DGLWidget.h"
#include "scene3d/view/C3DView.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QString>
#include <QtGlobal>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

namespace scene3dbenchgl {

class BenchDoc : public zr::ZrDocument, public zr::scene3d::Zr3DSceneOwner {
public:
    zr::scene3d::Zr3DBase* GetScene() const override { return scene.get(); }
    void AttachLayerTree() override {}
    void MarkSceneModified() override {}
    std::unique_ptr<zr::scene3d::Zr3DBase> scene = std::make_unique<zr::scene3d::Zr3DBase>();
};

// Shows a window of the bench's size and waits until the display shows it
// (an unexposed window draws nothing). `part` names the part in messages.
inline bool ShowExposed(QMainWindow& window, const char* part)
{
    window.resize(mapbench::kViewWidth, mapbench::kViewHeight);
    window.show();
    const auto t0 = mapbench::Clock::now();
    while (mapbench::SecondsSince(t0) < 10) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() && window.windowHandle()->isExposed())
            return true;
    }
    std::fprintf(stderr, "%s: the window was never shown\n", part);
    return false;
}

// The samples of the framebuffer the widget draws into (its context's own
// format has none: the widget's buffer is multisampled).
inline int FboSamples(QOpenGLWidget& widget)
{
    widget.makeCurrent();
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    widget.doneCurrent();
    return samples;
}

// The best of `runs` mean frame times (ms) of two ways of drawing, their
// runs taken in turns so that a load on the machine weighs on both alike.
// Each frame is drawn into the widget's multisampled buffer and ended by
// glFinish.
inline std::pair<double, double> BestFrameMs(const std::function<void()>& first, const std::function<void()>& second,
                                             int warmUps, int frames, int runs)
{
    for (int i = 0; i < warmUps; ++i) {
        first();
        second();
    }
    const auto mean = [frames](const std::function<void()>& frame) {
        const auto t0 = mapbench::Clock::now();
        for (int i = 0; i < frames; ++i)
            frame();
        return mapbench::SecondsSince(t0) * 1000.0 / frames;
    };
    double a = std::numeric_limits<double>::infinity(), b = a;
    for (int run = 0; run < runs; ++run) {
        a = std::min(a, mean(first));
        b = std::min(b, mean(second));
    }
    return {a, b};
}

// The bare widget a benchmark sets the view against: it draws one frame on
// demand, ended by glFinish.
class FloorWidgetBase : public QOpenGLWidget {
public:
    void DrawFrameNow()
    {
        makeCurrent();
        paintGL();
        glFinish();
        doneCurrent();
    }
};

// A 3-D view of the document, shown in `window` and drawing through a GL
// widget with 4 samples; null (with the reason told) otherwise.
inline zr::scene3d::C3DView* ShowGlView(QMainWindow& window, BenchDoc& doc, const char* part)
{
    auto* view = new zr::scene3d::C3DView;
    view->SetDocument(&doc);
    window.setCentralWidget(view);
    view->OnInitialUpdate();
    if (!ShowExposed(window, part))
        return nullptr;
    zr::scene3d::C3DGLWidget* glWidget = view->GlWidget();
    if (!glWidget) {
        std::fprintf(stderr, "%s: the view has no GL widget\n", part);
        return nullptr;
    }
    if (FboSamples(*glWidget) < 4) {
        std::fprintf(stderr, "%s: the view draws with %d samples, not 4\n", part, FboSamples(*glWidget));
        return nullptr;
    }
    return view;
}

// The view's and the floor's best mean frame times (ms), false when the view
// left a frame undrawn. With ZR_BENCH_FRAMES set, the last frames of both
// are saved in that folder as <prefix>view.png and <prefix>floor.png.
inline bool ViewAgainstFloorMs(zr::scene3d::C3DView& view, FloorWidgetBase& floor, const char* part,
                               const QString& prefix, int warmUps, int frames, int runs, double& ours, double& bare)
{
    zr::scene3d::C3DGLWidget* glWidget = view.GlWidget();
    const int framesBefore = glWidget->FramesDrawn();
    std::tie(ours, bare) = BestFrameMs([glWidget] { glWidget->DrawFrameNow(); }, [&floor] { floor.DrawFrameNow(); },
                                       warmUps, frames, runs);
    if (glWidget->FramesDrawn() - framesBefore != warmUps + runs * frames) {
        std::fprintf(stderr, "%s: the view did not draw every frame\n", part);
        return false;
    }
    if (!qEnvironmentVariableIsEmpty("ZR_BENCH_FRAMES")) {
        const QString folder = qEnvironmentVariable("ZR_BENCH_FRAMES") + QLatin1Char('/') + prefix;
        view.GrabFrame().save(folder + QStringLiteral("view.png"));
        floor.grabFramebuffer().save(folder + QStringLiteral("floor.png"));
    }
    return true;
}

} // namespace scene3dbenchgl
