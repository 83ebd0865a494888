#include "app/progress/ZrGlobalProgress.h"
#include "app/progress/CDlgProgress.h"
#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QThread>
#include <QWidget>
#include <memory>
#include <optional>

namespace {

struct GlobalProgressState {
    std::unique_ptr<CDlgProgress> dialog;
    bool active = false;
    qint64 delay = 0;
    qint64 startTick = 0;
    QString title;
    qint64 lastPump = 0;
    bool pumpDue = true;
    std::optional<int> lastPercent;   // figure of the previous step of this dialog
    zr::ZrMillisecondClock clock;
    std::function<void(int)> sleeper;

    ~GlobalProgressState()
    {
        // At program exit the application object may already be gone, and a
        // widget cannot be deleted without it: leave it to the process end.
        if (!QCoreApplication::instance())
            (void)dialog.release();
    }

    qint64 Now() const { return clock ? clock() : zr::ZrProgressTick(); }
};

GlobalProgressState& GlobalState()
{
    static GlobalProgressState state;
    return state;
}

// The process-wide display belongs to the UI thread; a call from elsewhere is
// a programming error. Debug builds stop on it, release builds ignore the call.
bool OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    const bool ok = app && QThread::currentThread() == app->thread();
    Q_ASSERT_X(ok, "global progress", "used outside the UI thread");
    return ok;
}

QWidget* FindMainWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow()))
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

void BeginGlobalProgress(int delayMs)
{
    if (!OnUiThread())
        return;
    GlobalProgressState& s = GlobalState();
    s.startTick = s.Now();
    s.delay = qint64(delayMs) + 1;
    s.active = true;
}

int StepGlobalProgress(int i, int n)
{
    if (!OnUiThread())
        return 1;
    GlobalProgressState& s = GlobalState();
    if (!s.active)
        return 1;
    const qint64 now = s.Now();
    if (now - s.startTick < s.delay)
        return 1;

    if (!s.dialog) {
        s.dialog = std::make_unique<CDlgProgress>();
        // Always the global title, even an empty one.
        s.dialog->setWindowTitle(s.title);
        if (QWidget* main = FindMainWindow()) {
            // Centred on the main window; placed again once shown, when the
            // window frame's size is known.
            const auto place = [&s, main] {
                const QRect m = main->frameGeometry();
                const QSize d = s.dialog->frameGeometry().size();
                const QPoint at((2 * m.x() + m.width() - d.width()) / 2,
                                (2 * m.y() + m.height() - d.height()) / 2);
                if (s.dialog->frameGeometry().topLeft() != at)
                    s.dialog->move(at);
            };
            place();
            s.dialog->show();
            place();
        } else {
            s.dialog->show();
        }
        s.pumpDue = true;
        s.lastPercent.reset();
    }
    if (s.dialog->IsCancelled())
        return 0;

    const int percent = zr::ProgressPercent(i, n);
    // The bar holds only 0..100, so a figure outside it never equals the
    // bar's value: without this check every step past either end would
    // redraw the same label again.
    const bool sameAsLast = s.lastPercent && *s.lastPercent == percent;
    s.lastPercent = percent;
    if (!sameAsLast && percent != s.dialog->Bar()->value()) {
        s.dialog->Bar()->setRange(0, 100);
        s.dialog->SetPos(percent);
        if (percent == 100) {
            // Let the user see the full bar before the display goes away.
            if (s.sleeper)
                s.sleeper(500);
            else
                QThread::msleep(500);
        }
    }

    if (s.pumpDue || now - s.lastPump >= zr::kPumpIntervalMs) {
        s.pumpDue = false;
        s.lastPump = now;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return 1;
}

void SetGlobalProgressTitle(const QString& title)
{
    if (!OnUiThread())
        return;
    GlobalProgressState& s = GlobalState();
    s.title = title;
    if (s.dialog)
        s.dialog->setWindowTitle(s.title);
}

void EndGlobalProgress()
{
    if (!OnUiThread())
        return;
    GlobalProgressState& s = GlobalState();
    s.dialog.reset();
    s.active = false;
    s.delay = 0;
}

namespace zr {

void SetGlobalProgressClock(ZrMillisecondClock clock)
{
    GlobalState().clock = std::move(clock);
}

void SetGlobalProgressSleeper(std::function<void(int ms)> sleeper)
{
    GlobalState().sleeper = std::move(sleeper);
}

bool IsGlobalProgressActive()
{
    return GlobalState().active;
}

QString GlobalProgressTitle()
{
    return GlobalState().title;
}

CDlgProgress* GlobalProgressDialog()
{
    return GlobalState().dialog.get();
}

} // namespace zr
