/*
 * Copies columns between databases by matching points on reference columns: by nearest number, by
 * text key, or by exact agreement of one or two columns. The matchers add their output columns to
 * the active database, build an index over the reference, then go through the selected active
 * lines, write the results per line and fill nulls last when asked. The two single-column matchers
 * read only the selected reference lines, the exact matcher reads them all. Nothing is undone
 * here: after a cancel or failure the added columns remain, and the caller must roll back.
 */
#include "database/tools/utilities/extract/ZrReferMatch.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace zrextract {

namespace {

// Marks a missing value in a numeric column; as an error range it means "no limit". It is a whole
// number that a double holds exactly, so comparing with == is reliable.
constexpr double kReferNull = 4294967295.0;
// The starting best distance of the nearest-value search: a pair must be
// nearer than this to be taken.
constexpr double kReferFarDistance = 3.4e38;

bool ReferValidKey(double x)
{
    // Infinite and NaN keys are refused along with nulls, because one of them would spoil the
    // minimum, maximum and bucket width.
    return x != kReferNull && std::isfinite(x);
}

// The splitmix64 mixing step. The table slot is taken from the low bits, which are zero in the
// doubles of small whole numbers, so unmixed keys such as 1.0 and 2.0 would crowd into one slot.
uint64_t ReferMix(uint64_t v)
{
    v += 0x9E3779B97F4A7C15ull;
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    return v ^ (v >> 31);
}

} // namespace

// ---- nearest value ---------------------------------------------------------------

bool ZrNearestValueIndex::Build(std::span<const double> x, std::span<const double> y, double errorRange)
{
    *this = ZrNearestValueIndex();
    // Keys and values are paired by position; a surplus at the end of the longer input is ignored.
    const size_t count = std::min(x.size(), y.size());
    long long n = 0;
    double minimum = 0.0, maximum = 0.0;
    // The extent and the count come from the valid keys alone, including those whose value is
    // null. Such pairs still shape the buckets, but are left out of them further down.
    for (size_t i = 0; i < count; ++i) {
        const double v = x[i];
        if (!ReferValidKey(v))
            continue;
        if (n == 0) {
            minimum = maximum = v;
        } else {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
        ++n;
    }
    if (n == 0)
        return false;

    // About four keys to a bucket, with a flat 10000 buckets for large inputs: 1000 keys give 250
    // buckets, 50000 give 10000.
    long long buckets = n > 10000 ? 10000 : n / 4;
    double width;
    if (maximum == minimum) {
        // All reference values equal: one bucket that every finite value
        // looks into.
        buckets = 1;
        width = std::numeric_limits<double>::infinity();
    } else {
        // Fewer than four values: an infinite width, everything in bucket 0.
        width = buckets > 0 ? (maximum - minimum) / double(buckets) : std::numeric_limits<double>::infinity();
    }
    m_hasRange = errorRange != kReferNull;
    m_range = errorRange;
    // With a range, Find looks just one bucket to either side, so buckets narrower than the range
    // would hide keys that are near enough. Keys from 0 to 100 with range 30 give q = 3: three
    // buckets of width 30, the last also taking the keys from 90 up.
    if (m_hasRange && errorRange > width) {
        const double q = std::trunc((maximum - minimum) / errorRange);
        buckets = q >= 1.0 ? static_cast<long long>(std::min(q, 10000.0)) : 0;
        width = errorRange;
    }
    // At least one bucket exists after a successful Build; Find takes a count of 0 as an index
    // that was not built.
    m_buckets = int(std::max<long long>(buckets, 1));
    m_width = width;
    m_minimum = minimum;

    const int B = m_buckets;
    // Bucket of every pair taking part (counting sort keeps the appended order).
    std::vector<int> bucketOf(count, -1);
    std::vector<int64_t> sizes(size_t(B) + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!ReferValidKey(x[i]) || y[i] == kReferNull)
            continue;
        double b = std::floor((x[i] - minimum) / width);
        // Written as a negated comparison so that NaN also goes to bucket 0. The upper clamp is
        // needed for the maximum itself: with 25 buckets of width 4 from 0, the key 100 gives 25
        // and belongs in 24.
        if (!(b >= 0.0))
            b = 0.0;
        if (b > double(B - 1))
            b = double(B - 1);
        bucketOf[i] = int(b);
        ++sizes[size_t(b) + 1];
    }
    // Running sums turn sizes into positions: sizes 3, 0, 2 give starts 0, 3, 3, 5. Bucket b
    // covers m_start[b] up to, but not including, m_start[b + 1], and is empty when the two are
    // equal.
    m_start.assign(size_t(B) + 1, 0);
    for (int b = 0; b < B; ++b)
        m_start[size_t(b) + 1] = m_start[size_t(b)] + sizes[size_t(b) + 1];
    const size_t total = size_t(m_start[size_t(B)]);
    struct Pair {
        double x, y;
        int64_t order;
    };
    std::vector<Pair> pairs(total);
    // Write positions, one per bucket, starting at the bucket's first place. They are a copy
    // because m_start must keep the starts.
    std::vector<int64_t> fill(m_start.begin(), m_start.end() - 1);
    for (size_t i = 0; i < count; ++i)
        if (bucketOf[i] >= 0)
            pairs[size_t(fill[size_t(bucketOf[i])]++)] = Pair{x[i], y[i], int64_t(i)};
    // The sort has to be stable: among equal keys the first appended pair stays in front, and
    // BestInBucket takes the front of a group for just that.
    for (int b = 0; b < B; ++b)
        std::stable_sort(pairs.begin() + m_start[size_t(b)], pairs.begin() + m_start[size_t(b) + 1],
                         [](const Pair& l, const Pair& r) { return l.x < r.x; });
    m_x.resize(total);
    m_y.resize(total);
    m_order.resize(total);
    for (size_t i = 0; i < total; ++i) {
        m_x[i] = pairs[i].x;
        m_y[i] = pairs[i].y;
        m_order[i] = pairs[i].order;
    }

    // Look-up tables that spare Find a walk over empty buckets. m_nextFilled has one entry past
    // the last bucket holding B, "none left", which ends the loop in Find; the two usable tables
    // say -1 for none.
    m_nextFilled.assign(size_t(B) + 1, B);
    m_nextUsable.assign(size_t(B) + 1, -1);
    m_prevUsable.assign(size_t(B), -1);
    for (int b = B - 1; b >= 0; --b) {
        const bool filled = m_start[size_t(b) + 1] > m_start[size_t(b)];
        m_nextFilled[size_t(b)] = filled ? b : m_nextFilled[size_t(b) + 1];
        // Usable buckets are filled ones other than the first and the last; with 5 buckets, only 1
        // to 3 can qualify. They decide how far Find widens its search, while the end buckets are
        // still read when they fall within it.
        const bool usable = filled && b >= 1 && b <= B - 2;
        m_nextUsable[size_t(b)] = usable ? b : m_nextUsable[size_t(b) + 1];
    }
    // Runs upwards because an entry without a usable bucket of its own takes over the one below
    // it.
    for (int b = 0; b < B; ++b) {
        const bool usable = m_start[size_t(b) + 1] > m_start[size_t(b)] && b >= 1 && b <= B - 2;
        m_prevUsable[size_t(b)] = usable ? b : (b > 0 ? m_prevUsable[size_t(b) - 1] : -1);
    }
    return true;
}

// Finds the pair of one bucket nearest to `value`, and among equally near pairs the one appended
// first. `at` is a position in the sorted arrays, not in the caller's input. An empty bucket
// returns false and leaves both outputs alone.
bool ZrNearestValueIndex::BestInBucket(int b, double value, double& distance, int64_t& at) const
{
    const int64_t s = m_start[size_t(b)], e = m_start[size_t(b) + 1];
    if (s >= e)
        return false;
    const double* xs = m_x.data();
    // The first key not below the value. When it equals the value it is also the front of its
    // group, so it is the first appended pair and no search for ties is needed.
    const int64_t k = std::lower_bound(xs + s, xs + e, value) - xs;
    if (k < e && xs[k] == value) {
        distance = 0.0;
        at = k;
        return true;
    }
    double best = std::numeric_limits<double>::infinity();
    int64_t bestAt = -1;
    if (k > s) {
        // Below: the run of equal distances ends at k - 1; each group of equal
        // x offers its first appended pair.
        const double d = std::fabs(xs[k - 1] - value);
        int64_t i = k - 1;
        int64_t first = -1;
        while (true) {
            // Jumps to the front of the group of equal keys by binary search, so long runs of
            // duplicates are not walked one by one. Different keys can still tie after rounding:
            // for the value 1e20, the keys 1 and 2 are both 1e20 away.
            const int64_t groupStart = std::lower_bound(xs + s, xs + i + 1, xs[i]) - xs;
            if (first < 0 || m_order[size_t(groupStart)] < m_order[size_t(first)])
                first = groupStart;
            if (groupStart > s && std::fabs(xs[groupStart - 1] - value) == d)
                i = groupStart - 1;
            else
                break;
        }
        best = d;
        bestAt = first;
    }
    if (k < e) {
        const double d = std::fabs(xs[k] - value);
        int64_t i = k;
        int64_t first = -1;
        while (true) {
            if (first < 0 || m_order[size_t(i)] < m_order[size_t(first)])
                first = i;
            // Upwards the position already is the front of its group, so the search goes for the
            // group's end to reach the next key.
            const int64_t groupEnd = std::upper_bound(xs + i, xs + e, xs[i]) - xs;
            if (groupEnd < e && std::fabs(xs[groupEnd] - value) == d)
                i = groupEnd;
            else
                break;
        }
        // A tie between the two sides goes to the pair appended first. For value 2, key 1 with
        // order 5 and key 3 with order 2 are both 1 away, and key 3 wins.
        if (bestAt < 0 || d < best || (d == best && m_order[size_t(first)] < m_order[size_t(bestAt)])) {
            best = d;
            bestAt = first;
        }
    }
    distance = best;
    at = bestAt;
    return true;
}

double ZrNearestValueIndex::Find(double value) const
{
    if (m_buckets <= 0)
        return kReferNull;
    const double gd = std::floor((value - m_minimum) / m_width);
    // Tested before the cast, since converting NaN or a number out of range to an integer is
    // undefined. NaN fails both comparisons and so ends here too.
    if (!(gd >= double(INT_MIN) && gd <= double(INT_MAX)))
        return kReferNull;
    const int64_t g = int64_t(gd);
    const int64_t B = m_buckets;
    // One bucket to each side is the radius when a range is set; Build has made the buckets at
    // least as wide as the range.
    int64_t r = 1;
    if (!m_hasRange && B / 2 >= 1) {
        // The radius grows until bucket g + r or g - r is usable, at most to
        // B / 2 + 1.
        int64_t nearest = std::numeric_limits<int64_t>::max();
        // The search for a stopping bucket begins next to g, not at g: a key just across the
        // bucket's border may be nearer than those inside. The clamp covers values below the
        // minimum, where g is negative.
        const int64_t up = std::max<int64_t>(g + 1, 0);
        if (up <= B - 1 && m_nextUsable[size_t(up)] >= 0)
            nearest = m_nextUsable[size_t(up)] - g;
        const int64_t down = std::min<int64_t>(g - 1, B - 1);
        if (down >= 0 && m_prevUsable[size_t(down)] >= 0)
            nearest = std::min<int64_t>(nearest, g - m_prevUsable[size_t(down)]);
        // With 10 buckets, g = 2 and bucket 7 the only usable one, nearest is 5, under the cap of
        // 6, and buckets 0 to 7 are read. Without a usable bucket the cap itself applies.
        r = std::min<int64_t>(nearest, B / 2 + 1);
    }
    const int64_t lo = std::max<int64_t>(g - r, 0);
    const int64_t hi = std::min<int64_t>(g + r, B - 1);
    // The value lies further outside the table than the radius reaches: with 10 buckets and radius
    // 6, g = 20 gives 14 against 9, and the result is null.
    if (lo > hi)
        return kReferNull;
    double bestDistance = kReferFarDistance;
    double bestY = kReferNull;
    for (int64_t b = m_nextFilled[size_t(lo)]; b <= hi; b = m_nextFilled[size_t(b) + 1]) {
        double d = 0.0;
        int64_t at = -1;
        if (!BestInBucket(int(b), value, d, at))
            continue;
        // A distance equal to the range still counts as a match.
        if (m_hasRange && d > m_range)
            continue;
        // Strictly nearer, so between buckets a tie stays with the lower one; the order of
        // appending decides only inside a bucket.
        if (d < bestDistance) {
            bestDistance = d;
            bestY = m_y[size_t(at)];
            if (d == 0.0)
                break;
        }
    }
    return bestY;
}

// ---- text key ----------------------------------------------------------------------

namespace {
// Codes run from 0 to 36: digits give 1 to 10, letters 11 to 36 regardless of case, and 0 stands
// for other characters and for a position past the end.
int ReferCharCode(const QString& text, int at)
{
    if (at >= text.size())
        return 0;
    const char16_t c = text.at(at).unicode();
    if (c >= u'0' && c <= u'9')
        return int(c - u'0') + 1;
    if (c >= u'a' && c <= u'z')
        return int(c - u'a') + 11;
    if (c >= u'A' && c <= u'Z')
        return int(c - u'A') + 11;
    return 0;
}
} // namespace

int TextKeyBucket(const QString& text)
{
    // The first two characters as a number in base 37: "A1" gives 37 * 11 + 2 = 409. The largest
    // result is 1368, so it fits the single character that Key makes of it.
    return ReferCharCode(text, 1) + 37 * ReferCharCode(text, 0);
}

QString ZrTextKeyIndex::Key(const QString& text)
{
    // The bucket leads the key: texts equal ignoring case in different
    // buckets are never compared with each other.
    QString key(1, QChar(char16_t(TextKeyBucket(text))));
    // The Kelvin sign, for example, folds to "k" but has code 0, so the leading bucket keeps it
    // apart from a plain "k".
    key += text.toCaseFolded();
    return key;
}

void ZrTextKeyIndex::Add(const QString& text, double value)
{
    // A null is not stored, so it does not block the text for later pairs: "L1" with null, then 5,
    // then 7 is found as 5.
    if (value == kReferNull)
        return;
    const QString key = Key(text);
    if (!m_first.contains(key))
        m_first.insert(key, value);
}

double ZrTextKeyIndex::Find(const QString& text) const
{
    return m_first.value(Key(text), kReferNull);
}

// ---- exact keys ------------------------------------------------------------------

ZrExactKeyIndex::ZrExactKeyIndex(int parts) : m_parts(std::clamp(parts, 1, 2))
{
    // The slot count must be a power of two, because Probe and Grow use size - 1 as a bit mask. A
    // slot holds the entry number plus one, and 0 means free.
    m_slots.assign(1024, 0);
}

bool ZrExactKeyIndex::CodeConst(const ZrKeyColumn& column, int j, uint64_t& code) const
{
    if (column.text) {
        if (j < 0 || size_t(j) >= column.texts.size() || column.texts[size_t(j)].isEmpty())
            return false;
        // A text the reference does not contain has no code, so it cannot match. The lookup must
        // not add one, as it also serves the points of the active database.
        auto it = m_textCodes.constFind(column.texts[size_t(j)].toCaseFolded());
        if (it == m_textCodes.constEnd())
            return false;
        code = it.value();
        return true;
    }
    if (j < 0 || size_t(j) >= column.numbers.size())
        return false;
    const double v = column.numbers[size_t(j)];
    if (v == kReferNull || std::isnan(v))
        return false;
    // Numbers are compared by their bits, so they must agree exactly: 0.1 + 0.2 does not match
    // 0.3. Negative zero has other bits than zero and is turned into plain zero first.
    code = std::bit_cast<uint64_t>(v == 0.0 ? 0.0 : v);
    return true;
}

bool ZrExactKeyIndex::Code(const ZrKeyColumn& column, int j, bool add, uint64_t& code)
{
    // Numbers carry their code in themselves, so only new texts need an entry in the table.
    if (!column.text || !add)
        return CodeConst(column, j, code);
    if (j < 0 || size_t(j) >= column.texts.size() || column.texts[size_t(j)].isEmpty())
        return false;
    const QString folded = column.texts[size_t(j)].toCaseFolded();
    auto it = m_textCodes.constFind(folded);
    if (it != m_textCodes.constEnd()) {
        code = it.value();
        return true;
    }
    // Texts are numbered 0, 1, 2 in the order they first appear; the size has to be read before
    // the insertion.
    code = uint64_t(m_textCodes.size());
    m_textCodes.insert(folded, code);
    return true;
}

// Returns the entry holding the key, or the free slot where it belongs as -slot - 1, which is
// negative even for slot 0: slot 5 comes back as -6. The loop ends because AddLine keeps at least
// half of the slots free.
int64_t ZrExactKeyIndex::Probe(uint64_t a, uint64_t b) const
{
    const size_t mask = m_slots.size() - 1;
    // The second code is mixed on its own first, so that (a, b) and (b, a) start from different
    // slots. Grow repeats this expression, and the two must stay identical or entries are lost
    // after growing.
    size_t slot = size_t(ReferMix(a ^ ReferMix(b + 0x632BE59BD9B4E019ull))) & mask;
    while (true) {
        const int64_t entry = m_slots[slot];
        if (entry == 0)
            return -int64_t(slot) - 1;
        if (m_keyA[size_t(entry - 1)] == a && m_keyB[size_t(entry - 1)] == b)
            return entry - 1;
        slot = (slot + 1) & mask;
    }
}

void ZrExactKeyIndex::Grow()
{
    std::vector<int64_t> old;
    old.swap(m_slots);
    m_slots.assign(old.size() * 2, 0);
    const size_t mask = m_slots.size() - 1;
    for (size_t e = 0; e < m_keyA.size(); ++e) {
        // Entries are known to be distinct, so the first free slot will do and keys need not be
        // compared.
        size_t slot = size_t(ReferMix(m_keyA[e] ^ ReferMix(m_keyB[e] + 0x632BE59BD9B4E019ull))) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = int64_t(e) + 1;
    }
}

void ZrExactKeyIndex::AddLine(int line, const std::vector<const ZrKeyColumn*>& columns, int count)
{
    if (columns.size() < size_t(m_parts))
        return;
    for (int p = 0; p < count; ++p) {
        // With one part, b stays 0 here and in Find, so the two sides agree.
        uint64_t a = 0, b = 0;
        if (!Code(*columns[0], p, true, a))
            continue;
        if (m_parts == 2 && !Code(*columns[1], p, true, b))
            continue;
        const int64_t found = Probe(a, b);
        if (found >= 0) {
            if (m_line[size_t(found)] != line) {
                m_line[size_t(found)] = line;
                m_point[size_t(found)] = p;
            }
            continue;
        }
        // Grows before the table would be more than half full: 1024 slots hold 512 keys. Growing
        // moves the entries, so the slot found before is stale and must be looked up again.
        if ((m_keyA.size() + 1) * 2 > m_slots.size()) {
            Grow();
            m_slots[size_t(-Probe(a, b) - 1)] = int64_t(m_keyA.size()) + 1;
        } else {
            m_slots[size_t(-found - 1)] = int64_t(m_keyA.size()) + 1;
        }
        // The four arrays share one entry number, so they must grow together, and after the slot
        // was set from their old size.
        m_keyA.push_back(a);
        m_keyB.push_back(b);
        m_line.push_back(line);
        m_point.push_back(p);
    }
}

bool ZrExactKeyIndex::Find(const std::vector<const ZrKeyColumn*>& columns, int j, int& line, int& point) const
{
    if (columns.size() < size_t(m_parts))
        return false;
    uint64_t a = 0, b = 0;
    if (!CodeConst(*columns[0], j, a))
        return false;
    if (m_parts == 2 && !CodeConst(*columns[1], j, b))
        return false;
    const int64_t found = Probe(a, b);
    if (found < 0)
        return false;
    line = m_line[size_t(found)];
    point = m_point[size_t(found)];
    return true;
}

// ---- the database work -------------------------------------------------------------

namespace {

const QString& ReferExtractCaption()
{
    static const QString text = QStringLiteral("Extract data columns by reference column...");
    return text;
}

std::vector<double> ReferValues(ZrLine* line, int column, int count)
{
    std::vector<double> v;
    if (ZrChannel* ch = line ? line->GetChannel(column) : nullptr)
        v = ch->GetChannelValues();
    // Cut or padded to the point count, so callers may index each point unchecked; a missing line
    // or channel reads as nulls.
    v.resize(size_t(std::max(count, 0)), kReferNull);
    return v;
}

std::vector<QString> ReferTexts(ZrLine* line, int column, int count)
{
    std::vector<QString> v;
    if (ZrChannel* ch = line ? line->GetChannel(column) : nullptr)
        v = ch->GetChannelTexts();
    v.resize(size_t(std::max(count, 0)));
    return v;
}

bool ReferIsText(ZrDataBase& db, int column)
{
    // One line speaks for the whole column: the current one, or the first when there is none.
    // Without lines the column counts as numeric.
    ZrLine* line = db.GetCurLine();
    if (!line && db.GetLineCount() > 0)
        line = db.GetLine(0);
    ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
    return ch && ch->GetChannelDataStyle() != 0;
}

ZrKeyColumn ReferKeyColumn(ZrLine* line, int column, bool text, int count)
{
    ZrKeyColumn k;
    k.text = text;
    if (text)
        k.texts = ReferTexts(line, column, count);
    else
        k.numbers = ReferValues(line, column, count);
    return k;
}

// Adds the output column for reference column `column`; -1 when it fails.
int ReferAddOutput(ZrDataBase& active, ZrDataBase& reference, int column)
{
    ZrLine* cur = reference.GetCurLine();
    ZrChannel* ch = cur ? cur->GetChannel(column) : nullptr;
    if (!ch)
        return -1;
    return active.AddChannel(ReferOutputName(reference, ch->GetChannelName()), ch->GetChannelDataStyle(), 1);
}

// Null filling of one output column of one line; text columns are left alone.
void ReferFillNulls(ZrLine* line, int column, const ZrReferOptions& options)
{
    ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
    if (!ch || ch->GetChannelDataStyle() != 0)
        return;
    std::vector<double> v = ch->GetChannelValues();
    if (v.empty())
        return;
    // Works on a copy and writes it back. Points without a match and nulls copied from the
    // reference look alike here and are filled alike.
    FillDummyGaps(options.interpolation == 1 ? ZrFillMethod::CubicSpline : ZrFillMethod::Akima, v.data(),
                  int(v.size()), 1, zrfill::kNoGapLimit);
    ch->SetChannelData(v.data(), int(v.size()));
}

bool ReferStep(zrtool::ZrStepper* stepper, long long done, long long total)
{
    // Without a stepper the work cannot be cancelled.
    return !stepper || stepper->Step(done, total);
}

} // namespace

QString ReferOutputName(const ZrDataBase& reference, const QString& column)
{
    QString name = reference.GetDbName();
    // Only the last dot is cut at: "a.b.zdb" and column "Mag" give "a.b_Mag".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + QLatin1Char('_') + column;
}

ZrReferStatus ExtractByExactMatch(ZrDataBase& active, ZrDataBase& reference, int rawOne, int newOne, int rawTwo,
                                  int newTwo, const std::vector<int>& extract, const ZrReferOptions& options,
                                  zrtool::ZrStepper* stepper, std::vector<int>* outputs)
{
    if (!reference.GetCurLine())
        return ZrReferStatus::NoReferenceLine;
    std::vector<int> outs;
    for (int column : extract) {
        const int out = ReferAddOutput(active, reference, column);
        // Columns added before the failing one stay in the database; the caller has to take them
        // back. On success outs[c] belongs to extract[c], and the copying below depends on it.
        if (out < 0)
            return ZrReferStatus::ColumnFailed;
        outs.push_back(out);
    }
    if (outputs)
        *outputs = outs;
    if (stepper) {
        stepper->Begin(ReferExtractCaption(), 0);
        stepper->Step(0, 100);
    }
    // The pairs in use: raw column (active) and new column (reference).
    std::vector<std::pair<int, int>> pairs;
    if (rawOne >= 0 && newOne >= 0)
        pairs.emplace_back(rawOne, newOne);
    if (rawTwo >= 0 && newTwo >= 0)
        pairs.emplace_back(rawTwo, newTwo);
    if (pairs.empty() || extract.empty())
        return ZrReferStatus::Done;
    std::vector<bool> asText;
    // The active column decides for both sides of a pair: its partner is read as text or as
    // numbers to match, so their codes can be compared.
    for (const auto& p : pairs)
        asText.push_back(ReferIsText(active, p.first));

    // The reference: the key index over every line, and the extracted
    // columns of every line (numbers where both ends are numeric, else texts).
    ZrExactKeyIndex index(int(pairs.size()));
    const int refLines = reference.GetLineCount();
    const size_t q = extract.size();
    std::vector<bool> copyNumbers(q);
    for (size_t c = 0; c < q; ++c)
        copyNumbers[c] = !ReferIsText(reference, extract[c]) && !ReferIsText(active, outs[c]);
    // Extracted columns are read from a reference line when a point first matches it, and then
    // kept, so lines without a match cost nothing.
    std::vector<std::vector<std::vector<double>>> refNumbers(q, std::vector<std::vector<double>>(size_t(refLines)));
    std::vector<std::vector<std::vector<QString>>> refTexts(q, std::vector<std::vector<QString>>(size_t(refLines)));
    // The key columns of one line: the raw columns of an active line, the new
    // columns of a reference line.
    const auto lineKeys = [&pairs, &asText](ZrLine* line, bool raw, int count, std::vector<ZrKeyColumn>& keys,
                                            std::vector<const ZrKeyColumn*>& keyPtrs) {
        for (size_t p = 0; p < pairs.size(); ++p)
            keys.push_back(ReferKeyColumn(line, raw ? pairs[p].first : pairs[p].second, asText[p], count));
        // A separate loop on purpose: adding to `keys` can move its elements, so pointers are
        // taken once it is complete.
        for (const auto& key : keys)
            keyPtrs.push_back(&key);
    };
    // Reference lines go in whether selected or not, in ascending order, so for a key found in
    // several lines the last of them wins.
    for (int k = 0; k < refLines; ++k) {
        ZrLine* line = reference.GetLine(k);
        const int count = line ? line->GetPointCount() : 0;
        std::vector<ZrKeyColumn> keys;
        std::vector<const ZrKeyColumn*> keyPtrs;
        lineKeys(line, false, count, keys, keyPtrs);
        index.AddLine(k, keyPtrs, count);
    }

    std::vector<int> lines;
    for (int i = 0; i < active.GetLineCount(); ++i)
        if (active.GetLineSelect(i))
            lines.push_back(i);
    const long long activeCount = active.GetLineCount();
    for (int i : lines) {
        ZrLine* line = active.GetLine(i);
        const int count = line ? line->GetPointCount() : 0;
        std::vector<ZrKeyColumn> keys;
        std::vector<const ZrKeyColumn*> keyPtrs;
        lineKeys(line, true, count, keys, keyPtrs);
        std::vector<int> matchLine(size_t(count), -1), matchPoint(size_t(count), -1);
        bool any = false;
        for (int j = 0; j < count; ++j) {
            if ((j & 0xFFFF) == 0 && !ReferStep(stepper, j + (long long)count * i, (long long)count * activeCount))
                return ZrReferStatus::Cancelled;
            int l = -1, p = -1;
            if (index.Find(keyPtrs, j, l, p)) {
                matchLine[size_t(j)] = l;
                matchPoint[size_t(j)] = p;
                any = true;
            }
        }
        // Also protects a null line: it has 0 points, so nothing matched and the line is not used
        // below.
        if (any) {
            for (size_t c = 0; c < q; ++c) {
                ZrChannel* out = line->GetChannel(outs[c]);
                if (!out)
                    continue;
                if (copyNumbers[c]) {
                    // Starts from the column's present values, so points without a match keep what
                    // they hold.
                    std::vector<double> values = out->GetChannelValues();
                    values.resize(size_t(count), kReferNull);
                    for (int j = 0; j < count; ++j) {
                        const int l = matchLine[size_t(j)];
                        if (l < 0)
                            continue;
                        auto& src = refNumbers[c][size_t(l)];
                        // Empty means "not read yet": a line that matched has at least one point,
                        // so its values are not empty after reading.
                        if (src.empty())
                            src = ReferValues(reference.GetLine(l), extract[c], reference.GetLine(l)->GetPointCount());
                        const int p = matchPoint[size_t(j)];
                        values[size_t(j)] = size_t(p) < src.size() ? src[size_t(p)] : kReferNull;
                    }
                    out->SetChannelData(values.data(), count);
                } else {
                    std::vector<QString> texts = out->GetChannelTexts();
                    texts.resize(size_t(count));
                    for (int j = 0; j < count; ++j) {
                        const int l = matchLine[size_t(j)];
                        if (l < 0)
                            continue;
                        auto& src = refTexts[c][size_t(l)];
                        if (src.empty())
                            src = ReferTexts(reference.GetLine(l), extract[c], reference.GetLine(l)->GetPointCount());
                        const int p = matchPoint[size_t(j)];
                        texts[size_t(j)] = size_t(p) < src.size() ? src[size_t(p)] : QString();
                    }
                    out->SetChannelTexts(texts);
                }
            }
        }
        if (!ReferStep(stepper, (long long)count * (i + 1) - 1, (long long)count * activeCount))
            return ZrReferStatus::Cancelled;
        if (options.nullProcessing == 1)
            for (int out : outs)
                ReferFillNulls(line, out, options);
    }
    return ZrReferStatus::Done;
}

namespace {

// The selected reference lines, in order.
std::vector<int> ReferSelectedLines(ZrDataBase& db)
{
    std::vector<int> lines;
    for (int k = 0; k < db.GetLineCount(); ++k)
        if (db.GetLineSelect(k))
            lines.push_back(k);
    return lines;
}

// Writes `values` into the output column of `line` at the points `written`
// marks (all when `written` is empty).
void ReferWriteOutput(ZrLine* line, int column, const std::vector<double>& values, const std::vector<char>& written)
{
    ZrChannel* out = line ? line->GetChannel(column) : nullptr;
    if (!out)
        return;
    const int count = int(values.size());
    if (out->GetChannelDataStyle() != 0) {
        // A text column keeps the texts of the points not written.
        for (int j = 0; j < count; ++j)
            if (written.empty() || written[size_t(j)])
                out->SetValue(j, values[size_t(j)]);
        return;
    }
    std::vector<double> all = out->GetChannelValues();
    all.resize(size_t(count), kReferNull);
    for (int j = 0; j < count; ++j)
        if (written.empty() || written[size_t(j)])
            all[size_t(j)] = values[size_t(j)];
    out->SetChannelData(all.data(), count);
}

// What the two single-column matchers share before they read the reference:
// a current reference line, the output column (its index in *output), and
// the first progress stage. Done when the matcher may go on.
ZrReferStatus ReferBeginSingle(ZrDataBase& active, ZrDataBase& reference, int extract, zrtool::ZrStepper* stepper,
                               int* output, int& out)
{
    // Checked before the column is added, so this status leaves the active database as it was,
    // which lets the dialog commit it.
    if (!reference.GetCurLine())
        return ZrReferStatus::NoReferenceLine;
    out = ReferAddOutput(active, reference, extract);
    if (out < 0)
        return ZrReferStatus::ColumnFailed;
    if (output)
        *output = out;
    if (stepper) {
        stepper->Begin(QStringLiteral("Statistical Data..."), 500);
        stepper->Step(0, 100);
    }
    return ZrReferStatus::Done;
}

// The second stage of the single-column matchers: for every selected active
// line, `prepare(line, count)` reads what the lookups need and `lookup(j, v)`
// gives point j's value (false: the point is left as it is); the results are
// written once per line, then nulls filled when asked.
template <typename Prepare, typename Lookup>
ZrReferStatus ReferFillSelectedLines(ZrDataBase& active, int out, const ZrReferOptions& options,
                                     zrtool::ZrStepper* stepper, Prepare prepare, Lookup lookup)
{
    if (stepper) {
        stepper->Begin(ReferExtractCaption(), 0);
        stepper->Step(0, 100);
    }
    const long long activeCount = active.GetLineCount();
    for (int i = 0; i < active.GetLineCount(); ++i) {
        ZrLine* line = active.GetLine(i);
        if (!line || !line->GetLineSelect())
            continue;
        const int count = line->GetPointCount();
        // Has to come before the lookups, which index the vector filled here for `count` points.
        prepare(line, count);
        std::vector<double> found(size_t(count), kReferNull);
        // Keeps two cases apart: a point looked up without success is written as null, while one
        // that was not looked up keeps its present content.
        std::vector<char> written(size_t(count), 0);
        for (int j = 0; j < count; ++j) {
            if ((j & 0xFFFF) == 0 && !ReferStep(stepper, j + (long long)count * i, (long long)count * activeCount))
                return ZrReferStatus::Cancelled;
            written[size_t(j)] = lookup(j, found[size_t(j)]) ? 1 : 0;
        }
        // Written after the whole line is looked up, so a cancel inside the loop leaves this line
        // untouched. Lines done earlier stay written.
        ReferWriteOutput(line, out, found, written);
        if (!ReferStep(stepper, (long long)count * (i + 1) - 1, (long long)count * activeCount))
            return ZrReferStatus::Cancelled;
        if (options.nullProcessing == 1)
            ReferFillNulls(line, out, options);
    }
    return ZrReferStatus::Done;
}

} // namespace

ZrReferStatus ExtractByNearestValue(ZrDataBase& active, ZrDataBase& reference, int raw, int newColumn, int extract,
                                    const ZrReferOptions& options, zrtool::ZrStepper* stepper, int* output)
{
    int out = -1;
    if (const ZrReferStatus begun = ReferBeginSingle(active, reference, extract, stepper, output, out);
        begun != ZrReferStatus::Done)
        return begun;
    const std::vector<int> refLines = ReferSelectedLines(reference);
    std::vector<double> xs, ys;
    long long k = 0;
    // Selected lines are joined in ascending order, and this order settles ties between equally
    // near keys in the index.
    for (int l : refLines) {
        ZrLine* line = reference.GetLine(l);
        const int count = line ? line->GetPointCount() : 0;
        const std::vector<double> x = ReferValues(line, newColumn, count);
        const std::vector<double> y = ReferValues(line, extract, count);
        xs.insert(xs.end(), x.begin(), x.end());
        ys.insert(ys.end(), y.begin(), y.end());
        // The total is twice the number of lines, so reading the reference takes the first half of
        // the bar: 4 lines end at 4 of 8.
        if (!ReferStep(stepper, ++k, 2LL * (long long)refLines.size()))
            return ZrReferStatus::Cancelled;
    }
    ZrNearestValueIndex index;
    const bool valid = index.Build(xs, ys, options.errorRange);
    // The index has its own copies, so these are released before the second stage.
    xs = {};
    ys = {};
    if (!valid)
        return ZrReferStatus::InvalidReference;
    std::vector<double> v;
    return ReferFillSelectedLines(
        active, out, options, stepper, [&](ZrLine* line, int count) { v = ReferValues(line, raw, count); },
        [&](int j, double& value) {
            // A point without a raw key is left alone. One with a key is written even when Find
            // comes back with null.
            if (v[size_t(j)] == kReferNull)
                return false;
            value = index.Find(v[size_t(j)]);
            return true;
        });
}

ZrReferStatus ExtractByTextKey(ZrDataBase& active, ZrDataBase& reference, int raw, int newColumn, int extract,
                               const ZrReferOptions& options, zrtool::ZrStepper* stepper, int* output)
{
    int out = -1;
    if (const ZrReferStatus begun = ReferBeginSingle(active, reference, extract, stepper, output, out);
        begun != ZrReferStatus::Done)
        return begun;
    const std::vector<int> refLines = ReferSelectedLines(reference);
    ZrTextKeyIndex index;
    long long k = 0;
    for (int l : refLines) {
        ZrLine* line = reference.GetLine(l);
        const int count = line ? line->GetPointCount() : 0;
        const std::vector<QString> t = ReferTexts(line, newColumn, count);
        const std::vector<double> y = ReferValues(line, extract, count);
        // Added in line and point order, so a text found more than once takes its first value that
        // is not null.
        for (int p = 0; p < count; ++p)
            index.Add(t[size_t(p)], y[size_t(p)]);
        if (!ReferStep(stepper, ++k, 2LL * (long long)refLines.size()))
            return ZrReferStatus::Cancelled;
    }
    std::vector<QString> t;
    return ReferFillSelectedLines(
        active, out, options, stepper, [&](ZrLine* line, int count) { t = ReferTexts(line, raw, count); },
        [&](int j, double& value) {
            // Unlike the nearest-value matcher this writes each point, so a text missing from the
            // reference gives null.
            value = index.Find(t[size_t(j)]);
            return true;
        });
}

} // namespace zrextract
