// The crash handler's pure parts (dates, names, the marker of a crash) in
// process; the handler itself is exercised in a child process by the
// start-up tests.
#include <gtest/gtest.h>

#include <QDir>

#include "TestSupport.h"
#include "app/ZrCrashHandler.h"

namespace frame_crash_tests {

struct DayCase {
    long long days;
    int year, month, day;
};

// googletest finds this by argument lookup and prints the day number for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const DayCase& c, std::ostream* os)
{
    *os << c.days;
}

class CivilDateTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(CivilDateTest, DaysSinceEpochToDate)
{
    const DayCase& c = GetParam();
    int y = 0, m = 0, d = 0;
    zr::ZrCrashHandler::CivilFromDays(c.days, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
}

// The cases sit on month, year and leap day borders. Day 59 is 31 + 28 days after 1 January, so it
// is 1 March in 1970; 2000 has a 29 February at day 11016, while 2100 has none.
INSTANTIATE_TEST_SUITE_P(Cases, CivilDateTest,
                         ::testing::Values(DayCase{0, 1970, 1, 1}, DayCase{-1, 1969, 12, 31},
                                           DayCase{59, 1970, 3, 1}, DayCase{11016, 2000, 2, 29},
                                           DayCase{11017, 2000, 3, 1}, DayCase{19723, 2024, 1, 1},
                                           DayCase{20088, 2024, 12, 31}, DayCase{47541, 2100, 3, 1}));

TEST(CrashHandlerTest, AgreesWithQtDatesOverManyYears)
{
    const QDate epoch(1970, 1, 1);
    // The range runs from about 1860 to 2134 and so crosses 1900 and 2100, which are not leap
    // years, and 2000, which is. The first mismatch ends the test, so a wrong formula does not
    // print thousands of failures.
    for (long long days = -40000; days <= 60000; days += 37) {
        int y = 0, m = 0, d = 0;
        zr::ZrCrashHandler::CivilFromDays(days, y, m, d);
        ASSERT_EQ(QDate(y, m, d), epoch.addDays(days)) << days;
    }
}

TEST(CrashHandlerTest, DumpFileNameIsPaddedDate)
{
    // Month 3 and day 7 become "03" and "07", which keeps the names at one length and in date
    // order.
    EXPECT_EQ(zr::ZrCrashHandler::DumpFileName(2024, 3, 7), "Zoral_20240307.dmp");
    EXPECT_EQ(zr::ZrCrashHandler::DumpFileName(2031, 12, 25), "Zoral_20311225.dmp");
}

TEST(CrashHandlerTest, MessageStartsWithTheFixedText)
{
    EXPECT_TRUE(zr::ZrCrashHandler::CrashMessage().startsWith(
        "Sorry. An error occurred, please contact us! Telephone:"));
}

TEST(CrashHandlerTest, PendingMarkerIsReadOnceAndTaken)
{
    zrtest::ScratchDir dir;
    QString dump;
    EXPECT_FALSE(zr::ZrCrashHandler::HasPendingCrash(dir.Path(), &dump));
    {
        // The inner block closes the file, so its text is on disk before the marker is read back.
        QFile marker(dir.File(zr::ZrCrashHandler::MarkerFileName()));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("/dumps/Zoral_20240101.dmp");
    }
    EXPECT_TRUE(zr::ZrCrashHandler::HasPendingCrash(dir.Path(), &dump));
    EXPECT_EQ(dump, "/dumps/Zoral_20240101.dmp");
    // Looking leaves the marker in place; taking it uses it up, so a second take finds nothing.
    EXPECT_TRUE(zr::ZrCrashHandler::TakePendingCrash(dir.Path()));
    EXPECT_FALSE(zr::ZrCrashHandler::HasPendingCrash(dir.Path()));
    EXPECT_FALSE(zr::ZrCrashHandler::TakePendingCrash(dir.Path()));
}

TEST(CrashHandlerTest, InstallMakesTheFolderAndUninstallRestores)
{
    zrtest::ScratchDir dir;
    // Two levels deep, so Install has to make the parent folder as well.
    const QString folder = dir.File("deep/Dump");
    ASSERT_TRUE(zr::ZrCrashHandler::Install(folder));
    EXPECT_TRUE(zr::ZrCrashHandler::IsInstalled());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The folder is reported absolute and with a closing slash, ready for a file name to be
    // appended.
    EXPECT_EQ(zr::ZrCrashHandler::DumpFolder(), QDir(folder).absolutePath() + "/");
    ASSERT_TRUE(zr::ZrCrashHandler::Install(folder)) << "installing twice replaces the first";
    // One call is enough after two installs; the calls are not counted. The further call below
    // finds nothing installed and must do no harm.
    zr::ZrCrashHandler::Uninstall();
    EXPECT_FALSE(zr::ZrCrashHandler::IsInstalled());
    zr::ZrCrashHandler::Uninstall();
}

} // namespace frame_crash_tests
