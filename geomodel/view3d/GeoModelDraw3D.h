#pragma once
// The model in 3-D: the computed interfaces (lit, with their normals), the
// lithology block's skin when it is shown (the outer faces of the coded
// cells, coloured by the legend) and the plans and sections as translucent
// quads carrying the lithology of their plane.
//
// The geometry is computed apart from GL (BuildGeoModel3DGeometry: tests
// read it) as floats relative to an anchor, the box minimum, so survey
// coordinates never pass through a float. It is uploaded into display lists
// of the program's share group and redrawn from them; the opaque part
// (interfaces and block) is uploaded again only when the model, its box or
// what of it is shown changes, the planes only when the model, its box, the
// plans and sections or their opacity change.
#include "libs/strata/GeoModelTypes.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <vector>

namespace zr::strata {
class GeoModelResult;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

// A plan (horizontal at an elevation over the box) or a section (vertical
// along a trace of plan points, bottom to top of the box).
struct GeoModel3DPlaneSource {
    bool plan = true;
    double elevation = 0;
    std::vector<QPointF> trace;
    bool operator==(const GeoModel3DPlaneSource&) const = default;
};

struct GeoModel3DDrawFlags {
    bool interfaces = true;
    bool block = false;
    bool planes = true;
    double planeOpacity = 0.6;
    // Interfaces left out by name (sorted), as the model tree hides them.
    std::vector<QString> hiddenInterfaces;
    bool operator==(const GeoModel3DDrawFlags&) const = default;
};

// What is drawn: the model's box, its result (may be null or empty: then
// nothing), the generation the caches key on, the flags and the planes.
struct GeoModel3DSource {
    strata::Box3D box;
    const strata::GeoModelResult* result = nullptr;
    unsigned long long generation = 0;
    GeoModel3DDrawFlags flags;
    std::vector<GeoModel3DPlaneSource> planes;
};
GeoModel3DSource MakeGeoModel3DSource(const strata::ZrGeoModelBase& model);

// Triangles: three vertices (x, y, z relative to the anchor) each.
struct GeoModel3DMesh {
    std::uint32_t colour = 0; // COLORREF
    std::vector<float> positions;
    std::vector<float> normals;
};
// Quads: four vertices each; one RGB colour per quad.
struct GeoModel3DSkin {
    std::vector<float> positions;
    std::vector<float> normals; // one per quad
    std::vector<std::uint8_t> colours; // one RGB per quad
    std::size_t QuadCount() const { return positions.size() / 12; }
};
// Quads with texture coordinates into the plane's raster (RGBA, row 0 at
// the bottom, transparent where the plane is above the topography).
struct GeoModel3DPlane {
    std::vector<float> positions;
    std::vector<float> texCoords;
    QImage raster;
};
struct GeoModel3DGeometry {
    strata::Point3d anchor;
    std::vector<GeoModel3DMesh> interfaces;
    GeoModel3DSkin skin;
    std::vector<GeoModel3DPlane> planes;
    // False when a part asked for could not be built (the block's skin
    // beyond the memory at hand): it is missing here, and a cache holding
    // this geometry builds it again on the next frame.
    bool complete = true;
};
// Which parts to build: the opaque one (interfaces, block) and the planes.
struct GeoModel3DParts {
    bool opaque = true;
    bool planes = true;
};

// Largest side of a plane's raster, in samples.
inline constexpr int kGeoPlaneRasterMax = 512;

// Builds without the global progress display (it may run inside a paint).
GeoModel3DGeometry BuildGeoModel3DGeometry(const GeoModel3DSource& source, GeoModel3DParts parts = {});

// The uploaded form of one model, owned by the view that draws it.
class GeoModel3DDrawCache {
public:
    GeoModel3DDrawCache() = default;
    ~GeoModel3DDrawCache();
    GeoModel3DDrawCache(const GeoModel3DDrawCache&) = delete;
    GeoModel3DDrawCache& operator=(const GeoModel3DDrawCache&) = delete;

    // Deletes the display lists and textures (a context of the share group
    // current, else the shared offscreen one is opened; without GL they are
    // only forgotten).
    void Release();
    // Frames that uploaded anything so far (tests: once per change, not per
    // frame), and the uploads of each part.
    int Uploads() const { return m_uploads; }
    int OpaqueUploads() const { return m_opaqueUploads; }
    int PlaneUploads() const { return m_planeUploads; }

private:
    friend void DrawGeoModel3D(const GeoModel3DSource&, const strata::Point3d&, GeoModel3DDrawCache&);
    // What each part was built from.
    struct OpaqueKey {
        unsigned long long generation = 0;
        bool interfaces = false;
        bool block = false;
        strata::Box3D box;
        std::vector<QString> hiddenInterfaces;
        bool operator==(const OpaqueKey&) const = default;
    };
    struct PlaneKey {
        unsigned long long generation = 0;
        bool shown = false;
        std::vector<GeoModel3DPlaneSource> planes;
        double opacity = 0;
        strata::Box3D box;
        bool operator==(const PlaneKey&) const = default;
    };
    static OpaqueKey OpaqueKeyOf(const GeoModel3DSource& source);
    static PlaneKey PlaneKeyOf(const GeoModel3DSource& source);
    void ReleaseOpaque();
    void ReleasePlanes();

    bool m_opaqueValid = false;
    bool m_planesValid = false;
    OpaqueKey m_opaqueKey;
    PlaneKey m_planeKey;
    strata::Point3d m_anchor;
    unsigned m_opaqueList = 0;
    unsigned m_planeList = 0;
    std::vector<unsigned> m_textures;
    int m_uploads = 0;
    int m_opaqueUploads = 0;
    int m_planeUploads = 0;
};

// Draws with the current GL state and matrices, relative to `origin` (the
// scene's origin, the box minimum): uploads first when the cache is stale.
// A context must be current.
void DrawGeoModel3D(const GeoModel3DSource& source, const strata::Point3d& origin, GeoModel3DDrawCache& cache);
void DrawGeoModel3D(const strata::ZrGeoModelBase& model, const strata::Point3d& origin, GeoModel3DDrawCache& cache);

} // namespace zr::geomodel
