#include "database/tools/columns/delete/ZrColumnEditUi.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"

using zr::Lang;

namespace zrcoledit {

QDialogButtonBox* MakeButtons(CZoralDialogEx* dialog, const QString& okTip, bool help)
{
    QDialogButtonBox::StandardButtons which = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    if (help)
        which |= QDialogButtonBox::Help;
    auto* buttons = new QDialogButtonBox(which, dialog);
    QStyle* style = dialog->style();
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(Lang("OK", "确定"));
    ok->setToolTip(okTip);
    ok->setIcon(style->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(Lang("Cancel", "取消"));
    cancel->setToolTip(Lang("Close without changes", "不做修改并关闭"));
    cancel->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
    if (help) {
        QPushButton* h = buttons->button(QDialogButtonBox::Help);
        h->setText(Lang("Help", "帮助"));
        h->setToolTip(Lang("Show the help of this tool", "显示本工具的帮助"));
        h->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, &CZoralDialogEx::ShowHelp);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void AddRow(CZoralDialogEx* dialog, QGridLayout* grid, const QString& label, QWidget* control, int id,
            const QString& tip)
{
    CZoralDialogEx::SetControlId(control, id);
    control->setToolTip(tip);
    auto* text = new QLabel(label, dialog);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setBuddy(control);
    const int row = grid->rowCount();
    grid->addWidget(text, row, 0);
    grid->addWidget(control, row, 1);
}

} // namespace zrcoledit
