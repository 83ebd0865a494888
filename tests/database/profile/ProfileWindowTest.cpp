// The profile panes inside the database window: the spreadsheet's profile
// commands, the rows they open, and curves kept by the project file.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "database/charts/CChartCtrl.h"
#include "database/profile/CDlgChartView.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "platform/ui/ZrCommandTarget.h"

namespace profilewindowtest {

using dbwindowtest::DatabaseWindowTest;

// Reduces a pane to the channel numbers of its groups, so a whole pane compares with one nested
// list. {{2}, {4, 5, 6}} means a group of one curve followed by a group of three, in the order the
// pane keeps them.
std::vector<std::vector<int>> ChannelsOf(const CDlgChartView* pane)
{
    std::vector<std::vector<int>> out;
    for (const ProfileCurveGroup& g : pane->Groups())
        out.push_back(g.channels);
    return out;
}

// Finds the view by its object name, so the lookup depends on that name staying as it is. The
// result is null when the window has no such child, which the caller has to check before use.
CDlgGridView* ViewOf(CChildFrame* w)
{
    return w->findChild<CDlgGridView*>(QStringLiteral("CDlgGridView"));
}

// Takes the path of a menu choice: the command runs only if the view knows it and reports it as
// enabled. A false result therefore covers an unknown, a disabled and an unhandled command alike.
bool RunCommand(CDlgGridView* view, int column, int command)
{
    // The column has to be current before the state is asked, because neither call below is told
    // which column is meant.
    view->GetGrid()->SetCurrentColumn(column);
    zr::ZrCommandState state;
    if (!view->OnUpdateCommand(command, state) || !state.enabled)
        return false;
    return view->OnCommand(command);
}

TEST_F(DatabaseWindowTest, ProfileCommandsDrawIntoTheCurrentPaneAndOpenIt)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    CDlgGridView* view = ViewOf(w);
    ASSERT_NE(view, nullptr);
    // Rows 1 to 5 are profile panes, closed at first.
    for (int row = 1; row <= 5; ++row) {
        ASSERT_NE(w->ProfilePane(row), nullptr) << row;
        EXPECT_EQ(w->Splitter()->GetRowIdealHeight(row), 0) << row;
    }
    // The valid rows are 1 to 5, so the numbers just outside on both sides give null instead of a
    // neighbouring pane.
    EXPECT_EQ(w->ProfilePane(0), nullptr);
    EXPECT_EQ(w->ProfilePane(6), nullptr);

    ASSERT_TRUE(RunCommand(view, 2, zr::gridcmd::kDrawProfile)); // Mag
    ASSERT_TRUE(RunCommand(view, 5, zr::gridcmd::kDrawProfile)); // EM[2]: the whole array
    CDlgChartView* pane = w->ProfilePane(1);
    EXPECT_EQ(w->CurrentProfilePane(), pane);
    // Column 5 lies inside the array of channels 4 to 6, and drawing it adds the three as one
    // group behind the curve of channel 2.
    EXPECT_EQ(ChannelsOf(pane), (std::vector<std::vector<int>>{{2}, {4, 5, 6}}));
    EXPECT_EQ(w->Splitter()->GetRowIdealHeight(1), CChildFrame::kOpenedProfileHeight);
    // One series for channel 2 and three for the array make four; series are counted per channel,
    // not per group.
    EXPECT_EQ(pane->Chart()->GetSeriesCount(), 4);

    // Remove on an array element takes its group; on a plain column its curve.
    ASSERT_TRUE(RunCommand(view, 4, zr::gridcmd::kRemoveProfile));
    // The array was drawn through column 5 and is removed through column 4: any of its columns
    // used here leads to the same group.
    EXPECT_EQ(ChannelsOf(pane), (std::vector<std::vector<int>>{{2}}));
    ASSERT_TRUE(RunCommand(view, 2, zr::gridcmd::kRemoveProfile));
    EXPECT_TRUE(pane->Groups().empty());
    // Removing the last group closes the row again, back to the height 0 it had at the start.
    EXPECT_EQ(w->Splitter()->GetRowIdealHeight(1), 0);

    // Another line becomes current: the pane follows it.
    ASSERT_TRUE(RunCommand(view, 1, zr::gridcmd::kDrawProfile));
    view->RefreshLineView(2, true);
    EXPECT_EQ(pane->Chart()->GetTitle(), view->GetDataBase()->GetLine(2)->GetLineFullName());
}

TEST_F(DatabaseWindowTest, AProjectSavedWithProfilePanesReopensWithTheSameCurves)
{
    // Takes the place of the dialog: it fills in the path and returns true as an accepted dialog
    // would. The project parameters stay as they were passed in.
    frame->SetNewProjectDialog([this](QString& path, zr::ZrProjectParams&) {
        path = projectPath;
        return true;
    });
    ASSERT_TRUE(frame->NewProject());
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    CChildFrame* w = Open(a);
    ASSERT_NE(w, nullptr);
    w->ProfilePane(1)->AddChannelCurve(2);
    w->ProfilePane(1)->AddChannelGroup({4, 5, 6});
    // Pane 3 is made current because a new window starts with pane 1. Without this step the check
    // of the current pane after reopening could not tell a restored choice from the starting one.
    w->SetCurrentProfilePane(w->ProfilePane(3));
    w->ProfilePane(3)->AddChannelCurve(0);
    // Kept as a copy, since the window and its panes are gone once the project is closed.
    const auto colours1 = w->ProfilePane(1)->Groups()[1].colours;
    ASSERT_TRUE(frame->SaveProject());
    const QByteArray text = projecttest::ReadAll(projectPath);
    // After the bar come the pane row, the number of channels, the channels, the number of colours
    // and the colours. Here that reads row 1, one channel, channel 2, one colour, 16711680.
    EXPECT_TRUE(text.contains("ChartParam=a.zdb|1,1,2,1,16711680,0,1,0,0,1,0,0,0,0,10.000000,0\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("ChartParam=a.zdb|3,1,0,")) << text.constData();
    // With no window left open, the curves checked further down can only come from the project
    // file.
    ASSERT_EQ(frame->CloseProject(), 1);
    ASSERT_EQ(WindowCount(), 0);

    ASSERT_TRUE(frame->OpenProjectFile(projectPath));
    CChildFrame* back = WindowOf(a);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ChannelsOf(back->ProfilePane(1)), (std::vector<std::vector<int>>{{2}, {4, 5, 6}}));
    EXPECT_EQ(ChannelsOf(back->ProfilePane(3)), (std::vector<std::vector<int>>{{0}}));
    EXPECT_TRUE(back->ProfilePane(2)->Groups().empty());
    EXPECT_EQ(back->ProfilePane(1)->Groups()[1].colours, colours1);
    EXPECT_EQ(back->ProfilePane(1)->Groups()[1].yAxisLink, 1);
    // Every pane that got groups is drawn.
    EXPECT_EQ(back->ProfilePane(1)->Chart()->GetSeriesCount(), 4);
    EXPECT_EQ(back->ProfilePane(3)->Chart()->GetSeriesCount(), 1);
    EXPECT_EQ(back->CurrentProfilePane(), back->ProfilePane(3));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

TEST_F(DatabaseWindowTest, ProjectCurveLinesWithChannelsPastTheDatabaseAddNothing)
{
    frame->SetNewProjectDialog([this](QString& path, zr::ZrProjectParams&) {
        path = projectPath;
        return true;
    });
    ASSERT_TRUE(frame->NewProject());
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    ASSERT_NE(Open(a), nullptr);
    ASSERT_TRUE(frame->SaveProject());
    // The project is closed before its file is edited, so the lines added below are read afresh
    // when it is opened again.
    ASSERT_EQ(frame->CloseProject(), 1);
    QByteArray text = projecttest::ReadAll(projectPath);
    // Channels past the database, a colour list shorter than the channels,
    // a huge colour count and a bad row, after the database's line.
    const qsizetype at = text.indexOf("\r\n", text.indexOf("DatabaseFilePath=a.zdb"));
    ASSERT_GT(at, 0);
    // The search stopped at the CR LF that ends the database's line; at + 2 steps over those two
    // characters, so the first added entry starts on a line of its own.
    text.insert(at + 2, "ChartParam=a.zdb|2,2,70,80,1,255,0,1,0,0,1,0,0,0,0,10.000000,0\r\n"
                        "ChartParam=a.zdb|2,3,1,2,99,1,255,0,1,0,0,1,0,0,0,0,10.000000,0\r\n"
                        "ChartParam=a.zdb|2,1,1,2000000000,255,0,1,0,0,1,0,0,0,0,10.000000,0\r\n"
                        "ChartParam=a.zdb|9,1,1,1,255,0,1,0,0,1,0,0,0,0,10.000000,0\r\n");
    QFile f(projectPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    ASSERT_TRUE(frame->OpenProjectFile(projectPath));
    CChildFrame* back = WindowOf(a);
    ASSERT_NE(back, nullptr);
    const CDlgChartView* pane = back->ProfilePane(2);
    // Only the second added line leaves a group: channel 99 is dropped from it and 1 and 2 remain.
    // Channels 70 and 80 do not exist, a count of 2000000000 colours is refused, and row 9 is no
    // pane.
    ASSERT_EQ(ChannelsOf(pane), (std::vector<std::vector<int>>{{1, 2}}));
    // The one stored colour stays; the other channel got one of its own.
    ASSERT_EQ(pane->Groups()[0].colours.size(), 2u);
    EXPECT_EQ(pane->Groups()[0].colours[0], 255);
    EXPECT_EQ(pane->Chart()->GetSeriesCount(), 2);
}

} // namespace profilewindowtest
