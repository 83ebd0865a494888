/*
 * Splits paths at the last separator of either kind and keeps one process-wide folder string.
 */
#include "libs/raster/image/CComUtil.h"

#include <QDir>

namespace {

qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString& assistFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString CComUtil::GetFileName(const QString& path)
{
    // Without a separator lastIndexOf gives -1, so mid starts at 0 and returns the whole path.
    return path.mid(lastSeparator(path) + 1);
}

QString CComUtil::GetFileNameNotExt(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Splits at the last dot: "a.b.grd" gives "a.b".
    return dot < 0 ? name : name.left(dot);
}

QString CComUtil::GetFilePath(const QString& path)
{
    return path.left(lastSeparator(path) + 1);
}

bool CComUtil::CreateLongDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir().mkpath(p);
}

void SetAssistDirectory(const QString& folder)
{
    assistFolder() = folder;
}

QString GetAssistDirectory()
{
    return assistFolder();
}
