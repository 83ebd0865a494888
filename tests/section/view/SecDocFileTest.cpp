// The section document's file: its tag rules, the page read whole or not at
// all, the main view named after the file, and the shared page file life
// (atomic saves, the backup beside the file, permissions and locks) on a
// section document.
#include "section/view/CSecDoc.h"

#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/archive/CArchive.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/PageFileTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

using namespace zr;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::test::ReadAll;
using zr::test::WriteAll;

namespace sec_doc_file_tests {

// A page with a main view named mainName and plain layers in it.
std::unique_ptr<ZrSecBasemap> MakePage(const QString& mainName, std::initializer_list<const char*> names)
{
    // The view's box keeps 2.0 clear of the paper on all sides: 29.7 - 2 = 27.7 and 21 - 2 = 19.
    auto page = std::make_unique<ZrSecBasemap>();
    model::PageSetupParam paper;
    paper.strPaperName = QStringLiteral("A4");
    paper.dWidth = 29.7;
    paper.dHeight = 21.0;
    page->SetPageSetup(paper);
    // The view has to exist before the layers, because AddGroup takes its name and id.
    const int mainId = page->FindOrAddView(mainName, -1, D2DBox(2.0, 27.7, 2.0, 19.0), model::kViewKindMain, 0);
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        auto g = std::make_unique<CBaseGroup>();
        g->name = name;
        page->AddGroup(name, std::move(g), mainName, mainId, false);
    }
    return page;
}

// Sorted, so a test lists the names alphabetically whatever order the page holds them in. A null
// page gives an empty list.
QStringList GroupNames(const ZrSecBasemap* page)
{
    QStringList names;
    for (int i = 0; page && i < page->GetGroupCount(); ++i)
        names << page->GetGroupAt(i)->name;
    names.sort();
    return names;
}

// The name of the first view of the main kind; empty for a null page or one without such a view.
QString MainViewName(const ZrSecBasemap* page)
{
    if (!page)
        return QString();
    for (const model::ParentName& v : page->Views())
        if (v.nKind == model::kViewKindMain)
            return v.strName;
    return QString();
}

// The bytes of a section file with the given tag.
QByteArray SecFileBytes(const QString& tag)
{
    // Writes the tag, user name, creation time and page in the order the document reads them. The
    // main view is stored as stored.zsec, so a test that opens the bytes under another name can
    // see the view being renamed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << tag << QStringLiteral("surveyor") << QStringLiteral("today");
    MakePage(QStringLiteral("stored.zsec"), {"Tagged"})->Serialize(ar);
    // Pushes what the archive still holds into the buffer before the bytes are returned.
    ar.Flush();
    return bytes;
}

// Gives a test its own temporary folder. path names a file in it that does not exist until the
// test writes or saves it.
class SecDocFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("a.zsec");
        ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        // The hook is static, so a test that stops early at an ASSERT would otherwise leave it
        // refusing the saves of later tests.
        ZrPageDocument::SetBeforeRenameHook({});
        ZrUiScript::SetScripted(false);
    }
    // The files a user sees: no temporary file and no lock.
    QStringList VisibleFiles() const
    {
        // Hidden files are listed too, so a temporary file left behind by a save, even one with a
        // leading dot, would make the comparison fail.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeIf([](const QString& f) { return f.endsWith(QLatin1String(".lock")); });
        files.sort();
        return files;
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(SecDocFile, SavedFileStartsWithItsTagAndReadsBackUnderTheFileName)
{
    CSecDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetSectionMap(MakePage(QStringLiteral("a.zsec"), {"Grid", "Contour"}));
    ASSERT_TRUE(doc.OnSaveDocument(path)) << doc.LastError().toStdString();
    const QByteArray saved = ReadAll(path);
    // The first byte is the length of the tag, 0x0e = 14, followed by its 14 letters at one byte
    // each; that makes the 15 bytes compared.
    EXPECT_EQ(saved.left(15), QByteArray("\x0e" "ZoralSec_1.0.0"));

    CSecDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << reopened.LastError().toStdString();
    EXPECT_EQ(GroupNames(reopened.GetSectionMap()), QStringList({"Contour", "Grid"}));
    EXPECT_EQ(reopened.GetUserName(), doc.GetUserName());
    EXPECT_EQ(reopened.GetCreateTime(), doc.GetCreateTime());
    EXPECT_EQ(reopened.GetSectionMap()->GetFilePath(), path);
    // Giving the main view its new name on opening must not count as a change by the user.
    EXPECT_FALSE(reopened.IsModified());

    // An integrated map has the same layout; whatever name the main view
    // was stored under, it bears the name of the file it was read from.
    const QString integrated = dir.filePath("b.zmap");
    ASSERT_TRUE(reopened.OnSaveDocument(integrated));
    // Equal bytes mean that b.zmap still stores the main view as a.zsec. The name b.zmap seen
    // below therefore comes from opening the file, not from saving it.
    EXPECT_EQ(ReadAll(integrated), saved);
    CSecDoc other;
    ASSERT_TRUE(other.OnOpenDocument(integrated));
    EXPECT_EQ(MainViewName(other.GetSectionMap()), QStringLiteral("b.zmap"));
    EXPECT_FALSE(other.IsModified());
    // Neither save has left a temporary file in the folder.
    EXPECT_EQ(VisibleFiles(), QStringList({"a.zsec", "b.zmap"}));
}

TEST_F(SecDocFile, TagsAreCheckedByNameAndVersion)
{
    struct Case {
        const char* tag;
        bool loads;
    };
    // The name is compared without regard to case, and a version loads if its number is not above
    // that of 1.0.0, which is 10000. 1.0.1 gives 10001 and is refused, while a bare 2 counts as 2
    // and loads. In 32 bits, 4294967296.0.1 would wrap round to 1 and pass as old.
    const Case cases[] = {
        {"ZoralSec_1.0.0", true},  {"zoralsec_1.0.0", true},  {"ZoralSec_0.9.9", true},
        {"ZoralSec_1.0", true},    {"ZoralSec_2", true},      {"ZoralSec_1.0.1", false},
        {"ZoralSec100", false},    {"ZoralMap_1.0.0", false}, {"Zoral_Sec_1.0.0", false},
        // A version too large for the sum must not wrap round into an old one.
        {"ZoralSec_4294967296.0.1", false}, {"ZoralSec_-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QByteArray bytes = SecFileBytes(QString::fromLatin1(c.tag));
        WriteAll(path, bytes);
        CSecDoc doc;
        // The document starts with a page of its own, so a refused file can be shown to leave it
        // in place.
        doc.SetSectionMap(MakePage(QStringLiteral("before"), {"Before"}));
        // Kept for comparing addresses: after a refusal the document must hold the very same page
        // object, not an equal copy. It is not used after a successful load, which replaces the
        // page.
        const ZrSecBasemap* before = doc.GetSectionMap();
        EXPECT_EQ(doc.OnOpenDocument(path), c.loads);
        if (c.loads) {
            EXPECT_EQ(GroupNames(doc.GetSectionMap()), QStringList({"Tagged"}));
            EXPECT_EQ(doc.GetUserName(), QStringLiteral("surveyor"));
            // The bytes were stored with stored.zsec as the main view; opening has put the file's
            // own name there.
            EXPECT_EQ(MainViewName(doc.GetSectionMap()), QStringLiteral("a.zsec"));
        } else {
            EXPECT_EQ(doc.GetSectionMap(), before);
            EXPECT_EQ(GroupNames(doc.GetSectionMap()), QStringList({"Before"}));
            EXPECT_TRUE(doc.GetPathName().isEmpty());
            // The reason names the tag; the opener adds the file.
            EXPECT_TRUE(doc.LastError().contains(QString::fromLatin1(c.tag))) << doc.LastError().toStdString();
        }
        // Opening leaves the file as it was, whether the tag is accepted or refused.
        EXPECT_EQ(ReadAll(path), bytes);
        // Gives up the hold on the file before the next round writes to the same path.
        doc.UnlockFile();
    }
}

TEST_F(SecDocFile, VersionTextsGiveTheirNumbers)
{
    struct Case {
        const char* text;
        long long number;
    };
    // Parts are taken in base 100 from the left: 0.9.9 is (0 * 100 + 9) * 100 + 9 = 909. Missing
    // parts are not filled up, so 1.0 is 100 and not 10000. A part that is no number counts as 0
    // but keeps its place, so 1.x.3 is 10003. The last case would still fit in 64 bits, so the -1
    // marks a ceiling well below overflow.
    const Case cases[] = {{"1.0.0", 10000}, {"0.9.9", 909},   {"1.0", 100},        {"2", 2},
                          {"1.0.1", 10001}, {"x.1", 1},       {"1.x.3", 10003},    {"", 0},
                          {"99999999.99.99.99", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CSecDoc::TagVersionNumber(QString::fromLatin1(c.text)), c.number);
    }
}

TEST_F(SecDocFile, EmptyDamagedOrForeignFilesFailAndChangeNothing)
{
    WriteAll(path, QByteArray());
    CSecDoc doc;
    doc.SetSectionMap(MakePage(QStringLiteral("keep"), {"Keep"}));
    const ZrSecBasemap* kept = doc.GetSectionMap();
    EXPECT_FALSE(doc.OnOpenDocument(path));
    // An empty file is reported to the user in a message of its own, and exactly one is shown.
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList({"The opened file is empty!"}));

    const QByteArray full = SecFileBytes(QStringLiteral("ZoralSec_1.0.0"));
    QByteArray foreign = full;
    // Index 0 is the length byte, so this changes the third letter of the tag: the length still
    // fits but the name does not.
    foreign[3] = 'X';
    // The cuts end after the tag's length byte, one byte past the tag, in the middle, and one byte
    // before the end. The last one shows that a page is taken over only when it has been read
    // completely.
    for (const QByteArray& bytes : {full.left(1), full.left(16), full.left(full.size() / 2),
                                    full.left(full.size() - 1), foreign, QByteArray(64, '\xff')}) {
        SCOPED_TRACE(bytes.size());
        WriteAll(path, bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path));
        // The same document goes through all the rounds, so a trace left by one failure would show
        // up in the next.
        EXPECT_EQ(doc.GetSectionMap(), kept);
        EXPECT_EQ(GroupNames(doc.GetSectionMap()), QStringList({"Keep"}));
        EXPECT_TRUE(doc.GetPathName().isEmpty());
        EXPECT_FALSE(doc.LastError().isEmpty());
        EXPECT_EQ(ReadAll(path), bytes);
    }
}

// a.zsec's backup is a.zse~; it goes only once a save has succeeded, and a
// save that fails (here just before its rename, as in a folder that refuses
// the new file) keeps the previous file and the backup.
TEST_F(SecDocFile, BackupLiesBesideAndGoesOnlyAfterASuccessfulSave)
{
    // The last character of the name gives way to a tilde, so the backup stays in the same folder.
    EXPECT_EQ(ZrPageDocument::BackupPath(QStringLiteral("/p/a.zsec")), QStringLiteral("/p/a.zse~"));
    CSecDoc doc;
    doc.SetSectionMap(MakePage(QStringLiteral("a.zsec"), {"One"}));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const QByteArray first = ReadAll(path);

    auto g = std::make_unique<CBaseGroup>();
    g->name = QStringLiteral("Two");
    // MakePage creates a single view, so the first one is the main view.
    const int mainId = doc.GetSectionMap()->Views().front().nId;
    doc.GetSectionMap()->AddGroup(QStringLiteral("Two"), std::move(g), QStringLiteral("a.zsec"), mainId, false);
    // The layer was added to the page directly, so the test marks the change itself. The failed
    // save must keep this mark and the successful one must clear it.
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.WriteBackup());
    const QString backup = dir.filePath("a.zse~");
    const QByteArray backupBytes = ReadAll(backup);
    ASSERT_FALSE(backupBytes.isEmpty());
    // Writing the backup does not touch the document's own file.
    EXPECT_EQ(ReadAll(path), first);

    ZrPageDocument::SetBeforeRenameHook([](const QString&) { return false; });
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(path), first);
    EXPECT_EQ(ReadAll(backup), backupBytes);
    EXPECT_EQ(VisibleFiles(), QStringList({"a.zsec", "a.zse~"}));

    // Folders that cannot take the file: nothing is made, nothing is lost.
    EXPECT_FALSE(doc.OnSaveDocument(dir.filePath("gone/a.zsec")));
    // Here the parent in the path is an ordinary file, so no folder of that name can hold the
    // document. The file must keep its content.
    WriteAll(dir.filePath("plain"), "x");
    EXPECT_FALSE(doc.OnSaveDocument(dir.filePath("plain/a.zsec")));
    EXPECT_EQ(ReadAll(dir.filePath("plain")), QByteArray("x"));

    ZrPageDocument::SetBeforeRenameHook({});
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // The page has not changed since the backup, so equal bytes show that a backup has the same
    // format as a full save.
    EXPECT_EQ(ReadAll(path), backupBytes);
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(SecDocFile, SaveKilledMidwayKeepsThePreviousFileReadable)
{
    CSecDoc doc;
    doc.SetSectionMap(MakePage(QStringLiteral("a.zsec"), {"Before"}));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // Lets go of the file before the child process and the reader below work on the same path.
    doc.UnlockFile();
    const QByteArray before = ReadAll(path);
    // The child is killed once with the new content partly written and once with it complete but
    // not yet renamed. In both cases the old file must still be the one under path.
    for (test::KillAt at : {test::KillAt::whileWriting, test::KillAt::beforeRename}) {
        SCOPED_TRACE(static_cast<int>(at));
        auto page = MakePage(QStringLiteral("a.zsec"), {"After", "More"});
        // The two functions write the header and the page as a real save would. They run in a
        // child process, so the kill does not end the test itself.
        ASSERT_TRUE(test::SaveKilledInChild(
            path, at,
            [](CArchive& ar) { ar << QStringLiteral("ZoralSec_1.0.0") << QStringLiteral("u") << QStringLiteral("t"); },
            [&page](CArchive& ar) { page->Serialize(ar); }));
        EXPECT_EQ(ReadAll(path), before);
        CSecDoc reader;
        ASSERT_TRUE(reader.OnOpenDocument(path));
        // The old layer proves that the file can still be read as a document, beyond having the
        // same bytes.
        EXPECT_EQ(GroupNames(reader.GetSectionMap()), QStringList({"Before"}));
    }
}

TEST_F(SecDocFile, AReadOnlyFileStaysReadOnlyAfterLoading)
{
    CSecDoc doc;
    doc.SetSectionMap(MakePage(QStringLiteral("a.zsec"), {"One"}));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    doc.UnlockFile();
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    CSecDoc reader;
    ASSERT_TRUE(reader.OnOpenDocument(path));
    // Qt also reports the current user's rights, in the 0x0700 digit, which readOnly does not set.
    // The mask drops that digit and compares owner, group and others.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, readOnly);
}

TEST_F(SecDocFile, AFileHeldByAnotherProcessOpensReadOnlyAndIsNeverWritten)
{
    {
        // The block ends the writer's life before the child below takes the lock on the same file.
        CSecDoc writer;
        writer.SetSectionMap(MakePage(QStringLiteral("a.zsec"), {"Owner"}));
        ASSERT_TRUE(writer.OnSaveDocument(path));
    }
    const QByteArray bytes = ReadAll(path);
    test::LockHeldByChild other(path);
    // Without the lock held elsewhere the document would open for writing, and the checks below
    // would test nothing.
    ASSERT_TRUE(other.IsHeld());

    CSecDoc doc;
    // A lock held elsewhere does not make opening fail. The call returns true, and the reason for
    // the read-only state is found in LastError, which names the file.
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_TRUE(doc.LastError().contains(path));
    // Marked as changed, so that the save and the backup are refused because of the lock and not
    // for want of something to write.
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.WriteBackup());
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.zse~")));
}

// The property files of the page's grid layers are written with every save
// of the document (not with a backup).
TEST_F(SecDocFile, GridPropertiesAreWrittenWithTheDocument)
{
    auto page = MakePage(QStringLiteral("a.zsec"), {"Plain"});
    auto grid = std::make_unique<model::ZrGrid>();
    grid->name = QStringLiteral("Magnetics");
    grid->type = model::kGroupTypeGrid;
    auto image = std::make_unique<CmImage>();
    const QString property = dir.filePath("mag.pro");
    image->SetPropertyPath(property);
    grid->SetImage(std::move(image));
    // The id is read while page still owns the map; further down page is moved into the document
    // and is null afterwards.
    const int mainId = page->Views().front().nId;
    page->AddGroup(QStringLiteral("Magnetics"), std::move(grid), QStringLiteral("a.zsec"), mainId, false);

    CSecDoc doc;
    doc.SetSectionMap(std::move(page));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_TRUE(QFile::exists(property));
    // Removing the file shows who writes it: it must stay away after the backup and come back with
    // the next save, though the document has not changed in between.
    ASSERT_TRUE(QFile::remove(property));
    ASSERT_TRUE(doc.WriteBackup());
    EXPECT_FALSE(QFile::exists(property));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_TRUE(QFile::exists(property));
}

TEST_F(SecDocFile, GridPropertyFilesFollowARenameAndGoWithADelete)
{
    const QString assist = dir.filePath("imgasst");
    ASSERT_TRUE(QDir().mkpath(assist));
    // Has to come before GridPropertyPath below, whose result is expected to lie in this folder.
    SetAssistDirectory(assist);
    auto page = MakePage(QStringLiteral("a.zsec"), {});
    // The path is set first because the property file's name begins with the map's file name, as
    // the expected a_Own_ name below shows.
    page->SetFilePath(path);
    const int mainId = page->Views().front().nId;
    // One grid of this map and one copied from a plan map, which keeps that map's file.
    const QString foreign = dir.filePath("plan_Mag.pro");
    for (const auto& [layer, property] :
         {std::pair{QStringLiteral("Own"), page->GridPropertyPath(QStringLiteral("Own_%1").arg(mainId))},
          std::pair{QStringLiteral("Copied"), foreign}}) {
        auto grid = std::make_unique<model::ZrGrid>();
        grid->name = layer;
        grid->type = model::kGroupTypeGrid;
        auto image = std::make_unique<CmImage>();
        image->SetPropertyPath(property);
        grid->SetImage(std::move(image));
        page->AddGroup(layer, std::move(grid), QStringLiteral("a.zsec"), mainId, false);
    }
    // With a view id of 1 the file is a_Own_1.pro before the rename and b_Own_1.pro after it.
    const QString own = assist + QStringLiteral("/a_Own_%1.pro").arg(mainId);
    const QString renamed = assist + QStringLiteral("/b_Own_%1.pro").arg(mainId);

    CSecDoc doc;
    doc.SetSectionMap(std::move(page));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    ASSERT_TRUE(QFile::exists(own));
    ASSERT_TRUE(QFile::exists(foreign));

    const QString moved = dir.filePath("b.zsec");
    // The test moves the file itself. OnFileRenamed is told afterwards and brings the property
    // file and the main view's name into line.
    ASSERT_TRUE(QFile::rename(path, moved));
    doc.OnFileRenamed(path, moved);
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(renamed));
    // The copied layer's file bears another map's name, so neither the rename nor the delete below
    // may touch it.
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_EQ(doc.GetSectionMap()->Views().front().strName, QStringLiteral("b.zsec"));

    // Only the notice of a deletion is given here; it is enough to remove the property file that
    // belongs to this map.
    doc.OnFileDeleted(moved);
    EXPECT_FALSE(QFile::exists(renamed));
    EXPECT_TRUE(QFile::exists(foreign));
    // The setting reaches beyond this test, and its folder disappears with the fixture, so it is
    // put back to empty.
    SetAssistDirectory(QString());
}

} // namespace sec_doc_file_tests
