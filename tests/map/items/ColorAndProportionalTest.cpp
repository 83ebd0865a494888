/*
 * Exercises the binary record of a map item that carries scalar settings and four class lists. One
 * helper fills a parameter block, another writes the matching record by hand, so loading is
 * checked both against the item's own output and against bytes built independently of it. The
 * tests go from store, load and clone, through empty and uneven lists, to damaged records and a
 * whole page. Throughout, a load reports failure through an optional error, and a failed load must
 * leave the parameters as they were.
 */
#include "map/items/CColorAndProportional.h"
#include "map/model/MapGroupType.h"
#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace zr::items;
using namespace zr::items::test;

namespace {

class ColorAndProportional : public ItemTest {};

// Every scalar here differs from what an empty item stores, so a field skipped on load shows up as
// a mismatch. The four lists hold three entries each, including a zero symbol and a negative size.
ColorAndProportionalParam GradedClasses()
{
    ColorAndProportionalParam p;
    p.DatabaseName = QStringLiteral("Survey.zdb");
    p.ColorGrading = 1;
    p.ClrChannel = QStringLiteral("Mag");
    p.ClrSymbolLineWidth = 2;
    p.ClrSymbolAngle = 12.5;
    p.LevelVal = {10.0, 20.5, 40.0};
    p.LevelColor = {0x0000FF, 0x00FF00, 0xFF0000};
    p.LevelSymbol = {0, 3, 9};
    p.LevelSymbolSize = {1.5, -1.0, 2.25};
    p.ScaledSymbols = 1;
    p.PpChannel = QStringLiteral("Cond");
    p.PpBase = -3.5;
    p.PpCoefficient = 250.0;
    p.PpSymbolType = 4;
    p.PpSymbolColor = 0x808080;
    p.SymbolLineClr = 0x112233;
    return p;
}

// The item's own record written field by field, with the class counts given
// (a list holds at most 16 values, whatever its count says).
QByteArray GradedRecord(std::int32_t limits, std::int32_t colours, std::int32_t symbols, std::int32_t sizes)
{
    // Values carry no field names in the stream, so this order has to match the item's own. A
    // negative count writes the count and no values, because the loop never runs.
    return TaggedRecord(QStringLiteral("MapColorAndProportional_1.0.0"), [&](CArchive& ar) {
        ar << QStringLiteral("db") << std::int32_t(1) << QStringLiteral("c") << std::int32_t(0) << 0.0;
        ar << limits;
        for (int i = 0; i < std::min(limits, 16); ++i)
            ar << double(i);
        ar << colours;
        for (int i = 0; i < std::min(colours, 16); ++i)
            ar << std::int32_t(i);
        ar << symbols;
        for (int i = 0; i < std::min(symbols, 16); ++i)
            ar << std::int32_t(i);
        ar << sizes;
        for (int i = 0; i < std::min(sizes, 16); ++i)
            ar << double(i);
        ar << std::int32_t(0) << QStringLiteral("p") << 0.0 << 1.0 << std::int32_t(0) << std::int32_t(0)
           << std::int32_t(0);
    });
}

} // namespace

TEST_F(ColorAndProportional, RecordRoundTripsEverySettingAndEveryList)
{
    CColorAndProportional item;
    EXPECT_EQ(item.type, zr::model::kGroupTypeColorAndProportional);
    EXPECT_EQ(item.GetCoordKind(), zr::model::kCoordData);
    item.Param = GradedClasses();
    // A point is added so that the record holds inherited content ahead of the item's own part.
    auto symbol = std::make_unique<zr::model::D2PointFeature>();
    symbol->SetPoint(5, 6);
    item.AddPoint(std::move(symbol));
    const QByteArray bytes = StoreBytes(item);

    CColorAndProportional back;
    ASSERT_FALSE(TryLoad(back, bytes).has_value());
    EXPECT_EQ(back.Param, GradedClasses());
    EXPECT_EQ(back.GetPointCount(), 1);
    // Storing again and comparing bytes also covers content outside Param, such as the point's
    // coordinates.
    EXPECT_EQ(StoreBytes(back), bytes);

    auto clone = zr::model::CloneGroup(&item);
    // The clone comes back through a base pointer, so the cast proves the derived type survived.
    // The clone still owns the object that copy points to.
    auto* copy = dynamic_cast<CColorAndProportional*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Param, GradedClasses());
    EXPECT_EQ(StoreBytes(*copy), bytes);
}

TEST_F(ColorAndProportional, StoredListsReplaceHeldOnesAndMayBeEmptyOrUneven)
{
    // No classes: four zero counts, and four empty lists after loading.
    CColorAndProportional empty;
    empty.Param.ClrChannel = QStringLiteral("Mag");
    const QByteArray bytes = StoreBytes(empty);
    // Starts with three entries in each list, so a load that appended or skipped empty lists would
    // leave some behind.
    CColorAndProportional held;
    held.Param = GradedClasses();
    ASSERT_FALSE(TryLoad(held, bytes).has_value());
    EXPECT_TRUE(held.Param.LevelVal.empty());
    EXPECT_TRUE(held.Param.LevelColor.empty());
    EXPECT_TRUE(held.Param.LevelSymbol.empty());
    EXPECT_TRUE(held.Param.LevelSymbolSize.empty());
    EXPECT_EQ(held.Param, empty.Param);
    // The size of a record with an empty body is where the item's own part begins; cutting that
    // many bytes off leaves the tag and fields to compare.
    const qsizetype base = HandMadeRecord([](CArchive&) {}).size();
    const QByteArray expected = TaggedRecord(QStringLiteral("MapColorAndProportional_1.0.0"), [](CArchive& ar) {
        ar << QString() << std::int32_t(0) << QStringLiteral("Mag") << std::int32_t(0) << 0.0;
        ar << std::int32_t(0) << std::int32_t(0) << std::int32_t(0) << std::int32_t(0);
        ar << std::int32_t(0) << QString() << 0.0 << 1.0 << std::int32_t(0) << std::int32_t(0) << std::int32_t(0);
    });
    EXPECT_EQ(StoreOwnPart(empty), expected.mid(base));

    // Each list is read at its own count, whatever the others hold.
    CColorAndProportional uneven;
    uneven.Param = GradedClasses();
    // Counts 2, 0, 3 and 1 give limits 0 and 1, no colours, symbols 0 to 2 and one size. Reading
    // "p" afterwards shows that the lists consumed exactly their own bytes.
    ASSERT_FALSE(TryLoad(uneven, GradedRecord(2, 0, 3, 1)).has_value());
    EXPECT_EQ(uneven.Param.LevelVal, (std::vector<double>{0, 1}));
    EXPECT_TRUE(uneven.Param.LevelColor.empty());
    EXPECT_EQ(uneven.Param.LevelSymbol, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(uneven.Param.LevelSymbolSize, (std::vector<double>{0}));
    EXPECT_EQ(uneven.Param.PpChannel, QStringLiteral("p"));
}

TEST_F(ColorAndProportional, ADamagedRecordFailsCleanlyAndChangesNothing)
{
    const QByteArray good = StoreBytes(*std::make_unique<CColorAndProportional>());
    // In the second case, 68 bytes plus the string "p" follow the limit count. Dropping 60 leaves
    // 8 plus that string, too few for three 8-byte doubles. The renamed tags keep their length, so
    // any length stored with them still fits.
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"huge limit count", GradedRecord(0x7FFFFFFF, 0, 0, 0), CArchiveException::badSchema},
        {"count beyond the bytes left", GradedRecord(3, 0, 0, 0).left(GradedRecord(3, 0, 0, 0).size() - 60),
         CArchiveException::badSchema},
        {"negative size count", GradedRecord(0, 0, 0, -1), CArchiveException::badSchema},
        {"newer version", QByteArray(good).replace("MapColorAndProportional_1.0.0", "MapColorAndProportional_1.0.1"),
         CArchiveException::badSchema},
        {"other name", QByteArray(good).replace("MapColorAndProportional_1.0.0", "MapColorAndProportionaX_1.0.0"),
         CArchiveException::badSchema},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CColorAndProportional item;
        // Filled beforehand so that even a partly applied load would be visible in the comparison
        // below.
        item.Param = GradedClasses();
        const auto error = TryLoad(item, k.bytes);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, k.cause);
        EXPECT_EQ(item.Param, GradedClasses());
    }

    // A record cut anywhere in the item's own part fails and changes nothing.
    CColorAndProportional source;
    source.Param = GradedClasses();
    const QByteArray bytes = StoreBytes(source);
    const qsizetype own = bytes.size() - StoreOwnPart(source).size();
    // The first cut removes the whole own part, and the last still falls short of the full record,
    // so each attempt must fail. Steps of 3 also land inside multi-byte values.
    for (qsizetype cut = own; cut < bytes.size(); cut += 3) {
        CColorAndProportional item;
        item.Param.PpChannel = QStringLiteral("kept");
        EXPECT_TRUE(TryLoad(item, bytes.left(cut)).has_value()) << cut;
        EXPECT_EQ(item.Param.PpChannel, QStringLiteral("kept")) << cut;
        // The lists come before PpChannel in the stream, so this catches values kept from a load
        // that failed later on.
        EXPECT_TRUE(item.Param.LevelVal.empty()) << cut;
    }
}

TEST_F(ColorAndProportional, APageKeepsTheItemAndRefusesANewerRecord)
{
    zr::model::ZrBasemap page;
    auto item = std::make_unique<CColorAndProportional>();
    item->Param = GradedClasses();
    // The page takes ownership and item is null afterwards, which is why the check below compares
    // with a fresh GradedClasses().
    page.AddGroupToView(QStringLiteral("Color Grading Symbol_Survey_Mag"), std::move(item), true);
    const QByteArray bytes = StorePage(page);
    zr::model::ZrBasemap reread;
    ASSERT_FALSE(LoadPageInto(reread, bytes).has_value());
    EXPECT_EQ(StorePage(reread), bytes);
    auto* back = dynamic_cast<CColorAndProportional*>(reread.FindGroup(QStringLiteral("Color Grading Symbol_Survey_Mag")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Param, GradedClasses());

    ExpectNewerRecordLeavesAnOpenPage<CColorAndProportional>(bytes, "MapColorAndProportional_1.0.0",
                                                             "MapColorAndProportional_2.0.0");
}
