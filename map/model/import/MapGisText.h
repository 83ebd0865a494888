#pragma once
// MapGIS plain-text exports (point, line and area files) read into map
// layers, with the colour numbers of the program's palette.
#include <QString>
#include <QStringList>

#include <memory>

#include "map/model/Geometry.h"

namespace zr::model {
class CBaseGroup;
class ZrBase;
}

namespace zr::mapimport {

// The comma split of the MapGIS and label files: the text before each comma
// is a field as it stands; the rest after a comma is trimmed, and an empty
// rest ends the list. A line without a comma is one untrimmed field.
QStringList SplitCommaFields(const QString& line);

// The extent of every vertex of the file; empty when it cannot be read, its
// tag is unknown or it holds no vertex.
model::D2DBox GetWmapFileExtent(const QString& path);

// The file's features as a new layer for `map` (widths brought to its page by
// the map's y scale); null when the file cannot be opened or is damaged
// (then a message names the file and line).
std::unique_ptr<model::CBaseGroup> ReadWmapTextFile(const model::ZrBase& map, const QString& path);

} // namespace zr::mapimport
