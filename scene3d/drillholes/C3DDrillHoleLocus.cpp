/*
 * Draws drill-hole traces as coloured tubes with collar symbols and labels them with hole IDs,
 * depth ticks and final depths. The traces, computed from the collar and survey tables or read
 * from an archive, are the source; a build derives from them the mesh, then the label positions,
 * then the packed label pictures, and needs no GL for that. The upload follows at the end of the
 * build when a context can be had, otherwise at the next draw. A draw checks generation and
 * opacity, renders the tubes under the layer's matrix, and then the labels while that matrix is
 * still in place, because their screen positions are computed from it.
 */
#include "scene3d/drillholes/C3DDrillHoleLocus.h"

#include "libs/linedb/ProcessTools.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/DrillHoleTables.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

namespace zr::scene3d::drillholes {

namespace {

// The newest record version the reader accepts, 1.1.0 as one number; it has to move together with
// the text in LocusTag.
constexpr int kVersion = 10100;
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();
// The label font's pixel size: the textures are drawn scaled to the labels'
// heights.
constexpr int kLabelPixels = 28;
// The pages the label pictures are packed into: rows of one picture's
// height and a pixel of space around each picture, so that filtering never
// reaches a neighbour.
constexpr int kPageWidth = 2048;
constexpr int kPageHeight = 2048;
// 28 pixels of picture and one of space above and below, so a page of 2048 holds 68 rows.
constexpr int kRowHeight = kLabelPixels + 2;
// Depth ticks of one hole beyond this many are not made: a tick spacing far
// below the hole's length (a typing slip) would otherwise ask for millions
// of labels nobody can read.
constexpr std::int64_t kMaxTicksPerHole = 10000;
// Nor beyond this many over the layer: a record of a few kilobytes must
// not make gigabytes of labels.
constexpr std::size_t kMaxTicks = 1000000;
// The bytes a record needs at least for one trace (the ID's length and the
// point count) and for one point.
constexpr qint64 kTraceBytes = 1 + 4;

QString LocusTag() { return QStringLiteral("3DDrillHoleLocus_1.1.0"); }

// One opener for the whole process, created at the first call. While it is empty,
// MakeLabelTextures opens the font through C3DFont itself.
C3DDrillHoleLocus::FontOpener& FontOpenerSeam()
{
    static C3DDrillHoleLocus::FontOpener opener;
    return opener;
}

// A record whose counts break what drawing relies on: the map is not
// opened, and the user learns which layer.
[[noreturn]] void RefuseRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The drill-hole layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("钻孔图层“%1”无法读取：%2。").arg(layer, chinese));
}

// A count of the record, checked against the bytes left before anything
// is allocated for it.
std::int32_t ReadCheckedCount(CArchive& ar, const QString& layer, qint64 minBytesEach, const QString& what,
                              const QString& whatChinese)
{
    // An error that is already a map read error passes through unchanged, and so does an archive
    // error with another cause. Only a bad-schema failure is turned into the message that names
    // the layer and the damaged count.
    try {
        return ar.ReadCount(kMaxCount, minBytesEach);
    } catch (const C3DMapReadError&) {
        throw;
    } catch (const CArchiveException& e) {
        if (e.m_cause != CArchiveException::badSchema)
            throw;
        RefuseRecord(layer, QStringLiteral("its %1 count is damaged").arg(what),
                     QStringLiteral("%1数目已损坏").arg(whatChinese));
    }
}

// Paths are stored relative to the project and made absolute again by the counterpart below, so
// both have to be used in pairs.
QString ProjectPathForStore(const QString& path) { return ProcessTools::GetRelativePathForProj(path, QString()); }
QString ProjectPathFromStore(const QString& stored) { return ProcessTools::GetAbsolutePathForProj(stored, QString()); }

std::vector<D3Point> PointsOf(const DrillHoleTrace& trace)
{
    std::vector<D3Point> points(trace.Points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {trace.Points[i].x, trace.Points[i].y, trace.Points[i].z};
    return points;
}

// Column-major 4 × 4 matrices, as GL hands them out.
using Matrix = std::array<double, 16>;

// Element (row, c) sits at c * 4 + row. The product a * b applies b first, which is why the caller
// passes the projection first and the modelview second.
Matrix Multiply(const double a[16], const double b[16])
{
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[std::size_t(c * 4 + row)] = s;
        }
    return r;
}

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool Invert(const Matrix& m, Matrix& out)
{
    // The left half holds the matrix and the right half the identity. The row operations that turn
    // the left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) {
            a[row][c] = m[std::size_t(c * 4 + row)];
            a[row][c + 4] = row == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int row = c + 1; row < 4; ++row)
            if (std::fabs(a[row][c]) > std::fabs(a[pivot][c]))
                pivot = row;
        // Even the largest candidate in the column is zero, so the matrix has no inverse. The
        // output is left untouched.
        if (a[pivot][c] == 0.0)
            return false;
        // Swaps all 8 columns, so the right half goes through the same steps as the left.
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] /= d;
        for (int row = 0; row < 4; ++row) {
            if (row == c)
                continue;
            // Kept in a variable because the loop below overwrites a[row][c] itself at k = c.
            const double f = a[row][c];
            if (f != 0.0)
                for (int k = 0; k < 8; ++k)
                    a[row][k] -= f * a[c][k];
        }
    }
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            out[std::size_t(c * 4 + row)] = a[row][c + 4];
    return true;
}

// The window mapping of one frame: the product of projection and modelview
// and its inverse, taken once, so that thousands of labels cost a few
// multiplications each.
struct WindowMapping {
    Matrix forward{};
    Matrix inverse{};
    int viewport[4] = {0, 0, 1, 1};

    // Reads the matrices as they are at the call, so the layer's own placement has to be on the
    // modelview stack by then. False for an empty viewport or a singular product; the mapping must
    // not be used in that case.
    bool Capture()
    {
        double modelview[16], projection[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        forward = Multiply(projection, modelview);
        return viewport[2] > 0 && viewport[3] > 0 && Invert(forward, inverse);
    }

    // False behind the eye (a mirrored projection) or before the near plane.
    bool Project(double x, double y, double z, double& wx, double& wy, double& wz) const
    {
        const Matrix& m = forward;
        const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        // Written as a negation so that NaN is refused too, and so that the divisions below never
        // meet a zero.
        if (!(cw > 0.0))
            return false;
        // From the range -1 to 1 into pixels: in a viewport 800 wide starting at 0, cx / cw = 0.5
        // gives (0.5 + 1) * 0.5 * 800 = 600.
        wx = viewport[0] + (cx / cw + 1.0) * 0.5 * viewport[2];
        wy = viewport[1] + (cy / cw + 1.0) * 0.5 * viewport[3];
        wz = (cz / cw + 1.0) * 0.5;
        return wz >= 0.0;
    }

    // The reverse of Project for the same frame: a window position and depth back to the
    // coordinates that glVertex expects under the current matrices. A zero w gives the point 0, 0,
    // 0 instead of a division by zero.
    void Unproject(double wx, double wy, double wz, double out[3]) const
    {
        const double nx = (wx - viewport[0]) / viewport[2] * 2.0 - 1.0;
        const double ny = (wy - viewport[1]) / viewport[3] * 2.0 - 1.0;
        const double nz = wz * 2.0 - 1.0;
        const Matrix& m = inverse;
        const double w = m[3] * nx + m[7] * ny + m[11] * nz + m[15];
        const double inv = w != 0.0 ? 1.0 / w : 0.0;
        out[0] = (m[0] * nx + m[4] * ny + m[8] * nz + m[12]) * inv;
        out[1] = (m[1] * nx + m[5] * ny + m[9] * nz + m[13]) * inv;
        out[2] = (m[2] * nx + m[6] * ny + m[10] * nz + m[14]) * inv;
    }
};

// Where a label's quad goes relative to its projected anchor.
enum class LabelPlace { Above, Below, Right };

// Draws each label as a quad of fixed pixel height: the anchor is projected to the window, the
// quad is laid out there in pixels, and its corners are projected back. Consecutive labels with
// the same GL texture share one glBegin block, which is why the caller passes an order sorted by
// texture.
void DrawLabelList(const WindowMapping& mapping, const D3Point& anchor, const std::vector<TraceLabel>& labels,
                   const std::vector<int>& order, const std::vector<C3DTextTexture>& textures, int height,
                   int offset, LabelPlace place)
{
    unsigned bound = 0;
    bool open = false;
    const double h = height;
    for (int index : order) {
        const TraceLabel& label = labels[std::size_t(index)];
        // Labels have index -1 when the font could not be opened.
        if (label.TextureIndex < 0 || label.TextureIndex >= int(textures.size()))
            continue;
        const C3DTextTexture& texture = textures[std::size_t(label.TextureIndex)];
        // Texture 0 means that the page is not in GL; an aspect of 0 marks an empty text, whose
        // quad would have no width.
        if (texture.texture == 0 || !(texture.aspect > 0.0))
            continue;
        double wx = 0, wy = 0, wz = 0;
        // Labels keep full coordinates, while the matrix in place already contains the shift to
        // the anchor, so the anchor is subtracted here.
        if (!mapping.Project(label.x - anchor.x, label.y - anchor.y, label.z - anchor.z, wx, wy, wz))
            continue;
        const double w = h * texture.aspect;
        // Window y grows upwards. At h = 20, aspect 3 and an anchor at y = 100 the quad is 60 wide
        // and spans 110 to 130 for Above, 70 to 90 for Below and 90 to 110 for Right, so Above and
        // Below keep half a text height of distance.
        double x0 = wx - w / 2, x1 = wx + w / 2, y0 = wy + h / 2, y1 = wy + 1.5 * h;
        if (place == LabelPlace::Below) {
            y0 = wy - 1.5 * h;
            y1 = wy - h / 2;
        } else if (place == LabelPlace::Right) {
            x0 = wx + offset;
            x1 = x0 + w;
            y0 = wy - h / 2;
            y1 = wy + h / 2;
        }
        // A texture cannot be bound between glBegin and glEnd, so the open block has to be closed
        // before the change.
        if (texture.texture != bound) {
            if (open)
                glEnd();
            glBindTexture(GL_TEXTURE_2D, texture.texture);
            bound = texture.texture;
            glBegin(GL_QUADS);
            open = true;
        }
        // Corners go from top left over top right and bottom right to bottom left. The upper edge
        // takes t0, which MakeLabelTextures sets to the text's top.
        const double cx[4] = {x0, x1, x1, x0};
        const double cy[4] = {y1, y1, y0, y0};
        const float s[4] = {texture.s0, texture.s1, texture.s1, texture.s0};
        const float t[4] = {texture.t0, texture.t0, texture.t1, texture.t1};
        for (int i = 0; i < 4; ++i) {
            double p[3];
            // All four corners use the anchor's window depth, so the text faces the viewer and is
            // hidden by whatever lies in front of its anchor.
            mapping.Unproject(cx[i], cy[i], wz, p);
            glTexCoord2f(s[i], t[i]);
            glVertex3d(p[0], p[1], p[2]);
        }
    }
    if (open)
        glEnd();
}

// Label indices ordered by texture, ties in list order.
std::vector<int> TextureOrder(const std::vector<TraceLabel>& labels)
{
    // Pictures are packed into pages in index order, so labels sorted by index also run through
    // the pages in order and a list changes texture at most once per page.
    std::vector<int> order(labels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&labels](int a, int b) {
        return labels[std::size_t(a)].TextureIndex < labels[std::size_t(b)].TextureIndex;
    });
    return order;
}

} // namespace

C3DDrillHoleLocus::C3DDrillHoleLocus() : C3DLayer(layer3d::kDrillTrace) {}

// Both releases need the scene's context and therefore happen here, while m_scene can still be
// used.
C3DDrillHoleLocus::~C3DDrillHoleLocus()
{
    ReleaseLabelPages();
    m_buffer.Release(m_scene);
}

// Replaces the opener for all layers of the process; an empty function brings the normal font
// opening back.
void C3DDrillHoleLocus::SetFontOpenerForTest(FontOpener opener) { FontOpenerSeam() = std::move(opener); }

// Gathers the column choices for the trace computation. SetChannels is its mirror image: a new
// column has to be added to both, and to both directions of Serialize.
DrillHoleChannels C3DDrillHoleLocus::Channels() const
{
    DrillHoleChannels c;
    c.DrillHoleID = DrillHoleID;
    c.DrillHoleX = DrillHoleX;
    c.DrillHoleY = DrillHoleY;
    c.DrillHoleZ = DrillHoleZ;
    c.DrillHoleZValue = DrillHoleZValue;
    c.DrillHoleDepth = DrillHoleDepth;
    c.SurveyID = SurveyID;
    c.SurveyExtend = SurveyExtend;
    c.SurveyAzimuth = SurveyAzimuth;
    c.SurveyDip = SurveyDip;
    return c;
}

void C3DDrillHoleLocus::SetChannels(const DrillHoleChannels& c)
{
    DrillHoleID = c.DrillHoleID;
    DrillHoleX = c.DrillHoleX;
    DrillHoleY = c.DrillHoleY;
    DrillHoleZ = c.DrillHoleZ;
    DrillHoleZValue = c.DrillHoleZValue;
    DrillHoleDepth = c.DrillHoleDepth;
    SurveyID = c.SurveyID;
    SurveyExtend = c.SurveyExtend;
    SurveyAzimuth = c.SurveyAzimuth;
    SurveyDip = c.SurveyDip;
}

QString C3DDrillHoleLocus::TickText(double depth)
{
    QString text = QString::asprintf("%0.2f", depth);
    // The zeros are cut only behind a decimal point: 12.50 becomes "12.5" and 100.00 becomes
    // "100". The point itself ends the loop, so 100 is not shortened to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Keeps both decimals, unlike the ticks: a depth of 120.5 reads "120.50m".
QString C3DDrillHoleLocus::BottomText(double depth) { return QString::asprintf("%0.2fm", depth); }

// Computes into a local list and hands it to AdoptTraces only on success, so a failed call leaves
// the old traces and their drawing in place and changes only the error text.
bool C3DDrillHoleLocus::CreateTraces(ZrDataBase* collar, ZrDataBase* survey, QStringList* holesWithoutSurvey)
{
    if (!collar) {
        m_lastError = zr::IsEnglish() ? QStringLiteral("No collar table was given.")
                                      : QStringLiteral("未指定孔口表。");
        return false;
    }
    std::vector<DrillHoleTrace> traces;
    const DrillTableResult result = ComputeDrillHoleTraces(collar, survey, Channels(), traces, holesWithoutSurvey);
    if (!result) {
        m_lastError = result.message;
        return false;
    }
    m_lastError.clear();
    AdoptTraces(std::move(traces));
    return true;
}

// Takes over the traces, derives the extent from their points and builds. The extent has to come
// before the build, since the mesh is written relative to it.
void C3DDrillHoleLocus::AdoptTraces(std::vector<DrillHoleTrace>&& traces)
{
    Traces = std::move(traces);
    // Starts inverted so that the first point sets each bound. If no hole has a point it stays so,
    // and BuildGeometry and Draw test the extent before they use it.
    D3DBox box(-3.4e38, 3.4e38, -3.4e38, 3.4e38, -3.4e38, 3.4e38);
    for (const DrillHoleTrace& trace : Traces)
        for (const TracePoint& p : trace.Points) {
            box.maxX = std::max(box.maxX, p.x);
            box.minX = std::min(box.minX, p.x);
            box.maxY = std::max(box.maxY, p.y);
            box.minY = std::min(box.minY, p.y);
            box.maxZ = std::max(box.maxZ, p.z);
            box.minZ = std::min(box.minZ, p.z);
        }
    Extent = box;
    Build();
}

// Makes the mesh from the traces and the style, without GL. With no traces or no valid extent the
// mesh is empty but still gets a new generation, so an older mesh in the GL buffer is replaced as
// well.
void C3DDrillHoleLocus::BuildGeometry()
{
    TubeMesh mesh;
    if (!Extent.IsInvalid() && !Traces.empty()) {
        const DHLocusParam& p = DHLocus_Param;
        TraceStyle style;
        style.symbol = p.Symbol;
        style.symbolSize = p.SymbolSize;
        style.tubeWidth = p.LocusWidth;
        // The opacity goes into the vertex colours here, so a later change of it needs a rebuild;
        // Draw watches for that through BuiltOpacity.
        style.symbolColour = TubeColourOf(p.clrSymbol, Opacity);
        style.tubeColour = TubeColourOf(p.clrLocus, Opacity);
        // Vertices are written relative to Anchor(), while Draw translates by the extent's minimum
        // corner. The two have to be the same point, or the tubes move away from their place.
        TubeMeshWriter writer(mesh, Anchor());
        std::vector<std::vector<D3Point>> points;
        points.reserve(Traces.size());
        for (const DrillHoleTrace& trace : Traces)
            points.push_back(PointsOf(trace));
        // Every symbol first, then every tube: the order decides how a
        // see-through layer blends, and files drawn before look the same.
        for (const auto& hole : points)
            AppendCollarPrisms(writer, hole, style);
        for (const auto& hole : points)
            AppendTraceTube(writer, hole, style);
    }
    m_mesh = std::move(mesh);
    ++m_generation;
}

// Places the label texts in map coordinates and gives them no picture yet; MakeLabelTextures does
// that afterwards. A hole without points gets no label, and one with a single point gets its ID
// and final depth but no ticks.
void C3DDrillHoleLocus::BuildLabels()
{
    CollarLabels.clear();
    DepthLabels.clear();
    BottomLabels.clear();
    const DHLocusParam& p = DHLocus_Param;
    const double h = double(float(p.SymbolSize / 20.0));
    for (const DrillHoleTrace& trace : Traces) {
        const std::vector<TracePoint>& pts = trace.Points;
        const std::size_t n = pts.size();
        if (n == 0)
            continue;
        const double last = pts.back().depth;
        // A spacing of zero or less switches the ticks off. The finite test catches a quotient
        // that overflows for a tiny spacing, and a depth that is not a number.
        if (p.ScaleSpace > 0.0 && n >= 2 && std::isfinite(last / p.ScaleSpace)) {
            // A hole of 105 with a spacing of 25 gives floor(4.2) = 4 ticks, at 25, 50, 75 and
            // 100; depth 0 gets none. The limit is applied before the conversion, because a double
            // too large for the integer type must not be converted.
            const double ticks = std::floor(last / p.ScaleSpace);
            const std::int64_t count = ticks < 1.0 ? 0 : std::int64_t(std::min<double>(ticks, kMaxTicksPerHole));
            // Depths along a desurveyed hole never fall: the segment of each
            // tick is then found by walking on from the last one. A trace
            // read from a file whose depths fall is searched from its top.
            const bool rising = std::is_sorted(pts.begin(), pts.end(),
                                               [](const TracePoint& a, const TracePoint& b) {
                                                   return a.depth < b.depth;
                                               });
            // Kept from tick to tick. With points at depths 0, 60 and 105, tick 50 lies in segment
            // 0; for tick 75 the index moves to segment 1, where t = (75 - 60) / 45 = 1/3.
            std::size_t k = 0;
            for (std::int64_t l = 1; l <= count && DepthLabels.size() < kMaxTicks; ++l) {
                const double w = double(l) * p.ScaleSpace;
                if (!rising)
                    k = 0;
                while (k + 1 < n && !(pts[k].depth <= w && w <= pts[k + 1].depth))
                    ++k;
                // No segment contains this depth. In a rising trace that holds for the deeper
                // ticks too; otherwise the next tick starts again from the top.
                if (k + 1 >= n) {
                    if (rising)
                        break; // deeper ticks find no segment either
                    continue;
                }
                const TracePoint& a = pts[k];
                const TracePoint& b = pts[k + 1];
                const double span = b.depth - a.depth;
                // Two points at the same depth would divide by zero; the label then sits on the
                // upper one.
                const double t = span != 0.0 ? (w - a.depth) / span : 0.0;
                TraceLabel label;
                label.x = a.x + t * (b.x - a.x);
                label.y = a.y + t * (b.y - a.y);
                label.z = a.z + t * (b.z - a.z);
                label.Text = TickText(w);
                DepthLabels.push_back(std::move(label));
            }
        }
        TraceLabel id;
        id.x = pts.front().x;
        id.y = pts.front().y;
        id.z = pts.front().z - (p.Symbol != 0 ? h : 0.0);
        id.Text = trace.HoleID;
        CollarLabels.push_back(std::move(id));
        TraceLabel bottom;
        bottom.x = pts.back().x;
        bottom.y = pts.back().y;
        bottom.z = pts.back().z + (p.Symbol != 0 ? h : 0.0);
        bottom.Text = BottomText(last);
        BottomLabels.push_back(std::move(bottom));
    }
}

// Gives each label a picture in three steps: number the distinct texts, pack their pictures into
// pages, then compute the texture coordinates once the page heights are final. Everything stays in
// memory; UploadLabelPages brings the pages into GL. False when the font cannot be opened, and the
// labels are then not drawn.
bool C3DDrillHoleLocus::MakeLabelTextures()
{
    ReleaseLabelPages();
    CollarLabelTextures.clear();
    DepthLabelTextures.clear();
    BottomLabelTextures.clear();
    m_collarOrder.clear();
    m_depthOrder.clear();
    m_bottomOrder.clear();
    // Stays false on the early return below, which keeps DrawLabels from using lists that are
    // empty or half made.
    m_labelsReady = false;
    C3DFont font;
    const FontOpener& opener = FontOpenerSeam();
    const bool opened = opener ? opener(font, kLabelPixels, DHLocus_Param.LabelFont)
                               : font.Open(kLabelPixels, DHLocus_Param.LabelFont);
    // The font is opened only to learn whether it can be; the pictures below come from TextImage,
    // not from this object.
    font.Close();
    if (!opened) {
        // Takes away the indices of an earlier run, which would point into texture lists that have
        // just been emptied.
        for (auto* list : {&CollarLabels, &BottomLabels, &DepthLabels})
            for (TraceLabel& label : *list)
                label.TextureIndex = -1;
        return false;
    }
    // One entry per distinct text (exact, case-sensitive), in the order
    // first met.
    const auto distinct = [](std::vector<TraceLabel>& labels, std::vector<C3DTextTexture>& textures) {
        // Labels with equal text share one entry: the tick "50" of a hundred holes is drawn and
        // packed once. The index counts within the list passed in, so the three label lists have
        // separate numbering.
        QHash<QString, int> byText;
        for (TraceLabel& label : labels) {
            auto found = byText.constFind(label.Text);
            if (found == byText.constEnd()) {
                C3DTextTexture entry;
                entry.text = label.Text;
                textures.push_back(std::move(entry));
                found = byText.insert(label.Text, int(textures.size()) - 1);
            }
            label.TextureIndex = found.value();
        }
    };
    distinct(CollarLabels, CollarLabelTextures);
    distinct(BottomLabels, BottomLabelTextures);
    distinct(DepthLabels, DepthLabelTextures);

    // The pictures, drawn by the text cache in black, packed row by row
    // into pages; a page holds some two thousand hole IDs.
    struct Cell {
        int page, x, y;
    };
    const QString face = DHLocus_Param.LabelFont;
    // Starts as if a row were full, so the first picture goes on to open a page and sets both
    // values to 0. The position is shared by the three lists, which therefore continue in the same
    // pages.
    int x = kPageWidth, y = 0;
    const auto pack = [&](std::vector<C3DTextTexture>& textures, std::vector<int>& pageOf) {
        std::vector<Cell> cells;
        cells.reserve(textures.size());
        for (C3DTextTexture& entry : textures) {
            const QImage image = TextImage(face, kLabelPixels, entry.text, QColor(0, 0, 0));
            // A picture wider than a page is cut so that it still fits with its pixel of space on
            // either side; the advance is limited to the same width.
            const int w = std::min(image.width(), kPageWidth - 2);
            const double advance = std::min(TextAdvance(face, kLabelPixels, entry.text), double(w));
            // At x = 2000 a picture 60 wide would end at 2062, beyond 2048, and starts a new row.
            if (x + w + 2 > kPageWidth) {
                x = 0;
                y += kRowHeight;
            }
            // After the 68th row y is 2040, and 2040 + 30 exceeds 2048, so the next row opens a
            // new page.
            if (m_pages.empty() || y + kRowHeight > kPageHeight) {
                // The vector starts out as zeros, so the space around the pictures is fully
                // transparent.
                m_pages.push_back(LabelPage{kPageWidth, kPageHeight,
                                            std::vector<std::uint8_t>(std::size_t(kPageWidth) * kPageHeight), 0});
                x = 0;
                y = 0;
            }
            LabelPage& page = m_pages.back();
            // Rows beyond 28 are dropped, as they would run into the row of pictures next to this
            // one.
            const int rows = std::min(image.height(), kRowHeight - 2);
            for (int r = 0; r < rows; ++r) {
                const uchar* from = image.constScanLine(r);
                // The offset of one in both directions leaves the border of space free. Only the
                // fourth byte of each 4-byte pixel is copied: the coverage is enough, since the
                // colour is chosen when drawing.
                std::uint8_t* to = page.alpha.data() + std::size_t(y + 1 + r) * std::size_t(kPageWidth) + std::size_t(x + 1);
                for (int c = 0; c < w; ++c)
                    to[c] = from[4 * c + 3];
            }
            // Width follows the text's advance and not the picture's width, and s1 below uses the
            // same measure, so the glyphs are not stretched. Zero for an empty text makes
            // DrawLabelList skip it.
            entry.aspect = entry.text.isEmpty() ? 0.0 : advance / kLabelPixels;
            // The pixel position is remembered because t depends on the page height, which for the
            // last page is known only after all three lists are packed.
            cells.push_back({int(m_pages.size()) - 1, x + 1, y + 1});
            pageOf.push_back(int(m_pages.size()) - 1);
            entry.s0 = float(x + 1) / float(kPageWidth);
            entry.s1 = float((x + 1 + advance) / kPageWidth);
            x += w + 2;
        }
        return cells;
    };
    const std::vector<Cell> collar = pack(CollarLabelTextures, m_collarPage);
    const std::vector<Cell> bottom = pack(BottomLabelTextures, m_bottomPage);
    const std::vector<Cell> depth = pack(DepthLabelTextures, m_depthPage);
    // The last page keeps only the rows it uses.
    if (!m_pages.empty()) {
        // A page with a single row shrinks from 2048 to 30 rows. The cut has to come after the
        // packing and before the coordinates, which divide by this height.
        LabelPage& last = m_pages.back();
        last.height = y + kRowHeight;
        last.alpha.resize(std::size_t(last.width) * std::size_t(last.height));
    }
    const auto place = [this](std::vector<C3DTextTexture>& textures, const std::vector<Cell>& cells) {
        for (std::size_t i = 0; i < textures.size(); ++i) {
            // On a page 30 high with the picture at y = 1, t1 is 1/30 and t0 is 29/30.
            const double h = m_pages[std::size_t(cells[i].page)].height;
            // Rows run bottom-up: the text's top is the higher t.
            textures[i].t1 = float(cells[i].y / h);
            textures[i].t0 = float((cells[i].y + kLabelPixels) / h);
        }
    };
    place(CollarLabelTextures, collar);
    place(BottomLabelTextures, bottom);
    place(DepthLabelTextures, depth);
    m_collarOrder = TextureOrder(CollarLabels);
    m_depthOrder = TextureOrder(DepthLabels);
    m_bottomOrder = TextureOrder(BottomLabels);
    m_labelsReady = true;
    return true;
}

// False without any page as well, so a true result means that there is something to draw from.
bool C3DDrillHoleLocus::LabelPagesUploaded() const
{
    return !m_pages.empty()
           && std::all_of(m_pages.begin(), m_pages.end(), [](const LabelPage& p) { return p.texture != 0; });
}

// Creates a GL texture for each page that has none yet, so a call after a partial failure carries
// on with the remaining pages. False without a current context or when GL hands out no name.
bool C3DDrillHoleLocus::UploadLabelPages()
{
    if (!QOpenGLContext::currentContext())
        return false;
    // The caller's binding is remembered and put back after the loop, because an upload can also
    // happen in the middle of a draw.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    bool ok = true;
    for (LabelPage& page : m_pages) {
        if (page.texture)
            continue;
        GLuint name = 0;
        glGenTextures(1, &name);
        if (!name) {
            ok = false;
            break;
        }
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The page is one byte per pixel without padding between rows, so GL must neither round
        // rows up nor assume another row length. The alignment goes back to 4, GL's default,
        // afterwards.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, page.width, page.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     page.alpha.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        page.texture = name;
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    // Copies the page's GL name into each text entry, which is where DrawLabelList looks it up.
    // Entries on a page that failed keep 0 and are skipped there.
    const auto name = [this](std::vector<C3DTextTexture>& textures, const std::vector<int>& pageOf) {
        for (std::size_t i = 0; i < textures.size() && i < pageOf.size(); ++i)
            textures[i].texture = m_pages[std::size_t(pageOf[i])].texture;
    };
    name(CollarLabelTextures, m_collarPage);
    name(BottomLabelTextures, m_bottomPage);
    name(DepthLabelTextures, m_depthPage);
    return ok;
}

// Drops the pages and their GL textures, and enters the scene's context only when a texture
// exists. The page lists must go along with the pages they index, and the names in the text
// entries are zeroed so that no deleted texture gets bound.
void C3DDrillHoleLocus::ReleaseLabelPages()
{
    const bool held = std::any_of(m_pages.begin(), m_pages.end(), [](const LabelPage& p) { return p.texture != 0; });
    if (held) {
        Gl3DContextScope scope(m_scene);
        if (scope.HasGl())
            for (const LabelPage& page : m_pages)
                if (page.texture)
                    glDeleteTextures(1, &page.texture);
    }
    m_pages.clear();
    m_collarPage.clear();
    m_depthPage.clear();
    m_bottomPage.clear();
    for (auto* list : {&CollarLabelTextures, &BottomLabelTextures, &DepthLabelTextures})
        for (C3DTextTexture& texture : *list)
            texture.texture = 0;
}

// The order matters: the texts have to exist before their pictures can be made. The return value
// tells whether the label font could be opened; the tubes are built in either case.
bool C3DDrillHoleLocus::Build()
{
    // Recorded first, so that Draw sees the build as current and does not repeat it in each frame.
    BuiltOpacity = Opacity;
    BuildGeometry();
    BuildLabels();
    const bool labels = MakeLabelTextures();
    Gl3DContextScope scope(m_scene);
    if (scope.HasGl()) {
        m_buffer.Upload(m_mesh, m_generation);
        if (labels)
            UploadLabelPages();
    }
    return labels;
}

void C3DDrillHoleLocus::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f)
        return;
    if (!QOpenGLContext::currentContext())
        return;
    // Generation 0 means that nothing has been built yet. A changed opacity needs a full build,
    // since it is part of the vertex colours.
    if (m_generation == 0 || Opacity != BuiltOpacity)
        Build();
    if (m_buffer.Generation() != m_generation && !m_buffer.Upload(m_mesh, m_generation))
        return;
    if (Extent.IsInvalid())
        return;

    glPushMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_MULTISAMPLE);
    // The anchor in double, then the vertical placement in the order that
    // lands a stored elevation z at (z - zBase + zShift) * zScale.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    // GL applies these calls to a vertex in reverse: shift, scale, then move. With the minimum z
    // at 20, zBase 0, zShift 5 and zScale 3, an elevation of 30 is stored as 10, becomes (10 + 5)
    // * 3 = 45 and gains 20 * 3 = 60: 105, equal to (30 + 5) * 3.
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glEnable(GL_LIGHTING);
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    m_buffer.Draw();
    if (textured)
        glEnable(GL_TEXTURE_2D);
    glDisable(GL_MULTISAMPLE);
    // Labels take their colour from glColor, which lighting would override.
    glDisable(GL_LIGHTING);
    // Has to run before the pop below: the labels are projected with the matrix that is still on
    // the stack.
    DrawLabels();
    glDepthMask(GL_FALSE);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

// Draws the three label lists with one window mapping for the frame. Gives up without drawing when
// the pictures were not made, the pages cannot be uploaded or the view cannot be inverted.
void C3DDrillHoleLocus::DrawLabels()
{
    if (!m_labelsReady)
        return;
    if (CollarLabelTextures.empty() && BottomLabelTextures.empty() && DepthLabelTextures.empty())
        return;
    if (!LabelPagesUploaded() && !UploadLabelPages())
        return;
    WindowMapping mapping;
    if (!mapping.Capture())
        return;
    const DHLocusParam& p = DHLocus_Param;
    const double zoom = m_scene ? double(m_scene->ViewZoom) : 1.0;
    // Text heights follow the zoom but stay between 1 and 50 pixels: size 12 is 24 high at zoom 2
    // and 50 at zoom 10.
    const auto height = [zoom](double size) { return int(std::clamp(zoom * size, 1.0, 50.0)); };
    const D3Point anchor = Anchor();

    glEnable(GL_TEXTURE_2D);
    // The quads are tested against the depth buffer but do not write to it; otherwise the blank
    // parts of a label would hide what is drawn behind it later.
    glDepthMask(GL_FALSE);
    // Alpha textures: the quads take the current colour, with the glyphs'
    // coverage times the layer's opacity as alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    // The colour is packed with red in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure
    // blue.
    const auto colour = [this](std::uint32_t ref) {
        glColor4f(float(ref & 0xFF) / 255.0f, float((ref >> 8) & 0xFF) / 255.0f, float((ref >> 16) & 0xFF) / 255.0f,
                  Opacity);
    };
    colour(p.clrLabel);
    const int labelHeight = height(p.LabelSize);
    DrawLabelList(mapping, anchor, CollarLabels, m_collarOrder, CollarLabelTextures, labelHeight, 0,
                  LabelPlace::Above);
    DrawLabelList(mapping, anchor, BottomLabels, m_bottomOrder, BottomLabelTextures, labelHeight, 0,
                  LabelPlace::Below);
    colour(p.clrDepthLabel);
    // Converting NaN or a value outside the range of int is undefined, so the offset is tested and
    // limited before the conversion.
    const double offset = zoom * p.LabelOffset;
    DrawLabelList(mapping, anchor, DepthLabels, m_depthOrder, DepthLabelTextures, height(p.DepthLabelSize),
                  std::isfinite(offset) ? int(std::clamp(offset, -1e6, 1e6)) : 0, LabelPlace::Right);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}

// Fields are written and read by position alone, so the two halves must keep the same order.
// Reading fills local variables first.
bool C3DDrillHoleLocus::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        const DHLocusParam& p = DHLocus_Param;
        ar << LocusTag();
        ar << ProjectPathForStore(DrillHoleDB);
        ar << std::int32_t(DrillHoleID) << std::int32_t(DrillHoleX) << std::int32_t(DrillHoleY)
           << std::int32_t(DrillHoleZ);
        ar << DrillHoleZValue << std::int32_t(DrillHoleDepth);
        ar << ProjectPathForStore(SurveyDB);
        ar << std::int32_t(SurveyID) << std::int32_t(SurveyExtend) << std::int32_t(SurveyAzimuth)
           << std::int32_t(SurveyDip);
        ar << std::int32_t(p.Symbol) << p.SymbolSize << p.clrSymbol << p.LabelSize << p.clrLabel << p.LocusWidth
           << p.clrLocus << p.LabelOffset << p.DepthLabelSize << p.clrDepthLabel;
        ar << p.LabelFont << p.ScaleSpace;
        ar << std::int32_t(Traces.size());
        for (const DrillHoleTrace& trace : Traces) {
            ar << trace.HoleID << std::int32_t(trace.Points.size());
            for (const TracePoint& pt : trace.Points)
                ar << pt.x << pt.y << pt.z << pt.depth;
        }
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DDrillHoleLocus"), kVersion);
    QString collarPath, surveyPath;
    std::int32_t id = 0, x = 0, y = 0, z = 0, depth = 0, sid = 0, sextend = 0, sazimuth = 0, sdip = 0;
    double zValue = 0;
    ar >> collarPath >> id >> x >> y >> z >> zValue >> depth >> surveyPath >> sid >> sextend >> sazimuth >> sdip;
    DHLocusParam p;
    std::int32_t symbol = 0;
    ar >> symbol >> p.SymbolSize >> p.clrSymbol >> p.LabelSize >> p.clrLabel >> p.LocusWidth >> p.clrLocus
        >> p.LabelOffset >> p.DepthLabelSize >> p.clrDepthLabel;
    p.Symbol = symbol;
    ar >> p.LabelFont >> p.ScaleSpace;
    // Coordinates are doubles from version 1.1.0 on and floats before it: 32 or 16 bytes per
    // point, which is what the point count is checked against.
    const bool doubles = version >= 10100;
    const qint64 pointBytes = doubles ? 4 * 8 : 4 * 4;
    const std::int32_t traceCount =
        ReadCheckedCount(ar, Name, kTraceBytes, QStringLiteral("hole"), QStringLiteral("钻孔"));
    // Reserved no further than a small block: on a stream whose length is
    // unknown the counts cannot be held against the bytes, and the reading
    // then fails at the end of the data before the memory grows past it.
    constexpr std::int32_t kReserveBlock = 1 << 16;
    std::vector<DrillHoleTrace> traces;
    traces.reserve(std::size_t(std::min(traceCount, kReserveBlock)));
    for (std::int32_t i = 0; i < traceCount; ++i) {
        // Built up one at a time: a record that ends early throws from the archive, and the traces
        // read so far are freed with the local list.
        DrillHoleTrace trace;
        ar >> trace.HoleID;
        const std::int32_t n =
            ReadCheckedCount(ar, Name, pointBytes, QStringLiteral("point"), QStringLiteral("测点"));
        trace.Points.reserve(std::size_t(std::min(n, kReserveBlock)));
        for (std::int32_t k = 0; k < n; ++k) {
            TracePoint pt;
            if (doubles) {
                ar >> pt.x >> pt.y >> pt.z >> pt.depth;
            } else {
                float fx = 0, fy = 0, fz = 0, fd = 0;
                ar >> fx >> fy >> fz >> fd;
                pt = {double(fx), double(fy), double(fz), double(fd)};
            }
            trace.Points.push_back(pt);
        }
        traces.push_back(std::move(trace));
    }

    // From here on nothing is read any more. An exception further up has therefore left these
    // fields as they were, and the new values arrive together.
    DrillHoleDB = ProjectPathFromStore(collarPath);
    SurveyDB = ProjectPathFromStore(surveyPath);
    DrillHoleID = id;
    DrillHoleX = x;
    DrillHoleY = y;
    DrillHoleZ = z;
    DrillHoleZValue = zValue;
    DrillHoleDepth = depth;
    SurveyID = sid;
    SurveyExtend = sextend;
    SurveyAzimuth = sazimuth;
    SurveyDip = sdip;
    DHLocus_Param = std::move(p);
    Traces = std::move(traces);
    return true;
}

void RegisterDrillTraceLayer()
{
    // The factory ignores its argument and returns a layer in its default state, ready to be
    // filled by Serialize or CreateTraces.
    Zr3DBase::RegisterLayerType(layer3d::kDrillTrace, [](int) { return std::make_unique<C3DDrillHoleLocus>(); });
}

} // namespace zr::scene3d::drillholes
