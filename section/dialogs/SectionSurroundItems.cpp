/*
 * Creates or updates the label, north arrow and scale bar of a section page as undoable changes.
 * The Place functions call the Set functions with no edited item; these check their input,
 * describe the item in a SurroundTarget and pass a maker and a field-setting callback to
 * ApplySurroundItem. That function settles the view, has TakeItem record the history and deliver
 * the item to change, then runs the callback, which sets the fields and builds the item last.
 * Since items are found by name within a view, placing one again updates the existing item instead
 * of adding a second.
 */
#include "section/dialogs/SectionSurroundItems.h"

#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CNorthArrow.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "section/dialogs/SecCompoundRecord.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

namespace zr::section {

namespace {

// The "Base Map" item view, made over the page rectangle when missing; the
// making is recorded so that the same undo step takes the view away again.
int BaseMapViewFor(ZrSecBasemap& page)
{
    const int existing = FindBaseMapView(page);
    if (existing != -1)
        return existing;
    // Reached only when no top-level view has the name, so the view recorded below is one this
    // call made.
    const int id = page.FindOrAddView(zr::model::kViewBaseMap, -1, *page.GetPageRect(), zr::model::kViewKindItem,
                                      zr::model::kSecTreeImageItem);
    page.RebuildLayerTree(false);
    if (zr::model::CSecHTYStack* history = page.GetHistory()) {
        auto created = std::make_unique<zr::model::CSecHTYViewObject>(zr::model::kSecHtyCreateViews);
        std::vector<CBaseGroup*> none;
        // The call also gathers groups, but only the views go into the history entry.
        page.GetViewSubtree(id, created->views, none);
        history->Push(std::move(created));
    }
    return id;
}

// The item on the page to set fields on, with its earlier state recorded:
// the edited one found again after the record, else the one of that name in
// the view, else a new one added first in the view.
CBaseGroup* TakeItem(ZrSecBasemap& page, const SurroundTarget& target, int viewId,
                     const std::function<std::unique_ptr<CBaseGroup>()>& make)
{
    zr::model::CSecHTYStack* history = page.GetHistory();
    // Copied before the history is touched, because the name is the key for finding the item again
    // after RecordEditGroup.
    const QString name = target.edited ? target.edited->GetName() : target.name;
    CBaseGroup* existing = target.edited ? target.edited : page.FindGroupInView(name, viewId);
    if (existing) {
        if (history)
            history->RecordEditGroup(existing);
        // The history keeps the old item; the page holds its copy.
        CBaseGroup* item = page.FindGroupInView(name, viewId);
        // The old features are dropped because the callback builds the item anew from its fields.
        // With no history this is the very item that was found above, changed in place.
        if (item)
            item->ClearFeatures();
        return item;
    }
    const ParentName* view = page.GetViewById(viewId);
    // The maker runs only when nothing was found, so an update never creates a spare item.
    std::unique_ptr<CBaseGroup> made = make ? make() : nullptr;
    if (!view || !made)
        return nullptr;
    CBaseGroup* added = page.AddGroup(name, std::move(made), view->strName, viewId, true);
    // Recorded after the adding, since the history entry needs the pointer the page returned.
    if (history && added)
        history->RecordAddGroup(added);
    return added;
}

} // namespace

int FindBaseMapView(const ZrSecBasemap& page)
{
    // The name as FindOrAddView matches it: any case, top level.
    for (const ParentName& v : page.Views()) {
        if (v.nParentId == -1 && v.strName.compare(zr::model::kViewBaseMap, Qt::CaseInsensitive) == 0)
            return v.nId;
    }
    return -1;
}

CBaseGroup* ApplySurroundItem(ZrSecBasemap& page, zr::ZrPageDocument* doc, const SurroundTarget& target,
                              const std::function<std::unique_ptr<CBaseGroup>()>& make,
                              const std::function<void(CBaseGroup& item)>& apply)
{
    // Both checks come before the edit scope and the history step, so a refusal here leaves the
    // page and its history alone. The pointer comparison also ensures that the lookup by name in
    // TakeItem starts from this item and not from a namesake in the same view.
    if (target.edited) {
        // An item that left the page meanwhile (another window's undo) is
        // not changed.
        if (page.FindGroupInView(target.edited->GetName(), target.edited->GetViewId()) != target.edited)
            return nullptr;
    } else if (target.viewId != -1 && !page.GetViewById(target.viewId)) {
        return nullptr;
    }
    std::optional<zr::MapEditScope> scope;
    if (doc)
        scope.emplace(doc);
    // Opened before the view is settled, so that a newly made base map view and the item added to
    // it fall into one step. Being declared after the edit scope, it is destroyed first and the
    // step closes while the scope still stands.
    SecHistoryGroup step(page.GetHistory());
    // An edited item stays in its own view whatever target.viewId says: an item in view 7 with a
    // target view of 3 is still changed in view 7. For a new item, -1 means the base map view,
    // made if needed.
    const int viewId = target.edited ? target.edited->GetViewId()
                                     : (target.viewId == -1 ? BaseMapViewFor(page) : target.viewId);
    // An item of that name but of another type stays as it is.
    if (!target.edited) {
        const CBaseGroup* there = page.FindGroupInView(target.name, viewId);
        if (there && there->type != target.type)
            return nullptr;
    }
    CBaseGroup* item = TakeItem(page, target, viewId, make);
    if (!item)
        return nullptr;
    if (apply)
        apply(*item);
    // Set only once an item was obtained and changed; the null returns above leave the flag alone.
    if (doc)
        doc->SetModifiedFlag(true);
    return item;
}

zr::items::CMapLabel* SetSectionLabel(ZrSecBasemap& page, zr::ZrPageDocument* doc, zr::items::CMapLabel* edited,
                                      const std::optional<D2DBox>& rect, const MapLabelInfo& texts, int style)
{
    // A new label needs a rectangle; an edited one may come without and then keeps its BlockRect.
    if (!edited && !rect)
        return nullptr;
    SurroundTarget target;
    target.edited = edited;
    target.name = kSurroundLabelName;
    target.type = zr::model::kGroupTypeMapLabel;
    CBaseGroup* item = ApplySurroundItem(
        page, doc, target, [] { return std::make_unique<zr::items::CMapLabel>(); },
        [&](CBaseGroup& g) {
            auto* label = dynamic_cast<zr::items::CMapLabel*>(&g);
            if (!label)
                return;
            // The plan position stays as the item has it: a section block
            // lives in its rectangle.
            MapLabelInfo info = texts;
            // SetLabelInfo takes the whole record, so the item's own x and y are put into the copy
            // first; otherwise those in texts would replace them.
            info.x = label->Info.x;
            info.y = label->Info.y;
            label->SetLabelInfo(info);
            label->Style = style;
            if (rect)
                label->BlockRect = *rect;
            // Comes last because it builds from the fields set above.
            label->BuildSectionMapLabel();
        });
    return dynamic_cast<zr::items::CMapLabel*>(item);
}

zr::items::CNorthArrow* SetSectionNorthArrow(ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                             zr::items::CNorthArrow* edited, const std::optional<D2DBox>& rect,
                                             double angle, int style)
{
    // An angle that is not finite is refused before the page is touched.
    if ((!edited && !rect) || !std::isfinite(angle))
        return nullptr;
    SurroundTarget target;
    target.edited = edited;
    target.name = kSurroundNorthArrowName;
    target.type = zr::model::kGroupTypeNorthArrow;
    CBaseGroup* item = ApplySurroundItem(
        page, doc, target, [] { return std::make_unique<zr::items::CNorthArrow>(); },
        [&](CBaseGroup& g) {
            auto* arrow = dynamic_cast<zr::items::CNorthArrow*>(&g);
            if (!arrow)
                return;
            arrow->SetStyle(style);
            arrow->SetAngle(angle);
            if (rect) {
                // The arrow is centred in the rectangle and its size is half the height; the width
                // does not count. For x 2 to 6 and y 10 to 16 the position is (4, 13) and the size
                // 3.
                arrow->SetPosition((rect->xmin + rect->xmax) / 2.0, (rect->ymin + rect->ymax) / 2.0);
                arrow->SetSize((rect->ymax - rect->ymin) / 2.0);
            }
            arrow->BuildSectionNorthArrow();
        });
    return dynamic_cast<zr::items::CNorthArrow*>(item);
}

zr::items::CMapScaleBar* SetSectionScaleBar(ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                            zr::items::CMapScaleBar* edited, int viewId,
                                            const std::optional<D2DPoint>& at, const QString& unit, int style,
                                            int decimals)
{
    const ParentName* view = page.GetViewById(viewId);
    // The bar measures a plan view, so other kinds of view are refused, also when editing.
    if (!view || view->nKind != zr::model::kViewKindPlan || (!edited && !at))
        return nullptr;
    // Taken by value, so the callback does not depend on the view pointer while the page is being
    // changed.
    const double scale = view->dScale;
    SurroundTarget target;
    target.edited = edited;
    target.name = kSurroundScaleBarName;
    target.type = zr::model::kGroupTypeMapScaleBar;
    // Decides only where a new bar goes. An edited bar stays in its view, yet its RefViewId and
    // scale are still taken from viewId.
    target.viewId = viewId;
    CBaseGroup* item = ApplySurroundItem(
        page, doc, target, [] { return std::make_unique<zr::items::CMapScaleBar>(); },
        [&](CBaseGroup& g) {
            auto* bar = dynamic_cast<zr::items::CMapScaleBar*>(&g);
            if (!bar)
                return;
            bar->UnitText = unit;
            bar->RefViewId = viewId;
            bar->BarStyle = style;
            bar->Decimals = decimals;
            if (at) {
                bar->X = at->x;
                bar->Y = at->y;
            }
            // The ground length of a page centimetre in the bar's unit, and
            // the bar built.
            bar->ShowViewScale(scale);
        });
    return dynamic_cast<zr::items::CMapScaleBar*>(item);
}

zr::items::CMapLabel* PlaceSectionLabel(ZrSecBasemap& page, zr::ZrPageDocument* doc, const D2DBox& rect,
                                        const MapLabelInfo& texts, int style)
{
    return SetSectionLabel(page, doc, nullptr, rect, texts, style);
}

zr::items::CNorthArrow* PlaceSectionNorthArrow(ZrSecBasemap& page, zr::ZrPageDocument* doc, const D2DBox& rect,
                                               double azimuth, int style)
{
    // Checked before the conversion, so AngleFromAzimuth gets finite values only; the Set function
    // takes the converted angle, not the azimuth.
    if (!std::isfinite(azimuth))
        return nullptr;
    return SetSectionNorthArrow(page, doc, nullptr, rect, zr::items::CNorthArrow::AngleFromAzimuth(azimuth), style);
}

zr::items::CMapScaleBar* PlaceSectionScaleBar(ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId,
                                              const D2DPoint& at, const QString& unit, int style, int decimals)
{
    return SetSectionScaleBar(page, doc, nullptr, viewId, at, unit, style, decimals);
}

} // namespace zr::section
