// The coordinate tables: the library's rows from PROJ's database, lookups,
// and the user's datums and systems kept in their file.
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CProjectionTable.h"
#include "libs/geodesy/GeoUserStore.h"
#include "platform/text/ZrLanguage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace {

QString lf(int n)
{
    // The line feed is part of what insertnewSrs has to cope with: the stored identifier must be
    // the bare number.
    return QString::asprintf("%d\n", n);  // as the chooser hands identifiers over
}

// A user system as the chooser completes it for a new row.
Srs newUserSystem(const CProjectionTable& table, const QString& name, int zone)
{
    // The identifiers are worked out from the table as it is at the time of the call. Two systems
    // built before either is stored would therefore carry the same ones, so the tests build each
    // right at its insert.
    Srs s;
    s.description = name;
    s.projection_acronym = QStringLiteral("utm");
    s.ellipse_acronym = QStringLiteral("krass");
    s.parameters = QStringLiteral(" +proj=utm +zone=%1 +ellps=krass +to_meter=1 +no_defs").arg(zone);
    // One above the largest in the column; the three columns each have their own maximum.
    s.srs_id = lf(table.systems().getMaxsrs_id() + 1);
    s.srid = lf(table.systems().getMaxsrid() + 1);
    s.auth_id = lf(table.systems().getMaxauth_id() + 1);
    s.auth_name = QStringLiteral("EPSG");
    s.is_geo = QStringLiteral("0");
    s.deprecated = QStringLiteral("0");
    return s;
}

Datum newUserDatum(const QString& name, const QString& definition)
{
    // In order: ellipse, definition, datumname, datumid and marker. The ellipsoid's acronym serves
    // as datumid too. The marker stays empty here, and the table sets it when it stores the row.
    return Datum{QStringLiteral("krass"), definition, name, QStringLiteral("krass"), QString()};
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test a temporary folder of its own, so no test sees the user rows of another. The
// folder and the storage in it vanish with the fixture.
class ProjectionTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The folder "user" does not exist yet; the table has to create it on the first save.
        m_path = m_dir.filePath(QStringLiteral("user/UserCoordinateSystems.sqlite"));
    }
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(ProjectionTableTest, LibraryRowsComeFromProj)
{
    const CProjectionTable table(m_path);
    // A storage file that does not exist yet is no error.
    EXPECT_TRUE(table.GetLastError().isEmpty()) << table.GetLastError().toStdString();

    Ellipsoid e;
    ASSERT_TRUE(table.ellipsoids().selectByFieldAcronym(QStringLiteral("krass"), e));
    // Both shape fields keep their key in front of the number. The second may be rf= or b=, so a
    // reader has to look at the key before using the value.
    EXPECT_EQ(e.radius, QStringLiteral("a=6378245.0"));
    EXPECT_EQ(e.second, QStringLiteral("rf=298.3"));
    // Marker "1" stands for a library row, "0" for a user's row.
    EXPECT_EQ(e.marker, QStringLiteral("1"));
    Ellipsoid byName;
    ASSERT_TRUE(table.ellipsoids().selectByFieldName(e.name, byName));
    EXPECT_EQ(byName.acronym, e.acronym);

    Srs utm;
    ASSERT_TRUE(table.systems().selectByFieldDescription(QStringLiteral("WGS 84 / UTM zone 50N"), utm));
    EXPECT_EQ(utm.projection_acronym, QStringLiteral("utm"));
    EXPECT_EQ(utm.ellipse_acronym, QStringLiteral("WGS84"));
    // The identifier of a library system is its EPSG code: 326 for WGS 84 UTM north, followed by
    // zone 50.
    EXPECT_EQ(utm.srid, QStringLiteral("32650"));
    EXPECT_EQ(utm.auth_name, QStringLiteral("EPSG"));
    EXPECT_EQ(utm.is_geo, QStringLiteral("0"));
    EXPECT_EQ(utm.marker, QStringLiteral("1"));
    EXPECT_TRUE(table.systems().isSystemQueryByProjectionMethod(utm.description));
    CProj4ParamAnalysis a;
    // The stored parameters must be readable by the parser, since that is how a chosen system gets
    // its method and zone.
    a.SetProj4String(utm.parameters);
    EXPECT_EQ(a.GetProjMethod(), 2);
    EXPECT_EQ(a.findparamValue(QStringLiteral("zone")), QStringLiteral("50"));

    // Gauss-Krueger on Krassovsky, and regional datums of that ellipsoid.
    Srs gk;
    ASSERT_TRUE(table.systems().selectByFieldDescription(QStringLiteral("Beijing 1954 / 3-degree Gauss-Kruger CM 117E"),
                                                         gk));
    EXPECT_EQ(gk.ellipse_acronym, QStringLiteral("krass"));
    const std::vector<Datum> krassDatums = table.datums().selectByFieldEllipse(QStringLiteral("krass"));
    ASSERT_FALSE(krassDatums.empty());

    // Every library row is whole: systems name a known method and ellipsoid
    // (where PROJ gives one), datums a valid shift, identifiers stay below
    // the user range.
    for (const Datum& d : table.datums().rows()) {
        // Fatal checks, so one bad row ends the test instead of flooding the log with thousands of
        // lines.
        ASSERT_TRUE(zrgeo::IsDatumDefinition(d.definition)) << d.definition.toStdString();
        Ellipsoid owner;
        ASSERT_TRUE(table.ellipsoids().selectByFieldAcronym(d.ellipse, owner)) << d.datumname.toStdString();
        EXPECT_EQ(d.marker, QStringLiteral("1"));
    }
    for (const Srs& s : table.systems().rows()) {
        int id = 0;
        ASSERT_TRUE(zrgeo::ParseIdentifier(s.srid, id)) << s.description.toStdString();
        // This gap keeps EPSG codes and user identifiers apart; a library row at or above the base
        // would push the identifiers of new user systems upwards.
        EXPECT_LT(id, CProjectionTable::kUserIdBase);
        // Geographic systems have no projection to look up.
        if (s.is_geo != QLatin1String("0"))
            continue;
        Projection p;
        EXPECT_TRUE(table.projections().selectByFieldAcronym(s.projection_acronym, p)) << s.description.toStdString();
    }
    // The first row has to be utm, whatever order PROJ lists its methods in.
    EXPECT_EQ(table.projections().rows().front().acronym, QStringLiteral("utm"));
}

TEST_F(ProjectionTableTest, ParameterDictionaries)
{
    const CProjectionTable table(m_path);
    // Fails on an empty table, where the loop below would pass without checking a thing.
    ASSERT_FALSE(table.projections().rows().empty());
    for (const Projection& p : table.projections().rows()) {
        // The dictionary lists key and label pairs, the key as it stands in a proj4 text.
        const auto dict = table.findProjectParaDiclist(p);
        EXPECT_LE(dict.size(), 8u) << p.acronym.toStdString();
        for (const auto& [key, label] : dict) {
            EXPECT_FALSE(label.isEmpty());
            // Each key needs a default, so that a parameter the user has not filled in still has a
            // value.
            EXPECT_FALSE(CProj4ParamAnalysis::findDefaultparamValue(key).isEmpty());
        }
    }
    Projection utm;
    ASSERT_TRUE(table.projections().selectByFieldAcronym(QStringLiteral("utm"), utm));
    const auto utmDict = table.findProjectParaDiclist(utm);
    // Only the zone: a UTM text carries no origin, scale or offsets, because the zone fixes them.
    ASSERT_EQ(utmDict.size(), 1u);
    EXPECT_EQ(utmDict[0].first, QStringLiteral("zone"));

    Projection tmerc;
    ASSERT_TRUE(table.projections().selectByFieldAcronym(QStringLiteral("tmerc"), tmerc));
    Projection byName;
    ASSERT_TRUE(table.projections().selectByFieldName(tmerc.name, byName));
    EXPECT_EQ(byName.acronym, QStringLiteral("tmerc"));
    const auto dict = table.findProjectParaDiclist(tmerc);
    // The two labels the user dialog range-checks, spelled exactly.
    bool lat = false, lon = false;
    for (const auto& [key, label] : dict) {
        // The flags gather over the whole list, so the order of the entries does not matter. Key
        // and label have to match in the same entry.
        lat = lat || (key == QLatin1String("lat_0") && label == QLatin1String("Latitude of Origin"));
        lon = lon || (key == QLatin1String("lon_0") && label == QLatin1String("Longitude of Origin"));
    }
    EXPECT_TRUE(lat && lon);
}

TEST_F(ProjectionTableTest, EllipsoidFoundByNameAndBySixDecimalAxesIsTheSameRow)
{
    const CProjectionTable table(m_path);
    for (const Ellipsoid& e : table.ellipsoids().rows()) {
        SCOPED_TRACE(e.acronym.toStdString());
        // The axis terms as the chooser derives and prints them.
        const double a = e.radius.mid(e.radius.indexOf(QLatin1Char('=')) + 1).toDouble();
        // Takes the number after the equals sign; it is the inverse flattening or the semi-minor
        // axis, depending on the key.
        const double p = e.second.mid(e.second.indexOf(QLatin1Char('=')) + 1).toDouble();
        // With rf the axis is a * (1 - 1 / rf). For krass this is 6378245 * (1 - 1 / 298.3), about
        // 6356863.019.
        const double b = e.second.startsWith(QLatin1String("rf=")) ? (1.0 - 1.0 / p) * a : p;
        char ta[32], tb[32];
        // "%lf" keeps six decimals, so b may be off by half a millionth of a metre from here on.
        std::snprintf(ta, sizeof ta, "%lf", a);
        std::snprintf(tb, sizeof tb, "%lf", b);
        CProj4ParamAnalysis byAxes;
        byAxes.SetProj4String(QStringLiteral("+proj=longlat +a=%1 +b=%2").arg(QLatin1String(ta), QLatin1String(tb)));
        const double ra = std::atof(byAxes.EllipsoidA().toLatin1().constData());
        const double rb = std::atof(byAxes.EllipsoidB().toLatin1().constData());
        Ellipsoid found;
        // The lookup takes the inverse flattening and not b, so it is rebuilt as a / (a - b). The
        // rounding of b moves 298.3 by about 7e-9, while WGS 84 and GRS 80 lie about 1.5e-6 apart.
        // The lookup's tolerance has to sit between the two: tighter loses the row, wider mixes up
        // the ellipsoids. For a sphere the division gives infinity.
        ASSERT_TRUE(table.ellipsoids().selectByFieldRadiusAndParametre2(ra, ra / (ra - rb), found));
        // PROJ lists a few ellipsoids twice under two names (WGS 66 and
        // NWL 9D); the axes then find the first of them.
        if (found.acronym != e.acronym) {
            EXPECT_EQ(found.radius, e.radius) << found.acronym.toStdString();
            EXPECT_EQ(found.second, e.second) << found.acronym.toStdString();
        }
    }
    // WGS 84 and GRS 80 differ only in the ninth digit of the flattening.
    Ellipsoid w, g;
    ASSERT_TRUE(table.ellipsoids().selectByFieldRadiusAndParametre2(6378137.0, 298.257223563, w));
    ASSERT_TRUE(table.ellipsoids().selectByFieldRadiusAndParametre2(6378137.0, 298.257222101, g));
    EXPECT_EQ(w.acronym, QStringLiteral("WGS84"));
    EXPECT_EQ(g.acronym, QStringLiteral("GRS80"));
    Ellipsoid none;
    // Values that fit no row give no result; the nearest ellipsoid is not offered instead.
    EXPECT_FALSE(table.ellipsoids().selectByFieldRadiusAndParametre2(6000000.0, 300.0, none));
    EXPECT_FALSE(table.ellipsoids().selectByFieldRadiusAndParametre2(NAN, 300.0, none));
    // A geographic text without ellipsoid terms reads as a = b = 0.
    EXPECT_FALSE(table.ellipsoids().selectByFieldRadiusAndParametre2(0.0, NAN, none));
    // A sphere: a / (a - b) divides by zero.
    Ellipsoid sphere;
    // HUGE_VAL is infinity here, the value the division above gives for equal axes.
    ASSERT_TRUE(table.ellipsoids().selectByFieldRadiusAndParametre2(6370997.0, HUGE_VAL, sphere));
    EXPECT_EQ(sphere.acronym, QStringLiteral("sphere"));
}

TEST_F(ProjectionTableTest, DatumFoundAgainByItsShiftValues)
{
    CProjectionTable table(m_path);
    ASSERT_TRUE(table.insertnewDatum(newUserDatum(QStringLiteral("Site A"), QStringLiteral("towgs84=11.1,-22.2,33.3"))));
    struct Case {
        const char* definition;
        bool found;
    };
    // The shift is compared by its numbers and not as text: 11.10 equals 11.1, and four zeros at
    // the end turn three parameters into the same shift with seven. A difference of 0.01 is a
    // different datum, and a text with two values is no valid shift and finds nothing.
    const Case cases[] = {{"towgs84=11.1,-22.2,33.3", true},
                          {"towgs84=11.10,-22.2,33.30", true},
                          {"towgs84=11.1,-22.2,33.3,0,0,0,0", true},
                          {"towgs84=11.1,-22.2,33.31", false},
                          {"towgs84=11.1,-22.2", false},
                          {"", false}};
    for (const Case& c : cases) {
        Datum d;
        EXPECT_EQ(table.datums().selectByFieldEllipseAndDef(QStringLiteral("krass"), QString::fromLatin1(c.definition), d),
                  c.found)
            << c.definition;
        if (c.found)
            EXPECT_EQ(d.datumname, QStringLiteral("Site A"));
    }
    Datum other;
    // The same numbers on another ellipsoid are another datum, so the ellipsoid is part of the
    // key.
    EXPECT_FALSE(table.datums().selectByFieldEllipseAndDef(QStringLiteral("WGS84"),
                                                          QStringLiteral("towgs84=11.1,-22.2,33.3"), other));
}

TEST_F(ProjectionTableTest, UserRowsAreSeenAtOnceAndSurviveAReopen)
{
    {
        // This table is gone at the end of the block, so what is checked after it can only come
        // from the file.
        CProjectionTable table(m_path);
        // Without user rows the maximum is one below the base and not the largest EPSG code, so
        // the first new system gets exactly the base.
        EXPECT_EQ(table.systems().getMaxsrs_id(), CProjectionTable::kUserIdBase - 1);
        EXPECT_EQ(table.systems().getMaxsrid(), CProjectionTable::kUserIdBase - 1);
        EXPECT_EQ(table.systems().getMaxauth_id(), CProjectionTable::kUserIdBase - 1);

        // The library has krass datums of its own, so the test compares counts instead of
        // expecting one row.
        const size_t before = table.datums().selectByFieldEllipse(QStringLiteral("krass")).size();
        ASSERT_TRUE(table.insertnewDatum(newUserDatum(QStringLiteral("Mine 7"),
                                                      QStringLiteral("towgs84=1,2,3,0.1,0.2,0.3,1.5"))));
        const std::vector<Datum> datums = table.datums().selectByFieldEllipse(QStringLiteral("krass"));
        ASSERT_EQ(datums.size(), before + 1);
        // User rows follow the library's, in the order they were added, so the new one is the
        // last.
        EXPECT_EQ(datums.back().datumname, QStringLiteral("Mine 7"));
        EXPECT_EQ(datums.back().datumid, QStringLiteral("krass"));
        // Set by the table on insert; the datum was handed over with an empty marker.
        EXPECT_EQ(datums.back().marker, QStringLiteral("0"));

        ASSERT_TRUE(table.insertnewSrs(newUserSystem(table, QStringLiteral("Mine grid"), 49)));
        // Built after the first insert, so its identifiers are one higher.
        ASSERT_TRUE(table.insertnewSrs(newUserSystem(table, QStringLiteral("Mine grid 2"), 50)));
        const std::vector<Srs> krass = table.systems().selectByFieldEllipsoid_acronym(QStringLiteral("krass"));
        ASSERT_GE(krass.size(), 2u);
        EXPECT_EQ(krass[krass.size() - 2].description, QStringLiteral("Mine grid"));
        EXPECT_EQ(krass.back().description, QStringLiteral("Mine grid 2"));
        EXPECT_FALSE(table.systems().isSystemQueryByProjectionMethod(QStringLiteral("Mine grid")));
        // Two systems are stored, at the base and at the base plus 1. The maximum is up to date
        // without a reload.
        EXPECT_EQ(table.systems().getMaxsrs_id(), CProjectionTable::kUserIdBase + 1);
        EXPECT_TRUE(table.GetLastError().isEmpty()) << table.GetLastError().toStdString();
    }
    const CProjectionTable reopened(m_path);
    EXPECT_TRUE(reopened.IsStorageUsable());
    Datum d;
    // Datums are looked up by ellipsoid and name together; a name alone does not identify one.
    ASSERT_TRUE(reopened.datums().selectByFieldEllipseAndName(QStringLiteral("krass"), QStringLiteral("Mine 7"), d));
    EXPECT_EQ(d.definition, QStringLiteral("towgs84=1,2,3,0.1,0.2,0.3,1.5"));
    Srs s;
    ASSERT_TRUE(reopened.systems().selectByFieldDescription(QStringLiteral("Mine grid 2"), s));
    // Plain numbers in the user range: no line feed, no EPSG code.
    EXPECT_EQ(s.srs_id, QString::number(CProjectionTable::kUserIdBase + 1));
    EXPECT_EQ(s.srid, QString::number(CProjectionTable::kUserIdBase + 1));
    EXPECT_EQ(s.auth_id, QString::number(CProjectionTable::kUserIdBase + 1));
    EXPECT_EQ(s.auth_name, QStringLiteral("EPSG"));
    EXPECT_EQ(s.parameters, QStringLiteral(" +proj=utm +zone=50 +ellps=krass +to_meter=1 +no_defs"));
    EXPECT_EQ(s.marker, QStringLiteral("0"));
    // The maximum has to include rows read from the file, or the next system would get an
    // identifier that is already taken.
    EXPECT_EQ(reopened.systems().getMaxauth_id(), CProjectionTable::kUserIdBase + 1);
}

TEST_F(ProjectionTableTest, NewSystemIdentifiersNeverClashWithEpsgCodes)
{
    CProjectionTable table(m_path);
    struct Case {
        const char* id;  // handed over for all three columns
    };
    // An EPSG code, one with a line feed, text, an id a user row already has.
    const Case cases[] = {{"32650\n"}, {"4326"}, {"abc"}, {""}, {"1000000"}};
    int n = 0;
    // Whatever is handed over, the n-th system is stored under the base plus n - 1. The first case
    // sends an EPSG code and still gets the base; the fifth gets the base plus 4.
    for (const Case& c : cases) {
        Srs s = newUserSystem(table, QStringLiteral("System %1").arg(++n), 50);
        s.srs_id = s.srid = s.auth_id = QString::fromLatin1(c.id);
        ASSERT_TRUE(table.insertnewSrs(s)) << c.id;
        Srs stored;
        // Read back from the table because insertnewSrs may store other identifiers than the ones
        // it was given.
        ASSERT_TRUE(table.systems().selectByFieldDescription(s.description, stored));
        EXPECT_EQ(stored.srid, QString::number(CProjectionTable::kUserIdBase + n - 1)) << c.id;
        EXPECT_EQ(stored.srs_id, stored.srid);
        EXPECT_EQ(stored.auth_id, stored.srid);
    }
}

TEST_F(ProjectionTableTest, RedefineAndDeleteUserRows)
{
    CProjectionTable table(m_path);
    ASSERT_TRUE(table.insertnewSrs(newUserSystem(table, QStringLiteral("Grid"), 49)));
    Srs before;
    ASSERT_TRUE(table.systems().selectByFieldDescription(QStringLiteral("Grid"), before));

    // Redefined as the chooser does it: the existing ids, an empty auth_name.
    Srs redefined = newUserSystem(table, QStringLiteral("Grid"), 51);
    redefined.srs_id = before.srs_id;
    redefined.srid = before.srid;
    redefined.auth_id = before.auth_id;
    redefined.auth_name.clear();
    const size_t count = table.systems().rows().size();
    // The row is found by its description and replaced in place, so the row count must not change.
    ASSERT_TRUE(table.updateSrs(redefined));
    EXPECT_EQ(table.systems().rows().size(), count);
    Srs after;
    ASSERT_TRUE(table.systems().selectByFieldDescription(QStringLiteral("Grid"), after));
    EXPECT_EQ(after.srs_id, before.srs_id);
    EXPECT_EQ(after.srid, before.srid);
    // An update stores the empty auth_name as it is and does not fill in the old one.
    EXPECT_TRUE(after.auth_name.isEmpty());
    EXPECT_TRUE(after.parameters.contains(QStringLiteral("+zone=51")));

    // A datum of the same name and ellipsoid is overwritten, not doubled.
    ASSERT_TRUE(table.insertnewDatum(newUserDatum(QStringLiteral("D"), QStringLiteral("towgs84=1,2,3"))));
    // Counted after the insert, so a second row made by the update would show as one more.
    const size_t datums = table.datums().rows().size();
    ASSERT_TRUE(table.updateDatum(newUserDatum(QStringLiteral("D"), QStringLiteral("towgs84=4,5,6"))));
    EXPECT_EQ(table.datums().rows().size(), datums);
    Datum d;
    ASSERT_TRUE(table.datums().selectByFieldEllipseAndName(QStringLiteral("krass"), QStringLiteral("D"), d));
    EXPECT_EQ(d.definition, QStringLiteral("towgs84=4,5,6"));

    // Takes the row as just read from the table, so it holds the new shift and the marker "0".
    ASSERT_TRUE(table.deleteUserDatum(d));
    ASSERT_TRUE(table.deleteUserSrs(QStringLiteral("Grid")));
    EXPECT_FALSE(table.datums().selectByFieldEllipseAndName(QStringLiteral("krass"), QStringLiteral("D"), d));
    EXPECT_FALSE(table.systems().selectByFieldDescription(QStringLiteral("Grid"), after));
    // Deleting a system that is no longer there reports failure and is otherwise harmless.
    EXPECT_FALSE(table.deleteUserSrs(QStringLiteral("Grid")));
    const CProjectionTable reopened(m_path);
    EXPECT_FALSE(reopened.systems().selectByFieldDescription(QStringLiteral("Grid"), after));
    // The file must have lost both rows too; rows removed only in memory would come back on the
    // next start.
    EXPECT_EQ(reopened.datums().rows().size(), table.datums().rows().size());
}

TEST_F(ProjectionTableTest, LibraryRowsAndBadRowsAreRefused)
{
    CProjectionTable table(m_path);
    const size_t datums = table.datums().rows().size();
    const size_t systems = table.systems().rows().size();
    // Library rows come before user rows, and this table has no user rows anyway.
    const Datum library = table.datums().selectByFieldEllipse(QStringLiteral("krass")).front();
    // A user datum may not take the name of a library datum on the same ellipsoid, since the
    // lookup by name could then not tell them apart.
    EXPECT_FALSE(table.insertnewDatum(newUserDatum(library.datumname, QStringLiteral("towgs84=1,2,3"))));
    EXPECT_FALSE(table.deleteUserDatum(library));
    EXPECT_FALSE(table.insertnewSrs(newUserSystem(table, QStringLiteral("WGS 84 / UTM zone 50N"), 50)));
    EXPECT_FALSE(table.deleteUserSrs(QStringLiteral("WGS 84 / UTM zone 50N")));
    // A name of blanks counts as no name.
    EXPECT_FALSE(table.insertnewSrs(newUserSystem(table, QStringLiteral("   "), 50)));
    // A shift needs the key towgs84= and three or seven numbers. Two or six values, a wrong or
    // missing key, letters and an empty text are refused.
    for (const char* bad : {"towgs84=1,2", "towgs84=1,2,3,4,5,6", "towgs=1,2,3", "towgs84=a,b,c", "1,2,3", ""})
        EXPECT_FALSE(table.insertnewDatum(newUserDatum(QStringLiteral("X"), QString::fromLatin1(bad)))) << bad;
    // An update needs an existing row and does not fall back to inserting.
    EXPECT_FALSE(table.updateDatum(newUserDatum(QStringLiteral("never stored"), QStringLiteral("towgs84=1,2,3"))));
    EXPECT_EQ(table.datums().rows().size(), datums);
    EXPECT_EQ(table.systems().rows().size(), systems);
    EXPECT_FALSE(QFile::exists(m_path));  // nothing was changed, nothing written
}

// Writes a valid file with one datum and one system, then lets `damage` spoil it.
void makeStorage(const QString& path)
{
    CProjectionTable table(path);
    // In a helper a fatal check leaves only the helper; the calling test goes on.
    ASSERT_TRUE(table.insertnewDatum(newUserDatum(QStringLiteral("D"), QStringLiteral("towgs84=1,2,3"))));
    ASSERT_TRUE(table.insertnewSrs(newUserSystem(table, QStringLiteral("S"), 50)));
}

void runSql(const QString& path, const char* sql, const char* value)
{
    // Runs one statement on the file behind the table's back, to plant content that the table
    // would refuse itself. When value is not null it is bound to ?1.
    sqlite3* db = nullptr;
    // Opened without the create flag: a wrong path fails here instead of making a new, empty
    // database.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
    if (value)
        sqlite3_bind_text(st, 1, value, -1, SQLITE_STATIC);
    // SQLITE_DONE means finished without a result row, so this helper does not suit statements
    // that return rows. The check is not fatal, so the two calls below still run.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // The statement must be finalized first; sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(ProjectionTableTest, DamagedStorageGivesAClearErrorAndChangesNothing)
{
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas in the table cannot capture and get the path as
        // an argument.
        void (*damage)(const QString& path);
    };
    // The first three cases spoil the bytes of the file. The others go through SQLite and leave a
    // readable database whose contents break a rule, so opening the file without an error is not
    // enough of a check for the table.
    const Case cases[] = {
        {"garbage bytes",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // SQLite files start with a fixed header text, which these repeated bytes lack.
             f.write(QByteArray(3000, '\x5a'));
         }},
        {"empty file",
         [](const QString& p) {
             QFile f(p);
             // SQLite itself takes a file of zero bytes for a new, empty database, so the table
             // has to notice that its own content is missing.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         }},
        {"cut in half",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() / 2));
         }},
        {"another program's database",
         [](const QString& p) {
             // The application id is a number in the header of an SQLite file that tells whose
             // database it is. The tables and rows stay intact here, so the id alone must be
             // enough to refuse the file.
             runSql(p, "PRAGMA application_id = 42", nullptr);
         }},
        // A TEXT column turns numbers into text; a blob it keeps.
        {"a value that is not text",
         [](const QString& p) { runSql(p, "UPDATE user_srs SET srid = x'3137'", nullptr); }},
        {"an identifier that is not a number",
         [](const QString& p) { runSql(p, "UPDATE user_srs SET srs_id = ?1", "x1"); }},
        {"a broken shift", [](const QString& p) { runSql(p, "UPDATE user_datum SET definition = ?1", "towgs84=1"); }},
        {"a system twice",
         [](const QString& p) {
             // Copies the stored system onto itself, giving two rows with the same description and
             // identifiers.
             runSql(p,
                    "INSERT INTO user_srs (srs_id, description, projection_acronym, ellipse_acronym, parameters, "
                    "srid, auth_name, auth_id, is_geo, deprecated) SELECT srs_id, description, projection_acronym, "
                    "ellipse_acronym, parameters, srid, auth_name, auth_id, is_geo, deprecated FROM user_srs",
                    nullptr);
         }},
        {"a table missing", [](const QString& p) { runSql(p, "DROP TABLE user_datum", nullptr); }},
        {"a field too long",
         [](const QString& p) { runSql(p, "UPDATE user_srs SET parameters = printf('%.*c', 70000, 'x')", nullptr); }},
        {"more rows than any user makes",
         [](const QString& p) {
             // The recursion counts up to 100001, as the last step starts from i = 100000. With
             // the datum already stored the table holds 100002 rows.
             runSql(p,
                    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i <= 100000) "
                    "INSERT INTO user_datum (ellipse, definition, datumname, datumid) "
                    "SELECT 'krass', 'towgs84=1,2,3', 'n' || i, 'krass' FROM c",
                    nullptr);
         }},
    };
    // The message depends on the program's language, and the check below looks for English words.
    zr::SetLanguage(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, makeStorage would meet the damaged file of the previous case and have its
        // inserts refused.
        QFile::remove(m_path);
        makeStorage(m_path);
        c.damage(m_path);
        // Taken after the damage and before the table opens the file, so even a change made while
        // loading would show at the end.
        const QByteArray damaged = fileBytes(m_path);

        CProjectionTable table(m_path);
        EXPECT_FALSE(table.IsStorageUsable());
        EXPECT_TRUE(table.GetLastError().contains(QStringLiteral("cannot be read"))) << table.GetLastError().toStdString();
        EXPECT_TRUE(table.GetLastError().contains(m_path));
        // The library's rows are all there; none of the user's.
        Srs s;
        // A damaged user file must not cost the user the library's systems.
        EXPECT_TRUE(table.systems().selectByFieldDescription(QStringLiteral("WGS 84 / UTM zone 50N"), s));
        // No part of the damaged file is used, not even a row that is still good by itself, such
        // as the system next to a broken datum.
        EXPECT_FALSE(table.systems().selectByFieldDescription(QStringLiteral("S"), s));
        // Changes are refused and the file stays as it was.
        EXPECT_FALSE(table.insertnewDatum(newUserDatum(QStringLiteral("E"), QStringLiteral("towgs84=1,2,3"))));
        // Refused although the row itself is fine: saving it would replace the file and lose
        // whatever could still be rescued from it.
        EXPECT_FALSE(table.insertnewSrs(newUserSystem(table, QStringLiteral("T"), 51)));
        EXPECT_FALSE(table.deleteUserSrs(QStringLiteral("S")));
        // The refused datum must not be left in memory either. The temporary only provides an
        // object for the output parameter.
        EXPECT_FALSE(table.datums().selectByFieldEllipseAndName(QStringLiteral("krass"), QStringLiteral("E"),
                                                               *std::make_unique<Datum>()));
        EXPECT_EQ(fileBytes(m_path), damaged);
    }
}

TEST_F(ProjectionTableTest, AChangeThatCannotBeSavedIsNotMade)
{
    // The storage folder is a file: nothing can be written there.
    QFile blocker(m_dir.filePath(QStringLiteral("user")));
    // An ordinary file named "user" takes the place of the folder, so the table can neither create
    // the folder nor put its file inside.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CProjectionTable table(m_path);
    EXPECT_TRUE(table.IsStorageUsable());  // no file yet is no damage
    EXPECT_FALSE(table.insertnewDatum(newUserDatum(QStringLiteral("D"), QStringLiteral("towgs84=1,2,3"))));
    // The caller needs a message here, because IsStorageUsable was still true before the attempt.
    EXPECT_FALSE(table.GetLastError().isEmpty());
    Datum d;
    // Memory and file have to agree: a row that could not be saved must not show up in lookups, or
    // it would be lost without notice on the next start.
    EXPECT_FALSE(table.datums().selectByFieldEllipseAndName(QStringLiteral("krass"), QStringLiteral("D"), d));
}

TEST_F(ProjectionTableTest, TheProgramsTableFollowsItsStoragePath)
{
    // Set before the first call of instance(), so that the shared table is built on this test's
    // file.
    CProjectionTable::SetUserStoragePath(m_path);
    CProjectionTable* first = CProjectionTable::instance();
    EXPECT_EQ(CProjectionTable::instance(), first);
    EXPECT_EQ(first->StoragePath(), m_path);
    ASSERT_TRUE(first->insertnewSrs(newUserSystem(*first, QStringLiteral("Kept"), 50)));
    // The pointer in first is not used after this; the next call of instance() has to be asked for
    // a table again.
    CProjectionTable::release();
    Srs s;
    // The system was added through the earlier instance, so finding it here shows that it was
    // saved and read again from the same path.
    EXPECT_TRUE(CProjectionTable::instance()->systems().selectByFieldDescription(QStringLiteral("Kept"), s));
    // The shared table and its path outlive this test, while the temporary folder does not. Both
    // are reset so that a later user of instance() does not work on a deleted folder.
    CProjectionTable::release();
    CProjectionTable::SetUserStoragePath(QString());
}

} // namespace
