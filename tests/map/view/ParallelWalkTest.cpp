// Walks over every feature of a large layer are split over a few threads.
// The split must give what a single walk gives, bit for bit, and the thread
// pool behind it must stand calls from several threads and from inside a
// chunk (this file runs in the thread-checked stage).
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ParallelChunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;

// Restores the thread count a test changed.
class ChunkThreads {
public:
    explicit ChunkThreads(int threads) : m_old(zr::model::ParallelChunkThreads())
    {
        zr::model::SetParallelChunkThreads(threads);
    }
    ~ChunkThreads() { zr::model::SetParallelChunkThreads(m_old); }

private:
    int m_old;
};

// Every index once, in the chunk its number says.
void ExpectCovered(std::size_t count, std::size_t grain)
{
    std::vector<std::atomic<int>> seen(count);
    std::atomic<bool> numbered{true};
    zr::model::ForEachChunk(count, grain, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
        if (begin != chunk * grain || end > count || end <= begin)
            numbered = false;
        for (std::size_t i = begin; i < end; ++i)
            seen[i].fetch_add(1);
    });
    EXPECT_TRUE(numbered) << count << " by " << grain;
    std::size_t once = 0;
    for (const auto& s : seen)
        once += s.load() == 1 ? 1 : 0;
    EXPECT_EQ(once, count) << count << " by " << grain;
    EXPECT_EQ(zr::model::ChunkCount(count, grain), count == 0 ? 0 : (count + grain - 1) / grain);
}

TEST(ParallelChunks, CoverEveryItemOnceFromAnyThreadAndInsideAChunk)
{
    const ChunkThreads threads(4);
    const std::size_t n = zr::model::kParallelChunkMinimum;
    for (const auto& [count, grain] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 8}, {5, 8}, {n - 1, 1000}, {n, 8192}, {3 * n + 7, 4096}, {n, 1}})
        ExpectCovered(count, grain);

    // Two threads walking at once, one of them walking again inside a chunk.
    std::atomic<std::size_t> inner{0};
    std::thread other([] { ExpectCovered(2 * zr::model::kParallelChunkMinimum, 1024); });
    zr::model::ForEachChunk(n, 8192, [&](std::size_t chunk, std::size_t, std::size_t) {
        if (chunk == 1)
            zr::model::ForEachChunk(n, 4096, [&](std::size_t, std::size_t b, std::size_t e) { inner += e - b; });
    });
    other.join();
    EXPECT_EQ(inner.load(), n);

    // A chunk that throws: the others still run, the walk rethrows.
    std::atomic<std::size_t> walked{0};
    EXPECT_THROW(zr::model::ForEachChunk(n, 1024,
                                         [&](std::size_t chunk, std::size_t b, std::size_t e) {
                                             if (chunk == 3)
                                                 throw std::runtime_error("bad chunk");
                                             walked += e - b;
                                         }),
                 std::runtime_error);
    EXPECT_EQ(walked.load(), n - 1024);
}

// A layer of small cells and short curves, one of them with a vertex that is
// not a number (its box must be made the same way either way).
std::unique_ptr<CBaseGroup> MakeLargeLayer(int cells)
{
    auto group = std::make_unique<CBaseGroup>();
    for (int i = 0; i < cells; ++i) {
        const double x = i % 400, y = i / 400;
        const double xy[] = {x, y, x + 1, y, x + 1, y + 0.5, x, y + 0.5};
        auto ring = std::make_unique<D2Polyline>();
        ring->AppendVertices(xy, 4);
        auto cell = std::make_unique<D2PolygonFeature>();
        cell->rings.push_back(std::move(ring));
        group->AddPolygon(std::move(cell));
        auto part = std::make_unique<D2Polyline>();
        const double line[] = {x, -y, x + 0.25, -y - 3, i == 777 ? std::numeric_limits<double>::quiet_NaN() : x, -y};
        part->AppendVertices(line, 3);
        auto curve = std::make_unique<D2CurveFeature>();
        curve->parts.push_back(std::move(part));
        group->AddCurve(std::move(curve));
    }
    return group;
}

std::vector<double> Vertices(CBaseGroup& group)
{
    std::vector<double> out;
    for (int i = 0; i < group.GetPolygonCount(); ++i)
        for (auto& ring : group.GetPolygon(i)->rings)
            ring->ForEachVertex([&](zr::model::D2DPoint& v) { out.insert(out.end(), {v.x, v.y}); });
    for (int i = 0; i < group.GetCurveCount(); ++i)
        for (auto& part : group.GetCurve(i)->parts)
            part->ForEachVertex([&](zr::model::D2DPoint& v) { out.insert(out.end(), {v.x, v.y}); });
    return out;
}

bool SameBits(const D2DBox& a, const D2DBox& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ParallelChunks, ASplitLayerMovesAndPreparesExactlyAsOneThreadDoes)
{
    const int cells = static_cast<int>(zr::model::kParallelChunkMinimum) + 5000;
    std::vector<double> vertices[2];
    D2DBox extents[2], boxes[2];
    for (int run = 0; run < 2; ++run) {
        const ChunkThreads threads(run == 0 ? 1 : 8);
        auto layer = MakeLargeLayer(cells);
        layer->Scale(1.5, -0.75, 3.0, 2.0, 10.0, 20.0);
        layer->Offset(-0.125, 7.0, true);
        layer->PrepareDrawCaches();
        layer->GetDataExtent(&extents[run]);
        boxes[run] = *layer->GetPolygon(cells / 2)->GetBoundRect();
        vertices[run] = Vertices(*layer);
    }
    ASSERT_EQ(vertices[0].size(), vertices[1].size());
    EXPECT_EQ(std::memcmp(vertices[0].data(), vertices[1].data(), vertices[0].size() * sizeof(double)), 0);
    EXPECT_TRUE(SameBits(extents[0], extents[1]));
    EXPECT_TRUE(SameBits(boxes[0], boxes[1]));
    EXPECT_FALSE(extents[0].IsEmpty());
}

} // namespace
