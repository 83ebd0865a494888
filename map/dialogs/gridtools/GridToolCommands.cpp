/*
 * Connects the map view's grid commands to their dialogs and to the functions that write the new
 * grids. InstallMapGridTools registers the handlers; a command finds the main frame, lists the
 * open grids, shows its dialog, looks up the chosen grid's image by name and passes the written
 * file on to be opened. Point value and rectangle clip run in turns: a dialog sets the view's tool
 * mode, and the click or drag that follows comes back to a second handler, which shows a dialog
 * again. Windows can close while a dialog is up, so views and long-lived dialogs are held through
 * QPointer and tested again afterwards.
 */
#include "map/dialogs/gridtools/GridToolCommands.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/ZrAppPaths.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/gridtools/CDlgGridMaskGrid.h"
#include "map/dialogs/gridtools/GridToolDialogs.h"
#include "map/dialogs/gridtools/GridToolFiles.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

namespace zr::gridtools {

namespace {

// The language is asked at each call, so a text follows the setting in force when it is shown.
QString GtCmdSay(const char* english, const char* chinese)
{
    return QString::fromUtf8(IsEnglish() ? english : chinese);
}

QString GtCmdTip() { return GtCmdSay("Tip!", "提示"); }

// The main frame that holds the view (else the program's).
CMainFrame* Frame(const QWidget* from)
{
    // The starting widget itself is tested too. The result is null when neither a parent frame nor
    // the application exists, so callers test it before use.
    for (const QWidget* w = from; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMainFrame*>(const_cast<QWidget*>(w)))
            return frame;
    CZoralApp* app = CZoralApp::Instance();
    return app ? app->MainFrame() : nullptr;
}

QString ProjectFolder() { return QDir::fromNativeSeparators(ProcessTools::m_strProjectDir); }

// `active` is handed to the dialogs together with the names as the grid to start on; it stays 0
// unless GetOpenGridNames sets it.
struct GridList {
    QStringList names;
    int active = 0;
};

GridList OpenGrids(CMainFrame& frame)
{
    GridList g;
    frame.GetOpenGridNames(g.names, g.active);
    return g;
}

// The grid window of `name` (full path or file name, any case).
CChildFrameMap* GridWindow(CMainFrame& frame, const QString& name, bool visibleOnly)
{
    if (name.isEmpty())
        return nullptr;
    // A full path or a bare file name will do: "a.grd" matches a window on "D:/x/A.GRD". With two
    // open grids of the same file name a bare name takes the first one met, so a full path is the
    // exact way to ask.
    const auto matches = [&](const CChildFrameMap* w) {
        if (!w || !w->IsGridWindow() || (visibleOnly && !w->isVisible()))
            return false;
        const QString path = w->GetMapDoc() ? w->GetMapDoc()->GetPathName() : QString();
        return path.compare(name, Qt::CaseInsensitive) == 0 ||
               QFileInfo(path).fileName().compare(name, Qt::CaseInsensitive) == 0;
    };
    // Walking from the active window, in window order.
    ZrChildFrame* start = frame.ActiveChildFrame();
    ZrChildFrame* w = start;
    // The walk ends when it is back at the starting window. The count is a stop for a chain that
    // never returns there.
    for (int guard = 0; w && guard < 100000; ++guard) {
        if (auto* map = dynamic_cast<CChildFrameMap*>(w); matches(map))
            return map;
        w = frame.NextChildFrame(w);
        if (w == start)
            break;
    }
    // Serves the case where the walk found nothing, for example because no window is active. The
    // find goes through the same test, so a hidden window is still turned down when only visible
    // ones are wanted.
    if (auto* map = dynamic_cast<CChildFrameMap*>(frame.FindGridFrameByName(name)); matches(map))
        return map;
    return nullptr;
}

// Folds every missing link (no window, no document, no image, an image that is not a grid) into
// one null, so callers need a single test.
CmImage* WindowImage(CChildFrameMap* w)
{
    CMapDoc* doc = w ? w->GetMapDoc() : nullptr;
    CmImage* image = doc ? doc->GetGridImage() : nullptr;
    return image && image->IsGrdImg() ? image : nullptr;
}

// Shows a tool's result: written grids open as grid windows; anything else
// is said and nothing opens.
// Opens a grid a tool wrote, in a grid window of its own.
void OpenWrittenGrid(CMainFrame& frame, const QString& output, bool deleteCache, const QString& csName = {},
                     const QString& proj4 = {})
{
    // The file stays on disk when it cannot be opened, so the message names its path for the user
    // to find it.
    if (!ReopenGridMap(frame, output, deleteCache, csName, proj4))
        ZrMessageBox::Warning(GtCmdSay("The grid %1 was written but cannot be opened.", "网格 %1 已写入，但无法打开。")
                                  .arg(QDir::toNativeSeparators(output)),
                              GtCmdTip(), &frame);
}

// Cancelled is tested first so that the user's own cancel is not reported as a failure. An empty
// clip gets the shared text instead of the result's message, and only a good result reaches the
// window opener.
void ShowResult(CMainFrame& frame, const GridToolResult& r, const QString& output, bool deleteCache)
{
    if (r.status == GridToolStatus::Cancelled)
        return;
    if (r.status == GridToolStatus::Empty) {
        ZrMessageBox::Info(ClippedGridEmptyMessage(), GtCmdTip(), &frame);
        return;
    }
    if (!r.Ok()) {
        ZrMessageBox::Warning(r.message, GtCmdTip(), &frame);
        return;
    }
    OpenWrittenGrid(frame, output, deleteCache);
}

// The project's remembered inputs of one dialog.
mapdlg::MapDialogSettings Remembered(const CMainFrame& frame, const char* section)
{
    // The settings belong to the project; the section keeps the dialogs' inputs apart.
    const mapdlg::ProjectMapSettingsPlace place = mapdlg::ProjectMapSettings(&frame);
    return mapdlg::MapDialogSettings(place.ini, QString::fromLatin1(section), place.folder);
}

void GridNotFound(CMainFrame& frame) { ZrMessageBox::Warning(GtCmdSay("Grid Not Found!", "未找到网格！"), GtCmdTip(), &frame); }

void NoGridOpen(CMainFrame& frame)
{
    ZrMessageBox::Warning(GtCmdSay("There is no map in the current project, please create or open a map!",
                              "当前工程中没有地图，请新建或打开地图！"),
                          GtCmdTip(), &frame);
}

// ---- point value ----------------------------------------------------------

void BackToCursor(CDlgMapView& view)
{
    // Both modes are reset together, so that no grid tool stays active under the plain cursor.
    view.SetGridToolMode(MapGridTool::None);
    view.SetSelectMode(MapSelectMode::Cursor);
}

// Only shows the dialog and reports whether it was applied; the caller then puts its view into
// point value mode, and the values come from later clicks.
bool AskPointValue(CMainFrame& frame)
{
    CPointValueInterface dlg(&frame);
    const GridList g = OpenGrids(frame);
    dlg.SetInitData(g.names, g.active);
    dlg.SetWorkPath(ProjectFolder());
    return dlg.Show() == kShowApply;
}

// Handles one click of the point value tool. The mode is switched off while the dialog is up and
// set again only if the user goes on: Apply waits for the next click, Draw first asks for the
// settings again, and Stop returns to the cursor. With any other result the grid tool simply stays
// off.
void PointValueClick(CDlgMapView& view, const model::D2DPoint& at)
{
    CMainFrame* frame = Frame(&view);
    view.SetGridToolMode(MapGridTool::None);
    if (!frame || !view.GetMapDoc())
        return;
    CGridValueAtPtInterface dlg(&view);
    dlg.SetInitData(at.x, at.y);
    if (CmImage* image = view.GetMapDoc()->GetGridImage())
        dlg.SetProjParam(image->m_strCoordName);
    dlg.SetGrids(OpenGrids(*frame).names);
    // The dialog asks for images by grid name through this handler, so it needs no knowledge of
    // windows. FindOpenGridImage sees only visible grid windows.
    dlg.SetSelectDocHandler([frame](const QString& name) { return FindOpenGridImage(*frame, name); });
    // Show() handles events until the dialog ends, and the window may be closed meanwhile; `view`
    // is a plain reference and must not be touched after that.
    QPointer<CDlgMapView> guard(&view);
    const int r = dlg.Show();
    if (!guard)
        return;
    switch (r) {
    case kShowApply:
        view.SetGridToolMode(MapGridTool::PointValue);
        break;
    case kShowDraw:
        // AskPointValue shows a second dialog, so the guard is tested after it and again in the
        // other branch, which is also reached when the view has gone.
        if (AskPointValue(*frame) && guard)
            view.SetGridToolMode(MapGridTool::PointValue);
        else if (guard)
            BackToCursor(view);
        break;
    case kShowStop:
        BackToCursor(view);
        break;
    default:
        break;
    }
}

// ---- rectangle clip -------------------------------------------------------

// Result 2: the window to drag the rectangle in.
void StartClipRectangle(CMainFrame& frame, const QString& inputGrid)
{
    const bool current = ZrMessageBox::AskYesNo(
        GtCmdSay("Use the current grid or the selected grid for the clipping range?\nYes: the current grid\nNo: the "
            "selected grid",
            "使用当前网格还是所选网格作为裁剪范围？\n是：当前网格\n否：所选网格"),
        GtCmdTip(), &frame);
    CChildFrameMap* target = nullptr;
    // "Current" means the active window if it is a visible grid window; otherwise the first grid
    // in the list that has one. "Selected" means the grid chosen in the dialog.
    if (current) {
        const GridList g = OpenGrids(frame);
        if (auto* active = dynamic_cast<CChildFrameMap*>(frame.ActiveChildFrame());
            active && active->IsGridWindow() && active->isVisible())
            target = active;
        // The !target condition skips the search when the active window already served and ends it
        // at the first hit.
        for (int i = 0; !target && i < g.names.size(); ++i)
            target = GridWindow(frame, g.names[i], true);
    } else {
        target = GridWindow(frame, inputGrid, true);
    }
    if (!target || !target->GetMapView()) {
        GridNotFound(frame);
        return;
    }
    // The window comes to the front before its mode is set, so the user drags on the grid that is
    // waiting for the rectangle. The finished drag arrives in ClipRectangleDrawn.
    frame.ActivateChildFrame(target);
    target->GetMapView()->SetGridToolMode(MapGridTool::ClipRectangles);
}

// The grid is looked up by name at the moment of use, since it may have been closed while a dialog
// was up. An empty output path ends the command without a message. This is the one tool that
// passes true for deleteCache.
void ApplyClipRectangle(CMainFrame& frame, const QString& inputGrid, const MASKGRID& mask)
{
    CmImage* image = WindowImage(GridWindow(frame, inputGrid, true));
    if (!image) {
        GridNotFound(frame);
        return;
    }
    if (mask.outputPath.isEmpty())
        return;
    ShowResult(frame, ClipGridToFile(*image, mask), mask.outputPath, true);
}

// First round of the rectangle clip. Draw sends the user to a map window to drag the limits, Apply
// clips at once with the dialog's own data, and any other result ends the command.
void ClipRectangleCommand(CDlgMapView& view)
{
    CMainFrame* frame = Frame(&view);
    if (!frame)
        return;
    CCreateGridInterface dlg(frame);
    const GridList g = OpenGrids(*frame);
    dlg.SetWorkPath(ProjectFolder());
    dlg.SetInitData2(g.names, g.active);
    const int r = dlg.Show2();
    if (r == kShowDraw)
        StartClipRectangle(*frame, dlg.GetInputGrid());
    else if (r == kShowApply)
        ApplyClipRectangle(*frame, dlg.GetInputGrid(), dlg.GetData());
}

// Second round of the rectangle clip, called with the two corners of the drag: the dialog opens
// again with the limits filled in, and the user can apply them or draw anew.
void ClipRectangleDrawn(CDlgMapView& view, const model::D2DPoint& a, const model::D2DPoint& b)
{
    CMainFrame* frame = Frame(&view);
    if (!frame)
        return;
    QPointer<CDlgMapView> guard(&view);
    CCreateGridInterface dlg(frame);
    const GridList g = OpenGrids(*frame);
    dlg.SetWorkPath(ProjectFolder());
    dlg.SetInitData2(g.names, g.active);
    // The grid the rectangle was drawn on is the one to clip.
    if (CMapDoc* doc = view.GetMapDoc())
        for (int i = 0; i < g.names.size(); ++i)
            if (g.names[i].compare(doc->GetPathName(), Qt::CaseInsensitive) == 0)
                dlg.GridBox()->setCurrentIndex(i);
    const MASKGRID m = ClipRectangleFromPoints({}, a, b);
    dlg.SetInitData(m.minX, m.maxX, m.minY, m.maxY);
    const int r = dlg.Show();
    // Returns before the reset below: StartClipRectangle may have put this same view into clip
    // mode, and BackToCursor would switch it off again.
    if (r == kShowDraw) {
        StartClipRectangle(*frame, dlg.GetInputGrid());
        return;
    }
    // Only the reset needs the view. The clip itself works from the frame and the grid's name, so
    // it does not depend on the guard.
    if (guard)
        BackToCursor(view);
    if (r == kShowApply)
        ApplyClipRectangle(*frame, dlg.GetInputGrid(), dlg.GetData());
}

// ---- polygon clip ---------------------------------------------------------

void ApplyPolygonClip(CMainFrame& frame, const MASKGRIDPLY& m)
{
    // Hidden grid windows are accepted here, unlike in the rectangle clip. If the grid is no
    // longer open the command ends without a message.
    CmImage* image = WindowImage(GridWindow(frame, m.inputGrid, false));
    if (!image)
        return;
    ShowResult(frame, ClipGridByPolygonFile(*image, m.polygonFile, m.clipMode, m.outputGrid), m.outputGrid, false);
}

// The drawn polygon saved as a polygon file; false when the user cancelled
// or the file could not be written (the clip then ends).
bool SavePickedPolygonFile(CMainFrame& frame, const std::vector<model::D2DPoint>& points, QString& saved)
{
    QSettings config(PolygonClipConfigPath(), QSettings::IniFormat);
    // The remembered folder is used only while it still exists; otherwise the picker starts in the
    // project's folder.
    QString folder = config.value(QStringLiteral("MaskGrid/PlyPath")).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = ProjectFolder();
    QString path = ZrFilePicker::GetSaveFileName(GtCmdSay("Save Polygon File", "保存多边形文件"), folder,
                                                 GtCmdSay("Polygon File (*.ply)", "多边形文件 (*.ply)"), &frame);
    if (path.isEmpty())
        return false;
    // The suffix is added unless it is there in any case: "area" becomes "area.ply", "area.PLY"
    // stays, and "area.txt" becomes "area.txt.ply".
    if (!path.endsWith(QLatin1String(".ply"), Qt::CaseInsensitive))
        path += QLatin1String(".ply");
    QString error;
    if (!WriteClipPolygonFile(path, points, &error)) {
        ZrMessageBox::Warning(error, GtCmdTip(), &frame);
        return false;
    }
    const QFileInfo info(path);
    ZrMessageBox::Info(GtCmdSay("Draw <%1> file successfully", "绘制 <%1> 文件成功").arg(info.fileName()), GtCmdTip(), &frame);
    // Name and folder are remembered only after the file was written, so a cancelled or failed
    // save leaves the earlier ones in place.
    config.setValue(QStringLiteral("MaskGrid/PlyName"), info.fileName());
    config.setValue(QStringLiteral("MaskGrid/PlyPath"), info.absolutePath());
    saved = info.absoluteFilePath();
    return true;
}

void PolygonClipCommand(CDlgMapView& view)
{
    CMainFrame* frame = Frame(&view);
    if (!frame)
        return;
    // The dialog lives on the heap because this function returns while it is still open; the user
    // needs the map to draw the polygon. Deleting on close is turned off so the finish handler can
    // still read its data, and that handler then deletes it.
    auto* dlg = new CMaskGridInterface(frame);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    const GridList g = OpenGrids(*frame);
    dlg->SetInitData(g.names, g.active);
    dlg->SetWorkPath(ProjectFolder());
    dlg->UseSettings(Remembered(*frame, "MaskGrid"));
    QPointer<CMaskGridInterface> safe(dlg);
    QPointer<CDlgMapView> target(&view);
    // Both this handler and the pick's completion run later, when the dialog may be gone, so they
    // hold it through a QPointer and test it first.
    dlg->SetDrawHandler([safe, target, frame] {
        if (!safe)
            return;
        MapPickRequest request;
        request.kind = MapPickKind::Polyline;
        request.instruction = GtCmdSay("Select a point on the screen to draw a polygon, right-click to complete the "
                                  "selection",
                                  "在屏幕上单击选点绘制多边形，右键完成选择");
        request.view = target;
        request.frame = frame;
        request.escTakesBackPoint = true;
        request.completed = [safe, frame](const std::vector<model::D2DPoint>& points, ZrPageView&) {
            if (!safe)
                return;
            // Fewer than three points enclose no area. The dialog is left open and no file is
            // written, so the user can draw again.
            if (points.size() < 3) {
                ZrMessageBox::Warning(GtCmdSay("A polygon needs at least three points.", "多边形至少需要三个点。"), GtCmdTip(),
                                      safe);
                return;
            }
            QString saved;
            if (!SavePickedPolygonFile(*frame, points, saved)) {
                // Cancelled or not written: the clip ends here.
                if (safe)
                    safe->reject();
                return;
            }
            // Tested again because the file picker and message boxes in between let events
            // through.
            if (safe)
                safe->SetPolygonFile(saved);
        };
        MapPickSession::Instance().Start(*safe, std::move(request));
    });
    ZrOpenDialog::Open(*dlg, [safe, frame](int result) {
        if (!safe)
            return;
        // The inputs are copied before the dialog is given up, so the clip below works on its own
        // data.
        const MASKGRIDPLY m = safe->GetData();
        safe->deleteLater();
        if (result == kShowApply)
            ApplyPolygonClip(*frame, m);
    });
}

// The frame of the view with the open grids in `g`; nullptr (after saying
// so) when no grid is open.
CMainFrame* FrameWithGrids(CDlgMapView& view, GridList& g)
{
    CMainFrame* frame = Frame(&view);
    if (!frame)
        return nullptr;
    g = OpenGrids(*frame);
    if (g.names.isEmpty()) {
        NoGridOpen(*frame);
        return nullptr;
    }
    return frame;
}

// A grid tool's dialog starts on the open grids, in the project's folder.
template <class Dialog>
void StartGridDialog(Dialog& dlg, const GridList& g)
{
    // Fits any dialog type that has SetInitData(names, active) and SetWorkPath.
    dlg.SetInitData(g.names, g.active);
    dlg.SetWorkPath(ProjectFolder());
}

// ---- clip by another grid -------------------------------------------------

void ClipByGridCommand(CDlgMapView& view)
{
    GridList g;
    CMainFrame* frame = FrameWithGrids(view, g);
    if (!frame)
        return;
    // The setters come before Initialize, which builds the lists from the grid paths and then
    // applies the remembered inputs. The view's document goes along as the one to keep busy during
    // the clip.
    auto* dlg = new CDlgGridMaskGrid(frame);
    dlg->SetGridList(g.names);
    dlg->SetOutputFolder(ProjectFolder());
    mapdlg::RememberInProjectSettings(*frame, *dlg);
    dlg->SetFrame(frame, view.GetMapDoc());
    dlg->Initialize();
    QPointer<CDlgGridMaskGrid> safe(dlg);
    QPointer<CMainFrame> main(frame);
    // Runs when the dialog has closed. The clip is already done by then, so only the result is
    // opened. Both paths are copied before the dialog is given up, and the frame is tested because
    // it may have closed too.
    ZrOpenDialog::Open(*dlg, [safe, main](int result) {
        if (!safe)
            return;
        const QString output = safe->OutputPath();
        const QString clipPath = safe->ClipPath();
        safe->deleteLater();
        if (result != QDialog::Accepted || !main)
            return;
        // The clipped grid lies where its source lies: it keeps the source's
        // coordinate system.
        QString csName, proj4;
        // The source grid is found only while its window is open and visible; otherwise both texts
        // stay empty and the result opens without a given coordinate system.
        if (const CmImage* source = clipPath.isEmpty() ? nullptr : FindOpenGridImage(*main, clipPath)) {
            csName = source->m_strCoordName;
            proj4 = source->m_strProjParam;
        }
        OpenWrittenGrid(*main, output, false, csName, proj4);
    });
}

// ---- expand and fill ------------------------------------------------------

void ExpandCommand(CDlgMapView& view)
{
    GridList g;
    CMainFrame* frame = FrameWithGrids(view, g);
    if (!frame)
        return;
    CExpandGridInterface dlg(frame);
    StartGridDialog(dlg, g);
    dlg.UseSettings(Remembered(*frame, "ExpandGrid"));
    if (dlg.Show() != kShowApply)
        return;
    // The dialog only collects the inputs. The source is then found by name, hidden windows
    // included, and the user is told if it is no longer open.
    const stExpandGrid e = dlg.GetData();
    CmImage* image = WindowImage(GridWindow(*frame, e.inputGrid, false));
    if (!image) {
        GridNotFound(*frame);
        return;
    }
    ShowResult(*frame, ExpandGridToFile(*image, e.xPercent, e.yPercent, e.eachSide, e.outputGrid), e.outputGrid,
               false);
}

void FillNullCommand(CDlgMapView& view)
{
    GridList g;
    CMainFrame* frame = FrameWithGrids(view, g);
    if (!frame)
        return;
    CFillDummyInterface dlg(frame);
    StartGridDialog(dlg, g);
    if (dlg.Show() != kShowApply)
        return;
    // Same course as ExpandCommand, with the output path as the dialog's data and the input grid
    // asked for separately.
    const QString out = dlg.GetData();
    CmImage* image = WindowImage(GridWindow(*frame, dlg.GetInGrid(), false));
    if (!image) {
        GridNotFound(*frame);
        return;
    }
    ShowResult(*frame, FillNullToFile(*image, out), out, false);
}

} // namespace

CmImage* FindOpenGridImage(CMainFrame& frame, const QString& name)
{
    // Hidden grid windows are not found; null also covers an empty name and a window without a
    // grid image.
    return WindowImage(GridWindow(frame, name, true));
}

// Lies in the user's configuration folder, so the polygon folder is shared between projects,
// unlike the dialog inputs kept in the project's settings.
QString PolygonClipConfigPath() { return QDir(ZrAppPaths::UserConfigFolder()).filePath(QStringLiteral("config.ini")); }

// The handlers are set on the view class, not on one view, and each receives the view it is to
// work on. The last two calls register the second rounds: without them a click or a dragged
// rectangle would have nothing to continue the tool.
void InstallMapGridTools()
{
    // Applying the dialog only sets the mode; the reading itself happens in PointValueClick.
    CDlgMapView::SetGridToolCommand(kCmdPointValue, {[](CDlgMapView& view) {
                                                         if (CMainFrame* frame = Frame(&view); frame && AskPointValue(*frame))
                                                             view.SetGridToolMode(MapGridTool::PointValue);
                                                     },
                                                     {}});
    CDlgMapView::SetGridToolCommand(kCmdClipRectangles, {ClipRectangleCommand, {}});
    CDlgMapView::SetGridToolCommand(kCmdPolyFileClip, {PolygonClipCommand, {}});
    CDlgMapView::SetGridToolCommand(kCmdClipByGrid, {ClipByGridCommand, {}});
    CDlgMapView::SetGridToolCommand(kCmdExpand, {ExpandCommand, {}});
    CDlgMapView::SetGridToolCommand(kCmdFillNull, {FillNullCommand, {}});
    CDlgMapView::SetGridToolClick(MapGridTool::PointValue, PointValueClick);
    CDlgMapView::SetGridToolRectangle(ClipRectangleDrawn);
}

} // namespace zr::gridtools
