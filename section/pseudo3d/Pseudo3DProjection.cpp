// The oblique projection of the pseudo-3-D map, its extent, axis ticks and
// the box of axes.
#include "section/pseudo3d/Pseudo3DProjection.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace zr::pseudo3d {

namespace {

constexpr double kPseudo3DPi = 3.141592653589793;

// One accumulator set of an extent.
struct P3dExtentAcc {
    // The bounds start crossed, minimum high and maximum low, so the first point taken sets both
    // ends of each axis.
    double xmin = kPseudo3DExtentStart, xmax = -kPseudo3DExtentStart;
    double ymin = kPseudo3DExtentStart, ymax = -kPseudo3DExtentStart;
    double zmin = kPseudo3DExtentStart, zmax = -kPseudo3DExtentStart;
    void Take(double x, double y, double z)
    {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
    // Testing x is enough for ordinary points, because Take widens all three axes in the same
    // call; bounds still crossed mean that nothing was taken.
    bool Any() const { return xmin <= xmax; }
};

void P3dTakeLabels(P3dExtentAcc& e, const std::vector<SectionLabel>& labels)
{
    for (const SectionLabel& l : labels)
        e.Take(l.X, l.Y, l.Z);
}

void P3dTakeCurves(P3dExtentAcc& e, const std::vector<SectionCurve>& curves)
{
    for (const SectionCurve& c : curves)
        for (const Pseudo3DPoint& p : c.Points)
            e.Take(p.X, p.Y, p.Z);
}

void P3dTakeCells(P3dExtentAcc& e, const std::vector<SectionCell>& cells)
{
    // Value is not looked at, so a cell without a value widens the extent by its corners too.
    for (const SectionCell& c : cells)
        for (const Pseudo3DPoint& p : c.Corners)
            e.Take(p.X, p.Y, p.Z);
}

std::unique_ptr<zr::model::CBaseGroup> P3dNewAxesGroup(const QString& name)
{
    auto group = std::make_unique<zr::model::CBaseGroup>();
    group->name = name;
    group->SetCoordKind(zr::model::kCoordPageUnits);
    return group;
}

std::unique_ptr<zr::model::D2CurveFeature> P3dEdge(const D3Point& a, const D3Point& b)
{
    // Only the picture coordinates go into the edge, as x, y pairs; z has served its purpose once
    // the near corner is chosen. The count passed below is vertices, not numbers: 2 for these four
    // doubles.
    const double xy[4] = {a.x, a.y, b.x, b.y};
    auto part = std::make_unique<zr::model::D2Polyline>();
    part->AppendVertices(xy, 2);
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    curve->AddPart(std::move(part));
    return curve;
}

std::unique_ptr<zr::model::D2AnnoteFeature> P3dAxisText(const QString& text, double px, double py, double size,
                                                        int anchor)
{
    auto a = std::make_unique<zr::model::D2AnnoteFeature>();
    a->SetText(text);
    a->x = px;
    a->y = py;
    a->size = size;
    a->anchor = anchor;
    return a;
}

} // namespace

Pseudo3DAngles Pseudo3DAnglesFromDegrees(double inclination, double declination)
{
    Pseudo3DAngles a;
    // Inclination 90 gives ax = 0, a plan view with Z pointing out of the picture. Inclination 0
    // gives minus a quarter turn, where Z runs straight up the picture. The default 30 gives -60
    // degrees, so picture y is 0.5 of the turned y plus about 0.866 of Z.
    a.ax = (inclination - 90.0) / 180.0 * kPseudo3DPi;
    a.ay = 0.0;
    a.az = declination / 180.0 * kPseudo3DPi;
    return a;
}

// Turns the point about Z by az, then about Y by ay, then about X by ax; another order would give
// another picture. The results x and y are the picture position, and z, also returned, is the
// depth, larger meaning nearer to the viewer. The input is fully read before out is written, so
// both may be the same object.
double ProjectPseudo3D(const D3Point& point, double ax, double ay, double az, D3Point& out)
{
    const double x1 = std::cos(az) * point.x - std::sin(az) * point.y;
    const double y1 = std::sin(az) * point.x + std::cos(az) * point.y;
    const double z1 = point.z;
    const double x2 = std::cos(ay) * x1 + std::sin(ay) * z1;
    const double z2 = std::cos(ay) * z1 - std::sin(ay) * x1;
    const double y2 = y1;
    out.y = std::cos(ax) * y2 - std::sin(ax) * z2;
    out.z = std::sin(ax) * y2 + std::cos(ax) * z2;
    out.x = x2;
    return out.z;
}

// Takes the sines and cosines once for a fixed view, with the angles in radians as
// Pseudo3DAnglesFromDegrees returns them.
Pseudo3DProjector::Pseudo3DProjector(double ax, double ay, double az)
    : m_cax(std::cos(ax)), m_sax(std::sin(ax)), m_cay(std::cos(ay)), m_say(std::sin(ay)), m_caz(std::cos(az)),
      m_saz(std::sin(az))
{
}

// Widens the bounds it is given and does not reset them, so the caller must start them crossed, as
// P3dExtentAcc does. The centres are appended without clearing: pass an empty vector if centres[i]
// is to belong to sections[i].
void GetPseudo3DExtent(const std::vector<std::unique_ptr<Pseudo3DBase>>& sections, double& xmin, double& xmax,
                       double& ymin, double& ymax, double& zmin, double& zmax, std::vector<D3Point>& centres)
{
    for (const auto& section : sections) {
        P3dExtentAcc e;
        if (section) {
            P3dTakeCurves(e, section->Curves);
            P3dTakeCells(e, section->Cells);
            P3dTakeLabels(e, section->Labels);
            P3dTakeCurves(e, section->DecorCurves);
            P3dTakeCells(e, section->DecorCells);
            P3dTakeLabels(e, section->DecorLabels);
        }
        if (!e.Any()) {
            // A null or empty section still gets an entry at the origin, which keeps the centres
            // in step with the sections.
            centres.push_back(D3Point{});
            continue;
        }
        xmin = std::min(xmin, e.xmin);
        xmax = std::max(xmax, e.xmax);
        ymin = std::min(ymin, e.ymin);
        ymax = std::max(ymax, e.ymax);
        zmin = std::min(zmin, e.zmin);
        zmax = std::max(zmax, e.zmax);
        centres.push_back(D3Point{(e.xmin + e.xmax) / 2.0, (e.ymin + e.ymax) / 2.0, (e.zmin + e.zmax) / 2.0});
    }
}

bool Pseudo3DExtentFound(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
{
    // Crossed bounds mean no geometry was met. The finite and magnitude tests also turn down
    // infinities and values that reach the start value, which could not be told from untouched
    // bounds.
    return xmin <= xmax && ymin <= ymax && zmin <= zmax && std::isfinite(xmin) && std::isfinite(xmax) &&
           std::isfinite(ymin) && std::isfinite(ymax) && std::isfinite(zmin) && std::isfinite(zmax) &&
           std::fabs(xmin) < kPseudo3DExtentStart && std::fabs(xmax) < kPseudo3DExtentStart &&
           std::fabs(ymin) < kPseudo3DExtentStart && std::fabs(ymax) < kPseudo3DExtentStart &&
           std::fabs(zmin) < kPseudo3DExtentStart && std::fabs(zmax) < kPseudo3DExtentStart;
}

// Picks a round step that gives about ten ticks at most and lists its multiples from min to max.
// For 0 to 1234 the decade is 3, so e = 2 and p = 100; multiplier 1 would allow 13 ticks, 2 allows
// 7, so the step is 200 and the ticks run from 0 to 1200. Bad input leaves the list empty.
void MakeTicks(double& min, double& max, std::vector<double>& ticks)
{
    ticks.clear();
    if (!std::isfinite(min) || !std::isfinite(max) || min > max)
        return;
    double r = max - min;
    // A flat range is widened in the caller's own variables: 5 to 5 becomes 4.9 to 5.1. Pass
    // copies if the bounds must stay.
    if (r <= 1e-7) {
        max += 0.1;
        min -= 0.1;
        r = max - min;
    }
    if (!(r > 0.0) || !std::isfinite(r))
        return;
    // The decade is taken in single precision, as the axes have always
    // been labelled.
    const float decade = static_cast<float>(std::log(r) / std::log(10.0));
    // The cast cuts towards zero, not down: a range of 0.06 has logarithm -1.22, which becomes -1,
    // so e = -2 and p is about 0.01.
    const int e = static_cast<int>(decade) - 1;
    float p = 1.0f;
    for (int i = 0; i < std::abs(e); ++i)
        p *= 10.0f;
    if (e < 0)
        p = 1.0f / p;
    static constexpr double kMultipliers[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,   2.5,
                                              5,    10,   20,   25,  50,  100, 200, 250, 500};
    double t = 0.0;
    // The multipliers ascend, so the first that fits is the finest step allowed; the added 1
    // counts the tick at the start of the range.
    for (double m : kMultipliers) {
        const double step = static_cast<double>(p) * m;
        const double count = std::floor(r / step);
        if (count + 1.0 <= 10.0) {
            t = step;
            break;
        }
    }
    // A range so large that p overflows to infinity gives an infinite step, which ends here with
    // no ticks.
    if (!(t > 0.0) || !std::isfinite(t))
        return;
    // The first multiple of the step not below min: with min 130 and step 200 it is 200. Should
    // rounding put it just under min, the ticks start at min itself.
    double f = std::ceil(min / t) * t;
    if (min > f)
        f = min;
    // The step keeps the count near ten; the bound only guards rounding.
    for (int k = 0; k < 64; ++k) {
        const double v = f + k * t;
        if (v > max)
            break;
        ticks.push_back(v);
    }
}

QString Pseudo3DTickText(double value)
{
    // Six decimals are printed and the trailing zeros cut back to the point, so 200.000000 becomes
    // 200 and 2.500000 becomes 2.5. A tiny negative value prints as -0.000000 and would be left as
    // "-0", hence the last test.
    QString text = QString::asprintf("%f", value);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

D3Point Pseudo3DBox::Corner(int index) const
{
    // Bit 1 of the index selects Y, bit 2 X and bit 4 Z, so corner 5 is xmin, ymax, zmax. The axes
    // code relies on this: index ^ 1 is the neighbour along Y, index ^ 2 the one along X, and
    // adding 4 to a bottom corner gives the top of its column.
    return D3Point{(index & 2) ? xmax : xmin, (index & 1) ? ymax : ymin, (index & 4) ? zmax : zmin};
}

int Pseudo3DNearCorner(const Pseudo3DBox& scaled, const Pseudo3DAngles& angles)
{
    D3Point projected[8];
    for (int i = 0; i < 8; ++i)
        ProjectPseudo3D(scaled.Corner(i), angles.ax, angles.ay, angles.az, projected[i]);
    // Only the face that lies lower in the picture is searched: the bottom one (0 to 3) when Z
    // rises in the picture, otherwise the top one (4 to 7). On a tie the lower index stays; with
    // the default angles of 30 and 30 the result is corner 0.
    const int first = projected[4].y > projected[0].y ? 0 : 4;
    int best = first;
    for (int i = first + 1; i < first + 4; ++i) {
        if (projected[i].z > projected[best].z)
            best = i;
    }
    return best;
}

QString Pseudo3DBackAxesName()
{
    // BuildPseudo3DAxes finds the group to replace by this exact name; changing it would leave
    // earlier axes standing beside the new ones.
    return QStringLiteral("XYZ轴_后");
}

QString Pseudo3DFrontAxesName()
{
    return QStringLiteral("XYZ轴_前");
}

Pseudo3DAxesGroups MakePseudo3DAxes(const Pseudo3DAxesInput& in, Pseudo3DPictureExtent& picture)
{
    const Pseudo3DBox& box = in.scaled;
    const Pseudo3DAngles& a = in.angles;
    D3Point projected[8];
    for (int i = 0; i < 8; ++i)
        ProjectPseudo3D(box.Corner(i), a.ax, a.ay, a.az, projected[i]);
    const int nearCorner = Pseudo3DNearCorner(box, a);
    // The picture extent is widened by the eight corners only; the axis names and tick texts,
    // which may reach past the box, are not counted.
    for (const D3Point& p : projected) {
        picture.pxmin = std::min(picture.pxmin, p.x);
        picture.pxmax = std::max(picture.pxmax, p.x);
        picture.pymin = std::min(picture.pymin, p.y);
        picture.pymax = std::max(picture.pymax, p.y);
    }

    Pseudo3DAxesGroups out;
    out.nearCorner = nearCorner;
    out.back = P3dNewAxesGroup(Pseudo3DBackAxesName());
    out.front = P3dNewAxesGroup(Pseudo3DFrontAxesName());

    // Back: the edges through the far column.
    const int fb = Pseudo3DFarColumn(nearCorner);
    // With the far column diagonal to the near one, these five edges and the seven of the front
    // group make up the twelve edges of the box, each drawn once.
    const int ft = fb + 4;
    out.back->AddCurve(P3dEdge(projected[fb], projected[fb ^ 1]));
    out.back->AddCurve(P3dEdge(projected[fb], projected[fb ^ 2]));
    out.back->AddCurve(P3dEdge(projected[ft], projected[ft ^ 1]));
    out.back->AddCurve(P3dEdge(projected[ft], projected[ft ^ 2]));
    out.back->AddCurve(P3dEdge(projected[fb], projected[ft]));

    // Front: the edges through the near column, the near column and the
    // two columns beside it.
    const int nb = nearCorner & 3;
    const int nt = nb + 4;
    out.front->AddCurve(P3dEdge(projected[nb], projected[nb ^ 1]));
    out.front->AddCurve(P3dEdge(projected[nb], projected[nb ^ 2]));
    out.front->AddCurve(P3dEdge(projected[nt], projected[nt ^ 1]));
    out.front->AddCurve(P3dEdge(projected[nt], projected[nt ^ 2]));
    out.front->AddCurve(P3dEdge(projected[nb], projected[nt]));
    out.front->AddCurve(P3dEdge(projected[nb ^ 1], projected[nt ^ 1]));
    out.front->AddCurve(P3dEdge(projected[nb ^ 2], projected[nt ^ 2]));

    // Names and tick values along the edges through the near corner.
    const D3Point n = box.Corner(nearCorner);
    // Each axis name goes to the other end of its edge: for near corner 0, X stands at xmax, ymin,
    // zmin.
    const double xo = (nearCorner & 2) ? box.xmin : box.xmax;
    const double yo = (nearCorner & 1) ? box.ymin : box.ymax;
    const double zo = (nearCorner & 4) ? box.zmin : box.zmax;
    // C1, C2, C7, C8 against C3, C4, C5, C6.
    const bool firstRow = nearCorner == 0 || nearCorner == 1 || nearCorner == 6 || nearCorner == 7;
    const int anchorX = firstRow ? 6 : 3, anchorXTicks = firstRow ? 0 : 2;
    const int anchorY = firstRow ? 3 : 6, anchorYTicks = firstRow ? 2 : 0;
    const int anchorZ = 4, anchorZTicks = 2;
    // Takes a position in the scaled box and projects it with the angles used for the corners, so
    // that texts meet the drawn edges.
    const auto place = [&](const D3Point& p, const QString& text, double size, int anchor) {
        D3Point q;
        ProjectPseudo3D(p, a.ax, a.ay, a.az, q);
        out.front->AddAnnote(P3dAxisText(text, q.x, q.y, size, anchor));
    };
    place(D3Point{xo, n.y, n.z}, QStringLiteral("X"), in.labelSize, anchorX);
    place(D3Point{n.x, yo, n.z}, QStringLiteral("Y"), in.labelSize, anchorY);
    place(D3Point{n.x, n.y, zo}, QStringLiteral("Z"), in.labelSize, anchorZ);

    const double tickSize = in.labelSize * 0.5;
    std::vector<double> ticks;
    // Ticks are chosen on the unscaled values, so labels show true coordinates; only the position
    // is shifted and scaled. With centre 617 and scale 0.5, the tick 200 stands at -208.5.
    // MakeTicks works on the copies lo and hi because it may widen them.
    double lo = in.unscaled.xmin, hi = in.unscaled.xmax;
    MakeTicks(lo, hi, ticks);
    for (double v : ticks)
        place(D3Point{(v - in.centre.x) * in.xScale, n.y, n.z}, Pseudo3DTickText(v), tickSize, anchorXTicks);
    lo = in.unscaled.ymin;
    hi = in.unscaled.ymax;
    MakeTicks(lo, hi, ticks);
    for (double v : ticks)
        place(D3Point{n.x, (v - in.centre.y) * in.yScale, n.z}, Pseudo3DTickText(v), tickSize, anchorYTicks);
    lo = in.unscaled.zmin;
    hi = in.unscaled.zmax;
    MakeTicks(lo, hi, ticks);
    for (double v : ticks)
        place(D3Point{n.x, n.y, (v - in.centre.z) * in.zScale}, Pseudo3DTickText(v), tickSize, anchorZTicks);
    return out;
}

void BuildPseudo3DAxes(const Pseudo3DAxesInput& in, Pseudo3DPictureExtent& picture, zr::model::ZrSecBasemap& page,
                       const QString& viewName, int viewId, std::vector<zr::model::CBaseGroup*>& created)
{
    // The new groups are complete before the old ones are removed. The lookup uses viewId, and the
    // back group is added before the front one.
    Pseudo3DAxesGroups groups = MakePseudo3DAxes(in, picture);
    for (const QString& name : {Pseudo3DBackAxesName(), Pseudo3DFrontAxesName()}) {
        if (zr::model::CBaseGroup* old = page.FindGroupInView(name, viewId))
            page.RemoveGroup(old);
    }
    // Ownership is handed over with the move, so created receives plain pointers, and only for
    // groups that AddGroup returned.
    if (zr::model::CBaseGroup* back =
            page.AddGroup(Pseudo3DBackAxesName(), std::move(groups.back), viewName, viewId, false))
        created.push_back(back);
    if (zr::model::CBaseGroup* front =
            page.AddGroup(Pseudo3DFrontAxesName(), std::move(groups.front), viewName, viewId, true))
        created.push_back(front);
}

} // namespace zr::pseudo3d
