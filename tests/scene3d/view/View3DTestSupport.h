#pragma once
// A 3-D view over a scene for tests: a tiny document that owns the scene and
// answers the view's owner interface, a window of at most 400 x 300 holding
// the view, a frame grabbed from it (GL tests, under Xvfb), and the pixels of
// a frame that pass a colour test.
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

} // namespace zr::scene3d::test
