/*
 * Lets the user choose up to four key columns with their directions and sorts the points of the
 * selected lines by them. The constructor builds the rows from one table and then restores the
 * last choices; OnOK checks the input, gathers the keys and hands the work to
 * zrsortui::RunSortWork. That calls back into SortLines with the processor to use, kept in
 * m_processor for the length of the call. Choices are saved after the run, and the dialog then
 * closes.
 */
#include "database/tools/columns/sort/CDlgSortAllbyMultipleChannels.h"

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

// Both names, with the keys in the table below, locate the stored settings; a changed name would
// no longer find what was saved under the old one.
const QString kSortMultiFamily = QStringLiteral("ColumnTools");
const QString kSortMultiTool = QStringLiteral("SortAllbyMultipleChannels");

// One key row of the dialog: control ids, labels in two languages, and the settings keys of its
// two combos.
struct SortMultiRow {
    int channelId;
    const char* channelEn;
    const char* channelZh;
    int orderId;
    const char* orderEn;
    const char* orderZh;
    const char* channelKey;
    const char* orderKey;
};

// The order of the entries is the order of the sort keys. Raising kKeyRows without adding an entry
// would leave a row with null texts. The last two strings of each entry are settings keys, so
// their spelling has to stay.
const SortMultiRow kSortMultiRows[CDlgSortAllbyMultipleChannels::kKeyRows] = {
    {1469, "Main Reference Column", "主参考列", 1471, "Main Sorting Method", "主排序方式", "FirstChannel", "FirstSort"},
    {1436, "Secondary Reference Column", "次参考列", 1441, "Secondary Sorting Method", "次排序方式",
     "SecondChannel", "SecondSort"},
    {1445, "Tertiary Reference Column", "第三参考列", 1451, "Tertiary Sorting Method", "第三排序方式",
     "ThirdChannel", "ThirdSort"},
    {1454, "Quaternary Reference Column", "第四参考列", 1456, "Quaternary Sorting Method", "第四排序方式",
     "ForthChannel", "ForthSort"},
};

} // namespace

CDlgSortAllbyMultipleChannels::CDlgSortAllbyMultipleChannels(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Lang("Multi-column Reference Data Sorting", "多列参考数据排序"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\MultiColumnsReferenceDataSorting.htm"));
    auto* grid = new QGridLayout;
    for (int r = 0; r < kKeyRows; ++r) {
        const SortMultiRow& row = kSortMultiRows[r];
        m_channels[r] = zrsortui::AddSortRow(
            this, grid, Lang(row.channelEn, row.channelZh), row.channelId,
            r == 0 ? Lang("The column that orders the points first", "首先决定测点顺序的数据列")
                   : Lang("Orders the points that are equal in the columns above; (Null): not used",
                          "对上面各列相同的测点排序；(Null)：不使用"),
            r, 0);
        // Each key's direction beside its column.
        m_orders[r] = zrsortui::AddSortRow(this, grid, Lang(row.orderEn, row.orderZh), row.orderId,
                                           Lang("The direction of this column", "本列的排序方向"), r, 2);
        zrsortui::FillSortColumns(m_channels[r], m_db, true);
        // No column is chosen at first, not even "(Null)"; CurrentColumn decides in OnOK whether a
        // row counts.
        m_channels[r]->setCurrentIndex(-1);
        zrsortui::FillSortOrders(m_orders[r]);
    }
    m_protected = zrsortui::AddSortRow(this, grid, Lang("Process Protection Column?", "处理保护列？"), 1428,
                                       Lang("No: protected columns keep their order", "否：保护列保持原顺序"),
                                       kKeyRows, 0);
    m_protected->addItem(Lang("Yes", "是"));
    m_protected->addItem(Lang("No", "否"));
    m_protected->setCurrentIndex(0);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(
        this, Lang("Sort the points of the selected lines", "对选中测线的测点排序")));
    // Has to come last, because the stored positions can only be set on combos that already hold
    // their entries.
    loadSettings();
}

void CDlgSortAllbyMultipleChannels::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, kSortMultiFamily, kSortMultiTool);
    for (int r = 0; r < kKeyRows; ++r) {
        // Positions in the lists are stored, not column names, so after columns are added or
        // removed the same position may stand for another column.
        s.RestoreIndex(m_channels[r], QString::fromLatin1(kSortMultiRows[r].channelKey));
        s.RestoreIndex(m_orders[r], QString::fromLatin1(kSortMultiRows[r].orderKey));
    }
    s.RestoreIndex(m_protected, QStringLiteral("Protected"));
}

void CDlgSortAllbyMultipleChannels::saveSettings()
{
    // Unlike loadSettings this does not test m_db; OnOK has done so before calling it.
    zrtool::ZrToolSettings s(m_db, kSortMultiFamily, kSortMultiTool);
    for (int r = 0; r < kKeyRows; ++r) {
        s.WriteIndex(QString::fromLatin1(kSortMultiRows[r].channelKey), m_channels[r]->currentIndex());
        s.WriteIndex(QString::fromLatin1(kSortMultiRows[r].orderKey), m_orders[r]->currentIndex());
    }
    s.WriteIndex(QStringLiteral("Protected"), m_protected->currentIndex());
    s.Save();
}

void CDlgSortAllbyMultipleChannels::accept()
{
    // The base accept is not called: OnOK closes the dialog itself through done, so a failed check
    // leaves it open.
    OnOK();
}

bool CDlgSortAllbyMultipleChannels::SortLines(const std::vector<int>& channels, const std::vector<bool>& ascending,
                                              bool skipProtected)
{
    // During a run from OnOK the sort must go through the processor that RunSortWork supplied; a
    // direct call finds m_processor null and uses one of its own.
    if (m_processor)
        return m_processor->SortLinesByChannels(channels, ascending, skipProtected);
    DatabaseProcessor processor(m_db);
    return processor.SortLinesByChannels(channels, ascending, skipProtected);
}

bool CDlgSortAllbyMultipleChannels::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    std::vector<int> channels;
    std::vector<bool> ascending;
    // The checks are gathered anew on each OK, as the set of rows in use may have changed since
    // the last try.
    ClearCheckSet();
    for (int r = 0; r < kKeyRows; ++r) {
        const int channel = zrtool::CurrentColumn(m_channels[r]);
        // Unused rows are skipped, gaps included, and their direction is not checked. If rows 0
        // and 2 stand on columns 5 and 7 with directions 0 and 1, the keys are 5, 7 and the
        // ascending flags true, false.
        if (channel < 0)
            continue;
        AddCheckComboBox(m_orders[r], kTextNotEmpty, true);
        channels.push_back(channel);
        // Pushed together with the channel, so both vectors keep the same length and entry i of
        // one belongs to entry i of the other.
        ascending.push_back(m_orders[r]->currentIndex() == 0);
    }
    AddCheckComboBox(m_protected, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    if (channels.empty()) {
        zrtool::ToolMessage(Lang("No reference data selected for sorting!", "未选择排序参考数据！"), this);
        return false;
    }
    // Entry 0 is "Yes", which sorts the protected columns too; the check above has already ruled
    // out an empty choice.
    const bool skipProtected = m_protected->currentIndex() != 0;
    m_cancelled = !zrsortui::RunSortWork(this, *m_db, m_busyKey, m_progress, [&](DatabaseProcessor& p) {
        m_processor = &p;
        const bool done = SortLines(channels, ascending, skipProtected);
        // Cleared as soon as the sort returns, so that a later direct call of SortLines does not
        // use a processor from a finished run.
        m_processor = nullptr;
        return done;
    });
    // Reached after a cancel as well: the choices are kept and the result is Accepted, so callers
    // must ask WasCancelled to tell the two apart.
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
