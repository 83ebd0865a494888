/*
 * Parses a lithology legend line by line into a local list and hands it to the object only when
 * the whole file was accepted. A failure in the content records the line number and returns at
 * once, so the entries loaded before survive.
 */
#include "libs/strata/CStrataLithFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringView>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace zr::strata {

namespace {

// A whole number written as other programs write it ("3", "+3", " 3.0 "),
// inside [low, high]; nothing for anything else.
std::optional<std::int32_t> WholeNumber(QStringView text, double low, double high)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The range is checked before the cast, because converting a double that does not fit int32 is
    // undefined.
    if (!ok || !std::isfinite(v) || v != std::floor(v) || v < low || v > high)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

bool IsHeader(const QString& line)
{
    return line.trimmed().compare(QStringLiteral("ZRLITH_1.0"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool CStrataLithFile::LoadFile(const QString& path)
{
    m_failedLine = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    std::vector<StrataLithEntry> entries;
    bool headerSeen = false;
    int lineNumber = 0;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        ++lineNumber;
        if (bytes.isEmpty()) {
            // Nothing read before the end: the disk failed, the rest is unknown.
            m_failedLine = lineNumber;
            return false;
        }
        // The mark has to go before the header comparison, which trimming alone would not make
        // match.
        if (lineNumber == 1 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty())
            continue;
        if (!headerSeen) {
            if (!IsHeader(line)) {
                m_failedLine = lineNumber;
                return false;
            }
            headerSeen = true;
            continue;
        }
        // The fields are views into line, which must stay alive and unchanged while they are used.
        const QList<QStringView> fields = QStringView(line).split(u',');
        const qsizetype n = fields.size();
        if (n < 5) {
            m_failedLine = lineNumber;
            return false;
        }
        StrataLithEntry entry;
        const std::optional<std::int32_t> code =
            WholeNumber(fields[0], std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        const std::optional<std::int32_t> r = WholeNumber(fields[n - 3], 0, 255);
        const std::optional<std::int32_t> g = WholeNumber(fields[n - 2], 0, 255);
        const std::optional<std::int32_t> b = WholeNumber(fields[n - 1], 0, 255);
        if (!code || !r || !g || !b) {
            m_failedLine = lineNumber;
            return false;
        }
        entry.Code = *code;
        // The name is everything between the code and the colour, commas included.
        const qsizetype nameStart = fields[0].size() + 1;
        // Subtracts the three colour fields, each with its comma. For "3,Sand, fine,255,200,0" the
        // 22 characters give start 2 and length 20 - 4 - 4 - 2 = 10, which is "Sand, fine".
        qsizetype nameLength = line.size() - nameStart;
        for (qsizetype i = n - 3; i < n; ++i)
            nameLength -= fields[i].size() + 1;
        entry.Name = QStringView(line).mid(nameStart, nameLength).trimmed().toString();
        // 255, 200, 0 becomes 0x0000C8FF.
        entry.Color = std::uint32_t(*r) | (std::uint32_t(*g) << 8) | (std::uint32_t(*b) << 16);
        entries.push_back(std::move(entry));
    }
    if (!headerSeen) {
        m_failedLine = lineNumber == 0 ? 1 : lineNumber;
        return false;
    }
    m_entries = std::move(entries);
    return true;
}

} // namespace zr::strata
