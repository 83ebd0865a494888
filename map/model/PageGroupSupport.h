#pragma once
// Steps that plan and section pages share: drawing one group of a page
// drawing, and the property files of grid layers.
#include <QString>

class QPainter;

namespace zr::model {

class CBaseGroup;
class MapDrawContext;

// Draws one group of a page drawing: a big vector layer of a background
// drawing in bands of rows on several threads (its lines and areas; its
// points and texts after them on the whole image, as one pass draws them
// last), everything else in one pass through DrawClipped. False asks the page
// to stop.
bool DrawPageGroup(CBaseGroup& group, QPainter* painter, MapDrawContext* ctx);

// Where a grid layer of the map in mapFilePath keeps its properties: the
// image-assist folder ("imgasst/" of the working folder without a project),
// the map name without extension, "_", the layer's key and ".pro".
QString GridPropertyFilePath(const QString& mapFilePath, const QString& layerKey);

// A grid layer's property file moves to newPath (the old file is deleted, the
// properties written there). Nothing for a group without a grid image.
void MoveGridPropertyFile(CBaseGroup& group, const QString& newPath);

} // namespace zr::model
