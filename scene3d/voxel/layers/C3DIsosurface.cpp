/*
 * Computes isosurface meshes from a voxel model, compiles them into an OpenGL display list and
 * stores them in the map archive. CreateFromFile loads a model and hands it to CreateFromModel,
 * which fills Meshes and the grid values and then calls Build. Meshes and list are tied together
 * by m_generation: whoever replaces the meshes raises it, and Compile notes the generation and
 * opacity it worked with. Draw compares the two and compiles again when they differ, so Serialize
 * can fill a layer without touching GL.
 */
#include "scene3d/voxel/layers/C3DIsosurface.h"

#include "libs/linedb/ProcessTools.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/VoxelLayerGl.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

// Compile passes stride 0, which tells GL that the elements follow each other without a gap.
// Padding inside CVector3f would make it read the wrong floats.
static_assert(sizeof(CVector3f) == 3 * sizeof(float), "normals and positions go to GL as packed floats");

// Versions are compared as whole numbers: 2.0.0 is 20000 and 1.1.0 is 10100, so `version >=
// kIsoValuesVersion` holds for both.
constexpr int kIsoVersion = 20000;       // 2.0.0: one vertex list per mesh
constexpr int kIsoValuesVersion = 10100; // 1.1.0: values and colours stored
constexpr std::int32_t kIsoMaxCount = std::numeric_limits<std::int32_t>::max();
// One stored vertex is three normal and three position floats, 24 bytes.
constexpr qint64 kIsoVertexBytes = 6 * qint64(sizeof(float));

// Serialize calls this while it still fills local variables, so the exception leaves the path,
// grid and meshes of the layer as they were.
[[noreturn]] void RefuseIsoRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The isosurface layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("等值面图层“%1”无法读取：%2。").arg(layer, chinese));
}

// `count` vertices of normal x, y, z and position x, y, z appended to the mesh.
void ReadIsoVertices(CArchive& ar, std::int32_t count, IsoSurfaceMesh& mesh)
{
    // Both arrays grow from the same start, so normal v keeps belonging to position v. With 6
    // vertices present and a count of 3, entries 6 to 8 are filled.
    const std::size_t at = mesh.positions.size();
    mesh.normals.resize(at + std::size_t(count));
    mesh.positions.resize(at + std::size_t(count));
    for (std::size_t v = at; v < mesh.positions.size(); ++v) {
        CVector3f& n = mesh.normals[v];
        CVector3f& p = mesh.positions[v];
        ar >> n.x >> n.y >> n.z >> p.x >> p.y >> p.z;
    }
}

// Whole triangles only: drawing takes the vertices three at a time.
void CheckIsoTriangles(const QString& layer, std::int32_t count, int mesh)
{
    // A count of 0 passes. In older records the test runs for each group, which makes the joined
    // mesh a multiple of three as well. The message counts surfaces from 1.
    if (count % 3 != 0)
        RefuseIsoRecord(layer,
                        QStringLiteral("surface %1 holds %2 vertices, not whole triangles").arg(mesh + 1).arg(count),
                        QStringLiteral("第 %1 个等值面有 %2 个顶点，不成三角形").arg(mesh + 1).arg(count));
}

} // namespace

std::array<float, 4> IsosurfaceDrawColor(std::uint32_t color, float opacity)
{
    // A COLORREF holds red in its lowest byte. 0x00FF80 gives red 128 / 255 × 0.4, about 0.2,
    // green 0.4 and blue 0.
    return {float(color & 0xFF) / 255.0f * 0.4f, float((color >> 8) & 0xFF) / 255.0f * 0.4f,
            float((color >> 16) & 0xFF) / 255.0f * 0.4f, opacity};
}

C3DIsosurface::C3DIsosurface() : C3DLayer(layer3d::kIsosurface) {}

C3DIsosurface::~C3DIsosurface() { Release3DDisplayList(m_scene, m_list); }

bool C3DIsosurface::CreateFromFile()
{
    m_lastError.clear();
    // A local model: a failed read returns before the grid or the meshes of the layer are touched.
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        m_lastError = VoxelReadMessage(model.LastReadResult(), VoxelPath);
        return false;
    }
    return CreateFromModel(model);
}

bool C3DIsosurface::CreateFromModel(const VoxelModel& model)
{
    m_lastError.clear();
    CTangent3DAlg alg;
    {
        zr::model::SetGlobalProgressTitle(QStringLiteral("Create Isosurface Map"));
        // The braces destroy `progress` before the coordinates are converted and the list is
        // compiled.
        zr::model::ScopedGlobalProgress progress(500);
        zr::model::StepGlobalProgress(0, 100);
        // A cancel stops the pass after a layer of cells: the surfaces of
        // the layers finished so far are kept and shown.
        alg.ComputeIsosurface(&model, Values, Colors);
        zr::model::StepGlobalProgress(100, 100);
    }
    // Where cell sizes vary, one scale factor per axis cannot turn a cell index into a place. The
    // positions are therefore converted to indexes of the regular lattice, which the single dx, dy
    // and dz used in Draw do place correctly.
    if (model.IsRectilinear())
        for (IsoSurfaceMesh& mesh : alg.m_isoMeshes)
            for (CVector3f& p : mesh.positions) {
                p.x = float(model.RegularIndexX(p.x));
                p.y = float(model.RegularIndexY(p.y));
                p.z = float(model.RegularIndexZ(p.z));
            }
    Meshes = std::move(alg.m_isoMeshes);
    x0 = model.x0;
    y0 = model.y0;
    z0 = model.z0;
    dx = model.dx;
    dy = model.dy;
    dz = model.dz;
    Extent = model.Extent;
    // Raised before Build, because Compile records the generation it finds. The other way round
    // the fresh list would look outdated and Draw would compile it a second time. The result of
    // Build is not needed here: without a list, Draw tries again.
    ++m_generation;
    Build();
    return true;
}

void C3DIsosurface::ReplaceContents(C3DIsosurface&& built)
{
    VoxelPath = std::move(built.VoxelPath);
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    Extent = built.Extent;
    Values = std::move(built.Values);
    Colors = std::move(built.Colors);
    Meshes = std::move(built.Meshes);
    // A vector that was moved from is valid but its content is unspecified; clearing leaves
    // `built` in a known state.
    built.Values.clear();
    built.Colors.clear();
    built.Meshes.clear();
    ++m_generation;
    // The list compiled for the new surfaces serves here as well (one share
    // group): large surfaces are not compiled twice.
    if (built.m_list && built.m_builtGeneration == built.m_generation) {
        // A list compiled from older meshes of `built` fails the generation test and is not taken.
        // The list held so far is released first, or its name would be lost.
        Release3DDisplayList(m_scene, m_list);
        // Leaving 0 behind keeps the destructor of `built` from deleting the list that this layer
        // now draws.
        m_list = std::exchange(built.m_list, 0u);
        // The opacity is the one the list was compiled with, not this layer's. If `built` was
        // compiled at 1.0 and this layer has 0.5, Draw sees the difference and compiles again.
        m_builtOpacity = built.m_builtOpacity;
        // The two layers count generations independently, so this layer's own number has to be
        // noted.
        m_builtGeneration = m_generation;
        return;
    }
    Build();
}

bool C3DIsosurface::Build()
{
    if (QOpenGLContext::currentContext())
        return Compile();
    // Without a scene or GL the list is compiled at the first draw.
    return CompileInSceneContext(m_scene, [this] { return Compile(); });
}

bool C3DIsosurface::Compile()
{
    // Noted even if no list can be generated below: m_list is then 0, which alone makes Draw try
    // again.
    m_builtOpacity = Opacity;
    m_builtGeneration = m_generation;
    if (m_list) {
        glDeleteLists(m_list, 1);
        m_list = 0;
    }
    m_list = glGenLists(1);
    if (!m_list)
        return false;
    // The pointer and client state calls take effect at once and are not recorded. glDrawArrays
    // copies the vertices into the list while it is compiled, so Meshes may change or go away
    // afterwards.
    glNewList(m_list, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    for (const IsoSurfaceMesh& mesh : Meshes) {
        // The shorter array sets the limit, so GL reads past the end of neither. Of 8 vertices 6
        // are drawn.
        const std::size_t n = std::min(mesh.positions.size(), mesh.normals.size());
        if (n < 3)
            continue;
        // The opacity becomes part of the list through this colour, which is why a changed Opacity
        // needs a new compile.
        const std::array<float, 4> c = IsosurfaceDrawColor(mesh.color, Opacity);
        glColor4f(c[0], c[1], c[2], c[3]);
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
        glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(n - n % 3));
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEndList();
    ++m_compiles;
    return true;
}

void C3DIsosurface::Draw(const D3Point& origin)
{
    if (!QOpenGLContext::currentContext())
        return;
    // This also catches a layer just read from an archive: Serialize raises the generation and
    // does not build.
    if (!m_list || m_builtOpacity != Opacity || m_builtGeneration != m_generation)
        Compile();
    // Returning before the pushes keeps the matrix and attribute stacks balanced.
    if (!m_list)
        return;
    glPushMatrix();
    // Covers what is changed below: lighting and normalizing, the depth mask, and the current
    // colour, which the list itself sets.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    MultLatticeMatrix(*this, origin, x0, y0, z0, dx, dy, dz);
    // The normals are unit vectors of index space: scaling would change
    // their length and so the shading.
    glEnable(GL_NORMALIZE);
    glCallList(m_list);
    glPopAttrib();
    glPopMatrix();
}

bool C3DIsosurface::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << QStringLiteral("3DIsosurface_2.0.0");
        ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString());
        ar << x0 << y0 << z0 << dx << dy << dz;
        ar << std::int32_t(Values.size());
        for (double v : Values)
            ar << v;
        ar << std::int32_t(Colors.size());
        // The cast keeps the 32 bits, and reading takes them back as unsigned.
        for (std::uint32_t c : Colors)
            ar << std::int32_t(c);
        ar << std::int32_t(Meshes.size());
        for (const IsoSurfaceMesh& mesh : Meshes) {
            // The count written must match the vertices that follow, so it is the shorter length.
            // Normal before position is the order ReadIsoVertices expects.
            const std::size_t n = std::min(mesh.positions.size(), mesh.normals.size());
            ar << std::int32_t(mesh.color) << std::int32_t(n);
            for (std::size_t v = 0; v < n; ++v) {
                const CVector3f& nv = mesh.normals[v];
                const CVector3f& p = mesh.positions[v];
                ar << nv.x << nv.y << nv.z << p.x << p.y << p.z;
            }
        }
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DIsosurface"), kIsoVersion);
    QString path;
    ar >> path;
    // Everything is read into local variables first; the fields of this class change only after
    // the whole record has been read.
    double gx = 0, gy = 0, gz = 0, sx = 0, sy = 0, sz = 0;
    ar >> gx >> gy >> gz >> sx >> sy >> sz;
    std::vector<double> values;
    std::vector<std::uint32_t> colors;
    // Records before 1.1.0 leave both lists empty. Their surfaces can still be drawn, since each
    // mesh carries its own colour.
    if (version >= kIsoValuesVersion) {
        values.resize(std::size_t(ar.ReadCount(kIsoMaxCount, 8)));
        for (double& v : values)
            ar >> v;
        colors.resize(std::size_t(ar.ReadCount(kIsoMaxCount, 4)));
        for (std::uint32_t& c : colors)
            ar >> c;
    }
    std::vector<IsoSurfaceMesh> meshes;
    if (version >= kIsoVersion) {
        // An empty mesh takes 8 bytes: its colour and its vertex count.
        meshes.resize(std::size_t(ar.ReadCount(kIsoMaxCount, 8)));
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            std::uint32_t color = 0;
            ar >> color;
            meshes[m].color = color;
            const std::int32_t n = ar.ReadCount(kIsoMaxCount, kIsoVertexBytes);
            CheckIsoTriangles(Name, n, int(m));
            ReadIsoVertices(ar, n, meshes[m]);
        }
    } else {
        // Before 2.0.0 a mesh came in groups of vertices, one after the other.
        meshes.resize(std::size_t(ar.ReadCount(kIsoMaxCount, 16)));
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            // Read only to move past them: two numbers stand before the colour in the older
            // layout. With the colour and the group count they make up the 16 bytes of the
            // smallest mesh.
            std::int32_t skipped[2] = {0, 0};
            ar >> skipped[0] >> skipped[1];
            std::uint32_t color = 0;
            ar >> color;
            meshes[m].color = color;
            const std::int32_t groups = ar.ReadCount(kIsoMaxCount, 4);
            // The groups are appended to one mesh, so groups of 6 and 3 vertices become a single
            // list of 9.
            for (std::int32_t g = 0; g < groups; ++g) {
                const std::int32_t n = ar.ReadCount(kIsoMaxCount, kIsoVertexBytes);
                CheckIsoTriangles(Name, n, int(m));
                ReadIsoVertices(ar, n, meshes[m]);
            }
        }
    }

    VoxelPath = ProcessTools::GetAbsolutePathForProj(path, QString());
    x0 = gx;
    y0 = gy;
    z0 = gz;
    dx = sx;
    dy = sy;
    dz = sz;
    Values = std::move(values);
    Colors = std::move(colors);
    Meshes = std::move(meshes);
    // No list is compiled here; the new generation makes the next Draw do it.
    ++m_generation;
    return true;
}

void RegisterIsosurface3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kIsosurface, [](int) { return std::make_unique<C3DIsosurface>(); });
}

} // namespace zr::scene3d::voxel
