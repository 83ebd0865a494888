// The sample survey merged into one line falls back into its 20 lines under
// "Split by Point Spacing": readings lie 5 m apart along a line and the
// lines, walked back and forth, 100 m apart, so any maximum spacing above
// 5.0001 m and below 100 m cuts exactly at the line ends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/common/TestSupport.h"
#include "tests/database/tools/lines/split/SplitTestSupport.h"
#include "tools/ZrSampleSurvey.h"

// Everything in the namespace of the fixtures: nothing leaks into the
// other test files of a unity build.
namespace splittest {

TEST(SplitSampleSurvey, MergedSurveyFallsBackIntoItsLines)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("MagSurvey.zdb"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(path, error)) << error.toStdString();
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    const int lines = db.GetLineCount();
    ASSERT_EQ(lines, 20);
    const int x = db.GetXIndex();
    const int y = db.GetYIndex();
    std::vector<Content> original;
    for (int l = 0; l < lines; ++l)
        original.push_back(Of(db, l));

    // The spacing along the lines and the gaps between consecutive lines.
    double widest = 0.0;
    double narrowestGap = 1e300;
    std::vector<double> xs, ys;
    for (int l = 0; l < lines; ++l) {
        const std::vector<double> lx = db.GetLine(l)->GetChannel(x)->GetChannelValues();
        const std::vector<double> ly = db.GetLine(l)->GetChannel(y)->GetChannelValues();
        if (!xs.empty())
            narrowestGap = std::min(narrowestGap, std::hypot(lx.front() - xs.back(), ly.front() - ys.back()));
        for (size_t p = 1; p < lx.size(); ++p)
            widest = std::max(widest, std::hypot(lx[p] - lx[p - 1], ly[p] - ly[p - 1]));
        xs.insert(xs.end(), lx.begin(), lx.end());
        ys.insert(ys.end(), ly.begin(), ly.end());
    }
    EXPECT_LT(widest, 5.0001);
    EXPECT_GT(narrowestGap, 99.99);

    // "Merge Lines" of every line into one: the points in line order.
    const int channels = db.GetChannelCount();
    const int total = static_cast<int>(xs.size());
    const int merged = db.AddLine(total, QStringLiteral("Line"), QStringLiteral("1000"));
    ASSERT_GE(merged, 0);
    for (int k = 0; k < channels; ++k) {
        std::vector<double> all;
        for (int l = 0; l < lines; ++l) {
            const std::vector<double> v = db.GetLine(l)->GetChannel(k)->GetChannelValues();
            all.insert(all.end(), v.begin(), v.end());
        }
        ASSERT_TRUE(db.GetLine(merged)->GetChannel(k)->SetChannelData(all.data(), total));
    }
    for (int l = lines - 1; l >= 0; --l)
        db.DeleteLine(l, 1);
    ASSERT_EQ(db.GetLineCount(), 1);

    for (double spacing : {50.0, 5.01, 99.9}) {
        ZrDataBase work;
        const QString copy = dir.File(QStringLiteral("merged-%1.zdb").arg(spacing));
        ASSERT_TRUE(db.CopyDB(copy, false));
        ASSERT_TRUE(work.ReadFile(copy));
        DatabaseProcessor processor(&work);
        ASSERT_EQ(processor.SplitPointDistance(x, y, zrtool::kAllLines, spacing, 1), 1) << spacing;
        ASSERT_EQ(work.GetLineCount(), lines) << spacing;
        for (int l = 0; l < lines; ++l)
            EXPECT_EQ(Of(work, l), original[static_cast<size_t>(l)]) << spacing << " line " << l;
    }
}

} // namespace splittest
