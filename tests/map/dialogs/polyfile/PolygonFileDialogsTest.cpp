// The three polygon-file dialogs: the rectangle and geographic files byte for
// byte, their refusals, a polygon drawn with clicks on a map view through the
// pick session, the rectangle picked with two clicks (and Esc), remembered
// inputs, and the commands that open the dialogs on the map in front.
#include "map/dialogs/polyfile/PolygonFileDialogs.h"

#include "database/commands/ZrDatabaseCommands.h"
#include "map/dialogs/polyfile/PolygonFileFormat.h"
#include "map/dialogs/polyfile/ZrPolygonFileCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapMenuPopup.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/view/MapTestPage.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zr::polyfile;
using zr::model::D2DPoint;

namespace polyfile_dialog_tests {

// A file that cannot be opened reads as empty, so a comparison with expected text still fails when
// the file was never written.
QByteArray PolyDlgRead(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Gives each test its own folder and settings file. Files are written to the folder and read back
// from it, and refusals are read from the recorded messages.
class PolyFileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        ini = dir.filePath(QStringLiteral("MapSettings.ini"));
    }
    void TearDown() override
    {
        // The pick session is a single object shared by the whole process. A test that stops
        // halfway would otherwise leave it running for the next one.
        zr::MapPickSession::Instance().Cancel();
        // The runner may hold references to local variables of the test that set it, so it is
        // dropped as soon as that test ends.
        zr::SetMapMenuRunner({});
        zr::ZrUiScript::SetScripted(false);
    }
    QStringList Messages() const { return zr::ZrUiScript::ShownMessages(); }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    QString ini;
};

// The bounds come as X minimum, X maximum, Y minimum, Y maximum, and as text, so that tests can
// pass blanks and words.
void FillRect(CDlgCreateRectPLYFile& d, const char* file, const char* x0, const char* x1, const char* y0,
              const char* y1)
{
    d.FileEdit()->setText(QString::fromUtf8(file));
    d.XMinEdit()->setText(QString::fromUtf8(x0));
    d.XMaxEdit()->setText(QString::fromUtf8(x1));
    d.YMinEdit()->setText(QString::fromUtf8(y0));
    d.YMaxEdit()->setText(QString::fromUtf8(y1));
}

TEST_F(PolyFileDialogs, RectangleFileByteForByte)
{
    CDlgCreateRectPLYFile d;
    d.SetSettingsFile(ini, dir.path());
    // "rect" is completed to rect.ply, and the blanks around 10 do not reach the file.
    FillRect(d, "rect", "0", " 10 ", "0", "5");
    ASSERT_TRUE(d.OnNew());
    // Each number is right-aligned in ten characters after two tabs. The corners run from the
    // minimum of both axes along X first, and the first polygon has no blank line before it.
    const QByteArray first = "poly 1\r\n"
                             "\t\t         0\t\t         0\r\n"
                             "\t\t        10\t\t         0\r\n"
                             "\t\t        10\t\t         5\r\n"
                             "\t\t         0\t\t         5\r\n";
    EXPECT_EQ(PolyDlgRead(Path("rect.ply")), first);
    EXPECT_EQ(Messages().last(), QStringLiteral("Rectangle file <rect.ply> is created successfully"));

    // Appended, as typed (the bounds are not compared), "External" keeps the outside.
    FillRect(d, "rect.ply", "-1.5", "-3", "2e1", "7");
    // Index 1 is the mode that writes the extra "exclusive" line under the polygon header.
    d.ModeList()->setCurrentIndex(1);
    ASSERT_TRUE(d.OnAppend());
    // The appended part starts with a blank line and takes the next number. "2e1" is accepted as a
    // number but written as it was typed, not as 20.
    EXPECT_EQ(PolyDlgRead(Path("rect.ply")), first + "\r\npoly 2\r\nexclusive\r\n"
                                                      "\t\t      -1.5\t\t       2e1\r\n"
                                                      "\t\t        -3\t\t       2e1\r\n"
                                                      "\t\t        -3\t\t         7\r\n"
                                                      "\t\t      -1.5\t\t         7\r\n");
    EXPECT_EQ(Messages().last(), QStringLiteral("Successfully attached a new rectangle file to <rect.ply>"));

    // "New" over an existing file asks; No leaves it.
    const QByteArray kept = PolyDlgRead(Path("rect.ply"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d.OnNew());
    EXPECT_EQ(PolyDlgRead(Path("rect.ply")), kept);
}

TEST_F(PolyFileDialogs, RectangleRefusals)
{
    struct Case {
        const char* file;
        const char* bounds[4];
        const char* message;
    };
    // The bounds are in the order FillRect takes. A lone blank counts as empty, and hexadecimal
    // "0x1" does not count as a number.
    const Case cases[] = {
        {"r", {"", "1", "0", "1"}, "X minimum cannot be empty!"},
        {"r", {"0", "1", "0", " "}, "Y maximum cannot be empty!"},
        {"r", {"0", "1", "0x1", "1"}, "Y minimum must be number!"},
        {"r", {"0", "abc", "0", "1"}, "X maximum must be number!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CDlgCreateRectPLYFile d;
        d.SetSettingsFile(ini, dir.path());
        FillRect(d, c.file, c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]);
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(d.OnNew());
        // A refused input must stop before the file is created, so not even an empty r.ply may
        // appear.
        EXPECT_FALSE(QFile::exists(Path("r.ply")));
        EXPECT_FALSE(Messages().isEmpty());
    }
    // A file that cannot be written is said so, with no success message.
    CDlgCreateRectPLYFile d;
    d.SetSettingsFile(ini, dir.path());
    // The folders in this name do not exist and are not created, so the write itself fails
    // although every bound is valid.
    FillRect(d, "no/such/folder/r", "0", "1", "0", "1");
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d.OnAppend());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Failed to create file!")});
}

// Kept as text, so that a case can hold an empty count, a decimal or a value outside the limits
// exactly as someone would type it.
struct GeoInputs {
    const char* west;
    const char* east;
    const char* south;
    const char* north;
    const char* divisions;
};

void FillGeo(CDlgCreateGeoPLYFile& d, const char* file, const GeoInputs& in)
{
    d.FileEdit()->setText(QString::fromUtf8(file));
    d.WestEdit()->setText(QString::fromUtf8(in.west));
    d.EastEdit()->setText(QString::fromUtf8(in.east));
    d.SouthEdit()->setText(QString::fromUtf8(in.south));
    d.NorthEdit()->setText(QString::fromUtf8(in.north));
    d.DivisionsEdit()->setText(QString::fromUtf8(in.divisions));
}

TEST_F(PolyFileDialogs, GeographicRectangleByteForByte)
{
    CDlgCreateGeoPLYFile d;
    d.SetSettingsFile(ini, dir.path());
    // One division puts one extra point in the middle of each side: 105 between 100 and 110, 25
    // between 20 and 30. Four corners and four middle points make eight vertices.
    FillGeo(d, "geo", {"100", "110", "20", "30", "1"});
    ASSERT_TRUE(d.OnOK());
    // Unlike the rectangle file, this one has a blank line even before its first polygon.
    QByteArray expected = "\r\npoly 1\r\n";
    for (const auto& [x, y] : std::vector<std::pair<const char*, const char*>>{
             {"100", "20"}, {"105", "20"}, {"110", "20"}, {"110", "25"},
             {"110", "30"}, {"105", "30"}, {"100", "30"}, {"100", "25"}}) {
        QByteArray xs = QByteArray(x) + ".000000";
        QByteArray ys = QByteArray(y) + ".000000";
        // Six decimals, left-aligned and padded to 20 characters: "100.000000" has 10 characters
        // and gets 10 blanks. The last column is padded too.
        expected += "\t" + xs + QByteArray(20 - xs.size(), ' ') + "\t" + ys + QByteArray(20 - ys.size(), ' ') + "\r\n";
    }
    EXPECT_EQ(PolyDlgRead(Path("geo.ply")), expected);
    EXPECT_EQ(Messages().last(), QStringLiteral("Draw <geo.ply> file successfully"));

    // Appended with the next number; an empty count is one division.
    d.NewOrAppendList()->setCurrentIndex(1);
    // The division count is left empty while the other inputs stay the same, so the appended
    // polygon must differ from the first only in its number.
    FillGeo(d, "geo.ply", {"100", "110", "20", "30", ""});
    ASSERT_TRUE(d.OnOK());
    QByteArray second = expected;
    second.replace("poly 1", "poly 2");
    EXPECT_EQ(PolyDlgRead(Path("geo.ply")), expected + second);
}

TEST_F(PolyFileDialogs, GeographicLimits)
{
    struct Case {
        GeoInputs in;
        const char* message; // null: accepted and written
    };
    const char* const lon = "The longitude setting is incorrect, please input a number between -180~180!";
    const char* const lat = "The latitude setting is incorrect, please input a number between -90~90!";
    const char* const range = "The number of boundary divisions must be from 0 to 100000!";
    // The limits themselves are accepted: 180 and 90 degrees on both sides, and 100000 divisions.
    // A count of 0 has its own message, while larger and negative counts share the range message.
    const Case cases[] = {
        {{"-180", "180", "-90", "90", "2"}, nullptr},
        {{"-180.1", "0", "0", "1", "2"}, lon},
        {{"0", "180.5", "0", "1", "2"}, lon},
        {{"0", "1", "0", "90.5", "2"}, lat},
        {{"0", "1", "-90.5", "1", "2"}, lat},
        {{"0", "1", "0", "1", "0"}, "The number of boundary divisions cannot be 0!"},
        {{"0", "1", "0", "1", "100000"}, nullptr},
        {{"0", "1", "0", "1", "100001"}, range},
        {{"0", "1", "0", "1", "1e9"}, range},
        {{"0", "1", "0", "1", "-2"}, range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in.west) + " " + c.in.north + " " + c.in.divisions);
        // All cases use the same file name, and the accepted ones leave the file behind. Without
        // the removal, a later refusal would find an old file and fail.
        QFile::remove(Path("lim.ply"));
        CDlgCreateGeoPLYFile d;
        d.SetSettingsFile(ini, dir.path());
        FillGeo(d, "lim", c.in);
        zr::ZrUiScript::ClearRecords();
        if (c.message) {
            EXPECT_FALSE(d.OnOK());
            // Compares the whole list, so one wrong input must bring exactly one message.
            EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_FALSE(QFile::exists(Path("lim.ply")));
        } else {
            EXPECT_TRUE(d.OnOK());
            EXPECT_TRUE(QFile::exists(Path("lim.ply")));
        }
    }
    // "0.5" is not "0": its whole part, 0, gives the four corners alone.
    CDlgCreateGeoPLYFile d;
    d.SetSettingsFile(ini, dir.path());
    FillGeo(d, "half", {"0", "1", "0", "1", "0.5"});
    ASSERT_TRUE(d.OnOK());
    // Counts line ends: the leading blank line and the header make 2, the corners 4. Any point
    // between the corners would raise the number.
    EXPECT_EQ(PolyDlgRead(Path("half.ply")).count("\r\n"), 2 + 4);
    // A file that cannot be written is said so, with no success message.
    FillGeo(d, "no/such/folder/g", {"0", "1", "0", "1", "1"});
    zr::ZrUiScript::ClearRecords();
    // OnOK returns true even when the file could not be saved, so a caller learns of the failure
    // from the message and not from the result.
    EXPECT_TRUE(d.OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Failed to save file!")});
}

// The inputs come back in the next dialog; a folder inside the project is
// stored relative to it, one that merely contains the project folder's text
// elsewhere is stored whole.
TEST_F(PolyFileDialogs, RemembersInputsAndFolders)
{
    const QString project = dir.filePath(QStringLiteral("proj"));
    const QString inside = project + QStringLiteral("/polys");
    // Joining the two strings puts the whole project path in the middle of a longer one. Code that
    // looked for the project text anywhere in the folder would wrongly shorten it.
    const QString elsewhere = dir.filePath(QStringLiteral("x")) + project; // holds the project text, not leading
    ASSERT_TRUE(QDir().mkpath(inside));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Case {
        QString folder;
        QString stored;
    };
    // Covers the three outcomes: a subfolder is stored as its relative part, a folder elsewhere in
    // full, and the project folder itself as an empty entry.
    for (const Case& c : {Case{inside, QStringLiteral("polys/")}, Case{elsewhere, elsewhere}, Case{project, QString()}}) {
        SCOPED_TRACE(c.folder.toStdString());
        {
            CDlgCreateRectPLYFile d;
            d.SetSettingsFile(ini, project);
            d.SetFolder(c.folder);
            FillRect(d, "kept", "1", "2", "3", "4");
            d.ModeList()->setCurrentIndex(1);
            ASSERT_TRUE(d.OnNew());
            EXPECT_TRUE(QFile::exists(c.folder + QStringLiteral("/kept.ply")));
        }
        // The dialog is already gone at this point, so the value compared comes from the settings
        // file on disk.
        zr::ZrIniFile file(ini);
        ASSERT_TRUE(file.Load(ini));
        const QString stored = file.GetString(QStringLiteral("RECTPLYFILE"), QStringLiteral("OutputDir"));
        // The entry may be stored with or without its closing slash: both "polys/" and "polys"
        // match the first case.
        EXPECT_TRUE(stored == c.stored || stored + QLatin1Char('/') == c.stored) << stored.toStdString();
        CDlgCreateRectPLYFile again;
        again.SetSettingsFile(ini, project);
        // The paths are compared in absolute form, so a closing slash makes no difference here
        // either.
        EXPECT_EQ(QDir(again.Folder()).absolutePath(), QDir(c.folder).absolutePath());
        EXPECT_EQ(again.FileEdit()->text(), QStringLiteral("kept"));
        EXPECT_EQ(again.ModeList()->currentIndex(), 1);
        EXPECT_EQ(again.XMinEdit()->text(), QStringLiteral("1"));
        EXPECT_EQ(again.YMaxEdit()->text(), QStringLiteral("4"));
    }
    {
        CDlgCreateGeoPLYFile d;
        d.SetSettingsFile(ini, project);
        FillGeo(d, "g", {"1", "2", "3", "4", "7"});
        // Set away from its default on purpose. The next dialog must come back with 0, while the
        // bounds and the division count are kept.
        d.NewOrAppendList()->setCurrentIndex(1);
        ASSERT_TRUE(d.OnOK());
    }
    CDlgCreateGeoPLYFile again;
    again.SetSettingsFile(ini, project);
    EXPECT_EQ(again.DivisionsEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(again.NorthEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(again.NewOrAppendList()->currentIndex(), 0) << "New or Append is not remembered";
}

// ---------------------------------------------------------------------------
// Picking on an offscreen map view.

class PolyFilePicking : public PolyFileDialogs {
protected:
    // The base part has to run first, because it switches scripting on and sets the settings path
    // that these tests use too.
    void SetUp() override
    {
        PolyFileDialogs::SetUp();
        // "New" sends an old file to the trash: the test mode's, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        // Adds a document with a known page and a visible view to the base fixture, so tests can
        // send real mouse and key events and work out the map position of each click.
        doc = std::make_unique<zr::CMapDoc>();
        doc->OnNewDocument();
        doc->SetBasemap(zr::test::MakeTestPage(zr::model::D2DBox(0, 1000, 0, 800),
                                               zr::model::D2DBox(1, 11, 1, 9), 100, 10000));
        main = std::make_unique<QMainWindow>();
        // A plain pointer, because the main window takes ownership in setCentralWidget and deletes
        // the view together with itself.
        view = new zr::CDlgMapView;
        view->SetDocument(doc.get());
        main->setCentralWidget(view);
        main->resize(520, 420);
        main->show();
        // Clicks need a window that is shown and laid out. If this fails, the rest of SetUp is
        // left out and the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        view->OnInitialUpdate();
        // Waits until the view has settled, because clicks are turned into map positions through
        // the drawing context of the page.
        ASSERT_TRUE(view->WaitForIdle(10000));
    }
    void TearDown() override
    {
        // The order matters: the session is ended while its view still exists, then the window
        // goes with the view, and the document that the view uses goes last.
        zr::MapPickSession::Instance().Cancel();
        main.reset();
        doc.reset();
        QStandardPaths::setTestModeEnabled(false);
        PolyFileDialogs::TearDown();
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(view->Viewport(), b, Qt::NoModifier, p); }
    void Esc() { QTest::keyClick(view->Viewport(), Qt::Key_Escape); }
    // Uses the drawing context of the page itself, so expected positions follow the actual window
    // size and need no fixed numbers.
    D2DPoint MapAt(QPoint p) const { return doc->GetBasemap()->GetDrawContext()->DeviceToMap(p); }
    // Builds the expected lines from the clicked pixels with DrawnVertexLine. The tests therefore
    // check which points are written and in what order, and take the format of a line as given.
    QByteArray Vertices(std::initializer_list<QPoint> clicks) const
    {
        QByteArray lines;
        for (const QPoint& p : clicks)
            lines += DrawnVertexLine(MapAt(p).x, MapAt(p).y);
        return lines;
    }

    std::unique_ptr<zr::CMapDoc> doc;
    std::unique_ptr<QMainWindow> main;
    zr::CDlgMapView* view = nullptr;
};

TEST_F(PolyFilePicking, DrawnPolygonsLandInTheFile)
{
    // Leaves an old file whose polygon has number 4. The new file must begin again with "poly 1",
    // which shows that the old content was replaced and not continued.
    QFile::remove(Path("drawn.ply"));
    { QFile old(Path("drawn.ply")); ASSERT_TRUE(old.open(QIODevice::WriteOnly)); old.write("poly 4\r\n1 1\r\n"); }
    CDlgCreatePolygonPLYFile d;
    d.SetSettingsFile(ini, dir.path());
    d.SetMapView(view);
    d.show();
    d.FileEdit()->setText(QStringLiteral("drawn"));
    d.ModeList()->setCurrentIndex(1);
    std::vector<zr::MapMenu> menus;
    // One answer for each right click, in order: dismiss the menu, next polygon, complete. The
    // runner takes from the front of the list, so a fourth menu would find it empty.
    std::vector<int> answers = {0, kCmdNextPolygon, kCmdCompletePolygon};
    zr::SetMapMenuRunner([&](const zr::MapMenu& menu, QPoint) {
        menus.push_back(menu);
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    // "New" over the old file asks first; Yes starts a new file.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // OnNew only asks its question, hides the dialog and starts the picking. It returns before a
    // point exists, and the polygon is written later, from the menu choice.
    ASSERT_TRUE(d.OnNew());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(view->PickMode(), zr::MapPickMode::Polyline);

    // The third point is removed again by Esc, and a right click only opens the menu. The four
    // points left are (60, 60), (200, 90), (150, 240) and (100, 100).
    Click({60, 60});
    Click({200, 90});
    Click({300, 300});
    Esc(); // takes back the last point
    Click({150, 240});
    Click({400, 50}, Qt::RightButton); // the menu dismissed: picking goes on
    EXPECT_TRUE(zr::MapPickSession::Instance().IsRunning());
    Click({100, 100});
    Click({400, 50}, Qt::RightButton); // "Continue to draw the next polygon"
    EXPECT_TRUE(zr::MapPickSession::Instance().IsRunning());
    // The finished polygon is in the file by now, so the view starts the next one with no points
    // of its own.
    EXPECT_TRUE(view->PickedPoints().empty());
    const QByteArray first = "poly 1\r\nexclusive\r\n" + Vertices({{60, 60}, {200, 90}, {150, 240}, {100, 100}});
    EXPECT_EQ(PolyDlgRead(Path("drawn.ply")), first);

    Click({10, 10});
    Click({50, 300});
    Click({400, 50}, Qt::RightButton); // "Complete the Polygon Drawing"
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    // Two points are enough for a polygon to be written. Each polygon in the drawing carries its
    // own "exclusive" line.
    EXPECT_EQ(PolyDlgRead(Path("drawn.ply")), first + "\r\npoly 2\r\nexclusive\r\n" + Vertices({{10, 10}, {50, 300}}));
    ASSERT_EQ(menus.size(), 3u);
    ASSERT_EQ(menus[0].size(), 2u);
    EXPECT_EQ(menus[0][0].text, QStringLiteral("Complete the Polygon Drawing"));
    EXPECT_EQ(menus[0][1].text, QStringLiteral("Continue to draw the next polygon"));
    EXPECT_EQ(Messages().last(), QStringLiteral("Draw <drawn.ply> file successfully"));
    // The dialog was hidden all through the drawing and is accepted only when the drawing is
    // completed.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(view->PickMode(), zr::MapPickMode::None);
}

// "Append" adds to the file with the next number; a file that cannot be
// written is said so, and the dialog comes back without "successfully".
TEST_F(PolyFilePicking, AppendAndUnwritableFile)
{
    { QFile old(Path("more.ply")); ASSERT_TRUE(old.open(QIODevice::WriteOnly)); old.write("poly 3\r\npoly 7 L\r\n"); }
    // Completes the polygon at the first right click, with no dismissed menu in between.
    zr::SetMapMenuRunner([](const zr::MapMenu&, QPoint) { return kCmdCompletePolygon; });
    {
        CDlgCreatePolygonPLYFile d;
        d.SetSettingsFile(ini, dir.path());
        d.SetMapView(view);
        d.FileEdit()->setText(QStringLiteral("more.ply"));
        ASSERT_TRUE(d.OnAppend());
        Click({60, 60});
        Click({60, 60}, Qt::RightButton);
        // The new number follows 7, the one in the last header, and the text after that 7 does no
        // harm. Counting the headers would have given 3. A single point is enough to be written.
        EXPECT_EQ(PolyDlgRead(Path("more.ply")), "poly 3\r\npoly 7 L\r\n\r\npoly 8\r\n" + Vertices({{60, 60}}));
    }
    CDlgCreatePolygonPLYFile d;
    d.SetSettingsFile(ini, dir.path());
    d.SetFolder(Path("no/such"));
    d.SetMapView(view);
    d.show();
    d.FileEdit()->setText(QStringLiteral("lost"));
    // Starting succeeds although the folder does not exist, because the file is written only when
    // a polygon is finished.
    ASSERT_TRUE(d.OnAppend());
    Click({60, 60});
    // Cleared just before the menu opens, so the list compared next holds only what the failed
    // write reported.
    zr::ZrUiScript::ClearRecords();
    Click({60, 60}, Qt::RightButton);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Failed to write the polygon file <lost.ply>!")});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.isVisible());
    // The same on "Continue to draw the next polygon": the drawing ends.
    zr::SetMapMenuRunner([](const zr::MapMenu&, QPoint) { return kCmdNextPolygon; });
    // The same dialog starts a second drawing, so a failed write has to leave both the dialog and
    // the session ready for use.
    ASSERT_TRUE(d.OnAppend());
    Click({60, 60});
    zr::ZrUiScript::ClearRecords();
    Click({60, 60}, Qt::RightButton);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Failed to write the polygon file <lost.ply>!")});
    // Choosing the next polygon would normally keep the session running, but after a failed write
    // it must end, or later polygons would be lost as well.
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_EQ(view->PickMode(), zr::MapPickMode::None);
    EXPECT_TRUE(d.isVisible());

    // Refused names.
    for (const char* name : {"a:b", ".ply", "x/y.ply"}) {
        // A colon, a name with nothing before the extension and a name with a folder in it are all
        // refused before picking starts, so the dialog is not hidden for them.
        SCOPED_TRACE(name);
        d.FileEdit()->setText(QString::fromUtf8(name));
        EXPECT_FALSE(d.OnNew());
        EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    }
}

TEST_F(PolyFilePicking, InteractionFillsBoundsAndEscKeepsThem)
{
    CDlgCreateRectPLYFile d;
    d.SetSettingsFile(ini, dir.path());
    d.SetMapView(view);
    d.show();
    FillRect(d, "r", "1", "2", "3", "4");
    ASSERT_TRUE(d.OnInteraction());
    EXPECT_FALSE(d.isVisible());
    Click({300, 80});
    // Here Esc gives up the whole pick, even with one corner placed. In polygon drawing it took
    // back the last point and the drawing went on.
    Esc();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    // The first corner must not have touched the fields: they change only when both corners are
    // known.
    EXPECT_EQ(d.XMinEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(d.XMaxEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(d.YMinEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.YMaxEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(view->PickMode(), zr::MapPickMode::None);

    // Clicked right to left and top to bottom: still sorted bounds.
    ASSERT_TRUE(d.OnInteraction());
    Click({300, 80});
    Click({100, 250});
    EXPECT_TRUE(d.isVisible());
    // The expected corners come from the same two pixels. The fields hold them with six decimals,
    // sorted on each axis on its own.
    const D2DPoint a = MapAt({300, 80});
    const D2DPoint b = MapAt({100, 250});
    EXPECT_EQ(d.XMinEdit()->text(), QString::asprintf("%lf", std::min(a.x, b.x)));
    EXPECT_EQ(d.XMaxEdit()->text(), QString::asprintf("%lf", std::max(a.x, b.x)));
    EXPECT_EQ(d.YMinEdit()->text(), QString::asprintf("%lf", std::min(a.y, b.y)));
    EXPECT_EQ(d.YMaxEdit()->text(), QString::asprintf("%lf", std::max(a.y, b.y)));
    // The picked bounds have to be usable as they stand, so the file is written from them without
    // any typing.
    ASSERT_TRUE(d.OnNew());
    EXPECT_TRUE(QFile::exists(Path("r.ply")));
}

// ---------------------------------------------------------------------------
// The commands.

class PolyFileCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
        zr::InstallDatabaseCommands(*frame);
        InstallPolygonFileCommands(*frame);
    }
    void TearDown() override
    {
        // The runners capture local variables of the test, so they are removed before the frame is
        // taken down.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        FrameTest::TearDown();
    }
    // Asks with a fresh state each time, so an earlier answer cannot carry over.
    bool Enabled(int id)
    {
        zr::ZrCommandState state;
        frame->OnUpdateCommand(id, state);
        return state.enabled;
    }
};

TEST_F(PolyFileCommands, EnabledWithAMapAndOpenTheDialogs)
{
    for (int id : {kCmdCreatePolygonFile, kCmdCreateRectangleFile, kCmdCreateGeoPolygonFile})
        EXPECT_FALSE(Enabled(id)) << id;
    auto made = std::make_unique<zr::CMapDoc>();
    // An empty map is enough: the commands depend on a map window being there, not on its content.
    made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
    zr::CChildFrameMap* window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
    ASSERT_NE(window, nullptr);
    for (int id : {kCmdCreatePolygonFile, kCmdCreateRectangleFile, kCmdCreateGeoPolygonFile})
        EXPECT_TRUE(Enabled(id)) << id;

    QStringList opened;
    zr::CDlgMapView* viewGiven = nullptr;
    // Dialogs may be opened in two ways, and both runners add to the same list, so the order is
    // recorded whichever way a command takes. Each dialog is rejected at once and does nothing
    // more.
    zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
        opened << d.metaObject()->className();
        // Keeps the view of the last dialog built on the shared base class, which is compared with
        // the view of the open map window at the end.
        if (auto* p = qobject_cast<PolygonFileDialogBase*>(&d))
            viewGiven = p->MapView();
        d.reject();
    });
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        opened << d.metaObject()->className();
        return int(QDialog::Rejected);
    });
    // The two data selection commands open the same polygon and rectangle dialogs as the create
    // commands, which is why those class names come twice in the expected list.
    for (int id : {kCmdCreatePolygonFile, kCmdCreateRectangleFile, kCmdCreateGeoPolygonFile,
                   kCmdDataSelectionPolygonFile, kCmdDataSelectionRectangleFile})
        EXPECT_TRUE(frame->OnCommand(id)) << id;
    EXPECT_EQ(opened, (QStringList{"zr::polyfile::CDlgCreatePolygonPLYFile", "zr::polyfile::CDlgCreateRectPLYFile",
                                   "zr::polyfile::CDlgCreateGeoPLYFile", "zr::polyfile::CDlgCreatePolygonPLYFile",
                                   "zr::polyfile::CDlgCreateRectPLYFile"}));
    EXPECT_EQ(viewGiven, window->GetMapView());
}

} // namespace polyfile_dialog_tests

namespace polyfile_dialog_tests {

// Every label and button reads whole in English and Chinese (pictures go to
// ZR_DIALOG_SHOTS when it is set).
TEST(PolyFileDialogLayout, TextsFitInBothLanguages)
{
    const QString shots = qEnvironmentVariable("ZR_DIALOG_SHOTS");
    // The dialog is resized and shown before measuring, because the widgets get their final widths
    // only from the layout. A width below the size hint means that the text is cut off.
    auto check = [&shots](QDialog& d, const QString& shot) {
        d.adjustSize();
        d.show();
        for (QLabel* label : d.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QPushButton* button : d.findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        if (!shots.isEmpty())
            d.grab().save(QDir(shots).filePath(shot));
        d.hide();
    };
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        // The language is set before the dialogs are constructed, so each one is built with the
        // texts under test.
        zr::SetLanguage(language);
        const QString tag = language == 1 ? QStringLiteral("en") : QStringLiteral("zh");
        CDlgCreatePolygonPLYFile polygon;
        check(polygon, QStringLiteral("polyfile-polygon-%1.png").arg(tag));
        CDlgCreateRectPLYFile rect;
        check(rect, QStringLiteral("polyfile-rect-%1.png").arg(tag));
        CDlgCreateGeoPLYFile geo;
        check(geo, QStringLiteral("polyfile-geo-%1.png").arg(tag));
    }
    // The language stays set after this test, so it is put back to English for the tests that
    // compare message texts.
    zr::SetLanguage(1);
}

} // namespace polyfile_dialog_tests
