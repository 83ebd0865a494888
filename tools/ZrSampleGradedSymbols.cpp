#include "tools/ZrSampleGradedSymbols.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/symbols/CDlgGradingOptions.h"
#include "map/dialogs/symbols/GradedSymbolLayer.h"
#include "tools/ZrSampleSheet.h"

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zr {

namespace {

// 0x00BBGGRR from red, green, blue.
constexpr std::uint32_t SampleRgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

} // namespace

bool AddSampleGradedSymbols(mapdlg::MapLayerBuild& builder, ZrDataBase& survey, QString& error)
{
    // Every 40th reading (200 m) of every line (100 m apart), between the
    // posted values rather than over them.
    QTemporaryDir scratch;
    ZrDataBase thin;
    if (!scratch.isValid() || !ThinnedSurvey(survey, scratch.path(), 1, 40, thin, error))
        return false;
    const int mag = thin.GetChannelIndex(QStringLiteral("Mag"));
    double lo = 0.0, hi = 0.0;
    if (mag < 0 || !symbols::ScanValueRange(thin, mag, -1, lo, hi) || !(hi > lo)) {
        error = QStringLiteral("%1 holds no total field to grade.").arg(survey.GetDbPath());
        return false;
    }

    // Six grades of about as many readings each, rounded to whole nT, so
    // that the regional trend and both anomalies show in every colour.
    std::vector<double> values;
    for (int e = 0; e < thin.GetLineCount(); ++e)
        for (double v : thin.GetLine(e)->GetChannel(mag)->GetChannelValues())
            if (std::isfinite(v) && std::fabs(v) < 1e30)
                values.push_back(v);
    std::sort(values.begin(), values.end());
    const std::array<std::uint32_t, 6> colors = {SampleRgb(49, 54, 149),  SampleRgb(116, 173, 209),
                                                 SampleRgb(224, 243, 248), SampleRgb(254, 224, 144),
                                                 SampleRgb(244, 109, 67),  SampleRgb(165, 0, 38)};
    std::vector<mapdlg::GradeLevel> grades;
    for (size_t k = 0; k < colors.size(); ++k) {
        const size_t at = (k + 1) * values.size() / colors.size();
        const double top = k + 1 < colors.size() ? std::round(values[std::min(at, values.size() - 1)]) : hi;
        grades.push_back({top, colors[k], 0, 1.5});
    }

    symbols::GradedSymbolInputs inputs;
    inputs.param.DatabaseName = thin.GetDbName();
    inputs.param.ColorGrading = 1;
    inputs.param.ClrChannel = QStringLiteral("Mag");
    inputs.param.ClrSymbolLineWidth = 1; // "Thinner"
    symbols::SetGradeLevels(inputs.param, grades);
    inputs.param.ScaledSymbols = 1;
    inputs.param.PpChannel = QStringLiteral("Mag");
    // Sizes from 0.5 mm to 1.5 mm over the middle 90 % of the readings, so
    // that the regional trend shows; the deepest part of the low falls below
    // the start value and draws no symbol, as it would for a user who chose
    // the same start value.
    const double q05 = values[values.size() / 20];
    const double q95 = values[values.size() * 19 / 20];
    inputs.param.PpCoefficient = std::max(1.0, std::round(q95 - q05));
    inputs.param.PpBase = std::floor(q05 - 0.5 * inputs.param.PpCoefficient);
    inputs.param.PpSymbolColor = 255;
    inputs.param.SymbolLineClr = static_cast<std::int32_t>(SampleRgb(64, 64, 64));
    inputs.columns.colorChannel = mag;
    inputs.columns.scaleChannel = mag;
    if (symbols::PlaceGradedSymbols(builder, thin, inputs) != mapdlg::LayerBuildResult::Built) {
        error = QStringLiteral("The graded symbols of %1 could not be drawn.").arg(survey.GetDbPath());
        return false;
    }
    return true;
}

} // namespace zr
