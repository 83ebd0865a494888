/*
 * Builds the body of a derived-column dialog: rows go one below the other into a grid, and Finish
 * then puts that grid and the buttons into the dialog's layout. The grid has no owner until then,
 * so a form calls Finish once, after its last row.
 */
#include "database/tools/columns/derived/ZrDerivedDialogParts.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/copy/ZrColumnCopyForm.h"
#include "libs/dialogex/CZoralDialogEx.h"

using zr::Lang;

namespace zrderived {

ZrDerivedForm::ZrDerivedForm(CZoralDialogEx* dialog) : m_dialog(dialog), m_grid(new QGridLayout)
{
    // Column 1 takes the spare width when the dialog is widened; column 0 keeps its natural width.
    m_grid->setColumnStretch(1, 1);
}

void ZrDerivedForm::addRow(const QString& label, QWidget* control, int controlId, const QString& tip)
{
    zrtool::AddFormRow(m_grid, m_row++, label, control, controlId, tip, m_dialog);
}

QComboBox* ZrDerivedForm::Combo(const QString& label, int controlId, const QString& tip, bool editable)
{
    QComboBox* combo = zrcolcopy::NewColumnCombo(m_dialog, editable);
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
    auto* buttons = zrtool::MakeToolButtons(m_dialog, okTip);
    // Constructing the layout on the dialog installs it there, and a widget holds only one layout.
    auto* box = new QVBoxLayout(m_dialog);
    box->addLayout(m_grid);
    // The stretch takes up extra height, so the buttons stay at the bottom edge.
    box->addStretch(1);
    box->addWidget(buttons);
    return buttons;
}

} // namespace zrderived
