// The section page's undo history: the stack, its records and the recorders
// that make them. Every undo and redo looks its layers up by key and its
// views by id; the layer objects a record holds are those out of the page.
#include "CSecHTYStack.h"

#include "CBaseGroup.h"
#include "Feature.h"
#include "HtyRecordStackImpl.h"
#include "MapGroupType.h"
#include "ZrSecBasemap.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zr::model {

namespace sec_hty {

// The page keys section layers by name and view id; the key of a layer is
// taken from the layer itself so that a recorder needs no page for it.
QString LayerKey(const CBaseGroup& layer)
{
    return ZrSecBasemap::ViewGroupKey(layer.GetName(), layer.GetViewId());
}

// Takes the layer under key off the page; null when there is none.
std::unique_ptr<CBaseGroup> TakeLayer(ZrSecBasemap& page, const QString& key)
{
    CBaseGroup* onPage = page.FindGroup(key);
    return onPage ? page.DetachGroup(onPage) : nullptr;
}

// Puts a layer held out of the page back as the last layer of its view. A
// key taken in the meantime by another layer (a change made without a
// record) is never overwritten: the layer comes back to the caller.
std::unique_ptr<CBaseGroup> PutLayer(ZrSecBasemap& page, std::unique_ptr<CBaseGroup> layer)
{
    if (!layer)
        return nullptr;
    if (page.FindGroup(sec_hty::LayerKey(*layer)))
        return layer;
    const QString name = layer->GetName();
    const QString viewName = layer->GetViewName();
    const int viewId = layer->GetViewId();
    page.AddGroup(name, std::move(layer), viewName, viewId, false);
    return nullptr;
}

// Re-adds every held layer in order; those that could not go back stay held.
// Returns the keys of the layers now on the page.
std::vector<QString> PutLayers(ZrSecBasemap& page, std::vector<std::unique_ptr<CBaseGroup>>& held)
{
    std::vector<QString> keys;
    std::vector<std::unique_ptr<CBaseGroup>> kept;
    for (auto& layer : held) {
        if (!layer)
            continue;
        const QString key = sec_hty::LayerKey(*layer);
        if (auto back = sec_hty::PutLayer(page, std::move(layer)))
            kept.push_back(std::move(back));
        else
            keys.push_back(key);
    }
    held = std::move(kept);
    return keys;
}

// Takes the given page layers off the page, in the given order.
std::vector<std::unique_ptr<CBaseGroup>> TakeLayers(ZrSecBasemap& page, const std::vector<CBaseGroup*>& layers)
{
    std::vector<std::unique_ptr<CBaseGroup>> taken;
    taken.reserve(layers.size());
    for (CBaseGroup* layer : layers) {
        if (auto owned = page.DetachGroup(layer))
            taken.push_back(std::move(owned));
    }
    return taken;
}

// The page extent of a layer, or false when it has none to give back.
bool LayerExtent(CBaseGroup& layer, D2DBox& out)
{
    const D2DBox* extent = layer.GetMapExtent();
    if (!extent || extent->IsEmpty())
        return false;
    out = *extent;
    return true;
}

// Fits the layer to box and stores the extent it had in box. An empty box
// (nothing was recorded) changes nothing.
void ExchangeLayerExtent(CBaseGroup& layer, D2DBox& box)
{
    D2DBox current;
    if (box.IsEmpty() || !sec_hty::LayerExtent(layer, current))
        return;
    layer.FitToRect(box);
    box = current;
}

// Gives the view box and stores the rectangle it had in box; false when the
// view is gone.
bool ExchangeViewRect(ZrSecBasemap& page, int viewId, D2DBox& box)
{
    const ParentName* view = page.GetViewById(viewId);
    if (!view)
        return false;
    if (box.IsEmpty())
        return true; // nothing was recorded to go back to
    const D2DBox current = view->rcView;
    page.SetViewRect(viewId, box);
    box = current;
    return true;
}

D2DBox InnerRect(const D2DBox& r, const D2DBox& insets)
{
    return D2DBox(r.xmin + insets.xmin, r.xmax - insets.xmax, r.ymin + insets.ymin, r.ymax - insets.ymax);
}

// Lays out the children of the section group (kind 3) that holds restored
// views: the smallest parent id among the records names it.
void ArrangeSectionSet(ZrSecBasemap& page, const std::vector<ParentName>& views)
{
    int parent = 99999999;
    for (const ParentName& view : views)
        parent = std::min(parent, view.nParentId);
    if (const ParentName* set = page.GetViewById(parent); set && set->nKind == kViewKindSectionSet)
        page.ArrangeChildViews(parent);
}

// Collects layers once each, in the order first met.
class LayerList {
public:
    void Add(CBaseGroup* layer)
    {
        if (layer && m_seen.insert(layer).second)
            m_layers.push_back(layer);
    }
    const std::vector<CBaseGroup*>& Layers() const { return m_layers; }

private:
    std::vector<CBaseGroup*> m_layers;
    std::unordered_set<const CBaseGroup*> m_seen;
};

} // namespace sec_hty

// ---- feature records ----

CSecHTYFeatureObject::CSecHTYFeatureObject(int typeCode)
    : CSecHTYObject(typeCode)
{
}

CSecHTYFeatureObject::~CSecHTYFeatureObject() = default;

void CSecHTYFeatureObject::Undo(ZrSecBasemap* page)
{
    CBaseGroup* layer = page ? page->FindGroup(key) : nullptr;
    if (!layer)
        return;
    m_feature.index = index;
    switch (type) {
    case kSecHtyAddFeature:
        m_feature.RemoveStoredFeature(layer);
        break;
    case kSecHtyDeleteFeature:
        m_feature.InsertFeatureCopy(layer, page);
        break;
    case kSecHtyModifyFeature:
        m_feature.SwapWithGroupFeature(layer);
        break;
    default:
        break;
    }
}

void CSecHTYFeatureObject::Redo(ZrSecBasemap* page)
{
    CBaseGroup* layer = page ? page->FindGroup(key) : nullptr;
    if (!layer)
        return;
    m_feature.index = index;
    switch (type) {
    case kSecHtyAddFeature:
        m_feature.InsertFeatureCopy(layer, page);
        break;
    case kSecHtyDeleteFeature:
        m_feature.RemoveStoredFeature(layer);
        break;
    case kSecHtyModifyFeature:
        m_feature.SwapWithGroupFeature(layer);
        break;
    default:
        break;
    }
}

// ---- layer records ----

CSecHTYGroupObject::CSecHTYGroupObject(int typeCode)
    : CSecHTYObject(typeCode)
{
}

CSecHTYGroupObject::~CSecHTYGroupObject() = default;

void CSecHTYGroupObject::SetLayer(std::unique_ptr<CBaseGroup> layer)
{
    m_layer = std::move(layer);
}

void CSecHTYGroupObject::TakeOut(ZrSecBasemap* page)
{
    if (m_layer)
        return;
    m_layer = sec_hty::TakeLayer(*page, key);
}

void CSecHTYGroupObject::PutBack(ZrSecBasemap* page)
{
    if (!m_layer)
        return;
    const QString newKey = sec_hty::LayerKey(*m_layer);
    m_layer = sec_hty::PutLayer(*page, std::move(m_layer));
    if (!m_layer)
        key = newKey;
}

void CSecHTYGroupObject::SwapWithPage(ZrSecBasemap* page)
{
    if (!m_layer || !page->FindGroup(key))
        return;
    // On success m_layer holds the page's former object, otherwise still ours.
    page->ReplaceGroup(key, m_layer);
}

void CSecHTYGroupObject::Rename(ZrSecBasemap* page)
{
    CBaseGroup* layer = page->FindGroup(key);
    if (!layer || name.isEmpty())
        return;
    const QString current = layer->GetName();
    // RenameGroup refuses a name another layer of the view has taken since.
    if (!page->RenameGroup(layer, name))
        return;
    name = current;
    key = sec_hty::LayerKey(*layer);
}

void CSecHTYGroupObject::Move(ZrSecBasemap* page, double sign)
{
    if (CBaseGroup* layer = page->FindGroup(key))
        layer->Offset(sign * dx, sign * dy, true);
}

void CSecHTYGroupObject::Resize(ZrSecBasemap* page)
{
    if (CBaseGroup* layer = page->FindGroup(key))
        sec_hty::ExchangeLayerExtent(*layer, rect);
}

void CSecHTYGroupObject::MoveAll(ZrSecBasemap* page, double sign)
{
    const size_t n = std::min(keys.size(), offsets.size());
    for (size_t i = 0; i < n; ++i) {
        if (CBaseGroup* layer = page->FindGroup(keys[i]))
            layer->Offset(sign * offsets[i].x, sign * offsets[i].y, true);
    }
}

void CSecHTYGroupObject::ResizeAll(ZrSecBasemap* page)
{
    const size_t n = std::min(keys.size(), boxes.size());
    for (size_t i = 0; i < n; ++i) {
        if (CBaseGroup* layer = page->FindGroup(keys[i]))
            sec_hty::ExchangeLayerExtent(*layer, boxes[i]);
    }
}

void CSecHTYGroupObject::Undo(ZrSecBasemap* page)
{
    if (!page)
        return;
    switch (type) {
    case kSecHtyRenameGroup:
        Rename(page);
        break;
    case kSecHtyAddGroup:
        TakeOut(page);
        break;
    case kSecHtyMoveGroup:
        Move(page, -1.0);
        break;
    case kSecHtyResizeGroup:
        Resize(page);
        break;
    case kSecHtyDeleteGroup:
        PutBack(page);
        break;
    case kSecHtyEditGroup:
        SwapWithPage(page);
        break;
    case kSecHtyMoveGroups:
        MoveAll(page, -1.0);
        break;
    case kSecHtyResizeGroups:
        ResizeAll(page);
        break;
    default:
        break;
    }
}

void CSecHTYGroupObject::Redo(ZrSecBasemap* page)
{
    if (!page)
        return;
    switch (type) {
    case kSecHtyRenameGroup:
        Rename(page);
        break;
    case kSecHtyAddGroup:
        PutBack(page);
        break;
    case kSecHtyMoveGroup:
        Move(page, 1.0);
        break;
    case kSecHtyResizeGroup:
        Resize(page);
        break;
    case kSecHtyDeleteGroup:
        TakeOut(page);
        break;
    case kSecHtyEditGroup:
        SwapWithPage(page);
        break;
    case kSecHtyMoveGroups:
        MoveAll(page, 1.0);
        break;
    case kSecHtyResizeGroups:
        ResizeAll(page);
        break;
    default:
        break;
    }
}

// ---- view records ----

CSecHTYViewObject::CSecHTYViewObject(int typeCode)
    : CSecHTYObject(typeCode)
{
}

CSecHTYViewObject::~CSecHTYViewObject() = default;

void CSecHTYViewObject::SetLayers(std::vector<std::unique_ptr<CBaseGroup>> layers)
{
    m_layers.clear();
    for (auto& layer : layers) {
        if (layer)
            m_layers.push_back(std::move(layer));
    }
}

const CBaseGroup* CSecHTYViewObject::GetLayer(int i) const
{
    if (i < 0 || i >= GetLayerCount())
        return nullptr;
    return m_layers[static_cast<size_t>(i)].get();
}

void CSecHTYViewObject::RemoveViews(ZrSecBasemap* page)
{
    // Every layer the views hold now goes into the record, not only those
    // recorded with them: one added since without a record of its own would
    // otherwise be deleted with its view and never come back.
    sec_hty::LayerList layers;
    std::vector<CBaseGroup*> ofView;
    for (const ParentName& view : views) {
        page->GetViewGroups(view.nId, ofView);
        for (CBaseGroup* layer : ofView)
            layers.Add(layer);
    }
    for (const QString& key : keys)
        layers.Add(page->FindGroup(key));
    for (auto& layer : sec_hty::TakeLayers(*page, layers.Layers()))
        m_layers.push_back(std::move(layer));
    keys.clear();
    // The views come back as they are now, not as they were created.
    for (ParentName& view : views) {
        if (const ParentName* current = page->GetViewById(view.nId))
            view = *current;
    }
    for (const ParentName& view : views)
        page->DeleteView(view.nId);
}

void CSecHTYViewObject::RestoreViews(ZrSecBasemap* page)
{
    // Views still on the page (restored by a change made without a record)
    // are not added twice.
    std::vector<ParentName> missing;
    for (const ParentName& view : views) {
        if (!page->GetViewById(view.nId))
            missing.push_back(view);
    }
    if (!missing.empty())
        page->AddViews(missing);
    for (QString& key : sec_hty::PutLayers(*page, m_layers))
        keys.push_back(std::move(key));
    sec_hty::ArrangeSectionSet(*page, views);
}

void CSecHTYViewObject::ExchangeSubtree(ZrSecBasemap* page)
{
    // The caller may have deleted the view after recording: then the page's
    // side is empty and the exchange brings the view back.
    std::vector<ParentName> currentViews;
    std::vector<std::unique_ptr<CBaseGroup>> taken;
    if (page->GetViewById(viewId)) {
        std::vector<CBaseGroup*> currentLayers;
        page->GetViewSubtree(viewId, currentViews, currentLayers);
        taken = sec_hty::TakeLayers(*page, currentLayers);
        page->DetachView(viewId);
    }
    std::vector<ParentName> missing;
    for (const ParentName& view : views) {
        if (!page->GetViewById(view.nId))
            missing.push_back(view);
    }
    if (!missing.empty())
        page->AddViews(missing);
    sec_hty::PutLayers(*page, m_layers);
    // Layers that could not go back (none, unless a key was taken meanwhile)
    // stay with the record rather than being lost.
    for (auto& layer : taken)
        m_layers.push_back(std::move(layer));
    // Taking the view out closed up its sibling sections; putting one back
    // shares the group's rectangle out again.
    sec_hty::ArrangeSectionSet(*page, views);
    views = std::move(currentViews);
}

void CSecHTYViewObject::ExchangeViewLayers(ZrSecBasemap* page)
{
    if (!page->GetViewById(viewId))
        return;
    std::vector<CBaseGroup*> current;
    page->GetViewGroups(viewId, current);
    std::vector<std::unique_ptr<CBaseGroup>> taken = sec_hty::TakeLayers(*page, current);
    sec_hty::PutLayers(*page, m_layers);
    for (auto& layer : taken)
        m_layers.push_back(std::move(layer));
}

void CSecHTYViewObject::Rename(ZrSecBasemap* page)
{
    const ParentName* view = page->GetViewById(viewId);
    if (!view || name.isEmpty())
        return;
    const QString current = view->strName;
    page->RenameView(current, viewId, name);
    name = current;
}

void CSecHTYViewObject::ExchangeRect(ZrSecBasemap* page)
{
    sec_hty::ExchangeViewRect(*page, viewId, rect);
}

void CSecHTYViewObject::ExchangeFrame(ZrSecBasemap* page)
{
    ParentName* view = page->GetViewById(viewId);
    if (!view)
        return;
    const D2DBox from = sec_hty::InnerRect(view->rcView, view->InnerFrame());
    const D2DBox to = sec_hty::InnerRect(view->rcView, rect);
    const D2DBox current = view->InnerFrame();
    view->SetInnerFrame(rect);
    rect = current;
    page->RescaleView(viewId, from, to);
}

void CSecHTYViewObject::MoveAll(ZrSecBasemap* page, double sign)
{
    const size_t n = std::min(ids.size(), offsets.size());
    for (size_t i = 0; i < n; ++i) {
        if (page->GetViewById(ids[i]))
            page->OffsetView(ids[i], sign * offsets[i].x, sign * offsets[i].y);
    }
}

void CSecHTYViewObject::ResizeAll(ZrSecBasemap* page)
{
    const size_t n = std::min(ids.size(), boxes.size());
    for (size_t i = 0; i < n; ++i) {
        if (!sec_hty::ExchangeViewRect(*page, ids[i], boxes[i]))
            break;
    }
}

void CSecHTYViewObject::Undo(ZrSecBasemap* page) { Step(page, false); }

void CSecHTYViewObject::Redo(ZrSecBasemap* page) { Step(page, true); }

// Most view steps are exchanges, the same both ways; creation and deletion
// swap roles, and moves change sign.
void CSecHTYViewObject::Step(ZrSecBasemap* page, bool redo)
{
    if (!page)
        return;
    const double sign = redo ? 1.0 : -1.0;
    switch (type) {
    case kSecHtyRenameView:
        Rename(page);
        break;
    case kSecHtyCreateViews:
        if (redo)
            RestoreViews(page);
        else
            RemoveViews(page);
        break;
    case kSecHtyMoveView:
        if (page->GetViewById(viewId))
            page->OffsetView(viewId, sign * dx, sign * dy);
        break;
    case kSecHtyResizeView:
        ExchangeRect(page);
        break;
    case kSecHtyViewFrame:
        ExchangeFrame(page);
        break;
    case kSecHtyDeleteViews:
        if (redo)
            RemoveViews(page);
        else
            RestoreViews(page);
        break;
    case kSecHtyReplaceView:
        ExchangeSubtree(page);
        break;
    case kSecHtyClearView:
        ExchangeViewLayers(page);
        break;
    case kSecHtyMoveViews:
        MoveAll(page, sign);
        break;
    case kSecHtyResizeViews:
        ResizeAll(page);
        break;
    default:
        break;
    }
}

// ---- the stack ----

template class HtyRecordStack<CSecHTYObject, ZrSecBasemap, 100>;

CSecHTYStack::CSecHTYStack() = default;

CSecHTYStack::~CSecHTYStack() = default;

// ---- recorders ----

namespace sec_hty {

std::unique_ptr<CSecHTYFeatureObject> FeatureRecord(int typeCode, int index, const FEATURE* state,
                                                    const CBaseGroup& layer)
{
    auto record = std::make_unique<CSecHTYFeatureObject>(typeCode);
    record->key = sec_hty::LayerKey(layer);
    record->index = index;
    record->SetFeatureCopy(state);
    return record;
}

std::unique_ptr<CSecHTYGroupObject> GroupRecord(int typeCode, const CBaseGroup& layer)
{
    auto record = std::make_unique<CSecHTYGroupObject>(typeCode);
    record->key = sec_hty::LayerKey(layer);
    return record;
}

std::unique_ptr<CSecHTYViewObject> ViewRecord(int typeCode, int viewId)
{
    auto record = std::make_unique<CSecHTYViewObject>(typeCode);
    record->viewId = viewId;
    return record;
}

std::vector<QString> LayerKeys(const std::vector<CBaseGroup*>& layers)
{
    std::vector<QString> keys;
    keys.reserve(layers.size());
    for (const CBaseGroup* layer : layers)
        keys.push_back(layer ? sec_hty::LayerKey(*layer) : QString());
    return keys;
}

} // namespace sec_hty

void CSecHTYStack::RecordAddFeature(FEATURE* feature, CBaseGroup* layer)
{
    if (!feature || !layer)
        return;
    const int index = layer->IndexOfFeature(feature);
    if (index < 0)
        return;
    Push(sec_hty::FeatureRecord(kSecHtyAddFeature, index, feature, *layer));
}

void CSecHTYStack::RecordDeleteFeature(FEATURE* feature, CBaseGroup* layer)
{
    if (!feature || !layer)
        return;
    const int index = layer->IndexOfFeature(feature);
    if (index < 0)
        return;
    Push(sec_hty::FeatureRecord(kSecHtyDeleteFeature, index, feature, *layer));
}

void CSecHTYStack::RecordModifyFeatureAt(int index, const FEATURE* previous, CBaseGroup* layer)
{
    if (!previous || !layer)
        return;
    // The feature was changed in place: the layer's extents follow it.
    layer->FeaturesChanged();
    Push(sec_hty::FeatureRecord(kSecHtyModifyFeature, index, previous, *layer));
}

void CSecHTYStack::RecordModifyFeature(FEATURE* changed, const FEATURE* previous, CBaseGroup* layer)
{
    if (!changed || !layer)
        return;
    const int index = layer->IndexOfFeature(changed);
    if (index < 0)
        return;
    RecordModifyFeatureAt(index, previous, layer);
}

void CSecHTYStack::RecordRenameGroup(CBaseGroup* layer, const QString& oldName)
{
    if (!layer)
        return;
    auto record = sec_hty::GroupRecord(kSecHtyRenameGroup, *layer);
    record->name = oldName;
    Push(std::move(record));
}

void CSecHTYStack::RecordAddGroup(CBaseGroup* layer)
{
    if (!layer)
        return;
    Push(sec_hty::GroupRecord(kSecHtyAddGroup, *layer));
}

void CSecHTYStack::RecordMoveGroup(CBaseGroup* layer, double dx, double dy)
{
    if (!layer)
        return;
    auto record = sec_hty::GroupRecord(kSecHtyMoveGroup, *layer);
    record->dx = dx;
    record->dy = dy;
    Push(std::move(record));
}

void CSecHTYStack::RecordResizeGroup(CBaseGroup* layer, const D2DBox& oldExtent)
{
    if (!layer)
        return;
    auto record = sec_hty::GroupRecord(kSecHtyResizeGroup, *layer);
    record->rect = oldExtent;
    Push(std::move(record));
}

void CSecHTYStack::RecordDeleteGroup(std::unique_ptr<CBaseGroup> layer)
{
    if (!layer)
        return;
    auto record = sec_hty::GroupRecord(kSecHtyDeleteGroup, *layer);
    record->SetLayer(std::move(layer));
    Push(std::move(record));
}

CBaseGroup* CSecHTYStack::RecordEditGroup(CBaseGroup* layer)
{
    if (!layer || !m_owner)
        return nullptr;
    const QString key = sec_hty::LayerKey(*layer);
    if (m_owner->FindGroup(key) != layer)
        return nullptr;
    std::unique_ptr<CBaseGroup> exchange = CloneGroup(layer);
    CBaseGroup* clone = exchange.get();
    if (!clone || !m_owner->ReplaceGroup(key, exchange))
        return nullptr;
    auto record = sec_hty::GroupRecord(kSecHtyEditGroup, *clone);
    record->SetLayer(std::move(exchange)); // the original object
    Push(std::move(record));
    return clone;
}

void CSecHTYStack::RecordRenameView(int viewId, const QString& oldName)
{
    auto record = sec_hty::ViewRecord(kSecHtyRenameView, viewId);
    record->name = oldName;
    Push(std::move(record));
}

void CSecHTYStack::RecordCreateViews(const std::vector<ParentName>& views, const std::vector<CBaseGroup*>& layers)
{
    auto record = sec_hty::ViewRecord(kSecHtyCreateViews, -1);
    record->views = views;
    for (QString& key : sec_hty::LayerKeys(layers)) {
        if (!key.isEmpty())
            record->keys.push_back(std::move(key));
    }
    Push(std::move(record));
}

void CSecHTYStack::RecordMoveView(int viewId, double dx, double dy)
{
    auto record = sec_hty::ViewRecord(kSecHtyMoveView, viewId);
    record->dx = dx;
    record->dy = dy;
    Push(std::move(record));
}

void CSecHTYStack::RecordResizeView(int viewId, const D2DBox& oldExtent)
{
    auto record = sec_hty::ViewRecord(kSecHtyResizeView, viewId);
    record->rect = oldExtent;
    Push(std::move(record));
}

void CSecHTYStack::RecordViewFrame(int viewId, const D2DBox& oldMargins)
{
    auto record = sec_hty::ViewRecord(kSecHtyViewFrame, viewId);
    record->rect = oldMargins;
    Push(std::move(record));
}

void CSecHTYStack::RecordDeleteViews(const std::vector<ParentName>& views,
                                     std::vector<std::unique_ptr<CBaseGroup>> layers)
{
    if (!m_owner)
        return;
    auto record = sec_hty::ViewRecord(kSecHtyDeleteViews, -1);
    record->views = views;
    record->SetLayers(std::move(layers));
    Push(std::move(record));
}

bool CSecHTYStack::RecordDeleteView(int viewId)
{
    if (!m_owner || !m_owner->GetViewById(viewId))
        return false;
    auto record = sec_hty::ViewRecord(kSecHtyReplaceView, viewId);
    std::vector<CBaseGroup*> layers;
    m_owner->GetViewSubtree(viewId, record->views, layers);
    std::vector<std::unique_ptr<CBaseGroup>> originals;
    originals.reserve(layers.size());
    for (CBaseGroup* layer : layers) {
        std::unique_ptr<CBaseGroup> exchange = CloneGroup(layer);
        if (exchange && m_owner->ReplaceGroup(sec_hty::LayerKey(*layer), exchange))
            originals.push_back(std::move(exchange));
    }
    record->SetLayers(std::move(originals));
    Push(std::move(record));
    return true;
}

bool CSecHTYStack::ClearView(int viewId)
{
    if (!m_owner || !m_owner->GetViewById(viewId))
        return false;
    auto record = sec_hty::ViewRecord(kSecHtyClearView, viewId);
    std::vector<CBaseGroup*> layers;
    m_owner->GetViewGroups(viewId, layers);
    record->SetLayers(sec_hty::TakeLayers(*m_owner, layers));
    Push(std::move(record));
    return true;
}

void CSecHTYStack::RecordMoveViews(const std::vector<int>& viewIds, const std::vector<D2DPoint>& offsets)
{
    if (!m_owner)
        return;
    auto record = sec_hty::ViewRecord(kSecHtyMoveViews, -1);
    record->ids = viewIds;
    record->offsets = offsets;
    Push(std::move(record));
}

void CSecHTYStack::RecordResizeViews(const std::vector<int>& viewIds, const std::vector<D2DBox>& oldExtents)
{
    if (!m_owner)
        return;
    auto record = sec_hty::ViewRecord(kSecHtyResizeViews, -1);
    record->ids = viewIds;
    record->boxes = oldExtents;
    Push(std::move(record));
}

void CSecHTYStack::RecordMoveGroups(const std::vector<CBaseGroup*>& layers, const std::vector<D2DPoint>& offsets)
{
    auto record = std::make_unique<CSecHTYGroupObject>(kSecHtyMoveGroups);
    record->keys = sec_hty::LayerKeys(layers);
    record->offsets = offsets;
    Push(std::move(record));
}

void CSecHTYStack::RecordResizeGroups(const std::vector<CBaseGroup*>& layers, const std::vector<D2DBox>& oldExtents)
{
    auto record = std::make_unique<CSecHTYGroupObject>(kSecHtyResizeGroups);
    record->keys = sec_hty::LayerKeys(layers);
    record->boxes = oldExtents;
    Push(std::move(record));
}

void CSecHTYCompoundObject::Undo(ZrSecBasemap* page)
{
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        (*it)->Undo(page);
}

void CSecHTYCompoundObject::Redo(ZrSecBasemap* page)
{
    for (auto& part : parts)
        part->Redo(page);
}

std::unique_ptr<CSecHTYObject> RecordCreatedViews(ZrSecBasemap& page, int viewId)
{
    auto record = std::make_unique<CSecHTYViewObject>(kSecHtyCreateViews);
    std::vector<CBaseGroup*> layers;
    page.GetViewSubtree(viewId, record->views, layers);
    for (const CBaseGroup* layer : layers)
        record->keys.push_back(ZrSecBasemap::ViewGroupKey(layer->GetName(), layer->GetViewId()));
    return record;
}

} // namespace zr::model
