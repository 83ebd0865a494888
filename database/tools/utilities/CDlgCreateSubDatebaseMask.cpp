/*
 * Assembles the mask dialog from the base class's name and mask rows, and on OK passes all line
 * and column numbers with the chosen mask to the base's writer. The base checks the target and
 * writes; this class checks the controls, gathers the numbers and remembers the inputs.
 */
#include "database/tools/utilities/CDlgCreateSubDatebaseMask.h"

#include <QComboBox>
#include <QLineEdit>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

CDlgCreateSubDatebaseMask::CDlgCreateSubDatebaseMask(ZrDataBase* db, QWidget* parent)
    : CDlgSubDatabaseBase(db, Lang("Create Sub-database with Mask Column", "用掩码列创建子数据库"), parent)
{
    setObjectName(QStringLiteral("CDlgCreateSubDatebaseMask"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\"
                               "MaskColumnsToCreateSubsetDatabases.htm"));
    AddNameRow();
    AddMaskRow();
    FinishLayout();
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillColumnCombo(m_maskCombo, m_db);
    // A filled combo box selects its first entry by itself; clearing that keeps an unchosen column
    // from passing the not-empty check.
    m_maskCombo->setCurrentIndex(-1);
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("DataSel"), QStringLiteral("CreateSubDatebaseMask"));
    settings.RestoreText(m_nameEdit, QStringLiteral("FileName"));
    settings.RestoreIndex(m_maskCombo, QStringLiteral("Mask"));
}

bool CDlgCreateSubDatebaseMask::OnOK()
{
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckEditBox(m_nameEdit, kTextNotEmpty, true);
    AddCheckComboBox(m_maskCombo, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int mask = zrtool::CurrentColumn(m_maskCombo);
    // Has told the user the reason itself when it returns null, and sets m_fileName, which is
    // saved below.
    auto file = PrepareTarget();
    if (!file)
        return false;
    std::vector<int> lines;
    for (int i = 0; i < m_db->GetLineCount(); ++i)
        lines.push_back(i);
    std::vector<int> channels;
    for (int i = 0; i < m_db->GetChannelCount(); ++i)
        channels.push_back(i);
    switch (WriteTarget(*file, lines, channels, mask, 2)) {
    case WriteEnd::Written: {
        // Remembered only after a successful write, so a cancelled or failed run keeps the earlier
        // inputs.
        zrtool::ZrToolSettings settings(m_db, QStringLiteral("DataSel"), QStringLiteral("CreateSubDatebaseMask"));
        settings.Write(QStringLiteral("FileName"), m_fileName);
        settings.WriteIndex(QStringLiteral("Mask"), m_maskCombo->currentIndex());
        settings.Save();
        done(QDialog::Accepted);
        return true;
    }
    case WriteEnd::Cancelled:
        // The tool ends; nothing was written and nothing opens.
        done(QDialog::Accepted);
        return true;
    case WriteEnd::Failed:
        break;
    }
    // WriteTarget hid the dialog; after a failure it must come back for another try.
    show();
    return false;
}
