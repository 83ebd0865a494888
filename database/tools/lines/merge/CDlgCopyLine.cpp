/*
 * Lets the user pick a source line and type or pick a target name, then has DatabaseProcessor copy
 * the points. Building the dialog fills both line boxes in one display order and then applies the
 * remembered settings over the defaults. OnOK validates, resolves names to line indices and asks
 * before overwriting, all before it opens the tool run. The run is then committed on success or
 * cancelled otherwise, and the dialog closes with Accepted in both cases.
 */
#include "database/tools/lines/merge/CDlgCopyLine.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "app/controls/ZoralComboBox.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "database/tools/lines/merge/ZrLineMergeUi.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

const QString kCopyLineFamily = QStringLiteral("LineTools");
const QString kCopyLineTool = QStringLiteral("CopyLine");
const QString kCopyLineInput = QStringLiteral("InputLine");
const QString kCopyLineOutput = QStringLiteral("OutputLine");

} // namespace

CDlgCopyLine::CDlgCopyLine(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgCopyLine::build()
{
    setWindowTitle(Lang("Copy Line", "复制测线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\LineToolsFolder\\CopyLine.htm"));
    auto* grid = new QGridLayout;
    m_raw = new ZoralComboBox(false, this);
    m_new = new ZoralComboBox(true, this);
    for (ZoralComboBox* box : {m_raw, m_new})
        box->setMinimumContentsLength(16);
    zrmerge::AddRow(grid, Lang("Raw Line", "原始测线"), m_raw, 1387,
                    Lang("The line whose points are copied", "要复制其数据点的测线"));
    zrmerge::AddRow(grid, Lang("New Line", "新测线"), m_new, 1418,
                    Lang("An existing line to overwrite, or the name of a new line", "要覆盖的已有测线，或输入新测线名"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrmerge::MakeButtons(this, Lang("Copy the line", "复制测线")));

    // One order table serves both boxes: the second fill uses the same database, so its result is
    // not kept, and OnOK looks up entries of either box in m_order. Adding, removing or sorting
    // entries in only one box would make it resolve to the wrong line.
    m_order = zrmerge::FillLines(m_raw, m_db);
    zrmerge::FillLines(m_new, m_db);
    m_raw->setCurrentIndex(m_db && m_db->GetIndex() >= 0 && m_raw->count() > 0 ? 0 : -1);
    m_new->setCurrentIndex(-1);
    m_new->setEditText(QString());
    loadSettings();
}

void CDlgCopyLine::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, kCopyLineFamily, kCopyLineTool);
    const QString input = settings.Read(kCopyLineInput);
    if (!input.isEmpty())
        m_raw->setCurrentIndex(zrmerge::FindExact(m_raw, input));
    m_new->setCurrentIndex(-1);
    m_new->setEditText(settings.Read(kCopyLineOutput));
}

void CDlgCopyLine::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kCopyLineFamily, kCopyLineTool);
    settings.Write(kCopyLineInput, m_raw->currentText());
    settings.Write(kCopyLineOutput, m_new->currentText());
    settings.Save();
}

// Does not call the base accept, which would close the dialog even when OnOK rejects the input.
// OnOK closes it through done() once the work has been tried.
void CDlgCopyLine::accept()
{
    OnOK();
}

bool CDlgCopyLine::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    // The check list is rebuilt on each OK, so that a second try after a rejected input does not
    // register the same boxes again.
    ClearCheckSet();
    AddCheckComboBox(m_raw, kTextNotEmpty, true);
    AddCheckComboBox(m_new, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const QString raw = m_raw->currentText();
    const QString typed = m_new->currentText().trimmed();
    // Names are compared without regard to case: raw "L100" against typed " l100 " is trimmed to
    // "l100" and refused.
    if (raw.compare(typed, Qt::CaseInsensitive) == 0) {
        zrtool::ToolMessage(Lang("The input line must be different from the output line!", "输入测线必须与输出测线不同！"),
                            this);
        return false;
    }
    const int source = zrmerge::LineOfEntry(m_order, m_raw->currentIndex());
    if (source < 0)
        return false;
    // An existing line of that name: the name as typed, else with the
    // "Defined" letter before it.
    int entry = m_new->findText(typed, Qt::MatchFixedString);
    if (entry < 0)
        entry = m_new->findText(QStringLiteral("D") + typed, Qt::MatchFixedString);
    // Stays -1 for a new line; otherwise it holds the database index of the line to overwrite, not
    // the entry number.
    int target = -1;
    if (entry >= 0) {
        target = zrmerge::LineOfEntry(m_order, entry);
        if (!zr::ZrMessageBox::AskYesNo(
                Lang("The line name already exists. Do you want to overwrite it?", "测线名已存在，是否覆盖？"),
                Lang("Copy Line", "复制测线"), this))
            return false;
    }

    // The type from the name's first letter; a Defined name is kept whole.
    const QString type = ProcessTools::GetLineStyle(typed);
    // With a type other than Defined, "L100" gives the number "100", while the single letter "L"
    // stays as it is, so the number is not emptied.
    QString number = typed;
    if (type != QLatin1String("Defined") && number.size() > 1)
        number = number.mid(1).trimmed();

    zrtool::ZrToolRun run(*m_db, m_busyKey);
    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Copy Lines...", "复制测线..."));
    DatabaseProcessor processor(m_db, &stepper);
    const int copied = processor.CopyLine(source, target, type, number);
    // The last step is asked for only after a successful copy, and a false from it counts as not
    // completed, so a cancel at the very end still undoes the copy.
    const bool completed = copied == 1 && stepper.Step(100, 100);
    stepper.End();
    if (completed) {
        run.Commit();
        saveSettings();
    } else {
        run.Cancel();
        m_cancelled = stepper.Cancelled();
        // A refused line is told; a cancel is the user's own doing and
        // leaves the inputs unremembered.
        if (!m_cancelled) {
            if (!processor.FailureText().isEmpty())
                zrtool::ToolMessage(processor.FailureText(), this);
            saveSettings();
        }
    }
    done(QDialog::Accepted);
    return true;
}
