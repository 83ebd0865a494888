/*
 * Exercises CArchive from both sides: values are stored to bytes and compared with hand-written
 * layouts, then loaded back from seekable buffers, sequential streams and a real file. Small
 * QIODevice classes stand in for a source without a size and a target that runs full, and
 * parameter tables drive the string, damage and count cases. The buffered tests depend on a
 * matched pair, one function writing a fixed record sequence and the other reading it in exactly
 * the same order. Failures are checked by the cause carried in CArchiveException, so a wrong cause
 * fails a test just as a missing exception does.
 */
#include "platform/archive/CArchive.h"
#include "tests/common/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QIODevice>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Bytes from a hex text ("FF FE FF 03"); blanks are ignored.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A stream without a known size (a pipe, a socket), over fixed bytes.
class StreamDevice : public QIODevice {
public:
    // The device opens itself, so an archive can be built on it at once. It keeps its own bytes,
    // so the caller's array need not outlive it.
    explicit StreamDevice(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    // Hands out at most what remains: with 3 bytes, m_at at 2 and a request for 8, n is 1. At the
    // end n is 0 rather than -1, so a loader must take an empty read as the end of data and not
    // ask forever.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_at);
        std::memcpy(data, m_data.constData() + m_at, static_cast<size_t>(n));
        m_at += n;
        return n;
    }
    // The override is needed because writeData is pure virtual in QIODevice; -1 reports an error
    // to any writer.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    // Position of the next unread byte. It moves only in readData and stays between 0 and the size
    // of m_data.
    qint64 m_at = 0;
};

// Reads one QString from the bytes, from a buffer and from a stream.
QString LoadString(const QByteArray& bytes, bool stream = false)
{
    QString s;
    if (stream) {
        StreamDevice device(bytes);
        CArchive ar(&device, CArchive::load);
        ar >> s;
    } else {
        // QBuffer takes a pointer to a non-const array, so the const input has to be copied first.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        ar >> s;
        // Shows that the string took exactly its own bytes, prefix included. Only the buffer
        // branch checks this, since a sequential source has no known end to count from.
        EXPECT_EQ(ar.BytesLeft(), 0);
    }
    return s;
}

// Turns the outcome into a value that can be compared: a load that succeeds gives none, so a
// missing exception shows up as an ordinary mismatch. Exceptions of other types pass through and
// fail the test by themselves.
CArchiveException::Cause CauseOfLoadingString(const QByteArray& bytes, bool stream)
{
    try {
        LoadString(bytes, stream);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// ---------------------------------------------------------------- scalars

TEST(CArchive, ScalarsRoundTripInTheirSizes)
{
    const QByteArray bytes = zrtest::StoreBytes([](CArchive& ar) {
        // The casts choose the overload and with it the width on disk; a bare literal such as 255
        // would be stored as an int.
        ar << true << false << std::int8_t(-128) << std::uint8_t(255) << std::int16_t(-32768)
           << std::uint16_t(0xBEEF) << std::int32_t(0x01020304) << std::uint32_t(0xFFFFFFFFu)
           << std::int64_t(std::numeric_limits<std::int64_t>::min()) << std::uint64_t(0x0102030405060708ull)
           << 1.5f << -0.1 << std::numeric_limits<double>::infinity();
    });
    // The sum is 52. It must hold before the slices below mean anything, as their offsets are
    // running totals: the 32-bit value starts at 1+1+1+1+2+2 = 8 and the unsigned 64-bit one at
    // 8+4+4+8 = 24.
    ASSERT_EQ(bytes.size(), 1 + 1 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 8);
    // Little-endian on disk whatever the machine.
    EXPECT_EQ(bytes.mid(8, 4), Hex("04 03 02 01"));
    EXPECT_EQ(bytes.mid(24, 8), Hex("08 07 06 05 04 03 02 01"));
    EXPECT_EQ(bytes.left(2), Hex("01 00"));

    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // Both flags start as the opposite of what is expected, so a read that leaves its target
    // untouched is noticed.
    bool t = false, f = true;
    std::int8_t i8; std::uint8_t u8; std::int16_t i16; std::uint16_t u16; std::int32_t i32; std::uint32_t u32;
    std::int64_t i64; std::uint64_t u64; float fl; double d1, d2;
    ar >> t >> f >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> fl >> d1 >> d2;
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(i16, -32768);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(fl, 1.5f);
    // Exact comparison is right even for -0.1, because the stored bytes are the double itself and
    // no decimal conversion takes place.
    EXPECT_EQ(d1, -0.1);
    EXPECT_EQ(d2, std::numeric_limits<double>::infinity());
    EXPECT_EQ(ar.BytesLeft(), 0);
}

TEST(CArchive, AnyNonZeroByteIsTrue)
{
    QByteArray bytes = Hex("02 00 FF");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // Each flag starts with the wrong value, and 02 stands beside FF so that a test for one
    // particular bit pattern would not pass.
    bool a = false, b = true, c = false;
    ar >> a >> b >> c;
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
}

// ---------------------------------------------------------------- string lengths

struct LengthCase { int length; const char* prefix; };
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LengthCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class StringLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(StringLengthTest, PrefixAndRoundTrip)
{
    const LengthCase& c = GetParam();
    QString text(c.length, QLatin1Char('a'));
    // A different last letter exposes a length that is off by one, which a run of equal letters
    // could hide. The guard keeps the empty text from being indexed at -1.
    if (c.length > 0)
        text[c.length - 1] = QLatin1Char('z');
    const QByteArray bytes = zrtest::StoreBytes([&text](CArchive& ar) { ar << text; });
    const QByteArray prefix = Hex(c.prefix);
    // The text is ASCII, so each character is one UTF-8 byte and the byte count equals c.length.
    ASSERT_EQ(bytes.size(), prefix.size() + c.length);
    // Compared as spaced hex so that a failure shows readable bytes.
    EXPECT_EQ(bytes.left(prefix.size()).toHex(' '), prefix.toHex(' '));
    EXPECT_EQ(LoadString(bytes), text);
    EXPECT_EQ(LoadString(bytes, true), text);
}

// The cases sit on both sides of each change of width. Up to 254 the length is one byte; 255 is
// written as the escape FF followed by two bytes, low byte first. From 65534 on, FF FF FF leads to
// four bytes: 70000 is 0x00011170 and so ends in 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Lengths, StringLengthTest, ::testing::Values(
    LengthCase{0, "00"},
    LengthCase{1, "01"},
    LengthCase{254, "FE"},
    LengthCase{255, "FF FF 00"},
    LengthCase{65533, "FF FD FF"},
    // 0xFFFE in two bytes would read as the Unicode marker.
    LengthCase{65534, "FF FF FF FE FF 00 00"},
    LengthCase{65535, "FF FF FF FF FF 00 00"},
    LengthCase{70000, "FF FF FF 70 11 01 00"}));

TEST(CArchiveString, TagStartsWithItsLengthByte)
{
    const QByteArray bytes = zrtest::StoreBytes([](CArchive& ar) { ar << QStringLiteral("ZoralSec_1.0.0"); });
    // The name and version make 14 characters, hence 0x0E. The hex escape ends at the Z, which is
    // no hex digit; a tag starting with A to F would be swallowed into it.
    EXPECT_EQ(bytes, QByteArray("\x0EZoralSec_1.0.0"));
}

TEST(CArchiveString, TextIsWrittenAsUtf8)
{
    const QString zhongwen = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87");
    const QByteArray bytes = zrtest::StoreBytes([&zhongwen](CArchive& ar) { ar << zhongwen; });
    // The prefix counts bytes and not characters: two characters of three bytes each give 06.
    EXPECT_EQ(bytes, Hex("06 E4 B8 AD E6 96 87"));
    EXPECT_EQ(LoadString(bytes), zhongwen);
}

// ---------------------------------------------------------------- forms written on Windows

struct ForeignCase { const char* label; QByteArray bytes; QString text; };
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.label; }

class ForeignStringTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignStringTest, Reads)
{
    EXPECT_EQ(LoadString(GetParam().bytes), GetParam().text);
    EXPECT_EQ(LoadString(GetParam().bytes, true), GetParam().text);
}

// Splits each UTF-16 unit by arithmetic, low byte first, so the result does not depend on the byte
// order of the machine. It adds neither marker nor length; the cases put those in front.
QByteArray Utf16Le(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

std::vector<ForeignCase> ForeignCases()
{
    const QString zhongwen = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87");
    const QString word = QStringLiteral("Zoral") + zhongwen;
    const QString long300(300, QChar(0x4E2D));
    const QString long65534(65534, QLatin1Char('u'));
    // Plain forms count bytes: D6 D0 CE C4 is 4 bytes for two characters, and since it is not
    // valid UTF-8 the reader must fall back to GBK. After the marker FF FE FF the length counts
    // UTF-16 units instead, so 07 announces 14 bytes and 2C 01 (300) announces 600. The eight-byte
    // case passes through the escapes of one, two and four bytes before its length of 3.
    return {
        {"gbk", Hex("04 D6 D0 CE C4"), zhongwen},
        {"gbk_mixed", QByteArray("\x09Line\xD6\xD0\xCE\xC4 "), QStringLiteral("Line") + zhongwen + QStringLiteral(" ")},
        {"unicode_short", Hex("FF FE FF 07") + Utf16Le(word), word},
        {"unicode_empty", Hex("FF FE FF 00"), QString()},
        {"unicode_word_length", Hex("FF FE FF FF 2C 01") + Utf16Le(long300), long300},
        // Behind the marker, 0xFFFE is a plain length.
        {"unicode_fffe_units", Hex("FF FE FF FF FE FF") + Utf16Le(long65534), long65534},
        {"unicode_dword_length", Hex("FF FE FF FF FF FF 2C 01 00 00") + Utf16Le(long300), long300},
        {"eight_byte_length", Hex("FF FF FF FF FF FF FF 03 00 00 00 00 00 00 00") + "abc", QStringLiteral("abc")},
    };
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// every label must keep to that.
INSTANTIATE_TEST_SUITE_P(Forms, ForeignStringTest, ::testing::ValuesIn(ForeignCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- damaged input

struct DamagedCase { const char* label; QByteArray bytes; };
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

class DamagedStringTest : public ::testing::TestWithParam<std::tuple<DamagedCase, bool>> {};

// A claimed length beyond the data ends in endOfFile, from a file or a
// stream, without first allocating what the length claims.
TEST_P(DamagedStringTest, ThrowsEndOfFile)
{
    const auto& [c, stream] = GetParam();
    EXPECT_EQ(CauseOfLoadingString(c.bytes, stream), CArchiveException::endOfFile);
}

// Seven inputs times two sources make 14 tests. Some claim far more than follows: the first
// announces 0x7FFFFFFF bytes and brings 3. Others miss by little: unicode_odd_byte announces 2
// units, or 4 bytes, and brings 3. The last two end before any length is complete.
INSTANTIATE_TEST_SUITE_P(Claims, DamagedStringTest, ::testing::Combine(::testing::Values(
    DamagedCase{"dword_2GiB", Hex("FF FF FF FF FF FF 7F") + "abc"},
    DamagedCase{"qword_huge", Hex("FF FF FF FF FF FF FF 00 00 00 00 00 00 00 40") + "abc"},
    DamagedCase{"unicode_huge", Hex("FF FE FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 7F") + "ab"},
    DamagedCase{"unicode_odd_byte", Hex("FF FE FF 02 41 00 42")},
    DamagedCase{"byte_length_short", Hex("05 41 42")},
    DamagedCase{"cut_in_prefix", Hex("FF FF")},
    DamagedCase{"empty", QByteArray()}), ::testing::Bool()),
    [](const auto& info) {
        // The suffix keeps the names unique, as each label occurs once per source.
        return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) ? "_stream" : "_file");
    });

// Every cut of a valid archive throws endOfFile on the first field it cuts.
TEST(CArchiveDamaged, EveryTruncationThrows)
{
    // The fields differ in kind and width, so cuts fall inside length prefixes, inside text,
    // inside scalars and exactly between fields. The 300-character text brings in the three-byte
    // prefix as well.
    const QByteArray whole = zrtest::StoreBytes([](CArchive& ar) {
        ar << QStringLiteral("ZrGrid_1.2.0") << std::int32_t(7) << 2.5 << QString(300, QLatin1Char('x'))
           << std::uint16_t(9) << QString::fromUtf8("\xE4\xB8\xAD");
    });
    // Starts with no bytes at all and stops one short of the whole, because the full archive would
    // load without an exception. At cut 15 the tag takes 13 bytes and the 32-bit number finds only
    // 2 of its 4.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QByteArray part = whole.left(cut);
        QBuffer buffer(&part);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        QString a, d, f;
        std::int32_t b; double c; std::uint16_t e;
        try {
            ar >> a >> b >> c >> d >> e >> f;
            ADD_FAILURE() << "no exception at cut " << cut;
        } catch (const CArchiveException& ex) {
            EXPECT_EQ(ex.m_cause, CArchiveException::endOfFile) << "cut " << cut;
        }
    }
}

TEST(CArchiveDamaged, WrongModeAndFailedWrite)
{
    QByteArray bytes("abc");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive loading(&buffer, CArchive::load);
    try {
        loading << std::int32_t(1);
        ADD_FAILURE() << "wrote to a loading archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }

    // A device that refuses the bytes: the failure is reported, never silent.
    CArchive storing(&buffer, CArchive::store);
    // The mode is right this time, but the buffer below was opened for reading only and refuses
    // the write. No block size was given, and the error is expected from the operator itself,
    // without a Flush.
    try {
        storing << 1.0;
        ADD_FAILURE() << "a failed write went unnoticed";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::genericException);
        EXPECT_STRNE(e.what(), "");
    }
    try {
        std::int32_t v;
        storing >> v;
        ADD_FAILURE() << "read from a storing archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
}

// ---------------------------------------------------------------- buffered storing

// A device that takes `room` bytes and then refuses every write.
class FillingDevice : public QIODevice {
public:
    // Opens itself for writing, so that isOpen() later tells whether the archive has closed it.
    explicit FillingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // A write is taken whole or not at all: with room for 8, a block of 16 is refused and
        // taken stays empty. No partly accepted block can blur what the tests check.
        if (taken.size() + size > m_room)
            return -1;
        taken.append(data, size);
        return size;
    }

private:
    qint64 m_room;
};

// Scalars, text and raw blocks smaller than, as large as and larger than the
// buffer, in a mixed order.
void WriteMixedRecords(CArchive& ar)
{
    // The cast wraps the values at 256. As 7 is odd, the pattern repeats only after 256 bytes, so
    // a block that is shifted or doubled by a few bytes will not compare equal.
    QByteArray raw;
    for (int i = 0; i < 300; ++i)
        raw.append(char(i * 7));
    for (int round = 0; round < 5; ++round) {
        ar << std::int32_t(round) << 2.5 * round << true << QStringLiteral("layer %1").arg(round);
        // The sizes lie around 8 and 64, the latter being one of the block sizes used below; 0
        // checks that an empty write leaves no trace. The scalars before and after keep the blocks
        // from starting on a buffer boundary.
        for (int n : {0, 1, 7, 8, 63, 64, 65, 300})
            ar.Write(raw.constData(), n);
        ar << std::uint16_t(0xBEEF) << float(round);
    }
}

TEST(CArchiveBuffered, SameBytesAsUnbufferedWhateverTheBlockSize)
{
    const QByteArray expected = zrtest::StoreBytes(WriteMixedRecords);
    // One round takes 535 bytes and the five rounds 2675, so block 4096 can hold everything until
    // the flush while block 1 is smaller than nearly every item.
    for (qint64 block : {1, 7, 64, 4096}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            CArchive ar(&buffer, CArchive::store, block);
            WriteMixedRecords(ar);
            // Needed before the comparison, since the archive is still alive and may be holding
            // the last bytes.
            ar.Flush();
            EXPECT_EQ(bytes, expected) << "flushed, block " << block;
            // Left unflushed on purpose; the closing brace destroys the archive, and the size
            // check after it counts these 4 bytes.
            ar << std::int32_t(42);
        }
        // The destructor hands over what was written after the flush.
        EXPECT_EQ(bytes.size(), expected.size() + 4) << "block " << block;
        EXPECT_TRUE(bytes.startsWith(expected));
    }
}

TEST(CArchiveBuffered, AFailedLastBlockIsNeverSilent)
{
    // Through Flush: the failure comes back as an exception.
    {
        // The device has room for 8 bytes and the block for 64, so the 16 bytes written stay in
        // the archive and the refusal can only come at the flush.
        FillingDevice device(8);
        CArchive ar(&device, CArchive::store, 64);
        ar << 1.0 << 2.0; // 16 bytes: held, not yet refused
        try {
            ar.Flush();
            ADD_FAILURE() << "a refused flush went unnoticed";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericException);
        }
    }
    // Left to the destructor: the device is closed, so its owner's own
    // checks (flush, write) fail instead of a short file passing as written.
    FillingDevice device(8);
    {
        CArchive ar(&device, CArchive::store, 64);
        ar << 1.0 << 2.0;
    }
    // A destructor cannot well throw, so the closed device is the one sign of failure left to the
    // owner.
    EXPECT_FALSE(device.isOpen());
    EXPECT_TRUE(device.taken.isEmpty());
    // A block that fits is written through untouched.
    FillingDevice roomy(64);
    {
        CArchive ar(&roomy, CArchive::store, 64);
        ar << 1.0 << 2.0;
    }
    // Closing is reserved for a failed block; after a good one the owner can go on using the
    // device. The 16 bytes never filled the block of 64, so it was the destructor that wrote them.
    EXPECT_TRUE(roomy.isOpen());
    EXPECT_EQ(roomy.taken.size(), 16);
}

// Reads back what WriteMixedRecords wrote, checking every value; the bytes
// left are noted after each round.
void ReadMixedRecords(CArchive& ar, std::vector<qint64>& left)
{
    // Must stay the same pattern, and the loops below the same order and sizes, as in
    // WriteMixedRecords; a change to one without the other breaks every buffered reading test.
    QByteArray raw;
    for (int i = 0; i < 300; ++i)
        raw.append(char(i * 7));
    for (int round = 0; round < 5; ++round) {
        std::int32_t r = 0;
        double d = 0;
        bool b = false;
        QString text;
        ar >> r >> d >> b >> text;
        EXPECT_EQ(r, round);
        EXPECT_EQ(d, 2.5 * round);
        EXPECT_TRUE(b);
        EXPECT_EQ(text, QStringLiteral("layer %1").arg(round));
        for (int n : {0, 1, 7, 8, 63, 64, 65, 300}) {
            QByteArray got(n, Qt::Uninitialized);
            ar.Read(got.data(), n);
            EXPECT_EQ(got, raw.left(n)) << "round " << round << ", " << n << " bytes";
        }
        std::uint16_t w = 0;
        float f = 0;
        ar >> w >> f;
        EXPECT_EQ(w, 0xBEEF);
        EXPECT_EQ(f, float(round));
        // Has to count bytes that were read ahead but not yet handed out. With the 2675 bytes of
        // records and a tail of 4, the rounds leave 2144, 1609, 1074, 539 and 4.
        left.push_back(ar.BytesLeft());
    }
}

// Reading ahead changes nothing a reader sees: the values, the bytes left,
// the end of the data, and where the device stands once the archive is done.
TEST(CArchiveBuffered, ReadingAheadGivesTheSameValuesAndPositions)
{
    const QByteArray tail("tail");
    // The tail belongs to no record. It shows whether an archive that read too far gives the
    // surplus back to the device.
    QByteArray bytes = zrtest::StoreBytes(WriteMixedRecords) + tail;
    std::vector<qint64> expectedLeft;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        ReadMixedRecords(ar, expectedLeft);
    }
    // The last size exceeds the whole input, so such an archive can fetch the tail together with
    // the records.
    for (qint64 block : {1, 7, 64, 4096, 1 << 20}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        std::vector<qint64> left;
        {
            // The inner scope matters: the device position is only looked at after the archive has
            // been destroyed.
            CArchive ar(&buffer, CArchive::load, block);
            ReadMixedRecords(ar, left);
            EXPECT_EQ(left, expectedLeft) << "block " << block;
        }
        // The device is back where the archive stopped: the tail is next.
        EXPECT_EQ(buffer.read(tail.size()), tail) << "block " << block;
        // A cut anywhere still fails at the field it cuts.
        for (qsizetype cut : {qsizetype(0), qsizetype(5), bytes.size() / 2, bytes.size() - tail.size() - 1}) {
            // The four cuts leave nothing, one byte of the first double, a piece from the middle
            // of the records, and all but the last byte of the final float.
            QByteArray part = bytes.left(cut);
            QBuffer cutBuffer(&part);
            cutBuffer.open(QIODevice::ReadOnly);
            CArchive cutArchive(&cutBuffer, CArchive::load, block);
            std::vector<qint64> ignored;
            try {
                ReadMixedRecords(cutArchive, ignored);
                ADD_FAILURE() << "no exception at cut " << cut << ", block " << block;
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << "cut " << cut << ", block " << block;
            }
        }
    }
    // A stream is read ahead by what it has, and never waited on for more.
    StreamDevice stream(bytes);
    CArchive ar(&stream, CArchive::load, 64);
    std::vector<qint64> left;
    ReadMixedRecords(ar, left);
    // With a sequential device the bytes left are unknown, reported as -1, even though all the
    // records were read correctly.
    EXPECT_EQ(left.back(), -1);
}

// ---------------------------------------------------------------- counts and tags

struct CountCase { const char* label; std::int32_t stored; std::int32_t max; qint64 minBytes; int payload; bool ok; };
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.label; }

class ReadCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ReadCountTest, ChecksBeforeAllocating)
{
    const CountCase& c = GetParam();
    // The payload is only filler, as ReadCount reads the number and merely compares it with what
    // lies behind it.
    QByteArray bytes = zrtest::StoreBytes([&c](CArchive& ar) { ar << c.stored; }) + QByteArray(c.payload, '\0');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    if (c.ok) {
        EXPECT_EQ(ar.ReadCount(c.max, c.minBytes), c.stored);
        return;
    }
    try {
        ar.ReadCount(c.max, c.minBytes);
        ADD_FAILURE() << "count accepted";
    } catch (const CArchiveException& e) {
        // The cause is badSchema and not endOfFile: the count is rejected as a claim, before any
        // item is read.
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
}

// Each refusal isolates one rule. 11 is over the maximum although 20 bytes are there; 4 items of 8
// bytes need 32 and find 31. The huge claim equals its maximum, so only the size rule can stop it,
// and the product must not wrap in 32 bits. With a minimum of 0 bytes per item, 5 passes with
// nothing behind it.
INSTANTIATE_TEST_SUITE_P(Counts, ReadCountTest, ::testing::Values(
    CountCase{"zero", 0, 10, 8, 0, true},
    CountCase{"fits_exactly", 3, 10, 8, 24, true},
    CountCase{"at_maximum", 10, 10, 1, 10, true},
    CountCase{"no_size_check", 5, 10, 0, 0, true},
    CountCase{"negative", -1, 10, 1, 10, false},
    CountCase{"above_maximum", 11, 10, 1, 20, false},
    CountCase{"more_than_the_bytes_left", 4, 10, 8, 31, false},
    CountCase{"huge_claim", 0x7FFFFFFF, 0x7FFFFFFF, 8, 16, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A loading archive measures its file once; what it reports must still
// follow its position, and a file cut short underneath must still fail at
// the read rather than pass as read.
TEST(CArchiveLoadSize, FollowsThePositionAndACutFileStillFails)
{
    // Larger than what the file device reads ahead, so the cut is met.
    constexpr int kValues = 1 << 17;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    {
        // The scope closes the file, which brings its buffered bytes to disk before it is opened
        // for reading.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zrtest::StoreBytes([](CArchive& ar) { ar << std::int32_t(kValues); }) +
                  QByteArray(kValues * 8, '\x7'));
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    CArchive ar(&in, CArchive::load);
    EXPECT_EQ(ar.BytesLeft(), 4 + qint64(kValues) * 8);
    // An exact fit: 131072 items of 8 bytes are precisely what remains after the 4-byte count.
    EXPECT_EQ(ar.ReadCount(kValues, 8), kValues);
    EXPECT_EQ(ar.BytesLeft(), qint64(kValues) * 8);
    double first = 0.0;
    ar >> first;
    EXPECT_EQ(ar.BytesLeft(), qint64(kValues - 1) * 8);
    // Another program cuts the file while it is being read.
    ASSERT_TRUE(QFile::resize(path, 12));
    // The 12 bytes kept are the count and the first value, both already consumed. The archive
    // still expects the size measured earlier, so the shortage can only be found by the read
    // itself.
    QByteArray rest(qsizetype(kValues - 1) * 8, Qt::Uninitialized);
    try {
        ar.Read(rest.data(), rest.size());
        ADD_FAILURE() << "a read past the cut end passed";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(CArchiveTag, ChecksNameAndVersion)
{
    struct Case {
        const char* stored;
        const char* expected;
        int newest;
        // The number is major * 10000 + minor * 100 + patch, so 1.1.0 becomes 10100; -1 marks a
        // tag that must be refused with an exception.
        int version;
        Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
    };
    const Case cases[] = {
        {"ZoralMap_1.1.0", "ZoralMap", 10100, 10100},
        {"ZoralMap_1.0.0", "ZoralMap", 10100, 10000},
        {"ZoralMap_1.2.0", "ZoralMap", 10100, -1},   // newer than this program
        {"ZrGrid_1.0.0", "ZoralMap", 10100, -1},     // another class
        {"zoralmap_1.0.0", "ZoralMap", 10100, -1},   // names compare with case
        {"zoralmap_1.0.0", "ZoralMap", 10100, 10000, Qt::CaseInsensitive},
        {"zoralmap_1.0.1", "ZoralMap", 10000, -1, Qt::CaseInsensitive},
    };
    for (const Case& c : cases) {
        QByteArray bytes = zrtest::StoreBytes([&c](CArchive& ar) { ar << QString::fromUtf8(c.stored); });
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        try {
            // Returns the version found in the tag, not the newest one allowed: 1.0.0 gives 10000
            // under a limit of 10100. In the last case 1.0.1 is 10001, above 10000, so it is
            // refused although the name matches without case.
            EXPECT_EQ(ar.ReadVersionTag(QString::fromUtf8(c.expected), c.newest, c.nameCase), c.version) << c.stored;
        } catch (const CArchiveException& e) {
            // Also catches a good tag that was refused, since its expected version is not -1.
            EXPECT_EQ(c.version, -1) << c.stored;
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
            // The detail must quote the tag as it was stored, so that the message tells what was
            // found in the data.
            EXPECT_TRUE(e.m_detail.contains(QString::fromUtf8(c.stored))) << e.what();
        }
    }
}

} // namespace
