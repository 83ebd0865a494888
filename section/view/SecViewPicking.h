#pragma once
// What the section view asks the page about positions: the view or layer
// under a point, the views and layers a dragged rectangle touches and the
// points the linked cursor marks. The page answers with its own picking
// functions; a page class without them (an older model) gets the plain
// answers below, so the view builds either way.
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"

#include <memory>
#include <vector>

namespace zr::secpick {

inline bool StrictlyInside(const model::D2DBox& b, const model::D2DPoint& p)
{
    return !b.IsEmpty() && b.xmin < p.x && p.x < b.xmax && b.ymin < p.y && p.y < b.ymax;
}

inline bool Touches(const model::D2DBox& r, const model::D2DBox& b)
{
    const bool x = (r.xmin <= b.xmin && b.xmin <= r.xmax) || (r.xmin <= b.xmax && b.xmax <= r.xmax);
    const bool y = (r.ymin <= b.ymin && b.ymin <= r.ymax) || (r.ymin <= b.ymax && b.ymax <= r.ymax);
    return x && y;
}

// The top-level view under p (not an item view); -1 when none.
template <typename Page>
int ViewAt(Page& page, const model::D2DPoint& p)
{
    if constexpr (requires { page.PickViewAt(p); }) {
        return page.PickViewAt(p);
    } else {
        int best = -1;
        double bestArea = 0.0;
        for (const model::ParentName& v : page.Views()) {
            if (v.nKind == model::kViewKindItem || v.nParentId != -1 || !v.bVisible || !StrictlyInside(v.rcView, p))
                continue;
            const double area = (v.rcView.ymax - v.rcView.ymin) * (v.rcView.xmax - v.rcView.xmin);
            if (best == -1 || bestArea >= area) {
                best = v.nId;
                bestArea = area;
            }
        }
        return best;
    }
}

// The layer under p, preferring `preferred`; null when none.
template <typename Page>
model::CBaseGroup* GroupAt(Page& page, const model::D2DPoint& p, model::CBaseGroup* preferred)
{
    if constexpr (requires { page.PickGroupAt(p, preferred); }) {
        return page.PickGroupAt(p, preferred);
    } else {
        const auto shownAround = [&](model::CBaseGroup* g) {
            if (!g || !page.IsGroupShown(g))
                return false;
            const model::D2DBox* e = g->GetMapExtent();
            return e && StrictlyInside(*e, p);
        };
        if (shownAround(preferred))
            return preferred;
        model::CBaseGroup* best = nullptr;
        double bestArea = 0.0;
        for (const auto& [key, g] : page.Groups()) {
            if (!shownAround(g.get()))
                continue;
            const model::D2DBox* e = g->GetMapExtent();
            const double area = (e->ymax - e->ymin) * (e->xmax - e->xmin);
            if (!best || area < bestArea) {
                best = g.get();
                bestArea = area;
            }
        }
        return best;
    }
}

// The top-level views a page rectangle touches, `first` leading.
template <typename Page>
void ViewsTouching(Page& page, const model::D2DBox& r, int first, std::vector<int>& out)
{
    if constexpr (requires { page.GetViewsTouchingRect(r, first, out); }) {
        page.GetViewsTouchingRect(r, first, out);
    } else {
        out.clear();
        if (const model::ParentName* v = first != -1 ? page.GetViewById(first) : nullptr)
            if (!v->rcView.IsEmpty() && Touches(r, v->rcView))
                out.push_back(first);
        const std::vector<model::ParentName>& views = page.Views();
        for (std::size_t i = 1; i < views.size(); ++i) {
            const model::ParentName& v = views[i];
            if (v.nKind == model::kViewKindItem || v.rcView.IsEmpty() || v.nId == first || v.nParentId != -1)
                continue;
            if (Touches(r, v.rcView))
                out.push_back(v.nId);
        }
    }
}

// The layers a page rectangle touches, `first` leading.
template <typename Page>
void GroupsTouching(Page& page, const model::D2DBox& r, model::CBaseGroup* first, std::vector<model::CBaseGroup*>& out)
{
    if constexpr (requires { page.GetGroupsTouchingRect(r, first, out); }) {
        page.GetGroupsTouchingRect(r, first, out);
    } else {
        out.clear();
        const auto touching = [&](model::CBaseGroup* g) {
            const model::D2DBox* e = g ? g->GetMapExtent() : nullptr;
            return e && !e->IsEmpty() && Touches(r, *e);
        };
        if (touching(first))
            out.push_back(first);
        for (const auto& [key, g] : page.Groups())
            if (g.get() != first && touching(g.get()))
                out.push_back(g.get());
    }
}

// The points the linked cursor marks for page point p: on the sections,
// then on the plan views.
template <typename Page>
void LinkedPoints(Page& page, const model::D2DPoint& p, std::vector<model::D2DPoint>& out)
{
    out.clear();
    std::vector<model::D2DPoint> part;
    if constexpr (requires { page.MapPointToSections(p, part); }) {
        page.MapPointToSections(p, part);
        out.insert(out.end(), part.begin(), part.end());
    }
    if constexpr (requires { page.MapPointToMapViews(p, part); }) {
        part.clear();
        page.MapPointToMapViews(p, part);
        out.insert(out.end(), part.begin(), part.end());
    }
}

} // namespace zr::secpick
