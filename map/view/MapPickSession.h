#pragma once
// Picking points on a page for a dialog. The dialog (opened with
// ZrOpenDialog, never exec()) hands a request to the one session of the
// process: the session hides the dialog, tells the user what to click, puts
// the target view (a plan map's or a section map's) into its pick mode and
// lets the view collect the clicks. When the pick is complete the dialog gets
// the points (map coordinates on a plan page, page coordinates on a section
// page: ZrPageView::PickPointAt) and the view, and is shown again; Esc shows
// it again with nothing changed.
//
// A window point (the 3-D view's colour-bar placement) targets a plain
// widget instead of a page view: the next left-button release anywhere in
// the program ends the pick and the dialog gets that point in the widget's
// client pixels (outside the widget when released elsewhere); the left
// press and release are taken from every widget meanwhile, so the click
// turns or moves nothing.
//
// While a session runs it filters the whole program's input: right-button
// presses and releases and the Esc key go to the session alone, whatever
// widget they were meant for (a right click on a toolbar ends a polyline
// pick; Esc works wherever the focus is and never reaches the view). Left
// clicks elsewhere reach their widgets unchanged and the map stays live.
#include "map/model/Geometry.h"

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

class CMainFrame;
class QPainter;

namespace zr {

class ZrPageView;

enum class MapPickKind {
    Point,     // one click
    Rectangle, // two clicks, the corners in click order
    Segments,  // pairs of clicks, ended by the right button
    Polyline,  // clicks, ended by the right button
    Raw,       // the view's mouse input goes to the dialog alone
    WindowPoint, // one left-button release, in the client pixels of `window`
};

// Which right-button event ends a segments or polyline pick.
enum class MapPickEnd {
    RightPress,
    RightRelease,
};

// What a dialog's right-button handler asks of a segments or polyline pick.
enum class MapPickRightChoice {
    Complete, // the pick ends and the dialog gets the points
    Continue, // the dialog took the points: the list is emptied, picking goes on
    Keep,     // nothing happens: picking goes on with the points kept
    Cancel,   // the pick ends as Esc would end it
    Back,     // the last point is taken back: picking goes on
};

struct MapPickRequest {
    MapPickKind kind = MapPickKind::Point;
    // The message that tells the user what to click.
    QString instruction;
    // The view to pick on: the one the dialog was given, else the active map
    // view of the main frame (the caller looks it up); null when there is none.
    QPointer<ZrPageView> view;
    // The main frame raised while the user picks; the view's window when null.
    CMainFrame* frame = nullptr;
    MapPickEnd end = MapPickEnd::RightRelease;
    // Esc takes back the last point (and ends the pick when none is left)
    // instead of cancelling at once.
    bool escTakesBackPoint = false;
    // The points in map coordinates and the view they were picked on. Runs
    // after the view was reset and the dialog shown again.
    // A dialog that picks on plan views only takes the view as a CDlgMapView.
    std::function<void(const std::vector<model::D2DPoint>& points, ZrPageView& view)> completed;
    // When set, asked before each left click becomes a point; false ignores
    // the click (a point outside what the dialog can use).
    std::function<bool(const model::D2DPoint& point, ZrPageView& view)> acceptPoint;
    // Segments and polyline: when set, runs on the ending right-button event
    // (with the mouse position on the screen, the points so far and the view)
    // and decides how the pick goes on; without it the pick completes.
    std::function<MapPickRightChoice(QPoint globalPos, const std::vector<model::D2DPoint>& points, ZrPageView& view)>
        rightButton;
    // Raw kind: the view's press, move (no button) and release in client
    // pixels, and the dialog's rubber shapes drawn over the map.
    std::function<void(QEvent::Type type, QPoint p, Qt::MouseButton button)> raw;
    std::function<void(QPainter& painter)> rawOverlay;
    // Window point: the widget whose client pixels the point is given in
    // (used instead of `view`), and what receives the point. Runs after the
    // dialog was shown again.
    QPointer<QWidget> window;
    std::function<void(QPoint clientPixel, QWidget& window)> windowPoint;
};

class MapPickSession : public QObject {
    Q_OBJECT
public:
    static MapPickSession& Instance();

    // Starts a pick for `dialog`. A running pick is ended first as Esc would
    // end it. False when no view could be found: the user was told and the
    // dialog is shown again.
    bool Start(QDialog& dialog, MapPickRequest request);
    // Ends the running pick as Esc would: the view back to no pick and the
    // dialog shown with its fields unchanged.
    void Cancel();
    // Ends the running pick of `dialog` without showing it (it is going).
    void Abandon(QDialog& dialog);

    bool IsRunning() const { return m_running; }
    QDialog* Dialog() const { return m_dialog; }
    ZrPageView* View() const;
    // True while a pick runs on `view`.
    bool Targets(const ZrPageView* view) const;
    MapPickKind Kind() const { return m_request.kind; }
    const MapPickRequest& Request() const { return m_request; }

    // The target view reports a left-button release it took part in: a point
    // or rectangle pick completes when the view has left its pick mode
    // holding the points it needs.
    void ViewReleased(ZrPageView& view);
    // The view is being destroyed: a pick on it no longer touches it (the
    // pick itself ends when the view announces its end).
    void ViewGoing(ZrPageView& view);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MapPickSession() = default;
    void RightButton(QEvent::Type type, QPoint globalPos);
    void Escape();
    void Complete();
    bool StartWindowPoint(QDialog& dialog, QWidget* main);
    // Tells that there is nothing to pick on, shows the dialog again and
    // ends the request; false, for the start to return.
    bool GiveUpLookup(QWidget* main);
    // Ends the pick when the target or the dialog goes, and starts
    // watching the input; true, for the start to return.
    bool Watch(QObject& target, QDialog& dialog);
    // A window-point pick's left button: the release completes it.
    bool WindowPointButton(QEvent::Type type, QPoint globalPos);
    // Leaves the pick: the view reset, the filter removed; the dialog shown
    // again when `showDialog`.
    void Finish(bool showDialog);

    bool m_running = false;
    // While the dialog's right-button handler runs (it may show a menu), the
    // program's input is not taken.
    bool m_inRightButton = false;
    QPointer<QDialog> m_dialog;
    QPointer<ZrPageView> m_view;
    QPointer<QWidget> m_window;
    MapPickRequest m_request;
    QMetaObject::Connection m_viewGone;
    QMetaObject::Connection m_dialogGone;
};

// The command side of a dialog that picks: when any of `watched` (the map
// window, its document and view) goes while the dialog is open or hidden, a
// pick it runs ends and the dialog is rejected, so no after-OK step runs on
// something that is gone. The guard returned (a child of the dialog) holds
// the watch; deleting it ends the watch, as the dialog's end does.
QObject* RejectDialogWhenGone(QDialog& dialog, std::initializer_list<QObject*> watched);

} // namespace zr
