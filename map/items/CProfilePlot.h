#pragma once
// Stacked profiles: one channel of a line database drawn along every
// selected survey line as a trace offset sideways from the line, the area
// between trace and line filled per side with a colour fading towards
// white. CProfilePlot holds the lobes in map coordinates; CProfileLegend is
// its legend on the page, drawn with the same colour rules.
#include "map/model/CBaseGroup.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

class CArchive;
class QPainter;
class ZrDataBase;

namespace zr::items {

// The settings the stacked-profile dialog hands the plot and the legend
// (its map settings keys are the field names).
struct ProfilePlotParam {
    std::int32_t ProfileChannel = 0;
    // Offset in map units = (value - ProfileBase) / ProfileScale.
    double ProfileScale = 1.0;
    double ProfileBase = 0.0;
    std::int32_t BaseLineSelect = 0; // 0 measured track, 1 straight line; not stored
    double ReservedDouble = 0.0;     // stored as read
    std::int32_t DrawLine = 0;
    std::int32_t Smooth = 0;
    std::int32_t LineColor = 0;
    double LineThickness = 0.15; // mm
    std::int32_t LineStyle = -1; // -1 solid .. -6 short-dotted
    double LinePitch = 5.0;
    std::int32_t PositiveFillColor = 0x0000FF;
    std::int32_t NegativeFillColor = 0xFF0000;
    double MaxDownLineGap = 0.0; // below 0.00001: no breaks
    std::int32_t ReservedInt = 0;
    std::int32_t PositiveInvert = 1; // non-zero: lobes added in creation order
    std::int32_t NegativeInvert = 1;
    std::int32_t Order = 0; // 0: above-baseline lobes on top
    std::int32_t ColorClassNum = 1;
    std::int32_t FullVisible = 0;

    bool operator==(const ProfilePlotParam&) const = default;
};

// The gradient of a fill colour (0x00BBGGRR) in `classes` steps: step i has
// every channel c + i * ((255 - c) / classes) and the opacity as alpha.
// Empty for 0 classes; a count above 64 is taken as 64.
std::vector<QColor> ProfileGradient(std::int32_t fillColor, int classes, int opacity);
// ColorClassNum kept to 0 .. 64.
int ProfileColorClasses(std::int32_t stored);
// The dash pattern (in pen widths) of LineStyle at pen width `penWidth`,
// with `pitchPixels` the device length of LinePitch; empty for solid.
QVector<qreal> ProfileDashPattern(int lineStyle, double pitchPixels, double penWidth);
// The chord bands of one ring of device points: band k is filled in
// gradient colour k, band 0 along the trace. One band (the ring) for fewer
// than 2 classes, fewer than 2 points or a ring whose ends coincide.
std::vector<std::vector<QPointF>> ProfileChordBands(const std::vector<QPointF>& ring, int classes);

class CProfilePlot : public zr::model::CBaseGroup {
public:
    // Written as "ProfilePlot_1.1.0"; 1.0.0 lacks NegativeInvert and Order.
    static constexpr int kArchiveVersion = 10100;
    static constexpr int kArchiveVersionOrder = 10100;

    // Type code 8, data coordinates, editable.
    CProfilePlot();
    ~CProfilePlot() override;

    void SetPlotParam(const ProfilePlotParam& param) { Param = param; }
    // The group part and the settings of `source`; copying onto itself does nothing.
    void CopyPlot(const CProfilePlot& source);
    CProfilePlot& operator=(const CProfilePlot& other)
    {
        CopyPlot(other);
        return *this;
    }

    // Base record, then the plot's record; storing always writes 1.1.0. A
    // wrong name, a newer version or a damaged record throws
    // CArchiveException and leaves the settings as they were.
    void Serialize(CArchive& ar) override;

    // Rebuilds the lobes from the selected lines of `db`. The plot changes
    // only when the whole build succeeded: without X or Y columns, with a
    // scale that gives no finite offsets (a message each), or on a cancel on
    // the progress display it keeps what it held and the answer is false.
    bool BuildProfilePlot(ZrDataBase& db);

    // Lobes in base-point bands (fills, trace and base lines), then curves
    // and texts; a cancel stops the plot, and the page goes on (true).
    bool DrawGdiPlus(QPainter* g, zr::model::MapDrawContext* ctx, int alpha) override;
    // Crisp lobes in chord bands, outlines after all fills when asked.
    bool DrawGdi(QPainter* dc, zr::model::MapDrawContext* ctx) override;
    // The drawing reads only the lobes' prepared boxes and points; dashed
    // outlines are laid out along their whole length and would fall
    // differently where a band cuts them, so they are drawn in one pass.
    bool CanDrawInBands() const override;

    ProfilePlotParam Param;
};

class CProfileLegend : public zr::model::CBaseGroup {
public:
    static constexpr int kArchiveVersion = 10100;

    // Type code 23, page units, view "Base Map", editable.
    CProfileLegend();
    ~CProfileLegend() override;

    void SetPlotParam(const ProfilePlotParam& param) { Param = param; }
    void CopyPlot(const CProfileLegend& source);
    CProfileLegend& operator=(const CProfileLegend& other)
    {
        CopyPlot(other);
        return *this;
    }

    // As the plot's record, under "ProfileLegend_1.1.0".
    void Serialize(CArchive& ar) override;

    // Sample polygons in chord bands (outlines after all fills, or alone
    // without colour classes), then curves and texts at the opacity.
    bool DrawGdiPlus(QPainter* g, zr::model::MapDrawContext* ctx, int alpha) override;

    ProfilePlotParam Param;
};

} // namespace zr::items
