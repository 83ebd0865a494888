#include "app/progress/ZrDelayedProgress.h"

#include <QPointer>
#include "app/progress/CDlgZrProgress.h"
#include "app/progress/ZrProgressInputHold.h"
#include "platform/text/ZrText.h"
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <climits>
#include <time.h>

namespace zr {

qint64 ZrProgressTick()
{
#if defined(CLOCK_MONOTONIC_COARSE)
    // The coarse clock is read from memory the kernel maps into the process:
    // a few ns, cheap enough to read on every step of a long loop.
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int ProgressPercent(int i, int n)
{
    const double percent = i / (n + 0.000001) * 100;
    // n + 0.000001 is never zero for an integer n, so percent is finite; it
    // may still be far outside the int range (i far beyond n, or n == 0).
    if (percent >= 2147483647.0)
        return INT_MAX;
    if (percent <= -2147483648.0)
        return INT_MIN;
    return int(percent);
}

} // namespace zr

ZrDelayedProgress::ZrDelayedProgress(QWidget* frame)
    : m_frame(frame)
    , m_hold(std::make_unique<zr::ZrProgressInputHold>())
{
    if (frame) {
        // The dialog is a child window of the frame; should the frame go
        // first, delete the dialog ourselves before Qt deletes the children.
        m_frameGone = QObject::connect(frame, &QObject::destroyed, [this] { m_dialog.reset(); });
    }
}

ZrDelayedProgress::~ZrDelayedProgress()
{
    QObject::disconnect(m_frameGone);
    m_dialog.reset();
}

void ZrDelayedProgress::SetClock(zr::ZrMillisecondClock clock)
{
    m_clock = std::move(clock);
}

qint64 ZrDelayedProgress::Now() const
{
    return m_clock ? m_clock() : zr::ZrProgressTick();
}

bool ZrDelayedProgress::Begin(int delayMs)
{
    m_startTick = Now();
    m_delay = qint64(delayMs) + 1;   // 64-bit: Begin(INT_MAX) must not overflow
    m_active = true;
    return true;
}

bool ZrDelayedProgress::Step(int i, int n)
{
    if (!m_active)
        return true;
    const qint64 now = Now();
    if (now - m_startTick < m_delay)
        return true;

    if (!m_dialog && !CreateDialog())
        return true;
    if (m_dialog->IsCancelled())
        return false;

    const int percent = zr::ProgressPercent(i, n);
    if (percent != m_dialog->Position())
        m_dialog->SetPos(percent, 100);

    if (m_pumpDue || now - m_lastPump >= zr::kPumpIntervalMs) {
        m_pumpDue = false;
        m_lastPump = now;
        // Commands run inside the pump may End (even destroy the dialog):
        // nothing of the dialog is touched after this point.
        Pump();
    }
    return true;
}

bool ZrDelayedProgress::CreateDialog()
{
    // Owned by (a child window of) the frame the indicator belongs to, and
    // placed over that frame's top-level window.
    m_dialog = std::make_unique<CDlgZrProgress>(m_frame.data());
    QWidget* frame = m_frame ? m_frame->window() : nullptr;
    m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_dialog->setWindowTitle(m_text);
    if (frame) {
        // Horizontally centred over the frame, its bottom edge at the frame's
        // middle. Offset by the frame's own screen position so the dialog is
        // over the frame wherever the frame stands. The window frame's size
        // is known only once shown: place, show, and place again if it grew.
        const auto place = [this, frame] {
            const QRect f = frame->frameGeometry();
            const QSize d = m_dialog->frameGeometry().size();
            const QPoint at(f.x() + f.width() / 2 - d.width() / 2, f.y() + f.height() / 2 - d.height());
            if (m_dialog->frameGeometry().topLeft() != at)
                m_dialog->move(at);
        };
        place();
        m_dialog->show();
        place();
    } else {
        m_dialog->show();
    }
    m_dialog->SetPos(0, 100);
    m_pumpDue = true;
    return true;
}

void ZrDelayedProgress::Pump()
{
    if (m_pumpMode == PumpDialogOnly && m_dialog) {
        // The pump may run code that destroys this indicator (its frame
        // closing): touch nothing of ours afterwards unless it still exists.
        const QPointer<zr::ZrProgressInputHold> hold(m_hold.get());
        hold->Enter(m_dialog.get());
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (hold)
            hold->Leave();
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool ZrDelayedProgress::SetText(const QString& text, int pumpMode)
{
    m_text = text;
    if (m_dialog)
        m_dialog->setWindowTitle(m_text);
    m_pumpMode = pumpMode;
    return true;
}

bool ZrDelayedProgress::OnProgressText(const char* text, int pumpMode)
{
    return SetText(text ? zr::DecodeLocalText(QByteArray(text)) : QString(), pumpMode);
}

bool ZrDelayedProgress::End()
{
    m_dialog.reset();
    m_active = false;
    m_delay = 0;
    ReleaseHeldInput();
    return true;
}

void ZrDelayedProgress::ReleaseHeldInput()
{
    m_hold->Release();
}
