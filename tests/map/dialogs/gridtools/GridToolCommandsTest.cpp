// The grid tools on the map view: enabled on a grid window, Point Value
// reading the clicked node, the clip rectangle dragged either way, the
// polygon-file clip opening its result as a grid window (or saying the clip
// is empty), and the drawn polygon: Cancel on "Save Polygon File" ends the
// clip, an unwritable file is said and stops, a saved one is clipped with.
// The frame test support expects GoogleTest to be declared before it.
#include <gtest/gtest.h>

#include "../open/OpenTestSupport.h"

#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/gridtools/GridToolCommands.h"
#include "map/dialogs/gridtools/GridToolDialogs.h"
#include "map/dialogs/gridtools/GridToolFiles.h"
#include "map/model/MapHelpers.h"
#include "map/view/CDlgMapView.h"
#include "app/commands/ZrCommandDispatcher.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::gridtools;

namespace {

// Each test starts with a grid file of its own, 30 by 20, opened as the active map window and
// already laid out. The tests then drive the view with real mouse events at fixed pixels and
// answer dialogs through runner callbacks, so expected map coordinates have to be taken from the
// draw context while its placement is stable.
class GridToolCommandsTest : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        ZrUiScript::SetScripted(true);
        InstallMapGridTools();
        grid = File(QStringLiteral("mag.grd"));
        opentest::WriteGrid(grid, 30, 20);
        window = OpenGridAsMap(*frame, grid);
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so the tests use
        // window and view without checking them again.
        ASSERT_NE(window, nullptr);
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
        Activate(window);
        // The tests click at pixels as far out as (400, 300), so the view gets a fixed size that
        // holds them. The resize comes before Settle, which waits for the refit it causes.
        view->resize(600, 400);
        view->show();
        Settle();
    }
    // Lets the window finish its layout and fitting: until the page's
    // placement on the device stays put (a loaded machine delivers the
    // resize and fit events late).
    void Settle()
    {
        model::D2DPoint last = Dc()->DeviceToMap(QPoint(0, 0));
        int still = 0;
        // Three equal readings in a row are needed, and one change starts the count again. With 10
        // ms a round, the wait is at least 30 ms, and it gives up quietly after 200 rounds, about
        // 2 seconds.
        for (int round = 0; round < 200 && still < 3; ++round) {
            QTest::qWait(10);
            const model::D2DPoint now = Dc()->DeviceToMap(QPoint(0, 0));
            still = (now.x == last.x && now.y == last.y) ? still + 1 : 0;
            last = now;
        }
    }
    void TearDown() override
    {
        // Scripted mode is switched through a static call and outlives the fixture object, so it
        // is turned off here for whatever runs next.
        ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
    }
    // A missing dispatcher counts as disabled, so the caller gets a failed expectation and not a
    // null access.
    bool Enabled(int id)
    {
        return frame->Dispatcher() && frame->Dispatcher()->QueryState(id).enabled;
    }
    // Fetched from the page at every call and not kept in the fixture, so each conversion uses the
    // page's current context.
    const model::MapDrawContext* Dc() const { return Page(window)->GetDrawContext(); }
    // Runs a command the way the menu does: along the active window's chain.
    bool Run(int id) { return frame->Dispatcher() && frame->Dispatcher()->Execute(id); }
    void Click(QPoint p) { QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    // Finds an open grid window by its document path, ignoring case. Windows without a document
    // are passed over, and null means that no result was opened, which some tests expect.
    CChildFrameMap* GridWindowOf(const QString& path)
    {
        for (CChildFrameMap* w : Windows(kMapFrameGrid))
            if (w->GetMapDoc() && w->GetMapDoc()->GetPathName().compare(path, Qt::CaseInsensitive) == 0)
                return w;
        return nullptr;
    }
    // Puts the header line in front, so callers supply only the vertex lines, one "x y" pair each.
    void WritePly(const QString& path, const QByteArray& body) { opentest::WriteText(path, "poly 1\r\n" + body); }

    QString grid;
    CChildFrameMap* window = nullptr;
    CDlgMapView* view = nullptr;
};

TEST_F(GridToolCommandsTest, UtilitiesAreEnabledAndPointValueShowsTheClickedNode)
{
    for (int id : {kCmdPointValue, kCmdClipRectangles, kCmdPolyFileClip, kCmdClipByGrid, kCmdExpand, kCmdFillNull})
        EXPECT_TRUE(Enabled(id)) << id;

    // The runner takes the user's place: it receives the dialog, presses a button and hands back
    // the result. It returns a value, so the fatal ASSERT macros cannot be used in it; hence
    // EXPECT_NE followed by a separate null test.
    ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = qobject_cast<CPointValueInterface*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (dlg)
            dlg->Press(kShowApply);
        return d.result();
    });
    ASSERT_TRUE(Run(kCmdPointValue));
    EXPECT_EQ(view->GridTool(), MapGridTool::PointValue);
    EXPECT_EQ(view->SelectMode(), MapSelectMode::GridTool);

    const QPoint at(300, 200);
    const model::D2DPoint m = Dc()->DeviceToMap(at);
    // The expected value is read straight from the grid image at the clicked map point,
    // independently of what the dialog displays.
    const double expected = window->GetMapDoc()->GetGridImage()->GetGrdZFromXY_Distance(m.x, m.y);
    ASSERT_NE(expected, CmImage::kNoValue) << "the click lands on the grid";
    QString shown;
    // Captured by reference, so changing it later makes the same runner press the other button on
    // the next click.
    int answer = kShowApply;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dlg = qobject_cast<CGridValueAtPtInterface*>(&d);
        EXPECT_NE(dlg, nullptr);
        // The text is taken only when the table has exactly one row; otherwise it stays empty and
        // the comparison below fails.
        if (dlg && dlg->Table()->rowCount() == 1)
            shown = dlg->Table()->item(0, 1)->text();
        if (dlg)
            dlg->Press(answer);
        return d.result();
    });
    Click(at);
    EXPECT_EQ(shown, model::FormatSignificantDigits(expected, 8));
    EXPECT_EQ(view->GridTool(), MapGridTool::PointValue) << "Next Point keeps the tool";
    answer = kShowStop;
    Click(at);
    EXPECT_EQ(view->GridTool(), MapGridTool::None);
    EXPECT_EQ(view->SelectMode(), MapSelectMode::Cursor);
}

TEST_F(GridToolCommandsTest, ClipRectangleDraggedEitherWayGivesTheSameGrid)
{
    // a lies above and to the left of b on screen. Swapping them, and dragging instead of clicking
    // twice, gives three gestures over one rectangle.
    const QPoint a(180, 120), b(380, 260);
    struct Gesture {
        QPoint first, second;
        bool drag; // press at the first corner, released at the second
    };
    std::vector<QString> outputs;
    for (const Gesture& g : {Gesture{a, b, false}, Gesture{b, a, false}, Gesture{b, a, true}}) {
        const QString out = File(QStringLiteral("rect%1.grd").arg(outputs.size()));
        // The source window has just been activated again on later passes, so its placement must
        // come to rest before the corners are converted to map points.
        Settle();
        const model::D2DPoint p = Dc()->DeviceToMap(a), q = Dc()->DeviceToMap(b);
        view->SetGridToolMode(MapGridTool::ClipRectangles);
        MASKGRID asked;
        ZrModalDialog::SetRunner([&](QDialog& d) {
            auto* dlg = qobject_cast<CCreateGridInterface*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            EXPECT_EQ(dlg->GetInputGrid(), grid);
            dlg->OutputEdit()->setText(out);
            // Read after the output path is filled in but before the press, while the dialog still
            // holds the rectangle it was opened with.
            asked = dlg->GetData();
            dlg->Press(kShowApply);
            return d.result();
        });
        if (g.drag) {
            QTest::mousePress(view->Viewport(), Qt::LeftButton, Qt::NoModifier, g.first);
            QTest::mouseMove(view->Viewport(), g.second);
            QTest::mouseRelease(view->Viewport(), Qt::LeftButton, Qt::NoModifier, g.second);
        } else {
            Click(g.first);
            // With two clicks the first one only anchors the rectangle and the second completes
            // it. In a drag the release completes it.
            EXPECT_TRUE(view->IsClipRectangleStarted());
            QTest::mouseMove(view->Viewport(), g.second);
            Click(g.second);
        }
        EXPECT_FALSE(view->IsClipRectangleStarted());
        EXPECT_EQ(view->GridTool(), MapGridTool::None);
        // The expected limits are ordered by min and max because the gesture may start at either
        // corner, and because device y need not grow in the same direction as map y.
        EXPECT_NEAR(asked.minX, std::min(p.x, q.x), 1e-6);
        EXPECT_NEAR(asked.maxX, std::max(p.x, q.x), 1e-6);
        EXPECT_NEAR(asked.minY, std::min(p.y, q.y), 1e-6);
        EXPECT_NEAR(asked.maxY, std::max(p.y, q.y), 1e-6);
        ASSERT_NE(GridWindowOf(out), nullptr) << ZrUiScript::ShownMessages().join('|').toStdString();
        outputs.push_back(out);
        // The result window is in front now; draw on the source again.
        Activate(window);
    }
    CGrdData first;
    ASSERT_TRUE(first.ReadGrdData(outputs[0]));
    EXPECT_GT(first.GetCols(), 0);
    // The outputs are compared cell by cell with the first one, so the order of the corners must
    // not shift the clip by even one column or row.
    for (const QString& out : outputs) {
        CGrdData g;
        ASSERT_TRUE(g.ReadGrdData(out));
        EXPECT_EQ(g.GetCols(), first.GetCols());
        EXPECT_EQ(g.GetRows(), first.GetRows());
        EXPECT_EQ(g.GetXllCorner(), first.GetXllCorner());
        EXPECT_EQ(g.Values(), first.Values());
    }

    // Esc abandons a started rectangle: no dialog, the cursor back.
    view->SetGridToolMode(MapGridTool::ClipRectangles);
    Click(a);
    ASSERT_TRUE(view->IsClipRectangleStarted());
    int dialogs = 0;
    // Installed after the first click to count dialogs from here on. It rejects whatever arrives,
    // so an unexpected dialog would raise the count without producing a grid.
    ZrModalDialog::SetRunner([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    EXPECT_FALSE(view->IsClipRectangleStarted());
    EXPECT_EQ(view->GridTool(), MapGridTool::None);
    EXPECT_EQ(view->SelectMode(), MapSelectMode::Cursor);
    Click(b);
    EXPECT_EQ(dialogs, 0);
}

TEST_F(GridToolCommandsTest, PolygonFileClipOpensTheResultOrSaysItIsEmpty)
{
    const QString inside = File(QStringLiteral("in.ply")), outside = File(QStringLiteral("away.ply"));
    // This triangle spans x 1043.3 to 1187.1 and y 2021.7 to 2151.1. The other one starts at 5000
    // on both axes, far from it, and leaves nothing to clip.
    WritePly(inside, "1043.3\t2021.7\r\n1187.1\t2033.9\r\n1121.3\t2151.1\r\n");
    WritePly(outside, "5000 5000\r\n5100 5000\r\n5050 5100\r\n");
    struct Case {
        QString ply;
        QString out;
        bool opens;
    };
    for (const Case& c : {Case{inside, File(QStringLiteral("clipped.grd")), true},
                          Case{outside, File(QStringLiteral("empty.grd")), false}}) {
        // Drops the messages of the previous case, so the check for the empty-grid text sees only
        // this one.
        ZrUiScript::ClearRecords();
        Activate(window); // the active grid is the one offered first
        // This dialog is run through ZrOpenDialog, whose runner returns nothing, so ASSERT_NE is
        // allowed here. It leaves only the lambda, not the test.
        ZrOpenDialog::SetRunner([&](QDialog& d) {
            auto* dlg = qobject_cast<CMaskGridInterface*>(&d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->GetInputGrid(), grid);
            dlg->PolygonEdit()->setText(c.ply);
            dlg->OutputEdit()->setText(c.out);
            dlg->Press(kShowApply);
        });
        ASSERT_TRUE(Run(kCmdPolyFileClip));
        Settle();
        // One comparison covers both cases: a window must exist when c.opens is true and must not
        // when it is false.
        EXPECT_EQ(GridWindowOf(c.out) != nullptr, c.opens) << c.out.toStdString();
        if (!c.opens) {
            EXPECT_TRUE(ZrUiScript::ShownMessages().contains(QStringLiteral("The clipped grid is empty!")));
            EXPECT_FALSE(QFile::exists(c.out));
        }
    }
}

TEST_F(GridToolCommandsTest, DrawnPolygonIsSavedBeforeTheClipAndCancelEndsIt)
{
    const QString out = File(QStringLiteral("drawn.grd"));
    // The dialog may be deleted once the clip ends. QPointer turns null when that happens, so the
    // later checks can ask for "gone or hidden" without touching a dead object.
    QPointer<CMaskGridInterface> dialog;
    // Plays one run up to the end of drawing. The answer for the save prompt must be queued before
    // the call, since finishing the polygon asks for the file. A failed ASSERT in here returns
    // from start alone, so the caller checks dialog again where it relies on it.
    const auto start = [&] {
        ZrOpenDialog::SetRunner([&](QDialog& d) {
            dialog = qobject_cast<CMaskGridInterface*>(&d);
            ASSERT_NE(dialog, nullptr);
            // The runner replaces the normal opening, so the dialog is shown by hand. Only then
            // does the isVisible check below prove that the draw button hid it.
            d.show();
            dialog->OutputEdit()->setText(out);
            dialog->Press(kShowDraw);
        });
        ASSERT_TRUE(Run(kCmdPolyFileClip));
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(view->PickMode(), MapPickMode::Polyline);
        for (QPoint p : {QPoint(200, 150), QPoint(400, 160), QPoint(300, 300)})
            Click(p);
        // The right button ends the polyline after its three left-click vertices.
        QTest::mousePress(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
        QTest::mouseRelease(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
        Settle();
    };

    // Cancelled save: no clip, no file, the dialog gone.
    ZrUiScript::PushFileAnswer(QStringList{});
    start();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(view->PickMode(), MapPickMode::None);

    // A file that cannot be written: said, and the clip stops.
    ZrUiScript::ClearRecords();
    // The parent folders do not exist, so opening the file for writing fails.
    ZrUiScript::PushFileAnswer(File(QStringLiteral("no/such/folder/p.ply")));
    start();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    // Fatal because last() must not be called on an empty list.
    ASSERT_FALSE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(ZrUiScript::ShownMessages().last().startsWith(QStringLiteral("Cannot write the polygon file")));

    // Saved: the dialog comes back holding the file, and OK clips with it.
    ZrUiScript::ClearRecords();
    const QString ply = File(QStringLiteral("drawn.ply"));
    ZrUiScript::PushFileAnswer(ply);
    start();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->PolygonEdit()->text(), ply);
    EXPECT_TRUE(ZrUiScript::ShownMessages().contains(QStringLiteral("Draw <drawn.ply> file successfully")));
    // Opened after the save so that it reads the stored state. The setting keeps the bare file
    // name, while the dialog's edit holds the full path.
    QSettings config(PolygonClipConfigPath(), QSettings::IniFormat);
    EXPECT_EQ(config.value(QStringLiteral("MaskGrid/PlyName")).toString(), QStringLiteral("drawn.ply"));
    dialog->Press(kShowApply);
    Settle();
    EXPECT_NE(GridWindowOf(out), nullptr) << ZrUiScript::ShownMessages().join('|').toStdString();
}

TEST_F(GridToolCommandsTest, ExpandAndFillNullOpenTheirResults)
{
    const QString expanded = File(QStringLiteral("wide.grd")), filled = File(QStringLiteral("full.grd"));
    QString remembered;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* e = qobject_cast<CExpandGridInterface*>(&d)) {
            remembered = e->PercentEdit(0)->text();
            // Only the first percentage is changed; the other keeps the value the dialog came
            // with.
            e->PercentEdit(0)->setText(QStringLiteral("12.5"));
            e->OutputEdit()->setText(expanded);
            e->Press(kShowApply);
        } else if (auto* f = qobject_cast<CFillDummyInterface*>(&d)) {
            f->OutputEdit()->setText(filled);
            f->Press(kShowApply);
        }
        return d.result();
    });
    ASSERT_TRUE(Run(kCmdExpand));
    Settle();
    ASSERT_NE(GridWindowOf(expanded), nullptr) << ZrUiScript::ShownMessages().join('|').toStdString();
    CGrdData g;
    ASSERT_TRUE(g.ReadGrdData(expanded));
    // 30 x 20 by 12.5 % and 10 %: 3 columns and 2 rows, made square: 36 x 36.
    EXPECT_EQ(g.GetCols(), 36);
    // 12.5 % of 30 is 3.75, cut to 3 and added on both sides: 36 columns. The rows alone would
    // give 20 + 2 * 2 = 24, and are raised to 36 to match.
    EXPECT_EQ(g.GetRows(), 36);
    // The percentages are remembered for the next run.
    Activate(window);
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* e = qobject_cast<CExpandGridInterface*>(&d))
            remembered = e->PercentEdit(0)->text();
        // Rejecting is enough here: the run only has to show which percentage the dialog starts
        // with.
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Run(kCmdExpand));
    EXPECT_EQ(remembered, QStringLiteral("12.5"));
    ZrModalDialog::SetRunner([&](QDialog& d) {
        if (auto* f = qobject_cast<CFillDummyInterface*>(&d)) {
            f->OutputEdit()->setText(filled);
            f->Press(kShowApply);
        }
        return d.result();
    });
    // The expanded grid's window took the front earlier, so the source is activated again before
    // the fill.
    Activate(window);
    ASSERT_TRUE(Run(kCmdFillNull));
    Settle();
    EXPECT_NE(GridWindowOf(filled), nullptr);
}

} // namespace

namespace {

// A further tool plugs in with its handlers alone: the view routes its
// presses (as map points), pointer moves and overlay to them.
TEST_F(GridToolCommandsTest, AFurtherToolGetsItsClicksMovesAndOverlay)
{
    std::vector<model::D2DPoint> clicks;
    std::vector<QPoint> moves;
    int paints = 0;
    // The handlers are registered per tool on the class, not on this view, and they capture locals
    // of this test by reference.
    CDlgMapView::SetGridToolClick(MapGridTool::ProfileLines,
                                  [&](CDlgMapView&, const model::D2DPoint& at) { clicks.push_back(at); });
    CDlgMapView::SetGridToolFeedback(
        MapGridTool::ProfileLines, [&](CDlgMapView&, QPoint p) { moves.push_back(p); },
        [&](CDlgMapView&, QPainter&) { ++paints; });
    view->SetGridToolMode(MapGridTool::ProfileLines);
    Click(QPoint(150, 100));
    QTest::mouseMove(view->Viewport(), QPoint(200, 120));
    // Unlike update(), repaint() paints at once, so the overlay handler has run before the
    // handlers are removed.
    view->Viewport()->repaint();
    // Empty handlers must replace the lambdas before the test returns; otherwise later views would
    // call into locals that no longer exist.
    CDlgMapView::SetGridToolClick(MapGridTool::ProfileLines, {});
    CDlgMapView::SetGridToolFeedback(MapGridTool::ProfileLines, {}, {});

    // Exactly one entry: the press is reported once, and neither the release nor the pointer move
    // adds another.
    ASSERT_EQ(clicks.size(), 1u);
    const model::D2DPoint want = Dc()->DeviceToMap(QPoint(150, 100));
    EXPECT_DOUBLE_EQ(clicks[0].x, want.x);
    EXPECT_DOUBLE_EQ(clicks[0].y, want.y);
    // Only the last move is compared, since the number delivered is not fixed. Moves arrive as
    // viewport pixels, whereas clicks arrive as map points.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), QPoint(200, 120));
    EXPECT_GT(paints, 0);
    EXPECT_EQ(view->GridTool(), MapGridTool::ProfileLines) << "the tool decides when it ends";
}

} // namespace
