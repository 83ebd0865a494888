// The section contour parts of the resistivity-depth section benchmark, on
// the section grid benchmark's line gridded onto 2,000 x 200 nodes:
// (c) CSectionContour::CreateFromGrid with 50 labelled levels (the grid file
//     read, traced, mapped into the frame, labelled) over gdal_contour -fl
//     with the same levels on the same values as a GeoTIFF into a shapefile;
// (d) the labelling alone over the same walk with every place free.
// Best of three each.
#include "bench/bench_geotiff.h"
#include "bench/map_view_bench.h"
#include "bench/section_cdi_bench.h"
#include "bench/section_grid_bench_line.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/items/ContourLabels.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionGrid.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace sectioncdibench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

constexpr int kContourLevels = 50;
constexpr int kContourRuns = 3;

// The section page with the gridded line and a contour layer in its view,
// made once for both parts.
struct ContourFixture {
    bool ok = false;
    zr::model::ZrSecBasemap page;
    zr::section::CSectionGrid* grid = nullptr;
    zr::section::CSectionContour* contour = nullptr;
    std::vector<double> levels;
    QString tif;
};

ContourFixture& Fixture(const QString& folder)
{
    static ContourFixture f;
    static bool made = false;
    // Set before any work is done, so a failed set-up is remembered and not tried again: the
    // second part gets the same fixture with ok still false. Only the first caller's folder
    // counts.
    if (made)
        return f;
    made = true;

    const QString dbPath = folder + QStringLiteral("/contour_line.zdb");
    secgridbench::Columns columns;
    if (!secgridbench::WriteDatabase(dbPath, columns)) {
        std::fprintf(stderr, "(c) the line database could not be written\n");
        return f;
    }
    ZrDataBase db;
    if (!db.ReadFile(dbPath)) {
        std::fprintf(stderr, "(c) the line database could not be read\n");
        return f;
    }
    f.page.SetScale(1.0, 1.0);
    auto made_grid = std::make_unique<zr::section::CSectionGrid>();
    secgridbench::SetLayer(*made_grid, columns);
    made_grid->SetGridPath(folder + QStringLiteral("/Section Grid_L1.grd"));
    // The grid layer has to be on the page and built before the levels can be chosen, as they come
    // from its smallest and largest values.
    f.grid = static_cast<zr::section::CSectionGrid*>(f.page.AddGroup(
        QStringLiteral("Section Grid_L1"), std::move(made_grid), QStringLiteral("Section_1"), 1, false));
    if (!f.grid->CreateFromDatabase(&db)) {
        std::fprintf(stderr, "(c) section grid: %s\n", qPrintable(f.grid->GetBuildMessage()));
        return f;
    }
    f.contour = static_cast<zr::section::CSectionContour*>(
        f.page.AddGroup(QStringLiteral("Section Contours"), std::make_unique<zr::section::CSectionContour>(),
                        QStringLiteral("Section_1"), 1, true));

    const CGrdData& grd = f.grid->GetImage()->GetGrdData();
    const double zMin = grd.GetMinData(), zMax = grd.GetMaxData();
    // Levels sit in the middle of 50 equal bands, so none falls on the minimum or maximum. For
    // values from 0 to 100 they would be 1, 3, 5 and so on up to 99.
    for (int k = 0; k < kContourLevels; ++k)
        f.levels.push_back(zMin + (k + 0.5) * (zMax - zMin) / kContourLevels);

    zr::section::CSectionContour& c = *f.contour;
    c.GridName = f.grid->name;
    c.LabelSize = 1.5;
    c.LabelDecimal = 1;
    c.LabelType = zr::section::CSectionContour::kUpOnMapStraight;
    c.Levels = f.levels;
    for (int k = 0; k < kContourLevels; ++k) {
        // Red stays full while the blue byte grows by 5 per level, from 0x0000FF to 0xF500FF at k
        // = 49. The byte would overflow from k = 52 on.
        c.LevelColors.push_back(std::int32_t(0x0000FF + 0x050000 * k));
        c.LevelWidths.push_back(0.05);
    }
    // One flag per level, all on; LabelsVsWalk switches them off for a while and puts them back.
    c.LevelLabels.assign(f.levels.size(), true);

    f.tif = folder + QStringLiteral("/SectionContour.tif");
    // The GeoTIFF gets the values of the built grid with its own corner, cell size and nodata
    // value, so both programs contour the same surface.
    std::vector<double> values(grd.Values());
    if (!WriteBenchGeoTiffGrid(f.tif, values, grd.GetCols(), grd.GetRows(), grd.GetXllCorner(), grd.GetYllCorner(),
                               grd.GetXCellSize(), grd.GetYCellSize(), grd.GetNodataValue())) {
        std::fprintf(stderr, "(c) the GeoTIFF could not be written\n");
        return f;
    }
    f.ok = true;
    return f;
}

long long VertexCount(const zr::model::CBaseGroup& g)
{
    long long n = 0;
    for (int i = 0; i < g.GetCurveCount(); ++i)
        for (int p = 0; p < g.GetCurve(i)->GetPartCount(); ++p)
            n += g.GetCurve(i)->GetPart(p)->GetCount();
    return n;
}

} // namespace

double SectionContourVsGdal(const QString& folder)
{
    // Looked up before the fixture is made, so that a missing program does not cost the gridding.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gdal_contour"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "(c) gdal_contour not installed (scripts/install-bench-deps)\n");
        return -1.0;
    }
    ContourFixture& f = Fixture(folder);
    if (!f.ok)
        return -1.0;

    double ours = 1e300;
    for (int run = 0; run < kContourRuns; ++run) {
        const auto t0 = Clock::now();
        // Each run rebuilds the same layer, labels included, from the grid. The counts printed at
        // the end are those of the last run.
        if (!f.contour->CreateFromGrid(f.grid)) {
            std::fprintf(stderr, "(c) section contours: %s\n", qPrintable(f.contour->GetBuildMessage()));
            return -1.0;
        }
        ours = std::min(ours, SecondsSince(t0));
    }

    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("ELEV"), QStringLiteral("-fl")};
    for (const double level : f.levels)
        arguments << QString::number(level, 'g', 17);
    double theirs = 1e300;
    for (int run = 0; run < kContourRuns; ++run) {
        // A new output name for each run, so that gdal_contour does not meet the shapefile of the
        // run before.
        const QString shp = folder + QStringLiteral("/section_lines%1.shp").arg(run);
        const double t = mapbench::RunPeer(program, arguments + QStringList{f.tif, shp});
        if (t < 0.0) {
            std::fprintf(stderr, "(c) gdal_contour failed\n");
            return -1.0;
        }
        theirs = std::min(theirs, t);
    }
    std::printf("(c) section contours, %d levels on %d x %d: ours %.3f s (%d curves, %lld vertices, %d labels), "
                "gdal_contour %.3f s\n",
                kContourLevels, secgridbench::kColumns, secgridbench::kRows, ours, f.contour->GetCurveCount(),
                VertexCount(*f.contour), f.contour->GetAnnoteCount(), theirs);
    return ours / theirs;
}

double LabelsVsWalk(const QString& folder)
{
    ContourFixture& f = Fixture(folder);
    if (!f.ok)
        return -1.0;
    // The lines as traced, unlabelled: each run labels a fresh copy.
    zr::section::CSectionContour& c = *f.contour;
    const std::vector<bool> flags = c.LevelLabels;
    // With all flags off CreateFromGrid leaves the lines without labels. The flags return before
    // the result is checked, so the shared layer keeps its settings even on failure, and the
    // copies made below have levels to label.
    c.LevelLabels.assign(flags.size(), false);
    const bool built = c.CreateFromGrid(f.grid);
    c.LevelLabels = flags;
    if (!built) {
        std::fprintf(stderr, "(d) section contours: %s\n", qPrintable(c.GetBuildMessage()));
        return -1.0;
    }

    // Times LabelContours alone: copying the lines happens before the clock starts. Labelling a
    // copy leaves the traced lines in c free of labels for the next run and for the other lookup.
    // The best time is returned, and the annotation count of the last run goes out through labels.
    const auto place = [&](zr::items::LabelLookup lookup, int& labels) {
        double best = 1e300;
        for (int run = 0; run < kContourRuns; ++run) {
            zr::section::CSectionContour copy;
            copy = c;
            // The owner is set explicitly after the assignment, so that the copy is labelled
            // against the same page as the original.
            copy.SetOwner(c.GetOwner());
            const auto t0 = Clock::now();
            copy.LabelContours(lookup);
            best = std::min(best, SecondsSince(t0));
            labels = copy.GetAnnoteCount();
        }
        return best;
    };
    int placed = 0, free = 0;
    // Both calls walk the same lines with the same settings and differ only in the lookup, so the
    // ratio shows what collision testing adds. The two annotation counts may differ, since the
    // free walk turns no place down.
    const double grid = place(zr::items::LabelLookup::Grid, placed);
    const double walk = place(zr::items::LabelLookup::Free, free);
    std::printf("(d) labels: %.4f s for %d annotations; the walk with every place free %.4f s (%d annotations)\n",
                grid, placed, walk, free);
    return walk > 0.0 ? grid / walk : -1.0;
}

} // namespace sectioncdibench
