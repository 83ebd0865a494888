#include "map/items/CMapLabel.h"

#include "map/items/SurroundItemParts.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBase.h"

#include "platform/archive/CArchive.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace zr::items {

using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace {

// The table under the two headings: five rows (top to bottom) of a left
// and a right caption with their values.
struct LabelCell {
    const char* caption;
    QString MapLabelInfo::*value;
};
constexpr std::array<LabelCell, 5> kLabelLeftCells = {{
    {"Proposed", &MapLabelInfo::cartographer},
    {"Review", &MapLabelInfo::examiner},
    {"Computer Graphics", &MapLabelInfo::mapper},
    {"Director", &MapLabelInfo::principal},
    {"Main Engineer", &MapLabelInfo::engineer},
}};
constexpr std::array<LabelCell, 5> kLabelRightCells = {{
    {"Map Number", &MapLabelInfo::mapId},
    {"Sequence Number", &MapLabelInfo::subId},
    {"Scale Bar", &MapLabelInfo::scale},
    {"Drawing Date", &MapLabelInfo::date},
    {"Source of Information", &MapLabelInfo::dataSource},
}};

void AddLabelText(CMapLabel& block, const QString& text, double x, double y, double size)
{
    block.AddAnnote(surround::PageText(text, x, y, size, 8));
}

// The twenty cell texts, left column pair of every row first, then the
// right pair; rowY top to bottom, colX the four cell centres.
void AddLabelCells(CMapLabel& block, const std::array<double, 5>& rowY, const std::array<double, 4>& colX,
                   double size)
{
    for (int side = 0; side < 2; ++side) {
        const auto& cells = side == 0 ? kLabelLeftCells : kLabelRightCells;
        for (std::size_t row = 0; row < cells.size(); ++row) {
            AddLabelText(block, QString::fromLatin1(cells[row].caption), colX[2 * side], rowY[row], size);
            AddLabelText(block, block.Info.*cells[row].value, colX[2 * side + 1], rowY[row], size);
        }
    }
}

// The text size (mm) of a section title block: `wanted` unless a text would
// overrun its cell or its row (captions differ in length between the
// languages, so the block's width alone cannot size them). `texts` pairs
// each text with the width (cm) of the cell it is centred in.
double FitLabelSize(double wanted, double rowHeight, const std::vector<std::pair<QString, double>>& texts)
{
    // Two thirds of a row (cm to mm) leaves the text clear of the row lines.
    double size = std::min(wanted, rowHeight * 10.0 * 2.0 / 3.0);
    for (const auto& [text, cellWidth] : texts) {
        if (text.isEmpty())
            continue;
        const auto probe = surround::PageText(text, 0.0, 0.0, 1.0, 8);
        const zr::model::D2DBox box = probe->GetTextExtent(1.0);
        const double widthPerMm = box.xmax - box.xmin;
        // 90 % of the cell: a little air on both sides.
        if (widthPerMm > 0.0 && std::isfinite(widthPerMm))
            size = std::min(size, 0.9 * cellWidth / widthPerMm);
    }
    return size > 0.0 ? size : wanted;
}

} // namespace

CMapLabel::CMapLabel()
{
    type = zr::model::kGroupTypeMapLabel;
    editable = true;
    movable = true;
    SetViewName(zr::model::kViewBaseMap);
    SetCoordKind(zr::model::kCoordPageUnits);
    Info.x = MapLabelInfo::kUnplaced;
    Info.y = MapLabelInfo::kUnplaced;
}

CMapLabel& CMapLabel::operator=(const CMapLabel& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    Info = other.Info;
    Style = other.Style;
    BlockRect = other.BlockRect;
    return *this;
}

void CMapLabel::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("MapLabel_1.1.0");
        ar << Info.company << Info.mapName << Info.cartographer << Info.examiner << Info.mapper << Info.principal
           << Info.engineer << Info.mapId << Info.subId << Info.scale << Info.date << Info.dataSource;
        ar << Info.x << Info.y << Style;
        ar << BlockRect.xmax << BlockRect.xmin << BlockRect.ymax << BlockRect.ymin;
        return;
    }
    const int version = ar.ReadVersionTag(QStringLiteral("MapLabel"), kArchiveVersion, Qt::CaseInsensitive);
    MapLabelInfo info;
    std::int32_t style = 0;
    ar >> info.company >> info.mapName >> info.cartographer >> info.examiner >> info.mapper >> info.principal
        >> info.engineer >> info.mapId >> info.subId >> info.scale >> info.date >> info.dataSource;
    ar >> info.x >> info.y >> style;
    D2DBox rect; // an older record has no rectangle: empty, as constructed
    if (version >= kVersionBlockRect)
        ar >> rect.xmax >> rect.xmin >> rect.ymax >> rect.ymin;
    Info = info;
    Style = style;
    BlockRect = rect;
}

bool CMapLabel::BuildMapLabel()
{
    return BuildPlanOn(GetOwner());
}

void CMapLabel::Build(zr::model::ZrBasemap& page)
{
    BuildPlanOn(&page);
}

bool CMapLabel::BuildPlanOn(zr::model::ZrBase* page)
{
    double l = Info.x;
    double m = Info.y;
    if (l > kUnplacedLimit && m > kUnplacedLimit) {
        if (!page)
            return false;
        const D2DBox& r = *page->GetPageRect();
        const zr::model::ZrTemplate& t = *page->GetTemplate();
        l = r.xmax + t.DataExtend + t.in_Right - kWidth;
        m = r.ymax + t.DataExtend + t.in_Bottom;
    }
    ClearFeatures();
    const double w = 0.1;
    const std::array<double, 3> columns = {l + 2.0, l + 4.5, l + 6.5};
    const std::array<double, 4> centres = {l + 1.0, l + 3.25, l + 5.5, l + 7.75};
    if (Style != 0) {
        surround::AddLine(*this, {{l, m}, {l + kWidth, m}, {l + kWidth, m - 5.0}, {l, m - 5.0}, {l, m}}, 0.3);
        for (int i = 1; i <= 5; ++i)
            surround::AddLine(*this, {{l, m - kRowHeight * i}, {l + kWidth, m - kRowHeight * i}}, w);
        surround::AddLine(*this, {{l, m - 4.3}, {l + kWidth, m - 4.3}}, w);
        for (double c : columns)
            surround::AddLine(*this, {{c, m}, {c, m - 3.5}}, w);
        AddLabelText(*this, Info.company, l + 4.5, m - 4.65, 3.5);
        AddLabelText(*this, Info.mapName, l + 4.5, m - 3.9, 3.5);
        AddLabelCells(*this, {m - 3.15, m - 2.45, m - 1.75, m - 1.05, m - 0.35}, centres, 3.0);
        return true;
    }
    surround::AddLine(*this, {{l, m}, {l + kWidth, m}, {l + kWidth, m - 1.5}, {l, m - 1.5}, {l, m}}, 0.3);
    surround::AddLine(*this, {{l, m - kRowHeight}, {l + kWidth, m - kRowHeight}}, w);
    for (double c : columns)
        surround::AddLine(*this, {{c, m}, {c, m - kRowHeight}}, w);
    AddLabelText(*this, Info.mapName, l + 4.5, m - 1.1, 3.5);
    const double y = m - 0.35;
    AddLabelText(*this, QStringLiteral("Map Number"), centres[0], y, 3.0);
    AddLabelText(*this, Info.mapId, centres[1], y, 3.0);
    AddLabelText(*this, QStringLiteral("Sequence Number"), centres[2], y, 3.0);
    AddLabelText(*this, Info.subId, centres[3], y, 3.0);
    return true;
}

bool CMapLabel::BuildSectionMapLabel()
{
    const D2DBox& b = BlockRect;
    // A rectangle read from a file may be inverted or hold NaN: no table.
    if (b.IsEmpty() || !(b.xmax > b.xmin) || !(b.ymax > b.ymin))
        return false;
    ClearFeatures();
    const double w = b.xmax - b.xmin;
    const double h = b.ymax - b.ymin;
    const double xc = (b.xmin + b.xmax) / 2.0;
    const double s = w / 2.0;
    surround::AddLine(*this,
                      {{b.xmin, b.ymin}, {b.xmin, b.ymax}, {b.xmax, b.ymax}, {b.xmax, b.ymin}, {b.xmin, b.ymin}},
                      0.3);
    const std::array<double, 4> centres = {b.xmin + w / 8.0, b.xmin + 3.0 * w / 8.0, b.xmin + 5.0 * w / 8.0,
                                           b.xmin + 7.0 * w / 8.0};
    if (Style != 0) {
        const double a = h / 7.0;
        for (int i = 1; i <= 6; ++i)
            surround::AddLine(*this, {{b.xmin, b.ymin + i * a}, {b.xmax, b.ymin + i * a}}, 0.1);
        for (int k = 1; k <= 3; ++k) {
            const double x = b.xmin + k * w / 4.0;
            surround::AddLine(*this, {{x, b.ymin + 2.0 * a}, {x, b.ymax}}, 0.1);
        }
        std::vector<std::pair<QString, double>> cells = {{Info.mapName, w}};
        for (const auto* table : {&kLabelLeftCells, &kLabelRightCells})
            for (const LabelCell& cell : *table) {
                cells.emplace_back(QString::fromLatin1(cell.caption), w / 4.0);
                cells.emplace_back(Info.*cell.value, w / 4.0);
            }
        const double size = FitLabelSize(s, a, cells);
        AddLabelText(*this, Info.company, xc, b.ymin + 0.5 * a, FitLabelSize(1.2 * s, a, {{Info.company, w}}));
        AddLabelText(*this, Info.mapName, xc, b.ymin + 1.5 * a, size);
        AddLabelCells(*this,
                      {b.ymin + 2.5 * a, b.ymin + 3.5 * a, b.ymin + 4.5 * a, b.ymin + 5.5 * a, b.ymin + 6.5 * a},
                      centres, size);
        return true;
    }
    const double mid = b.ymin + h / 2.0;
    surround::AddLine(*this, {{b.xmin, mid}, {b.xmax, mid}}, 0.1);
    for (int k = 1; k <= 3; ++k) {
        const double x = b.xmin + k * w / 4.0;
        surround::AddLine(*this, {{x, mid}, {x, b.ymax}}, 0.1);
    }
    const double size = FitLabelSize(s, h / 2.0,
                                     {{Info.mapName, w},
                                      {QStringLiteral("Map Number"), w / 4.0},
                                      {Info.mapId, w / 4.0},
                                      {QStringLiteral("Sequence Number"), w / 4.0},
                                      {Info.subId, w / 4.0}});
    AddLabelText(*this, Info.mapName, xc, b.ymin + h / 4.0, size);
    const double y = b.ymin + 3.0 * h / 4.0;
    AddLabelText(*this, QStringLiteral("Map Number"), centres[0], y, size);
    AddLabelText(*this, Info.mapId, centres[1], y, size);
    AddLabelText(*this, QStringLiteral("Sequence Number"), centres[2], y, size);
    AddLabelText(*this, Info.subId, centres[3], y, size);
    return true;
}

void CMapLabel::OffsetOwnGeometry(double dx, double dy)
{
    if (BlockRect.IsEmpty())
        return;
    BlockRect = D2DBox(BlockRect.xmin + dx, BlockRect.xmax + dx, BlockRect.ymin + dy, BlockRect.ymax + dy);
}

void CMapLabel::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    if (BlockRect.IsEmpty())
        return;
    const double xa = (BlockRect.xmin - x0) * sx + x1;
    const double xb = (BlockRect.xmax - x0) * sx + x1;
    const double ya = (BlockRect.ymin - y0) * sy + y1;
    const double yb = (BlockRect.ymax - y0) * sy + y1;
    BlockRect = D2DBox(std::min(xa, xb), std::max(xa, xb), std::min(ya, yb), std::max(ya, yb));
}

} // namespace zr::items
