/*
 * Builds, stores, draws and moves a coloured grid image of the vertical plane under a survey line.
 * A database build collects values into SectionGridData, grids them to a file and hands over to
 * the page half, which loads that file as the image; an existing grid file joins at the loading
 * step. The plot rectangle must be set and the image loaded before the data range and scales are
 * derived, since title, legend, axes and clip outline are placed from these. Moving or scaling the
 * layer changes frame, layout rectangle and outline together, because they share page coordinates.
 */
#include "section/layers/CSectionGrid.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "libs/gridding/Gridder.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/AxisTicks.h"
#include "section/layers/SectionGridBuild.h"
#include "section/layers/SectionGridCompanions.h"
#include "section/layers/SectionLayerSupport.h"
#include "section/layers/SectionLineGeometry.h"

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace {

// Used for reading; Serialize spells the same name out in the tag it writes, so the two must be
// changed together.
const char* const kArchiveName = "SectionGrid";
// Marks a missing limit: positive in MaxVal, negative in MinVal. PlaceSectionGrid also takes the
// negative value as base level when the data holds no levels.
constexpr double kNoRange = 3.4e38;

// The fields the record stores, read apart and taken over only when the
// whole record was read.
struct Stored {
    // Serialize fills this struct by position, so the order of members here must match its
    // initializer list. Swapping two neighbours of one type, such as XCellSize and YCellSize,
    // would still compile and exchange their values.
    QString DatabasePath, DepthArrayName, ColorArrayName;
    std::int32_t Line, XChannel, YChannel;
    double YConstant;
    std::int32_t Offset, Rendering, Methods, Legend;
    double XCellSize, YCellSize, MaxVal, MinVal;
    D2DBox LayoutRect;
    std::int32_t XLog;
    double XLogBase;
    std::int32_t YLog;
    double YLogBase;
    std::int32_t XAxisSet, YAxisType;
    std::vector<std::int32_t> DepthChannels, ColorChannels;
    double XRad, YRad, KeptDouble;
    std::int32_t KeptInt;
    SectionFrame Frame;
    std::vector<std::int32_t> LegendColors;
    std::vector<double> LegendValues;
    QString MapName;
    std::int32_t ShowPointPosition;
    PointPositionParam PointParam;
    SectionLineGeometry Geometry;
};

// The language is read when the message is made, so a text already kept in m_buildMessage does not
// follow a later language change.
QString NotFound(const QString& path)
{
    return zr::IsEnglish() ? QStringLiteral("%1 file not found").arg(path)
                           : QStringLiteral("找不到文件 %1").arg(path);
}

} // namespace

CSectionGrid::CSectionGrid()
{
    type = zr::model::kGroupTypeSectionGrid;
    editable = true;
    // GetMapExtent works out the extent from features and image for this kind alone; with another
    // kind it returns the stored box as it is.
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionGrid::~CSectionGrid() = default;

// Copies field by field, so a new member has to be added here by hand or the target keeps its old
// value. FirstBuild and GridParam are copied too, although the archive record leaves them out.
CSectionGrid& CSectionGrid::operator=(const CSectionGrid& other)
{
    if (&other == this)
        return *this;
    ZrGrid::operator=(other);
    FirstBuild = other.FirstBuild;
    MapName = other.MapName;
    DatabasePath = other.DatabasePath;
    DepthArrayName = other.DepthArrayName;
    ColorArrayName = other.ColorArrayName;
    Line = other.Line;
    XChannel = other.XChannel;
    YChannel = other.YChannel;
    YConstant = other.YConstant;
    Offset = other.Offset;
    Rendering = other.Rendering;
    Methods = other.Methods;
    Legend = other.Legend;
    XLog = other.XLog;
    XLogBase = other.XLogBase;
    YLog = other.YLog;
    YLogBase = other.YLogBase;
    XAxisSet = other.XAxisSet;
    YAxisType = other.YAxisType;
    XCellSize = other.XCellSize;
    YCellSize = other.YCellSize;
    MaxVal = other.MaxVal;
    MinVal = other.MinVal;
    LayoutRect = other.LayoutRect;
    DepthChannels = other.DepthChannels;
    ColorChannels = other.ColorChannels;
    GridParam = other.GridParam;
    XRad = other.XRad;
    YRad = other.YRad;
    KeptDouble = other.KeptDouble;
    KeptInt = other.KeptInt;
    ShowPointPosition = other.ShowPointPosition;
    PointParam = other.PointParam;
    LegendColors = other.LegendColors;
    LegendValues = other.LegendValues;
    Frame = other.Frame;
    Geometry = other.Geometry;
    return *this;
}

// ---- archive ----------------------------------------------------------------

void CSectionGrid::Serialize(CArchive& ar)
{
    // The base part stands before this class's version tag in the record, so it comes first both
    // when writing and when reading.
    ZrGrid::Serialize(ar);
    if (ar.IsStoring()) {
        // The digits must agree with kArchiveVersion: 1.3.0 corresponds to 10300. A new stored
        // part needs a higher number in both places and a version test in the reading half.
        ar << QStringLiteral("SectionGrid_1.3.0");
        ar << DatabasePath << DepthArrayName << ColorArrayName;
        ar << Line << XChannel << YChannel << YConstant;
        ar << Offset << Rendering << Methods << Legend;
        ar << XCellSize << YCellSize << MaxVal << MinVal;
        WriteSectionRect(ar, LayoutRect);
        // The two zeros fill the places that the reader takes into its reserved variable after
        // each logarithm base. Dropping one would shift every later field of the record.
        ar << XLog << XLogBase << std::int32_t(0) << YLog << YLogBase << std::int32_t(0) << XAxisSet << YAxisType;
        WriteSectionInts(ar, DepthChannels);
        WriteSectionInts(ar, ColorChannels);
        ar << XRad << YRad << KeptDouble << KeptInt;
        WriteSectionFrame(ar, Frame);
        WriteSectionInts(ar, LegendColors);
        // The count goes first and the values follow, the layout ReadSectionDoubles expects on the
        // way back.
        ar << std::int32_t(LegendValues.size());
        for (double v : LegendValues)
            ar << v;
        ar << MapName << ShowPointPosition;
        PointParam.WriteStored(ar);
        WriteSectionLineGeometry(ar, Geometry);
        return;
    }

    const int version = ar.ReadVersionTag(QLatin1String(kArchiveName), kArchiveVersion, Qt::CaseInsensitive);

    // Starts from the layer's present values, so a part missing from an older record keeps what
    // the layer had. Reading into this copy also means that an exception halfway leaves the fields
    // of this class untouched.
    Stored s{DatabasePath, DepthArrayName, ColorArrayName, Line, XChannel, YChannel, YConstant, Offset, Rendering,
             Methods, Legend, XCellSize, YCellSize, MaxVal, MinVal, LayoutRect, XLog, XLogBase, YLog, YLogBase,
             XAxisSet, YAxisType, DepthChannels, ColorChannels, XRad, YRad, KeptDouble, KeptInt, Frame,
             LegendColors, LegendValues, MapName, ShowPointPosition, PointParam, Geometry};
    ar >> s.DatabasePath >> s.DepthArrayName >> s.ColorArrayName;
    ar >> s.Line >> s.XChannel;
    // Added in 1.1.5 but stored near the front. The tests follow the order of the record, not the
    // order of the versions, and must not be sorted by version.
    if (version >= kVersionYChannel)
        ar >> s.YChannel >> s.YConstant;
    ar >> s.Offset >> s.Rendering >> s.Methods >> s.Legend;
    ar >> s.XCellSize >> s.YCellSize >> s.MaxVal >> s.MinVal;
    ReadSectionRect(ar, s.LayoutRect);
    // The later axis settings sit inside this block: a 1.1.2 record has the logarithm fields
    // alone, 1.1.3 adds XAxisSet and 1.1.4 adds YAxisType.
    if (version >= kVersionLog) {
        std::int32_t reserved = 0;
        ar >> s.XLog >> s.XLogBase >> reserved >> s.YLog >> s.YLogBase >> reserved;
        if (version >= kVersionXAxisSet)
            ar >> s.XAxisSet;
        if (version >= kVersionYAxisType)
            ar >> s.YAxisType;
    }
    ReadSectionInts(ar, s.DepthChannels, kMaxListCount);
    ReadSectionInts(ar, s.ColorChannels, kMaxListCount);
    if (version >= kVersionRadii)
        ar >> s.XRad >> s.YRad >> s.KeptDouble >> s.KeptInt;
    // The horizontal interval (1.1.1) is stored before the legend (1.1.0).
    ReadSectionFrame(ar, s.Frame, version >= kVersionHorizontalRange);
    if (version < kVersionHorizontalRange) {
        // Not stored yet: the builders set it to the data range.
        s.Frame.HorzStart = s.Frame.DataXMin;
        s.Frame.HorzEnd = s.Frame.DataXMax;
        s.Frame.HorzFactor = s.Frame.ScaleX;
    }
    if (version >= kVersionLegend) {
        ReadSectionInts(ar, s.LegendColors, kMaxListCount);
        // Read with a count of its own, because a database build leaves one more value than there
        // are colours.
        ReadSectionDoubles(ar, s.LegendValues, kMaxListCount);
    }
    if (version >= kVersionTitle) {
        ar >> s.MapName >> s.ShowPointPosition;
        // The relief channel is not stored: the reading object's stays.
        s.PointParam.ReadStored(ar);
    }
    if (version >= kVersionStations)
        ReadSectionLineGeometry(ar, s.Geometry);

    // Past this point nothing reads from the archive, so a damaged record can no longer interrupt
    // the takeover and leave old and new fields mixed.
    DatabasePath = std::move(s.DatabasePath);
    DepthArrayName = std::move(s.DepthArrayName);
    ColorArrayName = std::move(s.ColorArrayName);
    Line = s.Line;
    XChannel = s.XChannel;
    YChannel = s.YChannel;
    YConstant = s.YConstant;
    Offset = s.Offset;
    Rendering = s.Rendering;
    Methods = s.Methods;
    Legend = s.Legend;
    XCellSize = s.XCellSize;
    YCellSize = s.YCellSize;
    MaxVal = s.MaxVal;
    MinVal = s.MinVal;
    LayoutRect = s.LayoutRect;
    XLog = s.XLog;
    XLogBase = s.XLogBase;
    YLog = s.YLog;
    YLogBase = s.YLogBase;
    XAxisSet = s.XAxisSet;
    YAxisType = s.YAxisType;
    DepthChannels = std::move(s.DepthChannels);
    ColorChannels = std::move(s.ColorChannels);
    XRad = s.XRad;
    YRad = s.YRad;
    KeptDouble = s.KeptDouble;
    KeptInt = s.KeptInt;
    Frame = s.Frame;
    LegendColors = std::move(s.LegendColors);
    LegendValues = std::move(s.LegendValues);
    MapName = std::move(s.MapName);
    ShowPointPosition = s.ShowPointPosition;
    PointParam = std::move(s.PointParam);
    Geometry = std::move(s.Geometry);
}

// ---- drawing and extent -------------------------------------------------------

bool CSectionGrid::DrawGdiPlus(QPainter* g, zr::model::MapDrawContext* ctx, int alpha)
{
    // Without a painter the image is skipped but the base is still called. Save and restore keep
    // the clip set for the image from cutting off the features drawn after it.
    if (g) {
        g->save();
        DrawImageInOutline(g, ctx);
        g->restore();
    }
    return CBaseGroup::DrawGdiPlus(g, ctx, alpha);
}

D2DBox* CSectionGrid::GetMapExtent()
{
    // The result points at the member pageExtent, not at a copy, so a later call can change the
    // box a caller still holds.
    if (GetCoordKind() != zr::model::kCoordPageUnits)
        return &pageExtent;
    D2DBox box;
    // Without features the base would answer the owner's page rectangle.
    if (GetPointCount() + GetCurveCount() + GetPolygonCount() + GetAnnoteCount() > 0)
        if (const D2DBox* features = CBaseGroup::GetMapExtent())
            box = *features;
    // The whole image rectangle counts, even the part outside the plot after SetHorizontalRange
    // has stretched it, and it counts when the layer has no features at all.
    box.Union(m_dataExtent);
    zr::model::StoreBoxIfChanged(pageExtent, box);
    return &pageExtent;
}

// ---- frame operations ---------------------------------------------------------

void CSectionGrid::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    // The qualified name is needed: inside the class, plain ScaleFrame would find this method and
    // not the free function that works on a SectionFrame.
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
    ScaleFrameRect(LayoutRect, sx, sy, cx, cy, nx, ny);
    // The point (cx, cy) lands on (nx, ny) and distances from it are multiplied. With cx = nx = 10
    // and sx = 2, a vertex at x = 12 goes to 14.
    for (D2DPoint& p : Outline()) {
        p.x = (p.x - cx) * sx + nx;
        p.y = (p.y - cy) * sy + ny;
    }
}

void CSectionGrid::OffsetFrame(double dx, double dy)
{
    zr::section::OffsetFrame(Frame, dx, dy);
    // The layout rectangle has to move as well, because the next build places the plot from it and
    // would otherwise put the chart back at the old spot.
    OffsetFrameRect(LayoutRect, dx, dy);
    for (D2DPoint& p : Outline()) {
        p.x += dx;
        p.y += dy;
    }
}

void CSectionGrid::OffsetOwnGeometry(double dx, double dy) { OffsetFrame(dx, dy); }

// The argument pairs map straight across: (x0, y0) is the point scaled about and (x1, y1) is where
// that point ends up.
void CSectionGrid::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    ScaleFrame(sx, sy, x0, y0, x1, y1);
}

// Note the argument order: the end of the interval comes before its start, here and in the call
// below.
void CSectionGrid::SetHorizontalRange(double end, double start)
{
    HorizontalRemap remap;
    if (!SetFrameHorizontalRange(Frame, end, start, remap))
        return;
    // Title, frame and outline stay where they are; only the image moves.
    if (!m_dataExtent.IsEmpty()) {
        // Only the horizontal edges are remapped. Showing 50 to 100 of a section that spans 0 to
        // 100 makes the image twice as wide as the plot, with its left half lying outside.
        m_dataExtent.xmin = remap.Map(m_dataExtent.xmin);
        m_dataExtent.xmax = remap.Map(m_dataExtent.xmax);
    }
}

bool CSectionGrid::PtInFrame(double x, double y) const { return zr::section::PtInFrame(Frame, x, y); }

D2DPoint CSectionGrid::SectionToPage(double d, double v) const { return zr::section::SectionToPage(Frame, d, v); }

D2DPoint CSectionGrid::PageToSection(double px, double py) const
{
    return zr::section::PageToSection(Frame, px, py);
}

// Needs Geometry besides the frame. It comes from a database build or from a record of 1.3.0 or
// later; CreateFromGridFile does not set it.
void CSectionGrid::WorldToPage(double x, double y, double v, double& px, double& py) const
{
    zr::section::WorldToPage(Frame, Geometry, x, y, v, px, py);
}

void CSectionGrid::PageToWorld(double px, double py, double& x, double& y, double& v) const
{
    zr::section::PageToWorld(Frame, Geometry, px, py, x, y, v);
}

// ---- builders -------------------------------------------------------------------

bool CSectionGrid::LoadImageFile(const QString& path)
{
    m_buildMessage.clear();
    ClearFeatures();
    if (!QFileInfo::exists(path)) {
        m_buildMessage = NotFound(path);
        return false;
    }
    // Loaded into a separate object first, so when loading fails the layer still has its earlier
    // image and grid path. Both are replaced together below.
    auto image = std::make_unique<CmImage>();
    if (!image->LoadImageA(path, {}, QString())) {
        m_buildMessage = image->GetLastError();
        return false;
    }
    SetGridPath(path);
    SetImage(std::move(image));
    // The raster is stretched over the plot rectangle whatever its own size. The data range and
    // scales of the frame stay, so section coordinates map to the page as before.
    SetDataExtent(Frame.PlotRect);
    return true;
}

// Sets the plot rectangle as fractions of the layout, then loads the image. A layout 20 wide and
// 10 high from the origin gives x from 1 to 18 and y from 0.5 to 9.5, or from 1 with the point
// strip, which needs the room above the plot.
bool CSectionGrid::LoadGridImage(const QString& path, bool withStrip)
{
    const D2DBox& L = LayoutRect;
    const double W = L.xmax - L.xmin, H = L.ymax - L.ymin;
    // A reference into the frame, so the new rectangle is in place even if the file is then
    // missing or cannot be loaded.
    D2DBox& R = Frame.PlotRect;
    R.xmin = L.xmin + 0.05 * W;
    R.xmax = L.xmin + 0.9 * W;
    R.ymin = L.ymin + (withStrip ? 0.1 : 0.05) * H;
    R.ymax = L.ymin + 0.95 * H;
    auto image = std::make_unique<CmImage>();
    image->SetColorTemplatePath(GetColorTemplatePath());
    // Code 1 is translated to the image's own constant; other codes are passed on unchanged.
    image->m_nTransform = Rendering == 1 ? CmImage::kTransformEqualize : Rendering;
    if (!QFileInfo::exists(path)) {
        m_buildMessage = NotFound(path);
        return false;
    }
    if (!image->LoadImageA(path, {}, QString())) {
        m_buildMessage = image->GetLastError();
        return false;
    }
    SetImage(std::move(image));
    ClearFeatures();
    return true;
}

// Requires a loaded image and a plot rectangle already set. A grid starting at 0 with 40 columns
// of width 5 ends at 200; on a plot 17 wide, ScaleX becomes 0.085, provided the tick calculation
// leaves the range alone.
void CSectionGrid::SetFrameFromImage(double& xStep, double& yStep)
{
    const CGrdData& grid = GetImage()->GetGrdData();
    double x0 = grid.GetXllCorner();
    double x1 = x0 + grid.GetXCellSize() * GetImage()->GetRealWidth();
    double y0 = grid.GetYllCorner();
    double y1 = y0 + grid.GetYCellSize() * GetImage()->GetRealHeight();
    // Either call may swap or widen its pair, so no scale below divides by 0.
    CalcAxisTickStep(x1, x0, xStep);
    CalcAxisTickStep(y1, y0, yStep);
    const D2DBox& R = Frame.PlotRect;
    // The shown interval starts out as the full data range, so every build drops a horizontal
    // range chosen earlier.
    Frame.DataXMin = Frame.HorzStart = x0;
    Frame.DataXMax = Frame.HorzEnd = x1;
    Frame.ScaleX = Frame.HorzFactor = (R.xmax - R.xmin) / (x1 - x0);
    Frame.DataYMin = y0;
    Frame.DataYMax = y1;
    Frame.ScaleY = (R.ymax - R.ymin) / (y1 - y0);
    SetDataExtent(R);
}

void CSectionGrid::FillLegendEntries(bool appendMaximum)
{
    LegendColors.clear();
    LegendValues.clear();
    const CmImage* image = GetImage();
    const unsigned char* rgb = image->GetClrTmpl();
    const int count = image->GetColorCount();
    // Without a colour table the loop body does not run and no colour is added; the maximum may
    // still be appended below.
    for (int i = 0; i < count && rgb; ++i) {
        // Packs a COLORREF with red in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
        LegendColors.push_back(std::int32_t(rgb[3 * i]) | (std::int32_t(rgb[3 * i + 1]) << 8) |
                               (std::int32_t(rgb[3 * i + 2]) << 16));
        double lower = 0.0, upper = 0.0;
        image->GetGrdRangeForClrIndex(i, lower, upper);
        LegendValues.push_back(lower);
    }
    // Each value is the lower bound of its colour, so the last colour needs the maximum to close
    // its band: 20 colours then go with 21 values. Code that walks both lists must not assume
    // equal lengths.
    if (appendMaximum)
        LegendValues.push_back(image->GetGrdData().GetMaxData());
}

bool CSectionGrid::CreateFromDatabase(ZrDataBase* db)
{
    m_buildMessage.clear();
    if (!db)
        return false;
    // Collecting and gridding are given this request and the data object, not the layer itself.
    const SectionGridRequest request = SectionGridRequest::FromLayer(*this);
    SectionGridData data;
    const SectionGridStatus collected = CollectSectionGrid(db, request, data, [](int done, int all) {
        return zr::model::StepGlobalProgress(done, all);
    });
    // The stations are the layer's from here on, whatever happens next.
    Geometry = data.Geometry;
    SectionGridStatus status = collected;
    if (status == SectionGridStatus::Ok) {
        zr::gridding::GridRunOptions options;
        const qint64 rows = qint64(data.Values.size());
        // Gridding fills the second half of the progress range. With 100 rows and 5 of 10 steps
        // done it reports 150 of 200; a total of 0 reports 100 and avoids dividing by zero.
        options.progress = [rows](int done, int all) {
            return zr::model::StepGlobalProgress(rows + (all > 0 ? rows * done / all : 0), 2 * rows);
        };
        QString why;
        status = GridSectionData(request, data, options, &why);
        if (status != SectionGridStatus::Ok)
            m_buildMessage = SectionGridStatusText(status, data.LineFullName, why);
    } else {
        m_buildMessage = SectionGridStatusText(status, data.LineFullName);
    }
    if (status != SectionGridStatus::Ok) {
        zr::model::EndGlobalProgress();
        return false;
    }
    return PlaceSectionGrid(data, db);
}

bool CSectionGrid::PlaceSectionGrid(const SectionGridData& data, ZrDataBase* database)
{
    m_buildMessage.clear();
    // Taken from the data again, so this half also works when the caller collected and gridded by
    // other means than CreateFromDatabase.
    Geometry = data.Geometry;
    GridParam = data.GridParam;
    // Features and outline go before the grid file is tried, so after a failed load the layer has
    // neither.
    ClearFeatures();
    Outline().clear();
    const D2DBox L = LayoutRect;
    const double W = L.xmax - L.xmin, H = L.ymax - L.ymin;
    const bool strip = ShowPointPosition == 1;
    if (!LoadGridImage(GetGridPath(), strip))
        return false;
    double xStep = 1.0, yStep = 1.0;
    SetFrameFromImage(xStep, yStep);
    const D2DBox R = Frame.PlotRect;
    // The base text size, shared by title, strike symbol and companions. A plot 7 high gives 2,
    // and the title is drawn at 2.6.
    const double h = (R.ymax - R.ymin) / 3.5;

    AddAnnote(MakeSectionAnnote(MapName.isEmpty() ? data.LineFullName : MapName, (R.xmin + R.xmax) * 0.5, L.ymin,
                                h * 1.3, 0));
    FillLegendEntries(true);

    SectionGridCompanionStyle style;
    style.textSize = h;
    style.firstBuild = FirstBuild != 0;
    // The plot ends at nine tenths of the layout width, so this box fills the remaining tenth up
    // to the right edge.
    if (Legend)
        PlaceSectionGridLegend(*this, D2DBox(R.xmax, R.xmax + 0.1 * W, R.ymin, R.ymax), style);
    const QString yTitle = YLog ? DepthArrayName + QStringLiteral("(log)") : DepthArrayName;
    // The flag is false for the vertical axis and true for the horizontal one; each must get the
    // tick step worked out from its own range.
    PlaceSectionGridAxis(*this, false, &yTitle, yStep, style);
    PlaceSectionGridAxis(*this, true, nullptr, xStep, style);
    // The last level is the base to which topography is added, both in the clip outline below and
    // for the point strip. A level of 50 and a height of 3 give a ground vertex at 53.
    const double M = data.Levels.empty() ? -kNoRange : data.Levels.back();
    if (strip)
        PlaceSectionGridPointLocation(*this, R, M, database);

    // The strike symbol: an arrow of two halves and the line's azimuth.
    PlaceSectionStrike(*this, R.xmin + (R.xmax - R.xmin) / 5 * 4, (R.ymin + L.ymin) * 0.5, (R.ymin - L.ymin) * 0.5,
                       Geometry.AxisAngle, h);

    // The clip outline: the region under the topography down to the plot's
    // bottom, so nothing shows above the ground.
    if (Offset >= 0 && !data.Positions.empty()) {
        const std::vector<double>& P = data.Positions;
        const std::vector<double>& T = data.Topography;
        const std::size_t q = P.size();
        const double x0 = Frame.DataXMin, x1 = Frame.DataXMax, y0 = Frame.DataYMin;
        std::vector<D2DPoint> section;
        section.reserve(q + 2);
        // The ground line must run from left to right, or the bottom corners added later would
        // make the outline cross itself. Positions 30, 20, 10 with heights 3, 2, 1 are walked
        // backwards, and the end heights 1 and 3 are carried flat to the plot's left and right
        // edges.
        if (P[0] > P[q - 1]) {
            section.push_back({x0, M + T[q - 1]});
            // The index is unsigned, so it is tested before being decreased; this visits q - 1
            // down to 0 and stops without wrapping round.
            for (std::size_t j = q; j-- > 0;)
                section.push_back({P[j], M + T[j]});
            section.push_back({x1, M + T[0]});
        } else {
            section.push_back({x0, M + T[0]});
            for (std::size_t j = 0; j < q; ++j)
                section.push_back({P[j], M + T[j]});
            section.push_back({x1, M + T[q - 1]});
        }
        // Page y grows downward, so values are measured up from the bottom edge. With ymax 9.5,
        // DataYMin 0 and ScaleY 0.1, a value of 50 lands at 4.5.
        const auto toPage = [this, &R](double x, double v) {
            return D2DPoint((x - Frame.HorzStart) * Frame.HorzFactor + R.xmin, R.ymax - (v - Frame.DataYMin) * Frame.ScaleY);
        };
        std::vector<D2DPoint>& outline = Outline();
        outline.reserve(section.size() + 2);
        for (const D2DPoint& s : section) {
            // A working copy, since on a logarithmic axis the value is converted before it goes to
            // toPage.
            double v = s.y;
            // A vertex without a logarithm has no place on the page: it is
            // left out rather than kept in section units among page points.
            if (YLog && !(YAxisType ? ProcessTools::GetDepthLogVal(v, YLogBase) : ProcessTools::GetLogVal(v, YLogBase)))
                continue;
            outline.push_back(toPage(s.x, v));
        }
        // Closes the region with the bottom right and then the bottom left corner. These come from
        // the frame's own range, so they skip the logarithm applied to the ground vertices.
        outline.push_back(toPage(x1, y0));
        outline.push_back(toPage(x0, y0));
    }

    // With the fractions used in LoadGridImage this gives back the same right and bottom edges,
    // 0.9 + 0.1 and 0.95 + 0.05. Change those fractions and these must follow. FirstBuild itself
    // is not reset here.
    if (FirstBuild == 1) {
        LayoutRect.xmax = R.xmax + 0.1 * W;
        LayoutRect.ymax = R.ymax + 0.05 * H;
    }
    FeaturesChanged();
    return true;
}

bool CSectionGrid::CreateFromGridFile(const QString& path)
{
    m_buildMessage.clear();
    ClearFeatures();
    if (!LoadGridImage(path, false))
        return false;
    const D2DBox R = Frame.PlotRect;
    SetDataExtent(R);
    XCellSize = GetImage()->GetXCellSize();
    YCellSize = GetImage()->GetYCellSize();
    // A grid file brings no draw range, so both limits are set to the no-range marks.
    MaxVal = kNoRange;
    MinVal = -kNoRange;
    const double h = (R.ymax - R.ymin) / 3.5;
    auto frame = std::make_unique<zr::model::D2CurveFeature>();
    // Five points for four corners: the first is repeated at the end to close the ring.
    frame->AddPart(
        MakeSectionRing({{R.xmin, R.ymin}, {R.xmin, R.ymax}, {R.xmax, R.ymax}, {R.xmax, R.ymin}, {R.xmin, R.ymin}}));
    AddCurve(std::move(frame));
    double xStep = 1.0, yStep = 1.0;
    SetFrameFromImage(xStep, yStep);
    // The title is the file name without its last suffix, so "a.b.grd" shows as "a.b".
    AddAnnote(MakeSectionAnnote(QFileInfo(path).completeBaseName(), R.xmin, R.ymin, h, 5));
    // No maximum is appended here, so colours and values have equal counts, unlike after a
    // database build.
    FillLegendEntries(false);
    SectionGridCompanionStyle style;
    style.textSize = h;
    style.firstBuild = FirstBuild != 0;
    style.keepMesh = true;
    const double W = LayoutRect.xmax - LayoutRect.xmin;
    if (Legend)
        PlaceSectionGridLegend(*this, D2DBox(R.xmax, R.xmax + 0.1 * W, R.ymin, R.ymax), style);
    const QString noTitle;
    PlaceSectionGridAxis(*this, false, &noTitle, yStep, style);
    PlaceSectionGridAxis(*this, true, &noTitle, xStep, style);
    FeaturesChanged();
    return true;
}

} // namespace zr::section
