// The survey-line layout dialog driven headless: its defaults, the rows it
// remembers in the database's settings, OK with an output that cannot be
// written, and the two commands that run it and open the database it wrote.
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/statistics/ZrStatisticsSeams.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/launch/ProcessingRegistry.h"
#include "processing/survey/AreaWiringSettings.h"
#include "processing/survey/CDlgAreaWiring.h"
#include "processing/survey/CLineDeployment.h"
#include "processing/survey/SurveyDesign.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

using zr::ZrUiScript;

// Drives the dialog through its widgets and handlers: SetUp puts two polygon files and a database
// in the fixture's folder, Fill types one area into the inputs, and the tests call OnAddArea,
// OnModifyArea, OnDeleteArea and OnOK directly. OnOK stores the rows in the database's settings
// and writes the layout, and Reopen reads the database from disk, so a test sees what was stored
// and not what the dialog still holds. The scripted mode, the project directory and the dialog
// runner are shared by the whole process, so they are changed here or in a test and put back in
// TearDown.
class AreaWiringTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The base SetUp runs first because the files below are written into its folder. Scripted mode
    // lets the tests read messages back through ZrUiScript::ShownMessages. Rect.ply spans 0..1000
    // by 0..500 and Block.ply 2000..2600 by 0..400, so the two areas never overlap.
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        ZrUiScript::SetScripted(true);
        // The old project directory is kept because m_strProjectDir is static and outlives the
        // test.
        m_projectDir = ProcessTools::m_strProjectDir;
        ProcessTools::m_strProjectDir = folder;
        WritePly(QStringLiteral("Rect.ply"), "poly 1 Rect\r\n0 0\r\n1000 0\r\n1000 500\r\n0 500\r\n");
        WritePly(QStringLiteral("Block.ply"), "poly 1 Block\r\n2000 0\r\n2600 0\r\n2600 400\r\n2000 400\r\n");
        dbPath = MakeDatabase(QStringLiteral("survey.zdb"));
    }
    // Undoes SetUp in reverse and leaves the base class for last. The runner is cleared here
    // because a test's runner may hold references to that test's locals.
    void TearDown() override
    {
        zr::ZrOpenDialog::SetRunner({});
        ProcessTools::m_strProjectDir = m_projectDir;
        ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
    }

    // Writes the text as raw bytes, without text mode, so the \r\n line ends reach the file
    // unchanged on every platform. A failed ASSERT leaves only this helper; the caller goes on
    // after recording the failure.
    void WritePly(const QString& name, const char* text)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The database as a fresh reader sees it (its settings read anew).
    std::unique_ptr<ZrDataBase> Reopen()
    {
        auto db = std::make_unique<ZrDataBase>();
        // EXPECT is used because a gtest ASSERT cannot return from a function that returns a
        // value; on failure the caller still gets a non-null database.
        EXPECT_TRUE(db->ReadFile(dbPath));
        return db;
    }

    // Fills the inputs of one area: lines north-south every `spacing` m.
    static void Fill(CDlgAreaWiring& d, const QString& ply, double spacing, const QString& start = QStringLiteral("100"))
    {
        // The polygon is given as a bare file name, which the dialog looks up in its polygon
        // folder. Coordinate type, line type, shortest length and colour are not touched here, so
        // they keep whatever the dialog or an earlier step left in them.
        d.PolygonEdit()->setText(ply);
        d.TaskEdit()->setText(QStringLiteral("3"));
        d.LineStartEdit()->setText(start);
        d.LineIncrementEdit()->setText(QStringLiteral("10"));
        d.RefXEdit()->setText(QStringLiteral("550"));
        d.RefYEdit()->setText(QStringLiteral("250"));
        d.AzimuthEdit()->setText(QStringLiteral("0"));
        d.SpacingEdit()->setText(QString::number(spacing));
    }

    // Path of the database made in SetUp; tests that open it more than once hand their stored
    // settings on through this file.
    QString dbPath;
    QString m_projectDir;
};

TEST_F(AreaWiringTest, ANewDatabaseOpensOnTheDefaults)
{
    auto db = Reopen();
    // The dialog gets a plain pointer, so the database is declared first and is destroyed after
    // it.
    CDlgAreaWiring d(db.get());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Layout Survey Lines"));
    EXPECT_TRUE(d.Rows().empty());
    EXPECT_EQ(d.AreaList()->rowCount(), 0);
    EXPECT_EQ(d.AreaList()->columnCount(), 7);
    EXPECT_EQ(d.SelectedRow(), -1);
    // One row of the table below: the text is read from the widget when the table is built, so the
    // whole table describes the dialog before any input changes.
    struct Text {
        const char* what;
        QString shown;
        const char* expected;
    };
    const Text texts[] = {
        {"coordinate type", d.CoordTypeCombo()->currentText(), "Cartesian Coordinates"},
        {"line type", d.LineTypeCombo()->currentText(), "Line"},
        {"start", d.LineStartEdit()->text(), "0"},
        {"increment", d.LineIncrementEdit()->text(), "1"},
        {"azimuth", d.AzimuthEdit()->text(), "0"},
        {"save as", d.SaveTypeCombo()->currentText(), "Save to Text File"},
        {"file name", d.FileNameEdit()->text(), "Wiring.txt"},
        {"reference X label", d.RefXLabel()->text(), "Reference Point X Coordinate"},
        {"reference Y label", d.RefYLabel()->text(), "Reference Point Y Coordinate"},
        {"task", d.TaskEdit()->text(), ""},
        {"shortest length", d.MinLengthEdit()->text(), ""},
    };
    for (const Text& t : texts)
        EXPECT_EQ(t.shown, QString::fromUtf8(t.expected)) << t.what;
    // Grey, 45 in each of the three bytes, so this value reads the same in either byte order.
    EXPECT_EQ(d.LineColor(), 0x2D2D2Du);
    // Both folders start at the fixture's folder, which SetUp also made the project directory.
    EXPECT_EQ(d.PolygonFolder(), folder);
    EXPECT_EQ(d.OutputFolder(), folder);
    EXPECT_FALSE(d.SettingsButton()->isEnabled());

    // LAT & LON: the labels and the coordinate-system button follow.
    d.CoordTypeCombo()->setCurrentIndex(1);
    EXPECT_EQ(d.RefXLabel()->text(), QStringLiteral("Reference Point LON"));
    EXPECT_EQ(d.RefYLabel()->text(), QStringLiteral("Reference Point LAT"));
    EXPECT_TRUE(d.SettingsButton()->isEnabled());
    // The output's extension follows "Save as"; a name without one is kept.
    d.SaveTypeCombo()->setCurrentIndex(1);
    EXPECT_EQ(d.FileNameEdit()->text(), QStringLiteral("Wiring.zdb"));
    d.FileNameEdit()->setText(QStringLiteral("layout"));
    d.SaveTypeCombo()->setCurrentIndex(0);
    EXPECT_EQ(d.FileNameEdit()->text(), QStringLiteral("layout"));
}

// Each case spoils one input of an otherwise complete area and expects exactly one message, from
// CollectAreaParam. OnAddArea is then called on the same inputs and must leave the list of rows
// empty.
TEST_F(AreaWiringTest, InputsAreRefusedWithTheirMessages)
{
    auto db = Reopen();
    CDlgAreaWiring d(db.get());
    struct Case {
        const char* what;
        // Run after Fill, so it changes just the field under test; it captures the dialog by
        // reference.
        std::function<void()> change;
        QString message;
    };
    const Case cases[] = {
        {"missing file", [&] { d.PolygonEdit()->setText(QStringLiteral("Gone.ply")); },
         QStringLiteral("The polygon file %1Gone.ply does not exist!").arg(folder)},
        {"task", [&] { d.TaskEdit()->setText(QStringLiteral("12a")); },
         QStringLiteral("The task number needs to be set as an integer!")},
        {"longitude", [&] {
             d.CoordTypeCombo()->setCurrentIndex(1);
             d.RefXEdit()->setText(QStringLiteral("200"));
         },
         QStringLiteral("The longitude of the reference point is beyond the survey area!")},
        {"latitude", [&] {
             d.CoordTypeCombo()->setCurrentIndex(1);
             // Fill leaves 550 in the X field, which is no longitude. A valid 120 is set so that
             // the check of the longitude passes and the one of the latitude, -91, is reached.
             d.RefXEdit()->setText(QStringLiteral("120"));
             d.RefYEdit()->setText(QStringLiteral("-91"));
         },
         QStringLiteral("The latitude of the reference point is beyond the survey area!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(d, QStringLiteral("Rect.ply"), 100);
        // Fill does not reset the coordinate type, and the longitude and latitude cases leave it
        // on the second entry.
        d.CoordTypeCombo()->setCurrentIndex(0);
        c.change();
        // Messages pile up across cases; without clearing, the count of one below would fail from
        // the second case on.
        ZrUiScript::ClearRecords();
        AreaWiringParam p;
        EXPECT_FALSE(d.CollectAreaParam(p));
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(), c.message);
        d.OnAddArea();
        EXPECT_TRUE(d.Rows().empty());
    }
    // An empty task and an empty shortest length are accepted.
    Fill(d, QStringLiteral("Rect.ply"), 100);
    // The last case left the second coordinate type selected, under which the X value 550 would be
    // refused.
    d.CoordTypeCombo()->setCurrentIndex(0);
    d.TaskEdit()->clear();
    d.MinLengthEdit()->clear();
    AreaWiringParam p;
    ASSERT_TRUE(d.CollectAreaParam(p));
    EXPECT_EQ(p.PlyPath, folder + QStringLiteral("Rect.ply"));
    EXPECT_EQ(p.LineFlightNo, QString());
    // An empty shortest length is passed on as -1, so code that reads this field has to treat -1
    // as "not given" and not as a length.
    EXPECT_EQ(p.LineMinLength, -1.0);
    EXPECT_EQ(p.LineType, QStringLiteral("Line"));
    EXPECT_EQ(p.clrPly, 0x2D2D2Du);
    // OK without a row.
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No survey area data was added!")});
}

// Works on a database in memory, without fixture or file. Row a sets each field to a value of its
// own, so a swapped or forgotten key shows up; row b sets only its path, so the defaults have to
// survive the round trip too.
TEST(AreaWiringSettingsStore, RowsRoundTripAndADamagedCountReadsOnlyStoredRows)
{
    ZrDataBase db;
    AreaWiringParam a;
    a.PlyPath = QStringLiteral("/p/A.ply");
    a.CoordType = 1;
    a.ProjName = QStringLiteral("UTM 50N");
    a.ProjParam = QStringLiteral("+proj=utm +zone=50 +datum=WGS84");
    a.LineFlightNo = QStringLiteral("7");
    a.LineType = QStringLiteral("Tie");
    a.LineNoStart = QStringLiteral("T");
    a.LineNoIncr = 5;
    a.XPoint = 117.25;
    a.YPoint = 39.5;
    a.LineAngle = 45.5;
    a.LineSpacing = 250;
    a.LineMinLength = 12.5;
    a.clrPly = 0x123456;
    AreaWiringParam b;
    b.PlyPath = QStringLiteral("/p/B.ply");
    survey::AreaWiringSettings s;
    s.rows = {a, b};
    s.saveType = 1;
    s.saveName = QStringLiteral("Plan.zdb");
    survey::SaveAreaWiringSettings(&db, s);

    // Text and integers must match exactly. The doubles may differ by the few last bits that
    // EXPECT_DOUBLE_EQ allows, since they pass through text with six decimals.
    const auto same = [](const AreaWiringParam& x, const AreaWiringParam& y) {
        EXPECT_EQ(x.PlyPath, y.PlyPath);
        EXPECT_EQ(x.CoordType, y.CoordType);
        EXPECT_EQ(x.ProjName, y.ProjName);
        EXPECT_EQ(x.ProjParam, y.ProjParam);
        EXPECT_EQ(x.LineFlightNo, y.LineFlightNo);
        EXPECT_EQ(x.LineType, y.LineType);
        EXPECT_EQ(x.LineNoStart, y.LineNoStart);
        EXPECT_EQ(x.LineNoIncr, y.LineNoIncr);
        EXPECT_DOUBLE_EQ(x.XPoint, y.XPoint);
        EXPECT_DOUBLE_EQ(x.YPoint, y.YPoint);
        EXPECT_DOUBLE_EQ(x.LineAngle, y.LineAngle);
        EXPECT_DOUBLE_EQ(x.LineSpacing, y.LineSpacing);
        EXPECT_DOUBLE_EQ(x.LineMinLength, y.LineMinLength);
        EXPECT_EQ(x.clrPly, y.clrPly);
    };
    survey::AreaWiringSettings back = survey::LoadAreaWiringSettings(&db);
    ASSERT_EQ(back.rows.size(), 2u);
    same(back.rows[0], a);
    same(back.rows[1], b);
    EXPECT_EQ(back.saveType, 1);
    EXPECT_EQ(back.saveName, QStringLiteral("Plan.zdb"));
    // Reads the raw elements as well, because a round trip alone would still pass if saving and
    // loading changed their key names together. Keys end in the zero-based row index, and doubles
    // are stored with six decimals: 117.25 becomes "117.250000", and the unset length of row 1
    // becomes "-1.000000".
    CXMLSetting* xml = db.GetXmlDBSetting();
    const CXMLElement el = xml->GetElement(xml->GetRootElement(QStringLiteral("DataSel")),
                                           QStringLiteral("DataSel:AreaWiring"));
    EXPECT_EQ(xml->ReadElement(el, QStringLiteral("AreaWiring:ParamCount")), QStringLiteral("2"));
    EXPECT_EQ(xml->ReadElement(el, QStringLiteral("AreaWiring:XPoint0")), QStringLiteral("117.250000"));
    EXPECT_EQ(xml->ReadElement(el, QStringLiteral("AreaWiring:LineMinLength1")), QStringLiteral("-1.000000"));

    // A damaged count: the rows whose path is stored come back, nothing else.
    xml->WriteElement(el, QStringLiteral("AreaWiring:ParamCount"), QStringLiteral("2000000000"));
    // Blanking the path of row 0 makes it count as not stored, while row 1 stays complete. The
    // loader must therefore skip a gap and go on, and must not return rows merely because the
    // count promises them.
    xml->WriteElement(el, QStringLiteral("AreaWiring:PlyPath0"), QString());
    back = survey::LoadAreaWiringSettings(&db);
    ASSERT_EQ(back.rows.size(), 1u);
    same(back.rows[0], b);
}

// Runs three dialogs in turn on one database file: the first adds two rows and confirms, the
// second finds them again, and the third opens after one polygon file was deleted. The blocks
// matter, since each closes its dialog and database before the next one reads the file.
TEST_F(AreaWiringTest, RowsComeBackOnReopeningUnlessTheirFileVanished)
{
    {
        auto db = Reopen();
        CDlgAreaWiring d(db.get());
        Fill(d, QStringLiteral("Rect.ply"), 100);
        d.OnAddArea();
        ASSERT_EQ(d.Rows().size(), 1u);
        // After Add no row is selected: Modify and Delete do nothing.
        EXPECT_EQ(d.SelectedRow(), 1);
        EXPECT_EQ(d.SerialEdit()->text(), QStringLiteral("2"));
        d.OnDeleteArea();
        EXPECT_EQ(d.Rows().size(), 1u);
        // Set after the first Add, so row 0 keeps the default grey and only row 1 turns green.
        d.SetLineColor(0x00FF00);
        Fill(d, QStringLiteral("Block.ply"), 50, QStringLiteral("B"));
        d.OnAddArea();
        ASSERT_EQ(d.Rows().size(), 2u);
        EXPECT_EQ(d.Preview()->Areas().size(), 2u);
        EXPECT_EQ(d.AreaList()->item(1, 1)->text(), QStringLiteral("Block.ply"));
        EXPECT_EQ(d.AreaList()->item(1, 1)->background().color(), QColor(0, 255, 0));
        EXPECT_FALSE(d.Preview()->Areas()[0].pieces.empty());
        d.SaveTypeCombo()->setCurrentIndex(0);
        d.FileNameEdit()->setText(QStringLiteral("plan"));
        // The text file written is opened on the desktop.
        QStringList shown;
        // Replaces the call that would start a desktop program and records the path in its place.
        zrstat::SetReportOpener([&shown](const QString& path) {
            shown << path;
            return true;
        });
        const bool ok = d.OnOK();
        // Reset before the assertion: if ASSERT_TRUE(ok) left the test first, the opener would
        // keep a reference to the dead local list.
        zrstat::SetReportOpener({});
        ASSERT_TRUE(ok);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The name typed was "plan"; the extension is added for the file written, while the stored
        // name stays as typed, as the second dialog shows.
        EXPECT_EQ(shown, QStringList{folder + QStringLiteral("plan.txt")});
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("plan.txt")));
        // The result path stays empty for text output; it is tied to a written database, which the
        // commands open.
        EXPECT_TRUE(d.ResultPath().isEmpty());
    }
    {
        auto db = Reopen();
        CDlgAreaWiring d(db.get());
        ASSERT_EQ(d.Rows().size(), 2u);
        EXPECT_EQ(d.Preview()->Areas().size(), 2u);
        EXPECT_EQ(d.SelectedRow(), 0);
        // The first row is loaded into the inputs; the colour stays.
        EXPECT_EQ(d.PolygonEdit()->text(), QStringLiteral("Rect.ply"));
        EXPECT_EQ(d.LineStartEdit()->text(), QStringLiteral("100"));
        EXPECT_EQ(d.SpacingEdit()->text(), QStringLiteral("100"));
        EXPECT_EQ(d.LineColor(), 0x2D2D2Du);
        EXPECT_EQ(d.FileNameEdit()->text(), QStringLiteral("plan"));
        EXPECT_EQ(d.Rows()[1].clrPly, 0x00FF00u);
        // Selecting the second row and modifying it gives it the button's colour.
        d.SelectRow(1);
        EXPECT_EQ(d.PolygonEdit()->text(), QStringLiteral("Block.ply"));
        EXPECT_EQ(d.LineStartEdit()->text(), QStringLiteral("B"));
        // Row 1 was stored green, and selecting it did not load that colour into the button, so
        // modifying it turns both the row and its preview area grey.
        d.OnModifyArea();
        EXPECT_EQ(d.Rows()[1].clrPly, 0x2D2D2Du);
        EXPECT_EQ(d.Preview()->Areas()[1].colour, 0x2D2D2Du);
    }
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("Rect.ply")));
    {
        auto db = Reopen();
        // Cleared before the dialog is built, because the stored rows are loaded in its
        // constructor and a message about the missing file would appear there.
        ZrUiScript::ClearRecords();
        CDlgAreaWiring d(db.get());
        ASSERT_EQ(d.Rows().size(), 1u);
        EXPECT_EQ(d.Rows()[0].PlyPath, folder + QStringLiteral("Block.ply"));
        EXPECT_EQ(d.Preview()->Areas().size(), 1u);
        EXPECT_EQ(d.AreaList()->rowCount(), 1);
        // A row whose polygon file is gone is dropped silently, without a message.
        EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    }
}

// Both output types are tried on the same database. The first pass starts with no row and stores
// one; the second finds that row and stores two, which is why the counts are compared with
// `before` and not with a fixed number.
TEST_F(AreaWiringTest, AnUnwritableOutputKeepsTheDialogOpenWithTheSettingsWritten)
{
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        auto db = Reopen();
        CDlgAreaWiring d(db.get());
        const std::size_t before = d.Rows().size();
        Fill(d, QStringLiteral("Rect.ply"), 100);
        d.OnAddArea();
        ASSERT_EQ(d.Rows().size(), before + 1);
        d.SaveTypeCombo()->setCurrentIndex(type);
        d.FileNameEdit()->setText(QStringLiteral("out"));
        // The folder does not exist, and the dialog must fail without creating it.
        d.SetOutputFolder(folder + QStringLiteral("no such folder/"));
        EXPECT_FALSE(d.OnOK());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.ResultPath().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("no such folder")));

        // Read through a second database from the file, so this proves the settings were saved
        // although OnOK failed. The temporary lives until the load has returned its copy.
        const survey::AreaWiringSettings stored = survey::LoadAreaWiringSettings(Reopen().get());
        EXPECT_EQ(stored.rows.size(), before + 1);
        EXPECT_EQ(stored.saveType, type);
        EXPECT_EQ(stored.saveName, QStringLiteral("out"));
    }
}

// Runs the dialog once through the frame's menu command and once through the processing registry.
// The menu route has to open the new database itself; the registry route is checked for handing
// back its path.
TEST_F(AreaWiringTest, BothCommandsOpenTheWrittenDatabase)
{
    zr::InstallDatabaseCommands(*frame);
    survey::InstallSurveyDesign();
    ASSERT_NE(Open(dbPath), nullptr);
    const auto* function = zr::proc::ProcessingRegistry::FindFunction("AeromagAreaWiringDlg");
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(zr::proc::ProcessingRegistry::IsAvailable(*function));

    for (const bool viaRegistry : {false, true}) {
        SCOPED_TRACE(viaRegistry);
        // Different names give each route a file of its own, so the second cannot pass on what the
        // first wrote.
        const QString name = viaRegistry ? QStringLiteral("Wired2.zdb") : QStringLiteral("Wired1.zdb");
        int opened = 0;
        // Takes the place of the modal loop: the callback fills in the dialog and confirms it
        // before control returns to the command. An ASSERT in here leaves only the callback, so
        // the checks after the command still run.
        zr::ZrOpenDialog::SetRunner([&](QDialog& dialog) {
            auto* d = qobject_cast<CDlgAreaWiring*>(&dialog);
            ASSERT_NE(d, nullptr);
            ++opened;
            Fill(*d, QStringLiteral("Rect.ply"), 100);
            d->OnAddArea();
            d->SaveTypeCombo()->setCurrentIndex(1);
            d->FileNameEdit()->setText(name);
            d->OnOK();
        });
        if (viaRegistry) {
            zr::proc::ProcCall call;
            call.frame = frame.get();
            call.function = function;
            call.db = WindowOf(dbPath)->GetDataBase();
            // Zero means success, and the first result slot carries the full path of the database
            // written.
            EXPECT_EQ(zr::proc::ProcessingRegistry::Resolve(*function)(call), 0);
            EXPECT_EQ(call.result[0], folder + name);
        } else {
            EXPECT_TRUE(Enabled(33301));
            EXPECT_TRUE(frame->OnCommand(33301));
            // The database command opens what the dialog wrote at once.
            CChildFrame* w = WindowOf(folder + name);
            ASSERT_NE(w, nullptr);
            ASSERT_NE(w->GetDataBase(), nullptr);
            // Lines run north-south 100 apart through X = 550, so they fall at 50, 150, up to 950
            // inside the 1000 wide rectangle: ten lines, each stored as one database line.
            EXPECT_EQ(w->GetDataBase()->GetLineCount(), 10);
        }
        EXPECT_EQ(opened, 1);
    }

    // Cancelled: nothing is opened.
    zr::ZrOpenDialog::SetRunner([](QDialog& dialog) { dialog.reject(); });
    const int windows = WindowCount();
    EXPECT_TRUE(frame->OnCommand(33301));
    EXPECT_EQ(WindowCount(), windows);
}

} // namespace
