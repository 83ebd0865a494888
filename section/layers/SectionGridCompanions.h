#pragma once
// The layers a section grid build places beside the grid in its view: the
// colour legend ("Legend"), the two axes ("Y Axis", "X Axis") and the
// point-location strip ("Point Location"). One function per companion, so
// that the grid's own choices for each are made here and nowhere else.
#include <QString>

#include "map/model/Geometry.h"

class ZrDataBase;

namespace zr::section {

class CSectionGrid;

struct SectionGridCompanionStyle {
    // Text height of labels and titles.
    double textSize = 2.5;
    // A first build also sets the companions' styles; a rebuild keeps them.
    bool firstBuild = false;
    // True: the axes' mesh display is left as it is (a build from a grid
    // file); false: it is switched off.
    bool keepMesh = false;
};

// "Legend": the grid's legend colours and values (reversed) in rect.
void PlaceSectionGridLegend(CSectionGrid& grid, const zr::model::D2DBox& rect, const SectionGridCompanionStyle& style);
// "X Axis" (horizontal) or "Y Axis" over the grid's plot rectangle and
// ranges with the given tick step. A null title keeps the axis's own.
void PlaceSectionGridAxis(CSectionGrid& grid, bool horizontal, const QString* title, double tickStep,
                          const SectionGridCompanionStyle& style);
// "Point Location": the grid's point parameters over strip, the deepest
// level as the elevation offset. The markers are read from `database` when
// given (the database the grid was built from, when the parameters name
// it), else from the open database the parameters name. False when the
// markers could not be made (the strip is then empty).
bool PlaceSectionGridPointLocation(CSectionGrid& grid, const zr::model::D2DBox& strip, double elevationOffset,
                                   ZrDataBase* database = nullptr);

} // namespace zr::section
