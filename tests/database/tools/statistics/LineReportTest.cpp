// Line/Data Column Report and Point Distance Calculation: the report's worked
// example line by line, the column section and its ALL row, the dialog's
// checks and the opened file; track lengths with nulls, the projection
// question and projected coordinates with nulls left out.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/statistics/CDlgReortLine.h"
#include "database/tools/statistics/CDlgTotalDistance.h"
#include "database/tools/statistics/ZrStatisticsSeams.h"
#include "libs/geodesy/ZrTransform.h"
#include "tests/database/tools/statistics/StatisticsTestSupport.h"

namespace {

using stattest::N;

// Writes the report through DatabaseProcessor and reads the file back, split at each newline, so
// an index in the returned list is a zero-based line of the file.
QStringList ReportLines(ZrDataBase& db, const QString& path, const QString& column)
{
    DatabaseProcessor p(&db);
    EXPECT_EQ(p.WriteColumnLineReport(path, column), 1);
    QFile f(path);
    // An unreadable file gives an empty list, so callers either assert the size before using
    // lines[i] or use value(i), which yields an empty string past the end.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// Pads each cell with spaces to 20 characters, so "Total" is followed by 15 of them; a longer cell
// is kept whole, not cut. The optional last text is appended without padding.
QString Row(const QStringList& cells, const QString& last = QString())
{
    QString s;
    for (const QString& c : cells)
        s += c.leftJustified(20);
    return s + last;
}

// Restores the report opener and the projection chooser after a test.
struct StatSeamsReset {
    // Runs also when a failed ASSERT leaves the test early. The installed lambdas hold references
    // to locals of the test, so they must not stay installed after it.
    ~StatSeamsReset()
    {
        zrstat::SetReportOpener({});
        zrstat::SetProjectedSystemChooser({});
    }
};

} // namespace

TEST(LineReportTest, WorkedExampleLineByLine)
{
    zrtooltest::ScriptedUi ui;
    // Line 0: (0,0), (3,4), (6,8); line 1 has no points.
    stattest::StatDb s({"X", "Y", "Mag"}, {{{0, 3, 6}, {0, 4, 8}, {1, N, 5}}, {{}, {}, {}}});
    ASSERT_TRUE(s.Ok());
    const QStringList lines = ReportLines(s.Db(), s.File(QStringLiteral("r.txt")), QStringLiteral("Mag"));
    // Guards the direct lines[i] accesses below, which must not run past the end of a short or
    // empty list.
    ASSERT_GE(lines.size(), 22);
    EXPECT_EQ(lines[0], QStringLiteral("Column/Line Statistical Report"));
    EXPECT_EQ(lines[2], QStringLiteral("Database Name: %1").arg(s.Db().GetDbName()));
    // The date and time come from the moment of the run, so only their shape is matched.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data Record: \\d{4}/\\d\\d/\\d\\d$")).match(lines[3]).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Time Record: \\d\\d:\\d\\d:\\d\\d$")).match(lines[4]).hasMatch());
    // The names are taken from the database, so the expected rows do not depend on how a line's
    // full name is formed.
    const QString l0 = s.Db().GetLine(0)->GetLineFullName();
    const QString l1 = s.Db().GetLine(1)->GetLineFullName();
    const QStringList expected = {
        Row({"Line Number", "X-Minimum", "X-Maximum", "Y-Minimum", "Y-Maximum", "# Number of Points",
             "Total Distance"}),
        QString(),
        Row({l0, "0.000000", "6.000000", "0.000000", "8.000000", "3", "10.000000"}),
        Row({l1}),
        Row({"Total", "0.000000", "6.000000", "0.000000", "8.000000", "3", "10.000000"}),
        QString(),
        QString(),
        QStringLiteral("Column Mag"),
        QString(),
        Row({"Line Number", "Minimum", "Maximum", "Mean", "Standard Deviation", "# Number of Points", "# Null"}),
        QString(),
        Row({l0, "1.000000", "5.000000", "3.000000", "2.000000", "3", "1"}),
        Row({l1}),
        // The deviation of the one per-line deviation.
        Row({"ALL", "1.000000", "5.000000", "3.000000", "0.000000", "3", "1"}),
        QString(),
        QString(),
        QString(),
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines.value(6 + i).toStdString(), expected[i].toStdString()) << "line " << 6 + i;
}

// The third line is not selected: it gets no row, and its 7s stay out of the ALL row. The column
// is asked for as "mag" and still finds Mag, while the heading repeats the name as it was given.
TEST(LineReportTest, ColumnSectionAndRowsWithoutCoordinates)
{
    zrtooltest::ScriptedUi ui;
    // No X or Y column: "*" extremes and the null value as the distance.
    // Two lines of Mag: the ALL row's deviation is that of the per-line ones.
    stattest::StatDb s({"Mag", "Other"}, {{{1, 3}, {0, 0}}, {{10, 10}, {0, 0}}, {{7, 7}, {0, 0}}},
                       {true, true, false});
    ASSERT_TRUE(s.Ok());
    const QStringList lines = ReportLines(s.Db(), s.File(QStringLiteral("r.txt")), QStringLiteral("mag"));
    const QString l0 = s.Db().GetLine(0)->GetLineFullName();
    const QString l1 = s.Db().GetLine(1)->GetLineFullName();
    // Every row is padded to the last cell: the null value takes 17 characters, so three spaces
    // fill it up to 20.
    EXPECT_EQ(lines.value(8), Row({l0, "*", "*", "*", "*", "2"}) + QStringLiteral("4294967295.000000   "));
    // The null distances of the lines are not summed: the total stays 0 while the points add up to
    // 2 + 2 = 4.
    EXPECT_EQ(lines.value(10), Row({"Total", "*", "*", "*", "*", "4", "0.000000"}));
    EXPECT_EQ(lines.value(13), QStringLiteral("Column mag"));
    EXPECT_EQ(lines.value(17), Row({l0, "1.000000", "3.000000", "2.000000", "1.000000", "2", "0"}));
    EXPECT_EQ(lines.value(18), Row({l1, "10.000000", "10.000000", "10.000000", "0.000000", "2", "0"}));
    // Deviations 1 and 0: their deviation is 0.5.
    EXPECT_EQ(lines.value(19), Row({"ALL", "1.000000", "10.000000", "6.000000", "0.500000", "4", "0"}));

    // "X" as the column: the first section only.
    stattest::StatDb xy({"X", "Y"}, {{{0, 1}, {0, 0}}});
    const QStringList only = ReportLines(xy.Db(), xy.File(QStringLiteral("x.txt")), QStringLiteral("X"));
    EXPECT_FALSE(only.join(QLatin1Char('\n')).contains(QStringLiteral("Column X")));
    EXPECT_EQ(only.value(9), Row({"Total", "0.000000", "1.000000", "0.000000", "0.000000", "2", "1.000000"}));
}

// Only part of the head is translated: the words Data and Time stay English before the Chinese
// word.
TEST(LineReportTest, ChineseHead)
{
    zrtooltest::ScriptedUi ui;
    zr::SetLanguage(0);
    stattest::StatDb s({"X", "Y"}, {{{0, 1}, {0, 0}}});
    const QStringList lines = ReportLines(s.Db(), s.File(QStringLiteral("c.txt")), QStringLiteral("X"));
    // Set back before the first check, since the language is not tied to this test and the other
    // tests here expect English. The report text has already been read, so the switch does not
    // affect it.
    zr::SetLanguage(1);
    EXPECT_EQ(lines.value(0), QString::fromUtf8("列/测线 统计报告"));
    EXPECT_TRUE(lines.value(3).startsWith(QString::fromUtf8("Data 记录: ")));
    EXPECT_TRUE(lines.value(4).startsWith(QString::fromUtf8("Time 记录: ")));
}

// Follows OnOK through each of its exits: false leaves the dialog open, true means it has closed,
// whether or not a file was written.
TEST(LineReportTest, DialogChecksWritesAndOpens)
{
    zrtooltest::ScriptedUi ui;
    StatSeamsReset reset;
    stattest::StatDb s({"X", "Y", "Mag"}, {{{0, 3}, {0, 4}, {1, 2}}});
    QStringList opened;
    // Takes the place of opening the file in a viewer and records each path it is handed.
    zrstat::SetReportOpener([&](const QString& p) {
        opened << p;
        return true;
    });
    CDlgReortLine dlg(&s.Db());
    EXPECT_EQ(dlg.FileEdit()->text(), QStringLiteral("Statistical Report.txt"));
    // A name of spaces alone counts as missing. At this point a column is still chosen, so the
    // first refusal can only come from the name.
    dlg.FileEdit()->setText(QStringLiteral("  "));
    EXPECT_FALSE(dlg.OnOK());
    dlg.FileEdit()->setText(QStringLiteral("report.txt"));
    dlg.ColumnCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(ui.Messages(), (QStringList{"Please output the save file name!", "Please specify a column of data!"}));
    dlg.ColumnCombo()->setCurrentIndex(2);
    // A cancelled file question leaves the dialog open.
    zr::ZrUiScript::PushFileAnswer(QStringList());
    EXPECT_FALSE(dlg.OnOK());
    // The answer has no suffix; the report is written, and handed to the opener, with ".txt"
    // added.
    const QString path = s.File(QStringLiteral("out"));
    zr::ZrUiScript::PushFileAnswer(path);
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(opened, QStringList{path + QStringLiteral(".txt")});
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".txt")));

    // A file that cannot be written: told, closed, nothing opened.
    CDlgReortLine bad(&s.Db());
    // This dialog's inputs are left as they open, and they pass both checks, so the failure comes
    // from the missing folders in the path.
    zr::ZrUiScript::PushFileAnswer(s.File(QStringLiteral("no/such/folder/r.txt")));
    EXPECT_TRUE(bad.OnOK());
    EXPECT_EQ(ui.Messages().last(), QStringLiteral("Unable to generate file!"));
    // Still the one path from the successful run.
    EXPECT_EQ(opened.size(), 1);
}

// The second line is not selected; counted, its single step of 100 would make the total 110. The
// column named "N" is unrelated to the constant N, which is the null value.
TEST(PointDistanceTest, NullsBreakTheTrack)
{
    zrtooltest::ScriptedUi ui;
    // Steps touching the null point do not count: 5 + 5 of 4 steps.
    stattest::StatDb s({"E", "N"}, {{{0, 3, N, 3, 6}, {0, 4, 9, 4, 8}}, {{0, 0}, {0, 100}}}, {true, false});
    DatabaseProcessor p(&s.Db());
    int projected = 1;
    // The lower-case "e" finds column E.
    EXPECT_DOUBLE_EQ(p.TotalDistance(QStringLiteral("e"), QStringLiteral("N"), projected), 10.0);
    EXPECT_EQ(projected, 1);
    // A column that is not found gives the length 0, not the null value.
    EXPECT_DOUBLE_EQ(p.TotalDistance(QStringLiteral("E"), QStringLiteral("Missing"), projected), 0.0);

    CDlgTotalDistance dlg(&s.Db());
    EXPECT_EQ(dlg.TotalLabel()->text(), QStringLiteral("Unknown"));
    dlg.XCombo()->setCurrentIndex(0);
    // Both combos now point at the first column, which is refused before anything is computed.
    dlg.YCombo()->setCurrentIndex(0);
    EXPECT_FALSE(dlg.OnCompute());
    EXPECT_EQ(ui.Messages().last(), QStringLiteral("X coordinate and Y coordinate cannot be the same column!"));
    dlg.YCombo()->setCurrentIndex(1);
    EXPECT_TRUE(dlg.OnCompute());
    EXPECT_EQ(dlg.TotalLabel()->text(), QStringLiteral("10.000000"));
    EXPECT_EQ(dlg.UnitLabel()->text(), QStringLiteral("m"));
}

TEST(PointDistanceTest, GeographicCoordinatesProjectedWithoutTheirNulls)
{
    zrtooltest::ScriptedUi ui;
    StatSeamsReset reset;
    const std::vector<double> lon = {120.0, 120.01, N, 120.02, 120.03};
    const std::vector<double> lat = {30.0, 30.01, 30.02, 30.02, 30.03};
    stattest::StatDb s({"Lon", "Lat"}, {{lon, lat}});
    ASSERT_TRUE(s.Ok());
    // The projection question depends on these indices: it is put only when the columns measured
    // are the database's own X and Y.
    s.Db().SetXIndex(0);
    s.Db().SetYIndex(1);
    s.Db().SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    const QString utm = QStringLiteral("+proj=utm +zone=51 +datum=WGS84 +units=m +no_defs");
    int asked = 0;
    // Replaces the dialog that picks a projected system: it fills in the name and the proj4 text,
    // accepts, and counts how often it was called.
    zrstat::SetProjectedSystemChooser([&](QString& name, QString& proj4) {
        ++asked;
        name = QStringLiteral("WGS 84 / UTM zone 51N");
        proj4 = utm;
        return true;
    });
    // What the two counted steps measure after the same projection.
    ZrTransform t;
    ASSERT_TRUE(t.SetProjSingle(utm, 1));
    // Copies, because ExecTransform overwrites the arrays it is given.
    std::vector<double> x = lon, y = lat;
    t.ExecTransform(x.data(), y.data(), nullptr, 5);
    // Point 2 has a null longitude, so the steps 1-2 and 2-3 are left out, and only 0-1 and 3-4
    // are measured.
    const double expected = std::hypot(x[1] - x[0], y[1] - y[0]) + std::hypot(x[4] - x[3], y[4] - y[3]);

    CDlgTotalDistance dlg(&s.Db());
    EXPECT_EQ(dlg.XCombo()->currentIndex(), 0);
    EXPECT_EQ(dlg.YCombo()->currentIndex(), 1);
    // The answer has to be queued before OnCompute, which asks its question while it runs.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(dlg.OnCompute());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ui.Messages().last(), QStringLiteral("The coordinates in the current database are listed as latitude "
                                                   "and longitude. Whether to set the projection?"));
    // The label shows six decimals, so the tolerance only has to cover the rounding of its text.
    EXPECT_NEAR(dlg.TotalLabel()->text().toDouble(), expected, 1e-5);
    // Makes sure the comparison value is in metres: each step is over a kilometre long, while in
    // degrees the sum would be about 0.028.
    EXPECT_GT(expected, 2000.0);
    EXPECT_EQ(dlg.UnitLabel()->text(), QStringLiteral("m"));

    // No: the sums stay in degrees.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ASSERT_TRUE(dlg.OnCompute());
    // Refusing the projection must not bring up the chooser, so the count stays at one.
    EXPECT_EQ(asked, 1);
    EXPECT_NEAR(dlg.TotalLabel()->text().toDouble(), 2 * std::hypot(0.01, 0.01), 1e-6);
    EXPECT_EQ(dlg.UnitLabel()->text(), QStringLiteral("Degree"));
    // Columns that are not the database's coordinates are never asked about.
    DatabaseProcessor p(&s.Db());
    int projected = 1;
    // The same two columns with X and Y swapped no longer match the database's coordinates, so no
    // answer is queued and the flag keeps its value.
    p.TotalDistance(QStringLiteral("Lat"), QStringLiteral("Lon"), projected);
    EXPECT_EQ(projected, 1);
}
