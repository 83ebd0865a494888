// Number tests, line types, logarithms, axis ticks, line direction, angle
// texts, file checks and project-relative paths.
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/text/ZrLanguage.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace processtools_test {

// The full number test and the typing rule of numeric cells, on one table:
// a text the rule refuses can never become a number, and a number (and every
// beginning of one) always passes the rule.
TEST(ProcessToolsTest, NumberTestsAndTheTypingRule)
{
    // The expected results for one text. The number column serves two functions: IsNumber need
    // only be nonzero where it is 1, while IsAllNumber must return exactly that value.
    struct Case {
        const char* text;
        int number;   // IsNumber and IsAllNumber
        bool typing;  // CanBecomeNumber
        // This is narrower than being a whole number, since the value must also fit a signed
        // 32-bit int. "2147483647" gives 1, while "2147483648" is still a number but gives 0. A
        // decimal point or exponent also gives 0, even for "5.".
        int integer;  // IsInteger
    };
    // Blanks explain the less obvious rows. A leading blank leaves the text open, so " -" may
    // still grow into " -5". A trailing blank ends it, so "12 " is a finished number while "- "
    // and "1e " are dead ends. Commas, hex, inf, nan and full-width digits are refused as well,
    // whatever a general C parser would accept.
    const Case cases[] = {
        // Whole numbers.
        {"0", 1, true, 1},             {"12", 1, true, 1},           {"-7", 1, true, 1},
        {"+7", 1, true, 1},            {" 42 ", 1, true, 1},         {" 12", 1, true, 1},
        {"12 ", 1, true, 1},           {"12.5", 1, true, 0},         {".5", 1, true, 0},
        {"5.", 1, true, 0},            {"-.5e-3", 1, true, 0},       {"1E+05", 1, true, 0},
        {"1.5e+3", 1, true, 0},        {"2147483647", 1, true, 1},   {"-2147483648", 1, true, 1},
        {"2147483648", 1, true, 0},    {"99999999999", 1, true, 0},
        // Beginnings of numbers: not numbers yet, but typing may go on.
        {"", 0, true, 0},              {"   ", 0, true, 0},          {".", 0, true, 0},
        {"-", 0, true, 0},             {"+", 0, true, 0},            {"-.", 0, true, 0},
        {" -", 0, true, 0},            {"1e", 0, true, 0},           {"1e-", 0, true, 0},
        {"1e+", 0, true, 0},           {"1.E", 0, true, 0},
        // Dead ends.
        {"e", 0, false, 0},            {".e1", 0, false, 0},         {"-e", 0, false, 0},
        {"12a", 0, false, 0},          {"abc", 0, false, 0},         {"1.2.3", 0, false, 0},
        {"1..2", 0, false, 0},         {"1,5", 0, false, 0},         {"1,000", 0, false, 0},
        {"0x1A", 0, false, 0},         {"inf", 0, false, 0},         {"nan", 0, false, 0},
        {"1 2", 0, false, 0},          {"--1", 0, false, 0},         {"+-1", 0, false, 0},
        {"- ", 0, false, 0},           {". ", 0, false, 0},          {"1e ", 0, false, 0},
        {"1e5.", 0, false, 0},         {"1e5e", 0, false, 0},        {"1e--5", 0, false, 0},
        {"１２", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        // The table holds UTF-8, which matters for the full-width digits. The prefix loop below
        // counts in the QChar units of this string, not in bytes of the source text.
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(ProcessTools::IsNumber(t) != 0, c.number != 0);
        EXPECT_EQ(ProcessTools::IsAllNumber(t), c.number) << "callers compare with 1";
        EXPECT_EQ(ProcessTools::CanBecomeNumber(t), c.typing);
        // The prefix loop that follows starts at length 0 and ends at the full text. For "-7" it
        // asks about "", "-" and "-7", so a rule that refused a lone sign would make negative
        // numbers impossible to type.
        EXPECT_EQ(ProcessTools::IsInteger(t), c.integer);
        // Typed character by character, a number never meets a refusal.
        if (c.number)
            for (qsizetype k = 0; k <= t.size(); ++k)
                EXPECT_TRUE(ProcessTools::CanBecomeNumber(t.left(k))) << "after " << k << " characters";
    }
}

TEST(ProcessToolsTest, LineTypeOfATypedName)
{
    struct Case {
        const char* name;
        const char* type;
    };
    // A single type letter in either case decides, alone or followed by digits or a hyphen, so
    // "S-3" is Test. Another letter after it breaks the rule, and "Site3" falls to Defined. A full
    // type name also counts, ignoring case and outer blanks, but "Tie5" is neither form. Empty and
    // unrecognised names end as Defined rather than as an error.
    const Case cases[] = {
        {"L12", "Line"},   {"l12", "Line"},    {"B3", "Base"},      {"T100", "Tie"},   {"S7", "Test"},
        {"R2", "Trend"},   {"P9", "Special"},  {"D7", "Defined"},   {"L", "Line"},     {"t", "Tie"},
        {"S-3", "Test"},   {"Site3", "Defined"}, {"Tie5", "Defined"}, {"X1", "Defined"}, {"", "Defined"},
        {"7", "Defined"},  {"tie", "Tie"},     {" Trend ", "Trend"}, {"测线1", "Defined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcessTools::GetLineStyle(QString::fromUtf8(c.name)), QString::fromUtf8(c.type));
    }
}

TEST(ProcessToolsTest, LineTypeTokensOfSelectionFiles)
{
    struct Case {
        const char* token;
        bool known;
        // What the token must hold after the call. A known token is rewritten to the full type
        // name, so "l" becomes "Line"; an unknown one such as "Lines" must come back unchanged.
        const char* stored;
    };
    const Case cases[] = {
        {"Line", true, "Line"}, {"LINE", true, "Line"}, {"l", true, "Line"},     {"Defined", true, "Defined"},
        {"D", true, "Defined"}, {"p", true, "Special"}, {"Trend", true, "Trend"}, {"Lines", false, "Lines"},
        {"X", false, "X"},      {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // A modifiable copy, because TestLineType rewrites its argument in place.
        QString token = QString::fromUtf8(c.token);
        EXPECT_EQ(ProcessTools::TestLineType(token), c.known);
        EXPECT_EQ(token, QString::fromUtf8(c.stored));
    }
    // Every type name the database stores is accepted as it is.
    for (const char* type : ZR_LINE_TYPES) {
        // Guards the shared list against the parser: a type name added to ZR_LINE_TYPES but not
        // recognised by TestLineType fails here.
        QString token = QString::fromUtf8(type);
        EXPECT_TRUE(ProcessTools::TestLineType(token));
        EXPECT_EQ(token, QString::fromUtf8(type));
    }
}

TEST(ProcessToolsTest, Logarithms)
{
    // The ok columns are the return values and the log columns the converted values. Where ok is 0
    // the log entry is just a filler, since the check then compares with the input instead.
    struct Case {
        double value;
        double base;
        int ok1, ok2, okDepth;
        double log1, log2, logDepth;
    };
    const double nan = std::nan("");
    // The three functions differ in how they treat zero and negatives. GetLogVal takes the plain
    // logarithm, so 0 is refused. GetLogVal2 adds 1 first: 0 gives 0, but -99 becomes -98 and is
    // refused. GetDepthLogVal works on the magnitude and puts the sign back, so -99 gives -log10(1
    // + 99) = -2. Bases 1, 0 and below, the null value and NaN are refused by all three.
    const Case cases[] = {
        {100.0, 10.0, 1, 1, 1, 2.0, std::log10(101.0), std::log10(101.0)},
        {8.0, 2.0, 1, 1, 1, 3.0, std::log2(9.0), std::log2(9.0)},
        {0.0, 10.0, 0, 1, 1, 0.0, 0.0, 0.0},
        {-99.0, 10.0, 0, 0, 1, 0.0, 0.0, -2.0},
        {0.5, 10.0, 1, 1, 1, std::log10(0.5), std::log10(1.5), std::log10(1.5)},
        {100.0, 1.0, 0, 0, 0, 0.0, 0.0, 0.0},
        {100.0, -10.0, 0, 0, 0, 0.0, 0.0, 0.0},
        {100.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0},
        {ZR_NULL_VALUE, 10.0, 0, 0, 0, 0.0, 0.0, 0.0},
        {nan, 10.0, 0, 0, 0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " base " << c.base);
        // Each function overwrites its argument, so each gets its own copy; sharing one would feed
        // the second call the result of the first.
        double v1 = c.value, v2 = c.value, v3 = c.value;
        EXPECT_EQ(ProcessTools::GetLogVal(v1, c.base), c.ok1);
        EXPECT_EQ(ProcessTools::GetLogVal2(v2, c.base), c.ok2);
        EXPECT_EQ(ProcessTools::GetDepthLogVal(v3, c.base), c.okDepth);
        // A refused value is left as it was.
        const auto check = [&](int ok, double got, double expected) {
            if (ok) {
                EXPECT_NEAR(got, expected, 1e-12);
            } else if (std::isnan(c.value)) {
                // NaN compares unequal even to itself, so an equality check could not show that it
                // was left alone.
                EXPECT_TRUE(std::isnan(got));
            } else {
                // Exact equality is intended here: a refused value must not have passed through
                // any arithmetic.
                EXPECT_EQ(got, c.value);
            }
        };
        check(c.ok1, v1, c.log1);
        check(c.ok2, v2, c.log2);
        check(c.okDepth, v3, c.logDepth);
    }
}

TEST(ProcessToolsTest, AxisTicksAreRoundAndCoverTheRange)
{
    // The count is a wish, not the number of ticks returned. The limits are moved outward to
    // multiples of the step, and the format is a printf pattern with just enough decimals to show
    // that step.
    struct Case {
        double min, max;
        int count;
        double newMin, newMax, step;
        const char* format;
    };
    // For 0.013 to 0.087 with count 4, the step is 0.02 and the limits widen to 0.0 and 0.1, which
    // makes six ticks. Swapped limits give the same axis as ordered ones. A range of zero width is
    // widened first, so 5 to 5 becomes 4.4 to 5.6 and 0 to 0 becomes -1 to 1.
    const Case cases[] = {
        {0.0, 100.0, 5, 0.0, 100.0, 20.0, "%.0lf"},
        {0.013, 0.087, 4, 0.0, 0.1, 0.02, "%.2lf"},
        {-3.2, 7.9, 10, -4.0, 8.0, 2.0, "%.0lf"},
        {7.9, -3.2, 10, -4.0, 8.0, 2.0, "%.0lf"},
        {0.0, 12.0, 13, 0.0, 12.0, 1.0, "%.0lf"},
        {1234.0, 1266.0, 5, 1230.0, 1270.0, 10.0, "%.0lf"},
        {5.0, 5.0, 5, 4.4, 5.6, 0.2, "%.1lf"},
        {0.0, 0.0, 5, -1.0, 1.0, 0.5, "%.1lf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " /" << c.count);
        // The limits go in as the data range and come back as the axis range, so the table row
        // itself must stay untouched.
        double lo = c.min, hi = c.max;
        std::vector<double> ticks;
        QString format;
        ProcessTools::FormatAsix(lo, hi, ticks, format, c.count);
        EXPECT_NEAR(lo, c.newMin, 1e-12);
        EXPECT_NEAR(hi, c.newMax, 1e-12);
        EXPECT_EQ(format, QString::fromUtf8(c.format));
        // An assertion that stops the test, because front() and back() on an empty vector are
        // undefined. Two ticks also guarantee one interval to measure.
        ASSERT_GE(ticks.size(), 2u);
        // Compared exactly, so that the first and last ticks are the same doubles as the returned
        // limits and no tick can fall just outside the axis.
        EXPECT_EQ(ticks.front(), lo);
        EXPECT_EQ(ticks.back(), hi);
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i] - ticks[i - 1], c.step, 1e-9);
    }
    // An infinite limit has no finite step. The vector starts with an entry to prove that it is
    // emptied, and the lower limit must stay as given.
    double lo = 0.0, hi = INFINITY;
    std::vector<double> ticks = {1.0};
    QString format;
    ProcessTools::FormatAsix(lo, hi, ticks, format, 5);
    EXPECT_TRUE(ticks.empty());
    EXPECT_EQ(lo, 0.0);
}

TEST(ProcessToolsTest, LineDirectionIsAnAzimuthFromNorth)
{
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double azimuth;
    };
    const double N = ZR_NULL_VALUE;
    // Angles run clockwise from the y axis, so growing x means 90. A point counts only if both
    // coordinates are set: "nulls skipped" keeps just (0,0) and (2,2), which gives 45. Lines
    // without two distinct points give 0, the same answer as due north.
    const Case cases[] = {
        {"north", {0, 0, 0}, {0, 1, 2}, 0.0},
        {"east", {0, 1, 2, 3}, {5, 5, 5, 5}, 90.0},
        {"south", {0, 0}, {10, 0}, 180.0},
        {"west", {3, 2, 1}, {0, 0, 0}, 270.0},
        {"north-east zigzag", {0, 1.2, 1.8, 3.1, 3.9}, {0, 0.8, 2.2, 2.9, 4.1}, 45.0},
        {"nulls skipped", {0, N, 1, 2}, {0, 7, N, 2}, 45.0},
        {"one point", {1}, {1}, 0.0},
        {"only nulls", {N, N}, {N, N}, 0.0},
        {"same point", {2, 2, 2}, {3, 3, 3}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = ProcessTools::GetLineAveAngle(c.x, c.y);
        EXPECT_GE(a, 0.0);
        // The range is half open, so north is 0 and never 360.
        EXPECT_LT(a, 360.0);
        // The wide tolerance is for the zigzag line, whose end points alone give about 43.6
        // degrees rather than 45.
        EXPECT_NEAR(a, c.azimuth, 2.0);
        // The same points run backwards point the other way.
        if (c.x.size() >= 2 && c.azimuth != 0.0) {
            // Rows with azimuth 0 are left out because that value also stands for lines without a
            // direction, which have no opposite. Both coordinate lists must be reversed together
            // to keep the points paired.
            const std::vector<double> rx(c.x.rbegin(), c.x.rend()), ry(c.y.rbegin(), c.y.rend());
            const double b = ProcessTools::GetLineAveAngle(rx, ry);
            EXPECT_NEAR(std::fmod(std::fabs(a - b), 360.0), 180.0, 1e-9);
        }
    }
    // A closed loop still has a direction, and its reverse another one.
    const std::vector<double> lx = {0, 4, 4, 0, 0}, ly = {0, 0, 1, 1, 0};
    // The first and last points of this loop coincide, so a direction taken from the two ends
    // alone would be undefined.
    const double a = ProcessTools::GetLineAveAngle(lx, ly);
    const double b = ProcessTools::GetLineAveAngle(std::vector<double>(lx.rbegin(), lx.rend()),
                                                   std::vector<double>(ly.rbegin(), ly.rend()));
    // The remainder folds the difference into -180 to 180, so 350 against 10 counts as 20 and not
    // 340. The reverse need not be exactly opposite here, only more than a right angle away.
    EXPECT_GT(std::fabs(std::remainder(a - b, 360.0)), 90.0);
}

TEST(ProcessToolsTest, CoordinateTexts)
{
    struct Case {
        const char* text;
        double value;
    };
    const double N = ZR_NULL_VALUE;
    const Case cases[] = {
        {"30.336111", 30.336111},
        {"-120.5", -120.5},
        {"30°20'10\"", 30 + 20 / 60.0 + 10 / 3600.0},
        {"30°20'10.5\"S", -(30 + 20 / 60.0 + 10.5 / 3600.0)},
        {"W 120 30 0", -120.5},
        {"120:30:00E", 120.5},
        {"30d20m10s", 30 + 20 / 60.0 + 10 / 3600.0},
        {"30.20.10", 30 + 20 / 60.0 + 10 / 3600.0},
        {"-30.20.10.5", -(30 + 20 / 60.0 + 10.5 / 3600.0)},
        {"45N", 45.0},
        {"", N},
        {"abc", N},
        {"30°75'", N},
        {"1 2 3 4", N},
        {"30°-20'", N},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double v = ProcessTools::StringToGeoValue(QString::fromUtf8(c.text));
        // The null value is a fixed marker, so it is compared exactly rather than within a
        // tolerance.
        if (c.value == N) {
            EXPECT_EQ(v, N);
        } else {
            EXPECT_NEAR(v, c.value, 1e-9);
        }
    }
}

TEST(ProcessToolsTest, AngleLabels)
{
    struct Case {
        int decimals;
        double value;
        const char* text;
    };
    // Minutes and seconds are padded to two digits, degrees are not. 29.9999999 is
    // 29°59'59.99964", whose seconds round to 60; that must carry through minutes into degrees
    // instead of printing 60. The null value gives an empty label.
    const Case cases[] = {
        {0, 30.336111, "30°20'10\""},
        {2, 30.336111, "30°20'10.00\""},
        {0, -120.5, "-120°30'00\""},
        {0, 5.05, "5°03'00\""},
        {0, 29.9999999, "30°00'00\""}, // rounding carries upward
        {1, 0.0, "0°00'00.0\""},
        {0, ZR_NULL_VALUE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProcessTools::FmtGeoVal(c.decimals, c.value), QString::fromUtf8(c.text));
        // Filled beforehand to show that the second overload replaces the text, also when the
        // label is empty.
        QString out = QStringLiteral("x");
        ProcessTools::FmtGeoVal(c.decimals, c.value, out);
        EXPECT_EQ(out, QString::fromUtf8(c.text));
        if (c.value != ZR_NULL_VALUE) {
            // Whole seconds can be off by up to half a second, which is 0.5 / 3600 of a degree.
            // This ties the label format to the parser: what one writes the other must read.
            EXPECT_NEAR(ProcessTools::StringToGeoValue(out), c.value, 0.5 / 3600);
        }
    }
    EXPECT_EQ(ProcessTools::GetDegreeSymbol(), QStringLiteral("°"));
}

// Captures what the library tells the user.
class MessageCapture {
public:
    MessageCapture()
    {
        // The sink keeps a pointer to this object, so the capture has to stay in place for as long
        // as the sink is set.
        ProcessTools::SetMessageSink([this](const QString& text) { messages << text; });
    }
    // Without this the library would keep a callback into a destroyed object, and a message in a
    // later test would write to freed memory.
    ~MessageCapture() { ProcessTools::SetMessageSink(nullptr); }
    QStringList messages;
};

TEST(ProcessToolsTest, FileCreationChecks)
{
    zrtest::ScratchDir dir;
    MessageCapture capture;
    // The language is a program-wide setting, so it is remembered here and put back at the end for
    // the tests that follow.
    const int language = zr::GetLanguage();
    zr::SetLanguage(1);

    // The backslash is deliberate: CheckFileCreate changes its argument, and the caller goes on
    // with the rewritten path.
    QString path = dir.Path() + QStringLiteral("\\new.zdb");
    EXPECT_EQ(ProcessTools::CheckFileCreate(path, 0), 1);
    EXPECT_EQ(path, dir.Path() + QStringLiteral("/new.zdb")) << "given back with '/'";
    EXPECT_TRUE(capture.messages.isEmpty());

    QFile existing(dir.File(QStringLiteral("old.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    path = existing.fileName();
    EXPECT_EQ(ProcessTools::CheckFileCreate(path, 1), 1) << "an existing writable file may be replaced";

    struct Refused {
        const char* name;
        QString path;
    };
    // Each row is a path that cannot name a new file: nothing at all, an existing folder, no file
    // name after the slash, and a parent folder that does not exist.
    const Refused refused[] = {
        {"empty", QString()},
        {"folder", dir.Path()},
        {"trailing slash", dir.Path() + QStringLiteral("/")},
        {"missing folder", dir.File(QStringLiteral("no/such/folder/x.zdb"))},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // Emptied for each row, so that the count of one below belongs to this call alone.
        capture.messages.clear();
        QString p = r.path;
        EXPECT_EQ(ProcessTools::CheckFileCreate(p, 0), 0);
        EXPECT_EQ(capture.messages.size(), 1) << "the reason is told once";
    }

    // A document held open by a window is refused.
    const QString held = dir.File(QStringLiteral("held.zdb"));
    // The file is created and closed first, so that the refusal below can come from the document
    // lock and not from a missing or still open file.
    QFile heldFile(held);
    ASSERT_TRUE(heldFile.open(QIODevice::WriteOnly));
    heldFile.close();
    {
        // The inner block limits the lock's lifetime. Once it ends, the same path must be accepted
        // again, which shows that the refusal came from the lock.
        zr::ZrDocumentLock lock;
        ASSERT_TRUE(lock.Acquire(held));
        capture.messages.clear();
        path = held;
        EXPECT_EQ(ProcessTools::CheckFileCreate(path, 0), 0);
        EXPECT_EQ(capture.messages.size(), 1);
    }
    path = held;
    EXPECT_EQ(ProcessTools::CheckFileCreate(path, 0), 1);

    // Root may write to files whatever their permission bits say, so the read-only check would
    // fail when the tests run as root.
    if (geteuid() != 0) {
        QFile::setPermissions(held, QFileDevice::ReadOwner);
        capture.messages.clear();
        path = held;
        EXPECT_EQ(ProcessTools::CheckFileCreate(path, 0), 0) << "read-only file";
        EXPECT_EQ(capture.messages.size(), 1);
        QFile::setPermissions(held, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Messages follow the language.
    zr::SetLanguage(0);
    capture.messages.clear();
    // An empty path is the simplest way to provoke a message. The text is then searched for the
    // Chinese word for "file", as language 0 is Chinese.
    path.clear();
    ProcessTools::CheckFileCreate(path, 0);
    ASSERT_EQ(capture.messages.size(), 1);
    EXPECT_TRUE(capture.messages.front().contains(QStringLiteral("文件")));
    zr::SetLanguage(language);
}

TEST(ProcessToolsTest, ProjectRelativePathsRoundTrip)
{
    // The project folder is static state shared with other tests, so it is saved and restored
    // around this one.
    const QString savedProject = ProcessTools::m_strProjectDir;
    ProcessTools::m_strProjectDir = QStringLiteral("/data/survey/");
    struct Case {
        const char* path;
        const char* base;
        const char* stored;
    };
    // An empty base means the project folder; otherwise the given base counts, with or without its
    // closing slash. A path outside the base is stored whole, as "/data/other/a.zdb" shows.
    const Case cases[] = {
        {"/data/survey/grids/a.grd", "", "grids/a.grd"},
        {"/data/survey/a.zdb", "", "a.zdb"},
        {"/data/other/a.zdb", "", "/data/other/a.zdb"},
        {"/opt/zoral/tbl/Default.tbl", "/opt/zoral/", "tbl/Default.tbl"},
        {"/maps/m1/layer.ply", "/maps/m1", "layer.ply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString base = QString::fromUtf8(c.base);
        const QString stored = ProcessTools::GetRelativePathForProj(QString::fromUtf8(c.path), base);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        // The same base must be used in both directions, since the stored text does not record
        // which folder it is relative to.
        EXPECT_EQ(ProcessTools::GetAbsolutePathForProj(stored, base), QString::fromUtf8(c.path));
    }
    // Texts stored by the Windows program use backslashes.
    EXPECT_EQ(ProcessTools::GetAbsolutePathForProj(QStringLiteral("grids\\a.grd"), QString()),
              QStringLiteral("/data/survey/grids/a.grd"));
    EXPECT_EQ(ProcessTools::GetRelativePathForProj(QString(), QString()), QString());
    // Without a project the paths stay as they are.
    ProcessTools::m_strProjectDir.clear();
    EXPECT_EQ(ProcessTools::GetRelativePathForProj(QStringLiteral("/x/y.zdb"), QString()), QStringLiteral("/x/y.zdb"));
    EXPECT_EQ(ProcessTools::GetAbsolutePathForProj(QStringLiteral("y.zdb"), QString()), QStringLiteral("y.zdb"));
    ProcessTools::m_strProjectDir = savedProject;
}

TEST(ProcessToolsTest, LanguageIsTheProgramsSetting)
{
    const int saved = zr::GetLanguage();
    zr::SetLanguage(1);
    EXPECT_EQ(ProcessTools::GetLanguage(), 1);
    // A second value rules out a result that is fixed or remembered from the first call.
    zr::SetLanguage(2);
    EXPECT_EQ(ProcessTools::GetLanguage(), 2);
    zr::SetLanguage(saved);
}

} // namespace processtools_test
