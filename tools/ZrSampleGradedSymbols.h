#pragma once
// The total field of the sample survey as colour-graded, scaled symbols on
// its plan map: six grades from blue to red and sizes growing with the
// field, at every 200 m of every line (the stations' own spacing would pile
// the symbols into bands at the sheet's scale).
#include <QString>

class ZrDataBase;

namespace zr {

namespace mapdlg {
class MapLayerBuild;
}

// Adds the layer through `builder` as "Color Grading Scale Symbols" adds it.
// False, with `error`, when the survey holds no total field or the layer
// cannot be built.
bool AddSampleGradedSymbols(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, QString& error);

} // namespace zr
