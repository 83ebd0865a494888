// The drill-hole commands as installed: the 3-D map's drawing offered only
// while a database is open, the layer pane's Properties of the three
// drill-hole kinds, the database tool, and the layer kinds a map file may
// hold.
#include "scene3d/drillholes/dialogs/DrillHole3DCommands.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "tests/scene3d/drillholes/dialogs/DrillHoleDialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DrillCommandsTest : public drawdlg_test::DrillTablesTest {};

TEST_F(DrillCommandsTest, InstallingOffersTheCommandsAndLayerKinds)
{
    zr::scene3d::drillholes::InstallDrillHole3DTools();
    zr::scene3d::drillholes::InstallDrillHole3DTools(); // again changes nothing
    using zr::scene3d::C3DDoc;
    EXPECT_TRUE(C3DDoc::HasLayerDialog(zr::scene3d::drillholes::kCmd3DDrillholeDrawing));
    EXPECT_EQ(C3DDoc::CommandOfLayerType(zr::scene3d::layer3d::kDrillTrace),
              zr::scene3d::drillholes::kCmd3DDrillholeDrawing);
    // No main window, so no open database: the drawing is not offered.
    EXPECT_FALSE(C3DDoc::CanRunLayerDialog(zr::scene3d::drillholes::kCmd3DDrillholeDrawing, scene));
    EXPECT_TRUE(zr::HasDatabaseTool(zr::scene3d::drillholes::kCmdExtractDrillholeCoordinates));
    for (int type : {zr::scene3d::layer3d::kDrillTrace, zr::scene3d::layer3d::kLithology,
                     zr::scene3d::layer3d::kAssay}) {
        EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(type)) << type;
        const auto layer = zr::scene3d::Zr3DBase::CreateLayerForType(type);
        ASSERT_NE(layer, nullptr) << type;
        EXPECT_EQ(layer->LayerType, type);
    }
}

} // namespace
