/*
 * Sorts the values of one chosen column on the selected lines, without moving the other columns.
 * The constructor fills the column and order lists and loads the remembered positions. OnOK(),
 * reached through accept(), checks the choices, refuses a protected column and then calls
 * SortColumn() inside RunSortWork. While that runs, m_processor points to the run's processor, so
 * that SortColumn() reports progress through it. Settings are written only after a run has taken
 * place, so a refused choice is not remembered.
 */
#include "database/tools/columns/sort/CDlgSortSingleChannel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/sort/ZrSortDialogParts.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {
const QString kSortColumnFamily = QStringLiteral("ColumnTools");
const QString kSortColumnTool = QStringLiteral("SortSingleChannel");
} // namespace

CDlgSortSingleChannel::CDlgSortSingleChannel(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Lang("Specified Column Sorting", "指定列排序"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SpecifyColumnSorting.htm"));
    auto* grid = new QGridLayout;
    m_channel = zrsortui::AddSortRow(this, grid, Lang("Target Column", "目标列"), 1373,
                                     Lang("The column whose values are sorted; the other columns stay",
                                          "对其数值排序的数据列；其他列保持不变"));
    m_order = zrsortui::AddSortRow(this, grid, Lang("Order", "排序方式"), 1417,
                                   Lang("Smallest value first, or greatest value first", "从小到大，或从大到小"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(
        this, Lang("Sort the values of the column on the selected lines", "对选中测线上该列的数值排序")));

    zrsortui::FillSortColumns(m_channel, m_db, false);
    // With no columns the index is -1, which leaves nothing selected instead of pointing at an
    // entry that does not exist.
    m_channel->setCurrentIndex(m_channel->count() > 0 ? 0 : -1);
    zrsortui::FillSortOrders(m_order);
    loadSettings();
}

QString CDlgSortSingleChannel::ProtectedText(const QString& column)
{
    return Lang("Column %1 is protected and cannot perform this operation!", "数据列 %1 处于保护状态，不能执行此操作！")
        .arg(column);
}

void CDlgSortSingleChannel::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, kSortColumnFamily, kSortColumnTool);
    using A = zrtool::ZrToolSettings::Apply;
    s.RestoreIndex(m_channel, QStringLiteral("Channel"), A::Always);
    s.RestoreIndex(m_order, QStringLiteral("Oder"), A::Always);
}

void CDlgSortSingleChannel::saveSettings()
{
    zrtool::ZrToolSettings s(m_db, kSortColumnFamily, kSortColumnTool);
    s.WriteIndex(QStringLiteral("Channel"), m_channel->currentIndex());
    // Stores the position in the list, 0 ascending or 1 descending, under the same key
    // loadSettings() reads. The spelling has to stay the same in both.
    s.WriteIndex(QStringLiteral("Oder"), m_order->currentIndex());
    s.Save();
}

void CDlgSortSingleChannel::accept()
{
    OnOK();
}

int CDlgSortSingleChannel::SortColumn(int channel, bool ascending)
{
    // The run's processor brings the stepper with it. Called outside OnOK(), the sort goes through
    // a processor of its own, without progress steps.
    if (m_processor)
        return m_processor->SortChannelValues(channel, ascending);
    DatabaseProcessor processor(m_db);
    return processor.SortChannelValues(channel, ascending);
}

bool CDlgSortSingleChannel::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_channel, kTextNotEmpty, true);
    AddCheckComboBox(m_order, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int channel = zrtool::CurrentColumn(m_channel);
    // The combo entry carries the column index as its data. A negative one names no column and
    // must not reach the calls below.
    if (channel < 0)
        return false;
    // Tested before RunSortWork starts, so a refusal takes no checkpoint, and the dialog stays
    // open for another choice.
    if (m_db->GetProtected(channel) == 1) {
        zr::ZrMessageBox::Show(ProtectedText(m_db->GetChannelName(channel)), QStringLiteral("Zoral"),
                               QMessageBox::Ok, QMessageBox::Critical, this);
        return false;
    }
    const bool ascending = m_order->currentIndex() == 0;
    m_cancelled = !zrsortui::RunSortWork(this, *m_db, m_busyKey, m_progress, [&](DatabaseProcessor& p) {
        m_processor = &p;
        // SortColumn() answers with an int, while the run expects a bool. Only 1 counts as done;
        // any other answer makes RunSortWork return false, and m_cancelled becomes true.
        const bool done = SortColumn(channel, ascending) == 1;
        // Cleared before the callback returns, since the processor is a local of RunSortWork and
        // the pointer would otherwise dangle.
        m_processor = nullptr;
        return done;
    });
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
