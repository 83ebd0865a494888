// The sensor and position corrections run through their registry functions
// on databases in windows: lag, the heading correction file and its use,
// towfish and two-sensor positions, the gradient; their dialog's rows and
// checks; refusals that leave the database as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <functional>
#include <memory>

#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/sensor/CDlgSensorCorrection.h"
#include "processing/dialogs/sensor/SensorCorrectionDialogs.h"
#include "processing/dialogs/sensor/SensorJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// Runs a correction with a callback in place of the user's entries and leaves its files in the
// folder of the base fixture. The tests that need the real dialog build it themselves or let the
// registry function open it.
class SensorCorrectionRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        // The installed callback may refer to locals of the finished test, so it is dropped before
        // the base fixture is taken down.
        SetSensorAnswer({});
        ProfileFilterFrame::TearDown();
    }

    // Gives -2 for a function name that is not registered, otherwise the function's own result:
    // the tests expect 0 for a finished run and -1 for a refused or cancelled one.
    int RunSensor(CChildFrame* w, const char* function, const std::function<void(SensorParams&)>& set)
    {
        // The callback is copied into the answer because the answer stays installed after this
        // call returns.
        SetSensorAnswer([set](SensorParams& p) {
            set(p);
            // True lets the run go on with the entries as set has left them.
            return true;
        });
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }

    // An absolute path does not depend on the working directory, and it can be compared with the
    // path that a message or a remembered entry shows.
    QString Path(const char* name) const { return QFileInfo(folder + QString::fromUtf8(name)).absoluteFilePath(); }
};

// Index of the largest value that is not null. The first of equal values wins. An empty or
// all-null column also gives 0, so a caller must check the size and the value as well.
std::size_t SensorRunPeak(const std::vector<double>& v)
{
    std::size_t best = 0;
    // A null at the front would otherwise stay as the best value so far, so the first real value
    // replaces it whatever its size.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != N && (v[best] == N || v[i] > v[best]))
            best = i;
    return best;
}

// A line of 40 readings, 1 s apart, with a bump at reading 20.
TEST_F(SensorCorrectionRun, LagInSecondsAndInFiducialsMovesTheBumpBack)
{
    std::vector<double> time, mag, fid;
    for (int i = 0; i < 40; ++i) {
        // The time column holds decimal hours, so one second is 1/3600. Fid rises by 1 on the same
        // rows, which lets the two lag units be compared on one line.
        time.push_back(10.0 + i / 3600.0);
        fid.push_back(500 + i);
        mag.push_back(i == 20 ? 60.0 : (i == 19 || i == 21 ? 55.0 : 50.0));
    }
    CChildFrame* w = OpenBuilt({"Time", "Fid", "Mag"}, {{time, fid, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    SensorParams proposed;
    // This run serves to see what is proposed. The input is left alone, so the time column itself
    // is lagged into Time_Lag, which is deleted before the real runs.
    ASSERT_EQ(RunSensor(w, "MarineLagCorDlg",
                        [&](SensorParams& p) {
                            proposed = p;
                            p.timeColumn = QStringLiteral("Time");
                            p.lag = 3;
                        }),
              0);
    EXPECT_FALSE(proposed.lagInFiducials);
    EXPECT_EQ(proposed.input, QStringLiteral("Time")); // the first data column; the test picks Mag below
    db.DeleteChannel(db.GetChannelIndex(QStringLiteral("Time_Lag")));

    ASSERT_EQ(RunSensor(w, "MarineLagCorDlg",
                        [&](SensorParams& p) {
                            p.input = QStringLiteral("Mag");
                            p.timeColumn = QStringLiteral("Time");
                            p.lag = 3;
                        }),
              0);
    // No output name was set, yet the column is Mag_Lag: the default name follows the input chosen
    // in the callback and not the one first proposed.
    std::vector<double> out = Column(db, 0, QStringLiteral("Mag_Lag"));
    ASSERT_EQ(out.size(), 40u);
    // With a lag of 3 s, each row takes the value read 3 s later, so the bump moves from row 20 to
    // row 17. The last row has no reading 3 s on and becomes null.
    EXPECT_EQ(SensorRunPeak(out), 17u);
    EXPECT_NEAR(out[17], 60.0, 1e-6);
    EXPECT_EQ(out[39], N);

    // Airborne work counts in fiducials: 1.5 fiducials interpolates.
    ASSERT_EQ(RunSensor(w, "AeromagLagCorDlg",
                        [&](SensorParams& p) {
                            proposed = p;
                            p.input = QStringLiteral("Mag");
                            p.timeColumn = QStringLiteral("Fid");
                            p.lag = 1.5;
                            p.output[0] = QStringLiteral("Mag_Fid");
                        }),
              0);
    // The airborne function starts in fiducials with a lag of 3, where the marine one above starts
    // in seconds.
    EXPECT_TRUE(proposed.lagInFiducials);
    EXPECT_EQ(proposed.lag, 3.0);
    out = Column(db, 0, QStringLiteral("Mag_Fid"));
    // Row 18 takes the value at 19.5, halfway between 55 and 60, and row 19 the value at 20.5,
    // halfway between 60 and 55. Both give 57.5.
    EXPECT_NEAR(out[18], 57.5, 1e-9);
    EXPECT_NEAR(out[19], 57.5, 1e-9);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

// A line running past midnight keeps its order by the date column; without
// one the time runs backwards and the run is refused, nothing written.
TEST_F(SensorCorrectionRun, LagAcrossMidnightNeedsTheDate)
{
    double day1 = 0, day2 = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2023, 2, 28, day1));
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2023, 3, 1, day2));
    std::vector<double> date, time, mag;
    for (int i = 0; i < 20; ++i) {
        // The line starts ten seconds before midnight, so row 10 is exactly 0 hours on the second
        // day. The remainder below makes the time column fall back there.
        const double seconds = 86400.0 - 10 + i;
        date.push_back(seconds < 86400 ? day1 : day2);
        time.push_back(std::fmod(seconds, 86400.0) / 3600.0);
        mag.push_back(100.0 + i);
    }
    CChildFrame* w = OpenBuilt({"Date", "Time", "Mag"}, {{date, time, mag}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const int columns = db.GetChannelCount();
    // The message count below must cover this run only.
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(RunSensor(w, "MagneticCorLagDialog",
                        [&](SensorParams& p) {
                            p.input = QStringLiteral("Mag");
                            p.timeColumn = QStringLiteral("Time");
                            // The table does have a date column, so the entry is emptied by hand
                            // to bring about the case without a date.
                            p.dateColumn.clear();
                            p.lag = 2;
                        }),
              -1);
    // The number of columns shows that the refusal came before the output column was added.
    EXPECT_EQ(db.GetChannelCount(), columns);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("date column")));

    ASSERT_EQ(RunSensor(w, "MagneticCorLagDialog",
                        [&](SensorParams& p) {
                            p.input = QStringLiteral("Mag");
                            p.timeColumn = QStringLiteral("Time");
                            p.dateColumn = QStringLiteral("Date");
                            p.lag = 2;
                        }),
              0);
    // Row 9, one second before midnight, takes the value of row 11, one second after it: 111 = 102
    // + 9. The loop ends at 18 because the last two rows have no reading two seconds later.
    const std::vector<double> out = Column(db, 0, QStringLiteral("Mag_Lag"));
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(out[i], 102.0 + i, 1e-6) << i;
}

// A cloverleaf flown north, east, south and west, one line each, read by a
// sensor 1, -1, 2 and -2 nT off on them: the file holds those offsets and
// the heading correction removes them.
TEST_F(SensorCorrectionRun, CloverleafFileThenHeadingCorrectionRemovesTheOffsets)
{
    // The offsets add up to 0. A part common to all four lines could not be told from the field
    // itself, so only with this sum can the file be compared with them directly.
    const double offsets[4] = {1, -1, 2, -2};
    // Unit steps in x and y for north, east, south and west. The order gives headings of 0, 90,
    // 180 and 270 degrees, which is also the order of the table read back.
    const double dirs[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    std::vector<LineData> lines;
    for (int p = 0; p < 4; ++p) {
        std::vector<double> x, y, mag;
        // The middle reading of each line lies at (5000, 8000), so all four lines cross in one
        // point, where they differ only by their offsets.
        for (int i = -20; i <= 20; ++i) {
            x.push_back(5000 + 5.0 * i * dirs[p][0]);
            y.push_back(8000 + 5.0 * i * dirs[p][1]);
            // The field rises 0.05 nT per metre to the east, so the lines do not agree by being
            // flat. The east line ends at x = 5100 with 52000 + 5 - 1 = 52004.
            mag.push_back(52000 + 0.05 * (x.back() - 5000) + offsets[p]);
        }
        lines.push_back({x, y, mag});
    }
    CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, lines);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Headings are worked out from positions, so the database has to know which columns are X and
    // Y before the run.
    db.SetXIndex(0);
    db.SetYIndex(1);
    const QString file = Path("cloverleaf.txt");
    ASSERT_EQ(RunSensor(w, "MarineCalDirectionCorFileDlg",
                        [&](SensorParams& p) {
                            // Mag is proposed although it is the third column, after the two that
                            // were set as positions.
                            EXPECT_EQ(p.input, QStringLiteral("Mag"));
                            p.file = file;
                            // The four headings lie on four lines, so the run has to take them all
                            // together.
                            p.scope = zrtool::kAllLines;
                        }),
              0);
    HeadingTable table;
    QString error;
    // Reading the file back with the library's own reader checks the written form as well as the
    // numbers.
    ASSERT_TRUE(ReadHeadingTableFile(file, table, &error)) << error.toStdString();
    ASSERT_EQ(table.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(table[k].heading, 90.0 * k, 1e-9);
        EXPECT_NEAR(table[k].correction, offsets[k], 1e-9);
    }
    // The run said where the file went.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(file));

    ASSERT_EQ(RunSensor(w, "MarineHeadCorDlg",
                        [&](SensorParams& p) {
                            EXPECT_EQ(p.file, file); // remembered from the database's folder
                            p.file = file;
                            p.scope = zrtool::kAllLines;
                        }),
              0);
    // The table's correction is subtracted: the south line reads 52002 at x = 5000 and must come
    // out as 52000. Only the true rise to the east may remain.
    for (int l = 0; l < 4; ++l) {
        const std::vector<double> x = Column(db, l, QStringLiteral("X"));
        const std::vector<double> out = Column(db, l, QStringLiteral("Mag_Head"));
        ASSERT_EQ(out.size(), x.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], 52000 + 0.05 * (x[i] - 5000), 1e-6) << l << " " << i;
    }
}

TEST_F(SensorCorrectionRun, DamagedOrMissingHeadingFileIsRefusedAndNothingChanges)
{
    CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, {{{0, 10, 20}, {0, 0, 0}, {1, 2, 3}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    const QString bad = Path("damaged.txt");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# heading,correction\r\n0,1\r\n90,one\r\n");
    f.close();
    // Each case pairs a file with the text the user must be told: the line of the damage, or the
    // name of the file that is not there.
    struct Case {
        QString file;
        const char* told;
    } cases[] = {{bad, "line 3"}, {Path("absent.txt"), "absent.txt"}};
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        EXPECT_EQ(RunSensor(w, "AeromagHeadCorDlg", [&](SensorParams& p) { p.file = c.file; }), -1);
        EXPECT_EQ(db.GetChannelIndex(QStringLiteral("Mag_Head")), -1);
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told)))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }
    // A cloverleaf that is one straight line gives no file and keeps an old one.
    zr::ZrUiScript::ClearRecords();
    // All three points lie on y = 0, so there are no crossing headings to compare. The existing
    // file is given as the target, to show that the refusal comes before it is overwritten.
    EXPECT_EQ(RunSensor(w, "HumanMadeCalDirCorFileDlg", [&](SensorParams& p) { p.file = bad; }), -1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("90,one"));
}

TEST_F(SensorCorrectionRun, TowfishTwoSensorsAndGradient)
{
    // A straight track to the east with a reading every 10 m makes each expected position easy to
    // work out: behind is a smaller x, left is a larger y.
    std::vector<double> x, y;
    for (int i = 0; i < 60; ++i) {
        x.push_back(300000.0 + 10.0 * i);
        y.push_back(4100000.0);
    }
    // Later: two sensors 1 m apart across an eastward track over a field
    // rising 2.5 nT/m to the north.
    CChildFrame* w = OpenBuilt({"X", "Y"}, {{x, y}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    SensorParams proposed;
    ASSERT_EQ(RunSensor(w, "MarineTowFishDlg",
                        [&](SensorParams& p) {
                            proposed = p;
                            p.layback = 200;
                        }),
              0);
    EXPECT_EQ(proposed.output[0], QStringLiteral("X_Fish"));
    EXPECT_EQ(proposed.output[1], QStringLiteral("Y_Fish"));
    std::vector<double> fx = Column(db, 0, QStringLiteral("X_Fish")), fy = Column(db, 0, QStringLiteral("Y_Fish"));
    // The fish is 200 m behind, which is 20 readings. The first 20 rows have no track that far
    // back, yet they must give x - 200 too, so the track is carried on backwards in a straight
    // line.
    for (int i = 0; i < 60; ++i) {
        EXPECT_NEAR(fx[i], x[i] - 200, 1e-6) << i;
        EXPECT_NEAR(fy[i], y[i], 1e-6) << i;
    }

    // The callback only records the proposal, so the positions below come from the default
    // offsets.
    ASSERT_EQ(RunSensor(w, "HumanMadeDoubleProbeDlg",
                        [&](SensorParams& p) {
                            proposed = p;
                        }),
              0);
    EXPECT_EQ(proposed.across[0], -0.5);
    EXPECT_EQ(proposed.across[1], 0.5);
    const std::vector<double> y1 = Column(db, 0, QStringLiteral("Y_S1")), y2 = Column(db, 0, QStringLiteral("Y_S2"));
    const std::vector<double> x1 = Column(db, 0, QStringLiteral("X_S1"));
    // On an eastward track, left is north. An offset of -0.5 across therefore puts the first
    // sensor at y + 0.5 and the second at y - 0.5, while x stays as it is.
    for (int i = 0; i < 60; ++i) {
        EXPECT_NEAR(y1[i], y[i] + 0.5, 1e-6);
        EXPECT_NEAR(y2[i], y[i] - 0.5, 1e-6);
        EXPECT_NEAR(x1[i], x[i], 1e-6);
    }

    // The field at each sensor's position, then its gradient.
    const int a = db.AddChannel(QStringLiteral("MagA"), ZR_STYLE_NUMERIC);
    const int b = db.AddChannel(QStringLiteral("MagB"), ZR_STYLE_NUMERIC);
    // The unit of the gradient is built from the unit of its input, so nT must be set for the
    // result to be in nT/m.
    db.SetChannelUnit(a, QStringLiteral("nT"));
    db.SetChannelUnit(b, QStringLiteral("nT"));
    std::vector<double> fa, fb;
    for (int i = 0; i < 60; ++i) {
        // The first sensor reads 47000 + 2.5 × 0.5 = 47001.25 and the second 46998.75. Their
        // difference of 2.5 nT over 1 m gives back the slope of the field.
        fa.push_back(47000 + 2.5 * (y1[i] - 4100000.0));
        fb.push_back(47000 + 2.5 * (y2[i] - 4100000.0));
    }
    db.GetLine(0)->GetChannel(a)->SetChannelData(fa.data(), 60);
    db.GetLine(0)->GetChannel(b)->SetChannelData(fb.data(), 60);
    // Here the entries are copied after the two inputs are set. The separation is not touched by
    // the callback, so the value checked below is still the proposed one.
    ASSERT_EQ(RunSensor(w, "HumanMadeGradientDlg",
                        [&](SensorParams& p) {
                            p.input = QStringLiteral("MagA");
                            p.input2 = QStringLiteral("MagB");
                            proposed = p;
                        }),
              0);
    EXPECT_EQ(proposed.separation, 1.0);
    const std::vector<double> grad = Column(db, 0, QStringLiteral("MagA_Grad"));
    ASSERT_EQ(grad.size(), 60u);
    for (double g : grad)
        EXPECT_NEAR(g, 2.5, 1e-6);
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("MagA_Grad")), head));
    EXPECT_EQ(head.unit, QStringLiteral("nT/m"));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

// The columns are numeric but none is set as a position. Each tool that needs a track must refuse,
// say so once and leave the two columns as they are.
TEST_F(SensorCorrectionRun, PositionsNeedXAndY)
{
    CChildFrame* w = OpenBuilt({"A", "B"}, {{{1, 2, 3}, {4, 5, 6}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    for (const char* function : {"MarineTowFishDlg", "MarineDoubleProbeDlg", "MagneticCorHeadDialog"}) {
        SCOPED_TRACE(function);
        zr::ZrUiScript::ClearRecords();
        EXPECT_EQ(RunSensor(w, function, [](SensorParams&) {}), -1);
        EXPECT_EQ(db.GetChannelCount(), 2);
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("X and Y")));
    }
}

// Builds the dialog for one function of each kind and compares the rows it has with a table, in
// both languages, so that a row added for one tool does not turn up in another.
TEST_F(SensorCorrectionRun, EachToolShowsItsOwnRowsInBothLanguages)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Each flag tells whether the row for that entry belongs to the tool; outputs is the number of
    // output names, filled from the first on. A towfish has 2, for one position, and two sensors
    // have 4.
    struct Case {
        const char* function;
        bool input2, lag, file, merge, layback, offsets, smooth, separation;
        int outputs;
    };
    const Case cases[] = {
        {"MagneticCorLagDialog", false, true, false, false, false, false, false, false, 1},
        {"MarineCalDirectionCorFileDlg", false, false, true, true, false, false, false, false, 0},
        {"AeromagHeadCorDlg", false, false, true, false, false, false, false, false, 1},
        {"MarineTowFishDlg", false, false, false, false, true, false, true, false, 2},
        {"MarineDoubleProbeDlg", false, false, false, false, false, true, true, false, 4},
        {"HumanMadeGradientDlg", true, false, false, false, false, false, false, true, 1},
    };
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.function);
            const ProcessingFunction* f = ProcessingRegistry::FindFunction(c.function);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->kernel, Kernel::SensorCorrections);
            CDlgSensorCorrection d(&db, SensorToolOf(QString::fromUtf8(c.function)), ProposedSensorParams(db, *f));
            EXPECT_FALSE(d.windowTitle().isEmpty());
            EXPECT_EQ(d.HasRow(d.Input2Combo()), c.input2);
            EXPECT_EQ(d.HasRow(d.LagEdit()), c.lag);
            // The time column belongs to the lag, so its row must come and go with the lag row.
            EXPECT_EQ(d.HasRow(d.TimeCombo()), c.lag);
            EXPECT_EQ(d.HasRow(d.FileEdit()), c.file);
            EXPECT_EQ(d.HasRow(d.MergeEdit()), c.merge);
            EXPECT_EQ(d.HasRow(d.LaybackEdit()), c.layback);
            // One offset field stands for the whole group here.
            EXPECT_EQ(d.HasRow(d.OffsetEdit(1, true)), c.offsets);
            EXPECT_EQ(d.HasRow(d.SmoothSpin()), c.smooth);
            EXPECT_EQ(d.HasRow(d.SeparationEdit()), c.separation);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(d.HasRow(d.OutputEdit(k)), k < c.outputs) << k;
                if (k < c.outputs) {
                    // A row without a label would give a null pointer, so this stops the test
                    // before the label's text is read.
                    ASSERT_NE(d.RowLabel(d.OutputEdit(k)), nullptr);
                    EXPECT_FALSE(d.RowLabel(d.OutputEdit(k))->text().isEmpty());
                }
            }
            EXPECT_GE(d.minimumWidth(), 460);
        }
    }
    // The loop ends in language 0, and the setting is not tied to a dialog, so 1 is set again
    // before the next dialog is built.
    zr::SetLanguage(1);
    // The survey's time column is proposed for a lag in seconds.
    const ProcessingFunction* lag = ProcessingRegistry::FindFunction("MagneticCorLagDialog");
    CDlgSensorCorrection d(&db, SensorTool::Lag, ProposedSensorParams(db, *lag));
    EXPECT_EQ(d.TimeCombo()->currentText(), QStringLiteral("Time"));
    EXPECT_EQ(d.InputCombo()->currentText(), QStringLiteral("Mag"));
    EXPECT_EQ(d.OutputEdit(0)->text(), QStringLiteral("Mag_Lag"));
    // Switching to fiducials offers the sample number and hides the date.
    d.LagUnitCombo()->setCurrentIndex(1);
    // The first entry of the list stands for the sample number and not for a column, which is why
    // Params gives an empty column name for it below.
    EXPECT_EQ(d.TimeCombo()->currentIndex(), 0);
    EXPECT_FALSE(d.HasRow(d.DateCombo()));
    EXPECT_TRUE(d.Params().timeColumn.isEmpty());
}

// Each case starts from the proposed entries and spoils one of them, so the message can be put
// down to that entry. The second part goes through the registry function with the dialog open,
// once cancelled and once accepted.
TEST_F(SensorCorrectionRun, OkRefusesWrongEntriesAndCancelChangesNothing)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    struct Case {
        const char* function;
        // Changes the dialog as a user would, just before OK is pressed.
        std::function<void(CDlgSensorCorrection&)> spoil;
        const char* told;
    };
    // Some cases sit at the edge of a rule: a file name of one blank counts as empty, and x_s1
    // clashes with the proposed X_S1 because names are compared without regard to case.
    const Case cases[] = {
        {"MarineLagCorDlg", [](CDlgSensorCorrection& d) { d.LagEdit()->setText("late"); }, "lag"},
        {"MarineGradientDlg",
         [](CDlgSensorCorrection& d) {
             // The second column is set to a different one first; otherwise the check for equal
             // columns could answer in place of the check for a zero separation.
             d.Input2Combo()->setCurrentIndex(d.Input2Combo()->findText(QStringLiteral("Sensor[1]")));
             d.SeparationEdit()->setText("0");
         },
         "must not be 0"},
        {"MarineGradientDlg",
         [](CDlgSensorCorrection& d) { d.Input2Combo()->setCurrentIndex(d.InputCombo()->currentIndex()); },
         "different columns"},
        {"MarineHeadCorDlg", [](CDlgSensorCorrection& d) { d.FileEdit()->setText(" "); }, "heading correction file"},
        {"MarineCalDirectionCorFileDlg", [](CDlgSensorCorrection& d) { d.MergeEdit()->setText("120"); }, "0 to 90"},
        {"MarineDoubleProbeDlg", [](CDlgSensorCorrection& d) { d.OutputEdit(2)->setText("x_s1"); }, "different names"},
        {"MarineTowFishDlg", [](CDlgSensorCorrection& d) { d.LaybackEdit()->setText(""); }, "layback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        zr::ZrUiScript::ClearRecords();
        const ProcessingFunction* f = ProcessingRegistry::FindFunction(c.function);
        CDlgSensorCorrection d(&db, SensorToolOf(QString::fromUtf8(c.function)), ProposedSensorParams(db, *f));
        c.spoil(d);
        EXPECT_FALSE(d.OnOK());
        // A refused OK must also leave the dialog unaccepted, since whoever opened it goes by that
        // result.
        EXPECT_NE(d.result(), int(QDialog::Accepted));
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        // The case is ignored because a word such as lag may begin the message with a capital.
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QString::fromUtf8(c.told), Qt::CaseInsensitive))
            << zr::ZrUiScript::ShownMessages().front().toStdString();
    }

    const int columns = db.GetChannelCount();
    ProcCall call = CallOf(w, "MagneticCorLagDialog");
    // No answer is set in this test, so the function opens its real dialog and the runner acts on
    // it in place of the user. Rejecting it must give -1 and add no column.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) { d.reject(); });
    EXPECT_EQ(ProcessingRegistry::Resolve(*call.function)(call), -1);
    EXPECT_EQ(db.GetChannelCount(), columns);
    // The same call is used again after the cancel, which shows that a cancelled dialog does not
    // get in the way of the next run.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgSensorCorrection*>(&d);
        // The runner gets a plain QDialog, so the cast also checks that the function opened the
        // sensor correction dialog. A failure here leaves only the runner, and the checks after it
        // still take place.
        ASSERT_NE(dlg, nullptr);
        dlg->LagEdit()->setText("0.5");
        dlg->ScopeCombo()->setCurrentIndex(zrtool::kCurrentLine);
        dlg->OnOK();
    });
    EXPECT_EQ(ProcessingRegistry::Resolve(*call.function)(call), 0);
    EXPECT_GE(db.GetChannelIndex(QStringLiteral("Mag_Lag")), 0);
}

} // namespace
