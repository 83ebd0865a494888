/*
 * Builds two folded horizons beneath the sample terrain, stores them in an interface file, and
 * adds them to the 3-D scene with a colour bar for the terrain. WriteSampleInterfaces samples the
 * fold formula into triangles and writes Sample.zrface; AddSampleOverlays reads that file back, so
 * it has to run second. Both take the terrain as already loaded, since its extent, vertical
 * placement and colour classes are used as they stand.
 */
#include "tools/ZrSampleOverlay3D.h"

#include "libs/raster/ColorTemplate.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLegend.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/layers/C3DSurface.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr int kHorizonColumns = 80;
constexpr int kHorizonRows = 50;

struct Horizon {
    const char* name;
    std::uint32_t colour; // COLORREF
    double depth;         // below the terrain's lowest point
    double amplitude;
};

// An anticline whose axis runs north-east across the area, plunging
// gently to the east, with a small cross fold.
double FoldHeight(const Horizon& h, double u, double v)
{
    const double axis = (v - 0.5) - 0.4 * (u - 0.5);
    return -h.depth + h.amplitude * std::exp(-axis * axis / 0.06) - 40.0 * u +
           15.0 * std::sin(u * 2.0 * std::numbers::pi * 1.5);
}

scene3d::StrataInterface MakeHorizon(const Horizon& h, const scene3d::D3DBox& area, double floor)
{
    scene3d::StrataInterface face;
    face.name = QString::fromLatin1(h.name);
    face.colour = h.colour;
    const double width = area.maxX - area.minX;
    const double height = area.maxY - area.minY;
    const double du = 1.0 / kHorizonColumns;
    const double dv = 1.0 / kHorizonRows;
    const auto vertex = [&](double u, double v) {
        const double z = floor + FoldHeight(h, u, v);
        // The normal from the slope in metres.
        const double dzdx = (FoldHeight(h, u + 1e-4, v) - FoldHeight(h, u - 1e-4, v)) / (2e-4 * width);
        const double dzdy = (FoldHeight(h, u, v + 1e-4) - FoldHeight(h, u, v - 1e-4)) / (2e-4 * height);
        const double length = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0);
        return scene3d::StrataVertex{area.minX + u * width, area.minY + v * height, z,
                                     -dzdx / length,       -dzdy / length,        1.0 / length};
    };
    // Two triangles a cell with no shared vertices: 80 x 50 x 6 = 24000.
    face.vertices.reserve(size_t(kHorizonColumns) * kHorizonRows * 6);
    for (int r = 0; r < kHorizonRows; ++r)
        for (int c = 0; c < kHorizonColumns; ++c) {
            const double u = c * du, v = r * dv;
            // Both triangles run counterclockwise seen from above, which agrees with the upward
            // normals.
            for (const auto& [a, b] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}})
                face.vertices.push_back(vertex(u + a * du, v + b * dv));
        }
    return face;
}

} // namespace

bool WriteSampleInterfaces(const QString& folder, const scene3d::C3DSurface& terrain, QString& error)
{
    // Ochre over slate blue.
    const Horizon horizons[] = {{"Upper", MakeColorRef(217, 140, 58), 120.0, 70.0},
                                {"Lower", MakeColorRef(70, 110, 200), 320.0, 110.0}};
    std::vector<scene3d::StrataInterface> faces;
    for (const Horizon& h : horizons)
        faces.push_back(MakeHorizon(h, terrain.Extent, terrain.Extent.minZ));
    return scene3d::WriteFaceFile(folder + QStringLiteral("Sample.zrface"), faces, &error);
}

bool AddSampleOverlays(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                       QString& error)
{
    const QString path = folder + QStringLiteral("Sample.zrface");
    std::vector<scene3d::StrataInterface> faces;
    if (scene3d::ReadFaceInterfaces(path, faces) != scene3d::FaceFileRead::Ok) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    for (scene3d::StrataInterface& face : faces) {
        // The name has to be taken before the face is moved into its one-element list.
        const QString name = scene3d::StrataLayerName(QStringLiteral("Sample"), face.name);
        std::vector<scene3d::StrataInterface> one;
        one.push_back(std::move(face));
        std::unique_ptr<scene3d::C3DStrataSurface> layer = scene3d::MakeStrataLayer(name, std::move(one));
        layer->zBase = terrain.zBase;
        layer->zScale = terrain.zScale;
        scene.AddLayer(std::move(layer));
    }

    // About six labels along a bar some 240 pixels high.
    auto legend = std::make_unique<scene3d::C3DLegend>();
    legend->SetName(QStringLiteral("Legend_") + terrain.GetName());
    legend->SourceLayer = terrain.GetName();
    legend->Title = QStringLiteral("nT");
    legend->Colors.assign(terrain.TemplateColors.begin(), terrain.TemplateColors.end());
    legend->Values = terrain.Boundaries;
    // At least 1, so that a terrain without colours does not divide by zero below.
    const int n = std::max(int(legend->Colors.size()), 1);
    // With 32 colours each box is 7 pixels high and the bar 224. Beyond 120 colours the minimum of
    // 2 takes over and the bar outgrows 240.
    legend->Height = std::max(2.0, std::floor(240.0 / n));
    legend->Width = 20;
    legend->FontSize = 12;
    legend->Decimals = 0;
    // Integer division: 32 colours give 32 / 6 - 1 = 4, and fewer than 12 give 0.
    legend->AnnoteSpace = std::max(0, n / 6 - 1);
    legend->DrawBorder = 1;
    // Right of the relief, clear of the axis cursor in the lower left.
    legend->XLocation = 0.86;
    legend->YLocation = 0.35;
    scene.AddLayer(std::move(legend));
    return true;
}

} // namespace zr
