/*
 * Draws a horizontal or vertical section axis as line and text features and stores its settings.
 * Rebuild discards the old features, works out the ticks if they are automatic, and adds
 * everything through AxisFeatures, which records a flag with each feature. A builder finds or adds
 * the axis, sets its frame and style, and then calls Rebuild, because a found axis comes back
 * without features. Serialize writes one layout but reads several older ones, collecting the axis
 * fields in a spare object before taking them over.
 */
#include "section/layers/CSectionAxis.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace zr::section {

using zr::model::D2AnnoteFeature;
using zr::model::D2CurveFeature;
using zr::model::D2DBox;
using zr::model::D2Polyline;

namespace {

// Anchors of D2AnnoteFeature: the point of the text box on the position.
constexpr int kAnchorTopCentre = 0;
constexpr int kAnchorTopRight = 1;
constexpr int kAnchorMiddleRight = 2;
constexpr int kAnchorBottomRight = 3;
constexpr int kAnchorBottomCentre = 4;
constexpr int kAnchorBottomLeft = 5;
constexpr int kAnchorTopLeft = 7;

// The title is black: the label colour is the ticks' alone.
constexpr std::int32_t kTitleColor = 0;

// The vertical title reads upward: 90 degrees in tenths.
constexpr std::int32_t kVerticalTitleEscapement = 900;

// A new axis spans every section it may be given until a builder sets it.
constexpr double kNewAxisXMin = -99999.0;
constexpr double kNewAxisXMax = 99999.0;

// Stored lists have no limit of their own here, so the largest 32-bit value is passed as the
// maximum count.
constexpr std::int32_t kAnyCount = std::numeric_limits<std::int32_t>::max();

// Adds a feature and its flag in one step, which keeps CurveFlags and AnnoteFlags parallel to the
// features. Adding a feature to the axis directly would shift the pairing. It holds a reference to
// the axis and must not outlive it.
class AxisFeatures {
public:
    AxisFeatures(CSectionAxis& axis, double pageScale) : m_axis(axis), m_pageScale(pageScale) {}

    void Line(double x0, double y0, double x1, double y1, int lineType, std::int32_t color, double width,
              bool flag)
    {
        auto part = std::make_unique<D2Polyline>();
        part->Reserve(2);
        part->AddPoint(x0, y0);
        part->AddPoint(x1, y1);
        auto curve = std::make_unique<D2CurveFeature>();
        curve->pageUnits = true;
        curve->lineType = lineType;
        curve->color = color;
        curve->lineWidth = width;
        curve->AddPart(std::move(part));
        m_axis.AddCurve(std::move(curve));
        m_axis.CurveFlags.push_back(flag);
    }

    void Text(const QString& text, double x, double y, double size, std::int32_t color, int anchor,
              std::int32_t escapement, bool flag)
    {
        auto annote = std::make_unique<D2AnnoteFeature>();
        annote->pageUnits = true;
        annote->x = x;
        annote->y = y;
        annote->size = size;
        annote->color = color;
        annote->anchor = anchor;
        annote->font.escapement = escapement;
        annote->SetText(text);
        // Measured now, so that the box is there before the first drawing.
        annote->SetBoundRect(annote->GetTextExtent(m_pageScale));
        m_axis.AddAnnote(std::move(annote));
        m_axis.AnnoteFlags.push_back(flag);
    }

    // The width of a label as Text measures it, without adding it.
    double TextWidth(const QString& text, double size) const
    {
        if (text.isEmpty())
            return 0.0;
        D2AnnoteFeature annote;
        annote.pageUnits = true;
        annote.size = size;
        annote.anchor = kAnchorMiddleRight;
        annote.SetText(text);
        const D2DBox box = annote.GetTextExtent(m_pageScale);
        const double width = box.xmax - box.xmin;
        // A width that is not finite or not positive counts as zero, so a failed measurement
        // cannot carry the vertical title off the page.
        return std::isfinite(width) && width > 0.0 ? width : 0.0;
    }

private:
    CSectionAxis& m_axis;
    double m_pageScale;
};

void WriteFlags(CArchive& ar, const std::vector<bool>& flags)
{
    ar << static_cast<std::int32_t>(flags.size());
    for (const bool f : flags)
        ar << f;
}

std::vector<bool> ReadFlags(CArchive& ar)
{
    const std::int32_t n = ar.ReadCount(kAnyCount, 1);
    std::vector<bool> flags(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        // Elements of vector<bool> cannot be bound to a reference for reading, so each flag goes
        // through a byte; a nonzero byte counts as set.
        std::uint8_t b = 0;
        ar >> b;
        flags[static_cast<std::size_t>(i)] = b != 0;
    }
    return flags;
}

void WriteDoubles(CArchive& ar, const std::vector<double>& values)
{
    ar << static_cast<std::int32_t>(values.size());
    for (const double v : values)
        ar << v;
}

std::vector<double> ReadDoubles(CArchive& ar)
{
    const std::int32_t n = ar.ReadCount(kAnyCount, static_cast<qint64>(sizeof(double)));
    std::vector<double> values(static_cast<std::size_t>(n));
    for (double& v : values)
        ar >> v;
    return values;
}

} // namespace

CSectionAxis::CSectionAxis()
{
    type = zr::model::kGroupTypeSectionAxis;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(zr::model::kViewBaseMap);
    Frame.DataXMin = kNewAxisXMin;
    Frame.DataXMax = kNewAxisXMax;
}

CSectionAxis::~CSectionAxis() = default;

CSectionAxis& CSectionAxis::operator=(const CSectionAxis& other)
{
    if (this == &other)
        return *this;
    CSecBaseGroup::operator=(other);
    CopyOwnFields(*this, other);
    return *this;
}

// Copies the axis settings and both flag lists, but neither Frame nor the features. Assignment and
// the reading half of Serialize both rely on it, so a field left out here is lost when an axis is
// copied and when it is loaded.
void CSectionAxis::CopyOwnFields(CSectionAxis& to, const CSectionAxis& from)
{
    to.AxisKind = from.AxisKind;
    to.Reversed = from.Reversed;
    to.AutoTicks = from.AutoTicks;
    to.TickValues = from.TickValues;
    to.TickLabels = from.TickLabels;
    to.Title = from.Title;
    to.TitlePosition = from.TitlePosition;
    to.TitleSize = from.TitleSize;
    to.TickMode = from.TickMode;
    to.AxisColor = from.AxisColor;
    to.AxisLineWidth = from.AxisLineWidth;
    to.RefLineType = from.RefLineType;
    to.RefLineColor = from.RefLineColor;
    to.RefLineWidth = from.RefLineWidth;
    to.LabelOffset = from.LabelOffset;
    to.LabelColor = from.LabelColor;
    to.LabelSize = from.LabelSize;
    to.TickStep = from.TickStep;
    to.MeshDisplay = from.MeshDisplay;
    to.MeshModuleLength = from.MeshModuleLength;
    to.MeshColor = from.MeshColor;
    to.MeshLineWidth = from.MeshLineWidth;
    to.MeshPositions = from.MeshPositions;
    to.CurveFlags = from.CurveFlags;
    to.AnnoteFlags = from.AnnoteFlags;
}

// Sets the look of an axis built for the first time, with title and labels of equal size. The
// reference line type -1 is not 0, so Rebuild does draw reference lines. Tick step, tick values
// and mesh settings are left alone.
void CSectionAxis::SetFirstBuildStyle(double labelHeight)
{
    TitlePosition = kTitleMiddle;
    TitleSize = labelHeight;
    TickMode = kTicksInside;
    AxisColor = 0;
    AxisLineWidth = 0.1;
    RefLineType = -1;
    RefLineColor = 0xC0C0C0;
    RefLineWidth = 0.1;
    LabelOffset = 0.0;
    LabelColor = 0;
    LabelSize = labelHeight;
}

// Needs PlotRect, the data ranges and the scales of Frame to be set beforehand. The horizontal
// case returns early; the rest of the method is the vertical axis.
bool CSectionAxis::Rebuild()
{
    ClearFeatures();
    CurveFlags.clear();
    AnnoteFlags.clear();

    const bool horizontal = IsHorizontalAxis();
    // Automatic ticks replace both values and labels: a range of 0 to 95 with step 10 gives 0, 10
    // and so on to 90, labelled "0" to "90". With another AutoTicks value the lists are drawn as
    // the caller set them.
    if (AutoTicks == 1) {
        if (horizontal)
            MakeTickValues(Frame.DataXMax, Frame.DataXMin, TickStep, TickValues);
        else
            MakeTickValues(Frame.DataYMax, Frame.DataYMin, TickStep, TickValues);
        TickLabels.clear();
        TickLabels.reserve(TickValues.size());
        for (const double v : TickValues)
            TickLabels.push_back(AxisTickLabel(v));
    }

    // The features below are placed by the data range and ScaleX, so the horizontal mapping is set
    // to match. Left at an earlier interval, it would make a later range change move the features
    // from the wrong start.
    Frame.HorzEnd = Frame.DataXMax;
    Frame.HorzStart = Frame.DataXMin;
    Frame.HorzFactor = Frame.ScaleX;

    // Only the height of a line of labels places the title, and that height
    // is the font's, whatever the text: measuring the last label instead
    // would give no height at all for a label such as "0" once its zeros are
    // stripped, and the title would then cover the labels.
    const double labelHeight = zr::model::MeasureTextExtent(QStringLiteral("A"), LabelSize).y;

    const D2DBox& r = Frame.PlotRect;
    const double left = r.xmin;
    const double right = r.xmax;
    // Page y grows downward, so ymin is the upper edge.
    const double top = r.ymin;
    const double bottom = r.ymax;
    const double width = right - left;
    const double height = bottom - top;
    // Tick length: positive into the frame, negative out of it.
    double c = 0.0;
    // Ticks are a hundredth of the shorter side: a plot of 200 by 100 gives c = 1 inside and c =
    // -1 outside. Without marks c stays 0.
    if (TickMode == kTicksInside)
        c = std::min(width, height) / 100.0;
    else if (TickMode == kTicksOutside)
        c = std::min(width, height) / -100.0;
    // Outside ticks push labels and title out by their length.
    const double outward = TickMode == kTicksOutside ? c : 0.0;

    const zr::model::ZrBase* page = GetOwner();
    // An axis that is not on a page yet has no owner, and its texts are then measured at scale 1.
    AxisFeatures out(*this, page ? page->GetScaleX() : 1.0);
    // Labels set by hand may be fewer than the tick values; the ticks beyond them get an empty
    // text.
    const auto label = [this](std::size_t i) { return i < TickLabels.size() ? TickLabels[i] : QString(); };
    const bool mesh = MeshDisplay == 1;
    const bool marks = TickMode != kNoTickMarks;
    constexpr int kDefaultLineType = -1;

    if (horizontal) {
        // For a horizontal axis, Reversed puts ticks, labels and title on the upper edge. The
        // direction of the values does not change.
        const bool up = Reversed == 1;
        // MeshPositions are already page coordinates and are used as they are, unlike the tick
        // values, which go through the data mapping.
        if (mesh)
            for (const double p : MeshPositions)
                out.Line(p, top, p, bottom, kDefaultLineType, MeshColor, MeshLineWidth, true);

        double titleX = (left + right) / 2.0;
        // The anchor is on the side facing the plot, so a larger title grows away from the frame
        // and not into the labels.
        int titleAnchor = up ? kAnchorBottomCentre : kAnchorTopCentre;
        if (TitlePosition == kTitleStart) {
            titleX = left;
            titleAnchor = up ? kAnchorBottomLeft : kAnchorTopLeft;
        } else if (TitlePosition == kTitleEnd) {
            titleX = right;
            titleAnchor = up ? kAnchorBottomRight : kAnchorTopRight;
        }
        // `outward` is zero or negative, so adding it moves up from the top and subtracting it
        // moves down from the bottom. With bottom 100, label height 3, offset 1 and outside ticks
        // of 1, labels begin at 102 and the title at 105.
        const double titleY =
            up ? top - labelHeight - LabelOffset + outward : bottom + labelHeight + LabelOffset - outward;
        out.Text(Title, titleX, titleY, TitleSize, kTitleColor, titleAnchor, 0, false);

        // Type 0 turns reference lines off; other values, -1 included, are passed on as the line
        // type.
        if (RefLineType != 0) {
            for (const double v : TickValues) {
                // With left 20, DataXMin 100 and ScaleX 0.5, the value 300 lands at 20 + 200 * 0.5
                // = 120.
                const double x = left + (v - Frame.DataXMin) * Frame.ScaleX;
                // A line on the frame edge would only hide the edge.
                if (x != left && x != right)
                    out.Line(x, top, x, bottom, RefLineType, RefLineColor, RefLineWidth, true);
            }
        }

        const double w = up ? top : bottom;
        for (std::size_t i = 0; i < TickValues.size(); ++i) {
            const double x = (TickValues[i] - Frame.DataXMin) * Frame.ScaleX + left;
            // The sign of c turns with the edge: into the frame is downward from the top and
            // upward from the bottom.
            if (marks)
                out.Line(x, up ? w + c : w - c, x, w, kDefaultLineType, AxisColor, AxisLineWidth, true);
            if (up)
                out.Text(label(i), x, w - LabelOffset + outward, LabelSize, LabelColor, kAnchorBottomCentre, 0, true);
            else
                out.Text(label(i), x, w + LabelOffset - outward, LabelSize, LabelColor, kAnchorTopCentre, 0, true);
        }

        // The two edges and the title carry the flag false, while ticks, labels, mesh and
        // reference lines carry true. This separates what belongs to the frame from what belongs
        // to the values.
        out.Line(left, top, right, top, kDefaultLineType, AxisColor, AxisLineWidth, false);
        out.Line(left, bottom, right, bottom, kDefaultLineType, AxisColor, AxisLineWidth, false);
        return true;
    }

    // For a vertical axis, Reversed makes the values grow downward; ticks, labels and title stay
    // on the left.
    const bool down = Reversed == 1;
    if (mesh)
        for (const double p : MeshPositions)
            out.Line(left, p, right, p, kDefaultLineType, MeshColor, MeshLineWidth, true);

    // The title keeps a margin from the frame and stands clear of the
    // widest tick label (half a line of labels beyond it), so that long
    // values never run into it.
    double widest = 0.0;
    // The labels are measured before the title is placed, since the title's x depends on the
    // widest of them.
    for (std::size_t i = 0; i < TickValues.size(); ++i)
        widest = std::max(widest, out.TextWidth(label(i), LabelSize));
    const double labelsLeft = left - LabelOffset + outward - widest;
    // The title takes whichever position is further left. With left 100, width 170, offset 1 and
    // label height 4, the margin alone gives 100 - 5 - 1 = 94. Labels 12 wide end at 87, so the
    // title goes to 85; labels 2 wide would leave it at 94.
    const double titleX = std::min(left - width / 0.85 * 0.025 - LabelOffset, labelsLeft - labelHeight / 2.0);
    double titleY = (top + bottom) / 2.0;
    int titleAnchor = kAnchorMiddleRight;
    // Start means the top and end the bottom of the frame, whichever way the values run.
    if (TitlePosition == kTitleStart) {
        titleY = top;
        titleAnchor = kAnchorTopRight;
    } else if (TitlePosition == kTitleEnd) {
        titleY = bottom;
        titleAnchor = kAnchorBottomRight;
    }
    out.Text(Title, titleX, titleY, TitleSize, kTitleColor, titleAnchor, kVerticalTitleEscapement, false);

    // With DataYMin -50, ScaleY 2 and bottom 200, the value 0 lands at 200 - 50 * 2 = 100.
    // Reversed with top 40, it lands at 40 + 100 = 140.
    const auto tickY = [&](double v) {
        return down ? top + (v - Frame.DataYMin) * Frame.ScaleY : bottom - (v - Frame.DataYMin) * Frame.ScaleY;
    };
    if (RefLineType != 0) {
        for (const double v : TickValues) {
            const double y = tickY(v);
            if (y != top && y != bottom)
                out.Line(left, y, right, y, RefLineType, RefLineColor, RefLineWidth, true);
        }
    }
    for (std::size_t i = 0; i < TickValues.size(); ++i) {
        const double y = tickY(TickValues[i]);
        // Into the frame is to the right here, so c is added with its own sign.
        if (marks)
            out.Line(left, y, left + c, y, kDefaultLineType, AxisColor, AxisLineWidth, true);
        out.Text(label(i), left - LabelOffset + outward, y, LabelSize, LabelColor, kAnchorMiddleRight, 0, true);
    }

    out.Line(left, bottom, left, top, kDefaultLineType, AxisColor, AxisLineWidth, false);
    out.Line(right, bottom, right, top, kDefaultLineType, AxisColor, AxisLineWidth, false);
    return true;
}

// Text sizes, line widths and the label offset follow the vertical scale for both kinds of axis,
// so lettering is not resized by a purely horizontal stretch. Tick values and TickStep are data
// values and stay.
void CSectionAxis::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    CSecBaseGroup::ScaleFrame(sx, sy, cx, cy, nx, ny);
    TitleSize *= sy;
    AxisLineWidth *= sy;
    RefLineWidth *= sy;
    LabelOffset *= sy;
    LabelSize *= sy;
    MeshLineWidth *= sy;
    const bool horizontal = IsHorizontalAxis();
    // The module length is measured along the axis, so it takes the scale of that direction.
    MeshModuleLength *= horizontal ? sx : sy;
    // Mesh positions are page coordinates and move about the fixed point like the features: with
    // cx 10, nx 30 and sx 2, a line at 15 goes to 5 * 2 + 30 = 40.
    for (double& p : MeshPositions)
        p = horizontal ? (p - cx) * sx + nx : (p - cy) * sy + ny;
}

void CSectionAxis::Serialize(CArchive& ar)
{
    // The group's own record comes first in both directions, ahead of the axis tag.
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        const D2DBox& r = Frame.PlotRect;
        ar << QStringLiteral("SectionAxis_1.2.2");
        ar << r.xmin << r.xmax << r.ymin << r.ymax;
        ar << AxisKind;
        // The x range is stored with its maximum first and the y range with its minimum first; the
        // reading half depends on this order.
        ar << Frame.DataXMax << Frame.DataXMin << Frame.ScaleX;
        ar << Frame.DataYMin << Frame.DataYMax << Frame.ScaleY;
        ar << Frame.HorzEnd << Frame.HorzStart << Frame.HorzFactor;
        ar << Reversed;
        WriteFlags(ar, CurveFlags);
        WriteFlags(ar, AnnoteFlags);
        ar << AutoTicks;
        WriteDoubles(ar, TickValues);
        // The labels have a count of their own, as their number need not equal that of the tick
        // values.
        ar << static_cast<std::int32_t>(TickLabels.size());
        for (const QString& s : TickLabels)
            ar << s;
        ar << Title;
        ar << TitlePosition << TitleSize << TickMode << AxisColor << AxisLineWidth << RefLineType << RefLineColor
           << RefLineWidth << LabelOffset << LabelColor << LabelSize << TickStep << MeshDisplay << MeshColor
           << MeshLineWidth;
        WriteDoubles(ar, MeshPositions);
        ar << MeshModuleLength;
        return;
    }

    const int version = ar.ReadVersionTag(QStringLiteral("SectionAxis"), kArchiveVersion, Qt::CaseInsensitive);
    // Read into a copy: a damaged record leaves the axis as it was, and the
    // fields an older record lacks keep the values the axis has.
    CSectionAxis in;
    in.Frame = Frame;
    CopyOwnFields(in, *this);

    SectionFrame& f = in.Frame;
    ar >> f.PlotRect.xmin >> f.PlotRect.xmax >> f.PlotRect.ymin >> f.PlotRect.ymax;
    ar >> in.AxisKind;
    ar >> f.DataXMax >> f.DataXMin >> f.ScaleX;
    if (version >= kVersionVerticalRange)
        ar >> f.DataYMin >> f.DataYMax >> f.ScaleY;
    if (version < kVersionStyle) {
        std::int32_t dropped = 0;
        // Records from before the style fields hold three integers that the axis has no use for.
        // They still have to be read, or all that follows would be taken from the wrong place.
        ar >> in.LabelSize >> dropped >> in.Title >> dropped >> dropped;
    }
    if (version >= kVersionMapping) {
        ar >> f.HorzEnd >> f.HorzStart >> f.HorzFactor;
    } else {
        // The oldest axes were drawn with the data range mapped onto the
        // frame; taking that as their mapping keeps a later change of the
        // horizontal range from moving their features off the frame.
        f.HorzEnd = f.DataXMax;
        f.HorzStart = f.DataXMin;
        f.HorzFactor = f.ScaleX;
    }
    if (version >= kVersionReversed)
        ar >> in.Reversed;
    if (version >= kVersionMapping) {
        in.CurveFlags = ReadFlags(ar);
        in.AnnoteFlags = ReadFlags(ar);
    }
    if (version >= kVersionStyle) {
        ar >> in.AutoTicks;
        in.TickValues = ReadDoubles(ar);
        const std::int32_t labels = ar.ReadCount(kAnyCount, 1);
        // The copy started with the labels the axis had, so they are cleared before the stored
        // ones are appended.
        in.TickLabels.clear();
        in.TickLabels.reserve(static_cast<std::size_t>(labels));
        for (std::int32_t i = 0; i < labels; ++i) {
            QString s;
            ar >> s;
            in.TickLabels.push_back(std::move(s));
        }
        ar >> in.Title;
        ar >> in.TitlePosition >> in.TitleSize >> in.TickMode >> in.AxisColor >> in.AxisLineWidth >>
            in.RefLineType >> in.RefLineColor >> in.RefLineWidth >> in.LabelOffset >> in.LabelColor >>
            in.LabelSize >> in.TickStep >> in.MeshDisplay >> in.MeshColor >> in.MeshLineWidth;
        in.MeshPositions = ReadDoubles(ar);
    }
    if (version >= kVersionMeshModule)
        ar >> in.MeshModuleLength;

    // Only the frame and the axis fields are taken from the copy. The base class read the group
    // part straight into this object, so assigning the whole of `in` would replace it with an
    // empty group.
    Frame = in.Frame;
    CopyOwnFields(*this, in);
}

// Returns the axis of that name in the view, or adds a new one. A found axis keeps its settings
// but loses its features, so Rebuild has to follow. A group of that name with another type fails
// the cast and is treated as not found. The page owns the axis, and `created` may be null.
CSectionAxis* FindOrAddSectionAxis(zr::model::ZrSecBasemap& page, const QString& name, const QString& viewName,
                                   int viewId, bool* created)
{
    if (auto* found = dynamic_cast<CSectionAxis*>(page.FindGroupInView(name, viewId))) {
        found->SetViewName(viewName);
        found->ClearFeatures();
        if (created)
            *created = false;
        return found;
    }
    // The cast relies on AddGroup returning the group it was just given.
    auto* added = static_cast<CSectionAxis*>(
        page.AddGroup(name, std::make_unique<CSectionAxis>(), viewName, viewId, /*putFirst=*/true));
    if (created)
        *created = true;
    return added;
}

} // namespace zr::section
