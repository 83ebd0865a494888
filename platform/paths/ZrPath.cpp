#include "platform/paths/ZrPath.h"

#include <QDir>

#include "platform/text/ZrLanguage.h"

namespace zr {

namespace {

// Position just after the last '/', i.e. where the file name starts.
qsizetype FileNameStart(const QString& path)
{
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

// Position of the dot that starts the extension; -1 when the file name has none.
qsizetype ExtensionDot(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= FileNameStart(path) ? dot : -1;
}

QString WithoutLeadingDot(const QString& ext)
{
    return ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
}

} // namespace

QString NormalizeSeparators(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

bool IsAbsolutePath(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(NormalizeSeparators(path));
}

QString RelativeToFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return path;
    const QString cleanPath = QDir::cleanPath(NormalizeSeparators(path));
    const QString prefix = WithTrailingSlash(QDir::cleanPath(NormalizeSeparators(folder)));
    if (cleanPath.size() > prefix.size() && cleanPath.startsWith(prefix))
        return cleanPath.mid(prefix.size());
    return path;
}

QString AbsoluteFromFolder(const QString& path, const QString& folder)
{
    // An empty stored path means "no file", never the folder itself.
    if (path.isEmpty())
        return QString();
    const QString p = NormalizeSeparators(path);
    if (QDir::isAbsolutePath(p) || folder.isEmpty())
        return QDir::cleanPath(p);
    return QDir::cleanPath(WithTrailingSlash(NormalizeSeparators(folder)) + p);
}

QString BackupPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString out = path;
    // A name that already ends in '~' would be its own backup, and restoring
    // the backup deletes the document first: give it a second '~' instead.
    if (out.endsWith(QLatin1Char('~')))
        return out + QLatin1Char('~');
    // The last character, whole: a surrogate pair counts as one.
    qsizetype last = out.size() - 1;
    if (last > 0 && out.at(last).isLowSurrogate() && out.at(last - 1).isHighSurrogate())
        --last;
    out.truncate(last);
    out.append(QLatin1Char('~'));
    return out;
}

bool HasExtension(const QString& path, const QString& ext)
{
    const QString want = WithoutLeadingDot(ext);
    const qsizetype start = FileNameStart(path);
    if (want.isEmpty())
        return path.indexOf(QLatin1Char('.'), start) < 0;
    // Compared against the end of the file name so that "tar.gz" works too.
    const qsizetype nameLength = path.size() - start;
    if (nameLength < want.size() + 1)
        return false;
    const qsizetype dot = path.size() - want.size() - 1;
    return path.at(dot) == QLatin1Char('.')
        && QStringView(path).mid(dot + 1).compare(want, Qt::CaseInsensitive) == 0;
}

QString ReplaceExtension(const QString& path, const QString& ext)
{
    const qsizetype dot = ExtensionDot(path);
    QString out = dot >= 0 ? path.left(dot) : path;
    const QString want = WithoutLeadingDot(ext);
    if (!want.isEmpty())
        out += QLatin1Char('.') + want;
    return out;
}

QString FolderOf(const QString& path)
{
    return path.left(FileNameStart(path));
}

QString FileNameOf(const QString& path)
{
    return path.mid(FileNameStart(path));
}

QString BaseNameOf(const QString& path)
{
    const qsizetype start = FileNameStart(path);
    const qsizetype dot = ExtensionDot(path);
    return dot >= 0 ? path.mid(start, dot - start) : path.mid(start);
}

QString WithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    qsizetype end = folder.size();
    while (end > 1 && folder.at(end - 1) == QLatin1Char('/'))
        --end;
    QString out = folder.left(end);
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

bool IsFitFileName(const QString& name, const QString& extension)
{
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    if (name.trimmed().isEmpty())
        return false;
    if (!extension.isEmpty() && name.compare(extension, Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar c : name)
        if (kForbidden.contains(c) || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString ForbiddenFileNameText()
{
    return IsEnglish() ? QStringLiteral("File name cannot contains any of the following characters:\\ / : * ? < > |")
                       : QString::fromUtf8("文件名不能包含下列任何字符：\\ / : * ? < > |");
}

} // namespace zr
