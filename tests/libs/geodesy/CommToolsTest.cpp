// Text helpers of the coordinate dialogs: splitting, number checks and the
// UTM zone / central meridian coupling.
#include "libs/geodesy/CommTools.h"

#include <gtest/gtest.h>

namespace {

TEST(CommTools, NumbersAcceptedAndRefused)
{
    struct Case {
        const char* text;
        bool number;
    };
    // Accepted are plain decimals with an optional sign, exponent and outer blanks. Refused are
    // also forms that a C parser may take, such as "inf", "nan" and "0x10", and "1e999", which
    // overflows a double.
    const Case cases[] = {
        {"0", true},      {"-12.5", true},  {"+3", true},      {".5", true},    {"5.", true},
        {" 7 ", true},    {"1e-3", true},   {"2.5E+4", true},  {"", false},     {" ", false},
        {".", false},     {"-", false},     {"1e", false},     {"1e+", false},  {"inf", false},
        {"nan", false},   {"0x10", false},  {"1,5", false},    {"1.2.3", false}, {"1 2", false},
        {"1e999", false}, {"--1", false},   {"abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommTools::isNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    bool ok = false;
    // Blanks are skipped and the exponent applied: 2.5 times 10 is 25.
    EXPECT_DOUBLE_EQ(CommTools::toNumber(QStringLiteral(" +2.5e1 "), &ok), 25.0);
    EXPECT_TRUE(ok);
}

TEST(CommTools, SplitsKeyValueAndLists)
{
    QString head, tail;
    EXPECT_TRUE(CommTools::splitStringByChar(QStringLiteral("towgs84=1,2,3"), QLatin1Char('='), head, tail));
    EXPECT_EQ(head, QStringLiteral("towgs84"));
    EXPECT_EQ(tail, QStringLiteral("1,2,3"));
    // Only the first separator splits.
    EXPECT_TRUE(CommTools::splitStringByChar(QStringLiteral(" a = b=c "), QLatin1Char('='), head, tail));
    EXPECT_EQ(head, QStringLiteral("a"));
    EXPECT_EQ(tail, QStringLiteral("b=c"));
    // Without a separator the result is false, yet both outputs are written: the trimmed text goes
    // to head and tail is emptied, so "b=c" from the call before does not linger.
    EXPECT_FALSE(CommTools::splitStringByChar(QStringLiteral(" plain "), QLatin1Char('='), head, tail));
    EXPECT_EQ(head, QStringLiteral("plain"));
    EXPECT_TRUE(tail.isEmpty());

    EXPECT_EQ(CommTools::splitStringByChar(QStringLiteral("1, 2 ,3"), QLatin1Char(',')),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Empty items stay, so that a count check sees them.
    EXPECT_EQ(CommTools::splitStringByChar(QStringLiteral("1,,2"), QLatin1Char(',')).size(), 3);
    // Blank text gives no items at all, not one empty item.
    EXPECT_TRUE(CommTools::splitStringByChar(QStringLiteral("  "), QLatin1Char(',')).isEmpty());
}

TEST(CommTools, UtmZoneAndCentralMeridianCouple)
{
    struct ZoneCase {
        int zone;
        int meridian;
    };
    // The meridian is 6 * zone - 183: zone 50 gives 300 - 183 = 117.
    for (const ZoneCase& c : {ZoneCase{1, -177}, ZoneCase{31, 3}, ZoneCase{50, 117}, ZoneCase{60, 177}}) {
        int m = 0;
        ASSERT_TRUE(CommTools::utmCentralMeridian(c.zone, m)) << c.zone;
        EXPECT_EQ(m, c.meridian) << c.zone;
    }
    for (int bad : {0, 61, -1}) {
        // The odd start value shows that a refused zone leaves the output untouched.
        int m = 12345;
        EXPECT_FALSE(CommTools::utmCentralMeridian(bad, m)) << bad;
        EXPECT_EQ(m, 12345);
    }
    struct MeridianCase {
        int meridian;
        int zone;
    };
    // These values match (meridian + 183) / 6 without the remainder: 119 gives 302 / 6 = 50, 123
    // gives 306 / 6 = 51, and 180 gives 363 / 6 = 60. Success alone does not prove a usable zone,
    // since -179 gives 4 / 6 = 0; a caller has to ask isUtmZone as well.
    for (const MeridianCase& c : {MeridianCase{3, 31}, MeridianCase{180, 60}, MeridianCase{-177, 1},
                                  MeridianCase{-179, 0}, MeridianCase{-178, 0}, MeridianCase{117, 50},
                                  MeridianCase{119, 50}, MeridianCase{120, 50}, MeridianCase{123, 51}}) {
        int z = -1;
        ASSERT_TRUE(CommTools::utmZoneOfMeridian(c.meridian, z)) << c.meridian;
        EXPECT_EQ(z, c.zone) << c.meridian;
    }
    // A meridian outside -179..180 has no zone; -179 and -178 give zone 0,
    // which is not a zone.
    int z = 7;
    EXPECT_FALSE(CommTools::utmZoneOfMeridian(-180, z));
    EXPECT_FALSE(CommTools::utmZoneOfMeridian(181, z));
    EXPECT_EQ(z, 7);
    EXPECT_FALSE(CommTools::isUtmZone(0));

    struct LeadCase {
        const char* text;
        int value;
    };
    // Leading blanks are skipped and reading stops at the first character that is no digit. No
    // digits, or a number too large for an int, give 0, which cannot be told from a real "0".
    for (const LeadCase& c : {LeadCase{"50", 50}, LeadCase{" 12abc", 12}, LeadCase{"-177", -177},
                              LeadCase{"abc", 0}, LeadCase{"", 0}, LeadCase{"99999999999", 0}})
        EXPECT_EQ(CommTools::leadingInteger(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
