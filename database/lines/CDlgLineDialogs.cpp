/*
 * Dialogs that create, edit, renumber, pick and delete the lines of the database shown by an owner
 * grid view, with helpers that delete the current line and apply selection flags. The editing
 * dialogs fetch the database from the owner when they need it, check input in OnOK, write the
 * change, refresh the owner's view and then accept. A refused input returns false and keeps the
 * dialog open. Lines are addressed by database index, while lists and combos have rows of their
 * own, so code here must map rows to indices before writing.
 */
#include "database/lines/CDlgLineDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "database/CDlgGridView.h"
#include "database/lines/CDlgLineList.h"
#include "database/lines/ZrLineUi.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"

using zr::lines::Buddy;
using zr::lines::Refuse;
using zr::lines::Tx;

namespace {

// Nine digits at most keep typed input at or below 999999999, which fits an int. The pattern also
// lets the field be empty, so readers of it need a value for that case.
QLineEdit* DigitsEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    return edit;
}

// Tabs and other Unicode white space count as blanks too, not just the space character.
bool HasBlank(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Exact identity test used by the new-line and edit dialogs.
int FindLine(const ZrDataBase& db, const QString& type, const QString& number, int version, int except)
{
    // Number, type and version together identify a line, so the same number may occur again with
    // another type or version. The index in except is passed over, which lets a line being edited
    // keep its own name; -1 passes over none. The comparison is case-sensitive.
    const int n = db.GetLineCount();
    for (int i = 0; i < n; ++i) {
        if (i == except)
            continue;
        const LineIndex rec = db.GetLineIndex(i);
        if (rec.lineNo == number && rec.lineStyle == type && rec.version == version)
            return i;
    }
    return -1;
}

// Stored spelling of a chosen type ("" when nothing is chosen).
QString ChosenType(const QComboBox* combo)
{
    // The entry's data is read, not its visible text, so what the combo shows can differ from what
    // is stored.
    return combo->currentIndex() >= 0 ? combo->currentData().toString() : QString();
}

} // namespace

// ============================================================================
// New line

CDlgLineNew::CDlgLineNew(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("New Line", "新建测线"));
    SetHelpPath(zr::lines::LinesHelp("NewLine.htm"));
    m_number = new QLineEdit(this);
    m_type = new QComboBox(this);
    zr::lines::FillLineTypes(m_type);
    m_select = new QCheckBox(Tx("Select", "选中"), this);
    m_select->setChecked(true);
    m_select->setToolTip(Tx("Mark the new line as selected for processing", "将新测线标为选中，参与处理"));
    m_version = DigitsEdit(this);
    m_task = DigitsEdit(this);
    m_date = new QLineEdit(DefaultDate(), this);
    SetControlId(m_number, 1143);
    SetControlId(m_type, 1227);
    SetControlId(m_select, 1265);
    SetControlId(m_version, 1711);
    SetControlId(m_task, 1235);
    SetControlId(m_date, 1238);

    auto* lineBox = new QGroupBox(Tx("Line", "测线"), this);
    auto* lf = new QFormLayout(lineBox);
    m_number->setParent(lineBox);
    m_type->setParent(lineBox);
    lf->addRow(Buddy(Tx("Line Number", "测线号"), m_number), m_number);
    lf->addRow(Buddy(Tx("Line Type", "测线类型"), m_type), m_type);
    m_version->setParent(lineBox);
    lf->addRow(Buddy(Tx("Version Number", "版本号"), m_version), m_version);
    auto* taskBox = new QGroupBox(Tx("Task", "任务"), this);
    auto* tf = new QFormLayout(taskBox);
    m_task->setParent(taskBox);
    m_date->setParent(taskBox);
    tf->addRow(Buddy(Tx("Task Number", "任务号"), m_task), m_task);
    tf->addRow(Buddy(Tx("Collection Date", "采集日期"), m_date), m_date);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lineBox);
    layout->addWidget(m_select);
    layout->addWidget(taskBox);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
    // A new line starts with the first type chosen, whereas the edit dialog starts with no type
    // until it has read the line's own.
    m_type->setCurrentIndex(0);
}

// The parts are not padded with zeros: a time of seven minutes past nine ends in 9:7. The result
// is plain text, which the user may overwrite freely, as OnOK only asks that it is not empty.
QString CDlgLineNew::DefaultDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1/%2/%3/%4:%5").arg(d.year()).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute());
}

bool CDlgLineNew::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return false;
    // The text is taken untrimmed here, so a blank at either end is refused by HasBlank.
    // CDlgLineEdit trims first and accepts the same input.
    const QString number = m_number->text();
    const QString type = ChosenType(m_type);
    if (number.isEmpty()) {
        Refuse(this, Tx("Please input the line number!", "请输入测线号！"));
        return false;
    }
    // A number with blanks could not be written to a line selection file.
    if (HasBlank(number)) {
        Refuse(this, Tx("The line number must not contain blanks!", "测线号不能包含空格！"));
        return false;
    }
    if (type.isEmpty()) {
        Refuse(this, Tx("Please select the type of lines!", "请选择测线类型！"));
        return false;
    }
    if (m_date->text().isEmpty()) {
        Refuse(this, Tx("Please input the task date!", "请输入任务日期！"));
        return false;
    }
    // OnOK can run again after a refusal, so the set of checks is emptied before the fields are
    // entered.
    ClearCheckSet();
    AddCheckEditBox(m_version, kInteger, false, Tx("Version Number", "版本号"));
    AddCheckEditBox(m_task, kInteger, false, Tx("Task Number", "任务号"));
    if (!CheckControlSet())
        return false;
    CreateLineInfo info;
    info.lineStyle = type;
    info.lineNo = number;
    info.date = m_date->text();
    info.flightNo = zr::lines::ParseIntOrZero(m_task->text()).value_or(0);
    // Text that gives no number counts as version 0. The duplicate test below uses this parsed
    // value, so such a field collides with an existing version 0 of the same number and type.
    info.version = zr::lines::ParseIntOrZero(m_version->text()).value_or(0);
    info.select = m_select->isChecked();
    if (FindLine(*db, type, number, info.version, -1) >= 0) {
        Refuse(this, Tx("The new test line already exists, please enter another one", "新测线已存在，请重新输入"));
        return false;
    }
    // When the database refuses the line, its own reason is shown if it has one, and the dialog
    // stays open with the input kept.
    if (!db->AddLine(info)) {
        const QString why = db->GetLastError();
        if (!why.isEmpty())
            Refuse(this, why);
        return false;
    }
    // The view is refreshed before the dialog closes, so the caller gets control back with the new
    // line already shown.
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}

// ============================================================================
// Edit current line

CDlgLineEdit::CDlgLineEdit(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Edit Current Line", "编辑当前测线"));
    SetHelpPath(zr::lines::LinesHelp("EditLines.htm"));
    auto* lineBox = new QGroupBox(Tx("Line", "测线"), this);
    auto* lf = new QFormLayout(lineBox);
    m_number = new QLineEdit(lineBox);
    m_type = new QComboBox(lineBox);
    zr::lines::FillLineTypes(m_type);
    m_version = DigitsEdit(lineBox);
    lf->addRow(Buddy(Tx("Number", "测线号"), m_number), m_number);
    lf->addRow(Buddy(Tx("Type", "类型"), m_type), m_type);
    lf->addRow(Buddy(Tx("Version Number", "版本号"), m_version), m_version);
    auto* taskBox = new QGroupBox(Tx("Task", "任务"), this);
    auto* tf = new QFormLayout(taskBox);
    m_task = DigitsEdit(taskBox);
    m_date = new QLineEdit(taskBox);
    tf->addRow(Buddy(Tx("Task Number", "任务号"), m_task), m_task);
    tf->addRow(Buddy(Tx("Date", "日期"), m_date), m_date);
    m_select = new QCheckBox(Tx("Select", "选中"), this);
    m_select->setToolTip(Tx("Mark the line as selected for processing", "将测线标为选中，参与处理"));
    SetControlId(m_number, 1143);
    SetControlId(m_type, 1227);
    SetControlId(m_version, 1711);
    SetControlId(m_task, 1235);
    SetControlId(m_date, 1291);
    SetControlId(m_select, 1243);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lineBox);
    layout->addWidget(taskBox);
    layout->addWidget(m_select);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));

    // Stays at no choice if there is no current line, or if its type is not in the list. OnOK
    // takes an empty choice as a request to keep the stored type.
    m_type->setCurrentIndex(-1);
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    const int current = db ? db->GetIndex() : -1;
    if (db && current >= 0 && current < db->GetLineCount()) {
        const LineIndex rec = db->GetLineIndex(current);
        // The position in LineTypeNames is used as the combo row, so FillLineTypes must add its
        // entries in that same order. An unlisted type gives -1, which clears the choice.
        m_type->setCurrentIndex(zr::lines::LineTypeNames().indexOf(rec.lineStyle));
        m_number->setText(rec.lineNo);
        m_version->setText(QString::number(rec.version));
        m_task->setText(QString::number(rec.flightNo));
        m_date->setText(rec.date);
        m_select->setChecked(rec.select);
    }
}

bool CDlgLineEdit::OnOK()
{
    // Trimmed before both tests, so " 12 " is stored as "12", while "1 2" is refused for the blank
    // inside.
    const QString number = m_number->text().trimmed();
    if (number.isEmpty()) {
        Refuse(this, Tx("Please input the line number!", "请输入测线号！"));
        return false;
    }
    if (HasBlank(number)) {
        Refuse(this, Tx("The line number must not contain blanks!", "测线号不能包含空格！"));
        return false;
    }
    ClearCheckSet();
    AddCheckEditBox(m_version, kInteger, false, Tx("Version Number", "版本号"));
    AddCheckEditBox(m_task, kInteger, false, Tx("Task Number", "任务号"));
    if (!CheckControlSet())
        return false;
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    // The current line is looked up again when OK is pressed; the index seen by the constructor is
    // not kept.
    const int current = db ? db->GetIndex() : -1;
    if (!db || current < 0 || current >= db->GetLineCount())
        return false;
    // No type chosen (the line's type is none of the list's) keeps the line's
    // own type rather than wiping it.
    QString type = ChosenType(m_type);
    if (type.isEmpty())
        type = db->GetLineIndex(current).lineStyle;
    const int version = zr::lines::ParseIntOrZero(m_version->text()).value_or(0);
    // The current line is excluded, otherwise pressing OK without changing the name would be
    // refused as a duplicate of itself.
    if (FindLine(*db, type, number, version, current) >= 0) {
        Refuse(this, Tx("The line name already exists!", "测线名已存在！"));
        return false;
    }
    CreateLineInfo info;
    info.lineStyle = type;
    info.lineNo = number;
    info.date = m_date->text();
    info.flightNo = zr::lines::ParseIntOrZero(m_task->text()).value_or(0);
    info.version = version;
    info.select = m_select->isChecked();
    // No index is passed: the line meant is the database's current one, the same that was excluded
    // from the duplicate test.
    db->EditLine(info);
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}

// ============================================================================
// Edit type, task number and date of many lines

CDlgLineEditAll::CDlgLineEditAll(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Edit Line", "编辑测线"));
    SetHelpPath(zr::lines::LinesHelp("EditSelectedLine.htm"));
    m_type = new QComboBox(this);
    zr::lines::FillLineTypes(m_type);
    m_type->setCurrentIndex(0);
    m_task = DigitsEdit(this);
    m_date = new QLineEdit(this);
    m_all = new QRadioButton(Tx("All", "全部测线"), this);
    m_selected = new QRadioButton(Tx("Selected", "选中测线"), this);
    m_all->setToolTip(Tx("Change every line of the database", "修改数据库中的所有测线"));
    m_selected->setToolTip(Tx("Change the selected lines only", "只修改选中的测线"));
    SetControlId(m_type, 1193);
    SetControlId(m_task, 1148);
    SetControlId(m_date, 1245);
    SetControlId(m_all, 2147);
    SetControlId(m_selected, 2148);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Line Type", "测线类型"), m_type), m_type);
    form->addRow(Buddy(Tx("Task No.", "任务号"), m_task), m_task);
    form->addRow(Buddy(Tx("Date", "日期"), m_date), m_date);
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_all);
    radios->addWidget(m_selected);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(radios);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));

    // All lines is the starting scope. If there is a current line, its selection flag then
    // decides: standing on a selected line preselects the narrower scope, which the user can still
    // change.
    m_all->setChecked(true);
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    const int current = db ? db->GetIndex() : -1;
    if (db && current >= 0 && current < db->GetLineCount()) {
        const LineIndex rec = db->GetLineIndex(current);
        m_task->setText(QString::number(rec.flightNo));
        m_date->setText(rec.date);
        (rec.select ? m_selected : m_all)->setChecked(true);
    }
}

bool CDlgLineEditAll::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return false;
    const QString task = m_task->text().trimmed();
    // Unlike the dialogs for one line, this one has no fallback to 0: a task number that does not
    // parse is refused, because the value goes to many lines at once. A negative number is refused
    // as well.
    const std::optional<int> taskNo = zr::lines::ParseInt(task);
    if (!ProcessTools::IsInteger(task) || !taskNo || *taskNo < 0) {
        Refuse(this, Tx("The task number must be an integer and >=0", "任务号必须是不小于0的整数"));
        return false;
    }
    // The line number is left unset, as this dialog has no field for it: one number shared by many
    // lines would take away what tells them apart.
    CreateLineInfo info;
    info.lineStyle = ChosenType(m_type);
    info.date = m_date->text();
    info.flightNo = *taskNo;
    info.version = 0;
    info.select = true;
    if (m_all->isChecked())
        db->EditLineAll(info);
    else
        db->EditLineSel(info);
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}

// ============================================================================
// Picking lines in order

CDlgLinePick::CDlgLinePick(ZrDataBase& db, QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tx("Line Selection", "测线选择"));
    auto* hint = new QLabel(Tx("Tick the lines in the order they are to be numbered.", "按编号顺序勾选测线。"), this);
    hint->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setUniformItemSizes(true);
    // The sort order must be brought up to date before GetSortLineIndex is asked, so that the rows
    // follow the present names.
    db.ReSortLine();
    const int n = db.GetLineCount();
    for (int i = 0; i < n; ++i) {
        // Here i is a place in the sort order and line is the database index. A place without a
        // line is skipped, so the list row can differ from i as well; the database index therefore
        // travels with the item.
        const int line = db.GetSortLineIndex(i);
        if (line < 0)
            continue;
        auto* item = new QListWidgetItem(db.GetLineFullName(line), m_list);
        item->setData(zr::lines::kLineRole, line);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // Connected after the rows are filled, as setting an item's data and check state also emits
    // itemChanged.
    connect(m_list, &QListWidget::itemChanged, this, &CDlgLinePick::OnItemChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    layout->addWidget(zr::lines::MakeButtons(
        this, [this] { OnOK(); }, false));
    resize(300, 400);
}

void CDlgLinePick::OnItemChanged(QListWidgetItem* item)
{
    // The order of ticking is kept in m_picked as database indices. Ticking 5, 2 and 9, then
    // clearing 2, leaves 5, 9; ticking 2 again gives 5, 9, 2, so it moves to the end.
    const int line = item->data(zr::lines::kLineRole).toInt();
    auto it = std::find(m_picked.begin(), m_picked.end(), line);
    // itemChanged reports changes other than ticks too. Looking the line up first keeps such a
    // signal from entering a ticked line twice.
    if (item->checkState() == Qt::Checked) {
        if (it == m_picked.end())
            m_picked.push_back(line);
    } else if (it != m_picked.end()) {
        m_picked.erase(it);
    }
}

void CDlgLinePick::SetPicked(int row, bool picked)
{
    // Takes a list row, not a database index; a row outside the list does nothing. The state
    // change runs OnItemChanged, so calls made in sequence build the same order as ticks by hand.
    if (QListWidgetItem* item = m_list->item(row))
        item->setCheckState(picked ? Qt::Checked : Qt::Unchecked);
}

bool CDlgLinePick::OnOK()
{
    if (m_picked.empty()) {
        Refuse(this, Tx("Please tick at least one line!", "请至少勾选一条测线！"));
        return false;
    }
    accept();
    return true;
}

// ============================================================================
// Rename (renumber) lines

namespace {
// One picker is shared by all rename dialogs of the process. It is created on first use and starts
// empty, which OnOK takes as a request for the built-in pick dialog.
CDlgLineNameEdit::LinePicker& Picker()
{
    static CDlgLineNameEdit::LinePicker picker;
    return picker;
}

// Both names are used for loading and for saving; changing one makes settings already stored
// unreachable.
const QString kRoot = QStringLiteral("LineTools");
const QString kElement = QStringLiteral("LineTools:LineNameEdit");

// "1.50" gives 2, "2.5e3" gives 1 and "7" gives 0, so trailing zeros typed by the user count as
// wanted decimals.
int DecimalsOf(const QString& text)
{
    const QString t = text.trimmed();
    const int dot = t.lastIndexOf(QLatin1Char('.'));
    // Only the digits after the point count; an exponent is not decimals.
    int d = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < t.size() && t.at(i).isDigit(); ++i)
            ++d;
    // Capped near the number of significant digits a double can hold; further decimals would print
    // rounding noise.
    return std::min(d, 15);
}
} // namespace

// Replaces the built-in pick dialog for later renames. Passing an empty picker brings the built-in
// one back.
void CDlgLineNameEdit::SetLinePicker(LinePicker picker)
{
    Picker() = std::move(picker);
}

QString CDlgLineNameEdit::NumberText(const QString& start, const QString& increment, long long k)
{
    // Both the start's and the increment's decimals are kept: printing with
    // the start's alone would give 1, 2, 2, 3 for start 1 and increment 0.5,
    // that is two lines of the same name.
    const int d = std::max(DecimalsOf(start), DecimalsOf(increment));
    double s = 0.0;
    double inc = 0.0;
    zr::ParseDouble(start, s);
    zr::ParseDouble(increment, inc);
    // Computed from the start each time instead of adding the increment to the previous number, so
    // rounding errors do not build up over many lines. Start "1" and increment "0.5" give 1.0,
    // 1.5, 2.0 for k = 0, 1, 2.
    const double value = s + static_cast<double>(k) * inc;
    QString text = zr::FormatFixed(value, d);
    // A tiny negative remainder prints as minus zero: start 0.3 with increment -0.1 at k = 3
    // leaves about -5.6e-17, which would become "-0.0". The sign is dropped so the line is named
    // "0.0".
    if (text.startsWith(QLatin1Char('-')) && zr::Atof(text) == 0.0)
        text.remove(0, 1);
    return text;
}

CDlgLineNameEdit::CDlgLineNameEdit(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Rename Line", "测线重命名"));
    SetHelpPath(zr::lines::LinesHelp("RenumberLines.htm"));
    m_scope = new QComboBox(this);
    // OnOK compares the row with kListSelection and kAllLines, and the row is also what gets
    // saved, so these entries must keep the order of the constants.
    m_scope->addItems(
        {Tx("List Selection", "列表选择"), Tx("Selected Lines", "选中测线"), Tx("All Lines", "全部测线")});
    m_scope->setCurrentIndex(kSelectedLines);
    m_type = new QComboBox(this);
    zr::lines::FillLineTypes(m_type);
    m_type->setCurrentIndex(0);
    m_start = new QLineEdit(QStringLiteral("1"), this);
    m_incre = new QLineEdit(QStringLiteral("1"), this);
    m_version = new QLineEdit(QStringLiteral("0"), this);
    SetControlId(m_scope, 1349);
    SetControlId(m_type, 2024);
    SetControlId(m_start, 1171);
    SetControlId(m_incre, 1713);
    SetControlId(m_version, 1137);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Line Selection", "测线选择"), m_scope), m_scope);
    form->addRow(Buddy(Tx("Line Type", "测线类型"), m_type), m_type);
    form->addRow(Buddy(Tx("Starting Line", "起始测线号"), m_start), m_start);
    form->addRow(Buddy(Tx("Line Increment", "测线号增量"), m_incre), m_incre);
    form->addRow(Buddy(Tx("Line Version Number", "测线版本号"), m_version), m_version);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
    // Comes last because stored values replace the defaults set above, and because the index check
    // needs the combos filled.
    LoadSettings();
}

// Restores the previous input from the database's settings. What is absent or unusable leaves the
// constructor's default in place, and so does a missing database or settings object.
void CDlgLineNameEdit::LoadSettings()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return;
    CXMLSetting* xml = db->GetXmlDBSetting();
    if (!xml)
        return;
    const CXMLElement e = xml->GetElement(xml->GetRootElement(kRoot), kElement);
    auto index = [&](const QString& key, QComboBox* combo) {
        // A stored row is used only if the combo has it: with three scope entries, a stored 3 or
        // -1 is ignored and the default stays.
        const std::optional<int> i = zr::lines::ParseInt(xml->ReadElement(e, key));
        if (i && *i >= 0 && *i < combo->count())
            combo->setCurrentIndex(*i);
    };
    // Stored text is cut to 64 characters but not checked as a number here; OnOK does that before
    // it is used.
    auto text = [&](const QString& key, QLineEdit* edit) {
        const QString t = xml->ReadElement(e, key);
        if (!t.isEmpty())
            edit->setText(t.left(64));
    };
    index(QStringLiteral("LineNameEdit:Select"), m_scope);
    index(QStringLiteral("LineNameEdit:Style"), m_type);
    text(QStringLiteral("LineNameEdit:Start"), m_start);
    text(QStringLiteral("LineNameEdit:Incre"), m_incre);
    text(QStringLiteral("LineNameEdit:Version"), m_version);
}

// Writes back the same five keys that LoadSettings reads. The two combos are stored by row, not by
// name, so reordering their entries would change what a stored value means.
void CDlgLineNameEdit::SaveSettings()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    CXMLSetting* xml = db ? db->GetXmlDBSetting() : nullptr;
    if (!xml)
        return;
    const CXMLElement e = xml->GetElement(xml->GetRootElement(kRoot), kElement);
    xml->WriteElement(e, QStringLiteral("LineNameEdit:Select"), QString::number(m_scope->currentIndex()));
    xml->WriteElement(e, QStringLiteral("LineNameEdit:Style"), QString::number(m_type->currentIndex()));
    xml->WriteElement(e, QStringLiteral("LineNameEdit:Start"), m_start->text());
    xml->WriteElement(e, QStringLiteral("LineNameEdit:Incre"), m_incre->text());
    xml->WriteElement(e, QStringLiteral("LineNameEdit:Version"), m_version->text());
    // The elements are set first and then saved together in one call.
    xml->Save();
}

// Works in three stages: check the fields, gather the line indices for the chosen scope, then
// rename them in that order. Nothing is written to the database records until the list is complete
// and known to hold something, so a cancel or refusal before then renames no line.
bool CDlgLineNameEdit::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_scope, kTextNotEmpty, true, Tx("Line Selection", "测线选择"));
    AddCheckComboBox(m_type, kTextNotEmpty, true, Tx("Line Type", "测线类型"));
    AddCheckEditBox(m_start, kReal, true, Tx("Starting Line", "起始测线号"));
    AddCheckEditBox(m_incre, kReal, true, Tx("Line Increment", "测线号增量"));
    AddCheckEditBox(m_version, kInteger, true, Tx("Line Version Number", "测线版本号"));
    if (!CheckControlSet())
        return false;
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return false;
    double start = 0.0;
    double incre = 0.0;
    // An infinite start or increment would not give a usable series of numbers, as adding further
    // steps to infinity changes nothing.
    if (!zr::ParseDouble(m_start->text(), start) || !zr::ParseDouble(m_incre->text(), incre) || !std::isfinite(start) ||
        !std::isfinite(incre)) {
        Refuse(this,
               Tx("The starting line and the increment must be finite numbers!", "起始测线号和增量必须是有限数值！"));
        return false;
    }
    std::vector<int> lines;
    const int scope = m_scope->currentIndex();
    if (scope == kListSelection) {
        // Tells two outcomes apart: no value means the choice was cancelled, and the rename dialog
        // stays open silently; an empty list goes on to the message below.
        std::optional<std::vector<int>> picked;
        if (Picker()) {
            // An installed picker is handed this dialog as its parent and its answer is taken as
            // given. That is why the indices are checked again in the renaming loop.
            picked = Picker()(*db, this);
        } else {
            CDlgLinePick pick(*db, this);
            // The built-in dialog refuses an empty choice itself, and its list comes in the order
            // of ticking, which becomes the order of numbering.
            if (zr::ZrModalDialog::Run(pick) == QDialog::Accepted)
                picked = pick.PickedLines();
        }
        if (!picked)
            return false;
        lines = std::move(*picked);
    } else {
        // For the other two scopes the numbering follows the sort order, not the order of storage.
        // The indices are gathered before the first rename, so changed names cannot affect which
        // line comes next.
        db->ReSortLine();
        const int n = db->GetLineCount();
        for (int i = 0; i < n; ++i) {
            const int line = db->GetSortLineIndex(i);
            if (line >= 0 && (scope == kAllLines || db->GetLineSelect(line)))
                lines.push_back(line);
        }
    }
    if (lines.empty()) {
        Refuse(this, Tx("There is no line to rename: no line is selected.", "没有要重命名的测线：未选中任何测线。"));
        return false;
    }
    const QString type = ChosenType(m_type);
    const int version = zr::lines::ParseInt(m_version->text()).value_or(0);
    const int n = db->GetLineCount();
    long long k = 0;
    for (int line : lines) {
        if (line < 0 || line >= n)
            continue;
        // The whole record is read and put back with three fields replaced, so date, task number
        // and selection flag are carried over.
        LineIndex rec = db->GetLineIndex(line);
        rec.lineStyle = type;
        rec.lineNo = NumberText(m_start->text(), m_incre->text(), k++);
        rec.version = version;
        db->SetLineIndex(line, rec);
    }
    // Reached only after the renaming, so input that was refused or cancelled does not become the
    // next default.
    SaveSettings();
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}

// ============================================================================
// Delete line: the choice

CDlgLineDelete::CDlgLineDelete(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tx("Delete Line", "删除测线"));
    SetHelpPath(zr::lines::LinesHelp("DeleteLine.htm"));
    m_choice = new QComboBox(this);
    m_choice->addItems({Tx("Current Line", "当前测线"), Tx("All Selected Lines", "所有选中测线"),
                        Tx("Single Specified Line", "指定的单条测线")});
    m_choice->setCurrentIndex(0);
    SetControlId(m_choice, 1192);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Delete Line", "删除测线"), m_choice), m_choice);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
}

// Only records the choice; no line is deleted here. The row is used directly as the choice, so the
// combo entries must keep the order of the constants from kCurrentLine to kSpecifiedLine. A row
// outside them, such as -1 for no choice, is not accepted.
bool CDlgLineDelete::OnOK()
{
    const int i = m_choice->currentIndex();
    if (i < kCurrentLine || i > kSpecifiedLine)
        return false;
    m_chosen = i;
    accept();
    return true;
}

CDlgLineDeleteCurrent::CDlgLineDeleteCurrent(QWidget* parent) : CZoralDialogEx(parent)
{
    // A plain question: accepting closes it and changes nothing, so the deletion is up to the code
    // that ran it.
    setWindowTitle(Tx("Delete Current Line", "删除当前测线"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tx("Whether to Delete the Current Line?", "是否删除当前测线？"), this));
    layout->addWidget(zr::lines::MakeButtons(
        this, [this] { accept(); }, false));
}

// ============================================================================
// Delete one chosen line

CDlgLineDeleteSpecific::CDlgLineDeleteSpecific(CDlgGridView* owner, QWidget* parent)
    : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Delete Specified Line", "删除指定测线"));
    SetHelpPath(zr::lines::LinesHelp("DeleteLine.htm"));
    m_combo = new QComboBox(this);
    // The delegate is parented to the combo and so goes away with it. It works with the mark
    // stored under kMarkRole for each entry below.
    m_combo->setItemDelegate(new zr::lines::LineMarkDelegate(m_combo));
    SetControlId(m_combo, 1213);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Specify Line", "指定测线"), m_combo), m_combo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));

    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return;
    const int n = db->GetLineCount();
    const int current = db->GetIndex();
    QStringList unknown;
    for (int i = 0; i < n; ++i) {
        const LineIndex rec = db->GetLineIndex(i);
        QString type = rec.lineStyle;
        // A line whose type is not recognised is left out of the combo and named in the message
        // instead, so it cannot be chosen for deletion here.
        if (!ZrDataBase::GetLineTypeABFull(type)) {
            unknown << db->GetLineFullName(i);
            continue;
        }
        m_combo->addItem(zr::lines::LineEntryText(*db, i));
        m_combo->setItemData(m_combo->count() - 1, zr::lines::MarkFor(rec.select, i == current), zr::lines::kMarkRole);
        m_lines.push_back(i);
    }
    // At most the first 20 names are listed, which bounds the message for a database with many
    // such lines.
    if (!unknown.isEmpty()) {
        // One message for all of them, not one per line.
        Refuse(this, Tx("Unknown line type!", "未知的测线类型！") + QLatin1Char('\n') +
                         unknown.mid(0, 20).join(QStringLiteral(", ")));
    }
    // With no entry to offer, the row is -1 and OnOK closes the dialog without deleting.
    m_combo->setCurrentIndex(m_lines.empty() ? -1 : 0);
}

bool CDlgLineDeleteSpecific::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    const int entry = m_combo->currentIndex();
    // The line of the chosen entry itself: two lines can show the same text
    // (equal names, or "1" version 2 beside "1.2"), and the first of them is
    // not necessarily the one chosen.
    if (db && entry >= 0 && entry < int(m_lines.size()) && m_lines[entry] < db->GetLineCount()) {
        const int line = m_lines[entry];
        // Deleting the current line needs a successor chosen, which DeleteCurrentLine does along
        // with its own refresh. For another line the database is asked for its index again after
        // the deletion, and the view is refreshed with that.
        if (line == db->GetIndex()) {
            zr::lines::DeleteCurrentLine(*m_owner);
        } else {
            db->DeleteLine(line, 1);
            m_owner->RefreshLineView(db->GetIndex(), true);
        }
    }
    // Accepts even if no line matched, so an accepted dialog does not prove that a line was
    // deleted.
    accept();
    return true;
}

// ============================================================================

namespace zr::lines {

// Deletes the current line and moves to its neighbour in the sort order, so the user stays at the
// same place in the list. The order of steps matters: the sort place must be found before the
// deletion, and the order rebuilt after it, as the old one still describes the deleted line.
void DeleteCurrentLine(CDlgGridView& owner)
{
    ZrDataBase* db = owner.GetDataBase();
    if (!db)
        return;
    const int n = db->GetLineCount();
    const int current = db->GetIndex();
    // A single line has no neighbour to move to, so the whole set is cleared; this happens even if
    // the current index is not valid.
    if (n == 1) {
        db->DeleteAllLine();
        owner.RefreshLineView(db->GetIndex(), true);
        return;
    }
    // Covers an empty database too: there is nothing to delete, and the view is only refreshed.
    if (current < 0 || current >= n) {
        owner.RefreshLineView(current, true);
        return;
    }
    db->ReSortLine();
    int row = 0;
    for (int i = 0; i < n; ++i)
        if (db->GetSortLineIndex(i) == current)
            row = i;
    db->DeleteLine(current, 1);
    const int left = db->GetLineCount();
    if (left == 0) {
        // Keep one line to show: a generated "Defined" one.
        const int added = db->AddLine(0, QString(), QString());
        if (added >= 0) {
            // The counter belongs to the view and is taken by reference, so the next generated
            // line gets a new number. It advances only if the line was really added.
            unsigned& counter = owner.GeneratedLineCounter();
            db->SetLineFullName(added, QStringLiteral("Defined"), QString::number(counter++));
            db->SetIndex(added);
        }
        owner.RefreshLineView(db->GetIndex(), true);
        return;
    }
    db->ReSortLine();
    // When the last place was deleted the row is one too high, and min brings it back: row 3 with
    // 3 lines left becomes 2, the new last line.
    db->SetIndex(db->GetSortLineIndex(std::min(row, left - 1)));
    owner.RefreshLineView(db->GetIndex(), true);
}

// A null owner or one without a database is passed over, so dialogs can call this without
// checking. The current index is handed over as it stands.
void RefreshOwner(CDlgGridView* owner)
{
    if (owner && owner->GetDataBase())
        owner->RefreshLineView(owner->GetDataBase()->GetIndex(), true);
}

// Makes the lines' selection match the flags, with flags[i] belonging to database index i. Only
// the common length is handled: lines beyond the flags keep their state, and flags beyond the
// lines are ignored.
void ApplySelection(ZrDataBase& db, const std::vector<char>& flags)
{
    const int n = std::min<int>(db.GetLineCount(), static_cast<int>(flags.size()));
    int changes = 0;
    int wanted = 0;
    for (int i = 0; i < n; ++i) {
        changes += (db.GetLineSelect(i) != bool(flags[i])) ? 1 : 0;
        wanted += flags[i] ? 1 : 0;
    }
    // An unchanged selection writes nothing and so adds no journal entry.
    if (changes == 0)
        return;
    // Every flag written is one journal entry: set all at once first when
    // that needs fewer writes.
    const int minority = std::min(wanted, n - wanted);
    // With 100 lines, none selected and 90 wanted, single writes would take 90 entries; selecting
    // all and clearing 10 takes 11. The shortcut needs a flag for each line, since SelectedAll
    // would also reach lines the flags do not cover.
    if (n == db.GetLineCount() && 1 + minority < changes) {
        // The base is the state the majority wants, so the loop below has only the minority to
        // correct. On a tie it is selected; either base would need the same number of writes.
        const bool base = wanted * 2 >= n;
        db.SelectedAll(base);
        for (int i = 0; i < n; ++i)
            if (bool(flags[i]) != base)
                db.SelectLine(i, flags[i]);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (db.GetLineSelect(i) != bool(flags[i]))
            db.SelectLine(i, flags[i]);
}

} // namespace zr::lines
