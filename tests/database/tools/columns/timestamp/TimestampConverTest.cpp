// "Timestamp to Date and Time": the conversion both ways across the whole
// span of the date encoding, and the dialog's refusals, outputs and memory.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <vector>

#include "database/tools/columns/timestamp/CDlgTimestampConver.h"
#include "database/tools/columns/timestamp/ZrTimestamp.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"

namespace {

// Checks the stamp conversion twice: first through the bare zrstamp functions, then through
// CDlgTimestampConver on a small database. Expected dates and times are encoded by ProcessTools,
// so both sides use the same doubles and can be compared exactly. The table rows go from stamp to
// date and time, and that output is fed back. The dialog tests type their inputs through one
// helper, call OnOK() and read the written columns by name; the way back uses the columns that the
// first conversion created.
constexpr double kStampNull = ZR_NULL_VALUE;

// A failed encoding is reported, yet a value is still returned, because gtest's ASSERT macros
// cannot be used in a function with a return value.
double DateOf(int y, int m, int d)
{
    double v = 0;
    EXPECT_TRUE(ProcessTools::SetYYMMDD(y, m, d, v));
    return v;
}

// The encoded time is a number of hours with a fraction: the edge test below writes 10:00:59.5 as
// 10 + 59.5 / 3600.0.
double TimeOf(int h, int m, int s)
{
    double v = 0;
    EXPECT_TRUE(ProcessTools::SetHHMMSS(h, m, s, v));
    return v;
}

// The zone is added to the stamp to get local time: stamp 0 in zone -5 is 19:00 on the last day of
// 1969, and in zone 8 it is 08:00 on 1 January 1970.
struct StampCase {
    const char* what;
    // Seconds from 1970, negative before it. The table runs past the 32-bit range at both ends,
    // while a double still holds each of these whole seconds exactly.
    double stamp;
    int zone;
    int y, mo, d, h, mi, s;
};

// Timestamps and the local date and time they stand for; every one also
// converts back to the timestamp (whole seconds).
const StampCase kStampCases[] = {
    {"epoch in zone 8", 0, 8, 1970, 1, 1, 8, 0, 0},
    {"epoch in zone 0", 0, 0, 1970, 1, 1, 0, 0, 0},
    {"epoch in zone -5", 0, -5, 1969, 12, 31, 19, 0, 0},
    {"now", 1797285600, 0, 2026, 12, 14, 22, 0, 0},
    {"leap day", 951782400, 0, 2000, 2, 29, 0, 0, 0},
    {"before 1970", -2208988800.0, 0, 1900, 1, 1, 0, 0, 0},
    {"before 1970 in zone 8", -2208988800.0, 8, 1900, 1, 1, 8, 0, 0},
    {"after 3000", 32535216000.0, 0, 3001, 1, 1, 0, 0, 0},
    {"last second of 9999", 253402300799.0, 0, 9999, 12, 31, 23, 59, 59},
    {"first second of year 0", -62167219200.0, 0, 0, 1, 1, 0, 0, 0},
    {"year 1 in zone -5", -62135596800.0 + 5 * 3600, -5, 1, 1, 1, 0, 0, 0},
};

} // namespace

TEST(TimestampConversion, ConvertsBothWaysAcrossTheDateEncodingsSpan)
{
    for (const StampCase& c : kStampCases) {
        SCOPED_TRACE(c.what);
        double date = 0;
        double time = 0;
        // A failed conversion ends the test here, since the comparisons and the way back would
        // have no usable date and time.
        ASSERT_TRUE(zrstamp::StampToDateTime(c.stamp, c.zone, date, time));
        EXPECT_EQ(date, DateOf(c.y, c.mo, c.d));
        EXPECT_EQ(time, TimeOf(c.h, c.mi, c.s));
        double back = 0;
        // The way back takes the computed pair, not the table's fields, so both functions must
        // agree on the encoding and on the sign of the zone.
        ASSERT_TRUE(zrstamp::DateTimeToStamp(date, time, c.zone, back));
        EXPECT_EQ(back, c.stamp);
    }
}

TEST(TimestampConversion, FractionsAndTheEdgesOfTheSpan)
{
    double date = 0;
    double time = 0;
    // Fractions are cut toward zero after the zone shift.
    ASSERT_TRUE(zrstamp::StampToDateTime(59.9, 0, date, time));
    // Rounding would give 60 seconds and so 00:01:00; cutting gives 59.
    EXPECT_EQ(time, TimeOf(0, 0, 59));
    ASSERT_TRUE(zrstamp::StampToDateTime(-1.5, 0, date, time));
    EXPECT_EQ(date, DateOf(1969, 12, 31));
    // -1.5 is cut to -1, one second before midnight. Rounding down would give -2 and 23:59:58.
    EXPECT_EQ(time, TimeOf(23, 59, 59));

    // 59.5 seconds count as the next minute, 59.4 do not.
    double stamp = 0;
    ASSERT_TRUE(zrstamp::DateTimeToStamp(DateOf(1970, 1, 1), 10 + 59.5 / 3600.0, 8, stamp));
    // 10:00:59.5 becomes 10:01:00, which is 36060 seconds; less 28800 for zone 8 that leaves 7260.
    // The 59.4 case below leaves 7259.
    EXPECT_EQ(stamp, 10 * 3600 + 60 - 8 * 3600);
    ASSERT_TRUE(zrstamp::DateTimeToStamp(DateOf(1970, 1, 1), 10 + 59.4 / 3600.0, 8, stamp));
    EXPECT_EQ(stamp, 10 * 3600 + 59 - 8 * 3600);
    // 23:59:59.5 carries into the next day.
    ASSERT_TRUE(zrstamp::DateTimeToStamp(DateOf(1999, 12, 31), 24 - 0.5 / 3600.0, 0, stamp));
    // The expected stamp is midnight of 1 January 2000, so the carry has to pass through the day,
    // the month and the year.
    EXPECT_EQ(stamp, 946684800.0);

    // Outside the years 0-9999, and values that are no moment: refused with
    // the null value.
    for (double bad : {253402300800.0, -62167219201.0, 1e300, -1e300, kStampNull}) {
        // The first two values lie one second outside the table's last and first moments. 1e300
        // fits no integer type, so the range has to be judged on the double before any cast.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(zrstamp::StampToDateTime(bad, 0, date, time));
        // Both outputs still hold the values of the -1.5 case when the loop starts, so a refusal
        // has to overwrite them and not just return false.
        EXPECT_EQ(date, kStampNull);
        EXPECT_EQ(time, kStampNull);
    }
    // The stamp itself is the last valid one; adding the hour of zone 1 takes it out of the span,
    // so the limit applies to local time.
    EXPECT_FALSE(zrstamp::StampToDateTime(253402300799.0, 1, date, time)) << "shifted past 9999";
    EXPECT_FALSE(zrstamp::StampToDateTime(std::numeric_limits<double>::quiet_NaN(), 0, date, time));
    const double day = DateOf(2000, 1, 1);
    const struct {
        // Each row has one bad half: a null or out-of-range date with a good time, or a good date
        // with a time that is below 0, above 24 hours, null or infinite.
        double date, time;
    } badMoments[] = {{kStampNull, 1}, {-1, 1}, {20000, 1}, {day, -0.5}, {day, 24.5}, {day, kStampNull},
                      {day, std::numeric_limits<double>::infinity()}};
    for (const auto& m : badMoments) {
        SCOPED_TRACE(testing::Message() << m.date << " " << m.time);
        EXPECT_FALSE(zrstamp::DateTimeToStamp(m.date, m.time, 0, stamp));
        EXPECT_EQ(stamp, kStampNull);
    }
}

namespace {

// The fixture's column 2 ("Mag") holds the timestamps; lines 0 and 2 are
// selected, line 1 is not (the tool converts every line).
constexpr int kStampColumn = 2;

// Db() and Names() come from the fixture base, so each test works on its own fixture object.
class TimestampDialogTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        Db().GetLine(line)->GetChannel(column)->SetChannelData(v.data(), static_cast<int>(v.size()));
    }
    // Method 0 converts a stamp into date and time, method 1 goes back. Names are typed as edit
    // text and not picked from the list, so a test can enter a column that does not exist yet.
    std::unique_ptr<CDlgTimestampConver> Dialog(int method, const char* stamp, const char* date, const char* time,
                                                const char* zone)
    {
        // A new dialog may start with inputs remembered from an earlier run, so all five inputs
        // are set here and none is left to chance.
        auto d = std::make_unique<CDlgTimestampConver>(&Db());
        d->MethodCombo()->setCurrentIndex(method);
        d->TimestampCombo()->setEditText(QString::fromUtf8(stamp));
        d->DateCombo()->setEditText(QString::fromUtf8(date));
        d->TimeCombo()->setEditText(QString::fromUtf8(time));
        d->ZoneEdit()->setText(QString::fromUtf8(zone));
        return d;
    }
    std::vector<double> Column(int line, const char* name)
    {
        return zrtooltest::Column(Db(), line, QString::fromUtf8(name));
    }
};

} // namespace

TEST_F(TimestampDialogTest, ConvertsEveryLineIntoNewColumnsAndBack)
{
    const double N = kStampNull;
    // Index 1 is null and index 4 lies one second past 9999, so both give null outputs, but only
    // index 4 counts as outside.
    const std::vector<double> stamps{0, N, -2208988800.0, 32535216000.0, 253402300800.0, 59.9};
    for (int line : {0, 1, 2})
        SetColumn(line, kStampColumn, stamps);
    // Nothing has been remembered for this tool yet, so this dialog shows the built-in defaults.
    auto d = std::make_unique<CDlgTimestampConver>(&Db());
    EXPECT_EQ(d->ZoneEdit()->text(), QStringLiteral("8"));
    EXPECT_EQ(d->MethodCombo()->currentText(), QStringLiteral("Timestamp to Date and Time Conversion "));
    EXPECT_EQ(d->TimestampCombo()->count(), Db().GetChannelCount());
    d = Dialog(0, "Mag", "Day", "Clock", "8");
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->OutsideCount(), 3) << "one point past 9999 on each of three lines";
    const int day = Db().GetChannelIndex(QStringLiteral("Day"));
    const int clock = Db().GetChannelIndex(QStringLiteral("Clock"));
    ASSERT_GE(day, 0);
    ASSERT_GE(clock, 0);
    EXPECT_EQ(Db().GetLine(0)->GetChannel(day)->GetChannelFormat(), 5);
    EXPECT_EQ(Db().GetLine(0)->GetChannel(clock)->GetChannelFormat(), 2);
    const std::vector<double> dates{DateOf(1970, 1, 1), N, DateOf(1900, 1, 1), DateOf(3001, 1, 1), N,
                                    DateOf(1970, 1, 1)};
    // Zone 8 moves each midnight to 08:00; 59.9 seconds is cut to 59 and gives 08:00:59.
    const std::vector<double> times{TimeOf(8, 0, 0), N, TimeOf(8, 0, 0), TimeOf(8, 0, 0), N, TimeOf(8, 0, 59)};
    for (int line : {0, 1, 2}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Column(line, "Day"), dates);
        EXPECT_EQ(Column(line, "Clock"), times);
    }

    // Back into an existing column: points missing a date or time keep what
    // it holds; the moment past 9999 stays null, the fraction is gone.
    SetColumn(0, 12, {1, 2, 3, 4, 5, 6});
    auto back = Dialog(1, "Tail", "Day", "Clock", "8");
    ASSERT_TRUE(back->OnOK());
    // Day and Clock are null at indexes 1 and 4, so the old values 2 and 5 stay. The other four
    // points are replaced.
    EXPECT_EQ(Column(0, "Tail"), (std::vector<double>{0, 2, -2208988800.0, 32535216000.0, 5, 59}));
    EXPECT_EQ(Db().GetChannelIndex(QStringLiteral("Tail")), 12) << "the existing column is written over";

    // The second run has overwritten the inputs remembered from the first, hence method 1 and
    // "Tail" here and not 0 and "Mag".
    zrtool::ZrToolSettings settings(&Db(), QStringLiteral("ChannelTools"), QStringLiteral("TimestampConver"));
    EXPECT_EQ(settings.Read(QStringLiteral("ConverMethod")), QStringLiteral("1"));
    EXPECT_EQ(settings.Read(QStringLiteral("Timestamp")), QStringLiteral("Tail"));
    auto again = std::make_unique<CDlgTimestampConver>(&Db());
    EXPECT_EQ(again->MethodCombo()->currentIndex(), 1);
    EXPECT_EQ(again->DateCombo()->currentText(), QStringLiteral("Day"));
    EXPECT_EQ(again->ZoneEdit()->text(), QStringLiteral("8"));
}

TEST_F(TimestampDialogTest, RefusalsLeaveTheDatabaseAndTheDialogAsTheyWere)
{
    // Column 12 is "Tail". It is protected before the snapshot, so the flag belongs to the state
    // that each refusal must leave alone.
    Db().SetChannelProtect(12, 1);
    const QStringList names = Names();
    const auto before = zrtooltest::Snapshot(Db());
    struct Case {
        const char* what;
        int method;
        const char* stamp;
        const char* date;
        const char* time;
        const char* zone;
        QString message;    // empty: refused without a message
    };
    const QString same = CDlgTimestampConver::SameNameText();
    // Most name clashes differ only in case, such as "Mag" and "mag", so the comparison has to
    // ignore case.
    const Case cases[] = {
        {"date named like the source", 0, "Mag", "mag", "Clock", "8", same},
        {"time named like the source", 0, "Mag", "Day", "MAG", "8", same},
        {"date and time of one name", 0, "Mag", "Out", "out", "8", same},
        {"timestamp named like the date", 1, "X", "x", "Y", "8", same},
        {"timestamp named like the time", 1, "Y", "X", "Y", "8", same},
        {"protected output", 0, "Mag", "Day", "Tail", "8", zrtool::ProtectedColumnText()},
        {"protected timestamp", 1, "Tail", "X", "Y", "8", zrtool::ProtectedColumnText()},
        {"missing source", 0, "Nothing", "Day", "Clock", "8", QString()},
        {"missing date", 1, "Stamp", "Nothing", "Y", "8", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shown messages pile up in the script's record; without clearing, a case would also see
        // those of the cases before it.
        zr::ZrUiScript::ClearRecords();
        auto d = Dialog(c.method, c.stamp, c.date, c.time, c.zone);
        EXPECT_FALSE(d->OnOK());
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        // A refusal has to come before any output column is added: with the date missing, for
        // example, no "Stamp" column may be left behind.
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
    }
    // Zones that are no whole number, and empty inputs, fail the input check.
    for (const char* zone : {"5.5", "", "eight", "99999999999"}) {
        // The last zone is made of digits only but does not fit a 32-bit integer, so it has to
        // fail like the text "eight".
        SCOPED_TRACE(zone);
        zr::ZrUiScript::ClearRecords();
        auto d = Dialog(0, "Mag", "Day", "Clock", zone);
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    }
    auto d = Dialog(0, "Mag", "", "Clock", "8");
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Names(), names);
}
