#pragma once
// A georeferenced picture draped in the 3-D map (layer code 11): the control
// points inside the picture, completed with its corners, are triangulated by
// their pixel positions (2-D Delaunay) and drawn at their map positions with
// the picture as texture.
//
// The layer keeps the vertices (texture coordinates and world positions in
// double), the triangles and the pixels: a saved map shows the picture
// without its files. The GL objects (texture and display list of floats
// relative to the layer's anchor, the minimum corner of its extent) are made
// from those arrays and made again only when they change, never per frame.
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/layers/ZrGCP.h"

#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

namespace zr::scene3d {

// One vertex: u = pixel column / width, v = pixel row / height, and X, Y, Z.
struct ImageVertex {
    double u = 0, v = 0, x = 0, y = 0, z = 0;
    bool operator==(const ImageVertex&) const = default;
};

// The triangles over a list of control points, apart from GL.
struct DrapedImageMesh {
    std::vector<ImageVertex> vertices; // the points inside the rectangle, in list order
    std::vector<std::int32_t> indices; // three per triangle, into `vertices`
    D3DBox extent;                     // of the vertices; inverted (+-3.4e38) without any
    // Distinct pixel positions the triangulation took (points on one pixel
    // count once, the first in list order standing for them).
    int triangulatedPoints = 0;
};

// Keeps, in list order, the points whose column and row lie within `rect`
// (edges included), makes their texture coordinates from the picture size
// and triangulates them by pixel position: no triangle with fewer than three
// distinct positions or all on one line. Triangles keep the triangulation's
// vertex order.
DrapedImageMesh TriangulateControlPoints(const std::vector<GCPParam>& points, const GcpPixelRect& rect, int width,
                                         int height);

class C3DLoadImage : public C3DLayer {
public:
    C3DLoadImage();
    // Deletes the texture and display list inside a context scope.
    ~C3DLoadImage() override;

    // Reads the registration file and the picture, completes the points
    // with the picture's corners and triangulates them; then Build. 1 when
    // built, 0 when a file cannot be read or the points cannot be completed
    // (fewer than three not on one line): the layer is unchanged then and
    // LastError() names the file.
    int BuildFromGCP();
    // The part of BuildFromGCP after reading: takes the picture (width x
    // height x 4 bytes, else false and nothing changes), triangulates the
    // points inside `rect` and builds.
    bool BuildFromPoints(const std::vector<GCPParam>& points, const GcpPixelRect& rect, int width, int height,
                         std::vector<std::uint8_t> pixels);
    // Why the last BuildFromGCP failed, in the user's language (empty after success).
    QString LastError() const { return m_error; }

    // "3DLoadImage_1.1.0" after the layer base. A newer version returns
    // false unread. 1.0.0 stores as many indices as vertices and no pixels:
    // it is rebuilt from the files when they can be read. Counts are checked
    // against the bytes left, the pixel count against width x height x 4 and
    // every index against the vertex count: a damaged record is refused
    // (C3DMapReadError naming the layer).
    bool Serialize(CArchive& ar) override;
    // Makes the texture and the display list (in the scene's context, else
    // at the first draw). False when the list cannot be made.
    bool Build() override;
    void Draw(const D3Point& origin) override;
    D3DBox GetExtent() const override { return MappedExtent(); }

    D3Point Anchor() const { return {Extent.minX, Extent.minY, Extent.minZ}; }
    // The vertex positions relative to Anchor(), three floats per index, as
    // the display list draws them.
    std::vector<float> TriangleVertices() const;
    // The GL names (0 when none); tests.
    unsigned TextureName() const { return m_texture; }
    unsigned DisplayList() const { return m_list; }
    int UploadCount() const { return m_uploads; }

    QString ImagePath; // absolute
    QString GcpPath;   // absolute; not stored
    std::vector<ImageVertex> Vertices;
    std::vector<std::int32_t> Indices;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::vector<std::uint8_t> Pixels; // blue, green, red, alpha; top row first

private:
    bool Upload();
    void ReleaseGl();
    void Adopt(DrapedImageMesh&& mesh, int width, int height, std::vector<std::uint8_t>&& pixels);

    QString m_error;
    std::uint64_t m_generation = 1; // bumped whenever the arrays change
    std::uint64_t m_uploaded = 0;
    unsigned m_texture = 0;
    unsigned m_list = 0;
    int m_uploads = 0;
};

// The layer factory's entry for code 11.
void RegisterLoadImageLayer();

} // namespace zr::scene3d
