// The picture of an EM line's section and its registration file, and the
// picture placed into a section of that line through the image import.
#include "tools/ZrSampleEM.h"
#include "tools/ZrSampleSectionPicture.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "map/model/import/GcpRectify.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionLayerTypes.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zr::model::D2DBox;

// Each step feeds the next: SampleEM.zdb yields the picture and its registration file, and those
// two are imported into a section built by hand. The ASSERTs stop the test where a later step
// would have nothing to work on.
TEST(SampleSectionPicture, TiesThePicturesEdgesToTheLineAndImportsIntoItsSection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString em = dir.filePath("SampleEM.zdb");
    QString error;
    ASSERT_TRUE(zr::WriteSampleEM(em, error)) << error.toStdString();
    const QString png = dir.filePath("SectionL3.png");
    const QString gcp = dir.filePath("SectionL3.gcp");
    ASSERT_TRUE(zr::WriteSampleSectionPicture(em, png, gcp, error)) << error.toStdString();

    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    zr::mapimport::GcpSet points;
    ASSERT_TRUE(points.ReadGcpFile(gcp));
    for (bool present : points.cornerPresent)
        EXPECT_TRUE(present);
    EXPECT_EQ(points.others.size(), 14u);
    // Line 3 runs east from 503200 along 3500950; the top edge lies on the
    // ground, the bottom 300 m below it.
    const auto& lt = points.corners[zr::mapimport::GcpSet::LT];
    const auto& rb = points.corners[zr::mapimport::GcpSet::RB];
    EXPECT_DOUBLE_EQ(lt.pixel, 0.0);
    EXPECT_DOUBLE_EQ(lt.x, 503200.0);
    EXPECT_DOUBLE_EQ(lt.y, 3500950.0);
    EXPECT_GT(lt.z, 290.0);
    // The far corner equals the full width and height, not one less, so the registration refers to
    // the pixels' outer edges and not to their centres.
    EXPECT_DOUBLE_EQ(rb.pixel, picture.width());
    EXPECT_DOUBLE_EQ(rb.line, picture.height());
    EXPECT_DOUBLE_EQ(rb.x, 505195.0);
    EXPECT_LT(rb.z, 50.0);

    // An empty section of the line: x 503200 .. 505195 on 2 .. 22 cm,
    // elevations 0 .. 400 m on 8 .. 2 cm.
    zr::section::RegisterSectionLayerGroupTypes();
    zr::model::ZrSecBasemap page;
    page.SetFilePath(dir.filePath("Sample.zmap"));
    page.SetPageRect(D2DBox(0, 29.7, 0, 21));
    const int view = page.FindOrAddView("L3", -1, D2DBox(1, 23, 1, 9), zr::model::kViewKindSection,
                                        zr::model::kSecTreeImageSection);
    auto null = std::make_unique<zr::section::CSectionNull>();
    null->Frame.PlotRect = D2DBox(2, 22, 2, 8);
    null->Frame.DataXMin = null->Frame.HorzStart = 0.0;
    null->Frame.DataXMax = null->Frame.HorzEnd = 1995.0;
    null->Frame.ScaleX = null->Frame.HorzFactor = 20.0 / 1995.0;
    null->Frame.DataYMin = 0.0;
    null->Frame.DataYMax = 400.0;
    // This is 0.015 cm per metre. Page y grows downwards, so 0 m sits at 8 cm and 400 m at 2 cm.
    null->Frame.ScaleY = 6.0 / 400.0;
    null->Geometry.CentreX = 504197.5;
    null->Geometry.CentreY = 3500950.0;
    // Station distances count from the line's middle, 503200 + 997.5 = 504197.5. Adding the offset
    // turns -997.5 .. 997.5 into 0 .. 1995, the frame's data range.
    null->Geometry.DistanceOffset = 997.5;
    null->Geometry.Stations = {{503200.0, 3500950.0, -997.5}, {505195.0, 3500950.0, 997.5}};
    // The frame and geometry must be complete by now, as the pointer is empty after the move.
    page.AddGroup("Null", std::move(null), "L3", view, true);

    ASSERT_TRUE(zr::ImportSampleSectionPicture(page, "L3", "Null", png, gcp, error)) << error.toStdString();
    // The layer is found by the picture's file name; the cast also gives null if that group has
    // another type.
    auto* layer = dynamic_cast<zr::section::CSectionGrid*>(page.FindGroupInView("SectionL3.png", view));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetImage(), nullptr);
    EXPECT_EQ(layer->GetImage()->IsGrdImg(), 0);
    const D2DBox& plot = layer->Frame.PlotRect;
    EXPECT_NEAR(plot.xmin, 2.0, 1e-9);
    EXPECT_NEAR(plot.xmax, 22.0, 1e-9);
    // From the highest ground (below 350 m) to the deepest bottom (below 50 m).
    EXPECT_GT(plot.ymin, 8.0 - 350.0 * 6.0 / 400.0);
    // At 0.015 cm per metre the 0.1 cm of slack lets the bottom reach about 6.7 m below zero
    // elevation.
    EXPECT_LT(plot.ymax, 8.0 + 0.1);
    // The same picture and registration file have just been imported, so only the unknown line can
    // make this call fail.
    EXPECT_FALSE(zr::ImportSampleSectionPicture(page, "L9", "Null", png, gcp, error));
    EXPECT_TRUE(error.contains("L9"));
}

} // namespace
