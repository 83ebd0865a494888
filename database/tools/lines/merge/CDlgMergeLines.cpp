/*
 * Collects a first line, one or several further lines and an output name, and has
 * DatabaseProcessor join them into a single line. The second line box carries an extra leading
 * entry that opens the line picker, so its entries are shifted by one against the shared order
 * table. OnOK settles every question to the user before it opens the tool run, then commits or
 * cancels that run by the result. The inputs are remembered after each attempted merge, whether it
 * succeeded or not.
 */
#include "database/tools/lines/merge/CDlgMergeLines.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "app/controls/ZoralComboBox.h"
#include "database/columns/ZrDialogText.h"
#include "database/pickers/CDlgLineSelection.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/merge/ZrLineMergeUi.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

const QString kMergeLinesFamily = QStringLiteral("LineTools");
const QString kMergeLinesTool = QStringLiteral("MergeLines");
const QString kMergeLinesLine1 = QStringLiteral("Line1");
const QString kMergeLinesLine2 = QStringLiteral("Line2");
const QString kMergeLinesNew = QStringLiteral("NewLine");
const QString kMergeLinesDel = QStringLiteral("DelLine");

} // namespace

CDlgMergeLines::CDlgMergeLines(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgMergeLines::build()
{
    setWindowTitle(Lang("Merge Lines", "合并测线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\LineToolsFolder\\LinesMerge.htm"));
    auto* grid = new QGridLayout;
    m_line1 = new ZoralComboBox(false, this);
    m_line2 = new ZoralComboBox(false, this);
    m_output = new ZoralComboBox(true, this);
    m_retain = new QComboBox(this);
    // The braced list needs a single element type for the range loop, hence the casts of the
    // ZoralComboBox pointers to the QComboBox base that m_retain already has.
    for (QComboBox* box : {static_cast<QComboBox*>(m_line1), static_cast<QComboBox*>(m_line2),
                           static_cast<QComboBox*>(m_output), m_retain})
        box->setMinimumContentsLength(16);
    zrmerge::AddRow(grid, Lang("Merged Line 1", "合并测线1"), m_line1, 1478,
                    Lang("The line whose points come first", "其数据点排在最前的测线"));
    zrmerge::AddRow(grid, Lang("Merged Line 2", "合并测线2"), m_line2, 1480,
                    Lang("The line appended after line 1, or List Selection to pick several in order",
                         "接在测线1之后的测线，或选择“列表选择”按顺序挑选多条测线"));
    zrmerge::AddRow(grid, Lang("Output New Line", "输出新测线"), m_output, 1481,
                    Lang("The name of the merged line; an existing line of that name is replaced",
                         "合并后测线的名称；同名的已有测线将被替换"));
    zrmerge::AddRow(grid, Lang("Whether to Retain Raw Lines", "是否保留原始测线"), m_retain, 2243,
                    Lang("Keep or delete the lines that were merged", "保留或删除参与合并的测线"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrmerge::MakeButtons(this, Lang("Merge the lines", "合并测线")));

    m_order = zrmerge::FillLines(m_line1, m_db);
    m_line2->clear();
    m_line2->AddItem(zrtool::ListSelectionText(), ZoralComboBox::kSelected);
    for (int i = 0; i < m_line1->count(); ++i)
        m_line2->AddItem(m_line1->itemText(i), m_line1->itemData(i).toInt());
    zrmerge::FillLines(m_output, m_db);
    m_line1->setCurrentIndex(m_line1->count() > 0 ? 0 : -1);
    // Entry 1 is the first real line. In a database without lines the count is 1, only List
    // Selection is present, and nothing is selected.
    m_line2->setCurrentIndex(m_line2->count() > 1 ? 1 : -1);
    m_output->setCurrentIndex(-1);
    m_output->setEditText(QString());
    m_retain->addItem(Lang("Not Retain", "不保留"));
    m_retain->addItem(Lang("Retain", "保留"));
    m_retain->setCurrentIndex(0);
    loadSettings();
}

void CDlgMergeLines::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, kMergeLinesFamily, kMergeLinesTool);
    const QString line1 = settings.Read(kMergeLinesLine1);
    const int entry1 = zrmerge::FindExact(m_line1, line1);
    // A remembered line that is no longer listed leaves the default selection from build() in
    // place.
    if (!line1.isEmpty() && entry1 >= 0)
        m_line1->setCurrentIndex(entry1);
    const QString line2 = settings.Read(kMergeLinesLine2);
    const int entry2 = zrmerge::FindExact(m_line2, line2);
    if (!line2.isEmpty() && entry2 >= 0)
        m_line2->setCurrentIndex(entry2);
    m_output->setCurrentIndex(-1);
    m_output->setEditText(settings.Read(kMergeLinesNew));
    settings.RestoreIndex(m_retain, kMergeLinesDel, zrtool::ZrToolSettings::SkipEmpty);
    // Guarantees a definite choice after the restore, since OnOK treats anything but index 1 as
    // Not Retain.
    if (m_retain->currentIndex() < 0)
        m_retain->setCurrentIndex(0);
}

void CDlgMergeLines::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kMergeLinesFamily, kMergeLinesTool);
    settings.Write(kMergeLinesLine1, m_line1->currentText());
    settings.Write(kMergeLinesLine2, m_line2->currentText());
    settings.Write(kMergeLinesNew, m_output->currentText());
    settings.WriteIndex(kMergeLinesDel, m_retain->currentIndex());
    settings.Save();
}

// Leaves the closing to OnOK, so a failed check or a declined question keeps the dialog open with
// its inputs.
void CDlgMergeLines::accept()
{
    OnOK();
}

bool CDlgMergeLines::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    if (m_line1->currentText().isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify merge line 1!", "请指定合并测线1！"), this);
        return false;
    }
    if (m_line2->currentText().isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify merge line 2!", "请指定合并测线2！"), this);
        return false;
    }
    const QString outputName = m_output->currentText().trimmed();
    if (outputName.isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify the new output line!", "请指定输出新测线！"), this);
        return false;
    }
    // The remembered name is the trimmed one.
    m_output->setEditText(outputName);
    const int line1 = zrmerge::LineOfEntry(m_order, m_line1->currentIndex());
    if (line1 < 0)
        return false;
    std::vector<int> lines;
    const int entry2 = m_line2->currentIndex();
    // Entry 3, for example, is display position 2 and is looked up as such in m_order. Entry 0
    // opens the picker instead, whose lines are passed on in the order it returns them. Leaving
    // the picker without OK returns to this dialog with the database untouched.
    if (entry2 >= 1) {
        const int line2 = zrmerge::LineOfEntry(m_order, entry2 - 1);
        if (line2 < 0)
            return false;
        lines.push_back(line2);
    } else {
        CDlgLineSelection picker(m_db, this);
        if (zr::ZrModalDialog::Run(picker) != QDialog::Accepted)
            return false;
        lines = picker.Lines();
    }
    int existing = -1;
    // MatchFixedString without the case flag ignores case, so typing "l100" finds an existing
    // "L100" and leads to the replace question. The output box has no leading extra entry, so the
    // entry found goes into m_order without a shift; existing stays -1 for a new name.
    const int outputEntry = m_output->findText(outputName, Qt::MatchFixedString);
    if (outputEntry >= 0) {
        if (!zr::ZrMessageBox::AskYesNo(
                Lang("The new line already exists,whether to replace it?", "新测线已存在，是否替换？"),
                Lang("Lines Merge", "测线合并"), this))
            return false;
        existing = zrmerge::LineOfEntry(m_order, outputEntry);
    }

    // Opened only after the last question, so none of the early returns above leaves a run to be
    // undone. The busy key is read here, which means SetBusyKey must be called before OnOK.
    zrtool::ZrToolRun run(*m_db, m_busyKey);
    hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Lines Merge", "测线合并"), 500);
    stepper.Step(0, 100);
    DatabaseProcessor processor(m_db, &stepper);
    const int merged = processor.MergeLines(line1, lines, existing, outputName, m_retain->currentIndex() == 1 ? 1 : 0);
    // Both the merge and the closing step must succeed. A cancel noticed only at this step still
    // takes the cancel branch, which also brings back source lines already deleted.
    const bool completed = merged == 1 && stepper.Step(100, 100);
    stepper.End();
    if (completed) {
        run.Commit();
    } else {
        run.Cancel();
        m_cancelled = stepper.Cancelled();
        if (!m_cancelled && !processor.FailureText().isEmpty())
            zrtool::ToolMessage(processor.FailureText(), this);
    }
    // Runs after the commit or cancel, and for all outcomes: unlike the copy dialog, a cancelled
    // merge also remembers its inputs.
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
