// "Draw Grid" with a map window in front: it finds a database window behind
// the map, or offers to open one, before the gridding tool runs.
#include "map/dialogs/document/MapDocumentCommands.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "map/dialogs/edit/FeatureDialogs.h"
#include "map/dialogs/layer/LayerTools.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/dialogs/mask/LayerMaskDialogs.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "tests/map/view/MapTestPage.h"

#include <memory>

namespace draw_grid_from_map_tests {

// Follows the command up to the point where the gridding tool would start: the tool is replaced by
// a recorder that notes which database it was handed. File pickers are answered from a script.
class DrawGridFromMap : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
        // The tool is registered outside the fixture and captures this, so TearDown has to clear
        // it before the fixture is destroyed.
        zr::SetDatabaseTool(zr::document::kCmdDrawGrid, [this](zr::ZrDatabaseToolContext& c) {
            gridded.push_back(c.db.GetDbPath());
            return true;
        });
        zr::document::InstallMapDocumentCommands(*frame);
    }
    void TearDown() override
    {
        zr::SetDatabaseTool(zr::document::kCmdDrawGrid, {});
        zr::ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
    }
    zr::CChildFrameMap* OpenMap()
    {
        auto doc = std::make_unique<zr::CMapDoc>();
        doc->SetBasemap(zr::test::MakeTestPage(zr::model::D2DBox(0, 100, 0, 100), zr::model::D2DBox(0, 20, 0, 20), 5.0));
        return zr::CChildFrameMap::Create(*frame, std::move(doc), zr::kMapFrameMap);
    }
    // Two conditions must hold: the frame has a handler that answers for the command, and that
    // handler enables it.
    bool Enabled()
    {
        zr::ZrCommandState state;
        return frame->OnUpdateCommand(zr::document::kCmdDrawGrid, state) && state.enabled;
    }

    QStringList gridded;
};

TEST_F(DrawGridFromMap, ActivatesTheDatabaseBehindTheMapAndGridsIt)
{
    const QString path = MakeDatabase(QStringLiteral("survey.zdb"));
    // The database is opened before the map, so the map becomes the active window with the
    // database behind it.
    CChildFrame* db = Open(path);
    ASSERT_NE(db, nullptr);
    zr::CChildFrameMap* map = OpenMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(frame->ActiveChildFrame(), map);

    EXPECT_TRUE(Enabled());
    EXPECT_TRUE(frame->OnCommand(zr::document::kCmdDrawGrid));
    ASSERT_EQ(gridded.size(), 1);
    EXPECT_TRUE(gridded[0].endsWith(QStringLiteral("survey.zdb"))) << gridded[0].toStdString();
    // The command has to bring the database window forward, not merely pass its path to the tool.
    EXPECT_EQ(frame->ActiveChildFrame(), db);
    EXPECT_TRUE(zr::ZrUiScript::AskedPickers().isEmpty()) << "no question while a database is open";
}

TEST_F(DrawGridFromMap, WithoutDatabaseOffersToOpenOneAndStopsOnCancel)
{
    // The file is created but not opened, so it can serve as the answer to the picker in the
    // second half.
    const QString path = MakeDatabase(QStringLiteral("survey.zdb"));
    zr::CChildFrameMap* map = OpenMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(Enabled()) << "a map in front offers to open a database";

    // An empty path plays the part of a cancelled file picker.
    zr::ZrUiScript::PushFileAnswer(QString());
    frame->OnCommand(zr::document::kCmdDrawGrid);
    EXPECT_TRUE(gridded.isEmpty());
    EXPECT_EQ(zr::ZrUiScript::AskedPickers().size(), 1);
    EXPECT_EQ(frame->ActiveChildFrame(), map);

    zr::ZrUiScript::PushFileAnswer(path);
    frame->OnCommand(zr::document::kCmdDrawGrid);
    ASSERT_EQ(gridded.size(), 1);
    EXPECT_TRUE(gridded[0].endsWith(QStringLiteral("survey.zdb")));
}

TEST_F(DrawGridFromMap, OtherWindowsKeepTheDatabaseCommandsRule)
{
    EXPECT_FALSE(Enabled()) << "no window, no database";
    // No map is open here; a database window in front is enough to enable the command and run the
    // tool.
    CChildFrame* db = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(Enabled());
    EXPECT_TRUE(frame->OnCommand(zr::document::kCmdDrawGrid));
    EXPECT_EQ(gridded.size(), 1);
}

TEST_F(DrawGridFromMap, MaskAreaAndGridRowsAnswerWhileAMapIsInFront)
{
    // Both command groups are installed before the first check, so the rows are disabled for want
    // of a map and not for want of a handler.
    zr::edit::InstallMapEditCommands(*frame);
    zr::layer::InstallLayerCommands(*frame);
    const int rows[] = {zr::mask::kCmdApplyLayerMask, zr::mask::kCmdClearLayerMask,
                        zr::mask::kCmdExtractMaskPolygons, zr::layer::kCmdPolygonArea};
    const auto enabled = [&](int id) {
        zr::ZrCommandState state;
        return frame->OnUpdateCommand(id, state) && state.enabled;
    };
    for (int id : rows)
        EXPECT_FALSE(enabled(id)) << id << " without a map";
    ASSERT_NE(OpenMap(), nullptr);
    for (int id : rows)
        EXPECT_TRUE(enabled(id)) << id;
    // No database is open in this test, yet the row is enabled, because the command can offer to
    // open one.
    EXPECT_TRUE(enabled(zr::document::kCmdDrawGrid));
    // The base-map rows answer once the layout commands are installed; the
    // region-symbol legend only for a page with polygons.
    const int layoutRows[] = {zr::document::kCmdDrawBaseMap,     zr::document::kCmdInsertText,
                              zr::document::kCmdCustomText,      zr::document::kCmdInsertLabel,
                              zr::document::kCmdRedrawScaleBar,  zr::document::kCmdRedrawMeshLines,
                              zr::document::kCmdInsertNorthArrow};
    // A map alone is not enough: these rows need their installer as well. The same ids turn
    // enabled after it, with the map unchanged.
    for (int id : layoutRows)
        EXPECT_FALSE(enabled(id)) << id << " before the layout commands";
    zr::layout::InstallLayoutCommands(*frame);
    for (int id : layoutRows)
        EXPECT_TRUE(enabled(id)) << id;
    // OpenMap adds no polygon layer to its page, so this row stays disabled even with its commands
    // installed.
    EXPECT_FALSE(enabled(zr::document::kCmdRegionSymbolLegend));
}

} // namespace draw_grid_from_map_tests
