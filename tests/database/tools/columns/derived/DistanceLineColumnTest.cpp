// "New Distance Column" and "New Line Column": the worked examples, the
// checks, the progress, the remembered inputs and the restore after a
// cancel.
#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>
#include <vector>

#include "database/tools/columns/derived/CDlgCreateLineChannel.h"
#include "database/tools/columns/derived/CDlgMakeDistChannel.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace distlinetest {

// Runs the two dialogs from code on a small fixture database and compares what they leave behind:
// columns, messages, stored settings and whole-database dumps. A helper builds a dialog and fills
// in its inputs, the test calls OnOK(), and the results are then read straight from the database.
// The progress object handed to the dialog lets a test record the reported steps or cancel at a
// chosen one. The refusal and cancel tests take a dump first and expect the same dump afterwards.
constexpr double N = ZR_NULL_VALUE;
// Columns of the fixture (ColumnTestSupport.h): lines 0 and 2 selected.
constexpr int kX = 0;
constexpr int kY = 1;
constexpr int kMag = 2;
constexpr int kNote = 3;
constexpr int kTail = 12;

// Builds a progress whose step callback returns false, meaning cancel, from the given call on. The
// count goes up before the comparison, so step 1 cancels at the very first call, while step 3 lets
// two calls pass (1 < 3, 2 < 3) and stops the third. The counter sits behind a shared pointer
// because the callback is copied along with the progress, and the copies must go on with one
// count.
zr::ZrToolProgress CancelAtStep(int step)
{
    zr::ZrToolProgress p;
    auto count = std::make_shared<int>(0);
    p.step = [count, step](long long, long long) { return ++*count < step; };
    return p;
}

class DistanceLineColumnTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    void SetUp() override
    {
        // Line 0: a point without X first, then (0,0), (3,4), a point
        // without X, (6,8), and (6,8) again. Line 2 starts far away.
        SetColumn(0, kX, {N, 0, 3, N, 6, 6});
        SetColumn(0, kY, {7, 0, 4, 5, 8, 8});
        SetColumn(2, kX, {100, 100, 103, 103, N, 103});
        SetColumn(2, kY, {0, 0, 4, 4, 9, N});
    }
    // A failed ASSERT leaves just this helper, not its caller. Called from SetUp it still keeps
    // the test body from running, since GoogleTest skips the body after a fatal failure there.
    void SetColumn(int line, int column, const std::vector<double>& v)
    {
        ASSERT_TRUE(Db().GetLine(line)->GetChannel(column)->SetChannelData(v.data(), int(v.size())));
    }
    std::vector<double> Column(int line, const QString& name) { return zrtooltest::Column(Db(), line, name); }

    // Returns the dialog filled in but not yet run, so that a test can change more inputs before
    // OnOK(). X and Y stay at whatever the dialog itself picked. The output goes in as edited
    // text, because it may name a column that does not exist yet.
    std::unique_ptr<CDlgMakeDistChannel> Distance(int type, const QString& output, zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgMakeDistChannel>(&View());
        d->SetProgress(std::move(p));
        d->TypeCombo()->setCurrentIndex(type);
        d->OutputCombo()->setEditText(output);
        return d;
    }
    std::unique_ptr<CDlgCreateLineChannel> LineColumn(int format, const QString& output, zr::ZrToolProgress p = {})
    {
        auto d = std::make_unique<CDlgCreateLineChannel>(&Db());
        d->SetProgress(std::move(p));
        d->FormatCombo()->setCurrentIndex(format);
        d->OutputCombo()->setEditText(output);
        return d;
    }
    // Opens the settings anew at each call, so it sees what a dialog has written and not a
    // dialog's own state. A key that was not written reads as an empty string, which the refusal
    // tests rely on.
    QString Stored(const char* tool, const char* key)
    {
        return zrtool::ZrToolSettings(&Db(), QStringLiteral("ColumnTools"), QString::fromLatin1(tool))
            .Read(QString::fromLatin1(key));
    }
};

TEST_F(DistanceLineColumnTest, DistancesStartAfreshOnEachLineAndPassOverUnlocatedPoints)
{
    struct Case {
        int type;
        std::vector<double> line0, line2;
    };
    const Case cases[] = {
        // Accumulated: 0 on the first located point, 5 walked, 10 walked.
        {0, {N, 0, 5, N, 10, 10}, {0, 0, 5, 5, N, N}},
        // Adjacent: each step on its own; a repeated point is 0 away.
        {1, {N, 0, 5, N, 5, 0}, {0, 0, 5, 0, N, N}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString out = QStringLiteral("Dist%1").arg(c.type);
        // The blanks around the name must be trimmed off: below, both the column and the
        // remembered output are looked up without them.
        auto d = Distance(c.type, QStringLiteral("  ") + out + QStringLiteral(" "));
        ASSERT_TRUE(d->OnOK());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_FALSE(d->WasCancelled());
        // Exact comparison works because the steps are 3-4-5 triangles: (0,0) to (3,4) and (3,4)
        // to (6,8) are 5 each. The point without X between the last two adds nothing and does not
        // break the walk.
        EXPECT_EQ(Column(0, out), c.line0);
        EXPECT_EQ(Column(2, out), c.line2);
        // The unselected line is not written.
        EXPECT_EQ(Column(1, out), std::vector<double>(6, N));
        EXPECT_EQ(Stored("MakeDistChannel", "Output"), out);
        EXPECT_EQ(Stored("MakeDistChannel", "DisType"), QString::number(c.type));
    }
}

TEST_F(DistanceLineColumnTest, DistanceIntoAnExistingColumnKeepsItsUnselectedLines)
{
    // Taken before the run, as the reference for the line that is not selected.
    const std::vector<double> tail1 = Column(1, QStringLiteral("Tail"));
    DatabaseProcessor p(&Db());
    // Calls the processor directly with column indexes, without the dialog and its checks. The
    // last argument is the same type number as in the dialog's list: 0 accumulated, 1 adjacent.
    EXPECT_TRUE(p.MakeDistanceChannel(kX, kY, kTail, 0));
    EXPECT_EQ(Column(0, QStringLiteral("Tail")), (std::vector<double>{N, 0, 5, N, 10, 10}));
    EXPECT_EQ(Column(1, QStringLiteral("Tail")), tail1);
    // Into a text column the numbers go as their texts, nulls as empty texts.
    EXPECT_TRUE(p.MakeDistanceChannel(kX, kY, kNote, 1));
    EXPECT_EQ(Db().GetLine(0)->GetChannel(kNote)->GetChannelTexts(),
              (std::vector<QString>{"", "0", "5", "", "5", "0"}));
    EXPECT_EQ(Db().GetLine(1)->GetChannel(kNote)->GetData(0), QStringLiteral("t1-0"));
    // A missing column writes nothing.
    const QString before = zrdbtest::Dump(Db());
    // The call returns true even though a column index is out of range, so the unchanged dump is
    // what shows that nothing was written.
    EXPECT_TRUE(p.MakeDistanceChannel(-1, kY, kTail, 0));
    EXPECT_TRUE(p.MakeDistanceChannel(kX, kY, 99, 0));
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
}

TEST_F(DistanceLineColumnTest, DistanceDialogDefaultsAndRememberedInputs)
{
    // The first column whose name starts with X or Y, in either case.
    Db().SetChannelName(kX, QStringLiteral("Mx"));
    // The matches now lie at indexes 2 and 3, behind "Mx" and "My" at 0 and 1. A dialog that
    // simply took the first two columns, or looked for the letter anywhere in the name, would fail
    // here.
    Db().SetChannelName(kMag, QStringLiteral("xEast"));
    Db().SetChannelName(kY, QStringLiteral("My"));
    Db().SetChannelName(kNote, QStringLiteral("yNorth"));
    {
        auto d = std::make_unique<CDlgMakeDistChannel>(&View());
        EXPECT_EQ(d->XCombo()->currentText(), QStringLiteral("xEast"));
        EXPECT_EQ(d->YCombo()->currentText(), QStringLiteral("yNorth"));
        EXPECT_EQ(d->TypeCombo()->currentIndex(), 0);
        EXPECT_EQ(d->OutputCombo()->currentText(), QStringLiteral("Point Distance"));
        EXPECT_EQ(d->TypeCombo()->itemText(1), QStringLiteral("Adjacent Point Distance"));
        // These three choices differ from the defaults checked above, so finding them in the next
        // dialog proves that they were remembered.
        d->XCombo()->setCurrentIndex(kX);
        d->YCombo()->setCurrentIndex(kY);
        d->TypeCombo()->setCurrentIndex(1);
        d->SetProgress({});
        ASSERT_TRUE(d->OnOK());
    }
    auto again = std::make_unique<CDlgMakeDistChannel>(&View());
    EXPECT_EQ(again->XCombo()->currentIndex(), kX);
    EXPECT_EQ(again->YCombo()->currentIndex(), kY);
    EXPECT_EQ(again->TypeCombo()->currentIndex(), 1);
    EXPECT_EQ(again->OutputCombo()->currentText(), QStringLiteral("Point Distance"));
    // The output text was never edited, so the default name is the one the column was created
    // under. The steps are those of the adjacent type, with 5 and not 10 at the fifth point.
    EXPECT_EQ(Column(0, QStringLiteral("Point Distance")), (std::vector<double>{N, 0, 5, N, 5, 0}));
}

TEST_F(DistanceLineColumnTest, DistanceChecksKeepTheDialogOpenAndTheDatabaseUnchanged)
{
    zrtooltest::ScriptedUi ui;
    // Set before the dump, so that a difference between the dumps can come from a dialog alone.
    Db().SetChannelProtect(kTail, 1);
    const QString before = zrdbtest::Dump(Db());
    struct Case {
        int x, y;
        const char* output;
        const char* message;
    };
    // Each row breaks one check. -1 clears the selection of a list, the blank name counts as empty
    // after trimming, and "tail" finds the protected column "Tail" because names are matched
    // without regard to case.
    const Case cases[] = {
        {-1, kY, "Out", "Please specify the X coordinate column!"},
        {kX, -1, "Out", "Please specify the Y coordinate column!"},
        {kY, kY, "Out", "The X and Y coordinate columns cannot be the same!"},
        {kX, kY, "   ", "Please fill in the output channel!"},
        {kX, kY, "tail", "Data column is being protected!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        zr::ZrUiScript::ClearRecords();
        auto d = Distance(0, QString::fromLatin1(c.output));
        d->XCombo()->setCurrentIndex(c.x);
        d->YCombo()->setCurrentIndex(c.y);
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        // Comparing with a list of one also shows that the checks stop at the first failure and do
        // not pile up messages.
        EXPECT_EQ(ui.Messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
        EXPECT_EQ(Stored("MakeDistChannel", "Output"), QString());
    }
}

TEST_F(DistanceLineColumnTest, DistanceProgressAndCancel)
{
    std::vector<std::pair<long long, long long>> steps;
    QString caption;
    zr::ZrToolProgress p;
    p.begin = [&](const QString& text, int delay) {
        caption = text;
        EXPECT_EQ(delay, 500);
    };
    // Returning true lets the run go on; the pairs are kept in call order.
    p.step = [&](long long i, long long n) {
        steps.emplace_back(i, n);
        return true;
    };
    for (int type : {0, 1}) {
        steps.clear();
        ASSERT_TRUE(Distance(type, QStringLiteral("D"), p)->OnOK());
        EXPECT_EQ(caption, QStringLiteral("Distance column generation..."));
        // Accumulated: line index times n of n times the line count;
        // adjacent: the position among the selected lines, of their count.
        const auto expected = type == 0 ? std::vector<std::pair<long long, long long>>{{0, 100}, {0, 18}, {12, 18}}
                                        : std::vector<std::pair<long long, long long>>{{0, 100}, {0, 12}, {6, 12}};
        EXPECT_EQ(steps, expected) << type;
    }

    // A cancel: back to the start, with the user's earlier unsaved edit and
    // without the new column; the inputs are remembered all the same.
    Db().GetLine(1)->GetChannel(kTail)->SetValue(2, -42);
    const QString before = zrdbtest::Dump(Db());
    // A run reports three steps, as seen above, so these values cancel at each of them in turn.
    for (int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        auto d = Distance(0, QStringLiteral("Cancelled"), CancelAtStep(at));
        // A cancelled run still returns true and closes the dialog as accepted; WasCancelled() is
        // what tells it from a finished one.
        ASSERT_TRUE(d->OnOK());
        EXPECT_TRUE(d->WasCancelled());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
        // The restore goes back to the moment of OK, so an edit made before it must survive. The
        // checkpoint used for this must be gone afterwards.
        EXPECT_EQ(Db().GetLine(1)->GetChannel(kTail)->GetValue(2), -42);
        EXPECT_FALSE(Db().HasCheckpoint());
        EXPECT_EQ(Stored("MakeDistChannel", "Output"), QStringLiteral("Cancelled"));
    }
}

TEST_F(DistanceLineColumnTest, LineColumnTextsByFormat)
{
    // Line 0 is "Base 1001", version 2, flight 5.
    LineIndex rec = Db().GetLineIndex(0);
    rec.lineStyle = QStringLiteral("Base");
    rec.lineNo = QStringLiteral("1001");
    rec.version = 2;
    rec.flightNo = 5;
    // rec is a copy, so the changes reach the database through this call. The full name checked
    // next is the text that format 1 must give.
    ASSERT_TRUE(Db().SetLineIndex(0, rec));
    ASSERT_EQ(Db().GetLine(0)->GetLineFullName(), QStringLiteral("B1001.2"));
    struct Case {
        int format;
        const char* line0;
        const char* line2;
    };
    const Case cases[] = {
        {0, "Base 1001.2:5", "Line 120.0:0"},
        {1, "B1001.2", "L120"},
        {2, "Base", "Line"},
        {3, "1001", "120"},
        {4, "2", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString out = QStringLiteral("Line%1").arg(c.format);
        auto d = LineColumn(c.format, out);
        ASSERT_TRUE(d->OnOK());
        EXPECT_FALSE(d->WasCancelled());
        const int col = Db().GetChannelIndex(out);
        ASSERT_GE(col, 0);
        ChannelHead head;
        ASSERT_TRUE(Db().GetChannelHead(col, head));
        // A text column: numbers such as line numbers stay texts.
        EXPECT_EQ(head.dataStyle, ZR_STYLE_TEXT);
        EXPECT_EQ(Db().GetLine(0)->GetChannel(col)->GetChannelTexts(),
                  std::vector<QString>(6, QString::fromLatin1(c.line0)));
        EXPECT_EQ(Db().GetLine(2)->GetChannel(col)->GetChannelTexts(),
                  std::vector<QString>(6, QString::fromLatin1(c.line2)));
        // The column exists on the unselected line too, with its six texts left empty.
        EXPECT_EQ(Db().GetLine(1)->GetChannel(col)->GetChannelTexts(), std::vector<QString>(6));
        EXPECT_EQ(Stored("CreateLineChannel", "Format"), QString::number(c.format));
        EXPECT_EQ(Stored("CreateLineChannel", "OutputChannel"), out);
    }
    // Into an existing numeric column the texts are read as numbers.
    ASSERT_TRUE(LineColumn(3, QStringLiteral("Tail"))->OnOK());
    EXPECT_EQ(Column(0, QStringLiteral("Tail")), std::vector<double>(6, 1001));
    EXPECT_EQ(Column(1, QStringLiteral("Tail"))[0], coltest::Value(1, kTail, 0));
}

TEST_F(DistanceLineColumnTest, LineColumnChecksAndCancel)
{
    zrtooltest::ScriptedUi ui;
    {
        // Defaults and the kind-1 checks of both controls.
        auto d = LineColumn(0, QString());
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(ui.Messages().size(), 1);
        zr::ZrUiScript::ClearRecords();
        d->FormatCombo()->setCurrentIndex(-1);
        d->OutputCombo()->setEditText(QStringLiteral("L"));
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(ui.Messages().size(), 1);
        // A refused OK must not leave the new column behind. Nor does it remember anything, which
        // is why the fresh dialog below shows its defaults.
        EXPECT_EQ(Db().GetChannelIndex(QStringLiteral("L")), -1);
        auto fresh = std::make_unique<CDlgCreateLineChannel>(&Db());
        EXPECT_EQ(fresh->OutputCombo()->currentText(), QStringLiteral("Line"));
        EXPECT_EQ(fresh->FormatCombo()->currentIndex(), 0);
    }
    Db().GetLine(1)->GetChannel(kTail)->SetValue(2, -42);
    const QString before = zrdbtest::Dump(Db());
    // Four values, one more than for the distances: even a cancel at the fourth call must count,
    // so a run over the two selected lines reports at least four steps.
    for (int at : {1, 2, 3, 4}) {
        SCOPED_TRACE(at);
        auto d = LineColumn(1, QStringLiteral("Cancelled"), CancelAtStep(at));
        ASSERT_TRUE(d->OnOK());
        EXPECT_TRUE(d->WasCancelled());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
        EXPECT_FALSE(Db().HasCheckpoint());
        // Nothing remembered after a cancel.
        EXPECT_EQ(Stored("CreateLineChannel", "OutputChannel"), QString());
    }
    Db().SetChannelProtect(kTail, 1);
    // The refusals at the top of the test left a message in the record, and the comparison below
    // expects exactly one.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(LineColumn(1, QStringLiteral("Tail"))->OnOK());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Data column is being protected!")});
}

} // namespace distlinetest
