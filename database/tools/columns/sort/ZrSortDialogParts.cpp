/*
 * Builds the rows and lists of the sorting dialogs and runs their work under a checkpoint with
 * progress. The positions in the order list and the column index stored with each entry are what
 * the dialogs read back on OK.
 */
#include "database/tools/columns/sort/ZrSortDialogParts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace zrsortui {

void FillSortColumns(QComboBox* combo, ZrDataBase* db, bool nullFirst)
{
    combo->clear();
    if (nullFirst)
        combo->addItem(QStringLiteral("(Null)"), QVariant(-1));
    // Without a database the list is left empty, or with "(Null)" alone, whose data -1 stands for
    // no column.
    if (!db)
        return;
    const int count = db->GetChannelCount();
    for (int i = 0; i < count; ++i)
        combo->addItem(db->GetChannelName(i), QVariant(i));
}

void FillSortOrders(QComboBox* combo)
{
    combo->clear();
    combo->addItem(Lang("Ascending Sort ", "升序排列 "));
    combo->addItem(Lang("Descending Sort ", "降序排列 "));
    combo->setCurrentIndex(0);
}

QComboBox* AddSortRow(CZoralDialogEx* dialog, QGridLayout* grid, const QString& label, int controlId,
                      const QString& tip, int row, int column)
{
    auto* combo = new QComboBox(dialog);
    combo->setMinimumContentsLength(16);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setToolTip(tip);
    CZoralDialogEx::SetControlId(combo, controlId);
    auto* text = new QLabel(label, dialog);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setBuddy(combo);
    // A negative row appends below the rows the grid already has; an explicit one lets several
    // label and combo pairs share a row.
    if (row < 0)
        row = grid->rowCount();
    grid->addWidget(text, row, column);
    grid->addWidget(combo, row, column + 1);
    return combo;
}

bool RunSortWork(CZoralDialogEx* dialog, ZrDataBase& db, const void* busyKey, const zr::ZrToolProgress& progress,
                 const std::function<bool(DatabaseProcessor&)>& work)
{
    // The run is created first, so the checkpoint exists before the work changes anything. The
    // processor keeps the stepper's address, so the stepper must be declared before it and live
    // longer.
    zrtool::ZrToolRun run(db, busyKey);
    zrtool::ZrStepper stepper(progress);
    zrtool::BeginToolSteps(dialog, stepper, dialog->windowTitle());
    DatabaseProcessor processor(&db, &stepper);
    // The work runs while the arguments are evaluated; EndToolSteps then receives its answer and
    // settles the run.
    if (zrtool::EndToolSteps(run, stepper, work(processor)))
        return true;
    // A cancel was the user's own choice and needs no message; any other false answer shows the
    // database's last error.
    if (!stepper.Cancelled())
        zrtool::ToolMessage(db.GetLastError(), dialog);
    return false;
}

} // namespace zrsortui
