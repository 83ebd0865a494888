// The per-database settings store: layout, exact round trips, damaged files.
#include "libs/linedb/CXMLSetting.h"
#include "platform/text/ZrText.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

namespace xmlsetting_test {

// A file that cannot be opened gives empty bytes, just as an empty file does, so a comparison
// shows that the file is there only when the expected bytes are not empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is flushed and closed when f goes out of scope, so the caller can open a store on it
// right after. A failed ASSERT returns only from here.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// root, element and key together address one value. The literals are UTF-8 and go through
// QString::fromUtf8 before use.
struct Entry {
    const char* root;
    const char* element;
    const char* key;
    const char* value;
};

// Names with colons and leading digits, values with every awkward character.
const Entry kEntries[] = {
    {"ColumnTools", "ColumnTools:InterpolateDummies", "InterpolateDummies:Method", "1"},
    {"ColumnTools", "ColumnTools:InterpolateDummies", "InterpolateDummies:Output", "Mag \"raw\" <nT> & 'more'"},
    {"ColumnTools", "ColumnTools:UnitConvert", "UnitConvert:Convert", ""},
    {"3DTools", "3DTools:Voxel", "Voxel:Path", "/data/项目/体素 模型.zrvox"},
    {"Proj", "Proj:ProjStorage", "ProjStorage:ProjParam-0", "+proj=utm +zone=50 +datum=WGS84"},
    {"Proj", "Proj:ProjStorage", "ProjStorage:Blank", "   "},
    {"Proj", "Proj:ProjStorage", "ProjStorage:Lines", "a\r\nb\nc\td  "},
    {"Proj", "Proj:ProjStorage", "key with <&\"'> and 中文", "]]> --> <!-- &amp;"},
};

TEST(XmlSettingTest, KeysAndValuesRoundTripExactlyThroughTheFile)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("a.zdb.xml"));
    {
        // The writing store lives only in this block, so values read later can come from nowhere
        // but the file.
        CXMLSetting store;
        ASSERT_TRUE(store.OpenXml(path)) << "a missing file opens as an empty store";
        for (const Entry& e : kEntries) {
            // GetRootElement and GetElement find by name or create, so entries that share a root
            // or element land in the same one.
            CXMLElement el = store.GetElement(store.GetRootElement(QString::fromUtf8(e.root)),
                                              QString::fromUtf8(e.element));
            // The first value must be replaced, not joined by a second item; the counts at the end
            // check this.
            store.WriteElement(el, QString::fromUtf8(e.key), QStringLiteral("old value"));
            store.WriteElement(el, QString::fromUtf8(e.key), QString::fromUtf8(e.value));
        }
        ASSERT_TRUE(store.Save());
    }
    CXMLSetting store;
    ASSERT_TRUE(store.OpenXml(path));
    EXPECT_FALSE(store.IsDamaged());
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.key);
        CXMLElement el = store.GetElement(store.GetRootElement(QString::fromUtf8(e.root)),
                                          QString::fromUtf8(e.element));
        EXPECT_EQ(store.ReadElement(el, QString::fromUtf8(e.key)), QString::fromUtf8(e.value));
    }
    // One item per key (a rewrite replaces the value), one root per family.
    const QByteArray xml = ReadAll(path);
    // The file is searched as raw text: a second item for the key, or a second root for the four
    // Proj entries, would raise a count to 2.
    EXPECT_EQ(xml.count("InterpolateDummies:Method"), 1);
    EXPECT_EQ(xml.count("<Root name=\"Proj\""), 1);
    EXPECT_FALSE(xml.contains("old value"));
}

TEST(XmlSettingTest, ElementsAreCreatedOnceAndAbsentKeysReadEmpty)
{
    // No OpenXml call is needed to work in memory; only Save, at the end, needs a file.
    CXMLSetting store;
    CXMLElement root = store.GetRootElement(QStringLiteral("LineTools"));
    ASSERT_FALSE(root.IsNull());
    // Equal handles mean the same element, which shows that the second call found the first root
    // and created none.
    EXPECT_EQ(store.GetRootElement(QStringLiteral("LineTools")), root);
    EXPECT_FALSE(store.GetRootElement(QStringLiteral("linetools")) == root) << "names are case-sensitive";
    CXMLElement el = store.GetElement(root, QStringLiteral("LineTools:Split"));
    EXPECT_EQ(store.GetElement(root, QStringLiteral("LineTools:Split")), el);
    EXPECT_EQ(store.ReadElement(el, QStringLiteral("Split:Missing")), QString());
    // The same key under another element is another value.
    CXMLElement other = store.GetElement(root, QStringLiteral("LineTools:Merge"));
    store.WriteElement(el, QStringLiteral("K"), QStringLiteral("1"));
    store.WriteElement(other, QStringLiteral("K"), QStringLiteral("2"));
    EXPECT_EQ(store.ReadElement(el, QStringLiteral("K")), QStringLiteral("1"));
    EXPECT_EQ(store.ReadElement(other, QStringLiteral("K")), QStringLiteral("2"));
    // Null handles are harmless.
    CXMLElement none;
    // A null handle passes through the whole chain: GetElement gives null back, WriteElement does
    // nothing, ReadElement gives an empty string.
    EXPECT_TRUE(store.GetElement(none, QStringLiteral("x")).IsNull());
    store.WriteElement(none, QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_EQ(store.ReadElement(none, QStringLiteral("K")), QString());
    EXPECT_FALSE(store.Save()) << "no file attached";
}

// A store whose one item holds elements nested to `depth` levels in all
// (the item itself at level 4), `inner` in the deepest.
QByteArray Nested(int depth, const QByteArray& inner = QByteArray())
{
    // Settings, Root, Element and Item are levels 1 to 4, so Nested(257) adds 253 x elements.
    // depth must be at least 4, and tags in inner add levels of their own.
    const int extra = depth - 4;
    return "<Settings><Root name=\"LineTools\"><Element name=\"LineTools:Split\"><Item key=\"Split:Step\">" +
           QByteArray("<x>").repeated(extra) + inner + QByteArray("</x>").repeated(extra) +
           "</Item></Element></Root></Settings>";
}

// A damaged file makes OpenXml return false, yet the store stays usable as an empty one. The file
// is not touched until Save, which leaves the old bytes beside it as .bad and writes the new
// content in its place.
TEST(XmlSettingTest, DamagedFileOpensEmptyAndIsKeptAsideOnSave)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        // What the message must name.
        const char* says = "";
    };
    // The binary row passes its length, 11, because its first byte is zero and a plain C string
    // would end there. 257 levels are one more than the limit of 256, which the message must name.
    const Case cases[] = {
        {"truncated", "<?xml version=\"1.0\"?>\n<Settings><Root name=\"LineTools\"><Element name=\"LineTools:"},
        {"binary", QByteArray("\x00\x01\x02garbage\xff", 11)},
        {"foreign root", "<Other><Root name=\"LineTools\"/></Other>"},
        // Handling such a tree one level inside another would exhaust the stack.
        {"nested two million deep", Nested(2000000), "256"},
        {"nested one level too deep", Nested(257, "7"), "256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zrtest::ScratchDir dir;
        const QString path = dir.File(QStringLiteral("b.zdb.xml"));
        WriteAll(path, c.bytes);
        CXMLSetting store;
        EXPECT_FALSE(store.OpenXml(path));
        EXPECT_TRUE(store.IsDamaged());
        EXPECT_TRUE(store.GetLastError().contains(path)) << store.GetLastError().toStdString();
        EXPECT_TRUE(store.GetLastError().contains(QLatin1String(c.says))) << store.GetLastError().toStdString();
        CXMLElement el = store.GetElement(store.GetRootElement(QStringLiteral("LineTools")), QStringLiteral("LineTools:Split"));
        // Nothing is salvaged from a damaged file: the last row holds 7 under this very key, yet
        // it reads empty.
        EXPECT_EQ(store.ReadElement(el, QStringLiteral("Split:Step")), QString());
        EXPECT_EQ(ReadAll(path), c.bytes) << "nothing changes before a save";
        store.WriteElement(el, QStringLiteral("Split:Step"), QStringLiteral("5"));
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ReadAll(path + QStringLiteral(".bad")), c.bytes);
        CXMLSetting again;
        ASSERT_TRUE(again.OpenXml(path));
        el = again.GetElement(again.GetRootElement(QStringLiteral("LineTools")), QStringLiteral("LineTools:Split"));
        EXPECT_EQ(again.ReadElement(el, QStringLiteral("Split:Step")), QStringLiteral("5"));
        // A later save leaves the kept copy alone.
        ASSERT_TRUE(again.Save());
        // This store opened without damage, so its save has nothing to set aside and must not
        // overwrite the copy with good content.
        EXPECT_EQ(ReadAll(path + QStringLiteral(".bad")), c.bytes);
    }
}

// The counterpart of the row with 257 levels above: the x elements go down to level 255 and the w
// element inside them is level 256, which is still read. The 1000 y and 1000 z tags would pass the
// limit if they were counted.
TEST(XmlSettingTest, NestingUpToTheLimitIsReadAndRewritten)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("n.zdb.xml"));
    // Tags in comments, character data and attribute values do not nest.
    const QByteArray noise = "<!--" + QByteArray("<y>").repeated(1000) + "--><![CDATA[" +
                             QByteArray("<z>").repeated(1000) + "]]><w a=\"&lt;/>>\" b='>'/>";
    // The empty element <w/> is the 256th level.
    WriteAll(path, Nested(255, noise));
    CXMLSetting store;
    ASSERT_TRUE(store.OpenXml(path)) << store.GetLastError().toStdString();
    EXPECT_FALSE(store.IsDamaged());
    EXPECT_TRUE(store.GetLastError().isEmpty());
    const CXMLElement el =
        store.GetElement(store.GetRootElement(QStringLiteral("LineTools")), QStringLiteral("LineTools:Split"));
    // The nested elements give way to the value written.
    store.WriteElement(el, QStringLiteral("Split:Step"), QStringLiteral("5"));
    ASSERT_TRUE(store.Save());
    CXMLSetting again;
    ASSERT_TRUE(again.OpenXml(path));
    EXPECT_EQ(again.ReadElement(again.GetElement(again.GetRootElement(QStringLiteral("LineTools")),
                                                 QStringLiteral("LineTools:Split")),
                                QStringLiteral("Split:Step")),
              QStringLiteral("5"));
}

// A file with only white space is not well-formed XML, but it holds no settings that could be
// lost, so it opens like a missing one.
TEST(XmlSettingTest, EmptyFileIsAnEmptyStoreNotDamage)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("c.xml"));
    WriteAll(path, "  \r\n");
    CXMLSetting store;
    EXPECT_TRUE(store.OpenXml(path));
    EXPECT_FALSE(store.IsDamaged());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bad")));
}

TEST(XmlSettingTest, FileInTheWindowsCodePageIsRead)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("gbk.xml"));
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
                                        "<Settings><Root name=\"Coordinate\"><Element name=\"Coordinate:Tool\">"
                                        "<Item key=\"Tool:Name\">北京54坐标系</Item></Element></Root></Settings>\r\n");
    // The bytes really are GBK, as the declaration says; taken for UTF-8, the name would not come
    // back.
    WriteAll(path, zr::UnicodeToGbk(text));
    CXMLSetting store;
    ASSERT_TRUE(store.OpenXml(path));
    CXMLElement el = store.GetElement(store.GetRootElement(QStringLiteral("Coordinate")), QStringLiteral("Coordinate:Tool"));
    EXPECT_EQ(store.ReadElement(el, QStringLiteral("Tool:Name")), QStringLiteral("北京54坐标系"));
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(zr::IsUtf8(ReadAll(path))) << "written back as UTF-8";
}

TEST(XmlSettingTest, SaveIntoAMissingFolderFails)
{
    zrtest::ScratchDir dir;
    CXMLSetting store;
    // A missing folder looks like a missing file when opening, so the store opens empty and the
    // failure shows only at Save.
    EXPECT_TRUE(store.OpenXml(dir.File(QStringLiteral("gone/e.xml"))));
    store.WriteElement(store.GetElement(store.GetRootElement(QStringLiteral("R")), QStringLiteral("R:E")),
                       QStringLiteral("E:K"), QStringLiteral("v"));
    EXPECT_FALSE(store.Save());
}

// A save replaces the file whole and leaves nothing of its own beside it,
// also when it fails; a file's permissions stay.
TEST(XmlSettingTest, SaveLeavesOnlyTheFileAndKeepsItsPermissions)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("p.xml"));
    CXMLSetting store;
    store.OpenXml(path);
    const auto write = [&](const QString& value) {
        store.WriteElement(store.GetElement(store.GetRootElement(QStringLiteral("R")), QStringLiteral("R:E")),
                           QStringLiteral("E:K"), value);
    };
    write(QStringLiteral("one"));
    ASSERT_TRUE(store.Save());
    // Owner-only access differs from the usual permissions of a new file, so a save that replaced
    // the file without carrying them over would show.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    write(QStringLiteral("two"));
    ASSERT_TRUE(store.Save());
    // Qt also reports the rights of the current user, in the bits 0x0700; the mask drops them and
    // keeps the other three groups.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, permissions); // owner, group, others
    // Hidden entries are listed too, so a temporary file with a leading dot would be found.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.xml")});
    CXMLSetting back;
    ASSERT_TRUE(back.OpenXml(path));
    EXPECT_EQ(back.ReadElement(back.GetElement(back.GetRootElement(QStringLiteral("R")), QStringLiteral("R:E")),
                               QStringLiteral("E:K")),
              QStringLiteral("two"));
    // Root may write regardless of permissions, so the save would not fail.
    if (geteuid() != 0) {
        // Without write permission on the folder no file can be created or renamed in it.
        QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        write(QStringLiteral("three"));
        EXPECT_FALSE(store.Save());
        // Write permission comes back so that files in the folder can be deleted again.
        QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.xml")});
    }
}

// The folder is closed to new files while the old file itself stays writable. A save that fell
// back to writing in place would therefore change the old content and be caught by the last
// comparison.
TEST(XmlSettingTest, FailedSaveLeavesTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("d.xml"));
    CXMLSetting store;
    store.OpenXml(path);
    store.WriteElement(store.GetElement(store.GetRootElement(QStringLiteral("R")), QStringLiteral("R:E")),
                       QStringLiteral("E:K"), QStringLiteral("first"));
    ASSERT_TRUE(store.Save());
    const QByteArray before = ReadAll(path);
    QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    store.WriteElement(store.GetElement(store.GetRootElement(QStringLiteral("R")), QStringLiteral("R:E")),
                       QStringLiteral("E:K"), QStringLiteral("second"));
    EXPECT_FALSE(store.Save());
    QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(path), before);
}

// Handles taken before the store is reopened or cleared, and handles of
// another store (alive or gone), no longer reach any document: they read ""
// and write nothing, and the store's own content is untouched by them.
TEST(XmlSettingTest, StaleHandlesReadEmptyAndWriteNothing)
{
    // Each act makes the two handles stale in its own way and returns the store to try them on:
    // the owner itself, or a second store while the owner still lives. rereadsFile tells which
    // value a fresh handle must find afterwards.
    struct Case {
        const char* name;
        bool rereadsFile; // the store afterwards holds the saved file's content
        // Makes the handles stale; returns the store to use them with.
        std::function<CXMLSetting*(CXMLSetting& owner, std::unique_ptr<CXMLSetting>& other, const QString& path)> act;
    };
    const Case cases[] = {
        {"reopen the same file", true, [](CXMLSetting& owner, std::unique_ptr<CXMLSetting>&, const QString& path) {
             // The file holds the saved 5, so the old value is there again, yet handles from
             // before may not reach it.
             EXPECT_TRUE(owner.OpenXml(path));
             return &owner;
         }},
        {"open another file", false, [](CXMLSetting& owner, std::unique_ptr<CXMLSetting>&, const QString& path) {
             // This path names no file, so the owner becomes an empty store and lets go of its
             // former document.
             EXPECT_TRUE(owner.OpenXml(path + QStringLiteral(".other.xml")));
             return &owner;
         }},
        {"clear", false, [](CXMLSetting& owner, std::unique_ptr<CXMLSetting>&, const QString&) {
             owner.Clear();
             return &owner;
         }},
        {"another store", false, [](CXMLSetting&, std::unique_ptr<CXMLSetting>& other, const QString&) {
             // other belongs to the caller, so the store outlives the lambda that returns a bare
             // pointer to it.
             other = std::make_unique<CXMLSetting>();
             return other.get();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zrtest::ScratchDir dir;
        const QString path = dir.File(QStringLiteral("s.zdb.xml"));
        CXMLSetting owner;
        ASSERT_TRUE(owner.OpenXml(path));
        const CXMLElement root = owner.GetRootElement(QStringLiteral("LineTools"));
        const CXMLElement el = owner.GetElement(root, QStringLiteral("LineTools:Split"));
        owner.WriteElement(el, QStringLiteral("Split:Step"), QStringLiteral("5"));
        ASSERT_TRUE(owner.Save());
        ASSERT_TRUE(owner.IsCurrent(el));

        std::unique_ptr<CXMLSetting> other;
        CXMLSetting* store = c.act(owner, other, path);
        EXPECT_FALSE(store->IsCurrent(root));
        EXPECT_FALSE(store->IsCurrent(el));
        // After a reopen the new document holds 5 under the same names, so an empty result shows
        // that the handle is not simply looked up by name again.
        EXPECT_EQ(store->ReadElement(el, QStringLiteral("Split:Step")), QString());
        EXPECT_TRUE(store->GetElement(root, QStringLiteral("LineTools:Split")).IsNull());
        // The first write aims at a key the store may hold, the second at one it does not; both
        // must be dropped.
        store->WriteElement(el, QStringLiteral("Split:Step"), QStringLiteral("stale"));
        store->WriteElement(el, QStringLiteral("Split:New"), QStringLiteral("stale"));

        // Fresh handles see the store's own content only: the file's value
        // after a reopen of it, nothing otherwise.
        const CXMLElement fresh =
            store->GetElement(store->GetRootElement(QStringLiteral("LineTools")), QStringLiteral("LineTools:Split"));
        ASSERT_TRUE(store->IsCurrent(fresh));
        EXPECT_EQ(store->ReadElement(fresh, QStringLiteral("Split:Step")),
                  c.rereadsFile ? QStringLiteral("5") : QString());
        EXPECT_EQ(store->ReadElement(fresh, QStringLiteral("Split:New")), QString());
        EXPECT_FALSE(fresh == el);
    }
}

TEST(XmlSettingTest, HandlesOfADestroyedStoreAreRefused)
{
    // Declared outside the block, so the handle outlives the store that gave it out.
    CXMLElement el;
    {
        CXMLSetting gone;
        el = gone.GetElement(gone.GetRootElement(QStringLiteral("R")), QStringLiteral("R:E"));
        gone.WriteElement(el, QStringLiteral("E:K"), QStringLiteral("v"));
        ASSERT_EQ(gone.ReadElement(el, QStringLiteral("E:K")), QStringLiteral("v"));
    }
    // A new store may well sit where the old one was: the handle must still miss.
    CXMLSetting store;
    // Same root and element names as the old handle, so a match by name alone would be caught.
    const CXMLElement mine = store.GetElement(store.GetRootElement(QStringLiteral("R")), QStringLiteral("R:E"));
    EXPECT_FALSE(store.IsCurrent(el));
    EXPECT_EQ(store.ReadElement(el, QStringLiteral("E:K")), QString());
    store.WriteElement(el, QStringLiteral("E:K"), QStringLiteral("stale"));
    // mine was never written to, so anything but an empty string would be the stale write come
    // through.
    EXPECT_EQ(store.ReadElement(mine, QStringLiteral("E:K")), QString());
}

} // namespace xmlsetting_test
