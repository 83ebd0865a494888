#pragma once
// How the model library asks the window to redraw without knowing any
// widget: the window registers a function for its 2-D views (the flag asks
// for their images to be rebuilt) and one for its 3-D view; the library
// calls RefreshView / Refresh3DView. One registration of each kind at a
// time: a new one replaces the old; without one the calls do nothing.
// UI thread only.
#include "libs/strata/GeoModelTypes.h"

#include <functional>
#include <vector>

namespace zr::strata {

void EnableViewRefresh(std::function<void(bool rebuild)> refresh);
void DisableViewRefresh();
void Enable3DViewRefresh(std::function<void()> refresh);
void Disable3DViewRefresh();

// Whether a function of that kind is registered.
bool IsViewRefreshEnabled();
bool Is3DViewRefreshEnabled();

// Calls the registered function, if any. A function that registers another
// one (or none) while it runs finishes with its own state intact.
void RefreshView(bool rebuild);
void Refresh3DView();

// The points an open point dialog is editing, which the registered 2-D view
// draws over the layer while the refresh is enabled: the whole list being
// edited, and the current point with its show flag. The dialogs fill it and
// call RefreshView(false); they empty it when they close.
struct GMDialogEditPoints {
    std::vector<Point3d> features;
    std::vector<GMPoint5d> occurrences;
    bool showCurFeature = false;
    Point3d curFeature;
    bool showCurOccurrence = false;
    GMPoint5d curOccurrence;
    void Clear() { *this = GMDialogEditPoints(); }
};
GMDialogEditPoints& DialogEditPoints();

} // namespace zr::strata
