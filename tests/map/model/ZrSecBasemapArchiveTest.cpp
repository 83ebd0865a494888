/*
 * Exercises how a ZrSecBasemap is written to and read from a CArchive, entirely in memory.
 * FillPage or a few hand-built views and groups give a page, StorePage turns it into bytes, and
 * LoadInto reads bytes into another page and hands back the archive exception if one was thrown.
 * Most checks compare bytes: a good load must store again to the same record, and a refused load
 * must leave the target page as it was. LegacyPage writes older records by hand, field by field,
 * because Serialize is used here only to write the current layout. The tests also cover damaged
 * input, the layer tree, the undo history and files on disk.
 */
#include "BasemapTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

using namespace zr::model;
using namespace zr::model::test;

namespace sec_archive_tests {

// Stores whatever the page holds without checking it, which lets the tests below produce records
// with looping views or odd group types for the loader to refuse.
QByteArray StorePage(ZrSecBasemap& page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    page.Serialize(ar);
    return bytes;
}

// Loads bytes into page through Serialize; the exception, if any, is returned.
std::optional<CArchiveException> LoadInto(ZrSecBasemap& page, QByteArray bytes, qint64* left = nullptr)
{
    // QBuffer needs a modifiable QByteArray that outlives it, hence the by-value parameter: the
    // caller's bytes stay untouched and can be loaded again.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // Only CArchiveException is turned into a return value. Any other exception type leaves this
    // function and fails the test that called it.
    try {
        page.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e;
    }
    // Written only after a complete load, so a caller that starts with -1 can tell "nothing left
    // over" (0) from "never got this far".
    if (left)
        *left = ar.BytesLeft();
    return std::nullopt;
}

// Builds a view record for AddViews. A parent of -1 marks a top-level view, and fields not set
// here keep the defaults of ParentName.
ParentName View(const QString& name, int id, int parent, const D2DBox& rect, int kind, int order)
{
    ParentName v;
    v.strName = name;
    v.nId = id;
    v.nParentId = parent;
    v.rcView = rect;
    v.nKind = kind;
    v.nOrder = order;
    // Section views take their own tree image; for the other kinds the image number is simply the
    // kind number.
    v.nImage = kind == kViewKindSection ? kSecTreeImageSection : kind;
    return v;
}

// Builds a group with one two-point curve and one point. The shift moves the coordinates so that
// groups of the same name still differ in content: shift 1 gives the line (2,2) to (5,8) and the
// point (3,5).
std::unique_ptr<CBaseGroup> LineGroup(const QString& name, double shift)
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    g->SetCoordKind(kCoordPageUnits);
    auto curve = std::make_unique<D2CurveFeature>();
    auto line = std::make_unique<D2Polyline>();
    line->AddPoint(1 + shift, 2);
    line->AddPoint(5, 7 + shift);
    curve->AddPart(std::move(line));
    g->AddCurve(std::move(curve));
    auto point = std::make_unique<D2PointFeature>();
    point->SetPoint(3, 4 + shift);
    g->AddPoint(std::move(point));
    return g;
}

// A page with views of every kind: a main view with inner margins, a
// hidden unframed item view, a movable plan view with scale and data range,
// a coaxial section group in grid layout holding two sections (one in each
// of the other layout modes), and a group of every class the model
// registers in several views.
void FillPage(ZrSecBasemap& page)
{
    ParentName main = View("Line1", 1, -1, D2DBox(2, 27.7, 2, 19), kViewKindMain, 0);
    // The box is used here as four margins, not as a rectangle: left 0.5, right 0.75, up 0.25,
    // down 1.25. The four values differ so that a swapped pair shows up when the page is read
    // back.
    main.SetInnerFrame(D2DBox(0.5, 0.75, 0.25, 1.25));
    main.clrFrame = 0x939393;
    ParentName legend = View("Legend", 2, -1, D2DBox(20, 27, 15, 19), kViewKindItem, 1);
    legend.bVisible = false;
    legend.bShowFrame = false;
    ParentName plan = View("Map", 3, -1, D2DBox(2, 12, 2, 10), kViewKindPlan, 2);
    plan.bMovable = true;
    plan.dScale = 25000.5;
    plan.rcExtra = D2DBox(500100.25, 512000.75, 4100000, 4108000.5);
    ParentName set = View("Sections", 4, -1, D2DBox(12, 27, 2, 15), kViewKindSectionSet, 3);
    // The coaxial flag and layout 2 are set on the parent only. Its two sections, 5 and 6, name it
    // through parent id 4 and use layouts 0 and 1, so all three layout values pass through the
    // record.
    set.bCoaxial = true;
    set.nLayout = 2;
    ParentName s1 = View("L100", 5, 4, D2DBox(12, 19.5, 2, 15), kViewKindSection, 0);
    s1.nLayout = 0;
    s1.SetInnerFrame(D2DBox(1, 1, 0.5, 0.5));
    ParentName s2 = View("L200", 6, 4, D2DBox(19.5, 27, 2, 15), kViewKindSection, 1);
    s2.nLayout = 1;
    s2.clrFrame = 0x0000FF;
    page.AddViews({main, legend, plan, set, s1, s2});

    PageSetupParam setup;
    setup.strPaperName = QStringLiteral("A4 横向");
    setup.nLayout = 1;
    setup.dWidth = 29.7;
    setup.dHeight = 21;
    setup.dTopMargin = 2;
    setup.dLeftMargin = 2;
    setup.dBottomMargin = 2;
    setup.dRightMargin = 2;
    page.SetPageSetup(setup);

    // Names the group by its name and view id; the group itself is added only further down.
    page.SetCurrentGroup("Grid", 5);
    // Each of the four page rectangles gets different numbers, so that two of them exchanged
    // between writing and reading would not go unnoticed.
    page.SetDataRange(D2DBox(117, 118, 30, 31));
    page.SetCachedFullExtent(D2DBox(-1, 40, -2, 50));
    page.SetMapDataRect(D2DBox(5000, 15000, 20000, 30000));
    page.SetPageRect(D2DBox(2, 27.7, 2, 19));
    page.SetScale(1250.5, 980.25);
    page.GetDrawContext()->SetZoom(1.75);
    page.GetDrawContext()->GetDeviceOrigin() = QPoint(-40, 125);

    // Groups are keyed by name and view id, as in "Outline_3". That is why "Grid" can be added
    // twice, to views 5 and 6, without one replacing the other; their shifts 1 and 2 keep the
    // contents apart.
    page.AddGroup("Outline", LineGroup("Outline", 0), "Map", 3, false);
    page.AddGroup("Grid", LineGroup("Grid", 1), "L100", 5, false);
    page.AddGroup("Grid", LineGroup("Grid", 2), "L200", 6, false);
    // The grid is the one group here of a derived class. Its path and three-point outline show
    // whether the loader created a ZrGrid or fell back to a plain group.
    auto grid = std::make_unique<ZrGrid>();
    grid->name = "Magnetics";
    grid->SetGridPath("/surveys/north/grids/mag.grd");
    grid->Outline() = {{0, 0}, {10, 0}, {10, 8}};
    page.AddGroup("Magnetics", std::move(grid), "Map", 3, false);
    page.AddGroup("Title", LineGroup("Title", 3), "Legend", 2, false);
}

// Storing the loaded page again covers every stored field at once, but it would also pass if the
// writer left a field out altogether. The single checks after it close that gap.
TEST(SecBasemapArchive, APageOfEveryViewKindRoundTripsByteForByte)
{
    ZrSecBasemap source;
    FillPage(source);
    const QByteArray first = StorePage(source);

    ZrSecBasemap loaded;
    qint64 left = -1;
    const auto error = LoadInto(loaded, first, &left);
    ASSERT_FALSE(error.has_value()) << error->m_detail.toStdString();
    // Nothing may remain unread: a reader that stops early could otherwise go unnoticed, since the
    // record has no further data behind it.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(StorePage(loaded), first);

    // Spot checks of what the bytes stand for.
    ASSERT_EQ(loaded.GetViewCount(), 6);
    const ParentName* plan = loaded.GetViewById(3);
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(plan->bMovable);
    EXPECT_EQ(plan->dScale, 25000.5);
    EXPECT_EQ(plan->rcExtra.xmax, 512000.75);
    const ParentName* legend = loaded.GetViewById(2);
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->bVisible);
    EXPECT_FALSE(legend->bShowFrame);
    const ParentName* set = loaded.GetViewById(4);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->bCoaxial);
    EXPECT_EQ(set->nLayout, 2);
    const ParentName* main = loaded.GetViewById(1);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->dLeftMargin, 0.5);
    EXPECT_EQ(main->dRightMargin, 0.75);
    EXPECT_EQ(main->dUpMargin, 0.25);
    EXPECT_EQ(main->dDownMargin, 1.25);
    EXPECT_EQ(loaded.GetViewById(5)->nParentId, 4);
    EXPECT_EQ(loaded.GetPageSetup().strPaperName, QStringLiteral("A4 横向"));
    EXPECT_EQ(loaded.GetScaleX(), 1250.5);
    EXPECT_EQ(loaded.GetCurrentGroupViewId(), 5);
    EXPECT_EQ(loaded.GetDrawContext()->GetZoom(), 1.75);
    EXPECT_EQ(loaded.GetDrawContext()->GetDeviceOrigin(), QPoint(-40, 125));
    EXPECT_NE(loaded.FindGroupInView("Grid", 5), nullptr);
    EXPECT_NE(loaded.FindGroupInView("Grid", 6), nullptr);
    // The cast succeeds only if the stored type code led the loader to build a ZrGrid.
    auto* grid = dynamic_cast<ZrGrid*>(loaded.FindGroupInView("Magnetics", 3));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Outline().size(), 3u);
    EXPECT_EQ(grid->GetViewName(), QStringLiteral("Map"));
}

// Pins the two different orders of box values in the record. The view box (1, 11, 2, 22) must
// appear as 11, 1, 22, 2, while the data range (3, 4, 5, 6) appears just as written.
TEST(SecBasemapArchive, ViewRectanglesAreStoredMaximumFirstAndPageRectanglesMinimumFirst)
{
    ZrSecBasemap page;
    page.AddViews({View("A", 1, -1, D2DBox(1, 11, 2, 22), kViewKindPlan, 0)});
    page.SetDataRange(D2DBox(3, 4, 5, 6));
    const QByteArray bytes = StorePage(page);

    // Tag (1 + 16), count, name (1 + 1), three flags, image, id, parent.
    const int rectAt = 17 + 4 + 2 + 3 + 12;
    // The offsets add up to 38: 17 for the tag, 4 for the count, 2 for the one-letter name with
    // its length byte, 3 for the flags and 12 for three 32-bit numbers. The doubles are copied out
    // because 38 is not aligned for a double.
    double r[4];
    std::memcpy(r, bytes.constData() + rectAt, sizeof r);
    EXPECT_EQ(r[0], 11);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], 22);
    EXPECT_EQ(r[3], 2);

    // The expected 32 bytes of the data range. They are searched for anywhere in the record, so
    // the test does not depend on the size of the fields in front of them.
    const QByteArray dataRange = [] {
        QByteArray b(32, '\0');
        const double d[4] = {3, 4, 5, 6};
        std::memcpy(b.data(), d, sizeof d);
        return b;
    }();
    EXPECT_TRUE(bytes.contains(dataRange));

    ZrSecBasemap loaded;
    ASSERT_FALSE(LoadInto(loaded, bytes).has_value());
    const D2DBox& back = loaded.GetViewById(1)->rcView;
    EXPECT_EQ(back.xmin, 1);
    EXPECT_EQ(back.xmax, 11);
    EXPECT_EQ(back.ymin, 2);
    EXPECT_EQ(back.ymax, 22);
    EXPECT_EQ(loaded.GetDataRange()->xmin, 3);
    EXPECT_EQ(loaded.GetDataRange()->ymax, 6);
}

// With no views and no groups, both counts in the record are zero. The loader must accept that and
// not treat it as a damaged record.
TEST(SecBasemapArchive, AnEmptyPageRoundTrips)
{
    ZrSecBasemap page;
    const QByteArray bytes = StorePage(page);
    ZrSecBasemap loaded;
    ASSERT_FALSE(LoadInto(loaded, bytes).has_value());
    EXPECT_EQ(loaded.GetViewCount(), 0);
    EXPECT_EQ(loaded.GetGroupCount(), 0);
    EXPECT_EQ(StorePage(loaded), bytes);
}

TEST(SecBasemapArchive, GroupsComeBackInDrawOrderUnderTheKeyOfTheirOwnName)
{
    ZrSecBasemap page;
    page.AddViews({View("Main", 1, -1, D2DBox(0, 10, 0, 10), kViewKindMain, 0)});
    CBaseGroup* a = page.AddGroup("A", LineGroup("A", 0), "Main", 1, false);
    CBaseGroup* b = page.AddGroup("B", LineGroup("B", 0), "Main", 1, false);
    CBaseGroup* c = page.AddGroup("C", LineGroup("C", 0), "Main", 1, false);
    // Draw orders differ from the order of adding, so a loader or writer that went by insertion
    // would give A, B, C. Sorted by 2, 0, 1 the result is B, then the renamed C, then A.
    a->drawOrder = 2;
    b->drawOrder = 0;
    c->drawOrder = 1;
    // A name changed behind the page's back: the stored key is outdated.
    c->name = QStringLiteral("Renamed");

    ZrSecBasemap loaded;
    ASSERT_FALSE(LoadInto(loaded, StorePage(page)).has_value());
    std::vector<CBaseGroup*> order;
    loaded.GetViewGroups(1, order);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0]->GetName(), QStringLiteral("B"));
    EXPECT_EQ(order[1]->GetName(), QStringLiteral("Renamed"));
    EXPECT_EQ(order[2]->GetName(), QStringLiteral("A"));
    // The loader builds the key from the name inside the group, so "Renamed" is found in view 1
    // and the old key "C_1" no longer exists.
    EXPECT_NE(loaded.FindGroupInView("Renamed", 1), nullptr);
    EXPECT_EQ(loaded.FindGroup("C_1"), nullptr);
}

// Draw orders need be neither dense nor unique. A writer that looked up a group for each number
// from 0 to 3 would lose A at 7 and one of the two groups at 3.
TEST(SecBasemapArchive, OrdersWithGapsAndRepeatsStillWriteEveryGroupOnce)
{
    ZrSecBasemap page;
    for (const char* name : {"D", "A", "C", "B"})
        page.AddGroup(name, LineGroup(name, 0), "Main", 1, false);
    page.FindGroupInView("A", 1)->drawOrder = 7;
    page.FindGroupInView("B", 1)->drawOrder = 3;
    page.FindGroupInView("C", 1)->drawOrder = 3;
    page.FindGroupInView("D", 1)->drawOrder = 0;

    ZrSecBasemap loaded;
    ASSERT_FALSE(LoadInto(loaded, StorePage(page)).has_value());
    std::vector<CBaseGroup*> order;
    loaded.GetViewGroups(1, order);
    QStringList names;
    for (CBaseGroup* g : order)
        names << g->GetName();
    // D has 0, B and C share 3, and A has 7. B comes before C although C was added first, so a tie
    // is not settled by the order of adding.
    EXPECT_EQ(names, QStringList({"D", "B", "C", "A"}));
}

// A page record in an older layout: one view record holding the items its
// version has, then the page setup, base fields, context and no groups.
QByteArray LegacyPage(const QString& tag, int v)
{
    // The number v is the version as major * 10000 + minor * 100 + patch, so 1.1.4 is 10104. The
    // tag is passed separately, which allows a valid body to be paired with a tag that must be
    // refused.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << tag << std::int32_t(1);
    ar << QStringLiteral("Old") << true << std::uint8_t(0) << std::uint8_t(7) << std::int32_t(2) << std::int32_t(9)
       << std::int32_t(-1);
    // The view rectangle goes out maximum first, so this is x from 1 to 11 and y from 2 to 22,
    // followed by the draw order 4.
    ar << 11.0 << 1.0 << 22.0 << 2.0 << std::int32_t(4);
    // Later versions only append items to the view record. Each condition therefore includes all
    // newer versions, and the order of these blocks is the order of the bytes.
    if (v >= 10100)
        ar << std::int32_t(3) << 5000.0;
    if (v >= 10101)
        ar << std::int32_t(0x123456);
    if (v >= 10102)
        ar << true;
    if (v >= 10103)
        ar << 40.0 << 30.0 << 60.0 << 50.0;
    // Margins are stored as right, left, down, up: 0.2 here is the right margin and 0.1 the left
    // one.
    if (v >= 10104)
        ar << 0.2 << 0.1 << 0.4 << 0.3;
    if (v >= 10105)
        ar << std::int32_t(0);
    ar << QStringLiteral("A4") << std::int32_t(0) << 21.0 << 29.7 << 1.0 << 1.0 << 1.0 << 1.0;
    // An empty name with view id -1 stands for no current group.
    ar << QString() << std::int32_t(-1);
    for (int i = 0; i < 4; ++i)
        ar << 0.0 << 1.0 << 0.0 << 1.0;
    // Scale in x and y and the zoom, then the two device origin coordinates, and last a group
    // count of zero.
    ar << 1.0 << 1.0 << 1.0 << std::int32_t(0) << std::int32_t(0) << std::int32_t(0);
    return bytes;
}

TEST(SecBasemapArchive, OlderLayoutsGiveTheMissingItemsTheirDefaults)
{
    struct Case {
        const char* tag;
        int v;
    };
    // The last tag is in lower case on purpose: the loader has to recognise the tag regardless of
    // case.
    for (const Case& c : {Case{"SecBasemap_1.0.0", 10000}, Case{"SecBasemap_1.1.0", 10100},
                          Case{"SecBasemap_1.1.1", 10101}, Case{"SecBasemap_1.1.2", 10102},
                          Case{"SecBasemap_1.1.3", 10103}, Case{"SecBasemap_1.1.4", 10104},
                          Case{"secbasemap_1.1.5", 10105}}) {
        SCOPED_TRACE(c.tag);
        ZrSecBasemap page;
        qint64 left = -1;
        const auto error = LoadInto(page, LegacyPage(QString::fromLatin1(c.tag), c.v), &left);
        ASSERT_FALSE(error.has_value()) << error->m_detail.toStdString();
        // A reader that took one item too many or too few for its version would lose its place in
        // the record. Either it would run into the end or bytes would be left over here.
        EXPECT_EQ(left, 0);
        ASSERT_EQ(page.GetViewCount(), 1);
        const ParentName& view = page.GetViewAt(0);
        EXPECT_EQ(view.strName, QStringLiteral("Old"));
        EXPECT_TRUE(view.bVisible);
        EXPECT_FALSE(view.bShowFrame);
        EXPECT_TRUE(view.bMovable); // any non-zero byte is set
        EXPECT_EQ(view.nImage, 2);
        EXPECT_EQ(view.nId, 9);
        EXPECT_EQ(view.rcView.xmin, 1);
        EXPECT_EQ(view.rcView.ymax, 22);
        EXPECT_EQ(view.nOrder, 4);
        EXPECT_EQ(view.nKind, c.v >= 10100 ? 3 : 2);
        EXPECT_EQ(view.dScale, c.v >= 10100 ? 5000.0 : 0.0);
        // A version lacking the item must give the default, and the stored values differ from
        // those defaults. The layout is written as 0, for example, because a missing one becomes
        // 1.
        EXPECT_EQ(view.clrFrame, c.v >= 10101 ? 0x123456 : 0xC80000);
        EXPECT_EQ(view.bCoaxial, c.v >= 10102);
        EXPECT_EQ(view.rcExtra.IsEmpty(), c.v < 10103);
        if (c.v >= 10103) {
            EXPECT_EQ(view.rcExtra.xmin, 30);
            EXPECT_EQ(view.rcExtra.ymax, 60);
        }
        // Exact comparison of 0.1 is fine, since the double is stored bit for bit and no
        // arithmetic is done on it.
        EXPECT_EQ(view.dLeftMargin, c.v >= 10104 ? 0.1 : 0.0);
        EXPECT_EQ(view.dRightMargin, c.v >= 10104 ? 0.2 : 0.0);
        EXPECT_EQ(view.dUpMargin, c.v >= 10104 ? 0.3 : 0.0);
        EXPECT_EQ(view.dDownMargin, c.v >= 10104 ? 0.4 : 0.0);
        EXPECT_EQ(view.nLayout, c.v >= 10105 ? 0 : 1);
        EXPECT_EQ(page.GetPageSetup().dHeight, 29.7);
    }
}

// The body behind each tag is a valid 1.0.0 record, so the tag alone can cause the refusal. The
// list has a newer patch, a newer major version, two other names and a tag without a version. The
// target is a full page, which must store to the same bytes after each attempt.
TEST(SecBasemapArchive, ForeignAndNewerTagsAreRefusedAndThePageKept)
{
    ZrSecBasemap source;
    FillPage(source);
    const QByteArray before = StorePage(source);
    for (const char* tag : {"SecBasemap_1.1.6", "SecBasemap_2.0.0", "Basemap_1.1.5", "SecBasemapX_1.0.0", "SecBasemap"}) {
        SCOPED_TRACE(tag);
        const auto error = LoadInto(source, LegacyPage(QString::fromLatin1(tag), 10000));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
        EXPECT_EQ(StorePage(source), before);
    }
}

TEST(SecBasemapArchive, TruncatedRecordsAreRefusedAndThePageKept)
{
    ZrSecBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);

    // Declared before the page so that it is destroyed after it; the page keeps a pointer to the
    // tree.
    ZrMemoryLayerTree tree;
    ZrSecBasemap page;
    page.SetLayerTree(&tree);
    page.AddViews({View("Keep", 1, -1, D2DBox(0, 5, 0, 5), kViewKindMain, 0)});
    page.AddGroup("Kept", LineGroup("Kept", 0), "Keep", 1, false);
    const QByteArray before = StorePage(page);
    const int items = tree.ItemCount();

    // Cuts at every byte up to 400, where the tag and the view records begin, then at every 37th
    // byte to keep the run short. The cut never reaches the full size, so each attempt must fail,
    // including the empty record at 0.
    for (int cut = 0; cut < full.size(); cut += (cut < 400 ? 1 : 37)) {
        SCOPED_TRACE(cut);
        const auto error = LoadInto(page, full.left(cut));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(StorePage(page), before);
    }
    // The tree must not keep items from any of the failed loads; one leftover item per attempt
    // would add up here.
    EXPECT_EQ(tree.ItemCount(), items);
    EXPECT_NE(page.FindGroupInView("Kept", 1), nullptr);
}

TEST(SecBasemapArchive, DamagedCountsAreRefusedBeforeAnythingIsAllocated)
{
    ZrSecBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);
    // The view count follows the tag directly: one length byte and 16 characters.
    const int viewCountAt = 17;
    // The group count sits right before the first group's key.
    const QByteArray firstKey = QByteArray("\x09Outline_3", 10);
    // The key is searched with its length byte 9 in front, and the count is the 32-bit number
    // before it. If the key were not found, indexOf would give -1 and the offset would be -5,
    // which the next check catches.
    const int groupCountAt = static_cast<int>(full.indexOf(firstKey)) - 4;
    ASSERT_GT(groupCountAt, viewCountAt);

    for (int at : {viewCountAt, groupCountAt}) {
        // One negative count, the largest 32-bit value, and one that is plausible as a number but
        // far beyond what this record holds.
        for (std::int32_t count : {std::int32_t(-1), std::int32_t(0x7FFFFFFF), std::int32_t(1000000)}) {
            SCOPED_TRACE(testing::Message() << at << " " << count);
            QByteArray bytes = full;
            std::memcpy(bytes.data() + at, &count, 4);
            ZrSecBasemap page;
            const auto error = LoadInto(page, bytes);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
            EXPECT_EQ(page.GetViewCount(), 0);
            EXPECT_EQ(page.GetGroupCount(), 0);
        }
    }
}

// AddViews and StorePage accept these views as they are, so the check under test is the one made
// while loading. Walking from child to parent in such a ring would never end.
TEST(SecBasemapArchive, ViewTreesThatWouldLoopAreRefused)
{
    struct Case {
        const char* what;
        std::vector<ParentName> views;
    };
    const D2DBox r(0, 1, 0, 1);
    const std::vector<Case> cases = {
        {"own parent", {View("A", 3, 3, r, 2, 0)}},
        {"two in a ring", {View("A", 1, 2, r, 2, 0), View("B", 2, 1, r, 2, 1)}},
        {"three in a ring below a top view",
         {View("T", 1, -1, r, 0, 0), View("A", 2, 4, r, 2, 0), View("B", 3, 2, r, 2, 1), View("C", 4, 3, r, 2, 2)}},
        {"ids used twice", {View("A", 1, -1, r, 2, 0), View("B", 1, 1, r, 2, 1)}},
        {"the top-level marker as id", {View("A", -1, -1, r, 2, 0)}},
        {"nested deeper than the page walks", [&r] {
             std::vector<ParentName> chain;
             // Each view is the child of the one before it: id 1 gets parent -1, id 2 gets parent
             // 1, and so on. With 257 levels this is one more than the page accepts.
             for (int id = 1; id <= 257; ++id)
                 chain.push_back(View(QStringLiteral("V%1").arg(id), id, id - 1 > 0 ? id - 1 : -1, r, 2, 0));
             return chain;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZrSecBasemap bad;
        bad.AddViews(c.views);
        ZrSecBasemap page;
        const auto error = LoadInto(page, StorePage(bad));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
        EXPECT_EQ(page.GetViewCount(), 0);
    }
    // As deep as the page allows, and a parent that names no record is only
    // a top-level view.
    {
        // The same chain one level shorter must load, which fixes the limit at exactly 256.
        std::vector<ParentName> chain;
        for (int id = 1; id <= 256; ++id)
            chain.push_back(View(QStringLiteral("V%1").arg(id), id, id - 1 > 0 ? id - 1 : -1, r, 2, 0));
        ZrSecBasemap deep;
        deep.AddViews(chain);
        ZrSecBasemap page;
        EXPECT_FALSE(LoadInto(page, StorePage(deep)).has_value());
        EXPECT_EQ(page.GetViewCount(), 256);
    }
    ZrSecBasemap orphan;
    orphan.AddViews({View("A", 2, 17, r, 2, 0)});
    ZrSecBasemap page;
    EXPECT_FALSE(LoadInto(page, StorePage(orphan)).has_value());
    EXPECT_EQ(page.GetViewCount(), 1);
}

TEST(SecBasemapArchive, GroupTypesDecideTheClassThatReadsTheGroup)
{
    // A listed class this build has not registered fails the load with a
    // message naming it; an unlisted code reads as a plain group.
    ZrSecBasemap source;
    source.AddGroup("Bar", LineGroup("Bar", 0), "Main", 1, false);
    source.AddGroup("Odd", LineGroup("Odd", 0), "Main", 1, false);
    // The type is changed after adding, so the object is still a plain group while its stored code
    // is 77.
    source.FindGroupInView("Odd", 1)->type = 77;

    ZrSecBasemap plain;
    ASSERT_FALSE(LoadInto(plain, StorePage(source)).has_value());
    CBaseGroup* odd = plain.FindGroupInView("Odd", 1);
    ASSERT_NE(odd, nullptr);
    // Compares the exact class; a dynamic_cast would also accept a class derived from CBaseGroup.
    EXPECT_EQ(typeid(*odd), typeid(CBaseGroup));
    EXPECT_EQ(odd->GetCurveCount(), 1);

    // The rest of the test depends on this class being listed but not registered. Should it be
    // registered one day, the test stops here and needs another type.
    ASSERT_FALSE(IsMapGroupTypeRegistered(kGroupTypeMapScaleBar));
    source.FindGroupInView("Bar", 1)->type = kGroupTypeMapScaleBar;
    ZrSecBasemap page;
    page.AddGroup("Kept", LineGroup("Kept", 0), "Main", 1, false);
    const auto error = LoadInto(page, StorePage(source));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
    EXPECT_TRUE(error->m_detail.contains(QStringLiteral("CMapScaleBar"))) << error->m_detail.toStdString();
    // The group that was on the page before the refused load is still the only one.
    EXPECT_EQ(page.GetGroupCount(), 1);
}

TEST(SecBasemapArchive, CancelOnTheProgressDisplayFailsTheLoad)
{
    ZrSecBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);
    // Cancels once at the first step and once at a later one. Both must end like a damaged record,
    // with the same cause and no groups left on the page.
    for (int cancelAt : {1, 3}) {
        SCOPED_TRACE(cancelAt);
        RecordingSink sink;
        sink.cancelAtStep = cancelAt;
        SinkInstaller installer(&sink);
        ZrSecBasemap page;
        const auto error = LoadInto(page, full);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
        EXPECT_EQ(page.GetGroupCount(), 0);
    }
}

TEST(SecBasemapArchive, LoadingReplacesThePageAndRebuildsItsTree)
{
    ZrSecBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);

    ZrMemoryLayerTree tree;
    ZrSecBasemap page;
    page.SetLayerTree(&tree);
    // The old view shares id 1 with "Line1" in the loaded page. The tree lookups below therefore
    // go by name as well as id to tell the two apart.
    page.AddViews({View("Old", 1, -1, D2DBox(0, 5, 0, 5), kViewKindMain, 0)});
    page.AddGroup("Old", LineGroup("Old", 0), "Old", 1, false);
    ASSERT_FALSE(LoadInto(page, full).has_value());

    EXPECT_EQ(page.FindGroupInView("Old", 1), nullptr);
    EXPECT_EQ(page.GetGroupCount(), source.GetGroupCount());
    EXPECT_NE(page.FindViewTreeItem(QStringLiteral("Line1"), 1), nullptr);
    EXPECT_NE(page.FindViewTreeItem(QStringLiteral("L200"), 6), nullptr);
    EXPECT_EQ(page.FindViewTreeItem(QStringLiteral("Old"), 1), nullptr);
    // Each loaded group must have an item of its own in the tree, and one that still exists, not a
    // pointer left from the old content.
    for (const auto& [key, g] : page.Groups()) {
        EXPECT_NE(g->treeItem, nullptr) << key.toStdString();
        EXPECT_TRUE(tree.IsLive(g->treeItem));
    }
    EXPECT_EQ(StorePage(page), full);
}

TEST(SecBasemapArchive, LoadingStartsANewHistoryOnTheLoadedPage)
{
    ZrSecBasemap source;
    FillPage(source);
    const QByteArray full = StorePage(source);

    ZrSecBasemap page;
    page.AddViews({View("Old", 1, -1, D2DBox(0, 5, 0, 5), kViewKindMain, 0)});
    CBaseGroup* old = page.AddGroup("Old", LineGroup("Old", 0), "Old", 1, false);
    ASSERT_NE(page.GetHistory(), nullptr);
    // Detaching the group and handing it to the history leaves one step to undo, which makes a
    // kept history distinguishable from a new one.
    page.GetHistory()->RecordDeleteGroup(page.DetachGroup(old));
    ASSERT_TRUE(page.GetHistory()->CanUndo());

    // A failed load keeps the history with the page it belongs to.
    ASSERT_TRUE(LoadInto(page, full.left(full.size() / 2)).has_value());
    EXPECT_TRUE(page.GetHistory()->CanUndo());

    ASSERT_FALSE(LoadInto(page, full).has_value());
    ASSERT_NE(page.GetHistory(), nullptr);
    // An undo step from before the load would put the old group back into a page it never belonged
    // to.
    EXPECT_FALSE(page.GetHistory()->CanUndo());
    // The new history records against the loaded page.
    ASSERT_TRUE(page.GetHistory()->RecordDeleteView(6));
    page.GetHistory()->Undo();
    // View 6 holds one of the two "Grid" groups, so finding it again shows that the undo worked on
    // the loaded content.
    EXPECT_NE(page.FindGroupInView("Grid", 6), nullptr);
}

TEST(SecBasemapArchive, AGroupReadTwiceUnderOneKeyKeepsTheLaterAndLeavesFilesAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Switches the global assist folder for this test and puts it back at the end, also when an
    // assertion returns early. The member is initialised before the constructor body runs, so it
    // still sees the old folder.
    struct AssistFolder {
        QString previous = GetAssistDirectory();
        explicit AssistFolder(const QString& folder) { SetAssistDirectory(folder); }
        ~AssistFolder() { SetAssistDirectory(previous); }
    } assist(dir.path() + "/imgasst");

    ZrSecBasemap source;
    source.SetFilePath(dir.path() + "/Line1.zsec");
    source.AddViews({View("Plan", 2, -1, D2DBox(0, 10, 0, 10), kViewKindPlan, 0)});
    // Both grids get this one property path, which belongs to the key "Mag_2", so after loading
    // the dropped grid and the kept one refer to the same file.
    const QString property = source.GridPropertyPath("Mag_2");
    for (const char* name : {"Mag", "Other"}) {
        auto grid = std::make_unique<ZrGrid>();
        grid->SetImage(std::make_unique<CmImage>());
        grid->GetImage()->SetPropertyPath(property);
        // The second outline point tells the grids apart once they share a name: x is 1 for "Mag"
        // and 2 for "Other".
        grid->Outline() = {{0, 0}, {name[0] == 'M' ? 1.0 : 2.0, 0}};
        source.AddGroup(name, std::move(grid), "Plan", 2, false);
    }
    source.SaveGridProperties();
    ASSERT_TRUE(QFile::exists(property));
    // The second layer's record names the first one's name.
    source.FindGroupInView("Other", 2)->name = QStringLiteral("Mag");

    ZrSecBasemap page;
    page.SetFilePath(source.GetFilePath());
    ASSERT_FALSE(LoadInto(page, StorePage(source)).has_value());
    // Both records now resolve to the key "Mag_2", so one group remains, and the outline with x =
    // 2 identifies it as the later one.
    EXPECT_EQ(page.GetGroupCount(), 1);
    auto* kept = dynamic_cast<ZrGrid*>(page.FindGroupInView("Mag", 2));
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->Outline().size(), 2u);
    EXPECT_EQ(kept->Outline()[1].x, 2.0);
    // Dropping the earlier grid must not delete the property file, because the kept grid still
    // uses it.
    EXPECT_TRUE(QFile::exists(property));
}

} // namespace sec_archive_tests
