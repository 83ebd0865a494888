#pragma once
// A small Access database (Jet 4 layout, pages of 4096 bytes) put together
// page by page: the catalog table, then each user table with its
// definition, its rows and its page maps. Enough for a reader to list the
// tables and read every row; no indexes, no long values.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <optional>
#include <variant>
#include <vector>

namespace zrjettest {

enum JetType : quint8 { kJetLong = 0x04, kJetDouble = 0x07, kJetBinary = 0x09, kJetText = 0x0A };

struct JetColumn {
    QString name;
    JetType type;
};

// A value: a number for the fixed-length types, bytes for binary, text for
// text; no value is null.
using JetValue = std::optional<std::variant<qint64, double, QByteArray, QString>>;

struct JetTable {
    QString name;
    std::vector<JetColumn> columns;
    std::vector<std::vector<JetValue>> rows;
    quint32 flags = 0;  // 0x80000000 marks a system table
};

constexpr int kJetPage = 4096;

inline void JetPut(QByteArray& b, qsizetype at, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

inline QByteArray JetUcs2(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// The RC4 key stream over `n` bytes for `key`.
inline QByteArray JetRc4Stream(const QByteArray& key, int n)
{
    quint8 s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + quint8(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    QByteArray out(n, '\0');
    for (int k = 0, i = 0, j = 0; k < n; ++k) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        out[k] = char(s[(s[i] + s[j]) & 0xff]);
    }
    return out;
}

inline bool JetFixed(JetType t) { return t == kJetLong || t == kJetDouble; }
inline int JetFixedSize(JetType t) { return t == kJetLong ? 4 : 8; }

// One row in the stored layout: column count, fixed values, variable
// values, end of data, variable offsets (last first), variable count,
// null mask.
inline QByteArray JetRow(const std::vector<JetColumn>& cols, const std::vector<JetValue>& values)
{
    QByteArray fixed, var;
    std::vector<int> varOffsets;
    int fixedSize = 0;
    for (const JetColumn& c : cols)
        if (JetFixed(c.type))
            fixedSize += JetFixedSize(c.type);
    fixed = QByteArray(fixedSize, '\0');
    int fixedAt = 0;
    QByteArray mask((int(cols.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < cols.size(); ++i) {
        const JetValue& v = i < values.size() ? values[i] : JetValue{};
        if (v)
            mask[int(i / 8)] = char(mask[int(i / 8)] | (1 << (i % 8)));
        if (JetFixed(cols[i].type)) {
            if (v) {
                if (cols[i].type == kJetLong) {
                    JetPut(fixed, fixedAt, quint64(std::get<qint64>(*v)), 4);
                } else {
                    quint64 bits = 0;
                    const double d = std::get<double>(*v);
                    std::memcpy(&bits, &d, 8);
                    JetPut(fixed, fixedAt, bits, 8);
                }
            }
            fixedAt += JetFixedSize(cols[i].type);
        } else {
            varOffsets.push_back(2 + fixedSize + int(var.size()));
            if (v)
                var += cols[i].type == kJetText ? JetUcs2(std::get<QString>(*v)) : std::get<QByteArray>(*v);
        }
    }
    QByteArray row(2, '\0');
    JetPut(row, 0, cols.size(), 2);
    row += fixed + var;
    QByteArray tail(2 + 2 * varOffsets.size() + 2, '\0');
    JetPut(tail, 0, quint64(row.size()), 2);
    for (size_t k = 0; k < varOffsets.size(); ++k)
        JetPut(tail, 2 + 2 * qsizetype(varOffsets.size() - 1 - k), quint64(varOffsets[k]), 2);
    JetPut(tail, tail.size() - 2, varOffsets.size(), 2);
    return row + tail + mask;
}

// A data page of table definition `tdef` holding `rows`, stored from the
// end of the page down.
inline QByteArray JetDataPage(quint32 tdef, const std::vector<QByteArray>& rows)
{
    QByteArray p(kJetPage, '\0');
    p[0] = 0x01;
    p[1] = 0x01;
    JetPut(p, 4, tdef, 4);
    JetPut(p, 0x0C, rows.size(), 2);
    int end = kJetPage;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int start = end - int(rows[i].size());
        p.replace(start, rows[i].size(), rows[i]);
        JetPut(p, 0x0E + 2 * qsizetype(i), quint64(start), 2);
        end = start;
    }
    JetPut(p, 2, quint64(end - (0x0E + 2 * int(rows.size()))), 2);
    return p;
}

// A table definition page; `mapRow` points at the row of the page map that
// lists the table's data page (page << 8 | row).
inline QByteArray JetTdefPage(const std::vector<JetColumn>& cols, quint32 rowCount, quint32 mapRow, bool system)
{
    QByteArray p(kJetPage, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    JetPut(p, 0x0C, rowCount, 4);
    JetPut(p, 0x10, rowCount, 4);
    p[0x28] = char(system ? 0x53 : 0x4E);
    int varCount = 0;
    for (const JetColumn& c : cols)
        varCount += JetFixed(c.type) ? 0 : 1;
    JetPut(p, 0x29, cols.size(), 2);
    JetPut(p, 0x2B, quint64(varCount), 2);
    JetPut(p, 0x2D, cols.size(), 2);
    JetPut(p, 0x37, mapRow, 4);
    JetPut(p, 0x3B, mapRow, 4);
    qsizetype at = 0x3F;
    int fixedAt = 0;
    int varIndex = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const JetColumn& c = cols[i];
        p[at] = char(c.type);
        JetPut(p, at + 5, i, 2);
        JetPut(p, at + 7, JetFixed(c.type) ? 0 : quint64(varIndex), 2);
        JetPut(p, at + 9, i, 2);
        if (c.type == kJetText)
            JetPut(p, at + 11, 0x409, 2);
        p[at + 15] = char((JetFixed(c.type) ? 0x01 : 0x00) | 0x02);
        JetPut(p, at + 21, JetFixed(c.type) ? quint64(fixedAt) : 0, 2);
        JetPut(p, at + 23, JetFixed(c.type) ? quint64(JetFixedSize(c.type)) : (c.type == kJetText ? 510 : 255), 2);
        if (JetFixed(c.type))
            fixedAt += JetFixedSize(c.type);
        else
            ++varIndex;
        at += 25;
    }
    for (const JetColumn& c : cols) {
        const QByteArray name = JetUcs2(c.name);
        JetPut(p, at, quint64(name.size()), 2);
        p.replace(at + 2, name.size(), name);
        at += 2 + name.size();
    }
    JetPut(p, at, 0xFFFF, 2);
    at += 2;
    JetPut(p, 8, quint64(at - 8), 4);
    JetPut(p, 2, quint64(kJetPage - at - 8), 2);
    return p;
}

// A page map row (kept in a data page) listing one page.
inline QByteArray JetMap(quint32 page)
{
    QByteArray m(1 + 4 + 16, '\0');
    m[0] = 0;  // the map held inline
    JetPut(m, 1, 0, 4);
    m[5 + int(page / 8)] = char(1 << (page % 8));
    return m;
}

// The database: header page, an empty page, the catalog's definition
// (page 2), the page of maps (3), the catalog's rows (4), then a definition
// page and a data page per table.
inline QByteArray JetDatabase(const std::vector<JetTable>& tables)
{
    const std::vector<JetColumn> catalogCols = {
        {QStringLiteral("Id"), kJetLong},
        {QStringLiteral("Name"), kJetText},
        {QStringLiteral("Type"), kJetLong},
        {QStringLiteral("Flags"), kJetLong},
        {QStringLiteral("LvProp"), kJetBinary},
    };
    QByteArray header(kJetPage, '\0');
    header[1] = 0x01;
    header.replace(4, 15, "Standard Jet DB");
    JetPut(header, 0x14, 1, 4);
    // The header's settings are stored under a fixed key stream; all zero
    // here (no page key, no password).
    const QByteArray stream = JetRc4Stream(QByteArray("\xc7\xda\x39\x6b", 4), 128);
    header.replace(0x18, 128, stream);

    std::vector<QByteArray> maps;
    std::vector<QByteArray> catalogRows;
    maps.push_back(JetMap(4));
    QByteArray tablePages;
    for (size_t t = 0; t < tables.size(); ++t) {
        const quint32 tdef = quint32(5 + 2 * t);
        const quint32 data = tdef + 1;
        maps.push_back(JetMap(data));
        catalogRows.push_back(JetRow(catalogCols, {JetValue(qint64(tdef)), JetValue(tables[t].name),
                                                   JetValue(qint64(1)), JetValue(qint64(tables[t].flags)),
                                                   JetValue{}}));
        const quint32 mapRow = (3u << 8) | quint32(t + 1);
        tablePages += JetTdefPage(tables[t].columns, quint32(tables[t].rows.size()), mapRow, tables[t].flags != 0);
        std::vector<QByteArray> rows;
        for (const auto& r : tables[t].rows)
            rows.push_back(JetRow(tables[t].columns, r));
        tablePages += JetDataPage(tdef, rows);
    }
    QByteArray file = header;
    file += QByteArray(kJetPage, '\0');
    file += JetTdefPage(catalogCols, quint32(catalogRows.size()), (3u << 8) | 0u, true);
    file += JetDataPage(2, maps);
    file += JetDataPage(2, catalogRows);
    file += tablePages;
    return file;
}

} // namespace zrjettest
