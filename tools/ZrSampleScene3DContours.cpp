/*
 * Traces the contour lines of a terrain grid and adds them to a 3-D scene as one layer. The grid
 * is read first for its height range, which sets the contour interval and a default label range. A
 * surface layer of the same file already in the scene then replaces that range and supplies the
 * vertical placement, so the surface has to be added before the contours.
 */
#include "tools/ZrSampleScene3DContours.h"

#include "map/items/GridMatrix.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DContour.h"
#include "scene3d/layers/C3DSurface.h"

#include <QFileInfo>

#include <cmath>
#include <memory>
#include <utility>

namespace zr {

bool AddSampleContours(scene3d::Zr3DBase& scene, const QString& demPath, QString& error)
{
    items::GridMatrix grid;
    if (!grid.LoadGridFile(demPath, 1)) {
        error = QStringLiteral("cannot read %1").arg(demPath);
        return false;
    }
    auto layer = std::make_unique<scene3d::C3DContour>();
    layer->SetName(QStringLiteral("Contour") + QFileInfo(demPath).fileName());
    // The dialog's suggestion, made whole so that labels show the levels.
    const double spacing = scene3d::SuggestContourSpacing(grid.ZMinimum(), grid.ZMaximum());
    // A suggestion of 12.3 becomes 13, while 0.4 is kept, as rounding it up to 1 would more than
    // double the spacing.
    layer->ContourInterval = spacing >= 1 ? std::ceil(spacing) : spacing;
    layer->LineWidth = 1.0;
    layer->LineColor = 0x202020;
    layer->IsLabel = 1;
    layer->LabelSize = 15.0;
    layer->RangeMin = grid.ZMinimum();
    layer->RangeMax = grid.ZMaximum();
    // On the surface of the same grid, placed as it is placed.
    for (int i = 0; i < scene.GetLayerCount(); ++i) {
        const auto* surface = dynamic_cast<const scene3d::C3DSurface*>(scene.GetLayer(i));
        if (surface && QFileInfo(surface->SurfaceGrid) == QFileInfo(demPath)) {
            layer->zShift = surface->zShift;
            layer->zBase = surface->zBase;
            layer->zScale = surface->zScale;
            layer->RangeMin = surface->RangeMin;
            layer->RangeMax = surface->RangeMax;
            break;
        }
    }
    // The negated test rejects a NaN interval as well as zero or a negative one.
    if (!(layer->ContourInterval > 0) || !layer->BuildFromGrids(demPath, demPath)) {
        error = QStringLiteral("cannot trace the contours of %1").arg(demPath);
        return false;
    }
    scene.AddLayer(std::move(layer));
    return true;
}

} // namespace zr
