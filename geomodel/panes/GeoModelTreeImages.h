#pragma once
// The model tree's twelve item images (16 x 16), drawn once: plans root,
// plan, sections root, section, pictures, grids, vectors, strata data,
// stratum, occurrences, feature points, 3-D layers. The library picks one
// per item (kTreeImageRole).
#include <QIcon>

namespace zr::geomodel {

inline constexpr int kGeoTreeImageCount = 12;

// The image of index 0..11; a null icon for any other index.
QIcon GeoModelTreeImage(int index);

} // namespace zr::geomodel
