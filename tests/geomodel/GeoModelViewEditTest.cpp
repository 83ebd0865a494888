// Editing in the 2-D model views: selecting by click, rectangle and
// polygon, dragging, deleting and editing points, occurrence and boundary
// input, the context menu, the refresh registration of open dialogs and the
// section line drawn on a plan.
#include "GeoModelViewTestLayer.h"

#include "geomodel/CGeoModelDoc.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "geomodel/view2d/GeoModelViewDialogs.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace zr::geomodel;
using zr::strata::GMPoint5d;
using zr::strata::Point3d;
using zr::strata::SingleFeature;
using zr::strata::SingleOccurrence;

namespace geovieweditest {

// The view with its selections open to the tests.
class EditPlanView : public CGeoModelPlanView {
public:
    using CGeoModelView::m_features;
    using CGeoModelView::m_occurrences;
};

// The using declarations only widen access, so tests can seed a selection directly while the
// behaviour stays that of CGeoModelSecView.
class EditSecView : public CGeoModelSecView {
public:
    using CGeoModelView::m_features;
    using CGeoModelView::m_occurrences;
};

// Makes the viewport, not the whole widget, w by h, because the tests' pixel positions are
// viewport positions. The first resize is provisional: it gives the layout a real size from which
// the space taken around the viewport can be measured. If that space is 20 px wide, the view ends
// up w + 20 wide.
void EditSetClientSize(CGeoModelView& view, int w, int h)
{
    view.resize(w + 40, h + 40);
    view.layout()->activate();
    // Measured only after the layout has been activated; before that the viewport could still have
    // an old size and the difference would be meaningless.
    const QSize extra = view.size() - view.Viewport()->size();
    view.resize(w + extra.width(), h + extra.height());
    view.layout()->activate();
}

// Delivers the event synchronously, so the view's handlers have finished when this returns and a
// test can check the result on its next line. `buttons` is the state of the held buttons after the
// event, which is why a release has to pass NoButton.
void EditSendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // Qt reports no causing button for a move; the held button appears in `buttons` alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void EditPress(QWidget* w, QPoint p) { EditSendMouse(w, QEvent::MouseButtonPress, p); }
void EditMove(QWidget* w, QPoint p) { EditSendMouse(w, QEvent::MouseMove, p); }
void EditRelease(QWidget* w, QPoint p) { EditSendMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton); }
// A press and a release at one position with no move between them. The view acts on the release as
// well as the press, so both are needed to complete a click.
void EditClick(QWidget* w, QPoint p)
{
    EditPress(w, p);
    EditRelease(w, p);
}
// Sends the key press without a matching release, again synchronously.
void EditKey(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Returns the command ids in menu order, leaving out separators, so a test can compare the whole
// menu as well as look for one entry. Nothing is triggered.
QList<int> EditMenuIds(CGeoModelView& view)
{
    QMenu menu;
    view.FillContextMenu(menu);
    QList<int> ids;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            ids << a->data().toInt();
    return ids;
}

// Every call of a scripted dialog, with what it was given.
struct EditDialogLog {
    // The counters add up over a test until the log is reset; changing the scripted answer does
    // not clear them.
    int addFeature = 0, addOccurrence = 0, addMulti = 0, editFeature = 0, editMulti = 0, editOccurrence = 0;
    int showSet = 0, property = 0;
    // The recorded arguments are those of the latest call, as each dialog overwrites the fields it
    // uses.
    Point3d featurePoint;
    GMPoint5d occurrence;
    std::vector<Point3d> multiPoints;
    QString stratum;
    // -1 means that no edit dialog has filled the field yet. The occurrence dialog sets `index`
    // and leaves `line` as it was.
    int line = -1, index = -1;
    // Whether the view was registered and the refresh enabled while it ran.
    bool registered = false;
};

// Model units; client = (50 + 2x, 250 - 2y).
//   "A": one line (10,10) (20,10) (30,10) -> client (70,230) (90,230) (110,230)
//   "B": one line (10,40) (30,40)         -> client (70,170) (110,170)
//        one occurrence at (50,30)         -> client (150,190)
class GeoModelViewEditTest : public ::testing::Test {
protected:
    // Builds the document, then the layer on its model, then the view on both. The view is sized
    // and exposed before InitView, and the layout is settled, so the pixel positions in the tests
    // hold. The modified flag is cleared last: a test that finds it set knows its own action did
    // that.
    void SetUp() override
    {
        doc = std::make_unique<CGeoModelDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        layer = std::make_unique<geoviewtest::TestLayer>(*doc->GetModel(), zr::strata::kLayerPlan);
        layer->origin = QPoint(50, 250);
        layer->scale = 2;
        layer->strataData[QStringLiteral("A")].featureLines = {{{10, 10, 0}, {20, 10, 0}, {30, 10, 0}}};
        layer->strataData[QStringLiteral("B")].featureLines = {{{10, 40, 0}, {30, 40, 0}}};
        layer->strataData[QStringLiteral("B")].occurrences = {{50, 30, 0, 45, 30, 0}};
        // The strata were written straight into the layer's data, so the layer has to be told that
        // they changed.
        layer->DataChanged();
        view = std::make_unique<EditPlanView>();
        view->SetLayer(layer.get());
        view->SetDocument(doc.get());
        EditSetClientSize(*view, 400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->InitView();
        Settle();
        ScriptDialogs(1);
        doc->SetModifiedFlag(false);
    }
    // The scripted dialogs capture this fixture, so they are replaced before it goes away. The
    // view holds plain pointers to the layer and the document and is therefore destroyed first;
    // the document, whose model the layer was built on, goes last.
    void TearDown() override
    {
        SetGeoModelViewDialogs({});
        view.reset();
        layer.reset();
        doc.reset();
    }

    // Paints at once and then works off queued events, so no rebuild is left pending from earlier
    // steps. Tests that check RebuildPending or count draws start from this state.
    void Settle()
    {
        view->Viewport()->repaint();
        QCoreApplication::processEvents();
    }

    // Every dialog answers `result`; the add dialogs ask to go on adding
    // while `goOn` holds.
    void ScriptDialogs(int result)
    {
        // The lambdas copy `result` but reach the log, `goOn` and `onDialog` through `this`. A
        // test can therefore change those members at any time, while a different answer needs
        // another call of ScriptDialogs.
        GeoModelViewDialogs d;
        // Both conditions must hold while the dialog runs: this fixture's view is the registered
        // one and the refresh is enabled. Each call overwrites the flag, so it describes the
        // latest dialog.
        const auto reg = [this] {
            log.registered = GeoModelRefreshView() == view.get() && zr::strata::IsViewRefreshEnabled();
        };
        d.addFeaturePoint = [=, this](auto&, auto&, const Point3d& p, bool& go, QWidget*) {
            ++log.addFeature;
            log.featurePoint = p;
            reg();
            // Runs after the point has been logged, because a hook may use log.featurePoint to
            // store it in the layer.
            if (onDialog)
                onDialog();
            // Written whatever the answer is, so a cancelled dialog also reports whether to go on.
            go = goOn;
            return result;
        };
        d.addOccurrence = [=, this](auto&, auto&, const GMPoint5d& o, bool& go, QWidget*) {
            ++log.addOccurrence;
            log.occurrence = o;
            reg();
            go = goOn;
            return result;
        };
        d.addMultiFeaturePoint = [=, this](auto&, auto&, const std::vector<Point3d>& pts, QWidget*) {
            ++log.addMulti;
            log.multiPoints = pts;
            reg();
            return result;
        };
        d.editFeaturePoint = [=, this](auto&, auto&, const QString& s, int line, int index, QWidget*) {
            ++log.editFeature;
            // Stratum, line and index together name the point from which the dialog starts; the
            // tests compare them with the selection.
            log.stratum = s, log.line = line, log.index = index;
            reg();
            return result;
        };
        d.editMultiFeaturePoint = [=, this](auto&, auto&, const QString& s, int line, int index, QWidget*) {
            ++log.editMulti;
            log.stratum = s, log.line = line, log.index = index;
            reg();
            return result;
        };
        d.editOccurrence = [=, this](auto&, auto&, const QString& s, int index, QWidget*) {
            ++log.editOccurrence;
            log.stratum = s, log.index = index;
            reg();
            return result;
        };
        d.layerShowSet = [=, this](auto&, QWidget*) {
            ++log.showSet;
            reg();
            // Here the hook stands for the user's changes in the dialog, such as hiding
            // occurrences, made before the answer is returned.
            if (onDialog)
                onDialog();
            return result;
        };
        d.layerProperty = [=, this](auto&, QWidget*) {
            ++log.property;
            reg();
            return result;
        };
        SetGeoModelViewDialogs(d);
    }

    QWidget* vp() const { return view->Viewport(); }
    // The whole line as the view selects it: one entry per point, in ascending index. The tests
    // compare vectors, so the order counts.
    std::vector<SingleFeature> LineA() const { return {{"A", 0, 0}, {"A", 0, 1}, {"A", 0, 2}}; }
    // Returns a reference into the layer's live data. A test that needs the state before an edit
    // must copy it, and the call is valid only while stratum A still has a line.
    const std::vector<Point3d>& PointsA() { return layer->strataData[QStringLiteral("A")].featureLines[0]; }

    std::unique_ptr<CGeoModelDoc> doc;
    std::unique_ptr<geoviewtest::TestLayer> layer;
    std::unique_ptr<EditPlanView> view;
    EditDialogLog log;
    bool goOn = true;
    // Optional work done inside the add-point and display-settings dialogs; empty means none.
    std::function<void()> onDialog;
};

// Each case starts with one boundary point, pan navigation on and no rebuild pending, so it shows
// what a mode change resets. Rectangle, polygon and occurrence modes drop the point; No Operation,
// feature points and the same mode keep it. The last two values lie outside the range of modes and
// must leave everything alone, navigation included.
TEST_F(GeoModelViewEditTest, SetEditModeClearsTheShapeOnlyForTheShapeModesAndIgnoresOtherValues)
{
    struct Case {
        int from, to;
        bool cleared;
        int mode;
    };
    const Case cases[] = {
        {kEditAddBoundary, kEditNone, false, kEditNone},
        {kEditAddBoundary, kEditAddFeaturePoints, false, kEditAddFeaturePoints},
        {kEditAddBoundary, kEditRectSelect, true, kEditRectSelect},
        {kEditAddBoundary, kEditPolygonSelect, true, kEditPolygonSelect},
        {kEditAddBoundary, kEditAddOccurrence, true, kEditAddOccurrence},
        {kEditAddBoundary, kEditAddBoundary, false, kEditAddBoundary},
        {kEditAddBoundary, 0x2006, false, kEditAddBoundary},
        {kEditAddBoundary, 0x1FFF, false, kEditAddBoundary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.from << " -> " << c.to);
        view->SetEditMode(c.from);
        EditClick(vp(), QPoint(300, 40));
        ASSERT_EQ(view->InputPoints().size(), 1u);
        // Pan is switched on and the view settled so that both effects of a valid mode become
        // visible: it ends the navigation and requests a rebuild.
        ASSERT_TRUE(view->OnCommand(kCmdGeoPan));
        Settle();
        view->SetEditMode(c.to);
        EXPECT_EQ(view->GetEditMode(), c.mode);
        EXPECT_EQ(view->InputPoints().empty(), c.cleared);
        // An accepted mode requests a rebuild even when it equals the current one, as the case
        // from kEditAddBoundary to itself shows.
        const bool valid = c.to >= kEditNone && c.to <= kEditAddBoundary;
        EXPECT_EQ(view->NavMode(), valid ? kNavNone : kNavPan);
        EXPECT_EQ(view->RebuildPending(), valid);
        view->OnCommand(kCmdGeoPan);
        // Passing through the occurrence mode drops a point that the case kept; otherwise the next
        // case would start with two. Setting a valid mode also ends any pan left on.
        view->SetEditMode(kEditAddOccurrence);
        view->SetEditMode(kEditAddBoundary);
    }
}

// A command for the mode already active switches back to No Operation, so 0x2001 sent twice
// selects rectangle mode and leaves it again. 8224, or 0x2020, is still accepted as handled, while
// 8225 is refused.
TEST_F(GeoModelViewEditTest, TheHiddenCommandRangeSetsOrLeavesAnEditMode)
{
    EXPECT_TRUE(view->OnCommand(0x2001));
    EXPECT_EQ(view->GetEditMode(), kEditRectSelect);
    EXPECT_TRUE(view->OnCommand(0x2001));
    EXPECT_EQ(view->GetEditMode(), kEditNone);
    EXPECT_TRUE(view->OnCommand(0x2005));
    EXPECT_EQ(view->GetEditMode(), kEditAddBoundary);
    // Ids of the range without a mode change nothing.
    EXPECT_TRUE(view->OnCommand(8224));
    EXPECT_EQ(view->GetEditMode(), kEditAddBoundary);
    EXPECT_FALSE(view->OnCommand(8225));
}

// The distance between press and release decides between click and rectangle. From (87,227) to
// (90,230) is 3 px each way and picks the point at (90,230). From (94,234) to (98,238) is 4 px, a
// real rectangle that encloses no data. A rectangle keeps its two corner points as input and a
// click keeps none. The last case is dragged from right to left, so the corners may come in either
// order.
TEST_F(GeoModelViewEditTest, ARectangleReleaseWithinThreePixelsSelectsThePointUnderTheCursor)
{
    struct Case {
        const char* what;
        QPoint press, release;
        std::vector<SingleFeature> features;
        std::vector<SingleOccurrence> occurrences;
        size_t points;
    };
    const Case cases[] = {
        {"a click 3 px off selects one point", {87, 227}, {90, 230}, {{"A", 0, 1}}, {}, 0},
        {"a click on the occurrence", {150, 190}, {152, 189}, {}, {{"B", 0}}, 0},
        {"a click on a line between points selects no line", {80, 230}, {80, 230}, {}, {}, 0},
        {"4 px is a rectangle", {94, 234}, {98, 238}, {}, {}, 2},
        {"a rectangle over A", {60, 220}, {120, 240}, LineA(), {}, 2},
        {"a rectangle over B", {160, 160}, {60, 200}, {{"B", 0, 0}, {"B", 0, 1}}, {{"B", 0}}, 2},
    };
    view->SetEditMode(kEditRectSelect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stale selection is planted so that each release has to replace it, even with nothing.
        // It sits at client (110,230), away from the presses below, because pressing on a selected
        // point would start a drag.
        view->m_features = {{"A", 0, 2}};
        EditPress(vp(), c.press);
        EditMove(vp(), c.release);
        EditRelease(vp(), c.release);
        EXPECT_EQ(view->FeatureSelection(), c.features);
        EXPECT_EQ(view->OccurrenceSelection(), c.occurrences);
        EXPECT_EQ(view->InputPoints().size(), c.points);
        EXPECT_FALSE(view->IsMoving());
    }
    EXPECT_FALSE(doc->IsModified());
}

// A point wins over its line: (110,231) is 1 px from A's last point and selects that alone,
// whereas (80,232) lies 10 px along from two points and selects the whole line. Both selections
// are planted beforehand, so each click must also clear what it did not hit.
TEST_F(GeoModelViewEditTest, ANoOperationClickSelectsAPointAWholeLineOrNothing)
{
    struct Case {
        const char* what;
        QPoint at;
        std::vector<SingleFeature> features;
        std::vector<SingleOccurrence> occurrences;
    };
    const Case cases[] = {
        {"on a point", {110, 231}, {{"A", 0, 2}}, {}},
        {"on line A between its points", {80, 232}, LineA(), {}},
        {"on line B", {95, 170}, {{"B", 0, 0}, {"B", 0, 1}}, {}},
        {"on the occurrence", {149, 191}, {}, {{"B", 0}}},
        {"on nothing", {300, 50}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_occurrences = {{"B", 0}};
        view->m_features = {{"A", 0, 0}};
        EditClick(vp(), c.at);
        EXPECT_EQ(view->FeatureSelection(), c.features);
        EXPECT_EQ(view->OccurrenceSelection(), c.occurrences);
    }
}

// Pressing on a selected point starts a move at once, before it is known whether the mouse will
// travel. With no travel the release falls back to a click, which narrows the selection from the
// whole line to the point at (90,230).
TEST_F(GeoModelViewEditTest, ADragOfNoPixelsMovesNothingAndActsAsAClick)
{
    EditClick(vp(), QPoint(80, 230));
    ASSERT_EQ(view->FeatureSelection(), LineA());
    // A copy, since PointsA refers to the data that a move would change.
    const std::vector<Point3d> before = PointsA();
    EditPress(vp(), QPoint(90, 230));
    EXPECT_TRUE(view->IsMoving());
    EditMove(vp(), QPoint(90, 230));
    EditRelease(vp(), QPoint(90, 230));
    EXPECT_FALSE(view->IsMoving());
    EXPECT_EQ(PointsA(), before);
    EXPECT_FALSE(doc->IsModified());
    // The click of No Operation: the one point under the cursor.
    EXPECT_EQ(view->FeatureSelection(), std::vector<SingleFeature>({{"A", 0, 1}}));
}

// During the drag only the drawing is displaced; the layer's points and the modified flag change
// on release. An offset of (20,20) px is (+10,-10) in model units, at scale 2 with y pointing up,
// so (10,10) becomes (20,0). The selection stays on the moved points.
TEST_F(GeoModelViewEditTest, ARealDragShowsTheSelectionDisplacedThenMovesThePoints)
{
    EditClick(vp(), QPoint(80, 230));
    ASSERT_EQ(view->FeatureSelection(), LineA());
    EditPress(vp(), QPoint(90, 230));
    EditMove(vp(), QPoint(110, 250));
    EXPECT_TRUE(view->IsMoving());
    EXPECT_EQ(view->DragOffset(), QPoint(20, 20));
    const QImage shot = vp()->grab().toImage();
    // Counts the pure highlight pixels in an 11 by 11 square round `c`. The middle point of A must
    // show at its displaced position (110,250) and no longer at (90,230).
    const auto highlighted = [&](QPoint c) {
        int n = 0;
        for (int y = c.y() - 5; y <= c.y() + 5; ++y)
            for (int x = c.x() - 5; x <= c.x() + 5; ++x)
                n += QColor(shot.pixel(x, y)) == QColor(0x00, 0xFF, 0xFF);
        return n;
    };
    EXPECT_GT(highlighted(QPoint(110, 250)), 0);
    EXPECT_EQ(highlighted(QPoint(90, 230)), 0);
    EXPECT_FALSE(doc->IsModified());

    EditRelease(vp(), QPoint(110, 250));
    EXPECT_FALSE(view->IsMoving());
    EXPECT_EQ(PointsA(), std::vector<Point3d>({{20, 0, 0}, {30, 0, 0}, {40, 0, 0}}));
    EXPECT_EQ(view->FeatureSelection(), LineA());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(view->RebuildPending());
}

// The view and the document each hold an edit mode, and Escape has to reset both. They are set to
// rectangle mode first so that the reset can be seen; pressing on a selected point starts a drag
// in that mode too.
TEST_F(GeoModelViewEditTest, EscapeGivesUpADragAndReturnsToNoOperation)
{
    view->SetEditMode(kEditRectSelect);
    doc->SetEditMode(kEditRectSelect);
    view->m_features = LineA();
    const std::vector<Point3d> before = PointsA();
    EditPress(vp(), QPoint(90, 230));
    ASSERT_TRUE(view->IsMoving());
    EditMove(vp(), QPoint(130, 260));
    EditKey(vp(), Qt::Key_Escape);
    EXPECT_FALSE(view->IsMoving());
    EXPECT_EQ(doc->GetEditMode(), kEditNone);
    EXPECT_EQ(view->GetEditMode(), kEditNone);
    // The release that follows neither moves nor selects.
    EditRelease(vp(), QPoint(130, 260));
    EXPECT_EQ(PointsA(), before);
    EXPECT_EQ(view->FeatureSelection(), LineA());
    EXPECT_FALSE(doc->IsModified());
}

// With three or more vertices Finish replaces both selections by what lies inside and keeps the
// outline. With two it drops the vertices and leaves the selection as it was. The triangle holds
// A's first point narrowly: at y = 230 its left edge is at x = 68.75 and the point at 70.
TEST_F(GeoModelViewEditTest, FinishSelectsInsideAPolygonOfThreeAndDropsOneOfTwo)
{
    struct Case {
        const char* what;
        std::vector<QPoint> vertices;
        std::vector<SingleFeature> features;
        std::vector<SingleOccurrence> occurrences;
        size_t pointsLeft;
    };
    const Case cases[] = {
        {"a triangle round line A", {{60, 240}, {130, 240}, {95, 200}}, LineA(), {}, 3},
        {"a quadrangle round B's occurrence", {{140, 180}, {160, 180}, {160, 200}, {140, 200}}, {}, {{"B", 0}}, 4},
        {"two vertices enclose nothing", {{60, 240}, {130, 240}}, {}, {{"B", 0}}, 0},
    };
    view->SetEditMode(kEditPolygonSelect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_features.clear();
        view->m_occurrences = {{"B", 0}};
        for (const QPoint& p : c.vertices)
            EditClick(vp(), p);
        // False in later rounds as well, although the round before closed its polygon: the first
        // click after Finish opens a new one.
        EXPECT_FALSE(view->PolygonClosed());
        // While an outline is being drawn, Finish is the whole menu.
        ASSERT_EQ(EditMenuIds(*view), QList<int>({kCmdGeoFinish}));
        view->OnCommand(kCmdGeoFinish);
        EXPECT_TRUE(view->PolygonClosed());
        EXPECT_EQ(view->FeatureSelection(), c.features);
        EXPECT_EQ(view->OccurrenceSelection(), c.occurrences);
        EXPECT_EQ(view->InputPoints().size(), c.pointsLeft);
    }
}

// Each Escape takes back one vertex. Removing the last one leaves the polygon closed, the same
// state as after Finish, so the next click begins afresh.
TEST_F(GeoModelViewEditTest, ThreeEscapesOnThreeVerticesCloseTheEmptyPolygon)
{
    view->SetEditMode(kEditPolygonSelect);
    for (QPoint p : {QPoint(60, 240), QPoint(130, 240), QPoint(95, 200)})
        EditClick(vp(), p);
    for (size_t left : {2u, 1u, 0u}) {
        EditKey(vp(), Qt::Key_Escape);
        EXPECT_EQ(view->InputPoints().size(), left);
        EXPECT_EQ(view->PolygonClosed(), left == 0);
    }
    // The next press starts a new polygon.
    EditClick(vp(), QPoint(10, 10));
    EXPECT_FALSE(view->PolygonClosed());
    EXPECT_EQ(view->InputPoints().size(), 1u);
}

TEST_F(GeoModelViewEditTest, TheOccurrenceOfTwoReleasesTakesTheLayersAnglesTurnedOnAPlan)
{
    view->SetEditMode(kEditAddOccurrence);
    // Drawn towards the north-north-west: azimuth about 300 degrees.
    EditClick(vp(), QPoint(200, 150));
    EXPECT_EQ(log.addOccurrence, 0);
    EXPECT_EQ(view->InputPoints().size(), 1u);
    EditClick(vp(), QPoint(113, 100));
    ASSERT_EQ(log.addOccurrence, 1);
    const Point3d p0 = layer->ClientToModel(QPoint(200, 150));
    const Point3d p1 = layer->ClientToModel(QPoint(113, 100));
    const double azimuth = layer->GetDirectionAngle(p0, p1);
    ASSERT_NEAR(azimuth, 300, 0.2);
    EXPECT_DOUBLE_EQ(log.occurrence.dipDirection, azimuth + 90 - 360);
    EXPECT_NEAR(log.occurrence.dipDirection, 30, 0.2);
    EXPECT_EQ(log.occurrence.dip, layer->GetInclinationAngle(p0, p1));
    EXPECT_EQ(log.occurrence.x, p0.x);
    EXPECT_EQ(log.occurrence.y, p0.y);
    EXPECT_EQ(log.occurrence.flag, 0);
    EXPECT_TRUE(log.registered);
    EXPECT_TRUE(view->InputPoints().empty());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(GeoModelViewEditTest, OnASectionTheOccurrenceKeepsTheLayersDirection)
{
    // A section whose trace runs towards azimuth 300; a line falling along
    // the chainage dips the way the trace runs.
    zr::strata::C2DGMLayer* section =
        doc->GetModel()->AddSection(QStringLiteral("S"), {QPointF(0, 0), QPointF(-100 * std::sqrt(3.0) / 2, 50)});
    ASSERT_NE(section, nullptr);
    section->origin = QPoint(20, 150);
    section->scale = 1;
    // The section belongs to the document's model. This local view is destroyed at the end of the
    // test, before TearDown releases the document.
    auto sec = std::make_unique<EditSecView>();
    sec->SetLayer(section);
    sec->SetDocument(doc.get());
    EditSetClientSize(*sec, 300, 200);
    sec->show();
    sec->InitView();
    sec->SetEditMode(kEditAddOccurrence);
    EditClick(sec->Viewport(), QPoint(50, 50));
    EditClick(sec->Viewport(), QPoint(90, 80));
    ASSERT_EQ(log.addOccurrence, 1);
    const Point3d p0 = section->ClientToModel(QPoint(50, 50));
    const Point3d p1 = section->ClientToModel(QPoint(90, 80));
    EXPECT_NEAR(section->GetDirectionAngle(p0, p1), 300, 1e-6);
    EXPECT_EQ(log.occurrence.dipDirection, section->GetDirectionAngle(p0, p1));
    EXPECT_EQ(log.occurrence.dip, section->GetInclinationAngle(p0, p1));
    EXPECT_NEAR(log.occurrence.dip, std::atan2(30.0, 40.0) * 180 / M_PI, 1e-6);
    EXPECT_EQ(log.occurrence.flag, 0);
}

// Edit Data needs exactly one point, exactly one occurrence, or each point of one line with
// nothing else; the order of the entries does not matter. Counting entries is not enough: A's
// point 0 twice and point 1 once make three, as many as the line has, yet point 2 is missing.
// Delete Data only needs something selected.
TEST_F(GeoModelViewEditTest, EditDataIsOfferedForOnePointOrAWholeLineNeverForAMixture)
{
    struct Case {
        const char* what;
        std::vector<SingleFeature> features;
        std::vector<SingleOccurrence> occurrences;
        bool offered;
    };
    const Case cases[] = {
        {"one feature point", {{"A", 0, 1}}, {}, true},
        {"one occurrence", {}, {{"B", 0}}, true},
        {"all of line A", LineA(), {}, true},
        {"all of line A in another order", {{"A", 0, 2}, {"A", 0, 0}, {"A", 0, 1}}, {}, true},
        {"a point and an occurrence", {{"A", 0, 1}}, {{"B", 0}}, false},
        {"line A and an occurrence", LineA(), {{"B", 0}}, false},
        {"two of line A's three points", {{"A", 0, 0}, {"A", 0, 1}}, {}, false},
        {"one point of A twice and another", {{"A", 0, 0}, {"A", 0, 0}, {"A", 0, 1}}, {}, false},
        {"points of two lines", {{"A", 0, 0}, {"B", 0, 0}}, {}, false},
        {"a line that is not there", {{"C", 0, 0}, {"C", 0, 1}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_features = c.features;
        view->m_occurrences = c.occurrences;
        EXPECT_EQ(view->EditDataOffered(), c.offered);
        const QList<int> ids = EditMenuIds(*view);
        EXPECT_EQ(ids.contains(kCmdGeoEditData), c.offered);
        EXPECT_TRUE(ids.contains(kCmdGeoDeleteData));
        zr::ZrCommandState state;
        ASSERT_TRUE(view->OnUpdateCommand(kCmdGeoDeleteData, state));
        EXPECT_TRUE(state.enabled);
    }
    // 0 clears features and occurrences alike, which disables Delete Data and brings back the
    // plain menu below.
    view->ClearSelection(0);
    zr::ZrCommandState state;
    ASSERT_TRUE(view->OnUpdateCommand(kCmdGeoDeleteData, state));
    EXPECT_FALSE(state.enabled);
    const QList<int> plain = {kCmdGeoResetView,   kCmdGeoPan,          kCmdGeoDragZoom,       kCmdGeoImage,
                              kCmdGeoGrid,        kCmdGeoPlane,        kCmdGeoSection,        kCmdGeoLayerShowSet,
                              kCmdGeoLayerProperty, kCmdGeoHideOccurrence, kCmdGeoHideFeature};
    EXPECT_EQ(EditMenuIds(*view), plain);
}

// An answer of 0 keeps the selection and the modified flag; 1 clears the selection and marks the
// document. The scripted dialogs leave the layer's data alone, so the same cases can run for both
// answers. For a line the dialog gets the first entry in selection order: points 2, 0, 1 give
// index 2.
TEST_F(GeoModelViewEditTest, EditDataOpensTheDialogOfTheSelectionAndClearsItOnlyAfterAChange)
{
    struct Case {
        const char* what;
        std::vector<SingleFeature> features;
        std::vector<SingleOccurrence> occurrences;
        // A pointer to the counter that the case should raise, so one loop can check three
        // different dialogs.
        int EditDialogLog::*counter;
        QString stratum;
        int index;
    };
    const Case cases[] = {
        {"one point", {{"A", 0, 1}}, {}, &EditDialogLog::editFeature, "A", 1},
        {"a line from its first selected point", {{"A", 0, 2}, {"A", 0, 0}, {"A", 0, 1}}, {},
         &EditDialogLog::editMulti, "A", 2},
        {"one occurrence", {}, {{"B", 0}}, &EditDialogLog::editOccurrence, "B", 0},
    };
    for (const int result : {0, 1}) {
        ScriptDialogs(result);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", answered " << result);
            log = {};
            doc->SetModifiedFlag(false);
            view->m_features = c.features;
            view->m_occurrences = c.occurrences;
            view->OnCommand(kCmdGeoEditData);
            EXPECT_EQ(log.*c.counter, 1);
            EXPECT_EQ(log.stratum, c.stratum);
            EXPECT_EQ(log.index, c.index);
            EXPECT_TRUE(log.registered);
            // The registration lasts only as long as the dialog: true inside it, and both the view
            // and the refresh released afterwards, whatever the answer.
            EXPECT_EQ(GeoModelRefreshView(), nullptr);
            EXPECT_FALSE(zr::strata::IsViewRefreshEnabled());
            EXPECT_EQ(view->FeatureSelection().empty() && view->OccurrenceSelection().empty(), result == 1);
            EXPECT_EQ(doc->IsModified(), result == 1);
        }
    }
}

// The double click selects by itself, as no press or release is sent before it. (90,230) is A's
// second point and opens the point dialog; (100,170) is on B, 10 px from its nearer end, and opens
// the line dialog from index 0. Empty ground opens nothing, so the total stays at 2.
TEST_F(GeoModelViewEditTest, ADoubleClickSelectsAndEditsOrShowsNothingWithoutData)
{
    EditSendMouse(vp(), QEvent::MouseButtonDblClick, QPoint(90, 230));
    EXPECT_EQ(log.editFeature, 1);
    EXPECT_EQ(log.line, 0);
    EXPECT_EQ(log.index, 1);
    EditSendMouse(vp(), QEvent::MouseButtonDblClick, QPoint(100, 170));
    EXPECT_EQ(log.editMulti, 1);
    EXPECT_EQ(log.stratum, "B");
    EXPECT_EQ(log.index, 0);
    EditSendMouse(vp(), QEvent::MouseButtonDblClick, QPoint(300, 40));
    EXPECT_EQ(log.editFeature + log.editMulti + log.editOccurrence, 2);
}

// Deleting a middle point leaves a shorter line, here (10,10) and (30,10), whose points are
// numbered anew. Deleting all the remaining points removes the line itself, so no empty line stays
// in the stratum.
TEST_F(GeoModelViewEditTest, DeleteKeyAndCommandDeleteTheSelectionAndMarkTheDocument)
{
    view->m_features = {{"A", 0, 1}};
    view->m_occurrences = {{"B", 0}};
    EditKey(vp(), Qt::Key_Delete);
    EXPECT_EQ(PointsA(), std::vector<Point3d>({{10, 10, 0}, {30, 10, 0}}));
    EXPECT_TRUE(layer->strataData[QStringLiteral("B")].occurrences.empty());
    EXPECT_TRUE(view->FeatureSelection().empty());
    EXPECT_TRUE(view->OccurrenceSelection().empty());
    EXPECT_TRUE(doc->IsModified());
    // With nothing selected nothing goes.
    doc->SetModifiedFlag(false);
    EditKey(vp(), Qt::Key_Delete);
    EXPECT_EQ(PointsA().size(), 2u);
    EXPECT_FALSE(doc->IsModified());
    // Indices 0 and 1 are the two points left by the first deletion, so this selects the whole
    // line.
    view->m_features = {{"A", 0, 0}, {"A", 0, 1}};
    EXPECT_TRUE(view->OnCommand(kCmdGeoDeleteData));
    EXPECT_EQ(layer->strataData[QStringLiteral("A")].featureLines.size(), 0u);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(GeoModelViewEditTest, AddedPointsAndBoundariesGoThroughTheirDialogs)
{
    // The dialog stores a point the way the library does.
    onDialog = [this] {
        layer->strataData[QStringLiteral("A")].featureLines[0].push_back(log.featurePoint);
        layer->DataChanged();
    };
    view->SetEditMode(kEditAddFeaturePoints);
    // Set on the document as well, so that the return to No Operation can be checked in both
    // places.
    doc->SetEditMode(kEditAddFeaturePoints);
    EditClick(vp(), QPoint(250, 150));
    EXPECT_EQ(log.addFeature, 1);
    EXPECT_EQ(log.featurePoint, layer->ClientToModel(QPoint(250, 150)));
    EXPECT_TRUE(log.registered);
    EXPECT_EQ(PointsA().size(), 4u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->GetEditMode(), kEditAddFeaturePoints);
    // "Do not go on": back to No Operation.
    goOn = false;
    // The answer is still 1, so this point is stored too; only the request to go on has changed,
    // and that ends the mode.
    EditClick(vp(), QPoint(260, 150));
    EXPECT_EQ(view->GetEditMode(), kEditNone);
    EXPECT_EQ(doc->GetEditMode(), kEditNone);

    // A boundary: the points stay after a cancelled dialog and go after a stored one.
    view->SetEditMode(kEditAddBoundary);
    for (QPoint p : {QPoint(20, 20), QPoint(60, 30), QPoint(90, 80)})
        EditClick(vp(), p);
    ASSERT_EQ(view->InputPoints().size(), 3u);
    EXPECT_EQ(EditMenuIds(*view), QList<int>({kCmdGeoFinish}));
    // Drawn over the image: the polyline and a red symbol at each point.
    Settle();
    // (60,30) is the second vertex, so the pixel falls in the middle of its symbol.
    EXPECT_EQ(vp()->grab().toImage().pixelColor(60, 30), QColor(0xFF, 0x00, 0x00));
    ScriptDialogs(0);
    doc->SetModifiedFlag(false);
    // A cancelled dialog keeps the three points, so the second Finish below can send the same
    // boundary again without drawing it anew.
    view->OnCommand(kCmdGeoFinish);
    EXPECT_EQ(log.addMulti, 1);
    EXPECT_EQ(log.multiPoints.size(), 3u);
    EXPECT_EQ(view->InputPoints().size(), 3u);
    EXPECT_FALSE(doc->IsModified());
    ScriptDialogs(1);
    view->OnCommand(kCmdGeoFinish);
    EXPECT_EQ(log.addMulti, 2);
    // The dialog receives model coordinates: client (90,80) is (20,85).
    EXPECT_EQ(log.multiPoints[2], layer->ClientToModel(QPoint(90, 80)));
    EXPECT_TRUE(view->InputPoints().empty());
    EXPECT_EQ(view->GetEditMode(), kEditNone);
    EXPECT_TRUE(doc->IsModified());
}

// Each hide command toggles its flag, so sending it twice restores the layer. Hiding occurrences
// clears just the occurrence selection, and hiding features just the feature selection.
TEST_F(GeoModelViewEditTest, LayerCommandsToggleTheHideFlagsAndRunTheLayerDialogsRegistered)
{
    view->m_features = {{"A", 0, 1}};
    view->m_occurrences = {{"B", 0}};
    EXPECT_TRUE(view->OnCommand(kCmdGeoHideOccurrence));
    EXPECT_TRUE(layer->IsHideOccurrence());
    // Hidden data leaves the selection: nothing unseen is moved or deleted.
    EXPECT_TRUE(view->OccurrenceSelection().empty());
    EXPECT_EQ(view->FeatureSelection().size(), 1u);
    zr::ZrCommandState state;
    ASSERT_TRUE(view->OnUpdateCommand(kCmdGeoHideOccurrence, state));
    EXPECT_TRUE(state.checked);
    EXPECT_TRUE(view->OnCommand(kCmdGeoHideFeature));
    EXPECT_TRUE(layer->IsHideFeature());
    EXPECT_TRUE(view->FeatureSelection().empty());
    view->OnCommand(kCmdGeoHideOccurrence);
    view->OnCommand(kCmdGeoHideFeature);
    EXPECT_FALSE(layer->IsHideOccurrence());
    EXPECT_FALSE(layer->IsHideFeature());

    view->OnCommand(kCmdGeoLayerShowSet);
    EXPECT_EQ(log.showSet, 1);
    EXPECT_TRUE(log.registered);
    // Reset so that the second layer dialog must prove its own registration; the value left by the
    // first would pass the check.
    log.registered = false;
    view->OnCommand(kCmdGeoLayerProperty);
    EXPECT_EQ(log.property, 1);
    EXPECT_TRUE(log.registered);
    EXPECT_EQ(GeoModelRefreshView(), nullptr);
}

// The hook changes the hide flags while the dialog is open, and the view compares its selections
// with them afterwards. Each case therefore starts with both flags off and one item of each kind
// selected, and what remains selected depends only on the flags it sets.
TEST_F(GeoModelViewEditTest, TheDisplaySettingsClearTheSelectionsOfWhatTheyHide)
{
    const struct {
        const char* what;
        bool hideOccurrences, hideFeatures;
        int result;
        bool occurrencesKept, featuresKept;
    } cases[] = {
        {"occurrences hidden", true, false, 1, false, true},
        {"features hidden", false, true, 1, true, false},
        {"both hidden", true, true, 1, false, false},
        {"nothing hidden", false, false, 1, true, true},
        {"cancelled", false, false, 0, true, true},
    };
    for (const auto& c : cases) {
        layer->HideOccurrence(false);
        layer->HideFeature(false);
        view->m_features = {{"A", 0, 1}};
        view->m_occurrences = {{"B", 0}};
        onDialog = [&] {
            layer->HideOccurrence(c.hideOccurrences);
            layer->HideFeature(c.hideFeatures);
        };
        ScriptDialogs(c.result);
        EXPECT_TRUE(view->OnCommand(kCmdGeoLayerShowSet));
        EXPECT_EQ(!view->OccurrenceSelection().empty(), c.occurrencesKept) << c.what;
        EXPECT_EQ(!view->FeatureSelection().empty(), c.featuresKept) << c.what;
    }
    // The hook refers to the loop's `c`, which no longer exists here, so it must not stay
    // callable.
    onDialog = nullptr;
}

// The dialog's points, the refresh switch and the registered view are shared by all views. The
// refresh stays enabled and the points stay set for both grabs; only the registration differs, so
// it alone decides whether the red symbol appears.
TEST_F(GeoModelViewEditTest, OnlyTheRefreshedViewDrawsTheDialogsPoints)
{
    Settle();
    zr::strata::GMDialogEditPoints& edit = zr::strata::DialogEditPoints();
    edit.features = {{100, 50, 0}}; // client (250, 150)
    zr::strata::EnableViewRefresh(GeoModelViewRefreshCallback);
    // Another view is the dialog's: this one's mapping would misplace them.
    SetGeoModelRefreshView(nullptr);
    EXPECT_NE(vp()->grab().toImage().pixelColor(250, 150), QColor(0xFF, 0x00, 0x00));
    SetGeoModelRefreshView(view.get());
    EXPECT_EQ(vp()->grab().toImage().pixelColor(250, 150), QColor(0xFF, 0x00, 0x00));
    // Shared state is put back by hand, because TearDown does not reset it and a later test would
    // inherit it.
    SetGeoModelRefreshView(nullptr);
    zr::strata::DisableViewRefresh();
    edit.Clear();
}

// The click opens the add-point dialog, and its hook acts as an open dialog that publishes a point
// and asks for a refresh. The picture has to be taken inside the hook: the points are cleared
// there, and after the dialog closes the view must no longer show them.
TEST_F(GeoModelViewEditTest, TheRefreshCallbackRepaintsTheRegisteredViewWithTheDialogsPoints)
{
    Settle();
    const int draws = layer->draws;
    QImage shot;
    onDialog = [&] {
        zr::strata::GMDialogEditPoints& edit = zr::strata::DialogEditPoints();
        edit.features = {{100, 50, 0}}; // client (250, 150)
        zr::strata::RefreshView(true);
        shot = vp()->grab().toImage();
        edit.Clear();
    };
    view->SetEditMode(kEditAddFeaturePoints);
    // Answered 0, so nothing is stored and the red symbol can come only from the dialog's points.
    ScriptDialogs(0);
    EditClick(vp(), QPoint(20, 20));
    EXPECT_GT(layer->draws, draws);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(250, 150), QColor(0xFF, 0x00, 0x00));
    Settle();
    EXPECT_NE(vp()->grab().toImage().pixelColor(250, 150), QColor(0xFF, 0x00, 0x00));

    // Registered, the callback repaints at once; a view that goes
    // unregisters itself.
    SetGeoModelRefreshView(view.get());
    const int before = layer->draws;
    GeoModelViewRefreshCallback(true);
    // Exactly one more draw, with no event processing in between, shows that the callback paints
    // before it returns.
    EXPECT_EQ(layer->draws, before + 1);
    view.reset();
    EXPECT_EQ(GeoModelRefreshView(), nullptr);
    // With no view registered the callback does nothing, so a late refresh cannot reach the
    // destroyed view.
    GeoModelViewRefreshCallback(true);
    EXPECT_EQ(layer->draws, before + 1);
}

// The layer's image is kept and the selection painted over it, so a click costs no redraw of the
// layer; the draw count must not move.
TEST_F(GeoModelViewEditTest, TheSelectionIsDrawnAsOverlayWithoutRedrawingTheLayer)
{
    Settle();
    const int draws = layer->draws;
    EditClick(vp(), QPoint(80, 230));
    Settle();
    EXPECT_EQ(layer->draws, draws);
    const QImage shot = vp()->grab().toImage();
    // Highlighted symbols at the points, the halo between them.
    EXPECT_EQ(shot.pixelColor(70 - 4, 230), QColor(0x00, 0xFF, 0xFF));
    // The halo under the stratum's line (black without a colour).
    const QColor halo = shot.pixelColor(100, 229);
    EXPECT_EQ(halo.red(), 0);
    EXPECT_GT(halo.green(), 0x60);
    EXPECT_EQ(halo.green(), halo.blue());
    // 10 px below the line the background is untouched, which limits how far the halo may reach.
    EXPECT_EQ(shot.pixelColor(100, 240), QColor(0xF5, 0xF5, 0xF5));
}

// Selecting a stratum's features clears the occurrence selection, and the other way round.
// ClearSelection takes 1 for features and 2 for occurrences; each leaves the other kind alone.
TEST_F(GeoModelViewEditTest, StrataSelectionsReplaceBothSelections)
{
    view->m_occurrences = {{"B", 0}};
    view->SelectStrataFeatures(QStringLiteral("A"));
    EXPECT_EQ(view->FeatureSelection(), LineA());
    EXPECT_TRUE(view->OccurrenceSelection().empty());
    view->SelectStrataOccurrences(QStringLiteral("B"));
    EXPECT_TRUE(view->FeatureSelection().empty());
    EXPECT_EQ(view->OccurrenceSelection(), std::vector<SingleOccurrence>({{"B", 0}}));
    view->m_features = LineA();
    view->ClearSelection(2);
    EXPECT_EQ(view->FeatureSelection(), LineA());
    EXPECT_TRUE(view->OccurrenceSelection().empty());
    view->ClearSelection(1);
    EXPECT_TRUE(view->FeatureSelection().empty());
}

} // namespace geovieweditest
