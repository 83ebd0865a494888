// The airborne EM sample read back by the line database: its lines, arrays
// and the conductive body under the survey's dipole.
#include "tools/ZrSampleEM.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<double> Column(ZrLine* line, int channel)
{
    const ZrChannel* c = line->GetChannel(channel);
    std::vector<double> values(static_cast<size_t>(c->GetChannelPointCount()));
    values.resize(static_cast<size_t>(c->GetChannelData(values.data(), static_cast<int>(values.size()))));
    return values;
}

} // namespace

TEST(SampleEM, FourLinesOfSoundingsWithDepthResistivityAndDecayArrays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/SampleEM.zdb";
    QString error;
    ASSERT_TRUE(zr::WriteSampleEM(path, error)) << error.toStdString();

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
    ASSERT_EQ(db.GetLineCount(), 4);
    EXPECT_EQ(db.GetXIndex(), 0);
    EXPECT_EQ(db.GetYIndex(), 1);
    std::vector<int> depth;
    std::vector<int> res;
    db.GetArChannelIndex("Depth", depth);
    db.GetArChannelIndex("Res", res);
    ASSERT_EQ(depth.size(), 30u);
    ASSERT_EQ(res.size(), 30u);

    ZrLine* line = db.GetLine(1);
    ASSERT_EQ(line->GetPointCount(), 400);
    const std::vector<double> x = Column(line, 0);
    const std::vector<double> y = Column(line, 1);
    ASSERT_EQ(x.size(), 400u);
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), *std::max_element(y.begin(), y.end())); // east-west
    // Depths grow downwards from 2 m to 300 m (negative values).
    EXPECT_DOUBLE_EQ(Column(line, depth.front())[0], -2.0);
    EXPECT_DOUBLE_EQ(Column(line, depth.back())[0], -300.0);
    // At the body's depth the middle of the line is far more conductive than its ends.
    int level = 0;
    while (level < 30 && Column(line, depth[size_t(level)])[0] > -70.0)
        ++level;
    const std::vector<double> r = Column(line, res[size_t(level)]);
    EXPECT_LT(r[200], 10.0);
    EXPECT_GT(r[0], 30.0);
    EXPECT_GT(r[399], 30.0);

    // Twenty gates of decay: times rise from 0.01 ms to 10 ms, every decay
    // falls gate by gate, and over the body the late gates hold more signal.
    std::vector<int> time;
    std::vector<int> decay;
    db.GetArChannelIndex("Time", time);
    db.GetArChannelIndex("Decay", decay);
    ASSERT_EQ(time.size(), 20u);
    ASSERT_EQ(decay.size(), 20u);
    EXPECT_DOUBLE_EQ(Column(line, time.front())[0], 0.01);
    EXPECT_DOUBLE_EQ(Column(line, time.back())[0], 10.0);
    for (const int sounding : {0, 200, 399}) {
        double previous = Column(line, decay.front())[size_t(sounding)];
        EXPECT_GT(previous, 0.0);
        for (size_t g = 1; g < decay.size(); ++g) {
            const double value = Column(line, decay[g])[size_t(sounding)];
            EXPECT_LT(value, previous) << "sounding " << sounding << " gate " << g;
            previous = value;
        }
    }
    EXPECT_GT(Column(line, decay.back())[200], 2.0 * Column(line, decay.back())[0]);
}
