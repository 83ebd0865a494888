/*
 * Turns logged drill-hole intervals into textured tubes, keeps them as a map layer and draws them
 * with fixed-function OpenGL. Table rows are placed on the drill traces, the placed intervals
 * become one mesh grouped by pattern, and that mesh goes to GL together with the pattern textures.
 * A generation counter joins the two halves: a rebuild raises it, and a draw uploads when the
 * buffer holds another number. The CPU mesh is dropped after an upload and made again from
 * intervals, patterns and traces on request, so those inputs must not change without a new build.
 * Reading a record fills the inputs and leaves generation 0, which makes the first draw build.
 */
#include "scene3d/drillholes/C3DDrillHoleLithology.h"

#include "libs/linedb/ProcessTools.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillIntervalPlacement.h"
#include "scene3d/drillholes/LithologyPatterns.h"

#include <QByteArray>
#include <QHash>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace zr::scene3d::drillholes {

namespace {

// The newest record version the reader accepts, 1.2.0 written as one number; it has to move
// together with the text in LithologyTag.
constexpr int kLithologyVersion = 10200;
constexpr std::int32_t kLithologyMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr double kLithologyPi = 3.141592653589793;
// A tube has 12 sides; each cap is a fan of 12 vertices, each ring 13 (the
// seam twice, for the texture's wrap).
constexpr int kLithologySides = 12;
constexpr std::uint32_t kLithologyCapVertices = kLithologySides;
constexpr std::uint32_t kLithologyRingVertices = kLithologySides + 1;
// A fan over 12 vertices has 12 - 2 = 10 triangles, so 30 indices for one cap.
constexpr std::uint32_t kLithologyCapIndices = (kLithologySides - 2) * 3;
// Each of the 12 sides between two rings is a quad of two triangles, so 72 indices for one
// segment.
constexpr std::uint32_t kLithologySegmentIndices = kLithologySides * 6;

QString LithologyTag() { return QStringLiteral("3DDrillHoleLithology_1.2.0"); }

// Serialize calls it before any of the layer's own fields is assigned, so the exception leaves
// them untouched.
[[noreturn]] void RefuseLithologyRecord(const QString& english, const QString& chinese)
{
    throw CArchiveException(CArchiveException::badSchema,
                            zr::IsEnglish()
                                ? QStringLiteral("The drill-hole lithology layer cannot be read: %1.").arg(english)
                                : QStringLiteral("钻孔岩性图层无法读取：%1。").arg(chinese));
}

// Reads n points of four values each: doubles from version 1.2.0 on, floats before it, which are
// widened. The caller must have checked n against the bytes left, because the vector is sized
// before anything is read.
void ReadLithologyPoints(CArchive& ar, int version, std::vector<TracePoint>& points, std::int32_t n)
{
    points.resize(size_t(n));
    for (TracePoint& p : points) {
        if (version >= 10200) {
            ar >> p.x >> p.y >> p.z >> p.depth;
        } else {
            float v[4];
            ar >> v[0] >> v[1] >> v[2] >> v[3];
            p = {v[0], v[1], v[2], v[3]};
        }
    }
}

} // namespace

void LithologyGeometry::Clear() { *this = LithologyGeometry(); }

int FindLithologyPattern(const std::vector<DHLithyPattern>& patterns, const QString& code)
{
    if (ProcessTools::IsAllNumber(code)) {
        const double value = code.trimmed().toDouble();
        for (size_t i = 0; i < patterns.size(); ++i)
            if (ProcessTools::IsAllNumber(patterns[i].VeinID) && patterns[i].VeinID.trimmed().toDouble() == value)
                return int(i);
        // A numeric code without a numeric partner ends here and is not tried again as text.
        return -1;
    }
    for (size_t i = 0; i < patterns.size(); ++i)
        if (QString::compare(patterns[i].VeinID, code, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

C3DDrillHoleLithology::C3DDrillHoleLithology() : C3DLayer(layer3d::kLithology) {}

C3DDrillHoleLithology::~C3DDrillHoleLithology() { ReleaseGl(); }

// Frees the GL buffer and the textures. The context scope is entered only when a texture exists,
// so a layer that was never uploaded does not ask for a context on account of its textures.
void C3DDrillHoleLithology::ReleaseGl()
{
    m_buffer.Release(m_scene);
    if (std::any_of(m_textures.begin(), m_textures.end(), [](unsigned t) { return t != 0; })) {
        Gl3DContextScope scope(m_scene);
        if (scope.HasGl())
            for (unsigned t : m_textures)
                if (t)
                    glDeleteTextures(1, &t);
    }
    m_textures.clear();
}

// Zoom 1.7 gives floor(3.4) = 3, times 0.5 = 1.5. Zoom 0.4 gives 0, which EffectivePatternRepeat
// raises to 1 before it is used.
float C3DDrillHoleLithology::PatternRepeatForZoom(float zoom) { return std::floor(zoom * 2.0f) * 0.5f; }

float C3DDrillHoleLithology::TubeRadius() const
{
    // LithyDiameter is a percentage and describes the full width, hence the final half: a deepest
    // trace of 400 at 2.5 percent gives a diameter of 10 and a radius of 5.
    return float(DeepestTraceDepth(Traces) * LithyDiameter / 100.0 * 0.5);
}

// Works on local rows and intervals until everything has been read, and only then replaces
// Intervals and Extent and builds. Both failure returns come before that point, so they change
// nothing but the error text.
bool C3DDrillHoleLithology::CreateIntervals(ZrDataBase* database)
{
    m_lastError.clear();
    if (!database) {
        m_lastError = zr::IsEnglish() ? QStringLiteral("No lithology table is open.")
                                      : QStringLiteral("没有打开岩性数据库。");
        return false;
    }
    // The code column is passed last; its texts are read below from rows.extraTexts, by row
    // number.
    DrillIntervalRows rows = ReadDrillIntervals(database, LithyID, LithyFrom, LithyTo, {}, LithyGeoID);
    if (!rows.error.isEmpty()) {
        m_lastError = rows.error;
        return false;
    }

    // Every row with a code placed in its slot, on several threads for a
    // long table; the rows without a code or a place are then left out in
    // table order.
    const DrillIntervalPlacement placement(Traces);
    // One slot per table row, so that each thread writes only to the slots of its own rows and
    // needs no lock.
    std::vector<LithologyInterval> intervals(rows.rows.size());
    // Bytes and not vector<bool>: the latter packs flags into shared words, and two threads
    // setting neighbouring flags would race.
    std::vector<unsigned char> kept(rows.rows.size(), 0);
    // The first function fills the slot of a placed row and marks it as kept. It indexes
    // extraTexts without a bounds check and relies on the second function, which accepts a row
    // only if it has a text that is not blank.
    ForPlacedIntervals(
        placement, rows.rows,
        [&](size_t r, PlacedInterval& placed) {
            LithologyInterval& interval = intervals[r];
            interval.Code = rows.extraTexts[r].trimmed();
            interval.Points = std::move(placed.Points);
            interval.Directions = std::move(placed.Directions);
            kept[r] = 1;
        },
        [&](size_t r) { return r < rows.extraTexts.size() && !rows.extraTexts[r].trimmed().isEmpty(); });
    // Closes the gaps in place. With kept = 1, 0, 1 the first interval stays, the third moves to
    // slot 1 and count ends at 2. As count never passes r, no interval is overwritten before it
    // has been moved.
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

    // Starts inverted, so the first point sets both ends of each axis. Without any point the box
    // stays inverted, with its maxima below its minima.
    Extent.maxX = Extent.maxY = Extent.maxZ = -3.4e38;
    Extent.minX = Extent.minY = Extent.minZ = 3.4e38;
    for (const LithologyInterval& interval : Intervals)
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

// Works in two passes. The first gives each drawn interval a fixed range of vertices and of
// indices, the second fills those ranges independently of each other. The result is put together
// in a local object and moved to the output at the end.
void C3DDrillHoleLithology::MakeGeometry(LithologyGeometry& out) const
{
    LithologyGeometry g;
    g.radius = TubeRadius();
    const double r = g.radius;
    const float circumference = float(r * 2.0 * kLithologyPi);

    // The anchor: the minimum corner of the points drawn.
    bool anyPoint = false;
    // The first point seeds the anchor; starting from the default value would pull the corner
    // towards it. Intervals that end up not drawn count here as well.
    for (const LithologyInterval& interval : Intervals)
        for (const TracePoint& p : interval.Points) {
            if (!anyPoint) {
                g.anchor = {p.x, p.y, p.z};
                anyPoint = true;
            }
            g.anchor.x = std::min(g.anchor.x, p.x);
            g.anchor.y = std::min(g.anchor.y, p.y);
            g.anchor.z = std::min(g.anchor.z, p.z);
        }

    // The entry of every interval (codes repeat: each is matched once).
    const size_t count = Intervals.size();
    // The entry of Patterns that draws each interval; -1 means not drawn, and the later passes
    // skip it.
    std::vector<int> entry(count, -1);
    QHash<QString, int> byCode;
    for (size_t i = 0; i < count; ++i) {
        const LithologyInterval& interval = Intervals[i];
        // A tube needs two rings and a direction for each of them. The sizes below also use n - 1
        // unsigned, which would wrap around for an interval without points.
        if (interval.Points.size() < 2 || interval.Directions.size() != interval.Points.size())
            continue;
        // A failed search is remembered as -1 too, so an unknown code costs one search however
        // many intervals carry it. The keys are case-sensitive: "gr" and "GR" are looked up
        // separately and can still find the same entry.
        auto found = byCode.constFind(interval.Code);
        if (found == byCode.constEnd())
            found = byCode.insert(interval.Code, FindLithologyPattern(Patterns, interval.Code));
        const int e = found.value();
        // An entry with VeinstrDraw 0 hides its intervals: they get neither vertices nor a run.
        if (e >= 0 && Patterns[size_t(e)].VeinstrDraw != 0)
            entry[i] = e;
    }

    // Where every interval's vertices and indices go: vertices in interval
    // order, indices grouped by entry so that each group is one run.
    const size_t entries = Patterns.size();
    std::vector<std::uint64_t> groupIndices(entries, 0);
    std::uint64_t vertexTotal = 0;
    g.intervalFirst.assign(count, 0);
    g.intervalCount.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (entry[i] < 0)
            continue;
        const std::uint64_t n = Intervals[i].Points.size();
        // An interval of 3 points takes 2 * 12 + 3 * 13 = 63 vertices and, two segments long, 2 *
        // 30 + 2 * 72 = 204 indices.
        const std::uint64_t vertices = 2 * kLithologyCapVertices + n * kLithologyRingVertices;
        // The interval is skipped and the loop goes on, so a later, shorter one may still fit. The
        // skipped one keeps first vertex 0 and count 0.
        if (vertexTotal + vertices > std::numeric_limits<std::uint32_t>::max()) {
            entry[i] = -1; // beyond what 32-bit indices reach
            continue;
        }
        g.intervalFirst[i] = std::uint32_t(vertexTotal);
        g.intervalCount[i] = std::uint32_t(vertices);
        vertexTotal += vertices;
        groupIndices[size_t(entry[i])] += 2 * kLithologyCapIndices + (n - 1) * kLithologySegmentIndices;
    }
    // Start of each entry's group in the index array, later moved on as a cursor. Groups of 204, 0
    // and 132 indices start at 0, 204 and 204; the empty group gets no run and so no draw call.
    std::vector<std::uint64_t> running(entries, 0);
    std::uint64_t indexTotal = 0;
    for (size_t e = 0; e < entries; ++e) {
        running[e] = indexTotal;
        if (groupIndices[e] > 0) {
            TubeRun run;
            run.firstIndex = std::uint32_t(indexTotal);
            run.indexCount = std::uint32_t(groupIndices[e]);
            run.pattern = int(e);
            g.mesh.runs.push_back(run);
        }
        indexTotal += groupIndices[e];
    }
    // Hands out the index ranges inside the groups, in interval order. The size formula has to
    // equal the one summed into groupIndices above, or neighbouring intervals would overwrite each
    // other's triangles.
    std::vector<std::uint64_t> indexAt(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (entry[i] < 0)
            continue;
        indexAt[i] = running[size_t(entry[i])];
        running[size_t(entry[i])] += 2 * kLithologyCapIndices +
                                     (Intervals[i].Points.size() - 1) * kLithologySegmentIndices;
    }
    // Both arrays get their final size before the fill, which writes through pointers and indices
    // that a later reallocation would break.
    ResizeFresh(g.mesh.vertices, size_t(vertexTotal));
    ResizeFresh(g.mesh.indices, size_t(indexTotal));

    // The corners lie 30 degrees apart. The divisor 6.0 is half of kLithologySides and has to
    // change with it.
    std::array<double, kLithologySides> cosines{}, sines{};
    for (int m = 0; m < kLithologySides; ++m) {
        cosines[size_t(m)] = std::cos(m * kLithologyPi / 6.0);
        sines[size_t(m)] = std::sin(m * kLithologyPi / 6.0);
    }

    const D3Point anchor = g.anchor;
    // An interval writes only to its own vertex and index ranges, and the frames vector belongs to
    // one call, so the ranges can be worked through in whatever order.
    ForIntervalRanges(count, [&](size_t begin, size_t end) {
        std::vector<TubeFrame> frames;
        for (size_t i = begin; i < end; ++i) {
            if (entry[i] < 0)
                continue;
            const LithologyInterval& interval = Intervals[i];
            const size_t n = interval.Points.size();
            frames.resize(n);
            for (size_t j = 0; j < n; ++j)
                frames[j] = MakeTubeFrame(interval.Directions[j]);
            std::uint32_t v = g.intervalFirst[i];
            std::uint32_t* idx = g.mesh.indices.data() + indexAt[i];
            // Writes corner m of the cross-section at point j and returns its vertex number.
            // Numbers follow the order of the calls, which the index arithmetic below relies on.
            auto put = [&](size_t j, int m, const D3Point& normal, float s, float t) {
                const TracePoint& p = interval.Points[j];
                const double c = cosines[size_t(m)], sn = sines[size_t(m)];
                const TubeFrame& f = frames[j];
                TubeVertex& out = g.mesh.vertices[v];
                // The anchor is subtracted in double and only the small difference becomes a
                // float. A map coordinate near 500000 held as a float could move only in steps of
                // 0.03125.
                out.x = float(p.x + r * (f.u.x * c + f.v.x * sn) - anchor.x);
                out.y = float(p.y + r * (f.u.y * c + f.v.y * sn) - anchor.y);
                out.z = float(p.z + r * (f.u.z * c + f.v.z * sn) - anchor.z);
                out.nx = float(normal.x);
                out.ny = float(normal.y);
                out.nz = float(normal.z);
                out.s = s;
                out.t = t;
                out.r = out.g = out.b = 255; // the draw's grey modulates the pattern instead
                return v++;
            };
            // Caps have vertices of their own, since their flat normal and texture position differ
            // from those of the ring at the same place. The fan joins the first vertex to each
            // following pair, for example 0, 1, 2 and then 0, 2, 3.
            auto cap = [&](size_t j, const D3Point& normal) {
                const std::uint32_t first = v;
                // The coordinates run from (-1 + 0.5) * 0.3 = -0.15 to (1 + 0.5) * 0.3 = 0.45; the
                // negative part relies on the GL_REPEAT wrap set in Upload.
                for (int m = 0; m < kLithologySides; ++m)
                    put(j, m, normal, float((sines[size_t(m)] + 0.5) * 0.3), float((cosines[size_t(m)] + 0.5) * 0.3));
                for (std::uint32_t m = 1; m + 1 < kLithologyCapVertices; ++m) {
                    *idx++ = first;
                    *idx++ = first + m;
                    *idx++ = first + m + 1;
                }
            };

            cap(0, NormalizedDirection(interval.Directions.front()));
            const D3Point last = NormalizedDirection(interval.Directions.back());
            cap(n - 1, {-last.x, -last.y, -last.z});
            // Rings: each shared by the segments above and below it.
            const std::uint32_t firstRing = v;
            // The t coordinate is the depth below the interval's top in units of the
            // circumference, so the pattern keeps its proportions on the wall. At radius 5 the
            // circumference is about 31.4, and a point 62.8 below the top gets t = 2. A zero
            // radius gives t = 0 and avoids the division.
            const double d0 = interval.Points.front().depth;
            for (size_t j = 0; j < n; ++j) {
                const float t = circumference > 0.0f
                                    ? float((interval.Points[j].depth - d0) / double(circumference))
                                    : 0.0f;
                const TubeFrame& f = frames[j];
                // Runs to 12 inclusive: the 13th vertex lies on the first one but carries s = 1.
                // Without it the last side would run from s = 11/12 back to 0 and squeeze the
                // whole pattern in reverse.
                for (int m = 0; m <= kLithologySides; ++m) {
                    const int mm = m % kLithologySides;
                    const double c = cosines[size_t(mm)], sn = sines[size_t(mm)];
                    const D3Point normal{f.u.x * c + f.v.x * sn, f.u.y * c + f.v.y * sn, f.u.z * c + f.v.z * sn};
                    put(j, mm, normal, float(m) / float(kLithologySides), t);
                }
            }
            // With the first ring at vertex 24 the next one starts at 37, and side 0 becomes the
            // triangles 24, 37, 38 and 24, 38, 25. Side 12 exists only as the closing edge of side
            // 11.
            for (size_t j = 0; j + 1 < n; ++j) {
                const std::uint32_t upper = firstRing + std::uint32_t(j) * kLithologyRingVertices;
                const std::uint32_t lower = upper + kLithologyRingVertices;
                for (std::uint32_t m = 0; m < std::uint32_t(kLithologySides); ++m) {
                    *idx++ = upper + m;
                    *idx++ = lower + m;
                    *idx++ = lower + m + 1;
                    *idx++ = upper + m;
                    *idx++ = lower + m + 1;
                    *idx++ = upper + m + 1;
                }
            }
        }
    });
    out = std::move(g);
}

void C3DDrillHoleLithology::BuildGeometry()
{
    MakeGeometry(m_geometry);
    m_geometryHeld = true;
    // The buffer now holds an older number, which is what makes Draw upload the new arrays.
    ++m_generation;
}

// Making the arrays again keeps the generation, as their content is the same. Although const, the
// call may write the mutable members, so two threads must not make it on one layer at the same
// time.
const LithologyGeometry& C3DDrillHoleLithology::Geometry() const
{
    if (!m_geometryHeld) {
        MakeGeometry(m_geometry);
        m_geometryHeld = true;
    }
    return m_geometry;
}

bool C3DDrillHoleLithology::Build()
{
    if (!m_scene) {
        // Outside a scene nothing is drawn yet: the tubes (often far more
        // memory than the intervals) are made when first asked for, by the
        // first draw, Geometry() or a swap into a layer of a scene.
        m_geometry = {};
        m_geometryHeld = false;
        ++m_generation;
        return true;
    }
    // The result of the upload is not passed on: without a context, or after a failed upload, Draw
    // compares the generations again and retries.
    BuildGeometry();
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (scope.HasGl())
        Upload();
    return true;
}

// For geometry that was moved in and not made here: it only needs a new number and, where
// possible, an upload.
void C3DDrillHoleLithology::AdoptGeometry()
{
    ++m_generation;
    if (!m_scene)
        return;
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (scope.HasGl())
        Upload();
}

void C3DDrillHoleLithology::ReplaceContents(C3DDrillHoleLithology&& built)
{
    LithyDB = std::move(built.LithyDB);
    LithyID = built.LithyID;
    LithyFrom = built.LithyFrom;
    LithyTo = built.LithyTo;
    LithyDiameter = built.LithyDiameter;
    LithyGeoID = built.LithyGeoID;
    Traces = std::move(built.Traces);
    Patterns = std::move(built.Patterns);
    Intervals = std::move(built.Intervals);
    Extent = built.Extent;
    // Generation 0 means the other layer was never built, so there is no geometry to take and it
    // is made here from the inputs just moved in.
    if (built.m_generation == 0) {
        Build();
        return;
    }
    built.Geometry(); // made again if it was let go
    m_geometry = std::move(built.m_geometry);
    m_geometryHeld = true;
    built.m_geometry.Clear();
    built.m_generation = 0;
    AdoptGeometry();
}

// Needs a current context and returns false without one. The textures are replaced first, then the
// mesh; the CPU arrays are let go only after the buffer has accepted them, so a failure leaves
// them for the next try.
bool C3DDrillHoleLithology::Upload()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    QOpenGLFunctions* f = context->functions();

    // The pattern textures, made once for these arrays and kept.
    for (unsigned t : m_textures)
        if (t)
            glDeleteTextures(1, &t);
    // Indexed like Patterns, which is also what TubeRun::pattern counts in. An entry without a
    // texture keeps 0, and its tubes are drawn in plain grey.
    m_textures.assign(Patterns.size(), 0);
    for (size_t e = 0; e < Patterns.size(); ++e) {
        const DHLithyPattern& pattern = Patterns[e];
        if (pattern.VeinstrDraw == 0)
            continue;
        const QByteArray rgba = LithologyPatternRgba(pattern.VeinVeinID, pattern.VeinVeinClr, pattern.VeinBackClr);
        if (rgba.isEmpty())
            continue; // no picture for that index: drawn untextured
        GLuint name = 0;
        glGenTextures(1, &name);
        if (!name)
            continue;
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kLithologyPatternSide, kLithologyPatternSide, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba.constData());
        f->glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Repeating is required: t grows past 1 along a tube longer than its circumference, and
        // the caps use coordinates below 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        m_textures[e] = name;
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    if (!m_buffer.Upload(Geometry().mesh, m_generation))
        return false;
    // GL holds the mesh now: the CPU copy goes (a million intervals make
    // gigabytes) and is made again when asked for. The anchor stays for Draw.
    m_geometry.mesh = TubeMesh();
    m_geometry.intervalFirst = {};
    m_geometry.intervalCount = {};
    // What remains in m_geometry is incomplete: the anchor and radius are valid, the arrays are
    // not. The flag makes Geometry() build again instead of returning them empty.
    m_geometryHeld = false;
    return true;
}

// Expects a current context with the view already on the modelview stack. Brings the geometry and
// the buffer up to date first, and leaves early on failure before any matrix has been pushed.
void C3DDrillHoleLithology::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f)
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    PatternRepeat = PatternRepeatForZoom(m_scene ? m_scene->ViewZoom : 1.0f);
    if (m_generation == 0)
        BuildGeometry(); // read from a file and never built
    if (m_buffer.Generation() != m_generation && !Upload())
        return;
    if (!m_buffer.HasTriangles())
        return;
    // Taken only after the upload, which may have made m_geometry again and set its anchor.
    const D3Point& anchor = m_geometry.anchor;
    const float repeat = EffectivePatternRepeat(PatternRepeat);
    GLint envMode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);

    glPushMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_MULTISAMPLE);
    // The anchor in double, then the vertical placement in the order that
    // lands a stored elevation z at (z - zBase + zShift) * zScale.
    glTranslated(anchor.x - origin.x, anchor.y - origin.y, (anchor.z - zBase) * zScale - origin.z);
    // GL applies the last call to a vertex first. With anchor z 80, zBase 50, zShift 10 and zScale
    // 2, an elevation of 100 is stored as 20, becomes (20 + 10) * 2 = 60 and gains (80 - 50) * 2 =
    // 60: 120, equal to (100 - 50 + 10) * 2.
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    // The zoom's repeat scales every texture coordinate.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glScalef(repeat, repeat, 1.0f);
    // Back to the modelview stack, so that matrix calls made while drawing do not reach the
    // texture matrix.
    glMatrixMode(GL_MODELVIEW);

    glEnable(GL_LIGHTING);
    // A view light of 0.8, also the value used without a scene, gives a grey of 0.7.
    const float grey = LithologyGrey(m_scene ? m_scene->ViewLight : 0.8f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    m_buffer.Draw([&](int pattern) {
        // One grey for the whole layer: the vertex colours are not used.
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(grey, grey, grey, Opacity);
        // An index outside the uploaded textures counts as no texture instead of reading past the
        // list.
        const unsigned texture =
            pattern >= 0 && size_t(pattern) < m_textures.size() ? m_textures[size_t(pattern)] : 0;
        if (texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
        } else {
            // Has to be switched off explicitly, as the run before may have left texturing on.
            glDisable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    });
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);

    // Each pop needs the matrix mode of its push; the modelview matrix is restored last. Depth
    // writing is left off on return.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_MULTISAMPLE);
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

// Writing and reading have to list the fields in the same order, because the record carries no
// field names. Reading goes into local variables that are moved into the layer at the end.
bool C3DDrillHoleLithology::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << LithologyTag();
        ar << ProcessTools::GetRelativePathForProj(LithyDB, QString());
        ar << std::int32_t(LithyID) << std::int32_t(LithyFrom) << std::int32_t(LithyTo);
        ar << LithyDiameter << std::int32_t(LithyGeoID);
        ar << std::int32_t(Traces.size());
        for (const DrillHoleTrace& trace : Traces) {
            ar << trace.HoleID << std::int32_t(trace.Points.size());
            for (const TracePoint& p : trace.Points)
                ar << p.x << p.y << p.z << p.depth;
        }
        ar << std::int32_t(Patterns.size());
        for (const DHLithyPattern& pattern : Patterns)
            ar << pattern.VeinID << std::int32_t(pattern.VeinstrDraw) << pattern.VeinstrCode
               << std::int32_t(pattern.VeinVeinID) << pattern.VeinVeinClr << pattern.VeinBackClr;
        ar << std::int32_t(Intervals.size());
        for (const LithologyInterval& interval : Intervals) {
            // Points and directions are stored in pairs under one count, so the shorter list
            // decides.
            const size_t n = std::min(interval.Points.size(), interval.Directions.size());
            ar << interval.Code << std::int32_t(n);
            for (size_t j = 0; j < n; ++j) {
                const TracePoint& p = interval.Points[j];
                const D3Point& d = interval.Directions[j];
                ar << p.x << p.y << p.z << p.depth << d.x << d.y << d.z;
            }
        }
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DDrillHoleLithology"), kLithologyVersion);
    // A trace point is 4 numbers and an interval point 7, with its direction. That makes 32 and 56
    // bytes as doubles, 16 and 28 as floats.
    const bool doubles = version >= 10200;
    const qint64 pointBytes = doubles ? 32 : 16;
    const qint64 intervalPointBytes = doubles ? 56 : 28;
    QString path;
    std::int32_t id = 0, from = 0, to = 0, geoId = 0;
    double diameter = 0;
    ar >> path >> id >> from >> to >> diameter >> geoId;

    std::vector<DrillHoleTrace> traces;
    // A trace needs at least its ID's length byte and its point count.
    traces.resize(size_t(ar.ReadCount(kLithologyMaxCount, 5)));
    for (DrillHoleTrace& trace : traces) {
        ar >> trace.HoleID;
        ReadLithologyPoints(ar, version, trace.Points, ar.ReadCount(kLithologyMaxCount, pointBytes));
    }

    // The smallest entry has a length byte for each of two texts and 4 bytes each for the index
    // and two colours, 14 in all; the draw flag adds 4 from version 1.1.0 on.
    std::vector<DHLithyPattern> patterns;
    patterns.resize(size_t(ar.ReadCount(kLithologyMaxCount, version >= 10100 ? 18 : 14)));
    for (DHLithyPattern& pattern : patterns) {
        // Records older than 1.1.0 have no draw flag, so the default 1 draws all their patterns.
        std::int32_t draw = 1, index = 0;
        ar >> pattern.VeinID;
        if (version >= 10100)
            ar >> draw;
        ar >> pattern.VeinstrCode >> index >> pattern.VeinVeinClr >> pattern.VeinBackClr;
        pattern.VeinstrDraw = draw;
        pattern.VeinVeinID = index;
    }

    std::vector<LithologyInterval> intervals;
    intervals.resize(size_t(ar.ReadCount(kLithologyMaxCount, 5)));
    for (LithologyInterval& interval : intervals) {
        ar >> interval.Code;
        const std::int32_t n = ar.ReadCount(kLithologyMaxCount, intervalPointBytes);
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
    }
    // Refuses infinity as well as NaN; either would spread through the radius into the vertices.
    // The check has to stay ahead of the assignments below.
    if (!std::isfinite(diameter))
        RefuseLithologyRecord(QStringLiteral("the tube diameter is not a number"),
                              QStringLiteral("柱体直径不是数值"));

    LithyDB = ProcessTools::GetAbsolutePathForProj(path, QString());
    LithyID = id;
    LithyFrom = from;
    LithyTo = to;
    LithyDiameter = diameter;
    LithyGeoID = geoId;
    Traces = std::move(traces);
    Patterns = std::move(patterns);
    Intervals = std::move(intervals);
    PatternRepeat = 1.0f;
    // The GL objects belong to the replaced patterns and intervals, so they go before the next
    // build.
    ReleaseGl();
    m_geometry.Clear();
    m_geometryHeld = true;
    m_generation = 0; // built at the first draw
    return true;
}

} // namespace zr::scene3d::drillholes
