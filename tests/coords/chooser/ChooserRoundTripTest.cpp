// The chooser opened on an existing system shows it and gives it back
// unchanged; the kinds, the unit and the lists behave as the user sees them.
#include "ChooserTestSupport.h"
#include "coords/chooser/ZrCoordSystemChooser.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CUnitList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using chooser_test::ChooserFixture;
using ChooserRoundTripTest = ChooserFixture;

QString ChooserSelectedText(QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentText();
}

// Opened on a system as the program stores it, the chooser shows that system
// and OK gives the same name and text back; the text it gives opens again on
// the same choice and comes back identical.
TEST_F(ChooserRoundTripTest, ExistingSystemsComeBackUnchanged)
{
    struct Case {
        const char* label;
        const char* name;
        const char* proj4;
        int kind;
        const char* ellipsoid;  // acronym shown
        const char* system;     // entry selected in the system list
        const char* unit;
    };
    const Case cases[] = {
        {"bare lon/lat", "Longitude and Latitude", " +proj=longlat +no_defs", 1, "", "", "Degree"},
        {"lon/lat on a regional datum", "Longitude and Latitude",
         " +proj=longlat +ellps=krass +towgs84=28,-130,-95 +no_defs", 1, "krass", "", "Degree"},
        {"lon/lat on axes no table row has", "Longitude and Latitude",
         " +proj=longlat +a=6378000 +b=6357000 +towgs84=1,2,3 +no_defs", 1, "", "", "Degree"},
        {"lon/lat with a shift and no ellipsoid", "Longitude and Latitude", " +proj=longlat +towgs84=1,2,3 +no_defs",
         1, "", "", "Degree"},
        {"UTM", "WGS 84 / UTM zone 50N", " +proj=utm +zone=50 +datum=WGS84 +to_meter=1 +no_defs", 0, "WGS84",
         "WGS 84 / UTM zone 50N", "m"},
        {"Gauss-Krueger", "Beijing 1954 / 3-degree Gauss-Kruger CM 117E",
         " +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass +to_meter=1 +no_defs", 0, "krass",
         "Beijing 1954 / 3-degree Gauss-Kruger CM 117E", "m"},
        {"Gauss-Krueger in km with a regional datum", "Beijing 1954 / 3-degree Gauss-Kruger CM 117E",
         " +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass +towgs84=28,-130,-95 +to_meter=1000 "
         "+no_defs",
         0, "krass", "Beijing 1954 / 3-degree Gauss-Kruger CM 117E", "km"},
        {"Lambert", "Lake / Maracaibo Grid",
         " +proj=lcc +lat_1=10.1666666666667 +lat_0=10.1666666666667 +lon_0=-71.6056177777778 +k_0=1 +x_0=200000 "
         "+y_0=147315.028 +ellps=intl +to_meter=1 +no_defs",
         0, "intl", "Lake / Maracaibo Grid", "m"},
        {"Lambert in US feet", "Lake / Maracaibo Grid",
         " +proj=lcc +lat_1=10.1666666666667 +lat_0=10.1666666666667 +lon_0=-71.6056177777778 +k_0=1 +x_0=200000 "
         "+y_0=147315.028 +ellps=intl +to_meter=0.3048006096012192 +no_defs",
         0, "intl", "Lake / Maracaibo Grid", "us-ft"},
        {"undefined in feet", "", " +proj=Unknown +to_meter=0.3048 +no_defs", 2, "", "", "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QString::fromUtf8(c.name);
        const QString proj4 = QString::fromUtf8(c.proj4);
        auto dlg = Open(name, proj4);
        EXPECT_EQ(dlg->CurrentKind(), c.kind);
        EXPECT_TRUE(dlg->KindButton(c.kind)->isChecked());
        const QString ellipsoidShown = dlg->EllipsoidCombo()->currentIndex() < 0 ? QString()
                                                                                 : dlg->EllipsoidCombo()->currentText();
        Ellipsoid expected;
        if (*c.ellipsoid) {
            ASSERT_TRUE(m_table->ellipsoids().selectByFieldAcronym(QString::fromUtf8(c.ellipsoid), expected));
            EXPECT_EQ(ellipsoidShown, expected.name);
        }
        EXPECT_EQ(ChooserSelectedText(dlg->SystemCombo()), QString::fromUtf8(c.system));
        EXPECT_EQ(ChooserSelectedText(dlg->UnitCombo()), QString::fromUtf8(c.unit));

        ASSERT_TRUE(dlg->OnOK());
        if (c.kind == 2) {
            // Undefined opens on the first length unit: the record's unit is not
            // shown, so the text comes back in metres.
            EXPECT_TRUE(dlg->m_strProjName.isEmpty());
            CProj4ParamAnalysis a;
            a.SetProj4String(dlg->m_strProjParam);
            EXPECT_EQ(a.GetProjMethod(), 0);
            EXPECT_DOUBLE_EQ(a.calto_meters(), 1.0);
            continue;
        }
        EXPECT_EQ(dlg->m_strProjName, name);
        EXPECT_EQ(dlg->m_strProjParam, proj4);

        // And once more from what it gave.
        auto again = Open(dlg->m_strProjName, dlg->m_strProjParam);
        ASSERT_TRUE(again->OnOK());
        EXPECT_EQ(again->m_strProjParam, proj4);
    }
}

// Texts as the library stores its systems (datum term, "+units") come back
// with the same method, parameters, ellipsoid and unit.
TEST_F(ChooserRoundTripTest, LibraryTextsKeepTheirMeaning)
{
    for (const char* n : {"WGS 84 / UTM zone 50N", "Beijing 1954 / 3-degree Gauss-Kruger CM 117E", "Lake / Maracaibo Grid"}) {
        SCOPED_TRACE(n);
        Srs row;
        ASSERT_TRUE(m_table->systems().selectByFieldDescription(QString::fromUtf8(n), row));
        auto dlg = Open(row.description, row.parameters);
        ASSERT_TRUE(dlg->OnOK());
        CProj4ParamAnalysis in;
        CProj4ParamAnalysis out;
        in.SetProj4String(row.parameters);
        out.SetProj4String(dlg->m_strProjParam);
        EXPECT_EQ(out.projMethod(), in.projMethod());
        EXPECT_EQ(out.m_paramList, in.m_paramList);
        EXPECT_EQ(out.EllipsoidName(), in.EllipsoidName());
        EXPECT_TRUE(out.ToWgs84().isEmpty()) << "a system without a shift gained one";
        EXPECT_DOUBLE_EQ(out.calto_meters(), in.calto_meters());
    }
}

TEST_F(ChooserRoundTripTest, TheCallEveryToolUsesReturnsTheChoiceOrNothing)
{
    zr::CoordSystemChooserOptions options;
    options.table = m_table.get();
    options.xName = QStringLiteral("East");
    options.yName = QStringLiteral("North");
    const zr::CoordSystemChoice current{QStringLiteral("Beijing 1954 / 3-degree Gauss-Kruger CM 117E"),
                                        QStringLiteral(" +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 "
                                                       "+ellps=krass +to_meter=1000 +no_defs")};
    QString heading;
    OnModal<CDlgSetProjection>([&](CDlgSetProjection& d) { heading = d.HeadingLabel()->text(); });
    const auto chosen = zr::ChooseCoordinateSystem(current, options);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, current.name);
    EXPECT_EQ(chosen->proj4, current.proj4);
    EXPECT_EQ(heading, QStringLiteral("X(lon), Y(lat) :   East,North"));

    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(zr::ChooseCoordinateSystem(current, options).has_value());
}

// Opening on a projected system shows its own unit; choosing a system in the
// list afterwards shows that system's unit.
TEST_F(ChooserRoundTripTest, AnExistingSystemKeepsItsUnit)
{
    auto dlg = Open(QStringLiteral("WGS 84 / UTM zone 50N"),
                    QStringLiteral(" +proj=utm +zone=50 +datum=WGS84 +to_meter=1000 +no_defs"));
    EXPECT_EQ(dlg->UnitCombo()->currentText(), QStringLiteral("km"));
    EXPECT_EQ(dlg->UnitRatioEdit()->text(), QStringLiteral("1000.000000"));
    ASSERT_TRUE(dlg->OnOK());
    CProj4ParamAnalysis a;
    a.SetProj4String(dlg->m_strProjParam);
    EXPECT_DOUBLE_EQ(a.calto_meters(), 1000.0);

    auto other = Open(QStringLiteral("WGS 84 / UTM zone 50N"),
                      QStringLiteral(" +proj=utm +zone=50 +datum=WGS84 +to_meter=1000 +no_defs"));
    ASSERT_TRUE(Select(other->SystemCombo(), QStringLiteral("WGS 84 / UTM zone 51N")));
    other->OnSystemChanged();
    EXPECT_EQ(other->UnitCombo()->currentText(), QStringLiteral("m"));
}

// A regional datum chosen for a system writes its shift next to the
// system's ellipsoid, also where the text named the ellipsoid by its datum.
TEST_F(ChooserRoundTripTest, AChosenRegionalDatumWritesItsShift)
{
    for (const char* n : {"WGS 84 / UTM zone 50N", "Beijing 1954 / 3-degree Gauss-Kruger CM 117E"}) {
        SCOPED_TRACE(n);
        Srs row;
        ASSERT_TRUE(m_table->systems().selectByFieldDescription(QString::fromUtf8(n), row));
        auto dlg = Open(row.description, row.parameters);
        ASSERT_EQ(dlg->DatumCombo()->currentIndex(), 0);  // "(none)"
        ASSERT_GE(dlg->DatumCombo()->count(), 2);
        dlg->DatumCombo()->setCurrentIndex(1);
        dlg->OnDatumChanged();
        ASSERT_TRUE(dlg->OnOK());
        CProj4ParamAnalysis out;
        out.SetProj4String(dlg->m_strProjParam);
        EXPECT_EQ(out.EllipsoidName(), row.ellipse_acronym) << dlg->m_strProjParam.toStdString();
        EXPECT_EQ(QStringLiteral("towgs84=") + out.ToWgs84(), dlg->Datums()[1].definition);

        // And it opens again on that datum.
        auto again = Open(dlg->m_strProjName, dlg->m_strProjParam);
        EXPECT_EQ(again->DatumCombo()->currentIndex(), 1);
    }
}

TEST_F(ChooserRoundTripTest, ProjectedOnlyRefusesOkUntilASystemIsChosen)
{
    auto dlg = Open(QString(), QString(), 1);
    EXPECT_EQ(dlg->CurrentKind(), 0);
    EXPECT_TRUE(dlg->KindButton(1)->isHidden());
    EXPECT_TRUE(dlg->KindButton(2)->isHidden());
    EXPECT_EQ(dlg->EllipsoidCombo()->currentIndex(), 0);
    EXPECT_EQ(dlg->SystemCombo()->currentIndex(), -1);

    EXPECT_FALSE(dlg->OnOK());
    EXPECT_FALSE(dlg->WarningMark()->isHidden());
    EXPECT_EQ(dlg->WarningMark()->toolTip(), QStringLiteral("Please select the projection method"));
    EXPECT_TRUE(dlg->m_strProjParam.isEmpty());

    Ellipsoid krass;
    ASSERT_TRUE(m_table->ellipsoids().selectByFieldAcronym(QStringLiteral("krass"), krass));
    ASSERT_TRUE(Select(dlg->EllipsoidCombo(), krass.name));
    dlg->OnEllipsoidChanged();
    EXPECT_EQ(dlg->SystemCombo()->currentIndex(), -1);
    ASSERT_GT(dlg->SystemCombo()->count(), 0);
    dlg->SystemCombo()->setCurrentIndex(0);
    dlg->OnSystemChanged();
    EXPECT_TRUE(dlg->OnOK());
    EXPECT_TRUE(dlg->WarningMark()->isHidden());
    EXPECT_EQ(dlg->m_strProjName, dlg->Systems().front().description);
}

TEST_F(ChooserRoundTripTest, KindsEnableWhatTheyUse)
{
    auto dlg = Open(QStringLiteral("Beijing 1954 / 3-degree Gauss-Kruger CM 117E"),
                    QStringLiteral(" +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass +no_defs"));
    dlg->ToggleParamGroup();
    ASSERT_TRUE(dlg->IsParamGroupOpen());
    const CUnitList units;

    dlg->KindButton(1)->setChecked(true);
    dlg->OnKindClicked();
    EXPECT_EQ(dlg->CurrentKind(), 1);
    EXPECT_FALSE(dlg->IsParamGroupOpen());
    EXPECT_FALSE(dlg->SystemCombo()->isEnabled());
    EXPECT_EQ(dlg->SystemCombo()->count(), 0);
    EXPECT_EQ(dlg->UnitCaption()->text(), units.angleCaption());
    EXPECT_EQ(dlg->UnitCombo()->currentText(), units.angleUnits().front().name);
    // Longitude and latitude stay on the ellipsoid just shown.
    EXPECT_TRUE(dlg->EllipsoidCombo()->isEnabled());
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(dlg->m_strProjName, QStringLiteral("Longitude and Latitude"));
    EXPECT_EQ(dlg->m_strProjParam, QStringLiteral(" +proj=longlat +ellps=krass +no_defs"));

    dlg->KindButton(2)->setChecked(true);
    dlg->OnKindClicked();
    EXPECT_FALSE(dlg->EllipsoidCombo()->isEnabled());
    EXPECT_EQ(dlg->EllipsoidCombo()->count(), 0);
    EXPECT_EQ(dlg->DatumCombo()->count(), 0);
    EXPECT_EQ(dlg->UnitCaption()->text(), units.lengthCaption());
    ASSERT_TRUE(Select(dlg->UnitCombo(), QStringLiteral("ft")));
    dlg->OnUnitChanged();
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_TRUE(dlg->m_strProjName.isEmpty());
    CProj4ParamAnalysis a;
    a.SetProj4String(dlg->m_strProjParam);
    EXPECT_EQ(a.projMethod(), QStringLiteral("Unknown"));
    EXPECT_DOUBLE_EQ(a.calto_meters(), 0.3048);
}

TEST_F(ChooserRoundTripTest, UtmShowsZoneAndCentralMeridian)
{
    auto dlg = Open(QStringLiteral("WGS 84 / UTM zone 50N"),
                    QStringLiteral(" +proj=utm +zone=50 +datum=WGS84 +no_defs"));
    dlg->ToggleParamGroup();
    EXPECT_EQ(dlg->ParamLabel(0)->text(), QStringLiteral("Zone Number:"));
    EXPECT_EQ(dlg->ParamValue(0)->text(), QStringLiteral("50"));
    EXPECT_EQ(dlg->ParamLabel(1)->text(), QStringLiteral("Central Meridian:"));
    EXPECT_EQ(dlg->ParamValue(1)->text(), QStringLiteral("117"));
    EXPECT_FALSE(dlg->ParamValue(1)->isHidden());
    EXPECT_TRUE(dlg->ParamValue(2)->isHidden());
    // A library system cannot be deleted.
    EXPECT_TRUE(dlg->DeleteSystemButton()->isHidden());
}

// Shift lines of a regional datum: seven values fill three lines, three only
// the translation, any other count none. A shift the tables do not hold is
// kept as given instead of being replaced by another datum's.
TEST_F(ChooserRoundTripTest, DatumShiftLines)
{
    struct Case {
        const char* shift;
        const char* lines[3];
    };
    const Case cases[] = {
        {"1,2,3,4,5,6,7", {"1, 2, 3", "4, 5, 6", "7"}},
        {"11,-12,13.5", {"11, -12, 13.5", "", ""}},
        {"1,2,3,4", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        const QString proj4 = QStringLiteral(" +proj=longlat +ellps=krass +towgs84=%1 +no_defs").arg(QLatin1String(c.shift));
        auto dlg = Open(QStringLiteral("Longitude and Latitude"), proj4);
        dlg->ToggleDatumGroup();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dlg->ShiftValue(i)->text(), QString::fromUtf8(c.lines[i]));
        EXPECT_TRUE(dlg->DeleteDatumButton()->isHidden());
        ASSERT_TRUE(dlg->OnOK());
        CProj4ParamAnalysis a;
        a.SetProj4String(dlg->m_strProjParam);
        EXPECT_EQ(a.ToWgs84(), QLatin1String(c.shift));
    }
}

} // namespace
