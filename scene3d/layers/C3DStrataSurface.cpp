/*
 * Compiles coloured triangle lists into one OpenGL display list, draws it, and saves or loads the
 * triangles as a map layer. CalcExtent measures the vertices and then calls Build, which compiles
 * at once when a context can be had and otherwise sets m_builtOpacity to -1 so that Draw compiles.
 * The list holds offsets from the extent's minimum corner and Draw adds the corner back, so Extent
 * has to be set before a compile and must not change without a new one.
 */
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

constexpr int kStrataVersion = 10000;
constexpr std::int32_t kStrataMaxCount = std::numeric_limits<std::int32_t>::max();
QString StrataTag() { return QStringLiteral("Zr3DStrataSurface_1.0.0"); }

} // namespace

C3DStrataSurface::C3DStrataSurface() : C3DLayer(layer3d::kStrataSurface) {}

C3DStrataSurface::~C3DStrataSurface() { ReleaseGl(); }

void C3DStrataSurface::ReleaseGl()
{
    Release3DDisplayList(m_scene, m_list);
}

// Replaces Interfaces alone: the extent and the list still describe the earlier triangles until
// CalcExtent is called.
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
    // The scope has to live until Compile has returned, as the GL calls there need its context.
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
    // The interfaces share one glBegin, so each needs a vertex count divisible by three, or the
    // triangles of the next one are grouped wrongly.
    glBegin(GL_TRIANGLES);
    for (const StrataInterface& face : Interfaces) {
        // Red is the low byte: 0x00FF8000 gives red 0, green 128 / 255 and blue 1.
        glColor4f(float(face.colour & 0xFF) / 255.0f, float((face.colour >> 8) & 0xFF) / 255.0f,
                  float((face.colour >> 16) & 0xFF) / 255.0f, Opacity);
        for (const StrataVertex& v : face.vertices) {
            glNormal3f(float(v.nx), float(v.ny), float(v.nz));
            // Subtracting in double first matters: near 500000 neighbouring floats lie 0.03125
            // apart.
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
    // With minZ 90, zBase 80, zShift 5 and zScale 2, a vertex at z 100 is stored as 10 and lands
    // at (10 + 5) * 2 + (90 - 80) * 2 = 50, less origin.z.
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
        face.vertices.resize(size_t(ar.ReadCount(kStrataMaxCount, qint64(sizeof(StrataVertex)))));
        for (StrataVertex& v : face.vertices)
            ar >> v.x >> v.y >> v.z >> v.nx >> v.ny >> v.nz;
    }
    // Swapped in after the last value was read, so an exception midway leaves the old interfaces
    // in place.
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
    // Both names go in at once, so a "%1" or "%2" inside a name is not replaced: "north" and "T1"
    // give "north_T1".
    return QStringLiteral("%1_%2").arg(baseName, interfaceName);
}

void RegisterStrataSurfaceLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kStrataSurface, [](int) { return std::make_unique<C3DStrataSurface>(); });
}

} // namespace zr::scene3d
