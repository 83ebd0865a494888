/*
 * Pins down how INI files are read and written by running the zr functions and zr::ZrIniFile on
 * small files. Reading tests put known bytes on disk with WriteBytes and compare the strings,
 * numbers and name lists that come back. Writing tests mostly make one change and compare the
 * whole file byte for byte through ReadBytes, so a stray edit elsewhere fails as well. Every test
 * has its own ScratchDir and builds its files there, so none depends on what another left behind.
 * The IniFile tests cover the object that gathers changes in memory until Save or SaveAs.
 */
#include "platform/ini/ZrIni.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <ostream>
#include <string>

namespace {

// An unopenable file and an empty one both give an empty array, so a caller that must tell them
// apart also checks the write result or QFile::exists.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opened without text mode so that LF and CR LF reach the disk exactly as the test spells them.
// The return type has to be void because ASSERT_TRUE leaves the function with a plain return.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file exercising the reading rules; written with LF and with CR LF.
const char* const kSample =
    "stray=before any section\n"
    "; a comment=not a key\n"
    "[General]\n"
    "Name = Survey A \n"
    "name=second, never read\n"
    "Empty=\n"
    "Equation=a=b=c\n"
    "DQuoted=\"  spaced  \"\n"
    "SQuoted='x'\n"
    "Mismatched=\"x'\n"
    "OneQuote=\"\n"
    "Inner=a \"b\" c\n"
    "Count=12abc\n"
    "Neg=  -5 \n"
    "QuotedNum=\"7\"\n"
    "Word=abc\n"
    "not a key line\n"
    "[Broken\n"
    "  [ Spaced Section ]  \n"
    "k=v\n"
    "[general]\n"
    "Later=in a second section of the same name\n";

struct ReadCase { const char* section; const char* key; const char* expected; };
// Googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// struct; the same holds for the other PrintTo functions here.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << '[' << c.section << "] " << c.key; }

class IniReadTest : public ::testing::TestWithParam<std::tuple<ReadCase, bool>> {};

TEST_P(IniReadTest, ReadsAsTheWindowsFunctions)
{
    const auto& [c, crlf] = GetParam();
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("a.ini"));
    QByteArray bytes(kSample);
    if (crlf)
        bytes.replace("\n", "\r\n");
    WriteBytes(path, bytes);
    // The default is a text that occurs nowhere in kSample. A key that is missing therefore gives
    // "<default>", while one that is present without a value gives an empty string.
    const QString got = zr::GetPrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                                    QStringLiteral("<default>"), path);
    EXPECT_EQ(got.toStdString(), c.expected);
}

// Combine runs each of the 16 rows with LF and with CR LF, 32 tests in all. Quotes go only when
// the same mark stands at both ends as two separate characters: 'x' gives x, but "x' and a lone "
// come back unchanged. The "Later" row shows that a lookup stops at the first section of a
// matching name, even when the key stands in a second one.
INSTANTIATE_TEST_SUITE_P(Sample, IniReadTest, ::testing::Combine(::testing::Values(
    ReadCase{"General", "Name", "Survey A"},          // blanks around key and value trimmed
    ReadCase{"GENERAL", "NAME", "Survey A"},          // case-insensitive; first key wins
    ReadCase{"General", "Empty", ""},                 // present but empty is not the default
    ReadCase{"General", "Equation", "a=b=c"},         // split at the first '='
    ReadCase{"General", "DQuoted", "  spaced  "},     // one pair of quotes dropped, inside kept
    ReadCase{"General", "SQuoted", "x"},
    ReadCase{"General", "Mismatched", "\"x'"},
    ReadCase{"General", "OneQuote", "\""},
    ReadCase{"General", "Inner", "a \"b\" c"},
    ReadCase{"General", "Later", "<default>"},        // the second [general] is never read
    ReadCase{"General", "not a key line", "<default>"},
    ReadCase{"General", "; a comment", "<default>"},
    ReadCase{"", "stray", "<default>"},                // lines before any section are no keys
    ReadCase{"Spaced Section", "K", "v"},
    ReadCase{"Missing", "k", "<default>"},
    ReadCase{"General", "Missing", "<default>"})
    , ::testing::Bool()),
    [](const auto& info) {
        const ReadCase& c = std::get<0>(info.param);
        // Test names must be unique and made of letters, digits and underscores. The line-end
        // suffix separates the two runs of a row, and the loop below turns blanks and punctuation
        // into underscores.
        std::string name = std::string(c.section) + "_" + c.key + (std::get<1>(info.param) ? "_crlf" : "_lf");
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(IniRead, IntegersAndMissingFiles)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("a.ini"));
    WriteBytes(path, kSample);
    // The default of 99 applies when the key is missing or its value is empty. A value with text
    // but no leading number gives 0 instead, as "abc" does. Otherwise the leading integer counts:
    // "12abc" gives 12, and the quotes around "7" are gone before it is converted.
    struct { const char* key; int expected; } cases[] = {
        {"Count", 12}, {"Neg", -5}, {"QuotedNum", 7}, {"Word", 0}, {"Empty", 99}, {"Missing", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(zr::GetPrivateProfileInt(QStringLiteral("general"), QString::fromUtf8(c.key), 99, path), c.expected) << c.key;

    const QString missing = dir.File(QStringLiteral("none.ini"));
    EXPECT_EQ(zr::GetPrivateProfileString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), missing), QStringLiteral("d"));
    EXPECT_EQ(zr::GetPrivateProfileInt(QStringLiteral("a"), QStringLiteral("b"), -3, missing), -3);
    EXPECT_TRUE(zr::GetPrivateProfileSectionNames(missing).isEmpty());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(IniRead, SectionNamesAndKeysInFileOrder)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("a.ini"));
    WriteBytes(path, kSample);
    // Both spellings of the repeated section are listed, since names are not merged here although
    // lookups ignore case. "[Broken" is left out because it has no closing bracket, and the blanks
    // inside "[ Spaced Section ]" are trimmed.
    EXPECT_EQ(zr::GetPrivateProfileSectionNames(path),
              (QStringList{QStringLiteral("General"), QStringLiteral("Spaced Section"), QStringLiteral("general")}));
    const QStringList keys = zr::GetPrivateProfileKeys(QStringLiteral("GENERAL"), path);
    EXPECT_EQ(keys.first(), QStringLiteral("Name"));
    // Duplicates count: "Name" and "name" are two of the 13. The line without '=' and the unclosed
    // bracket line add nothing.
    EXPECT_EQ(keys.size(), 13);
    EXPECT_FALSE(keys.contains(QStringLiteral("Later")));
}

TEST(IniRead, GbkAndUtf8Text)
{
    zrtest::ScratchDir dir;
    const QString zhongwen = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87");
    const QString gbkPath = dir.File(QStringLiteral("gbk.ini"));
    WriteBytes(gbkPath, QByteArray("[\xD6\xD0]\r\nname=\xD6\xD0\xCE\xC4\r\n"));
    // The section is looked up by the first of the two characters, which is stored as the bytes D6
    // D0. This passes only if section names are decoded from GBK as well as values.
    EXPECT_EQ(zr::GetPrivateProfileString(zhongwen.left(1), QStringLiteral("name"), QString(), gbkPath), zhongwen);

    const QString utf8Path = dir.File(QStringLiteral("utf8.ini"));
    // The three leading bytes are the UTF-8 byte order mark. Unless it is skipped, the first line
    // does not begin with '[' and section S is not found.
    WriteBytes(utf8Path, QByteArray("\xEF\xBB\xBF[S]\nname=") + zhongwen.toUtf8() + "\n");
    EXPECT_EQ(zr::GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("name"), QString(), utf8Path), zhongwen);
}

// ---------------------------------------------------------------- writing

TEST(IniWrite, CreatesTheFileWithCrLf)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("new.ini"));
    ASSERT_TRUE(zr::WritePrivateProfileString(QStringLiteral("Sec"), QStringLiteral("key"), QStringLiteral("value 1"), path));
    ASSERT_TRUE(zr::WritePrivateProfileInt(QStringLiteral("Sec"), QStringLiteral("n"), -12, path));
    ASSERT_TRUE(zr::WritePrivateProfileString(QStringLiteral("Two"), QStringLiteral("zh"), QString::fromUtf8("\xE4\xB8\xAD"), path));
    // Each call reopens the file the previous one left: the second adds its key at the end of
    // [Sec], the third appends a new section. The Chinese character is stored as UTF-8, and no
    // byte order mark is written.
    EXPECT_EQ(ReadBytes(path), QByteArray("[Sec]\r\nkey=value 1\r\nn=-12\r\n[Two]\r\nzh=\xE4\xB8\xAD\r\n"));
    EXPECT_EQ(zr::GetPrivateProfileInt(QStringLiteral("sec"), QStringLiteral("N"), 0, path), -12);
}

TEST(IniWrite, FolderMustExist)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("no/such/folder/a.ini"));
    EXPECT_FALSE(zr::WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), path));
    // The missing parent folders are not created either; the write just reports failure.
    EXPECT_FALSE(QFile::exists(path));
}

// Each change starts from the same file and must leave every line it does
// not touch exactly as it was.
const char* const kEditBase =
    "; settings\r\n"
    "[View]\r\n"
    "Zoom = 2 \r\n"
    "; keep me\r\n"
    "Grid=1\r\n"
    "\r\n"
    "[Colors]\r\n"
    "Back=255\r\n";

struct EditCase {
    const char* label;
    std::function<bool(const QString&)> edit;
    const char* expected;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.label; }

class IniEditTest : public ::testing::TestWithParam<EditCase> {};

// The edit runs on a fresh copy of kEditBase and has to report success, even where the expected
// bytes equal the starting ones.
TEST_P(IniEditTest, RewritesOnlyWhatChanged)
{
    const EditCase& c = GetParam();
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("edit.ini"));
    WriteBytes(path, kEditBase);
    EXPECT_TRUE(c.edit(path));
    EXPECT_EQ(ReadBytes(path).toStdString(), std::string(c.expected));
}

QString S(const char* text) { return QString::fromUtf8(text); }

// A null value deletes the key and a null key deletes the whole section. Replacing writes "Zoom=4"
// over "Zoom = 2 ": the key keeps the spelling of the file, not that of the call, and the blanks
// go. A new key is placed before the blank line that closes its section. Deleting [View] takes its
// comment and that blank line along, but the "; settings" line above the header stays.
INSTANTIATE_TEST_SUITE_P(Edits, IniEditTest, ::testing::Values(
    EditCase{"replace_value_any_case",
             [](const QString& p) { return zr::WritePrivateProfileString(S("VIEW"), S("zoom"), S("4"), p); },
             "; settings\r\n[View]\r\nZoom=4\r\n; keep me\r\nGrid=1\r\n\r\n[Colors]\r\nBack=255\r\n"},
    EditCase{"add_key_before_blank_line",
             [](const QString& p) { return zr::WritePrivateProfileString(S("view"), S("Axis"), S("on"), p); },
             "; settings\r\n[View]\r\nZoom = 2 \r\n; keep me\r\nGrid=1\r\nAxis=on\r\n\r\n[Colors]\r\nBack=255\r\n"},
    EditCase{"add_section_at_end",
             [](const QString& p) { return zr::WritePrivateProfileString(S("New"), S("a"), S(""), p); },
             "; settings\r\n[View]\r\nZoom = 2 \r\n; keep me\r\nGrid=1\r\n\r\n[Colors]\r\nBack=255\r\n[New]\r\na=\r\n"},
    EditCase{"delete_key_with_null_value",
             [](const QString& p) { return zr::WritePrivateProfileString(S("View"), S("GRID"), QString(), p); },
             "; settings\r\n[View]\r\nZoom = 2 \r\n; keep me\r\n\r\n[Colors]\r\nBack=255\r\n"},
    EditCase{"delete_section_with_null_key",
             [](const QString& p) { return zr::WritePrivateProfileString(S("view"), QString(), QString(), p); },
             "; settings\r\n[Colors]\r\nBack=255\r\n"},
    EditCase{"delete_missing_key_changes_nothing",
             [](const QString& p) { return zr::WritePrivateProfileString(S("View"), S("none"), QString(), p); },
             kEditBase},
    EditCase{"value_kept_raw",
             [](const QString& p) { return zr::WritePrivateProfileString(S("Colors"), S("Path"), S("C:\\a;b \"c\" %d"), p); },
             "; settings\r\n[View]\r\nZoom = 2 \r\n; keep me\r\nGrid=1\r\n\r\n[Colors]\r\nBack=255\r\nPath=C:\\a;b \"c\" %d\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// Untouched lines keep their text but not their line ends: the whole file is written with CR LF,
// so x=1 changes its ending although only y was added.
TEST(IniWrite, LfFileIsRewrittenWithCrLf)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("lf.ini"));
    WriteBytes(path, "[A]\nx=1\n");
    ASSERT_TRUE(zr::WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"), path));
    EXPECT_EQ(ReadBytes(path), QByteArray("[A]\r\nx=1\r\ny=2\r\n"));
}

struct RefusedCase { const char* label; QString section; QString key; QString value; };
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class IniRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// Text that would change the file's structure is refused, never written.
TEST_P(IniRefusedTest, LeavesTheFileAlone)
{
    const RefusedCase& c = GetParam();
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("r.ini"));
    WriteBytes(path, kEditBase);
    EXPECT_FALSE(zr::WritePrivateProfileString(c.section, c.key, c.value, path));
    EXPECT_EQ(ReadBytes(path), QByteArray(kEditBase));

    zr::ZrIniFile ini(path);
    EXPECT_FALSE(ini.SetString(c.section, c.key.isNull() ? QStringLiteral("k") : c.key, c.value.isNull() ? QStringLiteral("v") : c.value));
}

// Each row would read back as something else if written. The value "1\r\n[Evil]\r\nx=1" would
// start a new section, and the key "a=b" would be split at its first '=' into key a. In "Vi\new"
// the \n is a line feed, not two letters.
INSTANTIATE_TEST_SUITE_P(Names, IniRefusedTest, ::testing::Values(
    RefusedCase{"newline_in_value", S("View"), S("Zoom"), S("1\r\n[Evil]\r\nx=1")},
    RefusedCase{"newline_in_key", S("View"), S("a\nb"), S("1")},
    RefusedCase{"newline_in_section", S("Vi\new"), S("a"), S("1")},
    RefusedCase{"equals_in_key", S("View"), S("a=b"), S("1")},
    RefusedCase{"bracket_key", S("View"), S("[x]"), S("1")},
    RefusedCase{"comment_key", S("View"), S(";x"), S("1")},
    RefusedCase{"empty_key", S("View"), S(" "), S("1")},
    RefusedCase{"empty_section", S(""), S("a"), S("1")}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(IniWrite, UnreadableFileIsNeverReplaced)
{
    zrtest::ScratchDir dir;
    // A folder where the file should be: exists, cannot be read as a file.
    const QString path = dir.File(QStringLiteral("taken.ini"));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(zr::WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), path));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// ---------------------------------------------------------------- ZrIniFile

TEST(IniFile, BatchChangesAndNumbers)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("batch.ini"));
    zr::ZrIniFile ini(path);
    EXPECT_EQ(ini.Path(), path);
    EXPECT_FALSE(ini.HasSection(QStringLiteral("Grid")));
    // In binary, 0.1 + 0.2 is not 0.3 but about 0.30000000000000004, so the exact comparison after
    // loading fails if SetDouble writes too few digits.
    ini.SetDouble(QStringLiteral("Grid"), QStringLiteral("Cell"), 0.1 + 0.2);
    ini.SetDouble(QStringLiteral("Grid"), QStringLiteral("Big"), -1.5e300);
    ini.SetInt(QStringLiteral("Grid"), QStringLiteral("Rows"), 480);
    EXPECT_TRUE(ini.SetString(QStringLiteral("Grid"), QStringLiteral("Name"), QStringLiteral("\"quoted\"")));
    ASSERT_TRUE(ini.Save());

    zr::ZrIniFile back(path);
    EXPECT_EQ(back.GetDouble(QStringLiteral("grid"), QStringLiteral("cell")), 0.1 + 0.2);
    EXPECT_EQ(back.GetDouble(QStringLiteral("grid"), QStringLiteral("big")), -1.5e300);
    EXPECT_EQ(back.GetDouble(QStringLiteral("grid"), QStringLiteral("none"), 2.5), 2.5);
    EXPECT_EQ(back.GetInt(QStringLiteral("GRID"), QStringLiteral("ROWS")), 480);
    // The quotes are written raw and dropped as a pair on reading, so a quoted value does not
    // survive a round trip unchanged.
    EXPECT_EQ(back.GetString(QStringLiteral("Grid"), QStringLiteral("Name")), QStringLiteral("quoted"));
    EXPECT_EQ(back.Keys(QStringLiteral("grid")),
              (QStringList{QStringLiteral("Cell"), QStringLiteral("Big"), QStringLiteral("Rows"), QStringLiteral("Name")}));

    back.DeleteKey(QStringLiteral("grid"), QStringLiteral("BIG"));
    EXPECT_FALSE(back.HasKey(QStringLiteral("Grid"), QStringLiteral("Big")));
    back.DeleteSection(QStringLiteral("GRID"));
    EXPECT_TRUE(back.SectionNames().isEmpty());
    const QString other = dir.File(QStringLiteral("other.ini"));
    // With its only section deleted, the object saves as an empty file. SaveAs also moves the
    // object to the new path, so a later Save would go there.
    ASSERT_TRUE(back.SaveAs(other));
    EXPECT_EQ(back.Path(), other);
    EXPECT_EQ(ReadBytes(other), QByteArray());
}

TEST(IniFile, LoadReportsMissingFiles)
{
    zrtest::ScratchDir dir;
    zr::ZrIniFile ini;
    EXPECT_FALSE(ini.Load(dir.File(QStringLiteral("none.ini"))));
    EXPECT_TRUE(ini.Save()); // the path is kept: Save creates the file
    EXPECT_TRUE(QFile::exists(dir.File(QStringLiteral("none.ini"))));
    zr::ZrIniFile noPath;
    EXPECT_FALSE(noPath.Save());
}

TEST(IniWrite, RewriteKeepsTheFilePermissions)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("perm.ini"));
    WriteBytes(path, "[A]\r\nx=1\r\n");
    const QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    ASSERT_TRUE(zr::WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"), path));
    // ReadOther is in the mask although it was never set, to catch a rewrite that widens access.
    // The mask also drops the ReadUser and WriteUser bits, which Qt reports for the current user
    // and which are not part of perms.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
              perms);
}

} // namespace
