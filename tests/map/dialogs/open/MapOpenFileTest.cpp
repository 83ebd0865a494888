// Opening map files: the round trip into a window, the offer to restore a
// backup (asked once per batch), empty files, and maps another program holds.
#include "OpenTestSupport.h"

#include "app/project/ZrProjectFile.h"
#include "platform/lock/ZrDocumentLock.h"

using namespace zr;

namespace map_open_file_tests {

using opentest::OpenersTest;

class MapOpenFile : public OpenersTest {};

TEST_F(MapOpenFile, OpensTheMapInAWindowAndActivatesItWhenAskedAgainInOtherCase)
{
    const QString path = SaveMap(QStringLiteral("a.map"), 25000);
    const QByteArray before = opentest::ReadBytes(path);
    EXPECT_TRUE(OpenMapFile(*frame, path));
    ASSERT_EQ(Windows().size(), 1u);
    CChildFrameMap* w = Windows().front();
    EXPECT_EQ(w->MapFrameKind(), kMapFrameMap);
    EXPECT_EQ(w->GetFilePath(), path);
    ASSERT_NE(Page(w), nullptr);
    EXPECT_EQ(Page(w)->GetScaleDenominator(), 25000);
    EXPECT_FALSE(w->GetMapDoc()->IsModified());
    EXPECT_TRUE(ZrDocumentLock::IsOpenInProcess(path)) << "the window holds its map";

    // The same file by another spelling only brings its window forward.
    EXPECT_FALSE(OpenMapFile(*frame, File(QStringLiteral("A.MAP"))));
    EXPECT_EQ(Windows().size(), 1u);

    // A file of its own that differs only in case is another map.
    const QString upper = SaveMap(QStringLiteral("A.map"), 999);
    EXPECT_TRUE(OpenMapFile(*frame, upper));
    EXPECT_EQ(Windows().size(), 2u);
    EXPECT_EQ(Page(FindMapWindowByPath(*frame, upper))->GetScaleDenominator(), 999);
    // A link to the open map is the open map.
    const QString link = File(QStringLiteral("link.map"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(OpenMapFile(*frame, link));
    EXPECT_EQ(Windows().size(), 2u);

    // Saved again unchanged, the file is the same bytes.
    ASSERT_TRUE(w->SaveMap());
    EXPECT_EQ(opentest::ReadBytes(path), before);
}

// The backup beside a map: what each answer and each mode leaves on disk.
TEST_F(MapOpenFile, BackupIsRestoredByRenameOnlyWhenAgreed)
{
    struct Case {
        const char* name;
        int mode;
        QMessageBox::StandardButton answer;  // NoButton: no question expected
        bool restored;
        // The pid in a lock file left beside the map: 0 none, else one of a
        // program that has died (a crash).
        qint64 lockPid = 0;
    };
    const Case cases[] = {
        {"ask, Yes", kMapRecoveryAsk, QMessageBox::Yes, true},
        {"ask, No", kMapRecoveryAsk, QMessageBox::No, false},
        {"restore", kMapRecoveryRestore, QMessageBox::NoButton, true},
        {"keep", kMapRecoveryKeep, QMessageBox::NoButton, false},
        {"ask after a crash, Yes", kMapRecoveryAsk, QMessageBox::Yes, true, 999999999},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("m%1.map").arg(n++);
        const QString path = SaveMap(name, 1000);
        const QString backup = CMapDoc::BackupPath(path);
        QFile::copy(SaveMap(QStringLiteral("other.map"), 7777), backup);
        if (c.lockPid)
            opentest::WriteText(ZrDocumentLock::LockFilePath(path), QByteArray::number(c.lockPid) + "\nzoral\n\n");
        ZrUiScript::ClearRecords();
        if (c.answer != QMessageBox::NoButton)
            ZrUiScript::PushMessageAnswer(c.answer);
        EXPECT_TRUE(OpenMapFile(*frame, path, c.mode));
        EXPECT_EQ(Shown(), c.answer != QMessageBox::NoButton ? 1 : 0);
        CChildFrameMap* w = FindMapWindowByPath(*frame, path);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Page(w)->GetScaleDenominator(), c.restored ? 7777 : 1000);
        EXPECT_EQ(QFileInfo::exists(backup), !c.restored);
        QFile::remove(backup);
        QFile::remove(ZrDocumentLock::LockFilePath(path));
        w->CloseWithoutSaving();
        // Each case is a batch of its own.
        QCoreApplication::processEvents();
        Settle();
    }
}

TEST_F(MapOpenFile, OneOpenMapBatchAsksOnceAndTheNextBatchAsksAgain)
{
    const QString other = SaveMap(QStringLiteral("other.map"), 7777);
    QStringList paths;
    for (const char* name : {"b1.map", "b2.map"}) {
        paths << SaveMap(QLatin1String(name), 1000);
        QFile::copy(other, CMapDoc::BackupPath(paths.last()));
    }
    ZrUiScript::PushFileAnswer(paths);
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_EQ(OnOpenMap(*frame), 2);
    EXPECT_EQ(Shown(), 1);
    for (const QString& p : paths)
        EXPECT_EQ(Page(FindMapWindowByPath(*frame, p))->GetScaleDenominator(), 7777);

    // A later open is a new batch: it asks again.
    const QString third = SaveMap(QStringLiteral("b3.map"), 1000);
    QFile::copy(other, CMapDoc::BackupPath(third));
    ZrUiScript::PushFileAnswer(QStringList{third});
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_EQ(OnOpenMap(*frame), 1);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(Page(FindMapWindowByPath(*frame, third))->GetScaleDenominator(), 1000);
}

TEST_F(MapOpenFile, EmptyOrDamagedFileOpensNoWindowAndSaysWhy)
{
    const QString empty = File(QStringLiteral("empty.map"));
    opentest::WriteText(empty, QByteArray());
    EXPECT_FALSE(OpenMapFile(*frame, empty));
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(LastMessage(), QStringLiteral("The opened file is empty!"));
    EXPECT_EQ(Shown(), 1);

    const QString damaged = File(QStringLiteral("damaged.map"));
    QByteArray bytes = opentest::ReadBytes(SaveMap(QStringLiteral("good.map")));
    bytes.truncate(bytes.size() / 2);
    opentest::WriteText(damaged, bytes);
    EXPECT_FALSE(OpenMapFile(*frame, damaged));
    EXPECT_TRUE(Windows().empty());
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("damaged.map"))) << LastMessage().toStdString();
    EXPECT_FALSE(ZrDocumentLock::IsOpenInProcess(damaged));
}

TEST_F(MapOpenFile, MapHeldElsewhereOpensReadOnlyWithAMessage)
{
    const QString path = SaveMap(QStringLiteral("held.map"), 1000);
    // The holder's live backup is not offered as a leftover.
    QFile::copy(SaveMap(QStringLiteral("live.map"), 7777), CMapDoc::BackupPath(path));
    ZrDocumentLock other;
    ASSERT_TRUE(other.Acquire(path));
    EXPECT_TRUE(OpenMapFile(*frame, path));
    EXPECT_TRUE(QFileInfo::exists(CMapDoc::BackupPath(path)));
    CChildFrameMap* w = FindMapWindowByPath(*frame, path);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetMapDoc()->IsReadOnly());
    EXPECT_EQ(Page(w)->GetScaleDenominator(), 1000);
    EXPECT_EQ(Shown(), 1);
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("read-only"))) << LastMessage().toStdString();
    // It is never written from here.
    w->GetMapDoc()->SetModifiedFlag(true);
    const QByteArray before = opentest::ReadBytes(path);
    EXPECT_FALSE(w->GetMapDoc()->OnSaveDocument(path));
    EXPECT_EQ(opentest::ReadBytes(path), before);
}

// Maps listed in a project, dropped on the frame or cloned come through the
// frame's document opener with the project's choice about backups.
TEST_F(MapOpenFile, ProjectOpenerTakesTheModeAndCountsAnOpenWindowAsOpened)
{
    const QString path = SaveMap(QStringLiteral("p.map"), 1000);
    QFile::copy(SaveMap(QStringLiteral("copy.map"), 4242), CMapDoc::BackupPath(path));
    EXPECT_TRUE(frame->OpenDocumentOfType(kProjectMap, path, kMapRecoveryRestore));
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(Page(FindMapWindowByPath(*frame, path))->GetScaleDenominator(), 4242);
    // Listed twice: the second entry finds the window and is not lost.
    EXPECT_TRUE(frame->OpenDocumentOfType(kProjectMap, path, kMapRecoveryAsk));
    EXPECT_EQ(Windows().size(), 1u);

    // A dropped map asks about its backup.
    const QString dropped = SaveMap(QStringLiteral("d.map"), 1000);
    QFile::copy(File(QStringLiteral("copy.map")), CMapDoc::BackupPath(dropped));
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    frame->OnDropFiles({dropped});
    EXPECT_EQ(Shown(), 1);
    EXPECT_NE(FindMapWindowByPath(*frame, dropped), nullptr);
    EXPECT_TRUE(QFileInfo::exists(CMapDoc::BackupPath(dropped)));
}

// The walks the map commands use to find their window.
TEST_F(MapOpenFile, WindowWalksOfferOpenMapOnceWhenNothingIsOpen)
{
    // Nothing open, Open Map cancelled: no window, one question.
    ZrUiScript::PushFileAnswer(QStringList{});
    EXPECT_EQ(FindAnyMapWindow(*frame), nullptr);
    EXPECT_EQ(ZrUiScript::AskedPickers().size(), 1);

    // Open Map answered: the walk finds the map it opened.
    const QString path = SaveMap(QStringLiteral("w.map"));
    ZrUiScript::PushFileAnswer(QStringList{path});
    CChildFrameMap* w = FindMapOrGridWindow(*frame);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetFilePath(), path);
    // Now found without asking.
    EXPECT_EQ(FindAnyMapWindow(*frame), w);
    EXPECT_EQ(ZrUiScript::AskedPickers().size(), 2);
}

} // namespace map_open_file_tests
