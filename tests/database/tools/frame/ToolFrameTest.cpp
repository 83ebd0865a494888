// The shared parts of the tool dialogs: column combos, line scope, remembered
// inputs, protected columns, the tool run and its restore, the column picker
// and the worker progress.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <stdexcept>
#include <vector>

#include "app/progress/ZrGlobalProgress.h"
#include "database/tools/frame/CDlgChannelSelection.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/CXMLSetting.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/columns/ColumnTestSupport.h"

namespace {

using zrtooltest::Snapshot;

// Tests the zrtool helpers in the order in which a tool uses them: a combo is filled from the
// current line and gives back a channel index, a scope becomes a list of line indices, and inputs
// are stored and restored. Changes are then made between a checkpoint and a commit or rollback.
// The worker part runs the work on its own thread, with progress and cancel passing through flags
// on the database that both sides share. Most tests use one fixture database with three lines and
// thirteen channels; those that need none stand as plain tests.
constexpr double kFrameNull = 4294967295.0;
// Columns of the column tests' database (see ColumnTestSupport.h).
constexpr int kFrameX = 0;
constexpr int kFrameY = 1;
constexpr int kFrameMag = 2;
// The column that the numeric-only filter leaves out.
constexpr int kFrameNote = 3;
constexpr int kFrameTail = 12;

// Db(), Names(), Path(), Open() and the scripted dialog answers are inherited from the fixture
// base; this class adds only what the frame tests need on top.
class ToolFrameTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    QStringList Entries(const QComboBox& combo)
    {
        QStringList out;
        for (int k = 0; k < combo.count(); ++k)
            out << combo.itemText(k);
        return out;
    }
    // An unsaved edit the user made before the tool.
    void EditBeforeTool()
    {
        // This value exists only in memory. A rollback that went back to the saved file, and not
        // to the state just before the run, would lose it.
        Db().GetLine(0)->GetChannel(kFrameMag)->SetValue(1, -7.25);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Db().IsModified());
    }
};

// Names in channel order. An array column takes one channel for each element, so EM covers
// channels 4 to 8, AB covers 9 to 11 and "Tail" comes at 12.
QStringList FrameColumnNames()
{
    return {"X",     "Y",     "Mag",   "Note",  "EM[1]", "EM[2]", "EM[3]",
            "EM[4]", "EM[5]", "AB[1]", "AB[2]", "AB[3]", "Tail"};
}

} // namespace

// ---- column combos ----------------------------------------------------------------

TEST_F(ToolFrameTest, ColumnCombosListTheCurrentLinesChannelsAndMapEntriesToChannels)
{
    // One protected column, so that the filter for protected columns drops exactly one entry: 13
    // becomes 12.
    Db().SetChannelProtect(kFrameY, 1);
    struct Case {
        const char* name;
        // The three flags are, in order: add the picker entry, skip protected columns, numeric
        // columns only.
        zrtool::ColumnComboOptions options;
        // Counts channels only. The picker entry is left out, so the "list selection" case still
        // gives 13 although the combo holds 14 entries.
        int added;
        int firstEntryChannel; // channel of entry 0 (-1 for "List Selection")
        // Shows how entry and channel drift apart: the picker entry pushes "Tail" from 12 to 13,
        // and each filter pulls it back by one, so both filters with the picker give 11.
        int entryOfTail;
    };
    const Case cases[] = {
        {"plain", {}, 13, kFrameX, 12},
        {"list selection", {true, false, false}, 13, -1, 13},
        {"no protected", {false, true, false}, 12, kFrameX, 11},
        {"numeric only", {false, false, true}, 12, kFrameX, 11},
        {"both filters and picker", {true, true, true}, 11, -1, 11},
    };
    for (const Case& c : cases) {
        QComboBox combo;
        // Left over from an earlier fill; filling must replace the entries and not append to them.
        combo.addItem(QStringLiteral("stale"));
        EXPECT_EQ(zrtool::FillColumnCombo(&combo, &Db(), c.options), c.added) << c.name;
        EXPECT_EQ(zrtool::ColumnOfEntry(&combo, 0), c.firstEntryChannel) << c.name;
        EXPECT_EQ(zrtool::ColumnOfEntry(&combo, c.entryOfTail), kFrameTail) << c.name;
        EXPECT_EQ(combo.itemText(c.entryOfTail), QStringLiteral("Tail")) << c.name;
        EXPECT_FALSE(Entries(combo).contains(QStringLiteral("stale"))) << c.name;
        EXPECT_EQ(Entries(combo).contains(QStringLiteral("Y")), !c.options.skipProtected) << c.name;
        EXPECT_EQ(Entries(combo).contains(QStringLiteral("Note")), !c.options.numericOnly) << c.name;
        // A filled combo stands on its first entry.
        EXPECT_EQ(combo.currentIndex(), 0) << c.name;
        // True only because the combo stands on entry 0, which is the picker entry when it was
        // asked for.
        EXPECT_EQ(zrtool::IsListSelection(&combo), c.options.listSelection) << c.name;
        // Out-of-range entries name no channel.
        EXPECT_EQ(zrtool::ColumnOfEntry(&combo, -1), -1) << c.name;
        EXPECT_EQ(zrtool::ColumnOfEntry(&combo, combo.count()), -1) << c.name;
    }
    // The plain combo's index is the channel index.
    QComboBox combo;
    zrtool::FillColumnCombo(&combo, &Db());
    EXPECT_EQ(Entries(combo), FrameColumnNames());
    for (int k = 0; k < combo.count(); ++k)
        EXPECT_EQ(zrtool::ColumnOfEntry(&combo, k), k);
}

TEST_F(ToolFrameTest, ColumnCombosAreEmptyWithoutACurrentLineAndSelectByChannel)
{
    QComboBox combo;
    // Without a database the picker entry is still added, but the count of channels is 0.
    EXPECT_EQ(zrtool::FillColumnCombo(&combo, nullptr, {true, false, false}), 0);
    EXPECT_EQ(Entries(combo), QStringList{zrtool::ListSelectionText()});
    ZrDataBase empty;
    // The database has a channel but no line, so there is no current line to list channels from.
    empty.AddChannel(QStringLiteral("A"), 0);
    EXPECT_EQ(zrtool::FillColumnCombo(&combo, &empty), 0);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(zrtool::CurrentColumn(&combo), -1);
    EXPECT_EQ(zrtool::CurrentColumn(nullptr), -1);

    zrtool::FillColumnCombo(&combo, &Db(), {true, true, false});
    EXPECT_TRUE(zrtool::SelectColumn(&combo, kFrameMag));
    EXPECT_EQ(zrtool::CurrentColumn(&combo), kFrameMag);
    // Selecting an unknown channel fails and also clears the choice; the earlier selection is not
    // kept.
    EXPECT_FALSE(zrtool::SelectColumn(&combo, 99));
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setCurrentIndex(0);
    EXPECT_TRUE(zrtool::IsListSelection(&combo));
    // The picker entry gives -1, just like a combo with no choice. A caller has to ask
    // IsListSelection() to tell the two apart.
    EXPECT_EQ(zrtool::CurrentColumn(&combo), -1);

    // X and Y combos start on the database's X and Y channels.
    QComboBox x, y;
    zrtool::FillColumnCombo(&x, &Db(), {true, false, false});
    zrtool::FillColumnCombo(&y, &Db(), {true, false, false});
    zrtool::PreselectX(&x, &Db());
    zrtool::PreselectY(&y, &Db());
    EXPECT_EQ(zrtool::CurrentColumn(&x), kFrameX);
    EXPECT_EQ(zrtool::CurrentColumn(&y), kFrameY);
}

TEST_F(ToolFrameTest, ResolveColumnsRunsThePickerOnListSelection)
{
    QComboBox combo;
    zrtool::FillColumnCombo(&combo, &Db(), {true, false, false});
    zrtool::SelectColumn(&combo, kFrameTail);
    // Starts as true, so the check below shows that the call itself writes the flag.
    bool cancelled = true;
    EXPECT_EQ(zrtool::ResolveColumns(&combo, &Db(), &cancelled), std::vector<int>{kFrameTail});
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(DialogsRun(), 0);

    combo.setCurrentIndex(0);
    // The answer is set up before the call, because the picker opens and closes inside
    // ResolveColumns().
    Answer<CDlgChannelSelection>([](CDlgChannelSelection& d) {
        // "Tail" is highlighted before "Y", but the result comes in list order: channel 1, then
        // 12.
        d.UnselectedList()->item(kFrameTail)->setSelected(true);
        d.UnselectedList()->item(kFrameY)->setSelected(true);
        d.OnAdd();
        d.accept();
    });
    EXPECT_EQ(zrtool::ResolveColumns(&combo, &Db(), &cancelled), (std::vector<int>{kFrameY, kFrameTail}));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(DialogsRun(), 1);

    Answer<CDlgChannelSelection>([](CDlgChannelSelection& d) { d.reject(); });
    EXPECT_TRUE(zrtool::ResolveColumns(&combo, &Db(), &cancelled).empty());
    EXPECT_TRUE(cancelled);

    // With no current entry the result is empty but not cancelled, so an empty result alone does
    // not mean that the user pressed Cancel.
    combo.setCurrentIndex(-1);
    EXPECT_TRUE(zrtool::ResolveColumns(&combo, &Db(), &cancelled).empty());
    EXPECT_FALSE(cancelled);
}

// ---- line scope ------------------------------------------------------------------

TEST_F(ToolFrameTest, LineScopeGivesLineIndices)
{
    // Lines 0 and 2 are selected, 1 is not.
    struct Case {
        int scope;
        // Matters only for the current-line scope; the other scopes give the same lines wherever
        // the database stands.
        int current;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {zrtool::kCurrentLine, 1, {1}},
        {zrtool::kCurrentLine, 2, {2}},
        {zrtool::kSelectedLines, 1, {0, 2}},
        {zrtool::kAllLines, 1, {0, 1, 2}},
        {3, 1, {}},
        {-1, 1, {}},
    };
    for (const Case& c : cases) {
        Db().SetIndex(c.current);
        EXPECT_EQ(zrtool::LinesOfScope(Db(), c.scope), c.lines) << c.scope << " at " << c.current;
    }
    EXPECT_EQ(zrtool::SelectedLines(Db()), (std::vector<int>{0, 2}));
    Db().SelectLine(1, true);
    Db().SelectLine(0, false);
    EXPECT_EQ(zrtool::SelectedLines(Db()), (std::vector<int>{1, 2}));

    // With no lines at all, even the current-line scope gives an empty list and not an invalid
    // index.
    ZrDataBase empty;
    for (int scope : {0, 1, 2})
        EXPECT_TRUE(zrtool::LinesOfScope(empty, scope).empty()) << scope;

    QComboBox combo;
    zrtool::FillScopeCombo(&combo, false, 2);
    EXPECT_EQ(Entries(combo), (QStringList{"Current Line", "Selected Lines", "All Lines"}));
    EXPECT_EQ(combo.currentIndex(), 2);
    // The flag changes only the text of the first entry. Start index 7 does not exist among the
    // three entries, so the combo falls back to 0.
    zrtool::FillScopeCombo(&combo, true, 7);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Activate Line"));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
}

// Only the very first character counts: "Site3" is a "Test" line because of its S, while " L1"
// starts with a blank and becomes "Defined", as do empty names, digits and letters outside the
// known set.
TEST(ToolFrameLineTypes, NameFromFirstLetterEitherCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"L100", "Line"}, {"l7", "Line"},      {"B2", "Base"},     {"t", "Tie"},       {"S1", "Test"},
        {"r9", "Trend"},  {"P3", "Special"},   {"D5", "Defined"},  {"Site3", "Test"}, {"", "Defined"},
        {"7", "Defined"}, {"线1", "Defined"}, {" L1", "Defined"},
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(zrtool::LineTypeNameFromLetter(QString::fromUtf8(text)), QString::fromLatin1(type)) << text;
}

// ---- remembered inputs ----------------------------------------------------------

TEST_F(ToolFrameTest, RememberedInputsUseTheFamilyToolAndParameterLayoutAndSurviveReopening)
{
    {
        // The inner block ends the life of this object before the file is opened through the store
        // below.
        zrtool::ZrToolSettings s(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("InterpolateDummies"));
        EXPECT_EQ(s.ElementName(), QStringLiteral("ColumnTools:InterpolateDummies"));
        // The tool name appears in the element name and again in each key, which is why the store
        // has to be asked for both further down.
        EXPECT_EQ(s.Key(QStringLiteral("Method")), QStringLiteral("InterpolateDummies:Method"));
        EXPECT_EQ(s.Read(QStringLiteral("Method")), QString());
        s.Write(QStringLiteral("Method"), QStringLiteral("Akima"));
        s.WriteIndex(QStringLiteral("Channel"), 4);
        // Holds characters with a meaning in XML, quotes and a non-ASCII letter, so the text
        // survives only if it is escaped and encoded on the way out and back.
        s.Write(QStringLiteral("OutputChannel"), QStringLiteral("磁 <&> \"out\""));
        EXPECT_TRUE(s.Save());
    }
    // Read through the store itself, as any other part of the program does.
    CXMLSetting store;
    // The inputs lie in a file next to the database, named by the database path with ".xml" added.
    ASSERT_TRUE(store.OpenXml(Path() + QStringLiteral(".xml")));
    CXMLElement el = store.GetElement(store.GetRootElement(QStringLiteral("ColumnTools")),
                                      QStringLiteral("ColumnTools:InterpolateDummies"));
    EXPECT_EQ(store.ReadElement(el, QStringLiteral("InterpolateDummies:Method")), QStringLiteral("Akima"));
    EXPECT_EQ(store.ReadElement(el, QStringLiteral("InterpolateDummies:Channel")), QStringLiteral("4"));

    // Another tool of the same family does not see these values.
    zrtool::ZrToolSettings other(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("Other"));
    EXPECT_EQ(other.Read(QStringLiteral("Method")), QString());

    // A new window over the same file reads them back.
    Open();
    zrtool::ZrToolSettings again(&Db(), QStringLiteral("ColumnTools"), QStringLiteral("InterpolateDummies"));
    EXPECT_EQ(again.Read(QStringLiteral("OutputChannel")), QString::fromUtf8("磁 <&> \"out\""));

    // Without a database there is no place to store: reading gives an empty text and saving
    // reports failure, both without a crash.
    zrtool::ZrToolSettings none(nullptr, QStringLiteral("ColumnTools"), QStringLiteral("X"));
    EXPECT_EQ(none.Read(QStringLiteral("Method")), QString());
    EXPECT_FALSE(none.Save());
}

TEST_F(ToolFrameTest, RestoringRememberedInputsIntoControls)
{
    zrtool::ZrToolSettings s(&Db(), QStringLiteral("LineTools"), QStringLiteral("T"));
    using A = zrtool::ZrToolSettings::Apply;
    struct Case {
        const char* stored;
        // SkipEmpty leaves the control as it is when the stored text is empty or no number; Always
        // sets index 0 in those cases.
        A apply;
        int startIndex;
        int expected;
    };
    // A three-entry combo standing on entry 1 before the restore.
    const Case indexCases[] = {
        {"2", A::SkipEmpty, 1, 2},  {" 0 ", A::SkipEmpty, 1, 0}, {"", A::SkipEmpty, 1, 1},
        {"", A::Always, 1, 0},      {"x", A::SkipEmpty, 1, 1},   {"x", A::Always, 1, 0},
        {"3", A::SkipEmpty, 1, -1}, {"-1", A::Always, 1, -1},    {"99999999999", A::SkipEmpty, 1, 1},
    };
    for (const Case& c : indexCases) {
        // Save() is not called: the restore reads what this same object has just been given.
        s.Write(QStringLiteral("Scope"), QString::fromLatin1(c.stored));
        QComboBox combo;
        combo.addItems({"a", "b", "c"});
        combo.setCurrentIndex(c.startIndex);
        s.RestoreIndex(&combo, QStringLiteral("Scope"), c.apply);
        // A number outside the list is still applied and clears the combo, as "3" does with three
        // entries. "99999999999" does not fit an int, so it counts as no number and entry 1 stays.
        EXPECT_EQ(combo.currentIndex(), c.expected) << "'" << c.stored << "' " << int(c.apply);
    }

    struct TextCase {
        const char* stored;
        A apply;
        int listIndex;   // a drop-down list of "Linear", "Akima" standing on 1
        const char* edit; // an edit box holding "keep"
    };
    const TextCase textCases[] = {
        {"Linear", A::SkipEmpty, 0, "Linear"},
        {"", A::SkipEmpty, 1, "keep"},
        {"", A::Always, 0, ""},
        {"Spline", A::Always, -1, "Spline"},
    };
    // Each stored text goes to three kinds of control. "Spline" is not in the list, so the fixed
    // drop-down loses its choice (-1), while the edit box and the editable combo take the text as
    // it is.
    for (const TextCase& c : textCases) {
        s.Write(QStringLiteral("Method"), QString::fromLatin1(c.stored));
        QComboBox list;
        list.addItems({"Linear", "Akima"});
        list.setCurrentIndex(1);
        s.RestoreText(&list, QStringLiteral("Method"), c.apply);
        EXPECT_EQ(list.currentIndex(), c.listIndex) << c.stored;
        QLineEdit edit(QStringLiteral("keep"));
        s.RestoreText(&edit, QStringLiteral("Method"), c.apply);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.edit)) << c.stored;
        QComboBox editable;
        editable.setEditable(true);
        editable.addItems({"Linear", "Akima"});
        editable.setEditText(QStringLiteral("keep"));
        // Passed as a plain QWidget, so the function has to find out at run time that it holds an
        // editable combo.
        s.RestoreText(static_cast<QWidget*>(&editable), QStringLiteral("Method"), c.apply);
        EXPECT_EQ(editable.currentText(), QString::fromLatin1(c.edit)) << c.stored;
    }
}

// ---- protected columns and output columns --------------------------------------

TEST_F(ToolFrameTest, ProtectedColumnsAreRefusedWithAMessage)
{
    zrtooltest::ScriptedUi ui;
    Db().SetChannelProtect(kFrameTail, 1);
    EXPECT_EQ(zrtool::FirstProtectedColumn(Db(), {kFrameX, kFrameY}), -1);
    EXPECT_EQ(zrtool::FirstProtectedColumn(Db(), {kFrameX, kFrameTail, kFrameY}), kFrameTail);
    // Indices that name no channel are passed over, so a caller may hand in the -1 of an empty
    // combo.
    EXPECT_EQ(zrtool::FirstProtectedColumn(Db(), {-1, 500, kFrameX}), -1);
    EXPECT_FALSE(zrtool::RefuseProtectedColumns(Db(), {kFrameMag}));
    EXPECT_TRUE(ui.Messages().isEmpty());
    // One protected column among several refuses the whole set, with a single message.
    EXPECT_TRUE(zrtool::RefuseProtectedColumns(Db(), {kFrameMag, kFrameTail}));
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Data column is being protected!")});
}

TEST_F(ToolFrameTest, OutputColumnsReuseAnExistingNameOrAddOne)
{
    const int before = Db().GetChannelCount();
    // Blanks around the name are cut before the lookup; otherwise "  Mag " would add a second
    // column.
    EXPECT_EQ(zrtool::OutputColumn(Db(), QStringLiteral("  Mag ")), kFrameMag);
    EXPECT_EQ(zrtool::OutputColumn(Db(), QStringLiteral("   ")), -1);
    EXPECT_EQ(Db().GetChannelCount(), before);
    const int added = zrtool::OutputColumn(Db(), QStringLiteral(" Filled "));
    EXPECT_EQ(added, before);
    EXPECT_EQ(Db().GetChannelName(added), QStringLiteral("Filled"));
    // A new column starts as null on the other lines too, checked here on the last one.
    EXPECT_EQ(Db().GetLine(2)->GetChannel(added)->GetValue(0), kFrameNull);
}

// ---- the tool run ------------------------------------------------------------------

TEST_F(ToolFrameTest, ACancelledRunRestoresTheDatabaseWithTheEarlierUnsavedEdits)
{
    EditBeforeTool();
    // Taken after the unsaved edit, so "restored" means the state with -7.25 in it.
    const auto before = Snapshot(Db());
    const QStringList names = Names();
    enum class End { Cancel, Destructor, Commit };
    // Commit has to be the last round: it keeps its changes, and the snapshot taken above would no
    // longer fit a round after it.
    for (End end : {End::Cancel, End::Destructor, End::Commit}) {
        {
            zrtool::ZrToolRun run(Db());
            EXPECT_TRUE(run.IsOpen());
            const int col = Db().AddChannel(QStringLiteral("New"), 0);
            Db().GetLine(0)->GetChannel(col)->SetValue(0, 1.0);
            // The changes cover a new column, a value set to null on another line and the user's
            // own edited point, so a partial undo would show up in the snapshot.
            Db().GetLine(2)->GetChannel(kFrameMag)->SetValue(3, kFrameNull);
            Db().GetLine(0)->GetChannel(kFrameMag)->SetValue(1, 99);
            if (end == End::Cancel)
                run.Cancel();
            if (end == End::Commit)
                run.Commit();
            // After Cancel() or Commit() the run must be closed. In the destructor round it is
            // left open on purpose, and the end of the block has to undo it.
            EXPECT_FALSE(run.IsOpen() && end != End::Destructor);
        }
        if (end == End::Commit) {
            EXPECT_NE(Snapshot(Db()), before);
            EXPECT_EQ(Db().GetLine(0)->GetChannel(kFrameMag)->GetValue(1), 99);
            // A commit gives up the checkpoint as well; one left behind would show here as a run
            // that never ended.
            EXPECT_FALSE(Db().HasCheckpoint());
            continue;
        }
        EXPECT_EQ(Names(), names) << int(end);
        EXPECT_EQ(Snapshot(Db()), before) << int(end);
        EXPECT_EQ(Db().GetLine(0)->GetChannel(kFrameMag)->GetValue(1), -7.25) << int(end);
        // The earlier edit is still unsaved, so undoing the tool must not clear the modified flag.
        EXPECT_TRUE(Db().IsModified()) << int(end);
        EXPECT_FALSE(Db().HasCheckpoint()) << int(end);
    }
    // The committed change is an ordinary unsaved edit: a later cancelled run
    // keeps it.
    const auto committed = Snapshot(Db());
    {
        // Neither committed nor cancelled, so leaving the block undoes this edit, back to the
        // committed state and no further.
        zrtool::ZrToolRun run(Db());
        Db().GetLine(1)->GetChannel(kFrameX)->SetValue(0, 5);
    }
    EXPECT_EQ(Snapshot(Db()), committed);
}

TEST(ToolFrameStepper, ACancelSticksAndEmptyProgressGoesOn)
{
    std::vector<std::pair<long long, long long>> steps;
    int begun = 0, ended = 0;
    zr::ZrToolProgress p;
    p.begin = [&](const QString&, int delay) {
        ++begun;
        EXPECT_EQ(delay, 500);
    };
    // The third call returns false, which stands for the user pressing Cancel.
    p.step = [&](long long i, long long n) {
        steps.emplace_back(i, n);
        return steps.size() < 3;
    };
    p.end = [&] { ++ended; };
    zrtool::ZrStepper s(p);
    s.Begin(QStringLiteral("Work..."));
    EXPECT_TRUE(s.Step(0, 10));
    EXPECT_TRUE(s.Step(1, 10));
    EXPECT_FALSE(s.Step(2, 10));
    EXPECT_TRUE(s.Cancelled());
    // Once cancelled, the stepper answers by itself: the callback is not called again, so the
    // count stays at 3.
    EXPECT_FALSE(s.Step(10, 10));
    EXPECT_EQ(steps.size(), 3u);
    s.End();
    // A second End() does nothing, so a tool may end its progress both early and on its normal way
    // out.
    s.End();
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);

    // Without callbacks each step goes on, even one whose count lies past its total, so tools need
    // no special case for running without a display.
    zrtool::ZrStepper quiet;
    quiet.Begin(QStringLiteral("x"));
    EXPECT_TRUE(quiet.Step(5, 3));
    quiet.End();
    EXPECT_FALSE(quiet.Cancelled());
}

TEST(ToolFrameGlobalProgress, BeginsStepsAndEndsTheGlobalDisplay)
{
    zrtool::ZrStepper s(zrtool::GlobalToolProgress());
    s.Begin(QStringLiteral("Building..."));
    EXPECT_TRUE(zr::IsGlobalProgressActive());
    EXPECT_EQ(zr::GlobalProgressTitle(), QStringLiteral("Building..."));
    // Counts beyond the int range are scaled, never wrapped.
    EXPECT_TRUE(s.Step(1LL << 40, 1LL << 41));
    // A negative count does not stop the run.
    EXPECT_TRUE(s.Step(-5, 10));
    s.End();
    EXPECT_FALSE(zr::IsGlobalProgressActive());
}

// ---- the column picker ------------------------------------------------------------

TEST_F(ToolFrameTest, ColumnPickerMovesEntriesKeepingTheirChannels)
{
    CDlgChannelSelection d(&Db());
    // Presets may come through either member; Populate() merges both.
    d.m_arChannels = {kFrameTail};
    d.m_vecChannels = {kFrameY};
    // The constructor has already filled the lists, so presets given afterwards take effect only
    // with this call.
    d.Populate();
    // Preset channels start in "Selected", in channel order.
    EXPECT_EQ(d.SelectedChannels(), (std::vector<int>{kFrameY, kFrameTail}));
    EXPECT_EQ(d.UnselectedChannels().size(), 11u);

    // ">" appends the highlighted entries in their list order.
    d.UnselectedList()->item(5)->setSelected(true); // EM[3] (channel 6)
    d.UnselectedList()->item(0)->setSelected(true); // X
    d.OnAdd();
    // The entries were highlighted as 6, then X, but are appended as X, then 6, behind those
    // already selected.
    EXPECT_EQ(d.SelectedChannels(), (std::vector<int>{kFrameY, kFrameTail, kFrameX, 6}));
    EXPECT_EQ(d.UnselectedChannels(), (std::vector<int>{kFrameMag, kFrameNote, 4, 5, 7, 8, 9, 10, 11}));
    EXPECT_EQ(d.SelectedList()->item(3)->text(), QStringLiteral("EM[3]"));

    // "<" moves back to the end of "Unselected".
    d.SelectedList()->item(1)->setSelected(true);
    d.OnRemove();
    EXPECT_EQ(d.SelectedChannels(), (std::vector<int>{kFrameY, kFrameX, 6}));
    EXPECT_EQ(d.UnselectedChannels().back(), kFrameTail);

    d.OnAddAll();
    EXPECT_TRUE(d.UnselectedChannels().empty());
    EXPECT_EQ(d.SelectedChannels().size(), 13u);
    // The three entries already selected keep their places; the rest follow in the order of the
    // other list, which starts with "Mag".
    EXPECT_EQ(d.SelectedChannels()[3], kFrameMag);
    d.OnRemoveAll();
    EXPECT_TRUE(d.SelectedChannels().empty());
    EXPECT_EQ(d.UnselectedChannels().size(), 13u);
    // Nothing highlighted: nothing moves.
    d.SelectedList()->clearSelection();
    d.OnRemove();
    EXPECT_EQ(d.UnselectedChannels().size(), 13u);
}

TEST_F(ToolFrameTest, ColumnPickerRefusesAnEmptyChoiceAndReturnsItTwice)
{
    zrtooltest::ScriptedUi ui;
    CDlgChannelSelection d(&Db());
    d.accept();
    // Rejected is also the result that a dialog starts with, so this shows that the empty choice
    // was not let through.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Please select at least one column of data!")});
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Select Column")});

    d.UnselectedList()->item(kFrameTail)->setSelected(true);
    d.UnselectedList()->item(kFrameMag)->setSelected(true);
    d.OnAdd();
    // Old content that accept() must replace, not add to.
    d.m_arChannels = {1, 2, 3};
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_arChannels, (std::vector<int>{kFrameMag, kFrameTail}));
    // The choice goes into both members, so callers may read either one.
    EXPECT_EQ(d.m_vecChannels, d.m_arChannels);

    // Every channel preset: an empty "Unselected" list.
    CDlgChannelSelection all(&Db());
    for (int c = 0; c < 13; ++c)
        all.m_vecChannels.push_back(c);
    all.Populate();
    EXPECT_EQ(all.UnselectedList()->count(), 0);

    // No current line: both lists empty.
    ZrDataBase empty;
    CDlgChannelSelection none(&empty);
    EXPECT_EQ(none.UnselectedList()->count() + none.SelectedList()->count(), 0);
}

// ---- the worker progress ---------------------------------------------------------

TEST_F(ToolFrameTest, ProgressDialogShowsPercentAndCancelSetsTheDatabaseFlag)
{
    // Both flags are left set, as after an earlier cancelled run. Open() has to clear them, or the
    // new run would be cancelled before it began.
    Db().ProgressCancel(1);
    Db().ProgressFinished(1);
    CDlgProgressVastel* d = CDlgProgressVastel::Open(nullptr, &Db(), 100, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Db().ProgressCancel(), 0);
    EXPECT_EQ(Db().ProgressFinished(), 0);
    EXPECT_EQ(d->Range(), 100);
    d->SetPos(42);
    EXPECT_EQ(d->PercentText(), QStringLiteral("42%"));
    EXPECT_EQ(d->Position(), 42);
    // Positions past the range are held at its end, so the bar never shows more than 100%.
    d->SetPos(250);
    EXPECT_EQ(d->Position(), 100);
    EXPECT_FALSE(d->IsCancelled());
    d->reject(); // Escape is a Cancel press; the dialog stays
    EXPECT_TRUE(d->IsCancelled());
    EXPECT_EQ(Db().ProgressCancel(), 1);
    EXPECT_TRUE(d->isVisible());
    CDlgProgressVastel::Close(d, 0);
    CDlgProgressVastel::Close(nullptr, 0);

    // A range of 0 falls back to 100, and the start position 7 is taken over.
    CDlgProgressVastel* bare = CDlgProgressVastel::Open(nullptr, nullptr, 0, 7);
    EXPECT_EQ(bare->Range(), 100);
    EXPECT_EQ(bare->Position(), 7);
    bare->OnCancel();
    // The dialog keeps its own cancel state, so Cancel works without a database to carry the flag.
    EXPECT_TRUE(bare->IsCancelled());
    CDlgProgressVastel::Close(bare, 0);
}

// A finished dialog over a window keeps its full bar in view for the wait
// without holding up its caller: it lets go of the database at once, its
// Cancel is off, and it goes when the time is up. One without a window goes
// at once.
TEST_F(ToolFrameTest, ClosedProgressDialogStaysAMomentWithoutHoldingUpTheTool)
{
    QWidget window;
    window.show();
    struct Case {
        const char* name;
        QWidget* parent;
        int waitMs;
        bool stays;
    };
    for (const Case& c : {Case{"over a window", &window, 100, true}, Case{"no wait", &window, 0, false},
                          Case{"no window", nullptr, 100, false}}) {
        SCOPED_TRACE(c.name);
        // A QPointer becomes null when its dialog is deleted, which lets the test ask whether the
        // dialog is still there without touching freed memory.
        QPointer<CDlgProgressVastel> d = CDlgProgressVastel::Open(c.parent, &Db(), 100, 0);
        d->SetPos(100);
        QElapsedTimer clock;
        clock.start();
        CDlgProgressVastel::Close(d, c.waitMs);
        // The limit lies below the 100 ms wait, so a Close() that slept through the wait would
        // fail here.
        EXPECT_LT(clock.elapsed(), 90) << "the caller was held up";
        EXPECT_EQ(!d.isNull(), c.stays);
        if (!c.stays)
            continue;
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->Position(), 100);
        EXPECT_FALSE(d->findChild<QPushButton*>()->isEnabled());
        d->reject(); // Escape on the finished dialog: the database is not its any more
        EXPECT_EQ(Db().ProgressCancel(), 0);
        // An upper limit, so a dialog that never goes away fails the test and does not hang it.
        QDeadlineTimer deadline(5000);
        while (!d.isNull() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Deferred deletes are not handled by processEvents() when no event loop is running,
            // so they have to be sent by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(d.isNull()) << "still there after the wait";
        EXPECT_GE(clock.elapsed(), 100);
    }
}

// The run ends when its work ends, not at the next poll of its dialog; a
// work that ends before its dialog is made is seen to have ended.
TEST_F(ToolFrameTest, WorkerRunEndsWithItsWorkNotAtTheNextPoll)
{
    for (const int workMs : {0, 30}) {
        SCOPED_TRACE(workMs);
        zrtool::ZrWorkerOptions options;
        // The next poll is a minute away. A run that noticed the end of its work only by polling
        // would break the 20-second limit below.
        options.pollMs = 60000;
        int polls = 0;
        options.onPoll = [&](CDlgProgressVastel&) { ++polls; };
        QElapsedTimer clock;
        clock.start();
        const auto result = zrtool::RunOnWorker(
            Db(),
            [workMs](ZrDataBase& db) {
                QThread::msleep(static_cast<unsigned long>(workMs));
                zrtool::WorkerStep(db, 1, 1);
            },
            options);
        EXPECT_EQ(result, zrtool::ZrWorkerResult::Completed);
        EXPECT_LT(clock.elapsed(), 20000);
        // The dialog is polled at least once even when the work takes no time.
        EXPECT_GE(polls, 1);
        EXPECT_EQ(Db().ProgressFinished(), 1);
    }
}

TEST_F(ToolFrameTest, WorkerRunCompletesOrRestoresTheDatabase)
{
    EditBeforeTool();
    const auto before = Snapshot(Db());
    // A work that writes line by line and follows the cancel protocol.
    const auto work = [](ZrDataBase& db) {
        const int lines = db.GetLineCount();
        for (int i = 0; i < lines; ++i) {
            ZrChannel* ch = db.GetLine(i)->GetChannel(kFrameTail);
            for (int p = 0; p < ch->GetChannelPointCount(); ++p)
                ch->SetValue(p, -1.0);
            // The step counts finished lines, hence i + 1. On false the work just returns, leaving
            // lines half done; putting them back is the task of RunOnWorker().
            if (!zrtool::WorkerStep(db, i + 1, lines))
                return;
            // Give the UI thread time to poll between lines.
            QThread::msleep(30);
        }
    };

    // Cancelled during the run.
    zrtool::ZrWorkerOptions cancel;
    int polls = 0;
    cancel.onPoll = [&](CDlgProgressVastel& d) {
        // Cancels on the second poll, once the work has begun to write. Polls are 5 ms apart and
        // the work rests 30 ms after each line, so this comes well before the third line is
        // through.
        if (++polls == 2)
            d.OnCancel();
    };
    cancel.pollMs = 5;
    EXPECT_EQ(zrtool::RunOnWorker(Db(), work, cancel), zrtool::ZrWorkerResult::Cancelled);
    EXPECT_EQ(Snapshot(Db()), before);
    EXPECT_TRUE(Db().IsModified());
    EXPECT_FALSE(Db().HasCheckpoint());
    // The flag that stopped the work is cleared again, so it cannot stop the next run.
    EXPECT_EQ(Db().ProgressCancel(), 0);

    // A work that throws half-way is undone too.
    const auto throwing = [](ZrDataBase& db) {
        db.GetLine(0)->GetChannel(kFrameTail)->SetValue(0, 3.0);
        // The exception does not reach the caller; RunOnWorker() turns it into the result
        // Cancelled, after undoing the value written just before.
        throw std::runtime_error("failed");
    };
    EXPECT_EQ(zrtool::RunOnWorker(Db(), throwing), zrtool::ZrWorkerResult::Cancelled);
    EXPECT_EQ(Snapshot(Db()), before);

    // Run to its end.
    EXPECT_EQ(zrtool::RunOnWorker(Db(), work), zrtool::ZrWorkerResult::Completed);
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(Db().GetLine(l)->GetChannel(kFrameTail)->GetValue(5), -1.0) << l;
    // A completed run keeps the user's earlier edit as well as its own output.
    EXPECT_EQ(Db().GetLine(0)->GetChannel(kFrameMag)->GetValue(1), -7.25);
    EXPECT_EQ(Db().ProgressFinished(), 1);
    EXPECT_DOUBLE_EQ(Db().GetProgress(), 1.0);
    EXPECT_FALSE(Db().HasCheckpoint());
}

TEST(ToolFrameWorkerStep, ProgressIsAFractionAndTheCancelFlagStops)
{
    ZrDataBase db;
    const struct {
        // Progress stays between 0 and 1: 11 of 10 gives 1, -2 of 4 gives 0, and a total of 0
        // gives 0 and no division. Counts of 2^40 and 2^41 need the 64-bit type to come out as
        // 0.5.
        long long done, total;
        double progress;
    } cases[] = {{0, 10, 0.0}, {5, 10, 0.5}, {10, 10, 1.0}, {11, 10, 1.0}, {3, 0, 0.0}, {-2, 4, 0.0},
                 {1LL << 40, 1LL << 41, 0.5}};
    for (const auto& c : cases) {
        EXPECT_TRUE(zrtool::WorkerStep(db, c.done, c.total));
        EXPECT_DOUBLE_EQ(db.GetProgress(), c.progress) << c.done << "/" << c.total;
    }
    // The flag set here is the one that the progress dialog sets on Cancel; the work sees it as a
    // false from its next step.
    db.ProgressCancel(1);
    EXPECT_FALSE(zrtool::WorkerStep(db, 1, 2));
}

TEST_F(ToolFrameTest, PickerAndProgressTextsReadInEnglishAndChinese)
{
    // Text widths differ between the languages, so the layout is measured once in each.
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        CDlgChannelSelection picker(&Db());
        CDlgProgressVastel progress(nullptr, &Db());
        // 100% is the longest percent text, so the label is measured at its widest.
        progress.SetPos(100);
        for (QDialog* d : {static_cast<QDialog*>(&picker), static_cast<QDialog*>(&progress)}) {
            // The dialogs are not shown, so their layouts have to be run by hand: once for a
            // current size hint, and once more to place the controls in the new size.
            d->layout()->activate();
            d->resize(d->sizeHint());
            d->layout()->activate();
            for (QLabel* label : d->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            for (QPushButton* button : d->findChildren<QPushButton*>()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                // The arrow buttons carry only signs such as ">", so a tooltip has to say what
                // they do.
                if (button->text().startsWith(QLatin1Char('<')) || button->text().startsWith(QLatin1Char('>')))
                    EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
            }
        }
        EXPECT_EQ(progress.PercentText(), QStringLiteral("100%"));
    }
    // The language outlasts this test, so it is set back for those that follow.
    zr::SetLanguage(1);
}
