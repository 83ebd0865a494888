/*
 * Thins a column into another one by giving the target a coarser increment and letting
 * DatabaseProcessor fill it. OnOK checks the fields, multiplies the source's increment on the
 * current line by the factor, and then creates the target, sets its increment and runs the
 * decimation inside one ZrToolRun. Opening the run before the target is added lets a cancel take
 * back the new column too. Unlike the two copy dialogs, it drives the run and the stepper itself
 * instead of going through RunCopyWork.
 */
#include "database/tools/columns/copy/CDlgDecimate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <climits>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/copy/ZrColumnCopyForm.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

CDlgDecimate::CDlgDecimate(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zrtool::GlobalToolProgress())
{
    build();
}

void CDlgDecimate::build()
{
    setWindowTitle(Lang("Data Decimate", "数据抽稀"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\DataDecimate.htm"));
    auto* grid = new QGridLayout;
    m_column = zrcolcopy::NewColumnCombo(this, false);
    // Starts at 2, the smallest factor OnOK accepts.
    m_factor = zrcolcopy::NewNumberEdit(this, QStringLiteral("2"));
    m_newColumn = zrcolcopy::NewColumnCombo(this, true);
    zrcolcopy::AddFormRow(grid, Lang("Decimating Column", "抽稀数据列"), m_column,
                          Lang("The column thinned on the selected lines", "在选中测线上抽稀的数据列"), 1373);
    zrcolcopy::AddFormRow(grid, Lang("Decimating Factor(>1)", "抽稀因子(>1)"), m_factor,
                          Lang("Keep one point in this many", "每隔多少个点保留一个"), 1169);
    zrcolcopy::AddFormRow(grid, Lang("New Column", "新数据列"), m_newColumn,
                          Lang("The column that receives the thinned values", "接收抽稀结果的数据列"), 2334);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(this, Lang("Decimate the column on the selected lines",
                                                    "在选中测线上抽稀数据列")));

    if (zrtool::FillColumnCombo(m_column, m_db) > 0)
        m_column->setCurrentIndex(0);
    zrtool::FillColumnCombo(m_newColumn, m_db);
    // Filling the combo makes its first column current, so the target is blanked to make the user
    // choose one.
    m_newColumn->setCurrentIndex(-1);
    m_newColumn->clearEditText();
    // Needs the filled combos and overrides the defaults, hence its place at the end.
    loadSettings();
}

void CDlgDecimate::loadSettings()
{
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("Decimate"));
    settings.RestoreIndex(m_column, QStringLiteral("Channel"));
    settings.RestoreText(static_cast<QWidget*>(m_factor), QStringLiteral("Factor"));
    settings.RestoreText(m_newColumn, QStringLiteral("NewChannel"));
}

void CDlgDecimate::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("Decimate"));
    settings.WriteIndex(QStringLiteral("Channel"), m_column->currentIndex());
    settings.Write(QStringLiteral("Factor"), m_factor->text());
    settings.Write(QStringLiteral("NewChannel"), m_newColumn->currentText());
    settings.Save();
}

// OnOK decides whether the dialog closes, so the base class's accept is not called.
void CDlgDecimate::accept()
{
    OnOK();
}

bool CDlgDecimate::OnOK()
{
    m_cancelled = false;
    // The set of checks is built anew on each OK, because a refused dialog can be confirmed again.
    ClearCheckSet();
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    AddCheckEditBox(m_factor, kPositiveInteger, true);
    AddCheckComboBox(m_newColumn, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const long long factor = zrcolcopy::LeadingInteger(m_factor->text());
    // A factor of 1 passes the positive-integer check but would thin nothing, so it is refused
    // separately.
    if (factor <= 1) {
        zrtool::ToolMessage(Lang("The decimate factor must be greater than 1!", "抽稀因子必须大于 1！"), this);
        return false;
    }
    const QString name = m_newColumn->currentText();
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    const int source = zrtool::CurrentColumn(m_column);
    // The current line supplies the source's increment and data style. A missing database or line
    // also ends in a null src, so the test below covers m_db before it is dereferenced.
    ZrChannel* src = line ? line->GetChannel(source) : nullptr;
    if (!src)
        return false;
    // An existing column of that name is the output: it must not be protected.
    const int existing = m_db->GetChannelIndex(name);
    if (existing >= 0 && zrtool::RefuseProtectedColumns(*m_db, {existing}, this))
        return false;
    // A source increment of 10 with a factor of 3 gives 30. The limit is checked because the
    // database takes the increment as an int.
    const long long increment = factor * static_cast<long long>(src->GetChannelIncrement());
    if (increment > INT_MAX) {
        zrtool::ToolMessage(Lang("The new increment (factor times the column's increment) is too large!",
                                 "新增量（抽稀因子乘以数据列增量）过大！"),
                            this);
        return false;
    }

    // From here on the early return has to cancel the run; the checks above can simply return
    // because nothing has been changed yet.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    const int target = m_db->AddChannel(name, src->GetChannelDataStyle(), 1);
    if (target < 0) {
        run.Cancel();
        return false;
    }
    // Must precede DecimateChannel: the factor is not passed to it, so the target's increment is
    // what carries the requested spacing.
    m_db->SetChannelIncrement(target, static_cast<int>(increment));
    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Decimate Column...", "抽稀数据列..."));
    DatabaseProcessor processor(m_db, &stepper);
    const int result = processor.DecimateChannel(source, target);
    // Any result other than 1 counts as not completed, whether the user cancelled or the work
    // failed.
    const bool completed = zrtool::EndToolSteps(run, stepper, result == 1);
    if (completed) {
        zrtool::RefreshAfterTool(m_view, m_db);
        saveSettings();
    } else {
        // The dialog still closes with Accepted below, so this flag is what tells the caller that
        // nothing was kept.
        m_cancelled = true;
    }
    done(QDialog::Accepted);
    return true;
}
