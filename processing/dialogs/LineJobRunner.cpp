#include "processing/dialogs/LineJobRunner.h"

#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <exception>
#include <span>
#include <stdexcept>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/profile/CDlgChartView.h"
#include "database/tools/DeleteColumns.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/Fft.h"
#include "libs/processing/Parallel.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

// The columns one input or output stands for: one plain column, or an
// array's elements in order.
using LineJobColumns = std::vector<int>;

void LineJobMessage(const LineJob& job, const QString& text, QWidget* parent)
{
    ZrMessageBox::Show(text, job.caption.isEmpty() ? QStringLiteral("Tip!") : job.caption, QMessageBox::Ok,
                       QMessageBox::Warning, parent);
}

bool LineJobIsText(ZrDataBase& db, int column)
{
    ChannelHead head;
    return db.GetChannelHead(column, head) && head.dataStyle != ZR_STYLE_NUMERIC;
}

// The columns of an input: empty when the database has none of that name.
LineJobColumns LineJobInputColumns(ZrDataBase& db, const LineJobInput& input)
{
    LineJobColumns columns;
    if (input.array) {
        db.GetArChannelIndex(input.name.trimmed(), columns);
    } else if (const int c = db.GetChannelIndex(input.name.trimmed()); c >= 0) {
        columns.push_back(c);
    }
    return columns;
}

// Existing columns an output of that name would write to (none for a new one).
LineJobColumns LineJobExistingOutput(ZrDataBase& db, const QString& name, bool array)
{
    LineJobColumns columns;
    if (array) {
        db.GetArChannelIndex(name.trimmed(), columns);
    } else if (const int c = db.GetChannelIndex(name.trimmed()); c >= 0) {
        columns.push_back(c);
    }
    return columns;
}

// What prepare found: the columns of every input and output.
struct LineJobPlan {
    std::vector<LineJobColumns> inputs;
    std::vector<LineJobColumns> outputs;
    int elements = 1;
    bool arrays = false;
};

// The checks that speak to the user and the output columns; false (the user
// told) refuses the run. Runs on the UI thread after the checkpoint.
bool PrepareLineJob(ZrDataBase& db, const LineJob& job, LineJobPlan& plan, QWidget* parent)
{
    if (job.inputs.empty() || job.outputs.empty() || !job.kernel)
        return false;
    if (db.IsReadOnly()) {
        LineJobMessage(job, Lang("The database is read-only and cannot be changed.", "数据库为只读，不能修改。"),
                       parent);
        return false;
    }
    if (job.lines.empty()) {
        LineJobMessage(job, Lang("There is no line to process.", "没有要处理的测线。"), parent);
        return false;
    }

    // Inputs: present, numeric, arrays of one size.
    plan = {};
    int arrayInput = -1;
    for (std::size_t i = 0; i < job.inputs.size(); ++i) {
        const LineJobInput& input = job.inputs[i];
        LineJobColumns columns = LineJobInputColumns(db, input);
        if (columns.empty()) {
            LineJobMessage(job,
                           input.array ? Lang("There is no array \"%1\" in this database.", "数据库中没有数组“%1”。")
                                             .arg(input.name)
                                       : Lang("There is no column \"%1\" in this database.", "数据库中没有“%1”列。")
                                             .arg(input.name),
                           parent);
            return false;
        }
        for (int c : columns) {
            if (LineJobIsText(db, c)) {
                LineJobMessage(job,
                               Lang("\"%1\" is a text column; this tool needs a numeric column.",
                                    "“%1”是文本列，此工具需要数值列。")
                                   .arg(db.GetChannelName(c)),
                               parent);
                return false;
            }
        }
        if (input.array) {
            if (arrayInput >= 0 && plan.inputs[std::size_t(arrayInput)].size() != columns.size()) {
                LineJobMessage(job,
                               Lang("The arrays \"%1\" and \"%2\" have different numbers of elements.",
                                    "数组“%1”和“%2”的元素个数不同。")
                                   .arg(job.inputs[std::size_t(arrayInput)].name, input.name),
                               parent);
                return false;
            }
            arrayInput = int(i);
            plan.arrays = true;
            plan.elements = int(columns.size());
        }
        plan.inputs.push_back(std::move(columns));
    }

    // A window longer than a line.
    if (job.minSamples > 0) {
        for (int l : job.lines) {
            ZrLine* line = db.GetLine(l);
            const int points = line ? line->GetPointCount() : 0;
            // A line without samples has nothing a window could be too long for.
            if (points > 0 && points < job.minSamples) {
                const QString text = job.tooShortText.isEmpty()
                                         ? Lang("Line %1 has only %2 samples: the window is longer than the line.",
                                                "测线 %1 只有 %2 个点，窗口比测线长。")
                                         : job.tooShortText;
                LineJobMessage(job, text.arg(db.GetLineFullName(l)).arg(points), parent);
                return false;
            }
        }
    }

    // Outputs: distinct names, neither protected nor text; onto an input only
    // when the user says so.
    for (std::size_t o = 0; o < job.outputs.size(); ++o) {
        const LineJobOutput& output = job.outputs[o];
        if (output.like < 0 || std::size_t(output.like) >= job.inputs.size())
            return false;
        const bool array = job.inputs[std::size_t(output.like)].array;
        if (plan.arrays && !array)
            return false;
        const QString name = output.name.trimmed();
        if (name.isEmpty()) {
            LineJobMessage(job, Lang("Please enter the name of the output column.", "请输入输出列的名称。"), parent);
            return false;
        }
        for (std::size_t p = 0; p < o; ++p) {
            if (job.outputs[p].name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                LineJobMessage(job,
                               Lang("The output columns must have different names (\"%1\" twice).",
                                    "输出列的名称不能相同（“%1”重复）。")
                                   .arg(name),
                               parent);
                return false;
            }
        }
        const LineJobColumns existing = LineJobExistingOutput(db, name, array);
        const int guarded = zrtool::FirstProtectedColumn(db, existing);
        if (guarded >= 0) {
            LineJobMessage(job,
                           Lang("Data column \"%1\" is being protected!", "数据列“%1”已被保护！")
                               .arg(db.GetChannelName(guarded)),
                           parent);
            return false;
        }
        for (int c : existing) {
            if (LineJobIsText(db, c)) {
                LineJobMessage(job,
                               Lang("The output column \"%1\" is a text column.", "输出列“%1”是文本列。")
                                   .arg(db.GetChannelName(c)),
                               parent);
                return false;
            }
        }
        bool ontoInput = false;
        for (const LineJobColumns& in : plan.inputs)
            for (int c : existing)
                ontoInput = ontoInput || std::find(in.begin(), in.end(), c) != in.end();
        if (ontoInput &&
            !ZrMessageBox::AskYesNo(Lang("The output column \"%1\" is an input column: its values will be replaced. "
                                         "Continue?",
                                         "输出列“%1”是输入列，其数据将被替换。是否继续？")
                                        .arg(name),
                                    job.caption.isEmpty() ? QStringLiteral("Tip!") : job.caption, parent))
            return false;
    }

    // The output columns, with their inputs' units.
    for (const LineJobOutput& output : job.outputs) {
        const LineJobColumns& like = plan.inputs[std::size_t(output.like)];
        const bool array = job.inputs[std::size_t(output.like)].array;
        const QString name = output.name.trimmed();
        LineJobColumns columns;
        if (array) {
            std::vector<int> elements;
            if (db.AddArrayChannel(name, int(like.size()), 1, elements) && elements.size() >= like.size())
                columns.assign(elements.begin(), elements.begin() + std::ptrdiff_t(like.size()));
        } else if (const int c = zrtool::OutputColumn(db, name); c >= 0) {
            columns.push_back(c);
        }
        if (columns.size() != like.size()) {
            QString why = db.GetLastError();
            if (why.isEmpty())
                why = Lang("The column \"%1\" cannot be added.", "无法添加列“%1”。").arg(name);
            LineJobMessage(job, why, parent);
            return false;
        }
        for (std::size_t k = 0; k < columns.size(); ++k) {
            ChannelHead head;
            if (!output.unit.isEmpty())
                db.SetChannelUnit(columns[k], output.unit);
            else if (db.GetChannelHead(like[k], head) && columns[k] != like[k])
                db.SetChannelUnit(columns[k], head.unit);
        }
        plan.outputs.push_back(std::move(columns));
    }
    // Appending columns keeps the inputs where they were; found again by
    // name all the same, so a database that places new columns elsewhere
    // still reads the right ones.
    for (std::size_t i = 0; i < job.inputs.size(); ++i)
        plan.inputs[i] = LineJobInputColumns(db, job.inputs[i]);
    return true;
}

// The column of input or output `columns` for array element `element`.
int LineJobColumnAt(const LineJobColumns& columns, int element)
{
    return columns.size() == 1 ? columns.front() : columns[std::size_t(element)];
}

// The whole column of a line into `out`, as long as the line (nulls past
// the column's end).
void LineJobReadInto(ZrLine& line, int column, std::span<double> out)
{
    ZrChannel* channel = line.GetChannel(column);
    const int read = channel && !out.empty() ? std::max(0, channel->GetChannelData(out.data(), int(out.size()))) : 0;
    std::fill(out.begin() + std::min<std::ptrdiff_t>(read, std::ptrdiff_t(out.size())), out.end(), ZR_NULL_VALUE);
}

// The whole column of a line, as long as the line (nulls past its end),
// into `out`'s own storage: a buffer reused line after line is not allocated
// and first touched again for every line.
void LineJobRead(ZrLine& line, int column, std::size_t points, std::vector<double>& out)
{
    out.resize(points);
    LineJobReadInto(line, column, out);
}

// Stops the run when an output could not be written: the database is then
// back at the run's checkpoint (a write-through bulk) and nothing may touch
// the lines read before.
void LineJobWritten(ZrDataBase& db, bool written, QString& failure)
{
    if (written)
        return;
    const QString why = db.GetLastError();
    failure = why.isEmpty() ? Lang("The results could not be written; the database is as it was.",
                                   "结果无法写入，数据库保持原样。")
                            : why;
    throw std::runtime_error("line job output not written");
}

// The message of a failing kernel, as the user reads it.
QString LineJobFailure(const LineOutputs& outputs, const LineInputs& inputs)
{
    return outputs.error.isEmpty() ? Lang("Line %1 could not be processed.", "测线 %1 无法处理。").arg(inputs.lineName)
                                   : outputs.error;
}

// The worker: every line, every element; one read and one write per column.
// Throws with the kernel's message when a kernel fails.
void RunLineJobWork(ZrDataBase& db, const LineJob& job, const LineJobPlan& plan, QString& failure)
{
    ZrBulkChange bulk(db, true);
    const ZrReadBatch reads(&db);
    const long long total = static_cast<long long>(job.lines.size()) * plan.elements;
    long long done = 0;
    std::vector<std::vector<double>> in(job.inputs.size());
    std::vector<std::vector<double>> out(job.outputs.size());
    LineInputs inputs;
    LineOutputs outputs;
    inputs.elements = plan.elements;
    inputs.columns.resize(job.inputs.size());
    outputs.columns.resize(job.outputs.size());
    for (int l : job.lines) {
        ZrLine* line = db.GetLine(l);
        if (!line) {
            done += plan.elements;
            continue;
        }
        const std::size_t points = static_cast<std::size_t>(std::max(0, line->GetPointCount()));
        inputs.line = l;
        inputs.lineName = line->GetLineFullName();
        // Plain inputs are read once per line, whatever the element.
        for (std::size_t i = 0; i < job.inputs.size(); ++i)
            if (!job.inputs[i].array)
                LineJobRead(*line, plan.inputs[i].front(), points, in[i]);
        for (int e = 0; e < plan.elements; ++e) {
            if (!zrtool::WorkerStep(db, done, total))
                return;
            inputs.element = e;
            for (std::size_t i = 0; i < job.inputs.size(); ++i) {
                if (job.inputs[i].array)
                    LineJobRead(*line, LineJobColumnAt(plan.inputs[i], e), points, in[i]);
                inputs.columns[i] = std::span<const double>(in[i]);
            }
            for (std::size_t o = 0; o < job.outputs.size(); ++o) {
                out[o].assign(points, ZR_NULL_VALUE);
                outputs.columns[o] = std::span<double>(out[o]);
            }
            outputs.error.clear();
            if (!job.kernel(inputs, outputs)) {
                failure = LineJobFailure(outputs, inputs);
                throw std::runtime_error("line job kernel failed");
            }
            for (std::size_t o = 0; o < job.outputs.size(); ++o) {
                if (ZrChannel* channel = line->GetChannel(LineJobColumnAt(plan.outputs[o], e)))
                    LineJobWritten(db, channel->SetChannelData(out[o].data(), int(points)), failure);
            }
            ++done;
        }
    }
    LineJobWritten(db, bulk.End(), failure);
    zrtool::WorkerStep(db, total, total);
}

// One line of a batch: its columns read, then its kernel's outputs (spans
// into the batch's buffer).
struct LineJobSlot {
    ZrLine* line = nullptr;
    std::size_t points = 0;
    LineInputs inputs;
    LineOutputs outputs;
    bool failed = false;
    std::exception_ptr thrown;
};

// Where a batch's columns live: one block, asked for huge pages before it is
// first touched (a page fault per 4 KiB costs about as much as reading the
// columns into it), made once for the job with room for a full batch and
// made anew only for longer lines. Pages of it no batch reaches are never
// touched.
class LineJobBuffer {
public:
    LineJobBuffer() = default;
    ~LineJobBuffer() { std::free(m_data); }
    LineJobBuffer(const LineJobBuffer&) = delete;
    LineJobBuffer& operator=(const LineJobBuffer&) = delete;

    double* Data() { return m_data; }
    // Room for at least `count` values (the contents are not kept).
    void Reserve(std::size_t count)
    {
        if (count <= m_size)
            return;
        constexpr std::size_t kAlign = std::size_t(2) << 20;
        if (count > (std::numeric_limits<std::size_t>::max() - kAlign) / sizeof(double))
            throw std::bad_alloc();
        const std::size_t bytes = (count * sizeof(double) + kAlign - 1) / kAlign * kAlign;
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_data = static_cast<double*>(std::aligned_alloc(kAlign, bytes));
        if (!m_data)
            throw std::bad_alloc();
        fft::AdviseHugePages(m_data, bytes);
        m_size = bytes / sizeof(double);
    }

private:
    double* m_data = nullptr;
    std::size_t m_size = 0;
};

// A batch of lines: their slots, how many of them are in use, and the block
// that holds every column of them.
struct LineJobBatch {
    std::vector<LineJobSlot> lines;
    std::size_t count = 0;
    LineJobBuffer values;
};

// Reads the next lines of the job into `batch`, in line order, up to
// `limit` lines (and its slot count) and a bound on the values held; `next`
// moves past them. With `stopAtRepeat` the batch also ends before a line it
// already holds: that line's next run must read what this one writes.
void ReadLineJobBatch(ZrDataBase& db, const LineJob& job, const LineJobPlan& plan, std::size_t& next,
                      LineJobBatch& batch, std::size_t limit, bool stopAtRepeat)
{
    constexpr std::size_t kLineJobBatchValues = std::size_t(1) << 23;
    const std::size_t columnsPerLine = job.inputs.size() + job.outputs.size();
    std::size_t values = 0, longest = 0;
    batch.count = 0;
    limit = std::min(limit, batch.lines.size());
    // The lines first, for the size of the buffer; then their columns.
    while (next < job.lines.size() && batch.count < limit &&
           (batch.count == 0 || values < kLineJobBatchValues)) {
        const int l = job.lines[next];
        if (stopAtRepeat && std::any_of(batch.lines.begin(), batch.lines.begin() + std::ptrdiff_t(batch.count),
                                        [l](const LineJobSlot& held) { return held.inputs.line == l; }))
            break;
        ++next;
        LineJobSlot& slot = batch.lines[batch.count++];
        slot.line = db.GetLine(l);
        slot.failed = false;
        slot.thrown = nullptr;
        slot.points = 0;
        slot.inputs.line = l;
        if (!slot.line)
            continue;
        slot.points = static_cast<std::size_t>(std::max(0, slot.line->GetPointCount()));
        values += slot.points * columnsPerLine;
        longest = std::max(longest, slot.points);
    }
    // Room for every slot's lines as long as this batch's longest, so that
    // a batch of more lines (more kernel threads) fits too.
    batch.values.Reserve(std::max(values, std::min(longest * columnsPerLine * batch.lines.size(), kLineJobBatchValues)));
    // A line's columns are read in the database's column order, the order
    // in which they are usually stored: the file's read-ahead then serves
    // them one after another instead of reading its blocks again.
    std::vector<std::size_t> order(job.inputs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return plan.inputs[a].front() < plan.inputs[b].front(); });
    double* at = batch.values.Data();
    for (std::size_t k = 0; k < batch.count; ++k) {
        LineJobSlot& slot = batch.lines[k];
        if (!slot.line)
            continue;
        slot.inputs.lineName = slot.line->GetLineFullName();
        for (std::size_t i : order) {
            const std::span<double> column(at + i * slot.points, slot.points);
            LineJobReadInto(*slot.line, plan.inputs[i].front(), column);
            slot.inputs.columns[i] = column;
        }
        at += job.inputs.size() * slot.points;
        for (std::size_t o = 0; o < job.outputs.size(); ++o) {
            const std::span<double> column(at, slot.points);
            at += slot.points;
            slot.outputs.columns[o] = column;
        }
        slot.outputs.error.clear();
    }
}

// Runs one line's kernel into its slot, keeping its outcome there so that
// the first failing line in line order is the one told.
void RunLineJobSlot(const LineJob& job, LineJobSlot& slot)
{
    if (!slot.line)
        return;
    // The outputs start as nulls, filled here rather than by the reading thread.
    for (const std::span<double>& column : slot.outputs.columns)
        std::fill(column.begin(), column.end(), ZR_NULL_VALUE);
    try {
        slot.failed = !job.kernel(slot.inputs, slot.outputs);
    } catch (...) {
        slot.thrown = std::current_exception();
    }
}

// The kernel threads of one job, kept until the job ends: the kernels'
// per-thread buffers (transforms, scratch) then serve every batch instead of
// being made and let go again for each one. The job starts with two threads
// and adds more, up to its limit, whenever the reading thread finds the
// kernels of the last batch still running: a job whose reads and writes take
// longer than its kernels does not pay for threads (and their memory) it
// cannot keep busy. Start hands out a batch's lines and returns at once;
// Wait returns when every line of it ran. Without threads (none could be
// started) Wait runs the lines itself.
class LineJobKernelThreads {
public:
    LineJobKernelThreads(const LineJob& job, int maxThreads) : m_job(job), m_max(std::max(1, maxThreads))
    {
        Grow(std::min(m_max, 2));
    }
    ~LineJobKernelThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    LineJobKernelThreads(const LineJobKernelThreads&) = delete;
    LineJobKernelThreads& operator=(const LineJobKernelThreads&) = delete;

    // Threads running kernels now (at least 1: the caller's own in Wait).
    int Threads() const { return std::max<int>(1, int(m_threads.size())); }

    void Start(LineJobBatch& batch)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_batch = &batch;
            m_next = 0;
            m_left = batch.count;
        }
        m_started = std::chrono::steady_clock::now();
        m_wake.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_threads.empty()) {
            while (m_batch && m_next < m_batch->count) {
                LineJobSlot& slot = m_batch->lines[m_next++];
                RunLineJobSlot(m_job, slot);
            }
            m_left = 0;
        }
        const auto reached = std::chrono::steady_clock::now();
        m_done.wait(lock, [this] { return m_left == 0; });
        m_batch = nullptr;
        lock.unlock();
        // More threads when the kernels held up the caller by more than a
        // quarter of what it did meanwhile (writing the batch before, reading
        // the next one). A batch that new threads ran is not judged: a
        // thread's first line also makes its buffers and takes its first
        // pages, which says nothing about the lines after it, and every
        // thread too many takes cores from the caller and the other threads.
        const auto waited = std::chrono::steady_clock::now() - reached;
        const bool joined = m_joined;
        m_joined = false;
        if (!joined && waited * 4 > reached - m_started && int(m_threads.size()) < m_max) {
            Grow(int(m_threads.size()) + 1);
            m_joined = true;
        }
    }

private:
    void Grow(int threads)
    {
        try {
            while (int(m_threads.size()) < threads)
                m_threads.emplace_back([this] { Loop(); });
        } catch (...) {
            // No more threads: those started share the work.
        }
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || (m_batch && m_next < m_batch->count); });
            if (m_stop)
                return;
            LineJobSlot& slot = m_batch->lines[m_next++];
            lock.unlock();
            RunLineJobSlot(m_job, slot);
            lock.lock();
            if (--m_left == 0)
                m_done.notify_all();
        }
    }

    const LineJob& m_job;
    const int m_max;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    LineJobBatch* m_batch = nullptr;
    std::size_t m_next = 0, m_left = 0;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_started;
    // Threads joined for the batch now started; so did the first ones.
    bool m_joined = true;
};

// Writes a batch's outputs in line order; throws at its first failing line.
void WriteLineJobBatch(ZrDataBase& db, const LineJob& job, const LineJobPlan& plan, LineJobBatch& batch,
                       QString& failure)
{
    for (std::size_t k = 0; k < batch.count; ++k) {
        LineJobSlot& slot = batch.lines[k];
        if (!slot.line)
            continue;
        if (slot.thrown)
            std::rethrow_exception(slot.thrown);
        if (slot.failed) {
            failure = LineJobFailure(slot.outputs, slot.inputs);
            throw std::runtime_error("line job kernel failed");
        }
        for (std::size_t o = 0; o < job.outputs.size(); ++o)
            if (ZrChannel* channel = slot.line->GetChannel(plan.outputs[o].front()))
                LineJobWritten(db, channel->SetChannelData(slot.outputs.columns[o].data(), int(slot.points)), failure);
    }
}

// The worker for a job whose kernel runs on several lines at once (plain
// inputs only): batches of lines read in order, their kernels run on a pool
// of threads, their outputs written in order. While one batch's kernels run,
// this thread writes the batch before it and reads the batch after it (the
// database stays on this thread), so the kernels have both to finish in.
// Throws as RunLineJobWork.
void RunLineJobBatches(ZrDataBase& db, const LineJob& job, const LineJobPlan& plan, QString& failure)
{
    ZrBulkChange bulk(db, true);
    const ZrReadBatch reads(&db);
    const long long total = static_cast<long long>(job.lines.size());
    const int threads = WorkerCount(0, total);
    // A line listed twice must see its own earlier output: then no line is
    // read before the ones ahead of it are written.
    std::vector<int> sorted = job.lines;
    std::sort(sorted.begin(), sorted.end());
    const bool readAhead = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    // A batch holds a line per kernel thread: the lines in flight, and the
    // memory they take, grow with the threads (a slot's buffers are made
    // when first used). Reading ahead takes three: one written, one in the
    // kernels, one read.
    const std::size_t perBatch = std::min(std::size_t(threads), job.lines.size());
    LineJobBatch batches[3];
    const std::size_t ring = readAhead ? 3 : 2;
    for (std::size_t b = 0; b < ring; ++b) {
        LineJobBatch& batch = batches[b];
        batch.lines.resize(perBatch);
        for (LineJobSlot& slot : batch.lines) {
            slot.inputs.columns.resize(job.inputs.size());
            slot.outputs.columns.resize(job.outputs.size());
        }
    }
    LineJobKernelThreads kernels(job, threads);
    std::size_t next = 0, current = 0;
    ReadLineJobBatch(db, job, plan, next, batches[current], std::size_t(kernels.Threads()), !readAhead);
    long long done = 0;
    // The batch whose kernels ran and whose outputs are not written yet.
    LineJobBatch* unwritten = nullptr;
    const auto writeUnwritten = [&] {
        if (!unwritten)
            return;
        LineJobBatch& batch = *unwritten;
        unwritten = nullptr;
        WriteLineJobBatch(db, job, plan, batch, failure);
        done += static_cast<long long>(batch.count);
    };
    while (batches[current].count > 0) {
        if (!zrtool::WorkerStep(db, done, total))
            return;
        LineJobBatch& batch = batches[current];
        LineJobBatch& ahead = batches[(current + 1) % ring];
        ahead.count = 0;
        kernels.Start(batch);
        if (readAhead) {
            try {
                writeUnwritten();
                ReadLineJobBatch(db, job, plan, next, ahead, std::size_t(kernels.Threads()), false);
            } catch (...) {
                kernels.Wait();
                throw;
            }
            kernels.Wait();
            unwritten = &batch;
        } else {
            kernels.Wait();
            WriteLineJobBatch(db, job, plan, batch, failure);
            done += static_cast<long long>(batch.count);
            ReadLineJobBatch(db, job, plan, next, ahead, std::size_t(kernels.Threads()), true);
        }
        current = (current + 1) % ring;
    }
    writeUnwritten();
    LineJobWritten(db, bulk.End(), failure);
    zrtool::WorkerStep(db, total, total);
}

// Draws each output beside its input in every profile pane of the window
// that shows the input.
void DrawLineJobOutputs(CDlgGridView* view, const LineJobPlan& plan, const LineJob& job)
{
    for (CDlgChartView* pane : zrtool::ProfilePanesOf(view)) {
        if (!pane)
            continue;
        for (std::size_t o = 0; o < job.outputs.size(); ++o) {
            const LineJobColumns& input = plan.inputs[std::size_t(job.outputs[o].like)];
            const bool shown = std::any_of(pane->Groups().begin(), pane->Groups().end(), [&](const auto& group) {
                return std::any_of(input.begin(), input.end(), [&](int c) { return group.Holds(c); });
            });
            if (!shown)
                continue;
            if (plan.outputs[o].size() == 1)
                pane->AddChannelCurve(plan.outputs[o].front());
            else
                pane->AddChannelGroup(plan.outputs[o]);
        }
    }
}

} // namespace

LineJobResult RunLineJob(ProcCall& call, const LineJob& job, std::vector<int>* outputColumns)
{
    if (!call.db)
        return LineJobResult::Refused;
    ZrDataBase& db = *call.db;
    QWidget* parent = call.view;
    LineJobPlan plan;
    bool prepared = false;
    QString failure;

    zrtool::ZrWorkerOptions options;
    options.parent = parent;
    options.onPoll = job.onPoll;
    options.busyKey = zrtool::BusyKeyOf(call.view);
    options.run = call.run;
    options.prepare = [&](ZrDataBase& base) {
        prepared = PrepareLineJob(base, job, plan, parent);
        return prepared;
    };
    const auto work = [&](ZrDataBase& base) {
        try {
            if (job.parallelLines && !plan.arrays)
                RunLineJobBatches(base, job, plan, failure);
            else
                RunLineJobWork(base, job, plan, failure);
        } catch (...) {
            // Told as a failure, not as the user's cancel.
            if (failure.isEmpty())
                failure = Lang("The processing failed; the database is as it was.", "处理失败，数据库保持原样。");
            throw;
        }
    };
    const zrtool::ZrWorkerResult outcome = zrtool::RunOnWorker(db, work, options);
    if (outcome == zrtool::ZrWorkerResult::Cancelled) {
        // The database is back where it was: show it so.
        zrtool::RefreshAfterTool(call.view, call.db);
        if (!prepared)
            return LineJobResult::Refused;
        if (!failure.isEmpty()) {
            LineJobMessage(job, failure, parent);
            return LineJobResult::Failed;
        }
        return LineJobResult::Cancelled;
    }
    DrawLineJobOutputs(call.view, plan, job);
    if (outputColumns) {
        outputColumns->clear();
        for (const LineJobColumns& columns : plan.outputs)
            outputColumns->insert(outputColumns->end(), columns.begin(), columns.end());
    }
    return LineJobResult::Done;
}

void ApplyRememberedOutputs(const zrtool::ZrToolSettings& remembered, QString& output, QString& output2)
{
    const QString first = remembered.Read(QStringLiteral("Output")).trimmed();
    const QString second = remembered.Read(QStringLiteral("Output2")).trimmed();
    if (!first.isEmpty())
        output = first;
    if (!second.isEmpty() && !output2.isEmpty())
        output2 = second;
}

} // namespace zr::proc
