// "Draw Base Map" driven with scripted dialog outcomes: the walk through the
// steps with Back and Cancel, and what finishing places on the page.
#include <gtest/gtest.h>

#include "map/dialogs/document/BaseMapWizard.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapSurround.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
#include "map/items/CRefGridLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "tests/map/view/MapTestPage.h"

#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <numbers>
#include <string>

namespace basemap_wizard_tests {

using zr::document::BaseMapDetails;
using zr::document::BaseMapWizard;
using zr::document::CommandEnd;
using zr::model::ZrTemplate;

// Answers each dialog from its queue; an empty queue cancels.
class ScriptedSteps : public zr::document::BaseMapSteps {
public:
    // Outcomes are consumed one per call from the front, so a queue lists what successive visits
    // to that dialog answer: {true, false} accepts the first layout dialog and cancels the second.
    std::deque<bool> layouts;
    std::deque<int> details;
    std::deque<int> titles;
    std::deque<int> blocks;
    ZrTemplate layout;
    int style = 0;
    BaseMapDetails chosen;
    std::string calls;

    bool Layout(const zr::model::ZrBasemap&, ZrTemplate& tmpl, int& s) override
    {
        calls += "layout ";
        const bool ok = Pop(layouts, false);
        if (ok) {
            tmpl = layout;
            s = style;
        } else {
            tmpl.in_Right = -99.0; // a cancelled dialog's edits must not count
        }
        return ok;
    }
    // The chosen details are written out whatever the outcome is, so Back and Cancel also hand
    // edited values to the wizard.
    int Details(BaseMapDetails& d) override
    {
        calls += "details ";
        d = chosen;
        return Pop(details, zr::document::kDetailsCancel);
    }
    int Title() override
    {
        calls += "title ";
        return Pop(titles, zr::document::kTitleCancel);
    }
    int TitleBlock() override
    {
        calls += "block ";
        return Pop(blocks, zr::document::kTitleCancel);
    }

private:
    // The fallback passed in is the cancel outcome of the calling step, so a walk that asks for
    // more dialogs than were scripted ends instead of looping. The front is copied before
    // pop_front, which would leave a reference to it dangling.
    template <typename T>
    static T Pop(std::deque<T>& q, T otherwise)
    {
        if (q.empty())
            return otherwise;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

class DrawBaseMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath(QStringLiteral("map.ini"));
        doc = std::make_unique<zr::CMapDoc>();
        // 20000 by 15000 map units lie on a page of 20 by 15, which is 1000 units per page unit;
        // the scale is 1:100000. The scale bar expectations rest on these numbers.
        auto page = zr::test::MakeTestPage(zr::model::D2DBox(0, 20000, 0, 15000), zr::model::D2DBox(0, 20, 0, 15),
                                           1000.0, 100000.0);
        // The name and in_Right differ from those in steps.layout, so a test can tell whether the
        // page still has its old template or received the chosen one.
        ZrTemplate start;
        start.name = QStringLiteral("start");
        start.in_Right = 1.0;
        page->SetTemplate(start);
        auto survey = std::make_unique<zr::model::CBaseGroup>();
        page->AddGroupToView(QStringLiteral("Survey"), std::move(survey), true);
        doc->SetBasemap(std::move(page));
        // Cleared last, so a set flag later comes from the command under test and not from
        // building the page.
        doc->SetModifiedFlag(false);

        steps.layout.name = QStringLiteral("chosen");
        steps.layout.in_Right = 1.5;
        steps.layout.in_Bottom = 2.0;
        steps.layout.DataExtend = 0.5;
        steps.layout.frameSize = 0.6;
        steps.chosen.northArrowStyle = zr::items::CNorthArrow::kDiamond;
        steps.chosen.declination = 10.0;
        steps.chosen.mesh.PlaneSpacing = 5000.0;
        steps.chosen.mesh.PlaneStyle = 3;
    }
    zr::model::ZrBasemap& Page() const { return *doc->GetBasemap(); }
    zr::document::DocumentTarget Target() const { return {doc.get(), nullptr, settings}; }
    // dynamic_cast passes null through, so a null result means either that no group has this key
    // or that the group is of another type.
    template <typename T>
    T* Item(const QString& key) const
    {
        return dynamic_cast<T*>(Page().FindGroup(key));
    }

    QTemporaryDir dir;
    QString settings;
    std::unique_ptr<zr::CMapDoc> doc;
    ScriptedSteps steps;
};

// One walk: the scripted outcomes, the dialogs expected to run and whether the page should change.
// Style 0 leads from the details to the title dialog, style 1 to the title block dialog.
struct WalkCase {
    const char* name;
    std::deque<bool> layouts;
    int style;
    std::deque<int> details;
    std::deque<int> titles;
    std::deque<int> blocks;
    const char* calls;
    bool placed;
};

class DrawBaseMapWalk : public DrawBaseMap, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(DrawBaseMapWalk, RunsTheStepsInOrderAndPlacesOnlyWhenFinished)
{
    const WalkCase& c = GetParam();
    steps.layouts = c.layouts;
    steps.style = c.style;
    steps.details = c.details;
    steps.titles = c.titles;
    steps.blocks = c.blocks;
    const int groups = Page().GetGroupCount();

    const auto result = zr::document::DrawBaseMap(Target(), steps);

    // Comparing the whole string catches a missing, extra or misplaced dialog. Layout true,
    // details 1, layout true, details 2, title 0 gives "layout details layout details title ".
    EXPECT_EQ(steps.calls, c.calls);
    if (c.placed) {
        EXPECT_EQ(result.end, CommandEnd::Done);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(Page().GetTemplate()->name, QStringLiteral("chosen"));
        // Both styles place this group, including style 0, whose walk does not open the title
        // block dialog.
        EXPECT_NE(Item<zr::items::CMapLabel>(zr::model::kKeyMapLabel), nullptr);
    } else {
        EXPECT_EQ(result.end, CommandEnd::Cancelled);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(Page().GetGroupCount(), groups);
        EXPECT_EQ(Page().GetTemplate()->name, QStringLiteral("start"));
        // in_Right would be -99 if a cancelled dialog's edits had reached the page, and 1.5 if an
        // accepted layout had been applied before the walk was finished.
        EXPECT_DOUBLE_EQ(Page().GetTemplate()->in_Right, 1.0);
    }
}

// The outcome codes differ by dialog: for the details 0 cancels, 1 goes back and 2 goes on; for
// the title and title block 0 finishes, 1 goes back and 2 cancels. 7 and -1 are none of these, so
// the same dialog is asked again.
INSTANTIATE_TEST_SUITE_P(
    Walks, DrawBaseMapWalk,
    ::testing::Values(
        WalkCase{"cancel_on_layout", {false}, 0, {}, {}, {}, "layout ", false},
        WalkCase{"simple_runs_only_the_title", {true}, 0, {2}, {0}, {}, "layout details title ", true},
        WalkCase{"standard_runs_only_the_title_block", {true}, 1, {2}, {}, {0}, "layout details block ", true},
        WalkCase{"back_from_details_returns_to_layout", {true, true}, 0, {1, 2}, {0}, {},
                 "layout details layout details title ", true},
        WalkCase{"back_then_cancel_on_layout", {true, false}, 0, {1}, {}, {}, "layout details layout ", false},
        WalkCase{"cancel_on_details", {true}, 0, {0}, {}, {}, "layout details ", false},
        WalkCase{"back_from_title_returns_to_details", {true}, 0, {2, 2}, {1, 0}, {},
                 "layout details title details title ", true},
        WalkCase{"cancel_on_title_block", {true}, 1, {2}, {}, {2}, "layout details block ", false},
        WalkCase{"other_outcomes_run_the_dialog_again", {true}, 1, {7, 2}, {}, {-1, 0},
                 "layout details details block block ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawBaseMap, SimpleAndStandardPlaceTheScaleBarAndTitleBlockOfTheirStyle)
{
    const auto& rect = *Page().GetPageRect();
    for (int style : {0, 1}) {
        steps.calls.clear();
        steps.layouts = {true};
        steps.style = style;
        steps.details = {2};
        steps.titles = {0};
        steps.blocks = {0};
        ASSERT_EQ(zr::document::DrawBaseMap(Target(), steps).end, CommandEnd::Done);

        auto* bar = Item<zr::items::CMapScaleBar>(zr::model::kKeyScaleBar);
        ASSERT_NE(bar, nullptr);
        // With DataExtend 0.5, in_Right 1.5 and in_Bottom 2.0, X is xmax - 2.5 in both styles,
        // while Y is ymax + 0.2 for style 0 and ymax - 3.3 for style 1.
        const double rise = style == 0 ? 2.3 : 5.8;
        EXPECT_DOUBLE_EQ(bar->X, 0.5 + rect.xmax + 1.5 - 4.5) << style;
        EXPECT_DOUBLE_EQ(bar->Y, 0.5 + rect.ymax + 2.0 - rise) << style;
        EXPECT_EQ(bar->UnitText, QStringLiteral("m"));
        EXPECT_DOUBLE_EQ(bar->GroundDistance, 1000.0) << "1:100000 in metres per page centimetre";
        auto* block = Item<zr::items::CMapLabel>(zr::model::kKeyMapLabel);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->Style, style);
    }
}

TEST_F(DrawBaseMap, FinishingPlacesEverySurroundItemFromTheChoices)
{
    // The scripted dialogs enter no text, so map name and company must be in the settings file
    // before the command runs.
    zr::WritePrivateProfileString(QStringLiteral("MAP_LABEL"), QStringLiteral("MapName"), QStringLiteral("Ore Hill"),
                                  settings);
    zr::WritePrivateProfileString(QStringLiteral("MAP_LABEL"), QStringLiteral("Company"), QStringLiteral("Survey Co"),
                                  settings);
    steps.layouts = {true};
    steps.style = 1;
    steps.details = {2};
    steps.blocks = {0};
    ASSERT_EQ(zr::document::DrawBaseMap(Target(), steps).end, CommandEnd::Done);

    EXPECT_DOUBLE_EQ(Page().GetTemplate()->frameSize, 0.6);
    auto* frame = Item<zr::items::CMapSurround>(zr::model::kKeyFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->GetFrameWidth(), 0.6);
    auto* mesh = Item<zr::items::CRefGridLine>(zr::model::kKeyMeshLines);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Param, steps.chosen.mesh);
    auto* arrow = Item<zr::items::CNorthArrow>(zr::model::kKeyNorthArrow);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->ArrowStyle, zr::items::CNorthArrow::kDiamond);
    // A declination of 10 degrees turns the arrow to 360 - 10 = 350 degrees, about 6.109 radians.
    EXPECT_FLOAT_EQ(arrow->Angle, static_cast<float>(350.0 / 180.0 * std::numbers::pi));
    auto* title = Item<zr::items::CMapTitle>(zr::model::kKeyTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Title, QStringLiteral("Ore Hill"));
    auto* block = Item<zr::items::CMapLabel>(zr::model::kKeyMapLabel);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Info.company, QStringLiteral("Survey Co"));
    EXPECT_EQ(block->Info.mapName, QStringLiteral("Ore Hill"));
}

// The title dialog finishes here, but the settings file has no MapName. The name decides whether
// the title group is placed, while the title block is placed regardless.
TEST_F(DrawBaseMap, WithoutMapNameNoTitleIsPlaced)
{
    steps.layouts = {true};
    steps.details = {2};
    steps.titles = {0};
    ASSERT_EQ(zr::document::DrawBaseMap(Target(), steps).end, CommandEnd::Done);
    EXPECT_EQ(Page().FindGroup(zr::model::kKeyTitle), nullptr);
    EXPECT_NE(Page().FindGroup(zr::model::kKeyMapLabel), nullptr);
}

TEST_F(DrawBaseMap, RunningTwiceReplacesTheSurroundGroups)
{
    // Without a map name the title group would be missing, and the count below would be 6 instead
    // of 7.
    zr::WritePrivateProfileString(QStringLiteral("MAP_LABEL"), QStringLiteral("MapName"), QStringLiteral("Ore Hill"),
                                  settings);
    const QStringList keys{zr::model::kKeyFrame,      zr::model::kKeyMeshLines, zr::model::kKeyScaleBar,
                           zr::model::kKeyNorthArrow, zr::model::kKeyTitle,     zr::model::kKeyMapLabel};
    std::vector<const zr::model::CBaseGroup*> first;
    int count = 0;
    for (int run = 0; run < 2; ++run) {
        steps.layouts = {true};
        // Style 0 and then 1, so the title block's final style shows which run it came from.
        steps.style = run;
        steps.details = {2};
        steps.titles = {0};
        steps.blocks = {0};
        ASSERT_EQ(zr::document::DrawBaseMap(Target(), steps).end, CommandEnd::Done);
        if (run == 0) {
            count = Page().GetGroupCount();
            for (const QString& key : keys)
                first.push_back(Page().FindGroup(key));
        }
    }
    EXPECT_EQ(count, 7) << "six surround groups and the survey layer";
    EXPECT_EQ(Page().GetGroupCount(), count);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ASSERT_NE(Page().FindGroup(keys[i]), nullptr) << keys[i].toStdString();
        EXPECT_EQ(Page().FindGroup(keys[i])->name, keys[i]);
    }
    EXPECT_NE(Page().FindGroup(QStringLiteral("Survey")), nullptr);
    EXPECT_EQ(Item<zr::items::CMapLabel>(zr::model::kKeyMapLabel)->Style, 1) << "the second run's style";
}

TEST_F(DrawBaseMap, OutcomesForAnotherStepAreIgnored)
{
    // Dialogs opened without waiting feed their results in from their
    // finished slots: a late result of a step already left changes nothing.
    using State = BaseMapWizard::State;
    // Driven directly through its handlers, without dialogs, to deliver outcomes in an order the
    // normal walk does not produce.
    BaseMapWizard wizard(Page());
    wizard.OnTitle(zr::document::kTitleFinish);
    wizard.OnDetails(zr::document::kDetailsNext);
    EXPECT_EQ(wizard.GetState(), State::Layout);
    wizard.OnLayout(true, steps.layout, 1);
    EXPECT_EQ(wizard.GetState(), State::Details);
    // In the Layout state this cancel would end the wizard; in Details it must change neither the
    // state nor the style chosen before.
    wizard.OnLayout(false, steps.layout, 0);
    EXPECT_EQ(wizard.GetState(), State::Details);
    EXPECT_EQ(wizard.Setup().style, 1);
    wizard.OnDetails(zr::document::kDetailsNext);
    EXPECT_EQ(wizard.GetState(), State::TitleBlock);
    // OnTitle also takes the outcome of the title block dialog, so the same call that was ignored
    // at the start finishes the wizard from this state.
    wizard.OnTitle(zr::document::kTitleFinish);
    EXPECT_TRUE(wizard.IsOver());
    EXPECT_EQ(wizard.GetState(), State::Finished);
    EXPECT_EQ(Page().GetGroupCount(), 1) << "the wizard itself places nothing";
}

TEST_F(DrawBaseMap, DetailsStartFromThePagesMeshLines)
{
    // Placed before the wizard is built, since its setup is read straight after construction with
    // no step in between.
    auto mesh = std::make_unique<zr::items::CRefGridLine>();
    mesh->Param.PlaneSpacing = 2500.0;
    mesh->Param.LonLatColor = 7;
    Page().AddGroupToView(zr::model::kKeyMeshLines, std::move(mesh), true);
    BaseMapWizard fromPage(Page());
    EXPECT_DOUBLE_EQ(fromPage.Setup().details.mesh.PlaneSpacing, 2500.0);
    EXPECT_EQ(fromPage.Setup().details.mesh.LonLatColor, 7);
    EXPECT_EQ(fromPage.Setup().layout.name, QStringLiteral("start"));

    // With no mesh lines group to read, the details fall back to a default MeshLineParam.
    zr::model::ZrBasemap bare;
    EXPECT_EQ(BaseMapWizard(bare).Setup().details.mesh, zr::items::MeshLineParam());
}

} // namespace basemap_wizard_tests
