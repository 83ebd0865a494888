// The pseudo-3-D map made on a section page: sections built, projected,
// turned into features off the page, then put on it in one undo step.
#include "section/pseudo3d/Pseudo3DCreate.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/pseudo3d/Pseudo3DBuild.h"
#include "section/pseudo3d/Pseudo3DColorClasses.h"
#include "section/pseudo3d/Pseudo3DCreateText.h"
#include "section/pseudo3d/Pseudo3DGeometry.h"
#include "section/pseudo3d/Pseudo3DParams.h"
#include "section/pseudo3d/Pseudo3DProjection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zr::pseudo3d {

namespace {

using zr::model::CBaseGroup;
using zr::model::CSecHTYObject;
using zr::model::CSecHTYGroupObject;
using zr::model::CSecHTYViewObject;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2PointFeature;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

// The type of a creation's record: none of the page history's own kinds.
constexpr int kPseudo3DCreateRecordType = 101;
// One past 0xFFFFFF, so it cannot collide with a 24-bit colour. Cells take it for outline and
// border, point symbols for their outline.
constexpr std::int32_t kP3dNoColor = 0x1000000;
// The global progress display is stepped at most this often.
constexpr qint64 kP3dStepMs = 50;

// Steps the global progress display, not more often than every 50 ms.
class P3dPacer {
public:
    // The total is held at 1 or more so that a map without records still gives a valid progress
    // range.
    explicit P3dPacer(qint64 total) : m_total(std::max<qint64>(total, 1)) { m_clock.start(); }
    // False once the user cancelled.
    bool Step(qint64 done)
    {
        // Within the interval the answer is true without asking the display, so a cancel is
        // noticed at the first call after the 50 ms have passed.
        if (m_clock.elapsed() < kP3dStepMs)
            return true;
        m_clock.restart();
        return zr::model::StepGlobalProgress(std::min(done, m_total), m_total);
    }

private:
    QElapsedTimer m_clock;
    qint64 m_total;
};

// A section group made off the page.
struct P3dStaged {
    // The group belongs to this record until PlacePseudo3DMap hands it to the page; a cancel
    // before that simply destroys it.
    QString name;
    std::unique_ptr<CBaseGroup> group;
};

// The projection of a scaled point, as every vertex takes it.
struct P3dMapper {
    // PlacePseudo3DMap fills this struct by position, so the order of the fields must match its
    // initializer.
    Pseudo3DProjector projector;
    D3Point centre;
    double xScale, yScale, zScale;
    void Map(const Pseudo3DPoint& p, double& px, double& py) const
    {
        // Centre first, then scale: with centre.x = 500 and xScale = 2, X = 510 becomes 20. The
        // axes box and the depth order use the same formula, and the sections would slip out of
        // the box if one of them changed alone.
        projector.Project((p.X - centre.x) * xScale, (p.Y - centre.y) * yScale, (p.Z - centre.z) * zScale, px, py);
    }
};

std::unique_ptr<D2CurveFeature> P3dCurveFeature(const SectionCurve& curve, const P3dMapper& mapper,
                                                std::vector<double>& xy)
{
    // The buffer belongs to the caller and is reused from curve to curve. After the call it holds
    // this curve's projected vertices as x, y pairs, which P3dMakeSectionGroup reads for the point
    // symbols.
    xy.resize(curve.Points.size() * 2);
    for (std::size_t i = 0; i < curve.Points.size(); ++i)
        mapper.Map(curve.Points[i], xy[2 * i], xy[2 * i + 1]);
    auto part = std::make_unique<D2Polyline>();
    part->AppendVertices(xy.data(), static_cast<int>(curve.Points.size()));
    auto feature = std::make_unique<D2CurveFeature>();
    feature->color = curve.Color;
    feature->AddPart(std::move(part));
    return feature;
}

std::unique_ptr<D2PolygonFeature> P3dCellFeature(const SectionCell& cell, const P3dMapper& mapper)
{
    double xy[8];
    for (int i = 0; i < 4; ++i)
        mapper.Map(cell.Corners[static_cast<std::size_t>(i)], xy[2 * i], xy[2 * i + 1]);
    auto ring = std::make_unique<D2Polyline>();
    // Four vertices, without repeating the first one at the end.
    ring->AppendVertices(xy, 4);
    auto feature = std::make_unique<D2PolygonFeature>();
    feature->fillColor = cell.Color;
    feature->lineColor = kP3dNoColor;
    feature->borderColor = kP3dNoColor;
    feature->lineWidth = 0.0;
    // The value travels with the polygon, beside the colour already chosen from it by
    // ApplyPseudo3DCellColors.
    feature->value = cell.Value;
    feature->AddPart(std::move(ring));
    return feature;
}

// The label's size stays a factor of the label size E until the map view's
// rectangle is known.
std::unique_ptr<D2AnnoteFeature> P3dLabelFeature(const SectionLabel& label, const P3dMapper& mapper)
{
    auto feature = std::make_unique<D2AnnoteFeature>();
    feature->SetText(label.Text);
    feature->color = label.Color;
    feature->size = label.Size;
    // Without a font name the feature keeps the face it was constructed with.
    if (!label.FontName.isEmpty())
        feature->SetFaceName(label.FontName);
    mapper.Map(Pseudo3DPoint{label.X, label.Y, label.Z}, feature->x, feature->y);
    return feature;
}

// Null cells are counted although they give no polygon, because P3dMakeSectionGroup ticks for them
// too; the total and the running count must agree.
std::size_t P3dRecordCount(const Pseudo3DBase& s)
{
    return s.Curves.size() + s.Cells.size() + s.Labels.size() + s.DecorCurves.size() + s.DecorCells.size() +
           s.DecorLabels.size();
}

// Makes the group of one section in projected coordinates; false when the
// user cancelled.
bool P3dMakeSectionGroup(const Pseudo3DBase& section, const P3dMapper& mapper, CBaseGroup& group, P3dPacer& pacer,
                         qint64& done)
{
    // Curves, points and labels gather in local lists and reach the group in one go at the end,
    // while polygons are added at once. After a cancel the group is therefore incomplete and the
    // caller must drop it.
    std::vector<double> xy;
    std::vector<std::unique_ptr<D2CurveFeature>> curves;
    std::vector<std::unique_ptr<D2PointFeature>> points;
    std::vector<std::unique_ptr<D2AnnoteFeature>> annotes;
    // The cast relies on SectionType being kPseudo3DLine for Pseudo3D_Line objects alone. For
    // other sections the pointer stays null and the line style is skipped.
    const auto* line = section.SectionType == kPseudo3DLine ? static_cast<const Pseudo3D_Line*>(&section) : nullptr;
    // Feature counts between two looks at the clock.
    constexpr qint64 kGrain = 1024;
    // Starts at zero for each section, so a section with fewer than 1024 records does not look at
    // the clock at all.
    qint64 sinceLook = 0;
    const auto tick = [&]() {
        ++done;
        if (++sinceLook < kGrain)
            return true;
        sinceLook = 0;
        return pacer.Step(done);
    };

    // Fills the curve list and, for a curve section with symbols switched on, one point per
    // vertex. The styled flag is set for the section's own curves and not for the decoration.
    const auto addCurves = [&](const std::vector<SectionCurve>& list, bool styled) {
        for (const SectionCurve& c : list) {
            auto feature = P3dCurveFeature(c, mapper, xy);
            if (styled && line) {
                feature->lineWidth = line->dSecLineWidth;
                feature->lineType = line->nSecLineType;
                // nShowPoint is both switch and symbol: 0 draws no points, any other number is
                // passed on as the symbol code.
                if (line->nShowPoint != 0) {
                    for (std::size_t i = 0; i < c.Points.size(); ++i) {
                        auto point = std::make_unique<D2PointFeature>();
                        // Takes the position from the buffer P3dCurveFeature has just filled; this
                        // has to happen before the next curve overwrites it.
                        point->x = xy[2 * i];
                        point->y = xy[2 * i + 1];
                        point->symbolCode = line->nShowPoint;
                        point->size = static_cast<float>(line->dPointSize);
                        point->fillColor = line->colorPoint;
                        point->lineColor = kP3dNoColor;
                        points.push_back(std::move(point));
                    }
                }
            }
            curves.push_back(std::move(feature));
            if (!tick())
                return false;
        }
        return true;
    };
    const auto addCells = [&](const std::vector<SectionCell>& list) {
        for (const SectionCell& cell : list) {
            if (cell.Value != kPseudo3DNull)
                group.AddPolygon(P3dCellFeature(cell, mapper));
            if (!tick())
                return false;
        }
        return true;
    };
    const auto addLabels = [&](const std::vector<SectionLabel>& list) {
        for (const SectionLabel& label : list) {
            annotes.push_back(P3dLabelFeature(label, mapper));
            if (!tick())
                return false;
        }
        return true;
    };
    // Each step returns false on a cancel and the chain stops there. The section's own features
    // come before the decoration, so bar, frame and bar labels follow them in their lists.
    if (!addCurves(section.Curves, true) || !addCells(section.Cells) || !addLabels(section.Labels) ||
        !addCurves(section.DecorCurves, false) || !addCells(section.DecorCells) || !addLabels(section.DecorLabels))
        return false;
    group.AppendCurves(std::move(curves));
    group.AppendPoints(std::move(points));
    group.AppendAnnotes(std::move(annotes));
    return true;
}

// Moves every feature from projected to page coordinates and gives the
// annotations their size (their factor times E).
void P3dToPage(CBaseGroup& group, double pxmin, double pymin, double f, double left, double top, double e)
{
    // f is a divisor, the projected units that make one page unit. With pxmin = -100, f = 10 and
    // left = 20, a projected x of -50 lands at 25. Run this once per group, since a second pass
    // would shift the coordinates and multiply the label sizes again.
    const auto tx = [&](double x) { return (x - pxmin) / f + left; };
    // The vertical direction turns over: pymin lands on the top edge and larger projected values
    // lie further down. With pymin = -40, top = 190 and f = 10, a projected y of 10 lands at 185.
    const auto ty = [&](double y) { return top - (y - pymin) / f; };
    const auto move = [&](zr::model::D2DPoint& v) {
        v.x = tx(v.x);
        v.y = ty(v.y);
    };
    for (int i = 0; i < group.GetCurveCount(); ++i) {
        D2CurveFeature* c = group.GetCurve(i);
        // Moves the first part alone, which is enough for the curves and cells built above, as
        // each is given exactly one.
        if (D2Polyline* part = c ? c->GetPart(0) : nullptr) {
            part->ForEachVertex(move);
            // The bounds have to be reset after the move, because the vertices no longer lie where
            // they did in projected coordinates.
            c->ResetBoundRect();
        }
    }
    for (int i = 0; i < group.GetPolygonCount(); ++i) {
        D2PolygonFeature* p = group.GetPolygon(i);
        if (D2Polyline* ring = p ? p->GetPart(0) : nullptr) {
            ring->ForEachVertex(move);
            p->ResetBoundRect();
        }
    }
    for (int i = 0; i < group.GetAnnoteCount(); ++i) {
        if (D2AnnoteFeature* a = group.GetAnnote(i)) {
            a->x = tx(a->x);
            a->y = ty(a->y);
            // A bar label with factor 0.6 and E = 10 ends up at size 6.
            a->size *= e;
            a->ResetBoundRect();
        }
    }
    // Points get a new position but keep their size, which comes from the section's own setting
    // and is no factor of E.
    for (int i = 0; i < group.GetPointCount(); ++i) {
        if (D2PointFeature* p = group.GetPoint(i)) {
            p->x = tx(p->x);
            p->y = ty(p->y);
            p->ResetBoundRect();
        }
    }
    group.FeaturesChanged();
}

// Group names are keys in the map view: a second section of the same line
// name gets "_1", "_2", ... instead of replacing the first.
QString P3dUniqueGroupName(const QString& name, QHash<QString, int>& used)
{
    QString candidate = name;
    for (int n = 1; used.contains(candidate); ++n)
        candidate = QStringLiteral("%1_%2").arg(name).arg(n);
    // Only the keys matter; the stored 1 is not read. The caller enters the names of the axes and
    // the legend beforehand, so a section cannot take one of them.
    used.insert(candidate, 1);
    return candidate;
}

// A page without a layer tree (a page saved by a tool, a test) numbers its
// groups as they come; the map's own order is given here as the tree would
// give it: legend, front axes, the sections from the nearest to the
// farthest, the back axes, then the page's other groups.
void P3dOrderWithoutTree(ZrSecBasemap& page, const std::vector<CBaseGroup*>& topFirst)
{
    // The list must hold no null pointers, as each entry is written to below. Groups of the page
    // that are not in it follow behind in their present order, and position 0 is the topmost.
    std::vector<CBaseGroup*> order = topFirst;
    for (CBaseGroup* g : page.GroupsInDrawOrder()) {
        if (std::find(topFirst.begin(), topFirst.end(), g) == topFirst.end())
            order.push_back(g);
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->drawOrder = static_cast<int>(i);
}

Pseudo3DCreateResult P3dCreateFail(Pseudo3DCreateStatus status, QString message)
{
    Pseudo3DCreateResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

QString P3dNoSectionText()
{
    return P3dCreateTr("Please select at least one section map!", "请至少选择一个剖面图！");
}

} // namespace

QString Pseudo3DSectionGroupName(const Pseudo3DBase& section)
{
    // The database name of the first line is preferred, then the text of the first label. If both
    // are missing, the bare prefix is returned, and ComputePseudo3DSections tests for that when it
    // lists failures.
    QString line;
    if (section.Database && !section.Lines.empty())
        line = section.Database->GetLineFullName(section.Lines.front());
    if (line.isEmpty() && !section.Labels.empty())
        line = section.Labels.front().Text;
    return QStringLiteral("Pseudo3D_") + line;
}

Pseudo3DCreateResult ComputePseudo3DSections(std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                             const Pseudo3DMapSettings& settings, const Pseudo3DProgress& progress)
{
    if (sections.empty())
        return P3dCreateFail(Pseudo3DCreateStatus::NoSection, P3dNoSectionText());
    // A template without colours stops the run before any line is read.
    {
        // These colours are thrown away; the read serves as a check. BuildPseudo3DColorClasses
        // reads the template again once the sections are built.
        std::vector<int> colors;
        QString why;
        if (!ReadPseudo3DTemplate(settings.templatePath, colors, &why))
            return P3dCreateFail(Pseudo3DCreateStatus::NoTemplate, why);
    }
    Pseudo3DCreateResult result;
    const qint64 count = static_cast<qint64>(sections.size());
    constexpr qint64 kSpan = 1000;
    for (qint64 i = 0; i < count; ++i) {
        Pseudo3DBase* section = sections[static_cast<std::size_t>(i)].get();
        // Null sections, sections without lines and those whose build is still current are passed
        // over. They still own their share of the progress range, so the display jumps ahead
        // across them.
        if (!section || section->Lines.empty() || !NeedsPseudo3DBuild(*section, settings.build))
            continue;
        Pseudo3DProgress part;
        if (progress) {
            part = [&progress, i, count](qint64 step, qint64 total) {
                // Each section owns 1000 units of the whole. Step 30 of 120 in section 2 gives 250
                // within the section and 2250 overall. A total of zero counts as no progress,
                // which avoids the division.
                const qint64 within = total > 0 ? std::clamp<qint64>(step, 0, total) * kSpan / total : 0;
                return progress(i * kSpan + within, count * kSpan);
            };
        }
        const Pseudo3DBuildResult built = BuildPseudo3DSection(settings.build, *section, settings.templatePath, part);
        if (built.Status == Pseudo3DBuildStatus::Cancelled) {
            // The section cut short loses its built mark, while the ones finished earlier in this
            // run keep theirs.
            section->Built = 0;
            return P3dCreateFail(Pseudo3DCreateStatus::Cancelled, QString());
        }
        // A failure is noted and the loop goes on, so that one message can name every section that
        // could not be built.
        if (!built.Ok()) {
            QString why = built.Message;
            if (why.isEmpty())
                why = P3dCreateTr("the section could not be built", "无法生成剖面");
            // Drops the nine characters of "Pseudo3D_" to leave the line name; the number must
            // change with the prefix in Pseudo3DSectionGroupName.
            const QString line = Pseudo3DSectionGroupName(*section).mid(9);
            result.failures << (line.isEmpty() ? why : QStringLiteral("%1: %2").arg(line, why));
        }
    }
    // One failed section is enough to stop here, before any colours are assigned, and
    // CreatePseudo3DMap then leaves the page alone.
    if (!result.failures.isEmpty()) {
        result.status = Pseudo3DCreateStatus::BuildFailed;
        result.message = P3dCreateTr("These sections could not be built:\n", "以下剖面未能生成：\n") +
                         result.failures.join(QLatin1Char('\n'));
        return result;
    }
    if (progress && !progress(count * kSpan, count * kSpan))
        return P3dCreateFail(Pseudo3DCreateStatus::Cancelled, QString());
    QString why;
    // Runs even when no section needed building, so a change of template, bar method or transform
    // takes effect without reading the lines again.
    if (!BuildPseudo3DColorClasses(sections, settings.colorBarMethod, settings.transformMethod, settings.templatePath,
                                   &why))
        return P3dCreateFail(Pseudo3DCreateStatus::NoTemplate, why);
    // Has to follow the class step, which sets the boundaries and the bar cells that are coloured
    // here.
    for (auto& section : sections) {
        if (section)
            ApplyPseudo3DCellColors(*section);
    }
    return result;
}

Pseudo3DCreateResult PlacePseudo3DMap(ZrSecBasemap& page, const std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                      const Pseudo3DMapSettings& settings)
{
    if (sections.empty())
        return P3dCreateFail(Pseudo3DCreateStatus::NoSection, P3dNoSectionText());

    // Extent, centre and the scaled box.
    const Pseudo3DAngles angles = Pseudo3DAnglesFromDegrees(settings.inclination, settings.declination);
    // The limits start inside out, the minimum at the large start value and the maximum at its
    // negative, so that the first real coordinate replaces both.
    double xmin = kPseudo3DExtentStart, xmax = -kPseudo3DExtentStart;
    double ymin = kPseudo3DExtentStart, ymax = -kPseudo3DExtentStart;
    double zmin = kPseudo3DExtentStart, zmax = -kPseudo3DExtentStart;
    std::vector<D3Point> centres;
    GetPseudo3DExtent(sections, xmin, xmax, ymin, ymax, zmin, zmax, centres);
    // Without any geometry the box would stand at infinite page positions.
    if (!Pseudo3DExtentFound(xmin, xmax, ymin, ymax, zmin, zmax))
        return P3dCreateFail(Pseudo3DCreateStatus::NoGeometry,
                       P3dCreateTr("No section could be built: none of the sections has any geometry.",
                                   "没有可生成的剖面：所有剖面都没有图形。"));
    // The middle of the extent becomes the origin of the projection, so the map turns about its
    // own centre.
    const D3Point centre{(xmin + xmax) / 2.0, (ymin + ymax) / 2.0, (zmin + zmax) / 2.0};
    Pseudo3DAxesInput axes;
    axes.unscaled = Pseudo3DBox{xmin, xmax, ymin, ymax, zmin, zmax};
    // The box after centring and scaling: X from 0 to 1000 with xScale 0.5 becomes -250 to 250.
    // The unscaled limits are handed over beside it.
    axes.scaled = Pseudo3DBox{(xmin - centre.x) * settings.xScale, (xmax - centre.x) * settings.xScale,
                              (ymin - centre.y) * settings.yScale, (ymax - centre.y) * settings.yScale,
                              (zmin - centre.z) * settings.zScale, (zmax - centre.z) * settings.zScale};
    axes.angles = angles;
    axes.centre = centre;
    axes.xScale = settings.xScale;
    axes.yScale = settings.yScale;
    axes.zScale = settings.zScale;
    // The label size is applied once the map view's rectangle is known.
    axes.labelSize = 1.0;
    const P3dMapper mapper{Pseudo3DProjector(angles), centre, settings.xScale, settings.yScale, settings.zScale};

    // Depth order, farthest first, by the exchange the map has always used.
    const std::size_t n = sections.size();
    std::vector<double> depth(n);
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Reads centres[i] for every section, null ones included, so the list must have an entry
        // for each index of sections.
        const D3Point scaled{(centres[i].x - centre.x) * settings.xScale, (centres[i].y - centre.y) * settings.yScale,
                             (centres[i].z - centre.z) * settings.zScale};
        D3Point projected;
        depth[i] = ProjectPseudo3D(scaled, angles.ax, angles.ay, angles.az, projected);
        order[i] = i;
    }
    // Not a stable sort, and the result decides which section covers which. Depths 2, 2, 1 come
    // out as sections 2, 1, 0, where a stable sort would give 2, 0, 1; replacing it would change
    // how sections of equal depth overlap.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i; j < n; ++j) {
            if (depth[i] > depth[j]) {
                std::swap(depth[i], depth[j]);
                // The index list moves together with the depths, while sections itself keeps its
                // order.
                std::swap(order[i], order[j]);
            }
        }
    }

    // Every feature off the page, in projected coordinates.
    qint64 total = 0;
    for (const auto& s : sections)
        total += s ? static_cast<qint64>(P3dRecordCount(*s)) : 0;
    zr::model::SetGlobalProgressTitle(P3dCreateTr("Create Pseudo3D Map", "生成伪三维图"));
    zr::model::ScopedGlobalProgress display(500);
    zr::model::StepGlobalProgress(0, 100);
    P3dPacer pacer(total);
    qint64 done = 0;
    std::vector<P3dStaged> staged;
    QHash<QString, int> usedNames;
    // Reserves the names of the axes and the legend, which join the same map view later and would
    // otherwise clash with a section of that name.
    usedNames.insert(Pseudo3DBackAxesName(), 1);
    usedNames.insert(Pseudo3DFrontAxesName(), 1);
    usedNames.insert(QStringLiteral("Legend"), 1);
    for (std::size_t k = 0; k < n; ++k) {
        const Pseudo3DBase* section = sections[order[k]].get();
        // A section without a line (only an edited settings file holds one)
        // has nothing to show.
        if (!section || section->Lines.empty())
            continue;
        P3dStaged item;
        item.name = P3dUniqueGroupName(Pseudo3DSectionGroupName(*section), usedNames);
        item.group = std::make_unique<CBaseGroup>();
        item.group->name = item.name;
        // Declared as page units already, although the coordinates stay projected until P3dToPage
        // has run on the group.
        item.group->SetCoordKind(zr::model::kCoordPageUnits);
        // A cancel here destroys the staged groups; the page has not been touched yet.
        if (!P3dMakeSectionGroup(*section, mapper, *item.group, pacer, done))
            return P3dCreateFail(Pseudo3DCreateStatus::Cancelled, QString());
        staged.push_back(std::move(item));
    }
    Pseudo3DPictureExtent picture;
    // Also fills in the extent of the picture, on which the fit to the map view below depends.
    Pseudo3DAxesGroups axisGroups = MakePseudo3DAxes(axes, picture);
    // The last point at which the user can cancel.
    if (!zr::model::StepGlobalProgress(99, 100))
        return P3dCreateFail(Pseudo3DCreateStatus::Cancelled, QString());

    // The common legend's classes: the first resistivity-depth or grid section's.
    const Pseudo3DBase* legendSource = nullptr;
    // With independent bars the source stays null and no legend is made. Curve sections are passed
    // over in the search because the class step gives them no boundaries.
    if (settings.colorBarMethod == kPseudo3DCommonBar) {
        for (const auto& s : sections) {
            if (s && (s->SectionType == kPseudo3DCdi || s->SectionType == kPseudo3DGriding)) {
                legendSource = s.get();
                break;
            }
        }
        if (legendSource && legendSource->ClassColors.empty())
            legendSource = nullptr;
    }

    // ---- onto the page: nothing below can be cancelled or fail ----
    auto record = std::make_unique<zr::model::CSecHTYCompoundObject>(kPseudo3DCreateRecordType);
    const QString groupName = zr::section::FreeSectionViewName(page, settings.groupName, -1);
    const int groupId = page.FindOrAddView(groupName, -1, *page.GetPageRect(), zr::model::kViewKindSectionSet,
                                           zr::model::kSecTreeImageSectionSet);
    const QString mapName = zr::section::FreeSectionViewName(page, settings.mapName, groupId);
    // Comparing the view count before and after the call tells whether the map view was added or
    // an existing one was found, which decides how Undo is recorded.
    const int before = page.GetViewCount();
    // A copy: adding a view may move the records.
    const D2DBox groupRect = page.GetViewById(groupId)->rcView;
    const int mapId = page.FindOrAddView(mapName, groupId, groupRect, zr::model::kViewKindSection,
                                         zr::model::kSecTreeImageSection);
    const bool mapNew = page.GetViewCount() > before;
    // A reused map view gives up the groups it holds; they come back with
    // the same Undo that takes the new map away.
    std::unique_ptr<CSecHTYViewObject> cleared;
    if (!mapNew) {
        std::vector<CBaseGroup*> old;
        page.GetViewGroups(mapId, old);
        if (!old.empty()) {
            cleared = std::make_unique<CSecHTYViewObject>(zr::model::kSecHtyClearView);
            cleared->viewId = mapId;
            std::vector<std::unique_ptr<CBaseGroup>> taken;
            for (CBaseGroup* layer : old) {
                // Ownership moves from the page to the list and then into the undo record, so the
                // old groups stay alive while they are off the page.
                if (auto owned = page.DetachGroup(layer))
                    taken.push_back(std::move(owned));
            }
            cleared->SetLayers(std::move(taken));
        }
    }
    // Read back from the view itself, because the groups are added under this name together with
    // the view's number.
    const QString mapViewName = page.GetViewById(mapId)->strName;

    // The frame of the picture in the map view.
    const D2DBox rect = page.GetViewById(mapId)->rcView;
    const double x0 = rect.xmin, x1 = rect.xmax, y0 = rect.ymin, y1 = rect.ymax;
    const double w = x1 - x0, h = y1 - y0;
    const bool common = settings.colorBarMethod == kPseudo3DCommonBar;
    const double left = x0 + 0.05 * w;
    // A common bar needs the right-hand strip for its legend. With x0 = 0 and w = 200 the picture
    // runs from 10 to 170 and the legend from 180 to 194; without the legend it runs to 190.
    const double right = x0 + (common ? 0.85 : 0.95) * w;
    double bottom = y0 + 0.05 * h;
    double top = y0 + 0.95 * h;
    // Taken from the view's height before the fit below and not recomputed, so the text size does
    // not depend on how flat or tall the picture turns out.
    const double e = (top - bottom) / 3.5;
    const double spanX = picture.pxmax - picture.pxmin;
    const double spanY = picture.pymax - picture.pymin;
    // Page units per projected unit; a picture without width (a box seen
    // edge on) is scaled by its height instead.
    double f = spanX / (right - left);
    // The negated test also catches NaN, which a plain f <= 0 would let through. If the height
    // gives no usable scale either, f becomes 1.
    if (!(f > 0.0) || !std::isfinite(f))
        f = spanY / (top - bottom);
    if (!(f > 0.0) || !std::isfinite(f))
        f = 1.0;
    // The margins take 5 % at top and bottom, so the picture fills 0.9 of the view. A spanY of 900
    // with f = 10 needs 90 page units, hence a view height of 100.
    double height = spanY / f / 0.9;
    if (!(height > 0.0) || !std::isfinite(height))
        height = h;
    const D2DBox fitted(x0, x1, y0, y0 + height);
    // Both views get the same rectangle: x0, x1 and y0 stay and just the upper edge moves.
    page.GetViewById(groupId)->rcView = fitted;
    page.GetViewById(mapId)->rcView = fitted;
    // The edges must follow the new height before any group is placed, since P3dToPage measures
    // downwards from top.
    bottom = y0 + 0.05 * height;
    top = y0 + 0.95 * height;

    // The sections farthest first, each at the top of the view's list.
    std::vector<CBaseGroup*> created;
    for (P3dStaged& item : staged) {
        P3dToPage(*item.group, picture.pxmin, picture.pymin, f, left, top, e);
        // The group now belongs to the page, and the returned pointer is just a reference to it.
        // Each section goes above the one before, so the nearest ends on top.
        if (CBaseGroup* g = page.AddGroup(item.name, std::move(item.group), mapViewName, mapId, true))
            created.push_back(g);
    }
    // Copied before the axes join the list, because the ordering without a tree needs the sections
    // by themselves.
    const std::vector<CBaseGroup*> sectionGroups = created;
    P3dToPage(*axisGroups.back, picture.pxmin, picture.pymin, f, left, top, e);
    P3dToPage(*axisGroups.front, picture.pxmin, picture.pymin, f, left, top, e);
    // The back axes go to the bottom of the view's list and the front axes to the top, so the
    // sections stand between them.
    CBaseGroup* backAxes =
        page.AddGroup(Pseudo3DBackAxesName(), std::move(axisGroups.back), mapViewName, mapId, false);
    CBaseGroup* frontAxes =
        page.AddGroup(Pseudo3DFrontAxesName(), std::move(axisGroups.front), mapViewName, mapId, true);
    for (CBaseGroup* g : {backAxes, frontAxes}) {
        if (g)
            created.push_back(g);
    }

    CBaseGroup* legendGroup = nullptr;
    if (legendSource) {
        auto legend = std::make_unique<zr::section::CSectionLegend>();
        legend->name = QStringLiteral("Legend");
        // Given directly in page coordinates, so the legend does not pass through P3dToPage. With
        // bottom = 5 and top = 95 it reaches from 32 to 77.
        legend->LegendRect = D2DBox(x0 + 0.9 * w, x0 + 0.97 * w, bottom + 0.3 * (top - bottom),
                                    bottom + 0.8 * (top - bottom));
        legend->OrderFixed = 0;
        legend->LabelSize = e;
        // Both lists run from the top box down: the classes in reverse.
        legend->Colors.assign(legendSource->ClassColors.rbegin(), legendSource->ClassColors.rend());
        // Reversed like the colours; turning one list alone would put the values beside the wrong
        // boxes.
        legend->Values.assign(legendSource->ClassValues.rbegin(), legendSource->ClassValues.rend());
        // Follows the assignments above, so that the legend is rebuilt from the complete
        // rectangle, label size, colours and values.
        legend->Rebuild();
        legendGroup = page.AddGroup(QStringLiteral("Legend"), std::move(legend), mapViewName, mapId, true);
    }
    if (!page.GetLayerTree()) {
        std::vector<CBaseGroup*> topFirst;
        for (CBaseGroup* g : {legendGroup, frontAxes}) {
            if (g)
                topFirst.push_back(g);
        }
        // The sections were added farthest first, so the reversed range puts the nearest at the
        // front, as the numbering from the top requires.
        topFirst.insert(topFirst.end(), sectionGroups.rbegin(), sectionGroups.rend());
        if (backAxes)
            topFirst.push_back(backAxes);
        P3dOrderWithoutTree(page, topFirst);
    }
    page.ArrangeChildViews(groupId);
    zr::model::StepGlobalProgress(100, 100);

    // One record of the whole creation.
    // Undo takes the map view and its groups away; the group view stays,
    // ready for the next map.
    if (cleared) {
        // The exchange of the view's layers covers the new ones too.
        record->parts.push_back(std::move(cleared));
    } else if (mapNew) {
        // A new map view is recorded as a whole, which spares a part for each group in it.
        record->parts.push_back(zr::model::RecordCreatedViews(page, mapId));
    } else {
        // A reused view that held no groups: the view itself must survive Undo, so each added
        // group gets a part of its own. The legend is not in the created list and is appended
        // here.
        std::vector<CBaseGroup*> added = created;
        if (legendGroup)
            added.push_back(legendGroup);
        for (CBaseGroup* g : added) {
            auto part = std::make_unique<CSecHTYGroupObject>(zr::model::kSecHtyAddGroup);
            part->key = ZrSecBasemap::ViewGroupKey(g->GetName(), g->GetViewId());
            record->parts.push_back(std::move(part));
        }
    }
    // On a page without a history the record is dropped at the end of the function, along with any
    // old groups it took over, and the creation cannot be undone.
    if (zr::model::CSecHTYStack* history = page.GetHistory())
        history->Push(std::move(record));
    page.RebuildLayerTree(true);

    Pseudo3DCreateResult result;
    result.groupViewId = groupId;
    result.mapViewId = mapId;
    // The name is read from the view, with the requested free name as a fallback if the view is
    // not found.
    result.groupViewName = page.GetViewById(groupId) ? page.GetViewById(groupId)->strName : groupName;
    result.mapViewName = mapViewName;
    return result;
}

Pseudo3DCreateResult CreatePseudo3DMap(ZrSecBasemap& page, std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                       const Pseudo3DMapSettings& settings)
{
    // The inner block closes the progress display of the computation before PlacePseudo3DMap opens
    // its own.
    Pseudo3DCreateResult computed;
    {
        zr::model::ScopedGlobalProgress display(500);
        computed = ComputePseudo3DSections(sections, settings, [](qint64 step, qint64 total) {
            return zr::model::StepGlobalProgress(step, total);
        });
    }
    // The page is handed on only after a complete computation, so a failure or a cancel up to here
    // leaves it unchanged.
    if (!computed.Ok())
        return computed;
    return PlacePseudo3DMap(page, sections, settings);
}

} // namespace zr::pseudo3d
