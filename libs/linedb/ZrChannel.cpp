#include "libs/linedb/ZrChannel.h"

#include <algorithm>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/text/ZrText.h"

using zrdb::ChunkCount;
using zrdb::kChunkValues;
using zrdb::kMaxPoints;

ZrChannel::ZrChannel(ZrDataBase* db, ZrLine* line, zrdb::ColumnDef* column)
    : m_db(db), m_line(line), m_column(column)
{
}

ZrChannel::~ZrChannel() { m_db->unregisterChannel(this); }

// ---- head --------------------------------------------------------------------

QString ZrChannel::GetChannelName() const
{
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
    const int64_t kmin = start >= 0 ? 0 : (-start + inc - 1) / inc;
    const int64_t kmax = (m_count - 1 - start) / inc;
    return kmax >= kmin ? static_cast<int>(kmax - kmin + 1) : 0;
}

// ---- helpers ---------------------------------------------------------------------

bool ZrChannel::isText() const { return m_column->style != ZR_STYLE_NUMERIC; }

bool ZrChannel::ensureLoaded() const
{
    if (m_loaded)
        return true;
    m_loaded = true;
    bool anyStored = false;
    for (int64_t id : m_chunks)
        anyStored = anyStored || id != 0;
    QString error;
    bool ok = true;
    // Damaged or missing chunks read as missing values and are reported.
    std::vector<int> damaged;
    if (isText()) {
        m_texts.assign(m_count, QString());
        if (anyStored && m_db->m_store)
            ok = m_db->m_store->ReadText(m_chunks, m_count, m_texts.data(), damaged, error);
    } else if (anyStored && m_db->m_store) {
        m_values.resize(m_count);
        ok = m_db->m_store->ReadNumeric(m_chunks, m_count, m_values.data(), damaged, error);
    } else {
        m_values.assign(m_count, ZR_NULL_VALUE);
    }
    if (!ok)
        m_db->reportChannelDamage(this, {}, error);
    else if (!damaged.empty())
        m_db->reportChannelDamage(this, damaged, QStringLiteral("checksum"));
    return ok;
}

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
    if (m_loaded) {
        if (isText())
            m_texts.resize(count);
        else
            m_values.resize(count, ZR_NULL_VALUE);
    }
    const bool shrank = count < m_count;
    m_count = count;
    markMetaDirty();
    // A stored chunk must not keep samples past the end: they would come back
    // when the channel grows again.
    if (shrank && m_loaded && count % kChunkValues != 0)
        markChunksDirty(count - 1, count - 1);
    // The line's row count is stored with the line: only a change rewrites it.
    if (shrank) {
        m_line->m_countStale = true;
        m_line->markDirty();
    } else if (count > m_line->m_pointCount && !m_line->m_countStale) {
        m_line->m_pointCount = count;
        m_line->markDirty();
    }
}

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

QString ZrChannel::valueToStoredText(double value) const
{
    return value == ZR_NULL_VALUE ? QString() : zr::FormatShortest(value);
}

void ZrChannel::setTextAt(int index, const QString& text)
{
    if (isText())
        m_texts[index] = text;
    else
        m_values[index] = textToValue(text);
}

// ---- samples --------------------------------------------------------------------

double ZrChannel::GetValue(int index) const
{
    auto l = m_db->lock();
    if (index < 0 || index >= m_count)
        return ZR_NULL_VALUE;
    ensureLoaded();
    if (isText())
        return textToValue(m_texts[index]);
    return m_values[index];
}

void ZrChannel::SetValue(int index, double value)
{
    auto l = m_db->lock();
    if (index < 0 || index >= m_count)
        return;
    ensureLoaded();
    if (isText())
        m_texts[index] = valueToStoredText(value);
    else
        m_values[index] = value;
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
        return m_texts[index];
    const double v = m_values[index];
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
        return m_texts[index];
    const double v = m_values[index];
    if (v == ZR_NULL_VALUE)
        return QString();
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
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count <= 0 || first >= m_count)
        return;
    count = std::min(count, m_count - first);
    ensureLoaded();
    if (isText())
        m_texts.erase(m_texts.begin() + first, m_texts.begin() + first + count);
    else
        m_values.erase(m_values.begin() + first, m_values.begin() + first + count);
    // resizeLoaded trims the vectors only when they are longer: they are exact now.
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
    m_loaded = true;
    m_values.clear();
    m_texts.clear();
    resizeLoaded(0);
    m_db->markModified();
    m_db->commitOperation();
}

void ZrChannel::ClearAll()
{
    auto l = m_db->lock();
    // Every chunk becomes a chunk of missing values: nothing to read or write.
    for (int64_t& id : m_chunks) {
        if (id > 0)
            m_db->m_releaseIds.push_back(id);
        id = 0;
    }
    std::fill(m_dirtyChunks.begin(), m_dirtyChunks.end(), 0);
    m_loaded = true;
    if (isText())
        m_texts.assign(m_count, QString());
    else
        m_values.assign(m_count, ZR_NULL_VALUE);
    markMetaDirty();
    m_db->markModified();
    m_db->commitOperation();
}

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
        std::vector<QString> sorted(n);
        for (int j = 0; j < n; ++j)
            sorted[j] = m_texts[permutation[j]];
        std::move(sorted.begin(), sorted.end(), m_texts.begin());
    } else {
        std::vector<double> sorted(n);
        for (int j = 0; j < n; ++j)
            sorted[j] = m_values[permutation[j]];
        std::copy(sorted.begin(), sorted.end(), m_values.begin());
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
    const int64_t lo = std::max<int64_t>(first, 0);
    const int64_t hi = std::min<int64_t>(int64_t(first) + count, m_count);
    if (lo >= hi) {
        std::fill(out, out + count, ZR_NULL_VALUE);
        return count;
    }
    // Slots outside the channel; the rest is written below.
    std::fill(out, out + (lo - first), ZR_NULL_VALUE);
    std::fill(out + (hi - first), out + count, ZR_NULL_VALUE);
    if (!m_loaded && !isText() && m_db->m_store) {
        const int k0 = int(lo / kChunkValues);
        const int k1 = int((hi - 1) / kChunkValues);
        std::vector<int64_t> part;
        for (int k = k0; k <= k1; ++k)
            part.push_back(size_t(k) < m_chunks.size() ? m_chunks[size_t(k)] : 0);
        const int64_t base = int64_t(k0) * kChunkValues;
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
            out[i - first] = textToValue(m_texts[size_t(i)]);
    } else {
        std::copy(m_values.begin() + lo, m_values.begin() + hi, out + (lo - first));
    }
    return count;
}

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
            out[i] = textToValue(m_texts[i]);
    } else {
        std::copy(m_values.begin(), m_values.begin() + n, out);
    }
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
    if (!isText() && m_db->writeChannelDirect(this, values, count))
        return true;
    m_loaded = true;
    if (isText()) {
        m_texts.resize(count);
        for (int i = 0; i < count; ++i)
            m_texts[i] = valueToStoredText(values[i]);
    } else {
        m_values.assign(values, values + count);
    }
    resizeLoaded(count);
    markAllDirty();
    m_db->markModified();
    m_db->commitOperation();
    return true;
}

std::vector<QString> ZrChannel::GetChannelTexts() const
{
    auto l = m_db->lock();
    std::vector<QString> out(m_count);
    for (int i = 0; i < m_count; ++i)
        out[i] = GetData(i, false);
    return out;
}

bool ZrChannel::SetChannelTexts(const std::vector<QString>& texts)
{
    auto l = m_db->lock();
    if (texts.size() > size_t(kMaxPoints))
        return false;
    const int count = static_cast<int>(texts.size());
    m_loaded = true;
    if (isText()) {
        m_texts = texts;
    } else {
        m_values.resize(count);
        for (int i = 0; i < count; ++i)
            m_values[i] = textToValue(texts[i]);
    }
    resizeLoaded(count);
    markAllDirty();
    m_db->markModified();
    m_db->commitOperation();
    return true;
}
