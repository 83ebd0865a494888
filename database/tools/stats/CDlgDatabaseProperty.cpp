/*
 * Shows a database's identity, counts, coordinate columns and projection in read-only fields and
 * writes the same information to a text file. The constructor first builds one labelled field per
 * control id and then fills them, in that order, because filling looks the fields up by id. The
 * report reads most of its values back from the fields, so the file repeats what the dialog
 * displays; only the two counts come from members. The database is read once, at construction, so
 * later changes to it reach neither an open dialog nor the file saved from it.
 */
#include "database/tools/stats/CDlgDatabaseProperty.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/stats/ZrStatisticsFile.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

CDlgDatabaseProperty::CDlgDatabaseProperty(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Statistical Tool (Database Information)", "统计工具(数据库信息)"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\StatisticsFolder\\"
                               "StatisticalTools(DatabaseInformation).htm"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // The row counter is captured by reference, so the order of the calls below is the order on
    // screen. The id registered here is the one setField() and FieldText() search for; a field
    // without it would stay empty in both the dialog and the report.
    const auto add = [&](const QString& text, int id) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        // The minimum is measured in digits of the field's own font, so it grows with the font
        // size instead of cutting text off.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
        SetControlId(edit, id);
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    };
    add(Lang("Path", "路径"), kIdPath);
    add(Lang("Name", "名称"), kIdName);
    add(Lang("Creation Time", "创建时间"), kIdCreated);
    add(Lang("Modification Time", "修改时间"), kIdModified);
    add(Lang("Number of Lines", "测线数"), kIdLines);
    add(Lang("Number of Columns", "列数"), kIdColumns);
    add(Lang("Current X Column", "当前 X 列"), kIdXColumn);
    add(Lang("Current Y Column", "当前 Y 列"), kIdYColumn);
    add(Lang("Coordinate System", "坐标系"), kIdSystem);
    add(Lang("Unit", "单位"), kIdUnit);

    auto* buttons = zrtool::MakeCloseSaveButtons(
        this, Lang("Close the database information", "关闭数据库信息"), kIdOk,
        Lang("Save the database information as a text file", "将数据库信息保存为文本文件"), kIdSave, [this] { OnSave(); });
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);
    box->setSizeConstraint(QLayout::SetMinimumSize);

    OnInitDialog();
}

void CDlgDatabaseProperty::setField(int id, const QString& text)
{
    // An id that belongs to no line edit is ignored, so a caller need not check that the field
    // exists.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
        edit->setText(text);
        // Setting the text leaves the cursor at its end, which would scroll a long path to its
        // tail. Going back to 0 shows the beginning, and the tooltip holds the full text.
        edit->setCursorPosition(0);
        edit->setToolTip(text);
    }
}

QString CDlgDatabaseProperty::FieldText(int id) const
{
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id));
    return edit ? edit->text() : QString();
}

void CDlgDatabaseProperty::OnInitDialog()
{
    // Unfilled fields show what a fresh dialog shows: empty texts, zero counts.
    setField(kIdLines, QStringLiteral("0"));
    setField(kIdColumns, QStringLiteral("0"));
    if (!m_db)
        return;
    // The names of the X and Y columns are taken from this line. Without a current line nothing at
    // all is filled in, not even the path, and a saved report then has empty texts and counts of
    // 0.
    ZrLine* line = m_db->GetCurLine();
    if (!line)
        return;
    setField(kIdPath, m_db->GetDbPath());
    setField(kIdName, m_db->GetDbName());
    setField(kIdCreated, m_db->GetCreateDateTime());
    setField(kIdModified, m_db->GetLastDateTime());
    // Kept as members besides being shown, because ReportText() formats the counts from here and
    // not from the fields.
    m_lineCount = m_db->GetLineCount();
    m_columnCount = m_db->GetChannelCount();
    setField(kIdLines, QString::number(m_lineCount));
    setField(kIdColumns, QString::number(m_columnCount));
    // A coordinate column that the line does not have leaves its field empty and does not stop the
    // rest of the fill.
    if (ZrChannel* x = line->GetChannel(m_db->GetXIndex()))
        setField(kIdXColumn, x->GetChannelName());
    if (ZrChannel* y = line->GetChannel(m_db->GetYIndex()))
        setField(kIdYColumn, y->GetChannelName());
    const QString system = m_db->GetProjName();
    // The replacement text also ends up in the saved file, since the report reads this field back.
    setField(kIdSystem, system.isEmpty() ? Lang("Not Set", "未设置") : system);
    const QString param = m_db->GetProjParam();
    // The unit is derived from the projection parameters, not from the system's name, so it can
    // stay empty while a name is shown.
    if (!param.isEmpty()) {
        CProj4ParamAnalysis analysis;
        analysis.SetProj4String(param);
        setField(kIdUnit, analysis.Units());
    }
}

QString CDlgDatabaseProperty::ReportText() const
{
    QString t;
    t += QStringLiteral("Database Statistics\n\n");
    // Each value is inserted into its own literal with a single arg(), so a path that happens to
    // contain "%1" is not taken for a placeholder.
    t += QStringLiteral("Database storage location: %1\n").arg(FieldText(kIdPath));
    t += QStringLiteral("Database Name: %1\n").arg(FieldText(kIdName));
    t += QStringLiteral("Create Date:: %1\n").arg(FieldText(kIdCreated));
    t += QStringLiteral("Modified Date: %1\n\n").arg(FieldText(kIdModified));
    t += QStringLiteral("Number of lines: %1\n").arg(m_lineCount);
    t += QStringLiteral("Number of columns: %1\n").arg(m_columnCount);
    t += QStringLiteral("Current X Column: %1\n").arg(FieldText(kIdXColumn));
    t += QStringLiteral("Current Y Column: %1\n").arg(FieldText(kIdYColumn));
    t += QStringLiteral("Projection Method: %1\n").arg(FieldText(kIdSystem));
    t += QStringLiteral("Projection Unit: %1\n").arg(FieldText(kIdUnit));
    return t;
}

bool CDlgDatabaseProperty::OnSave()
{
    const QString dir = ProcessTools::m_strProjectDir;
    const QString name = QStringLiteral("Database Information.txt");
    // Without a project folder the bare file name is suggested.
    const QString start = dir.isEmpty() ? name : QDir(dir).filePath(name);
    const QString path = zr::AskStatisticsSavePath(Lang("Save database information", "保存数据库信息"), start, this);
    if (path.isEmpty())
        return false;
    return zr::WriteStatisticsFile(path, ReportText(), this);
}
