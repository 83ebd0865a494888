// Selecting, dragging, resizing, nudging and deleting layers and views on a
// map view with real mouse and key events, their undo and redo, and the
// right-button menu of every mode.
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapMenuPopup.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/model/ZrLayerTree.h"
#include "platform/ui/ZrUiSeams.h"

#include <QTest>

#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::MapDrawContext;

namespace map_view_select_tests {

// Command ids the tests pass to OnCommand and OnUpdateCommand. They have to match the ids the view
// handles, as nothing here derives them from the view.
constexpr int kViewSelection = 33048;
constexpr int kLayerSelection = 33004;
constexpr int kCursor = 33049;
constexpr int kLastStep = 2328;
constexpr int kNextStep = 2329;
// The part of the menu id 69911 that fits in 16 bits: 69911 - 65536 = 4375. The view is asked for
// the state of the delete command under this id, while the menu itself lists the full 69911.
constexpr int kDeleteLow = 69911 & 0xFFFF;

// A layer whose one curve outlines box (map units, or page cm for kind 16).
std::unique_ptr<CBaseGroup> MakeLayer(const QString& name, const QString& view, const D2DBox& box, bool movable,
                                      int kind = model::kCoordData)
{
    // The corners go in from (xmin, ymin) to (xmax, ymin), (xmax, ymax) and (xmin, ymax), and the
    // first is not repeated at the end. Point 0 is thus the xmin/ymin corner, which the drag and
    // nudge tests read to measure how far a layer went.
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    g->SetViewName(view);
    g->movable = movable;
    g->SetCoordKind(kind);
    auto part = std::make_unique<model::D2Polyline>();
    for (const D2DPoint& p : {D2DPoint(box.xmin, box.ymin), D2DPoint(box.xmax, box.ymin),
                              D2DPoint(box.xmax, box.ymax), D2DPoint(box.xmin, box.ymax)})
        part->AddPoint(std::make_unique<D2DPoint>(p));
    auto curve = std::make_unique<model::D2CurveFeature>();
    // The curve carries its own page-units flag beside the group's coordinate kind. Both come from
    // the same argument here, so a layer cannot claim page centimetres while its curve claims map
    // units.
    curve->pageUnits = kind == model::kCoordPageUnits;
    curve->AddPart(std::move(part));
    g->AddCurve(std::move(curve));
    return g;
}

// Extent of the layer's own coordinates, in map units or page centimetres depending on its kind.
// It comes back by value, so a box taken before an edit can be compared with one taken after it.
D2DBox DataBox(CBaseGroup& g)
{
    D2DBox box;
    g.GetDataExtent(&box);
    return box;
}

// Owns a document and the view showing it. Members are destroyed in reverse order, so the view
// goes before the document it was given a plain pointer to; keep doc declared first. The accessors
// look the page, its history and its layers up afresh on each call, so they also hold after an
// edit has removed a layer.
struct Harness {
    std::unique_ptr<CMapDoc> doc;
    std::unique_ptr<CDlgMapView> view;

    ZrBasemap* page() const { return doc->GetBasemap(); }
    MapDrawContext* dc() const { return page()->GetDrawContext(); }
    QWidget* vp() const { return view->Viewport(); }
    model::ZrHtyStack* history() const { return page()->GetHistory(); }
    // Gives null for a layer that is gone, which the delete tests rely on. box() dereferences the
    // result, so it may be called just for layers that exist.
    CBaseGroup* group(const char* name) const { return page()->FindGroup(QString::fromLatin1(name)); }
    QPoint at(double mx, double my) const { return dc()->MapToDevice(D2DPoint(mx, my)); }
    QRect box(const char* name) const
    {
        // The extent is in page centimetres, where y grows downwards as on the device, so ymin is
        // the top edge. The rectangle is built from two corner points, so right() - left() is
        // their exact pixel distance, while QRect::width() would be one more.
        const D2DBox* e = group(name)->GetMapExtent();
        return QRect(dc()->PageToDevice(D2DPoint(e->xmin, e->ymin)), dc()->PageToDevice(D2DPoint(e->xmax, e->ymax)));
    }
    int command(int id) const { return view->OnCommand(id); }
};

// Map (0..1000, 0..800) on page (1..11, 1..9) cm, 100 map units per cm.
// "Data": Big over the whole map, two equal small layers Small1 and Small2,
// a page-units layer Sheet and a flat one; "Base Map" (movable): Road, River.
std::unique_ptr<Harness> MakeHarness()
{
    // The page is filled before the document takes it, and the view has loaded and gone idle
    // before any test sends events. Sheet at 7..9 by 6..8 cm covers map x 600..800 and y 100..300,
    // clear of the points where other layers are clicked.
    auto h = std::make_unique<Harness>();
    auto page = std::make_unique<ZrBasemap>();
    page->SetMapDataRect(D2DBox(0, 1000, 0, 800));
    page->SetPageRect(D2DBox(1, 11, 1, 9));
    page->SetScale(100, 100);
    page->ViewVisible(model::kViewData) = true;
    page->ViewVisible(model::kViewBaseMap) = true;
    page->SetViewMovable(model::kViewBaseMap, true);
    page->AddGroup(MakeLayer("Big", model::kViewData, D2DBox(0, 1000, 0, 800), true));
    page->AddGroup(MakeLayer("Small1", model::kViewData, D2DBox(100, 402, 100, 400), true));
    page->AddGroup(MakeLayer("Small2", model::kViewData, D2DBox(100, 402, 100, 400), true));
    page->AddGroup(MakeLayer("Sheet", model::kViewData, D2DBox(7, 9, 6, 8), true, model::kCoordPageUnits));
    // 0.1 map units at 100 units per cm is 0.001 cm, far below a pixel, so both edges of this
    // layer fall on one device row.
    page->AddGroup(MakeLayer("Flat", model::kViewData, D2DBox(600, 900, 700, 700.1), true));
    page->AddGroup(MakeLayer("Road", model::kViewBaseMap, D2DBox(500, 700, 500, 700), true));
    page->AddGroup(MakeLayer("River", model::kViewBaseMap, D2DBox(520, 560, 520, 560), false));
    h->doc = std::make_unique<CMapDoc>();
    h->doc->OnNewDocument();
    h->doc->SetBasemap(std::move(page));
    h->view = std::make_unique<CDlgMapView>();
    h->view->SetDocument(h->doc.get());
    h->view->resize(520, 420);
    h->view->show();
    // EXPECT rather than ASSERT, since the fatal gtest macros need a function returning void and
    // this one returns the harness.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(h->view.get()));
    h->view->OnInitialUpdate();
    EXPECT_TRUE(h->view->WaitForIdle(10000));
    // Clears whatever the set-up marked, so a later IsModified() speaks for the test's own action.
    h->doc->SetModifiedFlag(false);
    return h;
}

// Every vertex of every layer, by layer name, with its view: what undo must
// bring back.
using PageState = std::map<QString, std::pair<QString, std::vector<double>>>;

// Copies numbers rather than pointers, so the snapshot outlives layers that are edited or deleted
// later. The points of all parts run together as x, y pairs: Small1 gives 100, 100, 402, 100, 402,
// 400, 100, 400. Where one part ends and the next begins is not recorded.
PageState Snapshot(ZrBasemap& page)
{
    PageState state;
    for (const auto& [key, g] : page.Groups()) {
        std::vector<double> coords;
        for (int c = 0; c < g->GetCurveCount(); ++c)
            for (const auto& part : g->GetCurve(c)->parts)
                for (int i = 0; i < part->GetCount(); ++i) {
                    coords.push_back(part->GetPoint(i)->x);
                    coords.push_back(part->GetPoint(i)->y);
                }
        state[key] = {g->GetViewName(), coords};
    }
    return state;
}

// Equal sizes plus every expected name found means the two sets of layers are the same. A failing
// ASSERT leaves this helper alone; the calling test goes on.
void ExpectSameState(const PageState& actual, const PageState& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (const auto& [name, entry] : expected) {
        const auto it = actual.find(name);
        ASSERT_NE(it, actual.end()) << what << ": " << name.toStdString() << " missing";
        EXPECT_EQ(it->second.first, entry.first) << what;
        ASSERT_EQ(it->second.second.size(), entry.second.size()) << what;
        for (size_t i = 0; i < entry.second.size(); ++i)
            EXPECT_NEAR(it->second.second[i], entry.second[i], 1e-9) << what << ": " << name.toStdString();
    }
}

// A whole left-button drag. The first move, with no button down, lets the view choose its
// operation from what lies under the pointer, as it does for resize handles. The path goes through
// the midpoint, so a drag of (2, 0) arrives as two steps of one pixel and must still count as two.
void Drag(QWidget* w, QPoint from, QPoint to)
{
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// Switches the scripted user interface on for each test and puts the shared state back afterwards.
class MapViewSelect : public ::testing::Test {
protected:
    void SetUp() override { ZrUiScript::SetScripted(true); }
    void TearDown() override
    {
        // The menu runner is global and one test installs a lambda that refers to its own local
        // variables, so it must not outlive that test.
        SetMapMenuRunner({});
        ZrUiScript::SetScripted(false);
    }
};

// One harness serves every click in the table, so each case starts from the selection the one
// before it left. Layer and tree item are compared together to show they move in step, also when
// the selection is emptied.
TEST_F(MapViewSelect, AClickPicksTheSmallestLayerUnderItAndTheTreeFollows)
{
    auto h = MakeHarness();
    auto* tree = dynamic_cast<model::ZrMemoryLayerTree*>(h->page()->GetLayerTree());
    ASSERT_NE(tree, nullptr);
    h->command(kLayerSelection);
    // Each click in turn; a selected movable layer takes presses inside its
    // box as drags, so the big layer comes after the small ones.
    struct Case {
        const char* what;
        D2DPoint at;
        const char* picked; // nullptr: nothing
    } cases[] = {
        {"equal small layers: the first in key order", D2DPoint(250, 250), "Small1"},
        {"a small layer inside another view's layer", D2DPoint(540, 540), "River"},
        {"only the big layer", D2DPoint(950, 100), "Big"},
        {"outside every layer", D2DPoint(1200, 900), nullptr},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(h->vp(), Qt::LeftButton, {}, h->at(c.at.x, c.at.y));
        CBaseGroup* current = h->view->GetCurrentGroup();
        if (!c.picked) {
            EXPECT_EQ(current, nullptr) << c.what;
            EXPECT_EQ(tree->GetSelectedItem(), nullptr) << c.what;
            continue;
        }
        ASSERT_NE(current, nullptr) << c.what;
        EXPECT_EQ(current->GetName().toStdString(), c.picked) << c.what;
        EXPECT_EQ(tree->GetSelectedItem(), current->treeItem) << c.what;
        EXPECT_EQ(h->view->SelectMode(), MapSelectMode::LayerSelection);
    }
    // A click never moves anything or records anything.
    EXPECT_EQ(h->history()->GetCount(), 0);
    EXPECT_FALSE(h->doc->IsModified());

    // A double click on empty map brings back the layer the click before it
    // deselected.
    QTest::mouseClick(h->vp(), Qt::LeftButton, {}, h->at(250, 250));
    QTest::mouseClick(h->vp(), Qt::LeftButton, {}, h->at(1200, 900));
    ASSERT_EQ(h->view->GetCurrentGroup(), nullptr);
    // Calls the handler directly, so no further press comes between the deselecting click and the
    // double click.
    h->view->HandleDoubleClick(h->at(1200, 900), Qt::LeftButton);
    ASSERT_NE(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->GetCurrentGroup()->GetName(), QStringLiteral("Small1"));

    // View selection picks the view of that layer and selects its tree item.
    h->command(kViewSelection);
    // Entering view selection drops the layer that was current, so the view found next comes from
    // the click alone.
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    QTest::mouseClick(h->vp(), Qt::LeftButton, {}, h->at(540, 540));
    // River lies smallest under this point, and its view is Base Map. The layer itself is the
    // means of finding the view, not the thing selected.
    EXPECT_EQ(h->view->GetCurrentViewName(), model::kViewBaseMap);
    ASSERT_NE(tree->GetSelectedItem(), nullptr);
    EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), model::kViewBaseMap);
    EXPECT_EQ(h->history()->GetCount(), 0);
}

// Nothing is selected before the drag, so a single gesture has to select the layer and move it.
// The shift expected is worked out from the pixel distance and compared with what happened to the
// layer's first vertex.
TEST_F(MapViewSelect, DragsMoveByTheirDeviceDistanceFromTwoPixelsOnWithOneRecord)
{
    // The (1, 1) case sets the threshold apart from a sum of both axes: 1 + 1 makes 2, yet the
    // layer must stay, while (2, 0) moves it.
    struct Case {
        const char* what;
        const char* layer;
        D2DPoint grab; // map units (page cm for the sheet)
        QPoint delta;
        bool moves;
    } cases[] = {
        {"one pixel right and down", "Small1", D2DPoint(250, 250), QPoint(1, 1), false},
        {"two pixels right", "Small1", D2DPoint(250, 250), QPoint(2, 0), true},
        {"ten pixels up, map units", "Small1", D2DPoint(250, 250), QPoint(0, -10), true},
        {"page units", "Sheet", D2DPoint(8, 7), QPoint(5, 3), true},
    };
    for (const Case& c : cases) {
        // A new page for each case, so the history starts empty and a count of 1 means one record
        // for this drag.
        auto h = MakeHarness();
        h->command(kLayerSelection);
        CBaseGroup* g = h->group(c.layer);
        const bool page = g->GetCoordKind() == model::kCoordPageUnits;
        const QPoint from = page ? h->dc()->PageToDevice(c.grab) : h->at(c.grab.x, c.grab.y);
        // A copy of the vertex, not a reference, because the drag changes the vertex itself.
        const D2DPoint before = *g->GetCurve(0)->parts[0]->GetPoint(0);
        Drag(h->vp(), from, from + c.delta);
        const D2DPoint after = *g->GetCurve(0)->parts[0]->GetPoint(0);
        EXPECT_EQ(h->view->GetCurrentGroup(), g) << c.what;
        if (!c.moves) {
            EXPECT_EQ(after.x, before.x) << c.what;
            EXPECT_EQ(after.y, before.y) << c.what;
            EXPECT_EQ(h->history()->GetCount(), 0) << c.what;
            EXPECT_FALSE(h->doc->IsModified()) << c.what;
            continue;
        }
        // Pixels are turned into the layer's own units. Device y grows downwards like page y but
        // against map y, so the sign flips for map layers alone: 10 pixels up, a delta of -10,
        // raises map y, while 3 pixels down adds to the sheet's page y.
        const double dx = page ? h->dc()->DeviceLengthXToPage(c.delta.x())
                               : c.delta.x() / h->dc()->GetDevicePerMapUnitX();
        const double dy = page ? h->dc()->DeviceLengthYToPage(c.delta.y())
                               : -c.delta.y() / h->dc()->GetDevicePerMapUnitY();
        EXPECT_NEAR(after.x - before.x, dx, 1e-9) << c.what;
        EXPECT_NEAR(after.y - before.y, dy, 1e-9) << c.what;
        EXPECT_EQ(h->history()->GetCount(), 1) << c.what;
        EXPECT_TRUE(h->doc->IsModified()) << c.what;
        // The operation stays armed for the next drag.
        EXPECT_EQ(h->view->Operation(), MapViewOperation::DragLayer) << c.what;
    }
}

// Covers a corner handle, where the factor comes from the pointer's horizontal position, and the
// bottom handle of a layer with no height in pixels.
TEST_F(MapViewSelect, HandlesResizeByTheHorizontalRatioAndAFlatLayerKeepsItsSize)
{
    auto h = MakeHarness();
    h->command(kLayerSelection);
    QTest::mouseClick(h->vp(), Qt::LeftButton, {}, h->at(250, 250));
    CBaseGroup* g = h->group("Small1");
    ASSERT_EQ(h->view->GetCurrentGroup(), g);
    const QRect s = h->box("Small1");
    const int w = s.right() - s.left();
    // With an odd width the integer w * 3 / 2 would drop half a pixel and the factor would miss
    // 1.5, so the exact comparison below depends on this.
    ASSERT_EQ(w % 2, 0) << "the fixture gives an even width, so 1.5 widths is a whole pixel";
    const D2DBox before = DataBox(*g);

    // The top-right handle, dragged to 1.5 box widths, wherever it is vertically.
    const QPoint handle(s.right() + 4, s.top() - 4);
    QTest::mouseMove(h->vp(), handle);
    // Hovering is enough to arm the handle, before any press. Handle 1 is the top-right one, and
    // handle 4, further down, is the bottom one.
    ASSERT_EQ(h->view->Operation(), MapViewOperation(int(MapViewOperation::ResizeHandle0) + 1));
    QTest::mousePress(h->vp(), Qt::LeftButton, {}, handle);
    // The pointer ends 1.5 widths from the left edge, though it travelled just half a width less 4
    // pixels from the handle. The factor is therefore taken from the position and not from the
    // travel. The 37 pixels downwards must have no effect.
    const QPoint to(s.left() + w * 3 / 2, s.top() + 37);
    QTest::mouseMove(h->vp(), to);
    EXPECT_DOUBLE_EQ(h->view->ResizeFactor(), 1.5);
    QTest::mouseRelease(h->vp(), Qt::LeftButton, {}, to);
    const double f = 1.5;
    const D2DBox after = DataBox(*g);
    // The bottom-left corner stays; both sides grow by the factor.
    EXPECT_NEAR(after.xmin, before.xmin, 1e-9);
    EXPECT_NEAR(after.ymin, before.ymin, 1e-9);
    // In numbers, 302 by 300 map units become 453 by 450, so the box ends as 100..553 by 100..550.
    EXPECT_NEAR(after.xmax - after.xmin, f * (before.xmax - before.xmin), 1e-9);
    EXPECT_NEAR(after.ymax - after.ymin, f * (before.ymax - before.ymin), 1e-9);
    ASSERT_EQ(h->history()->GetCount(), 1);
    EXPECT_EQ(h->history()->GetRecord(0)->action, model::kHtyScaleGroup);
    // The factor belongs to the drag in progress and is back at 1 after the release.
    EXPECT_DOUBLE_EQ(h->view->ResizeFactor(), 1.0);

    // A layer under one pixel high: its bottom handle gives factor 1, no record.
    QTest::mouseClick(h->vp(), Qt::LeftButton, {}, h->at(1200, 900)); // deselect
    h->view->SelectLayer(h->group("Flat"));
    const QRect flat = h->box("Flat");
    // A height of 0 pixels cannot serve as a divisor for a ratio, which is the case the rest of
    // this test needs.
    ASSERT_LE(flat.bottom() - flat.top(), 0);
    const QPoint bottom((flat.left() + flat.right()) / 2, flat.bottom() + 4);
    QTest::mouseMove(h->vp(), bottom);
    ASSERT_EQ(h->view->Operation(), MapViewOperation(int(MapViewOperation::ResizeHandle0) + 4));
    const D2DBox flatBefore = DataBox(*h->group("Flat"));
    Drag(h->vp(), bottom, bottom + QPoint(0, 30));
    EXPECT_DOUBLE_EQ(h->view->ResizeFactor(), 1.0);
    EXPECT_EQ(DataBox(*h->group("Flat")).ymin, flatBefore.ymin);
    // Still the one record from resizing Small1; the drag on Flat added none.
    EXPECT_EQ(h->history()->GetCount(), 1);
}

// Each edit must leave exactly one record, whatever number of layers it touches. Snapshots before
// and after the edit are then compared with the page after undo, redo and a second undo.
TEST_F(MapViewSelect, LastAndNextStepRestoreEveryEditExactlyInOneStep)
{
    // edit performs the whole gesture on a new harness, choosing its selection mode first; action
    // is the kind of record it must leave.
    struct Case {
        const char* what;
        std::function<void(Harness&)> edit;
        int action;
    } cases[] = {
        {"move a layer",
         [](Harness& h) {
             h.command(kLayerSelection);
             Drag(h.vp(), h.at(250, 250), h.at(250, 250) + QPoint(17, -9));
         },
         model::kHtyMoveGroup},
        {"resize a layer by a corner",
         [](Harness& h) {
             h.command(kLayerSelection);
             QTest::mouseClick(h.vp(), Qt::LeftButton, {}, h.at(250, 250));
             const QRect s = h.box("Small1");
             // The bottom-left handle, again 4 pixels outside, is pulled 25 pixels further out, so
             // the layer grows.
             const QPoint handle(s.left() - 4, s.bottom() + 4);
             QTest::mouseMove(h.vp(), handle);
             Drag(h.vp(), handle, handle + QPoint(-25, 0));
         },
         model::kHtyScaleGroup},
        {"delete a layer with the Delete key",
         [](Harness& h) {
             h.command(kLayerSelection);
             QTest::mouseClick(h.vp(), Qt::LeftButton, {}, h.at(250, 250));
             QTest::keyClick(h.vp(), Qt::Key_Delete);
         },
         model::kHtyDeleteGroup},
        {"move a view",
         [](Harness& h) {
             h.command(kViewSelection);
             // The point lies in Road, but in view selection the drag moves all of Base Map, so
             // River shifts as well although it is not movable as a layer.
             Drag(h.vp(), h.at(600, 600), h.at(600, 600) + QPoint(-12, 20));
         },
         model::kHtyMoveView},
        {"delete a view from the menu",
         [](Harness& h) {
             h.command(kViewSelection);
             QTest::mouseClick(h.vp(), Qt::LeftButton, {}, h.at(600, 600));
             // The runner's return value stands for the user's choice, so no real menu opens. The
             // same id deletes a layer in layer selection; in view selection it takes the view
             // with both its layers, in one record.
             SetMapMenuRunner([](const MapMenu&, QPoint) { return 69911; });
             QTest::mouseClick(h.vp(), Qt::RightButton, {}, h.at(600, 600));
             EXPECT_EQ(h.group("Road"), nullptr);
             EXPECT_EQ(h.group("River"), nullptr);
         },
         model::kHtyDeleteView},
    };
    for (const Case& c : cases) {
        auto h = MakeHarness();
        const PageState original = Snapshot(*h->page());
        c.edit(*h);
        const PageState edited = Snapshot(*h->page());
        ASSERT_EQ(h->history()->GetCount(), 1) << c.what;
        EXPECT_EQ(h->history()->GetRecord(0)->action, c.action) << c.what;
        EXPECT_TRUE(h->doc->IsModified()) << c.what;

        ZrCommandState state;
        // Right after an edit there is a step back and none forward.
        ASSERT_TRUE(h->view->OnUpdateCommand(kLastStep, state));
        EXPECT_TRUE(state.enabled) << c.what;
        ASSERT_TRUE(h->view->OnUpdateCommand(kNextStep, state));
        EXPECT_FALSE(state.enabled) << c.what;

        h->command(kLastStep);
        ExpectSameState(Snapshot(*h->page()), original, std::string(c.what) + ", undone");
        EXPECT_FALSE(h->history()->CanUndo()) << c.what;
        h->command(kNextStep);
        ExpectSameState(Snapshot(*h->page()), edited, std::string(c.what) + ", redone");
        // The second undo shows that redo left the record fit for use again, not just the page
        // looking right.
        h->command(kLastStep);
        ExpectSameState(Snapshot(*h->page()), original, std::string(c.what) + ", undone again");
        EXPECT_TRUE(h->view->WaitForIdle(10000));
        // Keeps a runner set by one case from answering in the next.
        SetMapMenuRunner({});
    }
}

// A tenth of a centimetre is 10 units for a map layer at 100 units per cm and 0.1 for the
// page-units sheet. The Down key lowers map y but raises page y, hence -10 for Small1 and +0.1 for
// Sheet.
TEST_F(MapViewSelect, ArrowKeysNudgeATenthOfACentimetreMarkModifiedAndRecordNothing)
{
    struct Case {
        Qt::Key key;
        const char* layer;
        double dx, dy; // in the layer's own units
    } cases[] = {
        {Qt::Key_Right, "Small1", 10, 0}, {Qt::Key_Left, "Small1", -10, 0},   {Qt::Key_Up, "Small1", 0, 10},
        {Qt::Key_Down, "Small1", 0, -10}, {Qt::Key_Right, "Sheet", 0.1, 0}, {Qt::Key_Down, "Sheet", 0, 0.1},
    };
    for (const Case& c : cases) {
        auto h = MakeHarness();
        h->view->SelectLayer(h->group(c.layer));
        h->vp()->setFocus();
        const D2DPoint before = *h->group(c.layer)->GetCurve(0)->parts[0]->GetPoint(0);
        QTest::keyClick(h->vp(), c.key);
        const D2DPoint after = *h->group(c.layer)->GetCurve(0)->parts[0]->GetPoint(0);
        EXPECT_NEAR(after.x - before.x, c.dx, 1e-9) << c.layer << " key " << c.key;
        EXPECT_NEAR(after.y - before.y, c.dy, 1e-9) << c.layer << " key " << c.key;
        EXPECT_EQ(h->history()->GetCount(), 0);
        EXPECT_TRUE(h->doc->IsModified()) << "a nudge is saved with the page";
    }
    // A layer that is not movable stays.
    auto h = MakeHarness();
    // River's view is movable but the layer is not, and the layer's own flag decides.
    h->view->SelectLayer(h->group("River"));
    const PageState before = Snapshot(*h->page());
    QTest::keyClick(h->vp(), Qt::Key_Right);
    ExpectSameState(Snapshot(*h->page()), before, "not movable");
    EXPECT_FALSE(h->doc->IsModified());
}

// The menu in a compact form: ids in order, "-" a separator, "x" after a
// greyed-out item, "*" after a checked one, a submenu in braces.
std::string Describe(const MapMenu& menu)
{
    std::string out;
    for (const MapMenuItem& item : menu) {
        if (!out.empty())
            out += ' ';
        if (item.IsSeparator()) {
            out += '-';
            continue;
        }
        // Separators have been dealt with above, so id 0 here means the head of a submenu. Its
        // entries are described by the same function, giving text such as "View{86016 86017*}".
        if (item.id == 0) {
            out += item.text.toStdString() + '{' + Describe(item.submenu) + '}';
            continue;
        }
        out += std::to_string(item.id);
        if (!item.enabled)
            out += 'x';
        if (item.checked)
            out += '*';
    }
    return out;
}

// Menus are built but not shown, so no runner is needed. Each is compared as a single string, so a
// changed order, a missing separator or a wrong state fails as surely as a wrong id.
TEST_F(MapViewSelect, TheRightButtonMenuOfEveryMode)
{
    const std::string nav = "32997 32993 32991 32990 32994 32996 32988";
    const std::string tail = "33159 33160 1000000";
    // The % marks where the list of layers goes. Each "1x" is a greyed-out placeholder, all
    // sharing id 1.
    const std::string layerHead = "33047 Map Layer{%} 1x 1x 1x 69911";
    const std::string layerTail = " - " + nav + " - 1x - 1x 1x 1x - " + tail;
    const auto layers = [](const char* checked) {
        // Tree order: "Base Map" (Road, River), then "Data".
        const char* names[] = {"Road", "River", "Big", "Small1", "Small2", "Sheet", "Flat"};
        std::string s;
        for (int i = 0; i < 7; ++i) {
            // 0x15000 is 86016, so the seven layers get 86016 to 86022. The order within a view is
            // that of adding, not of names, which would put River before Road. In view selection
            // the same ids stand for the views, 86016 for Base Map and 86017 for Data.
            s += (i ? " " : "") + std::to_string(0x15000 + i);
            if (checked && std::string(names[i]) == checked)
                s += '*';
        }
        return s;
    };
    // Takes the text by value, so layerHead stays usable for the next case. The text must contain
    // a %, since replace() throws when find() has found none.
    const auto with = [](std::string s, const std::string& sub) { return s.replace(s.find('%'), 1, sub); };
    struct Case {
        const char* what;
        std::function<void(Harness&)> setUp;
        std::string expected;
    } cases[] = {
        {"cursor", [](Harness&) {}, "33047 - " + nav + " - " + tail},
        {"collecting a polyline for a dialog", [](Harness& h) { h.view->SetPickMode(MapPickMode::Polyline); },
         "33145"},
        {"drawing profile lines", [](Harness& h) { h.view->SetGridToolMode(MapGridTool::ProfileLines); }, "33145"},
        {"another grid tool", [](Harness& h) { h.view->SetGridToolMode(MapGridTool::PointValue); }, nav},
        {"linkage without a linkage layer", [](Harness& h) { h.view->SetSelectMode(MapSelectMode::Linkage); },
         nav},
        {"view selection, no view selected", [](Harness& h) { h.command(kViewSelection); },
         "33047 View{86016 86017} 1x 1x 1x 69911 90113 - " + nav + " 1x - " + tail},
        {"view selection, Data selected",
         [](Harness& h) {
             h.command(kViewSelection);
             h.view->SelectView(model::kViewData);
         },
         "33047 View{86016 86017*} 1x 1x 1x 69911 90113 - " + nav + " 1x - " + tail},
        {"layer selection without a current layer", [](Harness& h) { h.command(kLayerSelection); },
         with(layerHead, layers(nullptr)) + layerTail},
        {"layer selection with a current layer", [](Harness& h) { h.view->SelectLayer(h.group("Small1")); },
         with(layerHead, layers("Small1")) + " 90113" + layerTail},
        {"CAD mode while not editing",
         [](Harness& h) { h.view->SetSelectMode(MapSelectMode::CadEditing); },
         with(layerHead, layers(nullptr)) + layerTail},
    };
    for (const Case& c : cases) {
        auto h = MakeHarness();
        c.setUp(*h);
        EXPECT_EQ(Describe(h->view->BuildContextMenu()), c.expected) << c.what;
    }
}

// One runner serves the whole test and reads answer by reference, so each step sets the next
// choice before it clicks. The counter proves that the menu really came up each time.
TEST_F(MapViewSelect, AMenuChoiceRunsOnTheViewAndAPlaceholderNever)
{
    auto h = MakeHarness();
    h->command(kLayerSelection);
    int shown = 0;
    int answer = 0;
    SetMapMenuRunner([&](const MapMenu&, QPoint) {
        ++shown;
        return answer;
    });
    // The fourth entry of "Map Layer" (Base Map's two, then Data's) is Small1.
    answer = 0x15000 + 3;
    QTest::mouseClick(h->vp(), Qt::RightButton, {}, h->at(250, 250));
    EXPECT_EQ(shown, 1);
    ASSERT_NE(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->GetCurrentGroup()->GetName(), QStringLiteral("Small1"));

    // A greyed-out placeholder, or nothing chosen, changes nothing.
    for (int none : {1, 0}) {
        // 1 is the id the placeholders share and 0 stands for a menu closed without a choice.
        answer = none;
        QTest::mouseClick(h->vp(), Qt::RightButton, {}, h->at(250, 250));
        EXPECT_EQ(h->view->GetCurrentGroup(), h->group("Small1"));
    }
    EXPECT_EQ(shown, 3);

    // Delete Layer arrives as its low 16 bits and deletes in one step.
    answer = 69911;
    QTest::mouseClick(h->vp(), Qt::RightButton, {}, h->at(250, 250));
    EXPECT_EQ(h->group("Small1"), nullptr);
    // A count of 1 also shows that choosing a layer from the menu and the two empty choices
    // recorded nothing.
    EXPECT_EQ(h->history()->GetCount(), 1);
    ZrCommandState state;
    ASSERT_TRUE(h->view->OnUpdateCommand(kDeleteLow, state));
    EXPECT_FALSE(state.enabled) << "nothing selected any more";
}

// Runs each mode command, then asks for the state of all three, so exactly one may be checked at a
// time.
TEST_F(MapViewSelect, ModeCommandsCheckTheirModeAndLeaveCadEditingAlone)
{
    auto h = MakeHarness();
    struct Case {
        int id;
        MapSelectMode mode;
    } cases[] = {{kViewSelection, MapSelectMode::ViewSelection},
                 {kLayerSelection, MapSelectMode::LayerSelection},
                 {kCursor, MapSelectMode::Cursor}};
    for (const Case& c : cases) {
        // Gives the command an operation to clear; without it the check for None could pass on a
        // view that had none to begin with.
        h->view->SetOperation(MapViewOperation::Pan);
        h->command(c.id);
        EXPECT_EQ(h->view->SelectMode(), c.mode);
        EXPECT_EQ(h->view->Operation(), MapViewOperation::None);
        for (const Case& other : cases) {
            ZrCommandState state;
            ASSERT_TRUE(h->view->OnUpdateCommand(other.id, state));
            EXPECT_TRUE(state.enabled);
            EXPECT_EQ(state.checked, other.id == c.id) << c.id << " / " << other.id;
        }
    }
    // Choosing the layer mode drops a selected view, the view mode a layer.
    h->command(kViewSelection);
    // A view is selected first so that the switch to layer selection has something to drop; the
    // layer below does the same for the way back.
    h->view->SelectView(model::kViewBaseMap);
    h->command(kLayerSelection);
    EXPECT_TRUE(h->view->GetCurrentViewName().isEmpty());
    h->view->SelectLayer(h->group("Big"));
    h->command(kViewSelection);
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    // Modes and selections are not part of the saved page, so none of this may mark the document
    // modified.
    EXPECT_FALSE(h->doc->IsModified());
}

} // namespace map_view_select_tests
