/*
 * Turns chosen outlines of a section page into export records whose vertices are survey
 * coordinates instead of page positions. A choice names a layer and a feature;
 * GatherSectionExportItems finds the outline, looks up the reference section of the layer's view
 * and sends each vertex through that section's SectionPageMapping. Item lists are kept per layer
 * and mappings per view for the length of one call, so many outlines of one layer cost one lookup.
 * The mappings refer to frames and geometries inside the page's groups, so the page must not
 * change while the gathering runs.
 */
#include "section/layers/SectionOutlineExport.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionLineGeometry.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::ZrSecBasemap;

namespace {

// Equal neighbours fit both directions: distances 0, 5, 5, 9 give 1, and a line whose distances
// are all equal also gives 1. Distances 0, 5, 3 give 0, and so does a NaN among them, since each
// comparison with it is false.
int Direction(const std::vector<StationPoint>& stations)
{
    if (stations.size() < 2)
        return 0;
    bool rising = true, falling = true;
    for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
        const double a = stations[i].distance, b = stations[i + 1].distance;
        rising = rising && a <= b;
        falling = falling && a >= b;
    }
    return rising ? 1 : falling ? -1 : 0;
}

} // namespace

// The direction is worked out once here, and PageToWorld bisects on the strength of it; stations
// reordered or reprojected afterwards would make the bisection pick wrong segments.
SectionPageMapping::SectionPageMapping(const SectionFrame& frame, const SectionLineGeometry& geometry)
    : m_frame(frame), m_geometry(geometry), m_direction(Direction(geometry.Stations))
{
    m_axis.DistanceOffset = geometry.DistanceOffset;
}

void SectionPageMapping::PageToWorld(double px, double py, double& x, double& y, double& v) const
{
    // The frame's own mapping on a line of no stations gives the distance
    // along the line as x: the same arithmetic, no copy of it.
    double d = 0.0, unused = 0.0;
    // The qualified name is needed: a plain PageToWorld would find this member instead of the free
    // function. The value v is final after this call; only x and y still depend on the stations.
    zr::section::PageToWorld(m_frame, m_axis, px, py, d, unused, v);

    const std::vector<StationPoint>& s = m_geometry.Stations;
    if (m_direction != 0) {
        // The first segment whose ends bracket d, as the walk finds it: the
        // one ending at the first station at or past d.
        const auto past = m_direction > 0
                              ? std::partition_point(s.begin() + 1, s.end(),
                                                     [d](const StationPoint& p) { return p.distance < d; })
                              : std::partition_point(s.begin() + 1, s.end(),
                                                     [d](const StationPoint& p) { return p.distance > d; });
        // The search starts at the second station, so a segment always lies before the one found;
        // a non-zero direction guarantees two stations. With distances 0, 10, 20, 30, d = 12 stops
        // at station 2 and gives segment 1, while d = 10 stops at station 1 and gives segment 0.
        if (past != s.end()) {
            const std::size_t segment = std::size_t(past - s.begin()) - 1;
            const double a = s[segment].distance;
            // The search bounds d on one side only. For d = -5 on distances 0, 10, 20 it stops at
            // station 1, but station 0 is already past d, so the general walk has to extrapolate.
            if (m_direction > 0 ? a <= d : a >= d) {
                InterpolateXYOnSegment(s, segment, d, x, y);
                return;
            }
        }
    }
    // Beyond the ends, a line that turns back, or a distance that is no
    // number: the general walk.
    InterpolateXYAtStation(s, d, x, y);
}

// The type selects the class and the cast confirms it, so a group whose type and class disagree
// gives null members. The pointers lead into the group itself and are valid only as long as it is.
SectionReference SectionReferenceOf(const CBaseGroup& group)
{
    switch (group.type) {
    case zr::model::kGroupTypeSectionCDI:
        if (auto* cdi = dynamic_cast<const CSectionCDI*>(&group))
            return {&cdi->Frame, &cdi->Geometry};
        break;
    case zr::model::kGroupTypeSectionLine:
        if (auto* line = dynamic_cast<const CSectionLine*>(&group))
            return {&line->Frame, &line->Geometry};
        break;
    case zr::model::kGroupTypeSectionNull:
        if (auto* null = dynamic_cast<const CSectionNull*>(&group))
            return {&null->Frame, &null->Geometry};
        break;
    case zr::model::kGroupTypeSectionGrid:
        if (auto* grid = dynamic_cast<const CSectionGrid*>(&group))
            if (!grid->GetImage() || grid->GetImage()->IsGrdImg())
                return {&grid->Frame, &grid->Geometry};
        break;
    default:
        break;
    }
    return {};
}

SectionReference FindReferenceSection(const ZrSecBasemap& page, int viewId)
{
    std::vector<CBaseGroup*> groups;
    page.GetViewGroups(viewId, groups);
    for (CBaseGroup* g : groups) {
        if (!g)
            continue;
        // Testing frame alone is enough, because SectionReferenceOf sets both pointers or neither.
        if (const SectionReference reference = SectionReferenceOf(*g); reference.frame)
            return reference;
    }
    return {};
}

// The two tests are not opposites: a layer whose LayerKind is neither of the two constants is
// listed for both kinds.
bool ListsOutlineKind(const CSectionPolygon& layer, SectionOutlineKind kind)
{
    return kind == SectionOutlineKind::Polygon ? layer.LayerKind != CSectionPolygon::kPolylineLayer
                                               : layer.LayerKind != CSectionPolygon::kPolygonLayer;
}

std::vector<SectionOutlineItem> OutlineItemsOf(const CSectionPolygon& layer, SectionOutlineKind kind)
{
    return kind == SectionOutlineKind::Polygon ? layer.PolygonItems() : layer.PolylineItems();
}

namespace {

// A layer's items found by feature index.
struct LayerItems {
    std::vector<SectionOutlineItem> items;
    // Position in items for each feature index, -1 for a feature without an item. Items for
    // features 0 and 2 of three give 0, -1, 1.
    std::vector<int> itemOfFeature;
};

} // namespace

std::vector<const CSectionPolygon*> SectionOutlineLayers(const ZrSecBasemap& page, SectionOutlineKind kind)
{
    std::vector<const CSectionPolygon*> layers;
    for (int g = 0; g < page.GetGroupCount(); ++g) {
        const CBaseGroup* group = page.GetGroupAt(g);
        if (!group || group->type != zr::model::kGroupTypeSectionPolygon)
            continue;
        const auto* layer = dynamic_cast<const CSectionPolygon*>(group);
        if (layer && ListsOutlineKind(*layer, kind))
            layers.push_back(layer);
    }
    return layers;
}

// A choice stores the feature index, not the position in the item list, because the list may skip
// features. One vertex is enough to be listed, so a polygon of one or two vertices can be offered
// here and still be dropped by GatherSectionExportItems, which asks for three.
std::vector<SectionOutlineChoice> ListSectionOutlines(const ZrSecBasemap& page, SectionOutlineKind kind)
{
    std::vector<SectionOutlineChoice> choices;
    for (const CSectionPolygon* layer : SectionOutlineLayers(page, kind)) {
        for (const SectionOutlineItem& item : OutlineItemsOf(*layer, kind))
            if (item.vertices && item.vertices->GetCount() >= 1)
                choices.push_back({layer, item.feature});
    }
    return choices;
}

std::vector<SectionExportItem> GatherSectionExportItems(const ZrSecBasemap& page, SectionOutlineKind kind,
                                                        const std::vector<SectionOutlineChoice>& choices,
                                                        QStringList& messages)
{
    const int minVertices = SectionOutlineMinVertices(kind);
    std::unordered_map<const CSectionPolygon*, LayerItems> layers;
    // Per view: its reference section's mapping, null when it has none.
    std::unordered_map<int, std::unique_ptr<SectionPageMapping>> mappings;
    std::vector<SectionExportItem> records;
    for (const SectionOutlineChoice& choice : choices) {
        if (!choice.layer)
            continue;
        // The insertion succeeds only at the first choice from a layer, so its items are listed
        // and indexed once however many of its outlines were chosen.
        auto [at, made] = layers.try_emplace(choice.layer);
        LayerItems& listed = at->second;
        if (made) {
            listed.items = OutlineItemsOf(*choice.layer, kind);
            // Sized by the layer's feature count, not by its item count, because it is indexed by
            // feature.
            listed.itemOfFeature.assign(
                std::size_t(kind == SectionOutlineKind::Polygon ? choice.layer->GetPolygonCount()
                                                                : choice.layer->GetCurveCount()),
                -1);
            for (std::size_t i = 0; i < listed.items.size(); ++i)
                listed.itemOfFeature[std::size_t(listed.items[i].feature)] = int(i);
        }

        const int viewId = choice.layer->GetViewId();
        const zr::model::ParentName* view = page.GetViewById(viewId);
        const zr::model::ParentName* parent = view ? page.GetViewById(view->nParentId) : nullptr;
        // A layer whose view is not on the page falls back to the view name it carries itself; a
        // missing parent leaves the parent name empty.
        const QString viewName = view ? view->strName : choice.layer->GetViewName();
        const QString parentName = parent ? parent->strName : QString();
        // A view without a reference section keeps its null entry, so the search through its
        // groups is not repeated for the next outline.
        auto [mapped, fresh] = mappings.try_emplace(viewId);
        if (fresh) {
            const SectionReference ref = FindReferenceSection(page, viewId);
            if (ref.frame)
                mapped->second = std::make_unique<SectionPageMapping>(*ref.frame, *ref.geometry);
        }
        const SectionPageMapping* mapping = mapped->second.get();
        if (!mapping) {
            // One line is added for each chosen outline, so three outlines in such a view give
            // three equal lines.
            messages.append((zr::IsEnglish() ? QStringLiteral("There is no section map in %1->%2")
                                             : QStringLiteral("%1->%2 中没有剖面图"))
                                .arg(parentName, viewName));
            continue;
        }

        // The range tests must come before the table is read. With the table 0, -1, 1, feature 1
        // has no item and feature 3 is out of range, so both are skipped, while feature 2 leads to
        // item 1.
        if (choice.feature < 0 || std::size_t(choice.feature) >= listed.itemOfFeature.size() ||
            listed.itemOfFeature[std::size_t(choice.feature)] < 0)
            continue;
        const SectionOutlineItem& item = listed.items[std::size_t(listed.itemOfFeature[std::size_t(choice.feature)])];
        const zr::model::D2Polyline* part = item.vertices;
        if (!part || part->GetCount() < minVertices)
            continue;

        SectionExportItem record;
        // The texts are copied unchecked; a comma, a line break or a blank field makes the file
        // writer refuse the item later.
        record.ParentViewName = parentName;
        record.ViewName = viewName;
        record.Name = item.name;
        record.GroupName = item.group;
        record.Colour = item.color;
        record.Vertices.resize(std::size_t(part->GetCount()));
        for (int k = 0; k < part->GetCount(); ++k) {
            const zr::model::D2DPoint* p = part->GetPoint(k);
            SectionOutlineVertex& out = record.Vertices[std::size_t(k)];
            // X and Y come from the stations and Value from the vertical axis; the vertices were
            // sized beforehand, so each is filled in place and keeps its order.
            mapping->PageToWorld(p->x, p->y, out.X, out.Y, out.Value);
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace zr::section
