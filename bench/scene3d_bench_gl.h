#pragma once
// What the 3-D benchmarks share: a document owning a scene, showing a
// window until the display has it, the samples of a GL widget's buffer, and
// the best-of-runs frame time of two ways of drawing taken in turns.
#include "bench/map_view_bench.h"

#include "platform/ui/ZrDocument.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/core/Zr3DSceneOwner.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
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

} // namespace scene3dbenchgl
