// The section and integrated map windows' flows with scripted answers, on a
// small page document with the section file's outer record: copy, rename,
// delete, close all, opening an open path, New Section Map over an open
// map, the builders' page, Save from the toolbar, and the file's life
// (backup beside the file, failed saves, read-only files, files held
// elsewhere).
#include "../../app/frame/FrameTestSupport.h"

#include "app/project/ZrProjectFile.h"
#include "map/frame/ZrMapWindows.h"
#include "map/model/ZrBase.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/archive/CArchive.h"
#include "platform/lock/ZrDocumentLock.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zr;

namespace section_window_flow_tests {

// A path that cannot be opened gives an empty array, the same result as an empty file, so the
// tests pair these byte comparisons with an existence check or a reread where the difference
// matters.
QByteArray SecRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the window tests need of a section document: the outer record
// ("ZoralSec_1.0.0", author, time) and a page holding a note, so that an
// edit changes the bytes a save writes.
// What followed the files of every such document ("deleted <path>",
// "renamed <old> <new>"); the documents of closed windows are gone.
QStringList& Followed()
{
    // The list is a function static, so it outlives the documents that write to it, and also each
    // test; SetUp has to clear it.
    static QStringList followed;
    return followed;
}

// Opening, saving and locking come from ZrPageDocument; this class supplies just the file tag and
// a page body. ReadPage and WritePage must stay mirror images, a marker followed by the note, or
// files written here would no longer open here.
class StandInSecDoc : public ZrPageDocument {
public:
    // The text lives in the document, not in its page, and is a plain field: assigning it does not
    // mark the document modified.
    QString note = QStringLiteral("first");

    void OnFileDeleted(const QString& path) override { Followed() << QStringLiteral("deleted ") + path; }
    void OnFileRenamed(const QString& oldPath, const QString& newPath) override
    {
        // The two-argument form of arg fills both places in one pass, so a "%2" inside the old
        // path is not replaced by the new one.
        Followed() << QStringLiteral("renamed %1 %2").arg(oldPath, newPath);
    }

protected:
    QString FileTag() const override { return QStringLiteral("ZoralSec_1.0.0"); }
    // A foreign tag is refused by throwing, not by a return value.
    int CheckFileTag(const QString& tag) const override
    {
        if (tag != QStringLiteral("ZoralSec_1.0.0"))
            throw CArchiveException(CArchiveException::badSchema, QStringLiteral("not a section file"));
        return 10000;
    }
    std::unique_ptr<model::ZrBase> ReadPage(CArchive& ar, int) override
    {
        QString marker;
        QString text;
        ar >> marker >> text;
        if (marker != QStringLiteral("page"))
            throw CArchiveException(CArchiveException::badSchema, QStringLiteral("no page"));
        // Set only once the marker has matched, so a page that is refused leaves the earlier note
        // in place.
        note = text;
        // The page carries no content of its own; a test that wants to know what was loaded looks
        // at the note.
        return std::make_unique<model::ZrBase>();
    }
    void WritePage(CArchive& ar) override { ar << QStringLiteral("page") << note; }
};

// The cast is unchecked. It holds because the document maker installed in SetUp builds this type
// for the section windows; another maker would need another accessor.
StandInSecDoc* DocOf(CChildFrameSec* w) { return static_cast<StandInSecDoc*>(w->GetPageDoc()); }

// Each test runs the real window code on a frame, with the document, view and page makers replaced
// and the user's answers queued beforehand through ZrUiScript. Answers have to be pushed before
// the call that asks, since the questions are put and answered inside that call.
class SectionWindowFlows : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        frametest::FrameTest::SetUp();
        Followed().clear();
        SectionWindowMakers makers;
        makers.document = [] { return std::make_unique<StandInSecDoc>(); };
        makers.view = [] { return new ZrPageView; };
        // Records what page was asked for and gives the document an empty one at that path, so a
        // test can check the request without a real map being built.
        makers.newPage = [this](ZrPageDocument& doc, const QString& path, const NewSectionPage& page) {
            newPages.push_back(page);
            auto p = std::make_unique<model::ZrBase>();
            p->SetFilePath(path);
            doc.SetPage(std::move(p));
            return true;
        };
        SetSectionWindowMakers(std::move(makers));
        // Counts the question before answering it. The answer is an empty optional until a test
        // fills in setupAnswer, so a test that wants a page from here has to set one first.
        SetSectionPageSetupAsker([this](CMainFrame&) -> std::optional<NewSectionPage> {
            ++setupAsked;
            return setupAnswer;
        });
        InstallMapWindows(*frame);
        InstallSectionWindows(*frame);
    }
    void TearDown() override
    {
        // The hook is static and outlives the test. A test that stops at a failed ASSERT between
        // setting and clearing it would otherwise pass its failing saves on to the next one.
        ZrPageDocument::SetBeforeRenameHook({});
        frametest::FrameTest::TearDown();
        // The makers and the asker capture this fixture, so they are replaced before it is
        // destroyed.
        SetSectionWindowMakers({});
        SetSectionPageSetupAsker({});
    }

    QString File(const QString& name) const { return QDir(dir.Path()).filePath(name); }

    // A map saved at `name` (not shown); a name ending in "~" is written as
    // a backup is (a save would take it for its own backup).
    void Write(const QString& name, const QString& note = QStringLiteral("first"))
    {
        StandInSecDoc doc;
        doc.OnNewDocument();
        doc.SetPage(std::make_unique<model::ZrBase>());
        doc.note = note;
        if (name.endsWith(QLatin1Char('~'))) {
            // A failed ASSERT in this helper ends the helper, not the test that called it; the
            // caller runs on and fails at its own checks.
            ASSERT_TRUE(SaveObjectToFile(doc, File(name)));
            return;
        }
        ASSERT_TRUE(doc.OnSaveDocument(File(name))) << doc.LastError().toStdString();
    }
    // A map saved at `name` and opened in a window of `kind`.
    CChildFrameSec* Open(const QString& name, SecMapKind kind = SecMapKind::Section)
    {
        // The file is written afresh with the note "first" each time, so a test that needs other
        // contents on disk calls Write and opens the file itself.
        Write(name);
        const bool ok = kind == SecMapKind::Integrated ? OpenIntegratedMapFile(*frame, File(name))
                                                       : OpenSectionMapFile(*frame, File(name));
        // The window is found by being the active one after a successful open. Null means the open
        // function returned false, which also happens when the path is already open as the same
        // kind.
        return ok ? CChildFrameSec::From(frame->ActiveChildFrame()) : nullptr;
    }
    // The flag is set by hand because the note is changed behind the document's back; without it
    // the window would see nothing to save, back up or ask about.
    static void Edit(CChildFrameSec* w, const QString& note = QStringLiteral("edited"))
    {
        DocOf(w)->note = note;
        w->GetPageDoc()->SetModifiedFlag(true);
    }
    // Unset, the default, lists the windows of both kinds.
    std::vector<CChildFrameSec*> Windows(SecMapKind kind = SecMapKind::Unset) const
    {
        return SectionWindows(*frame, kind);
    }
    static bool Held(const QString& path) { return ZrDocumentLock::IsOpenInProcess(path); }
    // Windows closed through deleteLater go only when their deferred delete events are handled. No
    // event loop runs in these tests, so the events are sent here, for all receivers, before
    // windows are counted.
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    zrtest::ScratchDir dir;
    // One entry for each page the maker was asked for, in order.
    std::vector<NewSectionPage> newPages;
    std::optional<NewSectionPage> setupAnswer;
    int setupAsked = 0;
};

TEST_F(SectionWindowFlows, OpenedMapIsListedLockedAndBackedUpBesideItsFile)
{
    CChildFrameSec* w = Open(QStringLiteral("a.zsec"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Kind(), SecMapKind::Section);
    EXPECT_EQ(w->WorkspaceCategory(), QStringLiteral("Section Map"));
    EXPECT_EQ(w->TreeImage(), kTreeImageSection);
    EXPECT_EQ(w->MapName(), QStringLiteral("a.zsec"));
    EXPECT_TRUE(Held(File(QStringLiteral("a.zsec"))));
    EXPECT_TRUE(w->BackupTimerActive());
    EXPECT_EQ(w->BackupTimerInterval(), 600000);

    // The backup is a.zse~, written whole, and goes only once a save succeeded.
    Edit(w);
    // Calls the timer's handler directly, so the test does not wait for the interval to pass.
    w->OnBackupTimer();
    const QString backup = File(QStringLiteral("a.zse~"));
    ASSERT_TRUE(QFile::exists(backup));
    {
        // A fresh document reads the backup, which shows that it is a complete map file and not
        // just the changed part.
        StandInSecDoc reread;
        ASSERT_TRUE(reread.OnOpenDocument(backup)) << reread.LastError().toStdString();
        EXPECT_EQ(reread.note, QStringLiteral("edited"));
    }
    const QByteArray before = SecRead(File(QStringLiteral("a.zsec")));
    // Returning false stops the save at its last step, just before the new file takes the old
    // one's name, so the failure comes as late as it can.
    ZrPageDocument::SetBeforeRenameHook([](const QString&) { return false; });
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(w->SaveMap());
    ZrPageDocument::SetBeforeRenameHook({});
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(SecRead(File(QStringLiteral("a.zsec"))), before);
    // After the failed save the map file still holds "first", and the backup is the only file with
    // "edited"; dropping it, or clearing the modified flag, would lose the edit if the program
    // ended now.
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_TRUE(w->GetPageDoc()->IsModified());

    // Save from the toolbar (33076) and the section menu (33254) act on it.
    ASSERT_TRUE(frame->OnCommand(33076));
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_FALSE(w->GetPageDoc()->IsModified());
    EXPECT_NE(SecRead(File(QStringLiteral("a.zsec"))), before);
    // A third text, different from "first" and "edited", so that the reread below can only succeed
    // if this second save wrote the file.
    Edit(w, QStringLiteral("again"));
    ASSERT_TRUE(frame->OnCommand(kSecCmdSave));
    StandInSecDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(File(QStringLiteral("a.zsec"))));
    EXPECT_EQ(reread.note, QStringLiteral("again"));
}

TEST_F(SectionWindowFlows, ASaveIntoAFolderRefusingWritesLeavesThePreviousFileReadable)
{
    // Permission bits do not stop the superuser, so the save below would succeed and the test
    // would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    CChildFrameSec* w = Open(QStringLiteral("a.zsec"));
    ASSERT_NE(w, nullptr);
    const QString path = File(QStringLiteral("a.zsec"));
    const QByteArray before = SecRead(path);
    const auto perms = QFile::permissions(dir.Path());
    // Read and execute without write: a.zsec can still be reached and read, but no file can be
    // created, renamed or removed in the folder. The file's own permissions are left alone, so
    // what refuses the save is the folder.
    ASSERT_TRUE(QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Edit(w);
    // An EXPECT and not an ASSERT, so that the folder's permissions are put back on the next line
    // even when this check fails.
    EXPECT_FALSE(w->SaveMap());
    QFile::setPermissions(dir.Path(), perms);
    EXPECT_EQ(SecRead(path), before);
    StandInSecDoc reread;
    EXPECT_TRUE(reread.OnOpenDocument(path));
}

TEST_F(SectionWindowFlows, ASaveKilledBeforeItsRenameLeavesThePreviousFileReadable)
{
    Write(QStringLiteral("a.zsec"), QStringLiteral("before"));
    const QString path = File(QStringLiteral("a.zsec"));
    const QByteArray before = SecRead(path);
    // The save runs in a child process because it has to die halfway; the parent lives on to look
    // at what is left on disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StandInSecDoc doc;
        doc.SetPage(std::make_unique<model::ZrBase>());
        // 100000 characters against the 6 of "before", so a file that had been written in place
        // would plainly differ from the old bytes.
        doc.note = QString(100000, QLatin1Char('x'));
        // SIGKILL cannot be caught, so no destructor or cleanup runs in the child, as in a crash
        // or power-off at this point. The return merely gives the lambda its type and is not
        // reached.
        ZrPageDocument::SetBeforeRenameHook([](const QString&) {
            ::raise(SIGKILL);
            return true;
        });
        // If the save comes back after all, the child leaves by _exit, which skips the exit
        // handlers and destructors it copied from the parent. The parent then sees a normal exit
        // and fails at WIFSIGNALED.
        doc.OnSaveDocument(path);
        ::_exit(0);
    }
    int status = 0;
    // Waits until the child is gone, so the file is read in its final state.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Asserted first because WTERMSIG has a meaning only for a child that was ended by a signal.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(SecRead(path), before);
    StandInSecDoc reader;
    ASSERT_TRUE(reader.OnOpenDocument(path));
    EXPECT_EQ(reader.note, QStringLiteral("before"));
}

TEST_F(SectionWindowFlows, ReadOnlyFilesStayReadOnlyAndFilesHeldElsewhereOpenReadOnly)
{
    // A file without write permission keeps its permissions when opened.
    Write(QStringLiteral("ro.zsec"));
    const QString ro = File(QStringLiteral("ro.zsec"));
    ASSERT_TRUE(QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(OpenSectionMapFile(*frame, ro));
    // Masks out the owner's write bit and expects nothing left: opening must not make the file
    // writable for its own use.
    EXPECT_EQ(QFile::permissions(ro) & QFileDevice::WriteOwner, QFileDevice::Permissions());

    // A file another program holds opens read-only, says so, and is never
    // written from here.
    Write(QStringLiteral("held.zsec"));
    const QString held = File(QStringLiteral("held.zsec"));
    // A lock object of the test's own, belonging to no window, plays the other program and holds
    // the file until the test ends.
    ZrDocumentLock owner;
    ASSERT_TRUE(owner.Acquire(held));
    ZrUiScript::ClearRecords();
    ASSERT_TRUE(OpenSectionMapFile(*frame, held));
    CChildFrameSec* w = CChildFrameSec::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetPageDoc()->IsReadOnly());
    // An ASSERT because the next line calls first(), which must not be called on an empty list.
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().first().contains(QStringLiteral("read-only")));
    const QByteArray bytes = SecRead(held);
    // The document is marked modified although it is read-only, so that both the backup timer and
    // the save have a reason to write and have to decline.
    Edit(w);
    w->OnBackupTimer();
    EXPECT_FALSE(w->SaveMap());
    EXPECT_EQ(SecRead(held), bytes);
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("held.zse~"))));
}

TEST_F(SectionWindowFlows, DamagedOrForeignFilesOpenNoWindowAndSayWhy)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message; // a part of the message shown
    };
    const Case cases[] = {
        {"empty", QByteArray(), "The opened file is empty!"},
        {"foreign", QByteArray("not an archive at all, just text"), "Cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = File(QStringLiteral("bad.zsec"));
        {
            // The block closes the file, and so flushes it, before the window code opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        ZrUiScript::ClearRecords();
        EXPECT_FALSE(OpenSectionMapFile(*frame, path));
        EXPECT_TRUE(Windows().empty());
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(ZrUiScript::ShownMessages().first().contains(QString::fromLatin1(c.message)))
            << ZrUiScript::ShownMessages().first().toStdString();
        // A refused file must give its lock back. Both cases use the same path, so a lock left by
        // the first would also disturb the second.
        EXPECT_FALSE(Held(path));
        EXPECT_EQ(SecRead(path), c.bytes);
    }
}

TEST_F(SectionWindowFlows, CopyTakesTheNextFreeNameAndOpensAsTheSameKind)
{
    CChildFrameSec* a = Open(QStringLiteral("a.zsec"));
    ASSERT_NE(a, nullptr);
    Write(QStringLiteral("a_1.zsec"));
    // The copy is opened through the frame's openers, one for each project kind, so the test
    // installs both. Each leads to the open function of its own kind, which is what lets the Kind
    // checks below tell a wrong choice.
    frame->SetDocumentOpener(kProjectSection, [this](const QString& path, int recovery) {
        return OpenSectionMapFile(*frame, path, recovery);
    });
    frame->SetDocumentOpener(kProjectIntegrated, [this](const QString& path, int recovery) {
        return OpenIntegratedMapFile(*frame, path, recovery);
    });
    // a_1.zsec was written above and is taken, so the count goes on to a_2.zsec. Further down
    // nothing is called m_1.zmap, and the copy of m.zmap gets the first number.
    EXPECT_EQ(a->CloneMap(), File(QStringLiteral("a_2.zsec")));
    CChildFrameSec* copy = CChildFrameSec::From(frame->ActiveChildFrame());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->MapPath(), File(QStringLiteral("a_2.zsec")));
    EXPECT_EQ(copy->Kind(), SecMapKind::Section);

    CChildFrameSec* m = Open(QStringLiteral("m.zmap"), SecMapKind::Integrated);
    ASSERT_NE(m, nullptr);
    // A modified map is offered a save first; No copies the file as it is.
    Edit(m);
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_EQ(m->CloneMap(), File(QStringLiteral("m_1.zmap")));
    EXPECT_EQ(ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("The section map has been modified, whether to save it")});
    CChildFrameSec* mcopy = CChildFrameSec::From(frame->ActiveChildFrame());
    ASSERT_NE(mcopy, nullptr);
    EXPECT_EQ(mcopy->Kind(), SecMapKind::Integrated);
    EXPECT_EQ(mcopy->WorkspaceCategory(), QStringLiteral("Integrated Map"));
}

TEST_F(SectionWindowFlows, RenameOntoATakenNameProposesTheNextAndTheFilesFollow)
{
    CChildFrameSec* w = Open(QStringLiteral("a.zsec"));
    ASSERT_NE(w, nullptr);
    Write(QStringLiteral("b.zsec"));
    Edit(w);
    // Makes a backup of the edited map, so that the rename has a second file to take along.
    w->OnBackupTimer();
    const QString oldPath = File(QStringLiteral("a.zsec"));

    // No keeps everything.
    QString name = QStringLiteral("b.zsec");
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(w->RenameMap(name));
    EXPECT_EQ(w->MapPath(), oldPath);
    EXPECT_TRUE(Held(oldPath));

    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The name goes both ways: "b.zsec" goes in, and as that file exists the name actually used,
    // "b(2).zsec", comes back in the same variable.
    ASSERT_TRUE(w->RenameMap(name));
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Do you want to rename a.zsec to b(2).zsec?")});
    const QString newPath = File(QStringLiteral("b(2).zsec"));
    EXPECT_EQ(name, QStringLiteral("b(2).zsec"));
    EXPECT_EQ(w->MapPath(), newPath);
    EXPECT_EQ(w->MapBackupPath(), File(QStringLiteral("b(2).zse~")));
    EXPECT_TRUE(QFile::exists(newPath));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("b(2).zse~"))));
    EXPECT_FALSE(QFile::exists(oldPath));
    EXPECT_TRUE(Held(newPath));
    EXPECT_FALSE(Held(oldPath));
    EXPECT_EQ(w->GetPageDoc()->GetPage()->GetFilePath(), newPath);
    // Exactly one record: the rename that was declined earlier must not have told the document
    // anything.
    EXPECT_EQ(Followed(), QStringList{QStringLiteral("renamed %1 %2").arg(oldPath, newPath)});
}

TEST_F(SectionWindowFlows, DeleteTrashesTheMapItsBackupAndWhatFollowsIt)
{
    CChildFrameSec* w = Open(QStringLiteral("a.zsec"));
    ASSERT_NE(w, nullptr);
    Edit(w);
    w->OnBackupTimer();
    EXPECT_TRUE(w->DeleteMapFile());
    // The deleted map's window goes by a deferred delete, so it is let go before the windows are
    // counted. The record of the deletion is in the static list and can still be read.
    Settle();
    EXPECT_EQ(Followed(), QStringList{QStringLiteral("deleted ") + File(QStringLiteral("a.zsec"))});
    // The map was modified, yet no question about saving may come up: its file is being thrown
    // away.
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.zsec"))));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.zse~"))));
    EXPECT_TRUE(Windows().empty());
}

TEST_F(SectionWindowFlows, CloseAllSectionMapsStopsAtTheFirstCancelAndLeavesIntegratedMaps)
{
    CChildFrameSec* m = Open(QStringLiteral("m.zmap"), SecMapKind::Integrated);
    CChildFrameSec* a = Open(QStringLiteral("a.zsec"));
    // Opened last and therefore active, which makes b.zsec the first map to be asked about.
    CChildFrameSec* b = Open(QStringLiteral("b.zsec"));
    ASSERT_TRUE(m && a && b);
    Edit(m);
    Edit(a);
    Edit(b);
    // b is active and asked first.
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(CloseSectionFrames(*frame, SecMapKind::Section));
    Settle();
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Whether to save the section map b.zsec?")});
    // The Cancel came at the first question, so a.zsec was neither asked about nor closed and all
    // three windows remain.
    EXPECT_EQ(Windows().size(), 3u);

    ZrUiScript::ClearRecords();
    // One No for each of the two edited section maps. The integrated map is modified as well, so a
    // third message would show that it had been asked about too.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ASSERT_TRUE(frame->OnCommand(10484));
    Settle();
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 2);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(Windows().front()->Kind(), SecMapKind::Integrated);
    EXPECT_TRUE(Held(File(QStringLiteral("m.zmap"))));
}

TEST_F(SectionWindowFlows, OpeningAnOpenPathActivatesItOnlyForTheSameKind)
{
    CChildFrameSec* a = Open(QStringLiteral("a.zsec"));
    CChildFrameSec* b = Open(QStringLiteral("b.zsec"));
    ASSERT_TRUE(a && b);
    // b has to be active beforehand, or the activation of a below would prove nothing.
    ASSERT_EQ(frame->ActiveChildFrame(), b);
    // False here means that no new window was opened, not that something failed: the window that
    // has the path is brought to the front instead.
    EXPECT_FALSE(OpenSectionMapFile(*frame, File(QStringLiteral("a.zsec"))));
    EXPECT_EQ(frame->ActiveChildFrame(), a);
    EXPECT_EQ(Windows().size(), 2u);
    // The same path as an integrated map is another window (its file is
    // held by the first, so it opens read-only).
    EXPECT_TRUE(OpenIntegratedMapFile(*frame, File(QStringLiteral("a.zsec"))));
    EXPECT_EQ(Windows(SecMapKind::Integrated).size(), 1u);
}

TEST_F(SectionWindowFlows, BackupsAreRestoredOnceAskedPerBatch)
{
    // The map and its backup carry different notes, so the text in the opened window tells which
    // of the two was read.
    Write(QStringLiteral("a.zsec"), QStringLiteral("saved"));
    Write(QStringLiteral("a.zse~"), QStringLiteral("from backup"));
    Write(QStringLiteral("b.zsec"), QStringLiteral("saved"));
    Write(QStringLiteral("b.zse~"), QStringLiteral("from backup"));
    // A single Yes for two files with backups; the message count below shows that the one answer
    // served both.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ZrUiScript::PushFileAnswer(QStringList{File(QStringLiteral("a.zsec")), File(QStringLiteral("b.zsec"))});
    ASSERT_TRUE(frame->OnCommand(kSecCmdOpenSection));
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    ASSERT_EQ(Windows().size(), 2u);
    for (CChildFrameSec* w : Windows())
        EXPECT_EQ(DocOf(w)->note, QStringLiteral("from backup"));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.zse~"))));
}

TEST_F(SectionWindowFlows, NewSectionMapOverAnOpenMapAsksAndKeepsTheOldFileUntilTheNewIsInPlace)
{
    CChildFrameSec* a = Open(QStringLiteral("a.zsec"));
    ASSERT_NE(a, nullptr);
    const QString path = File(QStringLiteral("a.zsec"));
    const QByteArray old = SecRead(path);
    // Set before the first call on purpose: with an answer ready, setupAsked staying 0 shows that
    // the refusal came before the page setup.
    setupAnswer = NewSectionPage{};

    // No to "already open": the open map stays, nothing is asked further.
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_EQ(NewSectionMapWithPageSetup(*frame, path, SecMapKind::Section), nullptr);
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("File a.zsec is already open, whether to overwrite it!")});
    EXPECT_EQ(setupAsked, 0);
    EXPECT_EQ(Windows().size(), 1u);
    EXPECT_EQ(SecRead(path), old);

    // Yes deletes and closes it; the file is gone, so nothing more is asked
    // about overwriting, and the new map is made and shown.
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ZrPageDocument* made = NewSectionMapWithPageSetup(*frame, path, SecMapKind::Section);
    // The replaced window goes by a deferred delete; without this it could still be counted beside
    // the new one.
    Settle();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(setupAsked, 1);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(Windows().front()->GetPageDoc(), made);
    EXPECT_TRUE(Held(path));
    // The new map was written to disk as part of being made, so there is nothing left to save.
    EXPECT_FALSE(made->IsModified());

    // Over a closed file: a failing write keeps the old file as it was.
    Write(QStringLiteral("c.zsec"), QStringLiteral("keep me"));
    const QByteArray kept = SecRead(File(QStringLiteral("c.zsec")));
    ZrPageDocument::SetBeforeRenameHook([](const QString&) { return false; });
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // Made as an integrated map because the section window from above is still open: the count of
    // integrated windows has to stay 0 if the failed attempt leaves no window behind.
    EXPECT_EQ(NewSectionMapWithPageSetup(*frame, File(QStringLiteral("c.zsec")), SecMapKind::Integrated), nullptr);
    ZrPageDocument::SetBeforeRenameHook({});
    EXPECT_EQ(SecRead(File(QStringLiteral("c.zsec"))), kept);
    EXPECT_EQ(Windows(SecMapKind::Integrated).size(), 0u);
}

TEST_F(SectionWindowFlows, TheBuildersPageIsALandscapeSheetWithoutMarginsNamedAfterTheFile)
{
    // Given without an extension; the checks below expect ".zsec" to be added to the file's path
    // and to the root view's name.
    ZrUiScript::PushFileAnswer(File(QStringLiteral("line1")));
    ZrPageDocument* made = NewSectionMap(*frame);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(newPages.size(), 1u);
    const NewSectionPage& p = newPages.front();
    EXPECT_EQ(p.paperName, QStringLiteral("Define"));
    EXPECT_EQ(p.layout, 0);
    EXPECT_DOUBLE_EQ(p.width, 29.7);
    EXPECT_DOUBLE_EQ(p.height, 21.0);
    EXPECT_EQ(p.topMargin + p.leftMargin + p.bottomMargin + p.rightMargin, 0.0);
    EXPECT_DOUBLE_EQ(p.mainView.xmin, 0.0);
    // With no margins the main view covers the whole sheet, so its far corner equals the paper's
    // width and height.
    EXPECT_DOUBLE_EQ(p.mainView.xmax, 29.7);
    EXPECT_DOUBLE_EQ(p.mainView.ymin, 0.0);
    EXPECT_DOUBLE_EQ(p.mainView.ymax, 21.0);
    EXPECT_EQ(p.rootViewName, QStringLiteral("line1.zsec"));
    // 0x93 is 9 * 16 + 3 = 147. The three colour bytes are equal, so this check does not depend on
    // whether red or blue comes first.
    EXPECT_EQ(p.frameColor, 0x00939393u); // RGB(147, 147, 147)
    CChildFrameSec* w = CChildFrameSec::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("line1.zsec")));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("line1.zsec"))));
}

TEST_F(SectionWindowFlows, HideAndShowActOnOneKindOnly)
{
    CChildFrameSec* a = Open(QStringLiteral("a.zsec"));
    CChildFrameSec* m = Open(QStringLiteral("m.zmap"), SecMapKind::Integrated);
    ASSERT_TRUE(a && m);
    ASSERT_TRUE(frame->OnCommand(10552)); // hide all integrated maps
    // Hiding leaves the window open and listed; its tree image changes to the hidden one, and
    // showing it again must bring back the image of its kind.
    EXPECT_TRUE(m->isHidden());
    EXPECT_EQ(m->TreeImage(), kTreeImageHidden);
    EXPECT_FALSE(a->isHidden());
    ASSERT_TRUE(frame->OnCommand(10553));
    EXPECT_FALSE(m->isHidden());
    EXPECT_EQ(m->TreeImage(), kTreeImageIntegrated);
}

} // namespace section_window_flow_tests
