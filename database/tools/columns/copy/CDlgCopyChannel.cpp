/*
 * Takes a source column, a target name and three optional numbers from a form, checks them and
 * hands the copy to DatabaseProcessor as one tool run. The constructor builds the form, then lays
 * the remembered choices over the defaults, so the combos must be filled before the settings are
 * read. OK goes through accept to OnOK, which checks the numbers in 64 bits, narrows them to int
 * and leaves the run to RunCopyWork. That result decides whether the dialog stays open, closes
 * with the view refreshed and the settings saved, or closes marked as cancelled.
 */
#include "database/tools/columns/copy/CDlgCopyChannel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <climits>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/copy/ZrColumnCopyForm.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

CDlgCopyChannel::CDlgCopyChannel(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zrtool::GlobalToolProgress())
{
    build();
}

void CDlgCopyChannel::build()
{
    setWindowTitle(Lang("Copy Column", "复制数据列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\CopyColumn.htm"));
    auto* grid = new QGridLayout;
    m_column = zrcolcopy::NewColumnCombo(this, false);
    m_newColumn = zrcolcopy::NewColumnCombo(this, true);
    m_factor = zrcolcopy::NewNumberEdit(this);
    m_start = zrcolcopy::NewNumberEdit(this);
    m_increment = zrcolcopy::NewNumberEdit(this);
    zrcolcopy::AddFormRow(grid, Lang("Copy Column", "复制数据列"), m_column,
                          Lang("The column copied on every line", "每条测线上被复制的数据列"), 1361);
    zrcolcopy::AddFormRow(grid, Lang("New Column", "新数据列"), m_newColumn,
                          Lang("Pick a column to overwrite or type the name of a new one",
                               "选择要覆盖的数据列，或输入新数据列的名称"),
                          1415);
    zrcolcopy::AddFormRow(grid, Lang("Decimating Factor", "抽稀因子"), m_factor,
                          Lang("Keep every n-th point (empty: every point)", "每隔 n 个点保留一个（空：保留全部）"),
                          1165);
    zrcolcopy::AddFormRow(grid, Lang("New Start Number", "新起始号"), m_start,
                          Lang("Point where the first kept value is placed (empty: 0)", "第一个保留值放置的点号（空：0）"),
                          1201);
    zrcolcopy::AddFormRow(grid, Lang("Increment", "增量"), m_increment,
                          Lang("Points between placed values (1 or less: the factor)",
                               "放置值之间的点数（小于等于 1：取抽稀因子）"),
                          1216);
    m_factor->setPlaceholderText(QStringLiteral("1"));
    m_start->setPlaceholderText(QStringLiteral("0"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(this, Lang("Copy the column on every line", "在每条测线上复制数据列")));

    if (zrtool::FillColumnCombo(m_column, m_db) > 0)
        m_column->setCurrentIndex(0);
    // Qt makes the first entry current when an empty combo is filled, which would offer an
    // existing column as the target. Clearing both the index and the edit text makes the user name
    // the target on purpose.
    zrtool::FillColumnCombo(m_newColumn, m_db);
    m_newColumn->setCurrentIndex(-1);
    m_newColumn->clearEditText();
    // Comes last: restoring an index needs the filled combos, and the remembered values must win
    // over the defaults set above.
    loadSettings();
}

void CDlgCopyChannel::loadSettings()
{
    // Without a database or a current line the defaults from build stay as they are.
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("CopyChannel"));
    settings.RestoreIndex(m_column, QStringLiteral("CopyChannel"));
    settings.RestoreText(m_newColumn, QStringLiteral("NewChannel"));
    settings.RestoreText(static_cast<QWidget*>(m_factor), QStringLiteral("Factor"));
    settings.RestoreText(static_cast<QWidget*>(m_start), QStringLiteral("Start"));
    settings.RestoreText(static_cast<QWidget*>(m_increment), QStringLiteral("Incre"));
}

void CDlgCopyChannel::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("CopyChannel"));
    // The source is remembered by its position in the combo, the target by its text, since a typed
    // name need not be an entry of the list.
    settings.Write(QStringLiteral("CopyChannel"), QString::asprintf("%d", m_column->currentIndex()));
    settings.Write(QStringLiteral("NewChannel"), m_newColumn->currentText());
    settings.Write(QStringLiteral("Factor"), m_factor->text());
    settings.Write(QStringLiteral("Start"), m_start->text());
    settings.Write(QStringLiteral("Incre"), m_increment->text());
    settings.Save();
}

// The base class's accept is not called, because OnOK closes the dialog itself through done and a
// refused input has to leave it open.
void CDlgCopyChannel::accept()
{
    OnOK();
}

bool CDlgCopyChannel::OnOK()
{
    // Reset first, since the same dialog can be confirmed again after a refusal.
    m_cancelled = false;
    if (!m_db)
        return false;
    int source = -1;
    int target = -1;
    QString name;
    if (!zrcolcopy::CheckCopyTarget(this, *m_db, m_column, m_newColumn, Lang("Tip!", "提示！"), &source, &name, &target))
        return false;
    // An empty field means 1, but a filled one must start with a number of at least 1: "3x" gives
    // 3, while "abc" reads as 0 and is refused.
    long long factor = 1;
    if (!m_factor->text().isEmpty()) {
        factor = zrcolcopy::LeadingInteger(m_factor->text());
        if (factor < 1) {
            zrtool::ToolMessage(Lang("The thinning factor cannot be less than 0!", "抽稀因子不能小于 0！"), this);
            return false;
        }
    }
    // An empty start or increment reads as 0. A negative start is refused below, whereas a
    // negative increment is passed on.
    const long long start = zrcolcopy::LeadingInteger(m_start->text());
    const long long increment = zrcolcopy::LeadingInteger(m_increment->text());
    if (start < 0) {
        zrtool::ToolMessage(Lang("The new start number cannot be negative!", "新起始号不能为负数！"), this);
        return false;
    }
    // Has to come before the casts to int, which would otherwise change the value silently. The
    // lower bounds of factor and start are already settled above, so the increment alone needs the
    // INT_MIN test.
    if (factor > INT_MAX || start > INT_MAX || increment > INT_MAX || increment < INT_MIN) {
        zrtool::ToolMessage(Lang("The number is too large!", "数值过大！"), this);
        return false;
    }

    const int ran = zrcolcopy::RunCopyWork(
        this, *m_db, zrtool::BusyKeyOf(m_view), m_progress, Lang("Copy Channel...", "复制数据列..."),
        [&](DatabaseProcessor& processor) {
            return processor.CopyChannel(source, name, target, static_cast<int>(factor), static_cast<int>(start),
                                         static_cast<int>(increment));
        });
    // The work was refused with a message and the run taken back, so the dialog stays open for
    // another try.
    if (ran < 0)
        return false;
    // Settings are saved after a committed run, so a cancelled one does not replace the remembered
    // choices.
    if (ran == 1) {
        zrtool::RefreshAfterTool(m_view, m_db);
        saveSettings();
    } else {
        m_cancelled = true;
    }
    // A cancelled or failed run also closes with Accepted; the caller tells the cases apart
    // through WasCancelled.
    done(QDialog::Accepted);
    return true;
}
