// The map and a database window in step: a click on a survey line's sample
// moves the spreadsheet to its row, and a row selected in the spreadsheet
// moves the map's marker to that sample.
#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridLogic.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"
#include "map/items/CLinePathPlot.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "tests/map/view/MapTestPage.h"

#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

namespace map_linkage_tests {

using namespace zr;
using zr::model::D2DBox;
using zr::model::D2DPoint;

class MapLinkage : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        InstallMapWindows(*frame);
    }

    // A database whose line 0 has 200 points and its rows on a master
    // channel starting at point 100 with a step of 2.
    CChildFrame* OpenMasterDatabase()
    {
        const QString path = QFileInfo(folder + QStringLiteral("lines.zdb")).absoluteFilePath();
        {
            auto db = zrdbtest::MakeSample(path, {2, 200});
            ZrLine* line = db->GetLine(0);
            line->ChangeFiducial(2, line->GetLineFidStart() + 100, 2);
            line->SetLineMasterSample(2);
            EXPECT_TRUE(db->SaveFile());
        }
        return Open(path);
    }

    // A map whose line-path layer has one path of line 0 through samples
    // 108, 110, 112 along y = 10; shown at 10 pixels per map unit with map
    // (0, 0) at device (50, 250).
    CChildFrameMap* OpenLinkedMap(const QString& databaseName)
    {
        auto page = test::MakeTestPage(model::D2DBox(0, 40, 0, 30), model::D2DBox(0, 40, 0, 30), 1);
        auto layer = std::make_unique<items::CLinePathPlot>();
        layer->name = QStringLiteral("Lines");
        layer->SetViewName(QStringLiteral("Data"));
        auto curve = std::make_unique<model::D2CurveFeature>();
        auto part = std::make_unique<model::D2Polyline>();
        for (double x : {10.0, 12.0, 14.0})
            part->AddPoint(x, 10.0);
        curve->parts.push_back(std::move(part));
        layer->AddCurve(std::move(curve));
        layer->PathLineIndices = {0};
        layer->PathVertexSamples = {{108, 110, 112}};
        layer->DatabaseName = databaseName;
        page->AddGroup(std::move(layer));
        auto doc = std::make_unique<CMapDoc>();
        doc->OnNewDocument();
        doc->SetBasemap(std::move(page));
        CChildFrameMap* map = CChildFrameMap::Create(*frame, std::move(doc), kMapFrameMap);
        EXPECT_NE(map, nullptr);
        if (!map)
            return nullptr;
        CDlgMapView* view = map->GetMapView();
        view->OnInitialUpdate();
        EXPECT_TRUE(view->WaitForIdle(10000));
        model::MapDrawContext* dc = map->GetMapDoc()->GetBasemap()->GetDrawContext();
        dc->SetPixelsPerCm(10, 10);
        dc->SetZoom(1.0);
        dc->GetDeviceOrigin() = QPoint(50, -50);
        return map;
    }

    static QPoint At(double x, double y)
    {
        return QPoint(50 + int(std::lround(x * 10)), 250 - int(std::lround(y * 10)));
    }
};

TEST_F(MapLinkage, ClickedSampleSelectsItsRowAndASelectedRowMovesTheMarker)
{
    CChildFrame* database = OpenMasterDatabase();
    ASSERT_NE(database, nullptr);
    ZrDataBase* db = database->GetDataBase();
    ASSERT_NE(db, nullptr);
    const zr::grid::RowMapping rows = zr::grid::MappingForLine(*db->GetLine(0));
    ASSERT_EQ(rows.relativeStart, 100);
    ASSERT_EQ(rows.increment, 2);
    // The spreadsheet shows the other line, so the click must bring line 0.
    database->GridView()->RefreshLineView(1, true);
    ZoralGrid* grid = database->GridView()->GetGrid();

    CChildFrameMap* map = OpenLinkedMap(db->GetDbName());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(frame->ActiveChildFrame(), map);
    CDlgMapView* view = map->GetMapView();
    ASSERT_TRUE(view->OnCommand(33122));
    // Entering linkage showed the database and came back to the map.
    EXPECT_EQ(frame->ActiveChildFrame(), map);

    QTest::mouseClick(view->Viewport(), Qt::LeftButton, {}, At(12.2, 10.3));
    EXPECT_EQ(db->GetIndex(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 5); // point 110 = 100 + 5 * 2
    EXPECT_EQ(view->MarkerPoint().x, 12.0);
    EXPECT_EQ(view->MarkerPoint().y, 10.0);

    // A click on nothing leaves the spreadsheet and the marker alone.
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, {}, At(30, 25));
    EXPECT_EQ(grid->currentIndex().row(), 5);
    EXPECT_EQ(view->MarkerPoint().x, 12.0);

    // The other way: a row selected in the active database window marks
    // its sample's X and Y on the map behind it.
    frame->ActivateChildFrame(database);
    ASSERT_EQ(frame->ActiveChildFrame(), database);
    grid->selectionModel()->setCurrentIndex(grid->model()->index(7, 0), QItemSelectionModel::ClearAndSelect);
    const int point = rows.PointOf(7);
    ASSERT_EQ(point, 114);
    EXPECT_EQ(view->MarkerPoint().x, zrdbtest::SampleValue(0, 0, point));
    EXPECT_EQ(view->MarkerPoint().y, zrdbtest::SampleValue(0, 1, point));
}

} // namespace map_linkage_tests
