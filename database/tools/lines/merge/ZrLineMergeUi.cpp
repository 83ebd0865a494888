/*
 * Builds the button row and labelled rows of the merge dialogs and ties the entries of a line box
 * to line indexes. FillLines returns the order vector that LineOfEntry later reads, so a dialog
 * must keep the two from the same fill.
 */
#include "database/tools/lines/merge/ZrLineMergeUi.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/controls/ZoralComboBox.h"
#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace zrmerge {

QDialogButtonBox* MakeButtons(CZoralDialogEx* dialog, const QString& okTip)
{
    QDialogButtonBox* box = zr::MakeOkCancelHelp(dialog);
    QStyle* style = dialog->style();
    box->button(QDialogButtonBox::Ok)->setToolTip(okTip);
    box->button(QDialogButtonBox::Ok)->setIcon(style->standardIcon(QStyle::SP_DialogOkButton));
    box->button(QDialogButtonBox::Cancel)->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
    box->button(QDialogButtonBox::Help)->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
    return box;
}

void AddRow(QGridLayout* grid, const QString& label, QWidget* control, int id, const QString& tip)
{
    // The label gets the control's parent, so the control should already have one.
    auto* text = new QLabel(label, control->parentWidget());
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setBuddy(control);
    control->setToolTip(tip);
    CZoralDialogEx::SetControlId(control, id);
    // Two widgets a row.
    const int row = grid->count() / 2;
    grid->addWidget(text, row, 0);
    grid->addWidget(control, row, 1);
}

std::vector<int> FillLines(ZoralComboBox* combo, ZrDataBase* db)
{
    std::vector<int> order;
    combo->clear();
    // Without a database the box ends up empty and so does the order, which makes LineOfEntry
    // answer -1 for every entry.
    if (!db)
        return order;
    combo->FillLines(*db);
    // The same display order the box was filled from.
    const int count = db->GetLineCount();
    for (int i = 0; i < count; ++i) {
        const int line = db->GetSortLineIndex(i);
        if (line >= 0 && line < count)
            order.push_back(line);
    }
    return order;
}

int FindExact(const ZoralComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return i;
    return -1;
}

int LineOfEntry(const std::vector<int>& order, int entry)
{
    return entry >= 0 && size_t(entry) < order.size() ? order[size_t(entry)] : -1;
}

} // namespace zrmerge
