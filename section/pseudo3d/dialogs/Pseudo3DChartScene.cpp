/*
 * Turns the curves, cells and labels of pseudo-3-D sections into a drawable scene: primitives,
 * texts, textured cell strips, axes and camera distances. BuildChartScene first takes the data
 * extent, whose low corner becomes the scene origin, then walks the sections again to emit
 * geometry relative to that origin and gather the drawn bounds. Axes, ticks and camera values come
 * last, since they are read from those bounds. Evenly stacked cells can be packed into strips on
 * the way, checked by SortEvenChartColumn. ChartOrtho separately fits bounds to a window without
 * distortion.
 */
#include "section/pseudo3d/dialogs/Pseudo3DChartScene.h"

#include "section/pseudo3d/Pseudo3DProjection.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zr::pseudo3d {

namespace {

// Start value of empty bounds: lo begins at plus this and hi at minus this, so the first
// coordinate inside that range replaces both.
constexpr double kChartNoMin = 3.4e38;
constexpr std::uint32_t kChartAxisText = 0x141414;
const QString kChartFace = QStringLiteral("Arial");

// Running minimum and maximum per axis. A NaN coordinate leaves its axis unchanged, because the
// comparisons in std::min and std::max are then false and the old value is kept; an infinite one
// does widen the bounds.
struct BoundsAccumulator {
    double lo[3] = {kChartNoMin, kChartNoMin, kChartNoMin};
    double hi[3] = {-kChartNoMin, -kChartNoMin, -kChartNoMin};
    void Add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    // Looks at X alone: after one ordinary point lo[0] <= hi[0], while the untouched start values
    // are the other way round.
    bool Any() const { return lo[0] <= hi[0]; }
};

// Appends one primitive per curve, in order, with its points shifted by the origin `o`. With an
// origin X of 1000, a point at 1250 is stored as 250, and the bounds `b` grow in the same shifted
// coordinates.
void AddCurves(const std::vector<SectionCurve>& curves, const double o[3], BoundsAccumulator& b,
               std::vector<ChartPrimitive>& out)
{
    for (const SectionCurve& c : curves) {
        ChartPrimitive p;
        p.color = std::uint32_t(c.Color);
        p.points.reserve(c.Points.size());
        for (const Pseudo3DPoint& q : c.Points) {
            p.points.push_back({q.X - o[0], q.Y - o[1], q.Z - o[2]});
            b.Add(q.X - o[0], q.Y - o[1], q.Z - o[2]);
        }
        out.push_back(std::move(p));
    }
}

// A column's two plan positions (corners 0 and 1), -0 taken as +0 so equal
// positions hash alike.
struct ChartPlanKey {
    std::array<double, 4> v{};
    bool operator==(const ChartPlanKey& other) const { return v == other.v; }
};

// Hashes the bit patterns, so keys that compare equal must also be equal bit for bit. That is why
// the caller normalises the zero sign before building a key.
struct ChartPlanKeyHash {
    std::size_t operator()(const ChartPlanKey& k) const
    {
        std::size_t h = 0;
        for (const double d : k.v)
            h = h * 1000003u ^ std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(d));
        return h;
    }
};

// NaN or infinity in one corner rules the cell out of the strips. A NaN key would not even equal
// itself, so the column lookup depends on this check.
bool ChartCellFinite(const SectionCell& c)
{
    for (const Pseudo3DPoint& q : c.Corners)
        if (!std::isfinite(q.X) || !std::isfinite(q.Y) || !std::isfinite(q.Z))
            return false;
    return true;
}

// The strips of the evenly stacked columns of `cells`; their cells are
// marked in `inStrip`. Columns come in the order of their first cell, and
// neighbouring ones with the same number of cells share a strip.
void CollectChartStrips(const std::vector<SectionCell>& cells, const double o[3], std::vector<char>& inStrip,
                        std::vector<ChartCellStrip>& strips)
{
    std::unordered_map<ChartPlanKey, std::size_t, ChartPlanKeyHash> index;
    std::vector<std::vector<std::size_t>> columns;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const SectionCell& c = cells[i];
        if (!ChartCellFinite(c))
            continue;
        // Groups by the two bottom corners alone; whether corners 3 and 2 stand straight above
        // them is left to SortEvenChartColumn.
        const ChartPlanKey key{{c.Corners[0].X + 0.0, c.Corners[0].Y + 0.0, c.Corners[1].X + 0.0,
                                c.Corners[1].Y + 0.0}};
        // The value offered is the index the next column will get. For a known key try_emplace
        // keeps the stored index, so the cell joins its existing column.
        const auto [at, added] = index.try_emplace(key, columns.size());
        if (added)
            columns.emplace_back();
        columns[at->second].push_back(i);
    }

    // Strips as runs of columns: the cell count and the columns' indices.
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> runs;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        std::vector<std::size_t>& column = columns[j];
        // A single cell gains nothing; a texture that tall no context has.
        if (column.size() < 2 || column.size() > (std::size_t(1) << 20) || !SortEvenChartColumn(cells, column))
            continue;
        const bool drawn = std::any_of(column.begin(), column.end(),
                                       [&](std::size_t i) { return cells[i].Value != kPseudo3DNull; });
        // A column without a single value is marked too, though it gets no strip. AddCells drops
        // null cells before it looks at the mark, so nothing is lost.
        for (const std::size_t i : column)
            inStrip[i] = 1;
        if (!drawn)
            continue;
        // A new run starts when the height changes or the run is full. Accepted heights 5, 5, 7, 5
        // give runs of 2, 1 and 1 columns, as long as the column limit allows two. Rejected or
        // empty columns in between do not break a run.
        if (runs.empty() || runs.back().first != column.size() ||
            runs.back().second.size() >= std::size_t(kChartStripMaxColumns))
            runs.emplace_back(column.size(), std::vector<std::size_t>());
        runs.back().second.push_back(j);
    }

    for (const auto& [height, ids] : runs) {
        ChartCellStrip strip;
        strip.width = int(ids.size());
        strip.height = int(height);
        // Four bytes per cell, all zero at first, so a null cell keeps alpha 0.
        strip.texels.assign(ids.size() * height * 4, 0);
        strip.columns.reserve(ids.size());
        for (std::size_t j = 0; j < ids.size(); ++j) {
            const std::vector<std::size_t>& column = columns[ids[j]];
            for (std::size_t k = 0; k < height; ++k) {
                const SectionCell& c = cells[column[k]];
                if (c.Value == kPseudo3DNull)
                    continue;
                const std::uint32_t ref = std::uint32_t(c.Color);
                // Rows run from the lowest cell upwards, with one texel per column. In a strip 3
                // columns wide, row 2 of column 1 starts at byte (2 * 3 + 1) * 4 = 28. The colour
                // goes in low byte first: 0x00640A gives 0x0A, 0x64, 0x00, then alpha 0xFF.
                std::uint8_t* t = strip.texels.data() + (k * ids.size() + j) * 4;
                t[0] = std::uint8_t(ref & 0xFF);
                t[1] = std::uint8_t((ref >> 8) & 0xFF);
                t[2] = std::uint8_t((ref >> 16) & 0xFF);
                t[3] = 0xFF;
            }
            // The column was sorted bottom to top during the check, so its outline is the bottom
            // edge of the first cell and the top edge of the last. Null cells at the ends count
            // here, as they hold rows in the texture.
            const auto& lo = cells[column.front()].Corners;
            const auto& hi = cells[column.back()].Corners;
            strip.columns.push_back({{{lo[0].X - o[0], lo[0].Y - o[1], lo[0].Z - o[2]},
                                      {lo[1].X - o[0], lo[1].Y - o[1], lo[1].Z - o[2]},
                                      {hi[2].X - o[0], hi[2].Y - o[1], hi[2].Z - o[2]},
                                      {hi[3].X - o[0], hi[3].Y - o[1], hi[3].Z - o[2]}}});
        }
        strips.push_back(std::move(strip));
    }
}

// The cells with a value: their corners go into the bounds, and those not
// in a strip (all without `strips`) into the list as quadrilaterals.
void AddCells(const std::vector<SectionCell>& cells, const double o[3], BoundsAccumulator& b,
              std::vector<ChartPrimitive>& out, std::vector<ChartCellStrip>* strips)
{
    // Stays empty without `strips`, so the marks may be read only after testing that pointer.
    std::vector<char> inStrip(strips ? cells.size() : 0, 0);
    if (strips)
        CollectChartStrips(cells, o, inStrip, *strips);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const SectionCell& c = cells[i];
        if (c.Value == kPseudo3DNull)
            continue;
        // Strip cells still feed the bounds, which therefore come out the same with strips or
        // without.
        if (strips && inStrip[i]) {
            for (const Pseudo3DPoint& q : c.Corners)
                b.Add(q.X - o[0], q.Y - o[1], q.Z - o[2]);
            continue;
        }
        ChartPrimitive p;
        p.polygon = true;
        p.color = std::uint32_t(c.Color);
        for (const Pseudo3DPoint& q : c.Corners) {
            p.points.push_back({q.X - o[0], q.Y - o[1], q.Z - o[2]});
            b.Add(q.X - o[0], q.Y - o[1], q.Z - o[2]);
        }
        out.push_back(std::move(p));
    }
}

// Only the anchor point of a label enters the bounds, not the space its text takes up.
void AddLabels(const std::vector<SectionLabel>& labels, const double o[3], BoundsAccumulator& b,
               std::vector<ChartText>& out)
{
    for (const SectionLabel& l : labels) {
        ChartText t;
        t.text = l.Text;
        t.x = l.X - o[0];
        t.y = l.Y - o[1];
        t.z = l.Z - o[2];
        t.color = std::uint32_t(l.Color);
        t.face = l.FontName;
        t.height = ChartTextHeight(l.Size);
        b.Add(t.x, t.y, t.z);
        out.push_back(std::move(t));
    }
}

ChartPrimitive GreyLine(double x0, double y0, double z0, double x1, double y1, double z1)
{
    ChartPrimitive p;
    p.points = {{x0, y0, z0}, {x1, y1, z1}};
    p.color = 0x808080;
    return p;
}

ChartText AxisText(const QString& text, double x, double y, double z, int height)
{
    ChartText t;
    t.text = text;
    t.x = x;
    t.y = y;
    t.z = z;
    t.color = kChartAxisText;
    t.face = kChartFace;
    t.height = height;
    return t;
}

} // namespace

// Tells whether the cells form one upright, gapless stack of equal steps, and sorts `column` from
// bottom to top for the caller. Corners 0 and 1 must be the bottom edge, with 3 above 0 and 2
// above 1. The order may already have changed when false is returned. Empty lists, indices out of
// range and non-finite corners give false.
bool SortEvenChartColumn(const std::vector<SectionCell>& cells, std::vector<std::size_t>& column)
{
    if (column.empty())
        return false;
    for (const std::size_t i : column)
        if (i >= cells.size() || !ChartCellFinite(cells[i]))
            return false;
    const Pseudo3DPoint a = cells[column.front()].Corners[0];
    const Pseudo3DPoint b = cells[column.front()].Corners[1];
    for (const std::size_t i : column) {
        const auto& q = cells[i].Corners;
        // The plan positions are compared exactly, without tolerance, so a slanted cell fails and
        // is drawn as a quadrilateral instead.
        if (q[0].X != a.X || q[0].Y != a.Y || q[3].X != a.X || q[3].Y != a.Y || q[1].X != b.X || q[1].Y != b.Y ||
            q[2].X != b.X || q[2].Y != b.Y)
            return false;
    }
    // The index breaks ties, which keeps the order well defined for cells with the same bottom.
    // Such a pair fails the step test below anyway.
    std::sort(column.begin(), column.end(), [&](std::size_t l, std::size_t r) {
        const double zl = cells[l].Corners[0].Z, zr = cells[r].Corners[0].Z;
        return zl < zr || (zl == zr && l < r);
    });
    const double zlo = cells[column.front()].Corners[0].Z;
    const double zhi = cells[column.back()].Corners[2].Z;
    // Bottoms 0, 1, 2 with a top of 3 give step 1 and pass. Bottoms 0, 1, 3 with a top of 4 give
    // step 4/3, so the second cell is expected at 1.33 and the column is refused.
    const double step = (zhi - zlo) / double(column.size());
    if (!(step > 0.0) || !std::isfinite(step))
        return false;
    // Each cell within a millionth of a step of its place on the even
    // stepping: gaps, overlaps and uneven spans all fail here.
    const double tolerance = 1e-6 * step;
    for (std::size_t k = 0; k < column.size(); ++k) {
        const auto& q = cells[column[k]].Corners;
        const double bottom = zlo + step * double(k);
        // The last top is compared with zhi itself, so rounding in the multiplication cannot
        // matter there.
        const double top = k + 1 == column.size() ? zhi : zlo + step * double(k + 1);
        if (!(std::abs(q[0].Z - bottom) <= tolerance && std::abs(q[1].Z - bottom) <= tolerance &&
              std::abs(q[2].Z - top) <= tolerance && std::abs(q[3].Z - top) <= tolerance))
            return false;
    }
    return true;
}

// Ten times the size, truncated and held to 1..1000: 1.25 gives 12, 0.05 gives 1 and 150 gives
// 1000. The negated test also sends NaN to 1, and the cap is applied before the conversion to int,
// which could not hold a huge value.
int ChartTextHeight(double size)
{
    const double h = std::trunc(10.0 * size);
    if (!(h >= 1.0))
        return 1;
    return h > 1000.0 ? 1000 : int(h);
}

// Runs in two passes, because geometry can be shifted only once the origin is known. Decorations
// are left out of the data extent but do widen the drawn bounds. Null cells are the reverse: they
// count for the extent, not for the bounds.
ChartScene BuildChartScene(const std::vector<std::unique_ptr<Pseudo3DBase>>& sections, double xScale,
                           double yScale, double zScale, bool texturedColumns)
{
    ChartScene scene;
    // The data extent: curve points and cell corners.
    BoundsAccumulator data;
    for (const std::unique_ptr<Pseudo3DBase>& s : sections) {
        if (!s)
            continue;
        for (const SectionCurve& c : s->Curves)
            for (const Pseudo3DPoint& q : c.Points)
                data.Add(q.X, q.Y, q.Z);
        for (const SectionCell& c : s->Cells)
            for (const Pseudo3DPoint& q : c.Corners)
                data.Add(q.X, q.Y, q.Z);
    }
    scene.hasData = data.Any();
    for (int i = 0; i < 3 && scene.hasData; ++i) {
        scene.origin[i] = data.lo[i];
        scene.dataMax[i] = data.hi[i];
    }

    BoundsAccumulator b;
    // Points into the scene, so the origin must be final before the helpers below use it.
    const double* o = scene.origin;
    for (const std::unique_ptr<Pseudo3DBase>& s : sections) {
        std::vector<ChartPrimitive> list;
        std::vector<ChartCellStrip> strips;
        std::size_t stripsAt = 0;
        if (s) {
            AddCurves(s->Curves, o, b, list);
            // Records how many data curves come before the cells, which is the place of the strips
            // in the drawing order of this section.
            stripsAt = list.size();
            AddCells(s->Cells, o, b, list, texturedColumns ? &strips : nullptr);
            AddLabels(s->Labels, o, b, scene.texts);
            AddCurves(s->DecorCurves, o, b, list);
            AddCells(s->DecorCells, o, b, list, nullptr);
            AddLabels(s->DecorLabels, o, b, scene.texts);
        }
        // A null section still adds an empty entry to the three lists, so index i keeps meaning
        // sections[i]. Texts go into one list shared by the whole scene.
        scene.sections.push_back(std::move(list));
        scene.strips.push_back(std::move(strips));
        scene.stripsAt.push_back(stripsAt);
    }
    if (b.Any())
        scene.bounds = ChartBounds{b.lo[0], b.hi[0], b.lo[1], b.hi[1], b.lo[2], b.hi[2]};
    const ChartBounds& k = scene.bounds;

    // The three axes from the near corner of the bounds, a fifth longer.
    const double ax = k.xmin + 1.2 * (k.xmax - k.xmin);
    const double ay = k.ymin + 1.2 * (k.ymax - k.ymin);
    const double az = k.zmin + 1.2 * (k.zmax - k.zmin);
    scene.axes.push_back(GreyLine(k.xmin, k.ymin, k.zmin, ax, k.ymin, k.zmin));
    scene.axes.push_back(GreyLine(k.xmin, k.ymin, k.zmin, k.xmin, ay, k.zmin));
    scene.axes.push_back(GreyLine(k.xmin, k.ymin, k.zmin, k.xmin, k.ymin, az));
    scene.texts.push_back(AxisText(QStringLiteral("X"), ax, k.ymin, k.zmin, 15));
    scene.texts.push_back(AxisText(QStringLiteral("Y"), k.xmin, ay, k.zmin, 15));
    scene.texts.push_back(AxisText(QStringLiteral("Z"), k.xmin, k.ymin, az, 15));

    if (scene.hasData) {
        const double spanX = scene.dataMax[0] - o[0];
        const double spanY = scene.dataMax[1] - o[1];
        for (int axis = 0; axis < 3; ++axis) {
            double lo = o[axis], hi = scene.dataMax[axis];
            std::vector<double> ticks;
            MakeTicks(lo, hi, ticks);
            for (const double v : ticks) {
                // Ticks are worked out in real coordinates and drawn in shifted ones: with origin
                // 1000, the tick for 1200 sits at 200 but its label is made from 1200.
                const double t = v - o[axis];
                if (axis == 0) {
                    scene.axes.push_back(GreyLine(t, k.ymin, k.zmin, t, k.ymin + 0.05 * spanY, k.zmin));
                    scene.texts.push_back(AxisText(Pseudo3DTickText(v), t, k.ymin, k.zmin, 10));
                } else if (axis == 1) {
                    scene.axes.push_back(GreyLine(k.xmin, t, k.zmin, k.xmin + 0.05 * spanX, t, k.zmin));
                    scene.texts.push_back(AxisText(Pseudo3DTickText(v), k.xmin, t, k.zmin, 10));
                } else {
                    scene.axes.push_back(GreyLine(k.xmin, k.ymin, t, k.xmin, k.ymin + 0.05 * spanY, t));
                    scene.texts.push_back(AxisText(Pseudo3DTickText(v), k.xmin, k.ymin, t, 10));
                }
            }
        }
    }

    // An X scale of 2 gives 0.25; zero would divide by zero and takes 0.5 instead.
    scene.zoom = xScale != 0.0 ? 0.5 / xScale : 0.5;
    const double dx = (k.xmax - k.xmin) * xScale, dy = (k.ymax - k.ymin) * yScale, dz = (k.zmax - k.zmin) * zScale;
    // Diagonal of the scaled bounds, from which the viewing distances follow. Scaled sides 3, 4
    // and 0 give 5, hence a far plane at 42.5 and a camera distance of 7.5. A zero, NaN or
    // infinite result is replaced by the diagonal of a unit cube.
    double d = double(std::sqrt(float(dy * dy + dx * dx + dz * dz)));
    if (!(d > 0.0) || !std::isfinite(d))
        d = 1.7320508;
    scene.nearBase = d;
    scene.farPlane = 8.5 * d;
    scene.cameraDistance = 1.5 * d;
    return scene;
}

// Returns left, right, bottom and top with the same units per pixel on both axes, by widening the
// axis that has room to spare about its centre. Bounds of 10 by 10 in a 200 by 100 window need
// 0.05 and 0.1 units per pixel; the larger wins, so X grows by 5 on each side to -5..15 and Y
// stays.
std::array<double, 4> ChartOrtho(const ChartBounds& b, int w, int h)
{
    double x0 = b.xmin, x1 = b.xmax, y0 = b.ymin, y1 = b.ymax;
    // A flat extent still gets a picture.
    if (!(x1 > x0)) {
        x0 -= 0.5;
        x1 += 0.5;
    }
    if (!(y1 > y0)) {
        y0 -= 0.5;
        y1 += 0.5;
    }
    // A window of zero or negative size counts as one pixel, which keeps the divisions below
    // defined.
    const double W = std::max(w, 1), H = std::max(h, 1);
    const double ex = (x1 - x0) / W, ey = (y1 - y0) / H;
    if (ex > ey) {
        const double grow = (H * ex - (y1 - y0)) / 2.0;
        y0 -= grow;
        y1 += grow;
    } else {
        const double grow = (W * ey - (x1 - x0)) / 2.0;
        x0 -= grow;
        x1 += grow;
    }
    return {x0, x1, y0, y1};
}

} // namespace zr::pseudo3d
