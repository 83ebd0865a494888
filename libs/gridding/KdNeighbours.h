#pragma once
// The k-d tree the interpolators find their neighbours in, in 2-D or 3-D, and
// the way they share rows of nodes out among threads.
//
// The tree holds indices into the caller's array of CGAL points (which must
// outlive it): CGAL's Kd_tree with the sliding-midpoint splitter, buckets of
// 10 points and an aspect ratio of 3. Built once before the first search, it
// is only read afterwards, so any number of threads may search it at once.
#include <CGAL/Kd_tree.h>
#include <CGAL/Orthogonal_incremental_neighbor_search.h>
#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_2.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Search_traits_adapter.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/property_map.h>
#include <boost/iterator/counting_iterator.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace zr::gridding {

using KdKernel = CGAL::Simple_cartesian<double>;

// Search types over the points of BaseTraits (CGAL::Search_traits_2 or _3 of
// KdKernel). CachePoints keeps a copy of the coordinates in the tree's leaves
// (faster searches for a little more memory).
template <class BaseTraits, bool CachePoints = false>
struct IndexedKdSearch {
    using Point = typename BaseTraits::Point_d;
    using PointMap = typename CGAL::Pointer_property_map<Point>::type;
    using Traits = CGAL::Search_traits_adapter<std::size_t, PointMap, BaseTraits>;
    using Splitter = CGAL::Sliding_midpoint<Traits>;
    using Tree = CGAL::Kd_tree<Traits, Splitter, CGAL::Tag_true,
                               std::conditional_t<CachePoints, CGAL::Tag_true, CGAL::Tag_false>>;
    using Distance = CGAL::Distance_adapter<std::size_t, PointMap, CGAL::Euclidean_distance<BaseTraits>>;
    // Exact k nearest, nearest first; each result is (index, squared distance).
    using KSearch = CGAL::Orthogonal_k_neighbor_search<Traits, Distance, Splitter, Tree>;
    using ISearch = CGAL::Orthogonal_incremental_neighbor_search<Traits, Distance, Splitter, Tree>;

    // A tree over all of `points`, built (searches from several threads must
    // find it ready). The vector is only read, now and by later searches.
    static std::unique_ptr<Tree> MakeTree(const std::vector<Point>& points)
    {
        // Sliding_midpoint's aspect ratio is CGAL's 3.
        auto tree = std::make_unique<Tree>(boost::counting_iterator<std::size_t>(0),
                                           boost::counting_iterator<std::size_t>(points.size()), Splitter(10),
                                           Traits(pointMap(points)));
        tree->build();
        return tree;
    }
    // The distance a search over `points` measures with.
    static Distance MakeDistance(const std::vector<Point>& points) { return Distance(pointMap(points)); }

private:
    static PointMap pointMap(const std::vector<Point>& points)
    {
        // CGAL's pointer map has no const form; it is only ever read through.
        return CGAL::make_property_map(const_cast<std::vector<Point>&>(points));
    }
};

using KdSearch2 = IndexedKdSearch<CGAL::Search_traits_2<KdKernel>>;
using KdSearch3 = IndexedKdSearch<CGAL::Search_traits_3<KdKernel>, true>;

// ---- rows of nodes over threads ------------------------------------------------

struct RowDealOptions {
    // Called on the calling thread while the rows run, after each finished row
    // and at least every 20 ms: (rows done, rows in all); false cancels.
    std::function<bool(std::int64_t, std::int64_t)> progress;
    // Set from anywhere to cancel; looked at as often as the progress.
    const std::atomic<bool>* cancel = nullptr;
    // Worker threads; 0 = one per hardware thread (never more than rows).
    int threads = 0;
};

enum class RowDealStatus { Done, Cancelled, Failed };

// Work on one row: row index, and a flag that turns true when the run stops
// (a long row may look at it and return early).
using RowWork = std::function<void(std::int64_t row, const std::atomic<bool>& stop)>;

// Runs a row worker over every row in [0, rows), each thread taking the next
// row nobody took yet. `makeWorker` is called once on each worker thread
// (possibly at the same time) and returns that thread's row work, holding its
// own scratch. Every row is computed the same way whichever thread takes it,
// so results never depend on the thread count. Failed when a worker threw;
// Cancelled when the flag or the progress stopped the run before every row
// was done. The calling thread waits; it runs no rows itself. An exception of
// the progress reaches the caller once every worker has stopped.
RowDealStatus DealRowsToThreads(std::int64_t rows, const RowDealOptions& options,
                                const std::function<RowWork()>& makeWorker);

} // namespace zr::gridding
