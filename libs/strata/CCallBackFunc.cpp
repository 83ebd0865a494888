/*
 * Holds one process-wide refresh function for the 2-D views and one for the 3-D view, plus the
 * points being edited that the 2-D view draws. An empty function means nothing is registered,
 * which is what the Is... queries and the refresh calls test.
 */
#include "libs/strata/CCallBackFunc.h"

#include <utility>

namespace zr::strata {

namespace {

std::function<void(bool)>& ViewRefresh()
{
    // Created on first use, so registering works even during static initialisation.
    static std::function<void(bool)> refresh;
    return refresh;
}

std::function<void()>& View3DRefresh()
{
    static std::function<void()> refresh;
    return refresh;
}

} // namespace

void EnableViewRefresh(std::function<void(bool rebuild)> refresh) { ViewRefresh() = std::move(refresh); }
void DisableViewRefresh() { ViewRefresh() = nullptr; }
void Enable3DViewRefresh(std::function<void()> refresh) { View3DRefresh() = std::move(refresh); }
void Disable3DViewRefresh() { View3DRefresh() = nullptr; }
bool IsViewRefreshEnabled() { return static_cast<bool>(ViewRefresh()); }
bool Is3DViewRefreshEnabled() { return static_cast<bool>(View3DRefresh()); }

void RefreshView(bool rebuild)
{
    // A copy: the function may replace the registration while it runs.
    if (const std::function<void(bool)> refresh = ViewRefresh())
        refresh(rebuild);
}

GMDialogEditPoints& DialogEditPoints()
{
    static GMDialogEditPoints points;
    return points;
}

void Refresh3DView()
{
    if (const std::function<void()> refresh = View3DRefresh())
        refresh();
}

} // namespace zr::strata
