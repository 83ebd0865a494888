/*
 * Reads columns of a line database for map layers: coordinates brought into the map's system,
 * masks, point totals and whole-column walks. A walk first looks for values kept with the
 * database; failing that, it reads each selected line on the calling thread while
 * OverlappedColumnWork runs the caller's work on a second thread. The two threads share two slots,
 * guarded by one mutex and the counters of submitted and finished lines. A walk that completes and
 * is small enough leaves its values and their extent with the database for the next one.
 */
#include "map/items/SurveyColumns.h"

#include "map/items/ItemsFeedback.h"
#include "map/model/MapProgress.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QChar>

#include <algorithm>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zr::items {

void ShowNoCoordinateColumns()
{
    ShowMessage(QStringLiteral("The X and Y columns of the database are not specified!"),
                QStringLiteral("数据库的 X、Y 列未指定！"));
}

std::unique_ptr<ZrTransform> MakeSurveyToMapTransform(const QString& databaseProj4, const QString& mapProj4)
{
    CProj4ParamAnalysis database;
    database.SetProj4String(databaseProj4);
    CProj4ParamAnalysis map;
    map.SetProj4String(mapProj4);
    // Only a database of method 1 on a map of method 2 gets a transform. The null of other
    // pairings is no error to ReadLineXY and ConvertMarkingUsable, which then leave the
    // coordinates as they are.
    if (database.GetProjMethod() != 1 || map.GetProjMethod() != 2)
        return nullptr;
    auto transform = std::make_unique<ZrTransform>();
    if (!transform->SetProjSingle(mapProj4, 1))
        return nullptr;
    return transform;
}

bool ReadLineXY(ZrLine& line, int xChannel, int yChannel, ZrTransform* transform, std::vector<double>& x,
                std::vector<double>& y)
{
    ZrChannel* cx = line.GetChannel(xChannel);
    ZrChannel* cy = line.GetChannel(yChannel);
    if (!cx || !cy)
        return false;
    // X decides the length: with 5 X values and 3 Y values, y[3] and y[4] are filled as missing,
    // and a longer Y column is cut off at n.
    const int n = cx->GetChannelPointCount();
    if (n <= 0) {
        x.clear();
        y.clear();
        return true;
    }
    // The engine writes every value it returns; only what a column does not
    // hold is set missing here, not the whole arrays first.
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    // A negative result counts as nothing read, so the fills below never start before the
    // beginning of the arrays.
    const int gotX = std::max(0, cx->GetChannelData(x.data(), n));
    const int gotY = std::max(0, cy->GetChannelData(y.data(), n));
    std::fill(x.begin() + gotX, x.end(), ZR_NULL_VALUE);
    std::fill(y.begin() + gotY, y.end(), ZR_NULL_VALUE);
    // Missing inputs never convert and come back missing, so whole columns
    // go in one call.
    if (transform)
        transform->ExecTransform(x.data(), y.data(), nullptr, n);
    return true;
}

void ConvertMarkingUsable(ZrTransform* transform, std::vector<double>& x, std::vector<double>& y,
                          std::vector<char>& usable)
{
    const size_t n = x.size();
    if (!transform || n == 0)
        return;
    // The marks must be taken first because the transform overwrites x and y in place. Without a
    // transform, or without points, `usable` is left as the caller passed it.
    usable.resize(n);
    for (size_t j = 0; j < n; ++j)
        usable[j] = !IsMissingSample(x[j]) && !IsMissingSample(y[j]);
    transform->ExecTransform(x.data(), y.data(), nullptr, static_cast<int>(n));
}

namespace {

bool TextBlank(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

void ReadColumnMask(const ZrChannel& channel, size_t n, std::vector<char>& keep, std::vector<double>& scratch)
{
    // Points past the column's end stay 0: with n = 5 and three texts, keep[3] and keep[4] are not
    // kept.
    keep.assign(n, 0);
    if (channel.GetChannelDataStyle() != 0) {
        const std::vector<QString> texts = channel.GetChannelTexts();
        const size_t have = std::min(n, texts.size());
        for (size_t j = 0; j < have; ++j)
            keep[j] = !TextBlank(texts[j]);
        return;
    }
    scratch.assign(n, ZR_NULL_VALUE);
    const int got = n > 0 ? std::max(0, channel.GetChannelData(scratch.data(), static_cast<int>(n))) : 0;
    for (size_t j = 0; j < static_cast<size_t>(got) && j < n; ++j)
        keep[j] = !IsMissingSample(scratch[j]);
}

std::int64_t SelectedPointCount(ZrDataBase& db, int xChannel)
{
    const int lineCount = db.GetLineCount();
    // Summed in 64 bits, since the int counts of many lines together can pass the range of int.
    std::int64_t total = 0;
    for (int e = 0; e < lineCount; ++e)
        if (db.GetLineSelect(e))
            if (ZrLine* line = db.GetLine(e))
                if (const ZrChannel* cx = line->GetChannel(xChannel))
                    total += std::max(0, cx->GetChannelPointCount());
    return total;
}

bool PointProgress::Report(std::int64_t done) const
{
    return zr::model::StepGlobalProgress(done, m_total);
}

OverlappedColumnWork::OverlappedColumnWork(Work work) : m_work(std::move(work))
{
    // Started in the body, when every member that Run uses has been constructed.
    m_thread = std::thread([this] { Run(); });
}

OverlappedColumnWork::~OverlappedColumnWork()
{
    // A std::thread destroyed while joinable ends the program; after an earlier Finish() this
    // returns at once.
    Finish();
}

std::vector<double>& OverlappedColumnWork::Next()
{
    // The buffer of the next line was last handed over two lines ago.
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done >= m_submitted - 1; });
    return m_buffers[m_submitted % 2];
}

void OverlappedColumnWork::Submit()
{
    std::int64_t slot = 0;
    {
        // The lock ends with this block because the other Submit takes the same mutex, which is
        // not recursive.
        std::lock_guard lock(m_mutex);
        slot = m_submitted % 2;
    }
    Submit(m_buffers[slot]);
}

void OverlappedColumnWork::Submit(std::span<const double> values)
{
    {
        std::unique_lock lock(m_mutex);
        // Callers that bring their own memory skip Next(), so the wait is needed here too, or a
        // span not yet worked on would be overwritten in its slot.
        m_changed.wait(lock, [this] { return m_done >= m_submitted - 1; });
        m_handed[m_submitted % 2] = values;
        ++m_submitted;
    }
    m_changed.notify_all();
}

void OverlappedColumnWork::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_finishing = true;
    }
    m_changed.notify_all();
    // Joined without the mutex, which Run needs to complete its remaining lines.
    m_thread.join();
}

void OverlappedColumnWork::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_done < m_submitted || m_finishing; });
        // Finishing alone does not end the loop: lines already submitted are worked on first, and
        // only then are the counters equal.
        if (m_done == m_submitted)
            return;
        const std::span<const double> values = m_handed[m_done % 2];
        // Unlocked during the work so that the caller can read and submit the next line meanwhile.
        // m_done rises only afterwards, which keeps this slot from being reused too early.
        lock.unlock();
        m_work(values);
        lock.lock();
        ++m_done;
        m_changed.notify_all();
    }
}

namespace {

// The lines a walk reads: database index and point count of the column.
struct WalkLine {
    int line = 0;
    int count = 0;
    bool operator==(const WalkLine&) const = default;
};

std::vector<WalkLine> WalkLines(ZrDataBase& db, int channel)
{
    std::vector<WalkLine> out;
    if (channel < 0)
        return out;
    for (int e = 0, n = db.GetLineCount(); e < n; ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        // The channel index is checked against each line's own channel count, as a line may hold
        // fewer columns than another.
        const ZrChannel* column = line && channel < line->GetChannelCount() ? line->GetChannel(channel) : nullptr;
        const int count = column ? column->GetChannelPointCount() : 0;
        if (count > 0)
            out.push_back({e, count});
    }
    return out;
}

struct FreeValues {
    void operator()(double* p) const { std::free(p); }
};
using ValueBlock = std::unique_ptr<double[], FreeValues>;

// Room for `n` values, not zeroed: each is written by its line's read. In
// blocks of 2 MiB that the kernel may back with huge pages, so that the
// first writes of a survey fault a few dozen times rather than once per
// 4 KiB page.
ValueBlock AllocateValues(std::size_t n)
{
    constexpr std::size_t kBlock = std::size_t(2) << 20;
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 300000
    // values are 2400000 bytes and take two blocks, 4194304 bytes.
    const std::size_t bytes = (n * sizeof(double) + kBlock - 1) / kBlock * kBlock;
    void* p = std::aligned_alloc(kBlock, bytes);
#ifdef __linux__
    // Only a hint to the kernel, so its result is ignored. A failed allocation passes on as an
    // empty block, which Walk checks.
    if (p)
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return ValueBlock(static_cast<double*>(p));
}

// The values of a whole walk, kept with the database.
struct KeptColumn : ZrDataBase::Derived {
    int channel = -1;
    std::vector<WalkLine> lines;
    ValueBlock values;
    std::size_t size = 0;
    ValueExtent extent;
};

std::shared_ptr<const KeptColumn> KeptFor(ZrDataBase& db, int channel, const std::vector<WalkLine>& lines)
{
    // The cast gives null when nothing is kept or when it is of another type. Comparing the lines
    // as well makes a changed selection miss.
    auto kept = std::dynamic_pointer_cast<const KeptColumn>(db.KeptDerived(db.DataStamp()));
    return kept && kept->channel == channel && kept->lines == lines ? kept : nullptr;
}

// Reads `line`'s column whole into `out` (count values); what the engine
// does not give reads as missing.
void ReadWalkLine(ZrDataBase& db, int channel, const WalkLine& line, double* out)
{
    // The line comes from WalkLines, which has already left out lines without this column, so the
    // pointers are used unchecked.
    const int got = std::clamp(db.GetLine(line.line)->GetChannel(channel)->GetChannelData(out, line.count), 0,
                               line.count);
    std::fill(out + got, out + line.count, ZR_NULL_VALUE);
}

} // namespace

bool SelectedColumnWalk::Walk(ZrDataBase& db, int channel, const LineWork& work, const Step& step)
{
    // Taken before the first read and passed to KeepDerived at the end, so the values are filed
    // under the state the walk began with.
    const std::uint64_t stamp = db.DataStamp();
    const std::vector<WalkLine> lines = WalkLines(db, channel);
    const int lineCount = db.GetLineCount();
    // Asks `step` for every database line before `upTo`, from `next` on.
    int next = 0;
    auto stepTo = [&](int upTo) {
        // `upTo` itself is included. With 5 lines of which 1 and 3 have values, stepTo(1) asks for
        // 0 and 1, stepTo(3) for 2 and 3, and the closing call for 4.
        for (; next <= upTo && next < lineCount; ++next)
            if (step && !step(next, lineCount))
                return false;
        return true;
    };

    // With kept values the work runs on the calling thread, line by line from one block.
    if (const auto kept = KeptFor(db, channel, lines)) {
        std::size_t offset = 0;
        for (const WalkLine& l : lines) {
            if (!stepTo(l.line))
                return false;
            work(std::span<const double>(kept->values.get() + offset, std::size_t(l.count)));
            offset += std::size_t(l.count);
        }
        return stepTo(lineCount - 1);
    }

    std::size_t total = 0;
    for (const WalkLine& l : lines)
        total += std::size_t(l.count); // each count is below 2^31, the lines fewer
    std::shared_ptr<KeptColumn> keeping;
    // The limit of 2^24 values is 128 MiB of doubles. Above it, or when the allocation fails, the
    // walk goes through the two reused buffers and keeps nothing.
    if (total > 0 && total <= kKeptValues) {
        keeping = std::make_shared<KeptColumn>();
        keeping->channel = channel;
        keeping->lines = lines;
        keeping->values = AllocateValues(total);
        keeping->size = total;
        if (!keeping->values)
            keeping.reset();
    }
    bool whole = true;
    {
        // The extent of kept values is taken on the work's thread, while a
        // line is still in the cache: their next user needs no pass for it.
        OverlappedColumnWork overlapped(keeping ? OverlappedColumnWork::Work([&work, &keeping](std::span<const double> v) {
            work(v);
            keeping->extent.Add(v);
        })
                                                : OverlappedColumnWork::Work(work));
        std::size_t offset = 0;
        for (const WalkLine& l : lines) {
            if (!stepTo(l.line)) {
                whole = false;
                break;
            }
            if (keeping) {
                double* out = keeping->values.get() + offset;
                ReadWalkLine(db, channel, l, out);
                // Each line has its own stretch of the block, so nothing is overwritten and Next()
                // is not needed.
                overlapped.Submit(std::span<const double>(out, std::size_t(l.count)));
                offset += std::size_t(l.count);
            } else {
                std::vector<double>& out = overlapped.Next();
                out.resize(std::size_t(l.count));
                ReadWalkLine(db, channel, l, out.data());
                overlapped.Submit();
            }
        }
        // The second thread must end before `keeping` is moved away below, since its lambda refers
        // to it and writes the extent. After a cancel, lines already submitted are still worked
        // on.
        overlapped.Finish();
    }
    whole = whole && stepTo(lineCount - 1);
    // A cancelled walk is not kept, as the block past the last line read was never written.
    if (whole && keeping)
        db.KeepDerived(stamp, std::move(keeping));
    return whole;
}

std::span<const double> SelectedColumnWalk::Kept(ZrDataBase& db, int channel, std::shared_ptr<const void>& holder,
                                                 ValueExtent* extent)
{
    const auto kept = KeptFor(db, channel, WalkLines(db, channel));
    // When nothing is kept this empties `holder`, releasing whatever it held before.
    holder = kept;
    if (extent)
        *extent = kept ? kept->extent : ValueExtent();
    return kept ? std::span<const double>(kept->values.get(), kept->size) : std::span<const double>();
}

} // namespace zr::items
