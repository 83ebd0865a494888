#include "database/marking/ZrMarkingCommands.h"

#include <QDialog>

#include "database/CDlgGridView.h"
#include "database/marking/CDlgApplyMask.h"
#include "database/marking/CDlgPointMarking.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

int RunPointMarking(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return QDialog::Rejected;
    CDlgPointMarking dlg(db, &view);
    const int result = ZrModalDialog::Run(dlg);
    view.RefreshLineView(db->GetIndex(), true);
    return result;
}

int RunApplyMask(CDlgGridView& view)
{
    if (!view.GetDataBase())
        return QDialog::Rejected;
    CDlgApplyMask dlg(&view, &view);
    return ZrModalDialog::Run(dlg);
}

} // namespace zr
