// Lines drawn over a grid, sampled into a line database: how many samples a
// line gives and where, the lines a segments pick makes, null values, and
// what a failure or a cancel leaves in a new or an open database.
#include "map/dialogs/tools/GridExtraction.h"

#include "database/tools/frame/ZrRowLimit.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace zr::gridextract;

namespace {

// Marks nodes without a value in the test grid only. Samples that find no value come out as the
// database's null value, not as this number.
constexpr double kGridExtractNoData = 1.70141e38;

// 11 x 11 nodes 10 apart from (0, 0); node (column c, row from the south k)
// holds c + 100 k, except the listed nodes, which have no value.
std::unique_ptr<CGrdData> GridExtractGrid(const std::vector<std::pair<int, int>>& nulls = {})
{
    // Null nodes are given as (column, row from the south), the same way the node values are
    // counted.
    auto g = std::make_unique<CGrdData>();
    const int n = 11;
    g->SetCols(n);
    g->SetRows(n);
    g->SetXCellSize(10);
    g->SetYCellSize(10);
    g->SetXllCorner(0);
    g->SetYllCorner(0);
    g->SetNodataValue(kGridExtractNoData);
    std::vector<double> v(std::size_t(n) * n);
    // The array starts with the northern row, so k is flipped: node (2, 1) goes to index (11 - 1 -
    // 1) * 11 + 2 = 101 and holds 102.
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < n; ++c)
            v[std::size_t(n - 1 - k) * n + c] = c + 100.0 * k;
    for (const auto& [c, k] : nulls)
        v[std::size_t(n - 1 - k) * n + c] = kGridExtractNoData;
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(g->SetGrdData(v.data(), qsizetype(v.size())));
    return g;
}

ExtractionPoint GridExtractLine(double sx, double sy, double ex, double ey, double spacing = 10.0,
                                const char* name = "1")
{
    ExtractionPoint l;
    l.lineName = QString::fromLatin1(name);
    l.spacing = spacing;
    l.startX = sx;
    l.startY = sy;
    l.endX = ex;
    l.endY = ey;
    return l;
}

// An empty result can mean no such line, no such column or no rows, so tests that expect empty
// also check the line count.
std::vector<double> GridExtractColumn(ZrDataBase& db, int line, const QString& name)
{
    ZrLine* l = db.GetLine(line);
    const int c = db.GetChannelIndex(name);
    return l && c >= 0 && l->GetChannel(c) ? l->GetChannel(c)->GetChannelValues() : std::vector<double>{};
}

// The step and addLine callbacks stay unset, which gives a plain run; tests set them to cancel or
// to refuse a line.
ExtractionWrite GridExtractHow()
{
    ExtractionWrite how;
    how.lineType = QStringLiteral("Tie");
    how.gridColumn = QStringLiteral("mag.grd");
    return how;
}

} // namespace

// The count is the number of whole spacings in the length, and samples start at the start point:
// 100 at 10 gives 0 to 90, without the end. A length of 26 at 2.5 is 10.4 spacings, so 10 samples,
// the last at 9 * 2.5 = 22.5.
TEST(GridExtractSampling, CountsAndPositionsAlongTheLine)
{
    struct Case {
        const char* what;
        ExtractionPoint line;
        long long n;
        // Positions of the first and last sample. They are not looked at when n is 0.
        double firstX, firstY, lastX, lastY;
    };
    const Case cases[] = {
        {"100 long at 10", GridExtractLine(0, 0, 100, 0), 10, 0, 0, 90, 0},
        {"shorter than the spacing", GridExtractLine(0, 0, 5, 0), 0, 0, 0, 0, 0},
        {"vertical downward", GridExtractLine(50, 100, 50, 0), 10, 50, 100, 50, 10},
        {"westward", GridExtractLine(100, 20, 0, 20), 10, 100, 20, 10, 20},
        {"diagonal 3-4-5", GridExtractLine(0, 0, 30, 40), 5, 0, 0, 24, 32},
        {"diagonal to the south-west", GridExtractLine(30, 40, 0, 0), 5, 30, 40, 6, 8},
        {"spacing 2.5", GridExtractLine(0, 0, 0, 26, 2.5), 10, 0, 0, 0, 22.5},
        {"spacing zero", GridExtractLine(0, 0, 100, 0, 0), 0, 0, 0, 0, 0},
        {"spacing negative", GridExtractLine(0, 0, 100, 0, -5), 0, 0, 0, 0, 0},
        {"spacing not a number", GridExtractLine(0, 0, 100, 0, std::nan("")), 0, 0, 0, 0, 0},
        {"no length", GridExtractLine(7, 7, 7, 7), 0, 0, 0, 0, 0},
    };
    auto grid = GridExtractGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fatal on a mismatch, because the count sizes the arrays that are filled below.
        ASSERT_EQ(ExtractionSampleCount(c.line), c.n);
        // No samples means empty arrays, on which front() and back() would be undefined.
        if (c.n == 0)
            continue;
        std::vector<double> xs(std::size_t(c.n)), ys(std::size_t(c.n)), zs(std::size_t(c.n));
        // The caller provides the three arrays, each with room for all the samples asked for.
        SampleExtractionLine(*grid, c.line, 0, c.n, xs.data(), ys.data(), zs.data());
        EXPECT_NEAR(xs.front(), c.firstX, 1e-9);
        EXPECT_NEAR(ys.front(), c.firstY, 1e-9);
        // For the 3-4-5 line the length is 50, so five samples; the last is 40 along, at (40 *
        // 0.6, 40 * 0.8) = (24, 32).
        EXPECT_NEAR(xs.back(), c.lastX, 1e-9);
        EXPECT_NEAR(ys.back(), c.lastY, 1e-9);
        // Consecutive samples are one spacing apart.
        for (std::size_t j = 1; j < xs.size(); ++j)
            EXPECT_NEAR(std::hypot(xs[j] - xs[j - 1], ys[j] - ys[j - 1]), c.line.spacing, 1e-9);
    }
    // The vertical line drawn downward: X stays, Y decreases exactly.
    const ExtractionPoint down = GridExtractLine(50, 100, 50, 0);
    std::vector<double> xs(10), ys(10), zs(10);
    // Compared exactly, not within a tolerance: a vertical line must not pick up a small drift in
    // X from the way its direction is computed.
    SampleExtractionLine(*grid, down, 0, 10, xs.data(), ys.data(), zs.data());
    for (std::size_t j = 0; j < 10; ++j) {
        EXPECT_EQ(xs[j], 50.0);
        EXPECT_EQ(ys[j], 100.0 - 10.0 * double(j));
        // X 50 is column 5 and Y falls one node row per sample, so the values run from 1005 at the
        // north down to 105.
        EXPECT_DOUBLE_EQ(zs[j], 5 + 100.0 * (10 - double(j))) << "on the nodes, their values";
    }
}

TEST(GridExtractSampling, NodesWithoutValueAndPointsOffTheGridAreNull)
{
    // Every node around (20, 0) and (30, 0) has no value.
    auto grid = GridExtractGrid({{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}});
    // Along the southern row; from x 110 on the line has left the grid.
    const ExtractionPoint l = GridExtractLine(0, 0, 140, 0);
    // 140 / 10 gives 14 samples at X 0 to 130, while the grid ends at X 100. Samples 11 to 13 are
    // therefore outside.
    std::vector<double> xs(14), ys(14), zs(14);
    SampleExtractionLine(*grid, l, 0, 14, xs.data(), ys.data(), zs.data());
    for (std::size_t j = 0; j < zs.size(); ++j) {
        SCOPED_TRACE(j);
        // Samples 2 and 3 have only null nodes around them. Sample 4 lies on a null node next to a
        // valid one, and its value is deliberately left unchecked.
        if (j == 2 || j == 3 || j > 10)
            EXPECT_EQ(zs[j], 4294967295.0);
        else if (j != 4) // between a null and a valid node: interpolated
            EXPECT_DOUBLE_EQ(zs[j], double(j));
    }
}

TEST(GridExtractSampling, TooManySamplesAreRefusedWithoutOverflow)
{
    // 1e12 / 1e-6 would be 1e18 samples. The count stops at one above the row limit, which is
    // enough to tell that the line is too long.
    const ExtractionPoint huge = GridExtractLine(0, 0, 1e12, 0, 1e-6, "7");
    EXPECT_EQ(ExtractionSampleCount(huge), zrtool::kMaxLineRows + 1);
    const ExtractionPoint fine = GridExtractLine(0, 0, 100, 0);
    // An empty text means that no line is refused. Otherwise the text names the line over the
    // limit, here 7, and not the acceptable one before it.
    EXPECT_TRUE(ExtractionRowLimitRefusal({fine}).isEmpty());
    EXPECT_EQ(ExtractionRowLimitRefusal({fine, huge}), zrtool::RowLimitText(QStringLiteral("7")));
}

TEST(GridExtractPicks, PairsOfPointsBecomeNumberedLines)
{
    const std::vector<zr::model::D2DPoint> clicks = {{0, 0}, {100, 0}, {5, 5}, {5, 95}, {70, 70}};
    const std::vector<ExtractionPoint> lines = ExtractionLinesFromPicks(clicks);
    ASSERT_EQ(lines.size(), 2u) << "the fifth point is dropped";
    EXPECT_EQ(lines[0].lineName, QStringLiteral("1"));
    EXPECT_EQ(lines[1].lineName, QStringLiteral("2"));
    EXPECT_EQ(lines[1].spacing, 10.0);
    EXPECT_EQ(lines[1].startX, 5.0);
    EXPECT_EQ(lines[1].endY, 95.0);
    // A single point is half a pair and makes no line.
    EXPECT_TRUE(ExtractionLinesFromPicks({{1, 1}}).empty());

    // The length is about 99.4, and 99.4 / 2.5 = 39.76 gives 39 samples. The text for 1.005 is
    // 1.00 because the nearest double lies just below 1.005.
    EXPECT_EQ(ExtractionRowTexts(GridExtractLine(1.005, -2, 100.25, 3.5, 2.5, "L7")),
              (QStringList{QStringLiteral("L7"), QStringLiteral("2.50"), QStringLiteral("39"),
                           QStringLiteral("(1.00,-2.00)-(100.25,3.50)")}));
    EXPECT_EQ(ExtractionLineTypes().last(), QStringLiteral("Defined"));
}

// Each test gets its own folder, which QTemporaryDir removes with its contents when the fixture
// goes.
class GridExtractWriting : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        ASSERT_TRUE(dir.isValid());
        // The four nodes of the south-western cell have no value, so a line that starts at (0, 0)
        // begins with a null.
        grid = GridExtractGrid({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        // Sample counts are 10, 10 and 0: A3 is shorter than its spacing and covers the case of a
        // line without rows. A run therefore has 20 samples in all.
        lines = {GridExtractLine(0, 0, 100, 0, 10, "A1"), GridExtractLine(50, 100, 50, 0, 10, "A2"),
                 GridExtractLine(0, 0, 5, 0, 10, "A3")};
    }
    QTemporaryDir dir;
    std::unique_ptr<CGrdData> grid;
    std::vector<ExtractionPoint> lines;
};

TEST_F(GridExtractWriting, NewDatabaseHoldsOneLinePerDrawnLine)
{
    const QString path = dir.filePath(QStringLiteral("new.zdb"));
    QString message;
    ASSERT_EQ(WriteExtractionDatabase(path, *grid, lines, GridExtractHow(), message), ExtractionResult::Done)
        << message.toStdString();
    // Read back through a second database object, so the checks see what reached the file.
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ASSERT_EQ(db.GetLineCount(), 3);
    EXPECT_EQ(db.GetIndex(), 0);
    EXPECT_EQ(db.GetChannelName(0), QStringLiteral("X"));
    EXPECT_EQ(db.GetChannelName(1), QStringLiteral("Y"));
    EXPECT_EQ(db.GetChannelName(2), QStringLiteral("mag.grd"));
    EXPECT_EQ(db.GetXIndex(), 0);
    EXPECT_EQ(db.GetYIndex(), 1);
    // Lines keep the order in which they were drawn, and all get the same type.
    for (int i = 0; i < 3; ++i) {
        const LineIndex rec = db.GetLineIndex(i);
        EXPECT_EQ(rec.lineNo, lines[std::size_t(i)].lineName);
        EXPECT_EQ(db.GetLineStyle(i), db.GetLineStyle(0));
    }
    QString tie = QStringLiteral("Tie");
    // The text is passed by reference and may come back changed, so the style is compared with the
    // variable after the call and not with the literal.
    ASSERT_TRUE(db.TestLineType(tie));
    EXPECT_EQ(db.GetLineStyle(0), tie);
    EXPECT_EQ(GridExtractColumn(db, 0, QStringLiteral("X")),
              (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    const std::vector<double> z = GridExtractColumn(db, 0, QStringLiteral("mag.grd"));
    ASSERT_EQ(z.size(), 10u);
    EXPECT_EQ(z[0], ZR_NULL_VALUE) << "no valid node around";
    // The last sample is at X 90, on the node of column 9 in the southern row, which holds 9.
    EXPECT_EQ(z[9], 9.0);
    EXPECT_EQ(GridExtractColumn(db, 1, QStringLiteral("Y")).front(), 100.0);
    // The line itself still exists, as the count of three shows; only its columns are empty.
    EXPECT_TRUE(GridExtractColumn(db, 2, QStringLiteral("X")).empty()) << "shorter than its spacing: no rows";
}

TEST_F(GridExtractWriting, RefusedLineOrCancelLeavesAnOpenDatabaseWithItsEarlierEdits)
{
    const QString path = dir.filePath(QStringLiteral("open.zdb"));
    ZrDataBase db;
    db.SetDbPath(path);
    // The coordinate columns are called E and N here, so the run cannot simply reuse columns named
    // X and Y.
    db.SetXIndex(db.AddChannel(QStringLiteral("E"), ZR_STYLE_NUMERIC));
    db.SetYIndex(db.AddChannel(QStringLiteral("N"), ZR_STYLE_NUMERIC));
    ASSERT_GE(db.AddLine(3, QStringLiteral("Line"), QStringLiteral("1")), 0);
    ASSERT_TRUE(db.SaveFile());
    // The user's unsaved edits before the run.
    db.SetProjName(QStringLiteral("edited"));
    // This line is only in memory. The file has one line, so a count of 2 after a failed run shows
    // that the earlier edits were not lost by reading the file again.
    ASSERT_GE(db.AddLine(2, QStringLiteral("Line"), QStringLiteral("2")), 0);
    db.SetIndex(1);

    struct Case {
        const char* what;
        bool refuseSecond;
        bool cancel;
    };
    for (const Case c : {Case{"refused line", true, false}, Case{"cancel", false, true}}) {
        SCOPED_TRACE(c.what);
        ExtractionWrite how = GridExtractHow();
        // Declared inside the loop so that counting starts anew for each case; the adder holds a
        // reference to it.
        int made = 0;
        if (c.refuseSecond)
            how.addLine = [&made](ZrDataBase& d, int rows, const QString& type, const QString& name) {
                // A1 is added normally and A2 is refused, so the run fails with one line and its
                // columns already made.
                return ++made == 2 ? -1 : d.AddLine(rows, type, name);
            };
        // The run is stopped by the first report of 10 or more of its 20 samples.
        if (c.cancel)
            how.step = [](long long done, long long) { return done < 10; };
        QString message;
        const ExtractionResult r = AppendExtractionLines(db, nullptr, *grid, lines, how, message);
        EXPECT_EQ(r, c.cancel ? ExtractionResult::Cancelled : ExtractionResult::Failed);
        if (c.refuseSecond)
            EXPECT_TRUE(message.contains(QStringLiteral("A2"))) << message.toStdString();
        EXPECT_EQ(db.GetLineCount(), 2);
        // Only E and N may remain: the columns a run adds have to be removed as well as its lines.
        EXPECT_EQ(db.GetChannelCount(), 2) << "no column of the run is left";
        EXPECT_EQ(db.GetProjName(), QStringLiteral("edited"));
        // The current line was index 1 before the run and must be so again, even if the run had
        // moved it.
        EXPECT_EQ(db.GetIndex(), 1);
    }

    // Done: appended behind the existing lines, the first new one current.
    QString message;
    ASSERT_EQ(AppendExtractionLines(db, nullptr, *grid, lines, GridExtractHow(), message), ExtractionResult::Done);
    // Two existing lines plus three new ones; A3 counts although it has no rows.
    EXPECT_EQ(db.GetLineCount(), 5);
    EXPECT_EQ(db.GetIndex(), 2);
    EXPECT_EQ(db.GetXIndex(), 0) << "the database's own coordinate columns stay";
    // Index 3 is A2, as the new lines start at index 2. The run has added its own Y column next to
    // N.
    EXPECT_EQ(GridExtractColumn(db, 3, QStringLiteral("Y")).size(), 10u);
    // Lines that existed before get the new column too, filled with nulls for each of their three
    // rows.
    EXPECT_TRUE(GridExtractColumn(db, 0, QStringLiteral("mag.grd")) == std::vector<double>(3, ZR_NULL_VALUE));
}

TEST_F(GridExtractWriting, RefusedLinesAndColumnsFailWithTheirReason)
{
    const QString path = dir.filePath(QStringLiteral("refused.zdb"));
    ExtractionWrite how = GridExtractHow();
    // Refuses from the first line on, so the message has to name A1.
    how.addLine = [](ZrDataBase&, int, const QString&, const QString&) { return -1; };
    QString message;
    EXPECT_EQ(WriteExtractionDatabase(path, *grid, lines, how, message), ExtractionResult::Failed);
    EXPECT_TRUE(message.contains(QStringLiteral("A1"))) << message.toStdString();

    // A grid column that would be the coordinates' or has no name.
    for (const char* name : {"x", "Y", ""}) {
        SCOPED_TRACE(name);
        ExtractionWrite named = GridExtractHow();
        // The lower-case x is refused like Y, so the comparison with the coordinate columns
        // ignores case.
        named.gridColumn = QString::fromLatin1(name);
        EXPECT_EQ(WriteExtractionDatabase(path, *grid, lines, named, message), ExtractionResult::Failed);
        EXPECT_FALSE(message.isEmpty());
    }
}

// Lines long enough to be sampled in several batches and tasks on several
// threads: every line keeps its own samples in order, and a cancel between
// batches stops the run.
TEST_F(GridExtractWriting, LongLinesKeepTheirSamplesAcrossBatches)
{
    std::vector<ExtractionPoint> longLines;
    // The spacing fits 70000.5 times into the length, so the half left over keeps rounding from
    // tipping the count of 70000. Y values of 3, 13 and 23 lie between node rows, which makes the
    // values interpolated and different for each line.
    for (int i = 0; i < 3; ++i)
        longLines.push_back(GridExtractLine(0, 10.0 * i + 3, 100, 10.0 * i + 3, 100.0 / 70000.5, "L"));
    for (ExtractionPoint& l : longLines)
        ASSERT_EQ(ExtractionSampleCount(l), 70000);
    const QString path = dir.filePath(QStringLiteral("long.zdb"));
    QString message;
    ASSERT_EQ(WriteExtractionDatabase(path, *grid, longLines, GridExtractHow(), message), ExtractionResult::Done)
        << message.toStdString();
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ASSERT_EQ(db.GetLineCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<double> xs(70000), ys(70000), zs(70000);
        // The expected values come from one call over the whole line. As the comparison is exact,
        // a sample may depend only on its index and not on the batch it was computed in.
        SampleExtractionLine(*grid, longLines[std::size_t(i)], 0, 70000, xs.data(), ys.data(), zs.data());
        EXPECT_EQ(GridExtractColumn(db, i, QStringLiteral("X")), xs);
        EXPECT_EQ(GridExtractColumn(db, i, QStringLiteral("Y")), ys);
        EXPECT_EQ(GridExtractColumn(db, i, QStringLiteral("mag.grd")), zs);
    }

    ExtractionWrite how = GridExtractHow();
    long long seen = 0;
    // Keeps the last count reported, also the one that stops the run. The limit of 100000 lies
    // inside the 210000 samples of the three lines, so the cancel comes while sampling is under
    // way.
    how.step = [&seen](long long done, long long) {
        seen = done;
        return done < 100000;
    };
    EXPECT_EQ(WriteExtractionDatabase(dir.filePath(QStringLiteral("stopped.zdb")), *grid, longLines, how, message),
              ExtractionResult::Cancelled);
    // Where the stop is seen depends on how fast the threads sample; what
    // matters is that it is seen and leaves no database behind.
    EXPECT_GE(seen, 100000);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("stopped.zdb"))));
}
