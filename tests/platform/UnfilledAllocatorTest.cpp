#include "platform/memory/UnfilledAllocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace {

// Blocks that come pre-marked with a byte pattern and keep a count of what
// went out and came back, so a test sees which bytes a resize wrote.
struct MarkedBlocks {
    static inline std::size_t out = 0;
    static inline std::size_t back = 0;
    static void* Allocate(std::size_t bytes)
    {
        void* p = ::operator new(bytes);
        std::memset(p, 0xAB, bytes);
        out += bytes;
        return p;
    }
    static void Free(void* p, std::size_t bytes) noexcept
    {
        back += bytes;
        ::operator delete(p);
    }
};

template <class T>
using Marked = std::vector<T, zr::UnfilledAllocator<T, MarkedBlocks>>;

static_assert(std::is_same_v<std::allocator_traits<zr::UnfilledAllocator<int, MarkedBlocks>>::rebind_alloc<double>,
                             zr::UnfilledAllocator<double, MarkedBlocks>>,
              "a rebound allocator keeps its blocks");

TEST(UnfilledAllocator, ResizeLeavesTheNewElementsAsTheBlockHeldThem)
{
    MarkedBlocks::out = MarkedBlocks::back = 0;
    {
        Marked<std::uint32_t> v;
        v.resize(1000);
        EXPECT_EQ(MarkedBlocks::out, 1000 * sizeof(std::uint32_t));
        for (std::uint32_t x : v)
            ASSERT_EQ(x, 0xABABABABu);
        // A value given is still written, and elements kept move intact.
        v.resize(1500, 7u);
        EXPECT_EQ(v[999], 0xABABABABu);
        EXPECT_EQ(v[1000], 7u);
        EXPECT_EQ(v[1499], 7u);
        v.push_back(9u);
        EXPECT_EQ(v.back(), 9u);
    }
    EXPECT_EQ(MarkedBlocks::back, MarkedBlocks::out);
}

TEST(UnfilledAllocator, WithoutBlocksItWorksAsAPlainVector)
{
    std::vector<double, zr::UnfilledAllocator<double>> v(4);
    for (int i = 0; i < 4; ++i)
        v[std::size_t(i)] = i * 0.5;
    v.resize(2);
    v.resize(3, -1.0);
    v.insert(v.begin(), 8.0);
    EXPECT_EQ(v, (std::vector<double, zr::UnfilledAllocator<double>>{8.0, 0.0, 0.5, -1.0}));
}

} // namespace
