// Making groups from type codes and copying them: the factories over the
// registry of MapGroupType.cpp.
#include "MapGroupType.h"

#include "CBaseGroup.h"
#include "Feature.h"
#include "MapDrawContext.h"
#include "ZrBase.h"

#include "platform/text/ZrLanguage.h"

namespace zr::model {

namespace group_clone_detail {

// The page position of a map point, as the context maps it.
D2DPoint ToPage(const MapDrawContext& ctx, double x, double y)
{
    return ctx.MapToPage(D2DPoint(x, y));
}

void ConvertPolyline(const MapDrawContext& ctx, D2Polyline& line)
{
    const int count = line.GetCount();
    for (int i = 0; i < count; ++i) {
        D2DPoint* p = line.GetPoint(i);
        const D2DPoint q = ToPage(ctx, p->x, p->y);
        p->x = q.x;
        p->y = q.y;
    }
    line.MarkDirty();
}

// Features to page units: positions and vertices through the map transform
// (z and m stay), the page-units flag set, the boxes left to be measured
// again, a point's drawing half size the page size of its symbol.
void ConvertFeaturesToPage(CBaseGroup& group, const MapDrawContext& ctx)
{
    for (int i = 0; i < group.GetAnnoteCount(); ++i) {
        D2AnnoteFeature* a = group.GetAnnote(i);
        const D2DPoint q = ToPage(ctx, a->x, a->y);
        a->x = q.x;
        a->y = q.y;
        a->pageUnits = true;
        a->ResetBoundRect();
    }
    for (int i = 0; i < group.GetPointCount(); ++i) {
        D2PointFeature* p = group.GetPoint(i);
        const D2DPoint q = ToPage(ctx, p->x, p->y);
        p->SetPoint(q.x, q.y);
        p->pageUnits = true;
        p->halfSize = p->size / 20.0f;
        p->ResetBoundRect();
    }
    for (int i = 0; i < group.GetCurveCount(); ++i) {
        D2CurveFeature* c = group.GetCurve(i);
        for (int k = 0; k < c->GetPartCount(); ++k)
            if (D2Polyline* part = c->GetPart(k))
                ConvertPolyline(ctx, *part);
        c->pageUnits = true;
        c->ResetBoundRect();
    }
    for (int i = 0; i < group.GetPolygonCount(); ++i) {
        D2PolygonFeature* g = group.GetPolygon(i);
        for (int k = 0; k < g->GetPartCount(); ++k)
            if (D2Polyline* ring = g->GetPart(k))
                ConvertPolyline(ctx, *ring);
        g->pageUnits = true;
        g->ResetBoundRect();
    }
    group.FeaturesChanged();
}

} // namespace group_clone_detail

std::unique_ptr<CBaseGroup> CreateGroupForType(int code, QString* message)
{
    if (const MapGroupClass* cls = FindMapGroupClass(code)) {
        if (std::unique_ptr<CBaseGroup> group = cls->create())
            return group;
    } else if (!FindMapGroupTypeInfo(code)) {
        // Unlisted codes have always stood for the plain group.
        return std::make_unique<CBaseGroup>();
    }
    if (message) {
        const QString name = MapGroupTypeName(code);
        *message = zr::IsEnglish()
            ? QStringLiteral("The map holds a layer of type %1 (%2), which this version of the program cannot read.")
                  .arg(code)
                  .arg(name)
            : QStringLiteral("地图中含有类型为%1（%2）的图层，本版本程序无法读取。").arg(code).arg(name);
    }
    return nullptr;
}

std::unique_ptr<CBaseGroup> CloneGroup(const CBaseGroup* source)
{
    if (!source)
        return nullptr;
    if (const MapGroupClass* cls = FindMapGroupClass(source->type)) {
        if (std::unique_ptr<CBaseGroup> clone = cls->create()) {
            cls->copy(*clone, *source);
            return clone;
        }
    }
    // No class of its own here: the shared part is all that can be copied,
    // and the copy says so by its code 0 rather than claim fields it lacks.
    auto clone = std::make_unique<CBaseGroup>();
    clone->Copy(source);
    return clone;
}

std::unique_ptr<CBaseGroup> CloneGroupToPage(const CBaseGroup* source)
{
    using namespace group_clone_detail;
    if (!source || !source->GetOwner())
        return nullptr;
    const MapDrawContext* ctx = source->GetOwner()->GetDrawContext();
    if (!ctx)
        return nullptr;
    std::unique_ptr<CBaseGroup> clone = CloneGroup(source);
    if (!clone || clone->GetCoordKind() != kCoordData)
        return clone;

    if (const MapGroupClass* cls = FindMapGroupClass(clone->type); cls && cls->toPage)
        cls->toPage(*clone, *ctx);

    // Page y grows downward: the map's upper-left corner becomes the page
    // extent's minimum, so the extent stays ordered.
    const D2DBox data = clone->CachedDataExtent();
    if (!data.IsEmpty()) {
        const D2DPoint a = ToPage(*ctx, data.xmin, data.ymax);
        const D2DPoint b = ToPage(*ctx, data.xmax, data.ymin);
        clone->SetDataExtent(D2DBox(a.x, b.x, a.y, b.y));
    }
    clone->SetCoordKind(kCoordPageUnits);
    ConvertFeaturesToPage(*clone, *ctx);
    return clone;
}

} // namespace zr::model
