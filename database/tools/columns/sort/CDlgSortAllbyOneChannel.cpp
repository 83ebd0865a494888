/*
 * Lets the user choose a reference column, a direction and whether protected columns take part,
 * then reorders the points of the selected lines to match. The constructor fills the three lists
 * and loads the remembered positions. OK goes through accept() to OnOK(), which checks the lists
 * and has RunSortWork create the processor that SortLines() then uses. That processor is shared
 * through m_processor for the length of the run only. The inputs are remembered once the work has
 * ended, whatever its answer.
 */
#include "database/tools/columns/sort/CDlgSortAllbyOneChannel.h"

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

using zr::Lang;

namespace {
const QString kSortOneFamily = QStringLiteral("ColumnTools");
const QString kSortOneTool = QStringLiteral("SortAllbyOneChannel");
} // namespace

CDlgSortAllbyOneChannel::CDlgSortAllbyOneChannel(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Lang("Single Column Reference Data Sorting", "单列参考数据排序"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SingleColumnReferenceDataSorting.htm"));
    auto* grid = new QGridLayout;
    m_channel = zrsortui::AddSortRow(this, grid, Lang("Reference Column", "参考列"), 1373,
                                     Lang("The column whose values give the new order of the points",
                                          "按其数值确定测点新顺序的数据列"));
    m_order = zrsortui::AddSortRow(this, grid, Lang("Order", "排序方式"), 1417,
                                   Lang("Smallest value first, or greatest value first", "从小到大，或从大到小"));
    m_protected = zrsortui::AddSortRow(this, grid, Lang("Process Protection Column?", "处理保护列？"), 1428,
                                       Lang("No: protected columns keep their order", "否：保护列保持原顺序"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(
        this, Lang("Sort the points of the selected lines", "对选中测线的测点排序")));

    zrsortui::FillSortColumns(m_channel, m_db, false);
    m_channel->setCurrentIndex(m_channel->count() > 0 ? 0 : -1);
    zrsortui::FillSortOrders(m_order);
    // OnOK() reads these two entries by position: 0 takes the protected columns along, 1 becomes
    // skipProtected. Swapping them would reverse the choice.
    m_protected->addItem(Lang("Yes ", "是 "));
    m_protected->addItem(Lang("No ", "否 "));
    m_protected->setCurrentIndex(0);
    // Comes after the lists are filled and given their defaults, because an index can only select
    // an entry that is already there.
    loadSettings();
}

void CDlgSortAllbyOneChannel::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, kSortOneFamily, kSortOneTool);
    using A = zrtool::ZrToolSettings::Apply;
    s.RestoreIndex(m_channel, QStringLiteral("Channel"), A::Always);
    s.RestoreIndex(m_order, QStringLiteral("Oder"), A::Always);
    s.RestoreIndex(m_protected, QStringLiteral("Protected"), A::Always);
}

void CDlgSortAllbyOneChannel::saveSettings()
{
    zrtool::ZrToolSettings s(m_db, kSortOneFamily, kSortOneTool);
    s.WriteIndex(QStringLiteral("Channel"), m_channel->currentIndex());
    // The key is spelled "Oder" in loadSettings() too. A change on one side would lose the
    // remembered direction.
    s.WriteIndex(QStringLiteral("Oder"), m_order->currentIndex());
    s.WriteIndex(QStringLiteral("Protected"), m_protected->currentIndex());
    s.Save();
}

// Does not call the base accept(): OnOK() closes the dialog itself through done(), and a false
// answer leaves it open.
void CDlgSortAllbyOneChannel::accept()
{
    OnOK();
}

bool CDlgSortAllbyOneChannel::SortLines(int channel, bool ascending, bool skipProtected)
{
    // Inside OnOK() the run's processor is used, which carries the stepper for progress and
    // cancelling. A direct call finds no such processor and works with a local one that has no
    // stepper.
    if (m_processor)
        return m_processor->SortLinesByChannel(channel, ascending, skipProtected);
    DatabaseProcessor processor(m_db);
    return processor.SortLinesByChannel(channel, ascending, skipProtected);
}

bool CDlgSortAllbyOneChannel::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_channel, kTextNotEmpty, true);
    AddCheckComboBox(m_order, kTextNotEmpty, true);
    AddCheckComboBox(m_protected, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int channel = zrtool::CurrentColumn(m_channel);
    const bool ascending = m_order->currentIndex() == 0;
    const bool skipProtected = m_protected->currentIndex() == 1;
    // RunSortWork answers false for a failure as well as for a cancel, so m_cancelled is set in
    // both cases.
    m_cancelled = !zrsortui::RunSortWork(this, *m_db, m_busyKey, m_progress, [&](DatabaseProcessor& p) {
        m_processor = &p;
        const bool done = SortLines(channel, ascending, skipProtected);
        // The processor belongs to RunSortWork and ends with it, so the pointer must not outlive
        // this callback.
        m_processor = nullptr;
        return done;
    });
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
