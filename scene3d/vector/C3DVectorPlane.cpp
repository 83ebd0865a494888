/*
 * Builds a surface layer's drawable records from the polylines in Bodies: strips of quads between
 * neighbouring sections, or one outline per section when Interpolate is not 1. CreateSurfaces
 * fills the records, while loading, saving and drawing go to the base class with this layer's tag
 * and style. Sections must already be in order, since only list neighbours are joined.
 */
#include "scene3d/vector/C3DVectorPlane.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/vector/VectorBodyAlg.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zr::scene3d {

C3DVectorPlane::C3DVectorPlane() : C3DVectorBody(layer3d::kVectorPlane) {}

bool C3DVectorPlane::Serialize(CArchive& ar)
{
    return SerializeVector(ar, "3DVectorPlane", nullptr);
}

void C3DVectorPlane::Draw(const D3Point& origin)
{
    DrawVector(origin, true);
}

int C3DVectorPlane::CreateSurfaces()
{
    ComputeExtent();
    Outlines.clear();
    Triangles.clear();
    Quads.clear();
    if (Interpolate != 1) {
        for (const VectorBody& body : Bodies)
            for (const VectorBodySection& s : body.Sections)
                Outlines.push_back(VectorOutline{body.Color, s.Vertices});
    } else {
        const CVectorBodyAlg alg;
        std::vector<D3Point> pa, pb;
        // Testing k + 1 keeps the unsigned size of an empty body from wrapping; four sections give
        // three strips, one gives none.
        for (const VectorBody& body : Bodies)
            for (std::size_t k = 0; k + 1 < body.Sections.size(); ++k) {
                // JoinPolylines appends, so points left from the last pair would run into this
                // strip.
                pa.clear();
                pb.clear();
                // A pair that cannot be joined adds no quads.
                if (!alg.JoinPolylines(body.Sections[k].Vertices, body.Sections[k + 1].Vertices, pa, pb))
                    continue;
                const std::size_t n = std::min(pa.size(), pb.size());
                for (std::size_t j = 1; j < n; ++j) {
                    VectorQuad q;
                    q.Color = body.Color;
                    q.P[0] = pa[j - 1];
                    q.P[1] = pb[j - 1];
                    q.P[2] = pb[j];
                    q.P[3] = pa[j];
                    // Each normal is taken at its middle argument, from the next corner to the
                    // previous one, so the four agree in side.
                    q.N[0] = alg.CornerNormal(q.P[1], q.P[0], q.P[3]);
                    q.N[1] = alg.CornerNormal(q.P[2], q.P[1], q.P[0]);
                    q.N[2] = alg.CornerNormal(q.P[3], q.P[2], q.P[1]);
                    q.N[3] = alg.CornerNormal(q.P[0], q.P[3], q.P[2]);
                    Quads.push_back(q);
                }
            }
    }
    MakeLabels();
    GeometryChanged();
    Build();
    return 1;
}

} // namespace zr::scene3d
