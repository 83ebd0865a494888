#pragma once
// Gathering the outlines of a section page into the records of the section
// polyline and polygon files: each chosen outline of a CSectionPolygon
// layer, its vertices taken from page centimetres to survey coordinates
// through the reference section of the view it lies in.
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

class CSectionPolygon;
struct SectionOutlineItem;

// PageToWorld of one frame and line geometry, giving exactly its results,
// for many points: the station segment of a point is found by bisection
// when the stations' distances run one way (the usual line), by the
// general walk otherwise. Keeps references: frame and geometry must outlive
// the mapping and stay unchanged.
class SectionPageMapping {
public:
    SectionPageMapping(const SectionFrame& frame, const SectionLineGeometry& geometry);
    void PageToWorld(double px, double py, double& x, double& y, double& v) const;

private:
    const SectionFrame& m_frame;
    const SectionLineGeometry& m_geometry;
    // The line's offset without its stations, for the distance alone.
    SectionLineGeometry m_axis;
    // +1 distances never fall, -1 never rise, 0 neither (or too few).
    int m_direction = 0;
};

// The section a view's outlines are converted through: the first group of
// the view in ascending draw order that is a resistivity-depth section, a
// curve section, an empty section, or a section grid holding a grid or no
// image (a grid holding a picture has no section mapping). Null when the
// view has none.
struct SectionReference {
    const SectionFrame* frame = nullptr;
    const SectionLineGeometry* geometry = nullptr;
};
SectionReference FindReferenceSection(const zr::model::ZrSecBasemap& page, int viewId);
// The mapping of one layer when it is such a section; null members for
// any other layer.
SectionReference SectionReferenceOf(const zr::model::CBaseGroup& group);

// Whether a layer holds outlines of `kind`: polyline layers are those whose
// kind is not polygons, and the other way round.
bool ListsOutlineKind(const CSectionPolygon& layer, SectionOutlineKind kind);
// The layer's items of `kind` (its polygons or its polylines).
std::vector<SectionOutlineItem> OutlineItemsOf(const CSectionPolygon& layer, SectionOutlineKind kind);
// The page's outline layers that list `kind`, in the page's group order.
std::vector<const CSectionPolygon*> SectionOutlineLayers(const zr::model::ZrSecBasemap& page,
                                                         SectionOutlineKind kind);

// One chosen outline: a layer of the page and the index of the outline's
// feature in it (a curve for polylines, a polygon for polygons).
struct SectionOutlineChoice {
    const CSectionPolygon* layer = nullptr;
    int feature = 0;
};

// Every outline of `kind` on the page, as the export lists them: layers in
// the page's group order (polyline layers are those whose kind is not
// polygons, and the other way round), features in layer order, only
// features whose first part has a vertex and whose value names an entry.
std::vector<SectionOutlineChoice> ListSectionOutlines(const zr::model::ZrSecBasemap& page, SectionOutlineKind kind);

// The export records of the chosen outlines, in order. An outline is left
// out silently when its feature is gone, names no entry or has fewer
// vertices than the kind writes (1 for a polyline, 3 for a polygon); it is
// left out with a line in `messages` ("There is no section map in
// parent->view") when its view has no reference section.
std::vector<SectionExportItem> GatherSectionExportItems(const zr::model::ZrSecBasemap& page, SectionOutlineKind kind,
                                                        const std::vector<SectionOutlineChoice>& choices,
                                                        QStringList& messages);

} // namespace zr::section
