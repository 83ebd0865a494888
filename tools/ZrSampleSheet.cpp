#include "tools/ZrSampleSheet.h"

#include <memory>

#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
#include "map/model/MapHelpers.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"

namespace zr {

bool FinishSampleSheet(model::ZrBasemap& page, const SampleSheetInput& input, QString& error)
{
    (void)error;
    page.ViewVisible(model::kViewBaseMap) = true;

    auto title = std::make_unique<items::CMapTitle>();
    title->SetTitle(input.title);
    page.PlaceTitle(std::move(title));

    MapLabelInfo info;
    info.company = QStringLiteral("Sample Geophysical Survey");
    info.mapName = input.title;
    info.cartographer = QStringLiteral("J. Field");
    info.examiner = QStringLiteral("M. Check");
    info.mapper = QStringLiteral("Workstation");
    info.principal = QStringLiteral("A. Lead");
    info.engineer = QStringLiteral("R. Chief");
    info.mapId = QStringLiteral("MAG-01");
    info.subId = QStringLiteral("1");
    info.scale = model::MapScaleText(page.GetScaleDenominator());
    info.date = QStringLiteral("2026-12");
    info.dataSource = QStringLiteral("MagSurvey.zdb");
    // Under the map at its right edge (the block grows upwards from its
    // lower-left corner), clear of the scale bar in the middle.
    const model::D2DBox mapArea = *page.GetPageRect();
    const model::ZrPaperSize* paper = page.GetPaperSize();
    info.x = mapArea.xmax - 9.0;
    info.y = paper ? paper->Height - 0.8 : mapArea.ymax + 6.0;
    auto block = std::make_unique<items::CMapLabel>();
    block->SetLabelInfo(info);
    block->Style = 1;
    page.PlaceMapLabel(std::move(block));

    auto arrow = std::make_unique<items::CNorthArrow>();
    arrow->SetStyle(items::CNorthArrow::kArrow);
    arrow->SetAngle(360.0);
    page.PlaceNorthArrow(std::move(arrow));

    auto bar = std::make_unique<items::CMapScaleBar>();
    bar->UnitText = QStringLiteral("(metre)");
    bar->BarStyle = 0;
    bar->Decimals = 0;
    page.PlaceScaleBar(std::move(bar));
    return true;
}

} // namespace zr
