/*
 * Holds one line of a database: its identity fields, its rows and one channel object per database
 * column. The channels are built when ensureSeries first runs, from the stored rows overlaid with
 * the pending ones, and stand in the order of the database's columns. Reads and edits take the
 * database's lock and call each other while holding it, so that lock has to be re-entrant. An edit
 * changes memory, marks the line or channel dirty, marks the database modified and then commits,
 * in that order.
 */
#include "libs/linedb/ZrLine.h"

#include <QStringList>
#include <algorithm>
#include <map>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/storage/ZrLineStore.h"

using zrdb::ChunkCount;
using zrdb::kMaxPoints;

namespace {

// The two tables run in parallel: the index of the matching type name picks its letter. Case is
// ignored, and a type not in the table gets 'D'.
QChar typeLetter(const QString& type)
{
    for (int i = 0; i < ZR_LINE_TYPE_COUNT; ++i)
        if (type.compare(QLatin1String(ZR_LINE_TYPES[i]), Qt::CaseInsensitive) == 0)
            return QLatin1Char(ZR_LINE_TYPE_LETTERS[i]);
    return QLatin1Char('D');
}

} // namespace

ZrLine::ZrLine(ZrDataBase* db, int64_t id) : m_db(db), m_id(id) {}

ZrLine::~ZrLine()
{
    // Channels first: they unregister from the database's dirty list.
    m_channels.clear();
    // The database is still used here, so it must outlive its lines.
    m_db->unregisterLine(this);
}

// Builds m_channels once and returns true even when the read fails: trouble shows in the channels'
// m_damaged flag and in the report to the database. Callers hold the database's lock.
bool ZrLine::ensureSeries() const
{
    if (m_seriesLoaded)
        return true;
    // Raised before the read, so a failed read is not repeated on the next call.
    m_seriesLoaded = true;
    std::map<int64_t, zrdb::SeriesRow> rows;
    QString error;
    bool ok = true;
    if (m_db->m_store)
        ok = m_db->m_store->ReadSeries(m_id, rows, error);
    // Pending rows go in second, so they replace what the store returned for the same channel.
    for (const auto& row : m_db->m_pendingRows)
        if (row->lineId == m_id)
            rows[row->channelId] = *row;
    // A column whose row is missing or damaged reads as missing values over
    // the length its sound columns give (never over a count the damaged row
    // claims); it is flagged, the same on every call.
    int soundPoints = 0;
    bool anySound = false;
    // With sound rows of 100 and 80 points and a damaged one claiming 9000, soundPoints ends at
    // 100.
    for (const auto& [id, row] : rows) {
        if (!row.damaged) {
            soundPoints = std::max(soundPoints, row.count);
            anySound = true;
        }
    }
    // Without columns nothing else gives a length, so the line's own stored count is used, held
    // within 0 to kMaxPoints.
    if (!anySound && ok && m_db->m_columns.empty())
        soundPoints = std::clamp(m_storedPoints, 0, kMaxPoints);
    auto* self = const_cast<ZrLine*>(this);
    m_channels.clear();
    m_channels.reserve(m_db->m_columns.size());
    int points = 0;
    QStringList damagedNames;
    QString why;
    // Following the column order makes an index into m_channels equal to the column index, which
    // channelAt depends on. A row whose column does not exist gets no channel.
    for (const auto& column : m_db->m_columns) {
        std::unique_ptr<ZrChannel> ch(new ZrChannel(m_db, self, column.get()));
        auto it = rows.find(column->id);
        if (ok && it != rows.end() && !it->second.damaged) {
            ch->m_fidStart = it->second.fidStart;
            ch->m_increment = std::max(1, it->second.increment);
            ch->m_count = it->second.count;
            ch->m_chunks = it->second.chunks;
        } else {
            ch->m_fidStart = m_info.fidStart;
            ch->m_count = soundPoints;
            // Filled with zeros for the length chosen above; the damaged row's own chunk entries
            // are not used.
            ch->m_chunks.assign(ChunkCount(ch->m_count), 0);
            ch->m_damaged = true;
            // Only the first ten names go into the message, but later damaged columns are flagged
            // just the same.
            if (damagedNames.size() < 10)
                damagedNames.push_back(column->name);
            // Keeps the reason of the first damaged column only. A failed read outranks a missing
            // record, which outranks the row's own problem.
            if (why.isEmpty())
                why = !ok ? error : it == rows.end() ? QStringLiteral("its record is missing") : it->second.problem;
        }
        points = std::max(points, ch->m_count);
        m_channels.push_back(std::move(ch));
    }
    // Without columns the loop leaves points at 0, so the count settled before it is taken.
    m_pointCount = m_db->m_columns.empty() ? soundPoints : points;
    m_countStale = false;
    if (!damagedNames.isEmpty()) {
        const QString names = damagedNames.join(QStringLiteral(", "));
        const QString db = m_db->m_path;
        m_db->reportDamage(
            QStringLiteral("The database %1 is damaged: the record of column %2 on line %3 cannot be used (%4); its "
                           "values read as missing. The database is read-only now; save it under a new name.")
                .arg(db, names, GetLineFullName(), why),
            QStringLiteral("数据库%1已损坏：测线%3上数据列%2的记录无法使用（%4），其数值按缺失值处理。"
                           "数据库现为只读，请另存为新文件。")
                .arg(db, names, GetLineFullName(), why));
    }
    return true;
}

void ZrLine::markDirty()
{
    m_db->changed();
    // The flag keeps the line from being listed twice, however many edits come before it is
    // cleared.
    if (!m_dirty) {
        m_dirty = true;
        m_db->m_dirtyLines.push_back(this);
    }
}

void ZrLine::recountPoints() const
{
    int points = 0;
    for (const auto& ch : m_channels)
        points = std::max(points, ch->m_count);
    m_pointCount = points;
    m_countStale = false;
}

ZrChannel* ZrLine::channelAt(int index) const
{
    // The size can only be tested after ensureSeries, since m_channels is empty until then.
    if (index < 0 || !ensureSeries() || index >= int(m_channels.size()))
        return nullptr;
    return m_channels[index].get();
}

// ---- rows -------------------------------------------------------------------------

int ZrLine::GetPointCount() const
{
    auto l = m_db->lock();
    // The stored line record's count is not trusted: the columns give it.
    ensureSeries();
    if (m_countStale)
        recountPoints();
    return m_pointCount;
}

// Returns the index of the new row, which is the old point count, or -1 when the line is full.
// Shorter channels are brought up to the common length: channels of 5 and 3 points both become 6,
// and the result is 5.
int ZrLine::AddRow()
{
    auto l = m_db->lock();
    ensureSeries();
    const int row = GetPointCount();
    if (row >= kMaxPoints)
        return -1;
    for (auto& ch : m_channels)
        if (ch->m_count < row + 1)
            ch->resizeLoaded(row + 1);
    // Set directly because recountPoints would give 0 on a line without columns.
    m_pointCount = row + 1;
    m_countStale = false;
    markDirty();
    m_db->markModified();
    m_db->commitCellWrite();
    return row;
}

void ZrLine::InsertRow(int at, int count)
{
    auto l = m_db->lock();
    ensureSeries();
    const int points = GetPointCount();
    at = std::clamp(at, 0, points);
    // The sum is formed in 64 bits, so a huge count cannot overflow before the comparison. An
    // insert that would pass the limit is refused whole.
    if (count <= 0 || int64_t(points) + count > kMaxPoints)
        return;
    for (auto& ch : m_channels) {
        // A channel that ends before the insertion point keeps its length. Inserting 2 rows at 4
        // leaves a channel of 3 points alone, while one of 4 becomes 6 and one of 10 becomes 12.
        if (ch->m_count < at)
            continue;
        ch->ensureLoaded();
        ch->shiftSamples(at, count);
        ch->resizeLoaded(ch->m_count + count);
        // Samples from the insertion point to the new end have moved, so those chunks need
        // writing; chunks wholly before it do not. m_count is already the new length here.
        ch->markChunksDirty(at, ch->m_count - 1);
    }
    recountPoints();
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

void ZrLine::DeleteRow(int first, int count)
{
    auto l = m_db->lock();
    ensureSeries();
    // Rows before 0 are cut off the request: first -2 with count 5 becomes first 0 with count 3.
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count <= 0)
        return;
    bool changed = false;
    for (auto& ch : m_channels) {
        if (first >= ch->m_count)
            continue;
        // Each channel loses only what it has: at 10 points, deleting 5 from row 8 removes 2.
        const int n = std::min(count, ch->m_count - first);
        ch->ensureLoaded();
        ch->shiftSamples(first, -n);
        ch->resizeLoaded(ch->m_count - n);
        ch->markChunksDirty(first, ch->m_count - 1);
        changed = true;
    }
    // When the range lies past the end of the channels, nothing is marked or committed.
    if (!changed)
        return;
    recountPoints();
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

// ---- channels ------------------------------------------------------------------------

ZrChannel* ZrLine::GetChannel(int index)
{
    // The channel stays owned by the line, and the result is null for an index out of range. The
    // lock covers the look-up only, not later use of the pointer.
    auto l = m_db->lock();
    return channelAt(index);
}

int ZrLine::GetChannelCount() const
{
    auto l = m_db->lock();
    // Read from the database's columns, so asking for the count does not load the series.
    return static_cast<int>(m_db->m_columns.size());
}

int ZrLine::GetChannelIndex(const QString& name) const { return m_db->GetChannelIndex(name); }

int ZrLine::GetChannelRelativeStart(int channel) const
{
    auto l = m_db->lock();
    const ZrChannel* ch = channelAt(channel);
    if (!ch)
        return 0;
    // A channel starting at 1005 on a line starting at 1000 gives 5. The difference of two ints
    // may not fit an int, so it is taken in 64 bits and clamped.
    const int64_t relative = int64_t(ch->m_fidStart) - m_info.fidStart;
    return static_cast<int>(std::clamp<int64_t>(relative, INT32_MIN, INT32_MAX));
}

int ZrLine::GetLineFidStart() const
{
    auto l = m_db->lock();
    return m_info.fidStart;
}

int ZrLine::GetLineMasterSample() const
{
    auto l = m_db->lock();
    // The master is kept as a column id, so it does not hang on the column's position; id 0 means
    // none and reads as -1.
    return m_masterId ? m_db->columnIndexOf(m_masterId) : -1;
}

void ZrLine::SetLineMasterSample(int channel)
{
    auto l = m_db->lock();
    const int64_t id = m_db->columnIdAt(channel);
    if (id == m_masterId)
        return;
    m_masterId = id;
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

// ---- identity -------------------------------------------------------------------------

QString ZrLine::GetLineFullName() const
{
    auto l = m_db->lock();
    // An unlisted type with number "100" and version 2 gives "D100.2"; version 0 adds no suffix,
    // giving "D100".
    QString name = typeLetter(m_info.lineStyle) + m_info.lineNo;
    if (m_info.version != 0)
        name += QLatin1Char('.') + QString::number(m_info.version);
    return name;
}

bool ZrLine::GetLineSelect() const
{
    auto l = m_db->lock();
    return m_info.select;
}

void ZrLine::SetLineSelect(bool select)
{
    auto l = m_db->lock();
    // An unchanged flag returns early, so repeating a selection neither marks the database
    // modified nor commits.
    if (m_info.select == select)
        return;
    m_info.select = select;
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

int ZrLine::GetLineFlightNo() const
{
    auto l = m_db->lock();
    return m_info.flightNo;
}

void ZrLine::SetLineFlightNo(int flightNo)
{
    auto l = m_db->lock();
    m_info.flightNo = flightNo;
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

QString ZrLine::GetLineDate() const
{
    auto l = m_db->lock();
    return m_info.date;
}

void ZrLine::SetLineDate(const QString& date)
{
    auto l = m_db->lock();
    m_info.date = date;
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

QString ZrLine::GetLineNo() const
{
    auto l = m_db->lock();
    return m_info.lineNo;
}

void ZrLine::SetLineNo(const QString& number)
{
    auto l = m_db->lock();
    // GetLineFullName builds the name afresh on each call, so no cached name needs updating.
    m_info.lineNo = number;
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

QString ZrLine::GetLineStyle() const
{
    auto l = m_db->lock();
    return m_info.lineStyle;
}

void ZrLine::SetLineStyle(const QString& type)
{
    auto l = m_db->lock();
    // A copy is tested because the check may rewrite it. If the type is refused, the caller's text
    // is stored as given.
    QString stored = type;
    if (!ProcessTools::TestLineType(stored))
        stored = type;
    m_info.lineStyle = stored;
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

int ZrLine::GetLineVersion() const
{
    auto l = m_db->lock();
    return m_info.version;
}

void ZrLine::SetLineVersion(int version)
{
    auto l = m_db->lock();
    m_info.version = version;
    markDirty();
    m_db->markModified();
    m_db->commitOperation();
}

// ---- column edits on this line ---------------------------------------------------------

void ZrLine::ChangeFiducial(int channel, int base, int increment)
{
    auto l = m_db->lock();
    ZrChannel* ch = channelAt(channel);
    if (!ch)
        return;
    ch->m_fidStart = base;
    // An increment of 0 or less becomes 1, the same floor ensureSeries applies. Only the numbering
    // changes here; the samples stay.
    ch->m_increment = std::max(1, increment);
    ch->markMetaDirty();
    m_db->markModified();
    m_db->commitOperation();
}

void ZrLine::CopyChannelDataAndInfo(int source, int target)
{
    auto l = m_db->lock();
    ZrChannel* src = channelAt(source);
    ZrChannel* dst = channelAt(target);
    if (!src || !dst || src == dst)
        return;
    src->ensureLoaded();
    // The target counts as loaded without being read, since its old samples are dropped at once
    // and replaced from the source.
    dst->m_loaded = true;
    dst->dropSamples();
    if (src->isText() == dst->isText()) {
        dst->m_texts = src->m_texts;
        dst->m_values = src->m_values;
    } else if (dst->isText()) {
        // Only the chunks that hold samples are converted.
        for (size_t k = 0; k < src->m_values.size(); ++k) {
            // Sample i of chunk k belongs at k * kChunkValues + i, so chunks passed over do not
            // shift later samples. The target channel does the conversion, here and in the branch
            // below.
            int n = 0;
            const double* p = src->chunkValues(int(k), n);
            for (int i = 0; i < n; ++i)
                dst->storeText(int(k) * zrdb::kChunkValues + i, dst->valueToStoredText(p[i]));
        }
    } else {
        for (size_t k = 0; k < src->m_texts.size(); ++k) {
            int n = 0;
            const QString* p = src->chunkTexts(int(k), n);
            for (int i = 0; i < n; ++i)
                dst->storeValue(int(k) * zrdb::kChunkValues + i, dst->textToValue(p[i]));
        }
    }
    dst->m_fidStart = src->m_fidStart;
    dst->m_increment = src->m_increment;
    // Takes the source's length even where its last chunks held no samples to store.
    dst->resizeLoaded(src->m_count);
    dst->markAllDirty();
    // The target may have been the longest channel: if it shrinks from 10 points to 6 and no other
    // is longer, the line's count drops to 6.
    recountPoints();
    m_db->markModified();
    m_db->commitOperation();
}

LineIndex ZrLine::GetLineIndexRecord() const
{
    auto l = m_db->lock();
    return m_info;
}
