#include "map/view/ZrPageDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <map>
#include <set>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrLayerTree.h"
#include "map/view/MapFileWriter.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

constexpr qint64 kPageDocWriteBlock = qint64(1) << 20;
constexpr qint64 kPageReadAheadBytes = qint64(256) << 10;

std::function<bool(const QString&)>& PageDocBeforeRenameHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// Which document's page each pane tree shows: one tree, one page at a time.
std::map<const model::ZrLayerTree*, ZrPageDocument*>& PageDocTreeOwners()
{
    static std::map<const model::ZrLayerTree*, ZrPageDocument*> owners;
    return owners;
}

model::ZrLayerTree*& PageDocDefaultTree()
{
    static model::ZrLayerTree* tree = nullptr;
    return tree;
}

std::set<ZrPageDocument*>& PageDocLiveDocs()
{
    static std::set<ZrPageDocument*> docs;
    return docs;
}

QString PageDocErrno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool PageDocFsyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString PageDocUserName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString PageDocCreationTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[128];
    const char* format = IsEnglish() ? "%YYear%mMonth%dDay %X" : "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5 %X";
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return n == 0 ? QString() : QString::fromUtf8(buffer, static_cast<qsizetype>(n));
}

} // namespace

ZrPageDocument::ZrPageDocument(QObject* parent)
    : ZrDocument(parent), m_ownTree(std::make_unique<model::ZrMemoryLayerTree>()), m_layerTree(PageDocDefaultTree())
{
    PageDocLiveDocs().insert(this);
}

ZrPageDocument::~ZrPageDocument()
{
    PageDocLiveDocs().erase(this);
    DetachPageFromTree();
}

void ZrPageDocument::SetDefaultLayerTree(model::ZrLayerTree* tree) { PageDocDefaultTree() = tree; }

model::ZrLayerTree* ZrPageDocument::DefaultLayerTree() { return PageDocDefaultTree(); }

void ZrPageDocument::ForgetLayerTree(model::ZrLayerTree* tree)
{
    if (!tree)
        return;
    if (PageDocDefaultTree() == tree)
        PageDocDefaultTree() = nullptr;
    const std::set<ZrPageDocument*> docs = PageDocLiveDocs();
    for (ZrPageDocument* doc : docs) {
        if (doc->m_layerTree == tree)
            doc->SetLayerTree(nullptr);
    }
    PageDocTreeOwners().erase(tree);
}

void ZrPageDocument::SetPage(std::unique_ptr<model::ZrBase> page)
{
    if (!page)
        return;
    DetachPageFromTree();
    m_page = std::move(page);
    AttachLayerTree();
}

model::ZrBase* ZrPageDocument::AttachedPageOf(const model::ZrLayerTree* tree)
{
    const auto& owners = PageDocTreeOwners();
    const auto it = owners.find(tree);
    return it == owners.end() ? nullptr : it->second->GetPage();
}

void ZrPageDocument::SetLayerTree(model::ZrLayerTree* tree)
{
    if (tree == m_layerTree)
        return;
    DetachPageFromTree();
    m_layerTree = tree;
    AttachLayerTree();
}

void ZrPageDocument::AttachLayerTree()
{
    if (!m_page)
        return;
    if (!m_layerTree) {
        if (m_page->GetLayerTree() != m_ownTree.get())
            AttachOwnTree();
        return;
    }
    ZrPageDocument*& shown = PageDocTreeOwners()[m_layerTree];
    if (shown == this)
        return;
    m_layerTree->DeleteAllItems();
    // The page shown before keeps an order of its own to add layers to.
    if (shown)
        shown->AttachOwnTree();
    m_ownTree->DeleteAllItems();
    m_page->SetLayerTree(m_layerTree);
    shown = this;
    m_page->RebuildLayerTree(true);
}

void ZrPageDocument::AttachOwnTree()
{
    if (!m_page)
        return;
    m_ownTree->DeleteAllItems();
    m_page->SetLayerTree(m_ownTree.get());
    m_page->RebuildLayerTree(false);
}

void ZrPageDocument::DetachPageFromTree()
{
    if (!m_page)
        return;
    auto& owners = PageDocTreeOwners();
    const auto it = m_layerTree ? owners.find(m_layerTree) : owners.end();
    if (it != owners.end() && it->second == this) {
        m_layerTree->DeleteAllItems();
        owners.erase(it);
        m_page->SetLayerTree(nullptr);
    }
    if (m_page->GetLayerTree() == m_ownTree.get()) {
        m_ownTree->DeleteAllItems();
        m_page->SetLayerTree(nullptr);
    }
}

void ZrPageDocument::Serialize(CArchive& ar)
{
    // Ends the display also when the load throws.
    model::ScopedGlobalProgress progress(0);
    model::SetGlobalProgressTitle(QStringLiteral("Load File") + GetPathName() + QStringLiteral(" ..."));
    if (ar.IsStoring()) {
        if (!m_page)
            throw CArchiveException(CArchiveException::genericException, QStringLiteral("the map has no page"));
        ar << FileTag() << m_userName << m_creationTime;
        WritePage(ar);
        return;
    }
    QString tag;
    ar >> tag;
    const int version = CheckFileTag(tag);
    QString userName;
    QString creationTime;
    ar >> userName >> creationTime;
    ReadHeaderTail(ar, version);
    std::unique_ptr<model::ZrBase> page = ReadPage(ar, version);
    if (!page)
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("the file holds no page"));
    // Everything was read: only now does the document change.
    m_userName = userName;
    m_creationTime = creationTime;
    DetachPageFromTree();
    m_page = std::move(page);
    AttachLayerTree();
    AfterLoad();
}

bool ZrPageDocument::OnNewDocument()
{
    if (!ZrDocument::OnNewDocument())
        return false;
    m_creationTime = PageDocCreationTime();
    m_userName = PageDocUserName();
    return true;
}
bool ZrPageDocument::OnOpenDocument(const QString& path)
{
    m_lastError.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    if (file.size() == 0) {
        m_lastError = QStringLiteral("The opened file is empty!");
        ZrMessageBox::Warning(m_lastError);
        return false;
    }
    // The page keeps its layers' files relative to the map's folder, so the
    // loader is given the path it will have; on failure the old one returns.
    const QString oldPath = GetPathName();
    const QString oldLock = LockedPath();
    try {
        // Pages are read in blocks: a section of 10^6 cells is millions of small fields.
        CArchive ar(&file, CArchive::load, kPageReadAheadBytes);
        SetPathName(path);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        SetPathName(oldPath);
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
    // A map another window or program holds is shown but never written
    // from here, so the two cannot overwrite each other.
    m_readOnly = oldLock != path && !LockFile(path);
    if (m_readOnly)
        m_lastError = QStringLiteral("%1 is in use by another program; it is opened read-only.").arg(path);
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool ZrPageDocument::OnSaveDocument(const QString& path)
{
    m_lastError.clear();
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("The map has no file name.");
        return false;
    }
    if (m_readOnly && path == GetPathName()) {
        m_lastError = QStringLiteral("%1 is in use by another program; it is opened read-only.").arg(path);
        return false;
    }
    if (const QString refusal = SaveRefusal(); !refusal.isEmpty()) {
        m_lastError = refusal;
        return false;
    }
    BeforeSave();
    if (!WriteFileAtomically(path, [this](CArchive& ar) { Serialize(ar); }, &m_lastError))
        return false;
    // The new file is safely in place: the backup is no longer needed.
    QFile::remove(BackupPath(path));
    // The document now shows the file it wrote, and holds it.
    if (LockedPath() != path)
        m_readOnly = !LockFile(path);
    return ZrDocument::OnSaveDocument(path);
}

bool ZrPageDocument::WriteBackup()
{
    if (GetPathName().isEmpty() || !m_page || m_readOnly || !SaveRefusal().isEmpty() || IsBusy())
        return false;
    m_lastError.clear();
    return WriteFileAtomically(BackupPath(GetPathName()), [this](CArchive& ar) { Serialize(ar); }, &m_lastError);
}

QString ZrPageDocument::BackupPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString backup = path;
    backup[backup.size() - 1] = QLatin1Char('~');
    return backup;
}

bool ZrPageDocument::RecoverFromBackup(const QString& path, QString* error)
{
    const QString backup = BackupPath(path);
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        if (error)
            *error = QStringLiteral("There is no backup of %1.").arg(path);
        return false;
    }
    if (::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot replace %1 by its backup: %2").arg(path, PageDocErrno());
        return false;
    }
    PageDocFsyncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool ZrPageDocument::WriteFileAtomically(const QString& path, const std::function<void(CArchive&)>& write, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return fail(QStringLiteral("Cannot write in %1: %2").arg(target.absolutePath(), temp.errorString()));
    {
        // A map is mostly small records: the archive gathers them into large
        // blocks, which the writer puts on the disk while the next are made.
        MapFileWriter writer(temp.handle());
        QString writeError;
        try {
            CArchive ar(&writer, CArchive::store, kPageDocWriteBlock);
            write(ar);
            ar.Flush();
        } catch (const CArchiveException& e) {
            writer.Finish();
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromUtf8(e.what())));
        }
        if (!writer.Finish(&writeError))
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, writeError));
    }
    if (!temp.flush())
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, temp.errorString()));
    if (::fsync(temp.handle()) != 0)
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, PageDocErrno()));
    // The replacement keeps the permissions of the file it replaces; a new
    // file gets the usual ones rather than the temporary file's private mode.
    if (target.exists())
        temp.setPermissions(QFile::permissions(path));
    else
        temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
    if (const auto& hook = PageDocBeforeRenameHook(); hook && !hook(temp.fileName()))
        return fail(QStringLiteral("Cannot write %1.").arg(path));
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, PageDocErrno()));
    temp.setAutoRemove(false);
    PageDocFsyncFolder(target.absolutePath());
    return true;
}

void ZrPageDocument::SetBeforeRenameHook(std::function<bool(const QString&)> hook)
{
    PageDocBeforeRenameHook() = std::move(hook);
}

} // namespace zr
