// (a) "Automatic" of the custom contours on a 4000 x 4000 grid: the
// dialog's own handler (the grid read, the template read and stretched to 20
// colours, the histogram-equalised boundaries, the 20 rows of the list),
// over reading the same grid alone with GridMatrix::LoadGridFile. Best of
// three each, the file warm in the page cache for both.
#include "bench/bench_geotiff.h"
#include "bench/grid_layer_dialogs_bench.h"
#include "bench/map_view_bench.h"

#include "app/controls/CContourLevelListCtrl.h"
#include "libs/raster/GridFile.h"
#include "map/dialogs/contour/CDlgContourCustom.h"
#include "map/items/GridMatrix.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace gldbench {

namespace {

constexpr int kAutoBenchSide = 4000;
constexpr int kAutoBenchGrades = 20;
constexpr double kAutoBenchNull = 1.0e30;

} // namespace

double AutoLevelsVsLoad(const QString& folder)
{
    using mapbench::Clock;
    using mapbench::SecondsSince;

    const QString grid = folder + QStringLiteral("/AutoLevels.grd");
    const QString tbl = folder + QStringLiteral("/AutoLevels.tbl");
    {
        zr::GridGeometry geometry =
            BenchSquareGeometry(kAutoBenchSide, mapbench::kOriginX, mapbench::kOriginY, mapbench::kCell);
        geometry.nullValue = kAutoBenchNull;
        std::vector<double> values = mapbench::MakeField(kAutoBenchSide, mapbench::kCell);
        // A survey never covers its whole rectangle: the northern edge is
        // blank, as the grid of a survey block is.
        std::fill(values.begin(), values.begin() + std::ptrdiff_t(kAutoBenchSide) * 200, kAutoBenchNull);
        QString error;
        if (!zr::WriteNativeGrid(grid, geometry, values, &error)) {
            std::fprintf(stderr, "(a) grid file: %s\n", qPrintable(error));
            return -1.0;
        }
        QFile t(tbl);
        const QByteArray ramp = "red green blue\n0 0 255\n0 255 255\n0 255 0\n255 255 0\n255 0 0\n";
        if (!t.open(QIODevice::WriteOnly) || t.write(ramp) != ramp.size()) {
            std::fprintf(stderr, "(a) cannot write %s\n", qPrintable(tbl));
            return -1.0;
        }
    }

    double load = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        zr::items::GridMatrix m;
        if (m.LoadGridFile(grid, 1) != 1) {
            std::fprintf(stderr, "(a) the grid could not be read\n");
            return -1.0;
        }
        load = std::min(load, SecondsSince(t0));
    }

    CDlgContourCustom dialog;
    dialog.SetOpenGrids({grid}, 0);
    dialog.SetTemplateFolder(folder, QStringLiteral("AutoLevels.tbl"));
    dialog.Initialize();
    dialog.ColorModeList()->setCurrentIndex(1);
    dialog.TransformList()->setCurrentIndex(1);
    dialog.GradesEdit()->setText(QString::number(kAutoBenchGrades));
    double automatic = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        const bool proposed = dialog.OnAutomatic();
        const double t = SecondsSince(t0);
        if (!proposed || dialog.LevelList()->GetItemCount() != kAutoBenchGrades) {
            std::fprintf(stderr, "(a) \"Automatic\" proposed %d rows\n", dialog.LevelList()->GetItemCount());
            return -1.0;
        }
        automatic = std::min(automatic, t);
    }
    std::printf("(a) %d x %d grid, %d grades by histogram equalisation: Automatic %.3f s, load %.3f s\n",
                kAutoBenchSide, kAutoBenchSide, kAutoBenchGrades, automatic, load);
    return automatic / load;
}

} // namespace gldbench
