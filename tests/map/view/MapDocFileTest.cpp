/*
 * Saves, reopens, backs up and recovers maps through CMapDoc in a temporary folder made for each
 * test, and compares the files byte for byte. Pages are built in memory, written to disk and read
 * into a second document, where sorted group names serve as a short check of the content. A
 * document that saved or opened a map holds its lock, so tests close it or call UnlockFile before
 * another one needs the file. The failure tests stop a write or a load at a chosen point and check
 * that the old file and the open page are both unchanged. Later tests cover the layer tree shared
 * between documents, grid windows and progress with cancelling.
 */
#include "map/view/CMapDoc.h"

#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/ZrLayerTree.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/PageFileTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;

namespace map_doc_file_tests {

// Also used on a page already saved, to make memory differ from the file. It does not touch the
// document's modified flag, so a test that needs the flag sets it itself.
void AddNamed(ZrBasemap& page, const char* n)
{
    auto g = std::make_unique<CBaseGroup>();
    g->name = QString::fromLatin1(n);
    g->SetViewName(QStringLiteral("Data"));
    page.AddGroup(std::move(g));
}

std::unique_ptr<ZrBasemap> MakePage(std::initializer_list<const char*> names)
{
    auto page = std::make_unique<ZrBasemap>();
    page->SetUnitName("m");
    page->SetScaleDenominator(50000);
    for (const char* n : names)
        AddNamed(*page, n);
    return page;
}

using test::ReadAll;
using test::WriteAll;

// The names are sorted, so a comparison does not depend on group order: a page made as Grid,
// Contour, Title is expected as Contour, Grid, Title. A null page gives an empty list.
QStringList GroupNames(const ZrBasemap* page)
{
    QStringList names;
    for (int i = 0; page && i < page->GetGroupCount(); ++i)
        names << page->GetGroupAt(i)->name;
    names.sort();
    return names;
}

// Bytes of a map file with the given tag; legacy adds the two strings of old files.
QByteArray MapFileBytes(const QString& tag, bool legacy)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    // The order of the fields is the file format: the tag, two strings of which the first comes
    // back as the user name, then the page. The two extra strings of old files go between them and
    // the page.
    ar << tag << QStringLiteral("surveyor") << QStringLiteral("today");
    if (legacy)
        ar << QStringLiteral("old one") << QStringLiteral("old two");
    MakePage({"Tagged"})->Serialize(ar);
    return bytes;
}

class MapDocFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When this fails, the test body is skipped, so no test runs with an unusable folder.
        ASSERT_TRUE(dir.isValid());
        mapPath = dir.filePath("a.map");
        ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        // Both hooks are static and act on every document, so one left set would reach into later
        // tests.
        CMapDoc::SetBeforeRenameHook({});
        ZrDocument::SetBusyHooks({}, {});
        ZrUiScript::SetScripted(false);
    }
    // Only the map, its backup and lock files: no temporary file left behind.
    QStringList VisibleFiles() const
    {
        // Hidden files are listed too, so a temporary file with a leading dot would also show up.
        // Lock files are taken out because they may exist while a document holds its map.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".lock")); });
        files.sort();
        return files;
    }
    QTemporaryDir dir;
    QString mapPath;
};

TEST_F(MapDocFile, SaveAndOpenRoundTripByteForByte)
{
    CMapDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetBasemap(MakePage({"Grid", "Contour", "Title"}));
    ASSERT_TRUE(doc.OnSaveDocument(mapPath)) << doc.LastError().toStdString();
    const QByteArray saved = ReadAll(mapPath);
    ASSERT_GT(saved.size(), 15);
    // The tag is stored as a length byte and its characters: 0x0e is 14, the length of
    // ZoralMap_1.1.0, which makes 15 bytes in all. The size check above keeps left(15) from
    // returning less.
    EXPECT_EQ(saved.left(15), QByteArray("\x0e" "ZoralMap_1.1.0"));

    CMapDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(mapPath)) << reopened.LastError().toStdString();
    EXPECT_EQ(GroupNames(reopened.GetBasemap()), QStringList({"Contour", "Grid", "Title"}));
    // The user name and creation time come from the file and are not stamped anew on opening.
    EXPECT_EQ(reopened.GetUserName(), doc.GetUserName());
    EXPECT_EQ(reopened.GetCreationTime(), doc.GetCreationTime());
    EXPECT_EQ(reopened.GetBasemap()->GetFilePath(), mapPath);
    EXPECT_FALSE(reopened.IsModified());

    const QString again = dir.filePath("b.map");
    ASSERT_TRUE(reopened.OnSaveDocument(again));
    // The bytes match although the name differs and the save came later, so the file holds neither
    // its own path nor the time of the save.
    EXPECT_EQ(ReadAll(again), saved);
    EXPECT_EQ(VisibleFiles(), QStringList({"a.map", "b.map"}));
}

TEST_F(MapDocFile, TagsAreCheckedByNameAndVersion)
{
    struct Case {
        const char* tag;
        bool legacy;
        bool loads;
    };
    // The name is compared without regard to case. Version 1.1.0 loads and so does the older
    // 1.0.9, whose file carries the two extra strings; 1.1.1 and 2.0.0 are newer and refused.
    // ZoralMap110 has no separate version part, and the last case has another name.
    const Case cases[] = {
        {"ZoralMap_1.1.0", false, true},  {"zoralmap_1.1.0", false, true}, {"ZoralMap_1.1.1", false, false},
        {"ZoralMap_2.0.0", false, false}, {"ZoralMap_1.0.9", true, true},  {"ZoralMap110", false, false},
        {"OtherMap_1.1.0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        WriteAll(mapPath, MapFileBytes(QString::fromLatin1(c.tag), c.legacy));
        CMapDoc doc;
        doc.SetBasemap(MakePage({"Before"}));
        const ZrBasemap* before = doc.GetBasemap();
        EXPECT_EQ(doc.OnOpenDocument(mapPath), c.loads);
        if (c.loads) {
            EXPECT_EQ(GroupNames(doc.GetBasemap()), QStringList({"Tagged"}));
            EXPECT_EQ(doc.GetUserName(), QStringLiteral("surveyor"));
        } else {
            // Compares pointers, so a refused file has to leave the very same page object in place
            // and not an equal one.
            EXPECT_EQ(doc.GetBasemap(), before);
            EXPECT_EQ(GroupNames(doc.GetBasemap()), QStringList({"Before"}));
            EXPECT_TRUE(doc.GetPathName().isEmpty());
            EXPECT_FALSE(doc.LastError().isEmpty());
        }
    }
}

TEST_F(MapDocFile, EmptyOrShortFilesFailAndChangeNothing)
{
    WriteAll(mapPath, QByteArray());
    CMapDoc doc;
    doc.SetBasemap(MakePage({"Keep"}));
    EXPECT_FALSE(doc.OnOpenDocument(mapPath));
    // With the scripted UI on, messages are recorded instead of shown. The list is read before the
    // other failures, while it can hold just this one.
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList({"The opened file is empty!"}));

    const QByteArray full = MapFileBytes(QStringLiteral("ZoralMap_1.1.0"), false);
    // The cuts fall inside the tag, one byte after the 15-byte tag, in the middle, and one byte
    // before the end. The last one shows that even a single missing byte is noticed. The same
    // document is used for all of them, so a partly read page from one cut would show in the next.
    for (qsizetype cut : {qsizetype(1), qsizetype(16), full.size() / 2, full.size() - 1}) {
        SCOPED_TRACE(cut);
        WriteAll(mapPath, full.left(cut));
        EXPECT_FALSE(doc.OnOpenDocument(mapPath));
        EXPECT_EQ(GroupNames(doc.GetBasemap()), QStringList({"Keep"}));
        EXPECT_TRUE(doc.GetPathName().isEmpty());
    }
    EXPECT_FALSE(doc.OnOpenDocument(dir.filePath("missing.map")));
}

TEST_F(MapDocFile, BackupIsWrittenBesideAndRemovedOnlyBySuccessfulSave)
{
    // The backup keeps the folder and base name and replaces the last letter of the extension with
    // a tilde: a.map becomes a.ma~.
    EXPECT_EQ(CMapDoc::BackupPath("/p/a.map"), QStringLiteral("/p/a.ma~"));
    CMapDoc doc;
    doc.SetBasemap(MakePage({"One"}));
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    const QByteArray first = ReadAll(mapPath);

    AddNamed(*doc.GetBasemap(), "Two");
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.WriteBackup());
    const QString backup = dir.filePath("a.ma~");
    const QByteArray backupBytes = ReadAll(backup);
    // The backup holds the added group while the map on disk still has the first save.
    EXPECT_NE(backupBytes, first);
    EXPECT_EQ(ReadAll(mapPath), first);

    // A write that fails just before the rename keeps the old map, the
    // backup, the modified state and leaves no temporary file.
    CMapDoc::SetBeforeRenameHook([](const QString&) { return false; });
    EXPECT_FALSE(doc.OnSaveDocument(mapPath));
    EXPECT_FALSE(doc.LastError().isEmpty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(mapPath), first);
    EXPECT_EQ(ReadAll(backup), backupBytes);
    // Backups pass through the same hook, so this write fails as well and the earlier backup has
    // to survive it.
    EXPECT_FALSE(doc.WriteBackup());
    EXPECT_EQ(ReadAll(backup), backupBytes);
    // The list is sorted by character code, and p comes before the tilde, so a.map is first.
    EXPECT_EQ(VisibleFiles(), QStringList({"a.map", "a.ma~"}));

    CMapDoc::SetBeforeRenameHook({});
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    // The page has not changed since the backup, so the saved map must equal it byte for byte; a
    // map and its backup share one format.
    EXPECT_EQ(ReadAll(mapPath), backupBytes);
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(MapDocFile, FolderThatRefusesWritesKeepsEverything)
{
    CMapDoc doc;
    doc.SetBasemap(MakePage({"One"}));
    // The folder gone does not exist, and saving must fail without creating it.
    const QString missing = dir.filePath("gone/a.map");
    EXPECT_FALSE(doc.OnSaveDocument(missing));
    EXPECT_FALSE(QFile::exists(missing));
    // A path whose folder is a file cannot be written either.
    WriteAll(dir.filePath("plain"), "x");
    EXPECT_FALSE(doc.OnSaveDocument(dir.filePath("plain/a.map")));
    EXPECT_EQ(ReadAll(dir.filePath("plain")), QByteArray("x"));
}

TEST_F(MapDocFile, BackupTickIsSkippedWhileBusyOrWithoutAFile)
{
    CMapDoc doc;
    doc.SetBasemap(MakePage({"One"}));
    // A document that has not been saved or opened has no path to place a backup beside.
    EXPECT_FALSE(doc.WriteBackup());
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    // The first hook answers whether a document is busy; this one says yes for each document it is
    // asked about.
    ZrDocument::SetBusyHooks([](const void*) { return true; }, {});
    EXPECT_FALSE(doc.WriteBackup());
    EXPECT_FALSE(QFile::exists(dir.filePath("a.ma~")));
    ZrDocument::SetBusyHooks({}, {});
    // The map was just saved and not changed since, yet the backup is written: the modified flag
    // is not a condition.
    EXPECT_TRUE(doc.WriteBackup());
    EXPECT_TRUE(QFile::exists(dir.filePath("a.ma~")));
}

TEST_F(MapDocFile, RecoveryRenamesTheBackupOverTheMap)
{
    CMapDoc doc;
    doc.SetBasemap(MakePage({"Saved"}));
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    AddNamed(*doc.GetBasemap(), "Unsaved");
    // Now the backup holds both groups and the map just the first, so the bytes tell which of the
    // two ends up under the map's name.
    ASSERT_TRUE(doc.WriteBackup());
    const QByteArray backupBytes = ReadAll(dir.filePath("a.ma~"));

    QString error;
    ASSERT_TRUE(CMapDoc::RecoverFromBackup(mapPath, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(mapPath), backupBytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.ma~")));
    // The first recovery renamed the backup away, so a second one finds nothing to use and has to
    // report an error.
    EXPECT_FALSE(CMapDoc::RecoverFromBackup(mapPath, &error));
    EXPECT_FALSE(error.isEmpty());

    CMapDoc recovered;
    ASSERT_TRUE(recovered.OnOpenDocument(mapPath));
    EXPECT_EQ(GroupNames(recovered.GetBasemap()), QStringList({"Saved", "Unsaved"}));
}

TEST_F(MapDocFile, PermissionsAreLeftAloneOnOpenAndKeptBySave)
{
    CMapDoc doc;
    doc.SetBasemap(MakePage({"One"}));
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(mapPath, readOnly));
    CMapDoc reader;
    ASSERT_TRUE(reader.OnOpenDocument(mapPath));
    // The mask keeps the owner, group and other bits and drops the ones Qt reports for the current
    // user, which depend on who runs the test.
    EXPECT_EQ(QFile::permissions(mapPath) & 0x7077, readOnly);

    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(mapPath, shared));
    // The save puts a new file in place by a rename, so the old file's permissions have to be
    // carried over to it. Group write access is what makes a lost mode visible here.
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    EXPECT_EQ(QFile::permissions(mapPath) & 0x7077, shared);
}

} // namespace map_doc_file_tests

namespace map_doc_file_tests {

TEST_F(MapDocFile, MapHeldElsewhereOpensReadOnlyAndIsNeverWritten)
{
    CMapDoc owner;
    owner.SetBasemap(MakePage({"Owner"}));
    ASSERT_TRUE(owner.OnSaveDocument(mapPath));
    ASSERT_TRUE(owner.IsFileLocked());
    const QByteArray bytes = ReadAll(mapPath);

    CMapDoc second;
    ASSERT_TRUE(second.OnOpenDocument(mapPath));
    // Opening a held map succeeds, but the document becomes read-only and LastError gives the
    // reason. Saving to the same path and writing a backup are refused from then on.
    EXPECT_TRUE(second.IsReadOnly());
    EXPECT_FALSE(second.LastError().isEmpty());
    AddNamed(*second.GetBasemap(), "Other");
    EXPECT_FALSE(second.OnSaveDocument(mapPath));
    EXPECT_FALSE(second.WriteBackup());
    EXPECT_EQ(ReadAll(mapPath), bytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.ma~")));

    // Saved under another name it becomes an ordinary, writable map.
    ASSERT_TRUE(second.OnSaveDocument(dir.filePath("b.map")));
    // The read-only state belongs to the held file and not to the document, so it ends with the
    // save under a new name, and backups go beside b.map.
    EXPECT_FALSE(second.IsReadOnly());
    EXPECT_TRUE(second.WriteBackup());
}

// A save killed at any point leaves the previous map readable and unchanged.
TEST_F(MapDocFile, SaveKilledMidwayKeepsThePreviousMap)
{
    CMapDoc doc;
    doc.SetBasemap(MakePage({"Before"}));
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    // Releases the lock but keeps the document, so the reader in the loop does not meet a map held
    // by it.
    doc.UnlockFile();
    const QByteArray before = ReadAll(mapPath);

    for (test::KillAt at : {test::KillAt::whileWriting, test::KillAt::beforeRename}) {
        SCOPED_TRACE(static_cast<int>(at));
        // This page has other names and one more group than the saved one, so new content reaching
        // the map would show in both comparisons.
        auto page = MakePage({"After", "More"});
        ASSERT_TRUE(test::SaveKilledInChild(
            mapPath, at, [](CArchive& ar) { ar << QStringLiteral("ZoralMap_1.1.0"); },
            [&page](CArchive& ar) { page->Serialize(ar); }));
        EXPECT_EQ(ReadAll(mapPath), before);
        CMapDoc reader;
        ASSERT_TRUE(reader.OnOpenDocument(mapPath));
        EXPECT_EQ(GroupNames(reader.GetBasemap()), QStringList({"Before"}));
    }
}

} // namespace map_doc_file_tests

namespace map_doc_file_tests {

TEST_F(MapDocFile, TitleBlockDefaultsComeFromTheMapSettings)
{
    const QString ini = dir.filePath("MapSetting.ini");
    WriteAll(ini, "[MAP_LABEL]\r\nCompany=Survey Co\r\nPincipal=Chief\r\nExaminator=Checker\r\nX=12.5\r\nY=\r\n");
    MapLabelInfo info;
    // A value that must be gone after loading: the file has no entry for the map name, and a
    // missing entry clears the field instead of leaving it.
    info.mapName = QStringLiteral("stale");
    CMapDoc::LoadMapLabelInfo(info, ini);
    EXPECT_EQ(info.company, QStringLiteral("Survey Co"));
    EXPECT_EQ(info.principal, QStringLiteral("Chief"));
    EXPECT_EQ(info.examiner, QStringLiteral("Checker"));
    EXPECT_TRUE(info.mapName.isEmpty());
    EXPECT_DOUBLE_EQ(info.x, 12.5);
    // Y is present but empty and gives kUnplaced, not 0, while X is read as 12.5.
    EXPECT_DOUBLE_EQ(info.y, MapLabelInfo::kUnplaced);
}

TEST_F(MapDocFile, NewDocumentStampsTimeInTheCurrentLanguage)
{
    // The language is global, so it is remembered here and put back at the end. It is set before
    // each OnNewDocument, which is when the time text is made.
    const int language = GetLanguage();
    SetLanguage(1);
    CMapDoc english;
    ASSERT_TRUE(english.OnNewDocument());
    EXPECT_TRUE(english.GetCreationTime().contains(QStringLiteral("Year")));
    EXPECT_FALSE(english.GetUserName().isEmpty());
    SetLanguage(0);
    CMapDoc chinese;
    ASSERT_TRUE(chinese.OnNewDocument());
    EXPECT_TRUE(chinese.GetCreationTime().contains(QString::fromUtf8("\xe5\xb9\xb4")));
    SetLanguage(language);
    // A new document has no page until SetBasemap or a load gives it one.
    EXPECT_EQ(english.GetBasemap(), nullptr);
}

} // namespace map_doc_file_tests

namespace map_doc_file_tests {

TEST_F(MapDocFile, LayerTreeShowsOnePageAtATime)
{
    // Declared before the documents so that it outlives them; they keep a plain pointer to it.
    model::ZrMemoryLayerTree tree;
    CMapDoc first;
    first.SetLayerTree(&tree);
    first.SetBasemap(MakePage({"A", "B"}));
    EXPECT_EQ(CMapDoc::AttachedPage(&tree), first.GetBasemap());
    const int firstItems = tree.ItemCount();
    EXPECT_GT(firstItems, 2);
    // A null page is ignored and the old one kept: the save below still succeeds, which it could
    // not for a document without a page.
    first.SetBasemap(nullptr);
    EXPECT_EQ(CMapDoc::AttachedPage(&tree), first.GetBasemap());

    ASSERT_TRUE(first.OnSaveDocument(mapPath));
    {
        CMapDoc second;
        second.SetLayerTree(&tree);
        second.SetBasemap(MakePage({"C"}));
        EXPECT_EQ(CMapDoc::AttachedPage(&tree), second.GetBasemap());
        // The first page is off the shared tree but still on a tree, so a
        // layer added to it still takes its place in the drawing order.
        ASSERT_NE(first.GetBasemap()->GetLayerTree(), nullptr);
        EXPECT_NE(first.GetBasemap()->GetLayerTree(), &tree);
        // The tree now lists one group where it listed two, so the first page's entries were
        // removed and not merely added to.
        EXPECT_LT(tree.ItemCount(), firstItems);
        // Attaching again is a no-op; the first map takes the tree back.
        const int redraws = tree.RedrawCount();
        second.AttachLayerTree();
        EXPECT_EQ(tree.RedrawCount(), redraws);
        first.AttachLayerTree();
        EXPECT_EQ(CMapDoc::AttachedPage(&tree), first.GetBasemap());
        EXPECT_EQ(tree.ItemCount(), firstItems);
        // Gives the tree to the second document again, so that it is the one attached when it
        // closes at the end of this block.
        second.AttachLayerTree();
    }
    // The closed document's page is no longer listed.
    EXPECT_EQ(CMapDoc::AttachedPage(&tree), nullptr);
    // Closing the second document leaves the tree empty. It is not handed back to the first one,
    // which would have to attach itself again.
    EXPECT_EQ(tree.ItemCount(), 0);

    // A page read from the file replaces the shown one in the tree.
    first.UnlockFile();
    ASSERT_TRUE(first.OnOpenDocument(mapPath));
    EXPECT_EQ(CMapDoc::AttachedPage(&tree), first.GetBasemap());
    // The page read back has the same two groups, so it fills the tree with as many items as the
    // original did.
    EXPECT_EQ(tree.ItemCount(), firstItems);
}

// The page's groups from the one drawn last (the lowest draw order) to the
// one drawn first.
std::vector<CBaseGroup*> TopFirst(const ZrBasemap& page)
{
    std::vector<CBaseGroup*> order;
    for (int i = 0; i < page.GetGroupCount(); ++i)
        order.push_back(page.GetGroupAt(i));
    // A stable sort, so groups with equal draw order keep their order on the page and the result
    // is the same on each run.
    std::stable_sort(order.begin(), order.end(),
                     [](const CBaseGroup* a, const CBaseGroup* b) { return a->drawOrder < b->drawOrder; });
    return order;
}

// A layer added at the top of the tree is drawn over the others on every
// page a document holds: one made in memory, one read from a file, and one
// whose document has no layer pane or has lost the pane to another map.
TEST_F(MapDocFile, ALayerAddedOnTopIsDrawnLastOnEveryPage)
{
    // Gives false for a missing page or a page without a tree, so each check also proves that the
    // page is on some tree. The new group has to be first in the list and must not be last as
    // well, which rules out a list holding nothing else.
    const auto topLayerDrawnLast = [](CMapDoc& doc, const char* name) {
        ZrBasemap* page = doc.GetBasemap();
        if (!page || !page->GetLayerTree())
            return false;
        auto g = std::make_unique<CBaseGroup>();
        g->SetViewName(QStringLiteral("Data"));
        CBaseGroup* added = page->AddGroupToView(QString::fromLatin1(name), std::move(g), true);
        const std::vector<CBaseGroup*> order = TopFirst(*page);
        return !order.empty() && order.front() == added && order.back() != added;
    };

    CMapDoc made;
    made.SetBasemap(MakePage({"A", "B"}));
    EXPECT_TRUE(topLayerDrawnLast(made, "new"));
    ASSERT_TRUE(made.OnSaveDocument(mapPath));

    CMapDoc read;
    ASSERT_TRUE(read.OnOpenDocument(mapPath));
    EXPECT_TRUE(topLayerDrawnLast(read, "newer"));
    // The order read back is the order that was saved.
    const std::vector<CBaseGroup*> order = TopFirst(*read.GetBasemap());
    ASSERT_EQ(order.size(), 4u);
    // The four groups are A, B, new and newer. The group just added is at index 0, so the one that
    // was on top when the map was saved follows at index 1.
    EXPECT_EQ(order[1]->name, QStringLiteral("new"));

    model::ZrMemoryLayerTree pane;
    read.SetLayerTree(&pane);
    EXPECT_EQ(CMapDoc::AttachedPage(&pane), read.GetBasemap());
    made.SetLayerTree(&pane);
    EXPECT_EQ(CMapDoc::AttachedPage(&pane), made.GetBasemap());
    // The other map has just taken the pane, so this page is now on a tree of its own, where
    // adding on top must work the same way.
    EXPECT_TRUE(topLayerDrawnLast(read, "newest")) << "off the pane";
    EXPECT_TRUE(topLayerDrawnLast(made, "on the pane"));
    // Passing null takes the document off the pane and empties it. The page still gets a tree, or
    // the check below would return false.
    made.SetLayerTree(nullptr);
    EXPECT_EQ(CMapDoc::AttachedPage(&pane), nullptr);
    EXPECT_EQ(pane.ItemCount(), 0);
    EXPECT_TRUE(topLayerDrawnLast(made, "pane gone"));
}

} // namespace map_doc_file_tests

namespace map_doc_file_tests {

TEST_F(MapDocFile, GridPropertiesGoWithTheMapAndGridWindowsAreNeverSaved)
{
    auto page = MakePage({"Plain"});
    auto grid = std::make_unique<model::ZrGrid>();
    grid->name = QStringLiteral("Magnetics");
    grid->type = model::kGroupTypeGrid;
    auto image = std::make_unique<CmImage>();
    const QString property = dir.filePath("mag.pro");
    image->SetPropertyPath(property);
    grid->SetImage(std::move(image));
    // Ownership goes to the page on the next line, so the pointer for the later comparison is
    // taken first.
    model::ZrGrid* placed = grid.get();
    page->AddGroup(std::move(grid));

    CMapDoc doc;
    EXPECT_EQ(doc.GetGridImage(), nullptr);
    doc.SetBasemap(std::move(page));
    // The image is found by way of the page's grid group; the other group, Plain, has none.
    EXPECT_EQ(doc.GetGridImage(), placed->GetImage());
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    EXPECT_TRUE(QFile::exists(property));
    // Removed so that its next appearance shows which later call wrote it.
    ASSERT_TRUE(QFile::remove(property));

    // A grid window: no map file, no backup; its properties are kept on close.
    doc.SetGridWindow(true);
    const QByteArray bytes = ReadAll(mapPath);
    EXPECT_FALSE(doc.OnSaveDocument(mapPath));
    EXPECT_FALSE(doc.WriteBackup());
    EXPECT_EQ(ReadAll(mapPath), bytes);
    EXPECT_FALSE(QFile::exists(property));
    // Closing is the step that writes a grid window's properties, and it also releases the lock
    // taken by the save before the document became a grid window.
    doc.OnCloseDocument();
    EXPECT_TRUE(QFile::exists(property));
    EXPECT_FALSE(doc.IsFileLocked());
}

} // namespace map_doc_file_tests

namespace map_doc_file_tests {

TEST_F(MapDocFile, AnyObjectIsWrittenLikeAMap)
{
    CMapDoc doc;
    doc.SetBasemap(MakePage({"Object"}));
    // An empty path is refused, not taken as the document's own.
    EXPECT_FALSE(SaveObjectToFile(doc, QString()));
    const QString target = dir.filePath("copy.ma~");
    ASSERT_TRUE(SaveObjectToFile(doc, target));
    ASSERT_TRUE(doc.OnSaveDocument(mapPath));
    // Both ways of writing give the same bytes, user name and creation time included.
    EXPECT_EQ(ReadAll(target), ReadAll(mapPath));
    // A page-less document cannot be written and leaves the old file.
    CMapDoc empty;
    QString error;
    EXPECT_FALSE(SaveObjectToFile(empty, target, &error));
    EXPECT_FALSE(error.isEmpty());
    // The target still equals the map saved earlier, so the failed write did not empty or shorten
    // it.
    EXPECT_EQ(ReadAll(target), ReadAll(mapPath));
}

} // namespace map_doc_file_tests

namespace map_doc_file_tests {

// Counts the loader's progress calls and can ask it to stop. The test sets cancel; the next Step
// copies it into cancelled and returns false, and Cancelled then answers true until End. End
// clears cancelled but not cancel, so a test that wants the next load to succeed clears cancel
// itself. Equal begun and ended counts show that each Begin got its End, also on a cancelled load.
class MapDocCancellingSink : public model::ProgressSink {
public:
    void Begin(int) override { ++begun; }
    bool Step(qint64, qint64) override
    {
        // Once set, this stays set for the rest of the run, even if cancel is cleared in between.
        cancelled = cancelled || cancel;
        return !cancelled;
    }
    bool Cancelled() const override { return cancelled; }
    void End() override
    {
        ++ended;
        cancelled = false;
    }
    void SetTitle(const QString& t) override { title = t; }
    bool cancel = false;
    bool cancelled = false;
    int begun = 0;
    int ended = 0;
    QString title;
};

TEST_F(MapDocFile, CancelledLoadChangesNothingAndClosesTheProgress)
{
    {
        // Closed at the end of this block, so its lock is gone before the other document opens the
        // map.
        CMapDoc writer;
        writer.SetBasemap(MakePage({"On", "Disk"}));
        ASSERT_TRUE(writer.OnSaveDocument(mapPath));
    }
    MapDocCancellingSink sink;
    // The global keeps a plain pointer to a local object, so it has to be cleared before the test
    // returns.
    model::SetGlobalProgressSink(&sink);
    CMapDoc doc;
    doc.SetBasemap(MakePage({"Open"}));
    sink.cancel = true;
    EXPECT_FALSE(doc.OnOpenDocument(mapPath));
    EXPECT_EQ(GroupNames(doc.GetBasemap()), QStringList({"Open"}));
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_EQ(sink.begun, sink.ended);

    // The same document and sink go on to load the file, which shows that the cancelled attempt
    // left nothing behind that blocks the next one.
    sink.cancel = false;
    EXPECT_TRUE(doc.OnOpenDocument(mapPath));
    // The path follows the first words directly, with no space between them.
    EXPECT_EQ(sink.title, QStringLiteral("Load File") + mapPath + QStringLiteral(" ..."));
    EXPECT_EQ(GroupNames(doc.GetBasemap()), QStringList({"Disk", "On"}));
    EXPECT_EQ(sink.begun, sink.ended);
    model::SetGlobalProgressSink(nullptr);
}

// A layer of thousands of shapes is read on several threads: it comes back
// whole and in order, and a cancel in the middle of its shapes changes nothing.
TEST_F(MapDocFile, ALayerOfManyShapesReadsBackWholeOrNotAtAll)
{
    {
        auto page = MakePage({"Small"});
        auto cells = std::make_unique<CBaseGroup>();
        cells->name = QStringLiteral("Cells");
        cells->SetViewName(QStringLiteral("Data"));
        // Cell i is a unit square from x = i to x = i + 1, and its fill colour is its own index.
        // Each shape therefore differs from the others, and one out of place can be recognised by
        // its colour alone.
        for (int i = 0; i < 6000; ++i) {
            auto ring = std::make_unique<model::D2Polyline>();
            for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
                ring->AddPoint(i + x, y);
            auto cell = std::make_unique<model::D2PolygonFeature>();
            cell->AddPart(std::move(ring));
            cell->fillColor = i;
            cell->GetBoundRect();
            cells->AddPolygon(std::move(cell));
        }
        page->AddGroup(std::move(cells));
        CMapDoc writer;
        writer.SetBasemap(std::move(page));
        ASSERT_TRUE(writer.OnSaveDocument(mapPath)) << writer.LastError().toStdString();
    }
    const QByteArray saved = ReadAll(mapPath);

    // Cancelled at the 20th step: the first 200 x 20 shapes are read by then.
    struct CancelAt : MapDocCancellingSink {
        bool Step(qint64 a, qint64 b) override
        {
            // Counts the calls until the 20th, which sets cancel before passing on to the base, so
            // that same call already returns false. From then on cancel stays true and the
            // counting stops. By then 4000 of the 6000 shapes are read, so the stop falls inside
            // the layer.
            cancel = cancel || ++steps >= 20;
            return MapDocCancellingSink::Step(a, b);
        }
        int steps = 0;
    } sink;
    model::SetGlobalProgressSink(&sink);
    CMapDoc doc;
    doc.SetBasemap(MakePage({"Open"}));
    EXPECT_FALSE(doc.OnOpenDocument(mapPath));
    // Taken out before the second load, because this sink would cancel that one at its first step.
    model::SetGlobalProgressSink(nullptr);
    EXPECT_EQ(GroupNames(doc.GetBasemap()), QStringList({"Open"}));
    EXPECT_EQ(sink.begun, sink.ended);

    ASSERT_TRUE(doc.OnOpenDocument(mapPath)) << doc.LastError().toStdString();
    const ZrBasemap* page = doc.GetBasemap();
    const CBaseGroup* back = nullptr;
    // Groups are searched by name, so the check does not depend on where the layer stands on the
    // page.
    for (int i = 0; page && i < page->GetGroupCount(); ++i)
        if (page->GetGroupAt(i)->name == QStringLiteral("Cells"))
            back = page->GetGroupAt(i);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetPolygonCount(), 6000);
    // Tests the shapes 0, 599, 1198 and so on to 5990, eleven in all. As 599 is one less than
    // three times 200, each sample falls at another place within its run of 200.
    for (int i = 0; i < 6000; i += 599)
        EXPECT_EQ(back->GetPolygon(i)->fillColor, i);
    const QString again = dir.filePath("b.map");
    ASSERT_TRUE(doc.OnSaveDocument(again));
    // The byte comparison covers the shapes between the samples, and their geometry as well.
    EXPECT_EQ(ReadAll(again), saved);
}

} // namespace map_doc_file_tests
