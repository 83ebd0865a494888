#include "section/pseudo3d/dialogs/Pseudo3DChartScene.h"

#include "section/pseudo3d/Pseudo3DProjection.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zr::pseudo3d {

namespace {

constexpr double kChartNoMin = 3.4e38;
constexpr std::uint32_t kChartAxisText = 0x141414;
const QString kChartFace = QStringLiteral("Arial");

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
    bool Any() const { return lo[0] <= hi[0]; }
};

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

void AddCells(const std::vector<SectionCell>& cells, const double o[3], BoundsAccumulator& b,
              std::vector<ChartPrimitive>& out)
{
    for (const SectionCell& c : cells) {
        if (c.Value == kPseudo3DNull)
            continue;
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

int ChartTextHeight(double size)
{
    const double h = std::trunc(10.0 * size);
    if (!(h >= 1.0))
        return 1;
    return h > 1000.0 ? 1000 : int(h);
}

ChartScene BuildChartScene(const std::vector<std::unique_ptr<Pseudo3DBase>>& sections, double xScale,
                           double yScale, double zScale)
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
    const double* o = scene.origin;
    for (const std::unique_ptr<Pseudo3DBase>& s : sections) {
        std::vector<ChartPrimitive> list;
        if (s) {
            AddCurves(s->Curves, o, b, list);
            AddCells(s->Cells, o, b, list);
            AddLabels(s->Labels, o, b, scene.texts);
            AddCurves(s->DecorCurves, o, b, list);
            AddCells(s->DecorCells, o, b, list);
            AddLabels(s->DecorLabels, o, b, scene.texts);
        }
        scene.sections.push_back(std::move(list));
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

    scene.zoom = xScale != 0.0 ? 0.5 / xScale : 0.5;
    const double dx = (k.xmax - k.xmin) * xScale, dy = (k.ymax - k.ymin) * yScale, dz = (k.zmax - k.zmin) * zScale;
    double d = double(std::sqrt(float(dy * dy + dx * dx + dz * dz)));
    if (!(d > 0.0) || !std::isfinite(d))
        d = 1.7320508;
    scene.nearBase = d;
    scene.farPlane = 8.5 * d;
    scene.cameraDistance = 1.5 * d;
    return scene;
}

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
