/*
 * Checks the text reader on files written by each test: where lines end, how bytes become text,
 * and what is refused. ReadAllLines drains a file through ReadLine, and the block test takes its
 * result as the reference, so blocks are held to the line rules that the earlier tests fix with
 * literal values.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "import/ZrImportTextReader.h"
#include "tests/import/core/ImportCoreTestSupport.h"

using zrimporttest::WriteBytes;

namespace {

QStringList ReadAllLines(const QString& path, bool* utf8 = nullptr)
{
    ZrImportTextReader reader;
    QString error;
    EXPECT_TRUE(reader.Open(path, &error)) << error.toStdString();
    QStringList lines;
    QString line;
    while (reader.ReadLine(line))
        lines << line;
    // Once ReadLine gives false the position must equal the size, so bytes left unread at the end
    // are noticed.
    EXPECT_EQ(reader.Position(), reader.Size());
    if (utf8)
        *utf8 = reader.IsUtf8();
    return lines;
}

} // namespace

TEST(ImportTextReaderTest, LineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    // A line end closes a line and does not open another: "a,1\nb,2" gives two lines with or
    // without a final end, "\r\n" gives one empty line and an empty file none. Blanks at the end
    // of a line are kept.
    const struct {
        const char* bytes;
        QStringList lines;
    } cases[] = {
        {"a,1\r\nb,2\r\n", {"a,1", "b,2"}},
        {"a,1\nb,2", {"a,1", "b,2"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\n\r\nb\n", {"a", "", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"x  \t", {"x  \t"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(path, QByteArray(c.bytes)));
        EXPECT_EQ(ReadAllLines(path), c.lines) << c.bytes;
    }
}

// Lines far beyond any one read are returned whole, and a CR LF pair cut by
// the end of a read still ends one line.
TEST(ImportTextReaderTest, LongLinesAndPairsAcrossReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    // With 4 MiB - 1 characters the CR is the last byte of the first 4 MiB and the LF the first
    // byte after it; with one fewer the pair just fits. A pair taken as two ends would add an
    // empty line and give 4 lines, not 3.
    for (qsizetype firstLength : {qsizetype(4 << 20) - 1, qsizetype(4 << 20) - 2, qsizetype(9 << 20) + 7}) {
        QByteArray bytes(firstLength, 'x');
        bytes += "\r\nb,2\r\n";
        bytes += QByteArray(30000, 'y');
        bytes += "\r\n";
        ASSERT_TRUE(WriteBytes(path, bytes));
        const QStringList lines = ReadAllLines(path);
        ASSERT_EQ(lines.size(), 3) << firstLength;
        EXPECT_EQ(lines[0].size(), firstLength);
        EXPECT_EQ(lines[1], QStringLiteral("b,2"));
        EXPECT_EQ(lines[2].size(), 30000);
    }
}

TEST(ImportTextReaderTest, EncodingsGiveTheSameText)
{
    QTemporaryDir dir;
    const QString expected = QString::fromUtf8("L1,中文,3.5");
    // The two Chinese characters take three bytes each in UTF-8 and two in GBK. The byte order
    // mark must not show up in the first line.
    const struct {
        const char* name;
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"utf8.txt", QByteArray("L1,\xE4\xB8\xAD\xE6\x96\x87,3.5\r\n"), true},
        {"bom.txt", QByteArray("\xEF\xBB\xBFL1,\xE4\xB8\xAD\xE6\x96\x87,3.5\r\n"), true},
        {"gbk.txt", QByteArray("L1,\xD6\xD0\xCE\xC4,3.5\r\n"), false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        bool utf8 = false;
        EXPECT_EQ(ReadAllLines(path, &utf8), QStringList{expected}) << c.name;
        EXPECT_EQ(utf8, c.utf8) << c.name;
    }
    // A file whose start is plain ASCII but which holds GBK further on: the
    // GBK line is still read right.
    QByteArray mixed;
    for (int i = 0; i < 40000; ++i)
        mixed += "L1,abc,3.5\n";  // more than the first MiB
    // ASCII bytes read the same in UTF-8 and GBK, so nothing before this last line tells which one
    // it uses.
    mixed += "L1,\xD6\xD0\xCE\xC4,3.5\n";
    const QString path = dir.filePath(QStringLiteral("mixed.txt"));
    ASSERT_TRUE(WriteBytes(path, mixed));
    const QStringList lines = ReadAllLines(path);
    ASSERT_EQ(lines.size(), 40001);
    EXPECT_EQ(lines.last(), expected);
}

TEST(ImportTextReaderTest, RefusesWhatIsNoText)
{
    QTemporaryDir dir;
    // Sizes are given because the data holds zero bytes. The UTF-16 literal is split after \xFE,
    // since the a that follows would be read as another hex digit.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"bin.dat", QByteArray("abc\0def\x01\x02", 9), "is not a text file"},
        {"utf16.txt", QByteArray("\xFF\xFE" "a\0,\0b\0", 8), "UTF-16"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        ZrImportTextReader reader;
        QString error;
        EXPECT_FALSE(reader.Open(path, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        // A refused file must leave the reader closed, with ReadLine giving false.
        EXPECT_FALSE(reader.IsOpen());
        QString line;
        EXPECT_FALSE(reader.ReadLine(line));
    }
    ZrImportTextReader reader;
    QString error;
    EXPECT_FALSE(reader.Open(dir.filePath(QStringLiteral("missing.txt")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("cannot be opened"))) << error.toStdString();
    EXPECT_FALSE(reader.Open(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Blocks of whole lines, cut by the caller, give the lines ReadLine gives,
// whatever the block size and wherever a CR LF pair falls.
TEST(ImportTextReaderTest, BlocksHoldWholeLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.txt"));
    QByteArray crlf, cr, mixed;
    for (int i = 0; i < 300000; ++i) {
        const QByteArray row = "L" + QByteArray::number(i % 7) + "," + QByteArray::number(i) + ",abc";
        crlf += row + "\r\n";
        cr += row + "\r";
        mixed += row + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    // The last three add a byte order mark, a file without a final line end, and an empty file,
    // for which ReadBlock must give false at once.
    const QByteArray files[] = {crlf, cr, mixed, "\xEF\xBB\xBF" + mixed.left(5000), "a\r\nb", ""};
    for (const QByteArray& bytes : files) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        const QStringList expected = ReadAllLines(path);
        // Rows take at most 15 bytes with their ends, so a limit of 60 cuts after a few of them; 0
        // leaves the reader's own limit in place.
        for (qsizetype limit : {qsizetype(60), qsizetype(1000), qsizetype(1) << 20, qsizetype(0)}) {
            for (int headerLines : {0, 2}) {
                ZrImportTextReader reader;
                ASSERT_TRUE(reader.Open(path));
                if (limit > 0)
                    reader.SetBlockLimit(limit);
                QStringList lines;
                QString line;
                // The count is tested first, so ReadLine does not take a line that is then
                // dropped; ReadBlock has to go on right after the last line read here.
                for (int h = 0; h < headerLines && reader.ReadLine(line); ++h)
                    lines << line;
                QByteArray block;
                // Stateless, so that one decoder serves line after line and carries nothing over
                // between them.
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                while (reader.ReadBlock(block)) {
                    ASSERT_FALSE(block.isEmpty());
                    const char* p = block.constData();
                    const char* end = p + block.size();
                    while (p < end) {
                        const char* lineEnd = nullptr;
                        const char* next = nullptr;
                        // For "a\r\nb" the first call puts lineEnd at offset 1 and next at 3, past
                        // the pair. b has no end, so the second call gives false and the rest of
                        // the block is taken as the last line.
                        if (!ZrImportTextReader::FindLineEnd(p, end, lineEnd, next))
                            lineEnd = next = end;
                        ZrImportTextReader::DecodeImportLine(p, lineEnd - p, true, decoder, line);
                        lines << line;
                        p = next;
                    }
                }
                EXPECT_EQ(reader.Position(), reader.Size());
                ASSERT_EQ(lines.size(), expected.size()) << limit << " " << bytes.size();
                EXPECT_EQ(lines, expected) << limit << " " << bytes.size();
            }
        }
    }
}
