/*
 * Carries out the shared OK sequence of the split dialogs and lays out their rows. A derived
 * constructor adds rows to the grid and then the buttons below them; OnOK later calls the derived
 * Validate, RunWork, Refresh and SaveSettings in that order. The outcome in m_result decides
 * whether the run is committed or cancelled.
 */
#include "database/tools/lines/split/CDlgLineSplitBase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/controls/ZoralComboBox.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

// A database passed in wins over the view's own. With neither, m_db stays null and OnOK returns
// false at once.
CDlgLineSplitBase::CDlgLineSplitBase(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(db ? db : (view ? view->GetDataBase() : nullptr)),
      m_progress(zr::FrameToolProgress())
{
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(1, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(m_grid);
}

void CDlgLineSplitBase::addRow(const QString& label, QWidget* control, int id, const QString& tip)
{
    zrtool::AddFormRow(m_grid, m_rows++, label, control, id, tip, this);
}

void CDlgLineSplitBase::AddBeside(QWidget* control, QWidget* extra)
{
    const int at = m_grid->indexOf(control);
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    // The extra widget goes one column to the right, so a control in column 1 gets it in column 2.
    m_grid->getItemPosition(at, &row, &column, &rows, &columns);
    m_grid->addWidget(extra, row, column + 1);
}

QComboBox* CDlgLineSplitBase::AddComboRow(const QString& label, int id, const QString& tip)
{
    auto* combo = new QComboBox(this);
    combo->setMinimumContentsLength(20);
    addRow(label, combo, id, tip);
    return combo;
}

ZoralComboBox* CDlgLineSplitBase::AddLineComboRow(const QString& label, int id, const QString& tip, bool withEdit)
{
    auto* combo = new ZoralComboBox(withEdit, this);
    combo->setMinimumContentsLength(20);
    addRow(label, combo, id, tip);
    return combo;
}

QLineEdit* CDlgLineSplitBase::AddEditRow(const QString& label, int id, const QString& tip)
{
    auto* edit = new QLineEdit(this);
    addRow(label, edit, id, tip);
    return edit;
}

void CDlgLineSplitBase::FinishLayout(const QString& okTip)
{
    // The cast relies on the vertical layout the constructor installed; a derived dialog must not
    // replace it.
    auto* buttons = zrtool::MakeToolButtons(this, okTip);
    static_cast<QVBoxLayout*>(layout())->addWidget(buttons);
}

// Does not pass on to the base accept(), which would close the dialog even after a failed check.
// OnOK closes it through done() instead.
void CDlgLineSplitBase::accept()
{
    OnOK();
}

void CDlgLineSplitBase::Refresh()
{
    zrtool::RefreshAfterTool(m_view, m_db);
}

bool CDlgLineSplitBase::OnOK()
{
    if (!m_db || !Validate())
        return false;

    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(ProgressText(), 500);
    stepper.Step(0, 100);
    DatabaseProcessor processor(m_db, &stepper);
    m_result = RunWork(processor);
    // A refusal's reason, before the return to the checkpoint replaces it.
    const QString refusal = m_result == zrsplit::kSplitRefused ? m_db->GetLastError() : QString();
    stepper.End();
    // Anything but kSplitDone is rolled back, kSplitInvalid included.
    if (m_result == zrsplit::kSplitDone)
        run.Commit();
    else
        run.Cancel();
    if (m_result == zrsplit::kSplitRefused)
        zrtool::ToolMessage(refusal.isEmpty() ? Lang("The database refused a new line.", "数据库拒绝添加新测线。")
                                              : refusal,
                            parentWidget());
    // Comes after the commit or cancel, so the window shows the database in its final state.
    Refresh();
    SaveSettings();
    done(QDialog::Accepted);
    return true;
}
