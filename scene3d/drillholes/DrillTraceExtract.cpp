#include "scene3d/drillholes/DrillTraceExtract.h"

#include "map/model/MapProgress.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/drillholes/DrillHoleTables.h"

#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zr::scene3d::drillholes {

namespace {

// Rows between two progress steps: the display pumps events on each step.
constexpr int kRowsPerStep = 4096;

// From this many rows over two lines or more, the rows of one line are
// placed on a thread of their own while the database reads the next line
// and writes the one before (reading and writing take most of the time).
constexpr qint64 kPlacingThreadRows = 16384;

// The trace of a sample's ID text as read (blanks around it included; one
// of blanks only finds none). Samples of a hole mostly come together: a row
// like the one looked up before costs one comparison.
class SampleTraceLookup {
public:
    explicit SampleTraceLookup(const std::vector<DrillHoleTrace>& traces) : m_index(traces) {}
    int Find(const QString& text)
    {
        if (m_last >= -1 && text == m_lastText)
            return m_last;
        m_last = m_index.Find(text);
        m_lastText = text;
        return m_last;
    }

private:
    DrillHoleTraceIndex m_index;
    QString m_lastText;
    int m_last = -2; // -2: nothing looked up yet
};

// The trace of every row of a line from the texts of its hole-ID column:
// kNoHoleId for an empty ID, -1 for an ID without trace.
constexpr int kNoHoleId = -2;
void RowTraces(const std::vector<ZrChannel::TextRun>& runs, int n, SampleTraceLookup& lookup, std::vector<int>& out)
{
    out.assign(std::size_t(std::max(n, 0)), kNoHoleId);
    // A row whose text equals the row before takes its answer: samples of a
    // hole come together, so most rows cost one short comparison here.
    const QString* before = nullptr;
    int beforeTrace = kNoHoleId;
    for (const ZrChannel::TextRun& run : runs) {
        for (int k = 0; k < run.n && run.first + k < n; ++k) {
            const QString& text = run.texts[k];
            if (text.isEmpty())
                continue;
            // Texts read from the store share their storage with an equal
            // text in the row before: most rows are told equal by it.
            if (before && before->size() == text.size() &&
                (before->constData() == text.constData() ||
                 std::memcmp(before->constData(), text.constData(), std::size_t(text.size()) * sizeof(QChar)) == 0)) {
                out[std::size_t(run.first + k)] = beforeTrace;
                continue;
            }
            beforeTrace = lookup.Find(text);
            before = &text;
            out[std::size_t(run.first + k)] = beforeTrace;
        }
    }
}

// One line on its way: what is read of it, then where its rows go.
struct LineWork {
    int line = -1;
    int n = 0;
    // The hole IDs: where the ID column holds its texts, or the texts a
    // column of numbers shows.
    std::vector<ZrChannel::TextRun> idRuns;
    std::vector<QString> shownIds;
    std::vector<int> holes;
    std::vector<double> from, to, xs, ys, zs;
    std::vector<char> keep; // rows that keep what their columns held
    qint64 placed = 0, skipped = 0;
};

// Places the rows of lines, one line after another in the order given. It
// touches nothing but the line's buffers, the ID texts they point at and the
// traces, so it may run on another thread than the database's.
class RowPlacer {
public:
    RowPlacer(const std::vector<DrillHoleTrace>& traces, DrillSampleLocation location)
        : m_traces(traces), m_location(location)
    {
    }

    // What every line needs: the traces' index, which of them go down.
    void Ready()
    {
        if (m_lookup)
            return;
        m_lookup.emplace(m_traces);
        m_ascending.resize(m_traces.size());
        for (std::size_t t = 0; t < m_traces.size(); ++t)
            m_ascending[t] = TraceDepthsAscend(m_traces[t]) ? 1 : 0;
    }

    void Place(LineWork& w)
    {
        Ready();
        RowTraces(w.idRuns, w.n, *m_lookup, w.holes);
        const std::size_t n = std::size_t(w.n);
        w.xs.resize(n);
        w.ys.resize(n);
        w.zs.resize(n);
        w.keep.assign(n, 0);
        w.placed = w.skipped = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int hole = w.holes[i];
            double depth = kDrillNull;
            if (hole != kNoHoleId) {
                switch (m_location) {
                case DrillSampleLocation::Start:
                    depth = w.from[i];
                    break;
                case DrillSampleLocation::CutOff:
                    depth = w.to[i];
                    break;
                default:
                    depth = (w.from[i] == kDrillNull || w.to[i] == kDrillNull) ? kDrillNull
                                                                                : (w.from[i] + w.to[i]) * 0.5;
                    break;
                }
            }
            if (hole < 0 || depth == kDrillNull) {
                ++w.skipped;
                w.keep[i] = 1;
                continue;
            }
            if (hole != m_hintHole) {
                m_hintHole = hole;
                m_hint = std::size_t(-1);
            }
            const std::size_t t = std::size_t(hole);
            const TracePoint p = PointAtDepthOn(m_traces[t], depth, m_ascending[t] != 0, m_hint);
            w.xs[i] = p.x;
            w.ys[i] = p.y;
            w.zs[i] = p.z;
            ++w.placed;
        }
    }

private:
    const std::vector<DrillHoleTrace>& m_traces;
    DrillSampleLocation m_location;
    std::optional<SampleTraceLookup> m_lookup;
    std::vector<char> m_ascending;
    // The segment the last sample of a hole fell in: the next sample of the
    // same hole mostly falls in it or the next one.
    int m_hintHole = -1;
    std::size_t m_hint = std::size_t(-1);
};

// A thread that places the lines handed to it, in the order handed. The
// caller waits for a line before it uses its positions.
class PlacingThread {
public:
    explicit PlacingThread(RowPlacer& placer) : m_placer(placer), m_thread([this] { run(); }) {}
    ~PlacingThread()
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    PlacingThread(const PlacingThread&) = delete;
    PlacingThread& operator=(const PlacingThread&) = delete;

    void Post(LineWork* w)
    {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_queue[m_posted % m_queue.size()] = w;
            ++m_posted;
        }
        m_wake.notify_one();
    }
    // Until every line posted so far is placed.
    void WaitAll()
    {
        // The line is mostly placed by the time it is asked for: look
        // before sleeping.
        const std::size_t posted = m_posted;
        for (int spin = 0; spin < 4096; ++spin)
            if (m_placedCount.load(std::memory_order_acquire) == posted && !m_failed.load(std::memory_order_acquire))
                return;
        std::unique_lock<std::mutex> g(m_mutex);
        m_done.wait(g, [&] { return m_placedCount.load(std::memory_order_acquire) == posted; });
        // What the thread could not do (memory) is this thread's to report.
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

private:
    void run()
    {
        // Made while the first lines are read.
        attempt([this] { m_placer.Ready(); });
        std::size_t next = 0;
        for (;;) {
            LineWork* w = nullptr;
            {
                std::unique_lock<std::mutex> g(m_mutex);
                m_wake.wait(g, [&] { return m_stop || m_posted > next; });
                if (m_posted == next)
                    return;
                w = m_queue[next % m_queue.size()];
            }
            attempt([&] { m_placer.Place(*w); });
            ++next;
            {
                std::lock_guard<std::mutex> g(m_mutex);
                m_placedCount.store(next, std::memory_order_release);
            }
            m_done.notify_one();
        }
    }

    template <class Fn>
    void attempt(const Fn& fn)
    {
        try {
            fn();
        } catch (...) {
            std::lock_guard<std::mutex> g(m_mutex);
            if (!m_error)
                m_error = std::current_exception();
            m_failed.store(true, std::memory_order_release);
        }
    }

    RowPlacer& m_placer;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::array<LineWork*, 2> m_queue{};
    std::size_t m_posted = 0; // under m_mutex; read without it on the posting thread only
    std::atomic<std::size_t> m_placedCount{0};
    std::exception_ptr m_error; // under m_mutex
    std::atomic<bool> m_failed{false};
    bool m_stop = false;
    std::thread m_thread; // last: starts when everything above is ready
};

DrillTraceExtractResult Failed(QString message)
{
    DrillTraceExtractResult r;
    r.status = DrillExtractStatus::Failed;
    r.message = std::move(message);
    return r;
}

} // namespace

QString DrillTraceExtractTitle() { return QStringLiteral("Extract 3D Coordinate of Drillhole Trace"); }

DrillTraceExtractResult ExtractDrillTraceCoordinates(ZrDataBase* target, const std::vector<DrillHoleTrace>& traces,
                                                     const DrillTraceExtractInput& in)
{
    if (!target)
        return Failed(QStringLiteral("There is no database to write the coordinates into."));
    const std::pair<int, const char*> wanted[] = {{in.sampleID, "Hole ID"}, {in.sampleFrom, "From"},
                                                  {in.sampleTo, "To"},      {in.xChannel, "X Coordinate Column"},
                                                  {in.yChannel, "Y Coordinate Column"},
                                                  {in.zChannel, "Z Coordinate Column"}};
    for (const auto& [channel, role] : wanted)
        if (channel < 0 || channel >= target->GetChannelCount())
            return Failed(MissingColumnMessage(target, channel, QString::fromLatin1(role)));
    if (in.xChannel == in.yChannel || in.xChannel == in.zChannel || in.yChannel == in.zChannel)
        return Failed(QStringLiteral("The X, Y and Z coordinates need three different columns."));
    const int location = int(in.location);
    if (location < 0 || location > 2)
        return Failed(QStringLiteral("Unknown coordinate location %1.").arg(location));

    std::vector<int> lines;
    qint64 total = 0;
    for (int l = 0; l < target->GetLineCount(); ++l) {
        if (!target->GetLineSelect(l))
            continue;
        if (ZrLine* line = target->GetLine(l)) {
            lines.push_back(l);
            total += line->GetPointCount();
        }
    }

    zr::model::ScopedGlobalProgress progress(500);
    zr::model::SetGlobalProgressTitle(DrillTraceExtractTitle());
    DrillTraceExtractResult result;
    if (!zr::model::StepGlobalProgress(0, total)) {
        result.status = DrillExtractStatus::Cancelled;
        return result;
    }
    RowPlacer placer(traces, in.location);
    // A column of the line into a reused buffer; slots past its end missing.
    const auto readInto = [](ZrLine* line, int channel, int n, std::vector<double>& into) {
        into.resize(std::size_t(n));
        const ZrChannel* c = line->GetChannel(channel);
        const int got = c && n > 0 ? c->GetChannelData(into.data(), n) : 0;
        std::fill(into.begin() + std::max(got, 0), into.end(), kDrillNull);
    };
    // What placing needs of a line, read on this thread (the database's).
    // The IDs are looked up by the placing, where the column holds them:
    // while a line is placed only other lines' columns are written.
    const auto prepare = [&](int l, LineWork& w) {
        ZrLine* line = target->GetLine(l);
        w.line = l;
        w.n = line->GetPointCount();
        const ZrChannel* ids = line->GetChannel(in.sampleID);
        w.shownIds.clear();
        if (!ids || !ids->HeldTextRuns(w.idRuns)) {
            w.shownIds = ReadColumnShownTexts(ids, w.n);
            w.idRuns.assign(1, {0, w.shownIds.data(), w.n});
        }
        if (in.location != DrillSampleLocation::CutOff)
            readInto(line, in.sampleFrom, w.n, w.from);
        if (in.location != DrillSampleLocation::Start)
            readInto(line, in.sampleTo, w.n, w.to);
    };
    // Each line's columns are written as soon as the line is done: a cancel
    // leaves the lines before it written, for the caller's checkpoint to
    // take back (holding every line until the end would double the memory
    // of a run that mostly ends well). In a tool run they go through to the
    // journal within the run's one write-through bulk; without a checkpoint
    // each column is written on its own, as any whole column is (a plain
    // bulk would hold them all in memory until its end).
    std::optional<ZrBulkChange> bulk;
    if (target->HasCheckpoint())
        bulk.emplace(*target, true);
    const ZrReadBatch reads(target);
    qint64 done = 0;
    std::vector<double> old;
    // The progress steps of a placed line, then its columns written. Rows
    // that are not placed keep what their columns held; those are read only
    // when a line has such rows (a whole table of known holes has none).
    const auto finish = [&](LineWork& w) -> std::optional<DrillTraceExtractResult> {
        for (int r = kRowsPerStep - 1; r < w.n; r += kRowsPerStep)
            if (!zr::model::StepGlobalProgress(done + r, total)) {
                result.status = DrillExtractStatus::Cancelled;
                return result;
            }
        result.placed += w.placed;
        result.skipped += w.skipped;
        done += w.n;
        if (!zr::model::StepGlobalProgress(done, total)) {
            result.status = DrillExtractStatus::Cancelled;
            return result;
        }
        ZrLine* line = target->GetLine(w.line);
        const std::pair<int, std::vector<double>*> columns[] = {
            {in.xChannel, &w.xs}, {in.yChannel, &w.ys}, {in.zChannel, &w.zs}};
        if (w.skipped > 0)
            for (const auto& [channel, values] : columns) {
                readInto(line, channel, w.n, old);
                for (std::size_t i = 0; i < std::size_t(w.n); ++i)
                    if (w.keep[i])
                        (*values)[i] = old[i];
            }
        for (const auto& [channel, values] : columns) {
            ZrChannel* c = line->GetChannel(channel);
            if (!c || !c->SetChannelData(values->data(), w.n))
                return Failed(QStringLiteral("The coordinates could not be written into %1 (line %2): %3")
                                  .arg(target->GetChannelName(channel), target->GetLineFullName(w.line),
                                       target->GetLastError()));
        }
        return std::nullopt;
    };

    std::array<LineWork, 2> work;
    const auto oneByOne = [&]() {
        for (const int l : lines) {
            prepare(l, work[0]);
            placer.Place(work[0]);
            if (auto stop = finish(work[0]))
                return *stop;
        }
        return result;
    };
    if (lines.size() < 2 || total < kPlacingThreadRows)
        return oneByOne();
    // Line i is read while line i - 1 is placed, and written while line
    // i + 1 is read and placed. Leaving early waits for the line on the
    // thread (the placing thread's end does).
    std::optional<PlacingThread> thread;
    try {
        thread.emplace(placer);
    } catch (const std::system_error&) {
        // No thread to be had: the lines are placed here, one by one.
    }
    if (!thread)
        return oneByOne();
    PlacingThread& placing = *thread;
    prepare(lines[0], work[0]);
    placing.Post(&work[0]);
    for (std::size_t i = 1; i <= lines.size(); ++i) {
        LineWork& before = work[(i - 1) % 2];
        if (i < lines.size())
            prepare(lines[i], work[i % 2]);
        placing.WaitAll();
        if (i < lines.size())
            placing.Post(&work[i % 2]);
        if (auto stop = finish(before))
            return *stop;
    }
    return result;
}

} // namespace zr::scene3d::drillholes
