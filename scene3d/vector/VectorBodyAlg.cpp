#include "scene3d/vector/VectorBodyAlg.h"

#include "libs/linedb/ProcessTools.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace zr::scene3d {

namespace {

constexpr double kVbaPi = 3.141592653589793;

// Below these sizes the plain step-by-step forms are as fast as any other.
constexpr std::size_t kVbaSortFastMin = 16;       // candidates of a pairing
constexpr std::size_t kVbaResampleFastMin = 16;   // parameters of a resampling
constexpr std::size_t kVbaTriangulateGridMin = 32; // points of a polygon
constexpr std::size_t kVbaBandPairsMin = 8192;    // interior index pairs of a pairing

struct VbaCandidate {
    int a = 0, b = 0;
    double d = 0;
};

struct VbaPair {
    int a = 0, b = 0;
};

VectorPoint2D VbaUv(const JoinVertex& j) { return {j.u, j.v}; }

// The exchange procedure: each position in turn takes the smallest of the
// rest by swapping whenever a later entry is strictly smaller. Its order of
// equal keys is its own; callers rely on it when keys tie.
template <class T, class Less>
void VbaExchangeSort(std::vector<T>& list, Less less)
{
    for (std::size_t p = 0; p < list.size(); ++p)
        for (std::size_t q = p + 1; q < list.size(); ++q)
            if (less(list[q], list[p]))
                std::swap(list[p], list[q]);
}

// A sequence that takes elements at its back and turns by k (its first k
// elements moved to the back, in order) in logarithmic time: a tree keyed
// by position with random priorities.
class VbaTurningQueue {
public:
    void Clear()
    {
        m_left.clear();
        m_right.clear();
        m_size.clear();
        m_prio.clear();
        m_value.clear();
        m_root = -1;
    }
    void Append(std::uint32_t value)
    {
        const int node = static_cast<int>(m_value.size());
        m_left.push_back(-1);
        m_right.push_back(-1);
        m_size.push_back(1);
        m_seed = m_seed * 6364136223846793005ULL + 1442695040888963407ULL;
        m_prio.push_back(static_cast<std::uint32_t>(m_seed >> 33));
        m_value.push_back(value);
        m_root = Merge(m_root, node);
    }
    void Turn(std::uint64_t k)
    {
        const std::uint64_t n = static_cast<std::uint64_t>(Size(m_root));
        if (n < 2 || k % n == 0)
            return;
        int a = -1, b = -1;
        Split(m_root, static_cast<int>(k % n), a, b);
        m_root = Merge(b, a);
    }
    void Collect(std::vector<std::uint32_t>& out) const
    {
        out.clear();
        std::vector<int> stack;
        int t = m_root;
        while (t >= 0 || !stack.empty()) {
            while (t >= 0) {
                stack.push_back(t);
                t = m_left[static_cast<std::size_t>(t)];
            }
            t = stack.back();
            stack.pop_back();
            out.push_back(m_value[static_cast<std::size_t>(t)]);
            t = m_right[static_cast<std::size_t>(t)];
        }
    }

private:
    int Size(int t) const { return t < 0 ? 0 : m_size[static_cast<std::size_t>(t)]; }
    void Pull(int t)
    {
        const std::size_t i = static_cast<std::size_t>(t);
        m_size[i] = 1 + Size(m_left[i]) + Size(m_right[i]);
    }
    int Merge(int a, int b)
    {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        if (m_prio[static_cast<std::size_t>(a)] > m_prio[static_cast<std::size_t>(b)]) {
            m_right[static_cast<std::size_t>(a)] = Merge(m_right[static_cast<std::size_t>(a)], b);
            Pull(a);
            return a;
        }
        m_left[static_cast<std::size_t>(b)] = Merge(a, m_left[static_cast<std::size_t>(b)]);
        Pull(b);
        return b;
    }
    // a: the first k elements of t, b: the rest.
    void Split(int t, int k, int& a, int& b)
    {
        if (t < 0) {
            a = b = -1;
            return;
        }
        const std::size_t i = static_cast<std::size_t>(t);
        if (Size(m_left[i]) < k) {
            int rest = -1;
            Split(m_right[i], k - Size(m_left[i]) - 1, rest, b);
            m_right[i] = rest;
            a = t;
            Pull(t);
        } else {
            int head = -1;
            Split(m_left[i], k, a, head);
            m_left[i] = head;
            b = t;
            Pull(t);
        }
    }

    std::vector<int> m_left, m_right, m_size;
    std::vector<std::uint32_t> m_prio, m_value;
    std::uint64_t m_seed = 0x2545F4914F6CDD1DULL;
    int m_root = -1;
};

// The exchange procedure's result without its quadratic run of swaps. The
// keys end ascending; what counts is the order of equal keys. For one key
// v, only the entries with keys up to v take part, and among them those
// below v act alike: a pass that starts on a v entry carries it to the
// first smaller entry after the unbroken run of v entries it starts, and no
// other pass moves a v entry. Taken in list order, the v entries thus form a
// queue that turns by one for every smaller entry met after the first v
// entry and takes each later v entry at its back; the queue at the end is
// their order.
void VbaExchangeSortByGroups(std::vector<VbaCandidate>& cands)
{
    const std::size_t n = cands.size();
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
        return cands[l].d < cands[r].d || (cands[l].d == cands[r].d && l < r);
    });
    // Entries with smaller keys, counted by position.
    std::vector<std::uint32_t> fenwick(n + 1, 0);
    const auto add = [&](std::size_t pos) {
        for (std::size_t i = pos + 1; i <= n; i += i & (~i + 1))
            ++fenwick[i];
    };
    const auto before = [&](std::size_t end) {
        std::uint64_t count = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1))
            count += fenwick[i];
        return count;
    };
    VbaTurningQueue queue;
    std::vector<std::uint32_t> group;
    std::vector<VbaCandidate> sorted;
    sorted.reserve(n);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && cands[order[j]].d == cands[order[i]].d)
            ++j;
        queue.Clear();
        queue.Append(order[i]);
        for (std::size_t t = i; t + 1 < j; ++t) {
            queue.Turn(before(order[t + 1]) - before(order[t] + 1));
            queue.Append(order[t + 1]);
        }
        queue.Turn(before(n) - before(order[j - 1] + 1));
        queue.Collect(group);
        for (std::uint32_t k : group)
            sorted.push_back(cands[k]);
        for (std::size_t t = i; t < j; ++t)
            add(order[t]);
        i = j;
    }
    cands = std::move(sorted);
}

// Orders the candidates by d as the exchange procedure does. Without two
// equal keys its result is the unique ascending order, which std::sort
// finds as well; with a tie the procedure's own order of equal keys counts,
// so the list is made again in its first order and sorted by the procedure.
template <class Generate>
void VbaSortCandidates(std::vector<VbaCandidate>& cands, Generate generate)
{
    const auto byD = [](const VbaCandidate& l, const VbaCandidate& r) { return l.d < r.d; };
    if (cands.size() < kVbaSortFastMin) {
        VbaExchangeSort(cands, byD);
        return;
    }
    std::sort(cands.begin(), cands.end(), byD);
    for (std::size_t i = 1; i < cands.size(); ++i) {
        if (cands[i].d == cands[i - 1].d) {
            generate(cands);
            VbaExchangeSortByGroups(cands);
            return;
        }
    }
}

// Accepts the candidates in order when they cross no accepted pair and share
// no index with one. The accepted pairs (keyed by the SA index) form a chain
// increasing in both indices, so it is enough to look at the neighbours by
// the SA index.
void VbaAcceptNonCrossing(std::map<int, int>& accepted, const std::vector<VbaCandidate>& cands)
{
    for (const VbaCandidate& c : cands) {
        auto after = accepted.lower_bound(c.a);
        if (after != accepted.end() && (after->first == c.a || after->second <= c.b))
            continue;
        if (after != accepted.begin() && std::prev(after)->second >= c.b)
            continue;
        accepted.emplace_hint(after, c.a, c.b);
    }
}

// The acceptance over long chains without listing every candidate: bands of
// d in ascending order, each holding only the candidates still acceptable
// when it starts (a candidate refused once is refused for good, as the chain
// only grows), so the SA index's open range of SB indices shrinks as pairs
// are accepted. Equal d share a band; a tie within a band leaves the order
// to the exchange procedure, so the answer is then false and `accepted` is
// to be discarded.
bool VbaAcceptByBands(const std::vector<double>& dirA, const std::vector<double>& dirB, int na, int nb,
                      std::map<int, int>& accepted)
{
    constexpr int kBins = 4097; // d in [0, 8] by 1/512
    const auto binOf = [](double d) { return static_cast<int>(d * 512.0); };
    std::size_t bandSize = std::max<std::size_t>(256, 2 * (static_cast<std::size_t>(na) + nb));
    std::vector<int> low(static_cast<std::size_t>(na), 0), high(static_cast<std::size_t>(na), 0);
    std::vector<char> open(static_cast<std::size_t>(na), 0);
    std::vector<std::size_t> hist(kBins);
    std::vector<VbaCandidate> band;
    int done = -1;
    for (;;) {
        // The SB indices each SA index may still pair with: strictly between
        // the SB indices of its accepted neighbours.
        auto nextIt = accepted.begin();
        int prevB = 0;
        for (int i = 1; i <= na - 2; ++i) {
            while (nextIt != accepted.end() && nextIt->first < i) {
                prevB = nextIt->second;
                ++nextIt;
            }
            const std::size_t si = static_cast<std::size_t>(i);
            open[si] = !(nextIt != accepted.end() && nextIt->first == i);
            low[si] = prevB + 1;
            high[si] = std::min(nextIt == accepted.end() ? nb - 1 : nextIt->second, nb - 1);
        }
        const auto scan = [&](auto&& visit) {
            for (int i = 1; i <= na - 2; ++i) {
                const std::size_t si = static_cast<std::size_t>(i);
                if (!open[si])
                    continue;
                const double di = dirA[si];
                for (int j = low[si]; j < high[si]; ++j) {
                    const double d = std::fabs(di - dirB[static_cast<std::size_t>(j)]);
                    if (d <= 8.0) {
                        const int bin = binOf(d);
                        if (bin > done)
                            visit(i, j, d, bin);
                    }
                }
            }
        };
        std::fill(hist.begin(), hist.end(), 0);
        std::size_t total = 0;
        scan([&](int, int, double, int bin) {
            ++hist[static_cast<std::size_t>(bin)];
            ++total;
        });
        if (total == 0)
            return true;
        int last = done;
        std::size_t count = 0;
        while (count < bandSize && last < kBins - 1)
            count += hist[static_cast<std::size_t>(++last)];
        band.clear();
        band.reserve(count);
        scan([&](int i, int j, double d, int bin) {
            if (bin <= last)
                band.push_back({i, j, d});
        });
        std::sort(band.begin(), band.end(), [](const VbaCandidate& l, const VbaCandidate& r) { return l.d < r.d; });
        for (std::size_t k = 1; k < band.size(); ++k)
            if (band[k].d == band[k - 1].d)
                return false;
        VbaAcceptNonCrossing(accepted, band);
        done = last;
        // Fewer rounds when the chain fills slowly.
        bandSize *= 2;
    }
}

std::vector<double> VbaChainLengths(const std::vector<JoinVertex>& chain)
{
    std::vector<double> cum(chain.size(), 0.0);
    double length = 0.0;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const double du = chain[i].u - chain[i - 1].u;
        const double dv = chain[i].v - chain[i - 1].v;
        length += std::sqrt(du * du + dv * dv);
        cum[i] = length;
    }
    return cum;
}

JoinVertex VbaLerp(const JoinVertex& p, const JoinVertex& q, double t, double t0, double t1)
{
    JoinVertex r;
    r.x = p.x + (q.x - p.x) * (t - t0) / (t1 - t0);
    r.y = p.y + (q.y - p.y) * (t - t0) / (t1 - t0);
    r.z = p.z + (q.z - p.z) * (t - t0) / (t1 - t0);
    r.u = p.u + (q.u - p.u) * (t - t0) / (t1 - t0);
    r.v = p.v + (q.v - p.v) * (t - t0) / (t1 - t0);
    r.azimuth = 0.0;
    return r;
}

// Samples a chain at the sorted parameters `params`. Every parameter lies on
// some segment; one on the boundary of two takes the later segment's value.
void VbaSampleChain(const std::vector<JoinVertex>& chain, const std::vector<double>& cum, double total,
                    const std::vector<double>& params, std::vector<JoinVertex>& out)
{
    out.assign(params.size(), JoinVertex{});
    if (total == 0.0) {
        // Every point of the chain is at the same place: so is every sample.
        for (JoinVertex& s : out) {
            s = chain.front();
            s.azimuth = 0.0;
        }
        return;
    }
    std::size_t lo = 0;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const double t0 = cum[i - 1] / total;
        const double t1 = cum[i] / total;
        if (t0 == t1)
            continue;
        while (lo < params.size() && params[lo] < t0)
            ++lo;
        for (std::size_t k = lo; k < params.size() && params[k] <= t1; ++k)
            out[k] = VbaLerp(chain[i - 1], chain[i], params[k], t0, t1);
    }
}

// The first entry at or after a position whose azimuth is within 5 degrees
// (|a - b| < 5, as computed) of a given one. Short lists are scanned; long
// ones keep the least and greatest azimuth of every node of a tree, so that
// runs holding no such azimuth are passed over. The values within 5 of a
// form one range around a, so a node whose range lies on one side of a can
// hold one only if its value nearest a is within.
class VbaAzimuthTree {
public:
    explicit VbaAzimuthTree(const std::vector<JoinVertex>& list) : m_list(list)
    {
        if (list.size() < 64)
            return;
        m_leaves = 1;
        while (m_leaves < list.size())
            m_leaves <<= 1;
        m_min.assign(2 * m_leaves, std::numeric_limits<double>::infinity());
        m_max.assign(2 * m_leaves, -std::numeric_limits<double>::infinity());
        for (std::size_t i = 0; i < list.size(); ++i)
            m_min[m_leaves + i] = m_max[m_leaves + i] = list[i].azimuth;
        for (std::size_t k = m_leaves - 1; k >= 1; --k) {
            m_min[k] = std::min(m_min[2 * k], m_min[2 * k + 1]);
            m_max[k] = std::max(m_max[2 * k], m_max[2 * k + 1]);
        }
    }

    std::size_t FirstWithin(std::size_t from, double a) const
    {
        if (m_leaves == 0) {
            for (std::size_t j = from; j < m_list.size(); ++j)
                if (Within(a, m_list[j].azimuth))
                    return j;
            return m_list.size();
        }
        return Find(1, 0, m_leaves, from, a);
    }

private:
    static bool Within(double a, double b) { return std::fabs(a - b) < 5.0; }

    bool MayHold(std::size_t node, double a) const
    {
        if (m_max[node] < a)
            return Within(a, m_max[node]);
        if (m_min[node] > a)
            return Within(a, m_min[node]);
        return true; // straddles a, or a value is not a number: look inside
    }

    std::size_t Find(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, double a) const
    {
        if (hi <= from || lo >= m_list.size() || !MayHold(node, a))
            return m_list.size();
        if (hi - lo == 1)
            return Within(a, m_list[lo].azimuth) ? lo : m_list.size();
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t left = Find(2 * node, lo, mid, from, a);
        return left < m_list.size() ? left : Find(2 * node + 1, mid, hi, from, a);
    }

    const std::vector<JoinVertex>& m_list;
    std::size_t m_leaves = 0;
    std::vector<double> m_min, m_max;
};

// ---- the ear clipping of long polygons ----------------------------------

// The active points of a polygon in a uniform grid, so that the ear test
// looks only at the points near a candidate triangle.
class VbaEarGrid {
public:
    VbaEarGrid(const std::vector<VectorPoint2D>& poly) : m_poly(poly)
    {
        m_minX = m_minY = 3.4e38;
        double maxX = -3.4e38, maxY = -3.4e38;
        for (const VectorPoint2D& p : poly) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return; // every ear test then looks at every point

            m_minX = std::min(m_minX, p.x);
            m_minY = std::min(m_minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        const double w = maxX - m_minX, h = maxY - m_minY;
        m_extent = std::max(w, h);
        if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
            return;
        // About two points a cell.
        const double cells = std::max(1.0, static_cast<double>(poly.size()) / 2.0);
        const double side = std::sqrt(w * h / cells);
        m_nx = static_cast<int>(std::clamp(std::ceil(w / side), 1.0, 4096.0));
        m_ny = static_cast<int>(std::clamp(std::ceil(h / side), 1.0, 4096.0));
        m_scaleX = m_nx / w;
        m_scaleY = m_ny / h;
        std::vector<int> cellOf(poly.size());
        m_start.assign(static_cast<std::size_t>(m_nx) * m_ny + 1, 0);
        for (std::size_t i = 0; i < poly.size(); ++i) {
            cellOf[i] = CellX(poly[i].x) + CellY(poly[i].y) * m_nx;
            ++m_start[static_cast<std::size_t>(cellOf[i]) + 1];
        }
        for (std::size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_items.resize(poly.size());
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        for (std::size_t i = 0; i < poly.size(); ++i)
            m_items[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[i])]++)] = static_cast<int>(i);
        m_usable = true;
    }

    bool Usable() const { return m_usable; }
    double Extent() const { return m_extent; }

    // Whether an active point other than the three corners passes the
    // point-in-triangle test; looks at the cells of the triangle's box.
    template <class Inside>
    bool AnyInside(const VectorPoint2D& a, const VectorPoint2D& b, const VectorPoint2D& c, double pad,
                   const std::vector<char>& active, int iu, int iv, int iw, Inside inside) const
    {
        const int x0 = CellX(std::min({a.x, b.x, c.x}) - pad), x1 = CellX(std::max({a.x, b.x, c.x}) + pad);
        const int y0 = CellY(std::min({a.y, b.y, c.y}) - pad), y1 = CellY(std::max({a.y, b.y, c.y}) + pad);
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                const std::size_t cell = static_cast<std::size_t>(cx) + static_cast<std::size_t>(cy) * m_nx;
                for (int k = m_start[cell]; k < m_start[cell + 1]; ++k) {
                    const int i = m_items[static_cast<std::size_t>(k)];
                    if (!active[static_cast<std::size_t>(i)] || i == iu || i == iv || i == iw)
                        continue;
                    if (inside(m_poly[static_cast<std::size_t>(i)]))
                        return true;
                }
            }
        }
        return false;
    }

private:
    // Monotone in x, so every point within a box falls in the box's cells.
    int CellX(double x) const
    {
        const double c = std::floor((x - m_minX) * m_scaleX);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(m_nx - 1)));
    }
    int CellY(double y) const
    {
        const double c = std::floor((y - m_minY) * m_scaleY);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(m_ny - 1)));
    }

    const std::vector<VectorPoint2D>& m_poly;
    double m_minX = 0, m_minY = 0, m_scaleX = 1, m_scaleY = 1, m_extent = 0;
    int m_nx = 1, m_ny = 1;
    std::vector<int> m_start, m_items;
    bool m_usable = false;
};

} // namespace

CVectorBodyAlg::~CVectorBodyAlg() = default;

// ---- 2-D helpers -----------------------------------------------------------

double CVectorBodyAlg::PolygonArea(const std::vector<VectorPoint2D>& polygon) const
{
    const std::size_t n = polygon.size();
    double sum = 0.0;
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t p = q == 0 ? n - 1 : q - 1;
        sum += polygon[p].x * polygon[q].y - polygon[q].x * polygon[p].y;
    }
    return 0.5 * sum;
}

bool CVectorBodyAlg::IsPointInTriangle(const VectorPoint2D& a, const VectorPoint2D& b, const VectorPoint2D& c,
                                       const VectorPoint2D& p) const
{
    const double e1 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const double e2 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    const double e3 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return e1 >= 0.0 && e2 >= 0.0 && e3 >= 0.0;
}

bool CVectorBodyAlg::IsEar(const std::vector<VectorPoint2D>& polygon, int u, int v, int w, int nv,
                           const std::vector<std::int32_t>& indices) const
{
    const VectorPoint2D& a = polygon[static_cast<std::size_t>(indices[static_cast<std::size_t>(u)])];
    const VectorPoint2D& b = polygon[static_cast<std::size_t>(indices[static_cast<std::size_t>(v)])];
    const VectorPoint2D& c = polygon[static_cast<std::size_t>(indices[static_cast<std::size_t>(w)])];
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 1e-10)
        return false;
    for (int p = 0; p < nv; ++p) {
        if (p == u || p == v || p == w)
            continue;
        if (IsPointInTriangle(a, b, c, polygon[static_cast<std::size_t>(indices[static_cast<std::size_t>(p)])]))
            return false;
    }
    return true;
}

bool CVectorBodyAlg::Triangulate(const std::vector<VectorPoint2D>& polygon, std::vector<std::int32_t>& triples) const
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;
    const bool ccw = PolygonArea(polygon) > 0.0;
    std::vector<std::int32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::int32_t>(ccw ? i : n - 1 - i);

    if (n > 0x3fffffff)
        return false; // beyond the index type; never a real outline
    if (n < kVbaTriangulateGridMin) {
        int nv = static_cast<int>(n);
        int attempts = 2 * nv;
        int v = nv - 1;
        while (nv > 2) {
            if (attempts <= 0)
                return false;
            --attempts;
            int u = v;
            if (nv <= u)
                u = 0;
            v = u + 1;
            if (nv <= v)
                v = 0;
            int w = v + 1;
            if (nv <= w)
                w = 0;
            if (IsEar(polygon, u, v, w, nv, order)) {
                triples.push_back(order[static_cast<std::size_t>(u)]);
                triples.push_back(order[static_cast<std::size_t>(v)]);
                triples.push_back(order[static_cast<std::size_t>(w)]);
                order.erase(order.begin() + v);
                --nv;
                attempts = 2 * nv;
            }
        }
        return true;
    }

    // The same walk over a ring of the working order: the position after a
    // clipped ear is the entry that followed it, and the wrap from the last
    // position to the first is the ring's next link.
    const VbaEarGrid grid(polygon);
    std::vector<int> next(n), prev(n);
    for (std::size_t i = 0; i < n; ++i) {
        next[i] = static_cast<int>(i + 1 == n ? 0 : i + 1);
        prev[i] = static_cast<int>(i == 0 ? n - 1 : i - 1);
    }
    std::vector<char> active(n, 1);
    const auto anyInside = [&](int u, int v, int w, const VectorPoint2D& a, const VectorPoint2D& b,
                               const VectorPoint2D& c, double cross) {
        const auto inside = [&](const VectorPoint2D& p) { return IsPointInTriangle(a, b, c, p); };
        const int iu = order[static_cast<std::size_t>(u)], iv = order[static_cast<std::size_t>(v)],
                  iw = order[static_cast<std::size_t>(w)];
        const double d = std::max(std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}),
                                  std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y}));
        // The edge tests of a point in the polygon's box err by less than
        // 8.1 u d E (u the unit roundoff, d the triangle's size, E the box's),
        // and a point outside the triangle's box by `pad` has an edge value
        // below -cross pad / (2 (d + pad)). With k a hundred times that
        // error, a point beyond the pad below fails the test as the full
        // scan would find; only needle-thin triangles look at every point.
        const double k = 100.0 * 1.1102230246251565e-16 * d * grid.Extent();
        if (grid.Usable() && cross > 4.0 * k)
            return grid.AnyInside(a, b, c, 2.0 * k * d / (0.5 * cross - k), active, iu, iv, iw, inside);
        for (int p = next[static_cast<std::size_t>(w)]; p != u; p = next[static_cast<std::size_t>(p)])
            if (inside(polygon[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])]))
                return true;
        return false;
    };
    int nv = static_cast<int>(n);
    int attempts = 2 * nv;
    int v = nv - 1;
    while (nv > 2) {
        if (attempts <= 0)
            return false;
        --attempts;
        const int u = v;
        v = next[static_cast<std::size_t>(u)];
        const int w = next[static_cast<std::size_t>(v)];
        const VectorPoint2D& a = polygon[static_cast<std::size_t>(order[static_cast<std::size_t>(u)])];
        const VectorPoint2D& b = polygon[static_cast<std::size_t>(order[static_cast<std::size_t>(v)])];
        const VectorPoint2D& c = polygon[static_cast<std::size_t>(order[static_cast<std::size_t>(w)])];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (cross < 1e-10 || anyInside(u, v, w, a, b, c, cross))
            continue;
        triples.push_back(order[static_cast<std::size_t>(u)]);
        triples.push_back(order[static_cast<std::size_t>(v)]);
        triples.push_back(order[static_cast<std::size_t>(w)]);
        next[static_cast<std::size_t>(u)] = w;
        prev[static_cast<std::size_t>(w)] = u;
        active[static_cast<std::size_t>(order[static_cast<std::size_t>(v)])] = 0;
        --nv;
        attempts = 2 * nv;
        v = w;
    }
    return true;
}

std::int32_t CVectorBodyAlg::ProjectToDominantPlane(const std::vector<D3Point>& points,
                                                    std::vector<VectorPoint2D>& out) const
{
    const std::size_t n = points.size();
    std::size_t s = n / 3;
    if (s == 0)
        s = 1;
    if (2 * s >= n)
        return 0; // fewer than three points: no plane
    const D3Point& p0 = points[0];
    const D3Point& p1 = points[s];
    const D3Point& p2 = points[2 * s];
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
    double nx = ay * bz - az * by;
    double ny = az * bx - ax * bz;
    double nz = ax * by - ay * bx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0))
        return 0; // collinear or coincident samples
    nx /= length;
    ny /= length;
    nz /= length;
    int axis = -1;
    double m = 0.0;
    if (std::fabs(nx) > m) {
        axis = 0;
        m = std::fabs(nx);
    }
    if (std::fabs(ny) > m) {
        axis = 1;
        m = std::fabs(ny);
    }
    if (std::fabs(nz) > m)
        axis = 2;
    if (axis < 0 || n > 0x7fffffff)
        return 0;
    out.reserve(out.size() + n);
    for (const D3Point& p : points) {
        if (axis == 0)
            out.push_back({p.y, p.z});
        else if (axis == 1)
            out.push_back({p.x, p.z});
        else
            out.push_back({p.x, p.y});
    }
    return static_cast<std::int32_t>(n);
}

double CVectorBodyAlg::GetAzimuth(const VectorPoint2D& from, const VectorPoint2D& to) const
{
    const double dx = (to.x - from.x) + 1e-13;
    const double dy = to.y - from.y;
    if (dx == 0.0)
        return dy < 0.0 ? 180.0 : 0.0;
    const double r = std::atan(std::fabs(dy / dx)) * 180.0 / kVbaPi;
    if (dy >= 0.0)
        return dx > 0.0 ? 90.0 - r : 270.0 + r;
    return dx < 0.0 ? 270.0 - r : 90.0 + r;
}

bool CVectorBodyAlg::IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                       double y4, double& x, double& y) const
{
    // Exact comparisons throughout unless a tolerance is named; a quotient
    // by zero would equal nothing, so those tests are skipped instead.
    if (x1 == x2 && y1 == y2) {
        if ((x3 == x4 && x1 == x3) || (x4 != x3 && y2 == (x2 - x3) * (y4 - y3) / (x4 - x3) + y3)) {
            x = x1;
            y = y1;
            return true;
        }
    }
    if (x3 == x4 && y3 == y4) {
        if ((x1 == x2 && x2 == x3) || (x2 != x1 && y3 == (x3 - x1) * (y2 - y1) / (x2 - x1) + y1)) {
            x = x3;
            y = y3;
            return true;
        }
    }
    if (std::fabs(x1 - x2) > 1e-11) {
        const double s1 = (y2 - y1) / (x2 - x1);
        if (std::fabs(x3 - x4) > 1e-11) {
            const double s2 = (y4 - y3) / (x4 - x3);
            if (s1 == s2)
                return false;
            x = ((y3 - y1) - s2 * x3 + s1 * x1) / (s1 - s2);
            y = (x - x1) * s1 + y1;
            return true;
        }
        if (x3 != x4)
            return false;
        x = x3;
        y = (x3 - x1) * s1 + y1;
        return true;
    }
    if (std::fabs(x3 - x4) > 1e-11) {
        x = x1;
        y = (y4 - y3) / (x4 - x3) * (x1 - x3) + y3;
        return true;
    }
    return false;
}

void CVectorBodyAlg::NormalizeToUnitBox(std::vector<VectorPoint2D>& points) const
{
    double minX = 3.4e38, maxX = -3.4e38, minY = 3.4e38, maxY = -3.4e38;
    for (const VectorPoint2D& p : points) {
        if (p.x < minX)
            minX = p.x;
        if (p.x > maxX)
            maxX = p.x;
        if (p.y < minY)
            minY = p.y;
        if (p.y > maxY)
            maxY = p.y;
    }
    const double rangeX = maxX - minX, rangeY = maxY - minY;
    for (VectorPoint2D& p : points) {
        p.x = rangeX != 0.0 ? (p.x - minX) / rangeX : 0.0;
        p.y = rangeY != 0.0 ? (p.y - minY) / rangeY : 0.0;
    }
}

VectorPoint2D CVectorBodyAlg::Centroid(const std::vector<VectorPoint2D>& points) const
{
    if (points.empty())
        return {}; // no mean; the origin rather than a value that is not a number
    double sx = 0.0, sy = 0.0;
    for (const VectorPoint2D& p : points) {
        sx += p.x;
        sy += p.y;
    }
    const double n = static_cast<double>(points.size());
    return {sx / n, sy / n};
}

D3Point CVectorBodyAlg::CornerNormal(const D3Point& p, const D3Point& q, const D3Point& r) const
{
    D3Point c;
    c.x = (p.y - q.y) * (r.z - q.z) - (p.z - q.z) * (r.y - q.y);
    c.y = (p.z - q.z) * (r.x - q.x) - (p.x - q.x) * (r.z - q.z);
    c.z = (p.x - q.x) * (r.y - q.y) - (p.y - q.y) * (r.x - q.x);
    const double length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    if (length > 1e-4) {
        c.x /= length;
        c.y /= length;
        c.z /= length;
    }
    return c;
}

// ---- joining ---------------------------------------------------------------

void CVectorBodyAlg::InsertRayPoint(const VectorPoint2D& centroid, double azimuthDeg,
                                    std::vector<JoinVertex>& list) const
{
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = i == 0 ? n - 1 : i - 1;
        const double lo = std::min(list[p].azimuth, list[i].azimuth);
        const double hi = std::max(list[p].azimuth, list[i].azimuth);
        double from = lo, to = hi;
        if (hi - lo > 225.0) {
            // The edge crosses north.
            if (azimuthDeg < 180.0) {
                from = hi - 360.0;
                to = lo;
            } else {
                from = hi;
                to = lo + 360.0;
            }
        }
        if (!(from < azimuthDeg && azimuthDeg < to))
            continue;
        const double rad = azimuthDeg * kVbaPi / 180.0;
        double ix = 0, iy = 0;
        if (!IntersectSegments(centroid.x, centroid.y, centroid.x + 10000.0 * std::sin(rad),
                               centroid.y + 10000.0 * std::cos(rad), list[p].u, list[p].v, list[i].u, list[i].v, ix,
                               iy))
            return;
        const double fx = ix - list[p].u, fy = iy - list[p].v;
        const double ex = list[i].u - list[p].u, ey = list[i].v - list[p].v;
        const double f = std::sqrt(fx * fx + fy * fy) / std::sqrt(ex * ex + ey * ey);
        JoinVertex added;
        added.x = list[p].x + f * (list[i].x - list[p].x);
        added.y = list[p].y + f * (list[i].y - list[p].y);
        added.z = list[p].z + f * (list[i].z - list[p].z);
        added.u = ix;
        added.v = iy;
        added.azimuth = azimuthDeg;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), added);
        return;
    }
}

bool CVectorBodyAlg::ResampleBetweenAnchors(const std::vector<JoinVertex>& ca, const std::vector<JoinVertex>& cb,
                                            std::vector<JoinVertex>& outA, std::vector<JoinVertex>& outB) const
{
    outA.clear();
    outB.clear();
    if (ca.size() < 2 || cb.size() < 2)
        return false;
    if (ca.size() == 2 && cb.size() == 2)
        return true;
    const std::vector<double> cumA = VbaChainLengths(ca), cumB = VbaChainLengths(cb);
    // A chain of zero length has no parameters of its own (nor has one that
    // is not a number, so that sorting never sees one).
    const double totalA = std::isfinite(cumA.back()) ? cumA.back() : 0.0;
    const double totalB = std::isfinite(cumB.back()) ? cumB.back() : 0.0;
    std::vector<double> params;
    params.reserve(ca.size() + cb.size());
    if (totalA != 0.0)
        for (std::size_t i = 1; i + 1 < ca.size(); ++i)
            params.push_back(cumA[i] / totalA);
    if (totalB != 0.0)
        for (std::size_t i = 1; i + 1 < cb.size(); ++i)
            params.push_back(cumB[i] / totalB);
    // Equal values are interchangeable, so any ascending order will do.
    if (params.size() < kVbaResampleFastMin)
        VbaExchangeSort(params, [](double l, double r) { return l < r; });
    else
        std::sort(params.begin(), params.end());
    VbaSampleChain(ca, cumA, totalA, params, outA);
    VbaSampleChain(cb, cumB, totalB, params, outB);
    return true;
}

bool CVectorBodyAlg::PairByAzimuth(const std::vector<JoinVertex>& sa, const std::vector<JoinVertex>& sb,
                                   std::vector<JoinVertex>& pa, std::vector<JoinVertex>& pb) const
{
    if (sa.size() < 2 || sb.size() < 2 || sa.size() > 0x3fffffff || sb.size() > 0x3fffffff)
        return false;
    const int na = static_cast<int>(sa.size()), nb = static_cast<int>(sb.size());
    std::vector<double> dirA(sa.size(), 0.0), dirB(sb.size(), 0.0);
    for (int i = 1; i <= na - 2; ++i)
        dirA[static_cast<std::size_t>(i)] = GetAzimuth(VbaUv(sa[static_cast<std::size_t>(i) - 1]),
                                                       VbaUv(sa[static_cast<std::size_t>(i)]));
    for (int j = 1; j <= nb - 2; ++j)
        dirB[static_cast<std::size_t>(j)] = GetAzimuth(VbaUv(sb[static_cast<std::size_t>(j) - 1]),
                                                       VbaUv(sb[static_cast<std::size_t>(j)]));
    // Each (i, j) is visited once, so no candidate is listed twice.
    const auto generate = [&](std::vector<VbaCandidate>& list) {
        list.clear();
        for (int i = 1; i <= na - 2; ++i) {
            const double di = dirA[static_cast<std::size_t>(i)];
            for (int j = 1; j <= nb - 2; ++j) {
                const double d = std::fabs(di - dirB[static_cast<std::size_t>(j)]);
                if (d <= 8.0)
                    list.push_back({i, j, d});
            }
        }
    };
    std::map<int, int> accepted{{0, 0}};
    bool listed = true;
    if (static_cast<std::size_t>(na - 2) * static_cast<std::size_t>(nb - 2) >= kVbaBandPairsMin)
        listed = !VbaAcceptByBands(dirA, dirB, na, nb, accepted);
    if (listed) {
        accepted = {{0, 0}};
        std::vector<VbaCandidate> cands;
        generate(cands);
        VbaSortCandidates(cands, generate);
        VbaAcceptNonCrossing(accepted, cands);
    }
    std::vector<VbaPair> pairs;
    pairs.reserve(accepted.size() + 1);
    for (const auto& [a, b] : accepted)
        pairs.push_back({a, b});
    pairs.push_back({na, nb});
    // The accepted pairs are already in SA order; drop a pair that shares an
    // index with the next one.
    for (int p = static_cast<int>(pairs.size()) - 2; p >= 0; --p) {
        const VbaPair& here = pairs[static_cast<std::size_t>(p)];
        const VbaPair& after = pairs[static_cast<std::size_t>(p) + 1];
        if (here.a == after.a || here.b == after.b)
            pairs.erase(pairs.begin() + p);
    }
    std::vector<JoinVertex> subA, subB, outA, outB;
    for (std::size_t p = 0; p + 1 < pairs.size(); ++p) {
        const int a0 = pairs[p].a, b0 = pairs[p].b;
        const int a1 = std::min(pairs[p + 1].a, na - 1), b1 = std::min(pairs[p + 1].b, nb - 1);
        pa.push_back(sa[static_cast<std::size_t>(a0)]);
        pb.push_back(sb[static_cast<std::size_t>(b0)]);
        subA.assign(sa.begin() + a0, sa.begin() + a1 + 1);
        subB.assign(sb.begin() + b0, sb.begin() + b1 + 1);
        ResampleBetweenAnchors(subA, subB, outA, outB);
        pa.insert(pa.end(), outA.begin(), outA.end());
        pb.insert(pb.end(), outB.begin(), outB.end());
    }
    pa.push_back(sa.back());
    pb.push_back(sb.back());
    return true;
}

bool CVectorBodyAlg::JoinPolygons(const std::vector<D3Point>& a, const std::vector<D3Point>& b,
                                  std::vector<D3Point>& pa, std::vector<D3Point>& pb) const
{
    std::vector<VectorPoint2D> pa2, pb2;
    if (ProjectToDominantPlane(a, pa2) == 0 || ProjectToDominantPlane(b, pb2) == 0)
        return true;
    // Both sections are walked clockwise in their projections.
    const bool ascendA = PolygonArea(pa2) < 0.0;
    const bool ascendB = PolygonArea(pb2) < 0.0;
    NormalizeToUnitBox(pa2);
    NormalizeToUnitBox(pb2);
    const VectorPoint2D ca = Centroid(pa2), cb = Centroid(pb2);
    const auto build = [&](const std::vector<D3Point>& section, const std::vector<VectorPoint2D>& flat,
                           const VectorPoint2D& centre, bool ascend) {
        std::vector<JoinVertex> list;
        list.reserve(section.size() + 8);
        const std::size_t n = section.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = ascend ? k : n - 1 - k;
            JoinVertex j;
            j.x = section[i].x;
            j.y = section[i].y;
            j.z = section[i].z;
            j.u = flat[i].x;
            j.v = flat[i].y;
            j.azimuth = GetAzimuth(centre, flat[i]);
            list.push_back(j);
        }
        return list;
    };
    std::vector<JoinVertex> la = build(a, pa2, ca, ascendA);
    std::vector<JoinVertex> lb = build(b, pb2, cb, ascendB);
    for (int k = 0; k < 8; ++k)
        InsertRayPoint(ca, 45.0 * k, la);
    for (int k = 0; k < 8; ++k)
        InsertRayPoint(cb, 45.0 * k, lb);
    // Start at the entry nearest north; of equal ones the last.
    const auto rotateNorth = [](std::vector<JoinVertex>& list) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < list.size(); ++i)
            if (std::fabs(list[i].azimuth) <= std::fabs(list[best].azimuth))
                best = i;
        std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(best), list.end());
    };
    rotateNorth(la);
    rotateNorth(lb);

    std::vector<VbaPair> anchors;
    const VbaAzimuthTree tree(lb);
    std::size_t start = 0;
    for (std::size_t i = 0; i < la.size() && start < lb.size(); ++i) {
        const std::size_t j = tree.FirstWithin(start, la[i].azimuth);
        if (j < lb.size()) {
            anchors.push_back({static_cast<int>(i), static_cast<int>(j)});
            start = j + 1;
        }
    }
    if (anchors.empty()) {
        anchors.push_back({0, 0});
        anchors.push_back({static_cast<int>(la.size()) - 1, static_cast<int>(lb.size()) - 1});
    }
    const auto chain = [](const std::vector<JoinVertex>& list, int from, int to) {
        std::vector<JoinVertex> c;
        if (from < to) {
            c.assign(list.begin() + from, list.begin() + to + 1);
        } else {
            c.assign(list.begin() + from, list.end());
            c.insert(c.end(), list.begin(), list.begin() + to + 1);
        }
        return c;
    };
    std::vector<JoinVertex> outA, outB;
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        const VbaPair& here = anchors[k];
        const VbaPair& after = anchors[(k + 1) % anchors.size()];
        const std::vector<JoinVertex> chainA = chain(la, here.a, after.a);
        const std::vector<JoinVertex> chainB = chain(lb, here.b, after.b);
        outA.clear();
        outB.clear();
        if (!PairByAzimuth(chainA, chainB, outA, outB))
            continue;
        for (std::size_t i = 0; i + 1 < outA.size(); ++i) {
            pa.push_back({outA[i].x, outA[i].y, outA[i].z});
            pb.push_back({outB[i].x, outB[i].y, outB[i].z});
        }
    }
    return true;
}

bool CVectorBodyAlg::JoinPolylines(const std::vector<D3Point>& a, const std::vector<D3Point>& b,
                                   std::vector<D3Point>& pa, std::vector<D3Point>& pb) const
{
    if (a.size() < 2 || b.size() < 2)
        return false;
    const auto project = [this](const std::vector<D3Point>& line, std::vector<VectorPoint2D>& out) {
        if (line.size() != 2) {
            ProjectToDominantPlane(line, out);
            return;
        }
        // Drop the coordinate that changes least; ties drop x, then y.
        const double dx = std::fabs(line[1].x - line[0].x);
        const double dy = std::fabs(line[1].y - line[0].y);
        const double dz = std::fabs(line[1].z - line[0].z);
        for (const D3Point& p : line) {
            if (dx <= dy && dx <= dz)
                out.push_back({p.y, p.z});
            else if (dy <= dz)
                out.push_back({p.x, p.z});
            else
                out.push_back({p.x, p.y});
        }
    };
    std::vector<VectorPoint2D> fa, fb;
    project(a, fa);
    project(b, fb);
    if (fa.empty() || fb.empty())
        return true;
    const VectorPoint2D ca = Centroid(fa), cb = Centroid(fb);
    for (VectorPoint2D& p : fa) {
        p.x -= ca.x;
        p.y -= ca.y;
    }
    for (VectorPoint2D& p : fb) {
        p.x -= cb.x;
        p.y -= cb.y;
    }
    // Both lines share one box, so their sizes stay comparable.
    double minX = 3.4e38, maxX = -3.4e38, minY = 3.4e38, maxY = -3.4e38;
    for (const std::vector<VectorPoint2D>* list : {&fa, &fb}) {
        for (const VectorPoint2D& p : *list) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    const double rangeX = maxX - minX, rangeY = maxY - minY;
    const auto build = [&](const std::vector<D3Point>& line, const std::vector<VectorPoint2D>& flat) {
        std::vector<JoinVertex> list(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            list[i].x = line[i].x;
            list[i].y = line[i].y;
            list[i].z = line[i].z;
            list[i].u = rangeX != 0.0 ? (flat[i].x - minX) / rangeX : 0.0;
            list[i].v = rangeY != 0.0 ? (flat[i].y - minY) / rangeY : 0.0;
        }
        return list;
    };
    std::vector<JoinVertex> la = build(a, fa), lb = build(b, fb);
    const auto angle = [](const std::vector<JoinVertex>& list) {
        std::vector<double> u(list.size()), v(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            u[i] = list[i].u;
            v[i] = list[i].v;
        }
        return ProcessTools::GetLineAveAngle(u, v);
    };
    const double angleA = angle(la), angleB = angle(lb);
    const auto within = [angleB](double lo, double hi) { return angleB >= lo && angleB <= hi; };
    if (!within(angleA - 90.0, angleA + 90.0) && !within(angleA + 270.0, angleA + 450.0) &&
        !within(angleA - 450.0, angleA - 270.0)) {
        // The lines run opposite ways.
        if (angleA < angleB)
            std::reverse(lb.begin(), lb.end());
        else
            std::reverse(la.begin(), la.end());
    }
    std::vector<JoinVertex> outA, outB;
    PairByAzimuth(la, lb, outA, outB);
    for (std::size_t i = 0; i < outA.size(); ++i) {
        pa.push_back({outA[i].x, outA[i].y, outA[i].z});
        pb.push_back({outB[i].x, outB[i].y, outB[i].z});
    }
    return true;
}

} // namespace zr::scene3d
