#include "ArchiveBlocks.h"

#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <deque>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace zr::model {

namespace {

// Runs per thread: shorter runs keep the threads busy to the end when some
// records are much longer than others.
constexpr std::size_t kArchiveRunsPerThread = 4;
constexpr unsigned kArchiveMaxThreads = 8;
constexpr qint64 kArchiveRunBuffer = 64 * 1024;
// A loaded run is cut after this many bytes: large enough that starting its
// thread costs nothing, small enough that the runs under way hold little.
constexpr qsizetype kArchiveReadRunBytes = qsizetype(1) << 20;

unsigned ArchiveThreads()
{
    return std::min(std::max(std::thread::hardware_concurrency(), 1u), kArchiveMaxThreads);
}

// Short lists, or a machine of one thread, go record by record straight
// through the archive; true when that was done.
bool OneAfterAnother(CArchive& ar, std::size_t count, unsigned threads,
                     const std::function<void(CArchive&, std::size_t)>& one, const std::function<void(std::size_t)>& done)
{
    if (count >= kArchiveBlocksMinRecords && threads >= 2)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        one(ar, i);
        if (done)
            done(i + 1);
    }
    return true;
}

// Reads records first .. end - 1 from their copied bytes, which they must
// use up exactly: anything else means the copy and the reader disagree about
// the layout, and the records are not trusted.
void ReadRun(const QByteArray& bytes, std::size_t first, std::size_t end,
             const std::function<void(CArchive&, std::size_t)>& readOne)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive run(&buffer, CArchive::load, kArchiveRunBuffer);
    for (std::size_t i = first; i < end; ++i)
        readOne(run, i);
    if (run.BytesLeft() != 0)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("a record was read with another length than it was copied with"));
}

QByteArray WriteRun(std::size_t first, std::size_t end, const std::function<void(CArchive&, std::size_t)>& writeOne)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive run(&buffer, CArchive::store, kArchiveRunBuffer);
        for (std::size_t i = first; i < end; ++i)
            writeOne(run, i);
        run.Flush();
    }
    buffer.close();
    return bytes;
}

} // namespace

void WriteRecordsInBlocks(CArchive& ar, std::size_t count, const std::function<void(CArchive&, std::size_t)>& writeOne,
                          const std::function<void(std::size_t)>& done)
{
    const unsigned threads = ArchiveThreads();
    if (OneAfterAnother(ar, count, threads, writeOne, done))
        return;
    const std::size_t runs = std::min<std::size_t>(count, std::size_t(threads) * kArchiveRunsPerThread);
    const auto runStart = [&](std::size_t r) { return count * r / runs; };

    // A bounded number of runs are under way at once; each is written into
    // the archive as soon as it and every run before it are finished.
    std::vector<std::future<QByteArray>> pending(runs);
    std::size_t started = 0;
    const auto startNext = [&] {
        const std::size_t r = started++;
        try {
            pending[r] = std::async(std::launch::async, WriteRun, runStart(r), runStart(r + 1), std::cref(writeOne));
        } catch (const std::system_error&) {
            // No thread to be had: the run is written here when its turn comes.
            pending[r] = std::async(std::launch::deferred, WriteRun, runStart(r), runStart(r + 1), std::cref(writeOne));
        }
    };
    while (started < std::min<std::size_t>(runs, threads))
        startNext();
    std::exception_ptr failure;
    for (std::size_t r = 0; r < runs; ++r) {
        // After a failure no further run is started: there is nothing to wait for.
        if (!pending[r].valid())
            continue;
        QByteArray bytes;
        try {
            bytes = pending[r].get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (!failure && started < runs)
            startNext();
        if (failure)
            continue; // the runs under way finish before the failure is passed on
        ar.Write(bytes.constData(), bytes.size());
        if (done)
            done(runStart(r + 1));
    }
    if (failure)
        std::rethrow_exception(failure);
}

void ReadRecordsInBlocks(CArchive& ar, std::size_t count, const std::function<void(CArchive&, QByteArray&)>& copyOne,
                         const std::function<void(CArchive&, std::size_t)>& readOne,
                         const std::function<void(std::size_t)>& copied)
{
    const unsigned threads = ArchiveThreads();
    if (OneAfterAnother(ar, count, threads, readOne, copied))
        return;

    struct Run {
        std::size_t first = 0;
        std::size_t end = 0;
        QByteArray bytes;
        std::future<void> reading;
        std::exception_ptr failure;
        bool joined = false;
    };
    std::deque<Run> runs;
    std::size_t joined = 0; // runs[0 .. joined) are finished and their failures kept
    const auto join = [&](Run& run) {
        if (run.joined)
            return;
        try {
            if (run.reading.valid())
                run.reading.get();
        } catch (...) {
            run.failure = std::current_exception();
        }
        run.bytes = QByteArray(); // read: the copy is no longer needed
        run.joined = true;
    };
    const auto start = [&](Run& run) {
        try {
            run.reading = std::async(std::launch::async, ReadRun, std::cref(run.bytes), run.first, run.end,
                                     std::cref(readOne));
        } catch (const std::system_error&) {
            // No thread to be had: the run is read here.
            run.reading = std::async(std::launch::deferred, ReadRun, std::cref(run.bytes), run.first, run.end,
                                     std::cref(readOne));
            join(run);
        }
        // At most two runs a thread are held in memory at once.
        while (runs.size() - joined > std::size_t(2) * threads)
            join(runs[joined++]);
    };

    std::exception_ptr copyFailure;
    runs.emplace_back();
    runs.back().bytes.reserve(kArchiveReadRunBytes + kArchiveReadRunBytes / 8);
    qsizetype copyStart = 0; // where the record being copied begins in its run
    try {
        for (std::size_t i = 0; i < count; ++i) {
            Run& run = runs.back();
            copyStart = run.bytes.size();
            copyOne(ar, run.bytes);
            run.end = i + 1;
            if (copied)
                copied(i + 1);
            if (run.bytes.size() >= kArchiveReadRunBytes && i + 1 < count) {
                start(run);
                runs.emplace_back();
                runs.back().first = runs.back().end = i + 1;
                runs.back().bytes.reserve(kArchiveReadRunBytes + kArchiveReadRunBytes / 8);
            }
        }
    } catch (...) {
        copyFailure = std::current_exception();
        // What the failed copy had appended is no record.
        if (runs.back().bytes.size() > copyStart)
            runs.back().bytes.truncate(copyStart);
    }
    // The last run, or the records copied before the failure, which reading
    // them in order would have met first.
    if (runs.back().end > runs.back().first)
        start(runs.back());
    for (Run& run : runs) {
        join(run);
        if (run.failure)
            std::rethrow_exception(run.failure); // the futures left are joined as the deque goes
    }
    if (copyFailure)
        std::rethrow_exception(copyFailure);
}

} // namespace zr::model
