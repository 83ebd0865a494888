/*
 * Draws a colour-bar legend as page-unit features and keeps it in step with a grid image. Colours
 * and class bounds come from the image or an archive into two lists, and BuildLegend turns these,
 * with the layout fields, into an outline, boxes, labels and a title. Which values get a label,
 * and how they are rounded and printed, is decided by free functions that the build calls. The
 * lists must be filled before a build, since the build itself reads nothing from the image.
 */
#include "map/items/CLegend.h"

#include "map/model/MapDrawContext.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/raster/image/CmImage.h"
#include "platform/archive/CArchive.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace zr::items {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;

namespace {

// The list holds x, y pairs, so eight numbers make four vertices. The ring is not closed here; a
// caller that needs the first point again passes it twice, as the outline does.
std::unique_ptr<D2Polyline> LegendRing(std::initializer_list<double> xy)
{
    auto line = std::make_unique<D2Polyline>();
    line->AppendVertices(std::data(xy), static_cast<int>(xy.size() / 2));
    return line;
}

std::unique_ptr<D2CurveFeature> LegendLine(std::initializer_list<double> xy)
{
    auto curve = std::make_unique<D2CurveFeature>();
    curve->pageUnits = true;
    curve->AddPart(LegendRing(xy));
    return curve;
}

std::unique_ptr<D2AnnoteFeature> LegendText(const QString& text, double size, double x, double y, int anchor)
{
    auto a = std::make_unique<D2AnnoteFeature>();
    a->pageUnits = true;
    a->SetText(text);
    a->size = size;
    a->x = x;
    a->y = y;
    a->anchor = anchor;
    return a;
}

// A tick position of the axis routine as a whole index, when it is one.
bool LegendWholeIndex(double tick, int count, int& index)
{
    const double r = std::round(tick);
    // The negated <= refuses a NaN tick as well. The range test must come before the cast, which
    // is undefined for a value outside int. With 14 entries, 13.0 gives index 13, while 12.5 and
    // 14.0 are refused.
    if (!(std::fabs(tick - r) <= 1e-9) || r < 0.0 || r > count - 1)
        return false;
    index = static_cast<int>(r);
    return true;
}

} // namespace

double LegendRoundValue(double value, int choice)
{
    double unit = 0.0;
    switch (choice) {
    case 1: unit = 1.0; break;
    case 2: unit = 10.0; break;
    case 3: unit = 100.0; break;
    case 4: unit = 1000.0; break;
    case 5: unit = 10000.0; break;
    default: return value;
    }
    // Adding a half before floor sends halves upward for both signs: with unit 100, 1250 gives
    // floor(13.0) * 100 = 1300 and -1250 gives floor(-12.0) * 100 = -1200.
    return std::floor(value / unit + 0.5) * unit;
}

// BuildLegend hands the result to asprintf with one double, so either form must hold exactly one
// floating-point conversion. Two decimals give "%0.2lf".
QString LegendLabelFormat(int decimals)
{
    if (decimals >= 8)
        return QStringLiteral("%1e");
    return QStringLiteral("%0.") + QString::number(std::max(decimals, 0)) + QStringLiteral("lf");
}

std::vector<int> LegendLabelPositions(int valueCount, int maxLabelCount, int ends)
{
    std::vector<int> positions;
    if (valueCount <= 0)
        return positions;
    // Truncated as an integer would be, without overflowing for a stored
    // count near the int32 limits.
    const double w = std::trunc(static_cast<double>(maxLabelCount) * 1.3);
    // With the default limit of 10, w is 13: up to 13 values are all labelled, and a 14th switches
    // to axis ticks over 0 to 13.
    if (w >= valueCount) {
        positions.reserve(static_cast<size_t>(valueCount));
        for (int i = 0; i < valueCount; ++i)
            positions.push_back(i);
    } else {
        double lo = 0.0;
        double hi = valueCount - 1;
        std::vector<double> ticks;
        QString format;
        ProcessTools::FormatAsix(lo, hi, ticks, format, static_cast<int>(std::max(w, 0.0)));
        // The ticks may run beyond the last index (the axis widens its range
        // to whole steps) or fall between indices: only whole indices inside
        // the list are used, and the last index is always labelled.
        for (double t : ticks) {
            int index = 0;
            if (LegendWholeIndex(t, valueCount, index) && (positions.empty() || index > positions.back()))
                positions.push_back(index);
        }
        if (positions.empty() || positions.back() != valueCount - 1)
            positions.push_back(valueCount - 1);
    }
    // The ends are dropped after the choice, so a last index added just above can go again.
    // Positions 0, 5, 10, 13 with ends 3 leave 5 and 10. A single position is gone after the first
    // step, so the second tests for empty anew.
    if ((ends == 1 || ends == 3) && !positions.empty())
        positions.pop_back();
    if ((ends == 2 || ends == 3) && !positions.empty())
        positions.erase(positions.begin());
    return positions;
}

CLegend::CLegend()
{
    type = zr::model::kGroupTypeLegend;
    editable = true;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(zr::model::kViewBaseMap);
}

CLegend::~CLegend() = default;

CLegend& CLegend::operator=(const CLegend& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    CopyOwnFields(other);
    return *this;
}

// Assignment and loading both go through this method, so a new field must be added here or it is
// lost in either case.
void CLegend::CopyOwnFields(const CLegend& other)
{
    LinkedViewId = other.LinkedViewId;
    GridName = other.GridName;
    Title = other.Title;
    TextSize = other.TextSize;
    Decimals = other.Decimals;
    Height = other.Height;
    Width = other.Width;
    X = other.X;
    Y = other.Y;
    Orientation = other.Orientation;
    FrameStyle = other.FrameStyle;
    Rounding = other.Rounding;
    MaxLabelCount = other.MaxLabelCount;
    Ends = other.Ends;
    Reserved1 = other.Reserved1;
    Reserved2 = other.Reserved2;
    BarRect = other.BarRect;
    Colors = other.Colors;
    Values = other.Values;
}

void CLegend::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("Legend_1.2.0");
        // The title goes twice: readers keep the second copy.
        ar << LinkedViewId << GridName << Title << Title << TextSize << Decimals << Height << Width << X << Y
           << Orientation << FrameStyle << Rounding << MaxLabelCount << Ends << Reserved1 << Reserved2
           << BarRect.xmin << BarRect.xmax << BarRect.ymin << BarRect.ymax;
        ar << static_cast<std::int32_t>(Colors.size());
        for (std::int32_t c : Colors)
            ar << c;
        ar << static_cast<std::int32_t>(Values.size());
        for (double v : Values)
            ar << v;
        return;
    }

    const int version = ar.ReadVersionTag(QStringLiteral("Legend"), kArchiveVersion, Qt::CaseInsensitive);

    // Read into a copy: the legend changes only once the whole record is read.
    CLegend in;
    // Starting from this legend's fields lets a field that an older record lacks keep its present
    // value. The lists are emptied so that they collect just the stored entries.
    in.CopyOwnFields(*this);
    in.Colors.clear();
    in.Values.clear();
    if (version >= kVersionLayout) {
        QString firstTitle;
        ar >> in.LinkedViewId >> in.GridName >> firstTitle >> in.Title >> in.TextSize >> in.Decimals >> in.Height >>
            in.Width >> in.X >> in.Y >> in.Orientation;
    }
    // The style fields were added last but sit before the reserved ones.
    if (version >= kVersionStyle)
        ar >> in.FrameStyle >> in.Rounding >> in.MaxLabelCount >> in.Ends;
    if (version >= kVersionBarRect)
        ar >> in.Reserved1 >> in.Reserved2 >> in.BarRect.xmin >> in.BarRect.xmax >> in.BarRect.ymin >> in.BarRect.ymax;
    const std::int32_t n = ar.ReadCount(kMaxEntries, sizeof(std::int32_t));
    in.Colors.resize(static_cast<size_t>(n));
    for (std::int32_t& c : in.Colors)
        ar >> c;
    const std::int32_t m = ar.ReadCount(kMaxEntries, sizeof(double));
    in.Values.resize(static_cast<size_t>(m));
    for (double& v : in.Values)
        ar >> v;

    // The stored entries go behind those already held: colours 1, 2 with a record of 3, 4 end as
    // 1, 2, 3, 4. This runs after the last read, so an exception from the archive cannot leave the
    // member lists moved from.
    std::vector<std::int32_t> colors = std::move(Colors);
    std::vector<double> values = std::move(Values);
    colors.insert(colors.end(), in.Colors.begin(), in.Colors.end());
    values.insert(values.end(), in.Values.begin(), in.Values.end());
    in.Colors = std::move(colors);
    in.Values = std::move(values);
    CopyOwnFields(in);
}

void CLegend::FillFromGridImage(const CmImage& image)
{
    Colors.clear();
    Values.clear();
    const std::vector<zr::ColorRef>& colours = image.Colours();
    // A number of classes needs one more level than that, so the shorter source decides. The cast
    // to int comes before the subtraction: an empty level list gives -1 and the early return, not
    // a huge unsigned number.
    const int classes = std::min(image.GetColorCount(), static_cast<int>(image.Levels().size()) - 1);
    if (classes <= 0)
        return;
    double lower = 0.0;
    double upper = 0.0;
    // The first class alone supplies its lower bound; after that each class adds its upper one.
    // Ranges 0-10, 10-20 and 20-50 give the values 0, 10, 20, 50 for three colours.
    image.GetGrdRangeForClrIndex(0, lower, upper);
    Values.push_back(lower);
    for (int i = 0; i < classes; ++i) {
        image.GetGrdRangeForClrIndex(i, lower, upper);
        Colors.push_back(static_cast<std::int32_t>(colours[static_cast<size_t>(i)] & 0xFFFFFFu));
        Values.push_back(upper);
    }
}

bool CLegend::FollowGridImage(const CmImage& image)
{
    const unsigned char* bytes = image.GetClrTmpl();
    const int count = bytes ? image.GetColorCount() : 0;
    bool same = static_cast<int>(Colors.size()) == count;
    for (int j = 0; same && j < count; ++j) {
        // Packs three bytes with the first one lowest, the order of the stored colours: 255, 128,
        // 0 becomes 0x0080FF. Without a template the count is 0 and only an empty list matches.
        const std::int32_t c = std::int32_t(bytes[3 * j]) | (std::int32_t(bytes[3 * j + 1]) << 8) |
                               (std::int32_t(bytes[3 * j + 2]) << 16);
        same = Colors[static_cast<size_t>(j)] == c;
    }
    if (same)
        return false;
    FillFromGridImage(image);
    BuildLegend();
    return true;
}

bool CLegend::BuildLegend()
{
    ClearFeatures();
    const QString format = LegendLabelFormat(Decimals);
    const int m = static_cast<int>(Values.size());
    const std::vector<int> positions = LegendLabelPositions(m, MaxLabelCount, Ends);

    Reserved2 = 0;
    const bool vertical = Orientation != 1;
    if (vertical) {
        // Both lists turn together so that boxes and bounds stay paired: values 0, 10, 20 with
        // colours A, B become 20, 10, 0 with B, A, and the top box shows B between 20 and 10.
        std::reverse(Values.begin(), Values.end());
        std::reverse(Colors.begin(), Colors.end());
    }

    const int n = static_cast<int>(Colors.size());
    const double x = X;
    const double y = Y;
    const double w = Width;
    const double h = Height;
    BarRect = D2DBox(x, x + w, y, y + h);

    if (!Title.isEmpty()) {
        // Page y grows downward, so the subtraction lifts the title above the bar, by 0.24 for
        // text size 2.
        if (vertical)
            AddAnnote(LegendText(Title, TextSize, x + w, y - 0.12 * TextSize, 8));
        else
            AddAnnote(LegendText(Title, TextSize, x + w / 2.0, y - 0.12 * TextSize, 0));
    }

    auto outline = LegendLine({x, y, x + w, y, x + w, y + h, x, y + h, x, y});
    if (FrameStyle > 1)
        outline->color = zr::model::kNoColor;
    AddCurve(std::move(outline));

    // Each box takes an equal share of the bar, whatever the width of its class: with y = 10, h =
    // 20 and n = 4, box 1 of a vertical bar runs from 15 to 20.
    for (int i = 0; i < n && i < m; ++i) {
        auto box = std::make_unique<D2PolygonFeature>();
        box->pageUnits = true;
        box->fillColor = Colors[static_cast<size_t>(i)];
        if (FrameStyle == 1 || FrameStyle == 2)
            box->lineColor = zr::model::kNoColor;
        else if (FrameStyle == 3)
            box->lineColor = box->fillColor;
        const double a = i, b = i + 1.0;
        if (vertical)
            box->AddPart(LegendRing({x, y + a * h / n, x + w, y + a * h / n, x + w, y + b * h / n, x, y + b * h / n}));
        else
            box->AddPart(LegendRing({x + a * w / n, y, x + b * w / n, y, x + b * w / n, y + h, x + a * w / n, y + h}));
        AddPolygon(std::move(box));
    }

    // Labels sit on box boundaries: without boxes there is no boundary.
    if (n > 0) {
        for (int p : positions) {
            double v = Values[static_cast<size_t>(p)];
            if (Rounding > 0)
                v = LegendRoundValue(v, Rounding);
            const QString text = QString::asprintf(format.toLatin1().constData(), v);
            if (vertical) {
                // Position p is the boundary before box p, so 0 is the top edge of the bar and n
                // the bottom one.
                const double ly = y + p * h / n;
                AddAnnote(LegendText(text, TextSize, x + w, ly, 6));
                if (FrameStyle == 3)
                    AddCurve(LegendLine({x, ly, x + w, ly}));
            } else {
                const double lx = x + p * w / n;
                AddAnnote(LegendText(text, TextSize, lx, y + h, 0));
                if (FrameStyle == 3)
                    AddCurve(LegendLine({lx, y, lx, y + h}));
            }
        }
    }
    return true;
}

void CLegend::OffsetOwnGeometry(double dx, double dy)
{
    X += dx;
    Y += dy;
    if (!BarRect.IsEmpty())
        BarRect = D2DBox(BarRect.xmin + dx, BarRect.xmax + dx, BarRect.ymin + dy, BarRect.ymax + dy);
}

void CLegend::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    X = (X - x0) * sx + x1;
    Y = (Y - y0) * sy + y1;
    Width *= sx;
    Height *= sy;
    if (!BarRect.IsEmpty()) {
        // A negative factor swaps the edges, so they are put in order again: xmin 2 and xmax 6
        // scaled by -1 about 0 become -2 and -6, stored as -6 and -2.
        const double ax = (BarRect.xmin - x0) * sx + x1, bx = (BarRect.xmax - x0) * sx + x1;
        const double ay = (BarRect.ymin - y0) * sy + y1, by = (BarRect.ymax - y0) * sy + y1;
        BarRect = D2DBox(std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by));
    }
}

} // namespace zr::items
