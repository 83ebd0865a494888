/*
 * Renumbers the fiducials of chosen columns from a base number and an increment typed by the user.
 * The constructors build the form, fill the column and line lists and then restore the remembered
 * inputs. OK goes through OnOK, which checks the controls, resolves the target entry to columns
 * and the scope entry to lines, and hands both to DatabaseProcessor on the calling thread. The
 * window is refreshed after the change, and the inputs are saved only when the change was made.
 */
#include "database/tools/columns/fiducial/CDlgChangeFiducialChannel.h"

#include <QDialogButtonBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/delete/ZrColumnEditUi.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"

using zr::Lang;

namespace {
const QString kChangeFidFamily = QStringLiteral("ColumnTools");
const QString kChangeFidTool = QStringLiteral("ChangeFiducialChannel");
} // namespace

// Without a parent of its own the dialog belongs to the view. A null view leaves the database null
// as well; the form is still built, but no settings are restored and OnOK returns false.
CDlgChangeFiducialChannel::CDlgChangeFiducialChannel(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

CDlgChangeFiducialChannel::CDlgChangeFiducialChannel(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db)
{
    build();
}

QString CDlgChangeFiducialChannel::StartText()
{
    return Lang("It must start at 1!", "必须从1开始！");
}

QString CDlgChangeFiducialChannel::IncrementText()
{
    return Lang("The base increment must be greater than 1!", "基点增量必须大于1！");
}

void CDlgChangeFiducialChannel::build()
{
    setWindowTitle(Lang("Fiducial Modification of Column Data", "列数据基点修改"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\ColumnDataFiducialModification.htm"));
    auto* grid = new QGridLayout;
    m_target = new QComboBox(this);
    m_target->setMinimumContentsLength(18);
    m_target->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zrcoledit::AddRow(this, grid, Lang("Target Column", "目标列"), m_target, 1373,
                      Lang("The column to renumber, or \"List Selection\" to choose several",
                           "要修改基点的数据列，或选“列表选择”选取多列"));
    m_base = new QLineEdit(QStringLiteral("1"), this);
    zrcoledit::AddRow(this, grid, Lang("New Base Number", "新基点号"), m_base, 1171,
                      Lang("The fiducial number of the first point (1 or more)", "第一个点的基点号（不小于1）"));
    m_increment = new QLineEdit(QStringLiteral("1"), this);
    zrcoledit::AddRow(this, grid, Lang("Increment", "增量"), m_increment, 1205,
                      Lang("Fiducials between two points (1 or more)", "相邻两点的基点间隔（不小于1）"));
    m_scope = new QComboBox(this);
    zrcoledit::AddRow(this, grid, Lang("Line Selection", "测线选择"), m_scope, 1477,
                      Lang("The lines whose columns are changed", "修改哪些测线的数据列"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrcoledit::MakeButtons(
        this, Lang("Give the columns the new base number and increment", "为数据列设置新的基点号和增量")));

    // The target list gets an extra entry for choosing several columns and leaves protected
    // columns out.
    zrtool::ColumnComboOptions options;
    options.listSelection = true;
    options.skipProtected = true;
    zrtool::FillColumnCombo(m_target, m_db, options);
    // Index -1 means no selection, which is what an empty list needs; the not-empty check in OnOK
    // then has no text to accept.
    m_target->setCurrentIndex(m_target->count() > 0 ? 0 : -1);
    zrtool::FillScopeCombo(m_scope, true, zrtool::kCurrentLine);
    // Remembered combo choices are stored as positions, so they can be restored only after both
    // lists are filled. They replace the defaults set above.
    loadSettings();
}

void CDlgChangeFiducialChannel::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, kChangeFidFamily, kChangeFidTool);
    using A = zrtool::ZrToolSettings::Apply;
    s.RestoreIndex(m_target, QStringLiteral("Channel"), A::Always);
    s.RestoreIndex(m_scope, QStringLiteral("LineChange"));
    s.RestoreText(m_base, QStringLiteral("Start"));
    s.RestoreText(m_increment, QStringLiteral("Increment"));
}

// Needs a database and does not test for one: OnOK, its only caller, has already returned when
// there is none.
void CDlgChangeFiducialChannel::saveSettings()
{
    zrtool::ZrToolSettings s(m_db, kChangeFidFamily, kChangeFidTool);
    s.WriteIndex(QStringLiteral("Channel"), m_target->currentIndex());
    s.WriteIndex(QStringLiteral("LineChange"), m_scope->currentIndex());
    s.Write(QStringLiteral("Start"), m_base->text().trimmed());
    s.Write(QStringLiteral("Increment"), m_increment->text().trimmed());
    s.Save();
}

void CDlgChangeFiducialChannel::accept()
{
    OnOK();
}

bool CDlgChangeFiducialChannel::OnOK()
{
    if (!m_db)
        return false;
    // OnOK can run several times while the dialog stays open, so the checks of the last attempt
    // are dropped before they are added again.
    ClearCheckSet();
    AddCheckComboBox(m_target, kTextNotEmpty, true);
    AddCheckEditBox(m_base, kInteger, true);
    AddCheckEditBox(m_increment, kInteger, true);
    AddCheckComboBox(m_scope, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    bool cancelled = false;
    // One entry may stand for several columns, hence a list. Cancelling that choice, or ending up
    // with no column, keeps the dialog open without a message and changes nothing.
    const std::vector<int> columns = zrtool::ResolveColumns(m_target, m_db, &cancelled);
    if (cancelled || columns.empty())
        return false;
    // Both start at 0, which the tests below refuse, so a number that the parse leaves unset does
    // not reach the processor.
    int base = 0;
    int increment = 0;
    zr::ParseInt(m_base->text(), base);
    zr::ParseInt(m_increment->text(), increment);
    if (base < 1) {
        zrtool::ToolMessage(StartText(), this);
        return false;
    }
    if (increment < 1) {
        zrtool::ToolMessage(IncrementText(), this);
        return false;
    }
    const std::vector<int> lines = zrtool::LinesOfScope(*m_db, m_scope->currentIndex());
    DatabaseProcessor processor(m_db);
    // The user counts fiducials from 1 while the processor is given a base counted from 0: an
    // entered 1 is passed as 0, and 101 as 100. The increment is a distance, not a position, so it
    // is passed unchanged.
    processor.ChangeFiducial(lines, columns, base - 1, increment);
    zrtool::RefreshAfterTool(m_view, m_db);
    done(QDialog::Accepted);
    saveSettings();
    return true;
}
