/*
 * Turns a section grid into page-unit contour curves with value labels, and archives the settings
 * behind them. CreateFromGrid traces Levels into a TracedLines buffer, builds finished curve
 * features from it, and only then empties the layer, adds them and runs LabelContours, which works
 * on the curves already in the group. Levels, LevelColors, LevelLabels and LevelWidths are matched
 * by index, and an attribute list shorter than Levels is tolerated. Loading also goes through a
 * scratch object: settings and frame are replaced once the whole record has been read.
 */
#include "section/layers/CSectionContour.h"

#include "libs/raster/CGrdData.h"
#include "libs/raster/ColorTemplate.h"
#include "libs/raster/image/CmImage.h"
#include "map/items/ContourLabels.h"
#include "map/items/ContourTracer.h"
#include "map/items/GridMatrix.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionFrame.h"

#include <QPointF>
#include <QString>
#include <QStringLiteral>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zr::section {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2Polyline;

namespace {

// Serves assignment and, in both directions, loading. A setting left out here would not follow an
// assignment, and a loaded value would be read but never reach the layer. The frame and the build
// message are left to the callers.
void CopyContourFields(CSectionContour& to, const CSectionContour& from)
{
    to.LabelSize = from.LabelSize;
    to.LabelFont = from.LabelFont;
    to.LabelColor = from.LabelColor;
    to.LabelBold = from.LabelBold;
    to.LabelDecimal = from.LabelDecimal;
    to.LabelType = from.LabelType;
    to.GridName = from.GridName;
    to.Smoothing = from.Smoothing;
    to.ColorScheme = from.ColorScheme;
    to.ColorTemplate = from.ColorTemplate;
    to.ColorTransform = from.ColorTransform;
    to.GradeCount = from.GradeCount;
    to.Levels = from.Levels;
    to.LevelColors = from.LevelColors;
    to.LevelLabels = from.LevelLabels;
    to.LevelWidths = from.LevelWidths;
}

// The language is picked when the message is made, so a stored message does not follow a later
// switch. Decoding as UTF-8 is what keeps the Chinese literals intact.
QString ContourText(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The lines as the tracer hands them over, before they become features.
// Attribute lists shorter than the level list (a record written so) give
// the levels without an entry the curve's own defaults.
class TracedLines final : public zr::items::SectionContourTarget {
public:
    // Lists are padded but not cut: with 5 levels and 3 colours, entries 3 and 4 get the default
    // colour, while a longer list keeps its extra entries. Both lists therefore hold at least one
    // entry per level.
    TracedLines(std::size_t levels, const std::vector<std::int32_t>& colours, const std::vector<double>& widths)
        : m_colours(colours.begin(), colours.end()), m_widths(widths)
    {
        const D2CurveFeature defaults;
        if (m_colours.size() < levels)
            m_colours.resize(levels, static_cast<zr::items::ColorRef>(defaults.color));
        if (m_widths.size() < levels)
            m_widths.resize(levels, defaults.lineWidth);
    }
    const std::vector<zr::items::ColorRef>& LineColors() const override { return m_colours; }
    const std::vector<double>& LineWidths() const override { return m_widths; }
    void AddCurve(zr::items::SectionCurve curve) override { curves.push_back(std::move(curve)); }

    std::vector<zr::items::SectionCurve> curves;

private:
    std::vector<zr::items::ColorRef> m_colours;
    std::vector<double> m_widths;
};

// The layer's own features as the label placement's target.
class LayerLabelTarget final : public zr::items::ContourLabelTarget {
public:
    // Keeps only a reference, so the group must outlive the target. Added curves and labels are
    // moved on into the group.
    explicit LayerLabelTarget(zr::model::CBaseGroup& group) : m_group(group) {}
    int CurveCount() const override { return m_group.GetCurveCount(); }
    D2CurveFeature* Curve(int index) const override { return m_group.GetCurve(index); }
    void AddCurve(std::unique_ptr<D2CurveFeature> curve) override { m_group.AddCurve(std::move(curve)); }
    int AnnoteCount() const override { return m_group.GetAnnoteCount(); }
    const D2AnnoteFeature* Annote(int index) const override { return m_group.GetAnnote(index); }
    void AddAnnote(std::unique_ptr<D2AnnoteFeature> annote) override { m_group.AddAnnote(std::move(annote)); }

private:
    zr::model::CBaseGroup& m_group;
};

// Index of the first listed level within the tolerance of `level`; -1 when
// none is.
int MatchContourLevel(const std::vector<double>& levels, double level)
{
    // The comparison is strict: 10.000004 matches a listed 10, 10.00002 does not. Where listed
    // levels repeat or lie within the tolerance of each other, the lowest index wins, and a NaN
    // level matches nothing.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (std::fabs(levels[i] - level) < CSectionContour::kLevelTolerance)
            return static_cast<int>(i);
    return -1;
}

bool ContourFinite(double v) { return std::isfinite(v); }

// Smooths a part of more than two vertices by samples of the spline
// through it, as close as a tenth of the mean segment but not closer than
// half the shortest one.
void SmoothContourPart(D2Polyline& part)
{
    const int n = part.GetCount();
    if (n <= 2)
        return;
    const double shortest = part.GetMinSegmentLength();
    const double length = part.GetLength();
    // The negated comparison also catches a NaN shortest segment. Such a part, or one whose length
    // is not finite, stays as traced because no usable step can be derived from it.
    if (!(shortest < 1e38) || !ContourFinite(length))
        return;
    // Five vertices, length 40 and shortest segment 2 give 40 / 50 = 0.8 against 2 / 2 = 1, so the
    // step is 1. With a shortest segment of 0.1 the step is 0.8, so a single tiny segment does not
    // force dense sampling of the whole line.
    const double step = std::max(length / (10.0 * n), shortest / 2.0);
    part.Smooth(step, 0, -1);
}

void WriteContourDoubles(CArchive& ar, const std::vector<double>& values)
{
    ar << static_cast<std::int32_t>(values.size());
    for (const double v : values)
        ar << v;
}

void ReadContourDoubles(CArchive& ar, std::vector<double>& values)
{
    // The count passes through ReadCount with the level limit before the vector is sized from it;
    // 8 is the size in bytes of one stored double.
    const std::int32_t n = ar.ReadCount(CSectionContour::kMaxLevelCount, 8);
    values.assign(static_cast<std::size_t>(n), 0.0);
    for (double& v : values)
        ar >> v;
}

} // namespace

CSectionContour::CSectionContour()
{
    type = zr::model::kGroupTypeSectionContour;
    // CreateFromGrid stores points already mapped into the plotting rectangle, so the layer's
    // coordinates are page units and not data units.
    SetCoordKind(zr::model::kCoordPageUnits);
}

CSectionContour::~CSectionContour() = default;

CSectionContour& CSectionContour::operator=(const CSectionContour& other)
{
    if (this == &other)
        return *this;
    CSecBaseGroup::operator=(other);
    CopyContourFields(*this, other);
    m_buildMessage = other.m_buildMessage;
    return *this;
}

void CSectionContour::Serialize(CArchive& ar)
{
    // Has to come first in both directions, since the base part opens the record. On loading it
    // also brings in the curves whose tension is set at the end of this method.
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("SectionContour_1.1.0");
        ar << LabelSize << LabelFont << LabelColor << LabelBold << LabelDecimal << LabelType;
        ar << GridName << Smoothing << ColorScheme << ColorTemplate << ColorTransform << GradeCount;
        WriteContourDoubles(ar, Levels);
        ar << static_cast<std::int32_t>(LevelColors.size());
        for (const std::int32_t c : LevelColors)
            ar << c;
        ar << static_cast<std::int32_t>(LevelLabels.size());
        for (const bool f : LevelLabels)
            ar << static_cast<std::uint8_t>(f ? 1 : 0);
        WriteContourDoubles(ar, LevelWidths);
        WriteSectionFrame(ar, Frame);
        return;
    }

    const int version = ar.ReadVersionTag(QStringLiteral("SectionContour"), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a damaged record leaves the layer as it was, and a
    // 1.0.0 record (the frame alone) leaves the settings as they are.
    CSectionContour in;
    CopyContourFields(in, *this);
    SectionFrame frame = Frame;
    if (version >= kVersionSettings) {
        ar >> in.LabelSize >> in.LabelFont >> in.LabelColor >> in.LabelBold >> in.LabelDecimal >> in.LabelType;
        ar >> in.GridName >> in.Smoothing >> in.ColorScheme >> in.ColorTemplate >> in.ColorTransform >>
            in.GradeCount;
        ReadContourDoubles(ar, in.Levels);
        const std::int32_t colours = ar.ReadCount(kMaxLevelCount, 4);
        in.LevelColors.assign(static_cast<std::size_t>(colours), 0);
        for (std::int32_t& c : in.LevelColors)
            ar >> c;
        const std::int32_t flags = ar.ReadCount(kMaxLevelCount, 1);
        in.LevelLabels.assign(static_cast<std::size_t>(flags), false);
        // A vector of bool hands out proxies instead of bool references, so each flag is read
        // through a byte. The writer stores 0 or 1; here anything but 0 counts as set.
        for (std::int32_t i = 0; i < flags; ++i) {
            std::uint8_t b = 0;
            ar >> b;
            in.LevelLabels[static_cast<std::size_t>(i)] = b != 0;
        }
        ReadContourDoubles(ar, in.LevelWidths);
    }
    // Stands outside the version test because both record versions end with the frame. It is also
    // the last read, so the assignments to the layer come after it.
    ReadSectionFrame(ar, frame);
    CopyContourFields(*this, in);
    Frame = frame;
    // The curve record does not keep the tension the lines are drawn with.
    for (int i = 0; i < GetCurveCount(); ++i)
        if (D2CurveFeature* curve = GetCurve(i))
            curve->tension = static_cast<float>(kTension);
}

bool CSectionContour::CreateFromGrid(const CSectionGrid* grid)
{
    m_buildMessage.clear();
    const CmImage* image = grid ? grid->GetImage() : nullptr;
    if (!image) {
        m_buildMessage = ContourText("The section grid has no image.", "剖面网格没有图像。");
        return false;
    }
    zr::model::ScopedGlobalProgress progress(0);
    // The image supplies the placement, meaning corner, node counts and cell sizes; the values to
    // trace come from the grid file loaded below.
    const CGrdData& description = image->GetGrdData();

    zr::items::GridMatrix matrix;
    if (matrix.LoadGridFile(grid->GetGridPath(), 0) != 1 || matrix.IsEmpty()) {
        m_buildMessage = ContourText("Cannot read the grid file %1.", "无法读取网格文件 %1。").arg(grid->GetGridPath());
        return false;
    }

    // The frame spans the whole cells: the outer nodes sit half a cell in.
    const D2DBox& plot = grid->Frame.PlotRect;
    const double x0 = description.GetXllCorner();
    // With a corner at 0, 10 columns of width 5 end at 50, and a plotting rectangle 100 wide gives
    // sx = 2. The first node, at 2.5, then lands 5 inside the left edge.
    const double x1 = x0 + description.GetCols() * description.GetXCellSize();
    const double y0 = description.GetYllCorner();
    const double y1 = y0 + description.GetRows() * description.GetYCellSize();
    const double sx = (plot.xmax - plot.xmin) / (x1 - x0);
    const double sy = (plot.ymax - plot.ymin) / (y1 - y0);
    // A zero count or cell size makes the divisor zero and the scale infinite or NaN, while a
    // rectangle without width or height gives a scale of 0. Stopping here keeps such values out of
    // every mapped point. The offsets plot.xmin and plot.ymax are tested too, as the mapping adds
    // them directly.
    if (!ContourFinite(sx) || !ContourFinite(sy) || !ContourFinite(plot.xmin) || !ContourFinite(plot.ymax) || sx == 0.0 || sy == 0.0) {
        m_buildMessage = ContourText("The section grid has no usable frame.", "剖面网格的图框不可用。");
        return false;
    }

    // Traced first, placed only when the whole trace came through: a cancel
    // or failure leaves the layer's lines where they were.
    TracedLines traced(Levels.size(), LevelColors, LevelWidths);
    if (!zr::items::TraceSectionContours(matrix, Levels, traced)) {
        m_buildMessage = ContourText("Contour tracing was cancelled or failed.", "等值线追踪已取消或失败。");
        return false;
    }

    std::vector<std::unique_ptr<D2CurveFeature>> curves;
    curves.reserve(traced.curves.size());
    for (zr::items::SectionCurve& line : traced.curves) {
        auto curve = std::make_unique<D2CurveFeature>();
        curve->value = line.value;
        curve->tension = static_cast<float>(line.tension);
        // An unstyled line keeps the default colour and width of a new D2CurveFeature.
        if (line.styled) {
            curve->color = static_cast<std::int32_t>(line.lineColor);
            curve->lineWidth = line.lineWidth;
        }
        // Styled and default widths are both scaled by the vertical factor: 0.5 with sy = 0.2
        // becomes 0.1.
        curve->lineWidth *= sy;
        auto part = std::make_unique<D2Polyline>();
        part->Reserve(static_cast<int>(line.points.size()));
        // The vertical axis is flipped: y0 lands on plot.ymax and y1 on plot.ymin. With y0 = 0, sy
        // = 2 and plot.ymax = 100, a data y of 10 is placed at 80.
        for (const QPointF& p : line.points)
            part->AddPoint((p.x() - x0) * sx + plot.xmin, plot.ymax - (p.y() - y0) * sy);
        // Done on the mapped points, so the sampling step is measured on the page, where sx and sy
        // may have stretched the line differently.
        if (Smoothing == 1)
            SmoothContourPart(*part);
        curve->AddPart(std::move(part));
        curves.push_back(std::move(curve));
    }
    // The points now live in the features, so the traced copies are destroyed before labelling
    // starts.
    traced.curves.clear();

    // No path below returns false, which is why the old features can go at this point and not
    // earlier.
    ClearFeatures();
    for (auto& curve : curves)
        AddCurve(std::move(curve));
    // Needs the new curves in the group, because the placement reads and cuts them there.
    LabelContours();

    // The data range stored with the rectangle is the full cell span used for sx and sy, so the
    // frame and the lines share one mapping. Frame members not assigned here keep the layer's
    // values.
    Frame.PlotRect = plot;
    Frame.DataXMin = Frame.HorzStart = x0;
    Frame.DataXMax = Frame.HorzEnd = x1;
    Frame.DataYMin = y0;
    Frame.DataYMax = y1;
    Frame.ScaleX = Frame.HorzFactor = sx;
    Frame.ScaleY = sy;

    FeaturesChanged();
    D2DBox extent;
    GetDataExtent(&extent);
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

void CSectionContour::LabelContours(zr::items::LabelLookup lookup)
{
    zr::items::ContourLabelStyle style;
    style.size = LabelSize;
    style.font = LabelFont;
    style.color = LabelColor;
    style.lineColorWhenNone = true;
    style.bold = LabelBold != 0;
    style.normalWeight = 400;
    style.decimals = LabelDecimal;
    style.type = LabelType;
    // A level that matches nothing in Levels, or whose index lies past the end of LevelLabels,
    // gets no label: with 4 levels and 2 flags, levels 2 and 3 stay unlabelled. The lists are read
    // through this layer whenever the function is called, so they must stay unchanged during
    // placement.
    style.labelled = [this](double level) {
        const int i = MatchContourLevel(Levels, level);
        return i >= 0 && static_cast<std::size_t>(i) < LevelLabels.size() && LevelLabels[static_cast<std::size_t>(i)];
    };
    LayerLabelTarget target(*this);
    // A layer without an owner passes a page scale of 0.
    const zr::model::ZrBase* page = GetOwner();
    // A cancel stops the labelling; the lines not reached stay whole.
    zr::items::PlaceContourLabels(style, target, page ? page->GetScaleX() : 0.0, lookup);
    FeaturesChanged();
}

} // namespace zr::section
