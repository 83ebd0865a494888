/*
 * Masks repeated values of one column by running DatabaseProcessor::MaskRepeats as a single tool
 * run with step-by-step progress. The constructor builds the form and restores the last choices.
 * OnOK checks the controls and the column's protection, opens the run and the stepper, does the
 * masking and closes both through EndToolSteps, which reports whether the work was completed.
 * Completed or not, the choices are then saved and the dialog closes with Accepted, so a caller
 * needs WasCancelled to learn the difference.
 */
#include "database/tools/columns/repeat/CDlgRepeatChannelNeaten.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

// Takes the global progress display at construction; a replacement through SetProgress has to come
// before OnOK, which hands the display to the stepper.
CDlgRepeatChannelNeaten::CDlgRepeatChannelNeaten(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zrtool::GlobalToolProgress())
{
    build();
}

void CDlgRepeatChannelNeaten::build()
{
    setWindowTitle(Lang("Mask Repeated Values", "重复值置空"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\MaskRepeatedValues.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    // The combo is taken as a reference to the member pointer, so each call fills in the member
    // itself as well as moving on to the next row.
    const auto addRow = [&](const QString& text, QComboBox*& combo, int id, const QString& tip) {
        combo = zrtool::AddComboRow(this, grid, row++, text, id, tip, 18);
    };
    addRow(Lang("Target Column", "目标数据列"), m_column, 1373,
           Lang("The column whose repeated values are masked", "要将重复值置空的数据列"));
    addRow(Lang("Null Setting Method", "置空方式"), m_method, 1416,
           Lang("Which value of each run of equal values stays", "每段相同值中保留哪一个"));
    // The position of an entry is the method number: OnOK passes 0, 1 or 2 to MaskRepeats, and the
    // same number is saved. Reordering the entries would change what is masked and what a saved
    // choice means.
    m_method->addItem(Lang("Retain the First Value", "保留第一个值"));
    m_method->addItem(Lang("Retain the Last Value", "保留最后一个值"));
    m_method->addItem(Lang("Retain the Middle Value", "保留中间值"));
    m_method->setCurrentIndex(0);

    auto* buttons =
        zrtool::MakeToolButtons(this, Lang("Mask the repeated values of the selected lines", "将选中测线的重复值置空"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // An empty list is left without a selection, and the check in OnOK then stops the tool.
    if (zrtool::FillColumnCombo(m_column, m_db) > 0)
        m_column->setCurrentIndex(0);
    loadSettings();
}

void CDlgRepeatChannelNeaten::loadSettings()
{
    // Without a current line nothing is restored, and the first column and the first method stay
    // selected.
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, QStringLiteral("ChannelTools"), QStringLiteral("DummyRepeat"));
    using A = zrtool::ZrToolSettings::Apply;
    settings.RestoreIndex(m_column, QStringLiteral("Channel"), A::Always);
    settings.RestoreIndex(m_method, QStringLiteral("Dummy"), A::Always);
}

void CDlgRepeatChannelNeaten::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("ChannelTools"), QStringLiteral("DummyRepeat"));
    settings.WriteIndex(QStringLiteral("Channel"), m_column->currentIndex());
    settings.WriteIndex(QStringLiteral("Dummy"), m_method->currentIndex());
    settings.Save();
}

void CDlgRepeatChannelNeaten::accept()
{
    OnOK();
}

bool CDlgRepeatChannelNeaten::OnOK()
{
    m_cancelled = false;
    ClearCheckSet();
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    AddCheckComboBox(m_method, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;
    const int channel = zrtool::CurrentColumn(m_column);
    ZrLine* line = m_db->GetCurLine();
    ZrChannel* ch = line ? line->GetChannel(channel) : nullptr;
    // Tested before the run is opened, so a refused column leaves the database untouched and the
    // dialog open for another choice.
    if (ch && ch->GetChannelProtect()) {
        zr::ZrMessageBox::Show(zrtool::ProtectedColumnText(), QStringLiteral("Zoral"), QMessageBox::Ok,
                               QMessageBox::Critical, this);
        return false;
    }
    // The run is opened before the first change, because a cancel goes back to the state it
    // started from. The stepper is shared with the processor, so the masking reports its progress
    // through it.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, windowTitle());
    DatabaseProcessor processor(m_db, &stepper);
    const int result = processor.MaskRepeats(channel, m_method->currentIndex());
    // Only a result of 1 counts as finished work; with 0, for example, EndToolSteps is given
    // false. What it returns decides the cancelled flag.
    const bool completed = zrtool::EndToolSteps(run, stepper, result == 1);
    if (!completed)
        m_cancelled = true;
    // Saved after the run has been ended, so the choices are remembered after a cancel too.
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
