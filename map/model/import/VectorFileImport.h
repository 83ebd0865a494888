#pragma once
// One vector data source that GDAL/OGR opens (DXF drawings, shapefiles,
// MapInfo TAB and MIF files) read into one map layer of points, curves,
// polygons and annotations in map coordinates, styled from each feature's
// OGR style string. Annotation sizes stay in map units; the import commands
// bring them to the page.
#include <QString>

#include <memory>

namespace zr::model {
class CBaseGroup;
}

namespace zr::mapimport {

// The new layer, or null when the file gives none; the reason (a file that
// cannot be opened, several layers, no layer) has been shown through the
// map items' message handler. A file whose features all lack a geometry
// gives null without a message.
std::unique_ptr<model::CBaseGroup> ImportVectorFile(const QString& path);

} // namespace zr::mapimport
