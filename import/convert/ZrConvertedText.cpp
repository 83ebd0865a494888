/*
 * Turns rows of strings into quoted, comma-joined lines and writes them through a QSaveFile.
 * WriteRecord builds its line with TextRecord, which passes each field through TextField. The
 * calls go Open, then WriteRecord for each row, then Commit; a write error is kept in m_failed and
 * makes Commit discard the file.
 */
#include "import/convert/ZrConvertedText.h"

#include <charconv>

namespace zr::convert {

QString TextField(const QString& value)
{
    QString v = value;
    // CR LF and lone CR or LF each become one space.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // These two come after the CR LF pass; run before it, they would turn one CR LF into two
    // spaces.
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    if (!v.contains(u',') && !v.contains(u'"'))
        return v;
    // Quotes inside are doubled before the outer pair is added, so the outer pair stays single: 5"
    // pipe becomes "5"" pipe".
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

QString TextRecord(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += u',';
        line += TextField(fields[i]);
    }
    return line;
}

QString NumberText(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? QString::fromLatin1(buf, r.ptr - buf) : QString();
}

// Kept apart from the double overload so that 0.1f gives 0.1; widened to double it would give
// 0.10000000149011612.
QString NumberText(float v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? QString::fromLatin1(buf, r.ptr - buf) : QString();
}

QString ConversionCancelledText(const QString& source)
{
    if (source.isEmpty())
        return QStringLiteral("The conversion was cancelled.");
    return QStringLiteral("The conversion of %1 was cancelled.").arg(source);
}

ConvertedTextFile::ConvertedTextFile(const QString& path) : m_file(path) {}

bool ConvertedTextFile::Open(QString* message)
{
    // The byte-order mark makes the reader take the text as UTF-8 whatever
    // its first bytes look like.
    if (m_file.open(QIODevice::WriteOnly) && m_file.write("\xEF\xBB\xBF", 3) == 3)
        return true;
    if (message)
        *message = QStringLiteral("The text file %1 cannot be created: %2").arg(m_file.fileName(), m_file.errorString());
    return false;
}

bool ConvertedTextFile::WriteRecord(const QStringList& fields)
{
    if (m_failed)
        return false;
    QByteArray bytes = TextRecord(fields).toUtf8();
    bytes += "\r\n";
    if (m_file.write(bytes) != bytes.size())
        m_failed = true;
    return !m_failed;
}

bool ConvertedTextFile::Commit(QString* message)
{
    if (!m_failed && m_file.commit())
        return true;
    if (message)
        *message = QStringLiteral("The text file %1 cannot be written: %2").arg(m_file.fileName(), m_file.errorString());
    m_file.cancelWriting();
    return false;
}

} // namespace zr::convert
