// "Grid Extract Line" on a frame with a grid window and database windows:
// the view command, the drawing with its take-back, the edits of the line
// list, and OK into a new, an existing closed and an open database.
// The frame test support expects GoogleTest to be declared before it.
#include <gtest/gtest.h>

#include "../open/OpenTestSupport.h"

#include "app/commands/ZrCommandDispatcher.h"
#include "database/frame/CChildFrame.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/tools/CDlgGridExtractionPoint.h"
#include "map/dialogs/tools/GridExtractionCommands.h"
#include "map/model/MapDrawContext.h"
#include "map/view/CDlgMapView.h"
#include "platform/text/ZrLanguage.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <vector>

using namespace zr;
namespace gx = zr::gridextract;

namespace {

gx::ExtractionPoint GridExtractDlgLine(double sx, double sy, double ex, double ey, const char* name)
{
    gx::ExtractionPoint l;
    l.lineName = QString::fromLatin1(name);
    l.startX = sx;
    l.startY = sy;
    l.endX = ex;
    l.endY = ey;
    return l;
}

// A missing line, a missing column and a line without rows all come back as an empty vector, so a
// wrong name fails the caller's comparison instead of dereferencing null.
std::vector<double> GridExtractDlgColumn(ZrDataBase& db, int line, const QString& name)
{
    ZrLine* l = db.GetLine(line);
    const int c = db.GetChannelIndex(name);
    return l && c >= 0 && l->GetChannel(c) ? l->GetChannel(c)->GetChannelValues() : std::vector<double>{};
}

// Each test starts with a frame showing one grid as a map, and calls Dialog() for a freshly filled
// dialog. The fixture owns only that dialog; the window, view and windows pointers are plain
// pointers that it never deletes.
class GridExtractDialog : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        // Message texts and combo entries are compared with literals below, so the language is
        // fixed before any window or dialog is made.
        zr::SetLanguage(1);
        // With scripting on, message boxes are recorded in ShownMessages() and answered from
        // PushMessageAnswer(), so no test waits for a user.
        ZrUiScript::SetScripted(true);
        // A fatal assertion in SetUp skips the test body but still runs TearDown, so TearDown has
        // to cope with a dialog that was never made.
        ASSERT_TRUE(frame->CreateToolbarsAndPanes());
        windows = InstallDatabaseWindows(*frame);
        ASSERT_NE(windows, nullptr);
        windows->SetOpenLinesListWithFirstWindow(false);
        gridlayer::InstallGridExtractionCommands(*frame);
        // 30 x 20 nodes 10 apart from (1000, 2000); a node holds its column.
        grid = File(QStringLiteral("mag.grd"));
        opentest::WriteGrid(grid, 30, 20);
        window = OpenGridAsMap(*frame, grid);
        ASSERT_NE(window, nullptr);
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
        Activate(window);
        view->resize(600, 400);
        view->show();
        // Spins the event loop for about 200 ms so that the resize and show are handled before
        // tests send clicks at fixed pixel positions.
        for (int i = 0; i < 20; ++i)
            QTest::qWait(10);
        // Drops whatever was recorded while the windows opened, so a test sees only its own
        // messages.
        ZrUiScript::ClearRecords();
    }
    void TearDown() override
    {
        // The dialog was constructed on the frame, so it is destroyed before the base class's
        // teardown runs.
        dialog.reset();
        // The switch is static, not part of the fixture, and would stay on for later tests in the
        // same process.
        ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
    }
    // The dialog as the command makes it, on its own here.
    CDlgGridExtractionPoint& Dialog()
    {
        // Replaces the dialog of an earlier call, so references returned before are dangling from
        // here on. The new dialog is constructed before the old one is destroyed.
        dialog = std::make_unique<CDlgGridExtractionPoint>(frame.get());
        // -1 is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so it means that the
        // dialog has not finished. It is reset after the old dialog is gone.
        result = -1;
        QStringList grids, databases;
        int active = 0, activeDb = 0;
        // The lists come from the frame, so a database has to be open before Dialog() is called
        // for the dialog to offer it.
        frame->GetOpenGridNames(grids, active);
        frame->GetOpenDatabaseNames(databases, activeDb);
        dialog->SetInitData(grids, active, databases);
        dialog->SetProgress({});
        // Both lines lie on nodes and are 100 long. The first runs east over columns 0 to 10 at Y
        // 2050, the second runs south along column 20, since (1200 - 1000) / 10 = 20.
        dialog->SetLines({GridExtractDlgLine(1000, 2050, 1100, 2050, "1"),
                          GridExtractDlgLine(1200, 2150, 1200, 2050, "2")});
        // finished comes for accept and reject alike. With the dialog as context object the
        // connection ends with it, so a replaced dialog can no longer write result.
        QObject::connect(dialog.get(), &QDialog::finished, dialog.get(), [this](int r) { result = r; });
        return *dialog;
    }
    void Click(QPoint p) { QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, p); }
    // Uses the draw context of the map page itself, so expected coordinates follow the current
    // scale and origin instead of fixed numbers.
    model::D2DPoint MapAt(QPoint p) const { return Page(window)->GetDrawContext()->DeviceToMap(p); }
    CChildFrame* OpenDatabase(const QString& path)
    {
        EXPECT_EQ(windows->OpenDatabaseFile(path, ZrDatabaseWindows::kRecoveryAsk), 1);
        windows->EndBatch();
        return zrtool::DatabaseWindowShowing(frame.get(), path, true);
    }
    // A saved database of one line "L 1" of three rows.
    QString MakeDatabase(const QString& name)
    {
        const QString path = File(name);
        // The database object is local, so after the return only the saved file is left and no
        // window shows it. Tests that need it open call OpenDatabase() afterwards.
        ZrDataBase db;
        db.SetDbPath(path);
        db.SetXIndex(db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC));
        db.SetYIndex(db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC));
        // AddLine returns the index of the new line and a negative number when it refuses.
        EXPECT_GE(db.AddLine(3, QStringLiteral("Line"), QStringLiteral("1")), 0);
        db.SetIndex(0);
        EXPECT_TRUE(db.SaveFile());
        return path;
    }

    QString grid;
    CChildFrameMap* window = nullptr;
    CDlgMapView* view = nullptr;
    ZrDatabaseWindows* windows = nullptr;
    std::unique_ptr<CDlgGridExtractionPoint> dialog;
    int result = -1;
};

TEST_F(GridExtractDialog, ExtractLinesOpensOnTheOpenGrids)
{
    ZrCommandDispatcher* d = frame->Dispatcher();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->QueryState(gridlayer::kCmdExtractLines).enabled);
    // A QPointer turns null if the dialog is deleted before Execute returns, and the assertion
    // below then fails cleanly instead of using a dangling pointer.
    QPointer<QDialog> opened;
    // The runner stands in for running the dialog: it only keeps the address, so Execute returns
    // and the dialog can be examined in its initial state.
    ZrOpenDialog::SetRunner([&](QDialog& dlg) { opened = &dlg; });
    ASSERT_TRUE(d->Execute(gridlayer::kCmdExtractLines));
    // The runner captures a local variable by reference, so it must be removed before this test
    // ends.
    ZrOpenDialog::SetRunner({});
    auto* dlg = qobject_cast<CDlgGridExtractionPoint*>(opened.data());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GridCombo()->currentText(), QStringLiteral("mag.grd"));
    EXPECT_EQ(dlg->LineTypeCombo()->currentText(), QStringLiteral("Defined"));
    EXPECT_EQ(dlg->LineTypeCombo()->count(), 7);
    EXPECT_TRUE(dlg->DatabaseCombo()->currentText().isEmpty());
    EXPECT_EQ(dlg->LineTable()->columnCount(), 4);
    EXPECT_EQ(dlg->LineTable()->rowCount(), 0);
    // Comparing as QDir ignores differences in spelling, such as a trailing separator.
    EXPECT_EQ(QDir(dlg->DatabaseFolder()), QDir(project.Path()));
    dlg->reject();
}

TEST_F(GridExtractDialog, DrawingPairsClicksAndEscTakesBackAPoint)
{
    // Points left are clicks minus escapes, and each full pair makes a line: 5 - 0 = 5 points give
    // 2 lines, 3 - 1 = 2 points give 1. In the last case two escapes remove both points and the
    // third ends the drawing.
    struct Case {
        const char* what;
        int clicks;
        int escapes;
        std::size_t lines; // after a right press, when the drawing still runs
    };
    const Case cases[] = {
        {"five clicks", 5, 0, 2},
        {"Esc after three clicks", 3, 1, 1},
        {"Esc with no point left", 2, 3, 0},
    };
    // Clicks take these in order, so line i runs from at[2 * i] to at[2 * i + 1]. A case with more
    // than five clicks needs more entries here.
    const std::vector<QPoint> at = {{100, 100}, {300, 120}, {150, 300}, {160, 80}, {400, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgGridExtractionPoint& dlg = Dialog();
        // The dialog must be visible first, otherwise the check that drawing hides it would prove
        // nothing.
        dlg.show();
        ZrUiScript::ClearRecords();
        // Dialog() has already put two lines in, which is what makes the check for an empty list
        // meaningful.
        ASSERT_TRUE(dlg.StartDrawingOn(view));
        EXPECT_TRUE(dlg.Lines().empty()) << "a drawing replaces all lines";
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(ZrUiScript::ShownMessages().value(0),
                  QStringLiteral("Press the left mouse button to draw a line, right click to end !"));
        for (int i = 0; i < c.clicks; ++i)
            Click(at[std::size_t(i)]);
        for (int i = 0; i < c.escapes; ++i)
            QTest::keyClick(view->Viewport(), Qt::Key_Escape);
        const bool running = MapPickSession::Instance().IsRunning();
        // Holds for the listed cases: 5 > 0 and 3 > 1 still run, 2 > 3 has ended. No case has
        // equal counts, so a new one would need its own expectation.
        EXPECT_EQ(running, c.clicks > c.escapes);
        if (running) {
            EXPECT_EQ(view->PickedPoints().size(), std::size_t(c.clicks - c.escapes));
            // The press ends the drawing (its release would open the view's
            // own menu on a platform that opens menus on the release).
            QTest::mousePress(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
            EXPECT_EQ(ZrUiScript::ShownMessages().last(), QStringLiteral("Pull the line is complete!"));
        }
        EXPECT_FALSE(MapPickSession::Instance().IsRunning());
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(dlg.Lines().size(), c.lines);
        EXPECT_EQ(dlg.LineTable()->rowCount(), int(c.lines));
        // Names count from 1 in drawing order, and an odd last point has no line. The end points
        // must be exactly what the draw context gives for the clicked pixels.
        for (std::size_t i = 0; i < c.lines; ++i) {
            const gx::ExtractionPoint& l = dlg.Lines()[i];
            EXPECT_EQ(l.lineName, QString::number(i + 1));
            EXPECT_EQ(l.spacing, 10.0);
            EXPECT_DOUBLE_EQ(l.startX, MapAt(at[2 * i]).x);
            EXPECT_DOUBLE_EQ(l.startY, MapAt(at[2 * i]).y);
            EXPECT_DOUBLE_EQ(l.endX, MapAt(at[2 * i + 1]).x);
            EXPECT_DOUBLE_EQ(l.endY, MapAt(at[2 * i + 1]).y);
        }
        // Closes this case's dialog before the next Dialog() call destroys it.
        dlg.reject();
    }
}

TEST_F(GridExtractDialog, EditingARowChangesItsLine)
{
    CDlgGridExtractionPoint& dlg = Dialog();
    // Selecting a row loads its values into the edit fields. The count is derived from length and
    // spacing: 100 / 10 = 10.
    dlg.OnLineClicked(0);
    EXPECT_EQ(dlg.SelectedRow(), 0);
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.SpacingEdit()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(dlg.CountEdit()->text(), QStringLiteral("10"));

    dlg.NameEdit()->setText(QStringLiteral("East"));
    dlg.SpacingEdit()->setText(QStringLiteral("2.5"));
    // Setting the text alone changes no line; OnEditsLeft() checks the fields and takes them over.
    // The count then follows from 100 / 2.5 = 40.
    ASSERT_TRUE(dlg.OnEditsLeft());
    EXPECT_EQ(dlg.Lines()[0].lineName, QStringLiteral("East"));
    EXPECT_EQ(dlg.Lines()[0].spacing, 2.5);
    EXPECT_EQ(dlg.CountEdit()->text(), QStringLiteral("40"));
    EXPECT_EQ(dlg.LineTable()->item(0, 0)->text(), QStringLiteral("East"));
    // The cell shows the spacing as typed, not with the two decimals that the field had for 10.00.
    EXPECT_EQ(dlg.LineTable()->item(0, 1)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg.LineTable()->item(0, 2)->text(), QStringLiteral("40"));

    // A spacing that is no positive number and an empty name are refused.
    for (const auto& [name, spacing] : {std::pair{"East", "-1"}, std::pair{"East", "abc"}, std::pair{"", "5"}}) {
        SCOPED_TRACE(spacing);
        dlg.NameEdit()->setText(QString::fromLatin1(name));
        dlg.SpacingEdit()->setText(QString::fromLatin1(spacing));
        ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg.OnEditsLeft());
        EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
        // A refusal is all or nothing: in the last case the spacing 5 is valid, yet the empty name
        // keeps it from being taken too.
        EXPECT_EQ(dlg.Lines()[0].spacing, 2.5);
        EXPECT_EQ(dlg.Lines()[0].lineName, QStringLiteral("East"));
    }

    // A click on another row takes the edits into the row left.
    dlg.NameEdit()->setText(QStringLiteral("West"));
    dlg.SpacingEdit()->setText(QStringLiteral("5"));
    // Row 0 has to be stored before the fields are loaded with row 1, or its edits would be lost.
    dlg.OnLineClicked(1);
    EXPECT_EQ(dlg.Lines()[0].lineName, QStringLiteral("West"));
    EXPECT_EQ(dlg.Lines()[0].spacing, 5.0);
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.SelectedRow(), 1);
}

TEST_F(GridExtractDialog, OkNeedsAGridADatabaseAndLines)
{
    CDlgGridExtractionPoint& dlg = Dialog();
    ZrUiScript::ClearRecords();
    // The dialog has a grid and lines here, so the missing database name is the only reason left
    // to refuse.
    EXPECT_FALSE(dlg.OnOK()) << "no database named";
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);

    // The colon is a character that the dialog rejects in a file name, with a message different
    // from that for no name.
    dlg.DatabaseCombo()->setEditText(QStringLiteral("a:b"));
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages().value(0), zrtool::ForbiddenFileNameText());

    dlg.DatabaseCombo()->setEditText(QStringLiteral("none"));
    // The name is acceptable now, so OnOK gets as far as the check for lines. It must refuse
    // before any file is created.
    dlg.SetLines({});
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages().value(0), QStringLiteral("Please select at least one line!"));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("none.zdb"))));
    EXPECT_EQ(result, -1) << "the dialog stays open";
}

TEST_F(GridExtractDialog, NewDatabaseIsWrittenAndOpenedInItsWindow)
{
    CDlgGridExtractionPoint& dlg = Dialog();
    // The name is typed without folder or extension; the dialog makes it Extracted.zdb in the
    // project folder.
    dlg.DatabaseCombo()->setEditText(QStringLiteral("Extracted"));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(result, int(QDialog::Accepted));
    const QString path = File(QStringLiteral("Extracted.zdb"));
    EXPECT_EQ(dlg.WrittenNewDatabase(), QFileInfo(path).absoluteFilePath());
    CChildFrame* w = zrtool::DatabaseWindowShowing(frame.get(), path, true);
    ASSERT_NE(w, nullptr) << "opened in a database window";
    ZrDataBase* db = w->GetDataBase();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->GetLineCount(), 2);
    // Samples lie at X 1000, 1010 up to 1090, and each node holds its column, hence 0 to 9. The
    // end point at 1100 is not sampled.
    EXPECT_EQ(GridExtractDlgColumn(*db, 0, QStringLiteral("mag.grd")),
              (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const std::vector<double> y = GridExtractDlgColumn(*db, 1, QStringLiteral("Y"));
    ASSERT_EQ(y.size(), 10u);
    // The line keeps its drawn direction: it starts at the northern end, and its tenth sample is
    // at 2150 - 9 * 10 = 2060.
    EXPECT_EQ(y.front(), 2150.0);
    EXPECT_EQ(y.back(), 2060.0);
    EXPECT_EQ(GridExtractDlgColumn(*db, 1, QStringLiteral("mag.grd")), std::vector<double>(10, 20.0));
}

TEST_F(GridExtractDialog, ExistingClosedDatabaseIsReplacedOnlyAfterYes)
{
    const QString path = MakeDatabase(QStringLiteral("old.zdb"));
    // The whole file is compared byte by byte later, so even a rewrite with different bytes after
    // No would show.
    const QByteArray before = opentest::ReadBytes(path);
    CDlgGridExtractionPoint& dlg = Dialog();
    dlg.DatabaseCombo()->setEditText(QStringLiteral("old"));
    ZrUiScript::ClearRecords();
    // The question is asked inside OnOK, so its answer has to be queued before the call.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(result, -1) << "No keeps the dialog open";
    EXPECT_EQ(opentest::ReadBytes(path), before);
    EXPECT_EQ(zrtool::DatabaseWindowShowing(frame.get(), path, true), nullptr);

    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(dlg.OnOK());
    CChildFrame* w = zrtool::DatabaseWindowShowing(frame.get(), path, true);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetDataBase()->GetLineCount(), 2) << "the new database, not the old one with lines added";
    EXPECT_EQ(w->GetDataBase()->GetLineIndex(0).lineNo, QStringLiteral("1"));
    // The old line was also named 1, so the name cannot tell them apart; ten X values against the
    // old three rows can.
    EXPECT_EQ(GridExtractDlgColumn(*w->GetDataBase(), 0, QStringLiteral("X")).size(), 10u);
}

TEST_F(GridExtractDialog, OpenDatabaseGetsTheLinesOrKeepsItsEditsOnCancelAndRefusal)
{
    const QString path = MakeDatabase(QStringLiteral("open.zdb"));
    CChildFrame* w = OpenDatabase(path);
    ASSERT_NE(w, nullptr);
    ZrDataBase* db = w->GetDataBase();
    // Never saved to the file, so finding it later proves that the database in memory was kept and
    // not read again.
    db->SetProjName(QStringLiteral("edited")); // the user's unsaved edit
    ASSERT_EQ(db->GetLineCount(), 1);

    struct Case {
        const char* what;
        bool cancel;
        bool refuse;
    };
    for (const Case c : {Case{"cancel", true, false}, Case{"refused line", false, true}}) {
        SCOPED_TRACE(c.what);
        CDlgGridExtractionPoint& dlg = Dialog();
        dlg.DatabaseCombo()->setCurrentIndex(0);
        dlg.OnDatabaseChosen(0);
        EXPECT_EQ(dlg.DatabaseCombo()->currentText(), QStringLiteral("open.zdb"));
        // The second callable gets the samples done so far, and returning false cancels. It does
        // so from 10 of the 20 samples on.
        if (c.cancel)
            dlg.SetProgress({{}, [](long long done, long long) { return done < 10; }, {}});
        if (c.refuse)
            dlg.SetLineAdder([](ZrDataBase& d, int rows, const QString& type, const QString& name) {
                // The first line is still added, so the failure on the second leaves something
                // that has to be taken back.
                return name == QStringLiteral("2") ? -1 : d.AddLine(rows, type, name);
            });
        ZrUiScript::ClearRecords();
        const bool closed = dlg.OnOK();
        // A cancel closes the dialog with Rejected and OnOK returns true; a refused line returns
        // false and leaves the dialog open for another try.
        EXPECT_EQ(closed, c.cancel);
        EXPECT_EQ(result, c.cancel ? int(QDialog::Rejected) : -1);
        if (c.refuse) {
            ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
            EXPECT_TRUE(ZrUiScript::ShownMessages()[0].contains(QStringLiteral("line 2"))) << "the reason is shown";
        }
        // Both the line already added and the grid's column must be gone again, while the earlier
        // edit stays.
        EXPECT_EQ(db->GetLineCount(), 1);
        EXPECT_EQ(db->GetChannelIndex(QStringLiteral("mag.grd")), -1);
        EXPECT_EQ(db->GetProjName(), QStringLiteral("edited"));
    }

    // A fresh dialog carries neither the cancelling progress nor the refusing line adder of the
    // loop above.
    CDlgGridExtractionPoint& dlg = Dialog();
    dlg.OnDatabaseChosen(0);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(zrtool::DatabaseWindowShowing(frame.get(), path, true), w) << "no second window";
    // The one existing line stays at index 0 and the two extracted lines follow at 1 and 2.
    ASSERT_EQ(db->GetLineCount(), 3);
    EXPECT_EQ(db->GetIndex(), 1) << "the first new line is shown";
    EXPECT_EQ(frame->ActiveChildFrame(), w);
    EXPECT_EQ(db->GetProjName(), QStringLiteral("edited"));
    EXPECT_EQ(GridExtractDlgColumn(*db, 1, QStringLiteral("mag.grd")).size(), 10u);
}

} // namespace
