#pragma once
// The outlines a user digitises section by section, as the digitising
// dialogs list them: one record per named polyline or polygon of the page's
// CSectionPolygon layers, with the view it lies on, and the groups those
// records use. Also the rules an outline must satisfy before it goes into a
// layer (unique name, one outline of a group per section, texts that the
// outline files can carry) and the layer step itself, so that the dialogs and
// the programs that fill a page without a dialog (the sample sheets) add
// outlines the same way.
//
// Polylines live in a layer named "Section Curve" per view, polygons in one
// named "Polygon"; points are page centimetres in capture order, a polygon's
// ring without a repeated closing vertex.
#include "map/model/Geometry.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zr::model {
class CSecHTYStack;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

class CSectionPolygon;

// COLORREF defaults of a new outline.
inline constexpr std::int32_t kDigitDefaultLineColor = 0x191919;
inline constexpr std::int32_t kDigitDefaultFillColor = 0xFFFFFF;

struct SectionDigitItem {
    int viewId = -1;
    // "parent->view" of the view it lies on.
    QString sectionMapName;
    QString name;
    QString group;
    // COLORREF. The fill colour serves polygons only.
    std::int32_t fillColor = kDigitDefaultFillColor;
    std::int32_t lineColor = kDigitDefaultLineColor;
    // Millimetres.
    double lineSize = 0.1;
    std::vector<zr::model::D2DPoint> points;
};

struct SectionDigitGroup {
    QString name;
    std::int32_t fillColor = kDigitDefaultFillColor;
    std::int32_t lineColor = kDigitDefaultLineColor;
};

// "Section Curve" / "Polygon": the layer of a view holding the outlines.
QString SectionDigitLayerName(SectionOutlineKind kind);
// The parent view's name and the view's name, "%s->%s"; empty names for
// views that do not exist.
QString SectionDigitMapName(const zr::model::ZrSecBasemap& page, int viewId);

// Every outline of `kind` on the page, in the page's group order and each
// layer's feature order; features without a vertex or naming no entry are
// left out.
std::vector<SectionDigitItem> LoadSectionDigitItems(const zr::model::ZrSecBasemap& page, SectionOutlineKind kind);
// Each group name of `items` once (any case), in order of first use, with
// the colours of that first item.
std::vector<SectionDigitGroup> GroupsOfDigitItems(const std::vector<SectionDigitItem>& items);
// Index of the group named `name` (any case); -1 when none.
int FindDigitGroup(const std::vector<SectionDigitGroup>& groups, const QString& name);

// The first "Section Polyline_%d" / "Polygon_%d" that no item has (any
// case), counting from the number of items + 1.
QString ProposeDigitName(const std::vector<SectionDigitItem>& items, SectionOutlineKind kind);
// For the next outline drawn on `viewId`: the j-th known group when there is
// one, else "Group_%d" with j, j being 1 + the items already on that view.
QString ProposeDigitGroup(const std::vector<SectionDigitItem>& items, const std::vector<SectionDigitGroup>& groups,
                          int viewId);

enum class SectionDigitCheck {
    Ok,
    NoPoints,   // nothing captured
    Comma,      // the name or the group holds "," (the files would shift fields)
    NameTaken,  // another item has the name (any case)
    GroupTaken, // another item of the same view has the group (any case)
    NoView,     // the view does not exist (AddSectionOutline only)
};
// Whether `item` may join `items`; the item at `skip` (the one being
// changed, -1 for none) is not compared. The first offending item decides.
SectionDigitCheck CheckSectionDigitItem(const std::vector<SectionDigitItem>& items, const SectionDigitItem& item,
                                        int skip = -1);

// The view's outline layer of `kind`; null when there is none.
CSectionPolygon* FindSectionDigitLayer(const zr::model::ZrSecBasemap& page, int viewId, SectionOutlineKind kind);
// The layer, made first in the view's layers when missing; its kind flag set
// to `kind`. Null when the view does not exist.
CSectionPolygon* SectionDigitLayerFor(zr::model::ZrSecBasemap& page, int viewId, SectionOutlineKind kind);

// The layer operations below record each layer they change in `history`
// when one is given (a made layer as added, a changed one as edited: the
// history keeps the layer as it was and the page goes on with a copy).

// The item's outline added to its view's layer (made when missing). False,
// with nothing changed, when the view does not exist.
bool PutSectionDigitItem(zr::model::ZrSecBasemap& page, const SectionDigitItem& item, SectionOutlineKind kind,
                         zr::model::CSecHTYStack* history = nullptr);
// The outline `oldName` of view `viewId` replaced by `item`: in place when
// the item stays on that view and the layer holds the name; otherwise taken
// out of that view's layer (when there) and put into the layer of the item's
// view, so that the list a dialog keeps and the page agree.
void ReplaceSectionDigitItem(zr::model::ZrSecBasemap& page, int viewId, const QString& oldName,
                             const SectionDigitItem& item, SectionOutlineKind kind,
                             zr::model::CSecHTYStack* history = nullptr);
// The outline `name` taken out of the layer of view `viewId`; false when the
// view's layer does not hold it.
bool RemoveSectionDigitItem(zr::model::ZrSecBasemap& page, int viewId, const QString& name, SectionOutlineKind kind,
                            zr::model::CSecHTYStack* history = nullptr);

// Adds an outline to a section view as the digitising dialogs would (for
// pages filled without a dialog): page points, the name and group (empty:
// proposed as the dialogs propose them), colours and width. The checks of
// CheckSectionDigitItem against the page's outlines apply. Only Ok changed
// the page. No edit scope and no redraw: the caller's.
SectionDigitCheck AddSectionOutline(zr::model::ZrSecBasemap& page, int viewId, SectionOutlineKind kind,
                                    SectionDigitItem item);

} // namespace zr::section
