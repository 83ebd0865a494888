// A section line drawn on the plan of a shown model window, from "Create
// Section" in the plan's context menu to the new section's tab.
#include "GeoModelDocTestSupport.h"

#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace zr;
using namespace zr::geomodel;

namespace geovieweditsectiontest {

class GeoModelViewEditSection : public geomodel_doc_test::GeoModelFrameTest {};

// Runs the entry of the view's context menu that carries `id`; false when
// the menu has none.
bool EditSectionTrigger(CGeoModelView& view, int id)
{
    QMenu menu;
    view.FillContextMenu(menu);
    for (QAction* a : menu.actions()) {
        if (!a->isSeparator() && a->data().toInt() == id) {
            a->trigger();
            return true;
        }
    }
    return false;
}

TEST_F(GeoModelViewEditSection, CreateSectionDrawsTheLineOnThePlanAndFinishHandsItToTheDialog)
{
    {
        CGeoModelDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        strata::ZrGeoModelBase& model = *doc.GetModel();
        model.Set3DBox({0, 100, 0, 100, -50, 50});
        model.SetGeoModelIni(File(QStringLiteral("s.zrGModel")));
        model.AddPlan(QStringLiteral("P"), 0);
        model.AddSection(QStringLiteral("S"), {{0, 50}, {100, 50}});
        ASSERT_TRUE(SaveObjectToFile(doc, File(QStringLiteral("s.zrGModel"))));
    }
    ASSERT_TRUE(OpenGeoModelFile(*frame, File(QStringLiteral("s.zrGModel"))));
    CChildFrameGeoModel* w = CChildFrameGeoModel::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    auto* plan = qobject_cast<CGeoModelPlanView*>(w->GetPlanTabPane()->ActiveView());
    ASSERT_NE(plan, nullptr);
    auto* doc = plan->GetGeoDoc();
    ASSERT_NE(doc, nullptr);
    strata::ZrGeoModelBase& model = *doc->GetModel();

    int answer = 2;
    std::vector<std::vector<QPointF>> given;
    GeoModelDocDialogs d;
    d.addSection = [&](strata::ZrGeoModelBase& m, const std::vector<QPointF>& points, const QRect&, QWidget*) {
        given.push_back(points);
        if (answer == 1)
            m.AddSection(QStringLiteral("S2"), points);
        return answer;
    };
    CGeoModelDoc::SetDialogs(d);

    // "Create Section" answered 2: the plan takes the line.
    ASSERT_TRUE(EditSectionTrigger(*plan, kCmdGeoSection));
    ASSERT_EQ(given.size(), 1u);
    EXPECT_TRUE(given[0].empty());
    EXPECT_TRUE(plan->IsDrawingSectionLine());
    EXPECT_EQ(plan->InputState(), kInputPolyline);

    QWidget* vp = plan->Viewport();
    for (QPoint p : {QPoint(20, 30), QPoint(60, 40), QPoint(90, 70)})
        QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    ASSERT_EQ(plan->InputPoints().size(), 3u);

    // "Finish" answered 2: the drawn points go to the dialog, then a new
    // line starts empty.
    ASSERT_TRUE(EditSectionTrigger(*plan, kCmdGeoFinish));
    ASSERT_EQ(given.size(), 2u);
    ASSERT_EQ(given[1].size(), 3u);
    const strata::Point3d second = plan->GetLayer()->ClientToModel(QPoint(60, 40));
    EXPECT_EQ(given[1][1], QPointF(second.x, second.y));
    EXPECT_TRUE(plan->IsDrawingSectionLine());
    EXPECT_TRUE(plan->InputPoints().empty());

    // Answered 1: the section is added and shown.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(25, 25));
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(95, 25));
    answer = 1;
    ASSERT_TRUE(EditSectionTrigger(*plan, kCmdGeoFinish));
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[2].size(), 2u);
    EXPECT_FALSE(plan->IsDrawingSectionLine());
    EXPECT_EQ(plan->InputState(), kInputNone);
    EXPECT_EQ(model.Get2DLayerCount(), 3);
    EXPECT_EQ(w->GetSectionTabPane()->TabCount(), 2);
    ASSERT_NE(w->GetSectionTabPane()->ActiveView(), nullptr);
    EXPECT_EQ(w->GetSectionTabPane()->ActiveView()->GetLayer()->name, "S2");
    EXPECT_TRUE(doc->IsModified());
    // The menu is the plain one again.
    QMenu menu;
    plan->FillContextMenu(menu);
    EXPECT_GT(menu.actions().size(), 1);

    // A double click near the first section's trace (off any data) shows
    // that section; far from every trace it shows none.
    strata::C2DGMLayer* first = model.Get2DLayer(1);
    ASSERT_EQ(first->name, "S");
    const QPoint onTrace = plan->GetLayer()->ModelToClient({50, 50, 0}) + QPoint(0, 3);
    ASSERT_LE(plan->GetLayer()->PointToXYPixelDistance(onTrace, *first), 5.0);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, onTrace + QPoint(0, 40));
    EXPECT_EQ(w->GetSectionTabPane()->ActiveView()->GetLayer()->name, "S2");
    QTest::mouseDClick(vp, Qt::LeftButton, {}, onTrace);
    EXPECT_EQ(w->GetSectionTabPane()->ActiveView()->GetLayer()->name, "S");
}

} // namespace geovieweditsectiontest
