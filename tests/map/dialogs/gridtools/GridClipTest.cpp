// Clipping a grid by another grid's outline, on small hand-built grids: a
// 5 x 4 clip grid against a 4 x 4 reference grid offset by half a cell, the
// same grid as both, covering and disjoint references; the output's corner
// and size; progress only over the reference grid's rows; a failed write
// leaves an existing output as it was. The dialog: its lists, remembered
// inputs, refused names, ".grd" and the output folder, the overwrite
// question; the view command opens the clipped grid.
// The frame test support expects GoogleTest to be declared before it.
#include <gtest/gtest.h>

#include "../open/OpenTestSupport.h"

#include "libs/raster/CGrdData.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/gridtools/CDlgGridMaskGrid.h"
#include "map/dialogs/gridtools/GridToolCommands.h"
#include "map/dialogs/gridtools/GridToolFiles.h"
#include "map/view/CDlgMapView.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "platform/ini/ZrIni.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using zr::gridtools::GridOutlineMode;
using zr::gridtools::GridToolResult;
using zr::gridtools::GridToolStatus;

namespace {

// Written as the null value of each sketched grid and expected again in the clipped output.
constexpr double kClipNull = 1.70141e38;

// A grid of `rows` strings from the north, one character per column: '.'
// a null node, anything else a node of value 100 + 10 * (row from the
// south) + column.
struct GridClipSketch {
    // Position of the south-west node, which is the first character of the last string.
    double x0 = 0.0;
    double y0 = 0.0;
    double cell = 10.0;
    std::vector<std::string> rows;
};

// The value tells where a node came from: column 3 in the second row from the south is 100 + 10 +
// 3 = 113. This stays unambiguous up to ten columns.
double GridClipNodeValue(int column, int southRow) { return 100.0 + 10.0 * southRow + column; }

// Writes a sketch as a grid file. There must be at least one string, and the first one sets the
// column count, so the others must be as long.
void GridClipWrite(const QString& path, const GridClipSketch& s)
{
    zr::GridGeometry g;
    g.columns = int(s.rows.front().size());
    g.rows = int(s.rows.size());
    g.originX = s.x0;
    g.originY = s.y0;
    g.cellWidth = s.cell;
    g.cellHeight = s.cell;
    g.nullValue = kClipNull;
    std::vector<double> values;
    // Values go in from the north row down, while node values count rows from the south: in a grid
    // of 4 rows, r = 0 is south row 3 and starts with 130.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            values.push_back(s.rows[size_t(r)][size_t(c)] == '.' ? kClipNull : GridClipNodeValue(c, g.rows - 1 - r));
    QString error;
    ASSERT_TRUE(zr::WriteNativeGrid(path, g, values, &error)) << error.toStdString();
}

// The grid at `path` drawn the same way ('#' a node with a value, which
// must be the clip grid's value there: `clipX0`, `clipY0` place it).
struct GridClipRead {
    zr::GridGeometry geometry;
    std::vector<std::string> rows;
    // Stays true for a grid of nulls alone, so it has to be read together with the rows.
    bool valuesMatch = true;
};

GridClipRead GridClipReadBack(const QString& path, double clipX0 = 0.0, double clipY0 = 0.0, double cell = 10.0)
{
    GridClipRead out;
    zr::GridRaster raster;
    const zr::GridReadResult read = zr::ReadGridFile(path, raster);
    EXPECT_TRUE(read.Ok()) << read.Message().toStdString();
    out.geometry = raster.geometry;
    // How many nodes the output's corner lies east and north of the clip grid's corner: an origin
    // of 110 against 100 with cells of 10 gives 1. Rounding absorbs small errors of the division.
    const int dc = int(std::lround((raster.geometry.originX - clipX0) / cell));
    const int dk = int(std::lround((raster.geometry.originY - clipY0) / cell));
    for (int r = 0; r < raster.geometry.rows; ++r) {
        std::string line;
        for (int c = 0; c < raster.geometry.columns; ++c) {
            const double v = raster.Row(r)[size_t(c)];
            // Null is recognised within a tolerance and not by equality.
            if (std::fabs(v - raster.geometry.nullValue) < zr::kGridNullTolerance) {
                line += '.';
                continue;
            }
            line += '#';
            // Compared exactly, since clipping must copy values and not interpolate them. With dk
            // = 1 and three output rows, r = 0 is south row 1 + 3 - 1 - 0 = 3 of the clip grid.
            if (v != GridClipNodeValue(dc + c, dk + raster.geometry.rows - 1 - r))
                out.valuesMatch = false;
        }
        out.rows.push_back(line);
    }
    return out;
}

// The clip grid: 5 x 4 nodes 10 apart from (0, 0).
const GridClipSketch kGridClipGrid{0, 0, 10, {"#####", "#####", "#####", "#####"}};

// Makes a folder refuse new files (for a user the permissions bind, else
// through the immutable flag); false when neither works here.
bool GridClipLockFolder(const QString& folder, bool lock)
{
    const QByteArray native = QFile::encodeName(folder);
    // The immutable flag has to be cleared before the permissions, because an immutable folder
    // refuses to have those changed. Unlocking a folder that was not locked does no harm.
    if (!lock) {
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            int flags = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return true;
    }
    // Tries to create a file and judges by the outcome, as permission bits do not bind the
    // superuser. The probe is removed again, so the folder's contents stay as they were.
    const auto refuses = [&] {
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.close();
        probe.remove();
        return false;
    };
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (refuses())
        return true;
    // Reached when the missing write permission did not help. The flag is set through an open
    // descriptor of the folder, and needs both the privilege and a file system that supports it.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // The present flags are read first so that the others are kept when the new one is added.
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
    // The probe decides here too, so it does not matter which of the calls above failed. On false
    // the permissions are still reduced, and the caller has to unlock in that case as well.
    return refuses();
}

class GridClipOutline : public ::testing::Test {
protected:
    // Messages are compared as English text, so the language is fixed here and the former one put
    // back in TearDown.
    void SetUp() override
    {
        oldLanguage = zr::GetLanguage();
        zr::SetLanguage(1);
        clip = dir.File(QStringLiteral("clip.grd"));
        GridClipWrite(clip, kGridClipGrid);
    }
    void TearDown() override { zr::SetLanguage(oldLanguage); }
    // Each call overwrites the same file, so a test has one such reference at a time.
    QString Reference(const GridClipSketch& s)
    {
        const QString path = dir.File(QStringLiteral("reference.grd"));
        GridClipWrite(path, s);
        return path;
    }

    int oldLanguage = 1;
    zrtest::ScratchDir dir;
    QString clip;
};

// The reference grid 4 x 4 from (5, 5): clip nodes at x 0 and y 0 lie
// outside it; x 10, 20, 30 take its columns 1, 2, 3 (the node half way
// between two goes east); x 40 would take column 4, which it lacks.
TEST_F(GridClipOutline, KeptCellsCornerAndSizeFollowTheNearestReferenceNode)
{
    struct Case {
        const char* name;
        std::vector<std::string> reference;
        GridOutlineMode mode;
        // The south-west node expected for the output, which moves when outer rows or columns are
        // cropped.
        double x0, y0;
        std::vector<std::string> kept;
    };
    // In the second case clip columns x 10 and 20 take reference columns 1 and 2, while x 30 takes
    // the null column 3 and is cropped. Row y 10 takes the reference's second row from the south,
    // "#.#.", whose columns 1 and 2 read ".#". External keeps the opposite nodes, including those
    // outside the reference.
    const Case cases[] = {
        {"all valid, internal", {"####", "####", "####", "####"}, GridOutlineMode::Internal, 10, 10,
         {"###", "###", "###"}},
        {"east column and one node null, internal", {"###.", "###.", "#.#.", "###."}, GridOutlineMode::Internal, 10,
         10, {"##", "##", ".#"}},
        {"all valid, external", {"####", "####", "####", "####"}, GridOutlineMode::External, 0, 0,
         {"#...#", "#...#", "#...#", "#####"}},
        {"north rows null, external", {"....", "....", "####", "####"}, GridOutlineMode::External, 0, 0,
         {"#####", "#####", "#...#", "#####"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.File(QStringLiteral("out.grd"));
        // Removes the previous case's output, which could otherwise be read as the result of this
        // one.
        QFile::remove(out);
        const GridToolResult r =
            zr::gridtools::ClipGridByGridOutline(Reference({5, 5, 10, c.reference}), clip, out, c.mode);
        ASSERT_TRUE(r.Ok()) << r.message.toStdString();
        const GridClipRead back = GridClipReadBack(out);
        EXPECT_EQ(back.rows, c.kept);
        EXPECT_TRUE(back.valuesMatch);
        EXPECT_DOUBLE_EQ(back.geometry.originX, c.x0);
        EXPECT_DOUBLE_EQ(back.geometry.originY, c.y0);
        EXPECT_DOUBLE_EQ(back.geometry.cellWidth, 10.0);
        EXPECT_DOUBLE_EQ(back.geometry.cellHeight, 10.0);
        EXPECT_DOUBLE_EQ(back.geometry.nullValue, kClipNull);
    }
}

TEST_F(GridClipOutline, SameGridInternalCropsToItsValidCells)
{
    const QString holed = dir.File(QStringLiteral("holed.grd"));
    // The valid cells span columns 1 to 4 and the three middle rows, so the corner moves from
    // (100, 200) to (110, 210). The hole lies inside that span and stays as a null node.
    GridClipWrite(holed, {100, 200, 10, {".....", ".####", ".#.##", ".####", "....."}});
    const QString out = dir.File(QStringLiteral("same.grd"));
    ASSERT_TRUE(zr::gridtools::ClipGridByGridOutline(holed, holed, out, GridOutlineMode::Internal).Ok());
    // The grid's own corner is passed so that the values are compared with the right nodes, one
    // column and one row in.
    const GridClipRead back = GridClipReadBack(out, 100, 200);
    EXPECT_EQ(back.rows, (std::vector<std::string>{"####", "#.##", "####"}));
    EXPECT_TRUE(back.valuesMatch);
    EXPECT_DOUBLE_EQ(back.geometry.originX, 110.0);
    EXPECT_DOUBLE_EQ(back.geometry.originY, 210.0);
}

TEST_F(GridClipOutline, NothingKeptIsEmptyAndDisjointExternalKeepsTheWholeGrid)
{
    // Nine nodes from -20 reach to 60 both ways and so enclose the clip grid's 0 to 40 by 0 to 30.
    const GridClipSketch covering{-20, -20, 10, std::vector<std::string>(9, "#########")};
    const GridClipSketch disjoint{1000, 1000, 10, {"####", "####", "####", "####"}};
    struct Case {
        const char* name;
        GridClipSketch reference;
        GridOutlineMode mode;
    };
    const Case empty[] = {
        {"covering, external", covering, GridOutlineMode::External},
        {"disjoint, internal", disjoint, GridOutlineMode::Internal},
        {"all null, internal", {5, 5, 10, {"....", "....", "....", "...."}}, GridOutlineMode::Internal},
    };
    const QString out = dir.File(QStringLiteral("none.grd"));
    for (const Case& c : empty) {
        SCOPED_TRACE(c.name);
        const GridToolResult r = zr::gridtools::ClipGridByGridOutline(Reference(c.reference), clip, out, c.mode);
        // An empty result has a status of its own, apart from Failed, and must not create the
        // file.
        EXPECT_EQ(r.status, GridToolStatus::Empty);
        EXPECT_EQ(r.message, QStringLiteral("The grid is empty after clipping!"));
        EXPECT_FALSE(QFile::exists(out));
    }
    // With no clip node near the reference, External removes nothing, so all 20 nodes and the
    // corner come back unchanged.
    ASSERT_TRUE(
        zr::gridtools::ClipGridByGridOutline(Reference(disjoint), clip, out, GridOutlineMode::External).Ok());
    const GridClipRead back = GridClipReadBack(out);
    EXPECT_EQ(back.rows, kGridClipGrid.rows);
    EXPECT_TRUE(back.valuesMatch);
    EXPECT_DOUBLE_EQ(back.geometry.originX, 0.0);
    EXPECT_DOUBLE_EQ(back.geometry.originY, 0.0);
}

TEST_F(GridClipOutline, ProgressCoversOnlyTheReferenceRowsAndCancelWritesNothing)
{
    const QString reference = Reference({5, 5, 10, {"####", "####", "####", "####"}});
    const QString out = dir.File(QStringLiteral("progress.grd"));
    std::vector<int> reported;
    // The callback gets the clip grid's row, counted from the south, and returns whether to go on.
    ASSERT_TRUE(zr::gridtools::ClipGridByGridOutline(reference, clip, out, GridOutlineMode::Internal,
                                                     [&](int row, int rows) {
                                                         EXPECT_EQ(rows, 4);
                                                         reported.push_back(row);
                                                         return true;
                                                     })
                    .Ok());
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 3})); // row 0 (y 0) lies south of the reference grid
    // The first run wrote this file; it has to go, or the check after the cancelled run would find
    // it.
    QFile::remove(out);
    // Returns false at the first report, so the run is cancelled before its output exists.
    const GridToolResult r = zr::gridtools::ClipGridByGridOutline(reference, clip, out, GridOutlineMode::Internal,
                                                                  [](int, int) { return false; });
    EXPECT_EQ(r.status, GridToolStatus::Cancelled);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(GridClipOutline, FailuresSayWhyAndLeaveAnExistingOutputAsItWas)
{
    const QString reference = Reference({5, 5, 10, {"####", "####", "####", "####"}});
    const QString locked = dir.File(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString out = QDir(locked).filePath(QStringLiteral("out.grd"));
    // Both this file and the damaged grid are prepared before the folder is locked. Any text will
    // do for the old output, as it is merely compared byte for byte afterwards.
    opentest::WriteText(out, "old output");
    const QString damaged = dir.File(QStringLiteral("damaged.grd"));
    opentest::WriteText(damaged, "Zoral_1.0 cut short");
    const bool lockedHere = GridClipLockFolder(locked, true);
    struct Case {
        const char* name;
        QString reference;
        QString clipGrid;
        // The file name the message must contain, so that the user learns which of the three files
        // is at fault.
        const char* says;
    };
    std::vector<Case> cases = {
        {"missing reference", dir.File(QStringLiteral("missing.grd")), clip, "missing.grd"},
        {"damaged clip grid", reference, damaged, "damaged.grd"},
    };
    // The case makes sense just where the lock took effect; otherwise the write would succeed.
    if (lockedHere)
        cases.push_back({"read-only folder", reference, clip, "out.grd"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridToolResult r = zr::gridtools::ClipGridByGridOutline(c.reference, c.clipGrid, out, GridOutlineMode::Internal);
        // The checks in this loop are not fatal: returning early would leave the folder locked
        // behind the test.
        EXPECT_EQ(r.status, GridToolStatus::Failed);
        EXPECT_TRUE(r.message.contains(QLatin1String(c.says))) << r.message.toStdString();
        EXPECT_EQ(opentest::ReadBytes(out), QByteArray("old output"));
    }
    // Done even if locking failed, since the attempt may have taken the write permission away.
    GridClipLockFolder(locked, false);
    // Leaves a note in the test report that the read-only case did not run on this machine.
    if (!lockedHere)
        RecordProperty("read_only_folder", "this file system let the folder be written whatever was tried");
    // Hidden files are listed too, so a temporary file left behind by a failed write would show
    // up.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.grd")});
}

// ---- the dialog -------------------------------------------------------------

class GridClipDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldLanguage = zr::GetLanguage();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
        // Ends in a slash because the tests build file paths by appending names to it.
        project = dir.File(QStringLiteral("project/"));
        QDir().mkpath(project);
        QDir().mkpath(dir.File(QStringLiteral("grids")));
        ini = project + QStringLiteral("ZrMap_test.ini");
        clip = dir.File(QStringLiteral("grids/clip.grd"));
        reference = dir.File(QStringLiteral("grids/ref.grd"));
        GridClipWrite(clip, kGridClipGrid);
        GridClipWrite(reference, {5, 5, 10, {"####", "####", "####", "####"}});
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(oldLanguage);
    }
    // A dialog over the two grids (reference first), opened as the command
    // opens it; `finished` takes its result.
    std::unique_ptr<zr::gridtools::CDlgGridMaskGrid> Open()
    {
        auto dlg = std::make_unique<zr::gridtools::CDlgGridMaskGrid>();
        // The order matters: Choose and the remembered positions take the reference as 0 and the
        // clip grid as 1.
        dlg->SetGridList({reference, clip});
        dlg->SetOutputFolder(project);
        dlg->SetSettingsFile(ini, project);
        // Comes after the lists, the folder and the settings file are set, as it fills the inputs
        // from them.
        dlg->Initialize();
        // -1 means that the dialog is still open; Rejected is 0 and Accepted is 1, so neither can
        // be mistaken for it.
        finished = -1;
        QObject::connect(dlg.get(), &QDialog::finished, dlg.get(), [this](int r) { finished = r; });
        return dlg;
    }
    // Fills in all inputs, which also overrides whatever the settings file brought back. Mode 0 is
    // Internal, 1 External.
    static void Choose(zr::gridtools::CDlgGridMaskGrid& dlg, int mode, const QString& name)
    {
        dlg.ReferenceList()->setCurrentIndex(0);
        dlg.ClipList()->setCurrentIndex(1);
        dlg.ModeList()->setCurrentIndex(mode);
        dlg.OutputEdit()->setText(name);
    }
    QStringList Messages() const { return zr::ZrUiScript::ShownMessages(); }

    int oldLanguage = 1;
    zrtest::ScratchDir dir;
    QString project, ini, clip, reference;
    int finished = -1;
};

TEST_F(GridClipDialog, OpensOnTheGridNamesWithoutSelectionAndRemembersItsInputs)
{
    auto dlg = Open();
    ASSERT_EQ(dlg->ReferenceList()->count(), 2);
    EXPECT_EQ(dlg->ReferenceList()->itemText(0), QStringLiteral("ref.grd"));
    EXPECT_EQ(dlg->ClipList()->itemText(1), QStringLiteral("clip.grd"));
    EXPECT_EQ(dlg->ReferenceList()->currentIndex(), -1);
    EXPECT_EQ(dlg->ClipList()->currentIndex(), -1);
    EXPECT_EQ(dlg->ModeList()->currentText(), QStringLiteral("Internal"));
    EXPECT_EQ(dlg->ModeList()->itemText(1), QStringLiteral("External"));

    // Nothing chosen: the base check names the list and the dialog stays.
    dlg->OutputEdit()->setText(QStringLiteral("out"));
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(Messages().size(), 1);

    Choose(*dlg, 1, QStringLiteral("kept"));
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(finished, int(QDialog::Accepted));
    zr::ZrIniFile file;
    ASSERT_TRUE(file.Load(ini));
    const QString section = QString::fromLatin1(zr::gridtools::CDlgGridMaskGrid::kSettingsSection);
    // The lists are stored by position and not by file name, so a remembered choice refers to the
    // order of the grids.
    EXPECT_EQ(file.GetString(section, QStringLiteral("ReferGrid")), QStringLiteral("0"));
    EXPECT_EQ(file.GetString(section, QStringLiteral("MaskGrid")), QStringLiteral("1"));
    EXPECT_EQ(file.GetString(section, QStringLiteral("Mode")), QStringLiteral("1"));
    EXPECT_EQ(file.GetString(section, QStringLiteral("OutGridName")), QStringLiteral("kept"));

    // A second dialog on the same settings file, which shows that the inputs are read back and not
    // just written.
    auto again = Open();
    EXPECT_EQ(again->ReferenceList()->currentIndex(), 0);
    EXPECT_EQ(again->ClipList()->currentIndex(), 1);
    EXPECT_EQ(again->ModeList()->currentIndex(), 1);
    EXPECT_EQ(again->OutputEdit()->text(), QStringLiteral("kept"));
}

TEST_F(GridClipDialog, NamesWithForbiddenCharactersAreRefused)
{
    auto dlg = Open();
    // One dialog serves for all names, because a refusal leaves it open for another try.
    for (const char* name : {"a\"b", "a/b", "a\\b", "a:b", "a*b", "a?b", "a<b", "a>b", "a|b"}) {
        SCOPED_TRACE(name);
        // Clears the earlier messages, so that the list compared below holds this name's refusal
        // alone.
        zr::ZrUiScript::ClearRecords();
        Choose(*dlg, 0, QString::fromLatin1(name));
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(Messages(),
                  QStringList{QStringLiteral("File name cannot contains any of the following characters:\\ / : * ? < > |")});
    }
    EXPECT_EQ(finished, -1);
    EXPECT_TRUE(QDir(project).entryList({QStringLiteral("*.grd")}, QDir::Files).isEmpty());
}

TEST_F(GridClipDialog, GrdIsAddedAndTheOutputGoesToTheProjectOrTheBrowsedFolder)
{
    struct Case {
        const char* typed;
        const char* browsed; // a folder chosen with Browse first, or null
        const char* written;
    };
    // The ending is recognised in either case, so "mag.GRD" stays as typed, while "mag.grid" does
    // not count and gets ".grd" added. The written paths all differ, so no question about
    // overwriting comes up.
    const Case cases[] = {
        {"mag", nullptr, "project/mag.grd"},
        {"mag.GRD", nullptr, "project/mag.GRD"},
        {"mag.grid", nullptr, "project/mag.grid.grd"},
        {"mag", "elsewhere/picked.grd", "elsewhere/mag.grd"},
    };
    QDir().mkpath(dir.File(QStringLiteral("elsewhere")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto dlg = Open();
        Choose(*dlg, 0, QString());
        if (c.browsed) {
            // Answers are queued and must be there before the click that asks for one.
            zr::ZrUiScript::PushFileAnswer(dir.File(QString::fromLatin1(c.browsed)));
            dlg->BrowseButton()->click();
            // Browsing splits the path: the name goes to the edit, the folder is kept by the
            // dialog. Typing "mag" over "picked.grd" therefore still writes to the browsed folder.
            EXPECT_EQ(dlg->OutputEdit()->text(), QStringLiteral("picked.grd"));
            EXPECT_EQ(dlg->OutputFolder(), zr::FolderOf(dir.File(QString::fromLatin1(c.browsed))));
        }
        dlg->OutputEdit()->setText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dlg->OnOK());
        EXPECT_EQ(finished, int(QDialog::Accepted));
        EXPECT_EQ(dlg->OutputPath(), dir.File(QString::fromLatin1(c.written)));
        EXPECT_TRUE(QFile::exists(dlg->OutputPath()));
    }
}

TEST_F(GridClipDialog, AnExistingOutputIsReplacedOnlyAfterOk)
{
    const QString out = project + QStringLiteral("out.grd");
    opentest::WriteText(out, "old output");
    auto dlg = Open();
    Choose(*dlg, 0, QStringLiteral("out"));
    // Answers the overwrite question with Cancel: the dialog stays open, keeps its inputs and can
    // be confirmed again further down.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Gridding")});
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The current grid file already exists, Whether to overwrite it?")});
    EXPECT_EQ(opentest::ReadBytes(out), QByteArray("old output"));

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(finished, int(QDialog::Accepted));
    // The old text was no grid at all, so reading a grid back proves that the file was replaced.
    EXPECT_EQ(GridClipReadBack(out).rows, (std::vector<std::string>{"###", "###", "###"}));
}

TEST_F(GridClipDialog, NothingLeftSaysSoClosesWithCancelAndStillRemembers)
{
    // Rewrites the reference so that it encloses the clip grid; with External no node is left.
    GridClipWrite(reference, {-20, -20, 10, std::vector<std::string>(9, "#########")});
    auto dlg = Open();
    Choose(*dlg, 1, QStringLiteral("nothing"));
    // True means that the dialog is done, not that a grid was made: its result is Rejected, which
    // keeps the caller from opening a file that does not exist.
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(finished, int(QDialog::Rejected));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The grid is empty after clipping!")});
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("nothing.grd")));
    EXPECT_EQ(Open()->OutputEdit()->text(), QStringLiteral("nothing"));
}

// ---- the view command --------------------------------------------------------

class GridClipCommand : public opentest::OpenersTest {
protected:
    // The scripted answers are on before the tools are installed, and go off in TearDown before
    // the base class takes the frame down.
    void SetUp() override
    {
        OpenersTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
        zr::gridtools::InstallMapGridTools();
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
    }
};

TEST_F(GridClipCommand, OkOpensTheClippedGridAndCancelOpensNothing)
{
    const QString reference = File(QStringLiteral("ref.grd"));
    const QString clipGrid = File(QStringLiteral("clip.grd"));
    GridClipWrite(reference, {5, 5, 10, {"####", "####", "####", "####"}});
    GridClipWrite(clipGrid, kGridClipGrid);
    // Both grids are opened as windows, as the dialog's lists are searched below for the names of
    // grids that are open.
    ASSERT_NE(zr::OpenGridAsMap(*frame, reference), nullptr);
    // The clip grid has a coordinate system; the clipped grid keeps it.
    const QString utm = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    zr::CChildFrameMap* window = zr::OpenGridAsMap(*frame, clipGrid, QStringLiteral("WGS 84 / UTM zone 50N"), utm);
    ASSERT_NE(window, nullptr);
    Activate(window);
    ASSERT_TRUE(frame->Dispatcher());
    EXPECT_TRUE(frame->Dispatcher()->QueryState(zr::gridtools::kCmdClipByGrid).enabled);

    // Runs the command once with the dialog answered by accept or reject. The runner is cleared
    // afterwards, and Settle lets the new window appear before anyone looks for it.
    const auto run = [&](bool ok) {
        zr::ZrOpenDialog::SetRunner([ok](QDialog& d) {
            auto* dlg = qobject_cast<zr::gridtools::CDlgGridMaskGrid*>(&d);
            ASSERT_NE(dlg, nullptr);
            // Looked up by name because this test does not control the order of the list.
            dlg->ReferenceList()->setCurrentIndex(dlg->ReferenceList()->findText(QStringLiteral("ref.grd")));
            dlg->ClipList()->setCurrentIndex(dlg->ClipList()->findText(QStringLiteral("clip.grd")));
            dlg->OutputEdit()->setText(QStringLiteral("clipped"));
            ok ? dlg->accept() : dlg->reject();
        });
        ASSERT_TRUE(frame->Dispatcher()->Execute(zr::gridtools::kCmdClipByGrid));
        zr::ZrOpenDialog::SetRunner({});
        Settle();
    };
    // Searches the grid windows by file, comparing file infos so that two spellings of the same
    // path still match; null when none shows the clipped grid.
    const auto clippedWindow = [&]() -> zr::CChildFrameMap* {
        for (zr::CChildFrameMap* w : Windows(zr::kMapFrameGrid))
            if (w->GetMapDoc() &&
                QFileInfo(w->GetMapDoc()->GetPathName()) == QFileInfo(File(QStringLiteral("clipped.grd"))))
                return w;
        return nullptr;
    };
    // Cancel goes first, while no clipped file or window exists that could hide a mistake.
    run(false);
    EXPECT_EQ(clippedWindow(), nullptr);
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("clipped.grd"))));
    run(true);
    zr::CChildFrameMap* opened = clippedWindow();
    ASSERT_NE(opened, nullptr);
    const CmImage* image = opened->GetMapDoc()->GetGridImage();
    ASSERT_NE(image, nullptr);
    // The mode is left at Internal, so of the 5 x 4 nodes those at x 10 to 30 and y 10 to 30
    // remain, three by three.
    EXPECT_EQ(image->GetGrdData().GetCols(), 3);
    EXPECT_EQ(image->GetGrdData().GetRows(), 3);
    EXPECT_EQ(image->m_strCoordName, QStringLiteral("WGS 84 / UTM zone 50N"));
    EXPECT_EQ(image->m_strProjParam, utm);
}

} // namespace
