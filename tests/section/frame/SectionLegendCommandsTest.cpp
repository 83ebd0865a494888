// The ways into the section axis and legend dialogs: the view's "Draw
// Legend for Section Map" and "Draw Legend for Grid" are enabled with a
// section document, end a placing dialog still waiting and open their
// dialogs on the section map (a cancel changes nothing); the pane's
// "Properties" of an axis or a legend opens its dialog on that layer.
#include "SectionFrameTestSupport.h"

#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/CBaseGroup.h"
#include "map/dialogs/gridlegend/LegendBarForm.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionAxis.h"
#include "section/dialogs/CDlgSectionLegend.h"
#include "section/dialogs/CDlgSectionMapLegend.h"
#include "section/frame/SectionLegendCommands.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionLegend.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QPointingDevice>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace section_legend_commands_tests {

using namespace zr;

// Exercises the section legend and axis dialogs on a live section map: opened by the view's
// commands, accepted to build a legend, opened from the pane's properties, and used to pick a
// rectangle with the mouse. SetUp makes the map and one section view, whose id is kept for Add to
// put layers in. The view's commands run their dialogs through ZrOpenDialog's runner and the pane
// through ZrModalDialog's, so each test sets the runner that fits its route.
class SectionLegendCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
        section::InstallSectionLegendCommands();
        // This fills pane, view and page, and the next statement already uses page, so a failure
        // must end SetUp here.
        ASSERT_NO_FATAL_FAILURE(NewSectionMap(QStringLiteral("Legends.zsec"), pane, view, page));
        section = page->FindOrAddView(QStringLiteral("Line 1 CDI"), -1, model::D2DBox(2, 10, 2, 12),
                                      model::kViewKindSection, model::kSecTreeImageSection);
    }
    void TearDown() override
    {
        // The command handlers and the open-dialog runner are static and outlive the test, so they
        // are emptied here.
        CDlgSecView::SetDialogCommand(CDlgSecView::kCmdSectionLegend, {});
        CDlgSecView::SetDialogCommand(CDlgSecView::kCmdGridLegend, {});
        ZrOpenDialog::SetRunner({});
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }

    // Makes a layer of the given type in the fixture's section view. The page takes ownership and
    // the returned pointer is borrowed; the cast relies on AddGroup handing back the object it was
    // given. The layer tree is not rebuilt here, so callers do that once after their last layer.
    template <class Layer>
    Layer* Add(const QString& name)
    {
        return static_cast<Layer*>(
            page->AddGroup(name, std::make_unique<Layer>(), QStringLiteral("Line 1 CDI"), section, false));
    }

    CSectionGroupTools* pane = nullptr;
    CDlgSecView* view = nullptr;
    model::ZrSecBasemap* page = nullptr;
    int section = -1;
};

TEST_F(SectionLegendCommands, BothCommandsOpenTheirDialogsOnTheSectionMap)
{
    auto* cdi = Add<section::CSectionCDI>(QStringLiteral("CDI"));
    // The same box the section view was made with: 2 to 10 across and 2 to 12 up.
    cdi->Frame.PlotRect = model::D2DBox(2, 10, 2, 12);
    page->RebuildLayerTree(false);

    // The checks are plain function pointers, so the lambdas can capture nothing and receive the
    // map as an argument.
    const struct Case {
        int command;
        bool (*opens)(QDialog&, model::ZrSecBasemap*);
    } cases[] = {
        {CDlgSecView::kCmdSectionLegend,
         [](QDialog& d, model::ZrSecBasemap* map) {
             auto* legend = dynamic_cast<CDlgSectionLegend*>(&d);
             return legend && legend->m_pSecMap == map && legend->m_nMode == CDlgSectionLegend::kCreateMode;
         }},
        {CDlgSecView::kCmdGridLegend,
         [](QDialog& d, model::ZrSecBasemap* map) {
             auto* bar = dynamic_cast<CDlgSectionMapLegend*>(&d);
             return bar && bar->m_pSecMap == map;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        view->GetSecDoc()->SetModifiedFlag(false);
        ZrCommandState state;
        ASSERT_TRUE(view->OnUpdateCommand(c.command, state));
        EXPECT_TRUE(state.enabled);

        // A placing dialog still waiting for its marquee ends first.
        QPointer<CZoralDialogEx> waiting = new CZoralDialogEx(view);
        view->BeginPlacement(waiting, true);
        // Both wait with the program live (the user drags on the view).
        int opened = 0;
        ZrOpenDialog::SetRunner([&](QDialog& d) {
            // Only the right dialog on the right map counts, so a wrong one leaves 0 and a double
            // opening gives 2; both fail the check for 1.
            opened += c.opens(d, page) ? 1 : 0;
            d.reject();
        });
        EXPECT_TRUE(view->OnCommand(c.command));
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(view->PlacementDialog(), nullptr);
        EXPECT_FALSE(view->GetSecDoc()->IsModified());
    }
}

TEST_F(SectionLegendCommands, AnOkThroughTheCommandBuildsTheLegendAndMarksTheMapModified)
{
    auto* cdi = Add<section::CSectionCDI>(QStringLiteral("CDI"));
    cdi->Frame.PlotRect = model::D2DBox(2, 10, 2, 12);
    cdi->LayoutRect = model::D2DBox(2, 12, 2, 12);
    // Three values bound two intervals, 1 to 2 and 2 to 3, which matches the two colours. The
    // legend is expected to carry all three values.
    cdi->ClassValues = {1, 2, 3};
    cdi->Colors = {0xFF, 0xFF00};
    page->RebuildLayerTree(false);
    // The layer was put in directly, so the flag is cleared here to let the last check see only
    // what the command did.
    view->GetSecDoc()->SetModifiedFlag(false);
    ZrOpenDialog::SetRunner([](QDialog& d) { d.accept(); });
    EXPECT_TRUE(view->OnCommand(CDlgSecView::kCmdSectionLegend));
    auto* legend = dynamic_cast<section::CSectionLegend*>(page->FindGroupInView(QStringLiteral("Legend"), section));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->Values.size(), 3u);
    EXPECT_TRUE(view->GetSecDoc()->IsModified());
}

TEST_F(SectionLegendCommands, ThePanesPropertiesOpenTheAxisAndLegendDialogs)
{
    auto* axis = Add<section::CSectionAxis>(QStringLiteral("X Axis"));
    auto* legend = Add<section::CSectionLegend>(QStringLiteral("Legend"));
    // RunLayerProperties finds a layer by its exact text among the tree's childless items, so the
    // tree must list both layers before it is called.
    page->RebuildLayerTree(false);

    section::CSectionAxis* seenAxis = nullptr;
    ASSERT_NO_FATAL_FAILURE(sectionframetest::RunLayerProperties<CDlgSectionAxis>(
        *pane, QStringLiteral("X Axis"), [&](CDlgSectionAxis& d) { seenAxis = d.m_pGroup; }));
    EXPECT_EQ(seenAxis, axis);

    section::CSectionLegend* seenLegend = nullptr;
    int mode = -1;
    ASSERT_NO_FATAL_FAILURE(sectionframetest::RunLayerProperties<CDlgSectionLegend>(
        *pane, QStringLiteral("Legend"), [&](CDlgSectionLegend& d) {
            seenLegend = d.m_pGroup;
            mode = d.m_nMode;
        }));
    EXPECT_EQ(seenLegend, legend);
    // One dialog class serves both routes: the view's command opens it in create mode, the pane in
    // edit mode.
    EXPECT_EQ(mode, CDlgSectionLegend::kEditMode);
}

// The bar's "Marquee Locate" on the section view itself: the dialog hides
// while the user picks; Esc shows it with its fields as they were; a second
// release 2 pixels across from the first is not taken (the dialog stays
// hidden); a real drag fills the corner and size in page units.
TEST_F(SectionLegendCommands, TheBarMarqueePicksOnTheSectionView)
{
    frame->show();
    CDlgSectionMapLegend d(view, view);
    d.m_pSecMap = page;
    d.m_pDoc = view->GetSecDoc();
    // The dialog is shown directly and not through a command, so the map and document are set and
    // the initialisation is called by hand, in that order.
    d.OnInitDialog();
    d.show();
    QWidget* vp = view->Viewport();
    ASSERT_NE(vp, nullptr);
    ASSERT_NE(view->Context(), nullptr);
    // sendEvent delivers the event before it returns, so the dialog's state can be checked
    // straight after a click.
    auto send = [](QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(w, &e);
    };
    auto click = [&](QPoint p) {
        send(vp, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        // On a release Qt leaves the released button out of the held buttons, hence NoButton as
        // the last argument.
        send(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    };
    // A marker value: if the cancelled pick wrote to the form, this text would be gone.
    d.Form().x->setText(QStringLiteral("1.5"));

    ASSERT_TRUE(d.OnLocation());
    EXPECT_FALSE(d.isVisible());
    click(QPoint(60, 50));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(vp, &esc);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.Form().x->text(), QStringLiteral("1.5"));

    ASSERT_TRUE(d.OnLocation());
    click(QPoint(60, 50));
    // From (60, 50) this is 2 pixels across but 70 down, so height does not make up for a narrow
    // width. The first corner is kept, and the next click at (140, 120) completes an 80 by 70
    // pixel drag.
    click(QPoint(62, 120));
    EXPECT_FALSE(d.isVisible());
    click(QPoint(140, 120));
    EXPECT_TRUE(d.isVisible());
    const model::D2DPoint a = view->Context()->DeviceToPage(QPoint(60, 50));
    const model::D2DPoint b = view->Context()->DeviceToPage(QPoint(140, 120));
    // The smaller coordinate is taken on each axis, so the corner does not depend on the direction
    // of the drag or of the page's axes.
    EXPECT_EQ(d.Form().x->text(), QString::asprintf("%0.6f", std::min(a.x, b.x)));
    EXPECT_EQ(d.Form().y->text(), QString::asprintf("%0.6f", std::min(a.y, b.y)));
    // The size fields hold ten times the page distance while the corner fields hold page units: a
    // drag 2.5 units wide reads 25.000000.
    EXPECT_EQ(d.Form().barWidth->text(), QString::asprintf("%0.6f", std::fabs(b.x - a.x) * 10.0));
    EXPECT_EQ(d.Form().barHeight->text(), QString::asprintf("%0.6f", std::fabs(b.y - a.y) * 10.0));
}

} // namespace section_legend_commands_tests
