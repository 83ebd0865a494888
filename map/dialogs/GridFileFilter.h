#pragma once
// The file-dialog filter of every grid kind the grid reader knows. The
// reader tells the kinds apart by their first bytes, not by the name, so the
// first entry lists the usual extensions of all of them and the last lets
// any file be chosen.
#include <QString>
#include <QStringList>

class QComboBox;

namespace zr::mapdlg {

QString GridFileFilter();

// Lists the open grids' file names in a grid combo without signalling, the
// entry `current` chosen (-1: none).
void ListOpenGrids(QComboBox& combo, const QStringList& paths, int current);

} // namespace zr::mapdlg
