#include "map/frame/CChildFrameMap.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTimer>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/MapHelpers.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

namespace {

QString MapFrameMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

constexpr int kMapFrameLayerPane = 33052;

bool MapFrameEndsWithGrd(const QString& name)
{
    return name.endsWith(QLatin1String(".grd"), Qt::CaseInsensitive);
}

// The folder part of a window's path: the path less the name at its end.
QString MapFrameFolder(const QString& path, const QString& name)
{
    if (!name.isEmpty() && path.endsWith(name))
        return path.left(path.size() - name.size());
    const QString dir = QFileInfo(path).path();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// A file is held by a document of this process or by another program.
bool MapFrameFileHeld(const QString& path)
{
    return ZrDocumentLock::IsOpenInProcess(path) || ZrDocumentLock::IsLockedByOtherProcess(path);
}

// Renames without ever replacing what lies at `to` (a file that appeared
// since the name was checked, a link): false with the reason otherwise.
bool MapFrameRenameNoReplace(const QString& from, const QString& to, QString* error)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    int rc = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: check, then rename.
        struct stat st {};
        if (::lstat(b.constData(), &st) == 0)
            errno = EEXIST;
        else
            rc = ::rename(a.constData(), b.constData());
    }
    if (rc != 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return rc == 0;
}

} // namespace

CChildFrameMap::CChildFrameMap(CMainFrame& main, int mapFrameKind) : ZrChildFrame(ZrDocKind::Map), m_main(&main)
{
    SetMapFrameKind(mapFrameKind);
    SetWorkspaceCategory(mapFrameKind == kMapFrameGrid ? QStringLiteral("Grid") : QStringLiteral("Map"));
    // The close box only hides a map window; its document stays open.
    SetHidesOnClose(true);
    m_backupTimer = new QTimer(this);
    m_backupTimer->setInterval(kBackupIntervalMs);
    connect(m_backupTimer, &QTimer::timeout, this, &CChildFrameMap::OnBackupTimer);
}

CChildFrameMap::~CChildFrameMap()
{
    m_backupTimer->stop();
    // However the window ends (its close, the project's end), a map it
    // backed up leaves no backup behind; a map shown read-only never wrote
    // one, and the backup beside it belongs to the program that holds it.
    if (!IsGridWindow() && !m_backupPath.isEmpty()) {
        const CMapDoc* doc = GetMapDoc();
        if (doc && !doc->IsReadOnly())
            QFile::remove(m_backupPath);
    }
}

CChildFrameMap* CChildFrameMap::Create(CMainFrame& main, std::unique_ptr<CMapDoc> doc, int mapFrameKind)
{
    if (!doc)
        return nullptr;
    const int kind = mapFrameKind == kMapFrameGrid ? kMapFrameGrid : kMapFrameMap;
    auto* frame = new CChildFrameMap(main, kind);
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
        frame->LockMapFile(path);
    }
    frame->ConnectView();
    main.AddChildFrame(frame);
    frame->SetTreeImage(kind == kMapFrameGrid ? kTreeImageGrid : kTreeImageMap);
    main.ActivateChildFrame(frame);
    if (CDlgMapView* view = frame->GetMapView())
        view->OnInitialUpdate();
    frame->OnChildActivate();
    if (kind == kMapFrameMap)
        frame->m_backupTimer->start();
    // Two programs writing one map would overwrite each other: the user
    // learns why this one cannot save.
    if (kind == kMapFrameMap && mapDoc->IsReadOnly()) {
        const QString why = mapDoc->LastError().isEmpty()
                                ? MapFrameMsg("%1 is in use by another program; it is opened read-only.",
                                              "%1 正被其他程序使用，已以只读方式打开。")
                                      .arg(QDir::toNativeSeparators(path))
                                : mapDoc->LastError();
        ZrMessageBox::Show(why, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information, &main);
    }
    return frame;
}

void CChildFrameMap::closeEvent(QCloseEvent* event)
{
    const bool wasActive = m_main && m_main->ActiveChildFrame() == this;
    ZrChildFrame* next = wasActive ? m_main->NextVisibleChildFrame(this) : nullptr;
    ZrChildFrame::closeEvent(event);
    if (event->isAccepted() || !isHidden() || !next)
        return;
    m_main->ActivateChildFrame(next);
}

CChildFrameMap* CChildFrameMap::From(ZrChildFrame* frame)
{
    return qobject_cast<CChildFrameMap*>(frame);
}

const CChildFrameMap* CChildFrameMap::From(const ZrChildFrame* frame)
{
    return qobject_cast<const CChildFrameMap*>(frame);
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

void CChildFrameMap::SetMapFile(const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
    m_backupPath = CMapDoc::BackupPath(path);
    setWindowTitle(name);
    if (m_main && m_main->WorkspaceBar()) {
        CZrProTreeCtrl* tree = m_main->WorkspaceBar()->Tree();
        tree->RefreshItem(tree->ItemOf(this));
    }
}

bool CChildFrameMap::LockMapFile(const QString& path)
{
    CMapDoc* doc = GetMapDoc();
    if (!doc || IsGridWindow() || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return doc->LockFile(path);
}

void CChildFrameMap::UnlockMapFile()
{
    if (CMapDoc* doc = GetMapDoc())
        doc->UnlockFile();
}

bool CChildFrameMap::IsMapFileLocked() const
{
    const CMapDoc* doc = GetMapDoc();
    return doc && doc->IsFileLocked();
}

void CChildFrameMap::ShowError(const QString& text, const QString& caption) const
{
    ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Warning, m_main);
}

ZrChildFrame* CChildFrameMap::NextToActivate() const
{
    if (!m_main)
        return nullptr;
    ZrChildFrame* active = m_main->ActiveChildFrame();
    return active == this ? m_main->NextChildFrame(this) : active;
}

bool CChildFrameMap::CloseMap()
{
    CMapDoc* doc = GetMapDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    QPointer<ZrChildFrame> next = NextToActivate();
    // A grid window is never asked.
    if (doc && (IsGridWindow() || MapFrameEndsWithGrd(m_name)))
        doc->SetModifiedFlag(false);
    // The lock is a file of its own, so a save needs no release: the map
    // stays held while the question is open.
    if (m_main && !isHidden())
        m_main->ActivateChildFrame(this);
    if (doc && doc->IsModified()) {
        const auto answer =
            ZrMessageBox::Show(MapFrameMsg("Save the geological map %1?", "是否保存地质图%1？").arg(m_name),
                               CMainFrame::AppTitle(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                               QMessageBox::Question, m_main);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            // A save that failed keeps the window, and the changes, open.
            if (!SaveMap())
                return false;
        } else {
            doc->SetModifiedFlag(false);
        }
    }
    if (next && next != this && m_main)
        m_main->ActivateChildFrame(next);
    return CloseWithoutSaving();
}

bool CChildFrameMap::CloseWithoutSaving()
{
    CMapDoc* doc = GetMapDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    if (m_main && m_main->ActiveChildFrame() == this) {
        if (ZrChildFrame* next = m_main->NextChildFrame(this))
            m_main->ActivateChildFrame(next);
    }
    m_backupTimer->stop();
    if (doc) {
        doc->SetModifiedFlag(false);
        const bool readOnly = doc->IsReadOnly();
        UnlockMapFile();
        if (!IsGridWindow() && !readOnly && !m_backupPath.isEmpty())
            QFile::remove(m_backupPath);
    }
    return CloseFrame(true);
}

bool CChildFrameMap::DeleteMapFile()
{
    CMapDoc* doc = GetMapDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    const QString caption = MapFrameMsg("Delete", "删除");
    // A map another program holds is not taken from under it.
    if (doc && !IsGridWindow() && doc->IsReadOnly() && QFileInfo(m_path).isFile()) {
        ShowError(MapFrameMsg("%1 is in use by another program and cannot be deleted.",
                              "%1 正被其他程序使用，无法删除。")
                      .arg(QDir::toNativeSeparators(m_path)),
                  caption);
        return false;
    }
    if (m_main) {
        if (ZrChildFrame* next = m_main->NextChildFrame(this))
            m_main->ActivateChildFrame(next);
    }
    if (QFileInfo(m_path).isFile()) {
        UnlockMapFile();
        if (CMainFrame::ShellDeleteFile(m_path, false) != 0) {
            // Still there: the window stays with it, holding it again.
            LockMapFile(m_path);
            ShowError(MapFrameMsg("%1 could not be moved to the trash.", "%1 无法移到回收站。")
                          .arg(QDir::toNativeSeparators(m_path)),
                      caption);
            return false;
        }
        if (!IsGridWindow() && !m_backupPath.isEmpty())
            QFile::remove(m_backupPath);
    }
    if (doc)
        doc->SetModifiedFlag(false);
    return CloseWithoutSaving();
}

QString CChildFrameMap::FreeCloneName(const QString& folder, const QString& name)
{
    if (!QFileInfo::exists(folder + name))
        return name;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    for (int n = 1; n > 0; ++n) {
        const QString candidate = QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(ext);
        if (!QFileInfo::exists(folder + candidate))
            return candidate;
    }
    return QString();
}

QString CChildFrameMap::FreeRenameName(const QString& folder, const QString& name)
{
    if (!QFileInfo::exists(folder + name))
        return name;
    const QString base = name.left(std::max<qsizetype>(0, name.size() - 4));
    const QString ext = name.right(std::min<qsizetype>(4, name.size()));
    for (int k = 2; k > 0; ++k) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(base).arg(k).arg(ext);
        if (!QFileInfo::exists(folder + candidate))
            return candidate;
    }
    return QString();
}

bool CChildFrameMap::HasForbiddenCharacter(const QString& name)
{
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar ch : name) {
        if (kForbidden.contains(ch) || ch.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString CChildFrameMap::CloneMap()
{
    CMapDoc* doc = GetMapDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return QString();
    const QString caption = MapFrameMsg("Clone Database", "克隆数据库");
    if (!IsGridWindow() && doc && doc->IsModified()) {
        if (ZrMessageBox::Show(MapFrameMsg("The map has been modified, whether to save it", "地图已修改，是否保存"),
                               caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, m_main)
            == QMessageBox::Yes) {
            // The copy would silently lack what the user asked to keep.
            if (!SaveMap())
                return QString();
        }
    }
    const QString folder = MapFrameFolder(m_path, m_name);
    const QString newName = FreeCloneName(folder, m_name);
    const QString newPath = folder + newName;
    if (newName.isEmpty() || newPath == m_path || !QFile::copy(m_path, newPath)) {
        ShowError(MapFrameMsg("%1 could not be copied to %2.", "%1 无法复制到 %2。")
                      .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(newPath)),
                  caption);
        return QString();
    }
    if (m_main) {
        constexpr int kRecoveryAsk = -1;
        m_main->OpenDocumentOfType(IsGridWindow() ? kProjectGrid : kProjectMap, newPath, kRecoveryAsk);
    }
    return newPath;
}

bool CChildFrameMap::RenameMap(QString& newName)
{
    CMapDoc* doc = GetMapDoc();
    if (doc && doc->RefuseIfBusy(m_main))
        return false;
    if (HasForbiddenCharacter(newName) || newName.isEmpty()) {
        ZrMessageBox::Show(MapFrameMsg("File name cannot contains any of the following characters:\\ / : * ? < > |",
                                       "文件名不能包含下列任何字符：\\ / : * ? < > |"),
                           QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, m_main);
        return false;
    }
    const QString caption = MapFrameMsg("Rename", "重命名");
    // A map another program holds keeps its name: it is that program's file.
    if (!IsGridWindow() && doc && doc->IsReadOnly() && QFileInfo::exists(m_path)) {
        ShowError(MapFrameMsg("%1 is in use by another program and cannot be renamed.",
                              "%1 正被其他程序使用，无法重命名。")
                      .arg(QDir::toNativeSeparators(m_path)),
                  caption);
        return false;
    }
    const QString folder = MapFrameFolder(m_path, m_name);
    QString finalName = newName;
    if (QFileInfo::exists(folder + newName)) {
        finalName = FreeRenameName(folder, newName);
        if (finalName.isEmpty())
            return false;
        if (ZrMessageBox::Show(MapFrameMsg("Do you want to rename %1 to %2?", "是否将%1重命名为%2？").arg(m_name, finalName),
                               caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, m_main)
            != QMessageBox::Yes)
            return false;
    }
    const QString newPath = folder + finalName;
    const QString oldPath = m_path;
    const QString oldBackup = m_backupPath;
    // Another window's document may hold the new name though it has no file yet.
    if (MapFrameFileHeld(newPath)) {
        ShowError(MapFrameMsg("%1 is in use by another window or program.", "%1 正被其他窗口或程序使用。")
                      .arg(QDir::toNativeSeparators(newPath)),
                  caption);
        return false;
    }
    const bool wasLocked = IsMapFileLocked();
    if (!IsGridWindow())
        UnlockMapFile();
    if (QFileInfo::exists(oldPath)) {
        QString why;
        if (!MapFrameRenameNoReplace(oldPath, newPath, &why)) {
            // Nothing moved: the window keeps its name, its path and its lock.
            if (wasLocked)
                LockMapFile(oldPath);
            ShowError(MapFrameMsg("%1 could not be renamed to %2:\n%3", "%1 无法重命名为 %2：\n%3")
                          .arg(QDir::toNativeSeparators(oldPath), finalName, why),
                      caption);
            return false;
        }
    }
    if (!IsGridWindow() && QFileInfo::exists(oldBackup)) {
        // The backup follows the map; a stale one under the new name goes.
        const QString newBackup = CMapDoc::BackupPath(newPath);
        QFile::remove(newBackup);
        MapFrameRenameNoReplace(oldBackup, newBackup, nullptr);
    }
    if (doc) {
        doc->SetTitle(finalName);
        // The page finds its layers' files relative to the map's folder.
        doc->SetPathName(newPath);
        if (model::ZrBasemap* page = doc->GetBasemap())
            page->SetFilePath(newPath);
    }
    SetMapFile(finalName, newPath);
    if (!IsGridWindow() && wasLocked)
        LockMapFile(newPath);
    newName = finalName;
    return true;
}

bool CChildFrameMap::SaveMap()
{
    CMapDoc* doc = GetMapDoc();
    if (!doc || IsGridWindow() || MapFrameEndsWithGrd(m_name))
        return false;
    if (doc->RefuseIfBusy(m_main))
        return false;
    if (!doc->OnSaveDocument(m_path)) {
        ShowError(MapFrameMsg("The map %1 was not saved:\n%2", "地图 %1 未保存：\n%2")
                      .arg(QDir::toNativeSeparators(m_path), doc->LastError()),
                  MapFrameMsg("Save", "保存"));
        return false;
    }
    return true;
}

bool CChildFrameMap::SaveMapAs(const QString& chosen)
{
    CMapDoc* doc = GetMapDoc();
    if (!doc || IsGridWindow() || chosen.isEmpty())
        return false;
    if (doc->RefuseIfBusy(m_main))
        return false;
    const QString caption = MapFrameMsg("Save as", "另存为");
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const bool same = path == QFileInfo(m_path).absoluteFilePath();
    if (same)
        return SaveMap();
    // A file another window or program holds is not written over.
    if (MapFrameFileHeld(path)) {
        ShowError(MapFrameMsg("%1 is in use by another window or program.", "%1 正被其他窗口或程序使用。")
                      .arg(QDir::toNativeSeparators(path)),
                  caption);
        return false;
    }
    // A map shown read-only never wrote the backup beside it.
    const QString oldBackup = doc->IsReadOnly() ? QString() : m_backupPath;
    if (!doc->OnSaveDocument(path)) {
        ShowError(MapFrameMsg("The map %1 was not saved:\n%2", "地图 %1 未保存：\n%2")
                      .arg(QDir::toNativeSeparators(path), doc->LastError()),
                  caption);
        return false;
    }
    // The window now shows the new file, so Save, the backup and the tree
    // follow it; the old file's backup has no window any more.
    const QString name = QFileInfo(path).fileName();
    doc->SetTitle(name);
    if (model::ZrBasemap* page = doc->GetBasemap())
        page->SetFilePath(path);
    SetMapFile(name, path);
    if (!oldBackup.isEmpty() && oldBackup != m_backupPath)
        QFile::remove(oldBackup);
    return true;
}

void CChildFrameMap::OnBackupTimer()
{
    if (IsGridWindow())
        return;
    if (CMapDoc* doc = GetMapDoc())
        doc->WriteBackup();
}

bool CChildFrameMap::BackupTimerActive() const
{
    return m_backupTimer->isActive();
}

int CChildFrameMap::BackupTimerInterval() const
{
    return m_backupTimer->interval();
}

QString CChildFrameMap::ScalePaneText(double denominator)
{
    return MapFrameMsg("Scale %1", "比例尺 %1").arg(model::MapScaleText(denominator));
}

void CChildFrameMap::UpdateStatusPanes()
{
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
    if (CWorkSpaceBar* bar = m_main->WorkspaceBar()) {
        CZrProTreeCtrl* tree = bar->Tree();
        if (QTreeWidgetItem* item = tree->ItemOf(this)) {
            if (m_main->IsFrameVisible(this))
                SetTreeImage(IsGridWindow() ? kTreeImageGrid : kTreeImageMap);
            if (tree->currentItem() != item)
                tree->setCurrentItem(item);
            tree->RefreshItem(item);
        }
    }
    if (CMapDoc* doc = GetMapDoc())
        doc->AttachLayerTree();
    // A maximised map window works with the plan map's layer pane alone.
    if (isMaximized()) {
        m_main->ShowLayerPanes(false, false, false, false);
        if (QDockWidget* pane = m_main->Pane(kMapFrameLayerPane); pane && !pane->isVisible()) {
            pane->show();
            pane->raise();
        }
    }
    UpdateStatusPanes();
}

} // namespace zr
