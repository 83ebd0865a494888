#pragma once
// The mask a group may carry: polygons in map coordinates and a mode saying
// whether the group shows only what lies inside them (0) or hides what lies
// inside them (1). Groups, the grid layer and the contour layer clip their
// drawing with the path the mask builds in device pixels.
#include "Geometry.h"

#include <vector>

class CArchive;
class QPainterPath;

namespace zr::model {

class MapDrawContext;

class MaskPolygons {
public:
    enum Mode : int { kShowInside = 0, kHideInside = 1 };

    // An empty polygon list in mode 0; the creator sets the mode.
    MaskPolygons() = default;
    ~MaskPolygons() = default;
    MaskPolygons(const MaskPolygons&) = default;
    MaskPolygons& operator=(const MaskPolygons&) = default;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void RemoveAll() { polygons.clear(); }

    // "MaskPolygons_2.0.0", mode, polygon count, then per polygon a point
    // count and x, y doubles. Loading appends to the list. A wrong name (case
    // is ignored), a version newer than 2.0.0 or older than 1.0.0, or a count
    // the remaining bytes cannot hold throws CArchiveException(badSchema)
    // and leaves the mask as it was. 1.x records are read and dropped.
    void Serialize(CArchive& ar);

    // All polygons through MapToDevice as closed subpaths of one path in the
    // winding fill rule (the mode is not applied: the caller combines it with
    // its own drawing rectangle). False without a context.
    bool MakeRegion(const MapDrawContext* ctx, QPainterPath& region) const;
    // Combines region (in device pixels) with the polygons taken in the
    // alternate (odd-even) fill rule: mode 0 keeps the intersection, any
    // other mode removes the polygons from it. False without a context.
    bool ApplyToRegion(const MapDrawContext* ctx, QPainterPath& region) const;

    // Each polygon is closed implicitly; the dialogs fill this directly.
    std::vector<std::vector<D2DPoint>> polygons;

private:
    int m_mode = kShowInside;
};

} // namespace zr::model
