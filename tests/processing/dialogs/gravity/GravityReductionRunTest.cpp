// The gravity reductions through the registry as the launch frame calls
// them: the land chain normal field → free air → Bouguer, the marine tools
// that work in time, refusals that leave the database as it was, and the
// dialog's layout by tool.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include <cmath>
#include <vector>

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/ui/ZrUiSeams.h"
#include "libs/processing/corrections/GravityReductions.h"
#include "processing/dialogs/gravity/CDlgGravityReduction.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/gravity/GravityReductionJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"
#include "tools/ZrSampleBaseStations.h"

namespace {

using namespace pftest;

// Fixture for driving the gravity tools without a user. RunGravity installs a callback that stands
// in for the dialog, looks the function up by its registry name and runs it on the window's
// database; the tests then read the written columns back with Column. The callback gets the
// parameters as proposed from the database, so a test can check the proposals before it changes
// them.
class GravityReductionRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        // The answer is set through a free function, so it outlives the fixture object. Left in
        // place, it would answer the dialogs of the next test.
        SetGravityReductionAnswer({});
        ProfileFilterFrame::TearDown();
    }
    // Returns what the tool returns: 0 when it ran and -1 when it refused. An unregistered name
    // gives -2, so a misspelt function cannot pass for a refusal in the tests that expect -1.
    int RunGravity(CChildFrame* w, const char* function, const std::function<void(GravityReductionParams&)>& set)
    {
        // Captures the setter by value, because the stored callback stays installed after this
        // method has returned and its reference parameter is gone.
        SetGravityReductionAnswer([set](GravityReductionParams& p) {
            set(p);
            // True stands for pressing OK.
            return true;
        });
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        // A non-fatal check, since gtest's ASSERT macros return without a value and so cannot be
        // used in a function that returns int.
        EXPECT_TRUE(ProcessingRegistry::IsAvailable(*call.function)) << function;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }
    // Gives the number the date columns hold for a calendar day, made by the same library routine
    // that the database tools use, so tests need not know its form.
    static double Date(int y, int m, int d)
    {
        double v = 0;
        EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
        return v;
    }
};

TEST_F(GravityReductionRun, LandChainWritesNormalFreeAirAndBouguerAnomalies)
{
    // Gravity, Lat, Elevation; the second line has a null reading.
    CChildFrame* w = OpenBuilt({"Gravity", "Lat", "Elevation"},
                               {{{980700, 980650}, {45, 30}, {100, 250}}, {{N, 979400}, {0, 10}, {0, 1000}}});
    // Fatal, as the window is dereferenced on the next line.
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Sets the unit on the raw column so that the check at the end of the chain can show it was
    // handed on through three reductions.
    db.SetChannelUnit(0, QStringLiteral("mGal"));

    ASSERT_EQ(RunGravity(w, "GravityLatitudeCorDialog", [](GravityReductionParams& p) {
                  EXPECT_EQ(p.gravity, QStringLiteral("Gravity"));
                  EXPECT_EQ(p.latitude, QStringLiteral("Lat"));
                  EXPECT_EQ(p.output, QStringLiteral("Gravity_NF"));
              }),
              0);
    const std::vector<double> nf = Column(db, 0, "Gravity_NF");
    ASSERT_EQ(nf.size(), 2u);
    // The normal gravity at 45° is written out as a number here, which pins the formula itself:
    // 980700 - 980619.92025 = 80.07975. The row below uses the library function and so checks that
    // the row's own latitude, 30°, was used.
    EXPECT_NEAR(nf[0], 980700 - 980619.92025, 1e-5);
    EXPECT_NEAR(nf[1], 980650 - grav::NormalGravity(30), 1e-6);
    // A null reading must stay null and not become a large negative anomaly. The equality works
    // because the null marker N is an ordinary number; a NaN would not equal itself.
    EXPECT_EQ(Column(db, 1, "Gravity_NF")[0], N);

    // The next reduction takes the previous one's output.
    ASSERT_EQ(RunGravity(w, "GravityElevationCorDialog", [](GravityReductionParams& p) {
                  EXPECT_EQ(p.gravity, QStringLiteral("Gravity_NF"));
                  EXPECT_EQ(p.elevation, QStringLiteral("Elevation"));
              }),
              0);
    const std::vector<double> fa = Column(db, 0, "Gravity_FA");
    // Free air adds 0.3086 mGal per metre: 100 m gives 30.86 here and 250 m gives 77.15 in the
    // next row. It is added to the normal field result, not to the raw gravity.
    EXPECT_NEAR(fa[0], nf[0] + 30.86, 1e-6);
    EXPECT_NEAR(fa[1], nf[1] + 0.3086 * 250, 1e-6);

    ASSERT_EQ(RunGravity(w, "GravityBouguerCorDialog", [](GravityReductionParams& p) {
                  EXPECT_EQ(p.gravity, QStringLiteral("Gravity_FA"));
                  // The density is the proposed one, which the lambda leaves as it is; the
                  // expected slabs below use the same 2.67.
                  EXPECT_DOUBLE_EQ(p.densityValue, 2.67);
              }),
              0);
    const std::vector<double> ba = Column(db, 0, "Gravity_BA");
    // On land the slab between station and datum is taken away, so the sign is the opposite of the
    // free air step.
    EXPECT_NEAR(ba[0], fa[0] - grav::BouguerSlab(100, 2.67), 1e-6);
    EXPECT_NEAR(ba[1], fa[1] - grav::BouguerSlab(250, 2.67), 1e-6);
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("Gravity_BA")), head));
    EXPECT_EQ(head.unit, QStringLiteral("mGal"));

    // Instrument height: 1.5 m of free air on every reading.
    ASSERT_EQ(RunGravity(w, "GravityDevHeightCorDialog", [](GravityReductionParams& p) {
                  // Names the raw column outright, because the expected value starts from 980700
                  // and not from one of the columns the chain has just written. The correction is
                  // 0.3086 * 1.5 = 0.4629.
                  p.gravity = QStringLiteral("Gravity");
                  p.height = 1.5;
              }),
              0);
    EXPECT_NEAR(Column(db, 0, "Gravity_IH")[0], 980700 + 0.3086 * 1.5, 1e-6);
}

TEST_F(GravityReductionRun, MarineBouguerMakesTheWaterColumnRock)
{
    CChildFrame* w = OpenBuilt({"Gravity_FA", "Depth"}, {{{10, 20}, {1000, 0}}});
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(RunGravity(w, "MarineBouguerCorDlg", [](GravityReductionParams& p) {
                  // The depth column is proposed in the elevation parameter, so the marine tool
                  // shares that field with the land tool.
                  EXPECT_EQ(p.elevation, QStringLiteral("Depth"));
                  EXPECT_DOUBLE_EQ(p.densityValue, 1.64);
              }),
              0);
    const std::vector<double> ba = Column(*w->GetDataBase(), 0, "Gravity_BA");
    // The slab is added here, where the land tool subtracts it. The second row has depth 0, so its
    // slab is zero and the 20 must come through unchanged.
    EXPECT_NEAR(ba[0], 10 + grav::BouguerSlab(1000, 1.64), 1e-6);
    EXPECT_NEAR(ba[1], 20, 1e-12);
}

TEST_F(GravityReductionRun, MarineTimeToolsUseRealSecondsAcrossTheLeapDayEnd)
{
    // One degree of longitude an hour on the equator, through midnight of
    // 28 February 2023 into 1 March.
    const double d0 = Date(2023, 2, 28), d1 = Date(2023, 3, 1);
    // The clock runs 23.5, 0.5, 1.5 while the date moves on once, so the rows are one hour apart.
    // Time alone would put the second row 23 hours before the first; date and time have to be
    // joined before differences are taken.
    CChildFrame* w = OpenBuilt({"Gravity", "Lon", "Lat", "Date", "Time"},
                               {{{0, 0, 0}, {100, 101, 102}, {0, 0, 0}, {d0, d1, d1}, {23.5, 0.5, 1.5}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunGravity(w, "MarineSpeedCourseDlg", [](GravityReductionParams& p) {
                  EXPECT_EQ(p.date, QStringLiteral("Date"));
                  EXPECT_EQ(p.time, QStringLiteral("Time"));
                  // With three rows and a half window of one, the first and last rows have a
                  // neighbour on one side. They are still expected to get a speed and a course.
                  p.halfWindow = 1;
              }),
              0);
    // One degree along the equator on the WGS84 radius is 6378137 * π / 180 = 111319.49 m, covered
    // in one hour. The speed column is therefore in metres per hour, as the unit check below
    // confirms.
    for (double v : Column(db, 0, "Speed"))
        EXPECT_NEAR(v, 111319.49, 0.01);
    // Longitude grows while latitude stays 0, so the ship heads due east.
    for (double v : Column(db, 0, "Course"))
        EXPECT_NEAR(v, 90, 1e-9);
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("Speed")), head));
    EXPECT_EQ(head.unit, QStringLiteral("m/h"));

    ASSERT_EQ(RunGravity(w, "MarineJulianDayDlg", [](GravityReductionParams&) {}), 0);
    // 28 February is day 31 + 28 = 59. As 2023 has no leap day, 1 March is day 60 and both of the
    // later rows share it.
    EXPECT_EQ(Column(db, 0, "JulianDay"), (std::vector<double>{59, 60, 60}));

    ASSERT_EQ(RunGravity(w, "MarineEotvosCorDlg", [](GravityReductionParams& p) { p.halfWindow = 1; }), 0);
    // The Eotvos function takes metres per second, so the hourly distance is divided by 3600,
    // giving about 30.92 m/s. Passing the speed column's own unit would be wrong by that factor.
    const double v = 111319.49079327357 / 3600.0;
    for (double e : Column(db, 0, "Gravity_EC"))
        EXPECT_NEAR(e, grav::Eotvos(v, 90, 0), 1e-6);

    ASSERT_EQ(RunGravity(w, "MarineTidesCorDlg", [](GravityReductionParams& p) {
                  EXPECT_DOUBLE_EQ(p.tideFactor, 1.16);
              }),
              0);
    double t0 = 0;
    // Builds the time key of the first row from its date and 23.5 hours. The check below then
    // shows that the tool passed that row's own moment and position to the tide function.
    ASSERT_TRUE(ProcessTools::GetDateTimeKey(d0, 23.5, t0));
    EXPECT_NEAR(Column(db, 0, "Gravity_TC")[0], grav::EarthTide(t0, 0, 100, 0), 1e-12);

    ASSERT_EQ(RunGravity(w, "MarineShipDraftCorDlg", [](GravityReductionParams& p) {
                  p.height = 3;
                  p.draft = 5;
              }),
              0);
    // The gravity column is zero, so the result is the correction alone: 0.3086 * (3 - 5) =
    // -0.6172. It is negative because the draft is larger than the height.
    EXPECT_NEAR(Column(db, 0, "Gravity_HD")[0], -0.6172, 1e-9);
}

TEST_F(GravityReductionRun, TypedDateServesADatabaseWithoutDates)
{
    CChildFrame* w = OpenBuilt({"Time"}, {{{0.0, 12.0}}});
    ASSERT_NE(w, nullptr);
    const double typed = Date(2024, 12, 31);
    ASSERT_EQ(RunGravity(w, "MarineJulianDayDlg", [typed](GravityReductionParams& p) {
                  // With no date column in the database, no name is proposed, and the typed date
                  // takes over for both rows. 31 December of the leap year 2024 is day 366.
                  EXPECT_TRUE(p.date.isEmpty());
                  p.typedDate = typed;
              }),
              0);
    EXPECT_EQ(Column(*w->GetDataBase(), 0, "JulianDay"), (std::vector<double>{366, 366}));
}

TEST_F(GravityReductionRun, RefusedRunsLeaveTheDatabaseAsItWas)
{
    CChildFrame* w = OpenBuilt({"Gravity", "Time"}, {{{1, 2}, {0, 1}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const int columns = db.GetChannelCount();
    // Drops earlier messages, so that the two counted below can come from these two runs alone.
    zr::ZrUiScript::ClearRecords();
    // No latitude column: the runner names the missing input.
    EXPECT_EQ(RunGravity(w, "GravityLatitudeCorDialog", [](GravityReductionParams& p) { p.latitude = "Lat"; }), -1);
    // No date column and no typed date.
    EXPECT_EQ(RunGravity(w, "MarineJulianDayDlg", [](GravityReductionParams& p) { p.typedDate = 0; }), -1);
    const QStringList told = zr::ZrUiScript::ShownMessages();
    EXPECT_EQ(db.GetChannelCount(), columns);
    // Fatal, because the messages are then read by position: the first belongs to the latitude run
    // and the second to the Julian day run.
    ASSERT_EQ(told.size(), 2) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("Lat"))) << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("date"))) << told[1].toStdString();
}

TEST_F(GravityReductionRun, DialogLaysOutByToolAndRefusesBadEntries)
{
    CChildFrame* w = OpenBuilt({"Gravity", "Lat", "Elevation"}, {{{1}, {2}, {3}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase* db = w->GetDataBase();
    const ProcessingFunction* bouguer = ProcessingRegistry::FindFunction("GravityBouguerCorDialog");
    ASSERT_NE(bouguer, nullptr);
    // Builds the dialog object directly from the proposed parameters, without the registry or the
    // answer callback, so its rows and its OK handling can be looked at.
    CDlgGravityReduction dialog(db, ProposedGravityParams(*db, *bouguer));
    EXPECT_TRUE(dialog.HasRow(dialog.ElevationCombo()));
    EXPECT_TRUE(dialog.HasRow(dialog.DensityEdit()));
    EXPECT_FALSE(dialog.HasRow(dialog.LatitudeCombo()));
    EXPECT_FALSE(dialog.HasRow(dialog.DateCombo()));
    EXPECT_EQ(dialog.Params().elevation, QStringLiteral("Elevation"));
    EXPECT_TRUE(dialog.Params().density.isEmpty());

    zr::ZrUiScript::ClearRecords();
    dialog.DensityEdit()->setText(QStringLiteral("heavy"));
    // OK must return false on a density that is not a number, and the dialog keeps its state so
    // that the entry can be mended and OK tried again.
    EXPECT_FALSE(dialog.OnOK());
    dialog.DensityEdit()->setText(QStringLiteral("2.2"));
    // The density is good now, which leaves the empty output name as the reason for the second
    // refusal.
    dialog.OutputEdit()->clear();
    EXPECT_FALSE(dialog.OnOK());
    dialog.OutputEdit()->setText(QStringLiteral("BA"));
    EXPECT_TRUE(dialog.OnOK());
    const QStringList told = zr::ZrUiScript::ShownMessages();
    // Three presses of OK give two messages: one for each refusal and none for the accepted entry.
    ASSERT_EQ(told.size(), 2) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("density")));
    EXPECT_DOUBLE_EQ(dialog.Params().densityValue, 2.2);

    // The time tools show the date, typed date and time rows.
    const ProcessingFunction* tide = ProcessingRegistry::FindFunction("MarineTidesCorDlg");
    CDlgGravityReduction tideDialog(db, ProposedGravityParams(*db, *tide));
    EXPECT_TRUE(tideDialog.HasRow(tideDialog.DateCombo()));
    EXPECT_TRUE(tideDialog.HasRow(tideDialog.TypedDateEdit()));
    EXPECT_FALSE(tideDialog.HasRow(tideDialog.ElevationCombo()));
}

} // namespace

namespace {

// The sample gravity survey reduced by the three land tools gives back the
// anomaly it was made with, within the readings' noise.
TEST_F(GravityReductionRun, SampleGravitySurveyReducesToItsBouguerAnomaly)
{
    const QString path = QFileInfo(folder + QStringLiteral("GravSurvey.zdb")).absoluteFilePath();
    QString error;
    ASSERT_TRUE(zr::WriteSampleGravSurvey(path, error)) << error.toStdString();
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    EXPECT_EQ(db.GetLineCount(), 4);
    ASSERT_EQ(RunGravity(w, "GravityLatitudeCorDialog", [](GravityReductionParams& p) {
                  EXPECT_EQ(p.gravity, QStringLiteral("Gravity"));
              }),
              0);
    // The empty lambda accepts the proposals as they stand. The chain works because each tool
    // proposes the column that the one before it wrote, as the land chain test checks.
    ASSERT_EQ(RunGravity(w, "GravityElevationCorDialog", [](GravityReductionParams&) {}), 0);
    ASSERT_EQ(RunGravity(w, "GravityBouguerCorDialog", [](GravityReductionParams&) {}), 0);
    int stations = 0;
    for (int l = 0; l < db.GetLineCount(); ++l) {
        const std::vector<double> ba = Column(db, l, "Gravity_BA");
        const std::vector<double> lon = Column(db, l, "Lon");
        const std::vector<double> lat = Column(db, l, "Lat");
        const std::vector<double> base = Column(db, l, "Base");
        // Each line has 50 stations between an opening and a closing base reading, which are the
        // two rows marked 1 in Base.
        ASSERT_EQ(ba.size(), 52u);
        EXPECT_EQ(base.front(), 1);
        EXPECT_EQ(base.back(), 1);
        // Leaves out the first and last row, as those are base readings and not stations. Four
        // lines of 50 stations give the 200 counted at the end.
        for (std::size_t i = 1; i + 1 < ba.size(); ++i, ++stations) {
            const double x = lon[i], y = lat[i];
            const double ridge =
                4.0 * std::exp(-(std::pow((x - 117.035) / 0.012, 2) + std::pow((y - 31.62) / 0.02, 2)));
            const double basin =
                -6.0 * std::exp(-(std::pow((x - 117.075) / 0.015, 2) + std::pow((y - 31.635) / 0.012, 2)));
            // Regional slope plus ridge minus basin. At longitude 117.035 and latitude 31.62 the
            // slope gives -12 + 0.6 = -11.4, the ridge adds its full 4 and the basin is almost
            // nil, so the anomaly is about -7.4.
            EXPECT_NEAR(ba[i], -12.0 + 30.0 * (y - 31.60) + ridge + basin, 0.03) << l << ' ' << i;
        }
    }
    EXPECT_EQ(stations, 200);
}

// The base station covers the survey's readings second by second.
TEST_F(GravityReductionRun, SampleMagneticBaseCoversTheSurveyAtOneSecond)
{
    const QString base = QFileInfo(folder + QStringLiteral("MagBase.zdb")).absoluteFilePath();
    QString error;
    ASSERT_TRUE(zr::WriteSampleMagBase(base, error)) << error.toStdString();
    CChildFrame* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    ZrDataBase baseDb;
    ASSERT_TRUE(baseDb.ReadFile(base));
    ASSERT_EQ(baseDb.GetLineCount(), 1);
    // Joins the date and time columns of a line into seconds, so that readings of two databases
    // can be compared on one scale. The result is sized to the time column before the call.
    const auto seconds = [](ZrDataBase& db, int line) {
        const std::vector<double> d = Column(db, line, "Date"), t = Column(db, line, "Time");
        std::vector<double> s(t.size());
        EXPECT_TRUE(SampleSeconds(d, t, 0, s));
        return s;
    };
    const std::vector<double> b = seconds(baseDb, 0);
    // Compares neighbours at i = 1, 998, 1995 and so on, a spread of spot checks that keeps the
    // number of assertions small for a long recording.
    for (std::size_t i = 1; i < b.size(); i += 997)
        EXPECT_DOUBLE_EQ(b[i] - b[i - 1], 1.0) << i;
    ZrDataBase& s = *survey->GetDataBase();
    for (int l = 0; l < s.GetLineCount(); ++l) {
        const std::vector<double> t = seconds(s, l);
        // Comparing the ends is enough to show cover as long as the times run forward in both
        // databases.
        EXPECT_GE(t.front(), b.front());
        EXPECT_LE(t.back(), b.back());
    }
}

} // namespace

namespace {

// Positions from X and Y in the database's coordinate system; a database
// without one is told where to set it and stays as it was.
TEST_F(GravityReductionRun, PositionsFromXYInTheDatabasesCoordinateSystem)
{
    CChildFrame* w = OpenBuilt({"X", "Y", "Gravity"}, {{{500000, 500000}, {0, 3500000}, {978100, 979500}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Tells the database which columns are its coordinates.
    db.SetXIndex(0);
    db.SetYIndex(1);
    zr::ZrUiScript::ClearRecords();
    // No coordinate system is set yet, so X and Y cannot be turned into a latitude and the run
    // must stop before it adds a column.
    EXPECT_EQ(RunGravity(w, "GravityLatitudeCorDialog", [](GravityReductionParams& p) { p.fromXY = true; }), -1);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("Coordinate System Settings")));
    EXPECT_LT(db.GetChannelIndex(QStringLiteral("Gravity_NF")), 0);

    db.SetProjParam(QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    ASSERT_EQ(RunGravity(w, "GravityLatitudeCorDialog", [](GravityReductionParams& p) {
                  p.fromXY = true;
                  // Clears the column name so that the latitude can come from X and Y alone.
                  p.latitude.clear();
              }),
              0);
    const std::vector<double> nf = Column(db, 0, "Gravity_NF");
    // Easting 500000 and northing 0 in a UTM zone lie on the equator, where the normal gravity is
    // 978032.67715. The result is 67.32285.
    EXPECT_NEAR(nf[0], 978100 - 978032.67715, 1e-6);
    // 3,500 km of northing on the central meridian is 31.635° N.
    double lon = 500000, lat = 3500000;
    ZrTransform t;
    ASSERT_TRUE(t.SetProjSingle(db.GetProjParam(), 0));
    // Works in place: the two variables go in as metres of easting and northing and come out as
    // degrees, which is why the latitude is read from them afterwards.
    ASSERT_TRUE(t.ExecTransform(lon, lat));
    EXPECT_NEAR(lat, 31.635, 1e-3);
    EXPECT_NEAR(nf[1], 979500 - grav::NormalGravity(lat), 1e-6);
}

} // namespace
