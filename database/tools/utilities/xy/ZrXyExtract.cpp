/*
 * Fills a new column of a target database with the value or text of the nearest reference point in
 * X/Y. ExtractByCoordinates first gathers the selected reference lines into flat arrays, then
 * builds the search over them, and only after that adds the column and walks the target's selected
 * lines, with XyFindAll doing the lookups. The search answers with a position in those arrays, so
 * coordinates and values have to stay aligned entry by entry. A cancel is noticed between lines,
 * through the step callback.
 */
#include "database/tools/utilities/xy/ZrXyExtract.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

#include "database/tools/interp/ZrNullFill.h"
#include "database/tools/utilities/xy/ZrXyNearest.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

namespace zrtool {

namespace {

// The chosen reference point of every position of a line; long lines are
// shared among threads (the lookups are independent and read-only).
std::vector<std::int64_t> XyFindAll(const ZrXyNearest& nearest, const std::vector<double>& xs,
                                    const std::vector<double>& ys, int count)
{
    std::vector<std::int64_t> found(static_cast<std::size_t>(count), -1);
    auto range = [&](int from, int to) {
        for (int m = from; m < to; ++m)
            found[static_cast<std::size_t>(m)] = nearest.Find(xs[m], ys[m]);
    };
    // hardware_concurrency() may answer 0, hence the lower bound of 1. With 10000 points and 8
    // cores, 10000 / 4096 gives 2 threads of 5000 points each; below 8192 points the calling
    // thread does all the work.
    constexpr int kXyChunk = 4096;
    const unsigned hardware = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const int threads = static_cast<int>(std::min<long long>(hardware, count / kXyChunk));
    if (threads <= 1) {
        range(0, count);
        return found;
    }
    std::vector<std::thread> pool;
    const int per = (count + threads - 1) / threads;
    // Each thread writes only its own block of `found`, so no lock is needed. The calling thread
    // takes block 0, and the joins must come before the return because the workers refer to locals
    // of this function.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(range, std::min(count, t * per), std::min(count, (t + 1) * per));
    range(0, std::min(count, per));
    for (std::thread& th : pool)
        th.join();
    return found;
}

} // namespace

QString XyOutputColumnName(const ZrDataBase& reference, const QString& columnName)
{
    // "survey.v2.db" and "Mag" give "survey.v2_Mag"; a name without a dot is used whole. The
    // two-argument arg() replaces both markers in one pass, so a "%2" inside a file name stays as
    // it is.
    QString base = reference.GetDbName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base = base.left(dot);
    return QStringLiteral("%1_%2").arg(base, columnName);
}

int ExtractByCoordinates(ZrDataBase& target, ZrDataBase& reference, const ZrXyExtractParams& params,
                         const std::function<bool(long long, long long)>& step)
{
    auto stepped = [&](long long done, long long total) { return !step || step(done, total); };
    if (reference.GetCurLine() == nullptr)
        return -1;
    const int refColumns = reference.GetChannelCount();
    if (params.xColumn < 0 || params.xColumn >= refColumns || params.yColumn < 0 || params.yColumn >= refColumns
        || params.valueColumn < 0 || params.valueColumn >= refColumns)
        return -1;
    // The current line decides for the whole run whether the column is text; if it lacks the
    // channel, the column counts as numeric.
    const bool text = reference.GetCurLine()->GetChannel(params.valueColumn) != nullptr
        && reference.GetCurLine()->GetChannel(params.valueColumn)->GetChannelDataStyle() != 0;

    // The reference points, read whole before anything is written.
    std::vector<double> xs, ys, values;
    std::vector<QString> texts;
    const int refLines = reference.GetLineCount();
    for (int i = 0; i < refLines; ++i) {
        if (!reference.GetLineSelect(i))
            continue;
        ZrLine* line = reference.GetLine(i);
        if (line == nullptr)
            continue;
        ZrChannel* cx = line->GetChannel(params.xColumn);
        ZrChannel* cy = line->GetChannel(params.yColumn);
        ZrChannel* cv = line->GetChannel(params.valueColumn);
        if (cx == nullptr || cy == nullptr || cv == nullptr)
            continue;
        const std::vector<double> lx = cx->GetChannelValues();
        const std::vector<double> ly = cy->GetChannelValues();
        // X with 100 entries and Y with 98 give 98 points. The value column is cut or padded to
        // the same 98, otherwise every later line's values would shift against their coordinates.
        const std::size_t p = std::min(lx.size(), ly.size());
        xs.insert(xs.end(), lx.begin(), lx.begin() + static_cast<std::ptrdiff_t>(p));
        ys.insert(ys.end(), ly.begin(), ly.begin() + static_cast<std::ptrdiff_t>(p));
        if (text) {
            std::vector<QString> lt = cv->GetChannelTexts();
            lt.resize(p);
            texts.insert(texts.end(), std::make_move_iterator(lt.begin()), std::make_move_iterator(lt.end()));
        } else {
            std::vector<double> lv = cv->GetChannelValues();
            lv.resize(p, ZR_NULL_VALUE);
            values.insert(values.end(), lv.begin(), lv.end());
        }
        // Reference and target lines share one progress scale: with 3 and 5 lines this loop
        // reports up to 3 of 8. A cancel here leaves the target without a new column.
        if (!stepped(i + 1, static_cast<long long>(refLines) + target.GetLineCount()))
            return -2;
    }
    const QString name = XyOutputColumnName(reference, reference.GetChannelName(params.valueColumn));
    const ZrXyNearest nearest(xs, ys, params.range);
    // The search holds its own copy of the points, so these arrays can be released. The values or
    // texts are still needed, as Find returns only an index into them.
    xs = {};
    ys = {};

    const int out = target.AddChannel(name, text ? 1 : 0, 1);
    if (out < 0)
        return -1;
    const int tx = target.GetXIndex();
    const int ty = target.GetYIndex();
    const int lines = target.GetLineCount();
    // The lines' new values reach the journal together.
    struct XyBulk {
        ZrDataBase& db;
        explicit XyBulk(ZrDataBase& d) : db(d) { db.BeginBulkChange(); }
        // Being a destructor, this closes the bulk change on every way out, the cancel inside the
        // loop included.
        ~XyBulk() { db.EndBulkChange(); }
    } bulk(target);
    for (int l = 0; l < lines; ++l) {
        ZrLine* line = target.GetLine(l);
        if (line == nullptr || !line->GetLineSelect())
            continue;
        const int p = line->GetPointCount();
        ZrChannel* cx = line->GetChannel(tx);
        ZrChannel* cy = line->GetChannel(ty);
        ZrChannel* co = line->GetChannel(out);
        if (co == nullptr)
            continue;
        // A missing or short coordinate column is padded with nulls. Find answers -1 for a null
        // position, so such points keep a null value or an empty text.
        std::vector<double> lx = cx ? cx->GetChannelValues() : std::vector<double>{};
        std::vector<double> ly = cy ? cy->GetChannelValues() : std::vector<double>{};
        lx.resize(static_cast<std::size_t>(p), ZR_NULL_VALUE);
        ly.resize(static_cast<std::size_t>(p), ZR_NULL_VALUE);
        const std::vector<std::int64_t> found = XyFindAll(nearest, lx, ly, p);
        if (text) {
            std::vector<QString> result(static_cast<std::size_t>(p));
            for (int m = 0; m < p; ++m) {
                const std::int64_t k = found[static_cast<std::size_t>(m)];
                if (k >= 0)
                    result[m] = texts[static_cast<std::size_t>(k)];
            }
            co->SetChannelTexts(result);
        } else {
            std::vector<double> result(static_cast<std::size_t>(p), ZR_NULL_VALUE);
            for (int m = 0; m < p; ++m) {
                const std::int64_t k = found[static_cast<std::size_t>(m)];
                if (k >= 0)
                    result[m] = values[static_cast<std::size_t>(k)];
            }
            // The fill works on one line's array at a time, so no gap is bridged from one line to
            // the next. Text output never comes here.
            if (params.nullProcessing == 1 && p > 0) {
                if (params.interpolation == 1)
                    ::FillDummyGapsCubicSpline(result.data(), p, 1, INT_MAX);
                else
                    ::FillDummyGapsAkima(result.data(), p, 1, INT_MAX);
            }
            co->SetChannelData(result.data(), p);
        }
        // By now the column exists and earlier lines are filled, so -2 leaves a partly filled
        // target to the caller.
        if (!stepped(static_cast<long long>(refLines) + l + 1, static_cast<long long>(refLines) + lines))
            return -2;
    }
    return out;
}

} // namespace zrtool
