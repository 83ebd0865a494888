// The sample files for the imports onto maps, read back the way the
// program and GDAL read them: the survey outline and the roads through
// GDAL, the creek through the MapGIS reader, the picture against the grid's
// colours with its registration corners, and the station values through
// the label reader.
#include "tools/ZrSampleImports.h"
#include "tools/ZrSampleMap.h"
#include "tools/ZrSampleSheet.h"
#include "tools/ZrSampleSurvey.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/labelfile/LabelFileRead.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/import/MapGisText.h"
#include "platform/gdal/ZrGdal.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace sample_import_files_tests {

using zr::model::D2DBox;

// GDAL datasets are released through GDALClose. unique_ptr skips the deleter for a null pointer,
// so a failed open needs no special case.
struct CloseDataset {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};

// Drivers must be registered before Open, which can only try the registered ones. The result is
// null when none of them reads the file, so callers check it before use.
std::unique_ptr<GDALDataset, CloseDataset> OpenVector(const QString& path)
{
    zr::gdal::RegisterDrivers();
    return std::unique_ptr<GDALDataset, CloseDataset>(GDALDataset::Open(
        QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
}

// GoogleTest builds a new fixture for each test, so every test has its own folder and a newly
// written survey. The extent is taken from the survey as read back and is the reference for the
// outline, roads, creek and stations.
class SampleImportFiles : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the survey
    // file and a non-empty extent.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        survey = dir.filePath(QStringLiteral("MagSurvey.zdb"));
        QString error;
        ASSERT_TRUE(zr::WriteSampleSurvey(survey, error)) << error.toStdString();
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(survey));
        extent = zr::SurveyExtent(db);
        ASSERT_FALSE(extent.IsEmpty());
    }

    QTemporaryDir dir;
    QString survey;
    D2DBox extent;
};

TEST_F(SampleImportFiles, TheOutlineIsTheSurveyExtentInItsCoordinateSystem)
{
    const QString shp = dir.filePath(QStringLiteral("SurveyOutline.shp"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurveyOutline(survey, shp, error)) << error.toStdString();
    // A shapefile is a set of files: shx holds the index, dbf the attributes such as Name, and prj
    // the coordinate system checked below.
    for (const char* ext : {"shx", "dbf", "prj"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("SurveyOutline.") + QLatin1String(ext)))) << ext;
    auto ds = OpenVector(shp);
    ASSERT_TRUE(ds);
    ASSERT_EQ(ds->GetLayerCount(), 1);
    OGRLayer* layer = ds->GetLayer(0);
    ASSERT_NE(layer->GetSpatialRef(), nullptr);
    EXPECT_EQ(layer->GetSpatialRef()->GetUTMZone(), 50);
    ASSERT_EQ(layer->GetFeatureCount(), 1);
    // GetNextFeature hands ownership to the caller, hence the unique_ptr. The geometry still
    // belongs to the feature and must not be freed.
    std::unique_ptr<OGRFeature> f(layer->GetNextFeature());
    ASSERT_TRUE(f && f->GetGeometryRef());
    // wkbFlatten drops the Z and M flags, so a polygon with heights would pass as well.
    EXPECT_EQ(wkbFlatten(f->GetGeometryRef()->getGeometryType()), wkbPolygon);
    OGREnvelope e;
    f->GetGeometryRef()->getEnvelope(&e);
    EXPECT_DOUBLE_EQ(e.MinX, extent.xmin);
    EXPECT_DOUBLE_EQ(e.MaxX, extent.xmax);
    EXPECT_DOUBLE_EQ(e.MinY, extent.ymin);
    EXPECT_DOUBLE_EQ(e.MaxY, extent.ymax);
    EXPECT_STREQ(f->GetFieldAsString("Name"), "Survey outline");
}

TEST_F(SampleImportFiles, TheRoadsAreThreePolylinesAroundTheSurvey)
{
    const QString dxf = dir.filePath(QStringLiteral("Roads.dxf"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleRoads(survey, dxf, error)) << error.toStdString();
    auto ds = OpenVector(dxf);
    ASSERT_TRUE(ds);
    OGRLayer* layer = ds->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    std::vector<int> vertices;
    OGREnvelope all;
    // Each feature lives for one pass of the loop, so its vertex count and envelope are copied
    // out. The counts keep the file's order, which the comparison with 6, 4, 3 depends on.
    for (auto& f : *layer) {
        const OGRGeometry* g = f->GetGeometryRef();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(wkbFlatten(g->getGeometryType()), wkbLineString);
        vertices.push_back(g->toLineString()->getNumPoints());
        OGREnvelope e;
        g->getEnvelope(&e);
        all.Merge(e);
    }
    EXPECT_EQ(vertices, (std::vector<int>{6, 4, 3}));
    // Across the survey and beyond it on every side.
    EXPECT_LT(all.MinX, extent.xmin);
    EXPECT_GT(all.MaxX, extent.xmax);
    EXPECT_LT(all.MinY, extent.ymin);
    EXPECT_GT(all.MaxY, extent.ymax);
}

TEST_F(SampleImportFiles, TheCreekReadsAsOneLineThatDrawsAboutAThirdOfAMillimetreWide)
{
    const QString wal = dir.filePath(QStringLiteral("Creek.wal"));
    const double scaleY = 400.0;
    QString error;
    ASSERT_TRUE(zr::WriteSampleCreek(survey, scaleY, wal, error)) << error.toStdString();
    zr::model::ZrBasemap map;
    // The map has the same scale the creek was written for; the line width expected below belongs
    // to that pairing.
    map.SetScale(scaleY, scaleY);
    std::unique_ptr<zr::model::CBaseGroup> layer = zr::mapimport::ReadWmapTextFile(map, wal);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetCurveCount(), 1);
    const zr::model::D2CurveFeature* creek = layer->GetCurve(0);
    ASSERT_EQ(creek->GetPartCount(), 1);
    EXPECT_EQ(creek->GetPart(0)->GetCount(), 25);
    EXPECT_NEAR(creek->lineWidth, 0.3, 0.01);
    const D2DBox box = zr::mapimport::GetWmapFileExtent(wal);
    // The creek passes the north and south edges of the survey but stays between its west and east
    // edges, so it crosses the survey from one end to the other.
    EXPECT_GT(box.ymax, extent.ymax);
    EXPECT_LT(box.ymin, extent.ymin);
    EXPECT_GT(box.xmin, extent.xmin);
    EXPECT_LT(box.xmax, extent.xmax);
}

TEST_F(SampleImportFiles, ThePictureHoldsTheGridColoursAndItsCornersTheGridEdges)
{
    const QString grid = dir.filePath(QStringLiteral("MagSurvey.grd"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleFieldGrid(survey, grid, 100.0, 400.0, error)) << error.toStdString();
    {
        // The colours reach the picture only through the property file saved beside the grid,
        // since WriteSampleGridPicture gets just the paths. They must therefore be saved before it
        // runs, and the block ends this image's life by then.
        CmImage coloured;
        ASSERT_TRUE(coloured.LoadImage(grid));
        coloured.SetColorTemplate({zr::MakeColorRef(0, 0, 255), zr::MakeColorRef(0, 255, 0),
                                   zr::MakeColorRef(255, 0, 0)});
        coloured.SetPropertyPath(CmImage::CreatePropertyFilePath(grid));
        ASSERT_TRUE(coloured.SaveGridProperty());
    }
    const QString png = dir.filePath(QStringLiteral("MagSurvey.png"));
    const QString gcp = dir.filePath(QStringLiteral("MagSurvey.gcp"));
    ASSERT_TRUE(zr::WriteSampleGridPicture(grid, png, gcp, error)) << error.toStdString();

    zr::GridRaster raster;
    ASSERT_TRUE(zr::ReadGridFile(grid, raster).Ok());
    const zr::GridGeometry& g = raster.geometry;
    const QImage picture(png);
    // One pixel stands for one grid node, which lets the corner checks use columns and rows as
    // pixel positions.
    ASSERT_EQ(picture.width(), g.columns);
    ASSERT_EQ(picture.height(), g.rows);
    // Only the three template colours (and white for cells without a value).
    for (const QPoint at : {QPoint(0, 0), QPoint(g.columns / 2, g.rows / 2), QPoint(g.columns - 1, g.rows - 1)}) {
        const QColor c = picture.pixelColor(at);
        const bool known = c == QColor(0, 0, 255) || c == QColor(0, 255, 0) || c == QColor(255, 0, 0) ||
                           c == QColor(Qt::white);
        EXPECT_TRUE(known) << at.x() << "," << at.y() << " " << c.name().toStdString();
    }

    QFile file(gcp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Six lines are expected: a comment, the picture's name and four corners. SkipEmptyParts drops
    // the empty piece after a final line break; with bare \n endings the text would not split and
    // the count would fail.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('/')));
    EXPECT_EQ(lines[1], QStringLiteral("\"MagSurvey.png\""));
    // The origin is the centre of the lower left cell, while the picture ends at the cells' outer
    // edges, half a cell further out. With origin 1000, width 100 and 5 columns, west is 950 and
    // east 1450, which is 5 full cells.
    const double west = g.originX - g.cellWidth / 2, north = g.originY + (g.rows - 0.5) * g.cellHeight;
    const double east = g.originX + (g.columns - 0.5) * g.cellWidth, south = g.originY - g.cellHeight / 2;
    struct Corner {
        const char* key;
        double pixel, line, x, y;
    } const corners[] = {{"GCPLT", 0, 0, west, north},
                         {"GCPRT", double(g.columns), 0, east, north},
                         {"GCPRB", double(g.columns), double(g.rows), east, south},
                         {"GCPLB", 0, double(g.rows), west, south}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(corners[k].key);
        // The first two lines are the comment and the picture's name, so corner k is on line k +
        // 2.
        const QStringList kv = lines[k + 2].split(QLatin1Char('='));
        ASSERT_EQ(kv.size(), 2);
        EXPECT_EQ(kv[0], QLatin1String(corners[k].key));
        const QStringList v = kv[1].split(QLatin1Char(','));
        // Pixel, line, x and y are compared below; the fifth value only has to be present.
        ASSERT_EQ(v.size(), 5);
        EXPECT_DOUBLE_EQ(v[0].toDouble(), corners[k].pixel);
        EXPECT_DOUBLE_EQ(v[1].toDouble(), corners[k].line);
        // Rounding a coordinate to two decimals shifts it by at most 0.005, so that much is
        // allowed.
        EXPECT_NEAR(v[2].toDouble(), corners[k].x, 0.005);
        EXPECT_NEAR(v[3].toDouble(), corners[k].y, 0.005);
    }
}

TEST_F(SampleImportFiles, TheStationsLabelTheMapWithEveryRow)
{
    const QString txt = dir.filePath(QStringLiteral("Stations.txt"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleStations(survey, txt, error)) << error.toStdString();
    const zr::labelfile::LabelHeader header = zr::labelfile::ReadLabelHeader(txt);
    EXPECT_EQ(header.fields, (QStringList{"Name", "X", "Y", "Value"}));
    // Columns count from zero in the header just checked, so 1, 2 and 3 pick X, Y and Value and
    // leave out Name.
    const zr::labelfile::LabelRows rows = zr::labelfile::ReadLabelRows(txt, {1, 2, 3}, 1);
    EXPECT_EQ(rows.notNumeric, 0);
    ASSERT_EQ(rows.rows.size(), 4u * 8u) << "every fifth of 20 lines, every 250th of 2,000 readings";
    for (const zr::labelfile::LabelRow& r : rows.rows) {
        // The bounds are inclusive because a station may lie right on the edge of the extent.
        EXPECT_GE(r.x, extent.xmin);
        EXPECT_LE(r.x, extent.xmax);
        EXPECT_GE(r.y, extent.ymin);
        EXPECT_LE(r.y, extent.ymax);
        // The total field in nT, as the database holds it.
        EXPECT_GT(r.text.toDouble(), 45000.0) << r.text.toStdString();
        EXPECT_LT(r.text.toDouble(), 60000.0) << r.text.toStdString();
    }
}

} // namespace sample_import_files_tests
