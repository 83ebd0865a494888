/*
 * Checks text conversion between UTF-8, GBK and QString, and the formatting and parsing of
 * numbers. Formatting is compared with the C library's own snprintf over a grid of values and
 * precisions. Parsing comes in two kinds: Atof and Atoi take a leading number and give 0 when
 * there is none, while ParseDouble and ParseInt accept the whole text or report failure. A last
 * group switches the process to a locale with a decimal comma and expects the same number text as
 * before.
 */
#include "platform/text/ZrText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bytes of "中文" in GBK and in UTF-8.
const QByteArray kZhongWenGbk("\xD6\xD0\xCE\xC4");
const QString kZhongWen = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87");

// ---------------------------------------------------------------- UTF-8 check

struct Utf8Case { const char* label; QByteArray bytes; bool valid; };
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }

class IsUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsUtf8Test, Classifies)
{
    EXPECT_EQ(zr::IsUtf8(GetParam().bytes), GetParam().valid);
}

// The invalid rows each break one rule. E0 80 AF spells '/' in three bytes instead of one, ED A0
// 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one past the last code point, which F4
// 8F BF BF still reaches. The rows with twenty ASCII bytes in front make sure that a check that
// steps over ASCII in blocks still looks at the bytes after them.
INSTANTIATE_TEST_SUITE_P(Bytes, IsUtf8Test, ::testing::Values(
    Utf8Case{"empty", QByteArray(), true},
    Utf8Case{"ascii", QByteArray("plain text 123"), true},
    Utf8Case{"chinese", kZhongWen.toUtf8(), true},
    Utf8Case{"four_byte", QByteArray("\xF0\x9F\x98\x80"), true},
    Utf8Case{"max_code_point", QByteArray("\xF4\x8F\xBF\xBF"), true},
    Utf8Case{"gbk_bytes", kZhongWenGbk, false},
    Utf8Case{"overlong_nul", QByteArray("\xC0\x80", 2), false},
    Utf8Case{"overlong_three", QByteArray("\xE0\x80\xAF"), false},
    Utf8Case{"surrogate", QByteArray("\xED\xA0\x80"), false},
    Utf8Case{"beyond_10FFFF", QByteArray("\xF4\x90\x80\x80"), false},
    Utf8Case{"lone_continuation", QByteArray("a\x80"), false},
    Utf8Case{"cut_off_at_end", QByteArray("abc\xE4\xB8"), false},
    Utf8Case{"bad_after_long_ascii", QByteArray("0123456789abcdefghij\xFF"), false},
    Utf8Case{"valid_after_long_ascii", QByteArray("0123456789abcdefghij\xC3\xA9xyz"), true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- GBK

TEST(GbkText, DecodesAndEncodesChinese)
{
    EXPECT_EQ(zr::GbkToUnicode(kZhongWenGbk), kZhongWen);
    EXPECT_EQ(zr::UnicodeToGbk(kZhongWen), kZhongWenGbk);
    const QString mixed = QStringLiteral("Line ") + kZhongWen + QStringLiteral(" 12");
    EXPECT_EQ(zr::GbkToUnicode(zr::UnicodeToGbk(mixed)), mixed);
    EXPECT_EQ(zr::UnicodeToGbk(QStringLiteral("abc")), QByteArray("abc"));
    EXPECT_TRUE(zr::GbkToUnicode(QByteArray()).isEmpty());
}

TEST(GbkText, BadBytesBecomeReplacementCharacters)
{
    // One bad byte costs one U+FFFD and nothing more. After 81 the blank is not swallowed as a
    // trail byte, and after FF the four GBK bytes still pair up correctly as two characters.
    const QChar rep(0xFFFD);
    // A lead byte followed by a byte that cannot trail it, and a lead byte cut off at the end.
    EXPECT_EQ(zr::GbkToUnicode(QByteArray("a\x81\x20z")), QStringLiteral("a") + rep + QStringLiteral(" z"));
    EXPECT_EQ(zr::GbkToUnicode(QByteArray("a\xD6")), QStringLiteral("a") + rep);
    EXPECT_EQ(zr::GbkToUnicode(QByteArray("\xFF") + kZhongWenGbk), QString(rep) + kZhongWen);
}

TEST(GbkText, UnencodableCharactersBecomeQuestionMarks)
{
    // U+1F600 (a surrogate pair) has no GBK form: one '?' for the whole pair.
    const QString text = QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80") + kZhongWen;
    EXPECT_EQ(zr::UnicodeToGbk(text), QByteArray("a?") + kZhongWenGbk);
}

TEST(GbkText, ConvertsOnManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread adds only to its own element, so the counters need no lock. They are read after
    // every thread has been joined.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                if (zr::GbkToUnicode(kZhongWenGbk) != kZhongWen || zr::UnicodeToGbk(kZhongWen) != kZhongWenGbk)
                    ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(DecodeLocalText, PrefersUtf8AndFallsBackToGbk)
{
    EXPECT_EQ(zr::DecodeLocalText(kZhongWen.toUtf8()), kZhongWen);
    // These bytes reach the GBK branch because they are not valid UTF-8: D6 opens a two-byte
    // sequence, but D0 is no continuation byte.
    EXPECT_EQ(zr::DecodeLocalText(kZhongWenGbk), kZhongWen);
    EXPECT_EQ(zr::DecodeLocalText(QByteArray("ascii")), QStringLiteral("ascii"));
}

// ---------------------------------------------------------------- formatting

std::string CFormat(const char* fmt, int precision, double value)
{
    // The longest text comes from the largest double with 30 decimals: a sign, 309 digits, the
    // point and 30 more digits, 341 characters, so nothing is cut off.
    char buf[1024];
    std::snprintf(buf, sizeof buf, fmt, precision, value);
    return buf;
}

struct NumberCase { double value; int precision; };
void PrintTo(const NumberCase& c, std::ostream* os) { *os << CFormat("%.17g", 0, c.value) << " / " << c.precision; }

class FormatNumberTest : public ::testing::TestWithParam<NumberCase> {};

// FormatFixed and FormatGeneral must agree with printf byte for byte.
TEST_P(FormatNumberTest, MatchesPrintf)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(zr::FormatFixed(c.value, c.precision).toStdString(), CFormat("%.*f", c.precision, c.value));
    EXPECT_EQ(zr::FormatGeneral(c.value, c.precision).toStdString(), CFormat("%.*g", c.precision, c.value));
    EXPECT_EQ(zr::Format("%.*f", c.precision, c.value).toStdString(), CFormat("%.*f", c.precision, c.value));
}

std::vector<NumberCase> NumberCases()
{
    // Chosen where printf has special rules. 2.5 with no decimals and 0.125 with two are exact
    // ties and round to even, giving 2 and 0.12. Under %g, 1e-4 stays 0.0001 while 1e-5 becomes
    // 1e-05, and 999999.5 at precision 6 rounds up to 1e+06. Negative zero must keep its sign.
    const double values[] = {0.0, -0.0, 1.0, -1.5, 2.5, 0.125, 0.1, 3.14159265358979, 123456789.0,
                             1e-5, 1e-4, 999999.5, 1e15, 1e20, 1e300, -1.7976931348623157e308,
                             5e-324, 2.2250738585072014e-308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // A negative precision passed through '*' counts as not given, so printf falls back to 6 and
    // the functions have to do the same. The 21 values and 9 precisions make 189 cases.
    const int precisions[] = {0, 1, 2, 3, 6, 10, 17, 30, -1};
    std::vector<NumberCase> cases;
    for (double v : values)
        for (int p : precisions)
            cases.push_back({v, p});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Values, FormatNumberTest, ::testing::ValuesIn(NumberCases()));

TEST(Format, PrintfForms)
{
    EXPECT_EQ(zr::Format("%f", 3.14159), QStringLiteral("3.141590"));
    EXPECT_EQ(zr::Format("%.3f|%g|%d", 2.0005, 1e20, -42), QStringLiteral("2.001|1e+20|-42"));
    // A %s argument is taken as UTF-8.
    EXPECT_EQ(zr::Format("%s=%d", "\xE4\xB8\xAD", 7), QString::fromUtf8("\xE4\xB8\xAD=7"));
    EXPECT_EQ(zr::FormatGeneral(0.5), QStringLiteral("0.5"));
    // Longer than any fixed buffer.
    const std::string longText(1000, 'x');
    EXPECT_EQ(zr::Format("%s%d", longText.c_str(), 1).size(), 1001);
}

TEST(Format, ShortestReadsBackExactly)
{
    for (double v : {0.1, 1.0 / 3.0, 1e20, -2.5e-300, 123456.789, 5e-324}) {
        const QString text = zr::FormatShortest(v);
        // The comparison is exact on purpose: the text needs enough digits to give back the same
        // double, down to 5e-324, the smallest one above zero.
        EXPECT_EQ(zr::Atof(text), v) << text.toStdString();
    }
    // Seventeen digits would also read back exactly but give 0.10000000000000001, so this asks for
    // the fewest digits that do.
    EXPECT_EQ(zr::FormatShortest(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(zr::FormatShortest(100.0), QStringLiteral("100"));
}

// ---------------------------------------------------------------- parsing

struct AtofCase { const char* text; double value; };
void PrintTo(const AtofCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AtofTest : public ::testing::TestWithParam<AtofCase> {};

TEST_P(AtofTest, TakesTheLeadingNumber)
{
    const AtofCase& c = GetParam();
    EXPECT_EQ(zr::Atof(c.text), c.value);
    EXPECT_EQ(zr::Atof(QString::fromUtf8(c.text)), c.value);
}

// Reading stops at the first character that cannot continue the number, so "1,5" gives 1 and "1e",
// with no exponent digits, gives 1. Hexadecimal is accepted here: "0x10" is 16, whereas Atoi stops
// at the x and gives 0. Both overloads must agree on each text.
INSTANTIATE_TEST_SUITE_P(Texts, AtofTest, ::testing::Values(
    AtofCase{"3.5", 3.5}, AtofCase{"  3.5abc", 3.5}, AtofCase{"\t\n -0.25", -0.25},
    AtofCase{"+2", 2.0}, AtofCase{"1e3", 1000.0}, AtofCase{"1E-2x", 0.01}, AtofCase{"-.5", -0.5},
    AtofCase{"1,5", 1.0}, AtofCase{"", 0.0}, AtofCase{"abc", 0.0}, AtofCase{"- 1", 0.0},
    AtofCase{"0x10", 16.0}, AtofCase{"1e", 1.0}, AtofCase{"12.", 12.0},
    AtofCase{"\xEF\xBC\x93", 0.0} /* full-width digit three */));

struct AtoiCase { const char* text; int value; };
void PrintTo(const AtoiCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AtoiTest : public ::testing::TestWithParam<AtoiCase> {};

TEST_P(AtoiTest, TakesTheLeadingInteger)
{
    const AtoiCase& c = GetParam();
    EXPECT_EQ(zr::Atoi(c.text), c.value);
    EXPECT_EQ(zr::Atoi(QString::fromUtf8(c.text)), c.value);
}

// Values outside the int range are clamped to the nearest limit rather than wrapped: "99999999999"
// gives 2147483647. The smallest int is spelled -2147483647 - 1 because 2147483648 does not fit an
// int literal.
INSTANTIATE_TEST_SUITE_P(Texts, AtoiTest, ::testing::Values(
    AtoiCase{"42", 42}, AtoiCase{"  -8x", -8}, AtoiCase{"12.7", 12}, AtoiCase{"+3", 3},
    AtoiCase{"", 0}, AtoiCase{"x1", 0}, AtoiCase{"0x10", 0}, AtoiCase{"007", 7},
    AtoiCase{"2147483647", 2147483647}, AtoiCase{"99999999999", 2147483647},
    AtoiCase{"-99999999999", -2147483647 - 1}, AtoiCase{"-2147483648", -2147483647 - 1}));

TEST(Atoi, NullAndLongTexts)
{
    EXPECT_EQ(zr::Atoi(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(zr::Atof(static_cast<const char*>(nullptr)), 0.0);
    // Longer than the stack buffer of the QString overload.
    const QString longNumber = QString(300, QLatin1Char(' ')) + QStringLiteral("17.25") + QString(300, QLatin1Char('0'));
    EXPECT_EQ(zr::Atof(longNumber), 17.25);
    EXPECT_EQ(zr::Atoi(longNumber), 17);
}

struct ParseCase { const char* text; bool ok; double value; };
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseDoubleTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDoubleTest, WholeText)
{
    const ParseCase& c = GetParam();
    // A marker that no row expects, so a write to v on failure shows up.
    double v = -999.0;
    EXPECT_EQ(zr::ParseDouble(QString::fromUtf8(c.text), v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : -999.0); // untouched on failure
}

// Blanks around the number and a single leading '+' are allowed. Too large a value fails, as
// "1e400" does, but one too small for a double is accepted as 0, as with "1e-400". Hexadecimal,
// nan and inf are refused, unlike the hexadecimal that Atof takes.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDoubleTest, ::testing::Values(
    ParseCase{"1.5", true, 1.5}, ParseCase{"  -2e3\t", true, -2000.0}, ParseCase{"+0.25", true, 0.25},
    ParseCase{".5", true, 0.5}, ParseCase{"7", true, 7.0}, ParseCase{"1e-400", true, 0.0},
    ParseCase{"", false, 0}, ParseCase{"   ", false, 0}, ParseCase{"1.5x", false, 0},
    ParseCase{"1 5", false, 0}, ParseCase{"1,5", false, 0}, ParseCase{"+-3", false, 0},
    ParseCase{"++3", false, 0}, ParseCase{"nan", false, 0}, ParseCase{"inf", false, 0},
    ParseCase{"1e400", false, 0}, ParseCase{"0x10", false, 0}, ParseCase{"+", false, 0}));

// Reuses ParseCase with its double value; a double holds every 32-bit integer exactly, so the cast
// back to int loses nothing.
class ParseIntTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntTest, WholeText)
{
    const ParseCase& c = GetParam();
    int v = -999;
    EXPECT_EQ(zr::ParseInt(QString::fromUtf8(c.text), v), c.ok);
    EXPECT_EQ(v, c.ok ? static_cast<int>(c.value) : -999);
}

// Out of range is a failure here, not a clamp as in Atoi: "2147483648" is refused. A fraction is
// refused even when it is zero, as in "1.0".
INSTANTIATE_TEST_SUITE_P(Texts, ParseIntTest, ::testing::Values(
    ParseCase{"12", true, 12}, ParseCase{" -7 ", true, -7}, ParseCase{"+5", true, 5},
    ParseCase{"2147483647", true, 2147483647.0}, ParseCase{"-2147483648", true, -2147483648.0},
    ParseCase{"2147483648", false, 0}, ParseCase{"1.0", false, 0}, ParseCase{"12a", false, 0},
    ParseCase{"", false, 0}, ParseCase{"-", false, 0}, ParseCase{"0x1", false, 0}));

// ---------------------------------------------------------------- process locale

// A process locale whose decimal separator is a comma must not leak into
// number text. Skipped where no such locale is installed.
TEST(NumberLocale, CommaLocaleDoesNotChangeNumbers)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : names) {
        // setlocale returns null and changes nothing when the name is not installed, so the loop
        // ends at the first one that took effect.
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The locale belongs to the whole process. The destructor resets it on every way out,
    // including the early return of ASSERT_STREQ below, so that later tests that compare with
    // snprintf still see a point.
    struct Restore { ~Restore() { std::setlocale(LC_NUMERIC, "C"); } } restore;
    char probe[32];
    // Proves that the comma is really in force; otherwise the checks below would pass without
    // testing anything.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << chosen;

    EXPECT_EQ(zr::Format("%.2f %g", 1.25, 0.5), QStringLiteral("1.25 0.5"));
    // 1.25 is exact in binary, so one decimal is a tie and goes to the even digit, 2.
    EXPECT_EQ(zr::FormatFixed(1.25, 1), QStringLiteral("1.2"));
    EXPECT_EQ(zr::FormatGeneral(-0.75), QStringLiteral("-0.75"));
    EXPECT_EQ(zr::FormatFixed(std::numeric_limits<double>::infinity(), 2), QStringLiteral("inf"));
    EXPECT_EQ(zr::Atof("1.5"), 1.5);
    EXPECT_EQ(zr::Atof("1,5"), 1.0);
    double v = 0;
    EXPECT_TRUE(zr::ParseDouble(QStringLiteral("2.75"), v));
    EXPECT_EQ(v, 2.75);
}

// Numbers shown "%f"-style with the trailing zeros and point dropped.
TEST(ZrTextFormatTrimmed, DropsTrailingZerosAndPoint)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Zeros are dropped only behind a point: 100 is first "100.000000" and ends as "100", and 10
    // with no decimals has no point, so its zero stays. -1e-7 rounds to "-0.000000" and must lose
    // the minus as well, giving "0". 1.23456789 is rounded to six decimals before any trimming.
    const Case cases[] = {
        {2.5, 6, "2.5"},        {25, 6, "25"},        {100, 6, "100"},          {-0.25, 6, "-0.25"},
        {0, 6, "0"},            {1e-7, 6, "0"},       {-1e-7, 6, "0"},          {0.000001, 6, "0.000001"},
        {2500.5, 6, "2500.5"},  {1.23456789, 6, "1.234568"}, {90, 16, "90"},    {0.5, 2, "0.5"},
        {10, 0, "10"},          {1e20, 6, "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zr::FormatTrimmed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value << " " << c.decimals;
    EXPECT_EQ(zr::FormatTrimmed(std::numeric_limits<double>::infinity()), QStringLiteral("inf"));
    EXPECT_EQ(zr::FormatTrimmed(-std::numeric_limits<double>::infinity()), QStringLiteral("-inf"));
    // The sign of a NaN carries no meaning and some C libraries print it, so a minus is removed
    // before comparing.
    EXPECT_EQ(zr::FormatTrimmed(std::numeric_limits<double>::quiet_NaN()).remove(u'-'), QStringLiteral("nan"));
}

} // namespace
