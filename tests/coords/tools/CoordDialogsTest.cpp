// The coordinate dialogs on a database window's view, driven without exec():
// the tests set the controls and call the handlers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <vector>

#include "coords/tools/CDlgProjCoordSettings.h"
#include "coords/tools/CDlgProjCoordinateTransform.h"
#include "coords/tools/CDlgProjInterpolateXY.h"
#include "coords/tools/CDlgProjLocal.h"
#include "coords/tools/ProjStorage.h"
#include "database/CDlgGridView.h"
#include "libs/linedb/CXMLSetting.h"
#include "tests/coords/tools/CoordTestSupport.h"

using namespace coordtest;

namespace {

// Serves both as chooser input and as the expected text, so the comparisons also show that the
// string is stored unaltered. The central meridian of zone 50 is 6 * 50 - 183 = 117 degrees.
const QString kDlgUtm50 = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");

class CoordDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.File(QStringLiteral("survey.zdb"));
        Build(m_path, {"Line", "East", "North", "x", "y", "Mag"},
              {{{1, 2, 3}, {500000.0, 500100.0, N}, {4000000.0, 4000100.0, N}, {1, N, 3}, {4, N, 6}, {7, 8, 9}}});
        OpenView();
    }
    void TearDown() override
    {
        // The runner is static and outlives the fixture, so it is cleared here.
        zr::ZrModalDialog::SetRunner({});
        m_view.reset();
    }
    void OpenView()
    {
        // Destroys the old view before the new one is constructed; the assignment alone would do
        // so only afterwards, with both alive for a moment.
        m_view.reset();
        m_view = std::make_unique<CDlgGridView>();
        m_view->SetDatabaseFile(m_path, QStringLiteral("survey.zdb"), false);
        m_view->OnInitialUpdate();
        // A fatal failure leaves only this function. From SetUp it keeps the test body from
        // running, but a test that calls OpenView itself carries on.
        ASSERT_NE(m_view->GetDataBase(), nullptr);
    }
    // Looked up through the view on each call, so it follows a reopening. Do not hold the
    // reference across OpenView.
    ZrDataBase& Db() { return *m_view->GetDataBase(); }
    // What the settings file on disk holds under the storage's element.
    QString StoredOnDisk(const QString& key) const
    {
        // A fresh parse of the settings file beside the database (survey.zdb.xml), so the result
        // shows what was really written and not what the view holds in memory. A key that was
        // never written compares equal to an empty string.
        CXMLSetting xml;
        xml.OpenXml(m_path + QStringLiteral(".xml"));
        return xml.ReadElement(xml.GetElement(xml.GetRootElement("Proj"), "Proj:ProjStorage"), key);
    }
    static zr::coords::SystemChooser Choosing(const QString& name, const QString& proj4, int* calls = nullptr,
                                               zr::CoordSystemChooserOptions* seen = nullptr,
                                               zr::CoordSystemChoice* start = nullptr)
    {
        // Capturing by copy keeps name and proj4 valid after the arguments are gone. The pointers
        // are copied as pointers, so their targets must outlive the last call of the chooser.
        return [=](const zr::CoordSystemChoice& current, const zr::CoordSystemChooserOptions& options, QWidget*) {
            if (calls)
                ++*calls;
            if (seen)
                *seen = options;
            if (start)
                *start = current;
            return name.isNull() ? std::nullopt : std::optional<zr::CoordSystemChoice>({name, proj4});
        };
    }

    // Members are destroyed in reverse order, so the view would go before the directory holding
    // its file even without the reset in TearDown.
    ScriptedUi m_ui;
    zrtest::ScratchDir m_dir;
    QString m_path;
    std::unique_ptr<CDlgGridView> m_view;
};

TEST_F(CoordDialogs, SystemSettingsStoresThePairAtOnceAndAppliesItOnRequest)
{
    {
        // The apply list keeps its initial entry here, which makes the chosen pair and its system
        // current in the database as well.
        CDlgProjGeoreferCoordSetting dlg(*m_view);
        dlg.XList()->setCurrentIndex(1);
        dlg.YList()->setCurrentIndex(2);
        int calls = 0;
        zr::CoordSystemChooserOptions seen;
        dlg.SetChooser(Choosing("UTM 50N", kDlgUtm50, &calls, &seen));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.xName, QStringLiteral("East"));
        EXPECT_FALSE(seen.projectedOnly);
    }
    EXPECT_EQ(Db().GetXIndex(), 1);
    EXPECT_EQ(Db().GetYIndex(), 2);
    EXPECT_EQ(Db().GetProjParam(), kDlgUtm50);
    // On disk already, before the window closes.
    EXPECT_EQ(StoredOnDisk("ProjStorage:Count"), QStringLiteral("1"));
    // The number in the key is the entry's position in the storage, so the first pair is found
    // under 0.
    EXPECT_EQ(StoredOnDisk("ProjStorage:ProjParam-0"), kDlgUtm50);

    // "No": the storage changes, the database's current columns do not; the
    // same pair again keeps one entry with the last system.
    {
        CDlgProjGeoreferCoordSetting dlg(*m_view);
        dlg.XList()->setCurrentIndex(1);
        dlg.YList()->setCurrentIndex(2);
        // Entry 1 is the "No" answer.
        dlg.ApplyList()->setCurrentIndex(1);
        zr::CoordSystemChoice start;
        dlg.SetChooser(Choosing("UTM 51N", "+proj=utm +zone=51", nullptr, nullptr, &start));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(start.proj4, kDlgUtm50);  // the chooser opens on the stored system
    }
    // Storage and database now disagree on purpose: UTM 51N is stored for the pair while the
    // database still works with UTM 50N, until the view applies the stored system.
    EXPECT_EQ(Db().GetProjParam(), kDlgUtm50);
    EXPECT_EQ(StoredOnDisk("ProjStorage:Count"), QStringLiteral("1"));
    EXPECT_EQ(StoredOnDisk("ProjStorage:ProjName-0"), QStringLiteral("UTM 51N"));
    // The view's refresh sees the new entry for the current pair.
    m_view->ApplyCoordinateSystem();
    EXPECT_EQ(Db().GetProjName(), QStringLiteral("UTM 51N"));

    // Closing and reopening the window: the system is still the pair's.
    Db().SaveFile();
    OpenView();
    // The pair was stored as East and North; finding it in another case shows that the lookup
    // ignores case.
    EXPECT_EQ(ViewProjStorage(*m_view).GetAt(ViewProjStorage(*m_view).Find("east", "NORTH")).ProjName,
              QStringLiteral("UTM 51N"));
}

// Applying the current pair's system gives the X and Y columns its unit.
TEST_F(CoordDialogs, ApplyingASystemGivesTheColumnsItsUnit)
{
    // The last two strings carry no unit name, so the unit has to come from the to_meter factor:
    // 1000 metres to a unit gives km.
    struct Case {
        const char* proj4;
        const char* unit;
    } cases[] = {
        {"+proj=longlat +datum=WGS84 +no_defs", "Degree"},
        {"+proj=tmerc +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass +to_meter=0.3048006096012192 +no_defs",
         "us-ft"},
        {"+proj=tmerc +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass +to_meter=1000 +no_defs", "km"},
    };
    // The system is applied to the current pair, and a new database has none (index -1), so the
    // pair must be set first.
    Db().SetXIndex(1);
    Db().SetYIndex(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proj4);
        ViewProjStorage(*m_view).Set({"East", "North", "S", QString::fromLatin1(c.proj4)});
        // The order matters: the entry is saved, the systems are reloaded, and only then is the
        // pair's system applied.
        ASSERT_TRUE(ViewProjStorage(*m_view).SaveToXml(Db()));
        m_view->ReloadCoordinateSystems();
        m_view->ApplyCoordinateSystem();
        EXPECT_EQ(Db().GetProjParam(), QString::fromLatin1(c.proj4));
        for (int col : {1, 2})
            EXPECT_EQ(Db().GetCurLine()->GetChannel(col)->GetChannelUnit(), QString::fromLatin1(c.unit)) << col;
    }
}

// A database reopened with a system of its own for its current pair: what
// the settings stored for the pair is kept, not overwritten by the file's.
TEST_F(CoordDialogs, StoredSystemOfThePairOutlivesTheDatabasesOwnOnReopening)
{
    Db().SetXIndex(1);
    Db().SetYIndex(2);
    // The database gets UTM 50N and the storage UTM 51N for the same pair, so the name seen later
    // tells which of the two was used.
    Db().SetProjName(QStringLiteral("UTM 50N"));
    Db().SetProjParam(kDlgUtm50);
    ViewProjStorage(*m_view).Set({"East", "North", "UTM 51N", "+proj=utm +zone=51 +datum=WGS84 +units=m +no_defs"});
    ASSERT_TRUE(ViewProjStorage(*m_view).SaveToXml(Db()));
    ASSERT_TRUE(Db().SaveFile());
    OpenView();
    // Reopening alone leaves the file's own system in place. Had it also copied that system into
    // the storage, the apply below would give UTM 50N again.
    EXPECT_EQ(Db().GetProjName(), QStringLiteral("UTM 50N"));
    m_view->ApplyCoordinateSystem();
    EXPECT_EQ(Db().GetProjName(), QStringLiteral("UTM 51N"));
}

TEST_F(CoordDialogs, SystemSettingsCancelledChooserChangesNothing)
{
    CDlgProjGeoreferCoordSetting dlg(*m_view);
    dlg.XList()->setCurrentIndex(1);
    dlg.YList()->setCurrentIndex(2);
    // The null name makes the chooser return no choice, as on a cancel.
    dlg.SetChooser(Choosing(QString(), QString()));
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(ViewProjStorage(*m_view).GetCount(), 0);
    // The columns were picked in the lists, but without a system they do not become current
    // either.
    EXPECT_EQ(Db().GetXIndex(), -1);
    EXPECT_EQ(StoredOnDisk("ProjStorage:Count"), QString());
}

TEST_F(CoordDialogs, CurrentColumnsTakeTheStoredSystemOfThePair)
{
    // Set only in the view's storage, not saved, and in another case than the column names; the
    // dialog must still find it for East and North.
    ViewProjStorage(*m_view).Set({"EAST", "north", "UTM 50N", kDlgUtm50});
    CDlgProjCurCoordSetting dlg(*m_view);
    // Entry 0 means no Z column and ends up as Z index -1 in the database.
    EXPECT_EQ(dlg.ZList()->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(dlg.ZList()->currentIndex(), 0);
    dlg.XList()->setCurrentIndex(1);
    dlg.YList()->setCurrentIndex(2);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Db().GetXIndex(), 1);
    EXPECT_EQ(Db().GetZIndex(), -1);
    EXPECT_EQ(Db().GetProjName(), QStringLiteral("UTM 50N"));

    // A stored position does not displace a current column.
    zr::coords::CoordSettings settings(Db(), "Coordinate:SettingXYZ");
    // Position 5 is a valid column (Mag), so only the precedence of the current column keeps it
    // from being selected.
    settings.Write("SettingXYZ:Xchannel", "5");
    CDlgProjCurCoordSetting again(*m_view);
    EXPECT_EQ(again.XList()->currentIndex(), 1);
    // Nothing selected: the check keeps the dialog open.
    again.YList()->setCurrentIndex(-1);
    EXPECT_FALSE(again.OnOK());
}

TEST_F(CoordDialogs, ConversionDialogLabelsNamesAndRefusal)
{
    CDlgProjCoordinateTransform dlg(*m_view);
    dlg.SetProgress({});
    // Method 0 proposes longitude/latitude outputs; method 1 turns them into X/Y.
    EXPECT_EQ(dlg.OutXBox()->currentText(), QStringLiteral("Longitude"));
    EXPECT_EQ(dlg.ColumnLabel(0)->text(), QStringLiteral("X Column"));
    dlg.MethodList()->setCurrentIndex(1);
    EXPECT_EQ(dlg.OutXBox()->currentText(), QStringLiteral("X"));
    EXPECT_EQ(dlg.OutYBox()->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(dlg.ColumnLabel(0)->text(), QStringLiteral("Longitude Column"));
    EXPECT_EQ(dlg.ColumnLabel(2)->text(), QStringLiteral("X Column"));
    // A name typed by the user must survive a change of method. Only names that are still the
    // proposal are swapped: X goes back to Longitude, while Typed stays.
    dlg.OutYBox()->setEditText(QStringLiteral("Typed"));
    dlg.MethodList()->setCurrentIndex(0);
    EXPECT_EQ(dlg.OutXBox()->currentText(), QStringLiteral("Longitude"));
    EXPECT_EQ(dlg.OutYBox()->currentText(), QStringLiteral("Typed"));

    // The preselection takes the columns named x and y.
    EXPECT_EQ(dlg.InXList()->currentText(), QStringLiteral("x"));
    // No projected system: refused with its message, the dialog stays open.
    dlg.InXList()->setCurrentIndex(1);
    // East and North hold real UTM 50N coordinates, unlike the preselected x and y, so the result
    // can be checked below.
    dlg.InYList()->setCurrentIndex(2);
    EXPECT_FALSE(dlg.OnOK());
    // value(0) gives an empty string when no message was shown, so the check fails instead of
    // reading past the list.
    EXPECT_EQ(m_ui.Messages().value(0), QStringLiteral("Projection method parameters are not set"));

    int calls = 0;
    zr::CoordSystemChooserOptions seen;
    dlg.SetChooser(Choosing("UTM 50N", kDlgUtm50, &calls, &seen));
    dlg.OnCoordinateSystemSettings();
    // One side of the conversion is longitude/latitude, so the chooser may offer only projected
    // systems for the other.
    EXPECT_TRUE(seen.projectedOnly);
    EXPECT_EQ(dlg.SystemParam(), kDlgUtm50);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Db().GetXIndex(), 1);
    // LastTrans holds the position of the projected pair in the storage, not its name.
    EXPECT_EQ(StoredOnDisk("ProjStorage:LastTrans"), QString::number(ViewProjStorage(*m_view).Find("East", "North")));
    // Easting 500000 lies on the central meridian of zone 50, hence exactly 117 degrees.
    EXPECT_NEAR(Column(Db(), 0, "Longitude")[0], 117.0, 1e-9);

    // The next run shows the typed name and the system again.
    CDlgProjCoordinateTransform next(*m_view);
    EXPECT_EQ(next.OutYBox()->currentText(), QStringLiteral("Typed"));
    EXPECT_EQ(next.SystemParam(), kDlgUtm50);
}

TEST_F(CoordDialogs, LocalDialogRefusesReferencesOutOfRange)
{
    CDlgProjGeoToLocal dlg(*m_view);
    dlg.SetProgress({});
    // Columns x and y serve as longitude and latitude: (1, 4), null, (3, 6). These small values
    // are valid degrees, and the reference below is the first point.
    dlg.InXList()->setCurrentIndex(3);
    dlg.InYList()->setCurrentIndex(4);
    dlg.OutXBox()->setEditText("  LX ");
    dlg.OutYBox()->setEditText("LY");
    dlg.RefXEdit()->setText("0");
    dlg.RefYEdit()->setText("0");
    // The range is half open: 360 is refused although it is the same direction as 0, which is
    // accepted below.
    dlg.AzimuthEdit()->setText("360");
    dlg.RefLonEdit()->setText("1");
    dlg.RefLatEdit()->setText("4");
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(m_ui.Messages().value(0), QStringLiteral("The range of azimuth is 0-360!"));
    dlg.AzimuthEdit()->setText("0");
    dlg.RefLonEdit()->setText("abc");
    EXPECT_FALSE(dlg.OnOK());  // not a number: the base's check
    dlg.RefLonEdit()->setText("1");
    ASSERT_TRUE(dlg.OnOK());
    // Skips the six original columns. LX has lost its surrounding blanks, and the two refused
    // attempts have left no columns behind.
    EXPECT_EQ(Names(Db()).mid(6), (QStringList{"LX", "LY"}));
    // The second point has null inputs and so a null output; the first one must convert.
    EXPECT_EQ(Column(Db(), 0, "LX")[1], N);
    EXPECT_NE(Column(Db(), 0, "LX")[0], N);
}

TEST_F(CoordDialogs, InterpolationRefusesTheSameColumnTwice)
{
    CDlgProjInterpolateXY dlg(*m_view);
    dlg.SetProgress({});
    // Columns named x and y are preselected.
    EXPECT_EQ(dlg.XList()->currentText(), QStringLiteral("x"));
    EXPECT_EQ(dlg.YList()->currentText(), QStringLiteral("y"));
    // Position 3 is x itself, already chosen in the other list.
    dlg.YList()->setCurrentIndex(3);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(m_ui.Messages().value(0), QStringLiteral("The x-axis and Y-axis of the current selection are the same!"));
    dlg.YList()->setCurrentIndex(4);
    ASSERT_TRUE(dlg.OnOK());
    // The gaps are filled in place, in the same columns: 2 between 1 and 3, and 5 between 4 and 6.
    EXPECT_EQ(Column(Db(), 0, "x"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Column(Db(), 0, "y"), (std::vector<double>{4, 5, 6}));
}

} // namespace

namespace {

// Every dialog, as the commands construct it.
std::vector<std::unique_ptr<CZoralDialogEx>> AllDialogs(CDlgGridView& view)
{
    // All dialogs are constructed on the same view before the caller uses the first one, so the
    // view must outlive the vector. As the range of a for loop, the vector lives until the loop
    // ends.
    std::vector<std::unique_ptr<CZoralDialogEx>> d;
    d.push_back(std::make_unique<CDlgProjCurCoordSetting>(view));
    d.push_back(std::make_unique<CDlgProjGeoreferCoordSetting>(view));
    d.push_back(std::make_unique<CDlgProjCoordinateTransform>(view));
    d.push_back(std::make_unique<CDlgProjGeoToLocal>(view));
    d.push_back(std::make_unique<CDlgProjLocalToGeo>(view));
    d.push_back(std::make_unique<CDlgProjInterpolateXY>(view));
    return d;
}

// Finds the concrete class, calls its OnOK and passes on whether it was accepted. A dialog added
// to AllDialogs needs a branch here, since the final false looks the same as a refused OK.
bool RunOk(CZoralDialogEx& d)
{
    if (auto* p = dynamic_cast<CDlgProjCurCoordSetting*>(&d))
        return p->OnOK();
    if (auto* p = dynamic_cast<CDlgProjGeoreferCoordSetting*>(&d))
        return p->OnOK();
    if (auto* p = dynamic_cast<CDlgProjCoordinateTransform*>(&d))
        return p->OnOK();
    // The local dialogs are reached through their common base.
    if (auto* p = dynamic_cast<CDlgProjLocalBase*>(&d))
        return p->OnOK();
    if (auto* p = dynamic_cast<CDlgProjInterpolateXY*>(&d))
        return p->OnOK();
    return false;
}

TEST(CoordDialogsEmpty, DatabaseWithoutLinesGivesEmptyListsAndOkFailsItsChecks)
{
    // Declared before the view, so the scripted messages and the scratch directory outlive it.
    ScriptedUi ui;
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("empty.zdb"));
    Build(path, {"X", "Y"}, {});
    CDlgGridView view;
    view.SetDatabaseFile(path, QStringLiteral("empty.zdb"), false);
    view.OnInitialUpdate();
    ASSERT_NE(view.GetDataBase(), nullptr);
    // Precondition of the test: the database has two columns but no current line, and the column
    // lists must come out empty.
    ASSERT_EQ(view.GetDataBase()->GetCurLine(), nullptr);
    for (auto& d : AllDialogs(view)) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        // Only the boxes with these two control ids have to be empty; others, such as the method
        // list, have entries of their own.
        for (QComboBox* box : d->findChildren<QComboBox*>())
            if (CZoralDialogEx::ControlId(box) == 1015 || CZoralDialogEx::ControlId(box) == 2533)
                EXPECT_EQ(box->count(), 0);
        EXPECT_FALSE(RunOk(*d));
    }
    // Still the two original columns: the refused runs have added no output columns.
    EXPECT_EQ(view.GetDataBase()->GetChannelCount(), 2);
}

// Settings files are outside input: positions past the lists, negative,
// not numbers, or huge select nothing odd and crash nothing.
TEST_F(CoordDialogs, DamagedStoredPositionsAreIgnored)
{
    // Settings element and key prefix. Each key below is written under each element, whether or
    // not a dialog reads it there.
    const char* elements[][2] = {{"Coordinate:SettingXYZ", "SettingXYZ:"},
                                 {"Coordinate:CoordinateSystem", "CoordinateSystem:"},
                                 {"Coordinate:Transform", "Transform:"},
                                 {"Coordinate:GeoToProj", "GeoToProj:"},
                                 {"Coordinate:ProjToGeo", "ProjToGeo:"},
                                 {"Coordinate:Interpolate", "Interpolate:"}};
    const char* keys[] = {"Xchannel", "Ychannel", "Zchannel", "SelectCur", "TransformMode", "InXIndex",
                          "InYIndex", "inXchannel", "inYchannel", "unitRef", "interpolate", "dummy"};
    // Past the six columns, negative, not a number, too large even for 64 bits, and the largest
    // 32-bit int, where adding one would overflow.
    for (const char* value : {"99", "-7", "abc", "99999999999999999999", "2147483647"}) {
        SCOPED_TRACE(value);
        for (const auto& e : elements) {
            zr::coords::CoordSettings s(Db(), e[0]);
            for (const char* k : keys)
                s.Write(QString::fromLatin1(e[1]) + k, value);
        }
        // The dialogs are built after the values are written, so that their constructors meet
        // them. The check allows -1, no selection, but no position at or past the end.
        for (auto& d : AllDialogs(*m_view))
            for (QComboBox* box : d->findChildren<QComboBox*>())
                EXPECT_LT(box->currentIndex(), box->count());
    }
}

} // namespace
