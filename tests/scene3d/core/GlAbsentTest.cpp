#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

using namespace zr::scene3d;

// The offscreen platform of the headless tests has no GL, even under the
// test script's Xvfb: the probe says so, scopes hold no context, and scenes
// and layers still live and go.
TEST(GlAbsentTest, ScopesWithoutGl)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(Probe3DGl());
    EXPECT_FALSE(Is3DGlAvailable());
    Zr3DBase scene;
    scene.AddLayer(std::make_unique<C3DLayer>(layer3d::kSurface));
    {
        Gl3DContextScope scope = scene.MakeCurrent();
        EXPECT_FALSE(scope.HasGl());
        EXPECT_EQ(scope.Context(), nullptr);
    }
    Set3DGlAvailableForTest(false);
    {
        Gl3DContextScope scope(&scene);
        EXPECT_FALSE(scope.HasGl());
    }
    Set3DGlAvailableForTest(std::nullopt);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    scene.RemoveLayer(scene.GetLayer(0));
    EXPECT_EQ(scene.GetLayerCount(), 0);
}
