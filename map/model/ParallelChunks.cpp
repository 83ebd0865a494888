#include "map/model/ParallelChunks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zr::model {

namespace {

std::atomic<int>& ChunkThreadSetting()
{
    static std::atomic<int> threads{[] {
        const unsigned cores = std::thread::hardware_concurrency();
        return std::clamp(static_cast<int>(cores), 1, 8);
    }()};
    return threads;
}

// One walk handed to the pool: its chunks are taken by index by whoever is
// free, the calling thread first among them.
struct ChunkJob {
    const std::function<void(std::size_t, std::size_t, std::size_t)>* fn = nullptr;
    std::size_t count = 0;
    std::size_t grain = 1;
    std::size_t chunks = 0;
    std::atomic<std::size_t> next{0};
    std::exception_ptr error;
    std::mutex errorLock;

    // Takes chunks until none is left.
    void Work()
    {
        for (std::size_t c = next.fetch_add(1); c < chunks; c = next.fetch_add(1)) {
            try {
                const std::size_t begin = c * grain;
                (*fn)(c, begin, std::min(count, begin + grain));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorLock);
                if (!error)
                    error = std::current_exception();
            }
        }
    }
};

// Threads kept waiting between walks: starting threads for every walk would
// cost as much as a small walk itself. One walk at a time uses them; a walk
// started while another runs (from another thread, or from inside a chunk)
// goes on its caller alone.
class ChunkPool {
public:
    ~ChunkPool()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    std::mutex& WalkLock() { return m_walk; }

    // Runs job on the caller and up to helpers pool threads; returns once
    // every chunk is done and no pool thread touches the job any more.
    void Run(ChunkJob& job, int helpers)
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            while (static_cast<int>(m_threads.size()) < helpers) {
                try {
                    m_threads.emplace_back([this] { Loop(); });
                } catch (...) {
                    break; // no more threads to be had: fewer walk the chunks
                }
            }
            m_job = &job;
            m_wanted = std::min(helpers, static_cast<int>(m_threads.size()));
            m_active = 0;
            ++m_generation;
        }
        m_wake.notify_all();
        job.Work();
        std::unique_lock<std::mutex> lock(m_lock);
        // No helper may join the job once the caller is done with it.
        m_wanted = 0;
        m_done.wait(lock, [this] { return m_active == 0; });
        m_job = nullptr;
    }

private:
    void Loop()
    {
        std::size_t seen = 0;
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || (m_generation != seen && m_wanted > 0); });
            if (m_stopping)
                return;
            seen = m_generation;
            --m_wanted;
            ++m_active;
            ChunkJob* job = m_job;
            lock.unlock();
            job->Work();
            lock.lock();
            if (--m_active == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_walk;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    ChunkJob* m_job = nullptr;
    std::size_t m_generation = 0;
    int m_wanted = 0;
    int m_active = 0;
    bool m_stopping = false;
};

ChunkPool& Pool()
{
    static ChunkPool pool;
    return pool;
}

} // namespace

int ParallelChunkThreads() { return ChunkThreadSetting().load(); }

void SetParallelChunkThreads(int threads) { ChunkThreadSetting().store(std::clamp(threads, 1, 64)); }

std::size_t ChunkCount(std::size_t count, std::size_t grain)
{
    grain = std::max<std::size_t>(grain, 1);
    return count / grain + (count % grain != 0 ? 1 : 0);
}

void ForEachChunk(std::size_t count, std::size_t grain,
                  const std::function<void(std::size_t chunk, std::size_t begin, std::size_t end)>& fn)
{
    ForEachChunk(count, grain, kParallelChunkMinimum, fn);
}

void ForEachChunk(std::size_t count, std::size_t grain, std::size_t minimum,
                  const std::function<void(std::size_t chunk, std::size_t begin, std::size_t end)>& fn)
{
    ChunkJob job;
    job.fn = &fn;
    job.count = count;
    job.grain = std::max<std::size_t>(grain, 1);
    job.chunks = ChunkCount(count, job.grain);
    if (job.chunks == 0)
        return;
    const int threads = count < minimum
                            ? 1
                            : static_cast<int>(std::min<std::size_t>(job.chunks,
                                                                     static_cast<std::size_t>(ParallelChunkThreads())));
    ChunkPool& pool = Pool();
    std::unique_lock<std::mutex> walk(pool.WalkLock(), std::try_to_lock);
    if (threads < 2 || !walk.owns_lock())
        job.Work();
    else
        pool.Run(job, threads - 1);
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace zr::model
