/*
 * Lets the user pick lines, columns and null handling for a new database file and then has it
 * written. The constructor fills the combos and restores the saved inputs; the "Select" buttons
 * edit index lists that count only while their combo stands at its third entry. On OK the combo
 * positions and lists become index vectors, and the base class prepares the target and writes it
 * on a worker thread. Settings are stored and the dialog closes only after a complete write. Combo
 * positions carry the meaning, so the entry order, the switch cases and the saved indices must
 * stay in step.
 */
#include "database/tools/utilities/CDlgSubsetDatabase.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "database/columns/ZrDialogText.h"
#include "database/pickers/CDlgLineSelection.h"
#include "database/tools/frame/CDlgChannelSelection.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// A combo row with a "Select" button beside it.
QComboBox* SubsetComboRow(QWidget* owner, QGridLayout* grid, int row, const QString& label, int id,
                          const QString& tip, QPushButton** select, int selectId, const QString& selectTip)
{
    auto* text = new QLabel(label, owner);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* combo = new QComboBox(owner);
    combo->setMinimumContentsLength(20);
    combo->setToolTip(tip);
    text->setBuddy(combo);
    CZoralDialogEx::SetControlId(combo, id);
    grid->addWidget(text, row, 0);
    grid->addWidget(combo, row, 1);
    // A null `select` gives a row without a button, as the null-handling row uses it; the id and
    // tip for the button are then ignored.
    if (select) {
        *select = new QPushButton(Lang("Select", "选择"), owner);
        (*select)->setIcon(owner->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        (*select)->setToolTip(selectTip);
        CZoralDialogEx::SetControlId(*select, selectId);
        grid->addWidget(*select, row, 2);
    }
    return combo;
}

} // namespace

CDlgSubsetDatabase::CDlgSubsetDatabase(ZrDataBase* db, QWidget* parent)
    : CDlgSubDatabaseBase(db, Lang("Create Sub-database", "创建子数据库"), parent)
{
    setObjectName(QStringLiteral("CDlgSubsetDatabase"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\CreateSubsetDatabase.htm"));
    AddNameRow();
    m_lineCombo = SubsetComboRow(this, Grid(), NextRow(), Lang("Retain Line", "保留测线"), 1478,
                                 Lang("The lines written to the sub-database", "写入子数据库的测线"), &m_lineSelect,
                                 2253, Lang("Pick the lines of the line list", "选择测线列表中的测线"));
    m_channelCombo = SubsetComboRow(this, Grid(), NextRow(), Lang("Retain Data Column", "保留数据列"), 1373,
                                    Lang("The columns written to the sub-database", "写入子数据库的数据列"),
                                    &m_channelSelect, 2254, Lang("Pick the columns of the list", "选择列表中的数据列"));
    m_nullCombo = SubsetComboRow(this, Grid(), NextRow(), Lang("Remove Null", "删除空值"), 1483,
                                 Lang("Which null points of the mask column are left out", "去掉掩码列的哪些空值点"),
                                 nullptr, 0, QString());
    AddMaskRow();
    FinishLayout();
    connect(m_lineSelect, &QPushButton::clicked, this, &CDlgSubsetDatabase::OnSelectLines);
    connect(m_channelSelect, &QPushButton::clicked, this, &CDlgSubsetDatabase::OnSelectChannels);
    connect(m_lineCombo, &QComboBox::currentIndexChanged, this, &CDlgSubsetDatabase::UpdateSelectButtons);
    connect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CDlgSubsetDatabase::UpdateSelectButtons);

    // Without a database or a current line the constructor ends just below: the combos stay empty
    // at index -1, the choosers return nothing, and both buttons must already be off.
    m_lineSelect->setEnabled(false);
    m_channelSelect->setEnabled(false);
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillColumnCombo(m_maskCombo, m_db);
    // No mask column is preselected; the user has to choose one unless the restore below does.
    m_maskCombo->setCurrentIndex(-1);
    m_lineCombo->addItems({Lang("All Lines", "所有测线"), Lang("Selected Lines", "选中测线"),
                           Lang("Line List", "测线列表")});
    m_channelCombo->addItems({Lang("All Columns", "所有数据列"), Lang("Display Columns", "显示的数据列"),
                              Lang("List Selection", "列表选择")});
    m_nullCombo->addItems({Lang("Retain All Nulls", "保留所有空值"),
                           Lang("Remove the Beginning/Last Null", "删除首尾空值"),
                           Lang("Remove All Nulls", "删除所有空值")});
    // Defaults come before the restore, since setting them afterwards would overwrite the
    // remembered choices.
    m_lineCombo->setCurrentIndex(0);
    m_channelCombo->setCurrentIndex(0);
    m_nullCombo->setCurrentIndex(0);
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("DataSel"), QStringLiteral("SubsetDatabase"));
    settings.RestoreText(m_nameEdit, QStringLiteral("FileName"));
    settings.RestoreIndex(m_lineCombo, QStringLiteral("Line"));
    settings.RestoreIndex(m_channelCombo, QStringLiteral("Channel"));
    settings.RestoreIndex(m_nullCombo, QStringLiteral("Remove"));
    settings.RestoreIndex(m_maskCombo, QStringLiteral("Mask"));
    // Needed although the combos are connected to this slot: setting an index that is already
    // current emits no signal.
    UpdateSelectButtons();
}

void CDlgSubsetDatabase::UpdateSelectButtons()
{
    // Index 2 is the one entry of each combo that reads a picked list, so at 0, 1 or -1 its button
    // has nothing to edit.
    m_lineSelect->setEnabled(m_lineCombo->currentIndex() == 2);
    m_channelSelect->setEnabled(m_channelCombo->currentIndex() == 2);
}

void CDlgSubsetDatabase::OnSelectLines()
{
    if (!m_db)
        return;
    CDlgLineSelection dlg(m_db, this);
    // The picker works on its own list, so Cancel leaves m_lineList as it was. The list is not
    // part of the saved settings: a restored "Line List" starts empty until lines are picked here
    // or set through LineList().
    dlg.Lines() = m_lineList;
    if (zr::ZrModalDialog::Run(dlg) == QDialog::Accepted)
        m_lineList = dlg.Lines();
}

void CDlgSubsetDatabase::OnSelectChannels()
{
    if (!m_db)
        return;
    CDlgChannelSelection dlg(m_db, this);
    // Both lists are set before Populate() runs; the result is read back from m_arChannels alone,
    // and only on OK.
    dlg.m_arChannels = m_channelList;
    dlg.m_vecChannels = m_channelList;
    dlg.Populate();
    if (zr::ZrModalDialog::Run(dlg) == QDialog::Accepted)
        m_channelList = dlg.m_arChannels;
}

// Turns the combo position into line indices at the moment of the call. The first two choices give
// ascending indices; the picked list keeps its own order and any duplicates.
std::vector<int> CDlgSubsetDatabase::ChosenLines() const
{
    std::vector<int> lines;
    if (!m_db)
        return lines;
    switch (m_lineCombo->currentIndex()) {
    case 0:
        for (int i = 0; i < m_db->GetLineCount(); ++i)
            lines.push_back(i);
        break;
    case 1:
        for (int i = 0; i < m_db->GetLineCount(); ++i)
            if (m_db->GetLineSelect(i))
                lines.push_back(i);
        break;
    case 2:
        // LineList() lets a caller store any index, so each one is checked against the current
        // count: with 5 lines, a list of {4, 1, 9} gives {4, 1}.
        for (int i : m_lineList)
            if (i >= 0 && i < m_db->GetLineCount())
                lines.push_back(i);
        break;
    default:
        break;
    }
    return lines;
}

// Works like ChosenLines() on columns: with 4 columns of which 0 and 2 are shown, "Display
// Columns" gives {0, 2}. An index of -1 gives an empty result, which OnOK() refuses.
std::vector<int> CDlgSubsetDatabase::ChosenChannels() const
{
    std::vector<int> channels;
    if (!m_db)
        return channels;
    switch (m_channelCombo->currentIndex()) {
    case 0:
        for (int i = 0; i < m_db->GetChannelCount(); ++i)
            channels.push_back(i);
        break;
    case 1:
        for (int i = 0; i < m_db->GetChannelCount(); ++i)
            if (m_db->GetShowChannel(i))
                channels.push_back(i);
        break;
    case 2:
        for (int i : m_channelList)
            if (i >= 0 && i < m_db->GetChannelCount())
                channels.push_back(i);
        break;
    default:
        break;
    }
    return channels;
}

// Checks run from the inputs to the target, so the replace question comes only once there is
// something to write. Every early return leaves the dialog open with its inputs.
bool CDlgSubsetDatabase::OnOK()
{
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckEditBox(m_nameEdit, kTextNotEmpty, true);
    AddCheckComboBox(m_maskCombo, kTextNotEmpty, true);
    AddCheckComboBox(m_channelCombo, kTextNotEmpty, true);
    AddCheckComboBox(m_lineCombo, kTextNotEmpty, true);
    AddCheckComboBox(m_nullCombo, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const std::vector<int> lines = ChosenLines();
    if (lines.empty()) {
        zrtool::ToolMessage(Lang("Lines list selection is empty!", "测线列表选择为空！"), this);
        return false;
    }
    const std::vector<int> channels = ChosenChannels();
    if (channels.empty()) {
        zrtool::ToolMessage(Lang("Data column list selection is empty!", "数据列列表选择为空！"), this);
        return false;
    }
    // The null mode is the bare combo position: 0 keeps all nulls, 1 trims both ends, 2 removes
    // all. The mask is taken through CurrentColumn() instead, while the settings below store its
    // combo position.
    const int nullMode = m_nullCombo->currentIndex();
    const int mask = zrtool::CurrentColumn(m_maskCombo);
    // PrepareTarget() has already told the user why it returned null, or got a No, so nothing more
    // is shown.
    auto file = PrepareTarget();
    if (!file)
        return false;
    // Cancelled and Failed are handled alike. Leaving the function destroys `file`, which removes
    // the temporary file because it was not committed.
    if (WriteTarget(*file, lines, channels, mask, nullMode) != WriteEnd::Written) {
        // Nothing changed: the dialog is there for another try.
        show();
        return false;
    }
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("DataSel"), QStringLiteral("SubsetDatabase"));
    settings.Write(QStringLiteral("FileName"), m_fileName);
    settings.WriteIndex(QStringLiteral("Line"), m_lineCombo->currentIndex());
    settings.WriteIndex(QStringLiteral("Channel"), m_channelCombo->currentIndex());
    settings.WriteIndex(QStringLiteral("Remove"), m_nullCombo->currentIndex());
    settings.WriteIndex(QStringLiteral("Mask"), m_maskCombo->currentIndex());
    settings.Save();
    // Must not be accept(): that is overridden to call OnOK() and would start the whole run again.
    done(QDialog::Accepted);
    return true;
}
