#pragma once
// The records of the vector body and vector surface layers: a body (or a
// surface) is a named, coloured, ordered list of sections, each a polygon (or
// a polyline) digitised on one section of a section map. The geometry built
// from them (caps, side walls, outlines) and the runtime labels are records
// of their own so that the layers can store and reload them unchanged.
//
// Colours are 0x00BBGGRR (red in the low byte) as the map files store them.
#include "scene3d/core/Scene3DTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zr::scene3d {

// One section polygon of a body, or one section polyline of a surface.
struct VectorBodySection {
    QString SectionId;           // the polygon's identifier ("Polygon ID")
    QString SectionMap;          // the section-map text of its header
    QString Source;              // the source text of its header
    std::vector<D3Point> Vertices; // world coordinates, z an elevation; no closing copy
};

// A body (or a surface): its sections in joining order.
struct VectorBody {
    QString Name;                 // unique in a layer, compared ignoring case
    std::int32_t Color = 0;       // 0x00BBGGRR
    std::vector<VectorBodySection> Sections;
};

// A cap triangle.
struct VectorTriangle {
    std::int32_t Color = 0;
    D3Point A, B, C;
    D3Point Normal; // unit length
};

// A side-wall quadrilateral, its corners in order with one normal each.
struct VectorQuad {
    std::int32_t Color = 0;
    D3Point P[4];
    D3Point N[4];
};

// A section drawn by itself as a line.
struct VectorOutline {
    std::int32_t Color = 0;
    std::vector<D3Point> Vertices;
};

// A label at a section (runtime only, never stored).
struct VectorLabel {
    float X = 0, Y = 0, Z = 0;   // absolute world coordinates
    QString Text;
    std::int32_t Texture = 0;    // index into the layer's label textures
};

} // namespace zr::scene3d
