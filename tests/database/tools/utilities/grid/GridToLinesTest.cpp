// Save as Data: the sampling lines of a 3 x 3 grid at several azimuths, the
// samples they give under each null mode, and the refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "database/tools/utilities/grid/ZrGridToLines.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"

namespace gridtolines_test {

// Samples a small grid along parallel lines, writes them to a database file and reads that file
// back to compare coordinates, values and indexes. Run sets the parameters and saves under a new
// file name, ReadBack turns the file into plain vectors, and Near compares them with a tolerance.
// Since z is 10 * row + column, an expected value can be read off a sample's coordinates. Nulls
// are compared exactly with this constant.
constexpr double kNull = ZR_NULL_VALUE;

// Nodes at 0, 1, 2 each way (value 10 * row-from-south + column); the
// rectangle is [0, 3] x [0, 3], so samples beyond 2 have no data.
CGrdData Grid3x3()
{
    CGrdData g;
    g.SetCols(3);
    g.SetRows(3);
    g.SetXCellSize(1);
    g.SetYCellSize(1);
    g.SetXllCorner(0);
    g.SetYllCorner(0);
    // No node holds this value, so the nulls in these tests come from samples outside the nodes.
    g.SetNodataValue(-9999);
    const std::vector<double> v{20, 21, 22, 10, 11, 12, 0, 1, 2}; // northernmost row first
    g.SetGrdData(v.data(), 9);
    return g;
}

struct GridLineRows {
    QString name;
    std::vector<double> x, y, z, index;
};

// The first three channels are taken by position as x, y and z. The index column is optional and
// is looked up by name; without it, index stays empty.
std::vector<GridLineRows> ReadBack(const QString& path)
{
    ZrDataBase db;
    EXPECT_TRUE(db.ReadFile(path));
    std::vector<GridLineRows> out;
    const int ci = db.GetChannelIndex(QStringLiteral("Index"));
    for (int l = 0; l < db.GetLineCount(); ++l) {
        ZrLine* line = db.GetLine(l);
        GridLineRows r{line->GetLineFullName(), line->GetChannel(0)->GetChannelValues(),
                       line->GetChannel(1)->GetChannelValues(), line->GetChannel(2)->GetChannelValues(), {}};
        if (ci >= 0)
            r.index = line->GetChannel(ci)->GetChannelValues();
        out.push_back(r);
    }
    return out;
}

class GridToLines : public ::testing::Test {
protected:
    // Null mode 0 drops every null sample, 1 keeps them, and 2 trims those at the ends of a line.
    // Both spacings default to one cell, so samples fall on nodes when the azimuth is a multiple
    // of 90.
    QString Run(double azimuth, int nullMode, bool index = true, double ps = 1)
    {
        zrtool::ZrGridSaveParams p;
        p.azimuth = azimuth;
        p.lineSpacing = 1;
        p.pointSpacing = ps;
        p.nullMode = nullMode;
        p.indexColumn = index;
        // The counter gives each run its own file, g0_1.zdb and then g1_0.zdb for example, so a
        // test can compare several runs without overwriting.
        const QString path = dir.filePath(QStringLiteral("g%1_%2.zdb").arg(runs++).arg(nullMode));
        QString message;
        EXPECT_EQ(zrtool::SaveGridAsLines(grid, p, path, message), zrtool::ZrGridSaveResult::Written) << qPrintable(message);
        return path;
    }
    static void Near(const std::vector<double>& got, const std::vector<double>& want)
    {
        // Fatal, because the loop indexes both vectors by the size of the first.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    }
    QTemporaryDir dir;
    CGrdData grid = Grid3x3();
    int runs = 0;
};

TEST_F(GridToLines, VerticalLinesRunNorthFromLeftToRight)
{
    // Retain: four lines x = 0..3, three samples each from the south edge;
    // the line on the east edge has no data.
    const auto kept = ReadBack(Run(0, 1));
    ASSERT_EQ(kept.size(), 4u);
    // Lines include the far edge x = 3, but samples along a line stop at y = 2, short of the north
    // edge.
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(kept[l].name, QStringLiteral("L%1").arg(l + 1));
        Near(kept[l].x, {double(l), double(l), double(l)});
        Near(kept[l].y, {0, 1, 2});
        Near(kept[l].index, {1, 2, 3});
    }
    // At x = 1 the rows give 1, 11 and 21. At x = 3 the line lies beyond the last node column, so
    // its three samples are null.
    Near(kept[1].z, {1, 11, 21});
    EXPECT_EQ(kept[3].z, (std::vector<double>{kNull, kNull, kNull}));
    // Remove all nulls, and remove the leading/trailing ones: the empty line
    // goes, its number is not reused.
    for (int mode : {0, 2}) {
        const auto lines = ReadBack(Run(0, mode, false));
        ASSERT_EQ(lines.size(), 3u) << mode;
        EXPECT_EQ(lines[2].name, QStringLiteral("L3"));
        EXPECT_TRUE(lines[0].index.empty());
    }
}

TEST_F(GridToLines, HorizontalLinesRunWestFromBottomToTop)
{
    // Azimuth -90 points west: the samples start on the east edge at x = 3 and step down to 1,
    // while the lines themselves climb from y = 0 to 3.
    const auto kept = ReadBack(Run(-90, 1));
    ASSERT_EQ(kept.size(), 4u);
    for (int l = 0; l < 4; ++l) {
        Near(kept[l].y, {double(l), double(l), double(l)});
        Near(kept[l].x, {3, 2, 1});
    }
    // The first sample at x = 3 is past the last node and null; the next two hit nodes 2 and 1 of
    // the southern row.
    EXPECT_EQ(kept[0].z[0], kNull);
    Near({kept[0].z[1], kept[0].z[2]}, {2, 1});
    // Without the nulls the index keeps counting over the dropped sample.
    const auto dropped = ReadBack(Run(-90, 0));
    ASSERT_EQ(dropped.size(), 3u);
    Near(dropped[0].x, {2, 1});
    Near(dropped[0].index, {2, 3});
    // Here the null is at the start of a line, so trimming the ends drops the same sample. On the
    // line y = 1 that leaves 12 at x = 2 and 11 at x = 1.
    const auto trimmed = ReadBack(Run(-90, 2));
    ASSERT_EQ(trimmed.size(), 3u);
    Near(trimmed[1].z, {12, 11});
}

TEST_F(GridToLines, SlantedLinesStayInsideTheRectangleAndStepAlongTheAzimuth)
{
    const double a = 30 * 3.141592653589793 / 180;
    const auto lines = ReadBack(Run(30, 1, true, 0.5));
    ASSERT_GE(lines.size(), 4u);
    for (const auto& l : lines) {
        ASSERT_FALSE(l.x.empty());
        for (size_t k = 0; k < l.x.size(); ++k) {
            EXPECT_GE(l.x[k], -0.001);
            EXPECT_LE(l.x[k], 3.001);
            EXPECT_GE(l.y[k], -0.001);
            EXPECT_LE(l.y[k], 3.001);
            // Azimuth is measured clockwise from north, so x advances with the sine and y with the
            // cosine. At 30 degrees and spacing 0.5 a step is 0.25 east and about 0.433 north.
            EXPECT_NEAR(l.x[k], l.x[0] + k * 0.5 * std::sin(a), 1e-9);
            EXPECT_NEAR(l.y[k], l.y[0] + k * 0.5 * std::cos(a), 1e-9);
            EXPECT_EQ(l.index[k], double(k + 1));
        }
        // Each line starts on the south or the west edge.
        EXPECT_TRUE(std::fabs(l.x[0]) < 1e-6 || std::fabs(l.y[0]) < 1e-6) << l.x[0] << ", " << l.y[0];
    }
}

TEST_F(GridToLines, RefusesSpacingsAndLineCountsAndLeavesNoFileOnCancel)
{
    const QString path = dir.filePath(QStringLiteral("refused.zdb"));
    QString message;
    zrtool::ZrGridSaveParams p;
    p.pointSpacing = 1;
    // Zero and negative spacings are refused outright. The value 1e-9 is positive, but over a
    // width of 3 it would ask for about three billion lines.
    for (double s : {0.0, -1.0, 1e-9}) {
        p.lineSpacing = s;
        EXPECT_EQ(zrtool::SaveGridAsLines(grid, p, path, message), zrtool::ZrGridSaveResult::Refused) << s;
        EXPECT_FALSE(message.isEmpty());
    }
    // A good line spacing again, so that the refusal can come from the point spacing alone.
    p.lineSpacing = 1;
    p.pointSpacing = 0;
    EXPECT_EQ(zrtool::SaveGridAsLines(grid, p, path, message), zrtool::ZrGridSaveResult::Refused);
    p.pointSpacing = 1;
    // Valid parameters this time; the callback stops the run once two steps are reported, and the
    // directory must then hold no file.
    EXPECT_EQ(zrtool::SaveGridAsLines(grid, p, path, message, [](long long done, long long) { return done < 2; }),
              zrtool::ZrGridSaveResult::Cancelled);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // A grid without nodes has its own result, distinct from refused parameters, and also writes
    // nothing.
    CGrdData empty;
    EXPECT_EQ(zrtool::SaveGridAsLines(empty, p, path, message), zrtool::ZrGridSaveResult::NoData);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace gridtolines_test
