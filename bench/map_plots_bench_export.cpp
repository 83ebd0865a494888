// (e) and (f) of the data plots and output benchmark: the fixture page
// exported as PDF at 600 dpi against the same grid image and contour lines
// drawn with plain QPainter calls, and exported as PNG at 300 dpi.
#include "bench/map_plots_bench.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/output/MapOutput.h"
#include "map/view/CMapDoc.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace plotsbench {

namespace {

// Both the export and the plain drawing run this often and keep their fastest time, so neither
// side gains from extra tries.
constexpr int kRuns = 3;

// Keeps the document alive for as long as its page is in use: page is a plain pointer obtained
// from doc and must not outlive it.
struct OpenPage {
    std::unique_ptr<zr::CMapDoc> doc;
    zr::model::ZrBasemap* page = nullptr;
};

// Fills out.doc even when opening fails, so callers have to go by the return value and not by the
// pointer.
bool Open(const mapbench::MapFixture& map, OpenPage& out)
{
    out.doc = std::make_unique<zr::CMapDoc>();
    if (!out.doc->OnOpenDocument(map.mapPath)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(map.mapPath), qPrintable(out.doc->LastError()));
        return false;
    }
    out.page = out.doc->GetBasemap();
    return out.page != nullptr;
}

// Gives the fastest time in seconds, or -1 as soon as one run fails; earlier good runs are then
// dropped.
double Export(const OpenPage& open, const QString& path, zr::output::OutputFormat format, double dpi)
{
    zr::output::OutputSource source;
    source.page = open.page;
    source.doc = open.doc.get();
    source.withPaper = true;
    zr::output::OutputOptions options;
    options.format = format;
    options.dpi = dpi;
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        // The previous file is deleted before the clock starts, so each run writes a new file and
        // the deletion is not timed.
        QFile::remove(path);
        const auto t0 = mapbench::Clock::now();
        const zr::output::OutputResult r = zr::output::ExportPage(source, path, options);
        const double s = mapbench::SecondsSince(t0);
        if (!r.ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(r.error));
            return -1.0;
        }
        best = std::min(best, s);
    }
    return best;
}

// What the plain drawing gets ready before it is timed: the grid's coloured
// image and where it goes, every contour as device points with its pen.
struct Prepared {
    QImage grid;
    QRectF gridTarget;
    // lines and pens run in parallel: pens[k] belongs to lines[k]. A curve with three parts adds
    // three entries to each, all with the same pen.
    std::vector<QPolygonF> lines;
    std::vector<QPen> pens;
};

// Walks the page's groups in order and turns them into ready device coordinates. If there were
// several grids, the last one would be kept. False means that the grid or the contours are
// missing, so there is nothing fair to compare.
bool Prepare(zr::model::ZrBasemap& page, const zr::output::OutputGeometry& g, Prepared& out)
{
    // Built from the same geometry that sizes the plain PDF's sheet, so the points computed here
    // fit that sheet without further scaling.
    const zr::model::MapDrawContext ctx = zr::output::OutputContext(page, g);
    for (int i = 0; i < page.GetGroupCount(); ++i) {
        zr::model::CBaseGroup* group = page.GetGroupAt(i);
        if (auto* grid = dynamic_cast<zr::model::ZrGrid*>(group)) {
            if (!grid->GetImage())
                return false;
            // Colouring happens here, outside the timed part, so the plain side pays only for
            // placing the finished image.
            out.grid = grid->GetImage()->ColoredImage();
            const zr::model::ZrRect r = grid->ExtentToDevice(grid->GetDataExtent(), ctx);
            out.gridTarget = QRectF(r.left, r.top, r.Width(), r.Height());
            // A grid supplies just its image; curves are collected from the other groups.
            continue;
        }
        for (int c = 0; c < group->GetCurveCount(); ++c) {
            const zr::model::D2CurveFeature* curve = group->GetCurve(c);
            // The width goes through the page-to-device conversion too, so the pen is in the same
            // device units as the points.
            const double w = ctx.PageLengthXToDevice(curve->lineWidth * 0.1);
            QPen pen(zr::model::ColorRefToQColor(curve->color), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            for (const auto& part : curve->parts) {
                QPolygonF line;
                line.reserve(part->GetCount());
                for (int k = 0; k < part->GetCount(); ++k) {
                    // A null vertex is left out, and the polyline then joins its two neighbours
                    // directly.
                    if (const zr::model::D2DPoint* p = part->GetPoint(k))
                        line.append(QPointF(ctx.MapXToDevice(p->x), ctx.MapYToDevice(p->y)));
                }
                out.lines.push_back(std::move(line));
                out.pens.push_back(pen);
            }
        }
    }
    return !out.grid.isNull() && !out.lines.empty();
}

// The peer of Export: writes the prepared image and polylines to a new PDF in each run and returns
// the fastest time in seconds.
double PlainPdf(const Prepared& prepared, const zr::output::OutputGeometry& g, const QString& path)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QFile::remove(path);
        const auto t0 = mapbench::Clock::now();
        {
            // The inner block matters: the painter, declared last, is destroyed first and ends the
            // painting, then the writer goes. Both happen before the clock is read below, so
            // finishing the file is part of the measured time.
            QPdfWriter writer(path);
            writer.setResolution(qRound(g.dpi));
            // The sheet size is turned from centimetres into millimetres, for example 21 cm into
            // 210 mm. ExactMatch keeps that size instead of snapping to a standard one, and zero
            // margins put the painter's origin at the sheet's corner, where the prepared
            // coordinates expect it.
            writer.setPageLayout(QPageLayout(
                QPageSize(QSizeF(g.sheetCm.width() * 10.0, g.sheetCm.height() * 10.0), QPageSize::Millimeter,
                          QString(), QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QPainter painter(&writer);
            // The image is placed without smooth resampling, which would add work to the plain
            // side.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(prepared.gridTarget, prepared.grid);
            painter.setBrush(Qt::NoBrush);
            for (std::size_t k = 0; k < prepared.lines.size(); ++k) {
                painter.setPen(prepared.pens[k]);
                painter.drawPolyline(prepared.lines[k]);
            }
        }
        best = std::min(best, mapbench::SecondsSince(t0));
    }
    return best;
}

} // namespace

double PdfVsQPainter(const mapbench::MapFixture& map)
{
    OpenPage open;
    if (!Open(map, open))
        return -1.0;
    const QString ours = map.folder + QStringLiteral("/Export600.pdf");
    const QString plain = map.folder + QStringLiteral("/Plain600.pdf");
    zr::output::OutputOptions options;
    options.format = zr::output::OutputFormat::Pdf;
    options.dpi = 600.0;
    // Serves both Prepare and PlainPdf. The 600 dpi stands in these options and again in the
    // Export call below; the two must change together or the PDFs would no longer be comparable.
    const zr::output::OutputGeometry g = zr::output::ComputeOutputGeometry(
        zr::output::OutputPageRect(*open.page, zr::output::OutputArea::WholePage, true), options);
    Prepared prepared;
    // Done before any timing, so the ratio sets the whole export against bare drawing.
    if (!Prepare(*open.page, g, prepared)) {
        std::fprintf(stderr, "(e) the fixture has no grid or contours\n");
        return -1.0;
    }
    const double exportSeconds = Export(open, ours, zr::output::OutputFormat::Pdf, 600.0);
    if (exportSeconds < 0)
        return -1.0;
    const double plainSeconds = PlainPdf(prepared, g, plain);
    std::printf("(e) PDF at 600 dpi, %d x %d device px: export %.0f ms (%.1f MB), plain QPainter %.0f ms "
                "(%.1f MB, %zu polylines)\n",
                g.pixels.width(), g.pixels.height(), exportSeconds * 1e3, QFileInfo(ours).size() / 1e6,
                plainSeconds * 1e3, QFileInfo(plain).size() / 1e6, prepared.lines.size());
    // An export of 900 ms over a plain drawing of 600 ms gives 1.5.
    return plainSeconds > 0 ? exportSeconds / plainSeconds : -1.0;
}

double Png300Ms(const mapbench::MapFixture& map)
{
    OpenPage open;
    if (!Open(map, open))
        return -1.0;
    const QString path = map.folder + QStringLiteral("/Export300.png");
    const double seconds = Export(open, path, zr::output::OutputFormat::Png, 300.0);
    if (seconds < 0)
        return -1.0;
    // The file is read back from disk, so the size printed is that of the image really written,
    // and decoding it stays outside the timing.
    const QImage written(path);
    std::printf("(f) PNG at 300 dpi: %d x %d px, %.1f MB, %.0f ms\n", written.width(), written.height(),
                QFileInfo(path).size() / 1e6, seconds * 1e3);
    return seconds * 1e3;
}

} // namespace plotsbench
