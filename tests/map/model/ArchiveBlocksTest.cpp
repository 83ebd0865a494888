#include "map/model/ArchiveBlocks.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace archive_blocks_tests {

using zr::model::WriteRecordsInBlocks;
using zr::model::kArchiveBlocksMinRecords;

// Record i: its index, then i % 37 bytes that depend on it, so a record
// dropped, doubled, cut or out of place changes the bytes.
void WriteRecord(CArchive& ar, std::size_t i)
{
    ar << std::int32_t(i);
    for (std::size_t k = 0; k < i % 37; ++k)
        ar << std::uint8_t((i * 13 + k) & 0xFF);
}

QByteArray Stored(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        write(ar);
    }
    return bytes;
}

TEST(ArchiveBlocks, SameBytesAsOneRecordAfterAnother)
{
    for (std::size_t count : {std::size_t(0), std::size_t(1), kArchiveBlocksMinRecords - 1, kArchiveBlocksMinRecords,
                              kArchiveBlocksMinRecords * 7 + 5}) {
        const QByteArray expected = Stored([&](CArchive& ar) {
            ar << std::int32_t(-1);
            for (std::size_t i = 0; i < count; ++i)
                WriteRecord(ar, i);
            ar << std::int32_t(-2);
        });
        std::vector<std::size_t> progress;
        const QByteArray got = Stored([&](CArchive& ar) {
            ar << std::int32_t(-1);
            WriteRecordsInBlocks(ar, count, WriteRecord, [&](std::size_t done) { progress.push_back(done); });
            ar << std::int32_t(-2);
        });
        EXPECT_EQ(got, expected) << count << " records";
        // Progress only grows and ends at the count.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        if (count > 0) {
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(), count);
        }
    }
}

TEST(ArchiveBlocks, AFailingRecordReachesTheCaller)
{
    const std::size_t count = kArchiveBlocksMinRecords * 5;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    EXPECT_THROW(WriteRecordsInBlocks(ar, count,
                                      [&](CArchive& part, std::size_t i) {
                                          if (i == count / 2)
                                              throw CArchiveException(CArchiveException::genericException);
                                          WriteRecord(part, i);
                                      }),
                 CArchiveException);
}

// A layer long enough to be written in blocks reads back whole and stores
// to the same bytes again.
TEST(ArchiveBlocks, ALongLayerRoundTrips)
{
    zr::model::CBaseGroup layer;
    layer.name = QStringLiteral("Lines");
    for (int i = 0; i < int(kArchiveBlocksMinRecords) * 3; ++i) {
        auto curve = std::make_unique<zr::model::D2CurveFeature>();
        auto part = std::make_unique<zr::model::D2Polyline>();
        for (int v = 0; v < 2 + i % 11; ++v)
            part->AddPoint(i * 10.0 + v, v * 0.5 - i);
        curve->AddPart(std::move(part));
        curve->value = i;
        curve->GetBoundRect();
        layer.AddCurve(std::move(curve));
    }
    const QByteArray bytes = Stored([&](CArchive& ar) { layer.Serialize(ar); });
    zr::model::CBaseGroup back;
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    CArchive reader(&in, CArchive::load);
    back.Serialize(reader);
    ASSERT_EQ(back.GetCurveCount(), layer.GetCurveCount());
    for (int i = 0; i < back.GetCurveCount(); i += 997)
        EXPECT_EQ(back.GetCurve(i)->value, double(i));
    EXPECT_EQ(Stored([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

} // namespace archive_blocks_tests
