#include "database/tools/columns/delete/ZrColumnEditUi.h"
#include "database/tools/frame/ZrToolButtons.h"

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
    return zrtool::MakeToolButtons(dialog, okTip,
                                   help ? zrtool::kToolOkCancelHelp : QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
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
