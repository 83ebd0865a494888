/*
 * Copies a column into a new or existing one under the control of an optional mask column, using
 * the same sequence of form, checks and tool run as the plain column copy. The mask combo carries
 * an extra "None" entry ahead of the columns, and the remembered mask index counts that entry.
 * OnOK resolves source and target through CheckCopyTarget, turns the mask choice into a column
 * name and passes all of it to CopyChannelByMask inside RunCopyWork. The view is refreshed and the
 * settings are saved after a committed run.
 */
#include "database/tools/columns/copy/CDlgCopyChannelMask.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QVBoxLayout>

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

CDlgCopyChannelMask::CDlgCopyChannelMask(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zrtool::GlobalToolProgress())
{
    build();
}

void CDlgCopyChannelMask::build()
{
    setWindowTitle(Lang("Reference Copy Column", "参考复制数据列"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\ReferenceCopyColumn.htm"));
    auto* grid = new QGridLayout;
    m_column = zrcolcopy::NewColumnCombo(this, false);
    m_newColumn = zrcolcopy::NewColumnCombo(this, true);
    m_mask = zrcolcopy::NewColumnCombo(this, false);
    zrcolcopy::AddFormRow(grid, Lang("Copy Column", "复制数据列"), m_column,
                          Lang("The column copied on every line", "每条测线上被复制的数据列"), 1343);
    zrcolcopy::AddFormRow(grid, Lang("New Column", "新数据列"), m_newColumn,
                          Lang("Pick a column to overwrite or type the name of a new one",
                               "选择要覆盖的数据列，或输入新数据列的名称"),
                          1415);
    zrcolcopy::AddFormRow(grid, Lang("Mask Reference Column", "掩码参考数据列"), m_mask,
                          Lang("Where this column is missing the copy is missing too",
                               "此数据列为空值处，复制结果也置为空值"),
                          1427);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(this, Lang("Copy the column on every line", "在每条测线上复制数据列")));

    if (zrtool::FillColumnCombo(m_column, m_db) > 0)
        m_column->setCurrentIndex(0);
    zrtool::FillColumnCombo(m_newColumn, m_db);
    // Leaves the target blank instead of on the first column, which Qt selects while filling the
    // combo.
    m_newColumn->setCurrentIndex(-1);
    m_newColumn->clearEditText();
    zrtool::FillColumnCombo(m_mask, m_db);
    // The value -1 marks the entry as no column. Qt keeps the previously current column selected
    // when an entry is inserted ahead of it, so the index has to be set back to 0 for "None" to be
    // the default.
    m_mask->insertItem(0, Lang("None", "无"), -1);
    m_mask->setCurrentIndex(0);
    loadSettings();
}

void CDlgCopyChannelMask::loadSettings()
{
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("CopyChannelMask"));
    settings.RestoreIndex(m_column, QStringLiteral("CopyChannel"));
    settings.RestoreText(m_newColumn, QStringLiteral("NewChannel"));
    // This index includes the "None" entry: 0 is no mask and 1 is the first column. Moving or
    // removing that entry would shift the meaning of stored settings.
    settings.RestoreIndex(m_mask, QStringLiteral("MaskChannel"));
}

void CDlgCopyChannelMask::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("CopyChannelMask"));
    settings.WriteIndex(QStringLiteral("CopyChannel"), m_column->currentIndex());
    settings.Write(QStringLiteral("NewChannel"), m_newColumn->currentText());
    settings.WriteIndex(QStringLiteral("MaskChannel"), m_mask->currentIndex());
    settings.Save();
}

// Leaves closing to OnOK, so that a refused input keeps the dialog open.
void CDlgCopyChannelMask::accept()
{
    OnOK();
}

bool CDlgCopyChannelMask::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    int source = -1;
    int target = -1;
    QString name;
    if (!zrcolcopy::CheckCopyTarget(this, *m_db, m_column, m_newColumn, Lang("Reference Copy Channel", "参考复制数据列"), &source, &name, &target))
        return false;
    // The mask must stay readable while the copy is written, so it cannot be the target as well.
    // The comparison uses the name CheckCopyTarget returned and therefore has to follow it.
    if (m_mask->currentIndex() >= 0 && m_mask->currentText() == name) {
        zrtool::ToolMessage(
            Lang("The new Channel cannot be the same as the mask channel!", "新数据列不能与掩码数据列相同！"), this);
        return false;
    }
    // With "None" chosen the column number is negative and the mask name handed to the processor
    // is empty.
    const int maskColumn = zrtool::CurrentColumn(m_mask);
    const QString maskName = maskColumn >= 0 ? m_db->GetChannelName(maskColumn) : QString();

    // The lambda captures local variables by reference, which holds because RunCopyWork calls it
    // before returning.
    const int ran = zrcolcopy::RunCopyWork(
        this, *m_db, zrtool::BusyKeyOf(m_view), m_progress, Lang("Reference Copy Channel...", "参考复制数据列..."),
        [&](DatabaseProcessor& processor) { return processor.CopyChannelByMask(source, name, target, maskName); });
    // A negative result means the run was taken back and the reason shown, so the dialog remains
    // open.
    if (ran < 0)
        return false;
    if (ran == 1) {
        zrtool::RefreshAfterTool(m_view, m_db);
        saveSettings();
    } else {
        // Reached for a failed run as well as a cancelled one, since RunCopyWork returns 0 for
        // both.
        m_cancelled = true;
    }
    done(QDialog::Accepted);
    return true;
}
