#include "map/dialogs/open/ZrMapOpeners.h"

#include "map/dialogs/GridFileFilter.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <cstdlib>

#include "app/CMainFrame.h"
#include "libs/raster/CProgressInterface.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/open/CDlgPlaceGridOnMap.h"
#include "map/dialogs/open/ZrGridLoad.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/dialogs/open/ZrMapOpenersInternal.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapHelpers.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrHtyStack.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "map/frame/ZrMapWindows.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

using mapdlg::Tr;
namespace gp = gridplace;

namespace {

// 1 after the user agreed once, in the current batch of opens, to restore a
// map from its backup: the next maps of the batch are restored unasked.
int g_mapBatchAnswer = 0;
bool g_mapBatchEndScheduled = false;
// True while "Open Map" works through the files the user chose.
bool g_inOpenMapBatch = false;

// A project (or a drop) opens its maps one call at a time: the batch ends
// when control returns to the event loop.
void ScheduleMapBatchEnd(CMainFrame& frame)
{
    if (g_mapBatchAnswer == 0 || g_mapBatchEndScheduled)
        return;
    g_mapBatchEndScheduled = true;
    // Not tied to the frame: the answer must not outlive it either.
    QObject* context = QCoreApplication::instance() ? QCoreApplication::instance() : static_cast<QObject*>(&frame);
    QTimer::singleShot(0, context, [] {
        g_mapBatchEndScheduled = false;
        g_mapBatchAnswer = 0;
    });
}

QString OpenersCaption()
{
    return CMainFrame::AppTitle();
}

bool OpenersSamePath(const QString& a, const QString& b)
{
    return gp::SameFile(a, b);
}

// Brings a window that was hidden from the tree back before activating it.
void OpenersRevealAndActivate(CMainFrame& frame, CChildFrameMap* window)
{
    if (!frame.IsFrameVisible(window)) {
        window->showNormal();
        window->SetTreeImage(window->IsGridWindow() ? kTreeImageGrid : kTreeImageMap);
    }
    frame.ActivateChildFrame(window);
}

CChildFrameMap* OpenersFindGridWindow(CMainFrame& frame, const QString& gridPath)
{
    for (CChildFrameMap* w : MapWindows(frame, kMapFrameGrid)) {
        if (OpenersSamePath(w->GetFilePath(), gridPath) &&
            (frame.IsFrameVisible(w) || frame.ActiveChildFrame() == w))
            return w;
    }
    return nullptr;
}

// The first visible map-class window satisfying `test`, activated.
CChildFrameMap* OpenersFirstVisibleMap(CMainFrame& frame, int kind)
{
    for (ZrChildFrame* f : frame.ChildFramesInZOrder()) {
        CChildFrameMap* w = CChildFrameMap::From(f);
        if (!w || !frame.IsFrameVisible(w) || (kind >= 0 && w->MapFrameKind() != kind))
            continue;
        frame.ActivateChildFrame(w);
        return w;
    }
    return nullptr;
}

// A page for a grid laid out on a template at the scale that fits it.
std::unique_ptr<model::ZrBasemap> OpenersGridPage(const QString& path, const model::D2DBox& extent,
                                           const model::ZrTemplate& tmpl, const QString& unit)
{
    auto page = std::make_unique<model::ZrBasemap>();
    page->SetFilePath(path);
    const double scale = model::CalcScaleForTemplate(extent, tmpl, 1.0);
    page->ApplyPaperTemplate(extent, tmpl, scale / 100.0, scale, unit);
    return page;
}

std::unique_ptr<model::ZrGrid> OpenersGridLayer(const QString& gridPath, const QString& templatePath,
                                         const model::D2DBox& extent, std::unique_ptr<CmImage> image)
{
    auto layer = std::make_unique<model::ZrGrid>();
    layer->SetGridPath(gridPath);
    layer->SetColorTemplatePath(templatePath);
    layer->SetCoordKind(32);
    layer->SetDataExtent(extent);
    layer->SetImage(std::move(image));
    return layer;
}

// A layer added to a view the page has no flag for yet is shown with its
// view: a view's flag made by anything else (drawing looks views up) would
// start hidden and the new layer would never appear.
void OpenersShowNewView(model::ZrBasemap& page, const model::CBaseGroup* layer)
{
    if (layer && !page.ViewVisibleFlags().count(layer->GetViewName()))
        page.ViewVisible(layer->GetViewName()) = true;
}

// A page made here was never shown: it opens fitted into its window rather
// than at the page corner at zoom 1.
void OpenersFitNewPage(CChildFrameMap* window)
{
    if (window && window->GetMapView())
        window->GetMapView()->FitPageWhenShown();
}

} // namespace

namespace openers {

CChildFrameMap* ShowNewMapWindow(CMainFrame& frame, std::unique_ptr<CMapDoc> doc, const QString& name)
{
    CChildFrameMap* window = CChildFrameMap::Create(frame, std::move(doc), kMapFrameMap);
    if (window && !name.isEmpty())
        window->setWindowTitle(name);
    OpenersFitNewPage(window);
    return window;
}

void EndMapBatchSoon(CMainFrame& frame)
{
    ScheduleMapBatchEnd(frame);
}

void ForgetMapBatch()
{
    g_mapBatchAnswer = 0;
    g_inOpenMapBatch = false;
}

} // namespace openers

// ---------------------------------------------------------------------------
// Maps

bool OpenMapFile(CMainFrame& frame, const QString& path, int recoveryMode)
{
    if (path.isEmpty())
        return false;
    for (CChildFrameMap* w : MapWindows(frame, -1)) {
        if (OpenersSamePath(w->GetFilePath(), path)) {
            OpenersRevealAndActivate(frame, w);
            return false;
        }
    }
    // The backup of a map that another program (or document) holds is that
    // session's live backup, not the remains of a crash: restoring it would
    // replace the file under the program using it.
    const bool heldElsewhere = ZrDocumentLock::IsOpenInProcess(path) || ZrDocumentLock::IsLockedByOtherProcess(path);
    if (!heldElsewhere && QFileInfo::exists(CMapDoc::BackupPath(path))) {
        bool restore = recoveryMode == kMapRecoveryRestore;
        if (recoveryMode == kMapRecoveryAsk) {
            restore = g_mapBatchAnswer == 1 ||
                      ZrMessageBox::AskYesNo(Tr("\r\n Database file was not closed properly last time. Do you want "
                                                "to open the saved database?",
                                                "\r\n 上次文件未正常关闭，是否打开保存的备份？"),
                                             OpenersCaption(), &frame);
        }
        if (restore) {
            // The backup is renamed over the map in one step: there is never
            // a moment without either.
            QString error;
            if (!CMapDoc::RecoverFromBackup(path, &error))
                ZrMessageBox::Warning(error, OpenersCaption(), &frame);
            else if (recoveryMode == kMapRecoveryAsk) {
                g_mapBatchAnswer = 1;
                // Outside "Open Map" the batch is the files opened before
                // control returns to the event loop (a project, a drop).
                if (!g_inOpenMapBatch)
                    ScheduleMapBatchEnd(frame);
            }
        }
    }
    auto doc = std::make_unique<CMapDoc>();
    if (!doc->OnOpenDocument(path)) {
        // The empty file has been reported by the document itself.
        const QString error = doc->LastError();
        if (!error.isEmpty() && QFileInfo(path).size() != 0)
            ZrMessageBox::Warning(Tr("Cannot open %1: %2", "无法打开 %1：%2").arg(QDir::toNativeSeparators(path), error),
                                  OpenersCaption(), &frame);
        frame.EndProgress();
        return false;
    }
    return CChildFrameMap::Create(frame, std::move(doc), kMapFrameMap) != nullptr;
}

int OnOpenMap(CMainFrame& frame)
{
    const QStringList paths = ZrFilePicker::GetOpenFileNames(Tr("Open Map", "打开地图"), frame.ProjectDir(),
                                                             Tr("Map (*.map)", "地图 (*.map)"), &frame);
    int opened = 0;
    g_inOpenMapBatch = true;
    for (const QString& path : paths) {
        if (OpenMapFile(frame, path, kMapRecoveryAsk))
            ++opened;
    }
    g_inOpenMapBatch = false;
    g_mapBatchAnswer = 0;
    frame.update();
    return opened;
}

CMapDoc* NewMapForImport(CMainFrame& frame, const QString& path, const model::D2DBox& extent,
                         const QString& scaleText)
{
    const model::PaperTemplateTable table;
    const model::ZrTemplate* tmpl = gp::PortraitA4Template(table);
    if (!tmpl)
        return nullptr;
    auto page = std::make_unique<model::ZrBasemap>();
    page->SetFilePath(path);
    double scale = scaleText.trimmed().isEmpty() ? 0.0 : Atof(scaleText);
    // A scale text that is no positive number would give a page of no size.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = model::CalcScaleForTemplate(extent, *tmpl, 1.0);
    page->ApplyPaperTemplate(extent, *tmpl, scale / 100.0, scale, QStringLiteral("m"));
    // The imported layers go to the data view; it is shown from the start.
    page->ViewVisible(model::kViewData) = true;
    auto doc = std::make_unique<CMapDoc>();
    doc->SetBasemap(std::move(page));
    doc->OnNewDocument();
    doc->SetPathName(path);
    doc->SetModifiedFlag(true);
    CMapDoc* raw = doc.get();
    return openers::ShowNewMapWindow(frame, std::move(doc), QFileInfo(path).fileName()) ? raw : nullptr;
}

// ---------------------------------------------------------------------------
// Grids

int OnOpenGrid(CMainFrame& frame)
{
    // Every kind the grid reader knows, whatever the file's name; a file of
    // no known kind is refused by the load with a message.
    const QStringList paths = ZrFilePicker::GetOpenFileNames(Tr("Open Grid", "打开网格"), frame.ProjectDir(),
                                                             mapdlg::GridFileFilter(), nullptr);
    int opened = 0;
    for (const QString& path : paths) {
        if (CChildFrameMap* open = OpenersFindGridWindow(frame, path)) {
            frame.ActivateChildFrame(open);
            continue;
        }
        if (OpenGridAsMap(frame, path))
            ++opened;
    }
    return opened;
}

CChildFrameMap* OpenGridAsMap(CMainFrame& frame, const QString& gridPath, const QString& csName,
                              const QString& proj4)
{
    if (gridPath.isEmpty())
        return nullptr;
    const QString defaultTemplate = CMainFrame::GetDefaultColorTable();
    auto image = std::make_unique<CmImage>();
    frame.SetupImageAssistDirectory();
    image->SetColorTemplatePath(defaultTemplate);
    image->SetPropertyPath(CmImage::CreatePropertyFilePath(gridPath));
    const QString projectBefore = frame.ProjectDir();
    int loaded = 0;
    bool cancelled = false;
    {
        GridLoadScope load(image.get());
        loaded = load.Load(gridPath);
        cancelled = load.Cancelled();
    }
    // A load the user stopped needs no message.
    if (!loaded && cancelled)
        return nullptr;
    if (!loaded) {
        ZrMessageBox::Warning(Tr("Failed to load %1!", "加载 %1 失败！").arg(QDir::toNativeSeparators(gridPath)),
                              OpenersCaption(), &frame);
        return nullptr;
    }
    // The project the grid was asked for has gone while it loaded.
    if (frame.ProjectDir() != projectBefore)
        return nullptr;

    if (!csName.isEmpty() && !proj4.isEmpty()) {
        image->m_strCoordName = csName;
        image->m_strProjParam = proj4;
        image->m_strProjParam2 = proj4;
    }
    const model::PaperTemplateTable table;
    const model::ZrTemplate* tmpl = gp::GridWindowTemplate(table);
    if (!tmpl) {
        ZrMessageBox::Warning(Tr("There is no page template to lay the grid out on.", "没有可用于布置网格的图纸模板。"),
                              OpenersCaption(), &frame);
        return nullptr;
    }
    const model::D2DBox extent = gp::GridExtent(*image);
    const QString unit = gp::ProjMethodOf(image->m_strProjParam) == 1 ? QStringLiteral("Degree") : QStringLiteral("m");
    std::unique_ptr<model::ZrBasemap> page = OpenersGridPage(gridPath, extent, *tmpl, unit);
    page->SetCoordinateSystem(image->m_strCoordName, image->m_strProjParam);
    image->SaveGridProperty();
    OpenersShowNewView(*page, page->AddGroupToView(gp::GridLayerName(gridPath),
                                                   OpenersGridLayer(gridPath, defaultTemplate, extent, std::move(image)),
                                                   false));

    auto doc = std::make_unique<CMapDoc>();
    doc->OnNewDocument();
    doc->SetBasemap(std::move(page));
    doc->SetGridWindow(true);
    doc->SetPathName(gridPath);
    doc->SetModifiedFlag(false);
    CChildFrameMap* window = CChildFrameMap::Create(frame, std::move(doc), kMapFrameGrid);
    OpenersFitNewPage(window);
    return window;
}

CChildFrameMap* ReopenGridMap(CMainFrame& frame, const QString& gridPath, bool deleteCache, const QString& csName,
                              const QString& proj4)
{
    if (gridPath.isEmpty())
        return nullptr;
    for (CChildFrameMap* w : MapWindows(frame, kMapFrameGrid)) {
        if (frame.IsFrameVisible(w) && OpenersSamePath(w->GetFilePath(), gridPath)) {
            w->CloseWithoutSaving();
            break;
        }
    }
    if (deleteCache) {
        const QString assist = frame.ProjectDir() + QStringLiteral("imgasst/");
        const QString name = CComUtil::GetFileName(gridPath);
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        const QString stem = dot < 0 ? name : name.left(dot);
        QStringList stale = {assist + name + QStringLiteral(".cac"), assist + stem + QStringLiteral(".pro"),
                             CmImage::CreatePropertyFilePath(gridPath)};
        stale.removeDuplicates();
        for (const QString& file : stale) {
            if (QFileInfo(file).isFile())
                CMainFrame::ShellDeleteFile(file, false);
        }
    }
    return OpenGridAsMap(frame, gridPath, csName, proj4);
}

bool OpenGridImageAsMap(CMainFrame& frame, std::unique_ptr<CmImage> image)
{
    if (!image)
        return false;
    const QString path = image->GetFilePath();
    const QString name = CComUtil::GetFileName(path);
    for (CChildFrameMap* w : MapWindows(frame, kMapFrameGrid)) {
        if (OpenersSamePath(w->GetFilePath(), path)) {
            w->CloseWithoutSaving();
            break;
        }
    }
    const model::PaperTemplateTable table;
    const model::ZrTemplate* tmpl = gp::PortraitA4Template(table);
    if (!tmpl)
        return false;
    const model::D2DBox extent = gp::GridExtent(*image);
    std::unique_ptr<model::ZrBasemap> page = OpenersGridPage(path, extent, *tmpl, QStringLiteral("m"));
    const QString templatePath = image->GetColorTemplatePath();
    OpenersShowNewView(*page,
                       page->AddGroupToView(name.left(std::max<qsizetype>(0, name.size() - 4)) + QStringLiteral("_GRD"),
                                            OpenersGridLayer(path, templatePath, extent, std::move(image)), false));
    auto doc = std::make_unique<CMapDoc>();
    doc->OnNewDocument();
    doc->SetBasemap(std::move(page));
    doc->SetGridWindow(true);
    doc->SetPathName(path);
    doc->SetModifiedFlag(false);
    CChildFrameMap* window = CChildFrameMap::Create(frame, std::move(doc), kMapFrameGrid);
    OpenersFitNewPage(window);
    if (window)
        frame.ActivateChildFrame(window);
    return window != nullptr;
}

int PlaceGridOnMap(CMainFrame& frame, const QString& gridPath, const model::D2DBox* rect,
                   const QString& templatePath, int renderModeIndex, CChildFrameMap* target)
{
    QPointer<CChildFrameMap> window = target ? target : CChildFrameMap::From(frame.FindMapFrame(1));
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    if (!page)
        return 0;
    const QString layerName = gp::GridLayerName(gridPath);
    if (page->FindGroup(layerName) &&
        ZrMessageBox::Show(Tr("The layer %1 already exists. Whether to replace it?", "图层 %1 已存在，是否替换？")
                               .arg(layerName),
                           OpenersCaption(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Information,
                           &frame) != QMessageBox::Yes)
        return 0;

    auto image = std::make_unique<CmImage>();
    // Each map keeps its own colour settings for the grid, starting from the
    // grid's own when it has them.
    const QString propertyPath = page->GridPropertyPath(layerName);
    const QString gridDefault = CmImage::CreatePropertyFilePath(gridPath);
    if (QFileInfo(gridDefault).isFile() && !QFileInfo::exists(propertyPath)) {
        QDir().mkpath(QFileInfo(propertyPath).absolutePath());
        QFile::copy(gridDefault, propertyPath);
    }
    image->SetPropertyPath(propertyPath);
    int loaded = 0;
    bool cancelled = false;
    {
        // The map cannot be closed while its grid loads.
        GridLoadScope load(image.get(), doc);
        loaded = load.Load(gridPath, page->GetProj4String());
        cancelled = load.Cancelled();
    }
    if (!loaded && cancelled)
        return 0;
    if (!loaded || !window) {
        ZrMessageBox::Show(Tr("Failed to load %1!", "加载 %1 失败！").arg(QDir::toNativeSeparators(gridPath)),
                           OpenersCaption(), QMessageBox::Ok, QMessageBox::Warning, &frame);
        return 0;
    }
    image->SetColorTemplatePath(templatePath);
    image->m_nTransform = renderModeIndex == 0   ? CmImage::kTransformLinear
                          : renderModeIndex == 1 ? CmImage::kTransformEqualize
                                                 : renderModeIndex;
    image->OpenDefaultColorTemplate();
    const model::D2DBox extent = gp::GridExtent(*image);
    std::unique_ptr<model::ZrGrid> layer = OpenersGridLayer(gridPath, templatePath, extent, std::move(image));
    if (rect) {
        layer->SetCoordKind(16);
        layer->SetDataExtent(gp::FitGridInRect(*rect, extent));
    }
    AddLayerToMap(*doc, layerName, std::move(layer));
    return 1;
}

model::CBaseGroup* AddLayerToMap(CMapDoc& doc, const QString& name, std::unique_ptr<model::CBaseGroup> layer)
{
    model::ZrBasemap* page = doc.GetBasemap();
    if (!page || !layer)
        return nullptr;
    model::CBaseGroup* added = nullptr;
    {
        MapEditScope scope(&doc);
        model::ZrHtyStack* history = page->GetHistory();
        // Undoing the addition brings back the layer it replaced.
        if (model::CBaseGroup* old = page->FindGroup(name)) {
            if (history)
                history->RecordDeleteGroup(old);
            page->RemoveGroup(old);
        }
        added = page->AddGroupToView(name, std::move(layer), false);
        OpenersShowNewView(*page, added);
        if (history && added)
            history->RecordAddGroup(added);
        // A layer added and not saved would be lost without a question at close.
        doc.SetModifiedFlag(true);
    }
    // The scope's end has prepared the page and asked every view of it for
    // a new picture.
    return added;
}

void LoadGridOnMap(CMainFrame& frame, std::function<void(bool accepted)> ended)
{
    auto* dialog = new CDlgPlaceGridOnMap(frame, &frame);
    ZrOpenDialog::Open(*dialog, [&frame, dialog, ended = std::move(ended)](int result) {
        dialog->deleteLater();
        const bool accepted = result == QDialog::Accepted;
        if (accepted) {
            if (dialog->LocationIndex() == 1) {
                // On the map picked on, whichever window is active by now.
                if (CChildFrameMap* target = dialog->TargetWindow())
                    PlaceGridOnMap(frame, dialog->GridPath(), &dialog->Rectangle(), dialog->ColorTemplatePath(),
                                   dialog->RenderModeIndex(), target);
            } else {
                PlaceGridOnMap(frame, dialog->GridPath(), nullptr, dialog->ColorTemplatePath(),
                               dialog->RenderModeIndex());
            }
        }
        if (ended)
            ended(accepted);
    });
}

// ---------------------------------------------------------------------------
// Window walks

CChildFrameMap* FindAnyMapWindow(CMainFrame& frame)
{
    if (CChildFrameMap* w = OpenersFirstVisibleMap(frame, -1))
        return w;
    OnOpenMap(frame);
    return OpenersFirstVisibleMap(frame, -1);
}

CDlgMapView* GetActiveMapView(CMainFrame& frame)
{
    for (ZrChildFrame* f = frame.ActiveChildFrame(); f; f = frame.NextVisibleChildFrame(f)) {
        if (!frame.IsFrameVisible(f))
            continue;
        if (CChildFrameMap* window = CChildFrameMap::From(f))
            return window->GetMapView();
    }
    return nullptr;
}

CChildFrameMap* FindMapOrGridWindow(CMainFrame& frame)
{
    CChildFrameMap* w = OpenersFirstVisibleMap(frame, kMapFrameMap);
    if (!w)
        w = OpenersFirstVisibleMap(frame, kMapFrameGrid);
    if (!w) {
        OnOpenMap(frame);
        w = OpenersFirstVisibleMap(frame, kMapFrameMap);
    }
    return w && w->GetMapDoc() ? w : nullptr;
}

} // namespace zr
