// Parts (a) and (b) of the resistivity-depth section benchmark: one line of
// 20,000 soundings x 40 levels written through the line database,
// (a) built into a section (CSectionCDI::CreateFromDatabase on a section
//     page) against reading the X, Y, 40 depth and 40 value columns whole;
// (b) that section's cells drawn into a 1600 x 1000 image as a render job
//     draws them (background drawing, through the page's group drawing)
//     against QPainter::fillRect of the same cells' device rectangles.
// Both sides of (a) start from a freshly opened database.
#include "bench/bench_bulk_read.h"
#include "bench/section_cdi_bench.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/MapProgress.h"
#include "map/model/PageGroupSupport.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionCDI.h"

namespace sectioncdibench {

namespace {

using CdiClock = std::chrono::steady_clock;

constexpr int kCdiSoundings = 20000;
constexpr int kCdiLevels = 40;
// The line is therefore 19,999 x 5 = 99,995 m long.
constexpr double kCdiSpacing = 5.0;  // metres between soundings
constexpr int kCdiRuns = 5;
constexpr int kCdiImageWidth = 1600;
constexpr int kCdiImageHeight = 1000;

double CdiSecondsSince(CdiClock::time_point t0)
{
    return std::chrono::duration<double>(CdiClock::now() - t0).count();
}

// Levels thicken with depth, as the step from k to k + 1 is 2.55 + 1.1 k: 2.55 m at the top and
// 44.35 m before the last level, which lies at 914.55 m.
double CdiDepth(int k) { return 2.0 * k + 0.55 * k * k; }

// x is the distance from the start of the line, not the easting stored in the X channel. The body
// is centred at 50,000 m and 150 m depth, where it takes nine tenths off: the 80 of the middle
// layer drops to 8.
double CdiResistivity(double x, double depth)
{
    // A layered earth with a conductive body in the middle of the line.
    const double layered = depth < 40.0 ? 300.0 : (depth < 250.0 ? 80.0 : 1000.0);
    const double dx = (x - 50000.0) / 3000.0, dz = (depth - 150.0) / 60.0;
    return layered * (1.0 - 0.9 * std::exp(-(dx * dx + dz * dz)));
}

// Channel ids as the database hands them out. Entry k of depth and entry k of value describe the
// same level, and the writer, the bulk read and the section layer all rely on that pairing.
struct CdiColumns {
    int x = -1;
    int y = -1;
    std::vector<int> depth;
    std::vector<int> value;
};

bool WriteCdiDatabase(const QString& path, CdiColumns& c)
{
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    c.x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    c.y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    db.AddArrayChannel(QStringLiteral("Depth"), kCdiLevels, 0, c.depth, true);
    db.AddArrayChannel(QStringLiteral("Res"), kCdiLevels, 0, c.value, true);
    ZrLine* line = db.GetLine(db.AddLine(kCdiSoundings, QStringLiteral("Line"), QStringLiteral("1")));
    // Y is constant and X grows evenly, so the line is straight and distance along it equals X
    // minus 500,000.
    std::vector<double> x(kCdiSoundings), y(kCdiSoundings, 4200000.0), v(kCdiSoundings);
    for (int i = 0; i < kCdiSoundings; ++i)
        x[i] = 500000.0 + i * kCdiSpacing;
    line->GetChannel(c.x)->SetChannelData(x.data(), kCdiSoundings);
    line->GetChannel(c.y)->SetChannelData(y.data(), kCdiSoundings);
    for (int k = 0; k < kCdiLevels; ++k) {
        // A level has one depth along the whole line, while its values change from sounding to
        // sounding.
        std::vector<double> d(kCdiSoundings, CdiDepth(k));
        line->GetChannel(c.depth[k])->SetChannelData(d.data(), kCdiSoundings);
        for (int i = 0; i < kCdiSoundings; ++i)
            v[i] = CdiResistivity(i * kCdiSpacing, CdiDepth(k));
        line->GetChannel(c.value[k])->SetChannelData(v.data(), kCdiSoundings);
    }
    return db.SaveFile();
}

// Sixteen classes from blue to red.
std::vector<std::int32_t> CdiColours()
{
    std::vector<std::int32_t> colours;
    for (int i = 0; i < 16; ++i) {
        // A step of 17 takes 16 classes exactly from 0 to 255. Red sits in the low byte, so the
        // first colour is 0xFF4000 (blue) and the last 0x0040FF (red).
        const int r = i * 17, b = 255 - i * 17;
        colours.push_back(r | (64 << 8) | (b << 16));
    }
    return colours;
}

// A section layer on `page` reading the line, laid out on an A0 page area.
zr::section::CSectionCDI* AddCdiLayer(zr::model::ZrSecBasemap& page, const CdiColumns& c)
{
    auto made = std::make_unique<zr::section::CSectionCDI>();
    made->Line = 0;
    made->XChannel = c.x;
    made->YChannel = c.y;
    made->DepthChannels.assign(c.depth.begin(), c.depth.end());
    made->ColorChannels.assign(c.value.begin(), c.value.end());
    made->DepthArrayName = QStringLiteral("Depth");
    made->ColorArrayName = QStringLiteral("Res");
    made->Colors = CdiColours();
    made->ColorMode = 1;
    made->Legend = 1;
    made->FirstBuild = 1;
    made->LayoutRect = zr::model::D2DBox(1.0, 119.0, 1.0, 75.0);
    // The cast back relies on the group just handed over being a CSectionCDI.
    return static_cast<zr::section::CSectionCDI*>(
        page.AddGroup(QStringLiteral("CDI_L1"), std::move(made), QStringLiteral("CDI_L1"), 1, false));
}

// The benchmark's database, written once per process.
const QString& CdiDatabase(const QString& folder, CdiColumns& columns)
{
    // An empty path means not written yet, so a failed write is tried again by the next caller,
    // while after a success the folder argument no longer matters. The column ids are kept with
    // the path because later callers need them without writing again.
    static QString path;
    static CdiColumns written;
    if (path.isEmpty()) {
        const QString p = folder + QStringLiteral("/cdi.zdb");
        if (!WriteCdiDatabase(p, written)) {
            std::fprintf(stderr, "(a)/(b): the line database could not be written\n");
            columns = written;
            return path;
        }
        path = p;
    }
    columns = written;
    return path;
}

} // namespace

double CdiBuildVsRead(const QString& folder)
{
    CdiColumns c;
    const QString path = CdiDatabase(folder, c);
    if (path.isEmpty())
        return -1.0;
    const double read = BenchMedianOfRuns(kCdiRuns, [&]() -> double {
        // 82 columns in all: X, Y, 40 depths and 40 values, the same ones AddCdiLayer gives the
        // section.
        std::vector<int> all{c.x, c.y};
        all.insert(all.end(), c.depth.begin(), c.depth.end());
        all.insert(all.end(), c.value.begin(), c.value.end());
        return BenchBulkReadSeconds(path, all, kCdiSoundings);
    });
    const double build = BenchMedianOfRuns(kCdiRuns, [&]() -> double {
        // Database, page and layer are made anew for each run, so no run profits from data loaded
        // or built by an earlier one. Opening the file and adding the layer stay outside the timed
        // span.
        ZrDataBase db;
        if (!db.ReadFile(path))
            return -1.0;
        auto page = std::make_unique<zr::model::ZrSecBasemap>();
        zr::section::CSectionCDI* layer = AddCdiLayer(*page, c);
        const auto t0 = CdiClock::now();
        if (!layer->CreateFromDatabase(&db)) {
            std::fprintf(stderr, "(a) build: %s\n", qPrintable(layer->GetBuildMessage()));
            return -1.0;
        }
        const double s = CdiSecondsSince(t0);
        // A wrong cell count is reported but does not void the figure.
        if (layer->GetCellCount() != kCdiSoundings * kCdiLevels)
            std::printf("(a) build: %d cells (expected %d)\n", layer->GetCellCount(), kCdiSoundings * kCdiLevels);
        // The page with its 800,000 cells is torn down after the time was taken, and the wait
        // keeps leftover clearing from running into the next run's timing.
        page.reset();
        zr::model::CBaseGroup::WaitForClearing();
        return s;
    });
    // The read is the divisor, so zero is refused there as well as the negative failure value; a
    // build only fails when negative.
    if (read <= 0.0 || build < 0.0)
        return -1.0;
    std::printf("(a) resistivity-depth build: %.1f ms; bulk read of the columns: %.1f ms\n", build * 1e3, read * 1e3);
    return build / read;
}

double CdiDrawVsFloor(const QString& folder)
{
    CdiColumns c;
    const QString path = CdiDatabase(folder, c);
    if (path.isEmpty())
        return -1.0;
    ZrDataBase db;
    if (!db.ReadFile(path))
        return -1.0;
    zr::model::ZrSecBasemap page;
    zr::section::CSectionCDI* layer = AddCdiLayer(page, c);
    if (!layer->CreateFromDatabase(&db)) {
        std::fprintf(stderr, "(b) build: %s\n", qPrintable(layer->GetBuildMessage()));
        return -1.0;
    }
    zr::model::MapDrawContext* dc = page.GetDrawContext();
    dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
    const zr::model::ZrRect client{0, 0, kCdiImageWidth, kCdiImageHeight};
    dc->SetDeviceRect(client);
    // Fitting to the plot rectangle rather than the full page fills the image with cells. It has
    // to come before the loop below, which converts corners through this same context.
    zr::model::nav::FitFullPage(*dc, layer->Frame.PlotRect, client);
    // Called ahead of the timed runs so that preparing the caches is not counted as drawing.
    layer->PrepareDrawCaches();

    // The floor's rectangles: each cell's two opposite corners on the device.
    std::vector<QRect> rects;
    std::vector<QColor> colours;
    rects.reserve(std::size_t(layer->GetCellCount()));
    colours.reserve(std::size_t(layer->GetCellCount()));
    for (int i = 0; i < layer->GetCellCount(); ++i) {
        const zr::section::CSectionCDI::Cell cell = layer->GetCell(i);
        const QPoint a = dc->ToDevice(zr::model::D2DPoint(cell.X0, cell.Y0), true);
        const QPoint b = dc->ToDevice(zr::model::D2DPoint(cell.X2, cell.Y2), true);
        // QRect takes its second corner as inclusive, hence the -1: device columns 10 and 13 give
        // pixels 10 to 12, and the next cell starts at 13 without overlap. Corners on the same
        // column give a width of 0, which fills nothing. The min and max make the result
        // independent of which way the axes run on the device.
        rects.push_back(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                              QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1)));
        // Colours are converted here so that the floor times fillRect alone.
        colours.push_back(zr::model::ColorRefToQColor(cell.Color));
    }
    QImage image(kCdiImageWidth, kCdiImageHeight, QImage::Format_ARGB32_Premultiplied);
    const double floor = BenchMedianOfRuns(kCdiRuns, [&]() -> double {
        image.fill(Qt::white);
        QPainter painter(&image);
        const auto t0 = CdiClock::now();
        for (std::size_t i = 0; i < rects.size(); ++i)
            painter.fillRect(rects[i], colours[i]);
        return CdiSecondsSince(t0);
    });
    // Keeps the floor's last picture, since the runs below paint over the same image. The painter
    // has ended by now, as it lives inside the lambda.
    const QImage floorImage = image.copy();
    const double ours = BenchMedianOfRuns(kCdiRuns, [&]() -> double {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Each run draws through its own copy of the context, so the page's context never holds
        // pointers to this run's painter and feedback, which go away with the lambda.
        zr::model::MapDrawContext ctx = *dc;
        zr::model::MapRenderFeedback feedback;
        ctx.SetFeedback(&feedback);
        ctx.AttachDC(&painter);
        const auto t0 = CdiClock::now();
        const bool drawn = zr::model::DrawPageGroup(*layer, &painter, &ctx);
        const double s = CdiSecondsSince(t0);
        ctx.AttachDC(nullptr);
        return drawn ? s : -1.0;
    });
    if (floor <= 0.0 || ours < 0.0)
        return -1.0;
    // Depth lines are off and the title lies above the frame the image
    // shows, so the cells are all it draws: the two pictures must agree.
    if (image != floorImage) {
        // top and bottom start beyond the opposite edges, so the first differing pixel sets both.
        // The difference is only reported; the ratio is returned all the same.
        int differ = 0, top = kCdiImageHeight, bottom = -1;
        for (int y = 0; y < kCdiImageHeight; ++y)
            for (int x = 0; x < kCdiImageWidth; ++x)
                if (image.pixel(x, y) != floorImage.pixel(x, y)) {
                    ++differ;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        std::printf("(b) the section's picture differs from the floor's in %d pixels (rows %d to %d)\n", differ, top,
                    bottom);
    }
    std::printf("(b) drawing %d cells: %.1f ms; fillRect floor: %.1f ms\n", layer->GetCellCount(), ours * 1e3,
                floor * 1e3);
    return ours / floor;
}

} // namespace sectioncdibench
