#pragma once
// What the drill-hole pictures under Xvfb share: the program's surface
// format installed before any GL widget exists, a fixture skipped without
// OpenGL on the display, made-up holes, and a scene of given layers.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QString>

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace zr::scene3d::drillholes::test {

// One share group and the program's format (4 samples), as its main sets
// them before the application exists.
inline const bool kDrillGlFormatInstalled = [] {
    Install3DSurfaceFormat(QString());
    return true;
}();

class DrillGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Probe3DGl())
            GTEST_SKIP() << "no OpenGL on this display";
    }
};

// A hole from its collar (x, y, z) down `td` metres, dipping `dip` degrees
// below the horizontal towards `azimuth` (clockwise from north), one point
// every `step` metres.
inline DrillHoleTrace StraightHole(const QString& id, double x, double y, double z, double td, double azimuth,
                                   double dip, double step)
{
    DrillHoleTrace t;
    t.HoleID = id;
    const double a = azimuth * std::numbers::pi / 180.0, d = dip * std::numbers::pi / 180.0;
    for (double depth = 0.0;; depth += step) {
        depth = std::min(depth, td);
        t.Points.push_back({x + std::sin(a) * std::cos(d) * depth, y + std::cos(a) * std::cos(d) * depth,
                            z - std::sin(d) * depth, depth});
        if (depth >= td)
            break;
    }
    return t;
}

inline std::unique_ptr<Zr3DBase> SceneOf(std::vector<std::unique_ptr<C3DLayer>> layers)
{
    auto scene = std::make_unique<Zr3DBase>();
    for (auto& layer : layers)
        scene->AddLayer(std::move(layer));
    return scene;
}

inline std::unique_ptr<Zr3DBase> SceneOf(std::unique_ptr<C3DLayer> layer)
{
    std::vector<std::unique_ptr<C3DLayer>> layers;
    layers.push_back(std::move(layer));
    return SceneOf(std::move(layers));
}

} // namespace zr::scene3d::drillholes::test
