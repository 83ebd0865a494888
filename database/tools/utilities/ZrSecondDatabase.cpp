/*
 * Decides whether two paths mean the same file and gives a tool access to a second database. The
 * window lookup and IsSameAs() both rest on the path form made by FileIdentity(). Open() borrows
 * the database of a window that shows the file, and otherwise reads the file into an object it
 * owns.
 */
#include "database/tools/utilities/ZrSecondDatabase.h"

#include <QDir>
#include <QFileInfo>

#include "app/CMainFrame.h"
#include "database/frame/CChildFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"

namespace zrtool {

QString FileIdentity(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a missing file, so only its folder is resolved: if
    // /data/link points to /data/real, /data/link/new.zdb becomes /data/real/new.zdb.
    if (!canonical.isEmpty())
        return canonical;
    // Not there (yet): the folder as the file system knows it, then the name.
    const QFileInfo folder(info.absolutePath());
    QString dir = folder.canonicalFilePath();
    if (dir.isEmpty())
        dir = QDir::cleanPath(folder.absoluteFilePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + info.fileName();
}

bool IsSameFile(const QString& a, const QString& b)
{
    const QString ia = FileIdentity(a);
    // Two empty paths do not count as the same file.
    return !ia.isEmpty() && ia == FileIdentity(b);
}

CChildFrame* DatabaseWindowShowing(const CMainFrame* frame, const QString& path, bool hiddenToo)
{
    if (!frame)
        return nullptr;
    const QString wanted = FileIdentity(path);
    if (wanted.isEmpty())
        return nullptr;
    CChildFrame* hidden = nullptr;
    for (CChildFrame* w : CChildFrame::DatabaseFrames(*frame)) {
        if (!w->GetDataBase() || FileIdentity(w->GetFilePath()) != wanted)
            continue;
        // A visible window wins at once; the first hidden one is kept only as a fallback.
        if (frame->IsFrameVisible(w))
            return w;
        if (!hidden)
            hidden = w;
    }
    return hiddenToo ? hidden : nullptr;
}

ZrSecondDatabase::ZrSecondDatabase() = default;
ZrSecondDatabase::~ZrSecondDatabase() = default;

bool ZrSecondDatabase::Open(const CMainFrame* frame, const QString& path)
{
    Close();
    m_path = path;
    if (CChildFrame* w = DatabaseWindowShowing(frame, path, true)) {
        // Borrowed from the window: m_owned stays empty, so Close() only drops the pointers.
        m_window = w;
        m_db = w->GetDataBase();
        return true;
    }
    auto db = std::make_unique<ZrDataBase>();
    if (!db->ReadFile(path)) {
        m_error = db->GetLastError();
        if (m_error.isEmpty())
            m_error = zr::IsEnglish() ? QStringLiteral("The database %1 cannot be read.").arg(path)
                                      : QStringLiteral("无法读取数据库%1。").arg(path);
        return false;
    }
    // Ownership is taken only after a successful read; a failure leaves m_db null and m_error set.
    m_owned = std::move(db);
    m_db = m_owned.get();
    return true;
}

void ZrSecondDatabase::Close()
{
    m_db = nullptr;
    m_window = nullptr;
    m_owned.reset();
    m_error.clear();
}

const void* ZrSecondDatabase::BusyKey() const
{
    return m_window ? static_cast<const void*>(m_window->GetDocument()) : nullptr;
}

bool ZrSecondDatabase::IsSameAs(const ZrDataBase& db) const
{
    if (!m_db)
        return false;
    return m_db == &db || IsSameFile(m_db->GetDbPath(), db.GetDbPath());
}

} // namespace zrtool
