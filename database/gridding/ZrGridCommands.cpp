/*
 * Installs the gridding options editor and ties two menu commands to their dialogs: each handler
 * runs its dialog and, if that reports a result, has the frame reopen the grid at the path the
 * dialog filled in.
 */
#include "database/gridding/ZrGridCommands.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/gridding/CDlgGridMath.h"
#include "database/gridding/CDlgGriding.h"
#include "database/gridding/CDlgGridingOptions.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"

namespace zr {

void InstallGriddingTools()
{
    griddlg::InstallGridingOptionsEditor();
    SetDatabaseTool(kCmdDrawGrid, [](ZrDatabaseToolContext& c) {
        QString path = ProcessTools::m_strProjectDir;
        const int result = GridingDlgEx(&c.db, path);
        // Results 0 and -1 both leave the frame as it was: no path is handed on.
        if (result == 0 || result == -1)
            return false;
        c.frame.ReopenWrittenGrid(path, c.db.GetProjName(), c.db.GetProjParam());
        return true;
    });
    SetFrameTool(kCmdGridMath, [](ZrFrameToolContext& c) {
        QString path;
        const bool project = !c.frame.ProjectDir().isEmpty();
        const int result = GridMathDlg(c.grids, path, project ? c.frame.GetMapSettingsIniPath() : QString(),
                                       c.frame.ProjectDir());
        if (result != 0 && result != -1)
            c.frame.ReopenWrittenGrid(path);
    });
}

} // namespace zr
