// Drill-hole tables: desurvey of collar and survey rows into traces, the
// order of tied stations, hole matching, interval rows, the point at a depth
// along a trace, and tables that lack a column.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "tests/scene3d/drillholes/DrillHoleTablesTestSupport.h"

namespace drill_tables_test {

using namespace zr::scene3d::drillholes;
using drilltest::Line;
using drilltest::MakeTable;

// A leading $ marks a text column for MakeTable, and names without it make numeric columns. The
// order gives the column numbers used below: 0 for the ID up to 4 for the total depth.
const QStringList kCollarColumns = {QStringLiteral("$HoleID"), QStringLiteral("X"), QStringLiteral("Y"),
                                    QStringLiteral("Elevation"), QStringLiteral("Depth")};
// "To" holds the depth of a station. Column numbers start again at 0, since they count within the
// survey table.
const QStringList kSurveyColumns = {QStringLiteral("$HoleID"), QStringLiteral("To"), QStringLiteral("Azimuth"),
                                    QStringLiteral("Dip")};

// The column numbers that fit the two header lists above. Tests with another layout change single
// fields of the returned copy.
DrillHoleChannels StandardChannels()
{
    const DrillHoleChannels ch = DrillHoleChannels::InTableOrder();
    return ch;
}

using Pt = std::array<double, 4>; // x, y, z, depth

// The points are listed from the collar down, and the traces of a case are expected in the order
// of the collar rows.
struct ExpectedTrace {
    QString id;
    std::vector<Pt> points;
};

// Sines and cosines for dips of 45 and 60 degrees, so that expected points can be written as
// length times factor.
const double c45 = std::cos(M_PI / 4), s45 = std::sin(M_PI / 4);
const double c60 = std::cos(M_PI / 3), s60 = std::sin(M_PI / 3);

// One set of tables with the traces it must give. The outer vector of collar or survey holds table
// lines, and each line holds its rows, so one case can spread its rows over several lines.
struct DesurveyCase {
    const char* name;
    std::vector<Line> collar;
    std::vector<Line> survey;
    // Passes a null pointer in place of a table, which is not the same as a survey table without
    // rows.
    bool noSurveyTable = false;
    // Column 3 is the elevation. With -1 no column is read and zValue serves as the elevation of
    // all collars.
    int zChannel = 3;
    double zValue = 0.0;
    std::vector<ExpectedTrace> traces;
    // The holes that must be named as having no survey data, in collar order.
    QStringList noSurvey;
};

// In all these cases a stretch runs straight, with the orientation of the station at its upper
// end. For length L the step is L·cos(dip)·sin(azimuth) in x, L·cos(dip)·cos(azimuth) in y and
// L·sin(dip) downwards in z. Azimuth 0 therefore runs along +Y and azimuth 90 along +X.
std::vector<DesurveyCase> DesurveyCases()
{
    std::vector<DesurveyCase> cases;
    // No station lies at depth 0, so the first 30 m borrow the orientation of the station at 30 m.
    // With azimuth 90 and dip 45 that gives x = 1000 + 21.21 and z = 300 - 21.21. The station's
    // own orientation then carries on for the last 20 m.
    cases.push_back({"first station at 30 m takes its orientation from the collar",
                     {{{"DH1", "1000", "2000", "300", "50"}}},
                     {{{"DH1", "30", "90", "45"}}},
                     false, 3, 0.0,
                     {{"DH1",
                       {{1000, 2000, 300, 0},
                        {1000 + 30 * c45, 2000, 300 - 30 * s45, 30},
                        {1000 + 50 * c45, 2000, 300 - 50 * s45, 50}}}},
                     {}});
    // The station at 60 m lies below the total depth of 50 m, so its azimuth of 180 has no effect.
    // The one at 40 m leads the last 10 m along +X, from x = 0 to x = 10.
    cases.push_back({"a station deeper than the total depth is dropped, the last kept one extended",
                     {{{"A", "0", "0", "0", "50"}}},
                     {{{"A", "0", "0", "90"}, {"A", "40", "90", "0"}, {"A", "60", "180", "0"}}},
                     false, 3, 0.0,
                     {{"A", {{0, 0, 0, 0}, {0, 0, -40, 40}, {10, 0, -40, 50}}}},
                     {}});
    // The bottom lies 20 m past the last station, and azimuth 0 with dip 0 adds those 20 m to y.
    cases.push_back({"a last station at 80 m reaches 100 m with its orientation",
                     {{{"B", "0", "0", "0", "100"}}},
                     {{{"B", "0", "0", "90"}, {"B", "80", "0", "0"}}},
                     false, 3, 0.0,
                     {{"B", {{0, 0, 0, 0}, {0, 0, -80, 80}, {0, 20, -80, 100}}}},
                     {}});
    // The station at 100 m is kept, as it is not deeper than the total depth, and its point
    // already is the bottom. A further point would only repeat it with a stretch of zero length.
    cases.push_back({"a last station at exactly the total depth adds nothing",
                     {{{"C", "0", "0", "0", "100"}}},
                     {{{"C", "0", "0", "90"}, {"C", "100", "0", "90"}}},
                     false, 3, 0.0,
                     {{"C", {{0, 0, 0, 0}, {0, 0, -100, 100}}}},
                     {}});
    // The sign of the dip does not matter: both holes go down, by 10·sin 60 = 8.66 m, and move 5 m
    // along +Y.
    cases.push_back({"dip -60 gives the trace of dip 60",
                     {{{"P", "0", "0", "0", "10"}, {"N", "100", "0", "0", "10"}}},
                     {{{"P", "0", "0", "60"}, {"N", "0", "0", "-60"}}},
                     false, 3, 0.0,
                     {{"P", {{0, 0, 0, 0}, {0, 10 * c60, -10 * s60, 10}}},
                      {"N", {{100, 0, 0, 0}, {100, 10 * c60, -10 * s60, 10}}}},
                     {}});
    // The cosine of 90 degrees comes out as a tiny number and not exactly zero, so the azimuth of
    // 237 can still shift x and y by around 1e-15. The tolerance in ExpectTraces absorbs that.
    cases.push_back({"dip 90 goes straight down whatever the azimuth; azimuth 90 dip 0 runs along +X",
                     {{{"V", "0", "0", "0", "10"}, {"E", "5", "5", "50", "10"}}},
                     {{{"V", "0", "237", "90"}, {"E", "0", "90", "0"}}},
                     false, 3, 0.0,
                     {{"V", {{0, 0, 0, 0}, {0, 0, -10, 10}}}, {"E", {{5, 5, 50, 0}, {15, 5, 50, 10}}}},
                     {}});
    // The stations have to be gathered from both lines before sorting. In depth order they are 0 m
    // straight down, 10 m along +X and 20 m along +Y, which gives the three stretches of 10 m
    // each.
    cases.push_back({"stations in any order and on several survey lines make one trace",
                     {{{"H", "0", "0", "0", "30"}}},
                     {{{"H", "20", "0", "0"}, {"H", "0", "0", "90"}}, {{"H", "10", "90", "0"}}},
                     false, 3, 0.0,
                     {{"H", {{0, 0, 0, 0}, {0, 0, -10, 10}, {10, 0, -10, 20}, {10, 10, -10, 30}}}},
                     {}});
    // Matching uses a stripped key without case, while the trace shows the collar's own text,
    // stripped but with its case kept: "dh-7" and not "DH-7".
    cases.push_back({"IDs match stripped and ignoring case; the trace keeps the collar's text",
                     {{{" dh-7\t", "0", "0", "0", "10"}}},
                     {{{"DH-7 ", "0", "90", "0"}}},
                     false, 3, 0.0,
                     {{"dh-7", {{0, 0, 0, 0}, {10, 0, 0, 10}}}},
                     {}});
    // "r" has the same key as "R", so its row is skipped although it stands on another line and
    // has other coordinates. Q, on the same line as the repeated ID, still gets its trace.
    cases.push_back({"a repeated collar ID: the first row wins",
                     {{{"R", "0", "0", "0", "10"}}, {{"r", "500", "500", "0", "10"}, {"Q", "1", "1", "1", "1"}}},
                     {{{"R", "0", "90", "0"}, {"Q", "0", "0", "90"}}},
                     false, 3, 0.0,
                     {{"R", {{0, 0, 0, 0}, {10, 0, 0, 10}}}, {"Q", {{1, 1, 1, 0}, {1, 1, 0, 1}}}},
                     {}});
    // Both an empty cell and "*" count as null here. A skipped collar leaves no trace and is not
    // named among the holes without survey either.
    cases.push_back({"collar rows with a null elevation, a null depth or no ID are skipped",
                     {{{"Z1", "0", "0", "", "10"},
                       {"Z2", "0", "0", "7", "10"},
                       {"Z3", "0", "0", "7", "*"},
                       {"  ", "0", "0", "7", "10"}}},
                     {{{"Z1", "0", "0", "90"}, {"Z2", "0", "0", "90"}, {"Z3", "0", "0", "90"}}},
                     false, 3, 0.0,
                     {{"Z2", {{0, 0, 7, 0}, {0, 0, -3, 10}}}},
                     {}});
    // Z1 now gets a trace in spite of its empty elevation cell, and the 7 stored for Z2 is
    // ignored. Both start at 120.5 and end 10 m lower, at 110.5.
    cases.push_back({"a typed elevation serves every collar, null cells of the column unread",
                     {{{"Z1", "0", "0", "", "10"}, {"Z2", "0", "0", "7", "10"}}},
                     {{{"Z1", "0", "0", "90"}, {"Z2", "0", "0", "90"}}},
                     false, -1, 120.5,
                     {{"Z1", {{0, 0, 120.5, 0}, {0, 0, 110.5, 10}}}, {"Z2", {{0, 0, 120.5, 0}, {0, 0, 110.5, 10}}}},
                     {}});
    // Without stations a hole runs straight down from the collar to its total depth, so B goes
    // from 20 to 0. Its ID goes into the list that NoSurveyMessage turns into text.
    cases.push_back({"no survey table: every hole vertical and named in order",
                     {{{"A", "0", "0", "10", "10"}, {"B", "5", "5", "20", "20"}}},
                     {},
                     true, 3, 0.0,
                     {{"A", {{0, 0, 10, 0}, {0, 0, 0, 10}}}, {"B", {{5, 5, 20, 0}, {5, 5, 0, 20}}}},
                     {"A", "B"}});
    // T0 has no station, so it gets the vertical trace, whose two ends coincide at depth 0. T1 has
    // a station, but it lies below the total depth and there is no length to extend over, so only
    // the collar point remains. Only T0 is named, as T1 does have survey data.
    cases.push_back({"total depth 0: two collar points without station, one point with stations below",
                     {{{"T0", "1", "2", "3", "0"}, {"T1", "1", "2", "3", "0"}}},
                     {{{"T1", "10", "0", "90"}}},
                     false, 3, 0.0,
                     {{"T0", {{1, 2, 3, 0}, {1, 2, 3, 0}}}, {"T1", {{1, 2, 3, 0}}}},
                     {"T0"}});
    // Table order 20/az90, 20/az180, 0: the exchange puts the 0 m station
    // first and the az90 one last, so the stretch below 20 m runs along +X.
    cases.push_back({"two stations at one depth: zero stretch, the later one after sorting leads on",
                     {{{"S", "0", "0", "0", "30"}}},
                     {{{"S", "20", "90", "0"}, {"S", "20", "180", "0"}, {"S", "0", "0", "90"}}},
                     false, 3, 0.0,
                     {{"S", {{0, 0, 0, 0}, {0, 0, -20, 20}, {0, 0, -20, 20}, {10, 0, -20, 30}}}},
                     {}});
    // No station lies within the 10 m, yet the hole is not treated as unsurveyed. After sorting,
    // the 40 m station comes first and its azimuth 0 leads the whole hole along +Y. Taking the
    // first row of the table instead would lead it along +X.
    cases.push_back({"every station below the total depth: the shallowest one's orientation, not named",
                     {{{"D", "0", "0", "0", "10"}}},
                     {{{"D", "50", "90", "0"}, {"D", "40", "0", "0"}}},
                     false, 3, 0.0,
                     {{"D", {{0, 0, 0, 0}, {0, 10, 0, 10}}}},
                     {}});
    // The row at 0 m lacks an azimuth and is left out whole. If its dip of 90 were used, the hole
    // would start straight down. Instead the station at 5 m also leads the stretch above it, so
    // the trace runs along +X from the collar. The station of X, which has no collar, makes no
    // trace.
    cases.push_back({"survey rows with a null number or no ID are skipped; stations of no collar unused",
                     {{{"Q", "0", "0", "0", "10"}}},
                     {{{"Q", "0", "", "90"}, {"", "0", "0", "90"}, {"Q", "5", "90", "0"}, {"X", "0", "0", "45"}}},
                     false, 3, 0.0,
                     {{"Q", {{0, 0, 0, 0}, {5, 0, 0, 5}, {10, 0, 0, 10}}}},
                     {}});
    return cases;
}

// Compares count, order, IDs and points. A failed ASSERT leaves only this helper, so the calling
// test goes on with its next case. The sizes are asserted because the loops index both lists
// together.
void ExpectTraces(const std::vector<DrillHoleTrace>& got, const std::vector<ExpectedTrace>& want, const char* name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t t = 0; t < want.size(); ++t) {
        EXPECT_EQ(got[t].HoleID, want[t].id) << name;
        ASSERT_EQ(got[t].Points.size(), want[t].points.size()) << name << " " << want[t].id.toStdString();
        for (std::size_t p = 0; p < want[t].points.size(); ++p) {
            const TracePoint& g = got[t].Points[p];
            const Pt& w = want[t].points[p];
            EXPECT_NEAR(g.x, w[0], 1e-9) << name << " point " << p;
            EXPECT_NEAR(g.y, w[1], 1e-9) << name << " point " << p;
            EXPECT_NEAR(g.z, w[2], 1e-9) << name << " point " << p;
            // Depths are compared exactly, unlike the coordinates, which pass through sines and
            // cosines and need the tolerance.
            EXPECT_EQ(g.depth, w[3]) << name << " point " << p;
        }
    }
}


TEST(DrillHoleTables, DesurveyCases)
{
    for (const DesurveyCase& c : DesurveyCases()) {
        auto collar = MakeTable(kCollarColumns, c.collar);
        // The survey pointer is null when the case asks for no table, and ComputeDrillHoleTraces
        // has to accept that.
        auto survey = c.noSurveyTable ? nullptr : MakeTable(kSurveyColumns, c.survey);
        DrillHoleChannels ch = StandardChannels();
        // These two fields are set for all cases. Those that read the elevation column pass 3,
        // which is the standard column anyway.
        ch.DrillHoleZ = c.zChannel;
        ch.DrillHoleZValue = c.zValue;
        std::vector<DrillHoleTrace> traces(3); // emptied first
        // The wrong entry must vanish even where no hole is to be named, so the function has to
        // clear the list and not just append to it.
        QStringList noSurvey{QStringLiteral("stale")};
        const DrillTableResult r = ComputeDrillHoleTraces(collar.get(), survey.get(), ch, traces, &noSurvey);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        ExpectTraces(traces, c.traces, c.name);
        EXPECT_EQ(noSurvey, c.noSurvey) << c.name;
    }
}

TEST(DrillHoleTables, SurveyInTheCollarTableItself)
{
    // One table holding collar and survey columns side by side.
    auto db = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                         QStringLiteral("TD"), QStringLiteral("To"), QStringLiteral("Az"), QStringLiteral("Dip")},
                        {{{"K", "0", "0", "0", "10", "0", "90", "0"}}});
    // One table is passed in both roles. The collar numbers stay as they are, and the survey
    // numbers point to the ID column again and to columns 5, 6 and 7 of the same row.
    DrillHoleChannels ch = StandardChannels();
    ch.SurveyID = 0;
    ch.SurveyExtend = 5;
    ch.SurveyAzimuth = 6;
    ch.SurveyDip = 7;
    std::vector<DrillHoleTrace> traces;
    ASSERT_TRUE(ComputeDrillHoleTraces(db.get(), db.get(), ch, traces).ok);
    ExpectTraces(traces, {{"K", {{0, 0, 0, 0}, {10, 0, 0, 10}}}}, "same table");
}

// Each table has two lines, and the first of each is deselected. Of the collars only B is left,
// and the one selected survey line holds a station of A. So B has no station, runs straight down
// and is named.
TEST(DrillHoleTables, OnlySelectedLinesAreRead)
{
    auto collar = MakeTable(kCollarColumns, {{{"A", "0", "0", "0", "10"}}, {{"B", "0", "0", "0", "10"}}});
    auto survey = MakeTable(kSurveyColumns, {{{"A", "0", "90", "0"}}, {{"A", "0", "0", "0"}}});
    collar->SelectLine(0, false);
    survey->SelectLine(0, false);
    std::vector<DrillHoleTrace> traces;
    QStringList noSurvey;
    ASSERT_TRUE(ComputeDrillHoleTraces(collar.get(), survey.get(), StandardChannels(), traces, &noSurvey).ok);
    ExpectTraces(traces, {{"B", {{0, 0, 0, 0}, {0, 0, -10, 10}}}}, "selection");
    EXPECT_EQ(noSurvey, QStringList{QStringLiteral("B")});
}

TEST(DrillHoleTables, TableWithoutANeededColumnIsRefusedNamingIt)
{
    // A null table marks the case that must succeed. In the others, table and column are pieces of
    // text the message has to contain.
    struct Case {
        const char* name;
        int DrillHoleDepth, DrillHoleZ, SurveyAzimuth;
        bool withSurvey;
        const char* table;
        const char* column;
    };
    // Columns count from 0, so 5 is the first number past the five collar columns and 4 the first
    // past the four survey columns. An azimuth column of 17 does no harm in the last case, because
    // survey columns are checked only when there is a survey table.
    const Case cases[] = {
        {"depth past the columns", 5, 3, 2, true, "collars.zdb", "column 5 (Total Depth)"},
        {"elevation past the columns", 4, 9, 2, true, "collars.zdb", "column 9 (Elevation)"},
        {"azimuth past the columns", 4, 3, 4, true, "surveys.zdb", "column 4 (Azimuth)"},
        {"an unset column", -1, 3, 2, true, "collars.zdb", "column -1 (Total Depth)"},
        {"survey columns unused without survey table", 4, 3, 17, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        auto collar = MakeTable(kCollarColumns, {{{"A", "0", "0", "0", "10"}}});
        auto survey = MakeTable(kSurveyColumns, {{{"A", "0", "90", "0"}}});
        // The paths only give the tables names that the message can show, so that a user can tell
        // which of the two lacks the column.
        collar->SetDbPath(QStringLiteral("/nowhere/collars.zdb"));
        survey->SetDbPath(QStringLiteral("/nowhere/surveys.zdb"));
        DrillHoleChannels ch = StandardChannels();
        ch.DrillHoleDepth = c.DrillHoleDepth;
        ch.DrillHoleZ = c.DrillHoleZ;
        ch.SurveyAzimuth = c.SurveyAzimuth;
        // Starts with two empty traces so that the checks below can see a refused call clear old
        // results instead of leaving them to be drawn.
        std::vector<DrillHoleTrace> traces(2);
        QStringList noSurvey;
        const DrillTableResult r =
            ComputeDrillHoleTraces(collar.get(), c.withSurvey ? survey.get() : nullptr, ch, traces, &noSurvey);
        if (!c.table) {
            EXPECT_TRUE(r.ok) << c.name;
            EXPECT_EQ(traces.size(), 1u) << c.name;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.message.contains(QLatin1String(c.table))) << c.name << ": " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QLatin1String(c.column))) << c.name << ": " << r.message.toStdString();
        EXPECT_TRUE(traces.empty()) << c.name;
        EXPECT_TRUE(noSurvey.isEmpty()) << c.name;
    }
}

// An empty list gives an empty message, so a caller can tell from the text whether there is
// anything to report. The IDs appear in the given order with their case unchanged.
TEST(DrillHoleTables, NoSurveyMessageJoinsTheIdsWithSlashes)
{
    EXPECT_TRUE(NoSurveyMessage({}).isEmpty());
    EXPECT_EQ(NoSurveyMessage({QStringLiteral("DH1"), QStringLiteral("dh 2"), QStringLiteral("7")}),
              QStringLiteral("The following drill holes have no survey data and are displayed vertically:\n"
                             "DH1/dh 2/7"));
}

// The shortcut sorts must leave tied depths exactly where the exchange sort
// leaves them: tables with many ties, in sorted, reversed and random order.
TEST(DrillHoleTables, StationSortMatchesTheExchangeSortIncludingTies)
{
    // The fixed seed gives the same tables on every run, so a trial number in a failure message
    // leads back to the same data.
    std::mt19937 rng(52);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + int(rng() % 60);
        // Every third trial draws from up to 1000 depths and has few ties. The others have at most
        // 6 depths, so with up to 60 stations ties are plentiful.
        const int distinct = 1 + int(rng() % (trial % 3 == 0 ? 1000 : 6)); // few values: many ties
        std::vector<SurveyStation> st(static_cast<std::size_t>(n));
        // The azimuth holds the index at which the station was made. It identifies a station among
        // others of equal depth, which the depth alone could not.
        for (int i = 0; i < n; ++i)
            st[std::size_t(i)] = {double(rng() % unsigned(distinct)) * 2.5, double(i), double(trial)};
        if (trial % 7 == 1)
            std::sort(st.begin(), st.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
        if (trial % 7 == 2)
            std::sort(st.begin(), st.end(), [](auto& a, auto& b) { return a.depth > b.depth; });
        // The copy is taken after the sorting or reversing above, so both sorts start from the
        // same order. That order decides where ties end up.
        std::vector<SurveyStation> reference = st;
        // The exchange sort is not stable. For depths 20, 20, 0 it swaps the first station with
        // the last and yields 0, second 20, first 20, whereas a stable sort would keep the first
        // 20 ahead of the second. The faster sort must reproduce that result.
        ExchangeSortStations(reference);
        SortStationsByDepth(st);
        ASSERT_EQ(st.size(), reference.size());
        for (std::size_t i = 0; i < st.size(); ++i) {
            ASSERT_EQ(st[i].depth, reference[i].depth) << "trial " << trial << " index " << i;
            // This comparison is the one that notices exchanged ties, since the depths would agree
            // either way.
            ASSERT_EQ(st[i].azimuth, reference[i].azimuth) << "trial " << trial << " index " << i;
        }
    }
}

// Ten thousand holes, each with stations on two survey lines in reversed
// order and its ID in another case: every hole finds its own stations.
TEST(DrillHoleTables, TenThousandHolesMatchTheirOwnStations)
{
    // With this many holes, a search through all stations for each hole would take noticeably
    // long, so the test also puts load on the lookup by key.
    const int holes = 10000;
    Line collarRows, surveyA, surveyB;
    for (int h = 0; h < holes; ++h) {
        const QString id = QStringLiteral("DH-%1").arg(h);
        // Position and total depth follow from h: x is 10h, y is -h, and the depth runs from 10 to
        // 16 m. A hole that took another one's row would end in the wrong place.
        collarRows.push_back({id, QString::number(h * 10), QString::number(-h), QStringLiteral("100"),
                              QString::number(10 + h % 7)});
        // Azimuth h % 360 below 5 m, straight down above.
        surveyA.push_back({id.toLower(), QStringLiteral("5"), QString::number(h % 360), QStringLiteral("0")});
        // The leading blank here and the lower case in the other line make both survey spellings
        // differ from the collar's. A hole must still gather one station from each line.
        surveyB.push_back({QStringLiteral(" ") + id, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("90")});
    }
    // The first survey line now runs from the last hole to the first, so pairing collar and
    // station by row position would fail.
    std::reverse(surveyA.begin(), surveyA.end());
    auto collar = MakeTable(kCollarColumns, {collarRows});
    auto survey = MakeTable(kSurveyColumns, {surveyA, surveyB});
    std::vector<DrillHoleTrace> traces;
    QStringList noSurvey;
    ASSERT_TRUE(ComputeDrillHoleTraces(collar.get(), survey.get(), StandardChannels(), traces, &noSurvey).ok);
    ASSERT_EQ(traces.size(), std::size_t(holes));
    EXPECT_TRUE(noSurvey.isEmpty());
    for (int h = 0; h < holes; ++h) {
        const DrillHoleTrace& t = traces[std::size_t(h)];
        ASSERT_EQ(t.HoleID, QStringLiteral("DH-%1").arg(h));
        ASSERT_EQ(t.Points.size(), 3u) << h;
        // The last stretch starts at 5 m and is td - 5 long. For h = 8 the total depth is 11 m, so
        // 6 m run at azimuth 8 degrees: x = 80 + 0.835 and y = -8 + 5.942.
        const double td = 10 + h % 7, a = (h % 360) * M_PI / 180;
        // The first 5 m run straight down from the collar at 100 whatever the hole.
        EXPECT_NEAR(t.Points[1].z, 95.0, 1e-9) << h;
        EXPECT_NEAR(t.Points[2].x, h * 10 + std::sin(a) * (td - 5), 1e-9) << h;
        EXPECT_NEAR(t.Points[2].y, -h + std::cos(a) * (td - 5), 1e-9) << h;
        EXPECT_EQ(t.Points[2].depth, td) << h;
    }
    // The index returns positions in the trace list, or -1 for an ID that is not there. IDs end at
    // DH-9999, so DH-10000 must miss even though DH-1000 is the beginning of it.
    const DrillHoleTraceIndex index(traces);
    EXPECT_EQ(index.Find(QStringLiteral("dh-9999")), 9999);
    EXPECT_EQ(index.Find(QStringLiteral("DH-10000")), -1);
}

// Searches with spellings that must or must not meet the same key. When two traces share a key the
// lower position wins, so "alpha" gives 0 and not 2.
TEST(DrillHoleTables, TraceIndexFindsTheFirstTraceOfAKey)
{
    std::vector<DrillHoleTrace> traces(5);
    traces[0].HoleID = QStringLiteral("Alpha");
    traces[1].HoleID = QStringLiteral("BETA");
    traces[2].HoleID = QStringLiteral("alpha"); // a copy list may repeat a hole
    traces[3].HoleID = QStringLiteral("Ärz-1");
    // The escape takes exactly four hex digits, so the 9 is a character of its own and the ID has
    // two characters.
    traces[4].HoleID = QString::fromUtf8("\u212A9"); // the Kelvin sign folds to k
    const DrillHoleTraceIndex index(traces);
    // Blanks at the ends are stripped, including line breaks, the no-break space and the em space,
    // but a blank inside the ID stays and makes it another one. Case folding reaches beyond ASCII,
    // as in Ä and ä. An ID that is empty after stripping finds nothing, and a longer ID does not
    // match by its beginning.
    const struct {
        const char* id;
        int want;
    } cases[] = {{"Alpha", 0},        {"ALPHA", 0},  {" alpha\t", 0}, {"\v\r\nalpha\f", 0}, {"\u00A0alpha\u2003", 0},
                 {"al pha", -1},      {"beta", 1},   {"äRZ-1", 3},    {"ÄRZ-1", 3},          {"k9", 4},
                 {"K9", 4},           {"gamma", -1}, {"", -1},        {" ", -1},             {"alphaa", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(index.Find(QString::fromUtf8(c.id)), c.want) << c.id;
    EXPECT_EQ(DrillHoleKey(QStringLiteral("  Dh-1 \t")), QStringLiteral("dh-1"));
}

// A numeric ID column reads as the database shows it: GetData(row, true).
TEST(DrillHoleTables, NumericIdsReadAsShown)
{
    auto db = MakeTable({QStringLiteral("ID"), QStringLiteral("$Text")},
                        {{{"7", " a "}, {"7", "b"}, {"", ""}, {"7.5", "c"}, {"-3", "c"}, {"1000000", "d"}}});
    // The number of decimals changes the shown text of column 0, so the bulk reader has to follow
    // the channel's setting and not format numbers in its own way.
    for (const int decimals : {0, 2, 4}) {
        db->SetChannelDecimals(0, decimals);
        ZrLine* line = db->GetLine(0);
        for (const int c : {0, 1}) {
            const ZrChannel* channel = line->GetChannel(c);
            // Asks for 8 texts although the line has 6 rows. The two beyond the end must be there
            // too and equal what GetData gives for those rows.
            const std::vector<QString> texts = ReadColumnShownTexts(channel, 8);
            ASSERT_EQ(texts.size(), 8u);
            for (int r = 0; r < 8; ++r)
                EXPECT_EQ(texts[std::size_t(r)], channel->GetData(r, true)) << decimals << " " << c << " " << r;
        }
    }
    // A collar numbered 7 (shown without decimals) and survey rows typed "7".
    auto collar = MakeTable({QStringLiteral("HoleID"), QStringLiteral("X"), QStringLiteral("Y"),
                             QStringLiteral("Elevation"), QStringLiteral("Depth")},
                            {{{"7", "0", "0", "0", "10"}}});
    // The ID is compared as shown text, so the decimals matter: a 7 shown as 7.00 would not be the
    // same text as the "7" in the survey rows.
    collar->SetChannelDecimals(0, 0);
    auto survey = MakeTable(kSurveyColumns, {{{"7", "0", "90", "0"}}});
    std::vector<DrillHoleTrace> traces;
    ASSERT_TRUE(ComputeDrillHoleTraces(collar.get(), survey.get(), StandardChannels(), traces).ok);
    ExpectTraces(traces, {{"7", {{0, 0, 0, 0}, {10, 0, 0, 10}}}}, "numeric id");
}

// A row counts only if it has an ID, a from and a to. Missing values in the extra columns do not
// drop a row but come back as kDrillNull.
TEST(DrillHoleTables, IntervalRowsOfSelectedLinesWithValuesAndCodes)
{
    auto db = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To"),
                         QStringLiteral("Cu"), QStringLiteral("Au"), QStringLiteral("$Lith")},
                        {{{" DH1", "0", "5", "0.5", "", " GRN "},
                          {"DH1", "", "10", "1", "1", "BAS"},   // null from: left out
                          {"", "10", "12", "1", "1", "BAS"},    // no ID: left out
                          {"dh1", "30", "10", "2.5", "0.1", ""}}, // from > to kept as stored
                         {{"DH2", "1", "2", "9", "9", "QTZ"}},   // unselected
                         {{"DH3", "0", "4", "", "3", "SCH"}}});
    db->SelectLine(1, false);
    // Columns 0, 1 and 2 are ID, from and to. Columns 3 and 4 are read as extra numbers, and
    // column 5 as text.
    const DrillIntervalRows r = ReadDrillIntervals(db.get(), 0, 1, 2, {3, 4}, 5);
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.rows.size(), 3u);
    const struct {
        const char* id;
        double from, to;
        int line, row;
        double cu, au;
        const char* code;
    } want[] = {{"DH1", 0, 5, 0, 0, 0.5, kDrillNull, "GRN"},
                {"dh1", 30, 10, 0, 3, 2.5, 0.1, ""},
                {"DH3", 0, 4, 2, 0, kDrillNull, 3, "SCH"}};
    // Extra values are stored column by column, extra[column][row], whereas the texts form one
    // list. Both run parallel to rows, so a skipped row must be skipped in all of them.
    ASSERT_EQ(r.extra.size(), 2u);
    ASSERT_EQ(r.extraTexts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.rows[i].id, QLatin1String(want[i].id));
        EXPECT_EQ(r.rows[i].from, want[i].from);
        EXPECT_EQ(r.rows[i].to, want[i].to);
        EXPECT_EQ(r.rows[i].line, want[i].line);
        EXPECT_EQ(r.rows[i].row, want[i].row);
        EXPECT_EQ(r.extra[0][i], want[i].cu);
        EXPECT_EQ(r.extra[1][i], want[i].au);
        EXPECT_EQ(r.extraTexts[i], QLatin1String(want[i].code));
    }
    // Without extra columns or codes the lists stay empty.
    const DrillIntervalRows plain = ReadDrillIntervals(db.get(), 0, 1, 2);
    EXPECT_EQ(plain.rows.size(), 3u);
    EXPECT_TRUE(plain.extra.empty());
    EXPECT_TRUE(plain.extraTexts.empty());
}

// A single column that is not there refuses the whole table, with no rows returned and the error
// naming file, column number and role. The text column may be -1, which means that none is wanted,
// while -1 for the ID is an error.
TEST(DrillHoleTables, IntervalTableWithoutAColumnNamesIt)
{
    auto db = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To")},
                        {{{"DH1", "0", "5"}}});
    db->SetDbPath(QStringLiteral("/nowhere/assays.zdb"));
    const struct {
        int id, from, to;
        std::vector<int> extra;
        int text;
        const char* column;
    } cases[] = {{0, 1, 3, {}, -1, "column 3 (To)"},
                 {0, 1, 2, {1, 6}, -1, "column 6 (Value)"},
                 {0, 1, 2, {}, 4, "column 4 (Code)"},
                 {-1, 1, 2, {}, -1, "column -1 (Hole ID)"}};
    for (const auto& c : cases) {
        const DrillIntervalRows r = ReadDrillIntervals(db.get(), c.id, c.from, c.to, c.extra, c.text);
        EXPECT_TRUE(r.rows.empty()) << c.column;
        EXPECT_TRUE(r.error.contains(QLatin1String("assays.zdb"))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.column))) << r.error.toStdString();
    }
}

TEST(DrillHoleTables, PointAtDepthCases)
{
    DrillHoleTrace t;
    t.HoleID = QStringLiteral("T");
    // The depth 20 occurs twice, so the trace contains a stretch of zero length. Interpolating
    // within it would divide by zero.
    t.Points = {{0, 0, 500, 0}, {0, 0, 480, 20}, {0, 0, 480, 20}, {10, 0, 480, 30}, {10, 20, 480, 50}};
    DrillHoleTrace single;
    single.Points = {{1, 2, 3, 0}};
    // Depths that turn back (a station above the collar): the first segment
    // that holds the depth counts.
    DrillHoleTrace turning;
    turning.Points = {{0, 0, 0, 0}, {0, 0, -10, -10}, {10, 0, -10, 10}};
    // Within a segment the point is interpolated by depth: 40 m is halfway between 30 and 50, so y
    // is 10. Beyond the ends the end point itself is returned with its own depth, 50 for a request
    // of 70. In the turning trace, 5 m lies in the segment from -10 to 10 at (5 + 10) / 20 = 0.75,
    // hence x = 7.5.
    const struct {
        const char* name;
        const DrillHoleTrace* trace;
        double depth;
        Pt want;
    } cases[] = {
        {"collar", &t, 0, {0, 0, 500, 0}},
        {"above the collar", &t, -5, {0, 0, 500, 0}},
        {"inside the first stretch", &t, 12, {0, 0, 488, 12}},
        {"at a station", &t, 30, {10, 0, 480, 30}},
        {"at a doubled station", &t, 20, {0, 0, 480, 20}},
        {"inside a later stretch", &t, 40, {10, 10, 480, 40}},
        {"at the bottom", &t, 50, {10, 20, 480, 50}},
        {"below the bottom", &t, 70, {10, 20, 480, 50}},
        {"one point, below", &single, 5, {1, 2, 3, 0}},
        {"one point, above", &single, -5, {1, 2, 3, 0}},
        {"turning trace", &turning, 5, {7.5, 0, -10, 5}},
        {"turning trace, in no segment", &turning, -20, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const TracePoint p = PointAtDepth(*c.trace, c.depth);
        EXPECT_DOUBLE_EQ(p.x, c.want[0]) << c.name;
        EXPECT_DOUBLE_EQ(p.y, c.want[1]) << c.name;
        EXPECT_DOUBLE_EQ(p.z, c.want[2]) << c.name;
        EXPECT_DOUBLE_EQ(p.depth, c.want[3]) << c.name;
        // The same answer when the caller knows the order.
        const TracePoint q = PointAtDepthOn(*c.trace, c.depth, TraceDepthsAscend(*c.trace));
        EXPECT_EQ(q.x, p.x) << c.name;
        EXPECT_EQ(q.z, p.z) << c.name;
    }
    // Only ascending depths allow a search that relies on order, so the turning trace must be
    // reported as unordered. Equal neighbours, as in t, still count as ascending.
    EXPECT_FALSE(TraceDepthsAscend(turning));
    EXPECT_TRUE(TraceDepthsAscend(t));
    // With no point at all there is nothing to clamp to, so the coordinates come back as the null
    // value and callers have to check for it.
    EXPECT_EQ(PointAtDepth(DrillHoleTrace{}, 3).x, kDrillNull);
}

TEST(DrillHoleTables, ASearchStartedAtTheLastSegmentGivesTheSameAnswers)
{
    // Depths down the hole, back up, at stations, repeated stations, beyond
    // both ends: the hinted search must agree with the plain one everywhere.
    DrillHoleTrace t;
    t.Points = {{0, 0, 500, 0}, {0, 0, 480, 20}, {0, 0, 480, 20}, {10, 0, 480, 30}, {10, 20, 480, 50}};
    std::mt19937 random(7);
    // The range leans towards positive steps, so the walk mostly goes down the hole but also turns
    // back. The clamp to -10 and 60 lets it pass both ends of the trace, which runs from 0 to 50.
    std::uniform_real_distribution<double> jump(-15.0, 25.0);
    // Chosen depths come first: above the collar, on stations, the doubled station asked for
    // twice, just above the bottom, below it, and a jump back to the top.
    std::vector<double> depths = {-5, 0, 10, 20, 20, 25, 30, 49.9, 50, 60, 12, 0};
    double d = 0;
    for (int i = 0; i < 400; ++i)
        depths.push_back(d = std::clamp(d + jump(random), -10.0, 60.0));
    // The largest possible value stands for no segment known yet, so the first search must cope
    // with a hint that is no valid index.
    std::size_t hint = std::size_t(-1);
    for (const double w : depths) {
        // The plain search is the reference. The hinted one uses the same hint variable throughout
        // and is never reset between depths, so a hint left far from the next depth must cost time
        // at most, not change the answer.
        const TracePoint want = PointAtDepthOn(t, w, true);
        const TracePoint got = PointAtDepthOn(t, w, true, hint);
        EXPECT_EQ(got.x, want.x) << w;
        EXPECT_EQ(got.y, want.y) << w;
        EXPECT_EQ(got.z, want.z) << w;
        EXPECT_EQ(got.depth, want.depth) << w;
    }
}

} // namespace drill_tables_test
