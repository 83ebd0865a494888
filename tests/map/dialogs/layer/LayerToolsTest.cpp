// Move Layer, Layer Data Conversion and the polygon area on a map window.
#include <gtest/gtest.h>

#include "map/dialogs/layer/LayerTools.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h" // after gtest, which it uses

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>
#include <vector>

namespace layer_tool_tests {

using zr::model::CBaseGroup;
using zr::model::D2Polyline;

// Runs the layer tools against a real map window whose page holds two layers, Survey and Other,
// each with one curve, point, polygon and label. A test acts through a dialog, a free function or
// a frame command, then flattens the layer's coordinates into a plain vector and compares it with
// one taken beforehand. The page's undo history is the second witness: its count shows whether an
// action was recorded, and undoing must bring the old numbers back. The polygon area test needs no
// window and builds its own page.
std::unique_ptr<D2Polyline> Ring(const std::vector<std::pair<double, double>>& xy)
{
    auto ring = std::make_unique<D2Polyline>();
    for (auto [x, y] : xy)
        ring->AddPoint(x, y);
    return ring;
}

// Lists four corners without repeating the first, so the edge back to the start is implied. The
// two corner orders cover the same square but give signed areas of opposite sign, which the area
// test relies on.
std::unique_ptr<zr::model::D2PolygonFeature> Square(double x0, double y0, double side, bool clockwise)
{
    auto p = std::make_unique<zr::model::D2PolygonFeature>();
    if (clockwise)
        p->rings.push_back(Ring({{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}}));
    else
        p->rings.push_back(Ring({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}));
    return p;
}

// A layer of every feature kind, its coordinates near (x, y).
std::unique_ptr<CBaseGroup> MixedLayer(const QString& name, double x, double y)
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = name;
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    curve->parts.push_back(Ring({{x, y}, {x + 1000, y + 2000}}));
    // The group takes ownership here, so the feature has to be filled in completely before it is
    // moved.
    g->AddCurve(std::move(curve));
    auto point = std::make_unique<zr::model::D2PointFeature>();
    point->SetPoint(x + 10, y + 20);
    g->AddPoint(std::move(point));
    g->AddPolygon(Square(x, y, 500, false));
    auto label = std::make_unique<zr::model::D2AnnoteFeature>();
    // The label sits off the other features' corners, so its coordinates cannot be mistaken for
    // theirs when the vectors are compared.
    label->x = x - 30;
    label->y = y + 40;
    g->AddAnnote(std::move(label));
    return g;
}

// Flattens a layer in a fixed order: curves, points, polygon rings, labels. For a MixedLayer that
// is 2 + 1 + 4 + 1 positions, or 16 numbers: the curve fills indices 0 to 3, the point 4 and 5,
// the polygon 6 to 13 and the label 14 and 15. Tests index into the result, so changing the order
// breaks them.
std::vector<double> Coordinates(const CBaseGroup& g)
{
    std::vector<double> out;
    const auto line = [&](const D2Polyline& l) {
        for (int i = 0; i < l.GetCount(); ++i)
            out.insert(out.end(), {l.GetPoint(i)->x, l.GetPoint(i)->y});
    };
    for (int i = 0; i < g.GetCurveCount(); ++i)
        for (auto& part : g.GetCurve(i)->parts)
            line(*part);
    for (int i = 0; i < g.GetPointCount(); ++i)
        out.insert(out.end(), {g.GetPoint(i)->x, g.GetPoint(i)->y});
    for (int i = 0; i < g.GetPolygonCount(); ++i)
        for (auto& ring : g.GetPolygon(i)->rings)
            line(*ring);
    for (int i = 0; i < g.GetAnnoteCount(); ++i)
        out.insert(out.end(), {g.GetAnnote(i)->x, g.GetAnnote(i)->y});
    return out;
}

const QString kUtm33 = QStringLiteral("+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs");

// Keeps raw pointers to the window, its document and its page. The document and the page are moved
// into their new owners during SetUp, so both are fetched back from the window afterwards.
class LayerTools : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        auto doc = std::make_unique<zr::CMapDoc>();
        auto page = std::make_unique<zr::model::ZrBasemap>();
        page->AddGroupToView(QStringLiteral("Survey"), MixedLayer(QStringLiteral("Survey"), 500000, 4000000), true);
        page->AddGroupToView(QStringLiteral("Other"), MixedLayer(QStringLiteral("Other"), 0, 0), true);
        doc->SetBasemap(std::move(page));
        window = zr::CChildFrameMap::Create(*frame, std::move(doc), zr::kMapFrameMap);
        // A fatal failure here skips the test body, so no test runs with a null window, but
        // TearDown still runs.
        ASSERT_NE(window, nullptr);
        doc_ = window->GetMapDoc();
        map = doc_->GetBasemap();
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        // A runner set by a test captures that test's locals by reference, and they are gone by
        // now, so it must not stay installed for the next test.
        zr::ZrModalDialog::SetRunner({});
        FrameTest::TearDown();
        CBaseGroup::WaitForClearing();
    }
    // Lets the event loop run before each wait for idle, because a repaint still in the queue has
    // not started a render to wait for. Five rounds also catch a render that an earlier one sets
    // off.
    static int SettledRenders(zr::CDlgMapView* view)
    {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            view->WaitForIdle(2000);
        }
        return view->RenderCount();
    }
    // Looks the layer up by name on each call, so a test sees the group that is on the page now,
    // even if a conversion has put another object there.
    CBaseGroup* Layer(const char* name) const { return map->FindGroup(QString::fromLatin1(name)); }

    zr::CChildFrameMap* window = nullptr;
    zr::CMapDoc* doc_ = nullptr;
    zr::model::ZrBasemap* map = nullptr;
};

TEST_F(LayerTools, MoveAndUndoReturnTheLayerThatWasMoved)
{
    zr::layer::CDlgMoveViewGroup dlg(window->GetMapView());
    map->SetCurrentGroup(QStringLiteral("Survey"), -1);
    const std::vector<double> start = Coordinates(*Layer("Survey"));
    const std::vector<double> other = Coordinates(*Layer("Other"));
    // History is checked as a difference from this count, so records made while the page was set
    // up do not matter.
    const int records = map->GetHistory()->GetCount();

    // Types the offsets as text, as a user would, so the parsing in OnMove is tested along with
    // the move.
    const auto move = [&](const char* dx, const char* dy) {
        dlg.XEdit()->setText(QString::fromLatin1(dx));
        dlg.YEdit()->setText(QString::fromLatin1(dy));
        return dlg.OnMove();
    };
    // An offset of 5e-8 is too small to count as a move: it is refused and leaves no entry in the
    // dialog's own history.
    EXPECT_FALSE(move("0.00000005", "0"));
    EXPECT_EQ(dlg.HistoryCount(), 0);
    EXPECT_FALSE(move("east", "0")) << "not a number";
    ASSERT_TRUE(move("10", "5"));
    ASSERT_TRUE(move("1", "1"));
    // Indices 4 and 5 are the point feature. The two moves add up: x goes from 500010 to 500021
    // and y from 4000020 to 4000026.
    EXPECT_DOUBLE_EQ(Layer("Survey")->GetPoint(0)->x, start[4] + 11);
    EXPECT_DOUBLE_EQ(Layer("Survey")->GetPoint(0)->y, start[5] + 6);
    EXPECT_EQ(map->GetHistory()->GetCount(), records + 2) << "each move is on the page's undo history";

    // Another layer current by now: Undo still moves back the moved one.
    map->SetCurrentGroup(QStringLiteral("Other"), -1);
    EXPECT_TRUE(dlg.OnUndo());
    EXPECT_TRUE(dlg.OnUndo());
    // The dialog's own history held two moves, so the third undo finds nothing and says so.
    EXPECT_FALSE(dlg.OnUndo());
    // Compared without a tolerance: undoing has to restore the very same doubles.
    EXPECT_EQ(Coordinates(*Layer("Survey")), start);
    EXPECT_EQ(Coordinates(*Layer("Other")), other);
    // Undoing every move does not clear the document's modified mark.
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(LayerTools, ConversionRoundTripsAndIsUndoneFromThePage)
{
    using zr::layer::ConvertDirection;
    using zr::layer::ConvertResult;
    const std::vector<double> start = Coordinates(*Layer("Survey"));
    auto out = zr::layer::ConvertLayerCoordinates(*doc_, QStringLiteral("Survey"), kUtm33, ConvertDirection::XYToLonLat);
    ASSERT_EQ(out.result, ConvertResult::Converted) << out.message.toStdString();
    // x = 500000 lies on the zone's central meridian.
    EXPECT_NEAR(Layer("Survey")->GetCurve(0)->parts[0]->GetPoint(0)->x, 15.0, 1e-9);
    // The expected latitude is rounded to two decimals, so the tolerance is 0.01 degree, roughly a
    // kilometre on the ground.
    EXPECT_NEAR(Layer("Survey")->GetCurve(0)->parts[0]->GetPoint(0)->y, 36.14, 0.01);
    zr::model::D2DBox extent;
    Layer("Survey")->GetDataExtent(&extent);
    EXPECT_GT(extent.xmin, 14.0) << "extents measured again";
    // This is the bound that catches a stale extent: in metres the curve reaches x = 501000, far
    // above 16, while the lower bound would pass with metres too.
    EXPECT_LT(extent.xmax, 16.0);

    out = zr::layer::ConvertLayerCoordinates(*doc_, QStringLiteral("Survey"), kUtm33, ConvertDirection::LonLatToXY);
    ASSERT_EQ(out.result, ConvertResult::Converted);
    const std::vector<double> back = Coordinates(*Layer("Survey"));
    ASSERT_EQ(back.size(), start.size());
    // Going to degrees and back costs some rounding. The system is in metres, so 1e-3 allows one
    // millimetre.
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], start[i], 1e-3) << i;

    // Each conversion is one record: the first undo returns to degrees, the second to the starting
    // metres. The exact comparison below would not accept the rounding left by a conversion back.
    map->GetHistory()->Undo();
    map->GetHistory()->Undo();
    EXPECT_EQ(Coordinates(*Layer("Survey")), start);
}

TEST_F(LayerTools, ConversionRefusesGeographicAndFailingPairsChangeNothing)
{
    using zr::layer::ConvertDirection;
    using zr::layer::ConvertResult;
    const int records = map->GetHistory()->GetCount();
    for (const char* text : {"+proj=longlat +datum=WGS84 +no_defs", ""}) {
        auto out = zr::layer::ConvertLayerCoordinates(*doc_, QStringLiteral("Survey"), QString::fromLatin1(text),
                                                      ConvertDirection::XYToLonLat);
        EXPECT_EQ(out.result, ConvertResult::NotProjected) << text;
        EXPECT_EQ(out.message, QStringLiteral("Projection method parameters are not set"));
    }
    // Two points the library cannot take.
    auto bad = std::make_unique<zr::model::D2PointFeature>();
    // One pair is far beyond any projected coordinate and the label's is not a number. They sit in
    // different feature kinds, so the count of 2 shows that failures are added up across the
    // layer.
    bad->SetPoint(1e300, 0);
    Layer("Survey")->AddPoint(std::move(bad));
    auto bad2 = std::make_unique<zr::model::D2AnnoteFeature>();
    bad2->x = std::numeric_limits<double>::quiet_NaN();
    Layer("Survey")->AddAnnote(std::move(bad2));
    const CBaseGroup* before = Layer("Survey");
    const std::vector<double> start = Coordinates(*before);
    auto out = zr::layer::ConvertLayerCoordinates(*doc_, QStringLiteral("Survey"), kUtm33, ConvertDirection::XYToLonLat);
    EXPECT_EQ(out.result, ConvertResult::Failed);
    EXPECT_EQ(out.failedPairs, 2);
    EXPECT_TRUE(out.message.contains(QStringLiteral("2 ")));
    EXPECT_EQ(Layer("Survey"), before) << "the original layer is back on the page";
    // Only the first value is compared. The label's NaN is in both vectors and NaN never equals
    // itself, so comparing whole vectors would fail even on an unchanged layer.
    EXPECT_EQ(Coordinates(*Layer("Survey"))[0], start[0]);
    EXPECT_EQ(map->GetHistory()->GetCount(), records);
    // A refused conversion must not look like one that was done and then undone, so there is
    // nothing to redo either.
    EXPECT_FALSE(map->GetHistory()->CanRedo());
}

TEST_F(LayerTools, ConversionDialogRunsTheChosenMethodAndClosesOnlyOnSuccess)
{
    zr::layer::CDlgGroupDataProjTrans dlg(doc_);
    ASSERT_EQ(dlg.LayerList()->count(), 2);
    EXPECT_EQ(dlg.LayerList()->itemText(0).section('/', 0, 0), QStringLiteral("Data"));
    dlg.LayerList()->setCurrentText(QStringLiteral("Data/Survey"));
    dlg.SetSystem(QStringLiteral("Geographic"), QStringLiteral("+proj=longlat +datum=WGS84"));
    dlg.accept();
    // accept() keeps the dialog open when the chosen system is geographic, so the same dialog can
    // be corrected and accepted below.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.SetSystem(QStringLiteral("UTM 33"), kUtm33);
    // Method 0 converts projected coordinates to longitude and latitude, as the 15 degrees at the
    // end show.
    dlg.MethodList()->setCurrentIndex(0);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_NEAR(Layer("Survey")->GetPolygon(0)->rings[0]->GetPoint(0)->x, 15.0, 1e-9);
}

TEST_F(LayerTools, ConversionRemembersItsChoicesOnlyAfterSuccess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("map.ini"));
    const QString section = QStringLiteral("GroupDataProjTrans");
    {
        // The settings have to be on disk before the dialog is given the file, since the checks
        // follow directly after SetSettingsFile.
        zr::ZrIniFile file(ini);
        file.SetString(section, QStringLiteral("GroupSelect"), QStringLiteral("1"));
        file.SetString(section, QStringLiteral("TransformMode"), QStringLiteral("7")); // out of range: ignored
        file.SetString(section, QStringLiteral("ProjName"), QStringLiteral("UTM 33"));
        file.SetString(section, QStringLiteral("ProjParam"), kUtm33);
        ASSERT_TRUE(file.Save());
    }
    zr::layer::CDlgGroupDataProjTrans dlg(doc_);
    dlg.SetSettingsFile(ini, dir.path());
    EXPECT_EQ(dlg.LayerList()->currentIndex(), 1);
    EXPECT_EQ(dlg.MethodList()->currentIndex(), 0);
    EXPECT_EQ(dlg.SystemName(), QStringLiteral("UTM 33"));
    EXPECT_EQ(dlg.SystemText(), kUtm33);

    dlg.LayerList()->setCurrentText(QStringLiteral("Survey/Survey"));
    dlg.SetSystem(QStringLiteral("Geographic"), QStringLiteral("+proj=longlat +datum=WGS84"));
    dlg.accept();
    // Reads the file afresh, so the check sees what is on disk and not what the dialog holds.
    EXPECT_EQ(zr::ZrIniFile(ini).GetString(section, QStringLiteral("ProjName")), QStringLiteral("UTM 33"))
        << "a refused conversion writes nothing";
    dlg.SetSystem(QStringLiteral("UTM 33 north"), kUtm33);
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const zr::ZrIniFile written(ini);
    EXPECT_EQ(written.GetString(section, QStringLiteral("GroupSelect")), QString::number(dlg.LayerList()->currentIndex()));
    EXPECT_EQ(written.GetString(section, QStringLiteral("TransformMode")), QStringLiteral("0"));
    EXPECT_EQ(written.GetString(section, QStringLiteral("ProjName")), QStringLiteral("UTM 33 north"));
}

TEST_F(LayerTools, CommandsAnswerForTheMapInFrontAndMoveArrivesByItsMenuId)
{
    zr::layer::InstallLayerCommands(*frame);
    zr::ZrCommandState state;
    for (int id : {zr::layer::kCmdMoveLayer, zr::layer::kCmdLayerDataConversion, zr::layer::kCmdPolygonArea}) {
        // The state is reset for each command, so an enabled flag left by the previous one cannot
        // pass for this one's answer.
        state = {};
        EXPECT_TRUE(frame->OnUpdateCommand(id, state) && state.enabled) << id;
    }
    map->SetCurrentGroup(QStringLiteral("Other"), -1);
    const double x = Layer("Other")->GetPoint(0)->x;
    const int renders = SettledRenders(window->GetMapView());
    int runs = 0;
    // Stands in for running the dialog modally. The cast is to a reference, so it throws if the
    // command opens some other dialog.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<zr::layer::CDlgMoveViewGroup&>(d);
        dlg.XEdit()->setText(QStringLiteral("3"));
        EXPECT_TRUE(dlg.OnMove());
        ++runs;
        return int(QDialog::Accepted);
    });
    // The context menu's 90113 comes along the command chain as its low bits.
    EXPECT_TRUE(frame->OnCommand(90113 & 0xFFFF));
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(Layer("Other")->GetPoint(0)->x, x + 3);
    // Both counts are taken after the view has settled, so the difference is exactly what the move
    // caused.
    EXPECT_EQ(SettledRenders(window->GetMapView()), renders + 1) << "one move, one render";
}

TEST(PolygonArea, SumsAbsoluteAreasOfTheNamedLayer)
{
    zr::model::ZrBasemap page;
    auto one = std::make_unique<CBaseGroup>();
    one->name = QStringLiteral("One");
    one->AddPolygon(Square(0, 0, 10, false));
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    // Closed up, this curve would enclose 5000. The expected 100 for the layer shows that only
    // polygons are summed.
    curve->parts.push_back(Ring({{0, 0}, {100, 0}, {100, 100}}));
    one->AddCurve(std::move(curve));
    auto two = std::make_unique<CBaseGroup>();
    two->name = QStringLiteral("Two");
    two->AddPolygon(Square(0, 0, 10, false));
    // Wound the other way, so signed areas would cancel to 0. Summing absolute values gives 100 +
    // 100 = 200.
    two->AddPolygon(Square(50, 50, 10, true));
    auto slash = std::make_unique<CBaseGroup>();
    slash->name = QStringLiteral("a/b");
    slash->AddPolygon(Square(0, 0, 10, false));
    page.AddGroupToView(QStringLiteral("One"), std::move(one), true);
    page.AddGroupToView(QStringLiteral("Two"), std::move(two), true);
    page.AddGroupToView(QStringLiteral("a/b"), std::move(slash), true);

    struct Case {
        const char* entry;
        const char* message;
    } cases[] = {{"Data/One", "The area of <One> is 100.000000"},
                 {"Data/Two", "The area of <Two> is 200.000000"},
                 {"Data/a/b", "The area of <b> is 0.000000"},
                 {"Data/Gone", "The area of <Gone> is 0.000000"}};
    for (const Case& c : cases) {
        const QString entry = QString::fromLatin1(c.entry);
        const double area = zr::layer::PolygonAreaOfEntry(page, entry);
        EXPECT_EQ(zr::layer::PolygonAreaMessage(zr::layer::LayerNameOfEntry(entry), area), QString::fromLatin1(c.message));
    }
    zr::ZrUiScript::SetScripted(true);
    zr::layer::CDlgCalcAreaOfClosedPolygon dlg(&page);
    dlg.LayerList()->setCurrentText(QStringLiteral("Data/Two"));
    EXPECT_EQ(dlg.OnOK(), QStringLiteral("The area of <Two> is 200.000000"));
    zr::ZrUiScript::SetScripted(false);
}

} // namespace layer_tool_tests
