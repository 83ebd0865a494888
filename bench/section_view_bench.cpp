// Section window benchmark. An airborne EM survey's resistivity-depth cells:
// 12 blocks of 2,000 stations by 40 layers, 960,000 borderless axis-aligned
// four-vertex cell polygons on an A1 page, written twice by the bench: as a
// plan map (the blocks as strips in survey coordinates at 1:50,000) and as
// an integrated map (one section group view holding the 12 blocks, each in
// its own section view, the cells in page centimetres). Both are shown in a
// 1600 x 1000 view (offscreen unless a display is set; run it under Xvfb):
//  (a) opening the integrated map up to its first finished frame, over
//      opening the plan map in the map view the same way;
//  (b) one frame of a pan drag, over a bare drawImage of the view's image
//      into the same widget;
//  (c) the background render after zooming x4 into the centre (ms);
//  (d) from a new navigation to the stop of the full render it cancels (ms);
//  (e) saving the integrated map (temporary file, fsync, rename), over
//      fwrite + fsync of the same bytes;
//  (f) reading the page file into a document, in MB/s.
// Parts named on the command line ("e f") run alone. Best of several runs
// each; the last line is the summary the tooling reads; a figure whose part
// was not run or failed reads "unmeasured" there, and stderr says why.
#include "bench/bench_summary.h"
#include "bench/map_view_bench.h"
#include "bench/section_bench_page.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/CMapDoc.h"
#include "map/view/ZrPageView.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace mapbench;
using namespace secbench;
using zr::model::D2DBox;

// The plan map: 1:50,000, survey coordinates east and north.
constexpr double kMetresPerCm = 500.0;
constexpr double kEast0 = 500000.0;
constexpr double kNorthTop = 3000000.0 + (kBottom - kTop) * kMetresPerCm;

bool WritePlanMap(const QString& path, const std::vector<std::int32_t>& colours)
{
    using namespace zr::model;
    auto page = std::make_unique<ZrBasemap>();
    page->SetFilePath(path);
    ZrTemplate tmpl;
    tmpl.name = QStringLiteral("A1(Horizontal)");
    tmpl.paperName = QStringLiteral("A1");
    tmpl.in_Top = tmpl.in_Bottom = tmpl.in_Left = tmpl.in_Right = kTop;
    ZrPaperSize paper;
    paper.Media = tmpl.paperName;
    paper.Width = kPaperWidth;
    paper.Height = kPaperHeight;
    page->SetTemplate(tmpl);
    page->SetPaperSize(paper);
    page->SetScale(kMetresPerCm, kMetresPerCm);
    page->SetScaleDenominator(kMetresPerCm * 100.0);
    page->SetPageRect(D2DBox(kLeft, kRight, kTop, kBottom));
    page->SetMapDataRect(D2DBox(kEast0, kEast0 + (kRight - kLeft) * kMetresPerCm,
                                kNorthTop - (kBottom - kTop) * kMetresPerCm, kNorthTop));
    page->SetUnitName(QStringLiteral("m"));
    const auto survey = [](double x, double y) {
        return D2DPoint(kEast0 + (x - kLeft) * kMetresPerCm, kNorthTop - (y - kTop) * kMetresPerCm);
    };
    for (int b = 0; b < kBlocks; ++b) {
        std::unique_ptr<CBaseGroup> layer = BlockLayer(b, colours, survey);
        layer->SetViewName(kViewData);
        layer->SetCoordKind(kCoordData);
        page->AddGroupToView(QStringLiteral("Line%1").arg(b + 1), std::move(layer), false)->drawOrder = b;
    }
    page->ViewVisible(kViewData) = true;
    if (MapDrawContext* dc = page->GetDrawContext()) {
        dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
        if (const D2DBox* full = page->GetFullExtent(true); full && !full->IsEmpty())
            nav::FitFullPage(*dc, *full, ZrRect{0, 0, kViewWidth, kViewHeight});
    }
    zr::CMapDoc doc;
    doc.OnNewDocument();
    doc.SetBasemap(std::move(page));
    const bool saved = doc.OnSaveDocument(path);
    if (!saved)
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(doc.LastError()));
    doc.OnCloseDocument();
    return saved;
}

bool WriteIntegratedMap(const QString& path, const std::vector<std::int32_t>& colours)
{
    using namespace zr::model;
    std::unique_ptr<ZrSecBasemap> page = MakeIntegratedPage(QFileInfo(path).fileName(), colours);
    page->SetFilePath(path);
    zr::CSecDoc doc;
    doc.OnNewDocument();
    doc.SetSectionMap(std::move(page));
    const bool saved = doc.OnSaveDocument(path);
    if (!saved)
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(doc.LastError()));
    doc.OnCloseDocument();
    return saved;
}

bool OpenIntegratedMap(OpenPage& page, const QString& path)
{
    auto doc = std::make_unique<zr::CSecDoc>();
    if (!doc->OnOpenDocument(path)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(doc->LastError()));
        return false;
    }
    page.doc = std::move(doc);
    ShowPage(page, std::make_unique<zr::CDlgSecView>());
    return true;
}

// (f) The page file read into a fresh document, best of five: MB/s.
double ReadMbPerSecond(const QString& path)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        zr::CSecDoc doc;
        const auto t0 = Clock::now();
        if (!doc.OnOpenDocument(path)) {
            std::fprintf(stderr, "(f) cannot open %s: %s\n", qPrintable(path), qPrintable(doc.LastError()));
            return -1.0;
        }
        best = std::min(best, SecondsSince(t0));
        doc.OnCloseDocument();
        // The next read should not share the heap with this one's freeing.
        zr::model::CBaseGroup::WaitForClearing();
    }
    std::printf("(f) read: %.1f MB page file in %.1f ms\n", megabytes, best * 1e3);
    return megabytes / best;
}

} // namespace

int main(int argc, char** argv)
{
    MapBenchStart start(argc, argv);
    if (start.Folder().isEmpty())
        return 1;
    const QString folder = start.Folder();
    const auto wanted = [&start](char part) { return start.Wanted(part); };

    const auto t0 = Clock::now();
    const QString planPath = folder + QStringLiteral("/Cells.map");
    const QString integratedPath = folder + QStringLiteral("/Cells.zmap");
    {
        const std::vector<std::int32_t> colours = CellColours();
        if (!WriteIntegratedMap(integratedPath, colours) || (wanted('a') && !WritePlanMap(planPath, colours)))
            return 1;
    }
    std::printf("pages: %d blocks of %d x %d cells, %d polygons on A1 (written in %.1f s, %.1f MB integrated)\n",
                kBlocks, kStations, kLayers, kBlocks * kStations * kLayers, SecondsSince(t0),
                QFileInfo(integratedPath).size() / 1e6);

    double saveRatio = -1.0;
    if (wanted('e')) {
        zr::CSecDoc doc;
        if (doc.OnOpenDocument(integratedPath))
            saveRatio = SaveVsFsync(doc, integratedPath, folder);
        else
            std::fprintf(stderr, "(e) cannot open %s: %s\n", qPrintable(integratedPath), qPrintable(doc.LastError()));
        doc.OnCloseDocument();
    }
    const double readRate = wanted('f') ? ReadMbPerSecond(integratedPath) : -1.0;

    // The plan map in the map view: its first frame only.
    double planFirstFrame = -1.0;
    if (wanted('a')) {
        MapFixture plan;
        plan.folder = folder;
        plan.mapPath = planPath;
        std::printf("plan map in the map view:\n");
        planFirstFrame = RunViewParts(plan, QStringLiteral("a")).firstFrameSeconds;
    }
    QString viewParts;
    for (char part : {'a', 'b', 'c', 'd'})
        if (wanted(part))
            viewParts += QLatin1Char(part);
    ViewResults view;
    if (!viewParts.isEmpty()) {
        PageViewKind kind;
        kind.open = OpenIntegratedMap;
        kind.fullPage = [](zr::ZrPageView& v) { static_cast<zr::CDlgSecView&>(v).FullPage(); };
        std::printf("integrated map in the section view:\n");
        view = RunViewParts(integratedPath, viewParts, kind);
    }
    const double firstFrameRatio =
        view.firstFrameSeconds > 0 && planFirstFrame > 0 ? view.firstFrameSeconds / planFirstFrame : -1.0;
    const double panRatio = view.panFrameMs > 0 && view.blitMs > 0 ? view.panFrameMs / view.blitMs : -1.0;

    const auto why = [&](char part, const char* failed) { return wanted(part) ? failed : "its part was not run"; };
    BenchSummary()
        .Add("first_frame_vs_map", firstFrameRatio, 3, why('a', "a first frame failed; see above"))
        .Add("pan_frame_vs_blit", panRatio, 3, why('b', "the pan frame or the blit failed"))
        .Add("zoom_render_ms", view.zoomRenderMs, 1, why('c', "the zoomed render failed"))
        .Add("cancel_ms", view.cancelMs, 2, why('d', "the cancelled render failed"))
        .Add("save_vs_fsync", saveRatio, 3, why('e', "the save failed; see above"))
        .Add("read_mb_s", readRate, 1, why('f', "the read failed; see above"))
        .Print();
    return 0;
}
