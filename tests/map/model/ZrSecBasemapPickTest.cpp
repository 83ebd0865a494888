/*
 * Checks how a ZrSecBasemap page finds views, groups and line sections from a point or a drag
 * rectangle, and how it carries a cursor position from one section to other sections and to plan
 * views. The layers are small test classes with fixed extents and a linear section mapping, so
 * expected results can be worked out by hand. Helpers put views and layers on a page, then tables
 * of cases compare what the page returns. The plan view cases also fill a line database and
 * publish it through a static lookup, which has to stay installed while the page is queried.
 */
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "SecPageTestSupport.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace zr::model;

namespace sec_pick_tests {

using zr::model::test::View;

// A layer whose extents are a fixed box.
class BoxGroup : public CBaseGroup {
public:
    explicit BoxGroup(const D2DBox& box) : m_box(box) {}
    D2DBox* GetMapExtent() override
    {
        // The inherited pageExtent is refreshed on each call and its address returned, so the
        // group keeps ownership and a caller's change to the box is undone by the next call.
        pageExtent = m_box;
        return &pageExtent;
    }
    D2DBox* GetDataExtent(D2DBox* out) override
    {
        // A null out is accepted and comes back as null.
        if (out)
            *out = m_box;
        return out;
    }

private:
    D2DBox m_box;
};

// A line section mapping the horizontal range [h0, h1] linearly onto the
// frame's width and the values [v0, v1] onto its height (v1 at the top),
// clamping as the section layers do.
class FakeSection : public BoxGroup, public ZrLineSectionLayer {
public:
    // Both ranges must be rising and the frame must have width and height: the mappings clamp to
    // these bounds and divide by their differences.
    FakeSection(int code, const D2DBox& frame, double h0, double h1, double v0 = 0.0, double v1 = 100.0)
        : BoxGroup(frame), m_frame(frame), m_h0(h0), m_h1(h1), m_v0(v0), m_v1(v1)
    {
        // The type code decides whether the page treats this layer as a line section; implementing
        // the section interface is not enough, as the contour case below shows.
        type = code;
        SetCoordKind(kCoordPageUnits);
    }
    // The test is strict, so a point on the frame's border is outside. Together with the clamping
    // in SectionToPage this lets a caller detect a position the section doesn't reach, because
    // such a position lands exactly on the border.
    bool PtInFrame(double x, double y) const override
    {
        return m_frame.xmin < x && x < m_frame.xmax && m_frame.ymin < y && y < m_frame.ymax;
    }
    // Page y grows downwards while values grow upwards, hence m_v1 - v. With frame 0..10 x 0..5
    // and range 0..100, position 60 and value 60 give x = 6 and y = 40 / 100 * 5 = 2.
    D2DPoint SectionToPage(double d, double v) const override
    {
        d = std::clamp(d, m_h0, m_h1);
        v = std::clamp(v, m_v0, m_v1);
        return {m_frame.xmin + (d - m_h0) / (m_h1 - m_h0) * (m_frame.xmax - m_frame.xmin),
                m_frame.ymin + (m_v1 - v) / (m_v1 - m_v0) * (m_frame.ymax - m_frame.ymin)};
    }
    // Inverse of SectionToPage inside the frame. A page point outside is moved to the nearest
    // border first, so the result stays within the section's ranges and callers must use PtInFrame
    // to tell the two apart.
    D2DPoint PageToSection(double px, double py) const override
    {
        px = std::clamp(px, m_frame.xmin, m_frame.xmax);
        py = std::clamp(py, m_frame.ymin, m_frame.ymax);
        return {m_h0 + (px - m_frame.xmin) / (m_frame.xmax - m_frame.xmin) * (m_h1 - m_h0),
                m_v1 - (py - m_frame.ymin) / (m_frame.ymax - m_frame.ymin) * (m_v1 - m_v0)};
    }
    QString SectionDatabasePath() const override { return database; }
    int SectionLineIndex() const override { return line; }
    int SectionHorizontalChannel() const override { return horizontal; }

    QString database;
    int line = 0;
    // -1 means that positions along the section are point indexes; another value is the channel
    // holding distances.
    int horizontal = -1;

private:
    D2DBox m_frame;
    double m_h0, m_h1, m_v0, m_v1;
};

// Looks up the parent name from the view id, falling back to an empty name when the page has no
// such view.
CBaseGroup* AddBox(ZrSecBasemap& page, const QString& name, int viewId, const D2DBox& box)
{
    const ParentName* v = page.GetViewById(viewId);
    return page.AddGroup(name, std::make_unique<BoxGroup>(box), v ? v->strName : QString(), viewId, false);
}

FakeSection* AddSection(ZrSecBasemap& page, const QString& name, int viewId, std::unique_ptr<FakeSection> s)
{
    // Taken before the move, since s is null afterwards. The returned pointer doesn't own the
    // layer and is only for changing or comparing it while the page lives.
    FakeSection* raw = s.get();
    page.AddGroup(name, std::move(s), QStringLiteral("S"), viewId, false);
    return raw;
}

// Compares with a tolerance because the mapped coordinates come from floating-point divisions and
// may differ in the last digits.
bool Same(const D2DPoint& a, const D2DPoint& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
}

// ---- views ----

// main 1 (0..20 x 0..30); 2 and 3 the same rectangle, 3 later; 4 a child of
// 2; 5 an item view; 6 hidden; 7 with an empty rectangle.
ZrSecBasemap& ViewPage(ZrSecBasemap& page)
{
    // D2DBox takes xmin, xmax, ymin, ymax, so this view covers x 15..18 and y 2..5. It is built
    // apart from the list because its visible flag has to be cleared before AddViews receives it.
    ParentName hidden = View(6, -1, QStringLiteral("Hidden"), kViewKindPlan, D2DBox(15, 18, 2, 5));
    hidden.bVisible = false;
    page.AddViews({View(1, -1, QStringLiteral("Main"), kViewKindMain, D2DBox(0, 20, 0, 30)),
                   View(2, -1, QStringLiteral("A"), kViewKindSectionSet, D2DBox(2, 10, 2, 10)),
                   View(3, -1, QStringLiteral("B"), kViewKindSectionSet, D2DBox(2, 10, 2, 10)),
                   View(4, 2, QStringLiteral("A1"), kViewKindSection, D2DBox(3, 5, 3, 5)),
                   View(5, -1, QStringLiteral("Legend"), kViewKindItem, D2DBox(12, 14, 12, 14)), hidden,
                   View(7, -1, QStringLiteral("Empty"), kViewKindPlan, D2DBox())});
    return page;
}

TEST(SecPagePickView, SmallestTopLevelViewStrictlyAroundThePoint)
{
    ZrSecBasemap page;
    ViewPage(page);
    const struct {
        D2DPoint point;
        int expected;
        const char* why;
    } cases[] = {
        {{5, 5}, 3, "two equal stacked views: the later one"},
        {{4, 4}, 3, "a child view is never picked"},
        {{2, 5}, 1, "the border of 2 and 3 is outside them"},
        {{13, 13}, 1, "an item view is never picked"},
        {{16, 3}, 1, "a hidden view is never picked"},
        {{0, 5}, -1, "the paper's border is outside the main view"},
        {{25, 5}, -1, "off the page"},
    };
    // -1 stands for no view. At (4, 4) child view 4 has the smallest rectangle around the point,
    // yet the answer is 3, so size is compared among top-level views only.
    for (const auto& c : cases)
        EXPECT_EQ(page.PickViewAt(c.point), c.expected) << c.why;
}

// A view counts as touched when one of its own x edges and one of its own y edges lie within the
// drag, borders included. For the drag 10..11 x 9..11, views 2 and 3 have their x edge 10 and y
// edge 10 inside; for 10..11 x 4..6 the x edge fits but neither y edge, 2 or 10, does.
TEST(SecPagePickView, TouchingRectanglesNeedAnEdgeInside)
{
    ZrSecBasemap page;
    ViewPage(page);
    const struct {
        D2DBox rect;
        int viewId;
        std::vector<int> expected;
        const char* why;
    } cases[] = {
        {D2DBox(4, 6, 4, 6), -1, {}, "a drag wholly inside views 2 and 3 touches neither (nor the paper)"},
        {D2DBox(1, 3, 1, 3), -1, {2, 3}, "a corner inside"},
        {D2DBox(10, 11, 4, 6), -1, {}, "an x edge on the border but no y edge inside"},
        {D2DBox(10, 11, 9, 11), -1, {2, 3}, "edges on the border count"},
        {D2DBox(1, 19, 1, 29), -1, {2, 3, 6}, "covering: hidden views too, never item, child or empty views"},
        {D2DBox(1, 3, 1, 3), 3, {3, 2}, "the given view first"},
        {D2DBox(4, 6, 4, 6), 1, {}, "the main view never touches a drag inside the paper"},
        {D2DBox(-1, 1, -1, 1), 1, {1}, "the given main view when an edge is inside"},
    };
    for (const auto& c : cases) {
        // The leftover 99 makes a case fail if the call appends to the list instead of replacing
        // it.
        std::vector<int> ids{99};
        page.GetViewsTouchingRect(c.rect, c.viewId, ids);
        EXPECT_EQ(ids, c.expected) << c.why;
    }
}

// ---- groups ----

TEST(SecPagePickGroup, SmallestShownGroupFirstInKeyOrderOnTies)
{
    ZrSecBasemap page;
    ViewPage(page);
    CBaseGroup* a = AddBox(page, QStringLiteral("A"), 2, D2DBox(0, 10, 0, 10));
    CBaseGroup* b = AddBox(page, QStringLiteral("B"), 2, D2DBox(0, 10, 0, 10));
    CBaseGroup* small = AddBox(page, QStringLiteral("C"), 2, D2DBox(4, 6, 4, 6));
    CBaseGroup* off = AddBox(page, QStringLiteral("D"), 2, D2DBox(6, 8, 6, 8));
    off->visible = false;
    // Its area of 64 is smaller than the 100 of A and B, so it would win at (8.5, 8.5) if the
    // hidden state of view 6 were ignored.
    CBaseGroup* inHidden = AddBox(page, QStringLiteral("E"), 6, D2DBox(1, 9, 1, 9));
    // A null pointer here would weaken the table: a null preferred layer means no current layer,
    // and a null expected value means nothing picked.
    ASSERT_TRUE(a && b && small && inHidden);

    const struct {
        D2DPoint point;
        CBaseGroup* preferred;
        CBaseGroup* expected;
        const char* why;
    } cases[] = {
        {{2, 2}, nullptr, a, "equal extents: the first key"},
        {{5, 5}, nullptr, small, "the smallest extent"},
        {{5, 5}, b, b, "the current layer keeps the click over a smaller one"},
        {{7, 7}, off, a, "a hidden layer is never picked, even when current"},
        {{8.5, 8.5}, inHidden, a, "nor a layer of a hidden view, even when current"},
        {{10, 5}, nullptr, nullptr, "the border is outside"},
        {{4, 5}, nullptr, a, "the border of the small one is outside it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.PickGroupAt(c.point, c.preferred), c.expected) << c.why;
}

// Uses the same edge rule as for views, but a hidden group still counts, unlike in picking.
TEST(SecPagePickGroup, TouchingGroupsIgnoreVisibilityAndPutTheFirstAhead)
{
    ZrSecBasemap page;
    ViewPage(page);
    CBaseGroup* a = AddBox(page, QStringLiteral("A"), 2, D2DBox(0, 10, 0, 10));
    CBaseGroup* b = AddBox(page, QStringLiteral("B"), 2, D2DBox(4, 6, 4, 6));
    b->visible = false;
    CBaseGroup* c = AddBox(page, QStringLiteral("C"), 2, D2DBox(5, 7, 5, 7));

    // Starts with a, which the first call must drop: its edges 0 and 10 both lie outside the drag
    // 3..8.
    std::vector<CBaseGroup*> out{a};
    page.GetGroupsTouchingRect(D2DBox(3, 8, 3, 8), nullptr, out);
    EXPECT_EQ(out, (std::vector<CBaseGroup*>{b, c})) << "A covers the drag without an edge inside";
    // The drag now reaches 11, so A's edge at 10 is inside. The given group c moves to the front
    // and the others keep their key order.
    page.GetGroupsTouchingRect(D2DBox(3, 11, 3, 11), c, out);
    EXPECT_EQ(out, (std::vector<CBaseGroup*>{c, a, b}));
    // Naming a group as first only affects the order; a doesn't touch this drag and so isn't
    // returned.
    page.GetGroupsTouchingRect(D2DBox(20, 21, 20, 21), a, out);
    EXPECT_TRUE(out.empty());
}

TEST(SecPagePickGroup, LineSectionsByTheirDataExtent)
{
    ZrSecBasemap page;
    ViewPage(page);
    // A plain box that isn't a section. Its area of 16 is smaller than the grid's 100, so it would
    // win at (1.5, 1.5) and, once the line layer is hidden, at (3, 3) if the type were not
    // checked.
    AddBox(page, QStringLiteral("Axis"), 4, D2DBox(0, 4, 0, 4));
    CBaseGroup* big = AddSection(page, QStringLiteral("Grid"), 4,
                                 std::make_unique<FakeSection>(kGroupTypeSectionGrid, D2DBox(0, 10, 0, 10), 0, 1));
    CBaseGroup* small = AddSection(page, QStringLiteral("Line"), 4,
                                   std::make_unique<FakeSection>(kGroupTypeSectionLine, D2DBox(2, 5, 2, 5), 0, 1));
    // A layer that maps like a section but is no line section.
    AddSection(page, QStringLiteral("Contour"), 4,
               std::make_unique<FakeSection>(kGroupTypeSectionContour, D2DBox(1, 3, 1, 3), 0, 1));

    EXPECT_EQ(page.PickLineSectionAt({3, 3}), small);
    EXPECT_EQ(page.PickLineSectionAt({1.5, 1.5}), big) << "the contour layer is not a line section";
    EXPECT_EQ(page.PickLineSectionAt({0, 5}), nullptr) << "strictly inside";
    small->visible = false;
    EXPECT_EQ(page.PickLineSectionAt({3, 3}), big);
}

// ---- linked cursor between sections ----

TEST(SecPageLinkedCursor, SameSectionPositionOnEverySectionThatReachesIt)
{
    ZrSecBasemap page;
    ViewPage(page);
    // Two sections of one line over 0..100, one above the other; a third
    // shows only 0..40; a hidden one shows all.
    AddSection(page, QStringLiteral("S1"), 4,
               std::make_unique<FakeSection>(kGroupTypeSectionCDI, D2DBox(0, 10, 0, 5), 0, 100));
    AddSection(page, QStringLiteral("S2"), 4,
               std::make_unique<FakeSection>(kGroupTypeSectionNull, D2DBox(0, 10, 10, 15), 0, 100));
    // Its scale is the same as that of the others, 10 units of position per page unit, so a shared
    // position gives the same page x as long as it is below 40.
    AddSection(page, QStringLiteral("S3"), 4,
               std::make_unique<FakeSection>(kGroupTypeSectionGrid, D2DBox(0, 4, 20, 25), 0, 40));
    FakeSection* hidden = AddSection(
        page, QStringLiteral("S4"), 4, std::make_unique<FakeSection>(kGroupTypeSectionLine, D2DBox(0, 10, 30, 35), 0, 100));
    hidden->visible = false;

    std::vector<D2DPoint> points{{9, 9}};
    // S2 shows value 60 at y = 10 + 40 / 100 * 5 = 12. S3 clamps 60 to 40, which lands on x = 4,
    // its right border, and PtInFrame rejects it.
    page.MapPointToSections({6, 2}, points); // position 60, value 60
    ASSERT_EQ(points.size(), 2u) << "S3 ends at 40: its clamped point is on its border";
    EXPECT_TRUE(Same(points[0], {6, 2}));
    EXPECT_TRUE(Same(points[1], {6, 12}));

    // Position 30 is within all three ranges, so S3 now adds x = 30 / 40 * 4 = 3 and y = 20 + 2 =
    // 22.
    page.MapPointToSections({3, 12}, points); // from the second section
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(Same(points[0], {3, 2}));
    EXPECT_TRUE(Same(points[1], {3, 12}));
    EXPECT_TRUE(Same(points[2], {3, 22}));

    page.MapPointToSections({3, 32}, points);
    EXPECT_TRUE(points.empty()) << "a hidden section does not lead";
    // x = 12 is outside every frame, so no section can lead.
    page.MapPointToSections({12, 2}, points);
    EXPECT_TRUE(points.empty());
}

// ---- linked cursor into plan views ----

class ScopedDatabase {
public:
    explicit ScopedDatabase(ZrSecBasemap::DatabaseLookup lookup) { ZrSecBasemap::SetDatabaseLookup(std::move(lookup)); }
    ~ScopedDatabase() { ZrSecBasemap::SetDatabaseLookup({}); }
    // Not copyable, because destroying a copy would clear the lookup while the original is still
    // in use.
    ScopedDatabase(const ScopedDatabase&) = delete;
    ScopedDatabase& operator=(const ScopedDatabase&) = delete;
};

// Marks a missing reading in channel data.
constexpr double N = ZR_NULL_VALUE;

// One survey line and one cursor position on its section. The cases are filled by position, so the
// field order must match their lists.
struct PlanCase {
    const char* why;
    // Any value other than -1 just selects the distance channel; the test puts in the real channel
    // index, which is known only once the database is built.
    int horizontal; // -1 the point index, else the distance channel
    std::vector<double> distances;
    std::vector<double> ys; // empty: 5000 + 20 i
    double s;               // page x: the section maps 0..300 onto 0..300
    bool open;
    std::vector<D2DPoint> expected;
};

class SecPagePlanCursor : public ::testing::TestWithParam<PlanCase> {};

// Builds a 30-point line, a section showing it and five plan views, then maps a point on the
// section. With point indexes x and y both come from the line's channels; with distances x is the
// section position itself and only y is read from the line.
TEST_P(SecPagePlanCursor, SurveyPositionOnThePlanViewsThatShowIt)
{
    const PlanCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared before the lookup and the page so that it outlives both: the lookup hands out its
    // address.
    ZrDataBase db;
    db.SetDbPath(dir.path() + QStringLiteral("/Survey.zdb"));
    const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int dist = db.AddChannel(QStringLiteral("Dist"), ZR_STYLE_NUMERIC);
    db.SetXIndex(x);
    db.SetYIndex(y);
    const int lineIndex = db.AddLine(0, QStringLiteral("Line"), QStringLiteral("10"));
    ZrLine* line = db.GetLine(lineIndex);
    ASSERT_NE(line, nullptr);
    std::vector<double> xs(30), ys = c.ys;
    for (int i = 0; i < 30; ++i)
        xs[i] = 1000 + 10 * i;
    if (ys.empty()) {
        ys.resize(30);
        for (int i = 0; i < 30; ++i)
            ys[i] = 5000 + 20 * i;
    }
    line->GetChannel(x)->SetChannelData(xs.data(), int(xs.size()));
    line->GetChannel(y)->SetChannelData(ys.data(), int(ys.size()));
    if (!c.distances.empty())
        line->GetChannel(dist)->SetChannelData(c.distances.data(), int(c.distances.size()));
    // Read back from the database rather than built again, so the section's path and the one the
    // lookup compares are the same string.
    const QString path = db.GetDbPath();
    // Returns null for a closed case or another path, which is how the page learns that the
    // database isn't available.
    ScopedDatabase lookup([&](const QString& p) { return c.open && p == path ? &db : nullptr; });

    ZrSecBasemap page;
    // rcExtra is the survey range the view shows and rect is where it lies on the page; a position
    // is scaled from the first to the second, with the largest y at the top.
    auto plan = [](int id, int parent, const D2DBox& extra, const D2DBox& rect) {
        ParentName v = View(id, parent, QStringLiteral("Plan %1").arg(id), kViewKindPlan, rect, id);
        v.rcExtra = extra;
        return v;
    };
    // Views 7 and 8 have separate x ranges, 1000..2000 and 0..400, so at most one of them shows a
    // given position. View 9 is flat at exactly 1120, the x of point 12, so a range check alone
    // would let it through.
    page.AddViews({View(1, -1, QStringLiteral("Main"), kViewKindMain, D2DBox(0, 400, 0, 100)),
                   View(2, -1, QStringLiteral("Sections"), kViewKindSectionSet, D2DBox(0, 300, 50, 60), 1),
                   plan(7, -1, D2DBox(1000, 2000, 5000, 6000), D2DBox(10, 20, 0, 10)),
                   plan(8, -1, D2DBox(0, 400, 5000, 6000), D2DBox(30, 40, 0, 10)),
                   // flat data range or rectangle: no scale to map through
                   plan(9, -1, D2DBox(1120, 1120, 5000, 6000), D2DBox(50, 60, 0, 10)),
                   plan(10, -1, D2DBox(1000, 2000, 5000, 6000), D2DBox(70, 70, 0, 10)),
                   // not at the top level
                   plan(11, 2, D2DBox(0, 2000, 5000, 6000), D2DBox(80, 90, 0, 10))});
    // Frame width and horizontal range are both 300, so page x equals the section position.
    auto section = std::make_unique<FakeSection>(kGroupTypeSectionGrid, D2DBox(0, 300, 50, 60), 0, 300);
    section->database = path;
    section->line = lineIndex;
    section->horizontal = c.horizontal == -1 ? -1 : dist;
    AddSection(page, QStringLiteral("Grid"), 2, std::move(section));

    std::vector<D2DPoint> points{{1, 1}};
    page.MapPointToMapViews({c.s, 55}, points);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same count.
    ASSERT_EQ(points.size(), c.expected.size()) << c.why;
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(Same(points[i], c.expected[i]))
            << c.why << ": " << points[i].x << ", " << points[i].y;
}

// The default count matches the 30 points of the line.
std::vector<double> Distances(double first, double step, int count = 30)
{
    std::vector<double> d(count);
    for (int i = 0; i < count; ++i)
        d[i] = first + step * i;
    return d;
}

// Takes the vector by value, so the caller's data is unchanged; at must be a valid index.
std::vector<double> WithMissing(std::vector<double> v, int at)
{
    v[at] = N;
    return v;
}

// Index 29.5 still uses point 29: x 1290 gives 10 + 290 / 100 = 12.9 and y 5580 gives 420 / 100 =
// 4.2. A distance is matched to two neighbouring points that enclose it, and y comes from the
// first of them. For 205, x is 30 + 205 / 400 * 10 = 35.125 on view 8; rising distances use point
// 20, falling ones point 8. With point 5 missing, 55 isn't bracketed across the gap by 40 and 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecPagePlanCursor,
    ::testing::Values(
        // point 12: x 1120, y 5240 -> ((120) / 100 + 10, (760) / 100)
        PlanCase{"point index 12.7 uses point 12", -1, {}, {}, 12.7, true, {{11.2, 7.6}}},
        PlanCase{"the last point", -1, {}, {}, 29.5, true, {{12.9, 4.2}}},
        PlanCase{"past the last point", -1, {}, {}, 30.5, true, {}},
        PlanCase{"a closed database gives nothing", -1, {}, {}, 12.7, false, {}},
        PlanCase{"a missing y gives nothing", -1, {}, WithMissing(Distances(5000, 20), 12), 12.7, true, {}},
        // x = s = 205, y at point 20 = 5400
        PlanCase{"rising distances", 0, Distances(0, 10), {}, 205, true, {{35.125, 6.0}}},
        // 200 <= 205 < 210 between points 8 and 9: y 5160
        PlanCase{"falling distances bracket between a larger and a smaller value", 0, Distances(290, -10), {}, 205,
                 true, {{35.125, 8.4}}},
        PlanCase{"beyond the distances", 0, Distances(0, 10), {}, 295, true, {}},
        PlanCase{"a missing distance closes no bracket", 0, WithMissing(Distances(0, 10), 5), {}, 55, true, {}}));

TEST(SecPagePlanCursorNoPlan, NothingWithoutPlanViewsOrSection)
{
    ZrSecBasemap page;
    page.AddViews({View(1, -1, QStringLiteral("Main"), kViewKindMain, D2DBox(0, 400, 0, 100))});
    // The old point must be cleared even though there is nothing to map from or to.
    std::vector<D2DPoint> points{{1, 1}};
    page.MapPointToMapViews({5, 5}, points);
    EXPECT_TRUE(points.empty());
}

} // namespace sec_pick_tests
