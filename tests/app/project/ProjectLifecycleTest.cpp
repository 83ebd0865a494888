/*
 * Takes the main frame through the life of a project: open, save, save as, auto-save, recovery
 * after a kill, close and exit. A test composes a project file and opens it, which makes the frame
 * call the map opener and so adds windows. It then often overwrites the file on disk, so that the
 * bytes found later show whether the next step wrote it. Answers to questions are queued in
 * ZrUiScript before the call that asks. The auto-save copy lies beside the project file, with
 * "Tmp~" before its name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QToolBar>

#include <chrono>
#include <cstdio>
#include <thread>

#include "../frame/FrameTestSupport.h"
#include "ProjectFrameTest.h"
#include "ProjectTestSupport.h"
#include "app/ZoralMenuBar.h"
#include "app/project/ZrProjectDialogs.h"
#include "app/commands/ZrCommandTable.h"
#include "app/project/ZrProjectFile.h"
#include "app/workspace/CZrProTreeCtrl.h"
#include "platform/lock/ZrDocumentLock.h"

using frametest::FakeFrame;
using projecttest::ReadAll;
using projecttest::WriteAll;
using zr::ZrDocKind;
using zr::ZrUiScript;

namespace {

// Sets up two maps and a database that exist on disk, and records what is opened and what is added
// to the recent list. Both records run on through a whole test, so a test that opens twice clears
// the one it checks again.
class ProjectLifecycleTest : public projecttest::ProjectFrameTest {
protected:
    void SetUp() override
    {
        ProjectFrameTest::SetUp();
        mapPath = Doc(QStringLiteral("a.map"));
        otherMapPath = Doc(QStringLiteral("b.map"));
        dbPath = Doc(QStringLiteral("lines.zdb"));
        frame->SetRecentListAdder([this](const QString& p) { recent << p; });
        // Maps open as fake windows; databases have no opener here, like a
        // kind whose subsystem is not part of the program.
        frame->SetDocumentOpener(zr::kProjectMap, [this](const QString& path, int) {
            // The path is recorded even if the window is closed later; Add then makes the window
            // that the frame collects when it saves.
            opened << path;
            Add(ZrDocKind::Map, path);
            return true;
        });
    }
    // A project file listing `maps` and the database.
    QByteArray ProjectBytes(const QStringList& maps, const QString& selected = QString())
    {
        // Serves as input and as expected output. The database never gets a window here, so its
        // heights, its curve group and the missing grid must pass through an open and a save
        // unchanged, or the byte comparison fails.
        zr::ZrProjectContent c;
        zr::ZrProjectDatabase db;
        db.path = dbPath;
        db.heights = {1, 2, 3, 4, 5, 6};
        zr::ZrProjectChartGroup group;
        group.row = 2;
        group.channels = {3, 4};
        group.colors = {255, 32768};
        db.groups.push_back(group);
        c.databases.push_back(db);
        c.grids << folder + QStringLiteral("gone.grd");  // missing: kept as listed
        c.maps = maps;
        c.params.company = QStringLiteral("Survey Co");
        // Empty for a file nobody has saved yet. After a save the active map is named here, so
        // such tests expect ProjectBytes({mapPath}, mapPath).
        c.selected = selected;
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(zr::ZrProjectFile::Compose(c, folder, bytes, error)) << error.toStdString();
        return bytes;
    }
    // Finds the window by its path and returns null once it is closed. The cast relies on that
    // window having been made by Add in the map opener.
    FakeFrame* OpenedMap() const
    {
        for (zr::ZrChildFrame* f : frame->CollectProjectFrames()) {
            if (f->GetFilePath() == mapPath)
                return static_cast<FakeFrame*>(f);
        }
        return nullptr;
    }

    QString mapPath;
    QString otherMapPath;
    QString dbPath;
    QStringList recent;
    QStringList opened;
};

} // namespace

TEST_F(ProjectLifecycleTest, OpenSaveCloseRoundTrip)
{
    // Lists the map without a selected document; the save further down must add the selection.
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    EXPECT_FALSE(Enabled(zr::ZrCmd::kSaveProject));
    EXPECT_TRUE(Enabled(zr::ZrCmd::kOpenProject));

    ASSERT_TRUE(frame->OpenProject(projectPath));
    EXPECT_TRUE(frame->IsProjectOpen());
    EXPECT_EQ(frame->windowTitle(), CMainFrame::ProductTitle() + QStringLiteral(" - p.zr"));
    EXPECT_EQ(frame->MenuBar()->CurrentMenu(), zr::ZrCommandTable::kMenuProject);
    // Checked for null first because the next line uses the pane. Pane and tool bar appear with
    // the project and are hidden again when it closes.
    ASSERT_NE(frame->Pane(32817), nullptr);
    EXPECT_TRUE(frame->Pane(32817)->isVisible());
    ASSERT_NE(frame->ToolBar(150), nullptr);
    EXPECT_TRUE(frame->ToolBar(150)->isVisible());
    EXPECT_EQ(frame->ProjectDir(), folder);
    EXPECT_EQ(frame->ProjectName(), QStringLiteral("p.zr"));
    EXPECT_EQ(recent, QStringList{projectPath});
    // Only the map reaches an opener: the database has none and the grid file does not exist.
    EXPECT_EQ(opened, QStringList{mapPath});
    EXPECT_TRUE(frame->AutoSaveTimerActive());
    EXPECT_EQ(frame->ProjectParams().company, QStringLiteral("Survey Co"));
    for (int id : {zr::ZrCmd::kSaveProject, zr::ZrCmd::kSaveProjectAs, zr::ZrCmd::kCloseProject})
        EXPECT_TRUE(Enabled(id)) << id;

    // A modified document: closing asks, Yes saves the document and the
    // project; the database without an opener stays listed with its
    // heights and curve groups, and so does the missing grid.
    FakeFrame* map = OpenedMap();
    ASSERT_NE(map, nullptr);
    // Closing asks only if something is modified.
    map->GetDocument()->SetModifiedFlag(true);
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({})));  // proves the file is written anew
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_EQ(frame->CloseProject(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Save all files?")});
    EXPECT_EQ(ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Project closed")});
    // The file on disk listed no map just before, so these bytes prove a new write. The map is now
    // also the selected document.
    EXPECT_EQ(ReadAll(projectPath), ProjectBytes({mapPath}, mapPath));

    // From here on, what opening switched on has to be off again: title, menu, pane, tool bar,
    // folder, windows, timer and commands.
    EXPECT_FALSE(frame->IsProjectOpen());
    EXPECT_EQ(frame->windowTitle(), CMainFrame::ProductTitle());
    EXPECT_EQ(frame->MenuBar()->CurrentMenu(), zr::ZrCommandTable::kMenuNoProject);
    EXPECT_FALSE(frame->Pane(32817)->isVisible());
    EXPECT_FALSE(frame->ToolBar(150)->isVisible());
    EXPECT_TRUE(frame->ProjectDir().isEmpty());
    EXPECT_TRUE(frame->CollectProjectFrames().empty());
    EXPECT_FALSE(frame->AutoSaveTimerActive());
    EXPECT_FALSE(Enabled(zr::ZrCmd::kSaveProject));
    EXPECT_FALSE(Enabled(zr::ZrCmd::kCloseProject));

    // Opened again through the command's file picker.
    ZrUiScript::PushFileAnswer(projectPath);
    ASSERT_TRUE(frame->OnCommand(zr::ZrCmd::kOpenProject));
    EXPECT_TRUE(frame->IsProjectOpen());
    EXPECT_NE(OpenedMap(), nullptr);
}

// The tree lists the project's documents as it opens: an opened window takes
// its listed place, the others stay listed; closing the project empties it.
TEST_F(ProjectLifecycleTest, TreeListsTheProjectsDocuments)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    ASSERT_NE(frame->WorkspaceBar(), nullptr);
    zr::CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    const auto frames = tree->FramesIn(QStringLiteral("Map"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front()->GetFilePath(), mapPath);
    QStringList listed;
    // Curve group entries belong to a database and are no documents of their own, so they are left
    // out of the count.
    for (const ZrFileParam& e : tree->ListedWithoutWindow())
        if (e.type != zr::kProjectChartParam)
            listed << e.value;
    ASSERT_EQ(listed.size(), 2) << listed.join(QLatin1Char(';')).toStdString();
    // Compared by its start because the database entry carries its heights after the path. Either
    // order of the two entries is accepted.
    EXPECT_TRUE(listed[0].startsWith(dbPath) || listed[1].startsWith(dbPath));
    EXPECT_TRUE(listed.contains(folder + QStringLiteral("gone.grd")));

    EXPECT_EQ(frame->CloseProject(), 1);
    EXPECT_TRUE(tree->ListedWithoutWindow().empty());
    EXPECT_TRUE(tree->FramesIn(QStringLiteral("Map")).empty());
}

// Goes through the answers Cancel and No in one session. This works because Cancel leaves the
// document modified, so each later attempt asks again. CloseProject returns 0 when the project
// stays open and 1 when it is closed.
TEST_F(ProjectLifecycleTest, CloseQuestionAnswers)
{
    const QByteArray original = ProjectBytes({mapPath});
    ASSERT_TRUE(WriteAll(projectPath, original));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    OpenedMap()->GetDocument()->SetModifiedFlag(true);
    // Replaces the file behind the frame's back; the text survives only if nothing writes the
    // project.
    ASSERT_TRUE(WriteAll(projectPath, "marker"));

    // Cancel: nothing changes.
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_EQ(frame->CloseProject(), 0);
    EXPECT_TRUE(frame->IsProjectOpen());
    ASSERT_NE(OpenedMap(), nullptr);
    EXPECT_TRUE(OpenedMap()->GetDocument()->IsModified());

    // Opening another project asks the same; Cancel keeps the old one.
    const QString second = folder + QStringLiteral("q.zr");
    // A valid project, so the cancelled question is the only reason for the opening to fail.
    ASSERT_TRUE(WriteAll(second, ProjectBytes({})));
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(frame->OpenProject(second));
    EXPECT_EQ(frame->ProjectPath(), projectPath);

    // No: not even the project file is written.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_EQ(frame->CloseProject(), 1);
    EXPECT_EQ(ReadAll(projectPath), QByteArray("marker"));
}

namespace {
// A document whose file cannot be written.
class UnwritableDoc : public zr::ZrDocument {
public:
    // Reports a failed save without touching the disk.
    bool OnSaveDocument(const QString&) override { return false; }
};
} // namespace

// Yes must not close anything once a document could not be saved, or its changes would be lost.
TEST_F(ProjectLifecycleTest, YesWithAFailedSaveKeepsTheProjectAndItsChanges)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    FakeFrame* map = OpenedMap();
    ASSERT_NE(map, nullptr);
    auto doc = std::make_unique<UnwritableDoc>();
    // The replacement takes the path of the map and is marked as modified; without the flag
    // closing would not ask and the failing save would not be reached.
    doc->SetPathName(mapPath);
    doc->SetModifiedFlag(true);
    // The frame takes over the document, and doc is null from here on.
    map->SetDocument(std::move(doc));

    // Two questions follow each other in one CloseProject call, and the answers are used in the
    // order they are queued.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);  // save all files?
    ZrUiScript::PushMessageAnswer(QMessageBox::Ok);   // which files failed
    EXPECT_EQ(frame->CloseProject(), 0);
    EXPECT_TRUE(frame->IsProjectOpen());
    ASSERT_EQ(OpenedMap(), map);
    EXPECT_TRUE(map->GetDocument()->IsModified());
    // Saving alone fails as well while the document cannot be written.
    EXPECT_FALSE(frame->SaveProject());
}

TEST_F(ProjectLifecycleTest, ExitWritesAnUnmodifiedProjectSilently)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    // The marker has to be gone after the exit, although nothing was modified and no question was
    // shown.
    ASSERT_TRUE(WriteAll(projectPath, "marker"));
    ZrUiScript::ClearRecords();
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(ReadAll(projectPath), ProjectBytes({mapPath}, mapPath));
}

TEST_F(ProjectLifecycleTest, ExitCancelKeepsTheProgramOpen)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    OpenedMap()->GetDocument()->SetModifiedFlag(true);
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    // QWidget::close returns false when the close event is refused, which is how Cancel reaches
    // the caller.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->IsProjectOpen());
    EXPECT_NE(OpenedMap(), nullptr);
}

// The file must be looked for before the open project is closed; otherwise a wrong path would cost
// the user the project at hand.
TEST_F(ProjectLifecycleTest, MissingFileIsNotRemembered)
{
    EXPECT_FALSE(frame->OpenProject(folder + QStringLiteral("gone.zr")));
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(recent.isEmpty());
    EXPECT_FALSE(frame->IsProjectOpen());

    // With a project open, a missing file does not close it.
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    EXPECT_FALSE(frame->OpenProject(folder + QStringLiteral("gone.zr")));
    EXPECT_EQ(frame->ProjectPath(), projectPath);
    EXPECT_NE(OpenedMap(), nullptr);
}

// After a failed opening the frame must hold no project at all, so that neither a save nor the
// exit writes over the damaged file.
TEST_F(ProjectLifecycleTest, DamagedFileLeavesNoProject)
{
    const QByteArray damaged = projecttest::Bytes("[MAP]\r\nMapFilePath=a.map\r\n\0\0\0binary");
    ASSERT_TRUE(WriteAll(projectPath, damaged));
    EXPECT_FALSE(frame->OpenProject(projectPath));
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_FALSE(frame->IsProjectOpen());
    EXPECT_TRUE(frame->ProjectDir().isEmpty());
    EXPECT_TRUE(frame->ProjectPath().isEmpty());
    EXPECT_EQ(frame->MenuBar()->CurrentMenu(), zr::ZrCommandTable::kMenuNoProject);
    EXPECT_FALSE(frame->AutoSaveTimerActive());
    EXPECT_TRUE(recent.isEmpty());
    EXPECT_FALSE(frame->SaveProject());
    // Leaving the program normally writes an open project without asking. Here it has none to
    // write, and the bytes stay as they were.
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(ReadAll(projectPath), damaged);
}

TEST_F(ProjectLifecycleTest, SameProjectInOtherCaseIsNotOpenedTwice)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    ZrUiScript::ClearRecords();
    // Matched by name without regard to case. This counts as success, since the wanted project is
    // open, but a message says so and no document is opened a second time.
    EXPECT_TRUE(frame->OpenProject(folder + QStringLiteral("P.ZR")));
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The project has been opened!")});
    EXPECT_EQ(opened.size(), 1);
}

// The timer's handler is called directly, so the test does not have to wait for the interval.
TEST_F(ProjectLifecycleTest, AutoSaveWritesTheHiddenCopy)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    const QString copy = folder + QStringLiteral("Tmp~p.zr");
    EXPECT_EQ(frame->AutoSavePath(), copy);
    // Tells the two targets apart: the copy must receive the project and this file must keep the
    // marker.
    ASSERT_TRUE(WriteAll(projectPath, "marker"));
    frame->OnAutoSaveTimer();
    EXPECT_EQ(ReadAll(copy), ProjectBytes({mapPath}, mapPath));
    EXPECT_EQ(ReadAll(projectPath), QByteArray("marker")) << "the project file itself is left alone";
    EXPECT_TRUE(frame->AutoSaveTimerActive());

    // A normal close deletes the copy.
    EXPECT_EQ(frame->CloseProject(), 1);
    // Had it stayed, the next opening would offer it as unsaved work.
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// A copy left by a crash is offered at the next opening.
class RecoveryTest : public ProjectLifecycleTest, public ::testing::WithParamInterface<bool> {};

// The project file lists one map and the copy the other, so the map that opens tells which file
// was read.
TEST_P(RecoveryTest, QuestionChoosesTheFileRead)
{
    const bool useCopy = GetParam();
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("Tmp~p.zr"), ProjectBytes({otherMapPath})));
    ZrUiScript::PushMessageAnswer(useCopy ? QMessageBox::Yes : QMessageBox::No);
    ASSERT_TRUE(frame->OpenProject(projectPath));
    EXPECT_EQ(ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("There are unsaved project,whether to open it!")});
    EXPECT_EQ(opened, QStringList{useCopy ? otherMapPath : mapPath});
    EXPECT_EQ(frame->ProjectPath(), projectPath) << "the project stays the real file";
    // Saving goes to the real project file even when the content came from the copy. With Yes, the
    // file then lists the second map and names it as selected.
    ASSERT_TRUE(frame->SaveProject());
    const QString expected = useCopy ? otherMapPath : mapPath;
    EXPECT_EQ(ReadAll(projectPath), ProjectBytes({expected}, expected));
}

// Bool() yields false and true, so the test runs once for each answer.
INSTANTIATE_TEST_SUITE_P(Answers, RecoveryTest, ::testing::Bool());

// The project folder of the kill test's child process.
constexpr const char* kKillChildFolder = "ZR_PROJECT_KILL_CHILD_FOLDER";

// Runs in a child copy of this test program: opens the project of the folder
// named by the environment, opens a second map in it (an unsaved change of
// the project), lets the auto-save write its copy, says so, and waits to be
// killed.
TEST_F(ProjectLifecycleTest, KillChildEditsAndAutoSaves)
{
    // The variable is set only by the test that starts this process, so a normal run skips here.
    // The fixture's own folder is a different one in the child, which is why the paths below are
    // built from childFolder.
    const QString childFolder = qEnvironmentVariable(kKillChildFolder);
    if (childFolder.isEmpty())
        GTEST_SKIP() << "runs only as the helper process of the kill test";
    ASSERT_TRUE(frame->OpenProject(childFolder + QStringLiteral("p.zr")));
    Add(ZrDocKind::Map, childFolder + QStringLiteral("b.map"));
    frame->OnAutoSaveTimer();
    std::printf("auto-saved\n");
    // Output to a pipe is buffered; without the flush the parent would wait for a line that never
    // arrives.
    std::fflush(stdout);
    // Never returns, so no clean-up runs: the auto-saved copy and the project lock are left as a
    // killed program leaves them.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A program killed after an edit: the next opening offers the auto-saved
// copy, and taking it loses nothing the copy had. The killed program's lock
// on the project does not stand in the way.
TEST_F(ProjectLifecycleTest, KilledAfterAnEditReopensWithTheAutoSavedCopy)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    QProcess child;
    // Starts from the parent's own environment, so the child runs with the same settings apart
    // from the two values set here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKillChildFolder), folder);
    // What the killed child leaves in its temporary folder goes with ours.
    env.insert(QStringLiteral("TMPDIR"), scratch.Path());
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    // Runs the same program with just the helper test; the leading asterisk stands for the
    // fixture's name.
    child.setArguments({QStringLiteral("--gtest_filter=*KillChildEditsAndAutoSaves")});
    child.start();
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    // The text may arrive in pieces, so it is gathered and searched as a whole. The loop also ends
    // when nothing comes for 30 seconds or the child has ended.
    while (!out.contains("auto-saved") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    child.kill();  // SIGKILL: nothing of the program runs after this
    child.waitForFinished(10000);
    // Checked only after the kill, so that a failure here does not leave the helper running.
    ASSERT_TRUE(out.contains("auto-saved")) << out.toStdString();
    EXPECT_EQ(ReadAll(projectPath), ProjectBytes({mapPath})) << "the project file itself was not saved";

    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(frame->OpenProject(projectPath));
    EXPECT_EQ(ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("There are unsaved project,whether to open it!")});
    // The copy holds the first map and the one added before the kill, in that order.
    EXPECT_EQ(opened, (QStringList{mapPath, otherMapPath}));
}

// The good project file lies beside a damaged copy that the user chose. The opening fails, and
// since no project is open afterwards, neither saving nor leaving may touch the good file.
TEST_F(ProjectLifecycleTest, DamagedRecoveryCopyLeavesTheProjectFileAlone)
{
    const QByteArray original = ProjectBytes({mapPath});
    ASSERT_TRUE(WriteAll(projectPath, original));
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("Tmp~p.zr"), projecttest::Bytes("[MAP]\r\n\0\0junk")));
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(frame->OpenProject(projectPath));
    EXPECT_FALSE(frame->IsProjectOpen());
    EXPECT_FALSE(frame->SaveProject());
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(ReadAll(projectPath), original);
}

// Save As moves the frame to the new file: path, folder, copy name, title and recent list all
// change together.
TEST_F(ProjectLifecycleTest, SaveAsWritesANewFileAgainstItsFolder)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    // Makes a copy for the old name, which must be gone after Save As; left behind, it would be
    // offered when the old project is opened next.
    frame->OnAutoSaveTimer();
    const QString oldCopy = folder + QStringLiteral("Tmp~p.zr");
    ASSERT_TRUE(QFileInfo::exists(oldCopy));

    const QString newFolder = scratch.Path() + QStringLiteral("/moved/");
    ASSERT_TRUE(QDir().mkpath(newFolder));
    ZrUiScript::PushFileAnswer(newFolder + QStringLiteral("n"));  // ".zr" is added
    ASSERT_TRUE(frame->SaveProjectAs());
    const QString newPath = newFolder + QStringLiteral("n.zr");
    EXPECT_EQ(frame->ProjectPath(), newPath);
    EXPECT_EQ(frame->ProjectDir(), newFolder);
    EXPECT_EQ(frame->AutoSavePath(), newFolder + QStringLiteral("Tmp~n.zr"));
    EXPECT_FALSE(QFileInfo::exists(oldCopy));
    // The title has the full path after Save As, while opening a project shows only the file name.
    EXPECT_EQ(frame->windowTitle(), CMainFrame::ProductTitle() + QStringLiteral(" - ") + newPath);
    EXPECT_EQ(recent.last(), newPath);
    EXPECT_TRUE(frame->AutoSaveTimerActive());
    // Documents of the old folder are written with absolute paths.
    const QByteArray bytes = ReadAll(newPath);
    EXPECT_TRUE(bytes.contains(mapPath.toUtf8()));
    EXPECT_TRUE(bytes.contains(dbPath.toUtf8()));

    // The moved project reopens them from there.
    EXPECT_EQ(frame->CloseProject(), 1);
    opened.clear();
    // The maps did not move, so this works only if their paths in the new file still lead to the
    // old folder.
    ASSERT_TRUE(frame->OpenProject(newPath));
    EXPECT_EQ(opened, QStringList{mapPath});
}

// A refused name shows one message and leaves the current project in place; a cancelled picker,
// given as an empty path, leaves it in place too.
TEST_F(ProjectLifecycleTest, SaveAsRefusesBadNames)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {".zr", "Please enter the file name to save as!"},
        {"a*b.zr", "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"a|b.zr", "File name cannot contains any of the following characters:\\ / : * ? < > |"},
    };
    for (const auto& c : cases) {
        // Keeps the messages of earlier rows out of the comparison, which expects exactly one.
        ZrUiScript::ClearRecords();
        ZrUiScript::PushFileAnswer(folder + QString::fromUtf8(c.name));
        EXPECT_FALSE(frame->SaveProjectAs()) << c.name;
        EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_EQ(frame->ProjectPath(), projectPath) << c.name;
    }
    // Cancel does nothing.
    ZrUiScript::PushFileAnswer(QString());
    EXPECT_FALSE(frame->SaveProjectAs());
    EXPECT_EQ(frame->ProjectPath(), projectPath);
}

TEST_F(ProjectLifecycleTest, NewProjectStartsWithABlankBlock)
{
    const QString path = folder + QStringLiteral("new.zr");
    // Takes the place of the dialog: it fills path and parameters through the references and
    // returns true for OK, false for Cancel.
    frame->SetNewProjectDialog([&](QString& p, zr::ZrProjectParams& params) {
        p = path;
        params.handler = QStringLiteral("Me");
        return true;
    });
    ASSERT_TRUE(frame->NewProject());
    // A new project is only spaces, kBlockSize of them, until it is first saved. The handler is
    // then known to the frame alone, so the save below has to come before the reading back.
    EXPECT_EQ(ReadAll(path), QByteArray(zr::ZrProjectFile::kBlockSize, ' '));
    EXPECT_TRUE(frame->IsProjectOpen());
    EXPECT_EQ(frame->windowTitle(), CMainFrame::ProductTitle() + QStringLiteral(" - ") + path);
    EXPECT_EQ(frame->AutoSavePath(), folder + QStringLiteral("Tmp~new.zr"));
    EXPECT_EQ(recent, QStringList{path});
    EXPECT_TRUE(frame->AutoSaveTimerActive());

    // Saved and read back with its parameters.
    ASSERT_TRUE(frame->SaveProject());
    EXPECT_EQ(frame->CloseProject(), 1);
    ASSERT_TRUE(frame->OpenProject(path));
    EXPECT_EQ(frame->ProjectParams().handler, QStringLiteral("Me"));

    // A cancelled dialog changes nothing.
    frame->SetNewProjectDialog([](QString&, zr::ZrProjectParams&) { return false; });
    // The frame must ask the dialog before it gives up the open project.
    EXPECT_FALSE(frame->NewProject());
    EXPECT_EQ(frame->ProjectPath(), path);
}

// The lock follows the project: taken by opening it and given up by closing it.
TEST_F(ProjectLifecycleTest, ProjectFileIsHeldWhileOpen)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    {
        // Held by someone else: refused, nothing opened or remembered.
        zr::ZrDocumentLock other;
        // A second lock object in this same process is enough to act as another program. It is
        // released at the end of the block, which lets the next opening succeed.
        ASSERT_TRUE(other.Acquire(projectPath));
        EXPECT_FALSE(frame->OpenProject(projectPath));
        EXPECT_EQ(ZrUiScript::ShownMessages(),
                  QStringList{QStringLiteral("Failed to open the project, there are other programs in use!")});
        EXPECT_FALSE(frame->IsProjectOpen());
        EXPECT_TRUE(recent.isEmpty());
        EXPECT_TRUE(opened.isEmpty());
    }
    ASSERT_TRUE(frame->OpenProject(projectPath));
    EXPECT_TRUE(zr::ZrDocumentLock::IsOpenInProcess(projectPath));
    EXPECT_EQ(frame->CloseProject(), 1);
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(projectPath));
}

TEST_F(ProjectLifecycleTest, DroppedFilesGoByExtension)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({})));
    QStringList calls;
    for (int type : {zr::kProjectDatabase, zr::kProjectGrid, zr::kProjectMap, zr::kProjectScene3D}) {
        // The type is captured by value because the loop variable is gone by the time the opener
        // runs; calls outlives the openers' use and is captured by reference.
        frame->SetDocumentOpener(type, [&calls, type](const QString& path, int status) {
            // Gives lines such as "3 f.Map -1": type, file name and status.
            calls << QStringLiteral("%1 %2 %3").arg(type).arg(QFileInfo(path).fileName()).arg(status);
            return true;
        });
    }
    // Eight paths lead to five calls. Upper and lower case make no difference; b.zmap, d.zsec and
    // noext reach none of the four openers, and the project file is opened as a project, which
    // brings in its own database.
    frame->OnDropFiles({QStringLiteral("/d/a.ZDB"), QStringLiteral("/d/b.zmap"), QStringLiteral("/d/c.ZR3D"),
                        QStringLiteral("/d/d.zsec"), QStringLiteral("/d/noext"), QStringLiteral("/d/e.grd"),
                        QStringLiteral("/d/f.Map"), projectPath});
    // Dropped documents ask about leftover copies (-1); the project's own
    // database opens as the project lists it.
    const QStringList expected = {QStringLiteral("0 a.ZDB -1"), QStringLiteral("4 c.ZR3D -1"),
                                  QStringLiteral("2 e.grd -1"), QStringLiteral("3 f.Map -1"),
                                  QStringLiteral("0 lines.zdb 0")};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(frame->IsProjectOpen());
    EXPECT_EQ(frame->ProjectPath(), projectPath);
}

// A copy that could not be written must not exist afterwards, not even as an empty file.
TEST_F(ProjectLifecycleTest, FailedAutoSaveLeavesNoCopyAndStops)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    // A window whose path cannot be written on one line makes the write fail.
    Add(ZrDocKind::Map, folder + QStringLiteral("bad\nname.map"));
    frame->OnAutoSaveTimer();
    EXPECT_FALSE(QFileInfo::exists(frame->AutoSavePath()))
        << "an empty copy would be offered as the project at the next opening";
    // With the timer stopped, the same error does not come up again at every interval.
    EXPECT_FALSE(frame->AutoSaveTimerActive());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(ProjectLifecycleTest, SaveAsInTheSameFolderKeepsPathsRelative)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    ZrUiScript::PushFileAnswer(folder + QStringLiteral("copy.zr"));
    ASSERT_TRUE(frame->SaveProjectAs());
    const QByteArray bytes = ReadAll(folder + QStringLiteral("copy.zr"));
    // The line breaks on both sides make this match a whole line, so a full path ending in a.map
    // would not pass.
    EXPECT_TRUE(bytes.contains("\r\nMAPFilePath=a.map\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nDatabaseFilePath=lines.zdb|"));
    // Looks for the folder straight after a document key. The selected document is written under
    // another key and may keep its full path.
    EXPECT_FALSE(bytes.contains("FilePath=" + folder.toUtf8())) << "only the active document is named in full";
    // The frame must change its lock over to the new file, or the old project could not be opened
    // elsewhere.
    EXPECT_FALSE(zr::ZrDocumentLock::IsOpenInProcess(projectPath)) << "the old file is let go";
    EXPECT_TRUE(zr::ZrDocumentLock::IsOpenInProcess(folder + QStringLiteral("copy.zr")));
}

TEST_F(ProjectLifecycleTest, QuestionsSpeakChinese)
{
    zr::SetLanguage(2);
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath})));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    ZrUiScript::ClearRecords();
    // Opening the project a second time brings the first of the two expected messages; the
    // question on closing brings the second.
    EXPECT_TRUE(frame->OpenProject(projectPath));
    OpenedMap()->GetDocument()->SetModifiedFlag(true);
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_EQ(frame->CloseProject(), 0);
    EXPECT_EQ(ZrUiScript::ShownMessages(),
              (QStringList{QStringLiteral("该项目已打开！"), QStringLiteral("是否保存所有文件？")}));
    EXPECT_EQ(ZrUiScript::ShownCaptions().last(), QStringLiteral("关闭项目"));
}

// The second map is opened last and would stay in front if the frame did not activate the selected
// one after all documents are open.
TEST_F(ProjectLifecycleTest, SelectedDocumentIsActivated)
{
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes({mapPath, otherMapPath}, mapPath)));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    ASSERT_NE(frame->ActiveChildFrame(), nullptr);
    EXPECT_EQ(frame->ActiveChildFrame()->GetFilePath(), mapPath) << "not the last one opened";
    EXPECT_TRUE(frame->ActiveChildFrame()->isMaximized());
}

TEST_F(ProjectLifecycleTest, NewProjectTakesTheDialogsPathAndParameters)
{
    // The dialog as the user fills it: a name without extension in the
    // project folder.
    QString typed = QStringLiteral("fresh");
    // typed is captured by reference, so changing it later changes what this same function enters
    // at the next call.
    frame->SetNewProjectDialog([&](QString& path, zr::ZrProjectParams& params) {
        CDlgProjectNew dialog;
        dialog.SetFolder(folder);
        dialog.NameEdit()->setText(typed);
        dialog.HandlerEdit()->setText(QStringLiteral("Lee"));
        // A refusal is passed on as Cancel, and the frame keeps what it has.
        if (!dialog.OnOK())
            return false;
        path = dialog.ProjectPath();
        params = dialog.Params();
        return true;
    });
    // Goes through the command, which shows that the menu entry leads to the same dialog function
    // as NewProject below.
    ASSERT_TRUE(frame->OnCommand(zr::ZrCmd::kNewProject));
    EXPECT_EQ(frame->ProjectPath(), folder + QStringLiteral("fresh.zr"));
    EXPECT_EQ(frame->ProjectParams().handler, QStringLiteral("Lee"));
    EXPECT_FALSE(frame->ProjectParams().createDate.isEmpty());
    // Refused by the dialog: the open project stays.
    typed = QStringLiteral(".zr");
    // The name is only an extension, so OnOK refuses it and the project made above stays open.
    EXPECT_FALSE(frame->NewProject());
    EXPECT_EQ(frame->ProjectPath(), folder + QStringLiteral("fresh.zr"));
}
