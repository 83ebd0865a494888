/*
 * Builds the drawing of an electromagnetic survey from a line database: receiver lines with
 * stations and two end labels each, then one kind of transmitter chosen by a setting. Everything
 * becomes curve, point and annotation features added to the item, and small helpers make each of
 * these with the item's shared width and label size. The build clears the item first and handles
 * the receiver lines before the transmitters, so the transmitter features follow them in the order
 * of adding. Receiver coordinates go through a survey-to-map transform, while loops and line
 * sources are used as given. Only the features are archived with the base record, so loading a
 * stored item leaves its settings alone.
 */
#include "map/items/CEMWire.h"
#include "map/items/CLinePathPlot.h"

#include "map/items/SurveyColumns.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/archive/CArchive.h"

#include <QLatin1Char>
#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <utility>

namespace zr::items {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DPoint;
using zr::model::D2PointFeature;
using zr::model::D2Polyline;

namespace {

const char* const kEMWireArchiveName = "EMWire";
constexpr int kWireLabelWeight = 400;

double WireRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Takes x and y interleaved, as EMWireRectangle returns them, so the vertex count is half the
// vector's size: ten values give five points.
std::unique_ptr<D2Polyline> WirePolyline(const std::vector<double>& xy)
{
    auto part = std::make_unique<D2Polyline>();
    part->AppendVertices(xy.data(), static_cast<int>(xy.size() / 2));
    return part;
}

// Every wire of the item, receiver lines and transmitters alike, is drawn in
// the item's one line width: at the model's default hairline the loops and
// frames would all but vanish on screen beside the lines they are laid over.
std::unique_ptr<D2CurveFeature> WireCurve(std::unique_ptr<D2Polyline> part, std::int32_t color, double width)
{
    auto curve = std::make_unique<D2CurveFeature>();
    curve->color = color;
    curve->lineWidth = width;
    curve->AddPart(std::move(part));
    return curve;
}

std::unique_ptr<D2AnnoteFeature> WireLabel(const QString& text, double x, double y, double size, std::int32_t color)
{
    auto label = std::make_unique<D2AnnoteFeature>();
    label->SetText(text);
    label->x = x;
    label->y = y;
    label->size = size;
    label->font.weight = kWireLabelWeight;
    label->color = color;
    return label;
}

int WireSymbolCode(int symbol)
{
    switch (symbol) {
    case 1:
        return -15;
    case 2:
        return -1;
    case 3:
        return -10;
    default:
        // Unlisted codes fall back to whatever symbol a fresh point feature carries, so this
        // follows the model's default if that changes.
        return D2PointFeature().symbolCode;
    }
}

// Both labels of a receiver line running from `start` to `end`.
void AddWireLineLabels(CEMWire& item, const QString& fullName, const D2DPoint& start, const D2DPoint& end)
{
    // Reads the item's own settings, not the copy BuildEMWire works on, so Param must not change
    // while a build runs.
    const EMWireParam& p = item.Param;
    const double u = zr::model::GetSegmentAngle(start, end) * 180.0 / std::numbers::pi;
    QString text = fullName + EMWireCompassSuffix(zr::model::GetAzimuth(start, end));
    double angle = u;
    bool turned = false;
    if (u > 292.5 || u < 67.5 || (u >= 247.5 && u < 292.5)) {
        text += QLatin1Char('>');
    } else if (u > 67.5 && u < 247.5) {
        // Turns the text by half a circle so that it is not drawn upside down, keeping the result
        // within 0 to 360. For example, 100 becomes 280, 200 becomes 20, and 120 becomes -60 and
        // then 300. The arrow moves to the front of the text so that it still points along the
        // line.
        angle = u < 112.5 ? u + 180.0 : u - 180.0;
        if (angle < 0.0)
            angle += 360.0;
        turned = true;
        text.prepend(QLatin1Char('<'));
    }
    // Both tables are indexed by LineIDPos. A turned text has its beginning and end swapped
    // relative to the line, so the two ends of the line then swap tables as well. A LineIDPos
    // outside 0 to 2 must not index them and gives both labels the feature's default anchor.
    static constexpr int kAnchorsStart[3] = {11, 9, 10};
    static constexpr int kAnchorsEnd[3] = {14, 12, 13};
    const bool known = p.LineIDPos >= 0 && p.LineIDPos <= 2;
    const D2AnnoteFeature defaults;
    const int startAnchor = !known ? defaults.anchor
                                   : (turned ? kAnchorsEnd[p.LineIDPos] : kAnchorsStart[p.LineIDPos]);
    const int endAnchor = !known ? defaults.anchor : (turned ? kAnchorsStart[p.LineIDPos] : kAnchorsEnd[p.LineIDPos]);
    const double e = WireRadians(angle);
    const double h = p.LineIDOffset;
    // The start label is pushed back along the line, the end label forward.
    const double sign = startAnchor >= 9 && startAnchor <= 11 ? -1.0 : 1.0;
    const auto label = [&](const D2DPoint& at, int anchor, double direction) {
        auto annote = WireLabel(text, at.x, at.y, p.LineIDFontSize, p.LineColor);
        annote->anchor = anchor;
        // Font escapement is in tenths of a degree, and the cast drops the rest: 12.34 degrees is
        // stored as 123.
        annote->font.escapement = static_cast<std::int32_t>(angle * 10.0);
        // The offset follows the text angle, not the line angle, which is why the sign depends on
        // turning. At u = 0 the start label gets -h in x and the end label +h. At u = 180 the
        // angle becomes 0 and the sign flips, so the start label gets +h and the end label -h,
        // again away from the line at both ends.
        annote->offsetX = direction * std::cos(e) * h;
        annote->offsetY = -direction * std::sin(e) * h;
        item.AddAnnote(std::move(annote));
    };
    label(start, startAnchor, sign);
    label(end, endAnchor, -sign);
}

// The connector of a dipole: from where the segment from the station to the
// second frame's centre crosses the first frame to where it crosses the
// second. Null when it does not cross both.
std::unique_ptr<D2CurveFeature> DipoleConnector(const D2DPoint& station, const D2DPoint& second,
                                                const D2Polyline& frame1, const D2Polyline& frame2,
                                                std::int32_t color, double width)
{
    std::vector<D2DPoint> crossings;
    std::vector<int> indices;
    auto part = std::make_unique<D2Polyline>();
    for (const D2Polyline* frame : {&frame1, &frame2}) {
        // The segment runs from centre to centre, so with separate frames it leaves the first and
        // enters the second. With an x offset of 10, width 2 and azimuth 0, the connector spans
        // from x + 1 to x + 9. Taking the first frame first keeps the points in that order.
        zr::model::IntersectLineWithPolyline(station, second, *frame, crossings, indices);
        if (!crossings.empty())
            part->AddPoint(crossings.front().x, crossings.front().y);
    }
    // A single crossing draws nothing: such a connector is left out.
    if (part->GetCount() < 2)
        return nullptr;
    return WireCurve(std::move(part), color, width);
}

} // namespace

QString EMWireCompassSuffix(double azimuth)
{
    // The line path's compass names with north up.
    return LinePathCompassSuffix(1, azimuth);
}

std::vector<double> EMWireRectangle(double cx, double cy, double length, double width, double azimuth)
{
    // An azimuth counts clockwise from the y axis, hence sine for x and cosine for y. The width
    // vector is the length direction turned a further 90 degrees clockwise. Around the origin,
    // length 4, width 2 and azimuth 0 give (-1, 2), (1, 2), (1, -2), (-1, -2) and (-1, 2) again,
    // which closes the outline.
    const double a = WireRadians(azimuth);
    const double lx = length / 2.0 * std::sin(a);
    const double ly = length / 2.0 * std::cos(a);
    const double wx = width / 2.0 * std::cos(a);
    const double wy = -width / 2.0 * std::sin(a);
    return {cx + lx - wx, cy + ly - wy, cx + lx + wx, cy + ly + wy, cx - lx + wx,
            cy - ly + wy, cx - lx - wx, cy - ly - wy, cx + lx - wx, cy + ly - wy};
}

CEMWire::CEMWire()
{
    type = zr::model::kGroupTypeEMWire;
    SetCoordKind(zr::model::kCoordData);
    editable = true;
}

CEMWire::~CEMWire() = default;

CEMWire& CEMWire::operator=(const CEMWire& other)
{
    // Assignment goes through the virtual CopyWire, so a derived class that overrides it is copied
    // by its own rule.
    CopyWire(other);
    return *this;
}

void CEMWire::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        // This literal has to agree with kEMWireArchiveName and kArchiveVersion, which the loading
        // branch checks against: 1.0.0 corresponds to 10000.
        ar << QStringLiteral("EMWire_1.0.0");
        return;
    }
    ar.ReadVersionTag(QLatin1String(kEMWireArchiveName), kArchiveVersion, Qt::CaseInsensitive);
}

void CEMWire::CopyWire(const CEMWire& other)
{
    if (this == &other)
        return;
    // Copy covers only the base part, so any field added to this class needs its own line below.
    Copy(&other);
    Param = other.Param;
    Loops = other.Loops;
    LineSources = other.LineSources;
}

bool CEMWire::BuildEMWire(ZrDataBase& db)
{
    ClearFeatures();
    const EMWireParam p = Param;
    zr::model::ZrBase* page = GetOwner();
    // An item without an owner page passes an empty projection string for the map side.
    const std::unique_ptr<ZrTransform> transform =
        MakeSurveyToMapTransform(db.GetProjParam(), page ? page->GetProj4String() : QString());
    const int lineCount = db.GetLineCount();

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create Lines..."));
    zr::model::ScopedGlobalProgress display(500);
    zr::model::StepGlobalProgress(0, lineCount);
    // Progress is measured in samples rather than lines, so the X channels of the selected lines
    // are counted beforehand.
    std::int64_t total = 0;
    for (int e = 0; e < lineCount; ++e)
        if (db.GetLineSelect(e))
            if (ZrLine* line = db.GetLine(e))
                if (const ZrChannel* cx = line->GetChannel(p.XChannel))
                    total += cx->GetChannelPointCount();
    PointProgress progress(total);

    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<double> path;
    std::int64_t done = 0;
    for (int e = 0; e < lineCount; ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        if (!line || !ReadLineXY(*line, p.XChannel, p.YChannel, transform.get(), xs, ys))
            continue;
        const int n = static_cast<int>(xs.size());
        path.clear();
        bool any = false;
        D2DPoint first;
        D2DPoint last;
        for (int j = 0; j < n; ++j) {
            // Cancelling leaves at once, before the current line's path and labels are added; its
            // stations up to here and all earlier lines remain in the item.
            if (!progress.Step(done + j))
                return false;
            const double x = xs[size_t(j)];
            const double y = ys[size_t(j)];
            // A missing sample is skipped without breaking the path, so its neighbours are joined
            // directly. The samples missing, A, missing, B give a path from A to B, with the
            // labels at A and B.
            if (IsMissingSample(x) || IsMissingSample(y))
                continue;
            if (!any)
                first = D2DPoint(x, y);
            any = true;
            last = D2DPoint(x, y);
            if (p.DrawLine == 0) {
                path.push_back(x);
                path.push_back(y);
            }
            if (p.PointSymbol != 0) {
                auto station = std::make_unique<D2PointFeature>();
                station->SetPoint(x, y);
                station->size = static_cast<float>(p.PointSize);
                station->fillColor = p.PointColor;
                station->lineWidthRatio = 0.2f;
                station->symbolCode = WireSymbolCode(p.PointSymbol);
                AddPoint(std::move(station));
            }
        }
        done += n;
        // A line without a single valid position gets neither path nor labels, since first and
        // last were never set.
        if (!any)
            continue;
        if (p.DrawLine == 0) {
            AddCurve(WireCurve(WirePolyline(path), p.LineColor, p.LineWidth));
        }
        AddWireLineLabels(*this, line->GetLineFullName(), first, last);
    }

    switch (p.TransmitType) {
    case 0:
        for (const EMWire_Loop& loop : Loops) {
            AddCurve(WireCurve(
                WirePolyline(EMWireRectangle(loop.centerX, loop.centerY, loop.length, loop.width, loop.azimuth)),
                loop.color, p.LineWidth));
            AddAnnote(WireLabel(loop.name, loop.centerX, loop.centerY, p.LineIDFontSize, loop.color));
        }
        break;
    case 1: {
        // The frames stand at the stations as stored, not converted.
        std::minstd_rand random(20031);
        for (int e = 0; e < lineCount; ++e) {
            if (!db.GetLineSelect(e))
                continue;
            ZrLine* line = db.GetLine(e);
            if (!line || !ReadLineXY(*line, p.XChannel, p.YChannel, nullptr, xs, ys))
                continue;
            const ZrChannel* labels = p.DipoleID != -1 ? line->GetChannel(p.DipoleID) : nullptr;
            for (size_t j = 0; j < xs.size(); ++j) {
                if (IsMissingSample(xs[j]) || IsMissingSample(ys[j]))
                    continue;
                std::int32_t color = p.DipoleColor;
                if (p.DipoleColorType != 0) {
                    // The remainder keeps each component between 0 and 199, away from the
                    // brightest shades. Red sits in the lowest byte: 10, 20 and 30 pack to
                    // 1971210. Separate statements fix the order in which the three are drawn.
                    const auto r = static_cast<std::int32_t>(random() % 200);
                    const auto g = static_cast<std::int32_t>(random() % 200);
                    const auto b = static_cast<std::int32_t>(random() % 200);
                    color = r | (g << 8) | (b << 16);
                }
                const D2DPoint station(xs[j], ys[j]);
                const D2DPoint second(xs[j] + p.DipoleXOffset, ys[j] + p.DipoleYOffset);
                auto frame1 = WirePolyline(
                    EMWireRectangle(station.x, station.y, p.DipoleLength, p.DipoleWidth, p.DipoleAzimuth));
                auto frame2 = WirePolyline(
                    EMWireRectangle(second.x, second.y, p.DipoleLength, p.DipoleWidth, p.DipoleAzimuth));
                // The connector has to be computed while both frames still exist here, because the
                // next two calls move them into their curves.
                auto connector = DipoleConnector(station, second, *frame1, *frame2, color, p.LineWidth);
                AddCurve(WireCurve(std::move(frame1), color, p.LineWidth));
                AddCurve(WireCurve(std::move(frame2), color, p.LineWidth));
                if (connector)
                    AddCurve(std::move(connector));
                // The row index j counts skipped samples too, so the text stays matched to its
                // station. A chosen column that the line lacks gives an empty label, not
                // DipoleName.
                const QString text = p.DipoleID != -1
                                         ? (labels ? labels->GetExportData(static_cast<int>(j), -1) : QString())
                                         : p.DipoleName;
                AddAnnote(WireLabel(text, second.x, second.y, p.LineIDFontSize, color));
            }
        }
        break;
    }
    case 2:
        for (const EMWire_Line& source : LineSources) {
            // Uses only the vertices that have both coordinates, so lists of unequal length are
            // not read past the shorter one.
            const size_t n = std::min(source.xs.size(), source.ys.size());
            if (n == 0)
                continue;
            auto part = std::make_unique<D2Polyline>();
            part->AppendVertices(source.xs.data(), source.ys.data(), static_cast<int>(n));
            AddCurve(WireCurve(std::move(part), source.color, p.LineWidth));
            auto label = WireLabel(source.name, source.xs[n - 1], source.ys[n - 1], p.LineIDFontSize, source.color);
            // The label stands at the last vertex and follows the last segment, which takes two
            // vertices; with just one it keeps the default anchor and angle.
            if (n >= 2) {
                const double w = zr::model::GetSegmentAngle(D2DPoint(source.xs[n - 2], source.ys[n - 2]),
                                                            D2DPoint(source.xs[n - 1], source.ys[n - 1])) *
                                 180.0 / std::numbers::pi;
                double escapement = w;
                label->anchor = 14;
                // Same turning rule as for the receiver labels, with the anchors of position 0. A
                // final segment at 150 degrees gives -30, then 330, stored as 3300.
                if (w > 67.5 && w < 247.5) {
                    label->anchor = 11;
                    escapement = w < 112.5 ? w + 180.0 : w - 180.0;
                    if (escapement < 0.0)
                        escapement += 360.0;
                }
                label->font.escapement = static_cast<std::int32_t>(escapement * 10.0);
            }
            AddAnnote(std::move(label));
        }
        break;
    default:
        break;
    }
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

} // namespace zr::items
