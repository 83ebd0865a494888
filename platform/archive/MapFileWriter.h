#pragma once
// The device a map file is saved through: it takes the archive's blocks and
// writes them to an open file descriptor on a thread of its own while the
// archive goes on making the next ones, and asks the system to start putting
// each block on the disk at once. A save then costs about as much as making
// its bytes, and the fsync that closes it finds little left to write.
//
// The device only appends, from the position the descriptor had; it never
// reads. A failed write fails every later write (the archive then throws) and
// Finish reports it.
#include <QIODevice>
#include <QString>

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zr {

class MapFileWriter : public QIODevice {
public:
    // Borrows the descriptor; it must stay open until Finish returned.
    explicit MapFileWriter(int fd, QObject* parent = nullptr);
    // Finishes the writes still queued (their result is lost: call Finish).
    ~MapFileWriter() override;

    bool isSequential() const override { return true; }
    // Waits until every block is written. False (with the system's reason)
    // when any write failed.
    bool Finish(QString* error = nullptr);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void Run();
    // Writes the whole block at the descriptor's position; 0 or the errno.
    int WriteBlock(const char* data, size_t size);

    int m_fd;
    off_t m_written; // where the next block starts (for the early disk writes)
    bool m_direct = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<char>> m_blocks;
    bool m_closing = false;
    bool m_finished = false;
    int m_errno = 0;
};

} // namespace zr
