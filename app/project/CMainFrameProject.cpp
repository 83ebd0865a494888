// The main frame's project-file members: they gather what the open windows
// say about the project and hand it to ZrProjectFile, and keep what the
// reader returns for the project lifecycle.
#include <QFile>
#include <QFileInfo>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

using zr::ZrChildFrame;
using zr::ZrDocKind;

namespace {

QString ProjectMsg(const QString& english, const QString& chinese)
{
    return zr::IsEnglish() ? english : chinese;
}

} // namespace

// Builds the content from the windows filed under each tree category, in tree order, so a document
// without a window is not in the result; WriteProjectFile adds those afterwards.
zr::ZrProjectContent CMainFrame::CollectProjectContent() const
{
    zr::ZrProjectContent c;
    const auto under = [this](const char* category) { return FramesUnderCategory(QLatin1String(category)); };
    for (ZrChildFrame* f : under("Database")) {
        if (!f || f->DocKind() != ZrDocKind::Database)
            continue;
        zr::ZrProjectDatabase db;
        db.path = f->GetFilePath();
        if (m_databaseLayout)
            m_databaseLayout(f, db);
        c.databases.push_back(std::move(db));
    }
    // A null `ext` takes any path. Grid and map windows share the kind Map, so only the extension
    // tells them apart: a "grd" window found under "Map" is left out of the maps.
    const auto collect = [&](const char* category, ZrDocKind kind, const char* ext, QStringList& list) {
        for (ZrChildFrame* f : under(category)) {
            if (!f || f->DocKind() != kind)
                continue;
            const QString path = f->GetFilePath();
            if (ext && !zr::HasExtension(path, QLatin1String(ext)))
                continue;
            list << path;
        }
    };
    collect("Grid", ZrDocKind::Map, "grd", c.grids);
    collect("Map", ZrDocKind::Map, "map", c.maps);
    collect("Section Map", ZrDocKind::Section, nullptr, c.sections);
    collect("Integrated Map", ZrDocKind::Section, nullptr, c.composites);
    collect("3D Map", ZrDocKind::Scene3D, nullptr, c.scenes3D);
    collect("Implicit 3D Model", ZrDocKind::GeoModel, nullptr, c.geoModels);
    if (const ZrChildFrame* active = ActiveChildFrame(); active && active->DocKind() != ZrDocKind::None)
        c.selected = QFileInfo(active->GetFilePath()).absoluteFilePath();
    c.params = m_projectParams;
    return c;
}

// Writes both the real project file and the auto-save copy, depending on `path`. On failure the
// user has already been told and false is returned, so callers only need to undo their own steps.
bool CMainFrame::WriteProjectFile(const QString& path)
{
    zr::ZrProjectContent content = CollectProjectContent();
    zr::ZrProjectFile::AppendMissing(m_keptMissing, content);
    // Documents the tree lists without a window (not opened, or of a kind
    // this program cannot open yet) stay in the project.
    if (m_workspaceBar)
        zr::ZrProjectFile::AppendMissing(m_workspaceBar->Tree()->ListedWithoutWindow(), content);
    // Paths are composed against the project's folder, which Save As switches before it calls
    // here; the folder of `path` serves only when no location is set.
    const QString folder = ProjectDir().isEmpty() ? zr::FolderOf(path) : ProjectDir();
    QByteArray bytes;
    QString error;
    if (!zr::ZrProjectFile::Compose(content, folder, bytes, error)) {
        zr::ZrMessageBox::Warning(error, AppTitle(), this);
        return false;
    }
    // Records that dialogs appended past the block of the open project file
    // (the name last given to a new database) outlive the rewrite.
    bytes += zr::ZrProjectFile::RecordsAfterBlock(m_projectPath.isEmpty() ? path : m_projectPath);
    if (!zr::ZrProjectFile::Save(path, bytes, error)) {
        zr::ZrMessageBox::Warning(error, AppTitle(), this);
        return false;
    }
    // Once the real file is written the auto-save copy is out of date, and the next opening would
    // offer it as unsaved work. The path test keeps an auto-save from deleting the copy it has
    // just written.
    if (!m_autoSavePath.isEmpty() && path != m_autoSavePath && QFileInfo::exists(m_autoSavePath))
        QFile::remove(m_autoSavePath);
    return true;
}

// Returns 1 when the file was read, 0 after a warning. On 0 the list and selection are empty and
// the project members are as before; the caller does the clean-up.
int CMainFrame::ReadProjectFile(const QString& path, std::vector<ZrFileParam>& list, QString& selected)
{
    list.clear();
    selected.clear();
    const QString folder = zr::FolderOf(path);
    // Must match the name NewProject and SaveProjectAs give the copy, or a leftover one is not
    // found: "a.zr" has "Tmp~a.zr" beside it.
    const QString autoSave = folder + QStringLiteral("Tmp~") + zr::FileNameOf(path);

    QString source = path;
    if (QFileInfo(autoSave).isFile()) {
        const bool useCopy = zr::ZrMessageBox::AskYesNo(
            ProjectMsg(QStringLiteral("There are unsaved project,whether to open it!"),
                QStringLiteral("存在未保存的项目，是否打开？")),
            ProjectMsg(QStringLiteral("Open Project"), QStringLiteral("打开项目")), this);
        if (useCopy)
            source = autoSave;
    }

    zr::ZrProjectProbe probe;
    probe.hasLeftoverCopy = [](const QString& document) { return ZrDataBase().IsExistTempIndex(document); };
    zr::ZrProjectReadResult result;
    QString error;
    if (!zr::ZrProjectFile::Load(source, folder, probe, result, error)) {
        zr::ZrMessageBox::Warning(error, AppTitle(), this);
        return 0;
    }

    // Only a file read whole changes the frame.
    m_projectPath = path;
    // The real path is kept even when the copy was the source, so the next save goes to the
    // project file.
    m_autoSavePath = autoSave;
    // A field absent from the file leaves the frame's present value alone.
    if (result.company)
        m_projectParams.company = *result.company;
    if (result.createDate)
        m_projectParams.createDate = *result.createDate;
    if (result.handler)
        m_projectParams.handler = *result.handler;
    if (result.notes)
        m_projectParams.notes = *result.notes;
    // Has to come before the entries are moved out on the next line.
    m_keptMissing = zr::ZrProjectFile::MissingEntries(result.entries);
    list = std::move(result.entries);
    selected = result.selected;
    return 1;
}
