/*
 * Drapes a picture over map positions: control points are triangulated by pixel position, and the
 * triangles are drawn at their X, Y, Z with the picture as texture. Data comes either from a
 * registration file and an image, or from an archive record; both end in the same vertex, index
 * and pixel arrays. Two counters tie those arrays to GL: one is raised when the arrays change, the
 * other records which state was last uploaded. Drawing compares the two and remakes the texture
 * and display list when they differ, so loading needs no GL context.
 */
#include "scene3d/layers/C3DLoadImage.h"

#include "libs/linedb/ProcessTools.h"
#include "map/model/import/GcpRectify.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace zr::scene3d {

namespace {

// The number that goes with the tag 1.1.0 written by Serialize; records from this version on carry
// the picture size and pixels. A change of layout needs a new number here and a new tag there.
constexpr int kImageVersion = 10100;
constexpr int kImageFirstVersion = 10000;
// Counts are stored as 32-bit signed integers, and so are the vertex indices, so no list may grow
// past this.
constexpr std::int32_t kImageMaxCount = std::numeric_limits<std::int32_t>::max();
constexpr double kImageInvertedLimit = 3.4e38;

using ImageKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using ImageVertexBase = CGAL::Triangulation_vertex_base_with_info_2<std::int32_t, ImageKernel>;
using ImageTds = CGAL::Triangulation_data_structure_2<ImageVertexBase>;
using ImageDelaunay = CGAL::Delaunay_triangulation_2<ImageKernel, ImageTds>;

D3DBox InvertedImageBox()
{
    return D3DBox(-kImageInvertedLimit, kImageInvertedLimit, -kImageInvertedLimit, kImageInvertedLimit, -kImageInvertedLimit, kImageInvertedLimit);
}

void WidenImageBox(D3DBox& box, double x, double y, double z)
{
    box.minX = std::min(box.minX, x);
    box.maxX = std::max(box.maxX, x);
    box.minY = std::min(box.minY, y);
    box.maxY = std::max(box.maxY, y);
    box.minZ = std::min(box.minZ, z);
    box.maxZ = std::max(box.maxZ, z);
}

// A record whose arrays disagree with its own sizes: drawing would index
// past them, so the map is not opened and the user learns which layer.
[[noreturn]] void RefuseImageRecord(const QString& layer, const QString& english, const QString& chinese)
{
    // Leaves by exception, so code after a call may rely on the tested condition. Serialize calls
    // it while the new arrays are still locals, which is what keeps the old ones in place.
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The image layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("图像图层“%1”无法读取：%2。").arg(layer, chinese));
}

QString SayImage(const QString& english, const QString& chinese) { return zr::IsEnglish() ? english : chinese; }

} // namespace

DrapedImageMesh TriangulateControlPoints(const std::vector<GCPParam>& points, const GcpPixelRect& rect, int width,
                                         int height)
{
    DrapedImageMesh mesh;
    mesh.extent = InvertedImageBox();
    std::vector<std::pair<ImageKernel::Point_2, std::int32_t>> input;
    for (const GCPParam& p : points) {
        // Written as a negated test so that a NaN column or row, for which each comparison is
        // false, is skipped too.
        if (!(rect.left <= p.column && p.column <= rect.right && rect.top <= p.row && p.row <= rect.bottom))
            continue;
        // A point without a finite map position would spoil the extent and could not be drawn, so
        // it gets neither a vertex nor an index.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        if (mesh.vertices.size() >= size_t(kImageMaxCount))
            break;
        const auto index = std::int32_t(mesh.vertices.size());
        input.emplace_back(ImageKernel::Point_2(p.column, p.row), index);
        ImageVertex v;
        // Column 250 of a picture 1000 wide gives u = 0.25. Row 0 gives v = 0, and the upload
        // starts with the first row in memory, so the picture needs no flipping. A zero size gives
        // 0 instead of a division by zero.
        v.u = width > 0 ? p.column / double(width) : 0.0;
        v.v = height > 0 ? p.row / double(height) : 0.0;
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        mesh.vertices.push_back(v);
        WidenImageBox(mesh.extent, p.x, p.y, p.z);
    }
    // Points on one pixel make one vertex: the first in list order stands
    // for them, whatever order the triangulation would insert them in.
    std::vector<size_t> order(input.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The sort has to be stable: it brings equal pixels together and keeps them in list order. If
    // points 0 and 4 share a pixel, 0 comes first and is kept, and 4 is skipped below.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto& pa = input[a].first;
        const auto& pb = input[b].first;
        return pa.x() < pb.x() || (pa.x() == pb.x() && pa.y() < pb.y());
    });
    std::vector<std::pair<ImageKernel::Point_2, std::int32_t>> distinct;
    distinct.reserve(input.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const auto& p = input[order[k]];
        // A skipped duplicate stays in mesh.vertices and counts in the extent; it is only never
        // named by a triangle. Removing it there would shift the indices already handed out.
        if (!distinct.empty() && distinct.back().first == p.first)
            continue;
        distinct.push_back(p);
    }
    mesh.triangulatedPoints = int(distinct.size());
    if (distinct.size() < 3)
        return mesh;
    // Back to list order, so that the triangulation does not depend on the sort.
    std::sort(distinct.begin(), distinct.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    ImageDelaunay triangulation;
    triangulation.insert(distinct.begin(), distinct.end());
    // Dimension 2 means that at least one real triangle exists. Points all on one line give
    // dimension 1, and the mesh is returned with vertices but no indices.
    if (triangulation.dimension() != 2)
        return mesh;
    mesh.indices.reserve(size_t(triangulation.number_of_faces()) * 3);
    // Only finite faces are walked, because CGAL also keeps faces joined to an artificial infinite
    // vertex, which carries no control point.
    for (auto face = triangulation.finite_faces_begin(); face != triangulation.finite_faces_end(); ++face)
        for (int k = 0; k < 3; ++k)
            mesh.indices.push_back(face->vertex(k)->info());
    return mesh;
}

C3DLoadImage::C3DLoadImage() : C3DLayer(layer3d::kImage) {}

C3DLoadImage::~C3DLoadImage() { ReleaseGl(); }

// Clears the names even when no GL is available, since nothing could delete the objects then.
// Setting m_uploaded to 0, a value m_generation starts above, makes a later Draw upload again.
void C3DLoadImage::ReleaseGl()
{
    if (!m_texture && !m_list)
        return;
    Gl3DContextScope scope(m_scene);
    if (scope.HasGl()) {
        if (m_texture)
            glDeleteTextures(1, &m_texture);
        if (m_list)
            glDeleteLists(m_list, 1);
    }
    m_texture = 0;
    m_list = 0;
    m_uploaded = 0;
}

// Works on local data until BuildFromPoints, so each earlier return of 0 leaves the arrays as they
// were and sets only m_error.
int C3DLoadImage::BuildFromGCP()
{
    m_error.clear();
    ZrGCP gcp;
    if (!gcp.LoadGCP(GcpPath)) {
        m_error = SayImage(QStringLiteral("The registration file %1 does not exist or cannot be read.").arg(GcpPath),
                      QStringLiteral("配准文件 %1 不存在或无法读取。").arg(GcpPath));
        return 0;
    }
    if (!gcp.LoadImage(ImagePath)) {
        m_error = SayImage(QStringLiteral("The image %1 does not exist or cannot be read.").arg(ImagePath),
                      QStringLiteral("图像 %1 不存在或无法读取。").arg(ImagePath));
        return 0;
    }
    // The clip rectangle is cut to the picture: with a width of 1000 and a clip from -20 to 600,
    // columns 0 to 600 remain.
    GcpPixelRect rect{0, 0, double(gcp.ImageWidth), double(gcp.ImageHeight)};
    if (gcp.HasClipRect) {
        rect.left = std::max(rect.left, gcp.ClipRect.left);
        rect.top = std::max(rect.top, gcp.ClipRect.top);
        rect.right = std::min(rect.right, gcp.ClipRect.right);
        rect.bottom = std::min(rect.bottom, gcp.ClipRect.bottom);
    }
    // A copy, because AddBorder_3D takes the list to complete it.
    std::vector<GCPParam> points = gcp.ControlPoints;
    if (!gcp.AddBorder_3D(points, rect)) {
        m_error = SayImage(QStringLiteral("The registration file %1 needs at least three control points that are not "
                                     "on one line.")
                          .arg(GcpPath),
                      QStringLiteral("配准文件 %1 至少需要三个不共线的控制点。").arg(GcpPath));
        return 0;
    }
    if (!BuildFromPoints(points, rect, gcp.ImageWidth, gcp.ImageHeight, std::move(gcp.Pixels))) {
        m_error = SayImage(QStringLiteral("The image %1 cannot be read.").arg(ImagePath),
                      QStringLiteral("图像 %1 无法读取。").arg(ImagePath));
        return 0;
    }
    return 1;
}

bool C3DLoadImage::BuildFromPoints(const std::vector<GCPParam>& points, const GcpPixelRect& rect, int width,
                                   int height, std::vector<std::uint8_t> pixels)
{
    // A picture of 2 x 3 pixels needs exactly 24 bytes. The product is formed in 64 bits, as 40000
    // x 40000 x 4 is already beyond a 32-bit integer.
    if (width < 0 || height < 0 || std::int64_t(pixels.size()) != std::int64_t(width) * std::int64_t(height) * 4)
        return false;
    Adopt(TriangulateControlPoints(points, rect, width, height), width, height, std::move(pixels));
    // The result is not passed on: if the upload fails here, m_uploaded stays behind and Draw
    // tries again.
    Build();
    return true;
}

// Replaces the arrays, extent and picture size together, so that indices never refer to another
// mesh's vertices, and raises the generation so that the GL objects count as out of date.
void C3DLoadImage::Adopt(DrapedImageMesh&& mesh, int width, int height, std::vector<std::uint8_t>&& pixels)
{
    Vertices = std::move(mesh.vertices);
    Indices = std::move(mesh.indices);
    Extent = mesh.extent;
    ImageWidth = width;
    ImageHeight = height;
    Pixels = std::move(pixels);
    ++m_generation;
}

std::vector<float> C3DLoadImage::TriangleVertices() const
{
    // A trailing one or two indices make no triangle and are left out: 7 indices give 6. Records
    // of the first version can have such a count, since it equals their vertex count.
    const size_t count = Indices.size() - Indices.size() % 3;
    std::vector<float> out;
    out.reserve(count * 3);
    for (size_t k = 0; k < count; ++k) {
        const std::int32_t i = Indices[k];
        if (i < 0 || size_t(i) >= Vertices.size())
            continue;
        const ImageVertex& v = Vertices[size_t(i)];
        // Subtracted in double before narrowing: near 4,000,000 neighbouring floats are 0.25
        // apart, so whole map coordinates would lose detail.
        out.push_back(float(v.x - Extent.minX));
        out.push_back(float(v.y - Extent.minY));
        out.push_back(float(v.z - Extent.minZ));
    }
    return out;
}

bool C3DLoadImage::Build()
{
    // The arrays are public, so a caller that has edited them directly calls Build to have them
    // uploaded again.
    ++m_generation;
    if (!m_scene)
        return true; // made at the first draw, in the drawing context
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (!scope.HasGl())
        return true;
    return Upload();
}

// Needs a current GL context. Remakes both objects from the arrays, the texture first because the
// display list records its name. On failure m_uploaded keeps its old value, so the work still
// counts as undone.
bool C3DLoadImage::Upload()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    QOpenGLFunctions* f = context->functions();
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    // Without a complete picture, as after an old record whose files are gone, m_texture stays 0
    // and the triangles are drawn untextured.
    const bool picture = ImageWidth > 0 && ImageHeight > 0
                         && std::int64_t(Pixels.size()) == std::int64_t(ImageWidth) * std::int64_t(ImageHeight) * 4;
    if (picture) {
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // Each side is limited on its own: 10000 x 3000 with a limit of 8192 becomes 8192 x 3000.
        if (maxSize > 0 && (ImageWidth > maxSize || ImageHeight > maxSize)) {
            // A photograph larger than the GL takes is shown at the largest
            // size it does take; texture coordinates are fractions, so the
            // triangles stay where they are.
            QImage full(ImageWidth, ImageHeight, QImage::Format_RGBA8888);
            for (int y = 0; y < ImageHeight; ++y) {
                const std::uint8_t* in = Pixels.data() + size_t(y) * size_t(ImageWidth) * 4;
                std::uint8_t* out = full.scanLine(y);
                for (int x = 0; x < ImageWidth; ++x, in += 4, out += 4) {
                    // Pixels are stored blue first while the QImage format is red first, so bytes
                    // 0 and 2 change places.
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = in[3];
                }
            }
            // Smooth scaling may hand back another pixel format, so the result is converted before
            // its raw bytes go to GL as RGBA.
            const QImage fitted = full.scaled(std::min(ImageWidth, int(maxSize)), std::min(ImageHeight, int(maxSize)),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_RGBA8888);
            // Row length is counted in pixels, hence the division by 4. It is global GL state and
            // is set back to 0 below, or later uploads would step through their rows with this
            // width.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, fitted.bytesPerLine() / 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fitted.width(), fitted.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         fitted.constBits());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ImageWidth, ImageHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         Pixels.data());
        }
        f->glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The old list names the deleted texture and holds copies of the old vertices, so it cannot be
    // kept.
    if (m_list) {
        glDeleteLists(m_list, 1);
        m_list = 0;
    }
    m_list = glGenLists(1);
    if (!m_list)
        return false;
    glNewList(m_list, GL_COMPILE);
    if (m_texture) {
        // Modulation multiplies the texture by the incoming colour, so shading and opacity still
        // act on the picture.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_texture);
    }
    // A drape lies roughly level: lit from above as the ground is.
    glNormal3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    const size_t count = Indices.size() - Indices.size() % 3;
    for (size_t k = 0; k < count; ++k) {
        const std::int32_t i = Indices[k];
        if (i < 0 || size_t(i) >= Vertices.size())
            continue;
        const ImageVertex& v = Vertices[size_t(i)];
        glTexCoord2d(v.u, v.v);
        glVertex3f(float(v.x - Extent.minX), float(v.y - Extent.minY), float(v.z - Extent.minZ));
    }
    glEnd();
    if (m_texture) {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glEndList();
    m_uploaded = m_generation;
    ++m_uploads;
    return true;
}

void C3DLoadImage::Draw(const D3Point& origin)
{
    // Upload and the list call both need a current context; a fully transparent layer skips even
    // the upload.
    if (Opacity == 0.0f || !QOpenGLContext::currentContext())
        return;
    // A failed upload skips this frame only; the generations still differ, so the next one tries
    // again.
    if (m_uploaded != m_generation && !Upload())
        return;
    if (!m_list)
        return;
    glPushMatrix();
    glDepthMask(GL_TRUE);
    // Multisampled as the surfaces are: a drape just above a terrain would
    // otherwise lose the depth test to the terrain's samples off the pixel
    // centres and vanish under it.
    glEnable(GL_MULTISAMPLE);
    // The anchor in double, then the vertical placement in the order that
    // lands a stored height z at (z - zBase + zShift) * zScale.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glEnable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, Opacity);
    glCallList(m_list);
    glDisable(GL_MULTISAMPLE);
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

// The base layer's part comes first in both directions. Reading fills locals, checks them and only
// then assigns this class's fields, so a refused record leaves those as they were; the base part
// has already been read by then.
bool C3DLoadImage::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        // The path goes out relative to the project and is made absolute again on reading. The
        // order of the writes below is the record layout and must match the reads.
        ar << QStringLiteral("3DLoadImage_1.1.0") << ProcessTools::GetRelativePathForProj(ImagePath, QString());
        ar << std::int32_t(Vertices.size());
        for (const ImageVertex& v : Vertices)
            ar << v.u << v.v << v.x << v.y << v.z;
        ar << std::int32_t(Indices.size());
        if (!Indices.empty())
            ar.Write(Indices.data(), qint64(Indices.size() * sizeof(std::int32_t)));
        ar << ImageWidth << ImageHeight << std::int32_t(Pixels.size());
        if (!Pixels.empty())
            ar.Write(Pixels.data(), qint64(Pixels.size()));
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DLoadImage"), INT_MAX);
    if (version > kImageVersion)
        return false;
    QString storedPath;
    ar >> storedPath;
    // A vertex takes five doubles, 40 bytes, the item size against which the count is checked
    // before memory is reserved.
    const std::int32_t n = ar.ReadCount(kImageMaxCount, 5 * 8);
    std::vector<ImageVertex> vertices(static_cast<size_t>(n));
    for (ImageVertex& v : vertices) {
        ar >> v.u >> v.v >> v.x >> v.y >> v.z;
        if (!std::isfinite(v.u) || !std::isfinite(v.v) || !std::isfinite(v.x) || !std::isfinite(v.y)
            || !std::isfinite(v.z))
            RefuseImageRecord(Name, QStringLiteral("a vertex is not a number"), QStringLiteral("顶点不是数值"));
    }
    std::int32_t k = 0;
    if (version <= kImageFirstVersion) {
        // The first records counted their indices with the vertices.
        std::int32_t stored = 0;
        ar >> stored;
        // The stored number is read only to move past it. As k does not come from ReadCount, the
        // bytes left are checked here, 4 for each index.
        k = n;
        if (ar.BytesLeft() < qint64(k) * 4)
            RefuseImageRecord(Name, QStringLiteral("its counts exceed the file"), QStringLiteral("其计数超出文件"));
    } else {
        k = ar.ReadCount(kImageMaxCount, 4);
    }
    std::vector<std::int32_t> indices(static_cast<size_t>(k));
    if (k)
        ar.Read(indices.data(), qint64(k) * 4);
    // Drawing and later code use these as positions in the vertex array, so negative values and
    // values from n upward are refused; with n = 4, only 0 to 3 pass.
    for (const std::int32_t i : indices)
        if (i < 0 || i >= n)
            RefuseImageRecord(Name, QStringLiteral("a triangle names a vertex that does not exist"),
                         QStringLiteral("三角形引用了不存在的顶点"));

    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    if (version >= kImageVersion) {
        ar >> width >> height;
        const std::int32_t p = ar.ReadCount(kImageMaxCount, 1);
        if (width < 0 || height < 0 || std::int64_t(p) != std::int64_t(width) * std::int64_t(height) * 4)
            RefuseImageRecord(Name, QStringLiteral("its pixel count is not width x height x 4"),
                         QStringLiteral("像素字节数不等于宽 × 高 × 4"));
        pixels.resize(size_t(p));
        if (p)
            ar.Read(pixels.data(), p);
    }

    // Everything has been read and checked at this point, and the fields are replaced together.
    ImagePath = ProcessTools::GetAbsolutePathForProj(storedPath, QString());
    Vertices = std::move(vertices);
    Indices = std::move(indices);
    ImageWidth = width;
    ImageHeight = height;
    Pixels = std::move(pixels);
    ++m_generation;
    // Older records hold no pixels: the files give them when they can be
    // read, the control points beside the picture as the dialog finds them.
    if (version < kImageVersion) {
        if (GcpPath.isEmpty())
            GcpPath = zr::mapimport::RegistrationFileFor(ImagePath);
        // A failure here does not fail the load: the vertices and triangles from the record stay,
        // without a picture, and m_error holds the reason.
        BuildFromGCP();
    }
    return true;
}

void RegisterLoadImageLayer()
{
    // Uses the same code that the constructor gives its base class, so a stored layer code leads
    // back to this class. The factory's integer argument is not needed.
    Zr3DBase::RegisterLayerType(layer3d::kImage, [](int) { return std::make_unique<C3DLoadImage>(); });
}

} // namespace zr::scene3d
