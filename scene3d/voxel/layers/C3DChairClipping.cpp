#include "scene3d/voxel/layers/C3DChairClipping.h"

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
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

static_assert(std::endian::native == std::endian::little, "the skin is stored in the host's byte order");
static_assert(sizeof(VoxelFaceVertex) == 4 * sizeof(float), "a face vertex is stored as four floats");

constexpr int kChairVersion = 20300;
constexpr int kChairOldestVersion = 20000;
constexpr int kOneBoxVersion = 20100;      // from here one box, without a count
constexpr int kTexCoordVersion = 20200;    // from here t is the colour coordinate
constexpr int kRetainAfterVersion = 20200; // the retain flag follows the box after this
constexpr int kBoxListVersion = 20300;     // from here a count and the boxes
constexpr std::int32_t kChairMaxCount = std::numeric_limits<std::int32_t>::max();
// The range test of the shown cells, as the voxel layer's: a single-precision
// 1e-6 widened to double.
constexpr double kChairRangeTolerance = double(1e-6f);

QString ChairTag() { return QStringLiteral("3DChairClipping_2.3.0"); }

QString ChairShaderMessage()
{
    return zr::IsEnglish() ? QStringLiteral("Shader initialization failed!") : QStringLiteral("着色器初始化失败！");
}

[[noreturn]] void RefuseChairRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The chair clipping layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("椅状剖切图层“%1”无法读取：%2。").arg(layer, chinese));
}

// TODO(lead): fold with the voxel layer's copies (C3DVoxel.cpp, anonymous
// namespace) into one shared pair. Faces go to and from the archive as raw
// bytes, in pieces smaller than a buffered archive's block.
constexpr qint64 kChairWritePiece = qint64(256) << 10;

void WriteChairFaces(CArchive& ar, const std::vector<VoxelFaceVertex>& faces)
{
    ar << std::int32_t(faces.size());
    const char* bytes = reinterpret_cast<const char*>(faces.data());
    const qint64 size = qint64(faces.size() * sizeof(VoxelFaceVertex));
    for (qint64 at = 0; at < size; at += kChairWritePiece)
        ar.Write(bytes + at, std::min(kChairWritePiece, size - at));
}

std::vector<VoxelFaceVertex> ReadChairFaces(CArchive& ar, const QString& layer, const char* which)
{
    const std::int32_t n = ar.ReadCount(kChairMaxCount, qint64(sizeof(VoxelFaceVertex)));
    if (n % 4 != 0)
        RefuseChairRecord(layer, QStringLiteral("its %1 faces hold %2 vertices, not whole quads").arg(QLatin1String(which)).arg(n),
                     QStringLiteral("%1 面有 %2 个顶点，不成四边形").arg(QLatin1String(which)).arg(n));
    std::vector<VoxelFaceVertex> faces(static_cast<std::size_t>(n));
    if (n > 0)
        ar.Read(faces.data(), qint64(n) * qint64(sizeof(VoxelFaceVertex)));
    return faces;
}

// Boxes are stored minimum before maximum on each axis.
void WriteBox(CArchive& ar, const D3DBox& b) { ar << b.minX << b.maxX << b.minY << b.maxY << b.minZ << b.maxZ; }

D3DBox ReadBox(CArchive& ar)
{
    D3DBox b;
    ar >> b.minX >> b.maxX >> b.minY >> b.maxY >> b.minZ >> b.maxZ;
    return b;
}

// Which cell centres along each axis each box holds (ends included).
struct BoxAxes {
    std::vector<std::vector<char>> x, y, z; // [box][index]
};

std::vector<char> CentresIn(const std::vector<double>& centres, double low, double high)
{
    std::vector<char> in(centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i)
        in[i] = low <= centres[i] && centres[i] <= high;
    return in;
}

BoxAxes MakeBoxAxes(const std::vector<D3DBox>& boxes, const std::vector<double>& xc, const std::vector<double>& yc,
                    const std::vector<double>& zc)
{
    BoxAxes axes;
    for (const D3DBox& b : boxes) {
        axes.x.push_back(CentresIn(xc, b.minX, b.maxX));
        axes.y.push_back(CentresIn(yc, b.minY, b.maxY));
        axes.z.push_back(CentresIn(zc, b.minZ, b.maxZ));
    }
    return axes;
}

// Marks in `inside` (nx bytes) the cells of row (j, k) whose centre lies in
// some box; false (and `inside` untouched) when no box reaches the row.
bool RowInside(const BoxAxes& axes, int j, int k, std::vector<char>& inside)
{
    bool any = false;
    for (std::size_t b = 0; b < axes.x.size(); ++b) {
        if (!axes.z[b][std::size_t(k)] || !axes.y[b][std::size_t(j)])
            continue;
        const std::vector<char>& in = axes.x[b];
        if (!any) {
            std::copy(in.begin(), in.end(), inside.begin());
            any = true;
        } else {
            for (std::size_t i = 0; i < in.size(); ++i)
                inside[i] |= in[i];
        }
    }
    return any;
}

std::vector<double> CellCentres(int n, const std::function<double(double)>& coordinate)
{
    std::vector<double> c(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        c[std::size_t(i)] = coordinate(i + 0.5);
    return c;
}

// What CreateFromModel makes before the layer takes it.
struct BuiltChair {
    std::int32_t nx = 0, ny = 0, nz = 0;
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    D3DBox extent;
    std::vector<VoxelFaceVertex> z, y, x;
};

// The progress display of one build, ended however the build ends.
class ChairProgress {
public:
    ChairProgress()
    {
        zr::model::SetGlobalProgressTitle(QStringLiteral("Create Chair Clipping Map"));
        zr::model::BeginGlobalProgress(500);
    }
    ~ChairProgress() { zr::model::EndGlobalProgress(); }
    ChairProgress(const ChairProgress&) = delete;
    ChairProgress& operator=(const ChairProgress&) = delete;
};

} // namespace

bool MakeChairCellFlags(const VoxelModel& model, const std::vector<D3DBox>& boxes, bool retain, VoxelFaceFlags& flags)
{
    if (!MakeValidCellFlags(model, flags))
        return false;
    if (flags.empty() || flags.size() != model.CellCount())
        return true;
    const BoxAxes axes = MakeBoxAxes(boxes, CellCentres(model.nx, [&](double i) { return model.IndexToX(i); }),
                                     CellCentres(model.ny, [&](double j) { return model.IndexToY(j); }),
                                     CellCentres(model.nz, [&](double k) { return model.IndexToZ(k); }));
    const std::size_t nx = std::size_t(model.nx);
    std::vector<char> inside(nx);
    const char keepInside = retain ? 1 : 0;
    for (int k = 0; k < model.nz; ++k)
        for (int j = 0; j < model.ny; ++j) {
            std::uint8_t* row = flags.data() + model.Index(0, j, k);
            if (!RowInside(axes, j, k, inside)) {
                // No box reaches the row: every cell is outside.
                if (retain)
                    std::fill(row, row + nx, std::uint8_t(0));
                continue;
            }
            for (std::size_t i = 0; i < nx; ++i)
                if (inside[i] != keepInside)
                    row[i] = 0;
        }
    return true;
}

C3DChairClipping::C3DChairClipping() : C3DLayer(layer3d::kChairClipping) {}

C3DChairClipping::~C3DChairClipping() { ReleaseGl(); }

void C3DChairClipping::ReleaseGl()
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

std::vector<std::uint8_t> C3DChairClipping::ColorTexels() const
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

void C3DChairClipping::AdoptNewSkin()
{
    ++m_generation;
    Build();
}

bool C3DChairClipping::CreateFromModel(VoxelModel& model)
{
    m_lastError.clear();
    BuiltChair built;
    built.nx = model.nx;
    built.ny = model.ny;
    built.nz = model.nz;
    built.x0 = model.x0;
    built.y0 = model.y0;
    built.z0 = model.z0;
    built.dx = model.dx;
    built.dy = model.dy;
    built.dz = model.dz;
    built.extent = model.Extent;
    {
        ChairProgress progress;
        if (!zr::model::StepGlobalProgress(0, 100))
            return false;
        VoxelFaceFlags flags;
        if (!MakeChairCellFlags(model, ClipBoxes, Retain != 0, flags))
            return false;
        model.ClassColors = ClassColors;
        model.ClassBreaks = ClassBreaks;
        if (!model.ExtractBoundaryFaces(flags, Smoothing != 0, built.z, built.y, built.x))
            return false;
        // Rectilinear cells: each vertex moves to where the regular lattice
        // of Draw puts its true position.
        if (model.IsRectilinear())
            for (std::vector<VoxelFaceVertex>* faces : {&built.z, &built.y, &built.x})
                for (VoxelFaceVertex& v : *faces) {
                    v.x = float(model.RegularIndexX(v.x));
                    v.y = float(model.RegularIndexY(v.y));
                    v.z = float(model.RegularIndexZ(v.z));
                }
        zr::model::StepGlobalProgress(100, 100);
    }
    nx = built.nx;
    ny = built.ny;
    nz = built.nz;
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    Extent = built.extent;
    ZFaces = std::move(built.z);
    YFaces = std::move(built.y);
    XFaces = std::move(built.x);
    AdoptNewSkin();
    return true;
}

bool C3DChairClipping::CreateFromFile()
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

void C3DChairClipping::ReplaceContents(C3DChairClipping&& built)
{
    ClipBoxes = std::move(built.ClipBoxes);
    Retain = built.Retain;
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

bool C3DChairClipping::Build()
{
    m_lastError.clear();
    if (!m_scene)
        return true; // uploaded at the first draw, in whichever context draws it
    Gl3DContextScope scope = m_scene->MakeCurrent();
    if (!scope.HasGl())
        return true;
    return Upload();
}

bool C3DChairClipping::BuildColorTexture()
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

bool C3DChairClipping::Upload()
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
            m_lastError = ChairShaderMessage();
            return false;
        }
    }
    return true;
}

void C3DChairClipping::Draw(const D3Point& origin)
{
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
    // The grid's corner in double relative to the scene origin, then the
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

double C3DChairClipping::EstimateVolume()
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        const VoxelReadResult why = model.LastReadResult();
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return kVoxelNull;
    }
    // The grid counted is the file's.
    nx = model.nx;
    ny = model.ny;
    nz = model.nz;
    if (model.Values.size() != model.CellCount())
        return 0.0;
    const double low = model.Min - kChairRangeTolerance;
    const double high = model.Max + kChairRangeTolerance;
    // The cells counted are those the layer draws: on a rectilinear grid
    // their centres and sizes come from the nodes, as the voxel layer
    // counts them; otherwise from the layer's corner and cell sizes.
    const bool rectilinear = model.IsRectilinear() && model.XNodes.size() == std::size_t(nx) + 1 &&
                             model.YNodes.size() == std::size_t(ny) + 1 && model.ZNodes.size() == std::size_t(nz) + 1;
    std::vector<double> xc, yc, zc;
    if (rectilinear) {
        xc = CellCentres(nx, [&](double i) { return model.IndexToX(i); });
        yc = CellCentres(ny, [&](double j) { return model.IndexToY(j); });
        zc = CellCentres(nz, [&](double k) { return model.IndexToZ(k); });
    } else {
        xc = CellCentres(nx, [&](double i) { return x0 + i * dx; });
        yc = CellCentres(ny, [&](double j) { return y0 + j * dy; });
        zc = CellCentres(nz, [&](double k) { return z0 + k * dz; });
    }
    const BoxAxes axes = MakeBoxAxes(ClipBoxes, xc, yc, zc);
    const char keepInside = Retain != 0 ? 1 : 0;
    std::vector<char> inside(std::size_t(std::max(nx, 0)));
    std::uint64_t count = 0;
    double volume = 0.0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j) {
            const bool reached = RowInside(axes, j, k, inside);
            if (!reached && keepInside)
                continue;
            const std::span<const double> row = std::as_const(model).Row(j, k);
            const double face = rectilinear ? (model.YNodes[std::size_t(j) + 1] - model.YNodes[std::size_t(j)]) *
                                                  (model.ZNodes[std::size_t(k) + 1] - model.ZNodes[std::size_t(k)])
                                            : 0.0;
            for (int i = 0; i < nx; ++i) {
                const double v = row[std::size_t(i)];
                if (!(low < v && v < high))
                    continue;
                const char in = reached ? inside[std::size_t(i)] : 0;
                if (in != keepInside)
                    continue;
                if (rectilinear)
                    volume += face * (model.XNodes[std::size_t(i) + 1] - model.XNodes[std::size_t(i)]);
                else
                    ++count;
            }
        }
    return rectilinear ? volume : double(count) * dx * dy * dz;
}

bool C3DChairClipping::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << ChairTag();
        ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString()) << RenderMethod
           << ProcessTools::GetRelativePathForProj(ColorPath, ProcessTools::m_strExePATH);
        ar << std::int32_t(ClipBoxes.size());
        for (const D3DBox& b : ClipBoxes)
            WriteBox(ar, b);
        ar << Retain;
        ar << x0 << y0 << z0 << dx << dy << dz;
        ar << std::int32_t(ClassColors.size());
        for (std::uint32_t c : ClassColors)
            ar << c;
        ar << std::int32_t(ClassBreaks.size());
        for (double b : ClassBreaks)
            ar << b;
        WriteChairFaces(ar, ZFaces);
        WriteChairFaces(ar, YFaces);
        WriteChairFaces(ar, XFaces);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DChairClipping"), kChairVersion);
    if (version < kChairOldestVersion)
        return false;
    QString voxelPath, colorPath;
    std::int32_t method = 0;
    ar >> voxelPath >> method >> colorPath;
    std::vector<D3DBox> boxes = ClipBoxes;
    if (version >= kBoxListVersion) {
        const std::int32_t n = ar.ReadCount(kChairMaxCount, 6 * qint64(sizeof(double)));
        boxes.clear();
        boxes.reserve(std::size_t(n));
        for (std::int32_t b = 0; b < n; ++b)
            boxes.push_back(ReadBox(ar));
    } else if (version >= kOneBoxVersion) {
        boxes.assign(1, ReadBox(ar));
    }
    std::int32_t retain = Retain;
    if (version > kRetainAfterVersion)
        ar >> retain;
    double gx = 0, gy = 0, gz = 0, sx = 0, sy = 0, sz = 0;
    ar >> gx >> gy >> gz >> sx >> sy >> sz;
    const std::int32_t colourCount = ar.ReadCount(kChairMaxCount, 4);
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(colourCount));
    for (std::uint32_t& c : colours)
        ar >> c;
    const std::int32_t breakCount = ar.ReadCount(kChairMaxCount, 8);
    std::vector<double> breaks(static_cast<std::size_t>(breakCount));
    for (double& b : breaks)
        ar >> b;
    // The colour coordinates are made from the breaks of every class.
    if (colourCount > 0 && breakCount < colourCount + 1)
        RefuseChairRecord(Name, QStringLiteral("%1 class breaks for %2 colours").arg(breakCount).arg(colourCount),
                     QStringLiteral("%2 种颜色却有 %1 个分级边界").arg(breakCount).arg(colourCount));
    std::vector<VoxelFaceVertex> zFaces = ReadChairFaces(ar, Name, "z");
    std::vector<VoxelFaceVertex> yFaces = ReadChairFaces(ar, Name, "y");
    std::vector<VoxelFaceVertex> xFaces = ReadChairFaces(ar, Name, "x");

    if (version < kTexCoordVersion) {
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
    ClipBoxes = std::move(boxes);
    Retain = retain;
    x0 = gx;
    y0 = gy;
    z0 = gz;
    dx = sx;
    dy = sy;
    dz = sz;
    ClassColors = std::move(colours);
    ClassBreaks = std::move(breaks);
    ZFaces = std::move(zFaces);
    YFaces = std::move(yFaces);
    XFaces = std::move(xFaces);
    ++m_generation;
    return true;
}

void RegisterChairClipping3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kChairClipping, [](int) { return std::make_unique<C3DChairClipping>(); });
}

} // namespace zr::scene3d::voxel
