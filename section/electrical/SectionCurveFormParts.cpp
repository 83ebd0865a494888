// The pieces the sounding-curve dialogs share.
#include "section/electrical/SectionCurveFormParts.h"

#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/MapDrawContext.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"

#include <QColor>
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLatin1Char>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zr::section {

void FillDatabaseLines(ZrDataBase* db, QComboBox* lines, bool selectCurrent)
{
    lines->clear();
    if (!db)
        return;
    const int count = db->GetLineCount();
    for (int i = 0; i < count; ++i)
        lines->addItem(db->GetLineFullName(i), i);
    lines->setCurrentIndex(-1);
    if (selectCurrent) {
        const int current = db->GetIndex();
        // A line index serves as entry position here because the loop above added the lines in
        // index order. The range check leaves the list without a choice when the database reports
        // no usable current line.
        if (current >= 0 && current < count)
            lines->setCurrentIndex(current);
    }
}

int ChosenLineIndex(const QComboBox* lines)
{
    const int entry = lines->currentIndex();
    return entry >= 0 ? lines->itemData(entry).toInt() : -1;
}

void ChooseLineIndex(QComboBox* lines, int line)
{
    // The search goes by item data, not by position, so it also holds for a list whose entries are
    // not in index order.
    const int entry = lines->findData(line);
    if (entry >= 0)
        lines->setCurrentIndex(entry);
}

QStringList LineArrayLabels(ZrLine& line)
{
    QStringList labels;
    for (int c = 0; c < line.GetChannelCount(); ++c) {
        const ZrChannel* channel = line.GetChannel(c);
        const QString label = channel ? channel->GetChannelArrayLabel() : QString();
        // A missing channel has an empty label and is skipped like a channel outside an array.
        // Labels "Ex" and "EX" yield one entry, spelled as the channel that comes first.
        if (!label.isEmpty() && !labels.contains(label, Qt::CaseInsensitive))
            labels << label;
    }
    return labels;
}

void FillArrayLabelLists(const QStringList& labels, std::initializer_list<QComboBox*> lists)
{
    for (QComboBox* list : lists) {
        // Nothing is cleared first: entries the caller put in stay ahead of the labels, and a
        // second call on the same list adds the labels again.
        for (const QString& label : labels)
            list->addItem(label, 1);
        list->setCurrentIndex(-1);
    }
}

bool PickPlainColor(std::uint32_t& color, QWidget* parent)
{
    // Only the low 24 bits are passed as the first argument, so 0xFF0000FF goes in as 0x0000FF;
    // `color` itself is passed unmasked as the second.
    return zr::PickPlainColorRef(color & 0xFFFFFFu, color, parent);
}

bool PickPlainColor(std::uint32_t& color, zr::ZrColorButton* shown, QWidget* parent)
{
    // Without a choice the button keeps the colour it shows; it is updated only after `color` has
    // its new value.
    if (!PickPlainColor(color, parent))
        return false;
    shown->SetColor(color);
    return true;
}

namespace {

QPushButton* CancelButton(QDialog* dialog)
{
    auto* cancel =
        new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogCancelButton), Tr("Cancel", "取消"), dialog);
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus
    // would then take the Enter key. Switching this off keeps Enter on the button marked as
    // default.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return cancel;
}

} // namespace

// The new-map button gives up auto-default and the current-map button is made the default, so
// Enter draws into the current map. The buttons are returned unconnected, and the caller has to
// attach its own handlers; only Cancel is wired here.
ChartMapButtons AddChartMapButtons(QDialog* dialog, QLayout* form, const ChartMapButtonText& newMap,
                                   const ChartMapButtonText& currentMap)
{
    ChartMapButtons buttons;
    buttons.newMap = new QPushButton(dialog->style()->standardIcon(QStyle::SP_FileIcon), newMap.text, dialog);
    CZoralDialogEx::SetControlId(buttons.newMap, newMap.id);
    buttons.newMap->setToolTip(newMap.tip);
    buttons.newMap->setAutoDefault(false);
    buttons.currentMap =
        new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogApplyButton), currentMap.text, dialog);
    CZoralDialogEx::SetControlId(buttons.currentMap, currentMap.id);
    buttons.currentMap->setToolTip(currentMap.tip.isEmpty()
                                       ? Tr("Draw into the current section map", "绘制到当前剖面图")
                                       : currentMap.tip);
    buttons.currentMap->setDefault(true);
    LayOutFormAndButtons(dialog, form, {buttons.newMap, buttons.currentMap, CancelButton(dialog)});
    return buttons;
}

// The row takes three grid columns: with `column` 0 the check box is in 0 and the base in 1 and 2.
// The base field alone has a stretch factor, so it takes the spare width while the label and `abs`
// keep their natural size.
void PutLogRow(QGridLayout* form, QWidget* parent, int row, int column, QCheckBox* log, QLineEdit* base,
               QCheckBox* abs)
{
    form->addWidget(log, row, column, 1, 1);
    auto* pair = new QHBoxLayout;
    auto* l = new QLabel(Tr("Base of Log", "对数底"), parent);
    l->setBuddy(base);
    pair->addWidget(l);
    pair->addWidget(base, 1);
    if (abs)
        pair->addWidget(abs);
    form->addLayout(pair, row, column + 1, 1, 2);
}

QPushButton* AddChartApplyButtons(QDialog* dialog, QLayout* form, const QString& applyTip)
{
    // Apply is returned without a click handler, so the calling dialog decides when its input is
    // accepted.
    auto* apply =
        new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogApplyButton), Tr("Apply", "应用"), dialog);
    apply->setToolTip(applyTip);
    apply->setDefault(true);
    LayOutFormAndButtons(dialog, form, {apply, CancelButton(dialog)});
    return apply;
}

} // namespace zr::section
