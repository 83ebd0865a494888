#pragma once
// The surround items of a section or integrated page: the title block
// ("Map Label") and the north arrow in the page's "Base Map" item view, and
// the scale bar of a plan view in that view. Each view holds at most one of
// each: placing one again refills the item there.
//
// One change of an item is one step of the page's undo history, made inside
// the document's edit scope and marking it modified: the item's earlier
// state is recorded (or its adding, with the "Base Map" view when that is
// made for it), its fields are set and its features rebuilt.
//
// The dialogs' OK and the sample generator both come through here.
#include "map/model/Geometry.h"
#include "map/model/MapLabelInfo.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model
namespace zr::items {
class CMapLabel;
class CMapScaleBar;
class CNorthArrow;
} // namespace zr::items

namespace zr::section {

inline const QString kSurroundLabelName = QStringLiteral("Map Label");
inline const QString kSurroundScaleBarName = QStringLiteral("Scale Bar");
inline const QString kSurroundNorthArrowName = QStringLiteral("North Arrow");

// Which item one change is for.
struct SurroundTarget {
    // The item being edited (its name and view say where it is); null to
    // place one by `name` in `viewId`.
    zr::model::CBaseGroup* edited = nullptr;
    QString name;
    // The item's group type: an item of that name but another type is not
    // touched.
    int type = -1;
    // The view to place in; -1: the page's "Base Map" item view, made over
    // the page rectangle when missing.
    int viewId = -1;
};

// Makes the change described at the top on `page` (`doc` may be null: no
// edit scope, no modified flag). `make` gives a new item of the target's
// type; `apply` sets the fields of the item on the page and rebuilds it (a false
// result still leaves the change in place: the item keeps its new fields).
// The item changed; null when the edited item has left the page, the view
// is unknown or the item on the page is of another type (nothing changed
// then, no undo step).
zr::model::CBaseGroup* ApplySurroundItem(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                         const SurroundTarget& target,
                                         const std::function<std::unique_ptr<zr::model::CBaseGroup>()>& make,
                                         const std::function<void(zr::model::CBaseGroup& item)>& apply);

// The id of the page's "Base Map" item view; -1 when it has none.
int FindBaseMapView(const zr::model::ZrSecBasemap& page);

// ---- each item: its fields set on the page in one undo step ----
// `edited` null places the item (creating it, or refilling the one already
// in its view); else it is the item changed. Each gives the item on the
// page afterwards, null when nothing changed.

// The title block's twelve texts (its plan position kept) and style (0 the
// compact block, 1 the full one); `rect` (page units), when given, is the
// rectangle it fills. Placing needs a rectangle.
zr::items::CMapLabel* SetSectionLabel(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                      zr::items::CMapLabel* edited, const std::optional<zr::model::D2DBox>& rect,
                                      const MapLabelInfo& texts, int style);
// The north arrow's style and angle (degrees, CNorthArrow::SetAngle); when
// `rect` is given the arrow is centred in it, its size half its height.
// Placing needs a rectangle.
zr::items::CNorthArrow* SetSectionNorthArrow(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                             zr::items::CNorthArrow* edited,
                                             const std::optional<zr::model::D2DBox>& rect, double angle, int style);
// The scale bar showing the scale of plan view `viewId` in the length unit
// `unit` (a name of CUnitList), with `style` and `decimals`; placed, it goes
// into that view; `at`, when given, is where its labels start (the bar's
// left end 2 cm left of it, its bottom edge on it). Placing needs a point.
zr::items::CMapScaleBar* SetSectionScaleBar(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                            zr::items::CMapScaleBar* edited, int viewId,
                                            const std::optional<zr::model::D2DPoint>& at, const QString& unit,
                                            int style, int decimals);

// ---- the items placed without a dialog (the sample generator) ----

// A title block filling `rect` (see SetSectionLabel).
zr::items::CMapLabel* PlaceSectionLabel(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                        const zr::model::D2DBox& rect, const MapLabelInfo& texts, int style);
// A north arrow in `rect` turned to `azimuth` degrees clockwise from the
// top of the sheet (style 0 "Arrow", 1 "Diamond", 2 "Arrow Circle").
zr::items::CNorthArrow* PlaceSectionNorthArrow(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc,
                                               const zr::model::D2DBox& rect, double azimuth, int style);
// The scale bar of plan view `viewId` at `at` (see SetSectionScaleBar).
zr::items::CMapScaleBar* PlaceSectionScaleBar(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId,
                                              const zr::model::D2DPoint& at, const QString& unit, int style,
                                              int decimals);

} // namespace zr::section
