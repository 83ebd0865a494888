// The range a grid gives for a new map: its node extent read from the header
// of grids written by GDAL's drivers and by our own writer, the refusal of
// cut-short and lying headers, and the dialog's choice, messages and
// remembered folder.
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "libs/raster/image/GridProperty.h"
#include "map/dialogs/newmap/gridrange/CDlgGetRangeFromGrid.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gdal.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using zr::model::D2DBox;

// Describes the one grid that the tests write in several formats and read back. Its nodes run from
// x = 500 to 500 + 99 * 10 = 1490 and from y = 200 to 200 + 4 * 10 = 240. The header tests call
// ReadGridNodeExtent directly on whole, cut and altered files; the dialog tests go through Apply,
// which also looks for the coordinate system and remembers the folder in an ini file. Unequal
// column and row counts make swapped axes show.
constexpr int kCols = 100;
constexpr int kRows = 5;
constexpr double kOriginX = 500.0;
constexpr double kOriginY = 200.0;
constexpr double kCell = 10.0;

// A grid of nodes at x = 500 + 10 c, y = 200 + 10 k written by a GDAL driver
// (pixel centres on the nodes, as GDAL maps these formats).
bool WriteWithGdal(const char* driverName, const QString& path)
{
    GDALAllRegister();
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDriverH out = GDALGetDriverByName(driverName);
    // A GDAL build without the driver makes the calling test fail instead of skipping the format.
    if (!mem || !out)
        return false;
    // The grid is built in memory first because the text drivers can only copy an existing
    // dataset, not create an empty one to fill.
    GDALDatasetH ds = GDALCreate(mem, "", kCols, kRows, 1, GDT_Float32, nullptr);
    // GDAL places the outer corner of the top left pixel, half a cell from the node: x = 500 - 5 =
    // 495 and y = 200 + 4.5 * 10 = 245. The negative row step makes the first row the
    // northernmost, with its centres at y = 240.
    double gt[6] = {kOriginX - kCell / 2, kCell, 0.0, kOriginY + (kRows - 0.5) * kCell, 0.0, -kCell};
    GDALSetGeoTransform(ds, gt);
    std::vector<float> values(size_t(kCols) * kRows);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 97);
    CPLErr err = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, kCols, kRows, values.data(), kCols, kRows,
                              GDT_Float32, 0, 0);
    // FALSE allows a copy that is not exact, so a driver may adapt what its format cannot hold.
    GDALDatasetH copy = GDALCreateCopy(out, path.toUtf8().constData(), ds, FALSE, nullptr, nullptr, nullptr);
    const bool ok = err == CE_None && copy != nullptr;
    // Closing writes out what is still buffered; the file must not be read before this.
    if (copy)
        GDALClose(copy);
    GDALClose(ds);
    return ok;
}

bool WriteNative(const QString& path)
{
    // Here the origin is the lowest node itself, with no half-cell shift, so the extent is the
    // same as for the GDAL files.
    zr::GridGeometry g{kCols, kRows, kOriginX, kOriginY, kCell, kCell};
    std::vector<double> values(size_t(kCols) * kRows, 1.0);
    return zr::WriteNativeGrid(path, g, values);
}

bool WriteGrid(const char* kind, const QString& path)
{
    // Wrapped in QByteArray to compare the text and not the pointers. Any other kind is taken as a
    // GDAL driver name.
    return QByteArray(kind) == "native" ? WriteNative(path) : WriteWithGdal(kind, path);
}

class GridRangeKinds : public testing::TestWithParam<const char*> {};

TEST_P(GridRangeKinds, HeaderGivesTheNodeExtentOfEveryNodeRead)
{
    zrtest::ScratchDir dir;
    // Every format gets the same file name, so the extension cannot tell the reader which one it
    // has.
    const QString path = dir.File(QStringLiteral("g.grd"));
    ASSERT_TRUE(WriteGrid(GetParam(), path));

    D2DBox extent;
    QString message;
    ASSERT_TRUE(zr::gridplace::ReadGridNodeExtent(path, extent, message)) << message.toStdString();
    EXPECT_DOUBLE_EQ(extent.xmin, 500.0);
    EXPECT_DOUBLE_EQ(extent.xmax, 1490.0);
    EXPECT_DOUBLE_EQ(extent.ymin, 200.0);
    EXPECT_DOUBLE_EQ(extent.ymax, 240.0);

    // The same as loading every node.
    zr::GridRaster grid;
    ASSERT_TRUE(zr::ReadGridFile(path, grid).Ok());
    EXPECT_DOUBLE_EQ(grid.geometry.NodeX(0), extent.xmin);
    EXPECT_DOUBLE_EQ(grid.geometry.NodeX(grid.geometry.columns - 1), extent.xmax);
    // Rows are held from the top down: row 0 is ymax and the last row ymin.
    EXPECT_DOUBLE_EQ(grid.geometry.RowY(grid.geometry.rows - 1), extent.ymin);
    EXPECT_DOUBLE_EQ(grid.geometry.RowY(0), extent.ymax);
}

INSTANTIATE_TEST_SUITE_P(Writers, GridRangeKinds, testing::Values("GSAG", "GSBG", "GS7BG", "AAIGrid", "native"));

TEST(GridRangeHeader, CutShortGridsAreRefusedWithTheReadersMessage)
{
    for (const char* kind : {"GSBG", "GS7BG", "native", "GSAG"}) {
        SCOPED_TRACE(kind);
        zrtest::ScratchDir dir;
        const QString path = dir.File(QStringLiteral("cut.grd"));
        ASSERT_TRUE(WriteGrid(kind, path));
        QFile file(path);
        // Keeps the header and a tenth of the values.
        ASSERT_TRUE(file.resize(QByteArray(kind) == "GSAG" ? 200 : file.size() - file.size() * 9 / 10));

        // Starts with values no grid here has, so that a refused read which still wrote to the
        // extent would be noticed.
        D2DBox extent(1, 2, 3, 4);
        QString message;
        EXPECT_FALSE(zr::gridplace::ReadGridNodeExtent(path, extent, message));
        EXPECT_TRUE(message.contains(QStringLiteral("cut.grd"))) << message.toStdString();
        EXPECT_DOUBLE_EQ(extent.xmin, 1.0);  // untouched
        EXPECT_DOUBLE_EQ(extent.xmax, 2.0);
    }
}

TEST(GridRangeHeader, HugeCountsAreRefusedWithoutReadingOn)
{
    zrtest::ScratchDir dir;
    // A text grid claiming 2^31 - 1 squared nodes in a few bytes.
    const QString text = dir.File(QStringLiteral("lie.grd"));
    {
        // The inner block closes the file, and so writes it out, before it is read below.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each count still fits a 32-bit integer, but their product, about 4.6e18, does not. The
        // comparison with the file size has to be made in a wider type, and before memory is
        // reserved for the nodes.
        f.write("DSAA\n2147483647 2147483647\n0 1\n0 1\n0 1\n1 2 3\n");
    }
    // A binary grid whose counts say 32767 x 32767.
    const QString binary = dir.File(QStringLiteral("lie6.grd"));
    ASSERT_TRUE(WriteWithGdal("GSBG", binary));
    {
        QFile f(binary);
        // ReadWrite keeps the existing contents; WriteOnly alone would empty the file and lose the
        // rest of the header.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Skips the four-byte signature to reach the two 16-bit counts. They are stored low byte
        // first, so ff 7f reads as 0x7fff = 32767, while the file still holds only 100 x 5 values.
        f.seek(4);
        const char counts[4] = {char(0xff), char(0x7f), char(0xff), char(0x7f)};
        f.write(counts, 4);
    }
    for (const QString& path : {text, binary}) {
        D2DBox extent;
        QString message;
        EXPECT_FALSE(zr::gridplace::ReadGridNodeExtent(path, extent, message));
        EXPECT_TRUE(message.contains(QStringLiteral("than the file holds"))) << message.toStdString();
    }
}

TEST(GridRangeHeader, NotAGridAndAMissingFileSayWhy)
{
    zrtest::ScratchDir dir;
    const QString junk = dir.File(QStringLiteral("junk.grd"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello world\n");
    }
    D2DBox extent;
    QString message;
    EXPECT_FALSE(zr::gridplace::ReadGridNodeExtent(junk, extent, message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(zr::gridplace::ReadGridNodeExtent(dir.File(QStringLiteral("none.grd")), extent, message));
    EXPECT_FALSE(message.isEmpty());
}

// ---- the dialog ----

class GetRangeFromGridDialog : public testing::Test {
protected:
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir project;
    // Ends with a separator, as the folder passed to the dialog does in all these tests.
    QString ProjectFolder() const { return project.Path() + u'/'; }
    QString Ini() const { return project.File(QStringLiteral("Map.ini")); }
};

TEST_F(GetRangeFromGridDialog, ListedGridGivesRangeAndCoordinateSystem)
{
    QDir(project.Path()).mkpath(QStringLiteral("Grids"));
    const QString grid = project.File(QStringLiteral("Grids/mag.grd"));
    ASSERT_TRUE(WriteNative(grid));
    GridProperty property;
    property.coordSystemName = QStringLiteral("WGS 84 / UTM zone 50N");
    property.projParams = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    // The coordinate system is not taken from the grid but from a property file whose path is
    // derived from the grid's. Its folder may not exist yet, hence the mkpath.
    const QString propertyPath = CmImage::CreatePropertyFilePath(grid);
    QDir().mkpath(QFileInfo(propertyPath).absolutePath());
    ASSERT_TRUE(WriteGridProperty(propertyPath, property).ok);

    // The file other.grd is never written, yet it is listed: filling the list does not check that
    // files exist. It also puts the wanted grid at index 1, so a dialog that took the first entry
    // would fail.
    zr::mapdlg::CDlgGetRangeFromGrid dlg(QStringList{project.File(QStringLiteral("other.grd")), grid}, Ini(),
                                         ProjectFolder());
    ASSERT_EQ(dlg.GridCombo()->count(), 2);
    EXPECT_EQ(dlg.GridCombo()->itemText(1), QStringLiteral("mag.grd"));
    dlg.SelectListedGrid(1);
    EXPECT_EQ(dlg.FileName(), QStringLiteral("mag.grd"));
    ASSERT_TRUE(dlg.Apply()) << dlg.LastMessage().toStdString();
    ASSERT_TRUE(dlg.HasRange());
    EXPECT_DOUBLE_EQ(dlg.GetRange().xmin, 500.0);
    EXPECT_DOUBLE_EQ(dlg.GetRange().xmax, 1490.0);
    EXPECT_EQ(dlg.CoordinateSystemName(), property.coordSystemName);
    EXPECT_EQ(dlg.Proj4(), property.projParams);

    // Remembered below the project folder, and read back the next time.
    zr::ZrIniFile ini;
    ASSERT_TRUE(ini.Load(Ini()));
    EXPECT_EQ(ini.GetString(QStringLiteral("RANGEFROMGRID"), QStringLiteral("FileName")), QStringLiteral("mag.grd"));
    // The folder is stored relative to the project, so it does not begin with the project's path.
    EXPECT_FALSE(ini.GetString(QStringLiteral("RANGEFROMGRID"), QStringLiteral("FileDir")).startsWith(project.Path()));
    // The second dialog gets an empty list, so the name and folder it shows can only come from the
    // ini file.
    zr::mapdlg::CDlgGetRangeFromGrid again(QStringList{}, Ini(), ProjectFolder());
    EXPECT_EQ(again.GridCombo()->currentText(), QStringLiteral("mag.grd"));
    EXPECT_TRUE(zr::gridplace::SameFile(again.GridPath(), grid));
}

TEST_F(GetRangeFromGridDialog, ListedGridThenTypedNameKeepsTheListedFolder)
{
    QDir(project.Path()).mkpath(QStringLiteral("Grids"));
    const QString listed = project.File(QStringLiteral("Grids/a.grd"));
    const QString typed = project.File(QStringLiteral("Grids/b.grd"));
    ASSERT_TRUE(WriteNative(listed));
    ASSERT_TRUE(WriteNative(typed));
    zr::mapdlg::CDlgGetRangeFromGrid dlg(QStringList{listed}, Ini(), ProjectFolder());
    dlg.SelectListedGrid(0);
    // Only the bare name is typed. It must be joined to the folder of the grid selected before,
    // giving Grids/b.grd; the project folder itself has no such file.
    dlg.GridCombo()->setEditText(QStringLiteral("b.grd"));
    ASSERT_TRUE(dlg.Apply());
    EXPECT_TRUE(zr::gridplace::SameFile(dlg.GridPath(), typed));
    EXPECT_TRUE(dlg.CoordinateSystemName().isEmpty());  // no property file
}

TEST_F(GetRangeFromGridDialog, MissingFileKeepsTheDialogAndStoresNothing)
{
    zr::mapdlg::CDlgGetRangeFromGrid dlg(QStringList{}, Ini(), ProjectFolder());
    dlg.GridCombo()->setEditText(QStringLiteral("none.grd"));
    EXPECT_FALSE(dlg.Apply());
    EXPECT_EQ(dlg.LastMessage(), QStringLiteral("Grid none.grd file does not exist!"));
    // Neither opening the dialog nor a refused Apply may create the ini file.
    EXPECT_FALSE(QFile::exists(Ini()));
}

TEST_F(GetRangeFromGridDialog, UnreadableGridClosesWithAnEmptyRangeAndTheMessage)
{
    const QString grid = project.File(QStringLiteral("cut.grd"));
    ASSERT_TRUE(WriteNative(grid));
    QFile(grid).resize(100);
    zr::mapdlg::CDlgGetRangeFromGrid dlg(QStringList{}, Ini(), ProjectFolder());
    dlg.SetChosenFile(grid);
    // Unlike a missing file, an unreadable one lets the dialog close: Apply returns true without a
    // range. A caller therefore has to ask HasRange and not rely on the result alone.
    EXPECT_TRUE(dlg.Apply());
    EXPECT_FALSE(dlg.HasRange());
    EXPECT_TRUE(dlg.LastMessage().contains(QStringLiteral("cut.grd")));
}

// A stored folder below the project reads against the project folder; an
// absolute one, or one outside, is used as it is.
TEST_F(GetRangeFromGridDialog, StoredFoldersReadAgainstTheProjectFolder)
{
    zrtest::ScratchDir elsewhere;
    struct Case {
        QString stored;
        QString folder; // expected, with its trailing separator
    };
    // The first two cases differ only in the trailing separator and must give the same folder. An
    // empty stored folder means the project folder itself.
    const Case cases[] = {
        {QStringLiteral("Grids"), ProjectFolder() + QStringLiteral("Grids/")},
        {QStringLiteral("Grids/"), ProjectFolder() + QStringLiteral("Grids/")},
        {elsewhere.Path(), elsewhere.Path() + u'/'},
        {QString(), ProjectFolder()},
    };
    for (const Case& c : cases) {
        zr::ZrIniFile ini;
        ini.SetString(QStringLiteral("RANGEFROMGRID"), QStringLiteral("FileName"), QStringLiteral("g.grd"));
        ini.SetString(QStringLiteral("RANGEFROMGRID"), QStringLiteral("FileDir"), c.stored);
        // Saved before the dialog is constructed, because the constructor reads the stored name
        // and folder. Each round replaces the file of the one before.
        ASSERT_TRUE(ini.SaveAs(Ini()));
        zr::mapdlg::CDlgGetRangeFromGrid dlg(QStringList{}, Ini(), ProjectFolder());
        // cleanPath drops trailing separators, so only the folder itself is compared.
        EXPECT_EQ(QDir::cleanPath(dlg.Folder()), QDir::cleanPath(c.folder)) << c.stored.toStdString();
        EXPECT_EQ(dlg.GridCombo()->currentText(), QStringLiteral("g.grd"));
    }
}

} // namespace
