// Drawing and editing features with the CAD toolbar on an offscreen map view,
// driven by mouse and key events on the view's viewport.
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/ZrCADToolBar.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;

namespace cad_toolbar_tests {

// Members are destroyed in reverse order, so the view goes before the document it shows. The layer
// and bar pointers are borrowed: the page owns the group, and the toolbar is the shared one from
// GetCadToolBar. A recorded layer edit swaps the group for a clone, after which layer has to be
// fetched again.
struct CadHarness {
    std::unique_ptr<CMapDoc> doc;
    std::unique_ptr<CDlgMapView> view;
    CBaseGroup* layer = nullptr;
    ZrCADToolBar* bar = nullptr;

    model::ZrBasemap* page() const { return doc->GetBasemap(); }
    model::ZrHtyStack* history() const { return page()->GetHistory(); }
    QWidget* vp() const { return view->Viewport(); }
    // Expected positions go through the toolbar's own pixel conversion, so they carry the same
    // whole-pixel input as the clicks they are compared with.
    D2DPoint At(QPoint p) const { return bar->DeviceToLayer(p); }
    void Click(QPoint p) const { QTest::mouseClick(vp(), Qt::LeftButton, {}, p); }
    void DoubleClick(QPoint p) const
    {
        // Sends the bare double-click event with no press or release around it, so a test can tell
        // the point added by the double click from those added by earlier clicks.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), vp()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }
    // Calls the view's handlers directly instead of sending events. The stop halfway gives the
    // tool one intermediate position before the final one, as a real drag would.
    void Drag(QPoint from, QPoint to) const
    {
        view->HandleMousePress(from, Qt::LeftButton);
        view->HandleMouseMove((from + to) / 2, Qt::LeftButton);
        view->HandleMouseMove(to, Qt::LeftButton);
        view->HandleMouseRelease(to, Qt::LeftButton);
    }
    // A failing ASSERT leaves just this helper; the test body carries on after it.
    void Tool(int id) const { ASSERT_TRUE(view->OnCommand(id)); }
};

// Map (0..1000, 0..800) on the page rectangle (1..11, 1..9) cm, one empty
// editable layer of map coordinates, edited in a shown view.
std::unique_ptr<CadHarness> MakeCadView()
{
    auto h = std::make_unique<CadHarness>();
    // 1000 by 800 map units lie on 10 by 8 cm of page, so both axes have 100 map units per cm. The
    // arrow key test counts on that ratio.
    auto page = test::MakeTestPage(model::D2DBox(0, 1000, 0, 800), model::D2DBox(1, 11, 1, 9), 100, 10000);
    auto g = std::make_unique<CBaseGroup>();
    g->name = QStringLiteral("Edit");
    g->SetViewName(QStringLiteral("Data"));
    // The page takes the group over and hands back a plain pointer. It stays good when the page
    // itself moves into the document below.
    h->layer = page->AddGroup(std::move(g));
    h->doc = std::make_unique<CMapDoc>();
    h->doc->OnNewDocument();
    h->doc->SetBasemap(std::move(page));
    h->view = std::make_unique<CDlgMapView>();
    h->view->SetDocument(h->doc.get());
    h->view->resize(QSize(480, 400));
    h->view->show();
    // The window is exposed, sized and idle before any test converts pixels or clicks, since both
    // depend on the view's final layout.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(h->view.get()));
    h->view->OnInitialUpdate();
    EXPECT_TRUE(h->view->WaitForIdle(10000));
    // The group to edit is made current before BeginCadEditing; a test that leaves editing and
    // comes back repeats this pair in the same order.
    h->page()->SetCurrentGroup(QStringLiteral("Edit"), -1);
    h->view->BeginCadEditing();
    EXPECT_TRUE(h->view->IsCadEditing());
    h->bar = GetCadToolBar();
    h->bar->SetPolygonSides(kCadDefaultSides);
    h->bar->SetSnapMode(kCadSnapNone);
    h->bar->SetTool(kCadSelect); // the one toolbar outlives each test's view
    // Clears whatever the setup itself marked, so that a later IsModified answers for the test's
    // own edits.
    h->doc->SetModifiedFlag(false);
    return h;
}

// Returns copies, so a list taken before an edit or an undo still holds the old positions
// afterwards.
std::vector<D2DPoint> Vertices(const D2Polyline& line)
{
    std::vector<D2DPoint> out;
    for (int i = 0; i < line.GetCount(); ++i)
        out.push_back(*line.GetPoint(i));
    return out;
}

void ExpectNear(const D2DPoint& a, const D2DPoint& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// A curve of the given map points added to the layer.
D2CurveFeature* AddCurve(CBaseGroup* layer, const std::vector<D2DPoint>& pts)
{
    // The layer owns the curve once AddCurve has it; the plain pointer is read out before the
    // move, because the unique_ptr is empty after it. Callers may use the result while the curve
    // stays in the layer.
    auto c = std::make_unique<D2CurveFeature>();
    auto part = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : pts)
        part->AddPoint(p.x, p.y);
    c->AddPart(std::move(part));
    D2CurveFeature* raw = c.get();
    layer->AddCurve(std::move(c));
    return raw;
}

class CadToolBarTest : public ::testing::Test {
protected:
    void SetUp() override { ZrUiScript::SetScripted(true); }
    void TearDown() override
    {
        // Runs after the test body's locals are gone. The askers are lambdas that may refer to
        // such locals, as the label test's does to its text, so they are dropped here together
        // with the view. There may be no toolbar at all, hence the check.
        if (ZrCADToolBar* bar = FindCadToolBar()) {
            bar->SetLabelAsker({});
            bar->SetFeatureEditor({});
            bar->SetSidesAsker({});
            bar->AttachView(nullptr);
        }
        ZrUiScript::SetScripted(false);
    }
};

TEST_F(CadToolBarTest, PolylineDoubleClickStoresTheLastPointTwiceInOneUndoStep)
{
    auto h = MakeCadView();
    h->Tool(kCadPolyline);
    const QPoint a(100, 100), b(200, 150), c(260, 90);
    h->Click(a);
    h->Click(b);
    h->Click(c);
    EXPECT_TRUE(h->bar->IsSketching());
    h->DoubleClick(c);
    ASSERT_EQ(h->layer->GetCurveCount(), 1);
    const auto v = Vertices(*h->layer->GetCurve(0)->GetPart(0));
    // Three clicks give three vertices, and the double click adds a fourth at its own position
    // before it ends the sketch.
    ASSERT_EQ(v.size(), 4u);
    ExpectNear(v[0], h->At(a));
    ExpectNear(v[1], h->At(b));
    ExpectNear(v[2], h->At(c));
    ExpectNear(v[3], h->At(c));
    EXPECT_FALSE(h->bar->IsSketching());
    EXPECT_TRUE(h->doc->IsModified());
    // A single Undo removes the whole four-vertex curve, so the clicks of a sketch are not steps
    // of their own.
    h->history()->Undo();
    EXPECT_EQ(h->layer->GetCurveCount(), 0);

    // A double click as the very first action adds nothing.
    h->DoubleClick(a);
    EXPECT_EQ(h->layer->GetCurveCount(), 0);
}

TEST_F(CadToolBarTest, RegularPolygonHasNVerticesFirstAtTheSecondClick)
{
    auto h = MakeCadView();
    // 3 and 360 are the two ends of the accepted range; 7 is an ordinary count between them.
    for (int sides : {3, 7, 360}) {
        h->bar->SetSidesAsker([sides](int, QWidget*) { return sides; });
        h->Tool(kCadRegular);
        // Polygons from earlier turns stay in the layer, so the old count is also the index of the
        // new one: 0, 1 and 2 over the three turns.
        const int before = h->layer->GetPolygonCount();
        const QPoint centre(240, 200), vertex(300, 170);
        h->Click(centre);
        h->Click(vertex);
        ASSERT_EQ(h->layer->GetPolygonCount(), before + 1) << sides;
        const D2PolygonFeature* g = h->layer->GetPolygon(before);
        const auto v = Vertices(*g->GetPart(0));
        ASSERT_EQ(int(v.size()), sides);
        ExpectNear(v[0], h->At(vertex));
        // Every vertex lies on the circle about the centre through the
        // second click, in whole pixels (truncated, and again on the way back).
        const QPoint c = h->bar->LayerToDevice(h->At(centre));
        // The clicks are 60 pixels across and 30 up from each other, so the radius is about 67
        // pixels. The tolerance of 3 covers the truncation of both the centre and the tested
        // vertex.
        const double r = std::hypot(vertex.x() - c.x(), vertex.y() - c.y());
        for (const D2DPoint& p : v) {
            const QPoint d = h->bar->LayerToDevice(p) - c;
            EXPECT_NEAR(std::hypot(d.x(), d.y()), r, 3.0);
        }
    }
}

TEST_F(CadToolBarTest, SideCountsOutsideTheRangeGiveFive)
{
    auto h = MakeCadView();
    // The range is 3 to 360, both included. A count outside it is replaced by 5 and not clamped to
    // the nearer end: 361 gives 5, not 360.
    const struct {
        int asked, kept;
    } cases[] = {{0, 5}, {2, 5}, {3, 3}, {360, 360}, {361, 5}, {-4, 5}};
    for (const auto& c : cases) {
        h->bar->SetPolygonSides(c.asked);
        EXPECT_EQ(h->bar->PolygonSides(), c.kept) << c.asked;
    }
}

TEST_F(CadToolBarTest, CompleteWithNothingDrawnAddsNothing)
{
    auto h = MakeCadView();
    h->Tool(kCadRegular);
    // Never drawn.
    h->Tool(kCadCmdComplete);
    EXPECT_EQ(h->layer->GetPolygonCount(), 0);
    // One finished: Complete afterwards does not add a second from its points.
    h->Click(QPoint(200, 200));
    h->Click(QPoint(230, 200));
    ASSERT_EQ(h->layer->GetPolygonCount(), 1);
    h->Tool(kCadCmdComplete);
    EXPECT_EQ(h->layer->GetPolygonCount(), 1);
    // Only the centre given.
    h->Click(QPoint(100, 100));
    h->Tool(kCadCmdComplete);
    EXPECT_EQ(h->layer->GetPolygonCount(), 1);
}

TEST_F(CadToolBarTest, RectangleWithASharedXStillCommitsFourVertices)
{
    auto h = MakeCadView();
    h->Tool(kCadRectangle);
    h->Click(QPoint(150, 100));
    // Both clicks are in pixel column 150, so the rectangle has no width and its corners coincide
    // in pairs. They are still stored as four vertices.
    h->Click(QPoint(150, 220));
    ASSERT_EQ(h->layer->GetPolygonCount(), 1);
    const D2PolygonFeature* g = h->layer->GetPolygon(0);
    EXPECT_EQ(g->GetPart(0)->GetCount(), 4);
    EXPECT_EQ(g->fillColor, 0x323232);
    // Vertex 2 is the corner opposite the first click, so it has to sit exactly at the second
    // click.
    ExpectNear(*g->GetPart(0)->GetPoint(2), h->At(QPoint(150, 220)));
}

TEST_F(CadToolBarTest, SnapToPointsTakesTheFirstVertexInStoredOrderWithinReach)
{
    auto h = MakeCadView();
    const QPoint click(200, 200);
    // Far curve first: its box misses the pointer and is skipped.
    AddCurve(h->layer, {h->At(QPoint(20, 20)), h->At(QPoint(40, 30))});
    // Within reach but farther (4 px), stored before the nearer one (1 px).
    AddCurve(h->layer, {h->At(QPoint(80, 300)), h->At(click + QPoint(4, 3))});
    AddCurve(h->layer, {h->At(click + QPoint(1, 0)), h->At(QPoint(400, 50))});
    h->view->OnCommand(kCadCmdSnapPoint);
    ASSERT_EQ(h->bar->SnapMode(), kCadSnapPoints);
    // The snap mode set by the command stays in force when another tool is chosen.
    h->Tool(kCadSymbol);
    h->Click(click);
    ASSERT_EQ(h->layer->GetPointCount(), 1);
    const model::D2PointFeature* p = h->layer->GetPoint(0);
    // The search stops at the first vertex within reach and does not look for the nearest, so the
    // order of the AddCurve calls above decides the result.
    ExpectNear(D2DPoint(p->x, p->y), h->At(click + QPoint(4, 3)));

    // Far from every vertex: nothing is added and no press is counted.
    h->Tool(kCadLine);
    h->Click(QPoint(300, 330));
    EXPECT_FALSE(h->bar->IsSketching());
    // Three are the curves added at the start; the click on the line tool left no curve and no
    // sketch behind.
    EXPECT_EQ(h->layer->GetCurveCount(), 3);
}

TEST_F(CadToolBarTest, VertexDragAddAndDeleteUndo)
{
    auto h = MakeCadView();
    const QPoint p0(100, 100), p1(200, 100), p2(300, 160);
    D2CurveFeature* c = AddCurve(h->layer, {h->At(p0), h->At(p1), h->At(p2)});
    const std::vector<D2DPoint> original = Vertices(*c->GetPart(0));
    // A copy by value, because the drag changes the curve and its box in place.
    const D2DBox boxBefore = *c->GetBoundRect();
    h->view->RefreshView(true);
    // One pixel off the line: selection works by nearness and does not need an exact hit.
    h->Click(p1 + QPoint(0, 1));
    ASSERT_EQ(h->bar->GetSelectedFeature(), c);
    h->Tool(kCadCmdEditFeature);
    ASSERT_EQ(h->bar->Tool(), kCadEditFeature);

    // Drag the middle vertex down: moved in place, box follows, one record.
    const int records = h->history()->GetCount();
    // Hovering over a vertex with no button down changes the tool from kCadEditFeature to
    // kCadOverVertex. The press that starts the drag then takes hold of that vertex.
    h->view->HandleMouseMove(p1, Qt::NoButton);
    ASSERT_EQ(h->bar->Tool(), kCadOverVertex);
    h->Drag(p1, p1 + QPoint(0, 120));
    ExpectNear(*c->GetPart(0)->GetPoint(1), h->At(p1 + QPoint(0, 120)));
    // Map y grows upward while pixel rows grow downward. The vertex goes from row 100 to row 220,
    // past p2 at row 160 which held the lowest map y, so ymin has to fall.
    EXPECT_LT(c->GetBoundRect()->ymin, boxBefore.ymin - 1.0);
    EXPECT_EQ(h->history()->GetCount(), records + 1);
    EXPECT_TRUE(h->doc->IsModified());

    // Add a vertex on the first segment.
    h->view->HandleMouseMove(QPoint(400, 300), Qt::NoButton);
    h->Tool(kCadCmdAddPoint);
    const QPoint added(150, 140);
    // After the first drag the first segment runs from pixel (100, 100) to (200, 220). A press at
    // (150, 120) puts the new vertex into that segment, at index 1, and it is stored where the
    // button is released, not where it was pressed.
    h->Drag(QPoint(150, 120), added);
    ASSERT_EQ(c->GetPart(0)->GetCount(), 4);
    ExpectNear(*c->GetPart(0)->GetPoint(1), h->At(added));

    // Delete it again.
    h->Tool(kCadCmdDeletePoint);
    h->Click(added);
    ASSERT_EQ(c->GetPart(0)->GetCount(), 3);

    // Undo delete, add and drag: back to the original.
    h->view->OnCommand(kCadCmdExit); // the selection must not outlive the steps
    for (int i = 0; i < 3; ++i)
        h->history()->Undo();
    // Undo may put back a different object, so the curve is read from the layer again and not
    // through c.
    ASSERT_EQ(h->layer->GetCurveCount(), 1);
    const auto back = Vertices(*h->layer->GetCurve(0)->GetPart(0));
    ASSERT_EQ(back.size(), original.size());
    for (size_t i = 0; i < back.size(); ++i)
        ExpectNear(back[i], original[i]);
    ExpectNear(D2DPoint(h->layer->GetCurve(0)->GetBoundRect()->xmin, h->layer->GetCurve(0)->GetBoundRect()->ymin),
               D2DPoint(boxBefore.xmin, boxBefore.ymin));
}

TEST_F(CadToolBarTest, DeletingTheLastVertexRemovesPartAndFeatureInOneStep)
{
    auto h = MakeCadView();
    const QPoint a(150, 150);
    D2CurveFeature* c = AddCurve(h->layer, {h->At(a)});
    // A second part with two vertices: the feature outlives its first part.
    auto part = std::make_unique<D2Polyline>();
    part->AddPoint(h->At(QPoint(250, 250)).x, h->At(QPoint(250, 250)).y);
    part->AddPoint(h->At(QPoint(300, 250)).x, h->At(QPoint(300, 250)).y);
    c->AddPart(std::move(part));
    h->view->RefreshView(true);
    h->bar->SetSelectedFeature(c);
    h->Tool(kCadCmdEditFeature);
    h->Tool(kCadCmdDeletePoint);

    const int records = h->history()->GetCount();
    // The first part has one vertex, so this click removes the part as well. The two-vertex part
    // then moves up to index 0, and c itself stays valid.
    h->Click(a);
    ASSERT_EQ(h->layer->GetCurveCount(), 1);
    EXPECT_EQ(c->GetPartCount(), 1);
    EXPECT_EQ(c->GetPart(0)->GetCount(), 2);
    h->Click(QPoint(250, 250));
    h->Click(QPoint(300, 250));
    // The feature went with its last part.
    EXPECT_EQ(h->layer->GetCurveCount(), 0);
    EXPECT_EQ(h->bar->GetSelectedFeature(), nullptr);
    // Three clicks make three records, although the last one takes the vertex, its part and the
    // feature together.
    EXPECT_EQ(h->history()->GetCount(), records + 3);

    // One undo brings the feature back whole, with its one part.
    h->history()->Undo();
    ASSERT_EQ(h->layer->GetCurveCount(), 1);
    ASSERT_EQ(h->layer->GetCurve(0)->GetPartCount(), 1);
    // The state just before the last click: one part holding one vertex. The next undo gives back
    // its second vertex, and the third gives back the deleted first part.
    EXPECT_EQ(h->layer->GetCurve(0)->GetPart(0)->GetCount(), 1);
    h->history()->Undo();
    EXPECT_EQ(h->layer->GetCurve(0)->GetPart(0)->GetCount(), 2);
    h->history()->Undo();
    EXPECT_EQ(h->layer->GetCurve(0)->GetPartCount(), 2);
}

TEST_F(CadToolBarTest, LabelWithBlankTextIsNotCreated)
{
    auto h = MakeCadView();
    QString text;
    // Captures text by reference, so each assignment below changes what the asker enters. It
    // returns true every time, so a missing label is due to the blank text and not to a cancelled
    // dialog.
    h->bar->SetLabelAsker([&](model::D2AnnoteFeature& label, QWidget*) {
        label.SetText(text);
        return true;
    });
    h->Tool(kCadLabel);
    for (const char* blank : {"", "   ", "\t"}) {
        text = QString::fromLatin1(blank);
        h->Click(QPoint(200, 200));
        EXPECT_EQ(h->layer->GetAnnoteCount(), 0);
        // A refused label leaves the label tool active for another click; a created one returns to
        // kCadSelect, as checked at the end.
        EXPECT_EQ(h->bar->Tool(), kCadLabel);
    }
    text = QStringLiteral("Well 7");
    h->Click(QPoint(200, 200));
    ASSERT_EQ(h->layer->GetAnnoteCount(), 1);
    EXPECT_EQ(h->layer->GetAnnote(0)->GetText(), QStringLiteral("Well 7"));
    ExpectNear(D2DPoint(h->layer->GetAnnote(0)->x, h->layer->GetAnnote(0)->y), h->At(QPoint(200, 200)));
    EXPECT_EQ(h->bar->Tool(), kCadSelect);
}

TEST_F(CadToolBarTest, LeavingEditingCancelsTheSketch)
{
    auto h = MakeCadView();
    h->Tool(kCadPolyline);
    h->Click(QPoint(100, 100));
    h->Click(QPoint(150, 120));
    ASSERT_TRUE(h->bar->IsSketching());
    h->view->OnCommand(kCadCmdExitEditing);
    EXPECT_FALSE(h->view->IsCadEditing());
    EXPECT_FALSE(h->bar->IsSketching());
    // Editing again, Complete has nothing to commit.
    h->page()->SetCurrentGroup(QStringLiteral("Edit"), -1);
    h->view->BeginCadEditing();
    h->Tool(kCadPolyline);
    h->Tool(kCadCmdComplete);
    // The two points clicked before leaving would have been enough for a curve, so a count of 0
    // shows they were dropped with the sketch.
    EXPECT_EQ(h->layer->GetCurveCount(), 0);
}

TEST_F(CadToolBarTest, SelectionIsForgottenWhenThePageGroupsChange)
{
    auto h = MakeCadView();
    D2CurveFeature* c = AddCurve(h->layer, {h->At(QPoint(100, 100)), h->At(QPoint(300, 200))});
    h->bar->SetSelectedFeature(c);
    ASSERT_EQ(h->bar->GetSelectedFeature(), c);
    // A layer swapped for its clone (as a recorded layer edit does) frees
    // nothing here but makes the pointer suspect: it is dropped.
    ASSERT_NE(h->history()->RecordModifyGroup(h->layer), nullptr);
    EXPECT_EQ(h->bar->GetSelectedFeature(), nullptr);

    // The page now holds the clone, so both the layer and the curve are fetched again before the
    // second half selects anything.
    h->layer = h->view->GetCurrentGroup();
    c = h->layer->GetCurve(0);
    h->bar->SetSelectedFeature(c);
    h->history()->Undo();
    EXPECT_EQ(h->bar->GetSelectedFeature(), nullptr);
}

TEST_F(CadToolBarTest, ArrowKeysMoveTheSelectionAndMarkTheDocumentModified)
{
    auto h = MakeCadView();
    D2CurveFeature* c = AddCurve(h->layer, {D2DPoint(100, 100), D2DPoint(300, 200)});
    h->bar->SetSelectedFeature(c);
    const int records = h->history()->GetCount();
    QTest::keyClick(h->vp(), Qt::Key_Right);
    // 0.05 cm at 100 map units per cm.
    EXPECT_NEAR(c->GetPart(0)->GetPoint(0)->x, 105.0, 1e-9);
    QTest::keyClick(h->vp(), Qt::Key_Up);
    EXPECT_NEAR(c->GetPart(0)->GetPoint(0)->y, 105.0, 1e-9);
    EXPECT_TRUE(h->doc->IsModified());
    // A key move changes the curve and sets the modified flag without adding an undo record,
    // unlike a vertex drag.
    EXPECT_EQ(h->history()->GetCount(), records);
}

TEST_F(CadToolBarTest, ContextItemsFollowToolAndSelection)
{
    auto h = MakeCadView();
    const auto ids = [](const MapMenu& m) {
        std::vector<int> out;
        for (const MapMenuItem& i : m)
            out.push_back(i.id);
        return out;
    };
    MapMenu menu;
    h->view->OnCommand(kCadLine);
    h->bar->SetSnapMode(kCadSnapLines);
    h->bar->AddContextItems(menu);
    EXPECT_EQ(ids(menu), (std::vector<int>{kCadCmdComplete, kCadCmdExit, kCadCmdSnapPoint, kCadCmdSnapLine, 0, 0,
                                           kCadCmdCancel}));
    // Entry 3 is the line snap command. With that mode on, its text offers to switch it off.
    EXPECT_EQ(menu[3].text, QStringLiteral("Cancel Snap Line"));

    menu.clear();
    h->view->OnCommand(kCadSelect);
    h->bar->AddContextItems(menu);
    EXPECT_TRUE(menu.empty());
    // The menu can be filled again without clearing, as the select tool with nothing selected
    // added no entries.
    h->bar->SetSelectedFeature(AddCurve(h->layer, {D2DPoint(1, 1), D2DPoint(5, 5)}));
    h->bar->AddContextItems(menu);
    EXPECT_EQ(ids(menu), (std::vector<int>{kCadCmdDeleteFeature, 0, kCadCmdEditFeature, kCadCmdAddPoint,
                                           kCadCmdDeletePoint, 0}));
    // Entry 2 is the edit command, unchecked because the feature is selected but not being edited;
    // entry 3, adding a point, is disabled in that state.
    EXPECT_FALSE(menu[2].checked);
    EXPECT_FALSE(menu[3].enabled);
}

} // namespace cad_toolbar_tests
