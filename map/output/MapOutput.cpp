/*
 * Paints a region of a page onto a PDF, an SVG, an in-memory image or a printer through one
 * drawing routine, DrawPageOnDevice, and turns the image into a PNG or TIFF file. An output first
 * settles the page region, then the geometry that places it on the device, and refuses unusable
 * input before anything is locked or opened. An OutputHold then keeps the page still until the
 * drawing has ended. Exports, and prints with progress, draw on a worker thread while the calling
 * thread steps the progress display, and a shared feedback object carries the progress one way and
 * a cancel the other. An exported file replaces its target only after the drawing and the writing
 * have succeeded.
 */
#include "map/output/MapOutput.h"

#include "app/progress/ZrBusyGuard.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "map/view/MapEditScope.h"
#include "map/view/MapRenderJob.h"
#include "platform/gdal/ZrGdal.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zr::output {

namespace {

constexpr double kCmPerInch = 2.54;

// A box without width or height is refused as well as a non-finite one, because the geometry
// functions divide by both lengths.
bool FiniteBox(const model::D2DBox& b)
{
    return !b.IsEmpty() && std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) &&
           std::isfinite(b.ymax) && b.xmax > b.xmin && b.ymax > b.ymin;
}

// Device pixels of a length, rounded up; -1 when it does not fit an int.
int DevicePixels(double cm, double pxPerCm)
{
    // The small slack absorbs rounding noise: 2.54 cm at 300 dpi may come out a hair above 300 and
    // must not become 301 pixels, while 10 cm at 300 dpi gives 1181.1 and so 1182. The limit stays
    // below the largest int, so the cast cannot overflow.
    const double px = std::ceil(cm * pxPerCm - 1e-6);
    if (!std::isfinite(px) || px > 2.0e9)
        return -1;
    return std::max(1, static_cast<int>(px));
}

QString Tr(const char* text) { return QString::fromUtf8(text); }

// The device origin of a geometry must be an int: a region whose corner lies
// beyond that at this resolution has no device to draw on.
OutputGeometry& CheckOrigin(OutputGeometry& g)
{
    // This is the position where page point (0, 0) falls, which OutputContext rounds to an int. At
    // 118.11 px/cm a region starting at 1e8 cm would need an origin near -1.18e10, so its size
    // becomes -1 x -1, which callers read as a refusal. The negated comparisons catch NaN too.
    const double ox = g.offset.x() - g.pageRect.xmin * g.pxPerCm;
    const double oy = g.offset.y() - g.pageRect.ymin * g.pxPerCm;
    if (!(std::abs(ox) < 2.0e9) || !(std::abs(oy) < 2.0e9))
        g.pixels = QSize(-1, -1);
    return g;
}

// The file is written through `write` into a save file beside path and
// renamed into place by Commit; a save file that is never committed is
// removed with the old file left as it was.
struct PendingFile {
    // With the fallback on, QSaveFile would write straight into the target where it cannot create
    // a temporary file beside it, and a failed export could then destroy the old file.
    explicit PendingFile(const QString& path) : file(path) { file.setDirectWriteFallback(false); }
    bool Open(QString& error)
    {
        if (file.open(QIODevice::WriteOnly))
            return true;
        error = Tr("Cannot write %1: %2").arg(QFileInfo(file.fileName()).absoluteFilePath(), file.errorString());
        return false;
    }
    QSaveFile file;
};

bool WritePdf(model::ZrBase& page, const OutputGeometry& g, const QString& title, QIODevice& out,
              model::MapRenderFeedback& feedback)
{
    QPdfWriter writer(&out);
    writer.setResolution(qRound(g.dpi));
    writer.setCreator(QStringLiteral("Zoral"));
    writer.setTitle(title);
    // The sheet goes from centimetres to millimetres, so 21 x 29.7 cm becomes 210 x 297. An exact
    // match keeps a custom size from snapping to a named one nearby.
    const QPageSize size(QSizeF(g.sheetCm.width() * 10.0, g.sheetCm.height() * 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    // Width and height already are as they should appear, so even a wide sheet stays Portrait;
    // Landscape would swap them. Without margins the painter's origin is the sheet's corner, which
    // the geometry's offset counts from.
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const bool ok = DrawPageOnDevice(page, painter, g, &feedback);
    // Ending the painter writes the closing parts of the document to the device, so it has to
    // happen before the caller checks and commits the file.
    painter.end();
    return ok;
}

bool WriteSvg(model::ZrBase& page, const OutputGeometry& g, const QString& title, QIODevice& out,
              model::MapRenderFeedback& feedback)
{
    QSvgGenerator generator;
    generator.setOutputDevice(&out);
    // Size and view box are equal, so one SVG unit is one device pixel of the geometry. The
    // resolution turns that size into a physical one: 1182 pixels at 300 dpi are about 100 mm.
    generator.setSize(g.pixels);
    generator.setViewBox(QRect(QPoint(0, 0), g.pixels));
    generator.setResolution(qRound(g.dpi));
    generator.setTitle(title);
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    const bool ok = DrawPageOnDevice(page, painter, g, &feedback);
    painter.end();
    return ok;
}

// One GeoTIFF in memory: RGB, LZW, the resolution tags and, when given, the
// geotransform and coordinate system.
bool EncodeTiff(const QImage& image, double dpi, const double* geoTransform, const QString& proj4, QByteArray& out,
                QString& error)
{
    gdal::RegisterDrivers();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver) {
        error = Tr("The TIFF writer is not available.");
        return false;
    }
    // GDAL's in-memory files share one name space across the process, so the counter keeps two
    // encodings apart even when their images happen to have the same address.
    static std::atomic<int> counter{0};
    const QByteArray name = QStringLiteral("/vsimem/zr_map_export_%1_%2.tif")
                                .arg(reinterpret_cast<quintptr>(&image))
                                .arg(++counter)
                                .toUtf8();
    // The source has four bytes a pixel; this copy has three in the order red, green, blue, which
    // the strides of the raster write below rely on. It is null when memory runs out.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        error = Tr("Not enough memory for the image.");
        return false;
    }
    char** options = nullptr;
    options = CSLSetNameValue(options, "COMPRESS", "LZW");
    options = CSLSetNameValue(options, "PHOTOMETRIC", "RGB");
    // How far LZW will shrink the image is unknown here, so the driver switches to BigTIFF when
    // the file might pass the 4 GB limit of a classic TIFF. The pixels alone can reach 30000 x
    // 30000 x 3 bytes, about 2.7 GB.
    options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
    GDALDatasetH ds = GDALCreate(driver, name.constData(), rgb.width(), rgb.height(), 3, GDT_Byte, options);
    CSLDestroy(options);
    if (!ds) {
        error = Tr("The TIFF file could not be made: %1").arg(QString::fromUtf8(CPLGetLastErrorMsg()));
        return false;
    }
    const QByteArray res = QByteArray::number(dpi, 'g', 10);
    GDALSetMetadataItem(ds, "TIFFTAG_XRESOLUTION", res.constData(), nullptr);
    GDALSetMetadataItem(ds, "TIFFTAG_YRESOLUTION", res.constData(), nullptr);
    // In the TIFF standard 2 stands for inches, matching the dots per inch written above.
    GDALSetMetadataItem(ds, "TIFFTAG_RESOLUTIONUNIT", "2", nullptr);
    GDALSetMetadataItem(ds, "TIFFTAG_SOFTWARE", "Zoral", nullptr);
    if (geoTransform) {
        double gt[6];
        std::copy(geoTransform, geoTransform + 6, gt);
        GDALSetGeoTransform(ds, gt);
        // A blank or unreadable projection is no error: the file then keeps its geotransform and
        // only lacks the coordinate system.
        if (!proj4.trimmed().isEmpty()) {
            OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
            if (OSRImportFromProj4(srs, proj4.toUtf8().constData()) == OGRERR_NONE) {
                char* wkt = nullptr;
                if (OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt)
                    GDALSetProjection(ds, wkt);
                // The text was allocated by GDAL and must be released with its own function, which
                // accepts null, so this also holds when the export to WKT failed.
                CPLFree(wkt);
            }
            OSRDestroySpatialReference(srs);
        }
    }
    int bands[3] = {1, 2, 3};
    // The strides describe interleaved pixels: 3 bytes to the next pixel, 1 to the next band, and
    // bytesPerLine to the next row because QImage pads rows to 4 bytes. A row of 1001 pixels has
    // 3003 bytes of colour but is 3004 long. Writing only reads the buffer, hence the const_cast.
    const CPLErr io = GDALDatasetRasterIO(ds, GF_Write, 0, 0, rgb.width(), rgb.height(),
                                          const_cast<uchar*>(rgb.constBits()), rgb.width(), rgb.height(), GDT_Byte, 3,
                                          bands, 3, rgb.bytesPerLine(), 1);
    // Closing flushes the cached blocks and the TIFF directory into the memory file, so the buffer
    // may be fetched only after this.
    GDALClose(ds);
    bool ok = io == CE_None;
    if (ok) {
        vsi_l_offset length = 0;
        // FALSE leaves the buffer owned by the memory file, so the bytes are copied into out
        // before the unlink below frees them.
        GByte* bytes = VSIGetMemFileBuffer(name.constData(), &length, FALSE);
        ok = bytes && length > 0;
        if (ok)
            out = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    }
    // Runs after a failed write too, or the memory file would stay allocated until the process
    // ends.
    VSIUnlink(name.constData());
    if (!ok)
        error = Tr("The TIFF file could not be written: %1").arg(QString::fromUtf8(CPLGetLastErrorMsg()));
    return ok;
}

// Why painting on a printer did not start: a print to a file names the file.
QString PrinterStartFailure(const QPrinter& printer)
{
    const QString file = printer.outputFileName();
    if (!file.isEmpty())
        return Tr("The map could not be printed to %1: the file cannot be written.")
            .arg(QFileInfo(file).absoluteFilePath());
    return Tr("The printer could not be started.");
}

} // namespace

QString TooLargeMessage(const QSize& pixels)
{
    return Tr("The image would be %1 x %2 pixels; at most %3 pixels a side can be written. Choose a lower "
              "resolution or a smaller area.")
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(kMaxRasterSide);
}

// An empty box means there is nothing to output, and callers test for it. The visible area needs
// the page's own draw context and is empty without one; withPaper matters only for the whole page.
model::D2DBox OutputPageRect(model::ZrBase& page, OutputArea area, bool withPaper)
{
    if (area == OutputArea::VisibleArea) {
        const model::MapDrawContext* ctx = page.GetDrawContext();
        if (!ctx)
            return {};
        const model::D2DBox r = ctx->GetVisiblePageRect();
        return FiniteBox(r) ? r : model::D2DBox();
    }
    const model::ZrPageSheet sheet = page.GetPageSheet();
    const bool paperSheet = withPaper && sheet.IsValid();
    // The extent may be null or unusable. Without a paper sheet the result is then empty.
    const model::D2DBox* e = page.GetFullExtent(paperSheet);
    model::D2DBox r = e && FiniteBox(*e) ? *e : model::D2DBox();
    // The sheet is part of the whole page even where the page's extent
    // leaves it out (a section page's extent is its views).
    if (paperSheet)
        r.Union(model::D2DBox(0.0, sheet.width, 0.0, sheet.height));
    return FiniteBox(r) ? r : model::D2DBox();
}

// Each early return leaves pixels at QSize's default of -1 x -1, so a caller recognises a refusal
// by a size that is not positive.
OutputGeometry ComputeOutputGeometry(const model::D2DBox& pageRect, const OutputOptions& options)
{
    OutputGeometry g;
    g.pageRect = pageRect;
    g.dpi = options.dpi;
    // The range is tested in negated form so that a NaN resolution is refused as well.
    if (!FiniteBox(pageRect) || !(options.dpi >= kMinDpi && options.dpi <= kMaxDpi))
        return g;
    const double w = pageRect.xmax - pageRect.xmin;
    const double h = pageRect.ymax - pageRect.ymin;
    const double devicePxPerCm = options.dpi / kCmPerInch;
    // A fit without a valid paper, or with margins that leave no paintable area, falls through to
    // the page's own scale.
    if (options.scale == OutputScale::FitToPaper && options.paper.isValid()) {
        const QRectF full = options.paper.fullRect(QPageLayout::Millimeter);
        const QRectF paint = options.paper.paintRect(QPageLayout::Millimeter);
        if (paint.width() > 0 && paint.height() > 0) {
            // The tighter side decides: 42 x 29.7 cm in a paintable 19 x 27.7 cm gives min(0.452,
            // 0.933) = 0.452, and 300 dpi then means about 53.4 pixels per page centimetre. A
            // small region is enlarged, since the factor may exceed 1.
            const double f = std::min(paint.width() / 10.0 / w, paint.height() / 10.0 / h);
            g.pxPerCm = devicePxPerCm * f;
            g.sheetCm = QSizeF(full.width() / 10.0, full.height() / 10.0);
            // The sheet is measured with the device's own density and not the fitted one, because
            // the paper keeps its size however far the page shrinks.
            g.pixels = QSize(DevicePixels(g.sheetCm.width(), devicePxPerCm),
                             DevicePixels(g.sheetCm.height(), devicePxPerCm));
            const double left = paint.left() / 10.0 * devicePxPerCm;
            const double top = paint.top() / 10.0 * devicePxPerCm;
            // Half of the space left over goes to each side, inside the margins. In the example
            // above the height takes 13.4 of 27.7 cm, so the region starts about 7.1 cm below the
            // top margin.
            g.offset = QPointF(left + (paint.width() / 10.0 * devicePxPerCm - w * g.pxPerCm) / 2.0,
                               top + (paint.height() / 10.0 * devicePxPerCm - h * g.pxPerCm) / 2.0);
            // Features reaching beyond the region would otherwise be painted into the rest of the
            // sheet.
            g.clip = true;
            return CheckOrigin(g);
        }
    }
    g.pxPerCm = devicePxPerCm;
    // At page scale the sheet is exactly the region, so it needs neither an offset nor a clip.
    g.sheetCm = QSizeF(w, h);
    g.pixels = QSize(DevicePixels(w, g.pxPerCm), DevicePixels(h, g.pxPerCm));
    g.offset = QPointF(0, 0);
    return CheckOrigin(g);
}

// Here a refusal is marked by pxPerCm staying 0, since pixels holds the device's size from the
// start; PrintPage tests for that.
OutputGeometry FitIntoPrintableArea(const model::D2DBox& pageRect, const QSize& size, double dpi)
{
    OutputGeometry g;
    g.pageRect = pageRect;
    g.dpi = dpi;
    g.pixels = size;
    if (!FiniteBox(pageRect) || !(dpi > 0.0) || size.width() <= 0 || size.height() <= 0)
        return g;
    const double w = pageRect.xmax - pageRect.xmin;
    const double h = pageRect.ymax - pageRect.ymin;
    const double devicePxPerCm = dpi / kCmPerInch;
    // The 1.0 keeps a small page at its own scale instead of enlarging it. At 600 dpi a page 29.7
    // cm wide needs about 7016 pixels, so a printable width of 4760 shrinks it to 0.68 unless the
    // height demands less.
    const double f = std::min({1.0, size.width() / (w * devicePxPerCm), size.height() / (h * devicePxPerCm)});
    g.pxPerCm = devicePxPerCm * f;
    g.sheetCm = QSizeF(size.width() / devicePxPerCm, size.height() / devicePxPerCm);
    g.offset = QPointF((size.width() - w * g.pxPerCm) / 2.0, (size.height() - h * g.pxPerCm) / 2.0);
    g.clip = true;
    CheckOrigin(g);
    // CheckOrigin reports through pixels, which was positive until here, so its refusal is passed
    // on as the zero density that this function's callers look at.
    if (g.pixels.width() <= 0)
        g.pxPerCm = 0.0;
    return g;
}

// Works on a copy, so the settings of the page's own context carry over without being changed. A
// page without a context starts from a default one.
model::MapDrawContext OutputContext(const model::ZrBase& page, const OutputGeometry& g)
{
    model::MapDrawContext ctx;
    if (const model::MapDrawContext* own = page.GetDrawContext())
        ctx = *own;
    // The copy must not keep the painter or feedback of whatever the page's own context was last
    // used for.
    ctx.AttachDC(nullptr);
    ctx.SetFeedback(nullptr);
    ctx.SetPixelsPerCm(g.pxPerCm, g.pxPerCm);
    ctx.SetZoom(1.0);
    // A page point p lands on origin + p * pxPerCm, so this puts the region's corner on the
    // offset. With xmin = 2 cm, offset 0 and 118.11 px/cm the origin is -236, and x = 2 cm falls
    // on pixel 0.
    ctx.GetDeviceOrigin() = QPoint(qRound(g.offset.x() - g.pageRect.xmin * g.pxPerCm),
                                   qRound(g.offset.y() - g.pageRect.ymin * g.pxPerCm));
    ctx.SetDeviceRect(model::ZrRect{0, 0, g.pixels.width(), g.pixels.height()});
    ctx.SetBandRows(0, 0, 0);
    ctx.SetFeaturePass(model::MapDrawContext::FeaturePass::All);
    return ctx;
}

bool DrawPageOnDevice(model::ZrBase& page, QPainter& painter, const OutputGeometry& g,
                      model::MapRenderFeedback* feedback)
{
    // A density of zero marks a refused geometry, and a NaN fails the test as well.
    if (!(g.pxPerCm > 0.0))
        return false;
    model::MapDrawContext ctx = OutputContext(page, g);
    ctx.AttachDC(&painter);
    ctx.SetFeedback(feedback);
    painter.save();
    if (g.clip) {
        const double w = (g.pageRect.xmax - g.pageRect.xmin) * g.pxPerCm;
        const double h = (g.pageRect.ymax - g.pageRect.ymin) * g.pxPerCm;
        // The clip is set in device pixels on the caller's painter; the save and restore around
        // the drawing keep it from outlasting this call.
        painter.setClipRect(QRectF(g.offset, QSizeF(w, h)));
    }
    const bool ok = page.Draw(&painter, &ctx);
    painter.restore();
    ctx.AttachDC(nullptr);
    // A cancel that arrives while the page draws makes the result false even if Draw reports
    // success, so a half-drawn page is not taken for a whole one.
    return ok && !(feedback && feedback->IsCancelled());
}

QImage RenderPageImage(model::ZrBase& page, const OutputGeometry& g, model::MapRenderFeedback* feedback)
{
    // Also covers the -1 x -1 of a refused geometry.
    if (g.pixels.isEmpty())
        return {};
    QImage image(g.pixels, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised memory, so parts of the sheet that nothing is drawn on need
    // this fill.
    image.fill(Qt::white);
    // Qt stores the resolution per metre in whole dots: 300 dpi / 0.0254 rounds to 11811.
    const double dotsPerMetre = g.dpi / 0.0254;
    image.setDotsPerMeterX(qRound(dotsPerMetre));
    image.setDotsPerMeterY(qRound(dotsPerMetre));
    QPainter painter(&image);
    if (!painter.isActive())
        return {};
    const bool ok = DrawPageOnDevice(page, painter, g, feedback);
    painter.end();
    if (!ok)
        return {};
    return image;
}

struct OutputHold::State {
    std::unique_ptr<ZrBusyGuard> busy;
    // Becomes null if the document is destroyed during the output, and the destructor then leaves
    // out EndPrinting.
    QPointer<ZrPageDocument> printing;
    // Shares ownership of the mutex, so it still exists when the destructor unlocks it.
    std::shared_ptr<std::mutex> lock;
};

OutputHold::OutputHold(const OutputSource& source) : m_state(new State)
{
    // The order matters: new work is kept off first, then the page is made ready, and the draw
    // lock comes last, so the preparation does not run under a lock this thread already holds.
    if (source.doc) {
        m_state->busy = std::make_unique<ZrBusyGuard>(source.doc);
        m_state->printing = source.doc;
        source.doc->BeginPrinting();
    }
    if (source.doc && !ZrPageView::ViewsOf(source.doc).empty()) {
        // An edit scope's entry stops and waits for the running renders and
        // its end prepares the page; the busy guard keeps new ones off.
        MapEditScope scope(source.doc);
    } else if (source.page) {
        source.page->PrepareForDraw();
    }
    if (source.page) {
        // A std::mutex must be unlocked by the thread that locked it, so a hold has to be created
        // and destroyed on the same thread. The worker draws under this lock without taking it
        // itself.
        m_state->lock = MapPageDrawLock(source.page);
        m_state->lock->lock();
    }
}

// Releases in the reverse order of the constructor; the busy guard goes last, when the state is
// deleted.
OutputHold::~OutputHold()
{
    if (m_state->lock)
        m_state->lock->unlock();
    if (m_state->printing)
        m_state->printing->EndPrinting();
    delete m_state;
}

bool RunWithGlobalProgress(const QString& title, const std::function<bool(model::MapRenderFeedback&)>& work,
                           bool* cancelled)
{
    model::MapRenderFeedback feedback;
    model::ScopedGlobalProgress progress(500);
    model::SetGlobalProgressTitle(title);
    // A cancel pressed before the work starts stops it at once.
    if (!model::StepGlobalProgress(0, 100))
        feedback.Cancel();
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool result = false;
    // The worker uses this function's locals by reference, which is valid only because every path
    // below reaches the join.
    std::thread worker([&] {
        const bool r = feedback.IsCancelled() ? false : work(feedback);
        {
            // Result and flag change together under the mutex, so the waiting thread cannot see
            // done without the matching result.
            std::lock_guard lock(mutex);
            result = r;
            done = true;
        }
        cv.notify_all();
    });
    for (;;) {
        {
            std::unique_lock lock(mutex);
            // Wakes at once when the work is done, else after 30 ms to refresh the display. The
            // lock is given up before the display is stepped, so a slow refresh does not hold up
            // the worker's finish.
            if (cv.wait_for(lock, std::chrono::milliseconds(30), [&] { return done; }))
                break;
        }
        const qint64 total = feedback.StepTotal();
        // Step 50 of 200 shows 24, as the division drops the fraction. A total of 0, before the
        // work has reported one, shows 0.
        const qint64 step = feedback.StepReached();
        // 100 % pauses the display: the last percent is left to the end.
        const qint64 shown = total > 0 ? std::clamp<qint64>(step * 99 / total, 0, 99) : 0;
        // A cancel only sets the feedback; the loop keeps running until the worker notices it and
        // returns.
        if (!model::StepGlobalProgress(shown, 100))
            feedback.Cancel();
    }
    worker.join();
    // A cancel pressed just as the work finished still counts, so a completed result is dropped as
    // well.
    const bool wasCancelled = feedback.IsCancelled() || model::GlobalProgressCancelled();
    if (cancelled)
        *cancelled = wasCancelled;
    return result && !wasCancelled;
}

OutputResult ExportPage(const OutputSource& source, const QString& path, const OutputOptions& options)
{
    OutputResult r;
    if (!source.page) {
        r.error = Tr("There is no map to export.");
        return r;
    }
    if (path.trimmed().isEmpty()) {
        r.error = Tr("Choose a file to write.");
        return r;
    }
    if (!(options.dpi >= kMinDpi && options.dpi <= kMaxDpi)) {
        r.error = Tr("The resolution must lie between %1 and %2 dots per inch.").arg(kMinDpi).arg(kMaxDpi);
        return r;
    }
    const model::D2DBox rect = OutputPageRect(*source.page, options.area, source.withPaper);
    if (!FiniteBox(rect)) {
        r.error = Tr("The map has nothing to export.");
        return r;
    }
    const OutputGeometry g = ComputeOutputGeometry(rect, options);
    const bool raster = options.format == OutputFormat::Png || options.format == OutputFormat::Tiff;
    // Catches the refusals of ComputeOutputGeometry, whose sizes are negative.
    if (g.pixels.width() <= 0 || g.pixels.height() <= 0) {
        r.error = Tr("The area is too large for this resolution. Choose a lower resolution or a smaller area.");
        return r;
    }
    // At 300 dpi a side of 260 cm comes to 30709 pixels and is refused here. Vector formats hold
    // no pixel buffer and get the much wider limit below.
    if (raster && (g.pixels.width() > kMaxRasterSide || g.pixels.height() > kMaxRasterSide)) {
        r.error = TooLargeMessage(g.pixels);
        return r;
    }
    if (!raster && (g.pixels.width() > (1 << 24) || g.pixels.height() > (1 << 24))) {
        r.error = Tr("The sheet is too large for this resolution. Choose a lower resolution.");
        return r;
    }

    // Declared before the pending file so that it is destroyed after it: on an early return the
    // temporary file is gone before the page is released.
    OutputHold hold(source);
    PendingFile pending(path);
    if (!pending.Open(r.error))
        return r;
    const QString title = QFileInfo(source.page->GetFilePath()).completeBaseName();

    // The georeference of the whole page: device pixel (i, j) lies at page
    // ((i - origin x) / px, (j - origin y) / px).
    double gt[6] = {0, 1, 0, 0, 0, -1};
    const bool georeferenced = options.format == OutputFormat::Tiff && options.area == OutputArea::WholePage;
    if (georeferenced) {
        // Built by the same function as the drawing's context, so the georeference uses the same
        // rounded origin as the pixels and cannot be off by a fraction of one.
        const model::MapDrawContext ctx = OutputContext(*source.page, g);
        const QPoint o = ctx.GetDeviceOrigin();
        // Device pixel (0, 0) taken back to page centimetres and then to map coordinates gives the
        // image's top-left corner.
        const model::D2DPoint corner = ctx.PageToMap(model::D2DPoint(-o.x() / g.pxPerCm, -o.y() / g.pxPerCm));
        gt[0] = corner.x;
        // With 1000 map units to a page centimetre and 118.11 px/cm a pixel covers about 8.47
        // units. The y step is negative because rows run down while map y runs up; the two
        // rotation terms stay 0.
        gt[1] = ctx.GetScaleX() / g.pxPerCm;
        gt[3] = corner.y;
        gt[5] = -ctx.GetScaleY() / g.pxPerCm;
    }
    const QString proj4 = source.page->GetProj4String();
    model::ZrBase& page = *source.page;
    // Written by the worker and read here only after RunWithGlobalProgress has joined it, so it
    // needs no lock.
    QString workError;
    bool cancelled = false;
    const bool ok = RunWithGlobalProgress(
        Tr("Exporting the map"),
        [&](model::MapRenderFeedback& feedback) {
            switch (options.format) {
            case OutputFormat::Pdf:
                return WritePdf(page, g, title, pending.file, feedback);
            case OutputFormat::Svg:
                return WriteSvg(page, g, title, pending.file, feedback);
            case OutputFormat::Png:
            case OutputFormat::Tiff: {
                QImage image = RenderPageImage(page, g, &feedback);
                if (image.isNull()) {
                    if (!feedback.IsCancelled())
                        workError = Tr("Not enough memory for an image of %1 x %2 pixels.")
                                        .arg(g.pixels.width())
                                        .arg(g.pixels.height());
                    return false;
                }
                if (feedback.IsCancelled())
                    return false;
                if (options.format == OutputFormat::Png) {
                    QImageWriter writer(&pending.file, "png");
                    // Fast deflate: the map's flat colours still pack well.
                    writer.setCompression(20);
                    if (!writer.write(image)) {
                        workError = writer.errorString();
                        return false;
                    }
                    return true;
                }
                QByteArray bytes;
                if (!EncodeTiff(image, g.dpi, georeferenced ? gt : nullptr, proj4, bytes, workError))
                    return false;
                // A short write counts as a failure; its message then comes from the file, as
                // workError is still empty.
                return pending.file.write(bytes) == bytes.size();
            }
            }
            return false;
        },
        &cancelled);
    // Tested before the failure case, because a cancelled run also returns false and must not
    // produce an error message.
    if (cancelled) {
        pending.file.cancelWriting();
        r.cancelled = true;
        return r;
    }
    // The file's own error is checked besides the result, since a painter can finish normally
    // although its device failed to take the data, as on a full disk.
    if (!ok || pending.file.error() != QFileDevice::NoError) {
        if (workError.isEmpty())
            workError = pending.file.errorString();
        pending.file.cancelWriting();
        r.error = Tr("The map could not be exported to %1: %2").arg(path, workError);
        return r;
    }
    // Only here does the new file take the place of the old one; a failing rename is reported like
    // a failed write.
    if (!pending.file.commit()) {
        r.error = Tr("The map could not be exported to %1: %2").arg(path, pending.file.errorString());
        return r;
    }
    r.ok = true;
    return r;
}

OutputResult PrintPage(const OutputSource& source, QPrinter& printer, bool withProgress)
{
    OutputResult r;
    if (!source.page) {
        r.error = Tr("There is no map to print.");
        return r;
    }
    const model::D2DBox rect = OutputPageRect(*source.page, OutputArea::WholePage, source.withPaper);
    if (!FiniteBox(rect)) {
        r.error = Tr("The map has nothing to print.");
        return r;
    }
    // Width and height are those of the printable area in device pixels at the printer's
    // resolution, the units the fit works in.
    const QSize size(printer.width(), printer.height());
    const OutputGeometry g = FitIntoPrintableArea(rect, size, printer.resolution());
    if (!(g.pxPerCm > 0.0)) {
        r.error = Tr("The printer has no printable area.");
        return r;
    }
    OutputHold hold(source);
    model::ZrBase& page = *source.page;
    // This path paints on the calling thread and returns when the page is done; nothing can cancel
    // its feedback.
    if (!withProgress) {
        QPainter painter;
        if (!painter.begin(&printer)) {
            r.error = PrinterStartFailure(printer);
            return r;
        }
        model::MapRenderFeedback feedback;
        r.ok = DrawPageOnDevice(page, painter, g, &feedback);
        painter.end();
        if (!r.ok)
            r.error = Tr("The map could not be printed.");
        return r;
    }
    bool cancelled = false;
    // Tells a printer that would not start from a drawing that failed, so the message can name the
    // cause. The worker sets it and it is read after the join.
    bool started = true;
    const bool ok = RunWithGlobalProgress(
        Tr("Printing the map"),
        [&](model::MapRenderFeedback& feedback) {
            QPainter painter;
            if (!painter.begin(&printer)) {
                started = false;
                return false;
            }
            const bool drawn = DrawPageOnDevice(page, painter, g, &feedback);
            // The abort must precede the painter's end, which would otherwise complete the job and
            // send a half-drawn page.
            if (!drawn && feedback.IsCancelled())
                printer.abort();
            painter.end();
            return drawn;
        },
        &cancelled);
    if (cancelled) {
        r.cancelled = true;
        return r;
    }
    r.ok = ok;
    if (!ok)
        r.error = started ? Tr("The map could not be printed.") : PrinterStartFailure(printer);
    return r;
}

} // namespace zr::output
