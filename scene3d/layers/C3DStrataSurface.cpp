#include "scene3d/layers/C3DStrataSurface.h"

#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "platform/archive/VersionTag.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QByteArray>
#include <QFile>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace zr::scene3d {

namespace {

static_assert(std::endian::native == std::endian::little, "the files are little-endian, read in the host's order");

constexpr int kStrataVersion = 10000;
constexpr qint64 kFaceHeaderBytes = 20;
constexpr qint64 kFaceVertexBytes = qint64(sizeof(StrataVertex));
constexpr std::int32_t kStrataMaxCount = std::numeric_limits<std::int32_t>::max();
const char kFaceTag[] = "ZRMODELFACE_1.0";

QString StrataTag() { return QStringLiteral("Zr3DStrataSurface_1.0.0"); }

// Reads exactly n bytes; false on a short read.
bool ReadExactly(QFile& file, void* to, qint64 n)
{
    char* at = static_cast<char*>(to);
    while (n > 0) {
        const qint64 got = file.read(at, n);
        if (got <= 0)
            return false;
        at += got;
        n -= got;
    }
    return true;
}

// A count the file states, accepted only when `bytesEach` times it still
// fits in what is left of the file.
bool ReadCheckedCount(QFile& file, qint64 bytesEach, std::int32_t& count)
{
    if (!ReadExactly(file, &count, 4) || count < 0)
        return false;
    const qint64 left = file.size() - file.pos();
    return bytesEach == 0 || qint64(count) <= left / bytesEach;
}

} // namespace

QString DamagedFaceFileMessage(const QString& path)
{
    return zr::IsEnglish() ? QStringLiteral("The stratigraphic interface file %1 is damaged.").arg(path)
                           : QStringLiteral("地层界面文件 %1 已损坏。").arg(path);
}

FaceFileRead ReadFaceInterfaces(const QString& path, std::vector<StrataInterface>& interfaces)
{
    // Unbuffered: the vertex arrays, nearly the whole file, go straight from
    // the file into their vectors; the few small fields cost a call each.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FaceFileRead::CannotOpen;
    char header[kFaceHeaderBytes];
    if (!ReadExactly(file, header, kFaceHeaderBytes) ||
        QLatin1String(header, 15).compare(QLatin1String(kFaceTag), Qt::CaseInsensitive) != 0)
        return FaceFileRead::NotFaceFile;

    // The smallest record is its three counts with no name and no vertices.
    std::int32_t count = 0;
    if (!ReadCheckedCount(file, 12, count))
        return FaceFileRead::Damaged;
    std::vector<StrataInterface> read(static_cast<size_t>(count));
    for (StrataInterface& face : read) {
        std::int32_t nameLength = 0;
        if (!ReadCheckedCount(file, 1, nameLength))
            return FaceFileRead::Damaged;
        QByteArray name(nameLength, Qt::Uninitialized);
        std::int32_t colour = 0;
        std::int32_t vertexCount = 0;
        if (!ReadExactly(file, name.data(), nameLength) || !ReadExactly(file, &colour, 4) ||
            !ReadCheckedCount(file, kFaceVertexBytes, vertexCount))
            return FaceFileRead::Damaged;
        face.name = QString::fromLatin1(name);
        face.colour = std::uint32_t(colour);
        face.vertices.resize(size_t(vertexCount));
        if (!ReadExactly(file, face.vertices.data(), qint64(vertexCount) * kFaceVertexBytes))
            return FaceFileRead::Damaged;
    }
    interfaces = std::move(read);
    return FaceFileRead::Ok;
}

bool WriteFaceFile(const QString& path, const std::vector<StrataInterface>& interfaces, QString* error)
{
    return zr::WriteFileAtomically(
        path,
        [&interfaces](CArchive& ar) {
            char header[kFaceHeaderBytes] = {};
            std::memcpy(header, kFaceTag, 15);
            ar.Write(header, kFaceHeaderBytes);
            ar << std::int32_t(interfaces.size());
            for (const StrataInterface& face : interfaces) {
                const QByteArray name = face.name.toLatin1();
                ar << std::int32_t(name.size());
                ar.Write(name.constData(), name.size());
                ar << std::int32_t(face.colour) << std::int32_t(face.vertices.size());
                // In pieces smaller than the archive's block, which pass through its buffer.
                const char* bytes = reinterpret_cast<const char*>(face.vertices.data());
                const qint64 size = qint64(face.vertices.size()) * kFaceVertexBytes;
                constexpr qint64 kPiece = qint64(256) << 10;
                for (qint64 at = 0; at < size; at += kPiece)
                    ar.Write(bytes + at, std::min(kPiece, size - at));
            }
        },
        error);
}

C3DStrataSurface::C3DStrataSurface() : C3DLayer(layer3d::kStrataSurface) {}

C3DStrataSurface::~C3DStrataSurface() { ReleaseGl(); }

void C3DStrataSurface::ReleaseGl()
{
    Release3DDisplayList(m_scene, m_list);
}

FaceFileRead C3DStrataSurface::ReadFaceFile(const QString& path) { return ReadFaceInterfaces(path, Interfaces); }

bool C3DStrataSurface::CalcExtent()
{
    D3DBox box(-3.4e38, 3.4e38, -3.4e38, 3.4e38, -3.4e38, 3.4e38);
    for (const StrataInterface& face : Interfaces)
        for (const StrataVertex& v : face.vertices) {
            box.minX = std::min(box.minX, v.x);
            box.maxX = std::max(box.maxX, v.x);
            box.minY = std::min(box.minY, v.y);
            box.maxY = std::max(box.maxY, v.y);
            box.minZ = std::min(box.minZ, v.z);
            box.maxZ = std::max(box.maxZ, v.z);
        }
    Extent = box;
    Build();
    return true;
}

bool C3DStrataSurface::Build()
{
    m_builtOpacity = Opacity;
    Gl3DContextScope scope = m_scene ? m_scene->MakeCurrent() : Gl3DContextScope(nullptr);
    if (!scope.HasGl()) {
        // Compiled at the first draw.
        m_builtOpacity = -1.0f;
        return true;
    }
    return Compile();
}

bool C3DStrataSurface::Compile()
{
    if (m_list)
        glDeleteLists(m_list, 1);
    m_list = glGenLists(1);
    if (!m_list)
        return false;
    m_builtOpacity = Opacity;
    ++m_compiles;
    const double x0 = Extent.minX, y0 = Extent.minY, z0 = Extent.minZ;
    glNewList(m_list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const StrataInterface& face : Interfaces) {
        glColor4f(float(face.colour & 0xFF) / 255.0f, float((face.colour >> 8) & 0xFF) / 255.0f,
                  float((face.colour >> 16) & 0xFF) / 255.0f, Opacity);
        for (const StrataVertex& v : face.vertices) {
            glNormal3f(float(v.nx), float(v.ny), float(v.nz));
            glVertex3f(float(v.x - x0), float(v.y - y0), float(v.z - z0));
        }
    }
    glEnd();
    glEndList();
    return true;
}

void C3DStrataSurface::Draw(const D3Point& origin)
{
    if (!QOpenGLContext::currentContext())
        return;
    if ((m_builtOpacity != Opacity || !m_list) && !Compile())
        return;
    glPushMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glCallList(m_list);
    glPopMatrix();
}

bool C3DStrataSurface::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << StrataTag() << std::int32_t(Interfaces.size());
        for (const StrataInterface& face : Interfaces) {
            ar << face.name << std::int32_t(face.colour) << std::int32_t(face.vertices.size());
            for (const StrataVertex& v : face.vertices)
                ar << v.x << v.y << v.z << v.nx << v.ny << v.nz;
        }
        return true;
    }
    QString tag;
    ar >> tag;
    QString name;
    int version = 0;
    ParseVersionTag(tag, name, version);
    if (QString::compare(name, QStringLiteral("Zr3DStrataSurface"), Qt::CaseInsensitive) != 0)
        throw CArchiveException(CArchiveException::badSchema, tag);
    if (version > kStrataVersion)
        return false;
    // A string is at least its length byte, a record at least 9 bytes.
    std::vector<StrataInterface> read(static_cast<size_t>(ar.ReadCount(kStrataMaxCount, 9)));
    for (StrataInterface& face : read) {
        std::int32_t colour = 0;
        ar >> face.name >> colour;
        face.colour = std::uint32_t(colour);
        face.vertices.resize(size_t(ar.ReadCount(kStrataMaxCount, kFaceVertexBytes)));
        for (StrataVertex& v : face.vertices)
            ar >> v.x >> v.y >> v.z >> v.nx >> v.ny >> v.nz;
    }
    Interfaces = std::move(read);
    m_builtOpacity = -1.0f;
    return true;
}

std::unique_ptr<C3DStrataSurface> MakeStrataLayer(const QString& name, std::vector<StrataInterface> interfaces)
{
    auto layer = std::make_unique<C3DStrataSurface>();
    layer->SetName(name);
    layer->Interfaces = std::move(interfaces);
    layer->CalcExtent();
    return layer;
}

QString StrataLayerName(const QString& baseName, const QString& interfaceName)
{
    return QStringLiteral("%1_%2").arg(baseName, interfaceName);
}

void RegisterStrataSurfaceLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kStrataSurface, [](int) { return std::make_unique<C3DStrataSurface>(); });
}

} // namespace zr::scene3d
