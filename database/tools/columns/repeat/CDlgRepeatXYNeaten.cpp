/*
 * Runs the modal form that merges points lying at one location, from filling its controls to
 * ending the tool run. Construction creates the controls, fills the column lists and puts
 * remembered inputs over the defaults. OK goes through accept() to OnOK(), which checks the
 * inputs, turns combo choices into column indexes and leaves the merging to DatabaseProcessor. The
 * database is changed only between the opening of a ZrToolRun and its Commit or Cancel, so each
 * refusal has to come before that.
 */
#include "database/tools/columns/repeat/CDlgRepeatXYNeaten.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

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

namespace {

const QString kRepeatXYFamily = QStringLiteral("ColumnTools");
const QString kRepeatXYTool = QStringLiteral("RepeatPointNeaten");

} // namespace

CDlgRepeatXYNeaten::CDlgRepeatXYNeaten(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zrtool::GlobalToolProgress())
{
    build();
}

void CDlgRepeatXYNeaten::build()
{
    setWindowTitle(Lang("Data Collation of Same Location", "同位置数据整理"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\RepeatXYNeaten.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, text, field, id, tip);
    };
    m_x = new QComboBox(this);
    m_y = new QComboBox(this);
    m_target = new QComboBox(this);
    m_method = new QComboBox(this);
    for (QComboBox* c : {m_x, m_y, m_target, m_method})
        c->setMinimumContentsLength(18);
    m_range = new QLineEdit(QStringLiteral("200"), this);
    addRow(Lang("X Column", "X 数据列"), m_x, 2031, Lang("The X coordinate of the points", "点的 X 坐标"));
    addRow(Lang("Y Column", "Y 数据列"), m_y, 2053, Lang("The Y coordinate of the points", "点的 Y 坐标"));
    addRow(Lang("Target Column", "目标数据列"), m_target, 1373,
           Lang("The values merged at a repeated location", "同一位置上合并的数据"));
    addRow(Lang("Process Method", "处理方法"), m_method, 1473,
           Lang("What the first point of a location keeps", "位置上第一个点保留的值"));
    addRow(Lang("Search Range", "搜索范围"), m_range, 2719,
           Lang("Points compared after each point, counting the point itself", "每个点之后比较的点数（含该点）"));
    // The item order is a contract: OnOK passes the combo index on as the method, and the
    // positions match ZrLocationMethod, 0 maximum, 1 minimum, 2 average, 3 first value.
    m_method->addItem(Lang("Keep Maximum", "保留最大值"));
    m_method->addItem(Lang("Keep Minimum", "保留最小值"));
    m_method->addItem(Lang("Keep Average", "保留平均值"));
    m_method->addItem(Lang("Keep First Value", "保留第一个值"));
    m_method->setCurrentIndex(0);

    auto* buttons = zrtool::MakeToolButtons(
        this, Lang("Merge the repeated locations of the selected lines", "整理选中测线上的重复位置"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // Without a database or a current line there are no columns to list. The controls exist by
    // now, so the accessors still return valid widgets, but the column combos stay unfilled.
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillXYCombos(m_x, m_y, m_db);
    const int count = zrtool::FillColumnCombo(m_target, m_db);
    const int xIndex = m_db->GetXIndex();
    const int yIndex = m_db->GetYIndex();
    // The target defaults to the first column that is neither X nor Y: with X at 0 and Y at 1 it
    // is column 2. Clearing the selection first means that a line with no other column ends up
    // with no target rather than with a coordinate.
    m_target->setCurrentIndex(-1);
    for (int c = 0; c < count; ++c)
        if (c != xIndex && c != yIndex) {
            zrtool::SelectColumn(m_target, c);
            break;
        }
    // Comes last because the combos must hold their items before an index can be restored, and
    // because remembered inputs take precedence over the defaults set above.
    loadSettings();
}

void CDlgRepeatXYNeaten::loadSettings()
{
    const zrtool::ZrToolSettings settings(m_db, kRepeatXYFamily, kRepeatXYTool);
    settings.RestoreIndex(m_x, QStringLiteral("XChannel"));
    settings.RestoreIndex(m_y, QStringLiteral("YChannel"));
    settings.RestoreIndex(m_target, QStringLiteral("Channel"));
    settings.RestoreIndex(m_method, QStringLiteral("Method"));
    settings.RestoreText(m_range, QStringLiteral("SearchRange"));
}

// The keys must stay the same as in loadSettings(). Columns are remembered by their position in
// the combo, not by name.
void CDlgRepeatXYNeaten::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, kRepeatXYFamily, kRepeatXYTool);
    settings.WriteIndex(QStringLiteral("XChannel"), m_x->currentIndex());
    settings.WriteIndex(QStringLiteral("YChannel"), m_y->currentIndex());
    settings.WriteIndex(QStringLiteral("Channel"), m_target->currentIndex());
    settings.WriteIndex(QStringLiteral("Method"), m_method->currentIndex());
    settings.Write(QStringLiteral("SearchRange"), m_range->text());
    settings.Save();
}

void CDlgRepeatXYNeaten::accept()
{
    // The result can be dropped because OnOK() closes the dialog itself through done(). The base
    // accept() is not called, so a failed check leaves the dialog open.
    OnOK();
}

bool CDlgRepeatXYNeaten::OnOK()
{
    m_cancelled = false;
    // The check set is rebuilt on every attempt, since a failed one leaves the dialog open and OK
    // can be pressed again.
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true);
    AddCheckComboBox(m_y, kTextNotEmpty, true);
    AddCheckComboBox(m_target, kTextNotEmpty, true);
    AddCheckComboBox(m_method, kTextNotEmpty, true);
    AddCheckEditBox(m_range, kPositiveInteger, true);
    if (!CheckControlSet() || !m_db)
        return false;
    const int x = zrtool::CurrentColumn(m_x);
    const int y = zrtool::CurrentColumn(m_y);
    const int target = zrtool::CurrentColumn(m_target);
    const int method = m_method->currentIndex();
    bool ok = false;
    long long range = m_range->text().trimmed().toLongLong(&ok);
    // A count of digits past the 64-bit range still means "every point".
    if (!ok)
        range = std::numeric_limits<long long>::max();
    // A range of 0 is turned away before the run is opened, so there is nothing to undo and no
    // input is saved.
    if (range < 1)
        return false;

    ZrLine* line = m_db->GetCurLine();
    // Protection is read from the current line's channel only; with no current line, tc is null
    // and the test below is skipped.
    ZrChannel* tc = line ? line->GetChannel(target) : nullptr;
    if (tc && tc->GetChannelProtect()) {
        // Refused by the work: nothing changes and the dialog ends as usual.
        zr::ZrMessageBox::Show(zrtool::ProtectedColumnText(), QStringLiteral("Zoral"), QMessageBox::Ok,
                               QMessageBox::Critical, this);
        saveSettings();
        done(QDialog::Accepted);
        return true;
    }
    // From here on the function has no early return, so the run reaches exactly one of Commit or
    // Cancel.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, windowTitle());
    DatabaseProcessor processor(m_db, &stepper);
    const bool finished = processor.CollateSameLocation(x, y, target, method, range);
    // The closing step is reached only when the work finished, and a false result from it still
    // sends the run to Cancel instead of Commit.
    const bool completed = finished && stepper.Step(100, 100);
    stepper.End();
    if (completed) {
        run.Commit();
    } else {
        run.Cancel();
        // The flag comes from the stepper rather than from the failure itself, so work that
        // stopped for another reason is undone without being reported as cancelled.
        m_cancelled = stepper.Cancelled();
    }
    // Saved after either outcome, so the inputs are remembered even when the run was cancelled.
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
