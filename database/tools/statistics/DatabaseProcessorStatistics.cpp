// Line/column report and track length of the selected lines.
#include "database/tools/frame/DatabaseProcessor.h"

#include <QDateTime>
#include <QSaveFile>

#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/tools/statistics/ZrStatisticsSeams.h"
#include "database/tools/stats/ZrArrayStatistics.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

// Marks a missing value. It is a whole number that a double holds exactly, so comparing with == is
// reliable.
constexpr double kReportNull = 4294967295.0;

// A left-aligned cell of 20 characters (longer texts are not cut).
QString reportCell(const QString& text)
{
    // Padding only fills up to 20, so a text of 20 or more characters touches the next cell and
    // shifts the rest of its row to the right.
    return text.leftJustified(20, QLatin1Char(' '), false);
}

QString reportValueCell(double v)
{
    // A null prints as "*" and a number with six decimals: 12.5 becomes "12.500000", 9 characters
    // followed by 11 blanks.
    return reportCell(v == kReportNull ? QStringLiteral("*") : QString::asprintf("%f", v));
}

// The first channel of `line` whose name equals `name` ignoring case; -1.
int reportChannelIgnoringCase(ZrLine& line, const QString& name)
{
    // Null channels are passed over, and among names that differ only in case the lowest index
    // wins.
    for (int c = 0; c < line.GetChannelCount(); ++c) {
        ZrChannel* ch = line.GetChannel(c);
        if (ch && ch->GetChannelName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// The first `n` values of channel `c` (slots beyond the channel are null).
std::vector<double> reportValues(ZrLine& line, int c, int n)
{
    // Starting with nulls keeps the list n long and defined even when the channel is missing. A
    // negative n would turn into a huge size, so callers drop lines without points first.
    std::vector<double> v(size_t(n), kReportNull);
    ZrChannel* ch = line.GetChannel(c);
    if (ch && n > 0)
        ch->GetValueRange(0, n, v.data());
    return v;
}

// The lists hold one figure per line and are empty when no line contributed; the call then passes
// a count of 0.
double reportListMin(const std::vector<double>& v) { return ArrayMin(v.data(), int(v.size())); }
double reportListMax(const std::vector<double>& v) { return ArrayMax(v.data(), int(v.size())); }

} // namespace

// Builds the whole report as text in memory and writes it in one go at the end, so a failure
// cannot leave half a report. Returns 1 when the file was committed, 0 without a database or when
// opening, writing or committing fails. With no line selected the headings and total rows are
// still written.
int DatabaseProcessor::WriteColumnLineReport(const QString& path, const QString& column)
{
    if (!m_db)
        return 0;
    ZrDataBase& db = *m_db;
    std::vector<int> lines;
    // Collects only indices whose line exists and is selected; both sections rely on this when
    // they dereference GetLine(j) without a check.
    for (int j = 0; j < db.GetLineCount(); ++j) {
        ZrLine* line = db.GetLine(j);
        if (line && line->GetLineSelect())
            lines.push_back(j);
    }
    QString out;
    // The clock is read once, so date and time belong to the same instant even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    if (zr::IsEnglish()) {
        out += QStringLiteral("Column/Line Statistical Report\n\n");
        out += QStringLiteral("Database Name: %1\n").arg(db.GetDbName());
        out += QString::asprintf("Data Record: %d/%02d/%02d\n", d.year(), d.month(), d.day());
        out += QString::asprintf("Time Record: %02d:%02d:%02d\n\n", t.hour(), t.minute(), t.second());
    } else {
        out += QString::fromUtf8("列/测线 统计报告\n\n");
        out += QStringLiteral("Database Name: %1\n").arg(db.GetDbName());
        out += QString::fromUtf8("Data 记录: ") + QString::asprintf("%d/%02d/%02d\n", d.year(), d.month(), d.day());
        out += QString::fromUtf8("Time 记录: ")
               + QString::asprintf("%02d:%02d:%02d\n\n", t.hour(), t.minute(), t.second());
    }
    // Section one: extents, points and track length of every selected line.
    for (const char* head : {"Line Number", "X-Minimum", "X-Maximum", "Y-Minimum", "Y-Maximum",
                             "# Number of Points", "Total Distance"})
        out += reportCell(QString::fromLatin1(head));
    out += QStringLiteral("\n\n");
    // One entry per selected line, from which the "Total" row takes its extents.
    std::vector<double> xMin, xMax, yMin, yMax;
    long long totalPoints = 0;
    double totalDistance = 0.0;
    for (int j : lines) {
        ZrLine& line = *db.GetLine(j);
        out += reportCell(line.GetLineFullName());
        const int n = line.GetPointCount();
        if (n <= 0 || line.GetChannelCount() <= 0) {
            out += QLatin1Char('\n');
            // A line without points or channels shows only its name. It still puts a null in each
            // list, but adds nothing to the point count or the distance.
            for (auto* list : {&xMin, &xMax, &yMin, &yMax})
                list->push_back(kReportNull);
            continue;
        }
        const int cx = reportChannelIgnoringCase(line, QStringLiteral("X"));
        const int cy = reportChannelIgnoringCase(line, QStringLiteral("Y"));
        // Order is X minimum, X maximum, Y minimum, Y maximum, matching the headings. A missing
        // column keeps its two nulls, which print as "*".
        double e[4] = {kReportNull, kReportNull, kReportNull, kReportNull};
        double distance = kReportNull;
        const std::vector<double> x = cx >= 0 ? reportValues(line, cx, n) : std::vector<double>();
        const std::vector<double> y = cy >= 0 ? reportValues(line, cy, n) : std::vector<double>();
        if (cx >= 0) {
            e[0] = ArrayMin(x.data(), n);
            e[1] = ArrayMax(x.data(), n);
        }
        if (cy >= 0) {
            e[2] = ArrayMin(y.data(), n);
            e[3] = ArrayMax(y.data(), n);
        }
        if (cx >= 0 && cy >= 0)
            distance = SumPointDistances(x.data(), y.data(), n);
        else if (cx >= 0)
            distance = SumPointDistances(x.data(), x.data(), n);
        else if (cy >= 0)
            distance = SumPointDistances(y.data(), y.data(), n);
        // Without this test a line that has neither an X nor a Y column would add the null marker,
        // over four billion, to the total.
        if (distance != kReportNull)
            totalDistance += distance;
        totalPoints += n;
        xMin.push_back(e[0]);
        xMax.push_back(e[1]);
        yMin.push_back(e[2]);
        yMax.push_back(e[3]);
        for (double v : e)
            out += reportValueCell(v);
        out += reportCell(QString::number(n));
        out += QString::asprintf("%-20f\n", distance);
    }
    out += reportCell(QStringLiteral("Total"));
    out += reportValueCell(reportListMin(xMin));
    out += reportValueCell(reportListMax(xMax));
    out += reportValueCell(reportListMin(yMin));
    out += reportValueCell(reportListMax(yMax));
    out += reportCell(QString::number(totalPoints));
    out += QString::asprintf("%-20f\n\n\n", totalDistance);

    // Section two: the chosen column per line.
    if (column != QLatin1String("X") && column != QLatin1String("Y")) {
        // The test above respects case while the channel search does not, so a column passed as
        // "x" gets this section although it finds the channel "X".
        out += QStringLiteral("Column %1\n\n").arg(column);
        for (const char* head : {"Line Number", "Minimum", "Maximum", "Mean", "Standard Deviation",
                                 "# Number of Points", "# Null"})
            out += reportCell(QString::fromLatin1(head));
        out += QStringLiteral("\n\n");
        std::vector<double> mins, maxs, means, devs;
        long long points = 0, nulls = 0;
        for (int j : lines) {
            ZrLine& line = *db.GetLine(j);
            if (line.GetChannelCount() <= 0)
                continue;
            // The column is looked up anew in each line, as its index may differ between lines.
            // Lines that lack it are left out of this section entirely.
            const int c = reportChannelIgnoringCase(line, column);
            if (c < 0)
                continue;
            out += reportCell(line.GetLineFullName());
            const int n = line.GetPointCount();
            // A line that has the column but no points is named without figures and does not enter
            // the "ALL" row.
            if (n <= 0) {
                out += QLatin1Char('\n');
                continue;
            }
            const std::vector<double> v = reportValues(line, c, n);
            const double s[4] = {ArrayMin(v.data(), n), ArrayMax(v.data(), n), ArrayMean(v.data(), n),
                                 ArrayStdDev(v.data(), n)};
            const int nullCount = CountNulls(v.data(), n);
            for (double x : s)
                out += reportValueCell(x);
            out += reportCell(QString::number(n));
            out += reportCell(QString::number(nullCount)) + QLatin1Char('\n');
            mins.push_back(s[0]);
            maxs.push_back(s[1]);
            means.push_back(s[2]);
            devs.push_back(s[3]);
            // Points include the nulls: 10 points with 3 nulls add 10 here and 3 to the null
            // count.
            points += n;
            nulls += nullCount;
        }
        out += reportCell(QStringLiteral("ALL"));
        out += reportValueCell(reportListMin(mins));
        out += reportValueCell(reportListMax(maxs));
        // This averages the line means, not the points, so a short line weighs as much as a long
        // one: means of 1 and 3 give 2 whatever the point counts.
        out += reportValueCell(ArrayMean(means.data(), int(means.size())));
        out += reportValueCell(ArrayStdDev(devs.data(), int(devs.size())));
        out += reportCell(QString::number(points));
        out += reportCell(QString::number(nulls)) + QStringLiteral("\n\n\n");
    }

    // QSaveFile writes to a temporary file and replaces the target only in commit(). On each early
    // return below, a report already at that path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 0;
    const QByteArray bytes = out.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return 0;
    return 1;
}

// Adds up the track lengths of the selected lines, after an optional projection of latitude and
// longitude. `projected` is written only in the branch that asks about it, so the caller must set
// it beforehand. Returns 0 without a database, without a current line that has channels, or when
// either column is not found in that line.
double DatabaseProcessor::TotalDistance(const QString& xName, const QString& yName, int& projected)
{
    if (!m_db)
        return 0.0;
    ZrDataBase& db = *m_db;
    ZrLine* current = db.GetCurLine();
    if (!current || current->GetChannelCount() <= 0)
        return 0.0;
    CProj4ParamAnalysis analysis;
    // The database's projection describes its own coordinate columns, so it is loaded only when
    // both chosen columns are those. For other columns nothing is known about their coordinate
    // system.
    if (current->GetChannelIndex(xName) == db.GetXIndex() && current->GetChannelIndex(yName) == db.GetYIndex())
        analysis.SetProj4String(db.GetProjParam());
    // The indices come from the current line and are used for every selected line below, so the
    // lines must share the same column order.
    const int cx = reportChannelIgnoringCase(*current, xName);
    const int cy = reportChannelIgnoringCase(*current, yName);
    if (cx < 0 || cy < 0)
        return 0.0;
    ZrTransform transform;
    bool transformOn = false;
    if (analysis.GetProjMethod() == 1) {
        const bool yes = zr::ZrMessageBox::AskYesNo(
            zr::Lang("The coordinates in the current database are listed as latitude and longitude. Whether to set "
                     "the projection?",
                     "当前数据库的坐标为经纬度。是否设置投影？"),
            QStringLiteral("Tip!"));
        if (yes) {
            QString name, proj4;
            // With no chooser hooked in, this returns false and the name stays empty, so the flag
            // becomes 0 below and the sum is given in degrees.
            if (zrstat::ChooseProjectedSystem(name, proj4)) {
                // A system PROJ cannot build projects nothing: the sums stay
                // in degrees rather than in garbage.
                transformOn = transform.SetProjSingle(proj4, 1);
                projected = transformOn ? 1 : 0;
            }
            if (name.isEmpty())
                projected = 0;
        } else {
            projected = 0;
        }
    }
    double total = 0.0;
    for (int j = 0; j < db.GetLineCount(); ++j) {
        ZrLine* line = db.GetLine(j);
        if (!line || !line->GetLineSelect())
            continue;
        const int n = line->GetPointCount();
        if (n <= 0)
            continue;
        // These are copies, so the transformation below overwrites them in place without touching
        // the database.
        std::vector<double> x = reportValues(*line, cx, n);
        std::vector<double> y = reportValues(*line, cy, n);
        // The transformation leaves null coordinates null (and makes those it
        // cannot convert null): a step touching one does not count.
        if (transformOn)
            transform.ExecTransform(x.data(), y.data(), nullptr, n);
        // Each line is summed on its own; the gap between the end of one line and the start of the
        // next is not counted.
        total += SumPointDistances(x.data(), y.data(), n);
    }
    return total;
}
