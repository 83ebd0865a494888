#pragma once
// What the layer pictures under Xvfb share: the program's surface format
// installed before any GL widget exists, a fixture skipped without OpenGL on
// the display, grids written under names of their own, and a scene holding
// one layer.
#include "TestSupport.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"
#include "tests/scene3d/layers/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zr::scene3d::test {

// One share group and the program's format (4 samples), as its main sets
// them before the application exists.
inline const bool kLayerGlFormatInstalled = [] {
    Install3DSurfaceFormat(QString());
    return true;
}();

class LayerGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }

    // A 41 x 31 grid of 25 m cells from (x0, y0), written as `stem`N.grd
    // with N new for every grid of the test.
    QString NumberedGrid(const QString& stem, const std::vector<double>& values, double x0, double y0)
    {
        return surfacetest::WriteGrid(dir, QStringLiteral("%1%2.grd").arg(stem).arg(++m_grids), 41, 31, values, x0,
                                      y0, 25, 25);
    }

    static std::unique_ptr<Zr3DBase> SceneOf(std::unique_ptr<C3DLayer> layer)
    {
        auto scene = std::make_unique<Zr3DBase>();
        scene->AddLayer(std::move(layer));
        return scene;
    }

    zrtest::ScratchDir dir;

private:
    int m_grids = 0;
};

} // namespace zr::scene3d::test
