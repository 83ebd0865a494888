#include "map/view/CMapDoc.h"

#include <QDir>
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

#include "libs/raster/image/CmImage.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrLayerTree.h"
#include "map/view/MapFileWriter.h"
#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

constexpr qint64 kMapDocWriteBlock = qint64(1) << 20;
const char* const kMapDocTagName = "ZoralMap";

std::function<bool(const QString&)>& MapDocBeforeRenameHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

// Which document's page each pane tree shows: one tree, one page at a time.
std::map<const model::ZrLayerTree*, CMapDoc*>& MapDocTreeOwners()
{
    static std::map<const model::ZrLayerTree*, CMapDoc*> owners;
    return owners;
}

ZrLayerTree*& MapDocDefaultTree()
{
    static ZrLayerTree* tree = nullptr;
    return tree;
}

std::set<CMapDoc*>& MapDocLiveDocs()
{
    static std::set<CMapDoc*> docs;
    return docs;
}

template <typename Fn>
void MapDocForEachGridImage(model::ZrBasemap* page, Fn&& fn)
{
    if (!page)
        return;
    for (const auto& [key, group] : page->Groups()) {
        if (group->type != model::kGroupTypeGrid)
            continue;
        if (auto* grid = dynamic_cast<model::ZrGrid*>(group.get()))
            if (CmImage* image = grid->GetImage())
                fn(*image);
    }
}

QString MapDocErrno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool MapDocFsyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString MapDocUserName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString MapDocCreationTime()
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

CMapDoc::CMapDoc(QObject* parent)
    : ZrDocument(parent), m_ownTree(std::make_unique<model::ZrMemoryLayerTree>()), m_layerTree(MapDocDefaultTree())
{
    MapDocLiveDocs().insert(this);
}

CMapDoc::~CMapDoc()
{
    MapDocLiveDocs().erase(this);
    DetachPageFromTree();
}

void CMapDoc::SetDefaultLayerTree(ZrLayerTree* tree) { MapDocDefaultTree() = tree; }

ZrLayerTree* CMapDoc::DefaultLayerTree() { return MapDocDefaultTree(); }

void CMapDoc::ForgetLayerTree(ZrLayerTree* tree)
{
    if (!tree)
        return;
    if (MapDocDefaultTree() == tree)
        MapDocDefaultTree() = nullptr;
    const std::set<CMapDoc*> docs = MapDocLiveDocs();
    for (CMapDoc* doc : docs) {
        if (doc->m_layerTree == tree)
            doc->SetLayerTree(nullptr);
    }
    MapDocTreeOwners().erase(tree);
}

void CMapDoc::SetBasemap(std::unique_ptr<ZrBasemap> page)
{
    if (!page)
        return;
    DetachPageFromTree();
    m_basemap = std::move(page);
    AttachLayerTree();
}

CmImage* CMapDoc::GetGridImage() const
{
    model::ZrGrid* grid = m_basemap ? m_basemap->FindFirstGrid() : nullptr;
    return grid ? grid->GetImage() : nullptr;
}

void CMapDoc::SaveGridProperties()
{
    MapDocForEachGridImage(m_basemap.get(), [](CmImage& image) { image.SaveGridProperty(); });
}

void CMapDoc::LoadGridProperties()
{
    MapDocForEachGridImage(m_basemap.get(), [](CmImage& image) { image.LoadGridProperty(); });
}

void CMapDoc::OnCloseDocument()
{
    if (m_gridWindow)
        if (CmImage* image = GetGridImage())
            image->SaveGridProperty();
    ZrDocument::OnCloseDocument();
}

ZrBasemap* CMapDoc::AttachedPage(const ZrLayerTree* tree)
{
    const auto& owners = MapDocTreeOwners();
    const auto it = owners.find(tree);
    return it == owners.end() ? nullptr : it->second->GetBasemap();
}

void CMapDoc::SetLayerTree(ZrLayerTree* tree)
{
    if (tree == m_layerTree)
        return;
    DetachPageFromTree();
    m_layerTree = tree;
    AttachLayerTree();
}

void CMapDoc::AttachLayerTree()
{
    if (!m_basemap)
        return;
    if (!m_layerTree) {
        if (m_basemap->GetLayerTree() != m_ownTree.get())
            AttachOwnTree();
        return;
    }
    CMapDoc*& shown = MapDocTreeOwners()[m_layerTree];
    if (shown == this)
        return;
    m_layerTree->DeleteAllItems();
    // The page shown before keeps an order of its own to add layers to.
    if (shown)
        shown->AttachOwnTree();
    m_ownTree->DeleteAllItems();
    m_basemap->SetLayerTree(m_layerTree);
    shown = this;
    m_basemap->RebuildLayerTree(true);
}

void CMapDoc::AttachOwnTree()
{
    if (!m_basemap)
        return;
    m_ownTree->DeleteAllItems();
    m_basemap->SetLayerTree(m_ownTree.get());
    m_basemap->RebuildLayerTree(false);
}

void CMapDoc::DetachPageFromTree()
{
    if (!m_basemap)
        return;
    auto& owners = MapDocTreeOwners();
    const auto it = m_layerTree ? owners.find(m_layerTree) : owners.end();
    if (it != owners.end() && it->second == this) {
        m_layerTree->DeleteAllItems();
        owners.erase(it);
        m_basemap->SetLayerTree(nullptr);
    }
    if (m_basemap->GetLayerTree() == m_ownTree.get()) {
        m_ownTree->DeleteAllItems();
        m_basemap->SetLayerTree(nullptr);
    }
}

void CMapDoc::Serialize(CArchive& ar)
{
    // Ends the display also when the load throws.
    model::ScopedGlobalProgress progress(0);
    model::SetGlobalProgressTitle(QStringLiteral("Load File") + GetPathName() + QStringLiteral(" ..."));
    if (ar.IsStoring()) {
        if (!m_basemap)
            throw CArchiveException(CArchiveException::genericException, QStringLiteral("the map has no page"));
        ar << QStringLiteral("ZoralMap_1.1.0") << m_userName << m_creationTime;
        m_basemap->Serialize(ar);
        return;
    }
    QString tag;
    ar >> tag;
    QString name;
    int version = 0;
    ParseVersionTag(tag, name, version);
    // A tag without "_" has no name part and fails here too.
    if (name.compare(QLatin1String(kMapDocTagName), Qt::CaseInsensitive) != 0)
        throw CArchiveException(CArchiveException::badSchema, QStringLiteral("\"%1\" is not a map file").arg(tag));
    if (version > kMapFileVersion)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("\"%1\" was written by a newer version").arg(tag));
    QString userName;
    QString creationTime;
    ar >> userName >> creationTime;
    if (version < kMapFileVersion) {
        QString legacy;
        ar >> legacy >> legacy;
    }
    std::unique_ptr<ZrBasemap> page = ZrBasemap::Load(ar, GetPathName());
    // Everything was read: only now does the document change.
    m_userName = userName;
    m_creationTime = creationTime;
    DetachPageFromTree();
    m_basemap = std::move(page);
    AttachLayerTree();
    LoadGridProperties();
}

bool CMapDoc::OnNewDocument()
{
    if (!ZrDocument::OnNewDocument())
        return false;
    m_creationTime = MapDocCreationTime();
    m_userName = MapDocUserName();
    return true;
}

bool CMapDoc::OnOpenDocument(const QString& path)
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
        CArchive ar(&file, CArchive::load);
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

bool CMapDoc::OnSaveDocument(const QString& path)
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
    if (m_gridWindow) {
        m_lastError = QStringLiteral("A grid window is not saved as a map.");
        return false;
    }
    SaveGridProperties();
    if (!WriteFileAtomically(path, [this](CArchive& ar) { Serialize(ar); }, &m_lastError))
        return false;
    // The new file is safely in place: the backup is no longer needed.
    QFile::remove(BackupPath(path));
    // The document now shows the file it wrote, and holds it.
    if (LockedPath() != path)
        m_readOnly = !LockFile(path);
    return ZrDocument::OnSaveDocument(path);
}

bool CMapDoc::WriteBackup()
{
    if (GetPathName().isEmpty() || !m_basemap || m_readOnly || m_gridWindow || IsBusy())
        return false;
    m_lastError.clear();
    return WriteFileAtomically(BackupPath(GetPathName()), [this](CArchive& ar) { Serialize(ar); }, &m_lastError);
}

QString CMapDoc::BackupPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString backup = path;
    backup[backup.size() - 1] = QLatin1Char('~');
    return backup;
}

bool CMapDoc::RecoverFromBackup(const QString& mapPath, QString* error)
{
    const QString backup = BackupPath(mapPath);
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        if (error)
            *error = QStringLiteral("There is no backup of %1.").arg(mapPath);
        return false;
    }
    if (::rename(QFile::encodeName(backup).constData(), QFile::encodeName(mapPath).constData()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot replace %1 by its backup: %2").arg(mapPath, MapDocErrno());
        return false;
    }
    MapDocFsyncFolder(QFileInfo(mapPath).absolutePath());
    return true;
}

bool CMapDoc::WriteFileAtomically(const QString& path, const std::function<void(CArchive&)>& write, QString* error)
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
            CArchive ar(&writer, CArchive::store, kMapDocWriteBlock);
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
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, MapDocErrno()));
    // The replacement keeps the permissions of the file it replaces; a new
    // file gets the usual ones rather than the temporary file's private mode.
    if (target.exists())
        temp.setPermissions(QFile::permissions(path));
    else
        temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
    if (const auto& hook = MapDocBeforeRenameHook(); hook && !hook(temp.fileName()))
        return fail(QStringLiteral("Cannot write %1.").arg(path));
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, MapDocErrno()));
    temp.setAutoRemove(false);
    MapDocFsyncFolder(target.absolutePath());
    return true;
}

void CMapDoc::LoadMapLabelInfo(MapLabelInfo& info, const QString& settingsPath)
{
    info = MapLabelInfo();
    const QString section = QStringLiteral("MAP_LABEL");
    auto text = [&](const char* key) {
        return GetPrivateProfileString(section, QString::fromLatin1(key), QString(), settingsPath).left(255);
    };
    info.company = text("Company");
    info.mapName = text("MapName");
    info.cartographer = text("Cartographer");
    info.examiner = text("Examinator");
    info.mapper = text("Mapper");
    info.principal = text("Pincipal");
    info.engineer = text("Engineer");
    info.mapId = text("MapID");
    info.subId = text("SubID");
    info.scale = text("Scale");
    info.date = text("Date");
    info.dataSource = text("DataSource");
    const QString x = text("X");
    const QString y = text("Y");
    info.x = x.isEmpty() ? MapLabelInfo::kUnplaced : Atof(x);
    info.y = y.isEmpty() ? MapLabelInfo::kUnplaced : Atof(y);
}

void CMapDoc::SetBeforeRenameHook(std::function<bool(const QString&)> hook)
{
    MapDocBeforeRenameHook() = std::move(hook);
}

} // namespace zr
