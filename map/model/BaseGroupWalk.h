#pragma once
// What the walks over every feature of a group share (moving, scaling and
// preparing for drawing): the same prefetching, the same split for threads.
#include <cstddef>
#include <memory>
#include <vector>

namespace zr::model {

// Features a thread walks at a time when a large layer is split.
inline constexpr std::size_t kGroupWalkGrain = 8192;

// A layer of many small polygons spreads each one over several heap blocks
// (feature, ring list, ring, vertices): moving them all waits on memory, so
// the feature, ring list and first ring of those a few steps on are asked
// for early. Only addresses are touched; no result depends on it.
template <class T>
inline void GroupPrefetchAhead(const std::vector<std::unique_ptr<T>>& list, std::size_t i)
{
    constexpr std::size_t kFeatureAhead = 24, kRingsAhead = 16, kRingAhead = 10, kBlockListAhead = 6,
                          kVerticesAhead = 3;
    const std::size_t n = list.size();
    if (i + kFeatureAhead < n)
        __builtin_prefetch(list[i + kFeatureAhead].get());
    if (i + kRingsAhead < n)
        if (const T* f = list[i + kRingsAhead].get(); f && !f->rings.empty())
            __builtin_prefetch(f->rings.data());
    if (i + kRingAhead < n)
        if (const T* f = list[i + kRingAhead].get(); f && !f->rings.empty())
            __builtin_prefetch(f->rings.front().get());
    if (i + kBlockListAhead < n)
        if (const T* f = list[i + kBlockListAhead].get(); f && !f->rings.empty() && f->rings.front())
            f->rings.front()->PrefetchBlockList();
    if (i + kVerticesAhead < n)
        if (const T* f = list[i + kVerticesAhead].get(); f && !f->rings.empty() && f->rings.front())
            f->rings.front()->PrefetchVertices();
}

} // namespace zr::model
