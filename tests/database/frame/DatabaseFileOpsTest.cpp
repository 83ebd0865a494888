// What the database window and the main frame do to database files: new,
// clone, rename, delete to the trash, and closing with or without saving.
#include "DatabaseWindowTestSupport.h"

#include "app/commands/ZrCommandDispatcher.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/tools/utilities/CDlgDataBaseNew.h"

#include <QLineEdit>

#include <QAction>
#include <map>

namespace dbfileops_test {

using dbwindowtest::DatabaseWindowTest;
using zr::ZrUiScript;

// Changes the first value of the database behind `w` (a cell edit).
void Edit(CChildFrame* w, double value)
{
    // Changes the open database in memory only; the file keeps its old value until a save. That
    // difference is what the save questions below are tested with.
    w->GetDataBase()->GetLine(0)->GetChannel(2)->SetValue(0, value);
}

// Reads the file into a database of its own, so it shows what is on disk and not the edits held by
// an open window. The file must have at least one line with three columns, since the cell is read
// without a check.
double FirstValue(const QString& path)
{
    ZrDataBase db;
    EXPECT_TRUE(db.ReadFile(path));
    return db.GetLine(0)->GetChannel(2)->GetValue(0);
}

TEST_F(DatabaseWindowTest, NewDatabaseCreatesAnEmptyDatabaseAtTheChosenPath)
{
    const QString path = folder + QStringLiteral("fresh.zdb");
    // Replaces the name dialog. Name and path come back with surrounding blanks, which NewDatabase
    // must trim before it creates the file and titles the window.
    windows->SetNewDatabaseDialog([&](QString& name, QString& p) {
        name = QStringLiteral(" fresh.zdb ");
        p = path + QStringLiteral("  ");
        return true;
    });
    ASSERT_EQ(windows->NewDatabase(), 1);
    CChildFrame* w = WindowOf(path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Active(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("fresh.zdb"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(w->GetDataBase()->IsEmptyDb());
    EXPECT_NE(frame->WorkspaceBar()->Tree()->ItemOf(w), nullptr);
    // Cancelled: nothing.
    windows->SetNewDatabaseDialog([](QString&, QString&) { return false; });
    // The return value is 1 for a created database and 0 for a cancel, which must leave the first
    // window as the only one.
    EXPECT_EQ(windows->NewDatabase(), 0);
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(DatabaseWindowTest, NewDatabaseOverAnOpenFileAsksOnceAndTrashesTheOldFile)
{
    const QString path = MakeDatabase(QStringLiteral("old.zdb"));
    CChildFrame* old = Open(path);
    ASSERT_NE(old, nullptr);
    windows->SetNewDatabaseDialog([&](QString& name, QString& p) {
        name = QStringLiteral("old.zdb");
        p = path;
        return true;
    });
    // No: nothing changes.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // After the No, the window must be the same object with its three lines, not one that was
    // closed and opened again.
    EXPECT_EQ(windows->NewDatabase(), 0);
    EXPECT_EQ(WindowOf(path), old);
    EXPECT_EQ(old->GetDataBase()->GetLineCount(), 3);
    // Yes: the window closes unsaved, the file goes to the trash and a new
    // empty database takes its place, without a second question.
    ZrUiScript::ClearRecords();
    // One answer is queued for one expected question. Closing the old window must not ask about
    // saving, and replacing the file must not ask a second time.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_EQ(windows->NewDatabase(), 1);
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(),
              QStringLiteral("old.zdbThe file already exists. Do you want to overwrite it?"));
    EXPECT_EQ(ZrUiScript::ShownCaptions().front(), QStringLiteral("New Database"));
    // The overwritten file is moved, not erased, so the user can still get it back.
    EXPECT_FALSE(TrashedFile(QStringLiteral("old.zdb")).isEmpty());
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_TRUE(WindowOf(path)->GetDataBase()->IsEmptyDb());
}

TEST_F(DatabaseWindowTest, NewDatabaseOverAFileWithoutWindowAsksAndReplacesIt)
{
    const QString path = MakeDatabase(QStringLiteral("x.zdb"));
    windows->SetNewDatabaseDialog([&](QString& name, QString& p) {
        name = QStringLiteral("x.zdb");
        p = path;
        return true;
    });
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_EQ(windows->NewDatabase(), 0);
    // The caption differs from "New Database" in the test above: without an open window, the
    // question about the existing file comes under another title.
    EXPECT_EQ(ZrUiScript::ShownCaptions().value(0), QStringLiteral("Database"));
    // SampleValue is given the same line, column and point that FirstValue reads, so this proves
    // the file still has its original content.
    EXPECT_EQ(FirstValue(path), zrdbtest::SampleValue(0, 2, 0));
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_EQ(windows->NewDatabase(), 1);
    EXPECT_TRUE(WindowOf(path)->GetDataBase()->IsEmptyDb());
}

TEST_F(DatabaseWindowTest, CloneTakesTheFirstFreeNumberAndOpensTheCopy)
{
    const QString path = MakeDatabase(QStringLiteral("data.zdb"));
    // Takes number 1, so the first clone must become data_2.
    MakeDatabase(QStringLiteral("data_1.zdb"));
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    QString copy;
    ASSERT_TRUE(w->CloneDatabase(copy));
    EXPECT_EQ(copy, folder + QStringLiteral("data_2.zdb"));
    // Nothing was edited yet, so cloning must not ask about saving.
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());

    // Through the command: unsaved edits, "No" copies the saved state.
    Edit(w, -7.0);
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    windows->OnCloneDatabase();
    // The number is 3 because the direct clone above has already created data_2.
    CChildFrame* clone = WindowOf(folder + QStringLiteral("data_3.zdb"));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Active(), clone);
    EXPECT_EQ(clone->GetDataBase()->GetLine(0)->GetChannel(2)->GetValue(0), zrdbtest::SampleValue(0, 2, 0));
    // "Yes" copies the edits; the original stays modified and unsaved.
    frame->ActivateChildFrame(w);
    // The answer decides what goes into the copy and does not save the original. The command works
    // on the active window, which is why the original had to be activated again after the first
    // clone took its place.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    windows->OnCloneDatabase();
    ASSERT_NE(WindowOf(folder + QStringLiteral("data_4.zdb")), nullptr);
    EXPECT_EQ(FirstValue(folder + QStringLiteral("data_4.zdb")), -7.0);
    EXPECT_TRUE(w->IsDatabaseModified());
    // The original file still has its sample value although the edit went into data_4.
    EXPECT_EQ(FirstValue(path), zrdbtest::SampleValue(0, 2, 0));
}

TEST_F(DatabaseWindowTest, CloneUsesTheNameUpToItsFirstDot)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("my.line.zdb")));
    ASSERT_NE(w, nullptr);
    QString copy;
    ASSERT_TRUE(w->CloneDatabase(copy));
    // Everything between the first dot and the extension is dropped: "my.line.zdb" gives "my",
    // then "_1", then ".zdb".
    EXPECT_EQ(copy, folder + QStringLiteral("my_1.zdb"));
}

TEST_F(DatabaseWindowTest, RenameRefusesNamesThatAreNotFileNames)
{
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    // Separators, a drive colon, wildcards, quotes and redirection signs are refused, and so are
    // two names without such a character: the parent folder ".." and the empty name.
    for (const char* bad : {"x/y.zdb", "x\\y.zdb", "c:d.zdb", "a*.zdb", "a?.zdb", "say\"hi\".zdb", "a<b.zdb",
                            "a>b.zdb", "a|b.zdb", "..", ""}) {
        SCOPED_TRACE(bad);
        // Each name has to produce its own single message, so the record is emptied every round.
        ZrUiScript::ClearRecords();
        EXPECT_FALSE(w->RenameDatabase(QString::fromUtf8(bad)));
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(),
                  QStringLiteral("File name cannot contains any of the following characters:\\ / : * ? < > |"));
        EXPECT_EQ(w->GetFilePath(), path);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

TEST_F(DatabaseWindowTest, RenameToAnExistingNameOffersTheFirstFreeNumber)
{
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    MakeDatabase(QStringLiteral("b.zdb"));
    // With b.zdb and b(2).zdb taken, b(3).zdb is offered although b(1).zdb is free: the numbering
    // starts at 2.
    MakeDatabase(QStringLiteral("b(2).zdb"));
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    // The settings file next to the database must exist before the rename, or the later check that
    // it moved along would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".xml")));
    // Declined: nothing moves.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(w->RenameDatabase(QStringLiteral("b.zdb")));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(), QStringLiteral("Do you want to rename a.zdb to b(3).zdb?"));
    EXPECT_EQ(w->GetFilePath(), path);
    // Accepted: the file and its settings move, the window follows.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The name actually used may differ from the one asked for, so the caller gets it back here.
    QString finalName;
    ASSERT_TRUE(w->RenameDatabase(QStringLiteral("b.zdb"), &finalName));
    const QString moved = folder + QStringLiteral("b(3).zdb");
    EXPECT_EQ(finalName, QStringLiteral("b(3).zdb"));
    EXPECT_EQ(w->GetFilePath(), moved);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("b(3).zdb"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(moved));
    EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral(".xml")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".xml")));
    // The file that already had the wanted name must be untouched.
    EXPECT_EQ(FirstValue(folder + QStringLiteral("b.zdb")), zrdbtest::SampleValue(0, 2, 0));
}

TEST_F(DatabaseWindowTest, RenameFromTheTreeLabelMovesTheFile)
{
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    CChildFrame* w = Open(path);
    ASSERT_NE(w, nullptr);
    zr::CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    QTreeWidgetItem* item = tree->ItemOf(w);
    // The label was typed without an extension; the rename adds ".zdb" to both the file and the
    // text shown in the tree.
    ASSERT_TRUE(tree->CommitRename(item, QStringLiteral("renamed")));
    EXPECT_EQ(item->text(0), QStringLiteral("renamed.zdb"));
    EXPECT_EQ(w->GetFilePath(), folder + QStringLiteral("renamed.zdb"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("renamed.zdb")));
}

TEST_F(DatabaseWindowTest, DeleteAsksThenClosesAndSendsTheFileToTheTrash)
{
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    const QString b = MakeDatabase(QStringLiteral("b.zdb"));
    CChildFrame* wa = Open(a);
    CChildFrame* wb = Open(b);
    ASSERT_TRUE(wa && wb);
    Select(wa);
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    windows->DeleteSelectedDatabase();
    // Declining must leave both windows open and the file in place.
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(ZrUiScript::ShownCaptions().value(0), QStringLiteral("Delete Database"));

    // Unsaved edits do not stop it and are not asked about.
    Edit(wa, 3.0);
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    windows->DeleteSelectedDatabase();
    // Just the delete question is shown. A question about saving would be pointless for a file
    // that is about to go.
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(WindowOf(a), nullptr);
    EXPECT_FALSE(QFileInfo::exists(a));
    // The backup beside the database must go too, or it would be left over without its database.
    EXPECT_FALSE(QFileInfo::exists(zr::BackupPath(a)));
    EXPECT_FALSE(TrashedFile(QStringLiteral("a.zdb")).isEmpty());
    // The remaining window becomes active, and the tree lists one database.
    EXPECT_EQ(Active(), wb);
    EXPECT_EQ(frame->WorkspaceBar()->Tree()->FramesIn(QStringLiteral("Database")).size(), 1u);
}

TEST_F(DatabaseWindowTest, DeleteAllTrashesEveryDatabaseHiddenOnesToo)
{
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    const QString b = MakeDatabase(QStringLiteral("b.zdb"));
    Open(a);
    CChildFrame* wb = Open(b);
    // Hidden windows still belong to the open databases, so deleting all of them must include this
    // one.
    windows->HideDatabase(wb);
    // A single answer covers both databases.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    windows->OnDeleteAllDatabases();
    EXPECT_EQ(ZrUiScript::ShownCaptions().value(0), QStringLiteral("Delete All Databases"));
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_FALSE(TrashedFile(QStringLiteral("b.zdb")).isEmpty());
}

TEST_F(DatabaseWindowTest, CommandsOnABusyDatabaseAreRefused)
{
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    CChildFrame* w = Open(a);
    ASSERT_NE(w, nullptr);
    Select(w);
    // Marks the document as busy until the end of the test, so all four commands below run into
    // it.
    ZrBusyGuard busy(w->GetDocument());
    windows->DeleteSelectedDatabase();
    QString copy;
    EXPECT_FALSE(w->CloneDatabase(copy));
    EXPECT_FALSE(w->RenameDatabase(QStringLiteral("z.zdb")));
    EXPECT_FALSE(w->PromptSaveAndClose());
    EXPECT_EQ(WindowOf(a), w);
    EXPECT_TRUE(QFileInfo::exists(a));
    // Delete, clone, rename and close each show the busy message once and nothing else. No answers
    // are queued, because none of them may get as far as its own question.
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 4);
    EXPECT_EQ(Count(ZrUiScript::ShownMessages(), ZrBusyGuard::BusyMessage()), 4);
}

TEST_F(DatabaseWindowTest, CloseAsksToSaveAModifiedDatabase)
{
    const struct {
        QMessageBox::StandardButton answer;
        bool closed;
        // The value expected in the file afterwards: the sample value unless the answer was Yes.
        double onDisk;
    } cases[] = {
        {QMessageBox::Cancel, false, zrdbtest::SampleValue(0, 2, 0)},
        {QMessageBox::No, true, zrdbtest::SampleValue(0, 2, 0)},
        {QMessageBox::Yes, true, 42.0},
    };
    // Numbers the files c0 to c2. After the Cancel case its window stays open, so the next case
    // needs a file of its own.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString path = MakeDatabase(QStringLiteral("c%1.zdb").arg(n++));
        CChildFrame* w = Open(path);
        ASSERT_NE(w, nullptr);
        Edit(w, 42.0);
        ZrUiScript::ClearRecords();
        ZrUiScript::PushMessageAnswer(c.answer);
        EXPECT_EQ(w->PromptSaveAndClose(), c.closed);
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(), QStringLiteral("Whether to save the database %1?")
                                                           .arg(QFileInfo(path).fileName()));
        // The window must be gone exactly when the close was reported as done.
        EXPECT_EQ(WindowOf(path) != nullptr, !c.closed);
        if (!c.closed) {
            // After Cancel the edit is still there and still counts as unsaved, so the next close
            // would ask again.
            EXPECT_TRUE(w->IsDatabaseModified());
            EXPECT_EQ(w->GetDataBase()->GetLine(0)->GetChannel(2)->GetValue(0), 42.0);
        }
        EXPECT_EQ(FirstValue(path), c.onDisk);
    }
}

TEST_F(DatabaseWindowTest, CloseAllStopsAtTheFirstCancelAndClosesHiddenWindows)
{
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    const QString b = MakeDatabase(QStringLiteral("b.zdb"));
    const QString c = MakeDatabase(QStringLiteral("c.zdb"));
    const QString d = MakeDatabase(QStringLiteral("d.zdb"));
    CChildFrame* wd = Open(d);
    CChildFrame* wc = Open(c);
    CChildFrame* wb = Open(b);
    CChildFrame* wa = Open(a);
    ASSERT_TRUE(wa && wb && wc && wd);
    // d is hidden and unchanged; a, b, c are changed. From the active one:
    // a (No), b (Cancel): b and c stay.
    windows->HideDatabase(wd);
    // Closing begins with the active window, which is why the first answer applies to a.
    frame->ActivateChildFrame(wa);
    for (CChildFrame* w : {wa, wb, wc})
        Edit(w, 1.5);
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    // False tells the caller that databases are still open. a was already closed by its No, and
    // that is not undone by the later Cancel.
    EXPECT_FALSE(CChildFrame::CloseAllDatabases(*frame));
    EXPECT_EQ(WindowOf(a), nullptr);
    EXPECT_EQ(WindowOf(b), wb);
    EXPECT_EQ(WindowOf(c), wc);
    // Two questions, for a and b. c was changed as well but was not asked about, because the
    // Cancel ended the loop.
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 2);
    // Again, all No: the hidden unchanged one closes without a question.
    ZrUiScript::ClearRecords();
    // Two answers for the two changed databases, b and c. A question about the unchanged d would
    // raise the count below to 3.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_TRUE(CChildFrame::CloseAllDatabases(*frame));
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 2);
}

TEST_F(DatabaseWindowTest, HidingTheOnlyShownWindowLeavesNoneShown)
{
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    const QString b = MakeDatabase(QStringLiteral("b.zdb"));
    CChildFrame* wa = Open(a);
    CChildFrame* wb = Open(b);
    Select(wb);
    // The result is 1 while another window is left to become active, here wa.
    EXPECT_EQ(windows->HideSelectedDatabase(), 1);
    EXPECT_EQ(Active(), wa);
    EXPECT_EQ(wb->TreeImage(), zr::kTreeImageHidden);
    Select(wa);
    // The result 0 does not mean that the command did nothing: wa is hidden, and no shown window
    // remains.
    EXPECT_EQ(windows->HideSelectedDatabase(), 0);
    EXPECT_FALSE(frame->IsFrameVisible(wa));
    EXPECT_FALSE(frame->IsFrameVisible(wb));
    windows->ShowAllDatabases();
    EXPECT_TRUE(frame->IsFrameVisible(wa));
    EXPECT_TRUE(frame->IsFrameVisible(wb));
    // Showing a window must also change its tree image back from the hidden one.
    EXPECT_EQ(wa->TreeImage(), 1);
    windows->HideAllDatabases();
    EXPECT_FALSE(frame->IsFrameVisible(wa));
    EXPECT_EQ(wb->TreeImage(), zr::kTreeImageHidden);
}

} // namespace dbfileops_test

namespace dbfileops_test {

TEST_F(DatabaseWindowTest, TreeMenusAndWindowCommandsReachTheDatabaseWindows)
{
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    const QString b = MakeDatabase(QStringLiteral("b.zdb"));
    CChildFrame* wa = Open(a);
    CChildFrame* wb = Open(b);
    ASSERT_TRUE(wa && wb);
    zr::CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    // Activating a window selects its item.
    frame->ActivateChildFrame(wa);
    EXPECT_EQ(tree->SelectedFrame(), wa);
    QTreeWidgetItem* item = tree->ItemOf(wa);
    // Command numbers mapped to their enabled state. Looking up a number that the menu lacks gives
    // false, so a missing entry fails the check below just like a disabled one.
    std::map<int, bool> enabled;
    for (const zr::ZrWorkspaceMenuEntry& e : tree->MenuFor(item))
        enabled[e.id] = e.enabled;
    for (int id : {10306, 10307, 10309, 10310})
        EXPECT_TRUE(enabled[id]) << id;
    for (const zr::ZrWorkspaceMenuEntry& e : tree->MenuFor(tree->Root(QStringLiteral("Database"))))
        EXPECT_TRUE(e.enabled) << e.id;
    // "Hide" from the tree.
    tree->RunMenuCommand(item, 10307);
    EXPECT_FALSE(frame->IsFrameVisible(wa));
    // Hiding the active window hands over to the one still shown, which the next command then
    // closes.
    EXPECT_EQ(Active(), wb);
    // "Close Database" on the active window's own command, after the menu.
    ASSERT_TRUE(frame->Dispatcher()->Action(32889));
    frame->Dispatcher()->Action(32889)->trigger();
    // The close is carried out after the command has returned, so pending events have to run
    // before the window is looked up.
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowOf(b), nullptr);
    // "Close All Databases" from the tree takes the hidden one too.
    tree->RunMenuCommand(tree->Root(QStringLiteral("Database")), 10304);
    // a was hidden above and is closed along with the rest.
    EXPECT_EQ(WindowCount(), 0);
}

} // namespace dbfileops_test

namespace dbfileops_test {

TEST_F(DatabaseWindowTest, NewDatabaseWhereNoFileCanBeMadeLeavesNoWindow)
{
    // The parent folders do not exist, so creating the file has to fail.
    const QString path = folder + QStringLiteral("no/such/folder/x.zdb");
    windows->SetNewDatabaseDialog([&](QString& name, QString& p) {
        name = QStringLiteral("x.zdb");
        p = path;
        return true;
    });
    EXPECT_EQ(windows->NewDatabase(), 0);
    // A failed creation must not leave behind a window without a file.
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(Count(ZrUiScript::ShownMessages(), QStringLiteral("could not be created")), 1)
        << ZrUiScript::ShownMessages().join('|').toStdString();
}

TEST_F(DatabaseWindowTest, OrganizeCompactsADatabaseAndExplainsARefusal)
{
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    const QString text = folder + QStringLiteral("t.zdb");
    // Has the database extension but no database content, so the refusal has to come from reading
    // the file and not from its name.
    ASSERT_TRUE(projecttest::WriteAll(text, "not a database"));
    ZrUiScript::PushFileAnswer(path);
    windows->OnOrganizeDatabase();
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    // Compacting must keep the values, and the file must still open as a database.
    EXPECT_EQ(FirstValue(path), zrdbtest::SampleValue(0, 2, 0));
    ZrUiScript::PushFileAnswer(text);
    windows->OnOrganizeDatabase();
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    // A refused file stays as it was, byte for byte.
    EXPECT_EQ(projecttest::ReadAll(text), QByteArray("not a database"));
    // Cancelled: nothing.
    ZrUiScript::PushFileAnswer(QStringList());
    windows->OnOrganizeDatabase();
    // The record was not cleared, so this is still the message about the text file; the cancel
    // added none.
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(DatabaseWindowTest, AnUnusableLeftoverIsMovedAsideAndTheUserIsTold)
{
    const QString path = MakeDatabase(QStringLiteral("a.zdb"));
    // Something that is no database lies where the backup belongs. It cannot be restored, but it
    // may be of value to somebody and must not be overwritten.
    ASSERT_TRUE(projecttest::WriteAll(zr::BackupPath(path), "someone's backup"));
    ASSERT_EQ(windows->OpenDatabaseFile(path, -1), 1);
    // Not offered for restoring; opened as saved, with the notice.
    EXPECT_EQ(Count(ZrUiScript::ShownMessages(), QStringLiteral("not closed properly")), 0);
    // Exactly one message: the notice that the leftover was moved, without an offer to restore it.
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1) << ZrUiScript::ShownMessages().join('|').toStdString();
    EXPECT_EQ(ZrUiScript::ShownCaptions().front(), QStringLiteral("Open Database"));
    // The leftover is renamed within the same folder. The ending of the new name varies, hence the
    // pattern, and the notice must contain the full name so that the user can find the file.
    const QStringList aside = QDir(folder).entryList({QStringLiteral("a.zd~.broken-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(aside.front()))
        << ZrUiScript::ShownMessages().front().toStdString();
    // Nothing was taken over from the leftover, so the database counts as unchanged.
    EXPECT_FALSE(WindowOf(path)->IsDatabaseModified());
}

} // namespace dbfileops_test

namespace dbfileops_test {

TEST_F(DatabaseWindowTest, NewDatabaseCommandRunsTheNameDialog)
{
    // The dialog as a user fills it: a name without extension, OK; the
    // database goes into the project's folder.
    frame->SetProjectLocation(folder, QStringLiteral("p.zr"));
    int runs = 0;
    // Takes the place of running modal dialogs, so the real dialog is filled in by code and its
    // own OnOK checks the input. A dialog of another kind is rejected rather than left waiting.
    zr::ZrModalDialog::SetRunner([&runs](QDialog& dialog) {
        ++runs;
        auto* dlg = qobject_cast<CDlgDataBaseNew*>(&dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->NameEdit()->setText(QStringLiteral("typed"));
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(frame->OnCommand(32868));
    // The runner holds a reference to the local counter runs and must be removed before that
    // variable goes out of scope.
    zr::ZrModalDialog::SetRunner(nullptr);
    EXPECT_EQ(runs, 1);
    // Only "typed" was entered; the extension and the project folder are added for the user.
    CChildFrame* w = WindowOf(folder + QStringLiteral("typed.zdb"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetDataBase()->IsEmptyDb());
}

} // namespace dbfileops_test
