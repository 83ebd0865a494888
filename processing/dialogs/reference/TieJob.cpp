/*
 * Ties readings to a base station: removes the drift seen at repeated base readings, refers
 * readings to a base's known gravity, or shifts a station's times by a difference in longitude.
 * ProposedTieParams guesses the parameters and overlays the remembered ones, the answer seam or
 * the dialog changes them, MakeTieJob checks them against the database and builds the line job,
 * and RunReadingTie runs it and stores the parameters once it is done. The kernels find their
 * columns by position, so the order in which MakeTieJob adds inputs and outputs must match what
 * they index.
 */
#include "processing/dialogs/reference/TieJob.h"

#include <QMessageBox>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/processing/corrections/ReferenceReadings.h"
#include "libs/processing/filters/ProfileFilters.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/SampleTimes.h"
#include "processing/dialogs/reference/CDlgReadingTie.h"
#include "processing/dialogs/reference/DiurnalJob.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;

namespace zr::proc {

namespace {

const QString kTjFamily = QStringLiteral("Processing");

TieAnswer& TjAnswer()
{
    // One answer for the whole process, made on first use; SetTieAnswer and CurrentTieAnswer both
    // reach it through here.
    static TieAnswer answer;
    return answer;
}

// Any column (text or numeric) of that name.
int TjColumn(ZrDataBase& db, const QString& name)
{
    // A blank name gives -1 without a lookup, so callers need to test only for a negative index.
    return name.trimmed().isEmpty() ? -1 : db.GetChannelIndex(name.trimmed());
}

bool TjIsText(ZrDataBase& db, int column)
{
    ChannelHead head;
    // Every style other than numeric counts as text. A negative index or a head that cannot be
    // read gives false.
    return column >= 0 && db.GetChannelHead(column, head) && head.dataStyle != ZR_STYLE_NUMERIC;
}

// The first column (any style) whose name contains `word`.
QString TjAnyColumnNamed(ZrDataBase& db, const char* word)
{
    // Text columns are searched too, which ReferenceColumnNamed does not do: station names are
    // often text.
    for (int c = 0; c < db.GetChannelCount(); ++c) {
        const QString name = db.GetChannelName(c);
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return name;
    }
    return QString();
}

// The samples' real seconds over `lines` (one after another).
bool TjSeconds(ZrDataBase& db, const TieParams& p, const std::vector<int>& lines, std::vector<double>& seconds)
{
    // `dates` stays empty when the date is typed, and p.typedDate then stands for every sample.
    std::vector<double> dates, hours;
    if (!p.date.trimmed().isEmpty())
        ReferenceReadColumn(db, db.GetChannelIndex(p.date.trimmed()), lines, dates);
    ReferenceReadColumn(db, db.GetChannelIndex(p.time.trimmed()), lines, hours);
    // Columns of different length would pair a time with another sample's date. `seconds` is left
    // as it came, empty in MakeTieJob, where the length test against the readings catches it.
    if (!dates.empty() && dates.size() != hours.size())
        return false;
    // Filled with nulls first, so a sample that SampleSeconds does not set stays null.
    seconds.assign(hours.size(), kNullValue);
    return SampleSeconds(dates, hours, p.typedDate, seconds);
}

// Which samples over `lines` are base occupations: a station column reading
// the base's name, or a flag column not 0.
bool TjOccupations(ZrDataBase& db, const TieParams& p, const std::vector<int>& lines,
                   std::vector<unsigned char>& marks)
{
    marks.clear();
    const int column = TjColumn(db, p.byFlag ? p.flagColumn : p.stationColumn);
    if (column < 0)
        return false;
    const QString name = p.baseName.trimmed();
    double number = 0;
    // Station names may be kept in a numeric column: the name "12" then matches a value of 12,
    // while "B1" is no number and matches none.
    const bool numericName = ParseDouble(name, number);
    const bool text = TjIsText(db, column);
    // An empty `lines` means every line, as in ReferenceReadColumn, so that marks and readings
    // cover the same samples.
    const int count = lines.empty() ? db.GetLineCount() : int(lines.size());
    for (int k = 0; k < count; ++k) {
        ZrLine* line = db.GetLine(lines.empty() ? k : lines[std::size_t(k)]);
        ZrChannel* channel = line ? line->GetChannel(column) : nullptr;
        const int points = line ? line->GetPointCount() : 0;
        // A line without points or without this column adds no marks; MakeTieJob compares the
        // total with the number of readings afterwards.
        if (!channel || points <= 0)
            continue;
        const std::size_t n = std::size_t(points);
        if (text) {
            const std::vector<QString> texts = channel->GetChannelTexts();
            // Exactly one mark per point, even where the texts run short, to keep marks and
            // readings in step. The match is case-sensitive after trimming. Under byFlag a text
            // column marks nothing.
            for (std::size_t i = 0; i < n; ++i)
                marks.push_back(!p.byFlag && i < texts.size() && texts[i].trimmed() == name ? 1 : 0);
        } else {
            const std::vector<double> v = channel->GetChannelValues();
            for (std::size_t i = 0; i < n; ++i) {
                // A null is never an occupation, though it may differ from 0: the flags 0, 1,
                // null, 2 give the marks 0, 1, 0, 1.
                const bool valid = i < v.size() && !IsNullValue(v[i]);
                const bool mark = p.byFlag ? valid && v[i] != 0.0 : valid && numericName && v[i] == number;
                marks.push_back(mark ? 1 : 0);
            }
        }
    }
    return true;
}

// The time inputs of a job: time, then the date unless it is typed.
int TjAddTimeInputs(LineJob& job, const TieParams& p)
{
    // Returns the date's position in job.inputs, or -1 when it is typed. The position depends on
    // what was added before: after a reading the time is 1 and the date 2, on an empty job they
    // are 0 and 1.
    job.inputs.push_back({p.time.trimmed(), false});
    if (p.date.trimmed().isEmpty())
        return -1;
    job.inputs.push_back({p.date.trimmed(), false});
    return int(job.inputs.size()) - 1;
}

// The line kernel removing a drift series: reading − (D(t) − D(first)).
LineKernel TjDriftKernel(std::shared_ptr<ReferenceSeries> drift, int dateInput, double typedDate)
{
    // The shared pointer is captured by value, so the series lives as long as the kernel, beyond
    // the return of MakeTieJob. Column 0 must be the reading and column 1 the time.
    return [drift, dateInput, typedDate](const LineInputs& in, LineOutputs& out) {
        const std::span<const double> none;
        std::vector<double> seconds(in.columns[1].size());
        if (!SampleSeconds(dateInput >= 0 ? in.columns[std::size_t(dateInput)] : none, in.columns[1], typedDate,
                           seconds))
            return false;
        // front() below needs at least one value.
        if (drift->Values().empty())
            return false;
        // The series' first value serves as datum, so a reading taken at that moment is unchanged.
        // With base values 100.0 first and 100.6 later, a reading of 150.6 taken at the later time
        // becomes 150.0.
        return DiurnalCorrect(seconds, in.columns[0], *drift, drift->Values().front(), 0.0, out.columns[0]);
    };
}

// The absolute tie works on the reading alone, so MakeTieJob asks for neither time nor date.
bool TjUsesTime(TieKind kind) { return kind != TieKind::Absolute; }

} // namespace

bool TieKindOf(const QString& function, TieKind& kind)
{
    static const std::pair<const char*, TieKind> kRows[] = {
        {"GravityZeroDriftDialog", TieKind::Drift},
        {"MarineGravityCorDlg", TieKind::BaseComparison},
        {"MarineAbsGravityDlg", TieKind::Absolute},
        {"MarineLonTransDlg", TieKind::LongitudeShift},
    };
    // An exact, case-sensitive comparison; `kind` is left alone when no row matches.
    for (const auto& [name, k] : kRows)
        if (function == QLatin1String(name)) {
            kind = k;
            return true;
        }
    return false;
}

QString TieTitle(TieKind kind)
{
    switch (kind) {
    case TieKind::BaseComparison:
        return Lang("Base Point Comparison", "基点比对");
    case TieKind::Absolute:
        return Lang("Absolute Gravity Calculation", "绝对重力计算");
    case TieKind::LongitudeShift:
        return Lang("Time Difference of a Diurnal Station", "日变站时差计算");
    case TieKind::Drift:
    default:
        return Lang("Drift Correction", "零漂改正");
    }
}

QString TieOutputName(const TieParams& p)
{
    // The name follows the column being changed: the time for the longitude shift, the reading
    // otherwise. Thus Hour gives Hour_LT, and Grav gives Grav_DR for a drift.
    const QString base = (p.kind == TieKind::LongitudeShift ? p.time : p.reading).trimmed();
    // No column yet, so no name, rather than a bare suffix.
    if (base.isEmpty())
        return QString();
    switch (p.kind) {
    case TieKind::Absolute:
        return base + QStringLiteral("_Abs");
    case TieKind::LongitudeShift:
        return base + QStringLiteral("_LT");
    // Drift and base comparison share this suffix, so both propose the same column for the same
    // reading.
    default:
        return base + QStringLiteral("_DR");
    }
}

QString TieOutput2Name(const TieParams& p)
{
    // A second output exists only for the longitude shift of a base with a date column, because a
    // shift past midnight changes the day as well.
    return p.kind == TieKind::LongitudeShift && !p.date.trimmed().isEmpty() ? p.date.trimmed() + QStringLiteral("_LT")
                                                                            : QString();
}

TieParams ProposedTieParams(ZrDataBase& db, const ProcCall& call, TieKind kind)
{
    TieParams p;
    p.kind = kind;
    p.date = ReferenceColumnNamed(db, {"date"});
    // The words are tried in order, so a column with "time" in its name wins over one with "hour".
    p.time = ReferenceColumnNamed(db, {"time", "hour"});
    p.reading = ReferenceColumnNamed(db, {"read", "grav", "mgal"});
    p.stationColumn = TjAnyColumnNamed(db, "station");
    p.flagColumn = ReferenceColumnNamed(db, {"base", "flag"});
    // The flag column is proposed as the marker only when no station column was found.
    p.byFlag = p.stationColumn.isEmpty() && !p.flagColumn.isEmpty();
    // The station of the first sample usually is the base a loop starts at.
    if (const int c = TjColumn(db, p.stationColumn); c >= 0 && db.GetLineCount() > 0)
        if (ZrLine* line = db.GetLine(0); line && line->GetPointCount() > 0)
            if (ZrChannel* channel = line->GetChannel(c))
                p.baseName = channel->GetData(0).trimmed();

    const QString function = call.function ? QString::fromUtf8(call.function->name) : QString();
    const zrtool::ZrToolSettings s(&db, kTjFamily, function);
    const auto column = [&](const char* key, QString& value, bool numeric) {
        const QString v = s.Read(QString::fromUtf8(key)).trimmed();
        // A remembered column replaces the guess only if this database still has it, in numeric
        // style where numbers are needed.
        if (!v.isEmpty() && (numeric ? ReferenceHasNumeric(db, v) : TjColumn(db, v) >= 0))
            value = v;
    };
    column("Date", p.date, true);
    column("Time", p.time, true);
    column("Reading", p.reading, true);
    column("Station", p.stationColumn, false);
    column("Flag", p.flagColumn, true);
    // Must follow the Date entry above: an empty remembered name is ignored there, so without this
    // mark a typed date would turn back into the guessed date column.
    if (s.Read(QStringLiteral("DateTyped")) == QStringLiteral("1"))
        p.date.clear();
    const QString baseName = s.Read(QStringLiteral("BaseName")).trimmed();
    if (!baseName.isEmpty())
        p.baseName = baseName;
    int byFlag = 0, scope = p.scope;
    // A missing or unreadable entry keeps the choice made from the columns.
    if (ParseInt(s.Read(QStringLiteral("ByFlag")), byFlag))
        p.byFlag = byFlag == 1;
    // A stored scope outside the known range is ignored, leaving the default.
    if (ParseInt(s.Read(QStringLiteral("Scope")), scope) && scope >= zrtool::kCurrentLine &&
        scope <= zrtool::kAllLines)
        p.scope = scope;
    const auto number = [&](const char* key, double& value) {
        double v = 0;
        // Infinite and not-a-number entries are passed over, as are texts that do not parse.
        if (ParseDouble(s.Read(QString::fromUtf8(key)), v) && std::isfinite(v))
            value = v;
    };
    number("TypedDate", p.typedDate);
    number("FirstTime", p.firstTime);
    number("FirstReading", p.firstReading);
    number("SecondTime", p.secondTime);
    number("SecondReading", p.secondReading);
    number("BaseReading", p.baseReading);
    number("BaseValue", p.baseValue);
    number("StationLongitude", p.stationLongitude);
    number("SurveyLongitude", p.surveyLongitude);
    // Derived only now, because both names depend on the columns restored above.
    p.output = TieOutputName(p);
    p.output2 = TieOutput2Name(p);
    // A remembered output name, while it still follows the same input.
    const QString output = s.Read(QStringLiteral("Output")).trimmed();
    // OutputOf holds the derived name of the time of storing. If "Final" was stored with Grav_DR
    // and the reading is now G2, the derived name is G2_DR, so "Final" is not used again.
    if (!output.isEmpty() && s.Read(QStringLiteral("OutputOf")) == TieOutputName(p))
        p.output = output;
    const QString output2 = s.Read(QStringLiteral("Output2")).trimmed();
    if (!output2.isEmpty() && !p.output2.isEmpty() && s.Read(QStringLiteral("Output2Of")) == TieOutput2Name(p))
        p.output2 = output2;
    return p;
}

void RememberTieParams(ZrDataBase& db, const QString& function, const TieParams& p)
{
    zrtool::ZrToolSettings s(&db, kTjFamily, function);
    s.Write(QStringLiteral("Date"), p.date);
    // Stored apart from the name, since ProposedTieParams cannot tell an empty name from one that
    // was never stored.
    s.Write(QStringLiteral("DateTyped"), p.date.trimmed().isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    s.Write(QStringLiteral("TypedDate"), FormatShortest(p.typedDate));
    s.Write(QStringLiteral("Time"), p.time);
    s.Write(QStringLiteral("Reading"), p.reading);
    s.Write(QStringLiteral("Station"), p.stationColumn);
    s.Write(QStringLiteral("Flag"), p.flagColumn);
    s.Write(QStringLiteral("BaseName"), p.baseName);
    s.WriteIndex(QStringLiteral("ByFlag"), p.byFlag ? 1 : 0);
    s.Write(QStringLiteral("FirstTime"), FormatShortest(p.firstTime));
    s.Write(QStringLiteral("FirstReading"), FormatShortest(p.firstReading));
    s.Write(QStringLiteral("SecondTime"), FormatShortest(p.secondTime));
    s.Write(QStringLiteral("SecondReading"), FormatShortest(p.secondReading));
    s.Write(QStringLiteral("BaseReading"), FormatShortest(p.baseReading));
    s.Write(QStringLiteral("BaseValue"), FormatShortest(p.baseValue));
    s.Write(QStringLiteral("StationLongitude"), FormatShortest(p.stationLongitude));
    s.Write(QStringLiteral("SurveyLongitude"), FormatShortest(p.surveyLongitude));
    s.Write(QStringLiteral("Output"), p.output);
    // The derived name is kept beside the chosen one, so a later proposal can tell whether the
    // choice still belongs to the same input.
    s.Write(QStringLiteral("OutputOf"), TieOutputName(p));
    s.Write(QStringLiteral("Output2"), p.output2);
    s.Write(QStringLiteral("Output2Of"), TieOutput2Name(p));
    s.WriteIndex(QStringLiteral("Scope"), p.scope);
    s.Save();
}

LineJob MakeTieJob(ZrDataBase& db, const TieParams& p, std::vector<int> lines, const QString& caption,
                   QString* error)
{
    LineJob job;
    job.caption = caption;
    job.lines = std::move(lines);
    // Every refusal leaves through here. The empty kernel is what the caller tests; `error` may be
    // null when the text is not wanted.
    const auto fail = [&](const QString& text) {
        job.kernel = nullptr;
        if (error)
            *error = text;
        return job;
    };
    const auto missing = [&](const QString& column) {
        return fail(Lang("The database has no numeric column \"%1\".", "数据库没有数值列“%1”。").arg(column));
    };
    const bool typedDate = p.date.trimmed().isEmpty();
    if (TjUsesTime(p.kind)) {
        if (!ReferenceHasNumeric(db, p.time))
            return missing(p.time);
        if (!typedDate && !ReferenceHasNumeric(db, p.date))
            return missing(p.date);
        double s = 0;
        // The typed date is tried at hour 0 to see that it is a real day. The longitude shift is
        // exempt, as it can move hours without knowing the day.
        if (typedDate && p.kind != TieKind::LongitudeShift && !ProcessTools::GetDateTimeKey(p.typedDate, 0, s))
            return fail(Lang("The database has no date column: please type the survey date.",
                             "数据库没有日期列：请输入测量日期。"));
    }
    // The longitude shift changes times only and needs no reading.
    if (p.kind != TieKind::LongitudeShift && !ReferenceHasNumeric(db, p.reading))
        return missing(p.reading);

    switch (p.kind) {
    case TieKind::Drift:
    case TieKind::BaseComparison: {
        auto drift = std::make_shared<ReferenceSeries>();
        if (p.kind == TieKind::Drift) {
            const QString markColumn = p.byFlag ? p.flagColumn : p.stationColumn;
            // A station column may have any style, a flag column must be numeric; hence the two
            // different messages.
            if (TjColumn(db, markColumn) < 0 || (p.byFlag && !ReferenceHasNumeric(db, markColumn)))
                return p.byFlag ? missing(markColumn)
                                : fail(Lang("The database has no column \"%1\".", "数据库没有列“%1”。")
                                           .arg(markColumn));
            if (!p.byFlag && p.baseName.trimmed().isEmpty())
                return fail(Lang("Please enter the base station's name.", "请输入基点名称。"));
            std::vector<double> seconds, readings, times, values;
            std::vector<unsigned char> marks;
            // All three arrays are read over the same lines in the same order, so index i means
            // one sample in each. The length test below covers the pairing.
            TjSeconds(db, p, job.lines, seconds);
            ReferenceReadColumn(db, db.GetChannelIndex(p.reading.trimmed()), job.lines, readings);
            TjOccupations(db, p, job.lines, marks);
            if (seconds.size() != readings.size() || marks.size() != readings.size())
                return fail(Lang("The columns of the lines differ in length.", "测线各列的长度不一致。"));
            for (std::size_t i = 0; i < marks.size(); ++i)
                if (marks[i]) {
                    times.push_back(seconds[i]);
                    values.push_back(readings[i]);
                }
            drift->Assign(times, values);
            // Counted after Assign, so what matters is the number of readings the series holds,
            // not the number of samples marked: with one reading left there is no drift to find.
            if (drift->Size() < 2) {
                const QString marked =
                    p.byFlag ? Lang("the flag column \"%1\"", "标志列“%1”").arg(p.flagColumn.trimmed())
                             : Lang("the base \"%1\" in \"%2\"", "列“%2”中的基点“%1”")
                                   .arg(p.baseName.trimmed(), p.stationColumn.trimmed());
                return fail(Lang("The drift needs two base readings or more with a date, a time and a reading: %1 "
                                 "marks %2.",
                                 "零漂改正需要两个或更多日期、时间和读数都有效的基点读数：%1 标记了 %2 个。")
                                .arg(marked)
                                .arg(drift->Size()));
            }
        } else {
            // The null marker is a finite number too: both readings and
            // both times must be real values.
            const auto real = [](double x) { return std::isfinite(x) && !IsNullValue(x); };
            // Equal times would give two values for one moment and no rate of drift.
            if (!real(p.firstTime) || !real(p.secondTime) || p.firstTime == p.secondTime || !real(p.firstReading)
                || !real(p.secondReading))
                return fail(Lang("The two base readings need different times.", "两次基点读数的时间必须不同。"));
            const double t[2] = {p.firstTime, p.secondTime};
            const double v[2] = {p.firstReading, p.secondReading};
            drift->Assign(t, v);
            // Checks again what the series made of the two readings, as the kernel depends on
            // both.
            if (drift->Size() != 2)
                return fail(Lang("The two base readings need different times.", "两次基点读数的时间必须不同。"));
        }
        // The reading goes in first, then the time, then the date if there is one: TjDriftKernel
        // takes the first two by fixed position.
        job.inputs.push_back({p.reading.trimmed(), false});
        const int dateInput = TjAddTimeInputs(job, p);
        job.outputs.push_back({p.output.trimmed(), 0});
        job.kernel = TjDriftKernel(drift, dateInput, p.typedDate);
        return job;
    }
    case TieKind::Absolute: {
        if (!std::isfinite(p.baseReading) || !std::isfinite(p.baseValue))
            return fail(Lang("The base reading and the base's absolute gravity must be numbers.",
                             "基点读数和基点绝对重力值必须是数。"));
        job.inputs.push_back({p.reading.trimmed(), false});
        job.outputs.push_back({p.output.trimmed(), 0, QStringLiteral("mGal")});
        // Copied to locals, so that the kernel holds no reference to `p`, which belongs to the
        // caller.
        const double reading = p.baseReading, value = p.baseValue;
        job.kernel = [reading, value](const LineInputs& in, LineOutputs& out) {
            return TieToBase(in.columns[0], reading, value, out.columns[0]);
        };
        return job;
    }
    case TieKind::LongitudeShift: {
        // Written as a negated test so that not-a-number is refused too: every comparison with it
        // is false.
        if (!(std::fabs(p.stationLongitude) <= 360.0) || !(std::fabs(p.surveyLongitude) <= 360.0))
            return fail(Lang("The longitudes must lie between -360 and 360 degrees.", "经度必须在 -360 到 360 度之间。"));
        // In seconds, hence the division by 3600 wherever it meets hours.
        const double shift = LongitudeTimeShift(p.stationLongitude, p.surveyLongitude);
        if (typedDate) {
            // Without a date a reading moved past midnight would name the
            // wrong day: refused before anything is written.
            std::vector<double> hours;
            ReferenceReadColumn(db, db.GetChannelIndex(p.time.trimmed()), job.lines, hours);
            for (double h : hours) {
                if (IsNullValue(h))
                    continue;
                const double moved = h + shift / 3600.0;
                // With a shift of 0.5 h, a reading at 23.2 h moves to 23.7 h and passes, while one
                // at 23.8 h moves to 24.3 h and is refused. Exactly 24.0 is refused as well, being
                // hour 0 of the next day.
                if (moved < 0.0 || moved >= 24.0)
                    return fail(Lang("The shift of %1 h moves the reading at %2 h across midnight: the base "
                                     "needs a date column.",
                                     "时差 %1 小时使 %2 时的读数跨过午夜：基站需要日期列。")
                                    .arg(FormatTrimmed(shift / 3600.0, 4), FormatTrimmed(h, 4)));
            }
        } else if (p.output2.trimmed().isEmpty()) {
            // With a date column the kernel writes a shifted date as well, so that output needs a
            // name.
            return fail(Lang("Please enter the name of the shifted date column.", "请输入平移后日期列的名称。"));
        }
        // The job has no inputs yet, so the time becomes input 0 and the date input 1, or -1 when
        // there is none.
        const int dateInput = TjAddTimeInputs(job, p);
        job.outputs.push_back({p.output.trimmed(), 0});
        // The second member is the index of the input this output resembles; RunReadingTie later
        // takes the display format from it. The time must stay output 0 and the date output 1.
        if (dateInput >= 0)
            job.outputs.push_back({p.output2.trimmed(), dateInput});
        job.kernel = [shift, dateInput](const LineInputs& in, LineOutputs& out) {
            const std::span<const double> hours = in.columns[0];
            for (std::size_t i = 0; i < hours.size(); ++i) {
                if (IsNullValue(hours[i]))
                    continue;
                // Plain addition is enough here, because the check above has refused any hour that
                // would leave the day.
                if (dateInput < 0) {
                    out.columns[0][i] = hours[i] + shift / 3600.0;
                    continue;
                }
                double seconds = 0, date = 0, h = 0;
                // Date and hour are joined into one count of seconds, shifted and split again, so
                // the day is carried along: 23.75 h on 31 May moved by 1800 s becomes 0.25 h on 1
                // June. If either step fails, neither column is written, so time and date stay a
                // pair.
                if (!ProcessTools::GetDateTimeKey(in.columns[std::size_t(dateInput)][i], hours[i], seconds) ||
                    !ProcessTools::SplitDateTimeKey(seconds + shift, date, h))
                    continue;
                out.columns[0][i] = h;
                out.columns[1][i] = date;
            }
            return true;
        };
        return job;
    }
    }
    // Reached only by a kind that no case handles; the refusal then has no text.
    return fail(QString());
}

bool ParseTieDateTime(const QString& text, double& seconds)
{
    // simplified() trims the text and reduces inner runs of white space to one blank, so exactly
    // two parts remain for a date and a time.
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return false;
    double date = 0;
    if (!ParseDiurnalDate(parts[0], date))
        return false;
    const QStringList hms = parts[1].split(QLatin1Char(':'));
    // The seconds may be left out: 8:30 is read as 8:30:00.
    if (hms.size() < 2 || hms.size() > 3)
        return false;
    int h = 0, m = 0;
    double s = 0;
    if (!ParseInt(hms[0], h) || !ParseInt(hms[1], m) || (hms.size() == 3 && !ParseDouble(hms[2], s)))
        return false;
    // Hours end at 23, so 24:00 is refused. The negated test on the seconds also refuses
    // not-a-number.
    if (h < 0 || h > 23 || m < 0 || m > 59 || !(s >= 0 && s < 60))
        return false;
    // The time goes in as decimal hours: 8:30:36 is 8 + 0.5 + 0.01 = 8.51 h.
    return ProcessTools::GetDateTimeKey(date, h + m / 60.0 + s / 3600.0, seconds);
}

QString TieDateTimeText(double seconds)
{
    double date = 0, hours = 0;
    // Zero stands for a time not yet given and yields an empty text, as does a value that cannot
    // be split.
    if (!std::isfinite(seconds) || seconds == 0 || !ProcessTools::SplitDateTimeKey(seconds, date, hours))
        return QString();
    // Rounded to whole seconds, since decimal hours may fall just short of one. 8.51 h gives 30636
    // s: 30636 / 3600 = 8, 510 % 60 = 30 and 30636 % 60 = 36, shown as 08:30:36.
    const long long whole = std::llround(hours * 3600.0);
    return QStringLiteral("%1 %2:%3:%4")
        .arg(DiurnalDateText(date))
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void SetTieAnswer(TieAnswer answer) { TjAnswer() = std::move(answer); }

const TieAnswer& CurrentTieAnswer() { return TjAnswer(); }

int RunReadingTie(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    TieKind kind = TieKind::Drift;
    if (!TieKindOf(QString::fromUtf8(call.function->name), kind))
        return -1;
    ZrDataBase& db = *call.db;
    TieParams params = ProposedTieParams(db, call, kind);
    if (CurrentTieAnswer()) {
        const TieParams proposed = params;
        if (!CurrentTieAnswer()(params))
            return -1;
        // The function called decides the kind, whatever the answer put there.
        params.kind = kind;
        // An untouched name is derived again in case the answer chose another input column; the
        // same holds for the second output.
        if (params.output == proposed.output)
            params.output = TieOutputName(params);
        if (params.output2 == proposed.output2)
            params.output2 = TieOutput2Name(params);
    } else {
        CDlgReadingTie dialog(&db, params, call.view);
        if (!RunProcessingDialog(dialog, call))
            return -1;
        params = dialog.Params();
    }
    const QString caption = call.caption.isEmpty() ? TieTitle(kind) : call.caption;
    QString error;
    LineJob job = MakeTieJob(db, params, zrtool::LinesOfScope(db, params.scope), caption, &error);
    if (!job.kernel) {
        ZrMessageBox::Show(error, caption, QMessageBox::Ok, QMessageBox::Warning, call.view);
        return -1;
    }
    std::vector<int> outputs;
    // `outputs` receives the column indexes used below, so the steps that follow need a finished
    // job.
    if (RunLineJob(call, job, &outputs) != LineJobResult::Done)
        return -1;
    // The shifted time and date read as the inputs do.
    for (std::size_t o = 0; o < outputs.size() && o < job.outputs.size(); ++o) {
        if (kind != TieKind::LongitudeShift)
            break;
        ChannelHead head;
        // From the output to the input it resembles, and by that input's name to its column: the
        // new time takes the format and decimals of the time, the new date those of the date.
        const int like = db.GetChannelIndex(job.inputs[std::size_t(job.outputs[o].like)].name);
        if (db.GetChannelHead(like, head)) {
            db.SetChannelFormat(outputs[o], head.format);
            db.SetChannelDecimals(outputs[o], head.decimals);
        }
    }
    // Stored last, so a refused or cancelled run does not change the next proposal.
    RememberTieParams(db, QString::fromUtf8(call.function->name), params);
    return 0;
}

} // namespace zr::proc
