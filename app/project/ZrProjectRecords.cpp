/*
 * Keeps tagged text records behind the fixed block of a project file. AppendProjectRecord adds to
 * the end and removes nothing, so records of one tag pile up and ReadLastProjectRecord scans
 * forward to the last of them. ProjectRecordValue then picks single values out of the lines that
 * scan returned.
 */
#include "app/project/ZrProjectRecords.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "app/project/ZrProjectFile.h"

namespace zr::project {

namespace {

constexpr qint64 kRecordBlock = ZrProjectFile::kBlockSize;
// A longer line is no line of a record; it is read in pieces and skipped.
constexpr qint64 kRecordMaxLine = 64 * 1024;

bool RecordTextFitsOneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

bool ReadLastProjectRecord(const QString& projectFile, const QString& tag, QStringList& lines)
{
    lines.clear();
    if (projectFile.isEmpty() || tag.isEmpty())
        return false;
    QFile file(projectFile);
    // A file of exactly kRecordBlock bytes ends where records would start, so it holds none.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= kRecordBlock || !file.seek(kRecordBlock))
        return false;
    const QString head = QLatin1Char('[') + tag + QLatin1Char(']');
    const QString end = QLatin1Char('[') + tag + QStringLiteral("END]");
    bool found = false;
    bool inRecord = false;
    QStringList current;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine(kRecordMaxLine);
        if (raw.isEmpty())
            break;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line == head) {
            // A later record replaces what an earlier one said.
            found = true;
            inRecord = true;
            // A record without its end line is dropped when the next head of its tag comes.
            current.clear();
            continue;
        }
        if (!inRecord)
            continue;
        if (line == end) {
            inRecord = false;
            continue;
        }
        current.append(line);
    }
    if (found)
        lines = current;
    return found;
}

QString ProjectRecordValue(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        // Index 0 does not count: key "Key" is found in "A.Key=5" at index 2, but "Key=5" is
        // passed over.
        if (line.indexOf(key) <= 0)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            return line.mid(eq + 1);
    }
    return QString();
}

bool AppendProjectRecord(const QString& projectFile, const QString& tag, const std::vector<RecordLine>& entries)
{
    // Opening with ReadWrite would create a missing file, hence the isFile test.
    if (projectFile.isEmpty() || tag.isEmpty() || !RecordTextFitsOneLine(tag) || !QFileInfo(projectFile).isFile())
        return false;
    QByteArray record = "[" + tag.toUtf8() + "]\n";
    // All texts are checked before the file is opened, so a refused entry leaves it unchanged.
    for (const RecordLine& e : entries) {
        if (!RecordTextFitsOneLine(e.first) || !RecordTextFitsOneLine(e.second))
            return false;
        record += e.first.toUtf8() + "=" + e.second.toUtf8() + "\n";
    }
    record += "[" + tag.toUtf8() + "END]\n";
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    if (!file.seek(size))
        return false;
    // A file of 1200 bytes gets 18800 spaces, which puts the record at byte 20000, where the
    // reader seeks.
    if (size < kRecordBlock && file.write(QByteArray(kRecordBlock - size, ' ')) != kRecordBlock - size)
        return false;
    return file.write(record) == record.size() && file.flush();
}

} // namespace zr::project
