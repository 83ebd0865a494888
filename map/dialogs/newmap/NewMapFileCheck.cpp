/*
 * Guards the step where a new map takes a file name that a file on disk or an open map window
 * already has. OpenMapsOf wraps the frame's map windows in three callbacks, and ConfirmNewMapFile
 * works through those alone, so it needs no frame itself and treats an unset callback as nothing
 * open. Windows are closed only after the user has agreed to overwrite.
 */
#include "map/dialogs/newmap/NewMapFileCheck.h"

#include <QFileInfo>
#include <QMessageBox>

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/newmap/NewMapLayout.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::newmap {

using mapdlg::Tr;

// The callbacks hold `frame` by reference, so it must outlive them. Each call lists the windows
// anew and so sees maps opened or closed since.
OpenMapsAccess OpenMapsOf(CMainFrame& frame)
{
    OpenMapsAccess maps;
    maps.mapNames = [&frame] {
        QStringList names;
        for (CChildFrameMap* w : MapWindows(frame, kMapFrameMap))
            names.append(w->MapName());
        return names;
    };
    maps.openMapFiles = [&frame] {
        QStringList files;
        for (CChildFrameMap* w : MapWindows(frame, kMapFrameMap))
            files.append(w->GetFilePath());
        return files;
    };
    maps.closeMapFile = [&frame](const QString& path) {
        // Stops at the first window that refuses; windows of the file closed before it stay
        // closed.
        for (CChildFrameMap* w : MapWindows(frame, kMapFrameMap))
            if (gridplace::SameFile(w->GetFilePath(), path) && !w->CloseWithoutSaving())
                return false;
        return true;
    };
    return maps;
}

MapFileDecision ConfirmNewMapFile(QString& name, const QString& folder, const OpenMapsAccess& maps,
                                  const QString& caption, QWidget* parent)
{
    // An empty folder leaves the bare name, which the file test then takes relative to the current
    // directory.
    const QString target = (folder.isEmpty() ? QString() : WithTrailingSlash(folder)) + name;
    QStringList openSame;
    if (maps.openMapFiles)
        for (const QString& p : maps.openMapFiles())
            if (gridplace::SameFile(p, target))
                openSame.append(p);
    if (openSame.isEmpty() && !QFileInfo::exists(target))
        return MapFileDecision::Take;
    const bool yes = ZrMessageBox::Show(name + Tr("The plan map already exists. Do you want to overwrite it?",
                                                  "平面图已存在，是否覆盖？"),
                                        caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Information,
                                        parent) == QMessageBox::Yes;
    if (!yes) {
        const QString free = FreeMapName(name, folder, maps.mapNames ? maps.mapNames() : QStringList());
        if (!free.isEmpty())
            name = free;
        return MapFileDecision::Proposed;
    }
    for (const QString& p : openSame)
        if (maps.closeMapFile && !maps.closeMapFile(p))
            return MapFileDecision::Kept; // the window stays: its map is not replaced
    return MapFileDecision::Take;
}

} // namespace zr::newmap
