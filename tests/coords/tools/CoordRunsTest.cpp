// The runs behind the coordinate tools: column conversion between a projected
// system and longitude/latitude, local plane coordinates, gap filling.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "coords/tools/ProjStorage.h"
#include "coords/tools/ZrCoordTools.h"
#include "tests/coords/tools/CoordTestSupport.h"

using namespace coordtest;
using namespace zr::coords;

namespace {

const QString kUtm50 = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
const QString kUtm50Name = QStringLiteral("WGS 84 / UTM zone 50N");

// Fixed references (cs2cs of PROJ 9, WGS 84 / UTM 50N <-> WGS 84).
struct Reference {
    double e, n, lon, lat;
};
const Reference kRefs[] = {
    {500000.0, 4000000.0, 117.0000000000, 36.1447180988},
    {412345.678, 3456789.012, 116.0795128749, 31.2420152386},
    {654321.5, 4876543.25, 118.9256519627, 44.0258199252},
};
// 1 mm as degrees of latitude (and, at these latitudes, more than 1 mm of longitude).
constexpr double kMmDeg = 1e-8;

zr::ZrToolProgress CancelAtStep(int cancelAt, int* steps)
{
    zr::ZrToolProgress p;
    p.step = [cancelAt, steps](long long, long long) { return ++*steps < cancelAt; };
    return p;
}

class CoordRuns : public ::testing::Test {
protected:
    void Open(const QStringList& names, const std::vector<LineData>& lines, const std::vector<bool>& selected = {})
    {
        // A file of its own per database: a test may build several.
        const QString path = m_dir.File(QStringLiteral("survey%1.zdb").arg(m_files++));
        Build(path, names, lines, selected);
        m_dbp = std::make_unique<ZrDataBase>();
        ASSERT_TRUE(m_dbp->ReadFile(path));
    }
    ScriptedUi m_ui;
    zrtest::ScratchDir m_dir;
    ZrDataBase& db() { return *m_dbp; }
    std::unique_ptr<ZrDataBase> m_dbp;
    int m_files = 0;
    ProjStorage m_storage;
};

TEST_F(CoordRuns, UtmToGeographicMatchesReferenceAndRecordsThePairs)
{
    std::vector<double> e, n;
    for (const Reference& r : kRefs) {
        e.push_back(r.e);
        n.push_back(r.n);
    }
    e.push_back(N);  // a null input gives null outputs
    n.push_back(4000000.0);
    // The second line is not selected: its outputs stay untouched.
    Open({"E", "N", "Other"}, {{e, n, {0, 0, 0, 0}}, {{500000.0}, {4000000.0}, {5}}}, {true, false});
    const ConversionRequest request{0, "E", "N", "Lon", "Lat", kUtm50Name, kUtm50};
    ASSERT_EQ(RunConversion(db(), m_storage, request, {}), RunResult::Done);

    const std::vector<double> lon = Column(db(), 0, "Lon");
    const std::vector<double> lat = Column(db(), 0, "Lat");
    ASSERT_EQ(lon.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lon[i], kRefs[i].lon, kMmDeg);
        EXPECT_NEAR(lat[i], kRefs[i].lat, kMmDeg);
    }
    EXPECT_EQ(lon[3], N);
    EXPECT_EQ(lat[3], N);
    EXPECT_EQ(Column(db(), 1, "Lon"), std::vector<double>{N});

    ASSERT_EQ(m_storage.GetCount(), 2);
    EXPECT_EQ(m_storage.GetLastTrans(), m_storage.Find("E", "N"));
    EXPECT_EQ(m_storage.GetAt(m_storage.Find("E", "N")).ProjParam, kUtm50);
    EXPECT_EQ(m_storage.GetAt(m_storage.Find("Lon", "Lat")).ProjParam, QStringLiteral(" +proj=longlat +no_defs"));
    EXPECT_EQ(m_storage.GetAt(m_storage.Find("Lon", "Lat")).ProjName, QStringLiteral("Longitude and Latitude"));
    // The projected pair is the current one, with its system.
    EXPECT_EQ(db().GetXIndex(), db().GetChannelIndex("E"));
    EXPECT_EQ(db().GetYIndex(), db().GetChannelIndex("N"));
    EXPECT_EQ(db().GetProjParam(), kUtm50);
    EXPECT_EQ(db().GetProjName(), kUtm50Name);
}

TEST_F(CoordRuns, GeographicToUtmMatchesReferenceAndMakesOutputsCurrent)
{
    std::vector<double> lon, lat;
    for (const Reference& r : kRefs) {
        lon.push_back(r.lon);
        lat.push_back(r.lat);
    }
    // Reference from cs2cs, the other way: (117, 36.1) -> (500000, 3995040.007730).
    lon.push_back(117.0);
    lat.push_back(36.1);
    Open({"A", "B"}, {{lon, lat}});
    const ConversionRequest request{1, "A", "B", "C", "D", kUtm50Name, kUtm50};
    ASSERT_EQ(RunConversion(db(), m_storage, request, {}), RunResult::Done);
    const std::vector<double> x = Column(db(), 0, "C");
    const std::vector<double> y = Column(db(), 0, "D");
    ASSERT_EQ(x.size(), 4u);
    // The references carry 10 decimals of a degree: about 0.01 mm.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(x[i], kRefs[i].e, 1e-3);
        EXPECT_NEAR(y[i], kRefs[i].n, 1e-3);
    }
    EXPECT_NEAR(x[3], 500000.0, 1e-3);
    EXPECT_NEAR(y[3], 3995040.007730, 1e-3);

    EXPECT_EQ(m_storage.GetAt(m_storage.Find("A", "B")).ProjName, QStringLiteral("Longitude and Latitude"));
    EXPECT_EQ(m_storage.GetLastTrans(), m_storage.Find("C", "D"));
    EXPECT_EQ(m_storage.GetAt(m_storage.GetLastTrans()).ProjParam, kUtm50);
    EXPECT_EQ(db().GetXIndex(), db().GetChannelIndex("C"));
    EXPECT_EQ(db().GetYIndex(), db().GetChannelIndex("D"));
}

TEST_F(CoordRuns, ConversionIntoItsOwnInputColumnsReadsBeforeWriting)
{
    Open({"E", "N"}, {{{kRefs[0].e, kRefs[1].e}, {kRefs[0].n, kRefs[1].n}}});
    ASSERT_EQ(RunConversion(db(), m_storage, {0, "E", "N", "E", "N", kUtm50Name, kUtm50}, {}), RunResult::Done);
    const std::vector<double> lon = Column(db(), 0, "E");
    const std::vector<double> lat = Column(db(), 0, "N");
    EXPECT_NEAR(lon[1], kRefs[1].lon, kMmDeg);
    EXPECT_NEAR(lat[1], kRefs[1].lat, kMmDeg);
}

TEST_F(CoordRuns, SystemsThatAreNoProjectionAreRefusedButOutputsStay)
{
    for (const QString& text : {QString(), QStringLiteral(" +proj=longlat +no_defs"), QStringLiteral("+proj=Unknown")}) {
        SCOPED_TRACE(text.toStdString());
        Open({"E", "N"}, {{{1.0}, {2.0}}});
        EXPECT_EQ(RunConversion(db(), m_storage, {0, "E", "N", "Lon", "Lat", "x", text}, {}),
                  RunResult::NotProjected);
        EXPECT_EQ(Names(db()), (QStringList{"E", "N", "Lon", "Lat"}));
        EXPECT_EQ(Column(db(), 0, "Lon"), std::vector<double>{N});
        EXPECT_EQ(m_storage.GetCount(), 0);
    }
}

// A cancel anywhere leaves every column as it was, bit for bit: new output
// columns are gone again and overwritten ones hold their old values.
TEST_F(CoordRuns, CancelMidConversionLeavesTheColumnsByteIdentical)
{
    const int points = kBlockPoints + 1000;  // the cancel falls inside the line
    std::vector<double> e(points), n(points), old(points);
    for (int i = 0; i < points; ++i) {
        e[i] = 400000.0 + i * 1.25;
        n[i] = 4000000.0 + i * 0.5;
        old[i] = i % 7 == 0 ? N : 1.0 / (i + 3);
    }
    Open({"E", "N", "Lon"}, {{e, n, old}, {{500000.0}, {4000000.0}, {9.0}}});
    db().SetXIndex(0);
    db().SetYIndex(1);
    db().SetProjName("before");
    db().SetProjParam(kUtm50);
    const auto before = Snapshot(db());
    const QStringList names = Names(db());
    for (int cancelAt : {1, 2}) {
        SCOPED_TRACE(cancelAt);
        int steps = 0;
        EXPECT_EQ(RunConversion(db(), m_storage, {0, "E", "N", "Lon", "Lat", kUtm50Name, kUtm50},
                                CancelAtStep(cancelAt + 1, &steps)),
                  RunResult::Cancelled);
        EXPECT_EQ(Names(db()), names);
        EXPECT_EQ(Snapshot(db()), before);
        EXPECT_EQ(m_storage.GetCount(), 0);
        EXPECT_EQ(m_storage.GetLastTrans(), -1);
        EXPECT_EQ(db().GetProjName(), QStringLiteral("before"));
        EXPECT_FALSE(db().HasCheckpoint());
    }
    // Edits made before the run survive its cancel.
    db().GetLine(1)->GetChannel(2)->SetValue(0, 42.0);
    int steps = 0;
    RunConversion(db(), m_storage, {0, "E", "N", "Lon", "Lat", kUtm50Name, kUtm50}, CancelAtStep(2, &steps));
    EXPECT_EQ(Column(db(), 1, "Lon"), std::vector<double>{42.0});
}

TEST_F(CoordRuns, LocalCoordinatesRoundTripAndKeepTheirRanges)
{
    // Longitude 180 is outside [-180, 180): null; -180 converts.
    const std::vector<double> lon = {116.39, 116.41, 116.38, N, 180.0, -180.0};
    const std::vector<double> lat = {39.90, 39.91, 39.89, 39.9, 39.9, 0.0};
    Open({"Lon", "Lat", "x"}, {{lon, lat, std::vector<double>(6, 7.0)}, {{116.4}, {39.9}, {3.0}}}, {true, false});
    LocalRequest toLocal{true, "Lon", "Lat", "  X ", " Ly", 116.4, 39.9, 1000.0, 2000.0, 30.0, 1.0};
    ASSERT_EQ(RunLocalConversion(db(), toLocal, {}), RunResult::Done);
    // " X " is the existing column "x", used without the blanks and in its case.
    EXPECT_EQ(Names(db()), (QStringList{"Lon", "Lat", "x", "Ly"}));
    const std::vector<double> x = Column(db(), 0, "x");
    const std::vector<double> y = Column(db(), 0, "Ly");
    EXPECT_NE(x[0], 7.0);
    EXPECT_EQ(x[3], N);
    EXPECT_EQ(y[4], N);
    EXPECT_NE(x[5], N);
    EXPECT_EQ(Column(db(), 1, "x"), std::vector<double>{3.0});  // unselected
    // The reference point maps onto its own local coordinates.
    EXPECT_NEAR(Column(db(), 0, "x")[0] - 1000.0, (116.39 - 116.4) * 85000.0 * std::cos(30.0 * M_PI / 180), 40.0);

    LocalRequest back{false, "x", "Ly", "Lon2", "Lat2", 116.4, 39.9, 1000.0, 2000.0, 30.0, 1.0};
    ASSERT_EQ(RunLocalConversion(db(), back, {}), RunResult::Done);
    const std::vector<double> lon2 = Column(db(), 0, "Lon2");
    const std::vector<double> lat2 = Column(db(), 0, "Lat2");
    for (size_t i : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lon2[i], lon[i], 1e-9);
        EXPECT_NEAR(lat2[i], lat[i], 1e-9);
    }
    EXPECT_EQ(lon2[3], N);
    EXPECT_EQ(lat2[4], N);
    // Current columns and system are not the local tools' business.
    EXPECT_EQ(db().GetXIndex(), -1);
    EXPECT_EQ(db().GetProjParam(), QString());
}

TEST_F(CoordRuns, LocalReferenceRangesAreHalfOpen)
{
    struct Case {
        double lon, lat, az;
        const char* message;
    };
    const Case cases[] = {
        {0, 90, 0, "The range of latitude values is -90-90!"},
        {0, -90, 0, ""},
        {180, 0, 0, "The range of longitude values is -180-180!"},
        {-180, 0, 0, ""},
        {0, 0, 360, "The range of azimuth is 0-360!"},
        {0, 0, -0.001, "The range of azimuth is 0-360!"},
        {0, 0, 0, ""},
        {500, 91, 400, "The range of latitude values is -90-90!"},  // latitude tested first
        {NAN, 0, 0, "The range of longitude values is -180-180!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon << " " << c.lat << " " << c.az);
        EXPECT_EQ(CheckLocalReference(c.lon, c.lat, c.az), QString::fromUtf8(c.message));
    }
}

TEST_F(CoordRuns, LocalCancelLeavesColumnsAsTheyWere)
{
    Open({"Lon", "Lat"}, {{{116.0, 117.0}, {39.0, 40.0}}});
    const auto before = Snapshot(db());
    int steps = 0;
    EXPECT_EQ(RunLocalConversion(db(), {true, "Lon", "Lat", "Lon", "Lat", 116, 39, 0, 0, 0, 1}, CancelAtStep(2, &steps)),
              RunResult::Cancelled);
    EXPECT_EQ(Snapshot(db()), before);
}

TEST_F(CoordRuns, GapFillUsesTheChosenMethodAndTheEdgeRule)
{
    const std::vector<double> xs = {N, N, 10.0, N, N, 40.0, N};
    // Enough points for the spline and Akima fits, with a gap where they differ from a line.
    const std::vector<double> ys = {0.0, 1.0, 8.0, N, N, 125.0, 216.0, 343.0, N};
    struct Case {
        int method;
        bool edges;
    };
    std::vector<std::vector<double>> filledY;
    for (const Case c : {Case{0, true}, Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(testing::Message() << c.method << c.edges);
        Open({"X", "Y"}, {{xs, std::vector<double>(xs.size(), 1.0)},
                          {std::vector<double>(ys.size(), 2.0), ys},
                          {{N, N}, {N, N}},
                          {{N, 5.0}, {N, 6.0}}},
             {true, true, true, false});
        ASSERT_EQ(RunGapFill(db(), {"X", "Y", c.method, c.edges}, {}), RunResult::Done);
        const std::vector<double> x = Column(db(), 0, "X");
        if (c.method == 0) {
            EXPECT_DOUBLE_EQ(x[3], 20.0);
            EXPECT_DOUBLE_EQ(x[4], 30.0);
            if (c.edges) {
                // Continued from the slopes next to each edge (after the interior fill).
                EXPECT_DOUBLE_EQ(x[1], 0.0);
                EXPECT_DOUBLE_EQ(x[0], -10.0);
                EXPECT_DOUBLE_EQ(x[6], 50.0);
            } else {
                EXPECT_EQ(x[0], N);
                EXPECT_EQ(x[1], N);
                EXPECT_EQ(x[6], N);
            }
        }
        // A column without valid values stays missing, with edges too.
        EXPECT_EQ(Column(db(), 2, "X"), (std::vector<double>{N, N}));
        // Unselected lines are not touched.
        EXPECT_EQ(Column(db(), 3, "X"), (std::vector<double>{N, 5.0}));
        filledY.push_back(Column(db(), 1, "Y"));
    }
    // Linear, spline, nearest and Akima give different interior values.
    EXPECT_DOUBLE_EQ(filledY[0][3], 8.0 + (125.0 - 8.0) / 3.0);
    EXPECT_DOUBLE_EQ(filledY[3][3], 8.0);    // nearest: the closer neighbour
    EXPECT_DOUBLE_EQ(filledY[3][4], 125.0);
    EXPECT_NE(filledY[2][3], filledY[0][3]);
    EXPECT_NE(filledY[4][3], filledY[0][3]);
    EXPECT_NE(filledY[4][3], filledY[2][3]);
    // Valid values are never changed.
    for (const auto& y : filledY)
        EXPECT_EQ(y[5], 125.0);
}

TEST_F(CoordRuns, GapFillCancelInTheSecondColumnUndoesTheFirst)
{
    Open({"X", "Y"}, {{{1.0, N, 3.0}, {1.0, N, 3.0}}});
    const auto before = Snapshot(db());
    int steps = 0;
    // Steps: 0 of 100, then one per line and column.
    EXPECT_EQ(RunGapFill(db(), {"X", "Y", 0, true}, CancelAtStep(3, &steps)), RunResult::Cancelled);
    EXPECT_EQ(Snapshot(db()), before);
}

} // namespace
