#include "database/tools/lines/split/ZrLineSplitTools.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunSplitByReferenceColumn(CDlgGridView&)
{
    return QDialog::Rejected;
}

int RunSplitByFiducialPoint(CDlgGridView&)
{
    return QDialog::Rejected;
}

int RunSplitByDistance(CDlgGridView&)
{
    return QDialog::Rejected;
}

int RunSplitByPointSpacing(CDlgGridView&)
{
    return QDialog::Rejected;
}

int RunSplitByAzimuthDistance(CDlgGridView&)
{
    return QDialog::Rejected;
}

void InstallLineSplitTools()
{
    // The dialogs are hooked in as they are finished.
}

} // namespace zr
