// The voxel samples read back by the line database and the voxel model: the
// soundings, the voxel interpolated from them (the conductive body where it
// was put) and the inversion mesh with its growing padding cells.
#include "tools/ZrSampleVoxel.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using zr::scene3d::voxel::VoxelModel;

TEST(SampleVoxel, SoundingsTheirVoxelAndTheInversionMesh)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/");
    QString error;
    ASSERT_TRUE(zr::WriteSampleVoxels(folder, error)) << error.toStdString();

    // 60 lines of 200 soundings with 30-element depth and resistivity arrays.
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(folder + QStringLiteral("soundings.zdb"))) << db.GetLastError().toStdString();
    ASSERT_EQ(db.GetLineCount(), 60);
    std::vector<int> depth, res;
    db.GetArChannelIndex(QStringLiteral("Depth"), depth);
    db.GetArChannelIndex(QStringLiteral("Res"), res);
    ASSERT_EQ(depth.size(), 30u);
    ASSERT_EQ(res.size(), 30u);
    ZrLine* line = db.GetLine(30);
    ASSERT_EQ(line->GetPointCount(), 200);
    const std::vector<double> x = line->GetChannel(db.GetXIndex())->GetChannelValues();
    const std::vector<double> y = line->GetChannel(db.GetYIndex())->GetChannelValues();
    ASSERT_EQ(x.size(), 200u);
    EXPECT_GT(x.front(), 500000.0); // the sample survey's UTM eastings and northings
    EXPECT_LT(x.back(), 510000.0);
    EXPECT_GT(y.front(), 3500000.0);
    EXPECT_LT(y.front(), 3501900.0);
    EXPECT_DOUBLE_EQ(line->GetChannel(depth.front())->GetValue(0), -2.0);
    EXPECT_DOUBLE_EQ(line->GetChannel(depth.back())->GetValue(0), -300.0);

    // The voxel: 60 x 50 x 30 cells without a null; conductive at the body's
    // centre, resistive in the cover far from it.
    VoxelModel voxel;
    ASSERT_TRUE(voxel.LoadFile(folder + QStringLiteral("soundings.zrvox")));
    EXPECT_EQ(voxel.GridType, zr::scene3d::voxel::kRegularGrid);
    ASSERT_EQ(voxel.nx, 60);
    ASSERT_EQ(voxel.ny, 50);
    ASSERT_EQ(voxel.nz, 30);
    EXPECT_TRUE(std::none_of(voxel.Values.begin(), voxel.Values.end(),
                             [](double v) { return v == zr::scene3d::voxel::kVoxelNull; }));
    const int bi = int(voxel.XToIndex(zr::SampleVoxelBody::kEast));
    const int bj = int(voxel.YToIndex(zr::SampleVoxelBody::kNorth));
    const int bk = int(voxel.ZToIndex(-zr::SampleVoxelBody::kDepth));
    EXPECT_LT(voxel.GetValue(bi, bj, bk), 10.0);
    EXPECT_GT(voxel.GetValue(0, 0, voxel.nz - 1), 100.0);
    EXPECT_GT(voxel.GetValue(bi, bj, voxel.nz - 1), voxel.GetValue(bi, bj, bk) * 5.0);

    // The mesh: rectilinear, 50 m core cells, padding growing outwards on
    // every side but the top.
    VoxelModel mesh;
    ASSERT_TRUE(mesh.LoadFile(folder + QStringLiteral("inversion.zr3DMesh")));
    EXPECT_EQ(mesh.GridType, zr::scene3d::voxel::kRectilinearGrid);
    ASSERT_EQ(mesh.XNodes.size(), std::size_t(mesh.nx) + 1);
    ASSERT_EQ(mesh.ZNodes.size(), std::size_t(mesh.nz) + 1);
    auto width = [](const std::vector<double>& n, std::size_t i) { return n[i + 1] - n[i]; };
    const std::size_t lastX = mesh.XNodes.size() - 2;
    EXPECT_NEAR(width(mesh.XNodes, mesh.XNodes.size() / 2), 50.0, 1e-9);
    EXPECT_GT(width(mesh.XNodes, 0), width(mesh.XNodes, 1));
    EXPECT_GT(width(mesh.XNodes, lastX), width(mesh.XNodes, lastX - 1));
    EXPECT_GT(width(mesh.ZNodes, 0), width(mesh.ZNodes, 1)); // below the core
    EXPECT_NEAR(mesh.ZNodes.back(), 0.0, 1e-9);
    EXPECT_NEAR(width(mesh.ZNodes, mesh.ZNodes.size() - 2), 25.0, 1e-9);
    EXPECT_GT(mesh.Max, 0.02);
    EXPECT_LT(mesh.Min, 0.001);
}
