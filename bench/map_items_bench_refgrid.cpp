// (d) The reference grid of a UTM page: the map view benchmark's field
// (20 km square) at 1:50,000 in UTM zone 50 north, a 1 km plane mesh and a
// 0.1 degree graticule, both labelled, corner labels of both kinds. The
// figure is the median of a few builds, in milliseconds.
#include "bench/map_items_bench.h"
#include "bench/map_view_bench.h"

#include "map/items/CRefGridLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace itemsbench {

double MeshMs()
{
    using namespace mapbench;
    zr::model::ZrBasemap page;
    const double side = kSide * kCell;
    const double cm = side / kMetresPerCm;
    page.SetScale(kMetresPerCm, kMetresPerCm);
    page.SetScaleDenominator(kScaleDenominator);
    page.SetPageRect(zr::model::D2DBox(2.0, 2.0 + cm, 2.0, 2.0 + cm));
    page.SetMapDataRect(zr::model::D2DBox(kOriginX, kOriginX + side, kOriginY, kOriginY + side));
    page.SetCoordinateSystem(QStringLiteral("WGS 84 / UTM zone 50N"),
                             QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));

    zr::items::MeshLineParam param;
    param.PlaneStyle = 2;
    param.PlaneSpacing = 1000.0;
    param.LonLatStyle = 2;
    param.LonSpacing = 0.1;
    param.LatSpacing = 0.1;
    param.VertexLabeling = 3;
    auto item = std::make_unique<zr::items::CRefGridLine>();
    item->Param = param;
    auto* grid = static_cast<zr::items::CRefGridLine*>(page.PlaceMeshLines(std::move(item)));
    if (!grid || grid->GetCurveCount() == 0) {
        std::fprintf(stderr, "(d): the reference grid was not built\n");
        return -1.0;
    }
    std::vector<double> ms;
    for (int run = 0; run < 9; ++run) {
        const auto t0 = Clock::now();
        const bool ok = grid->BuildMeshLines();
        ms.push_back(SecondsSince(t0) * 1000.0);
        if (!ok) {
            std::fprintf(stderr, "(d): %s\n", grid->GetBuildMessage().toLocal8Bit().constData());
            return -1.0;
        }
    }
    zr::model::CBaseGroup::WaitForClearing();
    std::sort(ms.begin(), ms.end());
    std::printf("mesh: %d curves, %d labels; median build %.2f ms (fastest %.2f)\n", grid->GetCurveCount(),
                grid->GetAnnoteCount(), ms[ms.size() / 2], ms.front());
    return ms[ms.size() / 2];
}

} // namespace itemsbench
