// The drill-hole samples read back as the program reads them: 30 holes on
// the terrain, inclined and curving into the conductive body, logged with
// five rock codes and assayed with the grades high in the body.
#include "tools/ZrSampleDrillholes.h"

#include "TestSupport.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/raster/GridFile.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "tools/ZrSampleScene3D.h"
#include "tools/ZrSampleVoxel.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace sample_drillholes_tests {

using namespace zr::scene3d::drillholes;

// Each stage feeds the next: the grid gives the holes their terrain, the four databases are read
// back, collars and surveys become traces, and the traces then place every assay sample inside or
// outside the body. The ASSERT checks stop the test where later steps would index into missing
// data.
TEST(SampleDrillholes, HolesIntoTheBodyWithLogsAndAssays)
{
    zrtest::ScratchDir dir;
    const QString folder = dir.Path() + QLatin1Char('/');
    // The survey grid's nodes carry the terrain: 5 km x 2 km at 25 m.
    zr::GridGeometry g;
    // Nodes are counted, not the gaps between them: 201 columns make 200 steps of 25 m, or 5 km,
    // and 81 rows make 80 steps, or 2 km.
    g.columns = 201;
    g.rows = 81;
    g.originX = 500000;
    g.originY = 3500000;
    g.cellWidth = 25;
    g.cellHeight = 25;
    const std::vector<double> field(std::size_t(g.NodeCount()), 50000.0);
    // The grid has to be in the folder first, because WriteSampleDrillholes is given nothing but
    // the folder.
    ASSERT_TRUE(zr::WriteNativeGrid(folder + QStringLiteral("MagSurvey.grd"), g, field));
    QString error;
    ASSERT_TRUE(zr::WriteSampleDrillholes(folder, error)) << error.toStdString();

    ZrDataBase collars, surveys, lithology, assays;
    for (auto [db, name] : {std::pair{&collars, "collars.zdb"}, std::pair{&surveys, "surveys.zdb"},
                            std::pair{&lithology, "lithology.zdb"}, std::pair{&assays, "assays.zdb"}})
        ASSERT_TRUE(db->ReadFile(folder + QLatin1String(name))) << name;
    // The columns the dialogs guess.
    const QStringList collarNames = {"HoleID", "X", "Y", "Elevation", "Depth"};
    // Order matters as much as the names, since the channel numbers set further down address these
    // columns by position.
    for (int c = 0; c < collarNames.size(); ++c)
        EXPECT_EQ(collars.GetChannelName(c), collarNames[c]);
    EXPECT_EQ(collars.GetXIndex(), 1);
    EXPECT_EQ(collars.GetYIndex(), 2);
    EXPECT_EQ(surveys.GetChannelName(3), QStringLiteral("Dip"));
    EXPECT_EQ(lithology.GetChannelName(3), QStringLiteral("LithCode"));
    EXPECT_EQ(assays.GetChannelName(4), QStringLiteral("Au"));

    DrillHoleChannels ch;
    ch.DrillHoleID = 0;
    ch.DrillHoleX = 1;
    ch.DrillHoleY = 2;
    ch.DrillHoleZ = 3;
    ch.DrillHoleDepth = 4;
    ch.SurveyID = 0;
    ch.SurveyExtend = 1;
    ch.SurveyAzimuth = 2;
    ch.SurveyDip = 3;
    std::vector<DrillHoleTrace> traces;
    QStringList noSurvey;
    ASSERT_TRUE(ComputeDrillHoleTraces(&collars, &surveys, ch, traces, &noSurvey).ok);
    ASSERT_EQ(traces.size(), 30u);
    EXPECT_TRUE(noSurvey.isEmpty());
    const std::vector<double> terrain = zr::SampleTerrain(g);
    double lowest = 1e9, highest = -1e9;
    for (const double z : terrain) {
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
    }
    for (const DrillHoleTrace& t : traces) {
        // The end segments below read Points[1] and Points[size - 2]; ten points keep those
        // indexes valid and the two segments apart.
        ASSERT_GE(t.Points.size(), 10u) << t.HoleID.toStdString();
        const TracePoint& top = t.Points.front();
        const TracePoint& bottom = t.Points.back();
        // On the terrain, through the body down below it, inclined and curving.
        EXPECT_GE(top.z, lowest);
        EXPECT_LE(top.z, highest);
        // Elevation grows upwards while kDepth is positive downwards, so the body's centre is at
        // -kDepth and its lowest point a half height below that.
        EXPECT_LT(bottom.z, -zr::SampleVoxelBody::kDepth - zr::SampleVoxelBody::kHalfHeight);
        EXPECT_GT(std::hypot(bottom.x - top.x, bottom.y - top.y), 100.0) << t.HoleID.toStdString();
        const TracePoint& second = t.Points[1];
        const TracePoint& last = t.Points[t.Points.size() - 2];
        // Dip is the angle below the horizontal in radians, from drop over horizontal run. A drop
        // of 10 over a run of 5 gives 1.11, and 10 over 10 gives 0.79; that difference of 0.32
        // passes the limit of 0.05, about 3 degrees.
        const double dipTop = std::atan2(top.z - second.z, std::hypot(second.x - top.x, second.y - top.y));
        const double dipBottom = std::atan2(last.z - bottom.z, std::hypot(bottom.x - last.x, bottom.y - last.y));
        EXPECT_GT(dipTop - dipBottom, 0.05) << t.HoleID.toStdString(); // flatter at depth
    }

    // Five rock codes, the body logged as altered andesite in most holes.
    const DrillIntervalRows lith = ReadDrillIntervals(&lithology, 0, 1, 2, {}, 3);
    ASSERT_TRUE(lith.error.isEmpty());
    QSet<QString> codes, holesInBody;
    for (std::size_t r = 0; r < lith.rows.size(); ++r) {
        codes.insert(lith.extraTexts[r]);
        EXPECT_LT(lith.rows[r].from, lith.rows[r].to);
        if (lith.extraTexts[r] == QStringLiteral("AND"))
            holesInBody.insert(lith.rows[r].id);
    }
    EXPECT_EQ(codes, (QSet<QString>{"GRV", "SST", "SHL", "AND", "GRN"}));
    EXPECT_GE(holesInBody.size(), 20);

    // Copper and gold: the body's samples grade far above the others.
    const DrillIntervalRows assay = ReadDrillIntervals(&assays, 0, 1, 2, {3, 4});
    ASSERT_GT(assay.rows.size(), 5000u);
    const DrillHoleTraceIndex index(traces);
    double cuIn = 0, cuOut = 0, auIn = 0, auOut = 0;
    int in = 0, out = 0, noGold = 0;
    for (std::size_t r = 0; r < assay.rows.size(); ++r) {
        const DrillIntervalRow& row = assay.rows[r];
        const int t = index.Find(row.id);
        ASSERT_GE(t, 0);
        // The midpoint decides for the whole interval: a sample from 10 to 12 is placed at depth
        // 11, even if the body's edge cuts through it.
        const TracePoint p = PointAtDepth(traces[std::size_t(t)], 0.5 * (row.from + row.to));
        // Offsets from the centre are divided by the half axes, so the body becomes a unit sphere.
        // Scaled offsets of 0.5, 0.5, 0.5 sum to 0.75 and are inside; 0.6, 0.6, 0.6 sum to 1.08
        // and are outside.
        const double ex = (p.x - zr::SampleVoxelBody::kEast) / zr::SampleVoxelBody::kHalfEast;
        const double ey = (p.y - zr::SampleVoxelBody::kNorth) / zr::SampleVoxelBody::kHalfNorth;
        const double ez = (p.z + zr::SampleVoxelBody::kDepth) / zr::SampleVoxelBody::kHalfHeight;
        const bool inside = ex * ex + ey * ey + ez * ez <= 1.0;
        const double cu = assay.extra[0][r], au = assay.extra[1][r];
        EXPECT_GT(cu, 0.0);
        // A row without gold is dropped for copper too, so that both sums share the counts in and
        // out. Adding the null value would ruin the gold mean.
        if (au == kDrillNull) {
            ++noGold;
            continue;
        }
        (inside ? cuIn : cuOut) += cu;
        (inside ? auIn : auOut) += au;
        ++(inside ? in : out);
    }
    // These counts are the divisors of the means below, so they must not be zero.
    ASSERT_GT(in, 100);
    ASSERT_GT(out, 100);
    EXPECT_GT(cuIn / in, 10 * cuOut / out);
    EXPECT_GT(auIn / in, 10 * auOut / out);
    EXPECT_GT(noGold, 0);
}

} // namespace sample_drillholes_tests
