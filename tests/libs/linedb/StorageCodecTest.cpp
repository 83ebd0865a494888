// The chunk encodings of the database file.
#include <cstring>
#include <gtest/gtest.h>

#include "libs/linedb/ZrRecords.h"
#include "libs/linedb/storage/ZrLineStore.h"

namespace storagecodec_test {

TEST(StorageCodec, ChunkCounts)
{
    const int k = zrdb::kChunkValues;
    // Counts of zero and below need no chunk. The rows around k pin the rounding up: with k = 8000
    // (64000 bytes of 8-byte doubles, checked below), 7999 and 8000 values take one chunk and 8001
    // take two.
    const struct {
        int count;
        int chunks;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {k - 1, 1}, {k, 1}, {k + 1, 2}, {5 * k, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(zrdb::ChunkCount(c.count), c.chunks) << c.count;
    // A full chunk of doubles fits a 64 KiB page with room for its row header.
    EXPECT_EQ(zrdb::kChunkValues * 8, 64000);
}

TEST(StorageCodec, NumericChunks)
{
    // Values a careless codec would lose: the sign of -0.0, the subnormal 1e-310, and the marker
    // for a missing sample between ordinary ones.
    std::vector<double> v = {1.5, -0.0, ZR_NULL_VALUE, 1e-310, 3};
    const QByteArray bytes = zrdb::EncodeNumericChunk(v.data(), int(v.size()));
    // Five doubles of eight bytes and nothing more, so the size alone tells how many samples are
    // stored.
    ASSERT_EQ(bytes.size(), 40);
    // Little-endian IEEE doubles whatever the machine.
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 0x3f);
    // 1.5 is 0x3FF8000000000000, so its two highest bytes, 3f and f8, come last in its eight.
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 0xf8);
    // Two slots more than were stored, prefilled with 99 so that a slot the decoder left alone
    // would show.
    std::vector<double> out(7, 99);
    ASSERT_TRUE(zrdb::DecodeNumericChunk(bytes.constData(), bytes.size(), out.data(), 7));
    // Bits are compared because == takes -0.0 and 0.0 for equal.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::memcmp(&out[i], &v[i], 8), 0) << i;
    // Slots past the stored samples are missing.
    EXPECT_EQ(out[5], ZR_NULL_VALUE);
    EXPECT_EQ(out[6], ZR_NULL_VALUE);
    // Samples past the slot are ignored; damaged sizes are refused.
    std::vector<double> two(2);
    EXPECT_TRUE(zrdb::DecodeNumericChunk(bytes.constData(), bytes.size(), two.data(), 2));
    EXPECT_EQ(two[1], -0.0);
    // 39 bytes are no whole number of doubles.
    EXPECT_FALSE(zrdb::DecodeNumericChunk(bytes.constData(), 39, out.data(), 7));
    // 64008 bytes are 8001 doubles: a multiple of eight, so only the limit of one full chunk can
    // refuse it.
    const QByteArray big(64008, '\0');
    EXPECT_FALSE(zrdb::DecodeNumericChunk(big.constData(), big.size(), out.data(), 7));
    // An empty value (SQLite hands out no pointer for it) is a chunk of missing values.
    std::fill(out.begin(), out.end(), 1.0);
    EXPECT_TRUE(zrdb::DecodeNumericChunk(nullptr, 0, out.data(), 7));
    EXPECT_EQ(out, std::vector<double>(7, ZR_NULL_VALUE));
    // Without a pointer only size 0 is accepted; eight bytes claimed behind null are refused.
    EXPECT_FALSE(zrdb::DecodeNumericChunk(nullptr, 8, out.data(), 7));
    EXPECT_TRUE(zrdb::NumericChunkIsNull(std::vector<double>(3, ZR_NULL_VALUE).data(), 3));
    EXPECT_FALSE(zrdb::NumericChunkIsNull(v.data(), 5));
}

TEST(StorageCodec, TextChunks)
{
    // A newline separates the texts in the stored form, so texts that themselves hold newlines or
    // backslashes must still come back apart and unchanged.
    const std::vector<QString> cases[] = {
        {QStringLiteral("a"), QStringLiteral("b")},
        {QString(), QStringLiteral("x"), QString()},
        {QStringLiteral("line\nbreak"), QStringLiteral("back\\slash"), QStringLiteral("\\n literal")},
        {QStringLiteral("\\"), QStringLiteral("\n"), QStringLiteral("\\\n\\")},
        {QStringLiteral("中文 测线"), QStringLiteral("tab\there")},
        {QString()},
        {QStringLiteral("H1"), QStringLiteral("H1"), QStringLiteral("H1\n"), QStringLiteral("H1\n"), QString(),
         QString(), QStringLiteral("H2"), QStringLiteral("H1")},
    };
    for (const auto& texts : cases) {
        const int n = int(texts.size());
        const QByteArray utf8 = zrdb::EncodeTextChunk(texts.data(), n);
        std::vector<QString> out(n + 2);
        ASSERT_TRUE(zrdb::DecodeTextChunk(utf8, out.data(), n + 2));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i], texts[i]) << i;
            // A text equal to the one before shares its storage; others do not.
            if (i > 0 && !texts[i].isEmpty())
                EXPECT_EQ(out[i].constData() == out[i - 1].constData(), texts[i] == texts[i - 1]) << i;
        }
        EXPECT_TRUE(out[n].isEmpty());
        EXPECT_TRUE(out[n + 1].isEmpty());
    }
    const QString empty[2];
    EXPECT_TRUE(zrdb::TextChunkIsNull(empty, 2));
    // The stored form is plain text, readable by any SQLite tool.
    const QString plain[] = {QStringLiteral("L1"), QStringLiteral("L2")};
    EXPECT_EQ(zrdb::EncodeTextChunk(plain, 2), QByteArray("L1\nL2"));
}

TEST(StorageCodec, IdLists)
{
    const std::vector<int64_t> ids = {1, 0, int64_t(1) << 40, 7};
    const QByteArray bytes = zrdb::EncodeIds(ids);
    std::vector<int64_t> out;
    ASSERT_TRUE(zrdb::DecodeIds(bytes.constData(), bytes.size(), out));
    EXPECT_EQ(out, ids);
    EXPECT_FALSE(zrdb::DecodeIds(bytes.constData(), 9, out));
    EXPECT_FALSE(zrdb::DecodeIds(nullptr, 8, out));
    // No bytes are a valid empty list, and the decoder must leave nothing of what out held before.
    EXPECT_TRUE(zrdb::DecodeIds(nullptr, 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(StorageCodec, IdsAreHandedOutWithinTheirBound)
{
    struct Case {
        int64_t counter;
        bool handsOut;
    };
    // The last id handed out is kMaxId - 1; the counter then stands at kMaxId, which still passes
    // IsValidCounter but yields no further id. Refusing INT64_MAX also keeps the increment from
    // overflowing.
    for (const Case c : {Case{1, true}, Case{zrdb::kMaxId - 1, true}, Case{zrdb::kMaxId, false},
                         Case{INT64_MAX, false}, Case{0, false}, Case{-5, false}}) {
        int64_t counter = c.counter;
        int64_t id = -1;
        EXPECT_EQ(zrdb::TakeId(counter, id), c.handsOut) << c.counter;
        if (c.handsOut) {
            EXPECT_EQ(id, c.counter);
            EXPECT_EQ(counter, c.counter + 1);
            EXPECT_TRUE(zrdb::IsValidCounter(counter));
        } else {
            // A refused call changes neither argument: id keeps the -1 set above.
            EXPECT_EQ(counter, c.counter);
            EXPECT_EQ(id, -1);
        }
    }
}

} // namespace storagecodec_test
