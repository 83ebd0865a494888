/*
 * Moves copies of section views and layers between a page and the layer clipboard. The two copy
 * functions clone what the page owns, then empty the clipboard, mark it as section content
 * (fromMap false) and set a kind that describes the source. ReadLayerClipboard goes the other way:
 * it turns section and plan-map view items into one list of records and hands out the stored
 * layers without cloning them, so its output is usable only while the clipboard keeps those items.
 */
#include "section/view/SecLayerClip.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/view/MapLayerClip.h"

namespace zr {

std::unique_ptr<ZrLayerClipItem> ZrSecClipView::Clone() const { return std::make_unique<ZrSecClipView>(*this); }

void CopySectionViewToClipboard(LayerClipboard& clipboard, const model::ZrSecBasemap& page, int viewId)
{
    // Looked up before anything is cleared, so an unknown id leaves the earlier clipboard contents
    // in place.
    const model::ParentName* top = page.GetViewById(viewId);
    if (!top)
        return;
    std::vector<model::ParentName> views;
    std::vector<model::CBaseGroup*> groups;
    page.GetViewSubtree(viewId, views, groups);
    clipboard.Clear();
    clipboard.fromMap = false;
    clipboard.kind = top->nKind;
    for (const model::ParentName& v : views) {
        auto item = std::make_unique<ZrSecClipView>();
        item->view = v;
        clipboard.views.push_back(std::move(item));
    }
    for (const model::CBaseGroup* g : groups) {
        // A layer that cannot be cloned is left out, while the rest of the subtree is still
        // copied.
        if (auto clone = model::CloneGroup(g))
            clipboard.groups.push_back(std::make_unique<ZrLayerClipGroup>(std::move(clone)));
    }
}

void CopySectionLayerToClipboard(LayerClipboard& clipboard, const model::ZrSecBasemap& page,
                                 const model::CBaseGroup& layer)
{
    // Cloning comes before Clear, so a failed clone does not cost the user what was copied
    // earlier.
    auto clone = model::CloneGroup(&layer);
    if (!clone)
        return;
    const model::ParentName* view = page.GetViewById(layer.GetViewId());
    // A layer whose view is not found counts as section content and so gets kind 7.
    const int viewKind = view ? view->nKind : model::kViewKindSection;
    int kind = 7;
    switch (viewKind) {
    case model::kViewKindMain:
    case model::kViewKindItem:
        kind = 5;
        break;
    case model::kViewKindPlan:
        kind = 6;
        break;
    default:
        kind = 7;
        break;
    }
    clipboard.Clear();
    clipboard.fromMap = false;
    clipboard.kind = kind;
    clipboard.groups.push_back(std::make_unique<ZrLayerClipGroup>(std::move(clone)));
}

void ReadLayerClipboard(const LayerClipboard& clipboard, std::vector<model::ParentName>& views,
                        std::vector<model::CBaseGroup*>& groups)
{
    views.clear();
    groups.clear();
    for (const auto& item : clipboard.views) {
        if (const auto* sec = dynamic_cast<const ZrSecClipView*>(item.get())) {
            views.push_back(sec->view);
        } else if (const auto* plan = dynamic_cast<const ZrLayerClipView*>(item.get())) {
            // Fields not set here, the view's id among them, keep the defaults of ParentName.
            model::ParentName v;
            v.strName = plan->name;
            v.bVisible = plan->visible;
            v.bShowFrame = plan->frameShown;
            v.nParentId = plan->parentId;
            v.nImage = plan->treeImage;
            v.nKind = plan->kind;
            v.dScale = plan->scale;
            v.rcView = plan->extent;
            v.rcExtra = plan->dataExtent;
            views.push_back(v);
        }
    }
    for (const auto& item : clipboard.groups) {
        // The paste clones what it is given; the clipboard's copies stay.
        if (const auto* g = dynamic_cast<const ZrLayerClipGroup*>(item.get()); g && g->Group())
            groups.push_back(const_cast<model::CBaseGroup*>(g->Group()));
    }
}

} // namespace zr
