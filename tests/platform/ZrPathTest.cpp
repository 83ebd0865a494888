/*
 * Checks the path helpers, which work on path text, and the language setting. Most path rules are
 * tables of input and expected result; relative paths are also turned back into absolute ones to
 * show that both directions agree. The language test changes state shared by the whole process, so
 * it puts the starting value back at the end.
 */
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PathCase { const char* path; const char* expected; };
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class BackupPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(BackupPathTest, ReplacesTheLastCharacter)
{
    EXPECT_EQ(zr::BackupPath(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().expected));
}

// The last character becomes '~', so "a/b.map" gives "a/b.ma~". A name that already ends in '~'
// gets another one appended, because replacing it would give the document's own path and a backup
// would overwrite the document.
INSTANTIATE_TEST_SUITE_P(Paths, BackupPathTest, ::testing::Values(
    PathCase{"a/b.map", "a/b.ma~"},
    PathCase{"/data/survey.zdb", "/data/survey.zd~"},
    PathCase{"x", "~"},
    PathCase{"", ""},
    PathCase{"/d/\xE5\x9B\xBE.map", "/d/\xE5\x9B\xBE.ma~"},
    PathCase{"/d/a\xF0\x9F\x98\x80", "/d/a~"},      // a surrogate pair is one character
    PathCase{"/d/b.ma~", "/d/b.ma~~"}));            // never the document itself

TEST(BackupPath, NeverEqualsTheDocument)
{
    for (const char* p : {"a.map", "a.ma~", "~", "a~~"}) {
        const QString doc = QString::fromUtf8(p);
        EXPECT_NE(zr::BackupPath(doc), doc) << p;
    }
}

TEST(Paths, SeparatorsAndAbsoluteness)
{
    EXPECT_EQ(zr::NormalizeSeparators(QStringLiteral("C:\\data\\a.grd")), QStringLiteral("C:/data/a.grd"));
    EXPECT_TRUE(zr::IsAbsolutePath(QStringLiteral("/home/u/a.zdb")));
    EXPECT_FALSE(zr::IsAbsolutePath(QStringLiteral("grids/a.grd")));
    EXPECT_FALSE(zr::IsAbsolutePath(QStringLiteral("grids\\a.grd")));
    EXPECT_FALSE(zr::IsAbsolutePath(QString()));
}

struct RelativeCase { const char* path; const char* folder; const char* relative; };
void PrintTo(const RelativeCase& c, std::ostream* os) { *os << '"' << c.path << "\" in \"" << c.folder << '"'; }

class RelativePathTest : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativePathTest, RelativeAndBack)
{
    const RelativeCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    const QString folder = QString::fromUtf8(c.folder);
    const QString rel = zr::RelativeToFolder(path, folder);
    EXPECT_EQ(rel, QString::fromUtf8(c.relative));
    // Back again gives the same file.
    EXPECT_EQ(zr::AbsoluteFromFolder(rel, folder), zr::AbsoluteFromFolder(path, folder));
}

// Only paths below the folder become relative; others stay absolute rather than climbing with
// "..". The match must end at a separator, or "/p/project2/a.zdb" would count as inside "/p/proj".
// The folder itself also stays absolute.
INSTANTIATE_TEST_SUITE_P(Paths, RelativePathTest, ::testing::Values(
    RelativeCase{"/p/proj/a.zdb", "/p/proj", "a.zdb"},
    RelativeCase{"/p/proj/grids/b.grd", "/p/proj/", "grids/b.grd"},
    RelativeCase{"/p/proj/./grids//b.grd", "/p/proj", "grids/b.grd"},
    RelativeCase{"/p/project2/a.zdb", "/p/proj", "/p/project2/a.zdb"},  // a prefix of the name is not the folder
    RelativeCase{"/p/Proj/a.zdb", "/p/proj", "/p/Proj/a.zdb"},          // names compare with case
    RelativeCase{"/other/a.zdb", "/p/proj", "/other/a.zdb"},
    RelativeCase{"/p/proj", "/p/proj", "/p/proj"},
    RelativeCase{"/p/proj/\xE4\xB8\xAD.map", "/p/proj", "\xE4\xB8\xAD.map"}));

TEST(Paths, AbsoluteFromFolder)
{
    EXPECT_EQ(zr::AbsoluteFromFolder(QStringLiteral("a/../b.grd"), QStringLiteral("/p")), QStringLiteral("/p/b.grd"));
    EXPECT_EQ(zr::AbsoluteFromFolder(QStringLiteral("grids\\b.grd"), QStringLiteral("/p/")), QStringLiteral("/p/grids/b.grd"));
    EXPECT_EQ(zr::AbsoluteFromFolder(QStringLiteral("/x/./y.grd"), QStringLiteral("/p")), QStringLiteral("/x/y.grd"));
    // An empty path stays empty instead of turning into the folder.
    EXPECT_EQ(zr::AbsoluteFromFolder(QString(), QStringLiteral("/p")), QString());
}

struct ExtensionCase { const char* path; const char* ext; bool has; };
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << '"' << c.path << "\" ." << c.ext; }

class HasExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(HasExtensionTest, IgnoresCase)
{
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(zr::HasExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)), c.has);
}

// The dot in the extension is optional, but the path must have one: "azdb" does not match "zdb".
// An empty extension asks whether the file name has none, and dots in folder names do not count,
// so "/d.x/a" matches it.
INSTANTIATE_TEST_SUITE_P(Paths, HasExtensionTest, ::testing::Values(
    ExtensionCase{"/d/a.zdb", "zdb", true},
    ExtensionCase{"/d/a.ZDB", ".zdb", true},
    ExtensionCase{"/d/a.Zdb", ".ZdB", true},
    ExtensionCase{"/d/a.zdb2", "zdb", false},
    ExtensionCase{"/d/azdb", "zdb", false},
    ExtensionCase{"/d.zdb/a", "zdb", false},
    ExtensionCase{"/d/a.tar.GZ", "tar.gz", true},
    ExtensionCase{"/d/a", "", true},
    ExtensionCase{"/d.x/a", "", true},
    ExtensionCase{"/d/a.map", "", false}));

TEST(Paths, NameParts)
{
    const QString p = QStringLiteral("/d.x/sub/grid.v2.grd");
    // The folder keeps its trailing slash, so folder plus file name gives the path back.
    EXPECT_EQ(zr::FolderOf(p), QStringLiteral("/d.x/sub/"));
    EXPECT_EQ(zr::FileNameOf(p), QStringLiteral("grid.v2.grd"));
    // Only the last suffix goes; "grid.v2.grd" keeps ".v2".
    EXPECT_EQ(zr::BaseNameOf(p), QStringLiteral("grid.v2"));
    EXPECT_EQ(zr::FolderOf(QStringLiteral("a.map")), QString());
    EXPECT_EQ(zr::BaseNameOf(QStringLiteral("/d.x/noext")), QStringLiteral("noext"));

    EXPECT_EQ(zr::ReplaceExtension(p, QStringLiteral(".xml")), QStringLiteral("/d.x/sub/grid.v2.xml"));
    EXPECT_EQ(zr::ReplaceExtension(QStringLiteral("/d.x/a"), QStringLiteral("ini")), QStringLiteral("/d.x/a.ini"));
    // An empty extension removes the dot too.
    EXPECT_EQ(zr::ReplaceExtension(QStringLiteral("/d/a.map"), QString()), QStringLiteral("/d/a"));

    EXPECT_EQ(zr::WithTrailingSlash(QStringLiteral("/d")), QStringLiteral("/d/"));
    EXPECT_EQ(zr::WithTrailingSlash(QStringLiteral("/d///")), QStringLiteral("/d/"));
    EXPECT_EQ(zr::WithTrailingSlash(QStringLiteral("/")), QStringLiteral("/"));
    // Adding a slash to an empty path would turn it into the root folder.
    EXPECT_EQ(zr::WithTrailingSlash(QString()), QString());
}

// ---------------------------------------------------------------- language switch

TEST(Language, DefaultsToEnglishAndSwitchesEverywhere)
{
    // Expects the start value, so anything in this process that sets the language earlier must
    // restore it.
    EXPECT_EQ(zr::GetLanguage(), 1);
    EXPECT_TRUE(zr::IsEnglish());
    zr::SetLanguage(0);
    int seenOnOtherThread = -1;
    // join() makes the read finish before the value is checked, and shows that the setting is not
    // kept per thread.
    std::thread([&seenOnOtherThread] { seenOnOtherThread = zr::GetLanguage(); }).join();
    EXPECT_EQ(seenOnOtherThread, 0);
    EXPECT_FALSE(zr::IsEnglish());
    zr::SetLanguage(1);
    EXPECT_TRUE(zr::IsEnglish());
}

} // namespace
