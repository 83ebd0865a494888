/*
 * Turns the array columns of a line database into estimates, colours and three map layers. An
 * array is found by its label on the current line, and the column positions found there are then
 * read on the selected lines. Both estimates run through one loop that owns the progress display
 * and the cancel handling, and pass it only their per-line arithmetic. The Build functions draw
 * page items into a group they are handed, while the Place functions describe the layer and let
 * MapLayerBuild create it and put it on the page. Sizes and places of the page items are in
 * centimetres with y pointing down.
 */
#include "map/dialogs/arrayprofile/ArrayProfileLayers.h"

#include "libs/raster/ColorTemplate.h"
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBasemap.h"
#include "platform/text/ZrText.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

namespace zr::arrayprofile {

using zr::model::CBaseGroup;
using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;

namespace {

// The whole column `channel` of `line`; empty when the line has no such column.
std::vector<double> ReadArrayElement(ZrLine& line, int channel)
{
    std::vector<double> values;
    ZrChannel* c = line.GetChannel(channel);
    if (!c)
        return values;
    const int count = c->GetChannelPointCount();
    if (count <= 0)
        return values;
    values.resize(static_cast<size_t>(count));
    // The count the read reports is clamped before it sizes the vector: a negative one cast to
    // size_t would ask for an enormous size, and after a short read the zeros left by the first
    // resize would pass for samples.
    const int got = std::clamp(c->GetChannelData(values.data(), count), 0, count);
    values.resize(static_cast<size_t>(got));
    return values;
}

std::unique_ptr<D2Polyline> ArrayPageLine(std::initializer_list<D2DPoint> points)
{
    auto line = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : points)
        line->AddPoint(p.x, p.y);
    return line;
}

std::unique_ptr<D2AnnoteFeature> ArrayPageLabel(const QString& text, double x, double y, int anchor, double size)
{
    auto label = std::make_unique<D2AnnoteFeature>();
    label->x = x;
    label->y = y;
    label->anchor = anchor;
    label->size = size;
    label->SetFaceName(QStringLiteral("Arial"));
    label->SetText(text);
    return label;
}

// A plain group of page features on the base map.
void MakeArrayPageGroup(CBaseGroup& group)
{
    group.SetViewName(zr::model::kViewBaseMap);
    group.SetCoordKind(zr::model::kCoordPageUnits);
}

// The estimates use what they gathered only after Done; the other two outcomes both end as no
// value.
enum class EstimateRun { NoElements, Cancelled, Done };

// Runs `perLine(line, elements, step)` over the selected lines with the
// element columns of `label`, under the estimates' progress display: each
// line is `stepsPerElement` steps per element, its start one progress point
// and `step(k)` (false once the user cancelled) another, k steps into it.
// `perLine` is false to cancel.
template <class PerLine>
EstimateRun RunArrayEstimate(ZrDataBase& db, const QString& label, qint64 stepsPerElement, PerLine perLine)
{
    // The positions come from the current line but are applied to each selected line. A line
    // without such a column gives an empty vector in ReadArrayElement and so adds nothing.
    const std::vector<int> elements = ArrayElementColumns(db, label);
    if (elements.empty())
        return EstimateRun::NoElements;
    zr::model::SetGlobalProgressTitle(QStringLiteral("Statistical Data..."));
    zr::model::ScopedGlobalProgress display(500);
    const qint64 lineCount = db.GetLineCount();
    const qint64 perLineSteps = stepsPerElement * static_cast<qint64>(elements.size());
    // At least 1, so that a database without lines still gives a valid total. With 2 steps per
    // element, 8 elements and 5 lines the total is 80; the third line starts at 32, and step(8)
    // within it reports 40.
    const qint64 total = std::max<qint64>(1, perLineSteps * lineCount);
    for (qint64 b = 0; b < lineCount; ++b) {
        if (!zr::model::StepGlobalProgress(perLineSteps * b, total))
            return EstimateRun::Cancelled;
        const int e = static_cast<int>(b);
        // An unselected line keeps its share of the total, so the display jumps over it and the
        // positions of later lines stay right.
        ZrLine* line = db.GetLineSelect(e) ? db.GetLine(e) : nullptr;
        if (!line)
            continue;
        const auto step = [&](qint64 k) { return zr::model::StepGlobalProgress(perLineSteps * b + k, total); };
        if (!perLine(*line, elements, step))
            return EstimateRun::Cancelled;
    }
    // The answer is ignored here: all lines are read, so a cancel at this last step does not throw
    // the estimate away.
    zr::model::StepGlobalProgress(100, 100);
    return EstimateRun::Done;
}

} // namespace

QStringList ArrayLabelsOfCurrentLine(ZrDataBase& db)
{
    QStringList labels;
    ZrLine* line = db.GetCurLine();
    if (!line)
        return labels;
    const int channels = line->GetChannelCount();
    for (int ch = 0; ch < channels; ++ch) {
        const ZrChannel* c = line->GetChannel(ch);
        const QString label = c ? c->GetChannelArrayLabel() : QString();
        if (label.isEmpty())
            continue;
        // Columns labelled "Em", "EM" and "Ip" give the list "Em", "Ip". ArrayElementColumns
        // compares in the same way, so choosing "Em" finds the columns of both spellings.
        const bool seen = std::any_of(labels.cbegin(), labels.cend(), [&](const QString& s) {
            return s.compare(label, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            labels.push_back(label);
    }
    return labels;
}

std::vector<int> ArrayElementColumns(ZrDataBase& db, const QString& label)
{
    std::vector<int> columns;
    ZrLine* line = db.GetCurLine();
    if (!line || label.isEmpty())
        return columns;
    const int channels = line->GetChannelCount();
    for (int ch = 0; ch < channels; ++ch) {
        const ZrChannel* c = line->GetChannel(ch);
        if (c && c->GetChannelArrayLabel().compare(label, Qt::CaseInsensitive) == 0)
            columns.push_back(ch);
    }
    return columns;
}

std::optional<double> EstimateArrayScale(ZrDataBase& db, const QString& label)
{
    double sum = 0.0;
    int counted = 0;
    std::vector<std::vector<double>> columns;
    // Two passes per line, since the deviations need the centre first. With elements holding 1, 3
    // and 10 alone, the means are 2 and 10 and the centre is 6; the deviations 5, 3 and 4 average
    // 4, so a single such line gives an estimate of 40.
    const auto perLine = [&](ZrLine& line, const std::vector<int>& elements, const auto& step) {
        const qint64 n = static_cast<qint64>(elements.size());
        // The buffers outlive the line to spare allocations. The first pass overwrites each entry,
        // if only with an empty vector, so the second pass cannot meet values of the line before.
        columns.resize(elements.size());
        // The mean of the elements' means.
        double means = 0.0;
        int withMean = 0;
        for (size_t j = 0; j < elements.size(); ++j) {
            columns[j] = ReadArrayElement(line, elements[j]);
            double s = 0.0;
            std::int64_t k = 0;
            for (double v : columns[j])
                if (!zr::items::IsMissingSample(v)) {
                    s += v;
                    ++k;
                }
            // An element with no sample is left out of the centre rather than counted as a mean of
            // 0. The others weigh the same however many samples they have.
            if (k > 0) {
                means += s / static_cast<double>(k);
                ++withMean;
            }
        }
        // True means go on: a line without values is skipped, whereas false would end the whole
        // estimate as cancelled.
        if (withMean == 0)
            return true;
        const double centre = means / withMean;
        // The first pass took n of the line's 2n steps, so this reports the halfway point and
        // gives the user a chance to cancel before the second pass.
        if (!step(n))
            return false;
        double deviation = 0.0;
        std::int64_t k = 0;
        for (const std::vector<double>& column : columns)
            for (double v : column)
                if (!zr::items::IsMissingSample(v)) {
                    deviation += std::fabs(v - centre);
                    ++k;
                }
        if (k > 0) {
            // Each line adds one average, so a long line counts no more than a short one.
            sum += deviation / static_cast<double>(k);
            ++counted;
        }
        return true;
    };
    // The test of `counted` also guards the division below when no selected line had a value.
    if (RunArrayEstimate(db, label, 2, perLine) != EstimateRun::Done || counted == 0)
        return std::nullopt;
    return 10.0 * (sum / counted);
}

std::optional<double> EstimateArrayOffset(ZrDataBase& db, const QString& label)
{
    // A flag of its own tells "no value yet" from a smallest value of 0, and lets the first sample
    // in whatever its size or sign.
    bool found = false;
    double smallest = 0.0;
    const auto perLine = [&](ZrLine& line, const std::vector<int>& elements, const auto&) {
        for (int column : elements)
            for (double v : ReadArrayElement(line, column))
                if (!zr::items::IsMissingSample(v) && (!found || v < smallest)) {
                    smallest = v;
                    found = true;
                }
        return true;
    };
    // One step per element and a single pass: the step callback goes unused, so a cancel is
    // noticed at the start of a line.
    if (RunArrayEstimate(db, label, 1, perLine) != EstimateRun::Done || !found)
        return std::nullopt;
    return smallest;
}

std::vector<std::int32_t> FitArrayColors(const std::vector<std::uint32_t>& colors, int elements)
{
    std::vector<zr::ColorRef> fitted(colors.begin(), colors.end());
    zr::ResizeColorList(fitted, elements);
    std::vector<std::int32_t> out;
    out.reserve(fitted.size());
    // Masking off the top byte keeps the value within 0x00BBGGRR, so the cast to a signed integer
    // cannot make it negative.
    for (zr::ColorRef c : fitted)
        out.push_back(static_cast<std::int32_t>(c & 0xFFFFFFu));
    return out;
}

double MapUnitsPerPageCentimetre(const zr::model::ZrBasemap& page)
{
    const zr::model::MapDrawContext* dc = page.GetDrawContext();
    if (!dc)
        return 0.0;
    // The difference of two converted points drops the map's origin and leaves the length alone.
    // The absolute value is needed because page y points down, while map Y may grow upwards. A
    // page without a draw context gives 0, which the dialog refuses as a scale.
    return std::fabs(dc->PageToMap(D2DPoint(1.0, 1.0)).y - dc->PageToMap(D2DPoint(0.0, 0.0)).y);
}

QString ScaleBarValueText(double value)
{
    return zr::FormatTrimmed(value, 2);
}

void BuildArrayScaleBar(CBaseGroup& group, const zr::model::MapDrawContext& dc, D2DPoint at, double scale,
                        double base)
{
    MakeArrayPageGroup(group);
    const double x = at.x;
    const double y = at.y;
    // A bow over one centimetre, its inner points smoothed.
    auto bow = std::make_unique<D2CurveFeature>();
    // Page y points down, so y - 1.0 is one centimetre above the baseline. The last point returns
    // to the first and closes the bow along the baseline.
    bow->AddPart(ArrayPageLine({{x, y}, {x + 0.25, y - 0.7}, {x + 0.5, y - 1.0}, {x + 0.75, y - 0.7}, {x + 1.0, y}, {x, y}}));
    bow->GetPart(0)->Smooth(0.2, 1, 5);
    group.AddCurve(std::move(bow));
    // The one-centimetre bar with a short tick at its top.
    auto bar = std::make_unique<D2CurveFeature>();
    bar->AddPart(ArrayPageLine({{x, y}, {x, y - 1.0}, {x - 0.05, y - 1.0}}));
    group.AddCurve(std::move(bar));

    // The signed map length of one centimetre up the page, unlike the absolute one of
    // MapUnitsPerPageCentimetre. If it is 50 map units, with a scale of 0.2 and a base of 3, the
    // label beside the bow's top reads 50 * 0.2 + 3 = 13.
    const double rise = dc.PageToMap(D2DPoint(x + 0.5, y - 1.0)).y - dc.PageToMap(D2DPoint(x, y)).y;
    const double value = rise * scale + base;
    group.AddAnnote(ArrayPageLabel(ScaleBarValueText(value), x + 0.5, y - 1.0, 4, 2.5));
    group.AddAnnote(ArrayPageLabel(QStringLiteral("Baseline Value:") + ScaleBarValueText(base), x + 1.1, y, 6, 2.5));
    group.AddAnnote(ArrayPageLabel(QStringLiteral("0"), x, y, 2, 2.5));
    group.AddAnnote(ArrayPageLabel(QStringLiteral("1.0cm"), x - 0.1, y - 1.0, 2, 2.5));
}

void BuildArrayLegend(CBaseGroup& group, const zr::model::D2DBox& rect, bool multicolor,
                      const std::vector<std::int32_t>& colors, const QString& label)
{
    MakeArrayPageGroup(group);
    const double w = (rect.xmax - rect.xmin) * 0.7;
    const auto addBox = [&](double top, double bottom, std::int32_t color) {
        auto box = std::make_unique<D2PolygonFeature>();
        box->AddPart(ArrayPageLine({{rect.xmin, top}, {rect.xmin, bottom}, {rect.xmin + w, bottom}, {rect.xmin + w, top}}));
        box->fillColor = color;
        box->borderColor = zr::model::kNoColor;
        group.AddPolygon(std::move(box));
    };
    if (multicolor && !colors.empty()) {
        const size_t n = colors.size();
        // The boxes share the height equally: four colours between y 2 and 10 give boxes of 2 cm,
        // at 2 to 4, 4 to 6 and so on, with the first colour at the top.
        const double hb = (rect.ymax - rect.ymin) / static_cast<double>(n);
        for (size_t i = 0; i < n; ++i)
            addBox(rect.ymin + static_cast<double>(i) * hb, rect.ymin + static_cast<double>(i + 1) * hb, colors[i]);
    } else if (!colors.empty()) {
        // In the single-colour scheme the list repeats one colour per element, so its first entry
        // stands for all. With an empty list no box is drawn and only the label appears.
        addBox(rect.ymin, rect.ymax, colors.front());
    }
    group.AddAnnote(ArrayPageLabel(label, rect.xmin + w, (rect.ymin + rect.ymax) / 2.0, 6, 3.5));
}

zr::mapdlg::LayerBuildResult PlaceArrayProfile(zr::mapdlg::MapLayerBuild& builder, ZrDataBase& db,
                                               const zr::items::SoundingProfileParam& param,
                                               const std::vector<std::int32_t>& colors,
                                               zr::items::CSoundingProfilePlot** placed)
{
    zr::mapdlg::LayerBuildRequest request;
    request.name = kArrayProfileLayer;
    request.typeCode = zr::model::kGroupTypeSoundingProfilePlot;
    request.kindEnglish = QStringLiteral("array profile");
    request.kindChinese = QStringLiteral("阵列剖面");
    request.reuseRecord = zr::mapdlg::ReuseRecord::Modify;
    // The colours and parameters are set before the curves are created, and the callback hands on
    // whether the creation succeeded.
    return builder.Build<zr::items::CSoundingProfilePlot>(
        request,
        [&](zr::items::CSoundingProfilePlot& plot) {
            plot.SetColors(colors);
            plot.SetParameters(param);
            return plot.CreateFromDatabase(db);
        },
        placed);
}

namespace {

// Both page items are plain base groups, so they share this request and differ in the layer name
// and in the kind named to the user.
zr::mapdlg::LayerBuildRequest ArrayPageItemRequest(const QString& name, const char* english, const char* chinese)
{
    zr::mapdlg::LayerBuildRequest request;
    request.name = name;
    request.typeCode = zr::model::kGroupTypeBase;
    request.kindEnglish = QString::fromUtf8(english);
    request.kindChinese = QString::fromUtf8(chinese);
    request.reuseRecord = zr::mapdlg::ReuseRecord::Modify;
    return request;
}

} // namespace

zr::mapdlg::LayerBuildResult PlaceArrayScaleBar(zr::mapdlg::MapLayerBuild& builder, D2DPoint at, double scale,
                                                double base)
{
    // Checked before the build starts, because the callback dereferences it to work out the value
    // label. The legend needs no such check: its rectangle is already in page units.
    const zr::model::MapDrawContext* dc = builder.Page().GetDrawContext();
    if (!dc)
        return zr::mapdlg::LayerBuildResult::Failed;
    return builder.Build<CBaseGroup>(ArrayPageItemRequest(kArrayScaleBarLayer, "array profile scale bar", "阵列剖面比例尺"),
                                     [&](CBaseGroup& group) {
                                         BuildArrayScaleBar(group, *dc, at, scale, base);
                                         return true;
                                     });
}

zr::mapdlg::LayerBuildResult PlaceArrayLegend(zr::mapdlg::MapLayerBuild& builder, const zr::model::D2DBox& rect,
                                              bool multicolor, const std::vector<std::int32_t>& colors,
                                              const QString& label)
{
    return builder.Build<CBaseGroup>(ArrayPageItemRequest(kArrayLegendLayer, "array profile legend", "阵列剖面图例"),
                                     [&](CBaseGroup& group) {
                                         BuildArrayLegend(group, rect, multicolor, colors, label);
                                         return true;
                                     });
}

} // namespace zr::arrayprofile
