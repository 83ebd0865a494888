// Data plots and output benchmark, on the map view benchmark's fixture (a
// 2000 x 2000 field at 1:50,000 with a 100-level contour layer of about 10^6
// vertices):
//  (a) a stacked profile plot of a 500 x 20,000-sample database, over reading
//      its X, Y and profile columns;
//  (b) the background render of that plot, 16 colour classes, ms;
//  (c) the contour layer drawn under a 1,000-vertex mask, over drawn plain;
//  (d) Layer Data Conversion of 10^6 vertices UTM to longitude/latitude,
//      over cs2cs on the same points;
//  (e) the page exported as PDF at 600 dpi, over plain QPainter calls from
//      prepared arrays onto a QPdfWriter of the same size;
//  (f) the page exported as PNG at 300 dpi, ms.
// Parts named on the command line ("a e") run alone. Ratios are our time
// over the peer's; the last line is the summary the tooling reads, with
// "unmeasured" for a figure whose part was not run or failed (stderr says why).
#include "bench/map_plots_bench.h"
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace mapbench;
    using namespace plotsbench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    double profileDraw = -1.0;
    const double profileBuild = (wanted('a') || wanted('b')) ? ProfileBuildVsRead(folder, profileDraw) : -1.0;
    const double convert = wanted('d') ? ConvertVsCs2cs(folder) : -1.0;

    double masked = -1.0;
    double pdf = -1.0;
    double png = -1.0;
    if (wanted('c') || wanted('e') || wanted('f')) {
        const auto t0 = Clock::now();
        const MapFixture map = BuildMapFixture(folder);
        if (!map.ok)
            return 1;
        std::printf("map: %d x %d grid, %d levels: %lld lines, %lld vertices (made in %.1f s)\n", kSide, kSide,
                    kLevels, map.contourLines, map.contourVertices, SecondsSince(t0));
        if (wanted('c'))
            masked = MaskedVsPlain(map);
        if (wanted('e'))
            pdf = PdfVsQPainter(map);
        if (wanted('f'))
            png = Png300Ms(map);
    }

    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    BenchSummary()
        .Add("profile_build_vs_read", profileBuild, 3, why('a'))
        .Add("profile_draw_ms", profileDraw, 1, why('b'))
        .Add("masked_vs_plain", masked, 3, why('c'))
        .Add("convert_vs_cs2cs", convert, 3, why('d'))
        .Add("pdf_vs_qpainter", pdf, 3, why('e'))
        .Add("png300_ms", png, 1, why('f'))
        .Print();
    return 0;
}
