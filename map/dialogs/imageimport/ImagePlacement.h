#pragma once
// A picture (PNG, JPEG, BMP, TIFF) placed on a map as a picture layer in
// page units, and the arithmetic behind it, kept apart from the windows so
// it can be checked on its own.
#include "map/model/Geometry.h"

#include <QString>

class CMainFrame;

namespace zr {
class CChildFrameMap;
}

namespace zr::mapimport {

// Where a picture of `width` x `height` pixels goes in the page rectangle
// `target`: from the rectangle's minimum corner, keeping the picture's pixel
// aspect ratio. A rectangle relatively taller than the picture keeps its
// height (the picture may then reach past its right edge); otherwise it keeps
// its width. A picture without pixels or a rectangle without area gives the
// rectangle unchanged.
model::D2DBox FitImageInRect(const model::D2DBox& target, int width, int height);

// The layer name of a picture: its file name, extension kept
// ("D:/img/scan.jpg" and "D:\img\scan.jpg" give "scan.jpg").
QString ImageLayerName(const QString& imagePath);

// Loads the picture at `imagePath` and adds it to the map of `target` (else
// of the first visible map window) as a picture layer named after the file,
// covering `rect` (page centimetres) or, when null, the page rectangle, as
// FitImageInRect places it. A layer of that name is replaced. The addition
// is recorded for undo and the map marked modified. False when there is no
// map, or when the picture cannot be loaded ("Failed to load %s!").
bool PlaceImageOnMap(CMainFrame& frame, const QString& imagePath, const model::D2DBox* rect,
                     CChildFrameMap* target = nullptr);

} // namespace zr::mapimport
