/*
 * Loads a picture and puts it on a map as a layer measured in page units. PlaceImageOnMap settles
 * the map first, loads the picture, checks that the map survived the load, then builds the layer
 * with the box from FitImageInRect and the name from ImageLayerName. A failure before the final
 * step leaves the map without a new layer.
 */
#include "map/dialogs/imageimport/ImagePlacement.h"

#include "app/CMainFrame.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>

#include <cmath>
#include <memory>
#include <utility>

namespace zr::mapimport {

using mapdlg::Tr;

namespace {

// Page units, as the layer's coordinate kind.
constexpr int kImageCoordKindPage = 16;

} // namespace

model::D2DBox FitImageInRect(const model::D2DBox& target, int width, int height)
{
    const double w = target.xmax - target.xmin;
    const double h = target.ymax - target.ymin;
    // The comparisons are negated so that NaN is refused along with zero and negative sizes; the
    // divisions below need all four sizes to be positive.
    if (width <= 0 || height <= 0 || !(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
        return target;
    model::D2DBox placed = target;
    // A target 10 wide and 20 high with a 200 x 100 picture compares 2 > 0.5, so the height stays
    // and the width becomes 20 / 100 * 200 = 40. A target 20 wide and 10 high with a 100 x 100
    // picture keeps its width, and the height grows to 20.
    if (h / w > double(height) / double(width))
        placed.xmax = target.xmin + h / double(height) * double(width);
    else
        placed.ymax = target.ymin + w / double(width) * double(height);
    return placed;
}

QString ImageLayerName(const QString& imagePath)
{
    return CComUtil::GetFileName(imagePath);
}

bool PlaceImageOnMap(CMainFrame& frame, const QString& imagePath, const model::D2DBox* rect, CChildFrameMap* target)
{
    // Becomes null if the window is destroyed while the picture loads, which the check after the
    // load relies on.
    QPointer<CChildFrameMap> window = target ? target : CChildFrameMap::From(frame.FindMapFrame(1));
    CMapDoc* doc = window ? window->GetMapDoc() : nullptr;
    model::ZrBasemap* page = doc ? doc->GetBasemap() : nullptr;
    if (!page)
        return false;

    auto image = std::make_unique<CmImage>();
    // A picture placed on a map keeps no property file beside it.
    image->SetSaveProperty(0);
    if (imagePath.isEmpty() || !image->LoadImageA(imagePath) || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        ZrMessageBox::Show(Tr("Failed to load %1!", "加载 %1 失败！").arg(QDir::toNativeSeparators(imagePath)),
                           CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, &frame);
        return false;
    }
    // The load may have let events through: the map may have gone.
    if (!window || window->GetMapDoc() != doc || doc->GetBasemap() != page)
        return false;

    const model::D2DBox area = rect ? *rect : *page->GetPageRect();
    auto layer = std::make_unique<model::ZrGrid>();
    layer->SetGridPath(imagePath);
    layer->SetCoordKind(kImageCoordKindPage);
    // The size has to be read before the next line moves the picture into the layer and leaves the
    // local pointer empty.
    layer->SetDataExtent(FitImageInRect(area, image->GetWidth(), image->GetHeight()));
    layer->SetImage(std::move(image));
    return AddLayerToMap(*doc, ImageLayerName(imagePath), std::move(layer)) != nullptr;
}

} // namespace zr::mapimport
