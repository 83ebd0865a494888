// "Set Highlighted Parameters" on a map view: only in the map and database
// linkage mode with a linked line-path layer; the dialog starts on the
// layer's name and settings; OK writes the eight settings back (the weight
// read as an integer, a negative one as 1); Cancel changes nothing, even
// after a colour was chosen.
#include "tests/map/dialogs/MapDialogTestSupport.h"

#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/highlight/CDlgSnapHighlightParam.h"
#include "map/items/CLinePathPlot.h"
#include "map/view/CDlgMapView.h"
#include "platform/ui/ZrColorButton.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace {

using zr::highlight::CDlgSnapHighlightParam;
using zr::highlight::SnapHighlightParams;

// Drives the highlight settings dialog through the map view's own command handling. The fixture
// opens a map, adds one line-path layer and installs the command; Run then plays the user, handing
// the open dialog to a callback that must end it. What counts is the state of the layer
// afterwards, because the dialog works on a copy that reaches the layer only on OK. The weight
// parser and the defaults of a new layer are also checked without a dialog.
constexpr int kCmdHighlightParameters = 33275;
constexpr int kCmdLinkage = 33122;

TEST(HighlightWeight, TextReadAsItsLeadingInteger)
{
    struct Case {
        const char* text;
        int weight;
    };
    // Reading stops at the first character that is no digit, and text without a leading number
    // gives 0. Values too large for an int saturate instead of wrapping, so the long positive text
    // gives INT_MAX, and the long negative one is still negative and becomes 1. "-0" is zero, not
    // negative, and stays 0.
    const Case cases[] = {
        {"-3", 1}, {"0", 0}, {"abc", 0}, {"", 0}, {" 7", 7}, {"5px", 5}, {"+4", 4}, {"-0", 0},
        {"99999999999999999999", INT_MAX}, {"-99999999999999999999", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zr::highlight::ParseHighlightWeight(QString::fromLatin1(c.text)), c.weight) << c.text;
}

class HighlightCommand : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::SetLanguage(1);
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        auto lines = std::make_unique<zr::items::CLinePathPlot>();
        lines->SetViewName(zr::model::kViewData);
        // Ownership of the layer goes to the basemap here, so the test finds it again by name and
        // keeps a plain pointer.
        doc->GetBasemap()->AddGroupToView(QStringLiteral("Survey Lines"), std::move(lines), true);
        layer = dynamic_cast<zr::items::CLinePathPlot*>(doc->GetBasemap()->FindGroup(QStringLiteral("Survey Lines")));
        ASSERT_NE(layer, nullptr);
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
        zr::gridlayer::InstallHighlightCommands(*frame);
    }
    void TearDown() override
    {
        // The command is registered on the view class, not on one window, so it is taken out here
        // or it would still be there for later tests.
        zr::CDlgMapView::SetGridToolCommand(kCmdHighlightParameters, {});
        MapCommandTest::TearDown();
    }
    bool ViewEnabled()
    {
        zr::ZrCommandState state;
        // Enabled means both that the view knows the command and that it switches it on.
        return view->OnUpdateCommand(kCmdHighlightParameters, state) && state.enabled;
    }
    // Runs the command; `answer` sees the dialog and ends it.
    void Run(const std::function<void(CDlgSnapHighlightParam&)>& answer)
    {
        // The callback runs while the command is waiting for the dialog. The ASSERT leaves only
        // this lambda, so a dialog of another type is reported and never reaches `answer`.
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
            auto* dlg = qobject_cast<CDlgSnapHighlightParam*>(&d);
            ASSERT_NE(dlg, nullptr);
            answer(*dlg);
        });
        // The view reports the command as handled even when no dialog opens, which the linkage
        // test relies on.
        ASSERT_TRUE(view->OnCommand(kCmdHighlightParameters));
        // The runner refers to `answer`, which ends with this call, so it is cleared here.
        zr::ZrOpenDialog::SetRunner({});
    }

    zr::items::CLinePathPlot* layer = nullptr;
    zr::CDlgMapView* view = nullptr;
};

TEST_F(HighlightCommand, OnlyInLinkageWithALinkedLineLayer)
{
    EXPECT_FALSE(ViewEnabled());
    bool opened = false;
    Run([&](CDlgSnapHighlightParam& d) {
        opened = true;
        d.reject();
    });
    EXPECT_FALSE(opened) << "outside the linkage mode the command does nothing";

    ASSERT_TRUE(view->OnCommand(kCmdLinkage));
    ASSERT_EQ(view->SelectMode(), zr::MapSelectMode::Linkage);
    EXPECT_EQ(view->LinkLayer(), layer);
    EXPECT_TRUE(ViewEnabled());
    // The view's menu offers it there.
    bool listed = false;
    for (const zr::MapMenuItem& item : view->BuildContextMenu())
        listed = listed || (item.id == kCmdHighlightParameters && item.enabled);
    EXPECT_TRUE(listed);

    // Without its line layer the linkage has nothing to set.
    ASSERT_TRUE(doc->GetBasemap()->RemoveGroup(layer));
    // The removed layer must not be used through this pointer again.
    layer = nullptr;
    EXPECT_FALSE(ViewEnabled());
    Run([&](CDlgSnapHighlightParam& d) {
        opened = true;
        d.reject();
    });
    EXPECT_FALSE(opened);
}

TEST_F(HighlightCommand, OkWritesTheSettingsBackAndCancelKeepsThem)
{
    ASSERT_TRUE(view->OnCommand(kCmdLinkage));
    layer->HighlightWeight = 5;
    layer->ShowFiducial = 1;

    // The dialog starts on the layer; OK with the weight typed.
    struct Case {
        const char* typed;
        int stored;
    };
    // "12" comes last on purpose: the steps after the loop expect the layer to hold 12.
    const Case cases[] = {{"-3", 1}, {"0", 0}, {"abc", 0}, {"12", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Run([&](CDlgSnapHighlightParam& d) {
            EXPECT_EQ(d.LayerEdit()->text(), QStringLiteral("Survey Lines"));
            EXPECT_TRUE(d.LayerEdit()->isReadOnly());
            // Set on the layer before the loop and left alone by the callback, so it must survive
            // each OK.
            EXPECT_TRUE(d.FiducialBox()->isChecked());
            d.WeightEdit()->setText(QString::fromLatin1(c.typed));
            d.accept();
        });
        EXPECT_EQ(layer->HighlightWeight, c.stored);
    }

    // Every setting goes back on OK; a colour chosen counts only then.
    zr::ZrUiScript::PushColorAnswer(QColor(0, 128, 255));
    Run([&](CDlgSnapHighlightParam& d) {
        EXPECT_EQ(d.WeightEdit()->text(), QStringLiteral("12"));
        d.OnHighlightColor();
        // The colour is packed with red in the lowest byte: red 0, green 128 = 0x80 and blue 255 =
        // 0xFF give 0xFF8000. By the same layout the default 255 is pure red.
        EXPECT_EQ(d.ColorButton()->ShownColor(), 0xFF8000u);
        d.HighlightBox()->setChecked(false);
        d.LabelBox()->setChecked(false);
        d.DatabaseNameBox()->setChecked(true);
        d.LineNameBox()->setChecked(false);
        d.CoordinatesBox()->setChecked(false);
        d.FiducialBox()->setChecked(false);
        d.accept();
    });
    EXPECT_EQ(layer->HighlightColor, 0xFF8000);
    // The database name is the one flag left on, so storing it in another flag's place, or another
    // in its place, would change the list.
    const std::int32_t after[] = {layer->ShowHighlight, layer->ShowLabel, layer->ShowDatabaseName,
                                  layer->ShowLineName,  layer->ShowCoordinates, layer->ShowFiducial};
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(after), std::end(after)),
              (std::vector<std::int32_t>{0, 0, 1, 0, 0, 0}));

    // A copy of the values, taken before the cancelled dialog, so later changes to the layer
    // cannot alter it.
    const SnapHighlightParams before = SnapHighlightParams::From(*layer);
    zr::ZrUiScript::PushColorAnswer(QColor(Qt::green));
    Run([&](CDlgSnapHighlightParam& d) {
        d.OnHighlightColor();
        d.WeightEdit()->setText(QStringLiteral("-3"));
        d.HighlightBox()->setChecked(true);
        d.reject();
    });
    const SnapHighlightParams now = SnapHighlightParams::From(*layer);
    EXPECT_EQ(now.highlightColor, before.highlightColor);
    // 12 was stored by the last case of the loop; the "-3" typed here would have turned it into 1.
    EXPECT_EQ(now.highlightWeight, 12);
    EXPECT_FALSE(now.showHighlight);
}

TEST_F(HighlightCommand, ANewLayerStartsWithTheDefaults)
{
    const SnapHighlightParams p = SnapHighlightParams::From(zr::items::CLinePathPlot());
    // The parameters are copied out of a temporary layer, which is gone by the next line. Two
    // flags are compared with the defaults of the parameter struct, so layer and struct have to
    // change together.
    const SnapHighlightParams defaults;
    EXPECT_EQ(p.showHighlight, defaults.showHighlight);
    EXPECT_EQ(p.highlightColor, 255u);
    EXPECT_EQ(p.highlightWeight, 2);
    EXPECT_EQ(p.showLabel, defaults.showLabel);
    EXPECT_FALSE(p.showDatabaseName);
    EXPECT_TRUE(p.showLineName);
    EXPECT_TRUE(p.showCoordinates);
    EXPECT_FALSE(p.showFiducial);
}

} // namespace
