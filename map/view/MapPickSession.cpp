/*
 * Hides a dialog while the user picks points on a page view or a spot in a window, then shows it
 * again and hands over the result. Start prepares the pick and Watch puts an event filter on the
 * whole application. The view collects the points and reports through ViewReleased, while the
 * filter handles the right button, Esc and window clicks. A running pick ends in Finish, which
 * resets all shared state, so callers of Finish first save the callbacks and points they still
 * need. One pick runs at a time.
 */
#include "map/view/MapPickSession.h"

#include "app/CMainFrame.h"
#include "map/view/ZrPageView.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace zr {

namespace {

QString PickText(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Raw and WindowPoint leave the view in mode None. No points are counted for them, so neither ends
// through Complete.
MapPickMode PickModeFor(MapPickKind kind)
{
    switch (kind) {
    case MapPickKind::Point:
        return MapPickMode::OnePoint;
    case MapPickKind::Rectangle:
        return MapPickMode::Rectangle;
    case MapPickKind::Segments:
        return MapPickMode::Segments;
    case MapPickKind::Polyline:
        return MapPickMode::Polyline;
    case MapPickKind::Raw:
    case MapPickKind::WindowPoint:
        break;
    }
    return MapPickMode::None;
}

void ShowAgain(QDialog* dialog)
{
    if (!dialog)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

// The session is created at first use and never deleted, so no destructor runs for it at program
// exit.
MapPickSession& MapPickSession::Instance()
{
    static MapPickSession* session = new MapPickSession;
    return *session;
}

ZrPageView* MapPickSession::View() const
{
    return m_view;
}

bool MapPickSession::Targets(const ZrPageView* view) const
{
    return m_running && view && m_view.data() == view;
}

bool MapPickSession::Start(QDialog& dialog, MapPickRequest request)
{
    // The earlier pick is cancelled before its members are overwritten; its dialog comes back and
    // its completion callback is not run.
    if (m_running)
        Cancel();
    m_dialog = &dialog;
    m_request = std::move(request);
    dialog.hide();
    QWidget* main = m_request.frame;
    if (!main && m_request.view)
        main = m_request.view->window();
    if (main)
        main->raise();
    if (!main && m_request.window)
        main = m_request.window->window();
    // m_running is still false here, so the event filter does not take clicks or keys meant for
    // this message.
    ZrMessageBox::Info(m_request.instruction, QStringLiteral("Tip!"), main);
    if (m_request.kind == MapPickKind::WindowPoint)
        return StartWindowPoint(dialog, main);
    ZrPageView* view = m_request.view;
    // The view may have gone while the instruction was up.
    if (!view || !m_dialog)
        return GiveUpLookup(main);
    m_view = view;
    m_running = true;
    view->SetPickMode(PickModeFor(m_request.kind));
    // Points left from earlier use would count towards the number ViewReleased waits for.
    view->PickedPoints().clear();
    view->RefreshView(false);
    return Watch(*view, dialog);
}

bool MapPickSession::StartWindowPoint(QDialog& dialog, QWidget* main)
{
    QWidget* window = m_request.window;
    if (!window || !m_dialog)
        return GiveUpLookup(main);
    m_window = window;
    m_running = true;
    return Watch(*window, dialog);
}

// Runs before m_running is set and before Watch, so there is no filter, connection or pick mode to
// undo. Only the dialog and the request need resetting.
bool MapPickSession::GiveUpLookup(QWidget* main)
{
    ZrMessageBox::Info(PickText("Failed to lookup map", "查找地图失败"), QStringLiteral("Tip!"), main);
    ShowAgain(m_dialog);
    m_dialog = nullptr;
    m_request = {};
    return false;
}

bool MapPickSession::Watch(QObject& target, QDialog& dialog)
{
    m_viewGone = connect(&target, &QObject::destroyed, this, [this] {
        // Nothing left to pick on: as Esc, without the view to reset.
        if (m_running)
            Finish(true);
    });
    m_dialogGone = connect(&dialog, &QObject::destroyed, this, [this] {
        // Nobody left to hand the points to.
        if (m_running)
            Finish(false);
    });
    // A filter on the application sees the events of all widgets, so Esc and the right button work
    // wherever the focus or mouse is. Finish has to remove it again.
    qApp->installEventFilter(this);
    return true;
}

bool MapPickSession::WindowPointButton(QEvent::Type type, QPoint globalPos)
{
    // Press and double click are swallowed as well, so the widget under the mouse does not react
    // to the picking click.
    if (type != QEvent::MouseButtonRelease)
        return true;
    QPointer<QWidget> window = m_window;
    // Finish empties the request and m_window, so both are saved first. The handler then runs with
    // the dialog visible and the session free for a new Start.
    auto handler = std::move(m_request.windowPoint);
    Finish(true);
    // The position is relative to the requested window, even when another widget was clicked: with
    // the window's corner at (100, 50), a click at (130, 90) gives (30, 40).
    if (handler && window)
        handler(window->mapFromGlobal(globalPos), *window);
    return true;
}

void MapPickSession::Cancel()
{
    if (m_running)
        Finish(true);
}

// Ends the pick without showing the dialog again. A call for a dialog that does not own the
// running pick does nothing.
void MapPickSession::Abandon(QDialog& dialog)
{
    if (m_running && m_dialog == &dialog)
        Finish(false);
}

void MapPickSession::Finish(bool showDialog)
{
    // Cleared first, so that the destroyed handlers and the event filter do nothing if the calls
    // below set them off.
    m_running = false;
    qApp->removeEventFilter(this);
    disconnect(m_viewGone);
    disconnect(m_dialogGone);
    if (ZrPageView* view = m_view) {
        view->SetPickMode(MapPickMode::None);
        view->PickedPoints().clear();
        view->RefreshView(false);
    }
    // The dialog is shown last, from a local copy, when the members are already reset. A new pick
    // started while it appears is therefore not wiped out.
    QPointer<QDialog> dialog = m_dialog;
    m_view = nullptr;
    m_window = nullptr;
    m_dialog = nullptr;
    m_request = {};
    if (showDialog)
        ShowAgain(dialog);
}

void MapPickSession::Complete()
{
    QPointer<ZrPageView> view = m_view;
    if (!view)
        return;
    // The points are copied because Finish clears the view's list. The callback runs after the
    // dialog is back and only if the view still exists.
    const std::vector<model::D2DPoint> points = view->PickedPoints();
    auto completed = std::move(m_request.completed);
    Finish(true);
    if (completed && view)
        completed(points, *view);
}

// Only the pointer is dropped and the pick stays running. Finish then no longer calls into the
// view.
void MapPickSession::ViewGoing(ZrPageView& view)
{
    if (m_view.data() == &view)
        m_view = nullptr;
}

void MapPickSession::ViewReleased(ZrPageView& view)
{
    // A release counts only once the view has left its pick mode; while the mode is still set,
    // more points are expected.
    if (!Targets(&view) || view.PickMode() != MapPickMode::None)
        return;
    // Segments and polylines get 0 because they have no fixed number of points; the right button
    // ends them.
    const size_t needed = m_request.kind == MapPickKind::Point       ? 1
                          : m_request.kind == MapPickKind::Rectangle ? 2
                                                                     : 0;
    if (needed == 0 || view.PickedPoints().size() < needed)
        return;
    Complete();
}

void MapPickSession::RightButton(QEvent::Type type, QPoint globalPos)
{
    const bool segmented = m_request.kind == MapPickKind::Segments || m_request.kind == MapPickKind::Polyline;
    if (!segmented)
        return;
    const QEvent::Type ending =
        m_request.end == MapPickEnd::RightPress ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
    if (type != ending)
        return;
    ZrPageView* view = m_view;
    // Without a handler the right button simply completes the pick with the points so far.
    if (!m_request.rightButton || !view) {
        Complete();
        return;
    }
    QPointer<ZrPageView> guarded = view;
    const std::vector<model::D2DPoint> points = view->PickedPoints();
    // Copied, not moved, because after Continue, Keep or Back the pick goes on and the next right
    // click needs the handler again.
    auto handler = m_request.rightButton;
    // While this is set the filter lets everything through, so a menu opened by the handler gets
    // its own clicks and Esc.
    m_inRightButton = true;
    const MapPickRightChoice choice = handler(globalPos, points, *view);
    m_inRightButton = false;
    // The handler's menu may have let the view or the dialog go.
    if (!m_running || !guarded)
        return;
    // With three points picked, Continue goes on with none, Keep with three and Back with two.
    switch (choice) {
    case MapPickRightChoice::Complete:
        Complete();
        break;
    case MapPickRightChoice::Continue:
        guarded->PickedPoints().clear();
        guarded->RefreshView(false);
        break;
    case MapPickRightChoice::Keep:
        guarded->RefreshView(false);
        break;
    case MapPickRightChoice::Cancel:
        Cancel();
        break;
    case MapPickRightChoice::Back:
        if (!guarded->PickedPoints().empty())
            guarded->PickedPoints().pop_back();
        guarded->RefreshView(false);
        break;
    }
}

// With escTakesBackPoint and two points, the first two presses each remove one and the third
// cancels the pick.
void MapPickSession::Escape()
{
    ZrPageView* view = m_view;
    if (m_request.escTakesBackPoint && view && !view->PickedPoints().empty()) {
        view->PickedPoints().pop_back();
        view->RefreshView(false);
        return;
    }
    Cancel();
}

bool MapPickSession::eventFilter(QObject* watched, QEvent* event)
{
    // Taken where a widget receives it, after the window routed it (to the
    // focus, a grab or a popup), so each press counts once.
    if (!m_running || m_inRightButton || !watched->isWidgetType())
        return false;
    // A message box put up meanwhile keeps its own Esc and right button.
    if (QApplication::activeModalWidget())
        return false;
    // While the page prints the pick waits: its right button does nothing
    // (no choice may change the page the drawing reads) and Esc is left to
    // the progress display.
    if (m_view && m_view->InputHeld()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_request.kind == MapPickKind::WindowPoint && mouse->button() == Qt::LeftButton)
            return WindowPointButton(event->type(), mouse->globalPosition().toPoint());
        if (mouse->button() != Qt::RightButton)
            return false;
        // Qt reports the second press of a double click as MouseButtonDblClick, so it does not
        // count as another RightPress. Its release still arrives as an ordinary release.
        if (event->type() != QEvent::MouseButtonDblClick)
            RightButton(event->type(), mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::ContextMenu:
        // The right button belongs to the pick: no widget opens its menu.
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Keeps Esc shortcuts from firing: the key press comes to us.
            key->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress)
            Escape(); // the press and each auto-repeat
        return true;
    }
    default:
        return false;
    }
}

// Rejects the dialog when one of the watched objects is destroyed; null entries are skipped. The
// guard is the context of these connections, so deleting it ends the watch at once. As a child of
// the dialog it goes with it at the latest.
QObject* RejectDialogWhenGone(QDialog& dialog, std::initializer_list<QObject*> watched)
{
    auto* guard = new QObject(&dialog);
    QPointer<QDialog> guarded = &dialog;
    for (QObject* object : watched) {
        if (!object)
            continue;
        QObject::connect(object, &QObject::destroyed, guard, [guarded, guard] {
            if (!guarded)
                return;
            // Once: the first of the watched to go ends it.
            delete guard;
            // The pick has to end before the reject, and through Abandon, since Cancel would show
            // the dialog again.
            MapPickSession::Instance().Abandon(*guarded);
            guarded->reject();
        });
    }
    // A window closed after the dialog ended rejects nothing.
    QObject::connect(&dialog, &QDialog::finished, guard, [guard] { guard->deleteLater(); });
    return guard;
}

} // namespace zr
