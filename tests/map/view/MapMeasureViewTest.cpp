// Measuring and linkage on a map view driven by mouse and key events: the
// read-outs, Undo, Cancel, Complete, the measuring menu items, and a click
// on a survey line's sample.
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include "map/items/CLinePathPlot.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace zr {
// Reaches the measuring items of the right-button menu.
struct MapMeasureTestPeer {
    static MapMenu MeasureItems(CDlgMapView& v, const MapMenu& navigation)
    {
        MapMenu menu = navigation;
        v.AddPointCollectContextMenu(menu);
        return menu;
    }
};
} // namespace zr

namespace map_measure_tests {

using namespace zr;
using zr::model::D2DBox;
using zr::model::D2DPoint;

// Map (0..40, 0..30) on a page of the same size in centimetres, drawn at 10
// pixels per map unit with map (0, 0) at device (50, 250): map points on a
// tenth of a unit are exact device pixels.
struct MeasureHarness {
    std::unique_ptr<CMapDoc> doc;
    std::unique_ptr<CDlgMapView> view;
    QWidget* port() const { return view->Viewport(); }
};

QPoint At(double x, double y) { return QPoint(50 + int(std::lround(x * 10)), 250 - int(std::lround(y * 10))); }

std::unique_ptr<MeasureHarness> MakeMeasureView(std::unique_ptr<model::CBaseGroup> layer = nullptr)
{
    auto page = test::MakeTestPage(model::D2DBox(0, 40, 0, 30), model::D2DBox(0, 40, 0, 30), 1);
    if (layer) {
        layer->SetViewName(QStringLiteral("Data"));
        page->AddGroup(std::move(layer));
    }
    auto h = std::make_unique<MeasureHarness>();
    h->doc = std::make_unique<CMapDoc>();
    h->doc->OnNewDocument();
    h->doc->SetBasemap(std::move(page));
    h->view = std::make_unique<CDlgMapView>();
    h->view->SetDocument(h->doc.get());
    h->view->resize(420, 320);
    h->view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(h->view.get()));
    h->view->OnInitialUpdate();
    EXPECT_TRUE(h->view->WaitForIdle(10000));
    model::MapDrawContext* dc = h->doc->GetBasemap()->GetDrawContext();
    dc->SetPixelsPerCm(10, 10);
    dc->SetZoom(1.0);
    dc->GetDeviceOrigin() = QPoint(50, -50);
    const D2DPoint m = dc->DeviceToMap(At(3, 4));
    EXPECT_DOUBLE_EQ(m.x, 3.0);
    EXPECT_DOUBLE_EQ(m.y, 4.0);
    return h;
}

class MapMeasureView : public ::testing::Test {
protected:
    void SetUp() override { ZrUiScript::SetScripted(true); }
    void TearDown() override { ZrUiScript::SetScripted(false); }
};

QString Last(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }

std::vector<int> Ids(const MapMenu& menu)
{
    std::vector<int> ids;
    for (const MapMenuItem& item : menu)
        ids.push_back(item.id);
    return ids;
}

TEST_F(MapMeasureView, DistanceShowsLengthsAndUndoCancelComplete)
{
    auto h = MakeMeasureView();
    CDlgMapView& v = *h->view;
    QSignalSpy texts(&v, &CDlgMapView::measureTextChanged);
    const MapMenu navigation{MapMenuItem{32997, QStringLiteral("Pan")}};
    ASSERT_TRUE(v.OnCommand(33159));
    EXPECT_EQ(v.MeasureMode(), MapMeasureMode::Distance);
    // Before any point the menu offers no Undo.
    EXPECT_EQ(Ids(MapMeasureTestPeer::MeasureItems(v, navigation)), (std::vector<int>{0x12000, 0, 32997, 0, 0x12001}));

    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(0, 0));
    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(3, 4));
    EXPECT_EQ(Last(texts), QStringLiteral("Length:5.000000"));
    QTest::mouseMove(h->port(), At(3, 8));
    EXPECT_EQ(Last(texts), QStringLiteral("Length:9.000000"));
    ASSERT_NE(v.MeasuredLine(), nullptr);
    EXPECT_EQ(v.MeasuredLine()->Points().size(), 2u);
    EXPECT_EQ(Ids(MapMeasureTestPeer::MeasureItems(v, navigation)),
              (std::vector<int>{0x12000, 0x12002, 0, 32997, 0, 0x12001}));

    // The measured line is drawn over the page.
    const QImage shot = h->port()->grab().toImage();
    const QPoint middle = (At(0, 0) + At(3, 4)) / 2;
    EXPECT_EQ(shot.pixelColor(middle * shot.devicePixelRatio()), QColor(0x32, 0x32, 0x32));

    // Undo, as the menu sends it (low 16 bits), takes back (3, 4).
    ASSERT_TRUE(v.OnCommand(0x12002 & 0xFFFF));
    EXPECT_EQ(v.MeasuredLine()->Points().size(), 1u);
    QTest::mouseMove(h->port(), At(0, 2));
    EXPECT_EQ(Last(texts), QStringLiteral("Length:2.000000"));

    // Cancel drops the line and ends measuring.
    ASSERT_TRUE(v.OnCommand(0x12001));
    EXPECT_EQ(v.MeasuredLine(), nullptr);
    EXPECT_EQ(v.MeasureMode(), MapMeasureMode::None);

    // Complete without a line does nothing; with one it shows the length.
    ASSERT_TRUE(v.OnCommand(33159));
    ASSERT_TRUE(v.OnCommand(0x12000));
    EXPECT_EQ(v.MeasureMode(), MapMeasureMode::Distance);
    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(1, 1));
    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(1, 7));
    QTest::mouseMove(h->port(), At(20, 20));
    ASSERT_TRUE(v.OnCommand(0x12000));
    EXPECT_EQ(Last(texts), QStringLiteral("Length:6.000000"));
    EXPECT_EQ(v.MeasuredLine(), nullptr);
    EXPECT_EQ(v.MeasureMode(), MapMeasureMode::None);
    // Measuring never rendered the page or touched the document.
    EXPECT_FALSE(h->doc->IsModified());
}

TEST_F(MapMeasureView, AngleFollowsThePointerAndTheThirdClickCompletes)
{
    auto h = MakeMeasureView();
    CDlgMapView& v = *h->view;
    QSignalSpy texts(&v, &CDlgMapView::measureTextChanged);
    ASSERT_TRUE(v.OnCommand(33160));
    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(10, 10)); // vertex
    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(10, 20)); // first ray: north
    QTest::mouseMove(h->port(), At(20, 10));
    EXPECT_EQ(Last(texts), QStringLiteral("Degree\uFF1A90.000000"));
    QTest::mouseMove(h->port(), At(0, 10));
    EXPECT_EQ(Last(texts), QStringLiteral("Degree\uFF1A270.000000"));
    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(0, 10));
    EXPECT_EQ(Last(texts), QStringLiteral("Degree\uFF1A270.000000"));
    EXPECT_EQ(v.MeasuredLine(), nullptr);
    EXPECT_EQ(v.MeasureMode(), MapMeasureMode::None);

    // Esc ends a measurement half done.
    ASSERT_TRUE(v.OnCommand(33160));
    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(10, 10));
    QTest::keyClick(h->port(), Qt::Key_Escape);
    EXPECT_EQ(v.MeasuredLine(), nullptr);
    EXPECT_EQ(v.MeasureMode(), MapMeasureMode::None);
}

// A line-path layer with one path along y = 10 whose vertices are database
// samples 108, 110, 112 and a far one, 130, of line 0.
std::unique_ptr<items::CLinePathPlot> OnePathLayer()
{
    auto layer = std::make_unique<items::CLinePathPlot>();
    layer->name = QStringLiteral("Lines");
    auto curve = std::make_unique<model::D2CurveFeature>();
    auto part = std::make_unique<model::D2Polyline>();
    for (double x : {10.0, 12.0, 14.0, 40.0})
        part->AddPoint(x, 10.0);
    curve->parts.push_back(std::move(part));
    layer->AddCurve(std::move(curve));
    layer->PathLineIndices = {0};
    layer->PathStartPoints = {108};
    layer->PathVertexSamples = {{108, 110, 112, 130}};
    return layer;
}

TEST_F(MapMeasureView, LinkageClickMarksTheNearestSampleAndAMissChangesNothing)
{
    auto h = MakeMeasureView(OnePathLayer());
    CDlgMapView& v = *h->view;
    auto* layer = dynamic_cast<items::CLinePathPlot*>(h->doc->GetBasemap()->FindGroup(QStringLiteral("Lines")));
    ASSERT_NE(layer, nullptr);
    ZrCommandState state;
    ASSERT_TRUE(v.OnUpdateCommand(33122, state));
    EXPECT_TRUE(state.enabled);
    ASSERT_TRUE(v.OnCommand(33122));
    EXPECT_EQ(v.SelectMode(), MapSelectMode::Linkage);
    state = {};
    ASSERT_TRUE(v.OnUpdateCommand(33122, state));
    EXPECT_TRUE(state.checked);
    // Its settings dialog is installed from above the view; the view has no
    // handler of its own.
    state = {};
    EXPECT_FALSE(v.OnUpdateCommand(33275, state));

    QTest::mouseClick(h->port(), Qt::LeftButton, {}, At(12.3, 10.5));
    EXPECT_DOUBLE_EQ(v.MarkerPoint().x, 12.0);
    EXPECT_DOUBLE_EQ(v.MarkerPoint().y, 10.0);
    EXPECT_EQ(layer->PickedPointIndex, 110);

    // Nothing within reach: inside the path's box but far from its vertices,
    // and away from it altogether.
    for (const QPoint miss : {At(27, 10), At(30, 25)}) {
        QTest::mouseClick(h->port(), Qt::LeftButton, {}, miss);
        EXPECT_DOUBLE_EQ(v.MarkerPoint().x, 12.0);
        EXPECT_DOUBLE_EQ(v.MarkerPoint().y, 10.0);
        EXPECT_EQ(layer->PickedPointIndex, 110);
    }

    // Dragging along the path follows its samples.
    QTest::mousePress(h->port(), Qt::LeftButton, {}, At(12, 10));
    QTest::mouseMove(h->port(), At(14.2, 9.5));
    QTest::mouseRelease(h->port(), Qt::LeftButton, {}, At(14.2, 9.5));
    EXPECT_DOUBLE_EQ(v.MarkerPoint().x, 14.0);
    EXPECT_EQ(layer->PickedPointIndex, 112);
}

} // namespace map_measure_tests
