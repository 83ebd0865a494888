// Grid values to database: the layout of a new database made of grid nodes
// (lines per row, steps, nulls, merge), the values written into an open
// database's selected lines, and what cancelling leaves; then the dialog on
// a frame with database windows: the merge and save questions and the
// failures it names.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/utilities/grid/CDlgGridToData.h"
#include "database/tools/utilities/grid/ZrGridToDataTool.h"
#include "database/tools/utilities/grid/ZrGridToDatabase.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace gridtodata_test {

// Builds small grids whose node values give away their position, converts them to database lines,
// and reads the columns back to compare with values worked out from that position. GridToDataGrid
// supplies the input and GridToDataColumn the readback for both fixtures. The GridToDataEngine
// tests call the conversion functions directly in a temporary directory, while the
// GridToDataDialog tests work the dialog's controls and queue the message answers before OnOK.
// Language, project folder and frame tool outlive a test, so the tests set them first; the project
// folder is put back and the frame tool cleared afterwards.
constexpr double kGridToDataNull = 1.70141e38;

// A grid of `cols` x `rows` nodes, xll 100, yll 200, dx 10, dy 5; node
// (column c, row-from-south k) holds k * 100 + c unless listed as null.
std::unique_ptr<CGrdData> GridToDataGrid(int cols, int rows, const std::vector<int>& nullRowsFromSouth = {})
{
    auto g = std::make_unique<CGrdData>();
    g->SetCols(cols);
    g->SetRows(rows);
    g->SetXCellSize(10);
    g->SetYCellSize(5);
    g->SetXllCorner(100);
    g->SetYllCorner(200);
    // The nodata value is the same constant that null rows are filled with below, so those nodes
    // count as null by the grid's own definition.
    g->SetNodataValue(kGridToDataNull);
    // Widening before the multiplication keeps the product out of int range limits.
    std::vector<double> v(std::size_t(cols) * rows);
    for (int k = 0; k < rows; ++k) {
        const bool null = std::find(nullRowsFromSouth.begin(), nullRowsFromSouth.end(), k) != nullRowsFromSouth.end();
        // Storage runs from the northernmost row down while k counts from the south, hence rows -
        // 1 - k. With 3 columns and 3 rows, k = 0 fills elements 6 to 8 and k = 2 fills 0 to 2.
        for (int c = 0; c < cols; ++c)
            v[std::size_t(rows - 1 - k) * cols + c] = null ? kGridToDataNull : k * 100.0 + c;
    }
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(g->SetGrdData(v.data(), qsizetype(v.size())));
    return g;
}

// Looks the column up by name, so callers do not depend on column order. A missing line or column
// gives an empty vector, which then fails the caller's comparison instead of crashing on a null
// pointer.
std::vector<double> GridToDataColumn(ZrDataBase& db, int line, const QString& name)
{
    ZrLine* l = db.GetLine(line);
    const int c = db.GetChannelIndex(name);
    if (!l || c < 0 || !l->GetChannel(c))
        return {};
    return l->GetChannel(c)->GetChannelValues();
}

// gtest builds a new fixture object for each test, so the temporary directory starts empty every
// time. The cancel test relies on this when it demands that the directory holds no files at all.
class GridToDataEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an
        // unusable path.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("out.zdb"));
    }
    // The short names end up in the column names: "g" gives Z1_g for the grid and "r" gives Z2_r
    // for the reference grid.
    zrtool::ZrGridToDbParams Params(int rowStep = 1, int columnStep = 1, bool removeNull = true) const
    {
        zrtool::ZrGridToDbParams p;
        p.rowStep = rowStep;
        p.columnStep = columnStep;
        p.removeNull = removeNull;
        p.gridName = QStringLiteral("g");
        p.referenceName = QStringLiteral("r");
        return p;
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(GridToDataEngine, OneLinePerRowTakenWithItsNodes)
{
    struct Case {
        int cols, rows, rowStep, columnStep;
        QStringList lines;
        std::vector<double> index;  // of every line
    };
    const Case cases[] = {
        {3, 2, 1, 1, {QStringLiteral("1"), QStringLiteral("2")}, {1, 2, 3}},
        {3, 5, 2, 1, {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")}, {1, 2, 3}},
        {5, 1, 1, 2, {QStringLiteral("1")}, {1, 3, 5}},
    };
    for (const Case& c : cases) {
        // Tags failures with a number that differs per case: 21, 52 and 11.
        SCOPED_TRACE(c.rows * 10 + c.rowStep);
        auto grid = GridToDataGrid(c.cols, c.rows);
        QString message;
        // One grid serves as both source and reference, so Z1 and Z2 must agree. The empty string
        // means there is no existing database to merge with.
        ASSERT_EQ(zrtool::GridToNewDatabase(*grid, *grid, Params(c.rowStep, c.columnStep), QString(), path, message),
                  zrtool::ZrGridToDbResult::Done)
            << message.toStdString();
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        EXPECT_EQ(db.GetChannelName(0), QStringLiteral("X"));
        EXPECT_EQ(db.GetChannelName(1), QStringLiteral("Y"));
        EXPECT_EQ(db.GetChannelName(2), QStringLiteral("Z1_g"));
        EXPECT_EQ(db.GetChannelName(3), QStringLiteral("Z2_r"));
        EXPECT_EQ(db.GetChannelName(4), QStringLiteral("Index"));
        // Fatal, because the loop uses the database's line count to index the expected names.
        ASSERT_EQ(db.GetLineCount(), c.lines.size());
        for (int i = 0; i < db.GetLineCount(); ++i) {
            const LineIndex rec = db.GetLineIndex(i);
            EXPECT_EQ(rec.lineStyle, QStringLiteral("Line"));
            EXPECT_EQ(rec.lineNo, c.lines[i]);
            EXPECT_TRUE(rec.select);
            const int k = c.lines[i].toInt() - 1; // the row from the south
            EXPECT_EQ(GridToDataColumn(db, i, QStringLiteral("Index")), c.index);
            std::vector<double> x, y, z;
            for (double col : c.index) {
                x.push_back(100 + (col - 1) * 10);
                y.push_back(200 + k * 5);
                z.push_back(k * 100 + (col - 1));
            }
            EXPECT_EQ(GridToDataColumn(db, i, QStringLiteral("X")), x);
            EXPECT_EQ(GridToDataColumn(db, i, QStringLiteral("Y")), y);
            EXPECT_EQ(GridToDataColumn(db, i, QStringLiteral("Z1_g")), z);
            EXPECT_EQ(GridToDataColumn(db, i, QStringLiteral("Z2_r")), z); // the same grid: its own nodes
        }
        // The cases share one path; removing the file keeps a later case from reading an earlier
        // result.
        QFile::remove(path);
    }
}

TEST_F(GridToDataEngine, NullRowsAndNodes)
{
    // Row 1 from the south holds no value; one node of row 0 is 2e15.
    auto grid = GridToDataGrid(3, 3, {1});
    // Element 2 * 3 + 1 = 7 is the middle node of the last stored row, which is the southernmost.
    // Its value differs from the nodata value, yet the checks below expect it to be treated as
    // null because it is so large.
    grid->GetOrigData()[std::size_t(2) * 3 + 1] = 2e15;
    // The reference grid has no nulls, which shows that dropping rows and nodes is decided by the
    // first grid.
    auto reference = GridToDataGrid(3, 3);
    QString message;
    ASSERT_EQ(zrtool::GridToNewDatabase(*grid, *reference, Params(), QString(), path, message),
              zrtool::ZrGridToDbResult::Done);
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        // The row without values yields no line, and the one after it keeps number 3. In the first
        // line the null node is dropped, while the nodes beside it keep indexes 1 and 3.
        ASSERT_EQ(db.GetLineCount(), 2);
        EXPECT_EQ(db.GetLineIndex(1).lineNo, QStringLiteral("3"));
        EXPECT_EQ(GridToDataColumn(db, 0, QStringLiteral("Index")), (std::vector<double>{1, 3}));
    }
    QFile::remove(path);
    // The same grids again with null removal off: three lines come out and each row keeps its
    // three nodes.
    ASSERT_EQ(zrtool::GridToNewDatabase(*grid, *reference, Params(1, 1, false), QString(), path, message),
              zrtool::ZrGridToDbResult::Done);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ASSERT_EQ(db.GetLineCount(), 3);
    // Both kinds of null, the nodata value and the oversized 2e15, arrive as ZR_NULL_VALUE;
    // neither raw number may reach the database.
    EXPECT_EQ(GridToDataColumn(db, 0, QStringLiteral("Z1_g")), (std::vector<double>{0, ZR_NULL_VALUE, 2}));
    EXPECT_EQ(GridToDataColumn(db, 1, QStringLiteral("Z1_g")),
              (std::vector<double>{ZR_NULL_VALUE, ZR_NULL_VALUE, ZR_NULL_VALUE}));
    // A null in the grid does not blank the other columns: the reference value and the coordinates
    // of that node are still written, with y = 200 + 1 * 5 = 205.
    EXPECT_EQ(GridToDataColumn(db, 1, QStringLiteral("Z2_r")), (std::vector<double>{100, 101, 102}));
    EXPECT_EQ(GridToDataColumn(db, 1, QStringLiteral("Y")), (std::vector<double>{205, 205, 205}));
}

TEST_F(GridToDataEngine, AllNullIsEmptyAndCancelLeavesNoFile)
{
    auto empty = GridToDataGrid(2, 2, {0, 1});
    QString message;
    // Nothing to write is a result of its own, apart from Done and Cancelled, and it comes with a
    // message for the user.
    EXPECT_EQ(zrtool::GridToNewDatabase(*empty, *empty, Params(), QString(), path, message),
              zrtool::ZrGridToDbResult::Empty);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    auto grid = GridToDataGrid(3, 4);
    // The progress callback stops the run by returning false, here as soon as the reported count
    // reaches 2 of the grid's four rows.
    EXPECT_EQ(zrtool::GridToNewDatabase(*grid, *grid, Params(), QString(), path, message,
                                        [](long long done, long long) { return done < 2; }),
              zrtool::ZrGridToDbResult::Cancelled);
    // Looks at the whole directory, hidden files included, so a half-written working file under
    // another name would be noticed as well.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(GridToDataEngine, MergeKeepsTheExistingLines)
{
    const QString existing = dir.filePath(QStringLiteral("old.zdb"));
    {
        // The old database has a column the grid output lacks and two lines: 77, which the grid
        // does not produce, and 1, which it does. The block ends before the merge opens the file.
        ZrDataBase old;
        old.SetDbPath(existing);
        old.AddChannel(QStringLiteral("Keep"), ZR_STYLE_NUMERIC);
        CreateLineInfo a;
        a.lineStyle = QStringLiteral("Line");
        a.lineNo = QStringLiteral("77");
        ASSERT_TRUE(old.AddLine(a));
        const double keep[] = {7, 8};
        ASSERT_TRUE(old.GetLine(0)->GetChannel(0)->SetChannelData(keep, 2));
        CreateLineInfo b = a;
        b.lineNo = QStringLiteral("1"); // replaced by the grid's row 0
        ASSERT_TRUE(old.AddLine(b));
        ASSERT_TRUE(old.SaveFile());
    }
    auto grid = GridToDataGrid(2, 2);
    QString message;
    // The existing database goes in as a separate argument from the output path, so the result can
    // be checked without touching the input.
    ASSERT_EQ(zrtool::GridToNewDatabase(*grid, *grid, Params(), existing, path, message),
              zrtool::ZrGridToDbResult::Done)
        << message.toStdString();
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ASSERT_EQ(db.GetLineCount(), 3);
    EXPECT_EQ(db.GetLineIndex(0).lineNo, QStringLiteral("77"));
    EXPECT_EQ(GridToDataColumn(db, 0, QStringLiteral("Keep")), (std::vector<double>{7, 8}));
    EXPECT_EQ(db.GetLineIndex(1).lineNo, QStringLiteral("1"));
    EXPECT_EQ(GridToDataColumn(db, 1, QStringLiteral("Z1_g")), (std::vector<double>{0, 1}));
    EXPECT_EQ(db.GetLineIndex(2).lineNo, QStringLiteral("2"));
    // The existing file itself is untouched.
    ZrDataBase old;
    ASSERT_TRUE(old.ReadFile(existing));
    EXPECT_EQ(old.GetLineCount(), 2);
    // A negative index means that no such column exists.
    EXPECT_LT(old.GetChannelIndex(QStringLiteral("Z1_g")), 0);
}

// An open database of three lines of two points each, X/Y set; line 1 not
// selected.
void GridToDataFillOpen(ZrDataBase& db)
{
    // The points lie exactly on the first two columns of a GridToDataGrid and on its rows 0, 1 and
    // 2 (y = 200, 205, 210), so expected values are plain node values. Marking the X and Y columns
    // matters too: filling an open database fails without them.
    const int cx = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int cy = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db.SetXIndex(cx);
    db.SetYIndex(cy);
    for (int i = 0; i < 3; ++i) {
        CreateLineInfo info;
        info.lineStyle = QStringLiteral("Line");
        info.lineNo = QString::number(i + 1);
        info.select = i != 1;
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // with the database as far as it was filled.
        ASSERT_TRUE(db.AddLine(info));
        const double x[] = {100, 110};
        const double y[] = {200 + 5.0 * i, 200 + 5.0 * i};
        ASSERT_TRUE(db.GetLine(i)->GetChannel(cx)->SetChannelData(x, 2));
        ASSERT_TRUE(db.GetLine(i)->GetChannel(cy)->SetChannelData(y, 2));
    }
}

TEST_F(GridToDataEngine, OpenDatabaseGetsValuesInSelectedLinesOnly)
{
    ZrDataBase db;
    db.SetDbPath(path);
    GridToDataFillOpen(db);
    ASSERT_TRUE(db.SaveFile());
    auto grid = GridToDataGrid(3, 3);
    QString message;
    // The database is changed in memory and gains one column, named "Z_" plus the given name.
    ASSERT_EQ(zrtool::GridToOpenDatabase(db, *grid, QStringLiteral("ref"), message), zrtool::ZrGridToDbResult::Done)
        << message.toStdString();
    EXPECT_EQ(GridToDataColumn(db, 0, QStringLiteral("Z_ref")), (std::vector<double>{0, 1}));
    // The unselected line has the new column without values.
    EXPECT_EQ(GridToDataColumn(db, 1, QStringLiteral("Z_ref")), (std::vector<double>{ZR_NULL_VALUE, ZR_NULL_VALUE}));
    // The third line lies at y = 210, two rows up from the south edge, so its points read 200 and
    // 201.
    EXPECT_EQ(GridToDataColumn(db, 2, QStringLiteral("Z_ref")), (std::vector<double>{200, 201}));
    EXPECT_TRUE(db.IsModified()); // not saved: the user saves from the window
}

TEST_F(GridToDataEngine, OpenDatabaseCancelAndMissingXyLeaveItAsItWas)
{
    ZrDataBase db;
    db.SetDbPath(path);
    GridToDataFillOpen(db);
    ASSERT_TRUE(db.SaveFile());
    // An edit that exists in memory but not in the file. Undoing a cancelled run by reading the
    // file again would lose it, and the project name check below would show that.
    db.SetProjName(QStringLiteral("unsaved edit"));
    auto grid = GridToDataGrid(3, 3);
    QString message;
    EXPECT_EQ(zrtool::GridToOpenDatabase(db, *grid, QStringLiteral("ref"), message,
                                         [](long long done, long long) { return done < 2; }),
              zrtool::ZrGridToDbResult::Cancelled);
    // Neither the new column nor a trace of it in the column count may remain after the cancel.
    EXPECT_LT(db.GetChannelIndex(QStringLiteral("Z_ref")), 0);
    EXPECT_EQ(db.GetChannelCount(), 2);
    EXPECT_EQ(db.GetProjName(), QStringLiteral("unsaved edit"));
    EXPECT_TRUE(db.IsModified());

    // With no X column marked the points have no position, so the call fails with a fixed text and
    // adds no column.
    db.SetXIndex(-1);
    EXPECT_EQ(zrtool::GridToOpenDatabase(db, *grid, QStringLiteral("ref"), message),
              zrtool::ZrGridToDbResult::Failed);
    EXPECT_EQ(message, zrtool::GridToDbXyText());
    EXPECT_EQ(db.GetChannelCount(), 2);
}

TEST(GridToDataNames, ColumnNameIsTheFileNameLessItsExtension)
{
    // Backslashes must count as separators on every platform, and just the last extension goes:
    // the dot inside "Mag.Survey" belongs to the name.
    EXPECT_EQ(zrtool::GridColumnName(QStringLiteral("C:\\data\\Mag.Survey.grd")), QStringLiteral("Mag.Survey"));
    EXPECT_EQ(zrtool::GridColumnName(QStringLiteral("/p/MagSurvey.grd")), QStringLiteral("MagSurvey"));
}

// ---- the dialog on a frame ----------------------------------------------------

class GridToDataDialog : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::SetLanguage(1);
        // The project folder is a static member that other tests would see as well, so the old
        // value is kept for TearDown. Pointing it at the test folder makes bare database names
        // typed into the dialog land there.
        savedProject = ProcessTools::m_strProjectDir;
        ProcessTools::m_strProjectDir = folder;
        grid = GridToDataGrid(3, 2);
    }
    void TearDown() override
    {
        ProcessTools::m_strProjectDir = savedProject;
        DatabaseWindowTest::TearDown();
    }
    // The grid path in the list need not exist, since the lookup answers any path with the
    // fixture's grid. The lambda reads the member when it is called, so a test can replace the
    // grid between dialogs; the fixture keeps ownership.
    std::unique_ptr<CDlgGridToData> Dialog()
    {
        auto dlg = std::make_unique<CDlgGridToData>(frame.get(), QStringList{QStringLiteral("/g/Mag.grd")}, 0);
        dlg->SetGridLookup([this](const QString&) { return grid.get(); });
        dlg->SetProgress({});
        dlg->ReferenceCombo()->setCurrentIndex(0);
        return dlg;
    }
    QString MakeOpenable(const QString& name)
    {
        // An absolute path, so that it can be compared directly with the paths the dialog and the
        // windows report.
        const QString p = QFileInfo(folder + name).absoluteFilePath();
        ZrDataBase db;
        db.SetDbPath(p);
        GridToDataFillOpen(db);
        EXPECT_TRUE(db.SaveFile());
        return p;
    }
    std::unique_ptr<CGrdData> grid;
    QString savedProject;
};

TEST_F(GridToDataDialog, ModesEnableTheirControls)
{
    auto dlg = Dialog();
    // A new dialog starts in the open-database mode, even though this test has opened no database
    // window. The last test of this fixture leans on that default for its second dialog.
    EXPECT_FALSE(dlg->NewDatabaseRadio()->isChecked());
    EXPECT_FALSE(dlg->GridCombo()->isEnabled());
    EXPECT_TRUE(dlg->DatabaseCombo()->isEnabled());
    dlg->NewDatabaseRadio()->setChecked(true);
    EXPECT_TRUE(dlg->GridCombo()->isEnabled());
    EXPECT_TRUE(dlg->NameEdit()->isEnabled());
    EXPECT_FALSE(dlg->DatabaseCombo()->isEnabled());
    EXPECT_EQ(dlg->RowStepEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->NullCombo()->currentIndex(), 0);
}

TEST_F(GridToDataDialog, WritesANewDatabaseAndNamesFailures)
{
    auto dlg = Dialog();
    dlg->NewDatabaseRadio()->setChecked(true);
    // The capital extension must be accepted as it is, without a second ".zdb" behind it.
    dlg->NameEdit()->setText(QStringLiteral("New.ZDB"));
    ASSERT_TRUE(dlg->OnOK());
    const QString target = QFileInfo(folder + QStringLiteral("New.ZDB")).absoluteFilePath();
    // After success the dialog hands back the path of the written database as the one to open
    // next.
    EXPECT_EQ(dlg->OpenAfter(), target);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(target));
    EXPECT_EQ(db.GetLineCount(), 2);
    EXPECT_GE(db.GetChannelIndex(QStringLiteral("Z1_Mag")), 0);

    // An all-null grid: the dialog says so and stays open.
    grid = GridToDataGrid(3, 2, {0, 1});
    auto again = Dialog();
    again->NewDatabaseRadio()->setChecked(true);
    again->NameEdit()->setText(QStringLiteral("nothing"));
    // Clears the messages recorded so far, so the count after OnOK belongs to this attempt.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(again->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("nothing.zdb")));
    // A step that is no whole number keeps it open too.
    again->RowStepEdit()->setText(QStringLiteral("0"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(again->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(GridToDataDialog, OpenTargetWithUnsavedEditsIsAskedFirst)
{
    const QString target = MakeOpenable(QStringLiteral("t.zdb"));
    CChildFrame* w = Open(target);
    ASSERT_NE(w, nullptr);
    w->GetDataBase()->SetProjName(QStringLiteral("edited"));
    ASSERT_TRUE(w->IsDatabaseModified());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Keeps the file's exact bytes, so that even a rewrite with equal content in another layout
    // would be noticed after the refusal.
    const QByteArray before = f.readAll();
    f.close();

    auto dlg = Dialog();
    dlg->NewDatabaseRadio()->setChecked(true);
    // The bare name resolves to t.zdb in the project folder, which both exists and is open with an
    // unsaved edit. That is why two questions follow.
    dlg->NameEdit()->setText(QStringLiteral("t"));
    zr::ZrUiScript::ClearRecords();
    // Answers are used in the order they are pushed, so this order must match the order of the
    // dialog's questions.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);    // merge
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel); // do not save: stop
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 2);
    // Stopping at the second question leaves the window open, its edit unsaved and the file as it
    // was.
    EXPECT_EQ(WindowOf(target), w);
    EXPECT_TRUE(w->IsDatabaseModified());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes); // merge
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes); // save first
    // The same dialog is used again after the refusal, which shows that a stopped attempt leaves
    // it in working order.
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(dlg->OpenAfter(), target);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(target));
    EXPECT_EQ(db.GetProjName(), QStringLiteral("edited")); // the saved edit took part
    EXPECT_EQ(db.GetLineCount(), 3);                        // lines 1, 2 replaced, 3 kept
    EXPECT_EQ(GridToDataColumn(db, 1, QStringLiteral("Z1_Mag")), (std::vector<double>{100, 101, 102}));
}

TEST_F(GridToDataDialog, SecondModeFillsTheChosenWindowsDatabase)
{
    const QString path = MakeOpenable(QStringLiteral("open.zdb"));
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    auto dlg = Dialog();
    dlg->OpenDatabaseRadio()->setChecked(true);
    // The open database window is offered as a target under its absolute path.
    ASSERT_EQ(dlg->DatabasePaths().size(), 1);
    EXPECT_EQ(dlg->DatabasePaths().front(), path);
    ASSERT_TRUE(dlg->OnOK());
    ZrDataBase* db = w->GetDataBase();
    // The first line's points sit at (100, 200) and (110, 200), nodes 0 and 1 of the southern row.
    // The second line is not selected and gets nulls.
    EXPECT_EQ(GridToDataColumn(*db, 0, QStringLiteral("Z_Mag")), (std::vector<double>{0, 1}));
    EXPECT_EQ(GridToDataColumn(*db, 1, QStringLiteral("Z_Mag")), (std::vector<double>{ZR_NULL_VALUE, ZR_NULL_VALUE}));

    // Without X/Y the dialog says so and changes nothing.
    db->SetXIndex(-1);
    // Counted after the successful fill, so it includes Z_Mag; the refused second run must leave
    // this number alone.
    const int columns = db->GetChannelCount();
    auto again = Dialog();
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(again->OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), zrtool::GridToDbXyText());
    EXPECT_EQ(db->GetChannelCount(), columns);
}

TEST(GridToDataCommand, InstallsTheFrameTool)
{
    // Clears any tool registered earlier, so the later check can succeed only through the install
    // call.
    zr::SetFrameTool(zr::kCmdGridValuesToDatabase, {});
    EXPECT_FALSE(zr::HasFrameTool(zr::kCmdGridValuesToDatabase));
    zr::InstallGridToDataTool();
    EXPECT_TRUE(zr::HasFrameTool(zr::kCmdGridValuesToDatabase));
    // The registration outlives the test, so it is cleared again for those that follow.
    zr::SetFrameTool(zr::kCmdGridValuesToDatabase, {});
}

} // namespace gridtodata_test
