/*
 * Builds report tables of text and number cells, writes them as CSV or aligned text, and reads the
 * CSV form back. The writer and the parser depend on each other's rules: quoting marks a cell as
 * text, an unquoted empty cell is a null number, and leading # lines carry the title and then the
 * notes. Reading goes from ReportSplitCsv, which yields records, to ParseReportCsv, which types
 * them, and the caller's report is replaced only once the whole text has been accepted.
 * StatisticsReport and WorkloadReport fill such tables from computed figures.
 */
#include "libs/processing/qc/QcReport.h"

#include "libs/processing/filters/ProfileFilters.h"
#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrText.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace zr::proc {

namespace {

constexpr qint64 kReportMaxFileBytes = qint64(64) << 20;
// More cells than any report has (thousands of lines by a few dozen
// columns): a damaged or foreign file of millions of tiny fields is refused
// before its cells, each far larger in memory than its byte or two in the
// file, are all kept.
constexpr std::size_t kReportMaxCells = 4000000;

const QByteArray kReportLineEnd = QByteArrayLiteral("\r\n");

// Decides whether text would come back as a number if left unquoted. Blank text counts as numeric
// because ParseReportCsv turns an unquoted empty field into a null.
bool ReportLooksNumeric(const QString& text)
{
    double v = 0;
    return text.trimmed().isEmpty() || zr::ParseDouble(text, v);
}

QString ReportNumberText(double v)
{
    return IsNullValue(v) ? QString() : zr::FormatShortest(v);
}

void ReportAppendCsvText(QByteArray& out, const QString& text)
{
    // Quotes whatever the parser would otherwise change: text that reads as a number, separators,
    // line ends, a # that could start a comment line, and blanks at either end, which are trimmed
    // from unquoted fields. A name such as 1200 is written "1200" and stays text.
    const bool quote = ReportLooksNumeric(text) || text.contains(QLatin1Char(',')) ||
                       text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('#')) ||
                       text.trimmed().size() != text.size();
    if (!quote) {
        out += text.toUtf8();
        return;
    }
    QString escaped = text;
    // Doubling lets the parser tell an inner quote from the closing one: a"b is written "a""b".
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out += '"';
    out += escaped.toUtf8();
    out += '"';
}

void ReportAppendCsvCell(QByteArray& out, const QcCell& cell)
{
    if (const double* v = std::get_if<double>(&cell))
        out += ReportNumberText(*v).toLatin1();
    else
        ReportAppendCsvText(out, std::get<QString>(cell));
}

// A text line of the CSV head: line ends inside it would start a row.
QByteArray ReportCommentLine(const QString& text)
{
    QString flat = text;
    // The pair goes first, so that a CRLF turns into one blank and not two.
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArrayLiteral("# ") + flat.toUtf8() + kReportLineEnd;
}

void ReportSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Splits CSV text into records of fields, each field marked quoted or not;
// a quoted field may hold line ends. Comment lines ("#" first on a line
// outside quotes) are kept as records of one field, flagged.
struct ReportField {
    QString text;
    bool quoted = false;
};
struct ReportRecord {
    std::vector<ReportField> fields;
    bool comment = false;
    std::size_t line = 0;
};

// Scans bytes: `i` is the read position and `j` looks past leading blanks to tell blank, comment
// and data lines apart. Splitting before decoding works for UTF-8, where no byte of a multi-byte
// character equals a comma, quote or line end. On failure `records` may already hold the records
// read so far.
bool ReportSplitCsv(const QByteArray& bytes, std::vector<ReportRecord>& records, QString* error)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    // A UTF-8 byte order mark would otherwise become part of the first field or hide a leading #.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    std::size_t line = 1;
    std::size_t cells = 0;
    while (i < n) {
        const std::size_t recordLine = line;
        // A blank line (or one of blanks) is skipped.
        qsizetype j = i;
        while (j < n && (bytes[j] == ' ' || bytes[j] == '\t'))
            ++j;
        if (j >= n)
            break;
        // Every record counts against the cap, blank and comment lines as
        // one cell each: a file of millions of them is refused before its
        // records are all kept.
        if (++cells > kReportMaxCells) {
            ReportSetError(error, QStringLiteral("line %1: more cells than a report holds.").arg(recordLine));
            return false;
        }
        if (bytes[j] == '\r' || bytes[j] == '\n') {
            i = (bytes[j] == '\r' && j + 1 < n && bytes[j + 1] == '\n') ? j + 2 : j + 1;
            ++line;
            continue;
        }
        ReportRecord record;
        record.line = recordLine;
        if (bytes[j] == '#') {
            qsizetype e = j + 1;
            while (e < n && bytes[e] != '\r' && bytes[e] != '\n')
                ++e;
            QByteArray body = bytes.mid(j + 1, e - j - 1);
            if (body.startsWith(' '))
                body.remove(0, 1);
            record.comment = true;
            record.fields.push_back({QString::fromUtf8(body), false});
            records.push_back(std::move(record));
            i = (e < n && bytes[e] == '\r' && e + 1 < n && bytes[e + 1] == '\n') ? e + 2 : e + 1;
            ++line;
            continue;
        }
        // The fields of one record.
        bool endOfRecord = false;
        // Starts again at `i`, not `j`, and skips the blanks itself. After a comma it goes round
        // once more even at the end of the input, so 1,2, gives three fields with an empty last
        // one.
        while (!endOfRecord) {
            while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
                ++i;
            ReportField field;
            QByteArray raw;
            if (i < n && bytes[i] == '"') {
                field.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    // Two quotes in a row stand for one and the field goes on; a single one closes
                    // it. Commas and line ends met before that belong to the text, and a line feed
                    // among them still advances `line` for later messages.
                    if (bytes[i] == '"') {
                        if (i + 1 < n && bytes[i + 1] == '"') {
                            raw += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (bytes[i] == '\n')
                        ++line;
                    raw += bytes[i++];
                }
                if (!closed) {
                    ReportSetError(error, QStringLiteral("line %1: a quoted field is not closed.").arg(recordLine));
                    return false;
                }
                while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
                    ++i;
                // After the closing quote and any blanks a separator or the end must follow, so
                // "a"b is refused rather than guessed at.
                if (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') {
                    ReportSetError(error,
                                   QStringLiteral("line %1: text follows a quoted field.").arg(recordLine));
                    return false;
                }
            } else {
                const qsizetype start = i;
                while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n')
                    ++i;
                raw = bytes.mid(start, i - start).trimmed();
            }
            field.text = QString::fromUtf8(raw);
            record.fields.push_back(std::move(field));
            // The record's first field was counted with the record.
            if (record.fields.size() > 1 && ++cells > kReportMaxCells) {
                ReportSetError(error, QStringLiteral("line %1: more cells than a report holds.").arg(recordLine));
                return false;
            }
            if (i < n && bytes[i] == ',') {
                ++i;
                continue;
            }
            endOfRecord = true;
            if (i < n && bytes[i] == '\r')
                ++i;
            if (i < n && bytes[i] == '\n')
                ++i;
            ++line;
        }
        records.push_back(std::move(record));
    }
    return true;
}

} // namespace

// Keeps the table rectangular, which ParseReportCsv demands when the CSV is read back. A refused
// row is dropped, so a caller that moved it in must watch the result.
bool QcReport::AddRow(std::vector<QcCell> row)
{
    if (row.size() != static_cast<std::size_t>(columns.size()))
        return false;
    rows.push_back(std::move(row));
    return true;
}

QByteArray FormatReportCsv(const QcReport& report)
{
    QByteArray out;
    // The first comment line is the title, an empty one when there are notes
    // only, so the notes read back as notes.
    if (!report.title.isEmpty() || !report.notes.isEmpty())
        out += ReportCommentLine(report.title);
    for (const QString& note : report.notes)
        out += ReportCommentLine(note);
    for (qsizetype c = 0; c < report.columns.size(); ++c) {
        if (c)
            out += ',';
        ReportAppendCsvText(out, report.columns[c]);
    }
    out += kReportLineEnd;
    for (const std::vector<QcCell>& row : report.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c)
                out += ',';
            ReportAppendCsvCell(out, row[c]);
        }
        out += kReportLineEnd;
    }
    return out;
}

// Two passes: the first renders the cells and finds each column's widest text, the second pads to
// those widths, so no line can be written until all rows have been seen. Null numbers show as * to
// keep them apart from empty text.
QByteArray FormatReportText(const QcReport& report)
{
    const std::size_t columns = static_cast<std::size_t>(report.columns.size());
    std::vector<qsizetype> width(columns, 0);
    std::vector<std::vector<QString>> cells;
    cells.reserve(report.rows.size());
    for (std::size_t c = 0; c < columns; ++c)
        width[c] = report.columns[static_cast<qsizetype>(c)].size();
    for (const std::vector<QcCell>& row : report.rows) {
        std::vector<QString> texts;
        texts.reserve(row.size());
        // Cells beyond the header are left out, since `width` has no entry for them.
        for (std::size_t c = 0; c < row.size() && c < columns; ++c) {
            QString t;
            if (const double* v = std::get_if<double>(&row[c]))
                t = IsNullValue(*v) ? QStringLiteral("*") : zr::FormatShortest(*v);
            else
                t = std::get<QString>(row[c]);
            t.replace(QLatin1Char('\r'), QLatin1Char(' '));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            width[c] = std::max(width[c], t.size());
            texts.push_back(std::move(t));
        }
        cells.push_back(std::move(texts));
    }
    QByteArray out;
    if (!report.title.isEmpty())
        out += report.title.toUtf8() + kReportLineEnd;
    for (const QString& note : report.notes)
        out += note.toUtf8() + kReportLineEnd;
    if (!report.title.isEmpty() || !report.notes.isEmpty())
        out += kReportLineEnd;
    const auto appendRow = [&](const std::vector<QString>& texts, const std::vector<QcCell>* row) {
        QString line;
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (c)
                line += QStringLiteral("  ");
            // The header passes no row, so its names are left-aligned; below it numbers are
            // right-aligned. At width 8, 12.5 gets four blanks in front.
            const bool number = row && std::holds_alternative<double>((*row)[c]);
            line += number ? texts[c].rightJustified(width[c]) : texts[c].leftJustified(width[c]);
        }
        // No blanks before the line end.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line.toUtf8() + kReportLineEnd;
    };
    std::vector<QString> header(report.columns.begin(), report.columns.end());
    appendRow(header, nullptr);
    for (std::size_t r = 0; r < cells.size(); ++r)
        appendRow(cells[r], &report.rows[r]);
    return out;
}

bool SaveReport(const QString& path, const QcReport& report, QcReportFormat format, QString* error)
{
    // The whole text is formatted before the write starts, so the callback only has to pass on
    // finished bytes.
    const QByteArray bytes = format == QcReportFormat::Csv ? FormatReportCsv(report) : FormatReportText(report);
    return zr::WriteFileAtomically(path, [&bytes](CArchive& ar) { ar.Write(bytes.constData(), bytes.size()); },
                                   error);
}

bool ParseReportCsv(const QByteArray& text, QcReport& report, QString* error)
{
    std::vector<ReportRecord> records;
    if (!ReportSplitCsv(text, records, error))
        return false;
    QcReport result;
    std::size_t r = 0;
    bool titled = false;
    // Comment lines ahead of the header are the title, then the notes; `titled` is needed because
    // an empty title still uses up the first line. Comments after the header are skipped below and
    // do not reach the notes.
    for (; r < records.size() && records[r].comment; ++r) {
        const QString& line = records[r].fields.front().text;
        if (!titled)
            result.title = line;
        else
            result.notes.push_back(line);
        titled = true;
    }
    if (r >= records.size()) {
        ReportSetError(error, QStringLiteral("The report has no header row."));
        return false;
    }
    for (const ReportField& f : records[r].fields)
        result.columns.push_back(f.text);
    const std::size_t columns = records[r].fields.size();
    for (++r; r < records.size(); ++r) {
        const ReportRecord& record = records[r];
        if (record.comment)
            continue;
        if (record.fields.size() != columns) {
            ReportSetError(error, QStringLiteral("line %1: %2 fields where the header has %3.")
                                      .arg(record.line)
                                      .arg(record.fields.size())
                                      .arg(columns));
            return false;
        }
        std::vector<QcCell> row;
        row.reserve(columns);
        for (const ReportField& f : record.fields) {
            double v = 0;
            // The quote flag is tested first, so "12" stays text while 12 becomes a number. A bare
            // empty field is a null, and bare text that does not parse as a number is kept as
            // text.
            if (f.quoted)
                row.emplace_back(f.text);
            else if (f.text.isEmpty())
                row.emplace_back(kNullValue);
            else if (zr::ParseDouble(f.text, v))
                row.emplace_back(v);
            else
                row.emplace_back(f.text);
        }
        result.rows.push_back(std::move(row));
    }
    report = std::move(result);
    return true;
}

bool ReadReportCsv(const QString& path, QcReport& report, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportSetError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.size() > kReportMaxFileBytes) {
        ReportSetError(error, QStringLiteral("%1 is too large for a report.").arg(path));
        return false;
    }
    // Asks for one byte more than allowed: the file may have grown since the check above, and the
    // extra byte tells a file at the limit from one beyond it.
    const QByteArray bytes = file.read(kReportMaxFileBytes + 1);
    if (bytes.size() > kReportMaxFileBytes) {
        ReportSetError(error, QStringLiteral("%1 is too large for a report.").arg(path));
        return false;
    }
    // Taking the message into a local string lets the path be put in front of it.
    QString why;
    if (!ParseReportCsv(bytes, report, &why)) {
        ReportSetError(error, QStringLiteral("%1: %2").arg(path, why));
        return false;
    }
    return true;
}

QcReport StatisticsReport(const QString& title, std::span<const QString> names,
                          std::span<const ColumnStatistics> statistics)
{
    QcReport report;
    report.title = title;
    report.columns = {QStringLiteral("Name"), QStringLiteral("Samples"), QStringLiteral("Mean"),
                      QStringLiteral("StdDev"), QStringLiteral("RMS"), QStringLiteral("Min"),
                      QStringLiteral("Max")};
    // Names and statistics are paired by position; entries of the longer list without a partner
    // are left out.
    const std::size_t n = std::min(names.size(), statistics.size());
    report.rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnStatistics& s = statistics[i];
        // The values must follow the order of the column names above. The count is converted
        // because a cell holds either text or a double.
        report.rows.push_back({names[i], static_cast<double>(s.count), s.mean, s.stdDev, s.rms, s.min, s.max});
    }
    return report;
}

// Sums the lines by group name and reports the groups in the order they first appear, which the
// vector keeps and the hash, used just to find a group's position, does not.
QcReport WorkloadReport(const QString& title, std::span<const LineWorkload> lines)
{
    struct Group {
        QString name;
        std::size_t lines = 0;
        double metres = 0;
        TimeSpan time;
    };
    std::vector<Group> groups;
    QHash<QString, std::size_t> index;
    for (const LineWorkload& l : lines) {
        auto it = index.constFind(l.group);
        if (it == index.cend()) {
            it = index.insert(l.group, groups.size());
            groups.push_back({l.group, 0, 0.0, {}});
        }
        Group& g = groups[*it];
        ++g.lines;
        // A line of unknown length still counts as a line but adds no distance. Lines of 12000 and
        // 3500 metres give 15.5 kilometres.
        if (!IsNullValue(l.lengthMetres))
            g.metres += l.lengthMetres;
        g.time.Merge(l.time);
    }
    QcReport report;
    report.title = title;
    report.columns = {QStringLiteral("Group"), QStringLiteral("Lines"), QStringLiteral("Kilometres"),
                      QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Hours")};
    report.rows.reserve(groups.size());
    for (const Group& g : groups) {
        // Without time samples the group has no start or end to report, so those cells are null:
        // blank in CSV, * in text. The division by 3600 turns seconds into hours.
        const bool timed = g.time.samples > 0;
        report.rows.push_back({g.name, static_cast<double>(g.lines), g.metres / 1000.0,
                               timed ? g.time.start : kNullValue, timed ? g.time.end : kNullValue,
                               timed ? g.time.Duration() / 3600.0 : kNullValue});
    }
    return report;
}

} // namespace zr::proc
