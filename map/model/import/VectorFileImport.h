#pragma once
// One vector data source that GDAL/OGR opens (DXF drawings, shapefiles,
// MapInfo TAB and MIF files) read into one map layer of points, curves,
// polygons and annotations in map coordinates, styled from each feature's
// OGR style string. Annotation sizes stay in map units; the import commands
// bring them to the page.
//
// Geometries are read flat (Z and M dropped): a multi-line string becomes one
// curve with a part per member, a multipoint one point (or label) per member,
// a multipolygon one polygon per member, and curved geometries their linear
// form. Features that still give nothing on a map (collections, empty
// geometries) are counted in one message after the import.
#include <QString>

#include <memory>

namespace zr::model {
class CBaseGroup;
}

namespace zr::mapimport {

// The new layer, or null when the file gives none; the reason (a file that
// cannot be opened, several layers, no layer) has been shown through the
// map items' message handler. A file whose features all lack a geometry
// gives null without a message, as does a cancel on the progress display.
std::unique_ptr<model::CBaseGroup> ImportVectorFile(const QString& path);

} // namespace zr::mapimport
