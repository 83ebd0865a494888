// Reading and printing proj4 texts: what the callers store must come back
// with the same method, parameters, ellipsoid, shift and unit, and must be
// accepted by the transformation.
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"

#include <gtest/gtest.h>

namespace {

// What must be read from one text. An empty string means that the text holds no such term.
struct RoundTripCase {
    const char* label;
    const char* text;
    // 0 for no usable method, 1 for geographic, 2 for a projected system.
    int method;
    const char* ellipsoid;  // EllipsoidName()
    // The values without their key, compared as text.
    const char* towgs84;
    // Filled only from a +to_meter term; a text with +units=m leaves it empty.
    const char* toMeter;
};

// In the row "utm south by datum" no +ellps is given, so the ellipsoid name has to come from the
// datum.
const RoundTripCase kRoundTrips[] = {
    {"geographic literal", " +proj=longlat +no_defs", 1, "", "", ""},
    {"geographic with datum", "+proj=longlat +ellps=krass +towgs84=15.8,-154.4,-82.3 +no_defs", 1, "krass",
     "15.8,-154.4,-82.3", ""},
    {"utm", "+proj=utm +zone=50 +ellps=WGS84 +units=m +no_defs", 2, "WGS84", "", ""},
    {"utm south by datum", "+proj=utm +zone=33 +south +datum=WGS84 +units=m +no_defs", 2, "WGS84", "", ""},
    {"gauss-krueger", "+proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=39500000 +y_0=0 +ellps=krass +units=m", 2,
     "krass", "", ""},
    {"lambert", "+proj=lcc +lat_1=25 +lat_2=47 +lat_0=0 +lon_0=105 +x_0=0 +y_0=0 +ellps=WGS84 +to_meter=1", 2,
     "WGS84", "", "1"},
    {"seven-parameter shift",
     "+proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass "
     "+towgs84=24.47,-130.89,-81.56,0,0,0.13,-0.22 +units=m +no_defs",
     2, "krass", "24.47,-130.89,-81.56,0,0,0.13,-0.22", ""},
    {"survey feet", "+proj=tmerc +lat_0=24.3333333333333 +lon_0=-81 +k=0.999941177 +x_0=200000.0001016 +y_0=0 "
                    "+ellps=GRS80 +to_meter=0.3048006096012192 +no_defs",
     2, "GRS80", "", "0.3048006096012192"},
};

TEST(Proj4ParamAnalysis, PrintedTextsReadBackTheSame)
{
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.label);
        CProj4ParamAnalysis first;
        first.SetProj4String(QString::fromLatin1(c.text));
        EXPECT_EQ(first.GetProjMethod(), c.method);
        EXPECT_EQ(first.EllipsoidName(), QString::fromLatin1(c.ellipsoid));
        EXPECT_EQ(first.ToWgs84(), QString::fromLatin1(c.towgs84));
        EXPECT_EQ(first.to_meter(), QString::fromLatin1(c.toMeter));

        // The printed text may order or spell terms differently from the input, so it is not
        // compared with c.text. What counts is that a second reading gives the same values.
        const QString printed = first.GetProj4String();
        CProj4ParamAnalysis second;
        second.SetProj4String(printed);
        EXPECT_EQ(second.projMethod(), first.projMethod()) << printed.toStdString();
        EXPECT_EQ(second.m_paramList, first.m_paramList) << printed.toStdString();
        EXPECT_EQ(second.EllipsoidName(), first.EllipsoidName());
        // The axes are compared as text, so printing may not drop a digit.
        EXPECT_EQ(second.EllipsoidA(), first.EllipsoidA());
        EXPECT_EQ(second.EllipsoidB(), first.EllipsoidB());
        EXPECT_EQ(second.ToWgs84(), first.ToWgs84());
        EXPECT_EQ(second.to_meter(), first.to_meter());
        EXPECT_EQ(second.Units(), first.Units());
        // Printing has to settle after one pass; otherwise a system would change a little whenever
        // it is loaded and stored.
        EXPECT_EQ(second.GetProj4String(), printed);

        ZrTransform transform;
        // Reading back alone would not show a text that only this parser understands, so the
        // transformation has to take it as well.
        EXPECT_TRUE(transform.SetProjSingle(printed, ZR_TRANSFORM_XY_TO_LONLAT))
            << printed.toStdString() << ": " << transform.GetLastError().toStdString();
    }
}

TEST(Proj4ParamAnalysis, TheSystemsGeographicLiteralPrintsUnchanged)
{
    CProj4ParamAnalysis a;
    a.SetProj4String(QStringLiteral(" +proj=longlat +no_defs"));
    EXPECT_EQ(a.GetProjMethod(), ZR_PROJ_METHOD_GEOGRAPHIC);
    // The leading blank is part of the result: the printer puts one before each term, including
    // the first.
    EXPECT_EQ(a.GetProj4String(), QStringLiteral(" +proj=longlat +no_defs"));
    // The unit follows from the geographic method, as the text has no unit term.
    EXPECT_EQ(a.Units(), QStringLiteral("Degree"));
}

TEST(Proj4ParamAnalysis, MethodCodes)
{
    struct Case {
        const char* text;
        int method;
    };
    // A missing method and the name "Unknown" give 0, and the three spellings of longlat count as
    // geographic. Another name gives 2 without being checked, even "somethingelse", so code 2 does
    // not promise that a transformation will work.
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"+proj=Unknown +to_meter=0.3048 +no_defs", 0},
        {"+ellps=WGS84 +no_defs", 0},
        {"+proj=latlong +datum=WGS84", 1},
        {"+proj=lonlat", 1},
        {"+proj=utm +zone=50", 2},
        {"+proj=merc", 2},
        {"+proj=somethingelse +x_0=1", 2},
    };
    for (const Case& c : cases) {
        CProj4ParamAnalysis a;
        a.SetProj4String(QString::fromLatin1(c.text));
        EXPECT_EQ(a.GetProjMethod(), c.method) << c.text;
    }
    // An analysis that never read a text has no method and prints nothing.
    EXPECT_EQ(CProj4ParamAnalysis().GetProjMethod(), 0);
    EXPECT_TRUE(CProj4ParamAnalysis().GetProj4String().isEmpty());
}

TEST(Proj4ParamAnalysis, GeographicSystemKeepsItsDatumAndEllipsoid)
{
    // Built the way the chooser builds a geographic result, but with the
    // datum of the system it came from: the ellipsoid and shift are printed.
    CProj4ParamAnalysis a;
    a.setMethod(QStringLiteral("longlat"));
    a.setEllipsoidName(QStringLiteral("krass"));
    a.setToWgs84(QStringLiteral("15.8,-154.4,-82.3"));
    a.setto_meter(QStringLiteral("1.000000"));  // no unit on a geographic text
    const QString printed = a.GetProj4String();
    EXPECT_EQ(printed, QStringLiteral(" +proj=longlat +ellps=krass +towgs84=15.8,-154.4,-82.3 +no_defs"));

    CProj4ParamAnalysis datum;
    datum.SetProj4String(QStringLiteral("+proj=longlat +datum=WGS84 +no_defs"));
    EXPECT_EQ(datum.EllipsoidName(), QStringLiteral("WGS84"));
    // A datum read from a text is printed as a datum again and not broken up into ellipsoid and
    // shift.
    EXPECT_TRUE(datum.GetProj4String().contains(QStringLiteral("+datum=WGS84")));
}

TEST(Proj4ParamAnalysis, ToMeterIsWrittenWithFullPrecision)
{
    const CUnitList units;
    struct Case {
        const char* typed;     // as "%lf" prints the unit's factor
        const char* unitName;  // what it means
    };
    // Six decimals are just enough to tell the three feet apart: 0.304801, 0.304800 and 0.304798.
    // The setter has to recognise the unit from the rounded factor and store the exact one; the US
    // survey foot, 1200 / 3937 m, is 0.3048006096 and not 0.304801.
    const Case cases[] = {{"0.304801", "us-ft"}, {"0.304800", "ft"}, {"0.304798", "ind-ft"},
                          {"1.000000", "m"},     {"20.116840", "us-ch"}};
    for (const Case& c : cases) {
        CProj4ParamAnalysis a;
        // Starts with kilometres, so that a leftover old unit would show up in the checks.
        a.SetProj4String(QStringLiteral("+proj=tmerc +lon_0=117 +ellps=krass +units=km"));
        a.setto_meter(QString::fromLatin1(c.typed));
        const double exact = units.findRatioInProj(QString::fromLatin1(c.unitName));
        // Compared without tolerance: the stored text needs enough digits to turn back into the
        // same double.
        EXPECT_EQ(a.to_meter().toDouble(), exact) << c.typed;
        EXPECT_EQ(a.calto_meters(), exact) << c.typed;
        EXPECT_EQ(a.Units(), QString::fromLatin1(c.unitName)) << c.typed;
        // The unit term is replaced, not doubled.
        EXPECT_FALSE(a.GetProj4String().contains(QStringLiteral("+units"))) << c.typed;
    }
    // A factor of no known unit is kept as given.
    CProj4ParamAnalysis odd;
    odd.SetProj4String(QStringLiteral("+proj=tmerc +ellps=krass"));
    odd.setto_meter(QStringLiteral("2.5"));
    EXPECT_EQ(odd.to_meter(), QStringLiteral("2.5"));
    EXPECT_TRUE(odd.Units().isEmpty());
    // Unreadable: no unit term at all, and metres per unit falls back to 1.
    odd.setto_meter(QStringLiteral("abc"));
    EXPECT_TRUE(odd.to_meter().isEmpty());
    EXPECT_EQ(odd.calto_meters(), 1.0);
}

TEST(Proj4ParamAnalysis, EllipsoidTermsAsTheChooserSetsThem)
{
    const QString stored =
        QStringLiteral(" +proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");  // a library system's text
    // A library ellipsoid: the name alone; the stored datum gives way.
    CProj4ParamAnalysis named;
    named.SetProj4String(stored);
    // Setting a name drops the stored +datum, which would otherwise name a second ellipsoid in the
    // same text.
    named.setEllipsoidName(QStringLiteral("krass"));
    // The axes are emptied because they win over the name when the text is printed, as the second
    // half of this test shows.
    named.setEllipsoidA(QString());
    named.setEllipsoidB(QString());
    named.m_strToWgs84.clear();
    // Replaces +units=m, and the factor is printed as 1, without the trailing zeros.
    named.setto_meter(QStringLiteral("1.000000"));
    EXPECT_EQ(named.GetProj4String(), QStringLiteral(" +proj=utm +zone=50 +ellps=krass +to_meter=1 +no_defs"));

    // An ellipsoid given by its axes: PROJ gets the axes.
    CProj4ParamAnalysis axes;
    axes.SetProj4String(stored);
    // Not a name that PROJ knows for +ellps, so it must not reach the printed text; the two axes
    // stand in for it.
    axes.setEllipsoidName(QStringLiteral("EPSG:7012"));
    axes.setEllipsoidA(QStringLiteral("6378249.145000"));
    axes.setEllipsoidB(QStringLiteral("6356514.966398"));
    axes.setToWgs84(QStringLiteral("-166,-15,204"));
    const QString printed = axes.GetProj4String();
    // The axes keep their six decimals as given. No factor was set on this one, so +units=m from
    // the stored text stays.
    EXPECT_EQ(printed, QStringLiteral(" +proj=utm +zone=50 +a=6378249.145000 +b=6356514.966398 "
                                      "+towgs84=-166,-15,204 +units=m +no_defs"));
    ZrTransform t;
    EXPECT_TRUE(t.SetProjSingle(printed, ZR_TRANSFORM_LONLAT_TO_XY)) << t.GetLastError().toStdString();
}

TEST(Proj4ParamAnalysis, ShapeTermsBecomeTheSemiMinorAxis)
{
    struct Case {
        const char* text;
        double b;
    };
    // For the first row b = a * (1 - 1 / rf) = 6378137 * (1 - 1 / 298.257223563), about
    // 6356752.3142. The second gives the same shape by f = 1 / rf. A radius, or a without a shape
    // term, means a sphere with b = a.
    const Case cases[] = {
        {"+proj=merc +a=6378137 +rf=298.257223563", 6356752.314245179},
        {"+proj=merc +a=6378137 +f=0.0033528106647474805", 6356752.314245179},
        {"+proj=merc +R=6371000", 6371000.0},
        {"+proj=merc +a=6371000", 6371000.0},
    };
    for (const Case& c : cases) {
        CProj4ParamAnalysis a;
        a.SetProj4String(QString::fromLatin1(c.text));
        EXPECT_NEAR(a.EllipsoidB().toDouble(), c.b, 1e-6) << c.text;
        // The shape is held by b from here on; printing +rf as well would state it twice.
        EXPECT_FALSE(a.GetProj4String().contains(QStringLiteral("+rf"))) << c.text;
    }
}

TEST(Proj4ParamAnalysis, ParameterListHoldsOnlyTheMethodsTerms)
{
    CProj4ParamAnalysis a;
    a.SetProj4String(QStringLiteral("+proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass "
                                    "+towgs84=1,2,3 +nadgrids=@null +units=m +no_defs +type=crs"));
    // Five terms remain: lat_0, lon_0, k, x_0 and y_0. Ellipsoid, shift, grids and unit are kept
    // apart from the list.
    ASSERT_EQ(a.m_paramList.size(), 5u);
    // The list keeps the order of the text, which the printed result follows.
    EXPECT_EQ(a.m_paramList[0], (CProj4ParamAnalysis::Param{QStringLiteral("lat_0"), QStringLiteral("0")}));
    EXPECT_EQ(a.findparamValue(QStringLiteral("lon_0")), QStringLiteral("117"));
    EXPECT_TRUE(a.findparamValue(QStringLiteral("ellps")).isEmpty());
    // Replacing the list (as a user system does) keeps the frame terms.
    a.m_paramList = {{QStringLiteral("zone"), QStringLiteral("49")}};
    a.setMethod(QStringLiteral("utm"));
    // Method and list were replaced, while ellipsoid, shift, grids and unit come from the first
    // text. The +type=crs term is not printed.
    EXPECT_EQ(a.GetProj4String(),
              QStringLiteral(" +proj=utm +zone=49 +ellps=krass +towgs84=1,2,3 +nadgrids=@null +units=m +no_defs"));
    // Defaults are there for an analysis that holds nothing.
    EXPECT_EQ(CProj4ParamAnalysis::findDefaultparamValue(QStringLiteral("zone")), QStringLiteral("1"));
    // A scale defaults to 1, since 0 would squeeze the whole map into a point; zones start at 1 as
    // well.
    EXPECT_EQ(CProj4ParamAnalysis::findDefaultparamValue(QStringLiteral("k")), QStringLiteral("1"));
    EXPECT_EQ(CProj4ParamAnalysis::findDefaultparamValue(QStringLiteral("lat_0")), QStringLiteral("0"));
}

} // namespace
