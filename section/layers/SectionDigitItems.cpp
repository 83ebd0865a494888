/*
 * Moves digitised polylines and polygons between the section layers of a page and flat lists of
 * items, and holds the naming and clash rules for new ones. Loading copies the outlines out of the
 * layers; the proposal and check functions work on those lists alone and leave the page untouched.
 * Put, replace and remove look the layer up again by view and kind on each call, so no layer
 * pointer is kept between calls. With a history, the layer is recorded before its outlines change,
 * and the change goes to the layer found afterwards. AddSectionOutline chains these steps: load,
 * propose, check, put.
 */
#include "section/layers/SectionDigitItems.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionPolygon.h"
#include "section/layers/SectionOutlineExport.h"

#include <QLatin1Char>
#include <QLatin1String>

#include <cstddef>
#include <memory>
#include <utility>

namespace zr::section {

using zr::model::D2DPoint;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

namespace {

// Used for item names and groups alike, so "Group_1" and "group_1" count as the same text in every
// list search and clash test here.
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasName(const std::vector<SectionDigitItem>& items, const QString& name)
{
    for (const SectionDigitItem& item : items)
        if (SameText(item.name, name))
            return true;
    return false;
}

// Asks the layer's own lookup, which gives a negative index when the name is absent. Polygons and
// polylines are looked up separately, so kind must match what the layer stores.
bool Holds(const CSectionPolygon& layer, const QString& name, SectionOutlineKind kind)
{
    return (kind == SectionOutlineKind::Polygon ? layer.FindPolygonEntry(name) : layer.FindPolylineEntry(name)) >= 0;
}

void SetKind(CSectionPolygon& layer, SectionOutlineKind kind)
{
    layer.LayerKind =
        kind == SectionOutlineKind::Polygon ? CSectionPolygon::kPolygonLayer : CSectionPolygon::kPolylineLayer;
}

} // namespace

QString SectionDigitLayerName(SectionOutlineKind kind)
{
    return kind == SectionOutlineKind::Polygon ? QStringLiteral("Polygon") : QStringLiteral("Section Curve");
}

QString SectionDigitMapName(const ZrSecBasemap& page, int viewId)
{
    // The parent is looked up only through an existing view. With neither found the result is just
    // "->", never an empty string.
    const ParentName* view = page.GetViewById(viewId);
    const ParentName* parent = view ? page.GetViewById(view->nParentId) : nullptr;
    return (parent ? parent->strName : QString()) + QStringLiteral("->") + (view ? view->strName : QString());
}

std::vector<SectionDigitItem> LoadSectionDigitItems(const ZrSecBasemap& page, SectionOutlineKind kind)
{
    std::vector<SectionDigitItem> items;
    for (const CSectionPolygon* layer : SectionOutlineLayers(page, kind)) {
        const QString mapName = SectionDigitMapName(page, layer->GetViewId());
        for (const SectionOutlineItem& outline : OutlineItemsOf(*layer, kind)) {
            if (!outline.vertices || outline.vertices->GetCount() < 1)
                continue;
            // A fresh item starts with the struct's defaults, so a polyline keeps the default fill
            // colour, which the branch below does not set.
            SectionDigitItem item;
            item.viewId = layer->GetViewId();
            item.sectionMapName = mapName;
            item.name = outline.name;
            item.group = outline.group;
            // The outline's main colour means the fill for a polygon but the line itself for a
            // polyline; a polygon's line colour comes from its border.
            if (kind == SectionOutlineKind::Polygon) {
                item.fillColor = outline.color;
                item.lineColor = outline.borderColor;
            } else {
                item.lineColor = outline.color;
            }
            item.lineSize = outline.width;
            item.points.reserve(std::size_t(outline.vertices->GetCount()));
            // The points are copied by value, so editing the item later does not alter the layer.
            for (int k = 0; k < outline.vertices->GetCount(); ++k) {
                const D2DPoint* p = outline.vertices->GetPoint(k);
                item.points.push_back(*p);
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::vector<SectionDigitGroup> GroupsOfDigitItems(const std::vector<SectionDigitItem>& items)
{
    std::vector<SectionDigitGroup> groups;
    for (const SectionDigitItem& item : items) {
        // Only the first item of a group adds an entry. Items with groups "A", "a" and "B" give
        // two groups, "A" and "B", and "A" has the colours of the first item.
        if (FindDigitGroup(groups, item.group) < 0)
            groups.push_back({item.group, item.fillColor, item.lineColor});
    }
    return groups;
}

int FindDigitGroup(const std::vector<SectionDigitGroup>& groups, const QString& name)
{
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (SameText(groups[i].name, name))
            return int(i);
    return -1;
}

QString ProposeDigitName(const std::vector<SectionDigitItem>& items, SectionOutlineKind kind)
{
    const QString pattern =
        kind == SectionOutlineKind::Polygon ? QStringLiteral("Polygon_%1") : QStringLiteral("Section Polyline_%1");
    // At most items.size() numbers are taken, so the search ends within
    // items.size() + 1 steps.
    for (std::size_t k = items.size() + 1;; ++k) {
        const QString name = pattern.arg(k);
        if (!HasName(items, name))
            return name;
    }
}

QString ProposeDigitGroup(const std::vector<SectionDigitItem>& items, const std::vector<SectionDigitGroup>& groups,
                          int viewId)
{
    // Counting per view lets groups run on from section to section. If the page's only item is in
    // "Group_1" on one view, another view has j = 1 and gets "Group_1" again, while the same view
    // has j = 2 and gets "Group_2". The choice goes by count alone; whether the group is free on
    // that view is decided by CheckSectionDigitItem.
    std::size_t j = 1;
    for (const SectionDigitItem& item : items)
        if (item.viewId == viewId)
            ++j;
    if (j <= groups.size())
        return groups[j - 1].name;
    return QStringLiteral("Group_%1").arg(j);
}

SectionDigitCheck CheckSectionDigitItem(const std::vector<SectionDigitItem>& items, const SectionDigitItem& item,
                                        int skip)
{
    if (item.points.empty())
        return SectionDigitCheck::NoPoints;
    if (item.name.contains(QLatin1Char(',')) || item.group.contains(QLatin1Char(',')))
        return SectionDigitCheck::Comma;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The default skip of -1 equals no index, so every item is compared.
        if (int(i) == skip)
            continue;
        if (SameText(items[i].name, item.name))
            return SectionDigitCheck::NameTaken;
        // Two empty groups also match, so a second item without a group on the same view is
        // refused.
        if (items[i].viewId == item.viewId && SameText(items[i].group, item.group))
            return SectionDigitCheck::GroupTaken;
    }
    return SectionDigitCheck::Ok;
}

CSectionPolygon* FindSectionDigitLayer(const ZrSecBasemap& page, int viewId, SectionOutlineKind kind)
{
    zr::model::CBaseGroup* group = page.FindGroupInView(SectionDigitLayerName(kind), viewId);
    // A group with the right name but another type gives null, just like a missing one, so callers
    // go on to the creating path.
    if (!group || group->type != zr::model::kGroupTypeSectionPolygon)
        return nullptr;
    return dynamic_cast<CSectionPolygon*>(group);
}

CSectionPolygon* SectionDigitLayerFor(ZrSecBasemap& page, int viewId, SectionOutlineKind kind)
{
    const ParentName* view = page.GetViewById(viewId);
    if (!view)
        return nullptr;
    CSectionPolygon* layer = FindSectionDigitLayer(page, viewId, kind);
    if (!layer) {
        // A layer of that name but another type would be replaced by AddGroup:
        // the outlines then take its place, as the dialogs always did.
        auto* stored = page.AddGroup(SectionDigitLayerName(kind), std::make_unique<CSectionPolygon>(),
                                     view->strName, viewId, true);
        // Ownership went to the page with the call above; from here on only the pointer it
        // returned is used.
        layer = dynamic_cast<CSectionPolygon*>(stored);
        if (!layer)
            return nullptr;
    }
    // Set on a layer that already existed as well as on a new one.
    SetKind(*layer, kind);
    return layer;
}

namespace {

// The layer to change: with a history, the copy the page goes on with once
// the layer as it was is recorded.
CSectionPolygon* Edited(ZrSecBasemap& page, CSectionPolygon* layer, int viewId, SectionOutlineKind kind,
                        zr::model::CSecHTYStack* history)
{
    if (!history)
        return layer;
    // After this call the passed pointer stands for the recorded state, so callers must go on with
    // the returned one; writing through the old one would change what the history keeps. The
    // result can be null and has to be tested.
    history->RecordEditGroup(layer);
    return FindSectionDigitLayer(page, viewId, kind);
}

} // namespace

bool PutSectionDigitItem(ZrSecBasemap& page, const SectionDigitItem& item, SectionOutlineKind kind,
                         zr::model::CSecHTYStack* history)
{
    CSectionPolygon* layer = FindSectionDigitLayer(page, item.viewId, kind);
    if (layer) {
        // An existing layer is recorded as edited, a new one only as added, so one call makes at
        // most one record.
        layer = Edited(page, layer, item.viewId, kind, history);
    } else {
        layer = SectionDigitLayerFor(page, item.viewId, kind);
        if (layer && history)
            history->RecordAddGroup(layer);
    }
    if (!layer)
        return false;
    SetKind(*layer, kind);
    if (kind == SectionOutlineKind::Polygon)
        layer->AddPolygon(item.name, item.group, item.fillColor, item.lineColor, item.lineSize, item.points);
    else
        layer->AddPolyline(item.name, item.group, item.lineColor, item.lineSize, item.points);
    return true;
}

void ReplaceSectionDigitItem(ZrSecBasemap& page, int viewId, const QString& oldName, const SectionDigitItem& item,
                             SectionOutlineKind kind, zr::model::CSecHTYStack* history)
{
    CSectionPolygon* layer = FindSectionDigitLayer(page, viewId, kind);
    // Tested before anything is recorded, because both the in-place path and the move depend on
    // it.
    const bool held = layer && Holds(*layer, oldName, kind);
    if (held && item.viewId == viewId) {
        layer = Edited(page, layer, viewId, kind, history);
        if (!layer)
            return;
        SetKind(*layer, kind);
        if (kind == SectionOutlineKind::Polygon)
            layer->UpdatePolygon(oldName, item.name, item.group, item.fillColor, item.lineColor, item.lineSize,
                                 item.points);
        else
            layer->UpdatePolyline(oldName, item.name, item.group, item.lineColor, item.lineSize, item.points);
        return;
    }
    // A move to another view makes two history records, the edit of the old layer and then the
    // edit or addition of the new one. When the old name is not held, the item is simply added.
    if (held)
        RemoveSectionDigitItem(page, viewId, oldName, kind, history);
    PutSectionDigitItem(page, item, kind, history);
}

bool RemoveSectionDigitItem(ZrSecBasemap& page, int viewId, const QString& name, SectionOutlineKind kind,
                            zr::model::CSecHTYStack* history)
{
    CSectionPolygon* layer = FindSectionDigitLayer(page, viewId, kind);
    // Leaving before Edited means that a name not found adds no history record.
    if (!layer || !Holds(*layer, name, kind))
        return false;
    layer = Edited(page, layer, viewId, kind, history);
    if (!layer)
        return false;
    if (kind == SectionOutlineKind::Polygon)
        layer->RemovePolygon(name);
    else
        layer->RemovePolyline(name);
    return true;
}

SectionDigitCheck AddSectionOutline(ZrSecBasemap& page, int viewId, SectionOutlineKind kind, SectionDigitItem item)
{
    if (!page.GetViewById(viewId))
        return SectionDigitCheck::NoView;
    // Only outlines of the same kind are loaded, so a polygon and a polyline may share a name or a
    // group.
    const std::vector<SectionDigitItem> items = LoadSectionDigitItems(page, kind);
    item.viewId = viewId;
    item.sectionMapName = SectionDigitMapName(page, viewId);
    // Empty texts are filled in before the check, so proposed ones pass the same rules as given
    // ones. A proposed name is already unique; a proposed group can still be refused.
    if (item.name.isEmpty())
        item.name = ProposeDigitName(items, kind);
    if (item.group.isEmpty())
        item.group = ProposeDigitGroup(items, GroupsOfDigitItems(items), viewId);
    const SectionDigitCheck check = CheckSectionDigitItem(items, item);
    if (check != SectionDigitCheck::Ok)
        return check;
    // No history is passed, so this addition is not recorded.
    PutSectionDigitItem(page, item, kind);
    return SectionDigitCheck::Ok;
}

} // namespace zr::section
