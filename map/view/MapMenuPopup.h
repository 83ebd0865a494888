#pragma once
// Shows a map view's right-button menu and tells which command was chosen.
// Tests put a runner in place of the popup so that nothing waits for a user.
#include "map/view/MapContextMenu.h"

#include <QPoint>

#include <functional>

class QWidget;

namespace zr {

// The chosen command id (as the item holds it), 0 when none was chosen.
using MapMenuRunner = std::function<int(const MapMenu& menu, QPoint globalPos)>;

// An empty runner restores the popup.
void SetMapMenuRunner(MapMenuRunner runner);

// Shows menu at globalPos (parented to parent) and returns the id of the
// chosen item; disabled items, separators and submenu titles never come back.
int RunMapMenu(const MapMenu& menu, QPoint globalPos, QWidget* parent);

// The item of that id, searched through the submenus; null when none.
const MapMenuItem* FindMapMenuItem(const MapMenu& menu, int id);

} // namespace zr
