/*
 * Builds the button rows of dialogs and connects their signals. The dialog is the parent of each
 * box and the receiver or context of its connections, so Qt removes both with it; only Help's
 * connection depends on the dialog's class. MakeToolButtonsRunningOk takes the row of
 * MakeToolButtons and exchanges what OK does, while MakeCloseSaveButtons puts its row together on
 * its own.
 */
#include "database/tools/frame/ZrToolButtons.h"

#include <QDialog>
#include <QPushButton>
#include <QStyle>

#include <functional>
#include <utility>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"

using zr::Lang;

namespace zrtool {

QDialogButtonBox* MakeToolButtons(QDialog* dialog, const QString& okTip, QDialogButtonBox::StandardButtons which,
                                  const QString& cancelTip)
{
    // Drops any other standard button, which would otherwise appear without the texts and
    // connections made below.
    which &= kToolOkCancelHelp;
    auto* buttons = new QDialogButtonBox(which, dialog);
    QStyle* style = dialog->style();
    // button() returns null for a button that was not asked for, so each block is skipped when its
    // button is absent.
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
        ok->setText(Lang("OK", "确定"));
        ok->setToolTip(okTip);
        ok->setIcon(style->standardIcon(QStyle::SP_DialogOkButton));
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    }
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
        cancel->setText(Lang("Cancel", "取消"));
        cancel->setToolTip(cancelTip.isEmpty() ? Lang("Close without changes", "不做修改并关闭") : cancelTip);
        cancel->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
    if (QPushButton* help = buttons->button(QDialogButtonBox::Help)) {
        help->setText(Lang("Help", "帮助"));
        help->setToolTip(Lang("Show the help of this tool", "显示本工具的帮助"));
        help->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
        // For any other dialog the Help button still appears but is connected to nothing.
        if (auto* ex = qobject_cast<CZoralDialogEx*>(dialog))
            QObject::connect(buttons, &QDialogButtonBox::helpRequested, ex, &CZoralDialogEx::ShowHelp);
    }
    return buttons;
}

QDialogButtonBox* MakeToolButtonsRunningOk(QDialog* dialog, const QString& okTip, std::function<void()> onOk,
                                           QDialogButtonBox::StandardButtons which)
{
    QDialogButtonBox* buttons = MakeToolButtons(dialog, okTip, which);
    // Without this, OK would also run accept() and close the dialog even when the work in `onOk`
    // failed.
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // `onOk` must hold a callable, as an empty std::function throws when it is called. Closing the
    // dialog is left to it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(onOk));
    return buttons;
}

QDialogButtonBox* MakeCloseSaveButtons(QDialog* dialog, const QString& okTip, int okId, const QString& saveTip,
                                       int saveId, std::function<void()> onSave)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QStyle* style = dialog->style();
    QPushButton* ok = buttons->addButton(Lang("OK", "确定"), QDialogButtonBox::AcceptRole);
    ok->setToolTip(okTip);
    ok->setIcon(style->standardIcon(QStyle::SP_DialogOkButton));
    // As the default button, OK also answers the Enter key.
    ok->setDefault(true);
    CZoralDialogEx::SetControlId(ok, okId);
    // A button with ActionRole triggers neither accepted nor rejected, so Save leaves the window
    // open and needs its own clicked connection below.
    QPushButton* save = buttons->addButton(Lang("Save", "保存"), QDialogButtonBox::ActionRole);
    save->setToolTip(saveTip);
    save->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    CZoralDialogEx::SetControlId(save, saveId);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(save, &QPushButton::clicked, dialog, std::move(onSave));
    return buttons;
}

} // namespace zrtool
