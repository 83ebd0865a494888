#pragma once
// Pieces of the feature renderers shared with the map drawing code: the
// per-feature device conversion, the gathering of device points and the
// annotation font.
#include "Geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace zr::model {

class MapDrawContext;
struct ZrLogFont;

// Font families close to a face stored in annotation records, best first.
// Fonts of the stored files name their faces; the ones this system installs
// stand in for the common ones, the rest go to the font matcher by name.
// Font lists of dialogs show faces through it, so they offer what the map draws.
QStringList RenderFontFamilies(const QString& face);

namespace render_detail {

// Converts positions to device pixels exactly as MapDrawContext::ToDevice
// does (truncated toward zero), with the context's factors read once.
// Without a context positions are already pixels and are truncated.
class DeviceMapper {
public:
    DeviceMapper(const MapDrawContext* ctx, bool pageUnits);
    QPoint operator()(double x, double y) const;

private:
    enum class Mode { Pixels, Page, Map };
    Mode m_mode = Mode::Pixels;
    double m_ox = 0, m_oy = 0, m_kx = 0, m_ky = 0, m_zoom = 1;
    double m_sx = 1, m_sy = 1, m_mxmin = 0, m_mymin = 0, m_pxmin = 0, m_pymax = 0;
};

// The device points of all parts, part after part, a point on the same pixel
// as the one before it dropped. out is resized to hold them (never shrunk
// below what it held); returns how many were gathered.
int GatherCurvePoints(const std::vector<std::unique_ptr<D2Polyline>>& parts, const DeviceMapper& map,
                      std::vector<QPoint>& out);
// Appends one polygon ring's device points after the first n of out:
// vertices with x or y exactly 0 are skipped, repeats of the previous pixel
// dropped. Returns the new count.
int GatherPolygonRing(const D2Polyline* ring, const DeviceMapper& map, std::vector<QPoint>& out, int n);

// A ring of exactly four vertices that is an axis-aligned rectangle in page
// or map units, filled with `fill` (at `alpha`) as the pixels whose centres
// it covers: the pixels the polygon fill gives for such a ring, whose
// vertices land on whole device pixels. False, with nothing drawn, when the
// ring is not such a rectangle (or has a vertex the polygon outline would
// skip); the caller then fills it as a polygon.
bool FillRectangleRing(const D2Polyline* ring, const DeviceMapper& map, QPainter* g, std::int32_t fill, int alpha);
// The same for the ring (x0, y0), (x2, y0), (x2, y2), (x0, y2) held as two
// opposite corners: false, with nothing drawn, where the polygon fill would
// not give a rectangle (a coordinate not a number or exactly 0).
bool FillAxisRectangle(double x0, double y0, double x2, double y2, const DeviceMapper& map, QPainter* g,
                       std::int32_t fill, int alpha);
// Fills the pixels from corner a up to, not including, corner c (either
// order); nothing when they share a row or column, or for no colour.
void FillMappedRectangle(QPoint a, QPoint c, QPainter* g, std::int32_t fill, int alpha);
// The alpha the area renderers fill with at a group opacity (0..255).
int RenderAlpha(int opacity);

// True when every point lies inside r (edges included).
bool AllInside(const QPoint* pts, int n, const QRect& r);
// The pieces of a polyline inside rect: out receives the pieces' points one
// after another, runs the point count of each piece (2 or more). Segments
// crossing the edge are cut at it. Returns the number of pieces.
int ClipPolyline(const QPoint* pts, int n, const QRectF& rect, std::vector<QPointF>& out, std::vector<int>& runs);

// The font an annotation record asks for, at the record's height in pixels.
QFont AnnoteFont(const ZrLogFont& lf);
// Advance width and cell height of the text, truncated to whole pixels.
QSize MeasureAnnoteText(const QFont& font, const QString& text);
// MeasureAnnoteText for many texts in one font: the font is looked up once,
// not once per text, and each size is the one MeasureAnnoteText gives. One
// meter serves one thread.
//
// Shaping a text takes about as long as a thousand additions, and numbers
// (station labels, tick values) are most of what a map measures. A text
// made only of digits and a few signs is therefore measured from the widths
// the shaper gives its characters alone and its neighbouring pairs (which
// carry the font's kerning): the same width the whole text is shaped to,
// since these characters take part in no ligature or longer context. The
// widths learnt are kept per font for every meter of the process.
class AnnoteTextMeter {
public:
    explicit AnnoteTextMeter(const QFont& font);
    ~AnnoteTextMeter();
    AnnoteTextMeter(const AnnoteTextMeter&) = delete;
    AnnoteTextMeter& operator=(const AnnoteTextMeter&) = delete;
    QSize Measure(const QString& text) const;
    // Whether Measure takes the text's width from its pairs (no shaping).
    static bool MeasuresByPairs(const QString& text);

    // The characters measured by their pairs.
    static constexpr char16_t kPairAlphabet[] = u"0123456789.,-+ ";
    static constexpr int kPairLetters = int(sizeof(kPairAlphabet) / sizeof(char16_t)) - 1;
    struct PairWidths {
        double single[kPairLetters];
        double pair[kPairLetters][kPairLetters]; // width of the pair less its two singles
        PairWidths();
    };

private:
    double Single(int slot) const;
    double Pair(int first, int second) const;

    int m_pixelSize = 1;
    std::optional<QFontMetricsF> m_metrics; // none without an application
    int m_height = 0;
    QString m_fontKey;
    mutable PairWidths m_widths;
    mutable bool m_learnt = false;
};
// Logical pixels per millimetre of the screen (96 dots per inch headless).
double ScreenPixelsPerMm(bool xAxis);
// A cardinal spline through the points with the painter's pen.
void DrawCardinalSpline(QPainter* p, const QPoint* pts, int n, double tension);

} // namespace render_detail
} // namespace zr::model
