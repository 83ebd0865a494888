// Resampling against a reference column: each line is planned first (so a
// line that would grow past what a line may hold is refused before anything
// changes), then built anew with one write per column, then filled.
#include "database/tools/frame/DatabaseProcessor.h"

#include <QLocale>

#include <cmath>
#include <cstring>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/resample/ZrResampleGrid.h"
#include "database/tools/interp/ZrNullFill.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

int DatabaseProcessor::ResampleChannels(int reference, long long start, double increment, double maxGap, int method,
                                        const std::vector<int>& sources, const std::vector<int>& outputs)
{
    m_failure.clear();
    const ZrFillMethod methods[] = {ZrFillMethod::Linear, ZrFillMethod::CubicSpline, ZrFillMethod::Akima,
                                    ZrFillMethod::Nearest};
    if (!m_db || reference < 0 || reference >= m_db->GetChannelCount() || sources.size() != outputs.size()
        || method < 0 || method > 3 || !std::isfinite(increment) || increment == 0.0) {
        m_failure = Lang("Invalid resampling parameters.", "重采样参数无效。");
        return -1;
    }
    for (size_t k = 0; k < sources.size(); ++k)
        if (sources[k] < 0 || sources[k] >= m_db->GetChannelCount() || outputs[k] < 0
            || outputs[k] >= m_db->GetChannelCount()) {
            m_failure = Lang("Invalid resampling parameters.", "重采样参数无效。");
            return -1;
        }

    // Plans first: nothing changes unless every line fits.
    const std::vector<int> lines = zrtool::SelectedLines(*m_db);
    std::vector<std::vector<zrresample::GridRun>> plans(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        ZrLine* line = m_db->GetLine(lines[i]);
        ZrChannel* ref = line ? line->GetChannel(reference) : nullptr;
        if (!ref)
            continue;
        const int64_t rows = line->GetPointCount();
        const int64_t limit = std::max<int64_t>(0, zrresample::kMaxResampledRows - rows);
        int64_t added = 0;
        zrresample::PlanGridRows(ref->GetChannelValues(), start, increment, limit, added, &plans[i]);
        if (added > limit) {
            m_failure = Lang("Line %1 would grow beyond %2 rows: choose a larger increment of the reference column.",
                             "测线 %1 的点数将超过 %2：请使用更大的参考列增量。")
                            .arg(line->GetLineFullName())
                            .arg(zrresample::kMaxResampledRows);
            return -1;
        }
    }

    const long long units = static_cast<long long>(lines.size()) * static_cast<long long>(1 + sources.size());
    long long done = 0;
    const auto step = [&]() { return !m_stepper || m_stepper->Step(++done, units); };
    for (size_t i = 0; i < lines.size(); ++i) {
        ZrLine* line = m_db->GetLine(lines[i]);
        if (!line)
            continue;
        const std::vector<zrresample::GridRun>& runs = plans[i];
        if (!runs.empty()) {
            // Every column once, with the grid rows it reaches.
            const int columns = line->GetChannelCount();
            for (int c = 0; c < columns; ++c) {
                ZrChannel* ch = line->GetChannel(c);
                if (!ch || zrresample::RowsAddedTo(runs, ch->GetChannelPointCount()) == 0)
                    continue;
                const bool isReference = c == reference;
                if (ch->GetChannelDataStyle() != 0) {
                    std::vector<QString> texts = ch->GetChannelTexts();
                    zrresample::InsertGridRows(texts, runs, [isReference](const zrresample::GridRun& r, int64_t k) {
                        return isReference ? QString::number(r.Value(k), 'g', QLocale::FloatingPointShortest)
                                           : QString();
                    });
                    ch->SetChannelTexts(texts);
                } else {
                    std::vector<double> values = ch->GetChannelValues();
                    zrresample::InsertGridRows(values, runs, [isReference](const zrresample::GridRun& r, int64_t k) {
                        return isReference ? r.Value(k) : double(ZR_NULL_VALUE);
                    });
                    ch->SetChannelData(values.data(), static_cast<int>(values.size()));
                }
            }
        }
        if (!step())
            return 0;
        ZrChannel* ref = line->GetChannel(reference);
        for (size_t k = 0; k < sources.size(); ++k) {
            ZrChannel* source = line->GetChannel(sources[k]);
            ZrChannel* output = line->GetChannel(outputs[k]);
            if (increment > 0) {
                InterpolateChannelDummies(methods[method], ref, source, output, 1, maxGap);
            } else if (ref && source && output) {
                // The fits want ascending positions: a reference that falls
                // with the increment is filled mirrored, which gives the same
                // curve through the same samples.
                std::vector<double> x = ref->GetChannelValues();
                for (double& v : x)
                    if (zrfill::IsValid(v))
                        v = -v;
                const std::vector<double> y = source->GetChannelValues();
                const std::vector<double> before = output->GetChannelValues();
                std::vector<double> after = before;
                InterpolateColumnDummies(methods[method], &x, y, after, 1, maxGap);
                if (output->GetChannelDataStyle() == 0) {
                    output->SetChannelData(after.data(), static_cast<int>(after.size()));
                } else {
                    for (size_t p = 0; p < after.size(); ++p)
                        if (std::memcmp(&after[p], &before[p], sizeof(double)) != 0)
                            output->SetValue(static_cast<int>(p), after[p]);
                }
            }
            if (!step())
                return 0;
        }
    }
    return 1;
}
