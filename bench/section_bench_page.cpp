/*
 * Builds the synthetic survey page that the section benchmarks draw and edit. CellColours makes
 * one flat colour array for the whole survey, BlockLayer cuts one block's share out of it and
 * turns it into polygons, and MakeIntegratedPage hangs one such layer under each section view. The
 * array's order, block then layer then station, is the contract between the first two: BlockLayer
 * finds its cells by offset alone. BlockRect and SectionRect derive from the same slot height,
 * which keeps the cells inside their view.
 */
#include "bench/section_bench_page.h"

#include "bench/map_view_bench.h"

#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace secbench {

using zr::model::D2DBox;
using zr::model::D2DPoint;

// Half the gap goes above the cells and half below. With the header's sizes a slot is 4.45 high
// and the cells take 4.2 of it, so block 0 runs from 3.125 to 7.325 within its slot of 3 to 7.45.
D2DBox BlockRect(int block)
{
    const double top = kTop + block * kSlot + kGap / 2.0;
    return D2DBox(kLeft, kRight, top, top + kLayers * kCellHeight);
}

D2DBox SectionRect(int block) { return D2DBox(kLeft, kRight, kTop + block * kSlot, kTop + (block + 1) * kSlot); }

std::vector<std::int32_t> CellColours()
{
    // One generator serves all cells in loop order, so changing the loops or the counts changes
    // the noise of every later cell, not just of the new ones.
    std::mt19937_64 rng(20261216);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<std::int32_t> colours(size_t(kBlocks) * kLayers * kStations);
    size_t at = 0;
    for (int b = 0; b < kBlocks; ++b)
        for (int k = 0; k < kLayers; ++k)
            for (int i = 0; i < kStations; ++i) {
                const double depth = double(k) / kLayers;
                const double along = double(i) / kStations;
                double v = 2.2 - 1.2 * depth + 0.4 * std::sin(6.0 * along + 0.7 * b) * std::cos(3.0 * depth);
                // The lens moves along the line by 0.05 per block, from 0.2 in block 0 to 0.75 in
                // block 11, always centred at 0.45 of the depth. It lowers the value by up to 1.0.
                const double lx = along - (0.2 + 0.05 * b), ly = depth - 0.45;
                v -= 1.0 * std::exp(-(lx * lx) / 0.004 - (ly * ly) / 0.01);
                v = std::clamp(v + noise(rng), 0.0, 3.0) / 3.0; // 0 conductive .. 1 resistive
                // Three overlapping tents centred at 0.75, 0.5 and 0.25 for red, green and blue.
                // For example v = 0 gives only blue at 127, v = 0.5 gives 127, 255, 127, and v = 1
                // gives only red at 127.
                const int r = int(255 * std::clamp(1.5 - std::abs(4.0 * v - 3.0), 0.0, 1.0));
                const int g = int(255 * std::clamp(1.5 - std::abs(4.0 * v - 2.0), 0.0, 1.0));
                const int bl = int(255 * std::clamp(1.5 - std::abs(4.0 * v - 1.0), 0.0, 1.0));
                colours[at++] = std::int32_t(r | (g << 8) | (bl << 16));
            }
    return colours;
}

std::unique_ptr<zr::model::CBaseGroup> BlockLayer(int block, const std::vector<std::int32_t>& colours,
                                                  const std::function<D2DPoint(double, double)>& place)
{
    using namespace zr::model;
    auto group = std::make_unique<CBaseGroup>();
    const D2DBox rect = BlockRect(block);
    // The first cell of this block in the shared array: block 2 starts at 160,000. The loops below
    // must walk layers outside and stations inside, as CellColours does, or colours land on the
    // wrong cells.
    size_t at = size_t(block) * kLayers * kStations;
    for (int k = 0; k < kLayers; ++k) {
        const double y0 = rect.ymin + k * kCellHeight, y1 = y0 + kCellHeight;
        for (int i = 0; i < kStations; ++i) {
            const double x0 = kLeft + i * kCellWidth, x1 = x0 + kCellWidth;
            // One block of four vertices, as the page file's reader keeps a ring.
            const D2DPoint a = place(x0, y0), b = place(x1, y0), c = place(x1, y1), d = place(x0, y1);
            const double xy[8] = {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y};
            auto ring = std::make_unique<D2Polyline>();
            // The count is in vertices, not doubles: eight numbers make four corners. The first
            // corner is not repeated at the end.
            ring->AppendVertices(xy, 4);
            auto cell = std::make_unique<D2PolygonFeature>();
            cell->AddPart(std::move(ring));
            cell->fillColor = colours[at++];
            cell->lineColor = kNoColor;
            cell->GetBoundRect();
            group->AddPolygon(std::move(cell));
        }
    }
    return group;
}

std::unique_ptr<zr::model::ZrSecBasemap> MakeIntegratedPage(const QString& mainName,
                                                            const std::vector<std::int32_t>& colours,
                                                            std::vector<int>* sectionIds, int* groupId)
{
    using namespace zr::model;
    auto page = std::make_unique<ZrSecBasemap>();
    PageSetupParam setup;
    setup.strPaperName = QStringLiteral("A1");
    setup.nLayout = 0;
    setup.dWidth = kPaperWidth;
    setup.dHeight = kPaperHeight;
    setup.dTopMargin = setup.dLeftMargin = setup.dBottomMargin = setup.dRightMargin = kMargin;
    page->SetPageSetup(setup);
    page->SetScale(1.0, 1.0);
    const D2DBox mainRect(kMargin, kPaperWidth - kMargin, kMargin, kPaperHeight - kMargin);
    page->SetPageRect(mainRect);
    page->SetMapDataRect(mainRect);
    page->FindOrAddView(mainName, -1, mainRect, kViewKindMain, kSecTreeImageMain);
    // The section group stands beside the main view, as the builders place it.
    const int sectionsId = page->FindOrAddView(QStringLiteral("Sections"), -1, D2DBox(kLeft, kRight, kTop, kBottom),
                                               kViewKindSectionSet, kSecTreeImageSectionSet);
    if (ParentName* v = page->GetViewById(sectionsId))
        v->nLayout = kViewLayoutColumn;
    if (groupId)
        *groupId = sectionsId;
    if (sectionIds)
        sectionIds->clear();
    const auto onPage = [](double x, double y) { return D2DPoint(x, y); };
    for (int b = 0; b < kBlocks; ++b) {
        const QString name = QStringLiteral("Line%1").arg(b + 1);
        const int id = page->FindOrAddView(name, sectionsId, SectionRect(b), kViewKindSection, kSecTreeImageSection);
        if (ParentName* v = page->GetViewById(id))
            v->nOrder = b;
        if (sectionIds)
            sectionIds->push_back(id);
        std::unique_ptr<CBaseGroup> layer = BlockLayer(b, colours, onPage);
        // The corners went through onPage unchanged, so the layer must be marked as page units
        // before it is handed over.
        layer->SetCoordKind(kCoordPageUnits);
        page->AddGroup(QStringLiteral("Resistivity"), std::move(layer), name, id, false);
    }
    if (MapDrawContext* dc = page->GetDrawContext()) {
        dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
        // Fitting comes last because the extent is asked of the page with its layers in place. An
        // empty or absent extent leaves the context unfitted.
        if (const D2DBox* full = page->GetFullExtent(true); full && !full->IsEmpty())
            nav::FitFullPage(*dc, *full, ZrRect{0, 0, mapbench::kViewWidth, mapbench::kViewHeight});
    }
    return page;
}

} // namespace secbench
