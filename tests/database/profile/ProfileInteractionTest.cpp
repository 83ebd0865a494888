// The profile pane and the spreadsheet beside it: rows selected in one show
// in the other, clicks and drags on curves select cells, and "Window Split"
// opens the next pane.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "app/commands/ZrCommandDispatcher.h"
#include "database/charts/CChartCtrl.h"
#include "database/profile/CDlgChartView.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrCommandTarget.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace profileinteractiontest {

using dbwindowtest::DatabaseWindowTest;

constexpr int kX = 0, kMag = 2, kEm1 = 4;

class ProfileInteractionTest : public DatabaseWindowTest {
protected:
    void OpenWithMag()
    {
        w = Open(MakeDatabase(QStringLiteral("a.zdb")));
        ASSERT_NE(w, nullptr);
        view = w->findChild<CDlgGridView*>(QStringLiteral("CDlgGridView"));
        ASSERT_NE(view, nullptr);
        grid = view->GetGrid();
        ASSERT_TRUE(Draw(kMag));
        pane = w->ProfilePane(1);
        pane->resize(600, 300);
        pane->Chart()->SetSmoothing(false);
    }
    bool Draw(int column)
    {
        grid->SetCurrentColumn(column);
        zr::ZrCommandState state;
        if (!view->OnUpdateCommand(zr::gridcmd::kDrawProfile, state) || !state.enabled)
            return false;
        return view->OnCommand(zr::gridcmd::kDrawProfile);
    }
    void SelectRows(int column, int top, int bottom)
    {
        QAbstractItemModel* m = grid->model();
        grid->selectionModel()->setCurrentIndex(m->index(top, column), QItemSelectionModel::NoUpdate);
        grid->selectionModel()->select(QItemSelection(m->index(top, column), m->index(bottom, column)),
                                       QItemSelectionModel::ClearAndSelect);
    }
    CChartSeries* SeriesNamed(const QString& name) const
    {
        for (int i = 0; i < pane->Chart()->GetSeriesCount(); ++i)
            if (pane->Chart()->GetSeries(i)->GetName() == name)
                return pane->Chart()->GetSeries(i);
        return nullptr;
    }
    std::pair<int, int> SelectedRows() const
    {
        int top = -1, bottom = -1;
        w->GridSelectedRows(top, bottom);
        return {top, bottom};
    }

    CChildFrame* w = nullptr;
    CDlgGridView* view = nullptr;
    ZoralGrid* grid = nullptr;
    CDlgChartView* pane = nullptr;
};

TEST_F(ProfileInteractionTest, SpreadsheetRowsShowAsABandAndTheMarkerFollowsTheMovedEnd)
{
    OpenWithMag();
    CChartSeries* mag = SeriesNamed(QStringLiteral("Mag"));
    ASSERT_NE(mag, nullptr);
    CChartCtrl* chart = pane->Chart();

    SelectRows(kMag, 10, 15);
    EXPECT_EQ(pane->MirroredRows(), std::make_pair(10, 15));
    EXPECT_DOUBLE_EQ(chart->SelectionStart(), mag->XToPixel(10));
    EXPECT_DOUBLE_EQ(chart->SelectionEnd(), mag->XToPixel(15));
    EXPECT_LT(chart->SelectionStart(), chart->SelectionEnd());

    // Extending downwards puts the marker on the new bottom row, upwards on
    // the new top row.
    SelectRows(kMag, 10, 17);
    EXPECT_DOUBLE_EQ(chart->MarkerX(), mag->PointToPixel(17).x());
    EXPECT_DOUBLE_EQ(chart->MarkerY(), mag->PointToPixel(17).y());
    SelectRows(kMag, 8, 17);
    EXPECT_DOUBLE_EQ(chart->MarkerX(), mag->PointToPixel(8).x());
    // One cell: the marker sits on it.
    SelectRows(kMag, 12, 12);
    EXPECT_DOUBLE_EQ(chart->MarkerX(), mag->PointToPixel(12).x());
    EXPECT_DOUBLE_EQ(chart->SelectionStart(), chart->SelectionEnd());

    // A column without a curve: no marker, the band from the curves' x.
    SelectRows(kX, 4, 6);
    EXPECT_LT(chart->MarkerX(), 0);
    EXPECT_DOUBLE_EQ(chart->SelectionStart(), mag->XToPixel(4));
    EXPECT_DOUBLE_EQ(chart->SelectionEnd(), mag->XToPixel(6));

    // Rows past the line's points have no x: the chart stays as it was.
    const int rows = grid->model()->rowCount();
    if (rows > 25) {
        SelectRows(kMag, 22, 24);
        EXPECT_EQ(pane->MirroredRows(), std::make_pair(-1, -1));
        EXPECT_DOUBLE_EQ(chart->SelectionEnd(), mag->XToPixel(6));
    }
}

TEST_F(ProfileInteractionTest, ClickingACurveSelectsItsCellAndDraggingExtendsTheRows)
{
    OpenWithMag();
    // Mag falls while the array's elements rise, so the curves cross and a
    // click can tell them apart.
    ZrLine* line = view->GetDataBase()->GetCurLine();
    ASSERT_NE(line, nullptr);
    std::vector<double> falling(std::size_t(line->GetPointCount()));
    for (std::size_t p = 0; p < falling.size(); ++p)
        falling[p] = 1000.0 - double(p);
    line->GetChannel(kMag)->SetChannelData(falling.data(), int(falling.size()));
    ASSERT_TRUE(Draw(kEm1)); // the array: one group of three curves
    pane->Refresh();
    CChartCtrl* chart = pane->Chart();
    CChartSeries* mag = SeriesNamed(QStringLiteral("Mag"));
    ASSERT_NE(mag, nullptr);

    const QPointF at4 = mag->PointToPixel(4);
    QTest::mousePress(pane, Qt::LeftButton, {}, QPointF(at4.x() + 1, at4.y() + 1).toPoint());
    EXPECT_EQ(grid->CurrentColumn(), kMag);
    EXPECT_EQ(SelectedRows(), std::make_pair(4, 4));
    EXPECT_DOUBLE_EQ(chart->MarkerX(), at4.x());
    EXPECT_EQ(w->CurrentProfilePane(), pane);

    // Dragging to point 9 selects rows 4 to 9 of the same column.
    QTest::mouseMove(pane, QPointF(mag->PointToPixel(9).x(), at4.y()).toPoint());
    EXPECT_EQ(SelectedRows(), std::make_pair(4, 9));
    EXPECT_EQ(grid->CurrentColumn(), kMag);
    EXPECT_DOUBLE_EQ(chart->MarkerX(), mag->PointToPixel(9).x());
    QTest::mouseRelease(pane, Qt::LeftButton, {}, QPointF(mag->PointToPixel(9).x(), at4.y()).toPoint());
    // Moving without the button selects nothing more.
    QTest::mouseMove(pane, QPointF(mag->PointToPixel(12).x(), at4.y()).toPoint());
    EXPECT_EQ(SelectedRows(), std::make_pair(4, 9));

    // A click near a rising element picks that element's column.
    CChartSeries* em = SeriesNamed(view->GetDataBase()->GetChannelName(kEm1 + 1));
    ASSERT_NE(em, nullptr);
    const QPointF e15 = em->PointToPixel(15);
    QTest::mouseClick(pane, Qt::LeftButton, {}, e15.toPoint());
    EXPECT_EQ(grid->CurrentColumn(), kEm1 + 1);
    EXPECT_EQ(SelectedRows(), std::make_pair(15, 15));

    // Right of the last point, still inside the plot, picks the last point.
    const QRect plot = chart->PlotRect();
    const int last = line->GetPointCount() - 1;
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(plot.right() - 1, int(em->PointToPixel(last).y())));
    EXPECT_EQ(SelectedRows(), std::make_pair(last, last));

    // Under a lock a click pans instead of picking.
    ASSERT_TRUE(pane->OnPaneCommand(CDlgChartView::kCmdZoomLock));
    QTest::mouseClick(pane, Qt::LeftButton, {}, at4.toPoint());
    EXPECT_EQ(SelectedRows(), std::make_pair(last, last));
}

TEST_F(ProfileInteractionTest, WindowSplitSharesTheRoomBelowTheSpreadsheetUntilEveryRowIsOpen)
{
    w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    w->resize(800, 900);
    ZoralSplitWnd* split = w->Splitter();
    split->resize(800, 900);
    CDlgChartView* first = w->ProfilePane(1);
    ASSERT_TRUE(first->IsCommandEnabled(CDlgChartView::kCmdWindowSplit));
    // The settings and removal need a curve.
    EXPECT_FALSE(first->IsCommandEnabled(CDlgChartView::kCmdSettings));
    EXPECT_FALSE(first->IsCommandEnabled(CDlgChartView::kCmdRemoveCurves));

    // From the spreadsheet alone the first pane opens with half the room.
    ASSERT_TRUE(first->OnPaneCommand(CDlgChartView::kCmdWindowSplit));
    EXPECT_EQ(split->GetRowIdealHeight(1), 450);
    EXPECT_EQ(split->GetRowIdealHeight(2), 0);

    // With row 1 open at 300: rows 1 and 2 get 150 each.
    split->SetRowIdealHeight(1, 300);
    ASSERT_TRUE(first->OnPaneCommand(CDlgChartView::kCmdWindowSplit));
    EXPECT_EQ(split->GetRowIdealHeight(1), 150);
    EXPECT_EQ(split->GetRowIdealHeight(2), 150);
    EXPECT_EQ(split->GetRowIdealHeight(3), 0);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(first->OnPaneCommand(CDlgChartView::kCmdWindowSplit));
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(split->GetRowIdealHeight(row), 60) << row;
    EXPECT_FALSE(w->ProfilePane(3)->IsCommandEnabled(CDlgChartView::kCmdWindowSplit));
}

TEST_F(ProfileInteractionTest, TheSynchronousLockCarriesZoomAndScaledPanToTheOtherPanes)
{
    OpenWithMag();
    CDlgChartView* second = w->ProfilePane(2);
    second->AddChannelCurve(kEm1);
    CDlgChartView* empty = w->ProfilePane(3);
    second->resize(600, 150);
    pane->Refresh();
    second->Refresh();

    ASSERT_TRUE(pane->OnPaneCommand(CDlgChartView::kCmdSyncLock));
    const QPoint centre = pane->Chart()->PlotRect().center();
    QWheelEvent notch(QPointF(centre), pane->mapToGlobal(QPointF(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pane, &notch);
    EXPECT_DOUBLE_EQ(pane->Chart()->GetZoom().first, 1.2);
    EXPECT_EQ(second->Chart()->GetZoom(), pane->Chart()->GetZoom());
    EXPECT_EQ(empty->Chart()->GetZoom(), std::make_pair(1.0, 1.0)); // no curves, left alone

    // A drag pans this pane; the others move by the same share of their plots.
    QTest::mousePress(pane, Qt::LeftButton, {}, centre);
    QTest::mouseMove(pane, centre - QPoint(30, 0));
    QTest::mouseRelease(pane, Qt::LeftButton, {}, centre - QPoint(30, 0));
    const int ox = pane->Chart()->GetOffsets().first;
    ASSERT_NE(ox, 0);
    const double w1 = pane->Chart()->PlotRect().width();
    const double w2 = second->Chart()->PlotRect().width();
    EXPECT_EQ(second->Chart()->GetOffsets().first, int(ox / w1 * w2));
    const double h1 = pane->Chart()->PlotRect().height();
    const double h2 = second->Chart()->PlotRect().height();
    EXPECT_EQ(second->Chart()->GetOffsets().second, int(pane->Chart()->GetOffsets().second / h1 * h2));
}

TEST_F(ProfileInteractionTest, TheMainMenusOutputReachesThePaneLastClicked)
{
    w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    view = w->findChild<CDlgGridView*>(QStringLiteral("CDlgGridView"));
    grid = view->GetGrid();
    zr::ZrCommandDispatcher* commands = frame->Dispatcher();
    EXPECT_FALSE(commands->QueryState(CDlgChartView::kCmdOutputImage).enabled); // nothing drawn yet
    ASSERT_TRUE(Draw(kMag));
    EXPECT_TRUE(commands->QueryState(CDlgChartView::kCmdOutputImage).enabled);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("pane.png"));
    zr::ZrUiScript::PushFileAnswer(png);
    ASSERT_TRUE(commands->Execute(CDlgChartView::kCmdOutputImage));
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("\x89PNG"));
}

} // namespace profileinteractiontest
