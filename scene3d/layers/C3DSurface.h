#pragma once
// A grid shown as a lit, shaded relief: the elevation grid's nodes become
// the vertices, coloured either by a second grid classified through a
// colour template (a one-row colour texture, grey for nodes outside every
// class) or by a picture stretched over the grid's area.
//
// Two halves. LoadGrids reads the files into the node arrays the map file
// stores; Build turns those arrays into the geometry arrays (no GL needed,
// kept for tests and later picking) and, when a context can be made
// current, uploads them. Every geometry build bumps a generation; Draw
// uploads again when what it holds is older, so a layer built without GL
// (a save, the sample tool, a document opened before its view) draws as
// soon as a view exists.
//
// Vertices are floats relative to the layer's anchor, the minimum corner of
// its extent, computed in double; Draw places the anchor with glTranslated
// in double, so a surface at UTM northings keeps millimetre positions.
#include "libs/raster/ColorTemplate.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/layers/SurfaceGeometry.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::items {
class GridMatrix;
}

namespace zr::scene3d {

class C3DSurface : public C3DLayer {
public:
    C3DSurface();
    // Deletes the texture and buffers inside a context scope of the scene.
    ~C3DSurface() override;

    // "3DSurface_3.0.0" after the layer base; versions up to 2.0.0 go to
    // LoadOldVersion. Reading checks every count and that the arrays agree
    // with rows × columns and the boundaries with the colours before they
    // are kept: a record that breaks this is refused (C3DMapReadError).
    bool Serialize(CArchive& ar) override;
    // Geometry from the node arrays, then the upload when GL is at hand.
    // False only when GL was at hand and a GL name could not be made.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    // The layouts of versions up to 2.0.0 (reading only): the paths and
    // placement they hold, then the grids read again when all files exist
    // (a message names the first missing one). True in every case.
    bool LoadOldVersion(CArchive& ar, int version);

    // Reads the elevation grid, the colour grid (or the picture) and the
    // template from the paths in the fields, fills the node arrays, sets
    // Extent and builds. The arrays change only on success: a grid that
    // cannot be read ends the progress display and returns false with the
    // layer as it was.
    bool LoadGrids();

    // Takes over what another surface was built from and into: its inputs,
    // node arrays, extent, vertical placement and clipping, and its geometry
    // (as a new generation, uploaded at once when GL is at hand). Name,
    // visibility, opacity and order stay this layer's. The way an edited
    // layer changes only once its new build succeeded.
    void ReplaceContents(C3DSurface&& built);

    // The unit normal of a node, from the stored elevations.
    D3Point GetNodeNormal(int row, int column) const;

    // The geometry of the last Build and its generation (0: never built).
    const SurfaceGeometry& Geometry() const { return m_geometry; }
    std::uint64_t GeometryGeneration() const { return m_generation; }
    // The generation of the arrays held by GL (0: nothing uploaded).
    std::uint64_t UploadedGeneration() const { return m_uploaded; }
    // Where the vertices are relative to: the minimum corner of Extent.
    D3Point Anchor() const { return {Extent.minX, Extent.minY, Extent.minZ}; }
    // The RGB bytes of the colour strip: grey, then the template's colours.
    std::vector<std::uint8_t> ColourStrip() const;

    // The colour of the lit surface is (g, g, g, Opacity) with
    // g = light × 0.5 + 0.3, light being the drawing view's intensity.
    static float SurfaceGrey(float light) { return light * 0.5f + 0.3f; }

    // Inputs, as the surface dialog stores them.
    QString SurfaceGrid;
    std::int32_t RadioGrid = 1; // 1 colour grid and template, 0 picture
    QString ColorGrid;
    QString ColorTblName;
    std::int32_t RenderMethod = 0; // 0 histogram equalisation, 1 linear
    QString ColorImage;

    // Node arrays, row 0 the southernmost; nodes without a value hold kSurfaceNull.
    std::int32_t Rows = 0;
    std::int32_t Columns = 0;
    double XOrigin = 0, YOrigin = 0, CellWidth = 0, CellHeight = 0;
    SurfaceArray<double> Elevations;
    SurfaceArray<double> ColorValues;
    std::vector<zr::ColorRef> TemplateColors;
    std::vector<double> Boundaries; // TemplateColors + 1, ascending
    std::int32_t ImageWidth = 0, ImageHeight = 0;
    std::vector<std::uint8_t> ImagePixels; // RGBA rows, top row first

private:
    // Makes the texture and buffers from the geometry; needs a current context.
    bool Upload();
    // Takes freshly built geometry as a new generation, uploaded at once
    // when GL is at hand.
    void AdoptGeometry(SurfaceGeometry&& geometry);
    void ReleaseGl();
    SurfaceNodes Nodes() const;

    SurfaceGeometry m_geometry;
    std::uint64_t m_generation = 0;
    std::uint64_t m_uploaded = 0;
    unsigned m_texture = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    qsizetype m_indexCount = 0;
};

// What a surface of a grid is given unless the user says otherwise: the
// base at the smallest value, a vertical scale that makes the relief a
// quarter of the shorter side, and the clip range the value range, widened
// to whole numbers when it spans 50 or more.
struct SurfacePlacement {
    double base = 0;
    double scale = 1;
    double clipMinimum = 0;
    double clipMaximum = 0;
};
SurfacePlacement SuggestSurfacePlacement(const zr::items::GridMatrix& grid);

// The layer factory's entry for code 0.
void RegisterSurfaceLayer();

} // namespace zr::scene3d
