// The map window's flows with scripted answers: closing with the save
// question, clone, rename, delete, save as, the backup timer, grid windows
// and maps held elsewhere.
#include "../../app/frame/FrameTestSupport.h"

#include "app/ZrDocTemplates.h"
#include "app/project/ZrProjectFile.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "map/model/MapHelpers.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/frame/CChildFrameMap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/frame/ZrMapWindows.h"
#include "platform/lock/ZrDocumentLock.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace zr;

namespace map_window_flow_tests {

// The cases open map windows on files in a scratch folder, act on them through the window, the
// frame's command ids or the workspace tree, and compare the bytes on disk, the file locks, the
// modified flag and the messages shown. NewMap, OpenMap and OpenGrid build a document first and
// then hand it to a window, and Edit makes it differ from its file. Answers are queued before the
// action that asks for them. Static hooks can make a save fail or declare documents busy, so
// TearDown takes them out again. Closed windows are deleted by deferred events, which is why
// Settle stands between a close and the look at what it left.
QByteArray MapWindowRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. The bytes need not form a map, since many cases just check that a
// file is left alone.
void MapWindowWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The destructor of f flushes and closes the file, so the bytes are on disk when this returns.
    f.write(bytes);
}

// A page with a unit and a scale and no layers, which is enough for a document that can be saved
// and read back.
std::unique_ptr<model::ZrBasemap> MapWindowPage(double scale = 50000)
{
    auto page = std::make_unique<model::ZrBasemap>();
    page->SetUnitName("m");
    page->SetScaleDenominator(scale);
    return page;
}

// Gives each case a frame with the map windows installed, an empty folder, and helpers that open,
// change and look up maps.
class MapWindowFlows : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        frametest::FrameTest::SetUp();
        InstallMapWindows(*frame);
        // The copies a clone makes open through the frame's map opener.
        frame->SetDocumentOpener(kProjectMap, [this](const QString& path, int) { return OpenMap(path) != nullptr; });
        // An opener reports success as a bool, so the nullptr of a file that can't be opened has
        // to be turned into false.
        frame->SetDocumentOpener(kProjectGrid, [this](const QString& path, int) {
            return OpenGrid(path) != nullptr;
        });
    }
    void TearDown() override
    {
        // The hooks go before the base teardown, so that nothing it does to the windows is refused
        // by a hook of the test.
        ZrDocument::SetBusyHooks({}, {});
        CMapDoc::SetBeforeRenameHook({});
        frametest::FrameTest::TearDown();
    }

    QString File(const QString& name) const { return QDir(dir.Path()).filePath(name); }

    // A new map saved at `name` and shown in a window.
    CChildFrameMap* NewMap(const QString& name, double scale = 50000)
    {
        auto doc = std::make_unique<CMapDoc>();
        doc->OnNewDocument();
        doc->SetBasemap(MapWindowPage(scale));
        // Saved before the window is made, so the window starts on a file that exists and has a
        // path.
        EXPECT_TRUE(doc->OnSaveDocument(File(name))) << doc->LastError().toStdString();
        return CChildFrameMap::Create(*frame, std::move(doc), kMapFrameMap);
    }
    // Reads the file as a real open does. An unreadable file gives nullptr, and no window is made
    // for it.
    CChildFrameMap* OpenMap(const QString& path)
    {
        auto doc = std::make_unique<CMapDoc>();
        if (!doc->OnOpenDocument(path))
            return nullptr;
        return CChildFrameMap::Create(*frame, std::move(doc), kMapFrameMap);
    }
    // A grid file shown as a map (the grid itself is not read here).
    CChildFrameMap* OpenGrid(const QString& path)
    {
        auto doc = std::make_unique<CMapDoc>();
        doc->SetBasemap(MapWindowPage());
        // The path is merely set and nothing is saved, so the grid's bytes stay as the test wrote
        // them.
        doc->SetPathName(path);
        return CChildFrameMap::Create(*frame, std::move(doc), kMapFrameGrid);
    }
    // Changes the page so that a save writes other bytes.
    static void Edit(CChildFrameMap* w)
    {
        // 12345 differs from the scales the cases make their maps with, so a save has to change
        // the bytes.
        w->GetMapDoc()->GetBasemap()->SetScaleDenominator(12345);
        // The page is changed directly and not through the document, so the flag is set here
        // explicitly.
        w->GetMapDoc()->SetModifiedFlag(true);
    }
    bool IsOpen(const QString& path) { return FindMapWindowByPath(*frame, path) != nullptr; }
    // Tells whether this process holds the lock on the file, whichever window or lock object took
    // it.
    static bool Held(const QString& path) { return ZrDocumentLock::IsOpenInProcess(path); }
    // Carries out pending deleteLater calls. No event loop runs between the steps of a test, so
    // closed windows would otherwise linger.
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Empty at the start of a test, so cases may list the folder and expect just their own files.
    zrtest::ScratchDir dir;
};

// Closing a modified map: each answer and what stays behind.
TEST_F(MapWindowFlows, CloseAsksToSaveAndEachAnswerKeepsWhatItShould)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool saveFails;
        bool staysOpen;
        bool fileRewritten;
        bool backupKept;
    };
    // In each row the backup stays exactly when the window stays: as long as there are unsaved
    // changes in an open map, their copy must not be removed.
    const Case cases[] = {
        {"cancel", QMessageBox::Cancel, false, true, false, true},
        {"no", QMessageBox::No, false, false, false, false},
        {"yes", QMessageBox::Yes, false, false, true, false},
        {"yes, save fails", QMessageBox::Yes, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = File(QStringLiteral("a.map"));
        CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
        ASSERT_NE(w, nullptr);
        const QByteArray before = MapWindowRead(path);
        Edit(w);
        // The tick is called directly and not waited for. It makes the backup whose fate each row
        // checks.
        w->OnBackupTimer();
        ASSERT_TRUE(QFile::exists(File(QStringLiteral("a.ma~"))));
        // A hook that returns false makes the save fail before the file is replaced, so the old
        // bytes have to survive. An empty function takes the hook out.
        CMapDoc::SetBeforeRenameHook(c.saveFails ? std::function<bool(const QString&)>([](const QString&) { return false; })
                                                 : std::function<bool(const QString&)>());
        ZrUiScript::ClearRecords();
        ZrUiScript::PushMessageAnswer(c.answer);
        // A QPointer becomes null when the window is deleted, so it can be tested after Settle,
        // where w itself may dangle.
        QPointer<CChildFrameMap> guard(w);
        EXPECT_EQ(w->CloseMap(), !c.staysOpen);
        // Taken out at once, so the failure is limited to this one close.
        CMapDoc::SetBeforeRenameHook({});
        Settle();
        ASSERT_FALSE(ZrUiScript::ShownMessages().isEmpty());
        EXPECT_EQ(ZrUiScript::ShownMessages().first(), QStringLiteral("Save the geological map a.map?"));
        EXPECT_EQ(IsOpen(path), c.staysOpen);
        EXPECT_EQ(Held(path), c.staysOpen);
        EXPECT_EQ(MapWindowRead(path) != before, c.fileRewritten);
        EXPECT_EQ(QFile::exists(File(QStringLiteral("a.ma~"))), c.backupKept);
        if (c.staysOpen) {
            ASSERT_TRUE(guard);
            EXPECT_TRUE(guard->GetMapDoc()->IsModified());
            EXPECT_EQ(frame->ActiveChildFrame(), guard.data());
            // A failed save says why instead of closing.
            EXPECT_EQ(ZrUiScript::ShownMessages().size(), c.saveFails ? 2 : 1);
            // The window that stayed has to go before the next row makes a.map anew.
            ASSERT_TRUE(guard->CloseWithoutSaving());
            Settle();
        }
        EXPECT_FALSE(IsOpen(path));
        QFile::remove(path);
        QFile::remove(File(QStringLiteral("a.ma~")));
    }
}

TEST_F(MapWindowFlows, CloseAllStopsAtTheFirstCancelAndLeavesGrids)
{
    MapWindowWrite(File(QStringLiteral("g.grd")), "grid");
    // The grid is there to show that closing the maps passes it over.
    CChildFrameMap* grid = OpenGrid(File(QStringLiteral("g.grd")));
    CChildFrameMap* a = NewMap(QStringLiteral("a.map"));
    CChildFrameMap* b = NewMap(QStringLiteral("b.map"));
    Edit(a);
    Edit(b);
    // b is active and asked first.
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(CloseAllMapFrames(*frame, kMapFrameMap));
    Settle();
    // A single question: the Cancel for b ended the round before a was asked, and all three
    // windows are still there.
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{"Save the geological map b.map?"});
    EXPECT_EQ(MapWindows(*frame).size(), 3u);

    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // Command 33055 makes the same round for both modified maps. Two answers are queued because
    // each map asks for itself, while the grid neither asks nor closes.
    ASSERT_TRUE(frame->OnCommand(33055));
    Settle();
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 2);
    ASSERT_EQ(MapWindows(*frame).size(), 1u);
    EXPECT_EQ(MapWindows(*frame).front(), grid);
}

TEST_F(MapWindowFlows, GridWindowsAreNeverSavedLockedOrBackedUp)
{
    const QString path = File(QStringLiteral("g.GRD"));
    MapWindowWrite(path, "grid bytes");
    CChildFrameMap* grid = OpenGrid(path);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsGridWindow());
    EXPECT_EQ(grid->WorkspaceCategory(), QStringLiteral("Grid"));
    EXPECT_FALSE(grid->IsMapFileLocked());
    EXPECT_FALSE(Held(path));
    // Without a running timer there is no regular backup. The tick is called directly below to
    // show that even then nothing is written.
    EXPECT_FALSE(grid->BackupTimerActive());

    Edit(grid);
    grid->OnBackupTimer();
    EXPECT_FALSE(grid->SaveMap());
    ZrCommandState state;
    // The frame knows the save command 2322 and so returns true, but a grid in front has to leave
    // it disabled.
    EXPECT_TRUE(frame->OnUpdateCommand(2322, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_EQ(MapWindowRead(path), QByteArray("grid bytes"));
    // Hidden files are listed too, so a backup, lock or temporary file with a leading dot would
    // show up.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"g.GRD"});

    // Closed without a question, modified or not.
    EXPECT_TRUE(grid->CloseMap());
    Settle();
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(MapWindows(*frame).empty());
    EXPECT_EQ(MapWindowRead(path), QByteArray("grid bytes"));
}

TEST_F(MapWindowFlows, BackupTimerWritesTheWholeMapBesideIt)
{
    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->BackupTimerActive());
    // 600000 milliseconds are ten minutes.
    EXPECT_EQ(w->BackupTimerInterval(), 600000);
    // The last letter of the extension gives way to a tilde, so a.map and a.ma~ lie side by side.
    EXPECT_EQ(w->MapBackupPath(), File(QStringLiteral("a.ma~")));

    // Also when nothing changed: the backup is a complete map file.
    w->OnBackupTimer();
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("a.ma~"))), MapWindowRead(File(QStringLiteral("a.map"))));
    Edit(w);
    w->OnBackupTimer();
    // Opened as a document and not compared byte by byte, to show that the backup can be read and
    // holds the edit, which a.map does not have yet.
    CMapDoc copy;
    ASSERT_TRUE(copy.OnOpenDocument(File(QStringLiteral("a.ma~"))));
    EXPECT_EQ(copy.GetBasemap()->GetScaleDenominator(), 12345);

    // Saving makes the backup unnecessary.
    ASSERT_TRUE(frame->OnCommand(2322));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.ma~"))));
    EXPECT_FALSE(w->GetMapDoc()->IsModified());
    // The save must leave the window holding the lock on its file.
    EXPECT_TRUE(Held(File(QStringLiteral("a.map"))));
}

TEST_F(MapWindowFlows, CloneTakesTheFirstFreeNumberAndOpensTheCopy)
{
    const QString folder = dir.Path() + QLatin1Char('/');
    struct Case {
        QStringList existing;
        const char* expected;
    };
    // The plain name is taken if it is free; otherwise _1, _2 and so on are tried in turn. Gaps
    // are filled: with a.map and a_2.map present the answer is a_1.map.
    const Case names[] = {
        {{}, "a.map"},
        {{"a.map"}, "a_1.map"},
        {{"a.map", "a_1.map"}, "a_2.map"},
        {{"a.map", "a_2.map"}, "a_1.map"},
    };
    for (const Case& c : names) {
        for (const QString& f : c.existing)
            MapWindowWrite(folder + f, "x");
        EXPECT_EQ(CChildFrameMap::FreeCloneName(folder, QStringLiteral("a.map")), QString::fromLatin1(c.expected));
        for (const QString& f : c.existing)
            QFile::remove(folder + f);
    }

    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    // Takes the number 1, so the clone has to become a_2.map and leave this file as it is.
    MapWindowWrite(File(QStringLiteral("a_1.map")), "someone else's");
    Edit(w);
    // "No" clones the file as it is on disk.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // Read before the command, since the clone has to match the file and not the edited page in
    // the window.
    const QByteArray onDisk = MapWindowRead(File(QStringLiteral("a.map")));
    ASSERT_TRUE(frame->OnCommand(33000));
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{"The map has been modified, whether to save it"});
    EXPECT_EQ(ZrUiScript::ShownCaptions(), QStringList{"Clone Database"});
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("a_2.map"))), onDisk);
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("a_1.map"))), QByteArray("someone else's"));
    // The clone opens in a window of its own, with its own lock beside that of the original.
    CChildFrameMap* copy = FindMapWindowByPath(*frame, File(QStringLiteral("a_2.map")));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, w);
    EXPECT_TRUE(Held(File(QStringLiteral("a.map"))));
    EXPECT_TRUE(Held(File(QStringLiteral("a_2.map"))));
    // After "No" the changes are still unsaved in the original window.
    EXPECT_TRUE(w->GetMapDoc()->IsModified());

    // "Yes" with a save that fails copies nothing: the copy would lack the changes.
    ZrUiScript::ClearRecords();
    CMapDoc::SetBeforeRenameHook([](const QString&) { return false; });
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // An empty path is the sign that no copy was made.
    EXPECT_TRUE(w->CloneMap().isEmpty());
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a_3.map"))));
    // The question, and then the message about the failed save.
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 2);
}

TEST_F(MapWindowFlows, RenameOntoATakenNameOffersTheNextFreeOneAndTheBackupFollows)
{
    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    Edit(w);
    w->OnBackupTimer();
    // Taken before the rename, to show afterwards that both files were moved and not written anew
    // from the edited page.
    const QByteArray mapBytes = MapWindowRead(File(QStringLiteral("a.map")));
    const QByteArray backupBytes = MapWindowRead(File(QStringLiteral("a.ma~")));
    MapWindowWrite(File(QStringLiteral("b.map")), "other map");

    // No keeps everything.
    QString name = QStringLiteral("b.map");
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(w->RenameMap(name));
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{"Do you want to rename a.map to b(2).map?"});
    EXPECT_EQ(ZrUiScript::ShownCaptions(), QStringList{"Rename"});
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("a.map")));
    EXPECT_TRUE(Held(File(QStringLiteral("a.map"))));

    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(w->RenameMap(name));
    EXPECT_EQ(name, QStringLiteral("b(2).map"));
    // The name is kept in the window, its title, the document and the page. If one of them kept
    // the old path, a later save or backup could go to the wrong file.
    EXPECT_EQ(w->MapName(), name);
    EXPECT_EQ(w->windowTitle(), name);
    EXPECT_EQ(w->MapPath(), File(name));
    EXPECT_EQ(w->GetFilePath(), File(name));
    EXPECT_EQ(w->GetMapDoc()->GetPathName(), File(name));
    EXPECT_EQ(w->GetMapDoc()->GetBasemap()->GetFilePath(), File(name));
    EXPECT_EQ(MapWindowRead(File(name)), mapBytes);
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("b(2).ma~"))), backupBytes);
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("b.map"))), QByteArray("other map"));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.map"))));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.ma~"))));
    // The lock has to move along: held on the new path and given up on the old one.
    EXPECT_TRUE(Held(File(name)));
    EXPECT_FALSE(Held(File(QStringLiteral("a.map"))));
    // Renaming keeps unsaved changes to be asked about.
    EXPECT_TRUE(w->GetMapDoc()->IsModified());
    // The backup goes on under the new name.
    w->OnBackupTimer();
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("b(2).ma~"))));
}

TEST_F(MapWindowFlows, RenameThatFailsOnDiskOrIsRefusedKeepsTheOldName)
{
    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    const QString old = File(QStringLiteral("a.map"));
    struct Case {
        const char* name;
        const char* message;
    };
    // A dangling link does not count as a file, yet a rename onto it fails.
    ASSERT_TRUE(QFile::link(File(QStringLiteral("nowhere")), File(QStringLiteral("c.map"))));
    // The first row fails on disk, and the other two are refused for a character in the name. Each
    // has to end with one message and nothing changed.
    const Case cases[] = {
        {"c.map", "a.map could not be renamed to c.map:"},
        {"x\"y.map", "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"x:y.map", "File name cannot contains any of the following characters:\\ / : * ? < > |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZrUiScript::ClearRecords();
        // A fresh string for each row, since RenameMap may write to it.
        QString name = QString::fromUtf8(c.name);
        EXPECT_FALSE(w->RenameMap(name));
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        // Just a part is compared, because the text after the colon gives the reason and may
        // differ from system to system.
        EXPECT_TRUE(ZrUiScript::ShownMessages().first().contains(QString::fromUtf8(c.message)))
            << ZrUiScript::ShownMessages().first().toStdString();
        EXPECT_EQ(w->MapName(), QStringLiteral("a.map"));
        EXPECT_EQ(w->MapPath(), old);
        EXPECT_EQ(w->GetMapDoc()->GetPathName(), old);
        EXPECT_TRUE(QFile::exists(old));
        // If the rename lets go of the lock on its way, it has to take it back when it fails.
        EXPECT_TRUE(Held(old));
    }
}

TEST_F(MapWindowFlows, TreeRenameGoesThroughTheWindow)
{
    // The workspace tree has to exist before the hooks can connect it, and both come before the
    // window, so that the window gets its item.
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    MapWindowsOf(*frame)->EnsureWorkspaceHooks();
    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    MapWindowWrite(File(QStringLiteral("b.map")), "other map");
    CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    QTreeWidgetItem* item = tree->ItemOf(w);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CZrProTreeCtrl::CategoryOf(item), QStringLiteral("Map"));
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The typed b has no extension. It becomes b.map, which is taken, so the window offers
    // b(2).map and the item shows the name finally used.
    EXPECT_TRUE(tree->CommitRename(item, QStringLiteral("b")));
    EXPECT_EQ(item->text(0), QStringLiteral("b(2).map"));
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("b(2).map")));

    // A map the project lists without a window opens from the tree.
    QTreeWidgetItem* listed = tree->AddListedDocument(QStringLiteral("Map"), File(QStringLiteral("b.map")));
    ASSERT_NE(listed, nullptr);
    // The text written above is no map and could not be opened, so the file is emptied and then
    // saved over with a real page.
    MapWindowWrite(File(QStringLiteral("b.map")), QByteArray());
    {
        // The block ends the writing document before the tree opens the same file.
        CMapDoc writer;
        writer.SetBasemap(MapWindowPage());
        ASSERT_TRUE(writer.OnSaveDocument(File(QStringLiteral("b.map"))));
    }
    tree->ActivateItem(listed);
    EXPECT_NE(FindMapWindowByPath(*frame, File(QStringLiteral("b.map"))), nullptr);
}

TEST_F(MapWindowFlows, DeleteSendsTheMapToTheTrashWithItsBackup)
{
    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    Edit(w);
    w->OnBackupTimer();
    // The unsaved edit doesn't hold the deletion up, and the window closes with the file.
    EXPECT_TRUE(w->DeleteMapFile());
    Settle();
    // Nothing asked (the tree asks before), nothing left.
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.map"))));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.ma~"))));
    // A lock left behind would keep the name blocked for the rest of the process.
    EXPECT_FALSE(Held(File(QStringLiteral("a.map"))));
    EXPECT_TRUE(MapWindows(*frame).empty());
}

TEST_F(MapWindowFlows, SaveAsMovesTheWindowToTheNewFile)
{
    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    CChildFrameMap* other = NewMap(QStringLiteral("held.map"));
    // Making the second map brought it to the front, and the commands act on the active window.
    frame->ActivateChildFrame(w);
    Edit(w);
    w->OnBackupTimer();
    const QByteArray before = MapWindowRead(File(QStringLiteral("a.map")));

    // A file another window holds is not written over.
    ZrUiScript::PushFileAnswer(File(QStringLiteral("held.map")));
    const QByteArray held = MapWindowRead(File(QStringLiteral("held.map")));
    // The command counts as handled even though the save is refused. The refusal shows in the
    // message, the unchanged bytes and the old path.
    ASSERT_TRUE(frame->OnCommand(2323));
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("held.map"))), held);
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("a.map")));
    ASSERT_NE(other, nullptr);

    // A name without extension gets ".map".
    ZrUiScript::PushFileAnswer(File(QStringLiteral("c")));
    ASSERT_TRUE(frame->OnCommand(2323));
    const QString c = File(QStringLiteral("c.map"));
    EXPECT_EQ(w->MapPath(), c);
    EXPECT_EQ(w->MapName(), QStringLiteral("c.map"));
    EXPECT_TRUE(Held(c));
    EXPECT_FALSE(Held(File(QStringLiteral("a.map"))));
    // The old file keeps its bytes from before the edit: the changes go to the new file, and the
    // backup under the old name is dropped.
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("a.map"))), before);
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("a.ma~"))));
    EXPECT_FALSE(w->GetMapDoc()->IsModified());

    // Save and the backup follow the new file.
    Edit(w);
    // c.map already holds the 12345 that Edit sets, so another number is needed to prove that this
    // save reached the file.
    w->GetMapDoc()->GetBasemap()->SetScaleDenominator(777);
    ASSERT_TRUE(frame->OnCommand(2322));
    CMapDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(c));
    EXPECT_EQ(reread.GetBasemap()->GetScaleDenominator(), 777);
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("a.map"))), before);
}

TEST_F(MapWindowFlows, MapHeldElsewhereOpensReadOnlyWithAMessageAndKeepsItsOwnersBackup)
{
    const QString path = File(QStringLiteral("a.map"));
    {
        // The document that writes the map is gone at the end of the block, before the owner below
        // asks for the lock.
        CMapDoc writer;
        writer.SetBasemap(MapWindowPage());
        ASSERT_TRUE(writer.OnSaveDocument(path));
    }
    // Plays the other holder of the map. It takes the lock before the window opens, so the window
    // can't get it.
    ZrDocumentLock owner;
    ASSERT_TRUE(owner.Acquire(path));
    // Lies where the window's own backup would go, so a wrong write or removal would be noticed.
    MapWindowWrite(File(QStringLiteral("a.ma~")), "owner's backup");
    CChildFrameMap* w = OpenMap(path);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetMapDoc()->IsReadOnly());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().first().contains(QStringLiteral("read-only")));

    // Neither a backup tick, a save nor deleting touches the owner's files.
    const QByteArray bytes = MapWindowRead(path);
    // Changed on purpose: with unsaved changes the tick and the save would have something to
    // write.
    Edit(w);
    w->OnBackupTimer();
    EXPECT_FALSE(w->SaveMap());
    EXPECT_FALSE(w->DeleteMapFile());
    QString name = QStringLiteral("b.map");
    EXPECT_FALSE(w->RenameMap(name));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("b.map"))));
    EXPECT_EQ(MapWindowRead(path), bytes);
    // A read-only map with changes still asks on closing, so an answer has to be ready.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_TRUE(w->CloseMap());
    Settle();
    // Closing normally removes the backup of a map. Here the file belongs to the owner of the lock
    // and must survive.
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("a.ma~"))), QByteArray("owner's backup"));
    EXPECT_TRUE(owner.IsHeld());
}

TEST_F(MapWindowFlows, ActivationShowsCoordinateSystemAndScaleInTheStatusBar)
{
    CChildFrameMap* a = NewMap(QStringLiteral("a.map"), 50000);
    CChildFrameMap* b = NewMap(QStringLiteral("b.map"), 25000);
    ASSERT_NE(b, nullptr);
    // Pane 1 shows the coordinate system, pane 2 the position and pane 3 the scale. The page has
    // no system set, and b, made last, is the window in front.
    EXPECT_EQ(frame->PaneText(1), QStringLiteral("Coordinate System: Not Set"));
    EXPECT_EQ(frame->PaneText(3), QStringLiteral("Scale 1:25000"));
    EXPECT_EQ(frame->PaneTip(3), QStringLiteral("Scale 1:25000"));
    frame->ActivateChildFrame(a);
    EXPECT_EQ(frame->PaneText(3), QStringLiteral("Scale 1:50000"));
    // The view's read-out goes to the position pane of the active window only.
    emit b->GetMapView()->cursorTextChanged(QStringLiteral("X=1 Y=2"));
    // Windows behind still send their read-out, so the frame has to ignore what doesn't come from
    // the active one.
    EXPECT_NE(frame->PaneText(2), QStringLiteral("X=1 Y=2"));
    emit a->GetMapView()->cursorTextChanged(QStringLiteral("X=3 Y=4"));
    EXPECT_EQ(frame->PaneText(2), QStringLiteral("X=3 Y=4"));

    // Another kind of window in front: the map's read-out and scale go.
    auto* other = new frametest::FakeFrame(ZrDocKind::Database, File(QStringLiteral("d.zdb")));
    frame->AddChildFrame(other);
    // Without a map in front the panes return to their default texts, or they would show values of
    // a map the user isn't looking at.
    EXPECT_EQ(frame->PaneText(2), QStringLiteral("Coordinate Position"));
    EXPECT_EQ(frame->PaneText(3), QStringLiteral("Display Scale Bar"));
    emit a->GetMapView()->cursorTextChanged(QStringLiteral("X=5 Y=6"));
    EXPECT_EQ(frame->PaneText(2), QStringLiteral("Coordinate Position")) << "a map behind writes nothing";
    // The map back in front shows its own again.
    frame->ActivateChildFrame(a);
    EXPECT_EQ(frame->PaneText(3), QStringLiteral("Scale 1:50000"));
}

TEST_F(MapWindowFlows, TheScaleReadsAlikeWhereverItIsShown)
{
    // Whole numbers get no decimals, a million is written out and not as 1e+06, and a fraction
    // keeps its digits, as in 12345.678901.
    const struct {
        double denominator;
        const char* text;
    } cases[] = {{25000, "1:25000"}, {2500.5, "1:2500.5"}, {1e6, "1:1000000"}, {12345.678901, "1:12345.678901"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(model::MapScaleText(c.denominator), QString::fromLatin1(c.text));
        // The status bar has to put its label before the very same text and not format the number
        // a second time.
        EXPECT_EQ(CChildFrameMap::ScalePaneText(c.denominator), QStringLiteral("Scale ") + QString::fromLatin1(c.text));
    }
    // Language 0 gives the Chinese label, while the ratio is written the same way.
    zr::SetLanguage(0);
    EXPECT_EQ(CChildFrameMap::ScalePaneText(25000), QString::fromUtf8("比例尺 1:25000"));
}

TEST_F(MapWindowFlows, MapCommandsNeedAnActiveMapWindow)
{
    // The frame has to know each command even with no window open, hence true with the state
    // disabled. In the other cases 2322 saves, 2323 saves under a new name, 33000 clones and 33055
    // closes the maps.
    for (int id : {2322, 2323, 33076, 33000, 33001, 33055}) {
        ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(id, state)) << id;
        EXPECT_FALSE(state.enabled) << id;
    }
    // One open map is enough to enable the same six commands.
    NewMap(QStringLiteral("a.map"));
    for (int id : {2322, 2323, 33076, 33000, 33001, 33055}) {
        ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(id, state)) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
}

TEST_F(MapWindowFlows, TheMapTemplateMakesMapWindowsOnly)
{
    ASSERT_TRUE(ZrDocTemplates::HasFrameMaker(ZrDocKind::Map));
    auto plain = std::make_unique<ZrDocument>();
    // A plain ZrDocument is no CMapDoc, so the maker has to answer nullptr and not build a window
    // around it.
    EXPECT_EQ(ZrDocTemplates::CreateFrame(ZrDocKind::Map, *frame, std::move(plain), kMapFrameMap), nullptr);
    auto doc = std::make_unique<CMapDoc>();
    doc->SetBasemap(MapWindowPage());
    ASSERT_TRUE(doc->OnSaveDocument(File(QStringLiteral("a.map"))));
    // The map document, given in the same way, becomes a window that is active and carries the
    // path of its file.
    ZrChildFrame* made = ZrDocTemplates::CreateFrame(ZrDocKind::Map, *frame, std::move(doc), kMapFrameMap);
    ASSERT_NE(CChildFrameMap::From(made), nullptr);
    EXPECT_EQ(frame->ActiveChildFrame(), made);
    EXPECT_EQ(made->GetFilePath(), File(QStringLiteral("a.map")));
}

TEST_F(MapWindowFlows, CloseBoxHidesTheWindowAndKeepsTheMapOpen)
{
    CChildFrameMap* a = NewMap(QStringLiteral("a.map"));
    CChildFrameMap* b = NewMap(QStringLiteral("b.map"));
    Edit(b);
    // close() returns false because the window doesn't accept being closed; it hides instead, so
    // nothing is asked and nothing is lost.
    EXPECT_FALSE(b->close());
    Settle();
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    ASSERT_EQ(MapWindows(*frame).size(), 2u);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(b->TreeImage(), kTreeImageHidden);
    EXPECT_TRUE(b->GetMapDoc()->IsModified());
    EXPECT_TRUE(Held(File(QStringLiteral("b.map"))));
    // The hidden window gives up being active, and the other map takes its place.
    EXPECT_EQ(frame->ActiveChildFrame(), a);
}

TEST_F(MapWindowFlows, AMaximisedMapWindowShowsOnlyThePlanMapLayerPane)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    QDockWidget* plan = frame->Pane(33052);
    QDockWidget* section = frame->Pane(32775);
    ASSERT_TRUE(plan && section);
    // Both panes start the wrong way round, so opening the map has to change the two of them.
    plan->hide();
    section->show();
    CChildFrameMap* a = NewMap(QStringLiteral("a.map"));
    // Checks the setup, since the panes are switched for a maximised window only.
    ASSERT_TRUE(a->isMaximized());
    EXPECT_TRUE(plan->isVisible());
    EXPECT_FALSE(section->isVisible());

    // A window that is not maximised leaves the panes as they are.
    a->showNormal();
    plan->hide();
    section->show();
    // Called directly to repeat the activation while the window is not maximised; the panes, again
    // the wrong way round, have to stay so.
    a->OnChildActivate();
    EXPECT_FALSE(plan->isVisible());
    EXPECT_TRUE(section->isVisible());
}

TEST_F(MapWindowFlows, ABusyMapRefusesEveryWindowOperation)
{
    CChildFrameMap* w = NewMap(QStringLiteral("a.map"));
    Edit(w);
    const QByteArray bytes = MapWindowRead(File(QStringLiteral("a.map")));
    // Each entry returns whether the operation went through. CloneMap gives a path, so a path that
    // isn't empty stands for true.
    const std::pair<const char*, std::function<bool()>> actions[] = {
        {"close", [w] { return w->CloseMap(); }},
        {"close without saving", [w] { return w->CloseWithoutSaving(); }},
        {"delete", [w] { return w->DeleteMapFile(); }},
        {"clone", [w] { return !w->CloneMap().isEmpty(); }},
        {"rename", [w] {
             QString name = QStringLiteral("b.map");
             return w->RenameMap(name);
         }},
        {"save", [w] { return w->SaveMap(); }},
        {"save as", [w, this] { return w->SaveMapAs(File(QStringLiteral("c.map"))); }},
    };
    int refusals = 0;
    // The first hook calls every document busy. The second is called for each refusal, and here it
    // counts in place of a message to the user.
    ZrDocument::SetBusyHooks([](const void*) { return true; }, [&refusals](const void*, QWidget*) {
        ++refusals;
        return true;
    });
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        const int before = refusals;
        EXPECT_FALSE(action());
        // Exactly one refusal for each action: none would mean the check is missing, and two would
        // tell the user twice.
        EXPECT_EQ(refusals, before + 1);
    }
    ZrDocument::SetBusyHooks({}, {});
    // A window closed by mistake would be deleted here and then be missing from the lookup below.
    Settle();
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    // No copy, renamed file or second save may have appeared in the folder.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"a.map"});
    EXPECT_EQ(MapWindowRead(File(QStringLiteral("a.map"))), bytes);
    EXPECT_EQ(FindMapWindowByPath(*frame, File(QStringLiteral("a.map"))), w);
    EXPECT_TRUE(w->GetMapDoc()->IsModified());
}

TEST_F(MapWindowFlows, RenamingAGridCarriesItsLayerAndTheMapsThatShowIt)
{
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    MapWindowsOf(*frame)->EnsureWorkspaceHooks();
    const QString grd = File(QStringLiteral("g.grd"));
    MapWindowWrite(grd, "grid bytes");
    // Adds a layer that refers to the grid file by its path, as a map showing the grid does. The
    // page takes the layer over.
    const auto addGridLayer = [&grd](CChildFrameMap* w, const char* name) {
        auto layer = std::make_unique<model::ZrGrid>();
        layer->name = QString::fromLatin1(name);
        layer->SetViewName(model::kViewData);
        layer->SetGridPath(grd);
        w->GetMapDoc()->GetBasemap()->AddGroup(std::move(layer));
    };
    CChildFrameMap* map1 = NewMap(QStringLiteral("one.map"));
    CChildFrameMap* map2 = NewMap(QStringLiteral("two.map"));
    addGridLayer(map1, "g_GRD");
    addGridLayer(map2, "g_GRD");
    CChildFrameMap* grid = OpenGrid(grd);
    addGridLayer(grid, "g_GRD");

    CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    QTreeWidgetItem* item = tree->ItemOf(grid);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CZrProTreeCtrl::CategoryOf(item), QStringLiteral("Grid"));
    // The typed h becomes h.grd. The window's own layer follows in path and in name, from g_GRD to
    // h_GRD.
    ASSERT_TRUE(tree->CommitRename(item, QStringLiteral("h")));
    const QString renamed = File(QStringLiteral("h.grd"));
    EXPECT_EQ(MapWindowRead(renamed), QByteArray("grid bytes"));
    EXPECT_FALSE(QFile::exists(grd));
    model::ZrGrid* own = grid->GetMapDoc()->GetBasemap()->FindFirstGrid();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetGridPath(), renamed);
    EXPECT_EQ(own->name, QStringLiteral("h_GRD"));
    EXPECT_EQ(grid->GetMapDoc()->GetBasemap()->GetFilePath(), renamed);
    // Both maps refer to the grid by path, so a rename that left them alone would leave their
    // layers pointing at a file that is gone.
    for (CChildFrameMap* map : {map1, map2}) {
        EXPECT_EQ(map->GetMapDoc()->GetBasemap()->FindFirstGrid()->GetGridPath(), renamed);
        // The saved map must learn the grid's new name.
        EXPECT_TRUE(map->GetMapDoc()->IsModified());
    }
}

} // namespace map_window_flow_tests
