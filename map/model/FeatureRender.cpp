// How each kind of feature draws itself on a painter through the page's draw
// context, and how an annotation places and measures its text.
//
// Two painter conventions run side by side: the "Gdi" renderers draw crisp
// (antialiasing off) with whole-pixel pens, the "GdiPlus" renderers draw
// antialiased with the group's opacity as the colours' alpha. Every renderer
// leaves the painter as it found it.
#include "Feature.h"
#include "FeatureRenderSupport.h"
#include "FillPatterns.h"
#include "LineTypes.h"
#include "MapDrawContext.h"
#include "ParallelChunks.h"
#include "PointSymbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QPainterPath>
#include <QPaintEngine>
#include <QPen>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <mutex>
#include <limits>
#include <optional>
#include <vector>

namespace zr::model {

namespace {

constexpr double kRenderPi = 3.14159265358979323846;
// Larger text boxes than this are not measured exactly: far beyond any
// device, and small enough that box arithmetic cannot overflow.
constexpr int kRenderMaxTextPixels = 100000000;
// Pens wider than this cover any device many times over.
constexpr double kRenderMaxPenPixels = 100000.0;

// A pen width from stored millimetres: not a number or negative gives the
// thinnest pen, absurd widths are bounded.
double RenderPenWidth(double w)
{
    if (!(w > 0.0))
        return 0.0;
    return std::min(w, kRenderMaxPenPixels);
}

int RenderTrunc(double v)
{
    // Far outside any device: clamp instead of overflowing the cast, as the
    // draw context does for its own conversions.
    if (!(v > -2.0e9))
        return v != v ? 0 : -2000000000;
    if (v > 2.0e9)
        return 2000000000;
    return static_cast<int>(v);
}

int RenderOpacity(int opacity)
{
    return std::clamp(opacity, 0, 255);
}

// The reused point buffer of the curve and polygon renderers: one per thread,
// grown to the largest feature drawn so far, so drawing allocates nothing
// per vertex and almost nothing per feature.
std::vector<QPoint>& RenderPointBuffer()
{
    thread_local std::vector<QPoint> buffer;
    return buffer;
}

int RenderVertexTotal(const std::vector<std::unique_ptr<D2Polyline>>& parts)
{
    long long total = 0;
    for (const auto& part : parts)
        if (part)
            total += part->GetCount();
    return static_cast<int>(std::min<long long>(total, 0x7FFFFFF0));
}

// Restores the pen, brush and antialiasing hint on leaving: all that the
// curve and polygon renderers change. Far cheaper than a full save and
// restore, which matters at tens of thousands of features per frame.
class RenderPenBrushGuard {
public:
    // Turns antialiasing to `antialias` for the guard's life; the hint is
    // touched only when it differs, since each change costs the paint
    // engine a state update.
    RenderPenBrushGuard(QPainter* p, bool antialias)
        : m_p(p), m_pen(p->pen()), m_brush(p->brush()), m_aa(p->testRenderHint(QPainter::Antialiasing)),
          m_vector(p->paintEngine() && p->paintEngine()->type() != QPaintEngine::Raster)
    {
        if (m_aa != antialias)
            m_p->setRenderHint(QPainter::Antialiasing, antialias);
    }
    ~RenderPenBrushGuard()
    {
        // A vector device writes every pen change into its file; each
        // feature sets its own pen before it draws, and the group puts the
        // painter back when it is done, so there the pen stays.
        if (!m_vector)
            m_p->setPen(m_pen);
        m_p->setBrush(m_brush);
        if (m_p->testRenderHint(QPainter::Antialiasing) != m_aa)
            m_p->setRenderHint(QPainter::Antialiasing, m_aa);
    }
    RenderPenBrushGuard(const RenderPenBrushGuard&) = delete;
    RenderPenBrushGuard& operator=(const RenderPenBrushGuard&) = delete;

private:
    QPainter* m_p;
    QPen m_pen;
    QBrush m_brush;
    bool m_aa;
    bool m_vector;
};

// Paints with the painter's whole state restored on leaving, for renderers
// that also move the coordinate system or change the font.
class RenderStateGuard {
public:
    explicit RenderStateGuard(QPainter* p) : m_p(p) { m_p->save(); }
    ~RenderStateGuard() { m_p->restore(); }
    RenderStateGuard(const RenderStateGuard&) = delete;
    RenderStateGuard& operator=(const RenderStateGuard&) = delete;

private:
    QPainter* m_p;
};

} // namespace

QStringList RenderFontFamilies(const QString& face)
{
    const QString f = face.trimmed();
    const QString lower = f.toLower();
    if (lower.isEmpty() || lower == QLatin1String("arial") || lower == QLatin1String("helvetica")
        || lower == QLatin1String("ms sans serif") || lower == QLatin1String("tahoma")
        || lower == QLatin1String("verdana"))
        return {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    if (lower == QLatin1String("times new roman") || lower == QLatin1String("times"))
        return {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")};
    if (lower == QLatin1String("courier new") || lower == QLatin1String("courier"))
        return {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")};
    bool cjk = false;
    for (QChar c : f)
        if (c.unicode() >= 0x2E80) {
            cjk = true;
            break;
        }
    if (cjk || lower == QLatin1String("simsun") || lower == QLatin1String("simhei") || lower == QLatin1String("nsimsun")
        || lower == QLatin1String("microsoft yahei") || lower == QLatin1String("kaiti") || lower == QLatin1String("fangsong"))
        return {f, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Liberation Sans")};
    return {f, QStringLiteral("Liberation Sans")};
}

namespace render_detail {

// Map or page positions to device pixels with the draw context's formulas,
// the factors read once per feature instead of once per vertex. Without a
// context the positions are pixels already and are only truncated.
DeviceMapper::DeviceMapper(const MapDrawContext* ctx, bool pageUnits)
{
    if (!ctx) {
        m_mode = Mode::Pixels;
        return;
    }
    const QPoint& o = ctx->GetDeviceOrigin();
    m_ox = o.x();
    m_oy = o.y();
    m_kx = ctx->GetPixelsPerCmX();
    m_ky = ctx->GetPixelsPerCmY();
    m_zoom = ctx->GetZoom();
    if (pageUnits) {
        m_mode = Mode::Page;
        return;
    }
    m_mode = Mode::Map;
    m_sx = ctx->GetScaleX();
    m_sy = ctx->GetScaleY();
    if (const D2DBox* m = ctx->GetMapRect()) {
        m_mxmin = m->xmin;
        m_mymin = m->ymin;
    }
    if (const D2DBox* p = ctx->GetPageRect()) {
        m_pxmin = p->xmin;
        m_pymax = p->ymax;
    }
}

QPoint DeviceMapper::operator()(double x, double y) const
{
    switch (m_mode) {
    case Mode::Pixels:
        return QPoint(RenderTrunc(x), RenderTrunc(y));
    case Mode::Page:
        return QPoint(RenderTrunc(m_ox + x * m_kx * m_zoom), RenderTrunc(m_oy + y * m_ky * m_zoom));
    case Mode::Map:
        break;
    }
    // Same operations in the same order as MapDrawContext::MapXToDevice, so
    // a vertex lands on exactly the pixel the context gives it.
    const double px = (x - m_mxmin) / m_sx + m_pxmin;
    const double py = m_pymax - (y - m_mymin) / m_sy;
    return QPoint(RenderTrunc(m_ox + px * m_kx * m_zoom), RenderTrunc(m_oy + py * m_ky * m_zoom));
}

int GatherCurvePoints(const std::vector<std::unique_ptr<D2Polyline>>& parts, const DeviceMapper& map,
                      std::vector<QPoint>& out)
{
    const size_t total = static_cast<size_t>(RenderVertexTotal(parts));
    if (out.size() < total)
        out.resize(total);
    QPoint* dst = out.data();
    int n = 0;
    for (const auto& part : parts) {
        if (!part)
            continue;
        const int count = std::min(part->GetCount(), static_cast<int>(total) - n);
        for (int i = 0; i < count; ++i) {
            const D2DPoint* v = part->GetPoint(i);
            if (!v)
                continue;
            const QPoint q = map(v->x, v->y);
            if (n > 0 && dst[n - 1] == q)
                continue;
            dst[n++] = q;
        }
    }
    return n;
}

int GatherPolygonRing(const D2Polyline* ring, const DeviceMapper& map, std::vector<QPoint>& out, int n)
{
    if (!ring)
        return n;
    const int count = ring->GetCount();
    const size_t need = static_cast<size_t>(n) + static_cast<size_t>(std::max(count, 0));
    if (out.size() < need)
        out.resize(need);
    QPoint* dst = out.data();
    for (int i = 0; i < count; ++i) {
        const D2DPoint* v = ring->GetPoint(i);
        // A ring vertex with x or y exactly 0 counts as unset and stays out
        // of the outline (curves keep theirs).
        if (!v || v->x == 0.0 || v->y == 0.0)
            continue;
        const QPoint q = map(v->x, v->y);
        if (n > 0 && dst[n - 1] == q)
            continue;
        dst[n++] = q;
    }
    return n;
}

bool FillRectangleRing(const D2Polyline* ring, const DeviceMapper& map, QPainter* g, std::int32_t fill, int alpha)
{
    if (!ring || ring->GetCount() != 4)
        return false;
    const D2DPoint* v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = ring->GetPoint(i);
        // The polygon outline leaves such vertices out: not a rectangle there.
        if (!v[i] || v[i]->x == 0.0 || v[i]->y == 0.0)
            return false;
    }
    const bool alongX = v[0]->y == v[1]->y && v[1]->x == v[2]->x && v[2]->y == v[3]->y && v[3]->x == v[0]->x;
    const bool alongY = v[0]->x == v[1]->x && v[1]->y == v[2]->y && v[2]->x == v[3]->x && v[3]->y == v[0]->y;
    if (!alongX && !alongY)
        return false;
    FillMappedRectangle(map(v[0]->x, v[0]->y), map(v[2]->x, v[2]->y), g, fill, alpha);
    return true;
}

bool FillAxisRectangle(double x0, double y0, double x2, double y2, const DeviceMapper& map, QPainter* g,
                       std::int32_t fill, int alpha)
{
    // The ring (x0, y0), (x2, y0), (x2, y2), (x0, y2): a rectangle unless a
    // coordinate is not a number; the outline skips a vertex on an exact 0.
    if (!(x0 == x0 && y0 == y0 && x2 == x2 && y2 == y2) || x0 == 0.0 || y0 == 0.0 || x2 == 0.0 || y2 == 0.0)
        return false;
    FillMappedRectangle(map(x0, y0), map(x2, y2), g, fill, alpha);
    return true;
}

void FillMappedRectangle(QPoint a, QPoint c, QPainter* g, std::int32_t fill, int alpha)
{
    // The mapping takes x and y apart, so two opposite corners give all four.
    // A rectangle on no whole pixel covers no pixel centre; the polygon
    // fill's outline collapses to fewer than three points then.
    if (a.x() == c.x() || a.y() == c.y())
        return;
    if (IsNoColor(fill))
        return;
    // Far outside any device: bounded so the width cannot overflow, which
    // leaves every pixel a device can have as it was.
    constexpr int kFar = 1 << 28;
    const int l = std::clamp(std::min(a.x(), c.x()), -kFar, kFar);
    const int r = std::clamp(std::max(a.x(), c.x()), -kFar, kFar);
    const int t = std::clamp(std::min(a.y(), c.y()), -kFar, kFar);
    const int b = std::clamp(std::max(a.y(), c.y()), -kFar, kFar);
    g->fillRect(QRect(l, t, r - l, b - t), ColorRefToQColor(fill, alpha));
}

int RenderAlpha(int opacity) { return RenderOpacity(opacity); }

bool AllInside(const QPoint* pts, int n, const QRect& r)
{
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    for (int i = 0; i < n; ++i)
        if (pts[i].x() < l || pts[i].x() > rr || pts[i].y() < t || pts[i].y() > b)
            return false;
    return true;
}

namespace {
// Liang-Barsky: the part of segment a-b inside r as parameters t0 <= t1.
bool RenderClipSegment(double ax, double ay, double dx, double dy, const QRectF& r, double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - r.left(), r.right() - ax, ay - r.top(), r.bottom() - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}
} // namespace

int ClipPolyline(const QPoint* pts, int n, const QRectF& rect, std::vector<QPointF>& out, std::vector<int>& runs)
{
    out.clear();
    runs.clear();
    if (n < 2)
        return 0;
    bool open = false; // the last point written ends the current run
    for (int i = 0; i + 1 < n; ++i) {
        const double ax = pts[i].x(), ay = pts[i].y();
        const double dx = double(pts[i + 1].x()) - ax, dy = double(pts[i + 1].y()) - ay;
        double t0 = 0.0, t1 = 1.0;
        if (!RenderClipSegment(ax, ay, dx, dy, rect, t0, t1)) {
            open = false;
            continue;
        }
        if (!open || t0 > 0.0) {
            out.push_back(t0 > 0.0 ? QPointF(ax + t0 * dx, ay + t0 * dy) : QPointF(pts[i]));
            runs.push_back(1);
        }
        out.push_back(t1 < 1.0 ? QPointF(ax + t1 * dx, ay + t1 * dy) : QPointF(pts[i + 1]));
        ++runs.back();
        open = t1 >= 1.0;
    }
    return static_cast<int>(runs.size());
}

namespace {

// The fonts made for annotations on the application's thread, by their
// records' fields: making one resolves it against the installed fonts (and
// measures it for a cell height), a fifth of a millisecond each time, for
// the few fonts a map draws and measures over and over. Copies share the
// resolved font. Kept for the life of the process (no font outlives the
// application's font cache this way), forgotten all at once beyond a bound.
struct MadeAnnoteFonts {
    std::mutex lock;
    std::unordered_map<QString, QFont> byRecord;
};
constexpr std::size_t kMadeAnnoteFonts = 256;

QFont MakeAnnoteFont(const ZrLogFont& lf);

} // namespace

QFont AnnoteFont(const ZrLogFont& lf)
{
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return MakeAnnoteFont(lf);
    static MadeAnnoteFonts* made = new MadeAnnoteFonts;
    const QString key = QString::number(lf.height) + QLatin1Char('|') + QString::number(lf.weight) + QLatin1Char('|') +
                        QString::number(int(lf.italic)) + QString::number(int(lf.underline)) +
                        QString::number(int(lf.strikeOut)) + QLatin1Char('|') + lf.faceName;
    {
        const std::lock_guard<std::mutex> lock(made->lock);
        const auto it = made->byRecord.find(key);
        if (it != made->byRecord.end())
            return it->second;
    }
    QFont font = MakeAnnoteFont(lf);
    const std::lock_guard<std::mutex> lock(made->lock);
    if (made->byRecord.size() >= kMadeAnnoteFonts)
        made->byRecord.clear();
    made->byRecord.emplace(key, font);
    return font;
}

namespace {

QFont MakeAnnoteFont(const ZrLogFont& lf)
{
    QFont font;
    font.setFamilies(RenderFontFamilies(lf.faceName));
    font.setStyleStrategy(QFont::PreferAntialias);
    int weight = lf.weight;
    if (weight <= 0)
        weight = 400;
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    // A negative height is the character height (the em), a positive one the
    // cell height (ascent plus descent): the em is scaled down to fit it.
    // The stored width field is kept as state only: text keeps its natural
    // proportions so measured boxes match what is drawn.
    const int h = lf.height == INT32_MIN ? 2000000000 : std::abs(lf.height);
    const int px = std::clamp(h, 1, 20000);
    font.setPixelSize(px);
    if (lf.height > 0 && qGuiApp) {
        const double cell = QFontMetricsF(font).height();
        if (cell > 0.0) {
            const int fitted = std::max(1, static_cast<int>(std::lround(px * px / cell)));
            font.setPixelSize(std::min(fitted, 20000));
        }
    }
    return font;
}

} // namespace

QSize MeasureAnnoteText(const QFont& font, const QString& text)
{
    return AnnoteTextMeter(font).Measure(text);
}

namespace {

constexpr double kUnknownWidth = std::numeric_limits<double>::quiet_NaN();

// The pair widths learnt so far, per font key; a few dozen fonts at most in
// practice, forgotten all at once beyond a bound.
struct LearntPairWidths {
    std::mutex lock;
    std::unordered_map<QString, AnnoteTextMeter::PairWidths> byFont;
};
LearntPairWidths& Learnt()
{
    static LearntPairWidths* learnt = new LearntPairWidths; // used until the process ends
    return *learnt;
}
constexpr std::size_t kLearntFonts = 256;

// The slot of each character below 128 in the pair alphabet, -1 outside it.
constexpr std::array<std::int8_t, 128> kPairSlots = [] {
    std::array<std::int8_t, 128> table{};
    table.fill(-1);
    for (int i = 0; i < AnnoteTextMeter::kPairLetters; ++i)
        table[std::size_t(AnnoteTextMeter::kPairAlphabet[i])] = std::int8_t(i);
    return table;
}();

int PairSlot(char16_t c) { return c < kPairSlots.size() ? kPairSlots[c] : -1; }

// Texts longer than this are shaped whole (pairs would gain nothing).
constexpr qsizetype kPairTextMax = 256;

} // namespace

AnnoteTextMeter::PairWidths::PairWidths()
{
    std::fill(std::begin(single), std::end(single), kUnknownWidth);
    for (auto& row : pair)
        std::fill(std::begin(row), std::end(row), kUnknownWidth);
}

AnnoteTextMeter::AnnoteTextMeter(const QFont& font) : m_pixelSize(std::max(1, font.pixelSize()))
{
    if (!qGuiApp)
        return;
    m_metrics.emplace(font);
    m_height = RenderTrunc(m_metrics->height());
    // The widths learnt are the font's as resolved here: its description
    // names one family only and leaves out kerning and hinting, so those and
    // the resolved height go into the key too.
    m_fontKey = font.key() + QLatin1Char('|') + font.families().join(QLatin1Char(',')) + QLatin1Char('|') +
                QString::number(int(font.kerning())) + QString::number(int(font.hintingPreference())) +
                QLatin1Char('|') + QString::number(m_metrics->height(), 'g', 17);
    LearntPairWidths& learnt = Learnt();
    const std::lock_guard<std::mutex> lock(learnt.lock);
    const auto it = learnt.byFont.find(m_fontKey);
    if (it != learnt.byFont.end())
        m_widths = it->second;
}

AnnoteTextMeter::~AnnoteTextMeter()
{
    if (!m_learnt)
        return;
    // What this meter learnt joins what others did (the same shaper gives
    // the same widths, whoever asked first).
    LearntPairWidths& learnt = Learnt();
    const std::lock_guard<std::mutex> lock(learnt.lock);
    if (learnt.byFont.size() >= kLearntFonts && !learnt.byFont.count(m_fontKey))
        learnt.byFont.clear();
    PairWidths& kept = learnt.byFont[m_fontKey];
    for (int i = 0; i < kPairLetters; ++i) {
        if (std::isnan(kept.single[i]))
            kept.single[i] = m_widths.single[i];
        for (int j = 0; j < kPairLetters; ++j)
            if (std::isnan(kept.pair[i][j]))
                kept.pair[i][j] = m_widths.pair[i][j];
    }
}

double AnnoteTextMeter::Single(int slot) const
{
    double& w = m_widths.single[slot];
    if (std::isnan(w)) {
        w = m_metrics->horizontalAdvance(QString(QChar(kPairAlphabet[slot])));
        m_learnt = true;
    }
    return w;
}

double AnnoteTextMeter::Pair(int first, int second) const
{
    double& w = m_widths.pair[first][second];
    if (std::isnan(w)) {
        const QChar both[2] = {QChar(kPairAlphabet[first]), QChar(kPairAlphabet[second])};
        w = m_metrics->horizontalAdvance(QString(both, 2)) - Single(first) - Single(second);
        m_learnt = true;
    }
    return w;
}

bool AnnoteTextMeter::MeasuresByPairs(const QString& text)
{
    if (text.isEmpty() || text.size() > kPairTextMax)
        return false;
    for (const QChar c : text)
        if (PairSlot(c.unicode()) < 0)
            return false;
    return true;
}

QSize AnnoteTextMeter::Measure(const QString& text) const
{
    if (!m_metrics) {
        // No font system without an application: a plain estimate keeps
        // measuring usable from tools that run headless.
        return QSize(static_cast<int>(text.size()) * m_pixelSize / 2, m_pixelSize);
    }
    if (!MeasuresByPairs(text))
        return QSize(RenderTrunc(m_metrics->horizontalAdvance(text)), m_height);
    // Widths are whole 64ths of a pixel: their sum is exact in any order.
    double width = 0.0;
    int before = -1;
    for (const QChar c : text) {
        const int slot = PairSlot(c.unicode());
        width += Single(slot);
        if (before >= 0)
            width += Pair(before, slot);
        before = slot;
    }
    return QSize(RenderTrunc(width), m_height);
}

double ScreenPixelsPerMm(bool xAxis)
{
    double dpi = 96.0;
    if (qGuiApp) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const double d = xAxis ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
            if (d > 0.0)
                dpi = d;
        }
    }
    return dpi / 254.0 * 10.0;
}

void DrawCardinalSpline(QPainter* p, const QPoint* pts, int n, double tension)
{
    if (n < 2)
        return;
    QPainterPath path{QPointF(pts[0])};
    const double k = tension / 3.0;
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF p0 = pts[i > 0 ? i - 1 : 0];
        const QPointF p1 = pts[i];
        const QPointF p2 = pts[i + 1];
        const QPointF p3 = pts[i + 2 < n ? i + 2 : n - 1];
        path.cubicTo(p1 + k * (p2 - p0), p2 - k * (p3 - p1), p2);
    }
    p->strokePath(path, p->pen());
}

} // namespace render_detail


// ---------------------------------------------------------------- points

// The figures themselves, their sizes and the special symbols belong to the
// symbol sets; a point feature only hands itself over.
bool D2PointFeature::DrawGdi(QPainter* dc, MapDrawContext* ctx)
{
    if (!dc || !IsBuiltInPointSymbol(symbolCode))
        return true;
    return DrawPointFeatureGdi(dc, *this, ctx);
}

bool D2PointFeature::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity)
{
    if (!g || symbolCode < kPointSymbolLast)
        return true;
    return DrawPointFeatureGdiPlus(g, *this, ctx, RenderOpacity(opacity));
}

// ---------------------------------------------------------------- curves

bool D2CurveFeature::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity)
{
    if (!g)
        return true;
    std::vector<QPoint>& pts = RenderPointBuffer();
    const int n = render_detail::GatherCurvePoints(parts, render_detail::DeviceMapper(ctx, pageUnits), pts);
    if (n < 2)
        return true;
    const QColor argb = ColorRefToQColor(color, RenderOpacity(opacity));

    if (lineType >= 0) {
        // Decorated kinds are laid out in device pixels along the line and
        // need the page's zoom.
        if (!ctx)
            return true;
        double w = RenderPenWidth(ctx->PageLengthXToDevice(lineWidth * 0.1));
        if (w == 0.0)
            w = 1.0;
        // The decorated line sets up and restores the painter itself.
        DrawDecoratedLine(lineType, pts.data(), n, ctx->GetZoom() * decorationScale, g, argb, w, symbolSpacing,
                          symbolLength, symbolInternalSpacing);
        return true;
    }

    if (IsNoColor(color))
        return true;
    const double w = RenderPenWidth(LinePixelWidth(lineWidth, ctx));
    const QPen pen = DashStylePen(lineType, argb, w, DashStepPixels(lineType, dashUnit, ctx));
    RenderPenBrushGuard guard(g, true);
    g->setPen(pen);
    g->setBrush(Qt::NoBrush);
    if (tension != 0.0f) {
        render_detail::DrawCardinalSpline(g, pts.data(), n, tension);
        return true;
    }
    // Zoomed in, most of a long line lies off the device, and the stroker
    // would still work along all of it. A solid line is cut to the device
    // grown by more than half its width, so the cut ends and their caps stay
    // out of sight. Dashed lines keep every point: the painter's dash phase
    // along a polyline does not follow the arc length exactly enough for
    // pieces restarted at an offset to line up with it.
    // A band of a banded drawing paints rows of the image through a shift
    // by whole rows: the device is cut where it lies in the image.
    const QPaintDevice* device = g->device();
    const QTransform& toDevice = g->deviceTransform();
    const bool shifted = toDevice.type() == QTransform::TxTranslate && toDevice.dx() == std::trunc(toDevice.dx()) &&
                         toDevice.dy() == std::trunc(toDevice.dy()) && std::abs(toDevice.dx()) < 1e9 &&
                         std::abs(toDevice.dy()) < 1e9;
    if (pen.style() == Qt::SolidLine && device && (toDevice.isIdentity() || shifted)) {
        const int margin = static_cast<int>(w) + 2;
        // A band of a banded drawing cuts a line the painter draws in one
        // pixel steps (1 pixel or thinner) where the whole device cuts it:
        // such a line is stepped from where it starts, so it must start in
        // the same place. Wider lines are outlined, which no cut changes.
        const bool wholeDevice = ctx && ctx->HasBandRows() && w <= 1.0;
        const QRect onDevice = wholeDevice
                                   ? QRect(0, 0, device->width(), ctx->GetBandDeviceHeight())
                                   : QRect(0, 0, device->width(), device->height())
                                         .translated(-static_cast<int>(toDevice.dx()), -static_cast<int>(toDevice.dy()));
        const QRect grown = onDevice.adjusted(-margin, -margin, margin, margin);
        if (!render_detail::AllInside(pts.data(), n, grown)) {
            thread_local std::vector<QPointF> clipped;
            thread_local std::vector<int> runs;
            render_detail::ClipPolyline(pts.data(), n, QRectF(grown), clipped, runs);
            if (runs.size() == 1) {
                g->drawPolyline(clipped.data(), runs.front());
                return true;
            }
            // The pieces of a line that leaves and comes back are stroked as
            // one shape, as the whole line would be: where they overlap, a
            // translucent line is not laid on twice.
            QPainterPath path;
            int from = 0;
            for (int len : runs) {
                path.moveTo(clipped[static_cast<size_t>(from)]);
                for (int k = 1; k < len; ++k)
                    path.lineTo(clipped[static_cast<size_t>(from + k)]);
                from += len;
            }
            g->drawPath(path);
            return true;
        }
    }
    g->drawPolyline(pts.data(), n);
    return true;
}

// ---------------------------------------------------------------- polygons

bool D2PolygonFeature::DrawGdi(QPainter* dc, MapDrawContext* ctx)
{
    if (!dc)
        return true;
    std::vector<QPoint>& pts = RenderPointBuffer();
    const render_detail::DeviceMapper map(ctx, pageUnits);
    int n = 0;
    for (const auto& ring : rings)
        n = render_detail::GatherPolygonRing(ring.get(), map, pts, n);
    if (n <= 2 || fillStyle != -1)
        return true;

    QPen pen(Qt::NoPen);
    if (!IsNoColor(lineColor)) {
        const double w = ctx ? ctx->PageLengthXToDevice(lineWidth * 0.1) : lineWidth * 0.1;
        pen = QPen(ColorRefToQColor(lineColor), RenderTrunc(RenderPenWidth(w)), Qt::SolidLine, Qt::RoundCap,
                   Qt::RoundJoin);
    } else if (!IsNoColor(fillColor)) {
        // No outline colour: a hairline of the fill colour closes the shape
        // the same way the fill does.
        pen = QPen(ColorRefToQColor(fillColor), 0);
    }
    RenderPenBrushGuard guard(dc, false);
    dc->setPen(pen);
    dc->setBrush(IsNoColor(fillColor) ? QBrush(Qt::NoBrush) : QBrush(ColorRefToQColor(fillColor)));
    dc->drawPolygon(pts.data(), n, Qt::OddEvenFill);
    return true;
}

bool D2PolygonFeature::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity)
{
    if (!g)
        return true;
    const render_detail::DeviceMapper map(ctx, pageUnits);
    // Borderless rectangles (the cells of resistivity-depth sections, up to
    // millions a layer) skip the polygon fill's setup: same pixels.
    if (fillStyle == -1 && IsNoColor(lineColor) && rings.size() == 1 &&
        render_detail::FillRectangleRing(rings.front().get(), map, g, fillColor, RenderOpacity(opacity)))
        return true;
    std::vector<QPoint>& pts = RenderPointBuffer();
    // Where each ring starts in the gathered list: several rings are drawn
    // as one shape with holes (alternate fill), one outline per ring.
    thread_local std::vector<int> ringStarts;
    ringStarts.clear();
    int n = 0;
    for (const auto& ring : rings) {
        const int before = n;
        n = render_detail::GatherPolygonRing(ring.get(), map, pts, n);
        if (n > before)
            ringStarts.push_back(before);
    }
    const int alpha = RenderOpacity(opacity);
    const double penWidth = RenderPenWidth(ctx ? ctx->PageLengthXToDevice(lineWidth * 0.1) : lineWidth * 0.1);

    if (fillStyle == -2) {
        if (n < 2)
            return true;
        const QRect box = QRect(pts[0], QSize(pts[1].x() - pts[0].x(), pts[1].y() - pts[0].y())).normalized();
        RenderPenBrushGuard guard(g, true);
        g->setPen(IsNoColor(lineColor) ? QPen(Qt::NoPen) : QPen(ColorRefToQColor(lineColor, alpha), penWidth));
        g->setBrush(IsNoColor(fillColor) ? QBrush(Qt::NoBrush) : QBrush(ColorRefToQColor(fillColor, alpha)));
        g->drawEllipse(QRectF(box.x(), box.y(), box.width(), box.height()));
        return true;
    }
    if (n <= 2)
        return true;

    if (fillStyle == -1) {
        RenderPenBrushGuard guard(g, true);
        g->setPen(IsNoColor(lineColor) ? QPen(Qt::NoPen)
                                       : QPen(ColorRefToQColor(lineColor, alpha), penWidth, Qt::SolidLine,
                                              Qt::RoundCap, Qt::RoundJoin));
        g->setBrush(IsNoColor(fillColor) ? QBrush(Qt::NoBrush) : QBrush(ColorRefToQColor(fillColor, alpha)));
        if (ringStarts.size() <= 1) {
            g->drawPolygon(pts.data(), n, Qt::OddEvenFill);
        } else {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (size_t r = 0; r < ringStarts.size(); ++r) {
                const int from = ringStarts[r];
                const int to = r + 1 < ringStarts.size() ? ringStarts[r + 1] : n;
                path.moveTo(pts[from]);
                for (int i = from + 1; i < to; ++i)
                    path.lineTo(pts[i]);
                path.closeSubpath();
            }
            g->drawPath(path);
        }
        return true;
    }
    if (fillStyle < 0)
        return true;

    // Patterns and decorated borders take the ring closed explicitly.
    if (pts.size() < static_cast<size_t>(n) + 1)
        pts.resize(static_cast<size_t>(n) + 1);
    pts[n] = pts[0];
    RenderStateGuard guard(g);
    g->setRenderHint(QPainter::Antialiasing, true);
    FillPolygonPattern(fillStyle, pts.data(), n + 1, g, ColorRefToQColor(lineColor, alpha),
                       ColorRefToQColor(fillColor, alpha));
    if (borderColor != 0) {
        DrawDecoratedLine(PatternBorderLineType(borderStyle), pts.data(), n + 1, 1.0, g, ColorRefToQColor(borderColor, alpha), 0.5, 100.0, 15.0,
                          25.0);
    }
    return true;
}

// ---------------------------------------------------------------- annotations

void D2AnnoteFeature::ComputeTextBox(int box[2], int anchorPoint[2], QSize& size) const
{
    // Sizes and positions come from measured text and from files: they are
    // bounded first and the sums kept in 64 bits, so no value can overflow.
    const double cx = std::clamp(size.width(), -kRenderMaxTextPixels, kRenderMaxTextPixels);
    const double cy = std::clamp(size.height(), -kRenderMaxTextPixels, kRenderMaxTextPixels);
    const double theta = font.escapement / 1800.0 * kRenderPi;
    const double up = theta + kRenderPi / 2.0;
    // Baseline direction W and downward side H of the rotated text, from
    // the text origin (top-left of the unrotated text), y down.
    const double wxd = cx * std::cos(theta);
    const double wyd = -cx * std::sin(theta);
    const double hxd = -cy * std::cos(up);
    const double hyd = cy * std::sin(up);
    const long long wx = RenderTrunc(wxd), wy = RenderTrunc(wyd);
    const long long hx = RenderTrunc(hxd), hy = RenderTrunc(hyd);
    const long long minX = std::min({0LL, wx, hx, wx + hx});
    const long long maxX = std::max({0LL, wx, hx, wx + hx});
    const long long minY = std::min({0LL, wy, hy, wy + hy});
    const long long maxY = std::max({0LL, wy, hy, wy + hy});
    const long long w = maxX - minX;
    const long long h = maxY - minY;

    long long px = anchorPoint[0];
    long long py = anchorPoint[1];
    const int code = (anchor >= 0 && anchor <= 14) ? anchor : 7;
    if (code <= 8) {
        if (minX < 0)
            px -= minX;
        if (minY < 0)
            py -= minY;
        switch (code) {
        case 0: px -= w / 2; break;
        case 1: px -= w; break;
        case 2: px -= w; py -= h / 2; break;
        case 3: px -= w; py -= h; break;
        case 4: px -= w / 2; py -= h; break;
        case 5: py -= h; break;
        case 6: py -= h / 2; break;
        case 8: px -= w / 2; py -= h / 2; break;
        default: break;
        }
    } else {
        double mx = 0.0, my = 0.0;
        switch (code) {
        case 9: mx = -hxd; my = -hyd; break;
        case 11: mx = -(wxd + hxd / 2.0); my = -(wyd + hyd / 2.0); break;
        case 12: mx = -(wxd + hxd); my = -(wyd + hyd); break;
        case 13: mx = -wxd; my = -wyd; break;
        case 14: mx = -hxd / 2.0; my = -hyd / 2.0; break;
        default: break;
        }
        px += RenderTrunc(mx);
        py += RenderTrunc(my);
    }
    const auto toInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -2000000000, 2000000000)); };
    anchorPoint[0] = toInt(px);
    anchorPoint[1] = toInt(py);
    box[0] = toInt(px + minX);
    box[1] = toInt(py + minY);
    size = QSize(toInt(w), toInt(h));
}

namespace {

// The annotation's text drawn from its origin: rotated about it by the
// escapement (counter-clockwise on the screen), the origin being the top
// left of the unrotated text.
void PaintAnnoteText(QPainter* p, const QFont& font, const QString& text, const QColor& color, int x, int y,
                     int escapement)
{
    p->setFont(font);
    p->setPen(color);
    p->translate(x, y);
    if (escapement != 0)
        p->rotate(-static_cast<double>(escapement) * 0.1);
    const QFontMetricsF fm(font, p->device());
    p->drawText(QPointF(0.0, fm.ascent()), text);
}

// The drawn text box as the feature's box: in page centimetres or map units
// by the feature's unit.
D2DBox AnnoteBoxFromDevice(const MapDrawContext* ctx, bool pageUnits, const QPoint& q, const QSize& s)
{
    if (pageUnits) {
        const D2DPoint p = ctx->DeviceToPage(q);
        return D2DBox(p.x, p.x + ctx->DeviceLengthXToPage(s.width()), p.y,
                      p.y + ctx->DeviceLengthYToPage(s.height()));
    }
    const D2DPoint m = ctx->DeviceToMap(q);
    return D2DBox(m.x, m.x + s.width() / ctx->GetDevicePerMapUnitX(), m.y - s.height() / ctx->GetDevicePerMapUnitY(),
                  m.y);
}

} // namespace

void D2AnnoteFeature::DrawAnnoteText(QPainter* p, MapDrawContext* ctx, int px, bool smooth, const QColor& paint,
                                     bool keepBox)
{
    // Written only when it changes: a background drawing of a prepared page
    // at an unchanged zoom leaves the feature as it was.
    if (font.height != -px)
        font.height = -px;
    const QFont qf = render_detail::AnnoteFont(font);
    const QPoint at = ctx->ToDevice(D2DPoint(x, y), pageUnits);
    int box[2] = {0, 0};
    int origin[2] = {at.x(), at.y()};
    QSize s = render_detail::MeasureAnnoteText(qf, m_text);
    ComputeTextBox(box, origin, s);
    const int dx = RenderTrunc(ctx->PageLengthXToDevice(offsetX * 0.1));
    const int dy = RenderTrunc(ctx->PageLengthYToDevice(offsetY * 0.1));
    if (!IsNoColor(color) && !m_text.isEmpty()) {
        RenderStateGuard guard(p);
        p->setRenderHint(QPainter::Antialiasing, smooth);
        p->setRenderHint(QPainter::TextAntialiasing, smooth);
        PaintAnnoteText(p, qf, m_text, paint, origin[0] + dx, origin[1] + dy, font.escapement);
    }
    if (!keepBox) {
        const D2DBox measured = AnnoteBoxFromDevice(ctx, pageUnits, QPoint(box[0] + dx, box[1] + dy), s);
        if (!SameBox(CachedBoundRect(), measured))
            SetBoundRect(measured);
    }
}

bool D2AnnoteFeature::DrawGdi(QPainter* dc, MapDrawContext* ctx)
{
    if (!dc || !ctx)
        return false;
    const int px = RenderTrunc(ctx->PageLengthXToDevice(size * 0.1));
    if (px < 1)
        return false;
    DrawAnnoteText(dc, ctx, px, false, ColorRefToQColor(color), false);
    return true;
}

bool D2AnnoteFeature::DrawGdiPlus(QPainter* g, MapDrawContext* ctx, int opacity)
{
    if (!g || !ctx)
        return true;
    const int h = std::max(1, RenderTrunc(ctx->PageLengthXToDevice(size * 0.1)));
    // Text forced up to one pixel says nothing about where it would lie.
    DrawAnnoteText(g, ctx, h, true, ColorRefToQColor(color, RenderOpacity(opacity)), h <= 1);
    return true;
}

namespace {

// The cell the measuring font is set up for, left in the font record as the
// renderers leave theirs; the record is state of the feature, not of its
// geometry.
void SetMeasuringCell(ZrLogFont& font, double size, double rx, double ry)
{
    font.height = RenderTrunc(size * rx);
    font.width = RenderTrunc(size * ry);
}

// The fields of a font record AnnoteFont reads: records equal in them give
// the same font.
bool SameAnnoteFont(const ZrLogFont& a, const ZrLogFont& b)
{
    return a.height == b.height && a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.faceName == b.faceName;
}

// The box of text measured as s at the annotation's anchor, in the
// annotation's unit.
D2DBox TextExtentOf(const D2AnnoteFeature& a, QSize s, double rx, double ry, double scale)
{
    int box[2] = {0, 0};
    int origin[2] = {0, 0};
    a.ComputeTextBox(box, origin, s);
    const double cxPerCm = 10.0 * rx;
    const double cyPerCm = 10.0 * ry;
    if (a.pageUnits) {
        const double xmin = a.x + box[0] / cxPerCm;
        const double ymin = a.y + box[1] / cyPerCm;
        return D2DBox(xmin, xmin + s.width() / cxPerCm, ymin, ymin + s.height() / cxPerCm);
    }
    const double xmin = a.x + box[0] / cxPerCm * scale;
    const double ymax = a.y - box[1] / cyPerCm * scale;
    return D2DBox(xmin, xmin + s.width() / cxPerCm * scale, ymax - s.height() / cxPerCm * scale, ymax);
}

} // namespace

D2DBox D2AnnoteFeature::GetTextExtent(double scale) const
{
    const double rx = render_detail::ScreenPixelsPerMm(true);
    const double ry = render_detail::ScreenPixelsPerMm(false);
    auto* self = const_cast<D2AnnoteFeature*>(this);
    SetMeasuringCell(self->font, size, rx, ry);
    const render_detail::AnnoteTextMeter meter(render_detail::AnnoteFont(font));
    return TextExtentOf(*this, meter.Measure(m_text), rx, ry, scale);
}

D2AnnoteFeature::TextScreen D2AnnoteFeature::TextScreen::Current()
{
    return TextScreen{render_detail::ScreenPixelsPerMm(true), render_detail::ScreenPixelsPerMm(false)};
}

void D2AnnoteFeature::StoreTextExtents(D2AnnoteFeature* const* annotes, std::size_t count, double scale)
{
    if (!annotes || count == 0)
        return;
    StoreTextExtents(TextScreen::Current(), annotes, count, scale);
}

void D2AnnoteFeature::StoreTextExtents(const TextScreen& screen, D2AnnoteFeature* const* annotes, std::size_t count,
                                       double scale)
{
    if (!annotes || count == 0)
        return;
    const double rx = screen.pixelsPerMmX;
    const double ry = screen.pixelsPerMmY;
    // Shaping a text takes microseconds: a legend of a thousand entries to
    // shape is measured on several threads, each with its own font set-up
    // (a font's metrics may be used off the user-interface thread). Numbers,
    // measured by their pairs, cost too little to be worth the threads.
    constexpr std::size_t kTextsPerChunk = 64;
    constexpr std::size_t kSplitFrom = 4 * kTextsPerChunk;
    std::size_t shaped = 0;
    for (std::size_t i = 0; i < count && shaped < kSplitFrom; ++i)
        if (annotes[i] && !render_detail::AnnoteTextMeter::MeasuresByPairs(annotes[i]->m_text))
            ++shaped;
    const std::size_t splitFrom = shaped >= kSplitFrom ? kSplitFrom : count + 1;
    ForEachChunk(count, kTextsPerChunk, splitFrom, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::optional<render_detail::AnnoteTextMeter> meter;
        const ZrLogFont* meterFont = nullptr;
        for (std::size_t i = begin; i < end; ++i) {
            D2AnnoteFeature* a = annotes[i];
            if (!a)
                continue;
            SetMeasuringCell(a->font, a->size, rx, ry);
            if (!meter || !SameAnnoteFont(*meterFont, a->font)) {
                meter.emplace(render_detail::AnnoteFont(a->font));
                meterFont = &a->font;
            }
            a->SetBoundRect(TextExtentOf(*a, meter->Measure(a->m_text), rx, ry, scale));
        }
    });
}

} // namespace zr::model
