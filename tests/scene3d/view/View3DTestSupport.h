#pragma once
// A 3-D view over a scene for tests: a tiny document that owns the scene and
// answers the view's owner interface, a window of at most 400 x 300 holding
// the view, a frame grabbed from it (GL tests, under Xvfb), the pixels of a
// frame that pass a colour test and the comparison of two such masks.
#include "platform/ui/ZrDocument.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/view/C3DDisplayLocks.h"
#include "scene3d/view/C3DView.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMainWindow>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zr::scene3d::test {

class TestSceneDoc : public ZrDocument, public Zr3DSceneOwner {
public:
    explicit TestSceneDoc(std::unique_ptr<Zr3DBase> scene = std::make_unique<Zr3DBase>())
        : m_scene(std::move(scene))
    {
    }
    Zr3DBase* GetScene() const override { return m_scene.get(); }
    void AttachLayerTree() override { ++attachCalls; }
    void MarkSceneModified() override { SetModifiedFlag(true); ++modifiedCalls; }

    int attachCalls = 0;
    int modifiedCalls = 0;

private:
    std::unique_ptr<Zr3DBase> m_scene;
};

// A view over a scene in a window of the given size. The view goes before
// the document (as in a document window), the locks outlive both.
class ShownView {
public:
    explicit ShownView(std::unique_ptr<Zr3DBase> scene = std::make_unique<Zr3DBase>(), int width = 400,
                       int height = 300)
        : doc(std::move(scene))
    {
        view = new C3DView;
        view->SetDocument(&doc);
        view->SetDisplayLocks(&locks);
        window.setCentralWidget(view);
        window.resize(width, height);
        view->OnInitialUpdate();
        window.show();
        QApplication::processEvents();
    }
    ~ShownView() { delete window.takeCentralWidget(); }
    ShownView(const ShownView&) = delete;
    ShownView& operator=(const ShownView&) = delete;

    Zr3DBase& Scene() { return *doc.GetScene(); }
    // Fits the camera to the scene and draws a frame now.
    QImage Grab()
    {
        view->FitAndRedraw();
        QApplication::processEvents();
        return view->GrabFrame();
    }

    // Only the layers drawn: no navigation cursor, border or axes.
    void Plain()
    {
        view->DisplaySettings.ShowNavigationCursor = false;
        view->DisplaySettings.ShowBorder = false;
        view->DisplaySettings.ShowAxis = false;
    }

    C3DDisplayLocks locks;
    TestSceneDoc doc;
    QMainWindow window;
    C3DView* view = nullptr;
};

// A fitted 400 x 300 frame of the scene's layers alone; null without a GL
// widget.
inline QImage PlainFrame(std::unique_ptr<Zr3DBase> scene)
{
    ShownView shown(std::move(scene), 400, 300);
    if (!shown.view->GlWidget())
        return {};
    shown.Plain();
    return shown.Grab();
}

// Row by row, whether each pixel of `image` passes `test` (a QColor test).
template <typename ColourTest>
std::vector<bool> ColourMask(const QImage& image, ColourTest test)
{
    std::vector<bool> mask(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)] = test(image.pixelColor(x, y));
    return mask;
}

// Two masks of `width` x `height` pixels compared: how many pixels differ,
// and how many of those have no pixel of their own kind within one pixel in
// the other mask (a difference that rounding does not explain).
struct MaskDifference {
    int differing = 0;
    int unexplained = 0;
};
inline MaskDifference CompareMasks(const std::vector<bool>& a, const std::vector<bool>& b, int width, int height)
{
    const auto near = [&](const std::vector<bool>& m, int x, int y, bool want) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < width && v < height &&
                    m[std::size_t(v) * std::size_t(width) + std::size_t(u)] == want)
                    return true;
            }
        return false;
    };
    MaskDifference d;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (a[i] == b[i])
                continue;
            ++d.differing;
            if (!near(b, x, y, a[i]) || !near(a, x, y, b[i]))
                ++d.unexplained;
        }
    return d;
}

} // namespace zr::scene3d::test
