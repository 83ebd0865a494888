#pragma once
// CChartSeries: one curve of a CChartCtrl: its points in insertion order and
// what to draw them with (pen, symbols, logarithmic y). The series borrows
// its two axes from the chart, which owns them.
//
// Drawing a curve with far more points than the plot has pixel columns keeps,
// of every run of consecutive points falling into one column, only the first,
// the lowest, the highest and the last (lowest and highest in the order they
// came). The line through those covers the same pixels of that column as the
// line through all of them, and the lines into and out of the column are the
// same, so the picture is the one that drawing every segment would give
// (within antialiasing), at a cost of a few operations per point and a few
// points per column for the painter.
#include "CChartAxis.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <vector>

class QPainter;

struct CChartData {
    double x = 0.0;
    double y = 0.0;
};

class CChartSeries {
public:
    enum Symbol { Circle = 0, Triangle = 1, Square = 2, Diamond = 3 };

    CChartSeries() = default;

    void SetName(const QString& name, const QString& legendGroup = QString());
    const QString& GetName() const { return m_name; }
    const QString& GetGroupName() const { return m_group; }

    void SetDashStyle(int style) { m_dashStyle = style; }
    void SetWidth(int width) { m_width = width; }
    // Also gives the series' axes this colour, so they show which curve they scale.
    void SetColour(const QColor& colour);
    void SetBreakAtNull(int on) { m_breakAtNull = on; }
    void SetShowSymbols(int on) { m_showSymbols = on; }
    void SetSymbol(int symbol) { m_symbol = symbol; }
    void SetSymbolSize(int halfSize) { m_symbolHalfSize = halfSize; }
    void SetLogScale(int on) { m_log = on; }
    void SetLogBase(double base) { m_logBase = base; }
    // Kept for the owner's settings; curves are always reduced per pixel
    // column, which draws the same picture as every point.
    void SetDecimate(int on) { m_decimate = on; }
    void SetXAxis(CChartAxis* axis) { m_xAxis = axis; }
    void SetYAxis(CChartAxis* axis) { m_yAxis = axis; }

    int GetDashStyle() const { return m_dashStyle; }
    int GetWidth() const { return m_width; }
    QColor GetColour() const { return m_colour; }
    int GetBreakAtNull() const { return m_breakAtNull; }
    int GetShowSymbols() const { return m_showSymbols; }
    int GetSymbol() const { return m_symbol; }
    int GetSymbolSize() const { return m_symbolHalfSize; }
    int GetLogScale() const { return m_log; }
    double GetLogBase() const { return m_logBase; }
    int GetDecimate() const { return m_decimate; }
    CChartAxis* GetXAxis() const { return m_xAxis; }
    CChartAxis* GetYAxis() const { return m_yAxis; }

    void AddPoint(double x, double y) { m_points.push_back({x, y}); }
    // Replaces the points in one go (a whole channel of a line).
    void SetPoints(std::vector<CChartData> points);
    void ReservePoints(std::size_t count) { m_points.reserve(count); }
    void ClearPoints();
    std::size_t GetPointCount() const { return m_points.size(); }
    // The point at `index`; (0, 0) outside the points.
    CChartData GetPoint(std::size_t index) const;
    const std::vector<CChartData>& Points() const { return m_points; }
    const std::vector<CChartData>& LogPoints() const { return m_logPoints; }

    // Device position of a value on the series' axes; -1 without the axis or
    // for a missing value.
    double XToPixel(double x) const;
    double YToPixel(double y) const;
    // Device position of a point, y through LogOfBase when log is on;
    // (-1, -1) outside the points.
    QPointF PointToPixel(std::size_t index) const;
    // Extent of x over points first..last (clipped to the points), missing
    // values skipped; (kChartUnsetMin, kChartUnsetMax) when none qualifies.
    void GetXRange(std::size_t first, std::size_t last, double& minimum, double& maximum) const;

    // Rebuilds the log points and sets the Y axis' range from the y extent;
    // without `reset` the axis' present range is kept inside it.
    void UpdateYRange(bool reset);

    // Draws the curve and its symbols, clipped by the caller to the plot.
    // `everySegment` draws every segment instead of the per-column reduction
    // (for comparison; far slower on long curves).
    void Draw(QPainter& painter, bool everySegment = false) const;

    // Draw() in two steps: PrepareLine() computes the device polyline for
    // the axes' present zoom (touching no painter, so several series may
    // prepare at once on other threads); DrawPrepared() paints it and the
    // symbols. PrepareLine() returns false when the series cannot draw.
    // `pixelsPerUnit` is the target's pixels per device unit (2 on a
    // double-density image), so that columns are the target's pixels.
    bool PrepareLine(bool everySegment = false, double pixelsPerUnit = 1.0) const;
    static double PixelsPerUnit(const QPainter& painter);
    void DrawPrepared(QPainter& painter) const;
    // The polyline of the last PrepareLine(): device points and the end of
    // every piece (pieces of one point are left out).
    struct CChartPolyline {
        std::vector<QPointF> points;
        std::vector<std::size_t> pieceEnds;
    };
    const CChartPolyline& PreparedLine() const { return m_line; }

private:
    bool CanDraw() const;
    void DrawSymbols(QPainter& painter, const std::vector<CChartData>& source) const;

    std::vector<CChartData> m_points;
    std::vector<CChartData> m_logPoints;
    CChartAxis* m_xAxis = nullptr;
    CChartAxis* m_yAxis = nullptr;
    QString m_name;
    QString m_group;
    int m_dashStyle = 0;
    int m_width = 1;
    QColor m_colour = Qt::black;
    int m_breakAtNull = 0;
    int m_showSymbols = 0;
    int m_symbol = Circle;
    int m_symbolHalfSize = 1;
    int m_log = 0;
    double m_logBase = 10.0;
    int m_decimate = 1;
    // The device polyline, kept between draws to avoid reallocating.
    mutable CChartPolyline m_line;
};
