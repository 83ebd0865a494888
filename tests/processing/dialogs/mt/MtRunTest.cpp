// The MT functions run through their registry function on MT databases the
// EDI import's writer made from the sample soundings: conversion both ways,
// rotation there and back, Bostick arrays in place, the 1-D model database
// (inversion and forward), the stations left out and named, refusals and a
// cancel that leave no file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <span>

#include "database/tools/frame/ZrToolFrame.h"
#include "import/mt/write/ZrMtEdiWriter.h"
#include "libs/processing/em/MtModel.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "processing/dialogs/mt/MtDialogs.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"
#include "tools/ZrSampleMt.h"

namespace {

using namespace pftest;
namespace em = zr::proc::em;

// Drives the MT processing functions end to end and compares the numbers they store with the em
// kernels or with the sample data itself. Each test imports the sample soundings into a fresh
// database with OpenMt, then RunMt installs a scripted answer to the settings, calls the
// registered function and keeps the call record, whose first result is the path of the new
// database. The tests read that file back and compare it element by element. Rows follow the
// sorted EDI file names, so row 0 is station MT101 and row 4 is MT105. The message records are
// cleared before a run whose messages are counted.
constexpr double kMtTestNull = ZR_NULL_VALUE;

// Fixture that holds the scripted answer, the last call and the column readers shared by the
// tests. A line of the database has one row per station, and an array has one column per frequency
// or layer.
class MtRun : public ProfileFilterFrame {
protected:
    // The answer and poll hooks are set through free functions, so they would outlast the fixture
    // and act on the next test. The cancel test's poll also refers to a counter on its own stack,
    // which is gone by then.
    void TearDown() override
    {
        SetMtAnswer({});
        SetMtPoll({});
        ProfileFilterFrame::TearDown();
    }

    // The eight sample soundings imported as one line of `type` into `name`.
    CChildFrame* OpenMt(const QString& name, zr::mt::MtEdiDataType type)
    {
        // The checks in here are EXPECT and not ASSERT, because ASSERT returns without a value and
        // this method must return a window. Callers therefore test the result for null themselves.
        QString error;
        EXPECT_TRUE(zr::WriteSampleMtSoundings(folder, error)) << error.toStdString();
        const QDir mt(folder + QStringLiteral("MT"));
        // The listing is sorted by name, which fixes the station order that the row numbers in the
        // tests rely on.
        QStringList files;
        for (const QString& f : mt.entryList({QStringLiteral("*.edi")}, QDir::Files, QDir::Name))
            files << mt.filePath(f);
        EXPECT_EQ(files.size(), 8);
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        {
            // The writer's database lives only in this block, so it is saved and destroyed before
            // Open reads the same path.
            ZrDataBase db;
            db.SetDbPath(path);
            db.SetCreateDateTime();
            zr::mt::ZrMtEdiWriter writer(db);
            writer.SetReader(zr::mt::EdiFileSiteReader());
            const auto r = writer.Write(files, zr::mt::MtEdiColumns(), type);
            EXPECT_EQ(r.outcome, zr::mt::MtEdiImportResult::Written) << r.message.toStdString();
            db.SetIndex(0);
            EXPECT_TRUE(db.SaveFile());
        }
        return Open(path);
    }

    // Runs a registered function with the settings edited by `set`. Returns the function's own
    // code, which the tests expect to be 0 for success and -1 for a refusal or cancel, or -2 when
    // no function of that name was found, so a wrong name cannot pass for a refusal.
    int RunMt(CChildFrame* w, const char* function, const std::function<void(MtParams&)>& set)
    {
        // `set` is captured by value because the hook stays installed after this method returns.
        // Returning true accepts the settings, so a -1 in a refusal test does not come from a
        // declined dialog.
        SetMtAnswer([set](MtTool, MtParams& p) {
            set(p);
            return true;
        });
        // The record is a member so that a test can read last.result after the run. The next RunMt
        // overwrites it, so a result path has to be used before then.
        last = CallOf(w, function);
        if (!last.function)
            return -2;
        return ProcessingRegistry::Resolve(*last.function)(last);
    }

    // Builds the absolute form that OpenMt also uses, so that result paths can be compared as
    // plain strings.
    QString Path(const QString& name) const { return QFileInfo(folder + name).absoluteFilePath(); }

    // Element values of array `label` in row `row` of line `line`.
    static std::vector<double> Elements(ZrDataBase& db, const QString& label, int line, int row)
    {
        // An array is stored as one channel per element. Reading the same row from each member
        // channel in turn gives that station's curve, with element e at index e. A row past the
        // end throws through at().
        std::vector<int> members;
        db.GetArChannelIndex(label, members);
        std::vector<double> v;
        for (int c : members)
            v.push_back(Column(db, line, c).at(std::size_t(row)));
        return v;
    }

    // Files of the folder other than those present before.
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // Record of the latest RunMt call; result[0] is the path of the database it wrote.
    ProcCall last;
};

// Labels as the import writes them. They must match exactly, since they serve both to look arrays
// up and to check the proposed settings.
const QString kFreq = QStringLiteral("Frequency");
const QString kRhoXY = QStringLiteral("XY Apparent Resistivity(ohm.m)");
const QString kPhaseXY = QStringLiteral("XY Phase(deg)");

TEST_F(MtRun, RowsAreOnAndProposalsNameTheImportsArrays)
{
    // A function needs both a registry row with a working kernel and a mapping to an MtTool;
    // either one alone would leave it unusable.
    for (const char* f : {"EMDataTrimConvertResImpDlg", "EMDataTrimImpedancesAnalysisDlg", "EM1DBostickInverDlg",
                          "MT1DForwInverDlg"}) {
        const ProcessingFunction* row = ProcessingRegistry::FindFunction(f);
        ASSERT_NE(row, nullptr) << f;
        EXPECT_NE(row->kernel, Kernel::NotAvailable) << f;
        EXPECT_NE(MtToolOf(QString::fromLatin1(f)), MtTool::Unknown) << f;
    }
    CChildFrame* w = OpenMt(QStringLiteral("mt.zdb"), zr::mt::MtEdiDataType::ResistivityPhase);
    ASSERT_NE(w, nullptr);
    // The proposal is made from the database alone, with no dialog involved. The output name joins
    // the database's base name and the tool, so mt.zdb gives mt_Model1D.zdb.
    const MtParams p = ProposedMtParams(*w->GetDataBase(), MtTool::Model1D, QStringLiteral("MT1DForwInverDlg"));
    EXPECT_EQ(p.frequency, kFreq);
    EXPECT_EQ(p.rho, kRhoXY);
    EXPECT_EQ(p.phase, kPhaseXY);
    EXPECT_EQ(p.x, QStringLiteral("Longitude"));
    EXPECT_EQ(p.station, QStringLiteral("Serial ID"));
    EXPECT_EQ(p.output, QStringLiteral("mt_Model1D.zdb"));
}

TEST_F(MtRun, ConversionRoundTripsThroughImpedance)
{
    CChildFrame* w = OpenMt(QStringLiteral("rp.zdb"), zr::mt::MtEdiDataType::ResistivityPhase);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Direction 0 goes from resistivity and phase to impedance, and direction 1 goes back. The
    // name is given without an extension and the result path must have .zdb added.
    ASSERT_EQ(RunMt(w, "EMDataTrimConvertResImpDlg", [](MtParams& p) { p.direction = 0, p.output = QStringLiteral("z"); }),
              0);
    ASSERT_EQ(last.result[0], Path(QStringLiteral("z.zdb")));
    CChildFrame* zw = Open(last.result[0]);
    ASSERT_NE(zw, nullptr);
    ZrDataBase& z = *zw->GetDataBase();
    // The copy keeps every column of the source and gains the impedance arrays.
    EXPECT_EQ(Column(z, 0, QStringLiteral("Longitude")), Column(db, 0, QStringLiteral("Longitude")));
    const auto f = Elements(db, kFreq, 0, 3), rho = Elements(db, kRhoXY, 0, 3), ph = Elements(db, kPhaseXY, 0, 3);
    const auto re = Elements(z, QStringLiteral("ZXY Real Part"), 0, 3);
    const auto im = Elements(z, QStringLiteral("ZXY Imaginary Part"), 0, 3);
    ASSERT_EQ(re.size(), f.size());
    // The tolerance scales with the modulus of the impedance and not with each part, because one
    // part can be close to zero while the other is large.
    for (std::size_t e = 0; e < f.size(); ++e) {
        const std::complex<double> want = em::ImpedanceFromRhoPhase(f[e], rho[e], ph[e]);
        EXPECT_NEAR(re[e], want.real(), 1e-9 * std::abs(want));
        EXPECT_NEAR(im[e], want.imag(), 1e-9 * std::abs(want));
    }
    // And back: the converted database's impedance gives the resistivity and phase again.
    ASSERT_EQ(RunMt(zw, "EMDataTrimConvertResImpDlg", [](MtParams& p) { p.direction = 1, p.output = QStringLiteral("back"); }),
              0);
    ZrDataBase back;
    // The second result is only read, so it is loaded straight into a database without opening a
    // window.
    ASSERT_TRUE(back.ReadFile(last.result[0]));
    for (const QString& label : {kRhoXY, kPhaseXY, QStringLiteral("YX Apparent Resistivity(ohm.m)"),
                                 QStringLiteral("YX Phase(deg)")}) {
        const auto a = Elements(db, label, 0, 5), b = Elements(back, label, 0, 5);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t e = 0; e < a.size(); ++e) {
            // Mostly a relative tolerance: a resistivity of 120 may differ by about 1.2e-4.
            // Negative values, which only a phase can have, get a flat 1e-6.
            const double tolerance = a[e] < 0 ? 1e-6 : 1e-6 * std::abs(a[e]) + 1e-9;
            // A phase may come back a full turn apart.
            const double d = std::remainder(b[e] - a[e], label.contains(QStringLiteral("Phase")) ? 360.0 : 1e300);
            // For a phase, d is the remainder by 360, so 225 against -135 counts as 0. For a
            // resistivity the period of 1e300 leaves the plain difference. The floor of 1e-6 keeps
            // small values from being held to a tighter limit than that.
            EXPECT_LE(std::abs(d), std::max(tolerance, 1e-6)) << label.toStdString() << " " << e;
        }
    }
}

TEST_F(MtRun, RotationThereAndBackReturnsTheTensor)
{
    CChildFrame* w = OpenMt(QStringLiteral("zt.zdb"), zr::mt::MtEdiDataType::ImpedanceTipper);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The impedance import supplies the tensor elements that rotation needs as input.
    ASSERT_EQ(RunMt(w, "EMDataTrimImpedancesAnalysisDlg", [](MtParams& p) { p.angle = 30, p.output = QStringLiteral("r30"); }),
              0);
    CChildFrame* rw = Open(last.result[0]);
    ASSERT_NE(rw, nullptr);
    ZrDataBase& r = *rw->GetDataBase();
    // A 1-D tensor (zero diagonal, Zyx = -Zxy) is the same in every direction.
    const auto xy0 = Elements(db, QStringLiteral("ZXY Real Part"), 0, 2);
    // At 30 degrees the new Zxy is cos² Zxy - sin² Zyx = 0.75 Zxy + 0.25 Zxy, which is Zxy again.
    // A sign error in either term would show here.
    const auto xy1 = Elements(r, QStringLiteral("ZXY Real Part"), 0, 2);
    ASSERT_EQ(xy0.size(), xy1.size());
    for (std::size_t e = 0; e < xy0.size(); ++e)
        EXPECT_NEAR(xy1[e], xy0[e], 1e-9 * std::abs(xy0[e]) + 1e-12);
    // The rotated xy element's resistivity and phase are written beside it.
    const auto f = Elements(r, kFreq, 0, 2), im = Elements(r, QStringLiteral("ZXY Imaginary Part"), 0, 2);
    const auto rho = Elements(r, kRhoXY, 0, 2), phase = Elements(r, kPhaseXY, 0, 2);
    ASSERT_EQ(rho.size(), f.size());
    for (std::size_t e = 0; e < f.size(); ++e) {
        double wantRho = 0, wantPhase = 0;
        // The expected values come from the rotated real and imaginary parts just read from the
        // same file, so this checks that the two sets of arrays agree with each other.
        em::RhoPhaseFromImpedance(f[e], {xy1[e], im[e]}, wantRho, wantPhase);
        EXPECT_NEAR(rho[e], wantRho, 1e-9 * wantRho);
        EXPECT_NEAR(phase[e], wantPhase, 1e-9);
    }
    // This run starts from the rotated database, so the angles add up to zero and the result must
    // equal the first import.
    ASSERT_EQ(RunMt(rw, "EMDataTrimImpedancesAnalysisDlg", [](MtParams& p) { p.angle = -30, p.output = QStringLiteral("r0"); }),
              0);
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(last.result[0]));
    for (const char* n : {"ZXX Real Part", "ZXY Imaginary Part", "ZYX Real Part", "ZYY Imaginary Part"}) {
        const auto a = Elements(db, QString::fromLatin1(n), 0, 6), b = Elements(back, QString::fromLatin1(n), 0, 6);
        ASSERT_EQ(a.size(), b.size());
        // The diagonal elements are zero in this sample, so a tolerance relative to themselves
        // would be zero too. The size of Zxy at the same frequency sets the scale instead, and the
        // added 1 gives a floor of 1e-9.
        for (std::size_t e = 0; e < a.size(); ++e)
            EXPECT_NEAR(b[e], a[e], 1e-9 * (std::abs(xy0[e]) + 1)) << n;
    }
    // Rotation needs all four elements.
    zr::ZrUiScript::ClearRecords();
    // One element's array is cleared while the rest stay as proposed. The run must refuse with one
    // message and before it creates the file.
    EXPECT_EQ(RunMt(w, "EMDataTrimImpedancesAnalysisDlg", [](MtParams& p) { p.zRe[0].clear(), p.output = QStringLiteral("bad"); }),
              -1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("bad.zdb"))));
}

TEST_F(MtRun, BostickWritesDepthAndResistivityAndNamesABadStation)
{
    CChildFrame* w = OpenMt(QStringLiteral("b.zdb"), zr::mt::MtEdiDataType::ResistivityPhase);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // Station 3's frequencies made to fall at one element.
    std::vector<int> freq;
    db.GetArChannelIndex(kFreq, freq);
    // Element 1 is raised below, so an element 2 has to exist for the sequence to fall after it.
    ASSERT_GE(freq.size(), 3u);
    {
        // freq[1] is the column of the second frequency and v[2] the third station. The whole
        // column is read, changed in one place and written back, so the other stations keep their
        // values.
        std::vector<double> v = Column(db, 0, freq[1]);
        v[2] = 1e6;
        db.GetLine(0)->GetChannel(freq[1])->SetChannelData(v.data(), int(v.size()));
    }
    zr::ZrUiScript::ClearRecords();
    // Bostick adds its arrays to the open database, so the results are read from db and not from a
    // result path.
    ASSERT_EQ(RunMt(w, "EM1DBostickInverDlg", [](MtParams& p) { p.scope = zrtool::kAllLines; }), 0);
    const auto f = Elements(db, kFreq, 0, 0), rho = Elements(db, kRhoXY, 0, 0), ph = Elements(db, kPhaseXY, 0, 0);
    const auto d = Elements(db, QStringLiteral("Bostick Depth"), 0, 0);
    const auto r = Elements(db, QStringLiteral("Bostick Resistivity"), 0, 0);
    ASSERT_EQ(d.size(), f.size());
    for (std::size_t e = 0; e < f.size(); ++e) {
        // Each element is passed as a sounding of its own. Matching the stored array this way
        // shows that a point depends only on its own frequency, resistivity and phase, not on its
        // neighbours.
        const auto pt = em::NiblettBostick(std::span<const double>(&f[e], 1), std::span<const double>(&rho[e], 1),
                                           std::span<const double>(&ph[e], 1));
        ASSERT_EQ(pt.size(), 1u);
        EXPECT_DOUBLE_EQ(d[e], -pt[0].depth); // levels below the surface
        EXPECT_DOUBLE_EQ(r[e], pt[0].resistivity);
        // Checks the kernel itself against the closed form, sqrt(rho / (2 pi f mu0)). For 100
        // ohm·m at 1 Hz that is about 3559 m.
        EXPECT_NEAR(pt[0].depth, std::sqrt(rho[e] / f[e] / (2 * std::numbers::pi * em::kMu0)), 1e-9 * pt[0].depth);
    }
    // The station left out gets nulls in its row and not numbers from the bad frequencies, while
    // the run as a whole still returns 0.
    for (double v : Elements(db, QStringLiteral("Bostick Depth"), 0, 2))
        EXPECT_EQ(v, kMtTestNull);
    // One message covers the run. It has to name both the line and the station, since a station
    // number alone could occur on several lines.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    const QString told = zr::ZrUiScript::ShownMessages().first();
    EXPECT_TRUE(told.contains(db.GetLineFullName(0))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("103"))) << told.toStdString();
    // A second run writes over its own arrays: no column is added.
    const int columns = db.GetChannelCount();
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(RunMt(w, "EM1DBostickInverDlg", [](MtParams& p) { p.scope = zrtool::kAllLines; }), 0);
    EXPECT_EQ(db.GetChannelCount(), columns);
    // Equal values also show that the second run read the original inputs and not its own earlier
    // output.
    EXPECT_EQ(Elements(db, QStringLiteral("Bostick Depth"), 0, 0), d);
    // An output named as an input is refused before anything changes.
    EXPECT_EQ(RunMt(w, "EM1DBostickInverDlg", [](MtParams& p) { p.depthOut = kRhoXY; }), -1);
    EXPECT_EQ(db.GetChannelCount(), columns);
}

TEST_F(MtRun, InversionWritesOneRowPerStationThatFitsTheSoundings)
{
    CChildFrame* w = OpenMt(QStringLiteral("inv.zdb"), zr::mt::MtEdiDataType::ResistivityPhase);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunMt(w, "MT1DForwInverDlg",
                    [](MtParams& p) {
                        // The depths are given as positive metres here, though the result stores
                        // them as levels that go down from zero.
                        p.mode = 0, p.layers = 24, p.firstDepth = 20, p.lastDepth = 5000, p.errorPercent = 5;
                        // Cleared so that the run names no limit arrays, whatever the proposal
                        // held.
                        p.rhoMax.clear(), p.rhoMin.clear(), p.phaseMax.clear(), p.phaseMin.clear();
                        p.output = QStringLiteral("model");
                    }),
              0);
    ASSERT_EQ(last.result[0], Path(QStringLiteral("model.zdb")));
    ZrDataBase out;
    ASSERT_TRUE(out.ReadFile(last.result[0]));
    ASSERT_EQ(out.GetLineCount(), 1);
    EXPECT_EQ(out.GetLineFullName(0), db.GetLineFullName(0));
    EXPECT_EQ(Column(out, 0, QStringLiteral("X")), Column(db, 0, QStringLiteral("Longitude")));
    EXPECT_EQ(Column(out, 0, QStringLiteral("Y")), Column(db, 0, QStringLiteral("Latitude")));
    std::vector<int> depth, res, fit;
    out.GetArChannelIndex(QStringLiteral("Depth"), depth);
    out.GetArChannelIndex(QStringLiteral("Resistivity"), res);
    out.GetArChannelIndex(QStringLiteral("Apparent Resistivity Fit"), fit);
    // Depth and resistivity have one element per layer, while the fit has one per frequency, so
    // the two widths are independent.
    EXPECT_EQ(depth.size(), 24u);
    EXPECT_EQ(res.size(), 24u);
    EXPECT_EQ(fit.size(), Elements(db, kFreq, 0, 0).size());
    const auto station = out.GetLine(0)->GetChannel(out.GetChannelIndex(QStringLiteral("Station")))->GetChannelTexts();
    ASSERT_EQ(station.size(), 8u);
    EXPECT_EQ(station[0], QStringLiteral("MT101"));
    const auto misfit = Column(out, 0, QStringLiteral("Misfit"));
    // Checked station by station, so that one poor fit cannot hide in an average.
    for (std::size_t k = 0; k < misfit.size(); ++k)
        EXPECT_LT(misfit[k], 1.5) << k;
    // The conductor of the sample (15 ohm·m from 200 m) shows at 350 m and the
    // top layer (120 ohm·m) near the surface, in the first station.
    const auto d0 = Elements(out, QStringLiteral("Depth"), 0, 0), r0 = Elements(out, QStringLiteral("Resistivity"), 0, 0);
    // Each depth element is the top of its layer, so the first is the surface.
    EXPECT_EQ(d0.front(), 0.0);
    // Finds the resistivity at depth z by stepping down while the next layer's top is not below z.
    // With tops at 0, 20 and 50 m, z = 30 stops at the second layer. A depth beyond the last top
    // gives the last layer.
    auto at = [&](double z) {
        std::size_t k = 0;
        while (k + 1 < d0.size() && -d0[k + 1] <= z)
            ++k;
        return r0[k];
    };
    // The limits are loose on purpose of the check: 40 and 60 lie between the true 15 and 120, so
    // they tell conductor from cover without asking for exact values. 350 m is the middle of the
    // conductor, which runs from 200 to 500 m.
    EXPECT_LT(at(350), 40.0);
    EXPECT_GT(at(30), 60.0);
    // The fit is the model's response.
    std::vector<double> rf(fit.size()), pf(fit.size());
    // Rebuilds the model from the stored columns alone. There is one thickness fewer than
    // resistivities, because the last layer has no bottom: levels 0 and -20 give a first thickness
    // of 20.
    em::LayeredModel m;
    m.resistivity = r0;
    for (std::size_t k = 1; k < d0.size(); ++k)
        m.thickness.push_back(d0[k - 1] - d0[k]); // levels go down
    const auto f = Elements(out, QStringLiteral("Frequency"), 0, 0);
    // The frequencies come from the result too, so the file is shown to hold all that is needed to
    // recompute its fit.
    ASSERT_TRUE(em::MtForward1D(m, f, rf, pf));
    const auto got = Elements(out, QStringLiteral("Apparent Resistivity Fit"), 0, 0);
    for (std::size_t e = 0; e < f.size(); ++e)
        EXPECT_NEAR(got[e], rf[e], 1e-6 * rf[e]);
}

TEST_F(MtRun, ForwardWritesTheTypedModelsResponseAndRefusesABadModel)
{
    CChildFrame* w = OpenMt(QStringLiteral("fwd.zdb"), zr::mt::MtEdiDataType::ResistivityPhase);
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    // The first station's own layers: its response equals its data.
    ASSERT_EQ(RunMt(w, "MT1DForwInverDlg",
                    [](MtParams& p) {
                        // The two lists use different separators, a comma with a space and a plain
                        // space, so both forms are read. Thicknesses 200 and 300 put the layer
                        // tops at 0, -200 and -500.
                        p.mode = 1, p.modelResistivities = QStringLiteral("120, 15, 800");
                        p.modelThicknesses = QStringLiteral("200 300"), p.output = QStringLiteral("fwd_model");
                    }),
              0);
    ZrDataBase out;
    ASSERT_TRUE(out.ReadFile(last.result[0]));
    EXPECT_EQ(Elements(out, QStringLiteral("Resistivity"), 0, 0), (std::vector<double>{120, 15, 800}));
    EXPECT_EQ(Elements(out, QStringLiteral("Depth"), 0, 0), (std::vector<double>{0, -200, -500}));
    const auto rho = Elements(db, kRhoXY, 0, 0), fit = Elements(out, QStringLiteral("Apparent Resistivity Fit"), 0, 0);
    ASSERT_EQ(rho.size(), fit.size());
    for (std::size_t e = 0; e < rho.size(); ++e)
        EXPECT_NEAR(fit[e], rho[e], 1e-4 * rho[e]);
    // The same typed model is compared with each station's data. It matches the first station,
    // whose layers it copies, and must show a clear misfit at the last one, so the misfit is
    // really computed per station.
    EXPECT_LT(Column(out, 0, QStringLiteral("Misfit"))[0], 0.01);
    EXPECT_GT(Column(out, 0, QStringLiteral("Misfit"))[7], 0.1);

    // A station whose frequencies do not increase is left out and named; the
    // others are written.
    std::vector<int> freq;
    db.GetArChannelIndex(kFreq, freq);
    {
        std::vector<double> v = Column(db, 0, freq[2]);
        // Row 4 is the fifth station. Its third frequency drops below the second, which breaks the
        // increasing order.
        v[4] = 0.001;
        db.GetLine(0)->GetChannel(freq[2])->SetChannelData(v.data(), int(v.size()));
    }
    zr::ZrUiScript::ClearRecords();
    // No model is typed here, so the run uses the one the settings arrive with.
    ASSERT_EQ(RunMt(w, "MT1DForwInverDlg",
                    [](MtParams& p) { p.mode = 1, p.output = QStringLiteral("fwd_skip"); }),
              0);
    {
        ZrDataBase skip;
        ASSERT_TRUE(skip.ReadFile(last.result[0]));
        const auto names = skip.GetLine(0)->GetChannel(skip.GetChannelIndex(QStringLiteral("Station")))->GetChannelTexts();
        // The bad station has no row at all in the new database, unlike Bostick, which keeps the
        // row and fills it with nulls.
        EXPECT_EQ(names.size(), 7u);
        EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("MT105")), 0);
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().first().contains(QStringLiteral("MT105")));
    }

    // Refusals: each told once, no file made.
    struct Case {
        // One refusal: a name for the failure output and the single change that makes the settings
        // invalid.
        const char* name;
        std::function<void(MtParams&)> set;
    };
    // The first case gives one thickness, which fits only a two-layer model, so it relies on the
    // proposed resistivities being some other number.
    const Case cases[] = {
        {"thicknesses", [](MtParams& p) { p.mode = 1, p.modelThicknesses = QStringLiteral("200"); }},
        {"resistivity", [](MtParams& p) { p.mode = 1, p.modelResistivities = QStringLiteral("10, -5"); }},
        {"layers", [](MtParams& p) { p.mode = 0, p.layers = 1; }},
        {"frequency", [](MtParams& p) { p.frequency = QStringLiteral("Nothing"); }},
        {"noname", [](MtParams& p) { p.output.clear(); }},
    };
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        // Listing the folder before and after catches a file under any name, including the case
        // that has no output name.
        const QStringList before = Files();
        EXPECT_EQ(RunMt(w, "MT1DForwInverDlg",
                        [&c](MtParams& p) {
                            // The name is set before the case's own change, so that the last case
                            // can clear it again.
                            p.output = QStringLiteral("refused");
                            c.set(p);
                        }),
                  -1)
            << c.name;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << c.name;
        EXPECT_EQ(Files(), before) << c.name;
    }
}

TEST_F(MtRun, CancelLeavesNoResultFile)
{
    CChildFrame* w = OpenMt(QStringLiteral("c.zdb"), zr::mt::MtEdiDataType::ResistivityPhase);
    ASSERT_NE(w, nullptr);
    const QStringList before = Files();
    int polls = 0;
    // Cancels at the first poll only; later polls just count.
    SetMtPoll([&](CDlgProgressVastel& progress) {
        if (++polls == 1)
            progress.OnCancel();
    });
    // A run long enough that the first poll always finds it working.
    EXPECT_EQ(RunMt(w, "MT1DForwInverDlg",
                    [](MtParams& p) {
                        // Many layers, a very small target misfit and a high iteration limit keep
                        // the inversion from finishing early.
                        p.mode = 0, p.layers = 150, p.targetMisfit = 0.001, p.maxIterations = 1000;
                        p.output = QStringLiteral("cancelled");
                    }),
              -1);
    // Without at least one poll the -1 could have come from a refusal, and the cancel would not
    // have been tested.
    EXPECT_GE(polls, 1);
    EXPECT_EQ(Files(), before);
}

} // namespace
