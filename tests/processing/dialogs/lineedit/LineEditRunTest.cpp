// The line and array editing functions run through their registry function
// on databases in windows: the splits against the line tools' own dialogs,
// the new splits (date and time, preset lines, on the profile), decimation,
// the array tools and the result databases, the single-sounding editor's
// sync inside the run, and cancels and refusals that leave the database as
// it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/split/CDlgSplitAzimuth.h"
#include "database/tools/lines/split/CDlgSplitByPosition.h"
#include "database/tools/lines/split/CDlgSplitPlyFile.h"
#include "libs/linedb/ProcessTools.h"
#include "processing/dialogs/lineedit/CDlgInteractiveSplit.h"
#include "processing/dialogs/lineedit/CDlgLineEdit.h"
#include "processing/dialogs/lineedit/LineEditWork.h"
#include "processing/dialogs/lineedit/LineEditingDialogs.h"
#include "processing/launch/ProcessingLaunch.h"
#include "section/electrical/CDlgSectionPointEdit.h"
#include "section/electrical/CSecChartPointEdit.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// Everything a run may change: the lines' names and selection, the current
// line and every value.
struct LeState {
    // Entries here, in selected and in values follow line order, so a line that moves to another
    // index counts as a change even when its data is the same.
    QStringList names;
    std::vector<bool> selected;
    // Starts at -1, and LeStateOf then takes whatever index the database reports.
    int current = -1;
    // Indexed as line, then channel, then record. Lines may differ in length, since each column is
    // stored with its own size.
    std::vector<std::vector<std::vector<double>>> values;
    // The doubles are compared exactly, so a value that differs only by rounding makes two states
    // unequal. Null samples are compared like other values, which works because the null N equals
    // itself.
    bool operator==(const LeState&) const = default;
};

// Takes a snapshot by reading the open database through its own accessors, so edits that have not
// been saved are part of it. The tests take one before a run and compare it with one taken after a
// refusal, a cancel or a failure.
LeState LeStateOf(ZrDataBase& db)
{
    LeState s;
    s.current = db.GetIndex();
    for (int l = 0; l < db.GetLineCount(); ++l) {
        s.names << db.GetLineFullName(l);
        s.selected.push_back(db.GetLineSelect(l));
        std::vector<std::vector<double>> line;
        for (int c = 0; c < db.GetChannelCount(); ++c)
            line.push_back(Column(db, l, c));
        s.values.push_back(std::move(line));
    }
    return s;
}

// Progress whose step callback ignores both counts and answers false at its first call. The run
// takes false as a cancel, so a run given this progress stops at the first step it reports.
zr::ZrToolProgress LeCancelAtOnce()
{
    zr::ZrToolProgress p;
    p.step = [](long long, long long) { return false; };
    return p;
}

// Fixture that drives an editing function without a person at the dialog: the answer hook fills in
// the parameters, the progress hook can cancel, and the modal runner plays the dialogs that would
// block.
class LineEditRun : public ProfileFilterFrame {
protected:
    // The hooks are set through free and static functions, so they outlive the fixture object.
    // Without these resets, the answer or cancel scripted by one test would still act in the next.
    void TearDown() override
    {
        SetLineEditAnswer({});
        SetLineEditProgress({});
        zr::ZrModalDialog::SetRunner({});
        ProfileFilterFrame::TearDown();
    }

    // Runs one registry function on the window's database, with the parameters filled in by set.
    // Gives the function's own result, which in these tests is 0 for a finished run and -1 for a
    // cancel or a refusal. The answer stays installed afterwards, until another call or TearDown
    // replaces it.
    int RunEdit(CChildFrame* w, const char* function, const std::function<void(LineEditParams&)>& set)
    {
        // The callback is captured by copy because the hook keeps it after RunEdit has returned,
        // when a reference to the caller's temporary would dangle.
        SetLineEditAnswer([set](LineEditTool, LineEditParams& p) {
            set(p);
            // True stands for a dialog closed with OK; the cancel test installs an answer that
            // gives false instead.
            return true;
        });
        ProcCall call = CallOf(w, function);
        last = call;
        // An unknown function name gives -2, so a misspelt name cannot pass for the -1 that the
        // refusal tests expect.
        if (!call.function)
            return -2;
        const int r = ProcessingRegistry::Resolve(*call.function)(call);
        // Copied again after the run, because the function writes its results into the call; the
        // tests read the path of a result database from last.result[0].
        last = call;
        return r;
    }

    // Absolute, so that it can be compared as text with the result path that a run reports.
    QString Path(const QString& name) const { return QFileInfo(folder + name).absoluteFilePath(); }

    QString WriteText(const QString& name, const QByteArray& text) const
    {
        // The file object is local, so it is flushed and closed when the function returns and the
        // text is complete on disk before a caller hands the path on.
        QFile f(Path(name));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return Path(name);
    }

    // A database with plain columns and arrays made of its columns
    // "label[1]".."label[n]", saved, in a window.
    CChildFrame* OpenWithArrays(const QStringList& names, const std::vector<LineData>& lines,
                                const std::vector<std::pair<QString, int>>& arrays)
    {
        // The counter gives each database of a test its own file name, so a second call does not
        // overwrite a file that is still open in a window.
        const QString path = Path(QStringLiteral("arrays%1.zdb").arg(m_files++));
        Build(path, names, lines);
        {
            // The inner block ends the life of this database object before Open reads the same
            // file, so the window starts from the saved arrays.
            ZrDataBase db;
            EXPECT_TRUE(db.ReadFile(path));
            // The plain columns must already carry the element names: for the label "Freq" with a
            // count of 3 these are "Freq[1]", "Freq[2]" and "Freq[3]".
            for (const auto& [label, count] : arrays) {
                std::vector<int> members;
                EXPECT_TRUE(db.AddArrayChannel(label, count, 1, members));
            }
            EXPECT_TRUE(db.SaveFile());
        }
        return Open(path);
    }

    // The call of the latest RunEdit, with the results filled in by the function once it has run.
    ProcCall last;
};

// Gives n values start, start + step and so on. A step of 0 makes a constant column, and n of 0 an
// empty one. Each value is computed from its index rather than added up, so rounding does not pile
// up along the column.
std::vector<double> LeRange(int n, double start, double step)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(start + step * i);
    return v;
}

// ---- the splits against the line tools' own dialogs ------------------------------

// A track east, a jump of 30 m, then north: the polygon covers the middle,
// the azimuth list knows east and north, the spacing limit sees the jump.
LineData LeTrack()
{
    // The east leg runs from x = 0 to 58 at y = 0 and the north leg from y = 0 to 58 at x = 88,
    // both in 2 m steps. The step between them is 88 - 58 = 30 m. Mag is 100 to 129 on the first
    // leg and 200 to 229 on the second, so a value tells which point it came from.
    std::vector<double> x, y, mag;
    for (int i = 0; i < 30; ++i)
        x.push_back(i * 2.0), y.push_back(0), mag.push_back(100 + i);
    for (int i = 0; i < 30; ++i)
        x.push_back(88), y.push_back(i * 2.0), mag.push_back(200 + i);
    return {x, y, mag};
}

// Runs each split twice on equal databases, once through the line tool's own dialog and once
// through the registry function, and demands the same lines from both. The dialog's result is the
// reference, so no expected pieces are written out here.
TEST_F(LineEditRun, SplitsGiveTheLinesOfTheLineTools)
{
    // The ring spans x from 20 to 100 and y from -10 to 30. The track enters it at its eleventh
    // point, x = 20, and leaves it on the north leg beyond y = 30.
    const QString ply = WriteText(QStringLiteral("area.ply"), "poly 1\n20 -10\n100 -10\n100 30\n20 30\n");
    std::vector<saLineAngle> list(2);
    // Azimuth 90 is the east leg and 0 the north leg, each with a tolerance of 10.
    list[0].azimuth = 90, list[0].error = 10;
    list[1].azimuth = 0, list[1].error = 10;
    // One split in both forms: landed fills in the tool's dialog and reports whether it finished,
    // and ours sets the matching parameters for the run. The two must describe the same settings,
    // or the comparison means nothing.
    struct Case {
        const char* function;
        std::function<bool(CChildFrame*)> landed;
        std::function<void(LineEditParams&)> ours;
    };
    // The settings shared by the three dialogs: columns 0 and 1 as X and Y, all lines, and retain
    // choice 1. The run below sets the same through p.scope and p.retain.
    auto xy = [](CDlgLineSplitBase&, QComboBox* x, QComboBox* y, QComboBox* scope, QComboBox* retain) {
        zrtool::SelectColumn(x, 0);
        zrtool::SelectColumn(y, 1);
        scope->setCurrentIndex(zrtool::kAllLines);
        retain->setCurrentIndex(1);
    };
    const Case cases[] = {
        {"MarineSplitPlyFileDlg",
         [&](CChildFrame* w) {
             CDlgSplitPlyFile d(w->GridView(), w->GetDataBase());
             d.SetProgress({});
             xy(d, d.XCombo(), d.YCombo(), d.ScopeCombo(), d.RetainCombo());
             d.FileEdit()->setText(ply);
             d.SplitCombo()->setCurrentIndex(0);
             d.LocationCombo()->setCurrentIndex(0);
             // Both checks are needed: OnOK tells that the dialog accepted its input, and
             // LastResult that the split itself was carried out.
             return d.OnOK() && d.LastResult() == zrsplit::kSplitDone;
         },
         [&](LineEditParams& p) { p.polygonFile = ply, p.pieces = 0, p.location = 0; }},
        {"MarineSplitAzimuthDlg",
         [&](CChildFrame* w) {
             CDlgSplitAzimuth d(w->GridView(), w->GetDataBase());
             d.SetProgress({});
             xy(d, d.XCombo(), d.YCombo(), d.ScopeCombo(), d.RetainCombo());
             d.SetAzimuthList(list);
             d.DecimateEdit()->setText(QStringLiteral("1"));
             d.DeviateCombo()->setCurrentIndex(0);
             return d.OnOK() && d.LastResult() == zrsplit::kSplitDone;
         },
         [&](LineEditParams& p) { p.azimuths = list, p.decimate = 1, p.deviate = 0; }},
        {"MarineSplitPointDistanceDlg",
         [&](CChildFrame* w) {
             CDlgSplitPointDistance d(w->GridView(), w->GetDataBase());
             d.SetProgress({});
             xy(d, d.XCombo(), d.YCombo(), d.ScopeCombo(), d.RetainCombo());
             // A limit of 5 lies between the regular 2 m spacing and the 30 m jump, so the jump is
             // the one step that exceeds it.
             d.DistanceEdit()->setText(QStringLiteral("5"));
             return d.OnOK() && d.LastResult() == zrsplit::kSplitDone;
         },
         [&](LineEditParams& p) { p.distance = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Two databases with the same content, because a split changes its database and the second
        // run must start from the unsplit lines.
        CChildFrame* theirs = OpenBuilt({"X", "Y", "Mag"}, {LeTrack(), LeTrack()});
        CChildFrame* ours = OpenBuilt({"X", "Y", "Mag"}, {LeTrack(), LeTrack()});
        ASSERT_TRUE(theirs && ours);
        // Kept to prove that the run did something. If neither way changed its database, the two
        // would agree and the comparison would pass for nothing.
        const LeState original = LeStateOf(*ours->GetDataBase());
        ASSERT_TRUE(c.landed(theirs));
        ASSERT_EQ(RunEdit(ours, c.function,
                          [&](LineEditParams& p) {
                              p.x = QStringLiteral("X"), p.y = QStringLiteral("Y");
                              p.scope = zrtool::kAllLines, p.retain = 1;
                              c.ours(p);
                          }),
                  0);
        // Names and values are compared; the selection and the current line are left out of the
        // comparison between the two ways.
        const LeState a = LeStateOf(*theirs->GetDataBase()), b = LeStateOf(*ours->GetDataBase());
        EXPECT_NE(b, original);
        EXPECT_EQ(a.names, b.names);
        EXPECT_EQ(a.values, b.values);
    }
}

// ---- date and time -----------------------------------------------------------------

TEST_F(LineEditRun, DateTimeSplitsAtAGapAndAtMidnight)
{
    // The last day of February in a leap year and the first of March are neighbouring days, so the
    // samples around midnight are one minute apart.
    double day1 = 0, day2 = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2024, 2, 29, day1));
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2024, 3, 1, day2));
    // 23:20-23:29 each minute, a 10-minute step to 23:39 (more than the gap
    // splits, not as much), a sample without time, a 13-minute pause,
    // 23:52-23:59, then 00:00-00:05 of the next day.
    std::vector<double> date, time, mag;
    // Time is written in decimal hours, so 23:20 becomes 1400 / 60 = 23.33. Mag takes the running
    // sample number, which lets the checks below name the samples of each piece.
    auto add = [&](double d, double minutes) {
        date.push_back(d);
        time.push_back(minutes / 60.0);
        mag.push_back(static_cast<double>(mag.size()));
    };
    for (int m = 0; m < 10; ++m)
        add(day1, 23 * 60 + 20 + m);
    // From 23:29 to 23:39 is exactly the 10 minutes set as the gap, so this sample, number 11 of
    // the line, still belongs to the first piece.
    add(day1, 23 * 60 + 39);
    time.push_back(N), date.push_back(day1), mag.push_back(static_cast<double>(mag.size())); // rides along
    // From 23:39 to 23:52 is 13 minutes, above the limit of 10, so a new piece starts at sample
    // number 12 counted from 0.
    for (int m = 52; m < 60; ++m)
        add(day1, 23 * 60 + m);
    // Only a minute passes between 23:59 and 00:00, so the break here comes from the change of day
    // and not from the gap.
    for (int m = 0; m < 6; ++m)
        add(day2, m);
    CChildFrame* w = OpenBuilt({"Date", "Time", "Mag"}, {{date, time, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunEdit(w, "MarineSplitDateTimeDlg",
                      [](LineEditParams& p) {
                          p.date = QStringLiteral("Date"), p.time = QStringLiteral("Time");
                          // With retain 1 the source line does not stay beside its pieces: one
                          // line in three pieces gives the three lines counted below.
                          p.gapMinutes = 10, p.scope = zrtool::kAllLines, p.retain = 1;
                      }),
              0);
    ASSERT_EQ(db.GetLineCount(), 3);
    // Ten minutes from 23:20, the 23:39 sample and the one without time make 12 samples, 0 to 11.
    // The next pieces hold the 8 samples 12 to 19 and the 6 samples 20 to 25.
    EXPECT_EQ(Column(db, 0, QStringLiteral("Mag")), LeRange(12, 0, 1));
    EXPECT_EQ(Column(db, 1, QStringLiteral("Mag")), LeRange(8, 12, 1));
    EXPECT_EQ(Column(db, 2, QStringLiteral("Mag")), LeRange(6, 20, 1));
    // The pieces share the full name of their source line, so they have to be told apart by index.
    EXPECT_EQ(db.GetLineFullName(2), db.GetLineFullName(0));
}

// Without a date column the typed survey date stands for every sample; the
// clock running back over midnight still breaks the line.
TEST_F(LineEditRun, DateTimeSplitWithATypedDate)
{
    std::vector<double> time, mag;
    // The remainder by 1440 minutes wraps the clock: m = 0 to 4 gives 23:55 to 23:59, and m = 5 to
    // 9 gives 00:00 to 00:04.
    for (int m = 0; m < 10; ++m)
        time.push_back((23 * 60 + 55 + m) % 1440 / 60.0), mag.push_back(m);
    CChildFrame* w = OpenBuilt({"Time", "Mag"}, {{time, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    double typed = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2023, 12, 31, typed));
    // Emptied first, so that the count below covers the messages of the next run alone.
    zr::ZrUiScript::ClearRecords();
    // With neither a date column nor a survey date, which is 0 here, the run has no day to work
    // with. It refuses with one message, and the split that follows starts from the untouched
    // line.
    EXPECT_EQ(RunEdit(w, "MarineSplitDateTimeDlg",
                      [](LineEditParams& p) { p.date.clear(), p.time = QStringLiteral("Time"), p.surveyDate = 0; }),
              -1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    ASSERT_EQ(RunEdit(w, "MarineSplitDateTimeDlg",
                      [&](LineEditParams& p) {
                          p.date.clear(), p.time = QStringLiteral("Time"), p.surveyDate = typed;
                          p.scope = zrtool::kAllLines, p.retain = 1;
                      }),
              0);
    // The clock falls from 23:59 to 00:00 between samples 4 and 5, which leaves two pieces of five
    // samples.
    ASSERT_EQ(db.GetLineCount(), 2);
    EXPECT_EQ(Column(db, 0, QStringLiteral("Mag")), LeRange(5, 0, 1));
    EXPECT_EQ(Column(db, 1, QStringLiteral("Mag")), LeRange(5, 5, 1));
}

// ---- decimation -------------------------------------------------------------------

TEST_F(LineEditRun, DecimationKeepsTheFirstSampleOfEachStep)
{
    double day = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2022, 6, 1, day));
    // One decimation: the function, its step, and the Index values that must remain. The step is
    // in metres for the distance tool and in seconds for the time tool.
    struct Case {
        const char* function;
        double step;
        std::vector<double> kept;
    };
    // With samples 1 m and 1 s apart, a step of 10 keeps samples 0, 10, 20 and so on to 90 in both
    // tools.
    std::vector<double> everyTenth;
    for (int i = 0; i < 100; i += 10)
        everyTenth.push_back(i);
    const Case cases[] = {
        {"MarineDecimateDistanceDlg", 10, everyTenth},
        {"MarineDecimateTimeDlg", 10, everyTenth},
        // 2.5 m: steps start at 0, 2.5, 5, 7.5 m: the samples at 0, 3, 5, 8 m.
        {"MarineDecimateDistanceDlg", 2.5, {0, 3, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // The expected list of the 2.5 m case ends at sample 8, so its line has 10 samples, 0 to
        // 9; the other cases use 100.
        const int n = c.step == 2.5 ? 10 : 100;
        // A 1 m line sampled each second; x runs north-east so both
        // coordinates count.
        std::vector<double> x, y, date, time, index;
        // Each sample moves by the square root of 0.5 in x and in y, which is 1 m along the line.
        // A distance taken from one coordinate alone would come out as 0.71 m and keep the wrong
        // samples.
        for (int i = 0; i < n; ++i) {
            x.push_back(1000 + i * std::sqrt(0.5));
            y.push_back(2000 + i * std::sqrt(0.5));
            date.push_back(day);
            // One second is 1/3600 of the decimal hour in which Time is written, counted from
            // 08:00.
            time.push_back(8 + i / 3600.0);
            index.push_back(i);
        }
        // Two equal lines, so that the one outside the scope shows whether the run kept to the
        // current line.
        CChildFrame* w = OpenBuilt({"X", "Y", "Date", "Time", "Index"}, {{x, y, date, time, index}, {x, y, date, time, index}});
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        ASSERT_EQ(RunEdit(w, c.function,
                          [&](LineEditParams& p) {
                              p.x = QStringLiteral("X"), p.y = QStringLiteral("Y");
                              p.date = QStringLiteral("Date"), p.time = QStringLiteral("Time");
                              // The distance parameter carries the step for the time tool as well,
                              // where it counts seconds.
                              p.distance = c.step, p.scope = zrtool::kCurrentLine;
                          }),
                  0);
        // The current line is replaced by its decimated line; the other stays.
        ASSERT_EQ(db.GetLineCount(), 2);
        // The untouched line comes first with its n samples, and the decimated one follows it at
        // index 1.
        EXPECT_EQ(Column(db, 0, QStringLiteral("Index")).size(), static_cast<size_t>(n));
        EXPECT_EQ(Column(db, 1, QStringLiteral("Index")), c.kept);
        // Exact equality is right here, because decimation picks existing samples and does not
        // interpolate between them.
        const std::vector<double> xs = Column(db, 1, QStringLiteral("X"));
        for (size_t k = 0; k < c.kept.size(); ++k)
            EXPECT_EQ(xs[k], x[static_cast<size_t>(c.kept[k])]);
    }
}

// A line without positions has nothing to decimate by: it stays as it is.
TEST_F(LineEditRun, DecimationLeavesALineWithoutPositions)
{
    // Twenty null coordinates, beside a second line with good positions that shows the run still
    // does its work elsewhere.
    const std::vector<double> none(20, N);
    CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, {{none, none, LeRange(20, 0, 1)}, {LeRange(20, 0, 1), LeRange(20, 0, 0), LeRange(20, 0, 1)}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const QString unlocated = db.GetLineFullName(0);
    // The result is 0 although one line could not be decimated: a line without positions is passed
    // over and does not make the run fail.
    ASSERT_EQ(RunEdit(w, "MarineDecimateDistanceDlg",
                      [](LineEditParams& p) {
                          p.x = QStringLiteral("X"), p.y = QStringLiteral("Y"), p.distance = 5, p.scope = zrtool::kAllLines;
                      }),
              0);
    ASSERT_EQ(db.GetLineCount(), 2);
    // The line keeps its name and its place as well as its samples, while the located line, 1 m
    // per sample, keeps every fifth one.
    EXPECT_EQ(db.GetLineFullName(0), unlocated);
    EXPECT_EQ(Column(db, 0, QStringLiteral("Mag")), LeRange(20, 0, 1));
    EXPECT_EQ(Column(db, 1, QStringLiteral("Mag")), (std::vector<double>{0, 5, 10, 15}));
}

// ---- on the profile ---------------------------------------------------------------

TEST_F(LineEditRun, InteractiveSplitThreeClicksGiveFourLinesInOrder)
{
    std::vector<double> fid = LeRange(20, 1, 1), mag;
    for (int i = 0; i < 20; ++i)
        mag.push_back(50 + std::sin(i * 0.4));
    CChildFrame* w = OpenBuilt({"Fid", "Mag"}, {{fid, mag}, {LeRange(5, 1, 1), LeRange(5, 0, 1)}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetIndex(0);
    const std::vector<double> other = Column(db, 1, QStringLiteral("Mag"));
    int shown = 0;
    // Called in place of showing the modal dialog; the value it returns is what the run sees as
    // the dialog's result. The cuts have to be made in here, while the dialog exists.
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        // A dialog of another type is rejected, and the count in shown would then stay at 0 and
        // fail the test.
        auto* d = dynamic_cast<CDlgInteractiveSplit*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        d->ProfileCombo()->setCurrentIndex(d->ProfileCombo()->findText(QStringLiteral("Mag")));
        CSplitProfileChart* chart = d->Chart();
        EXPECT_EQ(chart->Records().size(), 20u);
        // Clicks near points 5, 11, 16 and 9 (1-based); Delete near 9.2
        // takes the fourth back; a click on the first point cuts nothing.
        EXPECT_TRUE(chart->AddCutAt(5.2));
        // The cut goes to the nearest point, not the one before: 10.8 rounds to point 11, stored
        // as index 10.
        EXPECT_TRUE(chart->AddCutAt(10.8));
        EXPECT_TRUE(chart->AddCutAt(16));
        EXPECT_TRUE(chart->AddCutAt(9));
        EXPECT_FALSE(chart->AddCutAt(1.1));
        EXPECT_TRUE(chart->RemoveCutNear(9.2));
        // Cuts are 0-based, sorted, and name the first point of the piece after the cut: points 5,
        // 11 and 16 become 4, 10 and 15. The cut at point 9, index 8, is gone again.
        EXPECT_EQ(chart->Cuts(), (std::vector<int>{4, 10, 15}));
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(RunEdit(w, "AeromagSplitInteractiveDlg", [](LineEditParams&) {}), 0);
    EXPECT_EQ(shown, 1);
    // Four pieces and the line that was not split. The source line is gone, so the other line has
    // moved up to index 0 and the pieces follow it.
    ASSERT_EQ(db.GetLineCount(), 5);
    EXPECT_EQ(Column(db, 0, QStringLiteral("Mag")), other);
    std::vector<double> joined;
    // Cuts at 4, 10 and 15 in 20 points leave pieces of 4, 10 - 4 = 6, 15 - 10 = 5 and 20 - 15 = 5
    // points.
    const size_t sizes[] = {4, 6, 5, 5};
    for (int l = 1; l <= 4; ++l) {
        const std::vector<double> piece = Column(db, l, QStringLiteral("Mag"));
        EXPECT_EQ(piece.size(), sizes[l - 1]);
        joined.insert(joined.end(), piece.begin(), piece.end());
        EXPECT_EQ(db.GetLineFullName(l), QStringLiteral("L100"));
    }
    // Put end to end, the pieces give the source column again, so no sample is lost, doubled or
    // moved.
    EXPECT_EQ(joined, mag);

    // Closed without cuts, or cancelled: nothing changes.
    const LeState before = LeStateOf(db);
    // Accepting a dialog in which no cut was made gives -1, the same result as rejecting it.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(RunEdit(w, "MarineSplitInteractiveDlg", [](LineEditParams&) {}), -1);
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(RunEdit(w, "HumanMadeSplitInteractiveDlg", [](LineEditParams&) {}), -1);
    EXPECT_EQ(LeStateOf(db), before);
}

// The mouse and the keyboard on the shown chart: a click places a cut before
// the nearest point, Delete takes the nearest cut back.
TEST_F(LineEditRun, ClicksAndDeleteOnTheProfile)
{
    CChildFrame* w = OpenBuilt({"Mag"}, {{LeRange(30, 0, 0.5)}});
    ASSERT_NE(w, nullptr);
    CDlgInteractiveSplit d(w->GetDataBase(), 0, 0);
    // The chart needs a size and a processed show event before DataToPixel can give positions that
    // match what a click hits.
    d.resize(400, 300);
    d.show();
    QCoreApplication::processEvents();
    CSplitProfileChart* chart = d.Chart();
    ASSERT_EQ(chart->Records().size(), 30u);
    // The cast drops the fraction, so 8.2 takes the height of record 7 and 20.0 that of record 19,
    // and the click lands close to the drawn curve.
    for (double x : {8.2, 20.0}) {
        const QPoint at = chart->DataToPixel(x, chart->Records()[static_cast<size_t>(x) - 1].y);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Points 8 and 20 counted from 1 are the indexes 7 and 19.
    EXPECT_EQ(chart->Cuts(), (std::vector<int>{7, 19}));
    // The key goes to the chart after the click at 20, so the cut at index 19 is the nearest one
    // and is removed; the cut at 7 stays.
    QTest::keyClick(chart, Qt::Key_Delete);
    EXPECT_EQ(chart->Cuts(), (std::vector<int>{7}));
}

// ---- preset lines -------------------------------------------------------------------

TEST_F(LineEditRun, PresetSplitFollowsThePlannedLines)
{
    // Planned lines along y = 0 and y = 50 from x = 0 to 100.
    const QString layout = Path(QStringLiteral("layout.zdb"));
    // The second planned line is stored from x = 100 back to 0. The direction of a planned line
    // does not matter for finding the points near it.
    Build(layout, {"X", "Y"}, {{{0, 50, 100}, {0, 0, 0}}, {{100, 50, 0}, {50, 50, 50}}});
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(layout));
        // The name is given as the type "Line" and a number; the full name reads back in the short
        // form "L1", which the pieces must carry in the end.
        db.SetLineFullName(0, QStringLiteral("Line"), QStringLiteral("1"));
        db.SetLineFullName(1, QStringLiteral("Line"), QStringLiteral("2"));
        ASSERT_TRUE(db.SaveFile());
    }
    // Flown along y = 2 east, across (outside both corridors), back along
    // y = 49, with a point without position on the second pass.
    std::vector<double> x, y, idx;
    // Index 0 to 10 is the pass east, 11 to 19 the crossing at x = 100 with y = 7 to 47, and 20 to
    // 30 the pass back.
    for (int i = 0; i <= 10; ++i)
        x.push_back(i * 10), y.push_back(2);
    for (int i = 1; i < 10; ++i)
        x.push_back(100), y.push_back(2 + i * 5);
    for (int i = 0; i <= 10; ++i)
        x.push_back(100 - i * 10), y.push_back(49);
    // Index 24 is the fifth point of the pass back, well inside the second piece, so a split there
    // would show as an extra line.
    x[24] = N;
    for (size_t i = 0; i < x.size(); ++i)
        idx.push_back(static_cast<double>(i));
    CChildFrame* w = OpenBuilt({"X", "Y", "Index"}, {{x, y, idx}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();

    // A layout without positions names the file and changes nothing.
    const QString bare = Path(QStringLiteral("bare.zdb"));
    Build(bare, {"A"}, {{{1, 2}}});
    const LeState before = LeStateOf(db);
    zr::ZrUiScript::ClearRecords();
    // The layout is examined before the lines are touched, so a file that cannot serve leads to
    // one message and a result of -1.
    EXPECT_EQ(RunEdit(w, "AeromagSplitPresetDlg",
                      [&](LineEditParams& p) {
                          p.x = QStringLiteral("X"), p.y = QStringLiteral("Y"), p.layoutFile = bare, p.distance = 5;
                      }),
              -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().first().contains(QStringLiteral("bare.zdb")));
    EXPECT_EQ(LeStateOf(db), before);
    // So does one whose finite coordinates span more than a number holds.
    const QString vast = Path(QStringLiteral("vast.zdb"));
    // From -1e308 to 1e308 is a width of 2e308, above the largest double of about 1.8e308, so the
    // extent overflows to infinity although each coordinate is finite. The second line does the
    // same in y.
    Build(vast, {"X", "Y"}, {{{-1e308, 1e308}, {0, 0}}, {{0, 10}, {-1.5e308, 1.5e308}}});
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(RunEdit(w, "AeromagSplitPresetDlg",
                      [&](LineEditParams& p) {
                          p.x = QStringLiteral("X"), p.y = QStringLiteral("Y"), p.layoutFile = vast, p.distance = 5;
                      }),
              -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().first().contains(QStringLiteral("vast.zdb")))
        << zr::ZrUiScript::ShownMessages().first().toStdString();
    EXPECT_EQ(LeStateOf(db), before);

    ASSERT_EQ(RunEdit(w, "AeromagSplitPresetDlg",
                      [&](LineEditParams& p) {
                          p.x = QStringLiteral("X"), p.y = QStringLiteral("Y");
                          p.layoutFile = QStringLiteral("layout.zdb"); // beside the database
                          // The corridor reaches 5 m to either side. The pass at y = 2 is 2 m from
                          // the first line, the pass at y = 49 is 1 m from the second, and y = 7
                          // is already 7 m from the first and 43 m from the second.
                          p.distance = 5, p.scope = zrtool::kAllLines, p.retain = 1;
                      }),
              0);
    // Of the 31 points, 11 go to the first piece and 12 to the second; the 8 crossing points 11 to
    // 18 belong to no planned line and are not kept.
    ASSERT_EQ(db.GetLineCount(), 2);
    EXPECT_EQ(db.GetLineFullName(0), QStringLiteral("L1"));
    EXPECT_EQ(db.GetLineFullName(1), QStringLiteral("L2"));
    // Along y = 2: points 0-10 (the cross steps from y = 7 on lie outside
    // both corridors); the last cross step at y = 47 is within 3 m of the
    // second line and starts its piece, which runs back along y = 49 to the
    // end, the point without position riding along.
    EXPECT_EQ(Column(db, 0, QStringLiteral("Index")), LeRange(11, 0, 1));
    EXPECT_EQ(Column(db, 1, QStringLiteral("Index")), LeRange(12, 19, 1));
}

// ---- arrays ---------------------------------------------------------------------------

TEST_F(LineEditRun, ArrayElementsReorderedByTheirAbscissa)
{
    // Frequencies written high to low, with a missing one in the second record.
    CChildFrame* w = OpenWithArrays({"Stn", "Freq[1]", "Freq[2]", "Freq[3]", "Rho[1]", "Rho[2]", "Rho[3]"},
                                    {{{1, 2}, {1000, 1000}, {100, N}, {10, 10}, {1, 2}, {5, 6}, {7, 8}}},
                                    {{QStringLiteral("Freq"), 3}, {QStringLiteral("Rho"), 3}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The elements are sorted within each record. The second record has Freq 1000, null, 10 and
    // Rho 2, 6, 8; it becomes 10, 1000, null and 8, 2, 6. The null abscissa goes last and takes
    // its value along.
    ASSERT_EQ(RunEdit(w, "EMDataTrimArrayNeatenDlg",
                      [](LineEditParams& p) {
                          p.abscissaArray = QStringLiteral("Freq"), p.valueArray = QStringLiteral("Rho");
                          p.scope = zrtool::kAllLines;
                      }),
              0);
    EXPECT_EQ(Column(db, 0, QStringLiteral("Freq[1]")), (std::vector<double>{10, 10}));
    EXPECT_EQ(Column(db, 0, QStringLiteral("Freq[2]")), (std::vector<double>{100, 1000}));
    EXPECT_EQ(Column(db, 0, QStringLiteral("Freq[3]")), (std::vector<double>{1000, N}));
    // Rho is not sorted by its own values: it follows the order found for Freq, so each value
    // stays with its frequency.
    EXPECT_EQ(Column(db, 0, QStringLiteral("Rho[1]")), (std::vector<double>{7, 8}));
    EXPECT_EQ(Column(db, 0, QStringLiteral("Rho[2]")), (std::vector<double>{5, 2}));
    EXPECT_EQ(Column(db, 0, QStringLiteral("Rho[3]")), (std::vector<double>{1, 6}));
}

// Turns the elements of an array into rows of a new database, repeating the station on each row.
// Two records of three elements give six rows, record by record and in element order.
TEST_F(LineEditRun, ArrayToRowsWritesOneRowPerElement)
{
    CChildFrame* w = OpenWithArrays({"Stn", "T[1]", "T[2]", "T[3]", "V[1]", "V[2]", "V[3]"},
                                    {{{500, 510}, {1, 1}, {2, 2}, {4, 4}, {11, 21}, {12, 22}, {13, N}},
                                     {{600}, {1}, {2}, {4}, {31}, {32}, {33}}},
                                    {{QStringLiteral("T"), 3}, {QStringLiteral("V"), 3}});
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(RunEdit(w, "EMDataTrimArray2ChannelDlg",
                      [](LineEditParams& p) {
                          p.valueArray = QStringLiteral("V"), p.abscissaArray = QStringLiteral("T");
                          p.station = QStringLiteral("Stn"), p.scope = zrtool::kAllLines;
                          p.output = QStringLiteral("rows");
                      }),
              0);
    // The name was given without an extension or folder; the run adds ".zdb" and puts the file
    // beside the source database.
    EXPECT_EQ(last.result[0], Path(QStringLiteral("rows.zdb")));
    ZrDataBase out;
    ASSERT_TRUE(out.ReadFile(last.result[0]));
    ASSERT_EQ(out.GetLineCount(), 2);
    EXPECT_EQ(out.GetLineFullName(1), w->GetDataBase()->GetLineFullName(1));
    EXPECT_EQ(Column(out, 0, QStringLiteral("Station")), (std::vector<double>{500, 500, 500, 510, 510, 510}));
    EXPECT_EQ(Column(out, 0, QStringLiteral("Element")), (std::vector<double>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(Column(out, 0, QStringLiteral("Abscissa")), (std::vector<double>{1, 2, 4, 1, 2, 4}));
    // The null last element of the second record still gets its row, so the number of rows does
    // not depend on the data.
    EXPECT_EQ(Column(out, 0, QStringLiteral("Value")), (std::vector<double>{11, 12, 13, 21, 22, N}));
    EXPECT_EQ(Column(out, 1, QStringLiteral("Value")), (std::vector<double>{31, 32, 33}));

    // Arrays of different lengths are refused, naming them; no file is made.
    zr::ZrUiScript::ClearRecords();
    // The abscissa names an array that this database does not have. The message must contain that
    // name, and the output must not be left behind as a file.
    EXPECT_EQ(RunEdit(w, "EMDataTrimArray2ChannelDlg",
                      [](LineEditParams& p) {
                          p.valueArray = QStringLiteral("V"), p.abscissaArray = QStringLiteral("Nothing");
                          p.output = QStringLiteral("rows2");
                      }),
              -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().first().contains(QStringLiteral("Nothing")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("rows2.zdb"))));
}

// Three tools that write a new database are run one after the other on the same source, each
// result being read back from disk. At the end the source must still hold its nulls.
TEST_F(LineEditRun, ResultDatabasesOfLineSelectionResamplingAndArrayResample)
{
    CChildFrame* w = OpenWithArrays({"X", "Y", "Mag", "R[1]", "R[2]", "R[3]"},
                                    {{LeRange(11, 0, 1), LeRange(11, 0, 0), LeRange(11, 100, 1), LeRange(11, 1, 0),
                                      std::vector<double>(11, N), LeRange(11, 3, 0)},
                                     {LeRange(3, 0, 1), LeRange(3, 5, 0), LeRange(3, 0, 1), LeRange(3, 1, 0),
                                      LeRange(3, 2, 0), LeRange(3, 3, 0)}},
                                    {{QStringLiteral("R"), 3}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Deselected, so that the results below hold one line when the run keeps to the selected
    // lines.
    db.SelectLine(1, false);

    // The output name already has its extension here, while the two runs after it leave it to be
    // added.
    ASSERT_EQ(RunEdit(w, "EMDataTrimLineExtractDlg",
                      [](LineEditParams& p) { p.scope = zrtool::kSelectedLines, p.output = QStringLiteral("one.zdb"); }),
              0);
    {
        ZrDataBase out;
        ASSERT_TRUE(out.ReadFile(last.result[0]));
        ASSERT_EQ(out.GetLineCount(), 1);
        EXPECT_EQ(Column(out, 0, QStringLiteral("Mag")), Column(db, 0, QStringLiteral("Mag")));
    }
    ASSERT_EQ(RunEdit(w, "AeromagSamplingSetDlg",
                      [](LineEditParams& p) {
                          // The scope is left at its default, and the result holds one line, the
                          // selected one that reaches x = 10.
                          p.x = QStringLiteral("X"), p.y = QStringLiteral("Y"), p.byTime = false;
                          p.distance = 2.5, p.output = QStringLiteral("res");
                      }),
              0);
    {
        ZrDataBase out;
        ASSERT_TRUE(out.ReadFile(last.result[0]));
        ASSERT_EQ(out.GetLineCount(), 1);
        EXPECT_EQ(Column(out, 0, QStringLiteral("X")), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
        // Mag is 100 + x along the line, so linear interpolation at x = 2.5 gives 102.5, halfway
        // between the samples 102 and 103.
        EXPECT_EQ(Column(out, 0, QStringLiteral("Mag")), (std::vector<double>{100, 102.5, 105, 107.5, 110}));
    }
    ASSERT_EQ(RunEdit(w, "EMDataTrimArrayResampleDlg",
                      [](LineEditParams& p) { p.valueArray = QStringLiteral("R"), p.output = QStringLiteral("arr"); }),
              0);
    {
        ZrDataBase out;
        ASSERT_TRUE(out.ReadFile(last.result[0]));
        ASSERT_EQ(out.GetLineCount(), 1);
        // In every record the middle element is null between 1 and 3, and the resampling fills it
        // with 2.
        EXPECT_EQ(Column(out, 0, QStringLiteral("R[2]")), LeRange(11, 2, 0));
    }
    // The source is only read.
    EXPECT_EQ(Column(db, 0, QStringLiteral("R[2]")), std::vector<double>(11, N));
}

// ---- cancels ------------------------------------------------------------------------

TEST_F(LineEditRun, ACancelInAnyOfThemLeavesTheDatabaseAsItWas)
{
    const QString ply = WriteText(QStringLiteral("all.ply"), "poly 1\n-1000 -1000\n1000 -1000\n1000 1000\n-1000 1000\n");
    const QString layout = Path(QStringLiteral("plan.zdb"));
    Build(layout, {"X", "Y"}, {{{0, 100}, {0, 0}}});
    // One function with the settings that give it work on the database below; the columns, scope
    // and retain choice are common to all and set in the loop.
    struct Case {
        const char* function;
        std::function<void(LineEditParams&)> set;
    };
    // The settings matter: each run must reach its progress callback. The spacing limit of 0.5 is
    // below the 1 m between samples, and the gap of 0.001 minutes is below the 0.6 minutes between
    // times.
    const Case cases[] = {
        {"MarineSplitPlyFileDlg", [&](LineEditParams& p) { p.polygonFile = ply; }},
        {"MarineSplitPointDistanceDlg", [](LineEditParams& p) { p.distance = 0.5; }},
        {"MarineSplitDateTimeDlg", [](LineEditParams& p) { p.gapMinutes = 0.001; }},
        {"AeromagSplitPresetDlg", [&](LineEditParams& p) { p.layoutFile = layout, p.distance = 50; }},
        {"MarineDecimateDistanceDlg", [](LineEditParams& p) { p.distance = 2; }},
        {"MarineDecimateTimeDlg", [](LineEditParams& p) { p.distance = 2; }},
        {"EMDataTrimArrayNeatenDlg", [](LineEditParams& p) { p.abscissaArray = QStringLiteral("A"), p.valueArray.clear(); }},
        {"EMDataTrimArray2ChannelDlg", [](LineEditParams& p) { p.valueArray = QStringLiteral("A"), p.output = QStringLiteral("c"); }},
        {"MarineSplitAzimuthDlg",
         [](LineEditParams& p) {
             p.azimuths.resize(1);
             // The line runs due east along y = 0, so azimuth 90 matches the whole of it.
             p.azimuths[0].azimuth = 90, p.azimuths[0].error = 5;
         }},
        {"AeromagSamplingSetDlg", [](LineEditParams& p) { p.distance = 2, p.output = QStringLiteral("d"); }},
        {"EMDataTrimArrayResampleDlg", [](LineEditParams& p) { p.valueArray = QStringLiteral("A"), p.output = QStringLiteral("e"); }},
    };
    double day = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2021, 1, 1, day));
    // Both elements of A are constant, 9 and then 1, which is descending, so the reordering would
    // really have something to swap.
    CChildFrame* w = OpenWithArrays({"X", "Y", "Date", "Time", "A[1]", "A[2]"},
                                    {{LeRange(10, 0, 1), LeRange(10, 0, 0), LeRange(10, day, 0), LeRange(10, 8, 0.01),
                                      LeRange(10, 9, 0), LeRange(10, 1, 0)}},
                                    {{QStringLiteral("A"), 2}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // An unsaved edit made before: it survives every cancel.
    ZrLine* line = db.GetLine(0);
    // X[3] goes from 3 to 3.5 in memory and is not saved. Undoing a cancelled run by reading the
    // file again would lose this edit and show in the comparison.
    std::vector<double> edited = Column(db, 0, QStringLiteral("X"));
    edited[3] = 3.5;
    ASSERT_TRUE(line->GetChannel(0)->SetChannelData(edited.data(), 10));
    // Taken after the edit, so the edited value is part of what every cancel must bring back.
    const LeState before = LeStateOf(db);
    // Stays in force through the whole loop, as RunEdit replaces the answer but not the progress.
    SetLineEditProgress(LeCancelAtOnce());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(RunEdit(w, c.function,
                          [&](LineEditParams& p) {
                              p.x = QStringLiteral("X"), p.y = QStringLiteral("Y");
                              p.date = QStringLiteral("Date"), p.time = QStringLiteral("Time");
                              p.scope = zrtool::kAllLines, p.retain = 1;
                              c.set(p);
                          }),
                  -1);
        // Checked after each function, so a change left behind is reported under the name of the
        // run that made it and not of a later one.
        EXPECT_EQ(LeStateOf(db), before);
    }
    // These are the outputs named by the three cases that write a new database; a cancelled run
    // must not leave a file, not even a partial one.
    for (const char* made : {"c.zdb", "d.zdb", "e.zdb"})
        EXPECT_FALSE(QFileInfo::exists(Path(QString::fromLatin1(made)))) << made;
    // The dialog cancelled: nothing either.
    SetLineEditAnswer([](LineEditTool, LineEditParams&) { return false; });
    // Called directly, because RunEdit would install its own answer, which always accepts.
    ProcCall call = CallOf(w, "MarineSplitPointDistanceDlg");
    EXPECT_EQ(ProcessingRegistry::Resolve(*call.function)(call), -1);
    EXPECT_EQ(LeStateOf(db), before);
}

// ---- single-point editing -------------------------------------------------------------

class LineEditPointEdit : public LineEditRun {
protected:
    // One line with two records, each a sounding of three spacings. The second sounding has the
    // Rho values 15, 25 and 35.
    CChildFrame* OpenSoundings()
    {
        return OpenWithArrays({"AB[1]", "AB[2]", "AB[3]", "Rho[1]", "Rho[2]", "Rho[3]"},
                              {{{1, 1}, {2, 2}, {3, 3}, {10, 15}, {20, 25}, {30, 35}}},
                              {{QStringLiteral("AB"), 3}, {QStringLiteral("Rho"), 3}});
    }
    // The editor's run: the second sounding's curve dragged and synced, then
    // `after` (a failure throws).
    void ScriptSync(const std::function<void()>& after)
    {
        // The callback is captured by copy, as the runner is called later, when the run opens the
        // editor. Whatever it throws passes out through the dialog call into the run.
        zr::ZrModalDialog::SetRunner([after](QDialog& dialog) {
            auto* d = dynamic_cast<zr::section::CDlgSectionPointEdit*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            // The curve stands for the second sounding with its middle value dragged from 25 to
            // 99, the other two unchanged.
            d->m_chart->m_vecCurves = {{0, 1, {1, 2, 3}, {15, 99, 35}}};
            // The answer has to be waiting before OK is pressed, since the handler puts up a
            // message box.
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
            d->OnBnClickedOk();
            after();
            // The editor closes with Rejected even after a sync. The run still reports 0, so its
            // result depends on whether something was synced and not on how the dialog was closed.
            return int(QDialog::Rejected);
        });
    }
};

TEST_F(LineEditPointEdit, ASyncedPointStaysAndAFailureAfterItRollsBack)
{
    CChildFrame* w = OpenSoundings();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Kept so that the column can be put back by hand after the first sync, giving the failure
    // case a clean start with 25 instead of 99.
    const std::vector<double> rho2 = Column(db, 0, QStringLiteral("Rho[2]"));

    // Through the launch frame, as the menu runs it.
    ScriptSync([] {});
    int result = 0;
    ASSERT_TRUE(RunProcessingCommand(*frame, 33318, &result));
    EXPECT_EQ(result, 0);
    // Record 0 keeps its 20 and record 1 has the dragged 99: the sync writes to the edited
    // sounding alone.
    EXPECT_EQ(Column(db, 0, QStringLiteral("Rho[2]")), (std::vector<double>{20, 99}));
    // A finished run must close its checkpoint, or the next run would start inside the old one.
    EXPECT_FALSE(db.HasCheckpoint());

    // A failure after the sync: the frame returns the column to where it was.
    db.GetLine(0)->GetChannel(db.GetChannelIndex(QStringLiteral("Rho[2]")))->SetChannelData(rho2.data(), 2);
    // Taken with the original column back in place. The sync in the next run writes 99 first and
    // the throw comes after it, so an equal state proves that the write was rolled back.
    const LeState before = LeStateOf(db);
    ScriptSync([] { throw std::runtime_error("the disk went away"); });
    zr::ZrUiScript::ClearRecords();
    // The exception does not reach the caller: the command still counts as handled, and the
    // failure shows as -1 in result.
    ASSERT_TRUE(RunProcessingCommand(*frame, 33318, &result));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(LeStateOf(db), before);

    // Closed without a sync: nothing to keep.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(RunProcessingCommand(*frame, 33318, &result));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(LeStateOf(db), before);
}

// ---- plans of one line ------------------------------------------------------------------

TEST(LineEditPlans, CutsTimeGapsAndDecimationCoverTheirPoints)
{
    // The list is unsorted, has 3 twice, and holds 0, 10 and -2, which cut nothing in 10 points.
    // What remains is 3 and 7, giving the pieces 0 to 2, 3 to 6 and 7 to 9.
    const zrsplit::ZrSplitPlan cuts = CutPieces(10, {7, 3, 3, 0, 10, -2});
    EXPECT_EQ(cuts.PieceCount(), 3);
    EXPECT_TRUE(cuts.CoversInOrder(10));
    // Without points there is no piece, even when a cut is given.
    EXPECT_EQ(CutPieces(0, {1}).PieceCount(), 0);

    const std::vector<double> t = {0, 60, N, 120, 900, 960};
    // From 120 to 900 is 780, more than 600, so the second piece starts at index 4. The null at
    // index 2 stays in the first piece, which makes its 4 points, and does not count as a gap.
    const zrsplit::ZrSplitPlan gaps = TimeGapPieces(t, 600);
    EXPECT_EQ(gaps.PieceCount(), 2);
    EXPECT_EQ(gaps.PiecePointCount(0), 4);
    EXPECT_TRUE(gaps.CoversInOrder(6));
    EXPECT_EQ(TimeGapPieces({}, 600).PieceCount(), 0);

    // Nulls and steps back are not kept; a bad step keeps every keyed sample.
    const std::vector<double> key = {N, 0, 4, 11, 9, 20, 35};
    // Steps are counted from the first key, not from the last kept sample: 0 is kept, 11 is the
    // first past 10, 20 opens the next step although it is only 9 after 11, and 35 the one from
    // 30. The 4 falls in a used step, and the 9 lies behind it.
    const zrsplit::ZrSplitPlan kept = DecimationPlan(key, 10);
    ASSERT_EQ(kept.PieceCount(), 1);
    std::vector<int> points;
    // A piece is stored as runs of a first point and a count; they are spread into single indexes
    // to be compared.
    for (const auto& run : kept.PieceRuns(0))
        for (int i = 0; i < run.count; ++i)
            points.push_back(run.first + i);
    EXPECT_EQ(points, (std::vector<int>{1, 3, 5, 6}));
    // Six of the seven keys are not null, and with a step that is no number they all stay,
    // including the 9 that steps back.
    EXPECT_EQ(DecimationPlan(key, std::nan("")).PiecePointCount(0), 6);
    // When every key is null there is nothing to keep, so the plan has no piece rather than an
    // empty one.
    EXPECT_EQ(DecimationPlan(std::vector<double>(5, N), 10).PieceCount(), 0);
}

TEST(LineEditPlans, ThePlannedLineIndexFindsTheNearestWithinTheCorridor)
{
    std::vector<LayoutLine> lines;
    lines.push_back({QStringLiteral("L"), QStringLiteral("1"), {0, 1000}, {0, 0}});
    lines.push_back({QStringLiteral("L"), QStringLiteral("2"), {0, 1000}, {10, 10}});
    lines.push_back({QStringLiteral("L"), QStringLiteral("3"), {N, 5}, {N, 5}}); // one located vertex: no segment
    // The corridor of 4 is less than half the 10 between the two lines, so the strip around y = 5
    // belongs to neither.
    const PlannedLineIndex index(lines, 4);
    ASSERT_TRUE(index.HasSegments());
    struct Case {
        double x, y;
        int line;
    };
    const Case cases[] = {{500, 1, 0}, {500, 9, 1}, {500, 5, -1}, {-3, 0, 0}, {-5, 0, -1}, {500, 4, 0}, {N, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(index.Nearest(c.x, c.y), c.line) << c.x << "," << c.y;
    // Many short lines and one long diagonal across them: each sample finds
    // the line of the nearest segment within the corridor, as a search over
    // every segment does.
    std::vector<LayoutLine> many;
    // Each short line is 10 long and starts 25 after the one before, which leaves gaps of 15 where
    // samples have no line near them.
    for (int l = 0; l < 40; ++l)
        many.push_back({QStringLiteral("L"), QString::number(l), {l * 25.0, l * 25.0 + 10}, {0, 0}});
    many.push_back({QStringLiteral("D"), QStringLiteral("1"), {0, 1000}, {-500, 500}});
    const PlannedLineIndex grid(many, 3);
    for (int i = 0; i <= 2000; ++i) {
        // The remainder spreads y over -10 to just under 10 in a fixed pattern, so samples fall on
        // both sides of the 3 wide corridor and the test repeats exactly.
        const double x = i * 0.5, y = std::fmod(i * 7.3, 20.0) - 10;
        int best = -1;
        // The search works with squared distances, so the corridor of 3 becomes 9.
        double bestD = 9;
        for (int l = 0; l < static_cast<int>(many.size()); ++l) {
            const LayoutLine& p = many[static_cast<size_t>(l)];
            const double dx = p.x[1] - p.x[0], dy = p.y[1] - p.y[0];
            // The position of the foot of the perpendicular along the segment, held to 0 to 1 so
            // that samples beyond an end are measured to that end. The divisor is not 0, because
            // every segment here has a length.
            const double t = std::clamp(((x - p.x[0]) * dx + (y - p.y[0]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            const double d = std::pow(p.x[0] + t * dx - x, 2) + std::pow(p.y[0] + t * dy - y, 2);
            // A distance equal to the limit is accepted for the first line found; after that only
            // a smaller one wins, so a tie goes to the line with the lower index. The index must
            // settle ties the same way.
            if (d <= bestD && (best < 0 || d < bestD))
                best = l, bestD = d;
        }
        ASSERT_EQ(grid.Nearest(x, y), best) << x << "," << y;
    }
    EXPECT_FALSE(PlannedLineIndex({}, 4).HasSegments());
    // Finite coordinates whose extent is not: refused, not laid on a grid.
    const PlannedLineIndex vast({{QStringLiteral("L"), QStringLiteral("1"), {-1e308, 1e308}, {0, 0}}}, 4);
    // The width of 2e308 overflows, so no cell size could be derived from it. The index reports
    // this through TooWide and stays without segments, and Nearest then answers -1.
    EXPECT_TRUE(vast.TooWide());
    EXPECT_FALSE(vast.HasSegments());
    EXPECT_EQ(vast.Nearest(0, 0), -1);
    EXPECT_FALSE(index.TooWide());
}

// ---- the dialogs --------------------------------------------------------------------------

TEST_F(LineEditRun, TheParameterDialogReadsBackWhatItShows)
{
    // One record is enough, because the dialog needs the names of the columns and arrays and not
    // their data.
    CChildFrame* w = OpenWithArrays({"X", "Y", "Date", "Time", "F[1]", "F[2]", "V[1]", "V[2]"},
                                    {{{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}},
                                    {{QStringLiteral("F"), 2}, {QStringLiteral("V"), 2}});
    ASSERT_NE(w, nullptr);
    LineEditParams p;
    p.x = QStringLiteral("X"), p.y = QStringLiteral("Y"), p.distance = 12.5, p.retain = 1, p.scope = 1;
    CDlgLineEdit d(w->GetDataBase(), LineEditTool::SplitPointSpacing, p);
    EXPECT_EQ(d.Combo("x")->currentText(), QStringLiteral("X"));
    // Only the distance is typed; the retain, scope and Y values read back below come through the
    // dialog from the parameters it was opened with.
    d.Edit("distance")->setText(QStringLiteral("7"));
    LineEditParams back = d.Params();
    EXPECT_EQ(back.distance, 7);
    EXPECT_EQ(back.retain, 1);
    EXPECT_EQ(back.scope, 1);
    EXPECT_EQ(back.y, QStringLiteral("Y"));
    d.Edit("distance")->setText(QStringLiteral("seven"));
    // Text that is no number reads back as NaN, not as 0 or the earlier 12.5, which lets the run
    // refuse it instead of splitting by a value that nobody typed.
    EXPECT_TRUE(std::isnan(d.Params().distance));

    // The fields depend on the tool: this one has the array choices and an output name, while
    // asking for the X column gives null. Callers must know which fields a tool has before using
    // them.
    CDlgLineEdit rows(w->GetDataBase(), LineEditTool::ArrayRows, p);
    ASSERT_NE(rows.Combo("valueArray"), nullptr);
    // The two arrays, F and V. A value array is required, so this list has no entry for none,
    // unlike the abscissa.
    EXPECT_EQ(rows.Combo("valueArray")->count(), 2);
    EXPECT_EQ(rows.Combo("abscissaArray")->count(), 3); // (none) first
    EXPECT_NE(rows.Edit("output"), nullptr);
    EXPECT_EQ(rows.Combo("x"), nullptr);

    // A typed spacing that is no number is refused by name.
    zr::ZrUiScript::ClearRecords();
    const LeState before = LeStateOf(*w->GetDataBase());
    // The same NaN passed as a parameter, as the dialog would return it. The run shows one message
    // that names the field and leaves the database alone.
    EXPECT_EQ(RunEdit(w, "MarineSplitPointDistanceDlg",
                      [](LineEditParams& q) { q.x = QStringLiteral("X"), q.y = QStringLiteral("Y"), q.distance = std::nan(""); }),
              -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().first().contains(QStringLiteral("point spacing")));
    EXPECT_EQ(LeStateOf(*w->GetDataBase()), before);
}

} // namespace
