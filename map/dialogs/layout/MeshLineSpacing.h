#pragma once
// The automatic spacings of a reference grid: about three centimetres of
// paper between plane mesh lines, and at most ten meridians or parallels
// across the page's longitude or latitude range. The mesh-line dialogs show
// them where the settings hold -1 ("choose for me").
namespace zr::model {
class ZrBase;
}

namespace zr::layout {

// `length` (map units) rounded down to a multiple of half its leading power
// of ten: 37000 -> 35000, 4.2 -> 4.0. Lengths up to 1 (and anything not a
// finite number) come back as they are.
double RoundedMeshInterval(double length);
// The plane spacing for `page`: three page centimetres in map units,
// rounded as above.
double CalcDefaultMeshInterval(const model::ZrBase& page);

// The graticule step in degrees for a range `range` degrees wide: the
// smallest "nice" step (1, 2, 2.5 or 5 times a power of ten) that puts at
// most ten lines across it. A range that is zero, negative or not a finite
// number gives 1 degree.
double GraticuleInterval(double range);
// The longitude and latitude steps for `page`: from the width and height of
// its data range; 1 degree when the page's range is not geographic.
double CalcDefaultLonInterval(const model::ZrBase& page);
double CalcDefaultLatInterval(const model::ZrBase& page);

} // namespace zr::layout
