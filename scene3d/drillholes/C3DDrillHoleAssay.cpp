/*
 * Turns the rows of an assay table into sectored tubes along drill traces, draws them with OpenGL
 * and stores them in the map archive. CreateIntervals reads, scales and places the rows into
 * Intervals; Build then has MakeGeometry lay out the mesh, or outside a scene only marks it stale.
 * m_generation numbers each build, and Draw uploads when the buffer holds another number.
 * m_geometryHeld tells whether the CPU arrays are present; Upload drops them and Geometry() makes
 * them again. Serialize puts the generation back to 0, so a loaded layer has no mesh until it is
 * built.
 */
#include "scene3d/drillholes/C3DDrillHoleAssay.h"

#include "libs/linedb/ProcessTools.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillIntervalPlacement.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zr::scene3d::drillholes {

namespace {

// Goes with the tag below: 1.1.0 is 10100. Change the two together, since the reader takes its
// number format from the version.
constexpr int kAssayVersion = 10100;
// No limit of its own on a count; what bounds it in ReadCount is the least number of bytes each
// item takes.
constexpr std::int32_t kAssayMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr double kAssayDegree = 0.017453292519943295;

QString AssayTag() { return QStringLiteral("3DDrillHoleAssay_1.1.0"); }

[[noreturn]] void RefuseAssayRecord(const QString& english, const QString& chinese)
{
    throw CArchiveException(CArchiveException::badSchema,
                            zr::IsEnglish()
                                ? QStringLiteral("The drill-hole assay layer cannot be read: %1.").arg(english)
                                : QStringLiteral("钻孔化验图层无法读取：%1。").arg(chinese));
}

// The v > 0 test also turns away NaN and keeps log10 defined for the callers.
bool AssayValueValid(double v) { return v != kDrillNull && v > 0.0 && std::isfinite(v); }

// Vertices and indices of one drawn interval of p points and n sectors of
// s steps: per sector two caps (centre and s + 1 arc vertices) and, per
// point, s + 1 arc vertices and (n > 1) one on the axis for the flat sides.
std::uint64_t AssayIntervalVertices(std::uint64_t p, std::uint64_t n, std::uint64_t s)
{
    // MakeGeometry reserves exactly this many, so the count must follow its put calls. With 3
    // sectors of 8 steps and 2 points: 3 * (2 * 10 + 2 * 10) = 120.
    return n * (2 * (s + 2) + p * (s + 1 + (n > 1 ? 1 : 0)));
}

std::uint64_t AssayIntervalIndices(std::uint64_t p, std::uint64_t n, std::uint64_t s)
{
    // Per sector, s triangles for each of two caps, then between neighbouring points s quads on
    // the arc and two flat sides if there are several sectors. For 3 sectors, 8 steps and 2
    // points: 3 * (48 + 10 * 6) = 324.
    return n * (2 * s * 3 + (p - 1) * (s + (n > 1 ? 2 : 0)) * 6);
}

} // namespace

// Puts the opacity back to 1 and the anchor to its default as well, which is why Upload, needing
// both afterwards, empties the arrays one by one instead.
void AssayGeometry::Clear() { *this = AssayGeometry(); }

// Counts up until a step is no wider than 15 degrees. For 5 elements the sector is 72 degrees: 4
// steps give 18, 5 give 14.4, so the result is 5. From 24 elements on it is 1.
int AssaySectorSteps(int elements)
{
    if (elements <= 0)
        return 0;
    const double angle = 360.0 / elements;
    int steps = 1;
    while (angle / steps > 15.0)
        ++steps;
    return steps;
}

// Two passes: the first finds the range of the valid values, the second overwrites each value with
// its radius. The input is gone afterwards, so a second call would scale radii. With h = 2, H = 7
// and the logarithm, 1, 10 and 100 become 1, 2.25 and 3.5.
void ScaleAssayRadii(std::vector<double>& values, double h, double H, bool isLog)
{
    // Without a valid value lo stays above hi, but then the second pass never reads either of
    // them.
    double lo = 3.4e38, hi = -3.4e38;
    for (double v : values) {
        if (!AssayValueValid(v))
            continue;
        const double u = isLog ? std::log10(v) : v;
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    for (double& v : values) {
        if (!AssayValueValid(v)) {
            v = h * 0.5;
            continue;
        }
        // Must come before the scaling below, which would divide by zero here.
        if (hi == lo) {
            v = (h + H) * 0.25; // one value: the middle diameter
            continue;
        }
        const double u = isLog ? std::log10(v) : v;
        v = ((u - lo) / (hi - lo) * (H - h) + h) * 0.5;
    }
}

C3DDrillHoleAssay::C3DDrillHoleAssay() : C3DLayer(layer3d::kAssay) {}

C3DDrillHoleAssay::~C3DDrillHoleAssay() { ReleaseGl(); }

void C3DDrillHoleAssay::ReleaseGl() { m_buffer.Release(m_scene); }

// Works on locals until the rows are read and placed; up to the assignment of Intervals only
// m_lastError has changed. Elements, Traces and the Assay settings must be filled in beforehand.
bool C3DDrillHoleAssay::CreateIntervals(ZrDataBase* database)
{
    m_lastError.clear();
    if (!database) {
        m_lastError = zr::IsEnglish() ? QStringLiteral("No assay table is open.")
                                      : QStringLiteral("没有打开化验数据库。");
        return false;
    }
    std::vector<int> channels;
    // One channel per element in the order of Elements, which makes rows.extra[e] the column of
    // element e.
    channels.reserve(Elements.size());
    for (const DHAssayElement& element : Elements)
        channels.push_back(element.ElementIndex);
    DrillIntervalRows rows = ReadDrillIntervals(database, AssayID, AssayFrom, AssayTo, channels);
    if (!rows.error.isEmpty()) {
        m_lastError = rows.error;
        return false;
    }

    // Radii over every usable row, also those the placement drops.
    const double deepest = DeepestTraceDepth(Traces);
    // The diameters are percentages of the deepest trace. At a depth of 200 with 2 and 7 percent,
    // h is 4 and H is 14, so the radii run from 2 to 7.
    const double h = deepest / 100.0 * AssayMinDiameter;
    const double H = deepest / 100.0 * AssayMaxDiameter;
    const size_t elements = Elements.size();
    // Gives every element a column and every row a value; what is missing is filled with null and
    // thus gets the smallest radius.
    rows.extra.resize(elements);
    for (std::vector<double>& values : rows.extra) {
        values.resize(rows.rows.size(), kDrillNull);
        ScaleAssayRadii(values, h, H, AssayIsLog != 0);
    }

    // Every row placed in its slot, on several threads for a long table;
    // the rows that found no place are then left out in table order.
    const DrillIntervalPlacement placement(Traces);
    std::vector<AssayInterval> intervals(rows.rows.size());
    // Bytes rather than vector<bool>: the callback may run on several threads, and packed flags of
    // neighbouring rows would share memory.
    std::vector<unsigned char> kept(rows.rows.size(), 0);
    // Each call writes only to slot r of intervals and kept, so the calls need no lock. Anything
    // added here must keep to its own row.
    ForPlacedIntervals(placement, rows.rows, [&](size_t r, PlacedInterval& placed) {
        AssayInterval& interval = intervals[r];
        interval.Points = std::move(placed.Points);
        interval.Directions = std::move(placed.Directions);
        interval.Radii.resize(elements);
        for (size_t e = 0; e < elements; ++e)
            interval.Radii[e] = rows.extra[e][r];
        kept[r] = 1;
    });
    // Closes the gaps in place: count is the next free slot and never passes r, so no interval
    // still to be read is overwritten.
    size_t count = 0;
    for (size_t r = 0; r < intervals.size(); ++r) {
        if (!kept[r])
            continue;
        if (count != r) // a self-move would empty the interval
            intervals[count] = std::move(intervals[r]);
        ++count;
    }
    intervals.resize(count);
    intervals.shrink_to_fit();
    Intervals = std::move(intervals);

    // Starts inside out, so the first point sets both ends. With no interval placed the box stays
    // that way, its maxima below its minima.
    Extent.maxX = Extent.maxY = Extent.maxZ = -3.4e38;
    Extent.minX = Extent.minY = Extent.minZ = 3.4e38;
    for (const AssayInterval& interval : Intervals)
        for (const TracePoint& p : interval.Points) {
            Extent.maxX = std::max(Extent.maxX, p.x);
            Extent.minX = std::min(Extent.minX, p.x);
            Extent.maxY = std::max(Extent.maxY, p.y);
            Extent.minY = std::min(Extent.minY, p.y);
            Extent.maxZ = std::max(Extent.maxZ, p.z);
            Extent.minZ = std::min(Extent.minZ, p.z);
        }
    Build();
    return true;
}

// Counts first and fills afterwards: one pass gives every interval its place in the vertex and
// index arrays, a second writes them. The result is built in a local and moved to out at the end.
// It changes no member, so Geometry() can call it too.
void C3DDrillHoleAssay::MakeGeometry(AssayGeometry& out, float opacity) const
{
    AssayGeometry g;
    g.opacity = opacity;
    const size_t count = Intervals.size();
    const size_t n = Elements.size();
    // The cap keeps the cast to int in range and changes no result, as the step count is 1 long
    // before that. Without elements s is 0, and the loops that divide by it do not run.
    const std::uint64_t s = std::uint64_t(AssaySectorSteps(int(std::min<size_t>(n, 1u << 20))));

    // The anchor is the lowest corner of all interval points, also of intervals left out below.
    // Vertices are floats, which near 4000000 are 0.25 apart; measured from the anchor they stay
    // small and keep their detail.
    bool anyPoint = false;
    for (const AssayInterval& interval : Intervals)
        for (const TracePoint& p : interval.Points) {
            if (!anyPoint) {
                g.anchor = {p.x, p.y, p.z};
                anyPoint = true;
            }
            g.anchor.x = std::min(g.anchor.x, p.x);
            g.anchor.y = std::min(g.anchor.y, p.y);
            g.anchor.z = std::min(g.anchor.z, p.z);
        }

    // An interval is drawn with one radius per element: one whose radii do
    // not match the elements (edited without new intervals) is left out.
    std::vector<std::uint64_t> indexAt(count, 0);
    std::uint64_t vertexTotal = 0, indexTotal = 0;
    g.intervalFirst.assign(count, 0);
    g.intervalCount.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const AssayInterval& interval = Intervals[i];
        const size_t p = interval.Points.size();
        // A tube needs two points, and a direction at each to set up its frame. An interval
        // skipped here keeps a vertex count of 0, by which the fill pass knows it.
        if (n == 0 || interval.Radii.size() != n || p < 2 || interval.Directions.size() != p)
            continue;
        const std::uint64_t vertices = AssayIntervalVertices(p, n, s);
        if (vertexTotal + vertices > std::numeric_limits<std::uint32_t>::max())
            continue; // beyond what 32-bit indices reach
        // The totals before this interval are where its vertices and indices begin.
        g.intervalFirst[i] = std::uint32_t(vertexTotal);
        g.intervalCount[i] = std::uint32_t(vertices);
        indexAt[i] = indexTotal;
        vertexTotal += vertices;
        indexTotal += AssayIntervalIndices(p, n, s);
    }
    ResizeFresh(g.mesh.vertices, size_t(vertexTotal));
    ResizeFresh(g.mesh.indices, size_t(indexTotal));
    if (indexTotal > 0)
        g.mesh.runs.push_back({0, std::uint32_t(indexTotal), -1});

    // The arc of each sector in angle steps, shared by every interval.
    const double sector = n ? 360.0 / double(n) : 0.0;
    // Row k holds the s + 1 angles of sector k, both ends included. With 3 elements and 8 steps, k
    // = 1 and c = 2 is 30 + 120 = 150 degrees, at position 11. Neighbouring sectors repeat their
    // common angle because their radii may differ.
    std::vector<double> cosines(size_t(n * (s + 1))), sines(size_t(n * (s + 1)));
    for (size_t k = 0; k < n; ++k)
        for (std::uint64_t c = 0; c <= s; ++c) {
            const double angle = (double(c) * sector / double(s) + double(k) * sector) * kAssayDegree;
            cosines[size_t(k * (s + 1) + c)] = std::cos(angle);
            sines[size_t(k * (s + 1) + c)] = std::sin(angle);
        }
    std::vector<TubeColour> colours(n);
    for (size_t k = 0; k < n; ++k)
        colours[k] = TubeColourOf(Elements[k].clrElement, opacity);

    const D3Point anchor = g.anchor;
    const bool sides = n > 1;
    // The ranges write to separate slices fixed by intervalFirst and indexAt, so the result does
    // not depend on the order they run in. The frames are scratch space of one range.
    ForIntervalRanges(count, [&](size_t begin, size_t end) {
        std::vector<TubeFrame> frames;
        for (size_t i = begin; i < end; ++i) {
            if (g.intervalCount[i] == 0)
                continue;
            const AssayInterval& interval = Intervals[i];
            const size_t p = interval.Points.size();
            frames.resize(p);
            for (size_t j = 0; j < p; ++j)
                frames[j] = MakeTubeFrame(interval.Directions[j]);
            // v and idx run on through all sectors of the interval; together they must advance by
            // just what the two counting functions returned.
            std::uint32_t v = g.intervalFirst[i];
            std::uint32_t* idx = g.mesh.indices.data() + indexAt[i];
            // The first cap takes the first direction as its normal, the last cap the last
            // direction reversed.
            const D3Point top = NormalizedDirection(interval.Directions.front());
            const D3Point lastDirection = NormalizedDirection(interval.Directions.back());
            const D3Point bottom{-lastDirection.x, -lastDirection.y, -lastDirection.z};
            for (size_t k = 0; k < n; ++k) {
                const double R = double(float(interval.Radii[k]));
                const TubeColour colour = colours[k];
                // Appends one vertex in the sector's colour and returns its index. The anchor is
                // taken off before the narrowing to float; the other way round the small digits
                // would already be lost.
                auto put = [&](const TracePoint& at, const D3Point& offset, const D3Point& normal) {
                    // Hides the method's parameter of the same name within this lambda.
                    TubeVertex& out = g.mesh.vertices[v];
                    out.x = float(at.x + offset.x - anchor.x);
                    out.y = float(at.y + offset.y - anchor.y);
                    out.z = float(at.z + offset.z - anchor.z);
                    out.nx = float(normal.x);
                    out.ny = float(normal.y);
                    out.nz = float(normal.z);
                    out.r = colour.r;
                    out.g = colour.g;
                    out.b = colour.b;
                    out.a = colour.a;
                    return v++;
                };
                // The offset from the axis to arc step c at point j, in the plane of the frame's u
                // and v and of length R.
                auto arc = [&](size_t j, std::uint64_t c) {
                    const double cs = cosines[size_t(k * (s + 1) + c)], sn = sines[size_t(k * (s + 1) + c)];
                    const D3Point& a = frames[j].u;
                    const D3Point& b = frames[j].v;
                    return D3Point{(a.x * cs + b.x * sn) * R, (a.y * cs + b.y * sn) * R, (a.z * cs + b.z * sn) * R};
                };
                // A fan of s triangles around its centre. It has vertices of its own, since the
                // tube wall needs other normals at the same places.
                auto cap = [&](size_t j, const D3Point& normal) {
                    const std::uint32_t centre = put(interval.Points[j], {}, normal);
                    for (std::uint64_t c = 0; c <= s; ++c)
                        put(interval.Points[j], arc(j, c), normal);
                    for (std::uint32_t c = 1; c <= std::uint32_t(s); ++c) {
                        *idx++ = centre;
                        *idx++ = centre + c;
                        *idx++ = centre + c + 1;
                    }
                };
                cap(0, top);
                cap(p - 1, bottom);
                // Per point: the arc, then (several sectors) the axis vertex
                // that closes the sector's flat sides.
                const std::uint32_t perPoint = std::uint32_t(s + 1 + (sides ? 1 : 0));
                // Vertex c of point j is first + j * perPoint + c. With 8 steps and several
                // sectors a point takes 10 vertices: the arc at 0 to 8 and the axis at 9.
                const std::uint32_t first = v;
                for (size_t j = 0; j < p; ++j) {
                    for (std::uint64_t c = 0; c <= s; ++c) {
                        const D3Point offset = arc(j, c);
                        put(interval.Points[j], offset, offset);
                    }
                    if (sides)
                        put(interval.Points[j], {}, {});
                }
                for (size_t j = 0; j + 1 < p; ++j) {
                    const std::uint32_t upper = first + std::uint32_t(j) * perPoint;
                    const std::uint32_t lower = upper + perPoint;
                    // Two triangles between neighbouring points, u0 l0 l1 and u0 l1 u1, sharing
                    // the diagonal from u0 to l1.
                    auto quad = [&](std::uint32_t u0, std::uint32_t l0, std::uint32_t u1, std::uint32_t l1) {
                        *idx++ = u0;
                        *idx++ = l0;
                        *idx++ = l1;
                        *idx++ = u0;
                        *idx++ = l1;
                        *idx++ = u1;
                    };
                    const std::uint32_t axis = std::uint32_t(s + 1);
                    if (sides) // the flat side at the sector's first angle
                        quad(upper + axis, lower + axis, upper, lower);
                    for (std::uint32_t c = 0; c < std::uint32_t(s); ++c)
                        quad(upper + c, lower + c, upper + c + 1, lower + c + 1);
                    if (sides) // and at its last
                        quad(upper + std::uint32_t(s), lower + std::uint32_t(s), upper + axis, lower + axis);
                }
            }
        }
    });
    out = std::move(g);
}

// Builds at once, in a scene or not. The raised generation makes an earlier upload count as out of
// date.
void C3DDrillHoleAssay::BuildGeometry()
{
    MakeGeometry(m_geometry, Opacity);
    m_geometryHeld = true;
    ++m_generation;
}

// Makes dropped arrays again at the opacity they had, not at the layer's present one, and leaves
// the generation alone: the content is that of the same build, so a buffer already filled stays
// current. The reference is to the layer's own arrays, which a later upload empties.
const AssayGeometry& C3DDrillHoleAssay::Geometry() const
{
    if (!m_geometryHeld) {
        MakeGeometry(m_geometry, m_geometry.opacity);
        m_geometryHeld = true;
    }
    return m_geometry;
}

// Returns true even when nothing could be uploaded; Draw notices the differing generation and
// tries again.
bool C3DDrillHoleAssay::Build()
{
    BuiltOpacity = Opacity;
    if (!m_scene) {
        // Outside a scene nothing is drawn yet: the tubes (often far more
        // memory than the intervals) are made when first asked for, by the
        // first draw, Geometry() or a swap into a layer of a scene.
        m_geometry = {};
        m_geometry.opacity = Opacity; // what Geometry() makes them at
        m_geometryHeld = false;
        ++m_generation;
        return true;
    }
    BuildGeometry();
    // The scope has to stay alive until Upload is done, as it is what makes the context current.
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (scope.HasGl())
        Upload();
    return true;
}

// Raises the generation before uploading, so that the buffer takes the arrays as new. Without a
// scene or GL the upload is left to Draw.
void C3DDrillHoleAssay::AdoptGeometry()
{
    ++m_generation;
    if (!m_scene)
        return;
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (scope.HasGl())
        Upload();
}

void C3DDrillHoleAssay::ReplaceContents(C3DDrillHoleAssay&& built)
{
    AssayDB = std::move(built.AssayDB);
    AssayID = built.AssayID;
    AssayFrom = built.AssayFrom;
    AssayTo = built.AssayTo;
    AssayMinDiameter = built.AssayMinDiameter;
    AssayMaxDiameter = built.AssayMaxDiameter;
    AssayIsLog = built.AssayIsLog;
    Elements = std::move(built.Elements);
    Traces = std::move(built.Traces);
    Intervals = std::move(built.Intervals);
    Extent = built.Extent;
    // The colours carry the opacity: arrays built at another one are made again.
    // (The opacity is kept when the arrays are let go: no need to make them.)
    if (built.m_generation == 0 || built.m_geometry.opacity != Opacity) {
        built.m_geometry.Clear();
        built.m_generation = 0;
        Build();
        return;
    }
    m_geometry = std::move(built.m_geometry);
    m_geometryHeld = true;
    built.m_geometry.Clear();
    built.m_generation = 0;
    BuiltOpacity = Opacity;
    AdoptGeometry();
}

bool C3DDrillHoleAssay::Upload()
{
    // Geometry() comes first to bring back arrays that were dropped. When the upload fails they
    // are kept for the next attempt.
    if (!m_buffer.Upload(Geometry().mesh, m_generation))
        return false;
    // GL holds the mesh now: the CPU copy goes (a million intervals make
    // gigabytes) and is made again when asked for. Anchor and opacity stay.
    m_geometry.mesh = TubeMesh();
    m_geometry.intervalFirst = {};
    m_geometry.intervalCount = {};
    // The generation stays as it is, so Draw sees a current buffer and does not ask for the arrays
    // again.
    m_geometryHeld = false;
    return true;
}

// Brings the arrays up to date, then the buffer, and only then touches GL state. Needs a current
// context, without which it returns after at most a rebuild.
void C3DDrillHoleAssay::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f)
        return;
    if (Opacity != BuiltOpacity)
        Build(); // the colours carry the opacity
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    // Reached with generation 0 when the opacity already matched and the rebuild above did not
    // run.
    if (m_generation == 0)
        BuildGeometry();
    if (m_buffer.Generation() != m_generation && !Upload())
        return;
    if (!m_buffer.HasTriangles())
        return;
    const D3Point& anchor = m_geometry.anchor;

    glPushMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_MULTISAMPLE);
    // GL applies these to a vertex last call first: zShift, then zScale, then the move to the
    // anchor. A point ends at height (z + zShift - zBase) * zScale - origin.z; for z = 130, zShift
    // = 5, zBase = 100 and zScale = 2 that is 70 less the origin.
    glTranslated(anchor.x - origin.x, anchor.y - origin.y, (anchor.z - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    m_buffer.Draw();
    // The matrix is popped, but depth writing and multisampling are simply turned off, and
    // lighting on and texturing off are not undone here. What is drawn next has to set its own
    // state.
    glDisable(GL_MULTISAMPLE);
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

// Writing and reading must go through the same fields in the same order, after those of the base
// class. Reading fills locals and assigns this class's members only at the end, so a record
// refused halfway does not leave them half replaced.
bool C3DDrillHoleAssay::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << AssayTag();
        ar << ProcessTools::GetRelativePathForProj(AssayDB, QString());
        ar << std::int32_t(AssayID) << std::int32_t(AssayFrom) << std::int32_t(AssayTo);
        ar << AssayMinDiameter << AssayMaxDiameter << std::int32_t(AssayIsLog);
        ar << std::int32_t(Elements.size());
        for (const DHAssayElement& element : Elements)
            ar << element.ElementName << std::int32_t(element.ElementIndex) << element.clrElement;
        ar << std::int32_t(Traces.size());
        for (const DrillHoleTrace& trace : Traces) {
            ar << trace.HoleID << std::int32_t(trace.Points.size());
            for (const TracePoint& p : trace.Points)
                ar << p.x << p.y << p.z << p.depth;
        }
        ar << std::int32_t(Intervals.size());
        for (const AssayInterval& interval : Intervals) {
            // Points and directions share one count in the file, so the shorter of the two
            // decides.
            const size_t n = std::min(interval.Points.size(), interval.Directions.size());
            ar << std::int32_t(n);
            for (size_t j = 0; j < n; ++j) {
                const TracePoint& p = interval.Points[j];
                const D3Point& d = interval.Directions[j];
                ar << p.x << p.y << p.z << p.depth << d.x << d.y << d.z;
            }
            ar << std::int32_t(interval.Radii.size());
            for (double r : interval.Radii)
                ar << r;
        }
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DDrillHoleAssay"), kAssayVersion);
    // From 1.1.0 on coordinates are doubles, before that floats. The byte sizes given to ReadCount
    // follow: 32 or 16 for a trace point, 56 or 28 for an interval point with its direction.
    const bool doubles = version >= 10100;
    QString path;
    std::int32_t id = 0, from = 0, to = 0, isLog = 0;
    double minDiameter = 0, maxDiameter = 0;
    ar >> path >> id >> from >> to >> minDiameter >> maxDiameter >> isLog;

    std::vector<DHAssayElement> elements;
    // An element needs its name's length byte and two ints.
    elements.resize(size_t(ar.ReadCount(kAssayMaxCount, 9)));
    for (DHAssayElement& element : elements) {
        std::int32_t index = 0;
        ar >> element.ElementName >> index >> element.clrElement;
        element.ElementIndex = index;
    }

    std::vector<DrillHoleTrace> traces;
    traces.resize(size_t(ar.ReadCount(kAssayMaxCount, 5)));
    for (DrillHoleTrace& trace : traces) {
        ar >> trace.HoleID;
        trace.Points.resize(size_t(ar.ReadCount(kAssayMaxCount, doubles ? 32 : 16)));
        for (TracePoint& p : trace.Points) {
            if (doubles) {
                ar >> p.x >> p.y >> p.z >> p.depth;
            } else {
                float v[4];
                ar >> v[0] >> v[1] >> v[2] >> v[3];
                p = {v[0], v[1], v[2], v[3]};
            }
        }
    }

    std::vector<AssayInterval> intervals;
    // An interval needs its point count and its radius count.
    intervals.resize(size_t(ar.ReadCount(kAssayMaxCount, 8)));
    for (AssayInterval& interval : intervals) {
        const std::int32_t n = ar.ReadCount(kAssayMaxCount, doubles ? 56 : 28);
        interval.Points.resize(size_t(n));
        interval.Directions.resize(size_t(n));
        for (std::int32_t j = 0; j < n; ++j) {
            TracePoint& p = interval.Points[size_t(j)];
            D3Point& d = interval.Directions[size_t(j)];
            if (doubles) {
                ar >> p.x >> p.y >> p.z >> p.depth >> d.x >> d.y >> d.z;
            } else {
                float v[7];
                for (float& x : v)
                    ar >> x;
                p = {v[0], v[1], v[2], v[3]};
                d = {v[4], v[5], v[6]};
            }
        }
        // Radii are doubles in both formats, hence 8 bytes either way.
        const std::int32_t radii = ar.ReadCount(kAssayMaxCount, 8);
        if (size_t(radii) != elements.size())
            RefuseAssayRecord(QStringLiteral("an interval has %1 radii for %2 elements").arg(radii).arg(elements.size()),
                              QStringLiteral("某区间有 %1 个半径，而元素有 %2 个").arg(radii).arg(elements.size()));
        interval.Radii.resize(size_t(radii));
        for (double& r : interval.Radii)
            ar >> r;
    }

    AssayDB = ProcessTools::GetAbsolutePathForProj(path, QString());
    AssayID = id;
    AssayFrom = from;
    AssayTo = to;
    AssayMinDiameter = minDiameter;
    AssayMaxDiameter = maxDiameter;
    AssayIsLog = isLog;
    Elements = std::move(elements);
    Traces = std::move(traces);
    Intervals = std::move(intervals);
    // No visible opacity equals 0, so the first Draw finds a difference and builds. The old
    // buffers and arrays go as well, since they belong to the replaced intervals.
    BuiltOpacity = 0.0f;
    ReleaseGl();
    m_geometry.Clear();
    m_geometryHeld = true;
    m_generation = 0; // built at the first draw
    return true;
}

} // namespace zr::scene3d::drillholes
