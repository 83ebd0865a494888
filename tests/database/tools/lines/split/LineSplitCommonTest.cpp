// What the split tools share: the bulk writer of pieces, the plan, the
// progress in blocks, the names made from texts and the deletion of raw lines.
#include <gtest/gtest.h>

#include <memory>

#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/split/ZrLineSplit.h"
#include "tests/database/tools/lines/split/SplitTestSupport.h"

// Everything in the namespace of the fixtures: nothing leaks into the
// other test files of a unity build.
namespace splittest {
using namespace zrsplit;

TEST(LineSplitCommon, PlanMergesContinuingRunsAndChecksCover)
{
    ZrSplitPlan plan;
    plan.AddRun(0, 3);
    plan.AddPoint(3);
    plan.AddRun(5, 0);
    plan.AddRun(-1, 2);
    plan.BeginPiece();
    plan.AddRun(4, 2);
    plan.AddRun(8, 1);
    ASSERT_EQ(plan.PieceCount(), 2);
    EXPECT_EQ(plan.PieceRuns(0).size(), 1u);
    EXPECT_EQ(plan.PiecePointCount(0), 4);
    EXPECT_EQ(plan.PieceRuns(1).size(), 2u);
    EXPECT_EQ(plan.PiecePointCount(1), 3);
    EXPECT_EQ(plan.TotalPoints(), 7);
    EXPECT_FALSE(plan.CoversInOrder(9));
    ZrSplitPlan whole;
    whole.AddRun(0, 4);
    whole.BeginPiece();
    whole.AddRun(4, 5);
    EXPECT_TRUE(whole.CoversInOrder(9));
    EXPECT_FALSE(whole.CoversInOrder(10));
}

TEST(LineSplitCommon, WritePiecesMovesEveryColumnBitForBit)
{
    ZrDataBase db;
    Fill(db, {Straight(12, 1.0)});
    const Content raw = Of(db, 0);
    ZrSplitPlan plan;
    plan.AddRun(0, 5);
    plan.BeginPiece();
    plan.AddRun(5, 7); // reaches past the end of the short column
    plan.BeginPiece(); // a piece gathering two runs
    plan.AddRun(9, 3);
    plan.AddRun(1, 2);
    std::vector<int> pieceSetups;
    std::vector<int> made;
    const ZrSplitResult r = WritePieces(
        db, 0, plan, [&](int piece, int line) { pieceSetups.push_back(piece * 100 + line); }, nullptr, &made);
    ASSERT_EQ(r, kSplitDone);
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pieceSetups, (std::vector<int>{1, 102, 203}));
    EXPECT_EQ(PointCounts(db), (std::vector<int>{12, 5, 7, 5}));
    // The raw line is untouched; the first two pieces are the raw line again.
    EXPECT_EQ(Of(db, 0), raw);
    EXPECT_EQ(OfLines(db, 1, 3), raw);
    Content gathered = Of(db, 0, 9, 3);
    Append(gathered, db, 0, 1, 2);
    EXPECT_EQ(Of(db, 3), gathered);
    // Every column of a new line is as long as the line (nulls past the short end).
    for (int k = 0; k < kColumns; ++k)
        EXPECT_EQ(db.GetLine(2)->GetChannel(k)->GetChannelPointCount(), 7) << k;
}

TEST(LineSplitCommon, WritePiecesStopsOnCancelAndOnRefusal)
{
    ZrDataBase db;
    Fill(db, {Straight(70000, 1.0)});
    ZrSplitPlan plan;
    plan.AddRun(0, 40000);
    plan.BeginPiece();
    plan.AddRun(40000, 30000);
    int steps = 0;
    zr::ZrToolProgress p;
    p.step = [&](long long done, long long total) {
        EXPECT_LE(done, total);
        return ++steps < 2;
    };
    zrtool::ZrStepper stepper(p);
    ZrSplitProgress progress(&stepper, WriteWork(70000, kColumns));
    EXPECT_EQ(WritePieces(db, 0, plan, {}, &progress, nullptr), kSplitCancelled);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_FALSE(progress.Advance(1));

    // A line the database cannot hold is refused with its reason.
    ZrDataBase db2;
    Fill(db2, {Straight(3, 1.0)});
    ZrSplitPlan bad;
    bad.AddRun(0, 2);
    bad.BeginPiece();
    bad.AddRun(0, (1 << 30) + 1); // more points than a line may hold
    std::vector<int> made;
    EXPECT_EQ(WritePieces(db2, 0, bad, {}, nullptr, &made), kSplitRefused);
    EXPECT_FALSE(db2.GetLastError().isEmpty());
    EXPECT_EQ(WritePieces(db2, 5, bad, {}, nullptr, &made), kSplitInvalid);
}

TEST(LineSplitCommon, ProgressStepsPerBlockAndAtFlush)
{
    std::vector<std::pair<long long, long long>> seen;
    zr::ZrToolProgress p;
    p.step = [&](long long done, long long total) {
        seen.push_back({done, total});
        return true;
    };
    zrtool::ZrStepper stepper(p);
    ZrSplitProgress progress(&stepper, 5'000'000'000LL);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(progress.Advance(10000));
    EXPECT_EQ(seen.size(), 1u); // after 70000
    EXPECT_EQ(seen[0].first, 70000);
    EXPECT_EQ(seen[0].second, 5'000'000'000LL);
    EXPECT_TRUE(progress.Flush());
    EXPECT_EQ(seen.back().first, 100000);
    progress.SetTotal(10);
    EXPECT_EQ(progress.Total(), 100000);
}

TEST(LineSplitCommon, NamesFromTexts)
{
    struct Case {
        const char* text;
        ZrNameRule rule;
        const char* type;
        const char* number;
    };
    const Case cases[] = {
        {"L1050", ZrNameRule::Fiducial, "Line", "1050"},
        {"D7", ZrNameRule::Fiducial, "Defined", "7"},
        {"12", ZrNameRule::Fiducial, "Defined", "12"},
        {" 12 ", ZrNameRule::Fiducial, "Defined", " 12 "},
        {"T 5 ", ZrNameRule::Fiducial, "Tie", "5"},
        {"L1050", ZrNameRule::ReferenceColumn, "Line", "1050"},
        {"d7", ZrNameRule::ReferenceColumn, "Defined", "7"},
        {"100", ZrNameRule::ReferenceColumn, "Base", "100"},
        {" 100 ", ZrNameRule::ReferenceColumn, "Base", "100"},
        {"", ZrNameRule::ReferenceColumn, "Base", "0"},
        {"Site3", ZrNameRule::ReferenceColumn, "Base", "Site3"},
    };
    for (const Case& c : cases) {
        const ZrLineName n = LineNameFromText(QString::fromUtf8(c.text), QStringLiteral("Base"), c.rule);
        EXPECT_EQ(n.type, QString::fromLatin1(c.type)) << c.text;
        EXPECT_EQ(n.number, QString::fromLatin1(c.number)) << c.text;
    }
}

TEST(LineSplitCommon, InheritAndDeleteRawLines)
{
    ZrDataBase db;
    LineSpec a = Straight(3, 1.0);
    a.type = QStringLiteral("Tie");
    a.number = QStringLiteral("7");
    a.selected = true;
    LineSpec b = Straight(4, 1.0);
    b.selected = false;
    Fill(db, {a, b, Straight(5, 1.0)});
    db.GetLine(0)->SetLineFlightNo(42);
    const int n1 = db.AddLine(1, QString(), QString());
    const int n2 = db.AddLine(1, QString(), QString());
    const bool created = db.GetLineSelect(n2);
    InheritRawLine(db, 0, n1, true);
    InheritRawLine(db, 0, n2, false);
    EXPECT_EQ(db.GetLineFullName(n1), QStringLiteral("T7"));
    EXPECT_EQ(db.GetLine(n1)->GetLineFlightNo(), 42);
    EXPECT_TRUE(db.GetLineSelect(n1));
    EXPECT_EQ(db.GetLineFullName(n2), QStringLiteral("T7"));
    EXPECT_EQ(db.GetLine(n2)->GetLineFlightNo(), 42);
    // Without `copySelect` the new line keeps the flag it was created with.
    EXPECT_EQ(db.GetLineSelect(n2), created);
    DeleteRawLines(db, {2, 0, 0});
    EXPECT_EQ(PointCounts(db), (std::vector<int>{4, 1, 1}));
}

} // namespace splittest
