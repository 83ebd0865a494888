// The sub-database tools: the name and target checks, the lines and columns
// they write, and what a cancel, a replacement and a failure leave.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/utilities/CDlgCreateSubDatebaseMask.h"
#include "database/tools/utilities/CDlgSubsetDatabase.h"
#include "database/tools/utilities/ZrUtilityTools.h"
#include "libs/linedb/ProcessTools.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"
#include "tools/ZrSampleSurvey.h"

namespace subdb_test {

// Drives the two sub-database dialogs against a small survey open in a window, either directly
// through PrepareTarget and OnOK or through the frame's commands with a runner acting as the user.
// Each test starts from the same source file, window and database, which SetUp prepares. Message
// boxes are scripted, so an answer has to be queued before the call that asks, and the texts shown
// are read back afterwards. Results are checked on disk, in the windows found by path, and in the
// folder, where no half-written file may remain.
class SubDatabaseTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The base class goes first, since the frame and the folder used here come from it. The
    // language is fixed because the tests compare whole message texts, and scripting is on before
    // any dialog can ask something.
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        frame->SetProjectLocation(folder, QStringLiteral("p.zr"));
        source = MakeDatabase(QStringLiteral("survey.zdb"));
        window = Open(source);
        // An ASSERT here stops the set-up before the null window is dereferenced for its database.
        ASSERT_NE(window, nullptr);
        db = window->GetDataBase();
    }
    // Tools, runner and script records are set through free and static functions, so they would
    // outlive the fixture and act in the next test. They are reset before the base class takes the
    // frame down.
    void TearDown() override
    {
        zr::SetDatabaseTool(zr::kCmdCreateSubDatabase, {});
        zr::SetDatabaseTool(zr::kCmdMaskColumnSubDatabase, {});
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
    }
    QStringList Leftovers() const
    {
        QStringList out;
        // QDir leaves hidden files out unless asked, so QDir::Hidden is needed to find a temporary
        // file whose name starts with a dot.
        for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (f.contains(QStringLiteral(".writing")))
                out << f;
        return out;
    }
    // Sets just the name and the mask column, which OnOK requires; lines and columns stay at the
    // dialog's own choice. The default index 2 is the "Mag" column, which holds a null, so the
    // mask has something to remove.
    static void Fill(CDlgSubDatabaseBase& dlg, const QString& name, int mask = 2)
    {
        dlg.NameEdit()->setText(name);
        dlg.MaskCombo()->setCurrentIndex(mask);
    }

    QString source;
    CChildFrame* window = nullptr;
    // Borrowed from the window: it must not be deleted here, nor used once that window is closed.
    ZrDataBase* db = nullptr;
};

TEST_F(SubDatabaseTest, TheNameIsCompletedAndCheckedBeforeAnythingIsWritten)
{
    MakeDatabase(QStringLiteral("taken.zdb"));
    // Each row is one typed name. "a.b" becomes "a.b.zdb" because only a .zdb ending counts as
    // complete, in either case of letters, so "PART.ZDB" stays as typed. "survey" completes to the
    // source's own file and is refused without a question, while "SURVEY.zdb" is another file
    // where names are case-sensitive. "taken" comes twice: No gives no target, Yes gives one.
    const struct {
        const char* typed;
        const char* target;     // null: refused
        const char* message;    // the message shown, or null
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
    } cases[] = {
        {"part", "part.zdb", nullptr},
        {"PART.ZDB", "PART.ZDB", nullptr},
        {"a.b", "a.b.zdb", nullptr},
        {"say\"hi\"", nullptr, "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"a/b", nullptr, "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"a*b", nullptr, "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"survey", nullptr, "The file is occupied, please change the path or file name!"},
        {"SURVEY.zdb", "SURVEY.zdb", nullptr},
        {"taken", nullptr, "taken.zdbalready exists, whether to replace?", QMessageBox::No},
        {"taken", "taken.zdb", "taken.zdbalready exists, whether to replace?", QMessageBox::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgCreateSubDatebaseMask dlg(db);
        dlg.SetMainFrame(frame.get());
        EXPECT_EQ(dlg.Folder(), folder);
        dlg.NameEdit()->setText(QString::fromUtf8(c.typed));
        // Cleared for every row, so that the count of shown messages below belongs to this name
        // alone.
        zr::ZrUiScript::ClearRecords();
        if (c.answer != QMessageBox::NoButton)
            zr::ZrUiScript::PushMessageAnswer(c.answer);
        // A null result means refused. The returned object lives until the end of the pass and is
        // never committed, so taken.zdb is still there for the second "taken" row.
        auto file = dlg.PrepareTarget();
        EXPECT_EQ(file != nullptr, c.target != nullptr);
        // The target is given in canonical form, with links resolved. canonicalFilePath drops the
        // trailing slash that folder carries, hence the slash added here.
        if (file)
            EXPECT_EQ(file->Target(), QFileInfo(folder).canonicalFilePath() + QLatin1Char('/') + QLatin1String(c.target));
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        if (c.message) {
            // Asserted rather than expected, since the next line indexes the list.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0], QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
    // The database's own file under another spelling is its own file too.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));
    CDlgCreateSubDatebaseMask dlg(db);
    // The folder "sub/.." is the source's folder again, but its text differs. A plain comparison
    // of paths would miss this and let the tool write over the database it reads.
    dlg.SetFolder(folder + QStringLiteral("sub/.."));
    dlg.NameEdit()->setText(QStringLiteral("survey"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(dlg.PrepareTarget(), nullptr);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("The file is occupied, please change the path or file name!"));
}

TEST_F(SubDatabaseTest, TheCombosChooseTheLinesAndColumns)
{
    db->SelectLine(0, false);
    db->SelectLine(1, true);
    db->SelectLine(2, false);
    CDlgSubsetDatabase dlg(db);
    EXPECT_FALSE(dlg.LineSelectButton()->isEnabled());
    EXPECT_EQ(dlg.MaskCombo()->count(), db->GetChannelCount());
    EXPECT_EQ(dlg.MaskCombo()->currentIndex(), -1);
    // Index 0 takes all lines whatever their selection. The parentheses keep the commas of the
    // braced list from splitting the macro's arguments.
    EXPECT_EQ(dlg.ChosenLines(), (std::vector<int>{0, 1, 2}));
    dlg.LineCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg.ChosenLines(), (std::vector<int>{1}));
    dlg.LineCombo()->setCurrentIndex(2);
    EXPECT_TRUE(dlg.LineSelectButton()->isEnabled());
    // Index 2 takes the list picked by hand. With three lines, 7 is no valid index and is dropped;
    // the others keep their order, so {2, 7, 0} gives {2, 0} and not {0, 2}.
    dlg.LineList() = {2, 7, 0};
    EXPECT_EQ(dlg.ChosenLines(), (std::vector<int>{2, 0}));
    dlg.ChannelCombo()->setCurrentIndex(2);
    EXPECT_TRUE(dlg.ChannelSelectButton()->isEnabled());
    EXPECT_TRUE(dlg.ChosenChannels().empty());

    // The messages of empty choices; the mask column is required.
    Fill(dlg, QStringLiteral("part"));
    // Both the line list and the column list are empty at this point, and the message names the
    // lines: they are checked first.
    dlg.LineList().clear();
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("Lines list selection is empty!"));
    // Back to all lines, so that the line check passes and the column check is reached.
    dlg.LineCombo()->setCurrentIndex(0);
    // With no channel shown, the choice of the shown columns at index 1 comes out empty.
    db->SetShowChannelAll(0);
    dlg.ChannelCombo()->setCurrentIndex(1);
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("Data column list selection is empty!"));
    dlg.MaskCombo()->setCurrentIndex(-1);
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    // None of the refusals above got as far as creating the target.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("part.zdb")));
}

TEST_F(SubDatabaseTest, ACancelledRunLeavesNoFileAndTheOldFileAndItsWindowAsTheyWere)
{
    const QString target = MakeDatabase(QStringLiteral("old.zdb"));
    CChildFrame* old = Open(target);
    ASSERT_NE(old, nullptr);
    // This edit lives only in memory. If the window were closed and the file opened again, the
    // name would be lost, so it shows that the window was left alone.
    old->GetDataBase()->SetProjName(QStringLiteral("unsaved old"));
    frame->ActivateChildFrame(window);
    db->SetProjName(QStringLiteral("unsaved active"));
    // Read after the edit and before the runs, so the comparison also shows that no run saved the
    // edit into the file.
    const QByteArray before = projecttest::ReadAll(target);

    for (int tool = 0; tool < 2; ++tool) {
        SCOPED_TRACE(tool);
        std::unique_ptr<CDlgSubDatabaseBase> dlg;
        if (tool == 0)
            dlg = std::make_unique<CDlgSubsetDatabase>(db);
        else
            dlg = std::make_unique<CDlgCreateSubDatebaseMask>(db);
        dlg->SetMainFrame(frame.get());
        dlg->SetBusyKey(window->GetDocument());
        Fill(*dlg, QStringLiteral("old"));
        // The poll gets the progress dialog while the work runs and cancels it at once, as a user
        // pressing Cancel would.
        dlg->SetProgressPoll([](CDlgProgressVastel& p) { p.OnCancel(); });
        // The user has agreed to the replacement, and still the cancel has to win: a Yes alone
        // must not close the window or touch the file.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        // OnOK is called on the concrete type; each cast matches the type built for the same value
        // of tool above.
        const bool closed = tool == 0 ? static_cast<CDlgSubsetDatabase&>(*dlg).OnOK()
                                      : static_cast<CDlgCreateSubDatebaseMask&>(*dlg).OnOK();
        // "Create Sub-database" stays for another try; the mask tool ends.
        EXPECT_EQ(closed, tool == 1);
        EXPECT_TRUE(dlg->OpenAfter().isEmpty());
        // The same pointer, so the window was not closed and opened again.
        EXPECT_EQ(WindowOf(target), old);
        EXPECT_EQ(old->GetDataBase()->GetProjName(), QStringLiteral("unsaved old"));
        EXPECT_EQ(projecttest::ReadAll(target), before);
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
        // The active database was only read: nothing resumed.
        EXPECT_EQ(db->GetProjName(), QStringLiteral("unsaved active"));
        EXPECT_FALSE(db->HasCheckpoint());
    }
    // A new name is not left behind either.
    CDlgSubsetDatabase dlg(db);
    // No file has this name, so no question comes up and no answer is queued.
    Fill(dlg, QStringLiteral("brand new"));
    dlg.SetProgressPoll([](CDlgProgressVastel& p) { p.OnCancel(); });
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("brand new.zdb")));
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(SubDatabaseTest, TheCommandsWriteTheFileReplaceItsWindowAndOpenIt)
{
    // The real tools are registered here because this test goes through OnCommand instead of
    // building the dialogs itself. TearDown takes them out again.
    zr::InstallDatabaseCommands(*frame);
    zr::InstallDatabaseUtilityTools();
    EXPECT_TRUE(Enabled(zr::kCmdCreateSubDatabase));
    EXPECT_TRUE(Enabled(zr::kCmdMaskColumnSubDatabase));
    // The target is open in a window with an unsaved edit: replaced after Yes.
    const QString target = MakeDatabase(QStringLiteral("part.zdb"));
    CChildFrame* old = Open(target);
    ASSERT_NE(old, nullptr);
    old->GetDataBase()->SetProjName(QStringLiteral("unsaved old"));
    frame->ActivateChildFrame(window);
    db->SelectLine(0, false);
    db->SelectLine(1, true);
    db->SelectLine(2, true);

    // Takes the place of the user in a modal dialog. A dialog of another type is rejected at once,
    // so an unexpected one fails the checks below. Both returns are converted to int because a
    // lambda's return type is deduced and has to be the same in each.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = qobject_cast<CDlgSubsetDatabase*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->NameEdit()->setText(QStringLiteral("part"));
        dlg->LineCombo()->setCurrentIndex(1);
        dlg->NullCombo()->setCurrentIndex(2);
        dlg->MaskCombo()->setCurrentIndex(2); // "Mag": null at point 3
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // Queued before the command, since the question about part.zdb is asked while OnCommand runs.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(frame->OnCommand(zr::kCmdCreateSubDatabase));
    CChildFrame* opened = WindowOf(target);
    ASSERT_NE(opened, nullptr);
    // From here on old is only compared, never dereferenced: its window has been closed by the
    // replacement.
    EXPECT_NE(opened, old);
    ZrDataBase* sub = opened->GetDataBase();
    ASSERT_EQ(sub->GetLineCount(), 2);
    EXPECT_EQ(sub->GetLine(0)->GetPointCount(), 19);
    EXPECT_EQ(sub->GetChannelCount(), db->GetChannelCount());
    EXPECT_NE(sub->GetProjName(), QStringLiteral("unsaved old"));
    EXPECT_TRUE(Leftovers().isEmpty());
    // The inputs are remembered for the next run.
    CDlgSubsetDatabase again(db);
    // The runner typed "part", but the completed name is what is remembered.
    EXPECT_EQ(again.NameEdit()->text(), QStringLiteral("part.zdb"));
    EXPECT_EQ(again.LineCombo()->currentIndex(), 1);
    EXPECT_EQ(again.NullCombo()->currentIndex(), 2);
    EXPECT_EQ(again.MaskCombo()->currentIndex(), 2);

    // The mask tool: every line, the mask column's nulls removed.
    frame->ActivateChildFrame(window);
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = qobject_cast<CDlgCreateSubDatebaseMask*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->NameEdit()->setText(QStringLiteral("masked"));
        dlg->MaskCombo()->setCurrentIndex(2);
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(frame->OnCommand(zr::kCmdMaskColumnSubDatabase));
    CChildFrame* masked = WindowOf(folder + QStringLiteral("masked.zdb"));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->GetDataBase()->GetLineCount(), 3);
    EXPECT_EQ(masked->GetDataBase()->GetLine(2)->GetPointCount(), 19);
}

TEST_F(SubDatabaseTest, AWriteThatFailsIsReportedAndOpensNothing)
{
    // The target folder is gone (removed after it was chosen).
    const QString gone = folder + QStringLiteral("gone/");
    CDlgCreateSubDatebaseMask dlg(db);
    dlg.SetFolder(gone);
    // Name and mask column are valid, so the only thing left to fail is the writing.
    Fill(dlg, QStringLiteral("part"));
    zr::ZrUiScript::ClearRecords();
    // A failure keeps the dialog open, unlike a cancel, after which this same tool returns true.
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions().value(0), QStringLiteral("Subset Database"));
    EXPECT_TRUE(dlg.OpenAfter().isEmpty());
    // The missing folder is not created on the way.
    EXPECT_FALSE(QFileInfo::exists(gone));
    // 0 is QDialog::Rejected: the dialog was not accepted behind the caller's back.
    EXPECT_EQ(dlg.result(), 0);
}

TEST_F(SubDatabaseTest, ADatabaseWithoutCurrentLineGivesEmptyCombos)
{
    // Declared before the dialog, which holds its address, and so destroyed after it.
    ZrDataBase empty;
    CDlgSubsetDatabase dlg(&empty);
    EXPECT_EQ(dlg.LineCombo()->count(), 0);
    EXPECT_EQ(dlg.MaskCombo()->count(), 0);
    // A name is given, so the one message below is not about a missing name.
    dlg.NameEdit()->setText(QStringLiteral("x"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(SubDatabaseTest, TheSelectedLinesOfTheSampleSurveyOpenAsANewDatabase)
{
    const QString path = folder + QStringLiteral("sample.zdb");
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurvey(path, error)) << error.toStdString();
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    ZrDataBase* sample = w->GetDataBase();
    ASSERT_GE(sample->GetLineCount(), 3);
    // Every line is set, not only the two wanted, so the result does not depend on how the survey
    // was selected when opened.
    for (int i = 0; i < sample->GetLineCount(); ++i)
        sample->SelectLine(i, i == 0 || i == 2);
    zr::InstallDatabaseCommands(*frame);
    zr::InstallDatabaseUtilityTools();
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dlg = qobject_cast<CDlgSubsetDatabase*>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->NameEdit()->setText(QStringLiteral("selected"));
        dlg->LineCombo()->setCurrentIndex(1);
        dlg->MaskCombo()->setCurrentIndex(0);
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    // The survey was opened last and is the database the command works on, so no window is
    // activated first.
    ASSERT_TRUE(frame->OnCommand(zr::kCmdCreateSubDatabase));
    CChildFrame* opened = WindowOf(folder + QStringLiteral("selected.zdb"));
    ASSERT_NE(opened, nullptr);
    ZrDataBase* sub = opened->GetDataBase();
    ASSERT_EQ(sub->GetLineCount(), 2);
    EXPECT_EQ(sub->GetLine(0)->GetLineFullName(), sample->GetLine(0)->GetLineFullName());
    EXPECT_EQ(sub->GetLine(1)->GetLineFullName(), sample->GetLine(2)->GetLineFullName());
    // The mask column chosen here removes no point of this line, so the counts are equal.
    EXPECT_EQ(sub->GetLine(1)->GetPointCount(), sample->GetLine(2)->GetPointCount());
    EXPECT_EQ(sub->GetChannelCount(), sample->GetChannelCount());
}

} // namespace subdb_test
