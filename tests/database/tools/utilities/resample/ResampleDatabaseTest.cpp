// Resampling into a new database: the walks on worked examples (one row per
// grid position, the last sample's position included), time across the end
// of February of a common year, the row limit, and a cancelled run that
// leaves no file and the old file and its window untouched.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <cmath>
#include <map>
#include <vector>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrRowLimit.h"
#include "database/tools/utilities/resample/ZrResampleDatabaseTools.h"
#include "database/tools/utilities/resample/CDlgChannelReSample.h"
#include "database/tools/utilities/resample/ZrResampleDatabase.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace resampledb_test {

using zrtooltest::N;

// Positions of the walk's output rows.
std::vector<double> RowPositions(const zrresdb::ResampleWalk& w)
{
    // `rows` lists node indices in output order and `position` is indexed by node, so the result
    // shows the order in which rows would be written, not the order of the nodes.
    std::vector<double> out;
    for (long long node : w.rows)
        out.push_back(w.position[size_t(node)]);
    return out;
}

TEST(ResampleDatabaseWalk, DistanceRowsOnePerPositionUpToTheLastSample)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        bool retain;
        std::vector<double> rows;
    };
    // With an interval of 10, samples at 0, 4, 12 and 25 give 0, 10 and 20; 25 is off the grid and
    // drops out. Retaining samples merges 4, 12 and 25 into that list in ascending order.
    const Case cases[] = {
        {"not retained", {0, 4, 12, 25}, false, {0, 10, 20}},
        {"retained", {0, 4, 12, 25}, true, {0, 4, 10, 12, 20, 25}},
        // Grid positions on samples, the last one included: each once.
        {"on the grid, retained", {0, 10, 15, 20}, true, {0, 10, 15, 20}},
        {"on the grid, not retained", {0, 10, 15, 20}, false, {0, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A constant Y makes the track straight, so the distance along it equals the difference in
        // X and the expected rows can be read as X values.
        std::vector<double> y(c.x.size(), 5.0);
        zrresdb::ResampleWalk w;
        ASSERT_TRUE(zrresdb::WalkByDistance(c.x, y, 10, c.retain, w));
        EXPECT_EQ(RowPositions(w), c.rows);
        EXPECT_EQ(w.first, c.rows); // X along the straight track
    }
}

TEST(ResampleDatabaseWalk, TimeRowsComeOutAscendingAndTheRowLimitIsCounted)
{
    double day = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2023, 5, 1, day));
    zrresdb::ResampleWalk w;
    // The samples lie at 3, 0 and 1 seconds, written in hours and out of order. A step of 1 second
    // gives rows at 0, 1, 2 and 3; all samples fall on the grid, so retaining them adds none and
    // four rows remain.
    ASSERT_TRUE(zrresdb::WalkByTime({day, day, day}, {3.0 / 3600, 0.0, 1.0 / 3600}, 1, true, w));
    EXPECT_EQ(RowPositions(w).size(), 4u);
    // The strict comparison catches a position written twice as well as one out of order.
    for (size_t i = 1; i < w.rows.size(); ++i)
        EXPECT_LT(w.position[size_t(w.rows[i - 1])], w.position[size_t(w.rows[i])]);
    EXPECT_DOUBLE_EQ(w.second.back(), 3.0 / 3600);
    // 10 km at a micrometre: far past the row limit, nothing built.
    EXPECT_FALSE(zrresdb::WalkByDistance({0, 10000}, {0, 0}, 1e-6, false, w));
    // `w` still held the four rows of the time walk, so the empty list shows that a refused walk
    // clears old results. The request was for 10000 / 1e-6 = 1e10 positions.
    EXPECT_TRUE(w.rows.empty());
}

// Adds scripted messages and a fixed language to the window fixture. What SetUp and the tests
// change here is shared by the whole process, so TearDown puts it back even when a test stops at a
// failed ASSERT.
class ResampleDatabaseTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::SetLanguage(1);
        // From here message boxes take their answers from the script and are recorded, so a run
        // under test cannot block on one.
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        // Only the command test installs this tool and a dialog runner, but clearing them here
        // covers an early exit from it too.
        zr::SetDatabaseTool(33507, {});
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
    }
    QStringList Leftovers() const
    {
        QStringList out;
        // Hidden files are listed as well, since a temporary file may have a name that starts with
        // a dot.
        for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (f.contains(QStringLiteral(".writing")) || f.contains(QStringLiteral("tmp")))
                out << f;
        return out;
    }
};

TEST_F(ResampleDatabaseTest, TimeAcrossTheEndOfFebruaryGivesWholeDaysAndNoPhantomDay)
{
    double feb28 = 0, mar1 = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2023, 2, 28, feb28));
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2023, 3, 1, mar1));
    // A sample every 7 minutes from 28 Feb 00:00, and one at 1 Mar 23:59.
    std::vector<double> date, hours, value;
    // The loop ends at minute 2877, so the sample at 2879 is added by hand to make the grid end at
    // 23:59. Midnight, minute 1440, falls between the samples at 1435 and 1442, so its row must be
    // interpolated across the change of date.
    for (int minute = 0; minute < 2 * 1440; minute += 7) {
        date.push_back(minute < 1440 ? feb28 : mar1);
        hours.push_back((minute % 1440) / 60.0);
        // The value is the number of minutes since the start, so output row r must hold r.
        value.push_back(minute);
    }
    date.push_back(mar1);
    hours.push_back(1439 / 60.0);
    value.push_back(2879);
    const QString source = folder + QStringLiteral("timed.zdb");
    zrtooltest::Build(source, {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Val")},
                      {{date, hours, value}});
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(source));
    zrresdb::ResamplePlan plan;
    plan.mode = zrresdb::ResampleMode::Time;
    plan.first = 0;
    plan.second = 1;
    // The interval is in seconds: 60 gives one row per minute, 1440 per day.
    plan.interval = 60;
    plan.values = {2};
    QString failure;
    const QString out = folder + QStringLiteral("timed_Resample.zdb");
    ASSERT_EQ(zrresdb::WriteResampledDatabase(db, plan, out, nullptr, failure), 1) << failure.toStdString();
    ZrDataBase result;
    ASSERT_TRUE(result.ReadFile(out));
    ASSERT_EQ(result.GetLineCount(), 1);
    const std::vector<double> d = zrtooltest::Column(result, 0, "Date");
    const std::vector<double> h = zrtooltest::Column(result, 0, "Time");
    const std::vector<double> v = zrtooltest::Column(result, 0, "Val");
    // Rows are counted per date, so a day wrongly put between 28 February and 1 March would show
    // up as a third key.
    std::map<double, int> perDay;
    for (double x : d)
        ++perDay[x];
    EXPECT_EQ(perDay, (std::map<double, int>{{feb28, 1440}, {mar1, 1440}}));
    // Minutes 0 to 2879, both included.
    ASSERT_EQ(v.size(), 2880u);
    for (size_t r = 0; r < v.size(); ++r) {
        EXPECT_NEAR(h[r] * 60, double(r % 1440), 1e-6) << r;
        EXPECT_NEAR(v[r], double(r), 1e-6) << r; // linear in time
    }
}

TEST_F(ResampleDatabaseTest, CancelledRunLeavesNoFileAndTheOldFileAndWindowAsTheyWere)
{
    const QString source = folder + QStringLiteral("track.zdb");
    zrtooltest::Build(source, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Val")},
                      {{{0, 100, 200}, {0, 0, 0}, {1, 2, 3}}, {{0, 50}, {0, 0}, {4, 5}}});
    // The file carries the name the dialog proposes for track.zdb, so each run below meets an
    // existing target.
    const QString target = MakeDatabase(QStringLiteral("track_Resample.zdb"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The bytes are read before a window opens the file, as the reference for both cases.
    const QByteArray oldBytes = old.readAll();
    old.close();
    CChildFrame* oldWindow = Open(target);
    ASSERT_NE(oldWindow, nullptr);
    CChildFrame* window = Open(source);
    ASSERT_NE(window, nullptr);

    struct Case {
        const char* name;
        const char* interval;
        bool cancel;
        bool staysOpen;
    };
    // An interval of 1e-9 over a track of 200 asks for about 2e11 rows, which the row limit
    // refuses; this keeps the dialog open, while a cancel closes it.
    const Case cases[] = {{"cancelled in the second line", "1", true, false},
                          {"refused by the row limit", "0.000000001", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr::ZrUiScript::ClearRecords();
        CDlgChannelReSample dlg(window->GetDataBase());
        dlg.SetMainFrame(frame.get());
        int steps = 0;
        zr::ZrToolProgress progress;
        // The steps are counted only in the cancel case, where the fourth call returns false;
        // otherwise the first operand already lets the run continue.
        progress.step = [&](long long, long long) { return !c.cancel || ++steps < 4; };
        dlg.SetProgress(progress);
        dlg.XCombo()->setCurrentIndex(0);
        dlg.YCombo()->setCurrentIndex(1);
        // Entry 0 is "List Selection", so the columns follow from entry 1 and Val, column 2, is
        // entry 3.
        dlg.ResampleCombo()->setCurrentIndex(3); // Val
        dlg.DistanceEdit()->setText(QString::fromLatin1(c.interval));
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes); // replace the old file
        EXPECT_EQ(dlg.OnOK(), !c.staysOpen);
        // An empty path tells the caller that there is no new database to open.
        EXPECT_TRUE(dlg.NewDatabasePath().isEmpty());
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), oldBytes);
        // Closed again so that the next case does not start with this test holding the target
        // open.
        old.close();
        // The same window object must still belong to the path; one closed and opened again would
        // not do.
        EXPECT_EQ(WindowOf(target), oldWindow);
        if (c.staysOpen)
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(zrtool::RowLimitText(QStringLiteral("L100"))));
    }
}

TEST_F(ResampleDatabaseTest, CompletedRunReplacesTheOldFileAndNamesItForOpening)
{
    const QString source = folder + QStringLiteral("track.zdb");
    // Val repeats X, so with linear interpolation every output row must show the same number in
    // both columns.
    zrtooltest::Build(source, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Val")},
                      {{{0, 4, 12, 25}, {0, 0, 0, 0}, {0, 4, 12, 25}}});
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(source));
    CDlgChannelReSample dlg(&db);
    dlg.SetProgress({});
    dlg.XCombo()->setCurrentIndex(0);
    dlg.YCombo()->setCurrentIndex(1);
    dlg.ResampleCombo()->setCurrentIndex(0); // "List Selection"
    dlg.ChosenColumns() = {0, 2};            // X is dropped from the list
    dlg.DistanceEdit()->setText(QStringLiteral("10"));
    dlg.NameEdit()->setText(QStringLiteral("out"));
    ASSERT_TRUE(dlg.OnOK());
    // A bare name gets the .zdb extension and the folder of the source database.
    ASSERT_EQ(dlg.NewDatabasePath(), QFileInfo(folder + QStringLiteral("out.zdb")).absoluteFilePath());
    ZrDataBase result;
    ASSERT_TRUE(result.ReadFile(dlg.NewDatabasePath()));
    // Y is written although the list did not choose it, and X appears once although it did: the
    // coordinate columns come from the X and Y combos.
    EXPECT_EQ(zrtooltest::Names(result), (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Val")}));
    EXPECT_EQ(zrtooltest::Column(result, 0, "X"), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(zrtooltest::Column(result, 0, "Val"), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(result.GetLineFullName(0), db.GetLineFullName(0));
    EXPECT_TRUE(Leftovers().isEmpty());

    // A file that cannot be saved is a failure with its reason, not a result.
    zrresdb::ResamplePlan plan;
    plan.first = 0;
    plan.second = 1;
    plan.interval = 10;
    QString failure;
    // The folder "missing" was never created, so the save itself must fail; the plan is otherwise
    // a valid one.
    const QString nowhere = folder + QStringLiteral("missing/x.zdb");
    EXPECT_EQ(zrresdb::WriteResampledDatabase(db, plan, nowhere, nullptr, failure), -1);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(ResampleDatabaseTest, TheCommandOpensTheNewDatabase)
{
    zr::InstallDatabaseCommands(*frame);
    zr::InstallResampleDatabaseTools();
    const QString source = folder + QStringLiteral("track.zdb");
    zrtooltest::Build(source, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Val")},
                      {{{0, 4, 12, 25}, {0, 0, 0, 0}, {0, 4, 12, 25}}});
    CChildFrame* window = Open(source);
    ASSERT_NE(window, nullptr);
    frame->ActivateChildFrame(window);
    // The runner takes the place of the modal loop, so it must be set before OnCommand; it fills
    // in the dialog and presses OK itself. Any other dialog is rejected, which ends the command
    // instead of leaving it waiting.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = qobject_cast<CDlgChannelReSample*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->SetProgress({});
        dlg->XCombo()->setCurrentIndex(0);
        dlg->YCombo()->setCurrentIndex(1);
        dlg->ResampleCombo()->setCurrentIndex(3);
        dlg->DistanceEdit()->setText(QStringLiteral("5"));
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(frame->OnCommand(33507));
    CChildFrame* opened = WindowOf(folder + QStringLiteral("track_Resample.zdb"));
    ASSERT_NE(opened, nullptr);
    // With an interval of 5 the last sample at 25 is itself a grid position and gets the sixth
    // row, unlike the run with 10, which ended at 20.
    EXPECT_EQ(zrtooltest::Column(*opened->GetDataBase(), 0, "Val"), (std::vector<double>{0, 5, 10, 15, 20, 25}));
}

} // namespace resampledb_test
