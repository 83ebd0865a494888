/*
 * Shows survey lines as polylines with optional text labels in a 3-D map. The curves come from a
 * line database, from callers or from an archive, and are held as separate x, y and z columns in
 * world coordinates. Geometry turns them into floats relative to an anchor, Compile records those
 * into a display list, and Draw replays the list under the current offset and vertical scale. The
 * methods here that replace or add curves or labels raise m_generation, which is how Draw learns
 * that its list is out of date. Building and reading both work on locals first and swap the result
 * in at the end.
 */
#include "scene3d/layers/C3DLinePath.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DXYZLabel.h"

#include <QColor>
#include <QImage>
#include <QOpenGLContext>

#include <GL/gl.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace zr::scene3d {

namespace {

// Compared with the version read from the record's tag: 10200 belongs to the tag 1.2.0 written
// here. Records from 10100 on carry the smoothing flag, and those from 10200 on also carry the
// labels.
constexpr int kLinePathVersion = 10200;
constexpr int kSmoothVersion = 10100;
constexpr std::int32_t kLinePathMaxCount = std::numeric_limits<std::int32_t>::max();
// The box a build starts from: a build without any valid row leaves it, and
// the scene ignores such a box.
constexpr double kLinePathEmptyMax = -3.4e38, kLinePathEmptyMin = 3.4e38;
// Label images above this height would only allocate: a damaged file's font
// size is held to it.
constexpr int kLinePathMaxPixels = 512;
const QString kLinePathFace = QStringLiteral("Arial");

QString LinePathTag() { return QStringLiteral("3DLinePath_1.2.0"); }

[[noreturn]] void RefuseLinePathRecord(const QString& layer)
{
    throw C3DMapReadError(
        zr::IsEnglish()
            ? QStringLiteral("The line path layer \"%1\" cannot be read: its record is damaged.").arg(layer)
            : QStringLiteral("测线图层“%1”无法读取：其记录已损坏。").arg(layer));
}

bool IsNullRowValue(double v) { return v == ZR_NULL_VALUE || !std::isfinite(v); }

// Written without branches so that the long columns of a survey are
// scanned at the speed of memory.
inline bool IsValidRow(double x, double y, double z)
{
    // A NaN fails every <= comparison, so the magnitude tests reject NaN and infinity together.
    // The single & evaluates all six tests, which is what keeps the code free of branches.
    constexpr double kLargest = std::numeric_limits<double>::max();
    return (x != ZR_NULL_VALUE) & (y != ZR_NULL_VALUE) & (z != ZR_NULL_VALUE) & (std::abs(x) <= kLargest) &
           (std::abs(y) <= kLargest) & (std::abs(z) <= kLargest);
}

#if defined(__SSE2__)
// Lanes that hold a value: not the null value, not infinite, not NaN.
inline __m128d ValidLanes(__m128d v)
{
    // Clearing the sign bit gives the absolute value. The not-equal test alone would let NaN pass,
    // since NaN differs from everything; the ordered <= test is what turns it away.
    const __m128d magnitude = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL)));
    return _mm_and_pd(_mm_cmpneq_pd(v, _mm_set1_pd(ZR_NULL_VALUE)),
                      _mm_cmple_pd(magnitude, _mm_set1_pd(std::numeric_limits<double>::max())));
}
#endif

// The index of the first row from `from` on without a point; `rows` when
// every one has one.
std::size_t FirstNullRow(const double* xs, const double* ys, const double* zs, std::size_t from, std::size_t rows)
{
    std::size_t k = from;
#if defined(__SSE2__)
    // Tests two rows at a time and stops at the first pair with a bad row, without saying which of
    // the two it is. With row 3 null among 5 rows, the pair 0-1 passes and the pair 2-3 breaks at
    // k = 2.
    for (; k + 2 <= rows; k += 2) {
        const __m128d valid = _mm_and_pd(_mm_and_pd(ValidLanes(_mm_loadu_pd(xs + k)), ValidLanes(_mm_loadu_pd(ys + k))),
                                         ValidLanes(_mm_loadu_pd(zs + k)));
        if (_mm_movemask_pd(valid) != 3)
            break;
    }
#endif
    // Finds the exact row inside the pair that stopped the loop above, and covers an odd last row.
    // In that example it steps over row 2 and returns 3.
    while (k < rows && IsValidRow(xs[k], ys[k], zs[k]))
        ++k;
    return k;
}

// Widens [lo, hi] to hold the values (none of them null).
void WidenRange(const double* v, std::size_t n, double& lo, double& hi)
{
    // With n = 0 the range stays as it is. Starting from a minimum of 3.4e38 and a maximum of
    // -3.4e38, a first value of 5 becomes both ends.
    std::size_t k = 0;
#if defined(__SSE2__)
    // Two pairs of running minima and maxima take four values per turn. They are merged with lo
    // and hi afterwards, and the scalar loop takes the up to three values left over.
    __m128d l0 = _mm_set1_pd(lo), l1 = l0, h0 = _mm_set1_pd(hi), h1 = h0;
    for (; k + 4 <= n; k += 4) {
        const __m128d a = _mm_loadu_pd(v + k), b = _mm_loadu_pd(v + k + 2);
        l0 = _mm_min_pd(l0, a);
        l1 = _mm_min_pd(l1, b);
        h0 = _mm_max_pd(h0, a);
        h1 = _mm_max_pd(h1, b);
    }
    double l[4], h[4];
    _mm_storeu_pd(l, l0);
    _mm_storeu_pd(l + 2, l1);
    _mm_storeu_pd(h, h0);
    _mm_storeu_pd(h + 2, h1);
    lo = std::min({lo, l[0], l[1], l[2], l[3]});
    hi = std::max({hi, h[0], h[1], h[2], h[3]});
#endif
    for (; k < n; ++k) {
        lo = std::min(lo, v[k]);
        hi = std::max(hi, v[k]);
    }
}

// The line's name without its version: the letter of its type and its number.
QString NameWithoutVersion(const ZrLine& line)
{
    QString name = line.GetLineFullName();
    if (const int version = line.GetLineVersion(); version != 0) {
        // The dot is part of the suffix, so only a whole version is cut: with version 2, "L100.2"
        // becomes "L100" but "L100.12" stays. Version 0 leaves the name alone.
        const QString suffix = QLatin1Char('.') + QString::number(version);
        if (name.endsWith(suffix))
            name.chop(suffix.size());
    }
    return name;
}

int LinePathLabelPixels(double fontSize)
{
    // Written as a negated comparison so that NaN also ends up at 1. Both limits are tested before
    // the conversion because converting a double outside int's range is undefined. A size of 14.9
    // gives 14.
    if (!(fontSize >= 1.0))
        return 1;
    if (fontSize >= kLinePathMaxPixels)
        return kLinePathMaxPixels;
    return int(fontSize);
}

} // namespace

C3DLinePath::C3DLinePath() : C3DLayer(layer3d::kLinePath) {}

C3DLinePath::~C3DLinePath() { ReleaseGl(); }

void C3DLinePath::ReleaseGl()
{
    if (!m_list)
        return;
    Release3DDisplayList(m_scene, m_list);
    // Cleared together with the list it describes, because Draw compares it with the wanted state
    // to decide whether the list is still current.
    m_compiled = {};
}

int C3DLinePath::GetCurvePointCount(int i) const
{
    if (i < 0 || i >= GetCurveCount())
        return 0;
    return int(Curves[std::size_t(i)].x.size());
}

std::vector<D3Point> C3DLinePath::CurvePoints(int i) const
{
    std::vector<D3Point> points;
    if (i < 0 || i >= GetCurveCount())
        return points;
    const PathColumns& c = Curves[std::size_t(i)];
    points.reserve(c.x.size());
    for (std::size_t k = 0; k < c.x.size(); ++k)
        points.push_back({c.x[k], c.y[k], c.z[k]});
    return points;
}

// Takes ownership of the curve, copies its points into columns and frees it on return; a null
// pointer is ignored. Extent is not widened here, unlike in BuildFromDatabase.
void C3DLinePath::AddCurve(std::unique_ptr<C3DCurve> curve)
{
    if (!curve)
        return;
    PathColumns c;
    const std::vector<D3Point>& pts = curve->Points();
    c.x.reserve(pts.size());
    c.y.reserve(pts.size());
    c.z.reserve(pts.size());
    for (const D3Point& p : pts) {
        c.x.push_back(p.x);
        c.y.push_back(p.y);
        c.z.push_back(p.z);
    }
    Curves.push_back(std::move(c));
    ++m_generation;
}

void C3DLinePath::ClearCurves()
{
    Curves.clear();
    ++m_generation;
}

void C3DLinePath::SetLabels(std::vector<D3Point> points, std::vector<QString> texts)
{
    // Points and texts are paired by index, so the longer list is cut: 3 points and 2 texts leave
    // 2 labels. Equal counts are also what Serialize demands when it reads them back.
    const std::size_t n = std::min(points.size(), texts.size());
    points.resize(n);
    texts.resize(n);
    LabelPoints = std::move(points);
    LabelTexts = std::move(texts);
    ++m_generation;
}

QString C3DLinePath::LabelText(const ZrLine& line, int format)
{
    // For style "L", number "100", version 2 and flight 7, format 0 gives "L 100.2:7", format 5
    // gives "100:7" and format 6 gives "100.2:7". An unknown format gives an empty text.
    switch (format) {
    case 0:
        return QStringLiteral("%1 %2.%3:%4")
            .arg(line.GetLineStyle(), line.GetLineNo())
            .arg(line.GetLineVersion())
            .arg(line.GetLineFlightNo());
    case 1:
        return QStringLiteral("%1.%2:%3").arg(NameWithoutVersion(line)).arg(line.GetLineVersion()).arg(line.GetLineFlightNo());
    case 2:
    case 8:
        return line.GetLineNo();
    case 3:
        return NameWithoutVersion(line);
    case 4:
        return QStringLiteral("%1.%2").arg(NameWithoutVersion(line)).arg(line.GetLineVersion());
    case 5:
        return QStringLiteral("%1:%2").arg(line.GetLineNo()).arg(line.GetLineFlightNo());
    case 6:
        return QStringLiteral("%1.%2:%3").arg(line.GetLineNo()).arg(line.GetLineVersion()).arg(line.GetLineFlightNo());
    case 7:
        return line.GetLineStyle();
    case 9:
        return QString::number(line.GetLineFlightNo());
    default:
        return QString();
    }
}

std::vector<D3Point> C3DLinePath::LabelAnchors(const D3Point& start, const D3Point& end, int location)
{
    // The longer of the two extents decides the direction, and a tie goes to north-south. From (0,
    // 0) to (-100, 20) the line heads west and counts as backwards, so location 1 returns the
    // start, its eastern end, and location 2 the western end.
    const double dx = end.x - start.x, dy = end.y - start.y;
    // A line runs backwards when it heads west (mostly east-west) or south.
    const bool backwards = std::abs(dx) > std::abs(dy) ? dx < 0 : dy < 0;
    switch (location) {
    case 0:
        return {start, end};
    case 1:
        return {backwards ? start : end};
    case 2:
        return {backwards ? end : start};
    default:
        return {};
    }
}

// Replaces the curves, labels and extent with those of the database's selected lines. Returns
// false without a database or when the user cancels, and then the present content is untouched.
// Unselected lines are skipped, so a curve's index need not match its line's index.
bool C3DLinePath::BuildFromDatabase(ZrDataBase* db)
{
    using namespace zr::items;
    if (!db)
        return false;
    SetProgressTitle(QStringLiteral("Create 3D Lines Map"));
    BeginProgress(500);
    StepProgress(0, 100);

    std::vector<PathColumns> curves;
    std::vector<D3Point> labelPoints;
    std::vector<QString> labelTexts;
    D3DBox box(kLinePathEmptyMax, kLinePathEmptyMin, kLinePathEmptyMax, kLinePathEmptyMin, kLinePathEmptyMax,
               kLinePathEmptyMin);
    const bool constantZ = ZChannel == -1;
    const int lines = db->GetLineCount();
    for (int i = 0; i < lines; ++i) {
        if (!StepProgress(i, lines)) {
            // The progress display is closed on this way out too; the curves gathered so far are
            // locals and are simply dropped.
            EndProgress();
            return false;
        }
        if (!db->GetLineSelect(i))
            continue;
        ZrLine* line = db->GetLine(i);
        if (!line)
            continue;
        // One bulk read per column, kept as the curve's own columns; a
        // missing column reads as nulls.
        const auto column = [line](int index) {
            const ZrChannel* channel = index >= 0 ? line->GetChannel(index) : nullptr;
            return channel ? channel->GetChannelValues() : std::vector<double>();
        };
        PathColumns c;
        c.x = column(XChannel);
        c.y = column(YChannel);
        // Rows past the end of a shorter column are nulls.
        std::size_t rows = std::min(c.x.size(), c.y.size());
        // A null constant gives an empty z column, which brings rows down to 0, so the line ends
        // up with an empty curve. A missing channel has the same effect through its empty column.
        if (constantZ)
            c.z.assign(IsNullRowValue(ZConstant) ? 0 : rows, ZConstant);
        else
            c.z = column(ZChannel);
        rows = std::min(rows, c.z.size());
        // Taken only after the columns are filled. The later resize only shrinks them, which does
        // not move their storage, so the label code can still use these pointers.
        double* xs = c.x.data();
        double* ys = c.y.data();
        double* zs = c.z.data();
        // The runs of valid rows move up over the null ones, in place.
        std::size_t n = FirstNullRow(xs, ys, zs, 0, rows);
        // n is where the next valid run goes and k is where reading stands. With row 2 of 5 null,
        // n starts at 2, the run 3-4 moves to 2-3 and n ends at 4. Since n never passes k, no
        // unread row is overwritten.
        for (std::size_t k = n; k < rows;) {
            while (k < rows && !IsValidRow(xs[k], ys[k], zs[k]))
                ++k;
            const std::size_t end = FirstNullRow(xs, ys, zs, k, rows);
            const std::size_t run = end - k;
            // memmove rather than memcpy, because a run longer than the gap overlaps its
            // destination: in that example row 3 is both source and target. The three columns must
            // move by the same amounts or the rows would mix.
            std::memmove(xs + n, xs + k, run * sizeof(double));
            std::memmove(ys + n, ys + k, run * sizeof(double));
            std::memmove(zs + n, zs + k, run * sizeof(double));
            n += run;
            k = end;
        }
        WidenRange(xs, n, box.minX, box.maxX);
        WidenRange(ys, n, box.minY, box.maxY);
        WidenRange(zs, n, box.minZ, box.maxZ);
        c.x.resize(n);
        c.y.resize(n);
        c.z.resize(n);
        // The texts and anchors are fixed at build time, so changing LabelFormat or LabelLocation
        // later does not alter labels already stored. A line with a single valid row has equal
        // ends, and location 0 then gives two labels at one spot.
        if (DrawLabel != 0 && n > 0) {
            const QString text = LabelText(*line, LabelFormat);
            for (const D3Point& p : LabelAnchors({xs[0], ys[0], zs[0]}, {xs[n - 1], ys[n - 1], zs[n - 1]}, LabelLocation)) {
                labelPoints.push_back(p);
                labelTexts.push_back(text);
            }
        }
        // A line without a valid row still has its (empty) curve.
        curves.push_back(std::move(c));
    }

    // Whole: the new curves replace the old in one step.
    Curves = std::move(curves);
    LabelPoints = std::move(labelPoints);
    LabelTexts = std::move(labelTexts);
    Extent = box;
    ++m_generation;
    EndProgress();
    return true;
}

D3DBox C3DLinePath::GetExtent() const { return MappedExtent(); }

LinePathGeometry C3DLinePath::Geometry() const
{
    LinePathGeometry g;
    // The anchor is subtracted in double before narrowing to float. Near 4,000,000 neighbouring
    // floats are 0.25 apart, so narrowing the raw coordinates first would lose that detail.
    const D3Point a = Anchor();
    std::size_t total = 0;
    for (const PathColumns& c : Curves)
        total += c.x.size();
    g.vertices.resize(total * 3);
    float* out = g.vertices.data();
    std::int32_t next = 0;
    for (const PathColumns& c : Curves) {
        const std::size_t n = c.x.size();
        if (n == 0)
            continue;
        // Strips index one shared vertex array, and empty curves get no strip. Curves of 3, 0 and
        // 2 points give first {0, 3} and count {3, 2}.
        g.first.push_back(next);
        g.count.push_back(std::int32_t(n));
        next += std::int32_t(n);
        for (std::size_t k = 0; k < n; ++k) {
            *out++ = float(c.x[k] - a.x);
            *out++ = float(c.y[k] - a.y);
            *out++ = float(c.z[k] - a.z);
        }
    }
    g.labels.reserve(LabelPoints.size());
    for (std::size_t k = 0; k < LabelPoints.size() && k < LabelTexts.size(); ++k) {
        const D3Point& p = LabelPoints[k];
        g.labels.push_back({float(p.x - a.x), float(p.y - a.y), float(p.z - a.z), LabelTexts[k]});
    }
    return g;
}

void C3DLinePath::Compile()
{
    const LinePathGeometry g = Geometry();
    // The list number is created once and reused: recording into an existing list replaces its
    // content. glGenLists returns 0 on failure, in which case Draw shows nothing and tries again
    // next time.
    if (!m_list)
        m_list = glGenLists(1);
    if (!m_list)
        return;
    const auto c = std::uint32_t(LineColor);
    const float r = float(c & 0xFF) / 255.0f, gr = float((c >> 8) & 0xFF) / 255.0f,
                b = float((c >> 16) & 0xFF) / 255.0f;
    glNewList(m_list, GL_COMPILE);
    // Recorded into the list together with its matching pop, so each replay restores the state it
    // changes.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_HINT_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_STIPPLE);
    // The flag is inverted: 0 turns smoothing on and any other value turns it off.
    if (Smooth == 0) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
    glColor4f(r, gr, b, Opacity);
    glLineWidth(GLfloat(LineWidth));
    if (!g.first.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        // Vertex array calls take effect at once and are not stored in a list, while glDrawArrays
        // copies the vertices into the list as it is recorded. The local geometry may therefore go
        // away after this method.
        glVertexPointer(3, GL_FLOAT, 0, g.vertices.data());
        for (std::size_t s = 0; s < g.first.size(); ++s)
            glDrawArrays(GL_LINE_STRIP, g.first[s], g.count[s]);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glDisable(GL_LINE_SMOOTH);
    // Labels in black, each text image at its anchor's raster position; GL
    // itself skips a label whose position falls outside the view.
    if (!g.labels.empty()) {
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        // Pixel store settings also act at once instead of being recorded. They have to be right
        // here, when glDrawPixels unpacks the image into the list; the image itself is not needed
        // at replay.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const int pixels = LinePathLabelPixels(FontSize);
        for (const LinePathGeometry::Label& label : g.labels) {
            const QImage image = TextImage(kLinePathFace, pixels, label.text, QColor(Qt::black));
            if (image.isNull())
                continue;
            glRasterPos3f(label.x, label.y, label.z);
            glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
        }
    }
    glPopAttrib();
    glEndList();
    ++m_compiles;
}

void C3DLinePath::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f || !QOpenGLContext::currentContext())
        return;
    // Holds the values baked into the list. The origin, zBase, zScale and zShift are missing
    // because they are applied as matrices below, so moving the view or changing the vertical
    // scale does not record the list again.
    const CompiledState wanted{m_generation, LineColor, LineWidth, Opacity, Smooth, LinePathLabelPixels(FontSize)};
    if (!m_list || !(m_compiled == wanted)) {
        Compile();
        m_compiled = wanted;
    }
    if (!m_list)
        return;
    glPushMatrix();
    glDepthMask(GL_TRUE);
    // The transform written last applies first: shift, then scale, then placement. With
    // Extent.minZ 100, zBase 0, zScale 2, zShift 5 and origin.z 0, a list height of 10 ends at 2 *
    // (10 + 5) + 200 = 230.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glCallList(m_list);
    // Depth writes are on only while the list runs and are left off afterwards, whatever they were
    // before.
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

bool C3DLinePath::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << LinePathTag();
        ar << XChannel << YChannel << ZChannel << LineWidth << LineColor << Smooth;
        ar << DrawLabel << LabelFormat << LabelLocation << FontSize;
        ar << std::int32_t(Curves.size());
        // Each curve in the curve record's layout: its count, then x y z.
        for (const PathColumns& c : Curves) {
            ar << std::int32_t(c.x.size());
            for (std::size_t k = 0; k < c.x.size(); ++k)
                ar << c.x[k] << c.y[k] << c.z[k];
        }
        // Label positions are written as floats, 12 bytes each, unlike the doubles of the curves;
        // the reader's element size relies on that.
        ar << std::int32_t(LabelPoints.size());
        for (const D3Point& p : LabelPoints)
            ar << float(p.x) << float(p.y) << float(p.z);
        ar << std::int32_t(LabelTexts.size());
        for (const QString& text : LabelTexts)
            ar << text;
        return true;
    }
    const int version = Read3DRecordTag(ar, QStringLiteral("3DLinePath"), kLinePathVersion);
    // Everything is read into locals first: a refused record changes nothing.
    std::int32_t x = 0, y = 0, z = 0, colour = 0;
    // Files older than the labels draw smoothed and unlabelled.
    std::int32_t smooth = 0, drawLabel = 0, format = LabelFormat, location = LabelLocation;
    // Starts from the present font size, as the format and location do, so a record without label
    // fields keeps those settings.
    double width = 0, fontSize = FontSize;
    std::vector<PathColumns> curves;
    std::vector<D3Point> points;
    std::vector<QString> texts;
    try {
        ar >> x >> y >> z >> width >> colour;
        if (version >= kSmoothVersion)
            ar >> smooth;
        if (version >= kLinePathVersion)
            ar >> drawLabel >> format >> location >> fontSize;
        // Each curve holds at least its count.
        const std::int32_t nCurves = ar.ReadCount(kLinePathMaxCount, 4);
        // A curve takes far more memory than its count in the file: room is
        // made as curves are read, beyond a first block.
        curves.reserve(std::min<std::size_t>(std::size_t(nCurves), 4096));
        for (std::int32_t i = 0; i < nCurves; ++i) {
            // The curve record: its count (checked against the bytes left), then x y z.
            const std::int32_t n = ar.ReadCount(kLinePathMaxCount, 3 * 8);
            PathColumns c;
            c.x.resize(std::size_t(n));
            c.y.resize(std::size_t(n));
            c.z.resize(std::size_t(n));
            for (std::size_t k = 0; k < std::size_t(n); ++k)
                ar >> c.x[k] >> c.y[k] >> c.z[k];
            curves.push_back(std::move(c));
        }
        if (version >= kLinePathVersion) {
            const std::int32_t nPoints = ar.ReadCount(kLinePathMaxCount, 3 * 4);
            points.resize(std::size_t(nPoints));
            for (D3Point& p : points) {
                float px = 0, py = 0, pz = 0;
                ar >> px >> py >> pz;
                p = {px, py, pz};
            }
            // Texts are paired with the points: the counts must agree.
            const std::int32_t nTexts = ar.ReadCount(kLinePathMaxCount, 1);
            // Raised inside the try block, and passed on by the first handler below.
            if (nTexts != nPoints)
                RefuseLinePathRecord(Name);
            texts.resize(std::size_t(nTexts));
            for (QString& text : texts)
                ar >> text;
        }
    } catch (const C3DMapReadError&) {
        // Goes on unchanged with the message it already has.
        throw;
    } catch (const CArchiveException&) {
        // A plain archive error, such as running out of data, becomes an error that names the
        // layer.
        RefuseLinePathRecord(Name);
    }
    // Nothing below reads the archive, so the layer's own fields change together or not at all.
    XChannel = x;
    YChannel = y;
    ZChannel = z;
    LineWidth = width;
    LineColor = colour;
    Smooth = smooth;
    DrawLabel = drawLabel;
    LabelFormat = format;
    LabelLocation = location;
    FontSize = fontSize;
    Curves = std::move(curves);
    LabelPoints = std::move(points);
    LabelTexts = std::move(texts);
    // Makes the next Draw record a new list for the curves just read.
    ++m_generation;
    return true;
}

void RegisterLinePathLayers()
{
    // The code argument is ignored because the class's constructor already sets its own type, and
    // each class here serves a single code.
    Zr3DBase::RegisterLayerType(layer3d::kLinePath, [](int) { return std::make_unique<C3DLinePath>(); });
    Zr3DBase::RegisterLayerType(layer3d::kXYZLabel, [](int) { return std::make_unique<C3DXYZLabel>(); });
}

} // namespace zr::scene3d
