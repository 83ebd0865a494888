/*
 * Keeps a layer's coloured cell faces in plain arrays and makes the GL objects that draw them. New
 * faces raise a generation counter; Upload, reached from both Build and Draw, compares it with the
 * generation last sent and refills the texture and the single vertex buffer when they differ. The
 * arrays, not the GL objects, are therefore the lasting state, and the layer can be filled, saved
 * and read with no context at hand. Reading a record goes in two steps: the Read functions return
 * separate structs and may throw, then the Take functions move those structs into the layer.
 */
#include "scene3d/voxel/layers/C3DVoxelFaceLayer.h"

#include "libs/linedb/ProcessTools.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/layers/VoxelLayerGl.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <utility>

namespace zr::scene3d::voxel {

namespace facelayer {
namespace {

// WriteFaces and ReadClassesAndFaces pass vertex memory straight to and from the archive, so the
// layout in memory is the stored format.
static_assert(std::endian::native == std::endian::little, "faces are stored in the host's byte order");
// Padding or a further field would change the 16 bytes per vertex that records hold, and the
// offset at which Draw finds t.
static_assert(sizeof(VoxelFaceVertex) == 4 * sizeof(float), "a face vertex is stored as four floats");

// Counts are stored as 32-bit signed integers, which sets the upper bound given to ReadCount.
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

QString ShaderMessage()
{
    return zr::IsEnglish() ? QStringLiteral("Shader initialization failed!") : QStringLiteral("着色器初始化失败！");
}

// Faces go to and from the archive as raw bytes, in pieces smaller than a
// buffered archive's block so that they pass through its one buffer.
constexpr qint64 kWritePiece = qint64(256) << 10;

// Writes the vertex count, then the vertices with nothing between the pieces, so the reader can
// take them in one Read. 40,000 vertices are 640,000 bytes and go out as 262,144, 262,144 and
// 115,712. An empty array leaves just its zero count.
void WriteFaces(CArchive& ar, const std::vector<VoxelFaceVertex>& faces)
{
    ar << std::int32_t(faces.size());
    const char* bytes = reinterpret_cast<const char*>(faces.data());
    const qint64 size = qint64(faces.size() * sizeof(VoxelFaceVertex));
    for (qint64 at = 0; at < size; at += kWritePiece)
        ar.Write(bytes + at, std::min(kWritePiece, size - at));
}

} // namespace
} // namespace facelayer

void MoveToRegularLattice(const VoxelModel& model, std::vector<VoxelFaceVertex>& z, std::vector<VoxelFaceVertex>& y,
                          std::vector<VoxelFaceVertex>& x)
{
    if (!model.IsRectilinear())
        return;
    for (std::vector<VoxelFaceVertex>* faces : {&z, &y, &x})
        for (VoxelFaceVertex& v : *faces) {
            // The new index is the one that Draw's corner + index × size turns back into the true
            // position: with corner 100 and size 10, a vertex truly at 135 gets 3.5. The vertices
            // are rewritten in place, so run this once per set of faces; a second pass would take
            // moved indices for cell indices.
            v.x = float(model.RegularIndexX(v.x));
            v.y = float(model.RegularIndexY(v.y));
            v.z = float(model.RegularIndexZ(v.z));
        }
}

// The two kind names are kept as pointers, not copied, so they must outlive the layer; string
// literals do.
C3DVoxelFaceLayer::C3DVoxelFaceLayer(int layerType, const char* englishKind, const char* chineseKind, float shade)
    : C3DLayer(layerType), m_englishKind(englishKind), m_chineseKind(chineseKind), m_shade(shade)
{
}

C3DVoxelFaceLayer::~C3DVoxelFaceLayer() { ReleaseGl(); }

void C3DVoxelFaceLayer::ReleaseGl()
{
    if (!m_texture && !m_buffer)
        return;
    // GL names mean something only in their own context, so the deletes run inside the scene's
    // scope and are left out when it has no GL.
    Gl3DContextScope scope(m_scene);
    if (scope.HasGl()) {
        if (m_texture)
            glDeleteTextures(1, &m_texture);
        if (m_buffer)
            QOpenGLContext::currentContext()->functions()->glDeleteBuffers(1, &m_buffer);
    }
    // The names are forgotten even if nothing could be deleted. With zero names the next Upload
    // makes the texture and buffer afresh from the arrays.
    m_texture = 0;
    m_buffer = 0;
    m_uploaded = 0;
}

std::vector<std::uint8_t> C3DVoxelFaceLayer::ColorTexels() const
{
    std::vector<std::uint8_t> texels;
    texels.reserve(3 * ClassColors.size());
    // The lowest byte is red: 0x00FF8040 gives the texel 64, 128, 255.
    for (std::uint32_t c : ClassColors) {
        texels.push_back(std::uint8_t(c & 0xFF));
        texels.push_back(std::uint8_t((c >> 8) & 0xFF));
        texels.push_back(std::uint8_t((c >> 16) & 0xFF));
    }
    return texels;
}

void C3DVoxelFaceLayer::AdoptNewSkin()
{
    // The bump must come before Build, because Upload sends the arrays only when the generations
    // differ. Build's result is dropped here; a shader failure can still be read from LastError().
    ++m_generation;
    Build();
}

bool C3DVoxelFaceLayer::ReadVoxelFile(VoxelModel& model)
{
    // Cleared first so that a cancelled read cannot show the message of an earlier failure.
    m_lastError.clear();
    if (model.ReadFileByTag(VoxelPath))
        return true;
    const VoxelReadResult why = model.LastReadResult();
    if (why != VoxelReadResult::Cancelled)
        m_lastError = VoxelReadMessage(why, VoxelPath);
    return false;
}

// Leaves the generation and this layer's GL objects alone. Until the caller adopts the skin, Draw
// could pair the new vertex counts with the old buffer, so no draw may come in between.
void C3DVoxelFaceLayer::TakeFaceContents(C3DVoxelFaceLayer&& built)
{
    VoxelPath = std::move(built.VoxelPath);
    RenderMethod = built.RenderMethod;
    ColorPath = std::move(built.ColorPath);
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    Extent = built.Extent;
    ClassColors = std::move(built.ClassColors);
    ClassBreaks = std::move(built.ClassBreaks);
    ZFaces = std::move(built.ZFaces);
    YFaces = std::move(built.YFaces);
    XFaces = std::move(built.XFaces);
    built.ZFaces.clear();
    built.YFaces.clear();
    built.XFaces.clear();
}

bool C3DVoxelFaceLayer::Build()
{
    m_lastError.clear();
    if (!m_scene)
        return true; // uploaded at the first draw, in whichever context draws it
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (!scope.HasGl())
        return true;
    return Upload();
}

bool C3DVoxelFaceLayer::BuildColorTexture()
{
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_1D, m_texture);
    // Nearest filtering keeps neighbouring class colours from blending. The minifying filter must
    // be set as well: its default expects mipmaps, and none are made here.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const std::vector<std::uint8_t> texels = ColorTexels();
    // The texels are packed without padding: 5 classes take 15 bytes, which is no multiple of the
    // default 4-byte row alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without classes nothing is drawn (every t is -1); the texture still
    // gets a texel so that it is complete.
    const std::uint8_t none[3] = {0, 0, 0};
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, texels.empty() ? 1 : GLsizei(texels.size() / 3), 0, GL_RGB,
                 GL_UNSIGNED_BYTE, texels.empty() ? none : texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_1D, 0);
    glDisable(GL_TEXTURE_1D);
    return true;
}

bool C3DVoxelFaceLayer::Upload()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    if (m_uploaded != m_generation || !m_texture || !m_buffer) {
        BuildColorTexture();
        QOpenGLFunctions* f = context->functions();
        if (!m_buffer)
            f->glGenBuffers(1, &m_buffer);
        if (!m_buffer)
            return false;
        constexpr qsizetype each = qsizetype(sizeof(VoxelFaceVertex));
        // The arrays lie end to end in z, y, x order, which Draw's start vertices rely on. With 8
        // z and 4 y vertices, y starts at byte 128 (vertex 8) and x at byte 192 (vertex 12).
        const qsizetype zBytes = qsizetype(ZFaces.size()) * each;
        const qsizetype yBytes = qsizetype(YFaces.size()) * each;
        const qsizetype xBytes = qsizetype(XFaces.size()) * each;
        f->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        f->glBufferData(GL_ARRAY_BUFFER, zBytes + yBytes + xBytes, nullptr, GL_STATIC_DRAW);
        if (zBytes)
            f->glBufferSubData(GL_ARRAY_BUFFER, 0, zBytes, ZFaces.data());
        if (yBytes)
            f->glBufferSubData(GL_ARRAY_BUFFER, zBytes, yBytes, YFaces.data());
        if (xBytes)
            f->glBufferSubData(GL_ARRAY_BUFFER, zBytes + yBytes, xBytes, XFaces.data());
        f->glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Marked before the program is made, so a shader failure does not send the faces again at
        // the next call; just the shaders are retried.
        m_uploaded = m_generation;
    }
    if (!m_program) {
        VertexSource = kColorTableVertexShader;
        FragmentSource = kColorTableFragmentShader;
        if (!InitShaders()) {
            m_lastError = facelayer::ShaderMessage();
            return false;
        }
    }
    return true;
}

void C3DVoxelFaceLayer::Draw(const D3Point& origin)
{
    // Every fragment of a transparent layer is discarded: nothing to send.
    if (Opacity == 0.0f)
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    if (!Upload())
        return;
    const std::size_t zCount = ZFaces.size(), yCount = YFaces.size(), xCount = XFaces.size();
    if (zCount + yCount + xCount == 0)
        return;
    QOpenGLFunctions* f = context->functions();

    glPushMatrix();
    glDepthMask(GL_TRUE);
    // The matrix turns index units into scene units, so the buffer stays valid when the origin
    // changes.
    MultLatticeMatrix(*this, origin, x0, y0, z0, dx, dy, dz);

    const float light = m_scene ? m_scene->ViewLight : C3DCameraValues().Light;
    QOpenGLShaderProgram* program = m_program.get();
    program->bind();
    f->glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, m_texture);
    program->setUniformValue("colortable", 0);
    // A view light of 0.5 gives 1.25; a layer with shade 0.8 then draws with lightness 1.0.
    program->setUniformValue("lightness", ColorTableLightness(light) * m_shade);
    program->setUniformValue("a", Opacity);
    const int attribute = program->attributeLocation("vertexAttribute");

    constexpr GLsizei stride = GLsizei(sizeof(VoxelFaceVertex));
    f->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With a buffer bound, the pointer arguments are byte offsets: the position starts at 0 and t
    // follows the three floats at 12.
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    if (attribute >= 0) {
        f->glEnableVertexAttribArray(GLuint(attribute));
        f->glVertexAttribPointer(GLuint(attribute), 1, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    // The faces of one array share an axis, so one current normal serves each draw call and the
    // vertices carry none.
    glNormal3f(0.0f, 0.0f, 1.0f);
    if (zCount)
        glDrawArrays(GL_QUADS, 0, GLsizei(zCount));
    glNormal3f(0.0f, 1.0f, 0.0f);
    if (yCount)
        glDrawArrays(GL_QUADS, GLint(zCount), GLsizei(yCount));
    glNormal3f(1.0f, 0.0f, 0.0f);
    if (xCount)
        glDrawArrays(GL_QUADS, GLint(zCount + yCount), GLsizei(xCount));
    if (attribute >= 0)
        f->glDisableVertexAttribArray(GLuint(attribute));
    glDisableClientState(GL_VERTEX_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);

    program->release();
    glBindTexture(GL_TEXTURE_1D, 0);
    glDisable(GL_TEXTURE_1D);
    // Depth writing is left off, whatever it was on entry; drawing that follows and needs it must
    // turn it on.
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

void C3DVoxelFaceLayer::RefuseRecord(const QString& english, const QString& chinese) const
{
    // The three texts go in through one arg call, so a layer name that contains "%3" is not itself
    // filled in. Name must already have been read for the message to show it.
    throw C3DMapReadError(zr::IsEnglish() ? QStringLiteral("The %1 layer \"%2\" cannot be read: %3.")
                                                .arg(QString::fromUtf8(m_englishKind), Name, english)
                                          : QStringLiteral("%1图层“%2”无法读取：%3。")
                                                .arg(QString::fromUtf8(m_chineseKind), Name, chinese));
}

void C3DVoxelFaceLayer::WriteSourcePaths(CArchive& ar) const
{
    // Each path is made relative with its own second argument, and TakeSourcePaths must use the
    // same one to resolve it again.
    ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString()) << RenderMethod
       << ProcessTools::GetRelativePathForProj(ColorPath, ProcessTools::m_strExePATH);
}

C3DVoxelFaceLayer::SourcePaths C3DVoxelFaceLayer::ReadSourcePaths(CArchive& ar)
{
    SourcePaths paths;
    ar >> paths.voxel >> paths.method >> paths.color;
    return paths;
}

void C3DVoxelFaceLayer::TakeSourcePaths(SourcePaths&& paths)
{
    VoxelPath = ProcessTools::GetAbsolutePathForProj(paths.voxel, QString());
    ColorPath = ProcessTools::GetAbsolutePathForProj(paths.color, ProcessTools::m_strExePATH);
    RenderMethod = paths.method;
}

void C3DVoxelFaceLayer::WriteGrid(CArchive& ar) const { ar << x0 << y0 << z0 << dx << dy << dz; }

C3DVoxelFaceLayer::GridRecord C3DVoxelFaceLayer::ReadGrid(CArchive& ar)
{
    GridRecord g;
    // The order must match WriteGrid: the fields carry no tags, so a swap would go unnoticed.
    ar >> g.x0 >> g.y0 >> g.z0 >> g.dx >> g.dy >> g.dz;
    return g;
}

void C3DVoxelFaceLayer::TakeGrid(const GridRecord& grid)
{
    x0 = grid.x0;
    y0 = grid.y0;
    z0 = grid.z0;
    dx = grid.dx;
    dy = grid.dy;
    dz = grid.dz;
}

void C3DVoxelFaceLayer::WriteClassesAndFaces(CArchive& ar) const
{
    ar << std::int32_t(ClassColors.size());
    for (std::uint32_t c : ClassColors)
        ar << c;
    ar << std::int32_t(ClassBreaks.size());
    for (double b : ClassBreaks)
        ar << b;
    facelayer::WriteFaces(ar, ZFaces);
    facelayer::WriteFaces(ar, YFaces);
    facelayer::WriteFaces(ar, XFaces);
}

// Fills a local record in the order WriteClassesAndFaces uses. A refusal throws out of here with
// the layer's own classes and faces untouched.
C3DVoxelFaceLayer::FaceRecord C3DVoxelFaceLayer::ReadClassesAndFaces(CArchive& ar, bool valuesAsT) const
{
    FaceRecord record;
    const std::int32_t colourCount = ar.ReadCount(facelayer::kMaxCount, 4);
    record.colours.resize(static_cast<std::size_t>(colourCount));
    for (std::uint32_t& c : record.colours)
        ar >> c;
    // 3 colours need at least 4 breaks. Extra breaks are accepted, and without colours the number
    // of breaks is not checked.
    const std::int32_t breakCount = ar.ReadCount(facelayer::kMaxCount, 8);
    record.breaks.resize(static_cast<std::size_t>(breakCount));
    for (double& b : record.breaks)
        ar >> b;
    // The colour coordinates are made from the breaks of every class.
    if (colourCount > 0 && breakCount < colourCount + 1)
        RefuseRecord(QStringLiteral("%1 class breaks for %2 colours").arg(breakCount).arg(colourCount),
                     QStringLiteral("%2 种颜色却有 %1 个分级边界").arg(breakCount).arg(colourCount));
    const auto readFaces = [&](std::vector<VoxelFaceVertex>& faces, const char* which) {
        const std::int32_t n = ar.ReadCount(facelayer::kMaxCount, qint64(sizeof(VoxelFaceVertex)));
        // Draw sends the vertices as GL_QUADS, four to a face: 8 or 0 pass, 10 is refused before
        // the array is sized.
        if (n % 4 != 0)
            RefuseRecord(
                QStringLiteral("its %1 faces hold %2 vertices, not whole quads").arg(QLatin1String(which)).arg(n),
                QStringLiteral("%1 面有 %2 个顶点，不成四边形").arg(QLatin1String(which)).arg(n));
        faces.resize(static_cast<std::size_t>(n));
        if (n > 0)
            ar.Read(faces.data(), qint64(n) * qint64(sizeof(VoxelFaceVertex)));
    };
    readFaces(record.z, "z");
    readFaces(record.y, "y");
    readFaces(record.x, "x");

    if (valuesAsT) {
        // Older records hold each vertex's cell value: it becomes the
        // coordinate of its class (-1 outside every class).
        VoxelModel classes;
        // The classes are copied into an otherwise empty model, so the record keeps its own for
        // the layer. The loop overwrites values with coordinates, so valuesAsT must be false for
        // records that already store coordinates.
        classes.ClassColors = record.colours;
        classes.ClassBreaks = record.breaks;
        for (std::vector<VoxelFaceVertex>* faces : {&record.z, &record.y, &record.x})
            for (VoxelFaceVertex& v : *faces)
                v.t = float(classes.GetClassTexCoord(double(v.t)));
    }
    return record;
}

void C3DVoxelFaceLayer::TakeClassesAndFaces(FaceRecord&& record)
{
    // Moving vectors cannot fail halfway, so the layer never mixes old classes with new faces.
    ClassColors = std::move(record.colours);
    ClassBreaks = std::move(record.breaks);
    ZFaces = std::move(record.z);
    YFaces = std::move(record.y);
    XFaces = std::move(record.x);
    // No GL work is done here; the bump makes the next Upload replace what the buffer and texture
    // hold.
    ++m_generation;
}

} // namespace zr::scene3d::voxel
