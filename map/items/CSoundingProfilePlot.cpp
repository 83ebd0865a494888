// The array profile-curve layer: settings, record and the builder that
// turns the elements of one array of a line database into curves.
#include "map/items/CSoundingProfilePlot.h"

#include "map/items/ItemsFeedback.h"
#include "map/items/SurveyColumns.h"
#include "map/model/BaseGroupOwner.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/archive/CArchive.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace zr::items {

using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2Polyline;

namespace {

constexpr char kSoundingArchiveName[] = "SoundingProfilePlot";

// The direction values are laid along, from the line's direction theta:
// lines within 67.5 degrees of east-west offset to the north, lines within
// 22.5 degrees of north-south to the east, whichever way they were flown.
double ArrayOffsetDirection(double theta)
{
    double a = 2.0 * std::numbers::pi - theta;
    if (a >= 5.0 * std::numbers::pi / 8.0 && a < 11.0 * std::numbers::pi / 8.0)
        a += std::numbers::pi;
    if (a >= 11.0 * std::numbers::pi / 8.0 && a < 13.0 * std::numbers::pi / 8.0)
        a -= std::numbers::pi;
    return a;
}

// The whole column `channel` of `line` as n values; a shorter column reads
// as missing past its end.
bool ReadWholeColumn(ZrLine& line, int channel, int n, std::vector<double>& out)
{
    ZrChannel* c = line.GetChannel(channel);
    if (!c)
        return false;
    out.assign(static_cast<size_t>(n), ZR_NULL_VALUE);
    const int got = std::clamp(c->GetChannelData(out.data(), n), 0, n);
    std::fill(out.begin() + got, out.end(), ZR_NULL_VALUE);
    return true;
}

// A colour of components 0 to 199 drawn from the C library's generator:
// green first, then blue, then red.
std::int32_t RandomDarkColor()
{
    const int green = std::rand() % 200;
    const int blue = std::rand() % 200;
    const int red = std::rand() % 200;
    return static_cast<std::int32_t>(red | (green << 8) | (blue << 16));
}

// The smoothing step of the page, made longer where it would put more than
// kPointsPerVertex points per vertex on the part (a layer built at a tiny
// scale): the smoothed part stays in proportion to the data.
double CurveSmoothStep(const D2Polyline& part, double pageStep)
{
    static constexpr double kPointsPerVertex = 16.0;
    const int count = part.GetCount();
    double length = 0.0;
    for (int i = 1; i < count; ++i) {
        const D2DPoint* a = part.GetPoint(i - 1);
        const D2DPoint* b = part.GetPoint(i);
        if (a && b)
            length += std::hypot(b->x - a->x, b->y - a->y);
    }
    const double most = kPointsPerVertex * count + 1024.0;
    return length / pageStep > most ? length / most : pageStep;
}

} // namespace

CSoundingProfilePlot::CSoundingProfilePlot()
{
    type = zr::model::kGroupTypeSoundingProfilePlot;
    SetCoordKind(zr::model::kCoordData);
    editable = true;
}

CSoundingProfilePlot::~CSoundingProfilePlot() = default;

void CSoundingProfilePlot::CopyPlot(const CSoundingProfilePlot& source)
{
    if (this == &source)
        return;
    Copy(&source);
    Colors = source.Colors;
    Param = source.Param;
}

void CSoundingProfilePlot::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        const SoundingProfileParam& p = Param;
        ar << QStringLiteral("SoundingProfilePlot_1.0.0");
        ar << p.ArrayName << p.Scale << p.Base << p.Smooth << p.LineWidth << p.LineType << p.DashUnit
           << p.GapDistance;
        ar << static_cast<std::int32_t>(Colors.size());
        for (std::int32_t c : Colors)
            ar << c;
        return;
    }
    ar.ReadVersionTag(QLatin1String(kSoundingArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    SoundingProfileParam p = Param;
    ar >> p.ArrayName >> p.Scale >> p.Base >> p.Smooth >> p.LineWidth >> p.LineType >> p.DashUnit >>
        p.GapDistance;
    std::vector<std::int32_t> colors(static_cast<size_t>(ar.ReadCount(kMaxColors, 4)));
    for (std::int32_t& c : colors)
        ar >> c;
    // Everything is read: only now does the layer change.
    Param = std::move(p);
    Colors = std::move(colors);
}

bool CSoundingProfilePlot::CreateFromDatabase(ZrDataBase& db)
{
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    if (xChannel < 0 || yChannel < 0) {
        ShowNoCoordinateColumns();
        return false;
    }
    const SoundingProfileParam p = Param;
    // A scale of 0 puts every offset at infinity.
    if (!(p.Scale != 0.0) || !std::isfinite(p.Scale) || !std::isfinite(p.Base)) {
        ShowMessage(QStringLiteral("The vertical scale must be a number other than 0."),
                    QStringLiteral("垂直比例必须是非零数值。"));
        return false;
    }

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create array section map..."));
    zr::model::ScopedGlobalProgress display(500);
    zr::model::StepGlobalProgress(0, 100);
    double smoothStep = zr::model::OwnerScaleX(GetOwner()) * 0.02;
    if (!(smoothStep > 0.0) || !std::isfinite(smoothStep))
        smoothStep = 0.02;
    const bool gapTest = p.GapDistance > 0.00001;
    const double gap2 = p.GapDistance * p.GapDistance;

    // The build works on its own curves and colours; the layer takes them
    // only when every line was read, so a cancel keeps the layer as it was.
    std::vector<std::unique_ptr<D2CurveFeature>> built;
    std::vector<std::int32_t> colors = Colors;
    const int lineCount = db.GetLineCount();
    std::vector<double> x, y, value;
    for (int e = 0; e < lineCount; ++e) {
        if (!zr::model::StepGlobalProgress(e, lineCount))
            return false;
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        if (!line || p.ArrayName.isEmpty())
            continue;
        ZrChannel* cx = line->GetChannel(xChannel);
        if (!cx || !line->GetChannel(yChannel))
            continue;
        const int count = cx->GetChannelPointCount();
        if (count <= 0)
            continue;

        // Samples start, start + step, ... of the master channel's fiducials.
        std::int64_t start = 0;
        std::int64_t step = 1;
        const int master = line->GetLineMasterSample();
        if (const ZrChannel* mc = master >= 0 ? line->GetChannel(master) : nullptr) {
            start = std::max(0, mc->GetChannelFidStart());
            step = std::max(1, mc->GetChannelIncrement());
        }
        if (start >= count)
            continue;
        const std::int64_t n = (count - start + step - 1) / step;
        if (!ReadWholeColumn(*line, xChannel, count, x) || !ReadWholeColumn(*line, yChannel, count, y))
            continue;
        const auto missingAt = [&](std::int64_t w) {
            const size_t i = static_cast<size_t>(w);
            return IsMissingSample(x[i]) || IsMissingSample(y[i]);
        };

        // The line's direction from its first to its last located sample.
        std::int64_t first = 0;
        while (first < n && missingAt(start + first * step))
            ++first;
        std::int64_t last = n - 1;
        while (last > first && missingAt(start + last * step))
            --last;
        double a = 0.0;
        if (first < last) {
            const size_t f = static_cast<size_t>(start + first * step);
            const size_t l = static_cast<size_t>(start + last * step);
            a = ArrayOffsetDirection(zr::model::GetSegmentAngle(D2DPoint(x[f], y[f]), D2DPoint(x[l], y[l])));
        }
        const double sinA = std::sin(a);
        const double cosA = std::cos(a);

        int k = 0;
        const int channels = line->GetChannelCount();
        for (int ch = 0; ch < channels; ++ch) {
            ZrChannel* element = line->GetChannel(ch);
            if (!element || element->GetChannelArrayLabel().compare(p.ArrayName, Qt::CaseInsensitive) != 0)
                continue;
            if (static_cast<size_t>(k) >= colors.size())
                colors.push_back(RandomDarkColor());
            auto curve = std::make_unique<D2CurveFeature>();
            curve->color = colors[static_cast<size_t>(k)];
            curve->lineWidth = p.LineWidth;
            curve->dashUnit = p.DashUnit;
            curve->lineType = p.LineType;
            ++k;
            if (!ReadWholeColumn(*line, ch, count, value))
                continue;
            curve->AddPart(std::make_unique<D2Polyline>());
            std::vector<double> xy;
            const auto closePart = [&] {
                D2Polyline* part = curve->parts.back().get();
                part->AppendVertices(xy.data(), static_cast<int>(xy.size() / 2));
                xy.clear();
            };
            for (std::int64_t i = 0; i < n; ++i) {
                const std::int64_t w = start + i * step;
                const size_t at = static_cast<size_t>(w);
                if (!missingAt(w) && !IsMissingSample(value[at])) {
                    const double c = (value[at] - p.Base) / p.Scale;
                    const double px = x[at] + c * sinA;
                    const double py = y[at] + c * cosA;
                    if (std::isfinite(px) && std::isfinite(py)) {
                        xy.push_back(px);
                        xy.push_back(py);
                    }
                }
                if (gapTest && i < n - 1 && !xy.empty()) {
                    const size_t next = static_cast<size_t>(w + step);
                    const double dx = x[next] - x[at];
                    const double dy = y[next] - y[at];
                    if (missingAt(w) || missingAt(w + step) || !(dx * dx + dy * dy <= gap2)) {
                        closePart();
                        curve->AddPart(std::make_unique<D2Polyline>());
                    }
                }
            }
            closePart();
            if (p.Smooth != 0) {
                // The last non-empty part, as the curve is left.
                while (curve->parts.size() > 1 && curve->parts.back()->GetCount() == 0)
                    curve->parts.pop_back();
                D2Polyline& part = *curve->parts.back();
                part.Smooth(CurveSmoothStep(part, smoothStep), 1, -1);
            }
            // Parts no sample reached are left out, and curves without any.
            std::erase_if(curve->parts, [](const std::unique_ptr<D2Polyline>& part) {
                return !part || part->GetCount() == 0;
            });
            if (!curve->parts.empty())
                built.push_back(std::move(curve));
        }
    }
    ClearFeatures();
    AppendCurves(std::move(built));
    Colors = std::move(colors);
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

} // namespace zr::items
