// The sample survey written as comma-separated text and imported again
// gives back every value of the sample database exactly, and the gridding
// dialog opened on the import starts on its coordinates and its field.
#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ImportCoreTestSupport.h"
#include "database/gridding/CDlgGriding.h"
#include "import/ZrAsciiImportWriter.h"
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

    // The columns as the wizard sets them: the line column, five data
    // columns and the ten elements of the array "Sensor".
    ColumnParamList columns;
    columns.push_back(Col("Line", Lines));
    for (const char* name : {"X", "Y", "Z", "Time", "Mag"})
        columns.push_back(Col(name));
    const int first = int(columns.size());
    for (int s = 0; s < 10; ++s)
        columns.push_back(Col(s == 0 ? "Sensor" : "", Array, "", 0, "", first));

    ZrDataBase imported;
    imported.SetDbPath(dir.filePath(QStringLiteral("imported.zdb")));
    ASSERT_TRUE(imported.SaveFile());
    unsigned defined = 0;
    ZrAsciiImportWriter writer(imported, defined);
    AsciiImportSource source;
    source.path = csv;
    source.dataStartRow = 1;  // after the header row
    source.options.m_nComma = 1;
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
