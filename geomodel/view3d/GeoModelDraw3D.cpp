/*
 * Draws a model's interfaces, lithology block and plan or section planes, rebuilding GL objects
 * only when their input changed or a build was incomplete. MakeGeoModel3DSource gathers what is to
 * be shown, DrawGeoModel3D compares it with the keys in the cache, BuildGeoModel3DGeometry
 * computes the outdated parts without touching GL, and the compile functions turn them into
 * display lists and textures. Opaque parts and planes are cached and released separately.
 * Coordinates are stored as floats relative to the anchor, the box minimum, and a translation puts
 * them back at drawing time.
 */
#include "geomodel/view3d/GeoModelDraw3D.h"

#include "libs/strata/kernel/GeoModelKernel.h"
#include "libs/strata/kernel/GeoModelOutputs.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/MapProgress.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/voxel/VoxelModel.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace zr::geomodel {

namespace {

using strata::Box3D;
using strata::GeoModelResult;
using strata::Point3d;

// Narrows to float, so large coordinates must have the anchor subtracted first: near 4,000,000
// neighbouring floats are 0.25 apart, while offsets of a few thousand keep better than a
// thousandth.
void Gm3dPush(std::vector<float>& out, double x, double y, double z)
{
    out.push_back(static_cast<float>(x));
    out.push_back(static_cast<float>(y));
    out.push_back(static_cast<float>(z));
}

// Makes one mesh per visible interface. hidden must be sorted, as binary_search needs it; with an
// unsorted list hidden interfaces could slip through.
void Gm3dBuildInterfaces(const GeoModelResult& result, const std::vector<QString>& hidden, const Point3d& anchor,
                         GeoModel3DGeometry& g)
{
    for (const scene3d::StrataInterface& face : result.interfaces) {
        if (std::binary_search(hidden.begin(), hidden.end(), face.name))
            continue;
        GeoModel3DMesh mesh;
        mesh.colour = face.colour;
        // Three vertices make a triangle; an incomplete last one is dropped, so 8 vertices give n
        // = 6.
        const std::size_t n = face.vertices.size() / 3 * 3;
        mesh.positions.reserve(n * 3);
        mesh.normals.reserve(n * 3);
        for (std::size_t i = 0; i < n; ++i) {
            const scene3d::StrataVertex& v = face.vertices[i];
            Gm3dPush(mesh.positions, v.x - anchor.x, v.y - anchor.y, v.z - anchor.z);
            Gm3dPush(mesh.normals, v.nx, v.ny, v.nz);
        }
        if (!mesh.positions.empty())
            g.interfaces.push_back(std::move(mesh));
    }
}

// Keeps the global progress display out of work done inside a paint: the
// display would pump events there, and a cancel meant for other work would
// stop the drawing. The sink comes back when the scope ends.
class Gm3dQuietProgress {
public:
    // Remembers the sink in force and switches it off. The destructor puts it back on an early
    // return or an exception too, such as the bad_alloc caught in BuildGeoModel3DGeometry.
    Gm3dQuietProgress() : m_sink(model::GlobalProgressSink()) { model::SetGlobalProgressSink(nullptr); }
    ~Gm3dQuietProgress() { model::SetGlobalProgressSink(m_sink); }
    Gm3dQuietProgress(const Gm3dQuietProgress&) = delete;
    Gm3dQuietProgress& operator=(const Gm3dQuietProgress&) = delete;

private:
    model::ProgressSink* m_sink;
};

// The outer faces of every coded cell through the voxel skin, its colour
// coordinate mapped back to the legend entry. False when the skin could not
// be built (the geometry then has none).
bool Gm3dBuildSkin(const GeoModelResult& result, const Point3d& anchor, GeoModel3DGeometry& g)
{
    if (result.legend.empty())
        return true; // nothing is coded
    scene3d::voxel::VoxelModel vm;
    if (!strata::MakeLithologyVoxel(result, vm))
        return true; // no block to show
    const std::size_t classes = result.legend.size();
    const std::size_t cells = vm.Values.size();
    std::vector<scene3d::voxel::VoxelFaceVertex> zf, yf, xf;
    {
        // Cells with a value start with all faces flagged and empty ones with none;
        // ExtractBoundaryFaces works on these flags. The enclosing block frees them before the
        // skin arrays grow.
        scene3d::voxel::VoxelFaceFlags flags(cells, 0);
        for (std::size_t i = 0; i < cells; ++i)
            flags[i] = vm.Values[i] != scene3d::voxel::kVoxelNull ? scene3d::voxel::kFaceAll : 0;
        Gm3dQuietProgress quiet;
        if (!vm.ExtractBoundaryFaces(flags, false, zf, yf, xf))
            return false;
    }
    GeoModel3DSkin& skin = g.skin;
    // Face vertices count in cells from the voxel origin; scaling by the cell size and adding this
    // offset makes them relative to the anchor.
    const double ox = vm.x0 - anchor.x, oy = vm.y0 - anchor.y, oz = vm.z0 - anchor.z;
    for (const auto* list : {&zf, &yf, &xf}) {
        const std::size_t quads = list->size() / 4;
        skin.positions.reserve(skin.positions.size() + quads * 12);
        for (std::size_t q = 0; q < quads; ++q) {
            const scene3d::voxel::VoxelFaceVertex* v = list->data() + q * 4;
            double p[4][3];
            for (int c = 0; c < 4; ++c) {
                p[c][0] = ox + double(v[c].x) * vm.dx;
                p[c][1] = oy + double(v[c].y) * vm.dy;
                p[c][2] = oz + double(v[c].z) * vm.dz;
                Gm3dPush(skin.positions, p[c][0], p[c][1], p[c][2]);
            }
            // The normal follows the quad's winding; two-sided lighting
            // takes care of faces seen from behind.
            const double ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1], az = p[1][2] - p[0][2];
            const double bx = p[2][0] - p[0][0], by = p[2][1] - p[0][1], bz = p[2][2] - p[0][2];
            // Cross product of the edges from corner 0 to corners 1 and 2: for (0,0,0), (1,0,0),
            // (1,1,0) it is (0,0,1). A quad without area keeps a zero normal, as the length test
            // prevents a division by zero.
            double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len > 0) {
                nx /= len;
                ny /= len;
                nz /= len;
            }
            Gm3dPush(skin.normals, nx, ny, nz);
            // The first corner decides for the whole quad. With 4 legend entries t = 0.625 gives
            // 2.5 and so entry 2; t = 1 would give 4 and is limited to 3; a negative t takes entry
            // 0.
            std::size_t cls = 0;
            if (v[0].t >= 0)
                cls = std::min(classes - 1, static_cast<std::size_t>(double(v[0].t) * double(classes)));
            const std::uint32_t colour = result.legend[cls].colour;
            skin.colours.push_back(std::uint8_t(colour & 0xFF));
            skin.colours.push_back(std::uint8_t((colour >> 8) & 0xFF));
            skin.colours.push_back(std::uint8_t((colour >> 16) & 0xFF));
        }
    }
    return true;
}

// Two samples per cell, rounded up, between 2 and kGeoPlaneRasterMax: an extent of 1000 with cells
// of 30 asks for 67. The negated comparisons also send NaN to 2, and limiting before the
// conversion keeps a huge quotient from overflowing int.
int Gm3dSamples(double extent, double cell)
{
    if (!(extent > 0) || !(cell > 0))
        return 2;
    const double n = std::ceil(extent / cell * 2.0);
    return int(std::clamp(n, 2.0, double(kGeoPlaneRasterMax)));
}

// The plane's raster: the codes of the sample points (pixel centres) in the
// legend's colours, air transparent.
QImage Gm3dRaster(const GeoModelResult& result, const std::vector<Point3d>& points, int w, int h, double opacity)
{
    std::vector<std::uint8_t> codes(points.size(), 0);
    result.ClassifyPoints(points.data(), points.size(), codes.data());
    QImage image(w, h, QImage::Format_RGBA8888);
    // Opacity goes into the alpha of the coloured pixels: 0.5 gives 127.5, rounded to 128. A new
    // opacity thus needs a new raster, which is why PlaneKeyOf includes it.
    const int alpha = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
    for (int r = 0; r < h; ++r) {
        uchar* row = image.scanLine(r);
        for (int c = 0; c < w; ++c) {
            // The points have to be filled row by row, w entries each. Row 0 lies at texture
            // coordinate 0, the plane's edge of least y or z, so the image is upside down when
            // seen as a picture.
            const std::uint8_t code = codes[std::size_t(r) * std::size_t(w) + std::size_t(c)];
            uchar* px = row + c * 4;
            // Codes count from 1, so code 3 takes legend[2]; code 0 and codes beyond the legend
            // become transparent.
            if (code >= 1 && code <= result.legend.size()) {
                const std::uint32_t colour = result.legend[code - 1].colour;
                px[0] = uchar(colour & 0xFF);
                px[1] = uchar((colour >> 8) & 0xFF);
                px[2] = uchar((colour >> 16) & 0xFF);
                px[3] = uchar(alpha);
            } else {
                px[0] = px[1] = px[2] = px[3] = 0;
            }
        }
    }
    return image;
}

// Samples the result over one plane and appends its quads and raster; a plane without a usable
// elevation or trace is left out without an error. A plan is one horizontal quad across the box, a
// section one upright quad for each trace segment.
void Gm3dBuildPlane(const GeoModel3DSource& src, const GeoModel3DPlaneSource& wanted, const Point3d& anchor,
                    GeoModel3DGeometry& g)
{
    const GeoModelResult& result = *src.result;
    const Box3D& box = src.box;
    // Cell sizes come from the result's own box and set the raster density, while the plane spans
    // src.box. A zero cell count gives size 0, which Gm3dSamples turns into 2 samples.
    const double dx = result.nx > 0 ? (result.box.maxX - result.box.minX) / result.nx : 0;
    const double dy = result.ny > 0 ? (result.box.maxY - result.box.minY) / result.ny : 0;
    const double dz = result.nz > 0 ? (result.box.maxZ - result.box.minZ) / result.nz : 0;
    GeoModel3DPlane plane;
    std::vector<Point3d> points;
    if (wanted.plan) {
        if (!std::isfinite(wanted.elevation))
            return;
        const int w = Gm3dSamples(box.maxX - box.minX, dx);
        const int h = Gm3dSamples(box.maxY - box.minY, dy);
        points.reserve(std::size_t(w) * std::size_t(h));
        // Samples lie at pixel centres: 4 columns over a width of 100 fall at 12.5, 37.5, 62.5 and
        // 87.5.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                points.push_back({box.minX + (c + 0.5) * (box.maxX - box.minX) / w,
                                  box.minY + (r + 0.5) * (box.maxY - box.minY) / h, wanted.elevation});
        plane.raster = Gm3dRaster(result, points, w, h, src.flags.planeOpacity);
        const double z = wanted.elevation - anchor.z;
        const double x0 = box.minX - anchor.x, x1 = box.maxX - anchor.x;
        const double y0 = box.minY - anchor.y, y1 = box.maxY - anchor.y;
        Gm3dPush(plane.positions, x0, y0, z);
        Gm3dPush(plane.positions, x1, y0, z);
        Gm3dPush(plane.positions, x1, y1, z);
        Gm3dPush(plane.positions, x0, y1, z);
        plane.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    } else {
        const std::size_t n = wanted.trace.size();
        if (n < 2)
            return;
        // Distance along the trace at each point: (0,0), (3,4), (3,10) gives 0, 5, 11.
        std::vector<double> chain(n, 0.0);
        for (std::size_t i = 1; i < n; ++i)
            chain[i] = chain[i - 1] + std::hypot(wanted.trace[i].x() - wanted.trace[i - 1].x(),
                                                 wanted.trace[i].y() - wanted.trace[i - 1].y());
        const double total = chain.back();
        // The total is a divisor below, so a trace whose points all coincide gives no plane.
        if (!(total > 0) || !std::isfinite(total))
            return;
        // The trace may run in any direction, so the finer horizontal cell size sets the density.
        const int w = Gm3dSamples(total, std::min(dx, dy));
        const int h = Gm3dSamples(box.maxZ - box.minZ, dz);
        points.reserve(std::size_t(w) * std::size_t(h));
        std::vector<Point3d> column(static_cast<std::size_t>(w));
        std::size_t seg = 1;
        for (int c = 0; c < w; ++c) {
            const double at = (c + 0.5) * total / w;
            // The distance grows with c, so seg moves forward and is not searched afresh. For the
            // trace above with w = 11, column 6 is at 6.5: seg becomes 2, t = 1.5 / 6 = 0.25 and
            // the point is (3, 5.5). The bound on seg keeps it within the last segment.
            while (seg + 1 < n && chain[seg] < at)
                ++seg;
            const double len = chain[seg] - chain[seg - 1];
            const double t = len > 0 ? (at - chain[seg - 1]) / len : 0.0;
            const QPointF& a = wanted.trace[seg - 1];
            const QPointF& b = wanted.trace[seg];
            column[std::size_t(c)] = {a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()), 0};
        }
        for (int r = 0; r < h; ++r) {
            const double z = box.minZ + (r + 0.5) * (box.maxZ - box.minZ) / h;
            for (int c = 0; c < w; ++c)
                points.push_back({column[std::size_t(c)].x, column[std::size_t(c)].y, z});
        }
        plane.raster = Gm3dRaster(result, points, w, h, src.flags.planeOpacity);
        const double z0 = box.minZ - anchor.z, z1 = box.maxZ - anchor.z;
        for (std::size_t i = 1; i < n; ++i) {
            const double ax = wanted.trace[i - 1].x() - anchor.x, ay = wanted.trace[i - 1].y() - anchor.y;
            const double bx = wanted.trace[i].x() - anchor.x, by = wanted.trace[i].y() - anchor.y;
            // Texture coordinates follow the length along the trace, as the columns do, so one
            // raster runs on across the quads; the first segment above ends at 5 / 11.
            const float s0 = float(chain[i - 1] / total), s1 = float(chain[i] / total);
            Gm3dPush(plane.positions, ax, ay, z0);
            Gm3dPush(plane.positions, bx, by, z0);
            Gm3dPush(plane.positions, bx, by, z1);
            Gm3dPush(plane.positions, ax, ay, z1);
            plane.texCoords.insert(plane.texCoords.end(), {s0, 0, s1, 0, s1, 1, s0, 1});
        }
    }
    g.planes.push_back(std::move(plane));
}

// The lowest byte is red, the next green, then blue: 0x0080FF gives 1, about 0.5, and 0.
void Gm3dColour(std::uint32_t colour, float alpha)
{
    glColor4f(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
              float((colour >> 16) & 0xFF) / 255.0f, alpha);
}

} // namespace

// Collects the input of one drawing. result points into the model and is not copied, so the source
// must not outlive the model or be kept across a compute; the generation stands for it when cache
// keys are compared.
GeoModel3DSource MakeGeoModel3DSource(const strata::ZrGeoModelBase& model)
{
    GeoModel3DSource src;
    src.box = model.Get3DBox();
    src.result = &model.Result();
    src.generation = model.Generation();
    const strata::GM3DDisplayParam& d = *model.GetDisplayParam();
    src.flags.interfaces = d.showInterfaces;
    // A block deleted from the tree stays off until the next compute, even
    // when the display settings ask for it.
    src.flags.block = d.showBlock && model.Is3DLayerListed(strata::kTreeBlock);
    // The names are copied in the container's order, which has to be ascending for the
    // binary_search in Gm3dBuildInterfaces.
    src.flags.hiddenInterfaces.assign(model.HiddenInterfaces().begin(), model.HiddenInterfaces().end());
    src.flags.planes = d.showPlanes;
    src.flags.planeOpacity = d.planeOpacity;
    if (d.showPlanes) {
        for (int i = 0; i < model.Get2DLayerCount(); ++i) {
            const strata::C2DGMLayer* layer = model.Get2DLayer(i);
            if (!layer)
                continue;
            GeoModel3DPlaneSource wanted;
            wanted.plan = layer->kind == strata::kLayerPlan;
            wanted.elevation = layer->elevation;
            if (!wanted.plan)
                wanted.trace = layer->trace;
            src.planes.push_back(std::move(wanted));
        }
    }
    return src;
}

// Computes the requested parts; the others stay empty. The anchor is set before the early return,
// so the cache gets one for an empty result too.
GeoModel3DGeometry BuildGeoModel3DGeometry(const GeoModel3DSource& source, GeoModel3DParts parts)
{
    GeoModel3DGeometry g;
    g.anchor = {source.box.minX, source.box.minY, source.box.minZ};
    if (!source.result || source.result->IsEmpty())
        return g;
    if (parts.opaque) {
        if (source.flags.interfaces)
            Gm3dBuildInterfaces(*source.result, source.flags.hiddenInterfaces, g.anchor, g);
        if (source.flags.block) {
            bool built = false;
            try {
                built = Gm3dBuildSkin(*source.result, g.anchor, g);
            } catch (const std::bad_alloc&) {
                built = false;
            }
            if (!built) {
                // Throws away quads added before a failure, which may have left the arrays with
                // unequal lengths. Clearing complete makes the cache try again.
                g.skin = GeoModel3DSkin();
                g.complete = false;
            }
        }
    }
    if (parts.planes && source.flags.planes && source.box.IsValid())
        for (const GeoModel3DPlaneSource& wanted : source.planes)
            Gm3dBuildPlane(source, wanted, g.anchor, g);
    return g;
}

GeoModel3DDrawCache::~GeoModel3DDrawCache() { Release(); }

namespace {

// Names of the share group are deleted in any of its contexts: the current
// one, else the shared offscreen one; without GL they are only forgotten.
template <class Delete>
void Gm3dDeleteNames(Delete&& del)
{
    // The optional keeps the context scope alive until del has run. Making a context current can
    // fail, hence the second test.
    std::optional<scene3d::Gl3DContextScope> scope;
    if (!QOpenGLContext::currentContext())
        scope.emplace(nullptr);
    if (QOpenGLContext::currentContext())
        del();
}

// Records positions, normals and colours into the list, which copies them, so g may go afterwards.
// Under GL lighting the colours count only while colour material is enabled; that is left to the
// caller.
void Gm3dCompileOpaque(const GeoModel3DGeometry& g, unsigned list)
{
    glNewList(list, GL_COMPILE);
    for (const GeoModel3DMesh& mesh : g.interfaces) {
        Gm3dColour(mesh.colour, 1.0f);
        glBegin(GL_TRIANGLES);
        for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
            glNormal3fv(&mesh.normals[i]);
            glVertex3fv(&mesh.positions[i]);
        }
        glEnd();
    }
    const GeoModel3DSkin& skin = g.skin;
    glBegin(GL_QUADS);
    for (std::size_t q = 0; q < skin.QuadCount(); ++q) {
        glColor4ub(skin.colours[q * 3], skin.colours[q * 3 + 1], skin.colours[q * 3 + 2], 255);
        glNormal3fv(&skin.normals[q * 3]);
        for (int c = 0; c < 4; ++c)
            glVertex3fv(&skin.positions[q * 12 + std::size_t(c) * 3]);
    }
    glEnd();
    glEndList();
}

void Gm3dUploadTextures(const GeoModel3DGeometry& g, std::vector<unsigned>& textures)
{
    textures.resize(g.planes.size(), 0);
    glGenTextures(GLsizei(textures.size()), textures.data());
    for (std::size_t p = 0; p < g.planes.size(); ++p) {
        const QImage& image = g.planes[p].raster;
        glBindTexture(GL_TEXTURE_2D, textures[p]);
        // Nearest sampling keeps the legend colours unmixed. The default minifying filter would
        // also need mipmaps, which are not uploaded.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.constBits());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The texture names are recorded in the list, so the textures must exist beforehand and live as
// long as it does; ReleasePlanes deletes both together.
void Gm3dCompilePlanes(const GeoModel3DGeometry& g, const std::vector<unsigned>& textures, unsigned list)
{
    glNewList(list, GL_COMPILE);
    for (std::size_t p = 0; p < g.planes.size(); ++p) {
        const GeoModel3DPlane& plane = g.planes[p];
        glBindTexture(GL_TEXTURE_2D, textures[p]);
        glBegin(GL_QUADS);
        for (std::size_t v = 0; v * 3 + 2 < plane.positions.size(); ++v) {
            glTexCoord2fv(&plane.texCoords[v * 2]);
            glVertex3fv(&plane.positions[v * 3]);
        }
        glEnd();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glEndList();
}

} // namespace

void GeoModel3DDrawCache::Release()
{
    ReleaseOpaque();
    ReleasePlanes();
}

void GeoModel3DDrawCache::ReleaseOpaque()
{
    // Cleared before the early return, since an empty part can be valid with list 0 too.
    m_opaqueValid = false;
    if (m_opaqueList == 0)
        return;
    Gm3dDeleteNames([this] { glDeleteLists(m_opaqueList, 1); });
    m_opaqueList = 0;
}

void GeoModel3DDrawCache::ReleasePlanes()
{
    m_planesValid = false;
    if (m_planeList == 0 && m_textures.empty())
        return;
    Gm3dDeleteNames([this] {
        if (m_planeList)
            glDeleteLists(m_planeList, 1);
        if (!m_textures.empty())
            glDeleteTextures(GLsizei(m_textures.size()), m_textures.data());
    });
    m_planeList = 0;
    m_textures.clear();
}

// Holds what decides whether the opaque list is still current. Colours are not in it: a changed
// legend or interface colour shows only once something here changes too.
GeoModel3DDrawCache::OpaqueKey GeoModel3DDrawCache::OpaqueKeyOf(const GeoModel3DSource& source)
{
    return {source.generation, source.flags.interfaces, source.flags.block, source.box,
            source.flags.hiddenInterfaces};
}

GeoModel3DDrawCache::PlaneKey GeoModel3DDrawCache::PlaneKeyOf(const GeoModel3DSource& source)
{
    return {source.generation, source.flags.planes, source.planes, source.flags.planeOpacity, source.box};
}

// Redraws from the cache, first rebuilding the parts whose key changed or that are marked invalid.
// Needs a current context and does nothing without one.
void DrawGeoModel3D(const GeoModel3DSource& source, const strata::Point3d& origin, GeoModel3DDrawCache& cache)
{
    if (!QOpenGLContext::currentContext())
        return;
    GeoModel3DDrawCache::OpaqueKey opaqueKey = GeoModel3DDrawCache::OpaqueKeyOf(source);
    GeoModel3DDrawCache::PlaneKey planeKey = GeoModel3DDrawCache::PlaneKeyOf(source);
    GeoModel3DParts parts;
    parts.opaque = !cache.m_opaqueValid || !(cache.m_opaqueKey == opaqueKey);
    parts.planes = !cache.m_planesValid || !(cache.m_planeKey == planeKey);
    if (parts.opaque || parts.planes) {
        // Built before the old lists are released, so an exception here leaves them in place.
        const GeoModel3DGeometry g = BuildGeoModel3DGeometry(source, parts);
        // Both keys contain the box, so when the anchor moves both parts are rebuilt, and a part
        // kept from earlier shares this anchor.
        cache.m_anchor = g.anchor;
        if (parts.opaque) {
            cache.ReleaseOpaque();
            // With nothing to show the list stays 0 but the key is still stored, so an empty model
            // is not rebuilt in each frame.
            if (!g.interfaces.empty() || g.skin.QuadCount() > 0) {
                cache.m_opaqueList = glGenLists(1);
                Gm3dCompileOpaque(g, cache.m_opaqueList);
            }
            cache.m_opaqueKey = std::move(opaqueKey);
            // A part that could not be built is drawn without it and built
            // again next frame.
            cache.m_opaqueValid = g.complete;
            ++cache.m_opaqueUploads;
        }
        if (parts.planes) {
            cache.ReleasePlanes();
            if (!g.planes.empty()) {
                Gm3dUploadTextures(g, cache.m_textures);
                cache.m_planeList = glGenLists(1);
                Gm3dCompilePlanes(g, cache.m_textures, cache.m_planeList);
            }
            cache.m_planeKey = std::move(planeKey);
            // Planes left out for an unusable trace or elevation do not prevent this: the same
            // input would give the same outcome.
            cache.m_planesValid = true;
            ++cache.m_planeUploads;
        }
        ++cache.m_uploads;
    }
    glPushMatrix();
    // The difference is taken in double before it reaches GL: anchor 500100 and origin 500000 give
    // a shift of 100.
    glTranslated(cache.m_anchor.x - origin.x, cache.m_anchor.y - origin.y, cache.m_anchor.z - origin.z);
    if (cache.m_opaqueList)
        glCallList(cache.m_opaqueList);
    if (cache.m_planeList) {
        // Translucent, unlit, after everything opaque; they do not hide
        // each other.
        GLboolean lighting = glIsEnabled(GL_LIGHTING);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Only depth writing stops. Where the caller has the depth test enabled, opaque parts in
        // front still hide the planes.
        glDepthMask(GL_FALSE);
        glColor4f(1, 1, 1, 1);
        glCallList(cache.m_planeList);
        // Back on before leaving: with the mask off, a later glClear would leave the depth buffer
        // unchanged.
        glDepthMask(GL_TRUE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (lighting)
            glEnable(GL_LIGHTING);
    }
    glPopMatrix();
}

void DrawGeoModel3D(const strata::ZrGeoModelBase& model, const strata::Point3d& origin, GeoModel3DDrawCache& cache)
{
    DrawGeoModel3D(MakeGeoModel3DSource(model), origin, cache);
}

} // namespace zr::geomodel
