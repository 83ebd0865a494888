// The splitter's rows: the drag rule, opening and closing profile rows,
// heights kept by the project file; and the periodic flush to the journal.
#include "DatabaseWindowTestSupport.h"

#include <QSplitterHandle>
#include <QTest>

namespace dblayout_test {

using dbwindowtest::DatabaseWindowTest;
using H = ZoralSplitWnd::Heights;

TEST(ZoralSplitWndTest, DroppedBarsShareTheChangeByTheRule)
{
    const struct {
        const char* name;
        H ideal;
        int row;
        int height;
        H expected;
    } cases[] = {
        // Row 0 shrinks by 100 while every profile row is closed: row 1 takes it.
        {"all closed", {400, 0, 0, 0, 0, 0}, 0, 300, {300, 100, 0, 0, 0, 0}},
        // Shared in proportion, each truncated.
        {"shared", {400, 100, 50, 0, 0, 0}, 0, 300, {300, 166, 83, 0, 0, 0}},
        {"grown", {400, 100, 100, 0, 0, 0}, 0, 500, {500, 50, 50, 0, 0, 0}},
        // Growing row 0 beyond what the profiles hold closes them, never below 0.
        {"over", {400, 10, 0, 0, 0, 0}, 0, 480, {480, 0, 0, 0, 0, 0}},
        // A middle row: the next row takes the change.
        {"middle", {300, 100, 80, 0, 0, 0}, 1, 60, {300, 60, 120, 0, 0, 0}},
        {"middle grows", {300, 100, 80, 0, 0, 0}, 1, 150, {300, 150, 30, 0, 0, 0}},
        // The last row: nothing else moves.
        {"last", {300, 0, 0, 0, 0, 90}, 5, 40, {300, 0, 0, 0, 0, 40}},
        {"negative", {300, 50, 0, 0, 0, 0}, 1, -20, {300, 0, 50, 0, 0, 0}},
        {"bad row", {300, 50, 0, 0, 0, 0}, 6, 10, {300, 50, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZoralSplitWnd::TrackedHeights(c.ideal, c.row, c.height), c.expected);
    }
}

TEST(ZoralSplitWndTest, ProfileRowsKeepTheirHeightsWhenTheWindowResizes)
{
    ZoralSplitWnd split;
    for (int i = 0; i < ZoralSplitWnd::kRows; ++i)
        split.addWidget(new QWidget);
    split.SetIdealHeights({0, 120, 0, 60, 0, 0});
    split.resize(400, 600);
    split.show();
    QCoreApplication::processEvents();
    const int bars = 5 * split.handleWidth();
    EXPECT_EQ(split.sizes(), (QList<int>{600 - bars - 180, 120, 0, 60, 0, 0}));
    split.resize(400, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(split.sizes(), (QList<int>{800 - bars - 180, 120, 0, 60, 0, 0}));
    // Too small for the profile rows: nothing is squeezed into a negative row 0.
    const QList<int> before = split.sizes();
    split.RecalcLayout(100);
    EXPECT_EQ(split.sizes(), before);
}

TEST(ZoralSplitWndTest, DraggingTheSpreadsheetBarOpensRowOne)
{
    ZoralSplitWnd split;
    for (int i = 0; i < ZoralSplitWnd::kRows; ++i)
        split.addWidget(new QWidget);
    split.resize(400, 600);
    split.show();
    QCoreApplication::processEvents();
    const int row0 = split.sizes().at(0);
    // The bar below row 0 dropped 150 pixels higher.
    QSplitterHandle* bar = split.handle(1);
    ASSERT_NE(bar, nullptr);
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip - QPoint(0, 150));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip - QPoint(0, 150));
    QCoreApplication::processEvents();
    EXPECT_EQ(split.GetRowIdealHeight(1), 150);
    EXPECT_EQ(split.sizes().at(0), row0 - 150);
    EXPECT_EQ(split.sizes().at(1), 150);
}

TEST_F(DatabaseWindowTest, LayoutProfilePanesOpensRowsWithCurvesAndClosesEmptyOnes)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    ZoralSplitWnd* s = w->Splitter();
    s->SetIdealHeights({0, 10, 10, 0, 40, 7});
    w->SetCurveGroupCounter(nullptr);
    // No profile pane holds curves: nothing opens.
    w->LayoutProfilePanes(1);
    EXPECT_EQ(s->GetRowIdealHeight(1), 10);
    // Rows 1, 2 and 5 hold curves.
    w->SetCurveGroupCounter([](int row) { return row == 1 || row == 2 || row == 5 ? 1 : 0; });
    w->LayoutProfilePanes(1);
    EXPECT_EQ(w->LayoutMode(), 1);
    EXPECT_EQ(s->GetRowIdealHeight(1), 300);  // below 12
    EXPECT_EQ(s->GetRowIdealHeight(2), 10);   // not below 8
    EXPECT_EQ(s->GetRowIdealHeight(3), 0);    // no curves
    EXPECT_EQ(s->GetRowIdealHeight(4), 40);
    EXPECT_EQ(s->GetRowIdealHeight(5), 300);
    // Mode 0 closes the rows without curves, keeps the others.
    w->LayoutProfilePanes(0);
    EXPECT_EQ(w->LayoutMode(), 0);
    EXPECT_EQ(s->GetRowIdealHeight(1), 300);
    EXPECT_EQ(s->GetRowIdealHeight(4), 0);
    // Nothing happens while another kind of window is the active one.
    Add(zr::ZrDocKind::Map, folder + QStringLiteral("m.map"));
    ASSERT_NE(frame->ActiveChildFrame(), w);
    w->LayoutProfilePanes(1);
    EXPECT_EQ(w->LayoutMode(), 0);
    EXPECT_EQ(s->GetRowIdealHeight(4), 0);
}

TEST_F(DatabaseWindowTest, AProjectKeepsTheSplitterHeightsOfItsDatabaseWindows)
{
    frame->SetNewProjectDialog([this](QString& path, zr::ZrProjectParams&) {
        path = projectPath;
        return true;
    });
    ASSERT_TRUE(frame->NewProject());
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    const QString b = MakeDatabase(QStringLiteral("b.zdb"));
    CChildFrame* wa = Open(a);
    CChildFrame* wb = Open(b);
    ASSERT_TRUE(wa && wb);
    wa->Splitter()->SetIdealHeights({0, 120, 0, 45, 0, 0});
    wa->Splitter()->RecalcLayout();
    ASSERT_TRUE(frame->SaveProject());
    const QByteArray text = projecttest::ReadAll(projectPath);
    EXPECT_TRUE(text.contains("DatabaseFilePath=a.zdb|"));
    EXPECT_TRUE(text.contains(",120,0,45,0,0\r\n"));
    ASSERT_EQ(frame->CloseProject(), 1);
    EXPECT_EQ(WindowCount(), 0);

    ASSERT_TRUE(frame->OpenProjectFile(projectPath));
    ASSERT_EQ(WindowCount(), 2);
    CChildFrame* back = WindowOf(a);
    ASSERT_NE(back, nullptr);
    const ZoralSplitWnd::Heights h = back->Splitter()->IdealHeights();
    EXPECT_EQ(h[1], 120);
    EXPECT_EQ(h[2], 0);
    EXPECT_EQ(h[3], 45);
    EXPECT_EQ(WindowOf(b)->Splitter()->GetRowIdealHeight(1), 0);
    // The project's active document is active again.
    EXPECT_EQ(Active(), WindowOf(b));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

TEST_F(DatabaseWindowTest, ClosingAProjectWithAnEditedDatabaseAsksAndSaves)
{
    frame->SetNewProjectDialog([this](QString& path, zr::ZrProjectParams&) {
        path = projectPath;
        return true;
    });
    ASSERT_TRUE(frame->NewProject());
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    CChildFrame* w = Open(a);
    ASSERT_NE(w, nullptr);
    w->GetDataBase()->GetLine(1)->GetChannel(0)->SetValue(2, 77.0);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_EQ(frame->CloseProject(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("Save all files?"));
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(a));
    EXPECT_EQ(back.GetLine(1)->GetChannel(0)->GetValue(2), 77.0);
}

TEST_F(DatabaseWindowTest, TheFlushMakesCellEditsDurableInTheJournal)
{
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CChildFrame::kFlushIntervalMs, 600000);
    // The second of two quick writes waits for the engine's batching; the
    // flush must not.
    w->GetDataBase()->GetLine(2)->GetChannel(1)->SetValue(5, -12.5);
    w->GetDataBase()->GetLine(2)->GetChannel(1)->SetValue(6, -13.5);
    w->OnFlushTimer();
    // What a crash right now would leave: the file and its journal.
    const QString copy = folder + QStringLiteral("copy.zdb");
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::copy(zr::BackupPath(path), zr::BackupPath(copy)));
    ZrDataBase restored;
    ASSERT_TRUE(restored.LoadTempIndex(copy)) << restored.GetLastError().toStdString();
    EXPECT_EQ(restored.GetLine(2)->GetChannel(1)->GetValue(5), -12.5);
    EXPECT_EQ(restored.GetLine(2)->GetChannel(1)->GetValue(6), -13.5);
    // The saved state did not move.
    EXPECT_TRUE(w->IsDatabaseModified());
}

} // namespace dblayout_test
