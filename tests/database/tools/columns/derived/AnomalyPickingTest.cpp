// "Abnormal Value Picking": the worked example, sources with an increment,
// the replacement of an earlier result (in a window with profile panes), the
// refusals, a result column the database refuses, and the restore after a
// cancel pressed in the progress dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <vector>

#include "database/charts/CChartCtrl.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/profile/CDlgChartView.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/columns/derived/CDlgPickAnomalies.h"
#include "database/tools/columns/derived/ZrDerivedColumnTools.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/storage/ZrChecksum.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"
#include "tools/ZrSampleSurvey.h"

namespace anomalytest {

// Null marks a missing reading in the sources and an unpicked point in the results.
constexpr double N = ZR_NULL_VALUE;
constexpr int kMag = 2;
constexpr int kNote = 3;
constexpr int kTail = 12;

class AnomalyPickingTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::ClearRecords();
        // Line 0 holds the worked example with a missing value inside;
        // line 2 (selected) has nothing to find; line 1 is not selected.
        SetColumn(0, kMag, {5, 3, N, 8, 10, 4});
        SetColumn(2, kMag, {1, 1, 1, 1, 1, 1});
    }
    void TearDown() override { zr::ZrUiScript::ClearRecords(); }
    // The vector's length becomes the number of points written. A failed ASSERT ends this helper,
    // while the test itself goes on.
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        ASSERT_TRUE(Db().GetLine(line)->GetChannel(column)->SetChannelData(v.data(), int(v.size())));
    }
    std::vector<double> Column(int line, const QString& name) { return zrtooltest::Column(Db(), line, name); }

    // Fills in a dialog without accepting it. A name that is not in the combo box gives index -1,
    // which leaves no column chosen; the refusal test uses an empty name for this.
    std::unique_ptr<CDlgPickAnomalies> Picker(const QString& column, const QString& base, const QString& amplitude)
    {
        auto d = std::make_unique<CDlgPickAnomalies>(&View());
        d->ColumnCombo()->setCurrentIndex(d->ColumnCombo()->findText(column));
        d->BaseEdit()->setText(base);
        d->AmplitudeEdit()->setText(amplitude);
        return d;
    }
    // Reads what the tool remembers in the database itself. A key that was never written gives an
    // empty string.
    QString Stored(const char* key)
    {
        return zrtool::ZrToolSettings(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("PickAnomalies"))
            .Read(QString::fromLatin1(key));
    }
    // Case is ignored, so a result left behind under another spelling would raise the count to 2.
    int Count(const QString& name)
    {
        int n = 0;
        for (const QString& c : Names())
            n += c.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(AnomalyPickingTest, TheWorkedExampleAndItsMessages)
{
    struct Case {
        const char* base;
        long long found;
        std::vector<double> line0;
        const char* message;
    };
    // A point is picked when it lies above the base and at least the amplitude above the smallest
    // value so far. A rise of exactly 5 counts, as 8 - 3 shows. The null neither resets the
    // minimum nor is picked, and the last 4 rises by 1 only. Base 9 drops the 8; base 100 drops
    // everything.
    const Case cases[] = {
        // Running minimum 5, 3, -, 3, 3, 3: 8 and 10 rise 5 and 7 above it.
        {"0", 2, {N, N, N, 8, 10, N}, "Found 2 abnormal points."},
        // Above the base only 10.
        {"9", 1, {N, N, N, N, 10, N}, "Found 1 abnormal points."},
        {"100", 0, std::vector<double>(6, N), "No abnormal point is found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // Each run is compared with exactly one message and one caption, so the records of the
        // previous case must go first.
        zr::ZrUiScript::ClearRecords();
        auto d = Picker(QStringLiteral("Mag"), QString::fromLatin1(c.base), QStringLiteral("5"));
        ASSERT_TRUE(d->OnOK());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_FALSE(d->WasCancelled());
        EXPECT_EQ(d->FoundCount(), c.found);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Abnormal Value Picking")});
        // One result column, at the end, every run.
        EXPECT_EQ(Count(QStringLiteral("Mag_Anomaly")), 1);
        // The second and third runs meet the result of the run before. It is replaced and the new
        // one is appended, even when no point is found.
        EXPECT_EQ(Db().GetChannelName(Db().GetChannelCount() - 1), QStringLiteral("Mag_Anomaly"));
        EXPECT_EQ(Column(0, QStringLiteral("Mag_Anomaly")), c.line0);
        EXPECT_EQ(Column(1, QStringLiteral("Mag_Anomaly")), std::vector<double>(6, N));
        EXPECT_EQ(Column(2, QStringLiteral("Mag_Anomaly")), std::vector<double>(6, N));
        EXPECT_EQ(Stored("BaseLevel"), QString::fromLatin1(c.base));
        EXPECT_EQ(Stored("MinAmplitude"), QStringLiteral("5"));
    }
    // The remembered inputs come back, the column by its index.
    auto again = std::make_unique<CDlgPickAnomalies>(&View());
    // The values come from the last run, which used base 100. A run that finds nothing is still
    // remembered.
    EXPECT_EQ(again->ColumnCombo()->currentIndex(), kMag);
    EXPECT_EQ(again->BaseEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(again->AmplitudeEdit()->text(), QStringLiteral("5"));
}

TEST_F(AnomalyPickingTest, SamplesOfAColumnWithAnIncrementGoToTheirOwnPoints)
{
    // Mag on line 0 starts at point 1 and is sampled every second point: its
    // values are 5, 3 and 12 at points 1, 3 and 5; the points between are
    // not its samples and are never read.
    SetColumn(0, kMag, {100, 5, 100, 3, 100, 12});
    Db().GetLine(0)->ChangeFiducial(kMag, 1, 2);
    // Confirms that the increment took effect; without it the 100s at points 0, 2 and 4 would
    // count as samples.
    ASSERT_EQ(Db().GetLine(0)->GetChannelRelativeStart(kMag), 1);
    // PickAnomalies writes into an existing column, so the test creates one. In the dialog runs
    // the dialog sees to that.
    const int result = Db().AddChannel(QStringLiteral("R"), ZR_STYLE_NUMERIC);
    DatabaseProcessor p(&Db());
    // Over 5, 3, 12 the minimum falls to 3, and 12 rises 9 above it: one find. Reading the 100 at
    // point 2 after the 5 would have added a false one.
    EXPECT_EQ(p.PickAnomalies(kMag, result, 0, 5), 1);
    // The third sample is written at point 5, its place in the line, not at index 2.
    EXPECT_EQ(Column(0, QStringLiteral("R")), (std::vector<double>{N, N, N, N, N, 12}));
    // Progress must end at exactly 1, including when lines are passed over or samples are sparse.
    EXPECT_EQ(Db().GetProgress(), 1.0);
    // A text source gives a text result of the same points.
    // Running minimum 5, 3, -, 3, - (no number), 3: 8 and 9 are picked.
    Db().GetLine(0)->GetChannel(kNote)->SetChannelTexts({"5", "3", "", "8", "x", "9"});
    auto d = Picker(QStringLiteral("Note"), QStringLiteral("0"), QStringLiteral("5"));
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->FoundCount(), 2);
    const int col = Db().GetChannelIndex(QStringLiteral("Note_Anomaly"));
    ChannelHead head;
    ASSERT_TRUE(Db().GetChannelHead(col, head));
    EXPECT_EQ(head.dataStyle, ZR_STYLE_TEXT);
    // Picked texts appear in the result, and unpicked points are empty strings instead of null
    // numbers. The "x" is neither picked nor used for the minimum.
    EXPECT_EQ(Db().GetLine(0)->GetChannel(col)->GetChannelTexts(),
              (std::vector<QString>{"", "", "", "8", "", "9"}));
}

TEST_F(AnomalyPickingTest, AnEarlierResultInAnyCaseAndPlaceIsReplaced)
{
    // An earlier result spelt otherwise, placed before the source.
    CreateChannelInfo info;
    info.name = QStringLiteral("mag_ANOMALY");
    // Inserting at 0 pushes Mag from 2 to 3. Removing this column during the run moves Mag back to
    // 2, so a source index kept from before the removal would read the wrong column.
    ASSERT_TRUE(Db().InsertChannel(info, 0));
    // The value 77 cannot come from the picking, so any old content left in the result would be
    // noticed.
    SetColumn(0, 0, std::vector<double>(6, 77));
    ASSERT_EQ(Db().GetChannelIndex(QStringLiteral("Mag")), kMag + 1);
    auto d = Picker(QStringLiteral("Mag"), QStringLiteral("0"), QStringLiteral("5"));
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->FoundCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("Mag_Anomaly")), 1);
    // X is first again, which shows that the old column was removed rather than overwritten in
    // place.
    EXPECT_EQ(Db().GetChannelName(0), QStringLiteral("X"));
    EXPECT_EQ(Column(0, QStringLiteral("Mag_Anomaly")), (std::vector<double>{N, N, N, 8, 10, N}));
}

TEST_F(AnomalyPickingTest, ChecksAndAProtectedEarlierResultKeepTheDialogOpen)
{
    zrtooltest::ScriptedUi ui;
    // Tail itself is not protected; its earlier result is. A run on Tail would have to delete that
    // column, so the last case must be refused.
    ASSERT_GE(Db().AddChannel(QStringLiteral("Tail_Anomaly"), ZR_STYLE_NUMERIC), 0);
    Db().SetChannelProtect(Db().GetChannelIndex(QStringLiteral("Tail_Anomaly")), 1);
    const QString before = zrdbtest::Dump(Db());
    struct Case {
        const char* column;
        const char* base;
        const char* amplitude;
        const char* message;
    };
    const char* kBase = "Please enter the correct reference value, the base value can only be a number!";
    const char* kAmp = "Please enter the correct minimum abnormal value, the value can only be a number!";
    // Every row has a single fault. "1.5x" checks that a number followed by other characters is
    // refused, not read as 1.5.
    const Case cases[] = {
        {"", "0", "5", "Please specify the abnormal column!"},
        {"Mag", "", "5", kBase},
        {"Mag", "1.5x", "5", kBase},
        {"Mag", "0", "", kAmp},
        {"Mag", "0", "--5", kAmp},
        {"Tail", "0", "5", "Data column is being protected!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        zr::ZrUiScript::ClearRecords();
        auto d = Picker(QString::fromLatin1(c.column), QString::fromLatin1(c.base), QString::fromLatin1(c.amplitude));
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(ui.Messages(), QStringList{QString::fromLatin1(c.message)});
        // The refusals come before any change: the same database is compared after each case, and
        // no input is remembered.
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
        EXPECT_EQ(Stored("BaseLevel"), QString());
    }
}

TEST_F(AnomalyPickingTest, ACancelBringsBackTheEarlierResultAndTheUsersEdits)
{
    // This first run gives the cancelled one something to lose: with base 9 the result holds just
    // the 10.
    ASSERT_TRUE(Picker(QStringLiteral("Mag"), QStringLiteral("9"), QStringLiteral("5"))->OnOK());
    // An unsaved edit of the user after the first run.
    Db().GetLine(1)->GetChannel(kTail)->SetValue(2, -42);
    // Taken after the edit, so the comparison below demands the state at the start of the second
    // run, not the saved file.
    const QString before = zrdbtest::Dump(Db());
    zr::ZrUiScript::ClearRecords();
    auto d = Picker(QStringLiteral("Mag"), QStringLiteral("0"), QStringLiteral("5"));
    int polls = 0;
    // The poll hands over the progress dialog while the work is running. The counter makes sure
    // that cancel is pressed once, on the first poll.
    d->SetWorkerPoll([&](CDlgProgressVastel& progress) {
        if (polls++ == 0)
            progress.OnCancel();
    });
    // A cancelled run still accepts the dialog and returns true. WasCancelled is what tells it
    // apart from a finished one.
    ASSERT_TRUE(d->OnOK());
    EXPECT_GE(polls, 1);
    EXPECT_TRUE(d->WasCancelled());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
    // The 8 that base 0 would have picked is absent, so this is the result of the first run.
    EXPECT_EQ(Column(0, QStringLiteral("Mag_Anomaly")), (std::vector<double>{N, N, N, N, 10, N}));
    EXPECT_EQ(Db().GetLine(1)->GetChannel(kTail)->GetValue(2), -42);
    // The state saved for the restore must be released, or it would stay behind after the dialog.
    EXPECT_FALSE(Db().HasCheckpoint());
    // No message about points and nothing remembered.
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    // The 9 is from the first run; the 0 of the cancelled run was not stored.
    EXPECT_EQ(Stored("BaseLevel"), QStringLiteral("9"));
}

TEST_F(AnomalyPickingTest, AResultColumnTheDatabaseRefusesEndsTheRunWithItsReason)
{
    ASSERT_TRUE(Picker(QStringLiteral("Mag"), QStringLiteral("9"), QStringLiteral("5"))->OnOK());
    // The next steps change the file directly, so the result column has to be on disk first.
    ASSERT_TRUE(Db().SaveFile());
    // Every column id handed out: the database adds no column any more.
    const QByteArray sql = "UPDATE meta SET value=" + QByteArray::number(qint64(zrdb::kMaxId))
                           + " WHERE key='next_channel_id'; UPDATE meta SET h=zr_rowsum(1, key, value)";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(Path().toUtf8().constData(), &raw), SQLITE_OK);
    // The SQL calls zr_rowsum, which SQLite does not have by itself. It must be registered on this
    // connection before the statement runs, or sqlite3_exec fails.
    ASSERT_TRUE(zrdb::RegisterRowSum(raw));
    EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    // The file was changed behind the open database, so it is read again. The next check shows
    // that the recomputed row sums are accepted and the file does not count as damaged.
    Open();
    ASSERT_FALSE(Db().IsDamaged()) << Db().GetDamageReport().toStdString();
    // Proves the starting condition: a plain attempt to add a column fails here as well.
    ASSERT_EQ(Db().AddChannel(QStringLiteral("Probe"), ZR_STYLE_NUMERIC), -1);
    // An unsaved edit, which the restore after the failure has to keep.
    Db().GetLine(1)->GetChannel(kTail)->SetValue(2, -42);
    const QString before = zrdbtest::Dump(Db());
    zrtooltest::ScriptedUi ui;
    int polls = 0;
    auto d = Picker(QStringLiteral("Mag"), QStringLiteral("0"), QStringLiteral("5"));
    d->SetWorkerPoll([&](CDlgProgressVastel&) { ++polls; });
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // The run ends before the worker is polled even once, as there is no column to write to.
    EXPECT_EQ(polls, 0);
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_EQ(ui.Messages().front(), QStringLiteral("No more columns can be added to this database."));
    // The earlier result is back and nothing else changed.
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
    // Replacing means that the old result goes before the new one is added. When the adding fails
    // the old one must return, with its single 10 for base 9.
    EXPECT_EQ(Column(0, QStringLiteral("Mag_Anomaly")), (std::vector<double>{N, N, N, N, 10, N}));
}

TEST(AnomalyPickingSample, TheSampleSurveysPositiveDipoleIsFound)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("MagSurvey.zdb"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(path, error)) << error.toStdString();
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    // Lines that are not selected are passed over, so all are selected to search the whole survey.
    db.SelectedAll(true);
    zrtooltest::ScriptedUi ui;
    // The dialog is given the database directly here, without a view or grid.
    CDlgPickAnomalies d(&db);
    d.ColumnCombo()->setCurrentIndex(d.ColumnCombo()->findText(QStringLiteral("Mag")));
    // The regional field lies near 50210 nT; the dipole buried 60 m deep
    // raises it by up to about 2200 nT, the other one lowers it.
    d.BaseEdit()->setText(QStringLiteral("50300"));
    d.AmplitudeEdit()->setText(QStringLiteral("50"));
    ASSERT_TRUE(d.OnOK());
    ASSERT_GT(d.FoundCount(), 0);
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Found %1 abnormal points.").arg(d.FoundCount())});
    // Every point picked lies within 300 m of the dipole, and the reading
    // straight above it is among them.
    const int result = db.GetChannelIndex(QStringLiteral("Mag_Anomaly"));
    ASSERT_GE(result, 0);
    long long picked = 0;
    // Starts above any real distance, so the first picked point replaces it. With no point picked,
    // the last check would fail.
    double nearest = 1e300;
    for (int l = 0; l < db.GetLineCount(); ++l) {
        const std::vector<double> r = db.GetLine(l)->GetChannel(result)->GetChannelValues();
        const std::vector<double> x = db.GetLine(l)->GetChannel(db.GetXIndex())->GetChannelValues();
        const std::vector<double> y = db.GetLine(l)->GetChannel(db.GetYIndex())->GetChannelValues();
        for (size_t p = 0; p < r.size(); ++p) {
            // Null means not picked. The three columns are read with the same point index, so a
            // find and its coordinates belong together.
            if (r[p] == N)
                continue;
            ++picked;
            // Distance to the position at which the test expects the raised dipole, in the units
            // of the X and Y columns.
            const double dist = std::hypot(x[p] - 504200.0, y[p] - 3500900.0);
            EXPECT_LT(dist, 300.0) << l << " " << p;
            nearest = std::min(nearest, dist);
        }
    }
    // The dialog's count must agree with the values really present in the column, over all lines.
    EXPECT_EQ(picked, d.FoundCount());
    EXPECT_LT(nearest, 5.0);
}

// In a database window: the profile panes keep their curves on their data
// when the earlier result column goes.
class AnomalyWindowTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The frame comes from the base set-up, so that runs first; the column tools are then added to
    // the installed commands.
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallDerivedColumnTools();
    }
    // Empties each command slot and the grid's mask tool, and removes the dialog runner, so that
    // nothing installed here reaches another test.
    void TearDown() override
    {
        for (int id : {zr::kCmdNewDistanceColumn, zr::kCmdAbnormalValuePicking, zr::kCmdNewLineColumn,
                       zr::kCmdCreateMaskColumn, zr::kCmdRotateCoordinates})
            zr::SetDatabaseTool(id, {});
        zr::gridcmd::SetViewTool(zr::gridcmd::kCreateMask, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
    static std::vector<std::vector<int>> ChannelsOf(const CDlgChartView& pane)
    {
        std::vector<std::vector<int>> out;
        for (const ProfileCurveGroup& g : pane.Groups())
            out.push_back(g.channels);
        return out;
    }
};

TEST_F(AnomalyWindowTest, ProfileCurvesStayOnTheirColumnsWhenTheResultIsReplaced)
{
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    ZrDataBase* db = window->GetDataBase();
    ASSERT_TRUE(zr::IsDatabaseCommandEnabled(*frame, zr::kCmdAbnormalValuePicking));
    zr::ZrUiScript::SetScripted(true);
    // Runs the command as the menu would, through the frame. The runner fills in the dialog and
    // returns its result, and it is set anew on each call.
    const auto pick = [&] {
        zr::ZrModalDialog::SetRunner([](QDialog& d) {
            auto* picker = dynamic_cast<CDlgPickAnomalies*>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            picker->ColumnCombo()->setCurrentIndex(picker->ColumnCombo()->findText(QStringLiteral("X")));
            picker->BaseEdit()->setText(QStringLiteral("0"));
            picker->AmplitudeEdit()->setText(QStringLiteral("1"));
            picker->OnOK();
            return d.result();
        });
        EXPECT_TRUE(frame->OnCommand(zr::kCmdAbnormalValuePicking));
    };
    pick();
    const int first = db->GetChannelIndex(QStringLiteral("X_Anomaly"));
    // The sample has columns 0 to 6, so the first result is appended as 7.
    ASSERT_EQ(first, 7);
    // Columns after the result: the pane draws one of them and a group of
    // the result with Mag.
    db->AddChannel(QStringLiteral("After"), ZR_STYLE_NUMERIC);
    ASSERT_FALSE(window->ProfilePanes().empty());
    CDlgChartView* pane = window->ProfilePanes().front();
    // Column 8 is "After", which stands behind the result and will therefore change its index.
    pane->AddChannelCurve(8);
    pane->AddChannelGroup({2, 7});
    ASSERT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{8}, {2, 7}}));

    // The second run removes column 7, moves "After" from 8 to 7 and appends the new result as 8.
    pick();
    // "After" is now column 7 and its curve still draws it; the result's
    // curve went with the old column.
    ASSERT_EQ(db->GetChannelName(7), QStringLiteral("After"));
    ASSERT_EQ(db->GetChannelName(8), QStringLiteral("X_Anomaly"));
    // Index 7 now means another column. The group 2, 7 therefore loses its second member and keeps
    // Mag; left as it was, it would draw "After" in place of the result. The new result is not
    // added to the pane.
    EXPECT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{7}, {2}}));
    EXPECT_EQ(pane->Chart()->GetSeries(0)->GetName(), QStringLiteral("After"));
    zr::ZrUiScript::SetScripted(false);
}

} // namespace anomalytest
