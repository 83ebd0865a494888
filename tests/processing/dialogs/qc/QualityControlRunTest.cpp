// The quality-control functions run through their registry functions on
// databases in windows: the noise, difference and flag columns of the tests
// that write one, the reports of every family, the report window's Save,
// refusals and cancels that leave the database as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/processing/qc/QcReport.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/ProcessingReportViewer.h"
#include "processing/dialogs/qc/CDlgQualityControl.h"
#include "processing/dialogs/qc/QcJob.h"
#include "processing/dialogs/qc/QualityControlDialogs.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// Runs a quality-control function end to end with no window on screen: RunQc stores the test's
// parameter edits as the answer to the parameter dialog, calls the function the registry resolves,
// and the report window that follows lands in the runner installed by SetUp. That runner copies
// the report into reports and then gives onReport a turn with the live window. The answer and the
// runner are process-wide hooks, so TearDown has to take them out again. Tests that run several
// functions in one body clear reports before each run, because the list only grows.
class QualityControlRun : public ProfileFilterFrame {
protected:
    // The base fixture is set up first, and the report runner is installed on top of it. The
    // runner captures this, so it must not outlive the test object.
    void SetUp() override
    {
        ProfileFilterFrame::SetUp();
        // Every report window is handed to the test instead of shown.
        zr::ZrModalDialog::SetRunner([this](QDialog& d) {
            // A dialog of another class is turned down at once and leaves no entry in reports, so
            // a count of reports counts report windows only.
            auto* viewer = dynamic_cast<CDlgProcessingReport*>(&d);
            if (!viewer)
                return int(QDialog::Rejected);
            // The report is copied here because the window is gone by the time the test looks at
            // it. It is stored before onReport runs, so the callback can already read it from
            // reports.
            reports.push_back(viewer->Report());
            if (onReport)
                onReport(*viewer);
            return int(QDialog::Rejected);
        });
    }
    // Takes the hooks out in front of the base teardown. The answer may hold lambdas that refer to
    // a finished test's locals, and the runner holds this, so a later test must not reach either.
    void TearDown() override
    {
        SetQcAnswer({});
        zr::ZrModalDialog::SetRunner({});
        ProfileFilterFrame::TearDown();
    }

    // Returns the function's own result, which the tests expect to be 0 for a completed run and -1
    // for a refused or failed one. The -2 is kept apart from both, so a function missing from the
    // registry cannot pass for a refusal.
    int RunQc(CChildFrame* w, const char* function, const std::function<void(QcParams&)>& set)
    {
        // The edits are copied into the answer because the answer stays installed after this call
        // returns. They are applied on top of the parameters the function proposes, so a field the
        // test leaves alone keeps its proposed value, and returning true stands for OK.
        SetQcAnswer([set](QcParams& p) {
            set(p);
            return true;
        });
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        // The caption is the registry name itself, which is what lets a test compare the report's
        // title with the function name.
        call.caption = QString::fromUtf8(function);
        return ProcessingRegistry::Resolve(*call.function)(call);
    }

    QString Path(const char* name) const { return QFileInfo(folder + QString::fromUtf8(name)).absoluteFilePath(); }

    // Copies of the reports in the order their windows opened. An empty list after a run means
    // that no report window came up.
    std::vector<QcReport> reports;
    // Optional hook that works on the report window while it is still alive, for example to press
    // Save. It is left empty where the copied report is enough.
    std::function<void(CDlgProcessingReport&)> onReport;
};

// Reads a numeric cell by column heading. An unknown heading, a row past the end or a text cell
// gives NaN, and since NaN fails equality, near, less and greater checks alike, a wrong lookup
// shows up as a failed expectation instead of a crash.
double QcNumber(const QcReport& r, std::size_t row, const QString& column)
{
    const int c = r.columns.indexOf(column);
    if (c < 0 || row >= r.rows.size())
        return std::nan("");
    const double* v = std::get_if<double>(&r.rows[row][std::size_t(c)]);
    return v ? *v : std::nan("");
}

// The text counterpart of QcNumber. The two placeholders tell a cell that does not exist from one
// that holds a number.
QString QcText(const QcReport& r, std::size_t row, const QString& column)
{
    const int c = r.columns.indexOf(column);
    if (c < 0 || row >= r.rows.size())
        return QStringLiteral("<none>");
    const QString* v = std::get_if<QString>(&r.rows[row][std::size_t(c)]);
    return v ? *v : QStringLiteral("<number>");
}

// Gives a date as the number the date columns and the survey date hold, so expected values go
// through the same conversion as the data. An invalid date fails the test and yields whatever the
// conversion left in v.
double QcDate(int y, int m, int d)
{
    double v = 0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
    return v;
}

// Guards the link between the registry and the tools: a name has to be found, available, and
// mapped to a tool, and its call shape has to agree with whether the tool writes a column.
TEST_F(QualityControlRun, EveryRowIsOnAndTheElectricalOneStaysOff)
{
    const char* names[] = {"MagneticYawpDialog", "MagneticAccordDialog", "MagneticSysErrorDialog",
                           "MarineMagneticYawpDialog", "MarineMagneticAccordDialog", "MarineMagneticSysErrorDialog",
                           "GravityStaticDialog", "GravityDynamicDialog", "GravityAccordDialog",
                           "MarineGravityStaticDialog", "MarineGravityDynamicDialog", "MarineGravityAccordDialog",
                           "MSPic", "AeromagMSPicDlg", "AeromagFlyDurationDlg", "AeromagDeviceStaticNoiseDlg",
                           "AeromagDeviceDynamicNoiseDlg", "AeromagDeviceAccordDlg", "AeromagDeviceStaticFlyAltDlg",
                           "AeromagDeviceStaticWorkLoadDlg", "AeromagDeviceStaticYawDistanceDlg",
                           "AeromagDeviceStaticDataAcquisitionStatisticsDlg", "AeromagDeviceMagDiurnalDataDlg",
                           "AeromagDensityStatisticsDlg"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const ProcessingFunction* f = ProcessingRegistry::FindFunction(name);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(ProcessingRegistry::IsAvailable(*f));
        // The tool is looked up by name, separately from the registry entry, so a row added to one
        // side only is caught here as Unknown.
        const QcTool tool = QcToolOf(QString::fromUtf8(name));
        ASSERT_NE(tool, QcTool::Unknown);
        // Single rows write a column; Report rows only report.
        EXPECT_EQ(QcWritesColumn(*f), f->shape == CallShape::Single);
        EXPECT_TRUE(f->shape == CallShape::Single || f->shape == CallShape::Report);
    }
    // This row is still registered, since it can be looked up, but it must be reported as
    // unavailable.
    EXPECT_FALSE(ProcessingRegistry::IsAvailable(*ProcessingRegistry::FindFunction("ConsistencyDlg")));
}

// A cubic has no fourth difference, a straight line no residual from a
// running straight line: the noise column is 0 wherever a window fits.
TEST_F(QualityControlRun, NoiseOfASmoothLineIsZeroInTheColumnAndTheReport)
{
    std::vector<double> t, cubic, straight, timed;
    for (int i = 0; i < 30; ++i) {
        const double x = i;
        // The offsets repeat 0, 0.5, 1, so the times run 0, 2.5, 5, 6, 8.5 and the steps are 2.5,
        // 2.5 and 1.
        t.push_back(2.0 * i + 0.5 * (i % 3)); // uneven time steps
        cubic.push_back(52000.0 + 3.0 * x - 0.25 * x * x + 0.002 * x * x * x);
        straight.push_back(980000.0 - 0.5 * x);
        // Straight against the time column but not against the sample number, because the steps
        // are uneven. Its residual is 0 only if the fit really uses the chosen abscissa.
        timed.push_back(980000.0 + 0.75 * t.back());
    }
    struct Case {
        const char* function;
        const char* input;
        int method;
        int window;
        const char* abscissa;
        // Samples at either end of a line with no full window around them, which is half the
        // window rounded down: 5 gives 2, 7 gives 3 and 9 gives 4.
        int nullEnds;
    };
    // The fourth difference is tried on the cubic and the line fit on the straight columns. An
    // empty abscissa leaves the fit on the sample number, and the last case names T instead.
    const Case cases[] = {
        {"MagneticYawpDialog", "Cubic", kQcFourthDifference, 5, "", 2},
        {"MarineMagneticYawpDialog", "Cubic", kQcFourthDifference, 5, "", 2},
        {"GravityStaticDialog", "Straight", kQcLinearFit, 7, "", 3},
        {"MarineGravityDynamicDialog", "Timed", kQcLinearFit, 9, "T", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        reports.clear();
        // A new database for each case, so a noise column written by an earlier case cannot
        // satisfy a later one. Both lines hold the same data, which makes the pooled sample count
        // twice that of one line.
        CChildFrame* w = OpenBuilt({"T", "Cubic", "Straight", "Timed"},
                                  {{t, cubic, straight, timed}, {t, cubic, straight, timed}});
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        QcParams proposed;
        ASSERT_EQ(RunQc(w, c.function,
                        [&](QcParams& p) {
                            proposed = p;
                            p.input = QString::fromUtf8(c.input);
                            p.method = c.method;
                            p.window = c.window;
                            p.abscissa = QString::fromUtf8(c.abscissa);
                            p.scope = zrtool::kAllLines;
                        }),
                  0);
        // The output name is not set by the test, so this also checks the proposed name, the input
        // followed by _Noise.
        const QString output = QString::fromUtf8(c.input) + QStringLiteral("_Noise");
        for (int l = 0; l < 2; ++l) {
            const std::vector<double> noise = Column(db, l, output);
            ASSERT_EQ(noise.size(), 30u);
            for (int i = 0; i < 30; ++i) {
                // With 30 samples and a window of 7, samples 0 to 2 and 27 to 29 must be null and
                // 3 to 26 must be 0. The null is compared exactly, the zeros with a tolerance
                // because readings near 980000 leave rounding residue.
                if (i < c.nullEnds || i >= 30 - c.nullEnds)
                    EXPECT_EQ(noise[i], N) << i;
                else
                    EXPECT_NEAR(noise[i], 0.0, 1e-7) << i;
            }
        }
        ASSERT_EQ(reports.size(), 1u);
        const QcReport& r = reports.front();
        ASSERT_EQ(r.rows.size(), 3u); // two lines and all lines
        EXPECT_EQ(QcText(r, 2, "Line"), QStringLiteral("All lines"));
        // Null ends do not count as samples: a window of 5 leaves 26 on a line and 52 in all, a
        // window of 9 leaves 22 and 44.
        EXPECT_EQ(QcNumber(r, 2, "Samples"), 2.0 * (30 - 2 * c.nullEnds));
        EXPECT_NEAR(QcNumber(r, 2, "RMS"), 0.0, 1e-7);
        // A completed run opens its report but shows no message box, and any message that did
        // appear is printed with the failure.
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    }
}

// The airborne noise levels report and write nothing; white noise of
// deviation s gives a fourth difference of about 0.523 s.
TEST_F(QualityControlRun, AirborneNoiseLevelReportsAndLeavesTheDatabase)
{
    std::vector<double> mag;
    // A fixed seed makes the noise the same on every run, so the 2 % tolerance below cannot fail
    // by chance on one run and pass on the next.
    std::uint64_t state = 88172645463325252ull;
    const auto uniform = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Keeps the top 53 bits, as many as a double holds, and divides by 2 to the 53rd. The
        // added half keeps the result above 0, which the logarithm below needs.
        return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
    };
    for (int i = 0; i < 20000; ++i) {
        // Two uniform numbers make one normal deviate by the Box-Muller formula, here scaled to a
        // deviation of 0.1 around 50000. They are drawn in separate declarators so that their
        // order is fixed.
        const double u1 = uniform(), u2 = uniform();
        mag.push_back(50000.0 + 0.1 * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
    }
    CChildFrame* w = OpenBuilt({"Mag"}, {{mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Taken once, ahead of both functions, so the comparison after the loop covers the two runs
    // together.
    const auto before = Snapshot(db);
    const QStringList names = Names(db);
    for (const char* function : {"AeromagDeviceStaticNoiseDlg", "AeromagDeviceDynamicNoiseDlg"}) {
        SCOPED_TRACE(function);
        reports.clear();
        QcParams proposed;
        // The parameters are only recorded, not changed, so the run also proves that the proposal
        // is complete enough to run as it stands.
        ASSERT_EQ(RunQc(w, function, [&](QcParams& p) { proposed = p; }), 0);
        EXPECT_EQ(proposed.method, kQcFourthDifference);
        EXPECT_EQ(proposed.input, QStringLiteral("Mag"));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports.front().title, QString::fromUtf8(function));
        // The factor is the square root of 70 over 16: the weights 1, -4, 6, -4, 1 have squares
        // adding up to 70, and the difference is divided by 16. The expected deviation is
        // therefore about 0.0523, within 2 %. Row 1 is the summary row after the single line.
        EXPECT_NEAR(QcNumber(reports.front(), 1, "StdDev"), 0.523 * 0.1, 0.02 * 0.523 * 0.1);
    }
    EXPECT_TRUE(Snapshot(db) == before);
    EXPECT_EQ(Names(db), names);
}

// A column's consistency with an equal one is 0; a meter reading 2 high has a
// system error of 2 with no spread.
TEST_F(QualityControlRun, ConsistencyAndSystemErrorOfTwoColumns)
{
    std::vector<double> a, same, high;
    for (int i = 0; i < 50; ++i) {
        a.push_back(50000.0 + 10.0 * std::sin(0.3 * i));
        same.push_back(a.back());
        high.push_back(a.back() + 2.0);
    }
    // Set after the loop, so only A has the gap while Same and High keep their readings at sample
    // 7. A difference is then null or not depending on whether A takes part.
    a[7] = N; // a missing reading pairs with nothing
    struct Case {
        const char* function;
        const char* first;
        const char* second;
        // The expected first column minus second: High minus Same is 2, and swapping the two turns
        // it into -2.
        double mean;
        bool writes;
    };
    const Case cases[] = {
        {"MagneticAccordDialog", "A", "Same", 0.0, true},
        {"GravityAccordDialog", "Same", "A", 0.0, true},
        {"MarineGravityAccordDialog", "A", "A", 0.0, true}, // a column with itself
        {"AeromagDeviceAccordDlg", "A", "Same", 0.0, false},
        {"MarineMagneticSysErrorDialog", "High", "Same", 2.0, true},
        {"MagneticSysErrorDialog", "Same", "High", -2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        reports.clear();
        // Opened afresh for each case, because two of the cases would otherwise find an A_Diff
        // column already written and the report-only case could not show that it writes none.
        CChildFrame* w = OpenBuilt({"A", "Same", "High"}, {{a, same, high}});
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        ASSERT_EQ(RunQc(w, c.function,
                        [&](QcParams& p) {
                            p.input = QString::fromUtf8(c.first);
                            p.input2 = QString::fromUtf8(c.second);
                        }),
                  0);
        const QString output = QString::fromUtf8(c.first) + QStringLiteral("_Diff");
        // A function that only reports must leave no difference column behind, while the others
        // must create one named after the first input.
        EXPECT_EQ(db.GetChannelIndex(output) >= 0, c.writes);
        // The names are wrapped in std::string because comparing two char pointers with == would
        // compare addresses, not text.
        const bool gap = std::string(c.first) == "A" || std::string(c.second) == "A";
        if (c.writes) {
            const std::vector<double> d = Column(db, 0, output);
            ASSERT_EQ(d.size(), 50u);
            // Exact equality is fair here: readings near 50000 stay between 32768 and 65536 when 2
            // is added, so neither the sum nor the difference rounds. The condition groups as (i
            // == 7 && gap), giving null at the gap and the mean elsewhere.
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(d[i], i == 7 && gap ? N : c.mean) << i;
        }
        ASSERT_EQ(reports.size(), 1u);
        const QcReport& r = reports.front();
        ASSERT_EQ(r.rows.size(), 2u);
        // The missing reading takes its whole pair out, so 49 of the 50 pairs count when A is one
        // of the inputs.
        EXPECT_EQ(QcNumber(r, 1, "Pairs"), gap ? 49.0 : 50.0);
        EXPECT_NEAR(QcNumber(r, 1, "Mean difference"), c.mean, 1e-9);
        EXPECT_NEAR(QcNumber(r, 1, "StdDev"), 0.0, 1e-9);
        // For a difference of 2 this is about 0.00004, the difference over 50001, the level midway
        // between 50000 and 50002. The sign is dropped, so -2 gives the same figure.
        EXPECT_NEAR(QcNumber(r, 1, "Mean relative error"), std::fabs(c.mean) / 50001.0, 1e-6);
    }
}

// A line bent 30 m off its straight course in the middle.
TEST_F(QualityControlRun, YawOfABentLineIsThirtyMetres)
{
    std::vector<double> x, y, sx, sy;
    for (int i = 0; i <= 20; ++i) {
        x.push_back(1000.0 + 50.0 * i);
        // The offset climbs 3 m a sample to 30 m at i = 10 and falls back to 0 at i = 20. Both
        // ends lie at y = 5000, so the straight course runs along the x axis and the yaw is simply
        // the offset in y.
        y.push_back(5000.0 + (i <= 10 ? 3.0 * i : 3.0 * (20 - i)));
        sx.push_back(1000.0 + 50.0 * i);
        // A zigzag of 0.1 m that starts and ends on 6000, since 0 and 20 are both even. It gives
        // the second line a small yaw well inside the limit.
        sy.push_back(6000.0 + 0.1 * (i % 2));
    }
    CChildFrame* w = OpenBuilt({"X", "Y"}, {{x, y}, {sx, sy}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // This tool takes its positions from the database's X and Y columns and not from a parameter.
    // Without these two calls the run is refused, as the bad input test shows.
    db.SetXIndex(0);
    db.SetYIndex(1);
    ASSERT_EQ(RunQc(w, "AeromagDeviceStaticYawDistanceDlg",
                    [](QcParams& p) {
                        p.yawLimit = 20;
                        p.scope = zrtool::kAllLines;
                    }),
              0);
    ASSERT_EQ(reports.size(), 1u);
    const QcReport& r = reports.front();
    // One row for each line and no summary row, unlike the noise report.
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_NEAR(QcNumber(r, 0, "Yaw (m)"), 30.0, 1e-9);
    // The report counts samples from 1, so the peak at i = 10 is sample 11.
    EXPECT_EQ(QcNumber(r, 0, "At sample"), 11.0);
    EXPECT_EQ(QcText(r, 0, "Over limit"), QStringLiteral("Yes"));
    EXPECT_NEAR(QcNumber(r, 1, "Yaw (m)"), 0.1, 1e-6);
    EXPECT_EQ(QcText(r, 1, "Over limit"), QStringLiteral("No"));
}

// A base station read every 5 minutes over two days: the first quiet, the
// second with a 20 nT bay at noon that passes the chord limit.
class QualityControlDiurnal : public QualityControlRun {
protected:
    // Builds the same 576 readings either as one line or as two lines of one day each. 288
    // readings at 5 minutes make 24 hours, so k / 288 is the day and k % 288 the reading within
    // it.
    CChildFrame* OpenBase(bool twoLines)
    {
        std::vector<double> date, time, mag;
        for (int k = 0; k < 2 * 288; ++k) {
            const int day = k / 288;
            const double hours = (k % 288) * 5.0 / 60.0;
            date.push_back(QcDate(2024, 2, 28 + day)); // over the leap day
            time.push_back(hours);
            // A daily wave of 5 nT either way, a range of 10 nT. It bends so slowly that a 30
            // minute chord misses it by only about 0.01 nT, far below the limit of 5.
            double v = 48000.0 + 5.0 * std::sin(hours / 24.0 * 6.283185307179586);
            // Reading 144 is 144 * 5 / 60 = 12 hours, and a single reading is raised. The wave
            // crosses 0 at noon, so the peak is 48020.
            if (day == 1 && (k % 288) == 144)
                v += 20.0;
            mag.push_back(v);
        }
        if (!twoLines)
            return OpenBuilt({"Date", "Time", "Base"}, {{date, time, mag}});
        // The second day first in the database: the days are joined in time order.
        const auto half = [](const std::vector<double>& v, int h) {
            // Copies one day out of a full column: h = 0 gives readings 0 to 287 and h = 1 gives
            // 288 to 575.
            return std::vector<double>(v.begin() + h * 288, v.begin() + (h + 1) * 288);
        };
        return OpenBuilt({"Date", "Time", "Base"},
                         {{half(date, 1), half(time, 1), half(mag, 1)}, {half(date, 0), half(time, 0), half(mag, 0)}});
    }
    // Sets the inputs and limits the diurnal tests rely on, because a run starts from the inputs
    // of the run before it. Usable directly as the parameter edit or as a base for one.
    static void Limits(QcParams& p)
    {
        p.input = QStringLiteral("Base");
        p.dateColumn = QStringLiteral("Date");
        p.timeColumn = QStringLiteral("Time");
        p.chordMinutes = 30;
        p.chordLimit = 5;
        // A limit of 0 switches its test off. Otherwise the quiet day, whose range is 10 nT, would
        // count as disturbed.
        p.rangeLimit = 0;
        p.rateLimit = 0;
        p.scope = zrtool::kAllLines;
    }
};

TEST_F(QualityControlDiurnal, TheDisturbedDayIsFlaggedAndReported)
{
    // The two layouts must give the same report although the flag column is divided between lines
    // differently, which shows that days are found from date and time and not from line
    // boundaries.
    for (bool twoLines : {false, true}) {
        SCOPED_TRACE(twoLines);
        reports.clear();
        CChildFrame* w = OpenBase(twoLines);
        ASSERT_NE(w, nullptr);
        ZrDataBase& db = *w->GetDataBase();
        ASSERT_EQ(RunQc(w, "MSPic", Limits), 0);
        ASSERT_EQ(reports.size(), 1u);
        const QcReport& r = reports.front();
        // The rows are days in time order, not lines: the single line gives two rows, and the
        // later day comes second even when it is stored in the first line.
        ASSERT_EQ(r.rows.size(), 2u);
        EXPECT_EQ(QcText(r, 0, "Day"), QStringLiteral("2024-02-28"));
        EXPECT_EQ(QcText(r, 0, "Disturbed"), QStringLiteral("No"));
        EXPECT_EQ(QcText(r, 1, "Day"), QStringLiteral("2024-02-29"));
        EXPECT_EQ(QcText(r, 1, "Disturbed"), QStringLiteral("Yes (chord)"));
        // A spike of 20 nT stands almost its full height above a chord between quiet neighbours,
        // while the quiet day stays below 0.1.
        EXPECT_GT(QcNumber(r, 1, "Max chord deviation"), 15.0);
        EXPECT_LT(QcNumber(r, 0, "Max chord deviation"), 0.1);
        // The flag column: 1 through the disturbed day, 0 through the quiet one.
        if (!twoLines) {
            const std::vector<double> flag = Column(db, 0, QStringLiteral("Base_Flag"));
            ASSERT_EQ(flag.size(), 576u);
            EXPECT_EQ(flag[0], 0.0);
            EXPECT_EQ(flag[287], 0.0);
            // Midnight falls between readings 287 and 288. The flag covers the whole disturbed
            // day, not only the reading at noon that broke the limit.
            EXPECT_EQ(flag[288], 1.0);
            EXPECT_EQ(flag[575], 1.0);
        } else {
            EXPECT_EQ(Column(db, 0, QStringLiteral("Base_Flag")), std::vector<double>(288, 1.0));
            EXPECT_EQ(Column(db, 1, QStringLiteral("Base_Flag")), std::vector<double>(288, 0.0));
        }
    }
}

// The same readings judged by range instead of chord. The quiet day spans 10 nT and passes a limit
// of 12, while the other runs from 47995 to 48020, a range of 25, and is named with the range as
// its reason.
TEST_F(QualityControlDiurnal, TheStatisticsReportWritesNothing)
{
    CChildFrame* w = OpenBase(false);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const auto before = Snapshot(db);
    ASSERT_EQ(RunQc(w, "AeromagDeviceMagDiurnalDataDlg",
                    [](QcParams& p) {
                        Limits(p);
                        // Turns off the chord test that Limits switched on, so the range is the
                        // only reason a day can be reported.
                        p.chordLimit = 0;
                        p.rangeLimit = 12;
                    }),
              0);
    ASSERT_EQ(reports.size(), 1u);
    const QcReport& r = reports.front();
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(QcText(r, 0, "Disturbed"), QStringLiteral("No"));
    EXPECT_EQ(QcText(r, 1, "Disturbed"), QStringLiteral("Yes (range)"));
    EXPECT_TRUE(Snapshot(db) == before);
    // Checks by name that the flag column written by the flagging function is absent here.
    EXPECT_EQ(db.GetChannelIndex(QStringLiteral("Base_Flag")), -1);
}

// The survey statistics on two east-west lines 1 km long, 500 m apart, flown
// on one day in flights 1 and 2.
TEST_F(QualityControlRun, FlightStatisticsOfTwoLines)
{
    std::vector<LineData> lines;
    for (int l = 0; l < 2; ++l) {
        std::vector<double> x, y, date, time, alt, flight, mag;
        for (int i = 0; i <= 100; ++i) {
            x.push_back(10.0 * i);
            y.push_back(500.0 * l);
            date.push_back(QcDate(2025, 6, 1));
            time.push_back(8.0 + l + i * 6.0 / 3600.0 + (i > 50 ? 60.0 / 3600.0 : 0.0)); // one 66 s step
            // Ten samples of each line are at 150, above the band of 80 to 120 used below, which
            // makes 20 outside over both lines.
            alt.push_back(i < 10 ? 150.0 : 100.0);
            flight.push_back(1 + l);
            // Hits i = 3, 28, 53 and 78, so each line has four missing readings.
            mag.push_back(i % 25 == 3 ? N : 50000.0);
        }
        lines.push_back({x, y, date, time, alt, flight, mag});
    }
    CChildFrame* w = OpenBuilt({"X", "Y", "Date", "Time", "Alt", "Flight", "Mag"}, lines);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    const auto before = Snapshot(db);
    struct Case {
        const char* function;
        std::function<void(QcParams&)> set;
        // The report row to read. With two lines, 0 and 1 are the lines and 2 is the summary,
        // except in the work load report, where a row is a flight or a day.
        std::size_t row;
        const char* column;
        double expected;
    };
    // Each case sets what it uses: the inputs of the last run are remembered.
    const auto timed = [](QcParams& p) {
        // Clears the grouping left by the work load case that groups by flight. Without it the
        // next case would still be split by flight and give 1 km in its first row instead of the
        // day's 2 km.
        p.group.clear();
        p.dateColumn = QStringLiteral("Date");
        p.timeColumn = QStringLiteral("Time");
        p.scope = zrtool::kAllLines;
    };
    // The summary duration adds the two lines' 11 minutes to 22 and leaves out the idle time
    // between them. The density is 2 km flown over an area of 1 km by 0.5 km, which is 4.
    const Case cases[] = {
        {"AeromagFlyDurationDlg", timed, 0, "Minutes", (100 * 6.0 + 60.0) / 60.0},
        {"AeromagFlyDurationDlg", timed, 2, "Minutes", 2 * 11.0},
        {"AeromagDeviceStaticFlyAltDlg",
         [](QcParams& p) {
             p.altitude = QStringLiteral("Alt");
             p.altitudeLow = 80;
             p.altitudeHigh = 120;
             p.scope = zrtool::kAllLines;
         },
         2, "Outside", 20.0},
        {"AeromagDeviceStaticWorkLoadDlg",
         [timed](QcParams& p) {
             timed(p);
             // Flight 2 is the second group, so row 1 holds its single line of 1 km.
             p.group = QStringLiteral("Flight");
         },
         1, "Kilometres", 1.0},
        {"AeromagDeviceStaticWorkLoadDlg", timed, 0, "Kilometres", 2.0}, // one day, both lines
        {"AeromagDeviceStaticDataAcquisitionStatisticsDlg",
         [timed](QcParams& p) {
             timed(p);
             p.input = QStringLiteral("Mag");
             p.maxStepSeconds = 30;
         },
         0, "Nulls", 4.0},
        {"AeromagDeviceStaticDataAcquisitionStatisticsDlg",
         [timed](QcParams& p) {
             timed(p);
             p.input = QStringLiteral("Mag");
             // Only the 66 second step exceeds 30 seconds, the regular 6 second ones do not. That
             // is one gap in each line and 2 in the summary row.
             p.maxStepSeconds = 30;
         },
         2, "Time gaps", 2.0},
        {"AeromagDensityStatisticsDlg", [](QcParams& p) { p.scope = zrtool::kAllLines; }, 2, "Density (km/km2)",
         2.0 / 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.column);
        reports.clear();
        ASSERT_EQ(RunQc(w, c.function, c.set), 0);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NEAR(QcNumber(reports.front(), c.row, QString::fromUtf8(c.column)), c.expected, 1e-6);
    }
    // Compared once after all the runs: these functions share one open database, and none of them
    // may have written to it.
    EXPECT_TRUE(Snapshot(db) == before);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

// Save in the report window: the path asked through the file seam; CSV
// reads back cell for cell, ".txt" writes text, no suffix gives ".csv".
TEST_F(QualityControlRun, SavedReportReadsBack)
{
    std::vector<double> a, b;
    for (int i = 0; i < 40; ++i) {
        a.push_back(100.0 + 0.1 * i * i);
        b.push_back(a.back() + 0.01 * (i % 7));
    }
    CChildFrame* w = OpenBuilt({"A", "B"}, {{a, b}, {b, a}});
    ASSERT_NE(w, nullptr);
    const QString csv = Path("consistency.csv");
    // Starts at -1 so that a callback that never ran is told apart from a window that saved
    // nothing.
    int saved = -1;
    // The callback refers to locals of this test, which works because it is called inside RunQc
    // below, while the window is still open.
    onReport = [&](CDlgProcessingReport& viewer) {
        // The answer is queued before OnSave, which takes it in place of showing a file dialog.
        zr::ZrUiScript::PushFileAnswer(csv);
        EXPECT_TRUE(viewer.OnSave());
        saved = viewer.Saved();
    };
    ASSERT_EQ(RunQc(w, "AeromagDeviceAccordDlg",
                    [](QcParams& p) {
                        p.input = QStringLiteral("A");
                        p.input2 = QStringLiteral("B");
                        p.scope = zrtool::kAllLines;
                    }),
              0);
    EXPECT_EQ(saved, 1);
    ASSERT_EQ(reports.size(), 1u);
    QcReport back;
    QString error;
    ASSERT_TRUE(ReadReportCsv(csv, back, &error)) << error.toStdString();
    EXPECT_EQ(back.title, reports.front().title);
    EXPECT_EQ(back.notes, reports.front().notes);
    EXPECT_EQ(back.columns, reports.front().columns);
    // Compared exactly, numbers included, so the CSV has to carry enough digits to bring back the
    // same values.
    EXPECT_EQ(back.rows, reports.front().rows);

    // A window built by hand from the stored report and never shown, which lets the remaining ways
    // of saving be tried without running the tool again.
    CDlgProcessingReport viewer(reports.front(), Path("x.csv"));
    zr::ZrUiScript::PushFileAnswer(Path("plain"));
    EXPECT_TRUE(viewer.OnSave());
    EXPECT_TRUE(QFileInfo::exists(Path("plain.csv")));
    EXPECT_TRUE(viewer.SaveTo(Path("report.txt")));
    QFile text(Path("report.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    EXPECT_TRUE(bytes.startsWith(reports.front().title.toUtf8()));
    EXPECT_FALSE(bytes.contains("\n# ")); // text, not CSV
    // A cancelled file dialog saves nothing; a folder that does not exist is told.
    zr::ZrUiScript::PushFileAnswer(QString());
    EXPECT_FALSE(viewer.OnSave());
    // Drops the earlier messages, so the single one counted below can only come from the failed
    // save.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(viewer.SaveTo(Path("no/such/folder/r.csv")));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

// Looks at the table through its model, with 100000 rows, and checks the last row as well as the
// null shown in row 5.
TEST_F(QualityControlRun, ReportWindowOpensALargeReport)
{
    QcReport big;
    big.title = QStringLiteral("Big");
    big.notes << QStringLiteral("one") << QStringLiteral("two");
    big.columns = {QStringLiteral("Line"), QStringLiteral("Value")};
    // Row i holds i / 2, so the last row shows 49999.5. Row 5 is null instead and must appear as a
    // star, not as the number that stands for null.
    for (int i = 0; i < 100000; ++i)
        big.AddRow({QStringLiteral("L%1").arg(i), i == 5 ? N : 0.5 * i});
    CDlgProcessingReport viewer(big, QStringLiteral("big.csv"));
    QAbstractItemModel* model = viewer.Table()->model();
    ASSERT_EQ(model->rowCount(), 100000);
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->data(model->index(99999, 0)).toString(), QStringLiteral("L99999"));
    EXPECT_EQ(model->data(model->index(99999, 1)).toString(), QStringLiteral("49999.5"));
    EXPECT_EQ(model->data(model->index(5, 1)).toString(), QStringLiteral("*"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    EXPECT_EQ(viewer.NotesLabel()->text(), QStringLiteral("one\ntwo"));
    // Unscripted and unattended, the window is not shown and nothing is saved.
    zr::ZrModalDialog::SetRunner({});
    EXPECT_EQ(ShowProcessingReport(big, QStringLiteral("big.csv"), nullptr), 0);
}

// A cancel in the progress, a failing kernel and a cancelled dialog leave the
// database bit for bit as it was, the user's earlier edit kept.
TEST_F(QualityControlRun, CancelAndFailureLeaveTheDatabaseAsItWas)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // An edit made before the snapshot, standing for the user's own unsaved work. Undoing a failed
    // job must go back to this value, not to the one the database was opened with.
    db.GetLine(2)->GetChannel(db.GetChannelIndex(QStringLiteral("Mag")))->SetValue(4, 12345.5);
    const auto before = Snapshot(db);
    const QStringList names = Names(db);
    // Run after each of the attempts below. The channel is looked up again by name instead of
    // being kept, and the names are compared as well, so an output column left behind is noticed.
    const auto unchanged = [&] {
        EXPECT_TRUE(Snapshot(db) == before);
        EXPECT_EQ(Names(db), names);
        EXPECT_EQ(db.GetLine(2)->GetChannel(db.GetChannelIndex(QStringLiteral("Mag")))->GetValue(4), 12345.5);
        EXPECT_TRUE(reports.empty());
    };

    // The dialog cancelled.
    SetQcAnswer([](QcParams&) { return false; });
    ProcCall call = CallOf(w, "MagneticYawpDialog");
    EXPECT_EQ(ProcessingRegistry::Resolve(*call.function)(call), -1);
    unchanged();

    // Cancel pressed in the progress of a noise and of a flag job.
    for (const char* function : {"MagneticYawpDialog", "MSPic"}) {
        SCOPED_TRACE(function);
        const ProcessingFunction& f = *ProcessingRegistry::FindFunction(function);
        const QcTool tool = QcToolOf(QString::fromUtf8(function));
        QcParams p = ProposedQcParams(db, f);
        p.input = QStringLiteral("Mag");
        p.output = QStringLiteral("Mag_Out");
        p.scope = zrtool::kAllLines;
        // The proposal picks the time and date columns out of the survey by itself. The flag job
        // uses them as they are.
        EXPECT_EQ(p.timeColumn, QStringLiteral("Time"));
        EXPECT_EQ(p.dateColumn, QStringLiteral("Date"));
        auto report = std::make_shared<QcReport>();
        auto totals = std::make_shared<QcTotals>();
        QString error;
        LineJob job = MakeQcJob(db, tool, p, zrtool::LinesOfScope(db, p.scope), "QC", report, totals, &error);
        // A job without a kernel means that the parameters were refused, and the text in error
        // then explains the failure.
        ASSERT_TRUE(job.kernel) << error.toStdString();
        int polls = 0;
        job.onPoll = [&](CDlgProgressVastel& progress) {
            // Presses Cancel at the first poll only. Later polls, if they come, find it already
            // pressed.
            if (++polls == 1)
                progress.OnCancel();
        };
        ProcCall c = CallOf(w, function);
        EXPECT_EQ(RunLineJob(c, job), LineJobResult::Cancelled);
        unchanged();
    }

    // A window the kernel refuses fails on the first line: told, nothing kept.
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(RunQc(w, "GravityStaticDialog",
                    [](QcParams& p) {
                        p.input = QStringLiteral("Mag");
                        p.method = kQcLinearFit;
                        // The dialog refuses an even window, but the scripted answer takes the
                        // dialog's place, so the 4 gets as far as the kernel and the job fails
                        // while running.
                        p.window = 4;
                    }),
              -1);
    unchanged();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

// Bad input gets a message naming it and changes nothing.
TEST_F(QualityControlRun, BadInputIsToldAndChangesNothing)
{
    // The first line's times fall from 10 to 9 at the second sample, while those of the second
    // line rise throughout. Only the first can be the one complained about.
    std::vector<double> x{0, 10, 20}, time{10.0, 9.0, 11.0}, mag{1, 2, 3};
    std::vector<double> time2{10.5, 10.6, 10.7};
    CChildFrame* w = OpenBuilt({"X", "Time", "Mag"}, {{x, time, mag}, {x, time2, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // X and Y are left unset on purpose in this database, which is what the yaw and density cases
    // need to be refused.
    const auto before = Snapshot(db);
    const QStringList names = Names(db);
    const QString line100 = db.GetLineFullName(0);
    struct Case {
        const char* function;
        std::function<void(QcParams&)> set;
        // A piece of text the message must contain, compared without regard to case.
        QString told;
    };
    const Case cases[] = {
        {"MagneticYawpDialog", [](QcParams& p) { p.input = QStringLiteral("Nope"); }, QStringLiteral("\"Nope\"")},
        {"MagneticAccordDialog",
         [](QcParams& p) {
             p.input = QStringLiteral("Mag");
             p.input2 = QStringLiteral("Gone");
         },
         QStringLiteral("\"Gone\"")},
        {"AeromagDeviceStaticYawDistanceDlg", [](QcParams&) {}, QStringLiteral("X and Y")},
        {"AeromagDensityStatisticsDlg", [](QcParams&) {}, QStringLiteral("X and Y")},
        {"AeromagDeviceStaticFlyAltDlg", [](QcParams& p) { p.altitude.clear(); }, QStringLiteral("choose the column")},
        {"MSPic",
         [](QcParams& p) {
             p.input = QStringLiteral("Mag");
             p.timeColumn = QStringLiteral("Time");
             // With no date column there is nothing to explain a falling clock time, so the step
             // from 10 to 9 counts as going back.
             p.dateColumn.clear();
             p.scope = zrtool::kAllLines;
         },
         QStringLiteral("times go back")},
        {"MSPic",
         [](QcParams& p) {
             p.input = QStringLiteral("Mag");
             p.timeColumn = QStringLiteral("Time");
             p.dateColumn.clear();
             // Neither a date column nor a survey date is given, so the readings cannot be placed
             // on a day.
             p.surveyDate = N;
         },
         QStringLiteral("survey date")},
        {"AeromagFlyDurationDlg", [](QcParams& p) { p.timeColumn.clear(); }, QStringLiteral("time column")},
        {"MagneticYawpDialog",
         [](QcParams& p) {
             p.input = QStringLiteral("Mag");
             p.scope = zrtool::kSelectedLines;
         },
         QStringLiteral("no line")},
    };
    // Nothing is selected any more, which leaves the last case, the one working on selected lines,
    // without a line.
    db.SelectLine(0, false);
    db.SelectLine(1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        zr::ZrUiScript::ClearRecords();
        reports.clear();
        EXPECT_EQ(RunQc(w, c.function, c.set), -1);
        // Exactly one message for each refusal: silence would leave the user guessing, and a
        // second box would repeat the complaint.
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(c.told, Qt::CaseInsensitive))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(Snapshot(db) == before);
        EXPECT_EQ(Names(db), names);
    }
    // The line whose times go back is named.
    zr::ZrUiScript::ClearRecords();
    db.SelectLine(0, true);
    // Runs the case of the falling times again by its position in the table, so a case added in
    // front of it would shift the index.
    EXPECT_EQ(RunQc(w, "MSPic", cases[5].set), -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(line100));
}

// The dialog of each family shows its tool's rows, refuses wrong entries
// naming them, and hands back what it shows.
TEST_F(QualityControlRun, DialogRowsChecksAndParams)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Builds the dialog from the registry entry and the proposed parameters, much as a user would
    // first see it. Each block owns its own, so changes made in one do not reach the next.
    const auto dialogOf = [&](const char* function) {
        const ProcessingFunction* f = ProcessingRegistry::FindFunction(function);
        return std::make_unique<CDlgQualityControl>(&db, QcToolOf(QString::fromUtf8(function)), QcWritesColumn(*f),
                                                    ProposedQcParams(db, *f));
    };
    {
        auto d = dialogOf("GravityDynamicDialog");
        EXPECT_EQ(d->AbscissaCombo()->currentText(), QStringLiteral("Time")); // moving: against time
        EXPECT_TRUE(d->HasRow(d->MethodCombo()));
        EXPECT_TRUE(d->HasRow(d->WindowSpin())); // a running straight line by default
        EXPECT_TRUE(d->HasRow(d->OutputEdit()));
        EXPECT_FALSE(d->HasRow(d->Input2Combo()));
        // The method constant doubles as the index in the combo box, so the entries have to stay
        // in the order of the constants. Choosing the fourth difference takes the window row away.
        d->MethodCombo()->setCurrentIndex(kQcFourthDifference);
        EXPECT_FALSE(d->HasRow(d->WindowSpin()));
        EXPECT_EQ(d->OutputEdit()->text(), d->InputCombo()->currentText() + QStringLiteral("_Noise"));
        d->InputCombo()->setCurrentIndex(d->InputCombo()->findText(QStringLiteral("Sensor[2]")));
        // The proposed output name follows the input, so picking another column renames it along.
        EXPECT_EQ(d->OutputEdit()->text(), QStringLiteral("Sensor[2]_Noise"));
    }
    {
        auto d = dialogOf("AeromagMSPicDlg");
        EXPECT_TRUE(d->HasRow(d->ChordEdit()));
        EXPECT_TRUE(d->HasRow(d->TimeCombo()));
        EXPECT_EQ(d->DateCombo()->currentText(), QStringLiteral("Date"));
        EXPECT_FALSE(d->HasRow(d->SurveyDateEdit())); // the date column gives the day
        // Entry 0 stands for no column. The survey date row then appears, since the day has to
        // come from somewhere, and Params gives back an empty column name.
        d->DateCombo()->setCurrentIndex(0);
        EXPECT_TRUE(d->HasRow(d->SurveyDateEdit()));
        d->SurveyDateEdit()->setDate(QDate(2021, 3, 4));
        EXPECT_EQ(d->Params().surveyDate, QcDate(2021, 3, 4));
        EXPECT_TRUE(d->Params().dateColumn.isEmpty());
    }
    {
        auto d = dialogOf("AeromagDensityStatisticsDlg");
        // Density is worked out from the line positions alone, so there is no input to choose and
        // no column to name, but the lines can still be picked.
        EXPECT_FALSE(d->HasRow(d->InputCombo()));
        EXPECT_FALSE(d->HasRow(d->OutputEdit()));
        EXPECT_TRUE(d->HasRow(d->ScopeCombo()));
    }

    struct Case {
        const char* function;
        // Breaks one entry of a dialog whose proposed values are otherwise kept, so the complaint
        // can be traced to that entry.
        std::function<void(CDlgQualityControl&)> spoil;
        const char* told;
    };
    // Covers text that is no number, values out of range and pairs that clash. A chord length of 0
    // is refused although a limit of 0 is allowed, and an output name of blanks counts as empty.
    const Case cases[] = {
        {"MagneticAccordDialog",
         [](CDlgQualityControl& d) { d.Input2Combo()->setCurrentIndex(d.InputCombo()->currentIndex()); },
         "different columns"},
        {"GravityStaticDialog", [](CDlgQualityControl& d) { d.WindowSpin()->setValue(6); }, "odd"},
        {"MSPic", [](CDlgQualityControl& d) { d.ChordEdit()->setText("long"); }, "chord length"},
        {"MSPic", [](CDlgQualityControl& d) { d.ChordEdit()->setText("0"); }, "chord length"},
        {"AeromagMSPicDlg", [](CDlgQualityControl& d) { d.RateLimitEdit()->setText("-1"); }, "rate limit"},
        {"AeromagDeviceStaticFlyAltDlg",
         [](CDlgQualityControl& d) {
             d.LowEdit()->setText("120");
             d.HighEdit()->setText("80");
         },
         "highest altitude"},
        {"AeromagDeviceStaticYawDistanceDlg", [](CDlgQualityControl& d) { d.YawLimitEdit()->setText("x"); }, "yaw limit"},
        {"MarineMagneticYawpDialog", [](CDlgQualityControl& d) { d.OutputEdit()->setText(" "); }, "output column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        zr::ZrUiScript::ClearRecords();
        auto d = dialogOf(c.function);
        c.spoil(*d);
        EXPECT_FALSE(d->OnOK());
        // A refused OK must not close the dialog as accepted, or the tool would run with the wrong
        // entry.
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told), Qt::CaseInsensitive))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }

    // Through the function: the dialog's OK runs the tool; the inputs are
    // remembered for the next open.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgQualityControl*>(&d);
        ASSERT_NE(dlg, nullptr);
        dlg->InputCombo()->setCurrentIndex(dlg->InputCombo()->findText(QStringLiteral("Sensor[3]")));
        dlg->ScopeCombo()->setCurrentIndex(zrtool::kCurrentLine);
        dlg->OnOK();
    });
    ProcCall call = CallOf(w, "MagneticYawpDialog");
    EXPECT_EQ(ProcessingRegistry::Resolve(*call.function)(call), 0);
    EXPECT_GE(db.GetChannelIndex(QStringLiteral("Sensor[3]_Noise")), 0);
    // Asking for a proposal after the run gives the inputs just used, both the column and the
    // scope, in place of the defaults.
    const QcParams again = ProposedQcParams(db, *call.function);
    EXPECT_EQ(again.input, QStringLiteral("Sensor[3]"));
    EXPECT_EQ(again.scope, zrtool::kCurrentLine);
}

} // namespace
