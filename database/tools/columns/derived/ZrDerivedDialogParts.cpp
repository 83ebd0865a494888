#include "database/tools/columns/derived/ZrDerivedDialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"

using zr::Lang;

namespace zrderived {

ZrDerivedForm::ZrDerivedForm(CZoralDialogEx* dialog) : m_dialog(dialog), m_grid(new QGridLayout)
{
    m_grid->setColumnStretch(1, 1);
}

void ZrDerivedForm::addRow(const QString& label, QWidget* control, int controlId, const QString& tip)
{
    control->setToolTip(tip);
    CZoralDialogEx::SetControlId(control, controlId);
    auto* text = new QLabel(label, m_dialog);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setBuddy(control);
    m_grid->addWidget(text, m_row, 0);
    m_grid->addWidget(control, m_row, 1);
    ++m_row;
}

QComboBox* ZrDerivedForm::Combo(const QString& label, int controlId, const QString& tip, bool editable)
{
    auto* combo = new QComboBox(m_dialog);
    combo->setMinimumContentsLength(20);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (editable) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    addRow(label, combo, controlId, tip);
    return combo;
}

QLineEdit* ZrDerivedForm::Edit(const QString& label, int controlId, const QString& tip)
{
    auto* edit = new QLineEdit(m_dialog);
    addRow(label, edit, controlId, tip);
    return edit;
}

QDialogButtonBox* ZrDerivedForm::Finish(const QString& okTip)
{
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, m_dialog);
    QStyle* style = m_dialog->style();
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(Lang("OK", "确定"));
    ok->setToolTip(okTip);
    ok->setIcon(style->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(Lang("Cancel", "取消"));
    cancel->setToolTip(Lang("Close without changes", "不做修改并关闭"));
    cancel->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setText(Lang("Help", "帮助"));
    help->setToolTip(Lang("Show the help of this tool", "显示本工具的帮助"));
    help->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
    QObject::connect(buttons, &QDialogButtonBox::accepted, m_dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, m_dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, m_dialog, &CZoralDialogEx::ShowHelp);
    auto* box = new QVBoxLayout(m_dialog);
    box->addLayout(m_grid);
    box->addStretch(1);
    box->addWidget(buttons);
    return buttons;
}

} // namespace zrderived
