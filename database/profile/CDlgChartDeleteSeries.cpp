/*
 * Shows the given entries in a multi-selection list and, when OK is pressed, turns the selected
 * rows into row numbers that the caller reads after the dialog closes.
 */
#include "CDlgChartDeleteSeries.h"

#include "database/columns/ZrDialogText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using zr::Lang;

CDlgChartDeleteSeries::CDlgChartDeleteSeries(const QStringList& entries, QWidget* parent)
    : CZoralDialogEx(parent), m_entries(entries)
{
    setWindowTitle(Lang("Remove Profile Curve", "移除剖面曲线"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setToolTip(Lang("Select the curves to remove (Shift and Ctrl select several)",
                            "选择要移除的曲线（Shift 和 Ctrl 可多选）"));
    SetControlId(m_list, 2167);
    m_list->addItems(m_entries);
    auto* label = new QLabel(Lang("Curves to remove:", "要移除的曲线："), this);
    label->setBuddy(m_list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setText(Lang("OK", "确定"));
    cancel->setText(Lang("Cancel", "取消"));
    ok->setToolTip(Lang("Remove the selected curves", "移除选中的曲线"));
    cancel->setToolTip(Lang("Close without removing anything", "不移除任何曲线并关闭"));
    // Goes through OnOK rather than the box's accepted signal, so that an empty selection can keep
    // the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(280, 320);
}

bool CDlgChartDeleteSeries::OnOK()
{
    // Walking the rows from the top keeps the positions ascending whatever the order of the
    // clicks: selecting row 4 and then row 1 gives 1, 4.
    std::vector<int> chosen;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            chosen.push_back(row);
    if (chosen.empty())
        return false;
    // Set before accept(), so the positions are in place when the dialog reports that it has
    // finished.
    m_chosen = std::move(chosen);
    accept();
    return true;
}
