// Digitising a drawn line into an ".xyz" file: the numbers' significant
// digits, the grid value at a point (nulls and the grid's edges), the
// writing of the rows, and the dialog driven through the map's pick session.
#include "../open/OpenTestSupport.h"

#include "map/dialogs/digitise/CDlgDigitize.h"
#include "map/dialogs/digitise/DigitiseXyz.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapHelpers.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "tests/map/view/MapTestPage.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <functional>

#include <optional>

using namespace zr;

namespace digitise_tests {

// ---- numbers and rows ----------------------------------------------------

TEST(DigitiseRows, NumbersKeepTheirSignificantDigits)
{
    struct Case {
        double z;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {512.5, 10, "512.5000000"},
        {0.5, 10, "0.50000000000"},
        {987.6, 2, "990"},
        {-123.4, 10, "-123.400000"},  // the minus sign takes a digit
        {1.5, 0, "1.500000"},
    };
    // Every row uses the same x and y (0.25 and 0.75), so only the value and its digit count vary.
    // With 10 digits, 512.5 has three digits before the point and gets seven decimals, 0.5 gets
    // eleven, and -123.4 gets six because of its sign. With 2 digits, 987.6 is rounded to 990, the
    // last place being filled with a zero. A count of 0 gives six decimals.
    for (const Case& c : cases) {
        const QString row = digitise::XyzRow(QString(), QStringLiteral(","), 0.25, 0.75, c.z, c.digits);
        // section(',', 2) returns everything from the third field to the end of the row, so a
        // stray extra field after the value would also fail the comparison.
        EXPECT_EQ(row.section(QLatin1Char(','), 2), QString::fromLatin1(c.text)) << c.z << " digits " << c.digits;
    }
    // Prefix and separator go in as they are, with nothing added around them.
    EXPECT_EQ(digitise::XyzRow(QStringLiteral("L1 "), QStringLiteral(" ; "), 12.5, 3, std::nullopt, 4),
              QStringLiteral("L1 12.50 ; 3.000 ; *"));
}

TEST(DigitiseRows, XyzIsAppendedUnlessTheNameEndsSo)
{
    EXPECT_EQ(digitise::WithXyzSuffix(QStringLiteral("line")), QStringLiteral("line.xyz"));
    // Another extension is kept and the suffix added after it, not put in its place.
    EXPECT_EQ(digitise::WithXyzSuffix(QStringLiteral("line.txt")), QStringLiteral("line.txt.xyz"));
    // The check for an existing suffix ignores case, and the name keeps the case it was typed in.
    EXPECT_EQ(digitise::WithXyzSuffix(QStringLiteral("line.XYZ")), QStringLiteral("line.XYZ"));
}

// ---- the grid value at a point ---------------------------------------------

// A 3 x 3 text grid written as other programs write it (rows from the south,
// tabs between values), x 100..120, y 50..70, one null node in the middle of
// the eastern column.
class DigitiseGridValues : public ::testing::Test {
protected:
    // The spacing follows from the extents: (120 - 100) / (3 - 1) = 10 in x, and likewise in y.
    // The first row of values therefore lies at y = 50, the second at 60 and the third at 70, and
    // the null node is at (120, 60). A failed read is a fatal failure here, so the test body is
    // not run on an empty grid.
    void SetUp() override
    {
        const QString path = dir.File(QStringLiteral("g.grd"));
        opentest::WriteText(path, "DSAA\r\n3 3\r\n100 120\r\n50 70\r\n1 9\r\n"
                                  "1\t2\t3\r\n"
                                  "4\t5\t1.70141e38\r\n"
                                  "7\t8\t9\r\n");
        const GridReadResult r = ReadGridFile(path, grid);
        ASSERT_TRUE(r.Ok()) << r.english.toStdString();
    }
    zrtest::ScratchDir dir;
    GridRaster grid;
};

TEST_F(DigitiseGridValues, PointsOnNodesBetweenThemAndOutside)
{
    struct Case {
        double x, y;
        std::optional<double> z;
        const char* what;
    };
    // A point's value comes from the nodes that carry weight there. The middle of the south-west
    // cell is (1 + 2 + 4 + 5) / 4 = 3, and (115, 70) is (8 + 9) / 2 = 8.5. A null counts only
    // where it has weight: the node (110, 60) still reads 5 with a null beside it, while (115, 60)
    // and (120, 55) lie between a good node and the null one and have no value. The last row and
    // column belong to the grid although no cell begins there, but a point even 0.001 outside gets
    // nothing.
    const Case cases[] = {
        {100, 50, 1.0, "the south-west node"},
        {110, 60, 5.0, "a node beside the null node"},
        {105, 50, 1.5, "midway between two nodes of a row"},
        {100, 55, 2.5, "midway between two nodes of a column"},
        {105, 55, 3.0, "the middle of a cell"},
        {120, 50, 3.0, "the last column's southern node"},
        {110, 70, 8.0, "a node of the last row"},
        {120, 70, 9.0, "the last node"},
        {115, 70, 8.5, "on the last row between two nodes"},
        {99.999, 60, std::nullopt, "west of the grid"},
        {110, 70.001, std::nullopt, "north of the last row"},
        {120.001, 50, std::nullopt, "east of the grid"},
        {115, 60, std::nullopt, "on a row next to the null node"},
        {115, 65, std::nullopt, "in a cell with the null node"},
        {120, 55, std::nullopt, "on the last column next to the null node"},
    };
    for (const Case& c : cases) {
        const std::optional<double> z = digitise::InterpolateBilinear(grid, c.x, c.y);
        // Both sides must agree on having a value before either is dereferenced below. ASSERT
        // leaves the test at the first mismatch, so later cases are then not tried.
        ASSERT_EQ(z.has_value(), c.z.has_value()) << c.what;
        if (c.z)
            EXPECT_NEAR(*z, *c.z, 1e-12) << c.what;
    }
}

TEST_F(DigitiseGridValues, OneColumnGridIsReadAlongItsColumn)
{
    // A native grid may hold one column: its spacing is in the header.
    GridRaster column;
    const QString path = dir.File(QStringLiteral("c.grd"));
    GridGeometry g;
    g.columns = 1;
    g.rows = 2;
    g.originX = 5;
    g.originY = 0;
    g.cellWidth = 10;
    g.cellHeight = 10;
    // The two nodes lie at y = 0 and y = 10. The point tested is halfway between them, so the
    // result is (3 + 1) / 2 = 2 whichever end the values are stored from.
    ASSERT_TRUE(WriteNativeGrid(path, g, std::vector<double>{3, 1}));
    ASSERT_TRUE(ReadGridFile(path, column).Ok());
    EXPECT_EQ(digitise::InterpolateBilinear(column, 5, 5), std::optional<double>(2.0));
    // A single column has no width to interpolate across, so half a unit to the side is already
    // outside the grid.
    EXPECT_FALSE(digitise::InterpolateBilinear(column, 5.5, 5).has_value());
    EXPECT_FALSE(digitise::InterpolateBilinear(GridRaster(), 5, 5).has_value()) << "an empty grid has no value";
}

// ---- the file ------------------------------------------------------------------

TEST(DigitiseFile, TwoAppendsGiveBothLinesAndReplaceStartsAfresh)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("out.xyz"));
    // Appending to a file that does not exist yet creates it. The rows are passed without line
    // ends; the writer ends each with CR LF, the last one too, which is why the next append starts
    // on a fresh line.
    ASSERT_TRUE(digitise::WriteXyzFile(path, {QStringLiteral("1,2,3"), QStringLiteral("4,5,*")}, true));
    ASSERT_TRUE(digitise::WriteXyzFile(path, {QStringLiteral("7,8,9")}, true));
    EXPECT_EQ(opentest::ReadBytes(path), QByteArray("1,2,3\r\n4,5,*\r\n7,8,9\r\n"));
    ASSERT_TRUE(digitise::WriteXyzFile(path, {QStringLiteral("0,0,0")}, false));
    EXPECT_EQ(opentest::ReadBytes(path), QByteArray("0,0,0\r\n"));

    QString error;
    // The writer does not create a missing folder: it returns false and fills in the error text.
    EXPECT_FALSE(digitise::WriteXyzFile(dir.File(QStringLiteral("missing/out.xyz")), {QStringLiteral("1")}, true, &error));
    EXPECT_FALSE(error.isEmpty());
}

// ---- the dialog on a map ----------------------------------------------------------

// A map of (0..1000, 0..800) open in a window, and a grid over it whose value
// is x / 10 (so a bilinear value is known exactly at any point).
class DigitiseDialog : public opentest::OpenersTest {
protected:
    // The grid's 101 x 81 nodes at a spacing of 10 cover exactly the map's 1000 by 800 units, so a
    // click inside the map's area also falls on the grid. The map is saved and closed first, then
    // opened through the frame, because the tests need a real child window with a view, found
    // again by its path.
    void SetUp() override
    {
        OpenersTest::SetUp();
        opentest::WriteGrid(File(QStringLiteral("mag.grd")), 101, 81, 0, 0, 10, 10);
        CMapDoc doc;
        doc.OnNewDocument();
        doc.SetBasemap(test::MakeTestPage(model::D2DBox(0, 1000, 0, 800), model::D2DBox(1, 11, 1, 9), 100, 10000));
        const QString map = File(QStringLiteral("pick.map"));
        ASSERT_TRUE(doc.OnSaveDocument(map)) << doc.LastError().toStdString();
        doc.OnCloseDocument();
        ASSERT_TRUE(OpenMapFile(*frame, map));
        window = FindMapWindowByPath(*frame, map);
        ASSERT_NE(window, nullptr);
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
        InstallDigitiseCommands(*frame);
    }
    // Opens the dialog through the command with `fill` answering it; true
    // when the line pick started.
    bool Start(const std::function<void(CDlgDigitize&)>& fill)
    {
        // The runner stands in for the user: it is called with the dialog when the command opens
        // it, shows it, fills it and presses OK. Showing it matters, since the tests later check
        // whether it was hidden or brought back. The ASSERT leaves only the lambda, in which case
        // picking stays false and Start reports failure.
        ZrOpenDialog::SetRunner([this, fill](QDialog& d) {
            dialog = qobject_cast<CDlgDigitize*>(&d);
            ASSERT_NE(dialog, nullptr);
            d.show();
            fill(*dialog);
            picking = dialog->OnOK();
        });
        // This must be reset before the command runs, because the runner sets it during the call
        // below and a second Start would otherwise see the old result.
        picking = false;
        // The end callback can come long after Start has returned, on the right press or when the
        // dialog is rejected. Counting the calls lets a test tell "not finished yet" (0) from
        // "finished without a file" (1 with wrote false).
        DigitiseOnMap(*frame, [this](bool written) {
            ++ends;
            wrote = written;
        });
        return picking;
    }
    // The prefix ends in a space and the separator is a space, so a finished row reads "P x y z".
    // Split at spaces, the value is field 3, or field 2 once the two prefix characters are cut
    // off. The plain grid name refers to the file in the project folder.
    static void Fill(CDlgDigitize& d, const QString& output, int mode = 0)
    {
        d.OutputEdit()->setText(output);
        d.ModeCombo()->setCurrentIndex(mode);
        d.GridCombo()->setEditText(QStringLiteral("mag.grd"));
        d.DigitsEdit()->setText(QStringLiteral("6"));
        d.PrefixEdit()->setText(QStringLiteral("P "));
        d.SeparatorEdit()->setText(QStringLiteral(" "));
    }
    void Click(QPoint p) { QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    void RightPress(QPoint p) { QTest::mousePress(view->Viewport(), Qt::RightButton, Qt::NoModifier, p); }
    // Expected coordinates are worked out from the clicked pixels with the view's own conversion,
    // so the tests do not depend on the window's size or zoom.
    model::MapDrawContext* Dc() const { return Page(window)->GetDrawContext(); }

    CChildFrameMap* window = nullptr;
    CDlgMapView* view = nullptr;
    // A QPointer becomes null when the dialog is destroyed, so tests can check that it still
    // exists before using it.
    QPointer<CDlgDigitize> dialog;
    bool picking = false;
    int ends = 0;
    bool wrote = false;
};

TEST_F(DigitiseDialog, DrawnLineIsWrittenOnTheRightPress)
{
    ASSERT_TRUE(Start([](CDlgDigitize& d) { Fill(d, QStringLiteral("line")); }));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(view->PickMode(), MapPickMode::Polyline);
    const QPoint clicks[] = {QPoint(100, 120), QPoint(180, 90), QPoint(260, 200)};
    for (const QPoint& p : clicks)
        Click(p);
    EXPECT_EQ(ends, 0) << "left clicks only collect points";
    // The press that ends the line is at a place not clicked before, and only three rows are
    // expected below, which shows that it adds no point of its own.
    RightPress(QPoint(200, 200));
    ASSERT_EQ(ends, 1);
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
    EXPECT_EQ(view->PickMode(), MapPickMode::None);
    EXPECT_EQ(LastMessage(), QStringLiteral("The file <line.xyz> was generated successfully"));

    const QStringList rows =
        QString::fromLocal8Bit(opentest::ReadBytes(File(QStringLiteral("line.xyz")))).split(QStringLiteral("\r\n"));
    // Splitting at CR LF leaves an empty piece after the last line end, so three complete rows
    // give four parts.
    ASSERT_EQ(rows.size(), 4) << "three rows, each ended by CR LF";
    EXPECT_TRUE(rows[3].isEmpty());
    for (int i = 0; i < 3; ++i) {
        const model::D2DPoint p = Dc()->DeviceToMap(clicks[i]);
        ASSERT_TRUE(rows[i].startsWith(QStringLiteral("P "))) << rows[i].toStdString();
        const QStringList f = rows[i].mid(2).split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 3) << rows[i].toStdString();
        EXPECT_EQ(f[0], model::FormatSignificantDigits(p.x, 6));
        EXPECT_EQ(f[1], model::FormatSignificantDigits(p.y, 6));
        // The value was written with six significant digits, so it is compared with a tolerance
        // that leaves room for that rounding.
        EXPECT_NEAR(f[2].toDouble(), p.x / 10.0, 1e-3) << "the grid's value there";
    }
    // Remembered in the project's map settings, the folders relative to it.
    const ZrIniFile ini(frame->GetMapSettingsIniPath());
    EXPECT_EQ(ini.GetString(QStringLiteral("DIGITIZE"), QStringLiteral("OutputFile")), QStringLiteral("line.xyz"));
    EXPECT_EQ(ini.GetString(QStringLiteral("DIGITIZE"), QStringLiteral("GridFile")), QStringLiteral("mag.grd"));
    EXPECT_EQ(ini.GetString(QStringLiteral("DIGITIZE"), QStringLiteral("Num")), QStringLiteral("6"));
}

TEST_F(DigitiseDialog, OutputThatCannotBeOpenedBringsTheDialogBackWithItsInputs)
{
    // The pick starts although the folder is missing, because the output is opened only once the
    // line is finished. Mode 1 is used so that a restored choice can be told from Fill's default
    // of 0.
    ASSERT_TRUE(Start([](CDlgDigitize& d) { Fill(d, QStringLiteral("no-such-folder/line.xyz"), 1); }));
    Click(QPoint(100, 120));
    RightPress(QPoint(100, 120));
    // A failed write does not end the command. The callback is held back until the user succeeds
    // or gives up, so the count reaches 1 only after the second drawing.
    EXPECT_EQ(ends, 0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("could not be written"))) << LastMessage().toStdString();
    EXPECT_EQ(dialog->OutputEdit()->text(), QStringLiteral("no-such-folder/line.xyz"));
    EXPECT_EQ(dialog->ModeCombo()->currentIndex(), 1);
    EXPECT_EQ(dialog->GridCombo()->currentText(), QStringLiteral("mag.grd"));
    // Both outcomes pass: no settings file at all, or one without this section.
    EXPECT_FALSE(QFileInfo::exists(frame->GetMapSettingsIniPath()) &&
                 ZrIniFile(frame->GetMapSettingsIniPath()).HasSection(QStringLiteral("DIGITIZE")))
        << "nothing remembered for a file not written";
    // The user mends the name and draws again.
    dialog->OutputEdit()->setText(QStringLiteral("line.xyz"));
    // The same dialog object starts a second pick, with the other fields as they were left.
    ASSERT_TRUE(dialog->OnOK());
    Click(QPoint(100, 120));
    RightPress(QPoint(100, 120));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("line.xyz"))));
}

// Full paths typed into the fields name their own folders.
TEST_F(DigitiseDialog, TypedFullPathsNameTheirFolders)
{
    const QString out = data->File(QStringLiteral("typed"));
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(Start([this, out](CDlgDigitize& d) {
        Fill(d, out + QStringLiteral("/line"));
        d.GridCombo()->setEditText(File(QStringLiteral("mag.grd")));
    }));
    // On OK the typed path is split: the folder is kept separately and the field shows only the
    // file name, by now with its suffix.
    EXPECT_EQ(dialog->OutputEdit()->text(), QStringLiteral("line.xyz"));
    EXPECT_EQ(dialog->GridCombo()->currentText(), QStringLiteral("mag.grd"));
    Click(QPoint(100, 120));
    RightPress(QPoint(100, 120));
    ASSERT_TRUE(wrote);
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/line.xyz")));
}

TEST_F(DigitiseDialog, MissingGridKeepsTheDialogOpen)
{
    // The grid's existence is checked on OK, before the pick begins, so OnOK returns false and no
    // session is started.
    EXPECT_FALSE(Start([](CDlgDigitize& d) {
        Fill(d, QStringLiteral("line"));
        d.GridCombo()->setEditText(QStringLiteral("none.grd"));
    }));
    EXPECT_EQ(LastMessage(), QStringLiteral("none.grdFile not found!"));
    EXPECT_FALSE(MapPickSession::Instance().IsRunning());
    ASSERT_TRUE(dialog);
    // Rejecting the dialog is what finishes the command here, and it reports that nothing was
    // written.
    dialog->reject();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(wrote);
}

TEST_F(DigitiseDialog, EscBringsTheDialogBackAndWritesNothing)
{
    ASSERT_TRUE(Start([](CDlgDigitize& d) { Fill(d, QStringLiteral("line")); }));
    Click(QPoint(100, 120));
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    EXPECT_EQ(ends, 0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // The suffix was already added by OK, so the name comes back completed rather than as first
    // typed.
    EXPECT_EQ(dialog->OutputEdit()->text(), QStringLiteral("line.xyz"));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("line.xyz"))));
    // Esc only went back to the dialog, so the command is still open and has to be ended by
    // rejecting it.
    dialog->reject();
}

TEST_F(DigitiseDialog, FoldersOutsideTheProjectAreRememberedWhole)
{
    // A folder whose path holds the project's path further in is not cut.
    const QString outside = data->Path() + QLatin1Char('/') + project.Path() + QStringLiteral("/out/");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString inside = File(QStringLiteral("sub")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(inside));
    ASSERT_TRUE(QFile::copy(File(QStringLiteral("mag.grd")), inside + QStringLiteral("mag.grd")));
    // The queued answers are used in the order they were pushed, so the output's must come before
    // the grid's, matching the two browse calls below.
    ZrUiScript::PushFileAnswer(outside + QStringLiteral("line"));
    ZrUiScript::PushFileAnswer(inside + QStringLiteral("mag.grd"));
    ASSERT_TRUE(Start([](CDlgDigitize& d) {
        Fill(d, QString());
        d.OnBrowseOutput();
        d.OnBrowseGrid();
    }));
    Click(QPoint(100, 120));
    RightPress(QPoint(100, 120));
    ASSERT_TRUE(wrote);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("line.xyz")));
    const ZrIniFile ini(frame->GetMapSettingsIniPath());
    EXPECT_EQ(QDir::cleanPath(ini.GetString(QStringLiteral("DIGITIZE"), QStringLiteral("OutputDir"))),
              QDir::cleanPath(outside));
    EXPECT_EQ(QDir::cleanPath(ini.GetString(QStringLiteral("DIGITIZE"), QStringLiteral("GridDir"))), QStringLiteral("sub"));
    Settle();
    // A new dialog has only the remembered settings to go by. The relative "sub" must become the
    // full project folder again, and both folders come back with a trailing slash.
    CDlgDigitize again(*frame, view);
    EXPECT_EQ(again.OutputFolder(), QDir::cleanPath(outside) + QLatin1Char('/'));
    EXPECT_EQ(again.GridFolder(), inside);
    EXPECT_EQ(again.OutputEdit()->text(), QStringLiteral("line.xyz"));
}

TEST_F(DigitiseDialog, CommandIsEnabledWithAMapInFront)
{
    // The runner rejects the dialog at once, so the command counts as handled without a pick being
    // started.
    ZrOpenDialog::SetRunner([](QDialog& d) { d.reject(); });
    EXPECT_TRUE(frame->OnCommand(kCmdDigitise));
    ASSERT_TRUE(window->CloseWithoutSaving());
    Settle();
    EXPECT_FALSE(frame->OnCommand(kCmdDigitise)) << "no map in front";
}

} // namespace digitise_tests

namespace digitise_tests {

// An open grid chosen from the list is read from its own folder, not from
// the folder remembered last time.
TEST_F(DigitiseDialog, ListedGridIsReadFromItsOwnFolder)
{
    const QString elsewhere = data->File(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Value 100 + x / 10 there, so the rows tell which grid was read.
    GridGeometry g;
    // The origin is left at the geometry's defaults; the expected value 100 + x / 10 holds only
    // with an origin of zero.
    g.columns = 101;
    g.rows = 81;
    g.cellWidth = 10;
    g.cellHeight = 10;
    std::vector<double> values(size_t(g.columns) * size_t(g.rows));
    // The remainder is the node's column, so each row repeats 100 to 200: index 101, the first
    // node of the second row, gives 100 again.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 100.0 + double(i % size_t(g.columns));
    // The file has the same name as the project's grid, so only its folder and its values can tell
    // the two apart.
    const QString other = elsewhere + QStringLiteral("/mag.grd");
    ASSERT_TRUE(WriteNativeGrid(other, g, values));
    ASSERT_NE(OpenGridAsMap(*frame, other), nullptr);
    // Opening the grid brought up another map window, and the command works on the one in front,
    // so the test's own map is activated again.
    frame->ActivateChildFrame(window);

    ASSERT_TRUE(Start([](CDlgDigitize& d) {
        Fill(d, QStringLiteral("line"));
        ASSERT_EQ(d.GridCombo()->count(), 1);
        d.GridCombo()->setCurrentIndex(0);
        // Setting the index from code is not a user's choice and does not emit the combo box's
        // activated signal, so the handler is called directly.
        d.OnGridSelChange();
    }));
    EXPECT_EQ(QDir::cleanPath(dialog->GridFolder()), QDir::cleanPath(elsewhere));
    Click(QPoint(100, 120));
    RightPress(QPoint(100, 120));
    ASSERT_TRUE(wrote);
    const QString row = QString::fromLocal8Bit(opentest::ReadBytes(File(QStringLiteral("line.xyz")))).trimmed();
    const model::D2DPoint p = Dc()->DeviceToMap(QPoint(100, 120));
    // At six digits a value between 100 and 200 keeps three decimals, a rounding error of at most
    // 0.0005, which is within the tolerance. The project's own grid would give a value 100 lower.
    EXPECT_NEAR(row.section(QLatin1Char(' '), 3).toDouble(), 100.0 + p.x / 10.0, 1e-3) << row.toStdString();
}

// A grid that cannot be read is named; the line is still written, each
// point without a value.
TEST_F(DigitiseDialog, DamagedGridIsNamedAndEveryValueIsAStar)
{
    // This overwrites the grid made in SetUp with one whose header promises nine values but which
    // holds two. The file exists, so OK accepts it and the pick starts.
    opentest::WriteText(File(QStringLiteral("mag.grd")), "DSAA\n3 3\n0 10\n0 10\n0 1\n1 2\n");
    ASSERT_TRUE(Start([](CDlgDigitize& d) { Fill(d, QStringLiteral("line")); }));
    Click(QPoint(100, 120));
    Click(QPoint(140, 120));
    RightPress(QPoint(140, 120));
    ASSERT_TRUE(wrote);
    const QStringList shown = ZrUiScript::ShownMessages();
    ASSERT_GE(shown.size(), 2);
    // The message naming the grid is the last but one, so at least two must have been shown before
    // it can be indexed.
    EXPECT_TRUE(shown[shown.size() - 2].contains(QStringLiteral("mag.grd"))) << shown.join('|').toStdString();
    const QStringList rows = QString::fromLocal8Bit(opentest::ReadBytes(File(QStringLiteral("line.xyz"))))
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    for (const QString& r : rows)
        EXPECT_TRUE(r.endsWith(QStringLiteral(" *"))) << r.toStdString();
}

} // namespace digitise_tests
