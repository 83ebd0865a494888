#pragma once
// A quality-control report: a table of named columns whose cells are numbers
// or texts, with lines of text above it (title and notes), saved as CSV or as
// plain text. Both are UTF-8 with CR LF line ends; numbers are written in the
// C locale with the shortest digits that read back as the same double, so a
// saved CSV report reads back exactly.
//
// CSV layout: the title and the notes as lines opening with "# ", then the
// header row, then one row per table row. A text cell that could be taken
// for a number, or that holds a comma, a quote, a line end, a '#' or blanks at
// its ends, is quoted ("" for a quote inside); a null number is an empty
// field.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "libs/processing/qc/QcStatistics.h"
#include "libs/processing/qc/SurveyStatistics.h"

namespace zr::proc {

// A cell: a number (kNullValue: none) or a text.
using QcCell = std::variant<double, QString>;

struct QcReport {
    QString title;
    QStringList notes;
    QStringList columns;
    std::vector<std::vector<QcCell>> rows;

    // Appends a row; false (nothing added) when it has not one cell per column.
    bool AddRow(std::vector<QcCell> row);
};

enum class QcReportFormat { Csv, Text };

QByteArray FormatReportCsv(const QcReport& report);
// The title, the notes, a blank line, then the table in columns padded with
// blanks (texts left-aligned, numbers right-aligned, a null number as "*").
QByteArray FormatReportText(const QcReport& report);

// Writes the report through a temporary file renamed over `path` when whole
// (the previous file stays as it was when anything fails). False with `error`.
bool SaveReport(const QString& path, const QcReport& report, QcReportFormat format, QString* error = nullptr);

// Reads CSV text as FormatReportCsv writes it, and as other programs do:
// LF or CR LF line ends, an optional UTF-8 byte-order mark, blanks and tabs
// around unquoted fields, blank lines. "# " lines before the header become
// the title (the first) and the notes. Unquoted fields that are numbers in
// the C locale become numbers, empty ones null numbers, others texts.
// False with `error` naming the line for a row whose field count differs from
// the header's, an unclosed quote, or no header; `report` untouched then.
bool ParseReportCsv(const QByteArray& text, QcReport& report, QString* error = nullptr);
// Reads a file with ParseReportCsv (at most 64 MB and four million cells);
// the error names the file.
bool ReadReportCsv(const QString& path, QcReport& report, QString* error = nullptr);

// One row per named set of statistics: columns "Name", "Samples", "Mean",
// "StdDev", "RMS", "Min", "Max"; a set of no sample gives null numbers.
QcReport StatisticsReport(const QString& title, std::span<const QString> names,
                          std::span<const ColumnStatistics> statistics);

// One line's share of the work: its length and time, and the flight or day
// it belongs to.
struct LineWorkload {
    QString line;
    QString group;
    double lengthMetres = 0;
    TimeSpan time;
};
// The work per flight or day, in the order the groups first appear: columns
// "Group", "Lines", "Kilometres", "Start", "End", "Hours" (from the group's
// first time to its last; null numbers when no line has a time).
QcReport WorkloadReport(const QString& title, std::span<const LineWorkload> lines);

} // namespace zr::proc
