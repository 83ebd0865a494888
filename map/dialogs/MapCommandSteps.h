#pragma once
// The steps the map commands take around their dialogs: finding a map
// window that is not busy (and the database the dialog reads), letting the
// dialog remember its inputs in the project's map settings, and the map's
// closing steps once the dialog ended with OK.
#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>

#include <functional>

namespace zr::mapdlg {

// The command's map window and, with `needDatabase`, the active database;
// false when either is missing or the map is busy with other work (the
// user is told so).
inline bool FindIdleMapTarget(CMainFrame& frame, MapKind kind, bool needDatabase, MapDialogTarget& target)
{
    if (!FindMapDialogTarget(frame, kind, needDatabase, target) || !target.doc || (needDatabase && !target.database))
        return false;
    return !ZrBusyGuard::RefuseIfBusy(target.doc.data(), &frame);
}

// Points `dialog` at the open project's map settings, where it keeps its
// inputs between runs; without a project it keeps none.
template <class Dialog>
void RememberInProjectSettings(const CMainFrame& frame, Dialog& dialog)
{
    const ProjectMapSettingsPlace place = ProjectMapSettings(&frame);
    if (!place.ini.isEmpty())
        dialog.SetSettingsFile(place.ini, place.folder);
}

// The map window in front when its document shows a page that `accepts`
// takes (any page without `accepts`).
inline CChildFrameMap* PageWindowInFront(const CMainFrame& frame,
                                         const std::function<bool(const model::ZrBasemap&)>& accepts = {})
{
    CChildFrameMap* window = CChildFrameMap::From(frame.ActiveChildFrame());
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    const model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    return page && (!accepts || accepts(*page)) ? window : nullptr;
}

// That window as a command's target; false when there is none or its map is
// busy with other work (the user is told so).
inline bool FindIdlePageTarget(CMainFrame& frame, MapDialogTarget& target,
                               const std::function<bool(const model::ZrBasemap&)>& accepts = {})
{
    CChildFrameMap* window = PageWindowInFront(frame, accepts);
    if (!window)
        return false;
    target.window = window;
    target.doc = window->GetMapDoc();
    target.view = window->GetMapView();
    return !ZrBusyGuard::RefuseIfBusy(target.doc.data(), &frame);
}

// What the map document's handlers work on, from a running command: its
// page's document and view and the project's map settings file.
inline document::DocumentTarget DocumentTargetOf(const MapDialogCommand& command)
{
    const MapDialogTarget& t = command.Target();
    return {t.doc.data(), t.view.data(), ProjectMapSettings(&command.Frame()).ini};
}

// A dialog that works on the page of `target`: its document, view (to pick
// on) and main frame set, its remembered inputs found, then initialised.
template <class Dialog>
Dialog* MakePageDialog(CMainFrame& frame, const MapDialogTarget& target)
{
    auto* dialog = new Dialog(&frame);
    dialog->SetMapDocument(target.doc.data());
    dialog->SetView(target.view.data());
    dialog->SetFrame(&frame);
    RememberInProjectSettings(frame, *dialog);
    dialog->Initialize();
    return dialog;
}

// The `finished` handler of a dialog whose OK put its layer on the page:
// the map's closing steps.
inline std::function<void(int)> FinishOnMapWhenAccepted(MapDialogCommand* command)
{
    return [command](int result) {
        if (result == QDialog::Accepted)
            command->FinishOnMap();
    };
}

} // namespace zr::mapdlg
