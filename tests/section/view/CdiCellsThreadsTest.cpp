// The cells of a resistivity-depth section are coloured on several threads
// and saved by several; both must give what one thread gives, bit for bit
// (this file runs in the thread-checked stage).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <memory>
#include <vector>

#include "../layers/SectionGridTestSupport.h"
#include "../layers/SectionRecordTestSupport.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ParallelChunks.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionCDI.h"

namespace {

using namespace secgridtest;
using zr::section::CSectionCDI;

// Enough soundings x levels for the cells to be split over threads.
constexpr int kThreadStations = 1000;
constexpr int kThreadLevels = 40;

std::vector<Row> ThreadRows(bool rolling)
{
    std::vector<Row> rows;
    for (int j = 0; j < kThreadStations; ++j) {
        Row r{500.0 + 4.0 * j + (j % 3) * 0.5, 80.0, rolling ? 9.0 * std::sin(j * 0.05) : 0.0, {}, {}};
        for (int i = 0; i < kThreadLevels; ++i) {
            r.depth.push_back(i * 6.0);
            r.value.push_back((i * 7 + j * 3) % 23 == 0 ? kNull : 5.0 + ((i * 131 + j * 17) % 997) * 0.75);
        }
        rows.push_back(r);
    }
    return rows;
}

// The layer's record after a build with the given number of threads.
QByteArray BuildRecord(bool rolling, int yLog, int threads, int& cells)
{
    const int before = zr::model::ParallelChunkThreads();
    zr::model::SetParallelChunkThreads(threads);
    Columns c;
    std::unique_ptr<ZrDataBase> db = MakeLineDatabase(ThreadRows(rolling), kThreadLevels, c);
    zr::model::ZrSecBasemap page;
    auto made = std::make_unique<CSectionCDI>();
    made->Line = 0;
    made->XChannel = c.x;
    made->YChannel = c.y;
    made->TopoChannel = c.topography;
    made->DepthChannels.assign(c.depth.begin(), c.depth.end());
    made->ColorChannels.assign(c.value.begin(), c.value.end());
    made->Colors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    made->ColorMode = 1;
    made->YLog = yLog;
    made->LayoutRect = zr::model::D2DBox(1.0, 41.0, 1.0, 21.0);
    auto* layer = static_cast<CSectionCDI*>(
        page.AddGroup(QStringLiteral("CDI"), std::move(made), QStringLiteral("Section_1"), 2, false));
    EXPECT_TRUE(layer->CreateFromDatabase(db.get())) << layer->GetBuildMessage().toStdString();
    layer->PrepareDrawCaches();
    cells = layer->GetCellCount();
    QByteArray bytes = secrecordtest::StoreRecord(*layer);
    zr::model::SetParallelChunkThreads(before);
    return bytes;
}

} // namespace

TEST(CdiCellThreads, SplitBuildsAndSavesGiveOneThreadsRecord)
{
    const struct Case {
        const char* name;
        bool rolling;
        int yLog;
    } cases[] = {
        {"flat ground: levels shared by every column", false, 0},
        // Where the ground dips below 0 the first cells have no logarithm.
        {"rolling ground on a log axis: some cells left out", true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int one = 0, four = 0;
        const QByteArray single = BuildRecord(k.rolling, k.yLog, 1, one);
        const QByteArray split = BuildRecord(k.rolling, k.yLog, 4, four);
        if (k.yLog) {
            EXPECT_LT(one, kThreadStations * kThreadLevels);
            EXPECT_GT(one, kThreadStations * (kThreadLevels - 2));
        } else {
            EXPECT_EQ(one, kThreadStations * kThreadLevels);
        }
        EXPECT_EQ(four, one);
        EXPECT_EQ(split, single);
    }
}
