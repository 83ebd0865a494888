#pragma once
// Rules of selecting and resizing layers that plan and section views share.
namespace zr::model {
class CBaseGroup;
} // namespace zr::model

namespace zr {

// A grid layer in data coordinates that shows a grid file (or nothing)
// keeps its size: its nodes are tied to their coordinates. A picture image
// may be resized.
bool MapIsFixedSizeGrid(model::CBaseGroup* group);

} // namespace zr
