/*
 * Writes level values along contour curves and opens a gap in the line under each. The automatic
 * route turns a layer into a style, indexes the annotations already there, then walks each part of
 * the curves present at the start: the stretch before a gap is handed to the target as a new
 * curve, and the part itself shrinks to what follows its last gap. The guide route intersects
 * guide segments with the layer's curves, finds character positions by walking the line both ways
 * from the crossing, and moves the far side of the gap into a new curve. One label index serves a
 * whole automatic run, so labels on one curve keep later curves' labels away.
 */
#include "map/items/ContourLabels.h"

#include "map/items/CContour.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QString>

namespace zr::items {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2Polyline;

namespace {

constexpr double kLabelPi = 3.14159265358979323846;
constexpr int kLabelMaxDecimals = 20;
constexpr int kLabelAnchor = 8;
constexpr int kLabelBoldWeight = 700;
// The label colour that stands for the labelled line's own colour.
constexpr std::int32_t kLabelLineColor = 0x1000000;

double LabelLegLength(const D2DPoint& a, const D2DPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

D2DPoint LabelLerp(const D2DPoint& a, const D2DPoint& b, double along, double length)
{
    // A leg without length yields a itself, where the plain division would give 0/0.
    const double f = length > 0.0 ? along / length : 0.0;
    return D2DPoint(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
}

double LabelDegrees(double radians) { return radians * 180.0 / kLabelPi; }

// Tenths of a degree, truncated toward zero; an angle without a finite value
// turns the text by nothing.
std::int32_t LabelEscapement(double degrees)
{
    // 45.67 degrees becomes 456. The bound of 2.0e9 stays below the largest 32-bit value, because
    // converting a double outside the integer's range is undefined.
    const double tenths = degrees * 10.0;
    return std::isfinite(tenths) && std::fabs(tenths) < 2.0e9 ? static_cast<std::int32_t>(tenths) : 0;
}

// Finds the labels already placed within an open square around a point.
// The grid's cells are as large as the first square asked about; a square
// larger than that looks at more cells (or at every occupied cell, when
// there are fewer), so the answer never depends on the cell size: it is the
// linear scan's.
class LabelIndex {
public:
    explicit LabelIndex(LabelLookup lookup) : m_lookup(lookup) {}

    void Add(double x, double y)
    {
        if (m_lookup == LabelLookup::Free)
            return;
        m_all.emplace_back(x, y);
        // Before the first grid query there is no cell size, so a label goes into m_all alone;
        // AnyWithin files those later. From then on both containers receive each new label and
        // stay in step.
        if (m_cell > 0.0)
            m_cells[Key(CellOf(x), CellOf(y))].emplace_back(x, y);
    }

    // Some label at (x, y) with lo.x < x < hi.x and lo.y < y < hi.y.
    bool AnyWithin(double mx, double my, double g)
    {
        if (m_lookup == LabelLookup::Free || m_all.empty())
            return false;
        const double x0 = mx - g, x1 = mx + g, y0 = my - g, y1 = my + g;
        // Strict comparisons: a label exactly g away in x or y does not block the place.
        const auto inside = [&](const D2DPoint& p) { return x0 < p.x && p.x < x1 && y0 < p.y && p.y < y1; };
        // The one sum is finite only if the four bounds are. Infinite bounds, or a g that is not
        // positive, could not give a usable cell size or cell range, so they take the linear scan.
        if (m_lookup == LabelLookup::Scan || !(g > 0.0) || !std::isfinite(x0 + x1 + y0 + y1))
            return std::any_of(m_all.begin(), m_all.end(), inside);
        // The first usable query fixes the cell size for the life of the index and files the
        // labels gathered so far. Later queries may bring another g, since labels differ in
        // length; their cell range is worked out from the square itself.
        if (m_cell <= 0.0) {
            m_cell = g;
            for (const D2DPoint& p : m_all)
                m_cells[Key(CellOf(p.x), CellOf(p.y))].push_back(p);
        }
        const std::int64_t i0 = CellOf(x0), i1 = CellOf(x1), j0 = CellOf(y0), j1 = CellOf(y1);
        const double span = double(i1 - i0 + 1) * double(j1 - j0 + 1);
        // With g equal to the cell size the square spans about 3 by 3 cells, so with fewer than 9
        // occupied cells it is cheaper to go through the occupied ones. A huge square over tiny
        // cells is bounded in the same way.
        if (span > double(m_cells.size())) {
            for (const auto& [key, points] : m_cells)
                if (std::any_of(points.begin(), points.end(), inside))
                    return true;
            return false;
        }
        for (std::int64_t i = i0; i <= i1; ++i) {
            for (std::int64_t j = j0; j <= j1; ++j) {
                const auto it = m_cells.find(Key(i, j));
                if (it != m_cells.end() && std::any_of(it->second.begin(), it->second.end(), inside))
                    return true;
            }
        }
        return false;
    }

private:
    static constexpr double kCellLimit = 1 << 30;

    // Monotone in the coordinate: a point inside the square never falls in
    // a cell outside the square's cells. Far or undefined values share the
    // outermost cells.
    std::int64_t CellOf(double v) const
    {
        const double c = std::floor(v / m_cell);
        // The negated comparison also catches NaN, which lands in the lowest cell instead of
        // reaching the integer conversion below.
        if (!(c > -kCellLimit))
            return -static_cast<std::int64_t>(kCellLimit);
        if (!(c < kCellLimit))
            return static_cast<std::int64_t>(kCellLimit);
        return static_cast<std::int64_t>(c);
    }
    static std::uint64_t Key(std::int64_t i, std::int64_t j)
    {
        // CellOf keeps indices within 2^30 either way, so adding 2^31 makes both positive and
        // below 2^32. Each then fills its own half of the key, and two different cells cannot
        // share one.
        return (static_cast<std::uint64_t>(i + (1LL << 31)) << 32) ^ static_cast<std::uint64_t>(j + (1LL << 31));
    }

    LabelLookup m_lookup;
    // Zero means that no grid has been built yet.
    double m_cell = 0.0;
    std::vector<D2DPoint> m_all;
    std::unordered_map<std::uint64_t, std::vector<D2DPoint>> m_cells;
};

// Whether a curve at level z gets labels under the layer's settings.
bool ContourLevelLabelled(const CContour& layer, double z)
{
    if (layer.LevelMethod == 0) {
        if (layer.MajorContours != 0) {
            // The level's index, truncated toward zero; taken in doubles so
            // that an index beyond the int range cannot overflow.
            const double index = std::trunc((z - layer.MinimumLevel) / layer.ContourInterval);
            // With a minimum of 0, an interval of 5 and MajorContours 4, level 20 has index 4 and
            // follows MajorLabel, while level 15 has index 3 and follows MinorLabel. A
            // MajorContours of 0 skips this test, so each level counts as major.
            if (std::fmod(index, double(layer.MajorContours)) != 0.0)
                return layer.MinorLabel;
        }
        return layer.MajorLabel;
    }
    if (layer.LevelMethod == 2) {
        // The first listed level within the tolerance decides, even if a later one is closer. A
        // label list shorter than the level list counts as false for the levels it does not reach.
        for (size_t i = 0; i < layer.LevelValues.size(); ++i)
            if (std::fabs(z - layer.LevelValues[i]) <= 1e-7)
                return i < layer.LevelLabels.size() && layer.LevelLabels[i];
        return false;
    }
    return true;
}

// Labels one part of a curve (the steps of the automatic placement).
class PartLabeller {
public:
    // Style, target, index, curve and text are held by reference and must outlive the labeller.
    // One labeller serves one curve, whose level gives the text, and Run is called once for each
    // part.
    PartLabeller(const ContourLabelStyle& style, ContourLabelTarget& target, LabelIndex& index,
                 const D2CurveFeature& curve, const QString& text, double cw, double l10)
        : m_style(style), m_target(target), m_index(index), m_curve(curve), m_text(text), m_n(int(text.size())),
          m_cw(cw), m_l10(l10)
    {
    }

    void Run(D2Polyline& part, int partIndex)
    {
        const int m = part.GetCount();
        if (m < 2)
            return;
        // The walk reads this copy and leaves the part alone until the loop is over, so vertex
        // numbers stay valid while stretches are being cut off.
        m_p.resize(size_t(m));
        for (int i = 0; i < m; ++i)
            m_p[size_t(i)] = *part.GetPoint(i);
        m_seg.resize(size_t(m - 1));
        for (int j = 0; j + 1 < m; ++j)
            m_seg[size_t(j)] = LabelLegLength(m_p[size_t(j)], m_p[size_t(j + 1)]);

        const double len = m_n * m_cw;
        // Twice the label's length serves both as the half side of the square that must be free of
        // labels and as the step by which a blocked candidate moves on. The text has at least one
        // character and cw is positive, so the step is never zero.
        const double g = 2.0 * m_n * m_cw;
        // l10 is ten page centimetres: even parts try their first label 2.5 cm along and then
        // space candidates 10 cm apart, odd parts use 0.5 cm and 2 cm. The factor 4 below makes
        // the change after the first candidate.
        double s = partIndex % 2 == 0 ? m_l10 * 0.25 : m_l10 * 0.05;
        bool first = true;
        double acc = 0.0;
        int keep = 0;
        std::optional<D2DPoint> pending;
        for (int v = 1; v < m; ++v) {
            acc += Seg(v - 1);
            if (acc <= s)
                continue;
            // From here the candidate is described by cur and acc together: it lies acc before
            // vertex cur, on the segment that ends there. Each later step that moves the candidate
            // has to update both.
            acc -= s;
            // A segment longer than the spacing would put the candidate
            // before the segment's start, off the line where it bends: it
            // starts at the segment's first vertex at the earliest.
            acc = std::min(acc, Seg(v - 1));
            int cur = v;
            int test = v; // the test segment runs from test - 1 to test
            if (first) {
                s = 4.0 * s;
                first = false;
            }
            if (v > m - 2)
                continue;

            // A straight run at least as long as the label.
            double run = acc;
            // With less than half a character left on the segment, the bend at its end is not
            // tested and the next segment is counted in at once.
            if (acc < m_cw * 0.5) {
                run += Seg(v);
                v = v + 1;
            }
            while (run <= len) {
                if (v > m - 2)
                    break;
                const double a = zr::model::GetVertexAngle(P(v - 1), P(v), P(v + 1));
                // A vertex may turn by up to a eleventh of a half circle, about 16.4 degrees, to
                // either side of straight. A sharper bend makes that vertex the new candidate and
                // the run is measured afresh.
                if (a < 10.0 * kLabelPi / 11.0 || a > 12.0 * kLabelPi / 11.0) {
                    cur = v;
                    acc = 0.0;
                    run = 0.0;
                } else {
                    run += Seg(v);
                }
                v = v + 1;
            }
            // The run came to the end of the part. Going back to cur with acc unchanged lets the
            // outer loop measure the next spacing from this candidate.
            if (v > m - 2) {
                v = cur;
                continue;
            }

            // Away from the labels placed so far, moving on by g at a time.
            bool dropped = false;
            for (;;) {
                const D2DPoint& a = P(test - 1);
                const D2DPoint& b = P(test);
                if (!m_index.AnyWithin((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, g))
                    break;
                // d is the distance from the candidate to vertex k. With g = 10, acc = 4 and
                // following segments of 3 and 8, d grows through 7 to 15, so the new candidate
                // lies 5 before the second vertex further on, which is 10 past the old one.
                double d = acc;
                int k = cur;
                for (;;) {
                    if (k >= m - 1) {
                        dropped = true;
                        break;
                    }
                    if (d > g)
                        break;
                    d += Seg(k);
                    k += 1;
                }
                if (dropped)
                    break;
                cur = k;
                acc = d - g;
                test = cur;
            }
            if (dropped) {
                v = cur;
                continue;
            }

            // Room for the label before the end of the part. The sum only
            // grows, so it stops as soon as it reaches the label's length.
            double room = acc;
            bool enough = room >= len;
            for (int j = cur; !enough && j <= m - 2; ++j) {
                room += Seg(j);
                enough = room >= len;
            }
            // Later candidates lie nearer the end and would have even less room, so the whole part
            // is finished, not just this candidate.
            if (!enough)
                break;

            // The stretch before the gap becomes a curve of its own.
            const double t0 = zr::model::GetSegmentAngle(P(cur - 1), P(cur));
            // acc counts back from vertex cur, while the gap's start is needed as a distance
            // forward from vertex cur - 1.
            const double back = Seg(cur - 1) - acc;
            const D2DPoint g0(P(cur - 1).x + back * std::cos(t0), P(cur - 1).y + back * std::sin(t0));
            auto piece = std::make_unique<D2CurveFeature>();
            piece->CopyAttributes(m_curve);
            piece->ResetBoundRect();
            auto line = std::make_unique<D2Polyline>();
            // The stretch runs from the end of the previous gap, if there was one, over vertices
            // keep to cur - 1 and up to this gap's start; the two extra places are for the gap
            // points.
            line->Reserve(cur - keep + 2);
            if (pending)
                line->AddPoint(pending->x, pending->y);
            pending.reset();
            for (int i = keep; i <= cur - 1; ++i)
                line->AddPoint(P(i).x, P(i).y);
            line->AddPoint(g0.x, g0.y);
            piece->AddPart(std::move(line));
            m_target.AddCurve(std::move(piece));

            int j = cur - 1;
            double pos = 0.0;
            const int type = m_style.type >= 0 && m_style.type <= 3 ? m_style.type : 1;
            if (type <= 1)
                PlaceCharacters(type, cur, acc, j, pos);
            else
                PlaceWhole(type, cur, acc, g0, j, pos);
            // The gap's far end waits here to open the next stretch or, after the last gap, the
            // remaining part. Since cur and acc still describe the gap's start, the next spacing
            // is counted from there and not from its end.
            pending = Point(j, pos);
            keep = j + 1;
            v = cur;
        }

        if (keep > 0 || pending) {
            // keep is at most the number of the last vertex, because j never passes the last
            // segment. The part therefore retains its end, with the last gap's far end put in
            // front of it.
            part.RemovePoints(0, keep);
            if (pending)
                part.InsertPoint(std::make_unique<D2DPoint>(*pending), 0);
        }
    }

private:
    const D2DPoint& P(int i) const { return m_p[size_t(i)]; }
    double Seg(int j) const { return m_seg[size_t(j)]; }
    int LastSegment() const { return int(m_seg.size()) - 1; }

    void Normalise(int& j, double& pos) const
    {
        // Carries the distance over to later segments: with lengths 3 and 8, pos 5 on the first
        // becomes pos 2 on the second. A distance exactly at a segment's end moves on too, which
        // also skips segments without length. On the last segment pos may exceed the length, and
        // Point then extends that segment's direction.
        while (Seg(j) <= pos && j < LastSegment()) {
            pos -= Seg(j);
            j += 1;
        }
    }
    double SegmentAngle(int j) const { return zr::model::GetSegmentAngle(P(j), P(j + 1)); }
    D2DPoint Point(int j, double pos) const
    {
        const double t = SegmentAngle(j);
        return D2DPoint(P(j).x + pos * std::cos(t), P(j).y + pos * std::sin(t));
    }

    std::unique_ptr<D2AnnoteFeature> MakeAnnote(const QString& text, const D2DPoint& at, double degrees) const
    {
        auto a = std::make_unique<D2AnnoteFeature>();
        a->SetText(text);
        a->x = at.x;
        a->y = at.y;
        a->size = m_style.size;
        a->font.escapement = LabelEscapement(degrees);
        a->anchor = kLabelAnchor;
        if (!m_style.font.isEmpty())
            a->SetFaceName(m_style.font);
        if (m_style.bold)
            a->font.weight = kLabelBoldWeight;
        else if (m_style.normalWeight != 0)
            a->font.weight = m_style.normalWeight;
        a->color = m_style.lineColorWhenNone && m_style.color == kLabelLineColor ? m_curve.color
                                                                                        : m_style.color;
        return a;
    }

    void Add(std::unique_ptr<D2AnnoteFeature> a)
    {
        // The position has to be read before the annotation is moved away in the next statement.
        // In the per-character types each character is indexed separately.
        m_index.Add(a->x, a->y);
        m_target.AddAnnote(std::move(a));
    }

    // One annotation per character; the gap's far end comes back in (j, pos).
    void PlaceCharacters(int type, int cur, double acc, int& j, double& pos)
    {
        j = cur - 1;
        // Characters sit at the middle of their cells: four characters of width 2 stand 1, 3, 5
        // and 7 past the gap's start, and the closing half width brings the gap's end to 8.
        pos = Seg(j) - acc + m_cw * 0.5;
        Normalise(j, pos);
        double turn = 0.0;
        for (int k = 0; k < m_n; ++k) {
            if (k > 0) {
                pos += m_cw;
                Normalise(j, pos);
            }
            const double tDeg = LabelDegrees(SegmentAngle(j));
            // Only the first character decides, so a label on a curving line turns as a whole. 120
            // degrees becomes 300 and 200 becomes 20.
            if (type == 1 && k == 0 && tDeg > 90.0 && tDeg < 270.0)
                turn = tDeg < 180.0 ? 180.0 : -180.0;
            // A turned label is read against the line's direction, so the characters are laid down
            // last first.
            const int c = turn != 0.0 ? m_n - 1 - k : k;
            Add(MakeAnnote(m_text.mid(c, 1), Point(j, pos), tDeg + turn));
        }
        pos += m_cw * 0.5;
        Normalise(j, pos);
    }

    // One annotation for the whole label along the chord of its gap.
    void PlaceWhole(int type, int cur, double acc, const D2DPoint& g0, int& j, double& pos)
    {
        const double half = m_n * m_cw * 0.5;
        j = cur - 1;
        pos = Seg(j) - acc + half;
        Normalise(j, pos);
        pos += half;
        Normalise(j, pos);
        // The gap is n * cw long measured along the line, but the text is centred on the straight
        // chord between its ends and follows the chord's direction, so on a bent stretch it may
        // lie beside the line.
        const D2DPoint g1 = Point(j, pos);
        double a = LabelDegrees(zr::model::GetSegmentAngle(g0, g1));
        if (type == 3 && a > 90.0 && a < 270.0) {
            a -= 180.0;
            if (a < 0.0)
                a += 360.0;
        }
        Add(MakeAnnote(m_text, D2DPoint((g0.x + g1.x) * 0.5, (g0.y + g1.y) * 0.5), a));
    }

    const ContourLabelStyle& m_style;
    ContourLabelTarget& m_target;
    LabelIndex& m_index;
    const D2CurveFeature& m_curve;
    const QString& m_text;
    const int m_n;
    const double m_cw;
    const double m_l10;
    std::vector<D2DPoint> m_p;
    // Entry j is the length from vertex j to vertex j + 1, so there is one entry fewer than
    // vertices.
    std::vector<double> m_seg;
};

// The layer itself as the target of its own placement.
class GroupLabelTarget final : public ContourLabelTarget {
public:
    explicit GroupLabelTarget(zr::model::CBaseGroup& group) : m_group(group) {}
    int CurveCount() const override { return m_group.GetCurveCount(); }
    D2CurveFeature* Curve(int index) const override { return m_group.GetCurve(index); }
    void AddCurve(std::unique_ptr<D2CurveFeature> curve) override { m_group.AddCurve(std::move(curve)); }
    int AnnoteCount() const override { return m_group.GetAnnoteCount(); }
    const D2AnnoteFeature* Annote(int index) const override { return m_group.GetAnnote(index); }
    void AddAnnote(std::unique_ptr<D2AnnoteFeature> annote) override { m_group.AddAnnote(std::move(annote)); }

private:
    zr::model::CBaseGroup& m_group;
};

double LabelPageScale(const CContour& layer)
{
    const zr::model::ZrBase* page = layer.GetOwner();
    // A layer without a page gets scale 0, which makes PlaceContourLabels return before it places
    // anything.
    return page ? page->GetScaleX() : 0.0;
}

} // namespace

bool WalkAlongPolyline(const D2Polyline& line, const D2DPoint& start, int index, double distance, D2DPoint& result,
                       int& resultIndex)
{
    const int n = line.GetCount();
    if (index < 1 || index >= n || !std::isfinite(distance))
        return false;
    if (distance == 0.0) {
        result = start;
        resultIndex = index - 1;
        return true;
    }
    const D2DPoint& first = *line.GetPoint(0);
    const D2DPoint& last = *line.GetPoint(n - 1);
    const bool closed = first.x == last.x && first.y == last.y;
    const bool forward = distance > 0.0;
    const double want = std::fabs(distance);
    // Every vertex is reached at most once: a walk that would come round to
    // where it began fails, so the loop ends.
    D2DPoint from = start;
    // k is the vertex the walk heads for, and the first leg covers only the rest of the start's
    // segment. On a line with vertices at 0, 10 and 20, starting at 4 with index 1, a distance of
    // 9 uses 6 to reach vertex 1 and ends 3 further on, at 13, with result index 2.
    int k = forward ? index : index - 1;
    const int stop = forward ? index - 1 : index;
    double walked = 0.0;
    for (int legs = 0; legs <= n + 1; ++legs) {
        const D2DPoint& to = *line.GetPoint(k);
        const double leg = LabelLegLength(from, to);
        if (walked + leg >= want) {
            result = LabelLerp(from, to, want - walked, leg);
            resultIndex = k;
            return true;
        }
        walked += leg;
        from = to;
        if (forward) {
            if (++k > n - 1) {
                if (!closed)
                    return false;
                // The closing vertex equals the first one, so the leg across the join has no
                // length and adds nothing to the distance.
                k = 0;
            }
        } else {
            if (--k < 0) {
                if (!closed)
                    return false;
                k = n - 1;
            }
        }
        if (k == stop)
            return false;
    }
    return false;
}

QString ContourLabelText(double level, int decimals)
{
    return QString::asprintf("%.*f", std::clamp(decimals, 0, kLabelMaxDecimals), level);
}

bool PlaceContourLabels(const CContour& layer, ContourLabelTarget& target, double scaleX, LabelLookup lookup)
{
    ContourLabelStyle style;
    style.size = layer.LabelSize;
    style.font = layer.LabelFont;
    style.color = layer.LabelColor;
    style.bold = layer.LabelBold;
    style.decimals = layer.LabelDecimal;
    style.type = layer.LabelType;
    // The function refers to the layer, which is fine because the style lives only for this call.
    // The line colour switch and the normal weight keep their defaults, so a layer's colour is
    // used as it stands.
    style.labelled = [&layer](double z) { return ContourLevelLabelled(layer, z); };
    return PlaceContourLabels(style, target, scaleX, lookup);
}

bool PlaceContourLabels(const ContourLabelStyle& style, ContourLabelTarget& target, double scaleX, LabelLookup lookup)
{
    // The size is in millimetres and the scale per centimetre, so a character is 0.7 of the text
    // height wide: at 100 map units per centimetre and a size of 2, cw is 14 map units, or 1.4 mm.
    const double cw = scaleX * style.size * 0.07;
    const double l10 = scaleX * 10.0;
    // The negated tests also stop NaN. This return comes before BeginProgress, so there is no
    // progress display to close.
    if (!(cw > 0.0) || !std::isfinite(cw) || !(l10 > 0.0) || !std::isfinite(l10))
        return true;

    SetProgressTitle(QStringLiteral("Contour Drawing..."));
    BeginProgress(500);
    LabelIndex index(lookup);
    for (int i = 0; i < target.AnnoteCount(); ++i)
        if (const D2AnnoteFeature* a = target.Annote(i))
            index.Add(a->x, a->y);

    // Taken once, before labelling starts: the pieces cut off are appended behind these curves and
    // would otherwise be labelled again.
    const int count = target.CurveCount();
    // Steps the display about a hundred times however many curves there are; the lower bound of 1
    // prevents a modulo by zero with fewer than 100 curves.
    const int every = std::max(1, count / 100);
    for (int i = 0; i < count; ++i) {
        if (i % every == 0 && !StepProgress(i, count)) {
            EndProgress();
            return false;
        }
        D2CurveFeature* curve = target.Curve(i);
        if (!curve || (style.labelled && !style.labelled(curve->value)))
            continue;
        const QString text = ContourLabelText(curve->value, style.decimals);
        PartLabeller labeller(style, target, index, *curve, text, cw, l10);
        for (int p = 0; p < curve->GetPartCount(); ++p)
            if (D2Polyline* part = curve->GetPart(p))
                labeller.Run(*part, p);
        // Run may have removed the front of a part, so the old bounds no longer fit.
        curve->ResetBoundRect();
    }
    StepProgress(100, 100);
    EndProgress();
    return true;
}

bool CContour::PlaceLabels()
{
    GroupLabelTarget target(*this);
    const bool done = PlaceContourLabels(*this, target, LabelPageScale(*this));
    // Needed after a cancel as well, since the labels and cuts made up to then stay in the layer.
    FeaturesChanged();
    return done;
}

void CContour::ClearLabels() { ClearAnnotes(); }

namespace {

// Where a guide segment crosses a part of a contour curve.
struct LabelCrossing {
    D2CurveFeature* curve = nullptr;
    D2Polyline* part = nullptr;
    double value = 0.0;
};

// Whether direction l (degrees) lies 0 to 180 degrees clockwise from a.
bool LabelDirectionAccepted(double l, double a)
{
    // The three ranges are the same half circle shifted by whole turns, so the angles need no
    // normalising first. With a = 30, l = 300 lies within 210 to 390 and is accepted, while l =
    // 100 fits none of them.
    return (a - 180.0 <= l && l <= a) || (a + 180.0 <= l && l <= a + 360.0) || (a - 540.0 <= l && l <= a - 360.0);
}

double LabelPositiveDegrees(double degrees) { return degrees < 0.0 ? degrees + 360.0 : degrees; }

std::unique_ptr<D2AnnoteFeature> GuideLabel(const QString& text, const D2DPoint& at, double sizeMm, double degrees)
{
    // Sets no face, weight or colour, unlike the automatic placement, so these stay as a new
    // annotation has them.
    auto a = std::make_unique<D2AnnoteFeature>();
    a->SetText(text);
    a->x = at.x;
    a->y = at.y;
    a->size = sizeMm;
    a->font.escapement = LabelEscapement(degrees);
    a->anchor = kLabelAnchor;
    return a;
}

} // namespace

void CContour::EditLabels(const zr::model::CBaseGroup* lineLayer, int labelSpace, double sizeMm, int decimals,
                          const std::function<bool()>& clearPastLabels)
{
    if (!lineLayer)
        return;
    // The callback is asked only when there are annotations; without a callback the old labels
    // stay and new ones are added to them.
    if (GetAnnoteCount() > 0 && clearPastLabels && clearPastLabels()) {
        ClearLabels();
        if (!LabelCurves.empty()) {
            ClearCurves();
            // Putting back the traced curves closes the gaps of earlier labelling. Copies are
            // added so that LabelCurves can serve again next time.
            for (const D2CurveFeature& traced : LabelCurves)
                AddCurve(std::make_unique<D2CurveFeature>(traced));
        }
    }

    // Half the text height per character, narrower than in the automatic placement.
    const double cw = LabelPageScale(*this) * sizeMm * 0.05;
    // The guide segments, in map coordinates.
    std::vector<std::pair<D2DPoint, D2DPoint>> guides;
    const zr::model::MapDrawContext* ctx = GetOwner() ? GetOwner()->GetDrawContext() : nullptr;
    const bool toMap = lineLayer->GetCoordKind() != zr::model::kCoordData;
    if (toMap && !ctx)
        return;
    for (int i = 0; i < lineLayer->GetCurveCount(); ++i) {
        const D2CurveFeature* curve = lineLayer->GetCurve(i);
        for (int p = 0; curve && p < curve->GetPartCount(); ++p) {
            const D2Polyline* part = curve->GetPart(p);
            for (int v = 0; part && v + 1 < part->GetCount(); ++v) {
                D2DPoint a = *part->GetPoint(v), b = *part->GetPoint(v + 1);
                if (toMap) {
                    a = ctx->PageToMap(a);
                    b = ctx->PageToMap(b);
                }
                guides.emplace_back(a, b);
            }
        }
    }

    std::vector<D2DPoint> points;
    std::vector<int> indices;
    for (const auto& [p0, p1] : guides) {
        const double a = LabelDegrees(zr::model::GetSegmentAngle(p0, p1));
        // Gathered anew for each guide, so that pieces cut off under an earlier guide are found as
        // curves of their own.
        std::vector<LabelCrossing> records;
        for (int f = 0; f < GetCurveCount(); ++f) {
            D2CurveFeature* curve = GetCurve(f);
            for (int r = 0; curve && r < curve->GetPartCount(); ++r) {
                D2Polyline* part = curve->GetPart(r);
                if (!part)
                    continue;
                zr::model::IntersectLineWithPolyline(p0, p1, *part, points, indices);
                if (!points.empty())
                    records.push_back({curve, part, curve->value});
            }
        }
        // Every (labelSpace + 1)-th distinct level, from the lowest.
        std::vector<double> chosen;
        if (labelSpace >= 2) {
            std::vector<double> levels;
            for (const LabelCrossing& c : records)
                levels.push_back(c.value);
            std::sort(levels.begin(), levels.end());
            levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
            // With labelSpace 2, levels 10, 20, 30, 40 and 50 give 10 and 40. Values below 2 never
            // reach this point and label each crossing.
            for (size_t k = 0; k < levels.size(); k += size_t(labelSpace) + 1)
                chosen.push_back(levels[k]);
        }
        for (const LabelCrossing& c : records) {
            if (labelSpace >= 2 && !std::binary_search(chosen.begin(), chosen.end(), c.value))
                continue;
            D2Polyline& r = *c.part;
            // The two lists are shared by all searches and now hold the last part searched, so
            // this part's crossings have to be found again.
            zr::model::IntersectLineWithPolyline(p0, p1, r, points, indices);
            const QString text = ContourLabelText(c.value, decimals);
            const int n = int(text.size());
            // Taken from last to first because each cut shortens r from its far end: crossings
            // listed earlier keep valid indices as long as they lie nearer the start.
            for (size_t x = points.size(); x-- > 0;) {
                const D2DPoint at = points[x];
                const int h = indices[x];
                if (h < 1 || h >= r.GetCount())
                    continue;
                std::vector<D2DPoint> pos(static_cast<size_t>(n));
                bool all = n > 0;
                for (int l = 0; all && l < n; ++l) {
                    int ignored = 0;
                    // Offsets are symmetric about the crossing: three characters of width 2 stand
                    // at -2, 0 and 2. The first position that cannot be reached ends the attempt.
                    all = WalkAlongPolyline(r, at, h, (0.5 + l) * cw - 0.5 * n * cw, pos[size_t(l)], ignored);
                }
                if (!all) {
                    // Too near an end of the line: the whole text at the crossing.
                    double l = LabelDegrees(zr::model::GetSegmentAngle(*r.GetPoint(h - 1), at));
                    if (!LabelDirectionAccepted(l, a))
                        l -= 180.0;
                    AddAnnote(GuideLabel(text, at, sizeMm, LabelPositiveDegrees(l)));
                    continue;
                }
                // The gap extends 0.3 of a character beyond the text on both sides. Both ends are
                // found before anything is cut, because the walks need the line whole.
                const double reach = 0.5 * n * cw + 0.3 * cw;
                D2DPoint gs, ge;
                int is = -1, ie = -1;
                const bool hasStart = WalkAlongPolyline(r, at, h, -reach, gs, is);
                const bool hasEnd = WalkAlongPolyline(r, at, h, reach, ge, ie);
                const double l = LabelDegrees(
                    zr::model::GetSegmentAngle(hasStart ? gs : pos.front(), hasEnd ? ge : pos.back()));
                const bool reverse = !LabelDirectionAccepted(l, a);
                const double turn = reverse ? -180.0 : 0.0;
                for (int k = 0; k < n; ++k) {
                    // A single character has no neighbour to turn to: it
                    // takes the gap's direction.
                    double dir = l;
                    if (n > 1) {
                        const int from = k == 0 ? 0 : k - 1;
                        const int to = k == 0 ? 1 : k;
                        dir = LabelDegrees(zr::model::GetSegmentAngle(pos[size_t(from)], pos[size_t(to)]));
                    }
                    // A label turned by half a circle takes its characters in reverse, so that it
                    // still reads in order.
                    const QString ch = text.mid(reverse ? n - 1 - k : k, 1);
                    AddAnnote(GuideLabel(ch, pos[size_t(k)], sizeMm, LabelPositiveDegrees(turn + dir)));
                }
                // Cut the gap: r ends at its start, a new curve begins at its end.
                const int lastIndex = r.GetCount() - 1;
                // A forward walk that wrapped round a closed line ends at an index below h, and
                // then no tail is split off. The tail must be copied before it is removed, and
                // this cut comes first because the one at the start drops whatever lies behind it.
                if (hasEnd && ie >= h && ie <= lastIndex) {
                    auto piece = std::make_unique<D2CurveFeature>();
                    piece->CopyAttributes(*c.curve);
                    piece->ResetBoundRect();
                    auto line = std::make_unique<D2Polyline>();
                    line->Reserve(lastIndex - ie + 2);
                    line->AddPoint(ge.x, ge.y);
                    for (int i = ie; i <= lastIndex; ++i)
                        line->AddPoint(r.GetPoint(i)->x, r.GetPoint(i)->y);
                    piece->AddPart(std::move(line));
                    r.RemovePoints(ie, lastIndex - ie + 1);
                    AddCurve(std::move(piece));
                }
                if (hasStart && is >= 0 && is <= h && is < r.GetCount()) {
                    // With vertices 0 to 9, is = 4 and ie = 6, the new piece took 6 to 9, and this
                    // removes vertex 5, which lies inside the gap. The line then ends with vertex
                    // 4 and the gap's start.
                    r.RemovePoints(is + 1, r.GetCount() - is - 1);
                    r.AddPoint(gs.x, gs.y);
                }
                c.curve->ResetBoundRect();
            }
        }
    }
    FeaturesChanged();
}

} // namespace zr::items
