// Resampling against a reference column: each line is planned first (so a
// line that would grow past what a line may hold is refused before anything
// changes), then built anew with one write per column, then filled.
#include "database/tools/frame/DatabaseProcessor.h"

#include <QLocale>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <set>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/resample/ZrResampleGrid.h"
#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

namespace {

bool ResampleSameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Inserts the grid rows into channel `ch` and writes it once; the reference
// column's new rows get their grid values, the others stay missing.
void ResampleRebuildChannel(ZrChannel* ch, const std::vector<zrresample::GridRun>& runs, bool isReference)
{
    if (!ch || zrresample::RowsAddedTo(runs, ch->GetChannelPointCount()) == 0)
        return;
    if (ch->GetChannelDataStyle() != 0) {
        std::vector<QString> texts = ch->GetChannelTexts();
        zrresample::InsertGridRows(texts, runs, [isReference](const zrresample::GridRun& r, int64_t k) {
            return isReference ? QString::number(r.Value(k), 'g', QLocale::FloatingPointShortest) : QString();
        });
        ch->SetChannelTexts(texts);
    } else {
        std::vector<double> values = ch->GetChannelValues();
        zrresample::InsertGridRows(values, runs, [isReference](const zrresample::GridRun& r, int64_t k) {
            return isReference ? r.Value(k) : double(ZR_NULL_VALUE);
        });
        ch->SetChannelData(values.data(), static_cast<int>(values.size()));
    }
}

// The reference as the fits see it: they want ascending positions, so a
// reference that falls with the increment is mirrored (the same curve
// through the same samples).
std::vector<double> ResamplePositions(std::vector<double> x, bool mirrored)
{
    if (mirrored)
        for (double& v : x)
            if (zrfill::IsValid(v))
                v = -v;
    return x;
}

// Writes `after` into a column that held `before`: a numeric column whole,
// a text column in the cells that changed.
void ResampleWriteFilled(ZrChannel* ch, const std::vector<double>& before, const std::vector<double>& after)
{
    if (ch->GetChannelDataStyle() == 0) {
        ch->SetChannelData(after.data(), static_cast<int>(after.size()));
        return;
    }
    for (size_t p = 0; p < after.size() && p < before.size(); ++p)
        if (std::memcmp(&after[p], &before[p], sizeof(double)) != 0)
            ch->SetValue(static_cast<int>(p), after[p]);
}

} // namespace

int DatabaseProcessor::ResampleChannels(int reference, long long start, double increment, double maxGap, int method,
                                        const std::vector<int>& sources, const std::vector<int>& outputs)
{
    m_failure.clear();
    const ZrFillMethod methods[] = {ZrFillMethod::Linear, ZrFillMethod::CubicSpline, ZrFillMethod::Akima,
                                    ZrFillMethod::Nearest};
    const int channels = m_db ? m_db->GetChannelCount() : 0;
    const auto badColumn = [channels](int c) { return c < 0 || c >= channels; };
    if (!m_db || badColumn(reference) || sources.size() != outputs.size() || method < 0 || method > 3
        || !std::isfinite(increment) || increment == 0.0
        || std::any_of(sources.begin(), sources.end(), badColumn)
        || std::any_of(outputs.begin(), outputs.end(), badColumn)) {
        m_failure = Lang("Invalid resampling parameters.", "重采样参数无效。");
        return -1;
    }
    const ZrFillMethod fill = methods[method];
    const bool mirrored = increment < 0;

    // Plans first: nothing changes unless every line fits.
    const std::vector<int> lines = zrtool::SelectedLines(*m_db);
    std::vector<std::vector<zrresample::GridRun>> plans(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        ZrLine* line = m_db->GetLine(lines[i]);
        ZrChannel* ref = line ? line->GetChannel(reference) : nullptr;
        if (!ref)
            continue;
        const int64_t rows = line->GetPointCount();
        const int64_t limit = std::max<int64_t>(0, zrresample::kMaxResampledRows - rows);
        int64_t added = 0;
        zrresample::PlanGridRows(ref->GetChannelValues(), start, increment, limit, added, &plans[i]);
        if (added > limit) {
            m_failure = Lang("Line %1 would grow beyond %2 rows: choose a larger increment of the reference column.",
                             "测线 %1 的点数将超过 %2：请使用更大的参考列增量。")
                            .arg(line->GetLineFullName())
                            .arg(zrresample::kMaxResampledRows);
            return -1;
        }
    }

    // The columns the fills read or write.
    std::set<int> fillSet(sources.begin(), sources.end());
    fillSet.insert(outputs.begin(), outputs.end());
    fillSet.insert(reference);

    const long long units = static_cast<long long>(lines.size()) * static_cast<long long>(1 + sources.size());
    long long done = 0;
    const auto step = [&]() { return !m_stepper || m_stepper->Step(++done, units); };
    for (size_t i = 0; i < lines.size(); ++i) {
        ZrLine* line = m_db->GetLine(lines[i]);
        if (!line)
            continue;
        const std::vector<zrresample::GridRun>& runs = plans[i];
        const int64_t rows = int64_t(line->GetPointCount()) + zrresample::RowsAddedTo(runs, line->GetPointCount());
        const bool inMemory = int64_t(fillSet.size()) * rows <= zrresample::HeldValuesBudget();
        // Every column the fills do not touch (all of them when the line is
        // too long to hold its filled columns), once, with its grid rows.
        const int columns = line->GetChannelCount();
        for (int c = 0; c < columns; ++c)
            if (!inMemory || !fillSet.count(c) || line->GetChannel(c)->GetChannelDataStyle() != 0)
                ResampleRebuildChannel(line->GetChannel(c), runs, c == reference);
        if (!inMemory) {
            if (!step())
                return 0;
            ZrChannel* ref = line->GetChannel(reference);
            for (size_t k = 0; k < sources.size(); ++k) {
                ZrChannel* output = line->GetChannel(outputs[k]);
                if (!mirrored) {
                    InterpolateChannelDummies(fill, ref, line->GetChannel(sources[k]), output, 1, maxGap);
                } else if (ref && output && line->GetChannel(sources[k])) {
                    const std::vector<double> x = ResamplePositions(ref->GetChannelValues(), true);
                    const std::vector<double> y = line->GetChannel(sources[k])->GetChannelValues();
                    const std::vector<double> before = output->GetChannelValues();
                    std::vector<double> after = before;
                    InterpolateColumnDummies(fill, &x, y, after, 1, maxGap);
                    ResampleWriteFilled(output, before, after);
                }
                if (!step())
                    return 0;
            }
            continue;
        }

        // The filled columns held in memory with their grid rows, written
        // once when the line's fills are done.
        std::map<int, std::vector<double>> held;
        std::map<int, std::vector<double>> heldBefore;
        std::set<int> changed;
        const auto hold = [&](int c) -> std::vector<double>& {
            const auto found = held.find(c);
            if (found != held.end())
                return found->second;
            ZrChannel* ch = line->GetChannel(c);
            const bool numeric = ch->GetChannelDataStyle() == 0;
            const int count = ch->GetChannelPointCount();
            const int64_t added = numeric ? zrresample::RowsAddedTo(runs, count) : 0;
            std::vector<double>& values = held[c];
            values.resize(static_cast<size_t>(count + added));
            ch->GetChannelData(values.data(), count);
            if (added > 0) {
                const bool isReference = c == reference;
                zrresample::ExpandGridRows(values, count, runs, [isReference](const zrresample::GridRun& r, int64_t k) {
                    return isReference ? r.Value(k) : double(ZR_NULL_VALUE);
                });
                changed.insert(c);
            }
            if (!numeric)
                heldBefore[c] = values;
            return values;
        };
        std::vector<double> x = ResamplePositions(hold(reference), mirrored);
        // Fills that read nothing another one writes run side by side.
        const std::set<int> written(outputs.begin(), outputs.end());
        bool independent = written.size() == outputs.size() && !written.count(reference);
        for (int s : sources)
            independent = independent && !written.count(s);
        // One scratch per worker: the fits of a line reuse their memory.
        std::vector<ZrFillScratch> scratch(std::max<size_t>(1, sources.size()));
        // Looked up by this thread: the workers never touch the maps.
        std::vector<std::vector<double>*> sourceValues(sources.size()), outputValues(sources.size());
        const auto fillOne = [&](size_t k, ZrFillScratch& mine) {
            std::vector<double>& out = *outputValues[k];
            if (sources[k] == outputs[k]) {
                const std::vector<double> y = out;
                InterpolateColumnDummies(fill, &x, y, out, 1, maxGap, &mine);
            } else {
                InterpolateColumnDummies(fill, &x, *sourceValues[k], out, 1, maxGap, &mine);
            }
        };
        std::set<int> stored;
        const auto store = [&](int c) {
            ZrChannel* ch = line->GetChannel(c);
            if (ch->GetChannelDataStyle() == 0)
                ch->SetChannelData(held[c].data(), static_cast<int>(held[c].size()));
            else if (!ResampleSameBits(heldBefore[c], held[c]))
                ResampleWriteFilled(ch, heldBefore[c], held[c]);
            stored.insert(c);
        };
        if (independent && sources.size() > 1) {
            // A few workers, each reusing its scratch over several columns,
            // fill a column as soon as this thread has read it, and go on
            // while this thread writes the columns the fills only read.
            const size_t workers = std::min<size_t>(
                {sources.size(), 4, std::max<size_t>(1, std::thread::hardware_concurrency())});
            std::mutex readyMutex;
            std::condition_variable readyChanged;
            size_t ready = 0;
            size_t nextFill = 0;
            std::exception_ptr failure;
            std::vector<std::thread> pool;
            for (size_t w = 0; w < workers; ++w)
                pool.emplace_back([&, w]() {
                    for (;;) {
                        size_t k = 0;
                        {
                            std::unique_lock<std::mutex> lock(readyMutex);
                            readyChanged.wait(lock, [&]() { return nextFill < ready || nextFill >= sources.size(); });
                            if (nextFill >= sources.size())
                                return;
                            k = nextFill++;
                        }
                        try {
                            fillOne(k, scratch[w]);
                        } catch (...) {
                            std::lock_guard<std::mutex> lock(readyMutex);
                            if (!failure)
                                failure = std::current_exception();
                        }
                    }
                });
            // Whatever happens here, the workers are stopped and joined
            // before the line's memory goes.
            const auto stopWorkers = [&]() {
                {
                    std::lock_guard<std::mutex> lock(readyMutex);
                    nextFill = sources.size();
                }
                readyChanged.notify_all();
                for (std::thread& t : pool)
                    t.join();
            };
            try {
                for (size_t k = 0; k < sources.size(); ++k) {
                    sourceValues[k] = &hold(sources[k]);
                    outputValues[k] = &hold(outputs[k]);
                    {
                        std::lock_guard<std::mutex> lock(readyMutex);
                        ready = k + 1;
                    }
                    readyChanged.notify_all();
                }
                for (int c : changed)
                    if (!written.count(c))
                        store(c);
            } catch (...) {
                stopWorkers();
                throw;
            }
            for (std::thread& t : pool)
                t.join();
            if (failure)
                std::rethrow_exception(failure);
            changed.insert(outputs.begin(), outputs.end());
            for (size_t k = 0; k <= sources.size(); ++k)
                if (!step())
                    return 0;
        } else {
            for (size_t k = 0; k < sources.size(); ++k) {
                sourceValues[k] = &hold(sources[k]);
                outputValues[k] = &hold(outputs[k]);
            }
            if (!step())
                return 0;
            for (size_t k = 0; k < sources.size(); ++k) {
                fillOne(k, scratch[0]);
                changed.insert(outputs[k]);
                if (outputs[k] == reference)
                    x = ResamplePositions(held[reference], mirrored);
                if (!step())
                    return 0;
            }
        }
        for (int c : changed)
            if (!stored.count(c))
                store(c);
    }
    return 1;
}
