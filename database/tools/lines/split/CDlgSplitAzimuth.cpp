/*
 * Collects the columns, scope, options and azimuth list for splitting lines by heading, and hands
 * them to the processor. The constructor fills the controls with defaults and then lays the
 * remembered inputs over them. On OK the base class calls Validate, which readies m_decimateValue
 * and m_list, and then RunWork, which passes both on. The azimuth list lives in m_list; the text
 * box only displays it.
 */
#include "database/tools/lines/split/CDlgSplitAzimuth.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/lines/split/CDlgSplitAzimuth_SelectAngle.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

const QString kSplitAzTool = QStringLiteral("SplitAzimuth");

} // namespace

// The order matters: rows first, then the buttons below them, then the combo entries and defaults,
// and the remembered settings last.
CDlgSplitAzimuth::CDlgSplitAzimuth(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgLineSplitBase(view, db, parent)
{
    setWindowTitle(Lang("Split by Azimuth", "按方位角分割测线"));
    SetHelpPath(zrsplit::HelpTopic(QStringLiteral("SplitLinesByAzimuth.htm")));
    m_x = AddComboRow(Lang("X Column", "X 列"), 2031, Lang("The column of X coordinates", "X 坐标所在的列"));
    m_y = AddComboRow(Lang("Y Column", "Y 列"), 2053, Lang("The column of Y coordinates", "Y 坐标所在的列"));
    m_scope = AddComboRow(Lang("Split Line", "分割测线"), 1478, Lang("Which lines are split", "要分割哪些测线"));
    m_retain = AddComboRow(Lang("Retain Raw Line", "保留原测线"), 1686,
                           Lang("Keep the lines that were split (unselected), or delete them",
                                "保留被分割的测线（取消选中），或删除它们"));
    m_deviate = AddComboRow(Lang("Retain Deviating Point", "保留偏离点"), 1687,
                            Lang("Keep the stretches whose heading matches no azimuth as lines of their own",
                                 "将方向不符合任何方位角的测段保留为单独的测线"));
    m_azimuthText = AddEditRow(Lang("Line Azimuth", "测线方位角"), 2317,
                               Lang("The azimuths the lines are classed by; edit them with Set Azimuth",
                                    "用于划分测线的方位角；用“设置方位角”编辑"));
    // Read-only because the text is derived from m_list and is not parsed back; typing here would
    // have no effect on the run.
    m_azimuthText->setReadOnly(true);
    m_setAzimuth = new QPushButton(QIcon::fromTheme(QStringLiteral("document-properties"),
                                                    style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
                                   Lang("Set Azimuth", "设置方位角"), this);
    SetControlId(m_setAzimuth, 2388);
    m_setAzimuth->setToolTip(Lang("Edit the list of line azimuths and their allowable errors",
                                  "编辑测线方位角及其允许误差的列表"));
    // Push buttons in a dialog are auto-default, so without this Enter in an edit field could open
    // the azimuth list instead of pressing OK.
    m_setAzimuth->setAutoDefault(false);
    // The edit field must already be in the grid, or AddBeside does nothing and the button gets no
    // place in the layout.
    AddBeside(m_azimuthText, m_setAzimuth);
    connect(m_setAzimuth, &QPushButton::clicked, this, &CDlgSplitAzimuth::OnSetAzimuth);
    m_decimate = AddEditRow(Lang("Decimating Factor", "抽稀因子"), 1126,
                            Lang("Directions are measured over this many points", "按此点数间隔计算方向"));
    FinishLayout(Lang("Split the lines where their heading changes", "在测线方向改变处分割测线"));

    // The combos need their entries before loadSettings runs, since it restores selections by
    // index.
    zrtool::FillXYCombos(m_x, m_y, m_db);
    zrtool::FillScopeCombo(m_scope, false, zrtool::kCurrentLine);
    m_retain->addItems(zrsplit::RetainTexts());
    m_retain->setCurrentIndex(1);
    m_deviate->addItems({Lang("Yes", "是"), Lang("No", "否")});
    m_deviate->setCurrentIndex(0);
    m_decimate->setText(QStringLiteral("1"));
    loadSettings();
}

// Without a database this returns early and the defaults set by the constructor stand.
void CDlgSplitAzimuth::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, zrsplit::SettingsFamily(), kSplitAzTool);
    s.RestoreIndex(m_x, QStringLiteral("XChannel"));
    s.RestoreIndex(m_y, QStringLiteral("YChannel"));
    s.RestoreIndex(m_scope, QStringLiteral("Line"));
    s.RestoreIndex(m_retain, QStringLiteral("LineRemove"));
    s.RestoreIndex(m_deviate, QStringLiteral("DeviatePoint"));
    s.RestoreText(m_decimate, QStringLiteral("Decimate"));
    // A damaged settings file must not make the list huge.
    bool ok = false;
    // The spelling of this key must match the one in SaveSettings, or the remembered list is lost.
    // A count that is not a number leaves ok false and the list empty.
    const int count = s.Read(QStringLiteral("LineAngelCount")).trimmed().toInt(&ok);
    m_list.clear();
    // A count of 3 reads entries 0 to 2, a count of 10000 stops after 4096, and a negative count
    // reads none.
    for (int i = 0; ok && i < std::min(count, kMaxRememberedEntries); ++i) {
        saLineAngle e;
        e.azimuth = s.Read(QStringLiteral("LineAngle%1").arg(i)).trimmed().toDouble();
        e.error = s.Read(QStringLiteral("ErrorAngle%1").arg(i)).trimmed().toDouble();
        m_list.push_back(e);
    }
}

// OnOK calls this after the run, whatever its outcome, but not when validation failed. The keys
// must stay the same as those in loadSettings.
void CDlgSplitAzimuth::SaveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings s(m_db, zrsplit::SettingsFamily(), kSplitAzTool);
    s.WriteIndex(QStringLiteral("XChannel"), m_x->currentIndex());
    s.WriteIndex(QStringLiteral("YChannel"), m_y->currentIndex());
    s.WriteIndex(QStringLiteral("Line"), m_scope->currentIndex());
    s.WriteIndex(QStringLiteral("LineRemove"), m_retain->currentIndex());
    s.WriteIndex(QStringLiteral("DeviatePoint"), m_deviate->currentIndex());
    s.Write(QStringLiteral("Decimate"), m_decimate->text());
    s.Write(QStringLiteral("LineAngelCount"), QString::number(static_cast<int>(m_list.size())));
    // Entries are numbered from 0 up to the count written above, which is where the loader stops.
    // The %f format keeps six decimals, so 33.33333333 is stored as 33.333333.
    for (size_t i = 0; i < m_list.size(); ++i) {
        s.Write(QStringLiteral("LineAngle%1").arg(i), QString::asprintf("%f", m_list[i].azimuth));
        s.Write(QStringLiteral("ErrorAngle%1").arg(i), QString::asprintf("%f", m_list[i].error));
    }
    s.Save();
}

void CDlgSplitAzimuth::OnSetAzimuth()
{
    CDlgSplitAzimuth_SelectAngle list;
    list.SetList(m_list);
    zr::ZrModalDialog::Run(list);
    // Its edits take effect as they are made, whatever the dialog returned.
    m_list = list.GetList();
    m_azimuthText->setText(zrazimuth::AzimuthListText(m_list));
}

// Returns false after telling the user what is missing, and the dialog then stays open. The check
// set is cleared first so that a second press of OK does not add the same checks again.
bool CDlgSplitAzimuth::Validate()
{
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true);
    AddCheckComboBox(m_y, kTextNotEmpty, true);
    AddCheckComboBox(m_scope, kTextNotEmpty, true);
    AddCheckComboBox(m_retain, kTextNotEmpty, true);
    AddCheckComboBox(m_deviate, kTextNotEmpty, true);
    AddCheckComboBox(m_decimate, kPositiveInteger, true);
    if (!CheckControlSet())
        return false;
    bool ok = false;
    // An entry such as 3000000000 is above the int limit of 2147483647, so toInt sets ok to false.
    m_decimateValue = m_decimate->text().trimmed().toInt(&ok);
    if (!ok || m_decimateValue < 1) {
        // Passed the check yet too large for the counts of a line.
        zrtool::ToolMessage(Lang("Decimating Factor: please enter a positive integer!", "抽稀因子：请输入正整数！"), this);
        return false;
    }
    // Steps are classed by the entries of this list, so an empty one is refused before the
    // database is touched.
    if (m_list.empty()) {
        zrtool::ToolMessage(Lang("Please set at least one azimuth of line!", "请至少设置一个测线方位角！"), this);
        return false;
    }
    // Works on m_list itself and has to come before RunWork, which passes that same list to the
    // processor.
    zrazimuth::FillAzimuthIntervals(m_list);
    return true;
}

zrsplit::ZrSplitResult CDlgSplitAzimuth::RunWork(DatabaseProcessor& processor)
{
    // Scope, retain and deviate travel as plain entry indexes, so reordering the entries of those
    // combos changes what the processor is told to do. The cast requires the processor's return
    // values to match the numbers of ZrSplitResult.
    return static_cast<zrsplit::ZrSplitResult>(
        processor.SplitByAzimuth(zrtool::CurrentColumn(m_x), zrtool::CurrentColumn(m_y), m_scope->currentIndex(),
                                 m_retain->currentIndex(), m_deviate->currentIndex(), m_decimateValue, m_list));
}

QString CDlgSplitAzimuth::ProgressText() const
{
    return Lang("Split by Azimuth...", "按方位角分割测线...");
}

// Takes the place of the base refresh, and runs after a cancel or refusal too. Without a view
// there is nothing to redraw.
void CDlgSplitAzimuth::Refresh()
{
    // No current line (all lines gone) shows the first line.
    if (m_view && m_db)
        m_view->RefreshLineView(m_db->GetIndex() < 0 ? 0 : m_db->GetIndex(), true);
}
