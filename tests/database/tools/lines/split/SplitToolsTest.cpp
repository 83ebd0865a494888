// The reference-column, fiducial, distance, point-spacing and azimuth-distance
// split tools through their dialogs on a database window: the worked
// examples, every point of a raw line landing in exactly one new line with
// its values, nulls and texts unchanged, the raw lines kept or deleted, the
// return to the checkpoint on a cancel or a refused line (an earlier unsaved
// edit kept), the remembered inputs and the commands.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>

#include "app/controls/ZoralComboBox.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/split/CDlgSplitByPosition.h"
#include "database/tools/lines/split/CDlgSplitFiducial.h"
#include "database/tools/lines/split/CDlgSplitLineChannel.h"
#include "database/tools/lines/split/ZrLineSplitTools.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"
#include "tests/database/tools/lines/split/SplitTestSupport.h"

// Everything in the namespace of the fixtures: nothing leaks into the
// other test files of a unity build.
namespace splittest {

namespace {

// Drives the split dialogs headless and compares the database before and after a run. Open writes
// LineSpec lines to a scratch database and loads that into a view; Make and Position build a
// dialog on the view, OnOK runs the split, and the results are checked against Content or State
// snapshots taken beforehand. View, Db and the dialogs depend on the view of the latest Open, so
// Open comes first and a further Open ends the use of earlier references and dialogs. Language,
// scripted mode, modal runner and format storage are process-wide, so they are set up and taken
// down around each test.
class SplitToolTest : public ::testing::Test {
protected:
    SplitToolTest()
    {
        // Language 1 gives the English captions that the tests compare, such as "Split by
        // Distance".
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        // The message records are shared by the whole process; clearing them lets a test count
        // just its own messages.
        zr::ZrUiScript::ClearRecords();
        // The format store is a static member, so its path is moved into the scratch directory
        // before a database or view is opened.
        ProcessTools::m_zrDataFormat.SetStoragePath(m_dir.File(QStringLiteral("formats.xml")));
    }
    ~SplitToolTest() override
    {
        // The runner may hold a lambda that captured a test's local variables by reference; it has
        // to go before another test can call it.
        zr::ZrModalDialog::SetRunner({});
        // The view is closed while scripted mode is still on and while the scratch directory
        // holding its database still exists.
        m_view.reset();
        zr::ZrUiScript::SetScripted(false);
        ProcessTools::m_zrDataFormat.SetStoragePath(m_dir.File(QStringLiteral("formats-after.xml")));
    }

    // Writes the lines to a saved database and opens it in a view.
    void Open(const std::vector<LineSpec>& lines, int current = 0)
    {
        // Closes the previous view first. References from Db() and dialogs built on that view must
        // not be used after this.
        m_view.reset();
        // The counter gives each call its own file, so a test that opens several databases in a
        // loop does not meet the lines of an earlier one.
        const QString path = m_dir.File(QStringLiteral("split%1.zdb").arg(++m_files));
        {
            // A separate database object writes the file and is destroyed at the end of the block,
            // before the view reads the same path.
            ZrDataBase db;
            db.SetDbPath(path);
            db.SetCreateDateTime();
            Fill(db, lines);
            // Has to follow Fill, which ends by setting the current line to 0.
            db.SetIndex(current);
            // ASSERT_TRUE leaves the function with a plain return, so Open has to stay void.
            ASSERT_TRUE(db.SaveFile());
        }
        m_view = std::make_unique<CDlgGridView>();
        m_view->SetDatabaseFile(path, QStringLiteral("split.zdb"), false);
        m_view->OnInitialUpdate();
        // Set once more after the view has initialised, so the test starts on the requested line
        // whichever one the view opened on.
        Db().SetIndex(current);
    }

    CDlgGridView& View() { return *m_view; }
    // Valid only after Open. The reference belongs to the present view, so tests that call Open in
    // a loop fetch it again each time.
    ZrDataBase& Db() { return *m_view->GetDataBase(); }

    // A progress that answers false (cancel) at its n-th step.
    static zr::ZrToolProgress CancelAt(int n)
    {
        // With n = 3 the calls count 1, 2, 3 and answer true, true, false; later calls stay false.
        // The counter sits behind a shared pointer because the progress is handed on by value:
        // every copy must go on with the same count, and the lambda can change it although its
        // captures are const.
        zr::ZrToolProgress p;
        auto count = std::make_shared<int>(0);
        p.step = [count, n](long long, long long) { return ++*count < n; };
        return p;
    }

    // The dialog is built on the present view, so it must be destroyed before Open replaces that
    // view. A default progress leaves the run uncancelled.
    template <typename Dialog>
    std::unique_ptr<Dialog> Make(zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<Dialog>(&View());
        d->SetProgress(std::move(progress));
        return d;
    }

    // A position tool set up: X, Y, scope, retain, distance (and direction).
    template <typename Dialog>
    std::unique_ptr<Dialog> Position(int scope, int retain, const QString& distance, zr::ZrToolProgress progress = {},
                                     int direction = 0)
    {
        // The column constants double as combo positions because the combos list the columns in
        // database order. A retain of 0 keeps the raw lines and 1 is "Not Retain".
        auto d = Make<Dialog>(std::move(progress));
        d->XCombo()->setCurrentIndex(kX);
        d->YCombo()->setCurrentIndex(kY);
        d->ScopeCombo()->setCurrentIndex(scope);
        d->RetainCombo()->setCurrentIndex(retain);
        d->DistanceEdit()->setText(distance);
        // Only the azimuth distance tool is given a direction here; for a tool without that combo
        // the accessor yields null and the argument is ignored.
        if (d->DirectionCombo())
            d->DirectionCombo()->setCurrentIndex(direction);
        return d;
    }

    // The combo position of a line.
    int PositionOf(int line)
    {
        // The line combos follow the sorted order, not the database order, so a line index has to
        // be translated. Sorting first brings the order up to date with lines just added or
        // deleted.
        Db().ReSortLine();
        for (int i = 0; i < Db().GetLineCount(); ++i)
            if (Db().GetSortLineIndex(i) == line)
                return i;
        // A line that is not found gives -1, which as a combo index means no selection.
        return -1;
    }

    // Everything the tests compare for "unchanged": names, selection and content.
    struct State {
        // One name per line, so the list also pins the number and order of the lines. The current
        // line is not part of the state; tests that care about it check GetIndex on their own.
        QStringList names;
        std::vector<bool> selected;
        Content content;
        bool operator==(const State&) const = default;
    };
    State Now()
    {
        State s;
        s.names = LineNames(Db());
        for (int l = 0; l < Db().GetLineCount(); ++l)
            s.selected.push_back(Db().GetLineSelect(l));
        // All lines are joined into one Content, compared by bits, so even a null or -0.0 that
        // changed its representation would show.
        s.content = OfLines(Db(), 0, Db().GetLineCount());
        return s;
    }
    // An unsaved edit made before a run: it must survive a cancelled run.
    void EditBefore()
    {
        Db().GetLine(0)->GetChannel(kMag)->SetValue(1, 777.25);
        Db().GetLine(0)->GetChannel(kNote)->SetData(2, QStringLiteral("edited"));
    }

    zrtest::ScratchDir m_dir;
    std::unique_ptr<CDlgGridView> m_view;
    int m_files = 0;
};

LineSpec WithNumber(LineSpec s, const char* number, bool selected = true)
{
    s.number = QString::fromLatin1(number);
    s.selected = selected;
    return s;
}

} // namespace

// ---- distance, point spacing, azimuth distance ------------------------------------

TEST_F(SplitToolTest, PositionToolsCutEveryRawLineIntoItsPieces)
{
    // Line 100: 10 points 30 apart; line 110: 10 points 10 apart with a gap
    // of 60 after point 5 (not selected); line 120: every 300 m eastwards.
    LineSpec gap = Straight(10, 10.0);
    // Points 6 to 9 move from 60..90 to 110..140, so the step from point 5 at 50 is 60 while all
    // others stay 10.
    for (int p = 6; p < 10; ++p)
        gap.x[static_cast<size_t>(p)] += 50.0;
    const std::vector<LineSpec> lines = {WithNumber(Straight(10, 30.0), "100"), WithNumber(gap, "110", false),
                                         WithNumber(Straight(10, 300.0), "120")};
    // One run of a position tool. The rawLines are database indices before the run, and the sizes
    // list the pieces of the first raw line, then those of the next.
    struct Case {
        const char* what;
        int tool; // 0 distance, 1 point spacing, 2 azimuth distance
        int scope;
        int retain;
        const char* distance;
        int direction;
        std::vector<int> rawLines;   // the lines the scope takes
        std::vector<int> sizes;      // the new lines' point counts, in order
    };
    const Case cases[] = {
        {"distance 100, current line, retain", 0, zrtool::kCurrentLine, 0, "100", 0, {0}, {4, 4, 2}},
        {"distance 100, all lines, not retain", 0, zrtool::kAllLines, 1, "100", 0, {0, 1, 2},
         {4, 4, 2, 6, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"point spacing 50, selected, not retain", 1, zrtool::kSelectedLines, 1, "50", 0, {0, 2}, {10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"point spacing 50, all lines", 1, zrtool::kAllLines, 0, "50", 0, {0, 1, 2}, {10, 6, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"azimuth distance X 1000, all lines", 2, zrtool::kAllLines, 1, "1000", 0, {0, 1, 2}, {10, 10, 4, 4, 2}},
        {"azimuth distance Y 1000, selected", 2, zrtool::kSelectedLines, 1, "1000", 1, {0, 2}, {10, 10}},
    };
    for (const Case& c : cases) {
        // A fresh database per case, since the "Not Retain" cases delete the raw lines that the
        // next case needs.
        Open(lines);
        std::vector<Content> raw;
        // Copied before the run, because afterwards a raw line may be deleted and the indices
        // shifted.
        for (int l : c.rawLines)
            raw.push_back(Of(Db(), l));
        const int before = Db().GetLineCount();
        std::unique_ptr<CDlgSplitByPosition> d;
        if (c.tool == 0)
            d = Position<CDlgSplitOnDistance>(c.scope, c.retain, QString::fromLatin1(c.distance));
        else if (c.tool == 1)
            d = Position<CDlgSplitPointDistance>(c.scope, c.retain, QString::fromLatin1(c.distance));
        else
            d = Position<CDlgSplitXYBreaks>(c.scope, c.retain, QString::fromLatin1(c.distance), {}, c.direction);
        ASSERT_TRUE(d->OnOK()) << c.what;
        EXPECT_EQ(d->LastResult(), zrsplit::kSplitDone) << c.what;
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.what;
        const int kept = c.retain == 1 ? before - static_cast<int>(c.rawLines.size()) : before;
        EXPECT_EQ(PointCounts(Db(), kept), c.sizes) << c.what;
        // The new lines, in order, are the raw lines again, point for point.
        int next = kept;
        for (size_t r = 0; r < c.rawLines.size(); ++r) {
            const int rawPoints = raw[r].points;
            int first = next;
            int got = 0;
            while (got < rawPoints && next < Db().GetLineCount())
                got += Db().GetLine(next++)->GetPointCount();
            EXPECT_EQ(OfLines(Db(), first, next), raw[r]) << c.what << " raw line " << c.rawLines[r];
            for (int l = first; l < next; ++l) {
                EXPECT_EQ(Db().GetLineFullName(l), lines[static_cast<size_t>(c.rawLines[r])].type.left(1)
                                                       + lines[static_cast<size_t>(c.rawLines[r])].number)
                    << c.what;
                // Pieces of the distance and point spacing tools take over the selected flag; for
                // azimuth distance the flag is left unchecked.
                if (c.tool != 2)
                    EXPECT_EQ(Db().GetLineSelect(l), lines[static_cast<size_t>(c.rawLines[r])].selected) << c.what;
            }
        }
        if (c.retain == 1)
            EXPECT_EQ(Db().GetIndex(), 0) << c.what;
        else
            EXPECT_EQ(Of(Db(), c.rawLines.front()), raw.front()) << c.what;
    }
}

// A point counts as located only when both X and Y are present; half a coordinate is treated like
// none.
TEST_F(SplitToolTest, PositionToolsKeepUnlocatedPointsAndEmptyScopes)
{
    // Three points without coordinates first, two at the end, and a point
    // far beyond the limit: every point still lands in exactly one line.
    LineSpec s;
    s.x = {kNull, kNull, 3, 0, 30, 60, 90, 120, 900, kNull, kNull};
    s.y = {kNull, 4, kNull, 0, 0, 0, 0, 0, 0, 1, kNull};
    Open({s});
    const Content raw = Of(Db(), 0);
    {
        // The dialog lives in its own block so that it is gone before the second Open replaces its
        // view.
        auto d = Position<CDlgSplitOnDistance>(zrtool::kCurrentLine, 1, QStringLiteral("100"));
        ASSERT_TRUE(d->OnOK());
    }
    // Points 0 to 2 have no position and go to the first piece with 0, 30, 60 and 90, making 7.
    // The point at 120 is more than 100 from 0 and starts a piece, 900 starts another, and the two
    // unlocated points at the end stay with it, making 3.
    EXPECT_EQ(PointCounts(Db()), (std::vector<int>{7, 1, 3}));
    EXPECT_EQ(OfLines(Db(), 0, 3), raw);

    // "Selected Lines" with no line selected does nothing, not even with "Not Retain".
    Open({WithNumber(Straight(5, 1.0), "100", false), WithNumber(Straight(5, 1.0), "110", false)}, 1);
    const State before = Now();
    auto e = Position<CDlgSplitPointDistance>(zrtool::kSelectedLines, 1, QStringLiteral("0.5"));
    // An empty scope is not an error: the dialog closes as after a normal run.
    ASSERT_TRUE(e->OnOK());
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Db().GetIndex(), 0);
}

// An empty, zero, negative or non-numeric distance, or a missing coordinate column, makes OnOK
// return false before any line is written.
TEST_F(SplitToolTest, PositionToolChecksKeepTheDialogOpen)
{
    Open({Straight(5, 1.0)});
    const State before = Now();
    for (const char* distance : {"", "0", "-3", "abc"}) {
        auto d = Position<CDlgSplitOnDistance>(zrtool::kCurrentLine, 1, QString::fromLatin1(distance));
        EXPECT_FALSE(d->OnOK()) << distance;
        EXPECT_NE(d->result(), QDialog::Accepted);
    }
    // The distance is valid here, so the missing Y column alone must cause the refusal.
    auto d = Position<CDlgSplitXYBreaks>(zrtool::kCurrentLine, 1, QStringLiteral("5"));
    d->YCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Now(), before);
}

// ---- reference column ----------------------------------------------------------------

TEST_F(SplitToolTest, ReferenceColumnNamesLinesByTheirText)
{
    // Note: A1 for points 0-9, A2 for 10-19, A1 again for 20-29.
    Open({Straight(30, 1.0), Straight(4, 1.0)});
    ZrChannel* note = Db().GetLine(0)->GetChannel(kNote);
    // Points 0 to 9 and 20 to 29 hold L1, points 10 to 19 hold T2. Only neighbouring points with
    // equal text form a line, so the second L1 run becomes a line of its own and is not joined to
    // the first.
    for (int p = 0; p < 30; ++p)
        note->SetData(p, p < 10 || p >= 20 ? QStringLiteral("L1") : QStringLiteral("T2"));
    const Content raw = Of(Db(), 0);
    // Deselected so that the new lines can be seen to take over the raw line's flag; Fill selects
    // lines by default.
    Db().SelectLine(0, false);
    auto d = Make<CDlgSplitLineChannel>();
    d->LineCombo()->setCurrentIndex(PositionOf(0));
    d->ColumnCombo()->setCurrentIndex(kNote);
    d->RetainCombo()->setCurrentIndex(1);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->LastResult(), zrsplit::kSplitDone);
    // The raw line is gone; three lines behind the other one.
    EXPECT_EQ(LineNames(Db()), (QStringList{"L110", "L1", "T2", "L1"}));
    EXPECT_EQ(PointCounts(Db()), (std::vector<int>{4, 10, 10, 10}));
    EXPECT_EQ(OfLines(Db(), 1, 4), raw);
    for (int l = 1; l < 4; ++l)
        EXPECT_FALSE(Db().GetLineSelect(l));
    // The raw line's index stays the current line.
    EXPECT_EQ(Db().GetIndex(), 0);
}

// Calls the processor directly, without a dialog; the last argument 0 keeps the raw line.
TEST_F(SplitToolTest, ReferenceColumnNumbersNullsAndRetain)
{
    Open({Straight(5, 1.0)});
    ZrLine* line = Db().GetLine(0);
    const std::vector<double> ref = {100, 100, 101, kNull, kNull};
    // Fill gave this column only three values for five points; it is now filled to the end so that
    // the two nulls are real samples.
    line->GetChannel(kShort)->SetChannelData(ref.data(), 5);
    // The line number is the value as the column displays it, so no decimals are needed to get
    // L100 and L101.
    Db().SetChannelDecimals(kShort, 0);
    const Content raw = Of(Db(), 0);
    DatabaseProcessor processor(&Db());
    ASSERT_EQ(processor.SplitByReference(0, kShort, 0), zrsplit::kSplitDone);
    // Texts 100 and 101 name lines of the raw type; the null run names "0".
    EXPECT_EQ(LineNames(Db()), (QStringList{"L100", "L100", "L101", "L0"}));
    // The raw line with 5 points stays in front; the runs 100 100, 101 and null null follow with
    // 2, 1 and 2 points. A new line may carry the same name as the raw one, here L100.
    EXPECT_EQ(PointCounts(Db()), (std::vector<int>{5, 2, 1, 2}));
    EXPECT_EQ(Of(Db(), 0), raw);
    EXPECT_EQ(OfLines(Db(), 1, 4), raw);
}

// A reference column without samples yields no pieces. "Not Retain" must then not delete the raw
// line, or its points would be lost.
TEST_F(SplitToolTest, ReferenceColumnWithoutSamplesKeepsTheRawLine)
{
    Open({Straight(5, 1.0), Straight(3, 1.0)});
    Db().GetLine(0)->GetChannel(kShort)->DeleteAllPoint();
    const State before = Now();
    auto d = Make<CDlgSplitLineChannel>();
    d->LineCombo()->setCurrentIndex(PositionOf(0));
    d->ColumnCombo()->setCurrentIndex(kShort);
    d->RetainCombo()->setCurrentIndex(1); // "Not Retain"
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(Now(), before);
}

// ---- fiducial point ----------------------------------------------------------------

TEST_F(SplitToolTest, FiducialMovesTheTailIntoANewLine)
{
    // The line has 50 points from fiducial 100, so 100 to 149 are valid. The point at the given
    // fiducial is the first to move: 120 leaves 20 points, 149 leaves 49 and moves one, and 100
    // moves everything, leaving the raw line in place but empty. Mode 0 starts the new line at the
    // given fiducial, mode 1 at 0. A name without a type letter gets D, and blanks are dropped.
    struct Case {
        int fiducial;
        const char* name;
        int mode;
        const char* newName;
        int keeps;
        int newStart;
    };
    const Case cases[] = {
        {120, "L1050", 1, "L1050", 20, 0},
        {120, "D7", 0, "D7", 20, 120},
        {100, "12", 1, "D12", 0, 0},
        {149, "T 5", 0, "T5", 49, 149},
    };
    for (const Case& c : cases) {
        Open({Straight(50, 1.0), Straight(3, 1.0)});
        ZrDataBase& db = Db();
        LineIndex rec = db.GetLineIndex(0);
        // The first fiducial is changed in the line's index record and written back, since the
        // split position is the entered fiducial minus this start: 120 - 100 = point 20.
        rec.fidStart = 100;
        ASSERT_TRUE(db.SetLineIndex(0, rec));
        // A value other than the points, to show that the new line also takes over line
        // properties.
        db.GetLine(0)->SetLineFlightNo(9);
        const Content head = Of(db, 0, 0, c.fiducial - 100);
        const Content tail = Of(db, 0, c.fiducial - 100);
        auto d = Make<CDlgSplitFiducial>();
        d->LineCombo()->setCurrentIndex(PositionOf(0));
        d->NewLineCombo()->setEditText(QString::fromLatin1(c.name));
        d->FiducialEdit()->setText(QString::number(c.fiducial));
        d->FiducialModeCombo()->setCurrentIndex(c.mode);
        ASSERT_TRUE(d->OnOK()) << c.fiducial;
        ASSERT_EQ(db.GetLineCount(), 3);
        EXPECT_EQ(db.GetLine(0)->GetPointCount(), c.keeps);
        if (c.keeps > 0)
            EXPECT_EQ(Of(db, 0), head);
        EXPECT_EQ(Of(db, 2), tail);
        EXPECT_EQ(db.GetLineFullName(2), QString::fromLatin1(c.newName));
        EXPECT_EQ(db.GetLine(2)->GetLineFlightNo(), 9);
        for (int k = 0; k < kColumns; ++k)
            EXPECT_EQ(db.GetLine(2)->GetChannel(k)->GetChannelFidStart(), c.newStart) << c.fiducial << " " << k;
    }
}

// The valid range is 100 to 149. 150 is the first value past the end and 99 the last before the
// start; each has its own message.
TEST_F(SplitToolTest, FiducialOutsideTheLineIsRefused)
{
    Open({Straight(50, 1.0)});
    LineIndex rec = Db().GetLineIndex(0);
    rec.fidStart = 100;
    ASSERT_TRUE(Db().SetLineIndex(0, rec));
    const State before = Now();
    struct Case {
        const char* fiducial;
        QString message;
    };
    const Case cases[] = {
        {"150", CDlgSplitFiducial::ExceedsText()},
        {"99", CDlgSplitFiducial::OutsideText()},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the list below holds just the message of this dialog.
        zr::ZrUiScript::ClearRecords();
        auto d = Make<CDlgSplitFiducial>();
        d->NewLineCombo()->setEditText(QStringLiteral("L9"));
        d->FiducialEdit()->setText(QString::fromLatin1(c.fiducial));
        EXPECT_FALSE(d->OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.message});
    }
    EXPECT_EQ(Now(), before);
}

// ---- cancel and refusal -----------------------------------------------------------

TEST_F(SplitToolTest, CancelReturnsToTheStartOfTheRunKeepingEarlierEdits)
{
    // Every tool, cancelled after its first line's new lines were written.
    struct Remembered {
        const char* tool;
        const char* key;
        const char* value;
    };
    // Indexed by the tool number of the loop below, so the rows must stay in the order of its
    // switch. The value "3" is the index of the Note column.
    const Remembered remembered[] = {{"SplitOnDistance", "Distance", "100"},
                                     {"SplitPointDistance", "Distance", "20"},
                                     {"SplitXYBreaks", "Distance", "100"},
                                     {"SplitLineChannel", "Channel", "3"},
                                     {"SplitFiducial", "Fiducial", "4"}};
    for (int tool = 0; tool < 5; ++tool) {
        Open({WithNumber(Straight(12, 30.0), "100"), WithNumber(Straight(12, 30.0), "110")});
        // Left unsaved on purpose: the cancelled run must go back to its own start, not to the
        // saved file, which lacks these edits.
        EditBefore();
        const State before = Now();
        std::unique_ptr<CDlgLineSplitBase> d;
        switch (tool) {
        case 0:
            d = Position<CDlgSplitOnDistance>(zrtool::kAllLines, 1, QStringLiteral("100"), CancelAt(3));
            break;
        case 1:
            d = Position<CDlgSplitPointDistance>(zrtool::kAllLines, 1, QStringLiteral("20"), CancelAt(3));
            break;
        case 2:
            d = Position<CDlgSplitXYBreaks>(zrtool::kAllLines, 1, QStringLiteral("100"), CancelAt(3));
            break;
        case 3: {
            // Neighbouring notes differ, so this column cuts the line into many single-point
            // pieces and the run is still busy at the second step.
            auto r = Make<CDlgSplitLineChannel>(CancelAt(2));
            r->LineCombo()->setCurrentIndex(PositionOf(0));
            r->ColumnCombo()->setCurrentIndex(kNote);
            r->RetainCombo()->setCurrentIndex(1);
            d = std::move(r);
            break;
        }
        default: {
            auto f = Make<CDlgSplitFiducial>(CancelAt(2));
            f->LineCombo()->setCurrentIndex(PositionOf(0));
            f->NewLineCombo()->setEditText(QStringLiteral("L7"));
            f->FiducialEdit()->setText(QStringLiteral("4"));
            d = std::move(f);
            break;
        }
        }
        // A cancel still closes the dialog as accepted; only WasCancelled tells it from a finished
        // run.
        ASSERT_TRUE(d->OnOK()) << tool;
        EXPECT_TRUE(d->WasCancelled()) << tool;
        EXPECT_EQ(d->result(), QDialog::Accepted) << tool;
        EXPECT_EQ(Now(), before) << tool;
        // The checkpoint must be released after the return, not left behind for a later run.
        EXPECT_FALSE(Db().HasCheckpoint()) << tool;
        // The inputs are remembered after a cancel too.
        const Remembered& r = remembered[tool];
        EXPECT_EQ(zrtool::ZrToolSettings(&Db(), QStringLiteral("LineTools"), QString::fromLatin1(r.tool))
                      .Read(QString::fromLatin1(r.key)),
                  QString::fromLatin1(r.value))
            << tool;
    }
}

namespace {

// A tool whose work makes a line and is then refused one by the database.
class RefusedSplitDialog : public CDlgLineSplitBase {
public:
    explicit RefusedSplitDialog(CDlgGridView* view) : CDlgLineSplitBase(view, nullptr, nullptr) { FinishLayout({}); }
    bool saved = false;

protected:
    bool Validate() override { return true; }
    zrsplit::ZrSplitResult RunWork(DatabaseProcessor& processor) override
    {
        // The second piece asks for (1 << 30) + 1 = 1073741825 points. That still fits an int but
        // is more than the database accepts for a line, so the refusal comes after the valid
        // two-point piece ahead of it.
        ZrDataBase& db = *processor.GetDataBase();
        zrsplit::ZrSplitPlan plan;
        plan.AddRun(0, 2);
        plan.BeginPiece();
        plan.AddRun(0, (1 << 30) + 1);
        return zrsplit::WritePieces(db, 0, plan, {}, nullptr);
    }
    void SaveSettings() override { saved = true; }
    QString ProgressText() const override { return QStringLiteral("Refused..."); }
};

} // namespace

// A refusal by the database undoes the run like a cancel, but also shows one message with the
// refused point count.
TEST_F(SplitToolTest, RefusedNewLineReturnsToTheCheckpointAndTellsWhy)
{
    Open({Straight(5, 1.0)});
    EditBefore();
    const State before = Now();
    RefusedSplitDialog d(&View());
    // Built without Make, so the default progress is set by hand.
    d.SetProgress({});
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.LastResult(), zrsplit::kSplitRefused);
    EXPECT_EQ(Now(), before);
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("1073741825")));
    // The inputs are remembered after a refused run too.
    EXPECT_TRUE(d.saved);
}

// ---- dialogs, remembered inputs, commands ------------------------------------------

TEST_F(SplitToolTest, DialogsOpenOnTheirDefaultsAndRememberInputs)
{
    Open({Straight(5, 1.0), Straight(5, 1.0)}, 1);
    {
        auto d = Make<CDlgSplitOnDistance>();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Split by Distance"));
        EXPECT_EQ(d->XCombo()->currentIndex(), kX);
        EXPECT_EQ(d->YCombo()->currentIndex(), kY);
        EXPECT_EQ(d->ScopeCombo()->currentIndex(), zrtool::kCurrentLine);
        EXPECT_EQ(d->RetainCombo()->currentText(), QStringLiteral("Not Retain"));
        EXPECT_TRUE(d->DistanceEdit()->text().isEmpty());
        EXPECT_EQ(d->HelpPath(),
                  QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\LineToolsFolder\\SplitLinesByDistance.htm"));
    }
    EXPECT_EQ(Make<CDlgSplitPointDistance>()->ScopeCombo()->currentIndex(), zrtool::kSelectedLines);
    {
        auto d = Make<CDlgSplitXYBreaks>();
        EXPECT_EQ(d->ScopeCombo()->currentIndex(), zrtool::kSelectedLines);
        EXPECT_EQ(d->DirectionCombo()->currentText(), QStringLiteral("X Direction"));
    }
    {
        auto d = Make<CDlgSplitLineChannel>();
        EXPECT_EQ(Db().GetSortLineIndex(d->LineCombo()->currentIndex()), 1);
        EXPECT_EQ(d->ColumnCombo()->currentIndex(), 0);
        EXPECT_EQ(d->RetainCombo()->currentIndex(), 1);
    }
    {
        auto d = Make<CDlgSplitFiducial>();
        EXPECT_EQ(d->NewLineCombo()->currentText(), QString());
        EXPECT_EQ(d->FiducialModeCombo()->currentText(), QStringLiteral("Not Retain Raw Fiducial"));
    }
    // A run remembers its inputs; the next dialog opens on them.
    auto d = Position<CDlgSplitXYBreaks>(zrtool::kAllLines, 0, QStringLiteral("2.5"), {}, 2);
    // Mag instead of X, direction 2 and "All Lines" all differ from the defaults, so the next
    // dialog can only show them if they were remembered.
    d->XCombo()->setCurrentIndex(kMag);
    ASSERT_TRUE(d->OnOK());
    const zrtool::ZrToolSettings stored(&Db(), QStringLiteral("LineTools"), QStringLiteral("SplitXYBreaks"));
    EXPECT_EQ(stored.Read(QStringLiteral("Distance")), QStringLiteral("2.5"));
    EXPECT_EQ(stored.Read(QStringLiteral("Direction")), QStringLiteral("2"));
    auto again = Make<CDlgSplitXYBreaks>();
    EXPECT_EQ(again->XCombo()->currentIndex(), kMag);
    EXPECT_EQ(again->DirectionCombo()->currentIndex(), 2);
    EXPECT_EQ(again->ScopeCombo()->currentIndex(), zrtool::kAllLines);
    EXPECT_EQ(again->RetainCombo()->currentIndex(), 0);
    EXPECT_EQ(again->DistanceEdit()->text(), QStringLiteral("2.5"));
    // "Fiducial Processing" is never remembered.
    auto f = Make<CDlgSplitFiducial>();
    f->NewLineCombo()->setEditText(QStringLiteral("L77"));
    f->FiducialEdit()->setText(QStringLiteral("2"));
    f->FiducialModeCombo()->setCurrentIndex(0);
    ASSERT_TRUE(f->OnOK());
    auto f2 = Make<CDlgSplitFiducial>();
    EXPECT_EQ(f2->NewLineCombo()->currentText(), QStringLiteral("L77"));
    EXPECT_EQ(f2->FiducialEdit()->text(), QStringLiteral("2"));
    // The run above used mode 0, yet the dialog opens on 1, "Not Retain Raw Fiducial", while the
    // name and the fiducial come back.
    EXPECT_EQ(f2->FiducialModeCombo()->currentIndex(), 1);
}

TEST_F(SplitToolTest, InstallerHooksInTheFiveCommands)
{
    zr::InstallLineSplitTools();
    for (int id : {zr::kCmdSplitByReferenceColumn, zr::kCmdSplitByFiducialPoint, zr::kCmdSplitByDistance,
                   zr::kCmdSplitByPointSpacing, zr::kCmdSplitByAzimuthDistance})
        EXPECT_TRUE(zr::HasDatabaseTool(id)) << id;
    Open({Straight(10, 30.0)});
    int run = 0;
    // The runner stands in for the user when a command opens a modal dialog: it fills in the
    // inputs, presses OK and returns the result.
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        ++run;
        auto* d = dynamic_cast<CDlgSplitPointDistance*>(&dialog);
        // Another kind of dialog is rejected, which fails the check on the command's result. The
        // cast to int gives both returns the same type, as the lambda's deduced return type
        // requires.
        if (!d)
            return int(QDialog::Rejected);
        d->ScopeCombo()->setCurrentIndex(zrtool::kAllLines);
        d->DistanceEdit()->setText(QStringLiteral("20"));
        d->OnOK();
        return d->result();
    });
    EXPECT_EQ(zr::RunSplitByPointSpacing(View()), QDialog::Accepted);
    EXPECT_EQ(run, 1);
    // Steps of 30 exceed the spacing of 20, so each of the 10 points becomes a line. The raw line
    // is gone because the dialog defaults to "Not Retain"; otherwise a leading 10 would appear.
    EXPECT_EQ(PointCounts(Db()), std::vector<int>(10, 1));
}

} // namespace splittest
