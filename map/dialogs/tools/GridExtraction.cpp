#include "map/dialogs/tools/GridExtraction.h"

#include "database/tools/frame/ZrRowLimit.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/MapDialogText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zr::gridextract {

namespace {

// Samples per task of the sampling threads, and samples of a batch (a
// longer line makes a batch of its own).
constexpr long long kExtractTask = 1 << 14;
constexpr long long kExtractBatch = 1 << 17;
// The first batch is smaller: nothing is written while it is sampled.
constexpr long long kExtractFirstBatch = 1 << 15;

// A line of a batch: its samples and the columns they go to.
struct ExtractBatchLine {
    const ExtractionPoint* line = nullptr;
    ZrChannel* x = nullptr;
    ZrChannel* y = nullptr;
    ZrChannel* z = nullptr;
    int rows = 0;
    double* xs = nullptr; // in the batch's store
    double* ys = nullptr;
    double* zs = nullptr;
};

// The lines of one batch and the store of their samples, kept from batch to
// batch so the memory is not fetched (and cleared) afresh for each.
struct ExtractBatch {
    std::vector<ExtractBatchLine> lines;
    std::unique_ptr<double[]> store;
    std::size_t capacity = 0;

    // Gives every line its place in the store.
    void Place(long long samples)
    {
        const std::size_t need = std::size_t(samples) * 3;
        if (need > capacity) {
            store.reset(new double[need]);
            capacity = need;
        }
        double* at = store.get();
        for (ExtractBatchLine& l : lines) {
            l.xs = at;
            l.ys = at + l.rows;
            l.zs = at + 2 * std::size_t(l.rows);
            at += 3 * std::size_t(l.rows);
        }
    }
};

// Samples one batch on up to seven threads of its own (the grid is only
// read) while the calling thread writes the batch before it into the
// database; the calling thread joins in once it waits for the batch.
class ExtractSampler {
public:
    ExtractSampler(const CGrdData& grid, std::vector<ExtractBatchLine>& batch) : m_grid(grid), m_batch(batch)
    {
        for (std::size_t b = 0; b < batch.size(); ++b)
            for (long long from = 0; from < batch[b].rows; from += kExtractTask)
                m_tasks.push_back({b, from, std::min<long long>(kExtractTask, batch[b].rows - from)});
        // Besides the thread that waits for the batch (it samples too).
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1;
        const std::size_t count = std::min<std::size_t>(workers, m_tasks.size());
        m_running = int(count);
        for (std::size_t w = 0; w < count; ++w) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                // Fewer threads: the waiting thread samples what is left.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_running -= int(count - w);
                break;
            }
        }
    }
    ~ExtractSampler()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    ExtractSampler(const ExtractSampler&) = delete;
    ExtractSampler& operator=(const ExtractSampler&) = delete;

    // Takes part in the sampling, then waits for the batch, calling
    // `report(samples done)` now and then; false from it stops the sampling.
    // False when stopped.
    bool Wait(const std::function<bool(long long)>& report)
    {
        while (!m_stop && RunTask())
            if (report && !report(m_done.load()))
                m_stop = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_running > 0) {
            lock.unlock();
            if (report && !report(m_done.load()))
                m_stop = true;
            lock.lock();
            m_finished.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_running == 0; });
        }
        return !m_stop;
    }

private:
    struct Task {
        std::size_t line;
        long long from;
        long long count;
    };
    // Samples the next task; false when none is left.
    bool RunTask()
    {
        const std::size_t t = m_next++;
        if (t >= m_tasks.size())
            return false;
        const Task& k = m_tasks[t];
        ExtractBatchLine& l = m_batch[k.line];
        SampleExtractionLine(m_grid, *l.line, k.from, k.count, l.xs + k.from, l.ys + k.from, l.zs + k.from);
        m_done += k.count;
        return true;
    }
    void Work()
    {
        while (!m_stop && RunTask()) {
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_running == 0)
            m_finished.notify_all();
    }

    const CGrdData& m_grid;
    std::vector<ExtractBatchLine>& m_batch;
    std::vector<Task> m_tasks;
    std::vector<std::thread> m_threads;
    std::atomic<std::size_t> m_next{0};
    std::atomic<long long> m_done{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_running = 0;
};

QString ExtractNumber(double v)
{
    return QString::asprintf("%.2f", v);
}

} // namespace

double ExtractionLength(const ExtractionPoint& line)
{
    return std::hypot(line.endX - line.startX, line.endY - line.startY);
}

long long ExtractionSampleCount(const ExtractionPoint& line)
{
    if (!(line.spacing > 0.0) || !std::isfinite(line.spacing))
        return 0;
    const double n = std::floor(ExtractionLength(line) / line.spacing);
    if (!(n >= 0.0)) // not a number: a point that is not finite
        return 0;
    const double cap = double(zrtool::kMaxLineRows) + 1.0;
    return n >= cap ? zrtool::kMaxLineRows + 1 : static_cast<long long>(n);
}

void ExtractionStep(const ExtractionPoint& line, double& dx, double& dy)
{
    const double ex = line.endX - line.startX;
    const double ey = line.endY - line.startY;
    const double s = line.spacing;
    dx = 0.0;
    dy = 0.0;
    if (ex == 0.0) {
        if (ey != 0.0)
            dy = ey < 0.0 ? -s : s;
        return;
    }
    if (ey == 0.0) {
        dx = ex < 0.0 ? -s : s;
        return;
    }
    const double length = std::hypot(ex, ey);
    dx = s * ex / length;
    dy = s * ey / length;
}

std::vector<ExtractionPoint> ExtractionLinesFromPicks(const std::vector<model::D2DPoint>& points)
{
    std::vector<ExtractionPoint> lines;
    lines.reserve(points.size() / 2);
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        ExtractionPoint l;
        l.lineName = QString::number(lines.size() + 1);
        l.spacing = kDrawnLineSpacing;
        l.startX = points[i].x;
        l.startY = points[i].y;
        l.endX = points[i + 1].x;
        l.endY = points[i + 1].y;
        lines.push_back(l);
    }
    return lines;
}

QStringList ExtractionRowTexts(const ExtractionPoint& line)
{
    return {line.lineName, ExtractNumber(line.spacing), QString::number(ExtractionSampleCount(line)),
            QStringLiteral("(%1,%2)-(%3,%4)")
                .arg(ExtractNumber(line.startX), ExtractNumber(line.startY), ExtractNumber(line.endX),
                     ExtractNumber(line.endY))};
}

QStringList ExtractionLineTypes()
{
    return {QStringLiteral("Line"), QStringLiteral("Base"),    QStringLiteral("Tie"),    QStringLiteral("Test"),
            QStringLiteral("Trend"), QStringLiteral("Special"), QStringLiteral("Defined")};
}

QString ExtractionRowLimitRefusal(const std::vector<ExtractionPoint>& lines)
{
    for (const ExtractionPoint& l : lines)
        if (!zrtool::RowsWithinLimit(ExtractionSampleCount(l)))
            return zrtool::RowLimitText(l.lineName);
    return QString();
}

void SampleExtractionLine(const CGrdData& grid, const ExtractionPoint& line, long long first, long long count,
                          double* xs, double* ys, double* zs)
{
    double dx = 0.0, dy = 0.0;
    ExtractionStep(line, dx, dy);
    const double none = grid.GetNodataValue();
    for (long long k = 0; k < count; ++k) {
        const double j = double(first + k);
        const double x = line.startX + j * dx;
        const double y = line.startY + j * dy;
        const double z = grid.Interpolation_IDW(x, y, 2);
        xs[k] = x;
        ys[k] = y;
        zs[k] = (z == none || !grid.IsValidateData(z)) ? ZR_NULL_VALUE : z;
    }
}

ExtractionResult WriteExtractionLines(ZrDataBase& db, const CGrdData& grid, const std::vector<ExtractionPoint>& lines,
                                      const ExtractionWrite& how, QString& message)
{
    message.clear();
    const QString refusal = ExtractionRowLimitRefusal(lines);
    if (!refusal.isEmpty()) {
        message = refusal;
        return ExtractionResult::Failed;
    }
    const int cx = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 0);
    const int cy = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC, 0);
    const int cz = db.AddChannel(how.gridColumn, ZR_STYLE_NUMERIC, 0);
    // A grid whose name is "X" or "Y" would write its values over the coordinates.
    if (cx < 0 || cy < 0 || cz < 0 || cz == cx || cz == cy) {
        message = mapdlg::Tr("The columns \"X\", \"Y\" and \"%1\" could not be added to the database.",
                             "无法向数据库添加列“X”、“Y”和“%1”。")
                      .arg(how.gridColumn);
        return ExtractionResult::Failed;
    }
    if (db.GetXIndex() < 0 && db.GetYIndex() < 0) {
        db.SetXIndex(cx);
        db.SetYIndex(cy);
    }

    long long total = 0;
    for (const ExtractionPoint& l : lines)
        total += ExtractionSampleCount(l); // each within the row limit: no overflow
    long long done = 0;
    int first = -1;
    ZrBulkChange bulk(db);
    // Two batches at a time: one sampled on the threads while the lines of
    // the one before it are written here.
    ExtractBatch batches[2];
    std::unique_ptr<ExtractSampler> sampling;
    int filling = 0;
    long long batchSamples = 0;
    const auto report = [&how, &done, total](long long inBatch) {
        return !how.step || how.step(done + inBatch, total);
    };
    // Waits for the batch being sampled, starts the threads on the batch
    // just filled (when `startFilled`), then writes the sampled lines whole
    // while those threads sample.
    const auto writeSampled = [&](bool startFilled) -> ExtractionResult {
        std::unique_ptr<ExtractSampler> previous = std::move(sampling);
        const bool finished = !previous || previous->Wait(report);
        previous.reset();
        if (!finished)
            return ExtractionResult::Cancelled;
        const int sampledIndex = 1 - filling;
        if (startFilled) {
            batches[filling].Place(batchSamples);
            sampling = std::make_unique<ExtractSampler>(grid, batches[filling].lines);
            filling = 1 - filling;
            batchSamples = 0;
        }
        std::vector<ExtractBatchLine>& sampled = batches[sampledIndex].lines;
        if (sampled.empty())
            return ExtractionResult::Done;
        for (ExtractBatchLine& w : sampled) {
            if (!w.x->SetChannelData(w.xs, w.rows) || !w.y->SetChannelData(w.ys, w.rows)
                || !w.z->SetChannelData(w.zs, w.rows)) {
                const QString why = db.GetLastError();
                message = mapdlg::Tr("The values of line %1 could not be written.", "无法写入测线%1的数据。")
                              .arg(w.line->lineName);
                if (!why.isEmpty())
                    message += QLatin1Char('\n') + why;
                return ExtractionResult::Failed;
            }
            done += w.rows;
        }
        sampled.clear();
        return how.step && !how.step(done, total) ? ExtractionResult::Cancelled : ExtractionResult::Done;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ExtractionPoint& l = lines[i];
        const long long n = ExtractionSampleCount(l);
        const int rows = static_cast<int>(n);
        const int index = how.addLine ? how.addLine(db, rows, how.lineType, l.lineName)
                                      : db.AddLine(rows, how.lineType, l.lineName);
        if (index < 0) {
            const QString why = db.GetLastError();
            message = mapdlg::Tr("The line %1 could not be added to the database.", "无法向数据库添加测线%1。")
                          .arg(l.lineName);
            if (!why.isEmpty())
                message += QLatin1Char('\n') + why;
            return ExtractionResult::Failed;
        }
        if (first < 0)
            first = index;
        ZrLine* line = db.GetLine(index);
        ExtractBatchLine b;
        b.line = &l;
        b.x = line ? line->GetChannel(cx) : nullptr;
        b.y = line ? line->GetChannel(cy) : nullptr;
        b.z = line ? line->GetChannel(cz) : nullptr;
        // Without its columns a line stays as the engine made it, without rows.
        b.rows = b.x && b.y && b.z ? rows : 0;
        if (b.rows > 0) {
            batchSamples += b.rows;
            batches[filling].lines.push_back(b);
        }
        const long long limit = done == 0 && !sampling ? kExtractFirstBatch : kExtractBatch;
        if (batchSamples < limit && i + 1 < lines.size())
            continue;
        // The batch before this one is written while this one is sampled.
        const ExtractionResult written = writeSampled(true);
        if (written != ExtractionResult::Done)
            return written;
    }
    const ExtractionResult last = writeSampled(false);
    if (last != ExtractionResult::Done)
        return last;
    // The first new line becomes current once every line is written (made
    // current earlier, its empty rows would be loaded for nothing).
    if (first >= 0)
        db.SetIndex(first);
    if (how.step && !how.step(total, total))
        return ExtractionResult::Cancelled;
    return ExtractionResult::Done;
}

ExtractionResult AppendExtractionLines(ZrDataBase& db, const void* busyKey, const CGrdData& grid,
                                       const std::vector<ExtractionPoint>& lines, const ExtractionWrite& how,
                                       QString& message)
{
    zrtool::ZrToolRun run(db, busyKey);
    const ExtractionResult r = WriteExtractionLines(db, grid, lines, how, message);
    // The bulk change has ended: the run keeps the lines or returns the
    // database to its checkpoint.
    if (r == ExtractionResult::Done)
        run.Commit();
    else
        run.Cancel();
    return r;
}

ExtractionResult WriteExtractionDatabase(const QString& path, const CGrdData& grid,
                                         const std::vector<ExtractionPoint>& lines, const ExtractionWrite& how,
                                         QString& message)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetCreateDateTime();
    db->SetDbPath(path);
    ExtractionResult r = WriteExtractionLines(*db, grid, lines, how, message);
    if (r == ExtractionResult::Done) {
        if (db->GetLineCount() == 0)
            db->AddDefaultDB();
        if (!db->SaveFile()) {
            message = db->GetLastError();
            if (message.isEmpty())
                message = mapdlg::Tr("The database could not be written!", "数据库无法写入！");
            r = ExtractionResult::Failed;
        }
    }
    // Released before the caller renames or removes the file: a database
    // still bound to the path would keep a journal under it.
    db.reset();
    return r;
}

} // namespace zr::gridextract
