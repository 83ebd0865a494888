// "Data Interpolation": the dialog's checks, the filling of the selected
// lines, the remembered inputs, the restore after a cancel and the command.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>

#include <memory>
#include <vector>

#include "app/progress/ZrBusyGuard.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/interp/CDlgInterpolateDummies.h"
#include "database/tools/interp/ZrInterpolationTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// The null marker of a sample. A double holds 4294967295 exactly, so comparing with == is
// reliable.
constexpr double kInterpNull = 4294967295.0;
// Index of the column the tests read back by the name "Mag".
constexpr int kInterpMag = 2;
// The last of the fixture's 13 columns, which have the indices 0 to 12. A column added by a run
// therefore gets index 13.
constexpr int kInterpTail = 12;
// Lines 0 and 2 are selected, line 1 is not (ColumnTestSupport.h).

class DataInterpolationTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    // Writes from sample 0 on and only as many samples as v holds. Any samples after that keep
    // their value. It ignores the line selection, so unselected lines can be prepared too.
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        ZrChannel* ch = Db().GetLine(line)->GetChannel(column);
        for (size_t p = 0; p < v.size(); ++p)
            ch->SetValue(static_cast<int>(p), v[p]);
    }
    std::vector<double> Column(int line, const QString& name) { return zrtooltest::Column(Db(), line, name); }

    // The view is the parent of the dialog, so the returned pointer has to be released before the
    // view goes. Otherwise the parent would delete the dialog as well.
    std::unique_ptr<CDlgInterpolateDummies> Dialog(zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<CDlgInterpolateDummies>(&View());
        d->SetProgress(std::move(progress));
        return d;
    }
    // A dialog set to fill column `input` into `output`.
    std::unique_ptr<CDlgInterpolateDummies> Filled(int input, const QString& output, const QString& method,
                                                   int edge, zr::ZrToolProgress progress = {})
    {
        // The dialog comes up with its remembered or default inputs first. All four are then
        // overwritten, so what an earlier run stored cannot leak into a case.
        auto d = Dialog(std::move(progress));
        d->InputCombo()->setCurrentIndex(input);
        d->OutputCombo()->setEditText(output);
        // The method is picked by its text. A text that is not in the list gives index -1 and
        // leaves the combo without a selection.
        d->MethodCombo()->setCurrentIndex(d->MethodCombo()->findText(method));
        d->EdgeCombo()->setCurrentIndex(edge);
        return d;
    }
    // Reads a remembered input back through the settings under the same group and tool name the
    // dialog uses. QString compares null and empty as equal, so a test against QString() means
    // nothing or an empty text was stored.
    QString Stored(const char* parameter)
    {
        return zrtool::ZrToolSettings(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("InterpolateDummies"))
            .Read(QString::fromLatin1(parameter));
    }
    // Returns a progress whose step call number `step`, counted from 1, reports the cancel. With
    // step 2 the first call gives 1 < 2 and goes on, the second gives 2 < 2 and stops. Later calls
    // keep answering false.
    static zr::ZrToolProgress CancelAt(int step)
    {
        zr::ZrToolProgress p;
        // The counter is shared because the progress is copied and moved on its way into the
        // dialog. Every copy has to count on the same number.
        auto count = std::make_shared<int>(0);
        p.step = [count, step](long long, long long) { return ++*count < step; };
        return p;
    }
};

// Compares sample by sample: nulls exactly, numbers within 1e-9. The size check is an ASSERT,
// which leaves only this helper, so the calling test goes on after a mismatch.
void ExpectFilled(const std::vector<double>& got, const std::vector<double>& expected, const std::string& what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        if (expected[i] == kInterpNull)
            EXPECT_EQ(got[i], kInterpNull) << what << " at " << i;
        else
            EXPECT_NEAR(got[i], expected[i], 1e-9) << what << " at " << i;
    }
}

} // namespace

TEST_F(DataInterpolationTest, FillsTheSelectedLinesAlongTheSampleIndex)
{
    // Line 0: p^3 at 1, 2, 4, 5 (four valid values); line 2: two valid ends.
    const std::vector<double> in0 = {kInterpNull, 1, 8, kInterpNull, 64, 125};
    // One gap of four between two valid ends: linear filling rises by (20 - 10) / 5 = 2 per
    // sample. The spline cases expect this line back unchanged, as two values are too few for
    // them.
    const std::vector<double> in2 = {10, kInterpNull, kInterpNull, kInterpNull, kInterpNull, 20};
    SetColumn(0, kInterpMag, in0);
    // The unselected line gets gaps that could be filled, so an empty output there shows that the
    // selection decides and not a lack of data.
    SetColumn(1, kInterpMag, {kInterpNull, 1, kInterpNull, 3, kInterpNull, 5});
    SetColumn(2, kInterpMag, in2);
    struct Case {
        const char* method;
        int edge;
        std::vector<double> out0, out2;
    };
    const Case cases[] = {
        {"Linear", 0, {kInterpNull, 1, 8, 36, 64, 125}, {10, 12, 14, 16, 18, 20}},
        {"Linear", 1, {-6, 1, 8, 36, 64, 125}, {10, 12, 14, 16, 18, 20}},
        // Four valid values: the spline is the one cubic through them.
        {"Cubic Spline", 1, {-6, 1, 8, 27, 64, 125}, in2},
        {"Cubic Spline", 0, {kInterpNull, 1, 8, 27, 64, 125}, in2},
        // Too few for Akima: the output is the input, edges included.
        {"Akima", 1, in0, in2},
        // A tie goes left; an even gap is shared half and half.
        {"Nearest Neighbor", 1, {-6, 1, 8, 8, 64, 125}, {10, 10, 10, 20, 20, 20}},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A new output column for each case, Out0 to Out5, so a result left by an earlier case
        // cannot satisfy a later one.
        const QString out = QStringLiteral("Out%1").arg(run++);
        // The name is typed with blanks around it, while the checks below look it up without them.
        // They pass only if the dialog trims it.
        auto d = Filled(kInterpMag, QStringLiteral("  %1 ").arg(out), QString::fromLatin1(c.method), c.edge);
        // Keeps whatever the run prints to stderr out of the test log. The capture has to be ended
        // below before the next case starts another one.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(d->OnOK()) << c.method;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_FALSE(d->WasCancelled());
        const std::string what = std::string(c.method) + " edge " + std::to_string(c.edge);
        ExpectFilled(Column(0, out), c.out0, what + " line 0");
        ExpectFilled(Column(2, out), c.out2, what + " line 2");
        // The unselected line is not written.
        ExpectFilled(Column(1, out), std::vector<double>(6, kInterpNull), what + " line 1");
        // The output is a different column here, so the input must keep its nulls.
        ExpectFilled(Column(0, QStringLiteral("Mag")), in0, what + " input");
    }
}

// Records each progress call to pin down the caption, the delay and the exact sequence of steps.
// The lambdas hold references to the locals, which are declared before the dialog and so outlive
// it.
TEST_F(DataInterpolationTest, ProgressGoesLineByLine)
{
    std::vector<std::pair<long long, long long>> steps;
    QString caption;
    zr::ZrToolProgress p;
    p.begin = [&](const QString& text, int delay) {
        caption = text;
        EXPECT_EQ(delay, 500);
    };
    p.step = [&](long long i, long long n) {
        steps.emplace_back(i, n);
        return true;
    };
    auto d = Filled(kInterpMag, QStringLiteral("Out"), QStringLiteral("Linear"), 0, p);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(caption, QStringLiteral("Data Interpolation..."));
    // 0 of 100, one step per selected line (line index of the line count), 100 of 100.
    EXPECT_EQ(steps, (std::vector<std::pair<long long, long long>>{{0, 100}, {0, 3}, {2, 3}, {100, 100}}));
}

// Calls the worker directly, without the dialog and its checks. The return value is 1 for good and
// bad arguments alike, so only the stored samples tell whether something was done.
TEST_F(DataInterpolationTest, ProcessorWorksInPlaceAndSkipsBadColumns)
{
    SetColumn(0, kInterpMag, {0, kInterpNull, 4, kInterpNull, kInterpNull, 10});
    SetColumn(2, kInterpMag, {kInterpNull, kInterpNull, 7, kInterpNull, kInterpNull, kInterpNull});
    DatabaseProcessor p(&Db());
    EXPECT_EQ(p.InterpolateDummies(kInterpMag, kInterpMag, QStringLiteral("Linear"), 1), 1);
    ExpectFilled(Column(0, QStringLiteral("Mag")), {0, 2, 4, 6, 8, 10}, "in place");
    // A single valid value: no slope on either side, the array form leaves
    // the trailing edge but continues the leading one.
    ExpectFilled(Column(2, QStringLiteral("Mag")), {7, 7, 7, 7, 7, 7}, "single value");
    // Taken after the run above, so the filled values are part of the state the bad calls must
    // leave alone.
    const auto before = zrtooltest::Snapshot(Db());
    // A negative input index, an output index beyond the columns and an unknown method name are
    // each ignored without touching a sample.
    EXPECT_EQ(p.InterpolateDummies(-1, kInterpTail, QStringLiteral("Linear"), 1), 1);
    EXPECT_EQ(p.InterpolateDummies(kInterpMag, 999, QStringLiteral("Linear"), 1), 1);
    EXPECT_EQ(p.InterpolateDummies(kInterpMag, kInterpMag, QStringLiteral("Spline?"), 1), 1);
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
    // Without a database the call still returns 1 and does not crash.
    EXPECT_EQ(DatabaseProcessor(nullptr).InterpolateDummies(0, 0, QStringLiteral("Linear"), 0), 1);
}

// Each refused input must show its one message, leave the dialog unaccepted and store nothing. The
// column names are compared as well, because a refused run must not have added the output column
// first.
TEST_F(DataInterpolationTest, ChecksKeepTheDialogOpenAndTheDatabaseUnchanged)
{
    zrtooltest::ScriptedUi ui;
    // Protects the column that the last case names as its output.
    Db().SetChannelProtect(kInterpTail, 1);
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    struct Case {
        int input;
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {-1, "Out", "Please specify the interpolated column"},
        {kInterpMag, "", "Please specify the output column of interpolation!"},
        {kInterpMag, "   ", "Please specify the output column of interpolation!"},
        {kInterpMag, "tail", "Data column is being protected!"},
    };
    for (const Case& c : cases) {
        // Drops the messages of the previous case, so the lists below hold exactly one entry each.
        zr::ZrUiScript::ClearRecords();
        auto d = Filled(c.input, QString::fromLatin1(c.output), QStringLiteral("Linear"), 0);
        EXPECT_FALSE(d->OnOK()) << c.message;
        // Rejected is also the result a QDialog starts with, so this shows that the dialog was
        // never accepted.
        EXPECT_EQ(d->result(), QDialog::Rejected) << c.message;
        EXPECT_EQ(ui.Messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Zoral")});
        EXPECT_EQ(Names(), names) << c.message;
        EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << c.message;
        EXPECT_EQ(Stored("OutputChannel"), QString()) << c.message;
    }
}

// Cancels at each of the four steps, once in place and once into a new column. All eight runs
// share one database and one snapshot, so anything a run leaves behind also fails the runs after
// it.
TEST_F(DataInterpolationTest, ACancelRestoresTheDatabaseWithEarlierEditsAndRemembersNothing)
{
    // With edge 1 a finished run would turn this into 0, 1, 2, 3, 4, 5, so a missing restore shows
    // in the snapshot.
    SetColumn(0, kInterpMag, {kInterpNull, 1, kInterpNull, 3, kInterpNull, 5});
    SetColumn(2, kInterpMag, {kInterpNull, 1, kInterpNull, 3, kInterpNull, 5});
    // An earlier unsaved edit of the user.
    Db().GetLine(1)->GetChannel(kInterpTail)->SetValue(2, -42);
    ASSERT_TRUE(Db().IsModified());
    // Taken after the edit above: the restore has to return to the state just before the run, with
    // unsaved changes, and not to the saved file.
    const auto before = zrtooltest::Snapshot(Db());
    const QStringList names = Names();
    // Steps: 0 of 100, then one per selected line, then 100 of 100.
    for (int cancelAt : {1, 2, 3, 4}) {
        for (const char* output : {"Mag", "Fresh"}) {
            auto d = Filled(kInterpMag, QString::fromLatin1(output), QStringLiteral("Linear"), 1, CancelAt(cancelAt));
            // A cancelled run closes the dialog as accepted, just like a finished one. Only
            // WasCancelled() tells the two apart.
            EXPECT_TRUE(d->OnOK());
            EXPECT_TRUE(d->WasCancelled()) << cancelAt;
            EXPECT_EQ(d->result(), QDialog::Accepted);
            EXPECT_EQ(Names(), names) << cancelAt << output;
            EXPECT_EQ(zrtooltest::Snapshot(Db()), before) << cancelAt << output;
            EXPECT_EQ(Db().GetLine(1)->GetChannel(kInterpTail)->GetValue(2), -42);
            EXPECT_TRUE(Db().IsModified());
            // The restore must not leave a checkpoint pending in the database.
            EXPECT_FALSE(Db().HasCheckpoint());
            EXPECT_EQ(Stored("Method"), QString());
        }
    }
}

// Follows the inputs through three dialogs: the defaults, the values after a run and a reopened
// window, and stored values that no longer fit. Each dialog reads the settings when it is made, so
// the order of these parts matters.
TEST_F(DataInterpolationTest, InputsAreRememberedPerDatabaseAfterARun)
{
    {
        // First use: the defaults.
        auto d = Dialog();
        EXPECT_EQ(d->InputCombo()->currentIndex(), 0);
        EXPECT_EQ(d->InputCombo()->count(), 13);
        EXPECT_EQ(d->OutputCombo()->currentText(), QString());
        EXPECT_EQ(d->OutputCombo()->count(), 13);
        EXPECT_EQ(d->MethodCombo()->currentText(), QStringLiteral("Linear"));
        EXPECT_EQ(d->EdgeCombo()->currentIndex(), 0);
    }
    auto d = Filled(kInterpTail, QStringLiteral("  Smooth "), QStringLiteral("Akima"), 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(d->OnOK());
    testing::internal::GetCapturedStderr();
    // The input is remembered by its index as text, the output by its trimmed name.
    EXPECT_EQ(Stored("Channel"), QStringLiteral("12"));
    EXPECT_EQ(Stored("OutputChannel"), QStringLiteral("Smooth"));
    EXPECT_EQ(Stored("Method"), QStringLiteral("Akima"));
    EXPECT_EQ(Stored("DummyEdge"), QStringLiteral("1"));

    // A new window over the file shows them again (the dialog goes first:
    // it is a child of the old view).
    d.reset();
    Open();
    auto again = Dialog();
    EXPECT_EQ(again->InputCombo()->currentIndex(), kInterpTail);
    EXPECT_EQ(again->OutputCombo()->currentText(), QStringLiteral("Smooth"));
    EXPECT_EQ(again->MethodCombo()->currentText(), QStringLiteral("Akima"));
    EXPECT_EQ(again->EdgeCombo()->currentIndex(), 1);

    // Stored values this database no longer fits.
    zrtool::ZrToolSettings s(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("InterpolateDummies"));
    // Column 40 does not exist among the columns here, so the input stays unselected. The unknown
    // method and the edge value 7 fall back to Linear and 0 instead.
    s.Write(QStringLiteral("Channel"), QStringLiteral("40"));
    s.Write(QStringLiteral("Method"), QStringLiteral("Kriging"));
    s.Write(QStringLiteral("DummyEdge"), QStringLiteral("7"));
    zrtooltest::ScriptedUi ui;
    auto stale = Dialog();
    EXPECT_EQ(stale->InputCombo()->currentIndex(), -1);
    EXPECT_EQ(stale->MethodCombo()->currentText(), QStringLiteral("Linear"));
    EXPECT_EQ(stale->EdgeCombo()->currentIndex(), 0);
    // The unselected input is caught by the normal check, so a stale setting cannot start a run on
    // some other column.
    EXPECT_FALSE(stale->OnOK());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Please specify the interpolated column")});
}

// An empty selection is a valid run and not an error: the column is created, its samples stay null
// and the inputs are stored.
TEST_F(DataInterpolationTest, WithoutSelectedLinesTheColumnIsAddedEmptyAndInputsRemembered)
{
    for (int l = 0; l < 3; ++l)
        Db().SelectLine(l, false);
    const auto before = zrtooltest::Snapshot(Db());
    auto d = Filled(kInterpMag, QStringLiteral("Empty"), QStringLiteral("Linear"), 0);
    ASSERT_TRUE(d->OnOK());
    const int col = Db().GetChannelIndex(QStringLiteral("Empty"));
    // Fatal on purpose, as the index is used below to delete the column again.
    ASSERT_EQ(col, 13);
    for (int l = 0; l < 3; ++l)
        ExpectFilled(Column(l, QStringLiteral("Empty")), std::vector<double>(6, kInterpNull), "line " + std::to_string(l));
    EXPECT_EQ(Stored("OutputChannel"), QStringLiteral("Empty"));
    // Apart from the new column nothing changed.
    Db().DeleteChannel(col);
    EXPECT_EQ(zrtooltest::Snapshot(Db()), before);
}

TEST_F(DataInterpolationTest, LabelsReadInEnglishAndChinese)
{
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        auto d = Dialog();
        // The dialog is never shown, so its layout has to be worked out by hand: once to get a
        // current size hint, and again after the resize to give the labels their final widths.
        d->layout()->activate();
        d->resize(d->sizeHint());
        d->layout()->activate();
        const auto labels = d->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 4);
        for (QLabel* label : labels) {
            EXPECT_FALSE(label->text().isEmpty());
            // A label narrower than its size hint would cut off its text in this language.
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        EXPECT_EQ(d->windowTitle(), language == 1 ? QStringLiteral("Data Interpolation") : QStringLiteral("数据插值"));
        // The method texts are what the work and the settings read, in every language.
        EXPECT_EQ(d->MethodCombo()->itemText(3), QStringLiteral("Nearest Neighbor"));
    }
    // The language is global, so it is set back to English for the tests that follow.
    zr::SetLanguage(1);
}

namespace {

class DataInterpolationCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the commands are installed on its frame.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallInterpolationTools();
    }
    void TearDown() override
    {
        // The tool and the runner are global and the runner's lambda refers to locals of the
        // finished test, so both are cleared before the window goes.
        zr::SetDatabaseTool(zr::kCmdDataInterpolation, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

// Goes through the frame's command instead of building the dialog itself. The runner stands in for
// the modal loop: it gets the dialog the command made and returns the result.
TEST_F(DataInterpolationCommandTest, CommandRunsTheToolOnTheActiveDatabase)
{
    // Without an open database the command is disabled.
    EXPECT_FALSE(Enabled(zr::kCmdDataInterpolation));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdDataInterpolation));
    QStringList shown;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        EXPECT_NE(dynamic_cast<CDlgInterpolateDummies*>(&d), nullptr);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDataInterpolation));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Data Interpolation")});

    // A run from the command: the window's document is busy while the work
    // steps (no other command may run on it), and free afterwards.
    const void* doc = window->GridView()->GetDocument();
    ASSERT_NE(doc, nullptr);
    std::vector<bool> busy;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* tool = dynamic_cast<CDlgInterpolateDummies*>(&d);
        if (!tool)
            return int(QDialog::Rejected);
        zr::ZrToolProgress p;
        p.step = [&](long long, long long) {
            busy.push_back(ZrBusyGuard::IsBusy(doc));
            return true;
        };
        tool->SetProgress(p);
        // Only the output is set. Input, method and edge keep the defaults of a first use.
        tool->OutputCombo()->setEditText(QStringLiteral("Filled"));
        tool->OnOK();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDataInterpolation));
    // Needed for the next check, which an empty list would pass without a single step having run.
    EXPECT_FALSE(busy.empty());
    EXPECT_EQ(busy, std::vector<bool>(busy.size(), true));
    EXPECT_FALSE(ZrBusyGuard::IsBusy(doc));
    EXPECT_GE(window->GridView()->GetDataBase()->GetChannelIndex(QStringLiteral("Filled")), 0);
}
