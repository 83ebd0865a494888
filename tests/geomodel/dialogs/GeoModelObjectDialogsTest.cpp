// Pictures, grids and vector files put onto plans and sections.
#include "GeoModelDialogsTestSupport.h"
#include "TestSupport.h"

#include "geomodel/dialogs/CDlgGeoModelAddObject.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "geomodel/dialogs/GeoModelDialogs.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/gdal/ZrGdal.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>

#include <gdal.h>

using namespace zr::geomodel;
using zr::strata::C2DGMLayer;
using zr::strata::ZrGeoModelBase;
using gmdlgtest::ScriptedRun;

namespace gmobject {

// Writes the bytes unchanged, since the file is opened without the text flag, so the CR LF pairs
// and zero bytes in the tests reach the reader as given. The QFile destructor flushes and closes
// the file before the helper returns. A failed open leaves just this helper, as ASSERT does in a
// void function, so the calling test runs on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A model with the surface plan (active) and one section.
struct Fixture {
    // Holds the layers the two pointers below refer to. The fixture deletes neither of them, so
    // they are to be used just while the fixture lives.
    ZrGeoModelBase model;
    C2DGMLayer* plan = nullptr;
    C2DGMLayer* section = nullptr;
    Fixture()
    {
        // The tests rely on this range: the corners typed for the section, -300 and 200, lie
        // between the heights -500 and 500.
        model.Set3DBox({0, 10000, 0, 10000, -500, 500});
        section = model.AddSection(QStringLiteral("A-A'"), {{0, 0}, {100, 0}});
        // Added after the section. The first test expects the dialog's layer combo to start on
        // this plan, and the others leave the combo alone when they want the object to land here.
        plan = model.AddPlan(QStringLiteral("Surface"), 500);
    }
};

} // namespace gmobject

// GoogleTest builds a new object of this class for each test, so each test starts with its own
// scratch directory member and can reuse plain file names. The messages read through Messages()
// come from the base class.
class GeoModelObjectDialogsTest : public gmdlgtest::DialogTest {
protected:
    zrtest::ScratchDir m_dir;
};

TEST_F(GeoModelObjectDialogsTest, PictureIsPlacedByAWorldFileWrittenWithBlanksAndCrLf)
{
    gmobject::Fixture f;
    const QString png = m_dir.File(QStringLiteral("scan.png"));
    QImage image(10, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // Upper-left pixel centre (501, 3999), 2 units a pixel, as GIS tools write it.
    gmobject::WriteFile(m_dir.File(QStringLiteral("scan.pgw")), "  2.0\r\n0\r\n\t0.000\r\n -2.0 \r\n501\r\n 3999 \r\n");

    // The script has to be registered before the call that opens the dialog, because that call
    // runs the dialog to its end and the script is what fills it in and accepts it.
    ScriptedRun<CDlgGeoModelAddObject> run([&](CDlgGeoModelAddObject& d) {
        EXPECT_EQ(ChosenLayer(d.LayerCombo(), f.model), f.plan); // the active plan first
        d.PathEdit()->setText(png);
        // Called by hand so that the state of the corner fields can be checked before accepting.
        // The GeoTIFF test leaves the call out and still gets its placement from TryAccept alone.
        d.UpdatePlacement();
        EXPECT_FALSE(d.CornerEdit(0)->isEnabled());
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddPictureDlg(f.model, nullptr), 1);
    // An ASSERT, because the next line takes a reference to element 0 and an empty vector would
    // make that undefined behaviour.
    ASSERT_EQ(f.plan->objects.size(), 1u);
    const zr::strata::GMDrawObject& o = f.plan->objects[0];
    EXPECT_EQ(o.group, zr::strata::kObjectPicture);
    EXPECT_EQ(o.name, QStringLiteral("scan"));
    EXPECT_EQ(o.path, png);
    EXPECT_TRUE(o.hasCorners);
    // A world file gives the centre of the upper-left pixel, so the edges lie half a pixel further
    // out: left is 501 - 1 = 500 and top is 3999 + 1 = 4000. The 10 by 20 pixels of 2 units then
    // give right 500 + 20 = 520 and bottom 4000 - 40 = 3960.
    EXPECT_DOUBLE_EQ(o.left, 500);
    EXPECT_DOUBLE_EQ(o.right, 520);
    EXPECT_DOUBLE_EQ(o.top, 4000);
    EXPECT_DOUBLE_EQ(o.bottom, 3960);
}

TEST_F(GeoModelObjectDialogsTest, GeoTiffIsPlacedByItsOwnGeoreferencing)
{
    gmobject::Fixture f;
    const QString tif = m_dir.File(QStringLiteral("ortho.tif"));
    {
        // Has to come before the lookup by name, which finds a driver only once it is registered.
        zr::gdal::RegisterDrivers();
        GDALDriverH driver = GDALGetDriverByName("GTiff");
        ASSERT_NE(driver, nullptr);
        GDALDatasetH ds = GDALCreate(driver, tif.toUtf8().constData(), 4, 2, 1, GDT_Byte, nullptr);
        ASSERT_NE(ds, nullptr);
        // In GDAL's order: left edge, pixel width, a rotation term, top edge, a rotation term, and
        // the pixel height, negative because rows run downwards. The origin is the outer corner of
        // the first pixel and not its centre, so no half-pixel shift applies: 1000 + 4 * 5 = 1020
        // and 2000 - 2 * 5 = 1990.
        double gt[6] = {1000, 5, 0, 2000, 0, -5};
        ASSERT_EQ(GDALSetGeoTransform(ds, gt), CE_None);
        unsigned char pixels[8] = {0, 50, 100, 150, 200, 250, 30, 60};
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 4, 2, pixels, 4, 2, GDT_Byte, 0, 0), CE_None);
        // Closing writes out what GDAL still holds in its cache. The file has to be complete
        // before GeoreferencePicture and the dialog open it again.
        GDALClose(ds);
    }
    GmPicturePlacement p;
    int w = 0, h = 0;
    // The reading function is tried alone first, so a failure here can be told from one in the
    // dialog. The size comes back in pixels through the optional pointers, which other tests leave
    // out.
    ASSERT_EQ(GeoreferencePicture(tif, p, &w, &h), GmGeorefStatus::Placed);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);

    ScriptedRun<CDlgGeoModelAddObject> run([&](CDlgGeoModelAddObject& d) {
        d.PathEdit()->setText(tif);
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddPictureDlg(f.model, nullptr), 1);
    ASSERT_EQ(f.plan->objects.size(), 1u);
    const zr::strata::GMDrawObject& o = f.plan->objects[0];
    EXPECT_DOUBLE_EQ(o.left, 1000);
    EXPECT_DOUBLE_EQ(o.right, 1020);
    EXPECT_DOUBLE_EQ(o.bottom, 1990);
    EXPECT_DOUBLE_EQ(o.top, 2000);
}

TEST_F(GeoModelObjectDialogsTest, PictureWithoutGeoreferencingOrOnASectionTakesTheCornersTyped)
{
    gmobject::Fixture f;
    const QString png = m_dir.File(QStringLiteral("sketch.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    {
        // No corners typed: refused, naming the control; nothing added.
        CDlgGeoModelAddObject dlg(f.model, CDlgGeoModelAddObject::Kind::Picture);
        dlg.PathEdit()->setText(png);
        dlg.UpdatePlacement();
        EXPECT_TRUE(dlg.CornerEdit(0)->isEnabled());
        EXPECT_FALSE(dlg.TryAccept());
        // Exactly one message, although all four corners are empty: the check stops at the first
        // one, Left. The ASSERT also guards front(), which needs a non-empty list.
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages().front().contains(QStringLiteral("Left"))) << Messages().front().toStdString();
        EXPECT_TRUE(f.plan->objects.empty());
    }
    ScriptedRun<CDlgGeoModelAddObject> run([&](CDlgGeoModelAddObject& d) {
        // The combo carries the layer's id as item data, so the section is looked up by id and not
        // by its position or caption.
        d.LayerCombo()->setCurrentIndex(d.LayerCombo()->findData(f.section->id));
        d.PathEdit()->setText(png);
        // The corner fields run left, bottom, right, top, as the expectations at the end of the
        // test show. Any change of that order in the dialog would swap the stored edges.
        const char* corners[4] = {"10", "-300", "90", "200"};
        for (int i = 0; i < 4; ++i)
            d.CornerEdit(i)->setText(QString::fromLatin1(corners[i]));
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddPictureDlg(f.model, nullptr), 1);
    EXPECT_TRUE(f.plan->objects.empty());
    ASSERT_EQ(f.section->objects.size(), 1u);
    const zr::strata::GMDrawObject& o = f.section->objects[0];
    EXPECT_EQ(o.left, 10);
    EXPECT_EQ(o.bottom, -300);
    EXPECT_EQ(o.right, 90);
    EXPECT_EQ(o.top, 200);
}

TEST_F(GeoModelObjectDialogsTest, AWorldFileWithoutFiniteEdgesPlacesNothingAndTheCornersAreTyped)
{
    // Each file holds six numbers for a 5 by 5 picture, and a double ends near 1.797e308. In
    // "shift" the left edge would be -1.5e308 - 0.75e308 = -2.25e308, beyond that limit. In "tall"
    // the top, 1.75e308, still fits, but five rows of 1.5e308 do not. In "flat" a width of 5e-320
    // is lost when added to 1e10, so the picture would have no width.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"huge", "1e308\n0\n0\n-1e308\n1e308\n1e308\n"},    // the far edges overflow
        {"wide", "1e308\n0\n0\n-2\n0\n0\n"},                  // 5 pixels of 1e308
        {"tall", "2\n0\n0\n-1.5e308\n101\n1e308\n"},          // the bottom edge overflows
        {"shift", "1.5e308\n0\n0\n-2\n-1.5e308\n199\n"},       // the half-pixel shift overflows
        {"flat", "1e-320\n0\n0\n-2\n1e10\n199\n"},            // left and right the same number
        {"nan", "2\n0\n0\n-2\nnan\n199\n"},
        {"inf", "2\n0\n0\n-2\n101\ninf\n"},
    };
    // A new model for each case, so an object wrongly added by one case cannot make the next ones
    // fail. The name of the case is streamed into the checks to tell which row broke.
    for (const auto& c : cases) {
        gmobject::Fixture f;
        const QString picture = m_dir.File(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(picture)) << c.name;
        gmobject::WriteFile(m_dir.File(QString::fromLatin1(c.name) + QStringLiteral(".pgw")), c.text);
        GmPicturePlacement p;
        EXPECT_EQ(GeoreferencePicture(picture, p), GmGeorefStatus::None) << c.name;

        // The dialog asks for the corners and takes nothing from the world file.
        CDlgGeoModelAddObject dlg(f.model, CDlgGeoModelAddObject::Kind::Picture);
        dlg.PathEdit()->setText(picture);
        dlg.UpdatePlacement();
        EXPECT_TRUE(dlg.CornerEdit(0)->isEnabled()) << c.name;
        EXPECT_FALSE(dlg.TryAccept()) << c.name;
        EXPECT_TRUE(f.plan->objects.empty()) << c.name;
    }
}

TEST_F(GeoModelObjectDialogsTest, GridHeaderIsCheckedBeforeTheGridIsAdded)
{
    gmobject::Fixture f;
    const QString good = m_dir.File(QStringLiteral("mag.grd"));
    // A text grid of 3 columns and 2 rows, followed by the x, y and value ranges and then the six
    // values.
    gmobject::WriteFile(good, "DSAA\r\n3 2\r\n0 20\r\n0 10\r\n1 6\r\n1 2 3\r\n4 5 6\r\n");
    const QString damaged = m_dir.File(QStringLiteral("cut.grd"));
    // The header claims 3000000 * 2000000 = 6e12 nodes and the file ends right after it. It must
    // be refused for what is missing, without making room for that many values first.
    gmobject::WriteFile(damaged, "DSAA\r\n3000000 2000000\r\n");
    {
        CDlgGeoModelAddObject dlg(f.model, CDlgGeoModelAddObject::Kind::Grid);
        dlg.PathEdit()->setText(damaged);
        EXPECT_FALSE(dlg.TryAccept());
        ASSERT_EQ(Messages().size(), 1);
        // The message has to name the file by its full path, so the user can tell which one was
        // refused.
        EXPECT_TRUE(Messages().front().contains(damaged)) << Messages().front().toStdString();
        EXPECT_TRUE(f.plan->objects.empty());
    }
    ScriptedRun<CDlgGeoModelAddObject> run([&](CDlgGeoModelAddObject& d) {
        d.PathEdit()->setText(good);
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddGridDlg(f.model, nullptr), 1);
    ASSERT_EQ(f.plan->objects.size(), 1u);
    EXPECT_EQ(f.plan->objects[0].group, zr::strata::kObjectGrid);
    EXPECT_EQ(f.plan->objects[0].name, QStringLiteral("mag"));
}

TEST_F(GeoModelObjectDialogsTest, VectorFilesAreToldApartByTagAndSuffix)
{
    // The table sets the start of the content against the suffix. "renamed.dat" begins like a text
    // export but goes on with zero bytes, so it counts as binary, while "old.wt" has no tag and is
    // known by its suffix alone. Tag and suffix are matched in either case, as in "points.WAT".
    // Literals with a zero byte need their length given, or QByteArray would stop at the first
    // zero.
    const struct {
        const char* name;
        QByteArray bytes;
        GmVectorKind kind;
    } cases[] = {
        {"faults.wal", "WMAP9021\r\n1\r\n0,0,1,1\r\n2\r\n10,20\r\n30,40\r\nend\r\n", GmVectorKind::MapGisText},
        {"points.WAT", "wmap9022\n0\n", GmVectorKind::MapGisText},
        {"lines.wl", QByteArray("WMAP`D22\0\x01\x02\x03\xff\xfe", 14), GmVectorKind::MapGisBinary},
        {"area.wp", QByteArray("\x57\x4d\x41\x50\x09\x00\x00\x00\x10\x00", 10), GmVectorKind::MapGisBinary},
        {"renamed.dat", QByteArray("WMAP9021\0\0\0\x01", 12), GmVectorKind::MapGisBinary},
        {"old.wt", QByteArray("\x00\x01\x02\x03", 4), GmVectorKind::MapGisBinary},
        {"roads.geojson", "{\"type\":\"FeatureCollection\",\"features\":[]}", GmVectorKind::Ogr},
    };
    for (const auto& c : cases) {
        const QString path = m_dir.File(QString::fromLatin1(c.name));
        gmobject::WriteFile(path, c.bytes);
        EXPECT_EQ(ClassifyVectorFile(path), c.kind) << c.name;
        // The layer reads a file the way the dialog added it.
        EXPECT_EQ(zr::strata::GmIsMapGisText(path), c.kind == GmVectorKind::MapGisText) << c.name;
    }
}

TEST_F(GeoModelObjectDialogsTest, NativeMapGisFileIsRefusedAndATextExportIsAdded)
{
    gmobject::Fixture f;
    const QString binary = m_dir.File(QStringLiteral("geology.wl"));
    gmobject::WriteFile(binary, QByteArray("WMAP`D22\0\x01\x02\x03\xff\xfe\0\0", 16));
    {
        CDlgGeoModelAddObject dlg(f.model, CDlgGeoModelAddObject::Kind::Vector);
        dlg.PathEdit()->setText(binary);
        EXPECT_FALSE(dlg.TryAccept());
        // The whole list is compared, so a second message would fail the test as well as a
        // different wording.
        EXPECT_EQ(Messages(), QStringList{QStringLiteral(
                                  "This MapGIS file format cannot be read: convert it to Shapefile, GeoJSON or DXF.")});
        EXPECT_TRUE(f.plan->objects.empty());
    }
    const QString text = m_dir.File(QStringLiteral("geology.wal"));
    // The blank after the comma in "30.5, -40" and the CR LF line ends are part of what the reader
    // has to accept.
    gmobject::WriteFile(text, "WMAP9021\r\n2\r\n7,8,1,0.5\r\n2\r\n10,20\r\n30.5, -40\r\nend\r\n");
    ScriptedRun<CDlgGeoModelAddObject> run([&](CDlgGeoModelAddObject& d) {
        d.PathEdit()->setText(text);
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddMapGisDlg(f.model, nullptr), 1);
    ASSERT_EQ(f.plan->objects.size(), 1u);
    EXPECT_EQ(f.plan->objects[0].group, zr::strata::kObjectVector);
    EXPECT_EQ(f.plan->objects[0].path, text);
}

TEST_F(GeoModelObjectDialogsTest, OgrVectorFileIsReadBeforeItIsAdded)
{
    gmobject::Fixture f;
    const QString json = m_dir.File(QStringLiteral("contacts.geojson"));
    gmobject::WriteFile(json, "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
                              "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[0,0],[10,10]]}}]}");
    const QString broken = m_dir.File(QStringLiteral("broken.geojson"));
    // Cut off in the middle of a key. The suffix still looks right, so the damage shows only when
    // the file is really opened and read.
    gmobject::WriteFile(broken, "{\"type\":\"FeatureCollection\",\"feat");
    {
        CDlgGeoModelAddObject dlg(f.model, CDlgGeoModelAddObject::Kind::Vector);
        dlg.PathEdit()->setText(broken);
        EXPECT_FALSE(dlg.TryAccept());
        EXPECT_TRUE(f.plan->objects.empty());
    }
    ScriptedRun<CDlgGeoModelAddObject> run([&](CDlgGeoModelAddObject& d) {
        d.PathEdit()->setText(json);
        d.TryAccept();
    });
    ASSERT_EQ(GeoModelAddMapGisDlg(f.model, nullptr), 1);
    ASSERT_EQ(f.plan->objects.size(), 1u);
    EXPECT_EQ(f.plan->objects[0].name, QStringLiteral("contacts"));
}

TEST_F(GeoModelObjectDialogsTest, WorldFilesAreFoundByTheirUsualNamesAndReadAsOtherToolsWriteThem)
{
    // For a 5 by 5 picture: left 101 - 1 = 100, top 199 + 1 = 200, right 100 + 5 * 2 = 110 and
    // bottom 200 - 5 * 2 = 190. The placed cases all expect these edges, however the numbers are
    // separated.
    const QByteArray six = "2\n0\n0\n-2\n101\n199\n";
    // Each row has its own base name, so a world file written for one picture cannot be picked up
    // for another. "d.JGW" next to "d.jpg" asks for a search that ignores case, also where file
    // names are case-sensitive.
    const struct {
        const char* picture;
        const char* world;
        QByteArray text;
        bool placed;
    } cases[] = {
        {"a.tif", "a.tfw", six, true},
        {"b.tif", "b.tifw", six, true},
        {"c.tif", "c.wld", six, true},
        {"d.jpg", "d.JGW", six, true},
        {"e.png", "e.pgw", "2 0 0 -2 101 199", true},        // one line, blanks
        {"f.png", "f.pgw", "2\t0\t0\t-2\t101\t199\r\n", true}, // tabs
        {"g.png", "g.pgw", "2\n0\n0\n-2\n101\n", false},      // five numbers
        {"h.png", "h.pgw", "2\n0\n0\n-2\n101\nx\n", false},   // not a number
        {"i.png", "i.txt", six, false},                       // no world file name
    };
    for (const auto& c : cases) {
        const QString picture = m_dir.File(QString::fromLatin1(c.picture));
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(picture)) << c.picture;
        gmobject::WriteFile(m_dir.File(QString::fromLatin1(c.world)), c.text);
        GmPicturePlacement p;
        const GmGeorefStatus status = GeoreferencePicture(picture, p);
        // The rows that are not placed only require a status other than Placed. The placement is
        // then left unchecked, because its values mean nothing without that status.
        EXPECT_EQ(status == GmGeorefStatus::Placed, c.placed) << c.picture;
        if (c.placed) {
            EXPECT_DOUBLE_EQ(p.left, 100) << c.picture;
            EXPECT_DOUBLE_EQ(p.top, 200) << c.picture;
            EXPECT_DOUBLE_EQ(p.right, 110) << c.picture;
            EXPECT_DOUBLE_EQ(p.bottom, 190) << c.picture;
        }
    }
    // A rotated world file is not taken for an upright placement.
    const QString rotated = m_dir.File(QStringLiteral("r.png"));
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(rotated));
    // The second and third numbers, 0.5 each, are the rotation terms. The answer is Rotated and
    // not None, so a caller can tell a picture that is turned from one with no position.
    gmobject::WriteFile(m_dir.File(QStringLiteral("r.pgw")), "2\n0.5\n0.5\n-2\n101\n199\n");
    GmPicturePlacement p;
    EXPECT_EQ(GeoreferencePicture(rotated, p), GmGeorefStatus::Rotated);
}
