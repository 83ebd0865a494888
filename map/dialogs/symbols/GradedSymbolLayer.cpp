#include "map/dialogs/symbols/GradedSymbolLayer.h"

#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/SurveyPointWalk.h"
#include "map/items/CColorAndProportional.h"
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

namespace zr::symbols {

namespace {

// The channel of `line` at `index`, null for -1 or an index the line lacks.
const ZrChannel* GradedLineChannel(ZrLine& line, int index)
{
    return index >= 0 && index < line.GetChannelCount() ? line.GetChannel(index) : nullptr;
}

// The values of a column for n points; points past its end read missing.
void ReadGradedValues(const ZrChannel* channel, std::size_t n, std::vector<double>& values)
{
    values.assign(n, ZR_NULL_VALUE);
    if (channel && n > 0)
        channel->GetChannelData(values.data(), static_cast<int>(n));
}

// Runs `use(value)` over the valid values of `channel` on each selected
// line, `lineDone()` after each line.
template <class Use, class LineDone>
void ForEachValidValue(ZrDataBase& db, int channel, int mask, Use use, LineDone lineDone)
{
    std::vector<double> values, scratch;
    std::vector<char> keep;
    const int lineCount = db.GetLineCount();
    for (int e = 0; e < lineCount; ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        const ZrChannel* data = line ? GradedLineChannel(*line, channel) : nullptr;
        if (!data)
            continue;
        const std::size_t n = static_cast<std::size_t>(std::max(0, data->GetChannelPointCount()));
        ReadGradedValues(data, n, values);
        const ZrChannel* maskChannel = GradedLineChannel(*line, mask);
        if (maskChannel)
            zr::items::ReadColumnMask(*maskChannel, n, keep, scratch);
        for (std::size_t j = 0; j < n; ++j) {
            if ((maskChannel && !keep[j]) || zr::items::IsMissingSample(values[j]))
                continue;
            use(values[j]);
        }
        lineDone();
    }
}

} // namespace

int GradeOfValue(const std::vector<double>& maxima, double v)
{
    // The first maximum not below v: maxima are ascending (equal ones pass),
    // so that is the grade whose range (previous maximum, maximum] holds v.
    const auto it = std::lower_bound(maxima.begin(), maxima.end(), v);
    return it == maxima.end() ? -1 : static_cast<int>(it - maxima.begin());
}

void SetGradeLevels(zr::items::ColorAndProportionalParam& param, const std::vector<zr::mapdlg::GradeLevel>& grades)
{
    param.LevelVal.clear();
    param.LevelColor.clear();
    param.LevelSymbol.clear();
    param.LevelSymbolSize.clear();
    for (const zr::mapdlg::GradeLevel& g : grades) {
        param.LevelVal.push_back(g.maximum);
        param.LevelColor.push_back(static_cast<std::int32_t>(g.color));
        param.LevelSymbol.push_back(g.symbol);
        param.LevelSymbolSize.push_back(g.size);
    }
}

std::vector<zr::mapdlg::GradeLevel> GradeLevelsOf(const zr::items::ColorAndProportionalParam& param)
{
    const std::size_t n = std::min({param.LevelVal.size(), param.LevelColor.size(), param.LevelSymbol.size(),
                                    param.LevelSymbolSize.size()});
    std::vector<zr::mapdlg::GradeLevel> grades(n);
    for (std::size_t k = 0; k < n; ++k) {
        grades[k].maximum = param.LevelVal[k];
        grades[k].color = static_cast<std::uint32_t>(param.LevelColor[k]);
        grades[k].symbol = param.LevelSymbol[k];
        grades[k].size = param.LevelSymbolSize[k];
    }
    return grades;
}

QString GradedSymbolLayerName(const ZrDataBase& db, const zr::items::ColorAndProportionalParam& param)
{
    const QString full = db.GetDbName();
    const qsizetype dot = full.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? QString() : full.left(dot);
    if (param.ColorGrading && param.ScaledSymbols)
        return QStringLiteral("Color Grading Scaled Symbol_%1_%2").arg(base, param.ClrChannel);
    if (param.ColorGrading)
        return QStringLiteral("Color Grading Symbol_%1_%2").arg(base, param.ClrChannel);
    return QStringLiteral(" Scaled Grading Symbol_%1_%2").arg(base, param.PpChannel);
}

GradedBuildResult BuildGradedSymbols(ZrDataBase& db, const zr::model::ZrBasemap& page, const GradedSymbolInputs& inputs,
                                     zr::items::CColorAndProportional& layer, GradedBuildCounts* counts)
{
    GradedBuildCounts local;
    GradedBuildCounts& out = counts ? *counts : local;
    out = {};
    const zr::items::ColorAndProportionalParam& p = inputs.param;
    const bool colour = p.ColorGrading != 0;
    const bool scale = p.ScaledSymbols != 0;
    if (!colour && !scale)
        return GradedBuildResult::NothingToDraw;
    // Checked before the layer takes the parameters.
    if (db.GetXIndex() < 0 || db.GetYIndex() < 0)
        return GradedBuildResult::NoCoordinateColumns;
    layer.Param = p;

    // The grades as the points use them; lists of unequal length count only
    // the grades all four hold.
    const std::size_t gradeCount = std::min(
        {p.LevelVal.size(), p.LevelColor.size(), p.LevelSymbol.size(), p.LevelSymbolSize.size()});
    const std::vector<double> maxima(p.LevelVal.begin(), p.LevelVal.begin() + static_cast<std::ptrdiff_t>(gradeCount));
    const auto symbolCode = [](std::int32_t index) { return -1 - std::max<std::int32_t>(0, index); };
    const float edgeRatio = static_cast<float>(zr::mapdlg::EdgeWeightRatio(p.ClrSymbolLineWidth));
    const float angle = static_cast<float>(static_cast<float>(p.ClrSymbolAngle) / 180.0 * std::numbers::pi);

    // Every symbol starts as a copy of this one; colour grading then sets
    // the grade's colour, shape and (without scaling) size.
    zr::model::D2PointFeature style;
    style.lineColor = p.SymbolLineClr;
    if (colour) {
        style.lineWidthRatio = edgeRatio;
        style.angle = angle;
    } else {
        style.fillColor = p.PpSymbolColor;
        style.symbolCode = symbolCode(p.PpSymbolType);
        style.lineWidthRatio = 0.2f;
    }

    std::vector<double> colourValues, scaleValues, scratch;
    std::vector<char> colourKeep, scaleKeep;
    const ZrChannel* colourMask = nullptr;
    const ZrChannel* scaleMask = nullptr;
    const std::vector<double>* scaleRead = &scaleValues;
    const std::vector<char>* scaleMaskRead = &scaleKeep;
    // The grade and size of the point at hand, from keep() to place().
    int grade = -1;
    float size = 0.0f;
    const auto readLine = [&](ZrLine& line, std::size_t n) {
        // A data column the line lacks reads as missing: no symbol.
        colourMask = colour ? GradedLineChannel(line, inputs.columns.colorMask) : nullptr;
        scaleMask = scale ? GradedLineChannel(line, inputs.columns.scaleMask) : nullptr;
        if (colour)
            ReadGradedValues(GradedLineChannel(line, inputs.columns.colorChannel), n, colourValues);
        // One column graded both ways is read once.
        const bool shared = colour && inputs.columns.scaleChannel == inputs.columns.colorChannel;
        if (scale && !shared)
            ReadGradedValues(GradedLineChannel(line, inputs.columns.scaleChannel), n, scaleValues);
        scaleRead = shared ? &colourValues : &scaleValues;
        if (colourMask)
            zr::items::ReadColumnMask(*colourMask, n, colourKeep, scratch);
        if (scaleMask && scaleMask != colourMask)
            zr::items::ReadColumnMask(*scaleMask, n, scaleKeep, scratch);
        scaleMaskRead = scaleMask == colourMask ? &colourKeep : &scaleKeep;
        return n;
    };
    const auto keep = [&](std::size_t j) {
        grade = -1;
        if (colour) {
            if (zr::items::IsMissingSample(colourValues[j]) || (colourMask && !colourKeep[j]))
                return false;
            grade = GradeOfValue(maxima, colourValues[j]);
            if (grade < 0)
                return false;
        }
        if (scale) {
            const double v = (*scaleRead)[j];
            if (zr::items::IsMissingSample(v) || (scaleMask && !(*scaleMaskRead)[j]))
                return false;
            size = static_cast<float>((v - p.PpBase) / p.PpCoefficient);
            // A negative size draws nothing; so does one no symbol can have.
            if (!(size >= 0.0f) || !std::isfinite(size))
                return false;
        } else {
            const double gradeSize = p.LevelSymbolSize[static_cast<std::size_t>(grade)];
            if (gradeSize < 0.0)
                return false;
            size = static_cast<float>(gradeSize);
        }
        return true;
    };
    const auto place = [&](std::size_t, double x, double y) {
        auto point = std::make_unique<zr::model::D2PointFeature>(style);
        if (colour) {
            const auto k = static_cast<std::size_t>(grade);
            point->fillColor = p.LevelColor[k];
            point->symbolCode = symbolCode(p.LevelSymbol[k]);
        }
        point->size = size;
        point->SetPoint(x, y);
        layer.AddPoint(std::move(point));
        ++out.drawn;
    };
    const zr::mapdlg::SurveyPointWalk walk = zr::mapdlg::WalkSurveyPoints(
        db, page, QStringLiteral("Create Symbols Map..."), layer, out.unconverted, readLine, keep, place);
    return zr::mapdlg::BuildResultOf<GradedBuildResult>(walk);
}

zr::mapdlg::LayerBuildResult PlaceGradedSymbols(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                                const GradedSymbolInputs& inputs, GradedBuildCounts* counts,
                                                zr::items::CColorAndProportional** placed)
{
    zr::mapdlg::LayerBuildRequest request;
    request.name = GradedSymbolLayerName(db, inputs.param);
    request.typeCode = zr::model::kGroupTypeColorAndProportional;
    request.kindEnglish = QStringLiteral("graded symbol");
    request.kindChinese = QStringLiteral("分级符号");
    request.reuseRecord = zr::mapdlg::ReuseRecord::None;
    const zr::model::ZrBasemap& page = builder.Page();
    GradedBuildCounts local;
    GradedBuildCounts& out = counts ? *counts : local;
    return builder.Build<zr::items::CColorAndProportional>(
        request,
        [&](zr::items::CColorAndProportional& layer) {
            const GradedBuildResult r = BuildGradedSymbols(db, page, inputs, layer, &out);
            if (r == GradedBuildResult::NoCoordinateColumns)
                zr::items::ShowNoCoordinateColumns();
            return r == GradedBuildResult::Built;
        },
        placed);
}

bool ScanValueRange(ZrDataBase& db, int channel, int mask, double& minimum, double& maximum)
{
    bool found = false;
    double lo = 0.0, hi = 0.0;
    ForEachValidValue(
        db, channel, mask,
        [&](double v) {
            if (!found) {
                lo = hi = v;
                found = true;
                return;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        },
        [] {});
    if (found) {
        minimum = lo;
        maximum = hi;
    }
    return found;
}

bool EstimateScaleFactor(ZrDataBase& db, int channel, int mask, double& factor)
{
    // First pass: the mean of the line means; second: the spread of every
    // value around it.
    double lineSum = 0.0;
    std::int64_t lineCount = 0;
    double sumOfMeans = 0.0;
    std::int64_t linesWithValues = 0;
    ForEachValidValue(
        db, channel, mask,
        [&](double v) {
            lineSum += v;
            ++lineCount;
        },
        [&] {
            if (lineCount > 0) {
                sumOfMeans += lineSum / static_cast<double>(lineCount);
                ++linesWithValues;
            }
            lineSum = 0.0;
            lineCount = 0;
        });
    if (linesWithValues == 0)
        return false;
    const double mean = sumOfMeans / static_cast<double>(linesWithValues);
    double squares = 0.0;
    std::int64_t values = 0;
    ForEachValidValue(
        db, channel, mask,
        [&](double v) {
            squares += (v - mean) * (v - mean);
            ++values;
        },
        [] {});
    factor = std::sqrt(squares / static_cast<double>(values)) / 3.0;
    return true;
}

} // namespace zr::symbols
