// The sample 3-D map's contours: traced from the terrain, lying on its
// surface (the surface's placement and label range), every fifth level
// labelled; and the built sample holds them.
#include "tools/ZrSampleScene3DContours.h"

#include "TestSupport.h"
#include "libs/raster/GridFile.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DContour.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using zr::scene3d::C3DContour;
using zr::scene3d::C3DSurface;

// A computed hill is written as a grid and shown by a surface layer with known placement, and
// contours are then added to that scene from the same grid. The new layer must repeat the
// surface's base, scale and range, and label its major levels alone. A last call with an absent
// grid must fail with a message.
TEST(SampleScene3DContours, TerrainContoursLieOnItsSurfaceWithEveryFifthLevelLabelled)
{
    zrtest::ScratchDir dir;
    zr::GridGeometry g;
    g.columns = 61;
    g.rows = 41;
    g.originX = 500000;
    g.originY = 3500000;
    g.cellWidth = 25;
    g.cellHeight = 25;
    std::vector<double> relief;
    // Values go in row by row. The centre node (30, 20) gives 300 + 200 = 500, and a corner gives
    // 300 + 200 * exp(-6.5), about 300.3, so the relief stays within the range of 300 to 500 set
    // below.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            relief.push_back(300 + 200 * std::exp(-((c - 30) * (c - 30) + (r - 20) * (r - 20)) / 200.0));
    const QString dem = dir.File(QStringLiteral("SampleDEM.grd"));
    ASSERT_TRUE(zr::WriteNativeGrid(dem, g, relief));

    zr::scene3d::Zr3DBase scene;
    auto surface = std::make_unique<C3DSurface>();
    // The contour layer is looked up below under this name with "Contour" in front.
    surface->SetName(QStringLiteral("SampleDEM.grd"));
    surface->SurfaceGrid = dem;
    surface->zBase = 300;
    surface->zScale = 2.5f;
    surface->RangeMin = 300;
    surface->RangeMax = 500;
    // The scene owns the surface from here and the local pointer is null. It goes in first because
    // the contours are expected to match its placement.
    scene.AddLayer(std::move(surface));
    QString error;
    ASSERT_TRUE(zr::AddSampleContours(scene, dem, error)) << error.toStdString();

    auto* contours = dynamic_cast<C3DContour*>(scene.FindLayer(QStringLiteral("ContourSampleDEM.grd")));
    ASSERT_NE(contours, nullptr);
    EXPECT_EQ(contours->zBase, 300);
    EXPECT_EQ(contours->zScale, 2.5f);
    EXPECT_EQ(contours->RangeMin, 300);
    EXPECT_EQ(contours->RangeMax, 500);
    EXPECT_EQ(contours->ContourInterval, 10);
    EXPECT_EQ(contours->IsLabel, 1);
    EXPECT_GT(contours->GetFeatureCount(), 5);
    // Labels only on the levels five intervals apart from the lowest.
    const zr::scene3d::ContourGeometry geometry = contours->Geometry();
    // Without this check an empty label list would pass the loop below unnoticed.
    ASSERT_FALSE(geometry.labels.empty());
    for (const zr::scene3d::ContourLabel& label : geometry.labels)
        EXPECT_TRUE(zr::scene3d::IsMajorContourLevel(label.text.toDouble(), contours->Extent.minZ,
                                                     contours->Extent.maxZ, 10))
            << label.text.toStdString();

    EXPECT_FALSE(zr::AddSampleContours(scene, dir.File(QStringLiteral("none.grd")), error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
