// Crossovers and levelling run through their registry functions on small
// databases of lines and ties in windows: the crossover table, system and
// statistical levelling recovering given offsets, point levelling, the
// accuracy of repeated lines; refusals and failures that leave the database
// as it was; the dialog's rows; the levelling sample.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <cmath>
#include <functional>
#include <vector>

#include "database/tools/frame/CDlgProgressVastel.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "processing/dialogs/levelling/CDlgLevelling.h"
#include "processing/dialogs/levelling/LevellingJob.h"
#include "processing/launch/ProcessingLaunch.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"
#include "tools/ZrSampleLevelling.h"

namespace {

using namespace pftest;

// The smooth field the small surveys read: a plane, so values at a crossing
// interpolate exactly.
double LvField(double x, double y) { return 50000.0 + 0.01 * x + 0.02 * y; }

// Describes one track of a made survey. Its readings are the plane field plus offset plus slope
// times the distance walked, so a test knows the exact error that levelling has to remove. A short
// initialiser such as {false, 5} leaves the slope at 0.
struct LvTrack {
    bool tie = false;
    double offset = 0; // level error
    double slope = 0;  // per metre along the track
};

// Fixture that makes small surveys with known errors and runs the levelling tools on them.
// OpenSurvey writes the database to disk and opens it in a window; RunLevel answers the dialog,
// collects the reports and hands back the path of the result database. Tests then compare the
// columns with LvField, the field free of errors.
class LevellingRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        SetLevellingAnswer({});
        // The report sink holds a pointer to this fixture, so it has to be removed before the
        // object goes away; a later report would otherwise be written into freed memory.
        SetLevellingReportSink({});
        SetLevellingPoll({});
        ProfileFilterFrame::TearDown();
    }

    // East-west lines at y = 0, 100, 200 ... from x = 0 to 300 every 10 m,
    // then north-south ties at x = 50, 150, 250 ... from y = -50 to the
    // last line + 50, every 10 m. Columns X, Y, Mag.
    CChildFrame* OpenSurvey(const std::vector<LvTrack>& tracks, double tieShift = 0)
    {
        // The counter gives each survey its own file, as some tests open several in a loop and the
        // earlier ones may still be open.
        const QString path = QFileInfo(folder + QStringLiteral("level%1.zdb").arg(m_built++)).absoluteFilePath();
        int lines = 0;
        // The lines are counted first because the length of a tie depends on how many lines it has
        // to cross, and ties may stand anywhere in the list.
        for (const LvTrack& t : tracks)
            lines += t.tie ? 0 : 1;
        ZrDataBase db;
        db.SetDbPath(path);
        db.SetCreateDateTime();
        const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        const int mag = db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
        db.SetXIndex(x);
        db.SetYIndex(y);
        int line = 0, tie = 0;
        for (const LvTrack& t : tracks) {
            std::vector<double> xs, ys, vs;
            if (!t.tie) {
                for (int i = 0; i <= 30; ++i) {
                    xs.push_back(10.0 * i);
                    ys.push_back(100.0 * line);
                }
            } else {
                // Ties reach 50 m beyond the outermost lines, so no crossing falls on a track's
                // end. Two lines give v from -50 to 150, which is 21 samples.
                for (double v = -50; v <= 100.0 * (lines - 1) + 50 + 1e-9; v += 10) {
                    // The shift moves the ties eastwards. Lines end at x = 300, so a shift of 5000
                    // leaves the ties without a crossing.
                    xs.push_back(50.0 + 100.0 * tie + tieShift);
                    ys.push_back(v);
                }
            }
            // Distance from the track's own first sample, not from the origin. A slope of -0.02
            // therefore reaches -6 at the end of a 300 m line.
            double along = 0;
            for (std::size_t i = 0; i < xs.size(); ++i) {
                if (i > 0)
                    along += std::hypot(xs[i] - xs[i - 1], ys[i] - ys[i - 1]);
                vs.push_back(LvField(xs[i], ys[i]) + t.offset + t.slope * along);
            }
            const int n = int(xs.size());
            // The counters move on here, after the coordinates were built from them. Lines are
            // named L100, L110, L120 and ties T1, T2, the names the tests use for datums and
            // repeats.
            const int index = t.tie ? db.AddLine(n, QStringLiteral("Tie"), QString::number(++tie))
                                    : db.AddLine(n, QStringLiteral("Line"), QString::number(100 + 10 * line++));
            ZrLine* l = db.GetLine(index);
            l->GetChannel(x)->SetChannelData(xs.data(), n);
            l->GetChannel(y)->SetChannelData(ys.data(), n);
            l->GetChannel(mag)->SetChannelData(vs.data(), n);
        }
        db.SetIndex(0);
        // Saved and then opened again from disk, so the tools work on a database as a user would
        // have it, not on the local object, which goes away on return.
        EXPECT_TRUE(db.SaveFile());
        return Open(path);
    }

    // Returns the tool's own code, or -2 if the function is not registered. When asked, it also
    // passes out the first result string, which is the path of the result database or empty if
    // there is none.
    int RunLevel(CChildFrame* w, const char* function, const std::function<void(LevelParams&)>& set,
                 QString* result = nullptr)
    {
        SetLevellingAnswer([set](LevelParams& p) {
            set(p);
            return true;
        });
        // Reports pile up in m_reports over several runs of one test; a test that counts them
        // after more than one run has to clear the list first.
        SetLevellingReportSink([this](const QcReport& r) { m_reports.push_back(r); });
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        const int r = ProcessingRegistry::Resolve(*call.function)(call);
        // Copied whatever the return code was, so a test can also check that a failed run left the
        // path empty.
        if (result)
            *result = call.result[0];
        return r;
    }

    // Common answers for the small surveys. It overwrites the names, so tests call it first and
    // make their own changes after it.
    static void Columns(LevelParams& p)
    {
        p.x = QStringLiteral("X");
        p.y = QStringLiteral("Y");
        p.value = QStringLiteral("Mag");
        p.output = QStringLiteral("Mag_Lev");
        p.scope = 2;
    }

    // A note of the last report that starts with `start`, as a number.
    double ReportNumber(const QString& start) const
    {
        // NaN makes the comparisons of the tests fail, so a missing report or note cannot look
        // like an RMS of zero.
        if (m_reports.empty())
            return NAN;
        for (const QString& n : m_reports.back().notes)
            if (n.startsWith(start))
                return n.mid(start.size()).trimmed().toDouble();
        return NAN;
    }

    int m_built = 0;
    // Copies of the reports in the order they came; ReportNumber looks at the last one.
    std::vector<QcReport> m_reports;
};

// Two lines and two ties on a plane field: the table holds one line per tie,
// each crossing at the exact point with both values, their difference and
// the distances along both tracks; the survey is not changed.
TEST_F(LevellingRun, CrossoverTableOfLinesAndTies)
{
    // The errors are 5 and -3 on the lines, 0 and 2 on the ties. The expected differences are thus
    // 5 and -3 on T1, 3 and -5 on T2.
    CChildFrame* w = OpenSurvey({{false, 5}, {false, -3}, {true, 0}, {true, 2}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const auto before = Snapshot(db);
    QString result;
    ASSERT_EQ(RunLevel(w, "AeromagInterPointDiffDlg",
                       [](LevelParams& p) {
                           Columns(p);
                           p.result = QStringLiteral("Crossings");
                       },
                       &result),
              0);
    // Making the table must only read the survey: no value changes and no column is added.
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_EQ(Names(db), (QStringList{"X", "Y", "Mag"}));
    // The plain name typed as the result has become a database file with the .zdb ending.
    ASSERT_EQ(QFileInfo(result).fileName(), QStringLiteral("Crossings.zdb"));
    ZrDataBase table;
    ASSERT_TRUE(table.ReadFile(result));
    ASSERT_EQ(table.GetLineCount(), 2);
    EXPECT_EQ(Names(table), (QStringList{"X", "Y", "Line", "Tie", "LineValue", "TieValue", "Difference",
                                         "LineDistance", "TieDistance"}));
    const double tieOffset[2] = {0, 2};
    const double lineOffset[2] = {5, -3};
    // The table has a line for each tie, and its rows follow the survey lines. Tie t stands at x =
    // 50 + 100t and line k at y = 100k, so the outer index fixes X and the inner one Y.
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(table.GetLineFullName(t), QStringLiteral("T%1").arg(t + 1));
        const std::vector<double> x = Column(table, t, QStringLiteral("X"));
        const std::vector<double> y = Column(table, t, QStringLiteral("Y"));
        const std::vector<double> diff = Column(table, t, QStringLiteral("Difference"));
        const std::vector<double> lv = Column(table, t, QStringLiteral("LineValue"));
        const std::vector<double> tv = Column(table, t, QStringLiteral("TieValue"));
        const std::vector<double> ld = Column(table, t, QStringLiteral("LineDistance"));
        const std::vector<double> td = Column(table, t, QStringLiteral("TieDistance"));
        ZrLine* line = table.GetLine(t);
        const std::vector<QString> lineNames = line->GetChannel(table.GetChannelIndex(QStringLiteral("Line")))->GetChannelTexts();
        const std::vector<QString> tieNames = line->GetChannel(table.GetChannelIndex(QStringLiteral("Tie")))->GetChannelTexts();
        ASSERT_EQ(x.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            const std::size_t i = std::size_t(k);
            EXPECT_NEAR(x[i], 50.0 + 100.0 * t, 1e-9);
            EXPECT_NEAR(y[i], 100.0 * k, 1e-9);
            EXPECT_EQ(lineNames[i], QStringLiteral("L%1").arg(100 + 10 * k));
            EXPECT_EQ(tieNames[i], QStringLiteral("T%1").arg(t + 1));
            EXPECT_NEAR(lv[i], LvField(x[i], y[i]) + lineOffset[k], 1e-9);
            EXPECT_NEAR(tv[i], LvField(x[i], y[i]) + tieOffset[t], 1e-9);
            // The sign is line minus tie. L110 on T2 gives -3 - 2 = -5; the field itself drops out
            // because both tracks read the same plane there.
            EXPECT_NEAR(diff[i], lineOffset[k] - tieOffset[t], 1e-9);
            // Lines start at x = 0, so the distance along a line equals X. Ties start at y = -50,
            // so the distance along a tie is 50 more than Y.
            EXPECT_NEAR(ld[i], 50.0 + 100.0 * t, 1e-9);
            EXPECT_NEAR(td[i], 50.0 + 100.0 * k, 1e-9);
        }
    }
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

// Offsets given to noise-free lines and ties come back exactly relative to
// the datum (a tie or a line): the levelled column reads the field plus the
// datum's own error, the report's RMS falls to zero.
TEST_F(LevellingRun, SystemLevellingRecoversOffsetsRelativeToTheDatum)
{
    // One levelling run with a known answer. The datum is held fixed, so its own error cannot be
    // found from crossings and remains in the whole survey; datumError is that remainder.
    struct Case {
        const char* name;
        const char* datum;
        double datumError;
        int trend;
        std::vector<LvTrack> tracks;
    };
    // The datum errors repeat the offsets in the tracks: T1 has 0, L110 has -3, L100 has 5. The
    // last case gives two lines a slope and asks for a trend, with a survey line as datum, because
    // a trend with a tie datum is refused.
    const Case cases[] = {
        {"tie datum", "T1", 0, 0, {{false, 5}, {false, -3}, {false, 2.5}, {true, 0}, {true, 4}}},
        {"line datum", "L110", -3, 0, {{false, 5}, {false, -3}, {false, 2.5}, {true, 1}, {true, 4}, {true, -1}}},
        {"trend in distance", "L100", 5, 2,
         {{false, 5}, {false, -3, -0.02}, {false, 2.5, 0.005}, {true, 1}, {true, 4}, {true, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one report, so those of the case before are dropped.
        m_reports.clear();
        CChildFrame* w = OpenSurvey(c.tracks);
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        QString result;
        ASSERT_EQ(RunLevel(w, "MarineSystemLevellingDlg",
                           [&](LevelParams& p) {
                               Columns(p);
                               p.datum = QString::fromLatin1(c.datum);
                               p.trend = c.trend;
                           },
                           &result),
                  0)
            << zr::ZrUiScript::ShownMessages().join('|').toStdString();
        const int x = db.GetChannelIndex(QStringLiteral("X")), y = db.GetChannelIndex(QStringLiteral("Y"));
        ASSERT_GE(db.GetChannelIndex(QStringLiteral("Mag_Lev")), 0);
        for (int l = 0; l < db.GetLineCount(); ++l) {
            const std::vector<double> xs = Column(db, l, x), ys = Column(db, l, y);
            const std::vector<double> lev = Column(db, l, QStringLiteral("Mag_Lev"));
            ASSERT_EQ(lev.size(), xs.size());
            // Checks ties as well as lines at each sample, not just at the crossings. With L110 as
            // datum, L100 has to move by -8, from 5 above the field to 3 below it.
            for (std::size_t i = 0; i < xs.size(); ++i)
                ASSERT_NEAR(lev[i], LvField(xs[i], ys[i]) + c.datumError, 1e-6)
                    << db.GetLineFullName(l).toStdString() << " " << i;
        }
        ASSERT_EQ(m_reports.size(), 1u);
        // Makes sure there was an error to remove; without it, an RMS of zero afterwards would
        // prove little.
        EXPECT_GT(ReportNumber(QStringLiteral("Crossover RMS before levelling:")), 1.0);
        EXPECT_NEAR(ReportNumber(QStringLiteral("Crossover RMS after levelling:")), 0.0, 1e-6);
        ZrDataBase table;
        ASSERT_TRUE(table.ReadFile(result));
        // The result table agrees with the report: the differences taken after levelling vanish at
        // each crossing.
        for (int t = 0; t < table.GetLineCount(); ++t)
            for (double d : Column(table, t, QStringLiteral("Levelled")))
                EXPECT_NEAR(d, 0.0, 1e-6);
    }
}

// Statistical levelling moves each line by the median of its crossover
// errors against the held ties.
TEST_F(LevellingRun, StatisticalLevellingMovesLinesByTheirMedian)
{
    // Three ties without error give L100 the crossover errors 5, 5, 5 and L110 the errors -3, -3,
    // -3. The medians are therefore the full offsets, and the ties are already right.
    CChildFrame* w = OpenSurvey({{false, 5}, {false, -3}, {true, 0}, {true, 0}, {true, 0}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunLevel(w, "AeromagStatLevellingDlg", [](LevelParams& p) { Columns(p); }), 0);
    for (int l = 0; l < db.GetLineCount(); ++l) {
        const std::vector<double> xs = Column(db, l, QStringLiteral("X")), ys = Column(db, l, QStringLiteral("Y"));
        const std::vector<double> lev = Column(db, l, QStringLiteral("Mag_Lev"));
        // The ties pass the same check as the lines, which shows that they were held and not
        // moved.
        for (std::size_t i = 0; i < xs.size(); ++i)
            ASSERT_NEAR(lev[i], LvField(xs[i], ys[i]), 1e-9);
    }
}

// Bad input is told, naming the fault; the database and the folder stay as
// they were (no column, no result file).
TEST_F(LevellingRun, BadInputIsRefusedNamingItAndChangesNothing)
{
    // One way of spoiling the input. set runs after the common answers and changes what the case
    // is about; message is a piece of the text that must be shown.
    struct Case {
        const char* name;
        const char* function;
        std::vector<LvTrack> tracks;
        double tieShift;
        std::function<void(LevelParams&)> set;
        const char* message;
    };
    // A survey that can be levelled, so in the cases that use it the fault lies in the answers or
    // in the shift of the ties.
    const std::vector<LvTrack> normal = {{false, 5}, {false, -3}, {true, 0}, {true, 4}};
    const Case cases[] = {
        {"no ties", "MarineSystemLevellingDlg", {{false, 5}, {false, -3}}, 0,
         [](LevelParams& p) { p.datum = QStringLiteral("L100"); }, "no tie line"},
        {"ties crossing no line", "AeromagInterPointDiffDlg", normal, 5000, [](LevelParams&) {}, "cross no survey line"},
        {"datum without crossings", "AeromagSystemLevellingDlg", {{false, 5}, {false, -3}, {true, 0}, {true, 4}}, 0,
         [](LevelParams& p) {
             // The datum line reads no value in this column: it crosses
             // nothing.
             p.datum = QStringLiteral("L110");
             p.value = QStringLiteral("Gap");
         },
         "has no crossings"},
        {"trend with a tie datum", "MarineSystemLevellingDlg", normal, 0, [](LevelParams& p) { p.trend = 2; },
         "must be a survey line"},
        {"no X column", "MarineStatLevellingDlg", normal, 0, [](LevelParams& p) { p.x.clear(); }, "X column"},
        {"result folder missing", "HumanMadeSystemLevellingDlg", normal, 0,
         [](LevelParams& p) { p.result = QStringLiteral("no such folder/Result"); }, "could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr::ZrUiScript::ClearRecords();
        CChildFrame* w = OpenSurvey(c.tracks, c.tieShift);
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        // This case needs one more column than OpenSurvey makes. It copies Mag and is null on
        // L110, so the chosen datum exists but has no value to compare at its crossings.
        if (std::string(c.name) == "datum without crossings") {
            // A column null on the datum line only.
            const int gap = db.AddChannel(QStringLiteral("Gap"), ZR_STYLE_NUMERIC);
            for (int l = 0; l < db.GetLineCount(); ++l) {
                std::vector<double> v = Column(db, l, QStringLiteral("Mag"));
                if (db.GetLineFullName(l) == QStringLiteral("L110"))
                    std::fill(v.begin(), v.end(), N);
                db.GetLine(l)->GetChannel(gap)->SetChannelData(v.data(), int(v.size()));
            }
            // Done before the snapshot and the file list are taken, so the extra column belongs to
            // the state the run must leave alone.
            ASSERT_TRUE(db.SaveFile());
        }
        const auto before = Snapshot(db);
        const QStringList names = Names(db);
        // The folder is compared too, since a half-written result database would not show in the
        // survey itself.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        const auto set = c.set;
        EXPECT_EQ(RunLevel(w, c.function,
                           [&](LevelParams& p) {
                               Columns(p);
                               // T1 is the default datum of the cases. The one with a trend relies
                               // on it, as a tie is what makes that request invalid.
                               p.datum = QStringLiteral("T1");
                               set(p);
                           }),
                  -1);
        // Matters most for the missing result folder, where the input is good and the failure
        // comes on writing: the levelled column must not stay behind without its table.
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(Names(db), names);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        // Exactly one message, so a fault is not reported twice by different layers.
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.front().contains(QString::fromUtf8(c.message))) << shown.front().toStdString();
        EXPECT_TRUE(m_reports.empty());
    }
}

// A cancelled dialog changes nothing and opens nothing.
TEST_F(LevellingRun, CancelledDialogChangesNothing)
{
    CChildFrame* w = OpenSurvey({{false, 5}, {true, 0}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const auto before = Snapshot(db);
    // False stands for Cancel in the dialog. RunLevel is not used here because it would install an
    // answer that accepts.
    SetLevellingAnswer([](LevelParams&) { return false; });
    ProcCall call = CallOf(w, "MarineSystemLevellingDlg");
    EXPECT_EQ(ProcessingRegistry::Resolve(*call.function)(call), -1);
    EXPECT_TRUE(call.result[0].isEmpty());
    EXPECT_EQ(Snapshot(db), before);
    EXPECT_EQ(Names(db), (QStringList{"X", "Y", "Mag"}));
}

// Cancel pressed in the progress of the work: the levelled column is taken
// out again, no result file is left and nothing is said.
TEST_F(LevellingRun, CancelDuringTheWorkLeavesTheDatabaseAsItWas)
{
    // Three kinds of work with different things to undo: system and point levelling add a column
    // to the survey, while the crossover tool just writes a table.
    for (const char* function : {"MarineSystemLevellingDlg", "AeromagInterPointDiffDlg", "MarinePointLevellingDlg"}) {
        SCOPED_TRACE(function);
        zr::ZrUiScript::ClearRecords();
        CChildFrame* w = OpenSurvey({{false, 5}, {false, -3}, {true, 0}, {true, 4}});
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        const auto before = Snapshot(db);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        int polls = 0;
        // The poll gives the test a hand on the progress window while the work is running. It
        // refers to the counter of this round and is replaced in the next round or cleared in
        // TearDown.
        SetLevellingPoll([&](CDlgProgressVastel& progress) {
            // Cancel is pressed at the first poll and not again, even if the work polls further
            // before it stops.
            if (++polls == 1)
                progress.OnCancel();
        });
        QString result;
        EXPECT_EQ(RunLevel(w, function,
                           [](LevelParams& p) {
                               Columns(p);
                               // One set of answers serves the three functions: the datum is for
                               // system levelling, and the typed control gives point levelling
                               // something to level to, so it does not stop for lack of a control.
                               p.datum = QStringLiteral("T1");
                               p.typedControl = true;
                               p.controlValue = 1;
                           },
                           &result),
                  -1);
        // Shows that the run got as far as the work. Without it, an early refusal would also
        // return -1 and the test would pass for the wrong reason.
        EXPECT_GE(polls, 1);
        EXPECT_TRUE(result.isEmpty());
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(Names(db), (QStringList{"X", "Y", "Mag"}));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
        EXPECT_TRUE(m_reports.empty());
    }
}

// Point levelling brings each line to its control value, from a column or
// typed; the control table is the result database.
TEST_F(LevellingRun, PointLevellingBringsLinesToTheirControls)
{
    CChildFrame* w = OpenSurvey({{false, 5}, {false, -3}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The control column: the true field at one sample of each line.
    const int control = db.AddChannel(QStringLiteral("Control"), ZR_STYLE_NUMERIC);
    for (int l = 0; l < 2; ++l) {
        // A control column is null except where a control was read. L100 has its one control at
        // sample 7, x = 70, and L110 at sample 17, x = 170.
        std::vector<double> v(31, N);
        v[std::size_t(7 + 10 * l)] = LvField(10.0 * (7 + 10 * l), 100.0 * l);
        db.GetLine(l)->GetChannel(control)->SetChannelData(v.data(), 31);
    }
    QString result;
    ASSERT_EQ(RunLevel(w, "AeromagPointLevellingDlg",
                       [](LevelParams& p) {
                           Columns(p);
                           p.control = QStringLiteral("Control");
                       },
                       &result),
              0);
    for (int l = 0; l < 2; ++l) {
        const std::vector<double> lev = Column(db, l, QStringLiteral("Mag_Lev"));
        // A single control fixes just one shift for a line, so samples on both sides of it must
        // move by the same amount and meet the field again.
        for (int i = 0; i <= 30; ++i)
            ASSERT_NEAR(lev[std::size_t(i)], LvField(10.0 * i, 100.0 * l), 1e-9);
    }
    ZrDataBase table;
    ASSERT_TRUE(table.ReadFile(result));
    ASSERT_EQ(table.GetLineCount(), 2);
    EXPECT_NEAR(Column(table, 0, QStringLiteral("Correction"))[0], -5.0, 1e-9);
    EXPECT_NEAR(Column(table, 1, QStringLiteral("Correction"))[0], 3.0, 1e-9);

    // Typed: every line reads 100 at 0 m.
    ASSERT_EQ(RunLevel(w, "MarinePointLevellingDlg",
                       [](LevelParams& p) {
                           Columns(p);
                           // A second output name keeps this run from writing into the column of
                           // the first one.
                           p.output = QStringLiteral("Mag_Typed");
                           p.typedControl = true;
                           p.controlValue = 100;
                           p.controlDistance = 0;
                       }),
              0);
    // The control stands at distance 0, which is the first sample, so that sample must read 100 on
    // both lines whatever its field value was.
    for (int l = 0; l < 2; ++l)
        EXPECT_NEAR(Column(db, l, QStringLiteral("Mag_Typed"))[0], 100.0, 1e-9);
}

// A control reading at every sample, the line standing still once and one
// position missing: the run levels it, and each control row stands where
// its sample does.
TEST_F(LevellingRun, PointLevellingWithAControlAtEverySample)
{
    CChildFrame* w = OpenSurvey({{false, 5}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    std::vector<double> xs = Column(db, 0, QStringLiteral("X"));
    ASSERT_EQ(xs.size(), 31u);
    xs[7] = N;          // no position: no distance, no control
    xs[20] = xs[19];    // standing still: two controls at one distance
    // Writes the changed positions back into X, which is channel 0 because OpenSurvey adds it
    // first. The Mag values stay those of the unbroken walk.
    db.GetLine(0)->GetChannel(0)->SetChannelData(xs.data(), 31);
    const int control = db.AddChannel(QStringLiteral("Control"), ZR_STYLE_NUMERIC);
    std::vector<double> cv(31);
    // The controls keep the field of the planned positions, also at sample 20, although its X now
    // repeats that of sample 19. The two controls at that one distance thus differ: 50001.9 and
    // 50002.
    for (int i = 0; i <= 30; ++i)
        cv[std::size_t(i)] = LvField(10.0 * i, 0.0);
    db.GetLine(0)->GetChannel(control)->SetChannelData(cv.data(), 31);
    QString result;
    ASSERT_EQ(RunLevel(w, "AeromagPointLevellingDlg",
                       [](LevelParams& p) {
                           Columns(p);
                           p.control = QStringLiteral("Control");
                       },
                       &result),
              0);
    const std::vector<double> lev = Column(db, 0, QStringLiteral("Mag_Lev"));
    // Away from the two special places each sample has its own control, so it must meet the field
    // exactly. A gap or a standstill elsewhere on the line must not disturb it.
    for (int i = 0; i <= 30; ++i)
        if (i == 7)
            EXPECT_EQ(lev[7], N); // no distance, so no place between the controls
        else if (i != 19 && i != 20)
            EXPECT_NEAR(lev[std::size_t(i)], LvField(10.0 * i, 0.0), 1e-9) << i;
    // The standstill's two controls are averaged.
    EXPECT_NEAR(lev[19], lev[20] - LvField(200.0, 0.0) + LvField(190.0, 0.0), 1e-9);
    // The mean of the two controls is 50001.95, and sample 19 has to read it. Sample 20 was 0.1
    // higher in the raw data and stays so, at 50002.05, because both samples share one distance
    // and so one correction.
    EXPECT_NEAR(lev[19], 0.5 * (LvField(190.0, 0.0) + LvField(200.0, 0.0)), 1e-9);
    ZrDataBase table;
    ASSERT_TRUE(table.ReadFile(result));
    ASSERT_EQ(table.GetLineCount(), 1);
    const std::vector<double> tx = Column(table, 0, QStringLiteral("X"));
    // One row for each of the 31 samples except the one without a position.
    ASSERT_EQ(tx.size(), 30u);
    // i walks the samples and k the table rows; k stands still at the sample that has no row, so
    // the two stay in step after the gap.
    for (std::size_t k = 0, i = 0; i < 31; ++i) {
        if (i == 7)
            continue;
        // At a standstill the first sample at that distance.
        EXPECT_EQ(tx[k], xs[i == 20 ? 19 : i]) << i;
        ++k;
    }
}

// Two repeats of a line 2 nT apart: each is 1 nT from their mean, so
// ε = √(Σδ²/(m(n − 1))) = √2. The database is not changed.
TEST_F(LevellingRun, RepeatLineAccuracyOfTwoRepeats)
{
    CChildFrame* w = OpenSurvey({{false, 0}, {false, 2}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The second repeat walked over the first line's track, backwards.
    std::vector<double> xs(31), ys(31, 0.0), vs(31);
    // Rewrites the second line as a walk from x = 300 back to 0 at y = 0. Its samples lie on those
    // of the first line in reverse order, so repeats must be matched by position and not by sample
    // number.
    for (int i = 0; i <= 30; ++i) {
        xs[std::size_t(i)] = 300.0 - 10.0 * i;
        vs[std::size_t(i)] = LvField(xs[std::size_t(i)], 0.0) + 2.0;
    }
    ZrLine* second = db.GetLine(1);
    second->GetChannel(0)->SetChannelData(xs.data(), 31);
    second->GetChannel(1)->SetChannelData(ys.data(), 31);
    second->GetChannel(2)->SetChannelData(vs.data(), 31);
    // Taken after the rewrite, so it holds the state that the accuracy run must leave alone.
    const auto before = Snapshot(db);
    ASSERT_EQ(RunLevel(w, "AeromagInnerPrecisionDlg",
                       [](LevelParams& p) {
                           Columns(p);
                           p.repeats = {QStringLiteral("L100"), QStringLiteral("L110")};
                       }),
              0);
    EXPECT_EQ(Snapshot(db), before);
    ASSERT_EQ(m_reports.size(), 1u);
    // The deviations are -1 and 1 at each of the m positions, so the sum of squares is 2m; divided
    // by m * (2 - 1) it is 2. The tolerance is wider than elsewhere because the figure is read
    // from the report's text.
    EXPECT_NEAR(ReportNumber(QStringLiteral("Accuracy of the repeats:")), std::sqrt(2.0), 1e-4);
    ASSERT_EQ(m_reports.back().rows.size(), 2u);
    // The third cell of a row is the repeat's deviation from the mean: L100 lies 1 below it and
    // L110 1 above.
    EXPECT_NEAR(std::get<double>(m_reports.back().rows[0][2]), -1.0, 1e-9);
    EXPECT_NEAR(std::get<double>(m_reports.back().rows[1][2]), 1.0, 1e-9);

    // One repeat alone is refused.
    zr::ZrUiScript::ClearRecords();
    // A single line has no spread, and n - 1 would be zero in the formula, so the tool has to
    // refuse.
    EXPECT_EQ(RunLevel(w, "MarineInnerPrecisionDlg",
                       [](LevelParams& p) {
                           Columns(p);
                           p.repeats = {QStringLiteral("L100")};
                       }),
              -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("at least two")));
}

// The dialog shows the rows of its tool; its parameters read back.
TEST_F(LevellingRun, DialogRowsFollowTheTool)
{
    CChildFrame* w = OpenSurvey({{false, 5}, {false, -3}, {true, 0}, {true, 4}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The flags say which rows the dialog should have for a tool; the rows for the input columns
    // are not listed.
    struct Case {
        LevelTool tool;
        bool output, datum, passes, control, repeats, result;
    };
    const Case cases[] = {
        {LevelTool::Crossovers, false, false, false, false, false, true},
        {LevelTool::Median, true, false, true, false, false, true},
        {LevelTool::System, true, true, false, false, false, true},
        {LevelTool::Point, true, false, false, true, false, true},
        {LevelTool::Repeat, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LevelToolTitle(c.tool).toStdString());
        // The proposal is made for system levelling whatever the tool is, so the five dialogs
        // start from the same parameters and differ by the tool argument alone.
        LevelParams p = ProposedLevelParams(db, *ProcessingRegistry::FindFunction("MarineSystemLevellingDlg"));
        EXPECT_EQ(p.x, QStringLiteral("X"));
        EXPECT_EQ(p.value, QStringLiteral("Mag"));
        EXPECT_EQ(p.output, QStringLiteral("Mag_Lev"));
        // The first tie is proposed as datum.
        EXPECT_EQ(p.datum, QStringLiteral("T1"));
        CDlgLevelling dialog(&db, c.tool, p);
        EXPECT_EQ(dialog.HasRow(dialog.OutputEdit()), c.output);
        EXPECT_EQ(dialog.HasRow(dialog.DatumCombo()), c.datum);
        EXPECT_EQ(dialog.HasRow(dialog.PassesSpin()), c.passes);
        EXPECT_EQ(dialog.HasRow(dialog.ControlCombo()), c.control);
        EXPECT_EQ(dialog.HasRow(dialog.RepeatList()), c.repeats);
        EXPECT_EQ(dialog.HasRow(dialog.ResultEdit()), c.result);
        const LevelParams back = dialog.Params();
        EXPECT_EQ(back.x, p.x);
        EXPECT_EQ(back.value, p.value);
        // The datum must come back for each tool, including those whose dialog has no datum row.
        // Parameters without a row are carried through, not lost.
        EXPECT_EQ(back.datum, QStringLiteral("T1"));
        // Choosing another value column renames the proposed output to match, here from Mag_Lev to
        // Y_Lev, as long as the tool has an output row.
        dialog.ValueCombo()->setCurrentIndex(dialog.ValueCombo()->findText(QStringLiteral("Y")));
        if (c.output)
            EXPECT_EQ(dialog.OutputEdit()->text(), QStringLiteral("Y_Lev"));
        if (c.repeats) {
            // OK refuses a single repeat and keeps the dialog open.
            dialog.RepeatList()->item(0)->setCheckState(Qt::Checked);
            zr::ZrUiScript::ClearRecords();
            EXPECT_FALSE(dialog.OnOK());
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        }
    }
}

// The levelling sample: 24 lines of which 4 ties, and system levelling on
// it brings the crossover errors down to the noise.
TEST_F(LevellingRun, SampleHasTwentyLinesAndFourTiesAndLevels)
{
    const QString path = QFileInfo(folder + QStringLiteral("MagLevel.zdb")).absoluteFilePath();
    QString error;
    ASSERT_TRUE(zr::WriteSampleMagLevel(path, error)) << error.toStdString();
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(db.GetLineCount(), 24);
    int ties = 0;
    for (int l = 0; l < db.GetLineCount(); ++l)
        ties += IsTieLine(db, l) ? 1 : 0;
    EXPECT_EQ(ties, 4);
    QString result;
    // Sets the datum and leaves the rest as proposed, so the sample also tests the proposals. The
    // datum is fixed to T1 because the expected corrections below are relative to it.
    ASSERT_EQ(RunLevel(w, "AeromagSystemLevellingDlg", [](LevelParams& p) { p.datum = QStringLiteral("T1"); }, &result),
              0);
    ZrDataBase table;
    ASSERT_TRUE(table.ReadFile(result));
    EXPECT_EQ(table.GetLineCount(), 4);
    int crossings = 0;
    for (int t = 0; t < 4; ++t)
        crossings += int(Column(table, t, QStringLiteral("X")).size());
    // Each of the 20 lines crosses each of the 4 ties once.
    EXPECT_EQ(crossings, 80);
    const double before = ReportNumber(QStringLiteral("Crossover RMS before levelling:"));
    const double after = ReportNumber(QStringLiteral("Crossover RMS after levelling:"));
    // The sample has noise, so unlike the small surveys its RMS does not fall to zero; the limits
    // ask for a clear drop.
    EXPECT_GT(before, 3.0);
    EXPECT_LT(after, 1.0);
    // Each line's correction undoes its level error relative to T1's.
    const QcReport& report = m_reports.back();
    // The report has rows for other tracks too; those whose name does not begin with L are passed
    // over.
    for (const auto& row : report.rows) {
        const QString name = std::get<QString>(row[0]);
        if (!name.startsWith(QLatin1Char('L')))
            continue;
        // Turns a line's name back into its index in the sample: L1030 gives (1030 - 1000) / 10 =
        // 3.
        const int l = (name.mid(1).toInt() - 1000) / 10;
        EXPECT_NEAR(std::get<double>(row[3]), -(zr::SampleLineLevelError(l) - zr::SampleTieLevelError(0)), 0.5)
            << name.toStdString();
    }
}

// Through the menu commands on the sample: the crossover command opens the
// crossover database, system levelling writes the levelled column into the
// survey and opens its table; the survey's window stays the one refreshed.
TEST_F(LevellingRun, MenuCommandsOnTheSampleOpenTheirResults)
{
    const QString path = QFileInfo(folder + QStringLiteral("MagLevel.zdb")).absoluteFilePath();
    QString error;
    ASSERT_TRUE(zr::WriteSampleMagLevel(path, error)) << error.toStdString();
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    // Accepts the proposals unchanged. RunLevel cannot be used, because the tools are started here
    // by command number through the launch code.
    SetLevellingAnswer([](LevelParams&) { return true; });
    SetLevellingReportSink([this](const QcReport& r) { m_reports.push_back(r); });
    // A value that no run is expected to give, so the check for 0 shows that the command did set
    // it.
    int result = -2;
    ASSERT_TRUE(zr::proc::RunProcessingCommand(*frame, 33532, &result)); // Calculate Crossover Error Interactively
    EXPECT_EQ(result, 0);
    // No result name was given, so the proposed one is the survey's name with a suffix. The table
    // must also be open in a window of its own.
    const QString crossings = QFileInfo(folder + QStringLiteral("MagLevel_Crossovers.zdb")).absoluteFilePath();
    CChildFrame* table = WindowOf(crossings);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetDataBase()->GetLineCount(), 4);

    // The first command has opened the crossover table, so the survey's window is made active
    // again before the next command is run.
    frame->ActivateChildFrame(w);
    ASSERT_TRUE(zr::proc::RunProcessingCommand(*frame, 33530, &result)); // System Levelling
    EXPECT_EQ(result, 0);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_GE(db.GetChannelIndex(QStringLiteral("Mag_Lev")), 0);
    EXPECT_NE(WindowOf(QFileInfo(folder + QStringLiteral("MagLevel_Levelling.zdb")).absoluteFilePath()), nullptr);
    // Two commands have run but one report has come: the crossover table alone sends none. The RMS
    // notes read below are therefore those of the levelling run.
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_LT(ReportNumber(QStringLiteral("Crossover RMS after levelling:")),
              ReportNumber(QStringLiteral("Crossover RMS before levelling:")) / 5);
}

} // namespace
