/*
 * Keeps a title text with its anchor and turns them into one annotation; both public builds end in
 * BuildOn, which differs only in where the page comes from.
 */
#include "map/items/CMapTitle.h"

#include "map/items/SurroundItemParts.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBase.h"

#include "platform/archive/CArchive.h"

namespace zr::items {

CMapTitle::CMapTitle()
{
    type = zr::model::kGroupTypeMapTitle;
    editable = true;
    SetViewName(zr::model::kViewBaseMap);
    SetCoordKind(zr::model::kCoordPageUnits);
}

CMapTitle& CMapTitle::operator=(const CMapTitle& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    Title = other.Title;
    X = other.X;
    Y = other.Y;
    return *this;
}

void CMapTitle::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("MapTitle_1.0.0") << Title << X << Y;
        return;
    }
    ar.ReadVersionTag(QStringLiteral("MapTitle"), kArchiveVersion, Qt::CaseInsensitive);
    QString title;
    double x = 0.0, y = 0.0;
    ar >> title >> x >> y;
    Title = title;
    X = x;
    Y = y;
}

bool CMapTitle::BuildTitle()
{
    return BuildOn(GetOwner());
}

void CMapTitle::Build(zr::model::ZrBasemap& page)
{
    BuildOn(&page);
}

bool CMapTitle::BuildOn(zr::model::ZrBase* page)
{
    if (Title.isEmpty())
        return false;
    // Both coordinates must pass the limit, so a title at x = 12, y = 10000 counts as placed.
    const bool unplaced = X > kUnplacedLimit && Y > kUnplacedLimit;
    if (unplaced && !page)
        return false;
    // Cleared only after both early returns, so a refused build keeps the old annotation.
    ClearFeatures();
    if (unplaced) {
        const zr::model::D2DBox& r = *page->GetPageRect();
        const zr::model::ZrTemplate& t = *page->GetTemplate();
        // Unequal side margins shift the centre: xmin 0, xmax 20, DataExtend 1, in_Left 2 and
        // in_Right 4 give (25 - 3) / 2 = 11, not 10.
        X = ((r.xmax + t.DataExtend + t.in_Right) + (r.xmin - t.DataExtend - t.in_Left)) / 2.0;
        Y = r.ymin - t.DataExtend - t.in_Top + t.in_Top / 2.0;
    }
    surround::AddMeasuredText(*this, surround::PageText(Title, X, Y, 7.0, 8), page);
    return false;
}

} // namespace zr::items
