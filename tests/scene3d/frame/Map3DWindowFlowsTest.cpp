// The 3-D map windows from the main frame with scripted answers: a new map
// with a layer saved and opened again, rename and clone names, the close
// question, backups offered in a batch, a save killed midway, and files
// that must open no window or open read-only.
#include "Scene3DFrameTestSupport.h"

#include "app/ZrDocTemplates.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "app/workspace/CZrProTreeCtrl.h"
#include "platform/archive/CArchive.h"
#include "platform/paths/ZrPath.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/frame/CDlgNew3DLayers.h"
#include "scene3d/view/C3DView.h"

#include <QComboBox>
#include <QTreeWidgetItem>
#include <QDockWidget>
#include <QFileInfo>
#include <QToolBar>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::scene3d;
using scene3d_frame_test::Frame3DTest;
using scene3d_frame_test::ReadAll;

namespace map3d_window_flow_tests {

// Drives 3-D map windows through whole user flows and checks window, document, lock and disk after
// each step. A test queues its answers with ZrUiScript, calls a command or window method, then
// reads the messages shown and the files left behind. Windows are destroyed later than they are
// closed, so a test that counts them after a close first delivers the deferred deletes.
// Parameterised suites cover batches with backups and files that cannot be opened. DocOf accepts a
// null window and then gives null.
C3DDoc* DocOf(CChildFrame3D* w) { return w ? w->Get3DDoc() : nullptr; }

class Map3DWindowFlows : public Frame3DTest {
protected:
    // Opens the file, which must give a read-only window and one message
    // saying so; the message is left for the test to read further.
    void OpenReadOnlyWithNotice(const QString& path, CChildFrame3D*& w)
    {
        // Records of earlier messages are dropped first, so the count of one below covers this
        // open alone. The window comes back through a reference because the ASSERT macros need a
        // function returning void; a caller must wrap the call in ASSERT_NO_FATAL_FAILURE, or it
        // would go on with a null window.
        ZrUiScript::ClearRecords();
        ASSERT_TRUE(Open3DMapFile(*frame, path));
        w = CChildFrame3D::From(frame->ActiveChildFrame());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(DocOf(w)->IsReadOnly());
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(QStringLiteral("read-only")));
    }
};

TEST_F(Map3DWindowFlows, NewMapShowsThePanelTakesALayerSavesAndOpensAgain)
{
    // The answer is queued before the command, since New3DMap runs its dialog to the end before it
    // returns.
    AnswerNewMap(QStringLiteral("Basin"));
    ASSERT_TRUE(New3DMap(*frame));
    CChildFrame3D* w = CChildFrame3D::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    const QString path = File(QStringLiteral("Basin.zr3d"));
    EXPECT_EQ(w->MapPath(), path);
    EXPECT_EQ(w->WorkspaceCategory(), QStringLiteral("3D Map"));
    EXPECT_EQ(w->TreeImage(), kTreeImage3D);
    // Saved at once, held, backed up every ten minutes; the close box hides.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(DocOf(w)->IsModified());
    EXPECT_TRUE(Held(path));
    EXPECT_TRUE(w->HidesOnClose());
    EXPECT_EQ(w->BackupTimerInterval(), 600000);
    // Offscreen there is no GL: the view says so where the picture would be.
    ASSERT_NE(w->Get3DView(), nullptr);
    EXPECT_NE(w->Get3DView()->NoGlPanel(), nullptr);
    ASSERT_NE(w->ViewToolBar(), nullptr);
    QStringList tips;
    for (QAction* a : w->ViewToolBar()->actions())
        if (!a->isSeparator())
            tips << a->toolTip();
    EXPECT_EQ(tips, (QStringList{QStringLiteral("Use the Mouse to Rotate"), QStringLiteral("Use the Mouse to Zoom"),
                                 QStringLiteral("Use the Mouse to Pan"), QStringLiteral("Restore to Default Location"),
                                 QStringLiteral("3D Display Settings")}));
    EXPECT_EQ(w->PropertiesDock()->windowTitle(), QStringLiteral("Layer Properties"));
    // The scene shows in the 3-D layer tree.
    EXPECT_EQ(C3DDoc::AttachedDocument(), DocOf(w));
    // The shell's 3-D template makes such windows too.
    EXPECT_TRUE(ZrDocTemplates::HasFrameMaker(ZrDocKind::Scene3D));

    // "3D Surface" from the menu reaches the map; the map is then modified.
    ASSERT_TRUE(frame->OnCommand(kCmd3DSurface));
    EXPECT_EQ(surfaceRuns, 1);
    ASSERT_EQ(DocOf(w)->GetScene()->GetLayerCount(), 1);
    EXPECT_TRUE(DocOf(w)->IsModified());
    // The camera is changed only in the view, just before the save. Finding 55 again in the
    // reopened window shows that the save collects the view state as well as the layers.
    w->Get3DView()->Camera().Inclination = 55.0f;
    ASSERT_TRUE(frame->Dispatcher()->Execute(kCmd3DSave));
    EXPECT_FALSE(DocOf(w)->IsModified());

    ASSERT_TRUE(w->CloseMap());
    // deleteLater only posts an event, and no event loop runs inside the test. Delivering the
    // event here destroys the closed window before the window list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(Held(path));
    EXPECT_FALSE(QFileInfo::exists(BackupPath(path)));

    ASSERT_TRUE(Open3DMapFile(*frame, path));
    CChildFrame3D* again = CChildFrame3D::From(frame->ActiveChildFrame());
    ASSERT_NE(again, nullptr);
    Zr3DBase* scene = DocOf(again)->GetScene();
    ASSERT_EQ(scene->GetLayerCount(), 1);
    EXPECT_EQ(scene->GetLayer(0)->GetName(), QStringLiteral("Relief"));
    // The cast is unchecked and relies on the reader having made a TestLayer for this type. The
    // payload shows that the layer's own data was read back, not just its name.
    EXPECT_EQ(static_cast<scene3d_test::TestLayer*>(scene->GetLayer(0))->Payload, 42);
    EXPECT_FLOAT_EQ(again->Get3DView()->Camera().Inclination, 55.0f);
    EXPECT_FALSE(DocOf(again)->IsModified());
    EXPECT_FALSE(DocOf(again)->IsReadOnly());
    // Opening it again only brings the window forward.
    EXPECT_FALSE(Open3DMapFile(*frame, path));
    EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(Map3DWindowFlows, NewMapOverAnOpenMapAsksAndReplacesIt)
{
    CChildFrame3D* old = Open(QStringLiteral("Basin.zr3d"), {QStringLiteral("Old")});
    ASSERT_NE(old, nullptr);
    // The pointer turns null when the window is destroyed, so the test can ask whether it still
    // lives without touching a dangling address.
    QPointer<CChildFrame3D> guard(old);
    AnswerNewMap(QStringLiteral("Basin"));
    // Cancel must leave the open map alone, so the guard is still set afterwards. The second round
    // answers Ok and expects the old window gone.
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(New3DMap(*frame));
    EXPECT_TRUE(guard);

    ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    ASSERT_TRUE(New3DMap(*frame));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(DocOf(Windows().front())->GetScene()->GetLayerCount(), 0);
    // A separate document reads the file from disk. The old map held one layer, so zero layers
    // here prove that the new empty map was written over it and is not only shown in the window.
    C3DDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(File(QStringLiteral("Basin.zr3d"))));
    EXPECT_EQ(reread.GetScene()->GetLayerCount(), 0);
}

TEST_F(Map3DWindowFlows, RenameOffersTheFirstFreeNameAndTheBackupFollows)
{
    // With Basin and Basin(2) both taken, the first free name for a rename to Basin is Basin(3).
    Write(QStringLiteral("Basin.zr3d"));
    Write(QStringLiteral("Basin(2).zr3d"));
    CChildFrame3D* w = Open(QStringLiteral("Area.zr3d"));
    ASSERT_NE(w, nullptr);
    // The timer handler is called directly instead of waiting for its interval. The backup name is
    // the map name with its last letter replaced by a tilde, so Area.zr3d gives Area.zr3~.
    w->OnBackupTimer();
    ASSERT_TRUE(QFileInfo::exists(File(QStringLiteral("Area.zr3~"))));

    ZrUiScript::ClearRecords();
    // Answering No shows the proposed name in the question while the window keeps its old one. The
    // same request is then repeated with Yes.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    QString finalName;
    EXPECT_FALSE(Rename3DMap(w, QStringLiteral("Basin"), finalName));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(), QStringLiteral("Do you want to rename Area.zr3d to Basin(3).zr3d?"));
    EXPECT_EQ(w->MapName(), QStringLiteral("Area.zr3d"));

    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(Rename3DMap(w, QStringLiteral("Basin"), finalName));
    EXPECT_EQ(finalName, QStringLiteral("Basin(3).zr3d"));
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("Basin(3).zr3d")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Basin(3).zr3d"));
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("Basin(3).zr3d"))));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("Area.zr3d"))));
    // The backup moves along with the map. Left under the old name, it would no longer match the
    // map it belongs to.
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("Basin(3).zr3~"))));
    EXPECT_TRUE(Held(File(QStringLiteral("Basin(3).zr3d"))));
    // The same name in other letter case is no rename.
    EXPECT_FALSE(Rename3DMap(w, QStringLiteral("basin(3).ZR3D"), finalName));
    // A forbidden character is refused with the message and changes nothing.
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(Rename3DMap(w, QStringLiteral("Ba\"sin"), finalName));
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(w->MapName(), QStringLiteral("Basin(3).zr3d"));
}

TEST_F(Map3DWindowFlows, TreeRenameGoesThroughTheWindowAndADiskFailureKeepsTheOldName)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    Write(QStringLiteral("Basin.zr3d"));
    CChildFrame3D* w = Open(QStringLiteral("Area.zr3d"));
    ASSERT_NE(w, nullptr);
    CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    QTreeWidgetItem* item = tree->ItemOf(w);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CZrProTreeCtrl::CategoryOf(item), QStringLiteral("3D Map"));
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(tree->CommitRename(item, QStringLiteral("Basin")));
    // The tree shows the name the rename settled on, Basin(2).zr3d, and not the text that was
    // typed, because Basin.zr3d already exists.
    EXPECT_EQ(item->text(0), QStringLiteral("Basin(2).zr3d"));
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("Basin(2).zr3d")));

    // A dangling link is no file, yet a rename onto it fails: the window
    // keeps its name, path and lock and says why.
    ASSERT_TRUE(QFile::link(File(QStringLiteral("nowhere")), File(QStringLiteral("Gone.zr3d"))));
    const QString old = w->MapPath();
    ZrUiScript::ClearRecords();
    QString finalName;
    EXPECT_FALSE(Rename3DMap(w, QStringLiteral("Gone"), finalName));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(QStringLiteral("could not be renamed to Gone.zr3d")))
        << ZrUiScript::ShownMessages().front().toStdString();
    EXPECT_EQ(w->MapPath(), old);
    // The window and its document each report a path, and both must still name the old file. If
    // one had moved on, a later save would go to a different file than the one the lock covers.
    EXPECT_EQ(DocOf(w)->GetPathName(), old);
    EXPECT_TRUE(QFileInfo::exists(old));
    EXPECT_TRUE(Held(old));
}

TEST_F(Map3DWindowFlows, CloneTakesTheFirstFreeNumberAndOpensTheCopy)
{
    // Area_1 is taken beforehand, so the numbering has to pass over 1 and give Area_2.
    Write(QStringLiteral("Area_1.zr3d"));
    CChildFrame3D* w = Open(QStringLiteral("Area.zr3d"), {QStringLiteral("Relief")});
    ASSERT_NE(w, nullptr);
    const QString copy = w->CloneMap();
    EXPECT_EQ(copy, File(QStringLiteral("Area_2.zr3d")));
    // Equal bytes show that the clone is an exact copy of the saved map. The source stays open,
    // which makes two windows, with the clone active and holding its own lock.
    EXPECT_EQ(ReadAll(copy), ReadAll(File(QStringLiteral("Area.zr3d"))));
    ASSERT_EQ(Windows().size(), 2u);
    CChildFrame3D* clone = CChildFrame3D::From(frame->ActiveChildFrame());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->MapName(), QStringLiteral("Area_2.zr3d"));
    EXPECT_TRUE(Held(copy));
}

TEST_F(Map3DWindowFlows, ClosingAModifiedMapFollowsTheAnswer)
{
    CChildFrame3D* w = Open(QStringLiteral("Area.zr3d"));
    ASSERT_NE(w, nullptr);
    // Path and bytes are kept as copies, because they are still compared after the window has been
    // destroyed.
    const QString path = w->MapPath();
    const QByteArray saved = ReadAll(path);
    QPointer<CChildFrame3D> guard(w);
    DocOf(w)->SetModifiedFlag(true);

    // Cancel: open, held, still modified.
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(w->CloseMap());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(), QStringLiteral("Do you want to save the 3D map Area.zr3d?"));
    EXPECT_TRUE(guard);
    EXPECT_TRUE(Held(path));
    EXPECT_TRUE(DocOf(w)->IsModified());

    // Yes with a save that fails: still open with its changes, file as it was.
    SetAtomicWriteBeforeRenameHook([](const QString&) { return false; });
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(w->CloseMap());
    SetAtomicWriteBeforeRenameHook({});
    EXPECT_TRUE(guard);
    EXPECT_TRUE(DocOf(w)->IsModified());
    EXPECT_EQ(ReadAll(path), saved);

    // No: closed, nothing written, the lock let go.
    DocOf(w)->GetScene()->AddLayer(scene3d_test::MakeLayer(0, QStringLiteral("Unsaved")));
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_TRUE(w->CloseMap());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_FALSE(Held(path));
    EXPECT_EQ(ReadAll(path), saved);
}

// Two maps with backups opened in one batch: what the first answer does to
// the second.
struct BatchCase {
    // Becomes the last part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    // Given to the question about A. The second answer in the queue is No in both cases.
    QMessageBox::StandardButton first;
    int questions;          // asked in all
    bool firstRestored;
    bool secondRestored;
};

class Map3DBackupBatch : public Frame3DTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Map3DBackupBatch, TheFirstAnswerDecidesWhetherTheSecondIsAsked)
{
    const BatchCase& c = GetParam();
    for (const QString& name : {QStringLiteral("A.zr3d"), QStringLiteral("B.zr3d")}) {
        Write(name, {QStringLiteral("Saved")});
        // Dropping the last letter and adding a tilde turns A.zr3d into A.zr3~. The map and its
        // backup hold differently named layers, so the layer found after opening tells which of
        // the two was loaded.
        Write(name.left(name.size() - 1) + QStringLiteral("~"), {QStringLiteral("Backup")});
    }
    ZrUiScript::ClearRecords();
    ZrUiScript::PushFileAnswer(QStringList{File(QStringLiteral("A.zr3d")), File(QStringLiteral("B.zr3d"))});
    ZrUiScript::PushMessageAnswer(c.first);
    // After a Yes to the first question this answer must stay unused. If B did ask, it would take
    // this No and come up without its backup, which fails both the question count and the restored
    // check.
    ZrUiScript::PushMessageAnswer(QMessageBox::No); // the second question, when asked
    // Both maps open in either case; the answers decide only which content they show.
    EXPECT_EQ(OnOpen3DMaps(*frame), 2);
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), c.questions);
    // A missing window also counts as not restored. For the No case the return value of 2 above is
    // what shows that the windows exist.
    const auto restored = [this](const QString& name) {
        CChildFrame3D* w = Find3DWindowByPath(*frame, File(name));
        return w && DocOf(w)->GetScene()->FindLayer(QStringLiteral("Backup")) != nullptr;
    };
    EXPECT_EQ(restored(QStringLiteral("A.zr3d")), c.firstRestored);
    EXPECT_EQ(restored(QStringLiteral("B.zr3d")), c.secondRestored);
    // A restore is one rename: the backup is gone; a refused one stays.
    EXPECT_EQ(QFileInfo::exists(File(QStringLiteral("A.zr3~"))), !c.firstRestored);
}

// With No, A asks and keeps its saved layer, then B asks and takes the queued No: two questions,
// none restored. With Yes, A is restored and B follows without asking: one question, both
// restored.
INSTANTIATE_TEST_SUITE_P(Answers, Map3DBackupBatch,
                         ::testing::Values(BatchCase{"NoAsksAgain", QMessageBox::No, 2, false, false},
                                           BatchCase{"YesRestoresTheRest", QMessageBox::Yes, 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Map3DWindowFlows, ASaveKilledMidwayLeavesThePreviousMapReadable)
{
    Write(QStringLiteral("Area.zr3d"), {QStringLiteral("Before")});
    const QString path = File(QStringLiteral("Area.zr3d"));
    const QByteArray before = ReadAll(path);
    // The save runs in a child process, since the kill must end it without any cleanup while the
    // test itself goes on to look at the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        C3DDoc doc;
        auto scene = std::make_unique<Zr3DBase>();
        // Fifty layers against the single one on disk make a partly written or replaced map easy
        // to tell from the earlier one.
        for (int i = 0; i < 50; ++i)
            scene->AddLayer(scene3d_test::MakeLayer(0, QStringLiteral("L%1").arg(i)));
        doc.SetScene(std::move(scene));
        WriteFileAtomically(path, [&doc](CArchive& ar) {
            // The map's bytes are handed to the file before the signal is raised. The kill comes
            // inside the writer callback, so WriteFileAtomically never gets to the step that puts
            // the new file in place.
            doc.Serialize(ar);
            ar.Flush();
            ar.GetFile()->waitForBytesWritten(0);
            ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only death by SIGKILL proves that the save was cut off midway. A normal exit would let the
    // checks below pass without having tested that.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadAll(path), before);
    C3DDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(path)) << reread.LastError().toStdString();
    ASSERT_EQ(reread.GetScene()->GetLayerCount(), 1);
    EXPECT_EQ(reread.GetScene()->GetLayer(0)->GetName(), QStringLiteral("Before"));
}

// Files that open no window: the message, and nothing changed on disk.
struct BadFileCase {
    const char* name;
    // Written to the file exactly as given and compared again after the failed open.
    QByteArray bytes;
    const char* message; // the start of the one message shown
};

class Map3DBadFile : public Frame3DTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(Map3DBadFile, OpensNoWindowAndLeavesTheFile)
{
    const BadFileCase& c = GetParam();
    const QString path = File(QStringLiteral("Bad.zr3d"));
    {
        // The inner block closes the file before it is opened as a map, so all its bytes have left
        // the QFile buffer.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
    }
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(Open3DMapFile(*frame, path));
    EXPECT_TRUE(Windows().empty());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    const QString shown = ZrUiScript::ShownMessages().front();
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.message))) << shown.toStdString();
    // The message for an empty file carries no path. The other messages must name the file that
    // could not be opened.
    if (!shown.startsWith(QStringLiteral("The opened")))
        EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
    EXPECT_EQ(ReadAll(path), c.bytes);
    // A lock left behind by a failed open would keep the file held although no window shows it.
    EXPECT_FALSE(Held(path));
}

// Builds the start of a map file: one byte with the tag's length, the tag, then 24 zero bytes. A
// 13-character tag such as Zoral3D_2.1.1 gives 1 + 13 + 24 = 38 bytes. The length has to fit in
// that single byte.
QByteArray Tagged(const char* tag)
{
    QByteArray b;
    b.append(char(std::strlen(tag)));
    b.append(tag);
    b.append(QByteArray(24, '\0'));
    return b;
}

// Short cuts those 38 bytes to 20, which keeps the length byte, the whole tag and 6 zero bytes.
// The tag can therefore be read in full, and the open fails on what follows it. A first byte of FF
// is reported like a file with no bytes at all.
INSTANTIATE_TEST_SUITE_P(
    Files, Map3DBadFile,
    ::testing::Values(BadFileCase{"Empty", QByteArray(), "The opened file is empty!"},
                      BadFileCase{"FirstByteFF", QByteArray("\xff\x01\x02", 3), "The opened file is empty!"},
                      BadFileCase{"Foreign", Tagged("ZoralSec_1.0.0"), "Cannot open"},
                      BadFileCase{"Newer", Tagged("Zoral3D_2.1.2"), "Cannot open"},
                      BadFileCase{"Short", Tagged("Zoral3D_2.1.1").left(20), "Cannot open"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Map3DWindowFlows, AMapReadOnlyInPartOpensReadOnlyNamingWhatWasLost)
{
    // The second layer's reader stops: the third is never read.
    {
        C3DDoc doc;
        auto scene = std::make_unique<Zr3DBase>();
        for (int i = 0; i < 3; ++i) {
            auto l = scene3d_test::MakeLayer(0, QStringLiteral("L%1").arg(i));
            // The payloads are 5, -1 and 5 for L0, L1 and L2. The -1 makes the reader stop at L1,
            // which is the name the notice has to contain.
            l->Payload = i == 1 ? -1 : 5;
            scene->AddLayer(std::move(l));
        }
        doc.SetScene(std::move(scene));
        ASSERT_TRUE(SaveObjectToFile(doc, File(QStringLiteral("Part.zr3d"))));
    }
    const QString path = File(QStringLiteral("Part.zr3d"));
    const QByteArray before = ReadAll(path);
    CChildFrame3D* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenReadOnlyWithNotice(path, w));
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(QStringLiteral("L1")))
        << ZrUiScript::ShownMessages().front().toStdString();
    // Neither a save nor a backup writes the part that was read.
    DocOf(w)->SetModifiedFlag(true);
    EXPECT_FALSE(w->SaveMap());
    w->OnBackupTimer();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(QFileInfo::exists(BackupPath(path)));
}

TEST_F(Map3DWindowFlows, AMapHeldElsewhereOpensReadOnlyAndSaysSo)
{
    Write(QStringLiteral("Held.zr3d"));
    const QString path = File(QStringLiteral("Held.zr3d"));
    // A second lock object plays the other holder. It lives until the end of the test, so the file
    // is still held while the window opens.
    ZrDocumentLock other;
    ASSERT_TRUE(other.Acquire(path));
    CChildFrame3D* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenReadOnlyWithNotice(path, w));
}

TEST_F(Map3DWindowFlows, SaveAsWritesACopyAndTheMapKeepsItsFileAndFlag)
{
    CChildFrame3D* w = Open(QStringLiteral("Area.zr3d"), {QStringLiteral("Relief")});
    ASSERT_NE(w, nullptr);
    // Set beforehand, so the check below can show that writing a copy does not count as saving the
    // map.
    DocOf(w)->SetModifiedFlag(true);
    const QString copy = File(QStringLiteral("Copy.zr3d"));
    ZrUiScript::PushFileAnswer(copy);
    ASSERT_TRUE(frame->Dispatcher()->Execute(kCmd3DSaveAs));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("Area.zr3d")));
    EXPECT_TRUE(DocOf(w)->IsModified());
    EXPECT_TRUE(Held(w->MapPath()));
    // The lock stays on Area.zr3d, the file that the window will save to next. The copy is free
    // for others to open.
    EXPECT_FALSE(Held(copy));
    C3DDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(copy));
    EXPECT_NE(reread.GetScene()->FindLayer(QStringLiteral("Relief")), nullptr);
}

TEST_F(Map3DWindowFlows, ALayerCommandWithoutAMapOffersToOpenOne)
{
    // Cancelled: nothing runs.
    ZrUiScript::PushFileAnswer(QStringList{});
    EXPECT_FALSE(Require3DMap(*frame, kCmd3DSurface));
    EXPECT_EQ(surfaceRuns, 0);
    // A map chosen there gets the layer.
    Write(QStringLiteral("Area.zr3d"));
    ZrUiScript::PushFileAnswer(File(QStringLiteral("Area.zr3d")));
    // One call opens the chosen map and then runs the layer command on it, so the counter goes
    // from 0 to 1 and the new window already holds a layer.
    EXPECT_TRUE(Require3DMap(*frame, kCmd3DSurface));
    EXPECT_EQ(surfaceRuns, 1);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(DocOf(Windows().front())->GetScene()->GetLayerCount(), 1);
    // Commands without a dialog get no handler: they stay as the program
    // lists them, not built yet.
    ZrCommandState state;
    // Passes when the id has no handler and also when a handler leaves it disabled; in both cases
    // the menu entry cannot be used.
    EXPECT_FALSE(frame->OnUpdateCommand(33059, state) && state.enabled);
    EXPECT_TRUE(frame->HasCommand(kCmd3DSurface));
    EXPECT_FALSE(frame->IsPendingCommand(kCmd3DSurface));
}

TEST_F(Map3DWindowFlows, CreateLayerHandsOverToTheChosenKindAndACancelChangesNothing)
{
    CChildFrame3D* w = Open(QStringLiteral("Area.zr3d"));
    ASSERT_NE(w, nullptr);
    // The new-layer dialog answered with the position of a kind.
    int position = 0;
    ZrModalDialog::SetRunner([&position](QDialog& dialog) {
        auto* d = qobject_cast<CDlgNew3DLayers*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->List()->setCurrentIndex(position);
        return d->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(frame->Dispatcher()->Execute(kCmd3DCreateLayer));
    EXPECT_EQ(surfaceRuns, 1);
    EXPECT_TRUE(DocOf(w)->IsModified());
    // "3D Line" has no dialog yet: nothing runs.
    position = 2;
    EXPECT_FALSE(DocOf(w)->OnCreateLayer());
    EXPECT_EQ(surfaceRuns, 1);

    // A dialog that changed nothing leaves the map unmodified.
    DocOf(w)->SetModifiedFlag(false);
    C3DDoc::SetLayerDialogRunner(kCmd3DSurface, [this](Zr3DBase&, QWidget*) {
        ++surfaceRuns;
        return false;
    });
    // The result tells that a dialog was run, not that it changed anything. The runner's own false
    // is what keeps the map unmodified.
    EXPECT_TRUE(DocOf(w)->RunLayerCommand(kCmd3DSurface));
    EXPECT_EQ(surfaceRuns, 2);
    EXPECT_FALSE(DocOf(w)->IsModified());

    // A dialog that needs the view gets the window's view (its parent too).
    C3DView* given = nullptr;
    QWidget* parent = nullptr;
    // Registered for the same command as the plain runner, this one is called with the view as
    // well. Its true result marks the map modified.
    C3DDoc::SetViewLayerDialogRunner(kCmd3DSurface, [&](Zr3DBase&, C3DView* view, QWidget* p) {
        given = view;
        parent = p;
        return true;
    });
    EXPECT_TRUE(DocOf(w)->RunLayerCommand(kCmd3DSurface));
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given, DocOf(w)->View());
    EXPECT_EQ(parent, given);
    EXPECT_TRUE(DocOf(w)->IsModified());
    // The runner refers to local variables of this test and is stored statically, so it has to be
    // removed before they go out of scope.
    C3DDoc::SetViewLayerDialogRunner(kCmd3DSurface, {});
}

TEST_F(Map3DWindowFlows, TreeOperationsHideShowCloseAndDeleteAll)
{
    CChildFrame3D* a = Open(QStringLiteral("A.zr3d"));
    CChildFrame3D* b = Open(QStringLiteral("B.zr3d"));
    ASSERT_TRUE(a && b);
    HideAll3DMaps(*frame);
    // With true, only visible windows are listed. Both maps are still open while hidden, as the
    // return of two after ShowAll3DMaps shows.
    EXPECT_TRUE(Windows3D(*frame, true).empty());
    EXPECT_EQ(a->TreeImage(), kTreeImageHidden);
    ShowAll3DMaps(*frame);
    EXPECT_EQ(Windows3D(*frame, true).size(), 2u);
    EXPECT_EQ(b->TreeImage(), kTreeImage3D);
    // A hidden window is found again instead of a second one.
    Hide3DMap(*frame, a);
    // False again means that no window was added. The hidden one is made visible instead, and the
    // count stays at two.
    EXPECT_FALSE(Open3DMapFile(*frame, File(QStringLiteral("A.zr3d"))));
    EXPECT_EQ(Windows().size(), 2u);
    EXPECT_TRUE(frame->IsFrameVisible(a));

    // Removes the map files from disk as well as closing their windows, so the test checks both
    // after the deferred deletes have run.
    ASSERT_TRUE(DeleteAll3DMapFiles(*frame));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("A.zr3d"))));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("B.zr3d"))));
}

} // namespace map3d_window_flow_tests
