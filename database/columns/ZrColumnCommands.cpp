/*
 * Runs the grid's column commands, each against the database and current line the view holds at
 * that moment. The edit, new, insert and array commands share one path: check the database, run a
 * modal dialog, apply the result if it was accepted, then refresh the view. A missing database or
 * a cancelled dialog ends a command silently, while a refused column is reported with the
 * database's last error. The column list is the exception, a modeless child of the view that
 * outlives the call.
 */
#include "database/columns/ZrColumnCommands.h"

#include <QPointer>

#include "database/CDlgGridView.h"
#include "database/columns/CDlgAddArray.h"
#include "database/columns/CDlgChannelEdit.h"
#include "database/columns/CDlgNewChannel.h"
#include "database/columns/CDlgShowChannel.h"
#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

void Refresh(CDlgGridView& view, ZrDataBase& db)
{
    view.RefreshLineView(db.GetIndex(), true);
}

void TellNotAdded(CDlgGridView& view, ZrDataBase& db)
{
    ZrMessageBox::Info(Lang("The column could not be added. %1", "无法添加数据列。%1").arg(db.GetLastError()),
                       QStringLiteral("Tip!"), &view);
}

} // namespace

void RunColumnEdit(CDlgGridView& view, int column)
{
    ZrDataBase* db = view.GetDataBase();
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line || column < 0 || column >= line->GetChannelCount())
        return;
    ZrChannel* ch = line->GetChannel(column);
    if (!ch || ch->GetChannelProtect() != 0)
        return;
    // The fields are read before the dialog exists, so a column that cannot be read opens no
    // dialog.
    CDlgChannelEdit::Fields fields;
    if (!CDlgChannelEdit::ReadColumn(*db, column, fields))
        return;
    CDlgChannelEdit dlg(db, &view);
    dlg.SetColumn(fields);
    if (ZrModalDialog::Run(dlg) == QDialog::Accepted)
        Refresh(view, *db);
}

void RunNewColumn(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return;
    CDlgNewChannel dlg(db, &view);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;
    // The remaining settings are addressed by the index AddChannel returns, so they can only
    // follow a successful add; a negative index means no column was made.
    const int index = db->AddChannel(dlg.Name(), dlg.DataType(), 1);
    if (index < 0) {
        TellNotAdded(view, *db);
        return;
    }
    db->SetChannelDecimals(index, dlg.Decimals());
    db->SetChannelUnit(index, dlg.Unit());
    db->SetChannelProtect(index, dlg.Protect() ? 1 : 0);
    db->SetChannelFormat(index, dlg.Format());
    Refresh(view, *db);
}

// Steps left while the column and its left neighbour carry the same non-blank array label,
// ignoring case. With labels "", "A", "a", "A", a request for 3 goes to 2 and then 1, where the
// neighbour's label is blank. A request equal to the column count skips the loop and appends; a
// negative one becomes 0.
int InsertionPosition(ZrDataBase& db, int column)
{
    const int count = db.GetChannelCount();
    int pos = std::clamp(column, 0, count);
    auto label = [&db](int index) {
        ChannelHead head;
        return db.GetChannelHead(index, head) ? head.arrayLabel : QString();
    };
    while (pos > 0 && pos < count) {
        const QString here = label(pos);
        if (here.trimmed().isEmpty() || !SameName(here, label(pos - 1)))
            break;
        --pos;
    }
    return pos;
}

void RunInsertColumn(CDlgGridView& view, int column)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return;
    CDlgNewChannel dlg(db, &view);
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;
    CreateChannelInfo info;
    info.name = dlg.Name();
    info.dataStyle = dlg.DataType();
    info.protect = dlg.Protect() ? 1 : 0;
    info.decimals = dlg.Decimals();
    info.format = dlg.Format();
    info.unit = dlg.Unit();
    // The position is worked out after the dialog closes, from the columns as they are then.
    if (!db->InsertChannel(info, InsertionPosition(*db, column))) {
        TellNotAdded(view, *db);
        return;
    }
    Refresh(view, *db);
}

void ShowColumnListPopup(CDlgGridView& view, const QRect& headerCell, int bottomY)
{
    (void)bottomY; // the list is as high as its rows, at most ten
    // findChildren returns a separate list, so deleting the pop-ups does not disturb the loop.
    for (CDlgShowChannel* open : view.findChildren<CDlgShowChannel*>(Qt::FindDirectChildrenOnly))
        delete open;
    if (!view.GetDataBase() || !view.GetDataBase()->GetCurLine())
        return;
    auto* popup = new CDlgShowChannel(&view, &view);
    // Nothing keeps the pointer after this call: the pop-up frees itself on closing, or goes with
    // the view, its parent.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->Place(headerCell.bottomLeft() + QPoint(0, 1), headerCell.width());
    popup->show();
}

void RunAddArrayUnit(CDlgGridView& view)
{
    ZrDataBase* db = view.GetDataBase();
    if (!db)
        return;
    CDlgAddArray dlg(db, &view);
    dlg.SetBusyKey(view.GetDocument());
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;
    dlg.Insert();
    Refresh(view, *db);
}

} // namespace zr
