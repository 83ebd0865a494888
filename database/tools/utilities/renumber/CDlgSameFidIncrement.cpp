/*
 * Lets the user pick a reference column and aligns the lines of the database to it on a worker
 * thread. The constructor fills the column list and restores the last choice. OnOK reads that
 * choice, hides the dialog, waits for RunOnWorker and then either notes the cancel or refreshes
 * the view and remembers the column.
 */
#include "database/tools/utilities/renumber/CDlgSameFidIncrement.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ZrDataBase.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

CDlgSameFidIncrement::CDlgSameFidIncrement(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view)
{
    setWindowTitle(Lang("Resampling with the Same Base Point Number and Increment", "按相同基点号和增量重采样"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\ResamplingWithSameBaseAndIncrement.htm"));
    auto* grid = new QGridLayout;
    m_reference = new QComboBox(this);
    m_reference->setMinimumContentsLength(18);
    m_reference->setToolTip(Lang("Every column takes this column's fiducial range, start and increment",
                                 "各数据列采用此列的点号范围、起始点和增量"));
    SetControlId(m_reference, 1429);
    auto* label = new QLabel(Lang("Base Point Reference Column", "基点参考列"), this);
    label->setBuddy(m_reference);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_reference, 0, 1);
    auto* buttons = zrtool::MakeToolButtons(this, Lang("Align every line to the reference column", "按参考列对齐所有测线"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without changes", "不做修改并关闭"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);
    // The long caption reads whole in the title bar.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
    // Leaves the list empty when there is no current line, and OnOK then asks for the reference
    // column, so it needs no line test of its own.
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillColumnCombo(m_reference, m_db);
    const zrtool::ZrToolSettings settings(m_db, QStringLiteral("DBCommonTools"), QStringLiteral("SameFidIncrement"));
    settings.RestoreIndex(m_reference, QStringLiteral("Reference"), zrtool::ZrToolSettings::Always);
}

bool CDlgSameFidIncrement::OnOK()
{
    m_cancelled = false;
    if (!m_db || m_reference->currentText().isEmpty()) {
        zrtool::ToolMessage(Lang("Please input the reference column!", "请输入参考列！"), this);
        return false;
    }
    // Read before the worker starts and captured by value, so the worker never touches a widget.
    const int reference = zrtool::CurrentColumn(m_reference);
    hide();
    zrtool::ZrWorkerOptions options;
    // The dialog itself is hidden during the work, so its parent serves as the parent window here.
    options.parent = parentWidget();
    options.onPoll = m_poll;
    options.busyKey = zrtool::BusyKeyOf(m_view);
    // The processor is built on the database the worker hands in and gets no stepper; progress and
    // cancelling belong to RunOnWorker.
    const auto result = zrtool::RunOnWorker(
        *m_db, [reference](ZrDataBase& db) { DatabaseProcessor(&db).SameFidIncrement(reference); }, options);
    // A cancelled run skips the refresh and the settings but still closes as accepted, so a caller
    // has to ask WasCancelled to tell the two apart.
    if (result == zrtool::ZrWorkerResult::Cancelled) {
        m_cancelled = true;
        done(QDialog::Accepted);
        return true;
    }
    zrtool::RefreshAfterTool(m_view, m_db);
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("DBCommonTools"), QStringLiteral("SameFidIncrement"));
    settings.WriteIndex(QStringLiteral("Reference"), m_reference->currentIndex());
    settings.Save();
    done(QDialog::Accepted);
    return true;
}
