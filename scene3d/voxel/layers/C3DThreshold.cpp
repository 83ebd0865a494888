#include "scene3d/voxel/layers/C3DThreshold.h"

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

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

static_assert(std::endian::native == std::endian::little, "the skin is stored in the host's byte order");
static_assert(sizeof(VoxelFaceVertex) == 4 * sizeof(float), "a face vertex is stored as four floats");

constexpr int kThresholdVersion = 20100;
constexpr int kThresholdOldestVersion = 20000;
constexpr std::int32_t kThresholdMaxCount = std::numeric_limits<std::int32_t>::max();

QString ThresholdTag() { return QStringLiteral("3DThreshold_2.1.0"); }

QString ThresholdShaderMessage()
{
    return zr::IsEnglish() ? QStringLiteral("Shader initialization failed!") : QStringLiteral("着色器初始化失败！");
}

// TODO(lead): fold RefuseThresholdRecord, WriteThresholdFaces and ReadThresholdFaces with the voxel
// layer's copies into one shared helper.
[[noreturn]] void RefuseThresholdRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The threshold layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("阈值图层“%1”无法读取：%2。").arg(layer, chinese));
}

// Faces go to and from the archive as raw bytes, in pieces smaller than a
// buffered archive's block so that they pass through its one buffer.
constexpr qint64 kThresholdWritePiece = qint64(256) << 10;

void WriteThresholdFaces(CArchive& ar, const std::vector<VoxelFaceVertex>& faces)
{
    ar << std::int32_t(faces.size());
    const char* bytes = reinterpret_cast<const char*>(faces.data());
    const qint64 size = qint64(faces.size() * sizeof(VoxelFaceVertex));
    for (qint64 at = 0; at < size; at += kThresholdWritePiece)
        ar.Write(bytes + at, std::min(kThresholdWritePiece, size - at));
}

std::vector<VoxelFaceVertex> ReadThresholdFaces(CArchive& ar, const QString& layer, const char* which)
{
    const std::int32_t n = ar.ReadCount(kThresholdMaxCount, qint64(sizeof(VoxelFaceVertex)));
    if (n % 4 != 0)
        RefuseThresholdRecord(layer,
                     QStringLiteral("its %1 faces hold %2 vertices, not whole quads").arg(QLatin1String(which)).arg(n),
                     QStringLiteral("%1 面有 %2 个顶点，不成四边形").arg(QLatin1String(which)).arg(n));
    std::vector<VoxelFaceVertex> faces(static_cast<std::size_t>(n));
    if (n > 0)
        ar.Read(faces.data(), qint64(n) * qint64(sizeof(VoxelFaceVertex)));
    return faces;
}

// The progress display of one build, ended however the build ends.
class ThresholdBuildProgress {
public:
    ThresholdBuildProgress()
    {
        zr::model::SetGlobalProgressTitle(QStringLiteral("Create Threshold Map"));
        zr::model::BeginGlobalProgress(500);
    }
    ~ThresholdBuildProgress() { zr::model::EndGlobalProgress(); }
    ThresholdBuildProgress(const ThresholdBuildProgress&) = delete;
    ThresholdBuildProgress& operator=(const ThresholdBuildProgress&) = delete;
};

} // namespace

bool MakeThresholdFlags(const VoxelModel& model, double low, double high, VoxelFaceFlags& flags)
{
    const std::size_t cells = model.CellCount();
    flags.assign(cells, 0);
    if (model.Values.size() != cells || cells == 0)
        return true;
    const std::size_t layer = std::size_t(model.nx) * std::size_t(model.ny);
    for (int k = 0; k < model.nz; ++k) {
        const double* v = model.Values.data() + std::size_t(k) * layer;
        std::uint8_t* f = flags.data() + std::size_t(k) * layer;
        // Without a branch per cell, so that the loop vectorises.
        for (std::size_t c = 0; c < layer; ++c)
            f[c] = std::uint8_t(kFaceAll * std::uint8_t((low <= v[c]) & (v[c] <= high)));
        if (!zr::model::StepGlobalProgress(qint64(10.0f * float(k) / float(model.nz)), 100))
            return false;
    }
    return true;
}

bool ComputeThresholdFaces(const VoxelModel& model, double low, double high, bool smoothing, ThresholdFaces& out)
{
    VoxelFaceFlags flags;
    if (!MakeThresholdFlags(model, low, high, flags))
        return false;
    if (!model.ExtractBoundaryFaces(flags, smoothing, out.z, out.y, out.x))
        return false;
    // Rectilinear cells: each vertex moves to where the regular lattice of
    // Draw puts its node.
    if (model.IsRectilinear())
        for (std::vector<VoxelFaceVertex>* faces : {&out.z, &out.y, &out.x})
            for (VoxelFaceVertex& v : *faces) {
                v.x = float(model.RegularIndexX(v.x));
                v.y = float(model.RegularIndexY(v.y));
                v.z = float(model.RegularIndexZ(v.z));
            }
    return true;
}

C3DThreshold::C3DThreshold() : C3DLayer(layer3d::kThreshold) {}

C3DThreshold::~C3DThreshold() { ReleaseGl(); }

void C3DThreshold::ReleaseGl()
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

void C3DThreshold::TakeSource(const C3DVoxel& source)
{
    VoxelPath = source.VoxelPath;
    RenderMethod = source.RenderMethod;
    ColorPath = source.ColorPath;
    Smoothing = source.Smoothing;
    ClassColors = source.ClassColors;
    ClassBreaks = source.ClassBreaks;
}

std::vector<std::uint8_t> C3DThreshold::ColorTexels() const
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

bool C3DThreshold::CreateFromFile()
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        const VoxelReadResult why = model.LastReadResult();
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return false;
    }
    return CreateFromModel(model);
}

bool C3DThreshold::CreateFromModel(VoxelModel& model)
{
    m_lastError.clear();
    ThresholdFaces faces;
    {
        ThresholdBuildProgress progress;
        if (!zr::model::StepGlobalProgress(0, 100))
            return false;
        model.ClassColors = ClassColors;
        model.ClassBreaks = ClassBreaks;
        if (!ComputeThresholdFaces(model, Low, High, Smoothing != 0, faces))
            return false;
        zr::model::StepGlobalProgress(100, 100);
    }
    // Complete: the layer takes the new skin.
    nx = model.nx;
    ny = model.ny;
    nz = model.nz;
    x0 = model.x0;
    y0 = model.y0;
    z0 = model.z0;
    dx = model.dx;
    dy = model.dy;
    dz = model.dz;
    Extent = model.Extent;
    ZFaces = std::move(faces.z);
    YFaces = std::move(faces.y);
    XFaces = std::move(faces.x);
    ++m_generation;
    Build();
    return true;
}

void C3DThreshold::ReplaceContents(C3DThreshold&& built)
{
    VoxelPath = std::move(built.VoxelPath);
    RenderMethod = built.RenderMethod;
    ColorPath = std::move(built.ColorPath);
    Smoothing = built.Smoothing;
    nx = built.nx;
    ny = built.ny;
    nz = built.nz;
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    Low = built.Low;
    High = built.High;
    Extent = built.Extent;
    ClassColors = std::move(built.ClassColors);
    ClassBreaks = std::move(built.ClassBreaks);
    ZFaces = std::move(built.ZFaces);
    YFaces = std::move(built.YFaces);
    XFaces = std::move(built.XFaces);
    built.ZFaces.clear();
    built.YFaces.clear();
    built.XFaces.clear();
    ++m_generation;
    Build();
}

bool C3DThreshold::Build()
{
    m_lastError.clear();
    if (!m_scene)
        return true; // uploaded at the first draw
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (!scope.HasGl())
        return true;
    return Upload();
}

bool C3DThreshold::BuildColorTexture()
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

bool C3DThreshold::Upload()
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
            m_lastError = ThresholdShaderMessage();
            return false;
        }
    }
    return true;
}

void C3DThreshold::Draw(const D3Point& origin)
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
    // The grid's corner in double relative to the scene origin, the
    // vertical placement in the order that lands z at
    // (z - zBase + zShift) * zScale, then index units to world units.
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
    // A body inside a voxel is drawn a little darker than the voxel's skin.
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

double C3DThreshold::EstimateVolume()
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        const VoxelReadResult why = model.LastReadResult();
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return kVoxelNull;
    }
    if (model.Values.size() != model.CellCount())
        return 0.0;
    // The layer's grid, never beyond the file's own.
    const int ni = std::max(0, std::min(nx, model.nx));
    const int nj = std::max(0, std::min(ny, model.ny));
    const int nk = std::max(0, std::min(nz, model.nz));
    // The cells the layer shows, both thresholds included; a null cell holds
    // no value and so no volume, even under a high threshold that reaches it.
    const double low = Low, high = High;
    const auto shown = [low, high](double v) { return v != kVoxelNull && low <= v && v <= high; };
    // Cells of a rectilinear model differ in size: each counts its own.
    const bool rectilinear = model.IsRectilinear() && model.XNodes.size() > std::size_t(ni) &&
                             model.YNodes.size() > std::size_t(nj) && model.ZNodes.size() > std::size_t(nk);
    std::uint64_t count = 0;
    double volume = 0.0;
    for (int k = 0; k < nk; ++k)
        for (int j = 0; j < nj; ++j) {
            const std::span<const double> row = std::as_const(model).Row(j, k);
            if (!rectilinear) {
                for (int i = 0; i < ni; ++i)
                    count += shown(row[std::size_t(i)]);
                continue;
            }
            const double face = (model.YNodes[std::size_t(j) + 1] - model.YNodes[std::size_t(j)]) *
                                (model.ZNodes[std::size_t(k) + 1] - model.ZNodes[std::size_t(k)]);
            for (int i = 0; i < ni; ++i)
                if (shown(row[std::size_t(i)]))
                    volume += face * (model.XNodes[std::size_t(i) + 1] - model.XNodes[std::size_t(i)]);
        }
    return rectilinear ? volume : double(count) * dx * dy * dz;
}

bool C3DThreshold::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << ThresholdTag();
        ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString()) << RenderMethod
           << ProcessTools::GetRelativePathForProj(ColorPath, ProcessTools::m_strExePATH);
        ar << nx << ny << nz << x0 << y0 << z0 << dx << dy << dz << Low << High;
        ar << std::int32_t(ClassColors.size());
        for (std::uint32_t c : ClassColors)
            ar << c;
        ar << std::int32_t(ClassBreaks.size());
        for (double b : ClassBreaks)
            ar << b;
        WriteThresholdFaces(ar, ZFaces);
        WriteThresholdFaces(ar, YFaces);
        WriteThresholdFaces(ar, XFaces);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DThreshold"), kThresholdVersion);
    if (version < kThresholdOldestVersion)
        return false;
    QString voxelPath, colorPath;
    std::int32_t method = 0;
    ar >> voxelPath >> method >> colorPath;
    std::int32_t cx = 0, cy = 0, cz = 0;
    ar >> cx >> cy >> cz;
    if (cx < 0 || cy < 0 || cz < 0)
        RefuseThresholdRecord(Name, QStringLiteral("negative cell counts"), QStringLiteral("单元数为负"));
    double gx = 0, gy = 0, gz = 0, sx = 0, sy = 0, sz = 0, low = 0, high = 0;
    ar >> gx >> gy >> gz >> sx >> sy >> sz >> low >> high;
    const std::int32_t colourCount = ar.ReadCount(kThresholdMaxCount, 4);
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(colourCount));
    for (std::uint32_t& c : colours)
        ar >> c;
    const std::int32_t breakCount = ar.ReadCount(kThresholdMaxCount, 8);
    std::vector<double> breaks(static_cast<std::size_t>(breakCount));
    for (double& b : breaks)
        ar >> b;
    // Every colour needs its class's two breaks.
    if (colourCount > 0 && breakCount < colourCount + 1)
        RefuseThresholdRecord(Name, QStringLiteral("%1 class breaks for %2 colours").arg(breakCount).arg(colourCount),
                     QStringLiteral("%2 种颜色却有 %1 个分级边界").arg(breakCount).arg(colourCount));
    std::vector<VoxelFaceVertex> zFaces = ReadThresholdFaces(ar, Name, "z");
    std::vector<VoxelFaceVertex> yFaces = ReadThresholdFaces(ar, Name, "y");
    std::vector<VoxelFaceVertex> xFaces = ReadThresholdFaces(ar, Name, "x");

    if (version < kThresholdVersion) {
        // 2.0.0 kept each vertex's cell value: it becomes the coordinate of
        // its class (-1 outside every class).
        VoxelModel classes;
        classes.ClassColors = colours;
        classes.ClassBreaks = breaks;
        for (std::vector<VoxelFaceVertex>* faces : {&zFaces, &yFaces, &xFaces})
            for (VoxelFaceVertex& v : *faces)
                v.t = float(classes.GetClassTexCoord(double(v.t)));
    }

    VoxelPath = ProcessTools::GetAbsolutePathForProj(voxelPath, QString());
    ColorPath = ProcessTools::GetAbsolutePathForProj(colorPath, ProcessTools::m_strExePATH);
    RenderMethod = method;
    nx = cx;
    ny = cy;
    nz = cz;
    x0 = gx;
    y0 = gy;
    z0 = gz;
    dx = sx;
    dy = sy;
    dz = sz;
    Low = low;
    High = high;
    ClassColors = std::move(colours);
    ClassBreaks = std::move(breaks);
    ZFaces = std::move(zFaces);
    YFaces = std::move(yFaces);
    XFaces = std::move(xFaces);
    ++m_generation;
    return true;
}

void RegisterThreshold3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kThreshold, [](int) { return std::make_unique<C3DThreshold>(); });
}

} // namespace zr::scene3d::voxel
