/*
 * Builds the window that shows a plan map or a grid, and keeps the main frame's status panes,
 * workspace tree and layer pane in step with it. Create joins the view, the document and the file
 * path, settles the file lock, and only then hands the window to the main frame and starts the
 * view. From there the view's signals feed the status panes, which all document windows share, so
 * the handlers first check that this window is the active one. The map or grid kind set at
 * construction decides locking, backup, saving and the tree image.
 */
#include "map/frame/CChildFrameMap.h"

#include <QDockWidget>
#include <QFileInfo>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/MapHelpers.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrLanguage.h"

namespace zr {

namespace {

QString MapFrameMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

constexpr int kMapFrameLayerPane = 33052;

} // namespace

CChildFrameMap::CChildFrameMap(CMainFrame& main, int mapFrameKind)
    : ZrPageFrame(main, ZrDocKind::Map, mapFrameKind != kMapFrameGrid)
{
    SetMapFrameKind(mapFrameKind);
    SetWorkspaceCategory(mapFrameKind == kMapFrameGrid ? QStringLiteral("Grid") : QStringLiteral("Map"));
}

CChildFrameMap::~CChildFrameMap() = default;

CChildFrameMap* CChildFrameMap::Create(CMainFrame& main, std::unique_ptr<CMapDoc> doc, int mapFrameKind)
{
    if (!doc)
        return nullptr;
    // Any value other than kMapFrameGrid becomes a map window, so the later tests against the two
    // kinds cover every case.
    const int kind = mapFrameKind == kMapFrameGrid ? kMapFrameGrid : kMapFrameMap;
    auto* frame = new CChildFrameMap(main, kind);
    // The path and the raw pointer are taken while `doc` still owns the document; SetDocument
    // below empties it, and mapDoc serves the steps after that.
    const QString path = doc->GetPathName();
    doc->SetGridWindow(kind == kMapFrameGrid);
    CMapDoc* mapDoc = doc.get();
    frame->SetView(new CDlgMapView);
    frame->SetDocument(std::move(doc));
    frame->SetMapFile(QFileInfo(path).fileName(), path);
    if (kind == kMapFrameGrid) {
        // A grid window never holds its grid file.
        mapDoc->UnlockFile();
    } else if (!mapDoc->IsReadOnly() && !mapDoc->IsFileLocked() && QFileInfo(path).isFile()) {
        // Reached only for a writable map that holds no lock yet and whose file exists.
        // LockMapFile looks the document up through the window, so SetDocument has to come first.
        frame->LockMapFile(path);
    }
    // Needs the view set above, since ConnectView finds it through the window and does nothing
    // without one.
    frame->ConnectView();
    main.AddChildFrame(frame);
    frame->SetTreeImage(kind == kMapFrameGrid ? kTreeImageGrid : kTreeImageMap);
    main.ActivateChildFrame(frame);
    if (CDlgMapView* view = frame->GetMapView())
        view->OnInitialUpdate();
    frame->OnChildActivate();
    // Only map windows write backups. The notice comes last, so its message box appears over a
    // finished window; for a map that can be written it shows nothing.
    if (kind == kMapFrameMap) {
        frame->StartBackupTimer();
        frame->ShowReadOnlyNotice();
    }
    return frame;
}

CChildFrameMap* CChildFrameMap::From(ZrChildFrame* frame)
{
    return qobject_cast<CChildFrameMap*>(frame);
}

const CChildFrameMap* CChildFrameMap::From(const ZrChildFrame* frame)
{
    return qobject_cast<const CChildFrameMap*>(frame);
}

bool CChildFrameMap::IsSavable() const
{
    // The ending is compared without regard to case, so a map window on "top.GRD" is not savable
    // either. CloseMap drops the changes of such a window without asking.
    return !IsGridWindow() && !MapName().endsWith(QLatin1String(".grd"), Qt::CaseInsensitive);
}

void CChildFrameMap::OpenCopy(const QString& path)
{
    if (!m_main)
        return;
    constexpr int kRecoveryAsk = -1;
    m_main->OpenDocumentOfType(IsGridWindow() ? kProjectGrid : kProjectMap, path, kRecoveryAsk);
}

CMapDoc* CChildFrameMap::GetMapDoc() const
{
    return qobject_cast<CMapDoc*>(GetDocument());
}

CDlgMapView* CChildFrameMap::GetMapView() const
{
    return qobject_cast<CDlgMapView*>(widget());
}

CGrdData* CChildFrameMap::GetGridData() const
{
    if (!IsGridWindow())
        return nullptr;
    const CMapDoc* doc = GetMapDoc();
    // The result points into the document's image and is valid no longer than that image. Callers
    // must expect null when the document or its image is absent.
    CmImage* image = doc ? doc->GetGridImage() : nullptr;
    return image ? &image->GetGrdData() : nullptr;
}

void CChildFrameMap::MarkMapPoint(double x, double y)
{
    if (CDlgMapView* view = GetMapView())
        view->SetMarkerPoint(model::D2DPoint(x, y));
}

void CChildFrameMap::ConnectView()
{
    CDlgMapView* view = GetMapView();
    if (!view)
        return;
    // With `this` as context object Qt drops the connection when the window is destroyed, so the
    // lambda never runs on a dead frame.
    connect(view, &CDlgMapView::cursorTextChanged, this, [this](const QString& text) {
        if (m_main && m_main->ActiveChildFrame() == this) {
            m_main->SetPaneText(2, text);
            m_main->SetPaneTip(2, text);
        }
    });
    connect(view, &CDlgMapView::measureTextChanged, this, [this](const QString& text) {
        if (m_main && m_main->ActiveChildFrame() == this)
            m_main->SetPaneText(0, text);
    });
    connect(view, &CDlgMapView::transformChanged, this, [this] {
        if (m_main && m_main->ActiveChildFrame() == this)
            UpdateStatusPanes();
    });
}

QString CChildFrameMap::ScalePaneText(double denominator)
{
    return MapFrameMsg("Scale %1", "比例尺 %1").arg(model::MapScaleText(denominator));
}

void CChildFrameMap::UpdateStatusPanes()
{
    // Does not ask whether this window is active; the transform handler and OnChildActivate see to
    // that. Without a page the panes keep their former text.
    if (!m_main)
        return;
    const CMapDoc* doc = GetMapDoc();
    const model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    if (!page)
        return;
    const QString cs = CMainFrame::CoordinateSystemPaneText(page->GetCoordinateSystemName());
    m_main->SetPaneText(1, cs);
    m_main->SetPaneTip(1, cs);
    const QString scale = ScalePaneText(page->GetScaleDenominator());
    m_main->SetPaneText(3, scale);
    m_main->SetPaneTip(3, scale);
}

void CChildFrameMap::OnChildActivate()
{
    if (!m_main)
        return;
    ActivateTreeItem(IsGridWindow() ? kTreeImageGrid : kTreeImageMap);
    if (CMapDoc* doc = GetMapDoc())
        doc->AttachLayerTree();
    // A maximised map window works with the plan map's layer pane alone.
    if (isMaximized()) {
        // The four layer panes are switched off first and the map's own is then brought back; one
        // that is still visible is neither shown nor raised again.
        m_main->ShowLayerPanes(false, false, false, false);
        if (QDockWidget* pane = m_main->Pane(kMapFrameLayerPane); pane && !pane->isVisible()) {
            pane->show();
            pane->raise();
        }
    }
    UpdateStatusPanes();
}

} // namespace zr
