#pragma once
// The last check before a new map takes a file name, shared by every dialog
// that names a new map (the new-map wizard, the map name of the vector
// imports): when the file exists, or a window shows that very file, the user
// is asked whether to overwrite it. Yes closes the windows of that file; No
// proposes a free name of the same stem. A map of that name in another
// folder is another map and is not asked about.
#include <QString>
#include <QStringList>

#include <functional>

class CMainFrame;
class QWidget;

namespace zr::newmap {

// The maps the program has open, as the check sees them.
struct OpenMapsAccess {
    // The names listed under "Map" in the project tree.
    std::function<QStringList()> mapNames;
    // The files of the open map windows.
    std::function<QStringList()> openMapFiles;
    // Closes the windows of a file without saving; false when one stays open.
    std::function<bool(const QString& path)> closeMapFile;
};

// The open map windows of `frame`.
OpenMapsAccess OpenMapsOf(CMainFrame& frame);

enum class MapFileDecision {
    Take,     // free, or the user agreed to overwrite it
    Proposed, // the user said No: `name` now holds a free name to offer
    Kept,     // a window of the file would not close: nothing changes
};

// The overwrite question "<name>The plan map already exists. Do you want to
// overwrite it?" (caption `caption`) for `folder` + `name`, asked only when
// the file exists or a window shows it.
MapFileDecision ConfirmNewMapFile(QString& name, const QString& folder, const OpenMapsAccess& maps,
                                  const QString& caption, QWidget* parent);

} // namespace zr::newmap
