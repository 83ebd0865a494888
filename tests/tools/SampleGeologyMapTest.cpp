// The sample geological map: the picture and its registration file as the
// map dialogs' reader and the raster library read them, the control points
// resting on the terrain, and the image layer draped from them.
#include "tools/ZrSampleGeologyMap.h"

#include "TestSupport.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/import/GcpRectify.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "scene3d/layers/C3DSurface.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace sample_geology_tests {

// A 21 x 11 terrain of 50 m cells rising eastward from 200 m.
std::unique_ptr<zr::scene3d::C3DSurface> Terrain()
{
    auto t = std::make_unique<zr::scene3d::C3DSurface>();
    t->Rows = 11;
    t->Columns = 21;
    t->XOrigin = 500000;
    t->YOrigin = 3500000;
    t->CellWidth = 50;
    t->CellHeight = 50;
    for (int r = 0; r < t->Rows; ++r)
        for (int c = 0; c < t->Columns; ++c)
            t->Elevations.push_back(200.0 + 10.0 * c + 5.0 * std::sin(r));
    t->Extent = zr::scene3d::D3DBox(501000, 500000, 3500500, 3500000, 405, 195);
    t->zBase = 195;
    t->zScale = 2;
    return t;
}

TEST(SampleGeologyMap, PictureAndControlPointsReadAsTheMapDialogsReadThem)
{
    zrtest::ScratchDir dir;
    const QString folder = dir.Path() + QLatin1Char('/');
    const auto terrain = Terrain();
    QString error;
    ASSERT_TRUE(zr::WriteSampleGeologyMap(folder, *terrain, error)) << error.toStdString();

    CmImage picture;
    ASSERT_TRUE(picture.LoadImage(folder + QStringLiteral("GeologyMap.png")));
    EXPECT_EQ(picture.GetWidth(), 640);
    EXPECT_EQ(picture.GetHeight(), 400);

    zr::mapimport::GcpSet set;
    ASSERT_TRUE(set.ReadGcpFile(folder + QStringLiteral("GeologyMap.gcp")));
    EXPECT_EQ(set.imageName, QStringLiteral("GeologyMap.png"));
    for (bool present : set.cornerPresent)
        EXPECT_TRUE(present);
    EXPECT_EQ(set.others.size(), 65u * 41u - 4u);
    // Top left is north-west, bottom right south-east, inside the terrain.
    EXPECT_DOUBLE_EQ(set.corners[0].pixel, 0);
    EXPECT_DOUBLE_EQ(set.corners[2].pixel, 640);
    EXPECT_DOUBLE_EQ(set.corners[2].line, 400);
    EXPECT_LT(set.corners[0].x, set.corners[2].x);
    EXPECT_GT(set.corners[0].y, set.corners[2].y);
    for (const zr::mapimport::GcpRecord& p : set.others) {
        EXPECT_GT(p.x, 500000);
        EXPECT_LT(p.x, 501000);
        EXPECT_GT(p.z, 200.0) << "resting on the terrain";
        EXPECT_LT(p.z, 420.0);
    }
}

TEST(SampleGeologyMap, DrapedLayerTakesEveryPointAndTheTerrainsPlacing)
{
    zrtest::ScratchDir dir;
    const QString folder = dir.Path() + QLatin1Char('/');
    const auto terrain = Terrain();
    zr::scene3d::Zr3DBase scene;
    QString error;
    ASSERT_TRUE(zr::AddSampleGeologyMap(folder, *terrain, scene, error)) << error.toStdString();
    auto* layer = dynamic_cast<zr::scene3d::C3DLoadImage*>(scene.FindLayer(QStringLiteral("Image_GeologyMap")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Vertices.size(), 65u * 41u) << "the corners are among the points: none is added";
    // A grid of 65 x 41 points makes 2 x 64 x 40 triangles.
    EXPECT_EQ(layer->Indices.size(), 3u * 2u * 64u * 40u);
    EXPECT_EQ(layer->ImageWidth, 640);
    EXPECT_EQ(layer->zBase, terrain->zBase);
    EXPECT_EQ(layer->zScale, terrain->zScale);
}

} // namespace sample_geology_tests
