// Units: names survive a trip through their factor (also when the factor was
// printed with six decimals), and the factors callers divide by are never 0.
#include "libs/geodesy/CUnitList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace {

// Two units whose factors print alike could not both pass. The lookup must also forgive the
// rounding: 1200/3937 prints as 0.304801, about 4e-7 away from the real factor.
TEST(UnitList, LengthNamesRoundTripThroughTheirPrintedFactor)
{
    const CUnitList units;
    // Must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_FALSE(units.lengthUnits().empty());
    EXPECT_EQ(units.lengthUnits().front().name, QStringLiteral("m"));
    std::set<QString> names;
    for (const ZrUnit& u : units.lengthUnits()) {
        EXPECT_TRUE(names.insert(u.name).second) << "duplicate " << u.name.toStdString();
        EXPECT_EQ(units.findUnitnameInProj(units.findRatioInProj(u.name)), u.name);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%lf", units.findRatioInProj(u.name));
        EXPECT_EQ(units.findUnitnameInProj(std::atof(printed)), u.name) << printed;
    }
}

TEST(UnitList, RatiosAreUsableDivisors)
{
    const CUnitList units;
    const double degreeMetres = units.findRatioInProj(QStringLiteral("Degree"));
    // One degree along the WGS 84 equator: 6378137 * pi / 180 metres.
    EXPECT_NEAR(degreeMetres, 111319.49079327357, 1e-6);
    // Unknown names must also give a finite, positive factor, because callers divide by it
    // unchecked.
    for (const char* name : {"", "no such unit", "Degree", "Radian", "M"}) {
        const double r = units.findRatioInProj(QString::fromLatin1(name));
        EXPECT_TRUE(std::isfinite(r) && r > 0.0) << name;
    }
    EXPECT_EQ(units.findRatioInProj(QStringLiteral("us-ft")), 1200.0 / 3937.0);
}

TEST(UnitList, AngleUnitsAndUnmatchedLookups)
{
    const CUnitList units;
    EXPECT_EQ(units.findUnitnameInGeo(0.017453292519943295), QStringLiteral("Degree"));
    EXPECT_EQ(units.findRatioInGeo(QStringLiteral("Degree")), 0.017453292519943295);
    // Unlike the length lookup, the angle lookup answers an unmatched name with 0, so its result
    // has to be tested before dividing. "m" is a length and therefore unmatched here.
    EXPECT_EQ(units.findRatioInGeo(QStringLiteral("m")), 0.0);
    EXPECT_TRUE(units.findUnitnameInGeo(0.5).isEmpty());
    for (double bad : {0.0, -1.0, 2.0, std::nan(""), HUGE_VAL})
        EXPECT_TRUE(units.findUnitnameInProj(bad).isEmpty()) << bad;
    EXPECT_FALSE(units.lengthCaption().isEmpty());
    EXPECT_FALSE(units.angleCaption().isEmpty());
}

} // namespace
