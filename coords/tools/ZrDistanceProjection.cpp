/*
 * Registers a callback that lets the statistics tools ask for a projected system: it runs the
 * dialog modally and hands back the name and proj4 text only on acceptance, leaving the caller's
 * strings unchanged when it answers false.
 */
#include "coords/tools/ZrDistanceProjection.h"

#include <QDialog>

#include "coords/chooser/CDlgSetProjection.h"
#include "database/tools/statistics/ZrStatisticsSeams.h"
#include "libs/geodesy/CProjectionTable.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

void InstallDistanceProjectionChooser()
{
    zrstat::SetProjectedSystemChooser([](QString& name, QString& proj4) {
        // No initial system and no owner; projected systems only.
        CDlgSetProjection dlg(nullptr, nullptr);
        dlg.SetProjectedOnly(1);
        dlg.SetProjectionTable(CProjectionTable::instance());
        if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
            return false;
        name = dlg.m_strProjName;
        proj4 = dlg.m_strProjParam;
        return true;
    });
}

} // namespace zr
