/*
 * Checks that a QC report survives being written and read back, and that bad input is refused
 * without harm to what was there. A sample report with awkward cells goes through SaveReport into
 * a temporary folder, comes back through ReadReportCsv and is compared cell by cell, while the raw
 * bytes are checked for encoding, quoting and line ends. Other tests hand CSV bytes straight to
 * ParseReportCsv, well formed or damaged. The last ones build reports from statistics and line
 * workloads and check the figures in their rows. One test installs a write hook that must be
 * cleared before the next save.
 */
#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/qc/QcReport.h"
#include "libs/processing/qc/QcStatistics.h"
#include "platform/archive/AtomicFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace {

using zr::proc::kNullValue;
using zr::proc::QcCell;
using zr::proc::QcReport;

// The cells are picked for what a careless writer or reader would change. EXPECT is used because
// the ASSERT macros return without a value and so do not compile in a function that returns one.
QcReport ReportSample()
{
    QcReport r;
    r.title = QStringLiteral("Magnetometer noise, flight 12");
    r.notes = {QStringLiteral("测线 statistics, window 11"), QStringLiteral("limits: 0.1 nT, 5%")};
    r.columns = {QStringLiteral("Line"), QStringLiteral("Samples"), QStringLiteral("Noise, nT"),
                 QStringLiteral("#flag"), QStringLiteral("Remark")};
    EXPECT_TRUE(r.AddRow({QStringLiteral("L1001"), 12000.0, 0.1, 1.0, QStringLiteral("quiet")}));
    // A line named by a number stays a text; commas, quotes, line ends and
    // blanks at the ends survive; a null number is an empty field.
    EXPECT_TRUE(r.AddRow({QStringLiteral("1002"), 0.0, kNullValue, -0.0,
                          QStringLiteral("turn, \"bumpy\"\r\nsecond line")}));
    // The empty text here and the null number in the row above must differ in the file, since the
    // comparison checks the cell type too. 123456789.12345679 has 17 significant digits, and the
    // subnormal shows that tiny values are not flushed to zero.
    EXPECT_TRUE(r.AddRow({QString(), 1e-300, 123456789.12345679, std::numeric_limits<double>::denorm_min(),
                          QStringLiteral(" padded ")}));
    // The text nan must come back as text, although number parsers commonly accept the word. 1/3
    // has no finite decimal form, so enough digits must be written to restore the same double.
    EXPECT_TRUE(r.AddRow({QStringLiteral("T9"), 3.0, 1.0 / 3.0, -2.5e17, QStringLiteral("nan")}));
    return r;
}

// A failed ASSERT leaves this helper but not the test that called it. The size checks use ASSERT
// because the indexing after them would run past the shorter report.
void ReportExpectEqual(const QcReport& a, const QcReport& b)
{
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.notes, b.notes);
    EXPECT_EQ(a.columns, b.columns);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        ASSERT_EQ(a.rows[r].size(), b.rows[r].size()) << r;
        for (std::size_t c = 0; c < a.rows[r].size(); ++c) {
            const QcCell& x = a.rows[r][c];
            const QcCell& y = b.rows[r][c];
            // The types must agree first: std::get throws on the wrong alternative.
            ASSERT_EQ(x.index(), y.index()) << r << "," << c;
            if (const double* v = std::get_if<double>(&x)) {
                // Bit for bit, the sign of a zero included.
                EXPECT_EQ(*v, std::get<double>(y)) << r << "," << c;
                // 0.0 == -0.0 holds, so the line above cannot tell them apart, and the sample
                // contains a -0.0.
                EXPECT_EQ(std::signbit(*v), std::signbit(std::get<double>(y))) << r << "," << c;
            } else {
                EXPECT_EQ(std::get<QString>(x), std::get<QString>(y)) << r << "," << c;
            }
        }
    }
}

TEST(QcReportFile, CsvRoundTripIsExactAndWrittenAsUtf8CrLfCLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("noise.csv"));
    const QcReport report = ReportSample();
    QString error;
    ASSERT_TRUE(zr::proc::SaveReport(path, report, zr::proc::QcReportFormat::Csv, &error)) << error.toStdString();
    QcReport back;
    ASSERT_TRUE(zr::proc::ReadReportCsv(path, back, &error)) << error.toStdString();
    ReportExpectEqual(report, back);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("# Magnetometer noise, flight 12\r\n# "));
    EXPECT_TRUE(bytes.contains(QStringLiteral("测线").toUtf8()));
    // A column name with a comma is quoted, and so is one that begins with '#', the mark that
    // leads the title and note lines.
    EXPECT_TRUE(bytes.contains("Line,Samples,\"Noise, nT\",\"#flag\",Remark\r\n"));
    EXPECT_TRUE(bytes.contains("L1001,12000,0.1,1,quiet\r\n"));
    // The quotes around 1002 mark it as text, the null number leaves nothing between its commas,
    // and the inner quotes are doubled. The line break inside the remark stays as it is.
    EXPECT_TRUE(bytes.contains("\"1002\",0,,-0,\"turn, \"\"bumpy\"\"\r\nsecond line\"\r\n"));
    EXPECT_TRUE(bytes.contains("123456789.12345679"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
}

TEST(QcReportFile, TextReportAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("noise.txt"));
    QString error;
    ASSERT_TRUE(zr::proc::SaveReport(path, ReportSample(), zr::proc::QcReportFormat::Text, &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Closed so that the next save can replace the file on platforms that lock open files, and
    // because a QFile that is already open cannot be opened again below.
    file.close();
    EXPECT_TRUE(text.startsWith("Magnetometer noise, flight 12\r\n"));
    EXPECT_TRUE(text.contains("123456789.12345679"));
    EXPECT_TRUE(text.contains("0.3333333333333333"));
    EXPECT_TRUE(text.contains(" * ")); // the null number
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
    // The numbers' column is right-aligned: "12000" and "0" end together.
    const QList<QByteArray> lines = text.split('\n');
    qsizetype l1001 = -1, l1002 = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("L1001"))
            l1001 = i;
        if (lines[i].startsWith("1002"))
            l1002 = i;
    }
    // -1 means the row was not found; stop here rather than index with it.
    ASSERT_GE(l1001, 0);
    ASSERT_GE(l1002, 0);
    // Both sides are the position just past the last digit: 5 characters for 12000, and 2 for the
    // blank and the zero of " 0 ". If 12000 starts at 10, the blank before the zero must be at 13,
    // and both sides give 15.
    EXPECT_EQ(lines[l1001].indexOf("12000") + 5, lines[l1002].indexOf(" 0 ") + 2);

    // A write that fails before the rename leaves the previous report whole.
    zr::SetAtomicWriteBeforeRenameHook([](const QString&) { return false; });
    QcReport other;
    other.columns = {QStringLiteral("x")};
    EXPECT_FALSE(zr::proc::SaveReport(path, other, zr::proc::QcReportFormat::Text, &error));
    // Cleared straight after the save, since the hook would otherwise outlast this test and fail
    // later saves. The EXPECT above does not return, so this line is reached even when that check
    // fails.
    zr::SetAtomicWriteBeforeRenameHook(nullptr);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    // One file means that the failed save left no temporary file behind; hidden files are counted
    // in case it had such a name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_FALSE(zr::proc::SaveReport(dir.filePath(QStringLiteral("no/such/folder/r.csv")), other,
                                      zr::proc::QcReportFormat::Csv, &error));
}

TEST(QcReportFile, CsvAsOtherProgramsWriteIt)
{
    // A byte-order mark, LF line ends, blanks and tabs around fields, a blank
    // line, a quoted field over two lines and no title.
    const QByteArray text = "\xEF\xBB\xBF"
                            "Line ,\tMean, Remark\n"
                            "\n"
                            "A1,  1.5 ,ok\n"
                            "\"A 2\",\t-3e2\t,\"two\nlines\"\n"
                            "A3,,\n";
    QcReport r;
    QString error;
    ASSERT_TRUE(zr::proc::ParseReportCsv(text, r, &error)) << error.toStdString();
    EXPECT_TRUE(r.title.isEmpty());
    EXPECT_EQ(r.columns, (QStringList{QStringLiteral("Line"), QStringLiteral("Mean"), QStringLiteral("Remark")}));
    // The blank line after the header gives no row.
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(std::get<QString>(r.rows[0][0]), QStringLiteral("A1"));
    EXPECT_EQ(std::get<double>(r.rows[0][1]), 1.5);
    EXPECT_EQ(std::get<double>(r.rows[1][1]), -300.0);
    // The line feed inside the quotes is kept and not turned into CR LF.
    EXPECT_EQ(std::get<QString>(r.rows[1][2]), QStringLiteral("two\nlines"));
    EXPECT_EQ(std::get<double>(r.rows[2][1]), kNullValue);
    // An unquoted empty field reads as a null number even in a column that holds text elsewhere:
    // the type goes by the field, not by the column.
    EXPECT_EQ(std::get<double>(r.rows[2][2]), kNullValue);
}

TEST(QcReportFile, DamagedCsvIsRefusedWithTheLine)
{
    struct Case {
        const char* name;
        QByteArray text;
        const char* says;
    };
    const Case cases[] = {
        {"short row", "a,b,c\r\n1,2,3\r\n4,5\r\n", "line 3"},
        {"long row", "# t\na,b\n1,2\n1,2,3\n", "line 4"},
        {"open quote", "a,b\n1,\"never closed\n", "line 2"},
        {"text after quote", "a,b\n\"x\"y,2\n", "line 2"},
        {"no header", "# only a title\r\n\r\n", "header"},
        {"empty", "", "header"},
    };
    for (const Case& c : cases) {
        // Filled beforehand, to show that a refused text leaves the target as it was.
        QcReport r = ReportSample();
        QString error;
        EXPECT_FALSE(zr::proc::ParseReportCsv(c.text, r, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(r.title, ReportSample().title) << c.name; // untouched
    }

    // Millions of empty fields are refused, not kept.
    const QByteArray many = QByteArray("a\n") + QByteArray(4100000, ',');
    QcReport r;
    QString error;
    EXPECT_FALSE(zr::proc::ParseReportCsv(many, r, &error));
    EXPECT_FALSE(error.isEmpty());
    // So are millions of comment or blank lines, each one record.
    QByteArray comments;
    // The loop writes 2050000 comment lines and as many blank ones.
    for (int k = 0; k < 4100000; ++k)
        comments += k % 2 == 0 ? "#\n" : "\n";
    // A valid small table ends the text, so the refusal comes from the number of records before
    // it.
    comments += "a\n1\n";
    // Emptied so that the message checked below comes from this call.
    error.clear();
    EXPECT_FALSE(zr::proc::ParseReportCsv(comments, r, &error));
    EXPECT_TRUE(error.contains(QLatin1String("more cells"))) << error.toStdString();

    // The file reader names the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1\n");
    file.close();
    EXPECT_FALSE(zr::proc::ReadReportCsv(path, r, &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(zr::proc::ReadReportCsv(dir.filePath(QStringLiteral("missing.csv")), r, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.csv")));
}

TEST(QcReportFile, StatisticsReportOfNoiseRoundTrips)
{
    const std::vector<double> line = {1, 2, 4, 8, 16, 32, 64};
    std::vector<double> out(line.size());
    zr::proc::ColumnStatistics noisy, empty;
    // A fourth difference needs two neighbours on each side, so 7 samples give 7 - 4 = 3 values,
    // the count expected in the first row.
    ASSERT_TRUE(zr::proc::FourthDifferenceNoise(line, out, &noisy));
    const QString names[] = {QStringLiteral("L10"), QStringLiteral("L20")};
    const zr::proc::ColumnStatistics stats[] = {noisy, empty};
    const QcReport report = zr::proc::StatisticsReport(QStringLiteral("Noise"), names, stats);
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_EQ(report.columns.size(), 7);
    EXPECT_EQ(std::get<double>(report.rows[0][1]), 3.0);
    // Statistics of nothing have a count of 0, while the figures after it are null and become
    // empty fields.
    EXPECT_EQ(std::get<double>(report.rows[1][1]), 0.0);
    EXPECT_EQ(std::get<double>(report.rows[1][2]), kNullValue);
    QcReport back;
    ASSERT_TRUE(zr::proc::ParseReportCsv(zr::proc::FormatReportCsv(report), back));
    ReportExpectEqual(report, back);
    EXPECT_TRUE(zr::proc::FormatReportCsv(report).contains("L20,0,,,,,\r\n"));

    // Notes without a title stay notes.
    QcReport untitled = report;
    untitled.title.clear();
    // Title and notes share the '#' mark, so the reader must be able to tell that this first one
    // is a note. The target still holds the title Noise from the parse before, which must be
    // cleared.
    untitled.notes = {QStringLiteral("window 5")};
    ASSERT_TRUE(zr::proc::ParseReportCsv(zr::proc::FormatReportCsv(untitled), back));
    ReportExpectEqual(untitled, back);

    QcReport wrong;
    wrong.columns = {QStringLiteral("a"), QStringLiteral("b")};
    // One cell for two columns is refused and no partial row is kept.
    EXPECT_FALSE(wrong.AddRow({1.0}));
    EXPECT_TRUE(wrong.rows.empty());
}

TEST(QcReportFile, WorkloadPerFlightSumsLinesAndSpansTheirTimes)
{
    // The null between the two times must not disturb the span.
    const auto span = [](double start, double end) {
        const std::vector<double> t = {start, kNullValue, end};
        return zr::proc::TimeSpanOf(t);
    };
    const zr::proc::LineWorkload lines[] = {
        {QStringLiteral("L10"), QStringLiteral("F1"), 12000.0, span(3600.0, 4800.0)},
        {QStringLiteral("L20"), QStringLiteral("F2"), 8000.0, span(90000.0, 91000.0)},
        {QStringLiteral("L30"), QStringLiteral("F1"), 12500.0, span(5400.0, 10800.0)},
        {QStringLiteral("L40"), QStringLiteral("F3"), kNullValue, {}},
    };
    const QcReport r = zr::proc::WorkloadReport(QStringLiteral("Workload"), lines);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(std::get<QString>(r.rows[0][0]), QStringLiteral("F1"));
    EXPECT_EQ(std::get<double>(r.rows[0][1]), 2.0);
    // 12000 m + 12500 m = 24.5 km: lengths go in as metres and come out as kilometres.
    EXPECT_DOUBLE_EQ(std::get<double>(r.rows[0][2]), 24.5);
    EXPECT_EQ(std::get<double>(r.rows[0][3]), 3600.0);
    EXPECT_EQ(std::get<double>(r.rows[0][4]), 10800.0);
    // From the earliest start to the latest end: (10800 - 3600) / 3600 = 2 hours. The pause from
    // 4800 to 5400 s between the two lines is included; the lines' own times add up to only 6600
    // s.
    EXPECT_DOUBLE_EQ(std::get<double>(r.rows[0][5]), 2.0);
    EXPECT_EQ(std::get<QString>(r.rows[1][0]), QStringLiteral("F2"));
    // A line without time or length counts as a line and adds nothing else.
    EXPECT_EQ(std::get<double>(r.rows[2][1]), 1.0);
    EXPECT_EQ(std::get<double>(r.rows[2][2]), 0.0);
    // The length of such a flight is 0, but its duration is null, as no time is known.
    EXPECT_EQ(std::get<double>(r.rows[2][5]), kNullValue);
}

} // namespace
