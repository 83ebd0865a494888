/*
 * Collects a line, a reference column and the retain choice, and hands them to the processor's
 * SplitByReference, which does the cutting. The constructor fills the combos in steps and applies
 * the remembered positions last. Validate only asks that each combo has a choice; it looks at no
 * data in the column. RunWork then translates the line and column choices into database numbers.
 */
#include "database/tools/lines/split/CDlgSplitLineChannel.h"

#include <QComboBox>

#include "app/controls/ZoralComboBox.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {
const QString kSplitChannelTool = QStringLiteral("SplitLineChannel");
}

CDlgSplitLineChannel::CDlgSplitLineChannel(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgLineSplitBase(view, db, parent)
{
    setWindowTitle(Lang("Split by Reference Column", "按参考列拆分测线"));
    SetHelpPath(zrsplit::HelpTopic(QStringLiteral("SplitLinesByReferenceColumn.htm")));
    m_line = AddLineComboRow(Lang("Split Line", "拆分测线"), 1478,
                             Lang("The line to cut into new lines", "要拆分成新测线的测线"), false);
    m_column = AddComboRow(Lang("Line Reference Column", "测线参考列"), 1373,
                           Lang("A new line starts wherever the text of this column changes; it is named by that text",
                                "此列的内容变化处开始一条新测线，并以该内容命名"));
    m_retain = AddComboRow(Lang("Retain Raw Line", "保留原测线"), 1686,
                           Lang("Keep the raw line beside the new lines, or delete it", "保留原测线或将其删除"));
    FinishLayout(Lang("Cut the line into new lines", "将测线拆分为新测线"));

    // There are two early exits. Without a database all combos stay empty; without a current line
    // the line combo is filled but the column and retain combos are not, so their checks in
    // Validate have no text to accept.
    if (!m_db)
        return;
    m_line->FillLines(*m_db);
    // Finds the row whose sorted line is the current one; if none matches, the selection stays as
    // FillLines left it.
    const int current = m_db->GetIndex();
    for (int i = 0; i < m_line->count(); ++i)
        if (m_db->GetSortLineIndex(i) == current)
            m_line->setCurrentIndex(i);
    if (!m_db->GetCurLine())
        return;
    zrtool::FillColumnCombo(m_column, m_db);
    // Opens on the first column, or on no selection when the list is empty.
    m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
    m_retain->addItems(zrsplit::RetainTexts());
    m_retain->setCurrentIndex(1);
    const zrtool::ZrToolSettings settings(m_db, zrsplit::SettingsFamily(), kSplitChannelTool);
    settings.RestoreIndex(m_line, QStringLiteral("Line"));
    settings.RestoreIndex(m_column, QStringLiteral("Channel"));
    settings.RestoreIndex(m_retain, QStringLiteral("LineRemove"));
}

QString CDlgSplitLineChannel::ProgressText() const
{
    return Lang("Split by Reference Column...", "按参考列拆分测线...");
}

bool CDlgSplitLineChannel::Validate()
{
    ClearCheckSet();
    AddCheckComboBox(m_line, kTextNotEmpty, true);
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    AddCheckComboBox(m_retain, kTextNotEmpty, true);
    return CheckControlSet() != 0;
}

zrsplit::ZrSplitResult CDlgSplitLineChannel::RunWork(DatabaseProcessor& processor)
{
    // The combo row is a place in the sort order and has to be mapped to the line's own index
    // before the processor gets it.
    const int line = m_db->GetSortLineIndex(m_line->currentIndex());
    return static_cast<zrsplit::ZrSplitResult>(
        processor.SplitByReference(line, zrtool::CurrentColumn(m_column), m_retain->currentIndex()));
}

void CDlgSplitLineChannel::SaveSettings()
{
    zrtool::ZrToolSettings settings(m_db, zrsplit::SettingsFamily(), kSplitChannelTool);
    // Line and column are saved as combo positions, not names, so after lines or columns are added
    // or removed the same number can stand for another entry.
    settings.WriteIndex(QStringLiteral("Line"), m_line->currentIndex());
    settings.WriteIndex(QStringLiteral("Channel"), m_column->currentIndex());
    settings.WriteIndex(QStringLiteral("LineRemove"), m_retain->currentIndex());
    settings.Save();
}
