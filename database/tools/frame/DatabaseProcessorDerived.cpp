// DatabaseProcessor: columns derived from other columns (distances, line
// names, masks, rotated coordinates, picked anomalies). Every column is read
// and written whole; a point's old value is kept only where a tool leaves it.
#include "database/tools/frame/DatabaseProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"

namespace {

constexpr double kDerivedNull = ZR_NULL_VALUE;
// Points between two progress steps inside one long line.
constexpr int kDerivedStepEvery = 1 << 16;

// The samples of a column as `n` slots of its line (slots past the column's
// end read as missing).
std::vector<double> DerivedValues(ZrChannel* ch, int n)
{
    // A null channel gives a vector full of nulls, so callers can pass GetChannel's result
    // directly. The resize also cuts a column longer than n, which lets them index 0 to n - 1
    // without further checks.
    std::vector<double> v = ch ? ch->GetChannelValues() : std::vector<double>();
    v.resize(size_t(std::max(0, n)), kDerivedNull);
    return v;
}

// Writes `values` into `ch` at the points `written` marks (every point when
// it is empty), keeping the others; nothing goes past the column's end. A
// text column receives each number's shortest exact text ("" when missing),
// its other texts untouched.
bool DerivedWrite(ZrChannel* ch, const std::vector<double>& values, const std::vector<char>& written = {})
{
    if (!ch)
        return false;
    const int count = ch->GetChannelPointCount();
    const size_t n = std::min(size_t(std::max(0, count)), values.size());
    // A point beyond the end of a non-empty `written` counts as unmarked and keeps its old value.
    const auto take = [&](size_t i) { return written.empty() || (i < written.size() && written[i]); };
    if (ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC) {
        std::vector<double> out;
        // When every point is replaced, the old values need not be read. If `values` is shorter
        // than the column, the other branch loads them so that the tail survives.
        if (written.empty() && n == size_t(count)) {
            out.assign(values.begin(), values.begin() + std::ptrdiff_t(n));
        } else {
            out = DerivedValues(ch, count);
            for (size_t i = 0; i < n; ++i)
                if (take(i))
                    out[i] = values[i];
        }
        return ch->SetChannelData(out.data(), count);
    }
    std::vector<QString> texts = ch->GetChannelTexts();
    // Brings the vector to the column's point count, so each index below n exists even if fewer
    // texts were returned.
    texts.resize(size_t(std::max(0, count)));
    for (size_t i = 0; i < n; ++i)
        if (take(i))
            texts[i] = values[i] == kDerivedNull ? QString() : zr::FormatShortest(values[i]);
    return ch->SetChannelTexts(texts);
}

// Also rejects a null database, which is why the methods below use m_db without testing it
// themselves.
bool DerivedValidColumn(ZrDataBase* db, int c)
{
    return db && c >= 0 && c < db->GetChannelCount();
}

} // namespace

// Walks each selected line from one located point to the next. Type 0 writes the distance walked
// so far, other types the distance from the previous located point. It returns false only when
// stopped; unusable columns return true with nothing written.
bool DatabaseProcessor::MakeDistanceChannel(int x, int y, int output, int type)
{
    if (!DerivedValidColumn(m_db, x) || !DerivedValidColumn(m_db, y) || !DerivedValidColumn(m_db, output))
        return true;
    // Type 0 counts its progress over every line, type 1 over the selected
    // ones only; the lines worked on are the selected ones either way.
    const int lineCount = m_db->GetLineCount();
    const std::vector<int> selected = zrtool::SelectedLines(*m_db);
    const long long units = type == 0 ? lineCount : static_cast<long long>(selected.size());
    for (size_t k = 0; k < selected.size(); ++k) {
        const int i = selected[k];
        ZrLine* line = m_db->GetLine(i);
        if (!line)
            continue;
        const int n = line->GetPointCount();
        const long long position = type == 0 ? i : static_cast<long long>(k);
        if (m_stepper && !m_stepper->Step(position * n, static_cast<long long>(n) * units))
            return false;
        const std::vector<double> xs = DerivedValues(line->GetChannel(x), n);
        const std::vector<double> ys = DerivedValues(line->GetChannel(y), n);
        std::vector<double> out(size_t(n), kDerivedNull);
        // Reset for every line, so no distance is measured from the end of one line to the start
        // of the next.
        bool first = true;
        double px = 0.0;
        double py = 0.0;
        double walked = 0.0;
        for (int j = 0; j < n; ++j) {
            if (m_stepper && j > 0 && j % kDerivedStepEvery == 0
                && !m_stepper->Step(position * n + j, static_cast<long long>(n) * units))
                return false;
            const double vx = xs[size_t(j)];
            const double vy = ys[size_t(j)];
            // A point lacking a coordinate stays null and is bridged, because px and py keep the
            // last located point. For (0,0), a gap, (3,4), (3,10), type 0 gives 0, null, 5, 11 and
            // type 1 gives 0, null, 5, 6.
            if (vx == kDerivedNull || vy == kDerivedNull)
                continue;
            double d = 0.0;
            if (!first)
                d = std::sqrt((vx - px) * (vx - px) + (vy - py) * (vy - py));
            first = false;
            walked += d;
            out[size_t(j)] = type == 0 ? walked : d;
            px = vx;
            py = vy;
        }
        // No marks are passed, so rows without coordinates overwrite old output with null. The
        // coordinates were copied first, which allows the output to be x or y itself.
        DerivedWrite(line->GetChannel(output), out);
    }
    return true;
}

// Writes one text per selected line into all its rows. An unusable column or an empty `text`
// function returns true with nothing written; false means the stepper stopped the work.
bool DatabaseProcessor::FillLineChannel(int output, const std::function<QString(ZrLine&)>& text)
{
    if (!DerivedValidColumn(m_db, output) || !text)
        return true;
    const int lineCount = m_db->GetLineCount();
    for (int i = 0; i < lineCount; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* ch = line ? line->GetChannel(output) : nullptr;
        if (!ch)
            continue;
        const int n = line->GetPointCount();
        if (m_stepper && !m_stepper->Step(static_cast<long long>(i) * n, static_cast<long long>(lineCount) * n))
            return false;
        // Every point of the line carries the text; a column shorter than
        // its line is not lengthened.
        const int count = std::min(n, ch->GetChannelPointCount());
        std::vector<QString> texts = ch->GetChannelTexts();
        texts.resize(size_t(std::max(0, ch->GetChannelPointCount())));
        // Called once per line, and only for a selected line that has the output column.
        const QString value = text(*line);
        std::fill(texts.begin(), texts.begin() + std::max(0, count), value);
        ch->SetChannelTexts(texts);
    }
    return true;
}

// Builds a mask of 1 where the reference has a value and null where it has none. It covers all
// lines, selected or not. Reference -1 means no reference and fills the whole mask with 1.
void DatabaseProcessor::FillMaskChannel(int reference, int mask)
{
    if (!DerivedValidColumn(m_db, mask) || (reference != -1 && !DerivedValidColumn(m_db, reference)))
        return;
    const int lineCount = m_db->GetLineCount();
    for (int i = 0; i < lineCount; ++i) {
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* out = line ? line->GetChannel(mask) : nullptr;
        if (!out)
            continue;
        if (reference == -1) {
            DerivedWrite(out, std::vector<double>(size_t(std::max(0, out->GetChannelPointCount())), 1.0));
            continue;
        }
        ZrChannel* ref = line->GetChannel(reference);
        if (!ref)
            continue;
        const int points = ref->GetChannelPointCount();
        std::vector<double> values(size_t(std::max(0, points)), 1.0);
        // In a text reference an empty cell counts as missing, and any other text as present,
        // whether or not it reads as a number.
        if (ref->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
            const std::vector<QString> texts = ref->GetChannelTexts();
            for (size_t p = 0; p < values.size(); ++p)
                if (p >= texts.size() || texts[p].isEmpty())
                    values[p] = kDerivedNull;
        } else {
            const std::vector<double> v = DerivedValues(ref, points);
            for (size_t p = 0; p < values.size(); ++p)
                if (v[p] == kDerivedNull)
                    values[p] = kDerivedNull;
        }
        // Points past the reference's keep what the mask column held.
        std::vector<char> written(values.size(), 1);
        // The marks end with the reference: {5, null, 7} against a mask of five points writes 1,
        // null, 1 and leaves the last two alone.
        DerivedWrite(out, values, written);
    }
}

// Turns the points of the selected lines about (cx, cy), which itself stays fixed. False means
// stopped; unusable columns return true with nothing changed.
bool DatabaseProcessor::RotateCoordinates(int x, int y, int outX, int outY, double cx, double cy, double degrees)
{
    if (!DerivedValidColumn(m_db, x) || !DerivedValidColumn(m_db, y) || !DerivedValidColumn(m_db, outX)
        || !DerivedValidColumn(m_db, outY))
        return true;
    const double a = degrees * 0.017453292519943;
    const double s = std::sin(a);
    const double c = std::cos(a);
    const int lineCount = m_db->GetLineCount();
    for (int i = 0; i < lineCount; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        if (!line)
            continue;
        const int n = line->GetPointCount();
        const long long total = static_cast<long long>(lineCount) * n;
        if (m_stepper && !m_stepper->Step(static_cast<long long>(i) * n, total))
            return false;
        // Both inputs are copied before either output is written, so outX and outY may be the
        // input columns themselves.
        const std::vector<double> xs = DerivedValues(line->GetChannel(x), n);
        const std::vector<double> ys = DerivedValues(line->GetChannel(y), n);
        std::vector<double> rx(size_t(n), kDerivedNull);
        std::vector<double> ry(size_t(n), kDerivedNull);
        // Marks the rows that had both coordinates. Passed to DerivedWrite, it keeps the old
        // output in all other rows instead of blanking them.
        std::vector<char> located(size_t(n), 0);
        for (int j = 0; j < n; ++j) {
            if (m_stepper && j > 0 && j % kDerivedStepEvery == 0
                && !m_stepper->Step(static_cast<long long>(i) * n + j, total))
                return false;
            const double vx = xs[size_t(j)];
            const double vy = ys[size_t(j)];
            if (vx == kDerivedNull || vy == kDerivedNull)
                continue;
            // Positive degrees turn clockwise with x to the right and y up. About (10, 10) by 90
            // degrees, the point (11, 10) goes to (10, 9).
            rx[size_t(j)] = (vy - cy) * s + (vx - cx) * c + cx;
            ry[size_t(j)] = (vy - cy) * c - (vx - cx) * s + cy;
            located[size_t(j)] = 1;
        }
        DerivedWrite(line->GetChannel(outX), rx, located);
        DerivedWrite(line->GetChannel(outY), ry, located);
    }
    return true;
}

// Returns the number of points picked, -1 when cancelled or -2 for an unusable column. A point is
// picked when it exceeds `base` and rises at least minAmplitude above the lowest value met so far
// on its line.
long long DatabaseProcessor::PickAnomalies(int source, int result, double base, double minAmplitude)
{
    if (!DerivedValidColumn(m_db, source) || !DerivedValidColumn(m_db, result))
        return -2;
    long long found = 0;
    const int lineCount = m_db->GetLineCount();
    for (int i = 0; i < lineCount; ++i) {
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* src = line ? line->GetChannel(source) : nullptr;
        ZrChannel* out = line ? line->GetChannel(result) : nullptr;
        if (line && src && out && line->GetLineSelect()) {
            // The source's samples lie at its relative start plus k times its
            // increment; each goes to the same point of the result.
            const int count = src->GetChannelPointCount();
            const int64_t start = line->GetChannelRelativeStart(source);
            const int64_t inc = std::max(1, src->GetChannelIncrement());
            const std::vector<double> values = DerivedValues(src, count);
            const int points = out->GetChannelPointCount();
            std::vector<double> picked(size_t(std::max(0, points)), kDerivedNull);
            // Starts very high so that the first ordinary value replaces it, and starts afresh on
            // each line.
            double lowest = 3.4e38;
            // For a negative start, this finds the first sample that lies on row 0 or later. With
            // start -5 and increment 3, kFirst is (5 + 2) / 3 = 2, giving row 1.
            const int64_t kFirst = start >= 0 ? 0 : (-start + inc - 1) / inc;
            for (int64_t slot = start + kFirst * inc; slot < count; slot += inc) {
                const double v = values[size_t(slot)];
                if (v == kDerivedNull)
                    continue;
                // The minimum is updated before the test, so the difference below is never
                // negative and a first value has amplitude 0. With base 10 and minAmplitude 5, the
                // values 12, 8, 14, 11, 13 pick 14 (6 above 8) and 13 (5 above 8).
                if (v <= lowest)
                    lowest = v;
                if (v > base && v - lowest >= minAmplitude && slot < points) {
                    picked[size_t(slot)] = v;
                    ++found;
                }
            }
            // Written without marks, so points not picked become null and an earlier run's picks
            // do not linger.
            DerivedWrite(out, picked);
            if (m_db->ProgressCancel() != 0)
                return -1;
        }
        if (!zrtool::WorkerStep(*m_db, i, lineCount))
            return -1;
    }
    m_db->SetProgress(1.0);
    return found;
}
