// (b) Clipping a 4000 x 4000 grid by another 4000 x 4000 grid's outline
// ("Internal"): both grids read from their files, the keep pass, the crop
// and the output written as a native grid. The floor is the file work alone
// through the grid library: reading both grids and writing the same output.
// The reference grid lies a third of a cell north-east of the clip grid and
// holds data only inside a wobbly survey outline, so the nearest-node
// rounding and the crop both do real work. Best of three each.
#include "bench/grid_layer_dialogs_bench.h"
#include "bench/map_view_bench.h"

#include "libs/raster/GridFile.h"
#include "map/dialogs/gridtools/GridToolFiles.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace gldbench {

namespace {

constexpr int kClipOutlineSide = 4000;
constexpr double kClipOutlineNull = 1.70141e38;

zr::GridGeometry ClipOutlineGeometry(double shift)
{
    zr::GridGeometry g;
    g.columns = kClipOutlineSide;
    g.rows = kClipOutlineSide;
    g.originX = mapbench::kOriginX + shift;
    g.originY = mapbench::kOriginY + shift;
    g.cellWidth = mapbench::kCell;
    g.cellHeight = mapbench::kCell;
    g.nullValue = kClipOutlineNull;
    return g;
}

// The reference grid: the field inside a wobbly outline round the centre,
// nulls outside it.
std::vector<double> ClipOutlineReference(std::vector<double> values)
{
    const double half = kClipOutlineSide / 2.0;
    for (int r = 0; r < kClipOutlineSide; ++r) {
        double* row = values.data() + size_t(r) * size_t(kClipOutlineSide);
        for (int c = 0; c < kClipOutlineSide; ++c) {
            const double dx = c - half, dy = r - half;
            const double a = std::atan2(dy, dx);
            const double reach = half * (0.8 + 0.08 * std::sin(5 * a) + 0.04 * std::cos(13 * a));
            if (dx * dx + dy * dy > reach * reach)
                row[c] = kClipOutlineNull;
        }
    }
    return values;
}

} // namespace

double ClipVsIo(const QString& folder)
{
    using mapbench::Clock;
    const QString clipPath = folder + QStringLiteral("/outline_clip.grd");
    const QString referencePath = folder + QStringLiteral("/outline_reference.grd");
    const QString ours = folder + QStringLiteral("/outline_ours.grd");
    const QString floorOut = folder + QStringLiteral("/outline_floor.grd");
    {
        std::vector<double> field = mapbench::MakeField(kClipOutlineSide, mapbench::kCell);
        QString error;
        if (!zr::WriteNativeGrid(clipPath, ClipOutlineGeometry(0.0), field, &error) ||
            !zr::WriteNativeGrid(referencePath, ClipOutlineGeometry(mapbench::kCell / 3),
                                 ClipOutlineReference(std::move(field)), &error)) {
            std::fprintf(stderr, "(b) cannot write the benchmark's grids in %s: %s\n", qPrintable(folder),
                         qPrintable(error));
            return -1.0;
        }
    }

    constexpr int kRuns = 3;
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        const zr::gridtools::GridToolResult r = zr::gridtools::ClipGridByGridOutline(
            referencePath, clipPath, ours, zr::gridtools::GridOutlineMode::Internal, [](int, int) { return true; });
        const double t = mapbench::SecondsSince(t0);
        if (!r.Ok()) {
            std::fprintf(stderr, "(b) the clip failed: %s\n", qPrintable(r.message));
            return -1.0;
        }
        best = std::min(best, t);
    }
    zr::GridRaster output;
    if (!zr::ReadGridFile(ours, output).Ok()) {
        std::fprintf(stderr, "(b) the clipped grid cannot be read back\n");
        return -1.0;
    }

    double floor = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        zr::GridRaster reference, clip;
        const bool read = zr::ReadGridFile(referencePath, reference).Ok() && zr::ReadGridFile(clipPath, clip).Ok();
        const bool written = read && zr::WriteNativeGrid(floorOut, output.geometry, output.values);
        const double t = mapbench::SecondsSince(t0);
        if (!written) {
            std::fprintf(stderr, "(b) the floor's reads or write failed\n");
            return -1.0;
        }
        floor = std::min(floor, t);
    }
    std::printf("(b) clip by outline: %d x %d by %d x %d, output %d x %d with %lld valid nodes; clip %.3f s, "
                "read both and write %.3f s\n",
                kClipOutlineSide, kClipOutlineSide, kClipOutlineSide, kClipOutlineSide, output.geometry.columns,
                output.geometry.rows, static_cast<long long>(output.validCount), best, floor);
    return best / floor;
}

} // namespace gldbench
