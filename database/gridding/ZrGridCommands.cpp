#include "database/gridding/ZrGridCommands.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "database/gridding/CDlgGridMath.h"
#include "database/gridding/CDlgGriding.h"
#include "database/gridding/CDlgGridingOptions.h"
#include "libs/linedb/ProcessTools.h"

namespace zr {

void InstallGriddingTools()
{
    griddlg::InstallGridingOptionsEditor();
    SetDatabaseTool(kCmdDrawGrid, [](ZrDatabaseToolContext& c) {
        QString path = ProcessTools::m_strProjectDir;
        const int result = GridingDlgEx(&c.db, path);
        // The new grid is not opened as a grid map here: the frame offers no
        // call yet that opens a grid window and lists it in the project. The
        // file is written; opening it stays with the user until that exists.
        return result != 0 && result != -1;
    });
    SetFrameTool(kCmdGridMath, [](ZrFrameToolContext& c) {
        QString path;
        GridMathDlg(c.grids, path);
        // As above: the result is written, not yet opened as a grid window.
    });
}

} // namespace zr
