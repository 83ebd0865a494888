/*
 * Draws the selected lines of a survey database as map features and lets a vertex be picked and
 * traced back to its sample. A build reads each line's coordinates, cuts them into paths, adds
 * station marks and end labels, and thins the paths when a resolution is set. The results gather
 * in a LinePathBuild that replaces the layer's features only at the end, so a cancel leaves the
 * old drawing as it was. The lists of line indices, start samples and vertex samples run parallel
 * to the curves, and picking depends on that order. Vertex samples are not stored, so after
 * loading, picking works from the start samples.
 */
#include "map/items/CLinePathPlot.h"

#include "map/items/SurveyColumns.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/archive/CArchive.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <numeric>

namespace zr::items {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::D2PointFeature;
using zr::model::D2Polyline;

namespace {

const char* const kLinePathArchiveName = "LinePathPlot";
using zr::model::kNoColor;

// Everything one build makes, kept apart from the layer until it succeeded.
struct LinePathBuild {
    std::vector<std::unique_ptr<D2CurveFeature>> curves;
    std::vector<std::unique_ptr<D2PointFeature>> points;
    std::vector<std::unique_ptr<D2AnnoteFeature>> labels;
    // Entry k of these three lists belongs to curves[k]. A path adds its line index and start when
    // it opens and its samples when it closes, so one path must be closed before the next opens.
    std::vector<std::int32_t> lineIndices;
    std::vector<std::int32_t> startPoints;
    std::vector<std::vector<std::int32_t>> samples;
};

// The path being drawn. While no missing point was skipped inside it, it is
// the samples first .. first + count - 1 of the line and goes from the
// columns straight into its polyline; otherwise its vertices and samples
// are gathered in buffers that keep their room from path to path.
struct OpenPath {
    int first = 0;
    int count = 0;
    bool contiguous = true;
    bool open = false;
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<std::int32_t> samples;
};

int StationSymbolCode(int symbol)
{
    switch (symbol) {
    case 0:
        return -15;
    case 2:
        return -10;
    default:
        return -1;
    }
}

// Puts the same text at both ends of a line, turned where needed so that it does not stand on its
// head. start and end are the first and last valid points, whatever gaps lie between them.
void AddLineLabels(const LinePathParam& p, const ZrLine& line, const D2DPoint& start, const D2DPoint& end,
                   LinePathBuild& out)
{
    if (p.LabelLocation < 0 || p.LabelLocation > 2)
        return;
    const double m = zr::model::GetSegmentAngle(start, end) * 180.0 / std::numbers::pi;
    const double az = zr::model::GetAzimuth(start, end);
    QString text = LinePathLabelText(p.LabelFromat, line.GetLineStyle(), line.GetLineNo(), line.GetLineFullName(),
                                     line.GetLineVersion(), line.GetLineFlightNo()) +
                   LinePathCompassSuffix(p.CompassDirection, az);
    double angle = m;
    bool turned = false;
    // Angles from 247.5 up and below 67.5 degrees are kept, with the arrow behind the text. Those
    // between are turned by half a circle: 100 becomes 280, and 150 becomes -30, then 330. Turned
    // text reads against the line's direction, so its arrow goes in front and still points along
    // the line.
    if (m > 292.5 || m < 67.5 || (m >= 247.5 && m < 292.5)) {
        if (p.LineDirection)
            text += QLatin1Char('>');
    } else if ((m > 67.5 && m < 112.5) || (m >= 112.5 && m < 247.5)) {
        angle = m < 112.5 ? m + 180.0 : m - 180.0;
        if (angle < 0.0)
            angle += 360.0;
        turned = true;
        if (p.LineDirection)
            text.prepend(QLatin1Char('<'));
    }
    static constexpr int kAnchorsStart[3] = {11, 9, 10};
    static constexpr int kAnchorsEnd[3] = {14, 12, 13};
    static constexpr int kWeights[6] = {400, 100, 200, 400, 700, 900};
    const int loc = p.LabelLocation;
    const double a = angle * std::numbers::pi / 180.0;
    const double h = p.LabelHOffset;
    const double v = p.LabelVOffset;
    const auto label = [&](const D2DPoint& at, int anchor) {
        auto annote = std::make_unique<D2AnnoteFeature>();
        annote->SetText(text);
        annote->x = at.x;
        annote->y = at.y;
        annote->size = p.FontSize;
        annote->font.escapement = static_cast<std::int32_t>(angle * 10.0);
        annote->color = p.LabelColor;
        if (p.LabelWeight >= 0 && p.LabelWeight <= 5)
            annote->font.weight = kWeights[p.LabelWeight];
        annote->anchor = anchor;
        // The offsets are given along and across the text and rotated into x and y here. Anchors 9
        // to 11 move back along the text by h and the others forward, while v shifts both to the
        // same side: at angle 0 with h = 2 and v = 1 the results are (-2, -1) and (2, -1).
        if (anchor >= 9 && anchor <= 11) {
            annote->offsetX = -h * std::cos(a) - v * std::sin(a);
            annote->offsetY = h * std::sin(a) - v * std::cos(a);
        } else {
            annote->offsetX = h * std::cos(a) - v * std::sin(a);
            annote->offsetY = -h * std::sin(a) - v * std::cos(a);
        }
        out.labels.push_back(std::move(annote));
    };
    // A turned text begins where the line ends, so the anchor sets swap; h then still pushes each
    // label away from the line.
    label(start, turned ? kAnchorsEnd[loc] : kAnchorsStart[loc]);
    label(end, turned ? kAnchorsStart[loc] : kAnchorsEnd[loc]);
}

// The paths, stations and labels of one line; false on a cancel.
bool BuildOneLine(const LinePathParam& p, ZrLine& line, int lineIndex, const std::vector<double>& xs,
                  const std::vector<double>& ys, PointProgress& progress, std::int64_t done, LinePathBuild& out)
{
    const int n = static_cast<int>(xs.size());
    std::int64_t nextMark = 0;
    std::int64_t markStep = 1;
    const int master = line.GetLineMasterSample();
    // Without a master channel the marks start at sample 0 and fall on every sample. The step is
    // held at 1 or more because the mark loop inside a run ends only by moving past the run.
    if (const ZrChannel* mc = master >= 0 ? line.GetChannel(master) : nullptr) {
        nextMark = mc->GetChannelFidStart();
        markStep = std::max(1, mc->GetChannelIncrement());
    }
    const bool gapTest = p.LagerGaps > 0.001;
    // Kept squared to spare a root per sample. A limit of 50 gives 2500, and a step of 30 by 40
    // comes to exactly 2500, so it does not count as a gap.
    const double gap2 = p.LagerGaps * p.LagerGaps;
    // Paths that are not to be drawn are still built, only without a colour, so that picking can
    // find them.
    const std::int32_t pathColor = p.kDrawLine == 1 ? p.LineColor : kNoColor;
    OpenPath path;
    // Closes the open path, if there is one, into the latest curve and resets the state for the
    // next. The samples are recorded here so that they stay in step with the curve pushed when the
    // path opened.
    const auto endPath = [&] {
        if (!path.open)
            return;
        auto part = std::make_unique<D2Polyline>();
        if (path.contiguous) {
            part->AppendVertices(xs.data() + path.first, ys.data() + path.first, path.count);
            std::vector<std::int32_t> samples(size_t(path.count));
            std::iota(samples.begin(), samples.end(), path.first);
            out.samples.push_back(std::move(samples));
        } else {
            part->AppendVertices(path.xs.data(), path.ys.data(), static_cast<int>(path.samples.size()));
            out.samples.emplace_back(path.samples.begin(), path.samples.end());
        }
        out.curves.back()->AddPart(std::move(part));
        path.count = 0;
        path.contiguous = true;
        path.xs.clear();
        path.ys.clear();
        path.samples.clear();
        path.open = false;
    };
    // Takes sample i into the open path. With first = 5 and count = 3, sample 8 only raises the
    // count; sample 9 instead copies 5, 6 and 7 to the buffers and is then added itself. The path
    // stays gathered until endPath.
    const auto append = [&](int i) {
        if (path.contiguous) {
            if (path.count == 0)
                path.first = i;
            if (i == path.first + path.count) {
                ++path.count;
                return;
            }
            // A missing point was passed over: from here on the path is gathered.
            const auto from = static_cast<std::ptrdiff_t>(path.first);
            path.xs.assign(xs.begin() + from, xs.begin() + from + path.count);
            path.ys.assign(ys.begin() + from, ys.begin() + from + path.count);
            path.samples.resize(size_t(path.count));
            std::iota(path.samples.begin(), path.samples.end(), path.first);
            path.contiguous = false;
        }
        path.xs.push_back(xs[size_t(i)]);
        path.ys.push_back(ys[size_t(i)]);
        path.samples.push_back(i);
    };
    const auto missing = [&](int i) { return IsMissingSample(xs[size_t(i)]) || IsMissingSample(ys[size_t(i)]); };

    const auto addMark = [&](int i) {
        auto mark = std::make_unique<D2PointFeature>();
        mark->SetPoint(xs[size_t(i)], ys[size_t(i)]);
        mark->size = static_cast<float>(p.StationSymbolSize);
        mark->fillColor = p.StationColor;
        mark->lineWidthRatio = 0.2f;
        mark->symbolCode = StationSymbolCode(p.StationSymbol);
        out.points.push_back(std::move(mark));
    };
    // Without a spacing test, the valid points that follow on an open path
    // only extend it: they are passed over as a run.
    const bool runs = !(gapTest && p.kInterrupt == 1);

    bool any = false;
    D2DPoint start;
    D2DPoint end;
    for (int i = 0; i < n; ++i) {
        if (!progress.Step(done + i))
            return false;
        if (missing(i)) {
            // With any other setting the path stays open across the missing point, and the next
            // valid sample makes append switch to the buffers.
            if (p.kInterrupt == 1)
                endPath();
            // A mark that falls on a missing point moves on, so the rest of
            // the line keeps its symbols.
            if (p.DrawStation && i == nextMark)
                nextMark += markStep;
            continue;
        }
        if (runs && path.open && path.contiguous && i == path.first + path.count) {
            // A run is cut after PointProgress::kEvery samples so that the loop comes back to the
            // progress step, where a cancel is noticed.
            const int stop = static_cast<int>(std::min<std::int64_t>(n, std::int64_t(i) + PointProgress::kEvery));
            int j = i + 1;
            while (j < stop && !missing(j))
                ++j;
            // The samples i to j - 1 join by count alone. The end point and the marks must be
            // brought up to date here, because the per-point code further down is skipped for
            // them.
            path.count += j - i;
            end = D2DPoint(xs[size_t(j) - 1], ys[size_t(j) - 1]);
            if (p.DrawStation) {
                for (; nextMark >= i && nextMark < j; nextMark += markStep)
                    addMark(static_cast<int>(nextMark));
            }
            i = j - 1;
            continue;
        }
        const D2DPoint pt(xs[size_t(i)], ys[size_t(i)]);
        if (!any)
            start = pt;
        any = true;
        end = pt;
        bool gapAhead = false;
        if (gapTest && i < n - 1) {
            if (missing(i + 1)) {
                gapAhead = true;
            } else {
                const double dx = xs[size_t(i) + 1] - pt.x;
                const double dy = ys[size_t(i) + 1] - pt.y;
                gapAhead = dx * dx + dy * dy > gap2;
            }
        }
        // The break is decided one sample ahead, so the point before a gap becomes the last vertex
        // of its path and the point after it can open a new one. A lone point with gaps on both
        // sides starts no path but can still get its station mark.
        if (p.kInterrupt == 1 && gapAhead) {
            if (path.open)
                append(i);
            endPath();
        } else if (path.open) {
            append(i);
        } else if (i != n - 1) {
            auto curve = std::make_unique<D2CurveFeature>();
            curve->lineWidth = p.LineThick;
            curve->color = pathColor;
            out.curves.push_back(std::move(curve));
            out.lineIndices.push_back(lineIndex);
            out.startPoints.push_back(i);
            path.open = true;
            append(i);
        }
        if (p.DrawStation && i == nextMark) {
            nextMark += markStep;
            addMark(i);
        }
    }
    // The path must close with its line: a curve belongs to one line index, and the coordinate
    // columns that a contiguous path refers to are refilled for the next line.
    endPath();
    if (any && p.DrawTicks != 0 && p.LabelLocation != 3)
        AddLineLabels(p, line, start, end, out);
    return true;
}

// Thins every path with `tolerance`, keeping the samples of the vertices
// that stay; false on a cancel.
bool SimplifyPaths(LinePathBuild& build, double tolerance)
{
    const int count = static_cast<int>(build.curves.size());
    for (int j = 0; j < count; ++j) {
        if (!zr::model::StepGlobalProgress(j, count))
            return false;
        D2CurveFeature& curve = *build.curves[size_t(j)];
        std::vector<std::int32_t>& samples = build.samples[size_t(j)];
        for (auto& part : curve.parts) {
            const int n = part->GetCount();
            // A path of two vertices has only its ends, so there is nothing to thin.
            if (n < 3)
                continue;
            std::vector<char> keep(size_t(n), 1);
            part->SimplifySpan(0, n - 1, tolerance, keep);
            std::vector<double> xy;
            std::vector<std::int32_t> kept;
            xy.reserve(size_t(n) * 2);
            kept.reserve(size_t(n));
            // Vertices and samples pass through the same flags: samples 5, 6, 7, 8 with flags 1,
            // 0, 0, 1 leave 5 and 8. Vertex 1 is then sample 8, which could not be found by adding
            // the vertex number to the start.
            for (int i = 0; i < n; ++i) {
                if (!keep[size_t(i)])
                    continue;
                const D2DPoint* v = part->GetPoint(i);
                xy.push_back(v->x);
                xy.push_back(v->y);
                kept.push_back(samples[size_t(i)]);
            }
            auto thinned = std::make_unique<D2Polyline>();
            thinned->AppendVertices(xy.data(), static_cast<int>(kept.size()));
            part = std::move(thinned);
            samples = std::move(kept);
        }
        // The vertices were replaced, so the bounds must be reset; PickVertex chooses its
        // candidate paths by them.
        curve.ResetBoundRect();
    }
    return true;
}

} // namespace

QString LinePathLabelText(int format, const QString& style, const QString& number, const QString& fullName,
                          int version, int flight)
{
    // Format 0 with style L, number 100, version 0 and flight 1 gives "L 100.0:1". An unknown
    // format gives an empty text, and the label then shows only what AddLineLabels adds, the
    // compass suffix and the arrow.
    switch (format) {
    case 0:
        return QStringLiteral("%1 %2.%3:%4").arg(style, number).arg(version).arg(flight);
    case 1:
        return QStringLiteral("%1.%2:%3").arg(fullName).arg(version).arg(flight);
    case 2:
    case 8:
        return number;
    case 3:
        return fullName;
    case 4:
        return QStringLiteral("%1.%2").arg(fullName).arg(version);
    case 5:
        return QStringLiteral("%1:%2").arg(number).arg(flight);
    case 6:
        return QStringLiteral("%1.%2:%3").arg(number).arg(version).arg(flight);
    case 7:
        return style;
    case 9:
        return QString::number(flight);
    default:
        return {};
    }
}

QString LinePathCompassSuffix(int compassDirection, double azimuth)
{
    static const char* const kPoints[8] = {" N", " NE", " E", " SE", " S", " SW", " W", " NW"};
    static constexpr int kRotation[4] = {0, 6, 4, 2};
    if (compassDirection < 1 || compassDirection > 4 || !std::isfinite(azimuth))
        return {};
    // Steps of 22.5 degrees are paired so that each compass point covers 45 degrees centred on
    // itself: 50 gives k = 2 and o = 1, NE, while 350 gives k = 15 and o = 8 % 8 = 0, N. The
    // rotation counts in eighths of a circle, so direction 2 adds 6 and turns NE into index 7, NW.
    const int k = std::clamp(static_cast<int>(std::floor(azimuth / 22.5)), 0, 15);
    const int o = ((k + 1) / 2) % 8;
    return QLatin1String(kPoints[(o + kRotation[compassDirection - 1]) % 8]);
}

CLinePathPlot::CLinePathPlot()
{
    type = zr::model::kGroupTypeLinePathPlot;
    SetCoordKind(zr::model::kCoordData);
}

CLinePathPlot::~CLinePathPlot() = default;

CLinePathPlot& CLinePathPlot::operator=(const CLinePathPlot& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    Param = other.Param;
    PathLineIndices = other.PathLineIndices;
    PathStartPoints = other.PathStartPoints;
    PathVertexSamples = other.PathVertexSamples;
    PickedPathIndex = other.PickedPathIndex;
    PickedLineIndex = other.PickedLineIndex;
    PickedPointIndex = other.PickedPointIndex;
    // The pointer must name this layer's own curve and not the other's, so it is looked up by
    // index, and only after Copy has brought the curves over.
    PickedPath = other.PickedPath ? GetCurve(PickedPathIndex) : nullptr;
    DatabaseName = other.DatabaseName;
    ShowHighlight = other.ShowHighlight;
    ShowLabel = other.ShowLabel;
    HighlightColor = other.HighlightColor;
    HighlightWeight = other.HighlightWeight;
    ShowDatabaseName = other.ShowDatabaseName;
    ShowLineName = other.ShowLineName;
    ShowCoordinates = other.ShowCoordinates;
    ShowFiducial = other.ShowFiducial;
    CurrentLineName = other.CurrentLineName;
    return *this;
}

void CLinePathPlot::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        const LinePathParam& p = Param;
        ar << QStringLiteral("LinePathPlot_1.0.0");
        ar << p.LineColor << p.LineThick << p.DrawTicks << p.LabelLocation << p.FontSize << p.LabelFromat
           << p.LineDirection << p.CompassDirection << p.LabelColor << p.LabelWeight << p.LabelHOffset
           << p.LabelVOffset << p.Resolution << p.DrawStation << p.StationSymbol << p.StationColor
           << p.StationSymbolSize << p.Reserved1 << p.Reserved2 << p.LagerGaps;
        ar << DatabaseName;
        ar << static_cast<std::int32_t>(PathLineIndices.size());
        for (std::int32_t v : PathLineIndices)
            ar << v;
        ar << static_cast<std::int32_t>(PathStartPoints.size());
        for (std::int32_t v : PathStartPoints)
            ar << v;
        return;
    }

    ar.ReadVersionTag(QLatin1String(kLinePathArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Starting from the present parameters keeps kDrawLine and kInterrupt, which the record does
    // not hold.
    LinePathParam p = Param;
    ar >> p.LineColor >> p.LineThick >> p.DrawTicks >> p.LabelLocation >> p.FontSize >> p.LabelFromat >>
        p.LineDirection >> p.CompassDirection >> p.LabelColor >> p.LabelWeight >> p.LabelHOffset >>
        p.LabelVOffset >> p.Resolution >> p.DrawStation >> p.StationSymbol >> p.StationColor >>
        p.StationSymbolSize >> p.Reserved1 >> p.Reserved2 >> p.LagerGaps;
    QString database;
    ar >> database;
    const auto readList = [&ar] {
        std::vector<std::int32_t> list(static_cast<size_t>(ar.ReadCount(kMaxPaths, 4)));
        for (std::int32_t& v : list)
            ar >> v;
        return list;
    };
    std::vector<std::int32_t> lines = readList();
    std::vector<std::int32_t> starts = readList();
    // Everything is read: only now does the layer change.
    Param = p;
    DatabaseName = database;
    PathLineIndices.insert(PathLineIndices.end(), lines.begin(), lines.end());
    PathStartPoints.insert(PathStartPoints.end(), starts.begin(), starts.end());
    // The file keeps where paths start, not the sample of every vertex.
    PathVertexSamples.clear();
}

// Returns false, with the features and path lists untouched, when a coordinate column is missing
// or the user cancels.
bool CLinePathPlot::BuildLinePathPlot(ZrDataBase& db)
{
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    if (xChannel < 0 || yChannel < 0) {
        ShowNoCoordinateColumns();
        return false;
    }
    zr::model::ZrBase* page = GetOwner();
    const std::unique_ptr<ZrTransform> transform =
        MakeSurveyToMapTransform(db.GetProjParam(), page ? page->GetProj4String() : QString());
    const LinePathParam p = Param;
    const int lineCount = db.GetLineCount();

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create Lines..."));
    zr::model::ScopedGlobalProgress display(500);
    zr::model::StepGlobalProgress(0, lineCount);
    // The points of the selected lines are counted first to give the progress its total; each line
    // is later handed the number of points before it as its base.
    std::int64_t total = 0;
    for (int e = 0; e < lineCount; ++e)
        if (db.GetLineSelect(e))
            if (ZrLine* line = db.GetLine(e))
                if (const ZrChannel* cx = line->GetChannel(xChannel))
                    total += cx->GetChannelPointCount();
    PointProgress progress(total);

    LinePathBuild build;
    std::vector<double> xs;
    std::vector<double> ys;
    std::int64_t done = 0;
    for (int e = 0; e < lineCount; ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        if (!line || !ReadLineXY(*line, xChannel, yChannel, transform.get(), xs, ys))
            continue;
        if (!BuildOneLine(p, *line, e, xs, ys, progress, done, build))
            return false;
        done += static_cast<std::int64_t>(xs.size());
    }

    if (p.Resolution > 0.001) {
        const zr::model::MapDrawContext* ctx = page ? page->GetDrawContext() : nullptr;
        const double devicePerUnit = ctx ? ctx->GetDevicePerMapUnitX() : 0.0;
        // Resolution counts in tenths of a device unit and is brought to map units: 2 with 4
        // device units per map unit gives 2 * 0.1 / 4 = 0.05. Without a usable scale the paths
        // keep all their vertices.
        if (devicePerUnit > 0.0 && std::isfinite(devicePerUnit)) {
            zr::model::SetGlobalProgressTitle(QStringLiteral("Simplify Line..."));
            zr::model::StepGlobalProgress(0, lineCount);
            if (!SimplifyPaths(build, p.Resolution * 0.1 / devicePerUnit))
                return false;
        }
    }

    // Success: the new features replace the old ones in one step.
    PickedPath = nullptr;
    DatabaseName = db.GetDbName();
    ClearFeatures();
    // The curves enter an emptied group, so curve k matches entry k of the path lists assigned
    // below.
    AppendCurves(std::move(build.curves));
    for (auto& point : build.points)
        AddPoint(std::move(point));
    for (auto& label : build.labels)
        AddAnnote(std::move(label));
    PathLineIndices = std::move(build.lineIndices);
    PathStartPoints = std::move(build.startPoints);
    PathVertexSamples = std::move(build.samples);
    D2DBox extent;
    GetDataExtent(&extent);
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

std::int32_t CLinePathPlot::SampleOfVertex(int path, int vertex) const
{
    const D2CurveFeature* curve = GetCurve(path);
    const D2Polyline* part = curve ? curve->GetPart(0) : nullptr;
    if (!part || vertex < 0 || vertex >= part->GetCount())
        return -1;
    // The table counts only when it has one entry per vertex. Otherwise the sample is start plus
    // vertex number, so start 40 and vertex 3 give 43.
    if (size_t(path) < PathVertexSamples.size() && PathVertexSamples[size_t(path)].size() == size_t(part->GetCount()))
        return PathVertexSamples[size_t(path)][size_t(vertex)];
    // A start read from a file is outside input: the sum is checked, not trusted.
    if (size_t(path) < PathStartPoints.size()) {
        const std::int64_t sample = std::int64_t(PathStartPoints[size_t(path)]) + vertex;
        return sample >= 0 && sample <= std::numeric_limits<std::int32_t>::max() ? std::int32_t(sample) : -1;
    }
    return -1;
}

// distance is both limit and result: only a strictly nearer vertex counts, and it lowers the
// limit. When there is none the method returns -1 and leaves distance as it was; on a tie the
// earlier vertex wins.
int CLinePathPlot::NearestVertex(int path, double x, double y, double& distance) const
{
    const D2CurveFeature* curve = GetCurve(path);
    const D2Polyline* part = curve ? curve->GetPart(0) : nullptr;
    if (!part)
        return -1;
    int best = -1;
    for (int j = 0; j < part->GetCount(); ++j) {
        const D2DPoint* v = part->GetPoint(j);
        const double d = std::hypot(v->x - x, v->y - y);
        if (d < distance) {
            distance = d;
            best = j;
        }
    }
    return best;
}

D2DPoint CLinePathPlot::PickVertex(double x, double y, double tolerance)
{
    // Carried from path to path, so a later path answers only with a vertex nearer than the best
    // so far, and j >= 0 means a new best.
    double best = 999999999.9;
    int bestPath = -1;
    int bestVertex = -1;
    for (int i = 0; i < GetCurveCount(); ++i) {
        const D2DBox* box = GetCurve(i)->GetBoundRect();
        if (!box || box->xmin > x + tolerance || box->ymin > y + tolerance || box->xmax < x - tolerance ||
            box->ymax < y - tolerance)
            continue;
        const int j = NearestVertex(i, x, y, best);
        if (j >= 0) {
            bestPath = i;
            bestVertex = j;
        }
    }
    // When no path is hit, the earlier pick stays in place and (-1, -1) is returned.
    if (bestPath < 0)
        return D2DPoint(-1.0, -1.0);
    PickedPath = GetCurve(bestPath);
    PickedPathIndex = bestPath;
    PickedLineIndex = size_t(bestPath) < PathLineIndices.size() ? PathLineIndices[size_t(bestPath)] : -1;
    PickedPointIndex = SampleOfVertex(bestPath, bestVertex);
    return *PickedPath->GetVertex(0, bestVertex);
}

D2DPoint CLinePathPlot::TrackVertex(double x, double y)
{
    // The pointer is compared with the curve now at that index before it is used, so a pick that
    // no longer matches is answered with (-1, -1).
    if (!PickedPath || GetCurve(PickedPathIndex) != PickedPath)
        return D2DPoint(-1.0, -1.0);
    // The search starts afresh on each call but stays on the picked path, so only the point index
    // changes and the line index still holds.
    double best = 999999999.9;
    const int j = NearestVertex(PickedPathIndex, x, y, best);
    if (j < 0)
        return D2DPoint(-1.0, -1.0);
    PickedPointIndex = SampleOfVertex(PickedPathIndex, j);
    return *PickedPath->GetVertex(0, j);
}

} // namespace zr::items
