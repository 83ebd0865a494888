// What the database utilities share: second databases found by the file a
// path names, new database files swapped in only when complete, tool runs
// over two databases, and the row limit.
#include <QDir>
#include <QFile>
#include <QThread>

#include <limits>

#include "app/progress/ZrBusyGuard.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/ZrRowLimit.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace utilshared_test {

// Tests the helpers that let a tool work with more than one database file. A second database is
// either borrowed from the window that has the file open or read from disk as a temporary one. A
// new file is written under a temporary name and takes its target's place only on commit, after
// the replace question has been settled. Tool runs are cancelled here both directly and from a
// worker's progress poll, to see which databases go back to their state at the start. Row counts
// are checked at the edges of the limit.
class UtilitySharedTest : public dbwindowtest::DatabaseWindowTest {
protected:
    // The base class comes first because it provides the frame and folder. Scripting is on before
    // any test can raise a question, and TearDown undoes these in reverse.
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
    }
    // Files of the folder whose names hold `part`.
    QStringList FilesLike(const QString& part) const
    {
        QStringList out;
        // Hidden files are listed too, so a temporary file with a leading dot cannot be missed.
        for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (f.contains(part))
                out << f;
        return out;
    }
    // A sub-database of `source`'s first line written at `path`.
    static bool WriteSub(ZrDataBase& source, const QString& path)
    {
        return source.SaveSubFile(path, {0}, {}, -1, 0);
    }
};

TEST_F(UtilitySharedTest, OtherSpellingsOfAnOpenFileFindItsWindowsDatabase)
{
    const QString path = MakeDatabase(QStringLiteral("survey.zdb"));
    CChildFrame* window = Open(path);
    ASSERT_NE(window, nullptr);
    // The folder must exist: the file system resolves "sub/.." only through a real directory.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(path, folder + QStringLiteral("link.zdb")));
    ASSERT_TRUE(QFile::link(folder, scratch.Path() + QStringLiteral("/dirlink")));
    // The rows reach one file by different ways: a step through "sub/..", a doubled slash with a
    // dot, a link to the file and a link to its folder. The last two can be matched only by
    // resolving links, not by tidying the text.
    const QString spellings[] = {
        path,
        folder + QStringLiteral("sub/../survey.zdb"),
        folder + QStringLiteral("/./survey.zdb"),
        folder + QStringLiteral("link.zdb"),
        scratch.Path() + QStringLiteral("/dirlink/survey.zdb"),
    };
    for (const QString& s : spellings) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_TRUE(zrtool::IsSameFile(s, path));
        // Made anew for each spelling, so no result is carried over from the one before.
        zrtool::ZrSecondDatabase second;
        ASSERT_TRUE(second.Open(frame.get(), s));
        // The window's own database and not a copy from disk, so a tool sees edits that are not
        // saved yet.
        EXPECT_EQ(second.Get(), window->GetDataBase());
        EXPECT_FALSE(second.IsTemporary());
        EXPECT_EQ(second.Window(), window);
        EXPECT_TRUE(second.IsSameAs(*window->GetDataBase()));
    }
    // A name differing in case is another file here.
    EXPECT_FALSE(zrtool::IsSameFile(folder + QStringLiteral("SURVEY.zdb"), path));
    // Two unset paths are not the same file. Otherwise a database never saved would match any
    // other without a path.
    EXPECT_FALSE(zrtool::IsSameFile(QString(), QString()));
    // Not yet there: compared by the folder and the name.
    EXPECT_TRUE(zrtool::IsSameFile(folder + QStringLiteral("sub/../new.zdb"), folder + QStringLiteral("new.zdb")));
}

TEST_F(UtilitySharedTest, AFileNoWindowShowsIsReadAsATemporaryDatabase)
{
    const QString path = MakeDatabase(QStringLiteral("ref.zdb"));
    zrtool::ZrSecondDatabase second;
    ASSERT_TRUE(second.Open(frame.get(), folder + QStringLiteral("sub/../ref.zdb")));
    // No window has the file open, so it is read for this object alone. There is then no document
    // to mark as busy, and BusyKey is null.
    EXPECT_TRUE(second.IsTemporary());
    EXPECT_EQ(second.Window(), nullptr);
    EXPECT_EQ(second.BusyKey(), nullptr);
    EXPECT_EQ(second.Get()->GetLineCount(), 3);
    // Close gives the temporary database up; a pointer taken from Get before must not be used
    // after it.
    second.Close();
    EXPECT_EQ(second.Get(), nullptr);

    zrtool::ZrSecondDatabase missing;
    // A failed Open leaves no database and a reason in Error, so callers can test either.
    EXPECT_FALSE(missing.Open(frame.get(), folder + QStringLiteral("none.zdb")));
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_FALSE(missing.Error().isEmpty());

    // A hidden window's database is still the one the user edits.
    CChildFrame* window = Open(path);
    ASSERT_NE(window, nullptr);
    // Hiding keeps the window and its database in the frame; it is only no longer visible.
    windows->HideDatabase(window);
    ASSERT_FALSE(frame->IsFrameVisible(window));
    zrtool::ZrSecondDatabase hidden;
    ASSERT_TRUE(hidden.Open(frame.get(), path));
    EXPECT_EQ(hidden.Get(), window->GetDataBase());
    // The lookup passes over hidden windows unless the third argument is true, while
    // ZrSecondDatabase finds them by itself. Reading the file from disk instead would miss the
    // edits held in the hidden window.
    EXPECT_EQ(zrtool::DatabaseWindowShowing(frame.get(), path), nullptr);
    EXPECT_EQ(zrtool::DatabaseWindowShowing(frame.get(), path, true), window);
}

TEST_F(UtilitySharedTest, ANewFileReplacesTheTargetOnlyWhenCommitted)
{
    const QString source = MakeDatabase(QStringLiteral("survey.zdb"));
    const QString target = MakeDatabase(QStringLiteral("old.zdb"));
    CChildFrame* src = Open(source);
    CChildFrame* old = Open(target);
    ASSERT_TRUE(src && old);
    // An unsaved edit in the window showing the target.
    old->GetDataBase()->SetProjName(QStringLiteral("unsaved"));
    // The old file's bytes are the measure for every path that must not replace it. The edit above
    // is not in them.
    const QByteArray oldBytes = projecttest::ReadAll(target);

    // Cancelled (or failed) work: the new file is discarded; the old file,
    // its window and the edit stay.
    {
        zrtool::ZrNewDatabaseFile file(frame.get(), folder + QStringLiteral("./old.zdb"));
        // The target is the canonical path, so "./old.zdb" is recognised as the file that the
        // window shows.
        EXPECT_EQ(file.Target(), QFileInfo(target).canonicalFilePath());
        EXPECT_TRUE(file.NeedsReplaceQuestion());
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(file.ConfirmReplace(QStringLiteral("old.zdb already exists"), QStringLiteral("Subset Database")));
        // The work writes to TempPath and never to Target, which is why the old file can survive
        // whatever happens to the work.
        ASSERT_TRUE(WriteSub(*src->GetDataBase(), file.TempPath()));
        EXPECT_TRUE(QFileInfo::exists(file.TempPath()));
        // TempPath still gives the name after Discard, but nothing is left on disk under it.
        file.Discard();
        EXPECT_FALSE(QFileInfo::exists(file.TempPath()));
    }
    EXPECT_EQ(WindowOf(target), old);
    EXPECT_EQ(old->GetDataBase()->GetProjName(), QStringLiteral("unsaved"));
    EXPECT_EQ(projecttest::ReadAll(target), oldBytes);
    EXPECT_TRUE(FilesLike(QStringLiteral(".writing")).isEmpty());

    // The same left to the destructor.
    {
        zrtool::ZrNewDatabaseFile file(frame.get(), target);
        // Neither Commit nor Discard follows. Leaving the block has to clean up, as it would on an
        // early return from a tool.
        ASSERT_TRUE(WriteSub(*src->GetDataBase(), file.TempPath()));
    }
    EXPECT_TRUE(FilesLike(QStringLiteral(".writing")).isEmpty());
    EXPECT_EQ(WindowOf(target), old);

    // No: nothing may be replaced.
    {
        zrtool::ZrNewDatabaseFile file(frame.get(), target);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        EXPECT_FALSE(file.ConfirmReplace(QStringLiteral("q"), QStringLiteral("c")));
        // The file is written in spite of the No, to show that the commit itself refuses: a caller
        // that ignores the answer still cannot replace anything.
        ASSERT_TRUE(WriteSub(*src->GetDataBase(), file.TempPath()));
        EXPECT_FALSE(file.CommitQuietly());
        // A refused commit removes the temporary file as well.
        EXPECT_FALSE(QFileInfo::exists(file.TempPath()));
    }
    EXPECT_EQ(WindowOf(target), old);

    // Committed: the window goes just now, the new file takes the name.
    {
        zrtool::ZrNewDatabaseFile file(frame.get(), target);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(file.ConfirmReplace(QStringLiteral("q"), QStringLiteral("c")));
        ASSERT_TRUE(WriteSub(*src->GetDataBase(), file.TempPath()));
        // Even with a Yes and a finished file, the old window is still open. It goes only inside
        // Commit, so everything before that can be given up without loss.
        EXPECT_EQ(WindowOf(target), old);
        ASSERT_TRUE(file.Commit(QStringLiteral("c")));
        EXPECT_FALSE(QFileInfo::exists(file.TempPath()));
    }
    // The old window is closed now, and the pointer old must not be used any more.
    EXPECT_EQ(WindowOf(target), nullptr);
    EXPECT_NE(WindowOf(source), nullptr);
    ZrDataBase replaced;
    // Read straight from disk: one line instead of three shows that the new content has the old
    // name.
    ASSERT_TRUE(replaced.ReadFile(target));
    EXPECT_EQ(replaced.GetLineCount(), 1);
    EXPECT_TRUE(FilesLike(QStringLiteral(".writing")).isEmpty());
}

TEST_F(UtilitySharedTest, ADatabaseBuiltInMemoryIsSavedUnderTheTemporaryNameAndSwappedIn)
{
    const QString target = folder + QStringLiteral("built.zdb");
    {
        zrtool::ZrNewDatabaseFile file(frame.get(), target);
        // Nothing has the target's name, so this returns true without asking, and no answer is
        // queued. The call is still made, as a tool would make it before writing.
        EXPECT_TRUE(file.ConfirmReplace(QStringLiteral("q"), QStringLiteral("c")));
        {
            // An inner block, so that the database is destroyed before its file is swapped in.
            ZrDataBase built;
            // SaveFile writes to the database's own path, so that path has to be the temporary
            // one; with the target's path the unfinished file would appear under the final name.
            built.SetDbPath(file.TempPath());
            built.SetCreateDateTime();
            built.AddChannel(QStringLiteral("Z"), 0);
            const int line = built.AddLine(4, QStringLiteral("Line"), QStringLiteral("1"));
            const double z[4] = {1, 2, 3, 4};
            // The four values match the four points given to AddLine, and the channel was added
            // first so that the line has a channel 0 to fill.
            built.GetLine(line)->GetChannel(0)->SetChannelData(z, 4);
            ASSERT_TRUE(built.SaveFile());
        }
        EXPECT_FALSE(QFileInfo::exists(target));
        ASSERT_TRUE(file.CommitQuietly()) << file.Error().toStdString();
    }
    // Looks for any name with the mark, which also covers files that saving may have put beside
    // the temporary one.
    EXPECT_TRUE(FilesLike(QStringLiteral(".writing")).isEmpty()) << FilesLike(QStringLiteral(".writing")).join(' ').toStdString();
    CChildFrame* w = Open(target);
    ASSERT_NE(w, nullptr);
    // Opening it in a window shows that the file is complete under its new name.
    EXPECT_EQ(w->GetDataBase()->GetLine(0)->GetPointCount(), 4);
}

TEST_F(UtilitySharedTest, AFailedCommitIsReportedAndLeavesTheOldFile)
{
    const QString source = MakeDatabase(QStringLiteral("survey.zdb"));
    const QString target = MakeDatabase(QStringLiteral("old.zdb"));
    CChildFrame* src = Open(source);
    CChildFrame* old = Open(target);
    const QByteArray oldBytes = projecttest::ReadAll(target);

    // The work wrote nothing (its save failed): the message, no file.
    {
        zrtool::ZrNewDatabaseFile file(frame.get(), target);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(file.ConfirmReplace(QStringLiteral("q"), QStringLiteral("c")));
        // The replace question counts as a shown message too. Without clearing it, the count of 1
        // below would not be the error's.
        zr::ZrUiScript::ClearRecords();
        // Nothing was written under TempPath. Commit has to notice this before it closes the
        // window or removes the old file, and it reports under the caption given.
        EXPECT_FALSE(file.Commit(QStringLiteral("Subset Database")));
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions().value(0), QStringLiteral("Subset Database"));
    }
    EXPECT_EQ(WindowOf(target), old);
    EXPECT_EQ(projecttest::ReadAll(target), oldBytes);

    // The window showing the target is busy: it stays with its file.
    {
        zrtool::ZrNewDatabaseFile file(frame.get(), target);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(file.ConfirmReplace(QStringLiteral("q"), QStringLiteral("c")));
        ASSERT_TRUE(WriteSub(*src->GetDataBase(), file.TempPath()));
        // Marks the old window's document as busy until the block ends. The window cannot be
        // closed then, so the swap must not start.
        ZrBusyGuard busy(old->GetDocument());
        // The quiet form shows no message; the caller finds the reason in Error.
        EXPECT_FALSE(file.CommitQuietly());
        EXPECT_FALSE(file.Error().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(file.TempPath()));
    }
    EXPECT_EQ(WindowOf(target), old);
    EXPECT_EQ(projecttest::ReadAll(target), oldBytes);
    EXPECT_TRUE(FilesLike(QStringLiteral(".writing")).isEmpty());

    // A new target that no window shows and no file holds needs no question.
    zrtool::ZrNewDatabaseFile fresh(frame.get(), folder + QStringLiteral("fresh.zdb"));
    EXPECT_FALSE(fresh.NeedsReplaceQuestion());
    // True without a queued answer: no question is due for a name that is free.
    EXPECT_TRUE(fresh.ConfirmReplace(QStringLiteral("q"), QStringLiteral("c")));
    EXPECT_TRUE(fresh.IsOccupiedBy(*src->GetDataBase()) == false);
    zrtool::ZrNewDatabaseFile own(frame.get(), folder + QStringLiteral("sub/../survey.zdb"));
    // A tool must not write over the database it is reading, and this holds for another spelling
    // of the path too.
    EXPECT_TRUE(own.IsOccupiedBy(*src->GetDataBase()));
}

TEST_F(UtilitySharedTest, ACancelledRunResumesEveryDatabaseItChanged)
{
    const QString a = MakeDatabase(QStringLiteral("a.zdb"));
    const QString b = MakeDatabase(QStringLiteral("b.zdb"));
    CChildFrame* wa = Open(a);
    CChildFrame* wb = Open(b);
    ZrDataBase& da = *wa->GetDataBase();
    ZrDataBase& db = *wb->GetDataBase();
    // Earlier unsaved edits in both windows.
    da.SetProjName(QStringLiteral("edit a"));
    db.SetProjName(QStringLiteral("edit b"));
    {
        // The run notes the state of each database as it joins, before the work changes anything,
        // and marks its document as busy.
        zrtool::ZrToolRun run(da, wa->GetDocument());
        run.Include(db, wb->GetDocument());
        // A second note of the same database would be one too many to undo, so it is ignored: the
        // first database and db make 2.
        run.Include(db); // once only
        EXPECT_EQ(run.Databases().size(), 2u);
        EXPECT_TRUE(ZrBusyGuard::IsBusy(wb->GetDocument()));
        da.AddChannel(QStringLiteral("RunA"), 0);
        db.AddChannel(QStringLiteral("RunB"), 0);
        run.Cancel();
    }
    // The busy mark ends with the run object, at the end of its block.
    EXPECT_FALSE(ZrBusyGuard::IsBusy(wb->GetDocument()));
    EXPECT_EQ(da.GetChannelIndex(QStringLiteral("RunA")), -1);
    EXPECT_EQ(db.GetChannelIndex(QStringLiteral("RunB")), -1);
    // Cancel goes back to the start of the run and not to the saved file, so the edit made before
    // it survives while RunA is gone.
    EXPECT_EQ(da.GetProjName(), QStringLiteral("edit a"));
    EXPECT_EQ(db.GetProjName(), QStringLiteral("edit b"));
    EXPECT_FALSE(db.HasCheckpoint());

    // On the worker: a cancel resumes the other database too.
    zrtool::ZrWorkerOptions options;
    // The worker is handed da only. Any other database that the work changes has to be named here,
    // or a cancel would leave its changes in.
    options.alsoChanges = {{&db, wb->GetDocument()}};
    options.onPoll = [](CDlgProgressVastel& dlg) { dlg.OnCancel(); };
    const auto result = zrtool::RunOnWorker(da, [&](ZrDataBase&) {
        // The channel is added before the wait, so there is surely something to take back when the
        // cancel comes.
        db.AddChannel(QStringLiteral("WorkB"), 0);
        // The loop ends only when the cancel set by onPoll reaches da, which makes the outcome
        // Cancelled whatever the timing. The sleep keeps the wait from using up a processor.
        while (da.ProgressCancel() == 0)
            QThread::msleep(1);
    }, options);
    EXPECT_EQ(result, zrtool::ZrWorkerResult::Cancelled);
    EXPECT_EQ(db.GetChannelIndex(QStringLiteral("WorkB")), -1);
    EXPECT_EQ(db.GetProjName(), QStringLiteral("edit b"));

    // Work that only reads resumes nothing: an edit made meanwhile stays.
    zrtool::ZrWorkerOptions readOnly;
    // Tells the run that there is nothing to take back, so no checkpoint is made and a cancel
    // leaves the database as it stands.
    readOnly.changesDatabase = false;
    readOnly.onPoll = [](CDlgProgressVastel& dlg) { dlg.OnCancel(); };
    EXPECT_EQ(zrtool::RunOnWorker(da, [&](ZrDataBase&) {
        while (da.ProgressCancel() == 0)
            QThread::msleep(1);
    }, readOnly), zrtool::ZrWorkerResult::Cancelled);
    EXPECT_EQ(da.GetProjName(), QStringLiteral("edit a"));
    EXPECT_FALSE(da.HasCheckpoint());
}

TEST(UtilityRowLimitTest, RowCountsAreCheckedIn64Bits)
{
    // Rows are counted with both ends included, and -1 means refused. From 0 to 10 by 3 gives 0,
    // 3, 6, 9, so 4; an end before the start gives 0 and is no error. 100000000 rows pass and one
    // more does not, while 2e3 by 1e-5 would be some 200 million. 1e300 divided by 1e-300
    // overflows a double, so the limit must be tested before the count becomes an integer.
    const struct {
        double first, last, step;
        long long rows;
    } cases[] = {
        {0, 10, 1, 11},
        {0, 10, 3, 4},
        {5, 5, 1, 1},
        {10, 0, 1, 0},
        {0, 2e3, 1e-5, -1},
        {0, 99999999, 1, 100000000},
        {0, 100000000, 1, -1},
        {0, 1e300, 1e-300, -1},
        {0, 10, 0, -1},
        {0, 10, -1, -1},
        {0, std::numeric_limits<double>::infinity(), 1, -1},
        {0, 10, std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " step " << c.step);
        EXPECT_EQ(zrtool::RegularRowCount(c.first, c.last, c.step), c.rows);
    }
    EXPECT_TRUE(zrtool::RowsWithinLimit(zrtool::kMaxLineRows));
    EXPECT_FALSE(zrtool::RowsWithinLimit(zrtool::kMaxLineRows + 1));
    // The -1 of a refused count is outside the limit too, so a result can be passed on without a
    // test of its own.
    EXPECT_FALSE(zrtool::RowsWithinLimit(-1));
    // This test has no fixture, so the object turns scripting on for its own scope.
    zr::ZrScriptedUi scripted;
    zr::ZrUiScript::ClearRecords();
    EXPECT_TRUE(zrtool::RefuseRowLimit(-1, QStringLiteral("L100")));
    // An acceptable count returns false and shows nothing, so the single message counted below is
    // that of the refused one, with its line's name in it.
    EXPECT_FALSE(zrtool::RefuseRowLimit(5));
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(QStringLiteral("L100")));
}

} // namespace utilshared_test
