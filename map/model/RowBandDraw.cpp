/*
 * Splits one drawing of a raster image into horizontal bands and paints them on several threads.
 * CanDrawInRowBands is the gate and has to return true first, because DrawInRowBands casts the
 * painter's device to a QImage without checking it again. The drawing then reads the target
 * painter's state once, and the calling thread and its helpers claim bands from a shared atomic
 * counter until none are left. The thread setting and the drawing counter are process-wide
 * atomics.
 */
#include "RowBandDraw.h"

#include "MapDrawContext.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace zr::model {

namespace {

// Bands are whole multiples of this many rows (a hatch pattern's period
// among them) and at least this tall.
constexpr int kRowBandGrain = 16;

int RowBandDefaultThreads()
{
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1, which
    // turns banding off.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, 8);
}

std::atomic<int>& RowBandThreadSetting()
{
    static std::atomic<int> threads{RowBandDefaultThreads()};
    return threads;
}

// What a band's painter starts from: the target painter's state.
struct RowBandPainterState {
    QPainter::RenderHints hints;
    QPen pen;
    QBrush brush;
    QFont font;
    QBrush background;
    Qt::BGMode backgroundMode = Qt::TransparentMode;
    QPointF brushOrigin;
};

std::atomic<long long>& RowBandDrawingCount()
{
    static std::atomic<long long> count{0};
    return count;
}

} // namespace

long long RowBandDrawings() { return RowBandDrawingCount().load(); }

// An explicit setting may go up to 64, beyond the default's limit of 8; zero and negative values
// become 1.
void SetRowBandThreads(int threads) { RowBandThreadSetting().store(std::clamp(threads, 1, 64)); }

int RowBandThreads() { return RowBandThreadSetting().load(); }

bool CanDrawInRowBands(QPainter& painter)
{
    if (RowBandThreads() < 2 || !painter.isActive())
        return false;
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // The bands write into the image's memory: it must be this image's alone.
    if (!image->isDetached() || image->height() < 2 * kRowBandGrain)
        return false;
    // A band's painter starts with no clip, full opacity and source-over, and RowBandPainterState
    // carries none of these, so a target painter that differs has to be refused here.
    return !painter.hasClipping() && painter.deviceTransform().isIdentity() && painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool DrawInRowBands(QPainter& painter, const MapDrawContext& ctx,
                    const std::function<bool(QPainter&, MapDrawContext&)>& draw)
{
    auto* image = static_cast<QImage*>(painter.device());
    const int width = image->width();
    const int height = image->height();
    const qsizetype stride = image->bytesPerLine();
    const QImage::Format format = image->format();
    uchar* bits = image->bits();
    RowBandDrawingCount().fetch_add(1);

    // Twice as many bands as threads, so that a thread done with a sparse
    // band takes another while a dense one is still drawn.
    const int threads = std::clamp(RowBandThreads(), 1, height / kRowBandGrain);
    const int wanted = threads * 2;
    // Rounds up twice, to cover the height and then to the grain. With 1000 rows and 8 threads,
    // wanted is 16, rows goes from 63 to 64, and there are 16 bands, the last one 40 rows tall.
    int rows = (height + wanted - 1) / wanted;
    rows = std::max(kRowBandGrain, (rows + kRowBandGrain - 1) / kRowBandGrain * kRowBandGrain);
    const int bands = (height + rows - 1) / rows;

    RowBandPainterState state;
    state.hints = painter.renderHints();
    state.pen = painter.pen();
    state.brush = painter.brush();
    state.font = painter.font();
    state.background = painter.background();
    state.backgroundMode = painter.backgroundMode();
    state.brushOrigin = QPointF(painter.brushOrigin());

    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto drawBand = [&](int band) {
        const int top = band * rows;
        const int count = std::min(rows, height - top);
        // This QImage wraps the given memory without copying it, so painting on it lands directly
        // in the target image.
        QImage target(bits + top * stride, width, count, stride, format);
        QPainter p(&target);
        if (!p.isActive())
            return false;
        p.setRenderHints(state.hints);
        p.setPen(state.pen);
        p.setBrush(state.brush);
        p.setFont(state.font);
        p.setBackground(state.background);
        p.setBackgroundMode(state.backgroundMode);
        p.translate(0, -top);
        p.setBrushOrigin(state.brushOrigin);
        // Each band changes its own copy of the context, while draw itself is shared and runs on
        // several threads at once.
        MapDrawContext c = ctx;
        c.AttachDC(&p);
        c.SetBandRows(top, top + count, height);
        c.SetFeaturePass(MapDrawContext::FeaturePass::LinesAndAreas);
        const bool ok = draw(p, c);
        p.end();
        return ok;
    };
    const auto work = [&] {
        // fetch_add hands each band index to one thread only. A failed band does not stop the
        // others, so the image may be partly painted when the result is false.
        for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
            try {
                if (!drawBand(band))
                    failed.store(true);
            } catch (...) {
                // An exception leaving a helper thread would end the process, so it is recorded as
                // a failure instead.
                failed.store(true);
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(threads - 1));
    for (int i = 1; i < std::min(threads, bands); ++i) {
        try {
            helpers.emplace_back(work);
        } catch (...) {
            break; // no more threads to be had: fewer draw the bands
        }
    }
    // The calling thread draws too, so all bands get done even if no helper could be started.
    work();
    for (std::thread& t : helpers)
        t.join();
    return !failed.load();
}

} // namespace zr::model
