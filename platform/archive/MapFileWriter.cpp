/*
 * Queues copies of the blocks handed to writeData and lets one thread, in Run, write them in order
 * to the descriptor. m_mutex guards the queue, m_closing and, while that thread runs, m_errno; the
 * single condition variable m_changed signals new blocks, freed room, failure and closing. Finish
 * sets m_closing, joins the thread and reports the first failure. Without a thread, writeData
 * calls WriteBlock itself and the queue stays empty.
 */
#include "platform/archive/MapFileWriter.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace zr {

namespace {

// Blocks waiting for the writer at most; the archive waits beyond that, so
// memory stays bounded whatever the map's size.
constexpr size_t kMapWriterQueuedBlocks = 8;

} // namespace

// lseek gives -1 for a descriptor that cannot seek, such as a pipe; m_written then stays negative
// and WriteBlock skips the early disk writes.
MapFileWriter::MapFileWriter(int fd, QObject* parent)
    : QIODevice(parent), m_fd(fd), m_written(::lseek(fd, 0, SEEK_CUR))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    try {
        // Started in the body because the mutex, condition variable and queue used by Run are
        // declared after m_thread, so they do not exist yet when m_thread is initialised.
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_direct = true; // no thread to be had: blocks are written as they come
    }
}

MapFileWriter::~MapFileWriter()
{
    Finish();
}

qint64 MapFileWriter::readData(char*, qint64)
{
    return -1;
}

qint64 MapFileWriter::writeData(const char* data, qint64 size)
{
    if (size <= 0)
        return 0;
    if (m_direct) {
        if (m_errno == 0)
            m_errno = WriteBlock(data, size_t(size));
        if (m_errno != 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(m_errno)));
            return -1;
        }
        return size;
    }
    // The caller's buffer is only good during this call, so the thread gets a copy.
    std::vector<char> block(data, data + size);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_errno != 0 || m_blocks.size() < kMapWriterQueuedBlocks; });
    if (m_errno != 0 || m_closing) {
        setErrorString(QString::fromLocal8Bit(std::strerror(m_errno != 0 ? m_errno : EBADF)));
        return -1;
    }
    m_blocks.push_back(std::move(block));
    m_changed.notify_all();
    return size;
}

int MapFileWriter::WriteBlock(const char* data, size_t size)
{
    const char* p = data;
    size_t left = size;
    while (left > 0) {
        // A write may be partial: if 4096 of 10000 bytes are taken, the next turn writes the other
        // 5904.
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        left -= size_t(n);
    }
    if (m_written >= 0) {
        // Start the disk on this block now; the final fsync waits for it.
#ifdef SYNC_FILE_RANGE_WRITE
        ::sync_file_range(m_fd, m_written, off_t(size), SYNC_FILE_RANGE_WRITE);
#endif
        m_written += off_t(size);
    }
    return 0;
}

void MapFileWriter::Run()
{
    for (;;) {
        std::vector<char> block;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_closing || !m_blocks.empty(); });
            // Empty here means closing, so blocks queued before Finish are still written first.
            if (m_blocks.empty())
                return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
            m_changed.notify_all();
            if (m_errno != 0)
                continue; // a write failed: the rest is dropped
        }
        // Outside the lock, so writeData can queue more during a slow write.
        const int failure = WriteBlock(block.data(), block.size());
        if (failure != 0) {
            std::lock_guard lock(m_mutex);
            m_errno = failure;
            m_changed.notify_all();
        }
    }
}

bool MapFileWriter::Finish(QString* error)
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_changed.notify_all();
    }
    // Once joined, the thread no longer touches m_errno, which is then read without the lock.
    if (m_thread.joinable())
        m_thread.join();
    if (!m_finished) {
        m_finished = true;
        QIODevice::close();
    }
    if (m_errno != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(m_errno));
        return false;
    }
    return true;
}

} // namespace zr
