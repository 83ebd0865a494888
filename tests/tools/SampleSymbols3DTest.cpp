// The sample 3-D map's symbol plot: every fourth reading of the survey as a
// sphere coloured by the total field, floating above the terrain.
#include "tools/ZrSampleSymbols3D.h"

#include "TestSupport.h"
#include "libs/linedb/ZoralTools.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/C3DSymbolPlots.h"
#include "tools/ZrSampleSurvey.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(SampleSymbols3D, EveryFourthReadingColouredByTheFieldAboveTheTerrain)
{
    zrtest::ScratchDir dir;
    const QString folder = dir.Path() + QLatin1Char('/');
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(folder + QStringLiteral("MagSurvey.zdb"), error)) << error.toStdString();
    const QString table = folder + QStringLiteral("Default.tbl");
    ASSERT_TRUE(ZoralTools::WriteDefaultTblColor(table));
    zr::scene3d::C3DSurface terrain;
    terrain.Extent = zr::scene3d::D3DBox(1, 0, 1, 0, 600, 180);
    terrain.zBase = 180;
    terrain.zScale = 2;
    zr::scene3d::Zr3DBase scene;
    ASSERT_TRUE(zr::AddSampleSymbolPlot(folder, table, terrain, scene, error)) << error.toStdString();
    auto* symbols = dynamic_cast<zr::scene3d::C3DSymbolPlots*>(scene.FindLayer(QStringLiteral("Symbol_MagSurvey_Z")));
    ASSERT_NE(symbols, nullptr);
    // 20 lines of 2,000 readings: a step of 4 from row 0 of each line.
    EXPECT_EQ(symbols->Points().size(), 10000u);
    EXPECT_EQ(symbols->ColorType, 1);
    EXPECT_GT(symbols->Colors.size(), 1u);
    EXPECT_EQ(symbols->Levels.size(), symbols->Colors.size() + 1);
    EXPECT_EQ(symbols->SymbolSize, 16.0f);
    EXPECT_EQ(symbols->ColorMode, 1);
    // The lowest sphere lands above the terrain's top.
    EXPECT_GT(symbols->MapZ(symbols->Extent.minZ), terrain.MapZ(terrain.Extent.maxZ));
    EXPECT_EQ(symbols->zScale, terrain.zScale);

    // Without the survey database the map cannot be made: the reason names it.
    zrtest::ScratchDir empty;
    zr::scene3d::Zr3DBase none;
    EXPECT_FALSE(zr::AddSampleSymbolPlot(empty.Path() + QLatin1Char('/'), table, terrain, none, error));
    EXPECT_TRUE(error.contains(QStringLiteral("MagSurvey.zdb")));
    EXPECT_EQ(none.GetLayerCount(), 0);
}

} // namespace
