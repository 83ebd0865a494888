// The plan and section tab views, the section cursor on the plan and the
// section line drawn on a plan.
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/text/ZrLanguage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace zr::geomodel;
using zr::strata::C2DGMLayer;
using zr::strata::Point3d;

namespace geotabtest {

// Tests for the tabbed plan and section views of a geological model, run against a real document
// and real widgets. The fixture builds a document with two plans and one section, and each test
// then opens a window holding a plan tab view and a section tab view on that document. The tests
// change the model or the tabs and check that tab order, view, active layer and edit mode agree.
// The later tests send mouse and key events to the view viewports and read back pixels or input
// points. Layer pointers, not tab texts, are the keys that link the model to its tabs.
QStringList TabNames(const CGeoModelTabView& tabs)
{
    QStringList names;
    for (int i = 0; i < tabs.TabCount(); ++i)
        names << tabs.Tabs()->tabText(i);
    return names;
}

class GeoModelTabTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so tests can use the model and its
    // three layers without checking them again. The active layers are set explicitly at the end:
    // P2 for plans, S1 for sections.
    void SetUp() override
    {
        doc = std::make_unique<CGeoModelDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        model = doc->GetModel();
        ASSERT_NE(model, nullptr);
        p1 = model->AddPlan("P1", 100);
        s1 = model->AddSection("S1", {QPointF(0, 0), QPointF(100, 0)});
        p2 = model->AddPlan("P2", 50);
        ASSERT_TRUE(p1 && s1 && p2);
        model->Set2DPlanActive(model->Get2DLayerID(p2));
        model->Set2DSectionActive(model->Get2DLayerID(s1));
    }

    // Both tab views side by side in one window.
    void MakeWindow()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        // The tab views fill themselves from the layers the model holds at this moment. Tests that
        // need other layers or another active one change the model before calling MakeWindow, or
        // call SyncTabs afterwards. Both views are children of the window and are deleted with it.
        plans = new CGeoModelPlanTabView(doc.get(), window.get());
        sections = new CGeoModelSecTabView(doc.get(), window.get());
        layout->addWidget(plans);
        layout->addWidget(sections);
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<CGeoModelDoc> doc;
    zr::strata::ZrGeoModelBase* model = nullptr;
    C2DGMLayer* p1 = nullptr;
    C2DGMLayer* s1 = nullptr;
    C2DGMLayer* p2 = nullptr;
    // Declared after doc so that it is destroyed first: members go in reverse order, and the views
    // in the window hold a pointer to the document.
    std::unique_ptr<QWidget> window;
    CGeoModelTabView* plans = nullptr;
    CGeoModelTabView* sections = nullptr;
};

TEST_F(GeoModelTabTest, TabsFollowThePlanAndSectionLayersAndSelectTheActiveOnes)
{
    // Overrides the fixture's choice of P2, so the selected tab has to come from the model's state
    // at construction.
    model->Set2DPlanActive(model->Get2DLayerID(p1));
    MakeWindow();
    EXPECT_EQ(TabNames(*plans), QStringList({"P1", "P2"}));
    EXPECT_EQ(TabNames(*sections), QStringList({"S1"}));
    EXPECT_EQ(plans->ActiveView()->GetLayer(), p1);
    EXPECT_EQ(sections->ActiveView()->GetLayer(), s1);
    // Filling the tabs did not move the model's active layers.
    EXPECT_EQ(model->Get2DPlanActive(), model->Get2DLayerID(p1));
    EXPECT_EQ(model->Get2DSectionActive(), model->Get2DLayerID(s1));
    // Each layer's view is of its kind, knows the document and the model.
    for (C2DGMLayer* layer : {p1, p2}) {
        CGeoModelView* view = plans->FindLayerView(layer);
        ASSERT_NE(qobject_cast<CGeoModelPlanView*>(view), nullptr);
        EXPECT_EQ(view->GetDocument(), doc.get());
        EXPECT_EQ(view->GetModel(), model);
    }
    EXPECT_NE(qobject_cast<CGeoModelSecView*>(sections->FindLayerView(s1)), nullptr);
    // A layer of the other kind is simply not found: -1 for the tab, null for the view.
    EXPECT_EQ(plans->FindLayerTab(s1), -1);
    EXPECT_EQ(plans->FindLayerView(s1), nullptr);
}

TEST_F(GeoModelTabTest, SyncTabsAddsOnlyMissingLayersAtTheEnd)
{
    MakeWindow();
    // Syncing twice with nothing new must not duplicate a tab; the lists below still hold each
    // layer once.
    plans->SyncTabs(*model);
    plans->SyncTabs(*model);
    sections->SyncTabs(*model);
    EXPECT_EQ(TabNames(*plans), QStringList({"P1", "P2"}));
    EXPECT_EQ(TabNames(*sections), QStringList({"S1"}));

    // Set before the new layers are synced, so their views can only pick the mode up from the
    // document when they are created.
    doc->SetEditMode(kEditRectSelect);
    C2DGMLayer* p3 = model->AddPlan("P3", 0);
    C2DGMLayer* s2 = model->AddSection("S2", {QPointF(0, 0), QPointF(0, 100)});
    plans->SyncTabs(*model);
    sections->SyncTabs(*model);
    EXPECT_EQ(TabNames(*plans), QStringList({"P1", "P2", "P3"}));
    EXPECT_EQ(TabNames(*sections), QStringList({"S1", "S2"}));
    // A view added later starts in the document's edit mode.
    EXPECT_EQ(plans->FindLayerView(p3)->GetEditMode(), kEditRectSelect);
    EXPECT_EQ(sections->FindLayerView(s2)->GetEditMode(), kEditRectSelect);
    EXPECT_EQ(plans->AddLayerTab(nullptr), -1);
}

TEST_F(GeoModelTabTest, SelectingATabSetsTheActiveLayerOfItsKindOnly)
{
    C2DGMLayer* s2 = model->AddSection("S2", {QPointF(0, 0), QPointF(0, 100)});
    // Makes S1 current before the window opens, so that choosing S2 below is a real change of tab.
    model->Set2DSectionActive(model->Get2DLayerID(s1));
    MakeWindow();
    const int planBefore = model->Get2DPlanActive();
    sections->SetCurrentTab(sections->FindLayerTab(s2));
    EXPECT_EQ(model->Get2DSectionActive(), model->Get2DLayerID(s2));
    EXPECT_EQ(model->Get2DPlanActive(), planBefore);
    EXPECT_EQ(sections->ActiveView()->GetLayer(), s2);

    plans->SelectLayerTab(p1);
    EXPECT_EQ(model->Get2DPlanActive(), model->Get2DLayerID(p1));
    EXPECT_EQ(model->Get2DSectionActive(), model->Get2DLayerID(s2));
}

TEST_F(GeoModelTabTest, RenameAndRemoveFindTheTabByItsLayer)
{
    MakeWindow();
    ASSERT_TRUE(model->Rename2DLayer(p1, "Top"));
    plans->RenameLayerTab(p1);
    EXPECT_EQ(TabNames(*plans), QStringList({"Top", "P2"}));
    // A QPointer turns null when its object is destroyed. No events are processed between the
    // removal and the check, so the view must be deleted at once and not by a deferred delete.
    QPointer<CGeoModelView> view = plans->FindLayerView(p1);
    ASSERT_FALSE(view.isNull());
    plans->RemoveLayerTab(p1);
    EXPECT_EQ(TabNames(*plans), QStringList({"P2"}));
    EXPECT_TRUE(view.isNull()); // the view went with its tab
    plans->RemoveLayerTab(p1);  // no tab: nothing
    EXPECT_EQ(plans->TabCount(), 1);
}

// A mouse move over a section view marks the point on the active plan.
TEST_F(GeoModelTabTest, ASectionViewsCursorDrawsTheCrossOnThePlan)
{
    MakeWindow();
    auto* plan = qobject_cast<CGeoModelPlanView*>(plans->FindLayerView(p2));
    CGeoModelView* sec = sections->FindLayerView(s1);
    ASSERT_TRUE(plan && sec);
    plans->SelectLayerTab(p2);
    sections->SelectLayerTab(s1);
    // Lets pending layout and paint events run before viewport sizes are read and pixels are
    // grabbed.
    QCoreApplication::processEvents();

    // Samples 8 pixels below the given point, where the lower arm of a cross centred there would
    // be; the centre itself is left blank by the cross.
    const auto darkAt = [&](QPoint c) {
        plan->Viewport()->repaint();
        const QImage shot = plan->Viewport()->grab().toImage();
        return QColor(shot.pixel(c.x(), c.y() + 8)) == QColor(0x14, 0x14, 0x14);
    };
    // Before any report: no mark wherever the layer maps the cursor.
    EXPECT_LT(plan->SectionCursor().x, -3e38);
    EXPECT_FALSE(darkAt(QPoint(60, 50)));

    const QPoint at(sec->Viewport()->width() / 2, sec->Viewport()->height() / 2);
    QTest::mouseMove(sec->Viewport(), at);
    // The expected point comes from the section layer's own mapping of the same pixel, so the
    // check holds for any viewport size.
    const Point3d reported = s1->ClientToModel(at);
    EXPECT_EQ(plan->SectionCursor(), reported);

    // Put the reported point at (60, 50) of the plan view.
    p2->origin += QPoint(60, 50) - p2->ModelToClient(reported);
    ASSERT_EQ(p2->ModelToClient(reported), QPoint(60, 50));
    // The origin was changed directly on the layer, so the view is told to redraw before its
    // pixels are read.
    plan->Redraw(true);
    plan->Viewport()->repaint();
    const QImage shot = plan->Viewport()->grab().toImage();
    const QColor dark(0x14, 0x14, 0x14);
    EXPECT_EQ(QColor(shot.pixel(60, 58)), dark);   // lower arm
    EXPECT_EQ(QColor(shot.pixel(60, 42)), dark);   // upper arm
    EXPECT_EQ(QColor(shot.pixel(68, 50)), dark);   // right arm
    EXPECT_EQ(QColor(shot.pixel(52, 50)), dark);   // left arm
    EXPECT_EQ(QColor(shot.pixel(61, 58)), QColor(Qt::white)); // backing
    EXPECT_NE(QColor(shot.pixel(60, 51)), dark);   // the gap around the point

    // Mapped left of the view: no mark, not even the arms that would show.
    p2->origin += QPoint(-65, 0);
    // 60 - 65 puts the point at x = -5, just outside the view. Pixel (4, 50), checked below, lies
    // 9 pixels to its right on the row of the right arm.
    ASSERT_EQ(p2->ModelToClient(reported), QPoint(-5, 50));
    plan->Redraw(true);
    plan->Viewport()->repaint();
    const QImage left = plan->Viewport()->grab().toImage();
    EXPECT_NE(QColor(left.pixel(4, 50)), dark);
}

// A plan view whose new-section dialog answers as the test says.
class ScriptedPlanView : public CGeoModelPlanView {
public:
    int answer = 0;
    std::vector<QPointF> given;
    // Runs while the scripted dialog is open, so a test can change the model as the user's answer
    // would.
    std::function<void()> onAnswer;

protected:
    // Stands in for the modal dialog, which would block the test. It records the points it was
    // given, runs the callback, then returns the scripted answer.
    int RunAddSectionDialog(const std::vector<QPointF>& planPoints, const QRect&) override
    {
        given = planPoints;
        if (onAnswer)
            onAnswer();
        return answer;
    }
};

TEST_F(GeoModelTabTest, TheSectionLineIsDrawnOnThePlanAndFinishedThroughTheDialog)
{
    MakeWindow();
    auto* plan = new ScriptedPlanView;
    // Adding to the layout makes the window the parent and owner of this view. It has no tab in
    // the plan tab view.
    window->layout()->addWidget(plan);
    plan->SetLayer(p1);
    plan->SetDocument(doc.get());
    plan->InitView();
    QCoreApplication::processEvents();
    QWidget* vp = plan->Viewport();

    // Besides dropping old points, this puts the view into polyline input, so the clicks below add
    // points.
    plan->ClearSectionLine();
    EXPECT_EQ(plan->InputState(), kInputPolyline);
    for (QPoint p : {QPoint(10, 10), QPoint(40, 20), QPoint(70, 60)})
        QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    ASSERT_EQ(plan->InputPoints().size(), 3u);
    EXPECT_EQ(plan->InputPoints()[1], p1->ClientToModel(QPoint(40, 20)));
    // Escape takes back only the last point, 3 to 2, and the line stays open.
    QTest::keyClick(vp, Qt::Key_Escape);
    ASSERT_EQ(plan->InputPoints().size(), 2u);
    QMenu menu;
    plan->FillContextMenu(menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), zr::IsEnglish() ? "Finish" : "完成");

    // Answer 2: the line starts again at once.
    plan->answer = 2;
    menu.actions()[0]->trigger();
    // The dialog received the two points left after Escape, not the three that were clicked.
    EXPECT_EQ(plan->given.size(), 2u);
    EXPECT_TRUE(plan->IsDrawingSectionLine());
    EXPECT_EQ(plan->InputState(), kInputPolyline);
    EXPECT_TRUE(plan->InputPoints().empty());

    // Answer 1: the new section gets its tab, shown as the active one.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(80, 15));
    plan->answer = 1;
    // The section is added during the dialog, before answer 1 is returned. The test never calls
    // SyncTabs for it, so finishing the line has to bring the section tabs up to date.
    plan->onAnswer = [&] { model->AddSection("S9", {QPointF(0, 0), QPointF(5, 5)}); };
    EXPECT_TRUE(plan->OnCommand(kCmdGeoFinish));
    EXPECT_FALSE(plan->IsDrawingSectionLine());
    EXPECT_EQ(plan->InputState(), kInputNone);
    EXPECT_EQ(TabNames(*sections), QStringList({"S1", "S9"}));
    EXPECT_EQ(sections->ActiveView()->GetLayer()->name, "S9");

    // Finish without a section line draws nothing and asks nothing.
    plan->given.clear();
    // The record was emptied just before, so any point in it afterwards would mean the dialog had
    // been run.
    plan->OnFinish();
    EXPECT_TRUE(plan->given.empty());
}

} // namespace geotabtest
