#pragma once
// A map view's right-button menu as data: built anew for every click from
// the view's modes, then turned into a QMenu. Tests read the data.
#include <QString>

#include <vector>

namespace zr {

struct MapMenuItem {
    int id = 0;          // command id; 0 for a separator or a submenu
    QString text;        // empty for a separator
    bool enabled = true;
    bool checked = false;
    std::vector<MapMenuItem> submenu{}; // non-empty: a submenu titled text

    bool IsSeparator() const { return id == 0 && text.isEmpty() && submenu.empty(); }
    static MapMenuItem Separator() { return {}; }
};

using MapMenu = std::vector<MapMenuItem>;

} // namespace zr
