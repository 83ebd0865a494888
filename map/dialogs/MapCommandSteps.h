#pragma once
// The steps the map commands take around their dialogs: finding a map
// window that is not busy (and the database the dialog reads), letting the
// dialog remember its inputs in the project's map settings, and the map's
// closing steps once the dialog ended with OK.
#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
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
