#include "ArchiveBlocks.h"

#include "platform/archive/CArchive.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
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
    const unsigned threads = std::min(std::max(std::thread::hardware_concurrency(), 1u), kArchiveMaxThreads);
    if (count < kArchiveBlocksMinRecords || threads < 2) {
        for (std::size_t i = 0; i < count; ++i) {
            writeOne(ar, i);
            if (done)
                done(i + 1);
        }
        return;
    }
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

} // namespace zr::model
