#pragma once
// Shows a map view's right-button menu and tells which command was chosen.
// Tests put a runner in place of the popup so that nothing waits for a user.
#include "map/view/MapContextMenu.h"

#include <QPoint>

#include <functional>

class QWidget;

namespace zr {

class ZrCommandTarget;

// The chosen command id (as the item holds it), 0 when none was chosen.
using MapMenuRunner = std::function<int(const MapMenu& menu, QPoint globalPos)>;

// An empty runner restores the popup.
void SetMapMenuRunner(MapMenuRunner runner);

// Shows menu at globalPos (parented to parent) and returns the id of the
// chosen item; disabled items, separators and submenu titles never come back.
int RunMapMenu(const MapMenu& menu, QPoint globalPos, QWidget* parent);

// The item of that id, searched through the submenus; null when none.
const MapMenuItem* FindMapMenuItem(const MapMenu& menu, int id);

// An item in the program's language.
MapMenuItem MapMenuCommand(int id, const char* english, const char* chinese);
// The navigation items every page view's menu starts with: "Pan" to
// "Interactive Zoom".
void AppendMapNavigationItems(MapMenu& menu);
// "Show/Close Paper Border".
MapMenuItem MapPaperBorderItem();
// Runs a chosen item (0: nothing) as a command of target; ids above 0xFFFF
// arrive as their low 16 bits, as from any menu. What target does not run
// itself (the layer pane, ...) goes along the main window's command chain.
void RunMapMenuChoice(ZrCommandTarget& target, int chosen);

} // namespace zr
