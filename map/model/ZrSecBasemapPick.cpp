// Turning page positions into objects of a section page: the view, group or
// line section under the pointer, what a dragged rectangle touches, and the
// linked cursor across the sections and plan views of the page. The section
// view calls these on every pointer move, so they walk the view array or the
// group map once, read the groups' cached extents and allocate nothing
// beyond their output.
#include "ZrSecBasemap.h"

#include "CBaseGroup.h"
#include "Geometry.h"
#include "MapGroupType.h"
#include "PageGroupSupport.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zr::model {

namespace {

bool StrictlyInside(const D2DBox& b, const D2DPoint& p)
{
    return b.xmin < p.x && p.x < b.xmax && b.ymin < p.y && p.y < b.ymax;
}

double Area(const D2DBox& b)
{
    return (b.ymax - b.ymin) * (b.xmax - b.xmin);
}

bool Within(double v, double lo, double hi)
{
    return lo <= v && v <= hi;
}

// B touches R when one of B's x edges and one of its y edges fall inside R
// (borders count). A B that covers R without an edge inside does not touch it:
// a drag inside a large view selects what lies in the drag, not the view.
bool Touches(const D2DBox& r, const D2DBox& b)
{
    return (Within(b.xmin, r.xmin, r.xmax) || Within(b.xmax, r.xmin, r.xmax)) &&
           (Within(b.ymin, r.ymin, r.ymax) || Within(b.ymax, r.ymin, r.ymax));
}

// The group as a line section (types 24, 32, 33, 51 carrying a section
// frame); null for any other group. The type test keeps the cast off the
// many small layers of a page.
ZrLineSectionLayer* AsLineSection(CBaseGroup* g)
{
    switch (g->type) {
    case kGroupTypeSectionCDI:
    case kGroupTypeSectionGrid:
    case kGroupTypeSectionLine:
    case kGroupTypeSectionNull:
        return dynamic_cast<ZrLineSectionLayer*>(g);
    default:
        return nullptr;
    }
}

// The first visible line section in key order whose map extent strictly
// contains point (the views are not asked: the cursor follows what is drawn).
CBaseGroup* FirstSectionUnder(const ZrBase::GroupMap& groups, const D2DPoint& point, ZrLineSectionLayer** section)
{
    for (const auto& [key, g] : groups) {
        if (!g || !g->visible)
            continue;
        ZrLineSectionLayer* s = AsLineSection(g.get());
        if (!s)
            continue;
        const D2DBox* e = g->GetMapExtent();
        if (e && !e->IsEmpty() && StrictlyInside(*e, point)) {
            *section = s;
            return g.get();
        }
    }
    return nullptr;
}

ZrSecBasemap::DatabaseLookup& InstalledDatabaseLookup()
{
    static ZrSecBasemap::DatabaseLookup lookup;
    return lookup;
}

bool IsMissing(double v)
{
    return v == ZR_NULL_VALUE || !std::isfinite(v);
}

// The first n in [0, count - 2] with value(n) <= s < value(n + 1) (rising)
// or value(n + 1) <= s < value(n) (falling); -1 when none. Pairs with a
// missing sample bracket nothing (the null value is a large number that would
// otherwise close a bracket). Read in blocks so that a long channel is never
// copied whole.
int FindBracket(const ZrChannel& channel, double s)
{
    const int count = channel.GetChannelPointCount();
    if (count < 2)
        return -1;
    constexpr int kBlock = 512;
    double buf[kBlock + 1];
    int first = 0;
    while (first < count - 1) {
        // Each block overlaps the next by one sample, so every pair is seen.
        const int n = std::min(kBlock + 1, count - first);
        if (channel.GetValueRange(first, n, buf) != n)
            return -1;
        for (int i = 0; i + 1 < n; ++i) {
            const double a = buf[i];
            const double b = buf[i + 1];
            if (IsMissing(a) || IsMissing(b))
                continue;
            if ((a <= s && s < b) || (b <= s && s < a))
                return first + i;
        }
        first += n - 1;
    }
    return -1;
}

// The survey position (x, y) of horizontal position s on the section's line;
// false when the database is not open or a channel or sample is missing.
bool SurveyPosition(const ZrLineSectionLayer& section, double s, double& x, double& y)
{
    ZrDataBase* db = ZrSecBasemap::FindOpenDatabase(section.SectionDatabasePath());
    if (!db)
        return false;
    const int yIndex = db->GetYIndex();
    if (yIndex < 0)
        return false;
    ZrLine* line = db->GetLine(section.SectionLineIndex());
    if (!line)
        return false;

    int n = -1;
    const int horizontal = section.SectionHorizontalChannel();
    if (horizontal == -1) {
        // Drawn against the point index: the point the position falls in.
        const ZrChannel* xc = line->GetChannel(db->GetXIndex());
        if (!xc || !std::isfinite(s))
            return false;
        const double t = std::trunc(s);
        if (t < 0.0 || t >= static_cast<double>(line->GetPointCount()))
            return false;
        n = static_cast<int>(t);
        x = xc->GetValue(n);
    } else {
        const ZrChannel* hc = line->GetChannel(horizontal);
        if (!hc)
            return false;
        n = FindBracket(*hc, s);
        if (n < 0)
            return false;
        x = s;
    }
    const ZrChannel* yc = line->GetChannel(yIndex);
    if (!yc || n >= yc->GetChannelPointCount())
        return false;
    y = yc->GetValue(n);
    return !IsMissing(x) && !IsMissing(y);
}

} // namespace

int ZrSecBasemap::PickViewAt(const D2DPoint& point) const
{
    const ParentName* best = nullptr;
    double bestArea = 0.0;
    for (const ParentName& v : m_views) {
        if (v.nKind == kViewKindItem || v.nParentId != -1 || !v.bVisible || v.rcView.IsEmpty() ||
            !StrictlyInside(v.rcView, point))
            continue;
        // Stacked views of equal size: the later one is drawn on top.
        const double area = Area(v.rcView);
        if (!best || bestArea >= area) {
            best = &v;
            bestArea = area;
        }
    }
    return best ? best->nId : -1;
}

CBaseGroup* ZrSecBasemap::PickGroupAt(const D2DPoint& point, CBaseGroup* preferred)
{
    // The plan page's rule, with this page's visibility (a group of a hidden
    // view is not there to be clicked).
    return PickSmallestGroupAt(m_groups, point, preferred, [this](const CBaseGroup* g) { return IsGroupShown(g); });
}

CBaseGroup* ZrSecBasemap::PickLineSectionAt(const D2DPoint& point)
{
    CBaseGroup* best = nullptr;
    double bestArea = 0.0;
    for (const auto& [key, g] : m_groups) {
        if (!g || !g->visible || !AsLineSection(g.get()))
            continue;
        D2DBox e;
        g->GetDataExtent(&e);
        if (e.IsEmpty() || !StrictlyInside(e, point) || !IsGroupShown(g.get()))
            continue;
        const double area = Area(e);
        if (!best || area < bestArea) {
            best = g.get();
            bestArea = area;
        }
    }
    return best;
}

void ZrSecBasemap::GetViewsTouchingRect(const D2DBox& rect, int viewId, std::vector<int>& ids) const
{
    ids.clear();
    if (viewId != -1) {
        const ParentName* v = GetViewById(viewId);
        if (v && !v->rcView.IsEmpty() && Touches(rect, v->rcView))
            ids.push_back(viewId);
    }
    // The first record is the main view: the paper is never dragged.
    for (size_t i = 1; i < m_views.size(); ++i) {
        const ParentName& v = m_views[i];
        if (v.nKind == kViewKindItem || v.rcView.IsEmpty() || v.nId == viewId || v.nParentId != -1)
            continue;
        if (Touches(rect, v.rcView))
            ids.push_back(v.nId);
    }
}

void ZrSecBasemap::GetGroupsTouchingRect(const D2DBox& rect, CBaseGroup* first, std::vector<CBaseGroup*>& groups)
{
    groups.clear();
    if (first) {
        const D2DBox* e = first->GetMapExtent();
        if (e && !e->IsEmpty() && Touches(rect, *e))
            groups.push_back(first);
    }
    for (const auto& [key, g] : m_groups) {
        if (!g || g.get() == first)
            continue;
        const D2DBox* e = g->GetMapExtent();
        if (e && !e->IsEmpty() && Touches(rect, *e))
            groups.push_back(g.get());
    }
}

void ZrSecBasemap::MapPointToSections(const D2DPoint& point, std::vector<D2DPoint>& points)
{
    points.clear();
    ZrLineSectionLayer* found = nullptr;
    if (!FirstSectionUnder(m_groups, point, &found))
        return;
    const D2DPoint sv = found->PageToSection(point.x, point.y);
    for (const auto& [key, g] : m_groups) {
        if (!g || !g->visible)
            continue;
        const ZrLineSectionLayer* s = AsLineSection(g.get());
        if (!s)
            continue;
        const D2DPoint p = s->SectionToPage(sv.x, sv.y);
        if (s->PtInFrame(p.x, p.y))
            points.push_back(p);
    }
}

void ZrSecBasemap::MapPointToMapViews(const D2DPoint& point, std::vector<D2DPoint>& points)
{
    points.clear();
    // Most pages have no plan view: leave before reading anything.
    bool anyPlan = false;
    for (const ParentName& v : m_views) {
        if (v.nParentId == -1 && v.nKind == kViewKindPlan) {
            anyPlan = true;
            break;
        }
    }
    if (!anyPlan)
        return;

    ZrLineSectionLayer* section = nullptr;
    if (!FirstSectionUnder(m_groups, point, &section))
        return;
    const double s = section->PageToSection(point.x, point.y).x;
    double x = 0.0;
    double y = 0.0;
    if (!SurveyPosition(*section, s, x, y))
        return;

    std::vector<int> top;
    GetChildViews(-1, top);
    for (int id : top) {
        const ParentName* v = GetViewById(id);
        if (!v || v->nKind != kViewKindPlan)
            continue;
        const D2DBox& d = v->rcExtra;
        const D2DBox& p = v->rcView;
        // A flat data range or rectangle has no scale to map through.
        if (d.IsEmpty() || p.IsEmpty() || d.xmax == d.xmin || d.ymax == d.ymin || p.xmax == p.xmin ||
            p.ymax == p.ymin)
            continue;
        if (!(d.xmin <= x && x <= d.xmax && d.ymin <= y && y <= d.ymax))
            continue;
        // Page y grows downward: the data's top edge is the view's top.
        points.emplace_back((x - d.xmin) / ((d.xmax - d.xmin) / (p.xmax - p.xmin)) + p.xmin,
                            (d.ymax - y) / ((d.ymax - d.ymin) / (p.ymax - p.ymin)) + p.ymin);
    }
}

void ZrSecBasemap::SetDatabaseLookup(DatabaseLookup lookup)
{
    InstalledDatabaseLookup() = std::move(lookup);
}

ZrDataBase* ZrSecBasemap::FindOpenDatabase(const QString& path)
{
    const DatabaseLookup& lookup = InstalledDatabaseLookup();
    return lookup ? lookup(path) : nullptr;
}

} // namespace zr::model
