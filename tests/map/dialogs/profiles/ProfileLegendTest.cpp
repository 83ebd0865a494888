// "Stacked Profile Map Legend": the glyphs, ticks and labels in page
// centimetres, the fields the chosen layer fills, the checks on OK, the
// rebuild of the same legend and the commands on a main frame (the legend
// offered only for a page with a stacked profile layer, its place picked on
// the map).
#include "map/dialogs/profiles/CDlgProfileLegend.h"
#include "map/dialogs/profiles/CDlgProfilePlot.h"
#include "map/dialogs/profiles/StackedProfileCommands.h"
#include "map/dialogs/profiles/StackedProfileLayers.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CProfilePlot.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The dialog of the command test gives its profile layer this same name, so both fixtures can look
// it up with one constant.
const QString kLegendProfile = QStringLiteral("Stacked Profile Map_Survey");
// The legend's name is "Legend_" followed by the full name of its layer, which is how a second run
// finds the legend it has to rebuild.
const QString kLegendName = QStringLiteral("Legend_Stacked Profile Map_Survey");

// What the tests compare of one label. The position is in page centimetres.
struct LegendLabel {
    QString text;
    double x, y;
    int anchor;
    double size;
};

// Keeps the order in which the legend holds its labels. The expected tables and the lookups by
// index, such as 2 and 4 for tick labels, depend on that order.
std::vector<LegendLabel> LegendLabels(const zr::model::CBaseGroup& legend)
{
    std::vector<LegendLabel> out;
    for (int i = 0; i < legend.GetAnnoteCount(); ++i) {
        const zr::model::D2AnnoteFeature* a = legend.GetAnnote(i);
        out.push_back({a->GetText(), a->x, a->y, a->anchor, a->size});
    }
    return out;
}

// A stacked profile layer whose scale reads 50 value units per page
// centimetre on `page`, baseline 100.
void AddProfileLayer(zr::model::ZrBasemap& page, const QString& name = kLegendProfile)
{
    auto plot = std::make_unique<zr::items::CProfilePlot>();
    // The layer stores its scale per map unit, so 50 per centimetre is divided by the map units in
    // one centimetre of this page. The page must already have its final extent, or the dialog
    // would not read back 50.
    plot->Param.ProfileScale = 50.0 / zr::profiles::MapUnitsPerPageCm(page);
    plot->Param.ProfileBase = 100.0;
    // Different fills, so that the test can tell the positive glyph from the negative one.
    plot->Param.PositiveFillColor = 0x0000FF;
    plot->Param.NegativeFillColor = 0xFF0000;
    page.AddGroupToView(name, std::move(plot), true);
}

// A prepared page and a private settings folder for each test, with messages recorded instead of
// shown.
class ProfileLegend : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        surveytest::SetUpPage(page);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        zr::model::CBaseGroup::WaitForClearing();
    }
    // Makes a dialog ready for input. Called twice in one test, it gives a second dialog that
    // finds the inputs the first one saved.
    std::unique_ptr<CDlgProfileLegend> Dialog()
    {
        auto dlg = std::make_unique<CDlgProfileLegend>();
        dlg->SetPage(&page);
        // The settings file lies in the fixture's folder, so remembered inputs last from one
        // dialog to the next but never from one test to another.
        dlg->SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
        dlg->Initialize();
        // Drops whatever was recorded so far, which lets a test compare the message list with
        // exactly what its own OK produced.
        zr::ZrUiScript::ClearRecords();
        return dlg;
    }

    QTemporaryDir dir;
    zr::model::ZrBasemap page;
};

} // namespace

// Works through the legend for X 5, Y 10, a peak of 1 cm, 50 units per centimetre and baseline
// 100. The peak label is 100 + 50 = 150 and the trough label 100 - 50 = 50.
TEST_F(ProfileLegend, GlyphsTicksAndLabelsStandForTheLayersScaleAndBaseline)
{
    AddProfileLayer(page);
    // Refers into the layer on the page, so the layer must stay there while the cases run.
    const auto& param = dynamic_cast<zr::items::CProfilePlot*>(page.FindGroup(kLegendProfile))->Param;
    const QString face = zr::IsEnglish() ? QStringLiteral("boldface") : QStringLiteral("Arial");
    // The same legend with one decimal and with none. Each row holds text, x, y, anchor and size;
    // only the texts differ between the two cases, so the decimals must not move anything.
    const struct {
        int decimals;
        std::vector<LegendLabel> labels;
    } cases[] = {
        {1,
         {{QStringLiteral("150.0"), 5.5, 9.0, 4, 2.5},
          {QStringLiteral("50.0"), 6.5, 11.0, 0, 2.5},
          {QStringLiteral("1.0cm"), 4.9, 9.0, 2, 2.5},
          {QStringLiteral("0"), 4.9, 10.0, 2, 2.5},
          {QStringLiteral("1.0cm"), 4.9, 11.0, 2, 2.5},
          {QString::fromUtf8("Base\uFF1A100.0"), 7.0, 10.0, 6, 2.5},
          {QStringLiteral("Magnetics"), 6.0, 11.3, 0, 3.5}}},
        {0,
         {{QStringLiteral("150"), 5.5, 9.0, 4, 2.5},
          {QStringLiteral("50"), 6.5, 11.0, 0, 2.5},
          {QStringLiteral("1cm"), 4.9, 9.0, 2, 2.5},
          {QStringLiteral("0"), 4.9, 10.0, 2, 2.5},
          {QStringLiteral("1cm"), 4.9, 11.0, 2, 2.5},
          {QString::fromUtf8("Base\uFF1A100"), 7.0, 10.0, 6, 2.5},
          {QStringLiteral("Magnetics"), 6.0, 11.3, 0, 3.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimals);
        zr::items::CProfileLegend legend;
        zr::profiles::ProfileLegendInput in;
        in.x = 5.0;
        in.y = 10.0;
        in.peak = 1.0;
        in.base = 100.0;
        in.fontSize = 2.5;
        in.decimals = c.decimals;
        in.title = QStringLiteral("Magnetics");
        zr::profiles::BuildProfileLegend(legend, param, *page.GetDrawContext(), in, &page);
        // The legend carries the same parameters as the layer it explains.
        EXPECT_EQ(legend.Param, param);
        EXPECT_TRUE(legend.movable);
        const std::vector<LegendLabel> labels = LegendLabels(legend);
        // Stops the test on a wrong count, since the loop below indexes both lists together.
        ASSERT_EQ(labels.size(), c.labels.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, c.labels[i].text) << i;
            EXPECT_NEAR(labels[i].x, c.labels[i].x, 1e-12) << i;
            EXPECT_NEAR(labels[i].y, c.labels[i].y, 1e-12) << i;
            EXPECT_EQ(labels[i].anchor, c.labels[i].anchor) << i;
            EXPECT_DOUBLE_EQ(labels[i].size, c.labels[i].size) << i;
            // Without this flag the centimetre positions would not be page positions.
            EXPECT_TRUE(legend.GetAnnote(int(i))->pageUnits);
        }
        // The tick labels are Arial whatever the language; the others follow it.
        EXPECT_EQ(legend.GetAnnote(2)->GetFaceName(), QStringLiteral("Arial"));
        EXPECT_EQ(legend.GetAnnote(4)->GetFaceName(), QStringLiteral("Arial"));
        EXPECT_EQ(legend.GetAnnote(0)->GetFaceName(), face);

        // Positive glyph up from (5, 10) to (6, 10), negative down to (7, 10).
        ASSERT_EQ(legend.GetPolygonCount(), 2);
        // Upward is toward smaller y here: the positive glyph spans y 9 to 10 and the negative one
        // 10 to 11. Each is 1 cm wide, which puts their labels at x 5.5 and 6.5.
        const zr::model::D2PolygonFeature* up = legend.GetPolygon(0);
        const zr::model::D2PolygonFeature* down = legend.GetPolygon(1);
        EXPECT_EQ(up->fillColor, 0x0000FF);
        EXPECT_EQ(down->fillColor, 0xFF0000);
        const zr::model::D2DBox upBox = up->GetPart(0)->GetBoundRect();
        const zr::model::D2DBox downBox = down->GetPart(0)->GetBoundRect();
        EXPECT_NEAR(upBox.xmin, 5.0, 1e-9);
        EXPECT_NEAR(upBox.xmax, 6.0, 1e-9);
        // The tip may miss the full height by up to 0.05 cm, while the ends on the baseline have
        // to be exact.
        EXPECT_NEAR(upBox.ymin, 9.0, 0.05);
        EXPECT_NEAR(upBox.ymax, 10.0, 1e-9);
        EXPECT_NEAR(downBox.xmin, 6.0, 1e-9);
        EXPECT_NEAR(downBox.xmax, 7.0, 1e-9);
        EXPECT_NEAR(downBox.ymax, 11.0, 0.05);
        // The scale and its three ticks.
        ASSERT_EQ(legend.GetCurveCount(), 4);
        const zr::model::D2DBox scale = legend.GetCurve(0)->GetPart(0)->GetBoundRect();
        // The scale line runs 0.15 cm past the outer ticks at 9 and 11 on both sides.
        EXPECT_NEAR(scale.ymin, 8.85, 1e-12);
        EXPECT_NEAR(scale.ymax, 11.15, 1e-12);
        // Curve 0 is the scale line, so the ticks are curves 1 to 3 at y 9, 10 and 11. Each
        // reaches 0.1 cm to the left of the line, to x 4.9, where its label stands.
        for (int t = 1; t <= 3; ++t) {
            const zr::model::D2DBox tick = legend.GetCurve(t)->GetPart(0)->GetBoundRect();
            EXPECT_NEAR(tick.xmin, 4.9, 1e-12);
            EXPECT_NEAR(tick.xmax, 5.0, 1e-12);
            EXPECT_NEAR(tick.ymin, 8.0 + t, 1e-12);
        }
    }
}

// Goes through one dialog from defaults to refusals to a built legend, then through a second
// dialog that moves it. The page also holds a plain group, which must not appear in the list of
// two layers.
TEST_F(ProfileLegend, TheChosenLayerFillsScaleAndBaselineAndOkBuildsOneLegend)
{
    AddProfileLayer(page, QStringLiteral("Stacked Profile Map_Other"));
    AddProfileLayer(page);
    page.AddGroupToView(QStringLiteral("Plain"), std::make_unique<zr::model::CBaseGroup>(), true);
    auto dlg = Dialog();
    ASSERT_EQ(dlg->LayerList()->count(), 2);
    EXPECT_EQ(dlg->PeakList()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(dlg->FontSizeEdit()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg->DecimalsEdit()->text(), QStringLiteral("1"));
    // Chosen by name, so the test does not depend on the order of the list.
    dlg->LayerList()->setCurrentIndex(dlg->LayerList()->findText(kLegendProfile));
    // The stored scale times the map units per centimetre gives back the 50 that went in, written
    // with six decimals.
    EXPECT_EQ(dlg->ScaleEdit()->text(), QStringLiteral("50.000000"));
    EXPECT_EQ(dlg->BaseEdit()->text(), QStringLiteral("100.000000"));

    // Without a position: told, then refused by the input check.
    EXPECT_FALSE(dlg->OnOK());
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QStringLiteral("Please locate and select X, Y coordinates"));
    EXPECT_EQ(page.FindGroup(kLegendName), nullptr);

    // Negative decimals are refused.
    dlg->XEdit()->setText(QStringLiteral("5"));
    dlg->YEdit()->setText(QStringLiteral("10"));
    dlg->DecimalsEdit()->setText(QStringLiteral("-1"));
    // The earlier refusal left messages behind; without clearing them the exact comparison below
    // would fail.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("The number of decimal places must be an integer greater than or equal to 0!")});

    dlg->DecimalsEdit()->setText(QStringLiteral("1"));
    // Counted just before the accepted OK, so the refusals above are not part of the difference.
    const int records = page.GetHistory()->GetCount();
    ASSERT_TRUE(dlg->OnOK());
    auto* legend = dynamic_cast<zr::items::CProfileLegend*>(page.FindGroup(kLegendName));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->GetAnnote(0)->GetText(), QStringLiteral("150.0"));
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);

    // The remembered inputs come back; OK again with another X leaves one
    // legend, where the second run put it.
    auto again = Dialog();
    EXPECT_EQ(again->LayerList()->currentText(), kLegendProfile);
    EXPECT_EQ(again->XEdit()->text(), QStringLiteral("5"));
    again->XEdit()->setText(QStringLiteral("8"));
    // Counted with the first legend in place, so an equal number afterwards means no second one
    // was added.
    const int groups = page.GetGroupCount();
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(page.GetGroupCount(), groups);
    // The same object is still on the page: the second run refills the legend instead of swapping
    // it for a new one.
    EXPECT_EQ(page.FindGroup(kLegendName), legend);
    // The peak label stands half a centimetre right of X, so 8 gives 8.5.
    EXPECT_DOUBLE_EQ(legend->GetAnnote(0)->x, 8.5);
    // Still one record in total, as refilling the legend adds none of its own.
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
}

TEST_F(ProfileLegend, APageWithoutStackedProfilesOffersNoLayer)
{
    page.AddGroupToView(QStringLiteral("Plain"), std::make_unique<zr::model::CBaseGroup>(), true);
    auto dlg = Dialog();
    EXPECT_EQ(dlg->LayerList()->count(), 0);
    // Every other field gets a valid value, typed by hand because no layer fills scale and
    // baseline. The missing layer is then the only reason left to refuse.
    dlg->XEdit()->setText(QStringLiteral("5"));
    dlg->YEdit()->setText(QStringLiteral("10"));
    dlg->ScaleEdit()->setText(QStringLiteral("1"));
    dlg->BaseEdit()->setText(QStringLiteral("1"));
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Please select section layer!")});
    EXPECT_EQ(page.GetGroupCount(), 1);
}

namespace {

// Opens the survey and map windows on a main frame, so the dialogs are reached through their
// commands.
class StackedProfileCommands : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::InstallStackedProfileCommands(*frame);
        // The two lines have to be in the survey before its windows are opened below.
        survey.AddLine(QStringLiteral("100"), {10, 20, 30}, {10, 10, 10}, {1, 3, 1});
        survey.AddLine(QStringLiteral("200"), {10, 20, 30}, {40, 40, 40}, {2, 4, 2});
        // A fatal failure inside the helper only leaves the helper. The macro passes it on, so the
        // set-up stops there too.
        ASSERT_NO_FATAL_FAILURE(OpenSurveyWindows());
    }
};

} // namespace

// Follows a user's order: the legend command is off until the first dialog has put a profile layer
// on the page.
TEST_F(StackedProfileCommands, TheProfilesAndThenTheirLegendArePlacedFromTheMap)
{
    EXPECT_TRUE(Enabled(zr::kCmdStackedProfileMap));
    EXPECT_FALSE(Enabled(zr::kCmdStackedProfileLegend)) << "no stacked profile yet";

    auto* plot = dynamic_cast<CDlgProfilePlot*>(OpenByCommand(zr::kCmdStackedProfileMap));
    ASSERT_NE(plot, nullptr);
    plot->ScaleEdit()->setText(QStringLiteral("1"));
    plot->BaseEdit()->setText(QStringLiteral("2.5"));
    plot->accept();
    // Deletes objects waiting on deleteLater now, as no event loop is running to do it. The plot
    // pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(doc->GetBasemap()->FindGroup(kLegendProfile), nullptr);
    EXPECT_TRUE(doc->IsModified());

    frame->ActivateChildFrame(window);
    ASSERT_TRUE(Enabled(zr::kCmdStackedProfileLegend));
    // The first dialog already set the flag, so it is cleared to make the last check speak for the
    // legend alone.
    doc->SetModifiedFlag(false);
    // The guarded pointer turns null once the dialog is destroyed.
    QPointer<CDlgProfileLegend> legend = dynamic_cast<CDlgProfileLegend*>(OpenByCommand(zr::kCmdStackedProfileLegend));
    ASSERT_FALSE(legend.isNull());
    EXPECT_EQ(legend->LayerList()->currentText(), kLegendProfile);
    // The picked point, a map position, becomes the legend's page position.
    zr::CDlgMapView* view = window->GetMapView();
    ASSERT_NE(view, nullptr);
    const zr::model::D2DPoint onPage(4.0, 6.0);
    // Starts from a page position and converts it to the map, so the dialog's own conversion has
    // to lead back to 4 and 6.
    const zr::model::D2DPoint onMap = doc->GetBasemap()->GetDrawContext()->PageToMap(onPage);
    legend->OnPointPicked({onMap}, *view);
    EXPECT_NEAR(legend->XEdit()->text().toDouble(), 4.0, 1e-9);
    EXPECT_NEAR(legend->YEdit()->text().toDouble(), 6.0, 1e-9);
    // Everything after the decimal point is counted, so the picked position must be written with
    // 12 decimals.
    EXPECT_EQ(legend->XEdit()->text().section(QLatin1Char('.'), 1).size(), 12);
    // A typed X wins over the picked one.
    legend->XEdit()->setText(QStringLiteral("3"));
    legend->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* placed = dynamic_cast<zr::items::CProfileLegend*>(doc->GetBasemap()->FindGroup(kLegendName));
    ASSERT_NE(placed, nullptr);
    // The scale line stands at the legend's X, so 3 here shows that the typed value was used and
    // not the picked 4.
    EXPECT_DOUBLE_EQ(placed->GetCurve(0)->GetPart(0)->GetBoundRect().xmin, 3.0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(StackedProfileCommands, ClosingTheMapWindowRejectsEitherOpenDialog)
{
    for (int id : {zr::kCmdStackedProfileMap, zr::kCmdStackedProfileLegend}) {
        SCOPED_TRACE(id);
        // The round before ended with the map window closed, so the next one needs a new window.
        if (!window)
            ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        // Fetched anew in each round, because a reopened window brings its own document and page.
        zr::model::ZrBasemap* page = window->GetMapDoc()->GetBasemap();
        // The legend command needs a profile layer to be offered, so each round puts one on the
        // page first.
        AddProfileLayer(*page);
        frame->ActivateChildFrame(window);
        ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(OpenByCommand(id)));
    }
}
