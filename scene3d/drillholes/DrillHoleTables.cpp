#include "scene3d/drillholes/DrillHoleTables.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/ParallelChunks.h"

#include <QHashFunctions>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zr::scene3d::drillholes {

namespace {

constexpr double kPi = 3.141592653589793;

bool IsNull(double v) { return v == kDrillNull; }

// Turns the stripped IDs of a table into small group numbers, one per key.
// Tables hold each ID on many rows: a row like the one before costs one
// comparison.
class HoleKeyGroups {
public:
    // The group of a stripped, non-empty ID; new keys get the next number.
    int GroupOf(const QString& stripped)
    {
        if (m_lastGroup >= 0 && stripped == m_lastRaw)
            return m_lastGroup;
        m_lastGroup = m_keys.FindOrInsert(stripped, m_keys.Size());
        m_lastRaw = stripped;
        return m_lastGroup;
    }
    int Count() const { return m_keys.Size(); }

private:
    DrillHoleKeyTable m_keys;
    QString m_lastRaw;
    int m_lastGroup = -1;
};

// The text without blanks around it: `text` itself when it has none (the
// usual case: no copy), else its stripped copy kept in `buffer`.
const QString& Stripped(const QString& text, QString& buffer)
{
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    buffer = text.trimmed();
    return buffer;
}

// Rows of the selected lines: room for what a reader keeps of them.
qint64 SelectedRows(ZrDataBase* db)
{
    qint64 rows = 0;
    for (int l = 0; l < db->GetLineCount(); ++l)
        if (db->GetLineSelect(l))
            if (ZrLine* line = db->GetLine(l))
                rows += line->GetPointCount();
    return rows;
}

QString TableName(ZrDataBase* db)
{
    const QString name = db ? db->GetDbName() : QString();
    return name.isEmpty() ? QStringLiteral("(not saved)") : name;
}

bool HasColumn(ZrDataBase* db, int channel) { return channel >= 0 && channel < db->GetChannelCount(); }

// The first of `wanted` (index, role) the table lacks; "" when it has all.
QString CheckColumns(ZrDataBase* db, std::initializer_list<std::pair<int, const char*>> wanted)
{
    for (const auto& [channel, role] : wanted)
        if (!HasColumn(db, channel))
            return MissingColumnMessage(db, channel, QString::fromLatin1(role));
    return QString();
}

// Appends (0, dip 90) and (td, dip 90): a hole drawn straight down.
void VerticalStations(double td, std::vector<SurveyStation>& st)
{
    st.clear();
    st.push_back({0.0, 0.0, 90.0});
    st.push_back({td, 0.0, 90.0});
}

// A station at the collar, none below the total depth, one at it.
void FitStationsToHole(double td, std::vector<SurveyStation>& st)
{
    if (st.front().depth != 0.0)
        st.insert(st.begin(), SurveyStation{0.0, st.front().azimuth, st.front().dip});
    while (st.size() > 1 && st.back().depth > td)
        st.pop_back();
    if (st.back().depth != td)
        st.push_back({td, st.back().azimuth, st.back().dip});
}

// Each stretch follows the orientation measured at its upper station.
void Desurvey(double x, double y, double z, const std::vector<SurveyStation>& st, std::vector<TracePoint>& points)
{
    points.clear();
    points.reserve(st.size());
    points.push_back({x, y, z, st.front().depth});
    for (std::size_t i = 1; i < st.size(); ++i) {
        const double dL = st[i].depth - st[i - 1].depth;
        const double a = st[i - 1].azimuth * kPi / 180.0;
        const double d = st[i - 1].dip * kPi / 180.0;
        x += std::sin(a) * std::cos(d) * dL;
        y += std::cos(a) * std::cos(d) * dL;
        z -= std::sin(d) * dL;
        points.push_back({x, y, z, st[i].depth});
    }
}

} // namespace

bool TraceDepthsAscend(const DrillHoleTrace& trace)
{
    const auto& p = trace.Points;
    for (std::size_t i = 1; i < p.size(); ++i)
        if (!(p[i - 1].depth <= p[i].depth))
            return false;
    return true;
}

QString DrillHoleKey(const QString& id) { return id.trimmed().toCaseFolded(); }

namespace {

using FoldedKey = QVarLengthArray<char16_t, 64>;

bool IsAsciiBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The code units of DrillHoleKey(id). An ID of ASCII characters only (the
// usual kind) is stripped and folded here: its blanks are those trimmed()
// strips and its folding is A-Z to a-z, as toCaseFolded() does.
void FoldKey(const QString& id, FoldedKey& out)
{
    const QChar* p = id.constData();
    const qsizetype n = id.size();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = p[i].unicode() < 0x80;
    if (!ascii) {
        const QString key = DrillHoleKey(id);
        out.resize(key.size());
        std::copy_n(reinterpret_cast<const char16_t*>(key.constData()), key.size(), out.data());
        return;
    }
    qsizetype b = 0, e = n;
    while (b < e && IsAsciiBlank(p[b].unicode()))
        ++b;
    while (e > b && IsAsciiBlank(p[e - 1].unicode()))
        --e;
    out.resize(e - b);
    for (qsizetype i = b; i < e; ++i) {
        const char16_t c = p[i].unicode();
        out[i - b] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
}

std::size_t KeyHash(const FoldedKey& key) { return qHash(QStringView(key.data(), key.size())); }

} // namespace

void DrillHoleKeyTable::Reserve(std::size_t keys)
{
    m_ends.reserve(keys);
    m_hashes.reserve(keys);
    m_values.reserve(keys);
    std::size_t slotCount = 16;
    while (slotCount < 2 * keys)
        slotCount *= 2;
    if (slotCount > m_slots.size())
        rehash(slotCount);
}

// The slot holding that key, or the free slot where it would go.
std::size_t DrillHoleKeyTable::probe(const char16_t* key, std::size_t n, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const std::uint32_t at = m_slots[s];
        if (at == 0)
            return s;
        const std::size_t k = at - 1;
        const std::size_t begin = k ? m_ends[k - 1] : 0;
        if (m_hashes[k] == hash && m_ends[k] - begin == n &&
            std::equal(key, key + n, m_chars.begin() + std::ptrdiff_t(begin)))
            return s;
    }
}

void DrillHoleKeyTable::rehash(std::size_t slotCount)
{
    m_slots.assign(slotCount, 0);
    const std::size_t mask = slotCount - 1;
    for (std::size_t k = 0; k < m_values.size(); ++k) {
        std::size_t s = m_hashes[k] & mask;
        while (m_slots[s] != 0)
            s = (s + 1) & mask;
        m_slots[s] = std::uint32_t(k + 1);
    }
}

int DrillHoleKeyTable::Find(const QString& id) const
{
    if (m_values.empty())
        return -1;
    FoldedKey key;
    FoldKey(id, key);
    const std::uint32_t at = m_slots[probe(key.data(), std::size_t(key.size()), KeyHash(key))];
    return at ? m_values[at - 1] : -1;
}

int DrillHoleKeyTable::FindOrInsert(const QString& id, int value)
{
    // At most half the slots in use keeps the runs of taken slots short.
    if (2 * (m_values.size() + 1) > m_slots.size())
        rehash(std::max<std::size_t>(16, 2 * m_slots.size()));
    FoldedKey key;
    FoldKey(id, key);
    const std::size_t n = std::size_t(key.size());
    const std::size_t hash = KeyHash(key);
    const std::size_t s = probe(key.data(), n, hash);
    if (m_slots[s] != 0)
        return m_values[m_slots[s] - 1];
    m_chars.insert(m_chars.end(), key.begin(), key.end());
    m_ends.push_back(m_chars.size());
    m_hashes.push_back(hash);
    m_values.push_back(value);
    m_slots[s] = std::uint32_t(m_values.size());
    return value;
}

DrillHoleTraceIndex::DrillHoleTraceIndex(const std::vector<DrillHoleTrace>& traces)
{
    m_byKey.Reserve(traces.size());
    for (std::size_t i = 0; i < traces.size(); ++i)
        m_byKey.FindOrInsert(traces[i].HoleID, int(i));
}

int DrillHoleTraceIndex::Find(const QString& strippedId) const { return m_byKey.Find(strippedId); }

QString MissingColumnMessage(ZrDataBase* db, int channel, const QString& role)
{
    return QStringLiteral("The table %1 has no column %2 (%3).").arg(TableName(db)).arg(channel).arg(role);
}

std::vector<double> ReadColumnValues(const ZrChannel* channel, int rows)
{
    std::vector<double> v;
    if (channel)
        v = channel->GetChannelValues();
    v.resize(std::size_t(std::max(rows, 0)), kDrillNull);
    return v;
}

std::vector<QString> ReadColumnShownTexts(const ZrChannel* channel, int rows)
{
    const std::size_t n = std::size_t(std::max(rows, 0));
    std::vector<QString> texts;
    if (!channel) {
        texts.resize(n);
        return texts;
    }
    if (channel->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
        // A text column shows its texts as stored.
        texts = channel->GetChannelTexts();
        texts.resize(n);
        return texts;
    }
    // A number shows in its column's format and decimals. Neighbouring rows
    // mostly repeat a hole's number: format each run once.
    const int format = channel->GetChannelFormat();
    const int decimals = channel->GetChannelDecimals();
    const std::vector<double> values = ReadColumnValues(channel, rows);
    texts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (values[i] == values[i - 1]))
            texts[i] = texts[i - 1];
        else if (!IsNull(values[i]))
            texts[i] = ProcessTools::FormatVal2Str(format, decimals, values[i]);
    }
    return texts;
}

void ExchangeSortStations(std::vector<SurveyStation>& st)
{
    const std::size_t n = st.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (st[j].depth < st[i].depth)
                std::swap(st[i], st[j]);
}

void SortStationsByDepth(std::vector<SurveyStation>& st)
{
    // Stations in non-descending order see no exchange at all.
    bool sorted = true;
    for (std::size_t i = 1; i < st.size() && sorted; ++i)
        sorted = !(st[i].depth < st[i - 1].depth);
    if (sorted)
        return;
    // Distinct depths have one ascending order, whatever sort makes it.
    std::vector<SurveyStation> fast = st;
    std::sort(fast.begin(), fast.end(),
              [](const SurveyStation& a, const SurveyStation& b) { return a.depth < b.depth; });
    bool tied = false;
    for (std::size_t i = 1; i < fast.size() && !tied; ++i)
        tied = !(fast[i - 1].depth < fast[i].depth);
    if (!tied) {
        st = std::move(fast);
        return;
    }
    // Tied depths out of order: the reference decides their order.
    ExchangeSortStations(st);
}

DrillTableResult ComputeDrillHoleTraces(ZrDataBase* collar, ZrDataBase* survey, const DrillHoleChannels& ch,
                                        std::vector<DrillHoleTrace>& out, QStringList* holesWithoutSurvey)
{
    out.clear();
    if (holesWithoutSurvey)
        holesWithoutSurvey->clear();
    DrillTableResult result;
    if (!collar)
        return result;
    // Every column is checked before anything is read.
    QString missing = CheckColumns(collar, {{ch.DrillHoleID, "Hole ID"},
                                            {ch.DrillHoleX, "X Coordinate"},
                                            {ch.DrillHoleY, "Y Coordinate"},
                                            {ch.DrillHoleDepth, "Total Depth"}});
    if (missing.isEmpty() && ch.DrillHoleZ != -1)
        missing = CheckColumns(collar, {{ch.DrillHoleZ, "Elevation"}});
    if (missing.isEmpty() && survey)
        missing = CheckColumns(survey, {{ch.SurveyID, "Hole ID"},
                                        {ch.SurveyExtend, "To"},
                                        {ch.SurveyAzimuth, "Azimuth"},
                                        {ch.SurveyDip, "Inclination"}});
    if (!missing.isEmpty()) {
        result.ok = false;
        result.message = missing;
        return result;
    }

    // The tables are read column after column, line after line.
    const ZrReadBatch collarReads(collar), surveyReads(survey);

    // The station pool in table order, each station with its hole's group.
    HoleKeyGroups groups;
    struct PoolStation {
        int group;
        SurveyStation station;
    };
    std::vector<PoolStation> pool;
    if (survey) {
        pool.reserve(std::size_t(SelectedRows(survey)));
        const int lines = survey->GetLineCount();
        for (int l = 0; l < lines; ++l) {
            if (!survey->GetLineSelect(l))
                continue;
            ZrLine* line = survey->GetLine(l);
            if (!line)
                continue;
            const int n = line->GetPointCount();
            const std::vector<QString> ids = ReadColumnShownTexts(line->GetChannel(ch.SurveyID), n);
            const std::vector<double> depth = ReadColumnValues(line->GetChannel(ch.SurveyExtend), n);
            const std::vector<double> az = ReadColumnValues(line->GetChannel(ch.SurveyAzimuth), n);
            const std::vector<double> dip = ReadColumnValues(line->GetChannel(ch.SurveyDip), n);
            QString stripped;
            for (int r = 0; r < n; ++r) {
                const std::size_t i = std::size_t(r);
                const double d = depth[i], a = az[i], p = dip[i];
                if (IsNull(d) || IsNull(a) || IsNull(p))
                    continue;
                const QString& id = Stripped(ids[i], stripped);
                if (id.isEmpty())
                    continue;
                pool.push_back({groups.GroupOf(id), {d, a, std::fabs(p)}});
            }
        }
    }
    // Grouped by hole, pool order kept within a hole (a counting sort).
    const int groupCount = groups.Count();
    std::vector<std::size_t> first(std::size_t(groupCount) + 1, 0);
    for (const PoolStation& p : pool)
        ++first[std::size_t(p.group) + 1];
    for (std::size_t g = 1; g < first.size(); ++g)
        first[g] += first[g - 1];
    std::vector<std::size_t> byHole(pool.size()); // pool indices, hole by hole
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (std::size_t k = 0; k < pool.size(); ++k)
            byHole[next[std::size_t(pool[k].group)]++] = k;
    }

    // Holes: the first usable collar row of a hole wins. The holes are
    // found in table order here; their traces, each on its own, are worked
    // out afterwards on several threads.
    struct Hole {
        int group;
        double x, y, z, td;
        bool surveyed;
    };
    std::vector<Hole> holes;
    std::vector<char> made(std::size_t(groupCount), 0);
    const int lines = collar->GetLineCount();
    for (int l = 0; l < lines; ++l) {
        if (!collar->GetLineSelect(l))
            continue;
        ZrLine* line = collar->GetLine(l);
        if (!line)
            continue;
        const int n = line->GetPointCount();
        const std::vector<QString> ids = ReadColumnShownTexts(line->GetChannel(ch.DrillHoleID), n);
        const std::vector<double> xs = ReadColumnValues(line->GetChannel(ch.DrillHoleX), n);
        const std::vector<double> ys = ReadColumnValues(line->GetChannel(ch.DrillHoleY), n);
        std::vector<double> zs;
        if (ch.DrillHoleZ == -1)
            zs.assign(std::size_t(n), ch.DrillHoleZValue);
        else
            zs = ReadColumnValues(line->GetChannel(ch.DrillHoleZ), n);
        const std::vector<double> tds = ReadColumnValues(line->GetChannel(ch.DrillHoleDepth), n);
        QString stripped;
        for (int r = 0; r < n; ++r) {
            const std::size_t i = std::size_t(r);
            if (IsNull(xs[i]) || IsNull(ys[i]) || (ch.DrillHoleZ != -1 && IsNull(zs[i])) || IsNull(tds[i]))
                continue;
            const QString& id = Stripped(ids[i], stripped);
            if (id.isEmpty())
                continue;
            const int g = groups.GroupOf(id);
            if (g >= int(made.size()))
                made.resize(std::size_t(g) + 1, 0);
            if (made[std::size_t(g)])
                continue;
            made[std::size_t(g)] = 1;
            const bool surveyed = g < groupCount && first[std::size_t(g)] < first[std::size_t(g) + 1];
            if (!surveyed && holesWithoutSurvey)
                holesWithoutSurvey->append(id);
            holes.push_back({g, xs[i], ys[i], zs[i], tds[i], surveyed});
            DrillHoleTrace trace;
            trace.HoleID = id;
            out.push_back(std::move(trace));
        }
    }
    constexpr std::size_t kHolesPerChunk = 256;
    zr::model::ForEachChunk(holes.size(), kHolesPerChunk, 2 * kHolesPerChunk,
                            [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<SurveyStation> st;
        for (std::size_t h = begin; h < end; ++h) {
            const Hole& hole = holes[h];
            if (hole.surveyed) {
                st.clear();
                const std::size_t g = std::size_t(hole.group);
                for (std::size_t k = first[g]; k < first[g + 1]; ++k)
                    st.push_back(pool[byHole[k]].station);
                SortStationsByDepth(st);
                FitStationsToHole(hole.td, st);
            } else {
                VerticalStations(hole.td, st);
            }
            Desurvey(hole.x, hole.y, hole.z, st, out[h].Points);
        }
    });
    return result;
}

QString NoSurveyMessage(const QStringList& holes)
{
    if (holes.isEmpty())
        return QString();
    return QStringLiteral("The following drill holes have no survey data and are displayed vertically:\n%1")
        .arg(holes.join(QLatin1Char('/')));
}

DrillIntervalRows ReadDrillIntervals(ZrDataBase* db, int idCh, int fromCh, int toCh,
                                     const std::vector<int>& extraChannels, int textChannel)
{
    DrillIntervalRows out;
    out.extra.resize(extraChannels.size());
    if (!db)
        return out;
    QString missing = CheckColumns(db, {{idCh, "Hole ID"}, {fromCh, "From"}, {toCh, "To"}});
    for (std::size_t c = 0; c < extraChannels.size() && missing.isEmpty(); ++c)
        missing = CheckColumns(db, {{extraChannels[c], "Value"}});
    if (missing.isEmpty() && textChannel != -1)
        missing = CheckColumns(db, {{textChannel, "Code"}});
    if (!missing.isEmpty()) {
        out.error = missing;
        return out;
    }
    const ZrReadBatch reads(db);
    const std::size_t room = std::size_t(SelectedRows(db));
    out.rows.reserve(room);
    for (auto& e : out.extra)
        e.reserve(room);
    if (textChannel != -1)
        out.extraTexts.reserve(room);
    const int lines = db->GetLineCount();
    std::vector<double> from, to;
    std::vector<std::vector<double>> extra(extraChannels.size());
    for (int l = 0; l < lines; ++l) {
        if (!db->GetLineSelect(l))
            continue;
        ZrLine* line = db->GetLine(l);
        if (!line)
            continue;
        const int n = line->GetPointCount();
        const std::vector<QString> ids = ReadColumnShownTexts(line->GetChannel(idCh), n);
        from = ReadColumnValues(line->GetChannel(fromCh), n);
        to = ReadColumnValues(line->GetChannel(toCh), n);
        for (std::size_t c = 0; c < extraChannels.size(); ++c)
            extra[c] = ReadColumnValues(line->GetChannel(extraChannels[c]), n);
        std::vector<QString> texts;
        if (textChannel != -1)
            texts = ReadColumnShownTexts(line->GetChannel(textChannel), n);
        QString stripped;
        for (int r = 0; r < n; ++r) {
            const std::size_t i = std::size_t(r);
            if (IsNull(from[i]) || IsNull(to[i]))
                continue;
            const QString& id = Stripped(ids[i], stripped);
            if (id.isEmpty())
                continue;
            out.rows.push_back({id, from[i], to[i], l, r});
            for (std::size_t c = 0; c < extra.size(); ++c)
                out.extra[c].push_back(extra[c][i]);
            if (textChannel != -1)
                out.extraTexts.push_back(Stripped(texts[i], stripped));
        }
    }
    return out;
}

TracePoint PointAtDepth(const DrillHoleTrace& trace, double depth)
{
    return PointAtDepthOn(trace, depth, TraceDepthsAscend(trace));
}

TracePoint PointAtDepthOn(const DrillHoleTrace& trace, double w, bool ascending)
{
    std::size_t hint = std::size_t(-1);
    return PointAtDepthOn(trace, w, ascending, hint);
}

TracePoint PointAtDepthOn(const DrillHoleTrace& trace, double w, bool ascending, std::size_t& hint)
{
    const auto& p = trace.Points;
    if (p.empty())
        return {kDrillNull, kDrillNull, kDrillNull, w};
    const std::size_t m = p.size() - 1;
    std::size_t k = m; // m: no segment holds w
    // On depths that never decrease, p[h] <= w < p[h + 1] makes h the
    // segment the search below finds: the first point deeper than w is h + 1.
    const auto holds = [&](std::size_t h) { return h < m && p[h].depth <= w && w < p[h + 1].depth; };
    if (ascending && holds(hint)) {
        k = hint;
    } else if (ascending && hint < m && holds(hint + 1)) {
        k = hint + 1;
    } else if (ascending) {
        // The first point deeper than w ends the only segment that holds it.
        const auto deeper = std::upper_bound(p.begin(), p.end(), w,
                                             [](double d, const TracePoint& q) { return d < q.depth; });
        const std::size_t u = std::size_t(deeper - p.begin());
        if (u >= 1 && u <= m)
            k = u - 1;
    } else {
        for (std::size_t i = 0; i < m; ++i)
            if (p[i].depth <= w && w < p[i + 1].depth) {
                k = i;
                break;
            }
    }
    if (k < m)
        hint = k;
    if (k == m) {
        if (w <= p.front().depth)
            return p.front();
        // Below the bottom, and (only on a trace whose depths turn back, or
        // for a depth that is no number) in no segment: the bottom point.
        return p.back();
    }
    const TracePoint& a = p[k];
    const TracePoint& b = p[k + 1];
    if (w == a.depth)
        return a;
    const double f = (w - a.depth) / (b.depth - a.depth);
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), w};
}

} // namespace zr::scene3d::drillholes
