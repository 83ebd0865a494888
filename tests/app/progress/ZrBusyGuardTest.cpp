// The busy guard, alone and together with the frame's progress indicator in
// a real ~1-2 s job on the UI thread.
#include "app/progress/CDlgZrProgress.h"
#include "app/progress/ZrBusyGuard.h"
#include "app/progress/ZrDelayedProgress.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include <QMdiArea>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>

namespace busy_guard_test {

// The least a document needs here: something a command may try to close.
struct FakeDocument {
    bool closed = false;
};

// A close command following the busy rule: refused (with the message) while
// the document is being worked on.
bool CloseDocument(FakeDocument& doc)
{
    if (ZrBusyGuard::RefuseIfBusy(&doc))
        return false;
    doc.closed = true;
    return true;
}

} // namespace busy_guard_test

using namespace busy_guard_test;

TEST(ZrBusyGuardTest, GuardsNestPerDocument)
{
    FakeDocument a, b;
    EXPECT_FALSE(ZrBusyGuard::IsAnyBusy());
    {
        ZrBusyGuard outer(&a);
        EXPECT_TRUE(ZrBusyGuard::IsBusy(&a));
        EXPECT_FALSE(ZrBusyGuard::IsBusy(&b));
        EXPECT_TRUE(ZrBusyGuard::IsAnyBusy());
        {
            ZrBusyGuard inner(&a);
            ZrBusyGuard other(&b);
            EXPECT_TRUE(ZrBusyGuard::IsBusy(&b));
        }
        EXPECT_TRUE(ZrBusyGuard::IsBusy(&a)) << "the outer guard still holds";
        EXPECT_FALSE(ZrBusyGuard::IsBusy(&b));
    }
    EXPECT_FALSE(ZrBusyGuard::IsBusy(&a));
    EXPECT_FALSE(ZrBusyGuard::IsAnyBusy());

    ZrBusyGuard none(nullptr);
    EXPECT_FALSE(ZrBusyGuard::IsBusy(nullptr));
    EXPECT_FALSE(ZrBusyGuard::IsAnyBusy());
}

TEST(ZrBusyGuardTest, RefusalShowsTheMessageOnlyWhileBusy)
{
    zr::ZrScriptedUi scripted;
    FakeDocument doc;
    EXPECT_FALSE(ZrBusyGuard::RefuseIfBusy(&doc));
    EXPECT_FALSE(ZrBusyGuard::RefuseIfAnyBusy());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    {
        ZrBusyGuard busy(&doc);
        EXPECT_TRUE(ZrBusyGuard::RefuseIfBusy(&doc));
        EXPECT_TRUE(ZrBusyGuard::RefuseIfAnyBusy());
    }
    const QStringList shown = zr::ZrUiScript::ShownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("The document is busy, please wait for the current operation to finish."));
    EXPECT_EQ(shown[1], ZrBusyGuard::BusyMessage());
}

// A real job on the UI thread with the real clock: the indicator shows only
// after its 500 ms delay, a second command cannot close the document being
// worked on, and Cancel (pressed from a timer while the job runs) stops it.
TEST(ZrBusyGuardTest, LongJobWithProgressCancelAndRefusedClose)
{
    zr::ZrScriptedUi scripted;
    QMainWindow frame;
    frame.resize(600, 400);
    frame.show();
    ZrDelayedProgress progress(&frame);
    FakeDocument doc;

    std::optional<bool> closeDuringJob;
    QTimer closeTimer;
    closeTimer.setSingleShot(true);
    closeTimer.setTimerType(Qt::PreciseTimer);   // a coarse timer may fire 5 % early
    QObject::connect(&closeTimer, &QTimer::timeout, [&] { closeDuringJob = CloseDocument(doc); });
    QTimer cancelTimer;
    cancelTimer.setSingleShot(true);
    cancelTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&cancelTimer, &QTimer::timeout, [&] {
        if (CDlgZrProgress* dialog = progress.Dialog())
            dialog->CancelButton()->click();
    });

    QElapsedTimer clock;
    qint64 firstShown = -1;
    qint64 stoppedAt = -1;
    int steps = 0;
    {
        ZrBusyGuard busy(&doc);
        progress.SetText(QStringLiteral("Processing lines..."), 0);
        progress.Begin(500);
        clock.start();
        closeTimer.start(700);
        cancelTimer.start(1000);
        const int n = 1000000;
        for (int i = 0; i < n; ++i) {
            // One item of work: about 20 microseconds.
            QElapsedTimer item;
            item.start();
            while (item.nsecsElapsed() < 20000) {
            }
            ++steps;
            const bool goOn = progress.Step(i, n);
            if (firstShown < 0 && progress.Dialog())
                firstShown = clock.elapsed();
            if (!goOn) {
                stoppedAt = clock.elapsed();
                break;
            }
            if (clock.elapsed() > 2000)
                break;   // safety net: never run past 2 s
        }
        progress.End();
    }

    ASSERT_GE(firstShown, 0) << "the indicator never appeared";
    EXPECT_GE(firstShown, 500) << "shown before the delay had passed";
    EXPECT_LT(firstShown, 990) << "not shown before the cancel";
    ASSERT_GE(stoppedAt, 0) << "Cancel did not stop the job";
    EXPECT_GE(stoppedAt, 990);
    EXPECT_LT(stoppedAt, 1900);
    EXPECT_GT(steps, 1000);
    EXPECT_EQ(progress.Dialog(), nullptr);

    ASSERT_TRUE(closeDuringJob.has_value()) << "the close command never ran";
    EXPECT_FALSE(*closeDuringJob);
    EXPECT_FALSE(doc.closed);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{ZrBusyGuard::BusyMessage()});

    // Once the job is over the same command closes the document.
    EXPECT_TRUE(CloseDocument(doc));
    EXPECT_TRUE(doc.closed);
}

// The same rule through a real document window: its close (the close box and
// the frame's own close) leaves a document under a guard alone.
TEST(ZrBusyGuardTest, DocumentWindowStaysOpenWhileItsDocumentIsBusy)
{
    zr::ZrScriptedUi scripted;
    zr::ZrDocument::SetBusyHooks(&ZrBusyGuard::IsBusy, &ZrBusyGuard::RefuseIfBusy);
    QMdiArea area;
    area.show();
    auto* window = new zr::ZrChildFrame(zr::ZrDocKind::Map);
    window->SetDocument(std::make_unique<zr::ZrDocument>());
    area.addSubWindow(window);
    window->show();
    {
        ZrBusyGuard busy(window->GetDocument());
        EXPECT_TRUE(window->GetDocument()->IsBusy());
        EXPECT_FALSE(window->CloseFrame(true));
        EXPECT_FALSE(window->close()) << "close box";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
                  QStringList({ZrBusyGuard::BusyMessage(), ZrBusyGuard::BusyMessage()}));
    }
    EXPECT_TRUE(window->CloseFrame(true));
    zr::ZrDocument::SetBusyHooks({}, {});
    area.closeAllSubWindows();
}
