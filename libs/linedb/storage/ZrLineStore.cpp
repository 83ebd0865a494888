/*
 * Keeps a line database in a SQLite file, and changes not yet saved in a second one, the journal.
 * After OpenMain, StartJournal or AttachLeftoverJournal provides the journal; writes go to it
 * between BeginWrite and EndWrite, and reads lay its rows over those of the saved file. Values lie
 * in chunks with growing ids, so that SourceFor finds the file of a chunk from its id. The gen
 * column separates the checkpoint's rows (0) from later ones (1). SaveJournal renames a complete
 * journal over the saved file or merges a partial one in one transaction.
 */
#include "libs/linedb/storage/ZrLineStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVariant>
#include <bit>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <set>
#include <iterator>
#include <string>
#include <string_view>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>
#include <unordered_set>

#include "libs/linedb/ZrRecords.h"
#include "libs/linedb/storage/ZrChecksum.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"

namespace zrdb {

namespace {

constexpr int kNumericChunkBytes = kChunkValues * 8;
constexpr int64_t kWritebackBytes = 32LL * 1024 * 1024;

// SQLite's extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is
// 517, and 517 & 0xff = 5 is SQLITE_BUSY.
int primaryCode(int code) { return code & 0xff; }

// Shifts rather than copies, so that files have the same bytes on machines of either byte order;
// getLe64 is the inverse.
void putLe64(char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Starts with the highest byte, so each step pushes the earlier ones up: the bytes 01 02 followed
// by six zeros give 0x0201 = 513.
uint64_t getLe64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Flushes a file, or a folder when `directory` is set. A rename is an entry in its folder, so the
// folder needs its own flush before the new name is sure to outlast a power failure.
bool fsyncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Header keys the reader uses; other keys (journal bookkeeping) are not read here.
bool isHeaderKey(const QString& key)
{
    // A key that writeHeaderRows writes must be listed here and handled in applyMeta, or
    // readMetaInto passes over it. The stamp is listed too, although WriteSnapshotRows writes it
    // apart from the others.
    static const char* const kKeys[] = {"cur_line",   "x_channel",    "y_channel",       "z_channel",
                                        "proj_name",  "proj_param",   "create_time",     "modify_time",
                                        "next_line_id", "next_channel_id", "next_data_id", "stamp",
                                        "line_order", "channel_order"};
    for (const char* k : kKeys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// False when the value has the wrong shape for its key (left unapplied).
bool applyMeta(HeaderRow& h, const QString& key, SqlStatement& st, int col)
{
    const int type = st.ColumnType(col);
    // The checks of the value's type come before any assignment, so a header field keeps what an
    // earlier row or the default gave it when this row has the wrong shape.
    const bool idKey = key == QLatin1String("x_channel") || key == QLatin1String("y_channel") ||
                       key == QLatin1String("z_channel") || key == QLatin1String("cur_line") ||
                       key.startsWith(QLatin1String("next_"));
    if (idKey && type != SQLITE_INTEGER)
        return false;
    if (key.startsWith(QLatin1String("next_")) && !IsValidCounter(st.ColumnInt(col)))
        return false;
    if ((key == QLatin1String("line_order") || key == QLatin1String("channel_order")) && type != SQLITE_BLOB)
        return false;
    // Clamped before the cast, because a stored 64-bit number could wrap into a valid looking
    // index: 4294967296 would become 0. Anything below -1 becomes -1.
    if (key == QLatin1String("cur_line"))
        h.curLine = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(col), -1, INT32_MAX));
    else if (key == QLatin1String("x_channel"))
        h.xId = st.ColumnInt(col);
    else if (key == QLatin1String("y_channel"))
        h.yId = st.ColumnInt(col);
    else if (key == QLatin1String("z_channel"))
        h.zId = st.ColumnInt(col);
    else if (key == QLatin1String("proj_name"))
        h.projName = st.ColumnText(col);
    else if (key == QLatin1String("proj_param"))
        h.projParam = st.ColumnText(col);
    else if (key == QLatin1String("create_time"))
        h.createTime = st.ColumnText(col);
    else if (key == QLatin1String("modify_time"))
        h.modifyTime = st.ColumnText(col);
    else if (key == QLatin1String("next_line_id"))
        h.nextLineId = st.ColumnInt(col);
    else if (key == QLatin1String("next_channel_id"))
        h.nextChannelId = st.ColumnInt(col);
    else if (key == QLatin1String("next_data_id"))
        h.nextDataId = st.ColumnInt(col);
    else if (key == QLatin1String("stamp"))
        h.stamp = st.ColumnText(col);
    else if (key == QLatin1String("line_order") || key == QLatin1String("channel_order")) {
        int size = 0;
        const void* p = st.ColumnBlob(col, size);
        // Decoded into a local list first, so a blob that does not decode leaves the order already
        // in the header as it was.
        std::vector<int64_t> ids;
        if (size > 0 && !p)
            return false;
        if (!DecodeIds(p, size, ids))
            return false;
        (key == QLatin1String("line_order") ? h.lineOrder : h.channelOrder) = std::move(ids);
    }
    return true;
}

// Stores a header value under (key, gen) with its hash. The variant's type decides the storage
// class, which applyMeta checks for ids, counters and order lists when the row is read: strings go
// in as text, byte arrays as blob, the rest as an integer. That is why ids are passed as
// qlonglong.
bool insertMeta(SqlConnection& db, const char* key, int gen, const QVariant& value)
{
    SqlCached st(db, "INSERT OR REPLACE INTO meta(key, gen, value, h) VALUES(?1, ?2, ?3, zr_rowsum(1, ?1, ?3))");
    if (!st.IsValid())
        return false;
    st.BindText(1, QString::fromLatin1(key));
    st.BindInt(2, gen);
    switch (value.typeId()) {
    case QMetaType::QString:
        st.BindText(3, value.toString());
        break;
    case QMetaType::QByteArray: {
        // Runs inside the case, while the local byte array that is bound still exists.
        const QByteArray b = value.toByteArray();
        st.BindBlob(3, b.constData(), b.size());
        return st.Run();
    }
    default:
        st.BindInt(3, value.toLongLong());
        break;
    }
    return st.Run();
}

// Writes the header fields at one generation and stops at the first failure; the rows written so
// far are left to the caller's transaction to undo. The stamp is not among them, so a changed
// header does not look like a newly saved state.
bool writeHeaderRows(SqlConnection& db, const HeaderRow& h, int gen)
{
    bool ok = true;
    ok = ok && insertMeta(db, "cur_line", gen, h.curLine);
    ok = ok && insertMeta(db, "x_channel", gen, qlonglong(h.xId));
    ok = ok && insertMeta(db, "y_channel", gen, qlonglong(h.yId));
    ok = ok && insertMeta(db, "z_channel", gen, qlonglong(h.zId));
    ok = ok && insertMeta(db, "proj_name", gen, h.projName);
    ok = ok && insertMeta(db, "proj_param", gen, h.projParam);
    ok = ok && insertMeta(db, "create_time", gen, h.createTime);
    ok = ok && insertMeta(db, "modify_time", gen, h.modifyTime);
    ok = ok && insertMeta(db, "next_line_id", gen, qlonglong(h.nextLineId));
    ok = ok && insertMeta(db, "next_channel_id", gen, qlonglong(h.nextChannelId));
    ok = ok && insertMeta(db, "next_data_id", gen, qlonglong(h.nextDataId));
    ok = ok && insertMeta(db, "line_order", gen, EncodeIds(h.lineOrder));
    ok = ok && insertMeta(db, "channel_order", gen, EncodeIds(h.channelOrder));
    return ok;
}

// The key is (id, gen), so a row of generation 1 stands beside the one of the checkpoint instead
// of replacing it. gen (?2) is not hashed, because FoldCheckpoint changes it without computing h
// again.
bool writeColumnRow(SqlConnection& db, const ColumnDef& c, int gen)
{
    SqlCached st(db, "INSERT OR REPLACE INTO channels(id, gen, name, unit, style, array_label, format, decimals, "
                     "protect, show, h) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                     "zr_rowsum(2, ?1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))");
    if (!st.IsValid())
        return false;
    st.BindInt(1, c.id);
    st.BindInt(2, gen);
    st.BindText(3, c.name);
    st.BindText(4, c.unit);
    st.BindInt(5, c.style);
    st.BindText(6, c.arrayLabel);
    st.BindInt(7, c.format);
    st.BindInt(8, c.decimals);
    st.BindInt(9, c.protect);
    st.BindInt(10, c.show);
    return st.Run();
}

// The values other than gen must keep the order that LineRowSum and the query in readMetaInto use:
// the hash covers the values by position, so a swapped pair would make the rows fail their check.
bool writeLineRow(SqlConnection& db, const LineRow& l, int gen)
{
    SqlCached st(db, "INSERT OR REPLACE INTO lines(id, gen, type, number, version, flight, date, selected, "
                     "fid_start, master, points, h) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                     "zr_rowsum(3, ?1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))");
    if (!st.IsValid())
        return false;
    st.BindInt(1, l.id);
    st.BindInt(2, gen);
    st.BindText(3, l.type);
    st.BindText(4, l.number);
    st.BindInt(5, l.version);
    st.BindInt(6, l.flight);
    st.BindText(7, l.date);
    st.BindInt(8, l.selected);
    st.BindInt(9, l.fidStart);
    st.BindInt(10, l.master);
    st.BindInt(11, l.points);
    return st.Run();
}

// Stores where the samples of one channel in one line lie: the chunk ids become one blob of 8
// bytes each, in sample order, with 0 for a chunk that has no stored row.
bool writeSeriesRow(SqlConnection& db, const SeriesRow& s, int gen)
{
    SqlCached st(db, "INSERT OR REPLACE INTO series(line_id, channel_id, gen, fid_start, increment, count, chunks, h) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, zr_rowsum(4, ?1, ?2, ?4, ?5, ?6, ?7))");
    if (!st.IsValid())
        return false;
    const QByteArray ids = EncodeIds(s.chunks);
    st.BindInt(1, s.lineId);
    st.BindInt(2, s.channelId);
    st.BindInt(3, gen);
    st.BindInt(4, s.fidStart);
    st.BindInt(5, s.increment);
    st.BindInt(6, s.count);
    st.BindBlob(7, ids.constData(), ids.size());
    return st.Run();
}

// Columns: line_id, channel_id, fid_start, increment, count, chunks, h. `nextDataId`
// bounds the chunk ids. A row that fails a check comes back damaged.
template <class Stmt>
void readSeriesRow(const Stmt& st, SeriesRow& row, int64_t nextDataId)
{
    row = SeriesRow();
    const bool sumOk = RowSumMatches(st.Handle(), RowKind::Series, 0, 6, 6);
    // Taken over even when the checksum fails, so that ReadSeries can judge which column the
    // damage belongs to.
    row.lineId = st.ColumnInt(0);
    row.channelId = st.ColumnInt(1);
    auto fail = [&](const QString& why) {
        row.damaged = true;
        row.problem = why;
        row.count = 0;
        row.chunks.clear();
    };
    if (!sumOk)
        return fail(QStringLiteral("its checksum does not match"));
    // Half of the int range, so that adding or subtracting two starts still fits: 1073741823 -
    // (-1073741824) = 2147483647, the largest int.
    row.fidStart = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(2), INT32_MIN / 2, INT32_MAX / 2));
    row.increment = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(3), 1, INT32_MAX / 2));
    const int64_t count = st.ColumnInt(4);
    if (st.ColumnType(4) != SQLITE_INTEGER || count < 0 || count > kMaxPoints)
        return fail(QStringLiteral("its point count %1 is out of range").arg(count));
    row.count = static_cast<int>(count);
    int size = 0;
    const void* p = st.ColumnType(5) == SQLITE_BLOB ? st.ColumnBlob(5, size) : nullptr;
    // The list names exactly the chunks the count needs: a count can never
    // claim samples that no chunk slot holds.
    const int64_t want = ChunkCount(row.count);
    // For example, kChunkValues + 1 points need two chunks, so the blob has to be 16 bytes long; 8
    // or 24 bytes fail. With no points the blob is empty and its pointer may be null.
    if ((size > 0 && !p) || size % 8 != 0 || size / 8 != want)
        return fail(QStringLiteral("it lists %1 value blocks for %2 points").arg(size / 8).arg(row.count));
    if (!DecodeIds(p, size, row.chunks))
        return fail(QStringLiteral("its list of value blocks is damaged"));
    // 0 stands for a chunk without a row and passes. An id at or above nextDataId has not been
    // given out yet; accepting it would let a chunk written later appear under this column.
    for (int64_t id : row.chunks)
        if (id != 0 && (!IsValidId(id) || id >= nextDataId))
            return fail(QStringLiteral("it names a value block (%1) the file cannot hold").arg(id));
}

// The largest saved file, in bytes, for which StartJournal makes a full copy as the journal.
// Larger files get a journal of changes alone, which spares the copy but makes the save merge
// rows.
qint64 g_completeJournalLimit = 64LL * 1024 * 1024;
qint64 g_quickCheckLimit = 32LL * 1024 * 1024;

} // namespace

qint64 CompleteJournalLimit() { return g_completeJournalLimit; }
void SetCompleteJournalLimit(qint64 bytes) { g_completeJournalLimit = bytes; }

namespace {
// Called in SaveJournal between the commit into the saved file and the removal of the journal, the
// moment in which both hold the changes.
std::function<void()> g_afterFoldHook;
}
void SetAfterFoldHook(std::function<void()> hook) { g_afterFoldHook = std::move(hook); }
qint64 QuickCheckLimit() { return g_quickCheckLimit; }
void SetQuickCheckLimit(qint64 bytes) { g_quickCheckLimit = bytes; }

bool IsWritableFile(const QString& path)
{
    // The owner's write bit is looked at as well as the access of the current user, so a file
    // marked read-only counts as such even for a user who could write anyway. The folder must be
    // writable because SQLite creates its journal there and saves rename files into it.
    QFileInfo fi(path);
    return fi.isWritable() && (fi.permissions() & QFileDevice::WriteOwner) &&
           QFileInfo(fi.absolutePath()).isWritable();
}

// ---- chunk codec -----------------------------------------------------------

int ChunkCount(int count) { return count <= 0 ? 0 : (count + kChunkValues - 1) / kChunkValues; }

bool NumericChunkIsNull(const double* values, int n)
{
    for (int i = 0; i < n; ++i)
        if (values[i] != ZR_NULL_VALUE)
            return false;
    return true;
}

bool TextChunkIsNull(const QString* texts, int n)
{
    for (int i = 0; i < n; ++i)
        if (!texts[i].isEmpty())
            return false;
    return true;
}

// Stores the bit patterns of the doubles, low byte first, so each value comes back unchanged. On
// little-endian machines that is how they lie in memory and one copy does it.
QByteArray EncodeNumericChunk(const double* values, int n)
{
    QByteArray out(n * 8, Qt::Uninitialized);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data(), values, size_t(n) * 8);
    } else {
        for (int i = 0; i < n; ++i) {
            uint64_t bits;
            std::memcpy(&bits, &values[i], 8);
            putLe64(out.data() + 8 * i, bits);
        }
    }
    return out;
}

bool DecodeNumericChunk(const void* data, int size, double* out, int n)
{
    if (size < 0 || size % 8 != 0 || size > kNumericChunkBytes || (size > 0 && !data) || n < 0)
        return false;
    // The shorter side decides. With n = 5 and 24 bytes, three values are copied and the last two
    // become missing; with n = 2 and 24 bytes, the third value is ignored.
    const int stored = std::min(n, size / 8);
    std::fill(out + stored, out + n, ZR_NULL_VALUE);
    if (stored <= 0)
        return true;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, data, size_t(stored) * 8);
    } else {
        const auto* p = static_cast<const unsigned char*>(data);
        for (int i = 0; i < stored; ++i) {
            const uint64_t bits = getLe64(p + 8 * i);
            std::memcpy(&out[i], &bits, 8);
        }
    }
    return true;
}

// Joins the texts with line feeds. A line feed inside a text is written as a backslash and n, a
// backslash as two backslashes, so that each bare line feed in the result is a separator.
QByteArray EncodeTextChunk(const QString* texts, int n)
{
    QString joined;
    for (int i = 0; i < n; ++i) {
        if (i)
            joined += QLatin1Char('\n');
        const QString& t = texts[i];
        if (!t.contains(QLatin1Char('\\')) && !t.contains(QLatin1Char('\n'))) {
            joined += t;
            continue;
        }
        for (QChar c : t) {
            if (c == QLatin1Char('\\'))
                joined += QLatin1String("\\\\");
            else if (c == QLatin1Char('\n'))
                joined += QLatin1String("\\n");
            else
                joined += c;
        }
    }
    return joined.toUtf8();
}

// The inverse of EncodeTextChunk. Texts beyond n are counted but not stored. Entries of `out` for
// which the chunk has no text are left as they are, so an empty payload writes nothing.
bool DecodeTextChunk(const QByteArray& utf8, QString* out, int n)
{
    const QString all = QString::fromUtf8(utf8);
    int index = 0;
    QString current;
    bool escaped = false;
    // The last text has no line feed behind it and is stored after the loop. For "a", line feed,
    // "b" the loop stores "a" and the end stores "b"; `any` keeps an empty payload from storing an
    // empty text.
    bool any = false;
    for (QChar c : all) {
        any = true;
        if (escaped) {
            // After a backslash, n means a line feed; anything else, such as the second backslash,
            // stands for itself.
            current += (c == QLatin1Char('n')) ? QLatin1Char('\n') : c;
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (c == QLatin1Char('\n')) {
            // A text like the one before shares its storage: IDs and codes
            // repeat row after row, and readers compare them by it first.
            if (index < n)
                out[index] = index > 0 && current == out[index - 1] ? out[index - 1] : current;
            ++index;
            current.clear();
        } else {
            current += c;
        }
    }
    if (any && index < n)
        out[index] = index > 0 && current == out[index - 1] ? out[index - 1] : current;
    return true;
}

// Eight bytes per id, low byte first, in list order: three ids make 24 bytes. storeQueuedSeries
// writes the same form without this function, so the two must change together.
QByteArray EncodeIds(const std::vector<int64_t>& ids)
{
    QByteArray out(int(ids.size() * 8), Qt::Uninitialized);
    for (size_t i = 0; i < ids.size(); ++i)
        putLe64(out.data() + 8 * i, static_cast<uint64_t>(ids[i]));
    return out;
}

bool DecodeIds(const void* data, int size, std::vector<int64_t>& ids)
{
    if (size < 0 || size % 8 != 0)
        return false;
    if (size > 0 && !data)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    // A size of 0 gives an empty list. A size that is no multiple of 8 was refused above, so no
    // partial id is read.
    ids.resize(size / 8);
    for (int i = 0; i < size / 8; ++i)
        ids[i] = static_cast<int64_t>(getLe64(p + 8 * i));
    return true;
}

// ---- schema and helpers -----------------------------------------------------

bool CreateSchema(SqlConnection& db)
{
    // The page size takes effect only while the file has no pages, so it is set before the first
    // table. Column v of data has no declared type, which makes SQLite keep texts and blobs as
    // they were bound. CheckSchema compares existing files with these statements: a changed
    // definition here makes it refuse them.
    return db.Exec("PRAGMA page_size=65536") &&
           db.Exec("CREATE TABLE meta(key TEXT NOT NULL, gen INTEGER NOT NULL, value, h INTEGER, "
                   "PRIMARY KEY(key, gen)) WITHOUT ROWID;"
                   "CREATE TABLE channels(id INTEGER NOT NULL, gen INTEGER NOT NULL, name TEXT, unit TEXT, "
                   "style INTEGER, array_label TEXT, format INTEGER, decimals INTEGER, protect INTEGER, "
                   "show INTEGER, h INTEGER, PRIMARY KEY(id, gen)) WITHOUT ROWID;"
                   "CREATE TABLE lines(id INTEGER NOT NULL, gen INTEGER NOT NULL, type TEXT, number TEXT, "
                   "version INTEGER, flight INTEGER, date TEXT, selected INTEGER, fid_start INTEGER, "
                   "master INTEGER, points INTEGER, h INTEGER, PRIMARY KEY(id, gen)) WITHOUT ROWID;"
                   "CREATE TABLE series(line_id INTEGER NOT NULL, channel_id INTEGER NOT NULL, "
                   "gen INTEGER NOT NULL, fid_start INTEGER, increment INTEGER, count INTEGER, chunks BLOB, "
                   "h INTEGER, PRIMARY KEY(line_id, channel_id, gen)) WITHOUT ROWID;"
                   "CREATE TABLE data(id INTEGER PRIMARY KEY, v, h INTEGER);");
}

namespace {

// The characters that SQLite takes as part of a word, bytes of non-ASCII UTF-8 included.
// normaliseSql needs this to know where dropping a blank would join two words.
bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           uint8_t(c) >= 0x80;
}

// Narrower than isWordChar: ASCII letters, digits and underscore, not starting with a digit.
// Quoted names of this form lose their quotes in normaliseSql, so that "meta" and meta compare
// equal.
bool isPlainName(std::string_view s)
{
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Folds A to Z alone, as SQLite does for names; other bytes, UTF-8 among them, stay.
std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// A canonical form of a CREATE statement that keeps its meaning: comments
// and blanks go (one blank stays between two words), keywords and plain
// names are lower-cased and lose their quotes; string literals and quoted
// names that are not plain stay as written.
std::string normaliseSql(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size());
    // Sets a blank only where two word characters would meet. CREATE TABLE "Meta" ( key  TEXT )
    // comes out as: create table meta(key text)
    auto put = [&out](std::string_view token) {
        if (!out.empty() && isWordChar(out.back()) && isWordChar(token.front()))
            out += ' ';
        out += token;
    };
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            std::string inner;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled quote stands for itself (not inside brackets).
                    if (close != ']' && j + 1 < n && sql[j + 1] == close) {
                        inner += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                inner += sql[j++];
            }
            const size_t end = std::min(j + 1, n);
            // A string literal in single quotes keeps its case, since it is a value; the other
            // kinds of quotes hold names.
            if (c != '\'' && isPlainName(inner))
                put(asciiLower(inner));
            else
                put(sql.substr(i, end - i));
            i = end;
        } else if (isWordChar(c)) {
            size_t j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            put(asciiLower(sql.substr(i, j - i)));
            i = j;
        } else {
            put(sql.substr(i, 1));
            ++i;
        }
    }
    return out;
}

struct SchemaEntry {
    std::string type;
    std::string name;
    std::string table;
    std::string sql; // normalised
};

// What CreateSchema makes, read back from a database it built.
const std::vector<SchemaEntry>& ownSchema()
{
    // Built once per process from a database in memory and read back, so the list has the form in
    // which SQLite itself stores the statements. It stays empty when that fails, and CheckSchema
    // then refuses the file.
    static const std::vector<SchemaEntry> entries = [] {
        std::vector<SchemaEntry> out;
        SqlConnection db;
        if (!db.Open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) || !CreateSchema(db))
            return out;
        SqlStatement st = db.Prepare("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
        while (st.IsValid() && st.Step() == SQLITE_ROW) {
            const QByteArray sql = st.ColumnText(3).toUtf8();
            out.push_back({st.ColumnText(0).toStdString(), st.ColumnText(1).toStdString(),
                           st.ColumnText(2).toStdString(), normaliseSql(std::string_view(sql.constData(), sql.size()))});
        }
        return out;
    }();
    return entries;
}

// A name read from a file, fit for a message.
QString shownName(const QString& name)
{
    // The name comes from the file: control characters are replaced and long names cut to 60
    // characters, so a message stays on one line and readable.
    QString out = name.left(60);
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    if (name.size() > out.size())
        out += QStringLiteral("...");
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

bool CheckSchema(SqlConnection& db, QString& detail)
{
    // Accepts a database whose schema is exactly the one CreateSchema makes: no further entry,
    // none missing, none defined otherwise. Statements prepared afterwards then touch plain
    // tables, with no trigger or view behind them.
    const std::vector<SchemaEntry>& own = ownSchema();
    if (own.empty()) {
        detail = QStringLiteral("the layout of a line database cannot be built");
        return false;
    }
    size_t longest = 0;
    for (const SchemaEntry& e : own)
        longest = std::max(longest, e.sql.size());
    std::set<std::string> seen;
    SqlStatement st = db.Prepare("SELECT type, name, tbl_name, sql FROM sqlite_master");
    if (!st.IsValid()) {
        detail = db.LastError();
        return false;
    }
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        const QString type = st.ColumnText(0);
        const QString name = st.ColumnText(1);
        // Names are compared as SQLite does: without regard to case.
        const std::string nameUtf8 = asciiLower(name.toStdString());
        if (type == QLatin1String("trigger")) {
            detail = QStringLiteral("it holds a stored trigger %1, which a line database never has").arg(shownName(name));
            return false;
        }
        if (type == QLatin1String("view")) {
            detail = QStringLiteral("it holds a view %1, which a line database never has").arg(shownName(name));
            return false;
        }
        // The entry must match in name and in kind: an index named like one of our tables finds no
        // counterpart and is reported.
        const SchemaEntry* want = nullptr;
        for (const SchemaEntry& e : own)
            if (e.name == nameUtf8 && QLatin1String(e.type.c_str()) == type)
                want = &e;
        if (!want) {
            if (type == QLatin1String("table"))
                detail = QStringLiteral("it holds a table %1 that a line database does not have").arg(shownName(name));
            else if (type == QLatin1String("index"))
                detail = QStringLiteral("it holds an index %1 that a line database does not have").arg(shownName(name));
            else
                detail = QStringLiteral("it holds a schema entry %1 of unknown kind").arg(shownName(name));
            return false;
        }
        // Read as raw bytes, so that the length can be compared before the text is normalised.
        const void* text = sqlite3_column_text(st.Handle(), 3);
        const int size = sqlite3_column_bytes(st.Handle(), 3);
        // A definition far longer than ours cannot be ours: not worth reading.
        const bool same = text && asciiLower(st.ColumnText(2).toStdString()) == want->table &&
                          size_t(size) <= 4 * longest + 4096 &&
                          normaliseSql(std::string_view(static_cast<const char*>(text), size_t(size))) == want->sql;
        if (!same) {
            detail = QStringLiteral("the definition of %1 %2 differs from that of a line database")
                         .arg(type, shownName(name));
            return false;
        }
        if (!seen.insert(nameUtf8).second) {
            detail = QStringLiteral("%1 is defined twice").arg(shownName(name));
            return false;
        }
    }
    if (rc != SQLITE_DONE) {
        db.SetError(rc);
        detail = db.LastError();
        return false;
    }
    for (const SchemaEntry& e : own) {
        if (!seen.count(e.name)) {
            detail = QStringLiteral("%1 %2 is missing").arg(QString::fromStdString(e.type), QString::fromStdString(e.name));
            return false;
        }
    }
    return true;
}

bool WriteSnapshotRows(SqlConnection& db, const Snapshot& snap, const std::vector<SeriesRow>& series)
{
    // Replaces the four describing tables as a whole and leaves data alone: the caller adds and
    // removes chunks. It needs an open transaction around it, or a failure would leave the tables
    // half filled. Emptying meta also removes the journal's bookkeeping keys, which turns a
    // complete journal into a database of kind main.
    if (!db.Exec("DELETE FROM meta; DELETE FROM channels; DELETE FROM lines; DELETE FROM series"))
        return false;
    bool ok = insertMeta(db, "app", 0, QString::fromLatin1(kAppTag)) &&
              insertMeta(db, "schema_version", 0, kSchemaVersion) &&
              insertMeta(db, "kind", 0, QStringLiteral("main")) &&
              insertMeta(db, "stamp", 0, snap.header.stamp) && writeHeaderRows(db, snap.header, 0);
    // The order lists decide what is written. A column or line missing from its list counts as
    // deleted and its row is not carried over, although the snapshot may still hold it.
    for (int64_t id : snap.header.channelOrder) {
        auto it = snap.columns.find(id);
        if (ok && it != snap.columns.end())
            ok = writeColumnRow(db, it->second, 0);
    }
    for (int64_t id : snap.header.lineOrder) {
        auto it = snap.lines.find(id);
        if (ok && it != snap.lines.end())
            ok = writeLineRow(db, it->second, 0);
    }
    for (const SeriesRow& s : series)
        if (ok)
            ok = writeSeriesRow(db, s, 0);
    return ok;
}

int CopyChunkRow(SqlConnection& from, SqlConnection& to, int64_t id)
{
    // Returns 1 when the chunk was copied, -1 when the source row is missing or damaged, 0 when a
    // statement failed. SaveJournal stops on both failures, while ImageWriter::CopyChunks notes a
    // damaged chunk and goes on.
    SqlCached get(from, "SELECT id, v, h FROM data WHERE id=?1");
    if (!get.IsValid())
        return 0;
    get.BindInt(1, id);
    if (get.Step() != SQLITE_ROW)
        return -1;
    if (get.ColumnInt(0) != id || !RowSumMatches(get.Handle(), RowKind::Data, 0, 2, 2))
        return -1;
    const int type = get.ColumnType(1);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return -1;
    SqlCached put(to, "INSERT OR REPLACE INTO data(id, v, h) VALUES(?1, ?2, ?3)");
    if (!put.IsValid())
        return 0;
    put.BindInt(1, id);
    int size = 0;
    const void* p = get.ColumnBlob(1, size);
    // Keep the stored type: texts stay text, numbers stay blobs.
    if (type == SQLITE_TEXT)
        put.BindTextUtf8(2, p ? static_cast<const char*>(p) : "", size);
    else
        put.BindBlob(2, p, size);
    // The stored hash stays right because id, bytes and storage class are the same in the copy; it
    // needs no new computation.
    put.BindInt(3, get.ColumnInt(2));
    return put.Run() ? 1 : 0;
}

bool ReplaceFile(const QString& from, const QString& to, QString& error)
{
    // The order matters: the content is flushed before the name points to it, and the rename is
    // flushed afterwards. The rename itself is atomic, so `to` is either the old file or the new
    // one. Both paths have to lie on one file system.
    fsyncPath(from, false);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    fsyncPath(QFileInfo(to).absolutePath(), true);
    return true;
}

QString NewStamp()
{
    // Milliseconds since 1970 and 64 random bits in 16 hex digits. Stamps are compared for
    // equality alone; the random part keeps two saves of the same millisecond apart.
    const quint64 r = QRandomGenerator::global()->generate64();
    return QStringLiteral("%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(r, 16, 16, QLatin1Char('0'));
}

// ---- file checks -------------------------------------------------------------

FileCheck InspectFile(const QString& path, QString& detail)
{
    // Goes from cheap to costly: the raw header, the tables, the format version, then the whole
    // schema. Each stage gives its own answer, because a foreign file, a damaged one and one of
    // another format need different messages.
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        detail = QStringLiteral("the file does not exist");
        return FileCheck::Missing;
    }
    unsigned char head[100];
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            detail = QStringLiteral("the file cannot be read");
            return FileCheck::NotDatabase;
        }
        if (f.read(reinterpret_cast<char*>(head), 100) != 100 || std::memcmp(head, "SQLite format 3\0", 16) != 0) {
            detail = QStringLiteral("not a line database file");
            return FileCheck::NotDatabase;
        }
    }
    // The field has two bytes, high byte first, and cannot hold 65536, which SQLite writes as 1.
    // Files made by CreateSchema have that page size. The bytes 10 00 would be 4096.
    int pageSize = (head[16] << 8) | head[17];
    if (pageSize == 1)
        pageSize = 65536;
    // A power of two shares no bit with the number below it: 4096 & 4095 = 0, while 4100 & 4099 is
    // not 0.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        detail = QStringLiteral("the file header is damaged");
        return FileCheck::Damaged;
    }
    // Big-endian fields of the header: the change counter, the page count and the counter value
    // for which that page count holds.
    const uint32_t counter = (uint32_t(head[24]) << 24) | (head[25] << 16) | (head[26] << 8) | head[27];
    const uint32_t pages = (uint32_t(head[28]) << 24) | (head[29] << 16) | (head[30] << 8) | head[31];
    const uint32_t validFor = (uint32_t(head[92]) << 24) | (head[93] << 16) | (head[94] << 8) | head[95];
    // The page count can be relied on only when both counters agree. Ten pages of 65536 bytes need
    // 655360 bytes; a smaller file has lost its end. The product is formed in 64 bits, as it can
    // exceed 32.
    if (validFor == counter && pages > 0 && fi.size() < qint64(pages) * pageSize) {
        detail = QStringLiteral("the file is cut short");
        return FileCheck::Damaged;
    }

    SqlConnection db;
    const bool hotJournal = QFileInfo(path + QStringLiteral("-journal")).size() > 0;
    // A save that was cut off leaves a rollback journal: SQLite restores the
    // last committed state when the file is opened for writing.
    const bool writable = IsWritableFile(path);
    if (!db.Open(path, (hotJournal && writable) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY)) {
        detail = db.LastError();
        return FileCheck::NotDatabase;
    }
    // A file held by a live database (a journal) answers at once.
    db.SetBusyTimeout(200);
    std::set<QString> tables;
    {
        // The first statement makes SQLite read the file, so a file that is no database shows up
        // here rather than in Open.
        SqlStatement st = db.Prepare("SELECT name FROM sqlite_master WHERE type='table'");
        if (!st.IsValid()) {
            detail = db.LastError();
            return primaryCode(db.LastCode()) == SQLITE_NOTADB ? FileCheck::NotDatabase : FileCheck::Damaged;
        }
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW)
            tables.insert(st.ColumnText(0));
        if (rc != SQLITE_DONE) {
            db.SetError(rc);
            detail = db.LastError();
            return primaryCode(rc) == SQLITE_NOTADB ? FileCheck::NotDatabase : FileCheck::Damaged;
        }
    }
    // Without meta it is a database of another program; with meta but without one of the others it
    // is ours and damaged.
    if (tables.count(QStringLiteral("meta")) == 0) {
        detail = QStringLiteral("not a line database file");
        return FileCheck::NotDatabase;
    }
    for (const char* t : {"channels", "lines", "series", "data"}) {
        if (tables.count(QString::fromLatin1(t)) == 0) {
            detail = QStringLiteral("table %1 is missing").arg(QString::fromLatin1(t));
            return FileCheck::Damaged;
        }
    }
    QString app, kind;
    int64_t version = -1;
    bool headerSums = true;
    {
        SqlStatement st = db.Prepare("SELECT key, value, h FROM meta WHERE gen=0 AND key IN ('app','kind','schema_version')");
        if (!st.IsValid()) {
            // A file of format 1 has no checksum column.
            SqlStatement old = db.Prepare("SELECT value FROM meta WHERE gen=0 AND key='schema_version'");
            if (old.IsValid() && old.Step() == SQLITE_ROW && old.ColumnInt(0) == 1) {
                detail = QStringLiteral("written in format 1, which this program no longer reads");
                return FileCheck::Older;
            }
            detail = db.LastError();
            return FileCheck::Damaged;
        }
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            headerSums = headerSums && RowSumMatches(st.Handle(), RowKind::Meta, 0, 2, 2);
            const QString key = st.ColumnText(0);
            if (key == QLatin1String("app"))
                app = st.ColumnText(1);
            else if (key == QLatin1String("kind"))
                kind = st.ColumnText(1);
            else
                version = st.ColumnInt(1);
        }
        if (rc != SQLITE_DONE) {
            db.SetError(rc);
            detail = db.LastError();
            return FileCheck::Damaged;
        }
    }
    // A wrong tag counts as foreign only when the rows are sound; with a failed checksum the tag
    // itself may be what changed, and the file is reported as damaged. Without rows the flag stays
    // true and the tag empty, so the file is foreign.
    if (app != QLatin1String(kAppTag) && headerSums) {
        detail = QStringLiteral("not a line database file");
        return FileCheck::NotDatabase;
    }
    if (!headerSums) {
        detail = QStringLiteral("the file header is damaged");
        return FileCheck::Damaged;
    }
    // The version is judged before the schema, because a file of another format may have another
    // layout and should be reported by its format.
    if (version > kSchemaVersion) {
        detail = QStringLiteral("written by a newer version of the program (format %1, this program reads up to %2)")
                     .arg(version)
                     .arg(kSchemaVersion);
        return FileCheck::Newer;
    }
    if (version < 1) {
        detail = QStringLiteral("the format version is missing");
        return FileCheck::Damaged;
    }
    if (version < kSchemaVersion) {
        detail = QStringLiteral("written in format %1, which this program no longer reads").arg(version);
        return FileCheck::Older;
    }
    // SQL stored in the file would run inside our own statements.
    if (!CheckSchema(db, detail))
        return FileCheck::Damaged;
    // Every column the reader uses must be there (a prepared query fails otherwise).
    for (const char* sql : {"SELECT key, gen, value, h FROM meta LIMIT 0",
                            "SELECT id, gen, name, unit, style, array_label, format, decimals, protect, show, h "
                            "FROM channels LIMIT 0",
                            "SELECT id, gen, type, number, version, flight, date, selected, fid_start, master, "
                            "points, h FROM lines LIMIT 0",
                            "SELECT line_id, channel_id, gen, fid_start, increment, count, chunks, h FROM series "
                            "LIMIT 0",
                            "SELECT id, v, h FROM data LIMIT 0"}) {
        if (!db.Prepare(sql).IsValid()) {
            detail = QStringLiteral("a table lacks columns (%1)").arg(db.LastError());
            return FileCheck::Damaged;
        }
    }
    // Asked last, since a journal has the same layout as a database and passes the checks above. A
    // scratch journal is of kind scratch and ends in the branch below.
    if (kind == QLatin1String("journal")) {
        detail = QStringLiteral("a journal of unsaved changes, not a database file");
        return FileCheck::Journal;
    }
    if (kind != QLatin1String("main")) {
        detail = QStringLiteral("not a line database file");
        return FileCheck::NotDatabase;
    }
    return FileCheck::Ok;
}

// ---- LineStore ----------------------------------------------------------------

LineStore::LineStore() = default;

// An ordinary journal is closed but stays on disk, where InspectJournal finds it at the next open.
LineStore::~LineStore()
{
    // A scratch journal is of use to nobody once its store is gone.
    if (JournalIsScratch())
        DropJournal();
    CloseAll();
}

void LineStore::setError(const QString& text) { m_error = text; }

bool LineStore::OpenMain(const QString& path, QString& error)
{
    CloseAll();
    QFileInfo fi(path);
    m_mainWritable = IsWritableFile(path);
    if (!m_main.Open(path, m_mainWritable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY)) {
        error = m_main.LastError();
        return false;
    }
    {
        QString detail;
        if (!CheckSchema(m_main, detail)) {
            error = detail;
            m_main.Close();
            return false;
        }
    }
    m_mainPath = fi.absoluteFilePath();
    m_journalPath = zr::BackupPath(m_mainPath);
    m_openProblems.clear();
    m_mainStamp.clear();
    // Stays 1 when the counter's row is missing or damaged; the largest chunk id then sets the
    // next id.
    int64_t metaNext = 1;
    {
        SqlStatement st = m_main.Prepare("SELECT key, value, h FROM meta WHERE gen=0 AND key IN ('stamp','next_data_id')");
        while (st.IsValid() && st.Step() == SQLITE_ROW) {
            const bool sumOk = RowSumMatches(st.Handle(), RowKind::Meta, 0, 2, 2);
            const QString key = st.ColumnText(0);
            if (!sumOk) {
                m_openProblems.push_back(QStringLiteral("the header value %1 is damaged").arg(key));
                continue;
            }
            if (key == QLatin1String("stamp"))
                m_mainStamp = st.ColumnText(1);
            else if (IsValidCounter(st.ColumnInt(1)))
                metaNext = st.ColumnInt(1);
        }
    }
    // Chunk ids outside the valid range are never referred to; the next id
    // follows the largest valid one.
    // (Each query is one descent of the b-tree, whatever the file's size.)
    const int64_t lowest = m_main.QueryInt("SELECT min(id) FROM data", 1);
    int64_t maxId = m_main.QueryInt("SELECT max(id) FROM data", 0);
    if (lowest < 1 || !(maxId < kMaxId))
        m_openProblems.push_back(QStringLiteral("value blocks with ids out of range"));
    if (!(maxId < kMaxId)) {
        SqlCached top(m_main, "SELECT max(id) FROM data WHERE id<?1");
        top.BindInt(1, kMaxId);
        maxId = top.Step() == SQLITE_ROW ? top.ColumnInt(0) : 0;
    }
    maxId = std::max<int64_t>(maxId, 0);
    // The larger of the counter and the largest id in use plus one. With a counter of 50 and a
    // chunk 80 the next id is 81; a lower one would collide with a stored chunk.
    m_nextDataId = std::max<int64_t>(metaNext, maxId + 1);
    if (m_nextDataId >= kMaxId)
        m_nextDataId = kMaxId;
    // Ids from here on belong to the journal, lower ones to the saved file. SourceFor,
    // ReleaseChunk and SaveJournal rely on this border.
    m_sessionFirst = m_genFirst = m_nextDataId;
    m_gen = 0;
    m_complete = false;
    return true;
}

void LineStore::CloseAll()
{
    // Order counts: the write is rolled back while the journal is open, and the read transaction
    // on the saved file ends before its connection closes.
    if (m_inWrite)
        AbortWrite();
    closeJournal();
    endMainRead();
    m_main.Close();
    m_complete = false;
    m_scratch = false;
    m_gen = 0;
}

bool LineStore::QuickCheck(QString& detail)
{
    if (!HasMain())
        return true;
    // The argument 1 stops the check at the first problem. SQLite answers with one row, "ok" or a
    // description, and reads through the file for it, so the time grows with the file's size.
    SqlStatement st = m_main.Prepare("PRAGMA quick_check(1)");
    if (!st.IsValid()) {
        detail = m_main.LastError();
        return false;
    }
    const int rc = st.Step();
    if (rc != SQLITE_ROW) {
        m_main.SetError(rc);
        detail = m_main.LastError();
        return false;
    }
    const QString result = st.ColumnText(0);
    if (result == QLatin1String("ok"))
        return true;
    detail = result;
    return false;
}

int LineStore::ProbeJournal(const QString& journalPath, const QString& mainStamp)
{
    // -1 means held by another database, 1 usable, 2 a finished save that was not renamed. 0
    // covers the other answers: no journal, one already folded in, one of another state, one that
    // cannot be used.
    switch (InspectJournal(journalPath, mainStamp)) {
    case Leftover::Held:
        return -1;
    case Leftover::Usable:
        return 1;
    case Leftover::FinishedSave:
        return 2;
    default:
        return 0;
    }
}

namespace {
// A file whose header counts more pages than it holds (a copy cut short).
bool cutShort(const QString& path)
{
    // Follows the same header fields as InspectFile. A file that cannot be opened, is shorter than
    // the header or lacks SQLite's signature counts as cut short.
    QFile f(path);
    unsigned char head[100];
    if (!f.open(QIODevice::ReadOnly) || f.read(reinterpret_cast<char*>(head), 100) != 100)
        return true;
    if (std::memcmp(head, "SQLite format 3\0", 16) != 0)
        return true;
    int pageSize = (head[16] << 8) | head[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return true;
    const uint32_t counter = (uint32_t(head[24]) << 24) | (head[25] << 16) | (head[26] << 8) | head[27];
    const uint32_t pages = (uint32_t(head[28]) << 24) | (head[29] << 16) | (head[30] << 8) | head[31];
    const uint32_t validFor = (uint32_t(head[92]) << 24) | (head[93] << 16) | (head[94] << 8) | head[95];
    return validFor == counter && pages > 0 && f.size() < qint64(pages) * pageSize;
}

bool busyCode(int code)
{
    return primaryCode(code) == SQLITE_BUSY || primaryCode(code) == SQLITE_LOCKED;
}
} // namespace

LineStore::Leftover LineStore::InspectJournal(const QString& journalPath, const QString& mainStamp, QString* why)
{
    auto unusable = [why](const QString& text) {
        if (why)
            *why = text;
        return Leftover::Unusable;
    };
    const QString notOurs = QStringLiteral("not a journal of this program");
    // SQLite's word for a file it cannot read; a file cut short says so.
    auto unreadable = [&](const QString& sqlError) {
        return unusable(cutShort(journalPath) ? QStringLiteral("it is cut short") : sqlError);
    };
    const QFileInfo fi(journalPath);
    // A link whose target is gone does not exist for QFileInfo; it is still an entry under this
    // name and is reported as not a file.
    if (!fi.exists() && !fi.isSymLink())
        return Leftover::None;
    if (!fi.isFile())
        return unusable(QStringLiteral("not a file"));
    {
        // Not opened by SQLite unless it is a database: SQLite would delete
        // the "-journal" beside an empty file, and that is not ours to delete.
        QFile f(journalPath);
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
            return unusable(notOurs);
    }
    QString app, kind, base, folded;
    int64_t sessionFirst = -1, nextId = -1, maxId = 0, version = -1;
    {
        // This block closes the connection before the file is looked at again. Opening for writing
        // lets SQLite roll back a commit that was cut off, so the values read are those of the
        // last whole commit.
        SqlConnection db;
        if (!db.Open(journalPath, SQLITE_OPEN_READWRITE))
            return busyCode(db.LastCode()) ? Leftover::Held : unreadable(db.LastError());
        // A journal held by a live database answers at once.
        sqlite3_busy_timeout(db.Handle(), 0);
        SqlStatement st = db.Prepare("SELECT key, value FROM meta WHERE gen=0 AND key IN "
                                     "('app','kind','base_stamp','folded_stamp','session_first','next_data_id',"
                                     "'schema_version')");
        if (!st.IsValid())
            return busyCode(db.LastCode()) ? Leftover::Held : unreadable(db.LastError());
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            const QString key = st.ColumnText(0);
            if (key == QLatin1String("app"))
                app = st.ColumnText(1);
            else if (key == QLatin1String("kind"))
                kind = st.ColumnText(1);
            else if (key == QLatin1String("base_stamp"))
                base = st.ColumnText(1);
            else if (key == QLatin1String("folded_stamp"))
                folded = st.ColumnText(1);
            else if (key == QLatin1String("session_first"))
                sessionFirst = st.ColumnInt(1);
            else if (key == QLatin1String("schema_version"))
                version = st.ColumnInt(1);
            else
                nextId = st.ColumnInt(1);
        }
        if (rc != SQLITE_DONE) {
            db.SetError(rc);
            return busyCode(rc) ? Leftover::Held : unreadable(db.LastError());
        }
        if (app != QLatin1String(kAppTag))
            return unusable(notOurs);
        if (version != kSchemaVersion)
            return unusable(QStringLiteral("written in format %1; this program reads format %2")
                                .arg(version)
                                .arg(kSchemaVersion));
        // Its rows are rewritten when it is restored: no SQL of its own may run then.
        if (QString detail; !CheckSchema(db, detail))
            return busyCode(db.LastCode()) ? Leftover::Held : unreadable(detail);
        maxId = db.QueryInt("SELECT max(id) FROM data", 0);
    }
    // Checked after SQLite had its chance to roll back an interrupted commit.
    if (cutShort(journalPath))
        return unusable(QStringLiteral("it is cut short"));
    // A null stamp means that the caller does not compare, so a journal of any saved state passes.
    const bool stampOk = mainStamp.isNull() || base == mainStamp;
    // SaveJournal puts kind main and base_stamp into the journal in one commit. Finding both means
    // that the save had finished and only the rename was missing.
    if (kind == QLatin1String("main") && !base.isEmpty()) {
        if (!stampOk)
            return Leftover::OtherState;
        // It would replace the saved file: only a whole, sound database of ours will.
        if (QString detail; !CheckFinishedSave(journalPath, detail))
            return unusable(QStringLiteral("a finished save that is not sound: %1").arg(detail));
        return Leftover::FinishedSave;
    }
    if (kind != QLatin1String("journal"))
        return unusable(notOurs);
    // A save wrote these changes into the saved file and was cut off before
    // it removed the journal: nothing is left to restore.
    if (!mainStamp.isNull() && !folded.isEmpty() && folded == mainStamp)
        return Leftover::Folded;
    if (!IsValidId(sessionFirst) || !IsValidCounter(nextId) || maxId < 0 || maxId >= kMaxId)
        return unusable(QStringLiteral("its ids are damaged"));
    return stampOk ? Leftover::Usable : Leftover::OtherState;
}

QString LineStore::MoveJournalAside(const QString& journalPath, QString& error)
{
    // Renames the journal and SQLite's own journal beside it to a name with the current time, and
    // returns the new path, or an empty text on failure. Nothing is deleted, so the user's changes
    // remain in the file.
    const QString stem = journalPath + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    // rename() would replace an existing file, so both names must be free; the second file of the
    // same second gets -2, the next -3.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral("-journal")); ++n)
        target = stem + QStringLiteral("-%1").arg(n);
    const QByteArray from = QFile::encodeName(journalPath);
    const QByteArray to = QFile::encodeName(target);
    const QByteArray side = QFile::encodeName(journalPath + QStringLiteral("-journal"));
    const QByteArray sideTo = QFile::encodeName(target + QStringLiteral("-journal"));
    auto fail = [&](const QString& what) {
        error = QStringLiteral("cannot move %1 aside: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
        return QString();
    };
    // SQLite's own journal goes first and under the matching name: an
    // interrupted commit stays recoverable in the moved file.
    const bool hasSide = QFileInfo::exists(QFile::decodeName(side));
    if (hasSide && ::rename(side.constData(), sideTo.constData()) != 0)
        return fail(QFile::decodeName(side));
    if (::rename(from.constData(), to.constData()) != 0) {
        // The message is made before the side file is moved back, because that second rename may
        // change errno.
        const QString result = fail(journalPath);
        if (hasSide)
            ::rename(sideTo.constData(), side.constData());
        return result;
    }
    fsyncPath(QFileInfo(journalPath).absolutePath(), true);
    return target;
}

namespace {
// Guards the set of temporary paths that this process is writing at present. liveParts is touched
// only with this mutex held, since files may be built from more than one thread.
std::mutex g_partsMutex;
std::set<QString>& liveParts()
{
    static std::set<QString> parts;
    return parts;
}

bool isLivePart(const QString& path)
{
    std::lock_guard<std::mutex> g(g_partsMutex);
    return liveParts().count(path) != 0;
}

void releasePart(const QString& path)
{
    std::lock_guard<std::mutex> g(g_partsMutex);
    liveParts().erase(path);
}

// Another process holds a lock on the file (a writer at work). Only asked of
// files this process has no connection to: closing the descriptor would drop
// this process's own locks on it.
bool lockedByOtherProcess(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Asks whether a write lock on the whole file (length 0 means up to its end) could be had.
    // Such a request collides with read locks too. F_GETLK takes no lock and does not report locks
    // of the own process.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    const bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}
} // namespace

QString LineStore::PartPathFor(const QString& finalPath)
{
    // The name is registered under the same lock under which it was found free, so
    // RemoveLeftoverParts in another thread cannot delete the file while it is being built. The
    // caller ends this with releasePart. Eight hex digits give names such as x.1a2b3c4d.part, the
    // form that RemoveLeftoverParts looks for.
    std::lock_guard<std::mutex> g(g_partsMutex);
    QString path;
    do {
        path = finalPath + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                           QLatin1Char('0'));
    } while (liveParts().count(path) || QFileInfo::exists(path));
    liveParts().insert(path);
    return path;
}

void LineStore::RemoveLeftoverParts(const QString& mainPath)
{
    const QFileInfo fi(mainPath);
    const QDir dir = fi.absoluteDir();
    const QString names[] = {fi.fileName(), QFileInfo(zr::BackupPath(fi.absoluteFilePath())).fileName()};
    const QStringList entries = dir.entryList({QStringLiteral("*.part"), QStringLiteral("*.part-journal")},
                                              QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // The file name is escaped because a dot or bracket in it would act as a pattern; the
        // eight hex digits keep other files that end in .part out.
        const QRegularExpression re(QStringLiteral("^%1\\.[0-9a-f]{8}\\.part(-journal)?$")
                                        .arg(QRegularExpression::escape(name)));
        for (const QString& entry : entries) {
            const QRegularExpressionMatch m = re.match(entry);
            if (!m.hasMatch())
                continue;
            const QString path = dir.absoluteFilePath(entry);
            // "-journal" has 8 characters: without them the path is that of the part file the
            // journal belongs to.
            const QString owner = m.capturedLength(1) ? path.chopped(8) : path;
            // The process's own files are asked for first, as lockedByOtherProcess must not open
            // them. The side file goes only when its owner is idle as well.
            if (isLivePart(owner) || lockedByOtherProcess(owner) || lockedByOtherProcess(path))
                continue;
            QFile::remove(path);
        }
    }
}

QString LineStore::TakeMovedAside()
{
    QString out;
    std::swap(out, m_movedAside);
    return out;
}

QString LineStore::ReadStamp(const QString& path)
{
    SqlConnection db;
    if (!db.Open(path, SQLITE_OPEN_READONLY))
        return QString();
    SqlStatement st = db.Prepare("SELECT value FROM meta WHERE gen=0 AND key='stamp'");
    if (st.IsValid() && st.Step() == SQLITE_ROW)
        return st.ColumnText(0);
    return QString();
}

bool LineStore::Vacuum(const QString& path, QString& error)
{
    SqlConnection db;
    if (!db.Open(path, SQLITE_OPEN_READWRITE)) {
        error = db.LastError();
        return false;
    }
    // VACUUM rebuilds the file by running the CREATE statements stored in it, so these are
    // compared with our own beforehand.
    if (!CheckSchema(db, error))
        return false;
    if (!db.Exec("VACUUM")) {
        error = db.LastError();
        return false;
    }
    return true;
}

bool LineStore::CopySavedFileTo(const QString& path, QString& error)
{
    if (!HasMain()) {
        error = QStringLiteral("no saved file");
        return false;
    }
    // Copies the saved state; changes in the journal are not part of it. The copy is built beside
    // its target and renamed into place, so an existing file there stays whole until the new one
    // is complete.
    const QString finalPath = QFileInfo(path).absoluteFilePath();
    const QString temp = PartPathFor(finalPath);
    bool ok;
    {
        SqlConnection dest;
        ok = dest.Open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (ok) {
            // The backup copies pages through the open connection, so it needs no second
            // descriptor on the saved file. A step of -1 copies everything at once.
            sqlite3_backup* b = sqlite3_backup_init(dest.Handle(), "main", m_main.Handle(), "main");
            ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
            if (b)
                sqlite3_backup_finish(b);
            // The copy is a database of its own: its journal must not match ours.
            ok = ok && insertMeta(dest, "stamp", 0, NewStamp());
        }
        if (!ok)
            error = dest.IsOpen() ? QString::fromUtf8(sqlite3_errmsg(dest.Handle())) : dest.LastError();
    }
    if (ok)
        ok = ReplaceFile(temp, finalPath, error);
    if (!ok) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    }
    releasePart(temp);
    return ok;
}

void LineStore::RemoveJournalFiles(const QString& journalPath)
{
    QFile::remove(journalPath);
    QFile::remove(journalPath + QStringLiteral("-journal"));
}

namespace {
// The journal's page cache, KiB: as a rule, and while whole columns stream in
// (see StreamWrites).
constexpr const char* kJournalCache = "PRAGMA cache_size=-16384";
// Negative values are KiB. With pages of 64 KiB this is room for 32 pages against 256 in the usual
// setting.
constexpr const char* kJournalStreamCache = "PRAGMA cache_size=-2048";

bool configureJournal(SqlConnection& db)
{
    // The journal survives any crash of the program (every commit has reached
    // the operating system); syncing to the disk itself is left to explicit
    // flushes and saves so that frequent small commits stay cheap.
    return db.Exec("PRAGMA locking_mode=EXCLUSIVE") && db.Exec("PRAGMA journal_mode=PERSIST") &&
           db.Exec("PRAGMA synchronous=OFF") && db.Exec(kJournalCache);
}
} // namespace

void LineStore::StreamWrites(bool on)
{
    // Repeating the present state does nothing. closeJournal resets the flag, since the setting
    // belongs to the connection and a new one starts with kJournalCache.
    if (on == m_streaming || !HasJournal())
        return;
    // A smaller cache only changes how many pages SQLite keeps: the rows
    // written are the same.
    m_streaming = on;
    m_journal.Exec(on ? kJournalStreamCache : kJournalCache);
}

bool LineStore::openJournal(int flags)
{
    if (!m_journal.Open(m_journalPath, flags))
        return false;
    // A second descriptor only to start writing dirty pages early (see
    // EndWrite). It is closed after SQLite's own: closing any descriptor of
    // a file drops the process's locks on it.
    m_journalFd = ::open(QFile::encodeName(m_journalPath).constData(), O_RDONLY | O_CLOEXEC);
    m_unsyncedBytes = 0;
    return true;
}

void LineStore::closeJournal()
{
    m_journal.Close();
    m_streaming = false;
    if (m_journalFd >= 0)
        ::close(m_journalFd);
    m_journalFd = -1;
}

bool LineStore::claimJournal()
{
    // The first write takes the exclusive lock, which this store keeps: other
    // databases see the journal as held from now on.
    return BeginWrite() && insertMeta(m_journal, "opened", 0, QDateTime::currentDateTime().toString(Qt::ISODate)) &&
           EndWrite();
}

bool LineStore::AttachLeftoverJournal(QString& error)
{
    // A scratch journal can stand without a saved file; AdoptScratchJournal sets m_scratch before
    // it calls this.
    if (!HasMain() && !m_scratch) {
        error = QStringLiteral("no database file");
        return false;
    }
    if (!openJournal(SQLITE_OPEN_READWRITE) || !configureJournal(m_journal)) {
        error = m_journal.LastError();
        closeJournal();
        return false;
    }
    if (QString detail; !CheckSchema(m_journal, detail)) {
        error = QStringLiteral("the journal is damaged: %1").arg(detail);
        closeJournal();
        return false;
    }
    // Rows come in order of generation, so a value written after a checkpoint replaces the earlier
    // one.
    int64_t sessionFirst = -1, nextId = -1, complete = 0;
    {
        SqlStatement st = m_journal.Prepare("SELECT key, value FROM meta WHERE key IN "
                                            "('session_first','next_data_id','complete') ORDER BY gen");
        if (!st.IsValid()) {
            error = m_journal.LastError();
            closeJournal();
            return false;
        }
        while (st.Step() == SQLITE_ROW) {
            const QString key = st.ColumnText(0);
            if (key == QLatin1String("session_first"))
                sessionFirst = st.ColumnInt(1);
            else if (key == QLatin1String("complete"))
                complete = st.ColumnInt(1);
            else
                nextId = st.ColumnInt(1);
        }
    }
    const int64_t maxId = m_journal.QueryInt("SELECT max(id) FROM data", 0);
    // Ids come from the file: each one is checked before any arithmetic, so
    // that the session's ids can grow without overflowing.
    if (!IsValidId(sessionFirst) || !IsValidCounter(nextId) || maxId < 0 || maxId >= kMaxId) {
        error = QStringLiteral("the journal is damaged");
        closeJournal();
        return false;
    }
    // Rebuilds the list of chunks the journal owns. A later save of a complete journal finds those
    // no longer needed in it, and a rollback trims it.
    m_sessionIds.clear();
    {
        SqlCached st(m_journal, "SELECT id FROM data WHERE id>=?1");
        st.BindInt(1, sessionFirst);
        while (st.Step() == SQLITE_ROW)
            m_sessionIds.insert(st.ColumnInt(0));
    }
    m_complete = complete != 0 && !m_scratch;
    m_sessionFirst = sessionFirst;
    // The largest of three bounds: the journal's counter, its highest chunk id plus one, and the
    // id that follows the saved file. With 120, 131 and 90 it is 131.
    m_nextDataId = std::max({nextId, maxId + 1, m_nextDataId});
    // Set as if a checkpoint were open; FoldCheckpoint then merges generation 1 into 0 and sets
    // m_gen back.
    m_gen = 1;
    m_genFirst = m_sessionFirst;
    // Changes made after a checkpoint that never ended are part of the latest state.
    if (!FoldCheckpoint(error)) {
        closeJournal();
        return false;
    }
    if (!claimJournal()) {
        error = m_journal.LastError();
        closeJournal();
        return false;
    }
    return true;
}

bool LineStore::writeJournalHead(SqlConnection& db, bool complete, const char* kind)
{
    // One transaction, so a journal has either its whole head or none. In a complete journal these
    // rows replace those copied from the saved file, kind main among them. session_first is the
    // first id the journal will give out; lower ids belong to the saved state.
    SqlTransaction txn(db);
    return txn.IsActive() && insertMeta(db, "app", 0, QString::fromLatin1(kAppTag)) &&
           insertMeta(db, "schema_version", 0, kSchemaVersion) &&
           insertMeta(db, "kind", 0, QString::fromLatin1(kind)) && insertMeta(db, "base_stamp", 0, m_mainStamp) &&
           insertMeta(db, "complete", 0, complete ? 1 : 0) &&
           insertMeta(db, "session_first", 0, qlonglong(m_nextDataId)) &&
           insertMeta(db, "next_data_id", 0, qlonglong(m_nextDataId)) && txn.Commit();
}

bool LineStore::StartJournal(QString& error)
{
    if (!HasMain() || !m_mainWritable) {
        error = QStringLiteral("the database file is read-only");
        return false;
    }
    if (HasJournal())
        return true;
    m_scratch = false;
    m_journalPath = zr::BackupPath(m_mainPath);
    // What lies at the journal's path decides: a held journal stops the call, one already folded
    // in is deleted, one that cannot be used is moved aside.
    switch (InspectJournal(m_journalPath, m_mainStamp)) {
    case Leftover::Held:
        error = QStringLiteral("the journal is held by another open database");
        return false;
    case Leftover::Folded:
        RemoveJournalFiles(m_journalPath);
        break;
    case Leftover::OtherState:
    case Leftover::Unusable: {
        // Not ours to delete, and no reason to go without a journal.
        const QString moved = MoveJournalAside(m_journalPath, error);
        if (moved.isEmpty())
            return false;
        m_movedAside = moved;
        break;
    }
    // A usable journal or a finished save is replaced by the new one below. Whoever wants its
    // content has to call AttachLeftoverJournal or FinishInterruptedSave before this.
    case Leftover::None:
    case Leftover::Usable:
    case Leftover::FinishedSave:
        break;
    }
    if (!IsValidId(m_nextDataId)) {
        error = QStringLiteral("the ids of the database file are exhausted");
        return false;
    }
    // A small file is copied whole, so that the save can rename the journal over it; a larger one
    // gets an empty journal that collects the changes.
    const bool complete = QFileInfo(m_mainPath).size() <= CompleteJournalLimit();
    // Built under a temporary name (which the next open recognises and
    // removes) and renamed into place only when whole: a crash on the way
    // leaves no journal rather than half of one.
    const QString temp = PartPathFor(m_journalPath);
    bool ok;
    {
        SqlConnection build;
        // No syncs and no rollback journal while building: an unfinished
        // build is thrown away, and ReplaceFile syncs the finished one once.
        ok = build.Open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && build.SetJournalOff() &&
             build.Exec("PRAGMA synchronous=OFF");
        if (ok && complete) {
            sqlite3_backup* b = sqlite3_backup_init(build.Handle(), "main", m_main.Handle(), "main");
            ok = b != nullptr;
            if (b) {
                ok = sqlite3_backup_step(b, -1) == SQLITE_DONE;
                sqlite3_backup_finish(b);
            }
            if (!ok)
                build.SetError(sqlite3_errcode(build.Handle()));
        } else if (ok) {
            ok = CreateSchema(build);
        }
        ok = ok && writeJournalHead(build, complete, "journal");
        if (!ok)
            error = build.LastError();
    }
    if (ok) {
        // A stale "-journal" of the file being replaced must not be taken for
        // an interrupted commit of the new one.
        QFile::remove(m_journalPath + QStringLiteral("-journal"));
        ok = ReplaceFile(temp, m_journalPath, error);
    }
    if (!ok) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        releasePart(temp);
        return false;
    }
    releasePart(temp);
    m_complete = complete;
    // The saved file's ids end here. The copy in a complete journal has the same lower ids, and
    // SourceFor reads them from the journal too.
    m_sessionFirst = m_genFirst = m_nextDataId;
    m_gen = 0;
    m_sessionIds.clear();
    // The file is opened anew under its final name. When that fails the journal just made is
    // removed: it holds no change yet, and the next open would take it for a leftover to restore.
    if (!openJournal(SQLITE_OPEN_READWRITE) || !configureJournal(m_journal) || !claimJournal()) {
        error = m_journal.LastError();
        closeJournal();
        RemoveJournalFiles(m_journalPath);
        m_complete = false;
        return false;
    }
    return true;
}

namespace {
// removeDeadScratch finds the files by this prefix and a pattern that repeats it;
// StartScratchJournal forms the names. The three have to agree.
const QString kScratchPrefix = QStringLiteral("zrdb-scratch-");

// Scratch journals of processes that are gone (a crash leaves them behind).
void removeDeadScratch()
{
    const QDir dir(QDir::tempPath());
    static const QRegularExpression re(QStringLiteral("^zrdb-scratch-(\\d+)-[0-9a-f]{8}\\.zd~(-journal)?$"));
    for (const QString& entry : dir.entryList({kScratchPrefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = re.match(entry);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = m.captured(1).toLongLong(&ok);
        // Checked before the cast: kill() takes 0 and negative numbers as process groups, and a
        // number too large for pid_t would become another process.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid())
            continue;
        // Signal 0 sends nothing and only tests. ESRCH alone proves that the process is gone; a
        // process of another user gives EPERM and keeps its file.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(dir.absoluteFilePath(entry));
    }
}
} // namespace

bool LineStore::StartScratchJournal(QString& error)
{
    if (HasJournal())
        return true;
    if (!IsValidId(m_nextDataId)) {
        error = QStringLiteral("the ids of the database file are exhausted");
        return false;
    }
    // A temporary folder that does not exist reads as "" (which would mean
    // the working folder).
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        error = QStringLiteral("there is no temporary folder");
        return false;
    }
    removeDeadScratch();
    // The journal starts empty and is not complete, so chunks of the saved file, if there is one,
    // are still read from that file. The process id in the name lets removeDeadScratch tell
    // whether its owner still runs.
    const QString path = QDir(folder).absoluteFilePath(
        kScratchPrefix +
        QStringLiteral("%1-%2.zd~").arg(::getpid()).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                       QLatin1Char('0')));
    RemoveJournalFiles(path);
    m_journalPath = path;
    m_scratch = true;
    bool ok = openJournal(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && CreateSchema(m_journal) &&
              configureJournal(m_journal) && writeJournalHead(m_journal, false, "scratch") && claimJournal();
    if (!ok) {
        error = m_journal.LastError();
        closeJournal();
        RemoveJournalFiles(path);
        m_scratch = false;
        m_journalPath = HasMain() ? zr::BackupPath(m_mainPath) : QString();
        return false;
    }
    m_complete = false;
    m_sessionFirst = m_genFirst = m_nextDataId;
    m_gen = 0;
    m_sessionIds.clear();
    return true;
}

bool LineStore::AdoptScratchJournal(const QString& path, QString& error)
{
    // m_scratch is set before attaching, because AttachLeftoverJournal then accepts a store
    // without a saved file and treats the journal as not complete. A failure puts flag and path
    // back; the journal file itself stays.
    closeJournal();
    m_journalPath = path;
    m_scratch = true;
    if (AttachLeftoverJournal(error))
        return true;
    m_scratch = false;
    m_journalPath = HasMain() ? zr::BackupPath(m_mainPath) : QString();
    return false;
}

void LineStore::DropJournal()
{
    if (m_inWrite)
        AbortWrite();
    // Only the journal this store holds: a leftover of an unclean close is
    // the user's to restore or drop, and other files are not ours.
    const bool had = m_journal.IsOpen();
    closeJournal();
    if (had)
        RemoveJournalFiles(m_journalPath);
    if (m_scratch) {
        m_scratch = false;
        m_journalPath = HasMain() ? zr::BackupPath(m_mainPath) : QString();
    }
    m_complete = false;
    m_gen = 0;
    // The counter is not turned back: the ids of the dropped chunks stay unused, and the next
    // journal begins above them.
    m_sessionFirst = m_genFirst = m_nextDataId;
}

// ---- reading -------------------------------------------------------------------

bool LineStore::readMetaInto(SqlConnection& db, Snapshot& snap, std::set<QString>& keys,
                             std::set<QString>& damagedKeys)
{
    {
        // Called for the saved file first and the journal second, and in each by rising
        // generation, so that the last sound row of a key wins. Damaged rows are noted and passed
        // over, and what an earlier row gave stays in force.
        SqlStatement st = db.Prepare("SELECT key, value, h FROM meta ORDER BY gen");
        if (!st.IsValid())
            return false;
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            const bool sumOk = RowSumMatches(st.Handle(), RowKind::Meta, 0, 2, 2);
            const QString key = st.ColumnText(0);
            if (!isHeaderKey(key))
                continue;
            // Noted even when damaged, so ReadSnapshot can tell a missing value from a damaged
            // one.
            keys.insert(key);
            if (!sumOk || !applyMeta(snap.header, key, st, 1)) {
                snap.problems.push_back(QStringLiteral("the header value %1 is damaged").arg(key));
                damagedKeys.insert(key);
                continue;
            }
            damagedKeys.erase(key);
        }
        if (rc != SQLITE_DONE) {
            db.SetError(rc);
            return false;
        }
    }
    {
        SqlStatement st = db.Prepare("SELECT id, name, unit, style, array_label, format, decimals, protect, show, h "
                                     "FROM channels ORDER BY gen");
        if (!st.IsValid())
            return false;
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            const bool sumOk = RowSumMatches(st.Handle(), RowKind::Column, 0, 9, 9);
            ColumnDef c;
            c.id = st.ColumnInt(0);
            if (!sumOk || !IsValidId(c.id)) {
                snap.problems.push_back(QStringLiteral("the definition of column %1 is damaged").arg(c.id));
                continue;
            }
            c.name = st.ColumnText(1);
            c.unit = st.ColumnText(2);
            c.style = st.ColumnInt(3) != 0 ? 1 : 0;
            c.arrayLabel = st.ColumnText(4);
            c.format = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(5), 0, INT32_MAX));
            c.decimals = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(6), 0, 64));
            c.protect = st.ColumnInt(7) != 0 ? 1 : 0;
            c.show = st.ColumnInt(8) != 0 ? 1 : 0;
            snap.columns[c.id] = c;
        }
        if (rc != SQLITE_DONE) {
            db.SetError(rc);
            return false;
        }
    }
    {
        SqlStatement st = db.Prepare("SELECT id, type, number, version, flight, date, selected, fid_start, master, "
                                     "points, h FROM lines ORDER BY gen");
        if (!st.IsValid())
            return false;
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            const bool sumOk = RowSumMatches(st.Handle(), RowKind::Line, 0, 10, 10);
            LineRow l;
            l.id = st.ColumnInt(0);
            if (!sumOk || !IsValidId(l.id)) {
                snap.problems.push_back(QStringLiteral("the record of line %1 is damaged").arg(l.id));
                continue;
            }
            l.type = st.ColumnText(1);
            l.number = st.ColumnText(2);
            l.version = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(3), INT32_MIN, INT32_MAX));
            l.flight = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(4), INT32_MIN, INT32_MAX));
            l.date = st.ColumnText(5);
            l.selected = st.ColumnInt(6) != 0 ? 1 : 0;
            // Kept where the sum of two starts cannot overflow (as for a series).
            l.fidStart = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(7), INT32_MIN / 2, INT32_MAX / 2));
            l.master = st.ColumnInt(8);
            if (!IsValidId(l.master))
                l.master = 0;
            l.points = static_cast<int>(std::clamp<int64_t>(st.ColumnInt(9), 0, kMaxPoints));
            snap.lines[l.id] = l;
        }
        if (rc != SQLITE_DONE) {
            db.SetError(rc);
            return false;
        }
    }
    return true;
}

namespace {
// Makes `order` name every row of `table` once: listed ids that exist first,
// in their order, then (when `all`) the others by id. False when it changed.
template <class Table>
bool repairOrder(std::vector<int64_t>& order, const Table& table, bool all)
{
    // With the order {3, 5, 3}, a table of 3 and 4, and `all` set, 5 is dropped as unknown and the
    // second 3 as a repeat, then 4 is added: the result is {3, 4} and the return value false.
    std::set<int64_t> seen;
    std::vector<int64_t> fixed;
    fixed.reserve(std::min(order.size(), table.size()));
    bool changed = false;
    for (int64_t id : order) {
        if (table.count(id) && seen.insert(id).second)
            fixed.push_back(id);
        else
            changed = true;
    }
    if (all) {
        for (const auto& entry : table) {
            if (!seen.count(entry.first)) {
                fixed.push_back(entry.first);
                changed = true;
            }
        }
    }
    order = std::move(fixed);
    return !changed;
}
} // namespace

bool LineStore::ReadSnapshot(Snapshot& snap, QString& error)
{
    snap = Snapshot();
    // Header keys met (sound or not), and those whose latest row is damaged.
    std::set<QString> keys, damagedKeys;
    // A complete journal already holds the saved state, so the saved file is not read. Otherwise
    // its rows come first and the journal's replace them by key.
    if (HasMain() && !(HasJournal() && m_complete)) {
        if (!readMetaInto(m_main, snap, keys, damagedKeys)) {
            error = m_main.LastError();
            return false;
        }
    }
    if (HasJournal() && !readMetaInto(m_journal, snap, keys, damagedKeys)) {
        error = m_journal.LastError();
        return false;
    }
    // Rows of deleted lines and columns stay in the saved file until a save
    // folds the journal in: only without a journal must the lists name them all.
    const bool overlay = HasJournal();
    auto sound = [&](const char* key) {
        const QString k = QString::fromLatin1(key);
        return keys.count(k) > 0 && damagedKeys.count(k) == 0;
    };
    const bool hasLineOrder = sound("line_order");
    const bool hasColumnOrder = sound("channel_order");
    if (!hasLineOrder)
        snap.header.lineOrder.clear();
    if (!hasColumnOrder)
        snap.header.channelOrder.clear();
    // With a journal and a sound list, rows that the list does not name are taken as deleted and
    // not added. Without a sound list there is nothing to tell deleted rows from live ones, so
    // they are all listed, by id.
    if (!repairOrder(snap.header.lineOrder, snap.lines, !overlay || !hasLineOrder) || !hasLineOrder)
        snap.problems.push_back(QStringLiteral("the line order does not match the lines; it was rebuilt"));
    if (!repairOrder(snap.header.channelOrder, snap.columns, !overlay || !hasColumnOrder) || !hasColumnOrder)
        snap.problems.push_back(QStringLiteral("the column order does not match the columns; it was rebuilt"));
    HeaderRow& h = snap.header;
    for (const char* key : {"next_line_id", "next_channel_id", "next_data_id"})
        if (!keys.count(QString::fromLatin1(key)))
            snap.problems.push_back(QStringLiteral("the header value %1 is missing").arg(QString::fromLatin1(key)));
    // The counters follow the largest id in use (all below kMaxId, so + 1 is safe).
    if (!snap.lines.empty())
        h.nextLineId = std::max(h.nextLineId, snap.lines.rbegin()->first + 1);
    // The table is ordered by id, so its last entry has the largest one. Rows of deleted columns
    // count as well, which keeps their ids from being given out again.
    if (!snap.columns.empty())
        h.nextChannelId = std::max(h.nextChannelId, snap.columns.rbegin()->first + 1);
    for (const QString& problem : m_openProblems)
        snap.problems.push_back(problem);
    return true;
}

bool LineStore::ReadSeries(int64_t lineId, std::map<int64_t, SeriesRow>& out, QString& error)
{
    out.clear();
    auto readFrom = [&](SqlConnection& db) {
        SqlCached st(db, "SELECT line_id, channel_id, fid_start, increment, count, chunks, h, gen FROM series "
                         "WHERE line_id=?1 ORDER BY gen");
        if (!st.IsValid()) {
            error = db.LastError();
            return false;
        }
        st.BindInt(1, lineId);
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            SeriesRow row;
            readSeriesRow(st, row, m_nextDataId);
            // A damaged row may name any line or column: it counts for the
            // column it is stored under only when that is believable.
            if (row.lineId != lineId || !IsValidId(row.channelId))
                continue;
            // A newer row replaces an older one even when it is damaged: the caller then sees the
            // damage and not samples that are out of date.
            out[row.channelId] = std::move(row);
        }
        if (rc != SQLITE_DONE) {
            error = db.LastError();
            return false;
        }
        return true;
    };
    if (HasMain() && !(HasJournal() && m_complete) && !readFrom(m_main))
        return false;
    if (HasJournal() && !readFrom(m_journal))
        return false;
    return true;
}

void LineStore::EndReadBatch()
{
    // Batches nest by counting; the lock on the saved file is given back by the outermost end.
    if (m_readBatches > 0 && --m_readBatches == 0)
        endMainRead();
}

void LineStore::holdMainRead(SqlConnection& src)
{
    // Does something only inside a batch, for the saved file, and while no transaction is open
    // there; a second BEGIN on the connection would fail.
    if (m_readBatches == 0 || m_mainReading || &src != &m_main || !m_main.IsOpen() ||
        !sqlite3_get_autocommit(m_main.Handle()))
        return;
    // A deferred BEGIN takes the shared lock at the first read and keeps it.
    // Should it fail, every read simply takes the lock on its own.
    m_mainReading = m_main.Exec("BEGIN");
}

void LineStore::endMainRead()
{
    // Has to run before the saved file is written or closed, as SaveJournal and CloseAll do,
    // because the write needs to open its own transaction.
    if (!m_mainReading)
        return;
    m_mainReading = false;
    // Nothing was written in it: ending it only gives the lock back.
    if (m_main.IsOpen() && !sqlite3_get_autocommit(m_main.Handle()))
        m_main.Exec("COMMIT");
}

SqlConnection& LineStore::SourceFor(int64_t id)
{
    // With m_sessionFirst = 100 and a partial journal, chunk 99 is read from the saved file and
    // chunk 100 from the journal. A complete journal answers for both.
    if (HasJournal() && (m_complete || id >= m_sessionFirst))
        return m_journal;
    return m_main;
}

bool LineStore::forEachStoredChunk(const std::vector<int64_t>& chunks, const char* sql, std::vector<int>& damaged,
                                   QString& error,
                                   const std::function<bool(int chunk, SqlCached& row, SqlConnection& src)>& take)
{
    // Gathers runs of consecutive ids into one range query each. For the list {0, 7, 8, 9, 12}
    // slot 0 is skipped, one query reads 7 to 9 for slots 1 to 3, and another reads 12 for slot 4.
    // `damaged` receives slots, not ids; false is returned only when SQL itself failed.
    const int n = static_cast<int>(chunks.size());
    // Per slot of the run: 0 no row came, 1 the row was accepted, 2 it was refused.
    std::vector<char> got;
    int k = 0;
    while (k < n) {
        if (chunks[k] == 0) {
            ++k;
            continue;
        }
        if (!validChunkId(chunks[k])) {
            damaged.push_back(k);
            ++k;
            continue;
        }
        SqlConnection& src = SourceFor(chunks[k]);
        int end = k + 1;
        // A run also ends where the next id lies in the other file, as one statement reads from
        // one connection.
        while (end < n && validChunkId(chunks[end]) && chunks[end] == chunks[end - 1] + 1 &&
               &SourceFor(chunks[end]) == &src)
            ++end;
        const int64_t first = chunks[k];
        const int64_t last = chunks[end - 1];
        holdMainRead(src);
        SqlCached st(src, sql);
        if (!st.IsValid()) {
            error = src.LastError();
            return false;
        }
        st.BindInt(1, first);
        st.BindInt(2, last);
        got.assign(size_t(end - k), 0);
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            const int64_t id = st.ColumnInt(0);
            // A damaged index page may hand out rows outside the range, or twice.
            if (id < first || id > last)
                continue;
            const int slot = static_cast<int>(id - first);
            if (got[slot])
                continue;
            got[slot] = take(k + slot, st, src) ? 1 : 2;
        }
        if (rc != SQLITE_DONE) {
            error = src.LastError();
            return false;
        }
        for (int i = 0; i < end - k; ++i)
            if (got[size_t(i)] != 1)
                damaged.push_back(k + i);
        k = end;
    }
    return true;
}

bool LineStore::readChunkRuns(const std::vector<int64_t>& chunks,
                              const std::function<bool(int, const void*, int, bool)>& sink,
                              std::vector<int>& damaged, QString& error)
{
    return forEachStoredChunk(chunks, "SELECT id, v, h FROM data WHERE id BETWEEN ?1 AND ?2", damaged, error,
                              [&](int chunk, SqlCached& st, SqlConnection&) {
                                  const int type = st.ColumnType(1);
                                  if ((type != SQLITE_BLOB && type != SQLITE_TEXT) ||
                                      !RowSumMatches(st.Handle(), RowKind::Data, 0, 2, 2))
                                      return false;
                                  int size = 0;
                                  const void* p = st.ColumnBlob(1, size);
                                  return sink(chunk, p, size, type == SQLITE_TEXT);
                              });
}

namespace {

// Decodes a chunk stored as text (a column whose style changed) as numbers.
void DecodeTextAsNumbers(const char* data, int size, double* out, int n)
{
    // A text that zr::ParseDouble refuses becomes a missing value; slots without a stored text are
    // treated as an empty one.
    std::vector<QString> texts(size_t(std::max(n, 0)));
    DecodeTextChunk(QByteArray::fromRawData(data, size), texts.data(), n);
    for (int i = 0; i < n; ++i) {
        double v = 0;
        out[i] = zr::ParseDouble(texts[size_t(i)], v) ? v : ZR_NULL_VALUE;
    }
}

// One open handle on the value column, moved from row to row.
class ValueBlob {
public:
    explicit ValueBlob(sqlite3* db) : m_db(db) {}
    ~ValueBlob() { close(); }
    bool On(const sqlite3* db) const { return db == m_db; }
    ValueBlob(const ValueBlob&) = delete;
    ValueBlob& operator=(const ValueBlob&) = delete;

    // False when the row has no text or blob value (or cannot be read).
    bool moveTo(int64_t id)
    {
        if (m_blob && sqlite3_blob_reopen(m_blob, id) == SQLITE_OK)
            return true;
        // A failed move leaves the handle unusable: start again.
        close();
        return sqlite3_blob_open(m_db, "main", "data", "v", id, 0, &m_blob) == SQLITE_OK;
    }
    int bytes() const { return m_blob ? sqlite3_blob_bytes(m_blob) : 0; }
    bool read(void* to, int size) { return m_blob && sqlite3_blob_read(m_blob, to, size, 0) == SQLITE_OK; }

private:
    void close()
    {
        if (m_blob)
            sqlite3_blob_close(m_blob);
        m_blob = nullptr;
    }
    sqlite3* m_db;
    sqlite3_blob* m_blob = nullptr;
};

} // namespace

bool LineStore::readNumericRuns(const std::vector<int64_t>& chunks, int count, double* out,
                                std::vector<int>& damaged, QString& error)
{
    std::vector<char> scratch;
    std::unique_ptr<ValueBlob> blob;
    // The ids and sums come from one statement; each value is read by its id
    // through a blob handle, which copies it from the pages without first
    // gathering it into a buffer of SQLite's own.
    return forEachStoredChunk(
        chunks, "SELECT id, h FROM data WHERE id BETWEEN ?1 AND ?2", damaged, error,
        [&](int chunk, SqlCached& st, SqlConnection& src) {
            const int64_t id = st.ColumnInt(0);
            // A run may lie in the other file than the one before; the handle then belongs to the
            // wrong connection and is made anew.
            if (!blob || !blob->On(src.Handle()))
                blob = std::make_unique<ValueBlob>(src.Handle());
            if (st.ColumnType(1) != SQLITE_INTEGER || !blob->moveTo(id))
                return false;
            const uint64_t stored = static_cast<uint64_t>(st.ColumnInt(1));
            const int64_t begin = int64_t(chunk) * kChunkValues;
            // A slot past the end of the column has nothing to deliver and is not called damaged.
            if (begin >= count)
                return true;
            // The last chunk may be used in part: with count = kChunkValues + 10, slot 1 wants 10
            // values.
            const int want = int(std::min<int64_t>(kChunkValues, count - begin));
            const int size = blob->bytes();
            if (size < 0)
                return false;
            double* to = out + begin;
            // The usual chunk lands where it belongs; anything else (a text,
            // a short or odd size, more than the column holds) is read aside.
            const bool direct = size % 8 == 0 && size <= want * 8;
            char* bytes = reinterpret_cast<char*>(to);
            if (!direct) {
                scratch.resize(size_t(size));
                bytes = scratch.data();
            }
            if (size > 0 && !blob->read(bytes, size))
                return false;
            // A blob handle does not tell text from blob. The hash does, because the storage class
            // is part of its seed: the bytes are tried as a blob, then as a text, and are damaged
            // when neither fits.
            const bool text = DataRowSum(id, bytes, size, false) != stored;
            if (text && DataRowSum(id, bytes, size, true) != stored)
                return false;
            if (direct && !text && std::endian::native == std::endian::little) {
                // The values already lie in place; a chunk shorter than wanted is filled up with
                // missing ones.
                std::fill(to + size / 8, to + want, ZR_NULL_VALUE);
                return true;
            }
            // The bytes lie in the output itself, and decoding would overwrite them while they are
            // read, so they are moved aside first.
            if (direct) {
                scratch.assign(bytes, bytes + size);
                bytes = scratch.data();
            }
            if (text) {
                DecodeTextAsNumbers(bytes, size, to, want);
                return true;
            }
            return DecodeNumericChunk(bytes, size, to, want);
        });
}

bool LineStore::ReadNumeric(const std::vector<int64_t>& chunks, int count, double* out, std::vector<int>& damaged,
                            QString& error)
{
    const int chunkCount = ChunkCount(count);
    auto fillMissing = [&](int k) {
        const int begin = k * kChunkValues;
        if (begin < count)
            std::fill(out + begin, out + std::min(count, begin + kChunkValues), ZR_NULL_VALUE);
    };
    // Chunks without a row are missing values; stored ones fill their own gaps.
    for (int k = 0; k < chunkCount; ++k)
        if (k >= int(chunks.size()) || chunks[k] == 0)
            fillMissing(k);
    const size_t before = damaged.size();
    const bool ok = readNumericRuns(chunks, count, out, damaged, error);
    if (!ok) {
        std::fill(out, out + std::max(count, 0), ZR_NULL_VALUE);
        return false;
    }
    // readNumericRuns may have put raw bytes of a refused chunk into the output, so its places are
    // overwritten.
    for (size_t i = before; i < damaged.size(); ++i)
        fillMissing(damaged[i]);
    return true;
}

bool LineStore::ReadText(const std::vector<int64_t>& chunks, int count, QString* out, std::vector<int>& damaged,
                         QString& error)
{
    // Unlike ReadNumeric, this writes nothing for chunks without a row (id 0) or past the list's
    // end, so `out` has to hold empty texts on entry for them to read as missing.
    const size_t before = damaged.size();
    auto clearChunk = [&](int k) {
        const int begin = k * kChunkValues;
        for (int i = begin; i < count && i < begin + kChunkValues; ++i)
            out[i].clear();
    };
    const bool ok = readChunkRuns(
        chunks,
        [&](int chunk, const void* data, int size, bool isText) {
            const int begin = chunk * kChunkValues;
            if (begin >= count)
                return true;
            const int n = std::min(kChunkValues, count - begin);
            if (!isText) {
                // A numeric chunk in a text column: each number becomes its shortest text, a
                // missing one an empty text.
                std::vector<double> values(n, ZR_NULL_VALUE);
                if (!DecodeNumericChunk(data, size, values.data(), n))
                    return false;
                for (int i = 0; i < n; ++i)
                    out[begin + i] = values[i] == ZR_NULL_VALUE ? QString() : zr::FormatShortest(values[i]);
                return true;
            }
            return DecodeTextChunk(QByteArray::fromRawData(static_cast<const char*>(data), size), out + begin, n);
        },
        damaged, error);
    if (!ok) {
        for (int i = 0; i < count; ++i)
            out[i].clear();
        return false;
    }
    for (size_t i = before; i < damaged.size(); ++i)
        clearChunk(damaged[i]);
    return true;
}

// ---- writing ----------------------------------------------------------------

bool LineStore::BeginWrite(bool sync)
{
    if (!HasJournal())
        return false;
    // A write already open is joined, with its own sync level. There is no count, so the first
    // EndWrite closes it for both.
    if (m_inWrite)
        return true;
    dropQueued();
    // The safety level can only change outside a transaction.
    m_syncWrite = sync;
    if (sync)
        m_journal.Exec("PRAGMA synchronous=FULL");
    // IMMEDIATE takes the write lock now, so a locked file is reported here and not at some later
    // insert.
    m_inWrite = m_journal.Exec("BEGIN IMMEDIATE");
    if (!m_inWrite) {
        setError(m_journal.LastError());
        endSync();
    }
    return m_inWrite;
}

void LineStore::endSync()
{
    // Runs after the transaction has ended, since SQLite does not change the level inside one.
    if (m_syncWrite)
        m_journal.Exec("PRAGMA synchronous=OFF");
    m_syncWrite = false;
}

bool LineStore::EndWrite()
{
    if (!m_inWrite)
        return false;
    // Queued rows have to be in the journal before the commit. When one cannot be stored the whole
    // write is undone, as the queue's statements do not undo their own rows.
    if (!FlushQueued()) {
        setError(m_journal.LastError());
        dropQueued();
        m_journal.Exec("ROLLBACK");
        m_inWrite = false;
        endSync();
        return false;
    }
    const bool ok = m_journal.Exec("COMMIT");
    if (!ok) {
        setError(m_journal.LastError());
        m_journal.Exec("ROLLBACK");
    }
    m_inWrite = false;
    endSync();
    // Bulk writes: let the disk start on what was written, so that the sync of
    // a later save has little left to wait for.
    if (m_unsyncedBytes >= kWritebackBytes && m_journalFd >= 0) {
        ::sync_file_range(m_journalFd, 0, 0, SYNC_FILE_RANGE_WRITE);
        m_unsyncedBytes = 0;
    }
    return ok;
}

void LineStore::AbortWrite()
{
    // Rows still in the queue are forgotten, stored ones rolled back. The ids they took stay
    // unused, since m_nextDataId does not go back.
    dropQueued();
    if (m_inWrite)
        m_journal.Exec("ROLLBACK");
    m_inWrite = false;
    endSync();
}

// These four write at generation m_gen: 0 as a rule, and 1 while a checkpoint is open, beside the
// checkpoint's rows. They belong between BeginWrite and EndWrite.
bool LineStore::WriteHeader(const HeaderRow& header) { return writeHeaderRows(m_journal, header, m_gen); }
bool LineStore::WriteColumn(const ColumnDef& column) { return writeColumnRow(m_journal, column, m_gen); }
bool LineStore::WriteLine(const LineRow& line) { return writeLineRow(m_journal, line, m_gen); }
bool LineStore::WriteSeries(const SeriesRow& series) { return writeSeriesRow(m_journal, series, m_gen); }

int64_t LineStore::WriteChunk(const void* data, int size, bool text)
{
    int64_t id = 0;
    // Works on a copy of the counter, so that a failed insert uses up no id. The function returns
    // 0 on failure, the number that stands for a chunk without a row in chunk lists.
    int64_t next = m_nextDataId;
    if (!TakeId(next, id)) {
        setError(QStringLiteral("no value block ids are left"));
        return 0;
    }
    SqlCached st(m_journal, "INSERT INTO data(id, v, h) VALUES(?1, ?2, zr_rowsum(0, ?1, ?2))");
    if (!st.IsValid())
        return 0;
    st.BindInt(1, id);
    if (text)
        st.BindTextUtf8(2, static_cast<const char*>(data), size);
    else
        st.BindBlob(2, data, size);
    if (!st.Run())
        return 0;
    m_nextDataId = next;
    noteSessionId(id);
    m_unsyncedBytes += size;
    return id;
}

// ---- queued writes -------------------------------------------------------------

namespace {

// Rows per multi-row statement: a full group, then smaller ones for the rest.
constexpr int kQueueGroups[] = {64, 16, 4, 1};
constexpr int kQueueRows = kQueueGroups[0];

// "<head>(?,?,?),(?,?,?),...<tail>" for `rows` rows of `columns` values each.
std::string queuedInsertSql(const char* head, int rows, int columns, const char* tail)
{
    std::string row = "(";
    for (int c = 0; c < columns; ++c)
        row += c ? ",?" : "?";
    row += ")";
    std::string sql = head;
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += ',';
        sql += row;
    }
    return sql + tail;
}

// The statement texts of one table, one per group size (built once).
// A statement of many rows that may stop half-way ("OR ABORT", also what
// "OR REPLACE" does for a NOT NULL column) keeps a copy of every page it
// changes; with 64 KiB pages that copy would cost more than the rows. So
// the statements fail without undoing their own rows ("OR FAIL": the whole
// write is then rolled back anyway), and an existing key is overwritten by
// "ON CONFLICT ... DO UPDATE" of every other column, which stores the same
// row as "OR REPLACE" does.
struct QueuedInsertTexts {
    std::string text[std::size(kQueueGroups)];
    QueuedInsertTexts(const char* head, int columns, const char* tail)
    {
        for (size_t g = 0; g < std::size(kQueueGroups); ++g)
            text[g] = queuedInsertSql(head, kQueueGroups[g], columns, tail);
    }
};

const QueuedInsertTexts& queuedChunkSql()
{
    // No conflict clause: a chunk id is given out once, and a second row with the same id fails
    // the write.
    static const QueuedInsertTexts texts("INSERT OR FAIL INTO data(id, v, h) VALUES", 3, "");
    return texts;
}

const QueuedInsertTexts& queuedLineSql()
{
    // The 12 is the number of columns listed, and storeQueuedLines binds in steps of 12. The
    // largest statement has 64 x 12 = 768 parameters, within SQLite's default limit.
    static const QueuedInsertTexts texts(
        "INSERT OR FAIL INTO lines(id, gen, type, number, version, flight, date, selected, fid_start, master, "
        "points, h) VALUES",
        12,
        " ON CONFLICT(id, gen) DO UPDATE SET type=excluded.type, number=excluded.number, "
        "version=excluded.version, flight=excluded.flight, date=excluded.date, selected=excluded.selected, "
        "fid_start=excluded.fid_start, master=excluded.master, points=excluded.points, h=excluded.h");
    return texts;
}

const QueuedInsertTexts& queuedSeriesSql()
{
    // Eight values per row, matching the step in storeQueuedSeries. The conflict target is the
    // table's primary key, so a series queued again in the same generation takes the place of the
    // earlier row.
    static const QueuedInsertTexts texts(
        "INSERT OR FAIL INTO series(line_id, channel_id, gen, fid_start, increment, count, chunks, h) VALUES", 8,
        " ON CONFLICT(line_id, channel_id, gen) DO UPDATE SET fid_start=excluded.fid_start, "
        "increment=excluded.increment, count=excluded.count, chunks=excluded.chunks, h=excluded.h");
    return texts;
}

// Writes `n` queued rows, the largest groups first. `bindRows(st, first, rows)` binds rows
// [first, first + rows) into one statement; `ranRows(first, rows)` hears which rows went in.
template <class BindRows, class RanRows>
bool queuedStoreGroups(SqlConnection& journal, const QueuedInsertTexts& sql, size_t n, BindRows bindRows,
                       RanRows ranRows)
{
    // 23 rows are written as 16 + 4 + 1 + 1 + 1. With four fixed group sizes a few statement texts
    // serve for every number of rows, and the prepared ones can be used again.
    size_t done = 0;
    for (size_t g = 0; g < std::size(kQueueGroups) && done < n; ++g) {
        const size_t rows = size_t(kQueueGroups[g]);
        while (n - done >= rows) {
            SqlCached st(journal, sql.text[g].c_str());
            if (!st.IsValid())
                return false;
            bindRows(st, done, rows);
            if (!st.Run())
                return false;
            ranRows(done, rows);
            done += rows;
        }
    }
    return true;
}

} // namespace

int64_t LineStore::QueueChunk(const void* data, int size, bool text)
{
    // The data is not copied: it must stay unchanged until the chunk is stored, at the latest in
    // EndWrite. Storing also happens as soon as 64 chunks wait. The id returned may go into a
    // chunk list at once, before its row exists. 0 means failure.
    if (!m_inWrite || m_queueFailed || size < 0)
        return 0;
    int64_t id = 0;
    if (!TakeId(m_nextDataId, id)) {
        setError(QStringLiteral("no value block ids are left"));
        return 0;
    }
    m_queuedChunks.push_back({id, data, size, text, -1});
    m_unsyncedBytes += size;
    if (int(m_queuedChunks.size()) >= kQueueRows && !storeQueuedChunks())
        return 0;
    return id;
}

int64_t LineStore::QueueChunk(QByteArray payload, bool text)
{
    if (!m_inWrite || m_queueFailed)
        return 0;
    int64_t id = 0;
    if (!TakeId(m_nextDataId, id)) {
        setError(QStringLiteral("no value block ids are left"));
        return 0;
    }
    const int size = int(payload.size());
    // The queue owns this payload. The entry keeps its index, not its address, because the vector
    // may move its elements while it grows.
    m_queuedPayloads.push_back(std::move(payload));
    m_queuedChunks.push_back({id, nullptr, size, text, int(m_queuedPayloads.size()) - 1});
    m_unsyncedBytes += size;
    if (int(m_queuedChunks.size()) >= kQueueRows && !storeQueuedChunks())
        return 0;
    return id;
}

bool LineStore::QueueSeries(const SeriesRow& s)
{
    return QueueSeries(s.lineId, s.channelId, s.fidStart, s.increment, s.count, s.chunks);
}

bool LineStore::QueueSeries(int64_t lineId, int64_t channelId, int fidStart, int increment, int count,
                            const std::vector<int64_t>& chunks)
{
    if (!m_inWrite || m_queueFailed)
        return false;
    // The chunk ids of the waiting series lie one after another in m_queuedIds, and a row keeps
    // start and length: after a row with 3 ids (start 0) the next one starts at 3.
    m_queuedSeries.push_back({lineId, channelId, fidStart, increment, count, m_queuedIds.size(), chunks.size()});
    m_queuedIds.insert(m_queuedIds.end(), chunks.begin(), chunks.end());
    if (int(m_queuedSeries.size()) >= kQueueRows)
        return storeQueuedSeries();
    return true;
}

bool LineStore::QueueLine(const LineRow& line)
{
    if (!m_inWrite || m_queueFailed)
        return false;
    m_queuedLines.push_back(line);
    if (int(m_queuedLines.size()) >= kQueueRows)
        return storeQueuedLines();
    return true;
}

bool LineStore::FlushQueued()
{
    // Once a group has failed, nothing more is written until dropQueued resets the flag; EndWrite
    // then rolls the write back.
    if (m_queueFailed)
        return false;
    return storeQueuedChunks() && storeQueuedSeries() && storeQueuedLines();
}

void LineStore::dropQueued()
{
    m_queuedLines.clear();
    m_queuedChunks.clear();
    m_queuedPayloads.clear();
    m_queuedSeries.clear();
    m_queuedIds.clear();
    m_queueFailed = false;
}

bool LineStore::storeQueuedChunks()
{
    if (m_queueFailed)
        return false;
    const auto bind = [this](SqlCached& st, size_t first, size_t rows) {
        for (size_t r = 0; r < rows; ++r) {
            const QueuedChunk& c = m_queuedChunks[first + r];
            const void* data = c.owned >= 0 ? m_queuedPayloads[size_t(c.owned)].constData() : c.data;
            // Three parameters per row, counted from 1: the third row (r = 2) uses 7, 8 and 9.
            const int pos = int(3 * r);
            st.BindInt(pos + 1, c.id);
            if (c.text)
                st.BindTextUtf8(pos + 2, static_cast<const char*>(data), c.size);
            else
                st.BindBlob(pos + 2, data, c.size);
            // Computed here and bound as a value; it has to equal what zr_rowsum gives for the
            // same id, bytes and type.
            st.BindInt(pos + 3, static_cast<int64_t>(DataRowSum(c.id, data, c.size, c.text)));
        }
    };
    // An id enters the session's list only after the statement with its row has run.
    const auto ran = [this](size_t first, size_t rows) {
        for (size_t r = 0; r < rows; ++r)
            noteSessionId(m_queuedChunks[first + r].id);
    };
    if (!queuedStoreGroups(m_journal, queuedChunkSql(), m_queuedChunks.size(), bind, ran)) {
        m_queueFailed = true;
        return false;
    }
    m_queuedChunks.clear();
    m_queuedPayloads.clear();
    return true;
}

bool LineStore::storeQueuedSeries()
{
    if (m_queueFailed)
        return false;
    // The chunk lists of every queued row, encoded as EncodeIds does.
    std::vector<char> ids(m_queuedIds.size() * 8);
    for (size_t i = 0; i < m_queuedIds.size(); ++i)
        putLe64(ids.data() + 8 * i, static_cast<uint64_t>(m_queuedIds[i]));
    const auto bind = [this, &ids](SqlCached& st, size_t first, size_t rows) {
        for (size_t r = 0; r < rows; ++r) {
            const QueuedSeries& s = m_queuedSeries[first + r];
            const char* blob = ids.data() + 8 * s.idsFirst;
            const int bytes = int(8 * s.idsCount);
            const int pos = int(8 * r);
            st.BindInt(pos + 1, s.lineId);
            st.BindInt(pos + 2, s.channelId);
            st.BindInt(pos + 3, m_gen);
            st.BindInt(pos + 4, s.fidStart);
            st.BindInt(pos + 5, s.increment);
            st.BindInt(pos + 6, s.count);
            st.BindBlob(pos + 7, blob, bytes);
            st.BindInt(pos + 8, static_cast<int64_t>(SeriesRowSum(s.lineId, s.channelId, s.fidStart,
                                                                  s.increment, s.count, blob, bytes)));
        }
    };
    if (!queuedStoreGroups(m_journal, queuedSeriesSql(), m_queuedSeries.size(), bind, [](size_t, size_t) {})) {
        m_queueFailed = true;
        return false;
    }
    m_queuedSeries.clear();
    m_queuedIds.clear();
    return true;
}

bool LineStore::storeQueuedLines()
{
    if (m_queueFailed)
        return false;
    std::vector<QByteArray> texts;
    const auto bind = [this, &texts](SqlCached& st, size_t first, size_t rows) {
        // The texts stay alive until the statement has run.
        texts.clear();
        texts.reserve(3 * rows);
        for (size_t r = 0; r < rows; ++r) {
            const LineRow& l = m_queuedLines[first + r];
            texts.push_back(l.type.toUtf8());
            texts.push_back(l.number.toUtf8());
            texts.push_back(l.date.toUtf8());
            // The same UTF-8 bytes are bound and hashed, so that the hash matches the stored
            // texts.
            const QByteArray& type = texts[texts.size() - 3];
            const QByteArray& number = texts[texts.size() - 2];
            const QByteArray& date = texts.back();
            const int pos = int(12 * r);
            st.BindInt(pos + 1, l.id);
            st.BindInt(pos + 2, m_gen);
            st.BindTextUtf8(pos + 3, type.constData(), int(type.size()));
            st.BindTextUtf8(pos + 4, number.constData(), int(number.size()));
            st.BindInt(pos + 5, l.version);
            st.BindInt(pos + 6, l.flight);
            st.BindTextUtf8(pos + 7, date.constData(), int(date.size()));
            st.BindInt(pos + 8, l.selected);
            st.BindInt(pos + 9, l.fidStart);
            st.BindInt(pos + 10, l.master);
            st.BindInt(pos + 11, l.points);
            st.BindInt(pos + 12, static_cast<int64_t>(LineRowSum(l.id, type, number, l.version, l.flight, date,
                                                                 l.selected, l.fidStart, l.master, l.points)));
        }
    };
    if (!queuedStoreGroups(m_journal, queuedLineSql(), m_queuedLines.size(), bind, [](size_t, size_t) {})) {
        m_queueFailed = true;
        return false;
    }
    m_queuedLines.clear();
    return true;
}

// Meant for a chunk that its series no longer names. With a session that began at id 100 and a
// checkpoint at 140, chunk 150 is deleted, while 120 is kept because a rollback needs it.
void LineStore::ReleaseChunk(int64_t id)
{
    // Chunks of the saved file and of the checkpoint stay until a save.
    if (id <= 0 || id < m_genFirst || !HasJournal())
        return;
    SqlCached st(m_journal, "DELETE FROM data WHERE id=?1");
    st.BindInt(1, id);
    if (st.Run())
        m_sessionIds.erase(id);
}

// ---- checkpoints ---------------------------------------------------------------

bool LineStore::BeginCheckpoint()
{
    if (!HasJournal())
        return false;
    // Writes nothing: rows written from now on get generation 1 and chunks an id from m_genFirst
    // on, which is enough to tell them from the checkpoint's state.
    m_gen = 1;
    m_genFirst = m_nextDataId;
    return true;
}

bool LineStore::RollbackCheckpoint(QString& error)
{
    // Only the rows are taken back. m_gen stays 1, so the checkpoint remains open and can be
    // returned to again.
    if (!HasJournal() || m_gen != 1)
        return false;
    // Chunk ids grow: everything written since the checkpoint lies above its first id.
    SqlTransaction txn(m_journal);
    bool ok = txn.IsActive() && m_journal.Exec("DELETE FROM meta WHERE gen=1; DELETE FROM channels WHERE gen=1;"
                                               "DELETE FROM lines WHERE gen=1; DELETE FROM series WHERE gen=1;");
    if (ok) {
        SqlCached st(m_journal, "DELETE FROM data WHERE id>=?1");
        st.BindInt(1, m_genFirst);
        ok = st.Run();
    }
    ok = ok && txn.Commit();
    if (!ok) {
        error = m_journal.LastError();
        return false;
    }
    // The ids are ordered, so those above the checkpoint form the end of the set. Done after the
    // commit, so that a failed rollback leaves the list as it was.
    m_sessionIds.erase(m_sessionIds.lower_bound(m_genFirst), m_sessionIds.end());
    return true;
}

bool LineStore::FoldCheckpoint(QString& error)
{
    if (!HasJournal())
        return false;
    // For each table the checkpoint's rows that have a newer version go first; only then are the
    // newer ones renumbered, since both would share one primary key. The hashes stay valid because
    // they do not cover gen. One transaction keeps the generations from being half merged.
    SqlTransaction txn(m_journal);
    const bool ok =
        txn.IsActive() &&
        m_journal.Exec(
            "DELETE FROM meta WHERE gen=0 AND key IN (SELECT key FROM meta WHERE gen=1);"
            "UPDATE meta SET gen=0 WHERE gen=1;"
            "DELETE FROM channels WHERE gen=0 AND id IN (SELECT id FROM channels WHERE gen=1);"
            "UPDATE channels SET gen=0 WHERE gen=1;"
            "DELETE FROM lines WHERE gen=0 AND id IN (SELECT id FROM lines WHERE gen=1);"
            "UPDATE lines SET gen=0 WHERE gen=1;"
            "DELETE FROM series WHERE gen=0 AND EXISTS (SELECT 1 FROM series AS n WHERE n.gen=1 AND "
            "n.line_id=series.line_id AND n.channel_id=series.channel_id);"
            "UPDATE series SET gen=0 WHERE gen=1;") &&
        txn.Commit();
    if (!ok) {
        error = m_journal.LastError();
        return false;
    }
    m_gen = 0;
    // Chunks written before the checkpoint can be released again, as no rollback needs them now.
    m_genFirst = m_sessionFirst;
    return true;
}

// ---- saving -----------------------------------------------------------------------

bool LineStore::collectSavedRefs(std::vector<int64_t>& refs)
{
    refs.clear();
    if (!HasMain())
        return true;
    SqlStatement st = m_main.Prepare("SELECT chunks FROM series WHERE gen=0");
    if (!st.IsValid())
        return false;
    int rc;
    std::vector<int64_t> ids;
    while ((rc = st.Step()) == SQLITE_ROW) {
        int size = 0;
        const void* p = st.ColumnBlob(0, size);
        // A list that cannot be decoded is passed over: its chunks are then not known as unused
        // and stay in the file.
        if (p && DecodeIds(p, size, ids))
            for (int64_t id : ids)
                if (id > 0)
                    refs.push_back(id);
    }
    if (rc != SQLITE_DONE) {
        m_main.SetError(rc);
        return false;
    }
    return true;
}

bool LineStore::SaveJournal(const Snapshot& snapIn, const std::vector<SeriesRow>& series, QString& error)
{
    if (!HasJournal() || !HasMain()) {
        error = QStringLiteral("nothing to save");
        return false;
    }
    // A copy, so that the caller's snapshot keeps its stamp and counter. The new stamp makes
    // journals of the former saved state recognisable as foreign.
    Snapshot snap = snapIn;
    snap.header.stamp = NewStamp();
    snap.header.nextDataId = m_nextDataId;

    // The chunks the new state needs. Known chunks that are not in this set are what the save
    // removes.
    std::unordered_set<int64_t> current;
    for (const SeriesRow& s : series)
        for (int64_t id : s.chunks)
            if (id > 0)
                current.insert(id);
    std::vector<int64_t> saved;
    if (!collectSavedRefs(saved)) {
        error = m_main.LastError();
        return false;
    }

    if (m_complete) {
        // A complete journal holds the saved file's chunks and its own, so unused ones are looked
        // for among both.
        std::vector<int64_t> garbage;
        for (int64_t id : saved)
            if (!current.count(id))
                garbage.push_back(id);
        for (int64_t id : m_sessionIds)
            if (!current.count(id))
                garbage.push_back(id);
        // With full syncs, because this file is about to become the database itself.
        if (!BeginWrite(true)) {
            error = m_journal.LastError();
            return false;
        }
        // The finished file remembers which saved state it replaces, so that a
        // save cut off before the rename below can still be completed.
        bool ok = WriteSnapshotRows(m_journal, snap, series) && insertMeta(m_journal, "base_stamp", 0, m_mainStamp);
        for (int64_t id : garbage) {
            if (!ok)
                break;
            SqlCached st(m_journal, "DELETE FROM data WHERE id=?1");
            st.BindInt(1, id);
            ok = st.Run();
        }
        ok = ok && m_journal.Exec("COMMIT");
        if (!ok) {
            error = m_journal.LastError();
            AbortWrite();
            return false;
        }
        // The commit was made directly and not through EndWrite, so the flags are cleared by hand.
        // The sync level goes with the connection closed below.
        m_inWrite = false;
        m_syncWrite = false;
        // Leave the exclusive mode so that closing releases every lock cleanly.
        closeJournal();
        endMainRead();
        // Closed before the rename: an open connection would go on reading the replaced file.
        m_main.Close();
        if (!ReplaceFile(m_journalPath, m_mainPath, error)) {
            // The saved file is untouched; carry on with the journal.
            m_main.Open(m_mainPath, SQLITE_OPEN_READWRITE);
            openJournal(SQLITE_OPEN_READWRITE);
            configureJournal(m_journal);
            return false;
        }
        QFile::remove(m_journalPath + QStringLiteral("-journal"));
        if (!m_main.Open(m_mainPath, SQLITE_OPEN_READWRITE)) {
            error = m_main.LastError();
            return false;
        }
    } else {
        if (!m_mainWritable) {
            error = QStringLiteral("the database file is read-only");
            return false;
        }
        // The journal learns which saved state will hold its changes before
        // that state is written: a crash after the commit below then leaves a
        // journal the next open knows to be folded in, not one of a foreign
        // state to be moved aside and reported.
        if (!m_inWrite && BeginWrite()) {
            if (!insertMeta(m_journal, "folded_stamp", 0, snap.header.stamp))
                AbortWrite();
            else
                EndWrite();
        }
        // A read transaction held by a batch would make the BEGIN of the save fail.
        endMainRead();
        // One transaction over rows, copied chunks and deletions: a crash or an error leaves the
        // saved file in its former state.
        SqlTransaction txn(m_main);
        bool ok = txn.IsActive() && WriteSnapshotRows(m_main, snap, series);
        bool damagedChunk = false;
        for (int64_t id : current) {
            if (!ok)
                break;
            // Lower ids are already in the saved file; only the journal's chunks have to be
            // copied.
            if (id >= m_sessionFirst) {
                // A chunk of the journal that fails its checksum stops the
                // save: the saved file stays as it was.
                const int rc = CopyChunkRow(m_journal, m_main, id);
                ok = rc > 0;
                damagedChunk = rc < 0;
            }
        }
        // Chunks the old lists named and the new ones do not. The old lists are gone from the file
        // by now, which is why `saved` was read before.
        for (int64_t id : saved) {
            if (!ok)
                break;
            if (!current.count(id)) {
                SqlCached st(m_main, "DELETE FROM data WHERE id=?1");
                st.BindInt(1, id);
                ok = st.Run();
            }
        }
        ok = ok && txn.Commit();
        if (!ok) {
            error = damagedChunk ? QStringLiteral("a value block of the journal is damaged") : m_main.LastError();
            return false;
        }
        if (g_afterFoldHook)
            g_afterFoldHook();
        // The saved file now holds the changes, so the journal goes last. A crash before this line
        // leaves a journal whose folded_stamp equals the saved stamp, which InspectJournal reports
        // as folded.
        closeJournal();
        RemoveJournalFiles(m_journalPath);
    }
    // The store now stands as after OpenMain: without a journal, and with the ids given out so far
    // counted to the saved file. The next change needs a new journal.
    m_mainStamp = snap.header.stamp;
    m_complete = false;
    m_gen = 0;
    m_sessionFirst = m_genFirst = m_nextDataId;
    m_sessionIds.clear();
    return true;
}

bool CheckFinishedSave(const QString& path, QString& detail)
{
    // The file is about to replace the user's database, so more is checked than at a normal open:
    // SQLite's own structure check, the hash of each row and the presence of each chunk that a
    // list names.
    switch (InspectFile(path, detail)) {
    case FileCheck::Ok:
        break;
    case FileCheck::Journal:
        detail = QStringLiteral("it is a journal of changes, not a finished database");
        return false;
    default:
        return false;
    }
    SqlConnection db;
    if (!db.Open(path, SQLITE_OPEN_READONLY)) {
        detail = db.LastError();
        return false;
    }
    if (!CheckSchema(db, detail))
        return false;
    {
        SqlStatement st = db.Prepare("PRAGMA quick_check(1)");
        const int rc = st.IsValid() ? st.Step() : SQLITE_ERROR;
        if (rc != SQLITE_ROW || st.ColumnText(0) != QLatin1String("ok")) {
            detail = rc == SQLITE_ROW ? st.ColumnText(0) : db.LastError();
            return false;
        }
    }
    // A saved file holds its own state only (generation 0), and every row
    // its checksum.
    struct Table {
        // `values` is the number of hashed columns; the hash stands in the next column and the
        // generation after it. For a line these are columns 0 to 9, 10 and 11. The table data has
        // no generation, so its query supplies 0.
        const char* sql;
        RowKind kind;
        int values;
        const char* what;
    };
    static const Table tables[] = {
        {"SELECT key, value, h, gen FROM meta", RowKind::Meta, 2, "a header value"},
        {"SELECT id, name, unit, style, array_label, format, decimals, protect, show, h, gen FROM channels",
         RowKind::Column, 9, "a column definition"},
        {"SELECT id, type, number, version, flight, date, selected, fid_start, master, points, h, gen FROM lines",
         RowKind::Line, 10, "a line"},
        {"SELECT line_id, channel_id, fid_start, increment, count, chunks, h, gen FROM series", RowKind::Series, 6,
         "a line's list of value blocks"},
        {"SELECT id, v, h, 0 FROM data", RowKind::Data, 2, "a value block"},
    };
    std::unordered_set<int64_t> stored;
    std::vector<int64_t> listed, ids;
    for (const Table& t : tables) {
        SqlStatement st = db.Prepare(t.sql);
        if (!st.IsValid()) {
            detail = db.LastError();
            return false;
        }
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            // A row left at generation 1 shows that the file is not the plain result of a save.
            if (!RowSumMatches(st.Handle(), t.kind, 0, t.values, t.values) || st.ColumnInt(t.values + 1) != 0 ||
                st.ColumnType(t.values + 1) != SQLITE_INTEGER) {
                detail = QStringLiteral("%1 is damaged").arg(QLatin1String(t.what));
                return false;
            }
            if (t.kind == RowKind::Data) {
                stored.insert(st.ColumnInt(0));
            } else if (t.kind == RowKind::Series) {
                int size = 0;
                const void* p = st.ColumnBlob(5, size);
                if (!DecodeIds(p, size, ids)) {
                    detail = QStringLiteral("a line's list of value blocks is damaged");
                    return false;
                }
                // Kept until the tables have been read, because data comes after series in the
                // list.
                for (int64_t id : ids)
                    if (id != 0)
                        listed.push_back(id);
            }
        }
        if (rc != SQLITE_DONE) {
            db.SetError(rc);
            detail = db.LastError();
            return false;
        }
    }
    // Each chunk named by a list must have a row; otherwise a column would lose samples once the
    // old file is gone.
    for (int64_t id : listed) {
        if (!stored.count(id)) {
            detail = QStringLiteral("a value block is missing");
            return false;
        }
    }
    return true;
}

bool LineStore::FinishInterruptedSave(QString& error)
{
    const QString main = m_mainPath;
    // Checked right before it replaces the saved file, not only when it was found.
    if (QString detail; !CheckFinishedSave(m_journalPath, detail)) {
        QString moveError;
        const QString moved = MoveJournalAside(m_journalPath, moveError);
        error = moved.isEmpty()
                    ? QStringLiteral("the finished save is not sound (%1); the database file was left as it was")
                          .arg(detail)
                    : QStringLiteral("the finished save is not sound (%1) and was moved to %2; the database file was "
                                     "left as it was")
                          .arg(detail, moved);
        return false;
    }
    // Connections have to be closed before the rename. m_journalPath outlives CloseAll and is
    // still valid here. When the rename fails the store stays closed, and the caller has to open
    // it again.
    CloseAll();
    if (!ReplaceFile(m_journalPath, main, error))
        return false;
    QFile::remove(m_journalPath + QStringLiteral("-journal"));
    return OpenMain(main, error);
}

// ---- ImageWriter ----------------------------------------------------------------

ImageWriter::~ImageWriter() { Abort(); }

bool ImageWriter::Begin(const QString& finalPath, QString& error)
{
    m_finalPath = QFileInfo(finalPath).absoluteFilePath();
    // The file is built beside its target, since a rename works only within one file system.
    m_tempPath = LineStore::PartPathFor(m_finalPath);
    QFile::remove(m_tempPath);
    // Neither rollback journal nor syncs are needed for a file that is thrown away when it fails;
    // Finish syncs it once through ReplaceFile.
    if (!m_db.Open(m_tempPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) || !CreateSchema(m_db) ||
        !m_db.SetJournalOff() || !m_db.Exec("PRAGMA synchronous=OFF") || !m_db.Exec("BEGIN")) {
        error = m_db.LastError();
        m_db.Close();
        QFile::remove(m_tempPath);
        releasePart(m_tempPath);
        return false;
    }
    m_inTxn = true;
    return true;
}

bool ImageWriter::WriteSnapshot(const Snapshot& snap, const std::vector<SeriesRow>& series)
{
    return WriteSnapshotRows(m_db, snap, series);
}

bool ImageWriter::WriteChunk(int64_t id, const QByteArray& payload, bool text)
{
    // The caller chooses the id, in contrast to LineStore::WriteChunk, so its range is checked
    // here; the same id written twice keeps the later value.
    if (!IsValidId(id))
        return false;
    SqlCached st(m_db, "INSERT OR REPLACE INTO data(id, v, h) VALUES(?1, ?2, zr_rowsum(0, ?1, ?2))");
    if (!st.IsValid())
        return false;
    st.BindInt(1, id);
    if (text)
        st.BindTextUtf8(2, payload.constData(), payload.size());
    else
        st.BindBlob(2, payload.constData(), payload.size());
    return st.Run();
}

bool ImageWriter::CopyChunks(LineStore& from, const std::vector<int64_t>& ids, std::vector<int64_t>& damaged)
{
    for (int64_t id : ids) {
        if (id == 0)
            continue;
        // Each chunk comes from the file that SourceFor names, so the image takes in unsaved
        // changes as well. A damaged chunk is noted by id and the copy goes on; false is returned
        // when a statement fails.
        const int rc = IsValidId(id) ? CopyChunkRow(from.SourceFor(id), m_db, id) : -1;
        if (rc == 0)
            return false;
        if (rc < 0)
            damaged.push_back(id);
    }
    return true;
}

bool ImageWriter::Finish(QString& error)
{
    if (!m_inTxn) {
        error = QStringLiteral("nothing written");
        return false;
    }
    // Cleared before the commit, so that Abort does not send a ROLLBACK after a failed one.
    m_inTxn = false;
    if (!m_db.Exec("COMMIT")) {
        error = m_db.LastError();
        Abort();
        return false;
    }
    m_db.Close();
    const bool ok = ReplaceFile(m_tempPath, m_finalPath, error);
    if (!ok)
        QFile::remove(m_tempPath);
    releasePart(m_tempPath);
    return ok;
}

void ImageWriter::Abort()
{
    // Can be called at any point and more than once, also by the destructor after Finish: the
    // connection is closed then, so the finished file is not deleted.
    if (m_inTxn)
        m_db.Exec("ROLLBACK");
    m_inTxn = false;
    if (m_db.IsOpen()) {
        m_db.Close();
        QFile::remove(m_tempPath);
    }
    releasePart(m_tempPath);
}

} // namespace zrdb
