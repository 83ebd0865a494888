#include "map/model/ArchiveBlocks.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "platform/archive/CArchive.h"
#include "tests/common/ArchiveBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

TEST(ArchiveBlocks, SameBytesAsOneRecordAfterAnother)
{
    for (std::size_t count : {std::size_t(0), std::size_t(1), kArchiveBlocksMinRecords - 1, kArchiveBlocksMinRecords,
                              kArchiveBlocksMinRecords * 7 + 5}) {
        const QByteArray expected = zrtest::StoreBytes([&](CArchive& ar) {
            ar << std::int32_t(-1);
            for (std::size_t i = 0; i < count; ++i)
                WriteRecord(ar, i);
            ar << std::int32_t(-2);
        });
        std::vector<std::size_t> progress;
        const QByteArray got = zrtest::StoreBytes([&](CArchive& ar) {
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

// Copies record i as WriteRecord wrote it; a record claiming another index
// than its place fails as a damaged one would.
void CopyRecord(CArchive& ar, QByteArray& to)
{
    std::int32_t index = 0;
    ar >> index;
    // Appended before the check, as a real copy appends a record's head
    // before it meets the damage further in.
    to.append(reinterpret_cast<const char*>(&index), 4);
    if (index < 0)
        throw CArchiveException(CArchiveException::badSchema, QStringLiteral("copy of %1").arg(index));
    QByteArray rest(index % 37, Qt::Uninitialized);
    ar.Read(rest.data(), rest.size());
    to.append(rest);
}

struct ReadBack {
    std::vector<int> seen;  // per record: how often it was read
    std::vector<int> index; // per record: the index it held
    std::vector<std::size_t> progress;
    std::int32_t trailer = 0;
};

// Reads count records framed by -1 and -2 through ReadRecordsInBlocks;
// failAt (read) makes reading that record throw.
ReadBack ReadRecords(const QByteArray& bytes, std::size_t count, std::size_t failAt = std::size_t(-1))
{
    ReadBack back;
    back.seen.assign(count, 0);
    back.index.assign(count, -1);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    std::int32_t head = 0;
    ar >> head;
    zr::model::ReadRecordsInBlocks(
        ar, count, CopyRecord,
        [&](CArchive& run, std::size_t i) {
            std::int32_t index = 0;
            run >> index;
            if (index < 0) // read straight from the archive when the list is short
                throw CArchiveException(CArchiveException::badSchema, QStringLiteral("copy of %1").arg(index));
            if (i == failAt)
                throw CArchiveException(CArchiveException::badSchema, QStringLiteral("read of %1").arg(i));
            for (int k = 0; k < index % 37; ++k) {
                std::uint8_t b = 0;
                run >> b;
                if (b != ((index * 13 + k) & 0xFF))
                    throw CArchiveException(CArchiveException::badSchema, QStringLiteral("bytes of %1").arg(i));
            }
            ++back.seen[i];
            back.index[i] = index;
        },
        [&](std::size_t n) { back.progress.push_back(n); });
    ar >> back.trailer;
    return back;
}

QByteArray FramedRecords(std::size_t count, std::size_t damagedAt = std::size_t(-1))
{
    return zrtest::StoreBytes([&](CArchive& ar) {
        ar << std::int32_t(-1);
        for (std::size_t i = 0; i < count; ++i) {
            if (i == damagedAt) {
                ar << std::int32_t(-7);
                continue;
            }
            WriteRecord(ar, i);
        }
        ar << std::int32_t(-2);
    });
}

TEST(ArchiveBlocks, LoadedRecordsComeOnceEachInOrder)
{
    for (std::size_t count : {std::size_t(0), std::size_t(1), kArchiveBlocksMinRecords - 1, kArchiveBlocksMinRecords,
                              kArchiveBlocksMinRecords * 60 + 5}) {
        const ReadBack back = ReadRecords(FramedRecords(count), count);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(back.seen[i], 1) << "record " << i << " of " << count;
            ASSERT_EQ(back.index[i], int(i)) << "record " << i << " of " << count;
        }
        // The archive stands after the last record, and progress counts every one.
        EXPECT_EQ(back.trailer, -2) << count << " records";
        EXPECT_EQ(back.progress.size(), count);
        EXPECT_TRUE(std::is_sorted(back.progress.begin(), back.progress.end()));
        if (count > 0)
            EXPECT_EQ(back.progress.back(), count);
    }
}

// Of several failures the caller gets the one reading in order meets first.
TEST(ArchiveBlocks, LoadFailuresComeInTheOrderOfTheRecords)
{
    const std::size_t count = kArchiveBlocksMinRecords * 60;
    const std::size_t none = std::size_t(-1);
    struct Case {
        const char* label;
        std::size_t damaged; // fails to copy
        std::size_t unreadable;
        QString expected;
    };
    const Case cases[] = {
        {"a damaged record", count - 10, none, QStringLiteral("copy of -7")},
        {"an unreadable record before a damaged one", count - 10, 100, QStringLiteral("read of 100")},
        {"an unreadable record just before a damaged one", count - 10, count - 11, QStringLiteral("read of %1").arg(count - 11)},
        {"an unreadable record alone", none, count / 2, QStringLiteral("read of %1").arg(count / 2)},
    };
    for (const Case& c : cases) {
        try {
            ReadRecords(FramedRecords(count, c.damaged), count, c.unreadable);
            ADD_FAILURE() << c.label << ": no failure";
        } catch (const CArchiveException& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(c.expected)) << c.label << ": " << e.what();
        }
    }
}

// A layer long enough to be written and read in blocks, with curves and
// polygons of one and several parts, empty parts and has-Z parts, reads back
// whole and stores to the same bytes again.
std::unique_ptr<zr::model::CBaseGroup> LongLayer()
{
    using namespace zr::model;
    auto owned = std::make_unique<CBaseGroup>();
    CBaseGroup& layer = *owned;
    layer.name = QStringLiteral("Lines");
    const auto part = [](int i, int vertices, bool z) {
        auto line = std::make_unique<D2Polyline>();
        line->SetHasZ(z);
        for (int v = 0; v < vertices; ++v) {
            if (z)
                line->AddPoint(std::make_unique<D2DPointZM>(i * 10.0 + v, v * 0.5 - i, 100.0 + v, -v));
            else
                line->AddPoint(i * 10.0 + v, v * 0.5 - i);
        }
        return line;
    };
    for (int i = 0; i < int(kArchiveBlocksMinRecords) * 3; ++i) {
        const bool z = i % 5 == 0;
        auto curve = std::make_unique<D2CurveFeature>();
        curve->hasZ = z;
        curve->AddPart(part(i, 2 + i % 11, z));
        if (i % 7 == 0)
            curve->AddPart(part(i, i % 3 == 0 ? 0 : 3, z));
        curve->value = i;
        curve->GetBoundRect();
        layer.AddCurve(std::move(curve));
        auto polygon = std::make_unique<D2PolygonFeature>();
        polygon->hasZ = z;
        for (int ring = 0; ring < 1 + i % 3; ++ring)
            polygon->AddPart(part(i + ring, 4 + ring, z));
        polygon->fillColor = i;
        polygon->GetBoundRect();
        layer.AddPolygon(std::move(polygon));
    }
    layer.AddPolygon(std::make_unique<D2PolygonFeature>()); // no ring at all
    return owned;
}

void LoadLayer(const QByteArray& bytes, zr::model::CBaseGroup& into)
{
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    CArchive reader(&in, CArchive::load);
    into.Serialize(reader);
    EXPECT_EQ(reader.BytesLeft(), 0);
}

TEST(ArchiveBlocks, ALongLayerRoundTrips)
{
    const std::unique_ptr<zr::model::CBaseGroup> owned = LongLayer();
    zr::model::CBaseGroup& layer = *owned;
    const QByteArray bytes = zrtest::StoreBytes([&](CArchive& ar) { layer.Serialize(ar); });
    zr::model::CBaseGroup back;
    LoadLayer(bytes, back);
    ASSERT_EQ(back.GetCurveCount(), layer.GetCurveCount());
    ASSERT_EQ(back.GetPolygonCount(), layer.GetPolygonCount());
    for (int i = 0; i < back.GetCurveCount(); i += 997) {
        EXPECT_EQ(back.GetCurve(i)->value, double(i));
        EXPECT_EQ(back.GetPolygon(i)->fillColor, i);
    }
    EXPECT_EQ(zrtest::StoreBytes([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

// A polygon deep in a long layer claiming more vertices than the file holds
// is refused with the reader's words, and the layer stays as it was.
TEST(ArchiveBlocks, ADamagedShapeInALongLayerChangesNothing)
{
    const std::unique_ptr<zr::model::CBaseGroup> owned = LongLayer();
    zr::model::CBaseGroup& layer = *owned;
    QByteArray bytes = zrtest::StoreBytes([&](CArchive& ar) { layer.Serialize(ar); });
    // A polygon near the end with one ring of four plain vertices: the ring's
    // vertex count is the 4 bytes before its 64 bytes of vertices.
    const zr::model::D2PolygonFeature* last = layer.GetPolygon(int(kArchiveBlocksMinRecords) * 3 - 3);
    ASSERT_EQ(last->GetPartCount(), 1);
    ASSERT_FALSE(last->hasZ);
    const QByteArray vertices = zrtest::StoreBytes([&](CArchive& ar) {
        ar << std::int32_t(4);
        for (int v = 0; v < 4; ++v)
            ar << last->GetPart(0)->GetPoint(v)->x << last->GetPart(0)->GetPoint(v)->y;
    });
    const qsizetype at = bytes.lastIndexOf(vertices);
    ASSERT_GT(at, 0);
    const std::int32_t claim = 0x10000000;
    std::memcpy(bytes.data() + at, &claim, 4);

    zr::model::CBaseGroup back;
    back.name = QStringLiteral("untouched");
    try {
        LoadLayer(bytes, back);
        ADD_FAILURE() << "a damaged polygon was read";
    } catch (const CArchiveException& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("part claims 268435456 vertices"))) << e.what();
    }
    EXPECT_EQ(back.name, QStringLiteral("untouched"));
    EXPECT_EQ(back.GetCurveCount(), 0);
    EXPECT_EQ(back.GetPolygonCount(), 0);
}

} // namespace archive_blocks_tests
