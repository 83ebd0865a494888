// The map window benchmark's driver; what it measures is described in
// map_view_bench.cpp.
#include "bench/map_view_bench.h"
#include "bench/bench_summary.h"


#include <QString>

#include <cstdio>

// Runs the wanted parts in one scratch folder and gathers their figures into one summary. A figure
// of -1 stands for a part that was not run or failed, and it reaches the summary with a reason.
// The exit code is 1 only when the scratch folder or the map could not be made; a failed part
// still ends in 0.
int main(int argc, char** argv)
{
    using namespace mapbench;
    MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const double contourRatio = wanted('e') ? ContourBuildVsGdal(folder) : -1.0;

    const auto t0 = Clock::now();
    // Built whichever parts are wanted, so a run of "e" alone also ends here with 1 when the map
    // fails.
    const MapFixture map = BuildMapFixture(folder);
    if (!map.ok)
        return 1;
    std::printf("map: %d x %d grid (%.1f .. %.1f nT), %d levels every %.3f nT: %lld lines, %lld vertices "
                "(made in %.1f s)\n",
                kSide, kSide, map.zMin, map.zMax, kLevels, map.interval, map.contourLines, map.contourVertices,
                SecondsSince(t0));

    // Comes before the view parts, which save the map file again after fitting the page.
    const double saveRatio = wanted('f') ? SaveVsFsync(map) : -1.0;

    QString viewParts;
    for (char part : {'a', 'b', 'c', 'd'})
        if (wanted(part))
            viewParts += QLatin1Char(part);
    // With no letters RunViewParts would still open the map four times, so it is skipped and the
    // defaults of -1 stay.
    const ViewResults view = viewParts.isEmpty() ? ViewResults() : RunViewParts(map, viewParts);
    const double gmtSeconds = wanted('a') ? GmtDrawSeconds(map, 3) : -1.0;
    if (gmtSeconds > 0)
        std::printf("(a) gmt: grid and %d levels into a PNG in %.2f s\n", kLevels, gmtSeconds);
    // Both figures must be positive: two failures would otherwise give -1 / -1 = 1, a believable
    // ratio.
    const double firstFrameRatio =
        view.firstFrameSeconds > 0 && gmtSeconds > 0 ? view.firstFrameSeconds / gmtSeconds : -1.0;
    const double panRatio = view.panFrameMs > 0 && view.blitMs > 0 ? view.panFrameMs / view.blitMs : -1.0;

    const auto why = [&](char part, const char* failed) { return wanted(part) ? failed : "its part was not run"; };
    BenchSummary()
        .Add("first_frame_vs_gmt", firstFrameRatio, 3,
             why('a', view.firstFrameSeconds > 0 ? "gmt is missing or failed; see above" : "the first frame failed"))
        .Add("pan_frame_vs_blit", panRatio, 3, why('b', "the pan frame or the blit failed"))
        .Add("zoom_render_ms", view.zoomRenderMs, 1, why('c', "the zoomed render failed"))
        .Add("cancel_ms", view.cancelMs, 2, why('d', "the cancelled render failed"))
        .Add("contour_build_vs_gdal", contourRatio, 3, why('e', "the build or gdal_contour failed; see above"))
        .Add("save_vs_fsync", saveRatio, 3, why('f', "the save failed; see above"))
        .Print();
    return 0;
}
