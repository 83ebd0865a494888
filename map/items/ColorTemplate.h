#pragma once
// The colour templates and level makers live with the grids in libs/raster;
// the map items keep their names and add the reader that tells the user.
#include "libs/raster/ColorTemplate.h"

namespace zr::items {

using zr::BlueOf;
using zr::ColorRef;
using zr::GreenOf;
using zr::MakeColorRef;
using zr::MakeEqualizedLevels;
using zr::MakeLinearLevels;
using zr::MakeQuantileLevels;
using zr::RedOf;
using zr::ResizeColorList;

// Replaces `colours` by the template's colours. A file that cannot be opened
// leaves the list as it was; an unsupported header shows a message and leaves
// it empty; a header without colour rows leaves it empty. Reading stops at
// the first row that is not whole numbers.
void ReadColorTemplate(const QString& path, std::vector<ColorRef>& colours);

} // namespace zr::items
