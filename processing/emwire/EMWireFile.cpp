/*
 * Turns loops and line sources into the text rows of a wire file and back. Export builds the whole
 * text in memory first and then writes it in one go. Import passes through ReadRows, which pulls
 * records one at a time from ReadWireFileRecord and hands their fields to a callback that picks
 * its own kind of row by the first field. Rows of the other kind or with too few fields are
 * skipped silently; a file that cannot be opened or an overlong row fails the whole import.
 */
#include "processing/emwire/EMWireFile.h"

#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <cstddef>

namespace emwire {

namespace {

QString Lang(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// One line of the file; false at the end of the file. `tooLong` is set when
// the line passes `maxBytes` (it is read in pieces, so nothing much larger
// is allocated before the check).
bool ReadRow(QIODevice& file, QByteArray& row, qint64 maxBytes, bool& tooLong)
{
    row.clear();
    tooLong = false;
    if (file.atEnd())
        return false;
    char buffer[65536];
    for (;;) {
        // readLine keeps one byte of the buffer for a closing zero, so a piece holds at most 65535
        // bytes; a longer row arrives in several pieces that are joined here.
        const qint64 n = file.readLine(buffer, sizeof buffer);
        // Nothing more came, at the end or on a read error: what was gathered so far still counts
        // as a row.
        if (n <= 0)
            return !row.isEmpty();
        row.append(buffer, static_cast<qsizetype>(n));
        // Checked after each piece, so a row passes the limit by less than one buffer before
        // reading stops. The line ending counts towards the size.
        if (row.size() > maxBytes) {
            tooLong = true;
            return true;
        }
        // The last row may lack its line feed, hence the second test.
        if (row.endsWith('\n') || file.atEnd())
            return true;
    }
}

QString Decimal(double value) { return zr::Format("%f", value); }

// Red sits in the lowest byte: 0x000080FF gives "255,128,0", which WireColor turns back into the
// same number. Bits above the low 24 are not written.
QString RowColor(std::int32_t color)
{
    const auto c = static_cast<std::uint32_t>(color);
    return zr::Format("%d,%d,%d", int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString CannotOpen(const QString& path)
{
    return Lang("Cannot open the wire file %1.", "无法打开线框文件 %1。").arg(path);
}

// Reads every data row of `path` into `take`; false, with `error`, when the
// file cannot be opened or a row is too long.
template <class Take>
bool ReadRows(const QString& path, QString& error, Take take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = CannotOpen(path);
        return false;
    }
    QStringList fields;
    qint64 line = 0;
    for (;;) {
        const WireRow row = ReadWireFileRecord(file, fields, line);
        if (row == WireRow::End)
            return true;
        if (row == WireRow::TooLong) {
            // The numbered markers let the two languages name line and path in different order.
            // The path is filled in last, so a "%1" inside it is not taken for a marker.
            error = Lang("Line %1 of the wire file %2 is too long to be a transmitter row.",
                         "线框文件 %2 的第 %1 行过长，不是发射源数据行。")
                        .arg(line)
                        .arg(path);
            return false;
        }
        // Rows are handed over as they are read, so some may already be taken when a later one
        // fails; the callers therefore collect into a list of their own.
        take(fields);
    }
}

} // namespace

WireRow ReadWireFileRecord(QIODevice& file, QStringList& fields, qint64& lineNumber, qint64 maxRowBytes)
{
    fields.clear();
    QByteArray bytes;
    bool tooLong = false;
    while (ReadRow(file, bytes, maxRowBytes, tooLong)) {
        // Counted before blank and comment rows are skipped, so the number in a message matches
        // the line seen in a text editor.
        ++lineNumber;
        if (tooLong)
            return WireRow::TooLong;
        QString row = zr::DecodeLocalText(bytes).trimmed();
        if (row.isEmpty() || row.startsWith(QLatin1Char('/')))
            continue;
        // A row of nothing but commas ends up as Fields with an empty list, so callers must check
        // the size before they index.
        row.replace(QLatin1Char(','), QLatin1Char(' '));
        fields = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return WireRow::Fields;
    }
    return WireRow::End;
}

QString WithWireSuffix(const QString& path)
{
    // A path shorter than five characters is compared whole and simply gets the suffix; "a.txt"
    // becomes "a.txt.EPly".
    if (path.right(5).compare(QStringLiteral(".EPly"), Qt::CaseInsensitive) == 0)
        return path;
    return path + QStringLiteral(".EPly");
}

std::int32_t WireColor(const QString& red, const QString& green, const QString& blue)
{
    // Values outside 0 to 255 wrap instead of being refused: 300 becomes 44 and -1 becomes 255.
    const auto byte = [](const QString& text) { return static_cast<std::uint32_t>(zr::Atoi(text)) & 0xFFu; };
    return static_cast<std::int32_t>(byte(red) | (byte(green) << 8) | (byte(blue) << 16));
}

QString WireSafeName(const QString& name, bool& changed)
{
    QString safe = name;
    changed = false;
    for (QChar& c : safe) {
        if (c == QLatin1Char(',') || c.isSpace()) {
            c = QLatin1Char('_');
            changed = true;
        }
    }
    return safe;
}

QByteArray LoopFileText(const std::vector<EMWire_Loop>& loops, int& renamed)
{
    renamed = 0;
    // The leading "//" makes the reader skip this header as a comment.
    QString text = QStringLiteral("//Wirebox label,Name,Midpoint X,Midpoint Y,Length,Width,Azimuth,R,G,B \r\n");
    for (const EMWire_Loop& loop : loops) {
        bool changed = false;
        const QString name = WireSafeName(loop.name, changed);
        renamed += changed ? 1 : 0;
        text += QStringLiteral("0,") + name + QLatin1Char(',') + Decimal(loop.centerX) + QLatin1Char(',')
                + Decimal(loop.centerY) + QLatin1Char(',') + Decimal(loop.length) + QLatin1Char(',')
                + Decimal(loop.width) + QLatin1Char(',') + Decimal(loop.azimuth) + QLatin1Char(',')
                + RowColor(loop.color) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QByteArray WireFileText(const std::vector<EMWire_Line>& lines, int& renamed)
{
    renamed = 0;
    QByteArray text = "//Wirebox label ,Wirebox name,R,G,B,Vertex Number,X,Y,X,Y....\r\n";
    for (const EMWire_Line& line : lines) {
        bool changed = false;
        const QString name = WireSafeName(line.name, changed);
        renamed += changed ? 1 : 0;
        // Coordinates without a partner are dropped, and the count written is that of the pairs
        // that follow; the import refuses a row that claims more vertices than it has.
        const std::size_t n = std::min(line.xs.size(), line.ys.size());
        QString row = QStringLiteral("1,") + name + QLatin1Char(',') + RowColor(line.color) + QLatin1Char(',')
                      + QString::number(static_cast<qulonglong>(n));
        for (std::size_t k = 0; k < n; ++k)
            row += QLatin1Char(',') + Decimal(line.xs[k]) + QLatin1Char(',') + Decimal(line.ys[k]);
        text += row.toUtf8();
        text += "\r\n";
    }
    return text;
}

bool WriteWireFile(const QString& path, const QByteArray& text, QString& error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit. If opening or
    // writing fails, commit is never reached and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = Lang("Cannot write the wire file %1.", "无法写入线框文件 %1。").arg(path);
        return false;
    }
    return true;
}

bool ReadLoopFile(const QString& path, std::vector<EMWire_Loop>& loops, QString& error)
{
    std::vector<EMWire_Loop> read;
    const bool ok = ReadRows(path, error, [&read](const QStringList& f) {
        // Ten fields are the least a loop row can have, as f[9] is read below; further fields are
        // ignored.
        if (f.size() < 10 || zr::Atoi(f[0]) != 0)
            return;
        EMWire_Loop loop;
        loop.name = f[1];
        loop.centerX = zr::Atof(f[2]);
        loop.centerY = zr::Atof(f[3]);
        loop.length = zr::Atof(f[4]);
        loop.width = zr::Atof(f[5]);
        loop.azimuth = zr::Atof(f[6]);
        loop.color = WireColor(f[7], f[8], f[9]);
        read.push_back(std::move(loop));
    });
    // The caller's list is replaced only after the whole file was read, possibly by an empty list
    // when no row matched.
    if (ok)
        loops = std::move(read);
    return ok;
}

bool ReadLineFile(const QString& path, std::vector<EMWire_Line>& lines, QString& error)
{
    std::vector<EMWire_Line> read;
    const bool ok = ReadRows(path, error, [&read](const QStringList& f) {
        if (f.size() < 6 || zr::Atoi(f[0]) != 1)
            return;
        // Every vertex needs its two fields, and a wire at least one vertex.
        const qsizetype n = zr::Atoi(f[5]);
        // Tested before anything is reserved, so a wrong count can neither ask for huge memory nor
        // index past the row. A row of 10 fields has room for (10 - 6) / 2 = 2 vertices; one
        // claiming 3 is skipped whole, not shortened.
        if (n < 1 || n > (f.size() - 6) / 2 || n > kMaxWireVertices)
            return;
        EMWire_Line line;
        line.name = f[1];
        line.color = WireColor(f[2], f[3], f[4]);
        line.xs.reserve(static_cast<std::size_t>(n));
        line.ys.reserve(static_cast<std::size_t>(n));
        for (qsizetype k = 0; k < n; ++k) {
            // Pairs start at field 6: vertex 0 uses fields 6 and 7, vertex 1 fields 8 and 9.
            line.xs.push_back(zr::Atof(f[6 + 2 * k]));
            line.ys.push_back(zr::Atof(f[7 + 2 * k]));
        }
        read.push_back(std::move(line));
    });
    if (ok)
        lines = std::move(read);
    return ok;
}

} // namespace emwire
