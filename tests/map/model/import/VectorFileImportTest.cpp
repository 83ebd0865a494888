// The vector-file reader over files written by GDAL's own drivers: geometry
// kinds, the style mapping, text encodings, refused sources and progress.
#include <gtest/gtest.h>

#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "map/model/import/VectorFileImport.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/text/ZrLanguage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr::mapimport::ImportVectorFile;
using zr::model::CBaseGroup;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2PointFeature;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;

// The bytes of "中文" in GBK and in UTF-8.
const char kVectorFileGbk[] = "\xD6\xD0\xCE\xC4";
const QString kVectorFileChinese = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87");

// One feature to be written. An empty wkt gives it no geometry at all, which differs from an empty
// geometry such as POINT EMPTY.
struct VectorFileShape {
    std::string wkt;
    std::string style; // empty: none
};

enum class VectorFileStyleWay {
    Writer, // handed to the driver, which stores it in its own way (MapInfo, DXF)
    Field,  // kept word for word in an "OGR_STYLE" text field, which OGR reads as the style
};

// The defaults suit a shapefile whose style strings must come back unaltered. An unknown layer
// type lets the shapefile driver take the type from the first shape, so a test sets it where no
// shape has a geometry.
struct VectorFileWriteOptions {
    std::vector<std::string> datasetOptions;
    std::vector<std::string> layerOptions;
    VectorFileStyleWay styleWay = VectorFileStyleWay::Field;
    OGRwkbGeometryType layerType = wkbUnknown;
    std::string layerName = "shapes";
};

// Builds the null-terminated string list that GDAL takes for options. CSLAddString copies the text
// and may move the list, hence the reassignment; no options give a null list, which GDAL reads as
// none. The caller frees the result with CSLDestroy.
char** VectorFileOptionList(const std::vector<std::string>& options)
{
    char** list = nullptr;
    for (const std::string& o : options)
        list = CSLAddString(list, o.c_str());
    return list;
}

// Writes the shapes with GDAL's own driver; true on success.
bool VectorFileWrite(const char* driverName, const QString& path, const std::vector<VectorFileShape>& shapes,
                     const VectorFileWriteOptions& options = {})
{
    // Comes first because the manager finds a driver by name only once it is registered.
    zr::gdal::RegisterDrivers();
    zr::gdal::QuietErrors quiet;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!driver)
        return false;
    char** datasetOptions = VectorFileOptionList(options.datasetOptions);
    // Zero sizes and an unknown pixel type ask for a vector dataset. The smart pointer closes it
    // on each way out of the function, and closing is what completes the file on disk, so a caller
    // can read it as soon as this returns.
    GDALDatasetUniquePtr ds(driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, datasetOptions));
    // The driver has read the list by now, so it is freed before the null check and no return can
    // leak it.
    CSLDestroy(datasetOptions);
    if (!ds)
        return false;
    char** layerOptions = VectorFileOptionList(options.layerOptions);
    OGRLayer* layer = ds->CreateLayer(options.layerName.c_str(), nullptr, options.layerType, layerOptions);
    CSLDestroy(layerOptions);
    if (!layer)
        return false;
    const bool field = options.styleWay == VectorFileStyleWay::Field;
    if (field) {
        OGRFieldDefn style("OGR_STYLE", OFTString);
        style.SetWidth(254);
        if (layer->CreateField(&style) != OGRERR_NONE)
            return false;
    } else if (std::string(driverName) != "DXF") {
        OGRFieldDefn id("id", OFTInteger); // MapInfo files need one attribute
        if (layer->CreateField(&id) != OGRERR_NONE)
            return false;
    }
    for (const VectorFileShape& shape : shapes) {
        OGRFeature feature(layer->GetLayerDefn());
        if (!shape.wkt.empty()) {
            OGRGeometry* geometry = nullptr;
            // The parser allocates the geometry, and SetGeometryDirectly below takes it over, so
            // nothing frees it here.
            if (OGRGeometryFactory::createFromWkt(shape.wkt.c_str(), nullptr, &geometry) != OGRERR_NONE)
                return false;
            feature.SetGeometryDirectly(geometry);
        }
        if (!shape.style.empty()) {
            // Both ways lead to the same reading: OGR takes a feature's style from an OGR_STYLE
            // column when it has no style string of its own.
            if (field)
                feature.SetField("OGR_STYLE", shape.style.c_str());
            else
                feature.SetStyleString(shape.style.c_str());
        }
        if (layer->CreateFeature(&feature) != OGRERR_NONE)
            return false;
    }
    return true;
}

// A shapefile that keeps its text bytes as given (no code page recoding).
VectorFileWriteOptions VectorFileRawShapefile()
{
    VectorFileWriteOptions options;
    options.layerOptions = {"ENCODING="};
    return options;
}

VectorFileWriteOptions VectorFileMif()
{
    VectorFileWriteOptions options;
    // Makes the MapInfo driver write the text pair of .mif and .mid instead of the binary .tab
    // set.
    options.datasetOptions = {"FORMAT=MIF"};
    options.styleWay = VectorFileStyleWay::Writer;
    return options;
}

VectorFileWriteOptions VectorFileWriterStyles()
{
    VectorFileWriteOptions options;
    options.styleWay = VectorFileStyleWay::Writer;
    return options;
}

// Copies the vertices in their stored order, with the closing one of a ring included, so a test
// can compare a whole part at once. A null part gives an empty list, which makes the comparison
// fail instead of crashing the run.
std::vector<std::pair<double, double>> VectorFileVertices(const D2Polyline* part)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; part && i < part->GetCount(); ++i)
        out.emplace_back(part->GetPoint(i)->x, part->GetPoint(i)->y);
    return out;
}

using VectorFileXY = std::vector<std::pair<double, double>>;

// googletest builds a new fixture for each test, so each gets an empty directory that is deleted
// with its contents at the end.
class VectorFileImportTest : public ::testing::Test {
protected:
    // The language and the last message are shared by the whole process and outlive a test.
    // Setting them here gives the English texts compared below and lets a test take an empty
    // message as proof that its own import said nothing.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        zr::SetLanguage(1);
        zr::items::ClearLastMessage();
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(VectorFileImportTest, LinesBecomeOneCurveWithAPartPerMember)
{
    const QString path = Path(QStringLiteral("roads.shp"));
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", path,
                                {{"LINESTRING (0 0,1 1,2 0)", ""},
                                 {"MULTILINESTRING ((10 10,11 11),(15 15,16 16,17 17))", ""},
                                 {"LINESTRING Z (3 4 100,5 6 200)", ""}}));
    const auto layer = ImportVectorFile(path);
    ASSERT_TRUE(layer);
    EXPECT_TRUE(zr::items::LastMessage().isEmpty());
    EXPECT_EQ(layer->GetCoordKind(), zr::model::kCoordData);
    EXPECT_EQ(layer->GetViewName(), QStringLiteral("Data"));
    ASSERT_EQ(layer->GetCurveCount(), 3);
    EXPECT_EQ(layer->GetPointCount() + layer->GetPolygonCount() + layer->GetAnnoteCount(), 0);

    const D2CurveFeature* single = layer->GetCurve(0);
    ASSERT_EQ(single->GetPartCount(), 1);
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(VectorFileVertices(single->GetPart(0)), (VectorFileXY{{0, 0}, {1, 1}, {2, 0}}));

    const D2CurveFeature* multi = layer->GetCurve(1);
    ASSERT_EQ(multi->GetPartCount(), 2);
    EXPECT_EQ(VectorFileVertices(multi->GetPart(0)), (VectorFileXY{{10, 10}, {11, 11}}));
    EXPECT_EQ(VectorFileVertices(multi->GetPart(1)), (VectorFileXY{{15, 15}, {16, 16}, {17, 17}}));

    // Heights are dropped: the curve is flat.
    const D2CurveFeature* withZ = layer->GetCurve(2);
    EXPECT_FALSE(withZ->hasZ);
    ASSERT_EQ(withZ->GetPartCount(), 1);
    EXPECT_FALSE(withZ->GetPart(0)->HasZ());
    EXPECT_EQ(VectorFileVertices(withZ->GetPart(0)), (VectorFileXY{{3, 4}, {5, 6}}));

    // Without a style: the thinnest black line.
    for (int i = 0; i < layer->GetCurveCount(); ++i) {
        EXPECT_DOUBLE_EQ(layer->GetCurve(i)->lineWidth, 0.01);
        EXPECT_EQ(layer->GetCurve(i)->color, 0);
    }
}

// A hole is dropped, while the members of a multipolygon become polygons of their own: one holed
// area plus three members make four features, with one part each.
TEST_F(VectorFileImportTest, PolygonsTakeTheOuterRingOfEveryMember)
{
    const QString path = Path(QStringLiteral("areas.shp"));
    // Outer rings run clockwise, as the shapefile format has them, and so come back in the order
    // given.
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", path,
                                {{"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,3 2,3 3,2 2))", ""},
                                 {"MULTIPOLYGON (((20 0,20 1,21 1,20 0)),((30 0,30 1,31 1,30 0)),((40 0,40 1,41 1,40 0)))",
                                  ""}}));
    const auto layer = ImportVectorFile(path);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->GetPolygonCount(), 4);
    const D2PolygonFeature* holed = layer->GetPolygon(0);
    ASSERT_EQ(holed->GetPartCount(), 1);
    EXPECT_EQ(VectorFileVertices(holed->GetPart(0)), (VectorFileXY{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    for (int i = 1; i < 4; ++i) {
        const D2PolygonFeature* member = layer->GetPolygon(i);
        ASSERT_EQ(member->GetPartCount(), 1);
        // The members start at x 20, 30 and 40, so i = 1 gives 10 + 10 * 1 = 20 and i = 3 gives
        // 40; this also checks their order.
        EXPECT_DOUBLE_EQ(member->GetPart(0)->GetPoint(0)->x, 10.0 + 10.0 * i);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layer->GetPolygon(i)->fillColor, 0xFFFFFF);
        EXPECT_EQ(layer->GetPolygon(i)->lineColor, 0);
        EXPECT_DOUBLE_EQ(layer->GetPolygon(i)->lineWidth, 0.01);
        EXPECT_EQ(layer->GetPolygon(i)->fillStyle, -1);
    }
}

TEST_F(VectorFileImportTest, PointsAndMultipointMembersBecomeOnePointEach)
{
    const QString single = Path(QStringLiteral("wells.shp"));
    const QString multi = Path(QStringLiteral("clusters.shp"));
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", single, {{"POINT (5 6)", ""}}));
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", multi, {{"MULTIPOINT ((1 1),(2 2),(3 4))", ""}}));

    const auto wells = ImportVectorFile(single);
    ASSERT_TRUE(wells);
    ASSERT_EQ(wells->GetPointCount(), 1);
    const D2PointFeature* well = wells->GetPoint(0);
    EXPECT_DOUBLE_EQ(well->x, 5.0);
    EXPECT_DOUBLE_EQ(well->y, 6.0);
    EXPECT_FLOAT_EQ(well->size, 1.0f);
    EXPECT_EQ(well->lineColor, 0);
    EXPECT_EQ(well->symbolCode, -1);
    EXPECT_EQ(well->fillColor, 0xFFFFFF);

    const auto clusters = ImportVectorFile(multi);
    ASSERT_TRUE(clusters);
    ASSERT_EQ(clusters->GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(clusters->GetPoint(2)->x, 3.0);
    EXPECT_DOUBLE_EQ(clusters->GetPoint(2)->y, 4.0);
}

// One feature per row, its style string stored word for word. Widths and
// sizes without a unit are millimetres to OGR, which hands them back in
// centimetres.
struct VectorFileStyleCase {
    const char* name;
    const char* wkt;
    const char* style;
    int points, curves, polygons, annotes;
    // Looks at the features by index, and so runs after the counts have matched. Null when the
    // counts and the absence of a message are the whole test.
    std::function<void(const CBaseGroup&)> check;
};

TEST_F(VectorFileImportTest, StyleStringsMapToFeatureFields)
{
    // Sizes are in centimetres: 5 mm gives 0.5. The two rows with ground units turn metres into
    // centimetres and divide by the scale: 3g on a point is 300 / 100 = 3.0, and 2g on a line is
    // 200 / 1 = 200.0.
    const std::vector<VectorFileStyleCase> cases = {
        {"blue line", "LINESTRING (0 0,1 1)", "PEN(c:#0000ff,w:5)", 0, 1, 0, 0,
         [](const CBaseGroup& g) {
             // OGR writes red first, while a feature keeps red in the lowest byte, so #0000ff
             // turns into 0xFF0000.
             EXPECT_EQ(g.GetCurve(0)->color, 0xFF0000);
             EXPECT_DOUBLE_EQ(g.GetCurve(0)->lineWidth, 0.5);
         }},
        {"white line drawn black", "LINESTRING (0 0,1 1)", "PEN(c:#ffffff,w:2)", 0, 1, 0, 0,
         [](const CBaseGroup& g) {
             // Pure white is replaced by black; the width is taken as usual, 2 mm as 0.2.
             EXPECT_EQ(g.GetCurve(0)->color, 0);
             EXPECT_DOUBLE_EQ(g.GetCurve(0)->lineWidth, 0.2);
         }},
        {"later pen wins", "LINESTRING (0 0,1 1)", "PEN(c:#ff0000,w:3);PEN(c:#00ff00)", 0, 1, 0, 0,
         [](const CBaseGroup& g) {
             // Pens merge attribute by attribute: the second sets the colour, and since it gives
             // no width the 3 mm of the first remain.
             EXPECT_EQ(g.GetCurve(0)->color, 0x00FF00);
             EXPECT_DOUBLE_EQ(g.GetCurve(0)->lineWidth, 0.3);
         }},
        {"filled area", "POLYGON ((0 0,0 1,1 1,0 0))", "PEN(c:#00ff00,w:2);BRUSH(fc:#ff8000)", 0, 0, 1, 0,
         [](const CBaseGroup& g) {
             // On an area the pen styles the outline and the brush the fill; borderColor is a
             // separate field that stays 0 here.
             EXPECT_EQ(g.GetPolygon(0)->lineColor, 0x00FF00);
             EXPECT_DOUBLE_EQ(g.GetPolygon(0)->lineWidth, 0.2);
             EXPECT_EQ(g.GetPolygon(0)->fillColor, 0x0080FF);
             EXPECT_EQ(g.GetPolygon(0)->borderColor, 0);
         }},
        {"white outline drawn black", "POLYGON ((0 0,0 1,1 1,0 0))", "PEN(c:#ffffff);BRUSH(fc:#123456)", 0, 0, 1, 0,
         [](const CBaseGroup& g) {
             EXPECT_EQ(g.GetPolygon(0)->lineColor, 0);
             EXPECT_EQ(g.GetPolygon(0)->fillColor, 0x563412);
         }},
        {"styled multipolygon", "MULTIPOLYGON (((0 0,0 1,1 1,0 0)),((5 5,5 6,6 6,5 5)))", "BRUSH(fc:#0000ff)", 0, 0, 2, 0,
         [](const CBaseGroup& g) {
             EXPECT_EQ(g.GetPolygon(0)->fillColor, 0xFF0000);
             EXPECT_EQ(g.GetPolygon(1)->fillColor, 0xFF0000);
         }},
        {"point pen", "POINT (1 2)", "PEN(c:#ff0000,w:3)", 1, 0, 0, 0,
         [](const CBaseGroup& g) {
             // A pen on a point gives its line colour and, through the width, its size: 3 mm makes
             // 0.3.
             EXPECT_EQ(g.GetPoint(0)->lineColor, 0x0000FF);
             EXPECT_FLOAT_EQ(g.GetPoint(0)->size, 0.3f);
         }},
        {"point symbol ignored", "POINT (1 2)", "SYMBOL(id:\"ogr-sym-3\",c:#ff0000)", 1, 0, 0, 0,
         [](const CBaseGroup& g) {
             // The symbol's colour and id are passed over: the point is still made, with the
             // default black and size 1.0.
             EXPECT_EQ(g.GetPoint(0)->lineColor, 0);
             EXPECT_FLOAT_EQ(g.GetPoint(0)->size, 1.0f);
         }},
        {"full label", "POINT (7 8)", "LABEL(f:\"Times New Roman\",s:40,t:\"Hi\",a:12.37,c:#00ff00,it:1)", 0, 0, 0, 1,
         [](const CBaseGroup& g) {
             const D2AnnoteFeature* a = g.GetAnnote(0);
             EXPECT_EQ(a->GetText(), QStringLiteral("Hi"));
             EXPECT_DOUBLE_EQ(a->x, 7.0);
             EXPECT_DOUBLE_EQ(a->y, 8.0);
             EXPECT_EQ(a->GetFaceName(), QStringLiteral("Times New Roman"));
             EXPECT_DOUBLE_EQ(a->size, 4.0);
             // The escapement counts tenths of a degree and drops the rest: 12.37 degrees are
             // 123.7 tenths, stored as 123.
             EXPECT_EQ(a->font.escapement, 123);
             EXPECT_EQ(a->font.italic, 1);
             EXPECT_EQ(a->font.weight, 0);
             EXPECT_EQ(a->color, 0x00FF00);
         }},
        {"bare label takes the pen colour and defaults", "POINT (1 2)", "PEN(c:#0000ff);LABEL(t:\"B\",a:-12.39)", 0, 0, 0, 1,
         [](const CBaseGroup& g) {
             const D2AnnoteFeature* a = g.GetAnnote(0);
             // The label has no colour of its own, so that of the pen is used; face and size fall
             // back to Arial and 2.5.
             EXPECT_EQ(a->color, 0xFF0000);
             EXPECT_EQ(a->GetFaceName(), QStringLiteral("Arial"));
             EXPECT_DOUBLE_EQ(a->size, 2.5);
             EXPECT_EQ(a->font.escapement, -123); // truncated toward zero
             EXPECT_EQ(a->font.italic, 0);
         }},
        {"bold 0 is still bold", "POINT (1 2)", "LABEL(t:\"A\",bo:0)", 0, 0, 0, 1,
         [](const CBaseGroup& g) { EXPECT_EQ(g.GetAnnote(0)->font.weight, 700); }},
        {"two labels", "POINT (1 2)", "LABEL(t:\"A\");LABEL(t:\"B\",c:#ff0000)", 0, 0, 0, 2,
         [](const CBaseGroup& g) {
             EXPECT_EQ(g.GetAnnote(0)->GetText(), QStringLiteral("A"));
             EXPECT_EQ(g.GetAnnote(1)->GetText(), QStringLiteral("B"));
             EXPECT_EQ(g.GetAnnote(1)->color, 0x0000FF);
         }},
        // Ground units go through the scale: 100 for points, 1 for lines.
        {"label in ground units", "POINT (1 2)", "LABEL(t:\"A\",s:3g)", 0, 0, 0, 1,
         [](const CBaseGroup& g) { EXPECT_DOUBLE_EQ(g.GetAnnote(0)->size, 3.0); }},
        {"line width in ground units", "LINESTRING (0 0,1 1)", "PEN(w:2g)", 0, 1, 0, 0,
         [](const CBaseGroup& g) { EXPECT_DOUBLE_EQ(g.GetCurve(0)->lineWidth, 200.0); }},
        // A style GDAL cannot read leaves the defaults; the file is not damaged.
        {"unreadable style", "LINESTRING (0 0,1 1)", "PEN(c:#ff0000,w:3", 0, 1, 0, 0, nullptr},
        {"unknown tool", "LINESTRING (0 0,1 1)", "SHINE(x:1);PEN(c:#00ff00)", 0, 1, 0, 0, nullptr},
        {"label without text gives nothing", "POINT (1 2)", "LABEL(t:\"\",c:#ff0000)", 0, 0, 0, 0, nullptr},
        {"label per multipoint member", "MULTIPOINT ((1 2),(3 4))", "LABEL(t:\"W\")", 0, 0, 0, 2,
         [](const CBaseGroup& g) { EXPECT_DOUBLE_EQ(g.GetAnnote(1)->x, 3.0); }},
    };
    int n = 0;
    for (const VectorFileStyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        zr::items::ClearLastMessage();
        const QString path = Path(QStringLiteral("style%1.shp").arg(n++));
        ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", path, {{c.wkt, c.style}}));
        const auto layer = ImportVectorFile(path);
        ASSERT_TRUE(layer); // a feature with a geometry gives a layer, even an empty one
        EXPECT_TRUE(zr::items::LastMessage().isEmpty()) << zr::items::LastMessage().toStdString();
        // Fatal checks, because the row's function indexes the features without testing the counts
        // again.
        ASSERT_EQ(layer->GetPointCount(), c.points);
        ASSERT_EQ(layer->GetCurveCount(), c.curves);
        ASSERT_EQ(layer->GetPolygonCount(), c.polygons);
        ASSERT_EQ(layer->GetAnnoteCount(), c.annotes);
        if (c.check)
            c.check(*layer);
    }
}

// MapInfo and DXF store styles in their own records; what they give back
// keeps the mapping.
TEST_F(VectorFileImportTest, InterchangeWritersKeepTheirStyles)
{
    const std::vector<VectorFileShape> shapes = {
        {"LINESTRING (0 0,1 1,2 0)", "PEN(c:#ffffff,w:2pt)"},
        {"LINESTRING (5 5,6 6)", "PEN(c:#0000ff,w:1pt)"},
        {"POLYGON ((0 0,0 10,10 10,10 0,0 0))", "PEN(c:#ff0000,w:1pt);BRUSH(fc:#00ff00)"},
        {"POINT (3 4)", "LABEL(f:\"Arial\",s:12pt,t:\"Note\",a:30,c:#ff0000,bo:1)"},
        {"POINT (8 9)", "SYMBOL(id:\"ogr-sym-3\",c:#00ff00)"},
    };
    struct Writer {
        const char* driver;
        const char* file;
        VectorFileWriteOptions options;
    };
    const std::vector<Writer> writers = {
        {"MapInfo File", "sheet.mif", VectorFileMif()},
        {"MapInfo File", "sheet.tab", VectorFileWriterStyles()},
        {"DXF", "sheet.dxf", VectorFileWriterStyles()},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.file);
        const QString path = Path(QString::fromLatin1(w.file));
        ASSERT_TRUE(VectorFileWrite(w.driver, path, shapes, w.options));
        const auto layer = ImportVectorFile(path);
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->GetCurveCount(), 2);
        EXPECT_EQ(layer->GetCurve(0)->color, 0);        // white drawn black
        EXPECT_EQ(layer->GetCurve(1)->color, 0xFF0000); // blue
        ASSERT_EQ(layer->GetPolygonCount(), 1);
        EXPECT_EQ(layer->GetPolygon(0)->GetPartCount(), 1);
        // The DXF writer turns a filled area into a hatch of one colour.
        if (QByteArray(w.driver) != "DXF") {
            // Green sits in the middle byte, so #00ff00 reads the same in both byte orders; the
            // red outline #ff0000 shows the swap as 0x0000FF.
            EXPECT_EQ(layer->GetPolygon(0)->fillColor, 0x00FF00);
            EXPECT_EQ(layer->GetPolygon(0)->lineColor, 0x0000FF);
        }
        // The text is an annotation and no point; the symbol a point.
        ASSERT_EQ(layer->GetAnnoteCount(), 1);
        const D2AnnoteFeature* note = layer->GetAnnote(0);
        EXPECT_EQ(note->GetText(), QStringLiteral("Note"));
        EXPECT_EQ(note->color, 0x0000FF);
        EXPECT_EQ(note->font.escapement, 300);
        EXPECT_EQ(note->font.weight, 700);
        // A .tab file stores coordinates as scaled integers, so positions are compared with some
        // play.
        EXPECT_NEAR(note->x, 3.0, 0.02);
        EXPECT_NEAR(note->y, 4.0, 0.02);
        ASSERT_EQ(layer->GetPointCount(), 1);
        EXPECT_NEAR(layer->GetPoint(0)->x, 8.0, 0.02);
    }
}

// Labels stored as GBK bytes (the code page of files from Chinese Windows
// programs) or as UTF-8 read as the same Chinese text.
TEST_F(VectorFileImportTest, LabelTextDecodesFromGbkAndUtf8)
{
    // The GBK bytes go in as they are, both as text and as face name, so one file tests the
    // decoding of two attributes.
    const std::string gbkLabel = std::string("LABEL(t:\"") + kVectorFileGbk + "\",f:\"" + kVectorFileGbk + "\")";
    const std::string utf8Label = "LABEL(t:\"" + kVectorFileChinese.toStdString() + "\")";
    struct Case {
        const char* driver;
        const char* file;
        std::string style;
        VectorFileWriteOptions options;
    };
    const std::vector<Case> cases = {
        {"ESRI Shapefile", "gbk.shp", gbkLabel, VectorFileRawShapefile()},
        {"ESRI Shapefile", "utf8.shp", utf8Label, VectorFileRawShapefile()},
        {"MapInfo File", "gbk.mif", gbkLabel, VectorFileMif()},
        {"MapInfo File", "gbk.tab", gbkLabel, VectorFileWriterStyles()},
        {"DXF", "gbk.dxf", gbkLabel, VectorFileWriterStyles()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Path(QString::fromLatin1(c.file));
        ASSERT_TRUE(VectorFileWrite(c.driver, path, {{"POINT (1 2)", c.style}}, c.options));
        const auto layer = ImportVectorFile(path);
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->GetAnnoteCount(), 1);
        EXPECT_EQ(layer->GetAnnote(0)->GetText(), kVectorFileChinese);
    }
    // The face name is text of the file too.
    const auto shp = ImportVectorFile(Path(QStringLiteral("gbk.shp")));
    ASSERT_TRUE(shp);
    EXPECT_EQ(shp->GetAnnote(0)->GetFaceName(), kVectorFileChinese);
    // The encoding settings held for the reads only.
    for (const char* key : {"SHAPE_ENCODING", "DXF_ENCODING", "GDAL_FILENAME_IS_UTF8"})
        EXPECT_EQ(CPLGetConfigOption(key, nullptr), nullptr) << key;
}

TEST_F(VectorFileImportTest, SourcesItCannotTakeAreRefusedWithTheirMessage)
{
    // Two shapefiles in one folder open as one source of two layers.
    const QString twoLayers = Path(QStringLiteral("pair"));
    ASSERT_TRUE(QDir().mkpath(twoLayers));
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", twoLayers + QStringLiteral("/a.shp"), {{"POINT (1 1)", ""}}));
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", twoLayers + QStringLiteral("/b.shp"), {{"POINT (2 2)", ""}}));
    const QString garbage = Path(QStringLiteral("noise.dxf"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no drawing\n");
    }
    // A picture opens, but holds no vector layer.
    const QString noLayer = Path(QStringLiteral("picture.tif"));
    {
        // The driver lookup relies on the drivers being registered, which the VectorFileWrite
        // calls above have done.
        zr::gdal::QuietErrors quiet;
        GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
            QFile::encodeName(noLayer).constData(), 2, 2, 1, GDT_Byte, nullptr));
        ASSERT_TRUE(ds);
    }
    struct Case {
        QString path;
        QString message;
    };
    const std::vector<Case> cases = {
        {Path(QStringLiteral("missing.shp")), QStringLiteral("Failed to open the file")},
        {garbage, QStringLiteral("Failed to open the file")},
        {twoLayers, QStringLiteral("The file has multiple layers and cannot be processed!")},
        {noLayer, QStringLiteral("The file has no layer and cannot be processed!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Otherwise the text of the row before could pass for this one: the first two rows expect
        // the same message.
        zr::items::ClearLastMessage();
        EXPECT_FALSE(ImportVectorFile(c.path));
        EXPECT_EQ(zr::items::LastMessage(), c.message);
    }
    // The same refusal in the other language. Nothing is set back here, because SetUp selects
    // language 1 for the next test.
    zr::SetLanguage(0);
    zr::items::ClearLastMessage();
    EXPECT_FALSE(ImportVectorFile(twoLayers));
    EXPECT_EQ(zr::items::LastMessage(), QString::fromUtf8("文件包含多个图层，无法处理！"));
}

TEST_F(VectorFileImportTest, FeaturesWithoutGeometryGiveNoLayerAndNoMessage)
{
    const QString path = Path(QStringLiteral("table.shp"));
    VectorFileWriteOptions options;
    // No shape has a geometry to take the type from, so it is given.
    options.layerType = wkbPoint;
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", path, {{"", "LABEL(t:\"A\")"}, {"", ""}}, options));
    // Differs from the label without text above, where a geometry is present and an empty layer is
    // returned. A source with nothing to show counts as no error, so the message stays empty.
    EXPECT_FALSE(ImportVectorFile(path));
    EXPECT_TRUE(zr::items::LastMessage().isEmpty());
}

// Curved shapes come in their linear form; what no map feature can hold is
// left out and counted in one message, and the rest still makes the layer.
TEST_F(VectorFileImportTest, CurvesAreLinearisedAndTheRestIsCounted)
{
    // GeoPackage can store curves and mixed geometry kinds in one layer, which a shapefile cannot.
    const QString path = Path(QStringLiteral("mixed.gpkg"));
    ASSERT_TRUE(VectorFileWrite("GPKG", path,
                                {{"CIRCULARSTRING (0 0,1 1,2 0)", ""},
                                 {"CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (0 0,1 1,2 0),(2 0,0 0)))", ""},
                                 {"MULTIPOLYGON (EMPTY,((5 5,5 6,6 6,5 5)))", ""},
                                 {"GEOMETRYCOLLECTION (POINT (1 1),LINESTRING (0 0,1 1))", ""},
                                 {"POINT EMPTY", ""},
                                 {"LINESTRING (0 0,3 3)", ""}}));
    const auto layer = ImportVectorFile(path);
    ASSERT_TRUE(layer);
    // The arc and the last line. The line inside the collection is not among them, just as its
    // point is missing from the point count below.
    ASSERT_EQ(layer->GetCurveCount(), 2);
    const D2Polyline* arc = layer->GetCurve(0)->GetPart(0);
    // The arc is the upper half of a circle around (1, 0) with radius 1. More than its three
    // control points means it was really divided into chords; the ends must stay at x 0 and 2, and
    // no vertex may rise above y 1.
    ASSERT_GT(arc->GetCount(), 3);
    EXPECT_NEAR(arc->GetPoint(0)->x, 0.0, 1e-9);
    EXPECT_NEAR(arc->GetPoint(arc->GetCount() - 1)->x, 2.0, 1e-9);
    for (int i = 0; i < arc->GetCount(); ++i)
        EXPECT_LE(arc->GetPoint(i)->y, 1.0 + 1e-9);
    // The curved area and the one filled member of the multipolygon; its empty member gives no
    // polygon and does not cost the other.
    ASSERT_EQ(layer->GetPolygonCount(), 2);
    EXPECT_GT(layer->GetPolygon(0)->GetPart(0)->GetCount(), 4);
    EXPECT_DOUBLE_EQ(layer->GetPolygon(1)->GetPart(0)->GetPoint(0)->x, 5.0);
    EXPECT_EQ(layer->GetPointCount(), 0);
    const QString message = zr::items::LastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("2 features of "))) << message.toStdString();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
}

TEST_F(VectorFileImportTest, DamagedShapefileIsRefusedNamingTheFile)
{
    const QString path = Path(QStringLiteral("cut.shp"));
    std::vector<VectorFileShape> lines;
    // Twenty equal records of 152 bytes (8 of header, 144 for a one-part line of six points) after
    // the 100-byte file header make 3140 bytes.
    for (int i = 0; i < 20; ++i)
        lines.push_back({"LINESTRING (0 0,1 1,2 2,3 3,4 4,5 5)", ""});
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", path, lines));
    QFile shp(path);
    ASSERT_TRUE(shp.open(QIODevice::ReadWrite));
    // Half is 1570 bytes: nine records end at 1468 and the tenth is cut. The index and table files
    // beside it stay whole and still list twenty. The nine intact ones are not returned as a
    // partial layer.
    ASSERT_TRUE(shp.resize(shp.size() / 2));
    shp.close();
    EXPECT_FALSE(ImportVectorFile(path));
    EXPECT_TRUE(zr::items::LastMessage().contains(path)) << zr::items::LastMessage().toStdString();
}

// Stands in for a progress display: it writes down the calls an import makes and can ask it to
// stop at a chosen step.
class VectorFileRecordingSink : public zr::model::ProgressSink {
public:
    void Begin(int delayMs) override { begins.push_back(delayMs); }
    // The step is recorded before the cancel test, so the cancelling one is the last in the list
    // if the import obeys. False asks the caller to stop; once cancelled, the answer stays false.
    bool Step(qint64 step, qint64 total) override
    {
        steps.emplace_back(step, total);
        if (cancelAtStep >= 0 && step == cancelAtStep)
            cancelled = true;
        return !cancelled;
    }
    bool Cancelled() const override { return cancelled; }
    void End() override { ++ends; }
    void SetTitle(const QString& t) override { title = t; }

    std::vector<int> begins;
    std::vector<std::pair<qint64, qint64>> steps;
    // Has to equal a reported step exactly to take effect; -1 turns cancelling off.
    qint64 cancelAtStep = -1;
    bool cancelled = false;
    int ends = 0;
    QString title;
};

// Installs a sink for one block. The destructor also runs when a fatal check leaves the test
// early, so the global pointer does not outlive the sink on the stack. It resets to null and not
// to an earlier sink, so scopes must not be nested.
struct VectorFileSinkScope {
    explicit VectorFileSinkScope(zr::model::ProgressSink* sink) { zr::model::SetGlobalProgressSink(sink); }
    ~VectorFileSinkScope() { zr::model::SetGlobalProgressSink(nullptr); }
};

TEST_F(VectorFileImportTest, ProgressStepsEveryThousandFeaturesAndACancelGivesNoLayer)
{
    const QString path = Path(QStringLiteral("many.shp"));
    std::vector<VectorFileShape> points(2500, VectorFileShape{"POINT (1 2)", ""});
    points[10].wkt.clear(); // no geometry: not counted
    ASSERT_TRUE(VectorFileWrite("ESRI Shapefile", path, points));

    VectorFileRecordingSink sink;
    {
        VectorFileSinkScope scope(&sink);
        const auto layer = ImportVectorFile(path);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->GetPointCount(), 2499);
    }
    EXPECT_EQ(sink.begins, std::vector<int>{0});
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(sink.title, QStringLiteral("Import %1 File...").arg(path));
    // Two steps at zero open the run, one follows at each full thousand features, and 100 of 100
    // closes it. With 2499 features the thousands are 1000 and 2000. The total of 100000 is a
    // fixed figure and not the feature count.
    const std::vector<std::pair<qint64, qint64>> expected = {
        {0, 100000}, {0, 100000}, {1000, 100000}, {2000, 100000}, {100, 100}};
    EXPECT_EQ(sink.steps, expected);

    VectorFileRecordingSink cancelling;
    cancelling.cancelAtStep = 1000;
    {
        VectorFileSinkScope scope(&cancelling);
        // The features read up to then are given up: there is no partial layer.
        EXPECT_FALSE(ImportVectorFile(path));
    }
    // End is still called, so a display gets closed after a cancel too.
    EXPECT_EQ(cancelling.ends, 1);
    // No step follows the refused one, not even the closing 100 of 100.
    EXPECT_EQ(cancelling.steps.back(), (std::pair<qint64, qint64>{1000, 100000}));
    // A cancel is not reported as an error.
    EXPECT_TRUE(zr::items::LastMessage().isEmpty());
}

} // namespace
