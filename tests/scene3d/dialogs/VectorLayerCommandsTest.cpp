// The vector layer commands as installed: "3D Vector Body" and "3D Vector
// Surface" of the 3-D map, the layer pane's properties of both kinds, and
// the kinds a map file may hold; the properties of a body open its dialog
// on the layer and keep it in its place.
#include "scene3d/dialogs/Vector3DCommands.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/CDlg3DVectorBody.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/vector/C3DVectorBody.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Extends the shared dialog fixture with one duty: putting back the dialog runner that a test may
// have replaced.
class VectorLayerCommandsTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void TearDown() override
    {
        // The runner is set through a static call, so it outlives the test that set it. The lambda
        // below captures locals by reference and would dangle if a later test opened a dialog
        // through it.
        zr::ZrOpenDialog::SetRunner({});
        Dialog3DTest::TearDown();
    }
};

TEST_F(VectorLayerCommandsTest, InstallingOffersTheCommandsPropertiesAndLayerKinds)
{
    zr::scene3d::InstallVector3DTools();
    zr::scene3d::InstallVector3DTools(); // again changes nothing
    using zr::scene3d::C3DDoc;
    for (int command : {zr::scene3d::kCmd3DVectorBody, zr::scene3d::kCmd3DVectorSurface}) {
        EXPECT_TRUE(C3DDoc::HasLayerDialog(command)) << command;
        EXPECT_TRUE(C3DDoc::CanRunLayerDialog(command, scene)) << command;
    }
    EXPECT_EQ(C3DDoc::CommandOfLayerType(zr::scene3d::layer3d::kVectorBody), zr::scene3d::kCmd3DVectorBody);
    EXPECT_EQ(C3DDoc::CommandOfLayerType(zr::scene3d::layer3d::kVectorPlane), zr::scene3d::kCmd3DVectorSurface);
    for (int type : {zr::scene3d::layer3d::kVectorBody, zr::scene3d::layer3d::kVectorPlane}) {
        EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(type)) << type;
        // The command and properties checks above work on type numbers alone. This one builds a
        // layer from the number, and the ASSERT guards the dereference that follows.
        const auto layer = zr::scene3d::Zr3DBase::CreateLayerForType(type);
        ASSERT_NE(layer, nullptr) << type;
        EXPECT_EQ(layer->LayerType, type);
    }
}

TEST_F(VectorLayerCommandsTest, PropertiesOpenTheDialogOnTheLayer)
{
    zr::scene3d::InstallVector3DTools();
    auto layer = std::make_unique<zr::scene3d::C3DVectorBody>();
    layer->SetName(QStringLiteral("Vector Body_Kept"));
    layer->Interpolate = 0;
    // One body with a single triangular section. The layer's outlines are not built here, which
    // gives the count at the end its meaning.
    layer->Bodies = {zr::scene3d::VectorBody{QStringLiteral("Ore"), 255,
                                             {zr::scene3d::VectorBodySection{
                                                 QStringLiteral("P1"), {}, {}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}}}}};
    // The raw pointer is taken before the move, because the scene owns the layer afterwards.
    zr::scene3d::C3DVectorBody* kept = layer.get();
    scene.AddLayer(std::move(layer));
    bool sawLayer = false;
    // The runner takes the place of showing the dialog, so OK has to be pressed inside it. A
    // failed ASSERT in the lambda leaves just the lambda; sawLayer then stays false and the check
    // after the call reports it.
    zr::ZrOpenDialog::SetRunner([&](QDialog& dialog) {
        auto* d = dynamic_cast<CDlg3DVectorBody*>(&dialog);
        ASSERT_NE(d, nullptr);
        sawLayer = d->Bodies().size() == 1 && d->Bodies()[0].Name == QStringLiteral("Ore");
        d->OnOK();
    });
    EXPECT_TRUE(zr::scene3d::Run3DLayerProperties(nullptr, scene, *kept, nullptr));
    EXPECT_TRUE(sawLayer);
    ASSERT_EQ(scene.GetLayerCount(), 1);
    // Comparing addresses shows that the layer was edited in place, not swapped for a new one with
    // the same name.
    EXPECT_EQ(scene.GetLayer(0), kept);
    EXPECT_EQ(kept->GetName(), QStringLiteral("Vector Body_Kept"));
    // One section gives one outline, present because OK rebuilt the layer from its bodies.
    EXPECT_EQ(kept->Outlines.size(), 1u);
}

} // namespace
