/*
 * Supplies the grid file filter in the user's language and fills a combo box with open grids.
 */
#include "map/dialogs/GridFileFilter.h"

#include "libs/raster/image/CComUtil.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "map/dialogs/MapDialogText.h"

namespace zr::mapdlg {

QString GridFileFilter()
{
    // Both texts hold the same patterns in the same order; edit them together.
    return Tr("Grid files (*.grd *.asc *.grid);;"
              "Zoral Binary Grid (*.grd);;"
              "Arc ASCII Grid (*.asc *.grd);;"
              "Encom Binary Grid (*.grd);;"
              "Sufer6 Text Grid (*.grd);;"
              "Sufer6 Binary Grid (*.grd);;"
              "Sufer7 Binary Grid (*.grd);;"
              "All files (*)",
              "网格文件 (*.grd *.asc *.grid);;"
              "Zoral二进制网格 (*.grd);;"
              "Arc ASCII网格 (*.asc *.grd);;"
              "Encom二进制网格 (*.grd);;"
              "Sufer6文本网格 (*.grd);;"
              "Sufer6二进制网格 (*.grd);;"
              "Sufer7二进制网格 (*.grd);;"
              "所有文件 (*)");
}

void ListOpenGrids(QComboBox& combo, const QStringList& paths, int current)
{
    // Qt selects the first item added to an empty combo, which would otherwise signal a choice
    // nobody made.
    const QSignalBlocker block(&combo);
    combo.clear();
    for (const QString& path : paths)
        combo.addItem(CComUtil::GetFileName(path));
    combo.setCurrentIndex(current);
}

} // namespace zr::mapdlg
