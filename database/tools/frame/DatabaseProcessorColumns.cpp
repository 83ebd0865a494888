// Column copy, decimation, unit conversion and decimal places: each line's
// columns are read whole, computed in plain loops and written once.
#include "database/tools/frame/DatabaseProcessor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/convert/ZrDecimalRounding.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

using zr::Lang;

namespace {

// Any style other than ZR_STYLE_NUMERIC counts as text, so the column tools need just two
// branches: QString vectors for text and double vectors for numbers.
bool ColToolIsText(const ZrChannel* ch)
{
    return ch->GetChannelDataStyle() != ZR_STYLE_NUMERIC;
}

// The text a text column stores for a number: the shortest text that reads
// back to the same double; "" for the null value.
QString ColToolNumberText(double value)
{
    // NaN and infinity are treated like the null value, since std::to_chars would otherwise store
    // them as words such as "nan" or "inf".
    if (value == ZR_NULL_VALUE || !std::isfinite(value))
        return {};
    char buffer[64];
    // With no format or precision given, std::to_chars picks the shortest digits that round-trip,
    // so 0.1 gives "0.1". It writes no terminating zero, hence the length taken from result.ptr;
    // 64 bytes exceed the longest such text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// The rows up to the last one, among the first `rows`, holding a value (0 when none does).
size_t ColToolValuedRows(const std::vector<double>& values, size_t rows)
{
    // j is one more than the index it tests, so the unsigned counter stops at 0 without wrapping.
    // For {5, null, 7, null} the result is 3 with four rows and 1 with two; gaps before the last
    // value are counted in.
    for (size_t j = std::min(rows, values.size()); j > 0; --j)
        if (values[j - 1] != ZR_NULL_VALUE)
            return j;
    return 0;
}

// The points of the line a column tool writes: the line's rows, or the
// column's own points when it is longer.
long long ColToolTotalPoints(ZrDataBase& db, const std::vector<int>& lines)
{
    long long total = 0;
    for (int l : lines)
        if (ZrLine* line = db.GetLine(l))
            total += line->GetPointCount();
    // The callers hand this to Step as the total, so it stays at least 1 even when there is no
    // line or all lines are empty.
    return total > 0 ? total : 1;
}

// Writes `results` (index, value) into `out`: a numeric column gets its
// values with the written points replaced, a text column its texts, each in
// one call. `length` is the least length the column then has.
class ColToolWriter {
public:
    // The column's contents are loaded here, so the writer must be created after any other change
    // to that column; otherwise Write would put the older contents back. Only the vector matching
    // the column's style is filled.
    explicit ColToolWriter(ZrChannel* out) : m_out(out), m_text(ColToolIsText(out))
    {
        if (m_text)
            m_texts = out->GetChannelTexts();
        else
            m_values = out->GetChannelValues();
    }
    // Must run before Set with a length above the highest index used, because Set does not check
    // its index. It only lengthens: added slots are null or empty text, and rows past `length`
    // survive.
    void Reserve(size_t length)
    {
        if (m_text) {
            if (m_texts.size() < length)
                m_texts.resize(length);
        } else if (m_values.size() < length) {
            m_values.resize(length, ZR_NULL_VALUE);
        }
    }
    void Set(size_t index, double value)
    {
        if (m_text)
            m_texts[index] = ColToolNumberText(value);
        else
            m_values[index] = value;
    }
    // Nothing reaches the column before this call, so a writer dropped without it changes nothing.
    void Write()
    {
        if (m_text)
            m_out->SetChannelTexts(m_texts);
        else
            m_out->SetChannelData(m_values.data(), static_cast<int>(m_values.size()));
    }

private:
    ZrChannel* m_out;
    bool m_text;
    std::vector<double> m_values;
    std::vector<QString> m_texts;
};

} // namespace

// Works in two passes over all lines, selected or not: the first only measures, the second copies.
// Returns 1 when finished. A refusal returns 0 with m_failure set, while a stop by the stepper
// returns 0 with m_failure empty.
int DatabaseProcessor::CopyChannel(int source, const QString& name, int target, int factor, int start, int increment)
{
    m_failure.clear();
    if (!m_db)
        return 0;
    ZrLine* current = m_db->GetCurLine();
    if (!current)
        return 0;
    const int columns = m_db->GetChannelCount();
    ZrChannel* currentSource = current->GetChannel(source);
    if (!currentSource || target < -1 || target >= columns || factor < 1 || start < 0) {
        m_failure = Lang("The copy settings are not valid!", "复制参数无效！");
        return 0;
    }
    // An increment of 0 or 1 spaces the kept points `factor` rows apart, so with start 0 each one
    // stays on its own row.
    const long long step = increment <= 1 ? factor : increment;
    // Every line's new length first: nothing changes when one is too long.
    const int lineCount = m_db->GetLineCount();
    for (int l = 0; l < lineCount; ++l) {
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* src = line ? line->GetChannel(source) : nullptr;
        const long long points = src ? src->GetChannelPointCount() : 0;
        // Rounds up, because row 0 is always kept: 12 points at factor 5 keep rows 0, 5 and 10, so
        // kept is 3. With start 3 and step 2 they land on rows 3, 5 and 7, and `need` becomes 3 +
        // 2 * 2 + 1 = 8.
        const long long kept = (points + factor - 1) / factor;
        if (kept == 0)
            continue;
        const long long need = start + (kept - 1) * step + 1;
        if (need > kColumnToolMaxRows) {
            m_failure = Lang("Line %1 would hold %2 points, more than %3: nothing was copied.",
                             "测线 %1 将有 %2 个点，超过 %3：未复制任何数据。")
                            .arg(line->GetLineFullName())
                            .arg(need)
                            .arg(kColumnToolMaxRows);
            return 0;
        }
    }
    // The column is added only after every line has passed the length check, so a refused copy
    // leaves no empty column behind.
    if (target == -1) {
        target = m_db->AddChannel(name, currentSource->GetChannelDataStyle(), 1);
        if (target < 0) {
            m_failure = Lang("The new column could not be added!", "无法添加新数据列！");
            return 0;
        }
    }
    ChannelHead head;
    if (m_db->GetChannelHead(source, head)) {
        m_db->SetChannelDecimals(target, head.decimals);
        m_db->SetChannelFormat(target, head.format);
        m_db->SetChannelUnit(target, head.unit);
        m_db->SetChannelProtect(target, head.protect ? 1 : 0);
        m_db->SetChannelShow(target, head.show);
    }
    for (int l = 0; l < lineCount; ++l) {
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* src = line ? line->GetChannel(source) : nullptr;
        ZrChannel* dst = line ? line->GetChannel(target) : nullptr;
        if (src && dst) {
            const size_t points = static_cast<size_t>(src->GetChannelPointCount());
            const size_t kept = (points + factor - 1) / factor;
            // The test on kept matters because kept - 1 is unsigned here and would wrap for an
            // empty source. Such a line gets need 0 and its target is simply cleared over its
            // present length.
            const size_t need = kept ? static_cast<size_t>(start + (kept - 1) * step + 1) : 0;
            // The cleared target keeps its length; the line grows to the last point written.
            const size_t length = std::max(need, static_cast<size_t>(dst->GetChannelPointCount()));
            // The source's style picks the branch, not the target's: texts are moved as texts and
            // never pass through a double on this side.
            if (ColToolIsText(src)) {
                const std::vector<QString> in = src->GetChannelTexts();
                std::vector<QString> out(length);
                for (size_t k = 0; k < kept; ++k)
                    out[start + k * step] = in[k * factor];
                dst->SetChannelTexts(out);
            } else {
                std::vector<double> in = src->GetChannelValues();
                if (factor == 1 && step == 1 && start == 0) {
                    // A plain copy: the values as they are.
                    in.resize(length, ZR_NULL_VALUE);
                    dst->SetChannelData(in.data(), static_cast<int>(length));
                } else {
                    std::vector<double> out(length, ZR_NULL_VALUE);
                    for (size_t k = 0; k < kept; ++k)
                        out[start + k * step] = in[k * factor];
                    dst->SetChannelData(out.data(), static_cast<int>(length));
                }
            }
            // The spacing just used is recorded on the target. DecimateChannel later reads a
            // target's increment to decide which rows it keeps.
            dst->SetChannelFidStart(start);
            dst->SetChannelIncrement(static_cast<int>(step));
        }
        // Stopping here keeps the lines already copied; nothing is rolled back.
        if (m_stepper && !m_stepper->Step(l + 1, lineCount))
            return 0;
    }
    return 1;
}

// Copies the source whole, then blanks the target wherever the mask column is null. Mask values
// other than null have no effect, and points past the mask's end stay as copied.
int DatabaseProcessor::CopyChannelByMask(int source, const QString& name, int target, const QString& mask)
{
    m_failure.clear();
    if (!m_db)
        return 0;
    ZrLine* current = m_db->GetCurLine();
    if (!current)
        return 0;
    ZrChannel* currentSource = current->GetChannel(source);
    if (!currentSource || target < -1 || target >= m_db->GetChannelCount()) {
        m_failure = Lang("The copy settings are not valid!", "复制参数无效！");
        return 0;
    }
    if (target == -1) {
        target = m_db->AddChannel(name, currentSource->GetChannelDataStyle(), 1);
        if (target < 0) {
            m_failure = Lang("The new column could not be added!", "无法添加新数据列！");
            return 0;
        }
    }
    // The mask name is resolved once on the current line and the index is used for every line. An
    // empty name gives -1, which makes this a plain copy.
    const int maskIndex = mask.isEmpty() ? -1 : current->GetChannelIndex(mask);
    const int lineCount = m_db->GetLineCount();
    for (int l = 0; l < lineCount; ++l) {
        ZrLine* line = m_db->GetLine(l);
        if (line && line->GetChannel(source) && line->GetChannel(target)) {
            line->CopyChannelDataAndInfo(source, target);
            ZrChannel* maskChannel = maskIndex >= 0 ? line->GetChannel(maskIndex) : nullptr;
            ZrChannel* dst = line->GetChannel(target);
            if (maskChannel) {
                const std::vector<double> m = maskChannel->GetChannelValues();
                // Measured after the copy, so it is the target's new length. The mask can only
                // blank inside it and never lengthens the column.
                const size_t own = static_cast<size_t>(dst->GetChannelPointCount());
                const size_t shared = std::min(own, m.size());
                bool any = false;
                // Looks for a first null before anything else, so a line the mask leaves whole is
                // not loaded and written a second time.
                for (size_t j = 0; j < shared && !any; ++j)
                    any = m[j] == ZR_NULL_VALUE;
                if (any) {
                    // Created after CopyChannelDataAndInfo on purpose: the constructor takes in
                    // the copied values, which Write then returns with the masked points blanked.
                    ColToolWriter writer(dst);
                    writer.Reserve(own);
                    for (size_t j = 0; j < shared; ++j)
                        if (m[j] == ZR_NULL_VALUE)
                            writer.Set(j, ZR_NULL_VALUE);
                    writer.Write();
                }
            }
        }
        if (m_stepper && !m_stepper->Step(l + 1, lineCount))
            return 0;
    }
    return 1;
}

// Keeps every g-th point of the source on its own row and blanks the rows between, where g is the
// target's increment. Target rows past the source's end keep their contents. Returns 0 without a
// database or when stopped, otherwise 1.
int DatabaseProcessor::DecimateChannel(int source, int target)
{
    if (!m_db)
        return 0;
    const std::vector<int> lines = zrtool::SelectedLines(*m_db);
    const long long total = ColToolTotalPoints(*m_db, lines);
    long long done = 0;
    for (int l : lines) {
        if (m_stepper && !m_stepper->Step(done, total))
            return 0;
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* src = line ? line->GetChannel(source) : nullptr;
        ZrChannel* dst = line ? line->GetChannel(target) : nullptr;
        if (!src || !dst)
            continue;
        done += line->GetPointCount();
        const size_t n = static_cast<size_t>(src->GetChannelPointCount());
        // An increment below 1 is raised to 1, which keeps every point. It also protects the `% g`
        // below from a zero divisor and the `j += g` loop from never ending.
        const size_t g = static_cast<size_t>(std::max(1, dst->GetChannelIncrement()));
        if (ColToolIsText(src)) {
            // Texts (a numeric target reads them back exactly).
            const std::vector<QString> in = src->GetChannelTexts();
            std::vector<QString> out = source == target ? in : dst->GetChannelTexts();
            if (out.size() < n)
                out.resize(n);
            for (size_t j = 0; j < n; ++j)
                out[j] = j % g == 0 ? in[j] : QString();
            dst->SetChannelTexts(out);
        } else if (ColToolIsText(dst)) {
            // Numbers into a text column: its other texts stay as they are.
            const std::vector<double> in = src->GetChannelValues();
            ColToolWriter writer(dst);
            writer.Reserve(n);
            for (size_t j = 0; j < n; ++j)
                writer.Set(j, j % g == 0 ? in[j] : ZR_NULL_VALUE);
            writer.Write();
        } else {
            const std::vector<double> in = src->GetChannelValues();
            std::vector<double> out = source == target ? in : dst->GetChannelValues();
            if (out.size() < n)
                out.resize(n, ZR_NULL_VALUE);
            // Blocks of g: the kept point, then g - 1 missing ones.
            for (size_t j = 0; j < n; j += g) {
                out[j] = in[j];
                // The last block may be short, so its end is cut to n. With n = 7 and g = 3, rows
                // 0, 3 and 6 are kept, and the block at 6 has nothing to blank.
                const size_t end = std::min(n, j + g);
                std::fill(out.begin() + static_cast<std::ptrdiff_t>(j + 1), out.begin() + static_cast<std::ptrdiff_t>(end),
                          ZR_NULL_VALUE);
            }
            dst->SetChannelData(out.data(), static_cast<int>(out.size()));
        }
    }
    return 1;
}

// Handles the pairs in order within each line, multiplying by rate. Null inputs leave the output's
// old value in place. The two lists must be equally long, since they are indexed together.
int DatabaseProcessor::ConvertUnits(const std::vector<int>& inputs, const std::vector<int>& outputs, double rate,
                                    bool absolute)
{
    if (!m_db || inputs.size() != outputs.size())
        return 0;
    const std::vector<int> lines = zrtool::SelectedLines(*m_db);
    const long long total = ColToolTotalPoints(*m_db, lines);
    long long done = 0;
    for (int l : lines) {
        if (m_stepper && !m_stepper->Step(done, total))
            return 0;
        ZrLine* line = m_db->GetLine(l);
        if (!line)
            continue;
        const size_t rows = static_cast<size_t>(line->GetPointCount());
        done += static_cast<long long>(rows);
        // An output that is a later input keeps its values for that input.
        std::unordered_map<int, std::vector<double>> kept;
        for (size_t k = 0; k < inputs.size(); ++k) {
            ZrChannel* in = line->GetChannel(inputs[k]);
            ZrChannel* out = line->GetChannel(outputs[k]);
            if (!in || !out)
                continue;
            // A saved copy takes precedence over the column, which an earlier pair may have
            // overwritten.
            const auto saved = kept.find(inputs[k]);
            const std::vector<double> values = saved != kept.end() ? saved->second : in->GetChannelValues();
            // Must run before this pair writes. With inputs {0, 1}, outputs {1, 2} and rate 2,
            // values 3 and 10 give 6 in column 1 and 20 in column 2; without the saved copy the
            // second would be 12. The count test keeps the first save, as a later one would hold
            // converted values.
            for (size_t m = k + 1; m < inputs.size(); ++m)
                if (inputs[m] == outputs[k] && !kept.count(outputs[k]))
                    kept.emplace(outputs[k], out->GetChannelValues());
            // Trailing nulls are cut off so they do not lengthen the output. An input with no
            // value at all leaves the output untouched.
            const size_t last = ColToolValuedRows(values, rows);
            if (last == 0)
                continue;
            if (!ColToolIsText(out)) {
                std::vector<double> result = out->GetChannelValues();
                if (result.size() < last)
                    result.resize(last, ZR_NULL_VALUE);
                if (absolute) {
                    // Null is an ordinary number used as a marker, so it is skipped; scaled, it
                    // would turn into a false value. The absolute value is taken of the product,
                    // so a negative rate also gives a positive result.
                    for (size_t j = 0; j < last; ++j)
                        if (values[j] != ZR_NULL_VALUE)
                            result[j] = std::fabs(values[j] * rate);
                } else {
                    for (size_t j = 0; j < last; ++j)
                        if (values[j] != ZR_NULL_VALUE)
                            result[j] = values[j] * rate;
                }
                out->SetChannelData(result.data(), static_cast<int>(result.size()));
            } else {
                ColToolWriter writer(out);
                writer.Reserve(last);
                for (size_t j = 0; j < last; ++j)
                    if (values[j] != ZR_NULL_VALUE)
                        writer.Set(j, absolute ? std::fabs(values[j] * rate) : values[j] * rate);
                writer.Write();
            }
        }
    }
    return 1;
}

// Rounds each value of `input` into `output`; rows with a null input keep the output's old value.
// Places outside the permitted range return 0 before any line is touched.
int DatabaseProcessor::SetDecimalPlaces(int input, int output, int places, int mode, int formatType)
{
    if (!m_db || places < 0 || places > zrdecimal::kMaxDecimalPlaces)
        return 0;
    const std::vector<int> lines = zrtool::SelectedLines(*m_db);
    const long long total = ColToolTotalPoints(*m_db, lines);
    long long done = 0;
    // Indexed by `places` and covering 0 to 9, so zrdecimal::kMaxDecimalPlaces must not grow past
    // 9 without more entries here.
    static constexpr double scales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scale = scales[places];
    for (int l : lines) {
        if (m_stepper && !m_stepper->Step(done, total))
            return 0;
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* in = line ? line->GetChannel(input) : nullptr;
        ZrChannel* out = line ? line->GetChannel(output) : nullptr;
        if (!in || !out)
            continue;
        const size_t rows = static_cast<size_t>(line->GetPointCount());
        done += static_cast<long long>(rows);
        const std::vector<double> values = in->GetChannelValues();
        const size_t last = ColToolValuedRows(values, rows);
        if (last == 0)
            continue;
        // The short route for numeric outputs in normal format: scale, round, scale back. With 2
        // places, 3.14159 becomes 314.159, and if the mode rounds that to 314 the result is 3.14.
        if (!ColToolIsText(out) && formatType == ZR_FMT_NORMAL) {
            std::vector<double> result = input == output ? values : out->GetChannelValues();
            if (result.size() < last)
                result.resize(last, ZR_NULL_VALUE);
            for (size_t j = 0; j < last; ++j) {
                const double v = values[j];
                if (v != ZR_NULL_VALUE)
                    result[j] = zrdecimal::RoundScaled(v * scale, mode) / scale;
            }
            out->SetChannelData(result.data(), static_cast<int>(result.size()));
        } else {
            // Reached by text outputs and by numeric outputs in another format. The writer handles
            // both styles, so only the rounding call differs from the route above.
            ColToolWriter writer(out);
            writer.Reserve(last);
            for (size_t j = 0; j < last; ++j)
                if (values[j] != ZR_NULL_VALUE)
                    writer.Set(j, zrdecimal::RoundDecimalValue(values[j], places, mode, formatType));
            writer.Write();
        }
    }
    return 1;
}
