// Coordinate extraction: the depth each location takes, the point found on
// the trace, rows left as they were, the selection, cancel and refusals.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/drillholes/DrillTraceExtract.h"
#include "tests/common/TestSupport.h"
#include "tests/scene3d/drillholes/DrillHoleTablesTestSupport.h"

namespace drill_extract_test {

using namespace zr::scene3d::drillholes;
using drilltest::Line;
using drilltest::MakeTable;

const QStringList kSampleColumns = {QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To"),
                                    QStringLiteral("X_Mid"), QStringLiteral("Y_Mid"), QStringLiteral("Z_Mid")};

// A vertical hole V (collar 100, 200, 500, 50 m deep, no survey) and an
// inclined hole I: down 20 m, then 20 m along +X.
std::vector<DrillHoleTrace> SampleTraces()
{
    auto collar = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("X"), QStringLiteral("Y"),
                             QStringLiteral("Elevation"), QStringLiteral("Depth")},
                            {{{"V", "100", "200", "500", "50"}, {"I", "0", "0", "0", "40"}}});
    auto survey = MakeTable({QStringLiteral("$HoleID"), QStringLiteral("To"), QStringLiteral("Azimuth"),
                             QStringLiteral("Dip")},
                            {{{"I", "0", "0", "90"}, {"I", "20", "90", "0"}}});
    const DrillHoleChannels ch = DrillHoleChannels::InTableOrder();
    std::vector<DrillHoleTrace> traces;
    EXPECT_TRUE(ComputeDrillHoleTraces(collar.get(), survey.get(), ch, traces).ok);
    EXPECT_EQ(traces.size(), 2u);
    return traces;
}

DrillTraceExtractInput StandardInput(DrillSampleLocation location)
{
    DrillTraceExtractInput in;
    in.sampleID = 0;
    in.sampleFrom = 1;
    in.sampleTo = 2;
    in.location = location;
    in.xChannel = 3;
    in.yChannel = 4;
    in.zChannel = 5;
    return in;
}

std::array<double, 3> RowXYZ(ZrDataBase* db, int line, int row)
{
    ZrLine* l = db->GetLine(line);
    return {l->GetChannel(3)->GetValue(row), l->GetChannel(4)->GetValue(row), l->GetChannel(5)->GetValue(row)};
}


TEST(DrillTraceExtract, LocationsAndDepthsOnTheTrace)
{
    using L = DrillSampleLocation;
    const struct {
        const char* name;
        L location;
        const char *id, *from, *to;
        std::array<double, 3> want; // the row held 1, 2, 3 before
    } cases[] = {
        {"central location on a vertical hole", L::Centre, "V", "10", "14", {100, 200, 488}},
        {"start position", L::Start, "V", "10", "14", {100, 200, 490}},
        {"cut-off position", L::CutOff, "V", "10", "14", {100, 200, 486}},
        {"a depth beyond the total depth: the bottom point", L::Start, "V", "60", "70", {100, 200, 450}},
        {"a negative depth: the collar", L::Start, "V", "-5", "0", {100, 200, 500}},
        {"a depth at a station: that station", L::Start, "I", "20", "30", {0, 0, -20}},
        {"inside an inclined stretch", L::CutOff, "I", "20", "30", {10, 0, -20}},
        {"ID in another case with blanks", L::Centre, " i\t", "20", "40", {10, 0, -20}},
        {"start needs only from", L::Start, "V", "10", "", {100, 200, 490}},
        {"cut-off needs only to", L::CutOff, "V", "", "14", {100, 200, 486}},
        {"central without to: kept", L::Centre, "V", "10", "", {1, 2, 3}},
        {"start without from: kept", L::Start, "V", "", "14", {1, 2, 3}},
        {"no ID: kept", L::Centre, "  ", "10", "14", {1, 2, 3}},
        {"a hole without trace: kept", L::Centre, "W", "10", "14", {1, 2, 3}},
    };
    const std::vector<DrillHoleTrace> traces = SampleTraces();
    for (const auto& c : cases) {
        auto db = MakeTable(kSampleColumns, {{{c.id, c.from, c.to, "1", "2", "3"}}});
        const DrillTraceExtractResult r = ExtractDrillTraceCoordinates(db.get(), traces, StandardInput(c.location));
        ASSERT_EQ(r.status, DrillExtractStatus::Done) << c.name << ": " << r.message.toStdString();
        const bool kept = c.want == std::array<double, 3>{1, 2, 3};
        EXPECT_EQ(r.placed, kept ? 0 : 1) << c.name;
        EXPECT_EQ(r.skipped, kept ? 1 : 0) << c.name;
        const auto got = RowXYZ(db.get(), 0, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[std::size_t(k)], c.want[std::size_t(k)], 1e-9) << c.name << " axis " << k;
    }
    // A depth at a station gives that station's point to the last bit.
    auto db = MakeTable(kSampleColumns, {{{"I", "20", "30", "", "", ""}}});
    ASSERT_EQ(ExtractDrillTraceCoordinates(db.get(), traces, StandardInput(L::Start)).status,
              DrillExtractStatus::Done);
    const TracePoint& station = traces[1].Points[1];
    ASSERT_EQ(station.depth, 20.0);
    EXPECT_EQ(RowXYZ(db.get(), 0, 0), (std::array<double, 3>{station.x, station.y, station.z}));
}

// New columns hold null values: rows skipped stay null, unselected lines and
// columns shorter than their line are handled whole.
TEST(DrillTraceExtract, SelectedLinesOnlyAndSkippedRowsKeepTheirValues)
{
    auto db = MakeTable(kSampleColumns, {{{"V", "0", "10", "7", "", ""}, {"", "0", "10", "8", "", ""}},
                                         {{"V", "0", "10", "9", "9", "9"}},
                                         {{"I", "30", "40", "", "", ""}, {"W", "0", "1", "", "", ""}}});
    db->SelectLine(1, false);
    // Line 3 gets a row only in the ID column: the other columns are shorter.
    db->GetLine(2)->GetChannel(0)->AddPoint(QStringLiteral("V"));
    const std::vector<DrillHoleTrace> traces = SampleTraces();
    const DrillTraceExtractResult r =
        ExtractDrillTraceCoordinates(db.get(), traces, StandardInput(DrillSampleLocation::Start));
    ASSERT_EQ(r.status, DrillExtractStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.placed, 2);
    EXPECT_EQ(r.skipped, 3); // no ID, no trace, no from
    constexpr double n = kDrillNull;
    const struct {
        int line, row;
        std::array<double, 3> want;
    } rows[] = {{0, 0, {100, 200, 500}}, {0, 1, {8, n, n}}, {1, 0, {9, 9, 9}},
                {2, 0, {10, 0, -20}},    {2, 1, {n, n, n}}, {2, 2, {n, n, n}}};
    for (const auto& w : rows) {
        const auto got = RowXYZ(db.get(), w.line, w.row);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[std::size_t(k)], w.want[std::size_t(k)], 1e-9) << w.line << "/" << w.row << " " << k;
    }
    EXPECT_EQ(db->GetLine(2)->GetChannel(3)->GetChannelPointCount(), 3);
}

// In a table of many rows over several lines, a line's rows are placed
// while the next line is read and the one before written: every row gets
// what it gets when its line is the only one selected, rows without an ID,
// a trace or a depth keeping their values, a hole's rows running on from
// one line into the next. IDs in a column of numbers are read as shown.
TEST(DrillTraceExtract, ManyLinesGetWhatEachLineGetsAlone)
{
    for (const bool numericIds : {false, true}) {
        std::vector<DrillHoleTrace> traces = SampleTraces();
        QStringList columns = kSampleColumns;
        const char* ids[] = {"V", " i ", "W"};
        if (numericIds) {
            traces[0].HoleID = QStringLiteral("1");
            traces[1].HoleID = QStringLiteral("2");
            columns[0] = QStringLiteral("HoleID");
            ids[0] = "1";
            ids[1] = "2";
            ids[2] = "3";
        }
        std::vector<Line> lines;
        for (int l = 0; l < 6; ++l) {
            Line rows;
            for (int i = 0; i < 3000 + 500 * l; ++i) {
                const int kind = (i * 7 + l) % 11;
                const QString id = QString::fromLatin1(kind == 0 ? "" : kind == 1 ? ids[2] : ids[(i / 50) % 2]);
                rows.push_back({id, kind == 2 ? QString() : QString::number(i % 45), QString::number(i % 45 + 2),
                                kind < 3 ? QStringLiteral("1") : QString(), QStringLiteral("2"), QString()});
            }
            lines.push_back(rows);
        }
        const auto table = [&] {
            auto db = MakeTable(columns, lines);
            db->SetChannelDecimals(0, 0);
            return db;
        };
        auto all = table();
        const DrillTraceExtractResult r =
            ExtractDrillTraceCoordinates(all.get(), traces, StandardInput(DrillSampleLocation::Centre));
        ASSERT_EQ(r.status, DrillExtractStatus::Done) << r.message.toStdString();
        std::int64_t placed = 0, skipped = 0;
        for (int l = 0; l < int(lines.size()); ++l) {
            auto alone = table();
            for (int other = 0; other < int(lines.size()); ++other)
                alone->SelectLine(other, other == l);
            const DrillTraceExtractResult one =
                ExtractDrillTraceCoordinates(alone.get(), traces, StandardInput(DrillSampleLocation::Centre));
            ASSERT_EQ(one.status, DrillExtractStatus::Done);
            placed += one.placed;
            skipped += one.skipped;
            for (int row = 0; row < int(lines[std::size_t(l)].size()); ++row)
                ASSERT_EQ(RowXYZ(all.get(), l, row), RowXYZ(alone.get(), l, row)) << numericIds << ' ' << l << '/' << row;
        }
        EXPECT_EQ(r.placed, placed) << numericIds;
        EXPECT_EQ(r.skipped, skipped) << numericIds;
        // Rows of V and I are placed; those without an ID, of hole W or
        // without From keep their values.
        EXPECT_GT(r.skipped, 0) << numericIds;
        EXPECT_GT(r.placed, 2 * r.skipped) << numericIds;
    }
}

TEST(DrillTraceExtract, ProgressAndCancel)
{
    // Two lines of 10000 samples: progress steps inside a line and after it.
    Line rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({"V", QString::number(i % 50), QString::number(i % 50 + 1), "", "", ""});
    const std::vector<DrillHoleTrace> traces = SampleTraces();
    {
        auto db = MakeTable(kSampleColumns, {rows, rows});
        drilltest::ScriptedProgress progress;
        const auto r = ExtractDrillTraceCoordinates(db.get(), traces, StandardInput(DrillSampleLocation::Centre));
        EXPECT_EQ(r.status, DrillExtractStatus::Done);
        EXPECT_EQ(r.placed, 20000);
        EXPECT_EQ(progress.title, QStringLiteral("Extract 3D Coordinate of Drillhole Trace"));
        EXPECT_EQ(progress.begun, 1);
        EXPECT_EQ(progress.ended, 1);
        EXPECT_EQ(progress.lastStep, 20000);
        EXPECT_EQ(progress.lastTotal, 20000);
        EXPECT_DOUBLE_EQ(db->GetLine(1)->GetChannel(5)->GetValue(9999), 500 - 49.5);
    }
    // Steps: 1 the start, 2 and 3 inside line 1, 4 after it, 5 inside line 2.
    const struct {
        int cancelAt;
        bool firstLineWritten;
    } cases[] = {{1, false}, {2, false}, {3, false}, {5, true}};
    for (const auto& c : cases) {
        auto db = MakeTable(kSampleColumns, {rows, rows});
        db->SetCheckpoint(); // as the tool frame's run does
        const std::uint64_t stamp = db->DataStamp();
        drilltest::ScriptedProgress progress(c.cancelAt);
        const auto r = ExtractDrillTraceCoordinates(db.get(), traces, StandardInput(DrillSampleLocation::Centre));
        EXPECT_EQ(r.status, DrillExtractStatus::Cancelled) << c.cancelAt;
        EXPECT_EQ(progress.ended, 1) << c.cancelAt;
        EXPECT_EQ(db->DataStamp() != stamp, c.firstLineWritten) << c.cancelAt;
        // The line being worked on is never written.
        EXPECT_EQ(db->GetLine(1)->GetChannel(5)->GetValue(0), kDrillNull) << c.cancelAt;
        db->ResumeDB();
        for (const int l : {0, 1})
            for (const int col : {3, 4, 5})
                for (const int row : {0, 4095, 9999})
                    EXPECT_EQ(db->GetLine(l)->GetChannel(col)->GetValue(row), kDrillNull) << c.cancelAt;
    }
}

// A saved table, as the program opens it: in a tool run (a checkpoint) the
// columns go through to the table's journal line by line, without one they
// are written column by column; either way they read back as an unsaved
// table's do, after a save too, and a cancelled run returns the table to
// its checkpoint.
TEST(DrillTraceExtract, ASavedTableGetsTheSameColumnsWithOrWithoutAToolRun)
{
    Line rows;
    for (int i = 0; i < 9000; ++i) // two value blocks a column
        rows.push_back({i % 3 ? "V" : "I", QString::number(i % 40), QString::number(i % 40 + 1), "", "", ""});
    const std::vector<DrillHoleTrace> traces = SampleTraces();
    auto plain = MakeTable(kSampleColumns, {rows, rows});
    ASSERT_EQ(ExtractDrillTraceCoordinates(plain.get(), traces, StandardInput(DrillSampleLocation::Centre)).status,
              DrillExtractStatus::Done);
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("samples.zdb"));
    ASSERT_TRUE(MakeTable(kSampleColumns, {rows, rows})->SaveAsFile(path));
    const auto sameAsPlain = [&](ZrDataBase& db, const char* when) {
        for (int l : {0, 1})
            for (int row : {0, 1, 2, 7999, 8000, 8999})
                EXPECT_EQ(RowXYZ(&db, l, row), RowXYZ(plain.get(), l, row)) << when << ' ' << l << '/' << row;
    };
    for (const bool toolRun : {false, true}) {
        {
            ZrDataBase db;
            ASSERT_TRUE(db.ReadFile(path));
            if (toolRun)
                db.SetCheckpoint();
            ASSERT_EQ(ExtractDrillTraceCoordinates(&db, traces, StandardInput(DrillSampleLocation::Centre)).status,
                      DrillExtractStatus::Done);
            if (toolRun)
                db.ClearCheckpoint();
            sameAsPlain(db, toolRun ? "tool run" : "no run");
            ASSERT_TRUE(db.SaveFile());
        }
        ZrDataBase saved;
        ASSERT_TRUE(saved.ReadFile(path));
        sameAsPlain(saved, "saved");
        for (int l : {0, 1}) // back to an empty result for the next round
            for (int col : {3, 4, 5})
                saved.GetLine(l)->GetChannel(col)->SetChannelData(nullptr, 0);
        ASSERT_TRUE(saved.SaveFile());
    }
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    db.SetCheckpoint();
    drilltest::ScriptedProgress progress(5); // inside the second line
    EXPECT_EQ(ExtractDrillTraceCoordinates(&db, traces, StandardInput(DrillSampleLocation::Centre)).status,
              DrillExtractStatus::Cancelled);
    db.ResumeDB();
    for (int l : {0, 1})
        EXPECT_EQ(RowXYZ(&db, l, 0), (std::array<double, 3>{kDrillNull, kDrillNull, kDrillNull})) << l;
}

TEST(DrillTraceExtract, RefusedInputsWriteNothing)
{
    const std::vector<DrillHoleTrace> traces = SampleTraces();
    const struct {
        const char* name;
        int id, x, y;
        const char* says;
    } cases[] = {
        {"sample ID column missing", 6, 3, 4, "column 6 (Hole ID)"},
        {"X column missing", 0, 9, 4, "column 9 (X Coordinate Column)"},
        {"X and Y the same column", 0, 3, 3, "three different columns"},
    };
    for (const auto& c : cases) {
        auto db = MakeTable(kSampleColumns, {{{"V", "10", "14", "1", "2", "3"}}});
        db->SetDbPath(QStringLiteral("/nowhere/samples.zdb"));
        const std::uint64_t stamp = db->DataStamp();
        DrillTraceExtractInput in = StandardInput(DrillSampleLocation::Centre);
        in.sampleID = c.id;
        in.xChannel = c.x;
        in.yChannel = c.y;
        const auto r = ExtractDrillTraceCoordinates(db.get(), traces, in);
        EXPECT_EQ(r.status, DrillExtractStatus::Failed) << c.name;
        EXPECT_TRUE(r.message.contains(QLatin1String(c.says))) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(db->DataStamp(), stamp) << c.name;
    }
    EXPECT_EQ(ExtractDrillTraceCoordinates(nullptr, traces, StandardInput(DrillSampleLocation::Centre)).status,
              DrillExtractStatus::Failed);
}

} // namespace drill_extract_test
