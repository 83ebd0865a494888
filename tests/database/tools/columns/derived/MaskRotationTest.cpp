// "Create Mask Column" and "Coordinate Rotation": the worked cases, the
// checks, the remembered inputs and the restore after a cancel; then the
// commands of all the derived-column tools and their labels in both
// languages.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <cmath>
#include <memory>
#include <vector>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/spreadsheet/ZrGridCommands.h"
#include "database/tools/columns/derived/CDlgCoordinateRotation.h"
#include "database/tools/columns/derived/CDlgCreateLineChannel.h"
#include "database/tools/columns/derived/CDlgCreateMask.h"
#include "database/tools/columns/derived/CDlgMakeDistChannel.h"
#include "database/tools/columns/derived/CDlgPickAnomalies.h"
#include "database/tools/columns/derived/ZrDerivedColumnTools.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace maskrottest {

// Checks the mask and rotation dialogs on the fixture database, then the menu commands that open
// the derived-column dialogs in a real database window. The first test class fills a dialog
// through a helper, calls OnOK() and reads the columns and stored settings back, with dumps to
// show that a refusal or a cancel changed nothing. The second class installs the tools into the
// frame and swaps the modal runner for a callback, so that commands reach their dialogs without
// waiting for a user. Both the language and the installed tools are global state, which the tests
// put back when they are done.
constexpr double N = ZR_NULL_VALUE;
constexpr int kX = 0;
constexpr int kY = 1;
constexpr int kMag = 2;
constexpr int kNote = 3;
// The tests name this column and the next as "EM[1]" and "EM[2]" when they choose them as outputs.
constexpr int kEm1 = 4;
constexpr int kEm2 = 5;
constexpr int kTail = 12;

class MaskRotationTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        ASSERT_TRUE(Db().GetLine(line)->GetChannel(column)->SetChannelData(v.data(), int(v.size())));
    }
    std::vector<double> Column(int line, int column) { return zrtooltest::Column(Db(), line, column); }
    std::vector<double> Column(int line, const QString& name) { return zrtooltest::Column(Db(), line, name); }

    // Takes the position in the reference list, not a column index. "None" comes first there, so
    // callers pass the column index plus one.
    std::unique_ptr<CDlgCreateMask> Mask(int referenceEntry, const QString& name)
    {
        auto d = std::make_unique<CDlgCreateMask>(&Db());
        d->ReferenceCombo()->setCurrentIndex(referenceEntry);
        d->MaskCombo()->setEditText(name);
        return d;
    }
    // Sets everything but the source columns, which stay at the dialog's own choice. The numbers
    // are passed as text, so that a test can also hand over input that is not a number.
    std::unique_ptr<CDlgCoordinateRotation> Rotation(const QString& cx, const QString& cy, const QString& angle,
                                                     const QString& newX, const QString& newY,
                                                     zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgCoordinateRotation>(&View());
        d->SetProgress(std::move(p));
        d->MidXEdit()->setText(cx);
        d->MidYEdit()->setText(cy);
        d->AngleEdit()->setText(angle);
        d->NewXCombo()->setEditText(newX);
        d->NewYCombo()->setEditText(newY);
        return d;
    }
    // The family is a parameter because the two dialogs store under different ones: the mask under
    // "DataSel", the rotation under "ColumnTools".
    QString Stored(const char* family, const char* tool, const char* key)
    {
        return zrtool::ZrToolSettings(&Db(), QString::fromLatin1(family), QString::fromLatin1(tool))
            .Read(QString::fromLatin1(key));
    }
};

TEST_F(MaskRotationTest, MaskFromNothingANumberOrAText)
{
    // 0 and -1 are values like any other and must give 1; a null is what gives a null in the mask.
    SetColumn(0, kMag, {3, N, 7, N, 0, -1});
    // Line 1 is not selected: written all the same.
    SetColumn(1, kMag, {N, N, N, N, N, 5});
    // For a text reference just the empty text counts as missing. A single blank and the text "0"
    // both give 1.
    Db().GetLine(0)->GetChannel(kNote)->SetChannelTexts({"a", "", "b", "", " ", "0"});
    struct Case {
        int entry; // 0 "None", k column k-1
        std::vector<double> line0, line1;
    };
    const Case cases[] = {
        {0, std::vector<double>(6, 1), std::vector<double>(6, 1)},
        {kMag + 1, {1, N, 1, N, 1, 1}, {N, N, N, N, N, 1}},
        {kNote + 1, {1, N, 1, N, 1, 1}, std::vector<double>(6, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString name = QStringLiteral("M%1").arg(c.entry);
        auto d = Mask(c.entry, name);
        ASSERT_TRUE(d->OnOK());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(Column(0, name), c.line0);
        EXPECT_EQ(Column(1, name), c.line1);
        EXPECT_EQ(Column(2, name).size(), 6u);
        EXPECT_EQ(Stored("DataSel", "CreateMask", "Channel"), QString::number(c.entry));
        EXPECT_EQ(Stored("DataSel", "CreateMask", "Mask"), name);
    }
    // An existing column is written over, without a question; a reference
    // shorter than its line leaves the points past it as they were.
    Db().GetLine(2)->GetChannel(kMag)->DeletePoint(4, 2);
    ASSERT_TRUE(Mask(kMag + 1, QStringLiteral("Tail"))->OnOK());
    EXPECT_EQ(Column(0, kTail), (std::vector<double>{1, N, 1, N, 1, 1}));
    EXPECT_EQ(Column(2, kTail), (std::vector<double>{1, 1, 1, 1, coltest::Value(2, kTail, 4),
                                                     coltest::Value(2, kTail, 5)}));
    // The remembered inputs come back.
    auto again = std::make_unique<CDlgCreateMask>(&Db());
    EXPECT_EQ(again->ReferenceCombo()->currentIndex(), kMag + 1);
    EXPECT_EQ(again->MaskCombo()->currentText(), QStringLiteral("Tail"));
}

TEST_F(MaskRotationTest, MaskRefusals)
{
    zrtooltest::ScriptedUi ui;
    // Built before any OK has been given, so these are the defaults and not remembered inputs.
    auto fresh = std::make_unique<CDlgCreateMask>(&Db());
    EXPECT_EQ(fresh->ReferenceCombo()->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(fresh->ReferenceCombo()->currentIndex(), 0);
    EXPECT_EQ(fresh->MaskCombo()->currentText(), QStringLiteral("Mask Column"));
    Db().SetChannelProtect(kTail, 1);
    const QString before = zrdbtest::Dump(Db());
    // An empty name and a protected column keep the dialog open.
    for (const char* name : {"", "Tail"}) {
        zr::ZrUiScript::ClearRecords();
        auto d = Mask(0, QString::fromLatin1(name));
        EXPECT_FALSE(d->OnOK()) << name;
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(ui.Messages().size(), 1) << name;
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
    // The record is cleared for each name, so this is the message of the last one, the protected
    // column.
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Data column is being protected!")});
    // Without a current line the lists stay empty and OK asks for a column.
    Db().SetIndex(-1);
    ASSERT_EQ(Db().GetCurLine(), nullptr);
    // A second dump is needed because the current line has been changed since the first.
    const QString lineless0 = zrdbtest::Dump(Db());
    zr::ZrUiScript::ClearRecords();
    auto lineless = std::make_unique<CDlgCreateMask>(&Db());
    // Even the "None" entry is missing, so nothing can be selected and OK has to refuse.
    EXPECT_EQ(lineless->ReferenceCombo()->count(), 0);
    EXPECT_FALSE(lineless->OnOK());
    EXPECT_EQ(ui.Messages().size(), 1);
    EXPECT_EQ(zrdbtest::Dump(Db()), lineless0);
}

TEST_F(MaskRotationTest, RotationCases)
{
    struct Case {
        const char* cx;
        const char* cy;
        const char* angle;
        double x, y, rx, ry;
    };
    // A positive angle turns clockwise about the given centre. In the third row (110,200) lies 10
    // to the right of (100,200), and half a turn puts it 10 to the left, at (90,200). In the last
    // row (2,1) lies 1 to the right of (1,1), and -90 turns it the other way round, to 1 above:
    // (1,2).
    const Case cases[] = {
        {"0", "0", "90", 1, 0, 0, -1},       // clockwise
        {"0", "0", "0", 12.5, -3, 12.5, -3}, // unchanged
        {"100", "200", "180", 110, 200, 90, 200},
        {"1", "1", "-90", 2, 1, 1, 2},
    };
    // Numbers the output columns, so that each case writes into new ones and cannot pass on the
    // results of the one before.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Point 0 carries the case, point 1 lacks X and point 2, in the next line, lacks Y.
        SetColumn(0, kX, {c.x, N, c.x, 5, 6, 7});
        SetColumn(0, kY, {c.y, c.y, N, 5, 6, 7});
        const QString rx = QStringLiteral("RX%1").arg(run);
        const QString ry = QStringLiteral("RY%1").arg(run++);
        auto d = Rotation(QString::fromLatin1(c.cx), QString::fromLatin1(c.cy), QString::fromLatin1(c.angle), rx, ry);
        ASSERT_TRUE(d->OnOK());
        EXPECT_FALSE(d->WasCancelled());
        const std::vector<double> outX = Column(0, rx);
        const std::vector<double> outY = Column(0, ry);
        // A tolerance is needed because the sine and cosine of such angles are not exact in
        // floating point; the cosine of 90 degrees comes out as a tiny number, not 0.
        EXPECT_NEAR(outX[0], c.rx, 1e-9);
        EXPECT_NEAR(outY[0], c.ry, 1e-9);
        // A point with a missing X or Y is passed over.
        EXPECT_EQ(outX[1], N);
        // The output columns are new, so a point that is passed over still holds the null it was
        // created with.
        EXPECT_EQ(outY[2], N);
        // The unselected line is not written.
        EXPECT_EQ(Column(1, rx), std::vector<double>(6, N));
        // The angle is remembered as the text that was typed.
        EXPECT_EQ(Stored("ColumnTools", "CoordinateRotation", "Angle"), QString::fromLatin1(c.angle));
    }
}

TEST_F(MaskRotationTest, RotationInPlaceAndSkippedPointsKeepTheirOutputs)
{
    SetColumn(0, kX, {1, N, 3, 0, 0, 0});
    SetColumn(0, kY, {0, 2, N, 0, 0, 0});
    {
        // The defaults: the database's X and Y columns, empty fields.
        Db().SetXIndex(kMag);
        auto fresh = std::make_unique<CDlgCoordinateRotation>(&Db());
        EXPECT_EQ(fresh->XCombo()->currentIndex(), kMag);
        EXPECT_EQ(fresh->YCombo()->currentIndex(), kY);
        EXPECT_EQ(fresh->NewXCombo()->currentText(), QString());
        EXPECT_EQ(fresh->AngleEdit()->text(), QString());
        // Must be put back: Rotation() does not set the source columns, so the runs below would
        // otherwise start from kMag as X.
        Db().SetXIndex(kX);
    }
    // Kept from before the run, to compare the points that are passed over.
    const std::vector<double> em1 = Column(0, kEm1);
    const std::vector<double> em2 = Column(0, kEm2);
    // Into existing columns: the skipped points keep their values.
    ASSERT_TRUE(Rotation("0", "0", "90", QStringLiteral("EM[1]"), QStringLiteral("EM[2]"))->OnOK());
    EXPECT_EQ(Column(0, kEm1)[1], em1[1]);
    EXPECT_EQ(Column(0, kEm2)[2], em2[2]);
    // Point 0 is (1,0), and a quarter turn clockwise about the origin takes it to (0,-1).
    EXPECT_NEAR(Column(0, kEm2)[0], -1, 1e-12);
    // In place: each point is read before it is written.
    auto d = Rotation("0", "0", "90", QStringLiteral("X"), QStringLiteral("Y"));
    ASSERT_TRUE(d->OnOK());
    const std::vector<double> x = Column(0, kX);
    const std::vector<double> y = Column(0, kY);
    EXPECT_NEAR(x[0], 0, 1e-12);
    // Shows that both coordinates are read before either is written. Were the new X of 0 stored
    // first and then used for Y, this would come out as 0 instead of -1.
    EXPECT_NEAR(y[0], -1, 1e-12);
    EXPECT_EQ(x[1], N);
    // A point that lacks one coordinate keeps the other as it was: point 1 its Y of 2, point 2 its
    // X of 3.
    EXPECT_EQ(y[1], 2);
    EXPECT_EQ(x[2], 3);
    EXPECT_EQ(y[2], N);
    // Next time the remembered inputs come back.
    auto again = std::make_unique<CDlgCoordinateRotation>(&Db());
    EXPECT_EQ(again->XCombo()->currentIndex(), kX);
    EXPECT_EQ(again->NewXCombo()->currentText(), QStringLiteral("X"));
    EXPECT_EQ(again->NewYCombo()->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(again->AngleEdit()->text(), QStringLiteral("90"));
}

TEST_F(MaskRotationTest, RotationRefusesOneColumnForBothOutputsAndBadNumbers)
{
    zrtooltest::ScriptedUi ui;
    Db().SetChannelProtect(kTail, 1);
    const QString before = zrdbtest::Dump(Db());
    struct Case {
        const char* angle;
        const char* newX;
        const char* newY;
        const char* message; // "" when only the count of messages matters
    };
    // The two outputs are compared after trimming and without regard to case, for new names (" out
    // ") as well as existing ones ("x"). "3O" ends in the letter O, so it is not a number. In the
    // last row the first output is fine and the second is protected.
    const Case cases[] = {
        {"30", "Out", " out ", "The X and Y columns after rotation cannot be the same!"},
        {"30", "X", "x", "The X and Y columns after rotation cannot be the same!"},
        {"3O", "RX", "RY", ""},
        {"", "RX", "RY", ""},
        {"30", "", "RY", ""},
        {"30", "RX", "Tail", "Data column is being protected!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newY);
        zr::ZrUiScript::ClearRecords();
        auto d = Rotation("0", "0", QString::fromLatin1(c.angle), QString::fromLatin1(c.newX),
                          QString::fromLatin1(c.newY));
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        // An ASSERT, because front() below must not be called on an empty list.
        ASSERT_EQ(ui.Messages().size(), 1);
        if (*c.message)
            EXPECT_EQ(ui.Messages().front(), QString::fromLatin1(c.message));
        // In the row with "Tail" this also means that "RX" was not created: both outputs are
        // checked before the database is touched.
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
}

TEST_F(MaskRotationTest, RotationCancelReturnsToTheStartAndRemembersTheInputs)
{
    Db().GetLine(1)->GetChannel(kTail)->SetValue(2, -42);
    const QString before = zrdbtest::Dump(Db());
    // One output is new and the other is the source column "X" itself, so the restore has to
    // remove a column as well as bring back overwritten values.
    for (int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        zr::ZrToolProgress p;
        auto count = std::make_shared<int>(0);
        p.step = [count, at](long long, long long) { return ++*count < at; };
        auto d = Rotation("0", "0", "45", QStringLiteral("RX"), QStringLiteral("X"), p);
        ASSERT_TRUE(d->OnOK());
        // The run counts as accepted although it was cancelled, and unlike the database the typed
        // inputs are not taken back.
        EXPECT_TRUE(d->WasCancelled());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
        EXPECT_FALSE(Db().HasCheckpoint());
        EXPECT_EQ(Stored("ColumnTools", "CoordinateRotation", "NewX"), QStringLiteral("RX"));
    }
}

TEST_F(MaskRotationTest, LabelsReadInEnglishAndChinese)
{
    for (int language : {1, 0}) {
        // Set before the dialogs are built, so that their texts are made in this language.
        zr::SetLanguage(language);
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<CDlgMakeDistChannel>(&View()));
        dialogs.push_back(std::make_unique<CDlgCreateLineChannel>(&Db()));
        dialogs.push_back(std::make_unique<CDlgPickAnomalies>(&View()));
        dialogs.push_back(std::make_unique<CDlgCreateMask>(&Db()));
        dialogs.push_back(std::make_unique<CDlgCoordinateRotation>(&View()));
        for (auto& d : dialogs) {
            SCOPED_TRACE(d->windowTitle().toStdString());
            // The dialogs are not shown here, so the layout is run by hand, before and after the
            // resize; the label widths measured below depend on it.
            d->layout()->activate();
            d->resize(d->sizeHint());
            d->layout()->activate();
            const auto labels = d->findChildren<QLabel*>();
            EXPECT_GE(labels.size(), 2);
            for (QLabel* label : labels) {
                EXPECT_FALSE(label->text().isEmpty());
                // A label narrower than its size hint would cut off its text, which may happen in
                // one language and not in the other.
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                // An ASSERT, because the next line goes through the buddy, the input field that
                // the label belongs to.
                ASSERT_NE(label->buddy(), nullptr);
                EXPECT_FALSE(label->buddy()->toolTip().isEmpty());
            }
        }
    }
    // The language holds for the whole program, and the window titles compared further down are
    // the English ones.
    zr::SetLanguage(1);
}

class DerivedCommandsTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The base class goes first, because it provides the frame that the commands are installed
    // into.
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallDerivedColumnTools();
    }
    // Undoes the registrations, which are global and would outlive this fixture. The mask tool is
    // cleared twice because it is also registered for the grid view under an id of its own. The
    // runner must go too, since the one set in the test refers to that test's local variables. The
    // base class comes last, the reverse of SetUp().
    void TearDown() override
    {
        for (int id : kIds)
            zr::SetDatabaseTool(id, {});
        zr::gridcmd::SetViewTool(zr::gridcmd::kCreateMask, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
    // The order matters: the test runs the commands in this order and compares the dialog titles
    // with a list in the same order.
    static constexpr int kIds[] = {zr::kCmdNewDistanceColumn, zr::kCmdAbnormalValuePicking, zr::kCmdNewLineColumn,
                                   zr::kCmdCreateMaskColumn, zr::kCmdRotateCoordinates};
};

TEST_F(DerivedCommandsTest, CommandsRunTheirDialogsOnTheActiveDatabase)
{
    // With no database open there is nothing for the tools to work on, so the commands must be
    // disabled until a window is opened.
    for (int id : kIds)
        EXPECT_FALSE(Enabled(id)) << id;
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    for (int id : kIds)
        EXPECT_TRUE(Enabled(id)) << id;
    QStringList shown;
    // Stands in for showing a modal dialog, which would wait for a user. It notes the title and
    // answers as if the dialog had been cancelled, so these runs leave the database alone.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        return int(QDialog::Rejected);
    });
    for (int id : kIds)
        EXPECT_TRUE(frame->OnCommand(id)) << id;
    EXPECT_EQ(shown, (QStringList{"New Distance Column", "Abnormal Value Picking", "New Line Column",
                                  "Create Mask Column", "Coordinate Rotation"}));

    // The column-header menu's "Create Mask Column", and the refresh after
    // it: the spreadsheet shows the new column.
    CDlgGridView* view = window->GridView();
    zr::ZrCommandState state;
    ASSERT_TRUE(view->OnUpdateCommand(zr::gridcmd::kCreateMask, state));
    EXPECT_TRUE(state.enabled);
    // This time the runner acts as the user: it types a name and presses OK. The result of OnOK()
    // is kept in the dialog and handed back as the answer of the modal run.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* mask = dynamic_cast<CDlgCreateMask*>(&d);
        if (mask) {
            mask->MaskCombo()->setEditText(QStringLiteral("Keep"));
            mask->OnOK();
        }
        return d.result();
    });
    // Counted before the command, so that exactly one added column can be proved.
    const int columns = window->GetDataBase()->GetChannelCount();
    EXPECT_TRUE(view->OnCommand(zr::gridcmd::kCreateMask));
    EXPECT_EQ(window->GetDataBase()->GetChannelCount(), columns + 1);
    // The reference was left at its default, "None", so all 20 points of the line get 1.
    EXPECT_EQ(zrtooltest::Column(*window->GetDataBase(), 0, QStringLiteral("Keep")), std::vector<double>(20, 1));
}

} // namespace maskrottest
