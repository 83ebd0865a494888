/*
 * Finds or adds one named companion layer per call, keyed by its name and group type, and fills it
 * from the grid's own fields through the shared set-up helpers. The grid is the only source of
 * ranges, colours and point parameters, so these must be final before a companion is placed. When
 * the companion cannot be had, the call does nothing more. The legend and axis helpers rebuild
 * their layer themselves, while the point strip is rebuilt here.
 */
#include "section/layers/SectionGridCompanions.h"

#include <QFileInfo>


#include "libs/linedb/ZrDataBase.h"
#include "map/model/MapGroupType.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

namespace {

// An empty first path matches nothing. The absolute path texts are compared, so a relative and an
// absolute spelling of one file agree, but symbolic links are not resolved.
bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void PlaceSectionGridLegend(CSectionGrid& grid, const zr::model::D2DBox& rect, const SectionGridCompanionStyle& style)
{
    CSectionLegend* legend =
        FindOrAddSectionCompanion<CSectionLegend>(grid, QStringLiteral("Legend"), zr::model::kGroupTypeSectionLegend);
    if (!legend)
        return;
    SetUpSectionLegend(*legend, rect, style.firstBuild, style.textSize, grid.LegendColors, grid.LegendValues);
}

void PlaceSectionGridAxis(CSectionGrid& grid, bool horizontal, const QString* title, double tickStep,
                          const SectionGridCompanionStyle& style)
{
    CSectionAxis* axis = FindOrAddSectionCompanion<CSectionAxis>(
        grid, horizontal ? QStringLiteral("X Axis") : QStringLiteral("Y Axis"), zr::model::kGroupTypeSectionAxis);
    if (!axis)
        return;
    SetUpSectionAxis(*axis, grid.Frame,
                     {.horizontal = horizontal, .title = title, .tickStep = tickStep, .firstBuild = style.firstBuild,
                      .textSize = style.textSize, .keepMesh = style.keepMesh});
}

bool PlaceSectionGridPointLocation(CSectionGrid& grid, const zr::model::D2DBox& strip, double elevationOffset,
                                   ZrDataBase* database)
{
    CSectionPointPosition* points = FindOrAddSectionCompanion<CSectionPointPosition>(
        grid, QStringLiteral("Point Location"), zr::model::kGroupTypeSectionPointPosition);
    if (!points)
        return false;
    SectionPointSetup setup;
    setup.strip = strip;
    setup.xLog = grid.XLog;
    setup.xLogBase = grid.XLogBase;
    setup.yLog = grid.YLog;
    setup.yLogBase = grid.YLogBase;
    setup.yAxisType = grid.YAxisType;
    setup.elevationOffset = elevationOffset;
    // This only fills in fields. One of the Rebuild calls below has to follow it, or the markers
    // would still reflect the earlier settings.
    SetUpSectionPointLocation(*points, grid.Frame, grid.Geometry, grid.PointParam, setup);
    // The passed database may stand in for the one the parameters name only when both are the same
    // file.
    if (database && SamePath(grid.PointParam.strDBPath, grid.DatabasePath))
        return points->Rebuild(*database);
    return points->Rebuild();
}

} // namespace zr::section
