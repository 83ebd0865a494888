#include "processing/survey/SurveyClip.h"

#include "database/tools/PolygonSet.h"
#include "libs/linedb/CZoralMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace survey {

namespace zr_surveyclip {

// One crossing of a chord with an edge; `t` orders it along the chord.
struct Crossing {
    int chord = 0;
    double t = 0.0;
    double x = 0.0;
    double y = 0.0;
};

bool CrossingBefore(const Crossing& a, const Crossing& b)
{
    if (a.chord != b.chord)
        return a.chord < b.chord;
    if (a.t != b.t)
        return a.t < b.t;
    if (a.x != b.x)
        return a.x < b.x;
    return a.y < b.y;
}

// A coordinate rises along a segment when its end exceeds its start by at
// least this much.
bool Rises(double from, double to)
{
    return to - from >= 1e-7;
}

void TakeChordDirection(LineSegment2d& piece, const LineSegment2d& chord)
{
    if (Rises(piece.x1, piece.x2) != Rises(chord.x1, chord.x2)
        || Rises(piece.y1, piece.y2) != Rises(chord.y1, chord.y2)) {
        std::swap(piece.x1, piece.x2);
        std::swap(piece.y1, piece.y2);
    }
}

// Adds the crossing of chord `c` with edge a-b, when they meet.
void AddCrossing(const std::vector<LineSegment2d>& chords, int c, const Point2d& a, const Point2d& b,
                 std::vector<Crossing>& out)
{
    const LineSegment2d& s = chords[static_cast<size_t>(c)];
    const Point2d c1{s.x1, s.y1};
    const Point2d c2{s.x2, s.y2};
    Point2d p;
    if (!SegmentsIntersect(c1, c2, a, b) || !LineIntersection(c1, c2, a, b, p))
        return;
    const double t = (p.x - c1.x) * (c2.x - c1.x) + (p.y - c1.y) * (c2.y - c1.y);
    out.push_back({c, t, p.x, p.y});
}

// The sorted crossings of every chord become pieces: coincident crossings
// merge, stretches with their midpoint inside are kept and neighbours join.
template <typename Inside>
void EmitPieces(std::vector<Crossing>& crossings, const std::vector<LineSegment2d>& chords, const Inside& inside,
                std::vector<LineSegment2d>& pieces)
{
    std::sort(crossings.begin(), crossings.end(), CrossingBefore);
    std::vector<Point2d> points;
    size_t at = 0;
    while (at < crossings.size()) {
        const int c = crossings[at].chord;
        const LineSegment2d& chord = chords[static_cast<size_t>(c)];
        // Two crossings closer than this are one: the two edges at a vertex
        // give the same point up to rounding.
        const double tol = 1e-10
                           * std::max({std::fabs(chord.x1), std::fabs(chord.y1), std::fabs(chord.x2),
                                       std::fabs(chord.y2), std::hypot(chord.x2 - chord.x1, chord.y2 - chord.y1)});
        points.clear();
        for (; at < crossings.size() && crossings[at].chord == c; ++at) {
            const Point2d p{crossings[at].x, crossings[at].y};
            if (!points.empty() && std::fabs(p.x - points.back().x) <= tol && std::fabs(p.y - points.back().y) <= tol)
                continue;
            points.push_back(p);
        }
        const size_t n = points.size();
        size_t open = n; // start of the kept stretch being extended, n when none
        auto close = [&](size_t end) {
            LineSegment2d piece{points[open].x, points[open].y, points[end].x, points[end].y};
            TakeChordDirection(piece, chord);
            pieces.push_back(piece);
            open = n;
        };
        for (size_t j = 0; j + 1 < n; ++j) {
            const double mx = (points[j].x + points[j + 1].x) * 0.5;
            const double my = (points[j].y + points[j + 1].y) * 0.5;
            if (inside(mx, my)) {
                if (open == n)
                    open = j;
            } else if (open != n) {
                close(j);
            }
        }
        if (open != n)
            close(n - 1);
    }
}


} // namespace zr_surveyclip

using namespace zr_surveyclip;

bool ClipChordsByRing(const SurveyRing& ring, const std::vector<LineSegment2d>& chords,
                      std::vector<LineSegment2d>& pieces)
{
    if (ring.size() < 2 || chords.empty())
        return true;
    // The chords are parallel: across them (along u) each occupies a narrow
    // range [lo, hi]. An edge whose range along u misses a chord's by more
    // than rounding can shift cannot meet it, so only the chords in the
    // edge's range are tested.
    // u is taken square to the longest chord, the most exact direction.
    const LineSegment2d* longest = &chords.front();
    for (const LineSegment2d& c : chords)
        if (std::hypot(c.x2 - c.x1, c.y2 - c.y1) > std::hypot(longest->x2 - longest->x1, longest->y2 - longest->y1))
            longest = &c;
    double ux = -(longest->y2 - longest->y1), uy = longest->x2 - longest->x1;
    const double len = std::hypot(ux, uy);
    if (!(len > 0.0))
        return ClipChordsByRingAllPairs(ring, chords, pieces);
    ux /= len;
    uy /= len;
    double scale = 0.0;
    auto grow = [&](double x, double y) { scale = std::max({scale, std::fabs(x), std::fabs(y)}); };
    for (const LineSegment2d& c : chords) {
        grow(c.x1, c.y1);
        grow(c.x2, c.y2);
    }
    for (const Point2d& p : ring)
        grow(p.x, p.y);
    const double margin = 1e-9 * scale;

    struct Span {
        double lo;
        double hi;
        int chord;
    };
    std::vector<Span> spans;
    spans.reserve(chords.size());
    double widest = 0.0;
    for (size_t c = 0; c < chords.size(); ++c) {
        const double s1 = chords[c].x1 * ux + chords[c].y1 * uy;
        const double s2 = chords[c].x2 * ux + chords[c].y2 * uy;
        spans.push_back({std::min(s1, s2), std::max(s1, s2), static_cast<int>(c)});
        widest = std::max(widest, std::fabs(s2 - s1));
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.lo != b.lo ? a.lo < b.lo : a.chord < b.chord;
    });

    // The chords each edge can reach, as a run of `spans`.
    auto reach = [&](size_t i, double& lo, double& hi) {
        const double sa = ring[i].x * ux + ring[i].y * uy;
        const double sb = ring[i + 1].x * ux + ring[i + 1].y * uy;
        lo = std::min(sa, sb) - margin;
        hi = std::max(sa, sb) + margin;
        const auto first = std::lower_bound(spans.begin(), spans.end(), lo - widest,
                                            [](const Span& s, double v) { return s.lo < v; });
        const auto last = std::upper_bound(first, spans.end(), hi, [](double v, const Span& s) { return v < s.lo; });
        return std::make_pair(first, last);
    };
    // Nearly every chord an edge reaches crosses it: counted first, so that
    // a ring crossed too often is refused before the crossings are made.
    double lo = 0.0, hi = 0.0;
    size_t reachable = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const auto run = reach(i, lo, hi);
        reachable += static_cast<size_t>(run.second - run.first);
        if (reachable > kMaxRingCrossings)
            return false;
    }
    std::vector<Crossing> crossings;
    crossings.reserve(reachable);
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const auto run = reach(i, lo, hi);
        for (auto it = run.first; it != run.second; ++it)
            if (it->hi >= lo)
                AddCrossing(chords, it->chord, ring[i], ring[i + 1], crossings);
    }
    // The point-in-ring test with IsPtInPoly's answers, through an index
    // that looks only at the edges near the point's Y.
    PolygonSet index;
    if (ring.size() > static_cast<size_t>(std::numeric_limits<int>::max())
        || !index.Assign(ring, {static_cast<int>(ring.size())}))
        return false;
    auto inside = [&index](double x, double y) { return index.Contains(0, x, y); };
    EmitPieces(crossings, chords, inside, pieces);
    return true;
}

bool ClipChordsByRingAllPairs(const SurveyRing& ring, const std::vector<LineSegment2d>& chords,
                              std::vector<LineSegment2d>& pieces)
{
    std::vector<Crossing> crossings;
    for (size_t c = 0; c < chords.size(); ++c) {
        for (size_t i = 0; i + 1 < ring.size(); ++i)
            AddCrossing(chords, static_cast<int>(c), ring[i], ring[i + 1], crossings);
        if (crossings.size() > kMaxRingCrossings)
            return false;
    }
    auto inside = [&ring](double x, double y) { return CZoralMath::IsPtInPoly(x, y, ring) != 0; };
    EmitPieces(crossings, chords, inside, pieces);
    return true;
}

} // namespace survey
