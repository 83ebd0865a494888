/*
 * Connects the main frame to its map and grid windows: it supplies their maker, finds them, and
 * routes menu, toolbar and tree commands to them. InstallMapWindows creates one ZrMapWindows per
 * frame, whose constructor registers the commands and listens for window activation. The workspace
 * may not exist at that point, so EnsureWorkspaceHooks is tried again from command tests and on
 * activation until it has succeeded once. Maps and grids share the class CChildFrameMap and are
 * told apart by MapFrameKind; a kind below zero means either.
 */
#include "map/frame/ZrMapWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>

#include "app/CMainFrame.h"
#include "app/ZrDocTemplates.h"
#include "app/project/ZrProjectFile.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrPageFrame.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrCADToolBar.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

// The constructor sets this name and MapWindowsOf searches for it, so a frame is recognized as
// already installed only while both use the same text.
const char* const kMapWindowsObjectName = "ZrMapWindows";

// Menu commands of the map window.
constexpr int kCmdMapSave = 2322;
constexpr int kCmdMapSaveAs = 2323;
constexpr int kCmdMapSaveButton = 33076;
constexpr int kCmdCloneMap = 33000;
constexpr int kCmdCloseMap = 33001;
constexpr int kCmdCloseAllMap = 33055;

// The workspace tree's entries of the "Map" and "Grid" categories.
struct MapTreeIds {
    // The two tables below fill these fields by position. Reordering them would silently give
    // commands each other's ids.
    int closeAll, deleteAll, clone, close, remove, refresh, properties;
};
constexpr MapTreeIds kMapTreeIds{10404, 10405, 10406, 10409, 10410, 10411, 10412};
constexpr MapTreeIds kGridTreeIds{10454, 10455, 10457, 10460, 10461, 10462, 10463};

// The tree's "Properties" of each kind of window (kMapFrameMap, kMapFrameGrid),
// installed by the dialogs that show them.
std::function<void(CChildFrameMap*)>& PropertiesHandler(int kind)
{
    // The handlers are shared by all main frames. A slot is empty until its setter runs, and the
    // Properties command stays disabled until then. A kind other than kMapFrameGrid uses the first
    // slot.
    static std::function<void(CChildFrameMap*)> handlers[2];
    return handlers[kind == kMapFrameGrid ? 1 : 0];
}

QString MapWindowsMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

QString MapWindowsCleanPath(const QString& path)
{
    // Works on the text of the path alone, so the file need not exist and links are not followed:
    // "a/./b/../c.map" ends in "a/c.map". An empty path stays empty, which FindMapWindowByPath
    // takes as nothing to look for.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A grid's rename carries through to its layer, the layer's property file
// and the maps that show the same grid.
void MapWindowsFollowGridRename(CMainFrame& main, CChildFrameMap* window, const QString& oldPath)
{
    // Must run after RenameMap has succeeded, since the new path is read from the window. The
    // caller has to note the old path beforehand.
    CMapDoc* doc = window->GetMapDoc();
    model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    const QString newPath = window->MapPath();
    if (page) {
        if (model::ZrGrid* grid = page->FindFirstGrid()) {
            MapEditScope scope(doc);
            grid->SetGridPath(newPath);
            const QString name = window->MapName();
            // The last four characters are dropped as the extension: "Top.grd" gives "Top_GRD".
            // The lower bound of 0 keeps the length from turning negative for names shorter than
            // four characters.
            page->RenameGroup(grid, name.left(std::max<qsizetype>(0, name.size() - 4)) + QStringLiteral("_GRD"));
            page->SetFilePath(newPath);
            if (CmImage* image = grid->GetImage()) {
                // The deletion comes first, while the image still has its old property path. After
                // SetPropertyPath it would be aimed at the new file.
                image->DeleteGridProperty();
                image->SetPropertyPath(CmImage::CreatePropertyFilePath(newPath));
                image->SaveGridProperty();
            }
        }
    }
    // This runs even when the grid window has no page. Only maps where ReplaceGridPath reports a
    // change are marked modified, so the others do not ask for a save on closing.
    for (CChildFrameMap* map : MapWindows(main, kMapFrameMap)) {
        CMapDoc* mapDoc = map->GetMapDoc();
        model::ZrBasemap* mapPage = mapDoc ? mapDoc->GetBasemap() : nullptr;
        if (!mapPage)
            continue;
        MapEditScope scope(mapDoc);
        // The saved map must name the grid's new file to find it again.
        if (mapPage->ReplaceGridPath(oldPath, newPath))
            mapDoc->SetModifiedFlag(true);
    }
}

} // namespace

ZrMapWindows::ZrMapWindows(CMainFrame& frame) : QObject(&frame), m_frame(&frame)
{
    setObjectName(QLatin1String(kMapWindowsObjectName));
    // The shell makes map windows through the map template.
    ZrDocTemplates::SetFrameMaker(ZrDocKind::Map, [](CMainFrame& main, std::unique_ptr<ZrDocument> document,
                                                     int frameKind) -> ZrChildFrame* {
        // The type is tested before release, so a document of another class is still owned by the
        // unique_ptr and is deleted on return.
        if (!qobject_cast<CMapDoc*>(document.get()))
            return nullptr;
        std::unique_ptr<CMapDoc> doc(static_cast<CMapDoc*>(document.release()));
        return CChildFrameMap::Create(main, std::move(doc), frameKind);
    });
    RegisterCommands();
    connect(frame.MdiArea(), &QMdiArea::subWindowActivated, this, &ZrMapWindows::OnSubWindowActivated);
    EnsureWorkspaceHooks();
}

ZrMapWindows::~ZrMapWindows() = default;

CChildFrameMap* ZrMapWindows::ActiveMapWindow(int kind) const
{
    // There is no fallback to another window: when the active one is not a map window of the
    // wanted kind, the result is null.
    CChildFrameMap* w = CChildFrameMap::From(m_frame->ActiveChildFrame());
    if (!w || (kind >= 0 && w->MapFrameKind() != kind))
        return nullptr;
    return w;
}

CChildFrameMap* ZrMapWindows::SelectedMapWindow() const
{
    if (CWorkSpaceBar* bar = m_frame->WorkspaceBar())
        if (CChildFrameMap* w = CChildFrameMap::From(bar->Tree()->SelectedFrame()))
            return w;
    return ActiveMapWindow();
}

bool ZrMapWindows::SaveActiveMapAs()
{
    CChildFrameMap* w = ActiveMapWindow(kMapFrameMap);
    if (!w)
        return false;
    QString path = ZrFilePicker::GetSaveFileName(MapWindowsMsg("Save as", "另存为"), QFileInfo(w->MapPath()).path(),
                                                 MapWindowsMsg("Map File (*.map)", "地图文件 (*.map)"), m_frame);
    if (path.isEmpty())
        return false;
    // Only a name without any suffix is completed: "top" becomes "top.map", while "top.v2" stays
    // as typed because "v2" counts as its suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".map");
    return w->SaveMapAs(path);
}

void ZrMapWindows::RegisterCommands()
{
    CMainFrame& f = *m_frame;
    const auto activeMap = [this] {
        // The enabled tests double as the retry for the workspace hooks, so the tree gets its
        // openers once a command's state is asked for after the workspace appears.
        EnsureWorkspaceHooks();
        return ActiveMapWindow(kMapFrameMap) != nullptr;
    };
    const auto activeAny = [this] {
        EnsureWorkspaceHooks();
        return ActiveMapWindow() != nullptr;
    };
    f.RegisterCommand(kCmdMapSave, [this] {
        if (CChildFrameMap* w = ActiveMapWindow(kMapFrameMap))
            w->SaveMap();
    }, activeMap);
    // The toolbar's Save serves every page window (maps, section and
    // integrated maps).
    f.RegisterCommand(kCmdMapSaveButton, [this] {
        if (ZrPageFrame* w = ActiveSavablePageFrame(*m_frame))
            w->SaveMap();
    }, [this] {
        EnsureWorkspaceHooks();
        return ActiveSavablePageFrame(*m_frame) != nullptr;
    });
    f.RegisterCommand(kCmdMapSaveAs, [this] { SaveActiveMapAs(); }, activeMap);
    f.RegisterCommand(kCmdCloneMap, [this] {
        if (CChildFrameMap* w = ActiveMapWindow())
            w->CloneMap();
    }, activeAny);
    f.RegisterCommand(kCmdCloseMap, [this] {
        if (CChildFrameMap* w = ActiveMapWindow())
            w->CloseMap();
    }, activeAny);
    f.RegisterCommand(kCmdCloseAllMap, [this] { CloseAllMapFrames(*m_frame, kMapFrameMap); },
                      [this] { return !MapWindows(*m_frame, kMapFrameMap).empty(); });

    for (const auto& [ids, kind] : {std::pair{kMapTreeIds, kMapFrameMap}, std::pair{kGridTreeIds, kMapFrameGrid}}) {
        // Before C++20 a lambda cannot capture a structured binding, and the list's elements are
        // gone after the loop. Each command therefore takes its own copy of this plain int.
        const int k = kind;
        const auto anyOfKind = [this, k] {
            EnsureWorkspaceHooks();
            return !MapWindows(*m_frame, k).empty();
        };
        // The kind is tested after the window is chosen. With a map selected in the tree and a
        // grid window active, the grid commands are disabled and do not turn to the active grid.
        const auto selected = [this, k]() -> CChildFrameMap* {
            CChildFrameMap* w = SelectedMapWindow();
            return w && w->MapFrameKind() == k ? w : nullptr;
        };
        const auto hasSelected = [selected] { return selected() != nullptr; };
        f.RegisterCommand(ids.closeAll, [this, k] { CloseAllMapFrames(*m_frame, k); }, anyOfKind);
        f.RegisterCommand(ids.deleteAll, [this, k] { DeleteAllMapFiles(*m_frame, k); }, anyOfKind);
        f.RegisterCommand(ids.clone, [selected] {
            if (CChildFrameMap* w = selected())
                w->CloneMap();
        }, hasSelected);
        f.RegisterCommand(ids.close, [selected] {
            if (CChildFrameMap* w = selected())
                w->CloseMap();
        }, hasSelected);
        f.RegisterCommand(ids.remove, [selected] {
            if (CChildFrameMap* w = selected())
                w->DeleteMapFile();
        }, hasSelected);
        f.RegisterCommand(ids.refresh, [selected] {
            if (CChildFrameMap* w = selected())
                if (CDlgMapView* view = w->GetMapView())
                    view->RefreshView(true);
        }, [this, selected] {
            // Refresh needs the selected window to be the active one as well; selecting a
            // background window in the tree is not enough.
            CChildFrameMap* w = selected();
            return w && w == m_frame->ActiveChildFrame();
        });
        f.RegisterCommand(ids.properties, [selected, k] {
            // The handler is copied before the call, so it stays alive even if a new one is
            // installed while it runs.
            const auto handler = PropertiesHandler(k);
            if (CChildFrameMap* w = selected(); w && handler)
                handler(w);
        }, [selected, k] { return PropertiesHandler(k) && selected() != nullptr; });
    }
}

void ZrMapWindows::EnsureWorkspaceHooks()
{
    // Cheap to call often: after the first success it returns here at once, so the openers and
    // renamers are set a single time.
    if (m_workspaceHooked || !m_frame->WorkspaceBar())
        return;
    auto* host = dynamic_cast<ZrFrameWorkspaceHost*>(m_frame->WorkspaceBar()->Host());
    if (!host)
        return;
    // The flag is set only when both workspace and host were found. Any earlier attempt leaves it
    // false and can be repeated.
    m_workspaceHooked = true;
    // A map or grid the project lists opens through the frame's opener of its type.
    host->SetOpener(QStringLiteral("Map"), [this](const QString& path) {
        constexpr int kRecoveryAsk = -1;
        return m_frame->OpenDocumentOfType(kProjectMap, path, kRecoveryAsk);
    });
    host->SetOpener(QStringLiteral("Grid"), [this](const QString& path) {
        constexpr int kRecoveryAsk = -1;
        return m_frame->OpenDocumentOfType(kProjectGrid, path, kRecoveryAsk);
    });
    for (const QString& category : {QStringLiteral("Map"), QStringLiteral("Grid")}) {
        host->SetRenamer(category, [this](ZrChildFrame* f, const QString& name, QString& finalName) {
            CChildFrameMap* w = CChildFrameMap::From(f);
            if (!w)
                return false;
            // RenameMap replaces the window's path, so the old one must be kept first; the maps
            // that show the grid are searched by it.
            const QString oldPath = w->MapPath();
            QString chosen = name;
            if (!w->RenameMap(chosen))
                return false;
            // RenameMap may have put a free name in place of a taken one, so the tree is given
            // `chosen` and not the name that was typed. On refusal finalName is left untouched.
            finalName = chosen;
            if (w->IsGridWindow())
                MapWindowsFollowGridRename(*m_frame, w, oldPath);
            return true;
        });
    }
}

void ZrMapWindows::OnSubWindowActivated()
{
    EnsureWorkspaceHooks();
    // currentSubWindow still gives the window when the application is not the active one, where
    // activeSubWindow would give null.
    if (CChildFrameMap* w = CChildFrameMap::From(qobject_cast<ZrChildFrame*>(m_frame->MdiArea()->currentSubWindow())))
        w->OnChildActivate();
}

ZrMapWindows* InstallMapWindows(CMainFrame& frame)
{
    // A second call for the same frame returns the first object. Another one would register the
    // commands and connect the activation signal twice.
    if (ZrMapWindows* existing = MapWindowsOf(frame))
        return existing;
    // The program's one set of CAD tools fills the frame's CAD bar.
    frame.SetToolBarMaker(462, [] { return static_cast<QToolBar*>(GetCadToolBar()); });
    // The frame is the QObject parent and deletes the object, so callers must not.
    return new ZrMapWindows(frame);
}

ZrMapWindows* MapWindowsOf(const CMainFrame& frame)
{
    return frame.findChild<ZrMapWindows*>(QLatin1String(kMapWindowsObjectName), Qt::FindDirectChildrenOnly);
}

// Hidden windows are included. The pointers are borrowed, so a caller that closes windows must
// guard them first, as CloseAllMapFrames does.
std::vector<CChildFrameMap*> MapWindows(const CMainFrame& frame, int kind)
{
    std::vector<CChildFrameMap*> out;
    for (ZrChildFrame* f : frame.ChildFramesInZOrder()) {
        if (CChildFrameMap* w = CChildFrameMap::From(f); w && (kind < 0 || w->MapFrameKind() == kind))
            out.push_back(w);
    }
    return out;
}

CChildFrameMap* FindMapWindowByPath(CMainFrame& frame, const QString& path)
{
    const QString wanted = MapWindowsCleanPath(path);
    if (wanted.isEmpty())
        return nullptr;
    // The first pass compares cleaned text and asks nothing of the disk beyond that. It also finds
    // a window whose file has since vanished, which the second pass cannot.
    for (CChildFrameMap* w : MapWindows(frame)) {
        if (MapWindowsCleanPath(w->MapPath()) == wanted)
            return w;
    }
    // Another spelling of the same file (a link) is the same map.
    const QString canonical = QFileInfo(wanted).canonicalFilePath();
    // A missing file has an empty canonical path. Without this test it would match the first
    // window whose own file is missing too.
    if (canonical.isEmpty())
        return nullptr;
    for (CChildFrameMap* w : MapWindows(frame)) {
        if (QFileInfo(w->MapPath()).canonicalFilePath() == canonical)
            return w;
    }
    return nullptr;
}

bool CloseAllMapFrames(CMainFrame& frame, int kind)
{
    std::vector<QPointer<CChildFrameMap>> windows;
    for (CChildFrameMap* w : MapWindows(frame, kind))
        windows.emplace_back(w);
    // A window that went while another closed counts as closed. When one stays open, those before
    // it remain closed and those after it are not asked.
    for (const auto& w : windows) {
        if (w && !w->CloseMap())
            return false;
    }
    return true;
}

bool DeleteAllMapFiles(CMainFrame& frame, int kind)
{
    std::vector<QPointer<CChildFrameMap>> windows;
    for (CChildFrameMap* w : MapWindows(frame, kind))
        windows.emplace_back(w);
    // One file that cannot be removed does not stop the rest; it only turns the result false.
    bool all = true;
    for (const auto& w : windows) {
        if (w && !w->DeleteMapFile())
            all = false;
    }
    return all;
}

void SetMapPropertiesHandler(std::function<void(CChildFrameMap*)> handler)
{
    // Replaces the former handler for all frames. An empty function disables the Properties
    // command again.
    PropertiesHandler(kMapFrameMap) = std::move(handler);
}

void SetGridPropertiesHandler(std::function<void(CChildFrameMap*)> handler)
{
    PropertiesHandler(kMapFrameGrid) = std::move(handler);
}

} // namespace zr
