// Placeholder until the grid layer class is in this branch.
#include "ZrBasemap.h"
namespace zr::model {
void ZrBasemap::MoveGridProperty(CBaseGroup&, const QString&) {}
ZrGrid* ZrBasemap::FindFirstGrid() const { return nullptr; }
ZrGrid* ZrBasemap::FindVisibleGrid(CBaseGroup*) const { return nullptr; }
void ZrBasemap::DeleteGridPropertyFiles() {}
bool ZrBasemap::ReplaceGridPath(const QString&, const QString&) { return false; }
}
