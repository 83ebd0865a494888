/*
 * Collects a line, a name for the new line, a fiducial and a fiducial mode, and passes them to the
 * processor's SplitAtFiducial. The constructor preselects the current line and then applies the
 * remembered choices. Validate compares the fiducial with the range of the chosen line, and
 * RunWork reads the same boxes again afterwards. Both turn the combo position into a database line
 * through GetSortLineIndex, so the rows of the line combo must stay in the database's sort order.
 */
#include "database/tools/lines/split/CDlgSplitFiducial.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/controls/ZoralComboBox.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

namespace {
const QString kSplitFiducialTool = QStringLiteral("SplitFiducial");
}

CDlgSplitFiducial::CDlgSplitFiducial(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgLineSplitBase(view, db, parent)
{
    setWindowTitle(Lang("Split by Fiducial Point", "按点号拆分测线"));
    SetHelpPath(zrsplit::HelpTopic(QStringLiteral("SplitLinesByFiducialPoint.htm")));
    m_line = AddLineComboRow(Lang("Split Line", "拆分测线"), 1478, Lang("The line to cut", "要拆分的测线"), false);
    m_newLine = AddLineComboRow(Lang("New Line", "新测线"), 1481,
                                Lang("The name of the new line that takes the points from the fiducial on",
                                     "接收该点号及其后各点的新测线名称"),
                                true);
    m_fiducial = AddEditRow(Lang("Split at Fiducial Point", "拆分点号"), 1173,
                            Lang("The first fiducial that moves into the new line", "移入新测线的第一个点号"));
    m_mode = AddComboRow(Lang("Fiducial Processing", "点号处理"), 2450,
                         Lang("Whether the new line keeps the raw fiducials or starts at 0",
                              "新测线保留原点号还是从0开始"));
    FinishLayout(Lang("Cut the line at the fiducial", "在该点号处拆分测线"));

    // The item position goes to the processor as the mode: 0 keeps the raw fiducials, 1 does not.
    m_mode->addItem(Lang("Retain Raw Fiducial", "保留原点号"));
    m_mode->addItem(Lang("Not Retain Raw Fiducial", "不保留原点号"));
    m_mode->setCurrentIndex(1);
    if (!m_db)
        return;
    m_line->FillLines(*m_db);
    m_newLine->FillLines(*m_db);
    const int current = m_db->GetIndex();
    for (int i = 0; i < m_line->count(); ++i)
        if (m_db->GetSortLineIndex(i) == current)
            m_line->setCurrentIndex(i);
    // The combo offers the existing names but opens blank. The text is set after the index because
    // a change of selection rewrites the edit text.
    m_newLine->setCurrentIndex(-1);
    m_newLine->setEditText(QString());
    // "Fiducial Processing" is not remembered: it opens on its default.
    const zrtool::ZrToolSettings settings(m_db, zrsplit::SettingsFamily(), kSplitFiducialTool);
    // A remembered line takes precedence over the current line selected above.
    settings.RestoreIndex(m_line, QStringLiteral("Line"));
    settings.RestoreText(m_newLine, QStringLiteral("NewLine"));
    settings.RestoreText(m_fiducial, QStringLiteral("Fiducial"));
}

QString CDlgSplitFiducial::ExceedsText()
{
    return Lang("The split point number exceeds the maximum number of the line!", "拆分点号超出测线的最大点号！");
}

QString CDlgSplitFiducial::OutsideText()
{
    return Lang("The split point number is not within the valid point number!", "拆分点号不在有效点号范围内！");
}

QString CDlgSplitFiducial::ProgressText() const
{
    return Lang("Split by Fiducial Point...", "按点号拆分测线...");
}

bool CDlgSplitFiducial::Validate()
{
    ClearCheckSet();
    AddCheckComboBox(m_line, kTextNotEmpty, true);
    AddCheckComboBox(m_newLine, kTextNotEmpty, true);
    AddCheckEditBox(m_fiducial, kPositiveInteger, true);
    if (!CheckControlSet())
        return false;
    // A line that cannot be fetched ends the check without a message.
    ZrLine* line = m_db->GetLine(m_db->GetSortLineIndex(m_line->currentIndex()));
    if (!line)
        return false;
    // The last valid fiducial is first + count - 1. A line starting at 100 with 50 points accepts
    // 100 to 149; 150 brings the first message and 99 the second. For a line without points the
    // last lies below the first, so no number passes.
    const long long b = m_fiducial->text().trimmed().toLongLong();
    const long long first = line->GetLineFidStart();
    if (b > first + line->GetPointCount() - 1) {
        zrtool::ToolMessage(ExceedsText(), this);
        return false;
    }
    if (b < first) {
        zrtool::ToolMessage(OutsideText(), this);
        return false;
    }
    return true;
}

zrsplit::ZrSplitResult CDlgSplitFiducial::RunWork(DatabaseProcessor& processor)
{
    const int line = m_db->GetSortLineIndex(m_line->currentIndex());
    return static_cast<zrsplit::ZrSplitResult>(processor.SplitAtFiducial(
        line, m_newLine->currentText(), m_fiducial->text().trimmed().toInt(), m_mode->currentIndex()));
}

void CDlgSplitFiducial::SaveSettings()
{
    zrtool::ZrToolSettings settings(m_db, zrsplit::SettingsFamily(), kSplitFiducialTool);
    // The line is saved as a row position, the new line as text, since a typed name need not be in
    // the list.
    settings.WriteIndex(QStringLiteral("Line"), m_line->currentIndex());
    settings.Write(QStringLiteral("NewLine"), m_newLine->currentText());
    settings.Write(QStringLiteral("Fiducial"), m_fiducial->text());
    settings.Save();
}
