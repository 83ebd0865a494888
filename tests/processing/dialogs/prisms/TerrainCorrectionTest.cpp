// The terrain corrections: our prism sum against committed gmt grdgravmag3d
// values of a Gaussian hill, the zones adding up, a flat DEM giving nothing,
// the marine correction's signs, and the command on a database through the
// registry (the DEM from an open grid or a file, a station off the DEM
// refused with nothing written).
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QComboBox>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/processing/NullValue.h"
#include "libs/processing/grids/Prisms.h"
#include "libs/raster/GridFile.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/prisms/CDlgTerrainCorrection.h"
#include "processing/dialogs/prisms/TerrainCorrectionJob.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace zr::proc;

// The hill of the reference file: 101 × 101 nodes every 40 m from 0 to
// 4000 m, h = 500 exp(−r² / 360000) about (2000, 2000).
DemGrid TcTestHill()
{
    DemGrid dem;
    dem.x0 = 0;
    dem.y0 = 0;
    dem.dx = 40;
    dem.dy = 40;
    dem.nx = 101;
    dem.ny = 101;
    dem.values.resize(101 * 101);
    for (int j = 0; j < 101; ++j)
        for (int i = 0; i < 101; ++i) {
            const double x = 40.0 * i - 2000, y = 40.0 * j - 2000;
            dem.values[std::size_t(j * 101 + i)] = 500 * std::exp(-(x * x + y * y) / 360000);
        }
    return dem;
}

DemGrid TcTestFlat(double h, int n = 21, double step = 50)
{
    DemGrid dem;
    dem.dx = dem.dy = step;
    dem.nx = dem.ny = n;
    dem.values.assign(std::size_t(n * n), h);
    return dem;
}

struct TcReferenceStation {
    double x, y, z, tc;
};

std::vector<TcReferenceStation> TcReadReference()
{
    const QString path = qEnvironmentVariable("ZR_TEST_DATA", QStringLiteral("tests/data"))
                         + QStringLiteral("/processing/terrain_grdgravmag3d.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    std::vector<TcReferenceStation> out;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 4)
            out.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
    }
    return out;
}

// gmt's staircase of the reference ends `edge` beyond the outer nodes; our
// cells stand centred on the nodes, so those of the border reach half a cell
// beyond them. What the border's overhang past `edge` adds at a station,
// taken the way the kernel takes a cell (terrain above and hollows below
// both count positive).
double TcOverhang(const DemGrid& dem, double edge, double density, double sx, double sy, double sz)
{
    const double xMax = dem.x0 + double(dem.nx - 1) * dem.dx, yMax = dem.y0 + double(dem.ny - 1) * dem.dy;
    const auto column = [&](const Prism& p) {
        const double g = PrismGravity(p, density, sx, sy, sz);
        return p.z2 > sz ? -g : g;
    };
    double sum = 0;
    for (std::int64_t j = 0; j < dem.ny; ++j)
        for (std::int64_t i = 0; i < dem.nx; ++i) {
            if (i != 0 && j != 0 && i != dem.nx - 1 && j != dem.ny - 1)
                continue;
            const double h = dem.values[std::size_t(j * dem.nx + i)];
            if (h == sz)
                continue;
            const double cx = dem.x0 + double(i) * dem.dx, cy = dem.y0 + double(j) * dem.dy;
            Prism full{cx - dem.dx / 2, cx + dem.dx / 2, cy - dem.dy / 2, cy + dem.dy / 2, std::min(h, sz),
                       std::max(h, sz)};
            Prism clipped = full;
            clipped.x1 = std::max(clipped.x1, dem.x0 - edge);
            clipped.x2 = std::min(clipped.x2, xMax + edge);
            clipped.y1 = std::max(clipped.y1, dem.y0 - edge);
            clipped.y2 = std::min(clipped.y2, yMax + edge);
            sum += column(full) - column(clipped);
        }
    return sum;
}

TEST(TerrainCorrectionReference, HillMatchesGrdgravmag3dWithinFiveHundredthsOfAMilligal)
{
    // gmt's values are the flat-topped block 0..z over the DEM's area less
    // the terrain above 0, both seen from the station: exactly the terrain
    // correction (terrain above z pulls up, hollows below z lack the block's
    // pull). Ours is the sum over every cell of the prism between its
    // elevation and the station's. gmt was handed the DEM as the staircase
    // of those cells (its own facets would slope from node to node); with
    // all our cells taken one by one and the border's overhang past gmt's
    // edge taken off, the two describe the same body but for gmt's 5 m ramps
    // at the steps.
    const std::vector<TcReferenceStation> ref = TcReadReference();
    ASSERT_GE(ref.size(), 10u);
    const DemGrid dem = TcTestHill();
    std::vector<TerrainStation> stations;
    for (const TcReferenceStation& r : ref)
        stations.push_back({r.x, r.y, r.z});
    TerrainOptions o;
    o.innerRadius = o.outerRadius = 1e6;
    std::vector<double> tc;
    QString error;
    ASSERT_TRUE(TerrainCorrection(dem, stations, o, tc, &error)) << error.toStdString();
    for (std::size_t s = 0; s < ref.size(); ++s) {
        const double ours = tc[s] - TcOverhang(dem, 17.5, o.density, ref[s].x, ref[s].y, ref[s].z);
        EXPECT_NEAR(ours, ref[s].tc, 0.05) << "station " << s;
    }
    // The elevation taken from the DEM where the stations stand on nodes.
    std::vector<TerrainStation> sampled = stations;
    for (TerrainStation& st : sampled)
        st.elevation = kNullValue;
    std::vector<double> tc2;
    ASSERT_TRUE(TerrainCorrection(dem, sampled, o, tc2, &error));
    for (std::size_t s = 0; s < ref.size(); ++s)
        EXPECT_NEAR(tc2[s], tc[s], 1e-6);
}

TEST(TerrainCorrectionZones, NearZonePlusMidAndFarZonesMakeTheWhole)
{
    const DemGrid dem = TcTestHill();
    const std::vector<TerrainStation> stations = {{1600, 2000, 320.590194}, {2600, 2400, kNullValue}, {800, 900, 3}};
    TerrainParams whole = DefaultTerrainParams(TerrainZone::MidFar);
    whole.innerRadius = 1200;
    whole.outerRadius = 5000;
    TerrainParams near = DefaultTerrainParams(TerrainZone::Near);
    near.outerRadius = 600;
    TerrainParams far = whole;
    far.startRadius = 600;
    std::vector<double> a, b, c;
    QString error;
    ASSERT_TRUE(ComputeTerrainCorrections(dem, whole, stations, a, &error)) << error.toStdString();
    ASSERT_TRUE(ComputeTerrainCorrections(dem, near, stations, b, &error)) << error.toStdString();
    ASSERT_TRUE(ComputeTerrainCorrections(dem, far, stations, c, &error)) << error.toStdString();
    for (std::size_t s = 0; s < stations.size(); ++s) {
        EXPECT_GT(b[s], 0.0);
        EXPECT_GT(c[s], 0.0);
        EXPECT_NEAR(b[s] + c[s], a[s], 1e-9 * std::max(1.0, a[s])) << s;
    }
    // Nothing is left when the zone left out reaches the outer radius.
    far.startRadius = far.outerRadius;
    EXPECT_FALSE(ComputeTerrainCorrections(dem, far, stations, c, &error));
    EXPECT_TRUE(c.empty());
}

TEST(TerrainCorrectionZones, FlatDemGivesNoCorrectionInAnyZone)
{
    const DemGrid dem = TcTestFlat(250);
    const std::vector<TerrainStation> stations = {{500, 500, kNullValue}, {120, 880, kNullValue}};
    for (TerrainZone zone : {TerrainZone::MidFar, TerrainZone::Near, TerrainZone::Marine}) {
        TerrainParams p = DefaultTerrainParams(zone);
        p.innerRadius = 300;
        p.outerRadius = zone == TerrainZone::Near ? 300 : 2000;
        p.hammerRadius = zone == TerrainZone::Marine ? 0 : 100;
        std::vector<double> tc;
        QString error;
        ASSERT_TRUE(ComputeTerrainCorrections(dem, p, stations, tc, &error)) << error.toStdString();
        for (double v : tc)
            EXPECT_NEAR(v, 0.0, 1e-12) << int(zone);
    }
}

TEST(MarineTerrainCorrection, DeeperWaterBesideAddsAndShallowerTakesAway)
{
    // A sea floor 1000 m deep with one cell 200 m deeper and one 300 m
    // shallower; the ship over the flat floor.
    DemGrid sea = TcTestFlat(-1000);
    const std::size_t deep = 10 * 21 + 12, shallow = 6 * 21 + 4;
    sea.values[deep] = -1200;
    sea.values[shallow] = -700;
    TerrainOptions o;
    o.density = 1.64;
    o.innerRadius = o.outerRadius = 5000;
    const std::vector<TerrainStation> at = {{500, 500, kNullValue}};
    std::vector<double> tc;
    QString error;
    ASSERT_TRUE(MarineTerrainCorrection(sea, at, 5.0, o, tc, &error)) << error.toStdString();
    const Prism hole{575, 625, 475, 525, -1200, -1000}, rise{175, 225, 275, 325, -1000, -700};
    const double expected = PrismGravity(hole, 1.64, 500, 500, 5) - PrismGravity(rise, 1.64, 500, 500, 5);
    EXPECT_NEAR(tc[0], expected, 1e-9);
    EXPECT_GT(PrismGravity(hole, 1.64, 500, 500, 5), 0.0);
    // A station off the grid is named.
    const std::vector<TerrainStation> off = {{500, 500, kNullValue}, {1500, 20, kNullValue}};
    EXPECT_FALSE(MarineTerrainCorrection(sea, off, 0, o, tc, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("1500.00"))) << error.toStdString();
}

// ---- the command on a database ------------------------------------------------

using namespace pftest;

class TerrainCorrectionRun : public ProfileFilterFrame {
protected:
    void TearDown() override
    {
        SetTerrainCorrectionAnswer({});
        ProfileFilterFrame::TearDown();
    }
    // A native grid of `dem` in the test folder.
    QString WriteDem(const DemGrid& dem, const QString& name)
    {
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        zr::GridGeometry g;
        g.columns = int(dem.nx);
        g.rows = int(dem.ny);
        g.originX = dem.x0;
        g.originY = dem.y0;
        g.cellWidth = dem.dx;
        g.cellHeight = dem.dy;
        std::vector<double> values(dem.values.size());
        for (std::int64_t r = 0; r < dem.ny; ++r)
            std::copy_n(dem.values.begin() + (dem.ny - 1 - r) * dem.nx, dem.nx, values.begin() + r * dem.nx);
        QString error;
        EXPECT_TRUE(zr::WriteNativeGrid(path, g, values, &error)) << error.toStdString();
        return path;
    }
    int RunTerrain(CChildFrame* w, const char* function, const QStringList& grids,
                   const std::function<void(TerrainParams&)>& set)
    {
        SetTerrainCorrectionAnswer([set](TerrainParams& p) {
            set(p);
            return true;
        });
        ProcCall call = CallOf(w, function);
        if (!call.function)
            return -2;
        call.grids = grids;
        EXPECT_TRUE(ProcessingRegistry::IsAvailable(*call.function)) << function;
        return ProcessingRegistry::Resolve(*call.function)(call);
    }
};

TEST_F(TerrainCorrectionRun, OpenGridDemWritesTheCorrectionInMilligals)
{
    const QString hill = WriteDem(TcTestHill(), QStringLiteral("hill.grd"));
    CChildFrame* w = OpenBuilt({"X", "Y", "Elevation"},
                               {{{1600, 2600, N}, {2000, 2400, 1000}, {320.590194, N, 10}}, {{1000}, {1000}, {1.93296}}});
    ASSERT_NE(w, nullptr);
    ZrDataBase& db = *w->GetDataBase();
    ASSERT_EQ(RunTerrain(w, "GravityGRDTerrainCorDialog", {hill}, [](TerrainParams& p) {
                  EXPECT_EQ(p.demGrid, 0);
                  EXPECT_EQ(p.x, QStringLiteral("X"));
                  EXPECT_EQ(p.y, QStringLiteral("Y"));
                  EXPECT_EQ(p.elevation, QStringLiteral("Elevation"));
                  EXPECT_EQ(p.output, QStringLiteral("TC"));
              }),
              0);
    const int column = db.GetChannelIndex(QStringLiteral("TC"));
    ASSERT_GE(column, 0);
    ChannelHead head;
    ASSERT_TRUE(db.GetChannelHead(column, head));
    EXPECT_EQ(head.unit, QStringLiteral("mGal"));
    const std::vector<double> tc = Column(db, 0, "TC");
    ASSERT_EQ(tc.size(), 3u);
    // The same station through the kernel; a sample without elevation or
    // position stays null.
    std::vector<double> expected;
    const std::vector<TerrainStation> st = {{1600, 2000, 320.590194}};
    ASSERT_TRUE(ComputeTerrainCorrections(TcTestHill(), DefaultTerrainParams(TerrainZone::MidFar), st, expected));
    EXPECT_NEAR(tc[0], expected[0], 1e-9);
    EXPECT_GT(tc[0], 9.0);
    EXPECT_EQ(tc[1], N);
    EXPECT_EQ(tc[2], N);
    EXPECT_GT(Column(db, 1, "TC")[0], 0.0);
}

TEST_F(TerrainCorrectionRun, NearZoneTakesItsDemFromAFileAndAFlatDemGivesZero)
{
    const QString flat = WriteDem(TcTestFlat(80), QStringLiteral("flat.grd"));
    CChildFrame* w = OpenBuilt({"X", "Y"}, {{{100, 500, 900}, {100, 500, 900}}});
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(RunTerrain(w, "GravityTerrainCorDialog", {}, [&](TerrainParams& p) {
                  EXPECT_LT(p.demGrid, 0);
                  EXPECT_TRUE(p.elevation.isEmpty());
                  EXPECT_EQ(p.output, QStringLiteral("TC_Near"));
                  p.demFile = flat;
                  p.hammerRadius = 60;
              }),
              0);
    const std::vector<double> tc = Column(*w->GetDataBase(), 0, "TC_Near");
    ASSERT_EQ(tc.size(), 3u);
    for (double v : tc)
        EXPECT_NEAR(v, 0.0, 1e-12);
}

TEST_F(TerrainCorrectionRun, StationOffTheDemIsNamedAndNothingIsWritten)
{
    const QString flat = WriteDem(TcTestFlat(80), QStringLiteral("flat.grd"));
    CChildFrame* w = OpenBuilt({"X", "Y"}, {{{100, 500}, {100, 500}}, {{300, 1700}, {300, 250}}});
    ASSERT_NE(w, nullptr);
    zr::ZrScriptedUi scripted;
    EXPECT_EQ(RunTerrain(w, "GravityGRDTerrainCorDialog", {flat}, [](TerrainParams&) {}), -1);
    const QStringList shown = zr::ZrUiScript::ShownMessages();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.back().contains(QStringLiteral("1700.00"))) << shown.back().toStdString();
    EXPECT_TRUE(shown.back().contains(QStringLiteral("sample 2"))) << shown.back().toStdString();
    EXPECT_TRUE(shown.back().contains(QStringLiteral("outside the DEM grid flat.grd"))) << shown.back().toStdString();
    EXPECT_LT(w->GetDataBase()->GetChannelIndex(QStringLiteral("TC")), 0);
    // A DEM file that is no grid is named too.
    QFile bad(folder + QStringLiteral("bad.grd"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a grid");
    bad.close();
    EXPECT_EQ(RunTerrain(w, "GravityTerrainCorDialog", {},
                         [&](TerrainParams& p) { p.demFile = QFileInfo(bad).absoluteFilePath(); }),
              -1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QStringLiteral("bad.grd")));
    EXPECT_LT(w->GetDataBase()->GetChannelIndex(QStringLiteral("TC_Near")), 0);
}

TEST_F(TerrainCorrectionRun, MarineTakesDepthsPositiveDown)
{
    // The grid and the ship's sounding both as depths: a flat floor gives 0.
    const QString depths = WriteDem(TcTestFlat(1500), QStringLiteral("depths.grd"));
    CChildFrame* w = OpenBuilt({"X", "Y", "Depth"}, {{{200, 600}, {200, 700}, {1500, 1500}}});
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(RunTerrain(w, "MarineGRDTerrainCorDlg", {depths}, [](TerrainParams& p) {
                  EXPECT_EQ(p.elevation, QStringLiteral("Depth"));
                  EXPECT_DOUBLE_EQ(p.density, 1.64);
                  p.demDepths = true;
              }),
              0);
    for (double v : Column(*w->GetDataBase(), 0, "TC"))
        EXPECT_NEAR(v, 0.0, 1e-12);
}

TEST_F(TerrainCorrectionRun, DialogRefusesWhatCannotRun)
{
    CChildFrame* w = OpenBuilt({"X", "Y"}, {{{1}, {1}}});
    ASSERT_NE(w, nullptr);
    zr::ZrScriptedUi scripted;
    TerrainParams p = DefaultTerrainParams(TerrainZone::MidFar);
    p.x = QStringLiteral("X");
    p.y = QStringLiteral("Y");
    p.demGrid = 0;
    CDlgTerrainCorrection dialog(w->GetDataBase(), p, {QStringLiteral("/nowhere/dem.grd")});
    ASSERT_NE(dialog.DemCombo(), nullptr);
    EXPECT_EQ(dialog.SensorHeightEdit(), nullptr);
    EXPECT_TRUE(dialog.OnOK());
    dialog.InnerRadiusEdit()->setText(QStringLiteral("30000"));
    EXPECT_FALSE(dialog.OnOK());
    dialog.InnerRadiusEdit()->setText(QStringLiteral("2000"));
    dialog.StartRadiusEdit()->setText(QStringLiteral("500"));
    dialog.HammerRadiusEdit()->setText(QStringLiteral("100"));
    EXPECT_FALSE(dialog.OnOK());
    dialog.HammerRadiusEdit()->setText(QStringLiteral("0"));
    dialog.DensityEdit()->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.OnOK());
    dialog.DensityEdit()->setText(QStringLiteral("2.2"));
    // The last entry of the DEM list is a file, which must exist.
    dialog.DemCombo()->setCurrentIndex(dialog.DemCombo()->count() - 1);
    EXPECT_FALSE(dialog.OnOK());
    const TerrainParams got = dialog.Params();
    EXPECT_LT(got.demGrid, 0);
    EXPECT_DOUBLE_EQ(got.density, 2.2);
    EXPECT_DOUBLE_EQ(got.startRadius, 500);

    TerrainParams near = DefaultTerrainParams(TerrainZone::Near);
    CDlgTerrainCorrection nearDialog(w->GetDataBase(), near, {});
    EXPECT_EQ(nearDialog.DemCombo(), nullptr);
    EXPECT_EQ(nearDialog.InnerRadiusEdit(), nullptr);
    EXPECT_EQ(nearDialog.StartRadiusEdit(), nullptr);
    TerrainParams marine = DefaultTerrainParams(TerrainZone::Marine);
    CDlgTerrainCorrection marineDialog(w->GetDataBase(), marine, {});
    EXPECT_NE(marineDialog.SensorHeightEdit(), nullptr);
    EXPECT_EQ(marineDialog.HammerRadiusEdit(), nullptr);
}

} // namespace
