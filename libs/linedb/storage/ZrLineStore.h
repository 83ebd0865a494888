#pragma once
// Storage of a line database in SQLite files.
//
// The saved file ("x.zdb") and the journal of unsaved changes beside it
// ("x.zd~") share one schema:
//   meta(key, gen, value, h)                      header values and the line and column order
//   channels(id, gen, name, unit, style, ..., h)  one row per column
//   lines(id, gen, type, number, ..., h)          one row per line
//   series(line_id, channel_id, gen, fid_start, increment, count, chunks, h)
//                                                 one row per (line, column)
//   data(id INTEGER PRIMARY KEY, v, h)            value chunks
// Values of a (line, column) are cut into chunks of kChunkValues samples; each
// chunk is one row of `data` (little-endian doubles, or the texts joined by
// line feeds with '\' escapes) and `series.chunks` lists the chunk ids in
// order, 0 standing for a chunk of missing values. A chunk row may hold fewer
// samples than its slot: the rest read as missing. Pages are 64 KiB, so a
// chunk fits one page and reading a column is one range scan.
//
// Integrity. `h` is a checksum of the row's key and stored values (see
// ZrChecksum.h), checked whenever a row is read. Nothing read from a file is
// trusted before it is checked: ids lie in [1, kMaxId) (chunk ids also below
// the next free id), a series lists exactly the chunks its count needs, the
// order lists name each line and column of the tables once. What fails a
// check is reported, never passed on:
//   - a damaged header value, column or line row, or an order list that does
//     not match the tables: Snapshot::problems (the order is rebuilt from the
//     tables, listed ids first in their order, then the others by id; a
//     damaged column or line row is left out);
//   - a damaged series row: SeriesRow::damaged (no chunks, count 0);
//   - a damaged or missing chunk: its index is listed by ReadNumeric /
//     ReadText and its samples read as missing.
// `lines.points` only stands for a line without columns: a line's length is
// that of its longest column. Starts are clamped to [INT32_MIN/2, INT32_MAX/2]
// so that differences of two starts fit an int.
// The format version is 2; files of format 1 (no checksums) are refused.
//
// The saved file holds generation 0 only. The journal overlays it row by row:
// generation 0 are the changes made before the current checkpoint,
// generation 1 those made after it. Chunks are never rewritten in place: a
// changed chunk gets a new id, so the saved file and the checkpoint stay
// intact until a save folds the journal in. Ids only grow, so the chunks
// written since the checkpoint are those from its first id on.
//
// A journal is "complete" when it started as a copy of a small saved file: a
// save then finishes the journal in place and renames it over the saved file
// instead of copying its chunks.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "libs/linedb/storage/ZrSqlite.h"

namespace zrdb {

inline constexpr int kChunkValues = 8000;
inline constexpr int kSchemaVersion = 2;
// Ids of lines, columns and chunks lie in [1, kMaxId): far below the end of
// int64 so that counting on from any valid id cannot overflow.
inline constexpr int64_t kMaxId = int64_t(1) << 62;
inline bool IsValidId(int64_t id) { return id > 0 && id < kMaxId; }
// A counter of next ids: kMaxId once every id was handed out.
inline bool IsValidCounter(int64_t next) { return next > 0 && next <= kMaxId; }
// Hands out `counter` and advances it; false (nothing changed) when the ids
// are used up.
inline bool TakeId(int64_t& counter, int64_t& id)
{
    int64_t next = 0;
    if (!IsValidId(counter) || __builtin_add_overflow(counter, 1, &next))
        return false;
    id = counter;
    counter = next;
    return true;
}
// Files up to this size get SQLite's quick_check when opened. It reads every
// page: measured 20 ms for 32 MiB and 30 ms for 64 MiB from the page cache;
// 32 MiB keeps it under 100 ms when the pages must come from the disk too.
qint64 QuickCheckLimit();
void SetQuickCheckLimit(qint64 bytes);
inline constexpr const char* kAppTag = "ZoralLineDB";
// A saved file up to this size is copied whole when a journal starts (64 MiB
// unless changed, which tests do to exercise both kinds of journal).
qint64 CompleteJournalLimit();
void SetCompleteJournalLimit(qint64 bytes);
// Tests only: called by a save between writing the saved file and removing
// the journal it folded in (where a crash leaves both behind).
void SetAfterFoldHook(std::function<void()> hook);
// Writable by us: the file system allows it and the owner's write bit is set
// (a file marked read-only stays read-only even for an administrator).
bool IsWritableFile(const QString& path);
// Largest number of samples a (line, column) may hold.
inline constexpr int kMaxPoints = 1 << 30;

// Database-wide definition of a column.
struct ColumnDef {
    int64_t id = 0;
    QString name;
    QString unit;
    QString arrayLabel;
    int style = 0;
    int format = 0;
    int decimals = 2;
    int protect = 0;
    int show = 1;
    bool dirty = false;
};

struct LineRow {
    int64_t id = 0;
    QString type;
    QString number;
    QString date;
    int version = 0;
    int flight = 0;
    int selected = 0;
    int fidStart = 0;
    int64_t master = 0;
    int points = 0;
};

struct SeriesRow {
    int64_t lineId = 0;
    int64_t channelId = 0;
    int fidStart = 0;
    int increment = 1;
    int count = 0;
    std::vector<int64_t> chunks;
    // The stored row failed its checks: count and chunks are empty, and the
    // column of this line reads as damaged.
    bool damaged = false;
    QString problem;
};

struct HeaderRow {
    int curLine = -1;
    int64_t xId = 0;
    int64_t yId = 0;
    int64_t zId = 0;
    QString projName;
    QString projParam;
    QString createTime;
    QString modifyTime;
    int64_t nextLineId = 1;
    int64_t nextChannelId = 1;
    int64_t nextDataId = 1;
    std::vector<int64_t> lineOrder;
    std::vector<int64_t> channelOrder;
    QString stamp;
};

// The whole metadata of a database state.
struct Snapshot {
    HeaderRow header;
    std::map<int64_t, ColumnDef> columns;
    std::map<int64_t, LineRow> lines;
    // What failed a check while reading (English details), empty when sound.
    std::vector<QString> problems;
};

// ---- chunk codec -----------------------------------------------------------
int ChunkCount(int count);
// True when every value of the range is missing (the chunk needs no row).
bool NumericChunkIsNull(const double* values, int n);
bool TextChunkIsNull(const QString* texts, int n);
QByteArray EncodeNumericChunk(const double* values, int n);
QByteArray EncodeTextChunk(const QString* texts, int n);
// Fill `out[0..n)`; samples past the stored ones are missing values.
bool DecodeNumericChunk(const void* data, int size, double* out, int n);
bool DecodeTextChunk(const QByteArray& utf8, QString* out, int n);
QByteArray EncodeIds(const std::vector<int64_t>& ids);
bool DecodeIds(const void* data, int size, std::vector<int64_t>& ids);

// ---- file checks -------------------------------------------------------------
enum class FileCheck { Ok, Missing, NotDatabase, Damaged, Newer, Older, Journal };
// Checks a saved file without changing it: the SQLite header, the size against
// the page count (a cut file), the tables, the program tag and the schema version.
FileCheck InspectFile(const QString& path, QString& detail);

class LineStore {
public:
    LineStore();
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // ---- the saved file ------------------------------------------------
    // Opens a checked file; read-only when it or its folder is not writable.
    bool OpenMain(const QString& path, QString& error);
    bool HasMain() const { return m_main.IsOpen(); }
    bool MainWritable() const { return m_mainWritable; }
    QString MainPath() const { return m_mainPath; }
    QString MainStamp() const { return m_mainStamp; }
    void CloseAll();

    // ---- the journal -----------------------------------------------------
    bool HasJournal() const { return m_journal.IsOpen(); }
    bool JournalComplete() const { return m_complete; }
    QString JournalPath() const { return m_journalPath; }
    // What lies at a journal's path. `mainStamp` null accepts any saved state.
    enum class Leftover {
        None,          // nothing there
        Held,          // a journal a live database holds
        Usable,        // a journal of ours that can be restored
        FinishedSave,  // a save finished in the journal but cut off before the rename
        OtherState,    // ours, but of another saved state: it cannot be restored
        Folded,        // a journal a save has already written into the saved file
        Unusable,      // empty, cut short, damaged, ours but inconsistent, or not ours
    };
    // `why`, when given, receives what makes an Unusable one unusable. A
    // finished save counts only when it is a sound database of ours
    // (CheckFinishedSave); a journal only when its schema and format are ours.
    static Leftover InspectJournal(const QString& journalPath, const QString& mainStamp, QString* why = nullptr);
    // Moves a leftover that cannot be used (and its "-journal") aside to
    // "<journal>.broken-<time>"; returns where it went, "" when it could not be moved.
    static QString MoveJournalAside(const QString& journalPath, QString& error);
    // Removes what our own writers leave when killed: "<file>.<8 hex>.part"
    // and its "-journal" for the saved file and its journal. A part a live
    // writer still holds stays.
    static void RemoveLeftoverParts(const QString& mainPath);
    // The temporary name a file is written under before it is renamed to `finalPath`.
    static QString PartPathFor(const QString& finalPath);
    // Where StartJournal moved a leftover in its way (cleared by taking it).
    QString TakeMovedAside();
    // 1 a journal left behind for this saved file, 2 a save of it that was
    // finished but cut off before replacing the file, 0 none (or one of
    // another saved state, or one that cannot be restored), -1 one held by a
    // live database. A null `mainStamp` accepts a journal of any saved state.
    static int ProbeJournal(const QString& journalPath, const QString& mainStamp);
    // The stamp of a saved file ("" when unreadable), read without changing it.
    static QString ReadStamp(const QString& path);
    // Compacts a saved file that no database holds open.
    static bool Vacuum(const QString& path, QString& error);
    // Attaches the journal left behind by an unclean close.
    bool AttachLeftoverJournal(QString& error);
    // Completes a save that ProbeJournal found cut off (2): the finished
    // journal replaces the saved file, which is opened again.
    bool FinishInterruptedSave(QString& error);
    // Starts a fresh journal beside the saved file. It is built under a
    // temporary name and renamed into place only when complete, so a crash
    // never leaves half a journal. A leftover journal of the current saved
    // state is replaced (its owner chose not to restore it); any other
    // leftover is moved aside (see TakeMovedAside); one held by a live
    // database refuses.
    bool StartJournal(QString& error);
    // Starts a journal of changes in the user's temporary folder, for a
    // database that cannot have one beside its file (none yet, read-only, or
    // the journal there failed): it carries checkpoints, is never offered for
    // restore and is removed with the store. Works without a saved file too.
    bool StartScratchJournal(QString& error);
    bool JournalIsScratch() const { return m_scratch && HasJournal(); }
    // Takes over a scratch journal again after the saved file moved.
    bool AdoptScratchJournal(const QString& path, QString& error);
    // Closes the journal and deletes its files.
    void DropJournal();
    static void RemoveJournalFiles(const QString& journalPath);

    // ---- effective metadata (saved file overlaid by the journal) ---------------
    bool ReadSnapshot(Snapshot& snap, QString& error);
    bool ReadSeries(int64_t lineId, std::map<int64_t, SeriesRow>& out, QString& error);

    // ---- samples -------------------------------------------------------------
    // `out` holds `count` values; `ReadText` expects them empty. Chunks that
    // are damaged or missing read as missing values and their indices go to
    // `damaged`. False (with `error`) when the file could not be read at all;
    // `out` then holds missing values only.
    bool ReadNumeric(const std::vector<int64_t>& chunks, int count, double* out, std::vector<int>& damaged,
                     QString& error);
    bool ReadText(const std::vector<int64_t>& chunks, int count, QString* out, std::vector<int>& damaged,
                  QString& error);
    // Hands every stored chunk of the list (0 entries skipped) to `sink` with
    // its index in the list once its checksum holds; a chunk that fails, is
    // missing or that the sink refuses goes to `damaged`. For readers that
    // keep only what the chunks hold.
    bool ReadChunks(const std::vector<int64_t>& chunks,
                    const std::function<bool(int chunk, const void* data, int size, bool isText)>& sink,
                    std::vector<int>& damaged, QString& error)
    {
        return readChunkRuns(chunks, sink, damaged, error);
    }
    // SQLite's quick_check of the saved file; false with its first complaint.
    bool QuickCheck(QString& detail);
    // Problems OpenMain found in the file's id counters (English details).
    const std::vector<QString>& OpenProblems() const { return m_openProblems; }

    // ---- read batches ------------------------------------------------------------
    // Between BeginReadBatch and the matching EndReadBatch (calls nest), reads
    // of the saved file share one read transaction: each read otherwise takes
    // and drops the file's lock, which costs more than reading a short column.
    // Anything that writes the saved file ends the transaction first; the
    // next read in the batch opens another.
    void BeginReadBatch() { ++m_readBatches; }
    void EndReadBatch();
    bool InReadBatch() const { return m_readBatches > 0; }

    // ---- writing the journal (between BeginWrite and EndWrite) -------------------
    // sync: the commit makes the journal durable on disk too (every commit
    // survives a crash of the program anyway).
    bool BeginWrite(bool sync = false);
    bool EndWrite();
    void AbortWrite();
    bool InWrite() const { return m_inWrite; }
    // Columns of many chunks written one after another in one long
    // transaction pass through the page cache once: a large cache only costs
    // the first touch of its memory, page after page. While on, the journal
    // keeps a small cache.
    void StreamWrites(bool on);
    bool WriteHeader(const HeaderRow& header);
    bool WriteColumn(const ColumnDef& column);
    bool WriteLine(const LineRow& line);
    bool WriteSeries(const SeriesRow& series);
    // Stores a chunk and returns its new id (0 when the write failed). Text
    // chunks are kept as SQL text, numeric ones as blobs.
    int64_t WriteChunk(const void* data, int size, bool text);
    // Forgets a chunk that the current state no longer uses: deleted at once
    // when nothing older can refer to it.
    void ReleaseChunk(int64_t id);
    // Queued writes, for many rows in one write: the rows are stored in
    // groups by multi-row statements, each table's rows in the order they
    // were queued, at the latest by FlushQueued or EndWrite (AbortWrite drops
    // them). QueueChunk hands out the chunk's id at once (0 when no id is
    // left or storing an earlier group failed); its payload is not copied and
    // must stay valid until the transaction ends, except with the overload
    // that takes the payload over. Stored rows are the same as those of
    // WriteChunk / WriteSeries.
    int64_t QueueChunk(const void* data, int size, bool text);
    int64_t QueueChunk(QByteArray payload, bool text);
    bool QueueSeries(const SeriesRow& series);
    bool QueueSeries(int64_t lineId, int64_t channelId, int fidStart, int increment, int count,
                     const std::vector<int64_t>& chunks);
    bool QueueLine(const LineRow& line);
    bool FlushQueued();
    int64_t NextDataId() const { return m_nextDataId; }
    void SetNextDataId(int64_t id) { m_nextDataId = id; }

    // ---- checkpoints ------------------------------------------------------
    int Generation() const { return m_gen; }
    // Later writes go to generation 1.
    bool BeginCheckpoint();
    // Drops every change written since BeginCheckpoint.
    bool RollbackCheckpoint(QString& error);
    // Keeps them: generation 1 becomes generation 0.
    bool FoldCheckpoint(QString& error);

    // ---- saving -----------------------------------------------------------
    // Folds the journal into the saved file in one transaction (or finishes a
    // complete journal and renames it over the saved file) and removes it.
    // `snap` is the full current state with `series` for every line.
    bool SaveJournal(const Snapshot& snap, const std::vector<SeriesRow>& series, QString& error);

    // Copies the saved file (not the journal) to `path`, under a new stamp.
    bool CopySavedFileTo(const QString& path, QString& error);

    QString LastError() const { return m_error; }
    SqlConnection& Main() { return m_main; }

    // The connection holding a stored chunk.
    SqlConnection& SourceFor(int64_t id);

private:
    // Hands every stored chunk to `sink` once its checksum holds; a chunk
    // that fails (or whose sink refuses it) goes to `damaged`.
    bool readChunkRuns(const std::vector<int64_t>& chunks,
                       const std::function<bool(int chunk, const void* data, int size, bool isText)>& sink,
                       std::vector<int>& damaged, QString& error);
    // Reads the stored chunks' rows with `sql` (its ?1 and ?2 are the first
    // and last id of each run of consecutive ids on one connection; its first
    // column is the id), each row once: `take` answers whether the chunk was
    // whole. Chunks without a sound row go to `damaged`.
    bool forEachStoredChunk(const std::vector<int64_t>& chunks, const char* sql, std::vector<int>& damaged,
                            QString& error,
                            const std::function<bool(int chunk, SqlCached& row, SqlConnection& src)>& take);
    // ReadNumeric's way for the runs of stored chunks: each chunk's bytes go
    // from SQLite's pages straight into `out` and are checked there.
    bool readNumericRuns(const std::vector<int64_t>& chunks, int count, double* out, std::vector<int>& damaged,
                         QString& error);
    bool validChunkId(int64_t id) const { return IsValidId(id) && id < m_nextDataId; }
    bool readMetaInto(SqlConnection& db, Snapshot& snap, std::set<QString>& keys, std::set<QString>& damagedKeys);
    bool collectSavedRefs(std::vector<int64_t>& refs);
    void setError(const QString& text);
    void endSync();
    bool openJournal(int flags);
    void closeJournal();
    // Opens the batch's read transaction on `src` when it is the saved file
    // and none is open; ends it (endMainRead) before the saved file changes.
    void holdMainRead(SqlConnection& src);
    void endMainRead();
    bool claimJournal();
    bool writeJournalHead(SqlConnection& db, bool complete, const char* kind);

    SqlConnection m_main;
    QString m_mainPath;
    QString m_mainStamp;
    bool m_mainWritable = false;
    int m_readBatches = 0;
    bool m_mainReading = false; // the batch's read transaction is open

    SqlConnection m_journal;
    QString m_journalPath;
    int m_journalFd = -1;
    int64_t m_unsyncedBytes = 0;
    bool m_complete = false;
    bool m_scratch = false;
    QString m_movedAside;
    bool m_inWrite = false;
    bool m_streaming = false;
    bool m_syncWrite = false;
    int m_gen = 0;
    int64_t m_sessionFirst = 1;
    int64_t m_genFirst = 1;
    int64_t m_nextDataId = 1;
    // Chunks this journal holds beyond the saved file's (ids from m_sessionFirst on).
    std::set<int64_t> m_sessionIds;
    void noteSessionId(int64_t id) { m_sessionIds.insert(m_sessionIds.end(), id); }

    // Rows queued for multi-row statements (see QueueChunk).
    struct QueuedChunk {
        int64_t id;
        const void* data;
        int size;
        bool text;
        int owned; // index into m_queuedPayloads, or -1
    };
    struct QueuedSeries {
        int64_t lineId;
        int64_t channelId;
        int fidStart;
        int increment;
        int count;
        size_t idsFirst; // into m_queuedIds
        size_t idsCount;
    };
    bool storeQueuedChunks();
    bool storeQueuedSeries();
    bool storeQueuedLines();
    void dropQueued();
    std::vector<QueuedChunk> m_queuedChunks;
    std::vector<QByteArray> m_queuedPayloads;
    std::vector<QueuedSeries> m_queuedSeries;
    std::vector<int64_t> m_queuedIds;
    std::vector<LineRow> m_queuedLines;
    bool m_queueFailed = false;

    QString m_error;
    std::vector<QString> m_openProblems;
};

// Writes a new database file from scratch: into a temporary file beside the
// target, renamed over it when finished. Chunk ids are given by the caller's
// counter or copied from a source store.
class ImageWriter {
public:
    ImageWriter() = default;
    ~ImageWriter();
    bool Begin(const QString& finalPath, QString& error);
    SqlConnection& Db() { return m_db; }
    bool WriteSnapshot(const Snapshot& snap, const std::vector<SeriesRow>& series);
    // Stores a chunk under the given id.
    bool WriteChunk(int64_t id, const QByteArray& payload, bool text);
    // Copies stored chunks from a store; a chunk that fails its checksum (or
    // is missing) is not copied and its id goes to `damaged`.
    bool CopyChunks(LineStore& from, const std::vector<int64_t>& ids, std::vector<int64_t>& damaged);
    bool Finish(QString& error);
    void Abort();

private:
    SqlConnection m_db;
    QString m_finalPath;
    QString m_tempPath;
    bool m_inTxn = false;
};

// Creates the tables in an empty database (page size first).
bool CreateSchema(SqlConnection& db);
// True when `db` holds exactly the tables CreateSchema makes: no other table
// or index, no trigger, no view, each definition the same in meaning (blanks,
// comments, case and quotes of plain names aside). Otherwise `detail` names
// the first difference.
bool CheckSchema(SqlConnection& db, QString& detail);
// True when the file at `path` is a save finished in a journal that may
// replace the saved file: a whole database of ours in this format (schema,
// SQLite's quick check, generation 0 only, every row's checksum, every listed
// value block present). Otherwise `detail` says what is wrong.
bool CheckFinishedSave(const QString& path, QString& detail);
// Replaces every metadata row of `db` by the state `snap` (generation 0).
bool WriteSnapshotRows(SqlConnection& db, const Snapshot& snap, const std::vector<SeriesRow>& series);
// Copies one chunk row between connections, keeping id, type and checksum:
// 1 copied, -1 missing or damaged in `from` (nothing written), 0 write failed.
int CopyChunkRow(SqlConnection& from, SqlConnection& to, int64_t id);
// Durable rename of `from` over `to` (fsync of file and folder).
bool ReplaceFile(const QString& from, const QString& to, QString& error);
QString NewStamp();

} // namespace zrdb
