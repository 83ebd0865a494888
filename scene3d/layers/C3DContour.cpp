/*
 * Turns two grids, or a stored record, into contour curves and draws them through one cached
 * display list. BuildFromGrids loads the grids and has the tracer feed a sink, which wraps each
 * traced line in a feature and hands it to AddFeature; Serialize fills the same feature vector
 * from an archive. Draw compares a snapshot of everything baked into the list with the current
 * settings, and on a difference has Compile turn the output of Geometry into GL calls. The link
 * between the two halves is m_generation: code that changes features or Extent must bump it, or
 * the old list goes on being drawn.
 */
#include "scene3d/layers/C3DContour.h"

#include "libs/linedb/ProcessTools.h"
#include "map/items/ContourTracer.h"
#include "map/items/GridMatrix.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QColor>
#include <QImage>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace zr::scene3d {

namespace {

constexpr int kContourVersion = 20000;
// Records up to and including this version have a different field order and are read by
// LoadOldVersion.
constexpr int kContourLastOldVersion = 10000;
constexpr std::int32_t kContourMaxCount = std::numeric_limits<std::int32_t>::max();
// A feature record holds at least its value, level, code, flag and count.
constexpr qint64 kContourFeatureBytes = 8 + 4 + 4 + 1 + 4;
// Curves of 10 points or fewer carry no label, even on a major level.
constexpr int kLabelMinPoints = 11;
// The face the labels are drawn in (mapped to an installed face).
const QString kLabelFace = QStringLiteral("Comic Sans MS");

// The version in this text goes with kContourVersion, the number Serialize passes when it reads
// the tag back, so the two have to change together.
QString ContourTag() { return QStringLiteral("3DContour_2.0.0"); }


// Builds the features of a layer from the traced curves.
class ContourFeatureSink : public zr::items::Contour3DTarget {
public:
    explicit ContourFeatureSink(C3DContour& layer) : m_layer(layer) {}
    void AddFeature(zr::items::Contour3DCurve traced) override
    {
        // A line wholly over a hole of the surface has nothing to draw.
        if (traced.points.empty())
            return;
        auto curve = std::make_unique<C3DCurve>();
        for (const auto& p : traced.points)
            curve->AddPoint({p[0], p[1], p[2]});
        auto feature = std::make_unique<C3DCurveFeature>();
        feature->Value = traced.value;
        feature->Level = float(traced.value);
        feature->AddCurve(std::move(curve));
        m_layer.AddFeature(std::move(feature));
    }

private:
    // Borrowed, not owned: the layer has to outlive the sink, which BuildFromGrids ensures by
    // keeping the sink on its own stack.
    C3DContour& m_layer;
};

// A record whose counts overrun the file: the map is not opened and the
// user learns which layer.
[[noreturn]] void RefuseContourRecord(const QString& layer)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The contour layer \"%1\" cannot be read: its counts exceed the file.")
                                    .arg(layer)
                              : QStringLiteral("等值线图层“%1”无法读取：其计数超出文件。").arg(layer));
}

// Reads into a local vector and moves it out only after the last feature, so a failure part way
// leaves the caller's vector as it was. The count is checked against the bytes a minimal feature
// needs before anything is reserved, which keeps a damaged count from causing a huge allocation.
void ReadContourFeatures(CArchive& ar, const QString& layer, std::vector<std::unique_ptr<C3DCurveFeature>>& features)
{
    try {
        const std::int32_t n = ar.ReadCount(kContourMaxCount, kContourFeatureBytes);
        std::vector<std::unique_ptr<C3DCurveFeature>> read;
        read.reserve(size_t(n));
        for (std::int32_t i = 0; i < n; ++i) {
            auto feature = std::make_unique<C3DCurveFeature>();
            feature->Serialize(ar);
            read.push_back(std::move(feature));
        }
        features = std::move(read);
    } catch (const C3DMapReadError&) {
        // An error that already has a message for the user passes through unchanged; other archive
        // errors are turned into the message naming the layer.
        throw;
    } catch (const CArchiveException&) {
        RefuseContourRecord(layer);
    }
}

QColor LineQColor(std::int32_t colorref, float opacity)
{
    QColor c = ColorFromRef(std::uint32_t(colorref));
    c.setAlphaF(std::clamp(opacity, 0.0f, 1.0f));
    return c;
}

} // namespace

// Levels are counted from zMinimum, not from zero. With a minimum of 3 and an interval of 10,
// level 60 gives 5.7, truncated to 5, and is major, while level 50 gives 4.7, truncated to 4, and
// is not. A zero interval makes the index infinite or NaN, and the finite test then answers false.
bool IsMajorContourLevel(double level, double zMinimum, double zMaximum, double interval)
{
    if (level == zMaximum)
        return true;
    const double index = std::trunc((level - zMinimum) / interval);
    // Remainder with the sign of the index, as integer division gives it.
    return std::isfinite(index) && std::fmod(index, 5.0) == 0.0;
}

QString ContourLabelText(double level)
{
    const double t = std::trunc(level);
    if (!std::isfinite(t))
        return QString();
    // Just inside the 64-bit integer range, since converting a double beyond that range is
    // undefined. Level -12.7 becomes "-12".
    constexpr double kLimit = 9.0e18;
    return QString::number(static_cast<long long>(std::clamp(t, -kLimit, kLimit)));
}

int ContourLabelPixels(float zoom, double labelSize)
{
    const float h = float(double(zoom) * labelSize);
    // Written as a negation so that a NaN height also ends up at 1. Otherwise the fraction is
    // dropped: zoom 1.5 with size 15 gives 22.5 and so 22 pixels, and zoom 3 gives 45, held to 30.
    if (!(h >= 1.0f))
        return 1;
    if (h >= 30.0f)
        return 30;
    return int(h);
}

double ContourLabelHeight(double z, double rangeMin, double rangeMax)
{
    if (rangeMin > rangeMax || z < rangeMin)
        return rangeMin;
    if (z > rangeMax)
        return rangeMax;
    return z;
}

// Counts from the first multiple at or above the minimum to the last at or below the maximum: 3 to
// 47 at interval 10 gives 1 to 4, so 4 levels. A range between two multiples, such as 11 to 19,
// gives 2 and 1 and therefore 0. The result stays a double so that a tiny interval cannot overflow
// an integer.
double ContourLevelCount(double zMinimum, double zMaximum, double interval)
{
    if (!(interval > 0) || !std::isfinite(zMinimum) || !std::isfinite(zMaximum) || zMaximum < zMinimum)
        return 0;
    const double first = std::ceil(zMinimum / interval);
    const double last = std::floor(zMaximum / interval);
    return last >= first ? last - first + 1 : 0;
}

double SuggestContourSpacing(double minimum, double maximum)
{
    // A twentieth of the range in thousandths, so that spacings below 1 survive the integer steps
    // that follow.
    const double d = (maximum - minimum) / 20.0 * 1000.0;
    if (!std::isfinite(d) || d <= 0)
        return 0;
    // The digits of the integer part pick the step: e = 0.5 · 10^(k-1), and
    // the spacing is d rounded down to a multiple of e, over 1000.
    constexpr double kInt64Safe = 9.0e17;
    int k = 1;
    for (double t = std::trunc(d); t >= 10.0; t = std::trunc(t / 10.0))
        ++k;
    const double e = 0.5 * std::pow(10.0, k - 1);
    // f is ten times e, and d is multiplied by ten to match, because e is 0.5 for a one-digit d
    // and could not be an integer divisor. For a range of 123.4, d is 6170, k is 4, e is 500 and f
    // is 5000; 61700 / 5000 gives 12 steps, and 12 * 500 / 1000 is 6. A range of 0.004 gives d =
    // 0.2, no whole step, and so 0.
    const double f = 0.5 * std::pow(10.0, k);
    if (d * 10.0 < kInt64Safe) {
        const auto steps = static_cast<std::int64_t>(d * 10.0) / static_cast<std::int64_t>(f);
        return double(steps) * e / 1000.0;
    }
    // The same division in floating point, for values too large for the 64-bit cast.
    return std::floor(std::trunc(d * 10.0) / std::trunc(f)) * e / 1000.0;
}

C3DContour::C3DContour() : C3DLayer(layer3d::kContour) {}

C3DContour::~C3DContour() { ReleaseGl(); }

void C3DContour::ReleaseGl()
{
    if (!m_list)
        return;
    Release3DDisplayList(m_scene, m_list);
    // A default state has generation 0 while m_generation starts at 1, so the next Draw finds a
    // difference and compiles again.
    m_compiled = {};
}

void C3DContour::AddFeature(std::unique_ptr<C3DCurveFeature> feature)
{
    if (!feature)
        return;
    m_features.push_back(std::move(feature));
    ++m_generation;
}

C3DCurveFeature* C3DContour::GetFeature(int i) const
{
    if (i < 0 || i >= GetFeatureCount())
        return nullptr;
    return m_features[size_t(i)].get();
}

void C3DContour::ClearFeatures()
{
    m_features.clear();
    // The display list is not touched here; the new generation makes the next Draw rebuild it
    // without the old lines.
    ++m_generation;
}

// Traced features are added to those the layer already holds, so rebuilding a filled layer needs
// ClearFeatures first. The grid paths are stored only once both files have loaded; a later failure
// or a refusal leaves the new paths in place.
bool C3DContour::BuildFromGrids(const QString& contourPath, const QString& surfacePath)
{
    using namespace zr::items;
    m_declined = false;
    const auto fail = [](const QString& english, const QString& chinese) {
        EndProgress();
        ShowMessage(english, chinese);
        return false;
    };
    const auto openFailed = [&] {
        return fail(QStringLiteral("Failed to open grid file!"), QStringLiteral("打开网格文件失败！"));
    };
    GridMatrix surface;
    if (!surface.LoadGridFile(surfacePath, 0))
        return openFailed();
    // The same file serves both when contours are draped on their own grid.
    GridMatrix contourOwn;
    const bool same = QString::compare(contourPath, surfacePath, Qt::CaseSensitive) == 0;
    if (!same && !contourOwn.LoadGridFile(contourPath, 0))
        return openFailed();
    const GridMatrix& contours = same ? surface : contourOwn;
    ContourGrid = contourPath;
    SurfaceGrid = surfacePath;

    // The negated comparison also catches NaN, so the level count and the tracer get a finite,
    // positive interval.
    if (!(ContourInterval > 0) || !std::isfinite(ContourInterval))
        return fail(QStringLiteral("Failed to trace contour!"), QStringLiteral("追踪等值线失败！"));
    if (m_levelCheck &&
        !m_levelCheck(ContourLevelCount(contours.ZMinimum(), contours.ZMaximum(), ContourInterval))) {
        // Lets the caller tell a refusal, which shows no message, from a failure the user has
        // already been told about.
        m_declined = true;
        EndProgress();
        return false;
    }
    ContourFeatureSink sink(*this);
    if (!Trace3DContours(contours, surface, ContourInterval, 0.0, surface.NullValue(), sink))
        return fail(QStringLiteral("Failed to trace contour!"), QStringLiteral("追踪等值线失败！"));

    Extent.minX = surface.OriginX();
    // Extents run from first to last node, hence one cell fewer than columns: 5 columns of width
    // 10 starting at 100 end at 140.
    Extent.maxX = surface.OriginX() + (surface.Columns() - 1) * surface.CellWidth();
    Extent.minY = surface.OriginY();
    Extent.maxY = surface.OriginY() + (surface.Rows() - 1) * surface.CellHeight();
    Extent.minZ = surface.ZMinimum();
    Extent.maxZ = surface.ZMaximum();
    // Extent is not part of CompiledState, yet its minimum corner is the anchor the vertices are
    // relative to, so setting it needs a bump of its own after those made by AddFeature.
    ++m_generation;
    EndProgress();
    return true;
}

D3DBox C3DContour::GetExtent() const
{
    D3DBox box = Extent;
    const double low = RangeMin, high = RangeMax;
    double zMin = Extent.minZ, zMax = Extent.maxZ;
    // A display range that misses the surface flattens the box onto the nearer bound: heights 0 to
    // 100 with a range of 120 to 200 give 120 for both. An inverted range gives RangeMin, the same
    // choice ContourLabelHeight makes.
    if (low > high)
        zMin = zMax = low;
    else if (zMin > high)
        zMin = zMax = high;
    else if (low > zMax)
        zMin = zMax = low;
    box.minZ = MapZ(zMin);
    box.maxZ = MapZ(zMax);
    return box;
}

int C3DContour::LabelPixelHeight(float zoom) const { return ContourLabelPixels(zoom, LabelSize); }

// Both line classes share one vertex array and differ only in their index lists. The anchor is
// subtracted before narrowing because a float near 4,000,000 can only step by 0.25, which would
// visibly distort lines in large world coordinates.
ContourGeometry C3DContour::Geometry() const
{
    ContourGeometry g;
    const D3Point a = Anchor();
    size_t points = 0;
    for (const auto& f : m_features)
        for (int c = 0; c < f->GetCurveCount(); ++c)
            points += size_t(f->GetCurve(c)->GetPointCount());
    g.vertices.reserve(points * 3);
    for (const auto& f : m_features) {
        const double level = f->Level;
        const bool major = IsMajorContourLevel(level, Extent.minZ, Extent.maxZ, ContourInterval);
        std::vector<std::uint32_t>& segments = major ? g.majorSegments : g.minorSegments;
        for (int c = 0; c < f->GetCurveCount(); ++c) {
            const C3DCurve& curve = *f->GetCurve(c);
            const std::vector<D3Point>& pts = curve.Points();
            if (IsLabel && major && curve.GetPointCount() >= kLabelMinPoints) {
                if (const D3Point* p = curve.GetPoint(curve.FindLabelVertex())) {
                    // Only the label is held to the display range; the line's vertices keep their
                    // own heights. This is why RangeMin and RangeMax are part of the compiled
                    // state.
                    const double z = ContourLabelHeight(p->z, RangeMin, RangeMax);
                    g.labels.push_back({float(p->x - a.x), float(p->y - a.y), float(z - a.z), ContourLabelText(level)});
                }
            }
            const auto first = std::uint32_t(g.vertices.size() / 3);
            for (const D3Point& p : pts) {
                g.vertices.push_back(float(p.x - a.x));
                g.vertices.push_back(float(p.y - a.y));
                g.vertices.push_back(float(p.z - a.z));
            }
            // Index pairs keep separate curves from being joined: three points starting at index
            // 10 give 10-11 and 11-12. A single point gives no segment.
            for (size_t i = 1; i < pts.size(); ++i) {
                segments.push_back(first + std::uint32_t(i - 1));
                segments.push_back(first + std::uint32_t(i));
            }
        }
    }
    return g;
}

// Reuses the list name if there is one, as glNewList replaces the old contents. GL reads the
// vertex and index arrays while the list is being compiled, so the local geometry may go away on
// return. If no name can be had, m_list stays 0 and the next Draw tries again.
void C3DContour::Compile(int labelPixels)
{
    const ContourGeometry g = Geometry();
    if (!m_list)
        m_list = glGenLists(1);
    if (!m_list)
        return;
    // Red is the lowest byte: 0x000080FF gives red 1.0, green about 0.5 and blue 0.
    const auto c = std::uint32_t(LineColor);
    const float r = float(c & 0xFF) / 255.0f, gr = float((c >> 8) & 0xFF) / 255.0f,
                b = float((c >> 16) & 0xFF) / 255.0f;
    glNewList(m_list, GL_COMPILE);
    // Recorded in the list together with its matching pop, so each replay restores the caller's
    // line width, colour and enable flags.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, gr, b, Opacity);
    // The pattern is set for whoever turns stippling on; the lines
    // themselves are solid whatever an earlier pass left enabled.
    glLineStipple(1, 0x1C47);
    glDisable(GL_LINE_STIPPLE);
    if (!g.vertices.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, g.vertices.data());
        const auto draw = [](const std::vector<std::uint32_t>& segments, double width) {
            if (segments.empty())
                return;
            glLineWidth(GLfloat(width));
            glDrawElements(GL_LINES, GLsizei(segments.size()), GL_UNSIGNED_INT, segments.data());
        };
        draw(g.majorSegments, 2 * LineWidth);
        draw(g.minorSegments, LineWidth);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    // Labels: each text image at its point's raster position; GL itself
    // skips a label whose position falls outside the view at every replay.
    if (!g.labels.empty()) {
        const QColor colour = LineQColor(LineColor, Opacity);
        // Pixel store settings take effect at once instead of being recorded, so they must be
        // right before glDrawPixels copies the image. QImage pads its rows to 4 bytes, which this
        // alignment matches.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        for (const ContourLabel& label : g.labels) {
            const QImage image = TextImage(kLabelFace, labelPixels, label.text, colour);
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

void C3DContour::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f || !QOpenGLContext::currentContext())
        return;
    // Whole pixels keep small zoom changes from forcing a recompile: at label size 15, zoom 1.0
    // and 1.05 both give 15.
    const int labelPixels = LabelPixelHeight(m_scene ? m_scene->ViewZoom : 1.0f);
    const CompiledState wanted{m_generation, LineColor, LineWidth, Opacity, IsLabel, labelPixels, RangeMin, RangeMax};
    if (!m_list || !(m_compiled == wanted)) {
        Compile(labelPixels);
        m_compiled = wanted;
    }
    if (!m_list)
        return;
    glPushMatrix();
    glDepthMask(GL_TRUE);
    // GL applies the last transform first, so a vertex is shifted by zShift, then scaled, then
    // moved to the anchor. With zBase and Extent.minZ both 100, zScale 2 and zShift 5, a vertex 20
    // above the anchor lands at (20 + 5) * 2 = 50, less origin.z. As none of this is baked into
    // the list, changing these values needs no recompile.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glCallList(m_list);
    // Depth writes are left off on return, whatever they were before the call.
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

bool C3DContour::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << ContourTag();
        ar << ProcessTools::GetRelativePathForProj(SurfaceGrid, QString());
        // This order is the file format and has to match the reads in the loading branch below.
        ar << ContourInterval << LineWidth << LineColor << IsLabel << LabelSize;
        ar << std::int32_t(m_features.size());
        for (const auto& f : m_features)
            f->Serialize(ar);
        return true;
    }
    const int version = Read3DRecordTag(ar, QStringLiteral("3DContour"), kContourVersion);
    if (version <= kContourLastOldVersion)
        return LoadOldVersion(ar, version);
    QString surface;
    double interval = 0, width = 0, labelSize = 0;
    std::int32_t colour = 0, label = 0;
    ar >> surface >> interval >> width >> colour >> label >> labelSize;
    std::vector<std::unique_ptr<C3DCurveFeature>> features;
    ReadContourFeatures(ar, Name, features);
    // Fields are assigned only after the whole record has been read, so an exception leaves this
    // class's own members unchanged. ContourGrid is not in the record and is cleared, so that no
    // path from earlier use remains.
    SurfaceGrid = ProcessTools::GetAbsolutePathForProj(surface, QString());
    ContourGrid.clear();
    ContourInterval = interval;
    LineWidth = width;
    LineColor = colour;
    IsLabel = label;
    LabelSize = labelSize;
    m_features = std::move(features);
    ++m_generation;
    return true;
}

// Called with the tag already consumed; a version that is too new returns false before anything is
// read. The old record stores label before width and colour last, and carries the extent with each
// maximum ahead of its minimum. Its surface path is kept as stored, without the conversion to an
// absolute path.
bool C3DContour::LoadOldVersion(CArchive& ar, int version)
{
    if (version > kContourLastOldVersion)
        return false;
    QString surface;
    std::int32_t reserved = 0, label = 0, colour = 0;
    double width = 0, labelSize = 0;
    ar >> surface >> reserved >> label >> width >> labelSize >> colour;
    D3DBox extent;
    ar >> extent.maxX >> extent.minX >> extent.maxY >> extent.minY >> extent.maxZ >> extent.minZ;
    std::vector<std::unique_ptr<C3DCurveFeature>> features;
    ReadContourFeatures(ar, Name, features);
    SurfaceGrid = surface;
    ContourGrid.clear();
    IsLabel = label;
    LineWidth = width;
    LabelSize = labelSize;
    LineColor = colour;
    Extent = extent;
    m_features = std::move(features);
    ++m_generation;
    return true;
}

void RegisterContourLayer()
{
    // The factory ignores its argument and returns a layer with default settings, to be filled by
    // Serialize or BuildFromGrids.
    Zr3DBase::RegisterLayerType(layer3d::kContour, [](int) { return std::make_unique<C3DContour>(); });
}

} // namespace zr::scene3d
