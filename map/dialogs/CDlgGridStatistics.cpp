/*
 * Turns a grid's figures into display strings and shows them in a modal, read-only form. The
 * strings travel as one GridStatisticsTexts, which is filled from the grid, copied into the line
 * edits and can be read back from them. The row table, the two pointer arrays and the Field enum
 * are tied together only by position, so a new figure has to take the same place in each of them.
 */
#include "map/dialogs/CDlgGridStatistics.h"

#include "map/dialogs/FormRows.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using zr::mapdlg::Tr;

GridStatisticsTexts MakeGridStatisticsTexts(const QString& path, const CGrdData& grid)
{
    GridStatisticsTexts t;
    t.path = path;
    // Widened before multiplying, because 50000 by 50000 nodes is 2.5e9 and would overflow an int.
    // Negative sizes count as zero.
    const qsizetype nodes = qsizetype(std::max(grid.GetRows(), 0)) * qsizetype(std::max(grid.GetCols(), 0));
    t.validCount = QString::number(grid.GetValidDataCount());
    t.invalidCount = QString::number(nodes - grid.GetValidDataCount());
    t.maximum = QString::asprintf("%f", grid.GetMaxData());
    t.minimum = QString::asprintf("%f", grid.GetMinData());
    const double n = grid.GetNodataValue();
    // -9999 prints as -9999.000000, while 1e38 would take 39 digits before the point and so prints
    // as 1.000000e+38. NaN fails the comparison and takes the exponent form as well.
    t.nullValue = std::fabs(n) < 1e9 ? QString::asprintf("%f", n) : QString::asprintf("%e", n);
    t.mean = QString::asprintf("%f", grid.GetMean());
    return t;
}

CDlgGridStatistics::CDlgGridStatistics(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Grid Statistics", "网格统计"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\GridStatistics.htm"));
    static constexpr zr::mapdlg::ReadOnlyRow kRows[FieldCount] = {
        {2127, "Grid File", "网格文件"},       {2133, "Number of Valid Points", "有效点数"},
        {1114, "Number of Invalid Points", "无效点数"}, {1219, "Maximum", "最大值"},
        {1207, "Minimum", "最小值"},           {1209, "Null", "空值"},
        {1210, "Mean", "平均值"},
    };
    auto* form = new QFormLayout;
    // Fills m_edits by row index. SetTexts() and Texts() dereference those entries unchecked, so
    // the rows must exist before either is called.
    zr::mapdlg::AddReadOnlyRows(*form, this, kRows, FieldCount, m_edits.data(),
                                [](QWidget* edit, int id) { SetControlId(edit, id); });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(Tr("Close", "关闭"), QDialogButtonBox::RejectRole);
    close->setToolTip(Tr("Close the statistics", "关闭统计窗口"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void CDlgGridStatistics::SetTexts(const GridStatisticsTexts& t)
{
    const QString* texts[FieldCount] = {&t.path, &t.validCount, &t.invalidCount, &t.maximum,
                                        &t.minimum, &t.nullValue, &t.mean};
    for (int i = 0; i < FieldCount; ++i)
        m_edits[size_t(i)]->setText(*texts[i]);
}

GridStatisticsTexts CDlgGridStatistics::Texts() const
{
    GridStatisticsTexts t;
    QString* texts[FieldCount] = {&t.path, &t.validCount, &t.invalidCount, &t.maximum,
                                  &t.minimum, &t.nullValue, &t.mean};
    for (int i = 0; i < FieldCount; ++i)
        *texts[i] = m_edits[size_t(i)]->text();
    return t;
}

void ShowGridStatistics(const QString& path, const CGrdData& grid, QWidget* parent)
{
    // The figures are read from the grid before the dialog opens, so the form does not follow
    // later changes to the grid.
    CDlgGridStatistics dlg(parent);
    dlg.SetTexts(MakeGridStatisticsTexts(path, grid));
    zr::ZrModalDialog::Run(dlg);
}
