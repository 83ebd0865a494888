// "Horizontal and Vertical Axis Scale Setting": the list of sections, the
// ratio shown, and what a new ratio does to the section view, its siblings
// and its parent; ratios and frames that cannot be applied change nothing.
#include "SecDialogTestPage.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionScale.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QVariant>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace section_scale_dialog_tests {

using namespace zr;
using model::D2DBox;

// A section layer whose frame is 8 high over a vertical range of 100: a
// vertical scale of 0.08 against a horizontal one of 0.04, ratio 2.
section::CSectionNull* AddSectionLayer(model::ZrSecBasemap& page, int viewId, const D2DBox& plot)
{
    auto layer = std::make_unique<section::CSectionNull>();
    layer->Frame.PlotRect = plot;
    layer->Frame.DataYMin = 0.0;
    layer->Frame.DataYMax = 100.0;
    layer->Frame.ScaleY = 0.08;
    layer->Frame.HorzFactor = 0.04;
    layer->Frame.ScaleX = 0.04;
    auto* stored = page.AddGroup(QStringLiteral("Section"), std::move(layer), page.GetViewById(viewId)->strName,
                                 viewId, false);
    return static_cast<section::CSectionNull*>(stored);
}

// A section group "C" (y 1 .. 30) holding "Upper" (above), "Section" (10
// high, with the section layer and margins 1 at top and bottom), "Level"
// (same top, beside it) and "Lower" (below, with a point layer).
class SectionScaleDialog : public test::SecDialogTest {
protected:
    void SetUp() override
    {
        test::SecDialogTest::SetUp();
        model::ZrSecBasemap& page = *s.page;
        group = page.FindOrAddView(QStringLiteral("C"), -1, D2DBox(2, 14, 1, 30), model::kViewKindSectionSet,
                                   model::kSecTreeImageSectionSet);
        upper = AddSection(QStringLiteral("Upper"), D2DBox(2, 14, 1, 3));
        section = AddSection(QStringLiteral("Section"), D2DBox(2, 8, 3, 13));
        level = AddSection(QStringLiteral("Level"), D2DBox(8, 14, 3, 13));
        lower = AddSection(QStringLiteral("Lower"), D2DBox(2, 14, 13, 23));
        // Adding a member lays the group out again; the places are set after.
        const std::pair<int, D2DBox> places[] = {{group, D2DBox(2, 14, 1, 30)},  {upper, D2DBox(2, 14, 1, 3)},
                                                 {section, D2DBox(2, 8, 3, 13)}, {level, D2DBox(8, 14, 3, 13)},
                                                 {lower, D2DBox(2, 14, 13, 23)}};
        for (const auto& [id, rect] : places)
            page.GetViewById(id)->rcView = rect;
        model::ParentName* v = page.GetViewById(section);
        v->dUpMargin = 1.0;
        v->dDownMargin = 1.0;
        layer = AddSectionLayer(page, section, D2DBox(2.5, 7.5, 4, 12));
        lowerPoint = test::AddPointLayer(page, lower, QStringLiteral("Marks"));
        page.RebuildLayerTree(false);
        dialog.m_pSecMap = s.page;
        dialog.m_pDoc = s.doc.get();
        dialog.OnInitDialog();
    }

    int AddSection(const QString& name, const D2DBox& rect)
    {
        return s.page->FindOrAddView(name, group, rect, model::kViewKindSection, model::kSecTreeImageSection);
    }
    D2DBox Rect(int id) const { return s.page->GetViewById(id)->rcView; }
    void Select(const QString& name)
    {
        dialog.SectionList()->setCurrentIndex(dialog.SectionList()->findText(name));
        dialog.OnSectionChange();
    }

    CDlgSectionScale dialog;
    int group = -1, upper = -1, section = -1, level = -1, lower = -1;
    section::CSectionNull* layer = nullptr;
    model::CBaseGroup* lowerPoint = nullptr;
};

void ExpectBox(const D2DBox& got, const D2DBox& want)
{
    EXPECT_NEAR(got.xmin, want.xmin, 1e-9);
    EXPECT_NEAR(got.xmax, want.xmax, 1e-9);
    EXPECT_NEAR(got.ymin, want.ymin, 1e-9);
    EXPECT_NEAR(got.ymax, want.ymax, 1e-9);
}

TEST_F(SectionScaleDialog, ListsOnlySectionViewsWithASectionLayerAndShowsTheirRatio)
{
    ASSERT_EQ(dialog.SectionList()->count(), 1);
    EXPECT_EQ(dialog.SectionList()->itemText(0), QStringLiteral("Section"));
    EXPECT_EQ(dialog.SectionList()->itemData(0).toInt(), section);
    EXPECT_EQ(dialog.SectionList()->currentIndex(), -1);
    EXPECT_TRUE(dialog.RatioEdit()->text().isEmpty());

    Select(QStringLiteral("Section"));
    EXPECT_EQ(dialog.RatioEdit()->text(), QStringLiteral("2.000000"));

    // A layer never scaled vertically gives no ratio to show.
    layer->Frame.ScaleY = -1.0;
    dialog.OnSectionChange();
    EXPECT_TRUE(dialog.RatioEdit()->text().isEmpty());
}

TEST(SectionScaleList, PageWithoutSectionLayersListsNothing)
{
    test::SecDialogPage s = test::MakeSecDialogPage();
    EXPECT_TRUE(section::ScalableSectionViews(*s.page).empty());
    CDlgSectionScale dialog;
    dialog.m_pSecMap = s.page;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.SectionList()->count(), 0);
    EXPECT_FALSE(dialog.OnBnClickedOk());

    // A section layer in the plan view does not make it a section.
    AddSectionLayer(*s.page, s.plan, D2DBox(3, 13, 12, 18));
    EXPECT_TRUE(section::ScalableSectionViews(*s.page).empty());
    AddSectionLayer(*s.page, s.b2, D2DBox(16, 26, 11, 17));
    EXPECT_EQ(section::ScalableSectionViews(*s.page), std::vector<int>{s.b2});
}

TEST_F(SectionScaleDialog, ConfirmingTheShownRatioKeepsTheHeight)
{
    Select(QStringLiteral("Section"));
    EXPECT_TRUE(dialog.OnBnClickedOk());
    ExpectBox(Rect(section), D2DBox(2, 8, 3, 13));
    ExpectBox(Rect(lower), D2DBox(2, 14, 13, 23));
    ExpectBox(Rect(group), D2DBox(2, 14, 1, 30));
}

TEST_F(SectionScaleDialog, DoublingTheRatioDoublesTheHeightAndMakesRoomBelow)
{
    const double lowerPointY = lowerPoint->GetPoint(0)->y;
    Select(QStringLiteral("Section"));
    dialog.RatioEdit()->setText(QStringLiteral("4"));
    ASSERT_TRUE(dialog.OnBnClickedOk());

    ExpectBox(Rect(section), D2DBox(2, 8, 3, 23));
    ExpectBox(Rect(lower), D2DBox(2, 14, 23, 33));
    ExpectBox(Rect(group), D2DBox(2, 14, 1, 40));
    // Level with it or above it: not moved.
    ExpectBox(Rect(level), D2DBox(8, 14, 3, 13));
    ExpectBox(Rect(upper), D2DBox(2, 14, 1, 3));
    // The lower view's layers move with it.
    EXPECT_NEAR(lowerPoint->GetPoint(0)->y, lowerPointY + 10.0, 1e-9);
    // The margins grow once by the factor 2.
    EXPECT_NEAR(s.page->GetViewById(section)->dUpMargin, 2.0, 1e-9);
    EXPECT_NEAR(s.page->GetViewById(section)->dDownMargin, 2.0, 1e-9);
    // The layer now has the asked ratio.
    EXPECT_NEAR(layer->Frame.ScaleY / layer->Frame.HorzFactor, 4.0, 1e-9);
    dialog.OnSectionChange();
    EXPECT_EQ(dialog.RatioEdit()->text(), QStringLiteral("4.000000"));
}

TEST_F(SectionScaleDialog, RefusedRatiosAndFlatFramesChangeNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* typed;
        double ratio;       // the same ratio given to ApplySectionScale
        double frameBottom; // of the layer's frame; 4 makes it flat
        section::SectionScaleOutcome outcome;
    };
    const Case cases[] = {
        {"0", 0.0, 12.0, section::SectionScaleOutcome::BadRatio},
        {"-1", -1.0, 12.0, section::SectionScaleOutcome::BadRatio},
        {"abc", kNaN, 12.0, section::SectionScaleOutcome::BadRatio},
        {"1e400", kInf, 12.0, section::SectionScaleOutcome::BadRatio},
        {"2", 2.0, 4.0, section::SectionScaleOutcome::FlatFrame},
    };
    Select(QStringLiteral("Section"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        layer->Frame.PlotRect.ymax = c.frameBottom;
        ZrUiScript::ClearRecords();
        dialog.RatioEdit()->setText(QString::fromUtf8(c.typed));
        EXPECT_FALSE(dialog.OnBnClickedOk());
        EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(section::ApplySectionScale(*s.page, nullptr, section, c.ratio), c.outcome);
        ExpectBox(Rect(section), D2DBox(2, 8, 3, 13));
        ExpectBox(Rect(lower), D2DBox(2, 14, 13, 23));
        ExpectBox(Rect(group), D2DBox(2, 14, 1, 30));
        EXPECT_DOUBLE_EQ(s.page->GetViewById(section)->dDownMargin, 1.0);
    }
}

} // namespace section_scale_dialog_tests
