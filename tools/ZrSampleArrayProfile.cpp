/*
 * Draws the curves of a survey's sensor array on a map page, then their scale bar and legend. The
 * outer function swaps the survey's line selection for every fourth line, lets the inner one
 * measure the sensors and place the layers, and then puts the selection back. The mean and reach
 * come from the selected lines, so the selection must be set before measuring. Scale, base and
 * colours are worked out once and shared, which keeps bar and legend in step with the curves.
 */
#include "tools/ZrSampleArrayProfile.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/arrayprofile/ArrayProfileLayers.h"
#include "map/items/CSoundingProfilePlot.h"
#include "map/items/SurveyColumns.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace zr {

namespace {

// Every fourth line: at the map's scale the lines lie under 2 mm apart,
// too close for ten curves each.
constexpr int kSampleLineStride = 4;

// The mean and the largest distance from it of the elements' values on the
// selected lines.
bool SampleArrayLevels(ZrDataBase& survey, const std::vector<int>& elements, double& mean, double& reach)
{
    double sum = 0.0;
    std::int64_t count = 0;
    double low = 0.0, high = 0.0;
    std::vector<double> values;
    for (int e = 0; e < survey.GetLineCount(); ++e) {
        ZrLine* line = survey.GetLineSelect(e) ? survey.GetLine(e) : nullptr;
        for (int column : elements) {
            ZrChannel* c = line ? line->GetChannel(column) : nullptr;
            const int n = c ? c->GetChannelPointCount() : 0;
            if (n <= 0)
                continue;
            values.resize(static_cast<size_t>(n));
            // The returned count is clamped to 0..n, so a short read drops the unused tail and a
            // negative result leaves no values.
            values.resize(static_cast<size_t>(std::clamp(c->GetChannelData(values.data(), n), 0, n)));
            for (double v : values) {
                if (items::IsMissingSample(v))
                    continue;
                // The first value sets both limits; starting from 0.0 would give a field near
                // 50000 a low of 0 and far too large a reach.
                low = count == 0 ? v : std::min(low, v);
                high = count == 0 ? v : std::max(high, v);
                sum += v;
                ++count;
            }
        }
    }
    if (count == 0)
        return false;
    mean = sum / static_cast<double>(count);
    // The mean need not lie midway: 10, 20 and 60 have a mean of 30, lie up to 30 above and 20
    // below it, and give a reach of 30.
    reach = std::max(high - mean, mean - low);
    return true;
}

bool PlaceSampleArrayLayers(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, QString& error)
{
    const QString label = QStringLiteral("Sensor");
    const std::vector<int> elements = arrayprofile::ArrayElementColumns(survey, label);
    const std::optional<double> estimate = arrayprofile::EstimateArrayScale(survey, label);
    model::ZrBasemap& page = builder.Page();
    const double pageCm = arrayprofile::MapUnitsPerPageCentimetre(page);
    const model::MapDrawContext* dc = page.GetDrawContext();
    double mean = 0.0, reach = 0.0;
    // The negated comparison also turns away a NaN page scale.
    if (elements.empty() || !estimate || !(pageCm > 0.0) || !dc || !SampleArrayLevels(survey, elements, mean, reach)) {
        error = QStringLiteral("The survey has no \"Sensor\" array to draw.");
        return false;
    }

    // From blue over green and yellow to red, fitted to the sensors.
    const std::vector<std::uint32_t> palette{0xC00000, 0xC08000, 0x00A000, 0x00C0E0, 0x0000E0};
    const std::vector<std::int32_t> colors = arrayprofile::FitArrayColors(palette, int(elements.size()));

    // The curves swing about the field's mean; the strongest anomaly
    // reaches 1.5 cm from its line.
    const double perCm = std::max(*estimate, reach / 1.5);
    items::SoundingProfileParam param;
    param.ArrayName = label;
    // Converts to field units per map unit: 20 per cm at 500 map units per cm is 0.04.
    param.Scale = perCm / pageCm;
    param.Base = std::round(mean);
    param.LineWidth = 0.03;
    param.LineType = -1;
    param.DashUnit = 3.0;
    if (arrayprofile::PlaceArrayProfile(builder, survey, param, colors) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The \"Sensor\" array could not be drawn.");
        return false;
    }

    // Below the survey's lower left corner: the scale bar, and the legend
    // to its right.
    const model::D2DBox* data = page.GetMapDataRect();
    const model::D2DPoint corner = dc->MapToPage(model::D2DPoint(data->xmin, data->ymin));
    // Page y grows downwards, so the added amounts move below the corner.
    const model::D2DPoint barAt(corner.x + 0.5, corner.y + 2.5);
    const model::D2DBox legend(corner.x + 5.5, corner.x + 6.5, corner.y + 0.8, corner.y + 3.3);
    if (arrayprofile::PlaceArrayScaleBar(builder, barAt, param.Scale, param.Base) != mapdlg::LayerBuildResult::Built
        || arrayprofile::PlaceArrayLegend(builder, legend, true, colors, label) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The scale bar or legend of the \"Sensor\" array could not be drawn.");
        return false;
    }
    return true;
}

} // namespace

bool AddSampleArrayProfile(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, QString& error)
{
    if (survey.GetIndex() < 0)
        survey.SetIndex(0);
    std::vector<bool> selected;
    for (int e = 0; e < survey.GetLineCount(); ++e) {
        selected.push_back(survey.GetLineSelect(e));
        survey.SelectLine(e, e % kSampleLineStride == 0);
    }
    const bool placed = PlaceSampleArrayLayers(builder, survey, error);
    // Runs after a failed placement too, because the result is held until here. Placing the layers
    // must not add lines, since the saved flags are looked up by line index.
    for (int e = 0; e < survey.GetLineCount(); ++e)
        survey.SelectLine(e, selected[size_t(e)]);
    return placed;
}

} // namespace zr
