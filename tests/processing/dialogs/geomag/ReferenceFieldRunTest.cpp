// The reference-field tools run through their registry function on
// databases in windows: the field at every sample from positions converted
// out of the database's system, T - F, the height correction, the point
// calculation, and the refusals that leave the database as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <cmath>

#include "app/ZrAppPaths.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/processing/geomag/FieldColumns.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/geomag/CDlgReferenceField.h"
#include "processing/dialogs/geomag/ReferenceFieldJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;
using zr::geomag::FieldVector;

// The relative path climbs two levels from the test data folder to the geomag library's own data.
// cleanPath folds the ".." parts away, so callers get a plain path.
QString RfShippedFolder()
{
    return QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../libs/processing/geomag/data")));
}

// Holds a second, independent source of expected values. The tools run on database windows through
// RunField, while At asks the kernel directly with a model loaded here, so a fault in column
// handling, units or position conversion shows up as a difference.
class ReferenceFieldRun : public ProfileFilterFrame {
protected:
    void SetUp() override
    {
        ProfileFilterFrame::SetUp();
        // The program folder and the fixture's own model point at the same data folder, so the
        // tools and the expected values can rest on one coefficient table.
        zr::ZrAppPaths::SetProgramFolder(RfShippedFolder());
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test compares against
        // an unloaded model.
        ASSERT_TRUE(zr::geomag::LoadFieldModel(RfShippedFolder(), QString(), model, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        // The answer and the program folder are set through static calls and outlive the fixture
        // object. Both are reset here, before the base class tears down, so the next test doesn't
        // inherit them.
        SetReferenceFieldAnswer({});
        zr::ZrAppPaths::SetProgramFolder(QString());
        ProfileFilterFrame::TearDown();
    }

    // Runs one tool as if its dialog had been filled in and accepted: `set` edits the proposed
    // parameters, then the registry's function runs on the window. Returns the tool's own result,
    // which these tests expect to be 0 on success and -1 on refusal, or -2 when the name resolves
    // to no function.
    int RunField(CChildFrame* w, const char* function, const std::function<void(ReferenceFieldParams&)>& set)
    {
        // `set` is captured by value because the installed answer stays in place after this
        // function returns, until the next call or TearDown replaces it. A reference would dangle.
        SetReferenceFieldAnswer([set](ReferenceFieldParams& p) {
            set(p);
            return true;
        });
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }

    // The field at one sample as the kernel gives it from WGS84 degrees.
    FieldVector At(double lon, double lat, double heightM, double year) const
    {
        // The coefficients are first brought to the decimal year, then summed at the position.
        // Heights are metres in the database but kilometres in the kernel, so 50 m is passed as
        // 0.05.
        std::array<double, zr::geomag::kFieldCoefficientCount> c{};
        model.model.CoefficientsAt(year, c);
        return zr::geomag::SynthesizeField(c, lon, lat, heightM / 1000.0);
    }

    zr::geomag::LoadedFieldModel model;
};

// Channel names in index order. Comparing the whole list after a refused run shows that no column
// was added, renamed or moved.
QStringList RfNames(ZrDataBase& db)
{
    QStringList names;
    for (int c = 0; c < db.GetChannelCount(); ++c)
        names << db.GetChannelName(c);
    return names;
}

TEST_F(ReferenceFieldRun, EveryRowIsCarriedByTheReferenceField)
{
    // Function names of the four survey groups. They aren't symmetrical: only the first group has
    // the one-step correction, and the marine group has no height correction.
    const char* rows[] = {"MagneticChannelIGRFDialog", "MagneticPointIGRFDialog", "MagneticCorIGRFDialog",
                          "MagneticTCalDialog",        "MagneticHeightCorDialog", "MarineChannelIGRFCorDlg",
                          "MarinePointIGRFCorDlg",     "MarineTCalDlg",           "AeromagChannelIGRFCorDlg",
                          "AeromagPointIGRFCorDlg",    "AeromagTCalDlg",          "AeromagHeightCorDlg",
                          "HumanMadeIGRFChannelDlg",   "HumanMadePointIGRFCorDlg", "HumanMadeTCalDlg",
                          "HumanMadeHeightCorDlg"};
    for (const char* name : rows) {
        const ProcessingFunction* f = ProcessingRegistry::FindFunction(name);
        // Fatal, because the checks below dereference the pointer.
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->kernel, Kernel::ReferenceField) << name;
        EXPECT_TRUE(ProcessingRegistry::IsAvailable(*f)) << name;
        FieldOperation op;
        FieldSurvey survey;
        EXPECT_TRUE(ReferenceFieldFunctionOf(QString::fromLatin1(name), op, survey)) << name;
    }
}

// IGRF on the sample survey (UTM zone 50N, dates and times), then T - F and
// the height correction, each against the kernel at the converted positions.
TEST_F(ReferenceFieldRun, FieldThenDeltaTThenHeightCorrectionOnTheSurvey)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ReferenceFieldParams proposed;
    ASSERT_EQ(RunField(w, "MagneticChannelIGRFDialog",
                       [&](ReferenceFieldParams& p) {
                           // The copy is taken before anything is edited, so the checks after the
                           // run see what the tool itself proposed.
                           proposed = p;
                           p.scope = zrtool::kAllLines;
                           // Naming an output for D requests a second column beside the total
                           // field F.
                           p.outD = QStringLiteral("IGRF_D");
                       }),
              0)
        << zr::ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(proposed.xColumn, QStringLiteral("X"));
    EXPECT_EQ(proposed.dateColumn, QStringLiteral("Date"));
    EXPECT_EQ(proposed.timeColumn, QStringLiteral("Time"));
    EXPECT_EQ(proposed.output, QStringLiteral("IGRF"));

    // The field's units, not the positions'.
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("IGRF")), head));
    EXPECT_EQ(head.unit, QStringLiteral("nT"));
    ASSERT_TRUE(db.GetChannelHead(db.GetChannelIndex(QStringLiteral("IGRF_D")), head));
    EXPECT_EQ(head.unit, QStringLiteral("deg"));

    ZrTransform toGeo;
    // Sets up the conversion from the database's projected system to longitude and latitude, which
    // is what At expects.
    ASSERT_TRUE(toGeo.SetProjSingle(db.GetProjParam(), 0));
    const int last = db.GetLineCount() - 1;
    // The first and last lines are enough to show that the all-lines scope reached both ends of
    // the database.
    for (int l : {0, last}) {
        SCOPED_TRACE(l);
        // x and y are not const because ExecTransform overwrites them in place, turning projected
        // metres into degrees.
        std::vector<double> x = Column(db, l, "X"), y = Column(db, l, "Y");
        const std::vector<double> h = Column(db, l, "Z"), date = Column(db, l, "Date"), time = Column(db, l, "Time");
        const std::vector<double> f = Column(db, l, "IGRF"), d = Column(db, l, "IGRF_D");
        ASSERT_EQ(toGeo.ExecTransform(x.data(), y.data(), nullptr, int(x.size())), 0);
        // Checks samples 0, 97, 194 and so on, which spreads the comparison along the line without
        // evaluating the kernel at every point.
        for (std::size_t k = 0; k < x.size(); k += 97) {
            double year = 0;
            ASSERT_TRUE(DecimalYear(date[k], time[k], year));
            // Guards the comparison itself: if date and time were misread, the tool and the
            // expected value could agree on the same wrong year.
            EXPECT_GT(year, 2024.9);
            const FieldVector v = At(x[k], y[k], h[k], year);
            EXPECT_NEAR(f[k], v.f, 1e-6) << k;
            EXPECT_NEAR(d[k], v.d, 1e-9) << k;
        }
    }

    // Calculate DeltaT: Mag - IGRF.
    ASSERT_EQ(RunField(w, "MagneticTCalDialog",
                       [](ReferenceFieldParams& p) {
                           // The proposed normal column exists only because the first run wrote
                           // it, so this step must follow that one.
                           EXPECT_EQ(p.fieldColumn, QStringLiteral("Mag"));
                           EXPECT_EQ(p.normalColumn, QStringLiteral("IGRF"));
                           p.scope = zrtool::kAllLines;
                       }),
              0);
    // The output name was left as proposed, so the result is read from "DeltaT".
    const std::vector<double> mag = Column(db, last, "Mag"), f = Column(db, last, "IGRF"),
                              dt = Column(db, last, "DeltaT");
    for (std::size_t k = 0; k < mag.size(); ++k)
        ASSERT_DOUBLE_EQ(dt[k], mag[k] - f[k]) << k;

    // The normal-field correction gives the same T - F in one step.
    ASSERT_EQ(RunField(w, "MagneticCorIGRFDialog",
                       [](ReferenceFieldParams& p) {
                           p.output = QStringLiteral("Mag_IGRF");
                           p.scope = zrtool::kAllLines;
                       }),
              0);
    // This run works out the field itself instead of reading the IGRF column, so it is compared
    // within a tolerance, not for equality.
    const std::vector<double> cor = Column(db, last, "Mag_IGRF");
    for (std::size_t k = 0; k < mag.size(); ++k)
        ASSERT_NEAR(cor[k], dt[k], 1e-9) << k;

    // Height correction to 0 m along dF/dh, the gradient a finite difference of F.
    ASSERT_EQ(RunField(w, "MagneticHeightCorDialog",
                       [](ReferenceFieldParams& p) {
                           EXPECT_EQ(p.heightColumn, QStringLiteral("Z"));
                           EXPECT_EQ(p.output, QStringLiteral("Mag_HC"));
                           p.referenceHeight = 0.0;
                           p.scope = zrtool::kAllLines;
                       }),
              0);
    std::vector<double> x = Column(db, last, "X"), y = Column(db, last, "Y");
    const std::vector<double> h = Column(db, last, "Z"), hc = Column(db, last, "Mag_HC");
    const std::vector<double> date = Column(db, last, "Date"), time = Column(db, last, "Time");
    // The columns still hold projected coordinates, so this fresh copy has to be converted again.
    ASSERT_EQ(toGeo.ExecTransform(x.data(), y.data(), nullptr, int(x.size())), 0);
    for (std::size_t k = 0; k < x.size(); k += 211) {
        double year = 0;
        ASSERT_TRUE(DecimalYear(date[k], time[k], year));
        // A central difference over 20 m, from 10 m below to 10 m above the sample, in nT per
        // metre. With the reference height at 0, the correction is gradient times h: at -0.02 nT/m
        // and 50 m, the corrected value is Mag + 1 nT.
        const double gradient = (At(x[k], y[k], h[k] + 10.0, year).f - At(x[k], y[k], h[k] - 10.0, year).f) / 20.0;
        EXPECT_NEAR(hc[k], mag[k] - gradient * h[k], 1e-4) << k;
    }
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

TEST_F(ReferenceFieldRun, DatabaseWithoutCoordinateSystemIsRefused)
{
    // The nested lists are lines, then channels, then samples: one line of three samples here.
    CChildFrame* w = OpenBuilt({"X", "Y", "Mag"}, {{{1, 2, 3}, {4, 5, 6}, {50000, 50001, 50002}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // X and Y are assigned so that the refusal comes from the missing coordinate system and not
    // from missing position columns.
    db.SetXIndex(0);
    db.SetYIndex(1);
    EXPECT_EQ(RunField(w, "AeromagChannelIGRFCorDlg", [](ReferenceFieldParams&) {}), -1);
    EXPECT_EQ(RfNames(db), (QStringList{"X", "Y", "Mag"}));
    // Fatal, since front() on an empty list is invalid.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains("Coordinate System Settings"))
        << zr::ZrUiScript::ShownMessages().front().toStdString();
}

// Dates beyond the table (2031 with the 13th generation) are refused, typed
// or from a column, and the columns stay as they were.
TEST_F(ReferenceFieldRun, DatesBeyondTheTableAreRefusedAndChangeNothing)
{
    // Dates are encoded by the same helper library the columns rely on, so the test doesn't
    // hard-code the stored form.
    double d2024 = 0, d2031 = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2024, 6, 1, d2024));
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2031, 6, 1, d2031));
    // Longitude and latitude columns: a geographic system.
    CChildFrame* w = OpenBuilt({"Lon", "Lat", "Date", "Mag", "IGRF"},
                               {{{110, 111, 112}, {30, 31, 32}, {d2024, d2024, d2024}, {1, 2, 3}, {7, 8, 9}},
                                {{110, 111, 112}, {30, 31, 32}, {d2024, d2031, d2024}, {1, 2, 3}, {7, 8, 9}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    db.SetXIndex(0);
    db.SetYIndex(1);
    db.SetProjName(QStringLiteral("WGS 84"));
    db.SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));

    // From the date column: the second line's 2031 stops the run.
    EXPECT_EQ(RunField(w, "MagneticChannelIGRFDialog",
                       [](ReferenceFieldParams& p) {
                           EXPECT_EQ(p.dateColumn, QStringLiteral("Date"));
                           p.scope = zrtool::kAllLines;
                       }),
              -1);
    // The first line has only valid dates, so finding it unchanged proves that nothing is written
    // before every line has passed.
    for (int l = 0; l < 2; ++l)
        EXPECT_EQ(Column(db, l, "IGRF"), (std::vector<double>{7, 8, 9})) << l;
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    QString message = zr::ZrUiScript::ShownMessages().front();
    // The message has to tell the user which year failed, which coefficient file is concerned and
    // the folder, in the platform's own separators.
    EXPECT_TRUE(message.contains("2031")) << message.toStdString();
    EXPECT_TRUE(message.contains("igrf13coeffs.txt")) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(zr::ZrAppPaths::UserConfigFolder())))
        << message.toStdString();

    // A typed 2031 date is refused before anything runs.
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(RunField(w, "MagneticCorIGRFDialog",
                       [](ReferenceFieldParams& p) {
                           // An empty date column makes the typed date count for all samples.
                           p.dateColumn.clear();
                           p.year = 2031;
                           // The output is aimed at an existing column, so a run that went ahead
                           // would overwrite Mag and be caught below.
                           p.output = QStringLiteral("Mag");
                       }),
              -1);
    EXPECT_EQ(RfNames(db), (QStringList{"Lon", "Lat", "Date", "Mag", "IGRF"}));
    EXPECT_EQ(Column(db, 0, "Mag"), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains("2031"));

    // With a typed date inside the table every sample gets its field.
    EXPECT_EQ(RunField(w, "MarineChannelIGRFCorDlg",
                       [](ReferenceFieldParams& p) {
                           // The database has no height channel, so none is proposed and the
                           // expected field is taken at height 0.
                           EXPECT_TRUE(p.heightColumn.isEmpty());
                           p.dateColumn.clear();
                           p.year = 2022;
                           p.month = 7;
                           p.day = 2;
                           p.scope = zrtool::kAllLines;
                       }),
              0);
    double year = 0, date = 0;
    ASSERT_TRUE(ProcessTools::SetYYMMDD(2022, 7, 2, date));
    ASSERT_TRUE(DecimalYear(date, 0, year));
    // Reads the line that was refused before: with the date column cleared, its 2031 entry no
    // longer matters. Sample k lies at 110 + k, 30 + k degrees, so the last is at 112, 32.
    const std::vector<double> f = Column(db, 1, "IGRF");
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(f[k], At(110 + k, 30 + k, 0, year).f, 1e-6) << k;
}

TEST_F(ReferenceFieldRun, PointCalculationShowsAndWritesTheField)
{
    // There are no position columns and no coordinate system here; the point calculation takes its
    // position from the parameters alone.
    CChildFrame* w = OpenBuilt({"Mag"}, {{{50000, 50001, 50002}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    const auto setPoint = [](ReferenceFieldParams& p) {
        p.pointLon = 116.4;
        p.pointLat = 39.9;
        p.height = 50.0;
        p.year = 2023;
        p.month = 1;
        p.day = 1;
    };
    ASSERT_EQ(RunField(w, "MagneticPointIGRFDialog", setPoint), 0);
    // 1 January is the start of the year, so the typed date is exactly 2023.0. The single value is
    // expected at each sample of the column.
    const double f = At(116.4, 39.9, 50.0, 2023.0).f;
    for (double v : Column(db, 0, "IGRF"))
        EXPECT_NEAR(v, f, 1e-6);

    // The dialog shows the values without a modal loop.
    ReferenceFieldParams p = ProposedReferenceFieldParams(db, *ProcessingRegistry::FindFunction("AeromagPointIGRFCorDlg"));
    setPoint(p);
    CDlgReferenceField dialog(&db, p);
    ASSERT_NE(dialog.PointValues(), nullptr);
    EXPECT_TRUE(dialog.OnCalculate());
    EXPECT_TRUE(dialog.PointValues()->text().contains(QString::number(f, 'f', 2))) << dialog.PointValues()->text().toStdString();
    // After a good result, a date beyond the table must fail and replace the displayed values with
    // text naming the year.
    dialog.DateEdit()->setDate(QDate(2031, 1, 1));
    EXPECT_FALSE(dialog.OnCalculate());
    EXPECT_TRUE(dialog.PointValues()->text().contains("2031"));
}

TEST_F(ReferenceFieldRun, DialogChecksItsEntriesAndGivesItsParameters)
{
    CChildFrame* w = OpenSurvey();
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The function name alone decides survey and operation, which the next two checks confirm.
    const ReferenceFieldParams p =
        ProposedReferenceFieldParams(db, *ProcessingRegistry::FindFunction("AeromagHeightCorDlg"));
    EXPECT_EQ(p.survey, FieldSurvey::Airborne);
    EXPECT_EQ(p.operation, FieldOperation::Height);
    CDlgReferenceField dialog(&db, p);
    EXPECT_EQ(dialog.XCombo()->currentText(), QStringLiteral("X"));
    // The first entry stands for no height column, as the empty name read back below shows, so the
    // typed height applies.
    dialog.HeightCombo()->setCurrentIndex(0);
    dialog.HeightEdit()->setText(QStringLiteral("high"));
    EXPECT_FALSE(dialog.OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains("height")) ;
    // The same dialog is corrected and accepted, showing that a refused entry leaves it usable.
    dialog.HeightEdit()->setText(QStringLiteral("250"));
    dialog.OutputEdit()->setText(QStringLiteral("Mag_250"));
    EXPECT_TRUE(dialog.OnOK());
    const ReferenceFieldParams got = dialog.Params();
    EXPECT_TRUE(got.heightColumn.isEmpty());
    EXPECT_DOUBLE_EQ(got.height, 250.0);
    EXPECT_EQ(got.output, QStringLiteral("Mag_250"));
    // Untouched entries must come back as they were proposed.
    EXPECT_EQ(got.dateColumn, QStringLiteral("Date"));
}

} // namespace
