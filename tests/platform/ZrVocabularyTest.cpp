/*
 * Tests of the label lookups for line styles, point symbols, data formats and date parts, and of
 * the calculator's words. The labels come in English or Chinese by a language setting that each
 * lookup reads anew; the calculator's words ignore it. Positions count from 0, and a position
 * outside a table gives an empty string. The setting belongs to the whole process, so both
 * fixtures that change it put it back to 1 after each test.
 */
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrVocabulary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Names the encoding outright, because the expected Chinese labels are UTF-8 literals.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Every test leaves the process in English, the default.
class Vocabulary : public ::testing::Test {
protected:
    // TearDown runs even when an assertion ended the test early, so a Chinese setting cannot leak
    // into the next test.
    void TearDown() override { zr::SetLanguage(1); }
};

class VocabularyLanguage : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { zr::SetLanguage(1); }
};

// Only 1 means English; every other value means Chinese.
TEST_P(VocabularyLanguage, PicksTheTwinByTheSetting)
{
    const int language = GetParam();
    zr::SetLanguage(language);
    const bool english = language == 1;
    EXPECT_EQ(zr::LineStyleName(0), english ? U("Solid") : U("实线"));
    EXPECT_EQ(zr::PointSymbolName(6), english ? U("Inverted Triangle") : U("倒三角"));
    EXPECT_EQ(zr::DataFormatTypeName(4), english ? U("Lon/lat") : U("经纬度"));
    EXPECT_EQ(zr::DateTimePartName(2), english ? U("Moth(4)") : U("年(4)"));
    // The list and the single lookup have to agree on the order of entries.
    EXPECT_EQ(zr::LineStyleNames().first(), zr::LineStyleName(0));
    EXPECT_EQ(zr::PointSymbolNames().last(), english ? U("Long Line") : U("竖线"));
    // The calculator's words have one language.
    EXPECT_EQ(zr::CalculatorFunctionName(9), U("sin_deg"));
}

// 0, 2, -1 and 86 must all behave alike. A test name may not contain a minus sign, so -1 is
// spelled "minus1".
INSTANTIATE_TEST_SUITE_P(Settings, VocabularyLanguage, ::testing::Values(1, 0, 2, -1, 86),
                         [](const auto& info) {
                             return info.param < 0 ? "minus" + std::to_string(-info.param) : std::to_string(info.param);
                         });

TEST_F(Vocabulary, LanguageIsReadAtEachLookup)
{
    // The text fetched first must stay English after the setting changes, and the third lookup
    // must follow the setting back, so nothing may be cached across a switch.
    const QString english = zr::LineStyleName(5);
    zr::SetLanguage(0);
    const QString chinese = zr::LineStyleName(5);
    zr::SetLanguage(1);
    EXPECT_EQ(english, U("Long Dash Dot"));
    EXPECT_EQ(chinese, U("长点划线"));
    EXPECT_EQ(zr::LineStyleName(5), english);
}

TEST_F(Vocabulary, CountsMatchTheTables)
{
    // Both languages are counted, so that an entry added to only one of them is noticed.
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        EXPECT_EQ(zr::LineStyleNames().size(), zr::kLineStyleCount);
        EXPECT_EQ(zr::PointSymbolNames().size(), zr::kPointSymbolCount);
        EXPECT_EQ(zr::DataFormatTypeNames().size(), zr::kDataFormatTypeCount);
        EXPECT_EQ(zr::DateTimePartNames().size(), zr::kDateTimePartCount);
    }
    // The last valid position must have a text; a count set larger than its table would fail here.
    EXPECT_FALSE(zr::CalculatorFunctionName(zr::kCalculatorFunctionCount - 1).isEmpty());
    EXPECT_FALSE(zr::CalculatorOperatorWord(zr::kCalculatorOperatorCount - 1).isEmpty());
    // Outside a table: empty, never a neighbour's entry.
    for (int bad : {-1, 100}) {
        EXPECT_TRUE(zr::LineStyleName(bad).isEmpty());
        EXPECT_TRUE(zr::PointSymbolName(bad).isEmpty());
        EXPECT_TRUE(zr::DataFormatTypeName(bad).isEmpty());
        EXPECT_TRUE(zr::DateTimePartName(bad).isEmpty());
        EXPECT_TRUE(zr::CalculatorFunctionName(bad).isEmpty());
        EXPECT_TRUE(zr::CalculatorOperatorWord(bad).isEmpty());
    }
    // The first position past the end is the tight bound: 100 alone would miss a check that is off
    // by one.
    EXPECT_TRUE(zr::LineStyleName(zr::kLineStyleCount).isEmpty());
    EXPECT_TRUE(zr::PointSymbolName(zr::kPointSymbolCount).isEmpty());
}

TEST_F(Vocabulary, StyleAndSymbolCodes)
{
    // Style codes are negative and start at -1: position = -code - 1. So -6 gives 5, the "Long
    // Dash Dot" entry, and -15 gives 14.
    EXPECT_EQ(zr::LineStyleName(zr::PositionFromStyleCode(-6)), U("Long Dash Dot"));
    EXPECT_EQ(zr::PointSymbolName(zr::PositionFromStyleCode(-15)), U("Long Line"));
    EXPECT_EQ(zr::PositionFromStyleCode(-1), 0);
    EXPECT_EQ(zr::StyleCodeFromPosition(0), -1);
    EXPECT_EQ(zr::StyleCodeFromPosition(14), -15);
    for (int position = 0; position < zr::kPointSymbolCount; ++position)
        EXPECT_EQ(zr::PositionFromStyleCode(zr::StyleCodeFromPosition(position)), position);
    // Codes of 0 and above name no entry.
    for (int code : {0, 1, 6})
        EXPECT_EQ(zr::PositionFromStyleCode(code), -1) << code;
}

// An index of -1 means that the word is not in that table. No word here is in both.
struct WordCase { const char* word; int function; int op; };
// The quotes keep the empty word visible in a failure message.
void PrintTo(const WordCase& c, std::ostream* os) { *os << '"' << c.word << '"'; }

class CalculatorWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(CalculatorWordTest, ComparesWithoutCase)
{
    const WordCase& c = GetParam();
    EXPECT_EQ(zr::FindCalculatorFunction(U(c.word)), c.function);
    EXPECT_EQ(zr::FindCalculatorOperator(U(c.word)), c.op);
}

// Only whole words match: neither "si" nor "sinx" finds "sin", and "=" does not find "==". The
// empty word finds nothing rather than the first entry.
INSTANTIATE_TEST_SUITE_P(Words, CalculatorWordTest, ::testing::Values(
    WordCase{"sin", 0, -1}, WordCase{"SIN", 0, -1}, WordCase{"Sin_Deg", 9, -1},
    WordCase{"TANH_DEG", 17, -1}, WordCase{"Ln", 18, -1}, WordCase{"pow", 29, -1},
    WordCase{"sinx", -1, -1}, WordCase{"si", -1, -1}, WordCase{"", -1, -1},
    WordCase{"==", -1, 0}, WordCase{">", -1, 3}, WordCase{"<=", -1, 5}, WordCase{"||", -1, 7},
    WordCase{"=", -1, -1}, WordCase{"&", -1, -1}));

// Minutes and seconds of time (7, 8) and of arc (10, 11) share labels; a
// lookup by code gives the entry of that code, in both languages.
TEST_F(Vocabulary, SharedDateTimeLabelsByCode)
{
    struct Case { int code; const char* english; const char* chinese; };
    const Case cases[] = {{6, "Hour(2)", "时(2)"}, {7, "Minute(2)", "分(2)"}, {8, "Second(2)", "秒(2)"},
                          {9, "Degree(3)", "度(3)"}, {10, "Minute(2)", "分(2)"}, {11, "Second(2)", "秒(2)"},
                          {0, "None", "无"}, {4, "Moth(English)", "月(英)"}};
    for (const Case& c : cases) {
        zr::SetLanguage(1);
        EXPECT_EQ(zr::DateTimePartName(c.code), U(c.english)) << c.code;
        // 2 stands for Chinese here, as would any other value but 1.
        zr::SetLanguage(2);
        EXPECT_EQ(zr::DateTimePartName(c.code), U(c.chinese)) << c.code;
    }
    zr::SetLanguage(1);
    const QStringList parts = zr::DateTimePartNames();
    // A search by label stops at the first twin: "Minute(2)" gives 7 although 10 carries it too. A
    // label therefore cannot be turned back into its code; keep the position instead.
    EXPECT_EQ(parts.indexOf(U("Minute(2)")), 7);
    EXPECT_EQ(parts.lastIndexOf(U("Minute(2)")), 10);
}

} // namespace
