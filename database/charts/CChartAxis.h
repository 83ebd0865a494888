#pragma once
// CChartAxis: one axis of a CChartCtrl: the full range of the data, the range
// that the present zoom and pan make visible, the pixels per unit of both,
// the tick values of the visible range with their label format, and the strip
// of the control where the axis line, ticks and labels are drawn.
//
// Values, not pixels, are what the owner gives; the control sets the strips
// at every layout and render, so an axis can be shared by several series.
// The full range uses the sentinels kChartUnsetMin/kChartUnsetMax for "no
// data yet", and both drawn ranges are always finite and at least some width
// wide, whatever the data held (NaN, infinities, a single value).
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

// The value that marks a missing sample (either coordinate of a point).
inline constexpr double kChartNull = 4294967295.0;
// "Unset" ends of a range: no value has widened it yet.
inline constexpr double kChartUnsetMin = 3.4e38;
inline constexpr double kChartUnsetMax = -3.4e38;

// True for the null value and for anything not finite (NaN, infinities): such
// values are never drawn and never widen a range.
inline bool ChartIsMissing(double v)
{
    return v == kChartNull || !(v - v == 0.0);
}

// The logarithm of `value` to `base`, kept finite for the chart: the value
// itself for base 1, ln(v)/ln(base) for v > 0, -ln(|v|)/ln(base) for v < 0,
// 0 for 0.
double LogOfBase(double value, double base);

// A device coordinate as an int, clamped to a range far outside any screen
// (NaN goes to the low end), so that no conversion can overflow.
int ChartToDevice(double v);

// A font given the way the charts' settings describe it: a face name and a
// cell height in pixels (the height of a line of text, not of the letters).
QFont ChartFont(const QString& face, int cellHeight);

class CChartAxis {
public:
    enum Orientation { Vertical = 0, Horizontal = 1 };

    CChartAxis();

    // Sets the full range (and the visible one) from the extent of the data;
    // an unset end gives [0, 1]. Returns max - min after adjustment, or 0
    // when the strip is still empty.
    double SetRange(double minimum, double maximum, int orientation);
    // Stores the strip and recomputes the full range's pixels per unit.
    void SetRect(const QRect& strip);
    // Applies the control's pan offsets (zoomed pixels) and zoom factor to
    // the visible range, its ticks and its pixels per unit.
    void ApplyZoom(int offsetX, int offsetY, double zoom);

    // The tick rule: adjusts an empty or reversed range, chooses a step of
    // the 1-2-2.5-5 series giving at most 10 ticks, and fills `ticks` with
    // the multiples of the step inside [min, max] and `decimals` with the
    // number of decimals of the labels. Unset ends change nothing.
    static void ComputeTicks(double& minimum, double& maximum, std::vector<double>& ticks,
                             int& decimals);

    // Width and height of the widest label + 5 pixels, from the first and the
    // last tick. Without ticks the outputs are left as they were.
    void GetLabelSize(int& width, int& height) const;

    // Axis line, ticks and labels inside the strip. `side` 1: the axis lies
    // left of (or, horizontal, below) the plot; 0: right of it.
    void Draw(QPainter& painter, int side) const;
    // Light bars over every second tick interval, `extent` pixels into the plot.
    void DrawBands(QPainter& painter, int extent) const;
    // A grey line across the plot at every tick.
    void DrawGrid(QPainter& painter, int extent) const;

    // Device x (or y of a vertical axis, measured like x from the strip's
    // near edge) back to a value of the visible range.
    double PixelToValue(double devicePos) const;
    // The device position of a value on this axis (the inverse of the above
    // for a horizontal axis; measured up from the strip bottom for a vertical one).
    double ValueToPixel(double value) const;

    void SetPenStyle(int style) { m_penStyle = style; }
    void SetPenWidth(int width) { m_penWidth = width; }
    void SetColour(const QColor& colour) { m_penColour = colour; }
    void SetFont(const QFont& font) { m_font = font; }

    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Scale() const { return m_scale; }
    double VisibleMinimum() const { return m_visibleMinimum; }
    double VisibleMaximum() const { return m_visibleMaximum; }
    double VisibleScale() const { return m_visibleScale; }
    const QRect& Strip() const { return m_strip; }
    int GetOrientation() const { return m_orientation; }
    const std::vector<double>& Ticks() const { return m_ticks; }
    int Decimals() const { return m_decimals; }
    // The printf pattern of the labels ("%.1f"); empty before the first range.
    QString LabelFormat() const;
    QString FormatLabel(double value) const;
    const QFont& Font() const { return m_font; }
    int PenStyle() const { return m_penStyle; }
    int PenWidth() const { return m_penWidth; }
    QColor Colour() const { return m_penColour; }

private:
    int Extent() const;

    double m_maximum = kChartUnsetMax;
    double m_minimum = kChartUnsetMin;
    double m_scale = 1.0;
    double m_visibleMaximum = kChartUnsetMax;
    double m_visibleMinimum = kChartUnsetMin;
    double m_visibleScale = 1.0;
    QFont m_font;
    QRect m_strip;
    int m_orientation = Vertical;
    std::vector<double> m_ticks;
    int m_decimals = -1; // -1: no format yet
    int m_penStyle = 0;
    int m_penWidth = 1;
    QColor m_penColour = Qt::black;
};

// GDI-style pen numbers (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 none) as Qt pen styles; anything else is solid.
Qt::PenStyle ChartPenStyle(int style);
