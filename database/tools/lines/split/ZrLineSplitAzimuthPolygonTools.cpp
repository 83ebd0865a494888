/*
 * Launches the azimuth and polygon split dialogs modally on a view's database and registers both
 * launchers under their command ids, so that a command reaches its dialog through the registered
 * handler.
 */
#include "database/tools/lines/split/ZrLineSplitAzimuthPolygonTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/lines/split/CDlgSplitAzimuth.h"
#include "database/tools/lines/split/CDlgSplitPlyFile.h"
#include "database/tools/lines/split/ZrLineSplitTools.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunSplitByAzimuth(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgSplitAzimuth dlg(&view);
    return ZrModalDialog::Run(dlg);
}

int RunSplitByPolygon(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgSplitPlyFile dlg(&view);
    return ZrModalDialog::Run(dlg);
}

void InstallLineSplitAzimuthPolygonTools()
{
    // The handler gives true only for an accepted dialog; a cancelled one and a view without a
    // database both come back as false.
    SetDatabaseTool(kCmdSplitByAzimuth,
                    [](ZrDatabaseToolContext& c) { return RunSplitByAzimuth(c.view) == QDialog::Accepted; });
    SetDatabaseTool(kCmdSplitByPolygon,
                    [](ZrDatabaseToolContext& c) { return RunSplitByPolygon(c.view) == QDialog::Accepted; });
}

} // namespace zr
