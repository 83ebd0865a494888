/*
 * Asks for the settings of one survey check in a dialog whose rows depend on the tool. build()
 * creates the widgets of all tools once and fills them from the proposed parameters, then
 * updateRows() shows those that the tool, the fit method and the date choice call for. The shown
 * state is kept as a property on each field, and OnOK() tests only shown rows before it closes the
 * dialog. Params() turns the widgets back into a QcParams, and also serves while the dialog is
 * open to derive the output name when the input column changes.
 */
#include "processing/dialogs/qc/CDlgQualityControl.h"

#include "processing/dialogs/ProcessingColumns.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// The ids run on from 1301 in this order, so kQcIdInput2 is 1302 and kQcIdScope 1320. A new entry
// in the middle shifts the ids after it; append it to keep them.
enum : int {
    kQcIdInput = 1301,
    kQcIdInput2,
    kQcIdMethod,
    kQcIdWindow,
    kQcIdAbscissa,
    kQcIdDate,
    kQcIdSurveyDate,
    kQcIdTime,
    kQcIdChord,
    kQcIdChordLimit,
    kQcIdRangeLimit,
    kQcIdRateLimit,
    kQcIdAltitude,
    kQcIdLow,
    kQcIdHigh,
    kQcIdGroup,
    kQcIdMaxStep,
    kQcIdYawLimit,
    kQcIdOutput,
    kQcIdScope,
};

constexpr int kQcComboChars = 20;
constexpr char kQcRowProperty[] = "zrQcRow";
// Ties a field to its label, so that showRow() can hide both from the field pointer alone.
constexpr char kQcLabelProperty[] = "zrQcLabel";

// Text that parses to an infinity or NaN is refused too, so the range comparisons in OnOK() work
// on finite values only.
bool QcDlgNumber(const QLineEdit* edit, double& value)
{
    return zr::ParseDouble(edit->text(), value) && std::isfinite(value);
}

// A combo of the numeric columns, with a first entry meaning "none" when
// `none` is not empty; `select` chosen (the "none" entry for an empty one).
void QcDlgFillCombo(QComboBox* combo, const QStringList& columns, const QString& none, const QString& select)
{
    combo->setMinimumContentsLength(kQcComboChars);
    if (!none.isEmpty())
        combo->addItem(none);
    combo->addItems(columns);
    // The index is set even when nothing is to be chosen, because Qt selects the first item added
    // to an empty combo; -1 undoes that and leaves the choice to the user. A name that is no
    // longer among the columns also gives -1, from findText(), even in a combo with a "none"
    // entry.
    if (select.trimmed().isEmpty())
        combo->setCurrentIndex(none.isEmpty() ? -1 : 0);
    else
        combo->setCurrentIndex(combo->findText(select.trimmed()));
}

// The combo's column, empty for its "none" entry.
QString QcDlgColumn(const QComboBox* combo, bool hasNone)
{
    // Covers both ways of having no column: index -1 (nothing chosen) and, with a "none" entry,
    // index 0. With that entry the first real column is index 1, without it index 0, so `hasNone`
    // must agree with how the combo was filled.
    if (combo->currentIndex() < (hasNone ? 1 : 0))
        return {};
    return combo->currentText();
}

} // namespace

// The output column is offered only when the caller wants one written and the tool is able to
// write one.
CDlgQualityControl::CDlgQualityControl(ZrDataBase* db, QcTool tool, bool writes, const QcParams& proposed,
                                       QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_tool(tool), m_writes(writes && QcWritesColumn(tool))
{
    build(proposed);
}

// Rows a tool does not use are created as well and merely hidden later, so updateRows(), Params()
// and OnOK() can use every widget pointer without a null test.
void CDlgQualityControl::build(const QcParams& p)
{
    // While this is set onInputChanged() returns at once, so Params() cannot be called on widgets
    // that do not exist yet.
    m_filling = true;
    const QcFamily family = QcFamilyOf(m_tool);
    setWindowTitle(QcFamilyTitle(family));
    const bool consistency = family == QcFamily::Consistency;
    const bool diurnal = family == QcFamily::Diurnal;
    const bool acquisition = m_tool == QcTool::Acquisition;

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Adds one labelled row below the last and links the label to its field. showRow() depends on
    // that link, so a field placed in the grid by other means would leave its label standing when
    // hidden.
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        QLabel* l = zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
        field->setProperty(kQcRowProperty, QVariant::fromValue(static_cast<QObject*>(field)));
        field->setProperty(kQcLabelProperty, QVariant::fromValue(static_cast<QObject*>(l)));
        return l;
    };
    const auto numberEdit = [this](double value) { return new QLineEdit(zr::FormatTrimmed(value), this); };
    const QStringList columns = NumericColumnNames(m_db);
    const QString none = Lang("(none)", "（无）");

    m_input = new QComboBox(this);
    QcDlgFillCombo(m_input, columns, QString(), p.input);
    const bool system = m_tool == QcTool::SystemError;
    addRow(consistency ? (system ? Lang("Measured column", "测量列") : Lang("First sensor", "第一探头"))
           : diurnal   ? Lang("Base station field", "日变站磁场")
                       : Lang("Column tested", "检查的列"),
           m_input, kQcIdInput,
           consistency ? Lang("The differences are this column minus the second", "差值为此列减第二列")
           : diurnal   ? Lang("The readings of the base station judged day by day", "逐日判别的日变站读数")
           : acquisition ? Lang("The column whose missing values and gaps are counted", "统计缺失值与间断的列")
                         : Lang("The column whose noise is measured", "计算噪声的列"));
    m_input2 = new QComboBox(this);
    QcDlgFillCombo(m_input2, columns, QString(), p.input2);
    addRow(system ? Lang("Reference column", "参考列") : Lang("Second sensor", "第二探头"), m_input2, kQcIdInput2,
           system ? Lang("The values the measured column should read", "测量列应有的值")
                  : Lang("The sensor or meter read beside the first", "与第一探头同时读数的探头或仪器"));

    // The order of the entries matters: Params() takes index 1 as the straight-line fit, and
    // updateRows() compares the index with kQcLinearFit itself.
    m_method = new QComboBox(this);
    m_method->addItem(Lang("Fourth difference", "四阶差分"));
    m_method->addItem(Lang("Running straight line", "滑动直线拟合"));
    m_method->setCurrentIndex(p.method == kQcLinearFit ? 1 : 0);
    addRow(Lang("Method", "方法"), m_method, kQcIdMethod,
           Lang("Fourth difference divided by 16 (a cubic gives 0), or the residuals from a straight line fitted over "
                "a window",
                "四阶差分除以16（三次曲线为0），或窗口内直线拟合的残差"));
    m_window = new QSpinBox(this);
    m_window->setRange(3, 100001);
    // Steps of 2 keep an odd window odd (5, 7, 9), but an even number can still be typed; OnOK()
    // refuses it.
    m_window->setSingleStep(2);
    m_window->setValue(p.window);
    addRow(Lang("Window (samples)", "窗口（点数）"), m_window, kQcIdWindow,
           Lang("Samples of the straight line centred on each sample (odd)", "以每点为中心拟合直线的点数（奇数）"));
    m_abscissa = new QComboBox(this);
    QcDlgFillCombo(m_abscissa, columns, Lang("(sample number)", "（点号）"), p.abscissa);
    addRow(Lang("Fitted against", "拟合横坐标"), m_abscissa, kQcIdAbscissa,
           Lang("The time or distance the straight line is fitted against", "拟合直线所用的时间或距离"));

    m_date = new QComboBox(this);
    QcDlgFillCombo(m_date, columns, Lang("(survey date)", "（测量日期）"), p.dateColumn);
    addRow(Lang("Date column", "日期列"), m_date, kQcIdDate,
           Lang("The date of each sample; without one every sample takes the survey date",
                "每点的日期；没有时所有点采用测量日期"));
    m_surveyDate = new QDateEdit(this);
    m_surveyDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_surveyDate->setCalendarPopup(true);
    {
        int y = 0, mo = 0, d = 0;
        // A proposed date that cannot be split into year, month and day is replaced by today's.
        if (ProcessTools::GetYYMMDD(p.surveyDate, y, mo, d))
            m_surveyDate->setDate(QDate(y, mo, d));
        else
            m_surveyDate->setDate(QDate::currentDate());
    }
    addRow(Lang("Survey date", "测量日期"), m_surveyDate, kQcIdSurveyDate,
           Lang("The day of every sample when the database has no date column", "数据库没有日期列时所有点的日期"));
    m_time = new QComboBox(this);
    // Only the acquisition check can do without a time column, so only there does the combo start
    // with "(none)". Params() passes the same condition to QcDlgColumn(); change both together.
    QcDlgFillCombo(m_time, columns, acquisition ? none : QString(), p.timeColumn);
    addRow(Lang("Time column", "时间列"), m_time, kQcIdTime,
           Lang("The time of day of each sample, in hours", "每点的时刻（小时）"));

    m_chord = numberEdit(p.chordMinutes);
    addRow(Lang("Chord length (min)", "弦长（分钟）"), m_chord, kQcIdChord,
           Lang("Each reading is compared with the straight line between the readings half this time before and after",
                "每个读数与其前后各半个弦长处读数的连线比较"));
    m_chordLimit = numberEdit(p.chordLimit);
    addRow(Lang("Chord limit (nT)", "弦差限（nT）"), m_chordLimit, kQcIdChordLimit,
           Lang("A day with a reading farther than this from its chord is disturbed (0: not checked)",
                "有读数偏离弦超过此值的日子为磁扰日（0：不检查）"));
    m_rangeLimit = numberEdit(p.rangeLimit);
    addRow(Lang("Daily range limit (nT)", "日变幅限（nT）"), m_rangeLimit, kQcIdRangeLimit,
           Lang("A day whose highest and lowest readings differ by more is disturbed (0: not checked)",
                "最大与最小读数之差超过此值的日子为磁扰日（0：不检查）"));
    m_rateLimit = numberEdit(p.rateLimit);
    addRow(Lang("Rate limit (nT/min)", "变化率限（nT/分钟）"), m_rateLimit, kQcIdRateLimit,
           Lang("A day with a faster change between neighbouring readings is disturbed (0: not checked)",
                "相邻读数变化率超过此值的日子为磁扰日（0：不检查）"));

    m_altitude = new QComboBox(this);
    QcDlgFillCombo(m_altitude, columns, QString(), p.altitude);
    addRow(Lang("Altitude column", "高度列"), m_altitude, kQcIdAltitude,
           Lang("The flight altitude (radar or barometric)", "飞行高度（雷达或气压高度）"));
    m_low = numberEdit(p.altitudeLow);
    addRow(Lang("Lowest altitude", "最低高度"), m_low, kQcIdLow,
           Lang("Samples below are counted as outside the band (equal bounds: no band)", "低于此值的点计为超出范围（上下限相等：不检查）"));
    m_high = numberEdit(p.altitudeHigh);
    addRow(Lang("Highest altitude", "最高高度"), m_high, kQcIdHigh,
           Lang("Samples above are counted as outside the band", "高于此值的点计为超出范围"));
    m_group = new QComboBox(this);
    QcDlgFillCombo(m_group, columns, Lang("(by date)", "（按日期）"), p.group);
    addRow(Lang("Flight column", "架次列"), m_group, kQcIdGroup,
           Lang("The column numbering the flights; without one the lines are grouped by day",
                "架次编号列；没有时按日期分组"));
    m_maxStep = numberEdit(p.maxStepSeconds);
    addRow(Lang("Largest time step (s)", "最大时间间隔（秒）"), m_maxStep, kQcIdMaxStep,
           Lang("A longer step between samples counts as a gap (0: not checked)", "相邻点间隔超过此值计为间断（0：不检查）"));
    m_yawLimit = numberEdit(p.yawLimit);
    addRow(Lang("Yaw limit (m)", "偏航限（米）"), m_yawLimit, kQcIdYawLimit,
           Lang("Lines that stray farther from their straight line are marked (0: no limit)",
                "偏离直线超过此值的测线被标出（0：不限）"));

    m_output = new QLineEdit(p.output, this);
    addRow(Lang("Output column", "输出列"), m_output, kQcIdOutput,
           diurnal ? Lang("Receives 1 for the readings of a disturbed day, 0 for a quiet one", "磁扰日的读数记1，平静日记0")
                   : Lang("Column receiving the result; an existing column is overwritten", "存放结果的列；已有的列将被覆盖"));
    // The output name follows the input column as long as it is empty or equal to the name derived
    // from the proposed parameters. Any other proposed name counts as the user's own and is kept.
    m_autoOutput = p.output.isEmpty() || p.output == QcOutputName(m_tool, p);
    // textEdited comes from typing only, not from setText(), so the names that onInputChanged()
    // fills in do not end the automatic naming.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, kQcIdScope, Lang("The lines tested", "参与统计的测线"));

    auto* buttons = zrtool::MakeToolButtons(
        this,
        m_writes ? Lang("Test the lines, write the output column and show the report",
                                      "检查测线，写入输出列并显示报告")
                               : Lang("Work out the statistics and show the report", "计算统计并显示报告"),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // Connected after the combos are filled, so filling them triggers nothing; for the same reason
    // updateRows() has to be called once by hand below.
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] { onInputChanged(); });
    connect(m_method, &QComboBox::currentIndexChanged, this, [this] { updateRows(); });
    connect(m_date, &QComboBox::currentIndexChanged, this, [this] { updateRows(); });
    updateRows();
    m_filling = false;
    // Sized after updateRows(), so that hidden rows take no part in the height.
    adjustSize();
    setMinimumWidth(qMax(width(), 480));
}

// Decides the rows afresh from the tool and the current method and date choices, so it can be
// called at any time. It also settles what OnOK() checks, since a hidden row is not validated.
void CDlgQualityControl::updateRows()
{
    const QcFamily family = QcFamilyOf(m_tool);
    const bool noise = family == QcFamily::Noise;
    const bool diurnal = family == QcFamily::Diurnal;
    const bool acquisition = m_tool == QcTool::Acquisition;
    // The tools that need to place samples in time; they share the date, survey date and time
    // rows.
    const bool timed = diurnal || m_tool == QcTool::Duration || m_tool == QcTool::Workload || acquisition;
    const bool fit = noise && m_method->currentIndex() == kQcLinearFit;
    showRow(m_input, noise || family == QcFamily::Consistency || diurnal || acquisition);
    showRow(m_input2, family == QcFamily::Consistency);
    showRow(m_method, noise);
    showRow(m_window, fit);
    showRow(m_abscissa, fit);
    showRow(m_date, timed);
    // The survey date stands in when no date column is chosen: index 0 is the "(survey date)"
    // entry, and -1 a proposed column that was not found. QcDlgColumn() reads both as empty.
    showRow(m_surveyDate, timed && m_date->currentIndex() <= 0);
    showRow(m_time, timed);
    showRow(m_chord, diurnal);
    showRow(m_chordLimit, diurnal);
    showRow(m_rangeLimit, diurnal);
    showRow(m_rateLimit, diurnal);
    showRow(m_altitude, m_tool == QcTool::Altitude);
    showRow(m_low, m_tool == QcTool::Altitude);
    showRow(m_high, m_tool == QcTool::Altitude);
    showRow(m_group, m_tool == QcTool::Workload);
    showRow(m_maxStep, acquisition);
    showRow(m_yawLimit, m_tool == QcTool::Yaw);
    showRow(m_output, m_writes);
    showRow(m_scope, true);
}

void CDlgQualityControl::showRow(QWidget* field, bool shown)
{
    field->setVisible(shown);
    if (auto* label = qobject_cast<QLabel*>(field->property(kQcLabelProperty).value<QObject*>()))
        label->setVisible(shown);
    // Kept apart from the widget's own visibility, because isVisible() is false for every child
    // until the dialog itself is on screen, and HasRow() must be right before that.
    field->setProperty("zrQcShown", shown);
}

// False for a null field and for one that has not been through showRow(), whose property is unset.
bool CDlgQualityControl::HasRow(const QWidget* field) const
{
    return field && field->property("zrQcShown").toBool();
}

// Renames the output after a new input column, until the user has typed a name.
void CDlgQualityControl::onInputChanged()
{
    if (m_filling || !m_autoOutput)
        return;
    m_output->setText(QcOutputName(m_tool, Params()));
}

// Reads hidden rows too, so settings the tool does not use go back much as they were proposed.
// Nothing is checked here; OnOK() has to accept the entries before the result is fit for a run.
QcParams CDlgQualityControl::Params() const
{
    QcParams p;
    p.input = QcDlgColumn(m_input, false);
    p.input2 = QcDlgColumn(m_input2, false);
    // Empty whenever no column is to be written, whatever the hidden field holds.
    p.output = m_writes ? m_output->text().trimmed() : QString();
    p.scope = m_scope->currentIndex();
    p.method = m_method->currentIndex() == 1 ? kQcLinearFit : kQcFourthDifference;
    p.window = m_window->value();
    // The `true` here and for the date and group columns matches the extra first entry given in
    // build(); without it the text "(sample number)" would be returned as a column name.
    p.abscissa = QcDlgColumn(m_abscissa, true);
    p.dateColumn = QcDlgColumn(m_date, true);
    const QDate d = m_surveyDate->date();
    ProcessTools::SetYYMMDD(d.year(), d.month(), d.day(), p.surveyDate);
    p.timeColumn = QcDlgColumn(m_time, m_tool == QcTool::Acquisition);
    QcDlgNumber(m_chord, p.chordMinutes);
    QcDlgNumber(m_chordLimit, p.chordLimit);
    QcDlgNumber(m_rangeLimit, p.rangeLimit);
    QcDlgNumber(m_rateLimit, p.rateLimit);
    p.altitude = QcDlgColumn(m_altitude, false);
    QcDlgNumber(m_low, p.altitudeLow);
    QcDlgNumber(m_high, p.altitudeHigh);
    p.group = QcDlgColumn(m_group, true);
    QcDlgNumber(m_maxStep, p.maxStepSeconds);
    QcDlgNumber(m_yawLimit, p.yawLimit);
    return p;
}

// Sends Qt's accept through the checks. OnOK() closes with done() and not accept(), which would
// call back into itself without end.
void CDlgQualityControl::accept()
{
    OnOK();
}

// Checks the shown rows roughly from top to bottom and stops at the first bad one: a message, the
// focus on that field, the dialog left open and false returned.
bool CDlgQualityControl::OnOK()
{
    // Returns false so that a check can report and leave OnOK() in one statement.
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    // A shown number that is not a number, or below its floor.
    const auto number = [&](QLineEdit* edit, const QString& what, double floor, bool above) {
        double value = 0;
        // A row that is not shown passes, so the calls below need not ask which tool is running.
        if (!HasRow(edit))
            return true;
        if (!QcDlgNumber(edit, value))
            return refuse(Lang("%1 must be a number.", "%1必须是数字。").arg(what), edit);
        // With `above` the floor itself is refused: a chord length of 0 fails and 0.5 passes.
        // Without it the floor is allowed, which the limits need because 0 switches their check
        // off.
        if (above ? !(value > floor) : value < floor)
            return refuse(above ? Lang("%1 must be greater than %2.", "%1必须大于%2。").arg(what).arg(floor)
                                : Lang("%1 must not be negative.", "%1不能为负。").arg(what),
                          edit);
        return true;
    };
    const bool system = m_tool == QcTool::SystemError;
    if (HasRow(m_input) && m_input->currentIndex() < 0)
        return refuse(Lang("Please choose the column tested.", "请选择检查的列。"), m_input);
    if (HasRow(m_input2) && m_input2->currentIndex() < 0)
        return refuse(system ? Lang("Please choose the reference column.", "请选择参考列。")
                             : Lang("Please choose the second sensor's column.", "请选择第二探头的列。"),
                      m_input2);
    // Comparing indexes is enough, as both combos hold the same column list in the same order and
    // neither has a "none" entry.
    if (HasRow(m_input2) && m_input2->currentIndex() == m_input->currentIndex())
        return refuse(Lang("The two columns compared must be different columns.", "比较的两列必须是不同的列。"),
                      m_input2);
    // An odd window has a middle sample: 5 takes two on either side, 4 has no centre.
    if (HasRow(m_window) && m_window->value() % 2 == 0)
        return refuse(Lang("The window must be an odd number of samples.", "窗口点数必须为奇数。"), m_window);
    if (HasRow(m_time) && m_tool != QcTool::Acquisition && m_time->currentIndex() < 0)
        return refuse(Lang("Please choose the time column.", "请选择时间列。"), m_time);
    // The || stops at the first failure, so only one message appears.
    if (!number(m_chord, Lang("The chord length", "弦长"), 0, true) ||
        !number(m_chordLimit, Lang("The chord limit", "弦差限"), 0, false) ||
        !number(m_rangeLimit, Lang("The daily range limit", "日变幅限"), 0, false) ||
        !number(m_rateLimit, Lang("The rate limit", "变化率限"), 0, false))
        return false;
    if (HasRow(m_altitude) && m_altitude->currentIndex() < 0)
        return refuse(Lang("Please choose the altitude column.", "请选择高度列。"), m_altitude);
    double low = 0, high = 0;
    // Altitudes may be negative; a floor of -1e300 in effect leaves only the test that the text is
    // a number.
    if (!number(m_low, Lang("The lowest altitude", "最低高度"), -1e300, false) ||
        !number(m_high, Lang("The highest altitude", "最高高度"), -1e300, false))
        return false;
    // Equal bounds pass, since they mean that no band is checked; a low of 100 with a high of 80
    // is refused.
    if (HasRow(m_low) && QcDlgNumber(m_low, low) && QcDlgNumber(m_high, high) && high < low)
        return refuse(Lang("The highest altitude must not be below the lowest.", "最高高度不能低于最低高度。"), m_high);
    if (!number(m_maxStep, Lang("The largest time step", "最大时间间隔"), 0, false) ||
        !number(m_yawLimit, Lang("The yaw limit", "偏航限"), 0, false))
        return false;
    if (HasRow(m_output) && m_output->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    done(QDialog::Accepted);
    return true;
}
