// The section view's outline commands: "Create Polyline" and "Create
// Section Polygon" open their modeless tool as the view's one tool (a new one
// replaces it, closing it frees the view), "Save Polyline" and "Save Section
// Polygon" run their file dialogs on the view's page.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapContextMenu.h"
#include "map/view/MapMenuPopup.h"
#include "map/view/MapPickSession.h"
#include "map/frame/ZrPageFrame.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSecCreateOutline.h"
#include "section/dialogs/CDlgSecSaveOutline.h"
#include "section/frame/SectionDigitCommands.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionLayerTypes.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <tuple>

#include <gtest/gtest.h>

namespace section_digit_commands_tests {

using namespace zr;

// Exercises the section view's outline commands on a new section map. A create command leaves a
// modeless dialog in the view's placement slot; the dialog starts a capture, the view gathers
// points from mouse, Esc and right-button menu, and the finished points go back to the dialog,
// which can add them to the page. The save commands are modal and are answered by a runner.
// Closing uses Qt's deferred deletion, so the tests flush it by hand before checking that a dialog
// is gone.
class SectionDigitCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
        section::InstallSectionDigitCommands();
        // Registered before the map is made and before Add creates a layer in it.
        section::RegisterSectionLayerGroupTypes();

        // Only view is kept for the tests, which reach the page through view->GetSectionMap().
        CSectionGroupTools* pane = nullptr;
        model::ZrSecBasemap* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(NewSectionMap(QStringLiteral("Outlines.zsec"), pane, view, page));
    }
    void TearDown() override
    {
        // SetDialogCommand is static, so the handlers would outlast this test's view unless
        // emptied here.
        for (int id : {CDlgSecView::kCmdCreatePolyline, CDlgSecView::kCmdCreatePolygon, CDlgSecView::kCmdSavePolyline,
                       CDlgSecView::kCmdSavePolygon})
            CDlgSecView::SetDialogCommand(id, {});
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }

    // deleteLater only posts an event, and a test runs no event loop to deliver it. Sending the
    // posted DeferredDelete events carries out the deletions now.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Belongs to the window, not to the fixture; a test that closes the window must reset it.
    CDlgSecView* view = nullptr;
};

TEST_F(SectionDigitCommands, CreateCommandsOpenOneModelessToolOfTheView)
{
    for (int id : {CDlgSecView::kCmdCreatePolyline, CDlgSecView::kCmdCreatePolygon}) {
        ZrCommandState state;
        ASSERT_TRUE(view->OnUpdateCommand(id, state));
        EXPECT_TRUE(state.enabled) << id;
    }

    // Starts from a mode other than plain, so the check below proves that the command resets it.
    view->SetMouseMode(secmode::kPan);
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdCreatePolyline));
    // QPointer turns null when the dialog is destroyed, which makes the deletion visible without
    // touching freed memory.
    QPointer<CDlgSecCreateOutline> lines = qobject_cast<CDlgSecCreateOutline*>(view->PlacementDialog());
    ASSERT_NE(lines, nullptr);
    EXPECT_NE(dynamic_cast<CDlgSecCreateLine*>(lines.data()), nullptr);
    // The command has already returned and the dialog is still up, so it is modeless.
    EXPECT_TRUE(lines->isVisible());
    EXPECT_EQ(lines->m_pSecMap, view->GetSectionMap());
    EXPECT_EQ(view->MouseMode(), secmode::kPlain);
    EXPECT_EQ(view->EditMode(), SecEditMode::None);
    EXPECT_FALSE(view->GetSecDoc()->IsModified());

    // The polygon tool takes the polyline tool's place.
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdCreatePolygon));
    // The replaced dialog still exists until its posted deletion is delivered; without this the
    // pointer would not be null yet.
    DeleteLaterNow();
    EXPECT_EQ(lines, nullptr);
    QPointer<CDlgSecCreateOutline> polygons = qobject_cast<CDlgSecCreateOutline*>(view->PlacementDialog());
    ASSERT_NE(polygons, nullptr);
    EXPECT_EQ(polygons->Kind(), section::SectionOutlineKind::Polygon);

    // Capturing puts the view in the polygon capture state; closing the tool
    // ends it and frees the view's tool slot.
    view->SetEditMode(SecEditMode::Polygon);
    // Closing by reject during a capture state: besides deleting the dialog it must clear the slot
    // and return the edit mode to None.
    polygons->reject();
    DeleteLaterNow();
    EXPECT_EQ(polygons, nullptr);
    EXPECT_EQ(view->PlacementDialog(), nullptr);
    EXPECT_EQ(view->EditMode(), SecEditMode::None);
}

// A capture on the view through the pick session: the first click outside
// every section is ignored, Esc takes back the last point, the right button's
// "Back" another, and "Complete" proposes the fields for what is left.
TEST_F(SectionDigitCommands, CaptureOnTheViewTakesPointsFromTheFirstInsideASection)
{
    model::ZrSecBasemap* page = view->GetSectionMap();
    const int group = page->FindOrAddView(QStringLiteral("Line 1"), -1, model::D2DBox(2, 18, 2, 12),
                                          model::kViewKindSectionSet, model::kSecTreeImageSectionSet);
    const int sectionView = page->FindOrAddView(QStringLiteral("Line 1 CDI"), group, model::D2DBox(2, 18, 2, 12),
                                                model::kViewKindSection, model::kSecTreeImageSection);
    // Lies 2 units inside the section view's box on each side. This outline, not the view's box,
    // is the section's border polygon.
    const model::D2DBox plot(4, 16, 4, 10);
    auto section = std::make_unique<section::CSectionNull>();
    auto outline = std::make_unique<model::D2Polyline>();
    // The four corners in order around the rectangle, starting at the lower left; the first is not
    // repeated at the end.
    for (const model::D2DPoint& p : {model::D2DPoint{plot.xmin, plot.ymin}, model::D2DPoint{plot.xmax, plot.ymin},
                                     model::D2DPoint{plot.xmax, plot.ymax}, model::D2DPoint{plot.xmin, plot.ymax}})
        outline->AddPoint(p.x, p.y);
    auto border = std::make_unique<model::D2PolygonFeature>();
    // The corners are given in page coordinates, like the clicks below.
    border->pageUnits = true;
    border->AddPart(std::move(outline));
    section->AddPolygon(std::move(border));
    // Kept to check later that the capture found this layer as its reference.
    model::CBaseGroup* sectionLayer =
        page->AddGroup(QStringLiteral("Empty"), std::move(section), QStringLiteral("Line 1 CDI"), sectionView, false);
    page->RebuildLayerTree(false);
    // Size first, then fit: the mapping from page to device that the clicks use depends on both.
    view->resize(800, 600);
    view->FullPage();

    ZrScriptedUi scripted;
    ASSERT_TRUE(view->OnCommand(CDlgSecView::kCmdCreatePolygon));
    auto* dialog = qobject_cast<CDlgSecCreateOutline*>(view->PlacementDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->OnBnClickedInteraction());
    // The dialog steps aside while points are taken and comes back on "Complete".
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(view->EditMode(), SecEditMode::Polygon);
    // value(0) gives an empty string when no message was shown, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(ZrUiScript::ShownMessages().value(0),
              QStringLiteral("Click the left mouse button to add a polygon, and click the right mouse button to finish!"));

    const model::MapDrawContext* dc = page->GetDrawContext();
    ASSERT_NE(dc, nullptr);
    QWidget* vp = view->Viewport();
    // Turns page coordinates into a viewport pixel and sends a press and a release there, as a
    // real click would.
    const auto click = [&](double x, double y) {
        const QPoint p = dc->PageToDevice(model::D2DPoint(x, y));
        // The last entry is the set of buttons still held: the left one during the press, none at
        // the release, following Qt's convention.
        for (auto [type, button, buttons] : {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
                                             std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton}}) {
            QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        }
    };
    click(1, 1); // outside every section: ignored
    EXPECT_TRUE(view->PickedPoints().empty());
    click(5, 5);
    // x = 20 is beyond the section, which ends at 16; only the first point has to be inside.
    click(20, 11); // later points may leave the section
    click(8, 6);
    click(9, 9);
    // Four of the five clicks count, as (1, 1) was dropped. Esc then removes (9, 9) and leaves
    // three.
    ASSERT_EQ(view->PickedPoints().size(), 4u);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(vp, &esc);
    EXPECT_EQ(view->PickedPoints().size(), 3u);

    // Captured by reference, so changing this variable changes the menu choice without installing
    // a new runner.
    int answer = CDlgSecView::kMenuDigitiseBack;
    SetMapMenuRunner([&answer](const MapMenu&, QPoint) { return answer; });
    const auto rightRelease = [&] {
        // Device pixels this time, not page units; the point serves only to open the menu.
        const QPoint p(5, 5);
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    rightRelease();
    // "Back" took (8, 6), which leaves (5, 5) and (20, 11), and the capture goes on with the
    // dialog hidden.
    EXPECT_EQ(view->PickedPoints().size(), 2u);
    EXPECT_FALSE(dialog->isVisible());
    answer = CDlgSecView::kMenuDigitiseComplete;
    rightRelease();
    // The runner refers to a local of this test and must not remain installed after it.
    SetMapMenuRunner({});

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(view->EditMode(), SecEditMode::PolygonDone);
    EXPECT_EQ(dialog->m_pRefLayer, sectionLayer);
    ASSERT_EQ(dialog->m_vecPoints.size(), 2u);
    // Clicks land on whole pixels, so the points come back slightly off and need a tolerance.
    EXPECT_NEAR(dialog->m_vecPoints[0].x, 5.0, 0.05);
    // The second point is the one outside the section: it is kept as clicked and not clipped to
    // the border.
    EXPECT_NEAR(dialog->m_vecPoints[1].y, 11.0, 0.05);
    // Group and section name joined by an arrow, derived from the layer under the first point.
    EXPECT_EQ(dialog->SectionMapEdit()->text(), QStringLiteral("Line 1->Line 1 CDI"));
    EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("Polygon_1"));
    EXPECT_EQ(dialog->NodeCountEdit()->text(), QStringLiteral("2"));

    // Add puts it into the section's "Polygon" layer and marks the map changed.
    ASSERT_TRUE(dialog->OnBnClickedAdd());
    EXPECT_NE(page->FindGroupInView(QStringLiteral("Polygon"), sectionView), nullptr);
    EXPECT_TRUE(view->GetSecDoc()->IsModified());
    // Ends the tool before teardown, so that no posted deletion is left over.
    dialog->reject();
    DeleteLaterNow();
}

TEST_F(SectionDigitCommands, ClosingTheWindowEndsTheToolAndItsCapture)
{
    // In place before the capture starts, since starting one shows a message.
    ZrScriptedUi scripted;
    ASSERT_TRUE(view->OnCommand(CDlgSecView::kCmdCreatePolyline));
    QPointer<CDlgSecCreateOutline> dialog = qobject_cast<CDlgSecCreateOutline*>(view->PlacementDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->OnBnClickedInteraction());
    ASSERT_TRUE(MapPickSession::Instance().IsRunning());
    ZrPageFrame* window = nullptr;
    // Climbs the parent chain from the view to the page window that holds it, and stops with null
    // if there is none.
    for (QObject* o = view; o && !window; o = o->parent())
        window = qobject_cast<ZrPageFrame*>(o);
    ASSERT_NE(window, nullptr);
    // Closes in the middle of a running capture, so the session has to be ended by the window's
    // closing rather than by the user.
    ASSERT_TRUE(window->CloseWithoutSaving());
    // Flushed before the checks, because the dialog's QPointer turns null only once the deletion
    // has been carried out.
    DeleteLaterNow();
    DeleteLaterNow();
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
    EXPECT_EQ(dialog, nullptr);
    // The view went with its window; the reset keeps a dangling pointer out of the fixture.
    view = nullptr;
}

TEST_F(SectionDigitCommands, SaveCommandsRunTheirFileDialogOnThePage)
{
    const struct {
        int id;
        section::SectionOutlineKind kind;
    } cases[] = {
        {CDlgSecView::kCmdSavePolyline, section::SectionOutlineKind::Polyline},
        {CDlgSecView::kCmdSavePolygon, section::SectionOutlineKind::Polygon},
    };
    // Both commands go through the same checks; the table pairs each id with the outline kind its
    // dialog must have.
    for (const auto& c : cases) {
        ZrCommandState state;
        ASSERT_TRUE(view->OnUpdateCommand(c.id, state));
        EXPECT_TRUE(state.enabled);
        // Only compared with null after the command returns and not dereferenced, as the dialog
        // may be gone by then. Kind and page are therefore copied inside the runner.
        const CDlgSecSaveOutline* seen = nullptr;
        section::SectionOutlineKind kind{};
        model::ZrSecBasemap* page = nullptr;
        ZrModalDialog::SetRunner([&](QDialog& d) {
            if (auto* save = dynamic_cast<CDlgSecSaveOutline*>(&d)) {
                seen = save;
                kind = save->Kind();
                page = save->m_pSecMap;
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(view->OnCommand(c.id));
        // Stops here if the dialog never came up; the initial kind could otherwise happen to equal
        // the expected one.
        ASSERT_NE(seen, nullptr) << c.id;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(page, view->GetSectionMap());
        // Opening and cancelling a save dialog must not count as a change to the map.
        EXPECT_FALSE(view->GetSecDoc()->IsModified());
    }
}

} // namespace section_digit_commands_tests
