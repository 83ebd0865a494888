// Records of the page's surround items: byte-for-byte round trips, older
// versions with their defaults, refused tags, cut records, clones, and a
// page that holds them.
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapGroupType.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"

#include "platform/archive/CArchive.h"

#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>
#include <memory>
#include <optional>

using namespace zr::items;
using namespace zr::items::test;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrBasemap;

namespace surround_records {

// Writes twelve strings, "text 0" to "text 11", in the order in which the title-block record holds
// its texts. The older-version test relies on that order: the first must come back as company and
// the last as dataSource.
void WriteLabelTexts(CArchive& ar)
{
    for (int i = 0; i < 12; ++i)
        ar << QStringLiteral("text %1").arg(i);
}

// The page of the title-block example: inner right margin 1, bottom 1.5,
// data extension 0.5, page rectangle to (25, 18); 1:50,000.
void SetUpSurroundPage(ZrBasemap& page)
{
    zr::model::ZrTemplate t;
    t.in_Top = 2.0;
    t.in_Left = 1.0;
    t.in_Right = 1.0;
    t.in_Bottom = 1.5;
    t.DataExtend = 0.5;
    page.SetTemplate(t);
    // D2DBox takes xmin, xmax, ymin, ymax, so this page runs from 5 to 25 across and from 4 to 18
    // up: 20 wide and 14 high.
    page.SetPageRect(D2DBox(5.0, 25.0, 4.0, 18.0));
    // One page centimetre stands for 500 map units; with metres that is 50,000 cm, the denominator
    // set on the next line. The two calls state the same scale and must change together.
    page.SetScale(500.0, 500.0);
    page.SetScaleDenominator(50000.0);
}

// The item classes have to be registered before a test asks CreateGroupForType for one by its
// code. The wait in TearDown keeps features that are still being deleted from running on into the
// next test.
class SurroundRecords : public ::testing::Test {
protected:
    void SetUp() override { RegisterMapItemGroupTypes(); }
    void TearDown() override { CBaseGroup::WaitForClearing(); }
};

} // namespace surround_records
using namespace surround_records;

TEST_F(SurroundRecords, RegisteredUnderTheirCodesAsPageUnitItemsOfTheBaseMap)
{
    // A row pairs a type code with the class it must produce. The lambdas capture nothing, so they
    // convert to a plain function pointer, and that lets a row carry its class inside a
    // dynamic_cast.
    struct Case {
        int code;
        bool (*isClass)(const CBaseGroup*);
        bool movable;
    };
    const Case cases[] = {
        {1, [](const CBaseGroup* g) { return dynamic_cast<const CMapTitle*>(g) != nullptr; }, false},
        {5, [](const CBaseGroup* g) { return dynamic_cast<const CMapLabel*>(g) != nullptr; }, true},
        {21, [](const CBaseGroup* g) { return dynamic_cast<const CNorthArrow*>(g) != nullptr; }, true},
        {6, [](const CBaseGroup* g) { return dynamic_cast<const CMapScaleBar*>(g) != nullptr; }, true},
    };
    for (const Case& k : cases) {
        auto g = zr::model::CreateGroupForType(k.code);
        // A dynamic_cast of a null pointer gives null, so a code that yields no object stops the
        // test here, before g is dereferenced below.
        ASSERT_TRUE(k.isClass(g.get())) << k.code;
        EXPECT_EQ(g->type, k.code);
        EXPECT_EQ(g->GetCoordKind(), zr::model::kCoordPageUnits) << k.code;
        EXPECT_EQ(g->GetViewName(), zr::model::kViewBaseMap) << k.code;
        EXPECT_EQ(g->movable, k.movable) << k.code;
        EXPECT_TRUE(g->editable) << k.code;
        EXPECT_NE(dynamic_cast<zr::model::ZrSurroundItem*>(g.get()), nullptr) << k.code;
    }
}

// Sets fields on one object of each class, clones it through the base pointer and casts the result
// back. The cast fails if the clone is not of the full class, and the field checks fail if a
// copied member is forgotten. A new field of these classes needs a line here.
TEST_F(SurroundRecords, ClonesCarryEveryOwnField)
{
    CMapTitle title;
    title.SetTitle(QStringLiteral("Magnetic anomaly"));
    title.X = 3.5;
    auto t = zr::model::CloneGroup(&title);
    auto* tc = dynamic_cast<CMapTitle*>(t.get());
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->Title, title.Title);
    EXPECT_EQ(tc->X, 3.5);

    CMapLabel label;
    label.Info.mapName = QStringLiteral("Sheet 7");
    label.Info.x = 2.0;
    label.Style = 0;
    label.BlockRect = D2DBox(1, 9, 2, 4);
    auto l = zr::model::CloneGroup(&label);
    auto* lc = dynamic_cast<CMapLabel*>(l.get());
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->Info.mapName, "Sheet 7");
    EXPECT_EQ(lc->Info.x, 2.0);
    EXPECT_EQ(lc->Style, 0);
    // The second argument of the box is xmax, hence 9. Checking an inner corner shows that the
    // rectangle was copied with its values.
    EXPECT_EQ(lc->BlockRect.xmax, 9.0);

    CNorthArrow arrow;
    arrow.SetPosition(4, 5);
    arrow.SetSize(2.0);
    arrow.SecondFactor = 3.0f;
    arrow.SetAngle(350);
    arrow.SetStyle(2);
    auto a = zr::model::CloneGroup(&arrow);
    auto* ac = dynamic_cast<CNorthArrow*>(a.get());
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->Y, 5.0);
    EXPECT_EQ(ac->SizeFactor, 2.0f);
    EXPECT_EQ(ac->SecondFactor, 3.0f);
    // Compared with the source's Angle and not with 350, so the test holds however SetAngle
    // chooses to store the angle.
    EXPECT_EQ(ac->Angle, arrow.Angle);
    EXPECT_EQ(ac->ArrowStyle, 2);

    CMapScaleBar bar;
    bar.GroundDistance = 250.0;
    bar.UnitText = QStringLiteral("km");
    bar.CoordSysText = QStringLiteral("UTM 50N");
    bar.BarStyle = 3;
    bar.Decimals = 0;
    bar.LabelUnit = 2;
    bar.RefViewId = 4;
    auto b = zr::model::CloneGroup(&bar);
    auto* bc = dynamic_cast<CMapScaleBar*>(b.get());
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->GroundDistance, 250.0);
    EXPECT_EQ(bc->UnitText, "km");
    EXPECT_EQ(bc->CoordSysText, "UTM 50N");
    EXPECT_EQ(bc->BarStyle, 3);
    EXPECT_EQ(bc->Decimals, 0);
    EXPECT_EQ(bc->LabelUnit, 2);
    EXPECT_EQ(bc->RefViewId, 4);
}

// Places the four items on a page, stores each one, loads the bytes into a new object made from
// the type code and stores that again. Equal bytes also cover fields that no line here names.
TEST_F(SurroundRecords, BuiltItemsRoundTripByteForByte)
{
    ZrBasemap page;
    SetUpSurroundPage(page);
    auto title = std::make_unique<CMapTitle>();
    title->SetTitle(QStringLiteral("Total field"));
    auto label = std::make_unique<CMapLabel>();
    label->Info.company = QStringLiteral("Survey Co.");
    label->Info.mapName = QStringLiteral("Total field");
    label->Info.dataSource = QStringLiteral("Line database");
    label->BlockRect = D2DBox(1.0, 10.0, 2.0, 7.0);
    auto arrow = std::make_unique<CNorthArrow>();
    arrow->SetAngle(350.0);
    arrow->SetStyle(1);
    auto bar = std::make_unique<CMapScaleBar>();
    bar->BarStyle = 3;
    bar->RefViewId = 2;
    // The bar is given no coordinate system text of its own. The name set here is expected in its
    // CoordSysText at the end of the test, so this call has to come before PlaceScaleBar.
    page.SetCoordinateSystem(QStringLiteral("WGS 84 / UTM zone 50N"), QStringLiteral("+proj=utm +zone=50"));

    // The Place calls take over the items and return plain pointers, which are good only while the
    // page lives. A braced list is evaluated from left to right, so the order is title 0, label 1,
    // arrow 2, bar 3; the checks after the loop use indexes 1 and 3.
    std::vector<CBaseGroup*> items = {page.PlaceTitle(std::move(title)), page.PlaceMapLabel(std::move(label)),
                                      page.PlaceNorthArrow(std::move(arrow)), page.PlaceScaleBar(std::move(bar))};
    for (CBaseGroup* item : items) {
        ASSERT_NE(item, nullptr);
        const QByteArray bytes = StoreGroup(*item);
        auto back = zr::model::CreateGroupForType(item->type);
        ASSERT_FALSE(TryLoad(*back, bytes).has_value()) << item->type;
        // Without this check two empty items would satisfy the equal counts on the next line.
        EXPECT_GT(back->GetAnnoteCount(), 0) << item->type;
        EXPECT_EQ(back->GetAnnoteCount(), item->GetAnnoteCount()) << item->type;
        EXPECT_EQ(StoreGroup(*back), bytes) << item->type;
    }
    // The section rectangle comes back in its own order.
    CMapLabel back;
    ASSERT_FALSE(TryLoad(back, StoreGroup(*items[1])).has_value());
    // The rectangle was given as 1, 10, 2, 7, four different numbers, so two swapped corners would
    // show in these four checks.
    EXPECT_EQ(back.BlockRect.xmin, 1.0);
    EXPECT_EQ(back.BlockRect.xmax, 10.0);
    EXPECT_EQ(back.BlockRect.ymin, 2.0);
    EXPECT_EQ(back.BlockRect.ymax, 7.0);
    EXPECT_EQ(back.Info.dataSource, "Line database");
    CMapScaleBar barBack;
    ASSERT_FALSE(TryLoad(barBack, StoreGroup(*items[3])).has_value());
    EXPECT_EQ(barBack.CoordSysText, "WGS 84 / UTM zone 50N");
    EXPECT_EQ(barBack.BarStyle, 3);
    EXPECT_EQ(barBack.RefViewId, 2);
}

// The scale bar record grew at its end: 1.0.0 stops after the two texts, 1.1.0 adds the view id
// and 1.2.0 adds the bar style. What a record lacks must come out as view -1 and style 0.
TEST_F(SurroundRecords, OlderScaleBarsKeepTheDefaultsTheyLack)
{
    struct Case {
        const char* tag;
        // An empty optional means that a record of that version has no such number, so nothing is
        // written for it, not even a zero.
        std::optional<std::int32_t> viewId;
        std::optional<std::int32_t> style;
        std::int32_t wantView;
        std::int32_t wantStyle;
    };
    const Case cases[] = {
        {"MapScale_1.0.0", {}, {}, -1, 0},
        {"MapScale_1.1.0", 7, {}, 7, 0},
        {"mapscale_1.2.0", 7, 4, 7, 4},
    };
    for (const Case& k : cases) {
        // The write order is the record's layout: position, unit, coordinate system, view id,
        // style. For the 1.1.0 row a single integer 7 follows the texts; it must be read as
        // RefViewId and leave BarStyle at 0.
        const QByteArray record = TaggedRecord(QString::fromLatin1(k.tag), [&](CArchive& ar) {
            ar << 3.0 << 4.0 << QStringLiteral("km") << QStringLiteral("UTM");
            if (k.viewId)
                ar << *k.viewId;
            if (k.style)
                ar << *k.style;
        });
        CMapScaleBar bar;
        bar.Decimals = 3;
        ASSERT_FALSE(TryLoad(bar, record).has_value()) << k.tag;
        EXPECT_EQ(bar.X, 3.0) << k.tag;
        EXPECT_EQ(bar.UnitText, "km") << k.tag;
        EXPECT_EQ(bar.CoordSysText, "UTM") << k.tag;
        EXPECT_EQ(bar.RefViewId, k.wantView) << k.tag;
        EXPECT_EQ(bar.BarStyle, k.wantStyle) << k.tag;
        // Written back at the newest version.
        EXPECT_TRUE(StoreGroup(bar).contains("MapScale_1.2.0")) << k.tag;
    }
}

// A 1.0.0 title block ends after x, y and the style, without the four rectangle numbers of the
// newer record. The rectangle must then stay empty, and building the section block must return
// false and add neither curves nor annotations.
TEST_F(SurroundRecords, AnOlderTitleBlockHasNoSectionRectangleAndBuildsNoSectionBlock)
{
    const QByteArray record = TaggedRecord(QStringLiteral("MapLabel_1.0.0"), [](CArchive& ar) {
        WriteLabelTexts(ar);
        ar << 17.5 << 20.0 << std::int32_t(0);
    });
    CMapLabel label;
    ASSERT_FALSE(TryLoad(label, record).has_value());
    EXPECT_EQ(label.Info.company, "text 0");
    EXPECT_EQ(label.Info.dataSource, "text 11");
    EXPECT_EQ(label.Info.x, 17.5);
    EXPECT_EQ(label.Info.y, 20.0);
    EXPECT_EQ(label.Style, 0);
    EXPECT_TRUE(label.BlockRect.IsEmpty());
    EXPECT_FALSE(label.BuildSectionMapLabel());
    EXPECT_EQ(label.GetCurveCount() + label.GetAnnoteCount(), 0);
}

// The hand-written records carry a full set of fields behind the tag, so a refusal comes from the
// tag and not from data running out.
TEST_F(SurroundRecords, TagNamesIgnoreCaseAndNewerVersionsAreBadSchema)
{
    const auto title = [](const char* tag) {
        return TaggedRecord(QString::fromLatin1(tag), [](CArchive& ar) { ar << QStringLiteral("T") << 1.0 << 2.0; });
    };
    // The literal types matter, because the archive picks the stored width by type: two doubles,
    // three floats, then a 32-bit integer. Dropping an f suffix would write eight bytes where four
    // are read.
    const auto arrow = [](const char* tag) {
        return TaggedRecord(QString::fromLatin1(tag), [](CArchive& ar) {
            ar << 1.0 << 2.0 << 1.0f << 1.0f << 0.5f << std::int32_t(1);
        });
    };
    // The last four doubles are the section rectangle, which the 1.0.0 record in the test above
    // does not have.
    const auto label = [](const char* tag) {
        return TaggedRecord(QString::fromLatin1(tag), [](CArchive& ar) {
            WriteLabelTexts(ar);
            ar << 1.0 << 2.0 << std::int32_t(1) << 9.0 << 1.0 << 5.0 << 2.0;
        });
    };
    const auto bar = [](const char* tag) {
        return TaggedRecord(QString::fromLatin1(tag), [](CArchive& ar) {
            ar << 1.0 << 2.0 << QStringLiteral("m") << QString() << std::int32_t(-1) << std::int32_t(0);
        });
    };
    struct Case {
        const char* what;
        // A factory and not an object, so a row gets a fresh item of its own class when the loop
        // reaches it.
        std::function<std::unique_ptr<CBaseGroup>()> make;
        QByteArray record;
        bool accepted;
    };
    // The refused rows cover three kinds: a version newer by as little as its last digit, the
    // record name of another class, and a name that merely begins like the right one, such as
    // "MapTitles", which a prefix comparison would let through.
    const Case cases[] = {
        {"title lower case", [] { return std::make_unique<CMapTitle>(); }, title("maptitle_1.0.0"), true},
        {"title 1.0.1", [] { return std::make_unique<CMapTitle>(); }, title("MapTitle_1.0.1"), false},
        {"title other name", [] { return std::make_unique<CMapTitle>(); }, title("MapTitles_1.0.0"), false},
        {"arrow upper case", [] { return std::make_unique<CNorthArrow>(); }, arrow("MAPNORTHARROW_1.0.0"), true},
        {"arrow 1.1.0", [] { return std::make_unique<CNorthArrow>(); }, arrow("MapNorthArrow_1.1.0"), false},
        {"label 1.1.1", [] { return std::make_unique<CMapLabel>(); }, label("MapLabel_1.1.1"), false},
        {"label as title", [] { return std::make_unique<CMapLabel>(); }, label("MapTitle_1.0.0"), false},
        {"bar 1.2.1", [] { return std::make_unique<CMapScaleBar>(); }, bar("MapScale_1.2.1"), false},
        {"bar 2.0.0", [] { return std::make_unique<CMapScaleBar>(); }, bar("MapScale_2.0.0"), false},
    };
    for (const Case& k : cases) {
        auto g = k.make();
        // Taken before the load, to compare with after a refusal. Only the item's own part is
        // compared, since the base part stands before the tag in the record and may already have
        // been read.
        const QByteArray before = StoreOwnPart(*g);
        const auto error = TryLoad(*g, k.record);
        if (k.accepted) {
            EXPECT_FALSE(error.has_value()) << k.what;
            continue;
        }
        ASSERT_TRUE(error.has_value()) << k.what;
        EXPECT_EQ(error->m_cause, CArchiveException::badSchema) << k.what;
        EXPECT_EQ(StoreOwnPart(*g), before) << k.what; // own fields untouched
    }
}

// Loads a record shortened to every length that ends inside the item's own part. Each such load
// must report an error and leave the own fields as they were, which requires reading the whole
// part before assigning any of it.
TEST_F(SurroundRecords, ARecordCutAnywhereInItsOwnPartFailsAndKeepsTheFields)
{
    CMapTitle title;
    title.SetTitle(QStringLiteral("Cut"));
    CMapLabel label;
    label.Info.mapName = QStringLiteral("Cut");
    label.BlockRect = D2DBox(0, 8, 0, 2);
    CNorthArrow arrow;
    CMapScaleBar bar;
    std::vector<CBaseGroup*> items = {&title, &label, &arrow, &bar};
    for (CBaseGroup* item : items) {
        const QByteArray bytes = StoreGroup(*item);
        // The own part stands at the end of the record, so the difference is the length of the
        // base part. With 100 bytes in total and 30 of its own, the cuts run from 70, where even
        // the tag is missing, to 99; the full 100 would load and is left out.
        const qsizetype baseSize = bytes.size() - StoreOwnPart(*item).size();
        for (qsizetype cut = baseSize; cut < bytes.size(); ++cut) {
            auto back = zr::model::CreateGroupForType(item->type);
            // The new object's own state before loading is the reference, taken again for each cut
            // because the load works on that same object.
            const QByteArray fresh = StoreOwnPart(*back);
            const auto error = TryLoad(*back, bytes.left(cut));
            ASSERT_TRUE(error.has_value()) << item->type << " " << cut;
            // The base part was read; the item's own fields stay new.
            EXPECT_EQ(StoreOwnPart(*back), fresh) << item->type << " " << cut;
        }
    }
}

TEST_F(SurroundRecords, APageHoldingTheItemsLoadsThemAndADamagedOneStaysAsItWas)
{
    ZrBasemap page;
    SetUpSurroundPage(page);
    auto title = std::make_unique<CMapTitle>();
    title->SetTitle(QStringLiteral("Total field"));
    page.PlaceTitle(std::move(title));
    page.PlaceMapLabel(std::make_unique<CMapLabel>());
    page.PlaceNorthArrow(std::make_unique<CNorthArrow>());
    page.PlaceScaleBar(std::make_unique<CMapScaleBar>());

    QByteArray bytes;
    {
        // The inner scope destroys the archive first and the buffer after it, so the bytes are
        // complete before they are opened for reading.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        page.Serialize(ar);
    }
    std::unique_ptr<ZrBasemap> loaded;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        loaded = ZrBasemap::Load(ar);
    }
    ASSERT_NE(loaded, nullptr);
    auto* t = dynamic_cast<CMapTitle*>(loaded->FindGroup(zr::model::kKeyTitle));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Title, "Total field");
    EXPECT_NE(dynamic_cast<CMapLabel*>(loaded->FindGroup(zr::model::kKeyMapLabel)), nullptr);
    EXPECT_NE(dynamic_cast<CNorthArrow*>(loaded->FindGroup(zr::model::kKeyNorthArrow)), nullptr);
    EXPECT_NE(dynamic_cast<CMapScaleBar*>(loaded->FindGroup(zr::model::kKeyScaleBar)), nullptr);

    // A title from a newer program: the page that loads it keeps its groups.
    QByteArray damaged = bytes;
    const qsizetype at = damaged.indexOf("MapTitle_1.0.0");
    ASSERT_GE(at, 0);
    // The replacement has the same 14 characters, so no length or offset elsewhere in the page
    // record changes and the version is the only difference. The assertion above matters because
    // indexOf returns -1 when the tag is absent.
    damaged.replace(at, 14, "MapTitle_1.0.1");
    ZrBasemap other;
    other.PlaceNorthArrow(std::make_unique<CNorthArrow>());
    QBuffer buffer(&damaged);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        other.Serialize(ar);
        // Reached only if Serialize returns normally; without it a load that wrongly succeeds
        // would skip the catch block and its check.
        ADD_FAILURE() << "a newer title record was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
    // The stored page holds several groups, while this one had just its arrow before the load. A
    // count of 1 with no title shows that nothing from the failed load was kept.
    EXPECT_EQ(other.GetGroupCount(), 1);
    EXPECT_NE(other.FindGroup(zr::model::kKeyNorthArrow), nullptr);
    EXPECT_EQ(other.FindGroup(zr::model::kKeyTitle), nullptr);
}
