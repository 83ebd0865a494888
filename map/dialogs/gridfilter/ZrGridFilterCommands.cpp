/*
 * Connects two commands of the main frame to their dialogs and supplies the condition registered
 * with each. The filter command runs while a grid window is in front: it gives its dialog the open
 * grids and a lookup into the frame's grid data, then has the frame reopen both output grids. The
 * other command gathers the legends on the front map's page and hands them to its dialog. No state
 * is kept between runs, since each handler builds its dialog as a local and reads the frame
 * afresh.
 */
#include "map/dialogs/gridfilter/ZrGridFilterCommands.h"

#include "app/CMainFrame.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/CDlgColorSaveAs.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/gridfilter/CDlgGridFilter.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"
#include "map/items/CLegend.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

#include <vector>

namespace zr {

namespace {

// True while the window in front shows a grid.
bool GridWindowInFront(const CMainFrame& frame)
{
    const ZrChildFrame* f = frame.ActiveChildFrame();
    return f && f->DocKind() == ZrDocKind::Map && f->MapFrameKind() == kMapFrameGrid;
}

// The legend layers of the page of the map in front, in the page's key order.
std::vector<ColorLegendEntry> FrontLegends(const CMainFrame& frame)
{
    std::vector<ColorLegendEntry> legends;
    const ZrMapWindows* windows = MapWindowsOf(frame);
    CChildFrameMap* window = windows ? windows->ActiveMapWindow(-1) : nullptr;
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    // A missing window, document or page ends in an empty list, which also makes the command's
    // registered condition false.
    if (!page)
        return legends;
    for (const auto& [key, group] : page->Groups()) {
        // The cast gives null for groups of other kinds and for an empty slot alike, so both are
        // skipped.
        const auto* legend = dynamic_cast<const items::CLegend*>(group.get());
        if (!legend)
            continue;
        ColorLegendEntry entry;
        entry.name = key;
        entry.colours.assign(legend->Colors.begin(), legend->Colors.end());
        entry.values = legend->Values;
        legends.push_back(std::move(entry));
    }
    return legends;
}

void RunGridFilter(CMainFrame& frame)
{
    QStringList grids;
    int active = 0;
    // The window test comes first, so RequireOpenGrids is not called at all when no grid is in
    // front.
    if (!GridWindowInFront(frame) || !frame.RequireOpenGrids(grids, active))
        return;
    // The lookup holds the frame by reference, which is enough because the dialog ends with this
    // function.
    CDlgGridFilter dlg([&frame](const QString& path) -> const CGrdData* { return frame.GetGridDataByName(path); },
                       &frame);
    const mapdlg::ProjectMapSettingsPlace settings = mapdlg::ProjectMapSettings(&frame);
    if (!settings.folder.isEmpty())
        dlg.SetWorkPath(settings.folder);
    dlg.SetGridList(grids, active);
    dlg.SetSettingsFile(settings.ini, settings.folder);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted || dlg.GetFilteredImagePath().isEmpty())
        return;
    // The outputs lie where the input lies: they take its coordinate system.
    QString csName, proj4;
    // If the input's window or image is no longer there, both strings stay empty and the outputs
    // are reopened without coordinate names.
    if (CChildFrameMap* input = FindMapWindowByPath(frame, dlg.InputPath())) {
        const CMapDoc* doc = input->GetMapDoc();
        if (const CmImage* image = doc ? doc->GetGridImage() : nullptr) {
            csName = image->m_strCoordName;
            proj4 = image->m_strProjParam;
        }
    }
    frame.ReopenWrittenGrid(dlg.GetFilteredImagePath(), csName, proj4);
    frame.ReopenWrittenGrid(dlg.GetRemainImagePath(), csName, proj4);
}

void RunColorTemplateTransformation(CMainFrame& frame)
{
    CDlgColorSaveAs dlg(FrontLegends(frame), &frame);
    const mapdlg::ProjectMapSettingsPlace settings = mapdlg::ProjectMapSettings(&frame);
    dlg.SetFolder(settings.folder);
    ZrModalDialog::Run(dlg);
}

} // namespace

void InstallGridFilterCommands(CMainFrame& frame)
{
    // The handlers outlive this call and keep only this pointer, so they must not run once the
    // frame is gone.
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        kCmdGridFilter2D, [main] { RunGridFilter(*main); }, [main] { return GridWindowInFront(*main); });
    // The condition collects the legends anew each time it is asked, so it follows the window in
    // front without a cache to refresh.
    frame.RegisterCommand(
        kCmdColorTemplateTransformation, [main] { RunColorTemplateTransformation(*main); },
        [main] { return !FrontLegends(*main).empty(); });
}

} // namespace zr
