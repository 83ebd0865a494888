/*
 * Edits a list of azimuths with their allowable errors, held in m_list as the dialog's own copy.
 * The caller hands the list in with SetList, runs the dialog and reads the result with GetList.
 * Add, Modify and Delete change m_list at once and then call FillList, which redraws the whole
 * table from it. Clicking a row copies its entry to the edit boxes and records the row in
 * m_chosen, which Modify and Delete act on.
 */
#include "database/tools/lines/split/CDlgSplitAzimuth_SelectAngle.h"

#include "app/resources/ZrIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"

using zr::Lang;
using namespace zrazimuth;

namespace {

// Leaves out the editable flag, so the table is display only and entries change solely through the
// buttons. The table takes ownership of the item in setItem.
QTableWidgetItem* AzListCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

CDlgSplitAzimuth_SelectAngle::CDlgSplitAzimuth_SelectAngle(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Set Azimuth of Line", "设置测线方位角"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\LineToolsFolder\\SetLineAzimuth.htm"));

    m_table = new QTableWidget(0, 3, this);
    SetControlId(m_table, 2385);
    m_table->setHorizontalHeaderLabels({Lang("ID", "序号"), Lang("Azimuth of Line", "测线方位角"),
                                        Lang("Allowable Error Angle", "允许误差角")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because m_chosen holds a single index.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Wide enough for the headers in either language.
    const QFontMetrics fm(m_table->font());
    const int pad = 24;
    // The text width plus padding applies only when it exceeds the minimum: a header 30 pixels
    // wide needs 54 and beats 40, while one 10 pixels wide needs 34 and gets 40.
    m_table->setColumnWidth(0, std::max(40, fm.horizontalAdvance(Lang("ID", "序号")) + pad));
    m_table->setColumnWidth(1, std::max(120, fm.horizontalAdvance(Lang("Azimuth of Line", "测线方位角")) + pad));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumWidth(m_table->columnWidth(0) + m_table->columnWidth(1)
                             + fm.horizontalAdvance(Lang("Allowable Error Angle", "允许误差角")) + pad + 8);
    m_table->setToolTip(Lang("Click a row to show it in the boxes below for Modify or Delete",
                             "单击一行，在下方显示，以便修改或删除"));
    // Selection changes can also come from FillList clearing the table; the m_filling flag keeps
    // those out of the handler.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CDlgSplitAzimuth_SelectAngle::OnClickList);

    m_azimuth = new QLineEdit(this);
    SetControlId(m_azimuth, 2317);
    m_azimuth->setToolTip(Lang("Azimuth of a survey line direction, 0 to 360 degrees clockwise from north",
                               "测线方向的方位角，自北顺时针 0 至 360 度"));
    m_opposite = new QLineEdit(this);
    SetControlId(m_opposite, 2386);
    m_opposite->setReadOnly(true);
    m_opposite->setToolTip(Lang("The opposite direction of the same line", "同一测线的反方向"));
    m_error = new QLineEdit(this);
    SetControlId(m_error, 2387);
    m_error->setToolTip(Lang("How far a step's direction may deviate, 0 to 90 degrees",
                             "测点方向允许偏离的角度，0 至 90 度"));
    // textEdited fires for the user's typing but not for setText. Code that sets the azimuth box
    // itself must therefore set the opposite box too, as OnClickList, OnAdd and OnModify do.
    connect(m_azimuth, &QLineEdit::textEdited, this, &CDlgSplitAzimuth_SelectAngle::OnAzimuthEdited);

    auto* azLabel = new QLabel(Lang("Line Azimuth (degrees)", "测线方位角（度）"), this);
    azLabel->setBuddy(m_azimuth);
    auto* errLabel = new QLabel(Lang("Allowable Error(degrees)", "允许误差（度）"), this);
    errLabel->setBuddy(m_error);
    auto* dash = new QLabel(QStringLiteral("-"), this);
    auto* boxes = new QGridLayout;
    boxes->addWidget(azLabel, 0, 0);
    boxes->addWidget(m_azimuth, 0, 1);
    boxes->addWidget(dash, 0, 2);
    boxes->addWidget(m_opposite, 0, 3);
    boxes->addWidget(errLabel, 1, 0);
    boxes->addWidget(m_error, 1, 1);

    m_add = new QPushButton(zr::ThemedIcon("list-add", QStyle::SP_FileDialogNewFolder), Lang("Add", "添加"), this);
    SetControlId(m_add, 2265);
    m_add->setToolTip(Lang("Append the azimuth and error above to the list", "将上方的方位角和误差加入列表"));
    m_modify = new QPushButton(zr::ThemedIcon("document-edit", QStyle::SP_FileDialogDetailedView),
                               Lang("Modify", "修改"), this);
    SetControlId(m_modify, 1505);
    m_modify->setToolTip(Lang("Replace the chosen row by the azimuth and error above", "用上方的方位角和误差替换所选行"));
    m_delete = new QPushButton(zr::ThemedIcon("list-remove", QStyle::SP_TrashIcon), Lang("Delete", "删除"), this);
    SetControlId(m_delete, 2267);
    m_delete->setToolTip(Lang("Remove the chosen row from the list", "从列表中删除所选行"));
    auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), Lang("OK", "确定"), this);
    SetControlId(ok, 1);
    ok->setToolTip(Lang("Close and use the list", "关闭并使用此列表"));
    // Neither default nor auto-default, so Enter pressed in an edit box does not close the dialog
    // through this button.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* box = new QVBoxLayout(this);
    box->addWidget(m_table, 1);
    box->addLayout(boxes);
    box->addLayout(buttons);
    FillList();
}

// Copies the list, so the caller's own stays untouched until it takes the result back.
void CDlgSplitAzimuth_SelectAngle::SetList(const std::vector<saLineAngle>& list)
{
    m_list = list;
    FillList();
}

// Rebuilds every row, so it must run after each change to m_list. The selection goes with the old
// rows, and m_chosen is what still remembers the row.
void CDlgSplitAzimuth_SelectAngle::FillList()
{
    // Held for the whole rebuild, so that selection signals do not make OnClickList read rows that
    // are half built.
    m_filling = true;
    m_table->clearSelection();
    // Dropping to zero rows deletes the old cells before new ones are set.
    m_table->setRowCount(0);
    m_table->setRowCount(static_cast<int>(m_list.size()));
    for (int i = 0; i < static_cast<int>(m_list.size()); ++i) {
        const saLineAngle& e = m_list[static_cast<size_t>(i)];
        m_table->setItem(i, 0, AzListCell(QString::number(i + 1)));
        // Shows both directions of the line: an azimuth of 45 appears with 225 after the dash. The
        // ID column counts from 1 while m_list counts from 0.
        m_table->setItem(i, 1,
                         AzListCell(QStringLiteral("%1-%2").arg(NumberText(e.azimuth), NumberText(e.azimuth + 180.0))));
        m_table->setItem(i, 2, AzListCell(NumberText(e.error)));
    }
    // The upper bound is needed because m_chosen can equal the row count after the last row was
    // deleted. The row is only scrolled into view, not selected.
    if (m_chosen >= 0 && m_chosen < m_table->rowCount())
        m_table->scrollToItem(m_table->item(m_chosen, 0));
    m_filling = false;
}

void CDlgSplitAzimuth_SelectAngle::OnClickList()
{
    if (m_filling)
        return;
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    // Losing the selection keeps m_chosen and the boxes as they were, so Modify still has its
    // target.
    if (selected.isEmpty())
        return;
    // A selected row delivers its cells as separate items, all of the same row, so the first is
    // enough.
    const int row = selected.first()->row();
    if (row < 0 || row >= static_cast<int>(m_list.size()))
        return;
    m_chosen = row;
    const saLineAngle& e = m_list[static_cast<size_t>(row)];
    m_azimuth->setText(NumberText(e.azimuth));
    m_opposite->setText(NumberText(OppositeDirection(e.azimuth)));
    m_error->setText(NumberText(e.error));
}

// Keeps the opposite box in step while the user types. Text that does not pass as a number clears
// it, so no stale direction stays beside an unfinished entry.
void CDlgSplitAzimuth_SelectAngle::OnAzimuthEdited()
{
    const QString text = m_azimuth->text();
    if (ProcessTools::IsAllNumber(text))
        m_opposite->setText(NumberText(OppositeDirection(text.trimmed().toDouble())));
    else
        m_opposite->clear();
}

// Reads and checks both boxes for OnAdd and OnModify, telling the user about a failure. The
// outputs may already be written when a range check fails, so callers must use them only after
// true.
bool CDlgSplitAzimuth_SelectAngle::readEntry(double& azimuth, double& error)
{
    ClearCheckSet();
    AddCheckEditBox(m_azimuth, kReal, true);
    AddCheckEditBox(m_error, kReal, true);
    if (!CheckControlSet())
        return false;
    azimuth = m_azimuth->text().trimmed().toDouble();
    error = m_error->text().trimmed().toDouble();
    // Both ends are allowed: 0 and 360 pass, 360.5 is refused. The error below likewise accepts 0
    // and 90.
    if (azimuth < 0.0 || azimuth > 360.0) {
        zrtool::ToolMessage(Lang("The range of the line azimuth is 0-360 degrees!", "测线方位角的范围是 0-360 度！"),
                            this);
        return false;
    }
    if (error < 0.0 || error > 90.0) {
        zrtool::ToolMessage(Lang("The allowable error angle range is 0-90 degrees!", "允许误差角的范围是 0-90 度！"),
                            this);
        return false;
    }
    // Comes after the range check, which has to judge the value as typed and not the reduced one.
    azimuth = ReduceEnteredAzimuth(azimuth);
    return true;
}

bool CDlgSplitAzimuth_SelectAngle::OnAdd()
{
    double a = 0.0, e = 0.0;
    if (!readEntry(a, e))
        return false;
    saLineAngle entry;
    entry.azimuth = a;
    entry.error = e;
    m_list.push_back(entry);
    // The new entry becomes the chosen one, so Modify right after Add changes it. With two entries
    // before, the third gets index 2 and ID 3.
    m_chosen = static_cast<int>(m_list.size()) - 1;
    // Writes the azimuth back because readEntry may have reduced it, so the boxes show what the
    // list holds.
    m_azimuth->setText(NumberText(a));
    m_opposite->setText(NumberText(a + 180.0));
    FillList();
    return true;
}

bool CDlgSplitAzimuth_SelectAngle::OnModify()
{
    // Nothing is changed or told when no row is chosen, or when the index lies past the end after
    // a delete.
    if (m_chosen < 0 || m_chosen >= static_cast<int>(m_list.size()))
        return false;
    double a = 0.0, e = 0.0;
    if (!readEntry(a, e))
        return false;
    // The reference stays valid through FillList, which reads m_list without resizing it.
    saLineAngle& entry = m_list[static_cast<size_t>(m_chosen)];
    entry.azimuth = a;
    entry.error = e;
    m_azimuth->setText(NumberText(a));
    m_opposite->setText(NumberText(a + 180.0));
    FillList();
    return true;
}

void CDlgSplitAzimuth_SelectAngle::OnDelete()
{
    if (m_chosen < 0 || m_chosen >= static_cast<int>(m_list.size()))
        return;
    // Later entries move up by one, and the rebuild renumbers the IDs. If the last of three rows
    // goes, m_chosen is 2 with two entries left, so Modify and Delete do nothing until a row is
    // clicked or added.
    m_list.erase(m_list.begin() + m_chosen);
    FillList();
}
