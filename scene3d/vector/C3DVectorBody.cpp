/*
 * Holds bodies given as stacks of section polygons, turns them into drawable geometry, draws that
 * with OpenGL and stores both in an archive. CreateBodies derives triangles, quads, outlines and
 * labels from Bodies; DrawVector compiles the geometry into a display list and replays it.
 * m_generation ties these together: GeometryChanged raises it, and the draw arrays and the list
 * are remade when the generation they recorded differs. Vertices are kept as doubles and handed to
 * GL as floats relative to an anchor. Drawing needs a current GL context.
 */
#include "scene3d/vector/C3DVectorBody.h"

#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/vector/C3DVectorPlane.h"
#include "scene3d/vector/VectorBodyAlg.h"

#include <QString>

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace zr::scene3d {

namespace {

static_assert(sizeof(D3Point) == 3 * sizeof(double), "points are read and written as packed doubles");
static_assert(std::endian::native == std::endian::little, "archives are little-endian");

// The "_1.2.0" suffix written by SerializeVector stands for this number, so both must be raised
// together: a record with a lower version is read with two extra doubles before each section
// vertex.
constexpr int kVectorNewestVersion = 10200;
constexpr int kVectorOutlinesSince = 10100;
constexpr std::int32_t kVectorMaxCount = std::numeric_limits<std::int32_t>::max();
// A colour and 12 doubles (three corners and one normal) make 100 bytes. The quad below has four
// corners and four normals, which makes 196.
constexpr qint64 kVectorTriangleBytes = 4 + 12 * 8;
constexpr qint64 kVectorQuadBytes = 4 + 24 * 8;
// Records decoded per block read: bounds the scratch buffer.
constexpr std::int32_t kVectorBlockRecords = 4096;

// Bytes of a vertex on the file: x, y, z, and before 1.2.0 two discarded
// doubles in front.
qint64 VectorVertexBytes(bool discarded) { return discarded ? 5 * 8 : 3 * 8; }

void WriteVectorPoints(CArchive& ar, const std::vector<D3Point>& points)
{
    ar << static_cast<std::int32_t>(points.size());
    if (!points.empty())
        ar.Write(points.data(), qint64(points.size()) * qint64(sizeof(D3Point)));
}

std::vector<D3Point> ReadVectorPoints(CArchive& ar, bool discarded)
{
    const std::int32_t n = ar.ReadCount(kVectorMaxCount, VectorVertexBytes(discarded));
    std::vector<D3Point> points(static_cast<std::size_t>(n));
    if (n == 0)
        return points;
    if (!discarded) {
        ar.Read(points.data(), qint64(n) * qint64(sizeof(D3Point)));
        return points;
    }
    // Five doubles per vertex, read in blocks: 10000 points take reads of 4096, 4096 and 1808
    // vertices.
    std::vector<double> block(std::size_t(std::min(n, kVectorBlockRecords)) * 5);
    for (std::int32_t done = 0; done < n;) {
        const std::int32_t take = std::min(n - done, kVectorBlockRecords);
        ar.Read(block.data(), qint64(take) * 40);
        for (std::int32_t k = 0; k < take; ++k) {
            const double* v = block.data() + std::size_t(k) * 5 + 2;
            points[std::size_t(done + k)] = D3Point{v[0], v[1], v[2]};
        }
        done += take;
    }
    return points;
}

// Reads `n` fixed-size records in blocks and decodes each with `decode`.
template <typename Record, typename Decode>
void ReadVectorRecords(CArchive& ar, std::int32_t n, qint64 recordBytes, std::vector<Record>& out, Decode decode)
{
    out.resize(static_cast<std::size_t>(n));
    std::vector<unsigned char> block(std::size_t(std::min(n, kVectorBlockRecords)) * std::size_t(recordBytes));
    for (std::int32_t done = 0; done < n;) {
        const std::int32_t take = std::min(n - done, kVectorBlockRecords);
        ar.Read(block.data(), qint64(take) * recordBytes);
        for (std::int32_t k = 0; k < take; ++k)
            decode(block.data() + std::size_t(k) * std::size_t(recordBytes), out[std::size_t(done + k)]);
        done += take;
    }
}

// Advances the caller's pointer past the points, so calls can be chained, as for a quad's P and N.
// memcpy is needed because a record's doubles start 4 bytes in, after the colour, and may be
// misaligned.
void DecodeVectorPoints(const unsigned char*& p, D3Point* points, int count)
{
    std::memcpy(static_cast<void*>(points), p, std::size_t(count) * sizeof(D3Point));
    p += std::size_t(count) * sizeof(D3Point);
}

// Red sits in the lowest byte: 0x000080FF gives 255, 128, 0. The top byte is ignored.
void VectorColorOf(std::uint32_t colorref, unsigned char rgb[3])
{
    rgb[0] = static_cast<unsigned char>(colorref & 0xff);
    rgb[1] = static_cast<unsigned char>((colorref >> 8) & 0xff);
    rgb[2] = static_cast<unsigned char>((colorref >> 16) & 0xff);
}

// The anchor is subtracted in double before the cast to float. Near 4000000 a float moves in steps
// of 0.25, so 4000000.3 cast first would become 4000000.25, while the difference from the anchor
// keeps its 0.3.
void PushVectorFloat3(std::vector<float>& out, const D3Point& p, const D3Point& anchor)
{
    out.push_back(static_cast<float>(p.x - anchor.x));
    out.push_back(static_cast<float>(p.y - anchor.y));
    out.push_back(static_cast<float>(p.z - anchor.z));
}

void PushVectorNormal(std::vector<float>& out, const D3Point& n)
{
    out.push_back(static_cast<float>(n.x));
    out.push_back(static_cast<float>(n.y));
    out.push_back(static_cast<float>(n.z));
}

// RGBA bytes per vertex for a list compiled at `opacity`.
std::vector<unsigned char> VectorRgba(const std::vector<std::uint32_t>& colors, float opacity)
{
    // Adding 0.5 rounds instead of cutting, so opacity 0.5 gives 128. The clamp keeps the result
    // within a byte.
    const auto alpha = static_cast<unsigned char>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f + 0.5f);
    std::vector<unsigned char> rgba(colors.size() * 4);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        VectorColorOf(colors[i], &rgba[i * 4]);
        rgba[i * 4 + 3] = alpha;
    }
    return rgba;
}

} // namespace

C3DVectorBody::C3DVectorBody() : C3DVectorBody(layer3d::kVectorBody) {}

C3DVectorBody::C3DVectorBody(int layerType) : C3DLayer(layerType)
{
    // The empty box has its minimum above its maximum, so the first point measured replaces both,
    // and DrawVector takes such a box as nothing to draw.
    Extent = D3DBox(kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin);
}

C3DVectorBody::~C3DVectorBody()
{
    Release3DDisplayList(m_scene, m_list);
}

bool C3DVectorBody::Serialize(CArchive& ar)
{
    return SerializeVector(ar, "3DVectorBody", "3DVectorgraph");
}

// Reading returns false for a failed base record, for oldName and for a version newer than the
// known one; any other name throws. Names are compared without regard to case, and oldName may be
// null. The writing and reading halves must list the same fields in the same order, as nothing in
// the record marks where a field begins.
bool C3DVectorBody::SerializeVector(CArchive& ar, const char* name, const char* oldName)
{
    if (ar.IsStoring()) {
        C3DLayer::Serialize(ar);
        ar << (QLatin1String(name) + QStringLiteral("_1.2.0")) << Interpolate << Smoothing;
        ar << static_cast<std::int32_t>(Bodies.size());
        for (const VectorBody& body : Bodies) {
            ar << body.Name << body.Color << static_cast<std::int32_t>(body.Sections.size());
            for (const VectorBodySection& s : body.Sections) {
                ar << s.SectionId << s.SectionMap << s.Source;
                WriteVectorPoints(ar, s.Vertices);
            }
        }
        ar << static_cast<std::int32_t>(Triangles.size());
        for (const VectorTriangle& t : Triangles) {
            ar << t.Color;
            const D3Point points[4] = {t.A, t.B, t.C, t.Normal};
            ar.Write(points, sizeof points);
        }
        ar << static_cast<std::int32_t>(Quads.size());
        for (const VectorQuad& q : Quads) {
            ar << q.Color;
            ar.Write(q.P, sizeof q.P);
            ar.Write(q.N, sizeof q.N);
        }
        ar << static_cast<std::int32_t>(Outlines.size());
        for (const VectorOutline& o : Outlines) {
            ar << o.Color;
            WriteVectorPoints(ar, o.Vertices);
        }
        return true;
    }

    if (!C3DLayer::Serialize(ar))
        return false;
    QString tag, tagName;
    int version = 0;
    ar >> tag;
    ParseVersionTag(tag, tagName, version);
    if (tagName.compare(QLatin1String(name), Qt::CaseInsensitive) != 0) {
        if (oldName && tagName.compare(QLatin1String(oldName), Qt::CaseInsensitive) == 0)
            return false;
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("%1: not a %2 record").arg(tag, QLatin1String(name)));
    }
    if (version > kVectorNewestVersion)
        return false;
    const bool discarded = version < kVectorNewestVersion;

    // Everything is read into locals first: a record that fails half-way
    // leaves the layer's bodies and geometry as they were.
    std::int32_t interpolate = 0, smoothing = 0;
    ar >> interpolate >> smoothing;
    // Name (1 byte at least), colour, section count.
    const std::int32_t bodyCount = ar.ReadCount(kVectorMaxCount, 1 + 4 + 4);
    std::vector<VectorBody> bodies(static_cast<std::size_t>(bodyCount));
    for (VectorBody& body : bodies) {
        ar >> body.Name >> body.Color;
        // Three texts of a byte at least and the vertex count.
        const std::int32_t sectionCount = ar.ReadCount(kVectorMaxCount, 3 + 4);
        body.Sections.resize(static_cast<std::size_t>(sectionCount));
        for (VectorBodySection& s : body.Sections) {
            ar >> s.SectionId >> s.SectionMap >> s.Source;
            s.Vertices = ReadVectorPoints(ar, discarded);
        }
    }
    std::vector<VectorTriangle> triangles;
    ReadVectorRecords(ar, ar.ReadCount(kVectorMaxCount, kVectorTriangleBytes), kVectorTriangleBytes, triangles,
                      [](const unsigned char* p, VectorTriangle& t) {
                          std::memcpy(&t.Color, p, 4);
                          p += 4;
                          D3Point points[4];
                          DecodeVectorPoints(p, points, 4);
                          t.A = points[0];
                          t.B = points[1];
                          t.C = points[2];
                          t.Normal = points[3];
                      });
    std::vector<VectorQuad> quads;
    ReadVectorRecords(ar, ar.ReadCount(kVectorMaxCount, kVectorQuadBytes), kVectorQuadBytes, quads,
                      [](const unsigned char* p, VectorQuad& q) {
                          std::memcpy(&q.Color, p, 4);
                          p += 4;
                          DecodeVectorPoints(p, q.P, 4);
                          DecodeVectorPoints(p, q.N, 4);
                      });
    std::vector<VectorOutline> outlines;
    if (version >= kVectorOutlinesSince) {
        // Colour and vertex count.
        outlines.resize(static_cast<std::size_t>(ar.ReadCount(kVectorMaxCount, 4 + 4)));
        for (VectorOutline& o : outlines) {
            ar >> o.Color;
            // Outlines have three doubles per vertex in every version that carries them, even
            // where the section vertices have five.
            o.Vertices = ReadVectorPoints(ar, false);
        }
    }
    // Nothing is read from here on, so the layer takes the new state as a whole. Labels are not
    // part of the record: they are switched off, and the old ones go with their anchors and
    // textures.
    Interpolate = interpolate;
    Smoothing = smoothing;
    ShowLabels = 0;
    Bodies = std::move(bodies);
    Triangles = std::move(triangles);
    Quads = std::move(quads);
    Outlines = std::move(outlines);
    Labels.clear();
    m_labelAnchors.clear();
    LabelTextures.clear();
    GeometryChanged();
    return true;
}

// Measures the section vertices alone, not the built triangles and quads. Without a single vertex
// the box stays empty.
void C3DVectorBody::ComputeExtent()
{
    Extent = D3DBox(kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin);
    for (const VectorBody& body : Bodies)
        for (const VectorBodySection& s : body.Sections)
            for (const D3Point& p : s.Vertices) {
                Extent.maxX = std::max(Extent.maxX, p.x);
                Extent.minX = std::min(Extent.minX, p.x);
                Extent.maxY = std::max(Extent.maxY, p.y);
                Extent.minY = std::min(Extent.minY, p.y);
                Extent.maxZ = std::max(Extent.maxZ, p.z);
                Extent.minZ = std::min(Extent.minZ, p.z);
            }
}

// Labels and m_labelAnchors grow together, so one index serves both. A section spanning x 0 to 10
// and y 4 to 8 with lowest z -3 is labelled at (5, 6, -3). With ShowLabels at 0 both lists end up
// empty.
void C3DVectorBody::MakeLabels()
{
    Labels.clear();
    m_labelAnchors.clear();
    if (ShowLabels == 0)
        return;
    for (const VectorBody& body : Bodies)
        for (const VectorBodySection& s : body.Sections) {
            // A section without vertices has no place to carry a label.
            if (s.Vertices.empty())
                continue;
            double minX = s.Vertices[0].x, maxX = minX, minY = s.Vertices[0].y, maxY = minY;
            double minZ = s.Vertices[0].z;
            for (const D3Point& p : s.Vertices) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
                minZ = std::min(minZ, p.z);
            }
            const D3Point anchor{(minX + maxX) / 2, (minY + maxY) / 2, minZ};
            VectorLabel label;
            label.X = static_cast<float>(anchor.x);
            label.Y = static_cast<float>(anchor.y);
            label.Z = static_cast<float>(anchor.z);
            // Both texts go into one arg call, so a "%2" inside a body's name is not replaced by
            // the section id.
            label.Text = QStringLiteral("%1|%2").arg(body.Name, s.SectionId);
            label.Texture = 0;
            Labels.push_back(std::move(label));
            m_labelAnchors.push_back(anchor);
        }
}

// Has to be called after a change of the geometry, or the old picture stays. It makes no GL call
// and so needs no context: the old list is kept until DrawVector sees that its generation differs
// and recompiles it. Generation 0 marks the arrays as not made.
void C3DVectorBody::GeometryChanged()
{
    ++m_generation;
    m_arrays = VectorDrawArrays();
    m_arraysGeneration = 0;
}

// Rebuilds everything derived from Bodies, which is only read. Labels have to be made before
// Build, which gives each of them its texture. The result is 1 even when Build finds no font.
int C3DVectorBody::CreateBodies()
{
    ComputeExtent();
    Outlines.clear();
    Triangles.clear();
    Quads.clear();
    const CVectorBodyAlg alg;
    std::vector<VectorPoint2D> projected;
    std::vector<std::int32_t> triples;
    for (const VectorBody& body : Bodies) {
        const std::size_t n = body.Sections.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::vector<D3Point>& v = body.Sections[k].Vertices;
            // With interpolation only the two end sections are filled, as caps: of five sections,
            // those at k 0 and 4. Otherwise every section of three or more vertices is filled.
            if ((Interpolate == 1 && k != 0 && k + 1 != n) || v.size() < 3)
                continue;
            projected.clear();
            triples.clear();
            alg.ProjectToDominantPlane(v, projected);
            // A failed triangulation keeps the triangles it found.
            alg.Triangulate(projected, triples);
            for (std::size_t t = 0; t + 2 < triples.size(); t += 3) {
                // A negative index turns into a huge std::size_t here and fails the range test
                // that follows.
                const auto i = std::size_t(triples[t]), j = std::size_t(triples[t + 1]),
                           l = std::size_t(triples[t + 2]);
                if (i >= v.size() || j >= v.size() || l >= v.size())
                    continue;
                VectorTriangle tri;
                tri.Color = body.Color;
                tri.A = v[i];
                tri.B = v[j];
                tri.C = v[l];
                tri.Normal = alg.CornerNormal(tri.C, tri.B, tri.A);
                Triangles.push_back(tri);
            }
        }
    }
    if (Interpolate == 1) {
        std::vector<D3Point> pa, pb;
        // Five sections give four bands of quads. The inner loop compares k + 1 with size(),
        // because size() - 1 would wrap round for a body without sections.
        for (const VectorBody& body : Bodies)
            for (std::size_t k = 0; k + 1 < body.Sections.size(); ++k) {
                pa.clear();
                pb.clear();
                alg.JoinPolygons(body.Sections[k].Vertices, body.Sections[k + 1].Vertices, pa, pb);
                const std::size_t m = std::min(pa.size(), pb.size());
                for (std::size_t i = 0; i < m; ++i) {
                    // The pair before i, wrapping at the start: with m = 4 the quads span pairs
                    // 3-0, 0-1, 1-2 and 2-3, which closes the ring.
                    const std::size_t p = i == 0 ? m - 1 : i - 1;
                    VectorQuad q;
                    q.Color = body.Color;
                    // The corners run round the quad, across to the other polygon and back, as
                    // GL_QUADS expects. Swapping two neighbours would fold it into a bow tie.
                    q.P[0] = pa[p];
                    q.P[1] = pb[p];
                    q.P[2] = pb[i];
                    q.P[3] = pa[i];
                    // Each corner gets a normal of its own from its two neighbours, since the four
                    // points need not lie in one plane.
                    q.N[0] = alg.CornerNormal(q.P[1], q.P[0], q.P[3]);
                    q.N[1] = alg.CornerNormal(q.P[2], q.P[1], q.P[0]);
                    q.N[2] = alg.CornerNormal(q.P[3], q.P[2], q.P[1]);
                    q.N[3] = alg.CornerNormal(q.P[0], q.P[3], q.P[2]);
                    Quads.push_back(q);
                }
            }
    } else {
        for (const VectorBody& body : Bodies)
            for (const VectorBodySection& s : body.Sections)
                Outlines.push_back(VectorOutline{body.Color, s.Vertices});
    }
    MakeLabels();
    GeometryChanged();
    Build();
    return 1;
}

// Takes over the data but not the display list or ShowLabels, which stay this layer's own. The
// raised generation makes the next draw recompile that list. The vectors of built are moved from,
// so its contents must not be relied on afterwards.
void C3DVectorBody::TakeBuilt(C3DVectorBody&& built)
{
    Interpolate = built.Interpolate;
    Smoothing = built.Smoothing;
    Extent = built.Extent;
    Bodies = std::move(built.Bodies);
    Outlines = std::move(built.Outlines);
    Triangles = std::move(built.Triangles);
    Quads = std::move(built.Quads);
    Labels = std::move(built.Labels);
    LabelTextures = std::move(built.LabelTextures);
    m_labelAnchors = std::move(built.m_labelAnchors);
    GeometryChanged();
}

// Makes one texture for each distinct text: labels "A|1", "A|2" and "A|1" get the indices 0, 1 and
// 0. When the font does not open, LabelTextures is left empty while the labels keep their old
// indices, so a reader must check the range as DrawLabels does.
bool C3DVectorBody::Build()
{
    LabelTextures.clear();
    C3DFont font;
    if (!font.Open(20, QStringLiteral("Arial"))) {
        font.Close();
        return false;
    }
    for (VectorLabel& label : Labels) {
        const auto found = std::find_if(LabelTextures.begin(), LabelTextures.end(),
                                        [&label](const C3DTextTexture& t) { return t.text == label.Text; });
        if (found != LabelTextures.end()) {
            label.Texture = static_cast<std::int32_t>(found - LabelTextures.begin());
            continue;
        }
        label.Texture = static_cast<std::int32_t>(LabelTextures.size());
        LabelTextures.push_back(font.MakeTextTexture(label.Text, 0));
    }
    font.Close();
    return true;
}

const VectorDrawArrays& C3DVectorBody::DrawArrays() const
{
    if (m_arraysGeneration != m_generation) {
        m_arrays = VectorDrawArrays();
        MakeDrawArrays(m_arrays);
        m_arraysGeneration = m_generation;
    }
    return m_arrays;
}

void C3DVectorBody::MakeDrawArrays(VectorDrawArrays& out) const
{
    // The floats are relative to this point, which has to be the one DrawVector translates to: the
    // minimum corner of Extent.
    out.anchor = Anchor();
    const D3Point& a = out.anchor;
    out.triangleVertices.reserve(Triangles.size() * 9);
    out.triangleNormals.reserve(Triangles.size() * 9);
    out.triangleColors.reserve(Triangles.size() * 3);
    for (const VectorTriangle& t : Triangles)
        for (const D3Point* p : {&t.A, &t.B, &t.C}) {
            PushVectorFloat3(out.triangleVertices, *p, a);
            PushVectorNormal(out.triangleNormals, t.Normal);
            out.triangleColors.push_back(static_cast<std::uint32_t>(t.Color));
        }
    out.quadVertices.reserve(Quads.size() * 12);
    out.quadNormals.reserve(Quads.size() * 12);
    out.quadColors.reserve(Quads.size() * 4);
    for (const VectorQuad& q : Quads)
        for (int c = 0; c < 4; ++c) {
            PushVectorFloat3(out.quadVertices, q.P[c], a);
            PushVectorNormal(out.quadNormals, q.N[c]);
            out.quadColors.push_back(static_cast<std::uint32_t>(q.Color));
        }
    for (const VectorOutline& o : Outlines) {
        // Counted in vertices, not floats: after a first outline of 5 points the array holds 15
        // floats, and the second outline starts at 5.
        out.outlineFirst.push_back(static_cast<std::int32_t>(out.outlineVertices.size() / 3));
        out.outlineCount.push_back(static_cast<std::int32_t>(o.Vertices.size()));
        out.outlineColors.push_back(static_cast<std::uint32_t>(o.Color));
        for (const D3Point& p : o.Vertices)
            PushVectorFloat3(out.outlineVertices, p, a);
    }
}

void C3DVectorBody::Draw(const D3Point& origin)
{
    DrawVector(origin, false);
}

void C3DVectorBody::CompileList(bool surface)
{
    const VectorDrawArrays& arrays = DrawArrays();
    if (!m_list)
        m_list = glGenLists(1);
    if (!m_list)
        return;
    glNewList(m_list, GL_COMPILE);
    // Client array state takes effect at once and is not stored in the list, so it is saved here
    // and put back by the pop. The arrays themselves are copied into the list by glDrawArrays,
    // which is why the local rgba vectors may go out of scope.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (!surface)
        glEnable(GL_MULTISAMPLE);
    if (!arrays.triangleColors.empty()) {
        const std::vector<unsigned char> rgba = VectorRgba(arrays.triangleColors, Opacity);
        glVertexPointer(3, GL_FLOAT, 0, arrays.triangleVertices.data());
        glNormalPointer(GL_FLOAT, 0, arrays.triangleNormals.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(arrays.triangleColors.size()));
    }
    if (!arrays.quadColors.empty()) {
        const std::vector<unsigned char> rgba = VectorRgba(arrays.quadColors, Opacity);
        glVertexPointer(3, GL_FLOAT, 0, arrays.quadVertices.data());
        glNormalPointer(GL_FLOAT, 0, arrays.quadNormals.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba.data());
        glDrawArrays(GL_QUADS, 0, GLsizei(arrays.quadColors.size()));
    }
    // The outlines have no normals or colours per vertex. Left on, these arrays would still be
    // read through the pointers of the passes above, and the colours would override glColor4f.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (!surface)
        glDisable(GL_MULTISAMPLE);
    glLineWidth(1.0f);
    if (!arrays.outlineCount.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, arrays.outlineVertices.data());
        for (std::size_t i = 0; i < arrays.outlineCount.size(); ++i) {
            // Bodies get black closed loops, surfaces get open strips in their own colour.
            unsigned char rgb[3] = {0, 0, 0};
            if (surface)
                VectorColorOf(arrays.outlineColors[i], rgb);
            glColor4f(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, Opacity);
            glDrawArrays(surface ? GL_LINE_STRIP : GL_LINE_LOOP, arrays.outlineFirst[i], arrays.outlineCount[i]);
        }
    }
    glPopClientAttrib();
    glEndList();
    m_listGeneration = m_generation;
    m_listOpacity = Opacity;
}

void C3DVectorBody::DrawVector(const D3Point& origin, bool surface)
{
    if (Extent.minX > Extent.maxX)
        return; // no vertex: nothing to draw
    glPushMatrix();
    glDepthMask(GL_TRUE);
    // GL applies the last call first, so a vertex ends at height (z - zBase + zShift) * zScale -
    // origin.z. With minimum 100, base 50, scale 2 and shift 10, z = 120 is stored as 20 and
    // becomes (20 + 10) * 2 = 60; adding (100 - 50) * 2 = 100 gives 160 before the origin is taken
    // off.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y,
                 (Extent.minZ - double(zBase)) * double(zScale) - origin.z);
    glScaled(1.0, 1.0, double(zScale));
    glTranslated(0.0, 0.0, double(zShift));
    // Opacity is part of the list, as alpha, so a new value forces a recompile; base, scale and
    // shift are not, so changing them costs none. surface is not compared, so a layer has to be
    // drawn with the same value each time.
    if (!m_list || m_listGeneration != m_generation || m_listOpacity != Opacity)
        CompileList(surface);
    if (m_list)
        glCallList(m_list);
    if (!Labels.empty()) {
        // Textures made while no context was current have no GL name yet:
        // made now, in the drawing context (the text cache keeps them).
        if (std::any_of(LabelTextures.begin(), LabelTextures.end(),
                        [](const C3DTextTexture& t) { return t.texture == 0 && !t.text.isEmpty(); }))
            Build();
        DrawLabels();
    }
    glPopMatrix();
}

// Runs under the transform DrawVector has set, so positions are passed relative to the anchor,
// like the vertices in the list.
void C3DVectorBody::DrawLabels()
{
    // What the label pass switches off is switched back on after it: a
    // layer drawn later must still be lit and write depth.
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glDisable(GL_LIGHTING);
    C3DFont font;
    font.CaptureMatrices();
    glEnable(GL_TEXTURE_2D);
    // Label quads write no depth, so they cannot hide what is drawn after them.
    glDepthMask(GL_FALSE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glColor4f(0.0f, 0.0f, 0.0f, Opacity);
    const D3Point anchor = Anchor();
    for (std::size_t i = 0; i < Labels.size(); ++i) {
        const VectorLabel& label = Labels[i];
        if (label.Texture < 0 || label.Texture >= static_cast<std::int32_t>(LabelTextures.size()))
            continue;
        const C3DTextTexture& texture = LabelTextures[std::size_t(label.Texture)];
        if (!texture.texture)
            continue;
        // The double anchors are preferred to the label's own floats, which lose digits on large
        // coordinates. The floats serve only a label that has no anchor.
        const D3Point p = i < m_labelAnchors.size() ? m_labelAnchors[i] : D3Point{label.X, label.Y, label.Z};
        // Behind the eye: PlaceTextQuad refuses and nothing is drawn.
        font.DrawTextTexture(p.x - anchor.x, p.y - anchor.y, p.z - anchor.z, texture, 10, 4);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glDepthMask(depthWrites);
    if (lighting)
        glEnable(GL_LIGHTING);
}

// Gives Zr3DBase the makers for both vector layer types, so it has to run before layers of these
// types are created through that registry.
void RegisterVector3DLayers()
{
    Zr3DBase::RegisterLayerType(layer3d::kVectorBody, [](int) { return std::make_unique<C3DVectorBody>(); });
    Zr3DBase::RegisterLayerType(layer3d::kVectorPlane, [](int) { return std::make_unique<C3DVectorPlane>(); });
}

} // namespace zr::scene3d
