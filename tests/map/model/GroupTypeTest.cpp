/*
 * Checks how a layer's type code leads to its class: the table of listed codes, the registry that
 * creates and copies layers, and the two ways to clone one. CreateGroupForType goes from a code to
 * a new object, CloneGroup makes an independent layer, and CloneGroupToPage also moves data layers
 * into page units through the page's transform. A class with fields of its own is registered
 * around each fixture test and removed afterwards, because the registry and the language setting
 * outlive a single test. The grid layer then shows the same paths for a built-in class.
 */
#include "map/model/MapGroupType.h"

#include "UndoTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"

#include "libs/raster/image/CmImage.h"
#include "platform/text/ZrLanguage.h"

#include <gtest/gtest.h>

#include <set>

namespace zr::model {
namespace group_type_test {

using namespace undo_test;

// A group class of its own: fields beside the base part, one of them data
// that must be converted when the layer is moved onto a page.
constexpr int kTestCode = 9001;

class TestLayer : public CBaseGroup {
public:
    // The code has to match the one used for registration, since a clone's class is chosen by the
    // source's type.
    TestLayer() { type = kTestCode; }
    // Copy takes over the base part only. A field added to this class needs a line here as well,
    // otherwise the target of an assignment silently keeps its old value.
    TestLayer& operator=(const TestLayer& other)
    {
        Copy(&other);
        values = other.values;
        outline = other.outline;
        label = other.label;
        return *this;
    }
    std::vector<double> values;
    std::vector<D2DPoint> outline; // map coordinates while the layer is a data layer
    QString label;
};

// Tests that need TestLayer or a known message language use this fixture; the plain TEST cases in
// between work with what is registered from the start.
class GroupTypeRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything can fail: TearDown runs even when the ASSERT below stops the
        // set-up, and it restores this value.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        // The last argument converts the fields that the base class knows nothing about. It is
        // given the clone, not the source, and the cast holds because the function is registered
        // for this code alone.
        ASSERT_TRUE(RegisterMapGroupClass<TestLayer>(kTestCode, QStringLiteral("TestLayer"),
                                                     [](CBaseGroup& clone, const MapDrawContext& ctx) {
                                                         for (D2DPoint& p : static_cast<TestLayer&>(clone).outline)
                                                             p = ctx.MapToPage(p);
                                                     }));
    }
    void TearDown() override
    {
        // Without this the next test's SetUp would fail, as a code that is already taken is
        // refused.
        UnregisterMapGroupType(kTestCode);
        zr::SetLanguage(m_language);
    }
    int m_language = 1;
};

TEST(GroupTypeTable, CodesAreUniqueAscendingAndNamed)
{
    const auto& table = ListedMapGroupTypes();
    ASSERT_EQ(table.size(), 33u);
    std::set<QString> names;
    // Strictly rising codes cannot repeat, so comparing neighbours proves order and uniqueness at
    // once. Names have no such order and go through a set, whose insert reports a duplicate.
    for (size_t i = 0; i < table.size(); ++i) {
        if (i > 0)
            EXPECT_LT(table[i - 1].code, table[i].code);
        EXPECT_TRUE(names.insert(QString::fromLatin1(table[i].className)).second) << table[i].className;
        EXPECT_TRUE(table[i].coordKind == kCoordPageUnits || table[i].coordKind == kCoordData);
    }
    struct Row {
        int code;
        const char* name;
        const char* tag;
    };
    // A sample of the table that includes its two special rows: codes 19 and 20 are listed with a
    // name but an empty archive tag.
    const Row rows[] = {
        {0, "CBaseGroup", "BaseGroup_2.0.3"}, {8, "CProfilePlot", "ProfilePlot_1.1.0"},
        {19, "CMapSurround", ""},             {20, "CMapBorderTable", ""},
        {22, "ZrGrid", "ZrGrid_1.2.0"},       {40, "CSectionPointContrast", "SectionContrast_1.0.3"},
        {51, "CSectionNull", "SectionNull_1.0.0"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MapGroupTypeName(r.code), QString::fromLatin1(r.name)) << r.code;
        EXPECT_EQ(MapGroupTypeArchiveTag(r.code), QString::fromLatin1(r.tag)) << r.code;
    }
    // These are gaps between listed codes, plus -1 and 52, the neighbours of the listed 0 and 51.
    for (int unassigned : {10, 15, 17, 26, 31, 42, 47, -1, 52})
        EXPECT_EQ(FindMapGroupTypeInfo(unassigned), nullptr) << unassigned;
}

TEST_F(GroupTypeRegistry, CodesMakeTheirClassesAndUnassignedOnesPlainGroups)
{
    struct Case {
        int code;
        bool registeredClass;
    };
    // Besides the gaps 10 and 17 there are a negative and a very large code, which a lookup that
    // used the code as an index could not survive.
    for (const Case c : {Case{kTestCode, true}, Case{0, false}, Case{10, false}, Case{17, false}, Case{-7, false},
                         Case{1 << 30, false}}) {
        QString message;
        std::unique_ptr<CBaseGroup> g = CreateGroupForType(c.code, &message);
        ASSERT_NE(g, nullptr) << c.code;
        EXPECT_TRUE(message.isEmpty()) << c.code;
        EXPECT_EQ(dynamic_cast<TestLayer*>(g.get()) != nullptr, c.registeredClass) << c.code;
        // A plain group made for an unassigned code gets type 0, not the code asked for: a request
        // for 10 comes back as 0.
        EXPECT_EQ(g->type, c.registeredClass ? kTestCode : 0) << c.code;
    }
}

// A listed class this build does not have must not be read as a plain group:
// its own fields would then be taken for the next group's record.
TEST_F(GroupTypeRegistry, ListedButMissingClassIsRefusedByName)
{
    // The rest of the test rests on a class that is listed but not registered. Once this build
    // registers it, the test stops here and needs another code.
    ASSERT_FALSE(IsMapGroupTypeRegistered(kGroupTypeMapTitle));
    QString message;
    EXPECT_EQ(CreateGroupForType(kGroupTypeMapTitle, &message), nullptr);
    EXPECT_TRUE(message.contains(QStringLiteral("CMapTitle"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("1"))) << message.toStdString();

    // The message string is reused without clearing. That the new class name appears in it shows
    // that the second refusal wrote its own text, now in the other language.
    zr::SetLanguage(2);
    EXPECT_EQ(CreateGroupForType(kGroupTypeSectionNull, &message), nullptr);
    EXPECT_TRUE(message.contains(QStringLiteral("CSectionNull"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("图层"))) << message.toStdString();
    EXPECT_EQ(CreateGroupForType(kGroupTypeSectionNull), nullptr); // no message asked for
}

TEST_F(GroupTypeRegistry, RegistrationsThatWouldMisleadAreRefused)
{
    QString message;
    // Already taken.
    EXPECT_FALSE(RegisterMapGroupClass<TestLayer>(kTestCode, QStringLiteral("TestLayer"), {}, &message));
    EXPECT_FALSE(message.isEmpty());
    // Cleared so that the text of the first refusal cannot satisfy the next check.
    message.clear();
    // A listed code belongs to the class the table names.
    EXPECT_FALSE(RegisterMapGroupClass<TestLayer>(kGroupTypeMapTitle, QStringLiteral("TestLayer"), {}, &message));
    // The message names the class that the table reserves the code for, not the one that was
    // offered.
    EXPECT_TRUE(message.contains(QStringLiteral("CMapTitle")));
    EXPECT_FALSE(IsMapGroupTypeRegistered(kGroupTypeMapTitle));
    // Without a factory or a copy.
    EXPECT_FALSE(RegisterMapGroupType(9002, QStringLiteral("X"), nullptr,
                                      [](CBaseGroup&, const CBaseGroup&) {}));
    EXPECT_FALSE(RegisterMapGroupType(9002, QStringLiteral("X"), [] { return std::make_unique<CBaseGroup>(); },
                                      nullptr));
    // Neither half of a registration may leave a trace: a factory without a copy could create
    // layers but not clone them.
    EXPECT_FALSE(IsMapGroupTypeRegistered(9002));
    // The built-in classes are there from the start and keep their codes.
    EXPECT_TRUE(IsMapGroupTypeRegistered(kGroupTypeBase));
    EXPECT_TRUE(IsMapGroupTypeRegistered(kGroupTypeGrid));
    // Class name and code agree with the table this time, so the refusal comes from the code being
    // taken already.
    EXPECT_FALSE(RegisterMapGroupType(kGroupTypeGrid, QStringLiteral("ZrGrid"),
                                      [] { return std::make_unique<CBaseGroup>(); },
                                      [](CBaseGroup&, const CBaseGroup&) {}));
}

TEST_F(GroupTypeRegistry, CloneIsDeepAndOfTheSourceClass)
{
    ZrBasemap page;
    auto source = std::make_unique<TestLayer>();
    // The page takes ownership below; the raw pointer stays usable because moving the unique_ptr
    // does not move the layer.
    TestLayer* src = source.get();
    src->name = QStringLiteral("layer");
    src->SetViewName(QStringLiteral("Base Map"));
    src->SetOpacity(128);
    src->values = {1.5, 2.5};
    src->outline = {{1, 2}, {3, 4}};
    src->label = QStringLiteral("标签");
    src->AddCurve(MakeCurve({{0, 0}, {1, 1}}));
    src->AddPoint(MakePoint(5, 5));
    page.AddGroup(std::move(source));
    // Taken once the layer is on the page and complete, so the same bytes serve for both
    // comparisons with the clone.
    const QByteArray before = ArchiveOf(*src);

    std::unique_ptr<CBaseGroup> clone = CloneGroup(src);
    auto* copy = dynamic_cast<TestLayer*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, kTestCode);
    EXPECT_EQ(copy->values, src->values);
    EXPECT_EQ(copy->label, src->label);
    EXPECT_EQ(copy->GetOwner(), &page); // the page pointer is the one thing shared
    EXPECT_EQ(copy->treeItem, nullptr);
    EXPECT_EQ(ArchiveOf(*copy), before);
    // Equal archives could also come from shared geometry. Different addresses for the curve and
    // for its part show that both levels were copied.
    EXPECT_NE(copy->GetCurve(0), src->GetCurve(0));
    EXPECT_NE(copy->GetCurve(0)->GetPart(0), src->GetCurve(0)->GetPart(0));

    // Changing or deleting the source leaves the clone as it was.
    src->GetCurve(0)->GetPart(0)->GetPoint(0)->x = 99;
    src->values.push_back(3);
    // RemoveGroup hands nothing back, unlike DetachGroup, so src is not used from here on. The
    // wait comes before the last comparison so that clearing has finished by then.
    EXPECT_TRUE(page.RemoveGroup(src));
    CBaseGroup::WaitForClearing();
    EXPECT_EQ(ArchiveOf(*copy), before);
    EXPECT_EQ(copy->values.size(), 2u);
}

// Cloning never fails for want of a registration: the result is exactly a CBaseGroup with type 0,
// and the base content comes along in full.
TEST(GroupTypeClone, UnregisteredCodeClonesIntoAPlainGroupWithEverything)
{
    EXPECT_EQ(CloneGroup(nullptr), nullptr);
    std::unique_ptr<CBaseGroup> source = MakeFilledGroup(QStringLiteral("odd"));
    source->type = 10; // unassigned
    source->SetCoordKind(kCoordPageUnits);
    source->drawOrder = 3;
    source->visible = false;
    source->movable = true;
    std::unique_ptr<CBaseGroup> clone = CloneGroup(source.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->type, 0);
    EXPECT_EQ(typeid(*clone), typeid(CBaseGroup));
    // The types are 10 and 0 here and the archives still match, so the type code is not part of
    // the bytes compared.
    EXPECT_EQ(ArchiveOf(*clone), ArchiveOf(*source));
    EXPECT_EQ(clone->GetPointCount(), 2);
    EXPECT_EQ(clone->GetAnnoteCount(), 2);
}

// A data layer copied onto a page: every position goes through the page's
// map transform, the extent stays ordered, the symbols take their page size.
TEST_F(GroupTypeRegistry, CloneToPageConvertsDataLayersToPageUnits)
{
    ZrBasemap page;
    // The map is 1000 units wide and high and the page area 10, hence the scale of 100. Map y
    // grows upward and page y downward, so the lowest map y lands on the largest page y, 13.
    page.SetMapDataRect(D2DBox(1000, 2000, 5000, 6000));
    page.SetPageRect(D2DBox(2, 12, 3, 13));
    page.SetScale(100, 100);

    auto layer = std::make_unique<TestLayer>();
    layer->name = QStringLiteral("data");
    layer->outline = {{1000, 5000}, {2000, 6000}};
    layer->AddPoint(MakePoint(1500, 5500, -3, 5.0f));
    layer->AddPoint(MakePoint(1100, 5900, 2, 8.0f));
    layer->AddCurve(MakeCurve({{1000, 5000}, {2000, 6000}}));
    layer->AddPolygon(MakePolygon({{1200, 5200}, {1400, 5200}, {1400, 5400}}));
    layer->AddAnnote(MakeAnnote(1300, 5700, QStringLiteral("a")));
    TestLayer* src = layer.get();
    page.AddGroup(std::move(layer));
    // Asked from the source while it is still in map units. The expected page extent is derived
    // from this value further down instead of being written out by hand.
    D2DBox extent;
    src->GetDataExtent(&extent);

    std::unique_ptr<CBaseGroup> clone = CloneGroupToPage(src);
    ASSERT_NE(clone, nullptr);
    auto* c = dynamic_cast<TestLayer*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCoordKind(), kCoordPageUnits);
    EXPECT_EQ(src->GetCoordKind(), kCoordData); // the source stays as it was

    // (x - 1000) / 100 + 2, 13 - (y - 5000) / 100
    auto near = [](const D2DPoint& p, double x, double y) { return std::abs(p.x - x) < 1e-12 && std::abs(p.y - y) < 1e-12; };
    EXPECT_TRUE(near(c->outline[0], 2, 13));
    EXPECT_TRUE(near(c->outline[1], 12, 3));
    const D2PointFeature* p0 = c->GetPoint(0);
    // The point (1500, 5500) gives x = 500 / 100 + 2 = 7 and y = 13 - 500 / 100 = 8.
    EXPECT_TRUE(near(D2DPoint(p0->x, p0->y), 7, 8));
    for (int i = 0; i < c->GetPointCount(); ++i) {
        EXPECT_TRUE(c->GetPoint(i)->pageUnits);
        // The sizes 5 and 8 give 0.25 and 0.4 page units, whatever half size the points had as map
        // data.
        EXPECT_FLOAT_EQ(c->GetPoint(i)->halfSize, c->GetPoint(i)->size / 20.0f);
    }
    EXPECT_TRUE(near(*c->GetCurve(0)->GetPart(0)->GetPoint(1), 12, 3));
    EXPECT_TRUE(c->GetCurve(0)->pageUnits);
    EXPECT_TRUE(near(*c->GetPolygon(0)->GetPart(0)->GetPoint(2), 6, 9));
    EXPECT_TRUE(c->GetPolygon(0)->pageUnits);
    EXPECT_TRUE(near(D2DPoint(c->GetAnnote(0)->x, c->GetAnnote(0)->y), 5, 6));
    EXPECT_TRUE(c->GetAnnote(0)->pageUnits);
    // The boxes were left to be measured again, in page units.
    EXPECT_TRUE(c->GetAnnote(0)->CachedBoundRect().IsEmpty());

    const D2DBox& e = c->CachedDataExtent();
    EXPECT_LT(e.xmin, e.xmax);
    EXPECT_LT(e.ymin, e.ymax);
    EXPECT_NEAR(e.xmin, (extent.xmin - 1000) / 100 + 2, 1e-12);
    // Because y is turned over, the lower page limit comes from the upper map limit. Converting
    // the corners without swapping them would leave ymin above ymax, which the order checks above
    // catch.
    EXPECT_NEAR(e.ymin, 13 - (extent.ymax - 5000) / 100, 1e-12);
    EXPECT_NEAR(e.ymax, 13 - (extent.ymin - 5000) / 100, 1e-12);

    // Source untouched.
    EXPECT_DOUBLE_EQ(src->outline[1].x, 2000);
    EXPECT_FALSE(src->GetPoint(0)->pageUnits);
}

// Covers the two cases in which no conversion happens: a layer already in page units is cloned as
// it is, and a layer without a page yields no clone at all, since the page supplies the transform.
TEST_F(GroupTypeRegistry, CloneToPageLeavesPageLayersAndNeedsAPage)
{
    ZrBasemap page;
    page.SetMapDataRect(D2DBox(0, 100, 0, 100));
    page.SetPageRect(D2DBox(0, 10, 0, 10));
    page.SetScale(10, 10);
    auto layer = std::make_unique<TestLayer>();
    layer->name = QStringLiteral("frame");
    layer->SetCoordKind(kCoordPageUnits);
    // With this page x = 50 would become 50 / 10 + 0 = 5 if it were converted by mistake, so the
    // 50 checked below tells the two apart.
    layer->outline = {{50, 50}};
    layer->AddPoint(MakePoint(50, 50));
    TestLayer* src = layer.get();

    EXPECT_EQ(CloneGroupToPage(nullptr), nullptr);
    EXPECT_EQ(CloneGroupToPage(src), nullptr); // not on a page yet

    page.AddGroup(std::move(layer));
    std::unique_ptr<CBaseGroup> clone = CloneGroupToPage(src);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetCoordKind(), kCoordPageUnits);
    EXPECT_EQ(ArchiveOf(*clone), ArchiveOf(*src));
    EXPECT_DOUBLE_EQ(static_cast<TestLayer&>(*clone).outline[0].x, 50); // not converted

    // A layer taken off its page is no longer on one.
    std::unique_ptr<CBaseGroup> detached = page.DetachGroup(src);
    // The test clears the owner itself, so the null result that follows depends only on the
    // missing page pointer.
    detached->SetOwner(nullptr);
    EXPECT_EQ(CloneGroupToPage(detached.get()), nullptr);
}

// The grid layer is one of the classes this build registers.
TEST(GroupTypeGrid, GridCloneOwnsItsImageAndItsOutlineGoesToThePage)
{
    // Here x goes to x / 10 + 1 and y to 11 - y / 10, which gives the values expected at the end.
    ZrBasemap page;
    page.SetMapDataRect(D2DBox(0, 100, 0, 100));
    page.SetPageRect(D2DBox(1, 11, 1, 11));
    page.SetScale(10, 10);

    // Three columns by two rows need exactly the six values passed in, and cells of 10 make the 30
    // by 20 extent that is set on the grid below.
    CGrdData data;
    data.SetCols(3);
    data.SetRows(2);
    data.SetXCellSize(10.0);
    data.SetYCellSize(10.0);
    ASSERT_TRUE(data.SetGrdData(std::vector<double>{1, 2, 3, 4, 5, 6}));
    auto image = std::make_unique<CmImage>();
    image->SetGrid(std::move(data));

    // Made through the registry rather than with new, which also shows that the grid's factory is
    // in place. The static_cast below relies on this dynamic_cast having been asserted.
    std::unique_ptr<CBaseGroup> made = CreateGroupForType(kGroupTypeGrid);
    ASSERT_NE(dynamic_cast<ZrGrid*>(made.get()), nullptr);
    auto* grid = static_cast<ZrGrid*>(made.get());
    grid->name = QStringLiteral("grid");
    grid->SetImage(std::move(image));
    grid->SetGridPath(QStringLiteral("/nowhere/g.grd"));
    grid->Outline() = {{0, 0}, {100, 0}, {100, 100}};
    grid->SetDataExtent(D2DBox(0, 30, 0, 20));
    page.AddGroup(std::move(made));

    std::unique_ptr<CBaseGroup> clone = CloneGroup(grid);
    auto* copy = dynamic_cast<ZrGrid*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, kGroupTypeGrid);
    ASSERT_NE(copy->GetImage(), nullptr);
    // Two layers holding the same image would pull it away from each other when one is deleted, so
    // the clone needs an object of its own.
    EXPECT_NE(copy->GetImage(), grid->GetImage());
    EXPECT_EQ(copy->GetGridPath(), grid->GetGridPath());

    std::unique_ptr<CBaseGroup> onPage = CloneGroupToPage(grid);
    auto* paged = dynamic_cast<ZrGrid*>(onPage.get());
    ASSERT_NE(paged, nullptr);
    EXPECT_EQ(paged->GetCoordKind(), kCoordPageUnits);
    ASSERT_EQ(paged->Outline().size(), 3u);
    // The corner (100, 0) goes to 100 / 10 + 1 = 11 and 11 - 0 = 11, and (100, 100) has y = 11 -
    // 10 = 1.
    EXPECT_DOUBLE_EQ(paged->Outline()[1].x, 11);
    EXPECT_DOUBLE_EQ(paged->Outline()[1].y, 11);
    EXPECT_DOUBLE_EQ(paged->Outline()[2].y, 1);
    const D2DBox e = paged->GetDataExtent();
    EXPECT_DOUBLE_EQ(e.xmin, 1);
    EXPECT_DOUBLE_EQ(e.xmax, 4);
    // The map limits 0 and 20 change places: 11 - 20 / 10 = 9 becomes the minimum and 11 - 0 = 11
    // the maximum.
    EXPECT_DOUBLE_EQ(e.ymin, 9);
    EXPECT_DOUBLE_EQ(e.ymax, 11);

    // The source gone, the clone's image is still its own and whole.
    ASSERT_TRUE(page.RemoveGroup(grid));
    CBaseGroup::WaitForClearing();
    EXPECT_EQ(copy->GetImage()->IsGrdImg(), 1);
    EXPECT_EQ(copy->GetImage()->GetGrdData().GetCols(), 3);
}

} // namespace group_type_test
} // namespace zr::model
