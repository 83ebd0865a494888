/*
 * Writes the sample survey and its grid out as files of other formats: a shapefile, a DXF drawing,
 * a text line file, a picture with its registration file and a table of stations. The writers
 * share no state and can run in any order, as each loads its source from disk anew. The outline,
 * roads and creek are built from the survey's bounding box alone, the stations from its readings
 * and the picture from the grid. Both vector writers follow one path: make the dataset, add a
 * layer, write features, then let the dataset's closing on return finish the file. A failed step
 * returns false with a message in `error`.
 */
#include "tools/ZrSampleImports.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <memory>
#include <vector>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/Geometry.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"
#include "tools/ZrSampleSheet.h"

namespace zr {

namespace {

// GDALClose writes out what the driver still holds, so a vector file is complete only once its
// SampleDataset has gone out of scope.
struct SampleDatasetClose {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using SampleDataset = std::unique_ptr<GDALDataset, SampleDatasetClose>;

// Features come from GDAL's own allocator and go back through DestroyFeature rather than a plain
// delete, which matters where GDAL has its own heap.
struct SampleFeatureFree {
    void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};
using SampleFeature = std::unique_ptr<OGRFeature, SampleFeatureFree>;

// Leaves the database loaded in `survey`, so a caller can go on to read its projection. An empty
// box counts as failure, because the shapes built from it would have no meaningful corners.
bool SampleExtent(const QString& surveyPath, ZrDataBase& survey, model::D2DBox& box, QString& error)
{
    if (!survey.ReadFile(surveyPath)) {
        error = survey.GetLastError();
        return false;
    }
    box = SurveyExtent(survey);
    if (box.IsEmpty()) {
        error = QStringLiteral("%1 holds no readings.").arg(surveyPath);
        return false;
    }
    return true;
}

// A new vector file of `driverName` at `path`, replacing what is there.
SampleDataset CreateVectorFile(const char* driverName, const QString& path, QString& error)
{
    // The drivers must be registered before the lookup, which otherwise finds none.
    gdal::RegisterDrivers();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!driver) {
        error = QStringLiteral("GDAL has no %1 driver.").arg(QString::fromLatin1(driverName));
        return nullptr;
    }
    // Zero size, zero bands and GDT_Unknown are how GDAL is asked for a dataset that holds vectors
    // only.
    SampleDataset ds(driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        error = QStringLiteral("Cannot write %1: %2").arg(path, gdal::QuietErrors::Last());
    return ds;
}

// Writes one polyline as a feature of its own. `style` is an OGR style string carrying pen colour
// and width; null leaves the feature without one.
bool AddLine(OGRLayer& layer, const std::vector<model::D2DPoint>& points, const char* style, QString& error)
{
    SampleFeature feature(OGRFeature::CreateFeature(layer.GetLayerDefn()));
    OGRLineString line;
    for (const model::D2DPoint& p : points)
        line.addPoint(p.x, p.y);
    // SetGeometry copies the line, so the local may go out of scope; CreateFeature likewise leaves
    // `feature` with this function to free.
    feature->SetGeometry(&line);
    if (style)
        feature->SetStyleString(style);
    if (layer.CreateFeature(feature.get()) != OGRERR_NONE) {
        error = QStringLiteral("Cannot write a line: %1").arg(gdal::QuietErrors::Last());
        return false;
    }
    return true;
}

bool WriteTextFile(const QString& path, const QByteArray& text, QString& error)
{
    QSaveFile file(path);
    // The order matters: commit runs only after a full write, and until then the data sits in a
    // temporary file. A failure therefore leaves an existing file at `path` as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool WriteSampleSurveyOutline(const QString& surveyPath, const QString& shpPath, QString& error)
{
    ZrDataBase survey;
    model::D2DBox box;
    if (!SampleExtent(surveyPath, survey, box, error))
        return false;
    // The companions go too, since a .prj left from an earlier run would otherwise give its
    // coordinate system to an outline written without one.
    for (const char* ext : {"shp", "shx", "dbf", "prj", "cpg"})
        QFile::remove(ReplaceExtension(shpPath, QString::fromLatin1(ext)));

    // Declared ahead of the dataset and so destroyed after it: it is still in place while the
    // dataset closes.
    gdal::QuietErrors quiet;
    SampleDataset ds = CreateVectorFile("ESRI Shapefile", shpPath, error);
    if (!ds)
        return false;
    OGRSpatialReference srs;
    // Keeps x as easting and y as northing, the order in which the ring's points are given,
    // whatever axis order the system itself defines.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // A missing or unreadable projection is no error: the layer is then created without a
    // coordinate system.
    const bool hasSrs = !survey.GetProjParam().isEmpty() &&
                        srs.importFromProj4(survey.GetProjParam().toUtf8().constData()) == OGRERR_NONE;
    // The system's name as the database gives it, instead of "unknown".
    if (hasSrs && srs.IsProjected() && !survey.GetProjName().isEmpty())
        srs.SetProjCS(survey.GetProjName().toUtf8().constData());
    OGRLayer* layer = ds->CreateLayer(QFile::encodeName(BaseNameOf(shpPath)).constData(), hasSrs ? &srs : nullptr,
                                      wkbPolygon, nullptr);
    OGRFieldDefn name("Name", OFTString);
    name.SetWidth(32);
    if (!layer || layer->CreateField(&name) != OGRERR_NONE) {
        error = QStringLiteral("Cannot write %1: %2").arg(shpPath, gdal::QuietErrors::Last());
        return false;
    }
    SampleFeature feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
    feature->SetField("Name", "Survey outline");
    // The corners run clockwise from the south-west, the direction shapefiles use for outer rings,
    // and closeRings repeats the first point at the end.
    OGRLinearRing ring;
    ring.addPoint(box.xmin, box.ymin);
    ring.addPoint(box.xmin, box.ymax);
    ring.addPoint(box.xmax, box.ymax);
    ring.addPoint(box.xmax, box.ymin);
    ring.closeRings();
    OGRPolygon polygon;
    polygon.addRing(&ring);
    feature->SetGeometry(&polygon);
    if (layer->CreateFeature(feature.get()) != OGRERR_NONE) {
        error = QStringLiteral("Cannot write %1: %2").arg(shpPath, gdal::QuietErrors::Last());
        return false;
    }
    return true;
}

bool WriteSampleRoads(const QString& surveyPath, const QString& dxfPath, QString& error)
{
    ZrDataBase survey;
    model::D2DBox box;
    if (!SampleExtent(surveyPath, survey, box, error))
        return false;
    QFile::remove(dxfPath);

    gdal::QuietErrors quiet;
    SampleDataset ds = CreateVectorFile("DXF", dxfPath, error);
    if (!ds)
        return false;
    OGRLayer* layer = ds->CreateLayer("entities", nullptr, wkbUnknown, nullptr);
    if (!layer) {
        error = QStringLiteral("Cannot write %1: %2").arg(dxfPath, gdal::QuietErrors::Last());
        return false;
    }
    // Offsets from x0 and y0 are fixed map units, while those from x1 and y1 follow the survey's
    // size. The highway's last leg runs on eastward only if the survey is more than 5700 units
    // wide. The village road starts on the highway's fifth vertex, so move the two together.
    const double x0 = box.xmin, y0 = box.ymin, x1 = box.xmax, y1 = box.ymax;
    using P = model::D2DPoint;
    // A highway crossing the survey from south-west to north-east, a track
    // along its southern edge and a road from the highway north to a
    // village beyond the survey.
    const std::vector<P> highway = {P(x0 - 800, y0 - 600), P(x0 + 1500, y0 + 150), P(x0 + 3000, y0 + 700),
                                    P(x0 + 5000, y0 + 1100), P(x0 + 6500, y0 + 1500), P(x1 + 800, y1 + 500)};
    const std::vector<P> track = {P(x0 - 500, y0 - 250), P(x0 + 2500, y0 - 200), P(x0 + 5200, y0 - 320),
                                  P(x1 + 500, y0 - 300)};
    const std::vector<P> village = {P(x0 + 6500, y0 + 1500), P(x0 + 6350, y1 + 300), P(x0 + 6200, y1 + 900)};
    // The first line that fails stops the chain, so `error` describes that one.
    return AddLine(*layer, highway, "PEN(c:#A0522D,w:0.6mm)", error) &&
           AddLine(*layer, track, "PEN(c:#808080,w:0.3mm)", error) &&
           AddLine(*layer, village, "PEN(c:#A0522D,w:0.4mm)", error);
}

bool WriteSampleCreek(const QString& surveyPath, double mapScaleY, const QString& walPath, QString& error)
{
    ZrDataBase survey;
    model::D2DBox box;
    if (!SampleExtent(surveyPath, survey, box, error))
        return false;
    // The creek winds south across the survey's western third.
    constexpr int kVertices = 25;
    // Records end in CRLF and their order is fixed. The width is in map units: with `mapScaleY`
    // 500 it is 0.3 * 0.1 * 500 = 15.00.
    QByteArray text = "WMAP9021\r\n";
    // The count is one more than the lines that follow.
    text += "2\r\n";
    // Two numbers the reader passes over, the colour number and the width
    // (widths are brought to the page by a tenth of the map's scale).
    text += Format("0,0,5,%.2f\r\n", 0.3 * 0.1 * mapScaleY).toLatin1();
    text += QByteArray::number(kVertices) + "\r\n";
    // Both ends lie 400 units outside the box, so the creek crosses the whole survey from north to
    // south.
    const double top = box.ymax + 400.0;
    const double bottom = box.ymin - 400.0;
    for (int k = 0; k < kVertices; ++k) {
        // Dividing by one less than the count makes t run from 0 to exactly 1, so the last vertex
        // lands on `bottom`. Halfway, at k = 12, t is 0.5 and x is xmin + 2600 + 400 - 176, about
        // xmin + 2824.
        const double t = double(k) / (kVertices - 1);
        const double x = box.xmin + 2600.0 + 800.0 * t + 180.0 * std::sin(t * 9.0);
        const double y = top + (bottom - top) * t;
        text += Format("%.2f,%.2f\r\n", x, y).toLatin1();
    }
    text += "0\r\n";
    return WriteTextFile(walPath, text, error);
}

bool WriteSampleGridPicture(const QString& gridPath, const QString& picturePath, const QString& gcpPath,
                            QString& error)
{
    GridRaster raster;
    if (!ReadGridFile(gridPath, raster).Ok() || raster.geometry.IsEmpty()) {
        error = QStringLiteral("Failed to load %1!").arg(gridPath);
        return false;
    }
    // Only the geometry is needed from here on, so it is copied out and the node values are
    // dropped before the image loads the same grid.
    const GridGeometry g = raster.geometry;
    raster.values.clear();

    CmImage image;
    // The property path has to be set before LoadImage for the load to colour the grid by it.
    image.SetPropertyPath(CmImage::CreatePropertyFilePath(gridPath));
    if (!image.LoadImage(gridPath) || image.ColoredImage().isNull()) {
        error = image.GetLastError().isEmpty() ? QStringLiteral("Failed to load %1!").arg(gridPath)
                                               : image.GetLastError();
        return false;
    }
    const QImage& colored = image.ColoredImage();
    // The registration below counts one pixel to a node, so an image of another size would be tied
    // to the wrong ground.
    if (colored.width() != g.columns || colored.height() != g.rows) {
        error = QStringLiteral("The colours of %1 do not cover its nodes.").arg(gridPath);
        return false;
    }
    // Nodes without a value are white, as on paper.
    QImage picture(colored.size(), QImage::Format_RGB888);
    // A new QImage has undefined contents; the fill gives the transparent pixels of the coloured
    // image a white ground to blend with.
    picture.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is saved.
        QPainter painter(&picture);
        painter.drawImage(0, 0, colored);
    }
    QFile::remove(picturePath);
    if (!picture.save(picturePath, "PNG")) {
        error = QStringLiteral("Cannot write %1.").arg(picturePath);
        return false;
    }

    // A pixel covers its node's cell: the picture's edges lie half a cell
    // outside the outer nodes.
    const double west = g.originX - g.cellWidth / 2;
    // With originX 0, five columns and a cell width of 10, the nodes run from 0 to 40 and the
    // edges lie at -5 and 45: 50 units for five pixels.
    const double east = g.originX + (g.columns - 1) * g.cellWidth + g.cellWidth / 2;
    const double south = g.originY - g.cellHeight / 2;
    const double north = g.originY + (g.rows - 1) * g.cellHeight + g.cellHeight / 2;
    const int w = g.columns;
    const int h = g.rows;
    QByteArray text = "// Registration of the gridded total field: pixel, line, X, Y, Z\r\n";
    text += "\"" + FileNameOf(picturePath).toUtf8() + "\"\r\n";
    text += Format("GCPLT=0,0,%.2f,%.2f,0\r\n", west, north).toUtf8();
    text += Format("GCPRT=%d,0,%.2f,%.2f,0\r\n", w, east, north).toUtf8();
    text += Format("GCPRB=%d,%d,%.2f,%.2f,0\r\n", w, h, east, south).toUtf8();
    text += Format("GCPLB=0,%d,%.2f,%.2f,0\r\n", h, west, south).toUtf8();
    return WriteTextFile(gcpPath, text, error);
}

bool WriteSampleStations(const QString& surveyPath, const QString& txtPath, QString& error)
{
    ZrDataBase survey;
    if (!survey.ReadFile(surveyPath)) {
        error = survey.GetLastError();
        return false;
    }
    const int x = survey.GetXIndex();
    const int y = survey.GetYIndex();
    const int mag = survey.GetChannelIndex(QStringLiteral("Mag"));
    // A negative index means that the column is missing.
    if (x < 0 || y < 0 || mag < 0) {
        error = QStringLiteral("%1 holds no X, Y and Mag columns.").arg(surveyPath);
        return false;
    }
    QByteArray text = "| Total field (nT) at every 250th reading of every fifth line\r\n";
    text += "Name,X,Y,Value\r\n";
    // With 12 lines this takes those at index 0, 5 and 10; one lacking any of the three channels
    // is passed over, not replaced by its neighbour.
    for (int e = 0; e < survey.GetLineCount(); e += 5) {
        ZrLine* line = survey.GetLine(e);
        if (!line || !line->GetChannel(x) || !line->GetChannel(y) || !line->GetChannel(mag))
            continue;
        const std::vector<double> xs = line->GetChannel(x)->GetChannelValues();
        const std::vector<double> ys = line->GetChannel(y)->GetChannelValues();
        const std::vector<double> fs = line->GetChannel(mag)->GetChannelValues();
        // The shortest channel sets the end, so the three stay in step. With 600 readings the
        // stations are 0, 250 and 500.
        for (size_t i = 0; i < xs.size() && i < ys.size() && i < fs.size(); i += 250) {
            // Values of this size or beyond, of either sign, mark a missing reading; one in any of
            // the three columns drops the station.
            if (std::abs(xs[i]) >= ZR_NULL_VALUE || std::abs(ys[i]) >= ZR_NULL_VALUE || std::abs(fs[i]) >= ZR_NULL_VALUE)
                continue;
            // The name joins the line's name and the zero-based reading index, padded to four
            // digits: reading 250 of a line named L10 becomes L10-0250.
            text += Format("%s-%04d,%.2f,%.2f,%.2f\r\n", line->GetLineFullName().toUtf8().constData(), int(i), xs[i],
                           ys[i], fs[i])
                        .toUtf8();
        }
    }
    return WriteTextFile(txtPath, text, error);
}

} // namespace zr
