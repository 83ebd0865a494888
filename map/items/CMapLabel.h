#pragma once
// The title block ("Map Label"): a ruled table with the map's name, the
// organisation and the people responsible. On a plan map it sits in the
// lower right corner inside the frame (9 x 5 cm, or 9 x 1.5 cm in its
// compact form); on a section map it fills the block rectangle it is given.
#include "map/model/CBaseGroup.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/ZrBasemap.h"

#include <cstdint>

namespace zr::items {

class CMapLabel : public zr::model::CBaseGroup, public zr::model::ZrSurroundItem {
public:
    // Written as "MapLabel_1.1.0"; the block rectangle from 1.1.0.
    static constexpr int kArchiveVersion = 10100;
    static constexpr int kVersionBlockRect = 10100;
    // A block whose x and y are both above this is not placed yet.
    static constexpr double kUnplacedLimit = 9999.0;
    static constexpr double kWidth = 9.0;
    static constexpr double kRowHeight = 0.7;

    // Type 5, page units, view "Base Map", editable and movable, empty
    // texts, not placed, empty block rectangle, the full block.
    CMapLabel();
    // The base part (CBaseGroup::Copy), then the texts, position, style and
    // block rectangle.
    CMapLabel& operator=(const CMapLabel& other);

    // The twelve texts and the plan position of the block's lower left
    // corner (MapLabelInfo::kUnplaced in both: not placed).
    MapLabelInfo Info;
    // 0 the compact block, anything else the full one.
    std::int32_t Style = 1;
    // The block's cell on a section map (page units).
    zr::model::D2DBox BlockRect;

    void SetLabelInfo(const MapLabelInfo& info) { Info = info; }

    // Base record, then "MapLabel_1.1.0": the twelve texts, x, y, style and,
    // from 1.1.0, the block rectangle written xmax, xmin, ymax, ymin. An
    // older record keeps the empty rectangle. Loading accepts the name in
    // any case and refuses a newer version (bad schema); the block's own
    // fields change only once the whole record was read.
    void Serialize(CArchive& ar) override;

    // The plan block at its position, or (not placed) with its right and
    // bottom edges on the owner page's inner frame; that place is worked
    // out at every build and not kept. False, with the features untouched,
    // when an unplaced block has no owner page.
    bool BuildMapLabel();
    // The section block filling BlockRect; false, with the features
    // untouched, while the rectangle is empty (or has no positive width and
    // height).
    bool BuildSectionMapLabel();
    void Build(zr::model::ZrBasemap& page) override;

protected:
    // The block rectangle moves and scales with the features.
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    bool BuildPlanOn(zr::model::ZrBase* page);
};

} // namespace zr::items
