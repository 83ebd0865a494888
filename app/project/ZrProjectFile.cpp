/*
 * Turns the contents of a project into the text of a project file, writes that text to disk, and
 * reads it back into a list of document entries with a status. On the way out, Compose builds the
 * bytes and Save puts them in place of the old file. On the way in, Parse and Load both pass
 * single lines through Feed into a BodyScan, and ParseBody turns the collected lines into entries.
 * MissingEntries then picks the entries not found on disk, and AppendMissing merges them into new
 * content, so that the next Compose still writes them.
 */
#include "app/project/ZrProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

namespace zr {

namespace {

// Both texts are built before the call, so each caller fills in the arguments of both; the
// language is looked up anew each time.
QString Msg(const QString& english, const QString& chinese)
{
    return IsEnglish() ? english : chinese;
}

// Reads errno, so call it straight after the failed system call, before anything else can change
// that value.
QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A lone '\r' counts as well as '\n'. Compose refuses paths that hold either, while the
// descriptive parameters go through OneLine instead.
bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString OneLine(QString text)
{
    // The pair goes first, so "a\r\nb" becomes "a b" with one space; replacing the single
    // characters first would leave two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The items of a "path|a,b,c" value after the path, each trimmed.
QStringList TailItems(const QString& value, int bar)
{
    // Empty items are kept, because callers find fields by position: "1,,3" gives three items, and
    // an empty tail gives one empty item, not none.
    QStringList items = value.mid(bar + 1).split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

// Writes the row, the channel count and channels, the colour count and colours, nine integers, the
// log base and the axis link. Row 2 with channels 3 and 7 and the one colour 255 starts
// "2,2,3,7,1,255," after the bar and has 17 items in all. ParseChartParam reads the same layout by
// position.
QString ChartParamLine(const QString& storedPath, const ZrProjectChartGroup& g)
{
    // Concatenated, not arg()-chained: a '%' in the path must stay text.
    QString s = QStringLiteral("ChartParam=") + storedPath + QLatin1Char('|') + QString::number(g.row)
                + QLatin1Char(',') + QString::number(qulonglong(g.channels.size())) + QLatin1Char(',');
    for (int c : g.channels)
        s += QString::number(c) + QLatin1Char(',');
    s += QString::number(qulonglong(g.colors.size())) + QLatin1Char(',');
    for (std::int32_t c : g.colors)
        s += QString::number(c) + QLatin1Char(',');
    // The order is part of the file format and must match the pointer array in ParseChartParam;
    // swapping two fields in one place only would silently exchange their values.
    const int ints[9] = {g.breakAtNull, g.decimate, g.lineType, g.lineWidth, g.curveType,
                         g.dataId,      g.symbol,   g.symbolSize, g.log};
    for (int i = 0; i < 9; ++i) {
        if (i)
            s += QLatin1Char(',');
        s += QString::number(ints[i]);
    }
    s += QLatin1Char(',') + Format("%f", g.logBase) + QLatin1Char(',') + QString::number(g.yAxisLink);
    return s;
}

// Hands out the lines of a project file up to "[END]", enforcing the limits.
struct BodyScan {
    // Holds trimmed lines without the blank ones, each closed by '\n'; the "[END]" line itself is
    // not kept.
    QByteArray body;    // the lines before "[END]", '\n'-separated
    // Parse and Load stop feeding lines once this is set, so whatever follows "[END]" is ignored.
    bool foundEnd = false;
    // Tells a file of blanks, which is accepted as an empty project, from one cut off before
    // "[END]".
    bool nonBlank = false;  // anything but white space seen
};

enum class ScanError { None, LineTooLong, TooLarge, Binary };

// Takes any letter case, so "[End]" ends the text too, but nothing else may stand on the line. The
// size test comes first and spares long lines the upper-case copy.
bool IsEndLine(const QByteArray& trimmed)
{
    return trimmed.size() == 5 && trimmed.toUpper() == "[END]";
}

// The next line of `file` with its '\n', read in small blocks so that what
// is held grows with the line itself; reading stops once the line is longer
// than `limit`. Empty on a read error.
QByteArray ReadLineUpTo(QFile& file, qint64 limit)
{
    QByteArray line;
    char block[4096];
    // The size is tested between blocks, so a line can overshoot the limit by less than one block
    // before reading stops.
    while (line.size() <= limit) {
        // readLine keeps one byte of the buffer for a closing zero, so a block brings at most 4095
        // bytes and a longer line takes several rounds.
        const qint64 n = file.readLine(block, qint64(sizeof block));
        if (n <= 0)
            break;
        line.append(block, qsizetype(n));
        // A block without '\n' is only part of a line, unless it is the last one in the file.
        if (line.endsWith('\n') || file.atEnd())
            break;
    }
    return line;
}

// Feeds one raw line (with or without its '\n'); false on damage.
ScanError Feed(BodyScan& scan, const QByteArray& raw)
{
    // Measured before trimming, so a '\r' and any padding blanks count towards the limit.
    if (raw.size() > ZrProjectFile::kMaxLineBytes)
        return ScanError::LineTooLong;
    const QByteArray trimmed = raw.trimmed();
    // Comes before the other checks, so the end line never counts as content and is not added to
    // the body.
    if (IsEndLine(trimmed)) {
        scan.foundEnd = true;
        return ScanError::None;
    }
    if (trimmed.contains('\0'))
        return ScanError::Binary;
    if (!trimmed.isEmpty())
        scan.nonBlank = true;
    // Tested before appending, with one byte for the '\n', so the body never grows past the limit.
    // Blank lines are not stored and do not add to its size.
    if (scan.body.size() + trimmed.size() + 1 > ZrProjectFile::kMaxProjectBytes)
        return ScanError::TooLarge;
    if (!trimmed.isEmpty()) {
        scan.body += trimmed;
        scan.body += '\n';
    }
    return ScanError::None;
}

QString ScanMessage(ScanError e, const QString& name)
{
    switch (e) {
    case ScanError::LineTooLong:
        return Msg(QStringLiteral("The project file \"%1\" is damaged: a line is too long.").arg(name),
                   QStringLiteral("项目文件“%1”已损坏：有一行过长。").arg(name));
    case ScanError::TooLarge:
        return Msg(QStringLiteral("The project file \"%1\" is too large to be a project file.").arg(name),
                   QStringLiteral("项目文件“%1”过大，不是项目文件。").arg(name));
    case ScanError::Binary:
        return Msg(QStringLiteral("The project file \"%1\" is damaged or not a project file (binary content).").arg(name),
                   QStringLiteral("项目文件“%1”已损坏或不是项目文件（含二进制内容）。").arg(name));
    case ScanError::None: break;
    }
    return QString();
}

QString CutShortMessage(const QString& name)
{
    return Msg(QStringLiteral("The project file \"%1\" is damaged: it ends before \"[END]\".").arg(name),
               QStringLiteral("项目文件“%1”已损坏：在“[END]”之前就结束了。").arg(name));
}

// Compares the whole key, ignoring case, and gives -1 for a key that names no document. The type
// comes from the key alone; section headers such as "[GRD]" play no part in reading.
int EntryType(const QString& key)
{
    static const std::pair<const char*, int> keys[] = {
        {"DatabaseFilePath", kProjectDatabase}, {"ChartParam", kProjectChartParam},
        {"GRDFilePath", kProjectGrid},          {"MAPFilePath", kProjectMap},
        {"3DFilePath", kProjectScene3D},        {"SECFilePath", kProjectSection},
        {"COMFilePath", kProjectIntegrated},    {"GeoModelFilePath", kProjectGeoModel},
    };
    for (const auto& [name, type] : keys) {
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return type;
    }
    return -1;
}

// Last step of both Parse and Load. It works on a local result and moves it out only at the end,
// so a failure leaves the caller with an empty result rather than a half-filled one.
bool ParseBody(const BodyScan& scan, const QString& folder, const ZrProjectProbe& probe,
               ZrProjectReadResult& result, QString& error, const QString& name)
{
    result = ZrProjectReadResult();
    // A new project holds only its block of spaces until its first save.
    if (!scan.foundEnd && scan.nonBlank) {
        error = CutShortMessage(name);
        return false;
    }
    // Without a probe function the disk is asked, and there a folder of that name does not count
    // as the document.
    const auto exists = [&](const QString& p) {
        return probe.fileExists ? probe.fileExists(p) : QFileInfo(p).isFile();
    };
    const QStringList lines = DecodeLocalText(scan.body).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ZrProjectReadResult out;
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        // Splits at the first '=', so "GRDFilePath=a=b.grd" gives the path "a=b.grd". Lines
        // without '=', section headers among them, are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        const int type = EntryType(key);
        if (type >= 0) {
            // Only database and curve-group values carry more than the path,
            // after their last '|'; every other value is the path whole, commas
            // and all.
            QString pathPart = value;
            if (type == kProjectDatabase || type == kProjectChartParam) {
                const qsizetype bar = value.lastIndexOf(QLatin1Char('|'));
                if (bar >= 0)
                    pathPart = value.left(bar);
            }
            if (pathPart.trimmed().isEmpty())
                continue;  // names no document
            const QString resolved = ZrProjectFile::ResolvePath(pathPart, folder);
            ZrFileParam entry;
            entry.type = type;
            // Only the path is resolved; the rest of the value, bar included, is put back
            // unchanged. In folder "/p/proj", "a.db|10,20" becomes "/p/proj/a.db|10,20".
            entry.value = resolved + value.mid(pathPart.size());
            if (type == kProjectChartParam)
                entry.status = kProjectOpenSaved;
            else if (ZrProjectFile::IsForeignAbsolute(resolved) || !exists(resolved))
                entry.status = kProjectMissing;  // a Windows drive path is never on this system
            else
                entry.status = probe.hasLeftoverCopy && probe.hasLeftoverCopy(resolved) ? kProjectOpenCopy
                                                                                       : kProjectOpenSaved;
            // Entries keep the order of the file, so curve groups stay behind their database.
            // AppendMissing needs that order.
            out.entries.push_back(std::move(entry));
        } else if (key.compare(QLatin1String("Selected"), Qt::CaseInsensitive) == 0) {
            // An empty value selects nothing (it is not the project folder).
            out.selected = value.isEmpty() ? QString() : ZrProjectFile::ResolvePath(value, folder);
        } else if (key.compare(QLatin1String("ProjectCompany"), Qt::CaseInsensitive) == 0) {
            // A key that occurs twice overwrites the earlier value, here and for the other single
            // values.
            out.company = value;
        } else if (key.compare(QLatin1String("ProjectCreateData"), Qt::CaseInsensitive) == 0) {
            out.createDate = value;
        } else if (key.compare(QLatin1String("ProjectHandler"), Qt::CaseInsensitive) == 0) {
            out.handler = value;
        } else if (key.compare(QLatin1String("ProjectNotes"), Qt::CaseInsensitive) == 0) {
            out.notes = value;
        }
    }
    result = std::move(out);
    return true;
}

} // namespace

// True for an ASCII letter followed by a colon, as in "D:\x.grd", and for a path that starts with
// two backslashes. Qt on this system would take both for relative paths and join them to the
// project folder.
bool ZrProjectFile::IsForeignAbsolute(const QString& path)
{
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter() && path.at(0).unicode() < 128)
        return true;
    return path.startsWith(QLatin1String("\\\\"));
}

// Counterpart of StoredPath: "../data/a.grd" in folder "/p/proj" becomes "/p/data/a.grd". Foreign
// paths return before any separator is touched, so they can be written back exactly as they were
// read.
QString ZrProjectFile::ResolvePath(const QString& stored, const QString& folder)
{
    if (stored.isEmpty() || IsForeignAbsolute(stored))
        return stored;
    const QString path = NormalizeSeparators(stored);
    if (QDir::isAbsolutePath(path) || folder.isEmpty())
        return QDir::cleanPath(path);
    return QDir::cleanPath(WithTrailingSlash(NormalizeSeparators(folder)) + path);
}

QString ZrProjectFile::StoredPath(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || IsForeignAbsolute(path))
        return path;
    // Folder-boundary aware: "/p/proj" is no leading folder of "/p/project2/x".
    return RelativeToFolder(path, folder);
}

// Checks every path before it writes anything, so on refusal `bytes` is empty and `error` names
// the path. Text is UTF-8, one record per line.
bool ZrProjectFile::Compose(const ZrProjectContent& content, const QString& folder, QByteArray& bytes, QString& error)
{
    bytes.clear();
    QStringList paths = content.grids + content.maps + content.sections + content.composites + content.scenes3D
                        + content.geoModels;
    paths << content.selected;
    for (const ZrProjectDatabase& db : content.databases)
        paths << db.path;
    // A line break inside a path would split its record in two, and the reader would take the
    // second half for a line of its own.
    for (const QString& p : paths) {
        if (HasLineBreak(p)) {
            error = Msg(QStringLiteral("The path \"%1\" holds a line break and cannot be stored in a project file.")
                            .arg(OneLine(p)),
                        QStringLiteral("路径“%1”含有换行符，无法保存到项目文件中。").arg(OneLine(p)));
            return false;
        }
    }

    QByteArray out;
    // Lines end in "\r\n"; the reader splits at '\n' and trims the '\r' away.
    const auto line = [&out](const QString& text) {
        out += text.toUtf8();
        out += "\r\n";
    };
    if (!content.databases.empty()) {
        line(QStringLiteral("[Database]"));
        for (const ZrProjectDatabase& db : content.databases) {
            // The database line and its ChartParam lines share this one stored form, so both
            // resolve to the same text when read. MissingEntries and AppendMissing match groups to
            // databases by comparing that text.
            const QString stored = StoredPath(db.path, folder);
            QString s = QStringLiteral("DatabaseFilePath=") + stored + QLatin1Char('|');
            for (size_t i = 0; i < db.heights.size(); ++i) {
                if (i)
                    s += QLatin1Char(',');
                s += QString::number(db.heights[i]);
            }
            line(s);
            // Panes in splitter-row order, groups in their order within a pane.
            std::vector<const ZrProjectChartGroup*> groups;
            for (const ZrProjectChartGroup& g : db.groups) {
                // ParseChartParam rejects a row outside 1 to 5 and a group without channels, so
                // such groups are not written.
                if (g.row >= 1 && g.row <= 5 && !g.channels.empty())
                    groups.push_back(&g);
            }
            std::stable_sort(groups.begin(), groups.end(),
                             [](const ZrProjectChartGroup* a, const ZrProjectChartGroup* b) { return a->row < b->row; });
            for (const ZrProjectChartGroup* g : groups)
                line(ChartParamLine(stored, *g));
        }
    }
    const struct {
        const char* header;
        const char* key;
        const QStringList* list;
    } sections[] = {
        {"[GRD]", "GRDFilePath=", &content.grids},
        {"[MAP]", "MAPFilePath=", &content.maps},
        {"[Section]", "SECFilePath=", &content.sections},
        {"[Composite]", "COMFilePath=", &content.composites},
        {"[3D]", "3DFilePath=", &content.scenes3D},
        {"[GeoModel]", "GeoModelFilePath=", &content.geoModels},
    };
    for (const auto& sec : sections) {
        if (sec.list->isEmpty())
            continue;
        line(QLatin1String(sec.header));
        for (const QString& p : *sec.list)
            line(QLatin1String(sec.key) + StoredPath(p, folder));
    }
    line(QStringLiteral("[Select]"));
    line(QStringLiteral("Selected=") + content.selected);
    line(QStringLiteral("[ProjectParam]"));
    line(QStringLiteral("ProjectCompany=") + OneLine(content.params.company));
    line(QStringLiteral("ProjectCreateData=") + OneLine(content.params.createDate));
    line(QStringLiteral("ProjectHandler=") + OneLine(content.params.handler));
    line(QStringLiteral("ProjectNotes=") + OneLine(content.params.notes));
    line(QStringLiteral("[END]"));
    // Pads short text with spaces to a full block; longer text stays as it is. The blanks come
    // after "[END]", where the reader has already stopped, and RecordsAfterBlock accepts them
    // there.
    if (out.size() < kBlockSize)
        out.append(kBlockSize - out.size(), ' ');
    bytes = std::move(out);
    return true;
}

// Writes a temporary file, forces it to disk and renames it over the old one. Each failure returns
// before the rename has taken effect, which is what lets the message say that the previous file is
// unchanged.
bool ZrProjectFile::Save(const QString& path, const QByteArray& bytes, QString& error)
{
    const QString name = QFileInfo(path).fileName();
    const auto fail = [&](const QString& detail) {
        error = Msg(QStringLiteral("Failed to save the project file \"%1\": %2. The previous file is unchanged.")
                        .arg(path, detail),
                    QStringLiteral("项目文件“%1”保存失败：%2。原文件未改动。").arg(path, detail));
        return false;
    };
    if (QFileInfo(path).isDir())
        return fail(Msg(QStringLiteral("a folder has that name"), QStringLiteral("已有同名文件夹")));
    const QString folder = QFileInfo(path).absolutePath();
    // Must lie in the same folder as the target, since rename cannot move a file across file
    // systems.
    QTemporaryFile temp(folder + QStringLiteral("/.") + name + QStringLiteral(".saving-XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open())
        return fail(temp.errorString());
    // A short write, as on a full disk, counts as failure. The flush has to precede fsync, which
    // sees only what has left Qt's own buffer.
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return fail(temp.errorString());
    // The data must be on disk before the rename; otherwise a power loss could leave the project's
    // name on an incomplete file.
    if (::fsync(temp.handle()) != 0)
        return fail(SystemError());
    // Keep the permissions the old file had.
    if (QFileInfo::exists(path))
        temp.setPermissions(QFile::permissions(path));
    else
        temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString tempPath = temp.fileName();
    temp.close();
    // Replaces the target in one step, so another program opening the path finds either the old
    // file or the complete new one.
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(SystemError());
    // The temporary name no longer exists after the rename, so there is nothing left to remove.
    // Until here, each failing return relies on the automatic removal.
    temp.setAutoRemove(false);
    // Syncing the folder makes the rename itself last through a power loss. A failure here is not
    // reported, because the new file is already in place.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ZrProjectFile::Parse(const QByteArray& bytes, const QString& folder, const ZrProjectProbe& probe,
                          ZrProjectReadResult& result, QString& error, const QString& name)
{
    result = ZrProjectReadResult();
    BodyScan scan;
    qsizetype pos = 0;
    while (pos < bytes.size() && !scan.foundEnd) {
        qsizetype nl = bytes.indexOf('\n', pos);
        // The last line may lack its '\n'; it then runs to the end of the bytes.
        if (nl < 0)
            nl = bytes.size();
        const ScanError e = Feed(scan, bytes.mid(pos, nl - pos));
        if (e != ScanError::None) {
            error = ScanMessage(e, name);
            return false;
        }
        pos = nl + 1;
    }
    return ParseBody(scan, folder, probe, result, error, name);
}

// Reads line by line instead of all at once, so an oversized or binary file is turned down at the
// first limit it breaks. Reading also ends at "[END]", without touching the records behind it.
bool ZrProjectFile::Load(const QString& path, const QString& folder, const ZrProjectProbe& probe,
                         ZrProjectReadResult& result, QString& error)
{
    result = ZrProjectReadResult();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        error = Msg(QStringLiteral("Failed to open the project file \"%1\": %2").arg(path, file.errorString()),
                    QStringLiteral("无法打开项目文件“%1”：%2").arg(path, file.errorString()));
        return false;
    }
    BodyScan scan;
    while (!scan.foundEnd && !file.atEnd()) {
        // One byte more than a line may hold tells a long line from a full one.
        const QByteArray raw = ReadLineUpTo(file, kMaxLineBytes + 1);
        if (raw.isEmpty()) {  // not at the end, yet nothing read: a read error
            error = Msg(QStringLiteral("Failed to read the project file \"%1\": %2").arg(path, file.errorString()),
                        QStringLiteral("读取项目文件“%1”失败：%2").arg(path, file.errorString()));
            return false;
        }
        // The '\n' is taken off so that the line limit counts the same bytes as in Parse.
        const ScanError e = Feed(scan, raw.endsWith('\n') ? raw.chopped(1) : raw);
        if (e != ScanError::None) {
            error = ScanMessage(e, path);
            return false;
        }
    }
    return ParseBody(scan, folder, probe, result, error, path);
}

// Splits at the last '|', so the path itself may contain one. "a.db|10,20,30" gives the path but
// no heights; items after the sixth are ignored. False only when the path is empty.
bool ZrProjectFile::ParseDatabaseValue(const QString& value, QString& path, std::optional<std::array<int, 6>>& heights)
{
    heights.reset();
    const qsizetype bar = value.lastIndexOf(QLatin1Char('|'));
    path = bar >= 0 ? value.left(bar) : value;
    if (bar >= 0) {
        const QStringList items = TailItems(value, int(bar));
        // Fewer than six heights are not applied at all.
        if (items.size() >= 6) {
            std::array<int, 6> h{};
            for (int i = 0; i < 6; ++i)
                h[size_t(i)] = Atoi(items.at(i));
            heights = h;
        }
    }
    return !path.isEmpty();
}

// Reads what ChartParamLine writes. `group` is assigned only once everything has been checked, but
// `path` may already be set when the result is false.
bool ZrProjectFile::ParseChartParam(const QString& value, QString& path, ZrProjectChartGroup& group)
{
    const qsizetype bar = value.lastIndexOf(QLatin1Char('|'));
    // Refuses both a value without a bar and one with nothing in front of it.
    if (bar <= 0)
        return false;
    path = value.left(bar);
    const QStringList items = TailItems(value, int(bar));
    const qint64 size = items.size();
    // row, n, n channels, m, m colours, nine integers, log base, axis link.
    if (size < 15)
        return false;
    ZrProjectChartGroup g;
    g.row = Atoi(items.at(0));
    const qint64 n = Atoi(items.at(1));
    // The last test makes sure that item 2 + n, the colour count, exists. The 64-bit counts keep
    // these sums from overflowing when a damaged file holds a huge number.
    if (g.row < 1 || g.row > 5 || n < 1 || 3 + n > size)
        return false;
    const qint64 m = Atoi(items.at(2 + n));
    // The three single items, both lists and the eleven closing items must all be there: two
    // channels and one colour need 17. The reserve calls below rely on this, since it bounds both
    // counts by the items present.
    if (m < 0 || 3 + n + m + 11 > size)
        return false;
    g.channels.reserve(size_t(n));
    for (qint64 i = 0; i < n; ++i)
        g.channels.push_back(Atoi(items.at(2 + i)));
    g.colors.reserve(size_t(m));
    for (qint64 i = 0; i < m; ++i)
        g.colors.push_back(Atoi(items.at(3 + n + i)));
    // First item after the colours. With two channels and one colour it is 6, so the nine integers
    // are items 6 to 14, the log base 15 and the axis link 16.
    qint64 k = 3 + n + m;
    int* const ints[9] = {&g.breakAtNull, &g.decimate, &g.lineType, &g.lineWidth, &g.curveType,
                          &g.dataId,      &g.symbol,   &g.symbolSize, &g.log};
    for (int* field : ints)
        *field = Atoi(items.at(k++));
    g.logBase = Atof(items.at(k++));
    g.yAxisLink = Atoi(items.at(k));
    group = std::move(g);
    return true;
}

// Takes two passes, because ParseBody never marks a curve group as missing: the first collects the
// missing databases, the second keeps each missing document and each group whose database is among
// them. The order of the entries is preserved.
std::vector<ZrFileParam> ZrProjectFile::MissingEntries(const std::vector<ZrFileParam>& entries)
{
    QStringList missingDatabases;
    for (const ZrFileParam& e : entries) {
        QString path;
        std::optional<std::array<int, 6>> heights;
        if (e.type == kProjectDatabase && e.status == kProjectMissing && ParseDatabaseValue(e.value, path, heights))
            missingDatabases << path;
    }
    std::vector<ZrFileParam> out;
    for (const ZrFileParam& e : entries) {
        if (e.type == kProjectChartParam) {
            QString path;
            ZrProjectChartGroup g;
            if (ParseChartParam(e.value, path, g) && missingDatabases.contains(path))
                out.push_back(e);
        } else if (e.status == kProjectMissing) {
            out.push_back(e);
        }
    }
    return out;
}

// Expects a database ahead of its curve groups, as MissingEntries delivers them when the file had
// them so; a group whose database has not been appended yet is dropped.
void ZrProjectFile::AppendMissing(const std::vector<ZrFileParam>& missing, ZrProjectContent& content)
{
    // Indexes rather than pointers, since adding another database may move the whole vector.
    std::vector<size_t> kept;  // databases appended here, by index
    const auto listed = [&content](const QString& path) {
        return std::any_of(content.databases.begin(), content.databases.end(),
                           [&](const ZrProjectDatabase& db) { return db.path == path; });
    };
    for (const ZrFileParam& e : missing) {
        QStringList* list = nullptr;
        switch (e.type) {
        case kProjectDatabase: {
            ZrProjectDatabase db;
            std::optional<std::array<int, 6>> heights;
            // A database the content already lists is left alone and does not enter `kept`, so its
            // curve groups from `missing` are not added either.
            if (!ParseDatabaseValue(e.value, db.path, heights) || listed(db.path))
                break;
            // Without six stored heights the defaults of the new database stay.
            if (heights)
                db.heights = *heights;
            kept.push_back(content.databases.size());
            content.databases.push_back(std::move(db));
            break;
        }
        case kProjectChartParam: {
            QString path;
            ZrProjectChartGroup g;
            if (!ParseChartParam(e.value, path, g))
                break;
            for (size_t i : kept) {
                if (content.databases[i].path == path) {
                    content.databases[i].groups.push_back(std::move(g));
                    break;
                }
            }
            break;
        }
        case kProjectGrid: list = &content.grids; break;
        case kProjectMap: list = &content.maps; break;
        case kProjectScene3D: list = &content.scenes3D; break;
        case kProjectSection: list = &content.sections; break;
        case kProjectIntegrated: list = &content.composites; break;
        case kProjectGeoModel: list = &content.geoModels; break;
        default: break;
        }
        // A path already in the list is not added again, so a document is not written twice.
        if (list && !e.value.isEmpty() && !list->contains(e.value))
            list->append(e.value);
    }
}

// Returns the bytes from the first '[' at or behind the block to the end of the file, or nothing
// if the file does not have that layout. Save replaces the whole file, so records that are to
// survive must be fetched before it runs.
QByteArray ZrProjectFile::RecordsAfterBlock(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() <= kBlockSize
        || file.size() > kMaxProjectBytes)
        return QByteArray();
    const QByteArray bytes = file.readAll();
    // The project text must end inside the block: its "[END]" line, then
    // blanks only up to the block's end.
    const QByteArray block = bytes.left(kBlockSize);
    // Takes the last "[END]" in the block, since the same text may also occur earlier, for
    // instance in the notes.
    const qsizetype end = block.lastIndexOf("[END]");
    if (end < 0)
        return QByteArray();
    // Starts behind the five characters of "[END]". Anything but blanks and line breaks means that
    // the text does not close inside the block.
    for (qsizetype i = end + 5; i < block.size(); ++i)
        if (block[i] != ' ' && block[i] != '\r' && block[i] != '\n')
            return QByteArray();
    const qsizetype first = bytes.indexOf('[', kBlockSize);
    return first < 0 ? QByteArray() : bytes.mid(first);
}

} // namespace zr
