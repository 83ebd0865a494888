#include "database/tools/frame/ZrToolForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "database/tools/frame/ZrToolFrame.h"
#include "libs/dialogex/CZoralDialogEx.h"

namespace zrtool {

QLabel* AddFormRow(QGridLayout* grid, int row, const QString& text, QWidget* field, int id, const QString& tip,
                   QWidget* labelParent)
{
    field->setToolTip(tip);
    CZoralDialogEx::SetControlId(field, id);
    auto* label = new QLabel(text, labelParent ? labelParent : field->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return label;
}

QComboBox* AddComboRow(QWidget* parent, QGridLayout* grid, int row, const QString& text, int id, const QString& tip,
                       int minChars)
{
    auto* combo = new QComboBox(parent);
    combo->setMinimumContentsLength(minChars);
    AddFormRow(grid, row, text, combo, id, tip, parent);
    return combo;
}

void FillXYCombos(QComboBox* x, QComboBox* y, ZrDataBase* db)
{
    FillColumnCombo(x, db);
    FillColumnCombo(y, db);
    x->setCurrentIndex(-1);
    y->setCurrentIndex(-1);
    PreselectX(x, db);
    PreselectY(y, db);
}

} // namespace zrtool
