// The record the chooser starts from, derived from a name and a proj4 text.
#include "ChooserTestSupport.h"

namespace {

using ChooserRecordTest = chooser_test::ChooserFixture;

TEST_F(ChooserRecordTest, DerivedFromNameAndText)
{
    struct Case {
        const char* name;
        const char* proj4;
        int kind;
        const char* unit;
        const char* ellipsoid;
        const char* datum;
        const char* system;
    };
    const Case cases[] = {
        {"anything", "", 2, "", "", "", ""},
        {"", "   ", 2, "", "", "", ""},
        {"Longitude and Latitude", " +proj=longlat +ellps=krass +no_defs", 1, "Degree", "krass", "", ""},
        // The same ellipsoid given only by its axes, as "%lf" writes them.
        {"Longitude and Latitude", " +proj=longlat +a=6378245.000000 +b=6356863.018773 +no_defs", 1, "Degree", "krass",
         "", ""},
        {"Longitude and Latitude", " +proj=longlat +ellps=krass +towgs84=1,2,3 +to_meter=5 +no_defs", 1, "Degree",
         "krass", "towgs84=1,2,3", ""},
        // A projected text without a name is undefined.
        {"", " +proj=utm +zone=50 +ellps=WGS84 +no_defs", 2, "", "", "", ""},
        // The ellipsoid comes from the stored system, the unit and shift from the text.
        {"Beijing 1954 / 3-degree Gauss-Kruger CM 117E",
         " +proj=tmerc +lon_0=117 +ellps=WGS84 +towgs84=1,2,3,4,5,6,7 +units=km +no_defs", 0, "km", "krass",
         "towgs84=1,2,3,4,5,6,7", "Beijing 1954 / 3-degree Gauss-Kruger CM 117E"},
        {"Beijing 1954 / 3-degree Gauss-Kruger CM 117E", " +proj=tmerc +lon_0=117 +ellps=krass +to_meter=0.3048 +no_defs",
         0, "ft", "krass", "", "Beijing 1954 / 3-degree Gauss-Kruger CM 117E"},
        {"", " +proj=Unknown +to_meter=0.3048 +no_defs", 2, "ft", "", "", ""},
        {"", " +proj=Unknown +to_meter=junk +no_defs", 2, "m", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " | " + c.proj4);
        CoordSystemParam p;
        p.SetFromProj4(*m_table, QString::fromUtf8(c.name), QString::fromUtf8(c.proj4));
        EXPECT_EQ(p.m_nSystemKind, c.kind);
        EXPECT_EQ(p.m_strUnitName, QString::fromUtf8(c.unit));
        EXPECT_EQ(p.m_strEllipsoidAcronym, QString::fromUtf8(c.ellipsoid));
        EXPECT_EQ(p.m_strDatumDefinition, QString::fromUtf8(c.datum));
        EXPECT_EQ(p.m_strSystemName, QString::fromUtf8(c.system));
    }
}

} // namespace
