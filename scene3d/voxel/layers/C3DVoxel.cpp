#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/layers/C3DChairClipping.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"
#include "scene3d/voxel/layers/C3DThreshold.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/raster/ColorTemplate.h"
#include "libs/strata/CStrataLithFile.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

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

constexpr int kVersion = 20200;
constexpr int kOldestVersion = 20000;
constexpr int kSmoothingVersion = 20100;
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();
// Templates list a few hundred colours; the colour texture holds at most this many.
constexpr std::size_t kMaxTemplateColors = 1024;
// The range test of the shown cells: a single-precision 1e-6 widened to double.
constexpr double kRangeTolerance = double(1e-6f);

QString VoxelTag() { return QStringLiteral("3DVoxel_2.2.0"); }

QString ShaderMessage()
{
    return zr::IsEnglish() ? QStringLiteral("Shader initialization failed!") : QStringLiteral("着色器初始化失败！");
}

// A record whose counts break what drawing relies on: the map is not
// opened, and the user learns which layer.
[[noreturn]] void RefuseRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The voxel layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("体素图层“%1”无法读取：%2。").arg(layer, chinese));
}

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
        RefuseRecord(layer, QStringLiteral("its %1 faces hold %2 vertices, not whole quads").arg(QLatin1String(which)).arg(n),
                     QStringLiteral("%1 面有 %2 个顶点，不成四边形").arg(QLatin1String(which)).arg(n));
    std::vector<VoxelFaceVertex> faces(static_cast<std::size_t>(n));
    if (n > 0)
        ar.Read(faces.data(), qint64(n) * qint64(sizeof(VoxelFaceVertex)));
    return faces;
}

// One more break than colours: a histogram can give one too many (the last
// bin's break beside the maximum) or, without values, none.
void FitBreaks(const VoxelModel& model, int colours, std::vector<double>& breaks)
{
    if (colours <= 0)
        return;
    if (breaks.empty())
        zr::MakeLinearLevels(model.Min, model.Max, colours, breaks);
    while (breaks.size() < std::size_t(colours) + 1)
        breaks.push_back(breaks.back());
    breaks.resize(std::size_t(colours) + 1);
}

// What BuildMesh makes from a model before the layer takes it.
struct BuiltSkin {
    std::int32_t nx = 0, ny = 0, nz = 0;
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    double Min = 0, Max = 0;
    D3DBox extent;
    std::vector<VoxelFaceVertex> z, y, x;
};

// The progress display of one skin build, ended however the build ends.
class SkinProgress {
public:
    SkinProgress()
    {
        zr::model::SetGlobalProgressTitle(QStringLiteral("Create Voxel Map"));
        zr::model::BeginGlobalProgress(500);
    }
    ~SkinProgress() { zr::model::EndGlobalProgress(); }
    SkinProgress(const SkinProgress&) = delete;
    SkinProgress& operator=(const SkinProgress&) = delete;
};

// The skin of the valid cells of `model`, coloured by `classes`; false
// when the user cancelled.
bool ComputeSkin(VoxelModel& model, const VoxelClasses& classes, bool smoothing, BuiltSkin& out)
{
    out.nx = model.nx;
    out.ny = model.ny;
    out.nz = model.nz;
    out.x0 = model.x0;
    out.y0 = model.y0;
    out.z0 = model.z0;
    out.dx = model.dx;
    out.dy = model.dy;
    out.dz = model.dz;
    out.Min = model.Min;
    out.Max = model.Max;
    out.extent = model.Extent;

    SkinProgress progress;
    if (!zr::model::StepGlobalProgress(0, 100))
        return false;
    VoxelFaceFlags flags;
    if (!MakeValidCellFlags(model, flags))
        return false;
    model.ClassColors = classes.Colors;
    model.ClassBreaks = classes.Breaks;
    if (!model.ExtractBoundaryFaces(flags, smoothing, out.z, out.y, out.x))
        return false;

    // The extent of the skin itself, in world coordinates; no skin gives a
    // box the scene leaves out of its own.
    double lo[3] = {3.4e38, 3.4e38, 3.4e38};
    double hi[3] = {-3.4e38, -3.4e38, -3.4e38};
    for (const std::vector<VoxelFaceVertex>* faces : {&out.z, &out.y, &out.x})
        for (const VoxelFaceVertex& v : *faces) {
            lo[0] = std::min(lo[0], double(v.x));
            hi[0] = std::max(hi[0], double(v.x));
            lo[1] = std::min(lo[1], double(v.y));
            hi[1] = std::max(hi[1], double(v.y));
            lo[2] = std::min(lo[2], double(v.z));
            hi[2] = std::max(hi[2], double(v.z));
        }
    if (out.z.empty() && out.y.empty() && out.x.empty()) {
        out.extent = D3DBox(-3.4e38, 3.4e38, -3.4e38, 3.4e38, -3.4e38, 3.4e38);
    } else {
        out.extent = D3DBox(model.IndexToX(hi[0]), model.IndexToX(lo[0]), model.IndexToY(hi[1]), model.IndexToY(lo[1]),
                            model.IndexToZ(hi[2]), model.IndexToZ(lo[2]));
    }

    // Rectilinear cells: each vertex moves to where the regular lattice of
    // Draw puts its true position.
    if (model.IsRectilinear())
        for (std::vector<VoxelFaceVertex>* faces : {&out.z, &out.y, &out.x})
            for (VoxelFaceVertex& v : *faces) {
                v.x = float(model.RegularIndexX(v.x));
                v.y = float(model.RegularIndexY(v.y));
                v.z = float(model.RegularIndexZ(v.z));
            }
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

} // namespace

const char* const kColorTableVertexShader = R"(#version 120
attribute float vertexAttribute;
varying float temperature;
varying vec3 N;
varying vec3 L;
void main()
{
    temperature = vertexAttribute;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    N = normalize(gl_NormalMatrix * gl_Normal);
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    L = normalize(gl_LightSource[0].position.xyz - eye.xyz);
}
)";

const char* const kColorTableFragmentShader = R"(#version 120
uniform sampler1D colortable;
uniform float a;
uniform float lightness;
varying float temperature;
varying vec3 N;
varying vec3 L;
void main()
{
    if (a == 0.0 || temperature < 0.0)
        discard;
    vec4 colour = texture1D(colortable, temperature);
    vec3 n = normalize(N);
    if (!gl_FrontFacing)
        n = -n;
    float intensity = max(0.0, dot(n, normalize(L)));
    colour = colour * intensity * lightness;
    colour.a = a;
    gl_FragColor = clamp(colour, 0.0, 1.0);
}
)";

VoxelClassResult MakeVoxelClasses(const VoxelModel& model, const QString& colorPath, int renderMethod,
                                  VoxelClasses& classes, QString* message)
{
    if (model.GridType == kLithologyGrid) {
        zr::strata::CStrataLithFile legend;
        if (!legend.LoadFile(colorPath)) {
            if (message)
                *message = LithologyLegendMessage(colorPath);
            return VoxelClassResult::LegendUnreadable;
        }
        VoxelClasses made;
        for (const zr::strata::StrataLithEntry& e : legend.Entries())
            made.Colors.push_back(e.Color);
        for (std::size_t c = 0; c <= made.Colors.size(); ++c)
            made.Breaks.push_back(double(c) + 0.5);
        classes = std::move(made);
        return VoxelClassResult::Ok;
    }

    std::vector<std::uint32_t> colours;
    if (const zr::ColorTemplateResult read = zr::ReadColorTemplateFile(colorPath, colours); !read.Ok()) {
        if (message)
            *message = zr::IsEnglish() ? read.english : read.chinese;
        return VoxelClassResult::TemplateUnreadable;
    }
    if (colours.size() > kMaxTemplateColors)
        colours.resize(kMaxTemplateColors);
    const int n = int(colours.size());
    std::vector<double> breaks;
    if (renderMethod != 0) {
        zr::MakeLinearLevels(model.Min, model.Max, n, breaks);
    } else {
        // The histogram needs the values without nulls: a copy only when
        // the model holds nulls.
        const std::size_t nulls = std::size_t(std::count(model.Values.begin(), model.Values.end(), kVoxelNull));
        if (nulls == 0) {
            zr::MakeEqualizedLevels(model.Values, n, breaks);
        } else {
            std::vector<double> values;
            values.reserve(model.Values.size() - nulls);
            for (double v : model.Values)
                if (v != kVoxelNull)
                    values.push_back(v);
            zr::MakeEqualizedLevels(values, n, breaks);
        }
    }
    FitBreaks(model, n, breaks);
    classes.Colors = std::move(colours);
    classes.Breaks = std::move(breaks);
    return VoxelClassResult::Ok;
}

bool MakeValidCellFlags(const VoxelModel& model, VoxelFaceFlags& flags)
{
    const std::size_t cells = model.CellCount();
    flags.assign(cells, 0);
    if (model.Values.size() != cells || cells == 0)
        return true;
    const double low = model.Min - kRangeTolerance;
    const double high = model.Max + kRangeTolerance;
    const std::size_t layer = std::size_t(model.nx) * std::size_t(model.ny);
    for (int k = 0; k < model.nz; ++k) {
        const double* v = model.Values.data() + std::size_t(k) * layer;
        std::uint8_t* f = flags.data() + std::size_t(k) * layer;
        for (std::size_t c = 0; c < layer; ++c)
            f[c] = low < v[c] && v[c] < high ? 0x3F : 0;
        if (!zr::model::StepGlobalProgress(qint64(k) * 10 / model.nz, 100))
            return false;
    }
    return true;
}

C3DVoxel::C3DVoxel() : C3DLayer(layer3d::kVoxel) {}

C3DVoxel::~C3DVoxel() { ReleaseGl(); }

void C3DVoxel::ReleaseGl()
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

std::vector<std::uint8_t> C3DVoxel::ColorTexels() const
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

namespace {

// A built skin and the grid it was built on become the layer's.
void TakeSkin(C3DVoxel& layer, BuiltSkin& skin)
{
    layer.nx = skin.nx;
    layer.ny = skin.ny;
    layer.nz = skin.nz;
    layer.x0 = skin.x0;
    layer.y0 = skin.y0;
    layer.z0 = skin.z0;
    layer.dx = skin.dx;
    layer.dy = skin.dy;
    layer.dz = skin.dz;
    layer.Min = skin.Min;
    layer.Max = skin.Max;
    layer.Extent = skin.extent;
    layer.ZFaces = std::move(skin.z);
    layer.YFaces = std::move(skin.y);
    layer.XFaces = std::move(skin.x);
}

} // namespace

void C3DVoxel::AdoptNewSkin()
{
    ++m_generation;
    Build();
}

int C3DVoxel::LoadVoxel()
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.LoadFile(VoxelPath)) {
        const VoxelReadResult why = model.LastReadResult();
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return 0;
    }
    VoxelClasses classes{ClassColors, ClassBreaks};
    if (MakeVoxelClasses(model, ColorPath, RenderMethod, classes, &m_lastError) != VoxelClassResult::Ok)
        return 0;
    const bool lithology = model.GridType == kLithologyGrid;
    BuiltSkin skin;
    if (!ComputeSkin(model, classes, lithology ? false : Smoothing != 0, skin))
        return 0;
    if (lithology)
        Smoothing = 0;
    ClassColors = std::move(classes.Colors);
    ClassBreaks = std::move(classes.Breaks);
    TakeSkin(*this, skin);
    AdoptNewSkin();
    return 1;
}

int C3DVoxel::BuildMesh(VoxelModel& model)
{
    m_lastError.clear();
    BuiltSkin skin;
    if (!ComputeSkin(model, VoxelClasses{ClassColors, ClassBreaks}, Smoothing != 0, skin))
        return 0;
    TakeSkin(*this, skin);
    AdoptNewSkin();
    return 1;
}

void C3DVoxel::ReplaceContents(C3DVoxel&& built)
{
    FileKind = built.FileKind;
    VoxelPath = std::move(built.VoxelPath);
    RenderMethod = built.RenderMethod;
    ColorPath = std::move(built.ColorPath);
    Reserved = built.Reserved;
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
    Min = built.Min;
    Max = built.Max;
    Extent = built.Extent;
    ClassColors = std::move(built.ClassColors);
    ClassBreaks = std::move(built.ClassBreaks);
    ZFaces = std::move(built.ZFaces);
    YFaces = std::move(built.YFaces);
    XFaces = std::move(built.XFaces);
    built.ZFaces.clear();
    built.YFaces.clear();
    built.XFaces.clear();
    AdoptNewSkin();
}

bool C3DVoxel::Build()
{
    m_lastError.clear();
    if (!m_scene)
        return true; // uploaded at the first draw
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (!scope.HasGl())
        return true;
    return Upload();
}

bool C3DVoxel::BuildColorTexture()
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

bool C3DVoxel::Upload()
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
            m_lastError = ShaderMessage();
            return false;
        }
    }
    return true;
}

void C3DVoxel::Draw(const D3Point& origin)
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
    program->setUniformValue("lightness", ColorTableLightness(light));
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

double C3DVoxel::EstimateVolume()
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        const VoxelReadResult why = model.LastReadResult();
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return kVoxelNull;
    }
    // The layer's grid, never beyond the file's own.
    const int ni = std::min(nx, model.nx), nj = std::min(ny, model.ny), nk = std::min(nz, model.nz);
    if (model.Values.size() != model.CellCount())
        return 0.0;
    const double low = model.Min - kRangeTolerance;
    const double high = model.Max + kRangeTolerance;
    // Cells of a rectilinear model differ in size (padding grows outwards):
    // each counts its own volume, from the model's nodes.
    const bool rectilinear = model.IsRectilinear() && model.XNodes.size() > std::size_t(ni) &&
                             model.YNodes.size() > std::size_t(nj) && model.ZNodes.size() > std::size_t(nk);
    std::uint64_t count = 0;
    double volume = 0.0;
    for (int k = 0; k < nk; ++k)
        for (int j = 0; j < nj; ++j) {
            const std::span<const double> row = std::as_const(model).Row(j, k);
            if (!rectilinear) {
                for (int i = 0; i < ni; ++i)
                    count += low < row[std::size_t(i)] && row[std::size_t(i)] < high;
                continue;
            }
            const double face = (model.YNodes[std::size_t(j) + 1] - model.YNodes[std::size_t(j)]) *
                                (model.ZNodes[std::size_t(k) + 1] - model.ZNodes[std::size_t(k)]);
            for (int i = 0; i < ni; ++i)
                if (low < row[std::size_t(i)] && row[std::size_t(i)] < high)
                    volume += face * (model.XNodes[std::size_t(i) + 1] - model.XNodes[std::size_t(i)]);
        }
    return rectilinear ? volume : double(count) * dx * dy * dz;
}

bool C3DVoxel::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << VoxelTag();
        ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString()) << RenderMethod
           << ProcessTools::GetRelativePathForProj(ColorPath, ProcessTools::m_strExePATH);
        ar << nx << ny << nz << x0 << y0 << z0 << dx << dy << dz << Min << Max;
        ar << Reserved << Smoothing;
        ar << std::int32_t(ClassColors.size());
        for (std::uint32_t c : ClassColors)
            ar << c;
        ar << std::int32_t(ClassBreaks.size());
        for (double b : ClassBreaks)
            ar << b;
        WriteFaces(ar, ZFaces);
        WriteFaces(ar, YFaces);
        WriteFaces(ar, XFaces);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DVoxel"), kVersion);
    if (version < kOldestVersion)
        return false;
    QString voxelPath, colorPath;
    std::int32_t method = 0;
    ar >> voxelPath >> method >> colorPath;
    std::int32_t cx = 0, cy = 0, cz = 0;
    ar >> cx >> cy >> cz;
    if (cx < 0 || cy < 0 || cz < 0)
        RefuseRecord(Name, QStringLiteral("negative cell counts"), QStringLiteral("单元数为负"));
    double gx = 0, gy = 0, gz = 0, sx = 0, sy = 0, sz = 0, low = 0, high = 0;
    ar >> gx >> gy >> gz >> sx >> sy >> sz >> low >> high;
    std::int32_t reserved = 1, smoothing = 1;
    if (version >= kSmoothingVersion)
        ar >> reserved >> smoothing;
    const std::int32_t colourCount = ar.ReadCount(kMaxCount, 4);
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(colourCount));
    for (std::uint32_t& c : colours)
        ar >> c;
    const std::int32_t breakCount = ar.ReadCount(kMaxCount, 8);
    std::vector<double> breaks(static_cast<std::size_t>(breakCount));
    for (double& b : breaks)
        ar >> b;
    // The colour coordinates are made from the breaks of every class.
    if (colourCount > 0 && breakCount < colourCount + 1)
        RefuseRecord(Name, QStringLiteral("%1 class breaks for %2 colours").arg(breakCount).arg(colourCount),
                     QStringLiteral("%2 种颜色却有 %1 个分级边界").arg(breakCount).arg(colourCount));
    std::vector<VoxelFaceVertex> zFaces = ReadFaces(ar, Name, "z");
    std::vector<VoxelFaceVertex> yFaces = ReadFaces(ar, Name, "y");
    std::vector<VoxelFaceVertex> xFaces = ReadFaces(ar, Name, "x");

    if (version < kVersion) {
        // Older records hold each vertex's cell value: it becomes the
        // coordinate of its class.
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
    Min = low;
    Max = high;
    Reserved = reserved;
    Smoothing = smoothing;
    ClassColors = std::move(colours);
    ClassBreaks = std::move(breaks);
    ZFaces = std::move(zFaces);
    YFaces = std::move(yFaces);
    XFaces = std::move(xFaces);
    ++m_generation;
    return true;
}

void RegisterVoxel3DLayers()
{
    Zr3DBase::RegisterLayerType(layer3d::kVoxel, [](int) { return std::make_unique<C3DVoxel>(); });
    RegisterThreshold3DLayer();
    RegisterChairClipping3DLayer();
    RegisterThickSlice3DLayer();
    RegisterIsosurface3DLayer();
    RegisterSlice3DLayer();
    RegisterLineSlice3DLayer();
}

} // namespace zr::scene3d::voxel
