// Picking points for a dialog: the session hides the dialog, the view
// collects left clicks, and the right button and Esc belong to the session
// wherever they happen in the program.
#include "map/view/MapPickSession.h"

#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::D2DPoint;

namespace map_pick_session_tests {

// A main window with a toolbar and a map view of a plain page, and a
// dialog with one input.
class MapPickSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZrUiScript::SetScripted(true);
        doc = std::make_unique<CMapDoc>();
        doc->OnNewDocument();
        auto page = test::MakeTestPage(model::D2DBox(0, 1000, 0, 800), model::D2DBox(1, 11, 1, 9), 100, 10000);
        doc->SetBasemap(std::move(page));
        main = std::make_unique<QMainWindow>();
        toolbar = main->addToolBar(QStringLiteral("Tools"));
        action = toolbar->addAction(QStringLiteral("Tool"));
        view = new CDlgMapView;
        view->SetDocument(doc.get());
        main->setCentralWidget(view);
        main->resize(520, 420);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        view->OnInitialUpdate();
        ASSERT_TRUE(view->WaitForIdle(10000));
        dialog = std::make_unique<QDialog>();
        input = new QLineEdit(QStringLiteral("kept"), dialog.get());
        dialog->show();
    }
    void TearDown() override
    {
        MapPickSession::Instance().Cancel();
        dialog.reset();
        main.reset();
        doc.reset();
        ZrUiScript::SetScripted(false);
    }
    MapPickRequest Request(MapPickKind kind)
    {
        MapPickRequest r;
        r.kind = kind;
        r.instruction = QStringLiteral("Click the line.");
        r.view = view;
        r.completed = [this](const std::vector<D2DPoint>& points, ZrPageView& on) {
            ++completions;
            got = points;
            EXPECT_EQ(&on, view);
            EXPECT_TRUE(dialog->isVisible()) << "the dialog is back before it gets the points";
        };
        return r;
    }
    void Click(QPoint p) { QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    D2DPoint MapAt(QPoint p) const { return doc->GetBasemap()->GetDrawContext()->DeviceToMap(p); }
    QWidget* ToolButton() const { return toolbar->widgetForAction(action); }

    std::unique_ptr<CMapDoc> doc;
    std::unique_ptr<QMainWindow> main;
    QToolBar* toolbar = nullptr;
    QAction* action = nullptr;
    CDlgMapView* view = nullptr;
    std::unique_ptr<QDialog> dialog;
    QLineEdit* input = nullptr;
    int completions = 0;
    std::vector<D2DPoint> got;
};

// A polyline pick ends on the chosen right-button event, also when that
// happens on a toolbar; left clicks on the toolbar still work the toolbar.
TEST_F(MapPickSessionTest, RightClickOnAToolbarEndsAPolylinePick)
{
    for (const MapPickEnd end : {MapPickEnd::RightRelease, MapPickEnd::RightPress}) {
        SCOPED_TRACE(end == MapPickEnd::RightPress ? "press" : "release");
        completions = 0;
        MapPickRequest r = Request(MapPickKind::Polyline);
        r.end = end;
        ASSERT_TRUE(MapPickSession::Instance().Start(*dialog, std::move(r)));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(ZrUiScript::ShownMessages().last(), QStringLiteral("Click the line."));
        EXPECT_EQ(view->PickMode(), MapPickMode::Polyline);
        const std::vector<QPoint> clicks = {{60, 60}, {200, 90}, {150, 240}};
        for (const QPoint& p : clicks)
            Click(p);
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::mouseClick(ToolButton(), Qt::LeftButton);
        EXPECT_EQ(triggered.count(), 1) << "a left click elsewhere reaches its widget";
        EXPECT_EQ(completions, 0);

        QTest::mousePress(ToolButton(), Qt::RightButton);
        EXPECT_EQ(completions, end == MapPickEnd::RightPress ? 1 : 0);
        QTest::mouseRelease(ToolButton(), Qt::RightButton);
        ASSERT_EQ(completions, 1);
        ASSERT_EQ(got.size(), clicks.size());
        for (size_t i = 0; i < clicks.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].x, MapAt(clicks[i]).x);
            EXPECT_DOUBLE_EQ(got[i].y, MapAt(clicks[i]).y);
        }
        EXPECT_FALSE(MapPickSession::Instance().IsRunning());
        EXPECT_EQ(view->PickMode(), MapPickMode::None);
        EXPECT_TRUE(view->PickedPoints().empty());
    }
}

// Esc takes back the last point where the dialog asks for that, ending the
// pick only when none is left; otherwise it cancels at once. Either way the
// dialog comes back with its input as it was.
TEST_F(MapPickSessionTest, EscCancelsOrTakesBackTheLastPoint)
{
    struct Case {
        bool takesBack;
        int escapesToEnd;
    };
    for (const Case c : {Case{false, 1}, Case{true, 3}}) {
        SCOPED_TRACE(c.takesBack);
        MapPickRequest r = Request(MapPickKind::Segments);
        r.escTakesBackPoint = c.takesBack;
        ASSERT_TRUE(MapPickSession::Instance().Start(*dialog, std::move(r)));
        Click(QPoint(50, 50));
        Click(QPoint(120, 80));
        input->setText(QStringLiteral("kept"));
        toolbar->setFocus();
        for (int i = 1; i <= c.escapesToEnd; ++i) {
            // Through the window, as the platform delivers a key.
            QTest::keyClick(main->windowHandle(), Qt::Key_Escape);
            const bool over = i == c.escapesToEnd;
            EXPECT_EQ(MapPickSession::Instance().IsRunning(), !over) << i;
            EXPECT_EQ(dialog->isVisible(), over) << i;
            if (!over)
                EXPECT_EQ(view->PickedPoints().size(), size_t(2 - i));
        }
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(input->text(), QStringLiteral("kept"));
        EXPECT_EQ(view->PickMode(), MapPickMode::None);
        EXPECT_TRUE(view->PickedPoints().empty());
    }
}

// The dialog's right-button handler steers a polyline pick: Back takes the
// last point back, Continue clears them, Keep keeps them, Complete hands
// them over. Points the dialog refuses are never taken.
TEST_F(MapPickSessionTest, RightButtonChoicesAndRefusedPoints)
{
    std::vector<MapPickRightChoice> answers = {MapPickRightChoice::Back, MapPickRightChoice::Keep,
                                               MapPickRightChoice::Continue, MapPickRightChoice::Complete};
    std::vector<size_t> seen;
    MapPickRequest r = Request(MapPickKind::Polyline);
    r.acceptPoint = [this](const D2DPoint& p, ZrPageView&) { return p.x < MapAt(QPoint(300, 0)).x; };
    r.rightButton = [&](QPoint, const std::vector<D2DPoint>& points, ZrPageView&) {
        seen.push_back(points.size());
        const MapPickRightChoice next = answers.front();
        answers.erase(answers.begin());
        return next;
    };
    ASSERT_TRUE(MapPickSession::Instance().Start(*dialog, std::move(r)));
    auto right = [this] { QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10)); };
    Click(QPoint(60, 60));
    Click(QPoint(400, 60)); // refused: right of x = 300
    Click(QPoint(100, 80));
    right(); // Back
    EXPECT_EQ(view->PickedPoints().size(), 1u);
    right(); // Keep
    EXPECT_EQ(view->PickedPoints().size(), 1u);
    right(); // Continue
    EXPECT_TRUE(view->PickedPoints().empty());
    EXPECT_TRUE(MapPickSession::Instance().IsRunning());
    Click(QPoint(120, 90));
    right(); // Complete
    EXPECT_EQ(seen, (std::vector<size_t>{2, 1, 1, 1}));
    ASSERT_EQ(completions, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].x, MapAt(QPoint(120, 90)).x);
}

// While the page prints a running pick takes no point, its right button
// offers nothing and Esc ends nothing; afterwards it goes on.
TEST_F(MapPickSessionTest, WaitsWhileThePagePrints)
{
    int asked = 0;
    MapPickRequest r = Request(MapPickKind::Polyline);
    r.escTakesBackPoint = true;
    r.rightButton = [&](QPoint, const std::vector<D2DPoint>&, ZrPageView&) {
        ++asked;
        return MapPickRightChoice::Complete;
    };
    ASSERT_TRUE(MapPickSession::Instance().Start(*dialog, std::move(r)));
    Click(QPoint(60, 60));
    doc->BeginPrinting();
    Click(QPoint(100, 80));
    QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(MapPickSession::Instance().IsRunning());
    EXPECT_EQ(view->PickedPoints().size(), 1u);
    doc->EndPrinting();
    QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(got.size(), 1u);
}

// Without a view the user is told and the dialog is back; a new pick ends
// a running one as Esc would, so only the newer dialog gets points.
TEST_F(MapPickSessionTest, StartWithoutAViewOrOverARunningPick)
{
    MapPickRequest none = Request(MapPickKind::Point);
    none.view = nullptr;
    EXPECT_FALSE(MapPickSession::Instance().Start(*dialog, std::move(none)));
    EXPECT_EQ(ZrUiScript::ShownMessages().last(), QStringLiteral("Failed to lookup map"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());

    ASSERT_TRUE(MapPickSession::Instance().Start(*dialog, Request(MapPickKind::Polyline)));
    Click(QPoint(40, 40));
    QDialog second;
    int secondGot = 0;
    MapPickRequest r = Request(MapPickKind::Point);
    r.completed = [&](const std::vector<D2DPoint>& points, ZrPageView&) { secondGot = int(points.size()); };
    ASSERT_TRUE(MapPickSession::Instance().Start(second, std::move(r)));
    EXPECT_TRUE(dialog->isVisible()) << "the first dialog is back";
    EXPECT_EQ(view->PickMode(), MapPickMode::OnePoint);
    EXPECT_TRUE(view->PickedPoints().empty());
    Click(QPoint(90, 110));
    EXPECT_EQ(secondGot, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
}

// A raw pick gets the view's mouse input itself, in client pixels; the view
// collects nothing and its own handling stays out of the way.
TEST_F(MapPickSessionTest, RawPickHandsTheViewsMouseToTheDialog)
{
    std::vector<std::pair<QEvent::Type, QPoint>> seen;
    MapPickRequest r = Request(MapPickKind::Raw);
    r.raw = [&](QEvent::Type type, QPoint p, Qt::MouseButton) { seen.emplace_back(type, p); };
    ASSERT_TRUE(MapPickSession::Instance().Start(*dialog, std::move(r)));
    EXPECT_EQ(view->PickMode(), MapPickMode::None);
    view->HandleMousePress(QPoint(30, 40), Qt::LeftButton);
    view->HandleMouseMove(QPoint(35, 45), Qt::LeftButton);
    view->HandleMouseRelease(QPoint(50, 60), Qt::LeftButton);
    const std::vector<std::pair<QEvent::Type, QPoint>> want = {{QEvent::MouseButtonPress, QPoint(30, 40)},
                                                               {QEvent::MouseMove, QPoint(35, 45)},
                                                               {QEvent::MouseButtonRelease, QPoint(50, 60)}};
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(view->PickedPoints().empty());
    EXPECT_EQ(view->MarkerPoint().x, -1.0) << "the press did not reach the selection";
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace map_pick_session_tests
