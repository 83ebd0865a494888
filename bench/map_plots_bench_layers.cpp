// The layer parts of the data plots benchmark:
//  (c) the fixture's contour layer rendered in the background under a mask
//      of 1,000 vertices, over the same render without the mask (the grid
//      layer hidden in both, so only the contour layer is drawn);
//  (d) Layer Data Conversion of a layer of 10^6 vertices from UTM to
//      longitude/latitude, over cs2cs converting the same points from a
//      text file into a text file.
#include "bench/map_plots_bench.h"
#include "bench/map_view_bench.h"

#include "map/dialogs/layer/LayerTools.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapRenderJob.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace plotsbench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

// Milliseconds of one background render of the page into a kViewWidth x
// kViewHeight image, the whole page fitted; -1 when it did not complete.
// The image drawn goes into `image` when asked for.
double LayerRenderMs(zr::model::ZrBasemap& page, QImage* image = nullptr)
{
    zr::model::MapDrawContext* dc = page.GetDrawContext();
    const zr::model::ZrRect client{0, 0, mapbench::kViewWidth, mapbench::kViewHeight};
    // Preparation comes before the context is copied and the page locked, and long before the
    // clock starts, so its cost is not in the figure.
    page.PrepareForDraw();
    zr::MapRenderRequest request;
    request.page = &page;
    // The request works on its own copy of the context; detaching the device and the feedback
    // below leaves the page's own context as it was.
    request.context = *dc;
    request.context.AttachDC(nullptr);
    request.context.SetFeedback(nullptr);
    // The lock is kept in the request, so it is held through the render and until this function
    // returns.
    request.pageLock = zr::MapPageDrawLock(&page);
    zr::MapRenderJobState state;
    // Takes over the zoom the page was opened with.
    state.transform.zoom = dc->GetZoom();
    state.transform.client = client;
    state.transform.dpr = 1.0;
    state.transform.valid = true;
    const auto t0 = Clock::now();
    zr::RenderMapPage(request, state);
    const double ms = SecondsSince(t0) * 1e3;
    if (image)
        *image = state.image;
    // The time of an unfinished render is thrown away, since it would look too fast.
    return state.completed ? ms : -1.0;
}

// Pixels that differ from the top left one (the paper).
long long InkedPixels(const QImage& image)
{
    // One known format lets each row be read as an array of QRgb, whatever format the render used.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // This relies on nothing being drawn at the corner; a line through that pixel would make the
    // paper count as ink.
    const QRgb paper = argb.pixel(0, 0);
    long long inked = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            inked += row[x] != paper;
    }
    return inked;
}

// The fastest of several renders, or -1 as soon as one does not complete. runs must be at least 1,
// otherwise the huge starting value comes back.
double BestLayerRenderMs(zr::model::ZrBasemap& page, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double ms = LayerRenderMs(page);
        if (ms < 0.0)
            return -1.0;
        best = std::min(best, ms);
    }
    return best;
}

// A closed outline of `count` vertices round the middle of the field: a
// circle with a ripple, so that contour lines cross its edge everywhere.
std::vector<zr::model::D2DPoint> RippledOutline(int count)
{
    const double side = mapbench::kSide * mapbench::kCell;
    const double cx = mapbench::kOriginX + side / 2.0;
    const double cy = mapbench::kOriginY + side / 2.0;
    std::vector<zr::model::D2DPoint> outline;
    outline.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // i / count stays below 1, so the last vertex does not repeat the first; with 1,000
        // vertices it stops at 359.64 degrees.
        const double a = 2.0 * std::numbers::pi * i / count;
        // The radius swings between 0.26 and 0.38 of the side, twelve times round. Half the side
        // is 0.5, so the outline stays inside the field and leaves contours outside it to be cut
        // off.
        const double r = side * (0.32 + 0.06 * std::sin(12.0 * a));
        outline.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return outline;
}

constexpr const char* kUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
constexpr const char* kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";

} // namespace

double MaskedVsPlain(const mapbench::MapFixture& map)
{
    // Hiding layers and setting the mask change only this opened document. It is closed without a
    // save, so the fixture file stays as it was for the other parts.
    zr::CMapDoc doc;
    if (!doc.OnOpenDocument(map.mapPath)) {
        std::fprintf(stderr, "(c) cannot open %s: %s\n", qPrintable(map.mapPath), qPrintable(doc.LastError()));
        return -1.0;
    }
    zr::model::ZrBasemap* page = doc.GetBasemap();
    // A missing page also ends up as a null contour, so one test below covers both cases.
    zr::model::CBaseGroup* contour = page ? page->FindGroup(QStringLiteral("Contour_Field")) : nullptr;
    if (!contour) {
        std::fprintf(stderr, "(c) the fixture has no contour layer\n");
        doc.OnCloseDocument();
        return -1.0;
    }
    // Only the contour layer is drawn.
    for (int i = 0; i < page->GetGroupCount(); ++i)
        if (zr::model::CBaseGroup* g = page->GetGroupAt(i); g && g != contour)
            g->visible = false;
    constexpr int kRuns = 5;
    constexpr int kMaskVertices = 1000;
    QImage plainImage;
    // This render's time is dropped, but its image is kept for the ink count below.
    LayerRenderMs(*page, &plainImage); // warm caches
    // Has to be measured before SetMask, because the mask stays on the layer from then on.
    const double plain = BestLayerRenderMs(*page, kRuns);

    auto mask = std::make_unique<zr::model::MaskPolygons>();
    mask->SetMode(zr::model::MaskPolygons::kShowInside);
    mask->polygons.push_back(RippledOutline(kMaskVertices));
    // The layer takes ownership of the mask; the local pointer is empty afterwards.
    contour->SetMask(std::move(mask));
    QImage maskedImage;
    // The first masked render is left out of the timing just like the first plain one, so both
    // sides start warm.
    LayerRenderMs(*page, &maskedImage);
    const double masked = BestLayerRenderMs(*page, kRuns);
    // The mask must have kept only part of the lines.
    const long long plainInk = InkedPixels(plainImage);
    const long long maskedInk = InkedPixels(maskedImage);
    std::printf("(c) inked pixels: %lld plain, %lld masked\n", plainInk, maskedInk);
    // No ink means the mask hid everything, and as much ink as before means it cut nothing. In
    // both cases the ratio would not show the cost of masking.
    if (maskedInk <= 0 || maskedInk >= plainInk) {
        std::fprintf(stderr, "(c) the mask did not narrow the drawing\n");
        doc.OnCloseDocument();
        return -1.0;
    }
    std::printf("(c) contour layer of %lld vertices in %d x %d: plain %.1f ms, under a %d-vertex mask %.1f ms\n",
                map.contourVertices, mapbench::kViewWidth, mapbench::kViewHeight, plain, kMaskVertices, masked);
    doc.OnCloseDocument();
    // Also catches the -1 of a render that did not complete, which would otherwise end up in the
    // ratio.
    if (plain <= 0.0 || masked < 0.0)
        return -1.0;
    return masked / plain;
}

double ConvertVsCs2cs(const QString& folder)
{
    const QString cs2cs = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (cs2cs.isEmpty()) {
        std::fprintf(stderr, "(d) cs2cs is not installed (Debian proj-bin)\n");
        return -1.0;
    }
    // 1,000 lines of 1,000 vertices over a 100 km square of UTM zone 50.
    constexpr int kLines = 1000;
    constexpr int kPerLine = 1000;
    std::vector<double> xs;
    std::vector<double> ys;
    xs.reserve(size_t(kLines) * kPerLine);
    ys.reserve(size_t(kLines) * kPerLine);
    // Points are stored line after line, so vertex i of line l sits at l * kPerLine + i. Building
    // the layer, writing the text file and the final comparison all rely on this order.
    for (int l = 0; l < kLines; ++l)
        for (int i = 0; i < kPerLine; ++i) {
            // Eastings run from 400,000 to 499,900 m with a 7 m ripple. The ripple's phase shifts
            // with the line number, so neighbouring lines do not have the same x values.
            xs.push_back(400000.0 + 100.0 * i + 7.0 * std::sin(0.1 * (i + l)));
            ys.push_back(3000000.0 + 100.0 * l + 5.0 * std::cos(0.07 * i));
        }
    const long long count = static_cast<long long>(xs.size());

    const QString input = folder + QStringLiteral("/convert_in.txt");
    const QString output = folder + QStringLiteral("/convert_out.txt");
    if (std::FILE* f = std::fopen(QFile::encodeName(input).constData(), "w")) {
        // Written with three decimals, so cs2cs gets each coordinate rounded to the nearest
        // millimetre while the layer gets the full double. The tolerance at the end has to allow
        // for this.
        for (size_t k = 0; k < xs.size(); ++k)
            std::fprintf(f, "%.3f %.3f\n", xs[k], ys[k]);
        std::fclose(f);
    } else {
        std::fprintf(stderr, "(d) cannot write %s\n", qPrintable(input));
        return -1.0;
    }

    constexpr int kRuns = 3;
    double ours = 1e300;
    std::vector<double> lon;
    std::vector<double> lat;
    for (int run = 0; run < kRuns; ++run) {
        // The layer is converted in place, so each run needs a new one; a second pass over the
        // same layer would start from degrees instead of metres.
        auto page = std::make_unique<zr::model::ZrBasemap>();
        auto layer = std::make_unique<zr::model::CBaseGroup>();
        layer->name = QStringLiteral("Lines");
        for (int l = 0; l < kLines; ++l) {
            auto part = std::make_unique<zr::model::D2Polyline>();
            part->AppendVertices(xs.data() + size_t(l) * kPerLine, ys.data() + size_t(l) * kPerLine, kPerLine);
            auto curve = std::make_unique<zr::model::D2CurveFeature>();
            curve->AddPart(std::move(part));
            layer->AddCurve(std::move(curve));
        }
        page->AddGroupToView(QStringLiteral("Lines"), std::move(layer), true);
        zr::CMapDoc doc;
        doc.SetBasemap(std::move(page));
        // Building the page and the document is finished here; only the conversion is timed.
        const auto t0 = Clock::now();
        const zr::layer::ConvertOutcome out = zr::layer::ConvertLayerCoordinates(
            doc, QStringLiteral("Lines"), QString::fromLatin1(kUtm50), zr::layer::ConvertDirection::XYToLonLat);
        const double seconds = SecondsSince(t0);
        if (out.result != zr::layer::ConvertResult::Converted) {
            std::fprintf(stderr, "(d) the conversion failed: %s\n", qPrintable(out.message));
            return -1.0;
        }
        ours = std::min(ours, seconds);
        // One run's result is enough for the comparison. Reading curve by curve gives back the
        // order of the text file, with longitude in x and latitude in y.
        if (run == 0) {
            const zr::model::CBaseGroup* done = doc.GetBasemap()->FindGroup(QStringLiteral("Lines"));
            for (int c = 0; c < done->GetCurveCount(); ++c) {
                const zr::model::D2Polyline* part = done->GetCurve(c)->GetPart(0);
                for (int i = 0; i < part->GetCount(); ++i) {
                    lon.push_back(part->GetPoint(i)->x);
                    lat.push_back(part->GetPoint(i)->y);
                }
            }
        }
        doc.OnCloseDocument();
        // Waits until the closed document's layers are cleared, so that work does not run into the
        // next timed conversion.
        zr::model::CBaseGroup::WaitForClearing();
    }

    // No shell is involved, so each projection word must be an argument of its own, hence the
    // splitting at spaces. Ten decimals keep the printing error far below the tolerance checked at
    // the end.
    QStringList args = {QStringLiteral("-f"), QStringLiteral("%.10f")};
    args += QString::fromLatin1(kUtm50).split(QLatin1Char(' '));
    args += QStringLiteral("+to");
    args += QString::fromLatin1(kWgs84).split(QLatin1Char(' '));
    args += input;
    double theirs = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        QProcess process;
        // Each run overwrites the file, so the comparison below reads the output of the last one.
        process.setStandardOutputFile(output);
        const auto t0 = Clock::now();
        // The peer's time covers starting the process, parsing the text and writing the results as
        // well as the conversion itself.
        process.start(cs2cs, args);
        // -1 switches the time limit off, as a slow run is still a valid one. A crash or a
        // non-zero exit code ends the part.
        if (!process.waitForStarted(-1) || !process.waitForFinished(-1) ||
            process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "(d) cs2cs failed: %s\n", qPrintable(process.errorString()));
            return -1.0;
        }
        theirs = std::min(theirs, SecondsSince(t0));
    }

    // Both give the same answers.
    double worst = 0.0;
    size_t read = 0;
    if (std::FILE* f = std::fopen(QFile::encodeName(output).constData(), "r")) {
        char line[256];
        // The count is tested before a line is read, so lon[read] stays in range even if cs2cs
        // prints extra lines.
        while (read < lon.size() && std::fgets(line, sizeof line, f)) {
            char* end = nullptr;
            // strtod leaves end just behind the first number, and the next call goes on from
            // there. Whatever follows the second number on the line is ignored.
            const double x = std::strtod(line, &end);
            const double y = std::strtod(end, nullptr);
            worst = std::max({worst, std::fabs(x - lon[read]), std::fabs(y - lat[read])});
            ++read;
        }
        std::fclose(f);
    }
    std::printf("(d) %lld vertices UTM 50 to longitude/latitude: Layer Data Conversion %.3f s, cs2cs %.3f s; "
                "%zu points compared, largest difference %.2g degrees\n",
                count, ours, theirs, read, worst);
    // Half a millimetre of rounding in the input is about 5e-9 degrees here, which passes; a
    // larger error does not. An output file that is missing or too short fails through the point
    // count.
    if (read != lon.size() || worst > 1e-8) {
        std::fprintf(stderr, "(d) the conversion and cs2cs disagree\n");
        return -1.0;
    }
    return theirs > 0.0 ? ours / theirs : -1.0;
}

} // namespace plotsbench
