// Fixed-size slot pool: slots made on one thread and freed on another stay
// whole while in use and serve later objects without growing the pool.
#include "map/model/SlotPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace zr::model;

namespace slot_pool_test {

namespace {

struct PoolTestTag;
using Pool = SlotPool<200, 8, PoolTestTag>;

// Every byte of an object tells which thread made it and its number.
void Fill(void* p, std::uint32_t maker, std::uint32_t index)
{
    std::uint32_t words[50];
    for (std::uint32_t k = 0; k < 50; ++k)
        words[k] = (maker << 28) ^ (index * 50u + k);
    std::memcpy(p, words, sizeof words);
}

bool Intact(const void* p, std::uint32_t maker, std::uint32_t index)
{
    std::uint32_t words[50];
    std::memcpy(words, p, sizeof words);
    for (std::uint32_t k = 0; k < 50; ++k)
        if (words[k] != ((maker << 28) ^ (index * 50u + k)))
            return false;
    return true;
}

struct Mailbox {
    std::mutex mutex;
    std::vector<std::pair<void*, std::uint32_t>> items;
};

} // namespace

TEST(SlotPoolTest, SlotsFreedOnAnotherThreadAreWholeAndServeLaterObjects)
{
    // A thread that ends holding part of a run it has not cut yet.
    std::thread first([] {
        std::vector<void*> held;
        for (std::uint32_t i = 0; i < Pool::kBatch + 44; ++i) {
            held.push_back(Pool::Allocate());
            Fill(held.back(), 3, i);
        }
        for (void* p : held)
            Pool::Release(p);
    });
    first.join();

    // Two threads each make objects and hand them to the other, which checks
    // and frees them while it is still making its own: slots move both ways
    // through the shared list while both threads hold batches.
    constexpr std::uint32_t kCount = 30000;
    Mailbox boxes[2];
    int bad[2] = {0, 0};
    int misaligned[2] = {0, 0};
    const auto work = [&](std::uint32_t self) {
        Mailbox& out = boxes[1 - self];
        Mailbox& in = boxes[self];
        std::uint32_t received = 0;
        std::vector<std::pair<void*, std::uint32_t>> taken;
        const auto drain = [&] {
            {
                const std::lock_guard lock(in.mutex);
                taken.swap(in.items);
            }
            for (const auto& [p, index] : taken) {
                if (!Intact(p, 1 - self, index))
                    ++bad[self];
                Pool::Release(p);
            }
            received += static_cast<std::uint32_t>(taken.size());
            taken.clear();
        };
        for (std::uint32_t i = 0; i < kCount; ++i) {
            void* p = Pool::Allocate();
            if (reinterpret_cast<std::uintptr_t>(p) % 8 != 0)
                ++misaligned[self];
            Fill(p, self, i);
            {
                const std::lock_guard lock(out.mutex);
                out.items.emplace_back(p, i);
            }
            if (i % 97 == 0)
                drain();
        }
        while (received < kCount)
            drain();
    };
    std::thread a(work, 0u);
    std::thread b(work, 1u);
    a.join();
    b.join();
    EXPECT_EQ(bad[0] + bad[1], 0);
    EXPECT_EQ(misaligned[0] + misaligned[1], 0);

    // Both threads have ended, so every slot made is free again: this thread
    // gets all of them back, each once, before the pool cuts a new one.
    const std::size_t reserved = Pool::ReservedSlots();
    std::vector<void*> again;
    std::set<void*> distinct;
    for (std::size_t i = 0; i < reserved; ++i) {
        void* p = Pool::Allocate();
        Fill(p, 2, static_cast<std::uint32_t>(i));
        again.push_back(p);
        distinct.insert(p);
    }
    EXPECT_EQ(Pool::ReservedSlots(), reserved);
    EXPECT_EQ(distinct.size(), reserved);
    int overwritten = 0;
    for (std::size_t i = 0; i < again.size(); ++i)
        if (!Intact(again[i], 2, static_cast<std::uint32_t>(i)))
            ++overwritten;
    EXPECT_EQ(overwritten, 0);
    for (void* p : again)
        Pool::Release(p);
}

} // namespace slot_pool_test
