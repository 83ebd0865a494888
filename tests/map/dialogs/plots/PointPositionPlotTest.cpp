// Point Position Symbol Drawing: the symbol and edge tables, the size range,
// the mask rule, the conversion of a geographic database onto a projected
// map (and of nothing else), the rebuild of the same layer, a cancelled
// rebuild and the question before a layer of another kind is replaced.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/CDlgLocationPlot.h"
#include "map/dialogs/plots/PointPositionLayer.h"
#include "map/items/CPosting.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::D2PointFeature;

namespace {

// Zone 50 has its central meridian at 117 degrees east, so the longitudes 117 to 118.25 used below
// lie well inside it and convert without edge effects.
constexpr const char* kPointUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
constexpr const char* kPointLonLat = "+proj=longlat +datum=WGS84 +no_defs";

// The name under which OnOK files the layer for this survey with the default column, "Value". A
// test that chooses another column cannot find its layer under this name.
const QString kPointLayer = QStringLiteral("Point Position Symbol_Survey_Value");

// Shares one temporary folder, one survey database and one map page among all the dialogs a test
// opens. A second dialog therefore meets the layer, undo history and settings that the first one
// left.
class PointPositionPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scripting must be on before the first dialog runs, because the tests queue answers to
        // message boxes and read back the texts shown instead of having someone click.
        zr::ZrUiScript::SetScripted(true);
        surveytest::SetUpPage(page);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        // TearDown runs before the fixture's members are destroyed, so waiting here lets the
        // clearing of groups finish while the page and the database still exist.
        CBaseGroup::WaitForClearing();
    }
    // A dialog on `page` and `survey`, opened as the command opens it.
    std::unique_ptr<CDlgLocationPlot> Dialog()
    {
        // Resets the database index each time, so a dialog reopened later in a test starts from
        // the same position as the first.
        survey.db.SetIndex(0);
        auto dlg = std::make_unique<CDlgLocationPlot>();
        dlg->SetDatabase(&survey.db);
        dlg->SetPage(&page);
        // All dialogs of one test use the same map.ini, which is how a later dialog can show what
        // an earlier one stored. The database, page and settings file are all set before
        // Initialize fills the controls.
        dlg->SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
        dlg->Initialize();
        return dlg;
    }
    // The points of the layer, in order.
    std::vector<std::pair<double, double>> Points(const QString& name = kPointLayer)
    {
        // An absent layer gives an empty list, the same as a layer without points, so tests that
        // care about the difference also check the group itself or the number of points.
        std::vector<std::pair<double, double>> out;
        if (CBaseGroup* g = page.FindGroup(name))
            for (int i = 0; i < g->GetPointCount(); ++i)
                out.emplace_back(g->GetPoint(i)->x, g->GetPoint(i)->y);
        return out;
    }

    // The order of these members matters: survey is built from dir.path(), so dir has to be
    // constructed before it, and it is destroyed after it.
    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    zr::model::ZrBasemap page;
};

} // namespace

TEST_F(PointPositionPlot, SymbolShapesAndEdgeWeightsGiveTheirCodesAndRatios)
{
    // The three lists are X, Y and Value, row by row, so the second row is the point (2, 4) with
    // the value 6.
    survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    auto dlg = Dialog();
    ASSERT_EQ(dlg->SymbolList()->count(), 15);
    EXPECT_EQ(dlg->SymbolList()->itemText(0), zr::PointSymbolNames().front());
    EXPECT_EQ(dlg->ColumnList()->currentText(), QStringLiteral("Value"));
    // Ratios by position in the edge list. The first entry equals the fourth, 0.1, and from the
    // second entry on they rise in steps of 0.025.
    const float ratios[] = {0.1f, 0.05f, 0.075f, 0.1f, 0.125f, 0.15f};
    ASSERT_EQ(dlg->EdgeList()->count(), 6);
    for (int symbol = 0; symbol < 15; ++symbol) {
        // Pairs the 15 symbols with the 6 edges in one pass: symbol 7 gets edge 1 and so expects
        // 0.05, and each edge is met at least twice.
        const int edge = symbol % 6;
        dlg->SymbolList()->setCurrentIndex(symbol);
        dlg->EdgeList()->setCurrentIndex(edge);
        dlg->SizeEdit()->setText(QStringLiteral("3.5"));
        dlg->SetSymbolColor(0x00FF00);
        dlg->SetFillColor(0x123456);
        ASSERT_TRUE(dlg->OnOK()) << symbol;
        // Looked up again in each round, because every OK rebuilds the layer and a pointer from
        // the round before may no longer be valid.
        CBaseGroup* g = page.FindGroup(kPointLayer);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->GetPointCount(), 2);
        const D2PointFeature* p = g->GetPoint(1);
        // Codes are negative and count from one: list index 0 gives -1 and index 14 gives -15.
        EXPECT_EQ(p->symbolCode, -(symbol + 1));
        EXPECT_FLOAT_EQ(p->lineWidthRatio, ratios[edge]) << edge;
        EXPECT_FLOAT_EQ(p->size, 3.5f);
        // The line and fill colours differ, so swapping the two would be noticed.
        EXPECT_EQ(p->lineColor, 0x00FF00);
        EXPECT_EQ(p->fillColor, 0x123456);
        EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(2.0, 4.0));
    }
}

TEST_F(PointPositionPlot, SizesOutsideTheRangeAreRefusedAndChangeNothing)
{
    survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    // Both ends of the range are accepted. The refused numbers lie just outside it, below zero, or
    // are no number at all.
    const struct {
        const char* size;
        bool accepted;
    } cases[] = {{"0.0001", true}, {"100", true}, {"0.00009", false}, {"100.5", false}, {"-1", false}, {"abc", false}};
    for (const auto& c : cases) {
        // Drops the messages of the previous case, so the text looked for below can only come from
        // this one.
        zr::ZrUiScript::ClearRecords();
        auto dlg = Dialog();
        dlg->SizeEdit()->setText(QString::fromLatin1(c.size));
        // Counted just before OK, since the accepted cases have already put a layer on the page. A
        // refusal must keep that count, not bring it to zero.
        const int groups = page.GetGroupCount();
        EXPECT_EQ(dlg->OnOK(), c.accepted) << c.size;
        if (c.accepted)
            continue;
        EXPECT_EQ(page.GetGroupCount(), groups) << c.size;
        if (QString::fromLatin1(c.size).toDouble() > 0.0)
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QStringLiteral(
                "The symbol size setting is incorrect, please enter a number between 0.0001 and 100.0!")))
                << c.size;
    }
}

TEST_F(PointPositionPlot, MaskDrawsZeroesAndLeavesOutEmptyValues)
{
    const double N = surveytest::N;
    // N marks a missing number. Row 2 has X and Y but no value, row 4 has no Y and row 5 has no X,
    // so the last two can never be drawn, whatever the mask.
    const int e = survey.AddLine(QStringLiteral("10"), {1, 2, 3, 4, N}, {1, 2, 3, N, 5}, {0, N, 7, 8, 9});
    ZrLine* line = survey.db.GetLine(e);
    // Of the three rows with both coordinates, only the first has text that is not blank. "a" and
    // "b" sit on the rows without a full position, so they add no point.
    ASSERT_TRUE(line->GetChannel(survey.note)->SetChannelTexts(
        {QStringLiteral("0"), QStringLiteral("  "), QString(), QStringLiteral("a"), QStringLiteral("b")}));

    zr::plots::PointPositionParam param;
    const struct {
        int mask;
        std::vector<std::pair<double, double>> drawn;
    } cases[] = {
        {survey.value, {{1, 1}, {3, 3}}}, // 0 is a value, null is not
        {survey.note, {{1, 1}}},          // blank and empty texts are no value
        {-1, {{1, 1}, {2, 2}, {3, 3}}},   // without a mask every point with X and Y
        {99, {{1, 1}, {2, 2}, {3, 3}}},   // a column the line does not have: no mask
    };
    for (const auto& c : cases) {
        param.maskChannel = c.mask;
        CBaseGroup group;
        zr::plots::PointBuildCounts counts;
        // Called without a dialog, so the mask can take numbers that no list would offer, such as
        // -1 and 99.
        ASSERT_EQ(zr::plots::BuildPointPositionGroup(survey.db, page, param, group, &counts),
                  zr::plots::PointBuildResult::Built);
        std::vector<std::pair<double, double>> drawn;
        for (int i = 0; i < group.GetPointCount(); ++i)
            drawn.emplace_back(group.GetPoint(i)->x, group.GetPoint(i)->y);
        EXPECT_EQ(drawn, c.drawn) << c.mask;
        EXPECT_EQ(counts.drawn, static_cast<std::int64_t>(c.drawn.size()));
        // Rows dropped for a missing coordinate or an empty mask value do not count as
        // unconverted; that count is kept for points whose conversion fails.
        EXPECT_EQ(counts.unconverted, 0);
    }
}

TEST_F(PointPositionPlot, OnlyAGeographicDatabaseOnAProjectedMapIsConverted)
{
    survey.AddLine(QStringLiteral("10"), {117.0, 117.5, 118.25}, {30.0, 31.5, 32.0}, {1, 2, 3});
    // Where PROJ itself puts the points.
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, kPointLonLat, kPointUtm50, nullptr);
    ASSERT_NE(raw, nullptr);
    // Fixes the axis order to longitude, latitude in and easting, northing out. It returns a new
    // object, so raw is released separately and op is the one to use.
    PJ* op = proj_normalize_for_visualization(ctx, raw);
    proj_destroy(raw);
    ASSERT_NE(op, nullptr);
    std::vector<std::pair<double, double>> expected;
    // Only the first element is spelled as a pair, and the type of the whole list is deduced from
    // it.
    for (const auto& [lon, lat] : {std::pair{117.0, 30.0}, {117.5, 31.5}, {118.25, 32.0}}) {
        const PJ_COORD c = proj_trans(op, PJ_FWD, proj_coord(lon, lat, 0, 0));
        expected.emplace_back(c.xy.x, c.xy.y);
    }
    // The transformation belongs to the context, so it is destroyed first.
    proj_destroy(op);
    proj_context_destroy(ctx);

    const std::vector<std::pair<double, double>> asTheyAre = {{117.0, 30.0}, {117.5, 31.5}, {118.25, 32.0}};
    const struct {
        const char* db;
        const char* map;
        bool converted;
    } cases[] = {
        {kPointLonLat, kPointUtm50, true}, {kPointLonLat, kPointLonLat, false}, {kPointUtm50, kPointUtm50, false},
        {"", kPointUtm50, false},          {kPointLonLat, "", false},
    };
    zr::plots::PointPositionParam param;
    for (const auto& c : cases) {
        survey.db.SetProjParam(QString::fromLatin1(c.db));
        page.SetCoordinateSystem(QString(), QString::fromLatin1(c.map));
        CBaseGroup group;
        ASSERT_EQ(zr::plots::BuildPointPositionGroup(survey.db, page, param, group),
                  zr::plots::PointBuildResult::Built);
        ASSERT_EQ(group.GetPointCount(), 3);
        // The two outcomes cannot be confused: longitude 117 is the central meridian and becomes
        // an easting of 500000, while an unconverted point keeps x = 117.
        const auto& want = c.converted ? expected : asTheyAre;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(group.GetPoint(i)->x, want[size_t(i)].first, 1e-6) << c.db << " on " << c.map;
            EXPECT_NEAR(group.GetPoint(i)->y, want[size_t(i)].second, 1e-6) << c.db << " on " << c.map;
        }
    }
}

TEST_F(PointPositionPlot, PointsTheMapCannotTakeAreLeftOutAndCounted)
{
    const double N = surveytest::N;
    // A latitude past the pole does not convert; a missing one is no point.
    survey.AddLine(QStringLiteral("10"), {117.0, 117.5, 118.0, 118.5}, {30.0, 95.0, N, 31.0}, {1, 2, 3, 4});
    // Both coordinate systems have to be set before OnOK, because the build reads them from the
    // database and the page.
    survey.db.SetProjParam(QString::fromLatin1(kPointLonLat));
    page.SetCoordinateSystem(QString(), QString::fromLatin1(kPointUtm50));
    auto dlg = Dialog();
    ASSERT_TRUE(dlg->OnOK());
    // Of the four rows, 30 and 31 degrees convert and are drawn, 95 fails and is counted, and the
    // row without a latitude is in neither number.
    EXPECT_EQ(dlg->LastCounts().drawn, 2);
    EXPECT_EQ(dlg->LastCounts().unconverted, 1);
    for (const auto& [x, y] : Points()) {
        // PROJ reports a failed conversion as an infinite coordinate. These checks make sure that
        // no such value ends up in the layer.
        EXPECT_TRUE(std::isfinite(x) && std::fabs(x) < 1e7);
        EXPECT_TRUE(std::isfinite(y) && std::fabs(y) < 1e8);
    }
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(zr::mapdlg::UnconvertedPointsText(1)));
}

TEST_F(PointPositionPlot, OkTwiceGivesOneLayerAndOneUndoRecord)
{
    const int e = survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    const int before = page.GetHistory()->GetCount();
    ASSERT_TRUE(Dialog()->OnOK());
    // One row more than before and different numbers, so a layer that kept its old points or only
    // its old length would show.
    const double second[] = {7, 8, 9};
    survey.db.GetLine(e)->GetChannel(survey.x)->SetChannelData(second, 3);
    survey.db.GetLine(e)->GetChannel(survey.y)->SetChannelData(second, 3);
    survey.db.GetLine(e)->GetChannel(survey.value)->SetChannelData(second, 3);
    ASSERT_TRUE(Dialog()->OnOK());
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(Points(), (std::vector<std::pair<double, double>>{{7, 7}, {8, 8}, {9, 9}}));
    // Two accepted runs add one record between them: the rebuild of an existing layer does not add
    // its own.
    EXPECT_EQ(page.GetHistory()->GetCount(), before + 1);
}

TEST_F(PointPositionPlot, ACancelledRebuildLeavesTheEarlierLayerAsItWas)
{
    // Enough rows for the build to report progress several times, so it can be stopped midway. X
    // cycles through 0 to 199 and Y grows by one every 100 rows: row 250 is (50, 2).
    std::vector<double> xs(20000), ys(20000);
    for (size_t i = 0; i < xs.size(); ++i) {
        xs[i] = double(i % 200);
        ys[i] = double(i / 100);
    }
    const int e = survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    ASSERT_TRUE(Dialog()->OnOK());
    const auto earlier = Points();
    const int records = page.GetHistory()->GetCount();

    survey.db.GetLine(e)->GetChannel(survey.x)->SetChannelData(xs.data(), int(xs.size()));
    survey.db.GetLine(e)->GetChannel(survey.y)->SetChannelData(ys.data(), int(ys.size()));
    survey.db.GetLine(e)->GetChannel(survey.value)->SetChannelData(xs.data(), int(xs.size()));
    auto dlg = Dialog();
    dlg->SizeEdit()->setText(QStringLiteral("5"));
    {
        // Cancelled half way through the points.
        surveytest::CancellingSink cancel(4);
        EXPECT_FALSE(dlg->OnOK());
        // A refusal before the build began would also return false. The step count shows that the
        // build was under way when it was cancelled.
        EXPECT_GE(cancel.steps, 4);
    }
    EXPECT_EQ(Points(), earlier);
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(page.GetHistory()->GetCount(), records);
    // Nothing was remembered: a fresh dialog shows the first run's size.
    EXPECT_EQ(Dialog()->SizeEdit()->text(), QStringLiteral("2.0"));
}

TEST_F(PointPositionPlot, ALayerOfAnotherKindIsReplacedOnlyAfterYes)
{
    survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    // Puts a layer of another class under the very name the dialog is going to use.
    page.AddGroupToView(kPointLayer, std::make_unique<zr::items::CPosting>(), true);
    const int records = page.GetHistory()->GetCount();

    // The answer is queued first, because the question is asked inside OnOK.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    auto dlg = Dialog();
    EXPECT_FALSE(dlg->OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(kPointLayer));
    EXPECT_NE(dynamic_cast<zr::items::CPosting*>(page.FindGroup(kPointLayer)), nullptr);
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(page.GetHistory()->GetCount(), records);

    // The same dialog is used again, so a No must leave it ready for another OK.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(dlg->OnOK());
    // This cast also gives null when no layer is left at all, so the point count on the next line
    // is needed to show that the new layer took its place.
    EXPECT_EQ(dynamic_cast<zr::items::CPosting*>(page.FindGroup(kPointLayer)), nullptr);
    EXPECT_EQ(Points().size(), 2u);
}

TEST_F(PointPositionPlot, RemembersItsInputsAndOpensWithoutAChoiceItCannotShow)
{
    survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    auto dlg = Dialog();
    // The channel number serves directly as the list index, so the column list has to keep the
    // order of the channels.
    dlg->ColumnList()->setCurrentIndex(survey.note);
    dlg->SymbolList()->setCurrentIndex(14);
    // The leading blank is deliberate: the size comes back as "1.25", without it.
    dlg->SizeEdit()->setText(QStringLiteral(" 1.25"));
    dlg->EdgeList()->setCurrentIndex(5);
    dlg->SetSymbolColor(0x0000FF);
    // No fill is a setting of its own and must survive being stored and read like any other
    // colour.
    dlg->SetFillColor(zr::kNoColor);
    ASSERT_TRUE(dlg->OnOK());

    auto again = Dialog();
    EXPECT_EQ(again->ColumnList()->currentIndex(), survey.note);
    EXPECT_EQ(again->SymbolList()->currentIndex(), 14);
    EXPECT_EQ(again->SizeEdit()->text(), QStringLiteral("1.25"));
    EXPECT_EQ(again->EdgeList()->currentIndex(), 5);
    EXPECT_EQ(again->SymbolColor(), 0x0000FFu);
    EXPECT_EQ(again->FillColor(), zr::kNoColor);

    // A database with X and Y only: no column to choose, OK refused.
    ZrDataBase bare;
    mapdlgtest::MakeXYOnlyDatabase(bare, dir.filePath(QStringLiteral("Bare.zdb")));
    CDlgLocationPlot first;
    // No settings file is given here, so the missing choice comes from the database alone.
    first.SetDatabase(&bare);
    first.SetPage(&page);
    first.Initialize();
    EXPECT_EQ(first.ColumnList()->currentIndex(), -1);
    EXPECT_FALSE(first.OnOK());
    // A remembered column index the list does not have: no choice either.
    CDlgLocationPlot remembered;
    remembered.SetDatabase(&bare);
    remembered.SetPage(&page);
    // This is the map.ini in which the accepted dialog above stored the note column, an index that
    // the list of the bare database does not reach.
    remembered.SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
    remembered.Initialize();
    EXPECT_EQ(remembered.ColumnList()->currentIndex(), -1);
}
