// The surround dialogs of a section page: the title block, the scale bar of
// a plan view and the north arrow, placed in the range the view hands over
// and edited from the layer pane, each OK one undo step.
#include "SecDialogTestPage.h"

#include "libs/geodesy/CUnitList.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CNorthArrow.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgLabelProperty.h"
#include "section/dialogs/CDlgNorthArrowProperty.h"
#include "section/dialogs/CDlgScaleProperty.h"
#include "section/dialogs/SectionSurroundItems.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace section_surround_dialog_tests {

using namespace zr;
using section::CDlgLabelProperty;
using section::CDlgNorthArrowProperty;
using section::CDlgScaleProperty;
using section::SectionSurroundDialog;

// The box's four sides, for comparing.
std::vector<double> Sides(const model::D2DBox& b)
{
    return {b.xmin, b.xmax, b.ymin, b.ymax};
}

class SectionSurroundDialog_ : public test::SecDialogTest {
protected:
    // The item classes, so that the history's copies of an edited item are
    // items too.
    void SetUp() override
    {
        items::RegisterMapItemGroupTypes();
        test::SecDialogTest::SetUp();
    }
    void TearDown() override
    {
        test::SecDialogTest::TearDown();
        model::CBaseGroup::WaitForClearing();
    }

    template <class Dialog>
    std::unique_ptr<Dialog> Make(int mode)
    {
        auto dlg = std::make_unique<Dialog>(mode);
        dlg->m_pSecMap = s.page;
        dlg->m_pDoc = s.doc.get();
        dlg->SetFinish([this] { ++finished; });
        return dlg;
    }
    template <class Item>
    Item* ItemIn(const QString& name, int viewId) const
    {
        return dynamic_cast<Item*>(s.page->FindGroupInView(name, viewId));
    }
    static QStringList Texts(const model::CBaseGroup& g)
    {
        QStringList texts;
        for (int i = 0; i < g.GetAnnoteCount(); ++i)
            texts << g.GetAnnote(i)->GetText();
        return texts;
    }
    static double AngleDegrees(const items::CNorthArrow& arrow)
    {
        return arrow.Angle * 180.0 / std::numbers::pi;
    }

    int finished = 0;
};

// The arrow stores 360 minus the typed azimuth, sits in the middle of the
// marquee at half its height, in a "Base Map" view made for it; reopened it
// shows its own azimuth, so that OK without a change keeps the angle.
TEST_F(SectionSurroundDialog_, NorthArrowAzimuthIsStoredAsItsAngleAndShownAgain)
{
    model::CSecHTYStack* history = s.page->GetHistory();
    const int before = history->GetCount();
    auto create = Make<CDlgNorthArrowProperty>(SectionSurroundDialog::kModeCreate);
    create->OnInitDialog();
    ASSERT_TRUE(create->SetRange(6.0, 2.0, 7.0, 3.0));
    create->AzimuthEdit()->setText(QStringLiteral("30"));
    create->StyleList()->setCurrentIndex(items::CNorthArrow::kDiamond);
    ASSERT_TRUE(create->OnBnClickedOk());
    const int baseMap = section::FindBaseMapView(*s.page);
    ASSERT_NE(baseMap, -1);
    EXPECT_EQ(s.page->GetViewById(baseMap)->nKind, model::kViewKindItem);
    auto* arrow = ItemIn<items::CNorthArrow>(section::kSurroundNorthArrowName, baseMap);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(AngleDegrees(*arrow), 330.0, 1e-4);
    EXPECT_DOUBLE_EQ(arrow->X, 4.0);
    EXPECT_DOUBLE_EQ(arrow->Y, 5.0);
    EXPECT_FLOAT_EQ(arrow->SizeFactor, 2.0f);
    EXPECT_EQ(arrow->ArrowStyle, items::CNorthArrow::kDiamond);
    EXPECT_GT(arrow->GetPolygonCount(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(s.doc->IsModified());
    // The view made for it and the arrow: one step.
    EXPECT_EQ(history->GetCount(), before + 1);

    auto edit = Make<CDlgNorthArrowProperty>(SectionSurroundDialog::kModeEdit);
    edit->m_pGroup = arrow;
    edit->OnInitDialog();
    EXPECT_EQ(edit->AzimuthEdit()->text(), QStringLiteral("30"));
    EXPECT_EQ(edit->StyleList()->currentIndex(), items::CNorthArrow::kDiamond);
    ASSERT_TRUE(edit->OnBnClickedOk());
    arrow = ItemIn<items::CNorthArrow>(section::kSurroundNorthArrowName, baseMap);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(AngleDegrees(*arrow), 330.0, 1e-4);
    EXPECT_DOUBLE_EQ(arrow->X, 4.0) << "editing keeps the place";

    // An empty box counts azimuth 0: a full turn.
    edit->m_pGroup = arrow;
    edit->AzimuthEdit()->clear();
    ASSERT_TRUE(edit->OnBnClickedOk());
    EXPECT_NEAR(AngleDegrees(*ItemIn<items::CNorthArrow>(section::kSurroundNorthArrowName, baseMap)), 360.0, 1e-4);

    // Undo steps back through the edits, then takes arrow and view away.
    history->Undo();
    history->Undo();
    EXPECT_NEAR(AngleDegrees(*ItemIn<items::CNorthArrow>(section::kSurroundNorthArrowName, baseMap)), 330.0, 1e-4);
    history->Undo();
    EXPECT_EQ(s.page->FindGroupInView(section::kSurroundNorthArrowName, baseMap), nullptr);
    EXPECT_EQ(section::FindBaseMapView(*s.page), -1);
}

TEST_F(SectionSurroundDialog_, ARefusedAzimuthKeepsTheDialogOpenAndThePageUnchanged)
{
    auto create = Make<CDlgNorthArrowProperty>(SectionSurroundDialog::kModeCreate);
    create->OnInitDialog();
    ASSERT_TRUE(create->SetRange(2.0, 6.0, 3.0, 7.0));
    create->AzimuthEdit()->setText(QStringLiteral("nan"));
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(create->OnBnClickedOk());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(section::FindBaseMapView(*s.page), -1);
    EXPECT_FALSE(s.doc->IsModified());
    EXPECT_EQ(finished, 0);
}

// The bar shows the plan view's scale in the chosen unit; placed, its
// labels start at the click and it goes into that view; placed again, the
// same item is refilled.
TEST_F(SectionSurroundDialog_, ScaleBarShowsTheReferenceViewsScaleInItsUnit)
{
    s.page->GetViewById(s.plan)->dScale = 10000.0;
    const CUnitList units;
    QString thousand;
    for (const ZrUnit& u : units.lengthUnits())
        if (u.factor == 1000.0)
            thousand = u.name;
    ASSERT_FALSE(thousand.isEmpty());

    auto create = Make<CDlgScaleProperty>(SectionSurroundDialog::kModeCreate);
    create->OnInitDialog();
    ASSERT_EQ(create->ViewList()->count(), 1);
    EXPECT_EQ(create->ViewList()->currentData().toInt(), s.plan);
    EXPECT_TRUE(create->OkButton()->isEnabled());
    EXPECT_FALSE(create->Reason()->isVisibleTo(create.get()));
    EXPECT_EQ(create->DecimalsEdit()->text(), QStringLiteral("1"));
    create->UnitList()->setCurrentIndex(create->UnitList()->findText(thousand));
    create->StyleList()->setCurrentIndex(2);
    ASSERT_TRUE(create->SetRange(5.0, 5.0, 17.0, 17.0));
    ASSERT_TRUE(create->OnBnClickedOk());
    auto* bar = ItemIn<items::CMapScaleBar>(section::kSurroundScaleBarName, s.plan);
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->GroundDistance, 10.0);
    EXPECT_EQ(bar->UnitText, thousand);
    EXPECT_EQ(bar->RefViewId, s.plan);
    EXPECT_EQ(bar->BarStyle, 2);
    EXPECT_DOUBLE_EQ(bar->X, 5.0);
    EXPECT_DOUBLE_EQ(bar->Y, 17.0);
    EXPECT_EQ(Texts(*bar).mid(0, 3), QStringList({"0", "10.0", "20.0"}));

    // Edited: the dialog opens on the bar's values.
    auto edit = Make<CDlgScaleProperty>(SectionSurroundDialog::kModeEdit);
    edit->m_pGroup = bar;
    edit->OnInitDialog();
    EXPECT_EQ(edit->UnitList()->currentText(), thousand);
    EXPECT_EQ(edit->StyleList()->currentIndex(), 2);
    EXPECT_EQ(edit->ViewList()->currentData().toInt(), s.plan);

    // Placed again in the same view: the one bar moves and changes.
    const int groups = s.page->GetGroupCount();
    auto again = Make<CDlgScaleProperty>(SectionSurroundDialog::kModeCreate);
    again->OnInitDialog();
    again->DecimalsEdit()->setText(QStringLiteral("0"));
    ASSERT_TRUE(again->SetRange(8.0, 8.0, 18.0, 18.0));
    ASSERT_TRUE(again->OnBnClickedOk());
    EXPECT_EQ(s.page->GetGroupCount(), groups);
    bar = ItemIn<items::CMapScaleBar>(section::kSurroundScaleBarName, s.plan);
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->X, 8.0);
    EXPECT_EQ(Texts(*bar).mid(0, 3), QStringList({"0", "10000", "20000"}));
}

TEST_F(SectionSurroundDialog_, WithoutAPlanViewTheScaleBarCannotBeConfirmed)
{
    s.page->DeleteView(s.plan);
    auto create = Make<CDlgScaleProperty>(SectionSurroundDialog::kModeCreate);
    create->OnInitDialog();
    EXPECT_EQ(create->ViewList()->count(), 0);
    EXPECT_FALSE(create->OkButton()->isEnabled());
    EXPECT_TRUE(create->Reason()->isVisibleTo(create.get()));
    EXPECT_FALSE(create->Reason()->text().isEmpty());
    ASSERT_TRUE(create->SetRange(5.0, 5.0, 17.0, 17.0));
    const int groups = s.page->GetGroupCount();
    EXPECT_FALSE(create->OnBnClickedOk());
    EXPECT_EQ(s.page->GetGroupCount(), groups);
    EXPECT_FALSE(s.doc->IsModified());
}

TEST_F(SectionSurroundDialog_, TheStylePreviewIsTheBarsOwnPicture)
{
    auto dlg = Make<CDlgScaleProperty>(SectionSurroundDialog::kModeCreate);
    dlg->OnInitDialog();
    for (int style : {4, 0}) {
        dlg->StyleList()->setCurrentIndex(style);
        EXPECT_EQ(dlg->PreviewImage(), items::CMapScaleBar::StylePreview(style, dlg->Preview()->size()));
    }
}

// "Simple" leaves only the map name, map number and order to type; what is
// in the other edits is stored all the same. The block fills the marquee.
TEST_F(SectionSurroundDialog_, TitleBlockStyleRuleAndTextsAndOneUndoStepPerEdit)
{
    auto create = Make<CDlgLabelProperty>(SectionSurroundDialog::kModeCreate);
    create->OnInitDialog();
    EXPECT_EQ(create->StyleList()->currentIndex(), 0);
    int enabled = 0;
    for (int i = 0; i < CDlgLabelProperty::kTextCount; ++i)
        enabled += create->TextEdit(i)->isEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, 3);
    EXPECT_TRUE(create->TextEdit(1)->isEnabled());  // Map Name
    EXPECT_TRUE(create->TextEdit(7)->isEnabled());  // Map No.
    EXPECT_TRUE(create->TextEdit(8)->isEnabled());  // Order
    EXPECT_FALSE(create->TextEdit(2)->isEnabled()); // Drafter
    create->TextEdit(1)->setText(QStringLiteral("Line 3"));
    create->TextEdit(2)->setText(QStringLiteral("Li"));
    ASSERT_TRUE(create->SetRange(18.0, 26.0, 17.0, 19.0));
    ASSERT_TRUE(create->OnBnClickedOk());
    const int baseMap = section::FindBaseMapView(*s.page);
    auto* label = ItemIn<items::CMapLabel>(section::kSurroundLabelName, baseMap);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Style, 0);
    EXPECT_EQ(label->Info.mapName, QStringLiteral("Line 3"));
    EXPECT_EQ(label->Info.cartographer, QStringLiteral("Li"));
    EXPECT_EQ(Sides(label->BlockRect), Sides(model::D2DBox(18.0, 26.0, 17.0, 19.0)));
    EXPECT_TRUE(Texts(*label).contains(QStringLiteral("Line 3")));

    auto edit = Make<CDlgLabelProperty>(SectionSurroundDialog::kModeEdit);
    edit->m_pGroup = label;
    edit->OnInitDialog();
    EXPECT_EQ(edit->TextEdit(2)->text(), QStringLiteral("Li"));
    edit->StyleList()->setCurrentIndex(1);
    for (int i = 0; i < CDlgLabelProperty::kTextCount; ++i)
        EXPECT_TRUE(edit->TextEdit(i)->isEnabled()) << i;
    edit->TextEdit(0)->setText(QStringLiteral("Survey Office"));
    model::CSecHTYStack* history = s.page->GetHistory();
    const int before = history->GetCount();
    ASSERT_TRUE(edit->OnBnClickedOk());
    EXPECT_EQ(history->GetCount(), before + 1);
    label = ItemIn<items::CMapLabel>(section::kSurroundLabelName, baseMap);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Style, 1);
    EXPECT_EQ(label->Info.company, QStringLiteral("Survey Office"));
    EXPECT_EQ(Sides(label->BlockRect), Sides(model::D2DBox(18.0, 26.0, 17.0, 19.0)));

    history->Undo();
    label = ItemIn<items::CMapLabel>(section::kSurroundLabelName, baseMap);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Style, 0);
    EXPECT_TRUE(label->Info.company.isEmpty());
}

// An edited item another step took off the page is left alone: the dialog
// closes, nothing is recorded.
TEST_F(SectionSurroundDialog_, AnItemGoneMeanwhileClosesTheDialogUnchanged)
{
    items::CNorthArrow* arrow = section::PlaceSectionNorthArrow(*s.page, s.doc.get(), model::D2DBox(2, 4, 2, 4), 0, 0);
    ASSERT_NE(arrow, nullptr);
    auto edit = Make<CDlgNorthArrowProperty>(SectionSurroundDialog::kModeEdit);
    edit->m_pGroup = arrow;
    edit->OnInitDialog();
    model::CSecHTYStack* history = s.page->GetHistory();
    history->Undo();
    const int count = history->GetCount();
    EXPECT_TRUE(edit->OnBnClickedOk());
    EXPECT_EQ(history->GetCount(), count);
    EXPECT_EQ(finished, 0);
}

// The calls the sample generator makes: each item where it was asked for.
TEST_F(SectionSurroundDialog_, ItemsArePlacedWithoutADialog)
{
    s.page->GetViewById(s.plan)->dScale = 250.0;
    MapLabelInfo texts;
    texts.mapName = QStringLiteral("Survey");
    const model::D2DBox block(18, 27, 18.5, 20.5);
    items::CMapLabel* label = section::PlaceSectionLabel(*s.page, s.doc.get(), block, texts, 1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Sides(label->BlockRect), Sides(block));
    items::CMapScaleBar* bar =
        section::PlaceSectionScaleBar(*s.page, s.doc.get(), s.plan, model::D2DPoint(6, 18.5), "m", 0, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->GroundDistance, 250.0);
    EXPECT_EQ(bar->GetViewId(), s.plan);
    EXPECT_EQ(section::PlaceSectionScaleBar(*s.page, s.doc.get(), s.a1, model::D2DPoint(6, 8), "m", 0, 0), nullptr)
        << "a section view has no map scale";
    items::CNorthArrow* arrow =
        section::PlaceSectionNorthArrow(*s.page, s.doc.get(), model::D2DBox(26, 28, 2, 4), 10.0, 0);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(AngleDegrees(*arrow), 350.0, 1e-4);
    EXPECT_EQ(label->GetViewId(), arrow->GetViewId());
}

} // namespace section_surround_dialog_tests
