#include "processing/dialogs/LineJobRunner.h"

#include <QMessageBox>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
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

// The whole column of a line, as long as the line (nulls past its end),
// into `out`'s own storage: a buffer reused line after line is not allocated
// and first touched again for every line.
void LineJobRead(ZrLine& line, int column, std::size_t points, std::vector<double>& out)
{
    out.resize(points);
    ZrChannel* channel = line.GetChannel(column);
    const int read = channel && points > 0 ? std::max(0, channel->GetChannelData(out.data(), int(points))) : 0;
    std::fill(out.begin() + std::min<std::ptrdiff_t>(read, std::ptrdiff_t(points)), out.end(), ZR_NULL_VALUE);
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
    ZrBulkChange bulk(db);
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
                    channel->SetChannelData(out[o].data(), int(points));
            }
            ++done;
        }
    }
    zrtool::WorkerStep(db, total, total);
}

// One line of a batch: its columns read, then its kernel's outputs.
struct LineJobSlot {
    ZrLine* line = nullptr;
    std::size_t points = 0;
    LineInputs inputs;
    LineOutputs outputs;
    std::vector<std::vector<double>> in, out;
    bool failed = false;
    std::exception_ptr thrown;
};

// A batch of lines: their slots and how many of them are in use.
struct LineJobBatch {
    std::vector<LineJobSlot> lines;
    std::size_t count = 0;
};

// Reads the next lines of the job into `batch`, in line order, up to its
// slot count and a bound on the values held; `next` moves past them.
void ReadLineJobBatch(ZrDataBase& db, const LineJob& job, const LineJobPlan& plan, std::size_t& next,
                      LineJobBatch& batch)
{
    constexpr std::size_t kLineJobBatchValues = std::size_t(1) << 23;
    const std::size_t columnsPerLine = job.inputs.size() + job.outputs.size();
    std::size_t values = 0;
    batch.count = 0;
    while (next < job.lines.size() && batch.count < batch.lines.size() &&
           (batch.count == 0 || values < kLineJobBatchValues)) {
        const int l = job.lines[next++];
        LineJobSlot& slot = batch.lines[batch.count++];
        slot.line = db.GetLine(l);
        slot.failed = false;
        slot.thrown = nullptr;
        if (!slot.line)
            continue;
        slot.points = static_cast<std::size_t>(std::max(0, slot.line->GetPointCount()));
        values += slot.points * columnsPerLine;
        slot.inputs.line = l;
        slot.inputs.lineName = slot.line->GetLineFullName();
        for (std::size_t i = 0; i < job.inputs.size(); ++i) {
            LineJobRead(*slot.line, plan.inputs[i].front(), slot.points, slot.in[i]);
            slot.inputs.columns[i] = std::span<const double>(slot.in[i]);
        }
        for (std::size_t o = 0; o < job.outputs.size(); ++o) {
            slot.out[o].assign(slot.points, ZR_NULL_VALUE);
            slot.outputs.columns[o] = std::span<double>(slot.out[o]);
        }
        slot.outputs.error.clear();
    }
}

// The kernels of a batch on `threads` threads; each slot keeps its own
// outcome so that the first failing line in line order is the one told.
void RunLineJobKernels(const LineJob& job, LineJobBatch& batch, int threads)
{
    ParallelFor(std::int64_t(batch.count), threads, {}, [&](std::int64_t k) {
        LineJobSlot& slot = batch.lines[std::size_t(k)];
        if (!slot.line)
            return;
        try {
            slot.failed = !job.kernel(slot.inputs, slot.outputs);
        } catch (...) {
            slot.thrown = std::current_exception();
        }
    });
}

// Writes a batch's outputs in line order; throws at its first failing line.
void WriteLineJobBatch(const LineJob& job, const LineJobPlan& plan, LineJobBatch& batch, QString& failure)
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
                channel->SetChannelData(slot.out[o].data(), int(slot.points));
    }
}

// The worker for a job whose kernel runs on several lines at once (plain
// inputs only): batches of lines read in order, their kernels run on a pool
// of threads, their outputs written in order. While one batch's kernels run,
// this thread reads the next batch (the database stays on this thread).
// Throws as RunLineJobWork.
void RunLineJobBatches(ZrDataBase& db, const LineJob& job, const LineJobPlan& plan, QString& failure)
{
    ZrBulkChange bulk(db);
    const long long total = static_cast<long long>(job.lines.size());
    const int threads = WorkerCount(0, total);
    // A line listed twice must see its own earlier output: then no line is
    // read before the ones ahead of it are written.
    std::vector<int> sorted = job.lines;
    std::sort(sorted.begin(), sorted.end());
    const bool readAhead = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    // A few lines per thread keep the pool busy.
    const std::size_t perBatch = std::min(std::size_t(threads) * 4, job.lines.size());
    LineJobBatch batches[2];
    for (LineJobBatch& batch : batches) {
        batch.lines.resize(perBatch);
        for (LineJobSlot& slot : batch.lines) {
            slot.in.resize(job.inputs.size());
            slot.out.resize(job.outputs.size());
            slot.inputs.columns.resize(job.inputs.size());
            slot.outputs.columns.resize(job.outputs.size());
        }
    }
    std::size_t next = 0, current = 0;
    ReadLineJobBatch(db, job, plan, next, batches[current]);
    long long done = 0;
    while (batches[current].count > 0) {
        if (!zrtool::WorkerStep(db, done, total))
            return;
        LineJobBatch& batch = batches[current];
        LineJobBatch& ahead = batches[1 - current];
        ahead.count = 0;
        if (readAhead && next < job.lines.size()) {
            // The kernels on a thread of their own while this one reads.
            std::exception_ptr poolFailure;
            std::thread pool([&] {
                try {
                    RunLineJobKernels(job, batch, threads);
                } catch (...) {
                    poolFailure = std::current_exception();
                }
            });
            try {
                ReadLineJobBatch(db, job, plan, next, ahead);
            } catch (...) {
                pool.join();
                throw;
            }
            pool.join();
            if (poolFailure)
                std::rethrow_exception(poolFailure);
        } else {
            RunLineJobKernels(job, batch, threads);
        }
        WriteLineJobBatch(job, plan, batch, failure);
        done += static_cast<long long>(batch.count);
        if (!readAhead || ahead.count == 0)
            ReadLineJobBatch(db, job, plan, next, ahead);
        current = 1 - current;
    }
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
