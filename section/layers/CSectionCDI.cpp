/*
 * Stores, copies, moves, saves and paints the coloured cells of a resistivity-depth section, held
 * as flat arrays instead of one polygon object per cell. The arrays share one layout: a slot
 * number gives level and station, and CellSlot turns a cell's index into its slot, so saving,
 * bounding and drawing all go through CellAt or the same arithmetic. Where the group code needs
 * real polygons, SetCellPolygon makes them on demand. Code that moves the frame must move the cell
 * edges in the same call, or the cells drift away from the depth lines and the title. Loading
 * works on a temporary layer and takes its fields over at the end.
 */
#include "section/layers/CSectionCDI.h"

#include <QLatin1String>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/FeatureRenderSupport.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/SectionCdiBuild.h"
#include "section/layers/SectionLayerSupport.h"

namespace zr::section {

namespace {

// The bare name is matched when a record is read, the tag below is what gets written. The digits
// of the tag have to agree with kArchiveVersion, 1.3.0 being 10300, because the reader picks the
// parts to read from that number.
const char* const kCdiArchiveName = "MapCDI";
const char* const kCdiArchiveTag = "MapCDI_1.3.0";
// The one version whose record has an extra int before the reserved pair.
constexpr int kVersionExtraInt = 10102;

// Every field of the layer's own but the features and the frame.
void CopyCdiFields(CSectionCDI& to, const CSectionCDI& from)
{
    // Assignment and both ends of loading go through this list. A field added to the class but not
    // here would be lost on assignment and, after a load, would keep its old value although the
    // record held a new one. The frame and the cell arrays are handled by the callers.
    to.FirstBuild = from.FirstBuild;
    to.MapName = from.MapName;
    to.DatabasePath = from.DatabasePath;
    to.Line = from.Line;
    to.XChannel = from.XChannel;
    to.YChannel = from.YChannel;
    to.YConstant = from.YConstant;
    to.DepthArrayName = from.DepthArrayName;
    to.DepthChannels = from.DepthChannels;
    to.ColorArrayName = from.ColorArrayName;
    to.ColorChannels = from.ColorChannels;
    to.TopoChannel = from.TopoChannel;
    to.ShowDepthLine = from.ShowDepthLine;
    to.ShowColor = from.ShowColor;
    to.MaxVal = from.MaxVal;
    to.MinVal = from.MinVal;
    to.LayoutRect = from.LayoutRect;
    to.Legend = from.Legend;
    to.RenderMode = from.RenderMode;
    to.ColorMode = from.ColorMode;
    to.TemplatePath = from.TemplatePath;
    to.XLog = from.XLog;
    to.YLog = from.YLog;
    to.XLogBase = from.XLogBase;
    to.YLogBase = from.YLogBase;
    to.XAxisSet = from.XAxisSet;
    to.YAxisType = from.YAxisType;
    to.ShowPointPosition = from.ShowPointPosition;
    to.PointParam = from.PointParam;
    to.Colors = from.Colors;
    to.ClassValues = from.ClassValues;
    to.Flags = from.Flags;
    to.Geometry = from.Geometry;
}

} // namespace

CSectionCDI::CSectionCDI()
{
    type = zr::model::kGroupTypeSectionCDI;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
}

CSectionCDI::~CSectionCDI() = default;

CSectionCDI& CSectionCDI::operator=(const CSectionCDI& other)
{
    if (&other == this)
        return *this;
    CSecBaseGroup::operator=(other);  // the features and cells through Copy
    CopyCdiFields(*this, other);
    return *this;
}

// Brings over the base part and the cells, not the build fields, which operator= adds through
// CopyCdiFields. A null source or the layer itself changes nothing.
zr::model::CBaseGroup* CSectionCDI::Copy(const zr::model::CBaseGroup* source)
{
    if (!source || source == this)
        return this;
    CSecBaseGroup::Copy(source);
    // Cells left from before would not belong to the features just copied, so a source of another
    // type empties them.
    if (const auto* cdi = dynamic_cast<const CSectionCDI*>(source))
        CopyCells(*cdi);
    else
        ClearCells();
    return this;
}

// ---- archive ----------------------------------------------------------------

void CSectionCDI::Serialize(CArchive& ar)
{
    // The base record comes first in both directions. When storing, it is also where the cells go
    // out, as polygons supplied by OwnPolygonCount and WriteOwnPolygon, so the record below has no
    // cell data.
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QString::fromLatin1(kCdiArchiveTag);
        ar << DatabasePath;
        ar << Line << XChannel;
        ar << YChannel << YConstant;
        ar << DepthArrayName;
        WriteSectionInts(ar, DepthChannels);
        ar << ColorArrayName;
        WriteSectionInts(ar, ColorChannels);
        ar << TopoChannel << ShowDepthLine << ShowColor;
        // Holds a place in the record: the reader takes one int here and drops it. Leaving it out
        // would shift each later field. The pair of zeros further down does the same.
        ar << std::int32_t(0);
        ar << MaxVal << MinVal;
        WriteSectionRect(ar, LayoutRect);
        ar << Legend << RenderMode << ColorMode;
        ar << TemplatePath;
        ar << XLog << YLog;
        ar << XLogBase << YLogBase;
        ar << std::int32_t(0) << std::int32_t(0);
        ar << XAxisSet;
        ar << YAxisType;
        WriteSectionFrame(ar, Frame);
        WriteSectionFlags(ar, Flags);
        WriteSectionInts(ar, Colors);
        // The count goes ahead of the values as a 32-bit int, the form in which ReadSectionDoubles
        // takes the list back.
        ar << std::int32_t(ClassValues.size());
        for (double v : ClassValues)
            ar << v;
        ar << MapName;
        ar << ShowPointPosition;
        PointParam.WriteStored(ar);
        WriteSectionLineGeometry(ar, Geometry);
        return;
    }

    const int version = ar.ReadVersionTag(QLatin1String(kCdiArchiveName), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a damaged record leaves the layer as it was, and the
    // fields an older record lacks keep the values the layer has.
    CSectionCDI in;
    // Starting from the layer's present values is what lets a part skipped for an old version keep
    // them, since the final copy writes the whole list back.
    CopyCdiFields(in, *this);
    in.Frame = Frame;

    std::int32_t dropped = 0;
    double droppedValue = 0.0;
    ar >> in.DatabasePath;
    ar >> in.Line >> in.XChannel;
    if (version >= kVersionYChannel)
        ar >> in.YChannel >> in.YConstant;
    ar >> in.DepthArrayName;
    ReadSectionInts(ar, in.DepthChannels, kMaxListCount);
    ar >> in.ColorArrayName;
    ReadSectionInts(ar, in.ColorChannels, kMaxListCount);
    ar >> in.TopoChannel >> in.ShowDepthLine >> in.ShowColor;
    ar >> dropped;
    ar >> in.MaxVal >> in.MinVal;
    ReadSectionRect(ar, in.LayoutRect);
    ar >> in.Legend >> in.RenderMode >> in.ColorMode;
    ar >> in.TemplatePath;
    ar >> in.XLog >> in.YLog;
    ar >> in.XLogBase >> in.YLogBase;
    // Version 10102 has three ints to drop here, 10103 and later have two, and 10101 or earlier
    // none. The reads must match exactly, as nothing in the record marks where a field starts.
    if (version >= kVersionReserved) {
        if (version == kVersionExtraInt)
            ar >> dropped;
        ar >> dropped >> dropped;
    }
    // The order follows the record, not the age of the fields: XAxisSet came with 10105 but stands
    // before YAxisType, which came with 10102.
    if (version >= kVersionOrigin)
        ar >> in.XAxisSet;
    if (version >= kVersionReserved)
        ar >> in.YAxisType;
    // Versions 10102 to 10105 carry a block of one int and three doubles that is read past. The
    // writer no longer stores it, so the upper bound matters: without it a 1.3.0 record would lose
    // the start of its frame.
    if (version >= kVersionReserved && version <= kVersionOrigin)
        ar >> dropped >> droppedValue >> droppedValue >> droppedValue;
    ReadSectionFrame(ar, in.Frame, version >= kVersionMapping);
    if (version >= kVersionMapping)
        ReadSectionFlags(ar, in.Flags, kMaxListCount);
    if (version >= kVersionColors) {
        ReadSectionInts(ar, in.Colors, kMaxListCount);
        ReadSectionDoubles(ar, in.ClassValues, kMaxListCount);
    }
    if (version >= kVersionTitle) {
        ar >> in.MapName;
        ar >> in.ShowPointPosition;
        in.PointParam.ReadStored(ar);
    }
    if (version >= kVersionStations)
        ReadSectionLineGeometry(ar, in.Geometry);

    in.FirstBuild = FirstBuild;
    CopyCdiFields(*this, in);
    // The frame belongs to the base class and is not in CopyCdiFields, so it is taken over
    // separately.
    Frame = in.Frame;
}

// ---- frame operations ---------------------------------------------------------

void CSectionCDI::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    // The qualified name reaches the free function; unqualified, the call would find this method.
    // The point (cx, cy) lands on (nx, ny): with cx = 10, sx = 2 and nx = 10, an edge at 30 goes
    // to (30 - 10) * 2 + 10 = 50.
    zr::section::ScaleFrame(Frame, sx, sy, cx, cy, nx, ny);
    ScaleFrameRect(LayoutRect, sx, sy, cx, cy, nx, ny);
    // As the group scales a polygon's vertices and outline width.
    for (double& x : m_cellX)
        x = (x - cx) * sx + nx;
    for (double& y : m_cellY)
        y = (y - cy) * sy + ny;
    // The width follows the vertical factor alone, and is kept up to date because each saved
    // polygon carries it.
    m_cellLineWidth *= sy;
}

void CSectionCDI::OffsetFrame(double dx, double dy)
{
    zr::section::OffsetFrame(Frame, dx, dy);
    OffsetFrameRect(LayoutRect, dx, dy);
    for (double& x : m_cellX)
        x += dx;
    for (double& y : m_cellY)
        y += dy;
}

// Note the order of the arguments, end before start. When the frame refuses the range, nothing is
// touched. Otherwise features and column edges go through the same remap, which keeps depth lines
// over their cells; tops and bottoms are unaffected.
void CSectionCDI::SetHorizontalRange(double end, double start)
{
    HorizontalRemap remap;
    if (!SetFrameHorizontalRange(Frame, end, start, remap))
        return;
    RemapGroupFeaturesX(*this, remap);
    for (double& x : m_cellX)
        x = remap.Map(x);
}

// ---- cells ------------------------------------------------------------------------

namespace {

// The outline colour that draws no outline.
constexpr std::int32_t kCellNoColor = 0x1000000;

} // namespace

// Without gaps the count is levels times stations, so 3 levels of 4 stations give 12. With gaps it
// is the length of the slot list, and an index is then no longer a slot.
int CSectionCDI::GetCellCount() const
{
    return int(m_cellSparse ? m_cellSlots.size() : m_cellLevels * m_cellStations);
}

// Needs a slot within the grid and at least one station, since it divides by the station count.
// With 4 stations, slot 6 is level 1, station 2: its x edges are m_cellX[4] and [5], its y edges
// m_cellY[2] and [3] when shared, or [12] and [13] when not.
CSectionCDI::Cell CSectionCDI::CellAt(std::size_t slot) const
{
    const std::size_t i = slot / m_cellStations;
    const std::size_t j = slot % m_cellStations;
    const std::size_t y = m_cellYShared ? i : slot;
    Cell c;
    c.X0 = m_cellX[2 * j];
    c.X2 = m_cellX[2 * j + 1];
    c.Y0 = m_cellY[2 * y];
    c.Y2 = m_cellY[2 * y + 1];
    c.Color = m_cellColor[slot];
    // The value matrix runs the other way from the colours, station by station. With a stride of
    // 3, level 1 of station 2 is element 2 * 3 + 1 = 7.
    c.Value = m_cellValues[j * m_valueStride + i];
    return c;
}

// An index out of range gives a default cell, all zeros, rather than an error.
CSectionCDI::Cell CSectionCDI::GetCell(int index) const
{
    if (index < 0 || index >= GetCellCount())
        return Cell();
    return CellAt(CellSlot(std::size_t(index)));
}

namespace {

// The polygon a cell is saved as, its attributes as the build gave them.
void SetCellPolygon(zr::model::D2PolygonFeature& p, const CSectionCDI::Cell& c, double lineWidth, bool pageUnits)
{
    // The ring is built only if the polygon does not already have a single one of four vertices. A
    // polygon reused from cell to cell therefore just gets new coordinates, without a new
    // allocation each time.
    if (p.rings.size() != 1 || p.rings.front()->GetCount() != 4) {
        p.rings.clear();
        const double xy[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        auto ring = std::make_unique<zr::model::D2Polyline>();
        ring->AppendVertices(xy, 4);
        p.AddPart(std::move(ring));
    }
    // Corners run around the rectangle and the first is not repeated at the end. The counter n
    // pairs each visited vertex with its x and y in this array.
    const double xy[8] = {c.X0, c.Y0, c.X2, c.Y0, c.X2, c.Y2, c.X0, c.Y2};
    int n = 0;
    p.rings.front()->ForEachVertex([&](zr::model::D2DPoint& v) {
        v.x = xy[2 * n];
        v.y = xy[2 * n + 1];
        ++n;
    });
    p.GetBoundRect();
    p.fillColor = c.Color;
    p.lineColor = kCellNoColor;
    p.lineWidth = lineWidth;
    p.value = c.Value;
    p.pageUnits = pageUnits;
}

} // namespace

// Returns a new polygon the caller owns, or null for an index out of range.
std::unique_ptr<zr::model::D2PolygonFeature> CSectionCDI::MakeCellPolygon(int index) const
{
    if (index < 0 || index >= GetCellCount())
        return nullptr;
    auto p = std::make_unique<zr::model::D2PolygonFeature>();
    SetCellPolygon(*p, CellAt(CellSlot(std::size_t(index))), m_cellLineWidth, m_cellPageUnits);
    return p;
}

// Puts the members back to the defaults of a new layer. Counts and arrays are reset together,
// because the count alone decides whether the arrays are read.
void CSectionCDI::ClearCells()
{
    m_cellStations = m_cellLevels = m_valueStride = 0;
    m_cellX.clear();
    m_cellY.clear();
    m_cellYShared = true;
    m_cellColor.clear();
    m_cellValues.clear();
    m_cellSparse = false;
    m_cellSlots.clear();
    m_cellLineWidth = 0.01;
    m_cellPageUnits = false;
    FeaturesChanged();
}

// Counts, stride, sharing flag and slot list say how the arrays are indexed, so they have to
// travel with them.
void CSectionCDI::CopyCells(const CSectionCDI& other)
{
    m_cellStations = other.m_cellStations;
    m_cellLevels = other.m_cellLevels;
    m_valueStride = other.m_valueStride;
    m_cellX = other.m_cellX;
    m_cellY = other.m_cellY;
    m_cellYShared = other.m_cellYShared;
    m_cellColor = other.m_cellColor;
    m_cellValues = other.m_cellValues;
    m_cellSparse = other.m_cellSparse;
    m_cellSlots = other.m_cellSlots;
    m_cellLineWidth = other.m_cellLineWidth;
    m_cellPageUnits = other.m_cellPageUnits;
    FeaturesChanged();
}

// Can only shrink. Slots run level by level, so dropping the last levels is a cut at the end: with
// 5 stations, keeping 4 levels leaves slots 0 to 19. The edges and values may keep an unused tail;
// the value stride must stay as it is, or the remaining values would be looked up in the wrong
// place.
void CSectionCDI::KeepCellLevels(std::size_t levels)
{
    if (levels >= m_cellLevels)
        return;
    m_cellLevels = levels;
    const std::size_t slotCount = levels * m_cellStations;
    m_cellColor.resize(slotCount);
    // The slot list is ascending, so a binary search finds the first slot to drop.
    if (m_cellSparse)
        m_cellSlots.erase(std::lower_bound(m_cellSlots.begin(), m_cellSlots.end(), slotCount),
                          m_cellSlots.end());
    FeaturesChanged();
}

zr::model::D2DBox CSectionCDI::OwnGeometryBox() const
{
    zr::model::D2DBox box;
    const std::size_t count = std::size_t(GetCellCount());
    if (count == 0)
        return box;
    if (!m_cellSparse) {
        // Every station and every top and bottom has a cell.
        for (std::size_t j = 0; j < m_cellStations; ++j) {
            // A box needs just the extremes of x and of y, so the edges of each direction are
            // added once with a fixed partner from the other, instead of visiting each cell.
            box.AddPoint(m_cellX[2 * j], m_cellY[0]);
            box.AddPoint(m_cellX[2 * j + 1], m_cellY[0]);
        }
        // Counted from m_cellLevels and not from the array's size, which can still include levels
        // that KeepCellLevels dropped.
        const std::size_t ys = m_cellYShared ? m_cellLevels : m_cellLevels * m_cellStations;
        for (std::size_t k = 0; k < 2 * ys; ++k)
            box.AddPoint(m_cellX[0], m_cellY[k]);
        return box;
    }
    // With gaps, just the slots that hold a cell are visited, so coordinates of empty slots cannot
    // widen the box.
    for (std::size_t n = 0; n < count; ++n) {
        const Cell c = CellAt(m_cellSlots[n]);
        box.AddPoint(c.X0, c.Y0);
        box.AddPoint(c.X2, c.Y2);
    }
    return box;
}

std::size_t CSectionCDI::OwnPolygonCount() const { return std::size_t(GetCellCount()); }

// The index counts cells, so it goes through CellSlot before the lookup.
void CSectionCDI::WriteOwnPolygon(CArchive& ar, std::size_t index) const
{
    // One polygon per thread, its ring refilled for each cell.
    thread_local std::unique_ptr<zr::model::D2PolygonFeature> scratch;
    if (!scratch)
        scratch = std::make_unique<zr::model::D2PolygonFeature>();
    SetCellPolygon(*scratch, CellAt(CellSlot(index)), m_cellLineWidth, m_cellPageUnits);
    scratch->SerializeVersion(ar, zr::model::kFeatureVersionCurrent);
}

void CSectionCDI::PrepareForDraw()
{
    // The unit flag the group gives its features before a drawing.
    const int kind = GetCoordKind();
    // Any other coordinate kind leaves the flag as it was.
    if (kind == zr::model::kCoordPageUnits || kind == zr::model::kCoordData)
        m_cellPageUnits = kind == zr::model::kCoordPageUnits;
    CSecBaseGroup::PrepareForDraw();
}

bool CSectionCDI::DrawGdiPlus(QPainter* g, zr::model::MapDrawContext* ctx, int alpha)
{
    // Cells go down before the features, so depth lines and title stay visible on top. The pass
    // for points and texts leaves them out, and a cancelled cell pass ends the drawing before the
    // features.
    if (g && ctx && ctx->GetFeaturePass() != zr::model::MapDrawContext::FeaturePass::PointsAndTexts &&
        !DrawCells(g, ctx, alpha))
        return false;
    return CSecBaseGroup::DrawGdiPlus(g, ctx, alpha);
}

// Returns false only when a progress step asks to stop; having nothing to draw counts as success.
bool CSectionCDI::DrawCells(QPainter* g, zr::model::MapDrawContext* ctx, int alpha)
{
    using zr::model::D2DBox;
    const std::size_t count = std::size_t(GetCellCount());
    const int kind = GetCoordKind();
    if (count == 0 || (kind != zr::model::kCoordPageUnits && kind != zr::model::kCoordData))
        return true;
    const bool pageUnits = kind == zr::model::kCoordPageUnits;
    // A background drawing neither shows the title nor writes the member; the code below uses the
    // local pageUnits instead.
    if (!zr::model::DrawsInBackground(ctx)) {
        zr::model::DrawProgressTitle(ctx, QStringLiteral("Draw %1 Layer...").arg(GetName()));
        m_cellPageUnits = pageUnits;
    }
    const D2DBox v = pageUnits ? ctx->GetVisiblePageRect() : ctx->GetVisibleMapRect();
    const zr::model::render_detail::DeviceMapper map(ctx, pageUnits);
    const int a = zr::model::render_detail::RenderAlpha(alpha);
    // Ranges that merely touch the visible area count as meeting it. A comparison with a NaN is
    // false, so a NaN bound is not culled here.
    const auto meets = [&v](double lo, double hi) { return !(v.xmin > hi || lo > v.xmax); };
    const auto meetsY = [&v](double lo, double hi) { return !(v.ymin > hi || lo > v.ymax); };
    // A cell the rectangle fill does not take (a coordinate not a number
    // or exactly 0) is drawn as the polygon it stands for.
    thread_local std::unique_ptr<zr::model::D2PolygonFeature> scratch;
    const auto asPolygon = [&](const Cell& c) {
        if (!scratch)
            scratch = std::make_unique<zr::model::D2PolygonFeature>();
        SetCellPolygon(*scratch, c, m_cellLineWidth, pageUnits);
        const D2DBox* box = scratch->GetBoundRect();
        if (box && !box->IsEmpty() && meets(box->xmin, box->xmax) && meetsY(box->ymin, box->ymax))
            scratch->DrawGdiPlus(g, ctx, alpha);
    };
    const auto drawCell = [&](const Cell& c) {
        // A number that differs from itself is a NaN. This has to come before the culling, where
        // std::min and std::max give no dependable result for one.
        if (!(c.X0 == c.X0 && c.X2 == c.X2 && c.Y0 == c.Y0 && c.Y2 == c.Y2)) {
            asPolygon(c);
            return;
        }
        if (!meets(std::min(c.X0, c.X2), std::max(c.X0, c.X2)) || !meetsY(std::min(c.Y0, c.Y2), std::max(c.Y0, c.Y2)))
            return;
        if (!zr::model::render_detail::FillAxisRectangle(c.X0, c.Y0, c.X2, c.Y2, map, g, c.Color, a))
            asPolygon(c);
    };
    const qint64 total = qint64(count);
    if (!zr::model::DrawProgressStep(ctx, 0, total))
        return false;
    if (m_cellSparse) {
        for (std::size_t n = 0; n < count; ++n) {
            // Reports at cell 4095, 8191 and so on, which keeps cancelling responsive without a
            // call for each cell.
            if (n % 4096 == 4095 && !zr::model::DrawProgressStep(ctx, qint64(n), total))
                return false;
            drawCell(CellAt(m_cellSlots[n]));
        }
        return true;
    }
    // Every slot holds a cell: level by level, the columns' edges and the
    // level's top and bottom mapped once where they are shared.
    const std::size_t columns = m_cellStations;
    // Device x of each column's left and right edge, computed once and reused for every level.
    std::vector<int> columnX(2 * columns);
    std::vector<char> columnIn(columns), columnPlain(columns);
    for (std::size_t j = 0; j < columns; ++j) {
        const double x0 = m_cellX[2 * j], x2 = m_cellX[2 * j + 1];
        columnIn[j] = meets(std::min(x0, x2), std::max(x0, x2));
        // The rectangle fill takes a column whose edges are numbers other than 0.
        columnPlain[j] = x0 == x0 && x2 == x2 && x0 != 0.0 && x2 != 0.0;
        // Only the x of the mapped point is used, so any y would serve as long as the mapping does
        // not mix the two axes. xAny below plays the same part for y.
        const double yAny = 1.0;
        columnX[2 * j] = map(x0, yAny).x();
        columnX[2 * j + 1] = map(x2, yAny).x();
    }
    const double xAny = 1.0;
    for (std::size_t i = 0; i < m_cellLevels; ++i) {
        // One report per level, with the cells already passed: level 3 of a 200-column section
        // reports 600.
        if (!zr::model::DrawProgressStep(ctx, qint64(i * columns), total))
            return false;
        const std::size_t row = i * columns;
        for (std::size_t j = 0; j < columns; ++j) {
            const std::size_t y = m_cellYShared ? i : row + j;
            const double y0 = m_cellY[2 * y], y2 = m_cellY[2 * y + 1];
            // Comes before the culling test, because columnIn means nothing for a column with a
            // NaN edge. Such cells, and those with an edge at exactly 0, take the slower way
            // through drawCell, which does its own culling.
            if (!columnPlain[j] || !(y0 == y0 && y2 == y2) || y0 == 0.0 || y2 == 0.0) {
                drawCell(CellAt(row + j));
                continue;
            }
            if (!columnIn[j] || !meetsY(std::min(y0, y2), std::max(y0, y2)))
                continue;
            zr::model::render_detail::FillMappedRectangle(QPoint(columnX[2 * j], map(xAny, y0).y()),
                                                          QPoint(columnX[2 * j + 1], map(xAny, y2).y()), g,
                                                          m_cellColor[row + j], a);
        }
    }
    return true;
}

// Draws each cell as a temporary polygon, with no progress steps, so the cells cannot be cancelled
// on this path.
bool CSectionCDI::DrawGdi(QPainter* dc, zr::model::MapDrawContext* ctx)
{
    if (dc && ctx) {
        const int kind = GetCoordKind();
        const bool pageUnits = kind == zr::model::kCoordPageUnits;
        const zr::model::D2DBox v = ctx->GetVisibleMapRect();
        const int count = GetCellCount();
        for (int n = 0; n < count; ++n) {
            std::unique_ptr<zr::model::D2PolygonFeature> p = MakeCellPolygon(n);
            // MakeCellPolygon stamps the stored flag, which may date from an earlier drawing, so
            // the layer's present coordinate kind replaces it.
            p->pageUnits = pageUnits;
            const zr::model::D2DBox* box = p->GetBoundRect();
            if (box && !box->IsEmpty() &&
                !(v.xmin > box->xmax || box->xmin > v.xmax || v.ymin > box->ymax || box->ymin > v.ymax))
                p->DrawGdi(dc, ctx);
        }
    }
    return CSecBaseGroup::DrawGdi(dc, ctx);
}

// Both conversions depend on Geometry, which a build fills or a record from 10300 on supplies.
// After loading an older record they work with whatever geometry the layer had before.
void CSectionCDI::WorldToPage(double x, double y, double v, double& px, double& py) const
{
    zr::section::WorldToPage(Frame, Geometry, x, y, v, px, py);
}

void CSectionCDI::PageToWorld(double px, double py, double& x, double& y, double& v) const
{
    zr::section::PageToWorld(Frame, Geometry, px, py, x, y, v);
}

} // namespace zr::section
