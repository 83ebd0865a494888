#include "database/tools/utilities/ZrNewDatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "app/CMainFrame.h"
#include "database/frame/CChildFrame.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zrtool {

namespace {

QString NewFileMsg(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Settings file of a database file.
QString NewFileSettings(const QString& path)
{
    return path + QStringLiteral(".xml");
}

} // namespace

QString WithDatabaseExtension(const QString& name)
{
    const QLatin1String ext(".zdb");
    if (!name.endsWith(ext, Qt::CaseInsensitive))
        return name + QStringLiteral(".zdb");
    // A name typed over a proposal that kept its extension ("a.zdb.zdb")
    // keeps one.
    QString out = name;
    while (out.size() > 2 * ext.size() && out.chopped(ext.size()).endsWith(ext, Qt::CaseInsensitive))
        out.chop(ext.size());
    return out;
}

bool IsFitDatabaseFileName(const QString& name)
{
    return zr::IsFitFileName(name, QStringLiteral(".zdb"));
}

QString ForbiddenFileNameText()
{
    return zr::ForbiddenFileNameText();
}

ZrNewDatabaseFile::ZrNewDatabaseFile(CMainFrame* frame, const QString& target) : m_frame(frame)
{
    // The file itself: renaming over a symbolic link would replace the link.
    m_target = FileIdentity(target);
    if (m_target.isEmpty())
        return;
    // A hidden name of this run beside the target: the rename stays within
    // one file system, and a name taken by nothing else is never replaced.
    const QString folder = QFileInfo(m_target).absolutePath() + QLatin1Char('/');
    const QString stem = QFileInfo(m_target).completeBaseName();
    for (int attempt = 0; attempt < 100 && m_temp.isEmpty(); ++attempt) {
        const QString candidate = folder + QStringLiteral(".%1.%2.writing.zdb")
                                               .arg(stem)
                                               .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(zr::BackupPath(candidate)))
            m_temp = candidate;
    }
}

ZrNewDatabaseFile::~ZrNewDatabaseFile()
{
    if (!m_committed)
        Discard();
}

bool ZrNewDatabaseFile::IsOccupiedBy(const ZrDataBase& db) const
{
    return IsSameFile(m_target, db.GetDbPath());
}

QString ZrNewDatabaseFile::OccupiedText()
{
    return NewFileMsg("The file is occupied, please change the path or file name!", "文件被占用，请更改路径或文件名！");
}

bool ZrNewDatabaseFile::NeedsReplaceQuestion() const
{
    if (m_target.isEmpty())
        return false;
    return QFileInfo::exists(m_target) || DatabaseWindowShowing(m_frame, m_target, true) != nullptr;
}

bool ZrNewDatabaseFile::ConfirmReplace(const QString& question, const QString& caption, QWidget* parent)
{
    if (!NeedsReplaceQuestion()) {
        m_replaceAgreed = true;
        return true;
    }
    m_replaceAgreed = zr::ZrMessageBox::Show(question, caption, QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::Information, parent)
        == QMessageBox::Yes;
    return m_replaceAgreed;
}

bool ZrNewDatabaseFile::CommitQuietly()
{
    m_error.clear();
    if (m_committed)
        return true;
    auto fail = [this](const QString& why) {
        m_error = why;
        Discard();
        return false;
    };
    if (m_target.isEmpty() || m_temp.isEmpty() || !QFileInfo(m_temp).isFile())
        return fail(NewFileMsg("The new database was not written.", "新数据库未写入。"));
    if (!m_replaceAgreed && NeedsReplaceQuestion())
        return fail(NewFileMsg("The file %1 already exists and was not to be replaced.", "文件%1已存在，未同意替换。")
                        .arg(QDir::toNativeSeparators(m_target)));
    if (zr::ZrDocumentLock::IsLockedByOtherProcess(m_target))
        return fail(NewFileMsg("Database:%1\n the file is being used by another program!",
                               "数据库：%1\n文件正被其他程序使用！")
                        .arg(QDir::toNativeSeparators(m_target)));
    // Every window showing the old file goes now, not before: until here a
    // cancel or failure kept it. A window that cannot close (busy) keeps
    // its file.
    while (CChildFrame* w = DatabaseWindowShowing(m_frame, m_target, true)) {
        if (!w->CloseWithoutSaving())
            return fail(NewFileMsg("Database:%1\n the window showing the file cannot be closed now.",
                                   "数据库：%1\n显示该文件的窗口现在无法关闭。")
                            .arg(QDir::toNativeSeparators(m_target)));
    }
    QString error;
    if (!zrdb::ReplaceFile(m_temp, m_target, error))
        return fail(NewFileMsg("Database:%1\n the file cannot be replaced!\n%2", "数据库：%1\n无法替换该文件！\n%2")
                        .arg(QDir::toNativeSeparators(m_target), error));
    // The settings the work wrote travel with the file; without any, the old
    // file's remembered inputs stay (they name columns, nothing more).
    if (QFileInfo::exists(NewFileSettings(m_temp))) {
        QString ignored;
        zrdb::ReplaceFile(NewFileSettings(m_temp), NewFileSettings(m_target), ignored);
    }
    QFile::remove(zr::BackupPath(m_temp));
    m_committed = true;
    return true;
}

bool ZrNewDatabaseFile::Commit(const QString& caption, QWidget* parent)
{
    if (CommitQuietly())
        return true;
    zr::ZrMessageBox::Show(m_error, caption, QMessageBox::Ok, QMessageBox::Critical, parent);
    return false;
}

void ZrNewDatabaseFile::Discard()
{
    if (m_temp.isEmpty() || m_committed)
        return;
    QFile::remove(m_temp);
    QFile::remove(m_temp + QStringLiteral("-journal"));
    QFile::remove(zr::BackupPath(m_temp));
    QFile::remove(NewFileSettings(m_temp));
}

} // namespace zrtool
