#include "scene3d/voxel/layers/C3DThickTangentPlane.h"

#include "libs/linedb/ProcessTools.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <GL/gl.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace zr::scene3d::voxel {

// Helpers of this file only, apart from those of the other voxel layers
// that share its unity batch.
namespace thickslice {
namespace {

static_assert(std::endian::native == std::endian::little, "faces are stored in the host's byte order");
static_assert(sizeof(VoxelFaceVertex) == 4 * sizeof(float), "a face vertex is stored as four floats");

constexpr int kVersion = 10100;       // 1.1.0: the single flags
constexpr int kSingleVersion = 10100;
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

QString ThickSliceTag() { return QStringLiteral("3DThickTangentPlane_1.1.0"); }

QString ShaderMessage()
{
    return zr::IsEnglish() ? QStringLiteral("Shader initialization failed!") : QStringLiteral("着色器初始化失败！");
}

[[noreturn]] void RefuseRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The thick-slice layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("厚切片图层“%1”无法读取：%2。").arg(layer, chinese));
}

// TODO(lead): fold with the voxel layer's face writer and reader.
// Faces go to and from the archive as raw bytes, in pieces smaller than a
// buffered archive's block so that they pass through its one buffer.
constexpr qint64 kWritePiece = qint64(256) << 10;

void WriteFaces(CArchive& ar, const std::vector<VoxelFaceVertex>& faces)
{
    ar << std::int32_t(faces.size());
    const char* bytes = reinterpret_cast<const char*>(faces.data());
    const qint64 size = qint64(faces.size() * sizeof(VoxelFaceVertex));
    for (qint64 at = 0; at < size; at += kWritePiece)
        ar.Write(bytes + at, std::min(kWritePiece, size - at));
}

std::vector<VoxelFaceVertex> ReadFaces(CArchive& ar, const QString& layer, const char* which)
{
    const std::int32_t n = ar.ReadCount(kMaxCount, qint64(sizeof(VoxelFaceVertex)));
    if (n % 4 != 0)
        RefuseRecord(layer,
                     QStringLiteral("its %1 faces hold %2 vertices, not whole quads").arg(QLatin1String(which)).arg(n),
                     QStringLiteral("%1 面有 %2 个顶点，不成四边形").arg(QLatin1String(which)).arg(n));
    std::vector<VoxelFaceVertex> faces(static_cast<std::size_t>(n));
    if (n > 0)
        ar.Read(faces.data(), qint64(n) * qint64(sizeof(VoxelFaceVertex)));
    return faces;
}

void WriteSeries(CArchive& ar, const ThickSliceSeries& s)
{
    ar << s.Enabled << s.Start << s.End << s.Step << s.Thickness;
}

ThickSliceSeries ReadSeries(CArchive& ar)
{
    ThickSliceSeries s;
    ar >> s.Enabled >> s.Start >> s.End >> s.Step >> s.Thickness;
    return s;
}

QString TooManyMessage(char axis)
{
    return zr::IsEnglish()
               ? QStringLiteral("The %1 direction makes more than %2 slices: make its step larger.")
                     .arg(QChar::fromLatin1(axis))
                     .arg(kMaxSlabsPerSeries)
               : QStringLiteral("%1 方向的切片超过 %2 个：请加大步长。").arg(QChar::fromLatin1(axis)).arg(kMaxSlabsPerSeries);
}

// The slabs of one series: centres from `from` by `step` (downwards when
// `down`) while within [start, end]; false when there would be too many.
template <typename ToIndex, typename MakeSlab>
bool AddSeries(const ThickSliceSeries& s, bool down, double low, double high, ToIndex toIndex, MakeSlab make,
               std::vector<VoxelSlab>& slabs)
{
    if (s.Enabled != 1)
        return true;
    const double h = s.Thickness / 2;
    std::size_t made = 0;
    double c = down ? s.End : s.Start;
    while (down ? c >= s.Start : c <= s.End) {
        const double a = toIndex(std::max(low, c - h));
        const double b = toIndex(std::min(high, c + h));
        // A slab beyond the model, or of negative thickness, holds no cell.
        if (a != kVoxelNull && b != kVoxelNull && a <= b) {
            if (++made > kMaxSlabsPerSeries)
                return false;
            slabs.push_back(make(a, b));
            if (s.Single)
                break;
        }
        // A step that does not move the centre ends the series.
        const double next = down ? c - s.Step : c + s.Step;
        if (!(s.Step > 0) || next == c)
            break;
        c = next;
    }
    return true;
}

} // namespace
} // namespace thickslice

namespace thickslice {
namespace {
// Hundreds of megabytes of faces are written once, front to back: asking
// for large pages saves most of the page faults of the first touch.
void AdviseLargePages(void* start, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(start) + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}
} // namespace
} // namespace thickslice

void ReserveForSlabs(const VoxelModel& model, const std::vector<VoxelSlab>& slabs, std::vector<VoxelFaceVertex>& z,
                     std::vector<VoxelFaceVertex>& y, std::vector<VoxelFaceVertex>& x)
{
    // Counted first, the lists are reserved once: growing them slab by slab
    // would copy hundreds of megabytes for a large model.
    VoxelFaceCounts total;
    for (const VoxelSlab& slab : slabs) {
        const VoxelFaceCounts c = model.CountThickSliceVertices(slab);
        total.z += c.z;
        total.y += c.y;
        total.x += c.x;
    }
    for (auto [list, add] : {std::pair{&z, total.z}, std::pair{&y, total.y}, std::pair{&x, total.x}}) {
        list->reserve(list->size() + add);
        thickslice::AdviseLargePages(list->data() + list->size(), add * sizeof(VoxelFaceVertex));
    }
}

C3DThickTangentPlane::C3DThickTangentPlane() : C3DLayer(layer3d::kThickSlice) {}

C3DThickTangentPlane::~C3DThickTangentPlane() { ReleaseGl(); }

void C3DThickTangentPlane::ReleaseGl()
{
    if (!m_texture && !m_buffer)
        return;
    Gl3DContextScope scope(m_scene);
    if (scope.HasGl()) {
        if (m_texture)
            glDeleteTextures(1, &m_texture);
        if (m_buffer)
            QOpenGLContext::currentContext()->functions()->glDeleteBuffers(1, &m_buffer);
    }
    m_texture = 0;
    m_buffer = 0;
    m_uploaded = 0;
}

std::vector<std::uint8_t> C3DThickTangentPlane::ColorTexels() const
{
    std::vector<std::uint8_t> texels;
    texels.reserve(3 * ClassColors.size());
    for (std::uint32_t c : ClassColors) {
        texels.push_back(std::uint8_t(c & 0xFF));
        texels.push_back(std::uint8_t((c >> 8) & 0xFF));
        texels.push_back(std::uint8_t((c >> 16) & 0xFF));
    }
    return texels;
}

std::vector<VoxelSlab> C3DThickTangentPlane::MakeSlabs(const VoxelModel& model, char* tooMany) const
{
    std::vector<VoxelSlab> slabs;
    const double nx = model.nx, ny = model.ny, nz = model.nz;
    const D3DBox& e = model.Extent;
    char refused = 0;
    if (!thickslice::AddSeries(
            XSeries, false, e.minX, e.maxX, [&](double x) { return model.XToIndex(x); },
            [&](double a, double b) { return VoxelSlab{a, b, 0, ny, 0, nz}; }, slabs))
        refused = 'X';
    else if (!thickslice::AddSeries(
                 YSeries, false, e.minY, e.maxY, [&](double y) { return model.YToIndex(y); },
                 [&](double a, double b) { return VoxelSlab{0, nx, a, b, 0, nz}; }, slabs))
        refused = 'Y';
    else if (!thickslice::AddSeries(
                 ZSeries, true, e.minZ, e.maxZ, [&](double z) { return model.ZToIndex(z); },
                 [&](double a, double b) { return VoxelSlab{0, nx, 0, ny, a, b}; }, slabs))
        refused = 'Z';
    if (refused) {
        slabs.clear();
        if (tooMany)
            *tooMany = refused;
    }
    return slabs;
}

int C3DThickTangentPlane::CreateFromModel(VoxelModel& model)
{
    m_lastError.clear();
    char tooMany = 0;
    const std::vector<VoxelSlab> slabs = MakeSlabs(model, &tooMany);
    if (tooMany) {
        m_lastError = thickslice::TooManyMessage(tooMany);
        return 0;
    }
    model.ClassColors = ClassColors;
    model.ClassBreaks = ClassBreaks;

    zr::model::SetGlobalProgressTitle(QStringLiteral("Thick-slice calculation..."));
    zr::model::ScopedGlobalProgress progress(500);
    if (!zr::model::StepGlobalProgress(0, 100))
        return 0;
    // The new faces are made apart: the layer keeps its own until all are done.
    std::vector<VoxelFaceVertex> z, y, x;
    ReserveForSlabs(model, slabs, z, y, x);
    const int n = static_cast<int>(slabs.size());
    for (int i = 0; i < n; ++i) {
        if (!model.ExtractThickSlices(slabs[static_cast<std::size_t>(i)], Smoothing != 0, z, y, x, i, n))
            return 0;
        if (!zr::model::StepGlobalProgress(i, n))
            return 0;
    }
    // Rectilinear cells: each vertex moves to where the regular lattice of
    // Draw puts its true position.
    if (model.IsRectilinear())
        for (std::vector<VoxelFaceVertex>* faces : {&z, &y, &x})
            for (VoxelFaceVertex& v : *faces) {
                v.x = float(model.RegularIndexX(v.x));
                v.y = float(model.RegularIndexY(v.y));
                v.z = float(model.RegularIndexZ(v.z));
            }
    zr::model::StepGlobalProgress(100, 100);

    x0 = model.x0;
    y0 = model.y0;
    z0 = model.z0;
    dx = model.dx;
    dy = model.dy;
    dz = model.dz;
    Extent = model.Extent;
    ZFaces = std::move(z);
    YFaces = std::move(y);
    XFaces = std::move(x);
    ++m_generation;
    // A failed build is told through LastError and does not undo the faces.
    Build();
    return 1;
}

int C3DThickTangentPlane::CreateFromFile()
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        const VoxelReadResult why = model.LastReadResult();
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return 0;
    }
    return CreateFromModel(model);
}

void C3DThickTangentPlane::ReplaceContents(C3DThickTangentPlane&& built)
{
    VoxelPath = std::move(built.VoxelPath);
    RenderMethod = built.RenderMethod;
    ColorPath = std::move(built.ColorPath);
    Smoothing = built.Smoothing;
    ClassColors = std::move(built.ClassColors);
    ClassBreaks = std::move(built.ClassBreaks);
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    XSeries = built.XSeries;
    YSeries = built.YSeries;
    ZSeries = built.ZSeries;
    Extent = built.Extent;
    ZFaces = std::move(built.ZFaces);
    YFaces = std::move(built.YFaces);
    XFaces = std::move(built.XFaces);
    built.ZFaces.clear();
    built.YFaces.clear();
    built.XFaces.clear();
    ++m_generation;
    Build();
}

bool C3DThickTangentPlane::Build()
{
    m_lastError.clear();
    if (!m_scene) {
        // The dialog's preview builds in its own current context; without
        // one the first draw uploads.
        return QOpenGLContext::currentContext() ? Upload() : true;
    }
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (!scope.HasGl())
        return true;
    return Upload();
}

bool C3DThickTangentPlane::BuildColorTexture()
{
    if (m_texture) {
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_1D, m_texture);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const std::vector<std::uint8_t> texels = ColorTexels();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without classes every t is -1 and nothing is drawn; the texture still
    // gets a texel so that it is complete.
    const std::uint8_t none[3] = {0, 0, 0};
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, texels.empty() ? 1 : GLsizei(texels.size() / 3), 0, GL_RGB,
                 GL_UNSIGNED_BYTE, texels.empty() ? none : texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_1D, 0);
    glDisable(GL_TEXTURE_1D);
    return true;
}

bool C3DThickTangentPlane::Upload()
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
        m_uploaded = m_generation;
    }
    if (!m_program) {
        VertexSource = kColorTableVertexShader;
        FragmentSource = kColorTableFragmentShader;
        if (!InitShaders()) {
            m_lastError = thickslice::ShaderMessage();
            return false;
        }
    }
    return true;
}

void C3DThickTangentPlane::Draw(const D3Point& origin)
{
    if (Opacity == 0.0f)
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !Upload())
        return;
    const std::size_t zCount = ZFaces.size(), yCount = YFaces.size(), xCount = XFaces.size();
    if (zCount + yCount + xCount == 0)
        return;
    QOpenGLFunctions* f = context->functions();

    glPushMatrix();
    glDepthMask(GL_TRUE);
    // The grid's corner in double relative to the scene origin, the
    // vertical placement, then index units to world units.
    glTranslated(x0 - origin.x, y0 - origin.y, (z0 - double(zBase)) * double(zScale) - origin.z);
    glScaled(1.0, 1.0, double(zScale));
    glTranslated(0.0, 0.0, double(zShift));
    glScaled(dx, dy, dz);

    const float light = m_scene ? m_scene->ViewLight : C3DCameraValues().Light;
    QOpenGLShaderProgram* program = m_program.get();
    program->bind();
    f->glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, m_texture);
    program->setUniformValue("colortable", 0);
    // Slices are shaded a little darker than the voxel's skin.
    program->setUniformValue("lightness", ColorTableLightness(light) * 0.8f);
    program->setUniformValue("a", Opacity);
    const int attribute = program->attributeLocation("vertexAttribute");

    constexpr GLsizei stride = GLsizei(sizeof(VoxelFaceVertex));
    f->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    if (attribute >= 0) {
        f->glEnableVertexAttribArray(GLuint(attribute));
        f->glVertexAttribPointer(GLuint(attribute), 1, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(3 * sizeof(float)));
    }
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
    glDepthMask(GL_FALSE);
    glPopMatrix();
}

bool C3DThickTangentPlane::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << thickslice::ThickSliceTag();
        ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString()) << RenderMethod
           << ProcessTools::GetRelativePathForProj(ColorPath, ProcessTools::m_strExePATH);
        ar << x0 << y0 << z0 << dx << dy << dz;
        thickslice::WriteSeries(ar, XSeries);
        thickslice::WriteSeries(ar, YSeries);
        thickslice::WriteSeries(ar, ZSeries);
        ar << XSeries.Single << YSeries.Single << ZSeries.Single;
        ar << std::int32_t(ClassColors.size());
        for (std::uint32_t c : ClassColors)
            ar << c;
        ar << std::int32_t(ClassBreaks.size());
        for (double b : ClassBreaks)
            ar << b;
        thickslice::WriteFaces(ar, ZFaces);
        thickslice::WriteFaces(ar, YFaces);
        thickslice::WriteFaces(ar, XFaces);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DThickTangentPlane"), thickslice::kVersion);
    QString voxelPath, colorPath;
    std::int32_t method = 0;
    ar >> voxelPath >> method >> colorPath;
    double gx = 0, gy = 0, gz = 0, sx = 0, sy = 0, sz = 0;
    ar >> gx >> gy >> gz >> sx >> sy >> sz;
    ThickSliceSeries xs = thickslice::ReadSeries(ar), ys = thickslice::ReadSeries(ar), zs = thickslice::ReadSeries(ar);
    if (version >= thickslice::kSingleVersion)
        ar >> xs.Single >> ys.Single >> zs.Single;
    const std::int32_t colourCount = ar.ReadCount(thickslice::kMaxCount, 4);
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(colourCount));
    for (std::uint32_t& c : colours)
        ar >> c;
    const std::int32_t breakCount = ar.ReadCount(thickslice::kMaxCount, 8);
    std::vector<double> breaks(static_cast<std::size_t>(breakCount));
    for (double& b : breaks)
        ar >> b;
    if (colourCount > 0 && breakCount < colourCount + 1)
        thickslice::RefuseRecord(Name, QStringLiteral("%1 class breaks for %2 colours").arg(breakCount).arg(colourCount),
                     QStringLiteral("%2 种颜色却有 %1 个分级边界").arg(breakCount).arg(colourCount));
    std::vector<VoxelFaceVertex> zFaces = thickslice::ReadFaces(ar, Name, "z");
    std::vector<VoxelFaceVertex> yFaces = thickslice::ReadFaces(ar, Name, "y");
    std::vector<VoxelFaceVertex> xFaces = thickslice::ReadFaces(ar, Name, "x");

    VoxelPath = ProcessTools::GetAbsolutePathForProj(voxelPath, QString());
    ColorPath = ProcessTools::GetAbsolutePathForProj(colorPath, ProcessTools::m_strExePATH);
    RenderMethod = method;
    x0 = gx;
    y0 = gy;
    z0 = gz;
    dx = sx;
    dy = sy;
    dz = sz;
    XSeries = xs;
    YSeries = ys;
    ZSeries = zs;
    ClassColors = std::move(colours);
    ClassBreaks = std::move(breaks);
    ZFaces = std::move(zFaces);
    YFaces = std::move(yFaces);
    XFaces = std::move(xFaces);
    ++m_generation;
    return true;
}

void RegisterThickSlice3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kThickSlice, [](int) { return std::make_unique<C3DThickTangentPlane>(); });
}

} // namespace zr::scene3d::voxel
