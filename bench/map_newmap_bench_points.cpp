// Part (b) of the new-map benchmark: Point Position Symbol Drawing over
// 200 lines x 5,000 points with a mask column, from the OK of the dialog
// (the build through the layer placement) to the first finished render of
// the layer in a 1600 x 1000 map view, over GMT drawing the same points as
// 2 mm circles into a 1600 x 1000 PNG.
#include "bench/bench_survey_db.h"
#include "bench/map_newmap_bench.h"
#include "bench/map_view_bench.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PointPositionLayer.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace newmapbench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

// Both counts feed the spacings below, so changing one keeps the square filled and only alters the
// density: 100000 / 5000 gives the 20 m step and 100000 / 200 the 500 m between lines.
constexpr int kLines = 200;
constexpr int kPointsPerLine = 5000;
// 100 km square: readings 20 m apart, lines 500 m apart.
constexpr double kWest = 500000.0;
constexpr double kSouth = 3000000.0;
// Metres, unlike mapbench::kSide, which counts grid cells. Only Clock and SecondsSince are brought
// in from that namespace, so the two names don't clash here.
constexpr double kSide = 100000.0;
constexpr double kStep = kSide / kPointsPerLine;
constexpr double kLineSpacing = kSide / kLines;
// Every seventh reading has no mask value and is not drawn.
constexpr int kMaskGap = 7;
// Limits each wait on the view separately, not a whole run.
constexpr int kTimeoutMs = 300000;

// The survey written with the engine; the drawn points also go to `text`
// ("x y" lines) for the peer.
bool WritePointSurvey(const QString& path, const QString& text, long long& drawn)
{
    ZrDataBase db;
    BenchSurveyColumns columns;
    if (!BenchCreateSurveyDb(db, path, "(b) ", columns, QStringLiteral("Mask")))
        return false;
    const int x = columns.x;
    const int y = columns.y;
    const int mask = columns.value;
    std::FILE* out = std::fopen(QFile::encodeName(text).constData(), "w");
    if (!out) {
        std::fprintf(stderr, "(b) cannot write %s\n", qPrintable(text));
        return false;
    }
    const size_t n = kPointsPerLine;
    // One line's worth of values, overwritten in full for every line.
    std::vector<double> xs(n), ys(n), ms(n);
    drawn = 0;
    db.BeginBulkChange();
    for (int l = 0; l < kLines; ++l) {
        ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(1000 + 10 * l)));
        for (size_t i = 0; i < n; ++i) {
            // The half steps centre the readings in the square: without the wobble x runs from 10
            // m to 99,990 m past the west edge and y from 250 m to 99,750 m past the south edge.
            // The 3 m and 20 m waves are smaller than those margins, so no point leaves the map
            // rectangle.
            xs[i] = kWest + kStep * (double(i) + 0.5) + 3.0 * std::sin(0.01 * double(i) + l);
            ys[i] = kSouth + kLineSpacing * (l + 0.5) + 20.0 * std::cos(0.003 * double(i));
            const bool kept = (i + size_t(l)) % kMaskGap != 0;
            ms[i] = kept ? double(i % 3) : ZR_NULL_VALUE; // a 0 is a value and drawn
            if (kept) {
                std::fprintf(out, "%.3f %.3f\n", xs[i], ys[i]);
                // Counted together with the text row, so this total is both what gmt plots and
                // what our build must report.
                ++drawn;
            }
        }
        line->GetChannel(x)->SetChannelData(xs.data(), kPointsPerLine);
        line->GetChannel(y)->SetChannelData(ys.data(), kPointsPerLine);
        line->GetChannel(mask)->SetChannelData(ms.data(), kPointsPerLine);
        db.SelectLine(db.GetLineCount() - 1, true);
    }
    db.EndBulkChange();
    // Closing flushes the buffered rows, so the text is complete before gmt reads it.
    std::fclose(out);
    return BenchSaveSurveyDb(db, path, "(b) ");
}

// Runs the Qt event loop by hand until `done` holds, or returns false on timeout. The condition is
// tested ahead of the clock, so one met during the last pass still counts. It can be called twice
// a pass and must be cheap and free of side effects. The 200 microsecond sleep avoids a busy loop,
// at the price of a slightly late finish in the timed figure.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!done())
            QThread::usleep(200);
    }
    return true;
}

// Our side: best of `runs` from the build to the first finished render; -1
// when a build or render failed.
double OursSeconds(const QString& dbPath, long long expected, int runs)
{
    // Opened once and shared by the runs, so reading the file is outside the timing.
    ZrDataBase db;
    if (!db.ReadFile(dbPath)) {
        std::fprintf(stderr, "(b) cannot read %s\n", qPrintable(dbPath));
        return -1.0;
    }
    // Declared before the view, so on an early return the view is destroyed first, while the
    // document it points to still exists.
    auto doc = std::make_unique<zr::CMapDoc>();
    {
        auto page = std::make_unique<zr::model::ZrBasemap>();
        // 16 x 10 cm of paper over the survey, as the peer's frame.
        page->SetScale(kSide / 16.0, kSide / 10.0);
        // The square survey is stretched onto this sheet: 6,250 m per cm across and 10,000 m per
        // cm up.
        page->SetPageRect(zr::model::D2DBox(0.0, 16.0, 0.0, 10.0));
        page->SetMapDataRect(zr::model::D2DBox(kWest, kWest + kSide, kSouth, kSouth + kSide));
        doc->SetBasemap(std::move(page));
    }
    zr::model::ZrBasemap& page = *doc->GetBasemap();
    auto view = std::make_unique<zr::CDlgMapView>();
    view->resize(mapbench::kViewWidth, mapbench::kViewHeight);
    view->SetDocument(doc.get());
    view->OnInitialUpdate();
    view->show();
    // Lets the opening renders settle, so they are neither timed nor taken for the render of the
    // first run.
    view->WaitForIdle(kTimeoutMs);

    zr::plots::PointPositionParam param;
    param.maskChannel = db.GetChannelIndex(QStringLiteral("Mask"));
    // Millimetres, matching the 0.2 cm circles asked of gmt.
    param.size = 2.0;
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        // Read before the build: a later reading might already include the render awaited below,
        // and the wait would then run to its timeout.
        const int before = view->RenderCount();
        const auto t0 = Clock::now();
        zr::mapdlg::MapLayerBuild builder(doc.get(), page);
        zr::plots::PointBuildCounts counts;
        zr::model::CBaseGroup* placed = nullptr;
        const zr::mapdlg::LayerBuildResult result =
            zr::plots::PlacePointSymbols(builder, db, QStringLiteral("Mask"), param, &counts, &placed);
        // A build that drew a different number of points than the text file holds would make the
        // ratio meaningless, so it fails the part.
        if (result != zr::mapdlg::LayerBuildResult::Built || !placed || counts.drawn != expected) {
            std::fprintf(stderr, "(b) the build failed (%lld of %lld points)\n", (long long)counts.drawn, expected);
            return -1.0;
        }
        // The command's closing steps: the view rendered anew.
        view->SetRenderDirty(true);
        view->update();
        if (!PumpUntil([&] { return view->RenderCount() > before; }, kTimeoutMs) || !view->WaitForIdle(kTimeoutMs)) {
            std::fprintf(stderr, "(b) the view did not finish its render\n");
            return -1.0;
        }
        // Taken after the view is idle, so the time spans the build, the first new render and any
        // work still pending behind it.
        const double seconds = SecondsSince(t0);
        std::printf("(b) run %d: %lld symbols built and rendered in %.3f s (last render %.0f ms)\n", run + 1,
                    (long long)counts.drawn, seconds, view->LastRenderMs());
        best = std::min(best, seconds);
    }
    // The view goes before the document it was given as a raw pointer, and clearing is waited out
    // before the gmt runs begin.
    view.reset();
    doc->OnCloseDocument();
    zr::model::CBaseGroup::WaitForClearing();
    return best;
}

double GmtSeconds(const QString& folder, int runs)
{
    const QString gmt = QStandardPaths::findExecutable(QStringLiteral("gmt"));
    if (gmt.isEmpty()) {
        std::fprintf(stderr, "(b) gmt is not installed (scripts/install-bench-deps)\n");
        return -1.0;
    }
    // In modern mode gmt finds its session by name, so begin, plot and end, each a separate
    // process, need the same one to work on one figure.
    qputenv("GMT_SESSION_NAME", QByteArray::number(qlonglong(::getpid()) + 1));
    const QString region = QStringLiteral("-R%1/%2/%3/%4")
                               .arg(kWest, 0, 'f', 0)
                               .arg(kWest + kSide, 0, 'f', 0)
                               .arg(kSouth, 0, 'f', 0)
                               .arg(kSouth + kSide, 0, 'f', 0);
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        // With the old picture gone, the existence check below proves that this run made one.
        QFile::remove(folder + QStringLiteral("/p.png"));
        const auto t0 = Clock::now();
        // 16 x 10 cm at 254 dpi is 1600 x 1000 pixels.
        const bool ok =
            mapbench::RunPeer(gmt, {QStringLiteral("begin"), QStringLiteral("p"), QStringLiteral("png"),
                                    QStringLiteral("E254")},
                              folder) >= 0 &&
            mapbench::RunPeer(gmt, {QStringLiteral("plot"), QStringLiteral("pts.txt"), region,
                                    QStringLiteral("-JX16c/10c"), QStringLiteral("-Sc0.2c"),
                                    QStringLiteral("-W0.1p"), QStringLiteral("-Gred")},
                              folder) >= 0 &&
            mapbench::RunPeer(gmt, {QStringLiteral("end")}, folder) >= 0;
        // The PNG is produced by the closing `gmt end`, so its conversion is part of the peer's
        // time.
        const double t = SecondsSince(t0);
        if (!ok || !QFile::exists(folder + QStringLiteral("/p.png"))) {
            std::fprintf(stderr, "(b) gmt did not draw the PNG (does `gs` run? scripts/install-bench-deps "
                                 "installs ghostscript)\n");
            return -1.0;
        }
        std::printf("(b) gmt run %d: %.3f s\n", run + 1, t);
        best = std::min(best, t);
    }
    return best;
}

} // namespace

// Writes the survey once for both sides, then times ours before gmt, so a failure on our side
// skips the slow peer. Each side gives its best run; a result below 1 means ours is faster.
double PointsVsGmt(const QString& folder)
{
    const QString dbPath = folder + QStringLiteral("/points_bench.zdb");
    const QString text = folder + QStringLiteral("/pts.txt");
    long long drawn = 0;
    if (!WritePointSurvey(dbPath, text, drawn))
        return -1.0;
    zr::CDlgMapView::SetInlineRenderLimitMs(-1.0);
    constexpr int kRuns = 3;
    // The peer takes most of a minute a run: two runs show its spread.
    constexpr int kPeerRuns = 2;
    const double ours = OursSeconds(dbPath, drawn, kRuns);
    if (ours < 0.0)
        return -1.0;
    // Zero is refused along with -1, since this is the divisor.
    const double theirs = GmtSeconds(folder, kPeerRuns);
    if (theirs <= 0.0)
        return -1.0;
    std::printf("(b) %lld of %d points drawn as 2 mm circles: Point Position Symbol Drawing %.3f s, gmt %.3f s\n",
                drawn, kLines * kPointsPerLine, ours, theirs);
    return ours / theirs;
}

} // namespace newmapbench
