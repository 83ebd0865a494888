// Merging year/month/day or hour/minute/second columns into one column.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>

#include <cmath>

#include "database/datetime/CDlgDateTimeTools.h"
#include "database/datetime/ZrDateTimeTools.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/datetime/DateTimeTestSupport.h"

using namespace dttest;

namespace {

// Expected dates come from SetYYMMDD instead of written-out numbers, so the tests do not depend on
// how days are counted. A refused date is reported but does not end the test.
double Date(int y, int m, int d)
{
    double v = N;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
    return v;
}

struct MergeCase {
    const char* what;
    zrdt::MergeMode mode;
    // Year, month and day, or hour, minute and second, depending on mode.
    double a, b, c;
    // Whether MergeValue must accept the parts. Rows with false also expect a null result.
    bool ok;
    double expected; // for dates: filled from (ey, em, ed) when ey > 0
    int ey, em, ed;
};

TEST(DateTimeMergeValue, TableOfDatesAndTimes)
{
    // Infinity and NaN differ from the null marker, so a check for null alone would let them
    // through to the conversions.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first row is (1 + 59 * 60) / 3600 + 23 = 23.98361. In the second, 59.9 minutes become 59
    // while 1.5 seconds stay, giving (1.5 + 3540) / 3600 + 23 = 23.98375. The rows beyond int
    // matter because converting such a double to int is undefined in C++, so the size must be
    // checked before truncating.
    const MergeCase cases[] = {
        {"whole time", zrdt::MergeMode::Time, 23, 59, 1, true, (1 + 59 * 60.0) / 3600 + 23, 0, 0, 0},
        {"minute truncated, second keeps its fraction", zrdt::MergeMode::Time, 23, 59.9, 1.5, true, 23.98375, 0, 0, 0},
        {"hour truncated toward zero", zrdt::MergeMode::Time, 7.99, 0, 0, true, 7.0, 0, 0, 0},
        {"null hour", zrdt::MergeMode::Time, N, 1, 1, false, N, 0, 0, 0},
        {"null second", zrdt::MergeMode::Time, 1, 1, N, false, N, 0, 0, 0},
        {"infinite minute", zrdt::MergeMode::Time, 1, inf, 1, false, N, 0, 0, 0},
        {"NaN second", zrdt::MergeMode::Time, 1, 1, nan, false, N, 0, 0, 0},
        {"hour beyond int", zrdt::MergeMode::Time, 1e300, 1, 1, false, N, 0, 0, 0},
        {"plain date", zrdt::MergeMode::Date, 2024, 2, 29, true, 0, 2024, 2, 29},
        {"parts truncated", zrdt::MergeMode::Date, 2024.9, 3.7, 15.2, true, 0, 2024, 3, 15},
        {"no such day", zrdt::MergeMode::Date, 2023, 2, 29, false, N, 0, 0, 0},
        {"month 13", zrdt::MergeMode::Date, 2023, 13, 1, false, N, 0, 0, 0},
        {"null month", zrdt::MergeMode::Date, 2023, N, 1, false, N, 0, 0, 0},
        {"NaN year", zrdt::MergeMode::Date, nan, 1, 1, false, N, 0, 0, 0},
        {"year beyond int", zrdt::MergeMode::Date, -1e12, 1, 1, false, N, 0, 0, 0},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at 0, not null, so the refused rows show that MergeValue itself writes null to
        // its output on failure.
        double v = 0;
        EXPECT_EQ(zrdt::MergeValue(c.mode, c.a, c.b, c.c, v), c.ok);
        // A positive ey marks the row as a valid date, and its 0 in expected is then ignored.
        const double expected = c.ey > 0 ? Date(c.ey, c.em, c.ed) : c.expected;
        EXPECT_NEAR(v, expected, 1e-9);
    }
    double v = 0;
    ASSERT_TRUE(zrdt::MergeValue(zrdt::MergeMode::Time, 23, 59, 1, v));
    EXPECT_NEAR(v, 23.98361111, 1e-8);
}

class DateTimeMergeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Columns C0..C8; C7 year/hour, C3 month/minute, C5 day/second.
        QStringList names;
        for (int c = 0; c < 9; ++c)
            names << QStringLiteral("C%1").arg(c);
        // Each cell first gets column * 100 + point, so a value tells where it came from: 602 is
        // column 6, point 2. Columns 7, 3 and 5 are then replaced by the given parts. The three
        // vectors must have the same length, because the point count is taken from years.
        auto line = [](std::vector<double> years, std::vector<double> months, std::vector<double> days) {
            const size_t n = years.size();
            LineData d(9, std::vector<double>(n, 0.0));
            for (int c = 0; c < 9; ++c)
                for (size_t p = 0; p < n; ++p)
                    d[c][p] = c * 100 + p;
            d[7] = years;
            d[3] = months;
            d[5] = days;
            return d;
        };
        Build(m_dir.File(QStringLiteral("m.zdb")), names,
              {line({2020, 2021, 2022}, {1, N, 12}, {5, 6, 31}), line({2019, 2019}, {7, 7}, {1, 2}),
               line({2000}, {1}, {1})},
              {true, false, true});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_db
        // without checking it.
        ASSERT_TRUE(m_db.ReadFile(m_dir.File(QStringLiteral("m.zdb"))));
    }
    zrtest::ScratchDir m_dir;
    ZrDataBase m_db;
};

TEST_F(DateTimeMergeRun, DatesOnSelectedLinesSkippingMissingPartsThenSourcesDeleted)
{
    zrdt::MergeRequest rq;
    rq.first = 7;
    rq.second = 3;
    rq.third = 5;
    // The blanks must be trimmed: the new column is expected as "Date".
    rq.target = QStringLiteral("  Date ");
    int merged = -1;
    ASSERT_EQ(zrdt::RunMerge(m_db, rq, {}, &merged), zrdt::RunResult::Done);
    // Exactly the columns that had indices 7, 3 and 5 are gone.
    EXPECT_EQ(Names(m_db), QStringList({"C0", "C1", "C2", "C4", "C6", "C8", "Date"}));
    // The new column is appended at index 9, and removing three sources before it moves it to 6.
    // The index reported must be the one after the deletion. C6 moves likewise from 6 to 4, which
    // is where it is read at the end.
    ASSERT_EQ(merged, 6);
    const std::vector<double> first = Column(m_db, 0, merged);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], Date(2020, 1, 5));
    EXPECT_EQ(first[1], N); // month missing
    EXPECT_EQ(first[2], Date(2022, 12, 31));
    EXPECT_EQ(Column(m_db, 1, merged), std::vector<double>({N, N})); // line not selected
    EXPECT_EQ(Column(m_db, 2, merged), std::vector<double>({Date(2000, 1, 1)}));
    ChannelHead head;
    ASSERT_TRUE(m_db.GetChannelHead(merged, head));
    // The mode also decides the display format of the new column; the time test below expects the
    // other constant.
    EXPECT_EQ(head.format, zrdt::kDateFormatPosition);
    // Untouched columns keep their values.
    EXPECT_EQ(Column(m_db, 0, 4), std::vector<double>({600, 601, 602}));
}

TEST_F(DateTimeMergeRun, TimeKeepingSourcesAndSharedSourceDeletedOnce)
{
    zrdt::MergeRequest rq;
    rq.mode = zrdt::MergeMode::Time;
    rq.first = 7;
    rq.second = 3;
    rq.third = 5;
    rq.target = QStringLiteral("T");
    rq.keepSources = true;
    int merged = -1;
    ASSERT_EQ(zrdt::RunMerge(m_db, rq, {}, &merged), zrdt::RunResult::Done);
    EXPECT_EQ(m_db.GetChannelCount(), 10);
    EXPECT_EQ(merged, 9);
    // The year column serves as hours here: (5 + 1 * 60) / 3600 + 2020. An hour above 23 is not
    // refused.
    EXPECT_NEAR(Column(m_db, 0, 9)[0], (5 + 60.0) / 3600 + 2020, 1e-9);
    ChannelHead head;
    ASSERT_TRUE(m_db.GetChannelHead(merged, head));
    EXPECT_EQ(head.format, zrdt::kTimeFormatPosition);

    // Two lists naming the same column: that column is deleted once.
    rq.first = 2;
    // Deleting index 2 twice would also remove C3, which moves into its place. The names below
    // show that only C2 and C4 went, while T from the first run stays.
    rq.second = 2;
    rq.third = 4;
    rq.keepSources = false;
    rq.target = QStringLiteral("T2");
    ASSERT_EQ(zrdt::RunMerge(m_db, rq, {}, &merged), zrdt::RunResult::Done);
    EXPECT_EQ(Names(m_db), QStringList({"C0", "C1", "C3", "C5", "C6", "C7", "C8", "T", "T2"}));
}

TEST_F(DateTimeMergeRun, PointsWithAMissingPartKeepTheTargetsValue)
{
    // A target naming an existing column writes into it; where a part is
    // missing the old value stays.
    zrdt::MergeRequest rq;
    rq.first = 7;
    rq.second = 3;
    rq.third = 5;
    rq.target = QStringLiteral("C1");
    rq.keepSources = true;
    int merged = -1;
    ASSERT_EQ(zrdt::RunMerge(m_db, rq, {}, &merged), zrdt::RunResult::Done);
    // An existing name is reused, so no column is added and the index stays 1.
    ASSERT_EQ(merged, 1);
    // Point 1 has no month and keeps 101, the value SetUp gave it. In a newly created column the
    // same point would be null.
    EXPECT_EQ(Column(m_db, 0, 1), std::vector<double>({Date(2020, 1, 5), 101, Date(2022, 12, 31)}));
    EXPECT_EQ(Column(m_db, 1, 1), std::vector<double>({100, 101}));
}

TEST_F(DateTimeMergeRun, CancelReturnsTheDatabaseToItsStateBeforeTheTool)
{
    // An earlier unsaved edit survives the cancel.
    m_db.GetLine(0)->GetChannel(0)->SetValue(0, 42.0);
    const QStringList before = Names(m_db);
    zrdt::Progress progress;
    int steps = 0;
    progress.step = [&](long long done, long long total) {
        EXPECT_LE(done, total);
        // The first report passes and the second cancels, so the run is stopped after it has
        // begun.
        return ++steps < 2;
    };
    zrdt::MergeRequest rq;
    rq.first = 7;
    rq.second = 3;
    rq.third = 5;
    rq.target = QStringLiteral("Date");
    EXPECT_EQ(zrdt::RunMerge(m_db, rq, progress), zrdt::RunResult::Cancelled);
    EXPECT_EQ(Names(m_db), before);
    // The edit was never saved, so getting 42 back shows that the cancel does not simply reload
    // the file.
    EXPECT_EQ(Column(m_db, 0, 0)[0], 42.0);
    EXPECT_EQ(Column(m_db, 0, 7), std::vector<double>({2020, 2021, 2022}));
}

TEST_F(DateTimeMergeRun, BadIndicesChangeNothing)
{
    // One below the first index, one past the last (0 to 8), and one far outside.
    for (int bad : {-1, 9, 1 << 30}) {
        zrdt::MergeRequest rq;
        rq.first = 7;
        rq.second = bad;
        rq.third = 5;
        rq.target = QStringLiteral("Date");
        EXPECT_EQ(zrdt::RunMerge(m_db, rq, {}), zrdt::RunResult::Failed);
        EXPECT_EQ(m_db.GetChannelCount(), 9);
    }
}

TEST_F(DateTimeMergeRun, DialogRefusesASourceNameAsTargetAndRemembersItsInputs)
{
    ScriptedUi ui;
    {
        // The block ends this dialog's life before the second one opens on the same database.
        CDlgDateTimeMerge dlg(&m_db);
        // No remembered inputs: nothing selected, OK refused by the checks.
        EXPECT_EQ(dlg.FirstCombo()->currentIndex(), -1);
        EXPECT_TRUE(dlg.TargetCombo()->currentText().isEmpty());
        EXPECT_FALSE(dlg.RetainCheck()->isChecked());
        EXPECT_FALSE(dlg.OnOK());
        EXPECT_EQ(m_db.GetChannelCount(), 9);

        // Switching to the time mode must also relabel the source lists.
        dlg.ModeCombo()->setCurrentIndex(1);
        EXPECT_EQ(dlg.FirstLabel()->text(), QStringLiteral("Hour"));
        dlg.FirstCombo()->setCurrentIndex(7);
        dlg.SecondCombo()->setCurrentIndex(3);
        dlg.ThirdCombo()->setCurrentIndex(5);
        // This must be recognised as the second source, C3, despite the blanks and the lower case.
        // Otherwise the result would be aimed at a column that the merge reads from.
        dlg.TargetCombo()->setCurrentText(QStringLiteral(" c3 "));
        // Clears what the refused OK above may have recorded, so that exactly one message is
        // counted.
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg.OnOK());
        ASSERT_EQ(ui.Messages().size(), 1);
        EXPECT_EQ(ui.Messages()[0], QStringLiteral("The time column is in use, please change the name of the time column!"));
        EXPECT_EQ(m_db.GetChannelCount(), 9);

        dlg.TargetCombo()->setCurrentText(QStringLiteral("Time"));
        // Keeping the sources puts "Time" at index 9 and leaves 7, 3 and 5 valid for the reopened
        // dialog below.
        dlg.RetainCheck()->setChecked(true);
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.Result(), zrdt::RunResult::Done);
        EXPECT_EQ(m_db.GetChannelIndex(QStringLiteral("Time")), 9);
    }
    // The next opening finds the inputs again, but not the retain box.
    CDlgDateTimeMerge again(&m_db);
    EXPECT_EQ(again.ModeCombo()->currentIndex(), 1);
    EXPECT_EQ(again.FirstCombo()->currentIndex(), 7);
    EXPECT_EQ(again.SecondCombo()->currentIndex(), 3);
    EXPECT_EQ(again.ThirdCombo()->currentIndex(), 5);
    EXPECT_EQ(again.TargetCombo()->currentText(), QStringLiteral("Time"));
    // The box was checked in the last run but starts unchecked again, so keeping the sources has
    // to be chosen each time.
    EXPECT_FALSE(again.RetainCheck()->isChecked());
    EXPECT_EQ(again.FirstLabel()->text(), QStringLiteral("Hour"));
}

TEST_F(DateTimeMergeRun, DamagedRememberedInputsAreIgnored)
{
    CXMLSetting* store = m_db.GetXmlDBSetting();
    ASSERT_NE(store, nullptr);
    // The inputs are stored with the database, under the element that the dialog reads when it
    // opens.
    CXMLElement el = store->GetElement(store->GetRootElement(QStringLiteral("ColumnTools")),
                                       QStringLiteral("ColumnTools:DateTimeMerge"));
    // The four values are damaged in different ways: a mode that does not exist, a number too
    // large for a 32-bit int, a negative index and text that is no number.
    store->WriteElement(el, QStringLiteral("DateTimeMerge:Mode"), QStringLiteral("7"));
    store->WriteElement(el, QStringLiteral("DateTimeMerge:YearHour"), QStringLiteral("999999999999"));
    store->WriteElement(el, QStringLiteral("DateTimeMerge:MonthMinute"), QStringLiteral("-3"));
    store->WriteElement(el, QStringLiteral("DateTimeMerge:DaySecond"), QStringLiteral("x"));
    CDlgDateTimeMerge dlg(&m_db);
    // A bad mode falls back to the first one, and a bad column index leaves its list without a
    // selection.
    EXPECT_EQ(dlg.ModeCombo()->currentIndex(), 0);
    EXPECT_EQ(dlg.FirstCombo()->currentIndex(), -1);
    EXPECT_EQ(dlg.SecondCombo()->currentIndex(), -1);
    EXPECT_EQ(dlg.ThirdCombo()->currentIndex(), -1);
}

} // namespace
