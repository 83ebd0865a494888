// The properties registry: a runner per layer type, the surface's built in.
#include "scene3d/dialogs/Layer3DProperties.h"

#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zr::scene3d;

// The runner counts its calls and holds references to this test's locals. The empty runner set at
// the end therefore also keeps a later test from calling into variables that are gone.
TEST(Layer3DPropertiesTest, RunsTheRunnerOfTheLayersTypeOnly)
{
    constexpr int kType = layer3d::kSymbolPlots;
    Zr3DBase scene;
    C3DLayer layer(kType);
    C3DLayer other(layer3d::kContour);
    int calls = 0;
    Set3DLayerPropertiesRunner(kType, [&](QWidget*, Zr3DBase& s, C3DLayer& l, C3DView* v) {
        ++calls;
        EXPECT_EQ(&s, &scene);
        EXPECT_EQ(&l, &layer);
        EXPECT_EQ(v, nullptr);
        return true;
    });
    EXPECT_TRUE(Has3DLayerProperties(kType));
    EXPECT_TRUE(Run3DLayerProperties(nullptr, scene, layer, nullptr));
    // This layer's type is not kType, so the counting runner must stay out of it: calls is 1 after
    // these two runs.
    EXPECT_FALSE(Run3DLayerProperties(nullptr, scene, other, nullptr));
    EXPECT_EQ(calls, 1);

    // An empty runner removes the type's properties.
    Set3DLayerPropertiesRunner(kType, {});
    EXPECT_FALSE(Has3DLayerProperties(kType));
    EXPECT_FALSE(Run3DLayerProperties(nullptr, scene, layer, nullptr));
    EXPECT_EQ(calls, 1);
}

TEST(Layer3DPropertiesTest, SurfacePropertiesOpenTheSurfaceDialogOnTheLayer)
{
    RegisterBuiltin3DLayerProperties();
    ASSERT_TRUE(Has3DLayerProperties(layer3d::kSurface));
    Zr3DBase scene;
    auto owned = std::make_unique<C3DSurface>();
    // The plain pointer is taken before the move, which leaves owned empty.
    C3DSurface* surface = owned.get();
    scene.AddLayer(std::move(owned));
    int shown = 0;
    // This runner answers in place of a modal loop, so nothing blocks. Rejected comes back as
    // false from Run3DLayerProperties, while shown proves a dialog was reached.
    zr::ZrModalDialog::SetRunner([&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(Run3DLayerProperties(nullptr, scene, *surface, nullptr));
    zr::ZrModalDialog::SetRunner({});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(scene.GetLayer(0), surface);
}

} // namespace
