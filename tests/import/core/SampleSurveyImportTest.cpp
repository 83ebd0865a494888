// The sample survey written as comma-separated text and imported again
// gives back every value of the sample database exactly, with the columns
// the import wizard proposes for it, and the gridding dialog opened on the
// import starts on its coordinates and its field.
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ImportCoreTestSupport.h"
#include "database/gridding/CDlgGriding.h"
#include "import/ZrAsciiImportWriter.h"
#include "import/wizard/ZrImportWizardLogic.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "tools/ZrSampleSurvey.h"

using namespace zrimporttest;

TEST(SampleSurveyImportTest, CsvOfTheSampleImportsToTheSameValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString survey = dir.filePath(QStringLiteral("MagSurvey.zdb"));
    const QString csv = dir.filePath(QStringLiteral("MagSurvey.csv"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(survey, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteSampleSurveyCsv(survey, csv, error)) << error.toStdString();

    ZrDataBase sample;
    ASSERT_TRUE(sample.ReadFile(survey));

    // The wizard's proposal from the header and the first data row: date
    // and time columns are recognised by their texts. The line column and
    // the ten elements of the array "Sensor" are then set by hand.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = {QString::fromUtf8(file.readLine()).trimmed(), QString::fromUtf8(file.readLine()).trimmed()};
    file.close();
    SeparatorOptions options;
    options.m_nComma = 1;
    const QStringList names = zr::importwiz::SplitBySeparators(rows[0], options);
    ColumnParamList columns = zr::importwiz::BuildSeparatorColumns(rows, names, -1, 1, options);
    ASSERT_EQ(int(columns.size()), 1 + sample.GetChannelCount());
    columns[0].m_nColumnType = Lines;
    int first = -1;
    for (size_t c = 1; c < columns.size(); ++c) {
        if (!columns[c].m_strName.startsWith(QStringLiteral("Sensor")))
            continue;
        if (first < 0) {
            first = int(c);
            columns[c].m_strName = QStringLiteral("Sensor");
        } else {
            columns[c].m_strName.clear();
        }
        columns[c].m_nColumnType = Array;
        columns[c].m_nArrayIndex = first;
    }

    ZrDataBase imported;
    imported.SetDbPath(dir.filePath(QStringLiteral("imported.zdb")));
    ASSERT_TRUE(imported.SaveFile());
    unsigned defined = 0;
    ZrAsciiImportWriter writer(imported, defined);
    AsciiImportSource source;
    source.path = csv;
    source.dataStartRow = 1;  // after the header row
    source.options = options;
    const AsciiImportResult result = writer.Write(source, columns, kModeAppend);
    ASSERT_EQ(result.outcome, AsciiImportResult::Written) << result.message.toStdString();

    ASSERT_EQ(imported.GetLineCount(), sample.GetLineCount());
    for (int l = 0; l < sample.GetLineCount(); ++l) {
        ZrLine* line = sample.GetLine(l);
        const int other = FindLine(imported, line->GetLineStyle(), line->GetLineNo());
        ASSERT_GE(other, 0) << line->GetLineNo().toStdString();
        for (int c = 0; c < sample.GetChannelCount(); ++c) {
            const QString name = sample.GetChannelName(c);
            const std::vector<double> want = Values(sample, l, name);
            const std::vector<double> got = Values(imported, other, name);
            ASSERT_EQ(got.size(), want.size()) << name.toStdString();
            for (size_t p = 0; p < want.size(); ++p)
                ASSERT_EQ(got[p], want[p]) << name.toStdString() << " point " << p;
        }
    }

    // The import's X and Y are the current pair; gridding proposes them and
    // the field, not a coordinate, the elevation or the time.
    EXPECT_EQ(imported.GetXIndex(), imported.GetChannelIndex(QStringLiteral("X")));
    EXPECT_EQ(imported.GetYIndex(), imported.GetChannelIndex(QStringLiteral("Y")));
    CDlgGriding grid(&imported, dir.path());
    EXPECT_EQ(grid.XCombo()->currentText(), QStringLiteral("X"));
    EXPECT_EQ(grid.YCombo()->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(grid.ValueCombo()->currentText(), QStringLiteral("Mag"));
}

TEST(SampleSurveyImportTest, CsvWritesDatesTimesOfDayAndFixedDecimals)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString survey = dir.filePath(QStringLiteral("MagSurvey.zdb"));
    const QString csv = dir.filePath(QStringLiteral("MagSurvey.csv"));
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(survey, error)) << error.toStdString();
    ASSERT_TRUE(zr::WriteSampleSurveyCsv(survey, csv, error)) << error.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(rows.size(), 1);
    const QStringList header = rows[0].split(QLatin1Char(','));
    const qsizetype date = header.indexOf(QStringLiteral("Date"));
    const qsizetype time = header.indexOf(QStringLiteral("Time"));
    ASSERT_GE(date, 0);
    ASSERT_GE(time, 0);

    static const QRegularExpression dayText(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    static const QRegularExpression timeText(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"));
    static const QRegularExpression fixedText(QStringLiteral("^-?\\d+\\.\\d{2}$"));
    QStringList days;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList f = rows[r].split(QLatin1Char(','));
        ASSERT_EQ(f.size(), header.size()) << "row " << r;
        ASSERT_TRUE(dayText.match(f[date]).hasMatch()) << f[date].toStdString();
        ASSERT_TRUE(timeText.match(f[time]).hasMatch()) << f[time].toStdString();
        if (days.isEmpty() || days.back() != f[date])
            days << f[date];
        for (qsizetype c = 1; c < f.size(); ++c) {
            if (c != date && c != time)
                ASSERT_TRUE(fixedText.match(f[c]).hasMatch()) << header[c].toStdString() << " " << f[c].toStdString();
        }
    }
    // A survey of a few field days, one after the other; no reading runs
    // past midnight into a time of "26:20:00".
    EXPECT_EQ(days, (QStringList{"2024/12/10", "2024/12/11", "2024/12/12", "2024/12/13"}));
    EXPECT_TRUE(rows[1].contains(QStringLiteral(",500000.00,"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral(",2024/12/10,08:00:00,"))) << rows[1].toStdString();

    // The database knows when it was made.
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(survey));
    EXPECT_FALSE(db.GetCreateDateTime().isEmpty());
}
