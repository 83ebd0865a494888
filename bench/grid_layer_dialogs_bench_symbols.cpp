// (c) The point symbol editor's OK on a layer of 10^6 point symbols: the
// layer recorded for undo (its clone put in its place) and every point of
// the clone restyled, against cloning the layer alone (CloneGroup). The
// points stand on the nodes of a 1000 x 1000 square of the synthetic
// survey's geometry, their symbols and sizes varying with the field. Best
// of three each; the clones made are freed (and their background deletion
// waited for) outside the timings, so neither side pays for the other's.
#include "bench/grid_layer_dialogs_bench.h"
#include "bench/map_view_bench.h"

#include "map/dialogs/symboledit/CDlgPointAllEdit.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"

#include <QLineEdit>
#include <QString>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace gldbench {

namespace {

constexpr int kSymbolBenchSide = 1000; // 10^6 points
constexpr int kSymbolBenchRuns = 3;
const QString kSymbolBenchLayer = QStringLiteral("Stations");

std::unique_ptr<zr::model::ZrBasemap> SymbolBenchPage()
{
    using namespace mapbench;
    const double extent = (kSymbolBenchSide - 1) * kCell;
    auto page = std::make_unique<zr::model::ZrBasemap>();
    page->SetUnitName(QStringLiteral("m"));
    page->SetMapDataRect(zr::model::D2DBox(kOriginX, kOriginX + extent, kOriginY, kOriginY + extent));
    page->SetPageRect(zr::model::D2DBox(1, 1 + extent / kMetresPerCm, 1, 1 + extent / kMetresPerCm));
    page->SetScale(kMetresPerCm, kMetresPerCm);
    page->SetScaleDenominator(kScaleDenominator);

    const std::vector<double> field = MakeField(kSymbolBenchSide, kCell);
    const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
    const double span = *hi > *lo ? *hi - *lo : 1.0;
    auto layer = std::make_unique<zr::model::CBaseGroup>();
    layer->SetViewName(QStringLiteral("Data"));
    for (int row = 0; row < kSymbolBenchSide; ++row)
        for (int col = 0; col < kSymbolBenchSide; ++col) {
            const double t = (field[static_cast<size_t>(row) * kSymbolBenchSide + col] - *lo) / span;
            auto point = std::make_unique<zr::model::D2PointFeature>();
            point->SetPoint(kOriginX + col * kCell, kOriginY + extent - row * kCell);
            point->symbolCode = -1 - static_cast<int>(t * 14.999);
            point->size = static_cast<float>(1.0 + 4.0 * t);
            layer->AddPoint(std::move(point), page.get());
        }
    page->AddGroupToView(kSymbolBenchLayer, std::move(layer), true);
    return page;
}

} // namespace

double SymbolEditVsClone(const QString&)
{
    using mapbench::Clock;
    using mapbench::SecondsSince;
    std::unique_ptr<zr::model::ZrBasemap> page = SymbolBenchPage();
    zr::model::ZrHtyStack* history = page->GetHistory();
    if (!page->FindGroup(kSymbolBenchLayer) || !history) {
        std::fprintf(stderr, "(c): the layer of points could not be made\n");
        return -1.0;
    }

    double cloneBest = 1e300;
    for (int run = 0; run < kSymbolBenchRuns; ++run) {
        const zr::model::CBaseGroup* layer = page->FindGroup(kSymbolBenchLayer);
        const auto t0 = Clock::now();
        std::unique_ptr<zr::model::CBaseGroup> clone = zr::model::CloneGroup(layer);
        const double s = SecondsSince(t0);
        if (!clone || clone->GetPointCount() != layer->GetPointCount()) {
            std::fprintf(stderr, "(c): the clone lacks points\n");
            return -1.0;
        }
        cloneBest = std::min(cloneBest, s);
        clone.reset();
        zr::model::CBaseGroup::WaitForClearing();
    }

    double editBest = 1e300;
    for (int run = 0; run < kSymbolBenchRuns; ++run) {
        CDlgPointAllEdit dlg;
        dlg.SetLayer(page->FindGroup(kSymbolBenchLayer), page.get());
        dlg.SetProgress({{}, [](int, int) { return true; }, {}});
        dlg.SymbolList()->selectRow(run % 15);
        dlg.SizeEdit()->setText(QStringLiteral("2.5"));
        dlg.AngleEdit()->setText(QStringLiteral("30"));
        const auto t0 = Clock::now();
        const auto result = dlg.OnOK();
        const double s = SecondsSince(t0);
        if (result != CDlgPointAllEdit::OkResult::Accepted || dlg.RestyledCount() != kSymbolBenchSide * kSymbolBenchSide) {
            std::fprintf(stderr, "(c): the editor did not restyle every point\n");
            return -1.0;
        }
        editBest = std::min(editBest, s);
        history->Clear(); // frees the recorded layer outside the timing
        zr::model::CBaseGroup::WaitForClearing();
    }
    std::printf("symbol edit: OK %.3f s, clone %.3f s (10^6 points)\n", editBest, cloneBest);
    return cloneBest > 0 ? editBest / cloneBest : -1.0;
}

} // namespace gldbench
