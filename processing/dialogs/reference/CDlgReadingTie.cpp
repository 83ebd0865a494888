/*
 * Builds one dialog for four kinds of job on meter readings or their times: drift, comparison of
 * two base readings, absolute values and a shift of time by longitude. The kind decides which rows
 * the constructor creates, and the pointers of the other rows must stay null, since the later
 * methods test the pointers rather than the kind to know what is there. A change in one of the
 * main boxes runs onInputChanged(), which renames the outputs and calls updateEnabled(). OnOK()
 * checks the entries and closes; Params() reads them from the widgets whenever it is called.
 */
#include "processing/dialogs/reference/CDlgReadingTie.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/reference/DiurnalJob.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Numbered on from 1301, so a name inserted in the middle moves the ids of all those after it; the
// last is 1319.
enum : int {
    kRtIdDate = 1301,
    kRtIdTypedDate,
    kRtIdTime,
    kRtIdReading,
    kRtIdMark,
    kRtIdStation,
    kRtIdBaseName,
    kRtIdFlag,
    kRtIdFirstTime,
    kRtIdFirstReading,
    kRtIdSecondTime,
    kRtIdSecondReading,
    kRtIdBaseReading,
    kRtIdBaseValue,
    kRtIdStationLon,
    kRtIdSurveyLon,
    kRtIdOutput,
    kRtIdOutput2,
    kRtIdScope,
};

constexpr int kRtComboChars = 22;

// The columns of `db` (numeric only unless `any`); with `typed`, "(typed
// date)" first and chosen for an empty `current`.
void RtFill(QComboBox* combo, ZrDataBase* db, bool numeric, bool typed, const QString& current,
            const QString& typedText = QString())
{
    // Clearing also drops the old choice. The typed entry is inserted after the columns are filled
    // in, so that it lands at index 0 whatever the filling does; the other methods rely on 0
    // meaning "no date column".
    combo->clear();
    zrtool::ColumnComboOptions options;
    options.numericOnly = numeric;
    if (db)
        zrtool::FillColumnCombo(combo, db, options);
    if (typed)
        combo->insertItem(0, typedText.isEmpty() ? Lang("(typed date)", "（输入日期）") : typedText);
    // An empty `current` with `typed` gives 0. A name that is not in the box gives -1, no choice.
    combo->setCurrentIndex(current.isEmpty() && typed ? 0 : combo->findText(current));
}

// Params() reads the numbers back from this text, so its precision is also that of the values
// returned, even for a field left as proposed.
QString RtNumber(double v) { return zr::FormatTrimmed(v, 6); }

// A null `edit` gives false and leaves `v` as it was, so callers may pass fields that their kind
// does not have. Infinities and NaN are refused even if the parser takes them.
bool RtParse(const QLineEdit* edit, double& v)
{
    return edit && zr::ParseDouble(edit->text(), v) && std::isfinite(v);
}

} // namespace

CDlgReadingTie::CDlgReadingTie(ZrDataBase* db, const TieParams& p, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_kind(p.kind)
{
    setWindowTitle(TieTitle(m_kind));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
    };
    const auto combo = [&](const QString& label, int id, const QString& tip) {
        return zrtool::AddComboRow(this, grid, row++, label, id, tip, kRtComboChars);
    };
    const auto edit = [&](const QString& label, const QString& text, int id, const QString& tip) {
        auto* e = new QLineEdit(text, this);
        addRow(label, e, id, tip);
        return e;
    };
    // Absolute values do not depend on when a reading was taken, so that kind gets no date or time
    // rows and m_date, m_typedDate and m_time stay unset.
    const bool timed = m_kind != TieKind::Absolute;
    if (timed) {
        m_date = combo(Lang("Date column", "日期列"), kRtIdDate,
                       Lang("The readings' date column, or a typed date for a database without one",
                            "读数的日期列，无日期列时输入日期"));
        RtFill(m_date, m_db, true, true, p.date,
               m_kind == TieKind::LongitudeShift ? Lang("(no date column)", "（无日期列）") : QString());
        // The time difference needs no day without a date column (a reading
        // may not cross midnight then).
        if (m_kind == TieKind::LongitudeShift) {
            // Created without a row in the grid and hidden, so that m_typedDate exists whenever
            // m_date does. updateEnabled(), Params() and OnOK() use it without a test of its own,
            // and the proposed date passes through it.
            m_typedDate = new QLineEdit(DiurnalDateText(p.typedDate), this);
            m_typedDate->hide();
        } else {
            m_typedDate = edit(Lang("Date", "日期"), DiurnalDateText(p.typedDate), kRtIdTypedDate,
                               Lang("The day of every reading (yyyy-mm-dd)", "全部读数的日期（年-月-日）"));
        }
        m_typedDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        m_time = combo(Lang("Time column", "时间列"), kRtIdTime,
                       Lang("The time of day in decimal hours", "时间（十进制小时）"));
        RtFill(m_time, m_db, true, false, p.time);
    }
    if (m_kind != TieKind::LongitudeShift) {
        m_reading = combo(Lang("Reading column", "读数列"), kRtIdReading,
                          Lang("The meter readings corrected", "要改正的仪器读数"));
        RtFill(m_reading, m_db, true, false, p.reading);
    }
    // One group of rows for each kind. Each group sets pointers that Params() and OnOK() later
    // test together, such as m_mark for the whole drift group, so a group must be created as a
    // whole.
    switch (m_kind) {
    case TieKind::Drift:
        m_mark = combo(Lang("Base readings marked by", "基点读数标记方式"), kRtIdMark,
                       Lang("How the readings at the base are found: a station name, or a flag column not 0",
                            "如何识别基点读数：测点名称，或标志列非0"));
        // The order matters: index 0 is the station name and 1 the flag column, as read back in
        // updateEnabled() and Params().
        m_mark->addItem(Lang("Station name", "测点名称"));
        m_mark->addItem(Lang("Flag column", "标志列"));
        m_mark->setCurrentIndex(p.byFlag ? 1 : 0);
        m_station = combo(Lang("Station column", "测点列"), kRtIdStation,
                          Lang("The column holding each reading's station", "存放各读数测点名称的列"));
        // Station names may be text, so this box offers columns of other types too, unlike the
        // rest of the column boxes here.
        RtFill(m_station, m_db, false, false, p.stationColumn);
        m_baseName = edit(Lang("Base station", "基点名称"), p.baseName, kRtIdBaseName,
                          Lang("The name of the base station in the station column", "测点列中基点的名称"));
        m_flag = combo(Lang("Flag column", "标志列"), kRtIdFlag,
                       Lang("Readings at the base have a value other than 0 here", "基点读数在此列的值不为0"));
        RtFill(m_flag, m_db, true, false, p.flagColumn);
        break;
    // The braces confine `timeTip` to this case; without them the jump to the later labels would
    // cross its initialization, which C++ does not allow.
    case TieKind::BaseComparison: {
        const QString timeTip = Lang("When the meter read the base point (yyyy-mm-dd hh:mm:ss)",
                                     "仪器在基点读数的时间（年-月-日 时:分:秒）");
        m_firstTime = edit(Lang("First base reading at", "第一次基点读数时间"), TieDateTimeText(p.firstTime),
                           kRtIdFirstTime, timeTip);
        m_firstReading = edit(Lang("First base reading", "第一次基点读数"), RtNumber(p.firstReading),
                              kRtIdFirstReading, Lang("The meter's reading at the base point before the survey",
                                                      "测量前仪器在基点的读数"));
        m_secondTime = edit(Lang("Second base reading at", "第二次基点读数时间"), TieDateTimeText(p.secondTime),
                            kRtIdSecondTime, timeTip);
        m_secondReading = edit(Lang("Second base reading", "第二次基点读数"), RtNumber(p.secondReading),
                               kRtIdSecondReading, Lang("The meter's reading at the base point after the survey",
                                                        "测量后仪器在基点的读数"));
        for (QLineEdit* e : {m_firstTime, m_secondTime})
            e->setPlaceholderText(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        break;
    }
    case TieKind::Absolute:
        m_baseReading = edit(Lang("Reading at the base", "基点读数"), RtNumber(p.baseReading), kRtIdBaseReading,
                             Lang("The meter's reading at the base point", "仪器在基点的读数"));
        m_baseValue = edit(Lang("Base absolute gravity (mGal)", "基点绝对重力值（毫伽）"), RtNumber(p.baseValue),
                           kRtIdBaseValue, Lang("The known absolute gravity of the base point", "基点已知的绝对重力值"));
        break;
    case TieKind::LongitudeShift:
        m_stationLon = edit(Lang("Station longitude (°)", "日变站经度（度）"), RtNumber(p.stationLongitude),
                            kRtIdStationLon, Lang("The diurnal station's longitude, east positive",
                                                  "日变站经度，东经为正"));
        m_surveyLon = edit(Lang("Survey longitude (°)", "测区经度（度）"), RtNumber(p.surveyLongitude),
                           kRtIdSurveyLon, Lang("The survey area's longitude; 15° east moves the station one hour "
                                                "earlier",
                                                "测区经度；东移15度，日变站时间提前一小时"));
        break;
    }
    m_output = edit(m_kind == TieKind::LongitudeShift ? Lang("Shifted time column", "平移后时间列")
                                                      : Lang("Output column", "输出列"),
                    p.output, kRtIdOutput,
                    Lang("Column receiving the result; an existing column is overwritten",
                         "存放结果的列；已有的列将被覆盖"));
    // Only the time shift can carry a reading into another day, so only this kind has a second
    // output column for the date.
    if (m_kind == TieKind::LongitudeShift)
        m_output2 = edit(Lang("Shifted date column", "平移后日期列"), p.output2, kRtIdOutput2,
                         Lang("Column receiving the date of the shifted time (with a date column)",
                              "存放平移后日期的列（有日期列时）"));
    m_scope = combo(Lang("Lines", "测线"), kRtIdScope, Lang("The lines processed", "要处理的测线"));
    zrtool::FillScopeCombo(m_scope, false, p.scope);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Write the output column", "写入输出列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // Each output has its own switch: typing a name for the time column does not stop the date
    // column's name from following the inputs, and the other way round.
    m_autoOutput = p.output.isEmpty() || p.output == TieOutputName(p);
    m_autoOutput2 = p.output2.isEmpty() || p.output2 == TieOutput2Name(p);
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    if (m_output2)
        connect(m_output2, &QLineEdit::textEdited, this, [this] { m_autoOutput2 = false; });
    // The boxes a kind lacks are null and are skipped; for absolute values only the reading column
    // is connected. The connections come after the boxes are filled, so filling them did not run
    // onInputChanged() on a half-built form.
    for (QComboBox* c : {m_date, m_time, m_reading, m_mark})
        if (c)
            connect(c, &QComboBox::currentIndexChanged, this, [this] { onInputChanged(); });
    // Needed once by hand, since no signal has yet set which fields are enabled.
    updateEnabled();
    adjustSize();
    setMinimumWidth(qMax(width(), 460));
}

void CDlgReadingTie::onInputChanged()
{
    // Both names are derived from this one snapshot, taken before either output field is changed.
    const TieParams p = Params();
    // setText() does not emit textEdited, so the name set here still counts as derived and follows
    // the next change too.
    if (m_autoOutput)
        m_output->setText(TieOutputName(p));
    if (m_output2 && m_autoOutput2)
        m_output2->setText(TieOutput2Name(p));
    updateEnabled();
}

void CDlgReadingTie::updateEnabled()
{
    // The typed date and the shifted date column exclude each other: index 0 enables the first, a
    // real column such as index 3 the second, and -1, no choice, neither.
    if (m_typedDate)
        m_typedDate->setEnabled(m_date->currentIndex() == 0);
    if (m_output2)
        m_output2->setEnabled(m_date->currentIndex() > 0);
    // Disabled fields keep their contents, so switching between name and flag and back loses
    // nothing.
    if (m_mark) {
        const bool byFlag = m_mark->currentIndex() == 1;
        m_station->setEnabled(!byFlag);
        m_baseName->setEnabled(!byFlag);
        m_flag->setEnabled(byFlag);
    }
}

// Also called from onInputChanged() while entries may be half typed, so the results of the parsers
// are ignored here and no message is shown. OnOK() parses the same texts again to find the bad
// ones.
TieParams CDlgReadingTie::Params() const
{
    TieParams p;
    p.kind = m_kind;
    if (m_date) {
        p.date = m_date->currentIndex() == 0 ? QString() : m_date->currentText();
        ParseDiurnalDate(m_typedDate->text(), p.typedDate);
        p.time = m_time->currentText();
    }
    if (m_reading)
        p.reading = m_reading->currentText();
    if (m_mark) {
        p.byFlag = m_mark->currentIndex() == 1;
        p.stationColumn = m_station->currentText();
        p.baseName = m_baseName->text().trimmed();
        p.flagColumn = m_flag->currentText();
    }
    // The first time stands for all four fields of the base comparison, which are created
    // together.
    if (m_firstTime) {
        ParseTieDateTime(m_firstTime->text(), p.firstTime);
        ParseTieDateTime(m_secondTime->text(), p.secondTime);
        RtParse(m_firstReading, p.firstReading);
        RtParse(m_secondReading, p.secondReading);
    }
    // No test of the kind is needed: RtParse() refuses a null field and the parameter keeps its
    // default.
    RtParse(m_baseReading, p.baseReading);
    RtParse(m_baseValue, p.baseValue);
    RtParse(m_stationLon, p.stationLongitude);
    RtParse(m_surveyLon, p.surveyLongitude);
    p.output = m_output->text().trimmed();
    // A name left in the disabled field is not passed on; without a date column the result is
    // empty.
    p.output2 = m_output2 && m_date->currentIndex() > 0 ? m_output2->text().trimmed() : QString();
    p.scope = m_scope->currentIndex();
    return p;
}

void CDlgReadingTie::accept()
{
    OnOK();
}

// Checks the rows the kind has, from the top down, and stops at the first bad one with the focus
// on it. Names are tested in the snapshot `p`; numbers and dates are parsed again from the fields,
// as `p` does not tell whether a text was readable.
bool CDlgReadingTie::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    const TieParams p = Params();
    // Receives the parsed values, which serve only to test the text; the caller gets its values
    // from Params().
    double v = 0;
    if (m_date) {
        // A typed date is demanded only if no date column is chosen, and not for the longitude
        // shift, which works with neither.
        if (p.date.isEmpty() && !ParseDiurnalDate(m_typedDate->text(), v) && m_kind != TieKind::LongitudeShift)
            return refuse(Lang("Please type the date as yyyy-mm-dd.", "请按 年-月-日 输入日期。"), m_typedDate);
        if (p.time.isEmpty())
            return refuse(Lang("Please choose the time column.", "请选择时间列。"), m_time);
    }
    if (m_reading && p.reading.isEmpty())
        return refuse(Lang("Please choose the reading column.", "请选择读数列。"), m_reading);
    if (m_mark) {
        // Only the chosen way of marking is checked. With the flag column chosen, an empty station
        // name is no obstacle, and its field is disabled anyway.
        if (!p.byFlag && p.stationColumn.isEmpty())
            return refuse(Lang("Please choose the station column.", "请选择测点列。"), m_station);
        if (!p.byFlag && p.baseName.isEmpty())
            return refuse(Lang("Please enter the base station's name.", "请输入基点名称。"), m_baseName);
        if (p.byFlag && p.flagColumn.isEmpty())
            return refuse(Lang("Please choose the flag column.", "请选择标志列。"), m_flag);
    }
    if (m_firstTime) {
        for (QLineEdit* e : {m_firstTime, m_secondTime})
            if (!ParseTieDateTime(e->text(), v))
                return refuse(Lang("Please type the time of the base reading as yyyy-mm-dd hh:mm:ss.",
                                   "请按 年-月-日 时:分:秒 输入基点读数时间。"),
                              e);
        for (QLineEdit* e : {m_firstReading, m_secondReading})
            if (!RtParse(e, v))
                return refuse(Lang("The base reading must be a number.", "基点读数必须是数。"), e);
        // Two readings at the same moment span no time, so no change per hour could be found from
        // them. Both times have parsed by now, so the comparison uses what was typed.
        if (p.firstTime == p.secondTime)
            return refuse(Lang("The two base readings need different times.", "两次基点读数的时间必须不同。"),
                          m_secondTime);
    }
    for (QLineEdit* e : {m_baseReading, m_baseValue})
        if (e && !RtParse(e, v))
            return refuse(Lang("Please enter a number.", "请输入数值。"), e);
    // The limits themselves pass: -360 and 360 are taken, 360.5 is refused. The range covers
    // longitudes counted from -180 to 180 as well as from 0 to 360.
    for (QLineEdit* e : {m_stationLon, m_surveyLon})
        if (e && (!RtParse(e, v) || std::fabs(v) > 360))
            return refuse(Lang("The longitude must be a number between -360 and 360.", "经度必须是 -360 到 360 之间的数。"),
                          e);
    if (p.output.isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    // The name is required only when a date column is chosen, the same condition under which
    // Params() returns it; otherwise an empty `output2` is expected.
    if (m_output2 && m_date->currentIndex() > 0 && p.output2.isEmpty())
        return refuse(Lang("Please enter the name of the shifted date column.", "请输入平移后日期列的名称。"),
                      m_output2);
    // Calling accept() here would come straight back to this method through the override; done()
    // closes the dialog with the accepted result.
    done(QDialog::Accepted);
    return true;
}
