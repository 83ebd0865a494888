/*
 * Resolves the map window and database a command needs, then runs a chain of dialogs over them
 * without blocking. FindMapDialogTarget fills the target, Start makes a command that watches its
 * objects, and Open shows a dialog whose end handler may call Open again or FinishOnMap. The count
 * of open dialogs, raised in Open and lowered after the handler, decides when EndWhenIdle deletes
 * the dialogs and the command.
 */
#include "map/dialogs/MapDialogCommand.h"

#include "app/CMainFrame.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialog>

#include <initializer_list>
#include <utility>

namespace zr::mapdlg {

namespace {

ZrChildFrame* FindTargetWindow(CMainFrame& frame, MapKind kind)
{
    switch (kind) {
    case MapKind::AnyMap:
        if (ZrChildFrame* f = frame.FindAnyMapFrame(1))
            return f;
        // The opener's outcome is not looked at here; the second search alone tells whether there
        // is a map now.
        OnOpenMap(frame);
        return frame.FindAnyMapFrame(1);
    case MapKind::MapDocument:
        return frame.RequireMapFrame();
    case MapKind::MapOrGrid:
        if (ZrChildFrame* f = frame.FindMapFrame(1))
            return f;
        if (ZrChildFrame* f = frame.FindGridFrame(1))
            return f;
        OnOpenMap(frame);
        return frame.FindMapFrame(1);
    }
    return nullptr;
}

} // namespace

bool FindMapDialogTarget(CMainFrame& frame, MapKind kind, bool needDatabase, MapDialogTarget& target)
{
    // Cleared first, so that an early return leaves no pointers from an earlier use of `target`.
    target = MapDialogTarget{};
    CChildFrameMap* window = CChildFrameMap::From(FindTargetWindow(frame, kind));
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    if (!doc || !doc->GetBasemap())
        return false;
    target.window = window;
    target.doc = doc;
    target.view = window->GetMapView();
    if (!needDatabase)
        return true;
    target.database = frame.GetActiveDatabase();
    if (!target.database)
        return false;
    target.databaseWindow = frame.FindDatabaseFrame(0);
    return true;
}

MapDialogCommand* MapDialogCommand::Start(CMainFrame& frame, const MapDialogTarget& target)
{
    return new MapDialogCommand(frame, target);
}

MapDialogCommand::MapDialogCommand(CMainFrame& frame, const MapDialogTarget& target)
    : QObject(&frame), m_frame(frame), m_target(target)
{
    // A QPointer reads null both when it was never set and when its object has died. These flags
    // tell the two apart: a command without a database window still counts as alive.
    m_hadWindow = !m_target.window.isNull();
    m_hadDoc = !m_target.doc.isNull();
    m_hadView = !m_target.view.isNull();
    m_hadDatabaseWindow = !m_target.databaseWindow.isNull();
    // Connected before any dialog's watch, so that the dialog rejected for a
    // window that goes already finds the target gone: a window's children
    // (its view) go while the window itself still exists.
    for (QObject* watched : std::initializer_list<QObject*>{m_target.window.data(), m_target.doc.data(),
                                                            m_target.view.data(), m_target.databaseWindow.data()})
        if (watched)
            connect(watched, &QObject::destroyed, this, [this] { m_gone = true; });
}

bool MapDialogCommand::TargetAlive() const
{
    return !m_gone && (!m_hadWindow || m_target.window) && (!m_hadDoc || m_target.doc) && (!m_hadView || m_target.view) &&
           (!m_hadDatabaseWindow || m_target.databaseWindow);
}

void MapDialogCommand::Open(QDialog* dialog, std::function<void(int result)> finished)
{
    if (!dialog)
        return;
    m_dialogs.emplace_back(dialog);
    ++m_openDialogs;
    // The dialogs were handed raw pointers to the page and the database:
    // when their owners go, the dialog goes with them, unanswered.
    RejectDialogWhenGone(*dialog, {m_target.window.data(), m_target.doc.data(), m_target.view.data(),
                                   m_target.databaseWindow.data()});
    // The handler may run after the command itself is deleted, so it holds a guarded pointer.
    QPointer<MapDialogCommand> self(this);
    ZrOpenDialog::Open(*dialog, [self, finished = std::move(finished)](int result) {
        if (!self)
            return;
        if (self->TargetAlive() && finished)
            finished(result);
        // Tested again because `finished` may have led to the command's deletion.
        if (self) {
            // Lowered only after `finished`: a follow-up dialog opened there raises the count from
            // 1 to 2, this brings it back to 1, and the command lives on.
            --self->m_openDialogs;
            self->EndWhenIdle();
        }
    });
}

void MapDialogCommand::EndWhenIdle()
{
    if (m_openDialogs > 0)
        return;
    // Deletion is deferred because this runs from a dialog's end handler, with that dialog's code
    // possibly still on the stack.
    for (const QPointer<QDialog>& d : m_dialogs)
        if (d)
            d->deleteLater();
    m_dialogs.clear();
    deleteLater();
}

void MapDialogCommand::FinishOnMap()
{
    // The handler's own work may have outlasted the map window, so the check made before it ran is
    // repeated.
    if (!TargetAlive())
        return;
    if (m_target.window)
        m_frame.ActivateChildFrame(m_target.window);
    if (m_target.view) {
        m_target.view->StopCadEditing();
        m_target.view->SetRenderDirty(true);
        m_target.view->update();
    }
    if (m_target.doc)
        m_target.doc->SetModifiedFlag(true);
}

} // namespace zr::mapdlg
