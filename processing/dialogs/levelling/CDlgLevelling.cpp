/*
 * Builds one form that serves every levelling tool: build() creates the full set of rows, and
 * updateRows() then hides those the tool or the current choices do not need. Visibility is shared
 * state, because HasRow() reads it and OnOK() checks the optional entries only where their row is
 * shown. Params() copies the widgets into a LevelParams without judging them, so a caller takes it
 * after the dialog was accepted. OnOK() stops at the first bad entry, puts the focus there and
 * leaves the dialog open.
 */
#include "processing/dialogs/levelling/CDlgLevelling.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// The ids count up by one from 1201, so kLdIdResult is 1216. An id inserted in the middle shifts
// all that follow it.
enum : int {
    kLdIdX = 1201,
    kLdIdY,
    kLdIdValue,
    kLdIdOutput,
    kLdIdScope,
    kLdIdTrend,
    kLdIdTime,
    kLdIdDate,
    kLdIdDatum,
    kLdIdPasses,
    kLdIdControlSource,
    kLdIdControl,
    kLdIdControlValue,
    kLdIdControlDistance,
    kLdIdRepeats,
    kLdIdResult,
};

constexpr int kLdComboChars = 20;
constexpr char kLdRowProperty[] = "zrLevelRow";
// Names the property under which a field keeps its label; build() sets it and showRow() reads it
// to hide the two together.
constexpr char kLdLabelProperty[] = "zrLevelLabel";

// True only for a finite number: text that parses to an infinity or NaN is turned down like text
// that does not parse.
bool LdNumber(const QLineEdit* edit, double& value)
{
    return zr::ParseDouble(edit->text(), value) && std::isfinite(value);
}

} // namespace

// The tool is stored before build() runs, since build() and updateRows() choose texts and rows by
// it.
CDlgLevelling::CDlgLevelling(ZrDataBase* db, LevelTool tool, const LevelParams& proposed, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_tool(tool)
{
    build(proposed);
}

// Creates the widgets of all tools, whichever tool is open, so the other methods can read each
// pointer without a null check. Signals are connected only after the fields are filled, so filling
// them triggers neither the renaming of the output nor updateRows().
void CDlgLevelling::build(const LevelParams& p)
{
    setWindowTitle(LevelToolTitle(m_tool));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Adds one row and advances the row counter. The field and its label are tied together here,
    // which is why a row that showRow() must hide has to be added through this lambda.
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        QLabel* l = zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
        field->setProperty(kLdRowProperty, QVariant::fromValue(static_cast<QObject*>(field)));
        // Stored as a plain QObject pointer; showRow() casts it back to a widget.
        field->setProperty(kLdLabelProperty, QVariant::fromValue(static_cast<QObject*>(l)));
    };
    // Without a database both lists stay empty, no column can be chosen, and OK is refused at the
    // X column.
    const QStringList columns = m_db ? LevelNumericColumns(*m_db) : QStringList();
    const QStringList lines = m_db ? LevelLineNames(*m_db) : QStringList();
    // Fills a combo and selects the proposed name. `none` puts an extra first entry in for an
    // optional column.
    const auto combo = [&](const QStringList& items, const QString& select, bool none) {
        auto* c = new QComboBox(this);
        c->setMinimumContentsLength(kLdComboChars);
        if (none)
            c->addItem(Lang("(none)", "（无）"));
        c->addItems(items);
        const int at = select.isEmpty() ? -1 : c->findText(select);
        // A proposed name that is no longer in the list selects "(none)" where that exists, else
        // nothing. The explicit -1 matters: a combo selects its first item by itself when filled,
        // and the user would then accept a column nobody chose.
        c->setCurrentIndex(at >= 0 ? at : (none ? 0 : -1));
        return c;
    };

    m_x = combo(columns, p.x, false);
    addRow(Lang("X column", "X列"), m_x, kLdIdX, Lang("The easting or longitude of the readings", "读数的东坐标或经度"));
    m_y = combo(columns, p.y, false);
    addRow(Lang("Y column", "Y列"), m_y, kLdIdY, Lang("The northing or latitude of the readings", "读数的北坐标或纬度"));
    m_value = combo(columns, p.value, false);
    addRow(Lang("Value column", "数值列"), m_value, kLdIdValue,
           m_tool == LevelTool::Repeat ? Lang("The values the repeats are compared on", "用于比较重复线的数值")
                                       : Lang("The values compared where lines and ties cross", "测线与切割线交叉处比较的数值"));
    m_output = new QLineEdit(p.output, this);
    addRow(Lang("Levelled column", "调平输出列"), m_output, kLdIdOutput,
           Lang("Column receiving the levelled values; an existing column is overwritten",
                "存放调平结果的列；已有的列将被覆盖"));
    // The output name follows the value column only while it is still the derived one. A proposal
    // with a name of its own counts as the user's and is kept.
    m_autoOutput = p.output.isEmpty() || p.output == LevelOutputName(p.value);
    // textEdited fires for typing but not for setText(), so the automatic renaming below does not
    // switch itself off.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, kLdIdScope,
           Lang("The lines and tie lines used; a tie line is a line of type \"T\"",
                "参与的测线和切割线；切割线是类型为“T”的测线"));

    // The position of an item is the value stored in LevelParams::trend: 0 constant, 1 time, 2
    // distance. updateRows() tests for 1, so the order must not change.
    m_trend = new QComboBox(this);
    m_trend->addItem(Lang("Constant", "常数"));
    m_trend->addItem(Lang("Constant and trend in time", "常数加时间趋势"));
    m_trend->addItem(Lang("Constant and trend in distance", "常数加距离趋势"));
    // A remembered trend outside 0 to 2 falls back to the constant.
    m_trend->setCurrentIndex(p.trend >= 0 && p.trend <= 2 ? p.trend : 0);
    addRow(Lang("Correction", "改正方式"), m_trend, kLdIdTrend,
           Lang("Each line gets a constant, or a constant and a linear trend along time or distance; ties get a "
                "constant",
                "每条测线取一个常数，或常数加沿时间或距离的线性趋势；切割线取常数"));
    m_time = combo(columns, p.time, false);
    addRow(Lang("Time column", "时间列"), m_time, kLdIdTime,
           Lang("The time of day (hours) of the readings, for a trend in time", "读数的时刻（小时），用于时间趋势"));
    // The only combo with a "(none)" entry: the date is optional, and OnOK() does not ask for it.
    m_date = combo(columns, p.date, true);
    addRow(Lang("Date column", "日期列"), m_date, kLdIdDate,
           Lang("The date of the readings, so lines on different days keep their times apart",
                "读数的日期，使不同日期的测线时间区分开"));
    m_datum = combo(lines, p.datum, false);
    addRow(Lang("Datum line", "基准线"), m_datum, kLdIdDatum,
           Lang("The line whose level is held; every other line is levelled to it through the crossings",
                "保持不变的测线；其他测线都通过交叉点调平到它"));
    m_passes = new QSpinBox(this);
    m_passes->setRange(1, 100);
    // A proposal out of range becomes 1, not the nearest limit: 500 would otherwise be clamped by
    // the spin box to 100 passes.
    m_passes->setValue(p.iterations >= 1 && p.iterations <= 100 ? p.iterations : 1);
    addRow(Lang("Passes", "迭代次数"), m_passes, kLdIdPasses,
           Lang("1: each line moves by the median of its crossover errors; more passes move the ties too",
                "1：每条测线按其交叉点误差的中值移动；更多次迭代也移动切割线"));

    m_controlSource = new QComboBox(this);
    m_controlSource->addItem(Lang("From a column", "来自列"));
    m_controlSource->addItem(Lang("Typed value", "输入值"));
    m_controlSource->setCurrentIndex(p.typedControl ? 1 : 0);
    addRow(Lang("Control values", "控制值"), m_controlSource, kLdIdControlSource,
           Lang("Control values read from a column (where it is not empty) or one value typed for every line",
                "控制值来自某列（非空处）或为每条测线输入的一个值"));
    m_control = combo(columns, p.control, false);
    addRow(Lang("Control column", "控制值列"), m_control, kLdIdControl,
           Lang("The column holding the control values at the samples where they were measured",
                "在测点处保存控制值的列"));
    m_controlValue = new QLineEdit(zr::FormatTrimmed(p.controlValue), this);
    addRow(Lang("Control value", "控制值"), m_controlValue, kLdIdControlValue,
           Lang("The value every line must read at the control distance", "每条测线在控制距离处必须读出的值"));
    m_controlDistance = new QLineEdit(zr::FormatTrimmed(p.controlDistance), this);
    addRow(Lang("Control distance", "控制距离"), m_controlDistance, kLdIdControlDistance,
           Lang("Where the control value stands: distance from the line's first reading", "控制值所在位置：距测线首个读数的距离"));

    m_repeats = new QListWidget(this);
    // Items follow the order of the database's lines, and Params() reads them from top to bottom.
    // The reference is therefore the uppermost ticked line, not the one ticked first in time.
    for (const QString& name : lines) {
        // Constructing the item with the list as parent both inserts it and hands it over to the
        // list.
        auto* item = new QListWidgetItem(name, m_repeats);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(p.repeats.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    m_repeats->setMinimumHeight(120);
    addRow(Lang("Repeated lines", "重复线"), m_repeats, kLdIdRepeats,
           Lang("Tick the repeats of one line (at least two); the first ticked is the reference",
                "勾选同一测线的各次重复（至少两条）；第一条为参考"));
    m_result = new QLineEdit(p.result, this);
    m_result->setMinimumWidth(260);
    addRow(Lang("Result database", "结果数据库"), m_result, kLdIdResult,
           m_tool == LevelTool::Point
               ? Lang("The database of the control points written beside the survey", "写在测量数据库旁的控制点数据库")
               : Lang("The crossover table written beside the survey: one line per tie", "写在测量数据库旁的交叉点表：每条切割线一条线"));

    auto* buttons = zrtool::MakeToolButtons(
        this,
        m_tool == LevelTool::Crossovers ? Lang("Find the crossovers and write their table", "计算交叉点并写出交叉点表")
        : m_tool == LevelTool::Repeat   ? Lang("Compare the repeats and show the report", "比较重复线并显示报告")
                                        : Lang("Level the lines and write the levelled column", "调平测线并写出调平列"),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // Renames the output with the value column until the user types a name.
    connect(m_value, &QComboBox::currentIndexChanged, this, [this] {
        if (m_autoOutput)
            m_output->setText(LevelOutputName(m_value->currentText()));
    });
    connect(m_trend, &QComboBox::currentIndexChanged, this, [this] { updateRows(); });
    connect(m_controlSource, &QComboBox::currentIndexChanged, this, [this] { updateRows(); });
    // Needs all the widgets above, and comes before adjustSize() so that the size is computed from
    // the rows that stay visible.
    updateRows();
    adjustSize();
    setMinimumWidth(qMax(width(), 480));
}

// Sets the visibility of the tool-dependent rows anew from the tool and the two combos that switch
// rows. Point levelling with a typed value, for instance, shows the value and distance and hides
// the control column. The X, Y and value rows are common to all tools and are not touched.
void CDlgLevelling::updateRows()
{
    const bool system = m_tool == LevelTool::System;
    const bool point = m_tool == LevelTool::Point;
    const bool repeat = m_tool == LevelTool::Repeat;
    const bool typed = m_controlSource->currentIndex() == 1;
    // The time and date rows appear only for system levelling with item 1 of the trend combo; a
    // trend in distance needs neither.
    const bool time = system && m_trend->currentIndex() == 1;
    showRow(m_output, m_tool == LevelTool::Median || system || point);
    showRow(m_scope, !repeat);
    showRow(m_trend, system);
    showRow(m_time, time);
    showRow(m_date, time);
    showRow(m_datum, system);
    showRow(m_passes, m_tool == LevelTool::Median);
    showRow(m_controlSource, point);
    showRow(m_control, point && !typed);
    showRow(m_controlValue, point && typed);
    showRow(m_controlDistance, point && typed);
    showRow(m_repeats, repeat);
    // Repeated lines yield a report alone, so no result file is asked for.
    showRow(m_result, !repeat);
}

// Hides or shows the field and its label; a field that carries no label property is switched
// alone.
void CDlgLevelling::showRow(QWidget* field, bool shown)
{
    field->setVisible(shown);
    if (auto* label = qobject_cast<QWidget*>(field->property(kLdLabelProperty).value<QObject*>()))
        label->setVisible(shown);
}

// Asks isHidden(), not isVisible(): the latter is false for every field while the dialog itself is
// not on screen, and the checks would then skip rows that belong to the tool.
bool CDlgLevelling::HasRow(const QWidget* field) const { return field && !field->isHidden(); }

// Reads hidden rows too, except for the output and the trend, which are blanked where the tool has
// none. A caller must therefore go by the tool, not by which members are filled.
LevelParams CDlgLevelling::Params() const
{
    LevelParams p;
    p.x = m_x->currentText();
    p.y = m_y->currentText();
    p.value = m_value->currentText();
    p.output = HasRow(m_output) ? m_output->text().trimmed() : QString();
    p.scope = m_scope->currentIndex();
    p.trend = m_tool == LevelTool::System ? m_trend->currentIndex() : 0;
    p.time = m_time->currentText();
    // Index 0 is the "(none)" entry, whose text must not be passed on as a column name.
    p.date = m_date->currentIndex() <= 0 ? QString() : m_date->currentText();
    p.datum = m_datum->currentText();
    p.iterations = m_passes->value();
    p.typedControl = m_controlSource->currentIndex() == 1;
    p.control = m_control->currentText();
    LdNumber(m_controlValue, p.controlValue);
    LdNumber(m_controlDistance, p.controlDistance);
    for (int i = 0; i < m_repeats->count(); ++i)
        if (m_repeats->item(i)->checkState() == Qt::Checked)
            p.repeats << m_repeats->item(i)->text();
    p.result = m_result->text().trimmed();
    return p;
}

// Qt's accept() is routed through the checks, so accepting the dialog cannot bypass them.
void CDlgLevelling::accept() { OnOK(); }

// Checks from top to bottom and reports only the first problem. Rows that depend on the tool are
// tested through HasRow(), since an empty entry the user cannot see must not block OK.
bool CDlgLevelling::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    if (m_x->currentIndex() < 0)
        return refuse(Lang("Please choose the X column.", "请选择X列。"), m_x);
    if (m_y->currentIndex() < 0)
        return refuse(Lang("Please choose the Y column.", "请选择Y列。"), m_y);
    if (m_value->currentIndex() < 0)
        return refuse(Lang("Please choose the value column.", "请选择数值列。"), m_value);
    if (HasRow(m_output) && m_output->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    if (HasRow(m_time) && m_time->currentIndex() < 0)
        return refuse(Lang("Please choose the time column.", "请选择时间列。"), m_time);
    if (HasRow(m_datum) && m_datum->currentIndex() < 0)
        return refuse(Lang("Please choose the datum line.", "请选择基准线。"), m_datum);
    if (HasRow(m_control) && m_control->currentIndex() < 0)
        return refuse(Lang("Please choose the column of control values.", "请选择控制值列。"), m_control);
    // Only receives the parsed number; Params() reads the text again.
    double v = 0;
    if (HasRow(m_controlValue) && !LdNumber(m_controlValue, v))
        return refuse(Lang("The control value must be a number.", "控制值必须是数字。"), m_controlValue);
    if (HasRow(m_controlDistance) && !LdNumber(m_controlDistance, v))
        return refuse(Lang("The control distance must be a number.", "控制距离必须是数字。"), m_controlDistance);
    if (HasRow(m_repeats) && Params().repeats.size() < 2)
        return refuse(Lang("Please tick at least two repeats of the line.", "请至少勾选两条重复线。"), m_repeats);
    if (HasRow(m_result) && m_result->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the file of the result database.", "请输入结果数据库的文件名。"), m_result);
    // Closes with done() because accept() leads back here and would recurse without end.
    done(QDialog::Accepted);
    return true;
}
