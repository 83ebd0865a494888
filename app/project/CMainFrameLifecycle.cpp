// The project lifecycle of the main frame: new, open, save, save as, close,
// the question before closing, and the auto-save copy.
//
// A project is only taken as open once its file has been read whole: a file
// that is missing, read-only or damaged leaves no project behind, so no later
// save or close can write an empty project over the real file.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "app/commands/ZrCommandTable.h"
#include "app/project/ZrProjectDialogs.h"
#include "app/project/ZrProjectFile.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrWaitCursor.h"

using zr::ZrChildFrame;
using zr::ZrDocKind;

namespace {

QString Msg(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

const char* const kProjectFilter = "Project (*.zr)";

// The path with ".zr" added when the user typed a name without extension.
QString WithProjectExtension(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".zr");
}

// True for a map window that shows a grid file: grids are not saved with
// the project, their windows only show them.
bool IsGridMap(const ZrChildFrame* f)
{
    return f->DocKind() == ZrDocKind::Map && zr::HasExtension(f->GetFilePath(), QStringLiteral("grd"));
}

} // namespace

void CMainFrame::RegisterProjectCommands()
{
    const auto open = [this] { return m_projectOpen; };
    RegisterCommand(zr::ZrCmd::kNewProject, [this] { NewProject(); });
    RegisterCommand(zr::ZrCmd::kOpenProject, [this] { OnOpenProject(); });
    RegisterCommand(zr::ZrCmd::kSaveProject, [this] { SaveProject(); }, open);
    RegisterCommand(zr::ZrCmd::kSaveProjectAs, [this] { SaveProjectAs(); }, open);
    RegisterCommand(zr::ZrCmd::kCloseProject, [this] { CloseProject(); }, open);
    RegisterCommand(zr::ZrCmd::kProjectInformation, [this] { OnProjectInformation(); }, open);
    setAcceptDrops(true);
}

void CMainFrame::OnDropFiles(const QStringList& paths)
{
    // The recovery mode that asks about a leftover copy.
    constexpr int kAsk = -1;
    for (const QString& path : paths) {
        const int dot = int(path.lastIndexOf(QLatin1Char('.')));
        const QString ext = (dot < 0 ? path : path.mid(dot + 1)).toLower();
        int type = -1;
        if (ext == QLatin1String("zr")) {
            OpenProject(path);
            continue;
        }
        if (ext == QLatin1String("zdb"))
            type = zr::kProjectDatabase;
        else if (ext == QLatin1String("grd"))
            type = zr::kProjectGrid;
        else if (ext == QLatin1String("map"))
            type = zr::kProjectMap;
        else if (ext == QLatin1String("zr3d"))
            type = zr::kProjectScene3D;
        else
            continue;
        if (const auto it = m_documentOpeners.find(type); it != m_documentOpeners.end() && it->second)
            it->second(path, kAsk);
        else if (type == zr::kProjectDatabase && m_openDatabase)
            m_openDatabase(path);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    if (event->mimeData()) {
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
    }
    event->acceptProposedAction();
    OnDropFiles(paths);
}

void CMainFrame::SetDocumentOpener(int type, std::function<bool(const QString&, int)> open)
{
    if (open)
        m_documentOpeners[type] = std::move(open);
    else
        m_documentOpeners.erase(type);
}

bool CMainFrame::OpenDocumentOfType(int type, const QString& path, int recoveryMode)
{
    const auto it = m_documentOpeners.find(type);
    return it != m_documentOpeners.end() && it->second && it->second(path, recoveryMode);
}

std::vector<ZrChildFrame*> CMainFrame::CollectProjectFrames() const
{
    std::vector<ZrChildFrame*> frames;
    for (const char* category :
         {"Database", "Map", "Grid", "Section Map", "Integrated Map", "3D Map", "Implicit 3D Model"}) {
        for (ZrChildFrame* f : FramesUnderCategory(QLatin1String(category))) {
            if (f && std::find(frames.begin(), frames.end(), f) == frames.end())
                frames.push_back(f);
        }
    }
    return frames;
}

void CMainFrame::StartProjectUi(const QString& title)
{
    CreateToolbarsAndPanes();
    ResetModuleMenus();
    setWindowTitle(QStringLiteral("%1 - %2").arg(ProductTitle(), title));
    SetupImageAssistDirectory();
    m_projectOpen = true;
}

bool CMainFrame::NewProject()
{
    QString path;
    zr::ZrProjectParams params;
    if (m_newProjectDialog) {
        if (!m_newProjectDialog(path, params))
            return false;
    } else {
        CDlgProjectNew dialog(this);
        if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
            return false;
        path = dialog.ProjectPath();
        params = dialog.Params();
    }
    path = QFileInfo(WithProjectExtension(path)).absoluteFilePath();

    if (m_projectOpen && !CloseProject())
        return false;

    const auto failed = [this] {
        zr::ZrMessageBox::Warning(Msg("Failed To Create Project!", "创建项目失败！"), AppTitle(), this);
        return false;
    };
    // Another program's project is not truncated under it.
    if (zr::ZrDocumentLock::IsLockedByOtherProcess(path))
        return failed();
    // The content follows at the first save, auto-save or close.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)
        || file.write(QByteArray(zr::ZrProjectFile::kBlockSize, ' ')) != zr::ZrProjectFile::kBlockSize)
        return failed();
    file.close();
    if (!m_projectLock.Acquire(path))
        return failed();

    const QString folder = zr::FolderOf(path);
    const QString name = zr::FileNameOf(path);
    m_projectPath = path;
    m_autoSavePath = folder + QStringLiteral("Tmp~") + name;
    m_projectParams = params;
    m_keptMissing.clear();
    SetProjectLocation(folder, name);
    StartProjectUi(path);
    if (m_addRecent)
        m_addRecent(path);
    StartAutoSaveTimer();
    return true;
}

void CMainFrame::OnOpenProject()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Msg("Open Project", "打开项目"), ProjectDir(),
                                                           QLatin1String(kProjectFilter), this);
    if (!path.isEmpty())
        OpenProject(path);
}

bool CMainFrame::OpenProjectFile(const QString& requested)
{
    const QFileInfo info(requested);
    const QString path = info.absoluteFilePath();
    const QString folder = zr::FolderOf(path);
    const QString name = zr::FileNameOf(path);

    if (m_projectOpen && path.compare(ProjectDir() + ProjectName(), Qt::CaseInsensitive) == 0) {
        zr::ZrMessageBox::Info(Msg("The project has been opened!", "该项目已打开！"), AppTitle(), this);
        return true;
    }
    // Checked before the open project is closed: a path that leads nowhere
    // must not cost the user the project they have.
    if (!info.isFile()) {
        zr::ZrMessageBox::Warning(
            Msg("The project file does not exist:\n%1", "项目文件不存在：\n%1").arg(QDir::toNativeSeparators(path)),
            AppTitle(), this);
        return false;
    }
    const auto inUse = [this] {
        zr::ZrMessageBox::Warning(Msg("Failed to open the project, there are other programs in use!",
                                      "打开项目失败，有其他程序正在使用！"),
                                  AppTitle(), this);
        return false;
    };
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadWrite) || zr::ZrDocumentLock::IsLockedByOtherProcess(path))
            return inUse();
    }

    if (m_projectOpen && !CloseProject())
        return false;
    if (!m_projectLock.Acquire(path))
        return inUse();

    // The reader resolves the documents against the new folder.
    SetProjectLocation(folder, name);
    std::vector<ZrFileParam> list;
    QString selected;
    if (ReadProjectFile(path, list, selected) == 0) {
        // Nothing usable was read (the file or the auto-save copy chosen is
        // damaged): no project is left open for a save to write over it.
        SetProjectLocation(QString(), QString());
        m_projectLock.Release();
        m_projectPath.clear();
        m_autoSavePath.clear();
        m_projectParams = {};
        m_keptMissing.clear();
        return false;
    }

    // Documents with unsaved copies: the user picks, per document, the
    // saved file or the copy; Cancel keeps the list as read.
    if (std::any_of(list.begin(), list.end(), [](const ZrFileParam& e) { return e.status == zr::kProjectOpenCopy; })) {
        std::vector<ZrFileParam> chosen = list;
        bool accepted = false;
        if (m_openFileManageDialog) {
            accepted = m_openFileManageDialog(chosen);
        } else {
            CDlgOpenFileManage dialog(chosen, this);
            accepted = zr::ZrModalDialog::Run(dialog) == QDialog::Accepted;
            if (accepted)
                chosen = dialog.List();
        }
        if (accepted && chosen.size() == list.size())
            list = std::move(chosen);
    }

    StartProjectUi(name);
    // The tree lists every document first: windows opened below take their
    // listed places, the others stay listed (not openable yet, or missing).
    if (m_workspaceBar)
        m_workspaceBar->Tree()->Fill(list);

    // Documents are opened by their subsystems; a document that cannot be
    // opened here (its kind is not available, or its opener refused it)
    // stays listed, so the next save keeps it in the project.
    std::vector<ZrFileParam> kept = list;
    for (ZrFileParam& e : kept) {
        if (e.type == zr::kProjectChartParam || e.status == zr::kProjectMissing)
            continue;
        QString value = e.value;
        if (e.type == zr::kProjectDatabase) {
            std::optional<std::array<int, 6>> heights;
            QString dbPath;
            if (!zr::ZrProjectFile::ParseDatabaseValue(e.value, dbPath, heights)) {
                e.status = zr::kProjectMissing;
                continue;
            }
            value = dbPath;
        }
        bool opened = false;
        if (const auto it = m_documentOpeners.find(e.type); it != m_documentOpeners.end() && it->second)
            opened = it->second(value, e.status);
        else if (e.type == zr::kProjectDatabase && m_openDatabase)
            opened = m_openDatabase(value);
        if (!opened)
            e.status = zr::kProjectMissing;
        else if (e.type == zr::kProjectDatabase && m_databaseLayoutRestore) {
            std::optional<std::array<int, 6>> heights;
            QString dbPath;
            if (zr::ZrProjectFile::ParseDatabaseValue(e.value, dbPath, heights) && heights)
                m_databaseLayoutRestore(dbPath, *heights);
        }
    }
    // Curve groups go to the database windows just opened, all of a window's
    // at once so that each pane is drawn once.
    if (m_databaseChartRestore) {
        std::vector<std::pair<QString, std::vector<zr::ZrProjectChartGroup>>> charts;
        for (const ZrFileParam& e : kept) {
            QString dbPath;
            zr::ZrProjectChartGroup g;
            if (e.type != zr::kProjectChartParam || !zr::ZrProjectFile::ParseChartParam(e.value, dbPath, g))
                continue;
            auto it = std::find_if(charts.begin(), charts.end(), [&](const auto& c) { return c.first == dbPath; });
            if (it == charts.end())
                it = charts.insert(charts.end(), {dbPath, {}});
            it->second.push_back(std::move(g));
        }
        for (const auto& [dbPath, groups] : charts)
            m_databaseChartRestore(dbPath, groups);
    }
    m_keptMissing = zr::ZrProjectFile::MissingEntries(kept);

    if (!selected.isEmpty()) {
        for (ZrChildFrame* f : CollectProjectFrames()) {
            if (f->GetFilePath() == selected) {
                ActivateChildFrame(f);
                f->showMaximized();
                break;
            }
        }
    }
    raise();
    update();

    if (m_addRecent)
        m_addRecent(path);
    StartAutoSaveTimer();
    return true;
}

bool CMainFrame::SaveProjectDocuments()
{
    zr::ZrWaitCursor wait;
    QStringList failed;
    for (ZrChildFrame* f : CollectProjectFrames()) {
        zr::ZrDocument* doc = f->GetDocument();
        if (!doc || f->DocKind() == ZrDocKind::None || IsGridMap(f))
            continue;
        // The document's own lock would refuse the write; it is taken again
        // at once so no other program slips in.
        const QString path = doc->GetPathName();
        const bool locked = doc->IsFileLocked();
        if (locked)
            doc->UnlockFile();
        if (!doc->OnSaveDocument(path))
            failed << QDir::toNativeSeparators(path);
        if (locked)
            doc->LockFile(path);
    }
    if (failed.isEmpty())
        return true;
    zr::ZrMessageBox::Warning(Msg("These files could not be saved; their windows stay open with the changes:\n%1",
                                  "以下文件未能保存，其窗口保持打开，修改仍在：\n%1")
                                  .arg(failed.join(QLatin1Char('\n'))),
                              AppTitle(), this);
    return false;
}

bool CMainFrame::SaveProject()
{
    if (!m_projectOpen)
        return false;
    const bool documentsSaved = SaveProjectDocuments();
    zr::ZrWaitCursor wait;
    return WriteProjectFile(m_projectPath) && documentsSaved;
}

bool CMainFrame::SaveProjectAs()
{
    if (!m_projectOpen)
        return false;
    QString chosen = zr::ZrFilePicker::GetSaveFileName(Msg("Project As", "项目另存为"), ProjectDir(),
                                                       QLatin1String(kProjectFilter), this);
    if (chosen.isEmpty())
        return false;
    const QString fileName = QFileInfo(chosen).fileName();
    if (QFileInfo(fileName).completeBaseName().isEmpty()) {
        zr::ZrMessageBox::Warning(Msg("Please enter the file name to save as!", "请输入另存为的文件名！"), AppTitle(),
                                  this);
        return false;
    }
    static const QString kBad = QStringLiteral("\\/:*?\"<>|");
    if (std::any_of(fileName.begin(), fileName.end(), [](QChar c) { return kBad.contains(c); })) {
        zr::ZrMessageBox::Warning(Msg("File name cannot contains any of the following characters:\\ / : * ? < > |",
                                      "文件名不能包含下列任何字符：\\ / : * ? < > |"),
                                  AppTitle(), this);
        return false;
    }
    const QString path = QFileInfo(WithProjectExtension(chosen)).absoluteFilePath();

    SaveProjectDocuments();
    StopAutoSaveTimer();

    const bool existed = QFileInfo::exists(path);
    const auto failed = [this] {
        zr::ZrMessageBox::Warning(Msg("The project failed to open!", "项目打开失败！"), AppTitle(), this);
        // The old project file is untouched: the project carries on there.
        m_projectLock.Acquire(m_projectPath);
        StartAutoSaveTimer();
        return false;
    };
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadWrite))
            return failed();
    }
    m_projectLock.Release();
    if (!m_projectLock.Acquire(path)) {
        if (!existed)
            QFile::remove(path);
        return failed();
    }

    const QString oldPath = m_projectPath;
    const QString oldDir = ProjectDir();
    const QString oldName = ProjectName();
    const QString oldAutoSave = m_autoSavePath;
    const QString folder = zr::FolderOf(path);
    const QString name = zr::FileNameOf(path);
    SetProjectLocation(folder, name);
    m_projectPath = path;
    // Written against the new folder, so relative paths refer to it.
    if (!WriteProjectFile(path)) {
        if (!existed)
            QFile::remove(path);
        SetProjectLocation(oldDir, oldName);
        m_projectPath = oldPath;
        m_projectLock.Release();
        m_projectLock.Acquire(oldPath);
        StartAutoSaveTimer();
        return false;
    }
    if (!oldAutoSave.isEmpty() && QFileInfo::exists(oldAutoSave))
        QFile::remove(oldAutoSave);
    m_autoSavePath = folder + QStringLiteral("Tmp~") + name;
    StartAutoSaveTimer();
    if (m_addRecent)
        m_addRecent(path);
    setWindowTitle(QStringLiteral("%1 - %2").arg(ProductTitle(), path));
    return true;
}

bool CMainFrame::AskSaveBeforeClose()
{
    if (!m_projectOpen)
        return true;
    bool modified = false;
    for (ZrChildFrame* f : CollectProjectFrames()) {
        const zr::ZrDocument* doc = f->GetDocument();
        if (doc && f->DocKind() != ZrDocKind::None && !IsGridMap(f) && doc->IsModified()) {
            modified = true;
            break;
        }
    }
    if (!modified) {
        WriteProjectFile(m_projectPath);
        return true;
    }
    const auto answer = zr::ZrMessageBox::Show(Msg("Save all files?", "是否保存所有文件？"),
                                               Msg("Project closed", "关闭项目"),
                                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                               QMessageBox::Question, this);
    if (answer == QMessageBox::Cancel)
        return false;
    // A document that could not be saved keeps the project open, so the
    // user's changes are not closed away with it.
    if (answer == QMessageBox::Yes)
        return SaveProject();
    return true;
}

int CMainFrame::CloseProject()
{
    if (!m_projectOpen)
        return 1;
    // A long operation (a grid load, a tool run) still works on a project
    // document: closing now would pull the document from under it.
    if (ZrBusyGuard::RefuseIfAnyBusy(this))
        return 0;
    if (!AskSaveBeforeClose())
        return 0;
    SetProjectLocation(QString(), QString());
    CloseProjectDocuments();
    if (m_workspaceBar)
        m_workspaceBar->Tree()->ClearDocuments();
    HideToolbarsAndPanes();
    ResetToNoProjectMenu();
    setWindowTitle(ProductTitle());
    m_projectOpen = false;
    m_projectPath.clear();
    m_autoSavePath.clear();
    m_projectParams = {};
    m_keptMissing.clear();
    return 1;
}

void CMainFrame::CloseProjectDocuments()
{
    if (!m_projectOpen)
        return;
    std::vector<QPointer<ZrChildFrame>> frames;
    for (ZrChildFrame* f : CollectProjectFrames())
        frames.emplace_back(f);
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (*it)
            (*it)->CloseFrame(true);
    }
    StopAutoSaveTimer();
    if (!m_autoSavePath.isEmpty() && QFileInfo::exists(m_autoSavePath))
        QFile::remove(m_autoSavePath);
    m_projectLock.Release();
    // No window is left to speak for the position and scale shown.
    m_paneOwner = nullptr;
    ResetDocumentPanes();
}

void CMainFrame::OnAutoSaveTimer()
{
    StopAutoSaveTimer();
    if (!m_projectOpen || m_autoSavePath.isEmpty())
        return;
    const bool existed = QFileInfo::exists(m_autoSavePath);
    {
        // A copy that cannot be written stops the auto-save until the next
        // New, Open or Save As.
        QFile copy(m_autoSavePath);
        if (!copy.open(QIODevice::ReadWrite))
            return;
    }
    if (!WriteProjectFile(m_autoSavePath)) {
        // An empty copy left behind would be offered at the next opening
        // as the project, and saved over the real file.
        if (!existed)
            QFile::remove(m_autoSavePath);
        return;
    }
    StartAutoSaveTimer();
}

void CMainFrame::OnProjectInformation()
{
    if (!m_projectOpen)
        return;
    CDlgProjectParam dialog(m_projectPath, m_projectParams, this);
    zr::ZrModalDialog::Run(dialog);
}
