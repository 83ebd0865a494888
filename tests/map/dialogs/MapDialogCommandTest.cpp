// Map dialog commands: the map window they work on is found as the map
// commands find it, a chain of dialogs runs without a modal loop, and a
// dialog whose map window goes is rejected with no step after it.
#include "map/dialogs/MapDialogCommand.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Opens dialogs without a modal loop: the runner only records each one, so a test decides when and
// how it ends.
class MapDialogCommandTest : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The group kinds are registered before a test creates a map window and its page.
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        // Dialogs stay open for the test to end them.
        zr::ZrOpenDialog::SetRunner([this](QDialog& d) { opened.emplace_back(&d); });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it is removed before the fixture goes.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        FrameTest::TearDown();
        // Comes after the frame is torn down, since closing its map windows is what can leave
        // groups still being cleared.
        zr::model::CBaseGroup::WaitForClearing();
    }
    // The document is handed over to the window with its page already set. The pointer returned is
    // not owned by the caller.
    zr::CChildFrameMap* OpenMapWindow(int kind = zr::kMapFrameMap)
    {
        auto made = std::make_unique<zr::CMapDoc>();
        made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        return zr::CChildFrameMap::Create(*frame, std::move(made), kind);
    }
    // In the order they were opened. QPointer turns null when its dialog is deleted, which lets a
    // test check the deletion without touching a dead object.
    std::vector<QPointer<QDialog>> opened;
};

TEST_F(MapDialogCommandTest, FindsTheMapWindowAsTheCommandsDo)
{
    using zr::mapdlg::MapKind;
    zr::mapdlg::MapDialogTarget target;
    // No map: "Any map" offers Open Map once (cancelled here) and says
    // nothing; the symbol commands name the missing map.
    zr::ZrUiScript::PushFileAnswer(QStringList{});
    // The empty list queued above is the cancelled file picker. One picker asked and no message
    // shown proves that cancelling is silent.
    EXPECT_FALSE(zr::mapdlg::FindMapDialogTarget(*frame, MapKind::AnyMap, false, target));
    EXPECT_EQ(zr::ZrUiScript::AskedPickers().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_FALSE(zr::mapdlg::FindMapDialogTarget(*frame, MapKind::MapDocument, false, target));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{CMainFrame::NoMapMessage()});

    zr::CChildFrameMap* grid = OpenMapWindow(zr::kMapFrameGrid);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(zr::mapdlg::FindMapDialogTarget(*frame, MapKind::AnyMap, false, target));
    EXPECT_EQ(target.window, grid);
    EXPECT_EQ(target.doc, grid->GetMapDoc());
    EXPECT_EQ(target.view, grid->GetMapView());
    EXPECT_EQ(target.database, nullptr);
    // The grid window satisfied AnyMap just before; the records are emptied ahead of a request
    // that the same window must fail.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(zr::mapdlg::FindMapDialogTarget(*frame, MapKind::MapDocument, false, target))
        << "a grid window is not a map document";

    zr::CChildFrameMap* map = OpenMapWindow();
    ASSERT_TRUE(zr::mapdlg::FindMapDialogTarget(*frame, MapKind::MapOrGrid, false, target));
    // The grid window would do for MapOrGrid as well, so this shows that the window opened last is
    // taken.
    EXPECT_EQ(target.window, map);
}

TEST_F(MapDialogCommandTest, AChainRunsItsStepsAndFinishingMarksTheMapModified)
{
    zr::CChildFrameMap* window = OpenMapWindow();
    zr::mapdlg::MapDialogTarget target;
    ASSERT_TRUE(zr::mapdlg::FindMapDialogTarget(*frame, zr::mapdlg::MapKind::AnyMap, false, target));
    // Cleared so that the modified flag checked at the end can come only from the chain.
    target.doc->SetModifiedFlag(false);

    QPointer<zr::mapdlg::MapDialogCommand> command = zr::mapdlg::MapDialogCommand::Start(*frame, target);
    QStringList steps;
    // The step keeps a plain pointer to the command, which is valid because the command lives
    // until its last dialog has finished. The second step reaches the command through the same
    // pointer.
    command->Open(new QDialog(frame.get()), [&, raw = command.data()](int result) {
        steps << QStringLiteral("first %1").arg(result);
        raw->Open(new QDialog(frame.get()), [&, raw](int second) {
            steps << QStringLiteral("second %1").arg(second);
            raw->FinishOnMap();
        });
    });
    ASSERT_EQ(opened.size(), 1u);
    // accept() emits finished at once, so the first step runs inside this call and has opened the
    // second dialog before the next line. QDialog::Accepted is 1, hence "first 1" in the list.
    opened[0]->accept();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(command) << "the chain goes on";
    opened[1]->accept();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("first 1"), QStringLiteral("second 1")}));
    EXPECT_TRUE(window->GetMapDoc()->IsModified());
    // Deferred deletes wait for an event loop, which this test never enters, so they are sent by
    // hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(command) << "the command ends with its last dialog";
    EXPECT_FALSE(opened[0]);
    EXPECT_FALSE(opened[1]);
}

TEST_F(MapDialogCommandTest, ClosingTheMapWindowRejectsTheOpenDialogWithoutItsStep)
{
    zr::CChildFrameMap* window = OpenMapWindow();
    zr::mapdlg::MapDialogTarget target;
    ASSERT_TRUE(zr::mapdlg::FindMapDialogTarget(*frame, zr::mapdlg::MapKind::AnyMap, false, target));
    QPointer<zr::mapdlg::MapDialogCommand> command = zr::mapdlg::MapDialogCommand::Start(*frame, target);
    bool stepRan = false;
    command->Open(new QDialog(frame.get()), [&](int) { stepRan = true; });
    ASSERT_EQ(opened.size(), 1u);
    // Starts at -1 because Rejected is 0: a dialog that never finished would otherwise look
    // rejected.
    int result = -1;
    QObject::connect(opened[0], &QDialog::finished, [&](int r) { result = r; });

    ASSERT_TRUE(window->CloseWithoutSaving());
    // The rejection is not expected inside the close call; turning the event loop for a moment
    // lets it arrive.
    QTest::qWait(20);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(stepRan);
    // Deleted from the event loop, as the window was.
    QTest::qWait(20);
    EXPECT_FALSE(command);
}

} // namespace
