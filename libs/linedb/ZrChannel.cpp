/*
 * Keeps one channel's samples, numbers or texts, in fixed-size chunks and serves reads and edits
 * on them. Stored chunks are read by ensureLoaded on first need, while bulk numeric reads and
 * writes can bypass the tables in memory. Chunks in memory may be short or empty, and what they do
 * not hold reads as missing. An edit changes the table, resizes if needed, marks chunks or head
 * data dirty, and ends with markModified and a commit on the database. The accessors work under
 * the database lock, and some call others while holding it, so the lock must be recursive.
 */
#include "libs/linedb/ZrChannel.h"

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/text/ZrText.h"

using zrdb::ChunkCount;
using zrdb::kChunkValues;
using zrdb::kMaxPoints;

namespace {

bool isMissing(double v) { return v == ZR_NULL_VALUE; }
bool isMissing(const QString& t) { return t.isEmpty(); }

// Missing values at a chunk's end take no room.
template <class T>
void trimChunk(std::vector<T>& chunk)
{
    while (!chunk.empty() && isMissing(chunk.back()))
        chunk.pop_back();
    // Popping leaves the capacity allocated; swapping with an empty vector gives the memory back.
    if (chunk.empty())
        std::vector<T>().swap(chunk);
}

template <class T>
void trimTable(std::vector<std::vector<T>>& table)
{
    // Only empty chunks at the end go. An empty one in the middle must stay, because a chunk's
    // place in the table is its number.
    while (!table.empty() && table.back().empty())
        table.pop_back();
}

template <class T>
const T* sampleIn(const std::vector<std::vector<T>>& table, int64_t index)
{
    // Chunk number and offset within the chunk. A null result means a missing sample, either
    // because the chunk is absent or because it is shorter than the offset.
    const size_t k = size_t(index / kChunkValues);
    const size_t o = size_t(index % kChunkValues);
    return k < table.size() && o < table[k].size() ? &table[k][o] : nullptr;
}

// Chunk k of a column of `count` samples: what it holds, never past the
// column's end.
template <class T>
const T* chunkIn(const std::vector<std::vector<T>>& table, int k, int count, int& n)
{
    n = 0;
    if (k < 0 || size_t(k) >= table.size())
        return nullptr;
    // Room left for this chunk below count. With chunks of 4 and count 10, chunk 2 has room for 2;
    // for a chunk past the end the room is not positive and n becomes 0.
    const int64_t room = int64_t(count) - int64_t(k) * kChunkValues;
    n = int(std::clamp<int64_t>(int64_t(table[size_t(k)].size()), 0, std::max<int64_t>(room, 0)));
    return table[size_t(k)].data();
}

template <class T>
void storeIn(std::vector<std::vector<T>>& table, int index, const T& value, const T& missing)
{
    const size_t k = size_t(index / kChunkValues);
    const size_t o = size_t(index % kChunkValues);
    // Samples beyond what the chunk holds already read as missing, so storing a missing value
    // there changes nothing and allocates nothing. Any other value grows the chunk up to it, with
    // the gap filled by missing values.
    if (k >= table.size() || o >= table[k].size()) {
        if (isMissing(value))
            return;
        if (k >= table.size())
            table.resize(k + 1);
        table[k].resize(o + 1, missing);
    }
    table[k][o] = value;
}

// Points from `at` on move by `delta` (see ZrChannel::shiftSamples). Only
// chunks that receive held samples are built: a run of missing values costs
// one step per chunk and no memory.
template <class T>
void shiftTable(std::vector<std::vector<T>>& table, int64_t at, int64_t delta, const T& missing)
{
    trimTable(table);
    if (table.empty() || delta == 0)
        return;
    const int64_t C = kChunkValues;
    // One past the last held sample. This is why the table is trimmed first: back() must be a
    // chunk that holds something.
    const int64_t oldEnd = int64_t(table.size() - 1) * C + int64_t(table.back().size());
    if (oldEnd <= at)
        return;
    // A deletion takes out the points from at up to at - delta; if the held samples end inside
    // that stretch, the new end is at. With at 2 and delta -3, ten held points become seven: 0, 1,
    // 5, 6, 7, 8, 9.
    const int64_t newEnd = delta > 0 ? oldEnd + delta : std::max(at, oldEnd + delta);
    // True when the old points [lo, hi) hold nothing.
    auto holdsNothing = [&](int64_t lo, int64_t hi) {
        if (lo >= hi)
            return true;
        // Looks at whole chunks only, so the answer may be false for a range that lies in the
        // unheld part of a chunk. That costs a needless build, which trimChunk empties again, but
        // loses no samples.
        for (int64_t k = lo / C; k <= (hi - 1) / C && k < int64_t(table.size()); ++k)
            if (!table[size_t(k)].empty())
                return false;
        return true;
    };
    std::vector<std::vector<T>> out(size_t((newEnd + C - 1) / C));
    const int64_t kAt = at / C;
    // Chunks wholly before `at` stay; every later point comes from old points
    // at or after kAt * C.
    for (int64_t k = 0; k < kAt && k < int64_t(table.size()); ++k)
        out[size_t(k)] = std::move(table[size_t(k)]);
    // New points in [at, gapEnd) are the inserted ones and stay missing. For a deletion gapEnd
    // equals at, so there are none. With at 2 and delta 3, new point 5 takes old point 2.
    const int64_t gapEnd = at + std::max<int64_t>(delta, 0);
    for (int64_t k = kAt; k < int64_t(out.size()); ++k) {
        const int64_t lo = k * C;
        const int64_t hi = std::min(lo + C, newEnd);
        const int64_t movedLo = std::max(lo, gapEnd);
        // First the part of the chunk before at, which keeps its place, then the part after the
        // gap, looked up at its old place.
        if (holdsNothing(lo, std::min(hi, at)) && (movedLo >= hi || holdsNothing(movedLo - delta, hi - delta)))
            continue;
        std::vector<T> chunk(size_t(hi - lo), missing);
        for (int64_t i = lo; i < hi; ++i) {
            const int64_t from = i < at ? i : (i < gapEnd ? -1 : i - delta);
            if (from < 0)
                continue;
            if (const T* v = sampleIn(table, from))
                chunk[size_t(i - lo)] = *v;
        }
        trimChunk(chunk);
        out[size_t(k)] = std::move(chunk);
    }
    trimTable(out);
    table = std::move(out);
}

template <class T>
void truncateTable(std::vector<std::vector<T>>& table, int count)
{
    const size_t chunks = size_t(ChunkCount(count));
    if (table.size() > chunks)
        table.resize(chunks);
    if (!table.empty() && count > 0) {
        // May exceed a chunk's length when the table is shorter than the column: with chunks of 4,
        // count 10 and two chunks in the table, keep is 6 and nothing is cut.
        const size_t keep = size_t(count - int64_t(table.size() - 1) * kChunkValues);
        if (table.back().size() > keep) {
            table.back().resize(keep);
            trimChunk(table.back());
        }
    }
    trimTable(table);
}

template <class T>
void assignTable(std::vector<std::vector<T>>& table, const T* values, int n)
{
    table.clear();
    table.resize(size_t(ChunkCount(n)));
    for (size_t k = 0; k < table.size(); ++k) {
        const int begin = int(k) * kChunkValues;
        const int len = std::min(kChunkValues, n - begin);
        std::vector<T> chunk(values + begin, values + begin + len);
        trimChunk(chunk);
        table[k] = std::move(chunk);
    }
    trimTable(table);
}

} // namespace

// The channel holds plain pointers and deletes none of them. The database must outlive it, since
// the destructor still calls into it.
ZrChannel::ZrChannel(ZrDataBase* db, ZrLine* line, zrdb::ColumnDef* column)
    : m_db(db), m_line(line), m_column(column)
{
}

ZrChannel::~ZrChannel() { m_db->unregisterChannel(this); }

// ---- head --------------------------------------------------------------------

QString ZrChannel::GetChannelName() const
{
    // The returned copy is made before the lock is released, as l lives to the end of the
    // function.
    auto l = m_db->lock();
    return m_column->name;
}

QString ZrChannel::GetChannelUnit() const
{
    auto l = m_db->lock();
    return m_column->unit;
}

QString ZrChannel::GetChannelArrayLabel() const
{
    auto l = m_db->lock();
    return m_column->arrayLabel;
}

int ZrChannel::GetChannelDataStyle() const
{
    auto l = m_db->lock();
    return m_column->style;
}

int ZrChannel::GetChannelDecimals() const
{
    auto l = m_db->lock();
    return m_column->decimals;
}

int ZrChannel::GetChannelFormat() const
{
    auto l = m_db->lock();
    return m_column->format;
}

int ZrChannel::GetChannelShow() const
{
    auto l = m_db->lock();
    return m_column->show;
}

int ZrChannel::GetChannelProtect() const
{
    auto l = m_db->lock();
    return m_column->protect;
}

// ---- fiducials -----------------------------------------------------------------

int ZrChannel::GetChannelFidStart() const
{
    auto l = m_db->lock();
    return m_fidStart;
}

int ZrChannel::GetChannelIncrement() const
{
    auto l = m_db->lock();
    return m_increment;
}

void ZrChannel::SetChannelFidStart(int fidStart)
{
    auto l = m_db->lock();
    // An unchanged value returns before anything is marked, so it causes no commit.
    if (m_fidStart == fidStart)
        return;
    m_fidStart = fidStart;
    markMetaDirty();
    m_db->markModified();
    m_db->commitOperation();
}

void ZrChannel::SetChannelIncrement(int increment)
{
    auto l = m_db->lock();
    // Raised to 1 before the comparison, so passing 0 or a negative number to a channel with
    // increment 1 changes nothing.
    increment = std::max(1, increment);
    if (m_increment == increment)
        return;
    m_increment = increment;
    markMetaDirty();
    m_db->markModified();
    m_db->commitOperation();
}

// ---- counts --------------------------------------------------------------------

int ZrChannel::GetChannelPointCount() const
{
    auto l = m_db->lock();
    return m_count;
}

int ZrChannel::GetChannelRealPointCnt() const
{
    auto l = m_db->lock();
    // Slots start + k * increment (k >= 0) that lie inside [0, count).
    const int64_t start = int64_t(m_fidStart) - m_line->m_info.fidStart;
    const int64_t inc = std::max(1, m_increment);
    if (m_count <= 0 || start >= m_count)
        return 0;
    // First k whose slot is not negative, rounded up. With start -5, increment 3 and count 10,
    // kmin is 7 / 3 = 2 and kmax is 14 / 3 = 4: slots 1, 4 and 7, three points. When the increment
    // steps over the whole channel, as with start -1 and increment 20, kmax is 0, below kmin 1,
    // and the result is 0.
    const int64_t kmin = start >= 0 ? 0 : (-start + inc - 1) / inc;
    const int64_t kmax = (m_count - 1 - start) / inc;
    return kmax >= kmin ? static_cast<int>(kmax - kmin + 1) : 0;
}

// ---- helpers ---------------------------------------------------------------------

bool ZrChannel::isText() const { return m_column->style != ZR_STYLE_NUMERIC; }

// Fills m_values or m_texts from the stored chunks, once; the column's style decides which. The
// tables are a cache that const readers may fill. After a failed read the channel stays marked as
// loaded with no samples, so it reads as missing and the store is not asked again at each access.
bool ZrChannel::ensureLoaded() const
{
    if (m_loaded)
        return true;
    m_loaded = true;
    dropSamples();
    bool anyStored = false;
    // An id of 0 stands for a chunk with nothing stored, so a channel with only such chunks needs
    // no read.
    for (int64_t id : m_chunks)
        anyStored = anyStored || id != 0;
    if (!anyStored || !m_db->m_store)
        return true;
    // Each chunk keeps what its stored row holds, never more than the row's
    // bytes can give: a count read from the file allocates nothing by itself.
    const bool text = isText();
    const int count = m_count;
    // Decodes one stored chunk into the table of the column's present style, whichever form it was
    // stored in. False means that the bytes could not be decoded; a chunk past the channel's end
    // is skipped and counts as read.
    auto sink = [&](int k, const void* data, int size, bool storedText) {
        const int64_t begin = int64_t(k) * kChunkValues;
        if (begin >= count || size < 0)
            return true;
        const int n = int(std::min<int64_t>(kChunkValues, count - begin));
        // fromRawData does not copy: bytes is valid only as long as data is, so the decoding has
        // to finish within this call.
        const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), size);
        if (text) {
            std::vector<QString> chunk;
            if (storedText) {
                // A text of `size` bytes holds at most size + 1 samples.
                chunk.resize(size_t(std::min(n, size + 1)));
                zrdb::DecodeTextChunk(bytes, chunk.data(), int(chunk.size()));
            } else {
                std::vector<double> values(size_t(std::min(n, size / 8)));
                if (!zrdb::DecodeNumericChunk(data, size, values.data(), int(values.size())))
                    return false;
                chunk.resize(values.size());
                for (size_t i = 0; i < values.size(); ++i)
                    chunk[i] = valueToStoredText(values[i]);
            }
            trimChunk(chunk);
            if (!chunk.empty()) {
                if (m_texts.size() <= size_t(k))
                    m_texts.resize(size_t(k) + 1);
                m_texts[size_t(k)] = std::move(chunk);
            }
            return true;
        }
        std::vector<double> chunk;
        if (storedText) {
            // A column whose style changed: the texts read as numbers.
            std::vector<QString> texts(size_t(std::min(n, size + 1)));
            zrdb::DecodeTextChunk(bytes, texts.data(), int(texts.size()));
            chunk.resize(texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                double v = 0;
                chunk[i] = zr::ParseDouble(texts[i], v) ? v : ZR_NULL_VALUE;
            }
        } else {
            chunk.resize(size_t(std::min(n, size / 8)));
            if (!zrdb::DecodeNumericChunk(data, size, chunk.data(), int(chunk.size())))
                return false;
        }
        trimChunk(chunk);
        if (!chunk.empty()) {
            if (m_values.size() <= size_t(k))
                m_values.resize(size_t(k) + 1);
            m_values[size_t(k)] = std::move(chunk);
        }
        return true;
    };
    QString error;
    // Damaged or missing chunks read as missing values and are reported.
    std::vector<int> damaged;
    const bool ok = m_db->m_store->ReadChunks(m_chunks, sink, damaged, error);
    if (!ok) {
        dropSamples();
        m_db->reportChannelDamage(this, {}, error);
        return false;
    }
    // The sink may already have put samples of a damaged chunk into the table; they are taken out
    // again so that the whole chunk reads as missing.
    for (int k : damaged) {
        if (text && size_t(k) < m_texts.size())
            std::vector<QString>().swap(m_texts[size_t(k)]);
        if (!text && size_t(k) < m_values.size())
            std::vector<double>().swap(m_values[size_t(k)]);
    }
    trimTable(m_values);
    trimTable(m_texts);
    if (!damaged.empty())
        m_db->reportChannelDamage(this, damaged, QStringLiteral("checksum"));
    return true;
}

double ZrChannel::valueAt(int index) const
{
    const double* v = sampleIn(m_values, index);
    return v ? *v : ZR_NULL_VALUE;
}

const QString& ZrChannel::textAt(int index) const
{
    // One shared empty text lets a missing sample be returned by reference. A reference to a held
    // text lasts only until the table changes.
    static const QString missing;
    const QString* t = sampleIn(m_texts, index);
    return t ? *t : missing;
}

// Changes memory only; the caller has to mark the chunk dirty, as for storeText.
void ZrChannel::storeValue(int index, double value) { storeIn(m_values, index, value, ZR_NULL_VALUE); }

void ZrChannel::storeText(int index, const QString& text) { storeIn(m_texts, index, text, QString()); }

const double* ZrChannel::chunkValues(int k, int& n) const { return chunkIn(m_values, k, m_count, n); }

const QString* ZrChannel::chunkTexts(int k, int& n) const { return chunkIn(m_texts, k, m_count, n); }

// Swapping frees the memory. m_loaded is not touched: while it is set, the empty tables read as
// all missing.
void ZrChannel::dropSamples() const
{
    std::vector<std::vector<double>>().swap(m_values);
    std::vector<std::vector<QString>>().swap(m_texts);
}

void ZrChannel::truncateSamples(int count)
{
    truncateTable(m_values, std::max(count, 0));
    truncateTable(m_texts, std::max(count, 0));
}

// A positive delta opens a gap of missing samples at at; a negative one removes -delta samples
// from there on. m_count stays as it is, and the caller adjusts it with resizeLoaded.
void ZrChannel::shiftSamples(int at, int delta)
{
    if (isText())
        shiftTable(m_texts, at, delta, QString());
    else
        shiftTable(m_values, at, delta, double(ZR_NULL_VALUE));
}

// The text table is emptied so that only the table matching the column's style holds samples.
void ZrChannel::assignValues(const double* values, int n)
{
    std::vector<std::vector<QString>>().swap(m_texts);
    assignTable(m_values, values, n);
}

void ZrChannel::assignTexts(const QString* texts, int n)
{
    std::vector<std::vector<double>>().swap(m_values);
    assignTable(m_texts, texts, n);
}

std::vector<double> ZrChannel::denseValues() const
{
    // Starts out all missing, so short and empty chunks need no handling. chunkValues keeps n
    // within m_count, which keeps the copy within out.
    std::vector<double> out(size_t(std::max(m_count, 0)), ZR_NULL_VALUE);
    for (size_t k = 0; k < m_values.size(); ++k) {
        int n = 0;
        const double* p = chunkValues(int(k), n);
        if (n > 0)
            std::copy(p, p + n, out.begin() + ptrdiff_t(k) * kChunkValues);
    }
    return out;
}

std::vector<QString> ZrChannel::denseTexts() const
{
    std::vector<QString> out(size_t(std::max(m_count, 0)));
    for (size_t k = 0; k < m_texts.size(); ++k) {
        int n = 0;
        const QString* p = chunkTexts(int(k), n);
        if (n > 0)
            std::copy(p, p + n, out.begin() + ptrdiff_t(k) * kChunkValues);
    }
    return out;
}

// Works against the current m_count, so after a change of length it must be called once
// resizeLoaded is done. The range is cut to the channel, and an empty one, as after deleting the
// tail, marks nothing.
void ZrChannel::markChunksDirty(int firstIndex, int lastIndex)
{
    const int chunks = ChunkCount(m_count);
    if (int(m_dirtyChunks.size()) < chunks)
        m_dirtyChunks.resize(chunks, 0);
    if (firstIndex < 0)
        firstIndex = 0;
    if (lastIndex >= m_count)
        lastIndex = m_count - 1;
    if (firstIndex > lastIndex)
        return;
    for (int k = firstIndex / kChunkValues; k <= lastIndex / kChunkValues; ++k)
        m_dirtyChunks[k] = 1;
    m_anyChunkDirty = true;
    m_db->registerDirtyChannel(this);
}

void ZrChannel::markAllDirty()
{
    markMetaDirty();
    if (m_count > 0)
        markChunksDirty(0, m_count - 1);
}

void ZrChannel::markMetaDirty()
{
    m_metaDirty = true;
    m_db->registerDirtyChannel(this);
}

void ZrChannel::cellChanged()
{
    m_db->markModified();
    m_db->commitCellWrite();
}

// Sets the channel's length and brings what depends on it into line: chunk ids, dirty flags,
// samples in memory and the line's point count. Samples in memory are cut at the new end here, so
// any that must move down have to be moved before the call. New chunk slots get id 0 and read as
// missing.
void ZrChannel::resizeLoaded(int count)
{
    // Chunks beyond the new end are no longer part of the state.
    const int chunks = ChunkCount(count);
    if (int(m_chunks.size()) > chunks) {
        for (size_t k = chunks; k < m_chunks.size(); ++k)
            if (m_chunks[k] > 0)
                m_db->m_releaseIds.push_back(m_chunks[k]);
        m_chunks.resize(chunks);
    } else {
        m_chunks.resize(chunks, 0);
    }
    if (int(m_dirtyChunks.size()) > chunks)
        m_dirtyChunks.resize(chunks);
    if (m_loaded)
        truncateSamples(count);
    const bool shrank = count < m_count;
    m_count = count;
    markMetaDirty();
    // A stored chunk must not keep samples past the end: they would come back
    // when the channel grows again.
    if (shrank && m_loaded && count % kChunkValues != 0)
        markChunksDirty(count - 1, count - 1);
    // The line's row count is stored with the line: only a change rewrites it.
    if (shrank) {
        // Another channel of the line may still be as long as before, so the line's count cannot
        // simply be lowered and is marked stale. Growth raises it at once, unless it is stale
        // already.
        m_line->m_countStale = true;
        m_line->markDirty();
    } else if (count > m_line->m_pointCount && !m_line->m_countStale) {
        m_line->m_pointCount = count;
        m_line->markDirty();
    }
}

// A plain number wins over the column's format, so a stored value typed into a date column is
// taken as it is; other text goes on to the format. Text columns try plain numbers only. Empty
// text, "*" and unreadable text give the null value.
double ZrChannel::textToValue(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("*"))
        return ZR_NULL_VALUE;
    double v = 0;
    if (zr::ParseDouble(t, v))
        return v;
    if (!isText() && m_column->format != 0)
        return ProcessTools::FormatStr2Val(m_column->format, t);
    return ZR_NULL_VALUE;
}

// The null value becomes the empty text, which is how a text column marks a missing sample, so
// missing samples survive a change of style.
QString ZrChannel::valueToStoredText(double value) const
{
    return value == ZR_NULL_VALUE ? QString() : zr::FormatShortest(value);
}

void ZrChannel::setTextAt(int index, const QString& text)
{
    if (isText())
        storeText(index, text);
    else
        storeValue(index, textToValue(text));
}

// ---- samples --------------------------------------------------------------------

double ZrChannel::GetValue(int index) const
{
    auto l = m_db->lock();
    if (index < 0 || index >= m_count)
        return ZR_NULL_VALUE;
    ensureLoaded();
    if (isText())
        return textToValue(textAt(index));
    return valueAt(index);
}

void ZrChannel::SetValue(int index, double value)
{
    auto l = m_db->lock();
    if (index < 0 || index >= m_count)
        return;
    // Dirty flags cover whole chunks, so the neighbouring samples must be in memory before one of
    // them changes. A later load would also replace a value stored into tables not yet loaded.
    ensureLoaded();
    if (isText())
        storeText(index, valueToStoredText(value));
    else
        storeValue(index, value);
    markChunksDirty(index, index);
    cellChanged();
}

QString ZrChannel::GetData(int index, bool shown) const
{
    auto l = m_db->lock();
    if (index < 0 || index >= m_count)
        return QString();
    ensureLoaded();
    if (isText())
        return textAt(index);
    const double v = valueAt(index);
    if (v == ZR_NULL_VALUE)
        return QString();
    if (shown)
        return ProcessTools::FormatVal2Str(m_column->format, m_column->decimals, v);
    return zr::FormatShortest(v);
}

void ZrChannel::SetData(int index, const QString& text)
{
    auto l = m_db->lock();
    if (index < 0 || index >= m_count)
        return;
    ensureLoaded();
    setTextAt(index, text);
    markChunksDirty(index, index);
    cellChanged();
}

QString ZrChannel::GetExportData(int index, int decimals) const
{
    auto l = m_db->lock();
    if (index < 0 || index >= m_count)
        return QString();
    ensureLoaded();
    if (isText())
        return textAt(index);
    const double v = valueAt(index);
    if (v == ZR_NULL_VALUE)
        return QString();
    // Negative decimals stand for the column's own setting.
    return ProcessTools::FormatVal2Str(m_column->format, decimals < 0 ? m_column->decimals : decimals, v);
}

void ZrChannel::AddPoint()
{
    auto l = m_db->lock();
    if (m_count >= kMaxPoints)
        return;
    // A stored chunk shorter than its slot reads as missing values at its end,
    // so a missing point is appended without reading the stored samples.
    resizeLoaded(m_count + 1);
    cellChanged();
}

void ZrChannel::AddPoint(const QString& text)
{
    auto l = m_db->lock();
    if (m_count >= kMaxPoints)
        return;
    // Text that a numeric column cannot read counts as missing too. Such a point only lengthens
    // the channel, so the stored samples need not be loaded for it.
    const bool missing = isText() ? text.isEmpty() : textToValue(text) == ZR_NULL_VALUE;
    if (!missing)
        ensureLoaded();
    resizeLoaded(m_count + 1);
    if (!missing) {
        setTextAt(m_count - 1, text);
        markChunksDirty(m_count - 1, m_count - 1);
    }
    cellChanged();
}

void ZrChannel::DeletePoint(int first, int count)
{
    auto l = m_db->lock();
    // The part before 0 is cut off: first -2 with count 5 becomes first 0 with count 3.
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count <= 0 || first >= m_count)
        return;
    count = std::min(count, m_count - first);
    ensureLoaded();
    // Shift first: resizeLoaded cuts the samples at the new end, which would lose those that still
    // have to move down. Marking comes last because it uses the new m_count, and it runs from
    // first to the end because the points after the deleted ones have changed place.
    shiftSamples(first, -count);
    resizeLoaded(m_count - count);
    markChunksDirty(first, m_count - 1);
    m_db->markModified();
    m_db->commitOperation();
}

void ZrChannel::DeleteAllPoint()
{
    auto l = m_db->lock();
    if (m_count == 0)
        return;
    // Nothing is read, as all samples go. Setting the flag also keeps a later access from trying
    // to load.
    m_loaded = true;
    dropSamples();
    resizeLoaded(0);
    m_db->markModified();
    m_db->commitOperation();
}

// Makes all samples missing but keeps the point count, unlike DeleteAllPoint.
void ZrChannel::ClearAll()
{
    auto l = m_db->lock();
    // Every chunk becomes a chunk of missing values: nothing to read or write.
    for (int64_t& id : m_chunks) {
        if (id > 0)
            m_db->m_releaseIds.push_back(id);
        id = 0;
    }
    // Pending chunk writes are dropped: id 0 alone says that a chunk is missing, so only the head
    // data has to be marked.
    std::fill(m_dirtyChunks.begin(), m_dirtyChunks.end(), 0);
    m_loaded = true;
    dropSamples();
    markMetaDirty();
    m_db->markModified();
    m_db->commitOperation();
}

// Sample j becomes the old sample permutation[j]: 2, 0, 1 turns a, b, c into c, a, b. A
// permutation shorter than the channel leaves the later samples in place. The range of the indices
// is checked before anything changes; an index given twice copies its sample twice.
bool ZrChannel::ResetSortData(const std::vector<int>& permutation)
{
    auto l = m_db->lock();
    const int n = static_cast<int>(permutation.size());
    if (n > m_count)
        return false;
    for (int p : permutation)
        if (p < 0 || p >= m_count)
            return false;
    if (n == 0)
        return true;
    ensureLoaded();
    if (isText()) {
        // Collected in a separate array, as writing in place would overwrite samples still to be
        // read.
        std::vector<QString> sorted(n);
        for (int j = 0; j < n; ++j)
            sorted[j] = textAt(permutation[j]);
        for (int j = 0; j < n; ++j)
            storeText(j, sorted[j]);
    } else {
        std::vector<double> sorted(n);
        for (int j = 0; j < n; ++j)
            sorted[j] = valueAt(permutation[j]);
        for (int j = 0; j < n; ++j)
            storeValue(j, sorted[j]);
    }
    markChunksDirty(0, n - 1);
    m_db->markModified();
    m_db->commitOperation();
    return true;
}

// ---- bulk access ----------------------------------------------------------------------

int ZrChannel::GetValueRange(int first, int count, double* out) const
{
    auto l = m_db->lock();
    if (!out || count <= 0)
        return 0;
    // 64-bit, as first + count may exceed an int. With first -2, count 5 and two samples in the
    // channel, lo is 0 and hi is 2: out gets two nulls, the two samples and one more null.
    const int64_t lo = std::max<int64_t>(first, 0);
    const int64_t hi = std::min<int64_t>(int64_t(first) + count, m_count);
    if (lo >= hi) {
        std::fill(out, out + count, ZR_NULL_VALUE);
        return count;
    }
    // Slots outside the channel; the rest is written below.
    std::fill(out, out + (lo - first), ZR_NULL_VALUE);
    std::fill(out + (hi - first), out + count, ZR_NULL_VALUE);
    // Reads just the chunks the range touches and leaves the channel unloaded, so a small window
    // on a long column does not bring the whole column into memory.
    if (!m_loaded && !isText() && m_db->m_store) {
        const int k0 = int(lo / kChunkValues);
        const int k1 = int((hi - 1) / kChunkValues);
        std::vector<int64_t> part;
        for (int k = k0; k <= k1; ++k)
            part.push_back(size_t(k) < m_chunks.size() ? m_chunks[size_t(k)] : 0);
        const int64_t base = int64_t(k0) * kChunkValues;
        // Samples from base to the end of chunk k1 or of the channel, whichever comes first. With
        // chunks of 4 in a long channel, first 5 and count 2 give base 4 and n 4: four values are
        // read, and those at 5 and 6 are copied out.
        const int n = int(std::min<int64_t>(m_count - base, int64_t(k1 - k0 + 1) * kChunkValues));
        QString error;
        std::vector<int> damaged;
        // A range that starts on a chunk and holds whole chunks (or runs to the
        // end of the channel) is read straight into the caller's array.
        if (base == lo && base + n <= int64_t(first) + count) {
            if (m_db->m_store->ReadNumeric(part, n, out + (lo - first), damaged, error) && damaged.empty())
                return count;
        } else {
            std::vector<double> values(static_cast<size_t>(n));
            if (m_db->m_store->ReadNumeric(part, n, values.data(), damaged, error) && damaged.empty()) {
                std::copy(values.begin() + (lo - base), values.begin() + (hi - base), out + (lo - first));
                return count;
            }
        }
        // Damage: the whole channel is read below, which reports it.
    }
    ensureLoaded();
    if (isText()) {
        for (int64_t i = lo; i < hi; ++i)
            out[i - first] = textToValue(textAt(int(i)));
    } else {
        for (int64_t i = lo; i < hi; ++i)
            out[i - first] = valueAt(int(i));
    }
    return count;
}

// Returns the smaller of capacity and the channel's length, so a short array gets the beginning of
// the channel. Text samples are read as numbers, and those that are none become null.
int ZrChannel::GetChannelData(double* out, int capacity) const
{
    auto l = m_db->lock();
    if (!out || capacity <= 0)
        return 0;
    const int n = std::min(capacity, m_count);
    // A whole numeric column not in memory is read straight into the caller's
    // array and not kept: bulk readers go through a database only once.
    if (!m_loaded && !isText() && n == m_count && m_db->m_store) {
        QString error;
        std::vector<int> damaged;
        if (!m_db->m_store->ReadNumeric(m_chunks, m_count, out, damaged, error))
            m_db->reportChannelDamage(this, {}, error);
        else if (!damaged.empty())
            m_db->reportChannelDamage(this, damaged, QStringLiteral("checksum"));
        return n;
    }
    ensureLoaded();
    if (isText()) {
        for (int i = 0; i < n; ++i)
            out[i] = textToValue(textAt(i));
        return n;
    }
    // Chunk by chunk: what a chunk does not hold is missing. Only the gaps
    // are filled, so a whole column is one pass over the caller's array.
    int covered = 0;
    for (size_t k = 0; k < m_values.size() && int64_t(k) * kChunkValues < n; ++k) {
        int held = 0;
        const double* p = chunkValues(int(k), held);
        const int begin = int(k) * kChunkValues;
        held = std::min(held, n - begin);
        if (held <= 0)
            continue;
        // covered is the end of what has been written so far. With chunks of 4, if chunk 0 holds 3
        // samples and chunk 1 none, the fill done at chunk 2 runs from 3 to 8.
        if (begin > covered)
            std::fill(out + covered, out + begin, ZR_NULL_VALUE);
        std::copy(p, p + held, out + begin);
        covered = begin + held;
    }
    if (covered < n)
        std::fill(out + covered, out + n, ZR_NULL_VALUE);
    return n;
}

std::vector<double> ZrChannel::GetChannelValues() const
{
    auto l = m_db->lock();
    std::vector<double> out(m_count);
    GetChannelData(out.data(), m_count);
    return out;
}

bool ZrChannel::SetChannelData(const double* values, int count)
{
    auto l = m_db->lock();
    if (count < 0 || count > kMaxPoints || (count > 0 && !values))
        return false;
    // A numeric column written whole goes straight from the caller's array to
    // the journal; it is read back only when used.
    if (!isText()) {
        // A local copy, so that neither the call nor the bulk check after it reads a member of
        // this channel.
        ZrDataBase* db = m_db;
        if (db->writeChannelDirect(this, values, count))
            return true;
        // A failed write-through bulk took the database back to its
        // checkpoint, this channel with it.
        if (db->m_bulkFailed)
            return false;
    }
    // Set without reading, since all samples are replaced. Without it a later ensureLoaded would
    // drop the new samples and read the stored chunks instead.
    m_loaded = true;
    if (isText()) {
        std::vector<QString> texts(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            texts[size_t(i)] = valueToStoredText(values[i]);
        assignTexts(texts.data(), count);
    } else {
        assignValues(values, count);
    }
    // Cuts no samples, as the new ones already have this length; it adjusts chunk ids, flags and
    // counts. markAllDirty follows because it depends on the new m_count.
    resizeLoaded(count);
    markAllDirty();
    m_db->markModified();
    m_db->commitOperation();
    return true;
}

std::vector<QString> ZrChannel::GetChannelTexts() const
{
    auto l = m_db->lock();
    ensureLoaded();
    // A text column hands over its chunks whole (the strings are shared,
    // not copied); numbers are written out one by one.
    if (isText())
        return denseTexts();
    std::vector<QString> out(size_t(std::max(m_count, 0)));
    for (int i = 0; i < m_count; ++i)
        out[size_t(i)] = GetData(i, false);
    return out;
}

// Calls fn with the first index, the texts and their number for each chunk that holds something;
// indices it is not given are missing. fn runs under the lock and gets pointers into the channel's
// own table, so it must not change this channel's samples.
bool ZrChannel::VisitChannelTexts(const std::function<void(int, const QString*, int)>& fn) const
{
    auto l = m_db->lock();
    if (!isText())
        return false;
    ensureLoaded();
    for (size_t k = 0; k < m_texts.size(); ++k) {
        int n = 0;
        const QString* p = chunkTexts(int(k), n);
        if (n > 0)
            fn(int(k) * kChunkValues, p, n);
    }
    return true;
}

// The runs still point into the channel's table after the lock is released, so they are valid only
// until its samples next change. For a numeric column the result is false and runs is empty.
bool ZrChannel::HeldTextRuns(std::vector<TextRun>& runs) const
{
    runs.clear();
    return VisitChannelTexts([&](int first, const QString* texts, int n) { runs.push_back({first, texts, n}); });
}

bool ZrChannel::SetChannelTexts(const std::vector<QString>& texts)
{
    auto l = m_db->lock();
    // Compared as size_t, before the cast to int could cut the size.
    if (texts.size() > size_t(kMaxPoints))
        return false;
    const int count = static_cast<int>(texts.size());
    m_loaded = true;
    if (isText()) {
        assignTexts(texts.data(), count);
    } else {
        std::vector<double> values(static_cast<size_t>(count));
        // Read like a typed cell: the column's format applies, and unreadable texts become
        // missing.
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = textToValue(texts[size_t(i)]);
        assignValues(values.data(), count);
    }
    resizeLoaded(count);
    markAllDirty();
    m_db->markModified();
    m_db->commitOperation();
    return true;
}
