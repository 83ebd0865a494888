/*
 * Fills the gaps of one column into another, line by line, on the selected lines of the database.
 * Each line is worked out in a local buffer and written in one call, so input and output may be
 * the same column.
 */
#include "database/tools/frame/DatabaseProcessor.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

// The names must match exactly, letter case included; no match means a plain copy.
std::optional<ZrFillMethod> FillMethodOfText(const QString& method)
{
    if (method == QLatin1String("Linear"))
        return ZrFillMethod::Linear;
    if (method == QLatin1String("Cubic Spline"))
        return ZrFillMethod::CubicSpline;
    if (method == QLatin1String("Akima"))
        return ZrFillMethod::Akima;
    if (method == QLatin1String("Nearest Neighbor"))
        return ZrFillMethod::Nearest;
    return std::nullopt;
}

} // namespace

int DatabaseProcessor::InterpolateDummies(int input, int output, const QString& method, int edge)
{
    if (!m_db)
        return 1;
    const std::optional<ZrFillMethod> fill = FillMethodOfText(method);
    const int lines = m_db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* in = line ? line->GetChannel(input) : nullptr;
        ZrChannel* out = line ? line->GetChannel(output) : nullptr;
        if (in && out) {
            std::vector<double> values = in->GetChannelValues();
            const int n = static_cast<int>(values.size());
            if (fill)
                FillDummyGaps(*fill, values.data(), n, edge, zrfill::kNoGapLimit);
            // Points of a longer output column past the input's end keep
            // their values.
            const int outCount = out->GetChannelPointCount();
            // With 3 input and 5 output points, the first 3 are replaced and the last 2 kept.
            if (outCount > n) {
                std::vector<double> whole = out->GetChannelValues();
                std::copy(values.begin(), values.end(), whole.begin());
                values.swap(whole);
            }
            // Copying a column onto itself without a fill would change nothing, so the write is
            // skipped.
            if (in != out || fill)
                out->SetChannelData(values.data(), static_cast<int>(values.size()));
        }
        // The step follows the write, so a cancel leaves this line and earlier ones already
        // changed.
        if (m_stepper && !m_stepper->Step(i, lines))
            return 0;
    }
    return 1;
}
