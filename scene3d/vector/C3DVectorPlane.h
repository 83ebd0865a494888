#pragma once
// Surfaces modelled from section polylines (faults, horizons): the open
// twin of the vector body layer. With interpolation on, consecutive
// polylines of a surface are joined into an open strip of quadrilaterals;
// with it off, each polyline is drawn as a line in the surface's colour.
// Records, archive layout, labels and drawing are the body layer's; only the
// tag, the build and the outline style differ.
#include "scene3d/vector/C3DVectorBody.h"

class CArchive;

namespace zr::scene3d {

class C3DVectorPlane : public C3DVectorBody {
public:
    C3DVectorPlane();

    // "3DVectorPlane_1.2.0" after the layer base, with the body layer's
    // version rules; any other name (there is no older one) throws the
    // bad-schema exception, versions above 1.2.0 return false.
    bool Serialize(CArchive& ar) override;
    // No multisampling switch; outlines as open strips in their colour.
    void Draw(const D3Point& origin) override;

    // Builds extent, side strips or outlines and labels from Bodies and the
    // flags, then Build; returns 1. No caps: the triangle list stays empty.
    int CreateSurfaces();
};

} // namespace zr::scene3d
