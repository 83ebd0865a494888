// The section view's left button: hover tests around the current layer and
// view, move, resize and splitter drags with their undo records, the
// multiple selections with Ctrl and Alt, the marquee zoom, and the align,
// size and arrange commands over the multiple selection.
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrLayerTree.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapPickSession.h"
#include "map/view/ZrPageView.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/section/view/SecViewTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QSize>
#include <QTest>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace sec_mouse_tests {

// ---- the page ----------------------------------------------------------------

std::unique_ptr<CBaseGroup> RectLayer(const QString& name, const D2DBox& b, bool movable = true)
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    g->SetCoordKind(model::kCoordPageUnits);
    g->movable = movable;
    auto line = std::make_unique<model::D2Polyline>();
    for (const D2DPoint& p : {D2DPoint(b.xmin, b.ymin), D2DPoint(b.xmax, b.ymin), D2DPoint(b.xmax, b.ymax),
                              D2DPoint(b.xmin, b.ymax), D2DPoint(b.xmin, b.ymin)})
        line->AddPoint(p.x, p.y);
    auto polygon = std::make_unique<model::D2PolygonFeature>();
    polygon->fillColor = 0xC0C0C0;
    polygon->AddPart(std::move(line));
    g->AddPolygon(std::move(polygon));
    return g;
}

struct Harness {
    std::unique_ptr<CSecDoc> doc; // outlives the view
    std::unique_ptr<CDlgSecView> view;
    int mainId = -1, setId = -1, s1 = -1, s2 = -1, s3 = -1, planId = -1, itemId = -1;
    CBaseGroup* a = nullptr;
    CBaseGroup* b = nullptr;
    CBaseGroup* c = nullptr;
    CBaseGroup* grid = nullptr;
    CBaseGroup* locked = nullptr;
    CBaseGroup* flat = nullptr;

    model::ZrSecBasemap* page() const { return doc->GetSectionMap(); }
    model::MapDrawContext* dc() const { return page()->GetDrawContext(); }
    model::CSecHTYStack* history() const { return page()->GetHistory(); }
    QWidget* vp() const { return view->Viewport(); }
    D2DBox Extent(CBaseGroup* g) const { return *g->GetMapExtent(); }
    D2DBox ViewRect(int id) const { return page()->GetViewById(id)->rcView; }
    // Page units of one device pixel.
    double Px() const { return dc()->DeviceLengthXToPage(1); }
};

// A 40 x 30 cm page: the main view; a section group (movable) with three
// sections side by side at x = 2, 11, 14, 20; a plan view (movable); an
// item view; and page-unit layers in the main view.
std::unique_ptr<Harness> MakeHarness()
{
    auto h = std::make_unique<Harness>();
    auto page = std::make_unique<model::ZrSecBasemap>();
    model::PageSetupParam paper;
    paper.strPaperName = QStringLiteral("Test");
    paper.dWidth = 40.0;
    paper.dHeight = 30.0;
    page->SetPageSetup(paper);
    const D2DBox sheet(0.0, 40.0, 0.0, 30.0);
    page->SetPageRect(sheet);
    page->SetMapDataRect(sheet);
    page->SetScale(1.0, 1.0);
    const QString main = QStringLiteral("m.zsec");
    h->mainId = page->FindOrAddView(main, -1, D2DBox(1, 39, 1, 29), model::kViewKindMain, 0);
    h->setId = page->FindOrAddView(QStringLiteral("Set"), -1, D2DBox(2, 20, 2, 14), model::kViewKindSectionSet, 3);
    h->s1 = page->FindOrAddView(QStringLiteral("S1"), h->setId, D2DBox(2, 11, 2, 14), model::kViewKindSection, 5);
    h->s2 = page->FindOrAddView(QStringLiteral("S2"), h->setId, D2DBox(11, 14, 2, 14), model::kViewKindSection, 5);
    h->s3 = page->FindOrAddView(QStringLiteral("S3"), h->setId, D2DBox(14, 20, 2, 14), model::kViewKindSection, 5);
    h->planId = page->FindOrAddView(QStringLiteral("Plan"), -1, D2DBox(22, 30, 2, 10), model::kViewKindPlan, 2);
    h->itemId = page->FindOrAddView(QStringLiteral("Item"), -1, D2DBox(32, 38, 2, 6), model::kViewKindItem, 1);
    // Side by side, as laid out by hand.
    page->GetViewById(h->setId)->nLayout = model::kViewLayoutRow;
    page->GetViewById(h->s1)->rcView = D2DBox(2, 11, 2, 14);
    page->GetViewById(h->s2)->rcView = D2DBox(11, 14, 2, 14);
    page->GetViewById(h->s3)->rcView = D2DBox(14, 20, 2, 14);
    page->SetViewMovable(h->setId, true);
    page->SetViewMovable(h->planId, true);

    const auto add = [&](std::unique_ptr<CBaseGroup> g) {
        const QString name = g->name;
        return page->AddGroup(name, std::move(g), main, h->mainId, false);
    };
    h->a = add(RectLayer(QStringLiteral("A"), D2DBox(4, 8, 16, 20)));
    h->b = add(RectLayer(QStringLiteral("B"), D2DBox(10, 14, 17, 22)));
    h->c = add(RectLayer(QStringLiteral("C"), D2DBox(16, 24, 18, 20)));
    auto locked = RectLayer(QStringLiteral("Locked"), D2DBox(35, 38, 24, 28));
    locked->editable = false;
    h->locked = add(std::move(locked));
    auto grid = std::make_unique<model::ZrGrid>();
    grid->name = QStringLiteral("Grid");
    grid->editable = true;
    grid->SetCoordKind(model::kCoordPageUnits);
    grid->SetDataExtent(D2DBox(26, 33, 16, 23));
    h->grid = add(std::move(grid));
    // A layer flat on screen: a horizontal line.
    auto flat = std::make_unique<CBaseGroup>();
    flat->name = QStringLiteral("Flat");
    flat->SetCoordKind(model::kCoordPageUnits);
    auto curve = std::make_unique<model::D2CurveFeature>();
    auto line = std::make_unique<model::D2Polyline>();
    line->AddPoint(4.0, 26.0);
    line->AddPoint(12.0, 26.0);
    curve->AddPart(std::move(line));
    flat->AddCurve(std::move(curve));
    h->flat = add(std::move(flat));

    h->doc = std::make_unique<CSecDoc>();
    h->doc->OnNewDocument();
    h->view = test::OpenSecTestView(*h->doc, std::move(page), QSize(560, 440), test::kSecViewShownIdle);
    return h;
}

// ---- input ---------------------------------------------------------------------

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods,
                  QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(w, &e);
}

void Hover(QWidget* w, QPoint p) { Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

// Hover to `from` (arming what the hover test arms there), press, move
// through `to` and release there.
void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Hover(w, from);
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
    Send(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
    Send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
}

void Click(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Hover(w, p);
    Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
}

QPoint Centre(const QRect& r) { return QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2); }

QPoint At(Harness& h, double x, double y) { return h.dc()->PageToDevice(D2DPoint(x, y)); }

class SecMouse : public ::testing::Test {
protected:
    void SetUp() override { ZrUiScript::SetScripted(true); }
    void TearDown() override { ZrUiScript::SetScripted(false); }
};

void ExpectBox(const D2DBox& got, const D2DBox& want, double tol)
{
    EXPECT_NEAR(got.xmin, want.xmin, tol);
    EXPECT_NEAR(got.xmax, want.xmax, tol);
    EXPECT_NEAR(got.ymin, want.ymin, tol);
    EXPECT_NEAR(got.ymax, want.ymax, tol);
}

// ---- hover ---------------------------------------------------------------------

// Around the current layer: its border counts as inside (move), one pixel
// outside is the band of the handles, each handle a square just outside.
TEST_F(SecMouse, LayerHoverTable)
{
    auto h = MakeHarness();
    h->view->SetSelectKind(SecSelectKind::Layer);
    h->view->SelectLayer(h->a);
    const QRect r = h->view->GetCurrentLayerRect();
    ASSERT_GT(r.width(), 30);
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    const int cx = (L + R) / 2, cy = (T + B) / 2;
    struct Case {
        QPoint at;
        int mode;
    };
    const int k = secmode::kResizeLayer0;
    const Case cases[] = {
        {{L, cy}, secmode::kMoveLayer},   {{R, cy + 5}, secmode::kMoveLayer},
        {{L - 1, cy}, k + 6},             {{L - 1, T - 1}, k + 7},
        {{L - 7, T - 7}, k + 7},          {{L - 8, T - 1}, secmode::kPlain},
        {{L, T - 1}, secmode::kPlain},    {{R + 2, T - 1}, k + 1},
        {{R + 2, cy + 3}, k + 2},         {{R + 7, B + 7}, k + 3},
        {{cx + 3, B + 2}, k + 4},         {{cx + 4, B + 2}, secmode::kPlain},
        {{L - 2, B + 2}, k + 5},          {{cx - 3, T - 2}, k + 0},
        {{L - 20, cy}, secmode::kPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() - L << "," << c.at.y() - T);
        Hover(h->vp(), QPoint(1, 1)); // away: back to plain selection
        ASSERT_EQ(h->view->MouseMode(), secmode::kPlain);
        Hover(h->vp(), c.at);
        EXPECT_EQ(h->view->MouseMode(), c.mode);
    }
    // An armed handle stays over its wider zone while the button is up.
    Hover(h->vp(), QPoint(L - 1, T - 1));
    Hover(h->vp(), QPoint(L - 3, cy));
    EXPECT_EQ(h->view->MouseMode(), k + 7);
    Hover(h->vp(), QPoint(L - 20, cy));
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlain);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Layer);
}

// Which handles each kind of layer offers: a grid its corners, a layer
// that cannot be edited none.
TEST_F(SecMouse, HandlesByLayerKind)
{
    auto h = MakeHarness();
    h->view->SetSelectKind(SecSelectKind::Layer);
    struct Case {
        const char* name;
        CBaseGroup* Harness::*layer;
        bool corner;
        bool edge;
    };
    const Case cases[] = {
        {"plain", &Harness::a, true, true},
        {"grid", &Harness::grid, true, false},
        {"not editable", &Harness::locked, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h->view->SelectLayer(h.get()->*c.layer);
        const QRect r = h->view->GetCurrentLayerRect();
        ASSERT_FALSE(r.isNull());
        Hover(h->vp(), QPoint(1, 1));
        Hover(h->vp(), QPoint(r.left() - 1, r.top() - 1));
        EXPECT_EQ(h->view->MouseMode(), c.corner ? secmode::kResizeLayer0 + 7 : secmode::kPlain);
        Hover(h->vp(), QPoint(1, 1));
        Hover(h->vp(), QPoint(r.left() - 1, Centre(r).y()));
        EXPECT_EQ(h->view->MouseMode(), c.edge ? secmode::kResizeLayer0 + 6 : secmode::kPlain);
    }
}

// Views: a plan view has corner handles only; an item view shows all eight
// but a drag resizes nothing; inside a section group the boundary between
// two sections arms the splitter, elsewhere inside the move.
TEST_F(SecMouse, ViewHoverAndHandles)
{
    auto h = MakeHarness();
    h->view->SetSelectKind(SecSelectKind::View);
    struct Case {
        const char* name;
        int Harness::*view;
        bool edges;
    };
    for (const Case& c : {Case{"plan", &Harness::planId, false}, Case{"item", &Harness::itemId, true},
                          Case{"section group", &Harness::setId, true}}) {
        SCOPED_TRACE(c.name);
        h->view->SelectView(h.get()->*c.view);
        const QRect r = h->view->GetCurrentViewRect();
        Hover(h->vp(), QPoint(1, 1));
        Hover(h->vp(), QPoint(r.right() + 2, r.bottom() + 2));
        EXPECT_EQ(h->view->MouseMode(), secmode::kResizeView0 + 3);
        Hover(h->vp(), QPoint(1, 1));
        Hover(h->vp(), QPoint(Centre(r).x(), r.top() - 2));
        EXPECT_EQ(h->view->MouseMode(), c.edges ? secmode::kResizeView0 : secmode::kPlain);
    }

    // Inside the section group: on a boundary, and away from every one.
    h->view->SelectView(h->setId);
    const int y = At(*h, 0, 8).y();
    Hover(h->vp(), QPoint(1, 1));
    Hover(h->vp(), QPoint(At(*h, 11, 0).x() + 3, y));
    EXPECT_EQ(h->view->MouseMode(), secmode::kSplitVertical);
    Hover(h->vp(), QPoint(At(*h, 6, 0).x(), y));
    EXPECT_EQ(h->view->MouseMode(), secmode::kMoveView);

    // The item view's handles size nothing and record nothing.
    h->view->SelectView(h->itemId);
    const QRect item = h->view->GetCurrentViewRect();
    Hover(h->vp(), QPoint(1, 1));
    Drag(h->vp(), QPoint(item.right() + 2, Centre(item).y()), QPoint(item.right() + 30, Centre(item).y()));
    ExpectBox(h->ViewRect(h->itemId), D2DBox(32, 38, 2, 6), 1e-12);
    EXPECT_EQ(h->history()->GetCount(), 0);
}

// ---- drags ---------------------------------------------------------------------

// The top-middle handle dragged below the bottom edge: the rectangle now
// runs from the old bottom down to the release point.
TEST_F(SecMouse, TopHandleBelowBottomMirrors)
{
    auto h = MakeHarness();
    h->view->SetSelectKind(SecSelectKind::Layer);
    h->view->SelectLayer(h->a);
    const QRect r = h->view->GetCurrentLayerRect();
    const QPoint handle(Centre(r).x(), r.top() - 2);
    const QPoint release(Centre(r).x(), r.bottom() + 25);
    Hover(h->vp(), handle);
    ASSERT_EQ(h->view->MouseMode(), secmode::kResizeLayer0);
    Drag(h->vp(), handle, release);
    const double px = h->Px();
    const D2DPoint low = h->dc()->DeviceToPage(r.bottomLeft());
    const D2DPoint high = h->dc()->DeviceToPage(QPoint(r.right(), release.y()));
    ExpectBox(h->Extent(h->a), D2DBox(low.x, high.x, low.y, high.y), 1e-9);
    EXPECT_NEAR(low.y, 20.0, px);
    EXPECT_NEAR(high.y, 20.0 + 25 * px, 2 * px);
    EXPECT_EQ(h->history()->GetCount(), 1);
    EXPECT_TRUE(h->doc->IsModified());
    h->view->OnCommand(CDlgSecView::kCmdLastStep);
    ExpectBox(h->Extent(h->a), D2DBox(4, 8, 16, 20), 1e-9);
}

// Resizing views: a plan view's corner scales it about the opposite corner
// keeping its shape; a section group's corner or edge goes where the
// pointer is released. One record each, undone in one step.
TEST_F(SecMouse, ResizeViews)
{
    struct Case {
        const char* name;
        int Harness::*view;
        int handle;
        QPoint delta;
    };
    const Case cases[] = {
        {"plan corner", &Harness::planId, 3, {30, 5}},
        {"plan corner inward", &Harness::planId, 7, {20, 0}},
        {"group corner", &Harness::setId, 3, {30, 5}},
        {"group edge", &Harness::setId, 6, {-25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = MakeHarness();
        const int id = h.get()->*c.view;
        h->view->SetSelectKind(SecSelectKind::View);
        h->view->SelectView(id);
        const QRect r = h->view->GetCurrentViewRect();
        const D2DBox old = h->ViewRect(id);
        const QPoint handle = c.handle == 3   ? QPoint(r.right() + 2, r.bottom() + 2)
                              : c.handle == 7 ? QPoint(r.left() - 2, r.top() - 2)
                                              : QPoint(r.left() - 2, Centre(r).y());
        Hover(h->vp(), handle);
        ASSERT_EQ(h->view->MouseMode(), secmode::kResizeView0 + c.handle);
        const QPoint up = handle + c.delta;
        Drag(h->vp(), handle, up);
        D2DBox want = old;
        const D2DPoint u = h->dc()->DeviceToPage(up);
        if (c.view == &Harness::planId) {
            const double f = c.handle == 3 ? double(up.x() - r.left()) / (r.right() - r.left())
                                           : double(r.right() - up.x()) / (r.right() - r.left());
            const double w = old.xmax - old.xmin, ht = old.ymax - old.ymin;
            if (c.handle == 3)
                want = D2DBox(old.xmin, old.xmin + w * f, old.ymin, old.ymin + ht * f);
            else
                want = D2DBox(old.xmax - w * f, old.xmax, old.ymax - ht * f, old.ymax);
        } else if (c.handle == 3) {
            const D2DPoint tl = h->dc()->DeviceToPage(r.topLeft());
            want = D2DBox(tl.x, u.x, tl.y, u.y);
        } else {
            const D2DPoint br = h->dc()->DeviceToPage(r.bottomRight());
            const D2DPoint tl = h->dc()->DeviceToPage(r.topLeft());
            want = D2DBox(u.x, br.x, tl.y, br.y);
        }
        ExpectBox(h->ViewRect(id), want, 1e-9);
        EXPECT_EQ(h->history()->GetCount(), 1);
        h->view->OnCommand(CDlgSecView::kCmdLastStep);
        ExpectBox(h->ViewRect(id), old, 1e-9);
    }
}

// The selection follows into the layer tree, and a view and a layer take
// turns as what is current (the pane selects them through the same calls).
TEST_F(SecMouse, SelectionFollowsIntoTheTree)
{
    auto h = MakeHarness();
    model::ZrMemoryLayerTree tree;
    h->page()->SetLayerTree(&tree);
    h->page()->RebuildLayerTree(false);
    h->view->SetSelectKind(SecSelectKind::Layer);
    Click(h->vp(), At(*h, 12, 19));
    EXPECT_EQ(h->view->GetCurrentGroup(), h->b);
    EXPECT_EQ(tree.GetSelectedItem(), h->b->treeItem);

    h->view->SelectView(h->planId);
    EXPECT_EQ(h->view->CurrentViewId(), h->planId);
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::View);
    EXPECT_EQ(tree.GetSelectedItem(), h->page()->FindViewTreeItem(QStringLiteral("Plan"), h->planId));
    EXPECT_EQ(h->view->GetCurrentViewRect(), h->view->PageBoxToDevice(h->ViewRect(h->planId)));

    h->view->SelectLayer(h->a);
    EXPECT_EQ(h->view->CurrentViewId(), -1);
    EXPECT_EQ(h->view->SelectKind(), SecSelectKind::Layer);
    EXPECT_EQ(tree.GetSelectedItem(), h->a->treeItem);
    // The layer click remembers the layer before it.
    Click(h->vp(), At(*h, 12, 19));
    EXPECT_EQ(h->view->PreviousGroup(), h->a);
    h->page()->SetLayerTree(nullptr);
}

// A click of the linked cursor marks its page point; nothing is chosen.
TEST_F(SecMouse, LinkedCursorMarksThePoint)
{
    auto h = MakeHarness();
    ASSERT_EQ(h->view->SelectKind(), SecSelectKind::Cursor);
    const QPoint at = At(*h, 6, 18);
    Click(h->vp(), at);
    const D2DPoint p = h->dc()->DeviceToPage(at);
    EXPECT_DOUBLE_EQ(h->view->PickedPoint().x, p.x);
    EXPECT_DOUBLE_EQ(h->view->PickedPoint().y, p.y);
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr);
    EXPECT_EQ(h->view->CurrentViewId(), -1);
    EXPECT_EQ(h->history()->GetCount(), 0);
}

// What the viewport paints: hover moves paint nothing, a drag frame paints
// only where the old and the new outline lie.
class PaintLog : public QObject {
public:
    QRegion painted;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++count;
        }
        return false;
    }
};

TEST_F(SecMouse, MovesRepaintOnlyTheOutlines)
{
    auto h = MakeHarness();
    h->view->OnCommand(CDlgSecView::kCmdFullPage);
    ASSERT_TRUE(h->view->WaitForIdle(5000));
    h->view->SetSelectKind(SecSelectKind::Layer);
    h->view->SelectLayer(h->a);
    const QRect r = h->view->GetCurrentLayerRect();
    ASSERT_TRUE(h->vp()->rect().contains(r.adjusted(-12, -12, 12, 12)));
    const QPoint from = Centre(r);
    Hover(h->vp(), from);
    ASSERT_EQ(h->view->MouseMode(), secmode::kMoveLayer);
    QTest::qWait(30);
    PaintLog log;
    h->vp()->installEventFilter(&log);

    Hover(h->vp(), from + QPoint(3, 2));
    QTest::qWait(30);
    EXPECT_EQ(log.count, 0);

    Send(h->vp(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(h->vp(), QEvent::MouseMove, from + QPoint(6, 4), Qt::NoButton, Qt::LeftButton);
    QTest::qWait(30);
    log.painted = QRegion();
    Send(h->vp(), QEvent::MouseMove, from + QPoint(9, 5), Qt::NoButton, Qt::LeftButton);
    QTest::qWait(30);
    const QRect allowed = r.translated(6, 4).united(r.translated(9, 5)).adjusted(-3, -3, 3, 3);
    EXPECT_FALSE(log.painted.isEmpty());
    EXPECT_TRUE(allowed.contains(log.painted.boundingRect()));
    EXPECT_LT(log.painted.boundingRect().width() * log.painted.boundingRect().height(),
              h->vp()->width() * h->vp()->height() / 4);
    Send(h->vp(), QEvent::MouseButtonRelease, from + QPoint(9, 5), Qt::LeftButton, Qt::NoButton);
    h->vp()->removeEventFilter(&log);
}

// A drag of a flat layer's edge handle has no size to scale: nothing
// changes and nothing is recorded.
TEST_F(SecMouse, FlatLayerDoesNotResize)
{
    auto h = MakeHarness();
    h->view->SetSelectKind(SecSelectKind::Layer);
    h->view->SelectLayer(h->flat);
    const QRect r = h->view->GetCurrentLayerRect();
    ASSERT_EQ(r.top(), r.bottom());
    const QPoint handle(Centre(r).x(), r.top() - 2);
    Hover(h->vp(), handle);
    ASSERT_EQ(h->view->MouseMode(), secmode::kResizeLayer0);
    Drag(h->vp(), handle, handle + QPoint(0, -30));
    ExpectBox(h->Extent(h->flat), D2DBox(4, 12, 26, 26), 1e-12);
    EXPECT_EQ(h->history()->GetCount(), 0);
}

// Moves below two pixels on both axes are clicks; from two pixels on the
// layer moves by that many pixels of page.
TEST_F(SecMouse, MoveNeedsTwoPixels)
{
    struct Case {
        QPoint d;
        bool moves;
    };
    for (const Case& c : {Case{{1, 1}, false}, Case{{2, 0}, true}, Case{{0, -2}, true}, Case{{15, 9}, true}}) {
        SCOPED_TRACE(testing::Message() << c.d.x() << "," << c.d.y());
        auto h = MakeHarness();
        h->view->SetSelectKind(SecSelectKind::Layer);
        h->view->SelectLayer(h->a);
        const QPoint from = Centre(h->view->GetCurrentLayerRect());
        Drag(h->vp(), from, from + c.d);
        EXPECT_EQ(h->view->MouseMode(), secmode::kMoveLayer);
        const double dx = c.moves ? h->dc()->DeviceLengthXToPage(c.d.x()) : 0.0;
        const double dy = c.moves ? h->dc()->DeviceLengthYToPage(c.d.y()) : 0.0;
        ExpectBox(h->Extent(h->a), D2DBox(4 + dx, 8 + dx, 16 + dy, 20 + dy), 1e-9);
        EXPECT_EQ(h->history()->GetCount(), c.moves ? 1 : 0);
        EXPECT_EQ(h->doc->IsModified(), c.moves);
    }
}

// A press on a view that is not current only selects it; the next press
// on it drags it.
TEST_F(SecMouse, ViewPressSelectsThenDrags)
{
    auto h = MakeHarness();
    h->view->SetSelectKind(SecSelectKind::View);
    const QPoint inPlan = At(*h, 26, 6);
    Click(h->vp(), inPlan);
    EXPECT_EQ(h->view->CurrentViewId(), h->planId);
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlain);
    EXPECT_EQ(h->history()->GetCount(), 0);

    Send(h->vp(), QEvent::MouseButtonPress, inPlan, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(h->view->MouseMode(), secmode::kMoveView);
    Send(h->vp(), QEvent::MouseMove, inPlan + QPoint(12, 0), Qt::NoButton, Qt::LeftButton);
    Send(h->vp(), QEvent::MouseButtonRelease, inPlan + QPoint(12, 0), Qt::LeftButton, Qt::NoButton);
    const double dx = h->dc()->DeviceLengthXToPage(12);
    ExpectBox(h->ViewRect(h->planId), D2DBox(22 + dx, 30 + dx, 2, 10), 1e-9);
    EXPECT_EQ(h->history()->GetCount(), 1);

    // Empty paper clears the current view.
    Click(h->vp(), At(*h, 0.5, 0.5));
    EXPECT_EQ(h->view->CurrentViewId(), -1);
}

// The boundary between two sections dragged by 20 pixels: both edges move
// by the same page distance, one undo puts both back; a drag that would
// turn the narrow middle section inside out is refused.
TEST_F(SecMouse, SplitterMovesBothEdges)
{
    auto h = MakeHarness();
    h->view->SetSelectKind(SecSelectKind::View);
    h->view->SelectView(h->setId);
    const QPoint on(At(*h, 11, 0).x(), At(*h, 0, 8).y());
    Hover(h->vp(), on);
    ASSERT_EQ(h->view->MouseMode(), secmode::kSplitVertical);
    Drag(h->vp(), on, on + QPoint(20, 0));
    const double moved = h->dc()->DeviceXToPage(on.x() + 20) - h->dc()->DeviceXToPage(on.x());
    EXPECT_NEAR(moved, 20 * h->Px(), 1e-9);
    EXPECT_NEAR(h->ViewRect(h->s1).xmax, 11 + moved, 1e-9);
    EXPECT_NEAR(h->ViewRect(h->s2).xmin, 11 + moved, 1e-9);
    EXPECT_DOUBLE_EQ(h->ViewRect(h->s2).xmax, 14);
    EXPECT_DOUBLE_EQ(h->ViewRect(h->s3).xmin, 14);
    EXPECT_EQ(h->history()->GetCount(), 1);
    h->view->OnCommand(CDlgSecView::kCmdLastStep);
    EXPECT_DOUBLE_EQ(h->ViewRect(h->s1).xmax, 11);
    EXPECT_DOUBLE_EQ(h->ViewRect(h->s2).xmin, 11);

    // Past the middle section's right edge (3 cm away).
    const int past = int(std::ceil(4.0 / h->Px()));
    Hover(h->vp(), QPoint(1, 1));
    Drag(h->vp(), on, on + QPoint(past, 0));
    EXPECT_DOUBLE_EQ(h->ViewRect(h->s1).xmax, 11);
    EXPECT_DOUBLE_EQ(h->ViewRect(h->s2).xmin, 11);
    EXPECT_EQ(h->history()->GetPosition(), 0);
}

// ---- multiple selection and marquees --------------------------------------------

TEST_F(SecMouse, CtrlAndAltInMultipleSelection)
{
    auto h = MakeHarness();
    h->view->OnCommand(CDlgSecView::kCmdSelectLayers);
    ASSERT_TRUE(h->view->IsMultiSelect());
    const QPoint a = At(*h, 6, 18), b = At(*h, 12, 19), c = At(*h, 20, 19);
    using List = std::vector<CBaseGroup*>;
    struct Step {
        QPoint at;
        Qt::KeyboardModifiers mods;
        List want;
    };
    const Step steps[] = {
        {a, Qt::ControlModifier, {h->a}},
        {b, Qt::ControlModifier, {h->b, h->a}},
        {a, Qt::AltModifier, {h->a, h->b}},         // to the front
        {c, Qt::AltModifier, {h->c, h->a, h->b}},   // new: in front
        {a, Qt::ControlModifier, {h->c, h->b}},     // removed
        {At(*h, 3, 27), Qt::ControlModifier, {h->c, h->b}}, // nothing there
        {b, Qt::NoModifier, {}},                    // a plain click empties
    };
    for (const Step& s : steps) {
        Click(h->vp(), s.at, s.mods);
        EXPECT_EQ(h->view->SelectedGroups(), s.want);
    }
    // A marquee picks what it touches; the command again leaves the mode
    // and empties the list.
    Drag(h->vp(), At(*h, 3, 15), At(*h, 15, 23));
    EXPECT_EQ(h->view->SelectedGroups(), (List{h->a, h->b}));
    h->view->OnCommand(CDlgSecView::kCmdSelectLayers);
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlain);
    EXPECT_TRUE(h->view->SelectedGroups().empty());
}

TEST_F(SecMouse, MarqueeZoomNeedsThreePixelsEachWay)
{
    struct Case {
        QSize size;
        bool zooms;
    };
    for (const Case& c : {Case{{2, 50}, false}, Case{{50, 2}, false}, Case{{3, 3}, true}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        auto h = MakeHarness();
        h->view->OnCommand(CDlgSecView::kCmdMarqueeZoom);
        const double zoom = h->dc()->GetZoom();
        const QPoint from(100, 100);
        Drag(h->vp(), from, from + QPoint(c.size.width(), c.size.height()));
        EXPECT_EQ(h->dc()->GetZoom() != zoom, c.zooms);
        EXPECT_EQ(h->view->MouseMode(), secmode::kMarqueeZoom);
    }
}

// A page item's dialog waits hidden until a marquee of at least 3 by 3
// pixels (or a click) gives it the page range; then it shows and the view
// lets it go.
TEST_F(SecMouse, PlacementHandsTheRangeOver)
{
    auto h = MakeHarness();
    QPointer<CZoralDialogEx> box = new CZoralDialogEx;
    h->view->BeginPlacement(box, true);
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlaceRect);
    const QPoint from = At(*h, 10, 10);
    Drag(h->vp(), from, from + QPoint(2, 50));
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlaceRect);
    EXPECT_FALSE(box->HasRange());
    EXPECT_FALSE(box->isVisible());
    const QPoint to = At(*h, 14, 12);
    Drag(h->vp(), from, to);
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->HasRange());
    const D2DPoint a = h->dc()->DeviceToPage(from), b = h->dc()->DeviceToPage(to);
    EXPECT_DOUBLE_EQ(box->GetRange().xMin, a.x);
    EXPECT_DOUBLE_EQ(box->GetRange().xMax, b.x);
    EXPECT_DOUBLE_EQ(box->GetRange().yMin, a.y);
    EXPECT_DOUBLE_EQ(box->GetRange().yMax, b.y);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(h->view->PlacementDialog(), nullptr);
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlain);
    box->close(); // deletes itself

    QPointer<CZoralDialogEx> point = new CZoralDialogEx;
    h->view->BeginPlacement(point, false);
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlacePoint);
    Click(h->vp(), to);
    ASSERT_TRUE(point && point->HasRange());
    EXPECT_DOUBLE_EQ(point->GetRange().xMin, point->GetRange().xMax);
    EXPECT_DOUBLE_EQ(point->GetRange().yMax, b.y);
    point->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box && !point; }, 2000));
}

// A dialog's pick on a section page: the points come in page coordinates, a
// tool of the view is left first, a refused click adds nothing and a double
// click is two clicks of the pick.
TEST_F(SecMouse, PickOnASectionPageTakesPageCoordinates)
{
    auto h = MakeHarness();
    QDialog dialog;
    dialog.show();
    h->view->SetMouseMode(secmode::kSelectLayers);
    std::vector<D2DPoint> got;
    int refused = 0;
    MapPickRequest request;
    request.kind = MapPickKind::Polyline;
    request.view = h->view.get();
    request.acceptPoint = [&](const D2DPoint& p, ZrPageView& on) {
        EXPECT_EQ(&on, h->view.get());
        // Only points left of x = 15 are of use to this dialog.
        if (p.x < 15)
            return true;
        ++refused;
        return false;
    };
    request.completed = [&](const std::vector<D2DPoint>& points, ZrPageView&) { got = points; };
    ASSERT_TRUE(MapPickSession::Instance().Start(dialog, std::move(request)));
    EXPECT_EQ(h->view->MouseMode(), secmode::kPlain);
    EXPECT_EQ(h->view->PickMode(), MapPickMode::Polyline);
    EXPECT_EQ(h->view->CursorKey(), kMapCursorPointInput);
    const QPoint a = At(*h, 10, 10), b = At(*h, 20, 12), c = At(*h, 12, 14);
    Click(h->vp(), a);
    Click(h->vp(), b);
    Click(h->vp(), c);
    h->view->HandleDoubleClick(c, Qt::LeftButton);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(h->view->GetCurrentGroup(), nullptr) << "the clicks select nothing";
    Send(h->vp(), QEvent::MouseButtonRelease, c, Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].x, h->dc()->DeviceToPage(a).x);
    EXPECT_DOUBLE_EQ(got[0].y, h->dc()->DeviceToPage(a).y);
    EXPECT_DOUBLE_EQ(got[1].x, h->dc()->DeviceToPage(c).x);
    EXPECT_DOUBLE_EQ(got[1].y, h->dc()->DeviceToPage(c).y);
    EXPECT_EQ(h->view->PickMode(), MapPickMode::None);
    EXPECT_TRUE(dialog.isVisible());
}

// ---- align, size, arrange --------------------------------------------------------

// Selects the layers by Ctrl-clicks so that the list reads A, B, C.
void SelectABC(Harness& h)
{
    h.view->OnCommand(CDlgSecView::kCmdSelectLayers);
    for (const D2DPoint& p : {D2DPoint(20, 19), D2DPoint(12, 19), D2DPoint(6, 18)})
        Click(h.vp(), At(h, p.x, p.y), Qt::ControlModifier);
    ASSERT_EQ(h.view->SelectedGroups(), (std::vector<CBaseGroup*>{h.a, h.b, h.c}));
}

TEST_F(SecMouse, AlignSizeArrangeLayers)
{
    // A (4..8, 16..20) is the reference; B (10..14, 17..22), C (16..24, 18..20).
    struct Case {
        int cmd;
        D2DBox b;
        D2DBox c;
    };
    const Case cases[] = {
        {CDlgSecView::kCmdAlignLeft, {4, 8, 17, 22}, {4, 12, 18, 20}},
        {CDlgSecView::kCmdAlignColumnCenter, {4, 8, 17, 22}, {2, 10, 18, 20}},
        {CDlgSecView::kCmdAlignRight, {4, 8, 17, 22}, {0, 8, 18, 20}},
        {CDlgSecView::kCmdAlignTop, {10, 14, 16, 21}, {16, 24, 16, 18}},
        {CDlgSecView::kCmdAlignRowCenter, {10, 14, 15.5, 20.5}, {16, 24, 17, 19}},
        {CDlgSecView::kCmdAlignBottom, {10, 14, 15, 20}, {16, 24, 18, 20}},
        {CDlgSecView::kCmdUniformWidth, {10, 14, 17, 22}, {16, 20, 18, 20}},
        {CDlgSecView::kCmdUniformHeight, {10, 14, 17, 21}, {16, 24, 18, 22}},
        {CDlgSecView::kCmdUniformSize, {10, 14, 17, 21}, {16, 20, 18, 22}},
        // Stacked upward from the reference's top, left edges on it.
        {CDlgSecView::kCmdArrangeVertical, {4, 8, 11, 16}, {4, 12, 9, 11}},
        // Layers are only bottom-aligned.
        {CDlgSecView::kCmdArrangeHorizontal, {10, 14, 15, 20}, {16, 24, 18, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        auto h = MakeHarness();
        SelectABC(*h);
        ZrCommandState state;
        ASSERT_TRUE(h->view->OnUpdateCommand(c.cmd, state));
        EXPECT_TRUE(state.enabled);
        ASSERT_TRUE(h->view->OnCommand(c.cmd));
        ExpectBox(h->Extent(h->a), D2DBox(4, 8, 16, 20), 1e-9);
        ExpectBox(h->Extent(h->b), c.b, 1e-9);
        ExpectBox(h->Extent(h->c), c.c, 1e-9);
        // One record for the layers, none for views; one undo restores all.
        EXPECT_EQ(h->history()->GetCount(), 1);
        EXPECT_TRUE(h->doc->IsModified());
        EXPECT_EQ(h->view->SelectedGroups().size(), 3u);
        h->view->OnCommand(CDlgSecView::kCmdLastStep);
        ExpectBox(h->Extent(h->b), D2DBox(10, 14, 17, 22), 1e-9);
        ExpectBox(h->Extent(h->c), D2DBox(16, 24, 18, 20), 1e-9);
    }
}

TEST_F(SecMouse, AlignNeedsTwoObjectsInAMultipleSelectionMode)
{
    auto h = MakeHarness();
    ZrCommandState state;
    h->view->OnUpdateCommand(CDlgSecView::kCmdAlignLeft, state);
    EXPECT_FALSE(state.enabled);
    h->view->OnCommand(CDlgSecView::kCmdSelectLayers);
    Click(h->vp(), At(*h, 6, 18), Qt::ControlModifier);
    h->view->OnUpdateCommand(CDlgSecView::kCmdAlignLeft, state);
    EXPECT_FALSE(state.enabled);
    Click(h->vp(), At(*h, 12, 19), Qt::ControlModifier);
    h->view->OnUpdateCommand(CDlgSecView::kCmdAlignLeft, state);
    EXPECT_TRUE(state.enabled);
}

// Views: three top-level views of widths 10, 20, 30 placed side by side or
// stacked; a selected view that was deleted meanwhile is passed over.
TEST_F(SecMouse, ArrangeViews)
{
    struct Case {
        int cmd;
        bool deleteMiddle;
        std::vector<D2DBox> want; // V1, V2, V3 after the command
    };
    const Case cases[] = {
        {CDlgSecView::kCmdArrangeHorizontal, false, {{2, 12, 6, 16}, {12, 32, 6, 16}, {32, 62, 1, 16}}},
        {CDlgSecView::kCmdArrangeVertical, false, {{2, 12, 6, 16}, {2, 22, -4, 6}, {2, 32, -19, -4}}},
        {CDlgSecView::kCmdAlignTop, false, {{2, 12, 6, 16}, {20, 40, 6, 16}, {45, 75, 6, 21}}},
        {CDlgSecView::kCmdUniformWidth, false, {{2, 12, 6, 16}, {20, 30, 20, 30}, {45, 55, 24, 39}}},
        {CDlgSecView::kCmdArrangeHorizontal, true, {{2, 12, 6, 16}, {}, {12, 42, 1, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cmd << (c.deleteMiddle ? " deleted" : ""));
        auto h = MakeHarness();
        model::ZrSecBasemap* page = h->page();
        const int v1 = page->FindOrAddView(QStringLiteral("V1"), -1, D2DBox(2, 12, 6, 16), model::kViewKindSectionSet, 3);
        const int v2 = page->FindOrAddView(QStringLiteral("V2"), -1, D2DBox(20, 40, 20, 30), model::kViewKindSectionSet, 3);
        const int v3 = page->FindOrAddView(QStringLiteral("V3"), -1, D2DBox(45, 75, 24, 39), model::kViewKindSectionSet, 3);
        h->view->OnCommand(CDlgSecView::kCmdSelectViews);
        for (const D2DPoint& p : {D2DPoint(60, 30), D2DPoint(30, 25), D2DPoint(3, 7)})
            Click(h->vp(), At(*h, p.x, p.y), Qt::ControlModifier);
        ASSERT_EQ(h->view->SelectedViews(), (std::vector<int>{v1, v2, v3}));
        if (c.deleteMiddle)
            page->DeleteView(v2);
        ASSERT_TRUE(h->view->OnCommand(c.cmd));
        ExpectBox(h->ViewRect(v1), c.want[0], 1e-9);
        if (!c.deleteMiddle)
            ExpectBox(h->ViewRect(v2), c.want[1], 1e-9);
        ExpectBox(h->ViewRect(v3), c.want[2], 1e-9);
        EXPECT_EQ(h->history()->GetCount(), 1);
        h->view->OnCommand(CDlgSecView::kCmdLastStep);
        ExpectBox(h->ViewRect(v3), D2DBox(45, 75, 24, 39), 1e-9);
    }
}

} // namespace sec_mouse_tests
