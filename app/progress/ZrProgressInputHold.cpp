/*
 * Sets aside user input for everything but one dialog while events are being pumped. Enter puts an
 * application-wide filter in place and Leave takes it off; in between, the filter stores copies of
 * foreign input and stops the originals. Stored events outlast Leave and go back to the event
 * queue only on Release or destruction.
 */
#include "app/progress/ZrProgressInputHold.h"
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace zr {

namespace {

// Close is not listed here because eventFilter decides it by the kind of receiver.
bool IsHeldInputType(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

ZrProgressInputHold::ZrProgressInputHold() = default;

ZrProgressInputHold::~ZrProgressInputHold()
{
    if (m_depth > 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    Release();
}

void ZrProgressInputHold::Enter(QWidget* dialog)
{
    m_dialog = dialog;
    // Only the step from 0 to 1 installs the filter, so nested calls share one, though the latest
    // dialog replaces the earlier.
    if (m_depth++ == 0 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void ZrProgressInputHold::Leave()
{
    if (m_depth > 0 && --m_depth == 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void ZrProgressInputHold::Release()
{
    // Emptying the member first means that without an application the events are simply freed on
    // return.
    auto held = std::move(m_held);
    m_held.clear();
    if (!QCoreApplication::instance())
        return;
    for (auto& [receiver, event] : held) {
        // postEvent takes ownership, hence release(); events of vanished receivers are freed with
        // the local list.
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    }
}

bool ZrProgressInputHold::BelongsToDialog(QObject* receiver) const
{
    // If the dialog dies during a pump, nothing belongs to it and input is still held.
    if (!m_dialog)
        return false;
    if (auto* window = qobject_cast<QWindow*>(receiver))
        return window == m_dialog->windowHandle();
    // Widgets, and shortcuts or actions owned by a widget: look for the
    // nearest widget up the parent chain.
    for (QObject* o = receiver; o; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o))
            return widget == m_dialog || m_dialog->isAncestorOf(widget);
    }
    return false;
}

bool ZrProgressInputHold::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    bool hold = IsHeldInputType(type);
    // A close request from the window system (the close box of another
    // window) reaches its QWindow first; a program's own close() of a widget
    // is not user input and goes through.
    if (type == QEvent::Close && qobject_cast<QWindow*>(watched))
        hold = true;
    if (!hold || BelongsToDialog(watched))
        return false;
    // Input for other objects passes through, except shortcuts, whose receiver may be neither
    // widget nor window.
    if (!watched->isWidgetType() && !qobject_cast<QWindow*>(watched) && type != QEvent::Shortcut)
        return false;
    // The original event belongs to its sender and ends with this delivery, so a clone is kept.
    m_held.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()));
    return true;
}

} // namespace zr
