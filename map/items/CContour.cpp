/*
 * Builds, stores, moves and draws a layer of contour lines and filled bands. BuildContour loads
 * the grid, has the tracer fill a staging target, cuts labels into the staged lines and only then
 * swaps the result into the layer, so a failed or cancelled build keeps the old features.
 * LabelCurves holds copies of the lines without label cuts after a build, and ClipOutline the
 * polygon that drawing is clipped to. Both are archived and must follow when the layer is moved or
 * scaled. PrepareForDraw fills the outline from the owning page, and background renders rely on
 * that having happened.
 */
#include "map/items/CContour.h"

#include "map/items/ContourLabels.h"
#include "map/items/ContourTracer.h"
#include "map/items/GridMatrix.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/ArchiveBlocks.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/ZrTransform.h"
#include "platform/archive/CArchive.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zr::items {

using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::model::D2Polyline;
using zr::model::D2PolygonFeature;

namespace {

const char* const kContourArchiveName = "MapContour";

// A plain, case-sensitive substring test: "+proj=longlat +datum=WGS84" is geographic, "+proj=utm
// +zone=50" is not. An empty text gives false, so BuildContour does not set up a page transform
// for a grid without projection text.
bool ContourIsGeographicText(const QString& proj4)
{
    return proj4.contains(QLatin1String("+proj=longlat")) || proj4.contains(QLatin1String("+proj=latlong")) ||
           proj4.contains(QLatin1String("+proj=lonlat")) || proj4.contains(QLatin1String("+proj=latlon"));
}

std::unique_ptr<D2Polyline> ContourPolylineFrom(const std::vector<QPointF>& points)
{
    auto line = std::make_unique<D2Polyline>();
    std::vector<double> xy;
    xy.reserve(points.size() * 2);
    for (const QPointF& p : points) {
        xy.push_back(p.x());
        xy.push_back(p.y());
    }
    // AppendVertices takes x and y interleaved but counts points, not doubles: three points fill
    // six doubles and pass 3.
    line->AppendVertices(xy.data(), static_cast<int>(points.size()));
    return line;
}

// Collects what the tracer makes as map features, apart from the layer, so
// that the layer changes only once the whole build has succeeded.
class ContourBuildTarget final : public ContourLayerTarget {
public:
    ContourParams params;
    // Stays empty when vertices need no conversion; Reprojection then returns an empty function as
    // well.
    CContour::VertexTransform transform;
    std::vector<std::unique_ptr<D2CurveFeature>> curves;
    std::vector<std::unique_ptr<D2PolygonFeature>> polygons;

    const ContourParams& Params() const override { return params; }
    void AddCurve(ContourCurve curve) override
    {
        // Each traced line becomes a feature of its own with a single part, owned here until
        // BuildContour hands it to the layer.
        auto feature = std::make_unique<D2CurveFeature>();
        feature->value = curve.value;
        feature->color = static_cast<std::int32_t>(curve.lineColor);
        feature->lineWidth = curve.lineWidth;
        feature->lineType = curve.lineStyle;
        feature->AddPart(ContourPolylineFrom(curve.points));
        curves.push_back(std::move(feature));
    }
    void AddPolygon(ContourPolygon polygon) override
    {
        auto feature = std::make_unique<D2PolygonFeature>();
        feature->value = polygon.value;
        feature->fillColor = static_cast<std::int32_t>(polygon.fillColor);
        feature->lineColor = static_cast<std::int32_t>(polygon.outlineColor);
        feature->AddPart(ContourPolylineFrom(polygon.ring));
        polygons.push_back(std::move(feature));
    }
    std::function<void(double& x, double& y)> Reprojection() const override
    {
        if (!transform)
            return {};
        // A vertex that cannot be converted becomes infinite: the tracer
        // drops it and breaks the line there.
        return [t = transform](double& x, double& y) {
            if (!t(x, y))
                x = y = std::numeric_limits<double>::infinity();
        };
    }
    void Smooth(std::vector<QPointF>& points, int pointsPerSegment) const override
    {
        auto line = ContourPolylineFrom(points);
        // A line that cannot be splined keeps its traced vertices, because points is cleared only
        // after the interpolation has succeeded.
        if (!line->SplineInterpolate(pointsPerSegment))
            return;
        points.clear();
        points.reserve(static_cast<size_t>(line->GetCount()));
        for (int i = 0; i < line->GetCount(); ++i) {
            const D2DPoint* p = line->GetPoint(i);
            points.emplace_back(p->x, p->y);
        }
    }
};

// The new lines of a build as the labels' target, before they join the layer.
class ContourStagedLabels final : public ContourLabelTarget {
public:
    // Only references are kept, so both vectors must outlive this object. What the label code adds
    // lands directly in the staged result of BuildContour.
    ContourStagedLabels(std::vector<std::unique_ptr<D2CurveFeature>>& curves,
                        std::vector<std::unique_ptr<zr::model::D2AnnoteFeature>>& annotes)
        : m_curves(curves), m_annotes(annotes)
    {
    }
    int CurveCount() const override { return static_cast<int>(m_curves.size()); }
    // The pointer leads to the feature and not to the vector's slot, so it stays valid when
    // AddCurve makes the vector grow. The caller keeps index within 0 to CurveCount() - 1.
    D2CurveFeature* Curve(int index) const override { return m_curves[static_cast<size_t>(index)].get(); }
    void AddCurve(std::unique_ptr<D2CurveFeature> curve) override { m_curves.push_back(std::move(curve)); }
    int AnnoteCount() const override { return static_cast<int>(m_annotes.size()); }
    const zr::model::D2AnnoteFeature* Annote(int index) const override
    {
        return m_annotes[static_cast<size_t>(index)].get();
    }
    void AddAnnote(std::unique_ptr<zr::model::D2AnnoteFeature> annote) override
    {
        m_annotes.push_back(std::move(annote));
    }

private:
    std::vector<std::unique_ptr<D2CurveFeature>>& m_curves;
    std::vector<std::unique_ptr<zr::model::D2AnnoteFeature>>& m_annotes;
};

// Copies the layer's settings by value into the form the tracer takes. The band colours and bounds
// copied here are the ones the layer holds now; BuildContour overwrites them with the newly made
// ones before tracing.
ContourParams ContourParamsOf(const CContour& c)
{
    ContourParams p;
    p.levelMode = c.LevelMethod;
    p.baseLevel = c.MinimumLevel;
    p.interval = c.ContourInterval;
    p.majorSpacing = c.MajorContours;
    p.fill = c.Polygon;
    p.lineColorMode = c.ColorModeLine;
    p.smoothing = c.SmoothType;
    p.majorWidth = c.MajorLineWidth;
    p.majorStyle = c.MajorLineID;
    p.majorColor = static_cast<ColorRef>(c.MajorLineColor);
    p.minorWidth = c.MinorLineWidth;
    p.minorStyle = c.MinorLineID;
    p.minorColor = static_cast<ColorRef>(c.MinorLineColor);
    p.customLevels = c.LevelValues;
    p.customFillColors.assign(c.LevelFillColors.begin(), c.LevelFillColors.end());
    p.customLineColors.assign(c.LevelLineColors.begin(), c.LevelLineColors.end());
    p.customLineWidths = c.LevelLineWidths;
    p.customLineStyles = c.LevelLineStyles;
    p.gridProj4 = c.GridProj4;
    p.lineClassColors.assign(c.LineBandColors.begin(), c.LineBandColors.end());
    p.lineClassBounds = c.LineBandLevels;
    p.fillClassColors.assign(c.FillBandColors.begin(), c.FillBandColors.end());
    p.fillClassBounds = c.FillBandLevels;
    return p;
}

void ContourReadCurves(CArchive& ar, std::vector<D2CurveFeature>& out)
{
    // Every curve record is longer than its type code: the count is checked
    // against the bytes left, and curves are appended as they are read.
    const std::int32_t n = ar.ReadCount(CContour::kMaxLabelCurves, 4);
    for (std::int32_t i = 0; i < n; ++i) {
        D2CurveFeature curve;
        // The same fixed feature version is used when Serialize writes the curves; changing it on
        // one side alone would make the records unreadable.
        curve.SerializeVersion(ar, CContour::kLabelCurveFeatureVersion);
        out.push_back(std::move(curve));
    }
}

void ContourReadOutline(CArchive& ar, std::vector<D2DPoint>& out)
{
    // A point takes 16 bytes, so a count of 100 is accepted only with 1600 bytes left. The check
    // comes before the resize, so a damaged count cannot ask for a huge allocation.
    const std::int32_t n = ar.ReadCount(CContour::kMaxOutlinePoints, 2 * sizeof(double));
    out.resize(static_cast<size_t>(n));
    for (D2DPoint& p : out)
        ar >> p.x >> p.y;
}

// The lines draw antialiased: switching it on once for the whole layer keeps
// every line from switching it on and back off, which under a clip path makes
// the paint engine rasterise the clip again each time (a layer of 10^5 lines
// would spend nearly all its drawing time on that).
void ContourAntialiasBeforeClip(QPainter* dc)
{
    if (!dc->testRenderHint(QPainter::Antialiasing))
        dc->setRenderHint(QPainter::Antialiasing, true);
}

} // namespace

void ConvertContourOutlineToPage(zr::model::CBaseGroup& clone, const zr::model::MapDrawContext& ctx)
{
    // The clone must really be a CContour, since static_cast does not test it. Afterwards the
    // outline is in page coordinates, which is how DrawClipped reads it once the layer's
    // coordinate kind is page units.
    auto& contour = static_cast<CContour&>(clone);
    for (D2DPoint& p : contour.ClipOutline)
        p = ctx.MapToPage(p);
}

CContour::CContour()
{
    type = zr::model::kGroupTypeContour;
    editable = true;
    SetCoordKind(zr::model::kCoordData);
}

CContour::~CContour() = default;

// Copy takes over the base part; the layer's own fields follow one by one, so a field added to the
// class needs its own line here. The vertex transform is copied too, so that a copy builds with
// the same conversion.
CContour& CContour::operator=(const CContour& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    GridName = other.GridName;
    LevelMethod = other.LevelMethod;
    MinimumLevel = other.MinimumLevel;
    MaximumLevel = other.MaximumLevel;
    ContourInterval = other.ContourInterval;
    MajorContours = other.MajorContours;
    Polygon = other.Polygon;
    ColorModePolygon = other.ColorModePolygon;
    ColorModeLine = other.ColorModeLine;
    ClrTblName = other.ClrTblName;
    SmoothType = other.SmoothType;
    MajorLineWidth = other.MajorLineWidth;
    MajorLineID = other.MajorLineID;
    MajorLineColor = other.MajorLineColor;
    MajorLabel = other.MajorLabel;
    MinorLineWidth = other.MinorLineWidth;
    MinorLineID = other.MinorLineID;
    MinorLineColor = other.MinorLineColor;
    MinorLabel = other.MinorLabel;
    LabelSize = other.LabelSize;
    LabelFont = other.LabelFont;
    LabelColor = other.LabelColor;
    LabelBold = other.LabelBold;
    LabelDecimal = other.LabelDecimal;
    LabelType = other.LabelType;
    LevelValues = other.LevelValues;
    LevelFillColors = other.LevelFillColors;
    LevelLineColors = other.LevelLineColors;
    LevelLineWidths = other.LevelLineWidths;
    LevelLineStyles = other.LevelLineStyles;
    LevelLabels = other.LevelLabels;
    GridProj4 = other.GridProj4;
    LineBandColors = other.LineBandColors;
    LineBandLevels = other.LineBandLevels;
    FillBandColors = other.FillBandColors;
    FillBandLevels = other.FillBandLevels;
    LabelCurves = other.LabelCurves;
    ClipOutline = other.ClipOutline;
    m_transform = other.m_transform;
    return *this;
}

void CContour::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("MapContour_2.0.0");
        // Of the layer's own fields only the label curves and the clip outline are stored, each
        // behind its count. The contour settings are not part of the record.
        ar << static_cast<std::int32_t>(LabelCurves.size());
        // ContourReadCurves reads the records back to back, so the blocks must join into one plain
        // sequence. The callback has to write to the part it is given and not to ar.
        zr::model::WriteRecordsInBlocks(ar, LabelCurves.size(), [this](CArchive& part, std::size_t i) {
            LabelCurves[i].SerializeVersion(part, kLabelCurveFeatureVersion);
        });
        ar << static_cast<std::int32_t>(ClipOutline.size());
        for (const D2DPoint& p : ClipOutline)
            ar << p.x << p.y;
        return;
    }

    const int version = ar.ReadVersionTag(QLatin1String(kContourArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    std::vector<D2CurveFeature> curves;
    std::vector<D2DPoint> outline;
    // The current layout starts directly with the curves; older ones have a grid name and a
    // fixed-size block of settings in front.
    if (version == kArchiveVersion) {
        ContourReadCurves(ar, curves);
        ContourReadOutline(ar, outline);
    } else {
        // The old settings are not used any more: read past them.
        QString oldGridName;
        ar >> oldGridName;
        const qint64 left = ar.BytesLeft();
        // The length is tested only when BytesLeft gives a number that is not negative. Throwing
        // here, like any throw while reading, happens before the curves or the outline of the
        // layer are touched.
        if (left >= 0 && left < kLegacySettingsBytes)
            throw CArchiveException(CArchiveException::endOfFile,
                                    QStringLiteral("the old contour settings are cut short"));
        char skipped[kLegacySettingsBytes];
        ar.Read(skipped, kLegacySettingsBytes);
        // Records of the first version hold no curves, and those before kVersionOutline no
        // outline. The local lists then simply stay empty.
        if (version > kVersionFirst)
            ContourReadCurves(ar, curves);
        if (version >= kVersionOutline)
            ContourReadOutline(ar, outline);
    }
    // Everything is read: only now does the layer change.
    for (D2CurveFeature& curve : curves)
        LabelCurves.push_back(std::move(curve));
    // An old record without an outline leaves ClipOutline empty, and PrepareForDraw can then take
    // it from the page.
    ClipOutline = std::move(outline);
}

double CContour::LevelCount(double zMin, double zMax) const
{
    // Custom levels are counted as listed, whatever the range of the grid values is.
    if (LevelMethod == 2)
        return static_cast<double>(LevelValues.size());
    // Written as a negation so that a NaN limit ends here as well as a reversed range.
    if (!(zMax >= zMin))
        return 0.0;
    const double inf = std::numeric_limits<double>::infinity();
    if (LevelMethod == 1) {
        // Levels 1, b, b², ... up to the largest value.
        if (!(std::isfinite(ContourInterval) && ContourInterval > 1.0))
            return inf;
        if (!(zMax > 1.0))
            return 0.0;
        // With base 10 and a largest value of 500 the logarithms give 2.69, so the count is 2 + 1
        // = 3, for the levels 1, 10 and 100.
        const double count = std::floor(std::log(zMax) / std::log(ContourInterval)) + 1.0;
        return std::isfinite(count) ? count : inf;
    }
    if (!(std::isfinite(ContourInterval) && ContourInterval > 0.0 && std::isfinite(MinimumLevel)))
        return inf;
    // lo and hi are the numbers of the first and last level inside the range. With base level 0,
    // interval 10 and values from 12 to 47, lo is 2 and hi is 4, which makes three levels: 20, 30
    // and 40.
    const double lo = std::ceil((zMin - MinimumLevel) / ContourInterval);
    const double hi = std::floor((zMax - MinimumLevel) / ContourInterval);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return inf;
    // When no level falls inside the range, hi is lo - 1 and the count is 0: values from 12 to 17
    // at interval 10 give lo 2 and hi 1.
    return std::max(0.0, hi - lo + 1.0);
}

bool CContour::BuildContour()
{
    // Cleared at the start and set only when the level check refuses, so that a refusal can be
    // told from a grid that did not load or a cancelled build.
    m_declined = false;
    GridMatrix grid;
    if (grid.LoadGridFile(GridName, 0) != 1 || grid.IsEmpty()) {
        EndProgress();
        return false;
    }
    // The check runs before any band is made or line traced, because the cost grows with the
    // number of levels. It may receive infinity when the interval cannot give a finite count.
    if (m_levelCheck) {
        EndProgress();
        if (!m_levelCheck(LevelCount(grid.ZMinimum(), grid.ZMaximum()))) {
            m_declined = true;
            return false;
        }
    }

    // Colour bands, into copies: the layer changes only on success.
    std::vector<std::int32_t> lineColors = LineBandColors;
    std::vector<double> lineLevels = LineBandLevels;
    std::vector<std::int32_t> fillColors = FillBandColors;
    std::vector<double> fillLevels = FillBandLevels;
    // Custom levels carry their own colours, so with LevelMethod 2 the copies pass through
    // unchanged.
    if (LevelMethod == 0 || LevelMethod == 1) {
        const auto makeBands = [&](int mode, std::vector<std::int32_t>& colours, std::vector<double>& levels) {
            std::vector<ColorRef> made;
            levels.clear();
            grid.MakeColorLevels(mode, ClrTblName, made, levels);
            colours.assign(made.begin(), made.end());
        };
        if (ColorModeLine == 2)
            makeBands(0, lineColors, lineLevels);
        else if (ColorModeLine == 3)
            makeBands(1, lineColors, lineLevels);
        if (Polygon) {
            // Line modes 2 and 3 make the same bands as fill modes 0 and 1. When both ask for the
            // same kind, for example line mode 3 with fill mode 1, the fill reuses the line's
            // bands instead of computing them again.
            if ((ColorModePolygon == 0 && ColorModeLine == 2) || (ColorModePolygon == 1 && ColorModeLine == 3)) {
                fillColors = lineColors;
                fillLevels = lineLevels;
            } else if (ColorModePolygon == 0 || ColorModePolygon == 1) {
                makeBands(ColorModePolygon, fillColors, fillLevels);
            }
        }
    }

    ContourBuildTarget target;
    target.params = ContourParamsOf(*this);
    // ContourParamsOf read the bands of the layer, which are still the old ones; the staged bands
    // must replace them before the tracer runs.
    target.params.lineClassColors.assign(lineColors.begin(), lineColors.end());
    target.params.lineClassBounds = lineLevels;
    target.params.fillClassColors.assign(fillColors.begin(), fillColors.end());
    target.params.fillClassBounds = fillLevels;

    // A geographic grid on a projected page: vertices go through the page's
    // system.
    std::shared_ptr<ZrTransform> pageTransform;
    // A transform set on the layer takes precedence over the one derived from the page.
    if (m_transform) {
        target.transform = m_transform;
    } else if (ContourIsGeographicText(GridProj4) && GetOwner()) {
        const QString pageProj4 = GetOwner()->GetProj4String();
        if (!pageProj4.isEmpty() && !ContourIsGeographicText(pageProj4)) {
            // Shared ownership lets the lambda be copied into a std::function and keeps the
            // transform alive for as long as a copy exists. If SetProjSingle fails, no transform
            // is set and the vertices stay as they are in the grid.
            pageTransform = std::make_shared<ZrTransform>();
            if (pageTransform->SetProjSingle(pageProj4, 1))
                target.transform = [pageTransform](double& x, double& y) { return pageTransform->ExecTransform(x, y); };
        }
    }

    if (!TraceContours(grid, target))
        return false;

    // The lines as traced (to take labels off again), then the labels, cut
    // into the new lines before they join the layer: a cancel here leaves
    // the layer as it was.
    std::vector<D2CurveFeature> traced;
    traced.reserve(target.curves.size());
    for (const auto& curve : target.curves)
        traced.push_back(*curve);
    std::vector<std::unique_ptr<zr::model::D2AnnoteFeature>> labels;
    // Placing labels needs the page's scale, so a layer without an owner gets its lines uncut even
    // when labels are wanted.
    if (WantsLabels() && GetOwner()) {
        ContourStagedLabels staged(target.curves, labels);
        if (!PlaceContourLabels(*this, staged, GetOwner()->GetScaleX()))
            return false;
    }

    // Success: the new features replace the old ones in one step.
    LineBandColors = std::move(lineColors);
    LineBandLevels = std::move(lineLevels);
    FillBandColors = std::move(fillColors);
    FillBandLevels = std::move(fillLevels);
    // Nothing is cleared until tracing and labelling have both succeeded, since the old features
    // could not be brought back after this.
    ClearFeatures();
    for (auto& polygon : target.polygons)
        AddPolygon(std::move(polygon));
    for (auto& curve : target.curves)
        AddCurve(std::move(curve));
    for (auto& label : labels)
        AddAnnote(std::move(label));
    // The copies were taken before the labels were placed, so these lines have no gaps, unlike the
    // curves just added.
    LabelCurves = std::move(traced);
    D2DBox extent;
    GetDataExtent(&extent);
    return true;
}

bool CContour::WantsLabels() const
{
    // Custom levels each have a label flag of their own, and one set flag is enough; the major and
    // minor flags count only in the other modes.
    if (LevelMethod == 2)
        return std::find(LevelLabels.begin(), LevelLabels.end(), true) != LevelLabels.end();
    return MajorLabel || MinorLabel;
}

// Replaces the saved lines with value copies of the layer's present curves, including any label
// cuts they already have.
void CContour::SaveLabelCurves()
{
    LabelCurves.clear();
    LabelCurves.reserve(static_cast<size_t>(GetCurveCount()));
    for (int i = 0; i < GetCurveCount(); ++i)
        LabelCurves.push_back(*GetCurve(i));
}

// Moves the geometry kept beside the features; without it the saved lines and the clip polygon
// would stay behind when the layer moves.
void CContour::OffsetOwnGeometry(double dx, double dy)
{
    for (zr::model::D2CurveFeature& curve : LabelCurves)
        curve.Offset(dx, dy);
    for (D2DPoint& p : ClipOutline) {
        p.x += dx;
        p.y += dy;
    }
}

void CContour::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    const auto move = [&](D2DPoint& p) {
        // Scales about (x0, y0) and puts that point at (x1, y1): with x0 = 10, sx = 2 and x1 =
        // 100, an x of 30 becomes 20 * 2 + 100 = 140.
        p.x = (p.x - x0) * sx + x1;
        p.y = (p.y - y0) * sy + y1;
    };
    // As the layer's own curves are scaled: vertices mapped, widths by sy.
    for (zr::model::D2CurveFeature& curve : LabelCurves) {
        curve.lineWidth *= sy;
        for (int part = 0; part < curve.GetPartCount(); ++part) {
            zr::model::D2Polyline* line = curve.GetPart(part);
            if (!line)
                continue;
            for (int i = 0; i < line->GetCount(); ++i)
                if (D2DPoint* v = line->GetPoint(i))
                    move(*v);
            // The vertices were changed through raw pointers, which the polyline does not notice
            // by itself. It has to be marked before the curve's bounds are asked for below.
            line->MarkDirty();
        }
        curve.GetBoundRect();
    }
    for (D2DPoint& p : ClipOutline)
        move(p);
}

void CContour::PrepareForDraw()
{
    // An outline of three or more points is kept, so repeated calls do nothing and an outline
    // loaded from the archive wins over the page's. Layers in other coordinates than data are left
    // alone because the page's outline is in data coordinates.
    if (GetCoordKind() != zr::model::kCoordData || ClipOutline.size() >= 3 || !GetOwner())
        return;
    zr::model::ZrBase* page = GetOwner();
    page->BuildDataOutline();
    const std::vector<D2DPoint>& frame = page->GetDataOutline();
    // The page's points are copied, so later changes to its outline do not reach this layer.
    ClipOutline.insert(ClipOutline.end(), frame.begin(), frame.end());
}

bool CContour::DrawClipped(QPainter* dc, zr::model::MapDrawContext* ctx)
{
    if (!dc || !ctx)
        return true;
    const D2DBox extent = DrawnPageExtent(ctx);
    D2DBox visible = ctx->GetVisiblePageRect();
    visible.Intersect(extent);
    // A layer outside the visible part of the page is skipped before any clip path is built, and
    // this counts as success.
    if (visible.IsEmpty())
        return true;

    const bool pageUnits = GetCoordKind() == zr::model::kCoordPageUnits;
    // A mask takes the place of the outline: this branch returns without looking at ClipOutline.
    if (zr::model::MaskPolygons* mask = GetMask()) {
        QPainterPath region;
        // Starts from a square so large that it covers any drawing, which the mask then cuts down
        // to the region to draw.
        region.addRect(QRectF(-1e9, -1e9, 2e9, 2e9));
        mask->ApplyToRegion(ctx, region);
        dc->save();
        ContourAntialiasBeforeClip(dc);
        // An existing clip is narrowed and not replaced, so the layer cannot draw outside the area
        // the caller has set.
        dc->setClipPath(region, dc->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        DrawGdiPlus(dc, ctx, GetOpacity());
        dc->restore();
        return true;
    }
    if (GetCoordKind() == zr::model::kCoordData || ClipOutline.size() >= 3) {
        // A background render draws a page prepared beforehand and must not
        // write the outline while the user interface may read it.
        if (!zr::model::DrawsInBackground(ctx))
            PrepareForDraw();
        // A polygon needs three points. In a background render whose page was not prepared the
        // outline may still be short, and the layer is then drawn below without this clip.
        if (ClipOutline.size() >= 3) {
            QPolygonF polygon;
            polygon.reserve(static_cast<qsizetype>(ClipOutline.size()));
            // Page-unit layers hold an outline already converted to page coordinates; sending it
            // through MapToDevice would apply the map conversion twice.
            for (const D2DPoint& p : ClipOutline)
                polygon.append(QPointF(pageUnits ? ctx->PageToDevice(p) : ctx->MapToDevice(p)));
            QPainterPath path;
            path.addPolygon(polygon);
            path.closeSubpath();
            dc->save();
            ContourAntialiasBeforeClip(dc);
            dc->setClipPath(path, dc->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            const bool result = DrawGdiPlus(dc, ctx, GetOpacity());
            dc->restore();
            return result;
        }
    }
    // No outline applies here, so only the caller's clip limits the drawing; save and restore keep
    // changes to the painter's state from leaking out.
    dc->save();
    const bool result = DrawGdiPlus(dc, ctx, GetOpacity());
    dc->restore();
    return result;
}

} // namespace zr::items
