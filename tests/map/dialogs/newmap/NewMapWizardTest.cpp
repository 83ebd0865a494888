// The new-map wizard driven through its handlers: the range page's checks,
// the map range of a longitude/latitude rectangle, the scale test, the map
// file's name, the overwrite question, "Scan Data" on a small database, the
// record kept in the project file and the laid-out page's round trip
// through a map file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/ZrTransform.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/newmap/CDlgPaperTemplates.h"
#include "map/dialogs/newmap/CNewMapWizard.h"
#include "map/dialogs/newmap/NewMapLayout.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/open/OpenTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

namespace newmap_wizard_tests {

using zr::model::D2DBox;
using zr::newmap::CNewMapWizard;
using zr::newmap::NewMapWizardSetup;

// The map system that Setup gives the wizards unless a test replaces it.
const QString kUtm50 = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");

// Feeds the wizard from plain members: `survey` is the database, `mapNames` and `openFiles` stand
// for the maps of the project, and `closed` collects the paths the wizard asks to close.
class NewMapWizard : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
        // The tests rely on the order: index 0 is portrait, 1 landscape, 2 adaptive, 3 "Lost". The
        // last names a paper "Gone" on purpose, to reach the case of a template without its paper.
        WriteTemplates({"Portrait A4,0,A4,1,1,0.8,0.8,1.15,1.15,1,1,0.2,0",
                        "Landscape A4,1,A4,1,1,0.8,0.8,1.15,1.15,1,1,0.2,0",
                        "Adaptive(Horizontal),0,A4,1,1,0.8,0.8,1.15,1.15,1,1,0.2,0",
                        "Lost,0,Gone,1,1,0.8,0.8,1.15,1.15,1,1,0.2,0"});
        survey = std::make_unique<surveytest::SurveyDb>(project.Path());
    }
    void TearDown() override
    {
        // The survey database was created in the project folder, so it is released before the base
        // fixture takes its folders down.
        survey.reset();
        zr::ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
    }

    // The callbacks capture the fixture and read its members when they are called. A test can
    // therefore still change the lists after building a setup, but a wizard must not outlive the
    // fixture.
    NewMapWizardSetup Setup(bool lonLat)
    {
        NewMapWizardSetup s;
        s.lonLat = lonLat;
        s.coordinates = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("UTM 50N"), kUtm50};
        s.settingsIni = frame->GetMapSettingsIniPath();
        s.projectFolder = project.Path();
        s.projectFile = File(QStringLiteral("test.zr"));
        s.database = [this] { return &survey->db; };
        s.mapNames = [this] { return mapNames; };
        s.openMapFiles = [this] { return openFiles; };
        // Reports success in each case and records the path, so a test can tell whether closing
        // was asked for and for which file.
        s.closeMapFile = [this](const QString& path) {
            closed.append(path);
            return true;
        };
        return s;
    }
    // A wizard on its second page over the range 0..1000 x 0..2000 (m), the
    // name typed.
    std::unique_ptr<CNewMapWizard> OnFilePage(const QString& name)
    {
        auto w = std::make_unique<CNewMapWizard>(Setup(false));
        // The dialog is not run, so its start-up handler is called by hand. It fills the rows from
        // the database, which is why the range is typed after it.
        w->OnInitDialog();
        // Row order is xmin, ymin, xmax, ymax, whereas D2DBox takes xmin, xmax, ymin, ymax. The
        // two are easily swapped when a test uses both.
        const char* texts[4] = {"0", "0", "1000", "2000"};
        for (int r = 0; r < 4; ++r)
            w->RangeEdit(r)->setText(QLatin1String(texts[r]));
        w->UnitCombo()->setCurrentIndex(w->UnitCombo()->findText(QStringLiteral("m")));
        // An EXPECT because ASSERT macros need a function returning void. A test that gets past
        // this failure goes on with a wizard on its first page.
        EXPECT_TRUE(w->OnNext());
        if (!name.isNull()) // null: keep what the page proposes
            w->NameEdit()->setText(name);
        return w;
    }
    // An independent reference for the converted range. It walks the four edges in 100 steps,
    // giving 101 points per edge and 404 conversions, with the corners counted twice. Points that
    // fail to convert are left out of the box. The mode 1 in SetProjSingle goes from
    // longitude/latitude to the map; the scan test uses 0 for the way back.
    static D2DBox Box404(const D2DBox& r, const QString& proj4)
    {
        ZrTransform t;
        EXPECT_TRUE(t.SetProjSingle(proj4, 1));
        D2DBox out;
        const double dx = (r.xmax - r.xmin) / 100, dy = (r.ymax - r.ymin) / 100;
        auto add = [&](double x, double y) {
            if (t.ExecTransform(x, y))
                out.AddPoint(x, y);
        };
        for (int i = 0; i <= 100; ++i) {
            add(r.xmin, r.ymin + i * dy);
            add(r.xmax, r.ymin + i * dy);
        }
        for (int j = 0; j <= 100; ++j) {
            add(r.xmin + j * dx, r.ymin);
            add(r.xmin + j * dx, r.ymax);
        }
        return out;
    }

    std::unique_ptr<surveytest::SurveyDb> survey;
    QStringList mapNames;
    QStringList openFiles;
    QStringList closed;
};

TEST_F(NewMapWizard, RangeChecksMarkTheirRows)
{
    // The first case puts the limits themselves among the valid values. In the second, -90.01 and
    // 180.5 each break a limit while both pairs are in order, so just those rows are marked. Equal
    // ends (5 and 5) or reversed ends (20 and 10) mark both rows of the pair.
    const struct {
        bool lonLat;
        const char* texts[4]; // xmin, ymin, xmax, ymax
        bool marks[4];
    } cases[] = {
        {true, {"-180", "-90", "180", "90"}, {false, false, false, false}},
        {true, {"-10", "-90.01", "180.5", "10"}, {false, true, true, false}},
        {false, {"5", "0", "5", "10"}, {true, false, true, false}},
        {false, {"1", "20", "5", "10"}, {false, true, false, true}},
        // A text that is no number marks its row alone: its pair is not compared.
        {false, {"12a", "0", "-5", "10"}, {true, false, false, false}},
        {false, {"", " 7 ", "1e3", "8"}, {true, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texts[0] << " " << c.texts[1] << " " << c.texts[2] << " " << c.texts[3]);
        // A new wizard per case, so marks from the case before cannot linger.
        CNewMapWizard w(Setup(c.lonLat));
        w.OnInitDialog();
        for (int r = 0; r < 4; ++r)
            w.RangeEdit(r)->setText(QLatin1String(c.texts[r]));
        const bool clean = !c.marks[0] && !c.marks[1] && !c.marks[2] && !c.marks[3];
        EXPECT_EQ(w.ValidateRange(), clean);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(w.IsMarkShown(r), c.marks[r]) << "row " << r;
        // Marks 4 and 5 lie beyond the four range rows and must stay hidden whatever the rows
        // contain.
        EXPECT_FALSE(w.IsMarkShown(4));
        EXPECT_FALSE(w.IsMarkShown(5));
        // A failed check keeps the first page.
        EXPECT_EQ(w.OnNext(), clean);
        EXPECT_EQ(w.CurrentPage(), clean ? 1 : 0);
    }
}

TEST_F(NewMapWizard, EnterInARangeRowActsAsNext)
{
    CNewMapWizard w(Setup(false));
    w.OnInitDialog();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const char* texts[4] = {"0", "0", "10", "20"};
    for (int r = 0; r < 4; ++r)
        w.RangeEdit(r)->setText(QLatin1String(texts[r]));
    // One key press must move the wizard by exactly one step. If it also reached the second page's
    // default button, the wizard would try to complete; the checks below find it on page 1 and
    // still visible.
    QTest::keyClick(w.RangeEdit(3), Qt::Key_Return);
    EXPECT_EQ(w.CurrentPage(), 1);
    // The default button moves along with the page, which decides what the next Enter does.
    EXPECT_TRUE(w.CompleteButton()->isDefault());
    EXPECT_FALSE(w.NextButton()->isDefault());
    EXPECT_TRUE(w.isVisible()) << "Enter on the second page is \"Complete\", not a close";
}

TEST_F(NewMapWizard, LonLatMapRangeIsTheBoxOfThe404Conversions)
{
    // Wide enough that the edges bow under the projection.
    const D2DBox lonlat(111, 123, 20, 50);
    // Spans 6 degrees on either side of the zone's meridian at 117 E, so the bowing of the
    // parallels is far larger than rounding.
    const D2DBox expected = Box404(lonlat, kUtm50);
    D2DBox got;
    ASSERT_TRUE(zr::gridplace::LonLatRangeToMap(lonlat, kUtm50, got));
    EXPECT_DOUBLE_EQ(got.xmin, expected.xmin);
    EXPECT_DOUBLE_EQ(got.xmax, expected.xmax);
    EXPECT_DOUBLE_EQ(got.ymin, expected.ymin);
    EXPECT_DOUBLE_EQ(got.ymax, expected.ymax);
    D2DBox corners;
    // Converts the four corners alone, as a box that must turn out too small. A southern parallel
    // reaches its lowest northing on the central meridian, in the middle of the edge, where no
    // corner lies.
    for (double x : {lonlat.xmin, lonlat.xmax})
        for (double y : {lonlat.ymin, lonlat.ymax}) {
            double cx = x, cy = y;
            ZrTransform t;
            ASSERT_TRUE(t.SetProjSingle(kUtm50, 1));
            ASSERT_TRUE(t.ExecTransform(cx, cy));
            corners.AddPoint(cx, cy);
        }
    EXPECT_LT(got.ymin, corners.ymin) << "the bowed lower edge reaches below its corners";

    // Load Grid's placement is the same computation.
    const D2DBox viaSource =
        zr::gridplace::MapRangeFromSource(lonlat, QStringLiteral("+proj=longlat +datum=WGS84"), kUtm50);
    EXPECT_DOUBLE_EQ(viaSource.xmin, expected.xmin);
    EXPECT_DOUBLE_EQ(viaSource.ymax, expected.ymax);

    // Through the wizard: "Next >" stores the typed degrees and the map range.
    CNewMapWizard w(Setup(true));
    w.OnInitDialog();
    const char* texts[4] = {"111", "20", "123", "50"};
    for (int r = 0; r < 4; ++r)
        w.RangeEdit(r)->setText(QLatin1String(texts[r]));
    ASSERT_TRUE(w.OnNext());
    // The wizard keeps two ranges: the map range in metres, and the typed one in degrees, whose
    // xmax is still 123.
    EXPECT_DOUBLE_EQ(w.GetMapRange().xmin, expected.xmin);
    EXPECT_DOUBLE_EQ(w.GetRange().xmax, 123.0);
    EXPECT_EQ(w.GetLengthUnit(), QStringLiteral("m"));
    EXPECT_EQ(w.UnitTextEdit()->text(), QStringLiteral("UTM 50N"));
}

TEST_F(NewMapWizard, ARangeThatCannotBeConvertedKeepsThePage)
{
    NewMapWizardSetup s = Setup(true);
    // Projected by its text, but PROJ refuses the zone: nothing converts.
    s.coordinates.proj4 = QStringLiteral("+proj=utm +zone=75 +datum=WGS84 +units=m +no_defs");
    // Guards the test's own premise. The text must still be classed as projected, so that the
    // refusal below comes from the failing conversion and not from an earlier check of the system.
    ASSERT_EQ(zr::gridplace::ProjMethodOf(s.coordinates.proj4), 2);
    CNewMapWizard w(std::move(s));
    w.OnInitDialog();
    const char* texts[4] = {"111", "20", "123", "50"};
    for (int r = 0; r < 4; ++r)
        w.RangeEdit(r)->setText(QLatin1String(texts[r]));
    EXPECT_FALSE(w.OnNext());
    // The failed step leaves the wizard on the range page, where the values can be corrected.
    EXPECT_EQ(w.CurrentPage(), 0);
    EXPECT_EQ(LastMessage(), QStringLiteral("The range cannot be converted into the map's coordinate system!"));
}

TEST_F(NewMapWizard, AGridsRangeAndSystemFillThePage)
{
    // The unit names are looked up by their factors, radians per degree here and metres per
    // kilometre below, so the test does not depend on how the unit list spells them.
    const QString degree = CUnitList().findUnitnameInGeo(0.017453292519943295);
    const QString km = CUnitList().findUnitnameInProj(1000.0);
    // An empty name would mean that the list has no such unit, and the comparison with the combo
    // box would then say nothing useful.
    ASSERT_FALSE(degree.isEmpty());
    ASSERT_FALSE(km.isEmpty());
    // Shows how the unit follows the grid's system: metres when it is undefined, degrees when
    // geographic, and kilometres when the projection text says so.
    const struct {
        const char* name;
        const char* proj4;
        const char* shown;
        QString unit;
    } cases[] = {
        {"", "", "*Undefined", QStringLiteral("m")},
        {"WGS 84", "+proj=longlat +datum=WGS84", "WGS 84", degree},
        {"UTM km", "+proj=utm +zone=50 +datum=WGS84 +units=km", "UTM km", km},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proj4);
        CNewMapWizard w(Setup(false));
        w.OnInitDialog();
        // The box is x 500..1490 and y 20..30. In row order that puts 1490 in row 2 and 30 in row
        // 3, written with six decimals.
        w.ApplyGridRange(D2DBox(500, 1490, 20, 30), QLatin1String(c.name), QLatin1String(c.proj4));
        EXPECT_EQ(w.RangeEdit(0)->text(), QStringLiteral("500.000000"));
        EXPECT_EQ(w.RangeEdit(2)->text(), QStringLiteral("1490.000000"));
        EXPECT_EQ(w.RangeEdit(3)->text(), QStringLiteral("30.000000"));
        EXPECT_EQ(w.ProjectionEdit()->text(), QLatin1String(c.shown));
        EXPECT_EQ(w.UnitCombo()->currentText(), c.unit);
        EXPECT_EQ(w.Coordinates().proj4, QLatin1String(c.proj4));
    }
    // An empty range (an unreadable grid) changes nothing.
    CNewMapWizard w(Setup(false));
    // OnInitDialog is not called, so "kept" is the text a wrongly applied range would overwrite.
    // The system is checked as well, since an empty range must not bring in the name and
    // projection passed with it.
    w.RangeEdit(0)->setText(QStringLiteral("kept"));
    w.ApplyGridRange(D2DBox(), QStringLiteral("x"), QStringLiteral("+proj=longlat"));
    EXPECT_EQ(w.RangeEdit(0)->text(), QStringLiteral("kept"));
    EXPECT_EQ(w.Coordinates().proj4, kUtm50);
}

TEST_F(NewMapWizard, TheTemplateChooserSetsTheTemplateItEndsOn)
{
    auto w = OnFilePage(QStringLiteral("t"));
    // Setting the index is followed by a direct call of the handler, so the test does not depend
    // on how the combo box is wired.
    w->TemplateCombo()->setCurrentIndex(1);
    w->OnTemplateChanged();
    ASSERT_EQ(w->TemplateName(), QStringLiteral("Landscape A4"));
    // Cancelled: the template at the index the page had stays chosen.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) { d.reject(); });
    w->OnTemplate();
    EXPECT_EQ(w->TemplateName(), QStringLiteral("Landscape A4"));
    EXPECT_EQ(w->TemplateCombo()->currentIndex(), 1);
    // Ended on another template: that one, with the list read again.
    zr::ZrOpenDialog::SetRunner([](QDialog& d) {
        // The cast picks out the template manager. Index 2 is the adaptive template, which differs
        // from the landscape one chosen before.
        if (auto* m = qobject_cast<CDlgTemplateManager*>(&d))
            m->SetCurrentIndex(2);
        d.accept();
    });
    w->OnTemplate();
    EXPECT_EQ(w->TemplateName(), QStringLiteral("Adaptive(Horizontal)"));
    EXPECT_EQ(w->TemplateCombo()->currentText(), QStringLiteral("Adaptive(Horizontal)"));
    // Past the end of the table: no record, so the list keeps the name shown.
    w->TemplateChooserClosed(99);
    EXPECT_EQ(w->TemplateName(), QStringLiteral("Adaptive(Horizontal)"));
    EXPECT_EQ(w->TemplateCombo()->currentIndex(), 2);
}

TEST_F(NewMapWizard, ScaleTestAtTheEdgesOfThePaper)
{
    using zr::newmap::ScaleFit;
    // The next double above 25.2, which is 1.2 times the 21 cm paper width. It shows that the
    // limit itself still fits and that the smallest step past it does not.
    const double tooMuch = std::nextafter(1.2 * 21.0, 100.0);
    // At 1:100 in metres one paper centimetre holds one map unit.
    const struct {
        const char* templateName;
        D2DBox range;
        ScaleFit fit;
    } cases[] = {
        {"Portrait A4", D2DBox(0, 1.2 * 21.0, 0, 1.2 * 29.7), ScaleFit::Fits},
        {"Portrait A4", D2DBox(0, tooMuch, 0, 10), ScaleFit::TooSmall},
        {"Portrait A4", D2DBox(0, 10, 0, std::nextafter(1.2 * 29.7, 100.0)), ScaleFit::TooSmall},
        // A turned template has the paper's height across.
        {"Landscape A4", D2DBox(0, 1.2 * 29.7, 0, 1.2 * 21.0), ScaleFit::Fits},
        {"Landscape A4", D2DBox(0, 10, 0, tooMuch), ScaleFit::TooSmall},
        {"adaptive(horizontal)", D2DBox(0, 1e9, 0, 1e9), ScaleFit::Fits},
        {"Lost", D2DBox(0, 1, 0, 1), ScaleFit::NoPaper},
        {"Nowhere", D2DBox(0, 1, 0, 1), ScaleFit::NoTemplate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName);
        EXPECT_EQ(zr::newmap::TestTemplateScale(c.range, QLatin1String(c.templateName), 100.0, QStringLiteral("m")), c.fit);
    }
    // TestTemplateScale returns a verdict; CheckTemplateScale turns the same verdicts into
    // messages. The records are cleared so that the messages read below come from these calls.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(zr::newmap::CheckTemplateScale(D2DBox(0, tooMuch, 0, 1), QStringLiteral("Portrait A4"), 100.0,
                                                QStringLiteral("m"), nullptr));
    EXPECT_EQ(LastMessage(), QStringLiteral("The scale bar value entered is too small, please reinput!"));
    EXPECT_FALSE(zr::newmap::CheckTemplateScale(D2DBox(0, 1, 0, 1), QStringLiteral("Lost"), 100.0, QStringLiteral("m"),
                                                nullptr));
    EXPECT_EQ(LastMessage(), QStringLiteral("The paper Gone of template Lost does not exist!"));
    // With no message expected, the last one would still be the previous text. Counting before and
    // after is what shows the silence.
    const int shown = Shown();
    EXPECT_FALSE(zr::newmap::CheckTemplateScale(D2DBox(0, 1, 0, 1), QStringLiteral("Nowhere"), 100.0,
                                                QStringLiteral("m"), nullptr));
    EXPECT_EQ(Shown(), shown) << "a missing template stops without a word";
}

TEST_F(NewMapWizard, CompleteChecksTheName)
{
    // Accepted names are trimmed and get the extension if it is missing. ".map" has nothing before
    // its extension and is treated like an empty name. A refused case has no `name` and an
    // accepted one no `message`, so the null entries must stay unread in the loop.
    const struct {
        const char* typed;
        bool accepted;
        const char* name;    // after the check
        const char* message; // the last message, when refused
    } cases[] = {
        {"a", true, "a.map", nullptr},
        {"  survey ", true, "survey.map", nullptr},
        // The extension is compared ignoring case, as for every file type.
        {"b.MAP", true, "b.MAP", nullptr},
        {".map", false, nullptr, "Please add the output map name!"},
        {"", false, nullptr, "Please add the output map name!"},
        {"line<1", false, nullptr, "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"x|y.map", false, nullptr, "File name cannot contains any of the following characters:\\ / : * ? < > |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each name gets its own wizard, because an accepted one is finished and cannot be
        // completed again.
        auto w = OnFilePage(QLatin1String(c.typed));
        EXPECT_EQ(w->OnComplete(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(w->MapName(), QLatin1String(c.name));
            EXPECT_EQ(w->MapPath(), zr::WithTrailingSlash(project.Path()) + QLatin1String(c.name));
            EXPECT_EQ(w->result(), int(QDialog::Accepted));
        } else {
            EXPECT_EQ(LastMessage(), QLatin1String(c.message));
            // A refusal leaves the wizard on the file page with its message shown, ready for
            // another name.
            EXPECT_EQ(w->CurrentPage(), 1);
        }
    }
}

TEST_F(NewMapWizard, ATakenNameGetsAFreeProposal)
{
    // A free name is the typed stem plus the first unused number from 1. For "a", a.map and
    // a-1.map are on disk and a-2.map is listed under "Map", so a-3.map is proposed. In "my-map"
    // the part after the hyphen is no number and stays. "c-" gives c-1 and not c--1.
    const struct {
        const char* typed;
        std::vector<const char*> files; // in the project folder
        QStringList listed;             // under "Map"
        const char* proposal;
    } cases[] = {
        // The numeric ending is replaced, not counted on.
        {"survey-3.map", {"survey-3.map"}, {}, "survey-1.map"},
        {"my-map.map", {"my-map.map"}, {}, "my-map-1.map"},
        {"a", {"a.map", "a-1.map"}, {QStringLiteral("a-2.map")}, "a-3.map"},
        // The listed names compare exactly.
        {"b", {"b.map"}, {QStringLiteral("B-1.map")}, "b-1.map"},
        {"c-.map", {"c-.map"}, {}, "c-1.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (const char* f : c.files)
            opentest::WriteText(File(QLatin1String(f)), "x");
        mapNames = c.listed;
        auto w = OnFilePage(QLatin1String(c.typed));
        // The answer has to be queued before OnComplete, which asks the question while it runs.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        // "No" does not complete the wizard; it stays open with the proposal in the name field.
        EXPECT_FALSE(w->OnComplete());
        EXPECT_EQ(w->NameEdit()->text(), QLatin1String(c.proposal));
        EXPECT_TRUE(LastMessage().endsWith(QStringLiteral("The plan map already exists. Do you want to overwrite it?")));
        // The files are removed again, so a later case is not influenced by names left in the
        // shared project folder.
        for (const char* f : c.files)
            QFile::remove(File(QLatin1String(f)));
    }
}

TEST_F(NewMapWizard, OnlyTheSameFileIsOfferedForOverwriting)
{
    // An open map of that name in another folder is another map.
    openFiles = {QDir(data->Path()).filePath(QStringLiteral("same.map"))};
    // The name is listed under "Map" here and still raises no question in the first block, so a
    // shared name alone does not make two maps the same.
    mapNames = {QStringLiteral("same.map")};
    {
        auto w = OnFilePage(QStringLiteral("same"));
        zr::ZrUiScript::ClearRecords();
        EXPECT_TRUE(w->OnComplete());
        // Neither a question nor a message: the path in the other folder differs from the one the
        // wizard would write.
        EXPECT_EQ(Shown(), 0);
        EXPECT_TRUE(closed.isEmpty());
    }
    // The open map of the very file: asked, and Yes closes its window.
    openFiles.append(File(QStringLiteral("same.map")));
    // The open files now include the very path the new map would get, and that is what triggers
    // the question.
    auto w = OnFilePage(QStringLiteral("same"));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(w->OnComplete());
    EXPECT_EQ(Shown(), 1);
    // The wizard closes the open window through the callback, passing the full path, and leaves
    // the map in the other folder alone.
    EXPECT_EQ(closed, QStringList{File(QStringLiteral("same.map"))});
}

TEST_F(NewMapWizard, ScanDataGivesTheBoundsOfTheSelectedLines)
{
    using surveytest::N;
    survey->AddLine(QStringLiteral("1"), {500000, N, 530000, 510000}, {3000000, 3100000, N, 3050000});
    survey->AddLine(QStringLiteral("2"), {490000, 520000}, {N, 3020000});
    // Deselected right after it is added. If the scan took it, the lower bounds would drop to
    // 100000.
    const int off = survey->AddLine(QStringLiteral("3"), {100000}, {100000});
    survey->db.SelectLine(off, false);

    // X/Y: each coordinate counts on its own.
    {
        CNewMapWizard w(Setup(false));
        w.OnInitDialog();
        // 490000 belongs to a point without a Y and still sets the minimum, because in X/Y mode
        // the columns are scanned separately.
        EXPECT_EQ(w.RangeEdit(0)->text(), QStringLiteral("490000.000000"));
        EXPECT_EQ(w.RangeEdit(2)->text(), QStringLiteral("530000.000000"));
        EXPECT_EQ(w.RangeEdit(1)->text(), QStringLiteral("3000000.000000"));
        EXPECT_EQ(w.RangeEdit(3)->text(), QStringLiteral("3100000.000000"));
        EXPECT_EQ(w.ProjectionEdit()->text(), QStringLiteral("UTM 50N"));
        EXPECT_EQ(w.UnitCombo()->currentText(), QStringLiteral("m"));
    }
    // Lon/lat over a projected database: only whole points, converted.
    survey->db.SetProjParam(kUtm50);
    D2DBox expected;
    ZrTransform t;
    // Mode 0 converts from the map's system back to longitude/latitude.
    ASSERT_TRUE(t.SetProjSingle(kUtm50, 0));
    // The three points of the selected lines that have both coordinates. The incomplete ones are
    // absent because a conversion needs X and Y together.
    for (auto [x, y] : {std::pair{500000.0, 3000000.0}, {510000.0, 3050000.0}, {520000.0, 3020000.0}}) {
        ASSERT_TRUE(t.ExecTransform(x, y));
        expected.AddPoint(x, y);
    }
    const zr::newmap::RangeScan scan = zr::newmap::ScanDatabaseRange(survey->db, true);
    EXPECT_TRUE(scan.converted);
    EXPECT_EQ(scan.unconverted, 0);
    EXPECT_NEAR(scan.xmin, expected.xmin, 1e-9);
    EXPECT_NEAR(scan.xmax, expected.xmax, 1e-9);
    EXPECT_NEAR(scan.ymin, expected.ymin, 1e-9);
    EXPECT_NEAR(scan.ymax, expected.ymax, 1e-9);
    CNewMapWizard w(Setup(true));
    w.OnInitDialog();
    // The rows show six decimals, so the expected value is formatted the same way before
    // comparing.
    EXPECT_EQ(w.RangeEdit(0)->text(), QString::asprintf("%f", expected.xmin));
    EXPECT_EQ(w.RangeEdit(3)->text(), QString::asprintf("%f", expected.ymax));

    // A point PROJ cannot carry back is left out, counted and reported.
    survey->AddLine(QStringLiteral("4"), {4.0e9}, {4.0e9});
    zr::ZrUiScript::ClearRecords();
    const zr::newmap::RangeScan withFar = zr::newmap::ScanDatabaseRange(survey->db, true);
    // The far point is counted but must not touch the bounds, so the two maxima below equal those
    // of the first scan.
    EXPECT_EQ(withFar.unconverted, 1);
    EXPECT_DOUBLE_EQ(withFar.xmax, scan.xmax);
    EXPECT_DOUBLE_EQ(withFar.ymax, scan.ymax);
    // Points left out do not make the scan fail: it returns true, fills the rows and adds the
    // message.
    EXPECT_TRUE(w.OnScanData());
    EXPECT_EQ(LastMessage(),
              QStringLiteral("1 points could not be converted into the map's coordinate system and were left out."));
    EXPECT_EQ(w.RangeEdit(3)->text(), QString::asprintf("%f", expected.ymax));
}

TEST_F(NewMapWizard, ScanDataEdgeCases)
{
    using surveytest::N;
    // The line is selected but holds missing values alone, so the scan runs and finds no bound at
    // all.
    survey->AddLine(QStringLiteral("1"), {N, N}, {N, N});
    // No valid coordinate at all: zeros.
    {
        CNewMapWizard w(Setup(false));
        w.OnInitDialog();
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(w.RangeEdit(r)->text(), QStringLiteral("0.000000"));
    }
    // Lon/lat without a map system: the rows show "*" and nothing is read.
    NewMapWizardSetup s = Setup(true);
    s.coordinates.proj4.clear();
    CNewMapWizard star(std::move(s));
    star.OnInitDialog();
    // The "*" takes the place of numbers, so these rows can be told from the zeros of an empty
    // scan above.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(star.RangeEdit(r)->text(), QStringLiteral("*"));
    EXPECT_EQ(star.ProjectionEdit()->text(), QStringLiteral("*Undefined"));
    // No database: the message, and the rows keep what they held.
    NewMapWizardSetup none = Setup(false);
    none.database = [] { return static_cast<ZrDataBase*>(nullptr); };
    CNewMapWizard w(std::move(none));
    // Typed without OnInitDialog, so the scan under test is the first thing that could change the
    // row.
    w.RangeEdit(0)->setText(QStringLiteral("12"));
    EXPECT_FALSE(w.OnScanData());
    EXPECT_EQ(LastMessage(), QStringLiteral("Please open or create a database!"));
    EXPECT_EQ(w.RangeEdit(0)->text(), QStringLiteral("12"));
    // A cancelled scan changes nothing either.
    survey->AddLine(QStringLiteral("2"), {1, 2}, {3, 4});
    CNewMapWizard c(Setup(false));
    c.RangeEdit(0)->setText(QStringLiteral("kept"));
    {
        // The inner block limits the sink's life to this one scan.
        surveytest::CancellingSink sink(1);
        EXPECT_FALSE(c.OnScanData());
    }
    EXPECT_EQ(c.RangeEdit(0)->text(), QStringLiteral("kept"));
}

TEST_F(NewMapWizard, TheLastRecordInTheProjectFileWinsAndSavesKeepIt)
{
    const QString projectFile = File(QStringLiteral("test.zr"));
    // The project file has to exist before records can be appended to it and before the frame
    // rewrites it.
    ASSERT_TRUE(frame->WriteProjectFile(projectFile));
    // Without a record the remembered name and template stand.
    {
        zr::mapdlg::MapDialogSettings settings(frame->GetMapSettingsIniPath(), QStringLiteral("NEW_MAP"), project.Path());
        settings.SetText(QStringLiteral("FILENAME"), QStringLiteral("remembered.map"));
        // Stored in lower case on purpose: the remembered template is matched ignoring case and
        // shown with the table's spelling.
        settings.SetText(QStringLiteral("template"), QStringLiteral("landscape a4"));
        ASSERT_TRUE(settings.Write());
        // The null name makes OnFilePage leave the field alone, so the test sees what the page
        // itself proposes.
        auto w = OnFilePage(QString());
        EXPECT_EQ(w->NameEdit()->text(), QStringLiteral("remembered.map"));
        EXPECT_EQ(w->TemplateCombo()->currentText(), QStringLiteral("Landscape A4"));
    }
    // Both records are kept in the file, and the later one counts. The second also uses another
    // template index, so name and index together show which record was read.
    ASSERT_TRUE(CNewMapWizard::WriteParameterLog(projectFile, QStringLiteral("first.map"), 0));
    ASSERT_TRUE(CNewMapWizard::WriteParameterLog(projectFile, QStringLiteral("second.map"), 1));
    // Saving the project writes the file anew, and the records must survive that; the count of two
    // below confirms it.
    ASSERT_TRUE(frame->WriteProjectFile(projectFile));
    QString name;
    int index = -1;
    ASSERT_TRUE(CNewMapWizard::ReadParameterLog(projectFile, name, index));
    EXPECT_EQ(name, QStringLiteral("second.map"));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(opentest::ReadBytes(projectFile).count("[MapViewNew]"), 2);

    // The second page opens on the record's name and template.
    auto w = OnFilePage(QString());
    // The record takes precedence over "remembered.map", which is still in the settings file from
    // the first block.
    EXPECT_EQ(w->NameEdit()->text(), QStringLiteral("second.map"));
    EXPECT_EQ(w->TemplateCombo()->currentText(), QStringLiteral("Landscape A4"));
    EXPECT_EQ(w->TemplateName(), QStringLiteral("Landscape A4"));

    // "Complete" appends a record of its own, which the next run reads.
    w->NameEdit()->setText(QStringLiteral("third"));
    w->TemplateCombo()->setCurrentIndex(0);
    w->OnTemplateChanged();
    w->OnEstimateScale();
    ASSERT_TRUE(w->OnComplete());
    ASSERT_TRUE(CNewMapWizard::ReadParameterLog(projectFile, name, index));
    EXPECT_EQ(name, QStringLiteral("third.map"));
    EXPECT_EQ(index, 0);
}

TEST_F(NewMapWizard, TheLaidOutMapSavesAndReopensTheSame)
{
    auto w = OnFilePage(QStringLiteral("roundtrip"));
    EXPECT_EQ(w->TemplateName(), QStringLiteral("Portrait A4"));
    // The proposed scale is taken from the page and not fixed in the test; the later checks
    // compare against this value. The 0..1000 by 0..2000 m range must fit portrait A4 at it.
    const double proposed = w->ScaleEdit()->text().toDouble();
    EXPECT_GT(proposed, 0.0);
    EXPECT_EQ(zr::newmap::TestTemplateScale(w->GetMapRange(), w->TemplateName(), proposed, QStringLiteral("m")),
              zr::newmap::ScaleFit::Fits);
    ASSERT_TRUE(w->OnComplete());
    // Ownership of the page passes to the test here. The wizard still supplies the path
    // afterwards.
    std::unique_ptr<zr::model::ZrBasemap> page = w->TakePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetUnitName(), QStringLiteral("m"));
    EXPECT_DOUBLE_EQ(page->GetScaleDenominator(), proposed);
    EXPECT_EQ(page->GetRangeNeedsTransform(), 0);
    // Copied by value, because the page moves into a document below that is closed before the
    // comparison.
    const D2DBox rect = *page->GetPageRect();
    const double sx = page->GetScaleX(), sy = page->GetScaleY();
    // At 1:N in metres one paper centimetre covers N/100 map units; at 1:100 that is one metre.
    EXPECT_DOUBLE_EQ(sx, proposed / 100.0);

    const QString path = w->MapPath();
    {
        // The document is closed and destroyed at the end of this block, so what is compared later
        // can come from the file alone.
        zr::CMapDoc doc;
        // `page` is null from here on, which is why the rectangle and both scales were read
        // beforehand.
        doc.SetBasemap(std::move(page));
        doc.OnNewDocument();
        ASSERT_TRUE(doc.OnSaveDocument(path)) << doc.LastError().toStdString();
        doc.OnCloseDocument();
    }
    zr::CMapDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path)) << again.LastError().toStdString();
    zr::model::ZrBasemap* back = again.GetBasemap();
    ASSERT_NE(back, nullptr);
    // The page rectangle and the scales are compared separately, since the file could restore one
    // and lose the other.
    EXPECT_DOUBLE_EQ(back->GetPageRect()->xmin, rect.xmin);
    EXPECT_DOUBLE_EQ(back->GetPageRect()->xmax, rect.xmax);
    EXPECT_DOUBLE_EQ(back->GetPageRect()->ymin, rect.ymin);
    EXPECT_DOUBLE_EQ(back->GetPageRect()->ymax, rect.ymax);
    EXPECT_DOUBLE_EQ(back->GetScaleX(), sx);
    EXPECT_DOUBLE_EQ(back->GetScaleY(), sy);
    EXPECT_DOUBLE_EQ(back->GetScaleDenominator(), proposed);
    EXPECT_EQ(back->GetUnitName(), QStringLiteral("m"));
    again.OnCloseDocument();
}

} // namespace newmap_wizard_tests
