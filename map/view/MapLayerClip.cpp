/*
 * Fills the layer clipboard with a single layer, a view or a whole map, and implements the
 * clipboard's item classes. Each copy empties the clipboard, sets its kind and then adds clones of
 * the layers; view and map copies also add one record describing the view. The clones may still
 * name their source page as owner, so ForgetClipboardPage has to be called for a page that goes
 * away.
 */
#include "map/view/MapLayerClip.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"

#include <algorithm>

namespace zr {

std::unique_ptr<ZrLayerClipItem> ZrLayerClipView::Clone() const { return std::make_unique<ZrLayerClipView>(*this); }

ZrLayerClipGroup::ZrLayerClipGroup(std::unique_ptr<model::CBaseGroup> group) : m_group(std::move(group)) {}
ZrLayerClipGroup::~ZrLayerClipGroup() = default;

std::unique_ptr<ZrLayerClipItem> ZrLayerClipGroup::Clone() const
{
    return std::make_unique<ZrLayerClipGroup>(model::CloneGroup(m_group.get()));
}

void ZrLayerClipGroup::ForgetPage(const model::ZrBase* page)
{
    // The page is only compared by address and never read. A copy owned by a different page keeps
    // its owner.
    if (m_group && page && m_group->GetOwner() == page)
        m_group->SetOwner(nullptr);
}

void ForgetClipboardPage(LayerClipboard& clipboard, const model::ZrBase* page)
{
    for (auto& item : clipboard.groups)
        if (auto* group = dynamic_cast<ZrLayerClipGroup*>(item.get()))
            group->ForgetPage(page);
}

namespace {

bool IsBaseMapView(const QString& view) { return view.compare(model::kViewBaseMap, Qt::CaseInsensitive) == 0; }

void AppendGroupClones(LayerClipboard& clipboard, const std::vector<model::CBaseGroup*>& groups)
{
    // A layer for which CloneGroup returns null is left out, so the clipboard can hold fewer
    // layers than the list.
    for (const model::CBaseGroup* g : groups)
        if (auto clone = model::CloneGroup(g))
            clipboard.groups.push_back(std::make_unique<ZrLayerClipGroup>(std::move(clone)));
}

} // namespace

QString MapClipBaseName(const QString& windowName)
{
    // Only the last dot counts: "a.b.map" gives "a.b".
    const qsizetype dot = windowName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : windowName.left(dot);
}

void CopyLayerToClipboard(LayerClipboard& clipboard, const model::CBaseGroup* group)
{
    if (!group)
        return;
    clipboard.Clear();
    clipboard.kind = IsBaseMapView(group->GetViewName()) ? 5 : 6;
    clipboard.fromMap = true;
    // The list type wants a non-const pointer, but AppendGroupClones only reads the layer through
    // a const one.
    AppendGroupClones(clipboard, {const_cast<model::CBaseGroup*>(group)});
}

void CopyViewToClipboard(LayerClipboard& clipboard, model::ZrBasemap& page, const QString& view,
                         const QString& windowName)
{
    clipboard.Clear();
    const bool base = IsBaseMapView(view);
    clipboard.kind = base ? 1 : 2;
    clipboard.fromMap = true;
    auto record = std::make_unique<ZrLayerClipView>();
    record->name = base ? model::kViewBaseMap : MapClipBaseName(windowName);
    record->kind = record->layoutKind = clipboard.kind;
    // A scale denominator of 5000 is recorded as 50. For the base map the record keeps its default
    // of 1.
    if (!base)
        record->scale = page.GetScaleDenominator() / 100.0;
    model::D2DBox e = page.GetViewExtent(view);
    // Five percent of the size is added on each side, so an extent from 0 to 200 becomes -10 to
    // 210.
    const double dx = (e.xmax - e.xmin) * 0.05;
    const double dy = (e.ymax - e.ymin) * 0.05;
    e = model::D2DBox(e.xmin - dx, e.xmax + dx, e.ymin - dy, e.ymax + dy);
    record->extent = e;
    if (!base) {
        // Without a draw context there is no conversion, and dataExtent stays as constructed.
        if (const model::MapDrawContext* dc = page.GetDrawContext()) {
            const model::D2DPoint a = dc->PageToMap(model::D2DPoint(e.xmin, e.ymin));
            const model::D2DPoint b = dc->PageToMap(model::D2DPoint(e.xmax, e.ymax));
            // The converted corners are sorted again, because an axis may run the other way in map
            // coordinates and swap minimum and maximum.
            record->dataExtent = model::D2DBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                               std::max(a.y, b.y));
        }
    }
    clipboard.views.push_back(std::move(record));
    AppendGroupClones(clipboard, page.GetViewGroups(view));
}

void CMapDoc::CopyMapAsLayer(LayerClipboard& clipboard, const QString& windowName) const
{
    const ZrBasemap* page = GetBasemap();
    // Tested before Clear, so a document without a page leaves the earlier clipboard contents in
    // place.
    if (!page)
        return;
    clipboard.Clear();
    clipboard.kind = 2;
    clipboard.fromMap = true;
    auto record = std::make_unique<ZrLayerClipView>();
    record->name = MapClipBaseName(windowName);
    record->kind = record->layoutKind = 2;
    record->treeImage = 2;
    // Unlike in CopyViewToClipboard, the extent is stored without a margin, and scale and
    // dataExtent keep their defaults.
    record->extent = page->GetViewExtent(model::kViewAll);
    clipboard.views.push_back(std::move(record));
    AppendGroupClones(clipboard, page->GetViewGroups(model::kViewAll));
}

} // namespace zr
