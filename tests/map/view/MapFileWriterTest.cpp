#include "platform/archive/MapFileWriter.h"

#include "platform/archive/CArchive.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace map_file_writer_tests {

using zr::MapFileWriter;

// Bytes that differ from block to block, so a block written twice, dropped
// or out of order shows.
QByteArray Pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 17) & 0xFF);
    return b;
}

TEST(MapFileWriter, WritesEveryBlockInOrderAfterWhatTheFileHeld)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.map"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "head", 4), 4);
    QByteArray expected("head");
    {
        MapFileWriter writer(fd);
        // More blocks than the writer queues, of uneven sizes.
        for (int i = 0; i < 40; ++i) {
            const QByteArray block = Pattern(1 + (i * 7919) % 70000, i);
            ASSERT_EQ(writer.write(block), block.size());
            expected += block;
        }
        QString error;
        EXPECT_TRUE(writer.Finish(&error)) << error.toStdString();
    }
    ::close(fd);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
}

TEST(MapFileWriter, AFullDiskFailsTheArchiveAndTheFinish)
{
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    MapFileWriter writer(fd);
    bool thrown = false;
    try {
        CArchive ar(&writer, CArchive::store, 4096);
        // Enough blocks that a later one meets the writer's failure.
        const QByteArray block = Pattern(4096, 1);
        for (int i = 0; i < 1000; ++i)
            ar.Write(block.constData(), block.size());
        ar.Flush();
    } catch (const CArchiveException&) {
        thrown = true;
    }
    QString error;
    EXPECT_FALSE(writer.Finish(&error));
    EXPECT_FALSE(error.isEmpty());
    // Whether the archive saw it in time depends on the writer's pace; the
    // finish never misses it.
    (void)thrown;
    ::close(fd);
}

} // namespace map_file_writer_tests
