// The polygon and reference masks on small databases: every blanked value
// checked against the point-in-polygon test computed here, the saved
// coordinate copies and their restore, the dialogs' checks, the refusals
// that leave the database as it was, and the return to the start on cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QThread>

#include <cmath>
#include <memory>
#include <vector>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/selection/CDlgApplyDataMask.h"
#include "database/tools/selection/CDlgMaskChannelPolygon.h"
#include "database/tools/selection/CDlgMaskXYPolygon.h"
#include "database/tools/selection/CDlgMaskXYbyZ.h"
#include "database/tools/selection/ZrMaskTools.h"
#include "libs/linedb/CZoralMath.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tools/ZrSampleSurvey.h"

using namespace zrtooltest;

namespace {

// The fixture writes a small database file from a fixed point pattern, reads it back and hands it
// to a dialog or a DatabaseProcessor; the test then recomputes the wanted value of each point from
// the same pattern. Column numbers, point pattern and polygon file are therefore shared state: a
// change in one of them moves the expectations of many tests. In the dialog tests a ScriptedUi
// comes first, since it collects the messages and supplies the answers. Inputs are set next, then
// OnOK runs the mask. Its return value says whether the dialog closes, while LastResult and
// WasCancelled tell how the run went.
enum MaskTestColumn : int { kMX = 0, kMY = 1, kMMag = 2, kMRef = 3 };

// Three polygons: a square, a concave "C" and a triangle over the square's
// corner (a point may lie in several).
std::vector<std::vector<Point2d>> MaskTestPolygons()
{
    // The overlap is deliberate: (9, 9) lies in the square and in the triangle, so a mask that
    // toggled per polygon would treat it as outside. The notch of the "C", x from 23 to 30 and y
    // from 3 to 7, is inside its bounding box but outside the polygon.
    return {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{20, 0}, {30, 0}, {30, 3}, {23, 3}, {23, 7}, {30, 7}, {30, 10}, {20, 10}},
        {{8, 8}, {16, 8}, {12, 14}},
    };
}

// Writes one "poly n" heading per polygon, counted from 1, and then its vertices as tab-separated
// pairs. An empty polygon still gets its heading, which is how the tests make a readable file that
// encloses nothing. A failed ASSERT here leaves only this helper; the calling test goes on.
void WritePly(const QString& path, const std::vector<std::vector<Point2d>>& polygons)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (size_t k = 0; k < polygons.size(); ++k) {
        f.write("poly " + QByteArray::number(qulonglong(k + 1)) + "\r\n");
        // Seventeen significant digits bring a double back unchanged, so the tool reads exactly
        // the vertices the expectations are computed with. With fewer digits, points on an edge
        // could fall on different sides.
        for (const Point2d& p : polygons[k])
            f.write(QByteArray::number(p.x, 'g', 17) + "\t" + QByteArray::number(p.y, 'g', 17) + "\r\n");
    }
}

// A union: the first polygon that holds the point decides, and further hits change nothing. With
// an empty list the answer is false. Callers sort out null coordinates before they ask.
bool InsideAny(const std::vector<std::vector<Point2d>>& polygons, double x, double y)
{
    for (const auto& p : polygons)
        if (CZoralMath::IsPtInPoly(x, y, p))
            return true;
    return false;
}

// Point j of line l: a scatter over the polygons with exact vertices, edge
// points and nulls among them.
Point2d MaskTestPoint(int l, int j)
{
    static const Point2d special[] = {{0, 0}, {10, 5}, {23, 5}, {30, 3}, {12, 14}, {12, 8}, {5, 10}, {-1, 5}};
    if (j < 8)
        return special[(j + l) % 8];
    const double x = std::fmod(j * 7.31 + l * 3.7, 34.0) - 2.0;
    const double y = std::fmod(j * 4.17 + l * 1.3, 17.0) - 2.0;
    // Among the first 60 points x is null at 11, 22, 33, 44 and 55, and y at 13, 26, 39 and 52.
    // Just one of the two is null each time, so the tools must test both coordinates.
    if (j % 11 == 0)
        return {N, y};
    if (j % 13 == 0)
        return {x, N};
    return {x, y};
}

// Owns the scratch directory, the polygon file and the current database. Make replaces the
// database, so a dialog, processor or reference obtained from Db() must not be used after the next
// Make.
class MaskToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project directory is a static shared by the whole process, so it is set again for
        // each test. Dialogs given a bare name such as "area" look for the file there.
        ProcessTools::m_strProjectDir = m_dir.Path() + QStringLiteral("/");
        m_ply = m_dir.File(QStringLiteral("area.ply"));
        WritePly(m_ply, MaskTestPolygons());
        Make(3, 60);
    }

    // `lines` lines of `points` points: X, Y, Mag (a value everywhere), Ref
    // (j - 10, nulls at every ninth point). Line 1 is not selected.
    void Make(int lines, int points)
    {
        std::vector<LineData> data;
        std::vector<bool> selected;
        for (int l = 0; l < lines; ++l) {
            LineData d(4);
            for (int j = 0; j < points; ++j) {
                const Point2d p = MaskTestPoint(l, j);
                d[kMX].push_back(p.x);
                d[kMY].push_back(p.y);
                d[kMMag].push_back(100.0 * l + j + 0.25);
                // Null at j = 4, 13, 22, 31, 40, 49 and 58. These places differ from most of the
                // null coordinates, so a null reference value is tested at points that do have a
                // position.
                d[kMRef].push_back(j % 9 == 4 ? N : j - 10.0);
            }
            data.push_back(d);
            selected.push_back(l != 1);
        }
        // The counter gives each database a file name of its own, so a test may call Make
        // repeatedly without writing over the file of the database that is still held in m_db.
        const QString path = m_dir.File(QStringLiteral("mask%1.zdb").arg(++m_made));
        Build(path, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Mag"), QStringLiteral("Ref")}, data,
              selected);
        m_db = std::make_unique<ZrDataBase>();
        ASSERT_TRUE(m_db->ReadFile(path));
        // The index of the coordinate pair is set by hand after reading. The coordinate masks and
        // the restore take their columns from it and refuse when either index is -1.
        m_db->SetXIndex(kMX);
        m_db->SetYIndex(kMY);
    }

    ZrDataBase& Db() { return *m_db; }

    // An unsaved edit the cancel must keep.
    void EarlierEdit() { Db().GetLine(0)->GetChannel(kMMag)->SetValue(1, -7.5); }

    zrtest::ScratchDir m_dir;
    QString m_ply;
    std::unique_ptr<ZrDataBase> m_db;
    int m_made = 0;
};

// The step callback returns false from call number `step` on, which asks the tool to stop. With
// step 2 the first call gives 1 < 2 and the run goes on, the second gives 2 < 2 and it ends.
zr::ZrToolProgress MaskCancelAtStep(int step)
{
    zr::ZrToolProgress p;
    // The count lives on the heap because std::function copies its target: the copies share one
    // count instead of each starting again at zero.
    auto count = std::make_shared<int>(0);
    p.step = [count, step](long long, long long) { return ++*count < step; };
    return p;
}

// Presses the progress dialog's Cancel once the worker finished a line.
std::function<void(CDlgProgressVastel&)> MaskCancelOnPoll(ZrDataBase& db)
{
    return [&db](CDlgProgressVastel& d) {
        // Waiting for progress above zero makes sure there is work to undo when Cancel is pressed.
        // The second condition ends the wait if the run finishes first; without it the loop could
        // spin for ever. The database is held by reference and must outlive the dialog's run.
        while (db.GetProgress() <= 0.0 && db.ProgressFinished() == 0)
            QThread::msleep(1);
        d.OnCancel();
    };
}

TEST_F(MaskToolsTest, DataColumnIsBlankedInsideOrOutsideAsThePolygonTestSays)
{
    ScriptedUi ui;
    const auto polygons = MaskTestPolygons();
    // Mode 0 blanks what lies outside the polygons, mode 1 what lies inside. A new database per
    // mode keeps the nulls of the first pass out of the second.
    for (int mode : {0, 1}) {
        Make(3, 60);
        const auto before = Snapshot(Db());
        CDlgMaskChannelPolygon dlg(nullptr, &Db());
        dlg.XCombo()->setCurrentIndex(kMX);
        dlg.YCombo()->setCurrentIndex(kMY);
        dlg.MaskCombo()->setCurrentIndex(kMMag);
        dlg.ModeCombo()->setCurrentIndex(mode);
        dlg.FileEdit()->setText(QStringLiteral("area"));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.LastResult(), 1);
        // The extension is completed in the edit field itself, so the user sees the name that was
        // really used.
        EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("area.ply"));
        int blanked = 0;
        for (int l = 0; l < 3; ++l) {
            const auto mag = Column(Db(), l, kMMag);
            for (int j = 0; j < 60; ++j) {
                const Point2d p = MaskTestPoint(l, j);
                const bool nullXY = p.x == N || p.y == N;
                const bool inside = !nullXY && InsideAny(polygons, p.x, p.y);
                const bool blank = l != 1 && (nullXY || (mode == 1 ? inside : !inside));
                EXPECT_EQ(mag[size_t(j)], blank ? N : 100.0 * l + j + 0.25) << mode << " " << l << " " << j;
                blanked += blank;
            }
        }
        // Guards against an empty proof: if the point pattern drifted away from the polygons, the
        // comparisons above could agree without the mask having done much.
        EXPECT_GT(blanked, 20);
        // Only the mask column changed.
        const auto after = Snapshot(Db());
        // The snapshot runs line by line with four columns each, so k % 4 is the column number.
        // The size is asserted first because the loop indexes both snapshots.
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k)
            if (k % 4 != kMMag)
                EXPECT_EQ(after[k], before[k]) << k;
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
    }
}

TEST_F(MaskToolsTest, DataMaskProposesTheCurrentPairThenKeepsTheLastChoices)
{
    ScriptedUi ui;
    // The current pair in the database's own order, the values after them.
    Db().SetXIndex(kMY);
    // The pair is swapped on purpose. A dialog that simply proposed the first two columns would
    // show X and Y, and the two expectations below would catch it.
    Db().SetYIndex(kMX);
    {
        CDlgMaskChannelPolygon dlg(nullptr, &Db());
        EXPECT_EQ(dlg.XCombo()->currentText(), QStringLiteral("Y"));
        EXPECT_EQ(dlg.YCombo()->currentText(), QStringLiteral("X"));
        EXPECT_EQ(dlg.MaskCombo()->currentText(), QStringLiteral("Mag"));
        dlg.XCombo()->setCurrentIndex(kMX);
        dlg.YCombo()->setCurrentIndex(kMY);
        dlg.MaskCombo()->setCurrentIndex(kMRef);
        dlg.FileEdit()->setText(QStringLiteral("area"));
        ASSERT_TRUE(dlg.OnOK());
    }
    // The first dialog is gone by now and the database pair was last set here to Y and X, so X, Y
    // and Ref can only come from the choices accepted before. Mag, the first proposal, would show
    // that nothing was kept.
    CDlgMaskChannelPolygon again(nullptr, &Db());
    EXPECT_EQ(again.XCombo()->currentText(), QStringLiteral("X"));
    EXPECT_EQ(again.YCombo()->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(again.MaskCombo()->currentText(), QStringLiteral("Ref"));
}

TEST_F(MaskToolsTest, AFileWithoutPolygonsBlanksOnlyPointsWithoutCoordinates)
{
    ScriptedUi ui;
    const QString empty = m_dir.File(QStringLiteral("empty.ply"));
    // One polygon without vertices: the file holds a heading and nothing else. It must count as
    // readable, unlike a file without any heading.
    WritePly(empty, {{}});
    for (int mode : {0, 1}) {
        Make(3, 40);
        DatabaseProcessor processor(&Db());
        // The result is 1, success, in both modes. Mode 0 would normally blank all points outside,
        // but with nothing to be outside of it keeps each point that has coordinates.
        ASSERT_EQ(processor.MaskChannelByPolygon(kMX, kMY, kMMag, empty, mode), 1);
        for (int j = 0; j < 40; ++j) {
            const Point2d p = MaskTestPoint(0, j);
            EXPECT_EQ(Column(Db(), 0, kMMag)[size_t(j)], p.x == N || p.y == N ? N : j + 0.25) << mode << " " << j;
        }
    }
}

TEST_F(MaskToolsTest, DataMaskChecksRefuseAndAnUnreadableFileChangesNothing)
{
    ScriptedUi ui;
    EarlierEdit();
    // Taken after the edit, so the comparisons below also prove that a refusal does not throw away
    // unsaved work.
    const auto before = Snapshot(Db());
    const QStringList names = Names(Db());
    const QString broken = m_dir.File(QStringLiteral("broken.ply"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a polygon file\r\n");
    }
    // Each case spoils one input and leaves the others valid, so the message names the check that
    // fired. `closes` separates the stages: a failed input check keeps the dialog open for
    // correction, while a file that exists but cannot be read fails in the run itself, after which
    // the dialog closes.
    const struct {
        int x, y, mask;
        QString file;
        QString message;
        bool closes;
    } cases[] = {
        {-1, kMY, kMMag, QStringLiteral("area"), QStringLiteral("Please specify the X coordinate column!"), false},
        {kMX, -1, kMMag, QStringLiteral("area"), QStringLiteral("Please specify the Y coordinate column!"), false},
        {kMX, kMY, -1, QStringLiteral("area"), QStringLiteral("Please fill in the mask column!"), false},
        {kMX, kMY, kMMag, QString(), QStringLiteral("Please select a polygon file!"), false},
        {kMX, kMY, kMMag, QStringLiteral("nowhere.ply"), QStringLiteral("The polygon file does not exist!"), false},
        {kMX, kMY, kMMag, QStringLiteral("broken"), QStringLiteral("Cannot read PLY file!"), true},
    };
    for (const auto& c : cases) {
        // Messages pile up in the script, so they are cleared per case; otherwise the exact
        // comparison with a single message would fail from the second case on.
        zr::ZrUiScript::ClearRecords();
        CDlgMaskChannelPolygon dlg(nullptr, &Db());
        dlg.XCombo()->setCurrentIndex(c.x);
        dlg.YCombo()->setCurrentIndex(c.y);
        dlg.MaskCombo()->setCurrentIndex(c.mask);
        dlg.FileEdit()->setText(c.file);
        EXPECT_EQ(dlg.OnOK(), c.closes) << c.message.toStdString();
        EXPECT_EQ(ui.Messages(), QStringList{c.message});
        EXPECT_EQ(Snapshot(Db()), before);
        EXPECT_EQ(Names(Db()), names);
    }
}

TEST_F(MaskToolsTest, CancelledDataMaskReturnsToTheStartWithTheEarlierEdit)
{
    ScriptedUi ui;
    // Four hundred lines give the worker enough to do that Cancel arrives while it is still busy.
    // The edit has to follow this call, since Make discards the database that held it.
    Make(400, 50);
    EarlierEdit();
    const auto before = Snapshot(Db());
    CDlgMaskChannelPolygon dlg(nullptr, &Db());
    dlg.XCombo()->setCurrentIndex(kMX);
    dlg.YCombo()->setCurrentIndex(kMY);
    dlg.MaskCombo()->setCurrentIndex(kMMag);
    dlg.ModeCombo()->setCurrentIndex(0);
    dlg.FileEdit()->setText(QStringLiteral("area.ply"));
    dlg.SetWorkerPoll(MaskCancelOnPoll(Db()));
    // A cancelled run still closes the dialog, so OnOK gives true; only WasCancelled tells the two
    // endings apart.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_TRUE(dlg.WasCancelled());
    EXPECT_EQ(Snapshot(Db()), before);
    // Going back to the file on disk would give 1.25 here. The start of the run is the state to
    // return to, not the last save.
    EXPECT_EQ(Column(Db(), 0, kMMag)[1], -7.5);
    // The earlier edit is still unsaved, so undoing the run must not clear the modified mark;
    // otherwise the edit could be lost without a question on closing.
    EXPECT_TRUE(Db().IsModified());
}

TEST_F(MaskToolsTest, CoordinateMaskSavesCopiesBlanksAndRestores)
{
    ScriptedUi ui;
    const auto polygons = MaskTestPolygons();
    for (int mode : {0, 1}) {
        // A fresh database also has no _X and _Y yet, so the second mode does not meet the
        // question about replacing them.
        Make(3, 60);
        std::vector<std::vector<double>> xs, ys;
        for (int l = 0; l < 3; ++l) {
            // Kept outside the database because the mask overwrites X and Y in place. The copies,
            // the blanked columns and the restored ones are all measured against these.
            xs.push_back(Column(Db(), l, kMX));
            ys.push_back(Column(Db(), l, kMY));
        }
        CDlgMaskXYPolygon dlg(nullptr, &Db());
        dlg.FileEdit()->setText(QStringLiteral("area"));
        dlg.ModeCombo()->setCurrentIndex(mode);
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_TRUE(dlg.LastResult());
        ASSERT_EQ(Names(Db()), (QStringList{"X", "Y", "Mag", "Ref", "_X", "_Y"}));
        for (int l = 0; l < 3; ++l) {
            // The copies hold the coordinates of every line, selected or not.
            EXPECT_EQ(Column(Db(), l, QStringLiteral("_X")), xs[size_t(l)]);
            EXPECT_EQ(Column(Db(), l, QStringLiteral("_Y")), ys[size_t(l)]);
            const auto x = Column(Db(), l, kMX), y = Column(Db(), l, kMY);
            for (int j = 0; j < 60; ++j) {
                const double px = xs[size_t(l)][size_t(j)], py = ys[size_t(l)][size_t(j)];
                const bool nullXY = px == N || py == N;
                const bool inside = !nullXY && InsideAny(polygons, px, py);
                const bool blank = l != 1 && (nullXY || (mode == 1 ? inside : !inside));
                EXPECT_EQ(x[size_t(j)], blank ? N : px) << mode << " " << l << " " << j;
                EXPECT_EQ(y[size_t(j)], blank ? N : py) << mode << " " << l << " " << j;
            }
        }
        EXPECT_TRUE(zr::RunRestoreXY(Db()));
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(Column(Db(), l, kMX), xs[size_t(l)]);
            EXPECT_EQ(Column(Db(), l, kMY), ys[size_t(l)]);
        }
        // Restoring copies the values back but leaves _X and _Y in place: four columns plus two.
        EXPECT_EQ(Db().GetChannelCount(), 6);
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
    }
}

TEST_F(MaskToolsTest, ExistingCopiesAreReplacedOnlyOnYes)
{
    ScriptedUi ui;
    DatabaseProcessor first(&Db());
    // Creates the copies for the question below. Mode 1 blanks the inside points, so from here on
    // _X and X differ.
    ASSERT_TRUE(first.MaskXYByPolygon(m_ply, 1));
    const auto before = Snapshot(Db());
    zr::ZrUiScript::ClearRecords();
    // The answer is queued before OnOK, because the question comes up inside it.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    CDlgMaskXYPolygon dlg(nullptr, &Db());
    dlg.FileEdit()->setText(QStringLiteral("area.ply"));
    // "No" ends the run without a change, yet the dialog closes; LastResult carries the refusal.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_FALSE(dlg.LastResult());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Column X,Y already exists. Replace it?")});
    EXPECT_EQ(Snapshot(Db()), before);
    // Yes: the copies now hold the masked coordinates.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    DatabaseProcessor again(&Db());
    ASSERT_TRUE(again.MaskXYByPolygon(m_ply, 0));
    const auto x = Column(Db(), 0, kMX);
    const auto saved = Column(Db(), 0, QStringLiteral("_X"));
    for (size_t j = 0; j < x.size(); ++j)
        if (x[j] != N)
            EXPECT_EQ(saved[j], x[j]);
    EXPECT_NE(Column(Db(), 0, QStringLiteral("_X")), Column(Db(), 0, kMX));
}

TEST_F(MaskToolsTest, UnreadableFileAddsNoCopiesAndRestoreKeepsTheCoordinates)
{
    ScriptedUi ui;
    const QString broken = m_dir.File(QStringLiteral("broken.ply"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Number pairs without a "poly" heading before them, which the reader must refuse.
        f.write("1 2\r\n3 4\r\n");
    }
    const auto before = Snapshot(Db());
    CDlgMaskXYPolygon dlg(nullptr, &Db());
    dlg.FileEdit()->setText(QStringLiteral("broken.ply"));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_FALSE(dlg.LastResult());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Cannot read PLY files!")});
    // The count stays at four: a run that fails on its file must not leave copies behind. The
    // restore below relies on that, as it has to report _X as absent.
    EXPECT_EQ(Db().GetChannelCount(), 4);
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(zr::RunRestoreXY(Db()));
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("The saved copy of X (_X) does not exist!")});
    EXPECT_EQ(Snapshot(Db()), before);
}

TEST_F(MaskToolsTest, CoordinateMaskChecksAndCancel)
{
    ScriptedUi ui;
    {
        CDlgMaskXYPolygon dlg(nullptr, &Db());
        dlg.FileEdit()->clear();
        EXPECT_FALSE(dlg.OnOK());
        dlg.FileEdit()->setText(QStringLiteral("nowhere"));
        EXPECT_FALSE(dlg.OnOK());
        // Both messages are compared as one list, so their order counts too: first the empty name,
        // then the file that is not there.
        EXPECT_EQ(ui.Messages(), (QStringList{"Please specify PLY file!", "PLY file not found!"}));
    }
    // Without X/Y: told, nothing changed, the dialog closes all the same.
    Db().SetXIndex(-1);
    zr::ZrUiScript::ClearRecords();
    {
        CDlgMaskXYPolygon dlg(nullptr, &Db());
        dlg.FileEdit()->setText(QStringLiteral("area"));
        EXPECT_TRUE(dlg.OnOK());
        EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Please specify the X and Y columns!")});
        EXPECT_EQ(Db().GetChannelCount(), 4);
    }
    // The pair must be whole again before the cancel part, or the run would stop at the missing X
    // column and never reach its progress steps.
    Db().SetXIndex(kMX);
    // A cancel after the first line returns to the start, copies included.
    EarlierEdit();
    const auto before = Snapshot(Db());
    CDlgMaskXYPolygon dlg(nullptr, &Db());
    dlg.FileEdit()->setText(QStringLiteral("area"));
    // The second progress report asks the run to stop, so it is cut off part-way without depending
    // on thread timing.
    dlg.SetProgress(MaskCancelAtStep(2));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_TRUE(dlg.WasCancelled());
    EXPECT_EQ(Names(Db()), (QStringList{"X", "Y", "Mag", "Ref"}));
    EXPECT_EQ(Snapshot(Db()), before);
    EXPECT_EQ(Column(Db(), 0, kMMag)[1], -7.5);
}

TEST_F(MaskToolsTest, ReferenceMaskKeepsLimitsBlanksNullsAndRestoresTheFirstCoordinates)
{
    ScriptedUi ui;
    // The coordinates before any run. x0 and y0 below are taken anew for each run, since the
    // second one starts from columns the first has already blanked.
    std::vector<std::vector<double>> xs, ys;
    for (int l = 0; l < 3; ++l) {
        xs.push_back(Column(Db(), l, kMX));
        ys.push_back(Column(Db(), l, kMY));
    }
    const struct {
        QString min, max;
        double lo, hi;
    } runs[] = {{QStringLiteral(" -5 "), QStringLiteral("30"), -5, 30}, {QStringLiteral("0"), QStringLiteral("20"), 0, 20}};
    for (const auto& r : runs) {
        std::vector<std::vector<double>> x0, y0;
        for (int l = 0; l < 3; ++l) {
            x0.push_back(Column(Db(), l, kMX));
            y0.push_back(Column(Db(), l, kMY));
        }
        CDlgMaskXYbyZ dlg(nullptr, &Db());
        dlg.ReferenceCombo()->setCurrentIndex(kMRef);
        dlg.MinimumEdit()->setText(r.min);
        dlg.MaximumEdit()->setText(r.max);
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.LastResult(), 1);
        for (int l = 0; l < 3; ++l) {
            const auto x = Column(Db(), l, kMX), y = Column(Db(), l, kMY);
            for (int j = 0; j < 60; ++j) {
                // Reference values equal to the limits (j = 5, 40; 10, 30) stay.
                const double v = j % 9 == 4 ? N : j - 10.0;
                // Both limits are inclusive and a null reference blanks the point. In the second
                // run points 10 and 30 hold exactly 0 and 20 and stay.
                const bool blank = l != 1 && (v == N || v < r.lo || v > r.hi);
                EXPECT_EQ(x[size_t(j)], blank ? N : x0[size_t(l)][size_t(j)]) << l << " " << j;
                EXPECT_EQ(y[size_t(j)], blank ? N : y0[size_t(l)][size_t(j)]) << l << " " << j;
            }
        }
    }
    // The copies still hold the coordinates from before the first run.
    EXPECT_TRUE(zr::RunRestoreXY(Db()));
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(Column(Db(), l, kMX), xs[size_t(l)]);
        EXPECT_EQ(Column(Db(), l, kMY), ys[size_t(l)]);
    }
    // A minimum above the maximum blanks every point of the selected lines.
    CDlgMaskXYbyZ dlg(nullptr, &Db());
    dlg.ReferenceCombo()->setCurrentIndex(kMRef);
    dlg.MinimumEdit()->setText(QStringLiteral("5"));
    dlg.MaximumEdit()->setText(QStringLiteral("1"));
    // With 5 and 1 the value 3 is below the minimum and above the maximum at once, and any other
    // number fails at least one of the two tests. The reversed range is accepted as it stands,
    // neither swapped nor refused.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Column(Db(), 2, kMX), std::vector<double>(60, N));
    EXPECT_EQ(Column(Db(), 1, kMX), xs[1]);
    // Also covers the second run above: it found _X and _Y in place and went on without a
    // question, unlike the polygon mask of the coordinates.
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
}

TEST_F(MaskToolsTest, ReferenceMaskChecksRefusalsAndCancel)
{
    ScriptedUi ui;
    {
        CDlgMaskXYbyZ dlg(nullptr, &Db());
        dlg.ReferenceCombo()->setCurrentIndex(-1);
        EXPECT_FALSE(dlg.OnOK());
        dlg.ReferenceCombo()->setCurrentIndex(kMRef);
        dlg.MinimumEdit()->setText(QStringLiteral("1"));
        dlg.MaximumEdit()->setText(QStringLiteral("a"));
        EXPECT_FALSE(dlg.OnOK());
        dlg.MaximumEdit()->setText(QStringLiteral("2"));
        dlg.MinimumEdit()->setText(QString());
        EXPECT_FALSE(dlg.OnOK());
        // One entry per OnOK above, so each check stops at its own message. An empty limit counts
        // as not a number rather than as no limit.
        EXPECT_EQ(ui.Messages(), (QStringList{"Please specify the mask reference column",
                                              "The maximum of Z must be a number!",
                                              "The minimum of Z must be a number!"}));
    }
    // A copy that cannot be added (its name meets the Y column, ignoring
    // case): told on this thread, the run ends and nothing stays.
    Db().SetChannelName(kMY, QStringLiteral("_x"));
    EarlierEdit();
    auto before = Snapshot(Db());
    zr::ZrUiScript::ClearRecords();
    {
        CDlgMaskXYbyZ dlg(nullptr, &Db());
        dlg.ReferenceCombo()->setCurrentIndex(kMRef);
        dlg.MinimumEdit()->setText(QStringLiteral("0"));
        dlg.MaximumEdit()->setText(QStringLiteral("10"));
        ASSERT_TRUE(dlg.OnOK());
        // The failure is a result code of the run, not a failed input check, so OnOK still gives
        // true.
        EXPECT_EQ(dlg.LastResult(), -4);
        ASSERT_EQ(ui.Messages().size(), 1);
        EXPECT_TRUE(ui.Messages()[0].contains(QStringLiteral("_x"))) << ui.Messages()[0].toStdString();
        EXPECT_EQ(Names(Db()), (QStringList{"X", "_x", "Mag", "Ref"}));
        EXPECT_EQ(Snapshot(Db()), before);
    }
    Db().SetChannelName(kMY, QStringLiteral("Y"));
    // Cancel: back to the start, the new copies and the earlier edit too.
    Make(400, 50);
    EarlierEdit();
    before = Snapshot(Db());
    CDlgMaskXYbyZ dlg(nullptr, &Db());
    dlg.ReferenceCombo()->setCurrentIndex(kMRef);
    dlg.MinimumEdit()->setText(QStringLiteral("0"));
    dlg.MaximumEdit()->setText(QStringLiteral("10"));
    // Set before OnOK, which starts the worker and uses the poll while it waits.
    dlg.SetWorkerPoll(MaskCancelOnPoll(Db()));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_TRUE(dlg.WasCancelled());
    EXPECT_EQ(Names(Db()), (QStringList{"X", "Y", "Mag", "Ref"}));
    EXPECT_EQ(Snapshot(Db()), before);
    EXPECT_EQ(Column(Db(), 0, kMMag)[1], -7.5);
}

TEST_F(MaskToolsTest, RestoreRefusesWithoutLinesXYOrCopies)
{
    ScriptedUi ui;
    EXPECT_FALSE(zr::RunRestoreXY(Db()));
    Db().SetYIndex(-1);
    EXPECT_FALSE(zr::RunRestoreXY(Db()));
    // The second call lacks both the Y column and the copies, yet only the missing pair is
    // reported: the pair is checked before the copies.
    EXPECT_EQ(ui.Messages(),
              (QStringList{"The saved copy of X (_X) does not exist!", "Please specify the X and Y columns!"}));
    ZrDataBase empty;
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(zr::RunRestoreXY(empty));
    // A database without lines is refused silently, so the list stays empty.
    EXPECT_TRUE(ui.Messages().isEmpty());
    // A protected coordinate column is not written.
    Db().SetYIndex(kMY);
    DatabaseProcessor processor(&Db());
    ASSERT_TRUE(processor.MaskXYByPolygon(m_ply, 1));
    const auto masked = Snapshot(Db());
    Db().SetChannelProtect(kMX, 1);
    EXPECT_FALSE(zr::RunRestoreXY(Db()));
    EXPECT_EQ(ui.Messages().last(), QStringLiteral("Data column is being protected!"));
    // Only X is protected, but Y must stay masked as well. Writing Y alone would leave points with
    // one restored and one blanked coordinate.
    EXPECT_EQ(Snapshot(Db()), masked);
}

TEST_F(MaskToolsTest, MaskColumnMarksInsideOrOutsideAndAppendNarrows)
{
    ScriptedUi ui;
    const auto polygons = MaskTestPolygons();
    for (int retain : {0, 1}) {
        Make(3, 60);
        CDlgApplyDataMask dlg(&Db());
        dlg.FileEdit()->setText(QStringLiteral("AREA.PLY"));
        {
            // The result is not checked on purpose: QFile::copy refuses to overwrite, so it fails
            // on the second pass, and also at once where file names ignore case. In either case a
            // file of that name is there.
            QFile::copy(m_ply, m_dir.File(QStringLiteral("AREA.PLY")));
        }
        dlg.MaskCombo()->setEditText(QStringLiteral(" Inside "));
        dlg.RetainCombo()->setCurrentIndex(retain);
        dlg.AppendCombo()->setCurrentIndex(0);
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.LastResult(), 1);
        const int mask = Db().GetChannelIndex(QStringLiteral("Inside"));
        // The name was typed with blanks around it and is found without them. The new column
        // follows the four of Make, hence 4, which the append part below uses directly.
        ASSERT_EQ(mask, 4);
        for (int l = 0; l < 3; ++l) {
            const auto m = Column(Db(), l, mask);
            for (int j = 0; j < 60; ++j) {
                const Point2d p = MaskTestPoint(l, j);
                const bool nullXY = p.x == N || p.y == N;
                const bool inside = !nullXY && InsideAny(polygons, p.x, p.y);
                // Retain 0 marks inside points and retain 1 outside ones: the equality holds for
                // inside with 0 and for outside with 1. Points without a position and the
                // unselected line stay null, so null means "not marked" and no zero is written.
                const double want = l == 1 || nullXY ? N : ((retain == 0) == inside ? 1.0 : N);
                EXPECT_EQ(m[size_t(j)], want) << retain << " " << l << " " << j;
            }
        }
    }
    // Append over the outside mask with the square alone: only points outside
    // every polygon (mask 1) and outside the square stay 1.
    const QString square = m_dir.File(QStringLiteral("square.ply"));
    WritePly(square, {polygons[0]});
    // Left by the last pass of the loop, retain 1, so the ones stand outside all three polygons.
    // The append run must narrow this column.
    const auto old = Column(Db(), 0, 4);
    CDlgApplyDataMask dlg(&Db());
    dlg.FileEdit()->setText(QStringLiteral("square"));
    dlg.MaskCombo()->setEditText(QStringLiteral("Inside"));
    dlg.RetainCombo()->setCurrentIndex(1);
    dlg.AppendCombo()->setCurrentIndex(1);
    ASSERT_TRUE(dlg.OnOK());
    const auto now = Column(Db(), 0, 4);
    for (int j = 0; j < 60; ++j) {
        const Point2d p = MaskTestPoint(0, j);
        const bool keep = old[size_t(j)] != N && !CZoralMath::IsPtInPoly(p.x, p.y, polygons[0]);
        EXPECT_EQ(now[size_t(j)], keep ? 1.0 : N) << j;
    }
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
}

TEST_F(MaskToolsTest, MaskColumnWithoutPolygonsRefusalsAndCancel)
{
    ScriptedUi ui;
    const QString empty = m_dir.File(QStringLiteral("empty.ply"));
    WritePly(empty, {{}});
    for (int retain : {0, 1}) {
        CDlgApplyDataMask dlg(&Db());
        dlg.FileEdit()->setText(QStringLiteral("empty"));
        dlg.MaskCombo()->setEditText(QStringLiteral("M%1").arg(retain));
        dlg.RetainCombo()->setCurrentIndex(retain);
        ASSERT_TRUE(dlg.OnOK());
        const auto m = Column(Db(), 0, QStringLiteral("M%1").arg(retain));
        for (int j = 0; j < 60; ++j) {
            const Point2d p = MaskTestPoint(0, j);
            // Without polygons no point is inside, so retain 0 marks nothing and retain 1 marks
            // each point that has both coordinates.
            EXPECT_EQ(m[size_t(j)], retain == 1 && p.x != N && p.y != N ? 1.0 : N) << retain << " " << j;
        }
    }
    EarlierEdit();
    const auto before = Snapshot(Db());
    const QStringList names = Names(Db());
    // The coordinate columns may not become the mask, or their values would be overwritten. The
    // typed "x" is matched ignoring case and the message shows the column's own name, X.
    const struct {
        QString mask, file, message;
    } refusals[] = {
        {QStringLiteral("x"), QStringLiteral("area"), QStringLiteral("The channel X cannot be mask channel!")},
        {QStringLiteral("Y"), QStringLiteral("area"), QStringLiteral("The channel Y cannot be mask channel!")},
        {QStringLiteral("M"), QStringLiteral("none"),
         QStringLiteral("Polygon file not found:\n") + m_dir.Path() + QStringLiteral("/none.ply")},
    };
    for (const auto& r : refusals) {
        zr::ZrUiScript::ClearRecords();
        CDlgApplyDataMask dlg(&Db());
        dlg.FileEdit()->setText(r.file);
        dlg.MaskCombo()->setEditText(r.mask);
        EXPECT_FALSE(dlg.OnOK());
        EXPECT_EQ(ui.Messages(), QStringList{r.message});
    }
    EXPECT_EQ(Snapshot(Db()), before);
    // Cancel: the new column goes, the earlier edit stays.
    CDlgApplyDataMask dlg(&Db());
    dlg.FileEdit()->setText(QStringLiteral("area"));
    dlg.MaskCombo()->setEditText(QStringLiteral("Fresh"));
    dlg.SetProgress(MaskCancelAtStep(2));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_TRUE(dlg.WasCancelled());
    // The names include M0 and M1 from the loop above: the cancel removes the column of its own
    // run and no other.
    EXPECT_EQ(Names(Db()), names);
    EXPECT_EQ(Snapshot(Db()), before);
    EXPECT_EQ(Column(Db(), 0, kMMag)[1], -7.5);
}

TEST_F(MaskToolsTest, RememberedInputsComeBack)
{
    ScriptedUi ui;
    {
        CDlgMaskChannelPolygon dlg(nullptr, &Db());
        dlg.XCombo()->setCurrentIndex(kMX);
        dlg.YCombo()->setCurrentIndex(kMY);
        dlg.MaskCombo()->setCurrentIndex(kMRef);
        dlg.ModeCombo()->setCurrentIndex(1);
        dlg.FileEdit()->setText(QStringLiteral("area"));
        ASSERT_TRUE(dlg.OnOK());
    }
    CDlgMaskChannelPolygon dlg(nullptr, &Db());
    EXPECT_EQ(dlg.MaskCombo()->currentIndex(), kMRef);
    EXPECT_EQ(dlg.ModeCombo()->currentIndex(), 1);
    // The completed name is what is remembered, not the "area" that was typed.
    EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("area.ply"));
}

TEST(MaskToolsInstallTest, TheFiveCommandsGetTheirTools)
{
    const int ids[] = {zr::kCmdMaskXYByReference, zr::kCmdMaskColumnByPolygon, zr::kCmdMaskXYByPolygon,
                       zr::kCmdRestoreXY, zr::kCmdCreateMaskColumnWithPolygon};
    // Emptied first, so that a tool registered earlier in the same process cannot make the check
    // below pass without InstallMaskTools.
    for (int id : ids)
        zr::SetDatabaseTool(id, {});
    zr::InstallMaskTools();
    for (int id : ids)
        EXPECT_TRUE(zr::HasDatabaseTool(id)) << id;
}

// Runs the mask on the generated sample survey instead of the fixture's pattern, so the sample
// polygon and the sample data are checked against each other.
TEST(MaskSampleSurveyTest, TheSamplePolygonMasksTheStrongDipole)
{
    ScriptedUi ui;
    zrtest::ScratchDir dir;
    const QString survey = dir.File(QStringLiteral("MagSurvey.zdb"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(survey, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteSampleDipolePolygon(dir.File(QStringLiteral("Dipole.ply")), error)) << error.toStdString();
    std::vector<std::vector<Point2d>> polygons;
    ASSERT_TRUE(CZoralMath::ReadPlyFile(dir.File(QStringLiteral("Dipole.ply")), polygons));
    ASSERT_EQ(polygons.size(), 1u);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(survey));
    // No slash at the end here, while the fixture adds one; the dialog has to find the file either
    // way.
    ProcessTools::m_strProjectDir = dir.Path();
    CDlgApplyDataMask dlg(&db);
    dlg.FileEdit()->setText(QStringLiteral("Dipole"));
    dlg.MaskCombo()->setEditText(QStringLiteral("Dipole"));
    ASSERT_TRUE(dlg.OnOK());
    ASSERT_EQ(dlg.LastResult(), 1);
    const int mask = db.GetChannelIndex(QStringLiteral("Dipole"));
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    long long inside = 0;
    // peakMask starts as null, so a survey without readings fails the check at the end instead of
    // passing it.
    double peak = -1e300, peakMask = N;
    for (int l = 0; l < db.GetLineCount(); ++l) {
        const auto x = Column(db, l, db.GetXIndex()), y = Column(db, l, db.GetYIndex());
        const auto m = Column(db, l, mask), f = Column(db, l, mag);
        for (size_t j = 0; j < x.size(); ++j) {
            const bool in = CZoralMath::IsPtInPoly(x[j], y[j], polygons[0]) != 0;
            // An ASSERT, so the first wrong point ends the test rather than printing a failure for
            // each reading of the survey.
            ASSERT_EQ(m[j], in ? 1.0 : N) << l << " " << j;
            inside += in;
            if (f[j] > peak) {
                peak = f[j];
                peakMask = m[j];
            }
        }
    }
    // The highest reading of the survey is the dipole's, inside the polygon.
    EXPECT_EQ(peakMask, 1.0);
    // Rough bounds around the marked readings: too few would mean the polygon misses the dipole,
    // too many that it covers far more of the survey than the anomaly.
    EXPECT_GT(inside, 300);
    EXPECT_LT(inside, 1500);
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
}

} // namespace
