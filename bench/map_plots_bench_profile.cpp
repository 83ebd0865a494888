// Parts (a) and (b) of the data plots benchmark: the stacked profile
// builder over a database the benchmark writes, against reading the same
// X, Y and profile columns through the engine; then the background render
// of the whole plot in the view's window.
#include "bench/bench_survey_db.h"
#include "bench/map_plots_bench.h"

#include "map/items/CProfilePlot.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/MapRenderJob.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace plotsbench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

constexpr int kLines = 500;
// Together with the line count this makes 10,000,000 samples per column.
constexpr int kSamples = 20000;
constexpr double kSpacing = 5.0;      // m between readings
constexpr double kLineSpacing = 100.0; // m between lines
constexpr double kEast = 500000.0;
constexpr double kNorth = 3000000.0;

// East-west lines, every other one flown westwards, with X, Y and a total
// field of one decimal swinging about 50,000 nT.
bool WriteSurvey(const QString& path, int& fieldChannel)
{
    // The database exists only inside this function; both measurements later read the saved file
    // again.
    ZrDataBase db;
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, path, "", columns, QStringLiteral("Mag")))
        return false;
    const int x = columns.x;
    const int y = columns.y;
    // Handed back to the caller, because the column read and the plot both need this channel
    // number.
    fieldChannel = columns.value;
    const size_t count = static_cast<size_t>(kSamples);
    std::vector<double> xs(count), ys(count), values(count);
    // All lines are added inside one bulk change, which must be ended before the database is
    // saved.
    db.BeginBulkChange();
    for (int l = 0; l < kLines; ++l) {
        // Line names go up in tens, from 1000 to 5990.
        ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(1000 + 10 * l)));
        for (int i = 0; i < kSamples; ++i) {
            // On odd lines s counts down: i = 0 gives 19,999 and the last i gives 0. The positions
            // still run over the same eastings, but are stored from east to west.
            const int s = l % 2 ? kSamples - 1 - i : i;
            xs[size_t(i)] = kEast + kSpacing * s + std::sin(s * 0.01);
            ys[size_t(i)] = kNorth + kLineSpacing * l + std::cos(s * 0.013);
            // The value stays within 34 nT of 50,000. Multiplying by ten, rounding and dividing
            // again keeps one decimal: 50012.347 becomes 500123 and then 50012.3.
            values[size_t(i)] =
                std::round((50000.0 + 30.0 * std::sin(s * 0.002 + l) + 4.0 * std::sin(s * 0.031)) * 10.0) / 10.0;
        }
        line->GetChannel(x)->SetChannelData(xs.data(), kSamples);
        line->GetChannel(y)->SetChannelData(ys.data(), kSamples);
        line->GetChannel(fieldChannel)->SetChannelData(values.data(), kSamples);
        // The line just added is the last one. It has to be selected, because ReadColumns skips
        // lines that are not.
        db.SelectLine(db.GetLineCount() - 1, true);
    }
    db.EndBulkChange();
    return BenchSaveSurveyDb(db, path, "");
}

// The peer: every selected line's X, Y and profile columns read whole.
double ReadColumns(ZrDataBase& db, int field)
{
    const int x = db.GetXIndex();
    const int y = db.GetYIndex();
    std::vector<double> xs, ys, vs;
    // One value from each column goes into the sum, which gives the reads a result that the caller
    // uses.
    double sum = 0.0;
    for (int e = 0; e < db.GetLineCount(); ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        const int n = line->GetChannel(x)->GetChannelPointCount();
        xs.resize(size_t(n));
        ys.resize(size_t(n));
        vs.resize(size_t(n));
        line->GetChannel(x)->GetChannelData(xs.data(), n);
        line->GetChannel(y)->GetChannelData(ys.data(), n);
        line->GetChannel(field)->GetChannelData(vs.data(), n);
        sum += xs[0] + ys[size_t(n) - 1] + vs[0];
    }
    return sum;
}

zr::items::ProfilePlotParam BenchParam(int field)
{
    zr::items::ProfilePlotParam p;
    p.ProfileChannel = field;
    // The middle of the field's swing, so the profile passes to both sides of it and both fill
    // colours are used.
    p.ProfileBase = 50000.0;
    // 30 nT swing one line spacing sideways.
    p.ProfileScale = 30.0 / kLineSpacing;
    p.ColorClassNum = 16;
    p.PositiveFillColor = 0x0000FF;
    p.NegativeFillColor = 0xFF0000;
    p.DrawLine = 1;
    p.LineColor = 0x000000;
    p.LineThickness = 0.1;
    return p;
}

// A page at a scale that fits the survey whole into the benchmark's view.
std::unique_ptr<zr::model::ZrBasemap> MakePage()
{
    auto page = std::make_unique<zr::model::ZrBasemap>();
    const double margin = 2.0 * kLineSpacing;
    // The box covers 100,400 m by 50,400 m with its margins.
    const zr::model::D2DBox map(kEast - margin, kEast + kSpacing * kSamples + margin, kNorth - margin,
                                kNorth + kLineSpacing * kLines + margin);
    const double pixelsPerCm = 10.0;
    // The larger of the two ratios wins, so both directions fit. In a 1600 x 1000 view the width
    // needs 100,400 / 156 = 643.6 m per cm and the height 50,400 / 96 = 525, so the width decides.
    const double unitsPerCm = std::max((map.xmax - map.xmin) / ((mapbench::kViewWidth - 40) / pixelsPerCm),
                                       (map.ymax - map.ymin) / ((mapbench::kViewHeight - 40) / pixelsPerCm));
    page->SetUnitName(QStringLiteral("m"));
    page->SetMapDataRect(map);
    // The 2 cm offset is 20 pixels at 10 pixels per cm, half of the 40 pixels taken off the view
    // above.
    page->SetPageRect(zr::model::D2DBox(2.0, 2.0 + (map.xmax - map.xmin) / unitsPerCm, 2.0,
                                        2.0 + (map.ymax - map.ymin) / unitsPerCm));
    page->SetScale(unitsPerCm, unitsPerCm);
    page->ViewVisible(QStringLiteral("Data")) = true;
    page->GetDrawContext()->SetPixelsPerCm(pixelsPerCm, pixelsPerCm);
    return page;
}

// Milliseconds of one background render of the page into the view's window.
double RenderMs(zr::model::ZrBasemap& page)
{
    zr::model::MapDrawContext* dc = page.GetDrawContext();
    const zr::model::ZrRect client{0, 0, mapbench::kViewWidth, mapbench::kViewHeight};
    page.PrepareForDraw();
    zr::MapRenderRequest request;
    request.page = &page;
    request.context = *dc;
    request.context.AttachDC(nullptr);
    request.context.SetFeedback(nullptr);
    request.pageLock = zr::MapPageDrawLock(&page);
    zr::MapRenderJobState state;
    // No zoom is needed, as MakePage has already chosen a scale that fits the view.
    state.transform.zoom = 1.0;
    state.transform.client = client;
    state.transform.dpr = 1.0;
    state.transform.valid = true;
    const auto t0 = Clock::now();
    zr::RenderMapPage(request, state);
    const double ms = SecondsSince(t0) * 1e3;
    return state.completed ? ms : -1.0;
}

} // namespace

double ProfileBuildVsRead(const QString& folder, double& drawMs)
{
    // Set first, so that every early return leaves the draw time marked as not measured.
    drawMs = -1.0;
    const QString path = folder + QStringLiteral("/profile_bench.zdb");
    int field = -1;
    const auto t0 = Clock::now();
    if (!WriteSurvey(path, field))
        return -1.0;
    std::printf("(a) database of %d lines x %d samples written in %.1f s\n", kLines, kSamples, SecondsSince(t0));

    constexpr int kRuns = 3;
    double best = 1e300;
    double bestPeer = 1e300;
    // Holds the plot of the latest run; the last one is what gets rendered for (b).
    std::unique_ptr<zr::items::CProfilePlot> kept;
    auto page = MakePage();
    for (int r = 0; r < kRuns; ++r) {
        {
            // Each side of each run opens its own database, so the build cannot profit from
            // columns that the peer has already read. Opening the file comes before the clock
            // starts in both cases.
            ZrDataBase db;
            if (!db.ReadFile(path))
                return -1.0;
            const auto t1 = Clock::now();
            // Storing the sum in a volatile keeps the compiler from dropping the reads as unused.
            volatile double sink = ReadColumns(db, field);
            (void)sink;
            bestPeer = std::min(bestPeer, SecondsSince(t1));
        }
        // Each run starts from the same memory: the last run's plot goes first.
        kept.reset();
        zr::model::CBaseGroup::WaitForClearing();
        {
            ZrDataBase db;
            if (!db.ReadFile(path))
                return -1.0;
            auto plot = std::make_unique<zr::items::CProfilePlot>();
            plot->name = QStringLiteral("Stacked Profile Map_profile_bench");
            // The page is made before the loop and outlives every run, so one page can be the
            // owner of each plot.
            plot->SetOwner(page.get());
            plot->SetPlotParam(BenchParam(field));
            const auto t1 = Clock::now();
            // A build that reports success but produces no polygons is treated as failed, since
            // its time would mean nothing.
            if (!plot->BuildProfilePlot(db) || plot->GetPolygonCount() == 0) {
                std::fprintf(stderr, "(a) the build failed\n");
                return -1.0;
            }
            best = std::min(best, SecondsSince(t1));
            kept = std::move(plot);
        }
        zr::model::CBaseGroup::WaitForClearing();
    }
    // Counted now because the next step moves the plot into the page and leaves kept empty.
    const int lobes = kept->GetPolygonCount();
    std::printf("(a) stacked profile: build %.3f s (%d lobes), column read %.3f s\n", best, lobes, bestPeer);

    page->AddGroup(std::move(kept));
    double bestDraw = 1e300;
    for (int r = 0; r < kRuns; ++r) {
        const double ms = RenderMs(*page);
        if (ms < 0.0) {
            std::fprintf(stderr, "(b) the render did not complete\n");
            // The build ratio is already valid here, so it is still returned, while drawMs stays
            // at -1.
            return best / bestPeer;
        }
        bestDraw = std::min(bestDraw, ms);
    }
    // Set only after all renders have completed.
    drawMs = bestDraw;
    std::printf("(b) background render of %d lobes, 16 colour classes, %d x %d: %.1f ms\n", lobes,
                mapbench::kViewWidth, mapbench::kViewHeight, bestDraw);
    return best / bestPeer;
}

} // namespace plotsbench
