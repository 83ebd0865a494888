#pragma once
// The line/channel database: an ordered list of lines, each holding one
// channel per database column, with the database's current line, current
// X/Y/Z columns, master sample, coordinate system, times, settings store and
// the progress state shared by a worker thread and a progress dialog.
//
// Files. A database is saved in one ".zdb" file. Opening reads only the head,
// the columns and the lines; the samples of a (line, column) are read when
// they are first used. Unsaved changes go to a journal beside the file (its
// name ends in '~' instead of the last character) before they count as done:
//   - every changing call except the cell writers below has reached the
//     journal when it returns (inside a bulk change, when the bulk ends: see
//     BeginBulkChange);
//   - cell writers (SetValue, SetData, AddPoint, AddRow and the like) reach it
//     at once when nothing was written in the last 50 ms, else within 50 ms,
//     and at once with ReplaceChannelBlockData, SaveTempIndex, any other
//     changing call, or a save.
// A crash of the program therefore loses at most the cell writes of its last
// 50 ms. SaveFile folds the journal into the file in one transaction and
// removes it; deleting the object without saving removes it too. A journal
// found after an unclean close is offered by IsExistTempIndex, restored by
// LoadTempIndex or removed by DeleteTempDir. A database that is not bound to
// a file, or whose file is read-only, keeps its changes in memory only (until
// a checkpoint: see SetCheckpoint). A leftover in the journal's place that
// cannot be restored (damaged, cut short, of another saved state, or another
// program's file) is moved aside to "<journal>.broken-<time>", never deleted,
// and reported by TakeJournalNotice; leftover temporary files of saves cut
// off by a crash are removed when the file is opened.
//
// Threads. Every call takes the database's lock, so a worker thread may write
// while the user-interface thread reads between progress steps. Progress,
// cancel and finished flags are lock-free.
//
// Errors. Calls that can fail return false (or -1 / nullptr) and leave a text
// for GetLastError(); bad indices are refused without harm.
//
// Damage. Everything read from a file is checked (checksums, ids, counts,
// order lists; see storage/ZrLineStore.h). A file whose head cannot be read,
// or is not ours, is refused by ReadFile. Damage found in the rest, at open
// or later when a line's columns or a column's values are first read, never
// stops the reading:
//   - a damaged value chunk, series row or line/column record reads as
//     missing values (or is left out) and a damaged order list is rebuilt;
//   - the database becomes read-only and damaged (IsReadOnly, IsDamaged), with
//     a message naming the line and the column (GetLastError, GetDamageReport);
//   - the damage notifier (SetDamageNotifier) is called once per database;
//   - SaveFile refuses to write over the damaged file; SaveAsFile to another
//     path writes everything that could be read, edits included, and binds
//     the database to the new, sound file.
// Edits made before or after the damage was found stay in the journal and in
// memory until they are saved elsewhere. Files up to QuickCheckLimit() bytes
// also get SQLite's page check when opened.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "libs/linedb/ZrRecords.h"

class CXMLSetting;
class ZrChannel;
class ZrLine;

namespace zrdb {
struct ColumnDef;
struct HeaderRow;
struct SeriesRow;
struct Snapshot;
class LineStore;
}

class ZrDataBase {
public:
    ZrDataBase();
    // Does not save; removes the journal of unsaved changes.
    ~ZrDataBase();
    ZrDataBase(const ZrDataBase&) = delete;
    ZrDataBase& operator=(const ZrDataBase&) = delete;

    // ==== files ===============================================================
    // Opens a database file. False (and GetLastError) for a missing file, a file
    // that is not a line database, one written by a newer program, or a damaged
    // one; the object is then empty and nothing on disk has changed. A file
    // that cannot be written opens read-only: saving it fails.
    bool ReadFile(const QString& path);
    // Saves to the bound path; creates the file when it does not exist yet.
    // Saving also ends a running checkpoint (the saved state is the new base).
    bool SaveFile();
    // Writes the current state to `path` and binds the database to it; the old
    // file stays as it was last saved.
    bool SaveAsFile(const QString& path);
    // Writes a new database of the given lines and columns (all of either when
    // a list is empty). Null mode: 0 keep every point, 1 drop the missing points
    // at both ends of each line, 2 drop every missing point. A point is missing
    // when the mask column (a column index) is missing there, or, without a mask
    // column (-1), when every written column is missing there. Sets progress in
    // percent (0..100) and stops, writing nothing, when ProgressCancel() is set.
    bool SaveSubFile(const QString& path, const std::vector<int>& lines, const std::vector<int>& channels,
                     int maskChannel, int nullMode);
    // 0 not a database this program reads, 2 in use by another program or
    // already open in this one, 3 read-only, 1 fine.
    static int ReadValityFile(const QString& path);
    // Opens a database together with the journal an unclean close left beside
    // it. False when there is no such journal (the caller then reads the file)
    // or it cannot be used. The restored changes count as unsaved.
    bool LoadTempIndex(const QString& path);
    // Makes the journal durable on disk (the periodic flush). Neither this nor
    // ReplaceChannelBlockData moves the saved state: IsModified and ResumeDB
    // are unaffected.
    void SaveTempIndex();
    // Writes every pending cell write to the journal.
    void ReplaceChannelBlockData();
    // True when a journal left by an unclean close exists for `path`; `folder`
    // receives the path to hand to DeleteTempDir. False for a journal held by
    // a live database, for one of another saved state, for one that cannot be
    // restored (damaged or cut short) and for paths that are no database.
    bool IsExistTempIndex(const QString& path);
    bool IsExistTempIndex(const QString& path, QString& folder);
    // Removes a journal left behind (as given by IsExistTempIndex, or the
    // database path). Only our own journals are removed.
    bool DeleteTempDir(const QString& folder);

    // Returns the database to its state when SetCheckpoint was last called
    // (the start of the current tool run); without a checkpoint, to its last
    // saved state. Earlier unsaved edits survive a cancelled tool this way.
    void ResumeDB();
    // Marks the start of a tool run for ResumeDB. Works on every database: one
    // without a journal beside its file (not saved yet, read-only, or whose
    // journal failed) carries the checkpoint in a journal in the user's
    // temporary folder from then on. Should that journal fail, HasCheckpoint
    // stays false and ResumeDB changes nothing until ClearCheckpoint or a save.
    void SetCheckpoint();
    // Ends the tool run: its changes stay as ordinary unsaved changes.
    void ClearCheckpoint();
    bool HasCheckpoint() const;
    // Bulk change, for work that makes many lines or columns in one go:
    // between BeginBulkChange and the matching EndBulkChange (calls nest)
    // changing calls collect in memory and reach the journal together, in one
    // write, at the outermost EndBulkChange. Each AddLine would otherwise
    // write the whole line order, so that n new lines cost n^2. A crash in
    // between loses the bulk's changes only (a tool run drops them anyway).
    // Values written whole (SetChannelData) stay in memory meanwhile.
    void BeginBulkChange();
    // False when the bulk was a write-through one that failed (see below).
    bool EndBulkChange();
    bool InBulkChange() const;
    // A bulk change of a tool run (after SetCheckpoint) that writes columns
    // whole: a numeric column written whole (SetChannelData) goes into the
    // journal at once, inside the bulk's one transaction, instead of waiting
    // in memory for the end (a column of millions of values is never held
    // twice). As with any bulk, nothing of it counts as written before the
    // outermost EndBulkChange. Should that write, or the end, fail, the
    // database returns to the checkpoint (as ResumeDB) with the reason for
    // GetLastError, and the call and the end answer false: the tool must stop.
    // Without a checkpoint ResumeDB can return to (or inside another bulk) it
    // is a plain BeginBulkChange.
    void BeginWriteThroughBulk();

    // Read batch, for work that reads many columns in a row: between
    // BeginReadBatch and the matching EndReadBatch (calls nest) the reads of
    // the saved file share one read transaction instead of each taking and
    // dropping the file's lock. Other threads' calls go on meanwhile; a save
    // ends the transaction and the batch's next read opens another.
    void BeginReadBatch();
    void EndReadBatch();

    bool IsModified() const;

    // Changes with every change of the data, columns, lines or line
    // selection, and on every open, undo and close; a number never given to
    // two states of any database of the process.
    std::uint64_t DataStamp() const;
    // Data a reader derived from the database (a column read whole, say), kept
    // with it while DataStamp() stays `stamp`: dropped at the next change and
    // with the database. One at a time; keeping another replaces it.
    struct Derived {
        virtual ~Derived() = default;
    };
    void KeepDerived(std::uint64_t stamp, std::shared_ptr<const Derived> data);
    // What was kept for `stamp`, null when nothing was or the data changed since.
    std::shared_ptr<const Derived> KeptDerived(std::uint64_t stamp) const;
    // Writes a copy to `path`: the last saved state when `savedStateOnly`, else
    // the current state. This database stays bound to its own file, unchanged.
    bool CopyDB(const QString& path, bool savedStateOnly);
    // Moves the database file (and its journal) to `newPath` and binds to it.
    // The settings file is moved by the caller; the store follows on next use.
    bool ReName(const QString& newPath);
    // Compacts the database file (its own, or the one at `path`).
    bool ClearUp();
    bool ClearUp(const QString& path);

    void SetDbPath(const QString& path);
    QString GetDbPath() const;
    // File name with its extension.
    QString GetDbName() const;
    // Folder with its closing '/'.
    QString GetDbDir() const;
    // Stamps the creation time (now).
    void SetCreateDateTime();
    // "yyyy-MM-dd HH:mm:ss", local time; "" when unset.
    QString GetCreateDateTime() const;
    // Time of the last save.
    QString GetLastDateTime() const;
    // True while the database holds no data: no line, or one line without points.
    bool IsEmptyDb() const;
    // Gives a database without lines one empty placeholder line ("Line" "0").
    void AddDefaultDB();
    // The database's settings store (its path with ".xml"); never null.
    CXMLSetting* GetXmlDBSetting();

    QString GetLastError() const;
    // A message for the user about the journal (a leftover that could not be
    // used was moved aside, and where to), produced by opening the file or by
    // the first change; "" when there is none. Taking it clears it.
    QString TakeJournalNotice();
    // Read-only: the file cannot be written, or it was found damaged.
    bool IsReadOnly() const;
    // True once damage was found in the bound file (see the top of this file).
    bool IsDamaged() const;
    // One line per damage found, in the current language; "" when none.
    QString GetDamageReport() const;
    // Called once per database when damage is first found in its file, with
    // the file's path and the message. It runs on the thread that read the
    // data, while the database is locked: it must not wait for another thread
    // that uses the database (post the message to the user interface instead).
    using DamageNotifier = std::function<void(const QString& path, const QString& message)>;
    static void SetDamageNotifier(DamageNotifier notifier);

    // ==== lines ===============================================================
    int GetLineCount() const;
    ZrLine* GetLine(int index);
    ZrLine* GetCurLine();
    int GetIndex() const;
    // An index past the last line makes the last line current; a negative one
    // (or an empty database) leaves no current line.
    void SetIndex(int index);
    // Display order: type in list order, then number in natural order, then
    // version, then the line's position.
    void ReSortLine();
    int GetSortLineIndex(int position) const;
    // The line's record; an empty record for a bad index.
    LineIndex GetLineIndex(int index) const;
    // Replaces the line's record (type, number, version, selection, task number,
    // date and fiducial start).
    bool SetLineIndex(int index, const LineIndex& record);
    QString GetLineFullName(int index) const;
    void SetLineFullName(int index, const QString& type, const QString& number);
    QString GetLineStyle(int index) const;
    // Rewrites a type name (or letter) to its letter; false for an unknown type.
    static bool GetLineTypeABFull(QString& type);
    // True for a type name or letter, or a type some line of this database
    // carries; rewritten to the stored form.
    bool TestLineType(QString& token) const;
    // First line whose type equals `type` ignoring case and whose number equals
    // `number` exactly; -1 when none.
    int ExistLineName(const QString& type, const QString& number) const;
    bool GetLineSelect(int index) const;
    void SelectLine(int index, bool select);
    void SelectedAll(bool select);
    void SelectedReverse();
    // Selects exactly the lines with that task number; the others are unselected.
    void SelectLineByFlightNo(int flightNo);
    // True when a column is protected ("Delete All Columns" is then refused).
    bool IsExistProtectLine() const;
    // Appends a line with every column and `points` missing rows; the texts are
    // type and number. Returns its index, -1 on failure.
    int AddLine(int points, const QString& type, const QString& number);
    // Appends one line per piece, behind all lines, each made of the points of
    // line `source` its runs list (in that order), in every column: a column
    // of the new line is gathered from the same column of the source, values
    // and texts unchanged; slots a source column does not reach are missing
    // values (empty texts). Each new line is what AddLine(points, "", "")
    // makes; `made` receives their indices in piece order. The lines are
    // made first, then filled column by column, line by line: after line p
    // got column k, `step(p, k)` (when given) is called, and false stops the
    // filling (the lines made so far stay, the rest of their columns
    // missing). Returns 1 when done, 0 when stopped by `step`, -1 when a
    // piece is refused (a run with a negative index or count, or more points
    // than a line may hold; GetLastError says why): the lines made before it
    // stay, without values. One change: one write to the journal at the end.
    int AddLinesOfPoints(int source, const std::vector<std::span<const LinePointRun>>& pieces, std::vector<int>& made,
                         const std::function<bool(int piece, int column)>& step = {});
    // Appends a line from a record; false when a line with the same type,
    // number and version exists.
    bool AddLine(const CreateLineInfo& info);
    // Applies type, number, date, task number, version and selection to the current line.
    void EditLine(const CreateLineInfo& info);
    // Apply type (when not empty), task number and date to all / the selected lines.
    void EditLineAll(const CreateLineInfo& info);
    void EditLineSel(const CreateLineInfo& info);
    // Removes a line (the flag is unused). The current line keeps its line when
    // it survives; when it was the deleted one, the line now at its index, or
    // the last line, becomes current.
    void DeleteLine(int index, int flag = 1);
    void DeleteAllLine();
    // The new line takes the raw line's task number, date, version, selection,
    // fiducial start and master sample.
    void CopyLineProperty(int rawLine, int newLine);
    // Writes the selected lines as "type number version" records, CR LF ended.
    bool SaveSelectedLine(const QString& path) const;

    // ==== columns =============================================================
    int GetChannelCount() const;
    // Exact name first, then ignoring case; -1 when none.
    int GetChannelIndex(const QString& name) const;
    QString GetChannelName(int index) const;
    // Ignoring case.
    bool ExistChannelName(const QString& name) const;
    // Appends a column (style 0 numeric, 1 text) to every line and returns its
    // index. An existing name gives the existing column's index, values kept.
    // -1 for an empty name. The flag is unused.
    int AddChannel(const QString& name, int dataStyle, int flag = 1);
    // Inserts a column at `position` (clamped to the end); refused for an empty
    // or existing name.
    bool InsertChannel(const CreateChannelInfo& info, int position);
    int InsertChannel(const QString& name, int dataStyle, int position);
    void DeleteChannel(int index);
    void DeleteChannelAll();
    // Declares an array of `count` numeric elements "name[1]".."name[count]"
    // sharing the label `name`, appended as consecutive columns; `elements`
    // receives their indices. Declaring an existing array again adds the
    // missing elements and never removes any (the list then holds the first
    // `count`). Existing plain columns of an element's name join the array.
    // The flag and the last argument are unused.
    bool AddArrayChannel(const QString& name, int count, int flag, std::vector<int>& elements, bool add = true);
    // A new element "label[position + 1]" placed before the member now at
    // `position` (after the last member when there is none); its index, or -1.
    int InsertArrayChannel(const QString& label, int position, int dataStyle);
    // Member columns of an array (label compared ignoring case), in column order.
    void GetArChannelIndex(const QString& label, std::vector<int>& elements) const;
    // Renames the members "label[1]".."label[n]" in column order.
    void ReSortArrayChannelName(const QString& label);
    // Every array label, first spelling, in column order.
    void GetChannelArrayLabel(QStringList& labels) const;

    // Refused for an empty name or a name another column has (ignoring case).
    bool SetChannelName(int index, const QString& name);
    void SetChannelUnit(int index, const QString& unit);
    void SetChannelDecimals(int index, int decimals);
    void SetChannelFormat(int index, int format);
    void SetChannelArrayLabel(int index, const QString& label);
    // Fiducial start / increment of the column in every line.
    void SetChannelFidStart(int index, int fidStart);
    void SetChannelIncrement(int index, int increment);
    void SetChannelProtect(int index, int protect);
    void SetChannelShow(int index, bool show);
    void SetProtectedAll(int protect);
    void SetShowChannelAll(int show);
    int GetProtected(int index) const;
    bool GetShowChannel(int index) const;
    bool GetChannelHead(int index, ChannelHead& head) const;
    // Sets name, unit, array label, format, decimals, protect and show; the
    // data style of an existing column does not change.
    bool SetChannelHead(int index, const ChannelHead& head);

    // ==== coordinate columns, coordinate system, master sample ============
    // Columns are followed through inserts and deletes; a deleted one gives -1.
    int GetXIndex() const;
    void SetXIndex(int index);
    int GetYIndex() const;
    void SetYIndex(int index);
    int GetZIndex() const;
    void SetZIndex(int index);
    // Horizontal coordinate columns told by their names, any case: "X" and
    // "Y", "Easting" and "Northing", "Lon"/"Longitude" and "Lat"/"Latitude".
    // 1 for an x-like name, 2 for a y-like one, 0 for any other.
    static int CoordinateNameAxis(const QString& name);
    // The first numeric pair of such columns among `columns` (every column
    // when empty), the pairs tried in the order above; false when none of
    // them is complete.
    bool FindNamedCoordinatePair(int& x, int& y, const std::vector<int>& columns = {}) const;
    // Every import ends with this: when the database has no current X/Y
    // pair, the named pair among the columns it wrote becomes current. True
    // when it did.
    bool AdoptNamedCoordinatePair(const std::vector<int>& columns = {});
    // The columns a tool proposes for its X and Y: the current pair, else
    // the named pair, else the first two numeric columns (-1 when missing).
    void ProposedCoordinateColumns(int& x, int& y) const;
    // The column a tool proposes for its values: the first numeric column
    // that is neither `x`, `y` nor a current X/Y/Z column, whose name is no
    // coordinate, elevation, time, fiducial or line name; failing that the
    // first numeric column other than `x` and `y`; -1 when there is none.
    int ProposedValueColumn(int x, int y) const;
    QString GetProjName() const;
    void SetProjName(const QString& name);
    QString GetProjParam() const;
    void SetProjParam(const QString& param);
    // The master sample is kept per line: the database calls set every line's
    // and read the current line's.
    int GetMasterSample() const;
    void SetMasterSample(int channel);
    void CancleMasterSample();

    // ==== worker progress =======================================================
    void SetProgress(double progress) { m_progress.store(progress); }
    double GetProgress() const { return m_progress.load(); }
    void ProgressCancel(int cancel) { m_cancel.store(cancel); }
    int ProgressCancel() const { return m_cancel.load(); }
    void ProgressFinished(int finished) { m_finished.store(finished); }
    int ProgressFinished() const { return m_finished.load(); }

private:
    friend class ZrLine;
    friend class ZrChannel;

    using Lock = std::unique_lock<std::recursive_mutex>;
    Lock lock() const { return Lock(m_mutex); }

    void setError(const QString& english, const QString& chinese) const;
    // Damage found: read-only from now on, reported, notified once.
    void reportDamage(const QString& english, const QString& chinese);
    // Damage in the values of `channel` (chunk indices, or all when empty).
    void reportChannelDamage(const ZrChannel* channel, const std::vector<int>& chunks, const QString& detail);
    void clearDamage();
    void resetState();
    // Rebuilds every object from the store (after opening, restoring or resuming).
    bool loadFromStore();
    bool openFile(const QString& path, bool withJournal);
    zrdb::ColumnDef* columnAt(int index) const;
    int columnIndexOf(int64_t id) const;
    int64_t columnIdAt(int index) const;
    ZrLine* lineAt(int index) const;
    std::unique_ptr<ZrLine> newLine();
    bool insertColumn(int position, const QString& name, int style, int* outIndex);
    void removeColumnAt(int index);
    void renameColumn(int index, const QString& name);
    int findColumnExact(const QString& name) const;
    int findColumnNoCase(const QString& name) const;
    void applyLineRecord(ZrLine* line, const CreateLineInfo& info, bool all);

    // ---- change tracking and the journal ------------------------------------
    // Every change goes through here: a new stamp, and derived data dropped.
    void changed();
    void markModified();
    void markHeaderDirty();
    void markLineOrderDirty();
    void markColumnOrderDirty();
    void markColumnDirty(zrdb::ColumnDef* column);
    void registerDirtyChannel(ZrChannel* channel);
    void unregisterChannel(ZrChannel* channel);
    void unregisterLine(ZrLine* line);
    // A changing call finished: everything pending goes to the journal.
    void commitOperation();
    // A cell write finished: to the journal now or within the batching delay.
    template <typename T>
    void setColumnField(int index, T zrdb::ColumnDef::*field, const T& value);
    // A per-line setting of one column (fiducial start or increment) on every line.
    void setSeriesField(int index, int ZrChannel::*field, int value);
    // A header text (coordinate-system name or parameters).
    void setHeaderText(QString& field, const QString& value);
    // The current X, Y or Z column: `column` is one of m_xId, m_yId, m_zId.
    void setCoordinateColumn(int64_t& column, int index);
    void commitCellWrite();
    // Writes every pending change to the journal. False when it failed.
    bool flushPending(bool sync);
    // Replaces a numeric channel's samples in the journal without keeping them
    // in memory. False (nothing changed) when there is no journal to write to.
    bool writeChannelDirect(ZrChannel* channel, const double* values, int count);
    // A write-through bulk failed: its transaction dropped, the database back
    // at the checkpoint (every line and channel object made anew), the error set.
    void failWriteThrough(const QString& why);
    bool journalActive() const;
    bool ensureJournal();
    // A leftover journal of `abs` was moved aside to `moved`: tell the user.
    // `why`: what made the journal unusable, "" when not known.
    void noteMovedAside(const QString& abs, const QString& moved, const QString& why = QString());
    // Gives a database without a journal beside its file one in the
    // temporary folder holding its current state, for a checkpoint.
    bool startScratchJournal();
    void startFlusher();
    void stopFlusher();
    void flusherLoop();
    zrdb::HeaderRow headerRow() const;
    void collectState(zrdb::Snapshot& snap, std::vector<zrdb::SeriesRow>& series);
    bool writeImage(const QString& path, bool rebind);
    // False (with the reason) when the file at `abs` must not be replaced.
    bool canReplaceFile(const QString& abs) const;
    // Samples of a channel without keeping them in memory when they were not.
    bool readChannel(ZrChannel* channel, std::vector<double>& values, std::vector<QString>& texts);
    void saveSettingsStore();

    mutable std::recursive_mutex m_mutex;
    std::atomic<std::uint64_t> m_dataStamp;
    std::shared_ptr<const Derived> m_derived;
    std::uint64_t m_derivedStamp = 0;
    mutable QString m_lastError;
    QString m_journalNotice;

    QString m_path;
    bool m_readOnly = false;
    bool m_damaged = false;
    bool m_damageNotified = false;
    QStringList m_damageReport;
    std::unique_ptr<zrdb::LineStore> m_store;
    bool m_checkpoint = false;
    // Depth of BeginBulkChange calls: while positive, commits wait.
    int m_bulkDepth = 0;
    // The outermost bulk writes whole columns through (BeginWriteThroughBulk);
    // m_bulkTxn: one such write left the journal's transaction open;
    // m_bulkFailed: one failed and the database went back to the checkpoint.
    bool m_bulkWriteThrough = false;
    bool m_bulkTxn = false;
    bool m_bulkFailed = false;
    // SetCheckpoint could not keep the state (no room for its journal):
    // ResumeDB then keeps everything rather than drop the earlier edits.
    bool m_checkpointUnkept = false;
    bool m_modifiedAtCheckpoint = false;
    // Starting the journal failed (e.g. held by another open database): the
    // changes stay in memory until a save.
    bool m_journalFailed = false;

    std::vector<std::unique_ptr<zrdb::ColumnDef>> m_columns;
    std::vector<std::unique_ptr<ZrLine>> m_lines;
    int m_curLine = -1;
    int64_t m_xId = 0;
    int64_t m_yId = 0;
    int64_t m_zId = 0;
    QString m_projName;
    QString m_projParam;
    QString m_createTime;
    QString m_modifyTime;
    int64_t m_nextLineId = 1;
    int64_t m_nextChannelId = 1;
    std::vector<int> m_sortOrder;

    bool m_modified = false;
    bool m_headerDirty = false;
    bool m_lineOrderDirty = false;
    bool m_columnOrderDirty = false;
    bool m_anyColumnDirty = false;
    std::vector<ZrLine*> m_dirtyLines;
    std::vector<ZrChannel*> m_dirtyChannels;
    // Series rows written straight to the journal for lines not in memory.
    std::vector<std::unique_ptr<zrdb::SeriesRow>> m_pendingRows;
    // Stored chunks the state no longer uses (freed with the next journal write).
    std::vector<int64_t> m_releaseIds;

    std::unique_ptr<CXMLSetting> m_xml;
    QString m_xmlAttached;
    // The settings were used while the database had no file: they belong to
    // it and go with it to the file it is first given.
    bool m_xmlHeldWithoutFile = false;

    // Batching of cell writes.
    std::atomic<bool> m_recentCommit{false};
    std::atomic<bool> m_pendingCells{false};
    std::thread m_flusher;
    std::mutex m_flushMutex;
    std::condition_variable m_flushCv;
    bool m_flushWanted = false;
    bool m_flusherStop = false;

    std::atomic<double> m_progress{0.0};
    std::atomic<int> m_cancel{0};
    std::atomic<int> m_finished{0};
};

// A read batch for the life of the object (see ZrDataBase::BeginReadBatch);
// no batch without a database.
class ZrReadBatch {
public:
    explicit ZrReadBatch(ZrDataBase* db) : m_db(db)
    {
        if (m_db)
            m_db->BeginReadBatch();
    }
    ~ZrReadBatch()
    {
        if (m_db)
            m_db->EndReadBatch();
    }
    ZrReadBatch(const ZrReadBatch&) = delete;
    ZrReadBatch& operator=(const ZrReadBatch&) = delete;

private:
    ZrDataBase* m_db;
};

// A bulk change for the life of the object (see ZrDataBase::BeginBulkChange).
// With `writeThrough`, a write-through bulk (see BeginWriteThroughBulk).
class ZrBulkChange {
public:
    explicit ZrBulkChange(ZrDataBase& db, bool writeThrough = false) : m_db(db)
    {
        if (writeThrough)
            m_db.BeginWriteThroughBulk();
        else
            m_db.BeginBulkChange();
    }
    ~ZrBulkChange()
    {
        if (!m_ended)
            m_db.EndBulkChange();
    }
    // Ends the bulk before the object goes; EndBulkChange's answer.
    bool End()
    {
        if (m_ended)
            return true;
        m_ended = true;
        return m_db.EndBulkChange();
    }
    ZrBulkChange(const ZrBulkChange&) = delete;
    ZrBulkChange& operator=(const ZrBulkChange&) = delete;

private:
    ZrDataBase& m_db;
    bool m_ended = false;
};
