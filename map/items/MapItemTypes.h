#pragma once
// Registration of the map-item group classes with the model's type table.

namespace zr::items {

// Registers every map-item group class (contour layer, surround items,
// legends, text items, line paths, postings) with the model's type table.
// Call once at start-up, before a map is read; calling it again does nothing.
void RegisterMapItemGroupTypes();

} // namespace zr::items
