#include "import/convert/ZrAccessConversion.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "import/convert/ZrCLocale.h"
#include "import/convert/ZrConvertedText.h"

namespace zr::convert {

namespace {

// Position in `names` of `name` ignoring case; -1 when absent.
qsizetype FindColumn(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool FailWith(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

} // namespace

QString BinaryValueText(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex().toUpper());
}

bool WriteAccessText(AccessTableSource& source, const QString& target, QString* message,
                     const ConvertProgress& progress)
{
    if (message)
        message->clear();
    const QStringList tables = source.Tables();
    // Rows written of rows in all tables; opening the tables for their
    // columns counts as nothing done yet.
    qint64 total = 0;
    qint64 done = 0;
    const auto goOn = [&] { return !progress || progress(done, std::max(total, done)); };
    const auto cancelled = [&] {
        return FailWith(message, ConversionCancelledText(QString()));
    };

    // The union of the columns, before anything is written: a table that
    // cannot be opened here fails the conversion.
    QStringList header;
    for (const QString& table : tables) {
        QStringList columns;
        if (!source.OpenTable(table, columns)) {
            QString text = QStringLiteral("The table %1 cannot be read.").arg(table);
            if (!source.Error().isEmpty())
                text += u'\n' + source.Error();
            return FailWith(message, text);
        }
        total += std::max<qint64>(source.RowCount(), 0);
        source.CloseTable();
        if (!goOn())
            return cancelled();
        for (const QString& c : std::as_const(columns)) {
            const QString name = c.trimmed();
            if (FindColumn(header, name) < 0)
                header.append(name);
        }
    }

    ConvertedTextFile out(target);
    if (!out.Open(message))
        return false;
    out.WriteRecord(QStringList{QStringLiteral("Line")} + header);

    QStringList skipped;
    QStringList row;
    QStringList values;
    std::vector<qsizetype> place;
    for (const QString& table : tables) {
        QStringList columns;
        if (!source.OpenTable(table, columns)) {
            skipped.append(table);
            continue;
        }
        // A table without columns has no values to give.
        if (columns.isEmpty()) {
            source.CloseTable();
            continue;
        }
        place.assign(size_t(columns.size()), -1);
        for (qsizetype i = 0; i < columns.size(); ++i)
            place[size_t(i)] = FindColumn(header, columns[i].trimmed());
        row = QStringList(header.size() + 1);
        row[0] = table;
        while (source.NextRow(values)) {
            // A row holds at most the table's columns; a short one leaves the rest empty.
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const qsizetype at = place[size_t(i)];
                if (at >= 0)
                    row[at + 1] = i < values.size() ? values[i] : QString();
            }
            if (!out.WriteRecord(row))
                break;
            ++done;
            if (!goOn()) {
                source.CloseTable();
                return cancelled();
            }
        }
        source.CloseTable();
    }
    if (!out.Commit(message))
        return false;
    if (message && !skipped.isEmpty())
        *message = QStringLiteral("These tables could not be read and were left out:\n") + skipped.join(u'\n');
    return true;
}

namespace {

// Jet and ACE files begin with a page whose bytes 4..19 name the engine and
// whose bytes 20..23 give its version: 0 for pages of 2048 bytes, 1 and on
// (up to the versions known) for pages of 4096. The catalog's definition is
// page 2, so a database holds at least three whole pages.
bool LooksLikeAccessFile(const QString& path, QString* why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("The Access database %1 cannot be opened.").arg(path);
        return false;
    }
    const QByteArray head = f.read(24);
    const auto notAccess = [&] {
        *why = QStringLiteral("The file %1 is not an Access database, or it is damaged.").arg(path);
        return false;
    };
    if (head.size() < 24 || (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB"))
        return notAccess();
    const quint32 version = quint32(uchar(head[20])) | quint32(uchar(head[21])) << 8 |
                            quint32(uchar(head[22])) << 16 | quint32(uchar(head[23])) << 24;
    constexpr quint32 kNewestVersion = 0x0F;
    if (version > kNewestVersion)
        return notAccess();
    const qint64 page = version == 0 ? 2048 : 4096;
    if (f.size() < 3 * page || f.size() % page != 0)
        return notAccess();
    return true;
}

class MdbFileSource : public AccessTableSource {
public:
    ~MdbFileSource() override
    {
        CloseTable();
        if (m_mdb)
            mdb_close(m_mdb);
    }

    bool Open(const QString& path, QString* message)
    {
        if (!LooksLikeAccessFile(path, message))
            return false;
        const QByteArray name = QFile::encodeName(path);
        m_mdb = mdb_open(name.constData(), MDB_NOFLAGS);
        if (!m_mdb)
            return FailWith(message, QStringLiteral("The file %1 is not an Access database, or it is damaged.").arg(path));
        // Dates in one spelling whatever the user's locale.
        mdb_set_date_fmt(m_mdb, "%Y-%m-%d %H:%M:%S");
        mdb_set_shortdate_fmt(m_mdb, "%Y-%m-%d");
        m_fileSize = QFileInfo(path).size();
        // The catalog is a table itself, defined on page 2.
        if (!MapsSound(2) || !mdb_read_catalog(m_mdb, MDB_TABLE))
            return FailWith(message, QStringLiteral("The catalog of the Access database %1 cannot be read.").arg(path));
        return true;
    }

    QStringList Tables() override
    {
        QStringList names;
        if (!m_mdb || !m_mdb->catalog)
            return names;
        const guint count = std::min<guint>(m_mdb->num_catalog, m_mdb->catalog->len);
        for (guint i = 0; i < count; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (!entry || entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
                continue;
            names.append(QString::fromUtf8(entry->object_name, qsizetype(strnlen(entry->object_name, sizeof entry->object_name))));
        }
        return names;
    }

    bool OpenTable(const QString& name, QStringList& columns) override
    {
        CloseTable();
        columns.clear();
        m_error.clear();
        MdbCatalogEntry* entry = Find(name);
        const ScopedCLocale cLocale;
        m_table = entry && MapsSound(entry->table_pg) ? mdb_read_table(entry) : nullptr;
        if (!m_table || !mdb_read_columns(m_table) || !m_table->columns) {
            m_error = QStringLiteral("Its definition is damaged.");
            CloseTable();
            return false;
        }
        // An Access table has at most 255 columns; more means a damaged definition.
        constexpr guint kMostColumns = 255;
        const guint count = m_table->num_cols;
        if (count > kMostColumns || count > m_table->columns->len) {
            m_error = QStringLiteral("Its definition is damaged.");
            CloseTable();
            return false;
        }
        const size_t bind = std::max<size_t>(m_mdb->bind_size, 1);
        m_buffers.assign(count, std::vector<char>(bind + 1, 0));
        m_lengths.assign(count, 0);
        m_types.assign(count, 0);
        for (guint i = 0; i < count; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            columns.append(QString::fromUtf8(col->name, qsizetype(strnlen(col->name, sizeof col->name))));
            m_types[i] = col->col_type;
            mdb_bind_column(m_table, int(i + 1), m_buffers[i].data(), &m_lengths[i]);
        }
        mdb_rewind_table(m_table);
        return true;
    }

    bool NextRow(QStringList& values) override
    {
        values.clear();
        if (!m_table)
            return false;
        const ScopedCLocale cLocale;
        if (!mdb_fetch_row(m_table))
            return false;
        for (size_t i = 0; i < m_buffers.size(); ++i) {
            const std::vector<char>& b = m_buffers[i];
            const size_t len = std::min<size_t>(size_t(std::max(m_lengths[i], 0)), b.size() - 1);
            // Binary values and floating-point numbers come from their stored
            // bytes: the reader's own text of them is empty or rounded.
            if (m_types[i] == MDB_BINARY) {
                values.append(BinaryValueText(RawValue(i)));
            } else if (m_types[i] == MDB_DOUBLE || m_types[i] == MDB_FLOAT) {
                const QByteArray raw = RawValue(i);
                if (m_types[i] == MDB_DOUBLE && raw.size() == 8) {
                    double d = 0;
                    std::memcpy(&d, raw.constData(), 8);
                    values.append(NumberText(d));
                } else if (m_types[i] == MDB_FLOAT && raw.size() == 4) {
                    float f = 0;
                    std::memcpy(&f, raw.constData(), 4);
                    values.append(NumberText(f));
                } else {
                    values.append(QString());
                }
            } else if (m_types[i] == MDB_OLE)
                values.append(QString());  // embedded objects are not data of a survey
            else
                values.append(QString::fromUtf8(b.data(), qsizetype(strnlen(b.data(), len))));
        }
        return true;
    }

    void CloseTable() override
    {
        if (m_table)
            mdb_free_tabledef(m_table);
        m_table = nullptr;
        m_buffers.clear();
        m_lengths.clear();
        m_types.clear();
    }

    QString Error() const override { return m_error; }

    qint64 RowCount() const override { return m_table ? qint64(m_table->num_rows) : -1; }

private:
    // The stored bytes of column `i` of the row just fetched, which the
    // reader leaves on its current page; empty for null.
    QByteArray RawValue(size_t i) const
    {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(m_table->columns, guint(i)));
        const long long start = col->cur_value_start;
        const long long len = col->cur_value_len;
        const long long page = static_cast<long long>(sizeof m_mdb->pg_buf);
        if (start < 0 || len <= 0 || start > page || len > page - start)
            return {};
        return QByteArray(reinterpret_cast<const char*>(m_mdb->pg_buf) + start, qsizetype(len));
    }

    // The reader trusts the page maps a table definition points at (which
    // pages hold the table's rows, which have room): a pointer to a row that
    // is not there makes it read past its buffers. Both maps of the table
    // defined on `tdefPage` are checked before the reader gets the table.
    bool MapsSound(unsigned long tdefPage)
    {
        const MdbFormatConstants* fmt = m_mdb ? m_mdb->fmt : nullptr;
        if (!fmt || fmt->pg_size <= 0 || fmt->pg_size > qint64(sizeof m_mdb->alt_pg_buf))
            return false;
        const qint64 pageSize = fmt->pg_size;
        if (fmt->tab_usage_map_offset + 4 > pageSize || fmt->tab_free_map_offset + 4 > pageSize ||
            !ReadPage(tdefPage) || m_mdb->alt_pg_buf[0] != 0x02)
            return false;
        const quint32 used = Le32(fmt->tab_usage_map_offset);
        const quint32 room = Le32(fmt->tab_free_map_offset);
        return MapSound(used) && MapSound(room);
    }

    // The map kept in row (pgRow & 0xff) of page (pgRow >> 8).
    bool MapSound(quint32 pgRow)
    {
        const MdbFormatConstants* fmt = m_mdb->fmt;
        const qint64 pageSize = fmt->pg_size;
        const qint64 rowCount = fmt->row_count_offset;
        if (!ReadPage(pgRow >> 8) || rowCount + 2 > pageSize)
            return false;
        const qint64 rows = Le16(rowCount);
        const qint64 row = pgRow & 0xff;
        const qint64 table = rowCount + 2;  // the rows' offsets
        if (row >= rows || table + 2 * rows > pageSize)
            return false;
        // Offsets carry flags in their top bits.
        constexpr quint16 kOffsetMask = 0x1FFF;
        const qint64 start = Le16(table + 2 * row) & kOffsetMask;
        const qint64 end = row == 0 ? pageSize : (Le16(table + 2 * (row - 1)) & kOffsetMask);
        if (start < table + 2 * rows || end > pageSize || end - start < 5)
            return false;
        const uchar type = m_mdb->alt_pg_buf[start];
        if (type == 0)
            return true;  // the map itself
        if (type != 1)
            return false;
        // A list of pages that hold the map: each must be in the file.
        const qint64 pages = m_fileSize / pageSize;
        for (qint64 at = start + 1; at + 4 <= end; at += 4) {
            const quint32 page = Le32(at);
            if (page != 0 && qint64(page) >= pages)
                return false;
        }
        return true;
    }

    bool ReadPage(unsigned long page)
    {
        const qint64 pageSize = m_mdb->fmt->pg_size;
        if (pageSize <= 0 || qint64(page) >= m_fileSize / pageSize)
            return false;
        return qint64(mdb_read_alt_pg(m_mdb, page)) == pageSize;
    }
    quint32 Le32(qint64 at) const
    {
        const unsigned char* p = m_mdb->alt_pg_buf + at;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    quint16 Le16(qint64 at) const
    {
        const unsigned char* p = m_mdb->alt_pg_buf + at;
        return quint16(p[0] | p[1] << 8);
    }

    MdbCatalogEntry* Find(const QString& name) const
    {
        const guint count = std::min<guint>(m_mdb->num_catalog, m_mdb->catalog->len);
        for (guint i = 0; i < count; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry && entry->object_type == MDB_TABLE &&
                QString::fromUtf8(entry->object_name,
                                  qsizetype(strnlen(entry->object_name, sizeof entry->object_name))) == name)
                return entry;
        }
        return nullptr;
    }

    MdbHandle* m_mdb = nullptr;
    qint64 m_fileSize = 0;
    MdbTableDef* m_table = nullptr;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    std::vector<int> m_types;
    QString m_error;
};

} // namespace

std::unique_ptr<AccessTableSource> OpenAccessFile(const QString& path, QString* message)
{
    QString why;
    auto source = std::make_unique<MdbFileSource>();
    if (!source->Open(path, &why)) {
        if (message)
            *message = why;
        return nullptr;
    }
    return source;
}

bool ConvertAccessToText(const QString& source, const QString& target, QString* message,
                         const ConvertProgress& progress)
{
    QString why;
    std::unique_ptr<AccessTableSource> tables = OpenAccessFile(source, &why);
    if (!tables) {
        if (message)
            *message = why;
        return false;
    }
    bool stopped = false;
    ConvertProgress watched;
    if (progress)
        watched = [&](qint64 done, qint64 total) { return progress(done, total) || (stopped = true, false); };
    if (WriteAccessText(*tables, target, message, watched))
        return true;
    if (stopped && message)
        *message = ConversionCancelledText(source);
    return false;
}

} // namespace zr::convert
