/*
 * Builds the controls the column dialogs have in common. The format list stores each format's
 * position as item data, so reading a choice back does not depend on the shown text, and the
 * button row is wired to the dialog's own slots.
 */
#include "database/columns/ZrColumnUi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

void FillFormatCombo(QComboBox& combo, int position)
{
    combo.clear();
    const std::vector<DataFormat> formats = ProcessTools::m_zrDataFormat.GetAllFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        combo.addItem(formats[i].name, static_cast<int>(i));
    // findData gives -1 for an unknown position, which clears the selection; SelectedFormat then
    // answers with its fallback.
    combo.setCurrentIndex(combo.findData(position));
}

int SelectedFormat(const QComboBox& combo, int fallback)
{
    const int row = combo.currentIndex();
    if (row < 0)
        return fallback;
    // Item data that does not convert to a number also yields the fallback, not position 0.
    bool ok = false;
    const int position = combo.itemData(row).toInt(&ok);
    return ok ? position : fallback;
}

QDialogButtonBox* MakeOkCancelHelp(CZoralDialogEx* dialog)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, dialog);
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
    QPushButton* help = box->button(QDialogButtonBox::Help);
    ok->setText(Lang("OK", "确定"));
    cancel->setText(Lang("Cancel", "取消"));
    help->setText(Lang("Help", "帮助"));
    ok->setToolTip(Lang("Apply the input and close", "应用输入并关闭"));
    cancel->setToolTip(Lang("Close without changes", "不做修改并关闭"));
    help->setToolTip(Lang("Show the help of this dialog (F1)", "显示本对话框的帮助（F1）"));
    // QDialog::accept is virtual, so OK reaches a dialog's override, where input can be checked
    // before closing. Cancel goes through reject in the same way.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::helpRequested, dialog, &CZoralDialogEx::ShowHelp);
    return box;
}

} // namespace zr
