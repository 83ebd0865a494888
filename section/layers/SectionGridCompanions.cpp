#include "section/layers/SectionGridCompanions.h"

#include <QFileInfo>

#include <memory>

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionPointPosition.h"

namespace zr::section {

namespace {

// The companion of that name and class in the grid's view, emptied of its
// features and moved to the grid's view name; else a new one added there.
// A group of that name of another type is replaced.
template <class T>
T* FindOrAdd(CSectionGrid& grid, const QString& name, int type)
{
    using namespace zr::model;
    auto* page = dynamic_cast<ZrSecBasemap*>(grid.GetOwner());
    if (!page)
        return nullptr;
    if (CBaseGroup* found = page->FindGroupInView(name, grid.GetViewId()); found && found->type == type) {
        if (T* typed = dynamic_cast<T*>(found)) {
            typed->SetViewName(grid.GetViewName());
            typed->ClearFeatures();
            return typed;
        }
    }
    auto made = std::make_unique<T>();
    made->name = name;
    made->type = type;
    made->SetCoordKind(kCoordPageUnits);
    return static_cast<T*>(page->AddGroup(name, std::move(made), grid.GetViewName(), grid.GetViewId(), false));
}

bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

zr::model::CBaseGroup* FindOrAddSectionGridCompanion(CSectionGrid& grid, const QString& name, int type)
{
    return FindOrAdd<zr::model::CBaseGroup>(grid, name, type);
}

void PlaceSectionGridLegend(CSectionGrid& grid, const zr::model::D2DBox& rect, const SectionGridCompanionStyle& style)
{
    CSectionLegend* legend = FindOrAdd<CSectionLegend>(grid, QStringLiteral("Legend"), zr::model::kGroupTypeSectionLegend);
    if (!legend)
        return;
    legend->LegendRect = rect;
    legend->OrderFixed = 0;
    if (style.firstBuild)
        legend->LabelSize = style.textSize;
    // The grid's entries run from the lowest value up; the legend lists its
    // top box first.
    legend->Colors.assign(grid.LegendColors.rbegin(), grid.LegendColors.rend());
    legend->Values.assign(grid.LegendValues.rbegin(), grid.LegendValues.rend());
    legend->Rebuild();
}

void PlaceSectionGridAxis(CSectionGrid& grid, bool horizontal, const QString* title, double tickStep,
                          const SectionGridCompanionStyle& style)
{
    CSectionAxis* axis = FindOrAdd<CSectionAxis>(grid, horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"),
                                                 zr::model::kGroupTypeSectionAxis);
    if (!axis)
        return;
    const SectionFrame& f = grid.Frame;
    axis->Frame.PlotRect = f.PlotRect;
    axis->Frame.DataXMin = f.DataXMin;
    axis->Frame.DataXMax = f.DataXMax;
    axis->Frame.ScaleX = f.ScaleX;
    if (!horizontal) {
        axis->Frame.DataYMin = f.DataYMin;
        axis->Frame.DataYMax = f.DataYMax;
        axis->Frame.ScaleY = f.ScaleY;
    }
    axis->AxisKind = horizontal ? CSectionAxis::kHorizontalAxis : CSectionAxis::kVerticalAxis;
    axis->Reversed = 0;
    if (title)
        axis->Title = *title;
    axis->AutoTicks = 1;
    axis->TickStep = tickStep;
    if (style.firstBuild)
        axis->SetFirstBuildStyle(style.textSize);
    if (!style.keepMesh)
        axis->MeshDisplay = 0;
    axis->Rebuild();
}

bool PlaceSectionGridPointLocation(CSectionGrid& grid, const zr::model::D2DBox& strip, double elevationOffset,
                                   ZrDataBase* database)
{
    CSectionPointPosition* points = FindOrAdd<CSectionPointPosition>(grid, QStringLiteral("Point Location"),
                                                                     zr::model::kGroupTypeSectionPointPosition);
    if (!points)
        return false;
    const SectionFrame& f = grid.Frame;
    points->Frame.PlotRect = strip;
    points->Frame.DataXMin = points->Frame.HorzStart = f.DataXMin;
    points->Frame.DataXMax = points->Frame.HorzEnd = f.DataXMax;
    points->Frame.ScaleX = points->Frame.HorzFactor = f.ScaleX;
    points->Frame.DataYMin = f.DataYMin;
    points->Frame.DataYMax = f.DataYMax;
    points->Frame.ScaleY = f.ScaleY;
    points->HorzLog = grid.XLog;
    points->HorzLogBase = grid.XLogBase;
    points->VertLog = grid.YLog;
    points->VertLogBase = grid.YLogBase;
    points->VertDepth = grid.YAxisType;
    points->ElevationOffset = elevationOffset;
    points->CentreX = grid.Geometry.CentreX;
    points->CentreY = grid.Geometry.CentreY;
    points->AxisAngle = grid.Geometry.AxisAngle;
    points->DistanceOffset = grid.Geometry.DistanceOffset;
    points->PointParam = grid.PointParam;
    if (database && SamePath(grid.PointParam.strDBPath, grid.DatabasePath))
        return points->Rebuild(*database);
    return points->Rebuild();
}

} // namespace zr::section
