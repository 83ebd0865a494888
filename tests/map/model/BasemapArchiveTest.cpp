/*
 * Stores map pages into byte arrays through CArchive and loads them back, judging the result by
 * comparing stored bytes as well as single fields. A filled page goes through StorePage, and its
 * bytes, whole, cut short or altered, go through LoadInto, which hands an archive exception back
 * as a value. Storing a page before and after a refused load shows whether the load left traces.
 * Records in older layouts are written by hand, value by value, so their order must match what the
 * reader expects for that version. Tests with a layer tree also check that the tree and the
 * selection follow the loaded groups.
 */
#include "BasemapTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MaskPolygons.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrLayerTree.h"
#include "platform/archive/CArchive.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace zr::model;
using namespace zr::model::test;

namespace basemap_archive_tests {

// The page is taken by non-const reference because the same Serialize call stores or loads,
// depending on the archive's mode.
QByteArray StorePage(ZrBasemap& page)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first so that it outlives both the
    // buffer and the archive on top of it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    page.Serialize(ar);
    return bytes;
}

// Loads bytes into page through Serialize; the exception, if any, is returned.
std::optional<CArchiveException> LoadInto(ZrBasemap& page, QByteArray bytes, qint64* left = nullptr)
{
    // bytes came in by value, so the buffer works on this function's own copy and the caller can
    // load the same array again.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        page.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e;
    }
    // Reached only when no exception was caught. After a failure the caller's variable keeps its
    // old value, which is why callers start it at -1 rather than 0.
    if (left)
        *left = ar.BytesLeft();
    return std::nullopt;
}

// Points are added in the order given, and the caller owns the result until it passes it on to
// AddPart.
std::unique_ptr<D2Polyline> Line(std::initializer_list<D2DPoint> points)
{
    auto line = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : points)
        line->AddPoint(p.x, p.y);
    return line;
}

// A group holding one feature of every kind, optionally with a mask.
std::unique_ptr<CBaseGroup> FullGroup(const QString& name, const QString& view, double shift, bool mask)
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    g->SetViewName(view);
    g->SetOpacity(200);
    auto point = std::make_unique<D2PointFeature>();
    // shift makes the groups of one page differ: with 7 the point lies at x = 107, with 0 at x =
    // 100. A reader that mixed up two groups would then change the stored bytes.
    point->SetPoint(100 + shift, 200);
    point->symbolCode = -3;
    point->fillColor = 0x00FF00;
    g->AddPoint(std::move(point));
    auto curve = std::make_unique<D2CurveFeature>();
    // Two parts with different point counts, three and two, so both the part count and the count
    // inside a part have to be read correctly.
    curve->AddPart(Line({{0, 0}, {10 + shift, 5}, {20, -3}}));
    curve->AddPart(Line({{1, 1}, {2, 2}}));
    curve->color = 0x0000FF;
    g->AddCurve(std::move(curve));
    auto polygon = std::make_unique<D2PolygonFeature>();
    // A square with a triangle inside it as the second part.
    polygon->AddPart(Line({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    polygon->AddPart(Line({{1, 1}, {2, 1}, {2, 2}}));
    g->AddPolygon(std::move(polygon));
    auto annote = std::make_unique<D2AnnoteFeature>();
    annote->x = 3 + shift;
    annote->y = 4;
    // The text mixes Chinese characters with ASCII, so a conversion to a single-byte Latin
    // encoding on the way would lose part of it.
    annote->SetText(QStringLiteral("测线 12 / Line 12"));
    g->AddAnnote(std::move(annote));
    // Without a mask the group's mask pointer stays null, and the round trip test expects null
    // again after loading.
    if (mask) {
        auto m = std::make_unique<MaskPolygons>();
        m->SetMode(MaskPolygons::kHideInside);
        m->polygons.push_back({{0, 0}, {50, 0}, {50, 50}});
        g->SetMask(std::move(m));
    }
    return g;
}

// A page with every field set and groups of every feature kind.
void FillPage(ZrBasemap& page)
{
    page.SetRangeNeedsTransform(1);
    page.SetDataRange(D2DBox(117, 118, 30, 31));
    page.SetMapDataRect(D2DBox(5000, 15000, 20000, 30000));
    page.SetPageRect(D2DBox(2, 12, 3, 13));
    page.SetCachedFullExtent(D2DBox(-1, 40, -2, 50));
    page.SetPaperSize(ZrPaperSize{"A4", 21.0, 29.7});
    ZrTemplate t;
    t.name = "Standard";
    t.Rotation = 1;
    t.paperName = "A4";
    // The margins, frame size and data extension all have different values. If the reader swapped
    // two of them, storing the loaded page would give different bytes.
    t.in_Top = 1.25;
    t.in_Bottom = 1.5;
    t.in_Left = 1.75;
    t.in_Right = 2;
    t.out_Top = 0.5;
    t.out_Bottom = 0.6;
    t.out_Left = 0.7;
    t.out_Right = 0.8;
    t.frameSize = 0.3;
    t.DataExtend = 0.9;
    page.SetTemplate(t);
    page.SetUnitName("m");
    page.SetCoordinateSystem("Xian 1980 / GK zone 20", "+proj=tmerc +lon_0=117 +k=1 +x_0=20500000");
    page.SetScale(1000, 1000);
    // Set after SetScale, because changing the scale also rescales an existing denominator.
    page.SetScaleDenominator(100000);
    page.SetCurrentGroup("Contour", -1);
    page.GetDrawContext()->SetZoom(2.5);
    page.GetDrawContext()->GetDeviceOrigin() = QPoint(-120, 345);
    // Adding order gives the draw orders: Contour 0, Title 1, Grid 2 and, further down, Magnetics
    // 3. By key Title would come last, so the two orders can be told apart.
    page.AddGroup(FullGroup("Contour", "Data", 0, true));
    page.AddGroup(FullGroup("Title", "Base Map", 7, false));
    page.AddGroup(FullGroup("Grid", "Data", 3, true));
    // A grid layer: its own record after the group part, its file kept
    // relative to the map's folder.
    page.SetFilePath("/surveys/north/maps/North.map");
    auto grid = std::make_unique<ZrGrid>();
    grid->name = "Magnetics";
    grid->SetGridPath("/surveys/north/grids/mag.grd");
    grid->Outline() = {{0, 0}, {100, 0}, {100, 80}};
    page.AddGroup(std::move(grid));
    // One view is shown and one hidden, and the movable flags are set the other way round, so a
    // reader that exchanged the two flag sets would be noticed.
    page.ViewVisible("Data") = true;
    page.ViewVisible("Base Map") = false;
    page.SetViewMovable("Base Map", true);
    page.SetViewMovable("Data", false);
}

// Four doubles without a count or tag. The page rectangle 5, 6, 7, 8 is later expected back with
// xmin 5 and ymax 8.
void PutBox(CArchive& ar, double a, double b, double c, double d) { ar << a << b << c << d; }

// A page record in an older layout with no groups; what each version holds
// is gated as the reader expects.
QByteArray LegacyPage(const QString& version, int v)
{
    // v is the version as one number, major * 10000 + minor * 100 + patch, so 1.2.0 goes with
    // 10200. The caller passes both forms and they must agree, since the text goes into the tag
    // while v chooses the fields written here.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << QStringLiteral("Basemap_") + version;
    // A flag set is a count followed by pairs of view name and bool. The visible flags come first,
    // then the movable ones.
    ar << std::int32_t(1) << QStringLiteral("Data") << true;
    ar << std::int32_t(1) << QStringLiteral("Data") << false;
    // Layout 1.0.0 has no such number, and the test expects the page to report 0 for it.
    if (v > 10000)
        ar << std::int32_t(1);
    PutBox(ar, 1, 2, 3, 4);
    PutBox(ar, 10, 20, 30, 40);
    PutBox(ar, 5, 6, 7, 8); // page rectangle: replaced for the oldest layout
    PutBox(ar, 0, 1, 0, 1);
    if (v < 10400) {
        // The old layout holds the paper size as floats. 29.5 is exact in binary, so it can be
        // compared with == after widening to double; 29.7f would not equal 29.7.
        ar << QStringLiteral("A4") << std::int32_t(7) << std::int32_t(8) << 21.0f << 29.5f;
        ar << std::uint8_t(1) << std::int32_t(9) << std::int32_t(0);
        // in_Bottom, outer, in_Left, in_Right, in_Top
        ar << 2.0f << 1.0f << 1.5f << 0.5f << 3.0f;
        ar << QStringLiteral("A4 paper") << QStringLiteral("Old template");
        ar << std::int32_t(1) << std::int32_t(2) << std::int32_t(3);
    } else {
        ar << QStringLiteral("A3") << 29.7 << 42.0;
        ar << QStringLiteral("New template") << std::int32_t(0) << QStringLiteral("A3");
        // Ten doubles follow the paper name. The last two, 0.25 and 0.75, come back as frameSize
        // and DataExtend.
        for (double d : {1.0, 2.0, 3.0, 4.0, 0.5, 0.6, 0.7, 0.8, 0.25, 0.75})
            ar << d;
    }
    ar << QStringLiteral("m") << QStringLiteral("GK");
    // The projection text is present from 1.3.0 on; 1.2.0, with v equal to 10200, is still without
    // it.
    if (v > 10200)
        ar << QStringLiteral("+proj=tmerc");
    ar << 500.0 << 500.0 << 50000.0;
    ar << QStringLiteral("Grid");
    ar << 1.5 << std::int32_t(11) << std::int32_t(-22);
    // Layouts before 1.5.0 carry named masks at this point. The reader has to consume both, or it
    // would take mask bytes for the group count that follows.
    if (v < 10500) {
        ar << std::int32_t(2);
        for (int i = 0; i < 2; ++i) {
            ar << QStringLiteral("mask %1").arg(i);
            MaskPolygons mask;
            mask.polygons.push_back({{0, 0}, {1, 0}, {1, 1}});
            mask.Serialize(ar);
        }
    }
    ar << std::int32_t(0);
    return bytes;
}

} // namespace basemap_archive_tests
using namespace basemap_archive_tests;

TEST(BasemapArchive, RoundTripIsByteForByteAndKeepsEveryField)
{
    ZrBasemap page;
    FillPage(page);
    const QByteArray first = StorePage(page);

    ZrBasemap loaded;
    // The grid's file is stored relative to the map's folder, so the loading page needs the same
    // map path beforehand to arrive at the same full grid path.
    loaded.SetFilePath(page.GetFilePath());
    qint64 left = -1;
    ASSERT_FALSE(LoadInto(loaded, first, &left).has_value());
    EXPECT_EQ(left, 0);
    // Storing the loaded page again covers the stored fields that have no check of their own
    // below.
    EXPECT_EQ(StorePage(loaded), first);

    EXPECT_EQ(loaded.GetDrawContext()->GetZoom(), 2.5);
    EXPECT_EQ(loaded.GetDrawContext()->GetDeviceOrigin(), QPoint(-120, 345));
    EXPECT_EQ(loaded.GetRangeNeedsTransform(), 1);
    EXPECT_EQ(loaded.GetTemplate()->Rotation, 1);
    EXPECT_EQ(loaded.GetTemplate()->DataExtend, 0.9);
    EXPECT_EQ(loaded.GetPaperSize()->Height, 29.7);
    EXPECT_EQ(loaded.GetUnitName(), "m");
    EXPECT_EQ(loaded.GetProj4String(), page.GetProj4String());
    EXPECT_EQ(loaded.GetScaleDenominator(), 100000);
    EXPECT_EQ(loaded.GetCurrentGroupName(), "Contour");
    EXPECT_EQ(loaded.ViewVisibleFlags(), page.ViewVisibleFlags());
    EXPECT_EQ(loaded.ViewMovableFlags(), page.ViewMovableFlags());
    ASSERT_EQ(loaded.GetGroupCount(), 4);
    // The cast succeeds only if the reader made a real ZrGrid for this record and not a plain
    // group.
    auto* magnetics = dynamic_cast<ZrGrid*>(loaded.FindGroup("Magnetics"));
    ASSERT_NE(magnetics, nullptr);
    EXPECT_EQ(magnetics->GetGridPath(), "/surveys/north/grids/mag.grd");
    EXPECT_EQ(magnetics->Outline().size(), 3u);
    CBaseGroup* grid = loaded.FindGroup("Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetOwner(), &loaded);
    // Grid was the third group added, so its order is 2 although it is second by key.
    EXPECT_EQ(grid->drawOrder, 2);
    EXPECT_EQ(grid->GetPointCount(), 1);
    EXPECT_EQ(grid->GetCurveCount(), 1);
    EXPECT_EQ(grid->GetPolygonCount(), 1);
    EXPECT_EQ(grid->GetAnnoteCount(), 1);
    EXPECT_EQ(grid->GetAnnote(0)->GetText(), QStringLiteral("测线 12 / Line 12"));
    ASSERT_NE(grid->GetMask(), nullptr);
    EXPECT_EQ(grid->GetMask()->GetMode(), MaskPolygons::kHideInside);
    EXPECT_EQ(loaded.FindGroup("Title")->GetMask(), nullptr);
    EXPECT_EQ(loaded.FindGroup("Title")->GetViewName(), "Base Map");
    // The view keeps pointing at the page's own fields.
    EXPECT_EQ(loaded.GetDrawContext()->GetPageRect(), loaded.GetPageRect());

    // The same through the reader that makes a new page.
    QByteArray copy = first;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // Load makes the page itself and takes the map path as an argument, since there is no page yet
    // on which to set it.
    std::unique_ptr<ZrBasemap> made = ZrBasemap::Load(ar, page.GetFilePath());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(StorePage(*made), first);
    EXPECT_EQ(made->FindGroup("Grid")->GetOwner(), made.get());
}

TEST(BasemapArchive, GroupsAreWrittenInDrawOrderWhateverTheKeys)
{
    DrawLog log;
    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    page.AddGroup(FullGroup("Grid", "Data", 0, false));
    page.AddGroup(FullGroup("Contour", "Data", 0, false));
    const QByteArray bytes = StorePage(page);
    // A short string is stored as one length byte and its characters, so searching for byte 4 and
    // "Grid" avoids hits inside longer names.
    const qsizetype grid = bytes.indexOf(QByteArray("\x04Grid", 5));
    // The literal is split because a hex escape takes in all hex digits that follow: in
    // "\x07Contour" the C would become part of the number.
    const qsizetype contour = bytes.indexOf(QByteArray("\x07" "Contour", 8));
    ASSERT_GE(grid, 0);
    ASSERT_GE(contour, 0);
    EXPECT_LT(grid, contour);

    // Orders with gaps and repeats (groups removed without a tree) still
    // write every group once.
    ZrBasemap loose;
    loose.AddGroup(FullGroup("a", "Data", 0, false))->drawOrder = 5;
    loose.AddGroup(FullGroup("b", "Data", 0, false))->drawOrder = 5;
    loose.AddGroup(FullGroup("c", "Data", 0, false))->drawOrder = 9;
    ZrBasemap back;
    ASSERT_FALSE(LoadInto(back, StorePage(loose)).has_value());
    EXPECT_EQ(back.GetGroupCount(), 3);
}

TEST(BasemapArchive, EmptyPageEndsWithZeroGroups)
{
    ZrBasemap page;
    const QByteArray bytes = StorePage(page);
    // The record ends with the group count, a 32-bit zero here.
    EXPECT_EQ(bytes.right(4), QByteArray(4, '\0'));
    ZrBasemap back;
    qint64 left = -1;
    ASSERT_FALSE(LoadInto(back, bytes, &left).has_value());
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back.GetGroupCount(), 0);
}

TEST(BasemapArchive, OlderLayoutsAreReadWithTheirGates)
{
    // proj4 and flag are what the page must report after loading: the written value where the
    // layout has the field, otherwise empty or 0. oldPaper marks the layouts before 1.4.0, with
    // their different paper and template block.
    struct Case {
        const char* version;
        int v;
        int flag;
        const char* proj4;
        bool oldPaper;
    } cases[] = {
        {"1.0.0", 10000, 0, "", true},
        {"1.2.0", 10200, 1, "", true},
        {"1.3.0", 10300, 1, "+proj=tmerc", true},
        {"1.4.0", 10400, 1, "+proj=tmerc", false},
        {"1.5.0", 10500, 1, "+proj=tmerc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ZrBasemap page;
        qint64 left = -1;
        const auto error = LoadInto(page, LegacyPage(c.version, c.v), &left);
        ASSERT_FALSE(error.has_value()) << error->m_detail.toStdString();
        EXPECT_EQ(left, 0); // every byte of the layout was read, no more
        EXPECT_EQ(page.GetRangeNeedsTransform(), c.flag);
        EXPECT_EQ(page.GetProj4String(), c.proj4);
        EXPECT_EQ(page.GetCurrentGroupName(), "Grid");
        EXPECT_EQ(page.GetDrawContext()->GetZoom(), 1.5);
        EXPECT_EQ(page.GetDrawContext()->GetDeviceOrigin(), QPoint(11, -22));
        EXPECT_EQ(page.GetScaleDenominator(), 50000);
        const ZrTemplate& t = *page.GetTemplate();
        const D2DBox& r = *page.GetPageRect();
        if (c.oldPaper) {
            EXPECT_EQ(page.GetPaperSize()->Media, "A4");
            EXPECT_EQ(page.GetPaperSize()->Height, 29.5);
            EXPECT_EQ(t.name, "Old template");
            EXPECT_EQ(t.paperName, "A4 paper");
            // The old record holds neither a frame size nor a data extension, so 0.2 and 1.0 are
            // supplied by the reader. The single outer margin of 1 is spread over all four sides.
            EXPECT_EQ(t.frameSize, 0.2);
            EXPECT_EQ(t.DataExtend, 1.0);
            EXPECT_EQ(t.out_Top, 1.0);
            EXPECT_EQ(t.out_Bottom, 1.0);
            EXPECT_EQ(t.out_Left, 1.0);
            EXPECT_EQ(t.out_Right, 1.0);
            EXPECT_EQ(t.in_Bottom, 2.0);
            EXPECT_EQ(t.in_Top, 3.0);
            // Computed from the paper and margins, not the stored rectangle.
            EXPECT_NEAR(r.xmin, 1 + 0.2 + 1.5, 1e-6);
            // 21 wide, less the outer margin 1, the frame 0.2 and the inner right margin 0.5,
            // gives 19.3.
            EXPECT_NEAR(r.xmax, 21 - 1 - 0.2 - 0.5, 1e-6);
            // ymin is built from the top margin, because page y runs downward: 1 + 0.2 + 3 = 4.2.
            EXPECT_NEAR(r.ymin, 1 + 0.2 + 3, 1e-6);
            EXPECT_NEAR(r.ymax, 29.5 - 1 - 0.2 - 2, 1e-6);
        } else {
            EXPECT_EQ(page.GetPaperSize()->Media, "A3");
            EXPECT_EQ(t.name, "New template");
            EXPECT_EQ(t.frameSize, 0.25);
            EXPECT_EQ(t.DataExtend, 0.75);
            EXPECT_EQ(r.xmin, 5);
            EXPECT_EQ(r.ymax, 8);
        }
    }
}

TEST(BasemapArchive, ForeignOrNewerTagsAreRefusedAndChangeNothing)
{
    // Letter case and leading zeros in the tag do not matter. A version above 1.5.0 is refused
    // even if just the last number is higher, and so is another prefix, whatever its version.
    struct Case {
        const char* tag;
        bool accepted;
    } cases[] = {
        {"BASEMAP_1.5.0", true},
        {"basemap_01.05.00", true},
        {"Basemap_1.5.1", false},
        {"Basemap_2.0.0", false},
        {"Map_1.5.0", false},
        {"Basemap", false},
        {"SecBasemap_1.1.5", false},
    };
    ZrBasemap source;
    const QByteArray valid = StorePage(source);
    // The tag's length byte plus its characters. The cast keeps a length above 127 from turning
    // negative where char is signed.
    const qsizetype tagLength = 1 + static_cast<unsigned char>(valid[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QByteArray bytes;
        bytes.append(char(qstrlen(c.tag)));
        bytes.append(c.tag);
        // All that follows the tag is a valid page, so acceptance depends on the tag alone.
        bytes.append(valid.mid(tagLength));
        ZrBasemap page;
        FillPage(page);
        const QByteArray before = StorePage(page);
        const auto error = LoadInto(page, bytes);
        EXPECT_EQ(!error.has_value(), c.accepted);
        if (error) {
            EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
            EXPECT_EQ(StorePage(page), before);
        }
    }
}

TEST(BasemapArchive, TypeCodesWithoutAClassFailNamingTheTypeOthersReadAsPlainGroups)
{
    // The type is overwritten after the group has joined the page, so the record carries the
    // foreign code followed by the data of a plain group.
    auto pageWithType = [](int code) {
        ZrBasemap page;
        page.AddGroup(FullGroup("Plain", "Data", 0, false));
        page.AddGroup(FullGroup("Odd", "Data", 1, true))->type = code;
        return StorePage(page);
    };

    // An unassigned code stands for a plain group.
    ZrBasemap plain;
    ASSERT_FALSE(LoadInto(plain, pageWithType(10)).has_value());
    ASSERT_NE(plain.FindGroup("Odd"), nullptr);
    // The code is not kept: the group comes back as type 0 with its features intact.
    EXPECT_EQ(plain.FindGroup("Odd")->type, 0);
    EXPECT_EQ(plain.FindGroup("Odd")->GetCurveCount(), 1);

    // A scale bar this build cannot read: refused by name, the page as it was.
    ZrBasemap page;
    FillPage(page);
    const QByteArray before = StorePage(page);
    const auto error = LoadInto(page, pageWithType(6));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
    EXPECT_TRUE(error->m_detail.contains("CMapScaleBar")) << error->m_detail.toStdString();
    EXPECT_EQ(StorePage(page), before);
    // The refused record's groups have not reached the page, nor have they replaced those already
    // there.
    EXPECT_EQ(page.FindGroup("Odd"), nullptr);
}

TEST(BasemapArchive, EveryTruncationFailsCleanlyAndLeavesThePageAlone)
{
    ZrBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);

    ZrBasemap page;
    page.AddGroup(FullGroup("Keep", "Data", 0, false));
    ZrMemoryLayerTree tree;
    page.SetLayerTree(&tree);
    // Keep was added before the page had a tree, so its items have to be built here.
    page.RebuildLayerTree(false);
    const QByteArray before = StorePage(page);
    // Each prefix, from no bytes to one byte short, is loaded into the same page, so leftovers of
    // any failed load would show in the comparison after the loop.
    for (qsizetype n = 0; n < full.size(); ++n) {
        const auto error = LoadInto(page, full.left(n));
        ASSERT_TRUE(error.has_value()) << n;
    }
    EXPECT_EQ(StorePage(page), before);
    // The view item and the item of Keep.
    EXPECT_EQ(tree.ItemCount(), 2);
    EXPECT_EQ(tree.GetItemGroup(tree.GetChildItem(tree.GetRootItem())), page.FindGroup("Keep"));
}

TEST(BasemapArchive, CountsBeyondTheDataAreRefusedBeforeAllocating)
{
    ZrBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);
    const qsizetype tagLength = 1 + static_cast<unsigned char>(full[0]);
    // The first count after the tag is the number of view visible flags.
    for (std::int32_t count : {0x7FFFFFFF, -1, 1000}) {
        QByteArray bytes = full;
        // data() detaches the copy from full, so the original bytes stay intact for the next
        // count.
        std::memcpy(bytes.data() + tagLength, &count, 4);
        ZrBasemap page;
        const auto error = LoadInto(page, bytes);
        ASSERT_TRUE(error.has_value()) << count;
        EXPECT_EQ(page.ViewVisibleFlags().size(), 0u);
    }
}

TEST(BasemapArchive, CancelOnTheProgressDisplayFailsTheLoad)
{
    ZrBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);
    for (int cancelAt : {1, 2, 4}) {
        SCOPED_TRACE(cancelAt);
        RecordingSink sink;
        sink.cancelAtStep = cancelAt;
        // Declared after the sink and therefore destroyed before it, at the end of each turn of
        // the loop.
        SinkInstaller installer(&sink);
        ZrBasemap page;
        const auto error = LoadInto(page, full);
        ASSERT_TRUE(error.has_value());
        // A cancelled load reports the same cause as an unsupported tag, so m_cause alone does not
        // tell the two apart.
        EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
        EXPECT_EQ(page.GetGroupCount(), 0);
    }
}

TEST(BasemapArchive, LoadingWithATreeRebuildsItForTheNewGroups)
{
    ZrBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);

    ZrMemoryLayerTree tree;
    ZrBasemap page;
    page.SetLayerTree(&tree);
    page.AddGroup(FullGroup("Old", "Data", 0, false));
    // Loading replaces the groups, so a selection that was kept would point to a destroyed object.
    page.SetSelectedGroup(page.FindGroup("Old"));
    ASSERT_FALSE(LoadInto(page, full).has_value());
    EXPECT_EQ(page.GetSelectedGroup(), nullptr);
    EXPECT_EQ(page.FindGroup("Old"), nullptr);
    QStringList items;
    for (ZrTreeItem v = tree.GetRootItem(); v; v = tree.GetNextSiblingItem(v))
        for (ZrTreeItem c = tree.GetChildItem(v); c; c = tree.GetNextSiblingItem(c)) {
            items << tree.GetItemText(c);
            EXPECT_EQ(tree.GetItemGroup(c), page.FindGroup(tree.GetItemText(c)));
        }
    // Title stands in the Base Map view, which comes before Data. The others follow by their draw
    // orders 0, 2 and 3.
    EXPECT_EQ(items, QStringList({"Title", "Contour", "Grid", "Magnetics"}));
    // The base map view was stored hidden.
    EXPECT_FALSE(tree.GetCheck(tree.GetRootItem()));
}
