/*
 * Keeps a table of survey-style lines and columns in memory, backed by an SQLite file and a
 * journal of unsaved changes. Editing methods take the database lock, change line, column or
 * channel objects, mark them dirty and end in commitOperation, whose flushPending writes the
 * marked parts to the journal. Saving folds the journal into the file or writes a whole new image;
 * opening reads a snapshot and builds the objects from it. Checkpoints use the same journal to
 * undo a tool run. Once a line's channels are loaded, channel k belongs to column k, so both lists
 * must change together.
 */
#include "libs/linedb/ZrDataBase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <bit>
#include <chrono>
#include <map>
#include <set>

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZoralTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"

using zrdb::ChunkCount;
using zrdb::ColumnDef;
using zrdb::kChunkValues;
using zrdb::kMaxPoints;
using zrdb::LineStore;

namespace {

// How long flusherLoop lets single-cell edits gather before it writes them in one transaction. An
// edit can thus wait about this long in memory before it reaches the journal.
constexpr auto kCellBatchDelay = std::chrono::milliseconds(50);

// Every (line, column) pair has a record of its own in a file, and no record
// of an SQLite table takes fewer bytes than this (cell pointer, size and a
// header of eight columns).
constexpr uint64_t kMinSeriesRecordBytes = 12;

// Bytes of the files that can hold the records of a store.
uint64_t StoredBytes(const zrdb::LineStore& store)
{
    // The "-wal" files count too: SQLite in WAL mode can hold committed pages there that are not
    // yet copied into the main file. Leaving them out could make loadFromStore refuse a good
    // database as too small for its contents. A file that does not exist adds 0.
    uint64_t bytes = 0;
    auto add = [&](const QString& path) {
        if (!path.isEmpty())
            bytes += uint64_t(std::max<qint64>(0, QFileInfo(path).size()));
    };
    if (store.HasMain()) {
        add(store.MainPath());
        add(store.MainPath() + QStringLiteral("-wal"));
    }
    if (store.HasJournal()) {
        add(store.JournalPath());
        add(store.JournalPath() + QStringLiteral("-wal"));
    }
    return bytes;
}

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Paths are compared with m_path as plain text, so both sides have to come through here. cleanPath
// resolves "." and "..": /a/b/../x.db and /a/x.db give the same text. Symbolic links are not
// followed, and an empty path stays empty, which callers test for.
QString absolutePath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(zr::NormalizeSeparators(path)).absoluteFilePath());
}

// A type name or letter becomes the type's name; other texts stay as given.
QString storedLineType(const QString& type)
{
    // The test gets a copy, and the copy is used only when the test accepts it. Whatever happens
    // to an unknown text during the test therefore cannot end up in the line record.
    QString t = type;
    return ProcessTools::TestLineType(t) ? t : type;
}

// A text that is none of the listed types gets the rank of the last one. ReSortLine then puts such
// lines among that last type and orders them there by number and version.
int lineTypeRank(const QString& type)
{
    for (int i = 0; i < ZR_LINE_TYPE_COUNT; ++i)
        if (type.compare(QLatin1String(ZR_LINE_TYPES[i]), Qt::CaseInsensitive) == 0)
            return i;
    return ZR_LINE_TYPE_COUNT - 1;
}

bool isToken(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.isSpace())
            return false;
    return true;
}

// Element numbers start at 1: label Mag and number 3 give Mag[3]. Callers that count from 0 add 1
// before they come here.
QString arrayElementName(const QString& label, int number) { return QStringLiteral("%1[%2]").arg(label).arg(number); }

std::mutex g_notifierMutex;
// One notifier serves all databases of the process. The function hands out a reference, so
// g_notifierMutex must be held for as long as that reference is used.
ZrDataBase::DamageNotifier& damageNotifier()
{
    static ZrDataBase::DamageNotifier notifier;
    return notifier;
}

} // namespace

// ============================================================================
// construction

namespace {

// Stamps come from one counter so that two databases never share one.
std::uint64_t NextDataStamp()
{
    static std::atomic<std::uint64_t> source{0};
    // The added 1 makes the first stamp 1, so the counter's start value 0 is not given out.
    // Relaxed order is enough for uniqueness; the ordering against the data comes from the release
    // store in changed().
    return source.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

ZrDataBase::ZrDataBase() : m_dataStamp(NextDataStamp()), m_xml(std::make_unique<CXMLSetting>()) {}

ZrDataBase::~ZrDataBase()
{
    // The flusher has to be stopped before the lock is taken. Its loop takes the same lock for its
    // write, so joining it with the lock held could wait for ever.
    stopFlusher();
    auto l = lock();
    resetState();
    // The journal is thrown away with the database: edits that were not saved end here. A journal
    // found on disk at the next start therefore comes from a session that did not get this far.
    if (m_store)
        m_store->DropJournal();
    m_store.reset();
}

// The language is picked when the error is recorded, not when it is read, so a later change of
// language does not translate a stored message.
void ZrDataBase::setError(const QString& english, const QString& chinese) const
{
    m_lastError = zr::IsEnglish() ? english : chinese;
}

QString ZrDataBase::GetLastError() const
{
    auto l = lock();
    return m_lastError;
}

// Reading the notice also clears it, so one notice is handed out once.
QString ZrDataBase::TakeJournalNotice()
{
    auto l = lock();
    QString out;
    std::swap(out, m_journalNotice);
    return out;
}

// The text is kept a second time in m_journalNotice because the open that moved a journal can
// still succeed. A caller then has no reason to ask for the last error, and the next setError
// would replace it anyway.
void ZrDataBase::noteMovedAside(const QString& abs, const QString& moved, const QString& why)
{
    if (!why.isEmpty()) {
        // The three texts go into one arg call, which fills all the places in a single pass. With
        // chained calls a "%2" inside a path would be taken for a place to fill.
        setError(QStringLiteral("A journal of unsaved changes of %1 could not be used (%3). It was moved to %2.")
                     .arg(abs, moved, why),
                 QStringLiteral("数据库%1的未保存修改日志无法使用（%3），已移至%2。").arg(abs, moved, why));
        m_journalNotice = m_lastError;
        return;
    }
    setError(QStringLiteral("A journal of unsaved changes of %1 could not be used (damaged, incomplete, of another "
                            "saved state, or not of this program). It was moved to %2.")
                 .arg(abs, moved),
             QStringLiteral("数据库%1的未保存修改日志无法使用（已损坏、不完整、属于其他保存状态或不是本程序的文件），"
                            "已移至%2。")
                 .arg(abs, moved));
    m_journalNotice = m_lastError;
}

bool ZrDataBase::IsReadOnly() const
{
    auto l = lock();
    return m_readOnly;
}

bool ZrDataBase::IsDamaged() const
{
    auto l = lock();
    return m_damaged;
}

QString ZrDataBase::GetDamageReport() const
{
    auto l = lock();
    return m_damageReport.join(QLatin1Char('\n'));
}

void ZrDataBase::SetDamageNotifier(DamageNotifier notifier)
{
    std::lock_guard<std::mutex> g(g_notifierMutex);
    damageNotifier() = std::move(notifier);
}

// Damage makes the database read-only as well, which is what stops SaveFile from writing over the
// file. The notifier runs inside the operation that found the damage, and openFile for one holds
// the database lock at that time. It must not wait for another thread that needs this database.
void ZrDataBase::reportDamage(const QString& english, const QString& chinese)
{
    m_damaged = true;
    m_readOnly = true;
    setError(english, chinese);
    const QString text = m_lastError;
    // The same damage is found again after ResumeDB: listed once.
    if (m_damageReport.size() < 1000 && !m_damageReport.contains(text))
        m_damageReport.push_back(text);
    if (m_damageNotified)
        return;
    // Set before the notifier is called, so damage found while the notifier itself reads the
    // database is listed but does not call it again.
    m_damageNotified = true;
    DamageNotifier notify;
    {
        // The notifier is copied under the mutex and called after it is released. It can therefore
        // install another notifier without blocking on itself.
        std::lock_guard<std::mutex> g(g_notifierMutex);
        notify = damageNotifier();
    }
    if (notify)
        notify(m_path, text);
}

void ZrDataBase::reportChannelDamage(const ZrChannel* ch, const std::vector<int>& chunks, const QString& detail)
{
    const QString line = ch->m_line->GetLineFullName();
    const QString column = ch->m_column->name;
    QString where;
    // Chunk numbers are turned into one range of point numbers, from the lowest chunk to the
    // highest, even if chunks between them are good. With 1000 values a chunk and a count of 2500,
    // chunks 1 and 2 give 1000 to min(3000, 2500) - 1, that is 1000-2499. An empty list leaves the
    // range out, and the message then speaks of the whole column.
    if (!chunks.empty()) {
        const int first = *std::min_element(chunks.begin(), chunks.end());
        const int last = *std::max_element(chunks.begin(), chunks.end());
        const int64_t from = int64_t(first) * kChunkValues;
        const int64_t to = std::min<int64_t>(int64_t(last + 1) * kChunkValues, std::max(ch->m_count, 1)) - 1;
        where = QStringLiteral(" %1-%2").arg(from).arg(to);
    }
    reportDamage(QStringLiteral("The database %1 is damaged: values%2 of column %3 on line %4 could not be read (%5) "
                                "and read as missing. The database is read-only now; save it under a new name.")
                     .arg(m_path, where, column, line, detail),
                 QStringLiteral("数据库%1已损坏：测线%4上数据列%3的数值%2无法读取（%5），按缺失值处理。"
                                "数据库现为只读，请另存为新文件。")
                     .arg(m_path, where, column, line, detail));
}

// m_readOnly is not touched here although reportDamage sets it. Each caller sets it from the file
// it holds, or to false when it holds none.
void ZrDataBase::clearDamage()
{
    m_damaged = false;
    m_damageNotified = false;
    m_damageReport.clear();
}

// Empties the contents but leaves m_store, m_path, the damage report and the checkpoint flags to
// the caller. Pointers to lines and channels that were handed out earlier are invalid afterwards.
void ZrDataBase::resetState()
{
    changed();
    // The dirty lists hold plain pointers into m_lines, so they are emptied first. With the flags
    // cleared, unregisterLine and unregisterChannel return at once should they be called while the
    // objects are destroyed.
    for (ZrChannel* ch : m_dirtyChannels)
        ch->m_inDirtyList = false;
    m_dirtyChannels.clear();
    for (ZrLine* line : m_dirtyLines)
        line->m_dirty = false;
    m_dirtyLines.clear();
    // Lines go before columns because each channel holds a plain pointer to its column definition.
    m_lines.clear();
    m_columns.clear();
    m_pendingRows.clear();
    m_releaseIds.clear();
    m_sortOrder.clear();
    m_curLine = -1;
    m_xId = m_yId = m_zId = 0;
    m_projName.clear();
    m_projParam.clear();
    m_createTime.clear();
    m_modifyTime.clear();
    m_nextLineId = 1;
    m_nextChannelId = 1;
    m_modified = false;
    m_headerDirty = m_lineOrderDirty = m_columnOrderDirty = false;
    m_anyColumnDirty = false;
    m_pendingCells = false;
}

// Replaces the contents in memory by what the store holds; used for opening and for undoing. Both
// failures below return before resetState, so the contents in memory are still there after a
// failed read and the caller decides what becomes of them.
bool ZrDataBase::loadFromStore()
{
    changed();
    zrdb::Snapshot snap;
    QString error;
    if (!m_store || !m_store->ReadSnapshot(snap, error)) {
        setError(QStringLiteral("The database %1 could not be read: %2").arg(m_path, error),
                 QStringLiteral("无法读取数据库%1：%2").arg(m_path, error));
        return false;
    }
    // Lines times columns that the files cannot hold records for: reading
    // them would make a channel for every pair out of nothing.
    const uint64_t pairs = uint64_t(snap.lines.size()) * uint64_t(snap.columns.size());
    // Dividing the bytes instead of multiplying the pairs avoids an overflow with absurd counts.
    // 1000 lines of 1000 columns are 1,000,000 pairs; a file of 1,200,000 bytes can hold at most
    // 100,000 records and is refused.
    const uint64_t bytes = StoredBytes(*m_store);
    if (pairs > bytes / kMinSeriesRecordBytes) {
        setError(QStringLiteral("The database %1 is damaged: it lists %2 lines of %3 columns, more than its %4 bytes "
                                "can hold. It cannot be opened.")
                     .arg(m_path)
                     .arg(snap.lines.size())
                     .arg(snap.columns.size())
                     .arg(bytes),
                 QStringLiteral("数据库%1已损坏：它列出%2条测线、每条%3个数据列，超出其%4字节所能容纳的数量，"
                                "无法打开。")
                     .arg(m_path)
                     .arg(snap.lines.size())
                     .arg(snap.columns.size())
                     .arg(bytes));
        return false;
    }
    resetState();
    if (!snap.problems.empty()) {
        QStringList details;
        // At most 20 different problems go into the message, which would grow without limit for a
        // badly damaged file.
        for (const QString& p : snap.problems)
            if (details.size() < 20 && !details.contains(p))
                details.push_back(p);
        const QString list = details.join(QStringLiteral("; "));
        reportDamage(QStringLiteral("The database %1 is damaged: %2. What could be read is shown; the database is "
                                    "read-only now; save it under a new name.")
                         .arg(m_path, list),
                     QStringLiteral("数据库%1已损坏：%2。仅显示可读取的内容；数据库现为只读，请另存为新文件。")
                         .arg(m_path, list));
    }
    const zrdb::HeaderRow& h = snap.header;
    m_projName = h.projName;
    m_projParam = h.projParam;
    m_createTime = h.createTime;
    m_modifyTime = h.modifyTime;
    // Checked by the store: ids lie in [1, kMaxId), counters in [1, kMaxId].
    m_nextLineId = zrdb::IsValidCounter(h.nextLineId) ? h.nextLineId : 1;
    m_nextChannelId = zrdb::IsValidCounter(h.nextChannelId) ? h.nextChannelId : 1;
    // The order lists of the header decide what is loaded and in which sequence. An id without a
    // row is skipped, a repeated id counts once, and a row that the list does not name is left
    // out. The order 3, 1, 3, 9 with rows 1, 3 and 5 gives columns 3 and 1.
    std::set<int64_t> seen;
    for (int64_t id : h.channelOrder) {
        auto it = snap.columns.find(id);
        if (it == snap.columns.end() || !seen.insert(id).second)
            continue;
        auto column = std::make_unique<ColumnDef>(it->second);
        column->dirty = false;
        // The counter is raised past each id in use, so a header with an old counter cannot make
        // TakeId give out an id twice: counter 4 and a stored id 7 make it 8.
        if (zrdb::IsValidId(id))
            m_nextChannelId = std::max(m_nextChannelId, id + 1);
        m_columns.push_back(std::move(column));
    }
    seen.clear();
    for (int64_t id : h.lineOrder) {
        auto it = snap.lines.find(id);
        if (it == snap.lines.end() || !seen.insert(id).second)
            continue;
        const zrdb::LineRow& row = it->second;
        // Only the line's own row is filled in here. Its channels are read through ensureSeries
        // when something first needs them, which keeps opening quick for a database of many lines.
        std::unique_ptr<ZrLine> line(new ZrLine(this, id));
        line->m_info.lineStyle = row.type;
        line->m_info.lineNo = row.number;
        line->m_info.date = row.date;
        line->m_info.version = row.version;
        line->m_info.flightNo = row.flight;
        line->m_info.select = row.selected != 0;
        line->m_info.fidStart = row.fidStart;
        line->m_masterId = row.master;
        line->m_storedPoints = row.points;
        if (zrdb::IsValidId(id))
            m_nextLineId = std::max(m_nextLineId, id + 1);
        m_lines.push_back(std::move(line));
    }
    // A coordinate id that names no loaded column becomes 0, which stands for none. The getters
    // would give -1 for it either way, but this keeps the dead id from being written back.
    m_xId = columnIndexOf(h.xId) >= 0 ? h.xId : 0;
    m_yId = columnIndexOf(h.yId) >= 0 ? h.yId : 0;
    m_zId = columnIndexOf(h.zId) >= 0 ? h.zId : 0;
    const int n = static_cast<int>(m_lines.size());
    // A stored position outside the lines is moved to the nearest one: 7 with three lines becomes
    // 2. Without lines it is -1.
    m_curLine = n == 0 ? -1 : std::clamp(h.curLine, 0, n - 1);
    return true;
}

// Works in stages: inspect the file, open it, deal with what a crash left, attach the journal if
// asked, check, load. The new store stays in a local variable until the journal steps are through,
// so an early return leaves an empty database without a path. What was open before is gone even if
// the new file cannot be opened.
bool ZrDataBase::openFile(const QString& path, bool withJournal)
{
    auto l = lock();
    // Whatever was open goes first, unsaved changes included.
    resetState();
    if (m_store)
        m_store->DropJournal();
    m_store.reset();
    m_path.clear();
    m_readOnly = false;
    clearDamage();
    m_checkpoint = m_checkpointUnkept = false;
    m_journalFailed = false;
    m_journalNotice.clear();
    if (m_xmlHeldWithoutFile) {
        // What was open goes, its settings with it.
        m_xml->Clear();
        m_xmlHeldWithoutFile = false;
    }

    const QString abs = absolutePath(path);
    QString detail;
    switch (zrdb::InspectFile(abs, detail)) {
    case zrdb::FileCheck::Ok:
        break;
    case zrdb::FileCheck::Missing:
        setError(QStringLiteral("The file %1 does not exist.").arg(abs), QStringLiteral("文件%1不存在。").arg(abs));
        return false;
    case zrdb::FileCheck::NotDatabase:
        setError(QStringLiteral("%1 is not a line database file (%2).").arg(abs, detail),
                 QStringLiteral("%1不是线数据库文件（%2）。").arg(abs, detail));
        return false;
    case zrdb::FileCheck::Newer:
        setError(QStringLiteral("The database %1 was written by a newer version of the program and cannot be read.")
                     .arg(abs),
                 QStringLiteral("数据库%1由较新版本的程序写入，无法读取。").arg(abs));
        return false;
    case zrdb::FileCheck::Older:
        setError(QStringLiteral("The database %1 was written in an older format (%2) and cannot be read.").arg(abs, detail),
                 QStringLiteral("数据库%1为旧格式（%2），无法读取。").arg(abs, detail));
        return false;
    case zrdb::FileCheck::Journal:
        setError(QStringLiteral("%1 is a journal of unsaved changes, not a database file.").arg(abs),
                 QStringLiteral("%1是未保存修改的日志文件，不是数据库文件。").arg(abs));
        return false;
    case zrdb::FileCheck::Damaged:
        setError(QStringLiteral("The database file %1 is damaged: %2.").arg(abs, detail),
                 QStringLiteral("数据库文件%1已损坏：%2。").arg(abs, detail));
        return false;
    }
    auto store = std::make_unique<LineStore>();
    QString error;
    if (!store->OpenMain(abs, error)) {
        setError(QStringLiteral("The database file %1 cannot be opened: %2.").arg(abs, error),
                 QStringLiteral("无法打开数据库文件%1：%2。").arg(abs, error));
        return false;
    }
    const QString journal = zr::BackupPath(abs);
    if (store->MainWritable()) {
        // What a crash left: temporary files of our own writers go; a journal
        // that cannot be restored is moved out of the way now, so that it is
        // neither offered nor in the way of this session's journal.
        LineStore::RemoveLeftoverParts(abs);
        QString why;
        // A journal reported as folded has nothing left to restore and is deleted. An unusable
        // one, or one of another saved state, is moved aside and the user is told. With other
        // results the journal stays where it is. On a read-only file none of this happens.
        const LineStore::Leftover left = LineStore::InspectJournal(journal, store->MainStamp(), &why);
        if (left == LineStore::Leftover::Folded)
            LineStore::RemoveJournalFiles(journal);
        else if (left == LineStore::Leftover::Unusable || left == LineStore::Leftover::OtherState) {
            QString moveError;
            const QString moved = LineStore::MoveJournalAside(journal, moveError);
            if (!moved.isEmpty())
                noteMovedAside(abs, moved, why);
        }
    }
    if (withJournal) {
        // The probe gives 1 for a journal that can be restored and 2 for a save that was
        // interrupted after everything was written. Callers elsewhere take a negative value as a
        // journal in use. Anything but 1 and 2 leaves nothing to restore here.
        const int probe = LineStore::ProbeJournal(zr::BackupPath(abs), store->MainStamp());
        if (probe != 1 && probe != 2) {
            setError(QStringLiteral("No unsaved changes of %1 were left to restore.").arg(abs),
                     QStringLiteral("数据库%1没有可恢复的未保存修改。").arg(abs));
            return false;
        }
        if (probe == 2) {
            // The last save had written everything: finish it.
            if (!store->FinishInterruptedSave(error)) {
                setError(QStringLiteral("The interrupted save of %1 cannot be completed: %2.").arg(abs, error),
                         QStringLiteral("无法完成数据库%1被中断的保存：%2。").arg(abs, error));
                m_journalNotice = m_lastError;
                return false;
            }
            // Once the interrupted save is finished, the file itself holds the changes. The
            // database then opens like a saved one: not modified and with no flusher started.
            withJournal = false;
        } else if (!store->AttachLeftoverJournal(error)) {
            // It looked whole but is not: keep it for the user, out of the way.
            QString moveError;
            // Nothing is moved beside a read-only file; the journal then stays in place and the
            // message names no new path.
            const QString moved = store->MainWritable() ? LineStore::MoveJournalAside(journal, moveError) : QString();
            if (moved.isEmpty()) {
                setError(QStringLiteral("The unsaved changes of %1 cannot be restored: %2.").arg(abs, error),
                         QStringLiteral("无法恢复数据库%1的未保存修改：%2。").arg(abs, error));
            } else {
                setError(QStringLiteral("The unsaved changes of %1 cannot be restored: %2. The journal was moved "
                                        "to %3.")
                             .arg(abs, error, moved),
                         QStringLiteral("无法恢复数据库%1的未保存修改：%2。日志已移至%3。").arg(abs, error, moved));
                m_journalNotice = m_lastError;
            }
            return false;
        }
    }
    m_store = std::move(store);
    m_path = abs;
    m_readOnly = !m_store->MainWritable();
    // Small files get SQLite's check of every page (cheap for them); larger
    // ones rely on the checksums of the rows as they are read.
    if (QFileInfo(abs).size() <= zrdb::QuickCheckLimit() && !m_store->QuickCheck(detail))
        reportDamage(QStringLiteral("The database %1 is damaged (%2). What could be read is shown; the database is "
                                    "read-only now; save it under a new name.")
                         .arg(abs, detail),
                     QStringLiteral("数据库%1已损坏（%2）。仅显示可读取的内容；数据库现为只读，请另存为新文件。")
                         .arg(abs, detail));
    if (!loadFromStore()) {
        // CloseAll and not DropJournal: an attached journal stays on disk, so a failed load does
        // not cost the user the unsaved changes.
        m_store->CloseAll();
        m_store.reset();
        m_path.clear();
        m_readOnly = false;
        clearDamage();
        return false;
    }
    // Restored changes are in the journal but not in the file, so the database counts as modified
    // and still has to be saved.
    m_modified = withJournal;
    if (withJournal)
        startFlusher();
    return true;
}

// ============================================================================
// files

bool ZrDataBase::ReadFile(const QString& path) { return openFile(path, false); }

bool ZrDataBase::LoadTempIndex(const QString& path) { return openFile(path, true); }

// Returns 0 for a file that cannot be read as a database, 1 for one that is free and writable, 2
// for one in use and 3 for a read-only one. Use is tested before the right to write, so a file
// that is both in use and read-only gives 2.
int ZrDataBase::ReadValityFile(const QString& path)
{
    const QString abs = absolutePath(path);
    QString detail;
    if (zrdb::InspectFile(abs, detail) != zrdb::FileCheck::Ok)
        return 0;
    if (zr::ZrDocumentLock::IsOpenInProcess(abs) || zr::ZrDocumentLock::IsLockedByOtherProcess(abs) ||
        LineStore::ProbeJournal(zr::BackupPath(abs), QString()) < 0)
        return 2;
    if (!zrdb::IsWritableFile(abs))
        return 3;
    return 1;
}

bool ZrDataBase::IsExistTempIndex(const QString& path)
{
    QString folder;
    return IsExistTempIndex(path, folder);
}

// Accepts the probe results 1 and 2, the same two that openFile can restore, and compares the
// journal with the stamp of the file as saved. The folder argument is written only when the answer
// is true.
bool ZrDataBase::IsExistTempIndex(const QString& path, QString& folder)
{
    const QString abs = absolutePath(path);
    QString detail;
    if (abs.isEmpty() || zrdb::InspectFile(abs, detail) != zrdb::FileCheck::Ok)
        return false;
    const QString stamp = LineStore::ReadStamp(abs);
    const QString journal = zr::BackupPath(abs);
    if (LineStore::ProbeJournal(journal, stamp) < 1)
        return false;
    folder = journal;
    return true;
}

bool ZrDataBase::DeleteTempDir(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString abs = absolutePath(folder);
    // Takes the path of either the journal or its database: a path ending in "~" is used as the
    // journal itself, any other is turned into its journal path. The probe below refuses both a
    // journal in use (negative) and no journal at all (0).
    const QString journal = abs.endsWith(QLatin1Char('~')) ? abs : zr::BackupPath(abs);
    // Only a journal of ours that no open database holds.
    if (LineStore::ProbeJournal(journal, QString()) < 1)
        return false;
    LineStore::RemoveJournalFiles(journal);
    return true;
}

void ZrDataBase::SaveTempIndex()
{
    auto l = lock();
    // Asks for a synced write, unlike ReplaceChannelBlockData. With sync set, flushPending runs a
    // transaction on an existing journal even when nothing is pending.
    if (journalActive())
        flushPending(true);
}

void ZrDataBase::ReplaceChannelBlockData()
{
    auto l = lock();
    if (journalActive())
        flushPending(false);
}

// Saves in one of two ways. If the store belongs to m_path and its journal lies beside the file,
// the pending edits are flushed and the journal is folded into the file. In the other cases (never
// saved, a new path from SetDbPath, a scratch journal, a failed journal) the whole database is
// written anew by writeImage.
bool ZrDataBase::SaveFile()
{
    auto l = lock();
    if (m_path.isEmpty()) {
        setError(QStringLiteral("The database has no file path."), QStringLiteral("数据库未指定文件路径。"));
        return false;
    }
    const bool bound = m_store && m_store->HasMain() && m_store->MainPath() == m_path;
    const auto refuseDamaged = [this] {
        setError(QStringLiteral("The database file %1 is damaged and is not written over. Save the database under a "
                                "new name to keep what could be read and your changes.")
                     .arg(m_path),
                 QStringLiteral("数据库文件%1已损坏，不会被覆盖。请将数据库另存为新文件，以保留可读取的内容和您的修改。")
                     .arg(m_path));
        return false;
    };
    // Tested before m_readOnly, because damage sets that flag as well and the user would otherwise
    // be told only that the file is read-only.
    if (bound && m_damaged)
        return refuseDamaged();
    bool ok = false;
    if (!bound) {
        m_modifyTime = nowText();
        ok = writeImage(m_path, true);
    } else {
        if (m_readOnly) {
            setError(QStringLiteral("The database file %1 is read-only and cannot be saved.").arg(m_path),
                     QStringLiteral("数据库文件%1为只读，无法保存。").arg(m_path));
            return false;
        }
        // An unmodified database can still have a journal. SetIndex marks the header without
        // setting m_modified, and SaveTempIndex writes that mark to a journal. Such a journal is
        // folded like any other instead of being skipped.
        if (!m_modified && !m_store->HasJournal())
            return true;
        m_modifyTime = nowText();
        markHeaderDirty();
        // A journal in the temporary folder is not folded into the file: the
        // file is written whole, after the checks for replacing it.
        if (journalActive() && !m_store->JournalIsScratch() && ensureJournal() && flushPending(false)) {
            zrdb::Snapshot snap;
            std::vector<zrdb::SeriesRow> series;
            collectState(snap, series);
            // Collecting reads every line's columns: damage may show up only now.
            if (m_damaged)
                return refuseDamaged();
            QString error;
            ok = m_store->SaveJournal(snap, series, error);
            if (!ok)
                setError(QStringLiteral("The database could not be saved to %1: %2").arg(m_path, error),
                         QStringLiteral("数据库无法保存到%1：%2").arg(m_path, error));
        } else {
            // No journal to fold: write the whole database anew.
            ok = writeImage(m_path, true);
        }
    }
    if (ok) {
        m_modified = false;
        m_checkpoint = m_checkpointUnkept = false;
        m_headerDirty = false;
    }
    return ok;
}

// On success the database belongs to the new file, since writeImage is told to rebind. On failure
// the earlier modification time is put back, so the database keeps describing the file it still
// has.
bool ZrDataBase::SaveAsFile(const QString& path)
{
    auto l = lock();
    const QString abs = absolutePath(path);
    if (abs.isEmpty()) {
        setError(QStringLiteral("No file name was given."), QStringLiteral("未指定文件名。"));
        return false;
    }
    if (abs == m_path)
        return SaveFile();
    // The settings travel with the database, once the database itself is
    // written: a failed write leaves the target's own settings alone.
    saveSettingsStore();
    // Must be built before writeImage, which moves m_path to the new file.
    const QString oldXml = m_path.isEmpty() ? QString() : m_path + QStringLiteral(".xml");
    const QString oldModify = m_modifyTime;
    m_modifyTime = nowText();
    if (!writeImage(abs, true)) {
        m_modifyTime = oldModify;
        return false;
    }
    if (!oldXml.isEmpty() && QFileInfo::exists(oldXml)) {
        // QFile::copy does not replace an existing file, so settings left beside the target are
        // removed first.
        QFile::remove(abs + QStringLiteral(".xml"));
        QFile::copy(oldXml, abs + QStringLiteral(".xml"));
    } else if (m_xmlHeldWithoutFile) {
        // Settings made before there was a path have no file to copy. m_path is set by now, so
        // GetXmlDBSetting gives them their file beside the new database and Save writes it.
        GetXmlDBSetting()->Save();
    }
    m_modified = false;
    m_checkpoint = m_checkpointUnkept = false;
    return true;
}

// With savedStateOnly the file is copied as last saved, without the edits since then. Otherwise
// the present state is written, edits included. In both cases the database stays with its own file
// and its modified flag does not change.
bool ZrDataBase::CopyDB(const QString& path, bool savedStateOnly)
{
    auto l = lock();
    const QString abs = absolutePath(path);
    if (abs.isEmpty() || abs == m_path) {
        setError(QStringLiteral("A database cannot be copied onto itself."),
                 QStringLiteral("数据库不能复制到自身。"));
        return false;
    }
    if (!savedStateOnly)
        return writeImage(abs, false);
    if (!m_store || !m_store->HasMain()) {
        setError(QStringLiteral("The database has never been saved."), QStringLiteral("数据库尚未保存过。"));
        return false;
    }
    if (!canReplaceFile(abs))
        return false;
    QString error;
    if (!m_store->CopySavedFileTo(abs, error)) {
        setError(QStringLiteral("The database could not be copied to %1: %2").arg(abs, error),
                 QStringLiteral("数据库无法复制到%1：%2").arg(abs, error));
        return false;
    }
    return true;
}

// Moves the file and the journal beside it as a pair, since a journal without its database cannot
// be restored. The store is closed first and a fresh one is opened on the new path. When a rename
// fails, the old file and its journal are opened again.
bool ZrDataBase::ReName(const QString& newPath)
{
    auto l = lock();
    const QString abs = absolutePath(newPath);
    if (abs.isEmpty())
        return false;
    if (abs == m_path)
        return true;
    if (QFileInfo::exists(abs)) {
        setError(QStringLiteral("The file %1 already exists.").arg(abs), QStringLiteral("文件%1已存在。").arg(abs));
        return false;
    }
    saveSettingsStore();
    if (m_store && m_store->HasMain() && m_store->MainPath() == m_path) {
        if (journalActive())
            flushPending(false);
        // A journal in the temporary folder stays where it is.
        const bool scratch = m_store->JournalIsScratch();
        // These values are taken before CloseAll because they are needed to open either the new
        // file or, after a failure, the old one.
        const QString scratchPath = m_store->JournalPath();
        const bool hadJournal = m_store->HasJournal() && !scratch;
        const QString oldMain = m_store->MainPath();
        const QString oldJournal = zr::BackupPath(oldMain);
        m_store->CloseAll();
        QString error;
        // On POSIX systems rename replaces an existing target without asking, hence the test for
        // an existing file above.
        if (::rename(QFile::encodeName(oldMain).constData(), QFile::encodeName(abs).constData()) != 0) {
            setError(QStringLiteral("The database cannot be renamed to %1.").arg(abs),
                     QStringLiteral("数据库无法重命名为%1。").arg(abs));
            m_store->OpenMain(oldMain, error);
            if (hadJournal)
                m_store->AttachLeftoverJournal(error);
            else if (scratch)
                m_store->AdoptScratchJournal(scratchPath, error);
            return false;
        }
        if (hadJournal) {
            QFile::remove(oldJournal + QStringLiteral("-journal"));
            if (::rename(QFile::encodeName(oldJournal).constData(),
                         QFile::encodeName(zr::BackupPath(abs)).constData()) != 0) {
                // The unsaved changes could not follow: put the database back
                // beside them rather than part it from its journal.
                ::rename(QFile::encodeName(abs).constData(), QFile::encodeName(oldMain).constData());
                setError(QStringLiteral("The database cannot be renamed to %1.").arg(abs),
                         QStringLiteral("数据库无法重命名为%1。").arg(abs));
                m_store->OpenMain(oldMain, error);
                m_store->AttachLeftoverJournal(error);
                return false;
            }
        }
        auto store = std::make_unique<LineStore>();
        if (!store->OpenMain(abs, error) || (hadJournal && !store->AttachLeftoverJournal(error)) ||
            (scratch && !store->AdoptScratchJournal(scratchPath, error))) {
            setError(QStringLiteral("The renamed database %1 cannot be opened: %2").arg(abs, error),
                     QStringLiteral("无法打开重命名后的数据库%1：%2").arg(abs, error));
            // By now the file does have its new name, so the database goes along with it even
            // though the call reports a failure.
            m_store = std::move(store);
            m_path = abs;
            return false;
        }
        m_store = std::move(store);
        // Restoring the journal ended a running checkpoint.
        m_checkpoint = false;
    }
    // Without a file of its own at m_path the database gets here directly. Only the path changes
    // then, and the next SaveFile writes the file there.
    m_path = abs;
    return true;
}

bool ZrDataBase::ClearUp()
{
    auto l = lock();
    if (!m_store || !m_store->HasMain() || m_store->MainPath() != m_path || m_readOnly) {
        setError(QStringLiteral("There is no database file to organise."), QStringLiteral("没有可整理的数据库文件。"));
        return false;
    }
    if (journalActive())
        flushPending(false);
    // VACUUM rewrites the main file without its free pages. SQLite refuses it while a transaction
    // is open on the connection. Unsaved changes are flushed to the journal first and stay there;
    // they are not saved by this.
    if (!m_store->Main().Exec("VACUUM")) {
        setError(QStringLiteral("The database could not be organised: %1").arg(m_store->Main().LastError()),
                 QStringLiteral("数据库整理失败：%1").arg(m_store->Main().LastError()));
        return false;
    }
    return true;
}

bool ZrDataBase::ClearUp(const QString& path)
{
    const QString abs = absolutePath(path);
    {
        // The lock covers just the comparison with m_path, so a long run on another file does not
        // hold up this database.
        auto l = lock();
        if (!abs.isEmpty() && abs == m_path)
            return ClearUp();
    }
    QString detail;
    if (zrdb::InspectFile(abs, detail) != zrdb::FileCheck::Ok) {
        setError(QStringLiteral("%1 is not a readable line database (%2).").arg(abs, detail),
                 QStringLiteral("%1不是可读的线数据库（%2）。").arg(abs, detail));
        return false;
    }
    if (zr::ZrDocumentLock::IsOpenInProcess(abs) || zr::ZrDocumentLock::IsLockedByOtherProcess(abs) ||
        LineStore::ProbeJournal(zr::BackupPath(abs), QString()) < 0) {
        setError(QStringLiteral("The database %1 is in use.").arg(abs), QStringLiteral("数据库%1正在使用中。").arg(abs));
        return false;
    }
    if (!LineStore::Vacuum(abs, detail)) {
        setError(QStringLiteral("The database could not be organised: %1").arg(detail),
                 QStringLiteral("数据库整理失败：%1").arg(detail));
        return false;
    }
    return true;
}

// Changes the path alone: the store keeps the old file. As the two paths then differ,
// journalActive turns false unless the journal is a scratch one, edits wait in memory, and the
// next SaveFile writes the whole database to the new path.
void ZrDataBase::SetDbPath(const QString& path)
{
    auto l = lock();
    const QString abs = absolutePath(path);
    if (abs == m_path)
        return;
    saveSettingsStore();
    m_path = abs;
}

QString ZrDataBase::GetDbPath() const
{
    auto l = lock();
    return m_path;
}

QString ZrDataBase::GetDbName() const
{
    auto l = lock();
    return m_path.isEmpty() ? QString() : zr::FileNameOf(m_path);
}

QString ZrDataBase::GetDbDir() const
{
    auto l = lock();
    return m_path.isEmpty() ? QString() : zr::FolderOf(m_path);
}

void ZrDataBase::SetCreateDateTime()
{
    auto l = lock();
    m_createTime = nowText();
    markHeaderDirty();
    commitOperation();
}

QString ZrDataBase::GetCreateDateTime() const
{
    auto l = lock();
    return m_createTime;
}

QString ZrDataBase::GetLastDateTime() const
{
    auto l = lock();
    return m_modifyTime;
}

bool ZrDataBase::IsEmptyDb() const
{
    auto l = lock();
    if (m_lines.empty())
        return true;
    // One line without points also counts as empty. That is just what AddDefaultDB puts into a
    // database without lines.
    return m_lines.size() == 1 && m_lines[0]->GetPointCount() == 0;
}

void ZrDataBase::AddDefaultDB()
{
    auto l = lock();
    if (m_lines.empty()) {
        AddLine(0, QString::fromLatin1(ZR_LINE_TYPES[0]), QStringLiteral("0"));
        SetIndex(0);
    }
}

// Returns the one settings object of this database, attached to "<path>.xml". The attachment
// follows m_path on the next call, not at the moment the path changes. The database owns the
// object, so callers must not delete it or use it after the database is gone.
CXMLSetting* ZrDataBase::GetXmlDBSetting()
{
    auto l = lock();
    const QString wanted = m_path.isEmpty() ? QString() : m_path + QStringLiteral(".xml");
    if (wanted.isEmpty()) {
        m_xmlHeldWithoutFile = true;
    } else if (wanted != m_xmlAttached) {
        // Settings held while there was no path are taken along with SetPath. In the other case
        // OpenXml switches to the file that belongs to the new path.
        if (m_xmlHeldWithoutFile && m_xmlAttached.isEmpty())
            m_xml->SetPath(wanted);
        else
            m_xml->OpenXml(wanted);
        m_xmlAttached = wanted;
        m_xmlHeldWithoutFile = false;
    }
    return m_xml.get();
}

void ZrDataBase::saveSettingsStore()
{
    if (!m_xmlAttached.isEmpty())
        m_xml->Save();
}

bool ZrDataBase::IsModified() const
{
    auto l = lock();
    return m_modified;
}

// ============================================================================
// checkpoints

void ZrDataBase::ResumeDB()
{
    // Goes back to the checkpoint in one of three ways: by rolling back the journal to it, by
    // dropping the journal and reading the saved file again, or by emptying a database that has no
    // file. Called with no checkpoint set, it drops every unsaved change.
    auto l = lock();
    if (m_checkpointUnkept) {
        setError(QStringLiteral("The changes of the tool cannot be undone: no checkpoint could be kept when it "
                                "started. They stay, with every earlier change."),
                 QStringLiteral("无法撤消工具所做的修改：工具开始时未能保存检查点。这些修改与之前的修改均保留。"));
        return;
    }
    m_journalFailed = false;
    // While the generation is 1 the journal keeps what was written since BeginCheckpoint apart,
    // and just that part is rolled back. Edits made before the checkpoint stay.
    if (m_checkpoint && m_store && m_store->HasJournal() && m_store->Generation() == 1) {
        QString error;
        if (!m_store->RollbackCheckpoint(error)) {
            setError(QStringLiteral("The changes of the tool could not be undone: %1").arg(error),
                     QStringLiteral("无法撤消工具所做的修改：%1").arg(error));
            return;
        }
        const int cur = m_curLine;
        loadFromStore();
        // Edits made before the checkpoint are still unsaved after the rollback, so the flag
        // returns to its value at the checkpoint and not simply to false.
        m_modified = m_modifiedAtCheckpoint;
        if (cur >= 0 && cur < int(m_lines.size()))
            m_curLine = cur;
        return;
    }
    if (m_store && m_store->HasMain()) {
        // Reading the store again also brings back the stored current line. The user's position is
        // kept instead, as long as that line still exists.
        const int cur = m_curLine;
        // Without a separate generation, SetCheckpoint found nothing unsaved or had no journal to
        // divide. The saved file is then the checkpoint, and the journal holds only later changes.
        m_store->DropJournal();
        loadFromStore();
        if (cur >= 0 && cur < int(m_lines.size()))
            m_curLine = cur;
    } else {
        if (m_store)
            m_store->DropJournal();
        m_store.reset();
        resetState();
    }
    m_modified = false;
}

bool ZrDataBase::startScratchJournal()
{
    // Why a journal rather than a snapshot in memory: a channel keeps its
    // samples in plain vectors that a dozen writers in ZrChannel, ZrLine and
    // this class change in place. A snapshot would have to copy every channel
    // at the checkpoint (the whole database, however little the tool touches)
    // or hook a pre-image into every writer, where one forgotten hook loses
    // edits without a trace. The journal already keeps the checkpoint's chunks
    // untouched and writes only what changes: once the pending edits are
    // written, a tool run costs what it changes, samples may leave memory, and
    // rollback is the same tested path as for any file with a journal.
    if (!m_store)
        m_store = std::make_unique<LineStore>();
    QString error;
    // Tells whether the store was made just for this journal. Such a store is removed again on
    // failure, so that the database does not keep one with neither a file nor a journal.
    const bool haveFile = m_store->HasMain();
    if (!m_store->StartScratchJournal(error)) {
        if (!haveFile)
            m_store.reset();
        setError(QStringLiteral("No checkpoint could be set: %1").arg(error),
                 QStringLiteral("无法设置检查点：%1").arg(error));
        return false;
    }
    if (!haveFile) {
        // Never saved: all of the database is a change that nothing holds yet.
        const bool modified = m_modified;
        markHeaderDirty();
        markLineOrderDirty();
        markColumnOrderDirty();
        for (const auto& column : m_columns)
            markColumnDirty(column.get());
        for (const auto& line : m_lines) {
            line->markDirty();
            if (!line->m_seriesLoaded)
                continue;
            for (const auto& ch : line->m_channels) {
                // A channel without samples in memory has no values to write, but its start,
                // increment and count still have to go in.
                if (ch->m_loaded)
                    ch->markAllDirty();
                else
                    ch->markMetaDirty();
            }
        }
        // The mark calls above set m_modified. Writing the journal is no edit, so the flag gets
        // its earlier value back.
        m_modified = modified;
    }
    if (!flushPending(false)) {
        // The edits stay in memory, marked as pending.
        m_store->DropJournal();
        if (!haveFile)
            m_store.reset();
        return false;
    }
    startFlusher();
    return true;
}

// After this call ResumeDB can return to the present state. Pending edits are flushed first, so
// that they lie below the checkpoint and are not undone with the tool's changes.
void ZrDataBase::SetCheckpoint()
{
    auto l = lock();
    if (journalActive())
        flushPending(false);
    if (!m_store || !m_store->HasJournal()) {
        // Unchanged, the saved state (or the empty database) is the
        // checkpoint; else the edits so far must be held where ResumeDB
        // finds them.
        if (m_modified && !startScratchJournal()) {
            // ResumeDB must not fall back to the saved state now: that would
            // lose the edits made before the tool.
            m_checkpoint = false;
            m_checkpointUnkept = true;
            return;
        }
    }
    if (m_store && m_store->HasJournal()) {
        QString error;
        // There is one level only. An older checkpoint is folded into the journal's base before a
        // new one begins, so ResumeDB goes back to the latest call.
        if (m_store->Generation() == 1)
            m_store->FoldCheckpoint(error);
        m_store->BeginCheckpoint();
    }
    m_checkpoint = true;
    m_checkpointUnkept = false;
    m_modifiedAtCheckpoint = m_modified;
}

void ZrDataBase::ClearCheckpoint()
{
    auto l = lock();
    // Folding keeps the changes made since the checkpoint by joining them to the earlier unsaved
    // ones. They are not written to the database file here.
    if (m_store && m_store->HasJournal() && m_store->Generation() == 1) {
        flushPending(false);
        QString error;
        if (!m_store->FoldCheckpoint(error))
            setError(error, error);
    }
    m_checkpoint = m_checkpointUnkept = false;
}

bool ZrDataBase::HasCheckpoint() const
{
    auto l = lock();
    return m_checkpoint;
}

// ============================================================================
// change tracking and the journal

void ZrDataBase::changed()
{
    // Gives the database a new stamp and lets go of the derived data kept for the old one. Many
    // callers hold the lock already, so lock() has to allow the same thread to enter more than
    // once.
    auto l = lock();
    m_dataStamp.store(NextDataStamp(), std::memory_order_release);
    m_derived.reset();
}

// Reads without the lock; the acquire pairs with the release in changed(). The value may be out of
// date as soon as it is returned, which is why KeepDerived compares it again under the lock.
std::uint64_t ZrDataBase::DataStamp() const { return m_dataStamp.load(std::memory_order_acquire); }

// Meant for results worked out without the lock: take the stamp, compute, then hand both in. If
// the database changed in the meantime, the stamps differ and the result is dropped instead of
// being kept as current.
void ZrDataBase::KeepDerived(std::uint64_t stamp, std::shared_ptr<const Derived> data)
{
    auto l = lock();
    if (stamp != DataStamp())
        return;
    m_derived = std::move(data);
    m_derivedStamp = stamp;
}

std::shared_ptr<const ZrDataBase::Derived> ZrDataBase::KeptDerived(std::uint64_t stamp) const
{
    auto l = lock();
    // Shares ownership with the reader, so data handed out stays valid after changed() drops the
    // database's own reference.
    return stamp == DataStamp() && m_derivedStamp == stamp ? m_derived : nullptr;
}

// Sets no mark for the journal. The caller has to mark the line or channel itself, or have written
// it already as writeChannelDirect does; otherwise flushPending does not see the change.
void ZrDataBase::markModified()
{
    changed();
    m_modified = true;
}

void ZrDataBase::markHeaderDirty()
{
    changed();
    m_headerDirty = true;
    m_modified = true;
}

void ZrDataBase::markLineOrderDirty()
{
    changed();
    m_lineOrderDirty = true;
    m_modified = true;
    // An empty sort order is the sign for GetSortLineIndex to sort again.
    m_sortOrder.clear();
}

void ZrDataBase::markColumnOrderDirty()
{
    changed();
    m_columnOrderDirty = true;
    m_modified = true;
}

void ZrDataBase::markColumnDirty(ColumnDef* column)
{
    changed();
    column->dirty = true;
    m_anyColumnDirty = true;
    m_modified = true;
}

void ZrDataBase::registerDirtyChannel(ZrChannel* channel)
{
    changed();
    // The flag spares a search through the list, which a bulk change can fill with very many
    // channels. Flag and list must change together, or a channel is written twice or not at all.
    if (!channel->m_inDirtyList) {
        channel->m_inDirtyList = true;
        m_dirtyChannels.push_back(channel);
    }
}

void ZrDataBase::unregisterLine(ZrLine* line)
{
    if (!line->m_dirty)
        return;
    // The list holds plain pointers, so a line has to be taken out before it is destroyed. The
    // last entry takes its place, which saves moving the rest; the order of the list has no
    // meaning.
    auto it = std::find(m_dirtyLines.begin(), m_dirtyLines.end(), line);
    if (it != m_dirtyLines.end()) {
        *it = m_dirtyLines.back();
        m_dirtyLines.pop_back();
    }
    line->m_dirty = false;
}

void ZrDataBase::unregisterChannel(ZrChannel* channel)
{
    if (!channel->m_inDirtyList)
        return;
    auto it = std::find(m_dirtyChannels.begin(), m_dirtyChannels.end(), channel);
    if (it != m_dirtyChannels.end()) {
        *it = m_dirtyChannels.back();
        m_dirtyChannels.pop_back();
    }
    channel->m_inDirtyList = false;
}

// Tells whether edits go to a journal at all. A scratch journal counts even for a database without
// a file. Otherwise the store must hold a writable file at m_path and no earlier attempt may have
// failed. When this is false, edits wait in memory with their dirty marks until the next save.
bool ZrDataBase::journalActive() const
{
    if (m_store && m_store->JournalIsScratch())
        return true;
    return m_store && m_store->HasMain() && m_store->MainWritable() && !m_journalFailed &&
           m_store->MainPath() == m_path;
}

// The journal starts with the first write, so a file that is only looked at gets none. m_store
// must exist, which journalActive has made sure of for the callers.
bool ZrDataBase::ensureJournal()
{
    if (m_store->HasJournal())
        return true;
    QString error;
    const bool started = m_store->StartJournal(error);
    const QString moved = m_store->TakeMovedAside();
    if (!moved.isEmpty())
        noteMovedAside(m_path, moved);
    if (!started) {
        // Stops further attempts, which would otherwise fail and report again with each edit. The
        // flag is cleared by ResumeDB, by opening a file and by a full write that rebinds.
        m_journalFailed = true;
        setError(QStringLiteral("Unsaved changes of %1 cannot be journalled (%2); they are kept in memory only.")
                     .arg(m_path, error),
                 QStringLiteral("数据库%1的未保存修改无法写入日志（%2），仅保存在内存中。").arg(m_path, error));
        return false;
    }
    startFlusher();
    return true;
}

void ZrDataBase::BeginReadBatch()
{
    auto l = lock();
    if (m_store)
        m_store->BeginReadBatch();
}

void ZrDataBase::EndReadBatch()
{
    auto l = lock();
    if (m_store)
        m_store->EndReadBatch();
}

void ZrDataBase::BeginBulkChange()
{
    auto l = lock();
    // Bulks can be nested. The flags are reset by the outermost call alone, since an inner one
    // would forget a failure or an open transaction of the outer. While the depth is above 0,
    // commitOperation does nothing, so a thousand edits become one journal write.
    if (m_bulkDepth++ == 0) {
        m_bulkWriteThrough = false;
        m_bulkTxn = false;
        m_bulkFailed = false;
    }
}

void ZrDataBase::BeginWriteThroughBulk()
{
    auto l = lock();
    // Read before BeginBulkChange raises the depth. Write-through is turned on only by the
    // outermost call: an ordinary bulk around it expects its changes to wait in memory.
    const bool outermost = m_bulkDepth == 0;
    BeginBulkChange();
    m_bulkWriteThrough = outermost;
}

bool ZrDataBase::EndBulkChange()
{
    // Must be called once for each begin; a surplus call does no harm and returns true. The work
    // is done when the outermost bulk ends, so false from that call tells of a failure anywhere
    // inside it.
    auto l = lock();
    if (m_bulkDepth <= 0)
        return true;
    if (--m_bulkDepth > 0)
        return true;
    m_bulkWriteThrough = false;
    // failWriteThrough has already gone back to the checkpoint and set the error, so nothing is
    // left to write.
    if (m_bulkFailed) {
        m_bulkFailed = m_bulkTxn = false;
        return false;
    }
    if (!m_bulkTxn) {
        commitOperation();
        return true;
    }
    // Columns written through wait in the journal's open transaction: the
    // rest of the bulk joins them and one commit ends it.
    m_bulkTxn = false;
    bool ok = journalActive() && flushPending(false);
    // With nothing else pending, flushPending returns without touching the transaction. The
    // columns written through are then still waiting in it, and it has to be ended here.
    if (ok && m_store && m_store->InWrite())
        ok = m_store->EndWrite();
    if (m_store)
        m_store->StreamWrites(false);
    if (!ok) {
        const QString why = m_store ? m_store->LastError() : QString();
        failWriteThrough(why);
        return false;
    }
    return true;
}

void ZrDataBase::failWriteThrough(const QString& why)
{
    // What the bulk wrote is gone with its transaction: the columns written
    // through would read chunks that are not there, so the whole database
    // goes back to the checkpoint the bulk was allowed under.
    if (m_store) {
        m_store->AbortWrite();
        m_store->StreamWrites(false);
    }
    m_bulkTxn = false;
    // Inside a bulk the failure stays noted: later columns are refused write-through and
    // EndBulkChange returns false. When EndBulkChange itself calls this, the depth is already 0
    // and the flag stays off. The error is set after ResumeDB so that this message is the one
    // left.
    m_bulkFailed = m_bulkDepth > 0;
    ResumeDB();
    setError(QStringLiteral("The results could not be written to the journal (%1); the database is back where it "
                            "was before the tool.")
                 .arg(why),
             QStringLiteral("结果无法写入日志（%1），数据库已恢复到工具运行之前的状态。").arg(why));
}

bool ZrDataBase::InBulkChange() const
{
    auto l = lock();
    return m_bulkDepth > 0;
}

// Last step of the editing methods. The result of flushPending is not needed here: when a write
// fails the dirty marks stay, and the next commit tries the same changes again.
void ZrDataBase::commitOperation()
{
    if (m_bulkDepth > 0)
        return;
    if (journalActive())
        flushPending(false);
}

// The first edit after a quiet time is written at once, later ones are gathered. An edit at 0 ms
// is flushed and sets m_recentCommit. Edits at 10 and 20 ms just mark their chunks and
// m_pendingCells, and the flusher writes both at about 50 ms. Typing thus costs few transactions,
// while a single edit is journalled without delay.
void ZrDataBase::commitCellWrite()
{
    if (!journalActive() || m_bulkDepth > 0)
        return;
    auto tick = [this] {
        {
            // The flag is set under the mutex so that the flusher cannot miss it between testing
            // its condition and going to sleep.
            std::lock_guard<std::mutex> g(m_flushMutex);
            m_flushWanted = true;
        }
        m_flushCv.notify_one();
    };
    if (!m_recentCommit.load(std::memory_order_relaxed)) {
        // Nothing written lately: this write goes to the journal now.
        flushPending(false);
        // Needed even though nothing is pending: the flusher is what sets m_recentCommit back to
        // false after the delay.
        tick();
    } else if (!m_pendingCells.exchange(true)) {
        tick();
    }
}

void ZrDataBase::startFlusher()
{
    // Can be called again at will; a running thread is kept. The thread then lives until
    // stopFlusher.
    if (m_flusher.joinable())
        return;
    m_flusherStop = false;
    m_flusher = std::thread([this] { flusherLoop(); });
}

void ZrDataBase::stopFlusher()
{
    {
        std::lock_guard<std::mutex> g(m_flushMutex);
        m_flusherStop = true;
    }
    m_flushCv.notify_one();
    if (m_flusher.joinable())
        m_flusher.join();
}

void ZrDataBase::flusherLoop()
{
    std::unique_lock<std::mutex> fl(m_flushMutex);
    for (;;) {
        m_flushCv.wait(fl, [this] { return m_flusherStop || m_flushWanted; });
        if (m_flusherStop)
            return;
        m_flushWanted = false;
        // The delay ends early only on a stop. Edits still waiting are not written then, which
        // costs nothing as the destructor drops the journal.
        if (m_flushCv.wait_for(fl, kCellBatchDelay, [this] { return m_flusherStop; }))
            return;
        // The flush mutex is released before the database lock is taken. commitCellWrite takes the
        // two in the opposite order, so holding both here could block both threads for good.
        fl.unlock();
        {
            auto l = lock();
            // Everything is tested again under the lock, since another commit may have written the
            // edits during the delay. Within a bulk the write is left to EndBulkChange.
            if (m_pendingCells.load() && journalActive() && m_bulkDepth == 0)
                flushPending(false);
            m_recentCommit.store(false);
        }
        fl.lock();
    }
}

zrdb::HeaderRow ZrDataBase::headerRow() const
{
    zrdb::HeaderRow h;
    h.curLine = m_curLine;
    h.xId = m_xId;
    h.yId = m_yId;
    h.zId = m_zId;
    h.projName = m_projName;
    h.projParam = m_projParam;
    h.createTime = m_createTime;
    h.modifyTime = m_modifyTime;
    h.nextLineId = m_nextLineId;
    h.nextChannelId = m_nextChannelId;
    // Without a store no value chunks have been numbered yet, so their ids start at 1.
    h.nextDataId = m_store ? m_store->NextDataId() : 1;
    h.stamp = m_store ? m_store->MainStamp() : QString();
    h.lineOrder.reserve(m_lines.size());
    for (const auto& line : m_lines)
        h.lineOrder.push_back(line->m_id);
    h.channelOrder.reserve(m_columns.size());
    for (const auto& column : m_columns)
        h.channelOrder.push_back(column->id);
    return h;
}

namespace {

// Leaves id and master to the caller. The number of points is passed in because writeChannelDirect
// writes the row with a length that the line itself takes on only after the commit.
zrdb::LineRow lineRowOf(const ZrLine& line, int points)
{
    zrdb::LineRow r;
    const LineIndex& i = line.GetLineIndexRecord();
    r.type = i.lineStyle;
    r.number = i.lineNo;
    r.date = i.date;
    r.version = i.version;
    r.flight = i.flightNo;
    r.selected = i.select ? 1 : 0;
    r.fidStart = i.fidStart;
    r.points = points;
    return r;
}

} // namespace

// Writes all marked parts in one transaction: header, columns, lines, waiting series rows, changed
// chunks. The marks are cleared after the commit and not before, so after a failure everything is
// still marked and can be written again. Callers hold the database lock.
bool ZrDataBase::flushPending(bool sync)
{
    if (!journalActive())
        return false;
    const bool anything = m_headerDirty || m_lineOrderDirty || m_columnOrderDirty || m_anyColumnDirty ||
                          !m_dirtyLines.empty() || !m_dirtyChannels.empty() || !m_pendingRows.empty() ||
                          !m_releaseIds.empty();
    if (!anything) {
        m_pendingCells = false;
        if (sync && m_store->HasJournal() && m_store->BeginWrite(true))
            m_store->EndWrite();
        return true;
    }
    if (!ensureJournal())
        return false;
    zrdb::LineStore& store = *m_store;
    if (!store.BeginWrite(sync)) {
        setError(QStringLiteral("Unsaved changes could not be written to the journal: %1").arg(store.LastError()),
                 QStringLiteral("未保存的修改无法写入日志：%1").arg(store.LastError()));
        return false;
    }
    // Chunk ids are replaced in the channels while the rows are being queued, before it is known
    // whether the commit works. This list holds the earlier ids to put back.
    struct Undo {
        ZrChannel* channel;
        int chunk;
        int64_t id;
    };
    std::vector<Undo> undo;
    undo.reserve(m_dirtyChannels.size());
    std::vector<int64_t> released;
    const int64_t nextIdBefore = store.NextDataId();
    bool ok = true;
    // The header row carries the order of lines and columns too, so a change to either order
    // writes the same row.
    if (m_headerDirty || m_lineOrderDirty || m_columnOrderDirty)
        ok = store.WriteHeader(headerRow());
    if (ok && m_anyColumnDirty)
        for (const auto& column : m_columns)
            if (ok && column->dirty)
                ok = store.WriteColumn(*column);
    if (ok) {
        for (ZrLine* line : m_dirtyLines) {
            if (!ok)
                break;
            zrdb::LineRow row = lineRowOf(*line, line->GetPointCount());
            row.id = line->m_id;
            row.master = line->m_masterId;
            ok = store.QueueLine(row);
        }
    }
    // Rows and chunks are queued: they reach the journal by multi-row
    // statements (a bulk change of many new lines writes hundreds of
    // thousands of them), all before the transaction ends.
    for (const auto& row : m_pendingRows)
        if (ok)
            ok = store.QueueSeries(*row);
    for (ZrChannel* ch : m_dirtyChannels) {
        if (!ok)
            break;
        const int chunks = ChunkCount(ch->m_count);
        // A chunk id of 0 stands for a chunk of missing values, which has no row in the store.
        // Slots added by a longer count therefore read as missing until they are filled.
        ch->m_chunks.resize(chunks, 0);
        if (ch->m_anyChunkDirty) {
            const int dirtyChunks = std::min<int>(chunks, int(ch->m_dirtyChunks.size()));
            for (int k = 0; ok && k < dirtyChunks; ++k) {
                if (!ch->m_dirtyChunks[k])
                    continue;
                // A chunk row holds the samples the chunk holds in memory;
                // the rest of its slot reads as missing.
                int n = 0;
                // Three outcomes: a positive id is a new row, 0 means the row could not be queued,
                // and -1 stays when the chunk has nothing but missing values. The last is stored
                // as 0 further down, after the failure test.
                int64_t id = -1;
                if (ch->isText()) {
                    const QString* texts = ch->chunkTexts(k, n);
                    if (n > 0 && !zrdb::TextChunkIsNull(texts, n))
                        id = store.QueueChunk(zrdb::EncodeTextChunk(texts, n), true);
                } else if (const double* values = ch->chunkValues(k, n);
                           n > 0 && !zrdb::NumericChunkIsNull(values, n)) {
                    // The values stay where they are until the write ends.
                    if constexpr (std::endian::native == std::endian::little)
                        id = store.QueueChunk(values, n * 8, false);
                    else
                        id = store.QueueChunk(zrdb::EncodeNumericChunk(values, n), false);
                }
                if (id == 0) {
                    ok = false;
                    break;
                }
                if (id < 0)
                    id = 0;
                // A changed chunk gets a new row under a new id instead of being overwritten. A
                // checkpoint can go on using the old row, and the old id is released once the new
                // rows are written.
                undo.push_back({ch, k, ch->m_chunks[k]});
                if (ch->m_chunks[k] > 0)
                    released.push_back(ch->m_chunks[k]);
                ch->m_chunks[k] = id;
            }
        }
        // Written for channels with only their start, increment or count changed as well, since
        // the series row holds these beside the chunk ids.
        if (ok)
            ok = store.QueueSeries(ch->m_line->m_id, ch->m_column->id, ch->m_fidStart, ch->m_increment, ch->m_count,
                                   ch->m_chunks);
    }
    ok = ok && store.FlushQueued();
    // Releasing comes after all the new rows. If something failed before, nothing is released, and
    // the ids in m_releaseIds wait for the next attempt.
    if (ok) {
        for (int64_t id : m_releaseIds)
            store.ReleaseChunk(id);
        for (int64_t id : released)
            store.ReleaseChunk(id);
    }
    ok = ok && store.EndWrite();
    if (!ok) {
        store.AbortWrite();
        // The ids taken in the aborted transaction belong to no row, so they can be given out
        // again.
        store.SetNextDataId(nextIdBefore);
        // Runs backwards, so that the earliest id would win if a slot were listed twice.
        // Afterwards the channels point to the rows that the store still holds.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            it->channel->m_chunks[it->chunk] = it->id;
        setError(QStringLiteral("Unsaved changes could not be written to the journal: %1").arg(store.LastError()),
                 QStringLiteral("未保存的修改无法写入日志：%1").arg(store.LastError()));
        return false;
    }
    m_headerDirty = m_lineOrderDirty = m_columnOrderDirty = false;
    if (m_anyColumnDirty)
        for (const auto& column : m_columns)
            column->dirty = false;
    for (ZrLine* line : m_dirtyLines)
        line->m_dirty = false;
    m_dirtyLines.clear();
    m_anyColumnDirty = false;
    for (ZrChannel* ch : m_dirtyChannels) {
        ch->m_anyChunkDirty = false;
        ch->m_dirtyChunks.clear();
        ch->m_metaDirty = false;
        ch->m_inDirtyList = false;
    }
    m_dirtyChannels.clear();
    m_pendingRows.clear();
    m_releaseIds.clear();
    // From now until the flusher's delay has passed, commitCellWrite gathers edits instead of
    // writing each one.
    m_recentCommit.store(true);
    m_pendingCells.store(false);
    return true;
}

// Replaces all values of a numeric column by writing them straight to the journal, so that a large
// result need not stay in memory. After true the channel holds only chunk ids and its samples are
// read back on demand. False means that the values were not taken.
bool ZrDataBase::writeChannelDirect(ZrChannel* ch, const double* values, int count)
{
    // In a bulk change the values wait in memory with everything else, but
    // for a write-through bulk of a tool run that ResumeDB can undo.
    const bool through = m_bulkDepth > 0 && m_bulkWriteThrough && !m_bulkFailed && m_checkpoint &&
                         !m_checkpointUnkept;
    // Write-through is allowed only with a checkpoint that was kept. Its columns share one open
    // transaction, and a failure can be undone only by going back to that checkpoint.
    if ((m_bulkDepth > 0 && !through) || !journalActive() || !ensureJournal())
        return false;
    // Everything written before goes first, so that this call is one step
    // (in a write-through bulk it goes with the bulk's transaction).
    if (!through && !flushPending(false))
        return false;
    zrdb::LineStore& store = *m_store;
    if (!store.BeginWrite()) {
        // Columns written earlier in this bulk would be lost with the transaction, so the whole
        // bulk fails together. If this is the first one, nothing has been written yet and false is
        // enough.
        if (through && m_bulkTxn)
            failWriteThrough(store.LastError());
        return false;
    }
    if (through) {
        m_bulkTxn = true;
        store.StreamWrites(true);
        // A series row waiting for this column would land over this one.
        const int64_t lineId = ch->m_line->m_id, columnId = ch->m_column->id;
        m_pendingRows.erase(std::remove_if(m_pendingRows.begin(), m_pendingRows.end(),
                                           [&](const auto& r) {
                                               return r->lineId == lineId && r->channelId == columnId;
                                           }),
                            m_pendingRows.end());
    }
    const int64_t nextIdBefore = store.NextDataId();
    const int chunks = ChunkCount(count);
    std::vector<int64_t> ids(chunks, 0);
    QByteArray bytes;
    bool ok = true;
    for (int k = 0; ok && k < chunks; ++k) {
        const int begin = k * kChunkValues;
        // The last chunk can be shorter: with 1000 values a chunk, 2500 values are written as
        // 1000, 1000 and 500.
        const int n = std::min(kChunkValues, count - begin);
        if (zrdb::NumericChunkIsNull(values + begin, n))
            continue;
        // Chunks hold little-endian doubles of 8 bytes. On a machine of that byte order the
        // samples go out as they lie in memory; others need an encoded copy.
        if constexpr (std::endian::native == std::endian::little) {
            ids[k] = store.WriteChunk(values + begin, n * 8, false);
        } else {
            bytes = zrdb::EncodeNumericChunk(values + begin, n);
            ids[k] = store.WriteChunk(bytes.constData(), bytes.size(), false);
        }
        ok = ids[k] != 0;
    }
    zrdb::SeriesRow row;
    row.lineId = ch->m_line->m_id;
    row.channelId = ch->m_column->id;
    row.fidStart = ch->m_fidStart;
    row.increment = ch->m_increment;
    row.count = count;
    row.chunks = ids;
    ok = ok && store.WriteSeries(row);
    ZrLine* line = ch->m_line;
    const int oldCount = ch->m_count;
    int newPoints = line->GetPointCount();
    if (count > newPoints)
        newPoints = count;
    else if (oldCount == newPoints && count < oldCount) {
        newPoints = count;
        for (const auto& other : line->m_channels)
            if (other.get() != ch)
                newPoints = std::max(newPoints, other->m_count);
    }
    if (ok && newPoints != line->GetPointCount()) {
        zrdb::LineRow lr = lineRowOf(*line, newPoints);
        lr.id = line->m_id;
        lr.master = line->m_masterId;
        ok = store.WriteLine(lr);
    }
    // The channel still holds the old ids at this point, and these are the ones released. It takes
    // the new ids after the write has gone through.
    if (ok)
        for (int64_t id : ch->m_chunks)
            store.ReleaseChunk(id);
    if (through && !ok) {
        failWriteThrough(store.LastError());
        return false;
    }
    // A write-through column leaves the transaction open; EndBulkChange commits it together with
    // the rest of the bulk.
    ok = ok && (through || store.EndWrite());
    if (!ok) {
        store.AbortWrite();
        store.SetNextDataId(nextIdBefore);
        return false;
    }
    // Memory follows only after the store accepted the data, so a failure above leaves the channel
    // as it was. If the channel is still listed in m_dirtyChannels, the next flush writes just its
    // series row again, now with the new ids.
    ch->m_count = count;
    ch->m_chunks = std::move(ids);
    ch->m_loaded = false;
    ch->dropSamples();
    ch->m_dirtyChunks.clear();
    ch->m_anyChunkDirty = false;
    line->m_pointCount = newPoints;
    line->m_countStale = false;
    markModified();
    m_recentCommit.store(true);
    return true;
}

// Describes the whole database as rows without reading samples: the series rows name chunks by id.
// The ids are current only for channels without unflushed edits. SaveFile therefore flushes first,
// and writeImage replaces the ids of the channels it writes from memory.
void ZrDataBase::collectState(zrdb::Snapshot& snap, std::vector<zrdb::SeriesRow>& series)
{
    snap = zrdb::Snapshot();
    snap.header = headerRow();
    for (const auto& column : m_columns)
        snap.columns[column->id] = *column;
    for (const auto& line : m_lines) {
        // Series rows only (no values): checked as they are read.
        line->ensureSeries();
        zrdb::LineRow row = lineRowOf(*line, line->GetPointCount());
        row.id = line->m_id;
        row.master = line->m_masterId;
        snap.lines[row.id] = row;
        for (const auto& ch : line->m_channels) {
            zrdb::SeriesRow s;
            s.lineId = line->m_id;
            s.channelId = ch->m_column->id;
            s.fidStart = ch->m_fidStart;
            s.increment = ch->m_increment;
            s.count = ch->m_count;
            s.chunks = ch->m_chunks;
            s.chunks.resize(ChunkCount(s.count), 0);
            series.push_back(std::move(s));
        }
    }
}

bool ZrDataBase::canReplaceFile(const QString& abs) const
{
    // A read-only file stays as it is, even though its folder would allow
    // replacing it.
    if (QFileInfo::exists(abs) && !zrdb::IsWritableFile(abs)) {
        setError(QStringLiteral("The file %1 is read-only.").arg(abs), QStringLiteral("文件%1为只读。").arg(abs));
        return false;
    }
    // Another database holding unsaved changes of that file would lose them
    // (or overwrite this save with its own).
    const bool ownJournal =
        m_store && m_store->HasJournal() && !m_store->JournalIsScratch() && m_store->MainPath() == abs;
    // The journal beside the file can be this database's own, which must not stand in the way of
    // its own save. A scratch journal does not count as such, since it lies in the temporary
    // folder.
    if (!ownJournal && LineStore::ProbeJournal(zr::BackupPath(abs), QString()) < 0) {
        setError(QStringLiteral("%1 is open with unsaved changes in another window.").arg(abs),
                 QStringLiteral("%1已在另一窗口中打开且有未保存的修改。").arg(abs));
        return false;
    }
    return true;
}

// Writes the complete database to a new file. With rebind the database then belongs to that file;
// without it, as for CopyDB, its store, dirty marks and chunk ids stay as they are. Dirty marks
// and ids change only after the new file has been finished and opened, so a failed write loses no
// edits.
bool ZrDataBase::writeImage(const QString& path, bool rebind)
{
    const QString abs = absolutePath(path);
    if (!canReplaceFile(abs))
        return false;
    zrdb::ImageWriter writer;
    QString error;
    if (!writer.Begin(abs, error)) {
        setError(QStringLiteral("The database could not be written to %1: %2").arg(abs, error),
                 QStringLiteral("数据库无法写入%1：%2").arg(abs, error));
        return false;
    }
    zrdb::Snapshot snap;
    std::vector<zrdb::SeriesRow> series;
    collectState(snap, series);
    // New chunks are numbered from the store's own counter on, because copied chunks keep their
    // ids. If the counter stands at 500, a copied chunk 123 stays 123 and the first new one gets
    // 500, so the two kinds cannot meet.
    int64_t nextId = std::max<int64_t>(1, m_store ? m_store->NextDataId() : 1);
    // Chunk ids only grow; once they are used up nothing more can be stored.
    bool idsUsedUp = false;
    // The flag stays set once the ids have run out, which lets the error message below tell this
    // case from a failed write.
    auto takeId = [&](int64_t& id) {
        idsUsedUp = idsUsedUp || !zrdb::TakeId(nextId, id);
        return !idsUsedUp;
    };
    const bool sameFile = m_store && m_store->HasMain() && m_store->MainPath() == abs;
    std::map<std::pair<int64_t, int64_t>, ZrChannel*> channels;
    for (const auto& line : m_lines)
        for (const auto& ch : line->m_channels)
            channels[{line->m_id, ch->m_column->id}] = ch.get();
    // Samples in memory are written afresh; the others are copied as stored.
    struct NewIds {
        ZrChannel* channel;
        std::vector<int64_t> ids;
    };
    std::vector<NewIds> assigned;
    // Just the columns with samples in memory. For these, memory is the newest state, edits that
    // never reached a journal included.
    std::map<std::pair<int64_t, int64_t>, ZrChannel*> loaded;
    for (const auto& line : m_lines)
        if (line->m_seriesLoaded)
            for (const auto& ch : line->m_channels)
                if (ch->m_loaded)
                    loaded[{line->m_id, ch->m_column->id}] = ch.get();
    bool ok = true;
    for (zrdb::SeriesRow& s : series) {
        if (!ok)
            break;
        auto it = loaded.find({s.lineId, s.channelId});
        if (it == loaded.end()) {
            if (m_store) {
                // Chunks that fail their checks when copied one by one are
                // read again the way a reader reads a column (a damaged index
                // can hide a row from one way of looking and not from the
                // other); what still fails is left out and reads as missing.
                std::vector<int64_t> damaged;
                ok = writer.CopyChunks(*m_store, s.chunks, damaged);
                auto found = channels.find({s.lineId, s.channelId});
                if (ok && !damaged.empty() && found != channels.end()) {
                    ZrChannel* ch = found->second;
                    std::vector<int> bad;
                    // The column is read again as a reader reads it; the rows
                    // of the chunks that failed are kept as stored.
                    std::map<int, std::pair<QByteArray, bool>> rows;
                    const std::vector<int64_t> stored = s.chunks;
                    for (size_t k = 0; k < s.chunks.size(); ++k) {
                        if (std::find(damaged.begin(), damaged.end(), s.chunks[k]) == damaged.end())
                            continue;
                        bad.push_back(int(k));
                        // The slot reads as missing unless the second reading finds the row.
                        s.chunks[k] = 0;
                    }
                    std::vector<int> failed;
                    QString readError;
                    m_store->ReadChunks(
                        stored,
                        [&](int k, const void* data, int size, bool isText) {
                            // The indices in bad were added in rising order, which binary_search
                            // depends on. The callback returns true for each row so that the
                            // reading goes on to the end.
                            if (std::binary_search(bad.begin(), bad.end(), k))
                                rows[k] = {QByteArray(static_cast<const char*>(data), size), isText};
                            return true;
                        },
                        failed, readError);
                    for (const auto& [k, row] : rows) {
                        if (!ok)
                            break;
                        // A recovered row is stored under a fresh id, with its bytes and its text
                        // flag unchanged.
                        ok = takeId(s.chunks[size_t(k)]) && writer.WriteChunk(s.chunks[size_t(k)], row.first, row.second);
                    }
                    // Reported even if the second reading found every row. The source is damaged
                    // all the same, and the test for refuse below has to know it when source and
                    // target are the same file.
                    reportChannelDamage(ch, bad, QStringLiteral("checksum"));
                } else if (!damaged.empty()) {
                    for (int64_t& id : s.chunks)
                        if (std::find(damaged.begin(), damaged.end(), id) != damaged.end())
                            id = 0;
                }
            } else {
                // Without a store a column that is not in memory has no values anywhere, so its
                // chunks are missing ones.
                std::fill(s.chunks.begin(), s.chunks.end(), 0);
            }
            continue;
        }
        ZrChannel* ch = it->second;
        const bool text = ch->isText();
        for (int k = 0; ok && k < int(s.chunks.size()); ++k) {
            int n = 0;
            const QString* texts = text ? ch->chunkTexts(k, n) : nullptr;
            const double* values = text ? nullptr : ch->chunkValues(k, n);
            const bool isNull =
                n <= 0 || (text ? zrdb::TextChunkIsNull(texts, n) : zrdb::NumericChunkIsNull(values, n));
            if (isNull) {
                s.chunks[k] = 0;
                continue;
            }
            const QByteArray payload =
                text ? zrdb::EncodeTextChunk(texts, n) : zrdb::EncodeNumericChunk(values, n);
            ok = takeId(s.chunks[k]) && writer.WriteChunk(s.chunks[k], payload, text);
        }
        // The new ids are valid only in the new file. They are kept for a rebind and ignored for a
        // copy, where the channels go on using their present store.
        if (rebind)
            assigned.push_back({ch, s.chunks});
    }
    // Set after the loop, when the highest id used is known; the header was filled before any
    // chunk was numbered.
    snap.header.nextDataId = nextId;
    // The stamp names one saved state of a file. A journal made for the earlier state no longer
    // matches and is not taken for unsaved changes of the new file.
    snap.header.stamp = zrdb::NewStamp();
    // Damage found while copying: the damaged file itself is never replaced.
    const bool refuse = sameFile && m_damaged;
    ok = ok && !refuse && writer.WriteSnapshot(snap, series);
    if (!ok) {
        error = refuse ? QStringLiteral("the file is damaged; save the database under a new name")
                : idsUsedUp ? QStringLiteral("the database has used up the numbers of its value blocks, so the "
                                             "changed values cannot be stored")
                            : writer.Db().LastError();
        writer.Abort();
    } else {
        ok = writer.Finish(error);
    }
    if (!ok) {
        setError(QStringLiteral("The database could not be written to %1: %2").arg(abs, error),
                 QStringLiteral("数据库无法写入%1：%2").arg(abs, error));
        return false;
    }
    if (!rebind)
        return true;

    auto store = std::make_unique<LineStore>();
    if (!store->OpenMain(abs, error)) {
        setError(QStringLiteral("The written database %1 cannot be opened: %2").arg(abs, error),
                 QStringLiteral("无法打开已写入的数据库%1：%2").arg(abs, error));
        return false;
    }
    // The journal may go only now that the new file is written and open, since until then it is
    // the one copy of the unsaved changes on disk.
    if (m_store)
        m_store->DropJournal();
    m_store = std::move(store);
    m_path = abs;
    m_readOnly = !m_store->MainWritable();
    // The new file holds what could be read, with the damaged parts missing.
    clearDamage();
    for (const auto& line : m_lines)
        for (const auto& ch : line->m_channels)
            ch->m_damaged = false;
    m_journalFailed = false;
    m_checkpoint = false;
    for (NewIds& a : assigned)
        a.channel->m_chunks = std::move(a.ids);
    for (ZrChannel* ch : m_dirtyChannels) {
        ch->m_anyChunkDirty = false;
        ch->m_dirtyChunks.clear();
        ch->m_metaDirty = false;
        ch->m_inDirtyList = false;
    }
    m_dirtyChannels.clear();
    for (const auto& column : m_columns)
        column->dirty = false;
    for (ZrLine* line : m_dirtyLines)
        line->m_dirty = false;
    m_dirtyLines.clear();
    // The lengths on file now equal those in memory.
    for (const auto& line : m_lines)
        line->m_storedPoints = line->GetPointCount();
    m_pendingRows.clear();
    m_releaseIds.clear();
    m_headerDirty = m_lineOrderDirty = m_columnOrderDirty = m_anyColumnDirty = false;
    return true;
}

// Reads a whole column for one use without loading it into the channel. Depending on the column's
// kind one of the two vectors is filled; the other is left alone. A channel already in memory is
// copied from there, so unsaved edits are seen.
bool ZrDataBase::readChannel(ZrChannel* ch, std::vector<double>& values, std::vector<QString>& texts)
{
    if (ch->m_loaded) {
        if (ch->isText())
            texts = ch->denseTexts();
        else
            values = ch->denseValues();
        return true;
    }
    QString error;
    bool anyStored = false;
    // A column whose chunk ids are all 0 needs no reading: the vector is filled with missing
    // values beforehand and stays so.
    for (int64_t id : ch->m_chunks)
        anyStored = anyStored || id != 0;
    std::vector<int> damaged;
    bool ok = true;
    if (ch->isText()) {
        texts.assign(ch->m_count, QString());
        if (anyStored && m_store)
            ok = m_store->ReadText(ch->m_chunks, ch->m_count, texts.data(), damaged, error);
    } else {
        values.assign(ch->m_count, ZR_NULL_VALUE);
        if (anyStored && m_store)
            ok = m_store->ReadNumeric(ch->m_chunks, ch->m_count, values.data(), damaged, error);
    }
    if (!ok)
        reportChannelDamage(ch, {}, error);
    else if (!damaged.empty())
        reportChannelDamage(ch, damaged, QStringLiteral("checksum"));
    // Single damaged chunks are reported and read as missing, but the result is still true. False
    // means that the reading as a whole failed.
    return ok;
}

// Writes chosen lines and columns to a new database; an empty list stands for all of them.
// nullMode 0 keeps every point, 1 cuts missing points off both ends of a line, 2 drops them
// wherever they are, and other values count as 0. maskChannel names the column that decides what
// is missing; without one, a point is missing if all chosen columns are.
bool ZrDataBase::SaveSubFile(const QString& path, const std::vector<int>& lineList,
                             const std::vector<int>& channelList, int maskChannel, int nullMode)
{
    const QString abs = absolutePath(path);
    std::vector<int64_t> lineIds;
    std::vector<int64_t> columnIds;
    zrdb::Snapshot snap;
    int64_t maskId = 0;
    {
        auto l = lock();
        if (abs.isEmpty() || abs == m_path) {
            setError(QStringLiteral("A sub-database cannot replace its own database."),
                     QStringLiteral("子数据库不能覆盖原数据库。"));
            return false;
        }
        if (!canReplaceFile(abs))
            return false;
        std::set<int64_t> seen;
        auto addLine = [&](int i) {
            if (i >= 0 && i < int(m_lines.size()) && seen.insert(m_lines[i]->m_id).second)
                lineIds.push_back(m_lines[i]->m_id);
        };
        if (lineList.empty())
            for (int i = 0; i < int(m_lines.size()); ++i)
                addLine(i);
        else
            for (int i : lineList)
                addLine(i);
        seen.clear();
        auto addColumn = [&](int i) {
            if (i >= 0 && i < int(m_columns.size()) && seen.insert(m_columns[i]->id).second)
                columnIds.push_back(m_columns[i]->id);
        };
        if (channelList.empty())
            for (int i = 0; i < int(m_columns.size()); ++i)
                addColumn(i);
        else
            for (int i : channelList)
                addColumn(i);
        maskId = columnIdAt(maskChannel);
        snap.header = headerRow();
        snap.header.lineOrder = lineIds;
        snap.header.channelOrder = columnIds;
        snap.header.curLine = lineIds.empty() ? -1 : 0;
        snap.header.createTime = nowText();
        snap.header.modifyTime = snap.header.createTime;
        snap.header.stamp = zrdb::NewStamp();
        // A coordinate column that is not among the chosen ones becomes 0, so that the header does
        // not name a column the new file lacks.
        auto keep = [&](int64_t id) {
            return std::find(columnIds.begin(), columnIds.end(), id) != columnIds.end() ? id : 0;
        };
        snap.header.xId = keep(m_xId);
        snap.header.yId = keep(m_yId);
        snap.header.zId = keep(m_zId);
        for (int64_t id : columnIds)
            for (const auto& column : m_columns)
                if (column->id == id)
                    snap.columns[id] = *column;
    }
    if (nullMode < 0 || nullMode > 2)
        nullMode = 0;
    SetProgress(0);
    zrdb::ImageWriter writer;
    QString error;
    if (!writer.Begin(abs, error)) {
        setError(QStringLiteral("The sub-database could not be written to %1: %2").arg(abs, error),
                 QStringLiteral("子数据库无法写入%1：%2").arg(abs, error));
        return false;
    }
    std::vector<zrdb::SeriesRow> series;
    // Every chunk is written afresh into an empty file, so the numbers start at 1 and have nothing
    // to do with the ids of this database.
    int64_t nextId = 1;
    bool ok = true;
    const int total = std::max<int>(1, int(lineIds.size()));
    for (size_t li = 0; ok && li < lineIds.size(); ++li) {
        if (ProgressCancel()) {
            writer.Abort();
            setError(QStringLiteral("Writing the sub-database was cancelled."), QStringLiteral("已取消写入子数据库。"));
            return false;
        }
        // The lock is held per line, so other threads get their turn in between.
        auto l = lock();
        // The line is looked up again by its id. Another thread may have moved or deleted it since
        // the list was made; a deleted line is skipped.
        ZrLine* line = nullptr;
        for (const auto& candidate : m_lines)
            if (candidate->m_id == lineIds[li])
                line = candidate.get();
        if (!line)
            continue;
        line->ensureSeries();
        const int points = line->GetPointCount();
        struct ColumnData {
            ZrChannel* channel;
            std::vector<double> values;
            std::vector<QString> texts;
        };
        std::vector<ColumnData> data;
        for (int64_t id : columnIds) {
            const int index = columnIndexOf(id);
            if (index < 0)
                continue;
            // The plain pointer holds good because the lock is kept to the end of this pass
            // through the loop.
            ColumnData cd{line->m_channels[index].get(), {}, {}};
            readChannel(cd.channel, cd.values, cd.texts);
            data.push_back(std::move(cd));
        }
        // Which points count as missing.
        auto missingIn = [](const ColumnData& cd, int p) {
            // Text counts as missing when it is blank, a number when it equals ZR_NULL_VALUE. A
            // point past the column's end is missing too, so columns of different length can be
            // compared point by point.
            if (cd.channel->isText())
                return p >= int(cd.texts.size()) || cd.texts[p].trimmed().isEmpty();
            return p >= int(cd.values.size()) || cd.values[p] == ZR_NULL_VALUE;
        };
        std::vector<char> missing(points, 0);
        if (nullMode != 0) {
            ColumnData mask{nullptr, {}, {}};
            const int maskIndex = columnIndexOf(maskId);
            // The mask column need not be among the chosen ones; it is read separately and not
            // written.
            if (maskIndex >= 0) {
                mask.channel = line->m_channels[maskIndex].get();
                readChannel(mask.channel, mask.values, mask.texts);
            }
            for (int p = 0; p < points; ++p) {
                if (mask.channel) {
                    missing[p] = missingIn(mask, p);
                } else {
                    // Starts as true and turns false with the first column that has a value. With
                    // no chosen columns at all it stays true and the point counts as missing.
                    bool all = true;
                    for (const ColumnData& cd : data)
                        all = all && missingIn(cd, p);
                    missing[p] = all;
                }
            }
        }
        std::vector<int> kept;
        kept.reserve(points);
        // Take six points of which 0, 1, 3 and 5 are missing. Mode 1 stops at first = 2 and last =
        // 4 and keeps 2, 3 and 4, the gap included. Mode 2 keeps 2 and 4. If all are missing,
        // first runs to the end, last stays below it, and nothing is kept. In mode 0 nothing is
        // marked, so every point stays.
        if (nullMode == 1) {
            int first = 0, last = points - 1;
            while (first < points && missing[first])
                ++first;
            while (last >= first && missing[last])
                --last;
            for (int p = first; p <= last; ++p)
                kept.push_back(p);
        } else {
            for (int p = 0; p < points; ++p)
                if (!missing[p])
                    kept.push_back(p);
        }
        const int shift = kept.empty() ? 0 : kept.front();
        for (ColumnData& cd : data) {
            const bool text = cd.channel->isText();
            const int own = cd.channel->m_count;
            std::vector<double> values;
            std::vector<QString> texts;
            for (int p : kept) {
                // The kept points rise, so the first one past the column's own end finishes it. A
                // short column stays short in the new file instead of being filled up with missing
                // values.
                if (p >= own)
                    break;
                if (text)
                    texts.push_back(cd.texts[p]);
                else
                    values.push_back(cd.values[p]);
            }
            zrdb::SeriesRow s;
            s.lineId = line->m_id;
            s.channelId = cd.channel->m_column->id;
            s.fidStart = cd.channel->m_fidStart + shift;
            s.increment = cd.channel->m_increment;
            s.count = static_cast<int>(text ? texts.size() : values.size());
            s.chunks.assign(ChunkCount(s.count), 0);
            for (int k = 0; ok && k < int(s.chunks.size()); ++k) {
                const int begin = k * kChunkValues;
                const int n = std::min(kChunkValues, s.count - begin);
                const bool isNull = text ? zrdb::TextChunkIsNull(texts.data() + begin, n)
                                         : zrdb::NumericChunkIsNull(values.data() + begin, n);
                if (isNull)
                    continue;
                s.chunks[k] = nextId++;
                ok = writer.WriteChunk(s.chunks[k],
                                       text ? zrdb::EncodeTextChunk(texts.data() + begin, n)
                                            : zrdb::EncodeNumericChunk(values.data() + begin, n),
                                       text);
            }
            series.push_back(std::move(s));
        }
        zrdb::LineRow row = lineRowOf(*line, static_cast<int>(kept.size()));
        row.id = line->m_id;
        row.fidStart = line->m_info.fidStart + shift;
        // The master column is kept only if it goes into the new file; otherwise the line has
        // none.
        row.master = std::find(columnIds.begin(), columnIds.end(), line->m_masterId) != columnIds.end()
                         ? line->m_masterId
                         : 0;
        snap.lines[row.id] = row;
        // Stops at 99 because the snapshot still has to be written and the file finished; 100 is
        // shown after that.
        SetProgress(std::min(99.0, 100.0 * double(li + 1) / total));
    }
    snap.header.nextDataId = nextId;
    ok = ok && writer.WriteSnapshot(snap, series);
    if (ok)
        ok = writer.Finish(error);
    else
        error = writer.Db().LastError();
    if (!ok) {
        writer.Abort();
        setError(QStringLiteral("The sub-database could not be written to %1: %2").arg(abs, error),
                 QStringLiteral("子数据库无法写入%1：%2").arg(abs, error));
        return false;
    }
    SetProgress(100);
    return true;
}

// ============================================================================
// lines

ZrLine* ZrDataBase::lineAt(int index) const
{
    return (index >= 0 && index < int(m_lines.size())) ? m_lines[index].get() : nullptr;
}

// Makes a line with one channel for each column, in column order. The caller fills in the record
// and adds the line to m_lines. The line is already marked dirty by then, which is fine because
// moving the unique_ptr does not move the object. Null means that the line ids are used up.
std::unique_ptr<ZrLine> ZrDataBase::newLine()
{
    int64_t id = 0;
    if (!zrdb::TakeId(m_nextLineId, id)) {
        setError(QStringLiteral("No more lines can be added to this database."),
                 QStringLiteral("此数据库无法再添加测线。"));
        return nullptr;
    }
    std::unique_ptr<ZrLine> line(new ZrLine(this, id));
    // A new line has nothing in the store, so ensureSeries must not look for its channels there.
    line->m_seriesLoaded = true;
    line->m_info.select = true;
    line->m_channels.reserve(m_columns.size());
    for (const auto& column : m_columns) {
        std::unique_ptr<ZrChannel> ch(new ZrChannel(this, line.get(), column.get()));
        ch->markMetaDirty();
        line->m_channels.push_back(std::move(ch));
    }
    line->markDirty();
    return line;
}

int ZrDataBase::GetLineCount() const
{
    auto l = lock();
    return static_cast<int>(m_lines.size());
}

// The pointer stays with the database and is good until the line is deleted or the contents are
// reset by opening, resuming or closing. The lock is not held after the return.
ZrLine* ZrDataBase::GetLine(int index)
{
    auto l = lock();
    return lineAt(index);
}

ZrLine* ZrDataBase::GetCurLine()
{
    auto l = lock();
    return lineAt(m_curLine);
}

int ZrDataBase::GetIndex() const
{
    auto l = lock();
    return m_curLine;
}

void ZrDataBase::SetIndex(int index)
{
    auto l = lock();
    const int n = static_cast<int>(m_lines.size());
    // A negative index selects no line, one past the end the last line: 10 with three lines gives
    // 2.
    const int cur = (n == 0 || index < 0) ? -1 : std::min(index, n - 1);
    if (cur == m_curLine)
        return;
    m_curLine = cur;
    // The current line is view state: recorded with the next write, not a change.
    m_headerDirty = true;
}

// Fills m_sortOrder with line indices and leaves m_lines as it is. Lines are ordered by type, then
// number, then version; the stable sort keeps lines equal in all three in database order. The type
// ranks are worked out once beforehand, since a sort would otherwise look them up with every
// comparison.
void ZrDataBase::ReSortLine()
{
    auto l = lock();
    const int n = static_cast<int>(m_lines.size());
    m_sortOrder.resize(n);
    for (int i = 0; i < n; ++i)
        m_sortOrder[i] = i;
    std::vector<int> rank(n);
    for (int i = 0; i < n; ++i)
        rank[i] = lineTypeRank(m_lines[i]->m_info.lineStyle);
    std::stable_sort(m_sortOrder.begin(), m_sortOrder.end(), [&](int a, int b) {
        if (rank[a] != rank[b])
            return rank[a] < rank[b];
        const int c = ZoralTools::StrCmpLogical(m_lines[a]->m_info.lineNo, m_lines[b]->m_info.lineNo);
        if (c != 0)
            return c < 0;
        return m_lines[a]->m_info.version < m_lines[b]->m_info.version;
    });
}

int ZrDataBase::GetSortLineIndex(int position) const
{
    auto l = lock();
    const int n = static_cast<int>(m_lines.size());
    if (position < 0 || position >= n)
        return -1;
    // Sorted on first use. The size shows an emptied list or a changed number of lines, but not an
    // edited type or number. Methods that change those must clear m_sortOrder themselves.
    if (int(m_sortOrder.size()) != n)
        const_cast<ZrDataBase*>(this)->ReSortLine();
    return m_sortOrder[position];
}

LineIndex ZrDataBase::GetLineIndex(int index) const
{
    auto l = lock();
    const ZrLine* line = lineAt(index);
    return line ? line->m_info : LineIndex();
}

bool ZrDataBase::SetLineIndex(int index, const LineIndex& record)
{
    auto l = lock();
    ZrLine* line = lineAt(index);
    if (!line)
        return false;
    line->m_info = record;
    line->m_info.lineStyle = storedLineType(record.lineStyle);
    line->markDirty();
    markModified();
    m_sortOrder.clear();
    commitOperation();
    return true;
}

QString ZrDataBase::GetLineFullName(int index) const
{
    auto l = lock();
    const ZrLine* line = lineAt(index);
    return line ? line->GetLineFullName() : QString();
}

void ZrDataBase::SetLineFullName(int index, const QString& type, const QString& number)
{
    auto l = lock();
    ZrLine* line = lineAt(index);
    if (!line)
        return;
    line->m_info.lineStyle = storedLineType(type);
    line->m_info.lineNo = number;
    line->markDirty();
    markModified();
    m_sortOrder.clear();
    commitOperation();
}

QString ZrDataBase::GetLineStyle(int index) const
{
    auto l = lock();
    const ZrLine* line = lineAt(index);
    return line ? line->m_info.lineStyle : QString();
}

// Turns a type name or letter into the type's letter, ignoring case and blanks around it. The
// names and letters are two lists in the same order. For an unknown text the argument is left
// unchanged.
bool ZrDataBase::GetLineTypeABFull(QString& type)
{
    const QString t = type.trimmed();
    for (int i = 0; i < ZR_LINE_TYPE_COUNT; ++i) {
        if (t.compare(QLatin1String(ZR_LINE_TYPES[i]), Qt::CaseInsensitive) == 0 ||
            (t.size() == 1 && t.at(0).toUpper() == QLatin1Char(ZR_LINE_TYPE_LETTERS[i]))) {
            type = QString(QLatin1Char(ZR_LINE_TYPE_LETTERS[i]));
            return true;
        }
    }
    return false;
}

bool ZrDataBase::TestLineType(QString& token) const
{
    if (ProcessTools::TestLineType(token))
        return true;
    auto l = lock();
    // A type outside the fixed list is known as well if some line already uses it. This comparison
    // heeds upper and lower case.
    for (const auto& line : m_lines)
        if (!token.isEmpty() && line->m_info.lineStyle == token)
            return true;
    return false;
}

// The version is not compared, so the first line with this type and number is returned whatever
// its version. The type ignores case, the number must match exactly.
int ZrDataBase::ExistLineName(const QString& type, const QString& number) const
{
    auto l = lock();
    const QString stored = storedLineType(type);
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const LineIndex& info = m_lines[i]->m_info;
        if (info.lineStyle.compare(stored, Qt::CaseInsensitive) == 0 && info.lineNo == number)
            return i;
    }
    return -1;
}

bool ZrDataBase::GetLineSelect(int index) const
{
    auto l = lock();
    const ZrLine* line = lineAt(index);
    return line && line->m_info.select;
}

void ZrDataBase::SelectLine(int index, bool select)
{
    auto l = lock();
    ZrLine* line = lineAt(index);
    if (!line || line->m_info.select == select)
        return;
    line->m_info.select = select;
    line->markDirty();
    markModified();
    commitOperation();
}

// The selection is part of the stored line record, so changing it makes the database modified.
// Lines that already have the wanted state are not marked, and if none changes nothing is written.
void ZrDataBase::SelectedAll(bool select)
{
    auto l = lock();
    bool changed = false;
    for (const auto& line : m_lines) {
        if (line->m_info.select != select) {
            line->m_info.select = select;
            line->markDirty();
            changed = true;
        }
    }
    if (changed) {
        markModified();
        commitOperation();
    }
}

void ZrDataBase::SelectedReverse()
{
    auto l = lock();
    if (m_lines.empty())
        return;
    for (const auto& line : m_lines) {
        line->m_info.select = !line->m_info.select;
        line->markDirty();
    }
    markModified();
    commitOperation();
}

// Sets the whole selection: lines of another flight are deselected, not just left as they were.
void ZrDataBase::SelectLineByFlightNo(int flightNo)
{
    auto l = lock();
    bool changed = false;
    for (const auto& line : m_lines) {
        const bool select = line->m_info.flightNo == flightNo;
        if (line->m_info.select != select) {
            line->m_info.select = select;
            line->markDirty();
            changed = true;
        }
    }
    if (changed) {
        markModified();
        commitOperation();
    }
}

bool ZrDataBase::IsExistProtectLine() const
{
    auto l = lock();
    // Protection is kept for columns, so one protected column makes this true, whatever the lines
    // are.
    for (const auto& column : m_columns)
        if (column->protect)
            return true;
    return false;
}

// Returns the index of the new line or -1. Lines of the same name are not looked for here, unlike
// in the overload that takes a CreateLineInfo. The points read as missing and take no room for
// samples, since each chunk id is 0.
int ZrDataBase::AddLine(int points, const QString& type, const QString& number)
{
    auto l = lock();
    if (points < 0 || points > kMaxPoints) {
        setError(QStringLiteral("A line cannot hold %1 points.").arg(points),
                 QStringLiteral("测线不能包含%1个点。").arg(points));
        return -1;
    }
    std::unique_ptr<ZrLine> line = newLine();
    if (!line)
        return -1;
    line->m_info.lineStyle = storedLineType(type);
    line->m_info.lineNo = number;
    for (auto& ch : line->m_channels) {
        ch->m_count = points;
        ch->m_chunks.assign(ChunkCount(points), 0);
    }
    line->m_pointCount = points;
    line->m_storedPoints = points;
    m_lines.push_back(std::move(line));
    markLineOrderDirty();
    commitOperation();
    return static_cast<int>(m_lines.size()) - 1;
}

// Makes one new line from each piece, joined from runs of points of the source line. Returns 1
// when done, 0 when step stopped it and -1 on an error. In all three cases the lines made so far
// stay and are listed in made; columns not reached read as missing.
int ZrDataBase::AddLinesOfPoints(int source, const std::vector<std::span<const LinePointRun>>& pieces,
                                 std::vector<int>& made, const std::function<bool(int piece, int column)>& step)
{
    auto l = lock();
    made.clear();
    ZrLine* raw = lineAt(source);
    if (!raw) {
        setError(QStringLiteral("There is no line %1.").arg(source), QStringLiteral("没有第%1条测线。").arg(source));
        return -1;
    }
    raw->ensureSeries();
    int result = 1;
    std::vector<int> counts;
    made.reserve(pieces.size());
    counts.reserve(pieces.size());
    // Growing the vector moves only the owning pointers, so raw goes on pointing to its line.
    m_lines.reserve(m_lines.size() + pieces.size());
    m_dirtyLines.reserve(m_dirtyLines.size() + pieces.size());
    m_dirtyChannels.reserve(m_dirtyChannels.size() + pieces.size() * m_columns.size());
    for (const std::span<const LinePointRun>& runs : pieces) {
        long long points = 0;
        bool valid = true;
        for (const LinePointRun& run : runs) {
            valid = valid && run.first >= 0 && run.count >= 0;
            // Summed in a wide type and left as soon as the limit is passed, so many long runs
            // cannot overflow the sum.
            points += run.count;
            if (points > kMaxPoints)
                break;
        }
        if (!valid) {
            setError(QStringLiteral("A line cannot be made of points before its start."),
                     QStringLiteral("测线不能由起点之前的点组成。"));
            result = -1;
            break;
        }
        if (points > kMaxPoints) {
            setError(QStringLiteral("A line cannot hold %1 points.").arg(points),
                     QStringLiteral("测线不能包含%1个点。").arg(points));
            result = -1;
            break;
        }
        std::unique_ptr<ZrLine> line = newLine();
        if (!line) {
            result = -1;
            break;
        }
        const int n = static_cast<int>(points);
        line->m_info.lineStyle = storedLineType(QString());
        for (auto& ch : line->m_channels) {
            ch->m_count = n;
            ch->m_chunks.assign(ChunkCount(n), 0);
        }
        line->m_pointCount = n;
        line->m_storedPoints = n;
        m_lines.push_back(std::move(line));
        made.push_back(static_cast<int>(m_lines.size()) - 1);
        counts.push_back(n);
    }
    if (!made.empty())
        markLineOrderDirty();
    // Column by column, so that one source column at a time is read whole:
    // a numeric column not in memory is read for this call only. The new
    // channels are listed column by column first: the loops below then walk
    // the list instead of every line's objects.
    const size_t columns = std::min(raw->m_channels.size(), m_columns.size());
    // Laid out by column, then piece: with three lines made, column 2 of piece 1 is at 2 * 3 + 1 =
    // 7.
    std::vector<ZrChannel*> outs(made.size() * columns);
    for (size_t p = 0; p < made.size(); ++p) {
        const ZrLine* line = m_lines[static_cast<size_t>(made[p])].get();
        for (size_t k = 0; k < columns; ++k)
            outs[k * made.size() + p] = line->m_channels[k].get();
    }
    for (size_t k = 0; result == 1 && k < columns; ++k) {
        const ZrChannel* src = raw->m_channels[k].get();
        const bool text = src->isText();
        const int have = src->m_count;
        // A column not in memory is read for this call only.
        const bool wasLoaded = src->m_loaded;
        src->ensureLoaded();
        for (size_t p = 0; p < made.size(); ++p) {
            ZrChannel* out = outs[k * made.size() + p];
            out->dropSamples();
            // With a source of 10 points, the runs (2, 3) and (8, 4) make a line of 7. Slots 0 to
            // 2 take points 2 to 4, slots 3 and 4 take points 8 and 9, and slots 5 and 6 stay
            // missing because the source has ended.
            int at = 0;
            for (const LinePointRun& run : pieces[p]) {
                const long long first = run.first;
                // Worked out in a wide type, since first + count can pass the range of int even if
                // both are valid.
                const long long end = first + run.count;
                const long long inEnd = std::min<long long>(end, have);
                // Slots past the source's end stay missing.
                for (long long i = first; i < inEnd; ++i) {
                    const int to = at + int(i - first);
                    if (text)
                        out->storeText(to, src->textAt(int(i)));
                    else
                        out->storeValue(to, src->valueAt(int(i)));
                }
                // Moves on by the full length of the run, also where the source ended early, so
                // that the next run starts at its proper slot.
                at += run.count;
            }
            out->m_loaded = true;
            out->markAllDirty();
            // Called with the database lock held, after the column of this piece is filled.
            // Returning false ends the work; what is filled stays.
            if (step && !step(static_cast<int>(p), static_cast<int>(k))) {
                result = 0;
                break;
            }
        }
        if (!wasLoaded) {
            // A source column loaded just for this copy leaves memory again, so a wide line does
            // not end up there as a whole.
            src->dropSamples();
            src->m_loaded = false;
        }
    }
    // Runs after an error or a stop as well, so that the lines already added reach the journal.
    markModified();
    commitOperation();
    return result;
}

// A line is told from others by type, number and version together, so the same number with another
// version is accepted. The new line starts without points.
bool ZrDataBase::AddLine(const CreateLineInfo& info)
{
    auto l = lock();
    const QString type = storedLineType(info.lineStyle);
    for (const auto& line : m_lines) {
        const LineIndex& i = line->m_info;
        if (i.lineStyle.compare(type, Qt::CaseInsensitive) == 0 && i.lineNo == info.lineNo &&
            i.version == info.version) {
            setError(QStringLiteral("The line %1 already exists.").arg(line->GetLineFullName()),
                     QStringLiteral("测线%1已存在。").arg(line->GetLineFullName()));
            return false;
        }
    }
    std::unique_ptr<ZrLine> line = newLine();
    if (!line)
        return false;
    line->m_info.lineStyle = type;
    line->m_info.lineNo = info.lineNo;
    line->m_info.date = info.date;
    line->m_info.flightNo = info.flightNo;
    line->m_info.version = info.version;
    line->m_info.select = info.select;
    m_lines.push_back(std::move(line));
    markLineOrderDirty();
    commitOperation();
    return true;
}

// With all set the whole record is taken over, as for the current line. Without it, as for many
// lines at once, number, version and selection stay each line's own, and the type changes only if
// one is given. Date and flight are set in both cases.
void ZrDataBase::applyLineRecord(ZrLine* line, const CreateLineInfo& info, bool all)
{
    if (all) {
        line->m_info.lineStyle = storedLineType(info.lineStyle);
        line->m_info.lineNo = info.lineNo;
        line->m_info.version = info.version;
        line->m_info.select = info.select;
    } else if (!info.lineStyle.isEmpty()) {
        line->m_info.lineStyle = storedLineType(info.lineStyle);
    }
    line->m_info.date = info.date;
    line->m_info.flightNo = info.flightNo;
    line->markDirty();
}

void ZrDataBase::EditLine(const CreateLineInfo& info)
{
    auto l = lock();
    ZrLine* line = lineAt(m_curLine);
    if (!line)
        return;
    applyLineRecord(line, info, true);
    markModified();
    m_sortOrder.clear();
    commitOperation();
}

void ZrDataBase::EditLineAll(const CreateLineInfo& info)
{
    auto l = lock();
    for (const auto& line : m_lines)
        applyLineRecord(line.get(), info, false);
    if (!m_lines.empty()) {
        markModified();
        m_sortOrder.clear();
        commitOperation();
    }
}

void ZrDataBase::EditLineSel(const CreateLineInfo& info)
{
    auto l = lock();
    bool changed = false;
    for (const auto& line : m_lines) {
        if (line->m_info.select) {
            applyLineRecord(line.get(), info, false);
            changed = true;
        }
    }
    if (changed) {
        markModified();
        m_sortOrder.clear();
        commitOperation();
    }
}

void ZrDataBase::DeleteLine(int index, int)
{
    auto l = lock();
    ZrLine* line = lineAt(index);
    if (!line)
        return;
    // The chunk ids are gathered before the line goes; the rows themselves are released with the
    // next flush.
    if (line->m_seriesLoaded)
        for (const auto& ch : line->m_channels)
            for (int64_t id : ch->m_chunks)
                if (id > 0)
                    m_releaseIds.push_back(id);
    // Series rows still waiting for this line must go, or the next flush would write them for a
    // line that is no longer there.
    m_pendingRows.erase(std::remove_if(m_pendingRows.begin(), m_pendingRows.end(),
                                       [&](const auto& r) { return r->lineId == line->m_id; }),
                        m_pendingRows.end());
    m_lines.erase(m_lines.begin() + index);
    const int n = static_cast<int>(m_lines.size());
    // Keeps the same line current where possible. With five lines and 3 current, deleting 1 makes
    // it 2. Deleting the current line selects the one that moves into its place, or the new last
    // line if there is none; after the only line it is -1.
    if (index < m_curLine)
        --m_curLine;
    else if (m_curLine >= n)
        m_curLine = n - 1;
    markHeaderDirty();
    markLineOrderDirty();
    commitOperation();
}

void ZrDataBase::DeleteAllLine()
{
    auto l = lock();
    if (m_lines.empty())
        return;
    for (const auto& line : m_lines)
        if (line->m_seriesLoaded)
            for (const auto& ch : line->m_channels)
                for (int64_t id : ch->m_chunks)
                    if (id > 0)
                        m_releaseIds.push_back(id);
    m_pendingRows.clear();
    m_lines.clear();
    m_curLine = -1;
    markHeaderDirty();
    markLineOrderDirty();
    commitOperation();
}

// Type and number are left alone, as they name the target line. The version is taken over together
// with flight, date, selection, start and master column.
void ZrDataBase::CopyLineProperty(int rawLine, int newLine)
{
    auto l = lock();
    ZrLine* raw = lineAt(rawLine);
    ZrLine* target = lineAt(newLine);
    if (!raw || !target || raw == target)
        return;
    target->m_info.flightNo = raw->m_info.flightNo;
    target->m_info.date = raw->m_info.date;
    target->m_info.version = raw->m_info.version;
    target->m_info.select = raw->m_info.select;
    target->m_info.fidStart = raw->m_info.fidStart;
    target->m_masterId = raw->m_masterId;
    target->markDirty();
    markModified();
    commitOperation();
}

bool ZrDataBase::SaveSelectedLine(const QString& path) const
{
    // The text is put together under the lock and written after it is released, so a slow disk
    // does not hold up other threads.
    QByteArray out;
    {
        auto l = lock();
        for (const auto& line : m_lines) {
            const LineIndex& i = line->m_info;
            // A record is three blank-separated tokens: a type or number with
            // blanks (or none) cannot be read back and is left out.
            if (!i.select || !isToken(i.lineStyle) || !isToken(i.lineNo))
                continue;
            out += QStringLiteral("%1 %2 %3\r\n").arg(i.lineStyle, i.lineNo).arg(i.version).toUtf8();
        }
    }
    // QSaveFile writes to a temporary file and puts it in place on commit. If a step fails, an
    // existing file of that name keeps its contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        setError(QStringLiteral("The file %1 cannot be written.").arg(path),
                 QStringLiteral("无法写入文件%1。").arg(path));
        return false;
    }
    return true;
}

// ============================================================================
// columns

ColumnDef* ZrDataBase::columnAt(int index) const
{
    return (index >= 0 && index < int(m_columns.size())) ? m_columns[index].get() : nullptr;
}

// References to columns are kept as ids because indices shift when columns are inserted or
// removed. An id of 0 stands for no column and gives -1, as does one whose column is gone.
int ZrDataBase::columnIndexOf(int64_t id) const
{
    if (id <= 0)
        return -1;
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i]->id == id)
            return i;
    return -1;
}

int64_t ZrDataBase::columnIdAt(int index) const
{
    const ColumnDef* c = columnAt(index);
    return c ? c->id : 0;
}

int ZrDataBase::findColumnExact(const QString& name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i]->name == name)
            return i;
    return -1;
}

int ZrDataBase::findColumnNoCase(const QString& name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i]->name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ZrDataBase::GetChannelCount() const
{
    auto l = lock();
    return static_cast<int>(m_columns.size());
}

int ZrDataBase::GetChannelIndex(const QString& name) const
{
    auto l = lock();
    // An exact match comes first, so names that differ only in case can both be reached. With the
    // columns mag and Mag, asking for Mag gives 1 and asking for MAG gives 0.
    const int exact = findColumnExact(name);
    return exact >= 0 ? exact : findColumnNoCase(name);
}

QString ZrDataBase::GetChannelName(int index) const
{
    auto l = lock();
    const ColumnDef* c = columnAt(index);
    return c ? c->name : QString();
}

bool ZrDataBase::ExistChannelName(const QString& name) const
{
    auto l = lock();
    return findColumnNoCase(name) >= 0;
}

// Adds the column and, at the same position, one channel in each line. It neither checks the name
// nor commits: both are up to the caller, who can still set more fields before the commit.
bool ZrDataBase::insertColumn(int position, const QString& name, int style, int* outIndex)
{
    position = std::clamp(position, 0, int(m_columns.size()));
    int64_t id = 0;
    if (!zrdb::TakeId(m_nextChannelId, id)) {
        setError(QStringLiteral("No more columns can be added to this database."),
                 QStringLiteral("此数据库无法再添加数据列。"));
        return false;
    }
    // Every line's columns are read first (rows only, no values): a line's
    // new column takes the line's length, which its stored columns give.
    for (const auto& line : m_lines)
        line->ensureSeries();
    auto column = std::make_unique<ColumnDef>();
    column->id = id;
    column->name = name;
    column->style = style;
    // The definition lives on the heap, so this pointer and those in the channels stay valid when
    // m_columns grows or shifts.
    ColumnDef* def = column.get();
    m_columns.insert(m_columns.begin() + position, std::move(column));
    markColumnDirty(def);
    markColumnOrderDirty();
    markHeaderDirty();
    for (const auto& line : m_lines) {
        std::unique_ptr<ZrChannel> ch(new ZrChannel(this, line.get(), def));
        ch->m_fidStart = line->m_info.fidStart;
        // The column starts as long as the line with nothing but missing values, so inserting it
        // does not change the line's length.
        ch->m_count = line->GetPointCount();
        ch->m_chunks.assign(ChunkCount(ch->m_count), 0);
        ch->markMetaDirty();
        line->m_channels.insert(line->m_channels.begin() + position, std::move(ch));
    }
    if (outIndex)
        *outIndex = position;
    return true;
}

// Takes the column out of every line and clears what refers to it: master columns, waiting rows
// and the coordinate ids. It does not commit, which lets DeleteChannelAll remove many columns in
// one step.
void ZrDataBase::removeColumnAt(int index)
{
    ColumnDef* def = columnAt(index);
    if (!def)
        return;
    const int64_t id = def->id;
    for (const auto& line : m_lines) {
        if (line->m_masterId == id) {
            line->m_masterId = 0;
            line->markDirty();
        }
        // A line's row count is that of its longest column: without its
        // columns in memory it would keep the count of the removed one.
        line->ensureSeries();
        ZrChannel* ch = line->m_channels[index].get();
        for (int64_t chunk : ch->m_chunks)
            if (chunk > 0)
                m_releaseIds.push_back(chunk);
        line->m_channels.erase(line->m_channels.begin() + index);
        // The removed column may have been the longest, so the line has to work out its length
        // again.
        line->m_countStale = true;
        line->markDirty();
    }
    m_pendingRows.erase(std::remove_if(m_pendingRows.begin(), m_pendingRows.end(),
                                       [&](const auto& r) { return r->channelId == id; }),
                        m_pendingRows.end());
    if (m_xId == id)
        m_xId = 0;
    if (m_yId == id)
        m_yId = 0;
    if (m_zId == id)
        m_zId = 0;
    // The definition goes last, after the channels that point to it.
    m_columns.erase(m_columns.begin() + index);
    markHeaderDirty();
    markColumnOrderDirty();
}

void ZrDataBase::renameColumn(int index, const QString& name)
{
    ColumnDef* c = columnAt(index);
    if (!c || c->name == name)
        return;
    c->name = name;
    markColumnDirty(c);
}

int ZrDataBase::AddChannel(const QString& name, int dataStyle, int)
{
    auto l = lock();
    if (name.trimmed().isEmpty()) {
        setError(QStringLiteral("A column needs a name."), QStringLiteral("数据列必须有名称。"));
        return -1;
    }
    const int existing = GetChannelIndex(name);
    // A column of that name, in whatever case, is returned as it is; the wanted data style is not
    // applied to it.
    if (existing >= 0)
        return existing;
    int index = -1;
    insertColumn(int(m_columns.size()), name, dataStyle, &index);
    commitOperation();
    return index;
}

bool ZrDataBase::InsertChannel(const CreateChannelInfo& info, int position)
{
    auto l = lock();
    // A negative position is refused, while one past the end is accepted and appends, because
    // insertColumn limits it.
    if (position < 0 || info.name.trimmed().isEmpty() || findColumnNoCase(info.name) >= 0) {
        setError(QStringLiteral("The column %1 cannot be inserted.").arg(info.name),
                 QStringLiteral("无法插入数据列%1。").arg(info.name));
        return false;
    }
    int index = -1;
    if (!insertColumn(position, info.name, info.dataStyle, &index))
        return false;
    // insertColumn has already marked the column dirty, and nothing is committed in between. These
    // fields therefore reach the journal in the same write as the column itself.
    ColumnDef* c = columnAt(index);
    c->unit = info.unit;
    c->decimals = info.decimals;
    c->format = info.format;
    c->protect = info.protect ? 1 : 0;
    commitOperation();
    return true;
}

int ZrDataBase::InsertChannel(const QString& name, int dataStyle, int position)
{
    auto l = lock();
    if (position < 0 || name.trimmed().isEmpty() || findColumnNoCase(name) >= 0) {
        setError(QStringLiteral("The column %1 cannot be inserted.").arg(name),
                 QStringLiteral("无法插入数据列%1。").arg(name));
        return -1;
    }
    int index = -1;
    insertColumn(position, name, dataStyle, &index);
    commitOperation();
    return index;
}

void ZrDataBase::DeleteChannel(int index)
{
    auto l = lock();
    if (!columnAt(index))
        return;
    removeColumnAt(index);
    commitOperation();
}

void ZrDataBase::DeleteChannelAll()
{
    auto l = lock();
    if (m_columns.empty())
        return;
    // Goes from the last column to the first, so that no remaining column has to move up.
    while (!m_columns.empty())
        removeColumnAt(int(m_columns.size()) - 1);
    commitOperation();
}

// Makes sure the array has count elements and returns their column indices. With Mag[1] and Mag[2]
// present and a count of 4, it adds Mag[3] and Mag[4] right behind them and returns four indices.
// If the array is already longer, just the first count members are returned and none is removed.
bool ZrDataBase::AddArrayChannel(const QString& name, int count, int, std::vector<int>& elements, bool)
{
    auto l = lock();
    elements.clear();
    if (name.trimmed().isEmpty() || count <= 0 || count > 100000) {
        setError(QStringLiteral("The array %1 with %2 elements cannot be made.").arg(name).arg(count),
                 QStringLiteral("无法建立%2个元素的数组%1。").arg(name).arg(count));
        return false;
    }
    std::vector<int> members;
    GetArChannelIndex(name, members);
    QString label = name;
    // The spelling of the existing array is kept, even if the caller writes the name in another
    // case.
    if (!members.empty())
        label = m_columns[members.front()]->arrayLabel;
    for (int k = 1; k <= count; ++k) {
        if (k <= int(members.size()))
            continue;
        const QString element = arrayElementName(label, k);
        const int existing = GetChannelIndex(element);
        if (existing >= 0) {
            // A column that already has the element's name joins the array unless it belongs to a
            // different one. In that case the call fails, but elements added before it stay and
            // are committed.
            ColumnDef* c = m_columns[existing].get();
            if (!c->arrayLabel.isEmpty() && c->arrayLabel.compare(label, Qt::CaseInsensitive) != 0) {
                setError(QStringLiteral("The column %1 belongs to another array.").arg(element),
                         QStringLiteral("数据列%1属于另一个数组。").arg(element));
                commitOperation();
                return false;
            }
            if (c->arrayLabel != label) {
                c->arrayLabel = label;
                markColumnDirty(c);
            }
            continue;
        }
        // New elements follow the last member so that the array stays together.
        std::vector<int> now;
        GetArChannelIndex(label, now);
        const int at = now.empty() ? int(m_columns.size()) : now.back() + 1;
        int index = -1;
        if (!insertColumn(at, element, ZR_STYLE_NUMERIC, &index)) {
            commitOperation();
            return false;
        }
        // Set before any commit, so the label is written together with the new column.
        m_columns[index]->arrayLabel = label;
    }
    // Read again because the inserted columns have shifted the indices found at the start.
    GetArChannelIndex(label, members);
    if (int(members.size()) > count)
        members.resize(count);
    elements = members;
    commitOperation();
    return true;
}

// The position counts from 0 within the array, and one past its end goes behind the last member.
// The name follows the position asked for: position 5 in an array of two becomes its third member,
// named label[6]. The other members keep their names until ReSortArrayChannelName numbers them
// anew.
int ZrDataBase::InsertArrayChannel(const QString& label, int position, int dataStyle)
{
    auto l = lock();
    if (label.trimmed().isEmpty()) {
        setError(QStringLiteral("An array element needs an array name."), QStringLiteral("数组元素必须有数组名。"));
        return -1;
    }
    position = std::max(0, position);
    std::vector<int> members;
    GetArChannelIndex(label, members);
    const QString stored = members.empty() ? label : m_columns[members.front()]->arrayLabel;
    int at;
    if (members.empty())
        at = int(m_columns.size());
    else if (position < int(members.size()))
        at = members[position];
    else
        at = members.back() + 1;
    int index = -1;
    if (!insertColumn(at, arrayElementName(stored, position + 1), dataStyle, &index))
        return -1;
    m_columns[index]->arrayLabel = stored;
    commitOperation();
    return index;
}

// Returns the members in column order. Callers depend on this: the first gives the array's
// spelling, and new members go behind the last.
void ZrDataBase::GetArChannelIndex(const QString& label, std::vector<int>& elements) const
{
    auto l = lock();
    elements.clear();
    if (label.isEmpty())
        return;
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (!m_columns[i]->arrayLabel.isEmpty() && m_columns[i]->arrayLabel.compare(label, Qt::CaseInsensitive) == 0)
            elements.push_back(i);
}

void ZrDataBase::ReSortArrayChannelName(const QString& label)
{
    auto l = lock();
    std::vector<int> members;
    GetArChannelIndex(label, members);
    if (members.empty())
        return;
    const QString stored = m_columns[members.front()]->arrayLabel;
    // Numbers the members from 1 in column order. renameColumn skips those whose name is already
    // right, so they are not written again.
    for (int k = 0; k < int(members.size()); ++k)
        renameColumn(members[k], arrayElementName(stored, k + 1));
    commitOperation();
}

void ZrDataBase::GetChannelArrayLabel(QStringList& labels) const
{
    auto l = lock();
    labels.clear();
    for (const auto& column : m_columns) {
        if (column->arrayLabel.isEmpty())
            continue;
        // Labels that differ only in case are one array; the spelling of its first column is
        // listed.
        bool seen = false;
        for (const QString& s : labels)
            seen = seen || s.compare(column->arrayLabel, Qt::CaseInsensitive) == 0;
        if (!seen)
            labels.push_back(column->arrayLabel);
    }
}

bool ZrDataBase::SetChannelName(int index, const QString& name)
{
    auto l = lock();
    ColumnDef* c = columnAt(index);
    if (!c || name.trimmed().isEmpty())
        return false;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        // The column itself is left out of the comparison, so a change of case alone, mag to Mag,
        // is accepted.
        if (i != index && m_columns[i]->name.compare(name, Qt::CaseInsensitive) == 0) {
            setError(QStringLiteral("Column name %1 already exists.").arg(name),
                     QStringLiteral("数据列名%1已存在。").arg(name));
            return false;
        }
    }
    renameColumn(index, name);
    commitOperation();
    return true;
}

// One database-wide column setting: changed, journalled, or left alone
// when the index names no column or the value is the same.
template <typename T>
void ZrDataBase::setColumnField(int index, T ColumnDef::*field, const T& value)
{
    auto l = lock();
    ColumnDef* c = columnAt(index);
    if (!c || c->*field == value)
        return;
    c->*field = value;
    markColumnDirty(c);
    commitOperation();
}

void ZrDataBase::SetChannelUnit(int index, const QString& unit)
{
    setColumnField(index, &ColumnDef::unit, unit);
}

void ZrDataBase::SetChannelDecimals(int index, int decimals)
{
    setColumnField(index, &ColumnDef::decimals, decimals);
}

void ZrDataBase::SetChannelFormat(int index, int format)
{
    setColumnField(index, &ColumnDef::format, format);
}

void ZrDataBase::SetChannelArrayLabel(int index, const QString& label)
{
    setColumnField(index, &ColumnDef::arrayLabel, label);
}

void ZrDataBase::SetChannelFidStart(int index, int fidStart)
{
    setSeriesField(index, &ZrChannel::m_fidStart, fidStart);
}

void ZrDataBase::SetChannelIncrement(int index, int increment)
{
    // The increment is at least 1; 0 and negative values are raised to it.
    setSeriesField(index, &ZrChannel::m_increment, std::max(1, increment));
}

// Start and increment are kept for each line's channel and not in the column definition. Setting
// one for a column therefore reads in the channels of every line and writes a series row for each
// that differs.
void ZrDataBase::setSeriesField(int index, int ZrChannel::*field, int value)
{
    auto l = lock();
    if (!columnAt(index))
        return;
    for (const auto& line : m_lines) {
        line->ensureSeries();
        ZrChannel* ch = line->m_channels[index].get();
        if (ch->*field != value) {
            ch->*field = value;
            ch->markMetaDirty();
            markModified();
        }
    }
    commitOperation();
}

void ZrDataBase::SetChannelProtect(int index, int protect)
{
    auto l = lock();
    ColumnDef* c = columnAt(index);
    // Any value other than 0 becomes 1 before the comparison, so setting 5 on a protected column
    // changes nothing.
    protect = protect ? 1 : 0;
    if (!c || c->protect == protect)
        return;
    c->protect = protect;
    markColumnDirty(c);
    commitOperation();
}

void ZrDataBase::SetChannelShow(int index, bool show)
{
    auto l = lock();
    ColumnDef* c = columnAt(index);
    if (!c || c->show == (show ? 1 : 0))
        return;
    c->show = show ? 1 : 0;
    markColumnDirty(c);
    commitOperation();
}

void ZrDataBase::SetProtectedAll(int protect)
{
    auto l = lock();
    protect = protect ? 1 : 0;
    for (const auto& column : m_columns) {
        if (column->protect != protect) {
            column->protect = protect;
            markColumnDirty(column.get());
        }
    }
    commitOperation();
}

void ZrDataBase::SetShowChannelAll(int show)
{
    auto l = lock();
    show = show ? 1 : 0;
    for (const auto& column : m_columns) {
        if (column->show != show) {
            column->show = show;
            markColumnDirty(column.get());
        }
    }
    commitOperation();
}

int ZrDataBase::GetProtected(int index) const
{
    auto l = lock();
    const ColumnDef* c = columnAt(index);
    return c ? c->protect : 0;
}

bool ZrDataBase::GetShowChannel(int index) const
{
    auto l = lock();
    const ColumnDef* c = columnAt(index);
    return c && c->show != 0;
}

// The argument is filled only for an existing column. It carries the data style too, which
// SetChannelHead does not take back.
bool ZrDataBase::GetChannelHead(int index, ChannelHead& head) const
{
    auto l = lock();
    const ColumnDef* c = columnAt(index);
    if (!c)
        return false;
    head.name = c->name;
    head.unit = c->unit;
    head.arrayLabel = c->arrayLabel;
    head.format = c->format;
    head.decimals = c->decimals;
    head.dataStyle = c->style;
    head.protect = c->protect != 0;
    head.show = c->show != 0;
    return true;
}

// The name is checked before any field is set, so a name already in use leaves the column as it
// was. An empty name keeps the present one. The data style in head is ignored; it is given when
// the column is made.
bool ZrDataBase::SetChannelHead(int index, const ChannelHead& head)
{
    auto l = lock();
    ColumnDef* c = columnAt(index);
    if (!c)
        return false;
    if (!head.name.trimmed().isEmpty() && head.name != c->name) {
        for (int i = 0; i < int(m_columns.size()); ++i)
            if (i != index && m_columns[i]->name.compare(head.name, Qt::CaseInsensitive) == 0)
                return false;
        c->name = head.name;
    }
    c->unit = head.unit;
    c->arrayLabel = head.arrayLabel;
    c->format = head.format;
    c->decimals = head.decimals;
    c->protect = head.protect ? 1 : 0;
    c->show = head.show ? 1 : 0;
    markColumnDirty(c);
    commitOperation();
    return true;
}

// ============================================================================
// coordinate columns, coordinate system, master sample

int ZrDataBase::GetXIndex() const
{
    auto l = lock();
    return columnIndexOf(m_xId);
}

// Gets the member to set by reference and stores the column's id in it. An index that names no
// column gives the id 0, which clears the setting.
void ZrDataBase::setCoordinateColumn(int64_t& column, int index)
{
    auto l = lock();
    const int64_t id = columnIdAt(index);
    if (id == column)
        return;
    column = id;
    markHeaderDirty();
    commitOperation();
}

void ZrDataBase::SetXIndex(int index)
{
    setCoordinateColumn(m_xId, index);
}

int ZrDataBase::GetYIndex() const
{
    auto l = lock();
    return columnIndexOf(m_yId);
}

void ZrDataBase::SetYIndex(int index)
{
    setCoordinateColumn(m_yId, index);
}

int ZrDataBase::GetZIndex() const
{
    auto l = lock();
    return columnIndexOf(m_zId);
}

void ZrDataBase::SetZIndex(int index)
{
    setCoordinateColumn(m_zId, index);
}

QString ZrDataBase::GetProjName() const
{
    auto l = lock();
    return m_projName;
}

void ZrDataBase::setHeaderText(QString& field, const QString& value)
{
    auto l = lock();
    if (value == field)
        return;
    field = value;
    markHeaderDirty();
    commitOperation();
}

void ZrDataBase::SetProjName(const QString& name)
{
    setHeaderText(m_projName, name);
}

QString ZrDataBase::GetProjParam() const
{
    auto l = lock();
    return m_projParam;
}

void ZrDataBase::SetProjParam(const QString& param)
{
    setHeaderText(m_projParam, param);
}

int ZrDataBase::GetMasterSample() const
{
    auto l = lock();
    const ZrLine* line = lineAt(m_curLine);
    // The master column is kept per line, and the answer is that of the current line: -1 if it has
    // none or if there is no current line.
    return line ? columnIndexOf(line->m_masterId) : -1;
}

// Sets the master column of all lines, not just the current one. Lines that already have it are
// not marked for writing.
void ZrDataBase::SetMasterSample(int channel)
{
    auto l = lock();
    const int64_t id = columnIdAt(channel);
    bool changed = false;
    for (const auto& line : m_lines) {
        if (line->m_masterId != id) {
            line->m_masterId = id;
            line->markDirty();
            changed = true;
        }
    }
    if (changed) {
        markModified();
        commitOperation();
    }
}

// The index -1 names no column, so the id becomes 0 and no line has a master column afterwards.
void ZrDataBase::CancleMasterSample() { SetMasterSample(-1); }
