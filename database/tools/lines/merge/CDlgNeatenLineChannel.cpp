/*
 * Distributes the points of one line to the lines named in a reference column, with the moving
 * itself done by DatabaseProcessor. It can be started from a grid view, which supplies the
 * database, the busy key and the window to refresh, or from a bare database. Construction selects
 * the current line and then lets remembered settings override it. OnOK checks line and column,
 * does the work inside one tool run, ends that run, and only then refreshes the view, saves the
 * settings and closes.
 */
#include "database/tools/lines/merge/CDlgNeatenLineChannel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/controls/ZoralComboBox.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "database/tools/lines/merge/ZrLineMergeUi.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kNeatenFamily = QStringLiteral("LineTools");
const QString kNeatenTool = QStringLiteral("NeatenLineChannel");
const QString kNeatenInput = QStringLiteral("InputLine");
const QString kNeatenChannel = QStringLiteral("Channel");
const QString kNeatenRemove = QStringLiteral("LineRemove");

} // namespace

// The view doubles as parent when none is given. A null view leaves m_db null too; the dialog is
// still built, but OnOK then returns false before doing anything.
CDlgNeatenLineChannel::CDlgNeatenLineChannel(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameToolProgress())
{
    build();
}

CDlgNeatenLineChannel::CDlgNeatenLineChannel(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgNeatenLineChannel::build()
{
    setWindowTitle(Lang("Collate Line by Reference Column", "按参考列整理测线"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\LineToolsFolder\\CollateLinesByReferenceColumn.htm"));
    auto* grid = new QGridLayout;
    m_line = new ZoralComboBox(false, this);
    m_column = new QComboBox(this);
    m_retain = new QComboBox(this);
    for (QComboBox* box : {static_cast<QComboBox*>(m_line), m_column, m_retain})
        box->setMinimumContentsLength(16);
    zrmerge::AddRow(grid, Lang("Collate Line", "整理测线"), m_line, 1478,
                    Lang("The line whose points are moved into the lines they name",
                         "将其数据点移入各自所指测线的测线"));
    zrmerge::AddRow(grid, Lang("Line Reference Column", "测线参考列"), m_column, 1373,
                    Lang("The column holding the line name of each point", "存放各点所属测线名的数据列"));
    zrmerge::AddRow(grid, Lang("Retain Raw Line", "保留原始测线"), m_retain, 1686,
                    Lang("Keep the collated line's points, or remove them (and the line when nothing is left)",
                         "保留被整理测线的数据点，或将其删除（点全部移走时删除该测线）"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrmerge::MakeButtons(this, Lang("Collate the line", "整理测线")));

    m_order = zrmerge::FillLines(m_line, m_db);
    const int current = m_db ? m_db->GetIndex() : -1;
    const auto it = std::find(m_order.begin(), m_order.end(), current);
    m_line->setCurrentIndex(current >= 0 && it != m_order.end() ? int(it - m_order.begin()) : -1);
    zrtool::FillColumnCombo(m_column, m_db);
    m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
    m_retain->addItem(Lang("Yes", "是"));
    m_retain->addItem(Lang("No", "否"));
    m_retain->setCurrentIndex(0);
    loadSettings();
}

void CDlgNeatenLineChannel::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, kNeatenFamily, kNeatenTool);
    const int entry = zrmerge::FindExact(m_line, settings.Read(kNeatenInput));
    if (entry >= 0)
        m_line->setCurrentIndex(entry);
    // The column is remembered by its position in the box, not by name, so after columns are added
    // or removed the same setting can select another column. The line above is remembered by name.
    settings.RestoreIndex(m_column, kNeatenChannel, zrtool::ZrToolSettings::Always);
    settings.RestoreIndex(m_retain, kNeatenRemove, zrtool::ZrToolSettings::SkipEmpty);
    if (m_retain->currentIndex() < 0)
        m_retain->setCurrentIndex(0);
}

void CDlgNeatenLineChannel::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kNeatenFamily, kNeatenTool);
    settings.Write(kNeatenInput, m_line->currentText());
    settings.WriteIndex(kNeatenChannel, m_column->currentIndex());
    // The stored index is 0 for keeping the raw line and 1 for removing it, the reverse of the
    // retain box in the merge dialog. Swapping the two entries would invert settings already
    // saved.
    settings.WriteIndex(kNeatenRemove, m_retain->currentIndex());
    settings.Save();
}

// Goes through OnOK alone, so a missing line or column leaves the dialog open after its message.
void CDlgNeatenLineChannel::accept()
{
    OnOK();
}

bool CDlgNeatenLineChannel::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    const int line = zrmerge::LineOfEntry(m_order, m_line->currentIndex());
    if (line < 0) {
        zrtool::ToolMessage(Lang("Please specify the lines to arrange!", "请指定要整理的测线！"), this);
        return false;
    }
    const int column = zrtool::CurrentColumn(m_column);
    if (column < 0) {
        zrtool::ToolMessage(Lang("Please specify reference channel!", "请指定参考列！"), this);
        return false;
    }
    // Only an explicit No removes points: index 1 gives 1, while Yes and an empty selection both
    // give 0 and keep the line.
    const int remove = m_retain->currentIndex() == 1 ? 1 : 0;

    // Begins after both checks, so a rejected input never opens a run.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Arrange lines by reference channel...", "按参考列整理测线..."));
    DatabaseProcessor processor(m_db, &stepper);
    const int collated = processor.NeatenLineChannel(line, column, remove);
    // The final step is skipped when the collation failed; when it is reached and reports a
    // cancel, the finished collation is rolled back as well.
    const bool completed = collated == 1 && stepper.Step(100, 100);
    stepper.End();
    if (completed) {
        run.Commit();
    } else {
        run.Cancel();
        // Tells a cancel from a refusal: the processor's failure text is shown only when the user
        // did not stop the work.
        m_cancelled = stepper.Cancelled();
        if (!m_cancelled && !processor.FailureText().isEmpty())
            zrtool::ToolMessage(processor.FailureText(), this);
    }
    // Must follow the commit or cancel, so that the view shows the final state: the collated
    // lines, or the restored ones. It is done here for both outcomes, before the dialog closes.
    zrtool::RefreshAfterTool(m_view, m_db);
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
