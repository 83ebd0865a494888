#pragma once
// The map title: one line of large text centred above the map. Its text and
// anchor are the whole state; the one annotation is made from them.
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include <QString>

namespace zr::items {

class CMapTitle : public zr::model::CBaseGroup, public zr::model::ZrSurroundItem {
public:
    // Written as "MapTitle_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    // A title whose x and y are both above this is not placed yet.
    static constexpr double kUnplacedLimit = 9999.0;
    static constexpr double kUnplaced = 9999.9;

    // Type 1, page units, view "Base Map", editable, empty title, not placed.
    CMapTitle();
    // The base part (CBaseGroup::Copy), then the title and its anchor.
    CMapTitle& operator=(const CMapTitle& other);

    QString Title;
    double X = kUnplaced;
    double Y = kUnplaced;

    void SetTitle(const QString& text) { Title = text; }

    // Base record, then "MapTitle_1.0.0": title, x, y. Loading accepts the
    // name in any case and refuses a newer version (bad schema); the title's
    // own fields change only once the whole record was read.
    void Serialize(CArchive& ar) override;

    // An empty title keeps its features. Otherwise the features are made
    // anew: a title not placed yet is first put in the middle of the top
    // inner margin of the owner page (and keeps that place), then one 7 mm
    // text centred on the anchor. Always false (callers ignore it); without
    // an owner page an unplaced title is not built.
    bool BuildTitle();
    void Build(zr::model::ZrBasemap& page) override;

private:
    bool BuildOn(zr::model::ZrBase* page);
};

} // namespace zr::items
