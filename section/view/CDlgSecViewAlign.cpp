// Lining up, sizing and stacking the layers or views of the multiple
// selection. Entry 0 of a selection is the reference the others follow; each
// command changes the page inside one edit scope and leaves one undo record
// for the layers and one for the views it changed.
#include "section/view/CDlgSecView.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "platform/ui/ZrCommandTarget.h"
#include "section/view/CSecDoc.h"

#include <QWidget>

#include <unordered_set>
#include <vector>

namespace zr {

namespace {

enum class AlignFamily { Move, Size, ArrangeVertical, ArrangeHorizontal };

AlignFamily FamilyOf(int id)
{
    switch (id) {
    case CDlgSecView::kCmdUniformWidth:
    case CDlgSecView::kCmdUniformHeight:
    case CDlgSecView::kCmdUniformSize:
        return AlignFamily::Size;
    case CDlgSecView::kCmdArrangeVertical:
        return AlignFamily::ArrangeVertical;
    case CDlgSecView::kCmdArrangeHorizontal:
        return AlignFamily::ArrangeHorizontal;
    default:
        return AlignFamily::Move;
    }
}

bool IsAlignCommand(int id)
{
    switch (id) {
    case CDlgSecView::kCmdAlignLeft:
    case CDlgSecView::kCmdAlignRight:
    case CDlgSecView::kCmdAlignColumnCenter:
    case CDlgSecView::kCmdAlignTop:
    case CDlgSecView::kCmdAlignRowCenter:
    case CDlgSecView::kCmdAlignBottom:
    case CDlgSecView::kCmdUniformWidth:
    case CDlgSecView::kCmdUniformHeight:
    case CDlgSecView::kCmdUniformSize:
    case CDlgSecView::kCmdArrangeVertical:
    case CDlgSecView::kCmdArrangeHorizontal:
        return true;
    default:
        return false;
    }
}

// The offset of the move family for an object at e against the reference r.
model::D2DPoint AlignOffset(int id, const model::D2DBox& r, const model::D2DBox& e)
{
    switch (id) {
    case CDlgSecView::kCmdAlignLeft:
        return {r.xmin - e.xmin, 0.0};
    case CDlgSecView::kCmdAlignColumnCenter:
        return {(r.xmin + r.xmax) / 2 - (e.xmin + e.xmax) / 2, 0.0};
    case CDlgSecView::kCmdAlignRight:
        return {r.xmax - e.xmax, 0.0};
    case CDlgSecView::kCmdAlignTop:
        return {0.0, r.ymin - e.ymin};
    case CDlgSecView::kCmdAlignRowCenter:
        return {0.0, (r.ymin + r.ymax) / 2 - (e.ymin + e.ymax) / 2};
    case CDlgSecView::kCmdAlignBottom:
        return {0.0, r.ymax - e.ymax};
    default:
        return {0.0, 0.0};
    }
}

// The size family keeps the left and top edges.
model::D2DBox UniformSize(int id, const model::D2DBox& r, model::D2DBox e)
{
    if (id != CDlgSecView::kCmdUniformHeight)
        e.xmax = e.xmin + (r.xmax - r.xmin);
    if (id != CDlgSecView::kCmdUniformWidth)
        e.ymax = e.ymin + (r.ymax - r.ymin);
    return e;
}

// Walks the objects after the reference and gives each its offset; `prev`
// is the edge the arrangements stack against (the top edge upward, the
// right edge to the right), updated with each moved object.
struct ArrangeWalk {
    int id;
    model::D2DBox ref;
    double prev;
    bool views;

    explicit ArrangeWalk(int cmd, const model::D2DBox& r, bool forViews)
        : id(cmd), ref(r), prev(FamilyOf(cmd) == AlignFamily::ArrangeVertical ? r.ymin : r.xmax), views(forViews)
    {
    }

    model::D2DPoint Next(const model::D2DBox& e)
    {
        switch (FamilyOf(id)) {
        case AlignFamily::ArrangeVertical: {
            const model::D2DPoint o{ref.xmin - e.xmin, prev - e.ymax};
            prev = e.ymin + o.y;
            return o;
        }
        case AlignFamily::ArrangeHorizontal: {
            // Layers are only bottom-aligned; views go side by side.
            if (!views)
                return {0.0, ref.ymax - e.ymax};
            const model::D2DPoint o{prev - e.xmin, ref.ymax - e.ymax};
            prev = e.xmax + o.x;
            return o;
        }
        default:
            return AlignOffset(id, ref, e);
        }
    }
};

} // namespace

bool CDlgSecView::AlignUpdateCommand(int id, ZrCommandState& state) const
{
    if (id == kCmdSelectLayers || id == kCmdSelectViews) {
        state.checkable = true;
        state.checked = MouseMode() == (id == kCmdSelectLayers ? secmode::kSelectLayers : secmode::kSelectViews);
        state.enabled = GetSectionMap() != nullptr;
        return true;
    }
    if (!IsAlignCommand(id))
        return false;
    state.enabled = IsMultiSelect() && (m_selectedGroups.size() >= 2 || m_selectedViews.size() >= 2);
    return true;
}

bool CDlgSecView::AlignCommand(int id)
{
    if (id == kCmdSelectLayers || id == kCmdSelectViews) {
        const int mode = id == kCmdSelectLayers ? secmode::kSelectLayers : secmode::kSelectViews;
        SetMouseMode(MouseMode() == mode ? secmode::kPlain : mode);
        return true;
    }
    if (!IsAlignCommand(id))
        return false;
    CSecDoc* doc = GetSecDoc();
    model::ZrSecBasemap* page = GetSectionMap();
    model::CSecHTYStack* history = GetHistory();
    if (!doc || !page || !history)
        return true;

    // Layers deleted since they were selected leave the selection; views
    // whose ids no longer name a view are passed over.
    std::unordered_set<const model::CBaseGroup*> live;
    for (const auto& [key, g] : page->Groups())
        live.insert(g.get());
    std::erase_if(m_selectedGroups, [&](const model::CBaseGroup* g) { return !live.count(g); });
    std::vector<int> viewIds;
    for (int v : m_selectedViews)
        if (page->GetViewById(v))
            viewIds.push_back(v);

    const AlignFamily family = FamilyOf(id);
    bool changed = false;
    MapEditScope scope(doc);

    // ---- layers ----
    const model::D2DBox* refExtent = m_selectedGroups.empty() ? nullptr : m_selectedGroups.front()->GetMapExtent();
    if (refExtent && !refExtent->IsEmpty()) {
        const model::D2DBox ref = *refExtent;
        std::vector<model::CBaseGroup*> layers;
        std::vector<model::D2DPoint> offsets;
        std::vector<model::D2DBox> olds;
        ArrangeWalk walk(id, ref, false);
        for (std::size_t i = 1; i < m_selectedGroups.size(); ++i) {
            model::CBaseGroup* g = m_selectedGroups[i];
            const model::D2DBox* e = g->GetMapExtent();
            if (!e || e->IsEmpty())
                continue;
            const model::D2DBox extent = *e;
            layers.push_back(g);
            if (family == AlignFamily::Size) {
                olds.push_back(extent);
                g->FitToRect(UniformSize(id, ref, extent));
            } else {
                const model::D2DPoint o = walk.Next(extent);
                // Aligned whether or not the layer may be dragged.
                g->Offset(o.x, o.y, true);
                offsets.push_back(o);
            }
        }
        if (!layers.empty()) {
            if (family == AlignFamily::Size)
                history->RecordResizeGroups(layers, olds);
            else
                history->RecordMoveGroups(layers, offsets);
            changed = true;
        }
    }

    // ---- views ----
    if (!viewIds.empty()) {
        const model::D2DBox ref = page->GetViewById(viewIds.front())->rcView;
        std::vector<int> ids;
        std::vector<model::D2DPoint> offsets;
        std::vector<model::D2DBox> olds;
        ArrangeWalk walk(id, ref, true);
        for (std::size_t i = 0; i < viewIds.size(); ++i) {
            const model::ParentName* v = page->GetViewById(viewIds[i]);
            if (!v)
                continue;
            const model::D2DBox rect = v->rcView;
            if (family == AlignFamily::Size) {
                // The reference keeps its size and is not recorded.
                if (i == 0)
                    continue;
                ids.push_back(viewIds[i]);
                olds.push_back(rect);
                page->SetViewRect(viewIds[i], UniformSize(id, ref, rect));
            } else {
                // The reference is recorded with no offset.
                const model::D2DPoint o = i == 0 ? model::D2DPoint(0.0, 0.0) : walk.Next(rect);
                if (i != 0)
                    page->OffsetView(viewIds[i], o.x, o.y);
                ids.push_back(viewIds[i]);
                offsets.push_back(o);
            }
        }
        if (!ids.empty()) {
            if (family == AlignFamily::Size)
                history->RecordResizeViews(ids, olds);
            else
                history->RecordMoveViews(ids, offsets);
            changed = true;
        }
    }

    if (changed)
        doc->SetModifiedFlag(true);
    m_viewport->update();
    return true;
}

} // namespace zr
