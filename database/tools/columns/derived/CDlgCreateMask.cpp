/*
 * Writes a mask column derived from an optional reference column, in one pass without a progress
 * display or a cancel. The constructor puts a "None" entry ahead of the reference columns, and
 * OnOK() translates the chosen entry back into a column index, with -1 standing for no reference.
 * The ZrToolRun is opened before the mask column is added and is committed once DatabaseProcessor
 * has filled it.
 */
#include "database/tools/columns/derived/CDlgCreateMask.h"

#include <QComboBox>
#include <QVariant>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/derived/ZrDerivedDialogParts.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kDerivedMaskFamily = QStringLiteral("DataSel");
const QString kDerivedMaskTool = QStringLiteral("CreateMask");

} // namespace

CDlgCreateMask::CDlgCreateMask(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Create Mask Column", "创建掩码列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\CreateMaskColumn.htm"));
    zrderived::ZrDerivedForm form(this);
    m_reference = form.Combo(Lang("Reference Column", "参考列"), 1373,
                             Lang("Points where this column is missing are masked; \"None\" keeps every point",
                                  "该列为空值的点被屏蔽；“无”保留所有点"));
    m_mask = form.Combo(Lang("Mask Column", "掩码列"), 1427,
                        Lang("A column of the database, or the name of a new one", "数据库中的列，或输入新列名"), true);
    form.Finish(Lang("Write the mask column on every line", "在所有测线上写入掩码列"));

    // Without a current line the lists stay empty and OK asks for a column.
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillColumnCombo(m_reference, m_db);
    // Inserted after the filling, this moves every column down one entry: with columns A and B the
    // list reads None, A, B, and A is entry 1. An entry number is therefore not a column index.
    m_reference->insertItem(0, Lang("None", "无"), QVariant(-1));
    m_reference->setCurrentIndex(0);
    zrtool::FillColumnCombo(m_mask, m_db);
    m_mask->setCurrentIndex(-1);
    m_mask->setEditText(QStringLiteral("Mask Column"));
    loadSettings();
}

// The stored position counts the "None" entry, so 0 means no reference.
void CDlgCreateMask::loadSettings()
{
    const zrtool::ZrToolSettings settings(m_db, kDerivedMaskFamily, kDerivedMaskTool);
    settings.RestoreIndex(m_reference, QStringLiteral("Channel"));
    settings.RestoreText(m_mask, QStringLiteral("Mask"));
}

void CDlgCreateMask::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kDerivedMaskFamily, kDerivedMaskTool);
    settings.WriteIndex(QStringLiteral("Channel"), m_reference->currentIndex());
    settings.Write(QStringLiteral("Mask"), m_mask->currentText());
    settings.Save();
}

void CDlgCreateMask::accept()
{
    OnOK();
}

bool CDlgCreateMask::OnOK()
{
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_reference, kTextNotEmpty, true);
    AddCheckComboBox(m_mask, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const QString maskName = m_mask->currentText();
    // Asked again at OK, apart from the test in the constructor, which only decides whether the
    // lists are filled.
    if (!m_db->GetCurLine())
        return false;
    // A protected column is not written over.
    const int existing = m_db->GetChannelIndex(maskName);
    if (existing >= 0 && zrtool::RefuseProtectedColumns(*m_db, {existing}, this))
        return false;
    const int entry = m_reference->currentIndex();
    const int reference = entry == 0 ? -1 : zrtool::ColumnOfEntry(m_reference, entry);
    // A column entry that cannot be resolved must stop here. Passed on, its negative index would
    // be taken for "None", and every point would get 1 instead of following the chosen column.
    if (entry != 0 && reference < 0)
        return false;

    // Opened ahead of AddChannel(), so that the run covers the new column as well as its values.
    zrtool::ZrToolRun run(*m_db);
    const int mask = m_db->AddChannel(maskName, 0, 1);
    if (mask < 0) {
        run.Cancel();
        return false;
    }
    // The fill reports no result and cannot be cancelled from here, so the commit follows
    // directly.
    DatabaseProcessor(m_db).FillMaskChannel(reference, mask);
    run.Commit();
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
